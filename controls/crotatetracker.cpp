/*
 * Keeps a rectangle as four corner points, tells which handle or part of it a point hits, and
 * turns a mouse drag into a move, a resize or a turn. The order of the points carries meaning:
 * NormalizeCorners sorts them, and the handle, hit and bounds code index into that order. Track
 * runs a local event loop whose filter passes mouse positions to ApplyDrag, which rebuilds the
 * points from the state at the button press and refreshes m_rect, the upright box around them.
 * Meanwhile the window paints through DrawTrackFeedback, from a snapshot taken before tracking was
 * switched on.
 */
#include "crotatetracker.h"

#include "imagehelpers.h"
#include "numbers.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>

namespace {

// Integer division drops the half: (0, 0) and (5, 5) give (2, 2).
QPoint Mid(const QPoint& a, const QPoint& b)
{
    return QPoint((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
}

// Which side of an edge the inside of the rectangle lies on.
enum class Inside
{
    Below,
    Above
};

// Is (x, y) on the inner side of the edge from base b to end a?
int EdgeSide(int x, int y, const QPoint& b, const QPoint& a, Inside inside)
{
    // A vertical edge would divide by zero below, so it counts as no hit.
    if (a.x() == b.x())
        return -1;
    // The slope is kept in ten-thousandths to stay in integers. With b (0, 100) and a (200, 0), k
    // is 5000; at x 50 the step is 25 and the edge lies at y 75.
    const int k = std::abs(a.y() - b.y()) * 10000 / std::abs(a.x() - b.x());
    const int step = (x - b.x()) * k / 10000;
    // The base b has to be the left end of the edge, because the step is measured rightwards from
    // it. A base lower on screen than the end means the edge rises to the right, so the step is
    // subtracted.
    const int edgeY = b.y() > a.y() ? b.y() - step : b.y() + step;
    // Both comparisons are strict, so a point exactly on the edge is not inside.
    if (inside == Inside::Below)
        return y > edgeY ? CRotateTracker::hitMiddle : -1;
    return y < edgeY ? CRotateTracker::hitMiddle : -1;
}

// The two x limits and the two y limits may come in either order, and points on the border count
// as inside.
bool InBox(int x, int y, int x0, int x1, int y0, int y1)
{
    return x >= std::min(x0, x1) && x <= std::max(x0, x1) && y >= std::min(y0, y1) && y <= std::max(y0, y1);
}

} // namespace

// A null rectangle leaves the points at their default (0, 0) until SetRect is called.
CRotateTracker::CRotateTracker(const WinRect* rect)
{
    if (rect)
        SetRect(rect);
}

CRotateTracker::~CRotateTracker() = default;

// Stores an upright frame clockwise from the top left, the order NormalizeCorners gives upright
// points, so no sorting is needed here.
void CRotateTracker::SetRect(const WinRect* rect)
{
    m_rect = *rect;
    m_pts[0] = QPoint(rect->left, rect->top);
    m_pts[1] = QPoint(rect->right, rect->top);
    m_pts[2] = QPoint(rect->right, rect->bottom);
    m_pts[3] = QPoint(rect->left, rect->bottom);
}

// Works for both point orders. Upright, the four points are corners that share these coordinates;
// turned, they are the left, top, right and bottom extremes, so the result is the box around the
// shape. Points not yet sorted would give a wrong box.
WinRect* CRotateTracker::GetRect(WinRect* out) const
{
    *out = WinRect{m_pts[3].x(), m_pts[0].y(), m_pts[1].x(), m_pts[2].y()};
    return out;
}

void CRotateTracker::NormalizeCorners(QPoint p[4])
{
    // The start values lie outside normal screen coordinates, so the first point replaces them.
    int minX = 999999, minY = 999999, maxX = -999999, maxY = -999999;
    for (int i = 0; i < 4; ++i) {
        minX = std::min(minX, p[i].x());
        minY = std::min(minY, p[i].y());
        maxX = std::max(maxX, p[i].x());
        maxY = std::max(maxY, p[i].y());
    }
    const QPoint targets[3] = {{minX, minY}, {maxX, minY}, {maxX, maxY}};
    bool used[4] = {};
    QPoint sorted[4];
    // Greedy matching: the points nearest the box's top left, top right and bottom right are taken
    // in turn, and the one left over becomes bottom left. On equal distances the lower index wins.
    for (int t = 0; t < 3; ++t) {
        int best = -1, bestDist = 0;
        for (int i = 0; i < 4; ++i) {
            if (used[i])
                continue;
            const int d = GetDistance(p[i].x(), p[i].y(), targets[t].x(), targets[t].y());
            if (best < 0 || d < bestDist) {
                best = i;
                bestDist = d;
            }
        }
        used[best] = true;
        sorted[t] = p[best];
    }
    for (int i = 0; i < 4; ++i)
        if (!used[i])
            sorted[3] = p[i];
    for (int i = 0; i < 4; ++i)
        p[i] = sorted[i];

    // Squares the shape up: the first edge (dx, e) stays, and both side edges become (-t, h), at a
    // right angle to it. With p[0] (0, 0), p[1] (100, 50) and h 100, t is 50, so p[3] is (-50,
    // 100) and p[2] is (50, 150). An upright edge has e 0, so t is 0 and the sides stand vertical.
    const int dx = p[1].x() - p[0].x();
    const int e = p[1].y() - p[0].y();
    const int h = p[3].y() - p[0].y();
    const int t = dx == 0 ? 0 : e * h / dx;
    p[3] = QPoint(p[0].x() - t, p[3].y());
    p[2] = QPoint(p[1].x() - t, p[1].y() + h);
    if (p[0].y() == p[1].y())
        return;

    // Turned: order as top, right, bottom, left corner. A few passes settle ties.
    for (int pass = 0; pass < 8; ++pass) {
        bool taken[4] = {};
        // Takes the best point not yet taken; on a tie the earlier one stays. Left is picked
        // first, then top, then right, and the remaining point is the bottom, so the picking order
        // decides which role a tied point gets.
        auto pick = [&](auto better) {
            int best = -1;
            for (int i = 0; i < 4; ++i)
                if (!taken[i] && (best < 0 || better(p[i], p[best])))
                    best = i;
            taken[best] = true;
            return p[best];
        };
        const QPoint l = pick([](const QPoint& a, const QPoint& b) { return a.x() < b.x(); });
        const QPoint tp = pick([](const QPoint& a, const QPoint& b) { return a.y() < b.y(); });
        const QPoint r = pick([](const QPoint& a, const QPoint& b) { return a.x() > b.x(); });
        const QPoint b = pick([](const QPoint&, const QPoint&) { return false; });
        p[0] = tp;
        p[1] = r;
        p[2] = b;
        p[3] = l;
        // The order is settled once the top corner shares its x with neither neighbour, or is at
        // least as high as the others. Otherwise the next pass starts from the new order, which
        // can break the tie differently.
        if (p[0].x() != p[1].x() && p[0].x() != p[3].x())
            break;
        if (p[0].y() <= p[1].y() && p[0].y() <= p[2].y() && p[0].y() <= p[3].y())
            break;
    }
}

// Centres the handle on the point: an 8 pixel handle at x 100 spans 96 to 104.
void CRotateTracker::GetHandleRectAt(const QPoint* pt, WinRect* out) const
{
    out->left = pt->x() - m_sizeHandle.width() / 2;
    out->top = pt->y() - m_sizeHandle.height() / 2;
    out->right = out->left + m_sizeHandle.width();
    out->bottom = out->top + m_sizeHandle.height();
}

void CRotateTracker::GetHandleRect(int code, WinRect* out) const
{
    *out = WinRect{};
    // Codes follow the frame's own corners, not the screen. When the frame leans anticlockwise,
    // its original top left has become the left corner p[3], so counting starts at 3: code 0 is
    // then p[3] and code 4 the middle of p[3] and p[0]. Codes without a handle, such as 8 and 9,
    // keep the empty rectangle.
    const int s = StartIndex();
    if (code >= 0 && code <= 3) {
        GetHandleRectAt(&m_pts[(s + code) % 4], out);
    } else if (code >= 4 && code <= 7) {
        const int k = code - 4;
        const QPoint mid = Mid(m_pts[(s + k) % 4], m_pts[(s + k + 1) % 4]);
        GetHandleRectAt(&mid, out);
    } else if (code >= 10 && code <= 13) {
        // The turn handles start from the same corners as codes 0 to 3 and are shifted towards the
        // opposite corner, two places on.
        const int k = code - 10;
        const QPoint c = MovePointTowards(m_pts[(s + k) % 4], m_pts[(s + k + 2) % 4], 10);
        GetHandleRectAt(&c, out);
    }
}

bool CRotateTracker::IsHandleActive(int code) const
{
    // A corner changes width and height together, so it needs both side bits, 1 and 2.
    if (code >= 0 && code <= 3)
        return (m_nStyle & 3) == 3;
    if (code == 4 || code == 6)
        return (m_nStyle & styleSidesTB) != 0;
    if (code == 5 || code == 7)
        return (m_nStyle & styleSidesLR) != 0;
    if (code >= 10 && code <= 13)
        return (m_nStyle & styleRotate) != 0;
    return false;
}

int CRotateTracker::HitTest(int x, int y) const
{
    // A cheap first test. Handles stick out by half their size, so the box grows by that plus one:
    // 5 pixels for 8 pixel handles.
    WinRect outer = m_rect;
    outer.Inflate(m_sizeHandle.width() / 2 + 1, m_sizeHandle.height() / 2 + 1);
    if (!outer.Contains(x, y))
        return hitNothing;
    // Lower codes win where handles overlap: corners first, then edges, then turn handles. They
    // are tried before the body so that a handle inside the frame can be reached.
    for (int code = 0; code <= 13; ++code) {
        if (!IsHandleActive(code))
            continue;
        WinRect r;
        GetHandleRect(code, &r);
        if (r.Contains(x, y))
            return code;
    }
    const QPoint* p = m_pts;
    if (p[0].y() == p[1].y())
        return m_rect.Contains(x, y) ? hitMiddle : hitNothing;

    const int ix0 = std::min(p[0].x(), p[2].x()), ix1 = std::max(p[0].x(), p[2].x()) + 1;
    const int iy0 = std::min(p[1].y(), p[3].y()), iy1 = std::max(p[1].y(), p[3].y()) + 1;
    if (x >= ix0 && x < ix1 && y >= iy0 && y < iy1)
        return hitMiddle;
    // One box per sloping edge, in which EdgeSide decides. The left end is passed as the base, and
    // the inside lies below the two upper edges and above the two lower ones. The first box that
    // holds the point settles the result.
    if (InBox(x, y, p[3].x(), p[0].x(), p[0].y(), p[3].y()))
        return EdgeSide(x, y, p[3], p[0], Inside::Below);
    if (InBox(x, y, p[0].x(), p[1].x(), p[0].y(), p[1].y()))
        return EdgeSide(x, y, p[0], p[1], Inside::Below);
    if (InBox(x, y, p[2].x(), p[1].x(), p[1].y(), p[2].y()))
        return EdgeSide(x, y, p[2], p[1], Inside::Above);
    if (InBox(x, y, p[3].x(), p[2].x(), p[3].y(), p[2].y()))
        return EdgeSide(x, y, p[3], p[2], Inside::Above);
    return hitNothing;
}

// The shape depends on the code alone: an edge handle of a turned frame keeps the upright frame's
// arrow.
QCursor CRotateTracker::CursorFor(int code)
{
    switch (code) {
    case 0:
    case 2:
        return Qt::SizeFDiagCursor;
    case 1:
    case 3:
        return Qt::SizeBDiagCursor;
    case 4:
    case 6:
        return Qt::SizeVerCursor;
    case 5:
    case 7:
        return Qt::SizeHorCursor;
    case 8:
    case 9:
        return Qt::SizeAllCursor;
    case 10:
    case 11:
    case 12:
    case 13: {
        // Made once and shared, like the other cursors of the tracker.
        static const QCursor turn(QPixmap(QStringLiteral(":/icons/IDC_CURROT.png")), 16, 16);
        return turn;
    }
    default:
        return Qt::ArrowCursor;
    }
}

BOOL CRotateTracker::SetCursor(QWidget* wnd) const
{
    const QPoint pt = wnd->mapFromGlobal(QCursor::pos());
    return SetCursor(wnd, pt.x(), pt.y());
}

BOOL CRotateTracker::SetCursor(QWidget* wnd, int x, int y) const
{
    const int code = HitTest(x, y);
    // On a miss the cursor is left as it was, so the caller has to set its own.
    if (code < 0)
        return false;
    wnd->setCursor(CursorFor(code));
    return true;
}

void CRotateTracker::Draw(QPainter* dc) const
{
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, false);
    // White combined by XOR inverts what lies beneath, so the outline shows on dark and light
    // pictures. The handles need the normal mode back, or their fills would be inverted too.
    dc->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    dc->setPen(QPen(Qt::white, 1, Qt::DotLine));
    dc->setBrush(Qt::NoBrush);
    const QPoint outline[5] = {m_pts[0], m_pts[1], m_pts[2], m_pts[3], m_pts[0]};
    dc->drawPolyline(outline, 5);
    dc->setCompositionMode(QPainter::CompositionMode_SourceOver);
    dc->setPen(QPen(Qt::black, 1));
    for (int code = 0; code <= 13; ++code) {
        if (!IsHandleActive(code))
            continue;
        WinRect r;
        GetHandleRect(code, &r);
        if (r.right <= 0 || r.bottom <= 0)
            continue;
        // A one pixel pen draws one pixel past the rectangle's size, hence the minus one: 8 pixel
        // handles come out 8 pixels wide.
        const QRect box(r.left, r.top, r.Width() - 1, r.Height() - 1);
        if (code >= 10) {
            dc->setBrush(QColor(0, 255, 0));
            dc->drawEllipse(box);
        } else {
            dc->setBrush(Qt::white);
            dc->drawRect(box);
        }
    }
    dc->restore();
}

int CRotateTracker::Unrotate(QPoint out[4], const QPoint in[4], QPoint* centre)
{
    *centre = QPoint((in[1].x() + in[3].x()) / 2, (in[0].y() + in[2].y()) / 2);
    // Measures the frame's left side from its lower to its upper end; which two points those are
    // depends on the lean. Straight up is 9000, so a frame turned 10 degrees clockwise measures
    // 8000 and r is -1000, the turn that brings it upright.
    const int angle = in[0].x() < in[2].x() ? GetLineAngle(in[3].x(), in[3].y(), in[0].x(), in[0].y())
                                            : GetLineAngle(in[2].x(), in[2].y(), in[3].x(), in[3].y());
    const int r = angle - 9000;
    QPoint tmp[4];
    for (int i = 0; i < 4; ++i) {
        if (r == 0)
            tmp[i] = in[i];
        else
            RotatePointBy(r, centre->x(), centre->y(), &tmp[i], in[i].x(), in[i].y());
    }
    // For a frame leaning the other way, the points shift by one place so that out[0] is the
    // upright top left, as the resizing code expects.
    if (in[0].x() >= in[2].x()) {
        const QPoint t3 = tmp[3];
        tmp[3] = tmp[2];
        tmp[2] = tmp[1];
        tmp[1] = tmp[0];
        tmp[0] = t3;
    }
    // Rounding leaves the turned points slightly off, so pairs that share a side are given the
    // same coordinate. Later tests for exact right angles depend on this.
    tmp[0].setX(tmp[3].x());
    tmp[1].setX(tmp[2].x());
    tmp[0].setY(tmp[1].y());
    tmp[3].setY(tmp[2].y());
    for (int i = 0; i < 4; ++i) {
        if (r != 0)
            tmp[i] += QPoint(1, 1);
        out[i] = tmp[i];
    }
    return r;
}

void CRotateTracker::RotatePointBy(int angle, int cx, int cy, QPoint* out, int x, int y)
{
    // Hundredths become degrees: 2500 is 25. The coordinates are turned in local copies.
    RotatePoint(float(angle) * 0.01f, cx, cy, &x, &y);
    *out = QPoint(x, y);
}

void CRotateTracker::RotatePoints(int angle, int cx, int cy, QPoint out[4], const QPoint in[4])
{
    for (int i = 0; i < 4; ++i) {
        // The copy is taken before out is written, which lets both arrays be the same.
        const QPoint p = in[i];
        RotatePointBy(-angle, cx, cy, &out[i], p.x(), p.y());
    }
}

WinRect* CRotateTracker::ApplyDrag(int code, int* angleOut, int x0, int y0, int x1, int y1,
                                   const WinRect* startRect, const QPoint startPts[4])
{
    // Holds the mouse inside m_rectClient, which Track fills beforehand; the frame itself may
    // still reach past the border.
    x1 = std::max(0, std::min(x1, m_rectClient.right - 1));
    y1 = std::max(0, std::min(y1, m_rectClient.bottom - 1));
    QPoint u[4];
    QPoint centreU;
    int r = 0;
    int dx = 0, dy = 0;
    QPoint mouse(x1, y1);
    if (code >= 8) {
        dx = x1 - x0;
        dy = y1 - y0;
        for (int i = 0; i < 4; ++i)
            u[i] = startPts[i];
    } else {
        // Resizing is done on the upright frame: the start points and both mouse positions are
        // turned by the same r, so the movement is measured along the frame's own sides.
        r = Unrotate(u, startPts, &centreU);
        QPoint a, b;
        RotatePointBy(r, centreU.x(), centreU.y(), &a, x0, y0);
        RotatePointBy(r, centreU.x(), centreU.y(), &b, x1, y1);
        dx = b.x() - a.x();
        dy = b.y() - a.y();
        mouse = b;
    }
    // Limits that keep the minimum size, taken from the start frame. With the right side at 200
    // and a minimum width of 24, the left side may go no further than 176.
    const int maxLeft = u[2].x() - m_sizeMin.width();
    const int maxTop = u[3].y() - m_sizeMin.height();
    const int minRight = u[0].x() + m_sizeMin.width();
    const int minBottom = u[1].y() + m_sizeMin.height();

    const QPoint c(startRect->left + startRect->Width() / 2, startRect->top + startRect->Height() / 2);
    if (angleOut)
        *angleOut = 0;

    if (code >= 0 && code <= 7) {
        QPoint fixed, dragged;
        if (code <= 3) {
            fixed = u[(code + 2) % 4];
            dragged = u[code];
        } else {
            // For each edge code the first pair is the dragged edge and the second the opposite
            // one, as indexes into the upright points: top, right, bottom, left.
            static const int edges[4][4] = {{0, 1, 3, 2}, {1, 2, 0, 3}, {2, 3, 0, 1}, {0, 3, 1, 2}};
            const int* e = edges[code - 4];
            dragged = Mid(u[e[0]], u[e[1]]);
            fixed = Mid(u[e[2]], u[e[3]]);
        }
        for (int i = 0; i < 4; ++i)
            m_pts[i] = u[i];
        // The direction from the fixed part to the dragged part chooses the sides to move: 0
        // right, 9000 top, 18000 left, 27000 bottom. A slanted direction means a corner, and the
        // frame is then spanned between the fixed corner and the mouse.
        const int v = GetLineAngle(fixed.x(), fixed.y(), dragged.x(), dragged.y());
        if (v == 0) {
            m_pts[1].rx() += dx;
            m_pts[2].rx() += dx;
        } else if (v == 9000) {
            m_pts[0].ry() += dy;
            m_pts[1].ry() += dy;
        } else if (v == 18000) {
            m_pts[0].rx() += dx;
            m_pts[3].rx() += dx;
        } else if (v == 27000) {
            m_pts[2].ry() += dy;
            m_pts[3].ry() += dy;
        } else {
            m_pts[0] = mouse;
            m_pts[1] = QPoint(fixed.x(), mouse.y());
            m_pts[2] = fixed;
            m_pts[3] = QPoint(mouse.x(), fixed.y());
        }
        // Dragging past the opposite side swaps the points over, so they are sorted before the
        // limits are applied.
        NormalizeCorners(m_pts);
        if (m_pts[0].x() > maxLeft)
            m_pts[0].rx() = m_pts[3].rx() = maxLeft;
        if (m_pts[0].y() > maxTop)
            m_pts[0].ry() = m_pts[1].ry() = maxTop;
        if (m_pts[1].x() < minRight)
            m_pts[1].rx() = m_pts[2].rx() = minRight;
        if (m_pts[2].y() < minBottom)
            m_pts[2].ry() = m_pts[3].ry() = minBottom;
        // Turns back about the start centre, not the new one; otherwise the side that was not
        // dragged would swing away.
        if (r != 0)
            RotatePoints(r, centreU.x(), centreU.y(), m_pts, m_pts);
    } else if (code == hitMiddle) {
        // Works from the start points, so rounding does not build up from step to step.
        for (int i = 0; i < 4; ++i)
            m_pts[i] = startPts[i] + QPoint(dx, dy);
    } else if (code >= 10 && code <= 13) {
        // The same choice as StartIndex, but from the start points, since m_pts changes during the
        // drag.
        const int s = startPts[0].x() < startPts[2].x() ? 0 : 3;
        const QPoint corner = startPts[(s + code - 10) % 4];
        // Line angles grow anticlockwise, so corner minus mouse is positive for a clockwise turn:
        // a corner at 13500 and the mouse at 12000 give 1500, or 15 degrees.
        const int a = GetLineAngle(c.x(), c.y(), corner.x(), corner.y()) - GetLineAngle(c.x(), c.y(), x1, y1);
        if (angleOut)
            *angleOut = a;
        for (int i = 0; i < 4; ++i)
            RotatePointBy(a, c.x(), c.y(), &m_pts[i], startPts[i].x(), startPts[i].y());
    } else {
        for (int i = 0; i < 4; ++i)
            m_pts[i] = startPts[i];
    }
    // Turning can change which point is topmost, and GetRect depends on the order, so sorting
    // comes first.
    NormalizeCorners(m_pts);
    GetRect(&m_rect);
    return &m_rect;
}

namespace {

// Feeds the tracking loop with the mouse and keys of the whole application while it runs.
class TrackFilter : public QObject
{
public:
    std::function<void(int x, int y)> move;
    std::function<void(int x, int y)> release;
    std::function<void()> modifier;
    std::function<void()> cancel;
    QWidget* wnd = nullptr;
    QEventLoop loop;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove: {
            // The event may have been meant for another widget, so the position is taken from the
            // screen and converted to the tracked window.
            const QPoint p = wnd->mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            move(p.x(), p.y());
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* m = static_cast<QMouseEvent*>(event);
            if (m->button() != Qt::LeftButton)
                return true;
            const QPoint p = wnd->mapFromGlobal(m->globalPosition().toPoint());
            // The release point is applied as a last step before the loop ends.
            release(p.x(), p.y());
            loop.quit();
            return true;
        }
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
                cancel();
                loop.quit();
            }
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Escape && event->type() == QEvent::KeyPress) {
                cancel();
                loop.quit();
            } else if (key == Qt::Key_Shift || key == Qt::Key_Control) {
                // Repeats the step at the last mouse position when Shift or Ctrl goes down or up.
                modifier();
            }
            return true;
        }
        default:
            // Paint and other events pass through, so the window can redraw during the loop.
            return false;
        }
    }
};

} // namespace

BOOL CRotateTracker::Track(QWidget* wnd, int x, int y, int* angleOut, int, QWidget*)
{
    const int code = HitTest(x, y);
    if (angleOut)
        *angleOut = 0;
    if (code < 0 || QWidget::mouseGrabber() != nullptr || m_bTracking)
        return false;

    m_rectClient = WinRect{0, 0, wnd->width(), wnd->height()};
    // Must come before m_bTracking is set: grabbing paints the window, which would otherwise draw
    // the tracking feedback instead of its normal look.
    m_bmpSave = wnd->grab().toImage();
    const WinRect startRect = m_rect;
    QPoint startPts[4];
    for (int i = 0; i < 4; ++i)
        startPts[i] = m_pts[i];
    m_rectLast = m_rect;
    bool moved = false;
    int lastAngle = 0;
    QPoint lastMouse(x, y);

    TrackFilter filter;
    filter.wnd = wnd;
    // Only the last outline and the new one are painted again, each a pixel wider than its frame.
    auto outlineArea = [](const WinRect& r) { return r.ToQRect().normalized().adjusted(-1, -1, 2, 2); };
    auto step = [&](int mx, int my) {
        lastMouse = QPoint(mx, my);
        ApplyDrag(code, &lastAngle, x, y, mx, my, &startRect, startPts);
        moved = true;
        wnd->repaint(QRegion(outlineArea(m_rectLast)) + outlineArea(m_rect));
        m_rectLast = m_rect;
    };
    filter.move = step;
    filter.release = step;
    filter.modifier = [&] { step(lastMouse.x(), lastMouse.y()); };
    filter.cancel = [&] {
        moved = false;
        wnd->repaint(outlineArea(m_rectLast));
    };
    // The window may be destroyed while the loop runs. Its destroyed signal then ends the loop,
    // and the guard keeps the code below from touching it.
    QPointer<QWidget> guard(wnd);
    m_bTracking = true;
    qApp->installEventFilter(&filter);
    wnd->grabMouse();
    wnd->grabKeyboard();
    QObject::connect(wnd, &QObject::destroyed, &filter.loop, &QEventLoop::quit);
    filter.loop.exec();
    qApp->removeEventFilter(&filter);
    m_bTracking = false;
    if (guard) {
        guard->releaseKeyboard();
        guard->releaseMouse();
    }
    m_bmpSave = QImage();

    if (moved) {
        // The angle is reported for turn handles alone; after a cancel it stays 0 and the start
        // frame is restored.
        if (angleOut && code >= 10 && code <= 13)
            *angleOut = lastAngle;
    } else {
        m_rect = startRect;
        for (int i = 0; i < 4; ++i)
            m_pts[i] = startPts[i];
    }
    // The window's own painting comes back where the outline was and where the frame started.
    const int handle = qMax(m_sizeHandle.width(), m_sizeHandle.height());
    if (guard)
        guard->update(QRegion(outlineArea(m_rectLast).adjusted(-handle, -handle, handle, handle)) +
                      outlineArea(startRect).adjusted(-handle, -handle, handle, handle));
    // Compares the surrounding boxes, so a click without movement can return false although it was
    // not cancelled.
    return m_rect != startRect;
}

void CRotateTracker::DrawTrackFeedback(QPainter* dc) const
{
    // Draws the outline without handles. Outside tracking the snapshot is null and the outline is
    // drawn alone.
    dc->save();
    if (!m_bmpSave.isNull())
        dc->drawImage(0, 0, m_bmpSave);
    dc->setRenderHint(QPainter::Antialiasing, false);
    dc->setPen(QPen(Qt::black, 1, Qt::DotLine));
    dc->setBrush(Qt::NoBrush);
    const QPoint outline[5] = {m_pts[0], m_pts[1], m_pts[2], m_pts[3], m_pts[0]};
    dc->drawPolyline(outline, 5);
    dc->restore();
}
