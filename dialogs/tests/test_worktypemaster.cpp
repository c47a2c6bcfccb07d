/*
 * Checks CWorkTypeMaster, the class that reads and edits the work type rows of the master
 * database, without a dialog around it. Each test builds a MasterFixture, a private copy of the
 * master emptied of its rows, fills it with Row() and hands its connection to a CWorkTypeMaster.
 * Results are checked two ways: through the trees, names and messages the class gives back, and
 * through Count(), which asks the table itself. Where a CMsgRecorder is present, the test also
 * checks which message was shown, or that none was. The tests share no rows, so they can run in
 * any order.
 */
#include "apppaths.h"
#include "database.h"
#include "dialogtest.h"
#include "msgrecorder.h"
#include "sandbox.h"
#include "worktypemaster.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// A master database file of the shipped schema with the given rows
// (共通, 事業区分, ODR, 工事区分, ODR, 工種, ODR, ...).
class MasterFixture
{
public:
    // The shipped file is copied to a new folder, so edits made by a test never reach it. The
    // checks are EXPECTs because googletest's ASSERT macros cannot be used in a constructor.
    MasterFixture()
    {
        const QString path = TestSandbox::NewFolder(QStringLiteral("master")) + kMasterDbName;
        EXPECT_TRUE(QFile::copy(AppPaths::ProgramDir() + kMasterDbName, path));
        // QFile::copy carries the permissions over, so a read-only master would give a read-only
        // copy; the owner's write permission is added before the file is opened for editing.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
        EXPECT_TRUE(db.Open(path, false));
        // Every test states its whole table; rows left from the shipped data would upset the
        // totals and the next numbers.
        EXPECT_TRUE(db.Execute(QStringLiteral("DELETE FROM \"M工事工種\"")));
    }
    // The first value is the common flag, and each following pair is the name and order of one
    // level. Seven values give (7 - 1) / 2 = 3 levels, so 7 columns and 7 marks. The number of
    // values must be odd: 6 would give 5 columns against 6 marks and the INSERT would fail. Deeper
    // levels are left out of the statement.
    void Row(const QVariantList& values)
    {
        QStringList columns{QStringLiteral("\"共通\"")};
        for (int level = 1; level <= (values.size() - 1) / 2; ++level)
            columns << SqlIdentifier(CWorkTypeMaster::LevelColumn(level))
                    << SqlIdentifier(CWorkTypeMaster::OrderColumn(level));
        const QString marks = QStringList(values.size(), QStringLiteral("?")).join(',');
        EXPECT_TRUE(db.Execute(
            QStringLiteral("INSERT INTO \"M工事工種\" (%1) VALUES (%2)").arg(columns.join(','), marks),
            values));
    }
    // The condition is put into the SQL as it stands, with values bound through params. COUNT(*)
    // yields a row even when nothing matches, so -1 means that the query failed and cannot be
    // taken for an empty result.
    int Count(const QString& where, const QVariantList& params = {})
    {
        CDbStatement q(db, QStringLiteral("SELECT COUNT(*) FROM \"M工事工種\" WHERE ") + where);
        q.BindAll(params);
        return q.Next() ? q.Int(0) : -1;
    }
    // Tests pass its address to CWorkTypeMaster, so the fixture must be declared before the master
    // object and outlive it.
    CDatabase db;
};

// Gives the names of the direct children only, in tree order, so that one comparison checks both
// content and order of a level.
QStringList texts(const WorkTypeNode& node)
{
    QStringList out;
    for (const WorkTypeNode& child : node.children)
        out << child.text;
    return out;
}

} // namespace

class WorkTypeMasterTest : public ::testing::Test
{
protected:
    void SetUp() override { DialogTest::InitProgram(); }
};

TEST_F(WorkTypeMasterTest, ClassTreeComesInOrderWithTheCommonRowsBesideIt)
{
    MasterFixture m;
    // Stored first but numbered 2, while 護岸 below has 1: the expected order 護岸, 築堤 can come only
    // from the order columns, not from the order of insertion.
    m.Row({"0", "河川", 1, "築堤", 2, "盛土工", 1});
    // This row and the next share the path down to 法覆工, which must become one node with two
    // children rather than two nodes.
    m.Row({"0", "河川", 1, "護岸", 1, "法覆工", 2, "ブロック", 1});
    m.Row({"0", "河川", 1, "護岸", 1, "法覆工", 2, "張芝", 2});
    m.Row({"0", "河川", 1, "護岸", 1, "根固工", 1});
    m.Row({"0", "道路", 2, "舗装", 1, "舗装工", 1});
    m.Row({"1", "全事業共通", 0, "共通的工種", 1, "仮設工", 1});
    CWorkTypeMaster master(&m.db);

    QList<CWorkTypeMaster::BusinessClass> classes;
    ASSERT_TRUE(master.ReadBusinessClasses(&classes));
    // Three names stand at the top level of the rows, but the one flagged as common is not counted
    // as a business class.
    ASSERT_EQ(classes.size(), 2);
    EXPECT_EQ(classes[0].name, QStringLiteral("河川"));
    EXPECT_EQ(classes[1].order, 2);

    WorkTypeNode own, common;
    ASSERT_TRUE(master.ReadWorkTypes(classes[0], &own, &common));
    EXPECT_EQ(own.text, QStringLiteral("河川"));
    EXPECT_EQ(texts(own), (QStringList{QStringLiteral("護岸"), QStringLiteral("築堤")}));
    EXPECT_EQ(texts(own.children[0]), (QStringList{QStringLiteral("根固工"), QStringLiteral("法覆工")}));
    // 法覆工 is children[1] because its order is 2 and that of 根固工 is 1.
    EXPECT_EQ(texts(own.children[0].children[1]),
              (QStringList{QStringLiteral("ブロック"), QStringLiteral("張芝")}));
    EXPECT_EQ(common.text, QStringLiteral("全事業共通"));
    EXPECT_EQ(texts(common), QStringList{QStringLiteral("共通的工種")});
    EXPECT_EQ(texts(common.children[0]), QStringList{QStringLiteral("仮設工")});
}

TEST_F(WorkTypeMasterTest, NewNamesTakeTheNextFreeNumber)
{
    CMsgRecorder recorder;
    MasterFixture m;
    // The only class has order 3, so the next number is 3 + 1 = 4; a number taken from the count
    // of classes would be 2.
    m.Row({"0", "河川", 3, "護岸", 1});
    CWorkTypeMaster master(&m.db);

    CWorkTypeMaster::BusinessClass added;
    ASSERT_TRUE(master.AddBusinessClass(&added));
    EXPECT_EQ(added.name, QStringLiteral("新規事業区分"));
    EXPECT_EQ(added.order, 4);
    // The plain default name is now in use, so the second class gets the suffix (2), and its order
    // goes on from 4 to 5.
    ASSERT_TRUE(master.AddBusinessClass(&added));
    EXPECT_EQ(added.name, QStringLiteral("新規事業区分 (2)"));
    EXPECT_EQ(added.order, 5);

    QString name;
    // The path names the parent. With two names in it the new entry goes to the third level, 工種,
    // and takes that level's default name.
    ASSERT_TRUE(master.AddWorkType({QStringLiteral("河川"), QStringLiteral("護岸")}, &name));
    EXPECT_EQ(name, QStringLiteral("新規工種"));
    ASSERT_TRUE(master.AddWorkType({QStringLiteral("河川"), QStringLiteral("護岸")}, &name));
    EXPECT_EQ(name, QStringLiteral("新規工種 (2)"));
    // The new row must repeat its parents' orders, 3 and 1, as well as carry its own. Its own is 2
    // because the work type added just before took 1.
    EXPECT_EQ(
        m.Count(QStringLiteral("\"工種\"=? AND \"工種ODR\"=2 AND \"事業区分ODR\"=3 AND \"工事区分ODR\"=1"),
                {QStringLiteral("新規工種 (2)")}),
        1);
    // A name is free per path: the same name under another division starts plain again.
    ASSERT_TRUE(master.AddWorkType({QStringLiteral("河川")}, &name));
    // One name in the path means a new second level, which has a default name of its own.
    EXPECT_EQ(name, QStringLiteral("新規工事区分"));
    ASSERT_TRUE(master.AddWorkType({QStringLiteral("河川"), QStringLiteral("新規工事区分")}, &name));
    EXPECT_EQ(name, QStringLiteral("新規工種"));
    EXPECT_EQ(recorder.Count(), 0);
}

TEST_F(WorkTypeMasterTest, DepthIsLimitedToSevenLevels)
{
    CMsgRecorder recorder;
    MasterFixture m;
    // Fifteen values make seven levels, so this row already reaches the deepest one.
    m.Row({"0", "河川", 1, "a", 1, "b", 1, "c", 1, "d", 1, "e", 1, "f", 1});
    CWorkTypeMaster master(&m.db);
    QStringList path{QStringLiteral("河川"), "a", "b", "c", "d", "e"};
    QString name;
    // Six names in the path put the new entry on level 7, the last that is allowed.
    ASSERT_TRUE(master.AddWorkType(path, &name));
    EXPECT_EQ(name, QStringLiteral("新規細別3"));
    path << QStringLiteral("f");
    // With f the path has seven names and the new entry would need level 8. The call fails with a
    // message.
    EXPECT_FALSE(master.AddWorkType(path, &name));
    EXPECT_EQ(recorder.LastText(), QStringLiteral("これ以上深く階層を作る事ができません。"));
    // The row from the fixture and the one added on level 7; the refused call has stored nothing.
    EXPECT_EQ(m.Count(QStringLiteral("1=1")), 2);
}

TEST_F(WorkTypeMasterTest, NamesAreCheckedBeforeRenames)
{
    MasterFixture m;
    m.Row({"0", "河川", 1, "護岸", 1, "法覆工", 1});
    m.Row({"0", "河川", 1, "護岸", 1, "根固工", 2});
    m.Row({"0", "道路", 2});
    CWorkTypeMaster master(&m.db);
    const QString twenty = QString(20, QChar(0x5DE5));
    // 19 full-width characters and three ASCII ones: 19 * 2 + 3 = 41 bytes at two bytes for a
    // full-width character, one more than the 40 of the accepted name above.
    const QString twentyOneBytes = twenty.left(19) + QStringLiteral("ab") + QStringLiteral("c");
    // Each name is tried both as a class name and as a work type name; an empty message means it
    // is accepted. 道路 and 根固工 show that duplicates are looked for only among entries of the same
    // kind: the first clashes with a class, the second with a sibling work type.
    struct Case
    {
        QString name;
        QString classMessage;
        QString workTypeMessage;
    } cases[] = {
        {QString(), QStringLiteral("事業区分名を入力して下さい。"),
         QStringLiteral("工種体系名を入力して下さい。")},
        {twenty, QString(), QString()},
        {twentyOneBytes, QStringLiteral("事業区分は全角20文字以内で入力して下さい。"),
         QStringLiteral("工種体系名は全角20文字以内で入力して下さい。")},
        {QStringLiteral("a.b"),
         QStringLiteral("事業区分には以下の文字は使用できません。\n\\ / : . , ; ? \" < > |"),
         QStringLiteral("工種体系名には以下の文字は使用できません。\n\\ / : . , ; ? \" < > |")},
        {QStringLiteral("旧ごみ箱"), QStringLiteral("入力された名前は使用できません。"),
         QStringLiteral("入力された名前は使用できません。")},
        {QStringLiteral("道路"), QStringLiteral("既に同じ事業区分が存在しています。"), QString()},
        {QStringLiteral("根固工"), QString(), QStringLiteral("既に同じ工種体系名が存在しています。")},
    };
    const QStringList path{QStringLiteral("河川"), QStringLiteral("護岸"), QStringLiteral("法覆工")};
    for (const Case& c : cases) {
        // Starts as true so that the check has to clear it; the test for the unchanged name below
        // starts from false for the same reason.
        bool unchanged = true;
        EXPECT_EQ(master.CheckBusinessClassName(QStringLiteral("河川"), c.name, &unchanged), c.classMessage)
            << c.name.toStdString();
        EXPECT_FALSE(unchanged);
        EXPECT_EQ(master.CheckWorkTypeName(path, c.name, &unchanged), c.workTypeMessage)
            << c.name.toStdString();
    }
    bool unchanged = false;
    EXPECT_TRUE(master.CheckWorkTypeName(path, QStringLiteral("法覆工"), &unchanged).isEmpty());
    EXPECT_TRUE(unchanged);

    // An apostrophe is stored and found again unchanged.
    const QString quoted = QStringLiteral("O'Brien's 工");
    ASSERT_TRUE(master.RenameBusinessClass(QStringLiteral("河川"), quoted));
    // Both rows of the class must carry the new name. If one were missed, the class would fall
    // apart into two.
    EXPECT_EQ(m.Count(QStringLiteral("\"事業区分\"=?"), {quoted}), 2);
    // The path has to start with the new class name, since the old one is no longer in the table.
    ASSERT_TRUE(master.RenameWorkType({quoted, QStringLiteral("護岸"), QStringLiteral("法覆工")},
                                      QStringLiteral("法面工")));
    EXPECT_EQ(m.Count(QStringLiteral("\"工種\"=?"), {QStringLiteral("法面工")}), 1);
    // Its last 工事区分 deleted, the class stays as a row of its own.
    ASSERT_TRUE(master.DeleteWorkType({quoted, QStringLiteral("護岸")}));
    // Both rows ran through 護岸, yet one row remains, with the class's order kept and the lower
    // level set to NULL.
    EXPECT_EQ(
        m.Count(QStringLiteral("\"事業区分\"=? AND \"事業区分ODR\"=1 AND \"工事区分\" IS NULL"), {quoted}),
        1);
    ASSERT_TRUE(master.DeleteBusinessClass(QStringLiteral("道路")));
    // With 道路 gone too, the bare row of the renamed class is all that is left.
    EXPECT_EQ(m.Count(QStringLiteral("1=1")), 1);
}
