/*
 * Shows project records as a shelf of binder spines in one horizontally scrolling row, and handles
 * selection, keys and dragging out of files. Items have two numbers: the index in m_items, shared
 * with m_thumbs, and the position on the shelf; m_posOfItem and m_itemAtPos map between them and
 * must stay each other's inverse. Mouse and key handlers change the selected flags and m_nCurrent,
 * redraw what changed and post signals. RecalcLayout derives columns, item height and scroll
 * range, and the scroll bar's value is m_nFirst, the first position shown. Changes made while
 * m_bRedraw is off are laid out by SetRedraw.
 */
#include "fileimagelist.h"

#include "colorref.h"
#include "datetime.h"
#include "drawhelpers.h"
#include "imagehelpers.h"
#include "qzcommand.h"
#include "virtualkeys.h"

#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>

namespace {

constexpr int kFileDragDistance = 32; // pixels the cursor moves before a drag starts
constexpr int kTabSize = 20;          // the colour tab of a spine
constexpr int kTabTop = 12;
constexpr double kShelfBoard = 0.84; // the board below the binders starts at this part of the height
// COLORREF values hold blue in the high byte and red in the low one, so the name colour 0xFF0000
// is blue and the frame colour 0x0000FF is red. The grey step is added to each channel alike: the
// fifth edge line is 0x6A + 4 * 0x1C = 0xDA.
constexpr COLORREF kEdgeGrey = 0x6A6A6A;
constexpr COLORREF kGreyStep = 0x1C1C1C;
constexpr COLORREF kNumberColor = 0x800000;
constexpr COLORREF kNameColor = 0xFF0000;
constexpr COLORREF kSelectedFrame = 0x0000FF;

bool IsUprightInVerticalText(QChar c)
{
    // Full-width characters stand upright in vertical writing; the others lie on their side, and so do
    // the long vowel mark, dashes, waves and brackets, whose vertical forms are the turned ones.
    static const QString turned = QStringLiteral("ー－～〜…‥（）「」『』【】〔〕〈〉《》［］｛｝＜＞＝―");
    // Tested first, because these marks also fall in the upright range below.
    if (turned.contains(c))
        return false;
    const ushort u = c.unicode();
    // Code units from 0x2E80 up stand upright, kana and kanji among them; a letter such as A,
    // 0x41, lies on its side.
    return u >= 0x2E80 || (u >= 0x3000 && u <= 0x9FFF) || (u >= 0xFF01 && u <= 0xFF60) || c.isSurrogate();
}

// Text written downwards from (x, y) on white, as a font turned by 270 degrees writes it: the lines' tops
// face right, so the text lies left of x. Full-width characters stand upright like a vertical face's.
void DrawVerticalText(QPainter* painter, int x, int y, const QString& text, const QFont& font, COLORREF color)
{
    if (text.isEmpty())
        return;
    const QFontMetrics metrics(font);
    const int lineHeight = metrics.height();
    // The length is summed first so that the white ground can be filled before any character. It
    // has to use the same advances as the drawing loop: one line height for an upright character,
    // the font's own width for a turned one.
    int length = 0;
    for (QChar c : text)
        length += IsUprightInVerticalText(c) ? lineHeight : metrics.horizontalAdvance(c);
    painter->save();
    painter->setFont(font);
    painter->translate(x, y);
    // After this turn the painter's x axis runs down the screen and its y axis runs left, so the
    // strip covers lineHeight pixels to the left of x.
    painter->rotate(90);
    painter->fillRect(QRect(0, 0, length, lineHeight), Qt::white);
    painter->setPen(ColorFromRef(color));
    int pos = 0;
    for (QChar c : text) {
        if (IsUprightInVerticalText(c)) {
            painter->save();
            // Moves to the middle of the character's square cell and turns back by 90 degrees, so
            // the character stands upright while the text still runs downwards.
            painter->translate(pos + lineHeight / 2.0, lineHeight / 2.0);
            painter->rotate(-90);
            painter->drawText(QRectF(-lineHeight / 2.0, -lineHeight / 2.0, lineHeight, lineHeight),
                              Qt::AlignCenter, QString(c));
            painter->restore();
            pos += lineHeight;
        } else {
            painter->drawText(pos, metrics.ascent(), QString(c));
            pos += metrics.horizontalAdvance(c);
        }
    }
    painter->restore();
}

} // namespace

CFileImageList::CFileImageList(QWidget* parent) : QAbstractScrollArea(parent)
{
    LoadBitmapResource(&m_placeholder, QStringLiteral(":/icons/IDB_READING.png"));
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    horizontalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setSingleStep(1);
    // Qt no longer clears the background, so paintEvent has to cover the whole viewport.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events then arrive only while a button is held, which is when mouseMoveEvent needs
    // them.
    viewport()->setMouseTracking(false);
}

CFileImageList::~CFileImageList() = default;

// The first two arguments are ignored. The scroll bar starts hidden and RecalcLayout shows it when
// the items no longer fit.
BOOL CFileImageList::Create(unsigned, unsigned, const QRect& rect, QWidget* parent, int id)
{
    setParent(parent);
    setGeometry(rect);
    m_nCtrlId = id;
    SetListFont(QStringLiteral("MS UI Gothic"), 9, 0);
    horizontalScrollBar()->setRange(0, 0);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    show();
    return 1;
}

void CFileImageList::SetListFont(const QString& face, int points, BOOL bold)
{
    MakeFont(&m_font, face, points, bold, false);
    m_hasFont = true;
    setFont(m_font);
    viewport()->update();
}

void CFileImageList::SetBkColor(COLORREF color)
{
    // An unchanged colour returns early and saves a full repaint.
    if (color == m_clrBack)
        return;
    m_clrBack = color;
    viewport()->repaint();
}

void CFileImageList::SetItemMetrics(int gap, int topMargin, int itemWidth, int itemHeight)
{
    m_nGap = gap;
    m_nTopMargin = topMargin;
    m_nItemWidth = itemWidth;
    m_nItemHeight = itemHeight;
    // While redrawing is on, this replaces the item height just stored with the viewport height
    // less the top margin.
    RecalcLayout(-1);
}

// Inserts at item->index, or at the end when that is negative or too large. A middle insertion
// uses the same number as item index and as shelf position. Returns the thumbnail list's result,
// or 0 for a null item.
int CFileImageList::InsertItem(const FileImageListItem* item, const KitBitmap* picture)
{
    if (!item)
        return 0;
    const int count = int(m_items.size());
    const bool append = item->index < 0 || item->index >= count;
    const int k = append ? count : item->index;
    // The thumbnail goes first: if that fails, nothing else has changed and both lists still
    // match. Without a picture the placeholder is used.
    const int inserted = m_thumbs.Insert(k, picture ? *picture : m_placeholder);
    if (inserted <= 0)
        return inserted;
    if (append) {
        m_items.push_back(*item);
        m_posOfItem.push_back(k);
        m_itemAtPos.push_back(k);
    } else {
        m_items.insert(m_items.begin() + k, *item);
        // Opens a gap at k in both maps before the new pair is put in. With three items in order
        // and k 1, m_posOfItem goes from {0, 1, 2} to {0, 2, 3} and then to {0, 1, 2, 3}.
        for (int& pos : m_posOfItem) {
            if (pos >= k)
                ++pos;
        }
        for (int& index : m_itemAtPos) {
            if (index >= k)
                ++index;
        }
        m_posOfItem.insert(m_posOfItem.begin() + k, k);
        m_itemAtPos.insert(m_itemAtPos.begin() + k, k);
        // The current item, the anchor and the pending item are item indexes and move with their items.
        for (int* index : {&m_nCurrent, &m_nAnchor, &m_nPending, &m_nDownItem}) {
            // An unset index of -1 is below k and stays unset.
            if (*index >= k)
                ++*index;
        }
    }
    m_items[k].index = k;
    m_bOrderDirty = 1;
    RecalcLayout(k);
    return inserted;
}

int CFileImageList::DeleteItem(int index)
{
    if (!ValidItem(index))
        return -1;
    const int removed = m_thumbs.Delete(index, 1);
    if (removed <= 0)
        return removed;
    m_items.erase(m_items.begin() + index);
    // The current mark follows its item down by one. When the current item itself goes, the next
    // one takes its place, or the last one at the end; an emptied list gives -1.
    if (m_nCurrent > index)
        --m_nCurrent;
    if (m_nCurrent >= int(m_items.size()))
        m_nCurrent = int(m_items.size()) - 1;
    // Read before the maps shrink, since the position is needed to close the gap. With m_itemAtPos
    // {2, 0, 1}, deleting item 0 at position 1 leaves {2, 1}, renumbered to {1, 0}; m_posOfItem
    // goes from {1, 2, 0} to {1, 0}.
    const int pos = m_posOfItem[index];
    m_itemAtPos.erase(m_itemAtPos.begin() + pos);
    m_posOfItem.erase(m_posOfItem.begin() + index);
    for (int& item : m_itemAtPos) {
        if (item > index)
            --item;
    }
    for (int& p : m_posOfItem) {
        if (p > pos)
            --p;
    }
    if (m_nAnchor >= int(m_items.size()))
        m_nAnchor = 0;
    // A press that waits for its release or a drag is dropped, as its index may now mean another
    // item.
    m_nPending = m_nDownItem = -1;
    m_bOrderDirty = 1;
    RecalcLayout(-1);
    return 1;
}

void CFileImageList::DeleteAllItems()
{
    m_thumbs.RemoveAll();
    m_items.clear();
    m_posOfItem.clear();
    m_itemAtPos.clear();
    m_selArray.clear();
    m_nCurrent = -1;
    m_nAnchor = 0;
    m_nFirst = 0;
    m_nPending = m_nDownItem = -1;
    m_bOrderDirty = 1;
    RecalcLayout(-1);
}

// Copies the item out and returns 1; a bad index or null target gives -1.
int CFileImageList::GetItem(int index, FileImageListItem* out) const
{
    if (!ValidItem(index) || !out)
        return -1;
    *out = m_items[index];
    return 1;
}

int CFileImageList::SetCurSel(int index, BOOL select)
{
    if (!ValidItem(index))
        return 0;
    if (index == m_nCurrent && (!select || m_items[index].selected))
        return 1;
    // Done while the old item is still current, because GetItemRect gives the current item a wider
    // area and all of it has to be repainted.
    InvalidateItem(m_nCurrent);
    if (select) {
        // In single mode the old selection is cleared first; in the other selecting modes the item
        // joins it. Without selection the current mark still moves.
        if (m_nSelMode == SelSingle)
            DeselectAll();
        if (m_nSelMode >= SelSingle)
            m_items[index].selected = 1;
    }
    m_nCurrent = m_nAnchor = index;
    RedrawItem(index, true);
    PostSignal(this, &CFileImageList::currentChanged, index);
    return 1;
}

// Switch off around bulk changes: RecalcLayout and RedrawItem return at once until it is on again,
// and the layout is then worked out once.
void CFileImageList::SetRedraw(BOOL on)
{
    m_bRedraw = on;
    viewport()->setUpdatesEnabled(on);
    if (on)
        RecalcLayout(-1);
}

int CFileImageList::GetItemAtPos(int pos) const
{
    return pos >= 0 && pos < int(m_itemAtPos.size()) ? m_itemAtPos[pos] : -1;
}

int CFileImageList::GetPosOfItem(int item) const
{
    return item >= 0 && item < int(m_posOfItem.size()) ? m_posOfItem[item] : -1;
}

// The current binder stands out: 6 pixels wider about its middle and reaching up to the top of the
// viewport. With gap 4 and width 40, one at 48 becomes 45 to 91, while the first one, at 4, would
// start at 1 and is pushed back to 4 to 50.
QRect CFileImageList::WidenedRect(const QRect& rect) const
{
    // rect holds (left, top, right, bottom) with exclusive right and bottom, as the layout counts.
    const int w = rect.width() + 6;
    int left = qMax(m_nGap, rect.left() + rect.width() / 2 - w / 2);
    int right = left + w;
    const int limit = m_rcClient.width() - m_nGap;
    if (right > limit) {
        right = limit;
        left = right - w;
    }
    if (right < left)
        right = left;
    const int bottom = qMax(0, rect.bottom() + 1);
    return QRect(left, 0, right - left, bottom);
}

BOOL CFileImageList::GetItemRect(int item, QRect* out) const
{
    const int p = GetPosOfItem(item);
    // One column beyond the full ones is accepted, since it may be partly visible at the right.
    if (p < 0 || p < m_nFirst || p - m_nFirst > m_nColumns)
        return 0;
    const int left = m_nGap + (p - m_nFirst) * (m_nGap + m_nItemWidth);
    QRect rect(left, m_nTopMargin, m_nItemWidth, m_nItemHeight);
    if (item == m_nCurrent && m_nSelMode > SelNone)
        rect = WidenedRect(rect);
    if (out)
        *out = rect;
    return 1;
}

void CFileImageList::InvalidateItem(int item)
{
    QRect rect;
    // The 3 pixel margin around the cell covers what the widened current item draws beyond it.
    if (ValidItem(item) && GetItemRect(item, &rect))
        viewport()->update(rect.adjusted(-3, -3, 3, 3));
}

void CFileImageList::RedrawItem(int item, BOOL update)
{
    if (!m_bRedraw)
        return;
    // An item of -1 means the whole viewport; update paints at once instead of at the next event
    // round.
    if (item == -1)
        viewport()->update();
    else
        InvalidateItem(item);
    if (update)
        viewport()->repaint();
}

void CFileImageList::ScrollTo(int first)
{
    QScrollBar* bar = horizontalScrollBar();
    // With signals blocked, moving the bar does not call scrollContentsBy, so callers set m_nFirst
    // and repaint themselves.
    const QSignalBlocker block(bar);
    bar->setValue(first);
}

void CFileImageList::EnsureVisible(int item)
{
    const int p = GetPosOfItem(item);
    if (p < 0)
        return;
    if (p >= m_nFirst && p < m_nFirst + m_nColumns)
        return;
    const int oldFirst = m_nFirst;
    // Puts the item in the last full column: with 5 columns, position 7 gives first 3, showing 3
    // to 7. Near the start the result is held at 0.
    m_nFirst = qBound(0, p + 1 - m_nColumns, qMax(0, GetItemCount() - 1));
    ScrollTo(m_nFirst);
    if (m_nFirst == oldFirst)
        RedrawItem(item, true);
    else
        RedrawItem(-1, true);
}

int CFileImageList::GetSelectedCount() const
{
    int count = 0;
    for (const FileImageListItem& item : m_items)
        count += item.selected ? 1 : 0;
    return count;
}

int CFileImageList::GetSelectedItems(FileImageListItem*** out)
{
    if (GetSelectedCount() == 0)
        return 0;
    // The array holds pointers into m_items, so the result is valid until items are added or
    // removed or this is called again. With nothing selected, out is left untouched. Each index is
    // refreshed because insertions and deletions shift items.
    m_selArray.clear();
    for (int i = 0; i < int(m_items.size()); ++i) {
        if (m_items[i].selected) {
            m_items[i].index = i;
            m_selArray.push_back(&m_items[i]);
        }
    }
    if (out)
        *out = m_selArray.data();
    return int(m_selArray.size());
}

void CFileImageList::SelectAll(BOOL select, BOOL update)
{
    for (int i = 0; i < int(m_items.size()); ++i) {
        const int flag = select ? 1 : 0;
        // Items that already have the wanted state are skipped, so only changed ones in view are
        // repainted.
        if (m_items[i].selected == flag)
            continue;
        m_items[i].selected = flag;
        const int pos = GetPosOfItem(i);
        if (pos >= m_nFirst && pos <= m_nFirst + m_nColumns)
            InvalidateItem(i);
    }
    if (update)
        viewport()->repaint();
}

void CFileImageList::DeselectAll()
{
    SelectAll(false, false);
}

int CFileImageList::HitTest(int x, int y) const
{
    // The current item is tested first because it is wider than its cell and covers parts of the
    // gaps and margin beside and above it.
    QRect current;
    if (ValidItem(m_nCurrent) && m_nSelMode > SelNone && GetItemRect(m_nCurrent, &current) &&
        current.contains(x, y))
        return m_nCurrent;
    const int columnWidth = m_nGap + m_nItemWidth;
    const int rowHeight = m_nTopMargin + m_nItemHeight;
    if (columnWidth <= 0 || rowHeight <= 0 || x < 0 || y < 0)
        return -1;
    // With gap 4 and width 40 a column takes 44 pixels: x 60 falls in column 1, 16 pixels in, past
    // the gap. Points in a gap or the top margin hit nothing. The column is then added to m_nFirst
    // and looked up as a shelf position.
    const int c = x / columnWidth;
    if (c > m_nColumns)
        return -1;
    const int r = y / rowHeight;
    if (y >= r * rowHeight && y <= r * rowHeight + m_nTopMargin)
        return -1;
    if (x >= c * columnWidth && x <= c * columnWidth + m_nGap)
        return -1;
    const int pos = m_nFirst + c + r;
    return pos < GetItemCount() ? GetItemAtPos(pos) : -1;
}

void CFileImageList::RecalcLayout(int redrawItem)
{
    if (!m_bRedraw)
        return;
    const int width = viewport()->width();
    const int height = viewport()->height();
    m_rcClient = QRect(0, 0, width, height);
    // Counts full columns and keeps at least one, as later steps divide by it. A width of 400 with
    // gap 4 and item width 40 gives 396 / 44 = 9; with 20 items the bar then runs to 11.
    m_nColumns = qMax(1, (width - m_nGap) / qMax(1, m_nGap + m_nItemWidth));
    m_nCount = GetItemCount();
    const int maximum = qMax(0, m_nCount - m_nColumns);
    m_nItemHeight = height - m_nTopMargin;
    QScrollBar* bar = horizontalScrollBar();
    bool changed = false;
    if (maximum != bar->maximum()) {
        const int oldMaximum = bar->maximum();
        {
            // Shrinking the range may move the bar's value, which must not start a scroll in the
            // middle of the layout.
            const QSignalBlocker block(bar);
            bar->setRange(0, maximum);
        }
        // Showing or hiding the bar can resize the viewport and so enter this function again. The
        // range is already stored by then, so the inner call does not switch the bar a second
        // time.
        if (maximum == 0) {
            m_nFirst = 0;
            setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        } else if (oldMaximum == 0) {
            setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        }
        changed = true;
    }
    bar->setPageStep(qMax(1, m_nColumns));
    // The first position is brought down to a whole page: 13 with 5 columns becomes 10.
    // EnsureVisible may have left it between pages.
    if (m_nFirst % m_nColumns != 0) {
        m_nFirst = m_nFirst / m_nColumns * m_nColumns;
        ScrollTo(m_nFirst);
        RedrawItem(-1, true);
    } else if (changed || redrawItem < 0) {
        RedrawItem(-1, true);
    } else {
        RedrawItem(redrawItem, true);
    }
}

QRect CFileImageList::CellRect(int column) const
{
    const int left = m_nGap + (m_nGap + m_nItemWidth) * column;
    return QRect(left, m_nTopMargin, m_nItemWidth, m_nItemHeight);
}

void CFileImageList::paintEvent(QPaintEvent* event)
{
    if (!m_bRedraw)
        return;
    QPainter painter(viewport());
    const QRect client = viewport()->rect();
    // The two fills together cover the viewport, as the opaque setting requires. At height 200 the
    // board starts at 168.
    const int board = int(client.height() * kShelfBoard);
    painter.fillRect(QRect(0, 0, client.width(), board), ColorFromRef(m_clrBack));
    painter.fillRect(QRect(0, board, client.width(), client.height() - board),
                     ColorFromRef(BlendColor(m_clrBack, 0, 50)));
    if (m_hasFont)
        painter.setFont(m_font);
    const QRect paintRect = event->rect();
    QRect currentRect;
    // The current item is drawn last, over its neighbours, because its widened area overlaps them.
    const bool drawCurrentLast =
        m_nSelMode > SelNone && ValidItem(m_nCurrent) && GetItemRect(m_nCurrent, &currentRect);
    for (int p = m_nFirst, c = 0; p < GetItemCount() && c <= m_nColumns; ++p, ++c) {
        const int item = GetItemAtPos(p);
        if (drawCurrentLast && item == m_nCurrent)
            continue;
        const QRect cell = CellRect(c);
        // Tests the cell with the gap to its left and the margin above it, so a cell beside a
        // repainted strip is drawn again too.
        const QRect reach(cell.left() - m_nGap, 0, cell.width() + m_nGap, cell.bottom() + 1);
        if (reach.intersects(paintRect))
            DrawItem(item, &painter, cell);
    }
    if (drawCurrentLast)
        DrawItem(m_nCurrent, &painter, currentRect);
}

void CFileImageList::DrawItem(int item, QPainter* dc, const QRect& rect)
{
    if (!ValidItem(item) || rect.isEmpty())
        return;
    FileImageListItem& record = m_items[item];
    dc->save();
    // Keeps long vertical texts and the edge lines inside the binder; the final restore lifts the
    // clip.
    dc->setClipRect(rect);
    dc->fillRect(rect, ColorFromRef(m_clrItem));
    const int left = rect.left();
    const int right = rect.left() + rect.width(); // exclusive, as the layout counts
    const int top = rect.top();
    const int bottom = rect.top() + rect.height();
    // Five lines inwards from both sides, each lighter than the one before, make the spine look
    // rounded.
    for (int k = 0; k < 5; ++k) {
        const COLORREF grey = kEdgeGrey + kGreyStep * COLORREF(k);
        DrawLine(dc, left + k, top, left + k, bottom, grey, PS_SOLID, 1);
        DrawLine(dc, right - k, top, right - k, bottom, grey, PS_SOLID, 1);
    }
    dc->setPen(Qt::black);
    dc->setBrush(Qt::NoBrush);
    dc->drawRect(QRect(left, top, rect.width() - 1, rect.height() - 1));

    // Values above 24 bits become white. The record is a reference, so the correction stays in the
    // item.
    if (record.info.SpineColor > 0xFFFFFF)
        record.info.SpineColor = 0xFFFFFF;
    const QRect tab(left + (rect.width() - kTabSize) / 2, top + kTabTop, kTabSize, kTabSize);
    dc->fillRect(tab, ColorFromRef(record.info.SpineColor));
    dc->drawRect(tab.adjusted(0, 0, -1, -1));

    if (m_bShowNumbers) {
        // The number is the shelf position counted from 1, not the item index.
        const QString number = QStringLiteral("[%1]").arg(GetPosOfItem(item) + 1);
        const QFontMetrics metrics(dc->font());
        const QRect box(left + 2, top + 2, metrics.horizontalAdvance(number), metrics.height());
        dc->fillRect(box, Qt::white);
        dc->setPen(ColorFromRef(kNumberColor));
        dc->drawText(box, Qt::AlignLeft | Qt::AlignTop, number);
    }

    // This constructor takes inclusive corners, hence the extra minus one on the right and bottom.
    const QRect t(QPoint(left + 6, top + 1), QPoint(right - 5 - 1, bottom - 2 - 1));
    QFont vertical;
    MakeFont(&vertical, QStringLiteral("MS UI Gothic"), 9, false, false);
    // Points are turned into pixels for the screen's resolution: 9 points at 96 dpi are 12 pixels.
    vertical.setPixelSize(qMax(1, 9 * ScreenDpiY() / 72));
    // The x passed is the right edge of the strip, since vertical text lies to its left. The name
    // therefore starts 7 pixels right of the middle, the place near the left side and the number
    // at the right side.
    DrawVerticalText(dc, (t.left() + t.right() + 1) / 2 + 7, t.top() + 34, record.info.ProjectName, vertical,
                     kNameColor);
    DrawVerticalText(dc, t.left() + 13, t.top() + 44, record.info.ProjectPlace, vertical, 0x000000);
    DrawVerticalText(dc, t.right() + 1, t.top() + 44, record.info.ProjectNo, vertical, 0x000000);

    if (m_hasFont)
        dc->setFont(m_font);
    const QFontMetrics metrics(dc->font());
    QString date;
    // The first five characters are cut off, so a shorter text would leave nothing to draw.
    if (FormatSystemTime(record.info.StartDate, &date, 2) && date.size() > 5) {
        const QString monthDay = date.mid(5);
        const int y = (t.bottom() + 1) - (record.selected ? 12 : 11);
        const QRect box(t.left(), y, t.width(), metrics.height());
        const int textWidth = metrics.horizontalAdvance(monthDay);
        const QRect textBox(box.left() + (box.width() - textWidth) / 2, y, textWidth, metrics.height());
        dc->fillRect(textBox, Qt::white);
        dc->setPen(Qt::black);
        dc->drawText(textBox, Qt::AlignLeft | Qt::AlignTop, monthDay);
    }
    // Years outside 1901 to 2099 are not shown, which includes an unset 0.
    if (record.info.OrderYear > 1900 && record.info.OrderYear < 2100) {
        dc->setPen(Qt::black);
        dc->drawText(QRect(t.left(), t.top(), t.width(), metrics.height()), Qt::AlignHCenter | Qt::AlignTop,
                     QString::number(record.info.OrderYear));
    }
    if (record.selected) {
        QPen frame(ColorFromRef(kSelectedFrame), 2);
        frame.setJoinStyle(Qt::MiterJoin);
        dc->setPen(frame);
        dc->drawRect(QRectF(QPointF(left + 4, top + 2), QPointF(right - 3, bottom - 1))
                         .adjusted(0.5, 0.5, -0.5, -0.5));
    }
    dc->restore();
}

void CFileImageList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    RecalcLayout(-1);
}

// The viewport also changes size when the scroll bar appears or goes, so the layout is renewed
// after Qt has handled the event.
bool CFileImageList::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        const bool result = QAbstractScrollArea::viewportEvent(event);
        RecalcLayout(-1);
        return result;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CFileImageList::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    if (event->button() == Qt::RightButton) {
        PostSignal(this, &CFileImageList::contextMenuRequested, point);
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_nPending = m_nDownItem = -1;
    const int oldCurrent = m_nCurrent;
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    if (m_nSelMode == SelNone || m_items.empty())
        return;
    const int hit = HitTest(point.x(), point.y());
    if (hit < 0) {
        // A click on empty space clears the selection in the two multiple modes and reports -1;
        // m_nCurrent itself stays.
        if ((m_nSelMode == SelMultiple || m_nSelMode == SelAdditive) && GetSelectedCount() > 0) {
            SelectAll(false, true);
            PostSignal(this, &CFileImageList::currentChanged, -1);
        }
        return;
    }
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const int d = GetPosOfItem(hit);
    FileImageListItem& item = m_items[hit];
    switch (m_nSelMode) {
    case SelSingle:
        DeselectAll();
        item.selected = 1;
        m_nCurrent = m_nAnchor = hit;
        break;
    case SelMultiple:
        // The old item is invalidated here at its widened size, and again after the switch at its
        // normal size.
        InvalidateItem(oldCurrent);
        if (ctrl) {
            item.selected = !item.selected;
            m_nCurrent = m_nAnchor = hit;
        } else if (shift) {
            // Selects the run of positions between the anchor and the click. The anchor stays, so
            // a further Shift click measures from the same item.
            if (!ValidItem(m_nAnchor))
                m_nAnchor = 0;
            DeselectAll();
            const int from = GetPosOfItem(m_nAnchor);
            for (int p = qMin(from, d); p <= qMax(from, d); ++p) {
                m_items[GetItemAtPos(p)].selected = 1;
                InvalidateItem(GetItemAtPos(p));
            }
            item.selected = 1;
            m_nCurrent = hit;
        } else if (item.selected) {
            m_nPending = hit; // settled at the button-up, so that the selection can be dragged
            m_nCurrent = m_nAnchor = hit;
        } else {
            DeselectAll();
            item.selected = 1;
            m_nCurrent = m_nAnchor = hit;
        }
        break;
    case SelAdditive:
        InvalidateItem(oldCurrent);
        // Shift flips the items after the anchor up to and including the clicked one; the anchor
        // keeps its state. From position 2 to 5, positions 3, 4 and 5 are flipped.
        if (shift && hit != m_nAnchor) {
            if (!ValidItem(m_nAnchor))
                m_nAnchor = 0;
            const int from = GetPosOfItem(m_nAnchor);
            const int step = d > from ? 1 : -1;
            for (int p = from + step; p != d; p += step) {
                FileImageListItem& walked = m_items[GetItemAtPos(p)];
                walked.selected = !walked.selected;
                InvalidateItem(GetItemAtPos(p));
            }
            item.selected = !item.selected;
            m_nCurrent = hit;
        } else {
            // A plain click works as a toggle: selecting happens at once, while deselecting waits
            // for the button-up so that the selection can still be dragged.
            if (item.selected)
                m_nPending = hit;
            else
                item.selected = 1;
            m_nCurrent = m_nAnchor = hit;
        }
        break;
    default:
        break;
    }
    InvalidateItem(oldCurrent);
    RedrawItem(m_nCurrent, true);
    // Remembers that the press landed on an item; without it mouseMoveEvent starts no drag.
    m_nDownItem = m_nCurrent;
    if (m_nCurrent != oldCurrent)
        PostSignal(this, &CFileImageList::currentChanged, m_nCurrent);
    PostSignal(this, &CFileImageList::clicked, HitTest(point.x(), point.y()), point);
    m_ptDown = point;
}

void CFileImageList::mouseReleaseEvent(QMouseEvent* event)
{
    // Settles a press on an already selected item that did not become a drag. Multiple mode leaves
    // that item alone selected; additive mode deselects it.
    if (event->button() == Qt::LeftButton && ValidItem(m_nPending)) {
        if (m_nSelMode == SelMultiple) {
            DeselectAll();
            m_items[m_nPending].selected = 1;
        } else {
            m_items[m_nPending].selected = 0;
        }
        RedrawItem(m_nPending, true);
        PostSignal(this, &CFileImageList::currentChanged, m_nCurrent);
    }
    m_nPending = m_nDownItem = -1;
}

void CFileImageList::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    // The item may be -1 here when the double click missed the binders.
    if (event->button() == Qt::LeftButton)
        PostSignal(this, &CFileImageList::activated, HitTest(point.x(), point.y()), point);
    else if (event->button() == Qt::RightButton)
        PostSignal(this, &CFileImageList::contextMenuRequested, point);
}

void CFileImageList::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !ValidItem(m_nCurrent) || !ValidItem(m_nDownItem) ||
        !m_bDragEnabled)
        return;
    const QPoint delta = event->position().toPoint() - m_ptDown;
    // A drag starts once either direction exceeds the distance: 32 pixels are not enough, 33 are.
    if (qAbs(delta.x()) <= kFileDragDistance && qAbs(delta.y()) <= kFileDragDistance)
        return;
    FileImageListItem** items = nullptr;
    const int count = GetSelectedItems(&items);
    if (count > 0) {
        QRect rect;
        GetItemRect(m_nCurrent, &rect);
        DoDragDrop(items, count, Qt::CopyAction | Qt::MoveAction, rect);
    }
    // Clearing the pending item keeps a later release from reducing the selection that was just
    // dragged.
    m_nPending = m_nDownItem = -1;
}

// Offers the items' paths as local file URLs and waits until the drop is over. The drag object
// takes over the data. The item pointers are used again afterwards, so the list must not change
// during the drag.
int CFileImageList::DoDragDrop(FileImageListItem** items, int count, Qt::DropActions effects, const QRect&)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (int i = 0; i < count; ++i)
        urls.append(QUrl::fromLocalFile(items[i]->path));
    data->setUrls(urls);
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    const Qt::DropAction result = drag->exec(effects);
    return OnDropDone(result, items, count);
}

BOOL CFileImageList::OnDropDone(Qt::DropAction effect, FileImageListItem**, int)
{
    // An ignored drop gives false.
    return effect == Qt::CopyAction || effect == Qt::MoveAction;
}

int CFileImageList::CompareItems(const FileImageListItem* a, const FileImageListItem* b) const
{
    // Comparing b with a gives descending paths, without regard to case: "a" against "b" yields 1,
    // so "b" comes first. Sort key 3 reverses this to ascending.
    const int order = b->path.compare(a->path, Qt::CaseInsensitive);
    const int result = order < 0 ? -1 : (order > 0 ? 1 : 0);
    return m_nSortKey == 3 ? -result : result;
}

void CFileImageList::keyPressEvent(QKeyEvent* event)
{
    const int key = VirtualKey::FromEvent(event);
    // The key message's flags: scan code in the low byte, 0x4000 for a repeated key.
    const int flags = int(event->nativeScanCode() & 0xFF) | (event->isAutoRepeat() ? 0x4000 : 0);
    // Keys without a virtual key code go to the base class; the others are taken here and marked
    // as handled.
    if (key == 0) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    OnKeyDown(key, flags, event->modifiers());
    event->accept();
}

void CFileImageList::OnKeyDown(int key, int flags, Qt::KeyboardModifiers modifiers)
{
    const int count = GetItemCount();
    if (count == 0)
        return;
    const bool multiple = m_nSelMode == SelMultiple || m_nSelMode == SelAdditive;
    const int current = ValidItem(m_nCurrent) ? m_nCurrent : 0;
    // Movement is counted in shelf positions and turned back into an item index at the end, so the
    // arrows follow the visible order. Without a current item, counting starts from item 0.
    const int c = GetPosOfItem(current);
    int t = c;
    switch (key) {
    case VirtualKey::Escape:
        if (multiple && GetSelectedCount() > 0) {
            SelectAll(false, true);
            PostSignal(this, &CFileImageList::currentChanged, -1);
        }
        break;
    case VirtualKey::Space:
        if (multiple && ValidItem(m_nCurrent)) {
            m_items[m_nCurrent].selected = !m_items[m_nCurrent].selected;
            RedrawItem(m_nCurrent, true);
            PostSignal(this, &CFileImageList::currentChanged, m_nCurrent);
            // Returns before keyPressed is posted, unlike the other keys handled here.
            return;
        }
        break;
    case VirtualKey::Prior:
        t = c - m_nColumns;
        break;
    case VirtualKey::Next:
        t = c + m_nColumns;
        break;
    case VirtualKey::End:
        t = count - 1;
        break;
    case VirtualKey::Home:
        t = 0;
        break;
    case VirtualKey::Left:
    case VirtualKey::Up:
        t = c - 1;
        break;
    case VirtualKey::Right:
    case VirtualKey::Down:
        t = c + 1;
        break;
    case 'A':
        if ((modifiers & Qt::ControlModifier) && multiple) {
            SelectAll(true, true);
            PostSignal(this, &CFileImageList::currentChanged, -1);
        }
        break;
    default:
        break;
    }
    // Moves past an end stop there: from position 15 of 20, paging by 9 columns gives 24, held at
    // 19. If the position does not change, only keyPressed is posted.
    t = qBound(0, t, count - 1);
    if (t != c) {
        const int target = GetItemAtPos(t);
        InvalidateItem(m_nCurrent);
        if (m_nSelMode == SelSingle) {
            DeselectAll();
            m_items[target].selected = 1;
            m_nAnchor = target;
        } else if (multiple) {
            // Shift adds the run from the anchor to the selection and deselects nothing, so moving
            // back does not shrink it. Without Shift the current mark and the anchor move while
            // the selection stays.
            if (modifiers & Qt::ShiftModifier) {
                const int from = ValidItem(m_nAnchor) ? GetPosOfItem(m_nAnchor) : 0;
                for (int p = qMin(from, t); p <= qMax(from, t); ++p) {
                    m_items[GetItemAtPos(p)].selected = 1;
                    InvalidateItem(GetItemAtPos(p));
                }
            } else {
                m_nAnchor = target;
            }
        }
        m_nCurrent = target;
        RedrawItem(target, true);
        EnsureVisible(target);
        PostSignal(this, &CFileImageList::currentChanged, target);
    }
    PostSignal(this, &CFileImageList::keyPressed, key, int(flags & 0xFFFF));
}

void CFileImageList::wheelEvent(QWheelEvent* event)
{
    if (m_items.empty())
        return;
    // One wheel notch is 120 units and moves one item; smaller movements round to 0 and are
    // dropped. Turning the wheel up moves towards the start.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() - steps);
    event->accept();
}

// Scrolling goes by whole items, so the bar's value becomes the first position and the viewport is
// painted anew instead of shifting its pixels.
void CFileImageList::scrollContentsBy(int, int)
{
    const int position = horizontalScrollBar()->value();
    if (position == m_nFirst)
        return;
    m_nFirst = position;
    viewport()->repaint();
}
