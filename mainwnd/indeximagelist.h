#pragma once
// The index print dialog's layout list: one item per paper layout, drawn as a small sheet with its cells.

#include "qzimagelist.h"
#include "settings.h"

class CIndexImageList : public QZImageList
{
    Q_OBJECT
public:
    explicit CIndexImageList(QWidget* parent = nullptr);

    // Adds one item per layout, in order.
    void SetLayouts(const std::vector<_PAPERINFO>& layouts);
    // The layout of an item (null outside the list).
    const _PAPERINFO* Layout(int index) const;

    // The cell rectangles of the sheet diagram drawn into 'sheet' (widget pixels).
    static QList<QRect> DiagramCells(const _PAPERINFO& layout, const QRect& sheet);

protected:
    void DrawItem(int index, QPainter* dc, const QRect& cell) override;
};
