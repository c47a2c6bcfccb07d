/*
 * Runs the photo commands of the main window against the right pane's list, the two folder trees
 * and the project store. The constructor ties command numbers and three frame hooks to the
 * methods, so control comes in through the frame. Imports work on the shared g_pendingImports
 * list: RunImport shows a dialog and selects the destination in its tree, then ImportPendingFiles
 * branches on the current tab and the branch reads the destination back from that tree. Tab and
 * tree item must therefore be set before the import starts. m_lastImported carries the imported
 * sources on to the clean-up of scanned files.
 */
#include "photocommandhandler.h"

#include "cviewer.h"
#include "panoramafiledlg.h"

#include "appmsgbox.h"
#include "apppaths.h"
#include "busyinput.h"
#include "commandids.h"
#include "filehelpers.h"
#include "imagefileinfo.h"
#include "imagehelpers.h"
#include "importsourcedlg.h"
#include "leftframe.h"
#include "mainframe.h"
#include "pendingimports.h"
#include "photoimporter.h"
#include "photolibtree.h"
#include "photowriteback.h"
#include "projectstore.h"
#include "qzimagelist.h"
#include "qztabctrl.h"
#include "rightframe.h"
#include "settings.h"
#include "twainimportdlg.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace {

// Callers copy the paths or row numbers out of these pointers before they change the list.
QList<QZImageListItem*> SelectedItems(QZImageList& list)
{
    QList<QZImageListItem*> items;
    list.GetSelectedItems(&items);
    return items;
}

} // namespace

// The frame becomes the QObject parent and so deletes the handler. The lambdas capture this and
// are valid only while the handler lives.
CPhotoCommandHandler::CPhotoCommandHandler(CMainFrame* frame) : QObject(frame), m_frame(frame)
{
    // The hook's int is dropped: ImportPendingFiles asks the frame for the current tab itself.
    frame->m_importPending = [this](int) { ImportPendingFiles(); };
    frame->m_movePending = [this](const QString& folder) { MovePendingPhotos(folder); };
    frame->m_setPendingCategory = [this](int tab) { SetPendingPhotosCategory(tab); };

    frame->RegisterCommand(ID_IMPORT_CAMERA, [this] { RunImport(0); });
    frame->RegisterCommand(ID_IMPORT_FOLDER, [this] { RunImport(1); });
    frame->RegisterCommand(ID_IMPORT_SCANNER, [this] { RunImport(2); });
    frame->RegisterCommand(ID_PHOTO_DELETE, [this] { DeleteSelected(); });
    frame->RegisterCommand(ID_PHOTO_VIEWER, [this] { ShowViewer(); });
    frame->RegisterCommand(ID_PHOTO_SUBMIT, [this] { SetFlag(CPhotoCommands::SubmitFlag, true); });
    frame->RegisterCommand(ID_PHOTO_UNSUBMIT, [this] { SetFlag(CPhotoCommands::SubmitFlag, false); });
    frame->RegisterCommand(ID_PHOTO_REPRESENTATIVE,
                           [this] { SetFlag(CPhotoCommands::RepresentativeFlag, true); });
    frame->RegisterCommand(ID_PHOTO_REPRESENTATIVE_CANCEL,
                           [this] { SetFlag(CPhotoCommands::RepresentativeFlag, false); });
    frame->RegisterCommand(ID_PHOTO_MOVE_UP, [this] { MoveSelectedPhoto(true); });
    frame->RegisterCommand(ID_PHOTO_MOVE_DOWN, [this] { MoveSelectedPhoto(false); });
    // The id is captured by value, because the loop variable is gone by the time the command runs.
    for (int id : {ID_EDIT_SELECT_ALL, ID_EDIT_SELECT_NONE, ID_EDIT_SELECT_INVERT})
        frame->RegisterCommand(id, [this, id] { SelectCommand(id); });
    frame->RegisterCommand(ID_WALLPAPER_CENTER, [this] { SetWallpaper(0); });
    frame->RegisterCommand(ID_WALLPAPER_TILE, [this] { SetWallpaper(1); });
    frame->RegisterCommand(ID_WALLPAPER_STRETCH, [this] { SetWallpaper(2); });
}

// ---- pending imports -------------------------------------------------------------------------

int CPhotoCommandHandler::ImportPendingFiles()
{
    // The library tab enters the photos in the project store with a category; the unsorted tab
    // copies them into a folder and needs no category.
    switch (m_frame->GetCurTab()) {
    case kTabLibrary:
        return AddPendingToProject();
    case kTabUnsorted:
        return CopyPendingToFolder();
    default:
        return 1;
    }
}

// A negative tab stands for the selected one; AddPendingToProject passes -1, while
// SetPendingPhotosCategory passes on the tab its hook received. Without a right pane or its tabs
// the category is empty.
QString CPhotoCommandHandler::CategoryOfCurrentTab(int tab) const
{
    const CRightFrame* right = m_frame->m_pRightFrame;
    if (!right || !right->m_wndTabs)
        return QString();
    const int count = right->m_wndTabs->count();
    if (tab < 0)
        tab = right->m_wndTabs->currentIndex();
    return TabCategory(tab, count, right->m_categories);
}

// Recounts just the tree's current item. A library tree is counted through the store; without a
// store it falls back to the folder count that the unsorted tree uses.
void CPhotoCommandHandler::RecountSelected(CPhotoLibTree* tree, bool library)
{
    QTreeWidgetItem* item = tree->currentItem();
    if (!item)
        return;
    if (library && m_frame->m_pStore)
        m_frame->m_pStore->CountTreePhotos(tree, item, 0, 0, nullptr, nullptr, nullptr, nullptr);
    else
        tree->CountFolderPhotos(item, 0, nullptr, nullptr);
    tree->viewport()->update();
}

// Leaves the list's last item as the only selected one and scrolls to it: with 12 items that is
// index 11. An empty list gives -1 and is left alone.
void CPhotoCommandHandler::FocusLastItem()
{
    QZImageList& list = m_frame->m_pRightFrame->m_wndList;
    const int last = list.GetItemCount() - 1;
    if (last < 0)
        return;
    list.SelectAll(0, 0);
    list.SetCurSel(last, 1);
    list.EnsureVisible(last);
    list.StartThread();
}

// The progress bar is still showing on return; FinishImport hides it, so the two belong together.
CPhotoImporter::Result CPhotoCommandHandler::ImportWithProgress(const ImportRun& run)
{
    const int total = int(g_pendingImports.size());
    CBusyInput busy(m_frame);
    m_frame->ShowProgress(true, 0, total);
    // Returning false asks the importer to stop. Once done equals total the answer is true without
    // asking for Escape, so a key pressed during the last photo does not turn a complete import
    // into a cancelled one: with 5 files, Escape counts at done 3 but not at done 5.
    CPhotoImporter::Result result = run([&](int done, int) {
        m_frame->StepProgress(done);
        return done == total || !busy.Cancelled();
    });
    m_frame->ShowStoreErrors();
    return result;
}

// Common end of both import branches, called after the new items are in the list, since
// FocusLastItem goes by the item count. The progress bar is hidden before the message box, which
// would otherwise hold it on screen until answered.
void CPhotoCommandHandler::FinishImport(CPhotoLibTree* tree, bool library,
                                        const CPhotoImporter::Result& result)
{
    RecountSelected(tree, library);
    if (result.imported > 0)
        FocusLastItem();
    m_frame->ShowProgress(false, 0, 0);
    m_frame->m_pRightFrame->update();
    // One message at the end: which files are missing, and where writing stopped the import.
    const QString message = CPhotoImporter::EndMessage(result, int(g_pendingImports.size()));
    if (!message.isEmpty())
        AppMsgBox(m_frame, message, QStringLiteral("写真取込"), MB_ICONEXCLAMATION);
}

// Returns 0 for a row outside 0 to GetPhotoCount() - 1 or without a store. Unlike the photo
// imports this run does not ask for Escape, and a file that fails does not stop the ones after it.
int CPhotoCommandHandler::ImportPendingRefDrawings(int photoRow)
{
    CProjectStore* store = m_frame->m_pStore;
    if (!store || photoRow < 0 || photoRow >= store->GetPhotoCount())
        return 0;
    QString subFolder;
    CPhotoLibTree& tree = m_frame->m_pLeftFrame->m_treeLibrary;
    if (tree.currentItem())
        tree.GetSelectedPath(&subFolder, 0);
    const int total = int(g_pendingImports.size());
    int added = 0;
    {
        CBusyInput busy(m_frame);
        m_frame->ShowProgress(true, 0, total);
        // The step is shown before the file is handled: three files step the bar through 0, 1 and
        // 2, then it is hidden.
        for (int i = 0; i < total; ++i) {
            m_frame->StepProgress(i);
            _PHOTOADD drawing;
            // A negative result means the drawing was not attached, so only results from 0 up are
            // counted.
            if (store->AddReference(g_pendingImports.at(i), subFolder, photoRow, &drawing) >= 0)
                ++added;
            m_frame->ShowStoreErrors();
        }
    }
    m_frame->ShowProgress(false, 0, 0);
    // The drawing counts of the photos change.
    m_frame->m_pRightFrame->m_wndList.viewport()->update();
    return added;
}

// With no current tree item the sub-folder stays empty and the import still runs, whereas
// CopyPendingToFolder refuses to start without a folder.
int CPhotoCommandHandler::AddPendingToProject()
{
    CProjectStore* store = m_frame->m_pStore;
    if (!store || !m_frame->m_pLeftFrame)
        return 0;
    CPhotoLibTree& tree = m_frame->m_pLeftFrame->m_treeLibrary;
    QString subFolder;
    if (tree.currentItem())
        tree.GetSelectedPath(&subFolder, 0);
    const QString category = CategoryOfCurrentTab(-1);
    const CPhotoImporter::Result result = ImportWithProgress([&](const CPhotoImporter::ProgressFn& progress) {
        return CPhotoImporter::AddToProject(store, g_pendingImports, subFolder, category, progress);
    });
    // Holds only what the importer reports as entries, so RunImport can tell the imported scans
    // from the ones to keep.
    m_lastImported.clear();
    QZImageList& list = m_frame->m_pRightFrame->m_wndList;
    for (const CPhotoImporter::Entry& entry : result.entries) {
        m_lastImported.append(entry.source);
        QZImageListItem item;
        item.path = entry.path;
        // userValue is the photo's row in the store. SetFlag, MoveSelectedPhoto and
        // SetPendingPhotosCategory find the record by it.
        item.userValue = entry.row;
        list.AddItem(&item, nullptr);
    }
    FinishImport(&tree, true, result);
    return result.imported;
}

// Needs a selected folder with a path that is not empty; otherwise it returns 0 before anything is
// copied and leaves m_lastImported as it was.
int CPhotoCommandHandler::CopyPendingToFolder()
{
    CProjectStore* store = m_frame->m_pStore;
    if (!store || !m_frame->m_pLeftFrame)
        return 0;
    CPhotoLibTree& tree = m_frame->m_pLeftFrame->m_treeUnsorted;
    QString dest;
    if (!tree.currentItem() || !tree.GetSelectedPath(&dest, 1) || dest.isEmpty())
        return 0;
    const CPhotoImporter::Result result = ImportWithProgress([&](const CPhotoImporter::ProgressFn& progress) {
        return CPhotoImporter::CopyToFolder(store, g_pendingImports, dest, progress, AppQuestion(m_frame));
    });
    m_lastImported.clear();
    QZImageList& list = m_frame->m_pRightFrame->m_wndList;
    for (const CPhotoImporter::Entry& entry : result.entries) {
        m_lastImported.append(entry.source);
        auto info = std::make_shared<_IMGFILEINFO>();
        GetImageFileInfo(entry.path, info.get(), 2);
        // An entry with code 2 may already have its item in the list. That item gets the new file
        // information and thumbnail in place, so the path is not listed twice. If the path is not
        // found, the entry is added like the others.
        const int existing = entry.code == 2 ? list.FindItem(entry.path) : -1;
        if (existing >= 0) {
            list.SetItemExtra(existing, info);
            list.ReloadThumbnail(existing);
            continue;
        }
        QZImageListItem item;
        item.path = entry.path;
        item.extra = info;
        list.AddItem(&item, nullptr);
    }
    FinishImport(&tree, false, result);
    return result.imported;
}

// Does nothing for an empty pending list, an empty folder name or a missing store. The tree
// selection plays no part: the destination is the folder passed in.
void CPhotoCommandHandler::MovePendingPhotos(const QString& folder)
{
    CProjectStore* store = m_frame->m_pStore;
    if (g_pendingImports.isEmpty() || !store || folder.isEmpty())
        return;
    CPhotoImporter::Result result;
    {
        CBusyInput busy(m_frame);
        // The loader thread is stopped first, because the files it reads thumbnails from are about
        // to change folders.
        m_frame->m_pRightFrame->m_wndList.ExitWaitThread(0);
        // Each move is committed on its own: a kill leaves every photo in one folder or the other.
        result = CPhotoImporter::MoveToFolder(store, g_pendingImports, folder);
    }
    m_frame->ShowStoreErrors();
    m_frame->m_pRightFrame->update();
    const QString message = CPhotoImporter::EndMessage(result, int(g_pendingImports.size()));
    if (!message.isEmpty())
        AppMsgBox(m_frame, message, QStringLiteral("写真移動"), MB_ICONEXCLAMATION);
    if (result.imported == 0)
        return;
    m_frame->ReloadCurrentFolder(false);
    CLeftFrame* left = m_frame->m_pLeftFrame;
    // The destination's path picks the tree to count, whichever tab is in front.
    left->CountTree(CProjectStore::IsUnsortedPath(folder) ? &left->m_treeUnsorted : &left->m_treeLibrary);
}

// Goes from pending path to list item to store row, so a photo that is not in the list is skipped.
void CPhotoCommandHandler::SetPendingPhotosCategory(int tab)
{
    CProjectStore* store = m_frame->m_pStore;
    if (!store)
        return;
    const QString category = CategoryOfCurrentTab(tab);
    QZImageList& list = m_frame->m_pRightFrame->m_wndList;
    int changed = 0;
    {
        CBusyInput busy(m_frame);
        for (const QString& path : std::as_const(g_pendingImports)) {
            const int index = list.FindItem(path);
            // A path that is not found becomes row -1 and fails the range check below, as does an
            // item without a valid store row.
            const int row = index >= 0 ? list.Item(index).userValue : -1;
            if (row < 0 || row >= store->GetPhotoCount())
                continue;
            // The category is changed on a copy. The store's row is replaced only after SavePhoto
            // succeeds, so a failed save leaves the record in memory as it was.
            _PHOTODATA photo = store->Photos().at(row);
            photo.Category = category;
            if (store->SavePhoto(&photo)) {
                store->UpdatePhoto(row, photo);
                ++changed;
            }
            m_frame->ShowStoreErrors();
        }
    }
    if (changed > 0)
        m_frame->ShowFolder(m_frame->GetSelectedFolder(kTabLibrary), -1);
    m_frame->m_pRightFrame->update();
}

// ---- import commands -------------------------------------------------------------------------

void CPhotoCommandHandler::RunImport(int source)
{
    // The search tab has no import folder of its own, so from there the dialog starts at the
    // unsorted folder.
    const QString start =
        m_frame->GetSelectedFolder(m_frame->GetCurTab() == kTabLibrary ? kTabLibrary : kTabUnsorted);
    QZImageList& list = m_frame->m_pRightFrame->m_wndList;
    int result;
    // Held in an optional so that the pause can end right after the dialog, before the import adds
    // items, and not at the end of the method.
    std::optional<QZImageList::LoaderPause> pause(std::in_place, &list);
    if (source == 2) {
        CTwainImportDlg dlg;
        dlg.m_szStartFolder = start;
        dlg.m_pStore = m_frame->m_pStore;
        result = dlg.DoModal();
    } else {
        CImportSourceDlg dlg;
        dlg.m_nFolderSource = source;
        dlg.m_szStartFolder = start;
        dlg.m_pStore = m_frame->m_pStore;
        result = dlg.DoModal();
    }
    pause.reset();
    if (result != IDOK)
        return;

    CLeftFrame* left = m_frame->m_pLeftFrame;
    // The destination comes from the g_importDest globals. The tab has to be switched first,
    // because ImportPendingFiles chooses between project and folder import by the current tab.
    const int tab = g_importDestUnsorted ? kTabUnsorted : kTabLibrary;
    if (m_frame->GetCurTab() != tab)
        left->SetTab(tab);
    CPhotoLibTree& tree = tab == kTabLibrary ? left->m_treeLibrary : left->m_treeUnsorted;
    // An empty destination folder means the root of the tree.
    QTreeWidgetItem* item = g_importDestFolder.isEmpty()
                                ? tree.RootItem()
                                : tree.FindItemByPath(tree.RootItem(), g_importDestFolder);
    if (!item && !tree.RootPath().isEmpty()) {
        // A folder made since the tree was filled (on the destination page or outside): fill it again.
        tree.LoadFolderTree(tree.RootPath(), QString(), 1);
        left->CountTree(&tree);
        item = tree.FindItemByPath(tree.RootItem(), g_importDestFolder);
    }
    if (!item) {
        // Never into another folder than the one chosen.
        AppMsgBox(m_frame, QStringLiteral("指定のフォルダは存在しないか、取込むことが出来ません。"),
                  QStringLiteral("写真取込"), MB_ICONEXCLAMATION);
        return;
    }
    // The selection is how the destination reaches the import: both branches read it from the
    // tree's current item.
    tree.setCurrentItem(item);
    // CopyPendingToFolder and AddPendingToProject can return before they clear this list. Cleared
    // here, it cannot name sources of an earlier import when the scanned files are deleted.
    m_lastImported.clear();
    ImportPendingFiles();
    if (source == 2)
        DeleteScannedFiles(m_lastImported);
}

// Files neither imported nor still on disk are dropped without a word. With a, b and c pending, a
// imported and c gone, a is deleted and b is returned and reported.
QStringList CPhotoCommandHandler::DeleteScannedFiles(const QStringList& imported)
{
    QStringList kept;
    for (const QString& file : std::as_const(g_pendingImports)) {
        if (imported.contains(file))
            ForceDeleteFile(file);
        else if (QFileInfo::exists(file))
            kept.append(file);
    }
    if (!kept.isEmpty()) {
        AppMsgBox(m_frame,
                  QStringLiteral("取り込めなかったスキャン画像は次のフォルダに残してあります。\n%1")
                      .arg(QDir::toNativeSeparators(AppPaths::WorkDir())),
                  QStringLiteral("写真取込"), MB_ICONEXCLAMATION);
    }
    return kept;
}

// ---- commands on the selected photos --------------------------------------------------------

void CPhotoCommandHandler::DeleteSelected()
{
    QZImageList& list = m_frame->m_pRightFrame->m_wndList;
    const QList<QZImageListItem*> items = SelectedItems(list);
    const QString caption = QStringLiteral("写真削除");
    if (items.isEmpty()) {
        AppMsgBox(m_frame, QStringLiteral("削除する写真を選択して下さい。"), caption, MB_ICONEXCLAMATION);
        return;
    }
    const QString question = items.size() == 1
                                 ? QStringLiteral("選択の写真を削除しますか？")
                                 : QStringLiteral("選択の %1枚の写真を削除しますか？").arg(items.size());
    if (AppMsgBox(m_frame, question, caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Paths are copied now, since deleting and reloading change the list behind the item pointers.
    QStringList paths;
    for (const QZImageListItem* item : items)
        paths.append(item->path);
    CProjectStore* store = m_frame->m_pStore;
    int deleted = 0;
    bool lastManaged = true;
    {
        CBusyInput busy(m_frame);
        list.ExitWaitThread(0);
        for (const QString& path : std::as_const(paths)) {
            lastManaged = CPhotoWriteBack::IsManagedPath(path) != 0;
            // The path decides per photo how it is deleted: managed files as project photos,
            // others as unsorted files. Without a store nothing is deleted and the count stays 0;
            // a failure does not end the loop.
            const bool ok = lastManaged ? store && store->DeletePhotoFile(path, 1, 0)
                                        : store && store->DeleteUnsortedFile(path, 0);
            deleted += ok ? 1 : 0;
            m_frame->ShowStoreErrors();
        }
    }
    if (deleted > 0) {
        CLeftFrame* left = m_frame->m_pLeftFrame;
        left->CountTree(lastManaged ? &left->m_treeLibrary : &left->m_treeUnsorted);
        m_frame->ReloadCurrentFolder(false);
    }
    m_frame->m_pRightFrame->update();
    list.setFocus();
}

// Acts on store rows, not on list positions. The message for an empty selection depends on the
// flag alone, so setting and clearing share it.
void CPhotoCommandHandler::SetFlag(CPhotoCommands::Flag flag, bool value)
{
    QZImageList& list = m_frame->m_pRightFrame->m_wndList;
    const QList<QZImageListItem*> items = SelectedItems(list);
    if (items.isEmpty()) {
        if (flag == CPhotoCommands::SubmitFlag)
            AppMsgBox(m_frame, QStringLiteral("提出・未提出を変更する写真を選択して下さい。"),
                      QStringLiteral("写真提出・未提出"), MB_ICONEXCLAMATION);
        else
            AppMsgBox(m_frame, QStringLiteral("代表写真を変更する写真を選択して下さい。"),
                      QStringLiteral("代表写真"), MB_ICONEXCLAMATION);
        return;
    }
    QList<int> rows;
    for (const QZImageListItem* item : items)
        rows.append(item->userValue);
    const int changed = CPhotoCommands::SetFlag(m_frame->m_pStore, rows, flag, value);
    // Setting repaints even when no photo changed; clearing repaints only after a change.
    if (changed > 0 || value)
        list.viewport()->update();
}

// Works in display positions, which GetItemAtPos turns into item indexes; the two need not be
// equal. Returns the number of swaps, 0 when nothing moved.
int CPhotoCommandHandler::MoveSelectedPhoto(bool up)
{
    QZImageList& list = m_frame->m_pRightFrame->m_wndList;
    if (list.GetSelectedCount() == 0) {
        AppMsgBox(m_frame, QStringLiteral("並び順を変更する写真を選択して下さい。"),
                  QStringLiteral("並び順変更"), MB_ICONEXCLAMATION);
        list.setFocus();
        return 0;
    }
    QList<bool> selected;
    for (int position = 0; position < list.GetItemCount(); ++position)
        selected.append(list.Item(list.GetItemAtPos(position)).selected != 0);
    const QList<QPair<int, int>> swaps = CPhotoCommands::MoveSelectionSwaps(selected, up);
    if (!swaps.isEmpty()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        list.ExitWaitThread(0);
        // The pairs must run in order, as each looks up its positions after the swaps before it.
        // Pair (1, 2) exchanges whatever items stand at positions 1 and 2 at that moment.
        for (const auto& [a, b] : swaps)
            list.SwapItems(list.GetItemAtPos(a), list.GetItemAtPos(b), 0);
        // Read after the swaps, so the rows are in the new display order that RenumberRows is to
        // store, together with the sort direction.
        QList<int> rows;
        for (int position = 0; position < list.GetItemCount(); ++position)
            rows.append(list.Item(list.GetItemAtPos(position)).userValue);
        int ascending = 1;
        m_frame->m_pRightFrame->m_wndList.GetSortOrder(&ascending);
        CPhotoCommands::RenumberRows(m_frame->m_pStore, rows, ascending != 0);
        QApplication::restoreOverrideCursor();
    }
    list.viewport()->update();
    list.setFocus();
    // The loader was stopped for the swaps; a single item whose state is not 1 is enough to start
    // it again.
    for (const QZImageListItem& item : list.Items()) {
        if (item.state != 1) {
            list.StartThread();
            break;
        }
    }
    return int(swaps.size());
}

void CPhotoCommandHandler::SelectCommand(int id)
{
    QZImageList& list = m_frame->m_pRightFrame->m_wndList;
    if (id == ID_EDIT_SELECT_ALL || id == ID_EDIT_SELECT_NONE) {
        list.SelectAll(id == ID_EDIT_SELECT_ALL ? 1 : 0, 1);
    } else {
        list.InvertSelection();
    }
    // Sent once after the whole change, for all three commands.
    list.NotifySelectionChanged();
}

void CPhotoCommandHandler::SetWallpaper(int style)
{
    QZImageList& list = m_frame->m_pRightFrame->m_wndList;
    if (list.GetItemCount() == 0) {
        AppMsgBox(m_frame, QStringLiteral("壁紙にする写真がありません。"), QString(), MB_ICONEXCLAMATION);
        return;
    }
    // The wallpaper is made from the focused item, not from the selection; a negative index means
    // there is none.
    QZImageListItem current;
    if (list.GetCurSel(&current) < 0) {
        AppMsgBox(m_frame, QStringLiteral("壁紙する写真を選択して下さい。"), QString(), MB_ICONEXCLAMATION);
        return;
    }
    if (!QFileInfo::exists(current.path)) {
        AppMsgBox(m_frame, QStringLiteral("選択のファイルが存在しませんでした。"), QString(),
                  MB_ICONEXCLAMATION);
        return;
    }
    const QString target = CPhotoCommands::WallpaperFilePath();
    // The image file is written before the desktop is touched, and a result below 1 ends the
    // command without a message here. If only the second step fails, the file stays and the
    // message names its path.
    if (CPhotoCommands::WriteWallpaperFile(current.path, target) < 1)
        return;
    if (!CPhotoCommands::ApplyWallpaper(target, style)) {
        AppMsgBox(
            m_frame,
            QStringLiteral(
                "このデスクトップには壁紙を設定できません。\n壁紙の画像は次のファイルに保存しました。\n%1")
                .arg(QDir::toNativeSeparators(target)),
            QString(), MB_ICONEXCLAMATION);
    }
}

void CPhotoCommandHandler::ShowViewer()
{
    CViewer::ShowList(&m_frame->m_pRightFrame->m_wndList, m_frame);
}

// Only result 1 leads to an import. No tab or folder is chosen here, so the panorama goes where
// the current tab and its tree point. The number imported is dropped in favour of the maker's
// result.
int CPhotoCommandHandler::MakePanorama(const QStringList& photos)
{
    const int result = MakePanoramaForImport(photos);
    if (result == 1)
        ImportPendingFiles();
    return result;
}
