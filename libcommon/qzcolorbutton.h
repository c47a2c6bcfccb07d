#pragma once
// A push button that shows a colour swatch; a click opens the colour dialog to change the colour.
// The owner reads the colour with GetColor when it needs it.

#include "wintypes.h"

#include <QAbstractButton>

class QZColorButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit QZColorButton(QWidget* parent = nullptr);

    COLORREF GetColor() const { return m_color; }
    // Stores the colour, repaints at once and returns the previous colour.
    COLORREF SetColor(COLORREF color);
    // The colour dialog with the current colour: 1 and the new colour on OK, else 0.
    int ShowModal();

    // Whether the face is drawn pressed: the system's pressed state, or the button down with the pointer over
    // it.
    bool PressedLook() const;

    COLORREF m_color = 0xFF0000;
    BOOL m_bHover = 0;
    BOOL m_bButtonDown = 0;
    BOOL m_bClickArmed = 0;
    QRect m_rcClient;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void OnMouseMove(bool leftHeld, QPoint pt);
    void OnClicked();
    bool m_bCapture = false;
};
