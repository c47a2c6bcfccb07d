#pragma once
// Off-screen drawing: a control composes its picture here and the destructor copies it to the target
// in one operation (the whole drawing rectangle, or only the clip rectangle when one was set).

#include <QImage>
#include <QPainter>
#include <QRect>

class QZMemDC : public QPainter
{
public:
    QZMemDC(QPainter* target, const QRect& rect);
    ~QZMemDC();
    QZMemDC(const QZMemDC&) = delete;
    QZMemDC& operator=(const QZMemDC&) = delete;

    // Limits the copy to the screen to `clip` (target coordinates).
    void SetClipRect(const QRect& clip) { m_rcClip = clip; }
    QImage& Bitmap() { return m_bitmap; }

private:
    QImage m_bitmap;
    QPainter* m_pTarget;
    QRect m_rect;
    QRect m_rcClip;
};
