#pragma once
// A form pane whose background is a rounded frame: painted from a skin's corner and edge tiles, or drawn
// as a plain round rectangle.

#include "qzskinbitmap.h"
#include "wintypes.h"

#include <QWidget>

class QZFrameDlg : public QWidget
{
    Q_OBJECT
public:
    explicit QZFrameDlg(int dialogId = 0, QWidget* parent = nullptr);

    bool CreateSkinned(QZSkinBitmap* skin, int unused, const QRect& rect, QWidget* parent, int id);
    // Always with the corner radius 11.
    bool CreatePlain(int unused, const QRect& rect, QWidget* parent, int id);
    void UpdateClientRect();
    void Redraw(bool erase);
    void SetBkColor(COLORREF color);
    void SetFillColor(COLORREF color);
    void SetFrameColor(COLORREF color);

    // The two frames, painted into the client rectangle.
    void PaintSkinnedFrame(QPainter& dc) const;
    void PaintPlainFrame(QPainter& dc) const;

    int m_nDialogId;
    QRect m_rcClient;
    QZSkinBitmap* m_pSkin = nullptr;
    const QImage* m_hSkinDC = nullptr;
    int m_cx = 0;
    int m_cy = 0;
    QPoint m_ptCenter;
    COLORREF m_clrBack;
    COLORREF m_clrFace = 0xE3E3E3;
    COLORREF m_clrFrame = 0;
    BOOL m_bSkinned = 1;
    int m_nRadius = 6;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool CreatePane(const QRect& rect, QWidget* parent, int id);
};
