#pragma once
// A check box drawn from the box skin; its checked state lives only in the control.

#include "qzbutton.h"

class QZCheckButton : public QZButton
{
    Q_OBJECT
public:
    explicit QZCheckButton(QWidget* parent = nullptr);

    void AttachSkin(QZSkinBitmap* skin, int style);
    void SetCheck(BOOL check);
    BOOL GetCheck() const { return m_bChecked ? 1 : 0; }

    void DrawItem(QPainter& dc, const QRect& item, unsigned state) override;

    BOOL m_bChecked = 0;

protected:
    void OnLButtonUp(unsigned flags, QPoint pt) override;
    void OnSystemClick() override;
    bool ClicksOnEnter() const override { return false; }
    void Toggle();
};
