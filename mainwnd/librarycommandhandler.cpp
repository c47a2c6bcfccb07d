/*
 * Runs the dialogs for searching, moving and classifying photos, then brings the trees, tabs and
 * photo list into line with the result. Search results pass through the frame to the search tab,
 * and the jump leads from there back to a folder in one of the trees. Moves travel through the
 * shared g_pendingImports list, which must be filled before MovePendingPhotos is called. Tree
 * selections are changed with signals blocked, so the explicit reload that follows does the
 * loading.
 */
#include "librarycommandhandler.h"

#include "appmsgbox.h"
#include "apppaths.h"
#include "categoryeditdlg.h"
#include "commandids.h"
#include "filehelpers.h"
#include "leftframe.h"
#include "mainframe.h"
#include "pendingimports.h"
#include "photolibtree.h"
#include "photomovedlg.h"
#include "photosearchdlg.h"
#include "projectstore.h"
#include "qzimagelist.h"
#include "qztabctrl.h"
#include "rightframe.h"
#include "settings.h"
#include "worktypemasterdlg.h"

#include <QFileInfo>
#include <algorithm>

namespace {

// Must equal the index at which CLeftFrame::AddSearchTab inserts its tab.
constexpr int kTabSearch = 2;

// The folder of a path below a tree's root, relative to it with a trailing '/' ("" for the root); false
// when the path is not inside the root.
bool RelativeLibraryFolder(const QString& folder, const QString& root, QString* relative)
{
    // Both paths are compared with a closing slash, so the root C:/lib does not match C:/library.
    // For C:/lib and C:/lib/a/b the result is "a/b/". On false the output is left untouched.
    const QString base = AppPaths::WithSlash(root);
    const QString path = AppPaths::WithSlash(folder);
    if (base.size() <= 1 || !path.startsWith(base))
        return false;
    *relative = path.mid(base.size());
    return true;
}

} // namespace

// The frame is the QObject parent and deletes this handler. The registered lambdas hold this, so
// the handler must live as long as they can be called.
CLibraryCommandHandler::CLibraryCommandHandler(CMainFrame* frame) : QObject(frame), m_frame(frame)
{
    frame->RegisterCommand(ID_PHOTO_SEARCH, [this] { RunPhotoSearch(); });
    frame->RegisterCommand(ID_SEARCH_JUMP, [this] { JumpToResultFolder(); });
    frame->RegisterCommand(ID_PHOTO_MOVE, [this] { MoveSelectedPhotos(); });
    frame->RegisterCommand(ID_FOLDER_FROM_MASTER, [this] { EditWorkTypeMaster(); });
    frame->RegisterCommand(ID_FOLDER_CATEGORIES, [this] { EditCategories(); });
}

int CLibraryCommandHandler::RunPhotoSearch()
{
    CPhotoSearchDlg dlg(m_frame);
    // A store that is not loaded is passed as null.
    dlg.m_pStore = m_frame->m_pStore && m_frame->m_pStore->m_bLoaded ? m_frame->m_pStore : nullptr;
    dlg.m_szLibraryFolder = m_frame->GetSelectedFolder(kTabLibrary);
    dlg.m_szUnsortedFolder = m_frame->GetSelectedFolder(kTabUnsorted);
    dlg.m_nPlace = m_frame->GetCurTab() == kTabUnsorted ? 2 : 1;
    // The dialog fills a list of its own: a search that finds nothing leaves the last results alone.
    QList<PhotoSearchResult> results;
    int place = 0;
    dlg.m_pResults = &results;
    dlg.m_pSearchPlace = &place;
    // Lasts until the method returns, so it covers the switch to the results as well as the
    // dialog.
    QZImageList::LoaderPause pause(&m_frame->m_pRightFrame->m_wndList);
    if (dlg.DoModal() != IDOK)
        return 0;
    // Stored before SetTab, because switching to the search tab asks the frame to show the results
    // immediately.
    m_frame->m_SearchResults = results;
    m_frame->m_nSearchPlace = place;
    CLeftFrame* left = m_frame->m_pLeftFrame;
    left->AddSearchTab();
    m_frame->ClearPhotoList();
    left->m_nLastTab = -1;
    left->SetTab(kTabSearch);
    return int(results.size());
}

void CLibraryCommandHandler::JumpToResultFolder()
{
    if (m_frame->GetCurTab() != kTabSearch)
        return;
    QZImageList& list = m_frame->m_pRightFrame->m_wndList;
    QZImageListItem focused;
    // The item is copied out, since SetTab below replaces the contents of the list.
    if (list.GetCurSel(&focused) < 0) {
        AppMsgBox(m_frame, QStringLiteral("対象の写真を選択して下さい。"), QStringLiteral("写真検索"),
                  MB_ICONEXCLAMATION);
        return;
    }
    const QString path = focused.path;
    QString folder, name;
    SplitFolderAndName(path, &folder, &name);
    CLeftFrame* left = m_frame->m_pLeftFrame;
    const bool managed = m_frame->IsManagedPath(path) != 0;
    CPhotoLibTree& tree = managed ? left->m_treeLibrary : left->m_treeUnsorted;
    QString relative;
    QTreeWidgetItem* item = nullptr;
    // An empty relative path is the root itself, so the search by path is used just for folders
    // below it.
    if (RelativeLibraryFolder(folder, tree.RootPath(), &relative))
        item = relative.isEmpty() ? tree.RootItem() : tree.FindItemByPath(tree.RootItem(), relative);
    if (!item) {
        AppMsgBox(m_frame, QStringLiteral("写真のフォルダが見つかりませんでした。"),
                  QStringLiteral("写真検索"), MB_ICONEXCLAMATION);
        return;
    }
    {
        const QSignalBlocker block(&tree);
        tree.setCurrentItem(item);
        tree.scrollToItem(item);
    }
    if (managed) {
        // The library tab shows the folder through its category filter: every category is shown.
        const QSignalBlocker block(m_frame->m_pRightFrame->m_wndTabs);
        m_frame->m_pRightFrame->m_wndTabs->setCurrentIndex(0);
    }
    // Makes SwitchTab show the folder even when it is the one shown last.
    left->m_nLastTab = -1;
    left->SetTab(managed ? kTabLibrary : kTabUnsorted);
    const int index = list.FindItem(path);
    // If the photo is not in the refilled list, its folder stays open without a new focus.
    if (index < 0)
        return;
    // The old selection is cleared first so that the found photo is the one selected.
    list.SelectAll(0, 0);
    list.SetCurSel(index, 1);
    list.EnsureVisible(index);
}

void CLibraryCommandHandler::MoveSelectedPhotos()
{
    const int tab = m_frame->GetCurTab();
    if (tab == kTabSearch)
        return; // results may come from both areas: no one destination area
    QZImageList& list = m_frame->m_pRightFrame->m_wndList;
    QStringList paths;
    for (int position = 0; position < list.GetItemCount(); ++position) {
        // The loop runs over display positions and GetItemAtPos turns each into an item index, so
        // the paths keep the order seen on screen.
        const QZImageListItem& item = list.Item(list.GetItemAtPos(position));
        if (item.selected)
            paths << item.path;
    }
    const QString caption = QStringLiteral("写真移動");
    if (paths.isEmpty()) {
        AppMsgBox(m_frame, QStringLiteral("移動する写真を選択して下さい。"), caption, MB_ICONEXCLAMATION);
        return;
    }
    CPhotoMoveDlg dlg(m_frame);
    dlg.m_pStore = m_frame->m_pStore;
    dlg.m_nMode = tab == kTabUnsorted ? 1 : 0;
    {
        // The inner block ends the pause before the move starts.
        QZImageList::LoaderPause pause(&list);
        if (dlg.DoModal() != IDOK)
            return;
    }
    QString folder = dlg.m_szFolderPath;
    if (!FolderExists(folder)) {
        AppMsgBox(m_frame, QStringLiteral("選択のフォルダは存在しませんでした。"), caption,
                  MB_ICONEXCLAMATION);
        return;
    }
    // Photos already in the chosen folder stay as they are.
    paths.removeIf([&](const QString& path) {
        QString from, name;
        SplitFolderAndName(path, &from, &name);
        return IsSameFolder(from, folder);
    });
    if (paths.isEmpty())
        return;
    RemoveBackslash(folder);
    // MovePendingPhotos receives only the folder and takes the files from this list. The local
    // copy is kept for the check afterwards.
    g_pendingImports = paths;
    m_frame->MovePendingPhotos(folder);
    CLeftFrame* left = m_frame->m_pLeftFrame;
    left->CountTree(tab == kTabLibrary ? &left->m_treeLibrary : &left->m_treeUnsorted);
    // A photo that could not move stays where it was.
    const qsizetype failed = std::count_if(paths.cbegin(), paths.cend(),
                                           [](const QString& path) { return QFileInfo::exists(path); });
    if (failed > 0)
        AppMsgBox(m_frame, QStringLiteral("%1枚の写真を移動できませんでした。").arg(failed), caption,
                  MB_ICONEXCLAMATION);
}

void CLibraryCommandHandler::EditWorkTypeMaster()
{
    CLeftFrame* left = m_frame->m_pLeftFrame;
    CPhotoLibTree& tree = left->m_treeLibrary;
    QString kept;
    // The path relative to the root is kept because reloading replaces the tree's items; it is
    // used to select the same folder again.
    const bool selected = tree.currentItem() && tree.GetSelectedPath(&kept, 0);
    CWorkTypeMasterDlg dlg(m_frame);
    dlg.m_pStore = m_frame->m_pStore;
    // Without a store the dialog still opens, but there is no project folder to reload the tree
    // from.
    if (dlg.DoModal() != IDOK || !m_frame->m_pStore)
        return;
    {
        const QSignalBlocker block(&tree);
        tree.LoadFolderTree(m_frame->m_pStore->GetFolder(true), selected ? kept : QString(), 1);
    }
    left->CountTree(&tree);
    if (QTreeWidgetItem* root = tree.RootItem())
        root->setExpanded(true);
    // The other tabs do not list library folders, so their photos need no reload.
    if (m_frame->GetCurTab() == kTabLibrary)
        m_frame->ReloadCurrentFolder(false);
}

void CLibraryCommandHandler::EditCategories()
{
    CProjectStore* store = m_frame->m_pStore;
    QStringList names, shortNames;
    // When the project has no categories of its own, or there is no store, the dialog starts from
    // the list LoadPhotoCategories gives.
    if (!store || store->ReadCategories(names, shortNames) <= 0)
        LoadPhotoCategories(0, names, shortNames);
    CCategoryEditDlg dlg(m_frame);
    dlg.m_pStore = store;
    dlg.SetCategoryArrays(names, shortNames);
    if (dlg.DoModal() != IDOK)
        return;
    // The category tabs filter the photo list, so they are rebuilt before the refresh.
    m_frame->m_pRightFrame->FillCategoryTabs();
    m_frame->RefreshAll();
}
