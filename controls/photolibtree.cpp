/*
 * Shows the photo library's folders as a tree, or instead the work categories of a photo list,
 * with photo counts drawn after the names. Loading builds items depth first from the disk, gives
 * each its stored order, then sorts; a folder's path is never stored but read back from the item
 * texts up to the root. Order, count and check share one record in the item's data. Folder rules
 * live in PhotoLibrary, which is handed the tree as a CFolderTree with opaque item handles.
 * Dragged files pass through one effect calculation for hover and drop alike, and end in a signal
 * that carries the target folder and the accepted pictures.
 */
#include "photolibtree.h"

#include "appmsgbox.h"
#include "apppaths.h"
#include "codec.h"
#include "dragorigin.h"
#include "drawhelpers.h"
#include "droprules.h"
#include "filehelpers.h"
#include "folderorderfile.h"
#include "imagehelpers.h"
#include "itemremoval.h"
#include "pendingimports.h"
#include "photolibrary.h"
#include "projectstore.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QHash>
#include <QHeaderView>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace {

// The item record lives in the item's data.
constexpr int kRecordRole = Qt::UserRole + 1;
constexpr int kOrderRole = Qt::UserRole + 2;
constexpr int kCountRole = Qt::UserRole + 3;
constexpr int kCheckRole = Qt::UserRole + 4;

constexpr int kMaxDroppedPath = 255; // longer dropped paths did not fit the drop buffer

bool IsPictureFile(const QString& name)
{
    return IsSupportedImageFile(name);
}

// CFolderTree hands items around as untyped pointers. The cast back holds only for handles that
// started as tree items of this widget; null stays null, so callers test the result.
HTREEITEM AsItem(CFolderTree::Item item)
{
    return static_cast<HTREEITEM>(const_cast<void*>(item));
}

// Resource names of the tree's icons, by icon number.
const char* const kIconNames[] = {"IDI_LIBRARY", "IDI_LIBOPEN", "IDI_16TRUSH"};

} // namespace

CPhotoLibTree::CPhotoLibTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    // One column as wide as its longest item: a long name or count scrolls into view instead of being cut.
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::DropOnly);
    // Setting the drag and drop mode above also switches drops on, so they are switched off after
    // it. EnableDropTarget turns them on for both the tree and its viewport.
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    InitIcons();
}

CPhotoLibTree::~CPhotoLibTree() = default;

// The column is only as wide as its content, so a point to the right of it hits no index. Such a
// point is tried again at the column's left edge in the same row, which lets a click or drop on
// the blank part of a row count for that row. Points left of the column keep the plain result.
QModelIndex CPhotoLibTree::indexAt(const QPoint& point) const
{
    const QModelIndex index = QTreeWidget::indexAt(point);
    if (index.isValid() || point.x() < header()->sectionViewportPosition(0))
        return index;
    return QTreeWidget::indexAt(QPoint(header()->sectionViewportPosition(0), point.y()));
}

BOOL CPhotoLibTree::InitIcons()
{
    // The position in this list is the icon number that IconFor looks up, so the list must follow
    // the order of kIconNames, and a second call must start from an empty list.
    m_icons.clear();
    for (const char* name : kIconNames)
        m_icons.append(QIcon(LoadIconByName(QString::fromLatin1(name), 16, 16)));
    setIconSize(QSize(16, 16));
    setIndentation(10 + 6); // the branch lines need a little more than the icon indent
    setUniformRowHeights(true);
    setStyleSheet(QStringLiteral("QTreeView::item { height: 18px; }"));
    return 1;
}

QIcon CPhotoLibTree::IconFor(int image) const
{
    return image >= 0 && image < m_icons.size() ? m_icons[image] : QIcon();
}

void CPhotoLibTree::EnableDropTarget(BOOL enable)
{
    setAcceptDrops(enable);
    viewport()->setAcceptDrops(enable);
}

// The item comes back without a parent; the caller has to add it to the tree, which then owns it.
// The picture is set for the disabled and active modes too, so Qt does not derive its own variant,
// and the second picture shows while the item is selected. A check state is set only when the tree
// has check boxes, and IsItemChecked relies on its absence otherwise.
HTREEITEM CPhotoLibTree::NewItem(const QString& text, int image, int selectedImage)
{
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    QIcon icon;
    for (QIcon::Mode mode : {QIcon::Normal, QIcon::Active, QIcon::Disabled})
        icon.addPixmap(IconFor(image).pixmap(16, 16), mode);
    icon.addPixmap(IconFor(selectedImage).pixmap(16, 16), QIcon::Selected);
    item->setIcon(0, icon);
    if (m_bCheckBoxes)
        item->setCheckState(0, Qt::Unchecked);
    return item;
}

void CPhotoLibTree::DeleteAllFolders()
{
    // The highlight points at an item that clear() is about to delete, so it is dropped first; a
    // later SetDropHighlight would otherwise write to freed memory.
    m_dropHighlight = nullptr;
    clear();
}

// selectPath is relative to the root and leaves out the root's own name, for example "A/B/". An
// empty root or the top of the file system only empties the tree, so a whole disk is never walked.
// That return comes before updates are switched off, so it cannot leave the widget frozen.
void CPhotoLibTree::LoadFolderTree(const QString& root, const QString& selectPath, BOOL withBin, int)
{
    const QString cleaned = QDir::cleanPath(root);
    if (root.isEmpty() || cleaned == QStringLiteral("/")) {
        DeleteAllFolders();
        return;
    }
    setUpdatesEnabled(false);
    DeleteAllFolders();
    m_rootPath = AppPaths::WithSlash(cleaned);

    HTREEITEM rootItem = NewItem(QDir(cleaned).dirName(), IconFolder, IconFolderOpen);
    addTopLevelItem(rootItem);
    ReadFolderOrder(rootItem);

    const QString select = selectPath.isEmpty() ? QString() : AppPaths::WithSlash(selectPath);
    AddSubFolders(rootItem, m_rootPath, select);

    if (withBin) {
        const QString binFolder = m_rootPath + kRecycleFolderName;
        if (!FolderExists(binFolder))
            CreateFolderTree(binFolder);
        HTREEITEM bin = NewItem(kRecycleFolderName, IconRecycleBin, IconRecycleBin);
        rootItem->addChild(bin);
        SetItemOrder(bin, kRecycleBinOrder);
        if (select.compare(kRecycleFolderName + QLatin1Char('/'), Qt::CaseInsensitive) == 0)
            setCurrentItem(bin);
    }
    // Sorted before anything is expanded: taking items out of the tree forgets their expansion.
    HTREEITEM selected = currentItem();
    SortChildren(rootItem);
    for (int i = 0; i < rootItem->childCount(); ++i)
        rootItem->child(i)->setExpanded(true);
    rootItem->setExpanded(true);
    // The current item was remembered before the sort, because taking rows out can make the view
    // choose another one. When no folder matched selectPath the root is selected.
    setCurrentItem(selected ? selected : rootItem);
    setUpdatesEnabled(true);
}

void CPhotoLibTree::AddSubFolders(HTREEITEM parent, const QString& folder, const QString& selectPath)
{
    for (const QString& name : PhotoLibrary::SubFolderNames(folder)) {
        HTREEITEM child = NewItem(name, IconFolder, IconFolderOpen);
        // The child must hang in the tree before its order is read: ItemPath climbs the parents,
        // and for an item without one it would yield the root folder, so the root's order would be
        // read instead.
        parent->addChild(child);
        ReadFolderOrder(child);
        if (!selectPath.isEmpty() && ItemPath(child, false).compare(selectPath, Qt::CaseInsensitive) == 0)
            setCurrentItem(child);
        AddSubFolders(child, folder + name + QLatin1Char('/'), selectPath);
    }
}

// Sorts every level below the item. The children are taken out, ordered by number and name, and
// put back, so the same item objects survive and pointers to them stay valid. The sort is stable:
// folders the rule does not tell apart keep their sequence.
void CPhotoLibTree::SortChildren(HTREEITEM item)
{
    if (item->childCount() == 0)
        return;
    QList<QTreeWidgetItem*> children = item->takeChildren();
    std::stable_sort(children.begin(), children.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return PhotoLibrary::SortsBefore(GetItemOrder(a), a->text(0), GetItemOrder(b), b->text(0));
    });
    item->addChildren(children);
    for (QTreeWidgetItem* child : children)
        SortChildren(child);
}

// The load deletes all items, so the selection is carried over as a relative path rather than as a
// pointer. If that folder is gone, the root becomes current.
void CPhotoLibTree::RefreshTree()
{
    QString selected;
    GetSelectedPath(&selected, false);
    LoadFolderTree(m_rootPath, selected, true, 0);
}

QString CPhotoLibTree::ItemPath(HTREEITEM item, BOOL withRoot) const
{
    QString path;
    GetItemPath(item, &path, withRoot);
    return path;
}

// Climbs to the root but leaves its text out, since m_rootPath already stands for it. With the
// root at "/lib/", item B under A gives "A/B/", or "/lib/A/B/" with the root. The root item and
// null both give an empty relative path. A path that is not empty ends in a slash, which the
// comparisons elsewhere count on.
BOOL CPhotoLibTree::GetItemPath(HTREEITEM item, QString* out, BOOL withRoot) const
{
    QStringList parts;
    for (HTREEITEM at = item; at && at->parent(); at = at->parent())
        parts.prepend(at->text(0));
    QString path = parts.join(QLatin1Char('/'));
    if (!path.isEmpty())
        path += QLatin1Char('/');
    *out = withRoot ? m_rootPath + path : path;
    return 1;
}

// Without a current item the result is 0, but the output is still filled: the root path, or an
// empty text for a relative path.
BOOL CPhotoLibTree::GetSelectedPath(QString* out, BOOL withRoot) const
{
    HTREEITEM item = currentItem();
    if (!item) {
        *out = withRoot ? m_rootPath : QString();
        return 0;
    }
    return GetItemPath(item, out, withRoot);
}

// Searches depth first below start, ignoring case. The path counts from the tree's root even when
// start lies deeper, and start itself is not tested, so null also comes back for start's own path.
HTREEITEM CPhotoLibTree::FindItemByPath(HTREEITEM start, const QString& relPath) const
{
    if (!start)
        return nullptr;
    const QString wanted = AppPaths::WithSlash(relPath);
    for (int i = 0; i < start->childCount(); ++i) {
        HTREEITEM child = start->child(i);
        if (ItemPath(child, false).compare(wanted, Qt::CaseInsensitive) == 0)
            return child;
        if (HTREEITEM found = FindItemByPath(child, wanted))
            return found;
    }
    return nullptr;
}

BOOL CPhotoLibTree::IsRecycleBin(HTREEITEM item) const
{
    return PhotoLibrary::IsRecycleBin(*this, item);
}

HTREEITEM CPhotoLibTree::InsertFolderItem(const QString& text, HTREEITEM parent, HTREEITEM insertAfter,
                                          int image, int selectedImage)
{
    HTREEITEM item = NewItem(text, image, selectedImage);
    if (!parent) {
        addTopLevelItem(item);
        return item;
    }
    // By default the item goes to the end. With children A and the bin, the index is 2; the child
    // before it is the bin, so it becomes 1 and the bin keeps the last place. Inserting after A
    // gives 1 straight away.
    int index = parent->childCount();
    if (insertAfter && parent->indexOfChild(insertAfter) >= 0)
        index = parent->indexOfChild(insertAfter) + 1;
    // The bin stays last: a folder that would follow it goes before it, numbered after the folder there.
    if (index > 0 && index == parent->childCount() && IsRecycleBin(parent->child(index - 1)))
        --index;
    parent->insertChild(index, item);
    PhotoLibrary::OrderNewFolder(*this, item);
    return item;
}

void CPhotoLibTree::DeleteFolderItem(HTREEITEM item)
{
    if (!item)
        return;
    if (m_dropHighlight && (m_dropHighlight == item || item->indexOfChild(m_dropHighlight) >= 0))
        m_dropHighlight = nullptr;
    RemoveTreeItem(item); // takes its subtree and their records with it
}

BOOL CPhotoLibTree::ReadFolderOrder(HTREEITEM item)
{
    int order = 0;
    if (!item || !FolderOrderFile::Read(ItemPath(item, true), &order))
        return 0;
    SetItemOrder(item, order);
    return 1;
}

// An item that has no record yet gets one with order 0, so a folder without a number is still
// written. A record made by a count or a check alone also writes 0, because the missing value
// reads as zero.
BOOL CPhotoLibTree::WriteFolderOrder(HTREEITEM item)
{
    if (!item)
        return 0;
    if (!HasItemRecord(item))
        SetItemOrder(item, 0);
    return FolderOrderFile::Write(ItemPath(item, true), item->data(0, kOrderRole).toInt()) ? 1 : 0;
}

// Each setter of order, count or check raises this flag, so a record may hold just one of the
// three. The getters return 0 for what was never set.
bool CPhotoLibTree::HasItemRecord(HTREEITEM item) const
{
    return item && item->data(0, kRecordRole).toBool();
}

// Only the low 16 bits count, so a stored -1 reads as 65535 and an item without a record as 0.
int CPhotoLibTree::GetItemOrder(HTREEITEM item) const
{
    return HasItemRecord(item) ? (item->data(0, kOrderRole).toInt() & 0xFFFF) : 0;
}

void CPhotoLibTree::SetItemOrder(HTREEITEM item, int order)
{
    if (!item)
        return;
    item->setData(0, kRecordRole, true);
    item->setData(0, kOrderRole, order);
}

void CPhotoLibTree::SetItemPhotoCount(HTREEITEM item, int count)
{
    if (!item)
        return;
    item->setData(0, kRecordRole, true);
    item->setData(0, kCountRole, count);
}

int CPhotoLibTree::GetItemPhotoCount(HTREEITEM item) const
{
    return HasItemRecord(item) ? item->data(0, kCountRole).toInt() : 0;
}

void CPhotoLibTree::SetStoredCheck(HTREEITEM item, quint8 check)
{
    if (!item)
        return;
    item->setData(0, kRecordRole, true);
    item->setData(0, kCheckRole, int(check));
}

quint8 CPhotoLibTree::GetStoredCheck(HTREEITEM item) const
{
    return HasItemRecord(item) ? quint8(item->data(0, kCheckRole).toInt()) : 0;
}

void CPhotoLibTree::CountFolderPhotos(HTREEITEM first, BOOL recurse, int* total, qint64* bytes)
{
    PhotoLibrary::CountFolderPhotos(*this, first, recurse, total, bytes);
}

// Returns the item's own count and, on request, the total of its subtree including itself. An item
// without children reports -1 as total, which tells CountText to show a single number; the loop
// therefore takes a leaf's own count instead of recursing. Own 2, a leaf with 3 and a child with 1
// that has a leaf with 4 give 2 + 3 + 5 = 10.
int CPhotoLibTree::GetPhotoCounts(HTREEITEM item, int* subtreeTotal) const
{
    const int own = GetItemPhotoCount(item);
    if (!subtreeTotal)
        return own;
    if (!item || item->childCount() == 0) {
        *subtreeTotal = -1;
        return own;
    }
    int sum = own;
    for (int i = 0; i < item->childCount(); ++i) {
        HTREEITEM child = item->child(i);
        int childTotal = 0;
        if (child->childCount() > 0)
            GetPhotoCounts(child, &childTotal);
        else
            childTotal = GetItemPhotoCount(child);
        sum += childTotal;
    }
    *subtreeTotal = sum;
    return own;
}

// A leaf with 3 photos reads "(3)", a folder with 2 of its own and 10 in all reads "(2/10)". A
// folder with none of its own but 5 below reads "(0/5)", except under OwnPhotos, where it shows
// nothing. Zero everywhere gives an empty text under each rule.
QString CPhotoLibTree::CountText(int own, int subtreeTotal, CountRule rule)
{
    if (rule == CountRule::OwnPhotos && own == 0)
        return QString();
    if (subtreeTotal < 0)
        return own == 0 ? QString() : QStringLiteral("(%1)").arg(own);
    if (own + subtreeTotal == 0)
        return QString();
    return QStringLiteral("(%1/%2)").arg(own).arg(subtreeTotal);
}

// The levels end at the first empty one, so a filled level behind a gap is ignored: "A", "", "C"
// gives only "A".
QStringList CPhotoLibTree::WorkTypePath(const _PHOTODATA& photo)
{
    QStringList levels;
    for (const QString* level :
         {&photo.WorkType, &photo.WorkKind, &photo.WorkDetail, &photo.WorkSpare1, &photo.WorkSpare2}) {
        if (level->isEmpty())
            break;
        levels << *level;
    }
    return levels;
}

// Creates a node for each distinct chain of levels, in the order the photos bring them. A photo is
// counted only at its deepest level, or at the root when it has no work type; totals for the
// levels above come from GetPhotoCounts. rowItems receives one item per photo in the same order,
// so its index matches that of photos. The root path is cleared because these items stand for no
// folders.
void CPhotoLibTree::BuildCategoryTree(const QList<_PHOTODATA>& photos, const QString& rootText,
                                      QList<HTREEITEM>* rowItems)
{
    setUpdatesEnabled(false);
    DeleteAllFolders();
    m_rootPath.clear();
    HTREEITEM root =
        NewItem(rootText.isEmpty() ? QStringLiteral("工事写真") : rootText, IconFolder, IconFolderOpen);
    addTopLevelItem(root);
    SetItemPhotoCount(root, 0);
    // Levels are joined with a character no XML text holds, so "a/b" as one level stays one level.
    QHash<QString, HTREEITEM> known;
    if (rowItems)
        rowItems->clear();
    for (const _PHOTODATA& photo : photos) {
        HTREEITEM parent = root;
        QString prefix;
        for (const QString& level : WorkTypePath(photo)) {
            // The key is the whole chain from the root, not the level alone, so the same name
            // under two different parents makes two nodes.
            prefix += QChar(0) + level;
            auto found = known.constFind(prefix);
            if (found != known.cend()) {
                parent = *found;
                continue;
            }
            HTREEITEM item = NewItem(level, IconFolder, IconFolderOpen);
            parent->addChild(item);
            SetItemPhotoCount(item, 0);
            known.insert(prefix, item);
            parent = item;
        }
        SetItemPhotoCount(parent, GetItemPhotoCount(parent) + 1);
        if (rowItems)
            rowItems->append(parent);
    }
    ExpandBranch(root, 1);
    setCurrentItem(root);
    setUpdatesEnabled(true);
}

// The flag decides only about the item itself. Everything below it is opened in either case,
// breadth first through a list instead of by recursion.
void CPhotoLibTree::ExpandBranch(HTREEITEM item, BOOL expand)
{
    if (!item)
        return;
    if (item->childCount() > 0)
        item->setExpanded(expand);
    QList<HTREEITEM> pending;
    for (int i = 0; i < item->childCount(); ++i)
        pending.append(item->child(i));
    while (!pending.isEmpty()) {
        HTREEITEM at = pending.takeFirst();
        if (at->childCount() > 0)
            at->setExpanded(true);
        for (int i = 0; i < at->childCount(); ++i)
            pending.append(at->child(i));
    }
}

// The disk and tree work is done in PhotoLibrary; here the moved item is selected and scrolled
// into view. Updates are back on before the message box opens, so the tree can paint behind it.
// Only a refusal is reported to the user; any other outcome short of a move just returns 0.
BOOL CPhotoLibTree::MoveFolder(HTREEITEM item, BOOL intoOrOut, BOOL up)
{
    setUpdatesEnabled(false);
    QString error;
    const PhotoLibrary::MoveResult result =
        PhotoLibrary::MoveFolder(*this, &Store(), item, intoOrOut, up, &error);
    if (result == PhotoLibrary::MoveResult::Moved) {
        setCurrentItem(item);
        scrollToItem(item);
    }
    setUpdatesEnabled(true);
    if (result == PhotoLibrary::MoveResult::Refused)
        AppMsgBox(window(), error, kProductTitle, MB_ICONEXCLAMATION);
    return result == PhotoLibrary::MoveResult::Moved;
}

// The item is taken out before the index is applied, so the index counts the new parent's children
// without it: moving A to 1 among A, B, C gives B, A, C. An index out of range appends. A
// top-level item has no parent and is not moved.
void CPhotoLibTree::MoveItem(Item item, Item newParent, int index)
{
    HTREEITEM moving = AsItem(item);
    HTREEITEM to = AsItem(newParent);
    HTREEITEM from = moving ? moving->parent() : nullptr;
    if (!from || !to)
        return;
    // Taking an item out of the tree loses its expansion, so it is noted first and restored once
    // the item is back in place.
    const bool wasExpanded = moving->isExpanded();
    from->takeChild(from->indexOfChild(moving));
    if (index < 0 || index > to->childCount())
        to->addChild(moving);
    else
        to->insertChild(index, moving);
    moving->setExpanded(wasExpanded);
    ExpandBranch(moving, wasExpanded);
    to->setExpanded(true);
}

// Without a store of its own the tree works on the program's global one.
CProjectStore& CPhotoLibTree::Store() const
{
    return m_pStore ? *m_pStore : g_projectStore;
}

int CPhotoLibTree::NumberPhotosByFolder(HTREEITEM item, int firstNumber, QList<_PHOTODATA>& photos)
{
    return PhotoLibrary::NumberPhotosByFolder(*this, item, firstNumber, photos);
}

int CPhotoLibTree::NumberPhotosByFolder(HTREEITEM item, int firstNumber, CProjectStore& store)
{
    return PhotoLibrary::NumberPhotosByFolder(*this, item, firstNumber, store);
}

// The shared import list is emptied first, so a drop that yields nothing leaves no files from an
// earlier one. Folders, unsupported files and overlong paths are skipped without a message. Only a
// copy selects the target folder; a move leaves the selection as it was. The signal's last
// argument is true for a move.
void CPhotoLibTree::OnDropFiles(HTREEITEM item, const QStringList& files, BOOL copy)
{
    g_pendingImports.clear();
    for (const QString& file : files) {
        if (file.size() <= kMaxDroppedPath && IsPictureFile(file) && QFileInfo(file).isFile())
            g_pendingImports.append(file);
    }
    if (g_pendingImports.isEmpty() || !item)
        return;
    if (copy)
        setCurrentItem(item);
    emit filesDropped(ItemPath(item, true), g_pendingImports, !copy);
}

// The first file decides for the whole drop, so files from different folders all get the same
// effect.
int CPhotoLibTree::DropEffectAt(HTREEITEM item, const QStringList& files) const
{
    if (!item || files.isEmpty())
        return DropRules::DropNone;
    const QString projectFolder = Store().GetFolder(true);
    return DropRules::LibraryDropEffect(files.first(), ItemPath(item, true), g_appIni.UnsortedDir,
                                        projectFolder);
}

namespace {

// Links that are not local files are left out, so a drag of web addresses alone gives an empty
// list and is refused.
QStringList LocalFiles(const QMimeData* data)
{
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

} // namespace

// At most one item is highlighted: the previous one loses its colours before the new one gets
// them. Empty values remove the brushes altogether, so the item falls back to the normal palette.
// Null just clears the highlight.
void CPhotoLibTree::SetDropHighlight(HTREEITEM item)
{
    if (m_dropHighlight == item)
        return;
    if (m_dropHighlight) {
        m_dropHighlight->setData(0, Qt::BackgroundRole, QVariant());
        m_dropHighlight->setData(0, Qt::ForegroundRole, QVariant());
    }
    m_dropHighlight = item;
    if (item) {
        item->setBackground(0, palette().highlight());
        item->setForeground(0, palette().highlightedText());
    }
}

// Works out the effect for a position and moves the highlight with it, so hovering and dropping
// follow the same rules. The item under the pointer is handed back even when the effect is none,
// so callers must test the effect before using it.
int CPhotoLibTree::DragEffect(const QMimeData* data, const QPoint& pos, HTREEITEM* item)
{
    *item = itemAt(pos);
    const QStringList files = LocalFiles(data);
    if (!*item || files.isEmpty()) {
        SetDropHighlight(nullptr);
        return DropRules::DropNone;
    }
    int effect = DropEffectAt(*item, files);
    // Only the program's own drags move; files dragged in from elsewhere are imported.
    if (effect == DropRules::DropMove && !DragOrigin::IsOwn(data))
        effect = DropRules::DropCopy;
    SetDropHighlight(effect == DropRules::DropNone ? nullptr : *item);
    return effect;
}

void CPhotoLibTree::dragEnterEvent(QDragEnterEvent* event)
{
    dragMoveEvent(event);
}

void CPhotoLibTree::dragMoveEvent(QDragMoveEvent* event)
{
    HTREEITEM item = nullptr;
    const int effect = DragEffect(event->mimeData(), event->position().toPoint(), &item);
    if (effect == DropRules::DropNone || !DragOrigin::Accept(event, effect == DropRules::DropMove)) {
        SetDropHighlight(nullptr);
        event->ignore();
    }
}

void CPhotoLibTree::dragLeaveEvent(QDragLeaveEvent* event)
{
    SetDropHighlight(nullptr);
    event->accept();
}

void CPhotoLibTree::dropEvent(QDropEvent* event)
{
    HTREEITEM item = nullptr;
    const int effect = DragEffect(event->mimeData(), event->position().toPoint(), &item);
    // No leave event follows a drop, so the highlight is removed here. It goes before OnDropFiles,
    // whose signal may lead to the tree being rebuilt.
    SetDropHighlight(nullptr);
    if (effect == DropRules::DropNone || !DragOrigin::Accept(event, effect == DropRules::DropMove)) {
        event->ignore();
        return;
    }
    OnDropFiles(item, LocalFiles(event->mimeData()), effect == DropRules::DropCopy);
}

// A null handle asks for the start of the tree, so a walk can begin without knowing the root.
CFolderTree::Item CPhotoLibTree::FirstChild(Item item) const
{
    HTREEITEM at = AsItem(item);
    if (!at)
        return RootItem();
    return at->childCount() > 0 ? at->child(0) : nullptr;
}

CFolderTree::Item CPhotoLibTree::NextSibling(Item item) const
{
    HTREEITEM at = AsItem(item);
    if (!at)
        return nullptr;
    HTREEITEM parent = at->parent();
    // A top-level item has no parent to ask, so its neighbours are found through the widget
    // itself.
    if (!parent) {
        const int index = indexOfTopLevelItem(at);
        return index + 1 < topLevelItemCount() ? topLevelItem(index + 1) : nullptr;
    }
    const int index = parent->indexOfChild(at);
    return index + 1 < parent->childCount() ? parent->child(index + 1) : nullptr;
}

CFolderTree::Item CPhotoLibTree::Parent(Item item) const
{
    HTREEITEM at = AsItem(item);
    return at ? at->parent() : nullptr;
}

QString CPhotoLibTree::ItemText(Item item) const
{
    HTREEITEM at = AsItem(item);
    return at ? at->text(0) : QString();
}

QString CPhotoLibTree::ItemFolderPath(Item item) const
{
    return ItemPath(AsItem(item), true);
}

// An item that never got a check state has no box and counts as not checked.
bool CPhotoLibTree::IsItemChecked(Item item) const
{
    HTREEITEM at = AsItem(item);
    return at && at->data(0, Qt::CheckStateRole).isValid() && at->checkState(0) == Qt::Checked;
}

void CPhotoLibTree::SetStoredCheck(Item item, bool checked)
{
    SetStoredCheck(AsItem(item), quint8(checked ? 1 : 0));
}

void CPhotoLibTree::SetItemPhotoCount(Item item, int count)
{
    SetItemPhotoCount(AsItem(item), count);
}

bool CPhotoLibTree::HasItemRecord(Item item) const
{
    return HasItemRecord(AsItem(item));
}

int CPhotoLibTree::GetItemOrder(Item item) const
{
    return GetItemOrder(AsItem(item));
}

void CPhotoLibTree::SetItemOrder(Item item, int order)
{
    SetItemOrder(AsItem(item), order);
}

namespace {

// Draws a folder's photo counts after its name.
class PhotoCountDelegate : public QStyledItemDelegate
{
public:
    PhotoCountDelegate(CPhotoLibTree* tree, bool greyUnticked)
        : QStyledItemDelegate(tree), m_tree(tree), m_greyUnticked(greyUnticked)
    {
    }

    // The base class calls this when it paints and measures, so a colour set here reaches the
    // folder name. Grey goes only to items that have a check box and whose stored check is 0; the
    // stored value counts, not the box as shown. A selected row keeps its highlight colour to stay
    // readable.
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        QTreeWidgetItem* item = m_tree->itemFromIndex(index);
        if (!m_greyUnticked || !item || (option->state & QStyle::State_Selected) ||
            !item->data(0, Qt::CheckStateRole).isValid() || m_tree->GetStoredCheck(item))
            return;
        option->palette.setColor(QPalette::Text, ColorFromRef(kUntickedColour));
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        const QString text = countText(index);
        if (text.isEmpty())
            return;
        // The option passed in has no text yet, so a copy is filled to learn the name and where
        // its text starts behind box and icon. With the text at 40 and a name 50 wide, the count
        // starts at 40 + 50 + 6 = 96. If that lies past the row's right edge the width becomes 0
        // rather than negative.
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QRect textRect = m_tree->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, m_tree);
        const int left = textRect.left() + opt.fontMetrics.horizontalAdvance(opt.text) + kCountGap;
        painter->save();
        painter->setPen(ColorFromRef(kPhotoCountColour));
        painter->drawText(
            QRect(left, option.rect.top(), qMax(0, option.rect.right() - left), option.rect.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }

    // The count belongs to the item's width, so the tree scrolls to it instead of cutting it off.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        const QString text = countText(index);
        if (!text.isEmpty())
            size.rwidth() += kCountGap + option.fontMetrics.horizontalAdvance(text) + kCountGap;
        return size;
    }

private:
    QString countText(const QModelIndex& index) const
    {
        QTreeWidgetItem* item = m_tree->itemFromIndex(index);
        if (!item)
            return QString();
        return m_tree->ItemCountText(item);
    }

    // A COLORREF holds blue in its highest colour byte and red in its lowest, so these values
    // cannot be read as web colours.
    static constexpr COLORREF kPhotoCountColour = 0xFF0000; // blue
    static constexpr COLORREF kUntickedColour = 0x888888;
    static constexpr int kCountGap = 6;
    CPhotoLibTree* m_tree;
    bool m_greyUnticked;
};

} // namespace

// The total starts at -1, the mark for an item without children, and the rule is the one last
// given to ShowPhotoCounts.
QString CPhotoLibTree::ItemCountText(HTREEITEM item) const
{
    int subtree = -1;
    const int own = GetPhotoCounts(item, &subtree);
    return CountText(own, subtree, m_countRule);
}

// Counts appear only after this call, because the delegate draws them. The view does not own its
// delegate, so the tree is made its parent and deletes it at the end. The rule stays in the tree,
// where the delegate reads it through ItemCountText at each paint.
void CPhotoLibTree::ShowPhotoCounts(bool greyUnticked, CountRule rule)
{
    m_countRule = rule;
    setItemDelegate(new PhotoCountDelegate(this, greyUnticked));
}
