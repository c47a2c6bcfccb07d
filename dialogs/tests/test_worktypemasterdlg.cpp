/*
 * Drives the work type master dialog and its editor through their slots and widgets, against the
 * master in the data root and an open project. SetUp opens the project and writes a known set of
 * rows; a test that needs others replaces them before it builds the dialog, since the trees are
 * filled from the table. The tests then select items, change their text or call the slots
 * directly, and compare three things: the widgets, the rows as MasterRows() reads them, and the
 * folders made in the project. CMsgRecorder supplies the answers to questions and keeps the
 * messages, so an answer has to be set before the slot that asks.
 */
#include "database.h"
#include "dialogtest.h"
#include "msgrecorder.h"
#include "projectstore.h"
#include "qzpushbutton.h"
#include "qztoolbutton.h"
#include "worktypeeditor.h"
#include "worktypemasterdlg.h"

#include <QDir>
#include <QFileInfo>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// The data root's master with the given rows (共通, 事業区分, ODR, 工事区分, ODR, ...).
void SetMasterRows(const std::vector<QVariantList>& rows)
{
    // An ASSERT here leaves only this function, not the test that called it. The connection is
    // local, so it is gone before the test builds its dialog.
    CDatabase db;
    ASSERT_TRUE(OpenMasterDb(&db, false));
    ASSERT_TRUE(db.Execute(QStringLiteral("DELETE FROM \"M工事工種\"")));
    for (const QVariantList& values : rows) {
        QStringList columns{QStringLiteral("\"共通\"")};
        // As the first value is the common flag and the rest are name and order pairs, the number
        // of values must be odd to match the columns.
        for (int level = 1; level <= (values.size() - 1) / 2; ++level)
            columns << SqlIdentifier(CWorkTypeMaster::LevelColumn(level))
                    << SqlIdentifier(CWorkTypeMaster::OrderColumn(level));
        const QString marks = QStringList(values.size(), QStringLiteral("?")).join(',');
        ASSERT_TRUE(db.Execute(
            QStringLiteral("INSERT INTO \"M工事工種\" (%1) VALUES (%2)").arg(columns.join(','), marks),
            values));
    }
}

// Opens the master anew for each question, so it sees what has really been stored and not what the
// dialog holds in memory. A failed query gives -1, which no expected count equals.
int MasterRows(const QString& where, const QVariantList& params = {})
{
    CDatabase db;
    EXPECT_TRUE(OpenMasterDb(&db, true));
    CDbStatement q(db, QStringLiteral("SELECT COUNT(*) FROM \"M工事工種\" WHERE ") + where);
    q.BindAll(params);
    return q.Next() ? q.Int(0) : -1;
}

// Walks down one level per name, from the top-level items, comparing the text of column 0 exactly
// and taking the first match. Returns null when a name is missing, and also for an empty path.
QTreeWidgetItem* Find(QTreeWidget* tree, const QStringList& path)
{
    QTreeWidgetItem* item = nullptr;
    for (const QString& text : path) {
        QTreeWidgetItem* next = nullptr;
        const int count = item ? item->childCount() : tree->topLevelItemCount();
        for (int i = 0; i < count && !next; ++i) {
            QTreeWidgetItem* c = item ? item->child(i) : tree->topLevelItem(i);
            if (c->text(0) == text)
                next = c;
        }
        if (!next)
            return nullptr;
        item = next;
    }
    return item;
}

class WorkTypeMasterDlgTest : public ::testing::Test
{
protected:
    // The rows are written last, after the program and the project are set up, and before any
    // dialog exists.
    void SetUp() override
    {
        DialogTest::InitProgram();
        project = DialogTest::OpenProject(QStringLiteral("工種工事"));
        ASSERT_FALSE(project.isEmpty());
        SetMasterRows({
            {"0", "河川", 1, "護岸", 1, "法覆工", 1, "ブロック", 1},
            {"0", "河川", 1, "護岸", 1, "根固工", 2},
            {"0", "河川", 1, "護岸", 1, "", 3, "孤立", 1}, // an empty level ends its path
            {"0", "河川", 1, "築堤", 2},
            {"1", "全事業共通", 0, "共通", 1, "仮設工", 1},
        });
    }
    // Folder of the open project; the tests append names to it directly, so it has to end with a
    // separator.
    QString project;
};

} // namespace

TEST_F(WorkTypeMasterDlgTest, FixedRootsKeepTheirNamesAndFoldersFollowTheRule)
{
    CMsgRecorder recorder;
    CWorkTypeMasterDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    CWorkTypeEditor* editor = dlg.m_editor;
    QTreeWidget* tree = editor->m_workTree;
    // One root for the business class being shown and one for the common rows.
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    QTreeWidgetItem* shore = Find(tree, {"河川", "護岸"});
    ASSERT_NE(shore, nullptr);
    // The row with an empty 工種 adds nothing below 護岸 but its two work types.
    EXPECT_EQ(shore->childCount(), 2);

    // Expected state for each selected item. A 工事区分 offers folders only when it has children: 護岸
    // and 共通 do, 築堤 does not. Further down this no longer matters, as ブロック has no children and
    // still offers them. Fixed items are the two roots, which can be neither renamed nor deleted.
    const struct
    {
        QStringList path;
        bool folders;
        bool fixed;
    } cases[] = {
        {{"河川"}, false, true},
        {{"全事業共通"}, false, true},
        {{"河川", "築堤"}, false, false},
        {{"河川", "護岸"}, true, false},
        {{"河川", "護岸", "法覆工"}, true, false},
        {{"河川", "護岸", "法覆工", "ブロック"}, true, false},
        {{"全事業共通", "共通"}, true, false},
    };
    for (const auto& c : cases) {
        QTreeWidgetItem* item = Find(tree, c.path);
        ASSERT_NE(item, nullptr) << c.path.join('/').toStdString();
        // The buttons follow the current item, so it has to be set before they are read.
        tree->setCurrentItem(item);
        EXPECT_EQ(dlg.m_addFolders->isEnabled(), c.folders) << c.path.join('/').toStdString();
        EXPECT_EQ(editor->m_renameWork->isEnabled(), !c.fixed);
        EXPECT_EQ(editor->m_deleteWork->isEnabled(), !c.fixed);
        EXPECT_EQ(bool(item->flags() & Qt::ItemIsEditable), !c.fixed);
    }
    // A root cannot be deleted even when asked directly.
    tree->setCurrentItem(tree->topLevelItem(1));
    // A yes is kept ready so that a question, if one were asked, would let the deletion go through
    // and the row count below would show it.
    recorder.Answer(IDYES);
    editor->OnDeleteWorkType();
    EXPECT_EQ(recorder.Count(), 0);
    EXPECT_EQ(MasterRows(QStringLiteral("\"共通\"='1'")), 1);

    // Folders for a 工事区分 with children: its children with their subtrees, named below the 工事区分.
    tree->setCurrentItem(shore);
    dlg.OnAddFolders();
    EXPECT_EQ(dlg.result(), IDOK);
    // The children of 護岸 land directly in the project folder. 護岸 itself gets no folder, and
    // neither does 孤立, which never came into the tree because the level above it is empty.
    EXPECT_TRUE(QFileInfo(project + QStringLiteral("法覆工/ブロック")).isDir());
    EXPECT_TRUE(QFileInfo(project + QStringLiteral("根固工")).isDir());
    EXPECT_FALSE(QFileInfo(project + QStringLiteral("護岸")).exists());
    EXPECT_FALSE(QFileInfo(project + QStringLiteral("孤立")).exists());
}

TEST_F(WorkTypeMasterDlgTest, EditsGoToTheMasterAtOnce)
{
    CMsgRecorder recorder;
    CWorkTypeMasterDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    CWorkTypeEditor* editor = dlg.m_editor;
    QTreeWidget* tree = editor->m_workTree;

    tree->setCurrentItem(Find(tree, {"河川", "築堤"}));
    // The new entry goes below the current item, here 築堤, and becomes the current item itself.
    editor->OnAddWorkType();
    QTreeWidgetItem* added = tree->currentItem();
    ASSERT_NE(added, nullptr);
    // Closes the in-place editor on the new item, so that the texts set further down are not mixed
    // with an open edit.
    tree->closePersistentEditor(added);
    EXPECT_EQ(added->text(0), QStringLiteral("新規工種"));
    EXPECT_EQ(MasterRows(QStringLiteral("\"工事区分\"='築堤' AND \"工種\"='新規工種'")), 1);

    // A sibling's name is refused; a name used under another parent is taken; quotes are kept.
    QTreeWidgetItem* revetment = Find(tree, {"河川", "護岸", "法覆工"});
    // setText makes QTreeWidget emit itemChanged at once, just as a finished edit does, so the
    // rename has been checked and stored or undone when the call returns.
    revetment->setText(0, QStringLiteral("根固工"));
    EXPECT_EQ(recorder.LastText(), QStringLiteral("既に同じ工種体系名が存在しています。"));
    EXPECT_EQ(revetment->text(0), QStringLiteral("法覆工"));
    // 根固工 exists only under 護岸, so the same name is free under 築堤.
    added->setText(0, QStringLiteral("根固工"));
    EXPECT_EQ(MasterRows(QStringLiteral("\"工事区分\"='築堤' AND \"工種\"='根固工'")), 1);
    added->setText(0, QStringLiteral("盛土'工"));
    EXPECT_EQ(MasterRows(QStringLiteral("\"工種\"=?"), {QStringLiteral("盛土'工")}), 1);

    // Deleting a 工種 removes every row through it.
    tree->setCurrentItem(revetment);
    recorder.Answer(IDYES);
    editor->OnDeleteWorkType();
    EXPECT_EQ(MasterRows(QStringLiteral("\"工種\"='法覆工'")), 0);
    // Only the one under 護岸 is left to count; the item under 築堤 had this name for a moment but has
    // been renamed since.
    EXPECT_EQ(MasterRows(QStringLiteral("\"工種\"='根固工'")), 1);

    // Renaming the business class names the right tree's root too.
    QTreeWidgetItem* river = editor->m_classTree->topLevelItem(0);
    river->setText(0, QStringLiteral("河川改修"));
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("河川改修"));
    // SetUp wrote four 河川 rows, the new work type added one and the deletion of 法覆工 removed one: 4
    // + 1 - 1 = 4, and the new name must be in all of them.
    EXPECT_EQ(MasterRows(QStringLiteral("\"事業区分\"='河川改修'")), 4);
}

TEST_F(WorkTypeMasterDlgTest, WithoutBusinessClassesOnlyAddingOneIsOffered)
{
    // Replaces the rows from SetUp with a single common one, so there is no class to select.
    SetMasterRows({{"1", "全事業共通", 0, "共通", 1}});
    CMsgRecorder recorder;
    CWorkTypeMasterDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    CWorkTypeEditor* editor = dlg.m_editor;
    // The common rows are not shown on their own; the right tree stays empty until a class is
    // there.
    EXPECT_EQ(editor->m_workTree->topLevelItemCount(), 0);
    EXPECT_TRUE(editor->m_addClass->isEnabled());
    for (QWidget* w :
         std::initializer_list<QWidget*>{editor->m_renameClass, editor->m_deleteClass, editor->m_addWork,
                                         editor->m_renameWork, editor->m_deleteWork, dlg.m_addFolders})
        EXPECT_FALSE(w->isEnabled());
    editor->OnAddBusinessClass();
    editor->m_classTree->closePersistentEditor(editor->m_classTree->currentItem());
    // Adding the class also selects it, which fills the right tree and makes adding work types
    // possible.
    EXPECT_EQ(editor->m_workTree->topLevelItem(0)->text(0), QStringLiteral("新規事業区分"));
    EXPECT_TRUE(editor->m_addWork->isEnabled());
}

TEST_F(WorkTypeMasterDlgTest, OpensOnTheProjectsFieldAndKeepsAClassWhoseLastBranchIsDeleted)
{
    SetMasterRows({
        {"0", "河川", 1, "築堤", 1},
        {"0", "道路", 2, "舗装", 1, "舗装工", 1},
        {"1", "全事業共通", 0, "共通", 1},
    });
    // The project's field picks the class shown first; an unknown field leaves the first class.
    const struct
    {
        const char* field;
        // The second entry shows that blanks around the field do not matter. 港湾 is not a class and
        // the last field is empty, so both fall back to 河川, the class with the lowest order.
        const char* shown;
    } fields[] = {{"道路", "道路"}, {" 道路 ", "道路"}, {"港湾", "河川"}, {"", "河川"}};
    for (const auto& c : fields) {
        // The field has to be set before the dialog is initialised, so each pass builds a dialog
        // of its own.
        g_projectStore.m_info.ProjectField = QString::fromUtf8(c.field);
        CWorkTypeMasterDlg dlg;
        ASSERT_TRUE(dlg.OnInitDialog());
        EXPECT_EQ(dlg.m_editor->m_classTree->currentItem()->text(0), QString::fromUtf8(c.shown)) << c.field;
        EXPECT_EQ(dlg.m_editor->m_workTree->topLevelItem(0)->text(0), QString::fromUtf8(c.shown)) << c.field;
    }

    // Deleting the road class's only 工事区分 leaves the class, and a new 工事区分 goes under it.
    g_projectStore.m_info.ProjectField = QStringLiteral("道路");
    CMsgRecorder recorder;
    recorder.Answer(IDYES);
    CWorkTypeMasterDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    CWorkTypeEditor* editor = dlg.m_editor;
    editor->m_workTree->setCurrentItem(Find(editor->m_workTree, {"道路", "舗装"}));
    editor->OnDeleteWorkType();
    EXPECT_EQ(MasterRows(QStringLiteral("\"工事区分\"='舗装'")), 0);
    // The class keeps a row and its order 2, although the only row it had ran through the deleted
    // 舗装.
    EXPECT_EQ(MasterRows(QStringLiteral("\"事業区分\"='道路' AND \"事業区分ODR\"=2")), 1);
    // A new entry goes below the current item; with the root selected it becomes a 工事区分.
    editor->m_workTree->setCurrentItem(editor->m_workTree->topLevelItem(0));
    editor->OnAddWorkType();
    editor->m_workTree->closePersistentEditor(editor->m_workTree->currentItem());
    EXPECT_EQ(MasterRows(QStringLiteral("\"事業区分\"='道路' AND \"工事区分\"='新規工事区分'")), 1);

    // Reopened, the class is still listed in its place.
    CWorkTypeMasterDlg again;
    ASSERT_TRUE(again.OnInitDialog());
    ASSERT_EQ(again.m_editor->m_classTree->topLevelItemCount(), 2);
    // Second in the list because the order 2 outlived the deletion.
    EXPECT_EQ(again.m_editor->m_classTree->topLevelItem(1)->text(0), QStringLiteral("道路"));
    EXPECT_NE(Find(again.m_editor->m_workTree, {"道路", "新規工事区分"}), nullptr);
}
