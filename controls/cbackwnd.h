#pragma once
// A plain pane that paints its own background (one colour, or a vertical gradient with solid bands) and,
// inside a splitter, tells whoever listens when it has been resized.

#include "wintypes.h"

#include <QWidget>

class CBackWnd : public QWidget
{
    Q_OBJECT
public:
    explicit CBackWnd(QWidget* parent = nullptr);

    // Creates the pane under `parent` at `rect` with the control id `id`; notes whether the parent is a
    // splitter.
    virtual bool Create(const QRect& rect, QWidget* parent, int id);

    // The background painting and the size handling, callable from derived classes' own handlers.
    bool OnEraseBkgnd(QPainter& dc);
    void OnSize(int type, int cx, int cy);

    // 0x1000000 in solid mode means the default skin colour; a gradient takes both colours as they stand.
    COLORREF m_clrTop = 0x1000000;
    COLORREF m_clrBottom = 0x1000000;
    int m_nTopBand = 0;
    int m_nBottomBand = 0;
    BOOL m_bInSplitter = 1;
    BOOL m_bGradient = 0;

    static constexpr COLORREF kDefaultSkinMarker = 0x1000000;

signals:
    // UM_PANE_SIZED: the pane inside a splitter changed size; the splitter's control id.
    void paneSized(int splitterId);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};
