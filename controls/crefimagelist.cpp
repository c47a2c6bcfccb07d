/*
 * Shows a photo's attached drawings as a thumbnail list, each cell carrying a file name and a
 * title. LoadDrawings opens the thumbnail caches, turns every entry of the photo's Refs into an
 * item holding its own copy of the entry, and starts the base class's thread for the thumbnails it
 * did not read itself. Drawing gives that copy back by index, and DrawItem uses it for the
 * captions. The caches and m_bCacheInUse are shared with the thread, so they are changed only
 * between ExitWaitThread and StartThread.
 */
#include "crefimagelist.h"

#include "colorref.h"
#include "drawhelpers.h"
#include "imaging/imaging.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>

namespace {
constexpr COLORREF kTextColour = 0x202020;
constexpr COLORREF kRefSelectedFace = 0xCCEAFF;
constexpr COLORREF kBackground = 0xE3EBF2;
constexpr int kRefSyncCacheMs = 150; // cached thumbnails read at once; later ones are left to the loader

// Centres the picture in the box, shrinking but never enlarging it. A 200x100 picture in a 124x111
// box at (3, 3) becomes 124x62 at (3, 27). The minimum of 1 keeps a very narrow picture visible
// when scaling rounds a side to 0.
QRect FitInto(const QSize& picture, const QRect& box)
{
    if (picture.isEmpty() || box.isEmpty())
        return QRect();
    QSize size = picture;
    if (size.width() > box.width() || size.height() > box.height())
        size.scale(box.size(), Qt::KeepAspectRatio);
    return QRect(box.x() + (box.width() - size.width()) / 2, box.y() + (box.height() - size.height()) / 2,
                 qMax(1, size.width()), qMax(1, size.height()));
}
} // namespace

CRefImageList::CRefImageList(QWidget* parent) : QZImageList(parent) {}

BOOL CRefImageList::Create(const QRect& rect, QWidget* parent, int id)
{
    if (!QZImageList::Create(rect, parent, id))
        return 0;
    SetListFont(QStringLiteral("MS UI Gothic"), 10, 0);
    SetShowFileName(1, 0);
    SetSelectionMode(1);
    SetBkColor(kBackground);
    SetThumbnailSize(130, 130);
    SetItemMetrics(m_nMarginX, m_nMarginY, 130, 145);
    return 1;
}

// The pointer belongs to the item and dies with it. The cast relies on extra holding a _PHOTOADD,
// as LoadDrawings sets it.
const _PHOTOADD* CRefImageList::Drawing(int index) const
{
    if (index < 0 || index >= GetItemCount())
        return nullptr;
    return static_cast<const _PHOTOADD*>(m_items[size_t(index)].extra.get());
}

// Without clear the drawings are appended. A null photo or one without drawings returns early: the
// caches stay as they were and the thread is not restarted.
void CRefImageList::LoadDrawings(const QString& folder, BOOL clear, const _PHOTODATA* photo)
{
    ExitWaitThread(0);
    if (clear)
        DeleteAllItems();
    if (!photo || photo->Refs.isEmpty())
        return;
    QString dir = folder;
    if (!dir.endsWith('/'))
        dir += '/';
    m_bCacheInUse = false;
    m_cache.Close();
    const bool ownCache = !m_cachePath.isEmpty();
    const bool cacheOpen =
        ownCache ? QDir().mkpath(QFileInfo(m_cachePath).absolutePath()) && m_cache.Open(m_cachePath, 0, 0)
                 : m_cache.Open(dir + kCacheName, 0, 0);
    // With a cache of its own elsewhere, the folder's cache (a medium's) is only read: the own cache gets
    // the thumbnails it lacks or holds out of date.
    m_baseCache.Close();
    m_baseCurrent.clear();
    const bool baseOpen =
        ownCache && QFileInfo(dir + kCacheName).isFile() && m_baseCache.Open(dir + kCacheName, 0, 1);
    if (cacheOpen && !ownCache && !m_cache.IsReadOnly()) {
        // Runs backwards so that a deletion does not shift the records still to be visited.
        for (int i = m_cache.GetCount() - 1; i >= 0; --i)
            if (!QFileInfo::exists(dir + m_cache.GetRecord(i).name))
                m_cache.Delete(i);
    }

    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QElapsedTimer clock;
    clock.start();
    SetRedraw(0);
    for (const _PHOTOADD& drawing : photo->Refs) {
        QZImageListItem item;
        item.path = dir + drawing.FileNameAdd;
        item.extra = std::make_shared<_PHOTOADD>(drawing);
        KitBitmap thumb;
        bool haveThumb = false;
        QZImageListFileInfo disk;
        // A missing drawing matches no cache entry but is still added below, so the list keeps the
        // order of Refs.
        const bool present = (cacheOpen || baseOpen) && QZImageListFile::GetFileInfo(item.path, &disk);
        QZImageListFile* cache = nullptr;
        int entry = -1;
        // The folder's cache is asked first; the first up-to-date entry ends the search.
        for (QZImageListFile* candidate : {&m_baseCache, &m_cache}) {
            const int found = present && candidate->IsOpen() ? candidate->FindItem(drawing.FileNameAdd) : -1;
            const bool current =
                candidate == &m_baseCache
                    ? candidate->IsCurrent(found, disk.fileSize, disk.lastWrite)
                    : found >= 0 && candidate->IsChanged(found, disk.fileSize, &disk.lastWrite) == 0;
            if (current) {
                cache = candidate;
                entry = found;
                break;
            }
        }
        if (cache == &m_baseCache)
            m_baseCurrent.insert(PathKey(item.path));
        if (cache) {
            // Once 150 ms have passed, an up-to-date entry is only marked with state 2 instead of
            // being read here; state 1 means the thumbnail is already in the item.
            if (clock.elapsed() >= kRefSyncCacheMs) {
                item.state = 2;
            } else if (QImage image; cache->ReadItem(entry, nullptr, &image)) {
                thumb = KitBitmap(std::move(image));
                haveThumb = true;
                item.state = 1;
            } else if (cache == &m_cache) {
                // An unreadable entry is dropped from the writable cache; for the read-only one
                // just the note that it is current is withdrawn.
                m_cache.Delete(entry);
            } else {
                m_baseCurrent.remove(PathKey(item.path));
            }
        }
        AddItem(&item, haveThumb ? &thumb : nullptr);
    }
    SetRedraw(1);
    QGuiApplication::restoreOverrideCursor();
    // Set before the thread starts, and only now that this loop has finished with the cache.
    m_bCacheInUse = cacheOpen;
    StartThread();
}

void CRefImageList::DrawItem(int index, QPainter* dc, const QRect& cell)
{
    if (!dc)
        return;
    const QZImageListItem& item = m_items[size_t(index)];
    // r and b lie one past the cell's last pixel, unlike QRect's right() and bottom().
    const int l = cell.left(), t = cell.top(), r = cell.left() + cell.width(), b = cell.top() + cell.height();
    dc->save();
    static const COLORREF shadows[] = {0x909090, 0xB0B0B0, 0xD0D0D0};
    // The shadow falls outside the cell, on the three pixels beyond its right and bottom edges.
    for (int k = 0; k < 3; ++k) {
        dc->setPen(ColorFromRef(shadows[k]));
        dc->drawLine(l + 4, b + k, r + k, b + k);
        dc->drawLine(r + k, b + k, r + k, t + 4);
    }
    if (item.selected) {
        // The selection frame reaches two pixels outside the cell and covers the two inner shadow
        // lines.
        dc->fillRect(QRect(QPoint(l - 2, t - 2), QPoint(r + 1, b + 1)), ColorFromRef(m_crSelect));
        dc->fillRect(QRect(QPoint(l, t), QPoint(r - 1, b - 2)), ColorFromRef(kRefSelectedFace));
    } else {
        dc->fillRect(cell, ColorFromRef(m_crFace));
    }
    KitBitmap thumb;
    if (GetBitmap(index, &thumb) >= 1 && !thumb.IsNull()) {
        // Leaves room for two caption lines when names are shown: a 130x145 cell gives a 124x111
        // box, or 124x136 without them.
        const QRect box(QPoint(l + 3, t + 3), QPoint(r - 4, (m_bShowFileName ? b - 31 : b - 6) - 1));
        const QRect dest = FitInto(QSize(thumb.Width(), thumb.Height()), box);
        if (!dest.isEmpty())
            KitPaintBitmap(dc, thumb, QRect(0, 0, thumb.Width(), thumb.Height()), dest);
    }
    if (const _PHOTOADD* drawing = Drawing(index); drawing && m_bShowFileName) {
        dc->setFont(m_font);
        dc->setPen(ColorFromRef(kTextColour));
        const QRect bounds(QPoint(l + 3, b - 28), QPoint(r - 2, b - 1));
        DrawTextAt(dc, l + 3, b - 28, bounds, drawing->FileNameAdd, 0);
        DrawTextAt(dc, l + 3, b - 15, bounds, drawing->Title, 0);
    }
    dc->restore();
}
