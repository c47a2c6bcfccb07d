/*
 * Copies photo data between the data folder and a backup folder, in both directions. Backup and
 * Restore first refuse overlapping folders, then work out pairs of source and target and pass each
 * to ReplaceWhole, which does the copying. FindRestore decides from folder names and contents what
 * kind of backup was chosen and where it belongs. The last folders used are kept in SettingKeys,
 * where the dialog reads them as starting points. A result of 0 means success; the failures found
 * here are shown before their code is returned.
 */
#include "databackup.h"

#include "appmsgbox.h"
#include "apppaths.h"
#include "filehelpers.h"
#include "fileoperation.h"
#include "settingkeys.h"
#include "settings.h"
#include "winhelpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace DataBackup {

namespace {

const QString kPhotoFolder = QStringLiteral("写真管理");
const QString kUnsortedFolder = QStringLiteral("未整理");
const QString kAlbumFolder = QStringLiteral("アルバム");

// Trailing slashes must go because QFileInfo::fileName() is empty for "a/b/", which would defeat
// the name checks below. The root "/" stays as it is.
QString plainPath(const QString& path)
{
    QString clean = QDir::cleanPath(path);
    while (clean.size() > 1 && clean.endsWith('/'))
        clean.chop(1);
    return clean;
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

bool hasSubFolder(const QString& folder, const QString& name)
{
    const QFileInfo info(folder + '/' + name);
    // isDir() follows links, so a link to a folder has to be ruled out separately.
    return info.isDir() && !info.isSymLink();
}

// The sub-folder of that name, its letters' case as on disk.
QString childFolderNoCase(const QString& folder, const QString& name)
{
    const QStringList children = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& child : children) {
        if (sameName(child, name))
            return folder + '/' + child;
    }
    // Without a match the path of a missing folder is returned; callers must still check that it
    // exists.
    return folder + '/' + name;
}

// An unused name beside the target for the copy in progress.
QString stagingPath(const QString& destination)
{
    const QFileInfo info(destination);
    // Staying in the target's folder lets the final step be a plain rename. For "/b/X" the first
    // candidate is "/b/.X.part0", then "/b/.X.part1" if that is taken.
    const QString folder = info.path() + '/';
    for (int n = 0;; ++n) {
        const QString candidate = folder + QStringLiteral(".%1.part%2").arg(info.fileName()).arg(n);
        // exists() is false for a link whose target is gone, so links are tested as well.
        if (!QFileInfo(candidate).exists() && !QFileInfo(candidate).isSymLink())
            return candidate;
    }
}

void removeCreated(const QString& path)
{
    const QFileInfo info(path);
    // A link to a folder is removed as a link; removeRecursively() would empty the folder it
    // points to.
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// A dangling link counts as existing too, because it occupies the name that ReplaceWhole needs for
// its rename.
bool exists(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

void failMessage(const QString& text)
{
    AppMsgBox(text, kCaption, MB_ICONEXCLAMATION);
}

} // namespace

QString BackupTarget(const QString& chosen)
{
    const QString folder = plainPath(chosen);
    if (sameName(QFileInfo(folder).fileName(), kBackupFolderName))
        return folder;
    // For the root the prefix is empty, which gives "/工事写真BKUP" and not a double slash.
    return (folder == QLatin1String("/") ? QString() : folder) + '/' + kBackupFolderName;
}

int ReplaceWhole(const QString& source, const QString& destination, const QString& title)
{
    const QString target = plainPath(destination);
    if (!CreateFolderTree(AppPaths::WithSlash(QFileInfo(target).path()))) {
        failMessage(
            QStringLiteral("フォルダを作成できませんでした。\n%1").arg(QDir::toNativeSeparators(target)));
        return FOERR_FAILED;
    }
    // The old target stays untouched until the copy is complete, so a failed or cancelled copy
    // costs only the staging entry.
    const QString staging = stagingPath(target);
    const int copied =
        ShellFileOperation(nullptr, FO_COPY, {plainPath(source)}, {staging}, FOF_NOCONFIRMATION, title);
    // No message is needed here: FOF_NOERRORUI is not set, so ShellFileOperation has already
    // reported the failure.
    if (copied != 0) {
        removeCreated(staging);
        return copied;
    }
    if (exists(target) && !MoveToDesktopTrash(target)) {
        removeCreated(staging);
        failMessage(
            QStringLiteral("ごみ箱に移動できませんでした。\n%1").arg(QDir::toNativeSeparators(target)));
        return FOERR_FAILED;
    }
    // If this rename fails, the old target is already in the trash. The finished copy is therefore
    // kept, and the message names its path so that it can be found.
    if (!QDir().rename(staging, target)) {
        failMessage(
            QStringLiteral("名前を変更できませんでした。\n%1").arg(QDir::toNativeSeparators(staging)));
        return FOERR_FAILED;
    }
    return 0;
}

void ClearReadOnlyTree(const QString& folder)
{
    const auto makeWritable = [](const QString& path) {
        const QFileInfo info(path);
        // Changing permissions through a link would alter the file it points to, which may lie
        // outside the tree.
        if (info.isSymLink() || !info.exists())
            return;
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    };
    // The iterator lists only what lies below the folder, so the folder itself is handled first.
    // For a single file this call does all the work.
    makeWritable(folder);
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        makeWritable(it.next());
}

// The archive and project names are joined into paths, so the one that the kind needs must not be
// empty: an empty project would make Kind::Project copy the whole archive. The dialog enables each
// option only when its name is there.
int Backup(Kind kind, const QString& chosen, const QString& dataDir, const QString& archive,
           const QString& project)
{
    const QString data = plainPath(dataDir);
    const QString target = BackupTarget(chosen);
    // Both paths are tested because the target can hit the data folder when the chosen one does
    // not: with data in "/home/工事写真BKUP", choosing "/home" gives exactly that folder as target.
    if (IsSameOrInside(chosen, data) || IsSameOrInside(target, data)) {
        failMessage(QStringLiteral("バックアップ元フォルダと同じフォルダにはバックアップ出来ません。"));
        return FOERR_FAILED;
    }
    SettingKeys::BackupFolder.Set(plainPath(chosen));
    if (!CreateFolderTree(AppPaths::WithSlash(target))) {
        failMessage(
            QStringLiteral("フォルダを作成できませんでした。\n%1").arg(QDir::toNativeSeparators(target)));
        return FOERR_FAILED;
    }
    // Only the first backup sets the restore folder; later the user's own choice stands. It stores
    // the target, not the chosen folder, since Restore refuses a folder that contains the data
    // folder.
    if (SettingKeys::RestoreFolder.Get().isEmpty())
        SettingKeys::RestoreFolder.Set(target);

    const QString photoDir = data + '/' + kPhotoFolder;
    int result = 0;
    switch (kind) {
    case Kind::Project:
        result = ReplaceWhole(photoDir + '/' + archive + '/' + project,
                              target + '/' + kPhotoFolder + '/' + archive + '/' + project,
                              QStringLiteral("工事写真ファイルバックアップ"));
        break;
    case Kind::Archive:
        result = ReplaceWhole(photoDir + '/' + archive, target + '/' + kPhotoFolder + '/' + archive,
                              QStringLiteral("書庫データバックアップ"));
        break;
    case Kind::All: {
        const QFileInfoList entries = QDir(data).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        // Each top-level entry is replaced on its own. A failure stops the loop and leaves the
        // earlier entries replaced, and entries found only in the backup stay there.
        for (const QFileInfo& entry : entries) {
            result = ReplaceWhole(entry.filePath(), target + '/' + entry.fileName(),
                                  QStringLiteral("全データバックアップ"));
            if (result != 0)
                break;
        }
        break;
    }
    }
    if (result != 0)
        return result;
    AppMsgBox(QStringLiteral("データバックアップ完了しました。"), kCaption, MB_ICONINFORMATION);
    return 0;
}

RestorePlan FindRestore(const QString& chosen, const QString& dataDir)
{
    const QString data = plainPath(dataDir);
    QString folder = plainPath(chosen);
    // The first round looks at the chosen folder, the second at its backup sub-folder. Choosing
    // "/usb" matches nothing at first, then "/usb/工事写真BKUP" is recognised by the folders inside
    // it.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const QFileInfo info(folder);
        const QString name = info.fileName();
        const QString parentName = QFileInfo(info.path()).fileName();
        RestorePlan plan;
        plan.source = folder;
        // Tested first, so a folder with this file is a project whatever else it holds. Its
        // parent's name supplies the archive: ".../写真管理/A/P" goes into "写真管理/A" of the data
        // folder.
        if (QFileInfo(folder + QStringLiteral("/TovikInfo.ini")).isFile()) {
            plan.shape = RestorePlan::Project;
            plan.destination = data + '/' + kPhotoFolder + '/' + parentName;
            plan.title = QStringLiteral("工事写真ファイル戻し");
            return plan;
        }
        if (hasSubFolder(folder, kUnsortedFolder) || hasSubFolder(folder, kPhotoFolder) ||
            hasSubFolder(folder, kAlbumFolder)) {
            plan.shape = RestorePlan::AllData;
            plan.destination = data;
            plan.title = QStringLiteral("全体バックアップ戻し");
            return plan;
        }
        const struct
        {
            const QString& folderName;
            const char16_t* title;
        } parts[] = {{kPhotoFolder, u"全工事写真バックアップ戻し"},
                     {kUnsortedFolder, u"未整理写真バックアップ戻し"},
                     {kAlbumFolder, u"アルバムバックアップ戻し"}};
        for (const auto& part : parts) {
            // The folder must exist as well as match by name, because the path may be one that
            // childFolderNoCase made up.
            if (info.isDir() && sameName(name, part.folderName)) {
                plan.shape = RestorePlan::DataPart;
                plan.destination = data;
                plan.title = QString::fromUtf16(part.title);
                return plan;
            }
        }
        if (info.isDir() && sameName(parentName, kPhotoFolder)) {
            plan.shape = RestorePlan::Archive;
            plan.destination = data + '/' + kPhotoFolder;
            plan.title = QStringLiteral("書庫バックアップ戻し");
            return plan;
        }
        folder = childFolderNoCase(folder, kBackupFolderName);
    }
    return RestorePlan();
}

int Restore(const QString& chosen, const QString& dataDir)
{
    const QString data = plainPath(dataDir);
    // Overlap is refused in both directions, so a folder that merely contains the data folder is
    // rejected too.
    if (IsSameOrInside(chosen, data) || IsSameOrInside(data, chosen)) {
        failMessage(QStringLiteral("指定のフォルダは現在使用しているフォルダです。正しくバックアップを行った"
                                   "フォルダを選択して下さい。"));
        return FOERR_FAILED;
    }
    const RestorePlan plan = FindRestore(chosen, data);
    if (plan.shape == RestorePlan::None) {
        failMessage(QStringLiteral("指定のフォルダにバックアップデータが見つかりませんでした。\n"
                                   "正しくバックアップを行ったフォルダを選択して下さい。"));
        return FOERR_FAILED;
    }
    SettingKeys::RestoreFolder.Set(plainPath(chosen));

    // Each copied entry and the place it replaces.
    QList<QPair<QString, QString>> copies;
    if (plan.shape == RestorePlan::AllData) {
        const QFileInfoList entries =
            QDir(plan.source)
                .entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
        // AllData is split into its entries so that the data folder itself is never replaced, only
        // what the backup holds.
        for (const QFileInfo& entry : entries)
            copies.append({entry.filePath(), plan.destination + '/' + entry.fileName()});
    } else {
        copies.append({plan.source, plan.destination + '/' + QFileInfo(plan.source).fileName()});
    }
    QStringList replaced;
    // Everything to be replaced is collected before the first copy, so one question covers it all
    // and declining leaves the data unchanged.
    for (const auto& copy : copies) {
        if (exists(copy.second))
            replaced << QDir::toNativeSeparators(copy.second);
    }
    if (!replaced.isEmpty()) {
        const QString question = QStringLiteral("次のデータは既に存在します。\n%1\n\n"
                                                "バックアップデータで置き換えてもよろしいですか？\n"
                                                "（現在のデータはごみ箱へ移動します）")
                                     .arg(replaced.join('\n'));
        // MB_DEFBUTTON2 makes "No" the default, so a stray Enter does not replace data.
        if (AppMsgBox(question, kCaption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return FOERR_CANCELLED;
    }
    for (const auto& copy : copies) {
        // A failure ends the restore without the completion message; entries already restored stay
        // in place.
        if (const int result = ReplaceWhole(copy.first, copy.second, plan.title))
            return result;
        ClearReadOnlyTree(copy.second);
    }
    AppMsgBox(QStringLiteral("データ戻し完了しました。"), kCaption, MB_ICONINFORMATION);
    return 0;
}

} // namespace DataBackup
