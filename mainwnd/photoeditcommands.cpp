/*
 * Collects the photos to edit from the right pane's list, hands their paths to a modal dialog and
 * turns the files it wrote into Result entries. A photo's position in that path list ties
 * everything together: the dialogs report it as the source, and WriteBack uses it to find both the
 * photo and its list index. WriteBack then stops the thumbnail loader, updates records and
 * thumbnails through the frame, and refreshes the tree counts, list, status line and preview in
 * that order.
 */
#include "photoeditcommands.h"

#include "photocorrectdlg.h"
#include "photoprocessdlg.h"
#include "photoresizedlg.h"

#include "appmsgbox.h"
#include "commandids.h"
#include "filehelpers.h"
#include "leftframe.h"
#include "mainframe.h"
#include "photoeditrules.h"
#include "photolibtree.h"
#include "photowriteback.h"
#include "projectstore.h"
#include "qzimagelist.h"
#include "rightframe.h"
#include "settings.h"

#include <QApplication>
#include <QFileInfo>
#include <optional>

namespace {

// The photo's folder relative to the project folder (managed) or to the unsorted root, with '/'.
QString RelativeEditFolder(const QString& photo, bool managed, const CProjectStore* store)
{
    // For root /p/photo and a photo in /p/photo/a/b the remainder is "/a/b", which becomes "a/b/".
    // Both sides are made canonical first, because the remainder is cut off by the length of the
    // root.
    const QString root = managed ? (store ? store->GetFolder(true) : QString()) : g_appIni.UnsortedDir;
    QString folder, name;
    SplitFolderAndName(photo, &folder, &name);
    const QString canonicalRoot = CanonicalPath(root);
    const QString canonicalFolder = CanonicalPath(folder);
    // A folder outside the root and the root itself both give an empty string, which
    // WriteBackEditedPhoto takes as the top folder.
    if (canonicalRoot.isEmpty() || !IsSameOrInside(canonicalFolder, canonicalRoot))
        return QString();
    QString relative = canonicalFolder.mid(canonicalRoot.size());
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    if (!relative.isEmpty())
        AddBackslash(relative);
    return relative;
}

// The two result lists of the correction and resize dialogs, overwritten files first.
template <class Dialog> std::vector<CPhotoEditCommands::Result> ResultsOf(const Dialog& dialog)
{
    // Each file list has a parallel index list that must be at least as long; its values are
    // positions in the dialog's m_paths and become Result::source.
    std::vector<CPhotoEditCommands::Result> results;
    for (int i = 0; i < dialog.m_overwritten.size(); ++i)
        results.push_back({dialog.m_overwritten.at(i), dialog.m_overwrittenIndex[size_t(i)], false});
    for (int i = 0; i < dialog.m_newFiles.size(); ++i)
        results.push_back({dialog.m_newFiles.at(i), dialog.m_newFileIndex[size_t(i)], true});
    return results;
}

} // namespace

// The frame is the QObject parent and so owns this object. The handlers capture this and rely on
// that shared lifetime.
CPhotoEditCommands::CPhotoEditCommands(CMainFrame* frame) : QObject(frame), m_frame(frame)
{
    frame->RegisterCommand(ID_PHOTO_COLOR_CORRECT, [this] { CorrectPhotos(); });
    frame->RegisterCommand(ID_PHOTO_PROCESS, [this] { ProcessPhoto(); });
    frame->RegisterCommand(ID_PHOTO_RESIZE, [this] { ResizePhotos(); });
}

// Appends to both outputs in step, so they must come in empty: the position in paths is later used
// as the index into indexes.
bool CPhotoEditCommands::ChosenPhotos(const QString& caption, const QString& emptyText,
                                      const QString& noneText, QStringList* paths, std::vector<int>* indexes)
{
    QZImageList& list = m_frame->m_pRightFrame->m_wndList;
    if (list.GetItemCount() == 0) {
        AppMsgBox(m_frame, emptyText, caption, MB_ICONEXCLAMATION);
        return false;
    }
    QList<QZImageListItem*> selected;
    list.GetSelectedItems(&selected);
    for (const QZImageListItem* item : std::as_const(selected)) {
        paths->append(item->path);
        indexes->push_back(item->id);
    }
    // With nothing selected the focused photo stands in; a negative index means there is no
    // focused photo either, which has its own message.
    if (paths->isEmpty()) {
        QString path;
        const int index = m_frame->m_pRightFrame->GetCurrentPhotoPath(&path);
        if (index < 0) {
            AppMsgBox(m_frame, noneText, caption, MB_ICONEXCLAMATION);
            return false;
        }
        paths->append(path);
        indexes->push_back(index);
    }
    return true;
}

// The dialog's return value is not looked at. Its result lists alone decide what is written back,
// and empty lists make WriteBack return at once.
void CPhotoEditCommands::CorrectPhotos()
{
    QStringList photos;
    std::vector<int> indexes;
    if (!ChosenPhotos(QStringLiteral("写真補正"), QStringLiteral("補正する写真がありません。"),
                      QStringLiteral("補正する写真を選択して下さい。"), &photos, &indexes))
        return;
    CPhotoCorrectDlg dialog(m_frame);
    dialog.m_paths = photos;
    dialog.DoModal();
    WriteBack(photos, indexes, ResultsOf(dialog));
}

void CPhotoEditCommands::ProcessPhoto()
{
    // One photo: the focused one, whatever else is selected.
    const QString caption = QStringLiteral("写真加工");
    CRightFrame* right = m_frame->m_pRightFrame;
    if (right->m_wndList.GetItemCount() == 0) {
        AppMsgBox(m_frame, QStringLiteral("加工する写真がありません。"), caption, MB_ICONEXCLAMATION);
        return;
    }
    QString photo;
    const int index = right->GetCurrentPhotoPath(&photo);
    if (index < 0) {
        AppMsgBox(m_frame, QStringLiteral("加工する写真を選択して下さい。"), caption, MB_ICONEXCLAMATION);
        return;
    }
    CPhotoProcessDlg dialog(m_frame);
    dialog.m_strPath = photo;
    dialog.m_projectFolder = ProjectFolder();
    // Both tests are needed: a dialog closed with OK may still have saved nothing, which leaves
    // the path empty.
    if (dialog.DoModal() != CPhotoProcessDlg::kOk || dialog.m_strSavedPath.isEmpty())
        return;
    // The photo list has one entry, so the source is position 0; a file saved elsewhere counts as
    // new, otherwise the photo itself was overwritten.
    WriteBack({photo}, {index}, {{dialog.m_strSavedPath, 0, dialog.m_bSavedElsewhere != 0}});
}

void CPhotoEditCommands::ResizePhotos()
{
    QStringList photos;
    std::vector<int> indexes;
    if (!ChosenPhotos(QStringLiteral("サイズ変更"), QStringLiteral("サイズ変更する写真がありません。"),
                      QStringLiteral("サイズ変更する写真を選択して下さい。"), &photos, &indexes))
        return;
    QZImageList& list = m_frame->m_pRightFrame->m_wndList;
    CPhotoResizeDlg dialog(m_frame);
    dialog.m_paths = photos;
    dialog.m_projectFolder = ProjectFolder();
    // The loader reads the same picture files that the dialog may rewrite, so it is held for as
    // long as the dialog is open and released before WriteBack ends it.
    list.SuspendLoadThread();
    dialog.DoModal();
    list.ResumeLoadThread();
    WriteBack(photos, indexes, ResultsOf(dialog));
}

QString CPhotoEditCommands::ProjectFolder() const
{
    return m_frame->m_pStore ? m_frame->m_pStore->GetFolder(true) : QString();
}

int CPhotoEditCommands::WriteBack(const QStringList& photos, const std::vector<int>& listIndexes,
                                  const std::vector<Result>& results)
{
    // Leaves before the cursor and the loader are touched, so a cancelled dialog costs no reload
    // or redraw.
    if (results.empty())
        return 0;
    QZImageList& list = m_frame->m_pRightFrame->m_wndList;
    CProjectStore* store = m_frame->m_pStore;
    int written = 0;
    bool anyNew = false;
    bool lastManaged = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Items and thumbnails change below, so the loader is ended first; afterwards the folder is
    // reloaded or the thread is started again.
    list.ExitWaitThread(0);
    for (const Result& result : results) {
        // Result::source starts as -1, so an entry that was never tied to a photo is dropped here.
        if (result.source < 0 || result.source >= photos.size())
            continue;
        const QString& photo = photos.at(result.source);
        const int listIndex = listIndexes[size_t(result.source)];
        const bool managed = CPhotoWriteBack::IsManagedPath(photo) != 0;
        // The last valid result decides which tree is counted again.
        lastManaged = managed;
        if (!result.isNew) {
            // No subfolder tells the frame that the file of this list item was overwritten.
            written += m_frame->WriteBackEditedPhoto(result.file, listIndex, std::nullopt, managed);
            continue;
        }
        // A new managed file needs the store row of its source photo, not its list position: list
        // item 4 with userValue 17 passes 17. An unsorted photo keeps its list index.
        int index = listIndex;
        if (managed) {
            QZImageListItem item;
            index = list.GetItem(listIndex, &item) >= 0 ? item.userValue : -1;
        }
        const int ok = m_frame->WriteBackEditedPhoto(result.file, index,
                                                     RelativeEditFolder(photo, managed, store), managed);
        written += ok;
        anyNew = anyNew || ok;
        // Done whether or not the registration succeeded, but only after WriteBackEditedPhoto has
        // had the file.
        PhotoEditRules::RemoveEditedFileFolder(result.file);
    }
    CLeftFrame* left = m_frame->m_pLeftFrame;
    CPhotoLibTree* tree = lastManaged ? &left->m_treeLibrary : &left->m_treeUnsorted;
    if (QTreeWidgetItem* item = tree->currentItem()) {
        // Library counts come from the store's records; the unsorted tree, or a library without a
        // store, counts through the tree itself.
        if (lastManaged && store)
            store->CountTreePhotos(tree, item, 0, 0, nullptr, nullptr, nullptr, nullptr);
        else
            tree->CountFolderPhotos(item, 0, nullptr, nullptr);
        tree->viewport()->update();
    }
    // Override cursors stack, so each path from the set call above must come through here.
    QApplication::restoreOverrideCursor();
    // A new photo shows at once: the folder is read again.
    if (anyNew) {
        m_frame->ReloadCurrentFolder(false);
    } else {
        list.viewport()->update();
        list.StartThread();
    }
    // The status line's sizes and the preview show the photos as they are now.
    m_frame->m_pRightFrame->DrawStatusLine();
    // Asked again after a possible reload, since the current photo may have changed; without one
    // the preview is left alone.
    QString current;
    if (m_frame->m_pRightFrame->GetCurrentPhotoPath(&current) >= 0)
        m_frame->ShowPreview(current);
    return written;
}
