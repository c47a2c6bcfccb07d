#pragma once
// The book: a grey pane holding the two page canvases side by side. It frames the cover, draws the book's
// edge and the stacked page edges beside the pages, and lays the canvases out when it is resized.

#include "cbackwnd.h"

class CPaintAlbum;

class CSpreadWnd : public CBackWnd
{
    Q_OBJECT
public:
    static constexpr COLORREF BookColour = 0xA0A0A0;

    explicit CSpreadWnd(QWidget* parent = nullptr);

    // Places both canvases by the book's size and redraws them.
    void PlacePages();

    int m_nSpread = -1;
    int m_nPageCount = -1;
    CPaintAlbum* m_pLeft = nullptr;
    CPaintAlbum* m_pRight = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The stacked edges of the pages beside a canvas: left of it (toLeft) or right of it.
    void DrawPageEdges(QPainter& dc, const QRect& canvas, bool toLeft) const;
};
