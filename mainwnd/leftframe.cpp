/*
 * Builds the left pane and turns tab, folder, button and key choices into calls on its host.
 * Create makes the splitter, trees, tabs, preview and buttons, and the first resize after it fills
 * the trees. A tab change runs through SwitchTab and a tree selection through OnFolderSelected;
 * both ask the host to show a folder and share m_nLastTab and m_szLastPath to tell whether that
 * folder is already shown. Button clicks and the Delete key are only posted to the host as command
 * ids.
 */
#include "leftframe.h"

#include "cbackwnd.h"
#include "colorref.h"
#include "commandids.h"
#include "drawhelpers.h"
#include "panetoolbutton.h"
#include "projectstore.h"
#include "qzcommand.h"
#include "qziconbutton.h"
#include "qzskinbitmap.h"
#include "qzsplitter.h"
#include "qztabctrl.h"
#include "rightframe.h"
#include "settings.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {

constexpr COLORREF kPreviewBack = RGB(242, 235, 227);
// Height kept free under the trees. In a pane 200 high the trees end at 174 and the buttons start
// at 176.
constexpr int kButtonRow = 26;

// The row order is part of the logic: m_buttons has one slot per row, and the two indexes below
// point into this table. A new row needs a larger m_buttons array in the header.
const PaneToolButton kLeftToolButtons[] = {
    {ID_FILE_PROJECT_INFO, "工事情報を入力します", "171", 4},
    {ID_FOLDER_NEW, "フォルダを追加します", "172", 34},
    {ID_FOLDER_FROM_MASTER, "工事工種体系マスタからフォルダを追加します", "359", 64},
    {ID_FOLDER_MOVE_PREV, "フォルダの並び替え、前へ移動(同一階層内)", "292", 94},
    {ID_FOLDER_MOVE_NEXT, "フォルダの並び替え、次へ移動(同一階層内)", "291", 122},
    {ID_FOLDER_MOVE_PREV_LEVEL, "フォルダの並び替え、前へ移動(階層移動)", "367", 150},
    {ID_FOLDER_MOVE_NEXT_LEVEL, "フォルダの並び替え、次へ移動(階層移動)", "366", 178},
};
constexpr int kWorkTypeButton = 2;
// From this row to the end the commands reorder folders, so their buttons also need a movable
// folder selected.
constexpr int kFirstOrderButton = 3;

} // namespace

CLeftFrame::CLeftFrame(QWidget* parent) : QWidget(parent) {}

CLeftFrame::~CLeftFrame()
{
    // The trees die before this widget's base: their viewports must not reach the filter while they go.
    m_bCreated = false;
    m_treeLibrary.viewport()->removeEventFilter(this);
    m_treeUnsorted.viewport()->removeEventFilter(this);
    // The panes are null when Create never ran.
    for (CBackWnd* pane : m_pPanes) {
        if (pane)
            pane->removeEventFilter(this);
    }
}

// The panes must exist before the trees, preview and buttons that are placed in them. m_bCreated
// is set last, so resize and filter events raised while building do not reach half-made children.
bool CLeftFrame::Create(const QRect& rect, QWidget* parent, int id)
{
    CreateChild(this, parent, rect, id);
    m_wndSplitter = new QZSplitter(Qt::Vertical, this);
    m_wndSplitter->SetBarColor(g_crSkin1, 0, 0);
    SetDlgCtrlID(m_wndSplitter, kSplitterId);
    // The loop variable is a reference to the pointer, so the assignment fills m_pPanes. The order
    // of adding makes pane 0 the upper row and pane 1 the lower.
    for (CBackWnd*& pane : m_pPanes) {
        pane = new CBackWnd(m_wndSplitter);
        m_wndSplitter->addWidget(pane);
        pane->installEventFilter(this);
    }
    m_wndSplitter->setChildrenCollapsible(false);

    struct TreeDef
    {
        CPhotoLibTree* tree;
        int id;
    };
    for (const TreeDef& def :
         {TreeDef{&m_treeLibrary, kLibraryTreeId}, TreeDef{&m_treeUnsorted, kUnsortedTreeId}}) {
        // The rectangle is provisional; LayoutUpperPane gives both trees their real size.
        CreateChild(def.tree, m_pPanes[0], QRect(0, 0, 70, 100), def.id);
        def.tree->header()->hide();
        def.tree->ShowPhotoCounts();
        def.tree->EnableDropTarget(1);
        // Mouse events of a tree arrive at its viewport, so the filter must sit there and not on
        // the tree itself.
        def.tree->viewport()->installEventFilter(this);
        def.tree->setContextMenuPolicy(Qt::CustomContextMenu);
        // The lambdas outlive this loop, so they capture a copy of the pointer and not the loop's
        // def.
        CPhotoLibTree* tree = def.tree;
        connect(tree, &QTreeWidget::itemSelectionChanged, this, [this, tree] { OnFolderSelected(tree); });
        connect(tree, &QWidget::customContextMenuRequested, this,
                [this, tree](QPoint pt) { ShowTreeMenu(tree, tree->viewport()->mapToGlobal(pt)); });
    }
    m_treeLibrary.m_pStore = m_pStore;
    m_treeUnsorted.m_pStore = m_pStore;

    m_wndTab = new QZTabCtrl(this);
    m_wndTab->Create(0, QRect(0, 4, qMax(width(), 10), 24), this, kTabId);
    m_wndTab->m_imageList = {LoadIconByName(QStringLiteral("IDI_LIBOPEN"), 16, 16), LoadIconById(167, 16, 16),
                             LoadIconById(168, 16, 16)};
    m_wndTab->SetItemSize(QSize(10, 20));
    m_wndTab->ApplyImageList();
    m_wndTab->m_clrBack = g_crSkin1;
    m_wndTab->InsertItem(0, QStringLiteral("整理済み"), 0);
    m_wndTab->InsertItem(1, QStringLiteral("未整理"), 1);
    m_wndTab->SetPadding(QSize(6, 0));
    m_wndTab->SetTabFont(QStringLiteral("MS UI Gothic"), 11, 0);
    m_wndTab->SetFitTabs(1); // a narrow pane keeps every tab's name, never a scrolled part of one
    // Connected after the first tabs are inserted, because QTabBar already reports a current tab
    // on the first insertion.
    connect(m_wndTab, &QTabBar::currentChanged, this, [this](int tab) {
        if (!m_wndTab->signalsBlocked())
            SwitchTab(tab);
    });

    m_wndPreview.m_clrBack = kPreviewBack;
    m_wndPreview.m_bFastPaint = 1;
    m_wndPreview.m_bCropShown = 0;
    m_wndPreview.SetViewMode(2, 0);
    m_wndPreview.Create(QString(), 0, QRect(0, 50, 100, 100), m_pPanes[1], kPreviewId);
    m_wndPreview.SetDisplayMode(int(KitDisplay::Quality));

    // The order buttons start grey until UpdateFolderButtons finds a folder that can be moved.
    for (size_t i = 0; i < std::size(kLeftToolButtons); ++i) {
        m_buttons[i] = CreatePaneToolButton(kLeftToolButtons[i], m_pPanes[0], 1);
        if (int(i) >= kFirstOrderButton)
            m_buttons[i]->EnableButton(0);
    }
    // The panes' buttons are the main window's commands.
    InstallCommandHandler(m_pPanes[0], [this](const QZCommandEvent& e) {
        if (m_pHost)
            m_pHost->PostCommand(e.id());
        return true;
    });
    connect(m_wndSplitter, &QSplitter::splitterMoved, this, [this] { LayoutUpperPane(); });
    m_bCreated = true;
    return true;
}

// Gives 0 before Create and also when the tab bar reports -1 for no current tab.
int CLeftFrame::GetCurTab() const
{
    return m_wndTab ? qMax(0, m_wndTab->currentIndex()) : 0;
}

// The signal is blocked so that SwitchTab runs once, by the direct call. That call is made even
// when the tab is already current, which lets callers force a refresh. AddSearchTab must come
// before SetTab(2).
int CLeftFrame::SetTab(int tab)
{
    const int previous = GetCurTab();
    {
        const QSignalBlocker block(m_wndTab);
        m_wndTab->setCurrentIndex(tab);
    }
    SwitchTab(tab);
    return previous;
}

void CLeftFrame::AddSearchTab()
{
    if (m_wndTab->count() < 3)
        m_wndTab->InsertItem(2, QStringLiteral("検索結果"), 2);
}

// Pane 0 is the splitter and pane 1 the unsorted tree; other numbers change nothing. The new pane
// is shown before the old one is hidden.
void CLeftFrame::ShowPane(int n)
{
    QWidget* pane = n == 0 ? static_cast<QWidget*>(m_wndSplitter) : (n == 1 ? &m_treeUnsorted : nullptr);
    if (!pane)
        return;
    pane->show();
    pane->raise();
    if (m_pShownPane && m_pShownPane != pane)
        m_pShownPane->hide();
    m_pShownPane = pane;
}

// Without a store the library tree falls back to the folder count used for the unsorted tree. A
// tree with no root is left alone.
void CLeftFrame::CountTree(CPhotoLibTree* tree)
{
    QTreeWidgetItem* root = tree->RootItem();
    if (!root)
        return;
    if (tree == &m_treeLibrary && m_pStore)
        m_pStore->CountTreePhotos(tree, root, 0, 1, nullptr, nullptr, nullptr, nullptr);
    else
        tree->CountFolderPhotos(root, 1, nullptr, nullptr);
    tree->viewport()->update();
}

void CLeftFrame::FillTrees()
{
    // Set before loading, so a resize that arrives meanwhile does not start a second fill.
    m_bTreesFilled = true;
    m_treeLibrary.m_pStore = m_pStore;
    m_treeUnsorted.m_pStore = m_pStore;
    m_treeLibrary.InitIcons();
    if (m_pStore && m_pStore->m_bLoaded) {
        // Loading can change the selection, and without the blocker that would run
        // OnFolderSelected and load photos in the middle of the fill.
        const QSignalBlocker block(&m_treeLibrary);
        m_treeLibrary.LoadFolderTree(m_pStore->GetFolder(1), QString(), 1);
        CountTree(&m_treeLibrary);
        if (QTreeWidgetItem* root = m_treeLibrary.RootItem())
            root->setExpanded(true);
    }
    m_treeUnsorted.InitIcons();
    if (!g_appIni.UnsortedDir.isEmpty()) {
        const QSignalBlocker block(&m_treeUnsorted);
        m_treeUnsorted.LoadFolderTree(g_appIni.UnsortedDir, QString(), 1);
        CountTree(&m_treeUnsorted);
        if (QTreeWidgetItem* root = m_treeUnsorted.RootItem())
            root->setExpanded(true);
    }
    // Both trees cover the same area of the upper pane, so just one may be visible.
    const bool library = GetCurTab() == 0;
    m_treeLibrary.setVisible(library);
    m_treeUnsorted.setVisible(!library);
}

int CLeftFrame::RowHeight() const
{
    return m_wndSplitter->sizes().value(0);
}

// The upper row gets at least 50 and the lower at least 10. With a splitter 500 high and a handle
// of 5, a request for 30 becomes 50 and 445. Before the splitter has a height, 400 stands in for
// it.
void CLeftFrame::SetRowHeight(int height)
{
    const int available =
        m_wndSplitter->height() > 0 ? m_wndSplitter->height() - m_wndSplitter->handleWidth() : 400;
    height = qMax(50, height);
    m_wndSplitter->setSizes({height, qMax(10, available - height)});
    LayoutUpperPane();
}

// Places the preview in the lower pane too, despite the name. It runs on resizes of the frame or a
// pane and while the splitter handle is dragged.
void CLeftFrame::LayoutUpperPane()
{
    const int w = m_pPanes[0]->width(), h = m_pPanes[0]->height();
    m_treeLibrary.setGeometry(0, 0, w, qMax(0, h - kButtonRow));
    m_treeUnsorted.setGeometry(0, 0, w, qMax(0, h - kButtonRow));
    for (size_t i = 0; i < std::size(kLeftToolButtons); ++i)
        if (m_buttons[i])
            m_buttons[i]->move(kLeftToolButtons[i].x, h - 24);
    m_wndPreview.setGeometry(0, 0, m_pPanes[1]->width(), m_pPanes[1]->height());
}

void CLeftFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (!m_bCreated)
        return;
    // The trees are filled here and not in Create, which leaves time to set the store in between.
    if (!m_bTreesFilled)
        FillTrees();
    const int cx = width(), cy = height();
    m_wndSplitter->setGeometry(0, 27, cx + 1, qMax(0, cy - 26));
    m_wndTab->setGeometry(0, 4, qMax(0, cx - 2), 24);
    LayoutUpperPane();
}

bool CLeftFrame::eventFilter(QObject* watched, QEvent* event)
{
    // Returning false lets the pane handle its own resize as well.
    if (m_bCreated && (watched == m_pPanes[0] || watched == m_pPanes[1]) && event->type() == QEvent::Resize) {
        LayoutUpperPane();
        return false;
    }
    // The right button does not change a tree's selection: its menu acts on the selected folder.
    if ((watched == m_treeLibrary.viewport() || watched == m_treeUnsorted.viewport()) &&
        (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        // Swallowing the press does not stop the menu, since Qt sends the context menu request as
        // a separate event.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

bool CLeftFrame::PreTranslateKey(QWidget* target, QKeyEvent* key)
{
    // The Delete key in a tree deletes the folder, never the photos (the label editor keeps its keys).
    const bool inTree = target == &m_treeLibrary || target == &m_treeUnsorted ||
                        target == m_treeLibrary.viewport() || target == m_treeUnsorted.viewport();
    if (inTree && key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier && m_pHost) {
        m_pHost->PostCommand(ID_FOLDER_DELETE);
        return true;
    }
    return false;
}

void CLeftFrame::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    FillBackground(&dc, g_crSkin1);
}

// Needs the host and does nothing without it. A caller that sets m_nLastTab to -1 first gets past
// the comparisons on tabs 0 and 1, so the selected folder is shown again even if its path is
// unchanged.
void CLeftFrame::SwitchTab(int tab)
{
    if (!m_pHost)
        return;
    auto* right = m_pRightFrame;
    QString folder;
    if (tab == 0) {
        m_treeUnsorted.hide();
        m_treeLibrary.show();
        m_buttons[kWorkTypeButton]->show();
        if (right)
            right->RecalcLayout(right->m_bShowInfo);
        m_pHost->ClearPhotoList();
        m_pHost->SwitchMainMenu(196);
        if (m_treeLibrary.currentItem() && m_treeLibrary.GetSelectedPath(&folder, 1)) {
            if (m_nLastTab != 1 || folder != m_szLastPath)
                m_pHost->ShowFolder(folder, m_pHost->SavedFocus());
        }
        m_nLastTab = 0;
        m_szLastPath = folder;
    } else if (tab == 1) {
        m_treeUnsorted.show();
        m_treeLibrary.hide();
        m_buttons[kWorkTypeButton]->hide();
        if (right)
            right->RecalcLayout(0);
        m_pHost->SwitchMainMenu(231);
        const bool selected = m_treeUnsorted.currentItem() && m_treeUnsorted.GetSelectedPath(&folder, 1);
        // With nothing selected there is no folder to show, so the list is emptied.
        if (!selected || (m_nLastTab == 1 && folder == m_szLastPath))
            m_pHost->ClearPhotoList();
        else
            m_pHost->ShowFolder(folder, -1);
        m_nLastTab = 1;
        m_szLastPath = folder;
    } else if (tab == 2) {
        m_pHost->ClearPhotoList();
        m_pHost->SwitchMainMenu(229);
        m_pHost->ShowSearchResults();
        // m_szLastPath keeps the last folder here, as results have no single folder.
        m_nLastTab = 2;
    }
    if (right) {
        // Tabs 1 and 2 pass 0; just the library tab honours m_bShowInfo.
        right->RecalcLayout(right->m_bShowInfo && tab == 0);
        right->DrawStatusLine();
    }
    UpdateFolderButtons();
    update();
}

// Selections are ignored on the search tab, and in the unsorted tree unless its tab is current. A
// selection in the library tree while tab 1 is current shows the folder and then switches to tab
// 0.
void CLeftFrame::OnFolderSelected(CPhotoLibTree* tree)
{
    const int tab = GetCurTab();
    if (tab > 1 || (tree == &m_treeUnsorted && tab != 1))
        return;
    QString path;
    if (!tree->currentItem() || !tree->GetSelectedPath(&path, 1))
        path.clear();
    const int treeTab = tree == &m_treeLibrary ? 0 : 1;
    if (!path.isEmpty() && !path.startsWith(':') && m_pRightFrame && m_pHost &&
        (m_nLastTab != 1 || path != m_szLastPath)) {
        m_pHost->ShowFolder(path, -1);
        if (tab != treeTab)
            SetTab(treeTab);
    }
    // 1 is stored for either tree, so that the test above recognises the same path the next time
    // and does not load it again.
    m_nLastTab = 1;
    m_szLastPath = path;
    if (m_pRightFrame)
        m_pRightFrame->DrawStatusLine();
    UpdateFolderButtons();
}

// With the library root selected, buttons 0 to 2 follow the host alone while 3 to 6 stay grey. The
// recycle bin and the other tabs grey them in the same way.
void CLeftFrame::UpdateFolderButtons()
{
    QTreeWidgetItem* item = m_treeLibrary.currentItem();
    const bool folderMovable =
        GetCurTab() == 0 && item && item != m_treeLibrary.RootItem() && !m_treeLibrary.IsRecycleBin(item);
    for (size_t i = 0; i < std::size(kLeftToolButtons); ++i) {
        if (!m_buttons[i])
            continue;
        // A button whose command the window cannot run stays grey.
        const bool runnable = m_pHost && m_pHost->IsCommandEnabled(kLeftToolButtons[i].command);
        m_buttons[i]->EnableButton(runnable && (int(i) < kFirstOrderButton || folderMovable));
    }
}

// The menu comes from the host and may still hold the bin entry from an earlier call, so the entry
// is added or removed to suit the current selection. Returns null without a host or menu.
QMenu* CLeftFrame::PrepareTreeMenu(CPhotoLibTree* tree)
{
    QMenu* menu = m_pHost ? m_pHost->ContextMenu(tree == &m_treeUnsorted ? 0 : 1) : nullptr;
    if (!menu)
        return nullptr;
    QString relative;
    tree->GetSelectedPath(&relative, 0);
    // Matches the bin folder itself; a folder below it has a longer relative path.
    const bool inBin = relative == kRecycleFolderName + '/';
    QAction* empty = nullptr;
    for (QAction* action : menu->actions())
        if (action->data().toInt() == ID_FOLDER_EMPTY_BIN)
            empty = action;
    if (!inBin && empty) {
        // Taken out of the menu at once so the loop below does not meet it; the object itself is
        // deleted later by the event loop.
        menu->removeAction(empty);
        empty->deleteLater();
    } else if (inBin && !empty) {
        menu->addAction(QStringLiteral("ごみ箱を空にする"))->setData(ID_FOLDER_EMPTY_BIN);
    }
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && !action->menu())
            action->setEnabled(m_pHost->IsCommandEnabled(action->data().toInt()));
    return menu;
}

void CLeftFrame::ShowTreeMenu(CPhotoLibTree* tree, QPoint globalPos)
{
    // popup returns at once, so the chosen action arrives after this method has ended.
    if (QMenu* menu = PrepareTreeMenu(tree))
        menu->popup(globalPos);
}
