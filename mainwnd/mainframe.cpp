/*
 * Builds the main window from a left and a right frame in a splitter, a side pane and a bottom
 * bar, and routes the program's commands. Menu choices, accelerator keys and posted command events
 * meet in OnCommand, which runs the handler stored in m_handlers if IsCommandEnabled agrees. The
 * current tab (0 library, 1 unsorted, 2 search results) decides which tree, filter and view
 * variables apply. CreateAndShow must run LoadFrame before the window is used; the first show
 * restores the saved view state, and closing saves it.
 */
#include "mainframe.h"

#include "albummailcommands.h"
#include "appmsgbox.h"
#include "apppaths.h"
#include "codec.h"
#include "colorref.h"
#include "commandids.h"
#include "cselect.h"
#include "datetime.h"
#include "drawhelpers.h"
#include "filehelpers.h"
#include "foldercommandhandler.h"
#include "foldercommands.h"
#include "folderentries.h"
#include "framedown.h"
#include "imagefileinfo.h"
#include "imagehelpers.h"
#include "infocommandhandler.h"
#include "librarycommandhandler.h"
#include "mainmenus.h"
#include "pendingimports.h"
#include "photocommandhandler.h"
#include "photoeditcommands.h"
#include "photoimporter.h"
#include "photowriteback.h"
#include "projectstore.h"
#include "qzcommand.h"
#include "qzmenubarstyle.h"
#include "qzmenubutton.h"
#include "qzprogressctrl.h"
#include "qzsizegrip.h"
#include "qzskinbitmap.h"
#include "qzsliderctrl.h"
#include "qzsplitter.h"
#include "qztabctrl.h"
#include "qztooltipctrl.h"
#include "refdrawingview.h"
#include "rightframe.h"
#include "settings.h"
#include "tovikopendlg.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextEdit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kMinWidth = 600, kMinHeight = 480;
constexpr int kResultNameBytes = 253; // the file-name field of a listed file
constexpr int kSidePaneWidth = 153;
// The strip below the panes: the bottom bar starts 74 pixels above the lower edge and is 66 high,
// which leaves 4 pixels over it and 8 under it.
constexpr int kBottomSpace = 78;

// The client area: the skin colour behind the panes.
class FrameClient : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter dc(this);
        FillBackground(&dc, g_crSkin1);
    }
};

// The menu bar: after its own painting, the strip right of the last menu and the line under the whole bar
// get the items' gradient.
class FrameMenuBar : public QMenuBar
{
public:
    using QMenuBar::QMenuBar;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QMenuBar::paintEvent(event);
        // Start values for a bar without a valid item: the gradient then covers the full width
        // from the top, and the line takes the last pixel row, height() - 1.
        int right = 0, top = 0, bottom = height() - 2;
        for (QAction* action : actions()) {
            const QRect item = actionGeometry(action);
            if (item.isValid()) {
                right = qMax(right, item.x() + item.width());
                top = item.y();
                bottom = item.y() + item.height() - 1;
            }
        }
        QPainter dc(this);
        PaintMenuBarItemBackground(&dc, QRect(right, top, width() - right, bottom - top + 1));
        dc.setPen(QColor(119, 119, 119));
        dc.drawLine(0, bottom + 1, width() - 1, bottom + 1);
    }
};

// Whether the focused widget is a text editor that takes plain keys for itself (the label editor of a
// tree and the editor of a grid cell are such editors too).
bool IsEditorFocused(QWidget* focus)
{
    // The parents are searched too, because the focus can sit on an inner part of an editor, such
    // as the line edit within a spin box.
    for (QWidget* w = focus; w; w = w->parentWidget()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
            return true;
        // A combo that is not editable takes no text, so plain-key commands stay available while
        // it has the focus.
        if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->isEditable())
            return true;
    }
    return false;
}

} // namespace

CMainFrame::CMainFrame(CProjectStore* store, QWidget* parent) : QMainWindow(parent), m_pStore(store)
{
    setMinimumSize(kMinWidth, kMinHeight);
    RegisterHandlers();
    // No pointer to these objects is kept here. LoadFrame looks the info handler up with
    // findChild, so that one has to be a child of the frame.
    new CPhotoCommandHandler(this);
    new CFolderCommandHandler(this);
    new CInfoCommandHandler(this);
    new CPhotoEditCommands(this);
    new CLibraryCommandHandler(this);
}

CMainFrame::~CMainFrame()
{
    // The filter goes first, so that no key press is routed to panes that are being torn down.
    qApp->removeEventFilter(this);
    // The list's loader stops before the panes go.
    if (m_pRightFrame)
        m_pRightFrame->m_wndList.DeleteAllItems();
}

CMainFrame* CMainFrame::CreateAndShow(CProjectStore* store)
{
    // If LoadFrame fails halfway, the unique_ptr destroys the partly built frame and the caller
    // gets null.
    auto frame = std::make_unique<CMainFrame>(store);
    if (!frame->LoadFrame())
        return nullptr;
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    return frame.release(); // from here the window frees itself when closed
}

bool CMainFrame::LoadFrame()
{
    setMenuBar(new FrameMenuBar(this));
    menuBar()->setStyle(new QZMenuBarStyle);
    // setStyle does not take ownership of the style; with the menu bar as its parent it is freed
    // together with the bar.
    menuBar()->style()->setParent(menuBar());
    BuildMainMenu(menuBar(), MainMenu::Library);
    // The connection is to the bar itself, not to its menus, so it still holds after
    // SwitchMainMenu has filled the bar anew. Each item carries its command id as action data.
    connect(menuBar(), &QMenuBar::triggered, this, [this](QAction* a) { OnCommand(a->data().toInt()); });
    setWindowIcon(QIcon(LoadIconById(128, 32, 32)));

    m_pClient = new FrameClient(this);
    setCentralWidget(m_pClient);

    m_wndSplitter = new QZSplitter(Qt::Horizontal, m_pClient);
    m_wndSplitter->SetBarColor(g_crSkin1, 1, 0);
    m_pLeftFrame = new CLeftFrame;
    m_pLeftFrame->SetHost(this);
    m_pLeftFrame->SetStore(m_pStore);
    if (!m_pLeftFrame->Create(QRect(0, 0, 50, 50), m_wndSplitter, 0))
        return false;
    m_pRightFrame = new CRightFrame;
    m_pRightFrame->SetHost(this);
    m_pRightFrame->SetStore(m_pStore);
    m_pRightFrame->m_wndList.m_pHost = this;
    if (!m_pRightFrame->Create(QRect(0, 0, 200, 100), m_wndSplitter, 0))
        return false;
    m_wndSplitter->addWidget(m_pLeftFrame);
    m_wndSplitter->addWidget(m_pRightFrame);
    // Index 1 is the right frame, so both widgets must have been added by now. When the window
    // grows, the right frame takes the extra width and the left one keeps its own.
    m_wndSplitter->setStretchFactor(1, 1);
    m_wndSplitter->setChildrenCollapsible(false);
    m_pLeftFrame->m_pRightFrame = m_pRightFrame;
    ConnectDropTargets();

    m_pRefView = new CRefDrawingView;
    if (!m_pRefView->Create(m_pClient, &m_pRightFrame->m_wndList, m_pStore))
        return false;
    // Each change of the current photo refreshes the side pane; UpdateRefPane itself drops the
    // call when the pane is hidden or another tab is open.
    connect(&m_pRightFrame->m_wndList, &QZImageList::currentChanged, this, [this] { UpdateRefPane(); });
    if (auto* info = findChild<CInfoCommandHandler*>())
        info->AttachPane(m_pRefView);

    m_pFrameDown = new CFrameDown;
    if (!m_pFrameDown->Create(&g_skin107, 0, QRect(5, 0, 400, 66), m_pClient, this))
        return false;
    m_pSelect = new CSelect(m_pClient);
    m_pSelect->hide();
    m_pSelect->m_pSource = &m_pRightFrame->m_wndList;
    m_pSelect->m_pStore = m_pStore;
    // When the selection pane closes, the splitter has to be laid out again to take back the
    // width.
    m_pSelect->m_onClosed = [this] { RecalcLayout(); };
    m_pSelect->m_importPending = [this] { ImportPendingFiles(0); };
    m_pSelect->m_pRefPane = m_pRefView;
    m_wndSizeGrip = new QZSizeGrip;
    m_wndSizeGrip->m_clrBack = g_crSkin1;
    m_wndSizeGrip->Create(m_pClient, 0);

    m_ContextMenu = BuildPopupMenu(MainMenu::Context, this);
    // Each context menu pops up on its own: its choices come to the frame directly.
    for (QAction* sub : m_ContextMenu->actions())
        if (sub->menu())
            connect(sub->menu(), &QMenu::triggered, this,
                    [this](QAction* a) { OnCommand(a->data().toInt()); });
    // Starting values for display, order and zoom, set once the list, slider and menus they touch
    // exist. LoadWindowState replaces them with the saved ones at the first show.
    OnCommand(ID_VIEW_TITLE);
    SetSortOrder(0, 1);
    UpdateZoomMenu();

    m_wndToolTip = new QZToolTipCtrl(this);
    for (QZIconButton* b : m_pRightFrame->m_buttons)
        m_wndToolTip->AddTool(reinterpret_cast<QWidget*>(b), nullptr);
    for (QZIconButton* b : m_pLeftFrame->m_buttons)
        m_wndToolTip->AddTool(reinterpret_cast<QWidget*>(b), nullptr);

    // Posted commands come back to the frame here and pass the same OnCommand check as a menu
    // choice.
    InstallCommandHandler(this, [this](const QZCommandEvent& e) {
        OnCommand(e.id());
        return true;
    });
    // Installed on the application, the filter sees the events of every widget, dialogs included,
    // so eventFilter has to sort out for itself which keys belong to this window.
    qApp->installEventFilter(this);
    RegisterAlbumAndMailCommands(this);
    SetTitle();
    resize(1024, 720);
    RecalcLayout();
    return true;
}

void CMainFrame::SetTitle()
{
    const QString name = m_pStore ? m_pStore->m_info.ProjectName : QString();
    const QString standard = m_pStore ? m_pStore->m_info.StandardName : QString();
    // One arg call with all three strings replaces the places in a single pass, so a "%2" inside a
    // project name is left as it is.
    setWindowTitle(QStringLiteral("%1 - %2 %3").arg(kProductTitle, name, standard));
}

// ---- layout ----------------------------------------------------------------------------------

void CMainFrame::RecalcLayout()
{
    // Resize events can arrive while LoadFrame is still creating the parts; until these four exist
    // there is nothing to lay out.
    if (!m_wndSplitter || !m_pClient || !m_pFrameDown || !m_wndSizeGrip)
        return;
    const int cx = m_pClient->width(), cy = m_pClient->height();
    // isHidden asks whether the pane itself is switched off. isVisible would also be false while
    // the whole frame is not on the screen, and the layout would then leave no room for the pane.
    const bool selectPane = m_pSelect && !m_pSelect->isHidden();
    const bool sidePane = IsRefPaneVisible() || selectPane;
    // With a client area of 1024 x 700 and a side pane, the splitter runs from x = 2 to 866 and is
    // 622 high, and the pane takes 868 to 1021. Without a side pane the splitter is 1020 wide.
    m_wndSplitter->setGeometry(2, 0, sidePane ? cx - 160 : cx - 4, qMax(0, cy - kBottomSpace));
    if (m_pRefView)
        m_pRefView->setGeometry(cx - 156, 0, kSidePaneWidth, qMax(0, cy - kBottomSpace));
    if (selectPane)
        m_pSelect->setGeometry(cx - 156, 0, kSidePaneWidth, qMax(0, cy - kBottomSpace));
    m_pFrameDown->setGeometry(5, cy - 74, qMax(0, cx - 11), 66);
    m_wndSizeGrip->Reposition(nullptr);
}

bool CMainFrame::IsRefPaneVisible() const
{
    return m_pRefView && !m_pRefView->isHidden();
}

void CMainFrame::ShowRefPane()
{
    // Both side panes use the same rectangle, so this one stays closed while the selection pane is
    // open.
    if (!m_pRefView || (m_pSelect && !m_pSelect->isHidden()))
        return;
    m_pRefView->Clear();
    m_pRefView->ShowPhoto(GetSelectedFolder(0), m_pRightFrame->m_wndList.CurrentItem());
    m_pRefView->show();
    m_bDispSankou = 1;
    RecalcLayout();
}

void CMainFrame::OnRefPaneClosed()
{
    // Closing the pane on the library tab is remembered as the wish to keep it closed. On another
    // tab the flag stays, so that the pane can return with the library tab.
    if (GetCurTab() == 0)
        m_bDispSankou = 0;
    RecalcLayout();
}

void CMainFrame::UpdateRefPane()
{
    if (IsRefPaneVisible() && GetCurTab() == 0)
        m_pRefView->ShowPhoto(GetSelectedFolder(0), m_pRightFrame->m_wndList.CurrentItem());
}

void CMainFrame::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    RecalcLayout();
}

void CMainFrame::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Restoring waits for the first show, and later shows, for example after minimising, skip it.
    // The flag is set before loading, so a show event raised by LoadWindowState itself does not
    // load a second time.
    if (!m_bStateLoaded && m_wndSplitter) {
        m_bStateLoaded = true;
        LoadWindowState();
    }
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    // The state is read from the trees, slider and splitter, so it is saved before the list is
    // emptied and the window closes.
    SaveWindowState();
    if (m_pRightFrame)
        m_pRightFrame->m_wndList.DeleteAllItems();
    QMainWindow::closeEvent(event);
}

// ---- keys ------------------------------------------------------------------------------------

int CMainFrame::CommandForKey(QKeyCombination key, QWidget* focus) const
{
    // A key without a command, or whose command is disabled at the moment, gives 0; the filter
    // then lets it through to the focused widget.
    const int id = AcceleratorCommand(key);
    if (!id || !IsCommandEnabled(id))
        return 0;
    // Plain keys belong to a text editor while it has the focus.
    if (IsEditingKey(key) && IsEditorFocused(focus))
        return 0;
    return id;
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        QWidget* focus = QApplication::focusWidget();
        // One key press can pass this filter several times, for the native window and for each
        // parent an ignored event climbs to. Accepting just the focused widget, or the frame when
        // nothing has the focus, makes one press run one command. Keys of other windows fail the
        // window() test.
        if (widget && widget->window() == this && (widget == focus || (!focus && widget == this))) {
            auto* key = static_cast<QKeyEvent*>(event);
            // The panes take their own keys before the frame's table (Delete in a tree is the folder's).
            if (m_pLeftFrame && m_pLeftFrame->PreTranslateKey(widget, key))
                return true;
            if (m_pRefView && m_pRefView->PreTranslateKey(widget, key))
                return true;
            // While the selection pane is open its keys come before the frame's.
            if (m_pSelect && m_pSelect->TranslateKey(key->keyCombination()))
                return true;
            if (const int id = CommandForKey(key->keyCombination(), widget)) {
                OnCommand(id);
                return true;
            }
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// ---- commands --------------------------------------------------------------------------------

void CMainFrame::RegisterCommand(int id, std::function<void()> handler)
{
    // A later registration for the same id replaces the earlier handler. The menus are refreshed
    // because an item without a handler is greyed, and this one may just have got its first.
    m_handlers[id] = std::move(handler);
    UpdateMenuStates();
}

bool CMainFrame::IsCommandEnabled(int id) const
{
    if (!m_handlers.count(id))
        return false;
    // Moving a photo up or down changes the registration order, so it needs the library tab with
    // that order (mode 0) showing. SetSortOrder refreshes the menus for this reason.
    if (id == ID_PHOTO_MOVE_UP || id == ID_PHOTO_MOVE_DOWN)
        return GetCurTab() == 0 && m_nOrder == 0;
    // The jump leads from a search result to its folder; the other tabs show folders.
    if (id == ID_SEARCH_JUMP)
        return GetCurTab() == 2;
    // Search results stand in no folder of a tree: the folder commands and the move have nothing to act on.
    if (id == ID_VIEW_REMAKE_THUMBNAILS || id == ID_FOLDER_NEW || id == ID_FOLDER_DELETE ||
        id == ID_FOLDER_RENAME || id == ID_PHOTO_MOVE)
        return GetCurTab() != 2;
    // A library folder is backed up and restored; the other tabs grey the item.
    if (id == ID_FILE_BACKUP || id == ID_FOLDER_RESTORE)
        return GetCurTab() == 0;
    if (id == ID_TOOL_ALBUM_VIEWER || id == ID_TOOL_ALBUM_EDIT)
        return m_pFrameDown && m_pFrameDown->CanStartAlbumProgram(id);
    return true;
}

void CMainFrame::OnCommand(int id)
{
    // Checked here as well as in the menus, because posted events and direct calls such as
    // MoveSelectedPhoto do not go through a greyed item.
    if (!IsCommandEnabled(id))
        return;
    m_handlers[id]();
    ShowStoreErrors(); // what the command's own steps did not show
}

void CMainFrame::ShowStoreErrors()
{
    if (m_pStore)
        AppMsgBox(this, m_pStore->TakeErrors());
}

void CMainFrame::PostCommand(int id)
{
    ::PostCommand(this, id, 0, nullptr);
}

void CMainFrame::RegisterHandlers()
{
    // The loop relies on the display ids being consecutive, in the order of the list's forms;
    // OnDisplayCommand gets the form by subtracting the first id. The id is captured by value, so
    // each handler keeps its own.
    for (int id = ID_VIEW_PHOTO_ONLY; id <= ID_VIEW_DETAILS; ++id)
        m_handlers[id] = [this, id] { OnDisplayCommand(id); };
    // An ascending value of -1 keeps the direction in use; likewise a mode of -1 in the toggle
    // below keeps the mode.
    for (int mode = 0; mode <= 4; ++mode)
        m_handlers[SortModeCommand(mode)] = [this, mode] { SetSortOrder(mode, -1); };
    m_handlers[ID_SORT_DESCENDING] = [this] {
        // The direction toggles; the menu's check mark may have flipped already.
        int ascending = 1;
        m_pRightFrame->m_wndList.GetSortOrder(&ascending);
        SetSortOrder(-1, ascending ? 0 : 1);
    };
    for (int id = ID_SIZE_SMALLEST; id <= ID_SIZE_LARGEST; ++id)
        m_handlers[id] = [this, id] { OnSizeCommand(id); };
    m_handlers[ID_VIEW_REFRESH] = [this] { RefreshAll(); };
    // The selection pane's jobs; the slide show has none and stays greyed.
    // Photo pages print each photo once, so the print pane shows no copy counters.
    m_handlers[ID_FILE_PRINT] = [this] { OpenSelectPane(CSelect::ModePrint, 0); };
    m_handlers[ID_FILE_PRINT_INDEX] = [this] { OpenSelectPane(CSelect::ModeIndexPrint, 1); };
    m_handlers[ID_PHOTO_PANORAMA] = [this] { OpenSelectPane(CSelect::ModePanorama, 0); };
    // The bottom bar starts the album programs.
    for (int id : {ID_TOOL_ALBUM_VIEWER, ID_TOOL_ALBUM_EDIT})
        m_handlers[id] = [this, id] { ::PostCommand(m_pFrameDown, id, 0, nullptr); };
    // Information and rotation are carried out by the right frame, so the menu items are passed on
    // under the ids of its own commands.
    m_handlers[ID_VIEW_PHOTO_INFO] = [this] { ::PostCommand(m_pRightFrame, ID_VIEW_PHOTO_INFO, 0, nullptr); };
    m_handlers[ID_PHOTO_ROTATE_LEFT] = [this] {
        ::PostCommand(m_pRightFrame, CRightFrame::IDC_ROTATE_LEFT, 0, nullptr);
    };
    m_handlers[ID_PHOTO_ROTATE_RIGHT] = [this] {
        ::PostCommand(m_pRightFrame, CRightFrame::IDC_ROTATE_RIGHT, 0, nullptr);
    };
    m_handlers[ID_APP_EXIT] = [this] { close(); };
}

void CMainFrame::SetCheck(int id, bool checked)
{
    // The same command can stand in the menu bar and in the right frame's view menu; both marks
    // are set together so that they agree.
    for (QWidget* menu : {static_cast<QWidget*>(menuBar()),
                          static_cast<QWidget*>(m_pRightFrame ? m_pRightFrame->m_pViewMenu : nullptr)}) {
        if (QAction* action = FindCommand(menu, id)) {
            action->setCheckable(true);
            action->setChecked(checked);
        }
    }
}

bool CMainFrame::IsCommandChecked(int id) const
{
    QAction* action = FindCommand(menuBar(), id);
    return action && action->isChecked();
}

void CMainFrame::UpdateMenuStates()
{
    // Goes down through the submenus. An entry that opens a submenu is not greyed itself, just the
    // commands inside it. The null check covers the context menu, which does not exist until
    // LoadFrame builds it.
    std::function<void(QWidget*)> walk = [&](QWidget* menu) {
        if (!menu)
            return;
        for (QAction* action : menu->actions()) {
            if (action->menu())
                walk(action->menu());
            else if (!action->isSeparator())
                action->setEnabled(IsCommandEnabled(action->data().toInt()));
        }
    };
    walk(menuBar());
    walk(m_ContextMenu);
    // The bottom bar's buttons follow the same rule as the menu items, so the two cannot disagree.
    if (m_pFrameDown)
        m_pFrameDown->UpdateButtons([this](int id) { return IsCommandEnabled(id); });
    if (m_pLeftFrame)
        m_pLeftFrame->UpdateFolderButtons();
}

QMenu* CMainFrame::ContextMenu(int sub)
{
    if (!m_ContextMenu)
        return nullptr;
    // value() gives null for an index outside the menu, so a wrong sub ends in a null result
    // instead of a failed access.
    QAction* action = m_ContextMenu->actions().value(sub);
    return action ? action->menu() : nullptr;
}

// ---- view state ------------------------------------------------------------------------------

void CMainFrame::OnDisplayCommand(int id)
{
    auto& list = m_pRightFrame->m_wndList;
    const bool library = GetCurTab() == 0;
    // The details form belongs to the library tab; elsewhere the date form takes its place, and
    // the check marks below follow the replaced id.
    if (id == ID_VIEW_DETAILS && !library)
        id = ID_VIEW_DATE_CATEGORY;
    const int form = id - ID_VIEW_PHOTO_ONLY;
    if (id == ID_VIEW_DETAILS) {
        m_nDisp = 4;
        list.SetSelZoom(1.0f, 1);
    } else {
        (library ? m_nDisp : m_nDispMi) = form + 1;
        list.SetSelZoom(g_appIni.ActZoom ? 1.8f : 1.0f, 0);
        list.SetSelZoomSize(350, 350, 1);
    }
    list.SetDisplayMode(form);
    m_pRightFrame->m_wndDisplay->SetCurItem(form);
    for (int other = ID_VIEW_PHOTO_ONLY; other <= ID_VIEW_DETAILS; ++other)
        SetCheck(other, other == id);
}

void CMainFrame::SetSortOrder(int mode, int ascending)
{
    auto& list = m_pRightFrame->m_wndList;
    int currentAscending = 1;
    // Negative arguments are filled in from the list's present order. A list that reports a
    // negative mode counts as mode 0, registration order.
    const int currentMode = list.GetSortOrder(&currentAscending);
    if (mode < 0)
        mode = currentMode < 0 ? 0 : currentMode;
    if (ascending < 0)
        ascending = currentAscending;
    if (GetCurTab() == 0) {
        m_pRightFrame->SetReorderButtonsVisible(mode == 0);
        // Mode and direction share one number, the sign standing for the direction: mode 3
        // descending is kept as -3, and SwitchMainMenu turns that back into mode 3 with ascending
        // 0.
        m_nOrder = ascending ? mode : -mode;
        m_pRightFrame->m_wndOrder->SetCurItem(mode);
    } else {
        m_pRightFrame->SetReorderButtonsVisible(false);
        m_nOrderMi = ascending ? mode : -mode;
        // Outside the library tab the order box is indexed differently: mode 2 is entry 1, mode 4
        // is entry 2, and the other modes show entry 0.
        m_pRightFrame->m_wndOrder->SetCurItem(mode == 2 ? 1 : (mode == 4 ? 2 : 0));
    }
    SetCheck(ID_SORT_REGISTRATION, mode == 0);
    for (int m = 1; m <= 4; ++m)
        SetCheck(SortModeCommand(m), mode == m);
    SetCheck(ID_SORT_DESCENDING, !ascending);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    list.SetSortOrder(mode, ascending, 1);
    QGuiApplication::restoreOverrideCursor();
    // Must come after m_nOrder has changed, since the move-up and move-down commands are enabled
    // by its value.
    UpdateMenuStates();
}

void CMainFrame::OnSizeCommand(int id)
{
    m_pRightFrame->m_wndSlider->setValue(ZoomSliderPosition(id));
    UpdateZoomMenu();
    // The step is read back from the slider instead of being computed again, so list and slider
    // work with the same value even if the slider limits it.
    m_pRightFrame->m_wndList.SetZoomStep(m_pRightFrame->m_wndSlider->value());
}

void CMainFrame::UpdateZoomMenu()
{
    const int checked = ZoomMenuCommand(m_pRightFrame->m_wndSlider->value());
    for (int id = ID_SIZE_SMALLEST; id <= ID_SIZE_LARGEST; ++id)
        SetCheck(id, id == checked);
}

void CMainFrame::SwitchMainMenu(int menu)
{
    // Tested before m_nMenu is overwritten: the current photo is noted when the library menu is
    // being left, not when switching between the other menus.
    if (m_nMenu == MainMenu::Library)
        m_nSavedFocus = m_pRightFrame->m_wndList.CurrentItem();
    m_nMenu = menu;
    // Filling the bar anew brings new actions, so the check marks and enabled states have to be
    // set again; the calls at the end of this method do that.
    BuildMainMenu(menuBar(), menu);
    int form, order;
    if (menu == MainMenu::Library) {
        form = m_nDisp;
        order = m_nOrder;
        m_pRightFrame->SetViewMenu(MainMenu::ViewLibrary);
        if (m_bDispSankou)
            ShowRefPane();
    } else {
        form = m_nDispMi;
        order = m_nOrderMi;
        m_pRightFrame->SetViewMenu(MainMenu::ViewOther);
        // The pane belongs to the library tab: it comes back with it.
        if (IsRefPaneVisible()) {
            m_pRefView->hide();
            m_bDispSankou = 1;
            RecalcLayout();
        }
    }
    // The tab itself must already have changed by now. OnDisplayCommand and SetSortOrder choose
    // between the library variables and the others by GetCurTab, and with the old tab they would
    // write to the wrong pair.
    if (form >= 1 && form <= 4)
        OnDisplayCommand(DisplayFormCommand(form - 1));
    SetSortOrder(qAbs(order), order >= 0 ? 1 : 0);
    UpdateZoomMenu();
    UpdateMenuStates();
}

void CMainFrame::LoadWindowState()
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    MainViewState state;
    state.Load(g_regUser);
    if (state.zoomed) {
        showMaximized();
    } else if (state.haveRect) {
        const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
        const QSize full = screen ? screen->size() : QSize(1920, 1080);
        // The saved rectangle may come from a larger screen; PullInside fits it to the present
        // one, or to an assumed 1920 x 1080 when no screen is reported.
        setGeometry(MainViewState::PullInside(state.rect, full));
    }
    // Leaves the right pane at least 100 pixels. With a splitter 1020 wide and a left width of 250
    // the parts are 250 and 770; with one of just 200 the total becomes 350 and the parts 250 and
    // 100.
    const int total = qMax(m_wndSplitter->width(), state.leftCx + 100);
    m_wndSplitter->setSizes({state.leftCx, total - state.leftCx});
    m_pLeftFrame->SetRowHeight(state.leftCy);

    if (state.curLibDir.size() > 2 && GetCurTab() == 0) {
        // The tree has to be filled before the saved folder can be looked up in it. If the folder
        // no longer exists, no item is found and the selection is left alone.
        m_pLeftFrame->FillTrees();
        QString relative = state.curLibDir;
        relative.replace('\\', '/');
        CPhotoLibTree& tree = m_pLeftFrame->m_treeLibrary;
        if (QTreeWidgetItem* item = tree.FindItemByPath(tree.RootItem(), relative))
            tree.setCurrentItem(item);
    }
    m_pRightFrame->m_wndSlider->setValue(state.thmbSize);
    m_pRightFrame->m_wndList.SetZoomStep(state.thmbSize);
    UpdateZoomMenu();
    m_nOrder = state.orderAsc ? state.order : -state.order;
    SetSortOrder(state.order, state.orderAsc ? 1 : 0);
    // For the other tabs the order is just noted here; SwitchMainMenu applies it when one of them
    // is opened.
    m_nOrderMi = state.orderMiAsc ? state.orderMi : -state.orderMi;
    if (state.disp >= 1 && state.disp <= 4)
        OnDisplayCommand(DisplayFormCommand(state.disp - 1));
    // Assigned after OnDisplayCommand, which writes one of these two variables itself; this way
    // both end with the saved values.
    m_nDisp = state.disp;
    m_nDispMi = state.dispMi;
    m_bDispSankou = state.dispSankou;
    if (m_bDispSankou)
        OnCommand(ID_VIEW_REF_DRAWINGS);
    QGuiApplication::restoreOverrideCursor();
}

void CMainFrame::SaveWindowState()
{
    // The first close decides: a second close event writes nothing. Without a right frame the
    // window was not fully built and there is no state to read.
    if (m_bStateSaved || !m_pRightFrame)
        return;
    m_bStateSaved = true;
    MainViewState state;
    state.zoomed = isMaximized() ? 1 : 0;
    state.haveRect = true;
    state.rect = geometry();
    state.leftCx = m_wndSplitter->sizes().value(0);
    state.leftCy = m_pLeftFrame->RowHeight();
    state.tab = GetCurTab();
    QString folder;
    CPhotoLibTree& library = m_pLeftFrame->m_treeLibrary;
    // Saved relative to the tree's root, the form in which LoadWindowState passes it to
    // FindItemByPath.
    if (library.currentItem() && library.GetSelectedPath(&folder, 0))
        state.curLibDir = folder;
    CPhotoLibTree& unsorted = m_pLeftFrame->m_treeUnsorted;
    if (unsorted.currentItem() && unsorted.GetSelectedPath(&folder, 1))
        state.curFolder = folder;
    state.thmbSize = m_pRightFrame->m_wndSlider->value();
    // The signed order is split into a mode and a direction for storage: -3 is saved as 3 with
    // orderAsc false.
    state.order = qAbs(m_nOrder);
    state.orderAsc = m_nOrder >= 0;
    state.orderMi = qAbs(m_nOrderMi);
    state.orderMiAsc = m_nOrderMi >= 0;
    state.disp = m_nDisp;
    state.dispMi = m_nDispMi;
    state.dispSankou = m_bDispSankou;
    state.Save(g_regUser, isMinimized());
}

void CMainFrame::ShowProgress(bool show, int pos, int range)
{
    if (!isActiveWindow())
        activateWindow();
    QZProgressCtrl* bar = m_pFrameDown->m_wndProgress;
    bar->SetRange32(qBound(0, pos, 0xFFFF), qBound(0, range, 0xFFFF));
    bar->SetPos(pos);
    bar->setVisible(show);
    if (show)
        bar->Refresh(1);
    // Besides repainting, this delivers waiting input and posted commands, so a caller has to
    // expect other handlers to run before ShowProgress returns.
    QCoreApplication::processEvents();
}

void CMainFrame::StepProgress(int pos)
{
    m_pFrameDown->m_wndProgress->SetPos(pos);
}

// ---- folders ---------------------------------------------------------------------------------

int CMainFrame::GetCurTab() const
{
    return m_pLeftFrame ? m_pLeftFrame->GetCurTab() : 0;
}

QString CMainFrame::GetSelectedFolder(int tab) const
{
    // Search results belong to no tree, so tabs above 1 give an empty string, as does a tree
    // without a current item. Callers take empty as "no folder".
    if (!m_pLeftFrame || tab > 1)
        return QString();
    const CPhotoLibTree& tree = tab == 0 ? m_pLeftFrame->m_treeLibrary : m_pLeftFrame->m_treeUnsorted;
    QString folder;
    if (!tree.currentItem() || !tree.GetSelectedPath(&folder, 1))
        return QString();
    return folder;
}

int CMainFrame::ShowFolder(const QString& folder, int focus)
{
    auto& list = m_pRightFrame->m_wndList;
    if (m_pRefView)
        m_pRefView->Clear();
    if (GetCurTab() != 0) {
        list.LoadPhotoFolder(folder, 1, nullptr, 0, 1);
    } else {
        // The category filter applies to the library tab alone. An inactive filter is passed as
        // null, and the folder is then loaded without one.
        const CategoryFilter filter = m_pRightFrame->CurrentFilter();
        list.LoadPhotoFolder(folder, 1, filter.active ? &filter : nullptr, 1, 1);
    }
    // A focus of -1, or one past the end because the folder now holds fewer photos, leaves the
    // selection as the load made it.
    if (focus >= 0 && focus < list.GetItemCount()) {
        list.SetCurSel(focus, 1);
        list.EnsureVisible(focus);
    }
    UpdateRefPane();
    m_pRightFrame->m_nLastCurrent = -2;
    m_pRightFrame->DrawStatusLine();
    m_pRightFrame->update();
    return list.GetItemCount();
}

void CMainFrame::OnCategoryChanged()
{
    const QString folder = GetSelectedFolder(0);
    // ShowFolder reads the new filter by itself. No focus is passed, because the old index would
    // point at a different photo under the new filter.
    if (!folder.isEmpty())
        ShowFolder(folder, -1);
}

void CMainFrame::ClearPhotoList()
{
    if (m_pRefView)
        m_pRefView->Clear();
    m_pRightFrame->m_wndList.DeleteAllItems();
    m_pRightFrame->DrawStatusLine();
}

void CMainFrame::ShowSearchResults()
{
    auto& list = m_pRightFrame->m_wndList;
    // The loader is ended before the items it works on are deleted; StartThread at the end of the
    // method starts it again for the new ones.
    list.ExitWaitThread(0);
    list.DeleteAllItems();
    list.m_bProjectMode = 0;
    {
        // A search may list thousands: one pause of the loader and one layout for all of them.
        const QZImageList::LoaderPause pause(&list);
        list.SetRedraw(0);
        CFolderEntries entries;
        for (const PhotoSearchResult& result : std::as_const(m_SearchResults)) {
            QZImageListItem item;
            item.path = result.path;
            // The file's name, date and size show and sort the item, from one look at its directory
            // entry; a managed photo keeps its record's row so the photo commands reach the record.
            qint64 size = 0;
            FILETIME written;
            // A file that cannot be read still gets its item, just without name, date and size.
            if (entries.ReadFile(result.path, &size, &written)) {
                auto info = std::make_shared<_IMGFILEINFO>();
                info->fileName = Sjis::Truncate(GetPathFileName(result.path), kResultNameBytes);
                info->lastWriteTime = written;
                // No picture is opened here, so the file's write time also serves as shooting and
                // storing time.
                info->shootingTime = info->storingTime = written;
                // The field is an int, so larger sizes are capped: a file of 3 GB is listed with
                // 2147483647 bytes.
                info->fileSize = int(qMin<qint64>(size, INT_MAX));
                item.extra = info;
            }
            // The value -1 marks an item without a record in the store; WriteBackEditedPhoto tests
            // for it before it updates a row.
            item.userValue = m_pStore && result.managed ? SearchResultRow(result) : -1;
            list.AddItem(&item, nullptr);
        }
        list.SetRedraw(1);
    }
    list.StartThread();
    m_pRightFrame->DrawStatusLine();
}

int CMainFrame::SearchResultRow(const PhotoSearchResult& result) const
{
    // The rows have not moved since the search unless photos were added, moved or deleted meanwhile.
    const QList<_PHOTODATA>& photos = m_pStore->Photos();
    // The remembered row counts only if it still holds the same file name. If a record before row
    // 12 was deleted, the photo now stands at 11, the name at 12 differs, and FindPhoto searches
    // for it.
    if (result.row >= 0 && result.row < photos.size() &&
        photos.at(result.row).FileName == result.record.FileName)
        return result.row;
    return m_pStore->FindPhoto(result.record.FileName);
}

void CMainFrame::ForgetMissingResults()
{
    CFolderEntries entries;
    m_SearchResults.removeIf(
        [&entries](const PhotoSearchResult& result) { return !entries.Exists(result.path); });
}

void CMainFrame::ReloadCurrentFolder(bool full)
{
    if (full) {
        RefreshAll();
        return;
    }
    const int tab = GetCurTab();
    if (tab > 1) {
        // Photos deleted or moved away from the results leave them.
        ForgetMissingResults();
        ShowSearchResults();
        return;
    }
    // Noted before the list is loaded again, so that the same position can be selected afterwards.
    const int focus = m_pRightFrame->m_wndList.CurrentItem();
    const QString folder = GetSelectedFolder(tab);
    if (folder.isEmpty())
        ClearPhotoList();
    else
        ShowFolder(folder, focus);
}

void CMainFrame::RefreshAll()
{
    const int tab = GetCurTab();
    auto& list = m_pRightFrame->m_wndList;
    // The index and the relative path are both read first, because reloading the tree and clearing
    // the list below lose them.
    const int focus = list.CurrentItem();
    CPhotoLibTree& tree = tab == 0 ? m_pLeftFrame->m_treeLibrary : m_pLeftFrame->m_treeUnsorted;
    QString relative;
    const bool selected = tree.currentItem() && tree.GetSelectedPath(&relative, 0);
    const QString root = tab == 0 ? (m_pStore ? m_pStore->GetFolder(1) : QString()) : g_appIni.UnsortedDir;
    {
        // Setting the selection while the tree loads would otherwise send its change signals; the
        // photos are loaded once, by ShowFolder further down.
        const QSignalBlocker block(&tree);
        tree.LoadFolderTree(root, selected ? relative : QString(), 1);
    }
    ClearPhotoList();
    if (selected) {
        ShowFolder(GetSelectedFolder(tab == 0 ? 0 : 1), -1);
        if (focus >= 0 && focus < list.GetItemCount()) {
            list.SetCurSel(focus, 1);
            list.EnsureVisible(focus);
        }
    }
    m_pLeftFrame->CountTree(&tree);
}

void CMainFrame::ShowPreview(const QString& path)
{
    CImageWnd& preview = m_pLeftFrame->m_wndPreview;
    if (path.isEmpty())
        preview.SetBitmap(nullptr, 1);
    else
        preview.LoadImageFile(path, 0, nullptr);
}

int CMainFrame::RenameFolderOnDisk(const QString& newPath, const QString& oldPath, bool isProject)
{
    QString to = newPath, from = oldPath;
    // Without this, GetPathFileName would find nothing behind a closing backslash and the new name
    // would be empty.
    RemoveBackslash(to);
    RemoveBackslash(from);
    const QString newName = GetPathFileName(to);
    // No loader thread and no open cache may hold the folder while it changes its name.
    ClearPhotoList();
    ShowPreview(QString());
    if (m_pRefView)
        m_pRefView->Clear();
    FolderCommands::RenameResult result;
    CoreError error;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The window takes no input during the rename, so no command can open the folder again
        // meanwhile. It has to be enabled again before the messages below.
        setEnabled(false);
        result = FolderCommands::RenameFolder(m_pStore, to, from, isProject, &error);
        setEnabled(true);
        QGuiApplication::restoreOverrideCursor();
    }
    AppMsgBox(this, error);
    ShowStoreErrors();
    // In this case the store has no project open any more, so the user is asked for one. The
    // rename still counts as failed, whichever project is opened.
    if (result == FolderCommands::RenameResult::ProjectClosed) {
        AppMsgBox(this,
                  QStringLiteral("工事を開き直せませんでした。\n%1").arg(QDir::toNativeSeparators(from)),
                  QStringLiteral("フォルダ名変更"), MB_ICONEXCLAMATION);
        ReopenAnyProject();
        return 0;
    }
    if (result == FolderCommands::RenameResult::Failed) {
        // The list was emptied before the attempt, so it has to be filled again after a failure;
        // for a project folder the tree is reloaded too.
        if (isProject)
            RefreshAll();
        else
            ReloadCurrentFolder(false);
        return 0;
    }
    const int tab = GetCurTab();
    if (isProject) {
        // The library tree hangs from the new folder; the selection keeps its place below the root.
        CPhotoLibTree& tree = m_pLeftFrame->m_treeLibrary;
        QString relative;
        if (tree.currentItem())
            tree.GetSelectedPath(&relative, 0);
        {
            const QSignalBlocker block(&tree);
            tree.LoadFolderTree(m_pStore->GetFolder(1), relative, 1);
        }
        m_pLeftFrame->CountTree(&tree);
        SetTitle();
    } else if (tab <= 1) {
        CPhotoLibTree& tree = tab == 0 ? m_pLeftFrame->m_treeLibrary : m_pLeftFrame->m_treeUnsorted;
        // An ordinary folder keeps its place in the tree, so changing the item's text is enough.
        // It is done before GetSelectedFolder asks the tree for the path to show.
        if (QTreeWidgetItem* item = tree.currentItem())
            item->setText(0, newName);
    }
    const QString shown = GetSelectedFolder(tab == 0 ? 0 : 1);
    if (!shown.isEmpty())
        ShowFolder(shown, m_pRightFrame->m_wndList.CurrentItem());
    return 1;
}

bool CMainFrame::MoveFolderContentsToBin(const QString& folder, const QString& bin)
{
    QString failed;
    // False tells the caller that files are still in the folder, so it must not go on to delete
    // it.
    if (FolderCommands::MoveFolderContentsToBin(folder, bin, &failed))
        return true;
    AppMsgBox(this,
              QStringLiteral("ごみ箱へ移動できないファイルがあるため、フォルダを削除しませんでした。\n%1")
                  .arg(QDir::toNativeSeparators(failed)),
              QStringLiteral("フォルダ削除"), MB_ICONEXCLAMATION);
    return false;
}

bool CMainFrame::ReopenAnyProject()
{
    // The dialog comes back until a project has loaded; any answer other than 1 ends the loop. A
    // store that is already loaded skips it.
    while (m_pStore && !m_pStore->m_bLoaded) {
        QString root, archive, project;
        const int answer = TovikOpenDlg(root, archive, project, QString());
        LoadRegistrySettings();
        if (answer != 1)
            break;
        QString path = root;
        AddBackslash(path);
        path += archive;
        AddBackslash(path);
        m_pStore->Open(path + project, 1, 1);
        ShowStoreErrors();
    }
    if (!m_pStore || !m_pStore->m_bLoaded) {
        // Without a project the frame has nothing to show. WA_DeleteOnClose frees it by a deferred
        // delete, so the methods still running on it can return first.
        close();
        return false;
    }
    SetTitle();
    m_pRightFrame->FillCategoryTabs();
    RefreshAll();
    return true;
}

// ---- photos ----------------------------------------------------------------------------------

int CMainFrame::IsManagedPath(const QString& path) const
{
    return CPhotoWriteBack::IsManagedPath(path);
}

void CMainFrame::DropFiles(const QStringList& files)
{
    // Files dropped on the list are imported, also when the drag said move: the originals stay where
    // they are.
    g_pendingImports = CPhotoImporter::ImportableFiles(files);
    if (g_pendingImports.isEmpty())
        return;
    ImportPendingFiles(0);
}

void CMainFrame::ConnectDropTargets()
{
    for (CPhotoLibTree* tree : {&m_pLeftFrame->m_treeLibrary, &m_pLeftFrame->m_treeUnsorted}) {
        connect(tree, &CPhotoLibTree::filesDropped, this,
                [this](const QString& folder, const QStringList&, bool move) {
                    // A move drop takes the folder along and leads to the pending photos; other
                    // drops are imported.
                    if (move)
                        MovePendingPhotos(folder);
                    else
                        ImportPendingFiles(1);
                });
    }
    connect(m_pRightFrame->m_wndTabs, &QZTabCtrl::categoryDropped, this,
            [this](int tab, const QStringList&, bool move) {
                if (move)
                    SetPendingPhotosCategory(tab);
                else
                    ImportPendingFiles(1);
            });
}

void CMainFrame::OpenSelectPane(int mode, BOOL counter)
{
    if (!m_pSelect)
        return;
    m_pSelect->Open(mode, counter);
    // Needed after Open, because the splitter has to give up width for the pane that has now
    // appeared.
    RecalcLayout();
}

void CMainFrame::ImportPendingFiles(int selectDestination)
{
    // The work is done by a function set from outside; while none is set the request has no
    // effect. The same holds for the two methods below.
    if (m_importPending)
        m_importPending(selectDestination);
}

void CMainFrame::MovePendingPhotos(const QString& folder)
{
    if (m_movePending && !folder.isEmpty())
        m_movePending(folder);
}

void CMainFrame::SetPendingPhotosCategory(int tab)
{
    if (m_setPendingCategory)
        m_setPendingCategory(tab);
}

void CMainFrame::MoveSelectedPhoto(bool up)
{
    // Goes through OnCommand so that the conditions for reordering, library tab and registration
    // order, are checked here too.
    OnCommand(up ? ID_PHOTO_MOVE_UP : ID_PHOTO_MOVE_DOWN);
}

int CMainFrame::WriteBackEditedPhoto(const QString& path, int index, const std::optional<QString>& subFolder,
                                     bool managed)
{
    auto& list = m_pRightFrame->m_wndList;
    // Any value, even an empty string, means that the edit is saved as a new file; no value means
    // that the photo at index was overwritten.
    if (subFolder) {
        // A new file: the dialog's temporary file goes once it is registered; the list shows it after
        // the caller reloads the folder.
        const int sourceRow = managed ? index : -1;
        const int result = CPhotoWriteBack::RegisterNewFile(m_pStore, path, *subFolder, managed, sourceRow,
                                                            AppPaths::WorkDir(), AppQuestion(this));
        ShowStoreErrors();
        return result == CPhotoWriteBack::NewFileFailed ? 0 : 1;
    }
    // Item() needs a valid index, and the list may have changed while the photo was being edited.
    if (index < 0 || index >= list.GetItemCount())
        return 0;
    const int row = list.Item(index).userValue;
    if (managed) {
        if (row >= 0 && m_pStore)
            CPhotoWriteBack::UpdateOverwrittenRow(m_pStore, row, path);
        ShowStoreErrors();
    } else {
        auto info = std::make_shared<_IMGFILEINFO>();
        // If the new file's data cannot be read, the item keeps what it showed before.
        if (GetImageFileInfo(path, info.get(), 2))
            list.SetItemExtra(index, info);
    }
    list.ReloadThumbnail(index); // made again from the new file
    return 1;
}
