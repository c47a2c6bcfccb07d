#pragma once
// A progress bar drawn from the progress skin, with an optional percentage.

#include "qzskinbitmap.h"
#include "wintypes.h"

#include <QFont>
#include <QWidget>

constexpr unsigned PBS_VERTICAL = 0x04;

class QZProgressCtrl : public QWidget
{
    Q_OBJECT
public:
    explicit QZProgressCtrl(QWidget* parent = nullptr);

    // A bar 14 high (at least 15 wide) in a window 16 high; vertical bars are 14 wide, at least 16 high.
    bool Create(QZSkinBitmap* skin, unsigned style, const QRect& rect, QWidget* parent, int id);
    // For a bar placed by its owner: a row of 0 or more replaces the bar colour row.
    void AttachSkin(QZSkinBitmap* skin, int barRow);
    void SetBkColor(COLORREF color);
    void ShowPercent(BOOL show);
    void Refresh(BOOL erase);

    void SetRange32(int low, int high);
    void GetRange(int& low, int& high) const;
    int SetPos(int pos);
    int GetPos() const { return m_nPos; }

    // The fill width and the percentage text for the current range and position (-1 / empty: none).
    int FillWidth() const;
    QString PercentText() const;

    QRect m_rcClient;
    QZSkinBitmap* m_pSkin = nullptr;
    const QImage* m_hSkinDC = nullptr;
    COLORREF m_clrBack;
    int m_nBarRow = 0;
    BOOL m_bHorizontal = 1;
    BOOL m_bShowPercent = 0;
    QFont m_font;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    int m_nLow = 0;
    int m_nHigh = 100;
    int m_nPos = 0;
};
