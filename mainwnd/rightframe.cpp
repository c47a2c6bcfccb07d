/*
 * Forms the photo pane: category tabs, thumbnail list, zoom slider, view menus, tool buttons,
 * status band and information box. Create builds the controls once, and RecalcLayout then places
 * them for the host's current tab, where 0 is the library and 2 the search results. Commands are
 * either handled here or posted to the host. A change of the current photo leads through
 * DrawStatusLine to the host's preview. The band, labels and information box are painted directly,
 * using the rectangles and flags the layout left behind.
 */
#include "rightframe.h"

#include "appmsgbox.h"
#include "colorref.h"
#include "commandids.h"
#include "datetime.h"
#include "dragorigin.h"
#include "drawhelpers.h"
#include "imagehelpers.h"
#include "mainmenus.h"
#include "numbers.h"
#include "panetoolbutton.h"
#include "photocommands.h"
#include "photolisthost.h"
#include "photowriteback.h"
#include "projectstore.h"
#include "qzcommand.h"
#include "qziconbutton.h"
#include "qzmenubutton.h"
#include "qzskinbitmap.h"
#include "qzsliderctrl.h"
#include "qztabctrl.h"
#include "settings.h"
#include "winhelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <iterator>

namespace {

// A COLORREF holds red in its lowest byte, so 0x4192EF means red EF, green 92 and blue 41.
constexpr COLORREF kListBack = 0xE3EBF2;
constexpr COLORREF kStatusBand = 0x4192EF;
constexpr COLORREF kLabel = 0x404040;
constexpr COLORREF kValue = 0x202020;
constexpr COLORREF kInfoFrame = 0x7D786C;
constexpr COLORREF kSearchTitle = 0x6D451E;
constexpr int kStatusHeight = 20;
constexpr int kSearchHeader = 22;

// Commands the pane's buttons and menus hand on to the host window.
// Commands the pane hands on to the frame, as ranges of numbers (first, last).
struct CommandRange
{
    int first, last;
};
// Both ends belong to a range and the test is purely numeric, so a command number later added
// between two ends is forwarded as well. Check the numbers in commandids.h before changing an
// entry.
constexpr CommandRange kRightForwarded[] = {
    {ID_PHOTO_INFO_INPUT, ID_PHOTO_INFO_INPUT},
    {ID_VIEW_PHOTO_ONLY, ID_SORT_DESCENDING}, // display forms and sort orders
    {ID_PHOTO_DELETE, ID_PHOTO_RENAME},
    {ID_FILE_PRINT, ID_FILE_PRINT},
    {ID_WALLPAPER_TILE, ID_PHOTO_VIEWER}, // wallpaper styles and the viewer
    {ID_PHOTO_RESERVED, ID_FOLDER_EXPLORE},
    {ID_PHOTO_COLOR_CORRECT, ID_PHOTO_PROCESS},
    {ID_SEARCH_JUMP, ID_SEARCH_JUMP},
    {ID_SORT_REGISTRATION, ID_PHOTO_RESIZE},
    {ID_TOOL_MAIL, ID_TOOL_MAIL},
    {ID_VIEW_REF_DRAWINGS, ID_VIEW_REF_DRAWINGS},
    {ID_PHOTO_UNSUBMIT, ID_PHOTO_SUBMIT},
    {ID_PHOTO_MOVE, ID_PHOTO_MOVE},
    {ID_PHOTO_REPRESENTATIVE, ID_PHOTO_REPRESENTATIVE_CANCEL},
};

// The order is fixed by the indexes in the enum below. The last value of an entry is its x
// position, which the layout reads again each time it moves the buttons.
const PaneToolButton kRightToolButtons[] = {
    {ID_VIEW_PHOTO_INFO, "写真情報の表示", "171", 415},
    {ID_VIEW_REF_DRAWINGS, "参考図の表示", "348", 445},
    {CRightFrame::IDC_ROTATE_LEFT, "写真を左90°回転する", "206", 480},
    {CRightFrame::IDC_ROTATE_RIGHT, "写真を右90°回転する", "207", 510},
    {CRightFrame::IDC_MOVE_UP, "写真並び替え、上移動", "292", 545},
    {CRightFrame::IDC_MOVE_DOWN, "写真並び替え、下移動", "291", 575},
};
enum
{
    kInfoButton = 0,
    kRefButton = 1,
    kUpButton = 4,
    kDownButton = 5
};

} // namespace

CRightFrame::CRightFrame(QWidget* parent) : CBackWnd(parent) {}

// The list's viewport sends events while the list member is being destroyed; the filter must not see
// them.
CRightFrame::~CRightFrame()
{
    m_wndList.viewport()->removeEventFilter(this);
}

void CRightFrame::SetStore(CProjectStore* store)
{
    // May be called before or after Create: the list is a member and takes the store at once,
    // while tabs made later receive it in Create. The category tabs are not refilled here.
    m_pStore = store;
    m_wndList.m_pStore = store;
    if (m_wndTabs)
        m_wndTabs->m_pStore = store;
}

// The search results have a title strip of 22 pixels on top, and layout and painting shift by this
// value. Both have to use it, or labels and controls would drift apart.
int CRightFrame::HeaderOffset() const
{
    return m_pHost && m_pHost->GetCurTab() == 2 ? kSearchHeader : 0;
}

bool CRightFrame::Create(const QRect& rect, QWidget* parent, int id)
{
    if (!CBackWnd::Create(rect, parent, id))
        return false;
    MakeFont(&m_font, QStringLiteral("MS UI Gothic"), 10, false, false);
    setFont(m_font);

    // This rectangle is provisional, like those of the tabs and menu buttons; the layout at the
    // end of Create sets the final places.
    if (!m_wndList.Create(QRect(5, 120, 95, 0), this, kListId))
        return false;
    m_wndList.SetBkColor(kListBack);
    m_wndList.SetSelZoom(g_appIni.ActZoom ? 1.8f : 1.0f, 0);
    m_wndList.SetSelZoomSize(350, 350, 1);
    m_wndList.SetSelectionMode(g_appIni.SelMode);
    m_wndList.setAcceptDrops(true);
    m_wndList.viewport()->setAcceptDrops(true);
    // Drags over the thumbnails arrive at the viewport, so the filter there is what turns them
    // into imports.
    m_wndList.viewport()->installEventFilter(this);
    connect(&m_wndList, &QZImageList::currentChanged, this, &CRightFrame::OnCurrentPhotoChanged);
    connect(&m_wndList, &QZImageList::activated, this, [this] {
        if (m_pHost)
            m_pHost->PostCommand(ID_PHOTO_VIEWER);
    });
    connect(&m_wndList, &QZImageList::contextMenuRequested, this, &CRightFrame::OnListContextMenu);

    m_wndTabs = new QZTabCtrl(this);
    m_wndTabs->Create(0, QRect(5, 95, 95, 25), this, kTabsId);
    m_wndTabs->SetItemSize(QSize(10, 20));
    m_wndTabs->m_clrBack = g_crSkin1;
    m_wndTabs->m_pStore = m_pStore;
    FillCategoryTabs();
    // Connected after the first fill, so the host hears only of later changes. The test for
    // blocked signals guards against a report while the tabs are being rebuilt.
    connect(m_wndTabs, &QTabBar::currentChanged, this, [this](int) {
        if (m_pHost && !m_wndTabs->signalsBlocked())
            m_pHost->OnCategoryChanged();
    });

    m_wndSlider = new QZSliderCtrl(this);
    m_wndSlider->Create(&g_skin104, 0, QRect(18, 37, 80, 22), this, kSliderId);
    m_wndSlider->SetBkColor(g_crSkin1);
    m_wndSlider->setPageStep(3);
    m_wndSlider->setRange(0, 6);
    m_wndSlider->setValue(3);
    // The slider is not connected yet, so its starting value has to be given to the list
    // separately. Both must be the same number, or the first drag would make the thumbnails jump.
    m_wndList.SetZoomStep(3);
    connect(m_wndSlider, &QSlider::valueChanged, this, [this](int value) {
        m_wndList.SetZoomStep(value);
        if (m_pHost)
            m_pHost->UpdateZoomMenu();
    });

    m_wndDisplay = new QZMenuButton(this);
    m_wndOrder = new QZMenuButton(this);
    // The menu must exist before the two buttons are created, since they take its first and second
    // submenus.
    SetViewMenu(MainMenu::ViewLibrary);
    m_wndDisplay->Create(m_pViewMenu->actions().value(0)->menu(), QString(), QRect(125, 38, 135, 22), this,
                         kDisplayButtonId);
    m_wndOrder->Create(m_pViewMenu->actions().value(1)->menu(), QString(), QRect(245, 38, 140, 22), this, 0);
    for (QZMenuButton* button : {m_wndDisplay, m_wndOrder}) {
        button->m_bMenuCaption = 1;
        button->m_bDropMark = 1;
        SetupToolButton(button, g_crSkin1, g_crSkin5, 1, 0, 0xE3F4FF, 0xFFFFFF);
    }
    m_wndDisplay->SetCurItem(m_wndList.GetDisplayMode());
    m_wndOrder->SetCurItem(0);

    for (size_t i = 0; i < std::size(kRightToolButtons); ++i) {
        m_buttons[i] = CreatePaneToolButton(kRightToolButtons[i], this, 30, i == kRefButton ? 14 : 16);
    }
    InstallCommandHandler(this, [this](const QZCommandEvent& e) { return OnCommand(e.id()); });
    // Has to be set before the layout call, which does nothing without it. Until here it also
    // keeps resize events from touching controls that do not exist.
    m_bCreated = true;
    RecalcLayout(m_bShowInfo);
    return true;
}

void CRightFrame::SetViewMenu(int menu)
{
    // The old menu is kept until the buttons have been given the new submenus, and then removed by
    // deleteLater. The deletion waits for the event loop, so the call may come from one of the
    // menu's own actions.
    QMenu* old = m_pViewMenu;
    m_pViewMenu = BuildPopupMenu(menu, this);
    // Buttons that already have a menu are created again on their present rectangle, so a change
    // of menu does not move them.
    if (m_wndDisplay && m_wndOrder && m_wndDisplay->m_pMenu) {
        m_wndDisplay->Create(m_pViewMenu->actions().value(0)->menu(), QString(), m_wndDisplay->geometry(),
                             this, kDisplayButtonId);
        m_wndOrder->Create(m_pViewMenu->actions().value(1)->menu(), QString(), m_wndOrder->geometry(), this,
                           0);
    }
    if (old)
        old->deleteLater();
}

void CRightFrame::SetReorderButtonsVisible(bool visible)
{
    m_buttons[kUpButton]->setVisible(visible);
    m_buttons[kDownButton]->setVisible(visible);
}

void CRightFrame::FillCategoryTabs()
{
    QStringList names, shortNames;
    // The project's own categories come first. Without a store, or when the project has none, the
    // general list is loaded, and fromProject tells the tab builder which of the two it received.
    int n = m_pStore ? m_pStore->ReadCategories(names, shortNames) : 0;
    bool fromProject = n > 0;
    if (n == 0) {
        names.clear();
        shortNames.clear();
        n = LoadPhotoCategories(0, names, shortNames);
    }
    m_categories = BuildCategoryTabs(n, fromProject, names, shortNames);
    // Removing and inserting tabs changes the current index several times, and each change would
    // make the host filter the list again. The final step to tab 0 is silent too, so a caller that
    // needs the list filtered has to see to it.
    const QSignalBlocker block(m_wndTabs);
    while (m_wndTabs->count() > 0)
        m_wndTabs->removeTab(0);
    for (int i = 0; i < m_categories.captions.size(); ++i)
        m_wndTabs->InsertItem(i, m_categories.captions[i]);
    m_wndTabs->SetPadding(QSize(6, 0));
    m_wndTabs->SetTabFont(QStringLiteral("MS UI Gothic"), 10, 0);
    m_wndTabs->setCurrentIndex(0);
    m_wndTabs->EnableDrop(1, nullptr);
}

CategoryFilter CRightFrame::CurrentFilter() const
{
    return MakeCategoryFilter(m_wndTabs->currentIndex(), m_wndTabs->count(), m_categories);
}

void CRightFrame::RecalcLayout(BOOL showInfo)
{
    // A call before creation returns without storing showInfo.
    if (!m_bCreated)
        return;
    const int o = HeaderOffset();
    m_bShowInfo = showInfo;
    const int cw = width(), ch = height();
    // Corner points are inclusive. In a pane of 800 by 600 without the search strip, the work area
    // runs from (1, 62) to (796, 499) with the information box and down to 598 without it. The box
    // then takes rows 506 to 599.
    QRect work(QPoint(1, o + 62), QPoint(cw - 3 - 1, ch - (showInfo ? 100 : 1) - 1));
    // A pane smaller than its margins would give an inverted rectangle, so at least one pixel is
    // kept in each direction.
    if (work.right() < work.left())
        work.setRight(work.left());
    if (work.bottom() < work.top())
        work.setBottom(work.top());
    m_rcInfo = QRect(QPoint(work.left(), work.bottom() + 1 + 6), QPoint(work.right(), ch - 1));
    // Without a host the pane lays itself out as the library. There the tabs take the top 25 rows
    // of the work area and the list begins below them, at 87 instead of 62 in a pane without the
    // strip.
    const bool library = !m_pHost || m_pHost->GetCurTab() == 0;
    if (library) {
        m_wndTabs->setGeometry(work.left(), work.top(), work.width(), 25);
        m_wndList.setGeometry(work.adjusted(0, 25, 0, 0));
        m_wndTabs->show();
        m_buttons[kInfoButton]->show();
        m_buttons[kRefButton]->show();
        m_bNonLibrary = 0;
    } else {
        m_wndList.setGeometry(work);
        m_wndTabs->hide();
        m_buttons[kInfoButton]->hide();
        m_buttons[kRefButton]->hide();
        // PaintInfo reads this flag and leaves the box empty outside the library.
        m_bNonLibrary = 1;
    }
    m_wndSlider->move(18, o + 37);
    m_wndDisplay->move(120, o + 38);
    m_wndOrder->move(265, o + 38);
    for (size_t i = 0; i < std::size(kRightToolButtons); ++i)
        m_buttons[i]->move(kRightToolButtons[i].x, o + 30);
    // Labels, band and box are painted rather than being controls, so moving the children does not
    // bring them along.
    update();
}

void CRightFrame::resizeEvent(QResizeEvent* event)
{
    CBackWnd::resizeEvent(event);
    if (m_bCreated)
        RecalcLayout(m_bShowInfo);
}

// Runs over the whole list each time the pane is painted, so whatever is added to the loop must
// stay cheap.
QString CRightFrame::StatusText() const
{
    qint64 total = 0, selectedTotal = 0;
    int selected = 0;
    const int n = m_wndList.GetItemCount();
    for (int i = 0; i < n; ++i) {
        const bool isSelected = m_wndList.Item(i).selected;
        if (isSelected)
            ++selected;
        // A photo without a record (an unsorted one) counts with the size its file had when listed.
        qint64 size = 0;
        if (const _PHOTODATA* record = m_wndList.Record(i))
            size = record->filesize;
        else if (const _IMGFILEINFO* info = m_wndList.FileInfo(i))
            size = info->fileSize;
        total += size;
        if (isSelected)
            selectedTotal += size;
    }
    // With sizes switched off, -1 is passed for both sums instead of a real total; 0 would be a
    // valid sum.
    if (!m_bStatusSizes)
        return PhotoStatusText(n, -1, selected, -1);
    return PhotoStatusText(n, total, selected, selectedTotal);
}

// The band is repainted on every call because the selection may have changed, but the host's
// preview is renewed only when the current index differs from the last one. When a photo changes
// under the same index, m_nLastCurrent has to be set to -1 first.
void CRightFrame::DrawStatusLine()
{
    update(QRect(0, HeaderOffset(), width(), kStatusHeight));
    const int current = m_wndList.CurrentItem();
    if (current == m_nLastCurrent)
        return;
    m_nLastCurrent = current;
    if (!m_pHost)
        return;
    QString path;
    // With no current photo or no usable path, the host receives an empty string in place of a
    // path.
    if (current >= 0 && GetCurrentPhotoPath(&path) >= 0)
        m_pHost->ShowPreview(path);
    else
        m_pHost->ShowPreview(QString());
}

// Returns the index of the current photo, or -1 with the output left untouched. Outside the search
// results a folder must be selected as well; search results do not depend on one.
int CRightFrame::GetCurrentPhotoPath(QString* out) const
{
    QZImageListItem item;
    const int index = m_wndList.GetCurSel(&item);
    if (index < 0 || item.path.isEmpty())
        return -1;
    if (m_pHost && m_pHost->GetCurTab() != 2 && m_pHost->GetSelectedFolder(m_pHost->GetCurTab()).isEmpty())
        return -1;
    *out = item.path;
    return m_wndList.CurrentItem();
}

void CRightFrame::RotateCurrentPhoto(BOOL right)
{
    QString path;
    const int index = GetCurrentPhotoPath(&path);
    if (index < 0)
        return;
    KitBitmap bitmap;
    // The loader keeps away from the list while its file changes.
    m_wndList.ExitWaitThread(0);
    const int result = CPhotoCommands::RotatePhotoFile(path, right, g_appIni.Quarry, &bitmap);
    // Results of 1 and above count as success, and lower ones serve as error codes for the message
    // below. The thumbnail is replaced from the rotated bitmap, without reading the file again,
    // before the host writes the change back.
    if (result >= 1) {
        m_wndList.StoreThumbnail(index, &bitmap);
        if (m_pHost)
            m_pHost->WriteBackEditedPhoto(path, index, std::nullopt, CPhotoWriteBack::IsManagedPath(path));
    }
    // The index is the same as before although the picture has changed, so the preview would not
    // be renewed without this.
    m_nLastCurrent = -1;
    DrawStatusLine();
    m_wndList.viewport()->update();
    // Reached after a failure too: the loader was stopped above, and an early return in between
    // would leave thumbnails unloaded. The error message comes after it, so the loader is already
    // running while the user reads.
    m_wndList.StartThread();
    if (result < 1) {
        // A read-only project or a full disk: the photo stays as it was, and the user is told why.
        const bool readOnly = !QFileInfo(QFileInfo(path).path()).isWritable();
        AppMsgBox(this,
                  QStringLiteral("写真を回転できませんでした。%1\n%2")
                      .arg(readOnly ? QStringLiteral("写真のフォルダに書き込めません。")
                                    : GetImageErrorText(result),
                           QDir::toNativeSeparators(path)),
                  QStringLiteral("写真の回転"), MB_ICONEXCLAMATION);
    }
}

bool CRightFrame::OnCommand(int id)
{
    // Commands for this pane come first; the reference drawing button is not among them and goes
    // out through the table.
    switch (id) {
    case ID_VIEW_PHOTO_INFO:
        RecalcLayout(!m_bShowInfo);
        return true;
    case IDC_ROTATE_LEFT:
        RotateCurrentPhoto(0);
        return true;
    case IDC_ROTATE_RIGHT:
        RotateCurrentPhoto(1);
        return true;
    case IDC_MOVE_UP:
    case IDC_MOVE_DOWN:
        if (m_pHost)
            m_pHost->MoveSelectedPhoto(id == IDC_MOVE_UP);
        return true;
    default:
        break;
    }
    for (const CommandRange& forwarded : kRightForwarded)
        if (id >= forwarded.first && id <= forwarded.last) {
            if (m_pHost)
                m_pHost->PostCommand(id);
            // Answered as handled even without a host, in which case the command has no effect.
            return true;
        }
    return false;
}

void CRightFrame::OnCurrentPhotoChanged()
{
    // Only the box shows details of the current photo, so just its rectangle is repainted, and
    // nothing when it is closed.
    if (m_bShowInfo)
        update(m_rcInfo);
    DrawStatusLine();
}

void CRightFrame::OnListContextMenu(QPoint point)
{
    if (!m_pHost)
        return;
    const int tab = m_pHost->GetCurTab();
    // The number picks one of the host's menus: 4 for the library, 3 for tab 1 and 5 for the
    // search results. The point comes in viewport coordinates and is mapped to the screen for the
    // popup.
    if (QMenu* menu = m_pHost->ContextMenu(tab == 0 ? 4 : (tab == 1 ? 3 : 5)))
        menu->popup(m_wndList.viewport()->mapToGlobal(point));
}

bool CRightFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_wndList.viewport())
        return CBackWnd::eventFilter(watched, event);
    const auto type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return CBackWnd::eventFilter(watched, event);
    // Enter and move events derive from QDropEvent in Qt, so one cast serves the three types let
    // through above.
    auto* drop = static_cast<QDropEvent*>(event);
    QStringList files;
    for (const QUrl& url : drop->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    const QString first = m_wndList.GetItemCount() > 0 ? m_wndList.Item(0).path : QString();
    // A missing host counts as the search tab. That makes folderShown false before the host
    // pointer would be used.
    const int tab = m_pHost ? m_pHost->GetCurTab() : 2;
    const bool folderShown = tab != 2 && !m_pHost->GetSelectedFolder(tab).isEmpty();
    const int effect = PhotoListDropEffect(files, first, drop->modifiers() & Qt::ShiftModifier, folderShown);
    if (effect == 0) {
        drop->ignore();
        // True keeps the refused drag from the list, which would otherwise handle it by its own
        // rules.
        return true;
    }
    // The dropped files are imported, also with Shift held: the answer is a copy from the first move on,
    // since a drag source that deletes on a move (a file manager) acts on the answer it was given.
    if (!DragOrigin::Accept(drop, false))
        return true;
    // Enter and move events end with the answer alone; the files are handed over once, at the
    // drop.
    if (type == QEvent::Drop && m_pHost)
        m_pHost->DropFiles(files);
    return true;
}

void CRightFrame::paintEvent(QPaintEvent* event)
{
    CBackWnd::paintEvent(event);
    QPainter dc(this);
    const int o = HeaderOffset();
    // The title strip exists only for the search results, where the offset is 22 instead of 0.
    if (o > 0) {
        DrawHeaderGradient(&dc, QRect(0, 0, width(), kSearchHeader));
        QFont title;
        MakeFont(&title, QStringLiteral("ＭＳ　ゴシック"), 12, true, false);
        dc.setFont(title);
        dc.setPen(ColorFromRef(kSearchTitle));
        dc.drawText(QRect(4, 2, width() - 4, kSearchHeader - 2), Qt::AlignLeft | Qt::AlignTop,
                    QStringLiteral("検 索 結 果"));
    }
    dc.drawPixmap(9, o + 42, LoadIconById(307, 12, 12));
    dc.drawPixmap(97, o + 42, LoadIconById(308, 12, 12));
    dc.setFont(m_font);
    dc.setPen(ColorFromRef(kLabel));
    const QFontMetrics fm(m_font);
    // drawText takes the baseline here, so the font's ascent is added to put the top of the
    // letters 24 pixels below the offset. The x positions belong to the controls placed in
    // RecalcLayout and must move with them.
    dc.drawText(32, o + 24 + fm.ascent(), QStringLiteral("表示サイズ"));
    dc.drawText(156, o + 24 + fm.ascent(), QStringLiteral("表示内容"));
    dc.drawText(310, o + 24 + fm.ascent(), QStringLiteral("表示順"));
    // The box is painted with its own pen and brush, which PaintInfo restores, so the band below
    // does not depend on whether it was shown.
    if (m_bShowInfo)
        PaintInfo(dc);

    // The status band.
    dc.fillRect(QRect(0, o, width(), kStatusHeight), ColorFromRef(kStatusBand));
    const int tab = m_pHost ? m_pHost->GetCurTab() : 0;
    // The icon follows the tab: the library has a named one, tab 1 uses 167 and any other tab 168.
    const QPixmap icon = tab == 0 ? LoadIconByName(QStringLiteral("IDI_LIBOPEN"), 16, 16)
                                  : LoadIconById(tab == 1 ? 167 : 168, 16, 16);
    dc.drawPixmap(2, o + 2, icon);
    dc.setPen(Qt::white);
    dc.drawText(QRect(QPoint(24, o + 3), QPoint(width() - 1, o + 19)), Qt::AlignLeft | Qt::AlignVCenter,
                StatusText());
}

void CRightFrame::PaintInfo(QPainter& dc)
{
    dc.save();
    dc.setPen(ColorFromRef(kInfoFrame));
    dc.setBrush(Qt::white);
    // A one pixel outline reaches one pixel past the rectangle on the right and below, so the
    // rectangle is reduced to keep the frame inside the box.
    dc.drawRoundedRect(m_rcInfo.adjusted(0, 0, -1, -1), 5, 5);
    // Without a record the white frame stays empty, which is also the case outside the library.
    const _PHOTODATA* record =
        m_bNonLibrary ? nullptr : m_wndList.RecordWithPixelSize(m_wndList.CurrentItem());
    if (record) {
        const int x = m_rcInfo.left() + 10, y = m_rcInfo.top() + 5;
        const QFontMetrics fm(m_font);
        auto row = [&](int column, int line, const QString& label, const QString& value, int valueWidth) {
            const int top = y + 14 * line;
            dc.setPen(ColorFromRef(kLabel));
            dc.drawText(x + column, top + fm.ascent(), label);
            dc.setPen(ColorFromRef(kValue));
            dc.drawText(QRect(x + column + (column ? 58 : 95), top, valueWidth, 14), Qt::AlignLeft, value);
        };
        const QList<PhotoTextLine> left = PhotoInfoLeftLines(*record, m_bShowShotDate);
        for (int line = 0; line < left.size(); ++line)
            row(0, line, left[line].label, left[line].value, 268);
        // The right values start at x + 328, the column at 270 plus 58 for the label. What remains
        // up to the box edge is their width, and 0 when the pane is too narrow.
        const int rest = qMax(0, m_rcInfo.right() - (x + 328));
        row(270, 0, QStringLiteral("写真区分"), record->Category, rest);
        row(270, 1, QStringLiteral("工種"), record->WorkType, rest);
        row(270, 2, QStringLiteral("種別"), record->WorkKind, rest);
        row(270, 3, QStringLiteral("細別"), record->WorkDetail, rest);
    }
    dc.restore();
}
