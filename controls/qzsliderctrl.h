#pragma once
// A slider whose channel, end caps and thumb are drawn from the slider skin.

#include "qzskinbitmap.h"
#include "wintypes.h"

#include <QSlider>

constexpr unsigned TBS_VERT = 0x0002;

class QZSliderCtrl : public QSlider
{
    Q_OBJECT
public:
    explicit QZSliderCtrl(QWidget* parent = nullptr);

    // A horizontal slider 22 high (at least 15 wide); TBS_VERT: 22 wide, at least 16 high.
    bool Create(QZSkinBitmap* skin, unsigned style, const QRect& rect, QWidget* parent, int id);
    // For a slider placed by its owner: a row of 0 or more replaces the thumb row (-1 keeps it).
    void AttachSkin(QZSkinBitmap* skin, int thumbRow);
    void SetThumbRow(int row);
    void SetBkColor(COLORREF color);

    // Value <-> position: the x of the thumb's centre for a value, and the value nearest to an x.
    int ValueToX(int value) const;
    int XToValue(int x) const;
    // The thumb's rectangle (11 x 13) for the current position.
    QRect ThumbRect() const;
    // The skin cell of the thumb for the pressed and enabled states.
    static QPoint ThumbSource(bool pressed, bool enabled, int thumbRow);

    QRect m_rcClient;
    QZSkinBitmap* m_pSkin = nullptr;
    const QImage* m_hSkinDC = nullptr;
    COLORREF m_clrBack;
    int m_nThumbRow = 0;
    BOOL m_bHorizontal = 1;

    static constexpr int kThickness = 22;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_nDragOffset = 0;
};
