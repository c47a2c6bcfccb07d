#pragma once
// The library folder tree: a photo library folder and its sub-folders, in the user's order kept in
// each folder's "dirinfo.dat", with the recycle bin "ごみ箱" last. Each item keeps a record with the
// folder's order, photo count and a check mark for its owners. Files dropped on a folder become the
// pending-import list and are told to the owner (filesDropped) as an import (copy) or a move.

#include "foldertree.h"
#include "photolibrary.h"
#include "wintypes.h"

#include <QTreeWidget>

using HTREEITEM = QTreeWidgetItem*;

class CProjectStore;
struct _PHOTODATA;

class CPhotoLibTree : public QTreeWidget, public CFolderTree
{
    Q_OBJECT
public:
    static constexpr int kRecycleBinOrder = PhotoLibrary::kRecycleBinOrder;
    // Icon numbers of the tree's image list.
    enum Icon
    {
        IconFolder = 0,
        IconFolderOpen = 1,
        IconRecycleBin = 2
    };

    explicit CPhotoLibTree(QWidget* parent = nullptr);
    ~CPhotoLibTree() override;

    BOOL InitIcons();
    void EnableDropTarget(BOOL enable);
    // Items with check boxes (for the owners that let the user tick folders).
    void SetCheckBoxes(BOOL on) { m_bCheckBoxes = on; }

    // Rebuilds the tree from root; selectPath is relative to root ("a/b/"); withBin adds the recycle bin.
    void LoadFolderTree(const QString& root, const QString& selectPath, BOOL withBin, int value = 0);
    void RefreshTree();
    void DeleteAllFolders();
    QString RootPath() const { return m_rootPath; }
    HTREEITEM RootItem() const { return topLevelItemCount() > 0 ? topLevelItem(0) : nullptr; }

    // The item's folder below the root with a trailing '/', the root path in front with withRoot.
    BOOL GetItemPath(HTREEITEM item, QString* out, BOOL withRoot) const;
    QString ItemPath(HTREEITEM item, BOOL withRoot) const;
    // The selected item's path; the root's path and 0 when nothing is selected.
    BOOL GetSelectedPath(QString* out, BOOL withRoot) const;
    HTREEITEM FindItemByPath(HTREEITEM start, const QString& relPath) const;
    BOOL IsRecycleBin(HTREEITEM item) const;

    // Inserts a folder item under parent after insertAfter (null: last). After a previous sibling
    // it takes that sibling's order + 1, written to its "dirinfo.dat".
    HTREEITEM InsertFolderItem(const QString& text, HTREEITEM parent, HTREEITEM insertAfter = nullptr,
                               int image = IconFolder, int selectedImage = IconFolderOpen);
    void DeleteFolderItem(HTREEITEM item);

    // Reads the folder's "dirinfo.dat" into the item's record; false when there is no file.
    BOOL ReadFolderOrder(HTREEITEM item);
    // Writes the item's order into its folder's "dirinfo.dat"; 0 when it cannot be written.
    BOOL WriteFolderOrder(HTREEITEM item);
    int GetItemOrder(HTREEITEM item) const;
    void SetItemOrder(HTREEITEM item, int order);
    bool HasItemRecord(HTREEITEM item) const;
    void SetItemPhotoCount(HTREEITEM item, int count);
    int GetItemPhotoCount(HTREEITEM item) const;
    void SetStoredCheck(HTREEITEM item, quint8 check);
    quint8 GetStoredCheck(HTREEITEM item) const;

    // Counts the supported picture files of first and its following siblings (with recurse also
    // their sub-folders) into their photo counts, adding to total and bytes when given.
    void CountFolderPhotos(HTREEITEM first, BOOL recurse, int* total, qint64* bytes);
    // The item's own count; with subtreeTotal the total of the item and its descendants, or -1
    // when the item has no children.
    int GetPhotoCounts(HTREEITEM item, int* subtreeTotal) const;
    // Which folders are labelled: every folder with photos in it or below it, or only a folder with photos
    // of its own.
    enum class CountRule
    {
        AnyPhotos,
        OwnPhotos
    };
    // The count text drawn after a folder's name: "(own)" or "(own/subtree)"; empty when nothing is shown.
    // subtreeTotal is -1 for a folder without sub-folders.
    static QString CountText(int own, int subtreeTotal, CountRule rule = CountRule::AnyPhotos);
    // Paints each folder's photo counts in blue behind its name; with greyUnticked a folder whose stored
    // check is off is named in grey.
    void ShowPhotoCounts(bool greyUnticked = false, CountRule rule = CountRule::AnyPhotos);
    // The count text painted after the item's name by the tree's rule.
    QString ItemCountText(HTREEITEM item) const;
    void ExpandBranch(HTREEITEM item, BOOL expand);

    // The work-type levels of a record (工種, 種別, 細別 and the two spare levels) up to the first empty one.
    static QStringList WorkTypePath(const _PHOTODATA& photo);
    // Rebuilds the tree from the records' work types, touching no folder: the root (rootText, or "工事写真"
    // when empty) holds the records without a work type, every other record goes under the item of its
    // path, levels in the order they first occur. Each item's own count is its records; rowItems gets each
    // record's item by row. The root is expanded with its whole tree and selected.
    void BuildCategoryTree(const QList<_PHOTODATA>& photos, const QString& rootText,
                           QList<HTREEITEM>* rowItems);

    // Moves a folder one place down or up among its siblings, into its next sibling, or out of its
    // parent, on disk and in the tree (PhotoLibrary::MoveFolder); a refusal of the disk is shown.
    // False when nothing moved.
    BOOL MoveFolder(HTREEITEM item, BOOL intoOrOut, BOOL up);
    // Gives every photo record the sequence number of its folder, depth-first in tree order from
    // item; returns the number of records.
    int NumberPhotosByFolder(HTREEITEM item, int firstNumber, QList<_PHOTODATA>& photos);
    int NumberPhotosByFolder(HTREEITEM item, int firstNumber, CProjectStore& store);

    // The drop action: the supported pictures among files become the pending-import list; a copy selects
    // the item; then filesDropped tells the owner, who imports them (copy) or moves them there.
    void OnDropFiles(HTREEITEM item, const QStringList& files, BOOL copy);
    // The effect a drop of files on an item would have (0 none, 1 copy, 2 move).
    int DropEffectAt(HTREEITEM item, const QStringList& files) const;

    // The tree as the project store walks it.
    Item FirstChild(Item item) const override;
    Item NextSibling(Item item) const override;
    Item Parent(Item item) const override;
    QString ItemText(Item item) const override;
    QString ItemFolderPath(Item item) const override;
    bool IsItemChecked(Item item) const override;
    void SetStoredCheck(Item item, bool checked) override;
    void SetItemPhotoCount(Item item, int count) override;
    bool HasItemRecord(Item item) const override;
    int GetItemOrder(Item item) const override;
    void SetItemOrder(Item item, int order) override;
    void MoveItem(Item item, Item newParent, int index) override;

    // A row answers across the whole width, also right of its column.
    QModelIndex indexAt(const QPoint& point) const override;

    // The project store of the folders shown; null means the program's open project.
    CProjectStore* m_pStore = nullptr;

signals:
    // Pictures were dropped on a folder (full path with '/') and are the pending-import list: to be
    // moved there (move) or imported into it (copy; the folder is selected by then).
    void filesDropped(const QString& folder, const QStringList& files, bool move);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    HTREEITEM NewItem(const QString& text, int image, int selectedImage);
    void AddSubFolders(HTREEITEM parent, const QString& folder, const QString& selectPath);
    void SortChildren(HTREEITEM item);
    CProjectStore& Store() const;
    void SetDropHighlight(HTREEITEM item);
    int DragEffect(const QMimeData* data, const QPoint& pos, HTREEITEM* item);
    QIcon IconFor(int image) const;

    QString m_rootPath;
    QList<QIcon> m_icons;
    HTREEITEM m_dropHighlight = nullptr;
    bool m_bCheckBoxes = false;
    CountRule m_countRule = CountRule::AnyPhotos;
};
