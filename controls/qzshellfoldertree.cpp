/*
 * Fills a folder tree lazily: a folder's children are read from disk when its item is expanded,
 * and each item carries its path as data. User expansion and SelectPath both end in
 * OnItemExpanded, which drops the old children and calls FillFolder; InsertSubfolders then builds
 * the new items. Item pointers below a folder therefore become invalid when it is expanded again.
 * The m_filling flag keeps OnItemExpanded from being entered a second time while it works.
 */
#include "qzshellfoldertree.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileIconProvider>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kRemovableRole = Qt::UserRole + 1;

// Folders that are never listed: the system's pseudo file systems and the desktop's trash.
bool IsHiddenSystemFolder(const QString& path)
{
    // These are compared as whole paths, so a folder such as /home/u/proc is still listed.
    static const QStringList systemFolders = {QStringLiteral("/proc"), QStringLiteral("/sys"),
                                              QStringLiteral("/dev")};
    if (systemFolders.contains(path))
        return true;
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    return path == trash;
}

bool HasSubfolder(const QString& path)
{
    // The filter matches the one in InsertSubfolders, so hidden folders count here as well.
    // Reading stops at the first hit, which keeps the probe cheap for large folders.
    QDirIterator it(path, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    return it.hasNext();
}

QStringList SplitComponents(const QString& path)
{
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// The number of leading components of path that equal those of folder, or -1 when folder is not
// an ancestor of path (or path itself).
int CommonComponents(const QString& folder, const QString& path)
{
    const QStringList a = SplitComponents(folder);
    const QStringList b = SplitComponents(path);
    // Comparing whole components rather than text keeps /home/user from matching /home/username.
    // The root splits into no components and so gives 0, a match for every absolute path but the
    // weakest one.
    if (a.size() > b.size())
        return -1;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i] != b[i])
            return -1;
    }
    return int(a.size());
}

} // namespace

QZShellFolderTree::QZShellFolderTree(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMinimumWidth(200);
    connect(this, &QTreeWidget::itemExpanded, this, &QZShellFolderTree::OnItemExpanded);
    InitImageList();
}

BOOL QZShellFolderTree::InitImageList()
{
    QFileIconProvider provider;
    m_folderIcon = provider.icon(QFileIconProvider::Folder);
    m_driveIcon = provider.icon(QFileIconProvider::Drive);
    m_homeIcon = style()->standardIcon(QStyle::SP_DirHomeIcon);
    m_rootIcon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    setIconSize(QSize(16, 16));
    // With uniform heights the view measures one row for all, which holds because the style sheet
    // below fixes every item at 18 pixels.
    setUniformRowHeights(true);
    setIndentation(16);
    setStyleSheet(QStringLiteral("QTreeView::item { height: 18px; }"));
    return 1;
}

QStringList QZShellFolderTree::RemovableVolumes()
{
    QStringList volumes;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        if (!volume.isValid() || !volume.isReady())
            continue;
        const QString root = volume.rootPath();
        // The closing slash in each prefix means that only mounts below these folders count; a
        // volume mounted on /mnt itself is left out.
        if (root.startsWith(QLatin1String("/media/")) || root.startsWith(QLatin1String("/run/media/")) ||
            root.startsWith(QLatin1String("/mnt/")))
            volumes.append(root);
    }
    volumes.sort();
    return volumes;
}

// The new item belongs to nobody until the caller inserts it into the tree.
QTreeWidgetItem* QZShellFolderTree::NewItem(const QString& path, const QString& text, FolderKind kind)
{
    const bool removable = kind == FolderKind::RemovableVolume;
    auto* item = new QTreeWidgetItem;
    item->setText(0, text);
    item->setData(0, kPathRole, path);
    item->setData(0, kRemovableRole, removable);
    item->setIcon(0, removable ? m_driveIcon : m_folderIcon);
    // A removable volume is not probed until the user opens it.
    const bool children = removable || HasSubfolder(path);
    // The item has no children yet, so the arrow must be forced on for the user to be able to open
    // it. The guess may be too generous, as with a folder whose only subfolder is the trash;
    // FillFolder removes the arrow once the listing turns out empty.
    item->setChildIndicatorPolicy(children ? QTreeWidgetItem::ShowIndicator
                                           : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return item;
}

bool QZShellFolderTree::IsListedFolder(const QString& path) const
{
    return !IsHiddenSystemFolder(path);
}

// Collects the new items first and inserts them in one call, then returns their number. An empty
// folder name stands for the top level: home, root, then the removable volumes in path order.
int QZShellFolderTree::InsertSubfolders(const QString& folder, QTreeWidgetItem* parent,
                                        QTreeWidgetItem* insertAfter)
{
    QList<QTreeWidgetItem*> items;
    if (folder.isEmpty()) {
        QTreeWidgetItem* home = NewItem(QDir::homePath(), QStringLiteral("ホーム"), FolderKind::Plain);
        home->setIcon(0, m_homeIcon);
        items.append(home);
        QTreeWidgetItem* root =
            NewItem(QStringLiteral("/"), QStringLiteral("ファイルシステム"), FolderKind::Plain);
        root->setIcon(0, m_rootIcon);
        items.append(root);
        for (const QString& volume : RemovableVolumes()) {
            QString name = QStorageInfo(volume).displayName();
            // A volume without a label may report its mount point as its name; the last path
            // component is shorter, so /media/u/USB is shown as USB.
            if (name.isEmpty() || name == volume)
                name = QDir(volume).dirName();
            items.append(NewItem(volume, name, FolderKind::RemovableVolume));
        }
    } else {
        const QDir dir(folder);
        const QStringList names =
            dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
        for (const QString& name : names) {
            const QString path = dir.absoluteFilePath(name);
            if (IsListedFolder(path))
                items.append(NewItem(path, name, FolderKind::Plain));
        }
    }
    if (parent) {
        // New items go directly behind insertAfter: if that is child 1, they start at index 2.
        // Without it they are appended.
        int index = insertAfter ? parent->indexOfChild(insertAfter) + 1 : parent->childCount();
        parent->insertChildren(index < 0 ? parent->childCount() : index, items);
    } else {
        int index = insertAfter ? indexOfTopLevelItem(insertAfter) + 1 : topLevelItemCount();
        insertTopLevelItems(index < 0 ? topLevelItemCount() : index, items);
    }
    return int(items.size());
}

BOOL QZShellFolderTree::FillFolder(const QString& folder, QTreeWidgetItem* parent,
                                   QTreeWidgetItem* insertAfter, BOOL reset)
{
    setUpdatesEnabled(false);
    // clear() deletes every item, so a call with reset must not pass a parent or insertAfter from
    // this tree.
    if (reset)
        clear();
    // Without a parent the top level is listed, whatever folder says.
    const QString listed = parent ? folder : QString();
    const int count = InsertSubfolders(listed, parent, insertAfter);
    if (count == 0 && parent)
        parent->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicator);
    if (reset && topLevelItemCount() > 0)
        setCurrentItem(topLevelItem(0));
    setUpdatesEnabled(true);
    return 1;
}

void QZShellFolderTree::OnItemExpanded(QTreeWidgetItem* item)
{
    if (m_filling)
        return;
    // Every expansion lists the folder afresh.
    m_filling = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // takeChildren only detaches the items, so they have to be deleted here.
    qDeleteAll(item->takeChildren());
    FillFolder(GetItemPath(item), item, nullptr, 0);
    QApplication::restoreOverrideCursor();
    m_filling = false;
}

QString QZShellFolderTree::GetItemPath(const QTreeWidgetItem* item) const
{
    return item ? item->data(0, kPathRole).toString() : QString();
}

QTreeWidgetItem* QZShellFolderTree::GetSelectedPath(QString* out) const
{
    QTreeWidgetItem* item = currentItem();
    // The current item can be unselected, for instance after a Ctrl+click on it, and then does not
    // count as the choice.
    if (!item || !item->isSelected())
        return nullptr;
    if (out)
        *out = GetItemPath(item);
    return item;
}

// Makes sure the children of item are listed, then looks for one by folder name. An exact match
// wins; otherwise the first match ignoring case is returned, or null.
QTreeWidgetItem* QZShellFolderTree::FindChild(QTreeWidgetItem* item, const QString& name)
{
    // Expanding emits itemExpanded, which runs OnItemExpanded before setExpanded returns. An item
    // already expanded sends no signal, so an empty one is listed again by hand.
    if (!item->isExpanded())
        item->setExpanded(true); // fills it
    else if (item->childCount() == 0)
        OnItemExpanded(item);
    QTreeWidgetItem* caseless = nullptr;
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        const QString childName = QFileInfo(GetItemPath(child)).fileName();
        if (childName == name)
            return child;
        if (!caseless && childName.compare(name, Qt::CaseInsensitive) == 0)
            caseless = child;
    }
    return caseless;
}

QTreeWidgetItem* QZShellFolderTree::SelectPath(const QString& path, BOOL select)
{
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1String("//")))
        return nullptr;
    const QString target = QDir::cleanPath(path);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The top-level folder nearest to the path: a volume or the home folder before the root.
    QTreeWidgetItem* start = nullptr;
    // Starting at -1 lets the root, which matches with 0 components, be chosen when nothing closer
    // fits. For /home/u/docs a home of /home/u matches 2 and wins, leaving only docs to search
    // for.
    int matched = -1;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        const int common = CommonComponents(GetItemPath(topLevelItem(i)), target);
        if (common > matched) {
            matched = common;
            start = topLevelItem(i);
        }
    }
    QTreeWidgetItem* found = start;
    if (start) {
        const QStringList rest = SplitComponents(target).mid(matched);
        for (const QString& name : rest) {
            found = FindChild(found, name);
            // A missing component makes the result null and leaves the selection alone, but
            // folders opened on the way stay open.
            if (!found)
                break;
        }
    }
    QApplication::restoreOverrideCursor();
    if (select && found)
        setCurrentItem(found);
    if (QTreeWidgetItem* current = currentItem())
        scrollToItem(current);
    return found;
}
