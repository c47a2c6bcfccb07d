#pragma once
// The selection frame of the overlay canvas: a rectangle held as four corner points that the user moves,
// resizes by eight handles and turns by four more. Angles are hundredths of a degree; a positive angle
// turns clockwise on screen.

#include "winrect.h"
#include "wintypes.h"

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QSize>

class QPainter;
class QWidget;

class CRotateTracker
{
public:
    // Which handles are active (m_nStyle bits).
    static constexpr unsigned styleSidesLR = 1;
    static constexpr unsigned styleSidesTB = 2;
    static constexpr unsigned styleRotate = 4;

    enum Hit
    {
        hitNothing = -1,
        hitCorner0 = 0,
        hitEdge0 = 4,
        hitNone = 8,
        hitMiddle = 9,
        hitRotate0 = 10
    };

    CRotateTracker() = default;
    explicit CRotateTracker(const WinRect* rect);
    virtual ~CRotateTracker();

    void SetRect(const WinRect* rect);
    WinRect* GetRect(WinRect* out) const;
    void SetStyle(unsigned style) { m_nStyle = style; }

    // Reorders the points as top-left, top-right, bottom-right, bottom-left (upright) or top, right, bottom,
    // left corner (turned), squaring the shape up on the edge from the first to the second point.
    static void NormalizeCorners(QPoint pts[4]);
    void GetHandleRectAt(const QPoint* pt, WinRect* out) const;
    void GetHandleRect(int code, WinRect* out) const;
    bool IsHandleActive(int code) const;
    int HitTest(int x, int y) const;
    // The cursor for a hit code: sizing arrows on the handles, a turning arrow on the turn handles, an
    // arrow for -1.
    static QCursor CursorFor(int code);
    // Sets the window's cursor for the point under the mouse (or the client point x, y); false when
    // nothing is hit.
    BOOL SetCursor(QWidget* wnd) const;
    BOOL SetCursor(QWidget* wnd, int x, int y) const;
    void Draw(QPainter* dc) const;

    // The points turned upright about their centre; returns the turn that was undone.
    static int Unrotate(QPoint out[4], const QPoint in[4], QPoint* centre);
    static void RotatePointBy(int angle, int cx, int cy, QPoint* out, int x, int y);
    // Each point turned by minus the angle (undoes RotatePointBy); out may be in.
    static void RotatePoints(int angle, int cx, int cy, QPoint out[4], const QPoint in[4]);

    // One tracking step from the start state and the mouse movement from (x0, y0) to (x1, y1).
    WinRect* ApplyDrag(int code, int* angleOut, int x0, int y0, int x1, int y1, const WinRect* startRect,
                       const QPoint startPts[4]);
    // The tracking loop: follows the mouse until the left button is released (Esc or the right button
    // cancel). Returns true when the rectangle changed.
    BOOL Track(QWidget* wnd, int x, int y, int* angleOut, int unused = 0, QWidget* clipWnd = nullptr);

    // While tracking: the snapshot of the window with the outline drawn over it. The tracked window's paint
    // calls this instead of its own drawing.
    bool IsTracking() const { return m_bTracking; }
    void DrawTrackFeedback(QPainter* dc) const;

    QImage m_bmpSave; // the tracked window's look when tracking began
    WinRect m_rectLast;
    unsigned m_nStyle = 7;
    WinRect m_rect;
    WinRect m_rectClient;
    QPoint m_pts[4];
    QSize m_sizeMin{24, 24};
    QSize m_sizeHandle{8, 8};

private:
    int StartIndex() const { return m_pts[0].x() < m_pts[2].x() ? 0 : 3; }
    bool m_bTracking = false;
};
