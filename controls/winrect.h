#pragma once
// A rectangle held by its four edges (right and bottom exclusive), as the tracker and canvas code keeps it.

#include <QPoint>
#include <QRect>
#include <algorithm>

struct WinRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    void Inflate(int dx, int dy)
    {
        left -= dx;
        top -= dy;
        right += dx;
        bottom += dy;
    }
    void Offset(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    QRect ToQRect() const { return QRect(left, top, right - left, bottom - top); }
    static WinRect FromQRect(const QRect& r)
    {
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    // The common part; an empty rectangle (all zero) when there is none.
    static WinRect Intersect(const WinRect& a, const WinRect& b)
    {
        WinRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                  std::min(a.bottom, b.bottom)};
        return r.IsEmpty() ? WinRect{} : r;
    }
    bool operator==(const WinRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(const WinRect& o) const { return !(*this == o); }
};
