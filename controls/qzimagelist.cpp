/*
 * Shows pictures as a scrolling grid of thumbnails while a shared pool of workers decodes them. An
 * item has an index, used for m_items and m_thumbs, and a display position; m_order maps position
 * to index and m_position maps back, so both change together. LoadFolder adds the items and
 * StartThread begins a scan; feedLoader submits jobs, and a worker's notice queues
 * drainDeliveries, which stores results in ticket order and feeds again. Jobs and results carry
 * paths, not indices, because items may shift meanwhile. Changes to the items belong between
 * SuspendLoadThread and ResumeLoadThread.
 */
#include "qzimagelist.h"

#include "appmsgbox.h"
#include "colorref.h"
#include "imagehelpers.h"
#include "qzcommand.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kListSyncCacheMs = 200; // cached thumbnails read at once when a folder opens
constexpr int kJobsPerWorker = 2;     // jobs a list keeps submitted ahead, per worker of the pool
constexpr qint64 kDefaultMemoryBudget = 64LL * 1024 * 1024; // decoded thumbnails kept in memory
constexpr int kPrefetchPages = 2; // pages from the first visible one decoded ahead of the user
constexpr int kCounterBoxWidth = 72;
constexpr int kCounterBoxHeight = 16;
// A COLORREF has red in its low byte, so this is red 0xFF, green 0xEA, blue 0xCC: a pale orange,
// not a pale blue.
constexpr COLORREF kListSelectedFace = 0xCCEAFF;
constexpr COLORREF kNumberText = 0x800000;
const char* const kPlaceholderResource = ":/icons/IDB_READING.png";
const char* const kDamagedResource = ":/icons/IDB_DAMAGED.png";
const QString kCorruptCacheText = QStringLiteral("サムネイルデータが破損しています。");

// Fits w x h into a box without enlarging; the box keeps one side and the other follows the picture.
QSize fitSize(int w, int h, int boxW, int boxH)
{
    return CThumbnailPool::FitSize(w, h, boxW, boxH);
}

// The picture fitted into the box without enlarging, centred in it.
QRect fitRectInRect(const QSize& picture, const QRect& box)
{
    const QSize s = fitSize(picture.width(), picture.height(), box.width(), box.height());
    return QRect(box.x() + (box.width() - s.width()) / 2, box.y() + (box.height() - s.height()) / 2,
                 s.width(), s.height());
}

QString fileNameOf(const QString& path)
{
    // Only a forward slash separates here. Without one the whole string is the name, and a path
    // that ends in a slash gives an empty name.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString pathKey(const QString& path)
{
    return QZImageList::PathKey(path);
}

// The picture files of a folder in name order, without regard to case. Listed without QDir's sorting, which
// makes a file information record for every entry: a folder of 10,000 photos lists several times faster.
QStringList folderNames(const QString& dir, const QString& pattern)
{
    QStringList names;
    QDirIterator it(dir, QStringList(pattern.isEmpty() ? QStringLiteral("*") : pattern),
                    QDir::Files | QDir::Hidden | QDir::System);
    while (it.hasNext()) {
        it.next();
        names.append(it.fileName());
    }
    // Names that differ only in case compare equal at first, so the exact comparison decides
    // between them. That keeps the order total and the same each time the folder is read.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int order = a.compare(b, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : a < b;
    });
    return names;
}

// A damaged cache is reported once per folder and run; after that it is rebuilt quietly.
bool firstCorruptReport(const QString& folder)
{
    // Shared by every list in the process and kept until it ends; there is no lock, so calls must
    // come from one thread.
    static QSet<QString> reported;
    if (reported.contains(folder))
        return false;
    reported.insert(folder);
    return true;
}

} // namespace

QZImageList::QZImageList(QWidget* parent)
    : QAbstractScrollArea(parent), m_loader(CThumbnailPool::Instance().NewClient())
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setRange(0, 0);
    // Qt no longer clears the background before a paint, so paintEvent has to fill the whole
    // exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_font = QFont(QStringLiteral("MS UI Gothic"));
    m_font.setPointSize(9);
    LoadBitmapResource(&m_placeholder, QLatin1String(kPlaceholderResource));
    LoadBitmapResource(&m_damaged, QLatin1String(kDamagedResource));
    m_thumbs.SetBudget(kDefaultMemoryBudget);
    // True while one of the two cache files still has an entry for the item, so its picture can be
    // had again without decoding the photo. Only the upper bound is checked; the index must not be
    // negative.
    m_thumbs.canReload = [this](int index) {
        QZImageListFile* cache = nullptr;
        return index < GetItemCount() && CachedEntry(m_items[size_t(index)].path, &cache) >= 0;
    };
    m_thumbs.reload = [this](int index) { return reloadThumbnail(index); };
    // Runs on a worker under the pool's lock; the destructor clears it under the same lock first.
    m_loader->SetNotify([this] { QMetaObject::invokeMethod(this, "drainDeliveries", Qt::QueuedConnection); });
}

QZImageList::~QZImageList()
{
    m_loader->SetNotify(nullptr);
    m_counterTimer.stop();
    ExitWaitThread(0);
    DeleteAllItems();
}

BOOL QZImageList::Create(const QRect& rect, QWidget* parent, int id)
{
    // setParent hides a widget, which is why show() comes at the end, after the geometry and font
    // are set.
    if (parent)
        setParent(parent);
    setGeometry(rect);
    m_nID = id;
    SetListFont(QStringLiteral("MS UI Gothic"), 9, 0);
    show();
    return 1;
}

void QZImageList::SetListFont(const QString& face, int points, BOOL bold)
{
    m_font = QFont(face);
    m_font.setPointSize(points);
    m_font.setBold(bold != 0);
    viewport()->update();
}

void QZImageList::SetThumbnailSize(int width, int height)
{
    // Only jobs submitted from now on use the new box. Thumbnails already stored keep their size,
    // and the cells are a separate setting, SetItemMetrics.
    m_nThumbWidth = width;
    m_nThumbHeight = height;
}

void QZImageList::SetItemMetrics(int marginX, int marginY, int cellWidth, int cellHeight)
{
    m_nMarginX = marginX;
    m_nMarginY = marginY;
    // At least one pixel, because RecalcLayout and HitTest divide by margin plus cell; two zeros
    // would be a division by zero.
    m_nCellWidth = qMax(1, cellWidth);
    m_nCellHeight = qMax(1, cellHeight);
    RecalcLayout(-1);
    keepZoomedCurrentInView();
}

// The enlarged current item is kept inside the list, so in a partly visible line it is pushed over the
// line before. After the cells or their order changed it is scrolled fully into view instead, so the
// enlargement stays on its own cell.
void QZImageList::keepZoomedCurrentInView()
{
    if (m_nSelMode > 0 && m_fSelZoom > 1.0f && m_nCurItem >= 0 && m_nCurItem < GetItemCount() && m_bRedraw)
        EnsureVisible(m_nCurItem);
}

void QZImageList::SetBkColor(COLORREF colour)
{
    if (colour == m_crBack)
        return;
    m_crBack = colour;
    RedrawItem(-1, 0);
}

void QZImageList::SetShowFileName(BOOL show, BOOL redraw)
{
    // Both sides are reduced to true or false first, so a BOOL of 2 counts the same as 1.
    if ((show != 0) == (m_bShowFileName != 0))
        return;
    m_bShowFileName = show;
    if (redraw)
        RedrawItem(-1, 0);
}

void QZImageList::SetShowNumbers(BOOL show, BOOL redraw)
{
    m_bShowNumbers = show;
    if (redraw)
        RedrawItem(-1, 0);
}

void QZImageList::SetCounter(BOOL show, int minimum, int maximum, BOOL redraw)
{
    // The new range is applied to items added later, in AddItem; counters already in the list are
    // not clamped here. A press in progress is dropped together with its timer.
    m_bShowCounter = show;
    m_nCounterMin = minimum;
    m_nCounterMax = maximum;
    m_nPressedItem = -1;
    m_nPressedSide = 0;
    m_counterTimer.stop();
    if (redraw)
        RedrawItem(-1, 0);
}

void QZImageList::SetSelZoom(float factor, BOOL redraw)
{
    m_fSelZoom = factor;
    // Zero means no limit has been given yet. The default is 1.3 times the cell, 130 for a cell of
    // 100, and it stays at that value if the cell size changes later. ZoomRect uses it as the cap
    // for the factor.
    if (m_nZoomWidth == 0)
        m_nZoomWidth = int(1.3 * m_nCellWidth);
    if (m_nZoomHeight == 0)
        m_nZoomHeight = int(1.3 * m_nCellHeight);
    if (redraw)
        RedrawItem(-1, 0);
}

void QZImageList::SetSelZoomSize(int width, int height, BOOL redraw)
{
    m_nZoomWidth = width;
    m_nZoomHeight = height;
    if (redraw)
        RedrawItem(-1, 0);
}

void QZImageList::SetSelectionMode(int mode)
{
    m_nSelMode = mode;
    // In mode 1 at most one item may be selected, in mode 0 none. Going to mode 1 with two or more
    // selected clears them all rather than choosing one to keep; a single selected item stays
    // selected.
    const int selected = GetSelectedCount();
    if ((mode == 1 && selected >= 2) || (mode == 0 && selected > 0))
        SelectAll(0, 1);
}

void QZImageList::SetScrollOrientation(int vertical)
{
    m_nScrollDir = vertical ? 1 : 0;
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    // Both ranges are cleared because RecalcLayout sets only the bar of the current direction; the
    // other would keep its old range.
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setRange(0, 0);
    setFirstVisible(0);
    RecalcLayout(-1);
}

void QZImageList::SetRedraw(BOOL on)
{
    // A plain switch, not a count, so nested callers must save and restore it as moveItemUp does.
    // While it is off, layouts and item redraws are skipped, and switching it on makes up for them
    // with one full layout.
    m_bRedraw = on;
    if (on)
        RecalcLayout(-1);
}

// ---- layout ---------------------------------------------------------------------------------

void QZImageList::RecalcLayout(int index)
{
    if (!m_bRedraw)
        return;
    const int n = GetItemCount();
    const int strideX = m_nMarginX + m_nCellWidth;
    const int strideY = m_nMarginY + m_nCellHeight;
    const QRect client = viewport()->rect();
    // Whole rows only: with a height of 400, a margin of 5 and cells of 95, (400 - 5) / 100 gives
    // 3. The partly visible row after them is allowed for in IsPositionVisible. The minimum of 1
    // keeps the divisions below valid in a tiny window.
    m_nVisibleRows = qMax(1, (client.height() - m_nMarginY) / strideY);
    m_nVisibleCols = qMax(1, (client.width() - m_nMarginX) / strideX);
    int maximum;
    if (m_nScrollDir) {
        m_nContentCols = m_nVisibleCols;
        // Rounded up, so a part-filled last line counts: 10 items in 4 columns make 13 / 4 = 3
        // rows, and with 2 rows visible the bar runs from 0 to 1.
        m_nContentRows = (n + m_nVisibleCols - 1) / m_nVisibleCols;
        maximum = m_nContentRows - m_nVisibleRows;
    } else {
        m_nContentRows = m_nVisibleRows;
        m_nContentCols = (n + m_nVisibleRows - 1) / m_nVisibleRows;
        maximum = m_nContentCols - m_nVisibleCols;
    }
    maximum = qMax(0, maximum);
    // The first visible position is counted in items, the bar in lines. With 4 items to a line, a
    // first position of 7 is drawn back to 4, and the bar then stands at 4 / 4 = 1.
    const int lineItems = m_nScrollDir ? m_nVisibleCols : m_nVisibleRows;

    bool changed = false;
    QScrollBar* bar = m_nScrollDir ? verticalScrollBar() : horizontalScrollBar();
    int first = m_nFirstVisible;
    if (maximum != bar->maximum()) {
        if (maximum == 0)
            first = 0;
        changed = true;
    }
    // The first visible position starts a line and never leaves an empty screen below the items.
    first = qMin(first - first % lineItems, maximum * lineItems);
    if (first != m_nFirstVisible)
        changed = true;
    // Set before the bar is touched, so code reached through the bar's signals already finds the
    // new position.
    setFirstVisible(first);
    // The bar's signals stay on: the scroll area shows or hides the bar when its range changes.
    m_settingScrollBar = true;
    bar->setRange(0, maximum);
    bar->setSingleStep(1);
    bar->setPageStep(qMax(1, m_nScrollDir ? m_nVisibleRows : m_nVisibleCols));
    bar->setValue(first / lineItems);
    m_settingScrollBar = false;
    // One item is enough when nothing moved; a new range or first position shifts the other cells
    // too, so then everything is repainted.
    RedrawItem(changed || index < 0 ? -1 : index, 1);
}

void QZImageList::setFirstVisible(int first)
{
    if (first == m_nFirstVisible)
        return;
    // Must be stored before the calls below, since both restartScan and prefetchAround start from
    // it. The prefetch comes second because restartScan takes back queued jobs, which would
    // include the ones just prefetched.
    m_nFirstVisible = first;
    // The loader follows the user: the page now shown comes first.
    if (m_threadState > 0)
        restartScan(true);
    prefetchAround();
}

void QZImageList::RedrawItem(int index, BOOL postPaint)
{
    // Nothing is repainted while ExitWaitThread is stopping the loader or while redraw is off. A
    // negative index means the whole list.
    if (m_threadState < 0 || !m_bRedraw)
        return;
    if (index < 0) {
        viewport()->update();
        return;
    }
    QRect r;
    // Three pixels more on each side, because DrawItem paints the selection border outside the
    // cell.
    if (GetItemRect(index, &r))
        viewport()->update(r.adjusted(-3, -3, 3, 3));
}

int QZImageList::GetItemAtPos(int position) const
{
    // The inverse of GetItemPos: for a valid item, GetItemAtPos(GetItemPos(index)) gives index
    // again. Both answer -1 outside the list.
    if (position < 0 || position >= int(m_order.size()))
        return -1;
    return m_order[size_t(position)];
}

int QZImageList::GetItemPos(int index) const
{
    if (index < 0 || index >= int(m_position.size()))
        return -1;
    return m_position[size_t(index)];
}

QRect QZImageList::CellRect(int position) const
{
    // With 4 columns and first position 4, position 9 is 5 cells on: row 1, column 1, and with
    // margin 5 and cells of 95 it starts at x = 105. The position must not lie before the first
    // visible one; callers check that with IsPositionVisible.
    const int rel = position - m_nFirstVisible;
    int row, col;
    if (m_nScrollDir) {
        row = rel / m_nVisibleCols;
        col = rel % m_nVisibleCols;
    } else {
        row = rel % m_nVisibleRows;
        col = rel / m_nVisibleRows;
    }
    return QRect(m_nMarginX + col * (m_nMarginX + m_nCellWidth),
                 m_nMarginY + row * (m_nMarginY + m_nCellHeight), m_nCellWidth, m_nCellHeight);
}

BOOL QZImageList::IsPositionVisible(int position) const
{
    if (position < m_nFirstVisible || position >= GetItemCount())
        return 0;
    const int rel = position - m_nFirstVisible;
    // The comparison includes equality on purpose of the cut-off line: with 3 whole rows visible,
    // rows 0 to 3 count as visible.
    if (m_nScrollDir)
        return rel / m_nVisibleCols <= m_nVisibleRows ? 1 : 0;
    return rel / m_nVisibleRows <= m_nVisibleCols ? 1 : 0;
}

BOOL QZImageList::GetItemRect(int index, QRect* out) const
{
    const int position = GetItemPos(index);
    // On 0 the output rectangle is left as it was, so callers must test the result before using
    // it.
    if (position < 0 || !IsPositionVisible(position))
        return 0;
    QRect cell = CellRect(position);
    // The current item reports its enlarged rectangle, which depends on m_nCurItem. To repaint the
    // enlarged area, ask for it before the current item changes.
    if (index == m_nCurItem && m_nSelMode > 0 && m_fSelZoom > 1.0f)
        cell = ZoomRect(index, cell);
    *out = cell;
    return 1;
}

QRect QZImageList::ZoomRect(int index, const QRect& cell) const
{
    int w = int(m_nCellWidth * m_fSelZoom);
    int h = int(m_nCellHeight * m_fSelZoom);
    // The factor gives the size and the zoom size caps it: a cell of 100 at factor 2.0 with a zoom
    // width of 130 becomes 130 wide. A cap no larger than the cell is ignored.
    if (m_nZoomWidth > m_nCellWidth && w > m_nZoomWidth)
        w = m_nZoomWidth;
    if (m_nZoomHeight > m_nCellHeight && h > m_nZoomHeight)
        h = m_nZoomHeight;
    const int caption = GetCaptionSize().height();
    int boxH = h - caption;
    KitBitmap thumb;
    if (m_thumbs.Get(index, &thumb) >= 1 && !thumb.IsNull()) {
        // The box closes around the picture but never gets smaller than the cell. In a 130 x 130
        // box over a 100 x 100 cell without caption, a 120 x 60 picture gives 120 x 100.
        const QSize s = fitSize(thumb.Width(), thumb.Height(), w, boxH);
        w = qMax(s.width(), m_nCellWidth);
        boxH = qMax(s.height(), m_nCellHeight - caption);
    }
    h = boxH + caption;
    const QRect client = viewport()->rect();
    // Centred on its cell, then pushed inside the margins. If the list is smaller than the box,
    // the left or top edge stops at 0 and the far side is cut off.
    const QPoint centre(cell.x() + cell.width() / 2, cell.y() + cell.height() / 2);
    int left = qMax(centre.x() - w / 2, m_nMarginX);
    int top = qMax(centre.y() - h / 2, m_nMarginY);
    if (left + w > client.width() - m_nMarginX)
        left = qMax(0, client.width() - m_nMarginX - w);
    if (top + h > client.height() - m_nMarginY)
        top = qMax(0, client.height() - m_nMarginY - h);
    return QRect(left, top, qMax(0, w), qMax(0, h));
}

BOOL QZImageList::GetCounterRect(int index, QRect* out) const
{
    const int position = GetItemPos(index);
    if (position < 0 || !IsPositionVisible(position))
        return 0;
    const QRect cell = CellRect(position);
    const int bottom = cell.y() + cell.height();
    *out = QRect(cell.x() + (cell.width() - kCounterBoxWidth) / 2, bottom - 17, kCounterBoxWidth,
                 kCounterBoxHeight);
    return 1;
}

int QZImageList::HitTest(int x, int y, int* side) const
{
    if (side)
        *side = 0;
    int index = -1;
    QRect r;
    // The current item is tried first because, when enlarged, it is painted over its neighbours
    // and should take the clicks there.
    if (m_nCurItem >= 0 && GetItemRect(m_nCurItem, &r) && r.contains(x, y)) {
        index = m_nCurItem;
    } else {
        const int strideX = m_nMarginX + m_nCellWidth;
        const int strideY = m_nMarginY + m_nCellHeight;
        // Integer division rounds towards zero, so without this check a point at -5 would land in
        // row or column 0.
        if (x < 0 || y < 0)
            return -1;
        const int row = y / strideY;
        const int col = x / strideX;
        // One line more than the whole ones is accepted in the scroll direction, for the partly
        // visible line; across it, only the whole ones.
        if (m_nScrollDir ? (row > m_nVisibleRows || col >= m_nVisibleCols)
                         : (row >= m_nVisibleRows || col > m_nVisibleCols))
            return -1;
        // The margin lies before each cell, and a point in it hits nothing: with margin 5 and a
        // stride of 100, y = 103 falls in row 1 but above its cell.
        if (y <= row * strideY + m_nMarginY || x <= col * strideX + m_nMarginX)
            return -1;
        const int position = m_nScrollDir ? m_nFirstVisible + col + row * m_nVisibleCols
                                          : m_nFirstVisible + row + col * m_nVisibleRows;
        index = GetItemAtPos(position);
        if (index < 0)
            return -1;
    }
    QRect box;
    if (side && m_bShowCounter && GetCounterRect(index, &box) && y >= box.top() && y <= box.bottom()) {
        // Twenty pixels at each end act as buttons, -1 on the left and 1 on the right.
        // QRect::right() is the last pixel inside, so a box from 19 to 90 has buttons at 19 to 38
        // and 71 to 90; between them side stays 0.
        if (x >= box.left() && x < box.left() + 20)
            *side = -1;
        else if (x > box.right() - 20 && x <= box.right())
            *side = 1;
    }
    return index;
}

QSize QZImageList::GetCaptionSize() const
{
    if (!m_bShowFileName)
        return QSize(0, 0);
    return QSize(0, m_bShowCounter ? 18 : 14);
}

void QZImageList::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    RecalcLayout(-1);
}

// ---- painting -------------------------------------------------------------------------------

void QZImageList::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const QRect area = event->rect();
    p.fillRect(area, ColorFromRef(m_crBack));
    // With redraw off the background is still filled, as Qt does not do it for this viewport, but
    // no item is drawn.
    if (!m_bRedraw)
        return;
    p.setFont(m_font);
    p.setPen(Qt::black);
    const int n = GetItemCount();
    const bool zoomCurrent = m_nSelMode > 0 && m_fSelZoom > 1.0f && m_nCurItem >= 0 && m_nCurItem < n;
    for (int position = m_nFirstVisible; position < n && IsPositionVisible(position); ++position) {
        const int index = m_order[size_t(position)];
        // Left for the end, so that its enlarged picture lies over the neighbouring cells instead
        // of under them.
        if (zoomCurrent && index == m_nCurItem)
            continue;
        const QRect cell = CellRect(position);
        if (cell.adjusted(-m_nMarginX, -m_nMarginY, 2, 2).intersects(area))
            DrawItem(index, &p, cell);
    }
    QRect zoom;
    if (zoomCurrent && GetItemRect(m_nCurItem, &zoom) && zoom.adjusted(-2, -2, 2, 2).intersects(area))
        DrawItem(m_nCurItem, &p, zoom);
}

void QZImageList::DrawItem(int index, QPainter* dc, const QRect& cell)
{
    const QZImageListItem& item = m_items[size_t(index)];
    const bool focusFrame = index == m_nCurItem && (m_nSelMode == 2 || m_nSelMode == 3) && hasFocus();
    QRect face = cell;
    if (item.selected) {
        // Two pixels outside the cell plus one inside, left over by the smaller face, make a
        // border 3 pixels wide.
        dc->fillRect(cell.adjusted(-2, -2, 2, 2), ColorFromRef(m_crSelect));
        face = cell.adjusted(1, 1, -1, -1);
        dc->fillRect(face, ColorFromRef(kListSelectedFace));
    } else {
        dc->fillRect(cell, ColorFromRef(m_crFace));
    }
    if (focusFrame) {
        dc->save();
        dc->setPen(QPen(Qt::black, 1, Qt::DotLine));
        dc->setBrush(Qt::NoBrush);
        // drawRect with a one-pixel pen covers one pixel more than the rectangle's width and
        // height, hence the -1. The second frame is nested one pixel inside the first.
        dc->drawRect(face.adjusted(0, 0, -1, -1));
        dc->drawRect(face.adjusted(1, 1, -2, -2));
        dc->restore();
    }

    KitBitmap thumb;
    // Without a picture the cell stays a plain face: number, name and counter are not drawn
    // either.
    if (m_thumbs.Get(index, &thumb) < 1 || thumb.IsNull())
        return;
    int boxBottom = cell.y() + cell.height() - 3;
    if (m_bShowFileName)
        boxBottom -= 12;
    if (m_bShowCounter)
        boxBottom -= 18;
    // What the captions leave over: for a 100 x 100 cell at 0,0 the bottom goes from 97 to 85 with
    // the name and to 67 with the counter as well, so the picture gets 94 x 64. In a very small
    // cell this can be empty or negative, which is tested next.
    const QRect box(cell.x() + 3, cell.y() + 3, cell.width() - 6, boxBottom - (cell.y() + 3));
    if (box.width() > 0 && box.height() > 0) {
        const QRect dest = fitRectInRect(QSize(thumb.Width(), thumb.Height()), box);
        KitPaintBitmap(dc, thumb, QRect(0, 0, thumb.Width(), thumb.Height()), dest);
    }

    const int position = GetItemPos(index);
    if (m_bShowNumbers) {
        // Numbers follow the display position, starting at 1, so they stay in sequence on screen
        // after SwapItems changes the order.
        const QString text = QStringLiteral("[%1]").arg(position + 1);
        const QFontMetrics fm(dc->font());
        const QRect r(cell.x() + 2, cell.y() + 2, fm.horizontalAdvance(text), fm.height());
        dc->fillRect(r, Qt::white);
        dc->save();
        dc->setPen(ColorFromRef(kNumberText));
        dc->drawText(r, Qt::AlignLeft | Qt::AlignTop, text);
        dc->restore();
    }
    const int cellBottom = cell.y() + cell.height();
    if (m_bShowFileName) {
        // The name sits at the bottom of the cell, or directly above the counter when that is
        // shown.
        const int band = m_bShowCounter ? cellBottom - 18 : cellBottom;
        const QRect r(cell.x() + 3, band - 14, cell.width() - 4, 14);
        const QString name =
            QFontMetrics(dc->font()).elidedText(fileNameOf(item.path), Qt::ElideRight, r.width());
        dc->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    }
    if (m_bShowCounter)
        DrawCounter(index, dc,
                    QRect(cell.x() + (cell.width() - kCounterBoxWidth) / 2, cellBottom - 18, kCounterBoxWidth,
                          kCounterBoxHeight));
}

void QZImageList::DrawCounter(int index, QPainter* dc, const QRect& box)
{
    const int l = box.x(), t = box.y(), r = box.x() + box.width(), b = box.y() + box.height();
    // Negative for the left button, positive for the right one, 0 when neither is held. The held
    // side gets a darker face and a dark top and left edge, so that it looks pushed in.
    const int pressed = index == m_nPressedItem ? m_nPressedSide : 0;
    const QColor glyph = ColorFromRef(0x606060);
    dc->save();
    dc->fillRect(QRect(l + 1, t + 1, 18, 14), ColorFromRef(pressed < 0 ? 0xAAB8BC : 0xC3D0D3));
    dc->fillRect(QRect(r - 19, t + 1, 18, 14), ColorFromRef(pressed > 0 ? 0xAAB8BC : 0xC3D0D3));
    dc->fillRect(QRect(l + 20, t + 1, 31, 14), ColorFromRef(0xE0E0E0));
    auto line = [dc](int x1, int y1, int x2, int y2, const QColor& c) {
        dc->setPen(c);
        dc->drawLine(x1, y1, x2, y2);
    };
    line(l, t, l, b - 1, Qt::white);
    line(r - 20, t + 1, r - 20, b - 1, Qt::white);
    if (pressed <= 0)
        line(r - 21, t + 1, r - 21, b - 1, ColorFromRef(0x909090));
    line(l, b - 1, r - 1, b - 1, ColorFromRef(0x505050));
    line(r - 1, t, r - 1, b - 1, ColorFromRef(0x505050));
    line(l + 19, t + 1, l + 19, b - 1, glyph);
    if (pressed < 0) {
        line(l + 1, t + 1, l + 1, b - 2, glyph);
        line(l + 1, t + 1, l + 18, t + 1, glyph);
    } else if (pressed > 0) {
        line(r - 19, t + 1, r - 19, b - 2, glyph);
        line(r - 19, t + 1, r - 2, t + 1, glyph);
    }
    // A bar on the left forms the minus sign; a bar crossed by an upright on the right forms the
    // plus.
    dc->fillRect(QRect(l + 5, t + 7, 10, 2), glyph);
    dc->fillRect(QRect(r - 15, t + 7, 10, 2), glyph);
    dc->fillRect(QRect(r - 11, t + 3, 2, 10), glyph);
    if (pressed < 0)
        dc->fillRect(QRect(l + 5, t + 6, 10, 1), Qt::white);
    else if (pressed > 0)
        dc->fillRect(QRect(r - 15, t + 6, 10, 1), Qt::white);
    dc->setPen(Qt::black);
    const short value = index >= 0 && index < GetItemCount() ? m_items[size_t(index)].counter : short(0);
    dc->drawText(QRect(l + 20, t + 1, (r - 21) - (l + 20), (b - 1) - (t + 1)),
                 Qt::AlignCenter | Qt::TextSingleLine, QString::number(value));
    dc->restore();
}

// ---- items ----------------------------------------------------------------------------------

void QZImageList::markPathIndexDirty()
{
    // The path index is not rebuilt here but in FindItem, when it is next needed, so a run of
    // changes costs one rebuild.
    m_pathIndexValid = false;
    ++m_generation;
    // m_selection holds pointers into m_items, and an insertion or removal moves the elements they
    // point to.
    m_selection.clear();
}

void QZImageList::updateCacheEntry(int index, const KitBitmap& image)
{
    const QZImageListItem& item = m_items[size_t(index)];
    QZImageListFileInfo info;
    // Size and time are read from the disk now, because LoadFolder later compares them with the
    // file to decide whether the entry still holds.
    const bool exists = QZImageListFile::GetFileInfo(item.path, &info) != 0;
    info.userValue = item.userValue;
    // The worker that made the thumbnail encoded it too, unless a subclass changed it since.
    const bool encoded =
        !m_encoded.isEmpty() && m_encodedFor == item.path && m_encodedKey == image.Image().cacheKey();
    const int entry = m_cache.FindItem(item.path);
    // An entry whose file is gone is deleted, an existing one is replaced, and a file without an
    // entry gets one. A missing file without an entry needs nothing.
    if (entry >= 0) {
        if (!exists)
            m_cache.Delete(entry);
        else if (encoded)
            m_cache.ReplaceEncoded(entry, info, &m_encoded);
        else
            m_cache.Replace(entry, info, &image.Image());
    } else if (exists) {
        if (encoded)
            m_cache.AddEncoded(-1, info, m_encoded);
        else
            m_cache.Add(-1, info, image.Image());
    }
    reportCacheProblems();
}

// A cache that cannot be written or was found damaged is told once per opened cache, from the event loop:
// never in the middle of a change of the items. A timer, not a posted call: under the GLib event loop a
// modal box opened from a posted call holds back the calls posted before it, the loader's deliveries
// among them, until it closes.
void QZImageList::reportCacheProblems()
{
    if (m_cacheProblemShown || !m_cache.IsOpen())
        return;
    // A write error takes precedence over damage. firstCorruptReport must stay last in the
    // condition, because merely asking it marks the folder as reported.
    QString text = m_cache.WriteError();
    if (text.isEmpty() && m_cache.WasDamaged() && firstCorruptReport(m_cache.GetFolder()))
        text = kCorruptCacheText;
    if (text.isEmpty())
        return;
    // Set before the box opens, so further failures until then do not queue a second one. With
    // this list as the timer's context, nothing is shown if the list is destroyed first.
    m_cacheProblemShown = true;
    QTimer::singleShot(1, this, [this, text] { AppMsgBox(this, text, QString(), MB_ICONERROR); });
}

int QZImageList::AddItem(QZImageListItem* item, const KitBitmap* thumb)
{
    SuspendLoadThread();
    const int n = GetItemCount();
    // The id says where to insert; a negative id or one at or past the end appends. The counter,
    // once clamped to the range, is also written back to the caller's item.
    const int index = item->id;
    const bool append = index < 0 || index >= n;
    QZImageListItem record = *item;
    record.counter = short(qBound(m_nCounterMin, int(record.counter), m_nCounterMax));
    item->counter = record.counter;
    const KitBitmap bitmap = thumb ? *thumb : m_placeholder;

    // Done before the other lists are touched, so a failure here leaves them all at the same
    // length.
    const int result = m_thumbs.Insert(append ? -1 : index, bitmap, thumb == nullptr);
    if (result >= 1) {
        if (append) {
            m_items.push_back(record);
            m_order.push_back(n);
            m_position.push_back(n);
            const QString key = pathKey(record.path);
            // With duplicate paths the first item keeps the key, which matches the rebuild in
            // FindItem, where the lowest index wins.
            if (m_pathIndexValid && !m_pathIndex.contains(key))
                m_pathIndex.insert(key, n);
            // push_back may move the whole array, so pointers handed out by GetSelectedItems end
            // here too, although no index has changed.
            m_selection.clear();
        } else {
            // The new item gets the same number as index and position, and larger numbers go up in
            // both maps. Inserting at 1 into order 2,0,1 with positions 1,2,0 gives order 3,1,0,2
            // and positions 2,1,3,0, again inverses of each other.
            m_items.insert(m_items.begin() + index, record);
            for (int& i : m_order)
                if (i >= index)
                    ++i;
            for (int& p : m_position)
                if (p >= index)
                    ++p;
            m_order.insert(m_order.begin() + index, index);
            m_position.insert(m_position.begin() + index, index);
            // The current and anchor items stay the same photos.
            if (m_nCurItem >= index)
                ++m_nCurItem;
            if (m_nAnchor >= index && n > 0)
                ++m_nAnchor;
            markPathIndexDirty();
        }
        // Only a thumbnail supplied by the caller is cached; the placeholder never is.
        if (thumb && m_bCacheInUse)
            updateCacheEntry(append ? n : index, bitmap);
        RecalcLayout(append ? n : index);
    }
    ResumeLoadThread();
    return result;
}

int QZImageList::DeleteItem(int index, BOOL suspendWorker)
{
    if (suspendWorker)
        SuspendLoadThread();
    int result = 1;
    if (index < 0 || index >= GetItemCount()) {
        result = -1;
    } else {
        result = m_thumbs.Delete(index, 1);
        if (result >= 1) {
            result = 1;
            // Deleting the item deletes its cache entry as well, and has to do so while m_items
            // still holds the path. moveItemUp switches the cache off to avoid exactly this.
            if (m_bCacheInUse) {
                const int entry = m_cache.FindItem(m_items[size_t(index)].path);
                if (entry >= 0)
                    m_cache.Delete(entry);
                reportCacheProblems();
            }
            // The order loses its element by position, the other two lists by index. Removing
            // index 1 from order 3,1,0,2 with positions 2,1,3,0 leaves order 2,0,1 and positions
            // 1,2,0.
            const int p = m_position[size_t(index)];
            m_items.erase(m_items.begin() + index);
            m_order.erase(m_order.begin() + p);
            m_position.erase(m_position.begin() + index);
            for (int& i : m_order)
                if (i > index)
                    --i;
            for (int& q : m_position)
                if (q > p)
                    --q;
            const int count = GetItemCount();
            // An item before the current one leaves: the current item stays the same photo.
            if (m_nCurItem > index)
                --m_nCurItem;
            // If the current item itself was deleted, the index stays and now means the item after
            // it, or the last one at the end; an emptied list gives -1.
            if (m_nCurItem >= count)
                m_nCurItem = count - 1;
            if (m_nAnchor > index)
                --m_nAnchor;
            if (m_nAnchor >= count)
                m_nAnchor = 0;
            m_nPendingClick = m_nPressItem = -1;
            if (m_nPressedItem >= count)
                m_nPressedItem = -1;
            markPathIndexDirty();
            RecalcLayout(-1);
        }
    }
    if (suspendWorker)
        ResumeLoadThread();
    return result;
}

void QZImageList::DeleteAllItems()
{
    // The loader stops first, so that no result can arrive for an item that is being removed.
    ExitWaitThread(0);
    m_thumbs.RemoveAll();
    m_nCurItem = -1;
    m_nAnchor = 0;
    m_nFirstVisible = 0;
    m_bCacheInUse = false;
    // The cache is only closed; unlike DeleteItem, this deletes no entries from it.
    m_cache.Close();
    m_items.clear();
    m_order.clear();
    m_position.clear();
    // Files that failed to decode get another try when the list is filled again.
    m_failed.clear();
    m_nPendingClick = m_nPressItem = m_nPressedItem = -1;
    markPathIndexDirty();
    m_pathIndex.clear();
    // markPathIndexDirty has just declared the index invalid, but an empty index is correct for an
    // empty list and saves the rebuild.
    m_pathIndexValid = true;
    RecalcLayout(-1);
}

void QZImageList::LoadFolder(const QString& folder, BOOL clear, const QString& cacheFile, BOOL readOnlyCache,
                             const QString& pattern)
{
    ExitWaitThread(0);
    QString dir = folder;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    if (clear)
        DeleteAllItems();
    // Stays off until the list is filled, because AddItem would otherwise write the thumbnails
    // just read from the cache back into it.
    m_bCacheInUse = false;
    m_cache.Close();
    m_cacheProblemShown = false;
    const bool cacheOpen = !cacheFile.isEmpty() && m_cache.Open(cacheFile, 0, readOnlyCache);
    if (cacheOpen) {
        // Every entry begins unmarked; those met in the folder are marked below, and the rest are
        // removed at the end.
        m_cache.ClearSeenMarks();
        reportCacheProblems();
    }

    const QStringList names = folderNames(dir, pattern);
    if (!names.isEmpty()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QElapsedTimer clock;
        clock.start();
        // Cached thumbnails are read at once for the first screen only; the workers read the others, in
        // parallel, before the user can scroll to them.
        const int firstScreen = firstScreenItemCount();
        // Without this, each AddItem would compute the layout anew; SetRedraw(1) after the loop
        // does it once.
        m_bRedraw = 0;
        for (const QString& name : names) {
            if (!IsSupportedImageFile(name))
                continue;
            QZImageListItem item;
            item.id = -1;
            item.path = dir + name;
            item.counter = short(m_nCounterMin);
            item.userValue = 0;
            KitBitmap thumb;
            bool haveThumb = false;
            if (cacheOpen) {
                const int entry = m_cache.FindItem(name);
                if (entry >= 0) {
                    // Marked even if the file has changed since, so the entry survives the removal
                    // below and can be replaced once the new thumbnail is made.
                    m_cache.SetSeen(entry, true);
                    QZImageListFileInfo disk;
                    QZImageListFile::GetFileInfo(item.path, &disk);
                    if (m_cache.IsChanged(entry, disk.fileSize, &disk.lastWrite) == 0) {
                        const int position = GetItemCount();
                        if (clock.elapsed() >= kListSyncCacheMs || position < m_nFirstVisible ||
                            position >= m_nFirstVisible + firstScreen) {
                            // State 2 means cached but not read: feedLoader sends the bytes to a
                            // worker. State 1 means the item needs no more work from the scan.
                            item.state = 2;
                        } else if (QImage img; m_cache.ReadItem(entry, nullptr, &img)) {
                            thumb = KitBitmap(std::move(img));
                            haveThumb = true;
                            item.state = 1;
                        } else {
                            // The entry cannot be read, so it is dropped and the item goes in
                            // without a thumbnail, to be made from the file.
                            m_cache.Delete(entry);
                        }
                    }
                }
            }
            AddItem(&item, haveThumb ? &thumb : nullptr);
        }
        SetRedraw(1);
        QGuiApplication::restoreOverrideCursor();
    }

    // Runs from the last entry to the first, so a deletion does not shift entries still to be
    // checked.
    if (cacheOpen && !m_cache.IsReadOnly()) {
        // Entries whose files are gone.
        for (int i = m_cache.GetCount() - 1; i >= 0; --i)
            if (!m_cache.GetRecord(i).seen)
                m_cache.Delete(i);
    }
    m_bCacheInUse = cacheOpen;
    StartThread();
}

int QZImageList::GetItem(int index, QZImageListItem* out) const
{
    if (index < 0 || index >= GetItemCount())
        return -1;
    *out = m_items[size_t(index)];
    return 1;
}

int QZImageList::GetCurSel(QZImageListItem* out) const
{
    if (m_nCurItem < 0 || m_nCurItem >= GetItemCount())
        return -1;
    if (out)
        GetItem(m_nCurItem, out);
    return m_nCurItem;
}

void QZImageList::ClearCurrentItem()
{
    if (m_nCurItem < 0)
        return;
    const bool zoomed = m_nSelMode > 0 && m_fSelZoom > 1.0f;
    // Asked for before m_nCurItem changes, since afterwards GetItemRect would give the plain cell.
    // When enlarged it covered its neighbours, so then everything is repainted.
    RedrawItem(zoomed ? -1 : m_nCurItem, 1);
    m_nCurItem = -1;
}

int QZImageList::SetCurSel(int index, BOOL select, BOOL update)
{
    if (index < 0 || index >= GetItemCount())
        return 0;
    QZImageListItem& item = m_items[size_t(index)];
    // Already current, and selected if that was asked: nothing changes and no currentChanged is
    // sent.
    if (index == m_nCurItem && (!select || item.selected))
        return 1;
    const bool zoomed = m_nSelMode > 0 && m_fSelZoom > 1.0f;
    RedrawItem(zoomed ? -1 : m_nCurItem, 1);
    if (select) {
        // Mode 1 moves the single selection here, modes 2 and 3 add to it, and mode 0 changes only
        // the current item.
        if (m_nSelMode == 1) {
            SelectAll(0, 0);
            item.selected = 1;
        } else if (m_nSelMode == 2 || m_nSelMode == 3) {
            item.selected = 1;
        }
    }
    m_nCurItem = m_nAnchor = index;
    RedrawItem(zoomed ? -1 : index, 1);
    if (update)
        viewport()->update();
    PostSignal(this, &QZImageList::currentChanged, index);
    return 1;
}

int QZImageList::GetBitmap(int index, KitBitmap* out) const
{
    if (index < 0 || index >= GetItemCount())
        return -1;
    return m_thumbs.Get(index, out);
}

int QZImageList::SetBitmap(int index, const KitBitmap& image)
{
    // Answers 0 while the loader is being stopped or when the picture cannot be stored, and -1 for
    // an index outside the list.
    if (m_threadState < 0)
        return 0;
    if (index < 0 || index >= GetItemCount())
        return -1;
    if (m_thumbs.Set(index, image) < 1)
        return 0;
    if (m_bCacheInUse)
        updateCacheEntry(index, image);
    else if (!m_encoded.isEmpty() && m_encodedFor == m_items[size_t(index)].path &&
             m_encodedKey == image.Image().cacheKey())
        m_thumbs.SetEncoded(index, m_encoded); // lets it leave memory without encoding it then
    RedrawItem(index, 1);
    return 1;
}

int QZImageList::FindItem(const QString& path) const
{
    if (!m_pathIndexValid) {
        m_pathIndex.clear();
        m_pathIndex.reserve(qsizetype(m_items.size()));
        // Filled from the end, so that for equal paths the lowest index is written last and wins.
        for (int i = GetItemCount() - 1; i >= 0; --i)
            m_pathIndex.insert(pathKey(m_items[size_t(i)].path), i);
        m_pathIndexValid = true;
    }
    return m_pathIndex.value(pathKey(path), -1);
}

int QZImageList::GetSelectedCount() const
{
    int count = 0;
    for (const QZImageListItem& item : m_items)
        if (item.selected)
            ++count;
    return count;
}

int QZImageList::GetSelectedItems(QList<QZImageListItem*>* out)
{
    QList<QZImageListItem*> selection;
    // Collected in display order. If nothing is selected the result is 0 and the caller's list is
    // not touched. The pointers lead into m_items and hold only until the list next changes.
    for (int index : m_order) {
        QZImageListItem& item = m_items[size_t(index)];
        if (item.selected) {
            // The stored id may be -1, as LoadFolder sets it, or outdated by insertions and
            // deletions, so it is brought up to date for the caller.
            item.id = index;
            selection.append(&item);
        }
    }
    if (selection.isEmpty())
        return 0;
    m_selection = selection;
    *out = m_selection;
    return int(m_selection.size());
}

void QZImageList::SelectAll(BOOL select, BOOL update)
{
    // A generous upper bound that skips the redraw call for items far off screen; RedrawItem
    // checks the exact visibility itself.
    const int pageEnd = m_nFirstVisible + (m_nVisibleRows + 1) * (m_nVisibleCols + 1);
    for (int i = 0; i < GetItemCount(); ++i) {
        QZImageListItem& item = m_items[size_t(i)];
        if ((item.selected != 0) == (select != 0))
            continue;
        item.selected = select ? 1 : 0;
        const int position = m_position[size_t(i)];
        if (position >= m_nFirstVisible && position < pageEnd)
            RedrawItem(i, 0);
    }
    if (update)
        viewport()->update();
}

int QZImageList::SwapItems(int index1, int index2, BOOL redraw)
{
    const int n = GetItemCount();
    if (n == 0)
        return 0;
    // index1 is clamped into the list, whereas an index2 outside it is refused with 0.
    index1 = qBound(0, index1, n - 1);
    if (index1 == index2)
        return 1;
    if (index2 < 0 || index2 >= n)
        return 0;
    SuspendLoadThread();
    const int p1 = m_position[size_t(index1)], p2 = m_position[size_t(index2)];
    // Only the display positions are exchanged. Each photo keeps its index, so the current item,
    // the thumbnails and the path index stay valid.
    std::swap(m_order[size_t(p1)], m_order[size_t(p2)]);
    std::swap(m_position[size_t(index1)], m_position[size_t(index2)]);
    ResumeLoadThread();
    // The pointers would still be good, but their display order no longer is.
    m_selection.clear();
    if (redraw) {
        RedrawItem(index1, 1);
        RedrawItem(index2, 1);
    }
    return 1;
}

// Puts a copy of the item at index in front of index - 1 and removes the original; the item keeps its
// extra data (shared by the copy) and its cache entry.
void QZImageList::moveItemUp(int index)
{
    const BOOL redraw = m_bRedraw;
    m_bRedraw = 0;
    QZImageListItem copy = m_items[size_t(index)];
    copy.id = index - 1;
    KitBitmap thumb;
    m_thumbs.Get(index, &thumb);
    const bool cacheInUse = m_bCacheInUse;
    // Copy and original share one path and so one cache entry: the insertion would rewrite it and
    // the deletion would remove it.
    m_bCacheInUse = false;
    AddItem(&copy, &thumb);
    // For index 5 the copy goes in at 4 and pushes the original to 6, hence index + 1.
    DeleteItem(index + 1, 1);
    m_bCacheInUse = cacheInUse;
    m_bRedraw = redraw;
}

int QZImageList::MoveItemUp(int index)
{
    const int n = GetItemCount();
    if (index < 1 || index > n - 1)
        return 0;
    const bool wasCurrent = m_nCurItem == index;
    moveItemUp(index);
    // With item 5 current, the insertion at 4 makes it 6, and deleting that leaves the mark on a
    // neighbour; this puts it back on the moved photo, now at 4.
    if (wasCurrent)
        SetCurSel(index - 1, 1);
    RedrawItem(index - 1, 1);
    RedrawItem(index, 1);
    return 1;
}

int QZImageList::MoveItemDown(int index)
{
    const int n = GetItemCount();
    if (index < 0 || index > n - 2)
        return 0;
    const bool wasCurrent = m_nCurItem == index;
    // Moving item 4 down is the same as moving item 5 up, so there is only one routine that shifts
    // items.
    moveItemUp(index + 1);
    if (wasCurrent)
        SetCurSel(index + 1, 1);
    RedrawItem(index, 1);
    RedrawItem(index + 1, 1);
    return 1;
}

// ---- loader ----

BOOL QZImageList::IsMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()
               ? 1
               : 0;
}

int QZImageList::StartThread()
{
    if (m_threadState != 0)
        return m_threadState;
    // No thread is created; the pool's workers do the decoding. The state is 0 when idle, 1 when
    // scanning, 2 when a new scan was asked for, and -1 while the loader is being stopped.
    m_threadState = 1;
    restartScan(false);
    return 1;
}

void QZImageList::ExitWaitThread(BOOL restart)
{
    if (restart) {
        // An idle loader is not woken by this. Only StartThread leaves state 0, so items added
        // after the scan has finished need a call to it.
        if (m_threadState > 0) {
            m_threadState = 2;
            restartScan(false);
        }
        return;
    }
    // The workers never touch the list; what they are decoding now, and what they finished before the
    // stop, is dropped (a picture may change right after the stop, as a rotation does).
    m_threadState = -1;
    m_loader->Stop();
    // Without its ticket here a late result is ignored by drainDeliveries. Tickets only count
    // upwards, so an old one cannot be taken for a new job.
    m_outstanding.clear();
    m_ready.clear();
    m_pending.clear();
    m_threadState = 0;
}

int QZImageList::LoaderBusy() const
{
    return m_loader->Busy();
}

void QZImageList::SuspendLoadThread()
{
    if (!IsMainThread())
        return;
    // Items are about to shift, so the scan has to begin again; positions already passed may hold
    // other items afterwards.
    ExitWaitThread(1);
    // Calls may be nested, as when moveItemUp calls AddItem inside a caller's own pause. Only the
    // outermost pair pauses and resumes, and each call needs its ResumeLoadThread.
    if (m_suspendDepth++ == 0)
        m_loader->SetPaused(true);
}

void QZImageList::ResumeLoadThread()
{
    if (!IsMainThread() || m_suspendDepth == 0)
        return;
    if (--m_suspendDepth > 0)
        return;
    m_loader->SetPaused(false);
    scheduleFeed(); // also stores what was finished during the pause
}

// Keeps the loader paused for as long as the object lives, so an early return cannot forget to
// resume it. A null list makes it do nothing.
QZImageList::LoaderPause::LoaderPause(QZImageList* list) : m_list(list)
{
    if (m_list)
        m_list->SuspendLoadThread();
}

QZImageList::LoaderPause::~LoaderPause()
{
    if (m_list)
        m_list->ResumeLoadThread();
}

// The search for items to load begins again at the first visible position. With reprioritise, jobs
// no worker has begun are taken back, so that the page now shown comes first.
void QZImageList::restartScan(bool reprioritise)
{
    m_scanFrom = m_nFirstVisible;
    m_scanned = 0;
    if (reprioritise) {
        // A job that a worker has begun stays outstanding and is delivered as usual. A cancelled
        // one also loses its key in m_pending, otherwise feedLoader would take the item for
        // submitted and pass it over.
        for (quint64 ticket : m_loader->CancelQueued()) {
            const auto it = m_outstanding.find(ticket);
            if (it == m_outstanding.end())
                continue;
            m_pending.remove(it->second);
            m_outstanding.erase(it);
        }
    }
    scheduleFeed();
}

void QZImageList::scheduleFeed()
{
    // Many calls in one go, such as one for each item added, lead to a single queued run. The flag
    // belongs to the list's thread, so the workers' notice queues its call without it.
    if (m_feedPosted)
        return;
    m_feedPosted = true;
    QMetaObject::invokeMethod(this, "drainDeliveries", Qt::QueuedConnection);
}

// Submits the next items in display order, from the first visible position to the end and then from the
// start, keeping a few jobs ahead of every worker. A cached thumbnail's bytes go with its job.
void QZImageList::feedLoader()
{
    if (m_threadState <= 0 || m_suspendDepth > 0)
        return;
    const int n = GetItemCount();
    // With 4 workers, up to 8 jobs are out at a time; prefetched ones count as well.
    const size_t ahead = size_t(kJobsPerWorker * qMax(1, CThumbnailPool::Instance().WorkerCount()));
    // Beyond the neighbourhood the memory budget holds, a cached thumbnail is not decoded now: the
    // cache keeps it until it comes into view.
    const int neighbourhood = nearItemCount();
    // m_scanned ends the round after n positions. With 10 items and a start at 6 the order is 6 to
    // 9, then 0 to 5.
    while (m_outstanding.size() < ahead && m_scanned < n) {
        const int position = m_scanFrom < n ? m_scanFrom : 0;
        m_scanFrom = position + 1;
        ++m_scanned;
        const int index = m_order[size_t(position)];
        QZImageListItem& item = m_items[size_t(index)];
        if (item.state == 1)
            continue;
        QZImageListFile* cache = nullptr;
        if (item.state == 2 && neighbourhood > 0 &&
            (position < m_nFirstVisible || position >= m_nFirstVisible + neighbourhood) &&
            CachedEntry(item.path, &cache) >= 0 && (cache == &m_baseCache || m_bCacheInUse)) {
            // Marked as done though no picture is in memory; prefetchAround decodes it when it
            // comes near the visible page, or the reload callback fetches it from the cache.
            m_thumbs.SetNotLoaded(index);
            item.state = 1;
            continue;
        }
        const QString key = pathKey(item.path);
        if (m_pending.contains(key) || m_failed.contains(key))
            continue;
        ThumbnailJob job;
        job.ticket = m_nextTicket++;
        job.path = item.path;
        job.box = QSize(m_nThumbWidth, m_nThumbHeight);
        // Encoding is worth a worker's time only if the bytes will be written to this list's
        // cache.
        job.encode = m_bCacheInUse && !m_cache.IsReadOnly();
        if (item.state == 2) {
            const int entry = CachedEntry(item.path, &cache);
            if (entry >= 0 && (cache == &m_baseCache || m_bCacheInUse) &&
                !cache->ReadItemData(entry, nullptr, &job.cached)) {
                // The entry is unreadable, so the job goes out without bytes. The entry, or for
                // the base cache its mark as current, is removed so that it is not tried again.
                job.cached.clear();
                if (cache == &m_cache)
                    m_cache.Delete(entry);
                else
                    m_baseCurrent.remove(key);
            }
        }
        m_pending.insert(key);
        m_outstanding.emplace(job.ticket, key);
        m_loader->Submit(std::move(job));
        if (m_threadState == 2)
            m_threadState = 1;
    }
    // Both conditions are needed: after the last position has been scanned, jobs may still be out.
    if (m_outstanding.empty() && m_scanned >= n)
        m_threadState = 0; // every item has its thumbnail or has failed
}

// The items a screen of the list shows, its partly visible last row (column) included; from the list's
// size, which is known before the list is laid out or shown.
int QZImageList::firstScreenItemCount() const
{
    const QSize area = maximumViewportSize();
    const int rows = qMax(1, (area.height() - m_nMarginY) / (m_nMarginY + m_nCellHeight));
    const int cols = qMax(1, (area.width() - m_nMarginX) / (m_nMarginX + m_nCellWidth));
    return m_nScrollDir ? (rows + 1) * cols : rows * (cols + 1);
}

// How many items from the first visible one the memory budget keeps decoded; 0 without a budget.
int QZImageList::nearItemCount() const
{
    // Four bytes a pixel: a 100 x 100 thumbnail takes 40,000 bytes, so 64 MB hold 1677 and half of
    // that, 838, is the answer. Two screens are always allowed, however small the budget.
    const qint64 perItem = qMax<qint64>(1, qint64(m_nThumbWidth) * m_nThumbHeight * 4);
    if (m_thumbs.Budget() <= 0)
        return 0;
    return int(qMax<qint64>(qint64(m_nVisibleRows + 1) * m_nVisibleCols * kPrefetchPages,
                            m_thumbs.Budget() / perItem / 2));
}

// Thumbnails that left memory and are about to be shown (the page on screen and the next ones) are
// decoded on the workers, so scrolling does not wait for them.
void QZImageList::prefetchAround()
{
    if (m_threadState < 0 || m_suspendDepth > 0 || !m_bRedraw)
        return;
    const int n = GetItemCount();
    const int end = qMin(n, m_nFirstVisible + (m_nVisibleRows + 1) * m_nVisibleCols * kPrefetchPages);
    for (int position = qMax(0, m_nFirstVisible); position < end; ++position) {
        const int index = m_order[size_t(position)];
        const QZImageListItem& item = m_items[size_t(index)];
        if (item.state != 1 || m_thumbs.IsInMemory(index))
            continue;
        const QString key = pathKey(item.path);
        // m_pending is shared with feedLoader, so an item is not submitted by both at the same
        // time.
        if (m_pending.contains(key))
            continue;
        ThumbnailJob job;
        job.ticket = m_nextTicket++;
        job.path = item.path;
        job.box = QSize(m_nThumbWidth, m_nThumbHeight);
        // Bytes still held in memory are preferred; the cache file is read only when there are
        // none.
        job.cached = m_thumbs.Encoded(index);
        QZImageListFile* cache = nullptr;
        if (job.cached.isEmpty()) {
            const int entry = CachedEntry(item.path, &cache);
            if (entry >= 0)
                cache->ReadItemData(entry, nullptr, &job.cached);
        }
        if (job.cached.isEmpty())
            continue; // decoded when it is painted
        m_pending.insert(key);
        m_outstanding.emplace(job.ticket, key);
        m_loader->Submit(std::move(job));
    }
}

// A thumbnail that left memory without its bytes: read again from the cache, else made from the file.
QImage QZImageList::reloadThumbnail(int index) const
{
    const QString& path = m_items[size_t(index)].path;
    QZImageListFile* cache = nullptr;
    // The cast is needed because CachedEntry is not const, while this method is called to fetch a
    // picture for display.
    const int entry = const_cast<QZImageList*>(this)->CachedEntry(path, &cache);
    if (entry >= 0) {
        QByteArray bytes;
        KitBitmap bitmap;
        if (cache->ReadItemData(entry, nullptr, &bytes) && KitLoadMemory(bytes, &bitmap) >= 1 &&
            !bitmap.IsNull())
            return bitmap.Image();
    }
    const QImage image = CThumbnailPool::LoadScaled(path, QSize(m_nThumbWidth, m_nThumbHeight));
    return image.isNull() ? m_damaged.Image() : image;
}

void QZImageList::SetMemoryBudget(qint64 bytes)
{
    m_thumbs.SetBudget(bytes);
}

qint64 QZImageList::GetMemoryBudget() const
{
    return m_thumbs.Budget();
}

// Stores finished thumbnails in the order their jobs were submitted, so the cache is written in the same
// order whatever the number of workers; then submits more.
void QZImageList::drainDeliveries()
{
    // Cleared first, so that a scheduleFeed during this run queues another one instead of being
    // lost.
    m_feedPosted = false;
    // During a pause the results stay with the loader, and ResumeLoadThread queues this call
    // again. m_draining keeps a nested call from storing results out of turn.
    if (m_draining || m_suspendDepth > 0)
        return;
    m_draining = true;
    for (;;) {
        std::vector<ThumbnailResult> results = m_loader->TakeResults();
        if (results.empty())
            break;
        // Tickets no longer outstanding belong to jobs cancelled or stopped meanwhile; their
        // pictures may be out of date and are dropped.
        for (ThumbnailResult& r : results)
            if (m_outstanding.count(r.ticket))
                m_ready.emplace(r.ticket, std::move(r));
        // Both maps are sorted by ticket. If 7, 8 and 9 are out and 8 arrives first, it waits in
        // m_ready until 7 has been stored.
        while (!m_ready.empty() && !m_outstanding.empty() &&
               m_ready.begin()->first == m_outstanding.begin()->first) {
            ThumbnailResult result = std::move(m_ready.begin()->second);
            m_ready.erase(m_ready.begin());
            m_outstanding.erase(m_outstanding.begin());
            storeDelivery(result);
        }
    }
    m_draining = false;
    feedLoader();
}

void QZImageList::storeDelivery(ThumbnailResult& result)
{
    const QString key = pathKey(result.path);
    m_pending.remove(key);
    // Looked up by path, because the index may have changed since the job was submitted. If the
    // item is gone, so is the use for its picture.
    const int index = FindItem(result.path);
    if (index < 0)
        return;
    if (m_items[size_t(index)].state == 1) {
        // Decoded ahead of the user's scrolling; else given its thumbnail by a caller meanwhile.
        if (result.fromCache && !m_thumbs.IsInMemory(index)) {
            m_thumbs.Set(index, KitBitmap(std::move(result.image)));
            RedrawItem(index, 1);
        }
        return;
    }
    // From here on CachedEntry passes over the base cache for this path.
    if (result.cacheDamaged)
        m_baseCurrent.remove(key);
    if (result.cacheDamaged && m_bCacheInUse && !m_cache.IsReadOnly()) {
        const int entry = m_cache.FindItem(result.path);
        if (entry >= 0)
            m_cache.Delete(entry);
    }
    if (result.image.isNull()) {
        // Failed once: not tried again until the list is filled anew; it shows that it is damaged.
        m_failed.insert(key);
        m_items[size_t(index)].state = 0;
        // The damaged picture goes straight into m_thumbs and not through SetBitmap, which would
        // write it to the cache as if it were the thumbnail.
        if (!m_damaged.IsNull() && m_thumbs.Set(index, m_damaged, true) >= 1)
            RedrawItem(index, 1);
        return;
    }
    KitBitmap image(std::move(result.image));
    if (result.fromCache) {
        // A thumbnail read from the cache is not written back to it.
        const bool cacheInUse = m_bCacheInUse;
        m_bCacheInUse = false;
        StoreThumbnail(index, &image);
        m_bCacheInUse = cacheInUse;
        return;
    }
    m_encodedFor = result.path;
    // QImage::cacheKey changes when the pixels do. If the picture is resized or altered before it
    // reaches SetBitmap, the keys differ and the encoded bytes are not used for it.
    m_encodedKey = image.Image().cacheKey();
    m_encoded = std::move(result.encoded);
    StoreThumbnail(index, &image);
    // The bytes are valid only for the store just made; a later SetBitmap for another picture must
    // not find them.
    m_encoded.clear();
    m_encodedFor.clear();
}

int QZImageList::StoreThumbnail(int index, KitBitmap* image)
{
    const int w = m_nThumbWidth, h = m_nThumbHeight;
    if (image->Width() > w || image->Height() > h) {
        // A much larger picture is reduced in two steps, a fast one to twice the box and a finer
        // one to the end: 4000 x 3000 for a 100 x 100 box goes to 200 x 150, then 100 x 75. With
        // resize flags of 0 there is only the second step.
        if ((image->Width() > 2 * w || image->Height() > 2 * h) && m_nResizeFlags != 0) {
            const QSize twice = fitSize(image->Width(), image->Height(), 2 * w, 2 * h);
            KitResizeBitmap(image, twice.width(), twice.height(), KitResize::Fast);
        }
        const QSize box = fitSize(image->Width(), image->Height(), w, h);
        KitResizeBitmap(image, box.width(), box.height(), m_nResizeFlags);
    }
    const int result = SetBitmap(index, *image);
    // Only a stored picture counts as done; otherwise the state stays and a later scan takes the
    // item up again.
    if (result == 1)
        m_items[size_t(index)].state = 1;
    return result;
}

const QZImageListItem& QZImageList::Item(int index) const
{
    // Checked in debug builds only, so the caller must pass a valid index. The reference holds
    // until items are added or removed.
    Q_ASSERT(index >= 0 && index < GetItemCount());
    return m_items[size_t(index)];
}

void QZImageList::SetItemSelected(int index, BOOL selected)
{
    if (index < 0 || index >= GetItemCount())
        return;
    m_items[size_t(index)].selected = selected ? 1 : 0;
    RedrawItem(index, 0);
}

void QZImageList::InvertSelection()
{
    for (QZImageListItem& item : m_items)
        item.selected = item.selected ? 0 : 1;
    viewport()->update();
}

void QZImageList::SetItemExtra(int index, std::shared_ptr<void> extra)
{
    if (index >= 0 && index < GetItemCount())
        m_items[size_t(index)].extra = std::move(extra);
}

void QZImageList::ReloadThumbnail(int index)
{
    // This only marks the item; the old picture stays until a scan reaches it, and an idle loader
    // needs StartThread for that. A path in m_failed is still passed over.
    if (index >= 0 && index < GetItemCount())
        m_items[size_t(index)].state = 0;
}

void QZImageList::NotifySelectionChanged()
{
    // Tells receivers that the selection changed without a new current item, so they must be ready
    // for -1 as the index.
    emit currentChanged(-1);
}

QString QZImageList::PathKey(const QString& path)
{
    // Photo.JPG and photo.jpg get the same key. Keys are for comparing only; files are opened by
    // the path as given.
    return path.toCaseFolded();
}

int QZImageList::CachedEntry(const QString& path, QZImageListFile** cache)
{
    *cache = nullptr;
    // The base cache comes first, but only for paths listed in m_baseCurrent. The number returned
    // belongs to the cache set in the output, which stays null when the answer is -1.
    if (m_baseCache.IsOpen() && m_baseCurrent.contains(PathKey(path))) {
        const int entry = m_baseCache.FindItem(path);
        if (entry >= 0) {
            *cache = &m_baseCache;
            return entry;
        }
    }
    if (!m_cache.IsOpen())
        return -1;
    const int entry = m_cache.FindItem(path);
    if (entry >= 0)
        *cache = &m_cache;
    return entry;
}
