/*
 * Turns the check boxes of the folder tree into the list of photos to export, puts such a list in
 * order and words the totals line. CollectChecked matches the files on disk against the project
 * store; SortedOrder ranks records through Compare and returns positions, so that photos and paths
 * can be reordered together. CountChecked takes its numbers from the store's own tree count, not
 * from a collected list. No state is kept here between calls.
 */
#include "albumexportrules.h"

#include "numbers.h"
#include "photolistrules.h"
#include "projectstore.h"
#include "texthelpers.h"

#include <QDir>
#include <algorithm>
#include <numeric>

namespace AlbumExport {

namespace {

constexpr qint64 kKbLimit = 1048576;

int CompareFolders(const _PHOTODATA& a, const _PHOTODATA& b)
{
    return a.FolderOrder < b.FolderOrder ? -1 : (b.FolderOrder < a.FolderOrder ? 1 : 0);
}

// Megabytes of a size beyond what 32 bits hold, rounded as BytesToMB rounds.
qint64 BytesToMB64(qint64 bytes)
{
    // Adding half a megabyte before the shift rounds to the nearest: 4,295,491,584 bytes, which is
    // 4096.5 MB, gives 4097.
    return bytes <= 0xFFFFFFFFLL ? qint64(BytesToMB(quint32(bytes))) : (bytes + 0x80000) >> 20;
}

// Walks item and the siblings after it, so the root handed in brings its following siblings along;
// a null item adds nothing.
void CollectFrom(const CProjectStore& store, const CFolderTree& tree, CFolderTree::Item item,
                 bool submittedOnly, Chosen* chosen)
{
    for (; item; item = tree.NextSibling(item)) {
        if (const CFolderTree::Item child = tree.FirstChild(item))
            CollectFrom(store, tree, child, submittedOnly, chosen);
        // The children were visited above, so an unchecked folder can still yield photos from
        // checked sub-folders.
        if (!tree.IsItemChecked(item))
            continue;
        const QString folder = tree.ItemFolderPath(item);
        // QDir takes an empty path as the current directory, whose files must not be picked up.
        if (folder.isEmpty())
            continue;
        // Unsorted: the export sorts them anyway, and QDir's sorting reads every file's information.
        const QStringList names =
            QDir(folder).entryList({QStringLiteral("P???????.*")}, QDir::Files, QDir::NoSort);
        for (const QString& name : names) {
            const int index = store.FindPhoto(name);
            if (index < 0)
                continue;
            const _PHOTODATA& photo = store.Photos().at(index);
            if (submittedOnly && !photo.Submit)
                continue;
            chosen->photos << photo;
            // Plain joining, so the folder path has to end in a separator. Entry i of paths
            // belongs to entry i of photos.
            chosen->paths << folder + name;
        }
    }
}

} // namespace

int Compare(const _PHOTODATA& a, const _PHOTODATA& b, int exportOrder, int listMode, bool listAscending)
{
    int c = 0;
    switch (exportOrder) {
    case CategoryFolderScreen:
        if ((c = SafeCompareNoCase(a.Category, b.Category)) || (c = CompareFolders(a, b)))
            return c;
        break;
    case FolderScreen:
        if ((c = CompareFolders(a, b)))
            return c;
        break;
    default:
        if ((c = CompareFolders(a, b)) || (c = SafeCompareNoCase(a.Category, b.Category)))
            return c;
        break;
    }
    // The main list's own order (positive: a first), so the album follows what the screen shows.
    return -ComparePhotoRecords(a, b, qAbs(listMode), listAscending);
}

QList<int> SortedOrder(const QList<_PHOTODATA>& photos, int exportOrder, int listMode, bool listAscending)
{
    QList<int> order(photos.size());
    std::iota(order.begin(), order.end(), 0);
    // Equal records keep their incoming order. A result of {2, 0, 1} means photos[2] goes first.
    std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
        return Compare(photos[x], photos[y], exportOrder, listMode, listAscending) < 0;
    });
    return order;
}

int OrderFromRegistry(quint32 value)
{
    // Values other than 0 and 1 mean the third order, so 7 is read as FolderCategoryScreen and
    // goes back as 2.
    return value == 0 ? CategoryFolderScreen : (value == 1 ? FolderScreen : FolderCategoryScreen);
}

quint32 OrderToRegistry(int exportOrder)
{
    return exportOrder == CategoryFolderScreen ? 0 : (exportOrder == FolderScreen ? 1 : 2);
}

Totals CountChecked(CProjectStore& store, CFolderTree& tree, CFolderTree::Item root, bool submittedOnly)
{
    Totals totals;
    store.CountTreePhotos(&tree, root, submittedOnly ? 3 : 2, 1, &totals.photos, &totals.refs,
                          &totals.photoBytes, &totals.refBytes);
    return totals;
}

QString TotalsText(qint64 bytes, int count)
{
    // Up to the limit the size fits quint32; 1,048,577 bytes is the first size shown in MB.
    if (bytes <= kKbLimit)
        return QStringLiteral("%1KB / %2枚").arg(BytesToKB(quint32(bytes))).arg(count);
    return QStringLiteral("%1MB / %2枚").arg(BytesToMB64(bytes)).arg(count);
}

Chosen CollectChecked(const CProjectStore& store, const CFolderTree& tree, CFolderTree::Item root,
                      bool submittedOnly)
{
    Chosen chosen;
    CollectFrom(store, tree, root, submittedOnly, &chosen);
    return chosen;
}

} // namespace AlbumExport
