/*
 * Runs the viewer's main window: it reads a delivery XML file into the project store and shows the
 * photos by category, tab, sort order and size. Menu actions and the bottom bar's commands meet in
 * OnCommand, which hands them to the other methods. OpenXmlFile replaces the store, rebuilds the
 * tabs and then the tree, and ShowCategory filters the store's rows by tree item and tab to fill
 * the list. The list and the panes work on the same store and on the folders of m_xml, so they are
 * emptied before a new file is read. The layout comes back through RestoreState, called once the
 * window is shown, and is saved once, on closing or destruction.
 */
#include "ostviewframe.h"

#include "aboutdlg.h"
#include "appmsgbox.h"
#include "cimagewnd.h"
#include "colorref.h"
#include "commandids.h"
#include "cselect.h"
#include "cviewer.h"
#include "dragorigin.h"
#include "mainmenus.h"
#include "photoinfodlg.h"
#include "photolistrules.h"
#include "projectinfoviewdlg.h"
#include "projectstore.h"
#include "qzcommand.h"
#include "qziconbutton.h"
#include "qzmenubutton.h"
#include "qzsliderctrl.h"
#include "qztabctrl.h"
#include "qztoolbutton.h"
#include "refdrawingview.h"
#include "rightframe.h"
#include "settingkeys.h"
#include "settings.h"
#include "winhelpers.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The reference pane and the selection pane are both fixed to this width, so one can take the
// other's place without moving the splitter beside them.
constexpr int kSidePaneWidth = 153;
constexpr int kBottomHeight = 66;
constexpr int kPrintButton = 1003;
// A COLORREF keeps red in its low byte: 0xE3EBF2 is red F2, green EB, blue E3, and the bar face
// below is red 95, green 75, blue 5E.
constexpr COLORREF kPreviewBack = 0xE3EBF2;
constexpr COLORREF kBarFace = 0x5E7595;
const QString kTitle = QStringLiteral("ゾルペッタ３");

// Without shooting dates a menu neither sorts by them nor names them among the display modes.
void HideShootingDates(QMenu* menu)
{
    if (!menu)
        return;
    // actions() returns a list of its own, so taking an action out of the menu does not disturb
    // the loop. Submenus are handled by recursion; other actions are recognised by the command id
    // in their data, and one without data reads as 0.
    for (QAction* action : menu->actions()) {
        if (action->menu())
            HideShootingDates(action->menu());
        else if (action->data().toInt() == ID_SORT_DATE)
            menu->removeAction(action);
        else if (action->data().toInt() == ID_VIEW_DATE_CATEGORY)
            action->setText(QStringLiteral("写真ﾀｲﾄﾙ+写真区分"));
    }
}

} // namespace

// Builds the panes, the bar and the menus and sets the starting modes; no file is read here. The
// order matters near the end: SetDisplayMode, ApplySortOrder and UpdateZoomMenu check menu
// actions, so BuildMenus must have filled m_actions before them.
COstviewFrame::COstviewFrame(CProjectStore* store, const QString& cacheRoot, bool photoDate)
    : m_pStore(store), m_cacheRoot(cacheRoot), m_bPhotoDate(photoDate)
{
    // The program keeps the frame as a local object in main, so closing the window must not delete
    // it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMinimumSize(600, 480);
    setAcceptDrops(true);

    auto* central = new QWidget(this);
    auto* outer = new QVBoxLayout(central);
    outer->setContentsMargins(2, 0, 2, 4);
    outer->setSpacing(4);
    auto* upper = new QHBoxLayout;
    upper->setSpacing(3);
    m_splitter = new QSplitter(Qt::Horizontal, central);
    m_leftSplitter = new QSplitter(Qt::Vertical, m_splitter);
    m_tree = new CPhotoLibTree(m_leftSplitter);
    m_tree->InitIcons();
    m_tree->ShowPhotoCounts();
    m_tree->m_pStore = store;
    m_preview = new CImageWnd(m_leftSplitter);
    m_preview->m_clrBack = kPreviewBack;
    m_preview->m_bFastPaint = 1;
    m_preview->m_bCropShown = 0;
    m_preview->SetViewMode(2, 0);
    m_preview->Create(QString(), 0, QRect(0, 0, 100, 100), m_leftSplitter, 10207);
    m_preview->SetDisplayMode(1024);
    m_leftSplitter->addWidget(m_tree);
    m_leftSplitter->addWidget(m_preview);

    m_pRight = new CRightFrame(m_splitter);
    m_pRight->SetHost(this);
    m_pRight->SetStore(store);
    m_pRight->Create(QRect(0, 0, 200, 100), m_splitter, 0);
    m_pRight->m_bStatusSizes = false;
    if (!photoDate)
        HideShootingDates(m_pRight->m_pViewMenu);
    // Photos on a medium keep their order: the drop-down names the order without the main program's
    // reordering note.
    if (QAction* registration = FindCommand(m_pRight->m_pViewMenu, ID_SORT_REGISTRATION))
        registration->setText(QStringLiteral("登録順"));
    m_pRight->m_wndList.m_pHost = nullptr;
    // The list and its viewport both refuse drops, so that a file dragged over the photos can go
    // up to the frame, whose dropEvent opens an XML file.
    m_pRight->m_wndList.setAcceptDrops(false);
    m_pRight->m_wndList.viewport()->setAcceptDrops(false);
    m_pRight->SetReorderButtonsVisible(false);
    // Rotation writes photo files: not in this program.
    m_pRight->m_buttons[2]->hide();
    m_pRight->m_buttons[3]->hide();
    m_splitter->addWidget(m_leftSplitter);
    m_splitter->addWidget(m_pRight);
    m_splitter->setStretchFactor(1, 1);
    upper->addWidget(m_splitter, 1);

    m_pRefPanel = new CRefDrawingView;
    m_pRefPanel->Create(central, &m_pRight->m_wndList, store);
    m_pRefPanel->m_fixedFolder = QString();
    m_pRefPanel->setAcceptDrops(false);
    if (m_pRefPanel->m_wndImport)
        m_pRefPanel->m_wndImport->hide();
    m_pRefPanel->setFixedWidth(kSidePaneWidth);
    m_pRefPanel->hide();
    // An empty function: whatever the pane posts through it ends here and does not reach
    // OnCommand.
    m_pRefPanel->m_postCommand = [this](int) {};
    upper->addWidget(m_pRefPanel);
    // The selection pane takes the reference pane's place while it shows, and gives it back.
    m_pSelect = new CSelect(central);
    m_pSelect->m_pSource = &m_pRight->m_wndList;
    m_pSelect->m_pStore = store;
    m_pSelect->m_pRefPane = m_pRefPanel;
    m_pSelect->m_bShowShotDate = photoDate;
    m_pSelect->setFixedWidth(kSidePaneWidth);
    m_pSelect->hide();
    upper->addWidget(m_pSelect);
    m_pRight->m_bShowShotDate = photoDate;
    m_pRight->m_wndList.m_bShowShotDate = photoDate;
    outer->addLayout(upper, 1);

    m_pBottom = BuildBottomBar();
    m_pBottom->setParent(central);
    outer->addWidget(m_pBottom);
    setCentralWidget(central);

    BuildMenus();
    m_contextMenu = new QMenu(this);
    for (int id : {ID_PHOTO_VIEWER, ID_VIEW_REF_DRAWINGS, ID_FILE_PRINT, ID_PHOTO_INFO_INPUT}) {
        // Built once, on the first pass. An id added to the loop's list needs a text here too,
        // because at() throws for a missing key.
        static const std::map<int, QString> texts = {
            {ID_PHOTO_VIEWER, QStringLiteral("ビューアー表示(&V)")},
            {ID_VIEW_REF_DRAWINGS, QStringLiteral("参考図(&S)")},
            {ID_FILE_PRINT, QStringLiteral("印刷(&P)")},
            {ID_PHOTO_INFO_INPUT, QStringLiteral("写真情報確認(&I)")}};
        QAction* action = m_contextMenu->addAction(texts.at(id));
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }

    // A new current item refills the list. OpenXmlFile blocks the tree's signals while it rebuilds
    // the tree and calls ShowCategory itself afterwards; a null item, as when the tree is emptied,
    // is passed over.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
        if (item && !m_tree->signalsBlocked())
            ShowCategory(item, -1);
    });
    // A hidden pane is not kept up to date; ToggleRefPanel gives it the current photo when it
    // opens.
    connect(&m_pRight->m_wndList, &QZImageList::currentChanged, this, [this] {
        if (m_pRefPanel->isVisible())
            m_pRefPanel->ShowPhoto(m_xml->m_drawingDir, m_pRight->m_wndList.CurrentItem());
    });

    // Starting values: titles shown, registration order, ascending. RestoreState replaces them
    // with the saved ones.
    SetDisplayMode(1);
    ApplySortOrder(0, 1);
    UpdateZoomMenu();
    setWindowTitle(QStringLiteral("%1 XMLビューアー").arg(kTitle));
    resize(1000, 700);
    // The selection pane's keys come before the list's while it is open.
    qApp->installEventFilter(this);
}

COstviewFrame::~COstviewFrame()
{
    // The filter goes first, so that no key press reaches eventFilter while the window is being
    // taken apart. SaveState does nothing if the close event has already saved, and the list's
    // loader is ended before its items are deleted.
    qApp->removeEventFilter(this);
    SaveState();
    m_pRight->m_wndList.ExitWaitThread(0);
    m_pRight->m_wndList.DeleteAllItems();
}

// Returns the bar without a parent; the constructor gives it one and places it in the layout. The
// buttons are created with command ids, and the handler installed on the bar passes them to
// OnCommand, so a new button needs only an id that OnCommand knows.
QWidget* COstviewFrame::BuildBottomBar()
{
    auto* bar = new QWidget;
    bar->setAutoFillBackground(true);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, ColorFromRef(kBarFace));
    bar->setPalette(palette);
    bar->setFixedHeight(kBottomHeight);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(8, 4, 8, 4);
    // These actions carry an id but have no connection to OnCommand of their own, unlike the ones
    // made in BuildMenus.
    m_printMenu = new QMenu(this);
    for (const auto& [id, text] :
         {std::pair{ID_FILE_PRINT, u"通常印刷(&P)"}, std::pair{ID_FILE_PRINT_INDEX, u"インデックス印刷(&I)"}})
        m_printMenu->addAction(QString::fromUtf16(text))->setData(id);
    auto* print = new QZMenuButton(bar);
    print->Create(m_printMenu, QStringLiteral("印刷"), QRect(0, 0, 90, 56), bar, kPrintButton);
    print->SetBkColor(kBarFace);
    print->SetTextColor(0xFFFFFF);
    print->SetFrameColor(0xFFFFFF);
    print->m_bShowCaption = 1;
    print->LoadIcon(QStringLiteral("247"), 32, 32, 2);
    print->setFixedSize(90, 56);
    layout->addWidget(print);
    // The main program's bar icons for the same commands (photo information, XML, viewer).
    struct Button
    {
        int id;
        const char16_t* caption;
        const char* icon;
    };
    for (const Button& b :
         {Button{ID_PHOTO_INFO_INPUT, u"写真情報", "356"}, Button{ID_XML_OPEN, u"XML読込", "357"},
          Button{ID_PHOTO_VIEWER, u"写真確認", "245"}}) {
        auto* button = new QZToolButton(bar);
        button->Create(QString::fromUtf16(b.caption), QRect(0, 0, 90, 56), bar, b.id);
        SetupToolButton(button, kBarFace, 0xFFFFFF, 0, 0, kBarFace, 0xFFFFFF);
        button->SetTextColor(0xFFFFFF);
        button->LoadIcon(QString::fromLatin1(b.icon), 32, 32, 2);
        button->setFixedSize(90, 56);
        layout->addWidget(button);
    }
    layout->addStretch(1);
    // True is returned for ids that OnCommand ignores as well, so a command arriving here counts
    // as handled.
    InstallCommandHandler(bar, [this](const QZCommandEvent& e) {
        OnCommand(e.id());
        return true;
    });
    return bar;
}

void COstviewFrame::BuildMenus()
{
    // Makes an item that sends its id to OnCommand and can be found again through Action.
    // m_actions holds one action for an id: a second item with the same id would take the first
    // one's place, and SetCheck would no longer reach the first.
    auto add = [this](QMenu* menu, int id, const QString& text, const QKeySequence& key = {}) {
        QAction* action = menu->addAction(text);
        action->setData(id);
        if (!key.isEmpty())
            action->setShortcut(key);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        m_actions[id] = action;
        return action;
    };
    QMenu* file = menuBar()->addMenu(QStringLiteral("ファイル(&F)"));
    add(file, ID_XML_OPEN, QStringLiteral("XMLファイル開く(&O)..."), QKeySequence(Qt::CTRL | Qt::Key_O));
    add(file, ID_FILE_PRINT, QStringLiteral("印刷(&P)"), QKeySequence(Qt::CTRL | Qt::Key_P));
    add(file, ID_PROJECT_INFO, QStringLiteral("工事情報確認(&K)"));
    file->addSeparator();
    add(file, ID_APP_EXIT, QStringLiteral("アプリケーションの終了(&X)"));

    QMenu* edit = menuBar()->addMenu(QStringLiteral("編集(&E)"));
    add(edit, ID_EDIT_SELECT_ALL, QStringLiteral("全て選択(&A)"), QKeySequence(Qt::CTRL | Qt::Key_A));
    add(edit, ID_EDIT_SELECT_NONE, QStringLiteral("選択を解除(&U)"));
    add(edit, ID_EDIT_SELECT_INVERT, QStringLiteral("選択を反転(&R)"));
    edit->addSeparator();
    add(edit, ID_PHOTO_INFO_INPUT, QStringLiteral("写真情報確認(&I)"),
        QKeySequence(Qt::SHIFT | Qt::Key_Return));

    QMenu* view = menuBar()->addMenu(QStringLiteral("表示(&V)"));
    QMenu* disp = view->addMenu(QStringLiteral("表示形式(&D)"));
    add(disp, ID_VIEW_PHOTO_ONLY, QStringLiteral("写真のみ(&P)"))->setCheckable(true);
    add(disp, ID_VIEW_TITLE, QStringLiteral("写真タイトル"))->setCheckable(true);
    add(disp, ID_VIEW_DATE_CATEGORY,
        m_bPhotoDate ? QStringLiteral("撮影日付+写真区分") : QStringLiteral("写真ﾀｲﾄﾙ+写真区分"))
        ->setCheckable(true);
    add(disp, ID_VIEW_DETAILS, QStringLiteral("写真情報詳細"))->setCheckable(true);
    QMenu* order = view->addMenu(QStringLiteral("表示順(&O)"));
    add(order, ID_SORT_REGISTRATION, QStringLiteral("登録順(&I)"))->setCheckable(true);
    add(order, ID_SORT_TITLE, QStringLiteral("写真タイトル(&T)"))->setCheckable(true);
    add(order, ID_SORT_FILE_SIZE, QStringLiteral("ファイルサイズ(&S)"))->setCheckable(true);
    add(order, ID_SORT_CATEGORY, QStringLiteral("写真区分(&E)"))->setCheckable(true);
    if (m_bPhotoDate)
        add(order, ID_SORT_DATE, QStringLiteral("撮影日付(&P)"))->setCheckable(true);
    order->addSeparator();
    add(order, ID_SORT_DESCENDING, QStringLiteral("降順(&D)"))->setCheckable(true);
    QMenu* size = view->addMenu(QStringLiteral("表示サイズ(&S)"));
    const char16_t* sizes[] = {u"最小(1)", u"小(&2)", u"中(&3)", u"大(&4)", u"最大(5)"};
    for (int i = 0; i < 5; ++i) {
        // The five size ids must be consecutive. For i = 2 the item gets ID_SIZE_SMALLEST + 2 and
        // answers to 3 on the main keys and on the keypad; setShortcuts is used because one action
        // needs both.
        QAction* action = add(size, ID_SIZE_SMALLEST + i, QString::fromUtf16(sizes[i]));
        action->setCheckable(true);
        action->setShortcuts(
            {QKeySequence(Qt::Key_1 + i), QKeySequence(Qt::KeypadModifier | (Qt::Key_1 + i))});
    }
    view->addSeparator();
    add(view, ID_VIEW_PHOTO_INFO, QStringLiteral("写真情報表示(&I)"), QKeySequence(Qt::Key_I));
    add(view, ID_VIEW_REF_DRAWINGS, QStringLiteral("参考図表示(&Z)"), QKeySequence(Qt::Key_F10));
    add(view, ID_PHOTO_VIEWER, QStringLiteral("ビューアー表示(&V)"), QKeySequence(Qt::Key_Return));
    // F5 has no menu item either. Adding the action to the window itself is what makes its
    // shortcut work; it is not put in m_actions, so Action does not find it.
    QAction* refresh = new QAction(this);
    refresh->setData(ID_VIEW_REFRESH);
    refresh->setShortcut(QKeySequence(Qt::Key_F5));
    connect(refresh, &QAction::triggered, this, [this] { OnCommand(ID_VIEW_REFRESH); });
    addAction(refresh);
    // Ctrl+J has no menu item: it only asks for a photo when none is current.
    QAction* jump = new QAction(this);
    jump->setData(ID_SEARCH_JUMP);
    jump->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    connect(jump, &QAction::triggered, this, [this] { OnCommand(ID_SEARCH_JUMP); });
    addAction(jump);

    QMenu* help = menuBar()->addMenu(QStringLiteral("ヘルプ(&H)"));
    add(help, ID_APP_ABOUT, QStringLiteral("バージョン情報(&A)..."));
    // Keys act in the window's panes, not only with the menu bar focused.
    for (auto& [id, action] : m_actions)
        action->setShortcutContext(Qt::WindowShortcut);
}

QAction* COstviewFrame::Action(int id) const
{
    // Null for a command without a menu item, such as the date order when shooting dates are off;
    // callers must test for it.
    auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

QString COstviewFrame::TitleText() const
{
    return QStringLiteral("%1 XMLビューアー - %2 %3")
        .arg(kTitle, m_pStore->m_info.ProjectName, m_pStore->m_info.StandardName);
}

// Returns 1 when the file is shown and 0 when it could not be read; m_unreadPath and
// m_unreadReason then hold what SayUnread reports, which is left to the caller. The list and the
// panes are emptied in both cases, before the outcome is known.
int COstviewFrame::OpenXmlFile(const QString& path)
{
    // No loader may read from the old medium while the store is replaced.
    m_pRight->m_wndList.ExitWaitThread(0);
    m_pRight->m_wndList.DeleteAllItems();
    m_pRefPanel->Clear();
    m_preview->SetBitmap(nullptr, 1);
    // The pane's items name rows of the store that is about to be replaced.
    m_pSelect->OnClear();
    if (!m_pSelect->isHidden())
        m_pSelect->OnCloseButton();
    // The medium is read aside: a file that cannot be read leaves the one shown as it was.
    auto xml = std::make_unique<CDeliveryXmlFile>();
    DeliveryXmlContent read = xml->Read(path);
    if (read.error.IsSet()) {
        // If the path is an existing file, the message names the file given by the error;
        // otherwise it names the path that was asked for.
        m_unreadPath = QFileInfo(path).isFile() ? read.error.file : path;
        m_unreadReason = read.error.Reason();
        // The list was emptied above, so it is filled again from the store, which still holds the
        // earlier medium, as m_xml and the tree do.
        ShowCategory(m_tree->currentItem(), -1);
        return 0;
    }
    m_unreadPath.clear();
    m_unreadReason.clear();
    AppMsgBox(this, read.Warnings());
    // Up to here the new medium was a local object, so a failed read left m_xml and its folders
    // alone. From here on m_photoDir and m_drawingDir are the new medium's.
    m_xml = std::move(xml);
    m_pStore->m_info = read.info;
    // Moved, not shared: the list fills in records' sizes, which would copy every record.
    m_pStore->ReplaceContent(std::move(read.photos));
    m_pStore->m_szLibRoot = read.libRoot;
    m_pStore->m_szArchive = read.archive;
    m_pStore->SetFolderName(QFileInfo(path).absoluteDir().dirName());
    m_xmlPath = QFileInfo(path).absoluteFilePath();
    m_pRefPanel->m_fixedFolder = m_xml->m_drawingDir;
    m_pSelect->m_drawingFolder = m_xml->m_drawingDir;
    m_pRefPanel->m_wndList.m_cachePath =
        OstviewRules::MediumCachePath(m_cacheRoot, m_xml->m_drawingDir, m_xmlPath);
    // The tabs come before the list is filled, because ShowCategory asks m_tabs which photos the
    // current tab keeps.
    RebuildTabs();
    {
        // Unblocked, the tree would report a current item while m_rowItems is still being filled,
        // and the list would be loaded from a half-built mapping. The single ShowCategory below
        // does that work once the tree is complete.
        const QSignalBlocker block(m_tree);
        m_tree->BuildCategoryTree(m_pStore->Photos(), m_pStore->m_info.ProjectName, &m_rowItems);
    }
    m_tree->scrollToTop();
    ShowCategory(m_tree->currentItem(), -1);
    setWindowTitle(TitleText());
    update();
    return 1;
}

void COstviewFrame::RebuildTabs()
{
    QStringList names, captions;
    LoadPhotoCategories(0, names, captions);
    // A tab's position must equal its index in m_tabs, since ShowCategory hands the current
    // position to TabKeeps. The tab control is therefore emptied and refilled in the same order.
    m_tabs = OstviewRules::BuildViewerTabs(m_pStore->Photos(), names, captions);
    QZTabCtrl* tabs = m_pRight->m_wndTabs;
    // Removing and inserting tabs changes the current one; blocked signals keep those passing
    // states from being acted on. OpenXmlFile fills the list after the tree is built.
    const QSignalBlocker block(tabs);
    while (tabs->count() > 0)
        tabs->removeTab(0);
    for (int i = 0; i < m_tabs.size(); ++i)
        tabs->InsertItem(i, m_tabs[i].caption);
    tabs->setCurrentIndex(0);
}

// Fills the list with the photos that belong to the item and pass the current tab, and returns
// their number. focusIndex is a position in the filled list, not a row of the store; -1 leaves the
// list's own selection. A null item empties the list and the preview.
int COstviewFrame::ShowCategory(HTREEITEM item, int focusIndex)
{
    CPhotoImageList& list = m_pRight->m_wndList;
    m_pRefPanel->Clear();
    if (!item) {
        list.ExitWaitThread(0);
        list.DeleteAllItems();
        m_preview->SetBitmap(nullptr, 1);
        m_pRight->DrawStatusLine();
        return 0;
    }
    const int tab = m_pRight->m_wndTabs->currentIndex();
    // The root lists every photo of the medium; another item the photos filed under it.
    const bool root = item == m_tree->RootItem();
    // Rows are indexes into the store's photos. If rows 0 to 3 are filed under A, B, A, A and the
    // tab keeps the categories of rows 0, 1 and 3, item A gives rows 0 and 3, while the root gives
    // 0, 1 and 3.
    QList<int> rows;
    for (int row = 0; row < m_pStore->Photos().size(); ++row) {
        // value() gives a null item for a row that has no entry, so such a row appears under the
        // root only.
        if (!root && m_rowItems.value(row) != item)
            continue;
        if (OstviewRules::TabKeeps(m_tabs, tab, m_pStore->Photos()[row].Category))
            rows << row;
    }
    list.LoadRecordPhotos(rows, m_xml->m_photoDir,
                          OstviewRules::MediumCachePath(m_cacheRoot, m_xml->m_photoDir, m_xmlPath));
    const int n = list.GetItemCount();
    if (n > 0 && list.CurrentItem() >= 0)
        ShowPreview(list.Item(list.CurrentItem()).path);
    else
        ShowPreview(QString());
    // The position may come from an earlier filling, so it is checked against the new count; one
    // past the end is ignored.
    if (focusIndex >= 0 && focusIndex < n) {
        list.SetCurSel(focusIndex, 1);
        list.EnsureVisible(focusIndex);
    }
    m_pRight->m_nLastCurrent = -2;
    m_pRight->DrawStatusLine();
    return n;
}

QString COstviewFrame::GetSelectedFolder(int) const
{
    // The tree's items are categories, not folders: ShowCategory loads the photos of all of them
    // from this one folder, so the argument has no effect.
    return m_xml->m_photoDir;
}

void COstviewFrame::OnCategoryChanged()
{
    // The tree item stays the same; ShowCategory reads the current tab itself, so calling it again
    // is enough to apply another tab.
    ShowCategory(m_tree->currentItem(), -1);
}

void COstviewFrame::UpdateZoomMenu()
{
    // The check is derived from the slider, not from the last command, so callers must move the
    // slider first. If the result is none of the five ids, all five are unchecked.
    const int checked = ZoomMenuCommand(m_pRight->m_wndSlider->value());
    for (int id = ID_SIZE_SMALLEST; id <= ID_SIZE_LARGEST; ++id)
        if (QAction* action = Action(id))
            action->setChecked(id == checked);
}

void COstviewFrame::ReloadCurrentFolder(bool)
{
    Refresh();
}

void COstviewFrame::ShowPreview(const QString& path)
{
    if (path.isEmpty())
        m_preview->SetBitmap(nullptr, 1);
    else
        m_preview->LoadImageFile(path, 24, nullptr);
}

void COstviewFrame::PostCommand(int id)
{
    // Runs the command from the event loop after the caller has returned, so a control can post a
    // command that changes the control itself. With the frame as context, a command still waiting
    // is dropped when the frame is destroyed.
    QTimer::singleShot(0, this, [this, id] { OnCommand(id); });
}

QMenu* COstviewFrame::ContextMenu(int)
{
    return m_contextMenu;
}

void COstviewFrame::DropFiles(const QStringList& files)
{
    // Files without a usable XML among them are ignored without a message; only a failed read is
    // reported.
    const QString xml = OstviewRules::DroppedXml(files);
    if (!xml.isEmpty() && !OpenXmlFile(xml))
        SayUnread(m_unreadPath);
}

void COstviewFrame::SayUnread(const QString& path)
{
    // m_unreadReason is the reason left by the last OpenXmlFile, so this must be called before
    // another file is opened.
    AppMsgBox(this,
              QStringLiteral("XMLファイルを読み込めませんでした。\n%1\n%2")
                  .arg(QDir::toNativeSeparators(path), m_unreadReason),
              QStringLiteral("XML読込"), MB_ICONWARNING);
}

void COstviewFrame::OpenAtStart(const QString& path)
{
    if (path.isEmpty()) {
        AskAndOpen();
        return;
    }
    // A start file that fails is reported, and the user is asked once for another, beginning in
    // the failed file's folder: after /media/a/x.xml the dialog opens in /media/a. A failure of
    // that second choice is reported by AskAndOpen and not asked about again.
    if (OpenXmlFile(path))
        return;
    SayUnread(m_unreadPath);
    AskAndOpen(QFileInfo(path).absolutePath());
}

void COstviewFrame::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        DragOrigin::Accept(event, false); // the file is read, never moved
}

void COstviewFrame::dropEvent(QDropEvent* event)
{
    QStringList files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    if (!DragOrigin::Accept(event, false))
        return;
    DropFiles(files);
}

void COstviewFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
}

// The meeting point of menus, shortcuts, bar and context menu. Ids not listed are ignored, so
// commands of shared controls that this program does not offer do no harm.
void COstviewFrame::OnCommand(int id)
{
    CPhotoImageList& list = m_pRight->m_wndList;
    switch (id) {
    case ID_XML_OPEN:
        AskAndOpen();
        return;
    case ID_FILE_PRINT:
        OpenSelectPane(CSelect::ModePrint, 0);
        return;
    case ID_FILE_PRINT_INDEX:
        OpenSelectPane(CSelect::ModeIndexPrint, 1);
        return;
    case ID_PROJECT_INFO:
        ShowProjectInfo();
        return;
    case ID_APP_EXIT:
        close();
        return;
    case ID_EDIT_SELECT_ALL:
    case ID_EDIT_SELECT_NONE:
        list.SelectAll(id == ID_EDIT_SELECT_ALL, 1);
        m_pRight->DrawStatusLine();
        return;
    case ID_EDIT_SELECT_INVERT:
        list.InvertSelection();
        m_pRight->DrawStatusLine();
        return;
    case ID_PHOTO_INFO_INPUT:
        ShowPhotoInfo();
        return;
    case ID_VIEW_PHOTO_ONLY:
    case ID_VIEW_TITLE:
    case ID_VIEW_DATE_CATEGORY:
    case ID_VIEW_DETAILS:
        // The four view ids must be consecutive: photo only gives mode 0 and details give mode 3.
        SetDisplayMode(id - ID_VIEW_PHOTO_ONLY);
        return;
    case ID_SORT_REGISTRATION:
        ApplySortOrder(0, -1);
        return;
    case ID_SORT_TITLE:
    case ID_SORT_FILE_SIZE:
    case ID_SORT_CATEGORY:
    case ID_SORT_DATE:
        // These four ids must follow one another in this order: title gives 1, file size 2,
        // category 3 and date 4, the positions used in ApplySortOrder. Registration order is 0 and
        // has its own case. The -1 keeps the direction.
        ApplySortOrder(id - ID_SORT_TITLE + 1, -1);
        return;
    case ID_SORT_DESCENDING:
        // Here -1 keeps the order and only the direction is turned round.
        ApplySortOrder(-1, m_orderAsc ? 0 : 1);
        return;
    case ID_SIZE_SMALLEST:
    case ID_SIZE_SMALL:
    case ID_SIZE_MEDIUM:
    case ID_SIZE_LARGE:
    case ID_SIZE_LARGEST:
        SetZoom(id);
        return;
    case ID_VIEW_PHOTO_INFO:
        m_pRight->RecalcLayout(!m_pRight->m_bShowInfo);
        return;
    case ID_VIEW_REF_DRAWINGS:
        ToggleRefPanel();
        return;
    case ID_PHOTO_VIEWER:
        ShowViewer();
        return;
    case ID_VIEW_REFRESH:
        Refresh();
        return;
    case ID_APP_ABOUT: {
        CAboutDlg dlg(this);
        dlg.OnInitDialog();
        RunDialog(&dlg);
        return;
    }
    case ID_SEARCH_JUMP:
        // Searching is not in this program; the key still asks for a photo first.
        if (list.CurrentItem() < 0)
            AppMsgBox(this, QStringLiteral("対象の写真を選択して下さい。"), QStringLiteral("写真検索"),
                      MB_ICONWARNING);
        return;
    default:
        return;
    }
}

// Takes modes 0 to 3. The selected photo is enlarged only in modes 0 to 2, and only when ActZoom
// is set; details use the plain size. The list, the drop-down and both menus are changed together
// so that they agree.
void COstviewFrame::SetDisplayMode(int mode)
{
    CPhotoImageList& list = m_pRight->m_wndList;
    if (mode < 3) {
        list.SetSelZoom(g_appIni.ActZoom ? 1.8f : 1.0f, 0);
        list.SetSelZoomSize(250, 225, 1);
    } else {
        list.SetSelZoom(1.0f, 1);
    }
    list.SetDisplayMode(mode);
    if (m_pRight->m_wndDisplay)
        m_pRight->m_wndDisplay->SetCurItem(mode);
    for (int id = ID_VIEW_PHOTO_ONLY; id <= ID_VIEW_DETAILS; ++id)
        SetCheck(id, id - ID_VIEW_PHOTO_ONLY == mode);
    // Kept counting from 1, the form in which it is saved: mode 3 is stored as 4, and RestoreState
    // takes the 1 off again.
    m_disp = mode + 1;
}

// A negative argument keeps the present value. With m_order at 2, the call (-1, 0) sorts by file
// size, descending. The members are set only at the end, after the list and the menus have
// received the resolved values.
void COstviewFrame::ApplySortOrder(int order, int ascending)
{
    CPhotoImageList& list = m_pRight->m_wndList;
    if (order < 0)
        order = m_order;
    if (ascending < 0)
        ascending = m_orderAsc ? 1 : 0;
    // The order may come from saved settings, so it can be the date order even though this run
    // shows no shooting dates; registration order is used then.
    if (!m_bPhotoDate && order == 4)
        order = 0;
    static const int ids[] = {ID_SORT_REGISTRATION, ID_SORT_TITLE, ID_SORT_FILE_SIZE, ID_SORT_CATEGORY,
                              ID_SORT_DATE};
    for (int i = 0; i < 5; ++i)
        SetCheck(ids[i], i == order);
    SetCheck(ID_SORT_DESCENDING, !ascending);
    if (m_pRight->m_wndOrder)
        m_pRight->m_wndOrder->SetCurItem(order);
    list.SetSortOrder(order, ascending, 1);
    m_order = order;
    m_orderAsc = ascending != 0;
}

void COstviewFrame::SetCheck(int id, bool checked)
{
    // The command may stand in the menu bar, in the right frame's drop-down menu or in both; a
    // menu that lacks it gives null and is skipped. The action is made checkable first, because a
    // check does not show on one that is not.
    for (QAction* action : {Action(id), FindCommand(m_pRight->m_pViewMenu, id)}) {
        if (!action)
            continue;
        action->setCheckable(true);
        action->setChecked(checked);
    }
}

void COstviewFrame::SetZoom(int command)
{
    // The slider moves first: the menu check and the list's step are both read back from it, so
    // they follow the position it really took.
    m_pRight->m_wndSlider->setValue(ZoomSliderPosition(command));
    UpdateZoomMenu();
    m_pRight->m_wndList.SetZoomStep(m_pRight->m_wndSlider->value());
}

void COstviewFrame::ShowViewer()
{
    CViewer::ShowList(&m_pRight->m_wndList, this);
}

int COstviewFrame::RunDialog(QDialog* dialog)
{
    // m_runDialog, when set, runs the dialog instead of exec(), and its return value takes the
    // place of the dialog's result code.
    return m_runDialog ? m_runDialog(dialog) : dialog->exec();
}

void COstviewFrame::ShowPhotoInfo()
{
    CPhotoImageList& list = m_pRight->m_wndList;
    if (list.GetItemCount() == 0)
        return;
    CPhotoInfoDlg dlg(this);
    dlg.m_drawingFolder = m_xml->m_drawingDir;
    dlg.m_drawingCachePath = OstviewRules::MediumCachePath(m_cacheRoot, m_xml->m_drawingDir, m_xmlPath);
    dlg.SetReadOnly(!m_bPhotoDate);
    dlg.SetPhotoList(m_pStore, &list, list.CurrentItem());
    // The folders, the read-only state and the photo list are given before this call; when it
    // returns false the dialog is not shown.
    if (!dlg.OnInitDialog())
        return;
    RunDialog(&dlg);
    // The dialog was given the store and the list themselves, so the list is painted again in case
    // what it shows has changed.
    list.viewport()->update();
}

void COstviewFrame::ShowProjectInfo()
{
    CProjectInfoViewDlg dlg(m_pStore->m_info, this);
    RunDialog(&dlg);
}

void COstviewFrame::AskAndOpen(const QString& startFolder)
{
    // Without a given folder the dialog starts in the one remembered from the last choice.
    const QString folder = startFolder.isEmpty() ? SettingKeys::MarkscopeFolder.Get() : startFolder;
    QString path;
    if (m_askXmlPath) {
        path = m_askXmlPath(folder);
    } else {
        QFileDialog dialog(this, QStringLiteral("ＸＭＬファイル読み込み"), folder,
                           QStringLiteral("XMLファイル (*.xml *.XML)"));
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("xml"));
        if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
            path = dialog.selectedFiles().first();
    }
    // Cancelling leaves the medium on show untouched, since OpenXmlFile, which empties the list,
    // has not been called yet.
    if (path.isEmpty()) {
        update();
        return;
    }
    // Stored before the file is read, so the folder is remembered even if the file turns out to be
    // unreadable.
    SettingKeys::MarkscopeFolder.Set(QFileInfo(path).absolutePath());
    if (!OpenXmlFile(path))
        SayUnread(m_unreadPath);
}

void COstviewFrame::OpenSelectPane(int mode, BOOL counter)
{
    m_pSelect->Open(mode, counter);
}

bool COstviewFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The filter sits on the application and sees the events of all its objects. An unhandled key
    // press is offered to the focus widget and then to its parents, so it can pass here several
    // times; only the pass for the focus widget, or any pass when nothing has the focus, is
    // offered to the pane. Keys of other windows are left alone.
    if (event->type() == QEvent::KeyPress && m_pSelect) {
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        if (widget && widget->window() == this && (widget == focus || !focus) &&
            m_pSelect->TranslateKey(static_cast<QKeyEvent*>(event)->keyCombination()))
            return true;
    }
    return QMainWindow::eventFilter(watched, event);
}

void COstviewFrame::ToggleRefPanel()
{
    // The pane closes first; the drawings come back as they were when it opened.
    if (!m_pSelect->isHidden()) {
        m_pSelect->OnCloseButton();
        return;
    }
    if (m_pRefPanel->isVisible()) {
        m_pRefPanel->hide();
        return;
    }
    // While hidden, the pane missed changes of the current photo, so it is emptied and given the
    // present one before it appears.
    m_pRefPanel->Clear();
    m_pRefPanel->ShowPhoto(m_xml->m_drawingDir, m_pRight->m_wndList.CurrentItem());
    m_pRefPanel->show();
    m_dispSankou = 1;
}

void COstviewFrame::Refresh()
{
    CPhotoImageList& list = m_pRight->m_wndList;
    // Read before ShowCategory fills the list afresh. It is a position, not a photo: if the new
    // list has 5 items and the old position was 7, it is not selected. The XML file is not read
    // again; the rows come from the store.
    const int current = list.CurrentItem();
    HTREEITEM item = m_tree->currentItem();
    if (!item) {
        list.ExitWaitThread(0);
        list.DeleteAllItems();
        return;
    }
    ShowCategory(item, current >= 0 ? current : -1);
}

void COstviewFrame::RestoreState()
{
    OstviewRules::ViewerState state;
    state.Load(g_regUser);
    if (state.zoomed) {
        showMaximized();
    } else if (state.haveRect) {
        const QSize screen =
            QApplication::primaryScreen() ? QApplication::primaryScreen()->size() : QSize(1600, 1000);
        // The saved rectangle may belong to a larger or removed screen, so it is fitted to the
        // present one. Without a primary screen, 1600 by 1000 is assumed.
        QRect r = FrameWindowState::PullInside(state.rect, screen);
        setGeometry(r);
    }
    // A width of 1000 with a saved left part of 245 gives 245 and 755. The lower limit keeps the
    // right part from getting nothing in a narrow window; QSplitter then scales the two numbers to
    // its real size.
    m_splitter->setSizes({state.leftCx, qMax(100, width() - state.leftCx)});
    m_leftSplitter->setSizes({qMax(50, height() - 78 - state.leftCy), state.leftCy});
    // The slider is set before UpdateZoomMenu, which reads it.
    m_pRight->m_wndSlider->setValue(state.thmbSize);
    m_pRight->m_wndList.SetZoomStep(state.thmbSize);
    UpdateZoomMenu();
    ApplySortOrder(state.order, state.orderAsc ? 1 : 0);
    SetDisplayMode(state.disp - 1);
    m_dispSankou = state.dispSankou;
    // Both side panes start hidden, so the toggle can only open the reference pane here.
    if (m_dispSankou)
        ToggleRefPanel();
}

void COstviewFrame::SaveState()
{
    // The close event saves first; the destructor's call then finds the flag set and does not
    // write again. Without a close event the destructor does the saving.
    if (m_stateSaved)
        return;
    m_stateSaved = true;
    OstviewRules::ViewerState state;
    state.zoomed = isMaximized() ? 1 : 0;
    state.haveRect = true;
    // The rectangle of the window when it is not maximised, so that a maximised window also leaves
    // a usable normal size.
    state.rect = normalGeometry();
    const QList<int> sizes = m_splitter->sizes();
    // A pane pushed shut has size 0 and is saved as 50, so it can be seen at the next start. The
    // 245 counts only if the splitter gives no sizes.
    state.leftCx = qMax(50, sizes.value(0, 245));
    state.leftCy = qMax(50, m_leftSplitter->sizes().value(1, OstviewRules::ViewerState::kDefaultLeftCy));
    state.thmbSize = m_pRight->m_wndSlider->value();
    state.order = m_order;
    state.orderAsc = m_orderAsc;
    state.disp = m_disp;
    state.dispSankou = m_dispSankou;
    state.Save(g_regUser, isMinimized());
}

void COstviewFrame::closeEvent(QCloseEvent* event)
{
    // Saved while the window is still on the screen, so that its state and the splitter sizes are
    // those the user last saw.
    SaveState();
    m_pRight->m_wndList.ExitWaitThread(0);
    QMainWindow::closeEvent(event);
}
