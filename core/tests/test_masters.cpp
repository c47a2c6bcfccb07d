// The item master and the work-type master shipped in the program folder: the grids, the wizard and
// the new project's folders are built from these rows, so their order, widths and codes are checked here.

#include "apppaths.h"
#include "codec.h"
#include "database.h"
#include "datetime.h"
#include "photodata.h"
#include "projectstore.h"
#include "texthelpers.h"
#include "tovikinfo.h"

#include <QDate>
#include <QMap>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

// Widths of the item row fields, terminator included.
constexpr int kItemNameWidth = 31;
// With the terminator counted, a width of 128 leaves 127 bytes of CP932, so 63 two-byte characters
// fit and 64 do not.
constexpr int kItemContentWidth = 128;
constexpr int kItemExpressionNameWidth = 27;
// Leaves room for five one-byte format codes.
constexpr int kItemExpressionWidth = 6;
constexpr int kItemExampleWidth = 102;

// Has to match the master's text exactly: it is the class name expected on each row marked common,
// and the label of the second root in the tree built below.
const QString kCommonRoot = QStringLiteral("全事業共通");

// One row of an item master. How LENGTH counts depends on the format codes in expression: with a Z
// among them a text may take twice LENGTH bytes, otherwise LENGTH bytes. A LENGTH of 10 thus means
// 20 bytes for "Z" and 10 for "A".
struct ItemRow
{
    // Counts from 1 without gaps within a category, so the row at list index i carries i + 1.
    int renban = 0;
    QString name;
    QString content;
    QString expressionName;
    QString expression;
    int length = 0;
    int necessity = 0;
    int necessity2 = 0;
    QString example;
};

// The name is joined on with no separator, so the folder text has to end with one.
QString ProgramFile(const QString& name)
{
    return AppPaths::ProgramDir() + name;
}

// The rows of one category in the order the grids show them.
QList<ItemRow> ReadItems(const QString& dbName, const QString& table, const QString& category)
{
    // Declared before the statement so that it is destroyed after it; the statement works on this
    // connection.
    CDatabase db;
    // The ASSERT macros need a function returning void, so a failed open is only recorded here and
    // the validity check further down ends the read.
    EXPECT_TRUE(db.Open(ProgramFile(dbName), true)) << db.LastError().toStdString();
    // A table name cannot be a bound parameter, so it goes through SqlIdentifier, while the
    // category is bound as a value.
    CDbStatement st(
        db,
        QStringLiteral("SELECT * FROM %1 WHERE \"ｶﾃｺﾞﾘｰ\"=? ORDER BY \"Renban\"").arg(SqlIdentifier(table)));
    EXPECT_TRUE(st.IsValid()) << db.LastError().toStdString();
    QList<ItemRow> rows;
    // Leaves with an empty list; the callers that compare names or row counts then fail on it.
    if (!st.IsValid() || !st.Bind(1, category))
        return rows;
    // Columns are found by name because SELECT * gives them in whatever order the table has.
    auto column = [&](const char* name) { return st.ColumnIndex(QString::fromUtf8(name)); };
    while (st.Next()) {
        ItemRow r;
        r.renban = st.Int(column("Renban"));
        r.name = st.Text(column("項目名"));
        r.content = st.Text(column("記入内容"));
        r.expressionName = st.Text(column("ﾃﾞｰﾀ表現名"));
        r.expression = st.Text(column("ﾃﾞｰﾀ表現"));
        r.length = st.Int(column("LENGTH"));
        r.necessity = st.Int(column("必要度"));
        r.necessity2 = st.Int(column("必要度2"));
        r.example = st.Text(column("記入例"));
        rows.append(r);
    }
    // The loop ends in the same way on an error as after the last row, so the error state is asked
    // for once it is over.
    EXPECT_FALSE(st.HasError()) << st.ErrorText().toStdString();
    return rows;
}

QStringList Names(const QList<ItemRow>& rows)
{
    QStringList names;
    for (const ItemRow& r : rows)
        names.append(r.name);
    return names;
}

// Order matters: index i is Renban i + 1, and the caps of the project set are matched to these
// names by index. The dialog test also counts from here; for example 工期開始日 is index 5, and becomes
// 4 once 工事名称 at index 3 is left out.
const QStringList kProjectItems = {"発注年度",         "工事番号",
                                   "河川-路線名等",    "工事名称",
                                   "工事箇所",         "工期開始日",
                                   "工期終了日",       "発注者-大分類",
                                   "発注者-中分類",    "発注者-小分類",
                                   "発注者コード",     "請負者名",
                                   "請負者コード",     "工事実績システム登録番号",
                                   "請負者備考",       "工事分野",
                                   "工事業種",         "工種",
                                   "工法型式",         "住所コード",
                                   "工事内容",         "西側境界座標経度",
                                   "東側境界座標経度", "北側境界座標緯度",
                                   "南側境界座標緯度"};
// Eighteen rows, against fourteen in the 200601 list. A name added, moved or removed here needs
// the same change in the caps of the common master's PHOTO set.
const QStringList kPhotoItemsOlder = {"写真ファイル日本語名",
                                      "写真ファイル情報予備",
                                      "写真タイトル",
                                      "写真-大分類",
                                      "写真区分",
                                      "工種",
                                      "種別",
                                      "細別",
                                      "工種区分予備１",
                                      "工種区分予備２",
                                      "撮影箇所",
                                      "撮影年月日",
                                      "撮影情報予備",
                                      "施工管理値",
                                      "施工管理値予備",
                                      "状況説明",
                                      "請負者説明",
                                      "写真情報予備"};
// Compared with the older list, this one has a single 工種区分予備, adds the number row 代表写真, and names
// the contractor's note 請負者説明文. The positions differ too, so the caps of one layout cannot serve
// the other.
const QStringList kPhotoItems200601 = {"写真ファイル日本語名",
                                       "写真タイトル",
                                       "写真-大分類",
                                       "写真区分",
                                       "工種",
                                       "種別",
                                       "細別",
                                       "工種区分予備",
                                       "撮影箇所",
                                       "撮影年月日",
                                       "代表写真",
                                       "施工管理値",
                                       "請負者説明文",
                                       "写真情報予備"};
const QStringList kDrawingItems = {"参考図ファイル日本語名", "参考図タイトル", "付加情報予備"};

// Ties one category of one master to what is expected of it. names and caps run in parallel, row i
// of the table belonging to entry i of both, so the tests compare sizes or bound the index before
// they read caps.
struct ItemSet
{
    const char* db;
    const char* table;
    const char* category;
    QStringList names;
    // Longest text (CP932 bytes) of the record field each row fills, in row order; 0 for a date row,
    // -1 for a number row.
    QList<int> caps;
};

// Builds the expected layouts that the item tests loop over. The TovikInfoCap values are used as
// they are, while PhotoWidth and RefWidth values lose one for the terminator. A plain WorkType is
// the project's cap; the photo's is written PhotoWidth::WorkType.
QList<ItemSet> ItemSets()
{
    using namespace TovikInfoCap;
    const int text = PhotoWidth::Spare - 1;
    const int work = PhotoWidth::WorkType - 1;
    return {
        {"Common.mdb",
         "M項目",
         "TOVIK",
         kProjectItems,
         {-1,
          ProjectNo,
          RiverRoute,
          ProjectName,
          ProjectPlace,
          0,
          0,
          ClientClass,
          ClientClass,
          ClientClass,
          ClientCode,
          Contractor,
          ContractorCode,
          RegistrationNo,
          Remarks,
          ProjectField,
          ProjectIndustry,
          WorkType,
          WorkMethod,
          AddressCode,
          ProjectContent,
          Coordinate,
          Coordinate,
          Coordinate,
          Coordinate}},
        {"Common.mdb",
         "M項目",
         "PHOTO",
         kPhotoItemsOlder,
         {PhotoWidth::JapaneseName - 1, PhotoWidth::FileInfoSpare - 1, PhotoWidth::Title - 1,
          PhotoWidth::MajorClass - 1, PhotoWidth::Category - 1, work, work, work, work, work,
          PhotoWidth::Place - 1, 0, text, text, text, text, text, text}},
        {"Common.mdb",
         "M項目",
         "ADD",
         kDrawingItems,
         {RefWidth::JapaneseName - 1, RefWidth::Title - 1, RefWidth::Spare - 1}},
        {"Photo土木200601.mdb",
         "MItem",
         "PHOTO",
         kPhotoItems200601,
         {PhotoWidth::JapaneseName - 1, PhotoWidth::Title - 1, PhotoWidth::MajorClass - 1,
          PhotoWidth::Category - 1, work, work, work, work, PhotoWidth::Place - 1, 0, -1, text, text, text}},
        {"Photo土木200601.mdb",
         "MItem",
         "ADD",
         kDrawingItems,
         {RefWidth::JapaneseName - 1, RefWidth::Title - 1, RefWidth::Spare - 1}},
    };
}

// Caps of text rows are positive byte counts, which leaves zero and negative values free to mark
// the other two kinds of row.
bool IsDateRow(int cap)
{
    return cap == 0;
}

bool IsNumberRow(int cap)
{
    return cap < 0;
}

// Names the row in failure messages, such as "Common.mdb TOVIK row 6 工期開始日". The first call fills
// %1 and %2 together; the later ones each take the lowest place still open.
std::string Where(const ItemSet& set, const ItemRow& row)
{
    return QStringLiteral("%1 %2 row %3 %4")
        .arg(QString::fromUtf8(set.db), QString::fromUtf8(set.category))
        .arg(row.renban)
        .arg(row.name)
        .toStdString();
}

} // namespace

TEST(ShippedItemMaster, EveryLayoutHasItsRowsInGridOrder)
{
    for (const ItemSet& set : ItemSets()) {
        // Rows arrive sorted by Renban, so comparing the names in sequence also checks their
        // order.
        const QList<ItemRow> rows = ReadItems(set.db, set.table, set.category);
        EXPECT_EQ(Names(rows), set.names) << set.db << " " << set.category;
        // Checks the expectation tables of this test themselves: a name without a cap would shift
        // or overrun the lookups by index elsewhere.
        ASSERT_EQ(set.caps.size(), set.names.size());
        for (int i = 0; i < rows.size(); ++i)
            EXPECT_EQ(rows[i].renban, i + 1) << Where(set, rows[i]);
    }
    // A project database made from the template has no project items of its own: those always come
    // from the common master.
    EXPECT_TRUE(ReadItems("Photo土木200601.mdb", "MItem", "TOVIK").isEmpty());
}

TEST(ShippedItemMaster, TextsFitTheItemRowAndAreShiftJis)
{
    for (const ItemSet& set : ItemSets()) {
        for (const ItemRow& r : ReadItems(set.db, set.table, set.category)) {
            // Pairs each text with the width of its own field, so all five go through the same
            // checks. The texts are references into r and are used only while r is alive.
            const struct
            {
                const QString& text;
                int width;
            } fields[] = {{r.name, kItemNameWidth},
                          {r.content, kItemContentWidth},
                          {r.expressionName, kItemExpressionNameWidth},
                          {r.expression, kItemExpressionWidth},
                          {r.example, kItemExampleWidth}};
            for (const auto& f : fields) {
                EXPECT_FALSE(f.text.isEmpty()) << Where(set, r);
                EXPECT_TRUE(Sjis::CanEncode(f.text)) << Where(set, r) << " " << f.text.toStdString();
                // Strictly less, because the widths include the terminator: an expression name
                // with width 27 may hold 26 bytes, or 13 two-byte characters.
                EXPECT_LT(Sjis::ByteCount(f.text), f.width) << Where(set, r) << " " << f.text.toStdString();
            }
            EXPECT_TRUE(r.necessity2 == 0 || r.necessity2 == 1 || r.necessity2 == 2) << Where(set, r);
            // The two columns are kept equal, so it makes no difference which of them a reader
            // takes.
            EXPECT_EQ(r.necessity, r.necessity2) << Where(set, r);
        }
    }
}

// Sorts each row into one of four kinds by its cap and codes (date, number, full-width text,
// half-width text) and checks LENGTH against the record field and the shipped example against
// LENGTH. The order of the branches counts: the date and number marks must be ruled out before cap
// can be compared as a byte count.
TEST(ShippedItemMaster, LengthsFitTheirFieldsAndCodesKeepTheExamples)
{
    for (const ItemSet& set : ItemSets()) {
        const QList<ItemRow> rows = ReadItems(set.db, set.table, set.category);
        // Stops the test here, since caps is indexed by row number below.
        ASSERT_EQ(rows.size(), set.caps.size()) << set.db << " " << set.category;
        for (int i = 0; i < rows.size(); ++i) {
            const ItemRow& r = rows[i];
            const int cap = set.caps[i];
            const qsizetype exampleBytes = Sjis::ByteCount(r.example);
            EXPECT_GT(r.length, 0) << Where(set, r);
            EXPECT_FALSE(r.expression.isEmpty()) << Where(set, r);
            // Four codes are accepted, and case matters between A and a. An empty expression would
            // pass this loop unseen, which is why it is checked just before.
            for (QChar c : r.expression)
                EXPECT_TRUE(QStringLiteral("ZAa9").contains(c))
                    << Where(set, r) << " code " << r.expression.toStdString();
            // A single Z among the codes is enough to make the whole row count as full-width.
            const bool fullWidth = r.expression.contains(u'Z');
            if (IsDateRow(cap)) {
                // Dates are checked and rewritten by the grids as YYYY-MM-DD.
                EXPECT_FALSE(fullWidth) << Where(set, r);
                // YYYY-MM-DD takes ten characters, so a shorter LENGTH could not hold a date.
                EXPECT_GE(r.length, 10) << Where(set, r);
                SYSTEMTIME date{};
                EXPECT_TRUE(ParseDateTimeToSystemTime(r.example, &date)) << Where(set, r);
                // Parsing and formatting must give back the very same text; an example written as
                // 2024/4/1 would parse at best and still differ from 2024-04-01.
                EXPECT_EQ(CProjectStore::FormatDate(date), r.example) << Where(set, r);
            } else if (IsNumberRow(cap)) {
                EXPECT_EQ(r.expression, QStringLiteral("9")) << Where(set, r);
                EXPECT_LE(r.length, 9) << Where(set, r); // the number parser keeps nine figures
                // The example must come through its own format unchanged, otherwise it would show
                // users a value that the formatting alters.
                EXPECT_EQ(ApplyDataFormat(r.example, r.expression), r.example) << Where(set, r);
                EXPECT_LE(exampleBytes, r.length) << Where(set, r);
            } else if (fullWidth) {
                // Full-width text: the grids allow twice LENGTH bytes.
                EXPECT_LE(2 * r.length, cap) << Where(set, r);
                // Counted in bytes against the doubled LENGTH: with LENGTH 10, an example of ten
                // two-byte characters takes 20 bytes and just fits.
                EXPECT_LE(exampleBytes, 2 * r.length) << Where(set, r);
            } else {
                // Without a Z, LENGTH is compared with the cap directly, byte for byte, with no
                // doubling.
                EXPECT_LE(r.length, cap) << Where(set, r);
                EXPECT_EQ(ApplyDataFormat(r.example, r.expression), r.example) << Where(set, r);
                EXPECT_LE(exampleBytes, r.length) << Where(set, r);
            }
        }
    }
}

// Repeats the dialogs' own row selection on the shipped master and checks the positions that come
// out, so that inserting or moving a project item shows up here.
TEST(ShippedItemMaster, RowsTheDialogsDependOnSitWhereTheyLook)
{
    const QList<ItemRow> project = ReadItems("Common.mdb", "M項目", "TOVIK");
    // The fixed indexes below rest on this count; dropping one named row must then leave 24.
    ASSERT_EQ(project.size(), 25);

    // The new-project wizard leaves out the project name (typed on its first page): its rows 5 and 6 are
    // the construction period, row 7 is preset with "工事", and row 1 with the current year.
    QList<ItemRow> wizard;
    for (const ItemRow& r : project)
        if (r.name != QStringLiteral("工事名称"))
            wizard.append(r);
    ASSERT_EQ(wizard.size(), 24);
    EXPECT_EQ(wizard[4].name, QStringLiteral("工期開始日"));
    EXPECT_EQ(wizard[5].name, QStringLiteral("工期終了日"));
    // Index 6 here is 発注者-大分類, which has index 7 in the full list.
    const ItemRow& preset = wizard[6];
    EXPECT_TRUE(preset.expression.contains(u'Z'));
    // 工事 is two double-byte characters, four bytes in CP932, so LENGTH has to be at least 2.
    EXPECT_LE(Sjis::ByteCount(QStringLiteral("工事")), 2 * preset.length);
    const QString year = QString::number(QDate::currentDate().year());
    // A four-digit year has to pass the row's format codes untouched and fit its LENGTH, as it is
    // filled in without typing.
    EXPECT_EQ(ApplyDataFormat(year, wizard[0].expression), year);
    EXPECT_LE(year.size(), wizard[0].length);

    // The album's project grid leaves out the contractor's remarks and shows the first thirteen others.
    QStringList album;
    for (const ItemRow& r : project)
        if (r.name != QStringLiteral("請負者備考"))
            album.append(r.name);
    // 請負者備考 sits at index 14 of the full list, behind the first thirteen, so leaving it out must
    // not change them. If it moved forward, a later item would slide into the album's grid.
    EXPECT_EQ(album.mid(0, 13), kProjectItems.mid(0, 13));

    // The photo grid treats a row as a date when its name holds 年月日: only the shooting date may.
    for (const ItemSet& set : ItemSets()) {
        const QList<ItemRow> rows = ReadItems(set.db, set.table, set.category);
        // Bounded by both sizes because this test does not check beforehand that they agree.
        for (int i = 0; i < rows.size() && i < set.caps.size(); ++i) {
            // The project's date rows are called 工期開始日 and 工期終了日, without 年月日, so the rule about
            // names does not hold for them.
            if (QString::fromUtf8(set.category) == QStringLiteral("TOVIK"))
                continue;
            // Works both ways: a date row without 年月日 in its name fails, and so does a text row
            // that has it.
            EXPECT_EQ(rows[i].name.contains(QStringLiteral("年月日")), IsDateRow(set.caps[i]))
                << Where(set, rows[i]);
        }
    }
}

namespace {

// From the business class down to the finest level. Each name is also the stem of its order
// column, so 工種 is paired with 工種ODR.
const char* const kLevelColumns[] = {"事業区分", "工事区分", "工種", "種別", "細別", "細別2", "細別3"};
// Has to equal the number of entries in kLevelColumns, since it sizes the row arrays and bounds
// the loops over the levels.
constexpr int kLevels = 7;

// One path of the work-type master. A row with fewer than seven levels leaves the lower names
// empty; names[0] is the business class.
struct WorkRow
{
    QString common;
    QString names[kLevels];
    // Tells a missing order number from one that is really 0, which the value in order alone
    // cannot show.
    bool hasOrder[kLevels] = {};
    qint64 order[kLevels] = {};

    // Counts filled names from the top and stops at the first empty one. With levels 0, 1 and 3
    // filled the result is 2, so a name below a gap is not counted; the orphan test looks for such
    // gaps.
    int Depth() const
    {
        int depth = 0;
        while (depth < kLevels && !names[depth].isEmpty())
            ++depth;
        return depth;
    }
    // Starts with the common flag, so equal names in a class's own part and in the common part
    // give different paths. Depth 0 gives just "0:" or "1:". A depth beyond the filled names
    // leaves trailing slashes, which makes gaps visible in failure messages.
    QString PathText(int depth) const
    {
        QStringList parts;
        for (int i = 0; i < depth; ++i)
            parts.append(names[i]);
        return common + QStringLiteral(":") + parts.join(u'/');
    }
};

// The rows in the order the work-type tree walks them.
QList<WorkRow> ReadWorkRows(const QString& where = QStringLiteral("1=1"), const QVariantList& params = {})
{
    CDatabase db;
    EXPECT_TRUE(db.Open(ProgramFile(QStringLiteral("TovikMst.mdb")), true)) << db.LastError().toStdString();
    // Sorting by the flag and then by each level's order number, top down, brings the rows of one
    // branch together; WalkTree relies on that because it looks only at what came before.
    QStringList orderBy = {SqlIdentifier(QStringLiteral("共通"))};
    for (const char* level : kLevelColumns)
        orderBy.append(SqlIdentifier(QString::fromUtf8(level) + QStringLiteral("ODR")));
    // The condition goes into the SQL as written, so callers pass fixed text with ? for values and
    // hand those over in params. The default condition selects every row.
    CDbStatement st(
        db,
        QStringLiteral("SELECT * FROM \"M工事工種\" WHERE %1 ORDER BY %2").arg(where, orderBy.join(u',')));
    EXPECT_TRUE(st.IsValid()) << db.LastError().toStdString();
    QList<WorkRow> rows;
    if (!st.IsValid() || !st.BindAll(params))
        return rows;
    while (st.Next()) {
        WorkRow r;
        r.common = st.Text(st.ColumnIndex(QStringLiteral("共通")));
        for (int i = 0; i < kLevels; ++i) {
            r.names[i] = st.Text(st.ColumnIndex(QString::fromUtf8(kLevelColumns[i])));
            const int orderColumn =
                st.ColumnIndex(QString::fromUtf8(kLevelColumns[i]) + QStringLiteral("ODR"));
            r.hasOrder[i] = !st.IsNull(orderColumn);
            r.order[i] = st.Int64(orderColumn);
        }
        rows.append(r);
    }
    EXPECT_FALSE(st.HasError()) << st.ErrorText().toStdString();
    return rows;
}

// Business classes as the left tree lists them: name and order number.
QList<QPair<QString, qint64>> ReadBusinessClasses()
{
    CDatabase db;
    EXPECT_TRUE(db.Open(ProgramFile(QStringLiteral("TovikMst.mdb")), true));
    // Grouping by name and number together makes a class stored under two order numbers come out
    // twice, which the uniqueness checks then catch. The common part is left out by its flag.
    CDbStatement st(
        db, QStringLiteral("SELECT \"事業区分\",\"事業区分ODR\" FROM \"M工事工種\" WHERE \"共通\"='0' "
                           "GROUP BY \"事業区分\",\"事業区分ODR\" ORDER BY \"事業区分ODR\""));
    QList<QPair<QString, qint64>> classes;
    while (st.Next())
        classes.append({st.Text(0), st.Int64(1)});
    EXPECT_FALSE(st.HasError()) << st.ErrorText().toStdString();
    return classes;
}

// Nodes live in one flat list and refer to their children by index, so the links stay good when
// the list grows and moves its elements.
struct TreeNode
{
    QString text;
    QList<int> children;
};

// Builds the work-type tree of one business class the way the wizard and the master dialog do: a node
// starts whenever a level's text differs from the previous row's on that level.
QList<TreeNode> WalkTree(const QString& className, const QList<WorkRow>& rows)
{
    // Index 0 is the root of the class itself and index 1 the common root; the tests start from
    // these two numbers.
    QList<TreeNode> nodes = {{className, {}}, {kCommonRoot, {}}};
    // Appends the node first and links it to its parent afterwards, returning its index for use as
    // a parent in turn.
    auto add = [&](int parent, const QString& text) {
        nodes.append({text, {}});
        nodes[parent].children.append(int(nodes.size() - 1));
        return int(nodes.size() - 1);
    };
    QString previousDivision;
    bool first = true;
    // last holds the index of the newest node on each level, remembered the text it was made from.
    // Together they say where a child hangs and whether a row opens a new node.
    int last[kLevels] = {};
    QString remembered[kLevels];
    for (const WorkRow& r : rows) {
        // The first flag forces a node for the opening row, whose division could otherwise equal
        // the still empty previousDivision.
        if (first || r.names[1] != previousDivision) {
            last[1] = add(r.common.startsWith(u'1') ? 1 : 0, r.names[1]);
            // A new division forgets the texts below it, so a 工種 with the same name as in the
            // division before still gets its own node.
            for (int i = 2; i < kLevels; ++i)
                remembered[i].clear();
        }
        first = false;
        previousDivision = r.names[1];
        // Covers levels 2 to 5 only; the last level is handled after the loop.
        for (int level = 2; level < kLevels - 1; ++level) {
            if (r.names[level].isEmpty() || r.names[level] == remembered[level])
                continue;
            // Hangs under the newest node one level up, which is the right parent only if names
            // are filled without gaps.
            last[level] = add(last[level - 1], r.names[level]);
            remembered[level] = r.names[level];
            // For rows X/B/C and then X/D/C, the change from B to D clears the remembered C, so D
            // gets a C of its own.
            for (int below = level + 1; below < kLevels; ++below)
                remembered[below].clear();
        }
        // The deepest level is not compared with the row before: each row that has a name here
        // adds a leaf, and a repeated one is caught by CollectPaths.
        if (!r.names[kLevels - 1].isEmpty())
            add(last[kLevels - 2], r.names[kLevels - 1]);
    }
    return nodes;
}

// Walks down from one node and adds the path of each node to paths, which the caller shares
// between both roots. A path looks like "/class/division/type".
void CollectPaths(const QList<TreeNode>& nodes, int index, const QString& prefix, QSet<QString>& paths)
{
    const QString path = prefix + QStringLiteral("/") + nodes[index].text;
    paths.insert(path);
    // A set of paths would silently swallow a node shown twice, so siblings with equal text are
    // looked for here, parent by parent.
    QSet<QString> seen;
    for (int child : nodes[index].children) {
        EXPECT_FALSE(seen.contains(nodes[child].text))
            << "shown twice under " << path.toStdString() << ": " << nodes[child].text.toStdString();
        seen.insert(nodes[child].text);
        CollectPaths(nodes, child, path, paths);
    }
}

} // namespace

TEST(ShippedWorkTypeMaster, BusinessClassesAndTheCommonRoot)
{
    const QList<QPair<QString, qint64>> classes = ReadBusinessClasses();
    QStringList names;
    QSet<qint64> orders;
    for (const auto& [name, order] : classes) {
        // Names and order numbers must both be unique: the rows of a class are later fetched by
        // its number alone.
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        EXPECT_FALSE(orders.contains(order)) << name.toStdString();
        names.append(name);
        orders.insert(order);
    }
    for (const char* required : {"河川", "道路", "砂防", "下水道"})
        EXPECT_TRUE(names.contains(QString::fromUtf8(required))) << required;
    EXPECT_FALSE(names.contains(kCommonRoot));

    int commonRows = 0;
    for (const WorkRow& r : ReadWorkRows()) {
        EXPECT_TRUE(r.common == QStringLiteral("0") || r.common == QStringLiteral("1"))
            << r.PathText(kLevels).toStdString();
        if (r.common == QStringLiteral("1")) {
            ++commonRows;
            EXPECT_EQ(r.names[0], kCommonRoot) << r.PathText(kLevels).toStdString();
        }
    }
    // Without any common row the check inside the loop would pass without having tested anything.
    EXPECT_GT(commonRows, 0);
}

// Checks the shape that the tree walk depends on: names without gaps, no path twice, one order
// number for each name under a parent and no number shared between siblings.
TEST(ShippedWorkTypeMaster, NoOrphanRowsAndOneOrderPerSibling)
{
    const QList<WorkRow> rows = ReadWorkRows();
    ASSERT_FALSE(rows.isEmpty());
    QSet<QString> fullPaths;
    QMap<QString, int> deepest; // business class -> deepest path
    // parent path -> (name -> order)
    QMap<QString, QMap<QString, qint64>> siblings;
    for (const WorkRow& r : rows) {
        const int depth = r.Depth();
        // Printed over all seven levels, so empty ones appear as bare slashes in the message.
        const std::string where = r.PathText(kLevels).toStdString();
        EXPECT_GE(depth, 1) << where;
        for (int i = 0; i < kLevels; ++i) {
            // Filled from the top without gaps; an order number exactly where there is a name.
            EXPECT_EQ(r.names[i].isEmpty(), i >= depth) << where << " level " << i;
            EXPECT_EQ(r.hasOrder[i], i < depth) << where << " level " << i;
        }
        EXPECT_FALSE(fullPaths.contains(r.PathText(depth))) << "duplicate " << where;
        fullPaths.insert(r.PathText(depth));
        // value() gives 0 for a class not met before, so its first row sets the depth.
        deepest[r.names[0]] = qMax(deepest.value(r.names[0]), depth);
        for (int i = 0; i < depth; ++i) {
            // The key joins the level and the parent's path, as in "2#0:a/b" for the names below
            // division b of class a. On level 0 the parent path is only the flag, which makes the
            // classes siblings of each other.
            QMap<QString, qint64>& level = siblings[QStringLiteral("%1#%2").arg(i).arg(r.PathText(i))];
            // The same name recurs on every row below it and must carry the same number each time.
            // With two numbers its rows would be sorted apart and the tree could show it twice.
            if (level.contains(r.names[i]))
                EXPECT_EQ(level[r.names[i]], r.order[i]) << where << " level " << i;
            else
                level.insert(r.names[i], r.order[i]);
        }
    }
    for (auto it = siblings.cbegin(); it != siblings.cend(); ++it) {
        QSet<qint64> orders;
        for (qint64 order : it.value())
            orders.insert(order);
        // Fewer distinct numbers than names means that two siblings share one. Their rows would
        // then be sorted by the levels below and mix, as in B, C, B, and the walk would open B a
        // second time.
        EXPECT_EQ(orders.size(), it.value().size())
            << "order numbers repeat among the children of " << it.key().toStdString();
    }
    // Every class, and the common part, reaches down to 細別.
    for (auto it = deepest.cbegin(); it != deepest.cend(); ++it)
        EXPECT_GE(it.value(), 5) << it.key().toStdString();
}

// Compares the tree built by the walk with the paths taken straight from the rows, for each class
// in turn, so both missing and surplus nodes show.
TEST(ShippedWorkTypeMaster, TreeOfEveryClassShowsEachNodeOnce)
{
    const QList<QPair<QString, qint64>> classes = ReadBusinessClasses();
    ASSERT_FALSE(classes.isEmpty());
    for (const auto& [name, order] : classes) {
        QList<WorkRow> rows = ReadWorkRows(QStringLiteral("\"共通\"='0' AND \"事業区分ODR\"=?"), {order});
        // The common rows follow the class's own and are the same for each class; the flag on the
        // row sends them to the second root.
        rows += ReadWorkRows(QStringLiteral("\"共通\"='1'"));
        const QList<TreeNode> tree = WalkTree(name, rows);
        QSet<QString> shown;
        CollectPaths(tree, 0, QString(), shown);
        CollectPaths(tree, 1, QString(), shown);

        // Exactly the paths the rows carry, each under its own root.
        QSet<QString> expected;
        for (const WorkRow& r : rows) {
            const QString root = r.common == QStringLiteral("1") ? kCommonRoot : name;
            QString path = QStringLiteral("/") + root;
            expected.insert(path);
            // Starts at 1 because the root already stands for names[0]. A row of depth 3 thus
            // gives three paths: the root, the division and the type.
            for (int i = 1; i < r.Depth(); ++i) {
                path += QStringLiteral("/") + r.names[i];
                expected.insert(path);
            }
        }
        EXPECT_EQ(shown, expected) << name.toStdString();
        // Comparing the sets does not show an empty root clearly, so both roots are also required
        // to have children.
        EXPECT_FALSE(tree[0].children.isEmpty()) << name.toStdString();
        EXPECT_FALSE(tree[1].children.isEmpty()) << name.toStdString();
    }
}

TEST(ShippedWorkTypeMaster, NamesPassTheNameChecksAndMakeFolders)
{
    // The names become folder names of new projects and are edited with the same checks as typed names.
    for (const WorkRow& r : ReadWorkRows()) {
        // Names of upper levels recur on many rows and are checked again each time; only filled
        // levels are looked at.
        for (int i = 0; i < r.Depth(); ++i) {
            const QString& name = r.names[i];
            const std::string where = r.PathText(kLevels).toStdString() + " " + name.toStdString();
            // Leading or trailing white space would make the stored name differ from its trimmed
            // form.
            EXPECT_EQ(name.trimmed(), name) << where;
            EXPECT_TRUE(Sjis::CanEncode(name)) << where;
            // Forty bytes are twenty two-byte characters.
            EXPECT_LE(Sjis::ByteCount(name), 40) << where;
            EXPECT_TRUE(IsValidFileName(name)) << where;
            // Refused anywhere in the name, not only as the whole name.
            EXPECT_FALSE(name.contains(QStringLiteral("ごみ箱"))) << where;
            EXPECT_FALSE(name.contains(u'\'')) << where;
        }
    }
}
