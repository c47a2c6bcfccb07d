// The thumbnail list's user side: scrolling, mouse and keyboard selection, the counter spin box,
// sorting of the display order and dragging the selected files out.

#include "qzimagelist.h"

#include "dragorigin.h"
#include "qzcommand.h"

#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QUrl>

namespace {

// Pixels the pointer must pass, on either axis, before a press turns into a drag: 32 across still
// counts as a click, 33 starts the drag.
constexpr int kListDragDistance = 32;
constexpr int kRepeatFirstMs = 300;
constexpr int kRepeatNextMs = 80;
// A range is partitioned while hi - lo is at least this, so from eight items on; shorter ones go
// straight to the exchange pass.
constexpr int kSortSmallRange = 7;

} // namespace

// ---- scrolling ------------------------------------------------------------------------------

void QZImageList::scrollContentsBy(int, int)
{
    // Without this check, the layout's own changes to the bar would come back here as user
    // scrolling and move the first visible item.
    if (m_settingScrollBar)
        return;
    const QScrollBar* bar = m_nScrollDir ? verticalScrollBar() : horizontalScrollBar();
    OnScroll(bar->value());
}

// The bar counts lines, not items: with vertical scrolling and 5 columns, position 3 makes display
// position 15 the first visible one.
void QZImageList::OnScroll(int position)
{
    const int first = position * (m_nScrollDir ? m_nVisibleCols : m_nVisibleRows);
    if (first == m_nFirstVisible)
        return;
    setFirstVisible(first);
    viewport()->update();
}

void QZImageList::EnsureVisible(int index)
{
    const int position = GetItemPos(index);
    if (position < 0)
        return;
    const int page = m_nVisibleRows * m_nVisibleCols;
    if (position >= m_nFirstVisible && position < m_nFirstVisible + page)
        return;
    const int n = GetItemCount();
    int line, lineItems, visibleLines;
    if (m_nScrollDir) {
        line = position / m_nVisibleCols;
        lineItems = m_nVisibleCols;
        visibleLines = m_nVisibleRows;
    } else {
        line = position / m_nVisibleRows;
        lineItems = m_nVisibleRows;
        visibleLines = m_nVisibleCols;
    }
    // The item's line becomes the last fully visible one.
    const int scroll = qMax(0, line - visibleLines + 1);
    const int first = qBound(0, lineItems * scroll, qMax(0, n - 1));
    if (first == m_nFirstVisible) {
        RedrawItem(index, 1);
        return;
    }
    setFirstVisible(first);
    QScrollBar* bar = m_nScrollDir ? verticalScrollBar() : horizontalScrollBar();
    // The view has already moved through setFirstVisible; with the bar's signals blocked, setting
    // its value does not lead to a second scroll through scrollContentsBy.
    const QSignalBlocker block(bar);
    bar->setValue(scroll);
    RedrawItem(-1, 1);
}

// ---- mouse ----------------------------------------------------------------------------------

// Selects the items at the display positions between two positions, both included.
void QZImageList::SelectRowRange(int first, int last)
{
    if (first > last)
        std::swap(first, last);
    for (int p = first; p <= last; ++p) {
        const int index = GetItemAtPos(p);
        if (index >= 0 && !m_items[size_t(index)].selected) {
            m_items[size_t(index)].selected = 1;
            RedrawItem(index, 0);
        }
    }
}

// Selection follows m_nSelMode: 0 ignores the left button, 1 keeps a single item, 2 replaces the
// selection unless Ctrl or Shift is held, 3 flips items. The owner's signals are posted, so its
// slots run only after this handler is done with its reference into m_items.
void QZImageList::mousePressEvent(QMouseEvent* event)
{
    const QPoint pt = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        if (parentWidget())
            PostSignal(this, &QZImageList::contextMenuRequested, pt);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // Reset before the early returns, so that a press on empty space leaves nothing for the
    // release to resolve or for a move to drag.
    m_nPendingClick = m_nPressItem = -1;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    const int n = GetItemCount();
    if (m_nSelMode == 0 || n == 0)
        return;

    int side = 0;
    const int hit = HitTest(pt.x(), pt.y(), &side);
    if (hit < 0) {
        // A press beside the items clears the selection but keeps the current item and the anchor,
        // so the keyboard goes on from the same place.
        if ((m_nSelMode == 2 || m_nSelMode == 3) && GetSelectedCount() > 0) {
            SelectAll(0, 1);
            PostSignal(this, &QZImageList::currentChanged, -1);
        }
        return;
    }
    const int oldCurrent = m_nCurItem;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    QZImageListItem& item = m_items[size_t(hit)];
    // The anchor is an item index and can be out of range once the list has shrunk; Shift ranges
    // then start at item 0.
    auto validAnchor = [this, n] {
        if (m_nAnchor < 0 || m_nAnchor >= n)
            m_nAnchor = 0;
    };
    const bool zoomed = m_fSelZoom > 1.0f;
    // A zoomed item reaches beyond its own cell, so redrawing one cell would leave parts of it
    // behind; -1 redraws the whole list instead.
    RedrawItem(zoomed ? -1 : oldCurrent, 0);
    switch (m_nSelMode) {
    case 1:
        SelectAll(0, 0);
        item.selected = 1;
        m_nCurItem = m_nAnchor = hit;
        break;
    case 2:
        if (ctrl) {
            item.selected = item.selected ? 0 : 1;
            m_nCurItem = m_nAnchor = hit;
        } else if (shift) {
            // The anchor stays put while the current item moves, so repeated Shift clicks each
            // span a new range from the same start.
            validAnchor();
            SelectAll(0, 0);
            SelectRowRange(GetItemPos(m_nAnchor), GetItemPos(hit));
            m_nCurItem = hit;
        } else {
            // An item already selected keeps the whole selection until the button's release,
            // otherwise pressing on one of several selected items could never drag them all.
            if (item.selected) {
                m_nPendingClick = hit;
            } else {
                SelectAll(0, 0);
                item.selected = 1;
            }
            m_nCurItem = m_nAnchor = hit;
        }
        break;
    case 3:
        if (shift && hit != m_nAnchor) {
            validAnchor();
            const int from = GetItemPos(m_nAnchor), to = GetItemPos(hit);
            const int step = to > from ? 1 : -1;
            // Starts one step past the anchor, which keeps its own state. With the anchor at
            // position 4, a click at 7 flips 5, 6 and 7, and a click at 2 flips 3 and 2.
            for (int p = from + step; p != to + step; p += step) {
                QZImageListItem& other = m_items[size_t(GetItemAtPos(p))];
                other.selected = other.selected ? 0 : 1;
                RedrawItem(GetItemAtPos(p), 0);
            }
            m_nCurItem = hit;
        } else {
            if (item.selected)
                m_nPendingClick = hit;
            else
                item.selected = 1;
            m_nCurItem = m_nAnchor = hit;
        }
        break;
    default:
        break;
    }

    // The press itself makes the first counter step. At the end of the range the value does not
    // change, so neither the repeat timer nor a signal is started.
    if (side != 0) {
        m_nPressedSide = side;
        m_nPressedItem = hit;
        const int value = qBound(m_nCounterMin, item.counter + side, m_nCounterMax);
        if (value != item.counter) {
            item.counter = short(value);
            m_nRepeat = 0;
            m_counterTimer.start(kRepeatFirstMs, this);
            PostSignal(this, &QZImageList::counterChanged, hit, value);
        }
    }
    RedrawItem(zoomed ? -1 : m_nCurItem, 1);
    // Arms dragging: mouseMoveEvent does nothing until this is set, and measures the distance from
    // m_ptPress.
    m_nPressItem = m_nCurItem;
    if (m_nCurItem != oldCurrent)
        PostSignal(this, &QZImageList::currentChanged, m_nCurItem);
    PostSignal(this, &QZImageList::clicked, hit, pt);
    m_ptPress = pt;
}

// Completes what the press left open: ends the counter's repeat, then resolves a pending click. In
// mode 2 the clicked item becomes the only selected one, in mode 3 it is deselected.
void QZImageList::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (m_nPressedSide != 0) {
        m_nPressedSide = 0;
        m_nPressedItem = -1;
        RedrawItem(m_nCurItem, 1);
        m_counterTimer.stop();
    }
    // The index was stored at the press and items may have been deleted since, hence the range
    // check.
    if (m_nPendingClick >= 0 && m_nPendingClick < GetItemCount()) {
        if (m_nSelMode == 2) {
            SelectAll(0, 0);
            m_items[size_t(m_nPendingClick)].selected = 1;
        } else if (m_nSelMode == 3) {
            m_items[size_t(m_nPendingClick)].selected = 0;
        }
        RedrawItem(m_nPendingClick, 1);
        // Sent even though the current item is the same as at the press, because the selection has
        // changed.
        PostSignal(this, &QZImageList::currentChanged, m_nCurItem);
    }
    m_nPendingClick = -1;
    m_nPressItem = -1;
}

void QZImageList::mouseMoveEvent(QMouseEvent* event)
{
    if (m_nCurItem < 0 || m_nPressItem < 0 || !m_bDragEnabled || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint d = event->position().toPoint() - m_ptPress;
    if (qAbs(d.x()) <= kListDragDistance && qAbs(d.y()) <= kListDragDistance)
        return;
    QList<QZImageListItem*> items;
    if (GetSelectedItems(&items) > 0) {
        QRect start;
        GetItemRect(m_nCurItem, &start);
        DoDragDrop(items, Qt::CopyAction | Qt::MoveAction, start);
        // The drag consumes the button's release, so the press is ended here. A pending click left
        // set would later reduce the selection, and the next move could start another drag.
        m_nPendingClick = m_nPressItem = -1;
    }
}

// Qt delivers the second press of a double click here and not to mousePressEvent, so the selection
// stays as the first click left it.
void QZImageList::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !parentWidget())
        return;
    const QPoint pt = event->position().toPoint();
    PostSignal(this, &QZImageList::activated, HitTest(pt.x(), pt.y()), pt);
}

void QZImageList::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    RedrawItem(m_nCurItem, 0);
}

void QZImageList::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    RedrawItem(m_nCurItem, 0);
}

// ---- counter --------------------------------------------------------------------------------

void QZImageList::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_counterTimer.timerId())
        OnTimer(2);
    else
        QAbstractScrollArea::timerEvent(event);
}

// Repeats the step while the button is held. Uses the current item, which the press on the counter
// has just set. At the range's end it returns early and the timer ticks on without effect until
// the release.
void QZImageList::OnTimer(int id)
{
    if (id != 2 || m_nCurItem < 0 || m_nCurItem >= GetItemCount() || m_nPressedSide == 0)
        return;
    QZImageListItem& item = m_items[size_t(m_nCurItem)];
    const int value = qBound(m_nCounterMin, item.counter + m_nPressedSide, m_nCounterMax);
    if (value == item.counter)
        return;
    item.counter = short(value);
    RedrawItem(m_nCurItem, 1);
    ++m_nRepeat;
    PostSignal(this, &QZImageList::counterChanged, m_nCurItem, value);
    // After the first repeat the timer changes from the long delay to the short one. Holding plus
    // on 5 gives 6 at once, 7 after 300 ms, then 8, 9 and so on every 80 ms.
    if (m_nRepeat == 1)
        m_counterTimer.start(kRepeatNextMs, this);
}

// ---- keyboard -------------------------------------------------------------------------------

void QZImageList::keyPressEvent(QKeyEvent* event)
{
    // Keys stay with the list: a dialog around it never sees them.
    event->accept();
    const int n = GetItemCount();
    if (n == 0)
        return;
    const bool multi = m_nSelMode == 2 || m_nSelMode == 3;
    const int key = event->key();
    const bool keypad = event->modifiers() & Qt::KeypadModifier;

    if (key == Qt::Key_Escape) {
        if (multi && GetSelectedCount() > 0) {
            SelectAll(0, 1);
            PostSignal(this, &QZImageList::currentChanged, -1);
        }
        return;
    }
    // Flips the current item without moving it; currentChanged then reports the changed selection,
    // not a new current item.
    if (key == Qt::Key_Space) {
        if (multi && m_nCurItem >= 0 && m_nCurItem < n) {
            QZImageListItem& item = m_items[size_t(m_nCurItem)];
            item.selected = item.selected ? 0 : 1;
            RedrawItem(m_nCurItem, 1);
            PostSignal(this, &QZImageList::currentChanged, m_nCurItem);
        }
        return;
    }
    if (key == Qt::Key_A && (event->modifiers() & Qt::ControlModifier)) {
        if (multi) {
            SelectAll(1, 1);
            PostSignal(this, &QZImageList::currentChanged, -1);
        }
        return;
    }
    if (keypad && (key == Qt::Key_Plus || key == Qt::Key_Minus)) {
        if (m_bShowCounter && m_nCurItem >= 0 && m_nCurItem < n) {
            // Ends a repeat still running from the mouse, so that the two do not change the
            // counter together.
            m_nPressedSide = 0;
            m_nPressedItem = -1;
            m_counterTimer.stop();
            QZImageListItem& item = m_items[size_t(m_nCurItem)];
            const int value =
                qBound(m_nCounterMin, item.counter + (key == Qt::Key_Plus ? 1 : -1), m_nCounterMax);
            if (value != item.counter) {
                item.counter = short(value);
                RedrawItem(m_nCurItem, 1);
                PostSignal(this, &QZImageList::counterChanged, m_nCurItem, value);
            }
        }
        return;
    }

    // With no current item, movement starts from item 0, wherever the sort order shows it.
    const int start = (m_nCurItem >= 0 && m_nCurItem < n) ? GetItemPos(m_nCurItem) : GetItemPos(0);
    const int page = m_nVisibleRows * m_nVisibleCols;
    // Items fill rows when scrolling vertically and columns when scrolling horizontally, so the
    // arrow that crosses lines has to skip a whole line of items.
    const int across = m_nScrollDir ? 1 : m_nVisibleRows; // Left / Right
    const int down = m_nScrollDir ? m_nVisibleCols : 1;   // Up / Down
    // Where each key moves the current item, as a change of display position.
    const struct
    {
        int key;
        int delta;
    } moves[] = {{Qt::Key_PageUp, -page},      {Qt::Key_PageDown, page}, {Qt::Key_Home, -start},
                 {Qt::Key_End, n - 1 - start}, {Qt::Key_Left, -across},  {Qt::Key_Right, across},
                 {Qt::Key_Up, -down},          {Qt::Key_Down, down}};
    const auto move =
        std::find_if(std::begin(moves), std::end(moves), [key](const auto& m) { return m.key == key; });
    if (move == std::end(moves))
        return;
    int target = start + move->delta;
    // Stops at the ends instead of wrapping: with 10 items in 4 columns, Down from position 8
    // would give 12 and lands on 9.
    target = qBound(0, target, n - 1);
    if (target == start)
        return;
    const int index = GetItemAtPos(target);
    RedrawItem(m_fSelZoom > 1.0f ? -1 : m_nCurItem, 1);
    if (m_nSelMode == 1) {
        SelectAll(0, 0);
        m_items[size_t(index)].selected = 1;
        m_nAnchor = index;
    } else if (multi) {
        if (event->modifiers() & Qt::ShiftModifier) {
            const int anchor = (m_nAnchor >= 0 && m_nAnchor < n) ? m_nAnchor : 0;
            SelectRowRange(GetItemPos(anchor), target);
        } else {
            m_nAnchor = index;
        }
    }
    m_nCurItem = index;
    RedrawItem(m_fSelZoom > 1.0f ? -1 : index, 1);
    EnsureVisible(index);
    PostSignal(this, &QZImageList::currentChanged, index);
}

// ---- sorting --------------------------------------------------------------------------------

int QZImageList::CompareItems(const QZImageListItem* a, const QZImageListItem* b)
{
    const int c = QString::compare(a->path, b->path, Qt::CaseInsensitive);
    const int ascending = c < 0 ? 1 : (c > 0 ? -1 : 0);
    return m_nSortMode == 3 ? -ascending : ascending;
}

// Rearranges only the display order. Item indices do not change, so the current item, the anchor
// and the selected flags still belong to the same pictures. The loader is held while the two order
// vectors are out of step.
void QZImageList::Sort(int mode, BOOL redraw)
{
    SuspendLoadThread();
    m_nSortMode = mode;
    const int n = GetItemCount();
    if (mode == 0) {
        for (int i = 0; i < n; ++i)
            m_order[size_t(i)] = m_position[size_t(i)] = i;
    } else {
        sortOrder();
        // m_position is the inverse of m_order and must be rebuilt with it: an order of {2, 0, 1}
        // gives positions {1, 2, 0}.
        for (int p = 0; p < n; ++p)
            m_position[size_t(m_order[size_t(p)])] = p;
    }
    m_selection.clear();
    ResumeLoadThread();
    if (redraw) {
        RedrawItem(-1, 1);
        keepZoomedCurrentInView();
    }
}

// An in-place quicksort of the display order with a fixed pseudo-random pivot sequence, so that the same
// items always come out in the same order; ranges of up to 8 items get an exchange pass.
void QZImageList::sortOrder()
{
    std::vector<int>& order = m_order;
    const int n = int(order.size());
    auto compare = [this](int a, int b) { return CompareItems(&m_items[size_t(a)], &m_items[size_t(b)]); };
    std::vector<std::pair<int, int>> pending;
    int lo = 0, hi = n - 1;
    unsigned seed = 0;
    for (;;) {
        while (hi - lo >= kSortSmallRange) {
            seed = (seed * 211 + 1663) % 7875;
            // The seed stays below 7875, so the slot cannot pass hi. The first seed is 1663, which
            // picks slot 21 of 100 items. The product is taken in 64 bits because it would
            // overflow an int in very long lists.
            const int slot = lo + int(qint64(seed) * (hi - lo + 1) / 7875);
            const int pivot = order[size_t(slot)];
            // Moving the first entry into the pivot's slot leaves a hole at lo. The scans from
            // both ends fill the hole in turn, and the pivot goes into the last one.
            order[size_t(slot)] = order[size_t(lo)];
            int i = lo, j = hi, k;
            for (;;) {
                // Entries equal to the pivot stop both scans, so many equal keys are spread over
                // both parts instead of piling up in one.
                while (j >= lo && compare(order[size_t(j)], pivot) < 0)
                    --j;
                if (i >= j) {
                    order[size_t(i)] = pivot;
                    k = i;
                    break;
                }
                order[size_t(i)] = order[size_t(j)];
                ++i;
                while (i <= n - 1 && compare(pivot, order[size_t(i)]) < 0)
                    ++i;
                if (i >= j) {
                    order[size_t(j)] = pivot;
                    k = j;
                    break;
                }
                order[size_t(j)] = order[size_t(i)];
                --j;
            }
            // The larger part waits on the stack, so it never holds more than log2(n) ranges.
            if (hi - k < k - lo) {
                pending.emplace_back(lo, k - 1);
                lo = k + 1;
            } else {
                pending.emplace_back(k + 1, hi);
                hi = k - 1;
            }
        }
        // Goes through at most seven entries, and does nothing for an empty range, such as an
        // empty list or a pivot that ended at the edge. Equal entries are not swapped here, but
        // the partitioning above can reorder them.
        for (int k = lo + 1; k <= hi; ++k)
            for (int l = k - 1; l >= lo; --l)
                if (compare(order[size_t(l + 1)], order[size_t(l)]) > 0)
                    std::swap(order[size_t(l)], order[size_t(l + 1)]);
        if (pending.empty())
            break;
        std::tie(lo, hi) = pending.back();
        pending.pop_back();
    }
}

// ---- drag and drop --------------------------------------------------------------------------

QMimeData* QZImageList::MakeDragData(const QList<QZImageListItem*>& items)
{
    QList<QUrl> urls;
    for (const QZImageListItem* item : items)
        urls.append(QUrl::fromLocalFile(item->path));
    auto* data = new QMimeData;
    data->setUrls(urls);
    DragOrigin::MarkAsOwn(data); // the program moves them itself where a move is answered
    return data;
}

BOOL QZImageList::DoDragDrop(const QList<QZImageListItem*>& items, Qt::DropActions allowed, const QRect&)
{
    auto* drag = new QDrag(this);
    drag->setMimeData(MakeDragData(items));
    // Blocks until the drop or its cancellation. Qt disposes of the QDrag itself afterwards, so it
    // is not deleted here.
    const Qt::DropAction effect = drag->exec(allowed, Qt::CopyAction);
    return OnDropDone(effect, items);
}

// Returns 1 for a completed copy or move and 0 for anything else, such as a cancelled drag. The
// items stay in the list even after a move; a subclass can override this to act on the result.
BOOL QZImageList::OnDropDone(Qt::DropAction effect, const QList<QZImageListItem*>&)
{
    return effect == Qt::CopyAction || effect == Qt::MoveAction ? 1 : 0;
}
