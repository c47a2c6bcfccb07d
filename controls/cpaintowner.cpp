/*
 * Shows a picture with image and text objects on it, lets the user select, move, resize and turn
 * them, and renders the result to a bitmap. Objects are stored in picture units, bottom first;
 * ClientToImage, ImageToClient and PictureToClient convert using the zoom, scroll and offset that
 * SetZoom works out. One tracker serves all objects, so SyncTracker has to load an object before
 * the tracker is tested or drawn, and TrackerToObject takes the result back. The corners decide an
 * object's exact angle, which GetRotationOrigin derives from them, and display bitmaps are rebuilt
 * from the kept original.
 */
#include "cpaintowner.h"

#include "appmsgbox.h"
#include "colorref.h"
#include "drawhelpers.h"
#include "imagehelpers.h"
#include "numbers.h"

#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStyle>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace {

// Client pixels added around an object's rectangle when it is invalidated, so that what is drawn
// just outside its edge is repainted too.
constexpr int kInflate = 4;
constexpr int kScrollLine = 16;
constexpr int kScrollPage = 128;
constexpr int kRestoreDelayMs = 200;

// Angles are in hundredths of a degree and are kept in -17999 to 18000, so a half turn has one
// form: -18000 becomes 18000. One turn at most is added or taken off, as in 19000 to -17000, so
// the input may not lie further out than that.
int NormaliseAngle(int a)
{
    if (a > 18000)
        a -= 36000;
    if (a < -17999)
        a += 36000;
    return a;
}

WinRect QRectToWin(const QRect& r)
{
    return WinRect::FromQRect(r);
}

// The text cut at the longest length that does not split a character.
QString CutText(const QString& text)
{
    if (text.size() <= PaintObject::kMaxTextLength)
        return text;
    int n = PaintObject::kMaxTextLength;
    // A high surrogate at the cut would lose its other half, so it is dropped as well and the text
    // ends one unit earlier.
    if (text.at(n - 1).isHighSurrogate())
        --n;
    return text.left(n);
}

} // namespace

CPaintOwner::CPaintOwner(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not erase the widget before a paint with this attribute, so DrawCanvas has to cover
    // the whole client area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true); // the cursor follows the selection's handles
    m_hScroll = new QScrollBar(Qt::Horizontal, this);
    m_vScroll = new QScrollBar(Qt::Vertical, this);
    m_hScroll->hide();
    m_vScroll->hide();
    for (QScrollBar* bar : {m_hScroll, m_vScroll}) {
        bar->setSingleStep(kScrollLine);
        bar->setPageStep(kScrollPage);
        bar->setFocusPolicy(Qt::NoFocus);
        // The signal also comes when SetZoom sets the bars from code; m_bSyncingBars tells
        // OnScrolled to ignore those.
        connect(bar, &QScrollBar::valueChanged, this, [this] { OnScrolled(); });
    }
    m_rcClient = WinRect{0, 0, width(), height()};
}

CPaintOwner::~CPaintOwner() = default;

// ---- objects ----

int CPaintOwner::AddImageFile(const QString& path, BOOL whole, const WinRect* rc, BOOL pinned, int tag)
{
    KitFileInfo info;
    if (KitGetFileInfo(path, &info) < 1)
        return -1;
    KitBitmap bitmap;
    if (KitLoadFile(path, &bitmap, 0) < 1)
        return -1;
    // Transparency is taken from the file's info here, since AddImage receives just the bitmap and
    // has to be told.
    const BOOL transparent = (info.flags & KitInfoFlag::Transparency) != 0;
    const int index = AddImage(bitmap, whole, rc, transparent, pinned, tag);
    m_objects[size_t(index)].strSource = path;
    return index;
}

// Without whole and without rc the image goes into a centred box of 70 percent of the picture: for
// a picture of 1000 by 500 that is 700 by 350 at (150, 75). FitSizeInRect then adapts the box to
// the bitmap's proportions.
int CPaintOwner::AddImage(const KitBitmap& bitmap, BOOL whole, const WinRect* rc, BOOL transparent,
                          BOOL pinned, int tag)
{
    PaintObject obj;
    if (whole) {
        obj.rc = WinRect{0, 0, m_nPicWidth, m_nPicHeight};
    } else {
        QRect box;
        if (rc) {
            box = rc->ToQRect();
        } else {
            const int h = int(m_nPicHeight * 0.7);
            const int w = int(m_nPicWidth * 0.7);
            box = QRect((m_nPicWidth - w) / 2, (m_nPicHeight - h) / 2, w, h);
        }
        FitSizeInRect(bitmap.Width(), bitmap.Height(), box, false);
        obj.rc = QRectToWin(box);
    }
    obj.pDisplay = bitmap;
    // The original is kept beside the display bitmap so that each resize or turn starts from it
    // and losses do not add up.
    obj.pOriginal = bitmap;
    obj.nKind = PaintObject::kindImage;
    obj.bTransparent = transparent;
    obj.bPinned = pinned;
    obj.nTag = tag;
    return AppendObject(std::move(obj));
}

// The new object goes on top of the stack, and its index is the last one. Indices are positions in
// the list, so RemoveObject and ChangeZOrder can make an index held elsewhere point at another
// object.
int CPaintOwner::AppendObject(PaintObject obj)
{
    // A new object starts unturned: its corners are those of its rectangle.
    obj.pts[0] = QPoint(obj.rc.left, obj.rc.top);
    obj.pts[1] = QPoint(obj.rc.right, obj.rc.top);
    obj.pts[2] = QPoint(obj.rc.right, obj.rc.bottom);
    obj.pts[3] = QPoint(obj.rc.left, obj.rc.bottom);
    m_objects.push_back(std::move(obj));
    return int(m_objects.size()) - 1;
}

// lf is dereferenced and must not be null. The text is measured with the unscaled font, because
// objects live in picture units and the zoom is applied when painting.
int CPaintOwner::AddText(const QString& text, COLORREF colour, QFont* lf, int tag)
{
    PaintObject obj;
    obj.szText = CutText(text);
    obj.lf = *lf;
    QFontMetrics metrics(obj.lf);
    const QRect measured = metrics.boundingRect(QRect(0, 0, 0, 0), Qt::TextExpandTabs, obj.szText);
    WinRect area;
    GetDisplayRect(&area);
    // The displayed area is converted to picture units so that the text is centred in what the
    // user sees. The source coordinates are passed by value, which makes it possible to write the
    // result over them.
    ClientToImage(&area.left, &area.top, area.left, area.top);
    ClientToImage(&area.right, &area.bottom, area.right, area.bottom);
    const int left = area.left + (area.Width() - measured.width()) / 2;
    const int top = area.top + (area.Height() - measured.height()) / 2;
    // The two extra units leave room for the inset of one unit with which PaintObjectContent draws
    // the text.
    obj.rc = WinRect{left, top, left + measured.width() + 2, top + measured.height() + 2};
    obj.nKind = PaintObject::kindText;
    obj.crText = colour;
    obj.nTag = tag;
    return AppendObject(std::move(obj));
}

void CPaintOwner::RemoveObject(int index)
{
    if (index < 0 || index >= int(m_objects.size()))
        return;
    m_objects.erase(m_objects.begin() + index);
    if (index == m_nSelected) {
        m_nSelected = -1;
        m_bSelShown = 0;
    } else if (m_nSelected > index) {
        --m_nSelected; // keep pointing at the same object
    }
}

void CPaintOwner::RemoveAllObjects()
{
    m_objects.clear();
    m_nSelected = -1;
    m_bSelShown = 0;
}

// Pinned objects at the bottom of the list keep their place: "back" means just above them. With
// fewer than two objects above that run there is nothing to reorder. The selection is an index, so
// it is moved along to stay on the same object.
void CPaintOwner::ChangeZOrder(int index, BOOL toFront)
{
    int pinned = 0;
    while (pinned < int(m_objects.size()) && m_objects[size_t(pinned)].bPinned)
        ++pinned;
    if (index < 0 || index >= int(m_objects.size()) || int(m_objects.size()) < pinned + 2)
        return;
    PaintObject obj = std::move(m_objects[size_t(index)]);
    m_objects.erase(m_objects.begin() + index);
    if (toFront) {
        m_objects.push_back(std::move(obj));
        if (m_nSelected == index)
            m_nSelected = int(m_objects.size()) - 1;
        else if (m_nSelected > index)
            --m_nSelected;
    } else {
        // Objects from pinned up to index shift up by one. With one pinned object and index 3 sent
        // back, it lands at 1, and a selection of 1 or 2 becomes 2 or 3.
        m_objects.insert(m_objects.begin() + pinned, std::move(obj));
        if (m_nSelected == index)
            m_nSelected = pinned;
        else if (m_nSelected >= pinned && m_nSelected < index)
            ++m_nSelected;
    }
}

// Relies on the corner order: clockwise with the topmost first, so corner 0 gives the top, 1 the
// right, 2 the bottom and 3 the left. For a turned object this is the bounding rectangle.
void CPaintOwner::CornersToRect(const QPoint pts[4], WinRect* out)
{
    *out = WinRect{pts[3].x(), pts[0].y(), pts[1].x(), pts[2].y()};
}

// Finds the corner where the content's top edge begins and the angle of that edge. The corners are
// ordered by position on the picture, not by content, so the approximate angle a is needed to tell
// which of the four it is. The returned angle comes from the corners, which corrects small errors
// in a. origin may be null.
int CPaintOwner::GetRotationOrigin(int a, const QPoint p[4], QPoint* origin)
{
    QPoint o;
    int result = 0;
    // An upright rectangle allows just four answers, so a is snapped to the nearest quarter turn.
    // At 9000 the content's top left corner sits at the top right, p[1]; at -9000 it sits at the
    // bottom left, p[3].
    if (p[0].x() == p[3].x() && p[0].y() == p[1].y()) {
        if (a < -18000 || a > 18000 || (a >= -4500 && a < 4500)) {
            result = 0;
            o = p[0];
        } else if (a < -13500 || a > 13500) {
            result = 18000;
            o = p[2];
        } else if (a < -4500) {
            result = -9000;
            o = p[3];
        } else {
            result = 9000;
            o = p[1];
        }
        if (origin)
            *origin = o;
        return result;
    }
    // Close to a quarter turn the sign of the tilt decides the edge, and a may be slightly off.
    // Near 0, a right corner higher than the left one means a small clockwise turn with top edge 0
    // to 1; otherwise the top edge runs from 3 to 0.
    const bool p1Higher = p[1].y() < p[3].y();
    int s = 0, e = 1;
    auto edge = [&](int start, int end) {
        s = start;
        e = end;
    };
    if (a >= -8000 && a < -1000)
        edge(3, 0);
    else if (a >= -17000 && a < -10000)
        edge(2, 3);
    else if (a >= -10000 && a < -8000)
        p1Higher ? edge(3, 0) : edge(2, 3);
    else if (a >= 10001 && a <= 17000)
        edge(1, 2);
    else if ((a >= -18000 && a < -17000) || (a > 17000 && a <= 18000))
        p1Higher ? edge(2, 3) : edge(1, 2);
    else if (a > 1000 && a <= 8000)
        edge(0, 1);
    else if ((a >= -1000 && a <= 1000) || a < -18000 || a > 18000)
        p1Higher ? edge(0, 1) : edge(3, 0);
    else // 8000 < a <= 10000
        p1Higher ? edge(1, 2) : edge(0, 1);
    // The angle is measured on the chosen edge instead of being taken from a, so it agrees with
    // the corners exactly as they are stored.
    result = -GetLineAngle(p[s].x(), p[s].y(), p[e].x(), p[e].y());
    if (result < -17999)
        result += 36000;
    if (origin)
        *origin = p[s];
    return result;
}

int CPaintOwner::HitTestObjects(int x, int y)
{
    // The test borrows the shared tracker for each object in turn, so its rectangle and corners
    // are saved here and put back at the end.
    const WinRect savedRect = m_tracker.m_rect;
    QPoint savedPts[4];
    std::copy(m_tracker.m_pts, m_tracker.m_pts + 4, savedPts);
    int found = -1;
    // Runs from the top of the stack down, so the uppermost object under the point wins. Pinned
    // objects are passed over and cannot be selected by a click.
    for (int i = int(m_objects.size()) - 1; i >= 0 && found < 0; --i) {
        const PaintObject& obj = m_objects[size_t(i)];
        if (obj.bPinned)
            continue;
        SyncTracker(i, false);
        const int code = m_tracker.HitTest(x, y);
        if (code < 0)
            continue;
        if (code == CRotateTracker::hitMiddle && obj.nKind == PaintObject::kindImage && !obj.bWholeHit &&
            !obj.pDisplay.IsNull() && obj.rc.Width() > 0 && obj.rc.Height() > 0) {
            int px, py;
            ClientToImage(&px, &py, x, y);
            // The point is scaled from the object's rectangle to the bitmap: 50 units into a
            // rectangle 200 wide is column 100 of a bitmap 400 wide. The width and height checks
            // above keep the divisions from failing.
            const int bx = (px - obj.rc.left) * obj.pDisplay.Width() / obj.rc.Width();
            const int by = (py - obj.rc.top) * obj.pDisplay.Height() / obj.rc.Height();
            const QImage& img = obj.pDisplay.Image();
            if (img.valid(bx, by)) {
                const QRgb pixel = img.pixel(bx, by);
                // Black or fully transparent pixels let the click through to the objects below,
                // unless bWholeHit is set. This includes the corners that a turn leaves uncovered.
                if ((pixel & 0xFFFFFF) == 0 || qAlpha(pixel) == 0)
                    continue;
            }
        }
        found = i;
    }
    m_tracker.m_rect = savedRect;
    std::copy(savedPts, savedPts + 4, m_tracker.m_pts);
    // A hit test is a question: it leaves the stacking and activation of windows to the click itself.
    return found;
}

// The way back from SyncTracker. Client pixels are whole numbers, so below 100 percent the round
// trip loses detail: at 50 percent picture column 101 becomes client 50 or 51, which returns as
// 100 or 102. OnLButtonDown therefore restores the coordinates that did not change.
void CPaintOwner::TrackerToObject(int index, BOOL redraw)
{
    if (index < 0 || index >= int(m_objects.size()))
        return;
    PaintObject& obj = m_objects[size_t(index)];
    const WinRect& t = m_tracker.m_rect;
    ClientToImage(&obj.rc.left, &obj.rc.top, t.left, t.top);
    ClientToImage(&obj.rc.right, &obj.rc.bottom, t.right, t.bottom);
    for (int i = 0; i < 4; ++i) {
        int x, y;
        ClientToImage(&x, &y, m_tracker.m_pts[i].x(), m_tracker.m_pts[i].y());
        obj.pts[i] = QPoint(x, y);
    }
    if (redraw)
        Redraw(nullptr);
}

void CPaintOwner::SyncTracker(int index, BOOL redraw)
{
    if (index < 0 || index >= int(m_objects.size()))
        return;
    const PaintObject& obj = m_objects[size_t(index)];
    WinRect r;
    ImageToClientRect(&r, &obj.rc);
    m_tracker.SetRect(&r);
    for (int i = 0; i < 4; ++i) {
        int x, y;
        ImageToClient(&x, &y, obj.pts[i].x(), obj.pts[i].y());
        m_tracker.m_pts[i] = QPoint(x, y);
    }
    CRotateTracker::NormalizeCorners(m_tracker.m_pts);
    if (redraw)
        Redraw(nullptr);
}

// ---- view ----

WinRect CPaintOwner::FitRect() const
{
    QRect box = m_rcClient.ToQRect();
    FitSizeInRect(m_nPicWidth, m_nPicHeight, box, false);
    return QRectToWin(box);
}

// Outside mode 2 the zoomed picture is centred and cut to the client area. In a client 800 wide, a
// picture of 1000 covers 150 to 650 at 50 percent; at 200 percent it starts at -600 and is cut to
// 0 to 800.
WinRect* CPaintOwner::GetDisplayRect(WinRect* out) const
{
    if (m_nViewMode == 2) {
        *out = FitRect();
        return out;
    }
    const int w = MulDiv(m_nPicWidth, m_nZoom, 100);
    const int h = MulDiv(m_nPicHeight, m_nZoom, 100);
    const int x = (m_rcClient.Width() - w) / 2;
    const int y = (m_rcClient.Height() - h) / 2;
    *out = WinRect::Intersect(WinRect{x, y, x + w, y + h}, m_rcClient);
    return out;
}

// Takes off the centring offset, undoes the zoom and adds the scroll position: at 200 percent,
// with offset 0 and the view starting at 50, client 100 is picture 100. An empty fit rectangle
// gives 0 instead of a division by zero.
void CPaintOwner::ClientToImage(int* x, int* y, int cx, int cy) const
{
    if (m_nViewMode == 2) {
        const WinRect f = FitRect();
        *x = f.Width() > 0 ? MulDiv(cx - f.left, m_nPicWidth, f.Width()) : 0;
        *y = f.Height() > 0 ? MulDiv(cy - f.top, m_nPicHeight, f.Height()) : 0;
        return;
    }
    // In mode 2 SetZoom may store a zoom of 0, so the divisor is held at 1 or more.
    const int zoom = std::max(1, m_nZoom);
    *x = MulDiv(cx - m_nOffsetX, 100, zoom) + m_rcVisible.left;
    *y = MulDiv(cy - m_nOffsetY, 100, zoom) + m_rcVisible.top;
}

void CPaintOwner::ImageToClient(int* x, int* y, int px, int py) const
{
    if (m_nViewMode == 2) {
        const WinRect f = FitRect();
        *x = m_nPicWidth > 0 ? MulDiv(px, f.Width(), m_nPicWidth) + f.left : f.left;
        *y = m_nPicHeight > 0 ? MulDiv(py, f.Height(), m_nPicHeight) + f.top : f.top;
        return;
    }
    *x = MulDiv(px - m_rcVisible.left, m_nZoom, 100) + m_nOffsetX;
    *y = MulDiv(py - m_rcVisible.top, m_nZoom, 100) + m_nOffsetY;
}

void CPaintOwner::ImageToClientRect(WinRect* out, const WinRect* in) const
{
    // Copied first, because in may be null, meaning convert out in place, or may be the same
    // rectangle as out.
    const WinRect src = in ? *in : *out;
    ImageToClient(&out->left, &out->top, src.left, src.top);
    ImageToClient(&out->right, &out->bottom, src.right, src.bottom);
}

QTransform CPaintOwner::PictureToClient() const
{
    QTransform t;
    if (m_nViewMode == 2) {
        const WinRect f = FitRect();
        if (m_nPicWidth <= 0 || m_nPicHeight <= 0)
            return t;
        t.translate(f.left, f.top);
        t.scale(double(f.Width()) / m_nPicWidth, double(f.Height()) / m_nPicHeight);
        return t;
    }
    // Qt applies the last call to a point first: the scroll position is taken off, then the zoom
    // is applied, then the offset added. This must stay in step with ImageToClient, or the handles
    // would no longer sit on the painted objects.
    t.translate(m_nOffsetX, m_nOffsetY);
    t.scale(m_nZoom / 100.0, m_nZoom / 100.0);
    t.translate(-m_rcVisible.left, -m_rcVisible.top);
    return t;
}

void CPaintOwner::Redraw(const WinRect* rc)
{
    if (rc)
        update(rc->ToQRect());
    else
        update();
}

// Places the bars along the bottom and right edges and sets m_rcClient to what remains. The sizes
// are held at 0 or more, as the widget can be smaller than a bar.
void CPaintOwner::LayoutScrollBars(bool h, bool v)
{
    const int sw = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int cw = width() - (v ? sw : 0);
    const int ch = height() - (h ? sw : 0);
    m_hScroll->setGeometry(0, height() - sw, std::max(0, cw), sw);
    m_vScroll->setGeometry(width() - sw, 0, sw, std::max(0, ch));
    m_hScroll->setVisible(h);
    m_vScroll->setVisible(v);
    m_rcClient = WinRect{0, 0, std::max(0, cw), std::max(0, ch)};
}

void CPaintOwner::SetZoom(int percent, BOOL redraw)
{
    // In this mode percent and redraw are not used: the zoom follows from the fit, and the caller
    // has to ask for a repaint, as SetViewMode does. m_rcVisible holds the fit rectangle in client
    // coordinates here, not a part of the picture.
    if (m_nViewMode == 2) {
        LayoutScrollBars(false, false);
        const WinRect f = FitRect();
        m_rcVisible = f;
        m_nOffsetX = f.left;
        m_nOffsetY = f.top;
        m_nZoom = m_nPicWidth > 0 ? std::max(0, MulDiv(f.Width(), 100, m_nPicWidth)) : 0;
        return;
    }
    if (m_nPicWidth <= 0 || m_nPicHeight <= 0 || percent <= 0)
        return;
    m_nZoom = percent;
    // Showing a scroll bar narrows the client area, which may call for the other bar: settle in passes.
    bool needH = false, needV = false;
    // For example, a client of 800 by 600 with bars of 16 and a picture of 800 by 700 at 100
    // percent: the first pass wants a vertical bar, the second has 784 left and wants the
    // horizontal one too, and the third confirms both.
    for (int pass = 0; pass < 3; ++pass) {
        LayoutScrollBars(needH, needV);
        const int w = percent == 100 ? m_rcClient.Width() : int(m_rcClient.Width() / (percent * 0.01));
        const int h = percent == 100 ? m_rcClient.Height() : int(m_rcClient.Height() / (percent * 0.01));
        // Pulls the view back when it would run past the edge: with a picture of 1000, a view of
        // 400 and left at 700, left becomes 600. A picture narrower than the view gives 0.
        if (w + m_rcVisible.left >= m_nPicWidth)
            m_rcVisible.left = std::max(0, std::min(m_rcVisible.left, m_nPicWidth - w));
        if (h + m_rcVisible.top >= m_nPicHeight)
            m_rcVisible.top = std::max(0, std::min(m_rcVisible.top, m_nPicHeight - h));
        m_rcVisible.right = m_rcVisible.left + w;
        m_rcVisible.bottom = m_rcVisible.top + h;
        const bool wantH = w < m_nPicWidth;
        const bool wantV = h < m_nPicHeight;
        // Setting the range or value emits valueChanged, and OnScrolled would then shift
        // m_rcVisible while it is still being worked out.
        m_bSyncingBars = true;
        if (wantH) {
            m_hScroll->setRange(0, m_nPicWidth - w);
            m_hScroll->setValue(m_rcVisible.left);
        }
        if (wantV) {
            m_vScroll->setRange(0, m_nPicHeight - h);
            m_vScroll->setValue(m_rcVisible.top);
        }
        m_bSyncingBars = false;
        // An axis without a bar centres the picture in the client area; an axis with a bar starts
        // at the edge and is positioned by m_rcVisible alone.
        m_nOffsetX = wantH ? 0 : std::max(0, (m_rcClient.Width() - MulDiv(m_nPicWidth, percent, 100)) / 2);
        m_nOffsetY = wantV ? 0 : std::max(0, (m_rcClient.Height() - MulDiv(m_nPicHeight, percent, 100)) / 2);
        if (wantH == needH && wantV == needV)
            break;
        needH = wantH;
        needV = wantV;
    }
    LayoutScrollBars(needH, needV);
    if (redraw)
        update();
}

void CPaintOwner::SetViewMode(int mode)
{
    m_nViewMode = mode;
    if (mode == 2) {
        SetZoom(m_nZoom, false);
        Redraw(nullptr);
    } else {
        // The zoom found by the fit is carried over. It can be 0, which SetZoom refuses, so at
        // least 1 is passed.
        SetZoom(std::max(1, m_nZoom), true);
    }
}

void CPaintOwner::OnScrolled()
{
    if (m_bSyncingBars)
        return;
    // A hidden bar counts as position 0, whatever value it still holds.
    const int dx = (m_hScroll->isVisible() ? m_hScroll->value() : 0) - m_rcVisible.left;
    const int dy = (m_vScroll->isVisible() ? m_vScroll->value() : 0) - m_rcVisible.top;
    if (dx == 0 && dy == 0)
        return;
    m_rcVisible.Offset(dx, dy);
    update();
}

// ---- painting ----

void CPaintOwner::paintEvent(QPaintEvent*)
{
    if (!m_bDrawEnabled)
        return;
    QPainter dc(this);
    // While the tracker runs, only its feedback is drawn and the canvas is left as it was painted
    // before.
    if (m_tracker.IsTracking()) {
        m_tracker.DrawTrackFeedback(&dc);
        return;
    }
    if (m_bFastPaint) {
        KitSetDisplayMode(KitDisplay::Mask, KitDisplay::Draft);
        // Every fast paint pushes the restore time further out, while a running timer is left
        // alone. With paints at 0 and 150 ms the time is 350: the tick at 200 does nothing and the
        // one at 400 restores the quality.
        m_dwRestoreTime = QDateTime::currentMSecsSinceEpoch() + kRestoreDelayMs;
        if (!m_restoreTimer.isActive())
            m_restoreTimer.start(kRestoreDelayMs, this);
    }
    dc.setClipRect(m_rcClient.ToQRect());
    WinRect d;
    GetDisplayRect(&d);
    DrawCanvas(&dc, d.left, d.top, d.right, d.bottom);
}

void CPaintOwner::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_restoreTimer.timerId())
        return QWidget::timerEvent(event);
    if (m_dwRestoreTime && QDateTime::currentMSecsSinceEpoch() >= m_dwRestoreTime) {
        m_dwRestoreTime = 0;
        m_restoreTimer.stop();
        KitSetDisplayMode(KitDisplay::Mask, unsigned(m_nDisplayMode));
        const BOOL fast = m_bFastPaint;
        m_bFastPaint = 0; // the quality repaint must not switch back to draft
        // This must be repaint, which paints before it returns; with update the paint would come
        // after the flag is set again and would be another draft.
        repaint();
        m_bFastPaint = fast;
    }
}

// Paints from back to front: surroundings, frame, background, picture, objects and last the
// tracker. The rectangle passed in is the displayed part of the picture, and p is that less the
// one-pixel frame.
void CPaintOwner::DrawCanvas(QPainter* dc, int left, int top, int right, int bottom)
{
    const WinRect display{left, top, right, bottom};
    WinRect p = display;
    p.Inflate(-1, -1);
    const QRect client = m_rcClient.ToQRect();
    if (!m_pBackdrop.IsNull() && m_bTileBackdrop) {
        dc->save();
        QRegion region(client);
        if (!p.IsEmpty())
            region -= QRegion(p.ToQRect());
        // The picture area is left out of the region, so the tiles do not touch pixels that are
        // painted over below.
        dc->setClipRegion(region, Qt::IntersectClip);
        int tw = m_pBackdrop.Width(), th = m_pBackdrop.Height();
        if (m_nViewMode == 2 && m_nPicWidth > 0 && m_nPicHeight > 0) {
            // Tiles are scaled with the picture: when a picture 1000 wide is shown 500 wide, a
            // tile of 64 becomes 32.
            const WinRect f = FitRect();
            tw = MulDiv(f.Width(), tw, m_nPicWidth);
            th = MulDiv(f.Height(), th, m_nPicHeight);
        } else if (m_nViewMode != 2) {
            tw = MulDiv(tw, m_nZoom, 100);
            th = MulDiv(th, m_nZoom, 100);
        }
        // A tile scaled down to 0 would keep the loops below from advancing.
        tw = std::max(1, tw);
        th = std::max(1, th);
        for (int y = 0; y < client.height(); y += th)
            for (int x = 0; x < client.width(); x += tw)
                KitPaintBitmap(dc, m_pBackdrop, QRect(), QRect(x, y, tw, th));
        dc->restore();
    } else if (m_bGradient) {
        QRect area = client;
        FillGradientRect(dc, area, m_crBack, m_crGradient, m_nGradTop, m_nGradBottom);
    } else {
        dc->fillRect(client, ColorFromRef(m_crBack));
    }
    dc->setPen(Qt::black);
    dc->setBrush(Qt::white);
    // A one-pixel outline reaches one pixel beyond the given width and height, so both are reduced
    // by one to keep the frame inside the display rectangle.
    dc->drawRect(QRect(display.left, display.top, display.Width() - 1, display.Height() - 1));
    if (!p.IsEmpty()) {
        // The picture area shows the same background the render fills.
        dc->save();
        // The clip is set before the transform because p is in client coordinates; after it, the
        // same numbers would be read as picture units.
        dc->setClipRect(p.ToQRect(), Qt::IntersectClip);
        dc->setTransform(PictureToClient());
        FillBackground(dc, -1);
        dc->restore();
    }
    if (!p.IsEmpty() && !m_pPicture.IsNull()) {
        dc->save();
        dc->setClipRect(p.ToQRect(), Qt::IntersectClip);
        dc->setTransform(PictureToClient());
        if (m_bTilePicture) {
            for (int y = 0; y < m_nPicHeight; y += std::max(1, m_pPicture.Height()))
                for (int x = 0; x < m_nPicWidth; x += std::max(1, m_pPicture.Width()))
                    KitPaintBitmap(dc, m_pPicture, QRect(), QRect(QPoint(x, y), m_pPicture.Image().size()));
        } else {
            KitPaintBitmap(dc, m_pPicture, QRect(), QRect(0, 0, m_nPicWidth, m_nPicHeight));
        }
        dc->restore();
    }
    DrawObjectsAndTracker(dc, &p);
}

void CPaintOwner::DrawObjectsAndTracker(QPainter* dc, const WinRect* clip)
{
    for (PaintObject& obj : m_objects)
        DrawObject(dc, &obj, clip);
    // While an object is dragged its frame is not drawn; the release repaints everything and
    // brings it back. The tracker is loaded afresh here because zoom or scroll may have changed
    // since.
    if (m_bSelShown && m_nSelected >= 0 && m_nSelected < int(m_objects.size()) && !m_bMoving) {
        SyncTracker(m_nSelected, false);
        m_tracker.Draw(dc);
    }
}

void CPaintOwner::DrawObject(QPainter* dc, PaintObject* obj, const WinRect* clip)
{
    if (clip->IsEmpty())
        return;
    dc->save();
    dc->setClipRect(clip->ToQRect(), Qt::IntersectClip);
    dc->setTransform(PictureToClient());
    PaintObjectContent(dc, *obj, obj->pDisplay);
    dc->restore();
}

void CPaintOwner::PaintObjectContent(QPainter* dc, const PaintObject& obj, const KitBitmap& image) const
{
    if (obj.nKind == PaintObject::kindImage) {
        if (image.IsNull())
            return;
        // The display bitmap already contains the turn, so it is painted upright into the bounding
        // rectangle.
        const QRect dest = obj.rc.ToQRect();
        if (obj.bTransparent || image.HasTransparency())
            KitPaintBitmapTransparent(dc, image, QRect(), dest);
        else
            KitPaintBitmap(dc, image, QRect(), dest);
        return;
    }
    // Text: laid out in its own upright frame, turned about the corner where that frame begins.
    QPoint origin;
    const int angle = GetRotationOrigin(obj.nAngle, obj.pts, &origin);
    int o = 0;
    for (int i = 0; i < 4; ++i)
        if (obj.pts[i] == origin)
            o = i;
    // The width runs along the clockwise edge from the origin and the height along the other.
    // Turned by 9000 in an upright area of 50 by 200, the origin is corner 1 and the text gets a
    // frame 200 wide and 50 high.
    const int w = GetPointDistance(obj.pts[o], obj.pts[(o + 1) % 4]);
    const int h = GetPointDistance(obj.pts[o], obj.pts[(o + 3) % 4]);
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, true);
    dc->setRenderHint(QPainter::TextAntialiasing, true);
    dc->translate(origin);
    dc->rotate(angle / 100.0);
    const QRect frame(0, 0, w, h);
    // A value beyond the 24 bits of a colour means none. With a background but no border, the pen
    // takes the background's colour, so the edge does not stand out.
    const bool noBack = obj.crBack > 0xFFFFFF;
    const bool noBorder = obj.crBorder > 0xFFFFFF;
    if (!(noBack && noBorder)) {
        QPen pen(ColorFromRef(noBorder ? obj.crBack : obj.crBorder));
        pen.setWidthF(std::max(1, int(obj.fBorderWidth)));
        dc->setPen(pen);
        dc->setBrush(noBack ? QBrush(Qt::NoBrush) : QBrush(ColorFromRef(obj.crBack)));
        if (obj.wCornerSize >= 1)
            dc->drawRoundedRect(frame, obj.wCornerSize / 2.0, obj.wCornerSize / 2.0);
        else
            dc->drawRect(frame);
    }
    dc->setFont(obj.lf);
    dc->setPen(ColorFromRef(obj.crText));
    dc->drawText(frame.adjusted(1, 1, 0, 0), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, obj.szText);
    dc->restore();
}

// Stretches the original to the proportions given by the corners, then turns it. The result need
// not have the object's size, because PaintObjectContent scales it into the rectangle. An empty
// original comes back empty.
KitBitmap CPaintOwner::MakeDisplayBitmap(const PaintObject& obj, unsigned resizeFlags)
{
    KitBitmap bmp = obj.pOriginal;
    if (bmp.IsNull())
        return bmp;
    QPoint origin;
    const int angle = GetRotationOrigin(obj.nAngle, obj.pts, &origin);
    int a, b;
    // When the content starts at corner 1 or 3 its width lies along edge 3 to 0 and its height
    // along 3 to 2; otherwise they are edges 0 to 1 and 1 to 2.
    if (origin == obj.pts[3] || origin == obj.pts[1]) {
        a = GetPointDistance(obj.pts[3], obj.pts[0]);
        b = GetPointDistance(obj.pts[3], obj.pts[2]);
    } else {
        a = GetPointDistance(obj.pts[0], obj.pts[1]);
        b = GetPointDistance(obj.pts[1], obj.pts[2]);
    }
    const int w = bmp.Width(), h = bmp.Height();
    if (b > 0 && h > 0) {
        // Proportions are compared in thousandths, so equal ones skip the resize. An original of
        // 400 by 300 has 1333; corners of 200 by 100 give 2000 and a bitmap of 400 by 200, while
        // 100 by 200 gives 500 and a bitmap of 200 by 400.
        const int r = MulDiv(a, 1000, b);
        if (r > 0 && r != MulDiv(w, 1000, h)) {
            if (r <= 1000)
                KitResizeBitmap(&bmp, std::max(1, MulDiv(w, r, 1000)), w, resizeFlags);
            else
                KitResizeBitmap(&bmp, w, std::max(1, MulDiv(w, 1000, r)), resizeFlags);
        }
    }
    if (angle % 36000 == 0)
        return bmp;
    // Turned: the corners that the turn uncovers stay transparent.
    const QImage source = bmp.Image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QTransform turn;
    turn.rotate(angle / 100.0);
    QImage turned;
    // Quarter turns just rearrange whole pixels; other angles are drawn with smoothing into a
    // larger transparent image.
    if (angle % 9000 == 0) {
        turned = source.transformed(turn);
    } else {
        const QRectF bounds = turn.mapRect(QRectF(source.rect()));
        // The bounds are rounded outwards so that no corner is cut off. If the image cannot be
        // created, the unturned bitmap is returned.
        turned = QImage(bounds.toAlignedRect().size(), QImage::Format_ARGB32_Premultiplied);
        if (turned.isNull())
            return bmp;
        turned.fill(Qt::transparent);
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.translate(turned.width() / 2.0, turned.height() / 2.0);
        painter.rotate(angle / 100.0);
        painter.drawImage(QPointF(-source.width() / 2.0, -source.height() / 2.0), source);
    }
    return KitBitmap(turned);
}

void CPaintOwner::RebuildDisplay(PaintObject* obj, unsigned resizeFlags)
{
    QPoint origin;
    // The angle is corrected first, as MakeDisplayBitmap reads it to tell which edge is the width.
    obj->nAngle = GetRotationOrigin(obj->nAngle, obj->pts, &origin);
    obj->pDisplay = MakeDisplayBitmap(*obj, resizeFlags);
}

// Fills in picture units, so the painter must already map them. A negative colour stands for
// m_crBack; the 64-bit type keeps -1 distinct from all COLORREF values.
void CPaintOwner::FillBackground(QPainter* dc, qint64 colour)
{
    const COLORREF c = colour < 0 ? m_crBack : COLORREF(colour);
    dc->fillRect(QRect(0, 0, m_nPicWidth, m_nPicHeight), ColorFromRef(c));
}

void CPaintOwner::RenderObject(QPainter* dc, PaintObject* obj, int quality)
{
    if (obj->nKind == PaintObject::kindImage) {
        if (obj->pOriginal.IsNull())
            return;
        QPoint origin;
        // The object's stored angle is brought in line with its corners here, so rendering can
        // change the object.
        obj->nAngle = NormaliseAngle(obj->nAngle);
        obj->nAngle = GetRotationOrigin(obj->nAngle, obj->pts, &origin);
        // The same bitmap the screen shows, rebuilt from the original at the render's quality.
        const KitBitmap image = MakeDisplayBitmap(*obj, unsigned(quality) & KitResize::Quality);
        PaintObjectContent(dc, *obj, image);
        return;
    }
    PaintObjectContent(dc, *obj, KitBitmap());
}

// On failure a message is shown, out is left alone and the result is false. The render has the
// picture's own size, whatever the zoom.
BOOL CPaintOwner::MakeBitmap(KitBitmap* out, int quality, qint64 background)
{
    QImage target;
    // The limit is 2^28 pixels, which 16384 by 16384 just meets. The product is taken in 64 bits
    // because it can overflow an int.
    if (m_nPicWidth > 0 && m_nPicHeight > 0 && qint64(m_nPicWidth) * m_nPicHeight <= (qint64(1) << 28))
        target = QImage(m_nPicWidth, m_nPicHeight, QImage::Format_RGB32);
    if (target.isNull()) {
        AppMsgBox(this, GetImageErrorText(KitError::NoMemory), QStringLiteral("PaintOwner"),
                  MB_OK | MB_ICONERROR);
        return false;
    }
    {
        // The painter lives in its own block so that it has finished with the image before the
        // image is handed to out.
        QPainter dc(&target);
        RenderTo(&dc, quality, background);
    }
    *out = KitBitmap(target);
    return true;
}

void CPaintOwner::RenderTo(QPainter* dc, int quality, qint64 background)
{
    const unsigned mode = quality == 0   ? KitDisplay::Draft
                          : quality == 2 ? KitDisplay::Resample
                                         : KitDisplay::Quality;
    // The display mode is global to the Kit functions, so the previous one is kept and put back
    // for the screen's painting.
    const unsigned previous = KitSetDisplayMode(KitDisplay::Mask, mode);
    FillBackground(dc, background);
    for (PaintObject& obj : m_objects)
        RenderObject(dc, &obj, quality);
    KitSetDisplayMode(KitDisplay::Mask, previous);
}

// ---- album pages ----

void CPaintOwner::SetSurround(BOOL gradient, COLORREF colour, COLORREF colour2, int topPercent,
                              int bottomPercent)
{
    // Values are just stored; nothing is repainted. The first colour also fills the picture area,
    // because FillBackground uses it by default.
    m_bGradient = gradient;
    m_crBack = colour;
    m_crGradient = colour2;
    m_nGradTop = topPercent;
    m_nGradBottom = bottomPercent;
}

void CPaintOwner::RectToCorners(const WinRect* rc, QPoint pts[4])
{
    pts[0] = QPoint(rc->left, rc->top);
    pts[1] = QPoint(rc->right, rc->top);
    pts[2] = QPoint(rc->right, rc->bottom);
    pts[3] = QPoint(rc->left, rc->bottom);
}

void CPaintOwner::CopyCorners(QPoint dst[4], const QPoint src[4])
{
    std::copy(src, src + 4, dst);
}

void CPaintOwner::SetObjectData(int index, const QByteArray& data)
{
    if (index < 0 || index >= int(m_objects.size()))
        return;
    m_objects[size_t(index)].pOwnerData = QVariant(data);
}

// A negative count returns the whole block; a count beyond its length returns what there is. The
// result is 0 and out is untouched for a bad index or when no data was set, while an empty block
// that was set still gives 1.
BOOL CPaintOwner::GetObjectData(int index, QByteArray* out, int bytes) const
{
    if (index < 0 || index >= int(m_objects.size()))
        return 0;
    const QVariant& block = m_objects[size_t(index)].pOwnerData;
    if (!block.isValid())
        return 0;
    const QByteArray data = block.toByteArray();
    *out = bytes < 0 ? data : data.left(bytes);
    return 1;
}

// The old picture is dropped first, so a null or empty bitmap removes it, and so does a failed
// copy or resize. Resizing is done on the copy and needs both cx and cy above 0.
void CPaintOwner::SetBackImage(const KitBitmap* bitmap, int cx, int cy, BOOL tile, BOOL redraw)
{
    m_pPicture = KitBitmap();
    if (bitmap && !bitmap->IsNull()) {
        KitBitmap copy;
        if (KitCopyBitmap(&copy, *bitmap) >= 1) {
            if (cx > 0 && cy > 0 && KitResizeBitmap(&copy, cx, cy, KitResize::Quality) < 1)
                copy = KitBitmap();
            m_pPicture = copy;
        }
        m_bTilePicture = tile;
    }
    if (redraw)
        Redraw(nullptr);
}

// Tags need not be unique; the lowest object in the stack with that tag is returned.
int CPaintOwner::FindObjectByTag(int tag) const
{
    for (size_t i = 0; i < m_objects.size(); ++i)
        if (m_objects[i].nTag == tag)
            return int(i);
    return -1;
}

void CPaintOwner::EnableDraw(BOOL on)
{
    m_bDrawEnabled = on;
    if (on)
        repaint();
}

namespace {

// The four corners turned by angle about (cx, cy), normalised, and their bounding rectangle.
WinRect TurnCorners(QPoint pts[4], const QRect& box, int angle, int cx, int cy)
{
    // The edges are built from the width and height because QRect::right() and bottom() lie one
    // less than left plus width and top plus height.
    const WinRect w{box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
    CPaintOwner::RectToCorners(&w, pts);
    CRotateTracker::RotatePoints(-angle, cx, cy, pts, pts);
    // The turn keeps the corners clockwise; the topmost (then leftmost) one goes first, as the tracker
    // orders them, without squaring the shape up.
    int first = 0;
    for (int i = 1; i < 4; ++i)
        if (pts[i].y() < pts[first].y() || (pts[i].y() == pts[first].y() && pts[i].x() < pts[first].x()))
            first = i;
    std::rotate(pts, pts + first, pts + 4);
    WinRect bb{pts[0].x(), pts[0].y(), pts[0].x(), pts[0].y()};
    for (int i = 1; i < 4; ++i) {
        bb.left = std::min(bb.left, pts[i].x());
        bb.top = std::min(bb.top, pts[i].y());
        bb.right = std::max(bb.right, pts[i].x());
        bb.bottom = std::max(bb.bottom, pts[i].y());
    }
    return bb;
}

} // namespace

// Fits the unturned picture into the frame, turns it about the frame's centre and shrinks it if
// the turned shape sticks out. out always receives corners, even for an empty frame; if no pass
// fits, it holds the last attempt.
void CPaintOwner::FitRotatedInFrame(QPoint out[4], int width, int height, const WinRect* frame, int angle)
{
    QRect box = frame->ToQRect();
    FitSizeInRect(width, height, box, true);
    const int cx = (frame->left + frame->right) / 2;
    const int cy = (frame->top + frame->bottom) / 2;
    const WinRect bb = TurnCorners(out, box, angle, cx, cy);
    if (frame->Width() <= 0 || frame->Height() <= 0 || box.width() <= 0 || box.height() <= 0)
        return;
    // The larger ratio decides, so the turned picture stays inside the frame on both axes; whole units
    // lost to rounding shrink it a little further.
    const auto inside = [&](const WinRect& r) {
        return r.left >= frame->left && r.top >= frame->top && r.right <= frame->right &&
               r.bottom <= frame->bottom;
    };
    if (inside(bb))
        return;
    // s is the shrink factor in thousandths. A box of 200 by 100 filling its frame and turned by
    // 9000 measures 100 by 200: the ratios are 500 and 2000, so the box shrinks to 100 by 50. Each
    // further pass adds 2 to s.
    int s = std::max(MulDiv(bb.Width(), 1000, frame->Width()), MulDiv(bb.Height(), 1000, frame->Height()));
    for (int pass = 0; pass < 50; ++pass, s += 2) {
        QRect box2 = box;
        FitSizeInRect(std::max(1, MulDiv(box.width(), 1000, s)), std::max(1, MulDiv(box.height(), 1000, s)),
                      box2, false);
        if (inside(TurnCorners(out, box2, angle, cx, cy)))
            return;
    }
}

// Fills out with the corners and returns the angle they really have. If that is not 0, the bitmap
// is replaced by the turned one; otherwise it stays as it is and flags has no effect.
int CPaintOwner::PlaceImageInFrame(QPoint out[4], const WinRect* frame, KitBitmap* bitmap, int angle,
                                   unsigned flags)
{
    FitRotatedInFrame(out, bitmap->Width(), bitmap->Height(), frame, angle);
    QPoint origin;
    const int normalised = GetRotationOrigin(angle, out, &origin);
    if (normalised != 0) {
        PaintObject obj;
        obj.pOriginal = *bitmap;
        obj.nAngle = angle;
        // MakeDisplayBitmap reads the original, the angle and the corners of an object, so this
        // temporary one carries just those.
        CopyCorners(obj.pts, out);
        *bitmap = MakeDisplayBitmap(obj, flags);
    }
    return normalised;
}

// ---- mouse and keys ----

void CPaintOwner::InvalidateObject(const WinRect& pictureRect)
{
    WinRect r;
    ImageToClientRect(&r, &pictureRect);
    r.Inflate(kInflate, kInflate);
    update(r.ToQRect());
}

void CPaintOwner::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        OnLButtonDown(pos.x(), pos.y());
        UpdateCursor(pos.x(), pos.y());
        return;
    }
    // A right click during a drag cancels it: rectangle and corners return to their state at the
    // start, and OnObjectMoved is not called.
    if (event->button() == Qt::RightButton && m_bMoving) {
        PaintObject& obj = m_objects[size_t(m_nMoveIndex)];
        obj.rc = m_rcMoveStart;
        std::copy(m_ptsMoveStart, m_ptsMoveStart + 4, obj.pts);
        SyncTracker(m_nMoveIndex, false);
        m_bMoving = 0;
        update();
    }
    QWidget::mousePressEvent(event);
}

// A click on an object that is not selected just selects it. On the selected object, a press in
// the middle starts a move that mouseMoveEvent carries on, and a press on a handle runs the
// tracker. A click on nothing clears the selection.
void CPaintOwner::OnLButtonDown(int x, int y)
{
    if (!m_bEditable) {
        m_bSelShown = 0;
        m_nSelected = -1;
        return;
    }
    int target = -1;
    if (m_bSelShown && m_nSelected >= 0) {
        SyncTracker(m_nSelected, false);
        const int code = m_tracker.HitTest(x, y);
        // A handle of the selected object wins even where another object covers it. Its middle
        // does not: there the topmost object under the point is taken.
        if (code >= 0 && code != CRotateTracker::hitMiddle)
            target = m_nSelected;
        else
            target = HitTestObjects(x, y);
    } else {
        target = HitTestObjects(x, y);
    }

    if (target >= 0 && target != m_nSelected) {
        if (m_nSelected >= 0 && m_nSelected < int(m_objects.size()))
            InvalidateObject(m_objects[size_t(m_nSelected)].rc);
        m_nSelected = target;
        SyncTracker(target, false);
        m_bSelShown = 1;
        m_tracker.SetStyle(unsigned(
            m_objects[size_t(target)].nKind == PaintObject::kindText ? m_nTextStyle : m_nImageStyle));
        InvalidateObject(m_objects[size_t(target)].rc);
        emit selChanged(target);
        return;
    }

    if (target >= 0) {
        PaintObject before = m_objects[size_t(target)];
        SyncTracker(target, false);
        QPoint trackerBefore[4];
        std::copy(m_tracker.m_pts, m_tracker.m_pts + 4, trackerBefore);
        if (m_tracker.HitTest(x, y) == CRotateTracker::hitMiddle) {
            m_nMoveIndex = target;
            m_rcMoveStart = m_rcMoveLast = before.rc;
            int px, py;
            ClientToImage(&px, &py, x, y);
            // The start point is kept in picture units, like the object's coordinates, so their
            // difference can be added directly.
            m_ptMoveStart = QPoint(px, py);
            std::copy(before.pts, before.pts + 4, m_ptsMoveStart);
            m_bMoving = 1;
        } else {
            int angle = 0;
            // The whole resize or turn takes place inside this call; afterwards the tracker holds
            // the new corners and angle holds the turn to be added.
            if (m_tracker.Track(this, x, y, &angle, 1, nullptr)) {
                InvalidateObject(before.rc);
                TrackerToObject(target, false);
                PaintObject& obj = m_objects[size_t(target)];
                // Corners the tracker left alone keep their exact picture coordinates.
                for (int i = 0; i < 4; ++i) {
                    if (m_tracker.m_pts[i].x() == trackerBefore[i].x())
                        obj.pts[i].setX(before.pts[i].x());
                    if (m_tracker.m_pts[i].y() == trackerBefore[i].y())
                        obj.pts[i].setY(before.pts[i].y());
                }
                CornersToRect(obj.pts, &obj.rc);
                obj.nAngle += angle;
                // A plain shift keeps the bitmap; a new size or angle calls for another one. Text
                // has no bitmap, so just its angle is brought in line with the corners.
                if (angle != 0 || obj.rc.Width() != before.rc.Width() ||
                    obj.rc.Height() != before.rc.Height()) {
                    obj.nAngle = NormaliseAngle(obj.nAngle);
                    if (obj.nKind == PaintObject::kindImage)
                        RebuildDisplay(&obj, KitResize::Fast);
                    else
                        obj.nAngle = GetRotationOrigin(obj.nAngle, obj.pts, nullptr);
                }
                emit objectChanged(target);
                InvalidateObject(obj.rc);
            }
        }
    } else if (m_bSelShown || m_nSelected >= 0) {
        const int old = m_nSelected;
        m_bSelShown = 0;
        m_nSelected = -1;
        if (old >= 0 && old < int(m_objects.size())) {
            emit selChanged(-1);
            InvalidateObject(m_objects[size_t(old)].rc);
        }
    }
    // Arrow keys reach event() only while the widget has the focus.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
}

void CPaintOwner::UpdateCursor(int x, int y)
{
    if (m_bSelShown && m_nSelected >= 0 && m_nSelected < int(m_objects.size())) {
        SyncTracker(m_nSelected, false);
        if (m_tracker.SetCursor(this, x, y))
            return;
    }
    unsetCursor();
}

void CPaintOwner::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    if (!m_bMoving || m_nMoveIndex < 0 || m_nMoveIndex >= int(m_objects.size())) {
        if (!(event->buttons() & Qt::LeftButton))
            UpdateCursor(pos.x(), pos.y());
        return QWidget::mouseMoveEvent(event);
    }
    int px, py;
    ClientToImage(&px, &py, pos.x(), pos.y());
    // The shift is measured from the start of the drag, not from the last mouse position, so
    // rounding does not build up.
    const QPoint d = QPoint(px, py) - m_ptMoveStart;
    PaintObject& obj = m_objects[size_t(m_nMoveIndex)];
    for (int i = 0; i < 4; ++i)
        obj.pts[i] = m_ptsMoveStart[i] + d;
    obj.rc = m_rcMoveStart;
    obj.rc.Offset(d.x(), d.y());
    SyncTracker(m_nMoveIndex, false);
    // Both places are invalidated: the last one to wipe the object there, the new one to show it.
    InvalidateObject(m_rcMoveLast);
    InvalidateObject(obj.rc);
    m_rcMoveLast = obj.rc;
}

void CPaintOwner::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_bMoving) {
        m_bMoving = 0;
        const PaintObject& obj = m_objects[size_t(m_nMoveIndex)];
        // Reports the total shift of the drag in picture units, which is 0, 0 for a click without
        // movement.
        OnObjectMoved(m_nMoveIndex, obj.rc.left - m_rcMoveStart.left, obj.rc.top - m_rcMoveStart.top);
        update();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

bool CPaintOwner::event(QEvent* event)
{
    // Arrow keys move the selection rather than the focus; without a selection they are not ours.
    if (event->type() == QEvent::KeyPress && HasMovableSelection()) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            OnKeyDown(key->key(), key->modifiers() & Qt::ShiftModifier);
            // Returning here keeps the key from QWidget::event, which could otherwise use it to
            // move the focus.
            return true;
        default:
            break;
        }
    }
    return QWidget::event(event);
}

void CPaintOwner::keyPressEvent(QKeyEvent* event)
{
    QWidget::keyPressEvent(event);
}

bool CPaintOwner::HasMovableSelection() const
{
    return m_nSelected >= 0 && m_nSelected < int(m_objects.size()) && m_bEditable;
}

void CPaintOwner::OnKeyDown(int key, bool shift)
{
    if (!HasMovableSelection())
        return;
    // The step is in picture units and grows with the zoom: at 250 percent it is 2, or 25 with
    // shift; at 50 percent it is 5 with shift, and the plain step of 0 is raised to 1.
    const int step = std::max(1, shift ? m_nZoom * 10 / 100 : m_nZoom / 100);
    int dx = 0, dy = 0;
    switch (key) {
    case Qt::Key_Left:
        dx = -step;
        break;
    case Qt::Key_Right:
        dx = step;
        break;
    case Qt::Key_Up:
        dy = -step;
        break;
    case Qt::Key_Down:
        dy = step;
        break;
    default:
        return;
    }
    PaintObject& obj = m_objects[size_t(m_nSelected)];
    const WinRect old = obj.rc;
    obj.rc.Offset(dx, dy);
    for (QPoint& p : obj.pts)
        p += QPoint(dx, dy);
    SyncTracker(m_nSelected, false);
    InvalidateObject(old);
    InvalidateObject(obj.rc);
    OnObjectMoved(m_nSelected, dx, dy);
}

// Does nothing here. It receives the index and the shift in picture units, once at the end of a
// drag but after each arrow key press.
void CPaintOwner::OnObjectMoved(int, int, int) {}

void CPaintOwner::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // m_rcClient has to follow the new size even when there is no picture and SetZoom is skipped.
    // SetZoom then settles the bars and the offsets again.
    LayoutScrollBars(m_hScroll->isVisible(), m_vScroll->isVisible());
    if (m_nViewMode == 2 || (m_nPicWidth > 0 && m_nPicHeight > 0))
        SetZoom(m_nZoom, false);
}
