#pragma once
// The rules of a photo library folder and its sub-folders, apart from the tree that shows them: which
// folders a library holds and in what order, photo counts, moving a folder on disk with the work types
// of the photos inside it, and numbering photos by folder. Works on any CFolderTree; the library
// tree widget only shows the result.

#include "foldertree.h"

#include <QList>
#include <QString>
#include <QStringList>

class CProjectStore;
struct _PHOTODATA;

namespace PhotoLibrary {

// The recycle bin sorts after every folder of a smaller order; it is never read from a file.
inline constexpr int kRecycleBinOrder = 0xF000;

// The sub-folders a library folder shows, in the order the file system lists them: neither hidden
// (".name") nor the recycle bin, and no links.
QStringList SubFolderNames(const QString& folder);
// Sibling order: by order (low 16 bits) and then by name as CP932 bytes with ASCII letters folded.
bool SortsBefore(int orderA, const QString& nameA, int orderB, const QString& nameB);
bool IsRecycleBin(const CFolderTree& tree, CFolderTree::Item item);

// Counts the supported picture files of first and its following siblings (with recurse also their
// sub-folders) into their photo counts, adding to total and bytes when given.
void CountFolderPhotos(CFolderTree& tree, CFolderTree::Item first, bool recurse, int* total, qint64* bytes);

// Stores the order in the item's record and writes it to its folder's order file; false when the file
// cannot be written (the record keeps the order).
bool StoreFolderOrder(CFolderTree& tree, CFolderTree::Item item, int order);
// A folder added after a sibling takes that sibling's order + 1, written to its order file; a first
// child keeps no record and no file.
void OrderNewFolder(CFolderTree& tree, CFolderTree::Item item);
// Numbers the children of parent 0, 1, 2... in tree order (the bin aside), writing the order files
// that change.
void RenumberChildren(CFolderTree& tree, CFolderTree::Item parent);

enum class MoveResult
{
    Moved,
    NotMovable, // the rules leave nothing to do (first up, last down, the root, the bin)
    Refused     // the disk refused: a folder of that name at the destination, or a system error
};

// Moves a folder one place down or up among its siblings (intoOrOut false), or into its next sibling
// or out of its parent (intoOrOut true). A move to another parent renames the folder on disk first;
// a name taken at the destination refuses the move, never merges. The moved folder's photos in the
// store's project then take the work types of their new place. error gets the text to show for Refused.
MoveResult MoveFolder(CFolderTree& tree, CProjectStore* store, CFolderTree::Item item, bool intoOrOut,
                      bool up, QString* error);

// Saves the work types that their folder gives every project photo at or below folder.
void SaveWorkTypesBelow(CProjectStore& store, const QString& folder);

// Gives every photo record the sequence number of its folder, depth-first in tree order from item
// (the bin skipped, every folder counting); returns the number of records.
int NumberPhotosByFolder(const CFolderTree& tree, CFolderTree::Item item, int firstNumber,
                         QList<_PHOTODATA>& photos);
// The same for the store's records.
int NumberPhotosByFolder(const CFolderTree& tree, CFolderTree::Item item, int firstNumber,
                         CProjectStore& store);

} // namespace PhotoLibrary
