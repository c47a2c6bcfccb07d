/*
 * Paints splitter bars as a flat fill with two-tone grip dots. QSplitter asks createHandle for its
 * bars, and each handle sends its paint event back to the splitter, so the bars keep no colour of
 * their own and follow m_clrBar at the next repaint.
 */
#include "qzsplitter.h"

#include "kitpaint.h"

#include <QPainter>

namespace {

constexpr COLORREF kGripDark = 0x606060;
constexpr int kGripHalfLength = 35;
constexpr int kGripStep = 5;
constexpr int kBarWidth = 6;

class QZSplitterHandle : public QSplitterHandle
{
public:
    QZSplitterHandle(Qt::Orientation orientation, QZSplitter* parent) : QSplitterHandle(orientation, parent)
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter dc(this);
        static_cast<const QZSplitter*>(splitter())->OnDrawSplitter(dc, rect());
    }
};

} // namespace

QZSplitter::QZSplitter(Qt::Orientation orientation, QWidget* parent)
    : QSplitter(orientation, parent), m_clrBar(KitPaint::ButtonFace())
{
    setHandleWidth(kBarWidth);
    setChildrenCollapsible(false);
}

void QZSplitter::SetBarColor(COLORREF color, int flag, BOOL stdBorder)
{
    m_clrBar = color;
    m_nFlag = flag;
    m_bStdBorder = stdBorder;
    update();
    for (int i = 0; i < count(); ++i)
        handle(i)->update();
}

QSplitterHandle* QZSplitter::createHandle()
{
    return new QZSplitterHandle(orientation(), this);
}

// The longer side of the rectangle decides the direction, and a square counts as lying flat. A 6 x
// 200 bar at (0, 0) has its centre at y 100 and gets 14 dots at x 2, from y 65 to y 130.
std::vector<QPoint> QZSplitter::GripDots(const QRect& rect)
{
    std::vector<QPoint> dots;
    const QPoint centre(rect.x() + rect.width() / 2, rect.y() + rect.height() / 2);
    if (rect.height() > rect.width()) {
        for (int y = centre.y() - kGripHalfLength; y < centre.y() + kGripHalfLength; y += kGripStep)
            dots.emplace_back(rect.x() + 2, y);
    } else {
        for (int x = centre.x() - kGripHalfLength; x < centre.x() + kGripHalfLength; x += kGripStep)
            dots.emplace_back(x, rect.y() + 2);
    }
    return dots;
}

void QZSplitter::OnDrawSplitter(QPainter& dc, const QRect& rect) const
{
    dc.fillRect(rect, ColorFromRef(m_clrBar));
    for (const QPoint& dot : GripDots(rect)) {
        // White goes first: the dark square then covers the pixel they share.
        dc.fillRect(QRect(dot + QPoint(1, 1), QSize(2, 2)), Qt::white);
        dc.fillRect(QRect(dot, QSize(2, 2)), ColorFromRef(kGripDark));
    }
}
