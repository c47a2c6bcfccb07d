/*
 * Lets the user choose and edit a photo category master, then creates the project from the entries
 * of all four pages. Each tree item stands for one stored set and carries its set number; entry 0
 * of a set is the master's own name, the rest are its categories. m_categoryNames, m_tabNames and
 * the rows of m_categories run in parallel and must change together. Edits are stored as they are
 * made, not at 完了. m_filling is raised while code changes the tree, so that its signals are not
 * taken for actions of the user. The first master can be chosen but not changed.
 */
#include "newproject4dlg.h"

#include "appmsgbox.h"
#include "categoryinputdlg.h"
#include "categorymaster.h"
#include "codec.h"
#include "drawhelpers.h"
#include "itemremoval.h"
#include "newproject1dlg.h"
#include "newproject2dlg.h"
#include "newproject3dlg.h"
#include "newprojectrequest.h"
#include "qzpushbutton.h"
#include "qztoolbutton.h"
#include "settings.h"
#include "tovikopendlg.h"
#include "treewidgetfolders.h"
#include "winhelpers.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kCategoryCaption = QStringLiteral("写真区分マスタ");
const QString kNewMasterName = QStringLiteral("写真区分マスタ名");
constexpr int kSetRole = Qt::UserRole;
// The name last stored; absent on a master just added until its set is first saved.
constexpr int kSavedTextRole = Qt::UserRole + 1;
constexpr unsigned kUpIcon = 292;
constexpr unsigned kDownIcon = 291;

// For display only: the names are taken from m_categoryNames and m_tabNames, never parsed back out
// of a row.
QString listLine(const QString& name, const QString& tab)
{
    return QStringLiteral("%1 | %2").arg(name, tab);
}
} // namespace

CNewProject4Dlg::CNewProject4Dlg(CTovikOpenDlg* owner, CNewProject1Dlg* page1, CNewProject2Dlg* page2,
                                 CNewProject3Dlg* page3)
    : CWizardPage(page3, QStringLiteral("新規作成(4/4) 写真区分マスタ"), 40, ButtonLine::None),
      m_pOwner(owner), m_pPage1(page1), m_pPage2(page2), m_pPage3(page3)
{
    setWindowTitle(QStringLiteral("新規ファイル作成(4/4)"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 48, 12, 10);
    outer->addWidget(new QLabel(QStringLiteral("使用する写真区分を選択して下さい。"), this));
    auto* grid = new QGridLayout;
    m_masterTree = new QTreeWidget(this);
    m_masterTree->setHeaderHidden(true);
    m_masterTree->setRootIsDecorated(false);
    m_categories = new QListWidget(this);
    m_addMaster = MakeMasterButton(this, QStringLiteral("追加"));
    m_renameMaster = MakeMasterButton(this, QStringLiteral("変更"));
    m_deleteMaster = MakeMasterButton(this, QStringLiteral("削除"));
    m_addCategory = MakeMasterButton(this, QStringLiteral("追加"));
    m_changeCategory = MakeMasterButton(this, QStringLiteral("変更"));
    m_deleteCategory = MakeMasterButton(this, QStringLiteral("削除"));
    m_up = new QPushButton(QStringLiteral("↑上移動"), this);
    m_up->setToolTip(QStringLiteral("写真区分並び順、上へ移動"));
    m_down = new QPushButton(QStringLiteral("↓下移動"), this);
    m_down->setToolTip(QStringLiteral("写真区分並び順、下へ移動"));
    // The arrows show the program's up and down icons; the captions stand in where they are not built in.
    for (const auto& [button, iconId] : {std::pair{m_up, kUpIcon}, std::pair{m_down, kDownIcon}}) {
        const QPixmap icon = LoadIconById(iconId, 16, 16);
        if (icon.isNull())
            continue;
        button->setIcon(icon);
        button->setText(QString());
        button->setFixedSize(32, 24);
    }
    grid->addWidget(new QLabel(QStringLiteral("写真区分マスタ"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("写真区分"), this), 0, 1);
    grid->addWidget(m_masterTree, 1, 0);
    grid->addWidget(m_categories, 1, 1);
    auto* masterButtons = new QHBoxLayout;
    for (QZToolButton* b : {m_addMaster, m_renameMaster, m_deleteMaster})
        masterButtons->addWidget(b);
    grid->addLayout(masterButtons, 2, 0);
    auto* categoryButtons = new QHBoxLayout;
    for (QWidget* b :
         std::initializer_list<QWidget*>{m_addCategory, m_changeCategory, m_deleteCategory, m_up, m_down})
        categoryButtons->addWidget(b);
    grid->addLayout(categoryButtons, 2, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    outer->addLayout(grid, 1);
    MakeButtons(outer, true, QStringLiteral("完了(&N)"));

    // When OnFinish returns false the page stays open with its entries.
    connect(m_next, &QAbstractButton::clicked, this, [this] {
        if (OnFinish())
            done(IDOK);
    });
    connect(m_masterTree, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_filling)
            OnMasterSelChange();
    });
    // itemChanged reports changed roles and flags as well as text, so without the m_filling test
    // the set numbers written by code would be handled as label edits.
    connect(m_masterTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (!m_filling)
            OnMasterLabelEdited(item);
    });
    connect(m_addMaster, &QAbstractButton::clicked, this, &CNewProject4Dlg::OnAddMaster);
    connect(m_renameMaster, &QAbstractButton::clicked, this, &CNewProject4Dlg::OnRenameMaster);
    // Double-click and F2 start a label edit through the same check as 変更.
    m_masterTree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    connect(m_masterTree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        m_masterTree->setCurrentItem(item);
        OnRenameMaster();
    });
    auto* renameKey = new QShortcut(QKeySequence(Qt::Key_F2), m_masterTree);
    // Limits F2 to the tree itself; while the label editor, a child widget, has the focus, the key
    // does not start another edit.
    renameKey->setContext(Qt::WidgetShortcut);
    connect(renameKey, &QShortcut::activated, this, &CNewProject4Dlg::OnRenameMaster);
    connect(m_deleteMaster, &QAbstractButton::clicked, this, &CNewProject4Dlg::OnDeleteMaster);
    connect(m_addCategory, &QAbstractButton::clicked, this, &CNewProject4Dlg::OnAddCategory);
    connect(m_changeCategory, &QAbstractButton::clicked, this, &CNewProject4Dlg::OnChangeCategory);
    connect(m_deleteCategory, &QAbstractButton::clicked, this, &CNewProject4Dlg::OnDeleteCategory);
    connect(m_up, &QPushButton::clicked, this, [this] { OnMoveCategory(-1); });
    connect(m_down, &QPushButton::clicked, this, [this] { OnMoveCategory(1); });
    resize(560, 500);
}

void CNewProject4Dlg::OnRenameMaster()
{
    QTreeWidgetItem* item = m_masterTree->currentItem();
    if (!item)
        return;
    if (IsFirstMaster(item)) {
        AppMsgBox(this, QStringLiteral("指定の写真区分マスタ名は変更できません。"), kCategoryCaption,
                  MB_ICONEXCLAMATION);
        return;
    }
    // Only opens the editor; the new name arrives through itemChanged in OnMasterLabelEdited.
    m_masterTree->editItem(item);
}

bool CNewProject4Dlg::OnInitDialog()
{
    // No master is chosen at first, so there is no category list to edit; OnMasterSelChange shows
    // the buttons later.
    ShowCategoryButtons(false);
    FillMasterTree();
    return true;
}

void CNewProject4Dlg::ShowCategoryButtons(bool show)
{
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_addCategory, m_changeCategory, m_deleteCategory, m_up, m_down})
        w->setVisible(show);
}

void CNewProject4Dlg::FillMasterTree()
{
    m_filling = true;
    m_masterTree->clear();
    for (int set = 1; set <= CategoryMaster::kMaxSets; ++set) {
        QStringList names, tabs;
        // Numbers without a stored set are passed over, so position and set number can differ:
        // with sets 1, 2 and 4 the third item carries 4. Code that loads or saves must use
        // kSetRole.
        if (LoadPhotoCategories(set, names, tabs) <= 0)
            continue;
        auto* item = new QTreeWidgetItem(m_masterTree, {names.at(0)});
        item->setData(0, kSetRole, set);
        item->setData(0, kSavedTextRole, names.at(0));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    // The protected master is the one at the top, whatever its set number; IsFirstMaster goes by
    // position too.
    if (QTreeWidgetItem* first = m_masterTree->topLevelItem(0))
        first->setFlags(first->flags() & ~Qt::ItemIsEditable);
    // Leaves the choice to the user, and OnFinish accepts that none was made.
    m_masterTree->setCurrentItem(nullptr);
    m_masterTree->clearSelection();
    m_filling = false;
}

bool CNewProject4Dlg::IsFirstMaster(const QTreeWidgetItem* item) const
{
    // A null item is not the first master. The cast only satisfies Qt's signature; the item is not
    // modified.
    return item && m_masterTree->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) == 0;
}

void CNewProject4Dlg::OnMasterSelChange()
{
    // Emptied before the item is looked at, so without a current master no categories of the
    // previous one remain.
    m_categories->clear();
    m_tabNames.clear();
    m_categoryNames.clear();
    QTreeWidgetItem* item = m_masterTree->currentItem();
    if (!item)
        return;
    QStringList names, tabs;
    LoadPhotoCategories(item->data(0, kSetRole).toInt(), names, tabs);
    // Starts at 1 because entry 0 is the master itself: a set of A, b, c gives the rows b and c.
    // value() supplies an empty tab name where the tab list is shorter.
    for (int i = 1; i < names.size(); ++i) {
        m_categories->addItem(listLine(names.at(i), tabs.value(i)));
        m_tabNames << tabs.value(i);
        m_categoryNames << names.at(i);
    }
    ShowCategoryButtons(!IsFirstMaster(item));
}

void CNewProject4Dlg::OnAddMaster()
{
    if (m_masterTree->topLevelItemCount() >= CategoryMaster::kMaxMasters) {
        AppMsgBox(this, QStringLiteral("これ以上、写真区分マスタを追加する事はできません。"),
                  kCategoryCaption, MB_ICONEXCLAMATION);
        return;
    }
    int largest = 0;
    // The new number is one past the largest in use and gaps are not filled: 1, 2, 4 leads to 5.
    // The new master therefore also comes last when the tree is next filled in order of set
    // number.
    for (int i = 0; i < m_masterTree->topLevelItemCount(); ++i)
        largest = qMax(largest, m_masterTree->topLevelItem(i)->data(0, kSetRole).toInt());
    if (largest >= CategoryMaster::kMaxSets)
        return;
    m_filling = true;
    auto* item = new QTreeWidgetItem(m_masterTree, {kNewMasterName});
    item->setData(0, kSetRole, largest + 1);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_filling = false;
    m_masterTree->scrollToItem(item);
    // m_filling is down again by now, so this selection runs OnMasterSelChange and empties the
    // category lists. Otherwise the first save of the new master would take over the categories of
    // the one selected before.
    m_masterTree->setCurrentItem(item);
    m_masterTree->editItem(item);
}

// Receives the finished label edit. A refused name is put back and the editor reopened; an
// accepted one is stored together with the categories on show.
void CNewProject4Dlg::OnMasterLabelEdited(QTreeWidgetItem* item)
{
    const QString old = item->data(0, kSavedTextRole).toString();
    const QString typed = item->text(0).trimmed();
    const auto restoreAndReedit = [&](const QString& message) {
        // The message is empty when CheckEncodableText has already shown its own.
        if (!message.isEmpty())
            AppMsgBox(this, message, kCategoryCaption, MB_ICONEXCLAMATION);
        m_filling = true;
        item->setText(0, old.isEmpty() ? kNewMasterName : old);
        m_filling = false;
        // Reopened from the event loop because this code runs inside the signal of the edit that
        // is just being committed.
        QTimer::singleShot(0, m_masterTree, [this, item] { m_masterTree->editItem(item); });
    };
    if (typed.isEmpty()) {
        restoreAndReedit(QStringLiteral("写真区分マスタ名を入力して下さい。"));
        return;
    }
    if (typed == old) {
        // Nothing to store, but the label may still differ by outer spaces: " A " typed over "A"
        // is shown as "A" again.
        m_filling = true;
        item->setText(0, old);
        m_filling = false;
        return;
    }
    if (Sjis::ByteCount(typed) > CategoryMaster::kMaxNameBytes) {
        restoreAndReedit(QStringLiteral("写真区分マスタ名は全角50文字(半角100文字)以内で入力して下さい。"));
        return;
    }
    if (!CheckEncodableText(this, typed, kCategoryCaption)) {
        restoreAndReedit(QString());
        return;
    }
    // The master's name goes in front of its categories, the layout OnMasterSelChange reads. The
    // lists belong to the current item, so the edited item has to be the current one, as
    // OnRenameMaster and OnAddMaster ensure.
    QStringList names{typed};
    QStringList tabs{typed};
    names << m_categoryNames;
    tabs << m_tabNames;
    CategoryMaster::SaveCategorySet(item->data(0, kSetRole).toInt(), names, tabs);
    m_filling = true;
    item->setText(0, typed);
    item->setData(0, kSavedTextRole, typed);
    m_filling = false;
}

void CNewProject4Dlg::OnDeleteMaster()
{
    QTreeWidgetItem* item = m_masterTree->currentItem();
    if (!item)
        return;
    if (IsFirstMaster(item)) {
        AppMsgBox(this, QStringLiteral("指定の写真区分マスタは削除できません。"), kCategoryCaption,
                  MB_ICONEXCLAMATION);
        return;
    }
    // The second button, No, is the default, so Enter alone deletes nothing.
    if (AppMsgBox(this, QStringLiteral("指定の写真区分マスタを削除しますか？\n%1").arg(item->text(0)),
                  kCategoryCaption, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    QList<int> sets;
    const int index = m_masterTree->indexOfTopLevelItem(item);
    for (int i = 0; i < m_masterTree->topLevelItemCount(); ++i)
        sets << m_masterTree->topLevelItem(i)->data(0, kSetRole).toInt();
    // Takes the set numbers in tree order and returns those of the remaining masters, which may
    // have changed.
    const QList<int> renumbered = CategoryMaster::DeleteCategorySet(sets, sets.at(index));
    // Removing the item can move the selection, and a reload at that moment would use an outdated
    // set number; the categories are therefore reloaded only after the renumbering.
    m_filling = true;
    RemoveTreeItem(item);
    // Matched by position, which works because the deleted item has left the tree: of three
    // masters with the second removed, items 0 and 1 take renumbered[0] and renumbered[1].
    for (int i = 0; i < m_masterTree->topLevelItemCount() && i < renumbered.size(); ++i)
        m_masterTree->topLevelItem(i)->setData(0, kSetRole, renumbered.at(i));
    m_filling = false;
    OnMasterSelChange();
}

// Writes the complete set of the current master, so callers bring both name lists up to date
// first.
void CNewProject4Dlg::SaveMaster()
{
    QTreeWidgetItem* item = m_masterTree->currentItem();
    if (!item)
        return;
    QStringList names{item->text(0)};
    QStringList tabs{item->text(0)};
    names << m_categoryNames;
    tabs << m_tabNames;
    CategoryMaster::SaveCategorySet(item->data(0, kSetRole).toInt(), names, tabs);
    // m_filling is down here, so a changed value does reach OnMasterLabelEdited; it finds the
    // label equal to the saved name and stores nothing.
    item->setData(0, kSavedTextRole, item->text(0));
}

void CNewProject4Dlg::OnAddCategory()
{
    if (!m_masterTree->currentItem())
        return;
    if (m_categories->count() >= CategoryMaster::kMaxCategories) {
        AppMsgBox(this, QStringLiteral("これ以上、写真区分名を追加する事はできません。"), kCategoryCaption,
                  MB_ICONEXCLAMATION);
        return;
    }
    CCategoryInputDlg input;
    if (input.DoModal() != IDOK)
        return;
    m_categoryNames << input.m_strName;
    m_tabNames << input.m_strTabName;
    m_categories->addItem(listLine(input.m_strName, input.m_strTabName));
    m_categories->setCurrentRow(m_categories->count() - 1);
    SaveMaster();
}

void CNewProject4Dlg::OnChangeCategory()
{
    const int row = m_categories->currentRow();
    if (row < 0)
        return;
    CCategoryInputDlg input;
    // The dialog works on its own copies, so a cancel leaves the lists and the stored set
    // untouched.
    input.m_strName = m_categoryNames.at(row);
    input.m_strTabName = m_tabNames.at(row);
    if (input.DoModal() != IDOK)
        return;
    m_categoryNames[row] = input.m_strName;
    m_tabNames[row] = input.m_strTabName;
    m_categories->item(row)->setText(listLine(input.m_strName, input.m_strTabName));
    SaveMaster();
}

void CNewProject4Dlg::OnDeleteCategory()
{
    const int row = m_categories->currentRow();
    if (row < 0)
        return;
    m_categoryNames.removeAt(row);
    m_tabNames.removeAt(row);
    RemoveListRow(m_categories, row);
    // Selects the entry that moved into the gap, or the last one: after removing row 3 of 0 to 3
    // the selection is row 2, after removing row 1 it stays at 1.
    if (m_categories->count() > 0)
        m_categories->setCurrentRow(qMin(row, m_categories->count() - 1));
    SaveMaster();
}

void CNewProject4Dlg::OnMoveCategory(int step)
{
    const int row = m_categories->currentRow();
    const int other = row + step;
    // The test of row itself is needed: with nothing selected row is -1, and a step of 1 would
    // give 0, which looks like a valid target.
    if (row < 0 || other < 0 || other >= m_categories->count())
        return;
    m_categoryNames.swapItemsAt(row, other);
    m_tabNames.swapItemsAt(row, other);
    // The list items stay where they are and only exchange their texts, rebuilt from the swapped
    // names.
    m_categories->item(row)->setText(listLine(m_categoryNames.at(row), m_tabNames.at(row)));
    m_categories->item(other)->setText(listLine(m_categoryNames.at(other), m_tabNames.at(other)));
    // The selection follows the entry, so repeated clicks carry it further.
    m_categories->setCurrentRow(other);
    SaveMaster();
}

bool CNewProject4Dlg::OnFinish()
{
    NewProjectRequest request;
    QTreeWidgetItem* master = m_masterTree->currentItem();
    // Without a chosen master, or with the first one, no category names are put into the request.
    if (master && !IsFirstMaster(master)) {
        QStringList names, tabs;
        // Reads the stored set rather than the lists on show, which relies on each edit having
        // been saved. A master whose set is not stored yet is refused here.
        if (LoadPhotoCategories(master->data(0, kSetRole).toInt(), names, tabs) <= 0) {
            AppMsgBox(this, QStringLiteral("写真区分は１つ以上登録してください。"), kCategoryCaption,
                      MB_ICONEXCLAMATION);
            return false;
        }
        request.categoryNames = names;
        request.categoryTabNames = tabs;
    }
    request.photoDir = g_appIni.PhotoDir;
    request.archiveName = m_pPage1->archiveName;
    request.projectName = m_pPage1->projectName;
    request.spineColor = m_pPage1->m_spineColor;
    request.itemValues = m_pPage2->Values();
    // The request keeps only the address, so this object must live until CreateNewProject has
    // returned. Without a chosen work type the tree is not passed at all.
    CTreeWidgetFolders folders(m_pPage3->m_workTree);
    if (QTreeWidgetItem* chosen = m_pPage3->ChosenWorkType()) {
        request.workTypeTree = &folders;
        request.workTypeItem = CTreeWidgetFolders::ItemOf(chosen);
    }
    CProjectStore store;
    if (!CreateNewProject(request, &store))
        return false;
    // The owner is pointed at the new project only after its creation succeeded; a failure leaves
    // its root, archive and project as they were.
    m_pOwner->m_root = g_appIni.PhotoDir;
    m_pOwner->m_archive = request.archiveName;
    m_pOwner->m_project = request.projectName;
    return true;
}
