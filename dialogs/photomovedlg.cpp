/*
 * Lets the user pick a destination folder from a tree and hands its path back in m_szFolderPath.
 * The constructor builds the controls, OnInitDialog loads the tree for the mode, and OnOK turns
 * the current item into a path before the dialog closes with IDOK. The caller must set m_nMode,
 * and the store if it is not the global one, before OnInitDialog runs, since the tree is loaded
 * only once.
 */
#include "photomovedlg.h"

#include "appmsgbox.h"
#include "apppaths.h"
#include "drawhelpers.h"
#include "photolibtree.h"
#include "projectstore.h"
#include "qzcommand.h"
#include "qzpushbutton.h"
#include "qzskinbitmap.h"
#include "settings.h"

#include <QPainter>
#include <QVBoxLayout>

namespace {
const QString kMoveCaption = QStringLiteral("写真移動");
constexpr int kTreeId = 1020;
constexpr int kMoveButtonRowHeight = 42;
} // namespace

CPhotoMoveDlg::CPhotoMoveDlg(QWidget* parent) : CModalDialog(parent), m_pStore(&g_projectStore)
{
    setWindowTitle(kMoveCaption);
    QFont font;
    MakeFont(&font, QStringLiteral("MS UI Gothic"), 9, false, false);
    setFont(font);
    resize(380, 460);
    setMinimumSize(300, 300);
    m_background.top = g_crSkin2;
    m_background.bottom = g_crSkin3;
    m_background.topPercent = 50;
    m_background.bandHeight = 40;
    m_background.title = kMoveCaption;
    m_background.etchedFromBottom = kMoveButtonRowHeight;

    m_tree = new CPhotoLibTree(this);
    SetDlgCtrlID(m_tree, kTreeId);
    m_tree->InitIcons();
    // Only a folder with photos of its own is labelled, whatever its sub-folders hold.
    m_tree->ShowPhotoCounts(false, CPhotoLibTree::CountRule::OwnPhotos);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 48, 10, 8);
    outer->addWidget(m_tree, 1);
    // 42 - 34 leaves 8 pixels between the tree and the buttons; the etched line uses the same
    // constant, so the two move together.
    outer->addSpacing(kMoveButtonRowHeight - 34);
    m_ok = MakeSkinnedButton(this, QStringLiteral("移動(&M)"), 0);
    m_cancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 2);
    for (QZPushButton* b : {m_ok, m_cancel})
        b->SetBkColor(g_crSkin3);
    AddButtonRow(outer, {m_ok, m_cancel});
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] { OnSelectionChanged(); });
    connect(m_ok, &QAbstractButton::clicked, this, [this] {
        if (OnOK())
            done(IDOK);
    });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
}

bool CPhotoMoveDlg::OnInitDialog()
{
    // A second call would otherwise load the tree again with m_szFolderPath already cleared,
    // losing the preselected folder.
    if (m_initialised)
        return true;
    m_initialised = true;
    m_tree->m_pStore = m_pStore;
    // The bin is no destination: the tree leaves it out.
    if (m_nMode == 1) {
        if (m_pStore)
            m_tree->LoadFolderTree(m_pStore->GetFolder(true), m_szFolderPath, 0);
        if (QTreeWidgetItem* root = m_tree->RootItem(); root && m_pStore)
            m_pStore->CountTreePhotos(m_tree, root, 0, 1, nullptr, nullptr, nullptr, nullptr);
    } else {
        m_tree->LoadFolderTree(AppPaths::WithSlash(g_appIni.UnsortedDir), QString(), 0);
        if (QTreeWidgetItem* root = m_tree->RootItem())
            m_tree->CountFolderPhotos(root, 1, nullptr, nullptr);
    }
    if (QTreeWidgetItem* root = m_tree->RootItem()) {
        m_tree->ExpandBranch(root, 1);
        // Used when loading left no current item, for example when no folder was asked for.
        if (!m_tree->currentItem())
            m_tree->setCurrentItem(root);
        m_tree->scrollToItem(m_tree->currentItem());
    }
    // The path has served as input by now. Clearing it keeps a cancelled dialog from returning the
    // preselected folder as if it had been chosen.
    m_szFolderPath.clear();
    // Sets the button even if no selection change was signalled, as with an empty tree, where it
    // ends up disabled.
    OnSelectionChanged();
    return true;
}

void CPhotoMoveDlg::OnSelectionChanged()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    m_ok->EnableButton(item && !m_tree->IsRecycleBin(item));
}

bool CPhotoMoveDlg::OnOK()
{
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item || m_tree->IsRecycleBin(item))
        return false;
    QString path;
    // The path goes to a local first, so a refusal leaves m_szFolderPath empty.
    if (!m_tree->GetItemPath(item, &path, 1) || path.isEmpty())
        return false;
    m_szFolderPath = AppPaths::WithSlash(path);
    return true;
}

void CPhotoMoveDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_background.Paint(this, &painter);
}
