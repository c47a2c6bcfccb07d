#pragma once
// The album export's rules that need no window: the order of the handed-over photos, the photos the
// checked folders give, the totals line, and the dialog's options as the registry keeps them.

#include "foldertree.h"
#include "photodata.h"

#include <QList>
#include <QString>
#include <QStringList>

class CProjectStore;

namespace AlbumExport {

// The three export orders of the option buttons.
enum Order
{
    CategoryFolderScreen = 1, // 写真区分、フォルダ並び順、画面表示順
    FolderScreen = 2,         // フォルダ並び順、画面表示順
    FolderCategoryScreen = 3  // フォルダ並び順、写真区分、画面表示順
};

// Negative when a goes first: the export order, then the main list's order (mode 0..4, a negative mode
// counts as its positive one) in its direction, then the registration number and the file name in that
// direction. Total for records of distinct file names.
int Compare(const _PHOTODATA& a, const _PHOTODATA& b, int exportOrder, int listMode, bool listAscending);
// The positions of the records in that order.
QList<int> SortedOrder(const QList<_PHOTODATA>& photos, int exportOrder, int listMode, bool listAscending);

// The registry's "Order" value (0, 1, other) as an export order and back.
int OrderFromRegistry(quint32 value);
quint32 OrderToRegistry(int exportOrder);

// What the checked folders hold.
struct Totals
{
    int photos = 0;
    int refs = 0;
    qint64 photoBytes = 0;
    qint64 refBytes = 0;
    int Count(bool withRefs) const { return photos + (withRefs ? refs : 0); }
    qint64 Bytes(bool withRefs) const { return photoBytes + (withRefs ? refBytes : 0); }
};
// Counts the project photos of the checked folders from the root down (only those for submission with
// submittedOnly), with their reference drawings; also refreshes the tree's stored counts and checks.
Totals CountChecked(CProjectStore& store, CFolderTree& tree, CFolderTree::Item root, bool submittedOnly);
// "%dKB / %d枚" up to 1,048,576 bytes, "%dMB / %d枚" above.
QString TotalsText(qint64 bytes, int count);

// The project photos of the checked folders, children before their folder, and their full paths.
struct Chosen
{
    QList<_PHOTODATA> photos;
    QStringList paths;
};
Chosen CollectChecked(const CProjectStore& store, const CFolderTree& tree, CFolderTree::Item root,
                      bool submittedOnly);

} // namespace AlbumExport
