#pragma once
// A push button drawn from the push-button skin: rounded caps and a stretched middle slice.

#include "qzbutton.h"

class QZPushButton : public QZButton
{
    Q_OBJECT
public:
    explicit QZPushButton(QWidget* parent = nullptr);

    // Makes the button 26 high and at least 27 wide (top-left kept), then attaches the skin.
    void AttachSkin(QZSkinBitmap* skin, int style);

    // The skin cell of the face for an item state and look.
    static QPoint SkinSource(unsigned state, int style);

    void DrawItem(QPainter& dc, const QRect& item, unsigned state) override;

    static constexpr int kHeight = 26;
};
