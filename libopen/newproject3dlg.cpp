#include "newproject3dlg.h"

#include "appmsgbox.h"
#include "drawhelpers.h"
#include "itemremoval.h"
#include "newproject1dlg.h"
#include "newproject2dlg.h"
#include "newproject4dlg.h"
#include "qzpushbutton.h"
#include "qztoolbutton.h"
#include "settings.h"
#include "winhelpers.h"

#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("工事工種体系マスタ");
const QString kNoMaster = QStringLiteral("[マスタ使用しない]");
constexpr int kOrderRole = Qt::UserRole;
constexpr int kSavedTextRole = Qt::UserRole + 1;
constexpr unsigned kOpenFolderIcon = 2003;
constexpr unsigned kClosedFolderIcon = 2004;

QTreeWidgetItem* addNode(QTreeWidgetItem* parent, const WorkTypeNode& node)
{
    auto* item = new QTreeWidgetItem(parent, {node.text});
    item->setData(0, kSavedTextRole, node.text);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    for (const WorkTypeNode& child : node.children)
        addNode(item, child);
    return item;
}

} // namespace

CNewProject3Dlg::CNewProject3Dlg(CTovikOpenDlg* owner, CNewProject1Dlg* page1, CNewProject2Dlg* page2)
    : CWizardPage(page2, QStringLiteral("新規作成(3/4) 工事工種体系マスタ"), 40, ButtonLine::None),
      m_pOwner(owner), m_pPage1(page1), m_pPage2(page2), m_master(&m_db)
{
    setWindowTitle(QStringLiteral("新規ファイル作成(3/4)"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 48, 12, 10);
    outer->addWidget(new QLabel(QStringLiteral("使用する工事工種体系を選択して下さい。"), this));
    auto* grid = new QGridLayout;
    m_classTree = new QTreeWidget(this);
    m_classTree->setHeaderHidden(true);
    m_classTree->setRootIsDecorated(false);
    m_workTree = new QTreeWidget(this);
    m_workTree->setHeaderHidden(true);
    m_addClass = MakeMasterButton(this, QStringLiteral("追加"));
    m_renameClass = MakeMasterButton(this, QStringLiteral("変更"));
    m_deleteClass = MakeMasterButton(this, QStringLiteral("削除"));
    m_addWork = MakeMasterButton(this, QStringLiteral("追加"));
    m_renameWork = MakeMasterButton(this, QStringLiteral("変更"));
    m_deleteWork = MakeMasterButton(this, QStringLiteral("削除"));
    grid->addWidget(new QLabel(QStringLiteral("工事工種体系"), this), 0, 0);
    grid->addWidget(m_classTree, 1, 0);
    auto* classButtons = new QHBoxLayout;
    for (QZToolButton* b : {m_addClass, m_renameClass, m_deleteClass})
        classButtons->addWidget(b);
    grid->addLayout(classButtons, 2, 0);
    grid->addWidget(m_workTree, 1, 1);
    auto* workButtons = new QHBoxLayout;
    for (QZToolButton* b : {m_addWork, m_renameWork, m_deleteWork})
        workButtons->addWidget(b);
    grid->addLayout(workButtons, 2, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    outer->addLayout(grid, 1);
    MakeButtons(outer, true, QStringLiteral("次へ(&N)"));

    connect(m_next, &QAbstractButton::clicked, this, &CNewProject3Dlg::OnNext);
    connect(m_classTree, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_filling)
            FillWorkTypeTree();
    });
    connect(m_workTree, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_filling)
            OnWorkTypeSelChange();
    });
    connect(m_classTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (!m_filling)
            OnClassLabelEdited(item);
    });
    connect(m_workTree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) {
        if (!m_filling)
            OnWorkLabelEdited(item);
    });
    connect(m_addClass, &QAbstractButton::clicked, this, &CNewProject3Dlg::OnAddBusinessClass);
    connect(m_renameClass, &QAbstractButton::clicked, this, [this] {
        if (QTreeWidgetItem* item = m_classTree->currentItem(); item && item->data(0, kOrderRole).isValid())
            m_classTree->editItem(item);
    });
    connect(m_deleteClass, &QAbstractButton::clicked, this, &CNewProject3Dlg::OnDeleteBusinessClass);
    connect(m_addWork, &QAbstractButton::clicked, this, &CNewProject3Dlg::OnAddWorkType);
    connect(m_renameWork, &QAbstractButton::clicked, this, [this] {
        if (QTreeWidgetItem* item = m_workTree->currentItem())
            m_workTree->editItem(item);
    });
    connect(m_deleteWork, &QAbstractButton::clicked, this, &CNewProject3Dlg::OnDeleteWorkType);
    resize(560, 500);
}

CNewProject3Dlg::~CNewProject3Dlg() = default;

bool CNewProject3Dlg::OnInitDialog()
{
    if (!OpenMasterDb(&m_db, false)) {
        AppMsgBox(this, QStringLiteral("工事工種体系データの読み込みに失敗しました。"), kCaption,
                  MB_ICONEXCLAMATION);
        return false;
    }
    return FillBusinessTree();
}

bool CNewProject3Dlg::FillBusinessTree()
{
    QList<CWorkTypeMaster::BusinessClass> classes;
    if (!m_master.ReadBusinessClasses(&classes))
        return false;
    m_filling = true;
    m_classTree->clear();
    // A closed folder, open while selected; "[マスタ使用しない]" stays closed.
    const QPixmap closed = LoadIconById(kClosedFolderIcon, 16, 16);
    const QIcon none(closed);
    QIcon folder(closed);
    folder.addPixmap(LoadIconById(kOpenFolderIcon, 16, 16), QIcon::Selected);
    auto* noMaster = new QTreeWidgetItem(m_classTree, {kNoMaster});
    noMaster->setIcon(0, none);
    for (const CWorkTypeMaster::BusinessClass& c : classes) {
        auto* item = new QTreeWidgetItem(m_classTree, {c.name});
        item->setIcon(0, folder);
        item->setData(0, kOrderRole, c.order);
        item->setData(0, kSavedTextRole, c.name);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
    }
    m_classTree->setCurrentItem(noMaster);
    m_filling = false;
    m_shownClass = nullptr;
    FillWorkTypeTree();
    return true;
}

void CNewProject3Dlg::FillWorkTypeTree()
{
    QTreeWidgetItem* selected = m_classTree->currentItem();
    if (!selected || !selected->data(0, kOrderRole).isValid()) {
        m_filling = true;
        m_workTree->clear();
        m_filling = false;
        m_shownClass = nullptr;
        m_addClass->setEnabled(selected != nullptr);
        for (QWidget* w : std::initializer_list<QWidget*>{m_renameClass, m_deleteClass, m_addWork,
                                                          m_renameWork, m_deleteWork})
            w->setEnabled(false);
        m_next->setEnabled(true);
        return;
    }
    for (QWidget* w : std::initializer_list<QWidget*>{m_addClass, m_renameClass, m_deleteClass})
        w->setEnabled(true);
    if (selected == m_shownClass)
        return;
    WorkTypeNode own, common;
    const CWorkTypeMaster::BusinessClass businessClass{selected->text(0),
                                                       selected->data(0, kOrderRole).toInt()};
    if (!m_master.ReadWorkTypes(businessClass, &own, &common)) {
        done(IDBACK);
        return;
    }
    m_filling = true;
    m_workTree->clear();
    QTreeWidgetItem* root = addNode(m_workTree->invisibleRootItem(), own);
    addNode(m_workTree->invisibleRootItem(), common);
    m_workTree->setCurrentItem(root);
    if (m_workTree->topLevelItemCount() + root->childCount() > 1)
        root->setExpanded(true);
    m_filling = false;
    m_shownClass = selected;
    OnWorkTypeSelChange();
}

void CNewProject3Dlg::OnWorkTypeSelChange()
{
    QTreeWidgetItem* item = m_workTree->currentItem();
    const bool beyondRoot = item && item != m_workTree->topLevelItem(0);
    m_addWork->setEnabled(item != nullptr);
    m_renameWork->setEnabled(beyondRoot);
    m_deleteWork->setEnabled(beyondRoot);
    const QTreeWidgetItem* classItem = m_classTree->currentItem();
    const bool noMaster = classItem && !classItem->data(0, kOrderRole).isValid();
    m_next->setEnabled(noMaster || beyondRoot);
}

QStringList CNewProject3Dlg::ItemPath(const QTreeWidgetItem* item)
{
    QStringList path;
    for (const QTreeWidgetItem* p = item; p; p = p->parent())
        path.prepend(p->data(0, kSavedTextRole).toString());
    return path;
}

QTreeWidgetItem* CNewProject3Dlg::ChosenWorkType() const
{
    const QTreeWidgetItem* classItem = m_classTree->currentItem();
    if (!classItem || !classItem->data(0, kOrderRole).isValid())
        return nullptr;
    QTreeWidgetItem* item = m_workTree->currentItem();
    return item && item != m_workTree->topLevelItem(0) ? item : nullptr;
}

void CNewProject3Dlg::Reedit(QTreeWidget* tree, QTreeWidgetItem* item)
{
    QTimer::singleShot(0, tree, [tree, item] { tree->editItem(item); });
}

void CNewProject3Dlg::OnAddBusinessClass()
{
    CWorkTypeMaster::BusinessClass added;
    if (!m_master.AddBusinessClass(&added))
        return;
    m_filling = true;
    auto* item = new QTreeWidgetItem(m_classTree, {added.name});
    item->setData(0, kOrderRole, added.order);
    item->setData(0, kSavedTextRole, added.name);
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    m_filling = false;
    m_classTree->scrollToItem(item);
    m_classTree->setCurrentItem(item);
    m_classTree->editItem(item);
}

void CNewProject3Dlg::OnDeleteBusinessClass()
{
    QTreeWidgetItem* item = m_classTree->currentItem();
    if (!item || !item->data(0, kOrderRole).isValid())
        return;
    const QString name = item->data(0, kSavedTextRole).toString();
    if (AppMsgBox(this, QStringLiteral("指定の事業区分を削除しますか？\n%1").arg(name), kCaption,
                  MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    if (!m_master.DeleteBusinessClass(name))
        return;
    if (m_shownClass == item)
        m_shownClass = nullptr;
    RemoveTreeItem(item);
    FillWorkTypeTree();
}

bool CNewProject3Dlg::EndLabelEdit(QTreeWidget* tree, QTreeWidgetItem* item,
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
    if (!CheckEncodableText(this, typed, kCaption)) {
        restore();
        Reedit(tree, item);
        return false;
    }
    bool unchanged = false;
    const QString message = check(old, typed, &unchanged);
    if (unchanged) {
        restore();
        return false;
    }
    if (!message.isEmpty()) {
        AppMsgBox(this, message, kCaption, MB_ICONEXCLAMATION);
        restore();
        Reedit(tree, item);
        return false;
    }
    if (!rename(old, typed)) {
        restore();
        return false;
    }
    m_filling = true;
    item->setText(0, typed);
    item->setData(0, kSavedTextRole, typed);
    m_filling = false;
    return true;
}

void CNewProject3Dlg::OnClassLabelEdited(QTreeWidgetItem* item)
{
    const bool renamed = EndLabelEdit(
        m_classTree, item,
        [this](const QString& old, const QString& typed, bool* unchanged) {
            return m_master.CheckBusinessClassName(old, typed, unchanged);
        },
        [this](const QString& old, const QString& typed) {
            return m_master.RenameBusinessClass(old, typed);
        });
    if (renamed && m_shownClass == item && m_workTree->topLevelItemCount() > 0) {
        m_filling = true;
        m_workTree->topLevelItem(0)->setText(0, item->text(0));
        m_workTree->topLevelItem(0)->setData(0, kSavedTextRole, item->text(0));
        m_filling = false;
    }
}

void CNewProject3Dlg::OnAddWorkType()
{
    QTreeWidgetItem* item = m_workTree->currentItem();
    if (!item)
        return;
    QString added;
    if (!m_master.AddWorkType(ItemPath(item), &added))
        return;
    WorkTypeNode node{added, {}};
    m_filling = true;
    QTreeWidgetItem* child = addNode(item, node);
    m_filling = false;
    item->setExpanded(true);
    m_workTree->scrollToItem(child);
    m_workTree->setCurrentItem(child);
    m_workTree->editItem(child);
}

void CNewProject3Dlg::OnDeleteWorkType()
{
    QTreeWidgetItem* item = m_workTree->currentItem();
    if (!item || item == m_workTree->topLevelItem(0))
        return;
    if (AppMsgBox(this, QStringLiteral("指定の工種体系を削除しますか？\n%1").arg(item->text(0)), kCaption,
                  MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    if (!m_master.DeleteWorkType(ItemPath(item)))
        return;
    RemoveTreeItem(item);
    OnWorkTypeSelChange();
}

void CNewProject3Dlg::OnWorkLabelEdited(QTreeWidgetItem* item)
{
    const QStringList path = ItemPath(item);
    EndLabelEdit(
        m_workTree, item,
        [this, &path](const QString&, const QString& typed, bool* unchanged) {
            return m_master.CheckWorkTypeName(path, typed, unchanged);
        },
        [this, &path](const QString&, const QString& typed) { return m_master.RenameWorkType(path, typed); });
}

void CNewProject3Dlg::OnNext()
{
    CNewProject4Dlg page(m_pOwner, m_pPage1, m_pPage2, this);
    RunNext(&page);
}
