/*
 * Keeps two tree widgets in step with the work-type master: an edit goes to the database first,
 * and the tree follows only when that succeeded. Choosing a class reads its hierarchy into the
 * second tree; choosing a node there sets the buttons and sends selectionChanged. Items carry
 * their stored name in a data role beside the visible text, so a label in the middle of an edit
 * can still be traced to its rows. m_filling mutes the tree signals while code changes items, and
 * m_shownClass remembers which class the second tree holds.
 */
#include "worktypeeditor.h"

#include "appmsgbox.h"
#include "itemremoval.h"
#include "qztoolbutton.h"
#include "winhelpers.h"

#include <QTimer>
#include <QTreeWidget>

namespace {
const QString kNoMaster = QStringLiteral("[マスタ使用しない]");
// Only real business classes get this role, so an invalid value marks the no-master item.
// HasChosenClass, SelectClass and the class buttons rely on that.
constexpr int kOrderRole = Qt::UserRole;
// The name as the master has it. The visible text may already be what the user typed, so paths and
// old names are taken from here.
constexpr int kSavedTextRole = Qt::UserRole + 1;

// Builds the item, then its children by recursion. The caller decides editability for the top item
// only; everything below it can be renamed. The item hangs in the tree from the start, so setData
// and setFlags send itemChanged, and callers keep m_filling set meanwhile.
QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const WorkTypeNode& node, bool editable)
{
    auto* item = new QTreeWidgetItem(parent, {node.text});
    item->setData(0, kSavedTextRole, node.text);
    if (editable)
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    for (const WorkTypeNode& child : node.children)
        addNode(item, child, true);
    return item;
}

} // namespace

CWorkTypeEditor::CWorkTypeEditor(QWidget* owner, bool noMasterItem, const QString& caption)
    : QObject(owner), m_caption(caption), m_master(&m_db), m_owner(owner), m_noMasterItem(noMasterItem)
{
    m_classTree = new QTreeWidget(owner);
    m_classTree->setHeaderHidden(true);
    m_classTree->setRootIsDecorated(false);
    m_workTree = new QTreeWidget(owner);
    m_workTree->setHeaderHidden(true);
    m_addClass = MakeMasterToolButton(owner, QStringLiteral("追加"));
    m_renameClass = MakeMasterToolButton(owner, QStringLiteral("変更"));
    m_deleteClass = MakeMasterToolButton(owner, QStringLiteral("削除"));
    m_addWork = MakeMasterToolButton(owner, QStringLiteral("追加"));
    m_renameWork = MakeMasterToolButton(owner, QStringLiteral("変更"));
    m_deleteWork = MakeMasterToolButton(owner, QStringLiteral("削除"));

    // Filling moves the current item too, so the handler stays quiet then and the filling code
    // calls it once at the end.
    connect(m_classTree, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_filling)
            FillWorkTypeTree();
    });
    connect(m_workTree, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_filling)
            OnWorkTypeSelChange();
    });
    // itemChanged reports icon, flag and data changes as well as typed labels. Without the
    // m_filling test, creating an item would be taken for a rename.
    connect(m_classTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (!m_filling)
            OnClassLabelEdited(item);
    });
    connect(m_workTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (!m_filling)
            OnWorkLabelEdited(item);
    });
    connect(m_addClass, &QAbstractButton::clicked, this, &CWorkTypeEditor::OnAddBusinessClass);
    // The no-master item has no order value and is left alone. The outcome of the edit comes back
    // through itemChanged.
    connect(m_renameClass, &QAbstractButton::clicked, this, [this] {
        if (QTreeWidgetItem* item = m_classTree->currentItem(); item && item->data(0, kOrderRole).isValid())
            m_classTree->editItem(item);
    });
    connect(m_deleteClass, &QAbstractButton::clicked, this, &CWorkTypeEditor::OnDeleteBusinessClass);
    connect(m_addWork, &QAbstractButton::clicked, this, &CWorkTypeEditor::OnAddWorkType);
    connect(m_renameWork, &QAbstractButton::clicked, this, [this] {
        if (QTreeWidgetItem* item = m_workTree->currentItem(); item && !IsFixedRoot(item))
            m_workTree->editItem(item);
    });
    connect(m_deleteWork, &QAbstractButton::clicked, this, &CWorkTypeEditor::OnDeleteWorkType);
}

CWorkTypeEditor::~CWorkTypeEditor() = default;

// Call it before the classes are filled: an item takes its icon when it is made, and existing
// items are not updated.
void CWorkTypeEditor::SetClassIcon(const QIcon& icon, const QIcon& noMasterIcon)
{
    m_classIcon = icon;
    m_noMasterIcon = noMasterIcon;
}

bool CWorkTypeEditor::Open()
{
    if (!OpenMasterDb(&m_db, false)) {
        AppMsgBox(m_owner, DbError(m_db));
        AppMsgBox(m_owner, QStringLiteral("工事工種体系データの読み込みに失敗しました。"), m_caption,
                  MB_ICONEXCLAMATION);
        return false;
    }
    return FillBusinessTree();
}

QTreeWidgetItem* CWorkTypeEditor::AddClassItem(const QString& name, int order)
{
    auto* item = new QTreeWidgetItem(m_classTree, {name});
    item->setIcon(0, m_classIcon);
    item->setData(0, kOrderRole, order);
    item->setData(0, kSavedTextRole, name);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    return item;
}

// True says only that the classes were read. A hierarchy that cannot be read is reported through
// readFailed.
bool CWorkTypeEditor::FillBusinessTree()
{
    QList<CWorkTypeMaster::BusinessClass> classes;
    // Reading before clearing leaves the present tree untouched when the database fails.
    if (!m_master.ReadBusinessClasses(&classes))
        return false;
    m_filling = true;
    m_classTree->clear();
    if (m_noMasterItem) {
        auto* noMaster = new QTreeWidgetItem(m_classTree, {kNoMaster});
        noMaster->setIcon(0, m_noMasterIcon);
    }
    for (const CWorkTypeMaster::BusinessClass& c : classes)
        AddClassItem(c.name, c.order);
    // In an empty tree topLevelItem(0) is null, so nothing is chosen and FillWorkTypeTree takes
    // its no-class branch.
    m_classTree->setCurrentItem(m_classTree->topLevelItem(0));
    m_filling = false;
    // clear() deleted the old items, and a new one could get the same address. Forgetting the
    // pointer makes sure the hierarchy is read, by a direct call because the signal was muted
    // above.
    m_shownClass = nullptr;
    FillWorkTypeTree();
    return true;
}

bool CWorkTypeEditor::SelectClass(const QString& name)
{
    // The first class with exactly this stored name wins, and making it current fills the
    // hierarchy through the signal. Without a match the choice stays as it was.
    for (int i = 0; i < m_classTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_classTree->topLevelItem(i);
        if (item->data(0, kOrderRole).isValid() && item->data(0, kSavedTextRole).toString() == name) {
            m_classTree->setCurrentItem(item);
            return true;
        }
    }
    return false;
}

bool CWorkTypeEditor::HasChosenClass() const
{
    const QTreeWidgetItem* item = m_classTree->currentItem();
    return item && item->data(0, kOrderRole).isValid();
}

bool CWorkTypeEditor::IsFixedRoot(const QTreeWidgetItem* item) const
{
    // Top-level items have a null parent(). That is true of the class tree's items as well, hence
    // the test of the tree.
    return item && !item->parent() && item->treeWidget() == m_workTree;
}

void CWorkTypeEditor::FillWorkTypeTree()
{
    QTreeWidgetItem* selected = m_classTree->currentItem();
    if (!HasChosenClass()) {
        m_filling = true;
        m_workTree->clear();
        m_filling = false;
        // With this reset, going back to the class shown before fills the emptied tree again.
        m_shownClass = nullptr;
        // A first class can always be added.
        m_addClass->setEnabled(true);
        for (QWidget* w : std::initializer_list<QWidget*>{m_renameClass, m_deleteClass, m_addWork,
                                                          m_renameWork, m_deleteWork})
            w->setEnabled(false);
        emit selectionChanged();
        return;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_addClass, m_renameClass, m_deleteClass})
        w->setEnabled(true);
    // Reading the same class again would lose the expanded branches and the chosen node.
    if (selected == m_shownClass)
        return;
    WorkTypeNode own, common;
    const CWorkTypeMaster::BusinessClass businessClass{selected->data(0, kSavedTextRole).toString(),
                                                       selected->data(0, kOrderRole).toInt()};
    // On failure the previous hierarchy and m_shownClass stay as they were; the listener decides
    // how to go on.
    if (!m_master.ReadWorkTypes(businessClass, &own, &common)) {
        emit readFailed();
        return;
    }
    m_filling = true;
    m_workTree->clear();
    // The class root has to be added before the common one, because OnClassLabelEdited finds it as
    // top-level item 0.
    QTreeWidgetItem* root = addNode(m_workTree->invisibleRootItem(), own, false);
    addNode(m_workTree->invisibleRootItem(), common, false);
    m_workTree->setCurrentItem(root);
    if (m_workTree->topLevelItemCount() + root->childCount() > 1)
        root->setExpanded(true);
    m_filling = false;
    m_shownClass = selected;
    OnWorkTypeSelChange();
}

void CWorkTypeEditor::OnWorkTypeSelChange()
{
    QTreeWidgetItem* item = m_workTree->currentItem();
    // A root can take children but not be renamed or deleted, so it enables only the add button.
    m_addWork->setEnabled(item != nullptr);
    m_renameWork->setEnabled(item && !IsFixedRoot(item));
    m_deleteWork->setEnabled(item && !IsFixedRoot(item));
    emit selectionChanged();
}

// Climbs to the root and prepends the stored names. If 土工 under 道路 is being retyped as 舗装, the
// path is still 道路, 土工, which is what the table holds.
QStringList CWorkTypeEditor::ItemPath(const QTreeWidgetItem* item)
{
    QStringList path;
    for (const QTreeWidgetItem* p = item; p; p = p->parent())
        path.prepend(p->data(0, kSavedTextRole).toString());
    return path;
}

void CWorkTypeEditor::Reedit(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // The label editor is still closing when itemChanged arrives, so the new edit waits for the
    // event loop. With the tree as context, the timer does nothing once the tree is gone.
    QTimer::singleShot(0, tree, [tree, item] { tree->editItem(item); });
}

void CWorkTypeEditor::OnAddBusinessClass()
{
    CWorkTypeMaster::BusinessClass added;
    // The row is written before the item exists, so a failed insert leaves the tree as it was.
    if (!m_master.AddBusinessClass(&added))
        return;
    m_filling = true;
    QTreeWidgetItem* item = AddClassItem(added.name, added.order);
    m_filling = false;
    m_classTree->scrollToItem(item);
    // m_filling is off again, so this loads the new class's hierarchy through the signal.
    m_classTree->setCurrentItem(item);
    // The generated name is already stored; abandoning this edit simply keeps it.
    m_classTree->editItem(item);
}

void CWorkTypeEditor::OnDeleteBusinessClass()
{
    QTreeWidgetItem* item = m_classTree->currentItem();
    if (!item || !item->data(0, kOrderRole).isValid())
        return;
    const QString name = item->data(0, kSavedTextRole).toString();
    if (AppMsgBox(m_owner, QStringLiteral("指定の事業区分を削除しますか？\n%1").arg(name), m_caption,
                  MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    if (!m_master.DeleteBusinessClass(name))
        return;
    // Drop the pointer before the item goes, or a later item at the same address would pass for
    // the class already shown.
    if (m_shownClass == item)
        m_shownClass = nullptr;
    RemoveTreeItem(item);
    // If the removal already moved the current item and filled the tree, the m_shownClass test
    // ends this call early.
    FillWorkTypeTree();
}

// Shared by both trees; check and rename bind it to the class or the node. Refused text reopens
// the editor, while an unchanged name or a failed rename just puts the old label back.
bool CWorkTypeEditor::EndLabelEdit(QTreeWidget* tree, QTreeWidgetItem* item,
                                   const std::function<QString(const QString&, const QString&, bool*)>& check,
                                   const std::function<bool(const QString&, const QString&)>& rename)
{
    const QString old = item->data(0, kSavedTextRole).toString();
    const QString typed = item->text(0).trimmed();
    const auto restore = [&] {
        m_filling = true;
        item->setText(0, old);
        m_filling = false;
    };
    if (!CheckEncodableText(m_owner, typed, m_caption)) {
        restore();
        Reedit(tree, item);
        return false;
    }
    bool unchanged = false;
    const QString message = check(old, typed, &unchanged);
    // Restoring matters here too: 土工 typed with spaces around it trims to the old name, but the
    // label still shows the spaces.
    if (unchanged) {
        restore();
        return false;
    }
    if (!message.isEmpty()) {
        AppMsgBox(m_owner, message, m_caption, MB_ICONEXCLAMATION);
        restore();
        Reedit(tree, item);
        return false;
    }
    if (!rename(old, typed)) {
        restore();
        return false;
    }
    // The visible text and the stored name change together, so the next ItemPath matches the
    // renamed rows.
    m_filling = true;
    item->setText(0, typed);
    item->setData(0, kSavedTextRole, typed);
    m_filling = false;
    return true;
}

void CWorkTypeEditor::OnClassLabelEdited(QTreeWidgetItem* item)
{
    const bool renamed = EndLabelEdit(
        m_classTree, item,
        [this](const QString& old, const QString& typed, bool* unchanged) {
            return m_master.CheckBusinessClassName(old, typed, unchanged);
        },
        [this](const QString& old, const QString& typed) {
            return m_master.RenameBusinessClass(old, typed);
        });
    // The class root repeats the class name and starts each path below it. FillWorkTypeTree would
    // not refresh it, since the class is already shown, and later edits would look for rows under
    // the old name.
    if (renamed && m_shownClass == item && m_workTree->topLevelItemCount() > 0) {
        m_filling = true;
        m_workTree->topLevelItem(0)->setText(0, item->text(0));
        m_workTree->topLevelItem(0)->setData(0, kSavedTextRole, item->text(0));
        m_filling = false;
    }
}

void CWorkTypeEditor::OnAddWorkType()
{
    QTreeWidgetItem* item = m_workTree->currentItem();
    if (!item)
        return;
    QString added;
    // Any node may be the parent, roots included; AddWorkType itself refuses a parent at the
    // deepest level.
    if (!m_master.AddWorkType(ItemPath(item), &added))
        return;
    m_filling = true;
    QTreeWidgetItem* child = addNode(item, WorkTypeNode{added, {}}, true);
    m_filling = false;
    item->setExpanded(true);
    m_workTree->scrollToItem(child);
    m_workTree->setCurrentItem(child);
    m_workTree->editItem(child);
}

void CWorkTypeEditor::OnDeleteWorkType()
{
    QTreeWidgetItem* item = m_workTree->currentItem();
    if (!item || IsFixedRoot(item))
        return;
    if (AppMsgBox(m_owner, QStringLiteral("指定の工種体系を削除しますか？\n%1").arg(item->text(0)), m_caption,
                  MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    if (!m_master.DeleteWorkType(ItemPath(item)))
        return;
    RemoveTreeItem(item);
    OnWorkTypeSelChange();
}

void CWorkTypeEditor::OnWorkLabelEdited(QTreeWidgetItem* item)
{
    // Roots are not editable, but itemChanged can report other changes to them.
    if (IsFixedRoot(item))
        return;
    // Taken before EndLabelEdit updates the stored name, so check and rename both see the old
    // path. Its last entry is the old name, which is why the lambdas ignore their first argument.
    const QStringList path = ItemPath(item);
    EndLabelEdit(
        m_workTree, item,
        [this, &path](const QString&, const QString& typed, bool* unchanged) {
            return m_master.CheckWorkTypeName(path, typed, unchanged);
        },
        [this, &path](const QString&, const QString& typed) { return m_master.RenameWorkType(path, typed); });
}
