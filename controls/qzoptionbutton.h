#pragma once
// An option (radio) button drawn from the box skin. Partners form one exclusive group: checking one
// unchecks the others; Tab lands on the group's checked member and skips the unchecked ones; the arrow
// keys move the check along the group.

#include "qzbutton.h"

#include <vector>

class QZOptionButton : public QZButton
{
    Q_OBJECT
public:
    explicit QZOptionButton(QWidget* parent = nullptr);

    void AttachSkin(QZSkinBitmap* skin, int style);
    void SetCheck(BOOL check);
    BOOL GetCheck() const { return m_bChecked ? 1 : 0; }

    void DrawItem(QPainter& dc, const QRect& item, unsigned state) override;

    BOOL m_bChecked = 0;
    BOOL m_bActivate = 0;
    std::vector<QZOptionButton*> m_partners;

protected:
    void OnLButtonDown(unsigned flags, QPoint pt) override;
    void OnLButtonUp(unsigned flags, QPoint pt) override;
    void OnSystemClick() override;
    bool ClicksOnEnter() const override { return false; }
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool IsPartner(const QWidget* w) const;
    QZOptionButton* CheckedPartner() const;
    // The reflected click: check this button and tell the parent.
    void OnReflectedClick();
};

// Makes two or three option buttons one exclusive group with the given look and background.
void LinkOptionButtons2(QZSkinBitmap* skin, int style, COLORREF back, QZOptionButton* a, QZOptionButton* b);
void LinkOptionButtons3(QZSkinBitmap* skin, int style, COLORREF back, QZOptionButton* a, QZOptionButton* b,
                        QZOptionButton* c);
