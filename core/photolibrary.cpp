/*
 * Keeps the folder tree, the folders on disk and the photo records in step. MoveFolder renames on
 * disk first, then moves the tree item, renumbers its new siblings through StoreFolderOrder and
 * last updates the work types of the photos below it. NumberPhotosByFolder walks the same tree to
 * give photos their folder's sequence number. The recycle folder is skipped among children when
 * numbering and cannot be moved. The functions hold no state of their own; they work on the tree,
 * store and records passed in.
 */
#include "photolibrary.h"

#include "apppaths.h"
#include "codec.h"
#include "filehelpers.h"
#include "folderorderfile.h"
#include "imagehelpers.h"
#include "projectstore.h"
#include "sjistext.h"
#include "syshelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace PhotoLibrary {

namespace {

using Item = CFolderTree::Item;

// Case-insensitive comparison of names as CP932 bytes (ASCII letters folded, double-byte
// characters compared as they are), the way the folder order has always broken ties.
int CompareNamesNoCase(const QString& a, const QString& b)
{
    auto fold = [](const QByteArray& bytes) {
        QByteArray folded = bytes;
        for (qsizetype i = 0; i < folded.size(); ++i) {
            const unsigned char c = uchar(folded[i]);
            // The second byte of a double-byte character can equal an ASCII capital, as in 0x83
            // 0x41. Folding it would turn the character into another one, so both bytes are
            // stepped over.
            if (IsSjisLead(c) && i + 1 < folded.size()) {
                ++i;
                continue;
            }
            if (c >= 'A' && c <= 'Z')
                folded[i] = char(c - 'A' + 'a');
        }
        return folded;
    };
    const QByteArray x = fold(Sjis::Encode(a));
    const QByteArray y = fold(Sjis::Encode(b));
    const int result = std::memcmp(x.constData(), y.constData(), size_t(qMin(x.size(), y.size())));
    if (result != 0)
        return result;
    // When the common part is equal, the shorter name comes first: "ab" before "abc".
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}

int ChildIndex(const CFolderTree& tree, Item parent, Item child)
{
    int index = 0;
    for (Item at = tree.FirstChild(parent); at; at = tree.NextSibling(at), ++index) {
        if (at == child)
            return index;
    }
    return -1;
}

Item PreviousSibling(const CFolderTree& tree, Item item)
{
    const Item parent = tree.Parent(item);
    if (!parent)
        return nullptr;
    Item previous = nullptr;
    // Walks from the first child and remembers the one before item, so a first child gives null.
    for (Item at = tree.FirstChild(parent); at && at != item; at = tree.NextSibling(at))
        previous = at;
    return previous;
}

Item LastChild(const CFolderTree& tree, Item parent)
{
    Item last = nullptr;
    for (Item at = tree.FirstChild(parent); at; at = tree.NextSibling(at))
        last = at;
    return last;
}

QString WithoutSlash(const QString& path)
{
    QString result = path;
    // A lone slash is kept, since removing it would leave an empty path.
    if (result.size() > 1)
        RemoveBackslash(result);
    return result;
}

// Renames source to destination, a folder that must not exist yet. False with the text to show.
bool RenameFolder(const QString& source, const QString& destination, QString* error)
{
    // POSIX rename silently replaces an empty folder at the destination, so an existing one has to
    // be caught beforehand.
    if (QFileInfo::exists(destination)) {
        *error = QStringLiteral("移動先に同じ名前のフォルダが既に存在します。\n\n%1").arg(destination);
        return false;
    }
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()) == 0)
        return true;
    QString text;
    GetSystemErrorText(errno, &text);
    *error = text.left(499);
    return false;
}

void NumberFolder(const QString& folder, int number, const QHash<QString, int>& byName,
                  QList<_PHOTODATA>& photos)
{
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : files) {
        // Files and records are matched by name alone, ignoring case. A file without a record is
        // passed over.
        const auto found = byName.constFind(name.toCaseFolded());
        if (found != byName.constEnd())
            photos[found.value()].FolderOrder = number;
    }
}

int NumberSubFolders(const CFolderTree& tree, Item item, int number, const QHash<QString, int>& byName,
                     QList<_PHOTODATA>& photos)
{
    for (Item child = tree.FirstChild(item); child; child = tree.NextSibling(child)) {
        if (IsRecycleBin(tree, child))
            continue;
        NumberFolder(tree.ItemFolderPath(child), number, byName, photos);
        // The numbering goes depth first, and the return value is the next free number. Starting
        // at 1 with A holding A1, followed by B, A gets 1, A1 gets 2, B gets 3, and 4 is returned.
        number = NumberSubFolders(tree, child, number + 1, byName, photos);
    }
    return number;
}

} // namespace

QStringList SubFolderNames(const QString& folder)
{
    // The names come back unsorted; ordering them is left to the caller.
    QStringList names =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    names.removeIf(
        [](const QString& name) { return name.startsWith(QLatin1Char('.')) || name == kRecycleFolderName; });
    return names;
}

bool SortsBefore(int orderA, const QString& nameA, int orderB, const QString& nameB)
{
    // Only the low 16 bits count, so -1 compares as 65535 and sorts behind the small numbers.
    orderA &= 0xFFFF;
    orderB &= 0xFFFF;
    if (orderA != orderB)
        return orderA < orderB;
    return CompareNamesNoCase(nameA, nameB) < 0;
}

bool IsRecycleBin(const CFolderTree& tree, Item item)
{
    // A null item is simply not the bin, which lets callers pass a missing sibling or last child.
    return item && tree.ItemText(item) == kRecycleFolderName;
}

void CountFolderPhotos(CFolderTree& tree, Item first, bool recurse, int* total, qint64* bytes)
{
    // Covers first and the siblings after it, not first alone; the recursion relies on this by
    // passing only the first child. The totals are added to, so the caller must set their starting
    // values.
    for (Item item = first; item; item = tree.NextSibling(item)) {
        if (recurse) {
            if (const Item child = tree.FirstChild(item))
                CountFolderPhotos(tree, child, recurse, total, bytes);
        }
        int photos = 0;
        const QDir dir(tree.ItemFolderPath(item));
        for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (!IsSupportedImageFile(file.fileName()))
                continue;
            ++photos;
            if (total)
                ++*total;
            if (bytes)
                *bytes += file.size();
        }
        // The item gets the count of its own folder, without its sub-folders, even when recursing.
        tree.SetItemPhotoCount(item, photos);
    }
}

bool StoreFolderOrder(CFolderTree& tree, Item item, int order)
{
    if (!item)
        return false;
    // The tree takes the order before the file is written, so after a false result the two may
    // differ.
    tree.SetItemOrder(item, order);
    return FolderOrderFile::Write(tree.ItemFolderPath(item), order);
}

void OrderNewFolder(CFolderTree& tree, Item item)
{
    const Item previous = item ? PreviousSibling(tree, item) : nullptr;
    // A new folder behind one of order 4 gets 5. A first child has nothing to follow and gets no
    // order.
    if (previous)
        StoreFolderOrder(tree, item, tree.GetItemOrder(previous) + 1);
}

void RenumberChildren(CFolderTree& tree, Item parent)
{
    int number = 0;
    for (Item child = tree.FirstChild(parent); child; child = tree.NextSibling(child)) {
        if (IsRecycleBin(tree, child))
            continue;
        // A folder without a record counts as order 0, so it needs a write only at a later
        // position. Unchanged folders are not written again.
        const bool changed = tree.HasItemRecord(child) ? tree.GetItemOrder(child) != number : number > 0;
        if (changed)
            StoreFolderOrder(tree, child, number);
        ++number;
    }
}

MoveResult MoveFolder(CFolderTree& tree, CProjectStore* store, Item item, bool intoOrOut, bool up,
                      QString* error)
{
    const Item parent = item ? tree.Parent(item) : nullptr;
    if (!parent || IsRecycleBin(tree, item))
        return MoveResult::NotMovable;
    const int index = ChildIndex(tree, parent, item);
    const Item next = tree.NextSibling(item);
    Item newParent = parent;
    int newIndex = -1; // counted without the item; -1: last
    if (!intoOrOut && !up) {
        if (!next || IsRecycleBin(tree, next))
            return MoveResult::NotMovable; // the bin stays last
        // After B leaves A, B, C, the others are A and C, so index 2 puts it behind C.
        newIndex = index + 1;
    } else if (intoOrOut && !up) {
        if (!next || IsRecycleBin(tree, next))
            return MoveResult::NotMovable; // the bin holds no folders
        newParent = next;
    } else if (!intoOrOut && up) {
        if (index == 0)
            return MoveResult::NotMovable;
        newIndex = index - 1;
    } else {
        const Item grandParent = tree.Parent(parent);
        if (!grandParent)
            return MoveResult::NotMovable;
        newParent = grandParent;
        // The item takes its old parent's position and so lands just before it.
        newIndex = ChildIndex(tree, grandParent, parent);
    }

    if (newParent != parent) {
        QString message;
        // The disk goes first: a refused rename returns with the tree unchanged. Joining the
        // destination relies on ItemFolderPath ending in a slash, which the source has to lose.
        if (!RenameFolder(WithoutSlash(tree.ItemFolderPath(item)),
                          tree.ItemFolderPath(newParent) + tree.ItemText(item), &message)) {
            if (error)
                *error = message;
            return MoveResult::Refused;
        }
    }
    // A folder put last under a parent with a bin goes before the bin.
    const Item last = LastChild(tree, newParent);
    // The bin is looked up before the item is moved in, so its index is the place to insert at and
    // the bin stays behind it.
    if (newIndex < 0 && IsRecycleBin(tree, last))
        newIndex = ChildIndex(tree, newParent, last);
    tree.MoveItem(item, newParent, newIndex);
    // The old parent is not renumbered; the gap left there does not change the order of its
    // remaining children.
    RenumberChildren(tree, newParent);
    // This has to follow MoveItem, because the item's folder path must already be the new one. A
    // move among siblings changes no path and needs no update.
    if (newParent != parent && store)
        SaveWorkTypesBelow(*store, tree.ItemFolderPath(item));
    return MoveResult::Moved;
}

void SaveWorkTypesBelow(CProjectStore& store, const QString& folder)
{
    // The work types of a photo follow its folder's place below the project folder.
    const QString projectFolder = store.GetFolder(true);
    // A folder outside the project is left alone.
    if (projectFolder.isEmpty() || !IsSameOrInside(folder, projectFolder))
        return;
    const QString projectCanonical = CanonicalPath(projectFolder);
    CProjectBatch batch(store);
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        const int index = store.FindPhoto(file.fileName());
        if (index < 0)
            continue;
        // Both paths are canonical, so cutting by length removes exactly the project part. With
        // the project at /p, a file in /p/A/B leaves "/A/B", which becomes "A/B/" for the work
        // types.
        QString relFolder = CanonicalPath(file.absolutePath()).mid(projectCanonical.size());
        while (relFolder.startsWith(QLatin1Char('/')))
            relFolder.remove(0, 1);
        _PHOTODATA photo = store.Photos().at(index);
        store.SetWorkTypesFromPath(AppPaths::WithSlash(relFolder), &photo);
        store.SavePhoto(&photo);
        store.UpdatePhoto(index, photo);
    }
}

int NumberPhotosByFolder(const CFolderTree& tree, Item item, int firstNumber, QList<_PHOTODATA>& photos)
{
    QHash<QString, int> byName;
    for (int i = 0; i < photos.size(); ++i)
        byName.insert(photos[i].FileName.toCaseFolded(), i); // a name held twice maps to the last record
    // The item's own folder takes firstNumber and its sub-folders continue from the next. Records
    // whose file is not met keep their FolderOrder, as all do for a null item.
    if (item) {
        NumberFolder(tree.ItemFolderPath(item), firstNumber, byName, photos);
        NumberSubFolders(tree, item, firstNumber + 1, byName, photos);
    }
    // The count of all records, not of those numbered.
    return int(photos.size());
}

int NumberPhotosByFolder(const CFolderTree& tree, Item item, int firstNumber, CProjectStore& store)
{
    QList<_PHOTODATA> photos = store.Photos();
    const int count = NumberPhotosByFolder(tree, item, firstNumber, photos);
    for (int row = 0; row < count; ++row) {
        // The numbering ran on a separate list, so only rows whose number changed are handed to
        // the store.
        if (photos.at(row).FolderOrder != store.Photos().at(row).FolderOrder)
            store.UpdatePhoto(row, photos.at(row));
    }
    return count;
}

} // namespace PhotoLibrary
