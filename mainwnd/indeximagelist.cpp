/*
 * Shows paper layouts as list items, each painted as a small A4-shaped sheet with its cells dotted
 * in. SetLayouts stores a copy of each layout in its item; Layout hands that copy back by index,
 * and DrawItem passes it to DiagramCells to get the rectangles it draws. SetLayouts has to run
 * before Layout can return anything.
 */
#include "indeximagelist.h"

#include "colorref.h"

#include <QPainter>

namespace {
constexpr QSize kSheet(2100, 2970);
constexpr int kNameBand = 29;
constexpr COLORREF kIndexBackground = 0xE3EBF2; // RGB(242, 235, 227)
} // namespace

CIndexImageList::CIndexImageList(QWidget* parent) : QZImageList(parent)
{
    SetSelectionMode(1);
    SetShowFileName(1, 0);
    SetItemMetrics(6, 6, 100, 125);
    SetThumbnailSize(110, 150);
    SetBkColor(kIndexBackground);
}

void CIndexImageList::SetLayouts(const std::vector<_PAPERINFO>& layouts)
{
    DeleteAllItems();
    QImage white(180, 120, QImage::Format_RGB888);
    white.fill(Qt::white);
    const KitBitmap thumb(white);
    for (const _PAPERINFO& layout : layouts) {
        QZImageListItem item;
        item.path = layout.name;
        // The item holds its own copy, so the caller's vector may change or go away afterwards.
        item.extra = std::make_shared<_PAPERINFO>(layout);
        item.state = 1; // drawn here, never loaded from a file
        AddItem(&item, &thumb);
    }
}

const _PAPERINFO* CIndexImageList::Layout(int index) const
{
    QZImageListItem item;
    if (!GetItem(index, &item) || !item.extra)
        return nullptr;
    // The local item gives up its share on return, so the pointer relies on the list's own item
    // and must not be kept across SetLayouts.
    return static_cast<const _PAPERINFO*>(item.extra.get());
}

QList<QRect> CIndexImageList::DiagramCells(const _PAPERINFO& layout, const QRect& sheet)
{
    QList<QRect> cells;
    // Cells narrower than a pixel are not drawn (the paper file may ask for any number).
    if (layout.columns <= 0 || layout.rows <= 0 || layout.columns > sheet.width() ||
        layout.rows > sheet.height())
        return cells;
    const bool leftMargin = layout.lengths[0] > 0, topMargin = layout.lengths[1] > 0;
    // One pixel is held back because each rectangle is a pixel larger than its step and overlaps
    // its neighbour. With a sheet 100 wide, a left margin and two columns, the step is (100 - 8 -
    // 1) / 2 = 45: the cells cover 4 to 49 and 49 to 94.
    const int cellWidth = (sheet.width() - (leftMargin ? 8 : 0) - 1) / layout.columns;
    const int topInset = topMargin ? 5 : 0;
    const int cellHeight = (sheet.height() - 2 * topInset - 1) / layout.rows;
    for (int row = 0; row < layout.rows; ++row) {
        for (int column = 0; column < layout.columns; ++column) {
            cells.append(QRect(sheet.left() + (leftMargin ? 4 : 0) + column * cellWidth,
                               sheet.top() + topInset + row * cellHeight, cellWidth + 1, cellHeight + 1));
        }
    }
    return cells;
}

void CIndexImageList::DrawItem(int index, QPainter* dc, const QRect& cell)
{
    const _PAPERINFO* layout = Layout(index);
    QZImageListItem item;
    GetItem(index, &item);
    dc->save();
    // Shadow along the right and bottom edges.
    const QColor shadows[] = {QColor(144, 144, 144), QColor(176, 176, 176), QColor(208, 208, 208)};
    for (int i = 0; i < 3; ++i) {
        dc->setPen(shadows[i]);
        dc->drawLine(cell.right() + i, cell.top() + 4, cell.right() + i, cell.bottom() + i);
        dc->drawLine(cell.left() + 4, cell.bottom() + i, cell.right() + i, cell.bottom() + i);
    }
    if (item.selected) {
        dc->setPen(QPen(ColorFromRef(0x0091FF), 3));
        dc->setBrush(QColor(255, 234, 204));
        dc->drawRect(cell.adjusted(-2, -2, 2, 2));
    } else {
        dc->fillRect(cell, ColorFromRef(kIndexBackground));
    }
    const QRect inner = cell.adjusted(3, 3, -3, -kNameBand);
    // The portrait shape is the same whatever paper the layout names. An inner area of 94 by 118
    // gives a sheet of 83 by 118, moved 5 pixels right to centre it.
    const QSize shape = kSheet.scaled(inner.size(), Qt::KeepAspectRatio);
    const QRect sheet(inner.left() + (inner.width() - shape.width()) / 2,
                      inner.top() + (inner.height() - shape.height()) / 2, shape.width(), shape.height());
    dc->setPen(Qt::black);
    dc->setBrush(Qt::white);
    dc->drawRect(sheet);
    // An index without a layout still gets the blank sheet.
    if (layout) {
        dc->setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
        dc->setBrush(Qt::NoBrush);
        for (const QRect& r : DiagramCells(*layout, sheet)) {
            if (layout->lengths[6] > 0)
                dc->drawRoundedRect(r, 5, 5);
            else
                dc->drawRect(r);
        }
    }
    dc->setPen(Qt::black);
    dc->drawText(QRect(cell.left() + 3, cell.bottom() - 27, cell.width() - 6, 27),
                 Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, item.path);
    dc->restore();
}
