/*
 * Fills a thumbnail list from a folder or from store rows and draws and sorts its items by their
 * record or their file information. An item's userValue is its store row, or -1, and its extra
 * holds file information in any-folder mode. Both fill methods end the loader thread, rebuild the
 * items, sort them and start the thread again, since items and caches are shared with it. The item
 * state links the two sides: 0 means the thumbnail must be made, 2 that a cache holds it, 1 that
 * it is set. Some cached thumbnails are placed before the thread starts, so the list opens with
 * pictures.
 */
#include "photoimagelist.h"

#include "colorref.h"
#include "datetime.h"
#include "drawhelpers.h"
#include "filehelpers.h"
#include "imagehelpers.h"
#include "numbers.h"
#include "photolisthost.h"
#include "photolistrules.h"
#include "projectstore.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QTimerEvent>

namespace {

// A COLORREF holds red in its low byte, so 0x0000FF is pure red and 0xCCEAFF a pale orange.
constexpr COLORREF kTextColour = 0x202020;
constexpr COLORREF kLabelColour = 0x404040;
constexpr COLORREF kSelectedFace = 0xCCEAFF;
constexpr COLORREF kSubmitFill = 0x64EB81, kSubmitLine = 0x4EB766;
constexpr COLORREF kRepresentFill = 0x0000FF, kRepresentLine = 0x0000AA;
constexpr int kReloadDelayMs = 80;

} // namespace

CPhotoImageList::CPhotoImageList(QWidget* parent) : QZImageList(parent) {}

// The zoom step is applied only after the base has created the window, because the cell size is
// worked out from the viewport width.
BOOL CPhotoImageList::Create(const QRect& rect, QWidget* parent, int id)
{
    if (!QZImageList::Create(rect, parent, id))
        return 0;
    m_hRefIcon = LoadIconByName(QStringLiteral("IDI_16SANKOU"), 16, 16);
    m_bDragEnabled = 1;
    SetZoomStep(0);
    SetListFont(QStringLiteral("MS UI Gothic"), 10, 0);
    return 1;
}

// The cell size depends on the mode as well as the zoom, so the current step is applied again.
void CPhotoImageList::SetDisplayMode(int mode)
{
    m_nDisplayMode = qBound(0, mode, 3);
    SetZoomStep(m_nZoomStep);
}

// Clamps to 0..6 and passes the resulting cell size to the base; callers also use it with an
// unchanged step to refresh the metrics.
void CPhotoImageList::SetZoomStep(int step)
{
    m_nZoomStep = qBound(0, step, 6);
    const QSize cell = PhotoCellSize(m_nZoomStep, m_nDisplayMode, viewport()->width(), m_nMarginX);
    SetItemMetrics(m_nMarginX, m_nMarginY, cell.width(), cell.height());
}

void CPhotoImageList::resizeEvent(QResizeEvent* event)
{
    QZImageList::resizeEvent(event);
    // Mode 3 is measured again with the new viewport width; the other modes keep their cells.
    if (m_nDisplayMode == 3)
        SetZoomStep(m_nZoomStep);
}

// Height kept free under the picture: one text line in mode 1, three in mode 2, none in mode 3,
// where the text stands beside the picture.
QSize CPhotoImageList::GetCaptionSize() const
{
    return QSize(0, m_nDisplayMode == 1 ? 14 : (m_nDisplayMode == 2 ? 40 : 0));
}

// The pointer belongs to the store. Fetch it again after changing the record, as
// RecordWithPixelSize does.
const _PHOTODATA* CPhotoImageList::Record(int index) const
{
    if (!m_pStore || index < 0 || index >= GetItemCount())
        return nullptr;
    const int row = m_items[size_t(index)].userValue;
    return m_pStore->Photo(row);
}

// The cast relies on LoadPhotoFolder storing nothing but _IMGFILEINFO in extra. The item shares
// ownership, so the pointer must not outlive it.
const _IMGFILEINFO* CPhotoImageList::FileInfo(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return static_cast<const _IMGFILEINFO*>(m_items[size_t(index)].extra.get());
}

int CPhotoImageList::StoreThumbnail(int index, KitBitmap* image)
{
    if (index < 0)
        return index;
    if (m_bProjectMode && m_pStore && index < GetItemCount()) {
        QZImageListItem& item = m_items[size_t(index)];
        // Binds an item to its record late, by file name, for instance when the record did not
        // exist at loading time. With m_bAlwaysResolve a bound item is looked up again too; a
        // failed lookup keeps the old row.
        if (item.userValue < 0 || m_bAlwaysResolve) {
            const int row = m_pStore->FindPhoto(GetPathFileName(item.path));
            if (row >= 0)
                item.userValue = row;
        }
    }
    return QZImageList::StoreThumbnail(index, image);
}

BOOL CPhotoImageList::OnDropDone(Qt::DropAction effect, const QList<QZImageListItem*>&)
{
    // Starting the timer again restarts it, so several move drops within 80 ms lead to one reload.
    if (effect == Qt::MoveAction)
        m_reloadTimer.start(kReloadDelayMs, this);
    return 1;
}

void CPhotoImageList::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_reloadTimer.timerId()) {
        // QBasicTimer repeats until stopped, so it is stopped before the reload to fire just once.
        m_reloadTimer.stop();
        if (m_pHost)
            m_pHost->ReloadCurrentFolder(false);
        return;
    }
    QZImageList::timerEvent(event);
}

// File information is compared when both items have it, otherwise the store records. Items that
// cannot be compared count as equal. The direction is applied inside the compare functions, so the
// result must not be reversed again for descending order.
int CPhotoImageList::CompareItems(const QZImageListItem* a, const QZImageListItem* b)
{
    const auto* fa = static_cast<const _IMGFILEINFO*>(a->extra.get());
    const auto* fb = static_cast<const _IMGFILEINFO*>(b->extra.get());
    if (fa && fb)
        return CompareFileInfos(*fa, *fb, m_nPhotoSortMode, m_bAscending);
    if (!m_pStore)
        return 0;
    const int n = int(m_pStore->Photos().size());
    if (a->userValue < 0 || b->userValue < 0 || a->userValue >= n || b->userValue >= n)
        return 0;
    return ComparePhotoRecords(m_pStore->Photos()[a->userValue], m_pStore->Photos()[b->userValue],
                               m_nPhotoSortMode, m_bAscending);
}

int CPhotoImageList::GetSortOrder(int* ascending) const
{
    if (ascending)
        *ascending = m_bAscending;
    return m_nPhotoSortMode;
}

void CPhotoImageList::SetSortOrder(int mode, BOOL ascending, BOOL redraw)
{
    m_nPhotoSortMode = mode;
    m_bAscending = ascending ? 1 : 0;
    // The base's own codes: 2 ascending, 3 descending, both through CompareItems.
    Sort(ascending ? 2 : 3, redraw);
}

// Decides from the cache entry whether the thumbnail is placed now, left to the loader or made
// anew. The size and write time passed in are those of the file on disk; without an entry the item
// stays as it is.
void CPhotoImageList::PlaceCachedThumbnail(int index, const QString& name, quint32 size,
                                           const FILETIME& lastWrite, qint64 elapsed)
{
    const int entry = m_cache.IsOpen() ? m_cache.FindItem(name) : -1;
    if (entry < 0)
        return;
    QZImageListItem& item = m_items[size_t(index)];
    // The picture has changed since it was cached, so state 0 has its thumbnail made again.
    if (m_cache.IsChanged(entry, size, &lastWrite) != 0) {
        item.state = 0;
        return;
    }
    // Reading here blocks the window, so it is limited to kSyncCacheMs for the whole fill: at 150
    // ms an entry is still read, from 200 ms on it is left to the loader.
    if (elapsed >= kSyncCacheMs) {
        item.state = 2;
        return;
    }
    QImage image;
    if (!m_cache.ReadItem(entry, nullptr, &image)) {
        m_cache.Delete(entry);
        return;
    }
    item.state = SetBitmap(index, KitBitmap(std::move(image))) == 1 ? 1 : 0;
}

// Works in three passes: list the files and mark their cache entries, delete the unmarked entries,
// then bind each item to its record or file information and drop those that do not belong. Without
// clear the existing items stay and go through the last pass again.
void CPhotoImageList::LoadPhotoFolder(const QString& folderIn, BOOL clear, const CategoryFilter* filter,
                                      BOOL projectMode, BOOL resolve)
{
    // No loader runs while the items and the cache change.
    ExitWaitThread(0);
    m_bProjectMode = projectMode;
    m_bReadPixelSizes = false;
    QString folder = folderIn;
    AddBackslash(folder);
    const QString cachePath = folder + QStringLiteral("zorpmage.tmb");

    if (clear)
        DeleteAllItems();
    // Stays off until the items are final and sorted; the loader starts only after it is set
    // again.
    m_bCacheInUse = false;
    m_cache.Close();
    m_baseCache.Close();
    m_baseCurrent.clear();
    const bool cacheOpen = m_cache.Open(cachePath, 0, 0);
    // Start of a mark and sweep: marks are cleared here, set for each listed file, and entries
    // still unmarked afterwards belong to files that are gone.
    if (cacheOpen)
        m_cache.ClearSeenMarks();

    // Project mode takes only names of P and seven more characters, such as P0000001.jpg;
    // any-folder mode takes each file and leaves the choice to the extension test below.
    const QStringList names =
        QDir(folder).entryList(QStringList(projectMode ? QStringLiteral("P???????.*") : QStringLiteral("*")),
                               QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (!names.isEmpty()) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        SetRedraw(0);
        for (const QString& name : names) {
            if (!IsSupportedImageFile(name))
                continue;
            QZImageListItem item;
            item.path = folder + name;
            item.counter = short(m_nCounterMin);
            item.userValue = -1;
            const int entry = cacheOpen ? m_cache.FindItem(name) : -1;
            if (entry >= 0)
                m_cache.SetSeen(entry, true);
            item.state = entry >= 0 ? 2 : 0;
            AddItem(&item, nullptr);
        }
        SetRedraw(1);
        QGuiApplication::restoreOverrideCursor();
    }
    // Runs backwards because a deletion shifts the entries behind it.
    if (cacheOpen)
        for (int i = m_cache.GetCount() - 1; i >= 0; --i)
            if (!m_cache.GetRecord(i).seen)
                m_cache.Delete(i);

    // Placing thumbnails read from the cache and dropping filtered items leave the cache file alone.
    QElapsedTimer clock;
    clock.start();
    // The index moves on only for items that are kept: DeleteItem brings the next item to the same
    // position, and stepping on would skip it.
    for (int index = 0; index < GetItemCount();) {
        QZImageListItem& item = m_items[size_t(index)];
        item.userValue = -1;
        const QString name = GetPathFileName(item.path);
        if (!projectMode) {
            auto info = std::make_shared<_IMGFILEINFO>();
            // A file whose information cannot be read stays in the list without extra, so DrawItem
            // gives it no caption.
            if (GetImageFileInfo(item.path, info.get(), 2)) {
                PlaceCachedThumbnail(index, info->fileName, quint32(info->fileSize), info->lastWriteTime,
                                     clock.elapsed());
                m_items[size_t(index)].extra = info;
            }
            ++index;
            continue;
        }
        if (resolve && m_pStore) {
            const int row = m_pStore->FindPhoto(name);
            if (row >= 0)
                item.userValue = row;
        }
        const _PHOTODATA* record = Record(index);
        // A project-mode item needs a record to stay; a null filter then accepts each category.
        const bool keep = record ? (!filter || KeepPhotoForFilter(record->Category, *filter)) : false;
        if (!keep) {
            DeleteItem(index, 0);
            continue;
        }
        // Once the time is used up even the disk lookup is skipped, and items found in the cache
        // keep state 2 for the loader.
        if (clock.elapsed() < kSyncCacheMs) {
            QZImageListFileInfo disk;
            if (QZImageListFile::GetFileInfo(item.path, &disk))
                PlaceCachedThumbnail(index, name, disk.fileSize, disk.lastWrite, clock.elapsed());
        }
        ++index;
    }
    // Sorting has to wait for the rows and file information set above, as CompareItems reads them.
    SetSortOrder(m_nPhotoSortMode, m_bAscending, 1);
    m_bCacheInUse = cacheOpen;
    StartThread();
}

void CPhotoImageList::LoadRecordPhotos(const QList<int>& rows, const QString& photoFolderIn,
                                       const QString& cachePath)
{
    ExitWaitThread(0);
    m_bProjectMode = 1;
    // The caller has chosen the rows, so StoreThumbnail must not bind the items again by file
    // name.
    m_bAlwaysResolve = 0;
    QString folder = photoFolderIn;
    AddBackslash(folder);
    DeleteAllItems();
    m_bCacheInUse = false;
    m_cache.Close();
    // An empty path means no cache of its own. Otherwise the folder is created first, and the
    // cache is opened only if that worked.
    const bool cacheOpen = !cachePath.isEmpty() && QDir().mkpath(QFileInfo(cachePath).absolutePath()) &&
                           m_cache.Open(cachePath, 0, 0);
    // The photo folder's own cache (a medium's) is read, never written: the per-user cache above only
    // gets the thumbnails it lacks or holds out of date.
    m_baseCache.Close();
    m_baseCurrent.clear();
    const QString baseCachePath = folder + QStringLiteral("zorpmage.tmb");
    const bool baseOpen = QFileInfo(baseCachePath).isFile() && m_baseCache.Open(baseCachePath, 0, 1);
    m_bReadPixelSizes = true;
    // The set holds row numbers looked up for the previous fill, which would keep the new items
    // from being measured.
    m_pixelSizesRead.clear();

    // Only each photo's directory entry is looked at here; the pictures of the first screen are read
    // below, the rest by the loader and their pixel sizes when they are shown. One pause for all the
    // items, not one each.
    {
        const LoaderPause pause(this);
        SetRedraw(0);
        for (int row : rows) {
            // Rows outside the store are skipped, so the list can end up shorter than rows.
            if (!m_pStore || row < 0 || row >= m_pStore->Photos().size())
                continue;
            const _PHOTODATA& record = m_pStore->Photos().at(row);
            QZImageListItem item;
            item.path = folder + record.FileName;
            QZImageListFileInfo disk;
            qint64 size = 0;
            // A photo whose file is missing is listed and counted all the same: the loader cannot read
            // it and marks it as a picture that cannot be shown.
            const bool present = QZImageListFile::GetFileInfo(item.path, &disk, &size);
            item.counter = short(m_nCounterMin);
            item.userValue = row;
            item.state = 0;
            const int baseEntry = present && baseOpen ? m_baseCache.FindItem(record.FileName) : -1;
            // The photo folder's cache goes before the per-user one. Its current items are
            // remembered by path key, since state 2 alone does not say which cache holds the
            // thumbnail.
            if (m_baseCache.IsCurrent(baseEntry, disk.fileSize, disk.lastWrite)) {
                m_baseCurrent.insert(PathKey(item.path));
                item.state = 2;
            } else if (present && cacheOpen) {
                const int entry = m_cache.FindItem(record.FileName);
                // An entry whose size or write time no longer fits leaves the state at 0, so the
                // thumbnail is made again.
                if (entry >= 0 && m_cache.IsChanged(entry, disk.fileSize, &disk.lastWrite) == 0)
                    item.state = 2;
            }
            AddItem(&item, nullptr);
            // Fills in a size the record lacks, using the entry just read; for a missing file the
            // value stays 0.
            if (record.filesize == 0)
                m_pStore->SetFileSize(row, size);
        }
    }
    SetRedraw(1);
    SetSortOrder(m_nPhotoSortMode, m_bAscending, 1);
    // Set after the sort and before the first screen is placed, because PlaceFirstScreenFromCache
    // tests this flag and walks the display order.
    m_bCacheInUse = cacheOpen;
    PlaceFirstScreenFromCache();
    StartThread();
}

// The cached thumbnails of the items a screen shows, read now so that the list opens with them.
void CPhotoImageList::PlaceFirstScreenFromCache()
{
    if (!m_bCacheInUse && m_baseCurrent.isEmpty())
        return;
    // With 100 items, the first visible at 0 and 12 to a screen, positions 0 to 11 are read; the
    // item count caps the end for short lists.
    const int end = qMin(GetItemCount(), m_nFirstVisible + firstScreenItemCount());
    for (int position = qMax(0, m_nFirstVisible); position < end; ++position) {
        // Positions follow the sorted display order, while m_items is addressed through m_order.
        const int index = m_order[size_t(position)];
        QZImageListItem& item = m_items[size_t(index)];
        if (item.state != 2)
            continue;
        QZImageListFile* cache = nullptr;
        const int entry = CachedEntry(item.path, &cache);
        QImage image;
        // An unreadable thumbnail is forgotten in the cache it came from, and state 0 has it made
        // from the picture instead.
        if (entry < 0 || !cache->ReadItem(entry, nullptr, &image)) {
            if (cache == &m_cache)
                m_cache.Delete(entry);
            else
                m_baseCurrent.remove(PathKey(item.path));
            item.state = 0;
            continue;
        }
        // A thumbnail of the base cache is not copied into the list's own.
        const bool cacheInUse = m_bCacheInUse;
        // The flag is narrowed for this one SetBitmap call and put back right after, as the
        // following items may come from the other cache.
        m_bCacheInUse = cacheInUse && cache == &m_cache;
        item.state = SetBitmap(index, KitBitmap(std::move(image))) == 1 ? 1 : 0;
        m_bCacheInUse = cacheInUse;
    }
}

// The index must be valid, as the item is read before the record is tested. A width of 0 stands
// for a size not yet known.
const _PHOTODATA* CPhotoImageList::RecordWithPixelSize(int index)
{
    const _PHOTODATA* record = Record(index);
    const int row = m_items[size_t(index)].userValue;
    if (!record || !m_bReadPixelSizes || record->Width != 0 || m_pixelSizesRead.contains(row))
        return record;
    // Looked up once per record, whether or not the picture can be read.
    m_pixelSizesRead.insert(row);
    _IMGFILEINFO info;
    if (GetImageFileInfo(m_items[size_t(index)].path, &info, 2)) {
        m_pStore->SetPixelSize(row, info.width, info.height, info.fileSize);
        // Fetched again so that the caller sees the size just stored.
        return m_pStore->Photo(row);
    }
    return record;
}

// Paints from back to front: shadow, face, marker, focus frame, picture, icon, text. Each return
// after the save below has to restore the painter.
void CPhotoImageList::DrawItem(int index, QPainter* dc, const QRect& cell)
{
    if (!dc)
        return;
    const QZImageListItem& item = m_items[size_t(index)];
    const _PHOTODATA* record = Record(index);
    const _IMGFILEINFO* info = FileInfo(index);
    // The right and bottom edges are exclusive: a cell at 10 with width 100 has r = 110 and its
    // last pixel at 109. A QRect made from two points includes both, hence the many r - 1 and b -
    // 1.
    const int l = cell.left(), t = cell.top(), r = cell.left() + cell.width(), b = cell.top() + cell.height();
    dc->save();
    dc->setFont(m_font);
    dc->setPen(ColorFromRef(kTextColour));

    // Three lines step outwards by one pixel each and get lighter, which fades the shadow away
    // from the cell.
    static const COLORREF shadows[] = {0x909090, 0xB0B0B0, 0xD0D0D0};
    for (int k = 0; k < 3; ++k) {
        dc->setPen(ColorFromRef(shadows[k]));
        dc->drawLine(l + 4, b + k, r + k, b + k);
        dc->drawLine(r + k, b + k, r + k, t + 4);
    }

    // 0 is no marker, 1 a submitted photo, 2 a submitted one that is also representative.
    // Representative without Submit shows nothing.
    const int marker = (!record || !record->Submit) ? 0 : (record->Representative == 1 ? 2 : 1);
    if (item.selected) {
        // The inner fill leaves a frame three pixels wide, two of them outside the cell, over part
        // of the shadow.
        dc->fillRect(QRect(QPoint(l - 2, t - 2), QPoint(r + 1, b + 1)), ColorFromRef(m_crSelect));
        dc->fillRect(QRect(QPoint(l + 1, t + 1), QPoint(r - 2, b - 2)), ColorFromRef(kSelectedFace));
    } else {
        dc->fillRect(cell, ColorFromRef(m_crFace));
    }
    if (marker) {
        const QColor fill = ColorFromRef(marker == 2 ? kRepresentFill : kSubmitFill);
        dc->setPen(ColorFromRef(marker == 2 ? kRepresentLine : kSubmitLine));
        // The marker band runs down the left side in mode 3, where text stands on the right, and
        // along the top in the other modes.
        if (m_nDisplayMode == 3) {
            dc->fillRect(QRect(l + 1, t + 1, 18, cell.height() - 2), fill);
            dc->drawLine(l + 1, t, l + 18, t);
            dc->drawLine(l, t + 1, l, b - 2);
            dc->drawLine(l + 1, b - 1, l + 18, b - 1);
        } else {
            dc->fillRect(QRect(l + 1, t + 1, cell.width() - 2, 12), fill);
            dc->drawLine(l, t + 1, l, t + 12);
            dc->drawLine(l + 1, t, r - 2, t);
            dc->drawLine(r - 1, t + 1, r - 1, t + 12);
        }
    }
    if (index == m_nCurItem && m_nSelMode > 1 && hasFocus()) {
        dc->setPen(QPen(Qt::black, 1, Qt::DotLine));
        dc->setBrush(Qt::NoBrush);
        // A selected cell moves the focus frame in by one pixel, clear of the selection frame.
        const int a = item.selected ? 1 : 0;
        dc->drawRect(QRect(QPoint(l + a, t + a), QPoint(r - 1 - a, b - 1 - a)));
        dc->drawRect(QRect(QPoint(l + 1 + a, t + 1 + a), QPoint(r - 2 - a, b - 2 - a)));
    }

    KitBitmap thumb;
    // An item without a thumbnail ends here, so its icon and text appear only once the picture is
    // there.
    if (m_thumbs.Get(index, &thumb) < 1 || thumb.IsNull()) {
        dc->restore();
        return;
    }
    int boxBottom = b - 3;
    if (m_nDisplayMode == 1)
        boxBottom -= 14;
    else if (m_nDisplayMode == 2)
        boxBottom -= 39;
    int boxRight = r - 3;
    // The picture box is 1.1 times as wide as it is high: 100 pixels of height give 110 of width,
    // and the text gets the rest.
    if (m_nDisplayMode == 3)
        boxRight = l + 3 + int(1.1 * (boxBottom - (t + 3)));
    QRect box(QPoint(l + 3, t + 3), QPoint(boxRight - 1, boxBottom - 1));
    if (box.width() > 0 && box.height() > 0) {
        // Shrinks box to the picture's proportions; the text position in mode 3 is later taken
        // from this fitted box.
        FitRectInRect(QRect(0, 0, thumb.Width(), thumb.Height()), box, false);
        KitPaintBitmap(dc, thumb, QRect(0, 0, thumb.Width(), thumb.Height()), box);
    }
    if (record && !record->Refs.isEmpty() && !m_hRefIcon.isNull())
        dc->drawPixmap(l + 2, t + 2, m_hRefIcon);

    dc->setPen(ColorFromRef(kTextColour));
    const QRect text(QPoint(l + 3, t), QPoint(r - 2, b - 1));
    const int flags = Qt::AlignLeft | Qt::TextSingleLine;
    // File information is shown only for items without a record. Its three lines in mode 2 start
    // 40, 27 and 14 pixels above the bottom.
    if (info && !record) {
        if (m_nDisplayMode == 1) {
            DrawTextAt(dc, l + 3, b - 14, text, info->fileName, flags);
        } else if (m_nDisplayMode == 2) {
            DrawTextAt(dc, l + 3, b - 40, text, info->fileName, flags);
            QString date;
            if (FormatFileTime(info->lastWriteTime, &date, 7) && !date.isEmpty())
                DrawTextAt(dc, l + 3, b - 27, text, date, flags);
            DrawTextAt(dc, l + 3, b - 14, text,
                       QStringLiteral("%1KB, %2x%3")
                           .arg(BytesToKB(quint32(info->fileSize)))
                           .arg(info->width)
                           .arg(info->height),
                       flags);
        }
    } else if (record) {
        if (m_nDisplayMode == 1) {
            DrawTextAt(dc, l + 3, b - 14, text, record->Title, flags);
        } else if (m_nDisplayMode == 2) {
            // Upwards from 40 pixels above the bottom, 13 apart; a hidden date lets the category move up.
            const QStringList lines = PhotoCaptionLines(*record, m_bShowShotDate);
            for (int i = 0; i < lines.size(); ++i)
                DrawTextAt(dc, l + 3, b - 40 + 13 * i, text, lines[i], flags);
        } else if (m_nDisplayMode == 3) {
            // Pixel sizes are looked up here, so a file is opened for its size only when its cell
            // is painted in this mode.
            const QList<PhotoTextLine> lines = PhotoDetailLines(*RecordWithPixelSize(index), m_bShowShotDate);
            const int x = box.left() + box.width() + 10;
            // Text starts 10 pixels right of the full picture box even if the fitted picture is
            // narrower, which keeps the columns of all cells in line.
            const QRect details(QPoint(qMax(x, boxRight + 10), t + 3), QPoint(r - 2, b - 2));
            for (int row = 0; row < lines.size(); ++row) {
                // Rows are 14 pixels apart, so row 2 starts 28 below the top; values begin 94
                // pixels right of their labels.
                const int y = details.top() + 14 * row;
                dc->setPen(ColorFromRef(kLabelColour));
                DrawTextAt(dc, details.left(), y, details, lines[row].label, flags);
                dc->setPen(ColorFromRef(kTextColour));
                DrawTextAt(dc, details.left() + 94, y, details, lines[row].value, flags);
            }
        }
    }
    dc->restore();
}
