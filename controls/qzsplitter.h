#pragma once
// A splitter whose bars are flat, filled with one colour and carry a row of grip dots.

#include "wintypes.h"

#include <QSplitter>
#include <QSplitterHandle>
#include <vector>

class QZSplitter : public QSplitter
{
    Q_OBJECT
public:
    explicit QZSplitter(Qt::Orientation orientation = Qt::Horizontal, QWidget* parent = nullptr);

    // Bar colour, the owner's flag and whether pane borders are the standard ones; repaints everything.
    void SetBarColor(COLORREF color, int flag, BOOL stdBorder);

    // Paints one bar into `rect`.
    void OnDrawSplitter(QPainter& dc, const QRect& rect) const;
    // The top-left corners of the dark grip squares of a bar (the white ones lie one pixel right and down).
    static std::vector<QPoint> GripDots(const QRect& rect);

    BOOL m_bStdBorder = 1;
    COLORREF m_clrBar;
    int m_nFlag = 0;

protected:
    QSplitterHandle* createHandle() override;
};
