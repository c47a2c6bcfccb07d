/*
 * Shows the pictures of a list one at a time in a modal window with a button bar and a status bar.
 * Buttons, menu and keys all lead to OnCommand, whose handlers change the position or the zoom
 * step and then call DispImage. DispImage gets the picture, if possible from the background
 * decode, and fits either the picture to the window or the window to the picture. Each picture
 * shown starts the decode of its neighbour; there is one slot for this, and it is waited for
 * before it is refilled and before the viewer goes away.
 */
#include "cviewer.h"

#include "appmsgbox.h"
#include "cimagewnd.h"
#include "colorref.h"
#include "drawhelpers.h"
#include "numbers.h"
#include "qzimagelist.h"
#include "qztoolbutton.h"
#include "settings.h"
#include "texthelpers.h"
#include "viewerrules.h"
#include "winhelpers.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QtConcurrent/QtConcurrentRun>

using namespace ViewerRules;

namespace {

const QString kViewerCaption = QStringLiteral("イメージビューアー");
constexpr int kButtonHeight = 30;
constexpr int kButtonWidth = 78;
constexpr int kPlaceholderSize = 64;
constexpr COLORREF kBandTop = 0xFFFFFF;
constexpr COLORREF kBandBottom = 0xBAE1FF;
constexpr COLORREF kButtonBack = 0xDDF0FF;

// Pointer warping is not allowed to programs on some platforms; there the pointer stays where it is.
bool CanMovePointer()
{
    const QString platform = QGuiApplication::platformName();
    return !platform.startsWith(QLatin1String("wayland")) && platform != QLatin1String("offscreen");
}

} // namespace

CViewer::CViewer(QWidget* parent) : CModalDialog(parent) {}

CViewer::~CViewer()
{
    WaitForPrefetch();
}

void CViewer::ShowList(QZImageList* list, QWidget* owner)
{
    // GetCurSel gives an item index, while the viewer counts by position in the list. The paths
    // are collected in position order and the focused index is converted with GetItemPos, so that
    // paging follows the order on the screen.
    const int focused = list->GetCurSel(nullptr);
    if (focused < 0)
        return;
    CViewer viewer;
    for (int position = 0; position < list->GetItemCount(); ++position)
        viewer.m_FileList << list->Item(list->GetItemAtPos(position)).path;
    viewer.m_nCurrent = list->GetItemPos(focused);
    viewer.m_pOwnerWnd = owner;
    viewer.DoModal();
    list->setFocus();
}

bool CViewer::OnInitDialog()
{
    if (m_initialised)
        return true;
    m_initialised = true;
    setWindowTitle(QStringLiteral("ビューアー"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(320, 230);
    // Qt does not clear the background before painting, so paintEvent has to fill the whole window
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);

    struct ButtonDef
    {
        QZToolButton** button;
        const char* caption;
        int id;
    };
    const ButtonDef defs[] = {{&m_btnLeft, "前へ", ID_LEFT},       {&m_btnRight, "次へ", ID_RIGHT},
                              {&m_btnZoomUp, "拡大", ID_ZOOMUP},   {&m_btnZoomDown, "縮小", ID_ZOOMDOWN},
                              {&m_btnZoom, "元のサイズ", ID_ZOOM}, {&m_btnClose, "閉じる", ID_CLOSE}};
    int x = 4;
    for (const ButtonDef& d : defs) {
        auto* b = new QZToolButton(this);
        const int w = d.id == ID_ZOOM ? kButtonWidth + 16 : kButtonWidth;
        b->Create(QString::fromUtf8(d.caption), QRect(x, 2, w, kButtonHeight - 4), this, d.id);
        SetupToolButton(b, kButtonBack, g_crSkin5, 0, 1, kBandTop, kBandBottom);
        b->SetIconPos(2);
        // The buttons must not take the focus from the image window, whose key presses reach the
        // commands through eventFilter.
        b->setFocusPolicy(Qt::NoFocus);
        const int id = d.id;
        connect(b, &QAbstractButton::clicked, this, [this, id] { OnCommand(id); });
        *d.button = b;
        // The first button starts at 4 and is 78 wide, so the second starts at 84. After the
        // second come another 2 and the extra 8, which puts the third at 172.
        x += w + 2;
        if (d.id == ID_RIGHT || d.id == ID_ZOOM)
            x += 8; // room for the etched separator
    }

    m_wndStatus = new QStatusBar(this);
    m_wndStatus->setSizeGripEnabled(true);
    m_wndStatus->setAutoFillBackground(true); // the viewer paints its own background black
    const int widths[4] = {60, 94, 60, 120};
    for (int i = 0; i < 4; ++i) {
        m_statusPanes[i] = new QLabel(m_wndStatus);
        m_statusPanes[i]->setMinimumWidth(widths[i]);
        m_statusPanes[i]->setFrameShape(QFrame::Panel);
        m_statusPanes[i]->setFrameShadow(QFrame::Sunken);
        m_wndStatus->addWidget(m_statusPanes[i], i == 3 ? 1 : 0);
    }

    m_wndImage = new CImageWnd(this);
    m_wndImage->Create(QString(), 0, QRect(0, kButtonHeight, 100, 100), this, IDC_IMAGE);
    m_wndImage->m_bFastPaint = 1;
    m_wndImage->SetDisplayMode(int(KitDisplay::Quality));
    // Keys, wheel and mouse presses on the picture go to the image window first; the filter turns
    // them into viewer commands.
    m_wndImage->installEventFilter(this);
    m_wndImage->show();

    m_menu = new QMenu(QStringLiteral("ビューアー"), this);
    const struct
    {
        const char* text;
        int id;
    } items[] = {{"先頭の写真(&T)\tHome", ID_MOVETOP},
                 {"前の写真(&P)\tPageUp", ID_LEFT},
                 {"次の写真(&N)\tPageDown", ID_RIGHT},
                 {"最後の写真(&E)\tEnd", ID_MOVELAST},
                 {nullptr, 0},
                 {"縮小表示(&L)\t-", ID_ZOOMDOWN},
                 {"元のサイズ(&S)\t/", ID_ZOOM},
                 {"拡大表示(&U)\t+", ID_ZOOMUP},
                 {"ウィンドウのサイズに合わせて表示(&F)\t*", ID_ZOOMFIT}};
    for (const auto& item : items) {
        if (!item.text) {
            m_menu->addSeparator();
            continue;
        }
        QAction* action = m_menu->addAction(QString::fromUtf8(item.text));
        const int id = item.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        // The check mark of this action is the fit state itself: IsFitMode reads it, and no
        // separate flag is kept.
        if (id == ID_ZOOMFIT) {
            action->setCheckable(true);
            m_actFit = action;
        }
    }
    m_bitmap = KitBitmap();
    return true;
}

bool CViewer::IsFitMode() const
{
    return m_actFit && m_actFit->isChecked();
}

void CViewer::GetDispSize(QRect& out) const
{
    // The area left for the picture, below the buttons and above the status bar. With a height of
    // 500 and a status bar of 22 it is 500 - 30 - 22 = 448 high; a very low window gives 0, not a
    // negative height.
    const int statusHeight = m_wndStatus ? m_wndStatus->sizeHint().height() : 0;
    out = QRect(0, kButtonHeight, width(), std::max(0, height() - kButtonHeight - statusHeight));
}

// ---- loading ----

ViewerPicture CViewer::LoadPicture(const QString& path, int index, QSize area, bool fit, int zoomPercent)
{
    // This also runs on a worker thread for StartPrefetch, so it works from its arguments alone
    // and touches no widget or member. The view settings are stored in the result beside the
    // picture.
    ViewerPicture p;
    p.index = index;
    p.area = area;
    p.fit = fit;
    p.zoomPercent = zoomPercent;
    KitFileInfo header;
    int result = KitGetFileInfo(path, &header);
    if (result >= 1) {
        p.fullSize = QSize(header.width, header.height);
        // The scale is a divisor of the full size. Only a JPEG is decoded at a fraction; other
        // formats are loaded whole and keep 1.
        p.scale = KitIsJpegFormat(header.format)
                      ? DecodeScale(p.fullSize, NeededSize(p.fullSize, area, fit, zoomPercent))
                      : 1;
        // The division rounds up so that no edge pixels are lost: a width of 4001 at scale 4 gives
        // (4001 + 3) / 4 = 1001.
        if (p.scale > 1)
            result = KitLoadFileScaled(path, &p.bitmap, (header.width + p.scale - 1) / p.scale,
                                       (header.height + p.scale - 1) / p.scale, nullptr);
        else
            result = KitLoadFile(path, &p.bitmap, 0, nullptr);
        p.info = header;
    }
    p.result = result;
    // A failure of either the header or the picture ends here. The result code is kept, because
    // ShowPicture derives the message from it.
    if (result < 1) {
        p.info = KitFileInfo();
        p.bitmap = KitBitmap();
        return p;
    }
    // Transparent parts of a PNG or GIF show black.
    const QString ext = QFileInfo(path).suffix().toLower();
    if ((ext == QLatin1String("png") || ext == QLatin1String("gif")) && p.bitmap.HasTransparency()) {
        QImage opaque(p.bitmap.Image().size(), QImage::Format_RGB32);
        opaque.fill(Qt::black);
        QPainter painter(&opaque);
        painter.drawImage(0, 0, p.bitmap.Image());
        // Drawing has to be finished before the image is handed on, as the painter would otherwise
        // still be active on it.
        painter.end();
        p.bitmap = KitBitmap(opaque);
    }
    return p;
}

void CViewer::WaitForPrefetch()
{
    // A future that was never started, or that TakePrefetch has reset, is not valid and has
    // nothing to wait for.
    if (m_prefetch.isValid())
        m_prefetch.waitForFinished();
}

void CViewer::StartPrefetch(int index)
{
    // A neighbour beyond either end of the list is ignored, and so is one that already fills the
    // slot.
    if (!m_bPrefetch || index < 0 || index >= m_FileList.size() || index == m_prefetchIndex)
        return;
    WaitForPrefetch(); // at most one picture decodes ahead
    QRect area;
    GetDispSize(area);
    m_prefetchIndex = index;
    // Area, fit state and zoom are taken as they are now. They may change before the picture is
    // needed, which is why TakePrefetch checks the scale again.
    m_prefetch = QtConcurrent::run(&CViewer::LoadPicture, m_FileList.at(index), index, area.size(),
                                   IsFitMode(), ZoomPercent(m_nZoom));
}

ViewerPicture CViewer::TakePrefetch(int index, QSize area, bool fit, int zoomPercent)
{
    // The result call blocks until the decode is finished. The slot is then emptied, so the same
    // picture can be prefetched again later. A prefetch for another index is left alone, and the
    // wanted picture is decoded directly.
    if (m_prefetchIndex == index && m_prefetch.isValid()) {
        ViewerPicture p = m_prefetch.result();
        m_prefetch = QFuture<ViewerPicture>();
        m_prefetchIndex = -1;
        // Usable when the view has not changed, or when it was decoded finely enough anyway.
        if (p.result >= 1 && !p.fullSize.isEmpty()) {
            const int wanted = DecodeScale(p.fullSize, NeededSize(p.fullSize, area, fit, zoomPercent));
            // A smaller scale means a finer picture: one decoded at 2 will do where 4 is wanted,
            // but one decoded at 4 is dropped where 2 is wanted. Formats other than JPEG are
            // already at full size.
            if (p.scale <= wanted || p.info.format == 0 || !KitIsJpegFormat(p.info.format))
                return p;
        } else if (p.result < 1) {
            // A failed decode is handed on as it is, so that the file is not read a second time
            // just to fail again.
            return p;
        }
    }
    return LoadPicture(m_FileList.at(index), index, area, fit, zoomPercent);
}

// ---- showing ----

void CViewer::DispImage(int index, int flag)
{
    if (index < 0 || m_FileList.isEmpty() || index >= m_FileList.size() || !m_wndImage)
        return;
    // The percentage refers to the full size of the file, so the scale has to be multiplied back
    // in: 50% of a picture decoded at scale 2 is drawn with a zoom of 100, one bitmap pixel to one
    // screen pixel.
    const int percent = ZoomPercent(m_nZoom);
    QRect area;
    GetDispSize(area);
    // Flag 0 brings in a new picture. With any other value only the view has changed, and the
    // decoded picture is kept unless it is too coarse.
    if (flag == 0) {
        ShowPicture(TakePrefetch(index, area.size(), IsFitMode(), percent));
    } else if (m_fileInfo.width > 0 && m_nScale > 1 &&
               DecodeScale(m_fullSize, NeededSize(m_fullSize, area.size(), IsFitMode(), percent)) <
                   m_nScale) {
        // A larger zoom than the decoded picture holds: decode it again more finely.
        ShowPicture(LoadPicture(m_FileList.at(index), index, area.size(), IsFitMode(), percent));
    }
    // The image window zooms the decoded picture, which may be a fraction of the file's size.
    m_wndImage->SetZoom(percent * m_nScale, 1);
    m_nZoomShown = m_nZoom;
    // In fit mode the picture follows the window; otherwise the window follows the picture.
    if (IsFitMode())
        SetFitSize();
    else
        FormResize();
    m_wndImage->update();

    const QString name = QFileInfo(m_FileList.at(index)).fileName();
    setWindowTitle(IsFitMode() ? name : QString::asprintf("%s - %d%%", qUtf8Printable(name), percent));
    UpdateStatus(index);
    const ButtonStates s = EnabledButtons(m_nCurrent, int(m_FileList.size()), m_nZoom);
    m_btnLeft->EnableButton(s.previous);
    m_btnRight->EnableButton(s.next);
    m_btnZoomDown->EnableButton(s.zoomOut);
    m_btnZoomUp->EnableButton(s.zoomIn);
    // The focus goes back to the image window so that the next key press passes through
    // eventFilter.
    m_wndImage->setFocus();
}

void CViewer::ShowPicture(ViewerPicture picture)
{
    if (picture.result < 1) {
        const QString path = m_FileList.at(picture.index);
        AppMsgBox(this, LoadFailureReason(picture.result) + QLatin1Char('\n') + path, kViewerCaption,
                  MB_OK | MB_ICONEXCLAMATION);
        // A black square stands in for the unreadable picture, so the size calculations have a
        // real size to work with and paging can go on. Its scale of 1 also keeps DispImage from
        // decoding the file again on a zoom.
        QImage placeholder(kPlaceholderSize, kPlaceholderSize, QImage::Format_RGB32);
        placeholder.fill(Qt::black);
        picture.bitmap = KitBitmap(placeholder);
        picture.fullSize = placeholder.size();
        picture.scale = 1;
        picture.info = KitFileInfo();
    }
    m_bitmap = std::move(picture.bitmap);
    m_fileInfo = picture.info;
    m_fullSize = picture.fullSize;
    m_nScale = picture.scale;
    // The image window gets the address of the member, not of the parameter, which ends with this
    // call.
    m_wndImage->SetBitmap(&m_bitmap, 1);
    // Decode the neighbour in the direction of travel while the user looks at this one.
    StartPrefetch(picture.index + (m_nDirection < 0 ? -1 : 1));
}

void CViewer::UpdateStatus(int index)
{
    m_statusPanes[0]->setText(QString::asprintf("%d/%d", index + 1, int(m_FileList.size())));
    // Without a width from the file header the depth is given as 24.
    const int bits = m_fileInfo.width > 0 ? m_fileInfo.bitsPerPixel : 24;
    m_statusPanes[1]->setText(
        QStringLiteral("%1×%2×%3b").arg(m_fullSize.width()).arg(m_fullSize.height()).arg(bits));
    // The size is limited before it is narrowed to 32 bits; a file of 5 GiB would otherwise wrap
    // round and be reported as 1 GiB.
    m_statusPanes[2]->setText(
        IntToStrComma(int(BytesToKB(quint32(std::min<qint64>(m_fileInfo.fileSize, 0xFFFFFFFF))))) +
        QStringLiteral("KB"));
    m_statusPanes[3]->setText(QFileInfo(m_FileList.at(index)).fileName());
}

void CViewer::SetFitSize()
{
    // Setting the check mark from code sends no triggered signal, so this does not run the menu
    // command again.
    if (m_actFit)
        m_actFit->setChecked(true);
    m_wndImage->SetViewMode(2, 1);
    QRect area;
    GetDispSize(area);
    QRect r = area;
    // The rectangle is changed in place. It is worked out from the full size of the file, so a
    // picture decoded at a fraction gets the same place as one decoded whole.
    FitSizeInRect(m_fullSize.width(), m_fullSize.height(), r, true);
    m_wndImage->setGeometry(r);
}

// Places the image inside the window as it is and never resizes the window, so LayoutChildren can
// call it from a resize without starting another one.
void CViewer::ImageResize()
{
    if (!m_wndImage)
        return;
    if (IsFitMode()) {
        SetFitSize();
        return;
    }
    QRect area;
    GetDispSize(area);
    const int sb = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    m_wndImage->setGeometry(ImageRect(m_fullSize, ZoomPercent(m_nZoom), area, sb, sb));
}

void CViewer::FormResize()
{
    // A maximised or full-screen window keeps its size; only the image inside it is placed anew.
    if (isMaximized() || isFullScreen()) {
        ImageResize();
        return;
    }
    QRect area;
    GetDispSize(area);
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    // The fixed rectangle is used only when Qt reports no screen at all.
    const QRect available = screen ? screen->availableGeometry() : QRect(0, 0, 1600, 1000);
    QWidget* over = m_pOwnerWnd ? m_pOwnerWnd : parentWidget();
    const QRect parentRect = over ? over->frameGeometry() : available;
    const QRect wanted =
        WindowRect(m_fullSize, ZoomPercent(m_nZoom), size(), area.size(), available, parentRect);
    if (wanted.size() != size()) {
        setGeometry(wanted);
        LayoutChildren(); // offscreen and some window managers resize without delay; lay out either way
    } else {
        // With the size unchanged no resize event will follow, so the image has to be placed here.
        ImageResize();
    }
}

void CViewer::LayoutChildren()
{
    // A resize can arrive before OnInitDialog has made the child widgets.
    if (!m_wndStatus)
        return;
    const int h = m_wndStatus->sizeHint().height();
    m_wndStatus->setGeometry(0, height() - h, width(), h);
    ImageResize();
    if (m_bKeepCursor) {
        // The flag is cleared first, so one remembered position moves the pointer once at most.
        m_bKeepCursor = 0;
        if (CanMovePointer())
            QCursor::setPos(frameGeometry().topLeft() + m_ptCursor);
    }
}

// ---- commands ----

void CViewer::RememberCursor()
{
    // The pointer is stored relative to the window frame, so that it can stay over the same button
    // when the window moves. With the frame at (100, 50) and the pointer at (400, 80) the offset
    // is (300, 30); if the frame moves to (60, 20), LayoutChildren puts the pointer at (360, 50).
    m_ptCursor = QCursor::pos() - frameGeometry().topLeft();
    m_bKeepCursor = 1;
}

bool CViewer::OnCommand(int id)
{
    switch (id) {
    case ID_LEFT:
        OnLeft();
        return true;
    case ID_RIGHT:
        OnRight();
        return true;
    case ID_ZOOMUP:
        OnZoomup();
        return true;
    case ID_ZOOMDOWN:
        OnZoomdown();
        return true;
    case ID_ZOOM:
        OnZoom();
        return true;
    case ID_CLOSE:
        OnClose();
        return true;
    case ID_MOVETOP:
        OnMovetop();
        return true;
    case ID_MOVELAST:
        OnMovelast();
        return true;
    case ID_ZOOMFIT:
        OnZoomfit();
        return true;
    default:
        return false;
    }
}

void CViewer::OnRight()
{
    // Paging stops at the last picture and does not wrap round; nothing is loaded again there.
    if (m_nCurrent + 1 < m_FileList.size()) {
        RememberCursor();
        ++m_nCurrent;
        m_nDirection = 1;
        DispImage(m_nCurrent, 0);
    } else {
        m_nCurrent = int(m_FileList.size()) - 1;
    }
}

void CViewer::OnLeft()
{
    if (m_nCurrent > 0) {
        RememberCursor();
        --m_nCurrent;
        // The direction must be set before DispImage, because ShowPicture uses it to choose the
        // neighbour to decode ahead.
        m_nDirection = -1;
        DispImage(m_nCurrent, 0);
    } else {
        m_nCurrent = 0;
    }
}

void CViewer::OnMovetop()
{
    m_nCurrent = 0;
    // From the first picture the only neighbour is the next one, so the direction is set forward.
    m_nDirection = 1;
    DispImage(m_nCurrent, 0);
}

void CViewer::OnMovelast()
{
    // An empty list gives -1 here, which is why the position is tested before it is shown. From
    // the last picture the decode ahead goes backwards.
    m_nCurrent = int(m_FileList.size()) - 1;
    m_nDirection = -1;
    if (m_nCurrent >= 0)
        DispImage(m_nCurrent, 0);
}

void CViewer::OnZoomup()
{
    // At the limit nothing changes, and fit mode is not left either.
    if (m_nZoom >= kMaxZoomStep) {
        m_nZoom = kMaxZoomStep;
        return;
    }
    RememberCursor();
    if (m_actFit)
        m_actFit->setChecked(false);
    m_wndImage->SetViewMode(0, 1);
    // The step counts on from the last zoom step, which fit mode does not alter, and not from the
    // size the picture had while fitted.
    ++m_nZoom;
    DispImage(m_nCurrent, 1);
}

void CViewer::OnZoomdown()
{
    if (m_nZoom <= kMinZoomStep) {
        m_nZoom = kMinZoomStep;
        return;
    }
    RememberCursor();
    // Fit mode has to end before DispImage runs, or the picture would be fitted again and the new
    // step would have no visible effect.
    if (m_actFit)
        m_actFit->setChecked(false);
    m_wndImage->SetViewMode(0, 1);
    --m_nZoom;
    DispImage(m_nCurrent, 1);
}

void CViewer::OnZoom()
{
    RememberCursor();
    if (m_actFit)
        m_actFit->setChecked(false);
    m_wndImage->SetViewMode(0, 1);
    // Step 0 is set directly, whatever the step was before, so no limit has to be tested.
    m_nZoom = 0;
    DispImage(m_nCurrent, 1);
}

void CViewer::OnZoomfit()
{
    if (IsFitMode()) {
        m_actFit->setChecked(false);
        m_wndImage->SetViewMode(0, 1);
        DispImage(m_nCurrent, 1);
    } else {
        SetFitSize();
        DispImage(m_nCurrent, 1);
    }
}

void CViewer::OnClose()
{
    done(0);
}

void CViewer::done(int result)
{
    // The background decode is finished before the dialog closes. The owner, hidden by showEvent,
    // is then brought back before the viewer disappears.
    WaitForPrefetch();
    if (m_pOwnerWnd) {
        m_pOwnerWnd->show();
        m_pOwnerWnd->activateWindow();
        m_pOwnerWnd->setFocus();
    }
    QDialog::done(result);
    // The picture is released only after closing, and the image window is told to let go of it as
    // well.
    m_bitmap = KitBitmap();
    if (m_wndImage)
        m_wndImage->SetBitmap(nullptr, 0);
}

// ---- events ----

void CViewer::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!m_wndImage)
        return;
    LayoutChildren();
    // The first picture is loaded here and not in OnInitDialog, because the window has its size by
    // now. The owner is hidden afterwards and so stays on the screen while the picture decodes.
    DispImage(m_nCurrent, 0);
    if (m_pOwnerWnd)
        m_pOwnerWnd->hide();
}

void CViewer::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutChildren();
}

void CViewer::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.fillRect(rect(), Qt::black);
    // Before the buttons exist the window is painted plain black.
    if (!m_btnRight || !m_btnZoom)
        return;
    QRect band(0, 0, width(), kButtonHeight);
    dc.fillRect(band, Qt::white);
    FillGradientRect(&dc, band, kBandTop, kBandBottom, 0, 0);
    for (QZToolButton* b : {m_btnRight, m_btnZoom}) {
        const QRect r = b->geometry();
        // The line stands 4 pixels to the right of the button, in the gap OnInitDialog left there.
        DrawEtchedLine(&dc, r.right() + 4, r.top() + 2, r.right() + 4, r.bottom() - 1);
    }
}

// Shared by keyPressEvent and eventFilter, so a key does the same wherever the focus is. 0 means
// that the key has no command.
int CViewer::CommandForKey(const QKeyEvent* event) const
{
    switch (event->key()) {
    case Qt::Key_PageUp:
        return ID_LEFT;
    case Qt::Key_PageDown:
        return ID_RIGHT;
    case Qt::Key_Home:
        return ID_MOVETOP;
    case Qt::Key_End:
        return ID_MOVELAST;
    case Qt::Key_Plus:
        return ID_ZOOMUP;
    case Qt::Key_Minus:
        return ID_ZOOMDOWN;
    case Qt::Key_Slash:
        return ID_ZOOM;
    case Qt::Key_Asterisk:
        return ID_ZOOMFIT;
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return ID_CLOSE;
    default:
        return 0;
    }
}

void CViewer::keyPressEvent(QKeyEvent* event)
{
    if (const int id = CommandForKey(event)) {
        OnCommand(id);
        return;
    }
    // No dialog keyboard interface: Tab, arrows and default buttons are not applied.
    event->ignore();
}

void CViewer::wheelEvent(QWheelEvent* event)
{
    // Turning the wheel down moves on and turning it up moves back, one picture for each event
    // however large the turn.
    if (event->angleDelta().y() < 0)
        OnRight();
    else
        OnLeft();
}

void CViewer::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        PopupMenu(event->globalPosition().toPoint());
        return;
    }
    QDialog::mousePressEvent(event);
}

void CViewer::PopupMenu(QPoint globalPos)
{
    // popup returns at once; the chosen command arrives later through the action's triggered
    // signal.
    if (m_menu)
        m_menu->popup(globalPos);
}

// Returning true keeps the event from the image window, false lets it through. Presses of buttons
// other than the right one therefore still reach the image window's own handling.
bool CViewer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_wndImage)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (const int id = CommandForKey(key)) {
            OnCommand(id);
            return true;
        }
        return false;
    }
    case QEvent::Wheel:
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // A double click with the left button on the picture closes the viewer, as Esc and
            // Enter do.
            OnClose();
            return true;
        }
        return false;
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            PopupMenu(mouse->globalPosition().toPoint());
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}
