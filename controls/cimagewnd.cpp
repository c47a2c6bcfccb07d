/*
 * Shows one bitmap in a child window and turns mouse, key and timer events into scrolling or into
 * edits of a crop rectangle. SetZoom derives the zoomed size from the bitmap, and the scroll
 * position, counted in zoomed pixels, is clamped against it. paintEvent turns scroll and zoom into
 * a source and a target rectangle and stores the target's corner, which ClientToImage uses to map
 * the crop rectangle back to bitmap pixels. GetCropRect therefore needs a paint after a change of
 * layout. Two timers run from Create onwards: one steps held arrow keys, the other moves the crop
 * frame and restores the display mode.
 */
#include "cimagewnd.h"

#include "colorref.h"
#include "drawhelpers.h"
#include "qzcommand.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int kAntsMs = 350;
constexpr int kScrollMs = 60;
constexpr int kFastPaintMs = 200;
constexpr int kStep = 20;
constexpr int kShiftStep = 80;
constexpr unsigned kFastDisplayMode = 2;
// The arrow keys in the order the held-key scrolling looks at them.
constexpr int kArrowKeys[] = {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down};

qint64 NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// The index doubles as the slot in m_heldArrows, so both must keep the same order; -1 marks a key
// that is no arrow.
int ArrowIndex(int key)
{
    for (size_t i = 0; i < std::size(kArrowKeys); ++i)
        if (kArrowKeys[i] == key)
            return int(i);
    return -1;
}

QCursor MoveCursor()
{
    const QPixmap pixmap = LoadIconByName(QStringLiteral("IDC_CURMOVE"), 32, 32);
    return pixmap.isNull() ? QCursor(Qt::OpenHandCursor) : QCursor(pixmap);
}

} // namespace

// ---- tracker ----------------------------------------------------------------------------------

QRect CImageTracker::HandleRect(int handle) const
{
    const QRect& r = m_rect;
    // rr and b are exclusive edges (left + width), not QRect::right(), which is one less. With
    // left 10 and width 100, rr is 110 and the right handles cover 104 to 109, just inside the
    // rectangle.
    const int l = r.left(), t = r.top(), rr = r.left() + r.width(), b = r.top() + r.height();
    const int mx = (l + rr) / 2, my = (t + b) / 2, s = kHandleSize;
    switch (handle) {
    case hitTopLeft:
        return QRect(l, t, s, s);
    case hitTopRight:
        return QRect(rr - s, t, s, s);
    case hitBottomRight:
        return QRect(rr - s, b - s, s, s);
    case hitBottomLeft:
        return QRect(l, b - s, s, s);
    case hitTop:
        return QRect(mx - 3, t, s, s);
    case hitRight:
        return QRect(rr - s, my - 3, s, s);
    case hitBottom:
        return QRect(mx - 3, b - s, s, s);
    case hitLeft:
        return QRect(l, my - 3, s, s);
    default:
        return QRect();
    }
}

int CImageTracker::HitTest(QPoint pt) const
{
    if (m_rect.isEmpty())
        return hitNothing;
    // Handles come before the inside, since they lie within the rectangle. On a tiny rectangle
    // where handles overlap, the corners win because their numbers come first.
    for (int h = hitTopLeft; h <= hitLeft; ++h)
        if (HandleRect(h).contains(pt))
            return h;
    return m_rect.contains(pt) ? hitMiddle : hitNothing;
}

QRect CImageTracker::Track(const QRect& start, int hit, QPoint d)
{
    int l = start.left(), t = start.top(), r = start.left() + start.width(), b = start.top() + start.height();
    switch (hit) {
    case hitMiddle:
        l += d.x(), r += d.x(), t += d.y(), b += d.y();
        break;
    case hitTopLeft:
        l += d.x(), t += d.y();
        break;
    case hitTopRight:
        r += d.x(), t += d.y();
        break;
    case hitBottomRight:
        r += d.x(), b += d.y();
        break;
    case hitBottomLeft:
        l += d.x(), b += d.y();
        break;
    case hitTop:
        t += d.y();
        break;
    case hitRight:
        r += d.x();
        break;
    case hitBottom:
        b += d.y();
        break;
    case hitLeft:
        l += d.x();
        break;
    default:
        break;
    }
    // Dragging an edge past its opposite swaps the two: left 10, right 50 and a left-edge drag of
    // 60 give 70 and 50, sorted to 50 and 70, so the width is 20. The -1 turns the exclusive edge
    // into QRect's inclusive corner.
    return QRect(QPoint(qMin(l, r), qMin(t, b)), QPoint(qMax(l, r) - 1, qMax(t, b) - 1));
}

// ---- window -----------------------------------------------------------------------------------

CImageWnd::CImageWnd(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::ClickFocus);
    setMouseTracking(true);
}

CImageWnd::~CImageWnd()
{
    FreeBitmap();
}

bool CImageWnd::Create(const QString& name, unsigned, const QRect& rect, QWidget* parent, int id)
{
    CreateChild(this, parent, rect, id);
    setWindowTitle(name);
    m_pBitmap = nullptr;
    m_bExternal = 0;
    m_antsTimer.start(kAntsMs, this);
    m_scrollTimer.start(kScrollMs, this);
    m_dwRestoreTime = 0;
    return true;
}

bool CImageWnd::CreateWithBitmap(KitBitmap* bitmap, const QString& name, unsigned style, const QRect& rect,
                                 QWidget* parent, int id)
{
    if (!Create(name, style, rect, parent, id))
        return false;
    m_pBitmap = bitmap;
    m_bExternal = 1;
    SetZoom(100, 0);
    return true;
}

// Destroys just a bitmap loaded by the window; a caller's bitmap is merely forgotten.
void CImageWnd::FreeBitmap()
{
    m_ownedBitmap.reset();
    m_pBitmap = nullptr;
    m_bExternal = 0;
}

QString CImageWnd::LoadErrorText(int code, const QString& path)
{
    QString text;
    if (code == -146)
        text = QStringLiteral("GIF,TIFF(LZW)形式は対応していません。\n");
    else if (code == KitError::FileNotFound)
        text = QStringLiteral("指定の写真が存在しません。\n");
    else if (code == KitError::FileFormat || code == KitError::NotSupported)
        text = QStringLiteral("写真ではない、又は対応していないファイル形式です。\n");
    else
        text = QStringLiteral("読み込みエラー。\n");
    return text + path;
}

int CImageWnd::LoadImageFile(const QString& path, int bitsPerPixel, QString* errorText)
{
    // The old picture goes before the new one is read, so a failed load leaves the window empty.
    FreeBitmap();
    auto bitmap = std::make_unique<KitBitmap>();
    const int code = KitLoadFile(path, bitmap.get(), bitsPerPixel);
    if (code < 1) {
        if (errorText)
            *errorText = LoadErrorText(code, path);
        update();
        return code;
    }
    m_ownedBitmap = std::move(bitmap);
    m_pBitmap = m_ownedBitmap.get();
    m_bExternal = 0;
    SetZoom(m_nZoom, 1);
    return code;
}

// The caller must keep the bitmap alive while it is shown. It must not be the one this window
// loaded itself, since FreeBitmap destroys that before the pointer is stored.
void CImageWnd::SetBitmap(KitBitmap* bitmap, BOOL repaint)
{
    FreeBitmap();
    m_pBitmap = bitmap;
    m_bExternal = 1;
    m_dwRestoreTime = 0;
    SetZoom(m_nZoom, 0);
    if (repaint)
        update();
}

bool CImageWnd::Scrollable() const
{
    return m_pBitmap && m_nViewMode == 0 && (m_nZoomedW > width() || m_nZoomedH > height());
}

void CImageWnd::ClampScroll()
{
    // A zoomed width of 2000 in a 500 pixel window allows 0 to 1500. A picture narrower than the
    // window gives a negative limit, which the outer qMax turns into 0.
    m_nScrollX = qMax(0, qMin(m_nScrollX, m_nZoomedW - width()));
    m_nScrollY = qMax(0, qMin(m_nScrollY, m_nZoomedH - height()));
}

// Asks for the global pointer position, so it also works when SetZoom calls it outside a mouse
// event. It sets m_bDragScroll but does not clear it; enterEvent does that.
void CImageWnd::UpdateCursor()
{
    const bool inside = rect().contains(mapFromGlobal(QCursor::pos()));
    if (inside && Scrollable()) {
        setCursor(MoveCursor());
        m_bDragScroll = 1;
    } else if (!m_bCropShown) {
        unsetCursor();
    }
}

// Recomputes the zoomed size, then lets UpdateCursor decide about drag scrolling before the
// position is settled: with m_bDragScroll set the position is clamped, otherwise it returns to the
// top left corner. resizeEvent calls this with the old percentage, since a new window size changes
// the limits as well.
void CImageWnd::SetZoom(int percent, BOOL repaint)
{
    m_nZoom = percent;
    if (m_pBitmap) {
        if (percent == 100) {
            m_nZoomedW = m_pBitmap->Width();
            m_nZoomedH = m_pBitmap->Height();
        } else {
            m_nZoomedW = int(m_pBitmap->Width() * (percent * 0.01));
            m_nZoomedH = int(m_pBitmap->Height() * (percent * 0.01));
        }
        if (width() > m_nScrollX + m_nZoomedW)
            m_nScrollX = 0;
        if (height() > m_nScrollY + m_nZoomedH)
            m_nScrollY = 0;
    }
    if (m_nViewMode == 0)
        UpdateCursor();
    if (m_bDragScroll)
        ClampScroll();
    else
        m_nScrollX = m_nScrollY = 0;
    if (repaint)
        update();
}

void CImageWnd::SetViewMode(int mode, BOOL repaint)
{
    m_nViewMode = mode;
    if (repaint)
        update();
}

void CImageWnd::SetDisplayMode(int mode)
{
    // Kept so that timerEvent can put this mode back after a fast paint.
    m_nDisplayMode = mode;
    KitSetDisplayMode(KitDisplay::Mask, unsigned(mode));
}

void CImageWnd::ShowCropRect(BOOL show)
{
    m_bCropShown = show;
    update();
}

void CImageWnd::ResetCropRect()
{
    // The rectangle is reset only while it is shown, so ShowCropRect(1) has to come first.
    if (!m_bCropShown)
        return;
    GetImageRect(&m_tracker.m_rect, rect());
    update();
}

void CImageWnd::GetImageRect(QRect* out, const QRect& c) const
{
    if (!m_pBitmap) {
        *out = c;
        return;
    }
    // Mode 0 centres a picture smaller than the client area: 300 zoomed pixels in a client 500
    // wide give left 100. A larger one fills the client and is scrolled. Mode 2 fits the whole
    // bitmap into the client, and other modes hand back the client rectangle unchanged.
    if (m_nViewMode == 0) {
        const int cr = c.left() + c.width(), cb = c.top() + c.height();
        int l = c.left(), r = cr, t = c.top(), b = cb;
        if (m_nZoomedW < cr) {
            l = (cr - m_nZoomedW) / 2;
            r = l + m_nZoomedW;
        }
        if (m_nZoomedH < cb) {
            t = (cb - m_nZoomedH) / 2;
            b = t + m_nZoomedH;
        }
        *out = QRect(l, t, r - l, b - t);
    } else if (m_nViewMode == 2) {
        QRect box = c;
        FitRectInRect(QRect(0, 0, m_pBitmap->Width(), m_pBitmap->Height()), box, m_bFitEnlarge);
        *out = box;
    } else {
        *out = c;
    }
}

// Undoes origin, zoom and scroll in turn. At zoom 50 with origin 100 and scroll 30, a rectangle at
// 150 with width 40 becomes offset 50, then 100 with width 80; the scroll adds 30 / 0.5 = 60, so
// it starts at 160.
void CImageWnd::ClientToImage(QRect* r) const
{
    int l = r->left() - m_nOriginX, t = r->top() - m_nOriginY;
    int w = r->width(), h = r->height();
    const double z = m_nZoom * 0.01;
    if (m_nZoom != 100) {
        w = int(w / z);
        h = int(h / z);
        l = int(l / z);
        t = int(t / z);
    }
    l = int(m_nScrollX / z + l);
    t = int(m_nScrollY / z + t);
    *r = QRect(l, t, w, h);
}

// With no picture this returns 0 and leaves out untouched, so callers have to test the result
// before reading it.
BOOL CImageWnd::GetCropRect(QRect* out) const
{
    if (!m_pBitmap)
        return 0;
    QRect r = m_tracker.m_rect;
    ClientToImage(&r);
    r = r.intersected(QRect(0, 0, m_pBitmap->Width(), m_pBitmap->Height()));
    if (r.isEmpty()) {
        *out = QRect(0, 0, 0, 0);
        return 0;
    }
    int l = qMax(0, r.left()), t = qMax(0, r.top());
    int rr = qMin(m_pBitmap->Width(), r.left() + r.width() + 1);
    int b = qMin(m_pBitmap->Height(), r.top() + r.height() + 1);
    if (rr - l < 1 || b - t < 1)
        return 0;
    *out = QRect(l, t, rr - l, b - t);
    return 1;
}

void CImageWnd::paintEvent(QPaintEvent* event)
{
    QPainter dc(this);
    const QRect clip = event->rect();
    // Switches the mode before any drawing and pushes the deadline on, so the restore in
    // timerEvent counts from the latest fast paint.
    if (m_bFastPaint) {
        KitSetDisplayMode(KitDisplay::Mask, kFastDisplayMode);
        m_dwRestoreTime = NowMs() + kFastPaintMs;
    }
    const QColor back = ColorFromRef(m_clrBack);
    if (!m_pBitmap) {
        dc.fillRect(clip, back);
    } else {
        const int bw = m_pBitmap->Width(), bh = m_pBitmap->Height();
        const double z = m_nZoom * 0.01;
        QRect src(int(m_nScrollX / z), int(m_nScrollY / z), bw, bh);
        QRect dst = rect();
        if (m_nViewMode == 0) {
            int sw = bw, sh = bh;
            // Only the visible share of the bitmap is taken: 1000 pixels zoomed to 2000 in a 500
            // pixel window give 500 / 2000 * 1000 = 250 source pixels.
            if (width() < m_nZoomedW && m_nZoomedW > 0)
                sw = int(double(width()) / m_nZoomedW * bw);
            if (height() < m_nZoomedH && m_nZoomedH > 0)
                sh = int(double(height()) / m_nZoomedH * bh);
            src.setSize(QSize(sw, sh));
            QRect image;
            GetImageRect(&image, rect());
            dst = QRect(image.left(), image.top(), m_nZoomedW < width() ? m_nZoomedW : width(),
                        m_nZoomedH < height() ? m_nZoomedH : height());
        } else if (m_nViewMode == 2) {
            src = QRect(0, 0, bw, bh);
            GetImageRect(&dst, rect());
        }
        m_nOriginX = dst.left();
        m_nOriginY = dst.top();
        const QRect source = KitRectToBitmap(*m_pBitmap, src);
        if (m_bAltPaint)
            KitPaintBitmapTransparent(&dc, *m_pBitmap, source, dst);
        else
            KitPaintBitmap(&dc, *m_pBitmap, source, dst);
        // Only the margins around the picture are filled.
        const int cr = width(), cb = height();
        const int dl = dst.left(), dt = dst.top(), dr = dst.left() + dst.width(),
                  db = dst.top() + dst.height();
        // The four strips do not overlap. A 300 x 300 picture at (100, 50) in a 500 x 400 client
        // gives left 100 x 400, top 400 x 50, right 100 x 350 and bottom 300 x 50. Without them
        // old pixels would stay, as Qt does not erase the background.
        dc.fillRect(QRect(0, 0, dl, cb), back);
        dc.fillRect(QRect(dl, 0, cr - dl, dt), back);
        dc.fillRect(QRect(dr, dt, cr - dr, cb - dt), back);
        dc.fillRect(QRect(dl, db, dr - dl, cb - db), back);
    }
    if (m_bCropShown) {
        const QRect& r = m_tracker.m_rect;
        const int l = r.left(), t = r.top(), rr = r.left() + r.width(), b = r.top() + r.height();
        // The gaps between the dots are painted white, so the black dotted frame shows on dark and
        // light pictures alike.
        dc.setBackgroundMode(Qt::OpaqueMode);
        dc.setBackground(Qt::white);
        dc.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // The start point shifts with the phase and carries the dots along the frame; qMin keeps
        // it inside a rectangle narrower than the phase.
        const QPoint line[] = {
            {qMin(l + m_nAntsPhase, rr - 1), t}, {rr - 1, t}, {rr - 1, b - 1}, {l, b - 1}, {l, t}};
        dc.drawPolyline(line, 5);
        dc.setBackgroundMode(Qt::TransparentMode);
        dc.setPen(Qt::white);
        dc.setBrush(Qt::black);
        for (int h = CImageTracker::hitTopLeft; h <= CImageTracker::hitLeft; ++h)
            dc.drawRect(m_tracker.HandleRect(h).adjusted(0, 0, -1, -1));
    }
}

void CImageWnd::resizeEvent(QResizeEvent* event)
{
    SetZoom(m_nZoom, 0);
    QWidget::resizeEvent(event);
}

void CImageWnd::enterEvent(QEnterEvent* event)
{
    // Cleared first because zoom or size may have changed since the flag was set; UpdateCursor
    // sets it again if the picture still scrolls.
    m_bDragScroll = 0;
    UpdateCursor();
    QWidget::enterEvent(event);
}

void CImageWnd::mousePressEvent(QMouseEvent* event)
{
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pt = event->position().toPoint();
    // The crop rectangle takes precedence: a hit there returns before the scroll anchors are
    // stored.
    if (m_bCropShown) {
        m_nTrackHit = m_tracker.HitTest(pt);
        if (m_nTrackHit != CImageTracker::hitNothing) {
            m_rcTrackStart = m_tracker.m_rect;
            m_ptTrackStart = pt;
            return;
        }
    }
    if (m_bDragScroll) {
        m_ptDragStart = pt;
        m_ptScrollStart = QPoint(m_nScrollX, m_nScrollY);
    }
}

void CImageWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    if (!(event->buttons() & Qt::LeftButton)) {
        if (m_bCropShown && m_tracker.HitTest(pt) != CImageTracker::hitNothing)
            setCursor(Qt::SizeAllCursor);
        else
            UpdateCursor();
        return;
    }
    if (m_nTrackHit != CImageTracker::hitNothing) {
        // Computed from the rectangle and point at the press, not from the last step, so an edge
        // cut off by the window comes back when the pointer returns.
        QRect r = CImageTracker::Track(m_rcTrackStart, m_nTrackHit, pt - m_ptTrackStart);
        m_tracker.m_rect = r.intersected(rect());
        update();
        return;
    }
    if (!m_bDragScroll)
        return;
    const int oldX = m_nScrollX, oldY = m_nScrollY;
    // The picture follows the pointer, so the signs are reversed: pressed at x 100 with scroll 10,
    // moving to 80 gives 10 + 20 = 30.
    m_nScrollX = m_ptScrollStart.x() + (m_ptDragStart.x() - pt.x());
    m_nScrollY = m_ptScrollStart.y() + (m_ptDragStart.y() - pt.y());
    ClampScroll();
    if (m_nScrollX != oldX || m_nScrollY != oldY) {
        m_ptDragStart = pt;
        m_ptScrollStart = QPoint(m_nScrollX, m_nScrollY);
        update();
        emit scrolled(QPoint(m_nScrollX, m_nScrollY), event->buttons(), event->modifiers());
    }
}

void CImageWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_nTrackHit = CImageTracker::hitNothing;
    if (!m_bDragScroll)
        return;
    // The buttons still down at the button-up, and the modifier keys.
    emit dragDone(QPoint(m_nScrollX, m_nScrollY), event->buttons(), event->modifiers());
}

void CImageWnd::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift)
        m_bShiftHeld = true;
    else
        m_bShiftHeld = event->modifiers() & Qt::ShiftModifier;
    const int arrow = ArrowIndex(event->key());
    if (arrow < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Just marks the key; the 60 ms timer does the scrolling, which keeps the pace independent of
    // the keyboard's repeat rate.
    m_heldArrows[size_t(arrow)] = true;
}

void CImageWnd::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift)
        m_bShiftHeld = false;
    else
        m_bShiftHeld = event->modifiers() & Qt::ShiftModifier;
    // An auto-repeated key sends a release before each repeat: it is still held.
    const int arrow = ArrowIndex(event->key());
    if (arrow >= 0 && !event->isAutoRepeat())
        m_heldArrows[size_t(arrow)] = false;
    QWidget::keyReleaseEvent(event);
}

void CImageWnd::focusOutEvent(QFocusEvent* event)
{
    // Keys released in another window never come here.
    m_heldArrows.fill(false);
    m_bShiftHeld = false;
    QWidget::focusOutEvent(event);
}

int CImageWnd::HeldScrollKey() const
{
    for (size_t i = 0; i < m_heldArrows.size(); ++i)
        if (m_heldArrows[i])
            return kArrowKeys[i];
    return 0;
}

bool CImageWnd::ScrollHeldKeys()
{
    const int key = HeldScrollKey();
    return key && KeyScrollStep(key, m_bShiftHeld);
}

bool CImageWnd::KeyScrollStep(int key, bool shift)
{
    const int step = shift ? kShiftStep : kStep;
    const int oldX = m_nScrollX, oldY = m_nScrollY;
    switch (key) {
    case Qt::Key_Left:
        m_nScrollX -= step;
        break;
    case Qt::Key_Right:
        m_nScrollX += step;
        break;
    case Qt::Key_Up:
        m_nScrollY -= step;
        break;
    case Qt::Key_Down:
        m_nScrollY += step;
        break;
    default:
        return false;
    }
    // Clamping comes before the comparison, so a step at the border counts as no change: no
    // repaint, no signal, and false. From 1490 with a limit of 1500, a step of 20 ends at 1500.
    ClampScroll();
    if (m_nScrollX == oldX && m_nScrollY == oldY)
        return false;
    update();
    emit scrolled(QPoint(m_nScrollX, m_nScrollY), Qt::NoButton, Qt::NoModifier);
    return true;
}

void CImageWnd::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_scrollTimer.timerId()) {
        if (hasFocus())
            ScrollHeldKeys();
        return;
    }
    if (event->timerId() != m_antsTimer.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    // Zero means that no restore is due.
    if (m_dwRestoreTime && NowMs() >= m_dwRestoreTime) {
        m_dwRestoreTime = 0;
        KitSetDisplayMode(KitDisplay::Mask, unsigned(m_nDisplayMode));
        update();
    }
    if (m_bCropShown) {
        m_nAntsPhase = (m_nAntsPhase + 1) % 5;
        // The frame and its handles lie inside this rectangle, so nothing else needs repainting.
        update(m_tracker.m_rect);
    }
}
