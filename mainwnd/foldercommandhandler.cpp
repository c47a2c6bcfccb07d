/*
 * Carries out the folder, backup, project and import commands of the main frame. The constructor
 * registers one lambda per command; each handler then asks the frame for the current tab, tree and
 * folder, refuses what may not be touched with a message, does the work on disk or through the
 * project store, and brings tree, list and counts up to date. Before files are moved or deleted,
 * the panes showing them are emptied. Library folders are tied to the store's records, while
 * unsorted folders live under a directory from the settings, so many handlers branch on the tab.
 */
#include "foldercommandhandler.h"

#include "appmsgbox.h"
#include "apppaths.h"
#include "busyinput.h"
#include "codec.h"
#include "commandids.h"
#include "deliveryimport.h"
#include "deliveryoutputdlg.h"
#include "filehelpers.h"
#include "fileoperation.h"
#include "foldercommands.h"
#include "inputbox.h"
#include "leftframe.h"
#include "mainframe.h"
#include "photolibtree.h"
#include "projectstore.h"
#include "refdrawingview.h"
#include "rightframe.h"
#include "settingdlg.h"
#include "settingkeys.h"
#include "settings.h"
#include "tovikinfo.h"
#include "tovikopendlg.h"
#include "winhelpers.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

constexpr int kFolderNameBytes = 40;

const QString kBinName = QStringLiteral("ごみ箱");
const QString kInvalidNameText = QStringLiteral("ファイル名には以下の文字は使用できません。\n\\/:.,;?\"<>|'");
const QString kBinNameText = QStringLiteral("「ごみ箱」を作成する事はできません。");
const QString kNewCaption = QStringLiteral("フォルダ作成");
const QString kRenameCaption = QStringLiteral("フォルダ名変更");
const QString kDeleteCaption = QStringLiteral("フォルダ削除");
const QString kBackupCaption = QStringLiteral("バックアップ");
const QString kRestoreCaption = QStringLiteral("バックアップ復元");
const QString kManualName = QStringLiteral("Tovik_manual.pdf");

// Works on its own copy because RemoveBackslash changes the string in place. Names and parents are
// split off paths in this form, where a trailing slash would give an empty last part.
QString NoSlash(QString path)
{
    RemoveBackslash(path);
    return path;
}

int Warn(CMainFrame* frame, const QString& text, const QString& caption)
{
    return AppMsgBox(frame, text, caption, MB_ICONEXCLAMATION);
}

// The folder name typed into the input box, in the form the project's files keep; empty when cancelled
// or refused (the refusal shown).
QString AskFolderName(CMainFrame* frame, const QString& caption, const QString& prompt, const QString& start)
{
    CInputBox box(frame);
    box.SetTitleMaxLen(caption, kFolderNameBytes);
    box.m_strPrompt = prompt;
    box.m_strValue = start;
    box.m_nImeMode = kImeHiragana;
    if (box.DoModal() != 1)
        return QString();
    // Trimmed before the check, so a name of blanks only is judged as an empty one.
    const QString name = box.m_strValue.trimmed();
    switch (FolderCommands::CheckFolderName(name)) {
    case FolderCommands::NameCheck::RecycleBin:
        Warn(frame, kBinNameText, kNewCaption);
        return QString();
    case FolderCommands::NameCheck::Invalid:
        // The rename command titles its input box differently from its messages, so any caption
        // but the one for creating is mapped to the rename caption.
        Warn(frame, kInvalidNameText, caption == kNewCaption ? kNewCaption : kRenameCaption);
        return QString();
    case FolderCommands::NameCheck::Ok:
        break;
    }
    if (!CheckEncodableText(frame, name, caption))
        return QString();
    // Callers look for an existing sibling and write to disk with this converted form, so both see
    // the same spelling.
    return Sjis::ToCp932Forms(name);
}

// The folder's path relative to the project folder, without the trailing '/', as the questions show it.
QString ProjectRelative(const CProjectStore* store, const QString& folder)
{
    const QString root = store ? store->GetFolder(1) : QString();
    // relativeFilePath gives "." for the project folder itself, which is turned into an empty
    // text. With root /p/a, the folder /p/a/b becomes "b".
    QString relative = QDir(root).relativeFilePath(folder);
    return QDir::toNativeSeparators(relative == QLatin1String(".") ? QString() : relative);
}

// Whether the desktop names a program for PDF files; xdg-open itself succeeds without one and shows nothing.
bool HasPdfViewer()
{
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // Both tools are needed: one to ask for the default program, the other to open the file.
    if (query.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty())
        return false;
    QProcess process;
    process.start(query,
                  {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("application/pdf")});
    // The query blocks the caller for up to five seconds; a timeout or an error code counts as
    // having no viewer.
    if (!process.waitForFinished(5000) || process.exitCode() != 0)
        return false;
    // An empty answer means that no default program is set, even though the query itself
    // succeeded.
    return !process.readAllStandardOutput().trimmed().isEmpty();
}

} // namespace

// The handler is a child of the frame, and the registered lambdas keep a bare pointer to it, so it
// has to exist as long as the frame can run these commands.
CFolderCommandHandler::CFolderCommandHandler(CMainFrame* frame) : QObject(frame), m_frame(frame)
{
    frame->RegisterCommand(ID_FOLDER_NEW, [this] { NewFolder(); });
    frame->RegisterCommand(ID_FOLDER_RENAME, [this] { RenameFolder(); });
    frame->RegisterCommand(ID_FOLDER_DELETE, [this] { DeleteFolder(); });
    frame->RegisterCommand(ID_FOLDER_EMPTY_BIN, [this] { EmptyRecycleBin(); });
    frame->RegisterCommand(ID_VIEW_REMAKE_THUMBNAILS, [this] { RemakeThumbnails(); });
    frame->RegisterCommand(ID_FOLDER_EXPLORE, [this] { ExploreFolder(); });
    // The first argument of the four move commands chooses between a move among siblings (false)
    // and a change of level (true), the second between backwards (true) and forwards.
    frame->RegisterCommand(ID_FOLDER_MOVE_PREV, [this] { MoveFolder(false, true); });
    frame->RegisterCommand(ID_FOLDER_MOVE_NEXT, [this] { MoveFolder(false, false); });
    frame->RegisterCommand(ID_FOLDER_MOVE_PREV_LEVEL, [this] { MoveFolder(true, true); });
    frame->RegisterCommand(ID_FOLDER_MOVE_NEXT_LEVEL, [this] { MoveFolder(true, false); });
    frame->RegisterCommand(ID_FILE_BACKUP, [this] { Backup(); });
    frame->RegisterCommand(ID_FOLDER_RESTORE, [this] { Restore(); });
    frame->RegisterCommand(ID_HELP_MANUAL, [this] { OpenManual(); });
    frame->RegisterCommand(ID_TOOL_SETTINGS, [this] { Settings(); });
    frame->RegisterCommand(ID_FILE_OPEN_PROJECT, [this] { OpenProject(); });
    frame->RegisterCommand(ID_FILE_XML_OUTPUT, [this] { DeliveryOutput(); });
    frame->RegisterCommand(ID_FILE_XML_IMPORT, [this] { XmlImport(); });
}

void CFolderCommandHandler::DeliveryOutput()
{
    CDeliveryOutputDlg dialog(m_frame->m_pStore, m_frame);
    dialog.DoModal();
}

// Null on every tab except the library and the unsorted one; callers take that as "nothing to do"
// and return.
CPhotoLibTree* CFolderCommandHandler::CurrentTree() const
{
    CLeftFrame* left = m_frame->m_pLeftFrame;
    switch (m_frame->GetCurTab()) {
    case kTabLibrary:
        return &left->m_treeLibrary;
    case kTabUnsorted:
        return &left->m_treeUnsorted;
    default:
        return nullptr;
    }
}

// The library's bin comes from the store and is empty without one. The unsorted bin is put
// together from the settings and ends in '/'.
QString CFolderCommandHandler::BinOfTab(int tab) const
{
    if (tab == kTabLibrary)
        return m_frame->m_pStore ? m_frame->m_pStore->GetRecycleFolder() : QString();
    QString unsorted = g_appIni.UnsortedDir;
    AddBackslash(unsorted);
    return unsorted + kBinName + QLatin1Char('/');
}

void CFolderCommandHandler::NewFolder()
{
    CPhotoLibTree* tree = CurrentTree();
    if (!tree)
        return;
    QTreeWidgetItem* item = tree->currentItem();
    const QString folder = m_frame->GetSelectedFolder(m_frame->GetCurTab());
    // Besides a missing selection, paths that begin with ':' are refused before the disk is asked.
    if (!item || folder.isEmpty() || folder.startsWith(QLatin1Char(':')) || !FolderExists(folder)) {
        Warn(m_frame, QStringLiteral("作成できません。"), kNewCaption);
        return;
    }
    if (item->text(0) == kBinName) {
        Warn(m_frame, QStringLiteral("ごみ箱に新しいフォルダは作成できません。"), kNewCaption);
        return;
    }
    const QString name = AskFolderName(m_frame, kNewCaption, QStringLiteral("フォルダ作成"), QString());
    // Empty stands for cancelled as well as refused; AskFolderName has already shown the reason,
    // so no further message follows.
    if (name.isEmpty())
        return;
    // A second item for one folder would follow from an existing name: it is refused.
    if (FolderCommands::SiblingFolderExists(folder, name)) {
        Warn(m_frame, QStringLiteral("既に同一のフォルダ名が存在します。"), kNewCaption);
        return;
    }
    QString path = folder;
    AddBackslash(path);
    if (!CreateFolderTree(path + name)) {
        Warn(m_frame, QStringLiteral("フォルダの作成に失敗しました。"), kNewCaption);
        return;
    }
    if (m_frame->GetCurTab() == kTabLibrary) {
        // Numbered after its previous sibling, with its order file.
        if (QTreeWidgetItem* added = tree->InsertFolderItem(name, item)) {
            item->setExpanded(true);
            tree->setCurrentItem(added);
        }
        return;
    }
    // The unsorted tree keeps no order files: it is read again with the new folder selected.
    QString relative;
    // The relative path ends in '/', so the name can be appended directly: "a/" and "b" give
    // "a/b/", which the reload then selects.
    tree->GetSelectedPath(&relative, 0);
    tree->LoadFolderTree(g_appIni.UnsortedDir, relative + name + QLatin1Char('/'), 1);
    m_frame->m_pLeftFrame->CountTree(tree);
}

void CFolderCommandHandler::RenameFolder()
{
    const int tab = m_frame->GetCurTab();
    CPhotoLibTree* tree = CurrentTree();
    if (!tree)
        return;
    QTreeWidgetItem* item = tree->currentItem();
    const QString folder = m_frame->GetSelectedFolder(tab);
    if (!item || folder.isEmpty()) {
        Warn(m_frame, QStringLiteral("変更するフォルダを選択して下さい。"), kRenameCaption);
        return;
    }
    // The library's root item is the project folder and may be renamed, unlike the top folder of
    // the unsorted tab.
    const bool isRoot = item == tree->RootItem();
    if (tab == kTabUnsorted && isRoot) {
        Warn(m_frame, QStringLiteral("トップフォルダを変更する事はできません。"), kRenameCaption);
        return;
    }
    if (tab == kTabUnsorted && folder.startsWith(QLatin1Char(':'))) {
        Warn(m_frame, QStringLiteral("このフォルダは変更できません。"), kRenameCaption);
        return;
    }
    if (!FolderExists(folder)) {
        Warn(m_frame, QStringLiteral("指定のフォルダは存在しません。"), kRenameCaption);
        return;
    }
    // A path of at most three characters without its slash, such as "/" or "C:", is treated as a
    // file system root; "/ab" falls under the same rule. The photo directory itself is protected
    // too.
    if (NoSlash(folder).size() <= 3 || IsSameFolder(folder, g_appIni.PhotoDir)) {
        Warn(m_frame, QStringLiteral("ルートフォルダは変更できません。"), kRenameCaption);
        return;
    }
    const QString oldName = GetPathFileName(NoSlash(folder));
    if (oldName == kBinName) {
        Warn(m_frame, QStringLiteral("「ごみ箱」は変更できません。"), kRenameCaption);
        return;
    }
    const QString name =
        AskFolderName(m_frame, QStringLiteral("新しいフォルダ名"), QStringLiteral("フォルダ名変更"), oldName);
    if (name.isEmpty() || name == oldName)
        return;
    QString parent;
    // The parent comes back with its trailing slash, which the concatenation below relies on.
    SplitFolderAndName(NoSlash(folder), &parent, nullptr);
    const QString newPath = parent + name;
    // The same name in other letters is a rename of its own (folder names keep their case here).
    if (FolderCommands::SiblingFolderExists(parent, name, folder)) {
        Warn(m_frame, QStringLiteral("既に同一のフォルダ名が存在します。"), kRenameCaption);
        return;
    }
    // The last argument tells the frame that the project folder itself changes its name, not a
    // folder inside it.
    m_frame->RenameFolderOnDisk(newPath, folder, tab == kTabLibrary && isRoot);
}

// A folder is deleted in two steps: its contents go to the tab's bin first, then the folder is
// removed. A folder already in the bin skips the first step, so its contents are gone for good.
void CFolderCommandHandler::DeleteFolder()
{
    const int tab = m_frame->GetCurTab();
    CPhotoLibTree* tree = CurrentTree();
    if (!tree)
        return;
    QTreeWidgetItem* item = tree->currentItem();
    const QString folder = m_frame->GetSelectedFolder(tab);
    const QString cannot = QStringLiteral("削除できません。");
    // Tested before the general refusals so that the root gets a message of its own for each tab.
    if (item && item == tree->RootItem()) {
        Warn(m_frame,
             tab == kTabUnsorted ? QStringLiteral("トップフォルダを削除する事はできません。")
                                 : QStringLiteral("工事名を削除する事はできません。"),
             kDeleteCaption);
        return;
    }
    if (!item || folder.isEmpty() || folder.startsWith(QLatin1Char(':')) || !FolderExists(folder) ||
        NoSlash(folder).size() <= 3 || IsSameFolder(folder, g_appIni.PhotoDir)) {
        Warn(m_frame, cannot, kDeleteCaption);
        return;
    }
    if (item->text(0) == kBinName) {
        Warn(m_frame, QStringLiteral("ごみ箱は削除できません。"), kDeleteCaption);
        return;
    }
    const QString question =
        tab == kTabUnsorted
            ? QStringLiteral("このフォルダとフォルダ内の全てのファイルを削除してよろしいですか？\n\n%1")
            : QStringLiteral(
                  "このライブラリフォルダとフォルダ内の全ての写真を削除してよろしいですか？\n\n%1");
    // The second button is the default, so pressing Enter by habit deletes nothing.
    if (AppMsgBox(m_frame, question.arg(item->text(0)), QStringLiteral("フォトライブラリ削除"),
                  MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;

    // From here to the restore at the end there is no early return; adding one would leave the
    // wait cursor on.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // List, preview and drawings are emptied first, so that no pane goes on showing files that are
    // about to move.
    m_frame->ClearPhotoList();
    m_frame->ShowPreview(QString());
    if (m_frame->m_pRefView)
        m_frame->m_pRefView->Clear();
    const QString bin = BinOfTab(tab);
    const bool inBin =
        tab == kTabLibrary ? bool(m_frame->m_pStore->IsInRecycleBin(folder)) : IsSameOrInside(folder, bin);
    // The folder is removed only if this move succeeded; after a failure it stays on disk and in
    // the tree with whatever is still in it.
    bool ok = inBin || m_frame->MoveFolderContentsToBin(folder, bin);
    if (ok) {
        // With the frame disabled, no other command can be started from it during the file
        // operation.
        m_frame->setEnabled(false);
        ok = ShellFileOperation(m_frame, FO_DELETE, {NoSlash(folder)}, {}, FOF_NOCONFIRMATION) == 0;
        m_frame->setEnabled(true);
    }
    if (ok) {
        tree->DeleteFolderItem(item);
        // Removing the item changes the selection, so the folder to show is asked for again
        // instead of reusing the old path.
        const QString shown = m_frame->GetSelectedFolder(tab);
        if (!shown.isEmpty())
            m_frame->ShowFolder(shown, -1);
    }
    // Counted after a failure too, since part of the contents may already have moved.
    m_frame->m_pLeftFrame->CountTree(tree);
    QApplication::restoreOverrideCursor();
}

void CFolderCommandHandler::EmptyRecycleBin()
{
    const int tab = m_frame->GetCurTab();
    CPhotoLibTree* tree = CurrentTree();
    if (!tree || !tree->currentItem())
        return;
    QString relative;
    // The path is relative to the tree's root, so only the bin directly below it matches; a folder
    // of the same name further down does not.
    if (!tree->GetSelectedPath(&relative, 0) || relative != kBinName + QLatin1Char('/'))
        return;
    const QString bin = m_frame->GetSelectedFolder(tab);
    // What goes here is gone for good: the person says so first.
    if (AppMsgBox(m_frame, QStringLiteral("ごみ箱の中の全てのファイルを完全に削除します。よろしいですか？"),
                  QStringLiteral("ごみ箱を空にする"), MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_frame->ClearPhotoList();
    m_frame->ShowPreview(QString());
    CProjectStore* store = m_frame->m_pStore;
    // The list is taken once before anything is deleted. It includes hidden and system files but
    // no subfolders, which therefore stay.
    const QFileInfoList files =
        QDir(bin).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    {
        // The batch exists only for the library tab with a store. The inner block ends it before
        // the errors are shown and the folder is read again.
        std::unique_ptr<CProjectBatch> batch;
        if (tab == kTabLibrary && store)
            batch = std::make_unique<CProjectBatch>(*store);
        for (const QFileInfo& file : files) {
            if (!file.exists())
                continue; // a drawing that went with its photo
            // Unsorted files and photos with a record are deleted through the store; a library
            // file without a record is simply removed from disk.
            if (tab == kTabUnsorted)
                store->DeleteUnsortedFile(file.filePath(), 0);
            else if (store->FindPhoto(file.fileName()) >= 0)
                store->DeletePhotoFile(file.filePath(), 1, 0);
            else
                ForceDeleteFile(file.filePath());
            m_frame->ShowStoreErrors();
        }
    }
    m_frame->ShowStoreErrors();
    m_frame->ShowFolder(bin, -1);
    m_frame->m_pLeftFrame->CountTree(tree);
    QApplication::restoreOverrideCursor();
}

void CFolderCommandHandler::RemakeThumbnails()
{
    const int tab = m_frame->GetCurTab();
    if (tab > kTabUnsorted)
        return;
    // The list is emptied before the two files are deleted, and showing the folder again
    // afterwards cannot take anything from them.
    m_frame->ClearPhotoList();
    const QString folder = m_frame->GetSelectedFolder(tab);
    if (folder.isEmpty())
        return;
    QString path = folder;
    AddBackslash(path);
    ForceDeleteFile(path + QStringLiteral("zorpmage.tmb"));
    ForceDeleteFile(path + QStringLiteral("sankou.tmb"));
    m_frame->ShowFolder(folder, -1);
}

void CFolderCommandHandler::ExploreFolder()
{
    // Every tab other than the library uses the folder selected on the unsorted tab, so the
    // command works there as well.
    const QString folder = m_frame->GetSelectedFolder(m_frame->GetCurTab() == kTabLibrary ? 0 : 1);
    if (folder.isEmpty() || folder.startsWith(QLatin1Char(':')))
        return;
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

void CFolderCommandHandler::MoveFolder(bool intoOrOut, bool up)
{
    // Works on the library tree whichever tab is in front, unlike the commands that go through
    // CurrentTree.
    CPhotoLibTree& tree = m_frame->m_pLeftFrame->m_treeLibrary;
    QTreeWidgetItem* item = tree.currentItem();
    if (!item)
        return;
    // The panes are emptied before the move because it can change the paths of the photos they
    // show.
    m_frame->ClearPhotoList();
    m_frame->ShowPreview(QString());
    if (m_frame->m_pRefView)
        m_frame->m_pRefView->Clear();
    tree.MoveFolder(item, intoOrOut, up);
}

// Missing target folders are created without a question whatever flags the caller adds. The frame
// is disabled for the duration, and only a result of 0 counts as success.
bool CFolderCommandHandler::CopyFolder(const QString& source, const QString& destination,
                                       const QString& title, unsigned flags)
{
    m_frame->setEnabled(false);
    const int result =
        ShellFileOperation(m_frame, FO_COPY, {source}, {destination}, FOF_NOCONFIRMMKDIR | flags, title);
    m_frame->setEnabled(true);
    return result == 0;
}

void CFolderCommandHandler::Backup()
{
    if (m_frame->GetCurTab() != kTabLibrary)
        return;
    // The selected folder is copied as a whole: a source /p/a and a destination /bak give /bak/a.
    const QString source = NoSlash(m_frame->GetSelectedFolder(kTabLibrary));
    if (source.isEmpty())
        return;
    const QString question = QStringLiteral("指定のライブラリフォルダをバックアップしますか？\n\n「フォトライ"
                                            "ブラリ/%1」\n以下全てのフォトライブラリ")
                                 .arg(ProjectRelative(m_frame->m_pStore, source));
    if (AppMsgBox(m_frame, question, kBackupCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const QString destination = NoSlash(
        BrowseForFolder(m_frame, QString(), QStringLiteral("バックアップ先フォルダを選択して下さい。")));
    if (destination.isEmpty())
        return;
    // Overlapping folders are refused in both directions, since a copy into its own source would
    // keep meeting the files it has just written.
    switch (FolderCommands::CheckFolderCopy(source, destination)) {
    case FolderCommands::CopyCheck::Same:
        Warn(m_frame, QStringLiteral("バックアップ元フォルダとバックアップ先が同じです。"), kBackupCaption);
        return;
    case FolderCommands::CopyCheck::DestinationInside:
    case FolderCommands::CopyCheck::SourceInside:
        Warn(m_frame,
             QStringLiteral(
                 "バックアップ元フォルダの中へ、またはその上のフォルダへはバックアップできません。"),
             kBackupCaption);
        return;
    case FolderCommands::CopyCheck::Ok:
        break;
    }
    // A file of an earlier backup is kept: the new copy takes a free name beside it, without a question.
    if (!CopyFolder(source, destination, QStringLiteral("フォトフォルダ バックアップ"), FOF_NOCONFIRMATION)) {
        Warn(m_frame, QStringLiteral("バックアップを完了できませんでした。"), kBackupCaption);
        return;
    }
    AppMsgBox(m_frame, QStringLiteral("バックアップ完了しました。"), kBackupCaption, MB_ICONINFORMATION);
}

void CFolderCommandHandler::Restore()
{
    if (m_frame->GetCurTab() != kTabLibrary)
        return;
    QString destination = NoSlash(m_frame->GetSelectedFolder(kTabLibrary));
    if (destination.isEmpty())
        return;
    const QString question = QStringLiteral("現在のライブラリフォルダにバックアップしたフォトライブラリをコピ"
                                            "ーしますか？\n\n「フォトライブラリ/%1」")
                                 .arg(ProjectRelative(m_frame->m_pStore, destination));
    if (AppMsgBox(m_frame, question, kRestoreCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const QString source = NoSlash(BrowseForFolder(
        m_frame, QString(), QStringLiteral("バックアップを行ったフォルダを選択して下さい。")));
    if (source.isEmpty())
        return;
    // A root has no folder name that could be compared with the destination or created below it.
    // The length limit is the same as for renaming and deleting.
    if (source.size() <= 3 || source == QLatin1String("/")) {
        Warn(m_frame, QStringLiteral("ルートフォルダからは復元できません。\nサブフォルダを指定して下さい。"),
             kRestoreCaption);
        return;
    }
    // A backup of the selected folder replaces it: the copy goes into its parent.
    if (GetPathFileName(source).compare(GetPathFileName(destination), Qt::CaseInsensitive) == 0)
        destination = NoSlash(QFileInfo(destination).path());
    // Checks the destination as adjusted above. Restoring /bak/A onto /p/A copies into /p, so the
    // files land in /p/A and not in /p/A/A; restoring /bak/B copies into /p/A and gives /p/A/B.
    switch (FolderCommands::CheckFolderCopy(source, destination)) {
    case FolderCommands::CopyCheck::Same:
        Warn(m_frame, QStringLiteral("バックアップを行ったフォルダとコピー先フォルダが同じです。"),
             kRestoreCaption);
        return;
    case FolderCommands::CopyCheck::DestinationInside:
    case FolderCommands::CopyCheck::SourceInside:
        Warn(m_frame,
             QStringLiteral("バックアップを行ったフォルダの中へ、またはその上のフォルダへは復元できません。"),
             kRestoreCaption);
        return;
    case FolderCommands::CopyCheck::Ok:
        break;
    }
    // No extra flags, unlike the backup: questions about existing files are not suppressed,
    // because here they concern the project's current photos.
    const bool copied = CopyFolder(source, destination, QStringLiteral("フォトフォルダ バックアップ復元"), 0);
    // Done before the result is looked at, since a copy that stopped halfway may have changed the
    // folder as well.
    m_frame->RefreshAll();
    if (copied)
        AppMsgBox(m_frame, QStringLiteral("バックアップ復元完了しました。"), kRestoreCaption,
                  MB_ICONINFORMATION);
    else
        Warn(m_frame, QStringLiteral("復元を完了できませんでした。"), kRestoreCaption);
}

void CFolderCommandHandler::OpenManual()
{
    const QString path = AppPaths::ProgramDir() + kManualName;
    if (!QFileInfo(path).isFile()) {
        Warn(m_frame, QStringLiteral("マニュアルファイルがインストールされていません。"), kProductTitle);
        return;
    }
    // The viewer is looked for first because openUrl can report success although nothing opens.
    if (!HasPdfViewer() || !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        Warn(m_frame,
             QStringLiteral("マニュアルを表示できませんでした。\nPDFファイルを表示するプログラムがインストー"
                            "ルされていません。"),
             kProductTitle);
}

void CFolderCommandHandler::Settings()
{
    // An answer of 2 leaves the running list as it is; any other applies the new settings to it.
    if (SettingOpenDlg(&g_appIni, 0, 0) == 2)
        return;
    auto& list = m_frame->m_pRightFrame->m_wndList;
    list.SetSelectionMode(g_appIni.SelMode);
    list.SetSelZoom(g_appIni.ActZoom ? 1.8f : 1.0f, 1);
    // A full reload is needed only when one of the directories changed; selection mode and zoom
    // take effect through the two calls above.
    if (g_appIni.DataDirChanged || g_appIni.AlbumDirChanged)
        m_frame->RefreshAll();
}

void CFolderCommandHandler::OpenProject()
{
    CProjectStore* store = m_frame->m_pStore;
    if (!store)
        return;
    // Kept before the store is closed: it is the way back if the chosen project cannot be opened.
    const QString current = store->GetFolder(1);
    QString root, archive, project;
    const int answer = TovikOpenDlg(root, archive, project, current);
    // The settings are read again whatever the answer was, so this stands before the test for a
    // cancel.
    LoadRegistrySettings();
    if (answer != 1)
        return;
    // Root, archive and project are joined with exactly one separator each: "/d", "a" and "p" give
    // "/d/a/p".
    QString path = root;
    AddBackslash(path);
    path += archive;
    AddBackslash(path);
    path += project;
    // The list is emptied while its project is still open, before the store drops the records
    // behind it.
    m_frame->ClearPhotoList();
    store->Close();
    bool opened = store->Open(path, 1, 1);
    m_frame->ShowStoreErrors();
    // A failed open has already cost the old project its place in the store, so that one is opened
    // again. The errors of both attempts are shown.
    if (!opened) {
        opened = store->Open(current, 1, 1);
        m_frame->ShowStoreErrors();
    }
    // If neither opens, the frame is left to find another project, and the refresh below is
    // skipped.
    if (!opened) {
        m_frame->ReopenAnyProject();
        return;
    }
    // Also reached after falling back to the old project, because it was closed in between and
    // everything shown has to be read again.
    m_frame->SetTitle();
    m_frame->m_pRightFrame->FillCategoryTabs();
    m_frame->RefreshAll();
}

void CFolderCommandHandler::XmlImport()
{
    CProjectStore* store = m_frame->m_pStore;
    if (!store || !store->m_bLoaded)
        return;
    const QString start = SettingKeys::XmlImportFolder.Get();
    const QString path =
        QFileDialog::getOpenFileName(m_frame, QStringLiteral("PHOTO.XMLファイル取り込み"), start,
                                     QStringLiteral("XMLファイル (*.xml *.XML *.Xml)"));
    m_frame->update();
    if (path.isEmpty())
        return;
    // Saved before the import, so the next file dialog starts in this folder even if the file
    // turns out to be unreadable.
    SettingKeys::XmlImportFolder.Set(QFileInfo(path).absolutePath());
    CDeliveryImport::Result result;
    {
        // The block limits this object to the import itself, so it is gone before the message
        // boxes below need the person's input.
        CBusyInput input(m_frame);
        // The callback reports progress and returns false once the person has cancelled. At done
        // == total it already hides the progress display.
        result = CDeliveryImport::Import(store, path, g_appIni.Output, g_appIni.AutoResize,
                                         [this, &input](int done, int total) {
                                             m_frame->ShowProgress(done < total, done, total);
                                             return !input.Cancelled();
                                         });
        // Needed as well, because a cancelled or failed import may never report done == total.
        m_frame->ShowProgress(false, 0, 0);
    }
    m_frame->ShowStoreErrors();
    const QString caption = QStringLiteral("XML取り込み");
    // Tells a file that could not be read from one whose photos were partly refused; only the
    // former ends here, without a refresh.
    if (!result.read) {
        QString text = QStringLiteral("XMLファイルの取り込みに失敗しました。");
        if (!result.unreadReason.isEmpty())
            text += QLatin1Char('\n') + result.unreadReason;
        Warn(m_frame, text, caption);
        return;
    }
    m_frame->RefreshAll();
    AppMsgBox(m_frame, result.warnings);
    QString text = QStringLiteral("%1枚の写真（参考図%2枚）を取り込みました。")
                       .arg(result.imported)
                       .arg(result.drawings);
    // A cancelled import still reports the counts above, with this line added to show that they
    // are not the whole file.
    if (result.cancelled)
        text += QStringLiteral("\n途中で中止しました。");
    if (result.duplicates > 0)
        text += QStringLiteral("\n既に登録済みの写真%1枚は取り込みませんでした。").arg(result.duplicates);
    if (!result.refused.isEmpty()) {
        constexpr int kShownLines = 10;
        // mid returns the whole list when it is shorter than the limit. 13 refused photos give ten
        // lines and then "…ほか3件".
        QStringList lines = result.refused.mid(0, kShownLines);
        if (result.refused.size() > kShownLines)
            lines << QStringLiteral("…ほか%1件").arg(result.refused.size() - kShownLines);
        text += QStringLiteral("\n\n取り込めなかった写真:\n") + lines.join(QLatin1Char('\n'));
    }
    // Refused photos raise the icon to a warning; duplicates or a cancel alone do not.
    AppMsgBox(m_frame, text, caption, result.refused.isEmpty() ? MB_ICONINFORMATION : MB_ICONEXCLAMATION);
}
