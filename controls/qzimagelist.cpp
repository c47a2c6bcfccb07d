#include "qzimagelist.h"

#include "colorref.h"
#include "imagehelpers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

constexpr int kSyncCacheMs = 200; // cached thumbnails read at once when a folder opens
constexpr int kStopWaitMs = 2000; // how long a stop waits for the loader
constexpr int kCounterBoxWidth = 72;
constexpr int kCounterBoxHeight = 16;
constexpr COLORREF kSelectedFace = 0xCCEAFF;
constexpr COLORREF kNumberText = 0x800000;
const char* const kPlaceholderResource = ":/icons/IDB_READING.png";

// Fits w x h into a box without enlarging; the box keeps one side and the other follows the picture.
QSize fitSize(int w, int h, int boxW, int boxH)
{
    if (w <= 0 || h <= 0 || boxW <= 0 || boxH <= 0)
        return QSize(qMax(w, 0), qMax(h, 0));
    if (w <= boxW && h <= boxH)
        return QSize(w, h);
    const double rx = double(w) / boxW;
    const double ry = double(h) / boxH;
    if (ry > rx)
        return QSize(qMax(1, int(w / ry)), boxH);
    return QSize(boxW, qMax(1, int(h / rx)));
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
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

QString pathKey(const QString& path)
{
    return path.toCaseFolded();
}

// Decodes a picture straight to the thumbnail box; transparent PNG and GIF parts become white.
bool loadThumbnail(const QString& path, int boxW, int boxH, KitBitmap* out)
{
    KitFileInfo info;
    if (KitGetFileInfo(path, &info) < 1 || info.width <= 0 || info.height <= 0)
        return false;
    const QSize size = fitSize(info.width, info.height, boxW, boxH);
    KitBitmap bitmap;
    if (KitLoadFileScaled(path, &bitmap, size.width(), size.height()) < 1 || bitmap.IsNull())
        return false;
    const QString ext = path.section(QLatin1Char('.'), -1).toLower();
    if (ext != QLatin1String("jpg") && (ext == QLatin1String("png") || ext == QLatin1String("gif")) &&
        (info.flags & KitInfoFlag::Transparency) && bitmap.Image().hasAlphaChannel()) {
        QImage flat(bitmap.Image().size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, bitmap.Image());
        p.end();
        bitmap = KitBitmap(std::move(flat));
    }
    *out = std::move(bitmap);
    return true;
}

} // namespace

// A finished thumbnail on its way to the user-interface thread.
struct QZImageList::Delivery
{
    quint64 generation = 0;
    int index = -1;
    QString path;
    KitBitmap image;
    bool fromCache = false;
};

// Shared by the list and its loader runs; outlives the list while a worker that was let go still ends.
struct QZImageList::LoaderShared
{
    std::recursive_mutex lock;        // the list's critical section
    std::vector<Delivery> deliveries; // finished thumbnails waiting for the user-interface thread
};

// One run of the loader. The worker touches the list only under the lock and while not cancelled.
struct QZImageList::LoaderRun
{
    QZImageList* list = nullptr;
    bool cancelled = false; // under the lock
    // The item taken and not yet handed over (under the lock): a stop gives it back.
    int takenIndex = -1;
    quint64 takenGeneration = 0;
    QString takenPath;
    std::mutex doneMutex;
    std::condition_variable doneCv;
    bool done = false;
};

QZImageList::QZImageList(QWidget* parent)
    : QAbstractScrollArea(parent), m_shared(std::make_shared<LoaderShared>())
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setRange(0, 0);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    m_font = QFont(QStringLiteral("MS UI Gothic"));
    m_font.setPointSize(9);
    LoadBitmapResource(&m_placeholder, QLatin1String(kPlaceholderResource));
}

QZImageList::~QZImageList()
{
    m_counterTimer.stop();
    ExitWaitThread(0);
    if (m_thread.joinable())
        m_thread.join();
    DeleteAllItems();
}

BOOL QZImageList::Create(const QRect& rect, QWidget* parent, int id)
{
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
    std::unique_lock<std::recursive_mutex> lock(m_shared->lock);
    m_nThumbWidth = width;
    m_nThumbHeight = height;
}

void QZImageList::SetItemMetrics(int marginX, int marginY, int cellWidth, int cellHeight)
{
    m_nMarginX = marginX;
    m_nMarginY = marginY;
    m_nCellWidth = qMax(1, cellWidth);
    m_nCellHeight = qMax(1, cellHeight);
    RecalcLayout(-1);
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
    const int selected = GetSelectedCount();
    if ((mode == 1 && selected >= 2) || (mode == 0 && selected > 0))
        SelectAll(0, 1);
}

void QZImageList::SetScrollOrientation(int vertical)
{
    m_nScrollDir = vertical ? 1 : 0;
    setVerticalScrollBarPolicy(vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(vertical ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setRange(0, 0);
    horizontalScrollBar()->setRange(0, 0);
    {
        std::unique_lock<std::recursive_mutex> lock(m_shared->lock);
        m_nFirstVisible = 0;
    }
    RecalcLayout(-1);
}

void QZImageList::SetRedraw(BOOL on)
{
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
    m_nVisibleRows = qMax(1, (client.height() - m_nMarginY) / strideY);
    m_nVisibleCols = qMax(1, (client.width() - m_nMarginX) / strideX);
    int maximum;
    if (m_nScrollDir) {
        m_nContentCols = m_nVisibleCols;
        m_nContentRows = (n + m_nVisibleCols - 1) / m_nVisibleCols;
        maximum = m_nContentRows - m_nVisibleRows;
    } else {
        m_nContentRows = m_nVisibleRows;
        m_nContentCols = (n + m_nVisibleRows - 1) / m_nVisibleRows;
        maximum = m_nContentCols - m_nVisibleCols;
    }
    maximum = qMax(0, maximum);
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
    setFirstVisible(first);
    const QSignalBlocker block(bar);
    bar->setRange(0, maximum);
    bar->setSingleStep(1);
    bar->setPageStep(qMax(1, m_nScrollDir ? m_nVisibleRows : m_nVisibleCols));
    bar->setValue(first / lineItems);
    RedrawItem(changed || index < 0 ? -1 : index, 1);
}

void QZImageList::setFirstVisible(int first)
{
    std::unique_lock<std::recursive_mutex> lock(m_shared->lock);
    m_nFirstVisible = first;
}

void QZImageList::RedrawItem(int index, BOOL postPaint)
{
    if (m_threadState.load() < 0 || !m_bRedraw)
        return;
    if (index < 0) {
        viewport()->update();
        return;
    }
    QRect r;
    if (GetItemRect(index, &r))
        viewport()->update(r.adjusted(-3, -3, 3, 3));
}

int QZImageList::GetItemAtPos(int position) const
{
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
    if (m_nScrollDir)
        return rel / m_nVisibleCols <= m_nVisibleRows ? 1 : 0;
    return rel / m_nVisibleRows <= m_nVisibleCols ? 1 : 0;
}

BOOL QZImageList::GetItemRect(int index, QRect* out) const
{
    const int position = GetItemPos(index);
    if (position < 0 || !IsPositionVisible(position))
        return 0;
    QRect cell = CellRect(position);
    if (index == m_nCurItem && m_nSelMode > 0 && m_fSelZoom > 1.0f)
        cell = ZoomRect(index, cell);
    *out = cell;
    return 1;
}

QRect QZImageList::ZoomRect(int index, const QRect& cell) const
{
    int w = int(m_nCellWidth * m_fSelZoom);
    int h = int(m_nCellHeight * m_fSelZoom);
    if (m_nZoomWidth > m_nCellWidth && w > m_nZoomWidth)
        w = m_nZoomWidth;
    if (m_nZoomHeight > m_nCellHeight && h > m_nZoomHeight)
        h = m_nZoomHeight;
    const int caption = GetCaptionSize().height();
    int boxH = h - caption;
    KitBitmap thumb;
    if (m_thumbs.Get(index, &thumb) >= 1 && !thumb.IsNull()) {
        const QSize s = fitSize(thumb.Width(), thumb.Height(), w, boxH);
        w = qMax(s.width(), m_nCellWidth);
        boxH = qMax(s.height(), m_nCellHeight - caption);
    }
    h = boxH + caption;
    const QRect client = viewport()->rect();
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
    if (m_nCurItem >= 0 && GetItemRect(m_nCurItem, &r) && r.contains(x, y)) {
        index = m_nCurItem;
    } else {
        const int strideX = m_nMarginX + m_nCellWidth;
        const int strideY = m_nMarginY + m_nCellHeight;
        if (x < 0 || y < 0)
            return -1;
        const int row = y / strideY;
        const int col = x / strideX;
        if (m_nScrollDir ? (row > m_nVisibleRows || col >= m_nVisibleCols)
                         : (row >= m_nVisibleRows || col > m_nVisibleCols))
            return -1;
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
    if (!m_bRedraw)
        return;
    p.setFont(m_font);
    p.setPen(Qt::black);
    const int n = GetItemCount();
    const bool zoomCurrent = m_nSelMode > 0 && m_fSelZoom > 1.0f && m_nCurItem >= 0 && m_nCurItem < n;
    for (int position = m_nFirstVisible; position < n && IsPositionVisible(position); ++position) {
        const int index = m_order[size_t(position)];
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
        dc->fillRect(cell.adjusted(-2, -2, 2, 2), ColorFromRef(m_crSelect));
        face = cell.adjusted(1, 1, -1, -1);
        dc->fillRect(face, ColorFromRef(kSelectedFace));
    } else {
        dc->fillRect(cell, ColorFromRef(m_crFace));
    }
    if (focusFrame) {
        dc->save();
        dc->setPen(QPen(Qt::black, 1, Qt::DotLine));
        dc->setBrush(Qt::NoBrush);
        dc->drawRect(face.adjusted(0, 0, -1, -1));
        dc->drawRect(face.adjusted(1, 1, -2, -2));
        dc->restore();
    }

    KitBitmap thumb;
    if (m_thumbs.Get(index, &thumb) < 1 || thumb.IsNull())
        return;
    int boxBottom = cell.y() + cell.height() - 3;
    if (m_bShowFileName)
        boxBottom -= 12;
    if (m_bShowCounter)
        boxBottom -= 18;
    const QRect box(cell.x() + 3, cell.y() + 3, cell.width() - 6, boxBottom - (cell.y() + 3));
    if (box.width() > 0 && box.height() > 0) {
        const QRect dest = fitRectInRect(QSize(thumb.Width(), thumb.Height()), box);
        KitPaintBitmap(dc, thumb, QRect(0, 0, thumb.Width(), thumb.Height()), dest);
    }

    const int position = GetItemPos(index);
    if (m_bShowNumbers) {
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
    m_pathIndexValid = false;
    ++m_generation;
    m_selection.clear();
}

void QZImageList::updateCacheEntry(int index, const KitBitmap& image)
{
    const QZImageListItem& item = m_items[size_t(index)];
    QZImageListFileInfo info;
    const bool exists = QZImageListFile::GetFileInfo(item.path, &info) != 0;
    info.userValue = item.userValue;
    const int entry = m_cache.FindItem(item.path);
    if (entry >= 0) {
        if (exists)
            m_cache.Replace(entry, info, &image.Image());
        else
            m_cache.Delete(entry);
    } else if (exists) {
        m_cache.Add(-1, info, image.Image());
    }
}

int QZImageList::AddItem(QZImageListItem* item, const KitBitmap* thumb)
{
    SuspendLoadThread();
    const int n = GetItemCount();
    const int index = item->id;
    const bool append = index < 0 || index >= n;
    QZImageListItem record = *item;
    record.counter = short(qBound(m_nCounterMin, int(record.counter), m_nCounterMax));
    item->counter = record.counter;
    const KitBitmap bitmap = thumb ? *thumb : m_placeholder;

    const int result = m_thumbs.Insert(append ? -1 : index, bitmap);
    if (result >= 1) {
        if (append) {
            m_items.push_back(record);
            m_order.push_back(n);
            m_position.push_back(n);
            const QString key = pathKey(record.path);
            if (m_pathIndexValid && !m_pathIndex.contains(key))
                m_pathIndex.insert(key, n);
            m_selection.clear();
        } else {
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
    std::unique_lock<std::recursive_mutex> lock(m_shared->lock);
    int result = 1;
    if (index < 0 || index >= GetItemCount()) {
        result = -1;
    } else {
        result = m_thumbs.Delete(index, 1);
        if (result >= 1) {
            result = 1;
            if (m_bCacheInUse) {
                const int entry = m_cache.FindItem(m_items[size_t(index)].path);
                if (entry >= 0)
                    m_cache.Delete(entry);
            }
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
    lock.unlock();
    if (suspendWorker)
        ResumeLoadThread();
    return result;
}

void QZImageList::DeleteAllItems()
{
    if (m_threadState.load() != 0 || m_thread.joinable())
        ExitWaitThread(0);
    m_thumbs.RemoveAll();
    {
        std::unique_lock<std::recursive_mutex> lock(m_shared->lock);
        m_nCurItem = -1;
        m_nAnchor = 0;
        m_nFirstVisible = 0;
        m_bCacheInUse = false;
        m_cache.Close();
        m_items.clear();
        m_order.clear();
        m_position.clear();
        m_failed.clear();
    }
    m_nPendingClick = m_nPressItem = m_nPressedItem = -1;
    markPathIndexDirty();
    m_pathIndex.clear();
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
    bool cacheOpen = false;
    {
        std::unique_lock<std::recursive_mutex> lock(m_shared->lock);
        m_bCacheInUse = false;
        m_cache.Close();
        if (!cacheFile.isEmpty() && m_cache.Open(cacheFile, 0, readOnlyCache)) {
            m_cache.ClearSeenMarks();
            cacheOpen = true;
        }
    }

    const QStringList names =
        QDir(dir).entryList(QStringList(pattern.isEmpty() ? QStringLiteral("*") : pattern),
                            QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    if (!names.isEmpty()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QElapsedTimer clock;
        clock.start();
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
                    m_cache.SetSeen(entry, true);
                    QZImageListFileInfo disk;
                    QZImageListFile::GetFileInfo(item.path, &disk);
                    if (m_cache.IsChanged(entry, disk.fileSize, &disk.lastWrite) == 0) {
                        if (clock.elapsed() >= kSyncCacheMs) {
                            item.state = 2;
                        } else if (QImage img; m_cache.ReadItem(entry, nullptr, &img)) {
                            thumb = KitBitmap(std::move(img));
                            haveThumb = true;
                            item.state = 1;
                        } else {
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

    {
        std::unique_lock<std::recursive_mutex> lock(m_shared->lock);
        if (cacheOpen && !m_cache.IsReadOnly()) {
            // Entries whose files are gone.
            for (int i = m_cache.GetCount() - 1; i >= 0; --i)
                if (!m_cache.GetRecord(i).seen)
                    m_cache.Delete(i);
        }
        m_bCacheInUse = cacheOpen;
    }
    StartThread();
}

int QZImageList::GetItem(int index, QZImageListItem* out) const
{
    if (index < 0 || index >= GetItemCount())
        return -1;
    std::unique_lock<std::recursive_mutex> lock(m_shared->lock);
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

int QZImageList::SetCurSel(int index, BOOL select, BOOL update)
{
    if (index < 0 || index >= GetItemCount())
        return 0;
    QZImageListItem& item = m_items[size_t(index)];
    if (index == m_nCurItem && (!select || item.selected))
        return 1;
    const bool zoomed = m_nSelMode > 0 && m_fSelZoom > 1.0f;
    RedrawItem(zoomed ? -1 : m_nCurItem, 1);
    if (select) {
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
    PostThumbMessage(UM_THUMB_SELCHANGE, index);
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
    if (m_threadState.load() < 0)
        return 0;
    if (index < 0 || index >= GetItemCount())
        return -1;
    {
        std::unique_lock<std::recursive_mutex> lock(m_shared->lock);
        if (m_thumbs.Set(index, image) < 1)
            return 0;
        if (m_bCacheInUse)
            updateCacheEntry(index, image);
    }
    RedrawItem(index, 1);
    return 1;
}

int QZImageList::FindItem(const QString& path) const
{
    if (!m_pathIndexValid) {
        m_pathIndex.clear();
        m_pathIndex.reserve(qsizetype(m_items.size()));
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
    for (int index : m_order) {
        QZImageListItem& item = m_items[size_t(index)];
        if (item.selected) {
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
    index1 = qBound(0, index1, n - 1);
    if (index1 == index2)
        return 1;
    if (index2 < 0 || index2 >= n)
        return 0;
    {
        std::unique_lock<std::recursive_mutex> lock(m_shared->lock);
        const int p1 = m_position[size_t(index1)], p2 = m_position[size_t(index2)];
        std::swap(m_order[size_t(p1)], m_order[size_t(p2)]);
        std::swap(m_position[size_t(index1)], m_position[size_t(index2)]);
    }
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
    bool cacheInUse;
    {
        std::unique_lock<std::recursive_mutex> lock(m_shared->lock);
        cacheInUse = m_bCacheInUse;
        m_bCacheInUse = false;
    }
    AddItem(&copy, &thumb);
    DeleteItem(index + 1, 1);
    {
        std::unique_lock<std::recursive_mutex> lock(m_shared->lock);
        m_bCacheInUse = cacheInUse;
    }
    m_bRedraw = redraw;
}

int QZImageList::MoveItemUp(int index)
{
    const int n = GetItemCount();
    if (index < 1 || index > n - 1)
        return 0;
    const bool wasCurrent = m_nCurItem == index;
    moveItemUp(index);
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
    moveItemUp(index + 1);
    if (wasCurrent)
        SetCurSel(index + 1, 1);
    RedrawItem(index, 1);
    RedrawItem(index + 1, 1);
    return 1;
}

// ---- loader ---------------------------------------------------------------------------------

BOOL QZImageList::IsMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread()
               ? 1
               : 0;
}

int QZImageList::StartThread()
{
    const int state = m_threadState.load();
    if (state != 0)
        return state;
    if (m_thread.joinable())
        m_thread.join(); // the last run ended by itself
    m_run = std::make_shared<LoaderRun>();
    m_run->list = this;
    m_threadState = 1;
    m_thread = std::thread(&QZImageList::ThreadFunc, m_shared, m_run);
    return 1;
}

void QZImageList::ExitWaitThread(BOOL restart)
{
    if (restart) {
        std::unique_lock<std::recursive_mutex> lock(m_shared->lock);
        if (m_threadState.load() > 0)
            m_threadState = 2;
        return;
    }
    if (!m_thread.joinable()) {
        m_threadState = 0;
        return;
    }
    // Holds of a suspend bracket are let go for the wait, so the worker can reach its next step.
    const int depth = m_suspendDepth;
    for (int i = 0; i < depth; ++i)
        m_shared->lock.unlock();
    {
        std::unique_lock<std::recursive_mutex> lock(m_shared->lock);
        m_threadState = -1;
        m_run->cancelled = true;
        giveBackTaken(*m_run);
    }
    bool ended;
    {
        std::unique_lock<std::mutex> wait(m_run->doneMutex);
        ended = m_run->doneCv.wait_for(wait, std::chrono::milliseconds(kStopWaitMs),
                                       [this] { return m_run->done; });
    }
    if (ended)
        m_thread.join();
    else
        m_thread.detach(); // it touches nothing of the list any more and ends after the picture in hand
    m_run.reset();
    m_threadState = 0;
    for (int i = 0; i < depth; ++i)
        m_shared->lock.lock();
}

void QZImageList::SuspendLoadThread()
{
    if (!IsMainThread())
        return;
    ExitWaitThread(1);
    m_shared->lock.lock();
    ++m_suspendDepth;
}

void QZImageList::ResumeLoadThread()
{
    if (!IsMainThread() || m_suspendDepth == 0)
        return;
    --m_suspendDepth;
    m_shared->lock.unlock();
}

// The display position of the first item from `from` on (then from the start) that still needs a
// thumbnail and has not failed; -1 for none. Called under the lock.
int QZImageList::findUnloaded(int from) const
{
    const int n = int(m_order.size());
    if (from < 0 || from >= n)
        from = 0;
    auto wanted = [this](int position) {
        const QZImageListItem& item = m_items[size_t(m_order[size_t(position)])];
        return item.state != 1 && (m_failed.isEmpty() || !m_failed.contains(pathKey(item.path)));
    };
    for (int p = from; p < n; ++p)
        if (wanted(p))
            return p;
    for (int p = 0; p < from; ++p)
        if (wanted(p))
            return p;
    return -1;
}

// The worker's read of a cached thumbnail: 1 read, 0 none (an unreadable entry is deleted), -1 stopped.
int QZImageList::readFromCache(LoaderShared& shared, LoaderRun& run, const QString& path, KitBitmap* out)
{
    // Reads the entry's bytes under the lock, or deletes the entry when it cannot be used.
    auto underLock = [&](bool deleteEntry, QByteArray* bytes) {
        std::lock_guard<std::recursive_mutex> lock(shared.lock);
        if (run.cancelled)
            return -1;
        QZImageListFile& cache = run.list->m_cache;
        const int entry = run.list->m_bCacheInUse ? cache.FindItem(path) : -1;
        if (entry < 0)
            return 0;
        if (!deleteEntry && cache.ReadItemData(entry, nullptr, bytes))
            return 1;
        cache.Delete(entry);
        return 0;
    };
    QByteArray bytes;
    const int read = underLock(false, &bytes);
    if (read <= 0)
        return read;
    // Decoded outside the lock.
    if (KitLoadMemory(bytes, out) >= 1 && !out->IsNull())
        return 1;
    *out = KitBitmap();
    return underLock(true, nullptr) < 0 ? -1 : 0;
}

void QZImageList::ThreadFunc(std::shared_ptr<LoaderShared> shared, std::shared_ptr<LoaderRun> run)
{
    struct Pick
    {
        int index = -1;
        int state = 0;
        QString path;
        quint64 generation = 0;
        int boxW = 0, boxH = 0;
    } pick;
    int remembered = 0;
    int position = -1;

    // Takes the next item from a display position on; under the lock.
    auto take = [&](QZImageList* list, int from) {
        position = list->findUnloaded(from);
        if (position < 0)
            return false;
        pick.index = list->m_order[size_t(position)];
        QZImageListItem& item = list->m_items[size_t(pick.index)];
        pick.state = item.state;
        pick.path = item.path;
        pick.generation = list->m_generation;
        pick.boxW = list->m_nThumbWidth;
        pick.boxH = list->m_nThumbHeight;
        item.state = 1; // taken: the next search passes it
        run->takenIndex = pick.index;
        run->takenGeneration = pick.generation;
        run->takenPath = pick.path;
        return true;
    };

    bool found = false;
    {
        std::unique_lock<std::recursive_mutex> lock(shared->lock);
        if (!run->cancelled) {
            remembered = run->list->m_nFirstVisible;
            found = take(run->list, remembered);
        }
    }
    while (found) {
        KitBitmap image;
        bool fromCache = false;
        if (pick.state == 2) {
            const int cached = readFromCache(*shared, *run, pick.path, &image);
            if (cached < 0)
                break;
            fromCache = cached > 0;
        }
        if (!fromCache && !loadThumbnail(pick.path, pick.boxW, pick.boxH, &image))
            image = KitBitmap();

        std::unique_lock<std::recursive_mutex> lock(shared->lock);
        if (run->cancelled)
            break;
        QZImageList* list = run->list;
        const bool sameIndices = pick.generation == list->m_generation;
        if (image.IsNull()) {
            // Failed once: not tried again until the list is filled anew.
            list->m_failed.insert(pathKey(pick.path));
            int index = sameIndices ? pick.index : -1;
            for (int i = 0; index < 0 && i < list->GetItemCount(); ++i)
                if (list->m_items[size_t(i)].path == pick.path && list->m_items[size_t(i)].state == 1)
                    index = i;
            if (index >= 0)
                list->m_items[size_t(index)].state = 0;
        } else {
            Delivery d;
            d.generation = pick.generation;
            d.index = pick.index;
            d.path = pick.path;
            d.image = std::move(image);
            d.fromCache = fromCache;
            // The queue carries the picture; the posted call only wakes the user-interface thread.
            shared->deliveries.push_back(std::move(d));
            if (shared->deliveries.size() == 1)
                QMetaObject::invokeMethod(list, "drainDeliveries", Qt::QueuedConnection);
        }
        run->takenIndex = -1;
        if (list->m_threadState.load() < 1 || list->m_items.empty())
            break;
        int from = sameIndices && pick.index < list->GetItemCount() ? list->m_position[size_t(pick.index)]
                                                                    : position;
        if (list->m_nFirstVisible != remembered) {
            // The user scrolled: go on from the page now shown.
            remembered = list->m_nFirstVisible;
            from = remembered;
        }
        found = take(list, from);
        if (found && list->m_threadState.load() == 2)
            list->m_threadState = 1;
    }

    {
        std::unique_lock<std::recursive_mutex> lock(shared->lock);
        if (!run->cancelled && run->list->m_threadState.load() > 0)
            run->list->m_threadState = 0;
    }
    {
        std::lock_guard<std::mutex> guard(run->doneMutex);
        run->done = true;
    }
    run->doneCv.notify_all();
}

// The item a stopped run had taken goes back to "not loaded", so a later run loads it.
void QZImageList::giveBackTaken(const LoaderRun& run)
{
    if (run.takenIndex < 0)
        return;
    int index = -1;
    if (run.takenGeneration == m_generation && run.takenIndex < GetItemCount() &&
        m_items[size_t(run.takenIndex)].path == run.takenPath)
        index = run.takenIndex;
    else
        index = FindItem(run.takenPath);
    if (index >= 0 && m_items[size_t(index)].state == 1)
        m_items[size_t(index)].state = 0;
}

void QZImageList::drainDeliveries()
{
    std::vector<Delivery> ready;
    {
        std::lock_guard<std::recursive_mutex> lock(m_shared->lock);
        ready.swap(m_shared->deliveries);
    }
    for (const Delivery& d : ready)
        onThumbLoaded(d);
}

void QZImageList::onThumbLoaded(const Delivery& d)
{
    if (m_threadState.load() < 0)
        return;
    int index = -1;
    if (d.generation == m_generation && d.index < GetItemCount() && m_items[size_t(d.index)].path == d.path)
        index = d.index;
    else
        index = FindItem(d.path);
    if (index < 0)
        return;
    KitBitmap image = d.image;
    if (!d.fromCache) {
        StoreThumbnail(index, &image);
        return;
    }
    // A thumbnail read from the cache is not written back to it.
    bool cacheInUse;
    {
        std::unique_lock<std::recursive_mutex> lock(m_shared->lock);
        cacheInUse = m_bCacheInUse;
        m_bCacheInUse = false;
    }
    StoreThumbnail(index, &image);
    std::unique_lock<std::recursive_mutex> lock(m_shared->lock);
    m_bCacheInUse = cacheInUse;
}

int QZImageList::StoreThumbnail(int index, KitBitmap* image)
{
    const int w = m_nThumbWidth, h = m_nThumbHeight;
    if (image->Width() > w || image->Height() > h) {
        if ((image->Width() > 2 * w || image->Height() > 2 * h) && m_nResizeFlags != 0) {
            const QSize twice = fitSize(image->Width(), image->Height(), 2 * w, 2 * h);
            KitResizeBitmap(image, twice.width(), twice.height(), KitResize::Fast);
        }
        const QSize box = fitSize(image->Width(), image->Height(), w, h);
        KitResizeBitmap(image, box.width(), box.height(), m_nResizeFlags);
    }
    const int result = SetBitmap(index, *image);
    if (result == 1) {
        std::unique_lock<std::recursive_mutex> lock(m_shared->lock);
        m_items[size_t(index)].state = 1;
    }
    return result;
}

void QZImageList::PostThumbMessage(unsigned message, qint64 lParam)
{
    QMetaObject::invokeMethod(
        this, [this, message, lParam] { emit thumbMessage(message, m_nID, lParam); }, Qt::QueuedConnection);
}
