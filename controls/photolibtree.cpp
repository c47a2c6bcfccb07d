#include "photolibtree.h"

#include "appmsgbox.h"
#include "apppaths.h"
#include "codec.h"
#include "drawhelpers.h"
#include "droprules.h"
#include "filehelpers.h"
#include "folderorderfile.h"
#include "imagehelpers.h"
#include "itemremoval.h"
#include "pendingimports.h"
#include "projectstore.h"
#include "settings.h"
#include "sjistext.h"
#include "syshelpers.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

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

// Case-insensitive comparison of names as CP932 bytes (ASCII letters folded, double-byte
// characters compared as they are).
int CompareNamesNoCase(const QString& a, const QString& b)
{
    auto fold = [](const QByteArray& bytes) {
        QByteArray folded = bytes;
        for (qsizetype i = 0; i < folded.size(); ++i) {
            const unsigned char c = uchar(folded[i]);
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
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}

QString WithoutSlash(const QString& path)
{
    QString result = path;
    if (result.size() > 1)
        RemoveBackslash(result);
    return result;
}

// Resource names of the tree's icons, by icon number.
const char* const kIconNames[] = {"IDI_LIBRARY", "IDI_LIBOPEN", "IDI_16TRUSH"};

} // namespace

CPhotoLibTree::CPhotoLibTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragDropMode(QAbstractItemView::DropOnly);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    InitIcons();
}

CPhotoLibTree::~CPhotoLibTree() = default;

BOOL CPhotoLibTree::InitIcons()
{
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
    m_dropHighlight = nullptr;
    clear();
}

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
    setCurrentItem(selected ? selected : rootItem);
    setUpdatesEnabled(true);
}

void CPhotoLibTree::AddSubFolders(HTREEITEM parent, const QString& folder, const QString& selectPath)
{
    const QStringList names =
        QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
    for (const QString& name : names) {
        if (name.startsWith(QLatin1Char('.')) || name == kRecycleFolderName)
            continue;
        HTREEITEM child = NewItem(name, IconFolder, IconFolderOpen);
        parent->addChild(child);
        ReadFolderOrder(child);
        if (!selectPath.isEmpty() && ItemPath(child, false).compare(selectPath, Qt::CaseInsensitive) == 0)
            setCurrentItem(child);
        AddSubFolders(child, folder + name + QLatin1Char('/'), selectPath);
    }
}

void CPhotoLibTree::SortChildren(HTREEITEM item)
{
    if (item->childCount() == 0)
        return;
    QList<QTreeWidgetItem*> children = item->takeChildren();
    std::stable_sort(children.begin(), children.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        const int orderA = GetItemOrder(a);
        const int orderB = GetItemOrder(b);
        if (orderA != orderB)
            return orderA < orderB;
        return CompareNamesNoCase(a->text(0), b->text(0)) < 0;
    });
    item->addChildren(children);
    for (QTreeWidgetItem* child : children)
        SortChildren(child);
}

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

BOOL CPhotoLibTree::GetSelectedPath(QString* out, BOOL withRoot) const
{
    HTREEITEM item = currentItem();
    if (!item) {
        *out = withRoot ? m_rootPath : QString();
        return 0;
    }
    return GetItemPath(item, out, withRoot);
}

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
    return item && item->text(0) == kRecycleFolderName;
}

HTREEITEM CPhotoLibTree::InsertFolderItem(const QString& text, HTREEITEM parent, HTREEITEM insertAfter,
                                          int image, int selectedImage)
{
    HTREEITEM item = NewItem(text, image, selectedImage);
    if (!parent) {
        addTopLevelItem(item);
        return item;
    }
    int index = parent->childCount();
    if (insertAfter && parent->indexOfChild(insertAfter) >= 0)
        index = parent->indexOfChild(insertAfter) + 1;
    // The bin stays last: a folder that would follow it goes before it, numbered after the folder there.
    if (index > 0 && index == parent->childCount() && IsRecycleBin(parent->child(index - 1)))
        --index;
    parent->insertChild(index, item);
    const int position = parent->indexOfChild(item);
    if (position > 0) {
        SetItemOrder(item, (GetItemOrder(parent->child(position - 1)) & 0xFFFF) + 1);
        WriteFolderOrder(item);
    }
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

BOOL CPhotoLibTree::WriteFolderOrder(HTREEITEM item)
{
    if (!item)
        return 0;
    if (!HasItemRecord(item))
        SetItemOrder(item, 0);
    return FolderOrderFile::Write(ItemPath(item, true), item->data(0, kOrderRole).toInt()) ? 1 : 0;
}

bool CPhotoLibTree::HasItemRecord(HTREEITEM item) const
{
    return item && item->data(0, kRecordRole).toBool();
}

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
    if (!first)
        return;
    HTREEITEM parent = first->parent();
    const int start = parent ? parent->indexOfChild(first) : indexOfTopLevelItem(first);
    const int count = parent ? parent->childCount() : topLevelItemCount();
    for (int i = start; i < count; ++i) {
        HTREEITEM item = parent ? parent->child(i) : topLevelItem(i);
        if (recurse && item->childCount() > 0)
            CountFolderPhotos(item->child(0), recurse, total, bytes);
        int photos = 0;
        const QDir dir(ItemPath(item, true));
        for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (!IsPictureFile(file.fileName()))
                continue;
            ++photos;
            if (total)
                ++*total;
            if (bytes)
                *bytes += file.size();
        }
        SetItemPhotoCount(item, photos);
    }
}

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

QString CPhotoLibTree::CountText(int own, int subtreeTotal)
{
    if (subtreeTotal < 0)
        return own == 0 ? QString() : QStringLiteral("(%1)").arg(own);
    if (own + subtreeTotal == 0)
        return QString();
    return QStringLiteral("(%1/%2)").arg(own).arg(subtreeTotal);
}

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

BOOL CPhotoLibTree::MoveFolder(HTREEITEM item, BOOL intoOrOut, BOOL up)
{
    if (!item || !item->parent() || IsRecycleBin(item))
        return false;
    HTREEITEM parent = item->parent();
    const int index = parent->indexOfChild(item);
    HTREEITEM newParent = parent;
    int newIndex = -1; // -1: last
    if (!intoOrOut && !up) {
        HTREEITEM next = parent->child(index + 1);
        if (!next || IsRecycleBin(next))
            return false; // the bin stays last
        newIndex = index + 1;
    } else if (intoOrOut && !up) {
        HTREEITEM next = parent->child(index + 1);
        if (!next || IsRecycleBin(next))
            return false; // the bin holds no folders
        newParent = next;
    } else if (!intoOrOut && up) {
        if (index == 0)
            return false;
        newIndex = index - 1;
    } else {
        HTREEITEM grandParent = parent->parent();
        if (!grandParent)
            return false;
        newParent = grandParent;
        newIndex = grandParent->indexOfChild(parent);
    }

    if (newParent != parent) {
        const QString source = WithoutSlash(ItemPath(item, true));
        const QString destination = ItemPath(newParent, true) + item->text(0);
        if (QFileInfo::exists(destination)) {
            AppMsgBox(window(),
                      QStringLiteral("移動先に同じ名前のフォルダが既に存在します。\n\n%1").arg(destination),
                      kProductTitle, MB_ICONEXCLAMATION);
            return false;
        }
        if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(destination).constData()) !=
            0) {
            QString error;
            GetSystemErrorText(errno, &error);
            AppMsgBox(window(), error.left(499), kProductTitle, MB_ICONEXCLAMATION);
            return false;
        }
    }

    setUpdatesEnabled(false);
    const bool wasExpanded = item->isExpanded();
    parent->takeChild(index);
    if (newParent == parent && newIndex > index)
        newIndex = index + 1; // positions shift after the take
    if (newIndex < 0 || newIndex > newParent->childCount())
        newParent->addChild(item);
    else
        newParent->insertChild(newIndex, item);
    // A bin under the new parent stays last.
    for (int i = 0; i < newParent->childCount() - 1; ++i) {
        if (IsRecycleBin(newParent->child(i))) {
            newParent->addChild(newParent->takeChild(i));
            break;
        }
    }
    item->setExpanded(wasExpanded);
    ExpandBranch(item, wasExpanded);
    newParent->setExpanded(true);
    setCurrentItem(item);
    scrollToItem(item);
    RenumberChildren(newParent);
    setUpdatesEnabled(true);

    if (newParent != parent)
        SaveWorkTypesBelow(ItemPath(item, true));
    return true;
}

void CPhotoLibTree::RenumberChildren(HTREEITEM parent)
{
    int number = 0;
    for (int i = 0; i < parent->childCount(); ++i) {
        HTREEITEM child = parent->child(i);
        if (IsRecycleBin(child))
            continue;
        const bool changed = HasItemRecord(child) ? GetItemOrder(child) != number : number > 0;
        if (changed) {
            SetItemOrder(child, number);
            WriteFolderOrder(child);
        }
        ++number;
    }
}

void CPhotoLibTree::SaveWorkTypesBelow(const QString& folder)
{
    // The work types of a photo follow its folder's place below the project folder.
    CProjectStore* store = m_pStore ? m_pStore : &g_projectStore;
    const QString projectFolder = store->GetFolder(true);
    if (projectFolder.isEmpty() || !IsSameOrInside(folder, projectFolder))
        return;
    const QString projectCanonical = CanonicalPath(projectFolder);
    CProjectBatch batch(*store);
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        const int index = store->FindPhoto(file.fileName());
        if (index < 0)
            continue;
        QString relFolder = CanonicalPath(file.absolutePath()).mid(projectCanonical.size());
        while (relFolder.startsWith(QLatin1Char('/')))
            relFolder.remove(0, 1);
        _PHOTODATA& photo = store->m_photos[index];
        store->SetWorkTypesFromPath(AppPaths::WithSlash(relFolder), &photo);
        store->SavePhoto(&photo);
    }
}

int CPhotoLibTree::NumberPhotosByFolder(HTREEITEM item, int firstNumber, QList<_PHOTODATA>& photos)
{
    QHash<QString, int> byName;
    for (int i = 0; i < photos.size(); ++i)
        byName.insert(photos[i].FileName.toCaseFolded(), i); // a name held twice maps to the last record
    if (item) {
        NumberFolder(item, firstNumber, byName, photos);
        NumberSubFolders(item, firstNumber + 1, byName, photos);
    }
    return int(photos.size());
}

void CPhotoLibTree::NumberFolder(HTREEITEM item, int number, const QHash<QString, int>& byName,
                                 QList<_PHOTODATA>& photos)
{
    const QStringList files = QDir(ItemPath(item, true)).entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : files) {
        const auto found = byName.constFind(name.toCaseFolded());
        if (found != byName.constEnd())
            photos[found.value()].FolderOrder = number;
    }
}

int CPhotoLibTree::NumberSubFolders(HTREEITEM item, int number, const QHash<QString, int>& byName,
                                    QList<_PHOTODATA>& photos)
{
    for (int i = 0; i < item->childCount(); ++i) {
        HTREEITEM child = item->child(i);
        if (IsRecycleBin(child))
            continue;
        NumberFolder(child, number, byName, photos);
        number = NumberSubFolders(child, number + 1, byName, photos);
    }
    return number;
}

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

int CPhotoLibTree::DropEffectAt(HTREEITEM item, const QStringList& files) const
{
    if (!item || files.isEmpty())
        return DropRules::DropNone;
    const QString projectFolder = (m_pStore ? m_pStore : &g_projectStore)->GetFolder(true);
    return DropRules::LibraryDropEffect(files.first(), ItemPath(item, true), g_appIni.UnsortedDir,
                                        projectFolder);
}

namespace {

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

int CPhotoLibTree::DragEffect(const QMimeData* data, const QPoint& pos, HTREEITEM* item)
{
    *item = itemAt(pos);
    const QStringList files = LocalFiles(data);
    if (!*item || files.isEmpty()) {
        SetDropHighlight(nullptr);
        return DropRules::DropNone;
    }
    const int effect = DropEffectAt(*item, files);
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
    if (effect == DropRules::DropNone) {
        event->ignore();
        return;
    }
    event->setDropAction(effect == DropRules::DropMove ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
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
    SetDropHighlight(nullptr);
    if (effect == DropRules::DropNone) {
        event->ignore();
        return;
    }
    event->setDropAction(effect == DropRules::DropMove ? Qt::MoveAction : Qt::CopyAction);
    event->accept();
    OnDropFiles(item, LocalFiles(event->mimeData()), effect == DropRules::DropCopy);
}

namespace {

HTREEITEM AsItem(CFolderTree::Item item)
{
    return static_cast<HTREEITEM>(const_cast<void*>(item));
}

} // namespace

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

namespace {

// Draws a folder's photo counts after its name.
class PhotoCountDelegate : public QStyledItemDelegate
{
public:
    explicit PhotoCountDelegate(CPhotoLibTree* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        QTreeWidgetItem* item = m_tree->itemFromIndex(index);
        if (!item)
            return;
        int subtree = -1;
        const int own = m_tree->GetPhotoCounts(item, &subtree);
        const QString text = CPhotoLibTree::CountText(own, subtree);
        if (text.isEmpty())
            return;
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QRect textRect = m_tree->style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, m_tree);
        const int left = textRect.left() + opt.fontMetrics.horizontalAdvance(opt.text) + 6;
        painter->save();
        painter->setPen(ColorFromRef(kPhotoCountColour));
        painter->drawText(
            QRect(left, option.rect.top(), qMax(0, option.rect.right() - left), option.rect.height()),
            Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        painter->restore();
    }

private:
    static constexpr COLORREF kPhotoCountColour = 0xFF0000; // blue
    CPhotoLibTree* m_tree;
};

} // namespace

void CPhotoLibTree::ShowPhotoCounts()
{
    setItemDelegate(new PhotoCountDelegate(this));
}
