#pragma once
// A round 24 x 24 icon button drawn from the icon-button skin; no caption (the caption serves as tool tip).

#include "qzbutton.h"

class QZIconButton : public QZButton
{
    Q_OBJECT
public:
    explicit QZIconButton(QWidget* parent = nullptr);

    // A 24 x 24 button at the rectangle's top-left.
    bool Create(QZSkinBitmap* skin, const QString& caption, const QRect& rect, QWidget* parent, int id);
    void AttachSkin(QZSkinBitmap* skin, int style);

    static QPoint SkinSource(unsigned state, int style, bool hot);

    void DrawItem(QPainter& dc, const QRect& item, unsigned state) override;

    static constexpr int kSize = 24;
};
