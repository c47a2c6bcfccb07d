#pragma once
// The 13 x 13 dotted grip in a window's bottom-right corner; a press on it sizes the window.

#include "wintypes.h"

#include <QPoint>
#include <QSize>
#include <QWidget>

class QZSizeGrip : public QWidget
{
    Q_OBJECT
public:
    explicit QZSizeGrip(QWidget* parent = nullptr);

    // A visible 13 x 13 child in the parent's bottom-right corner, at the bottom of the z-order.
    virtual bool Create(QWidget* parent, int id);
    // Moves the grip to the bottom-right 13 x 13 of `rect`, or of the parent's client area when null.
    void Reposition(const QRect* rect);

    static constexpr int kSize = 13;

    COLORREF m_clrBack;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Sizing by hand where the window system does not size the window itself.
    bool m_bSizing = false;
    QPoint m_ptStart;
    QSize m_szStart;
};
