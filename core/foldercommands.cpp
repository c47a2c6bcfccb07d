/*
 * Backs the folder commands with checks and disk work that answer by enum or bool and leave every
 * message to the caller. Renaming goes through ShellFileOperation, and for a project the store is
 * closed around it and reopened from whichever path the folder then has. Emptying a folder into a
 * bin first makes the bin, then walks the tree depth by depth with paths that end in '/', because
 * names are appended to them directly.
 */
#include "foldercommands.h"

#include "apppaths.h"
#include "codec.h"
#include "filehelpers.h"
#include "fileoperation.h"
#include "projectstore.h"
#include "texthelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FolderCommands {

namespace {

const QString kPhotoCacheName = QStringLiteral("zorpmage.tmb");
const QString kDrawingCacheName = QStringLiteral("sankou.tmb");

QString NoSlash(QString path)
{
    // The size test keeps the root "/" whole; "/a/b//" becomes "/a/b".
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The bin's name for a file: its own name, or the first free "name(n).ext".
bool FreeNameInBin(const QString& bin, const QString& name, QString* target)
{
    *target = bin + name;
    // exists() follows links and reports a dangling one as absent, so the link test makes its name
    // count as taken too.
    if (!QFileInfo::exists(*target) && !QFileInfo(*target).isSymLink())
        return true;
    return MakeUniqueFileName(*target, target);
}

bool MoveFilesInto(const QString& folder, const QString& bin, QString* failedPath)
{
    // Dropped before the listing below, at each level of the recursion, so the caches never reach
    // the bin.
    ForceDeleteFile(folder + kPhotoCacheName);
    ForceDeleteFile(folder + kDrawingCacheName);
    const QDir dir(folder);
    // The list is complete before the first move, so the moves cannot disturb the loop.
    const QFileInfoList files =
        dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : files) {
        QString target;
        if (!FreeNameInBin(bin, file.fileName(), &target) || !QDir().rename(file.filePath(), target)) {
            if (failedPath)
                *failedPath = file.filePath();
            return false;
        }
    }
    const QFileInfoList folders =
        dir.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& sub : folders) {
        // Following a link could lead out of the folder or round in a loop. A bin lying inside the
        // folder is passed over, or its own "a.jpg" would find its name taken and become
        // "a(1).jpg".
        if (sub.isSymLink() || sub.fileName().startsWith(QLatin1Char('.')) ||
            IsSameFolder(sub.filePath(), bin))
            continue;
        if (!MoveFilesInto(sub.filePath() + QLatin1Char('/'), bin, failedPath))
            return false;
    }
    return true;
}

} // namespace

NameCheck CheckFolderName(const QString& name)
{
    // Tested first so that these names get their own answer.
    if (name == QStringLiteral("ごみ箱") || name == QStringLiteral("ゴミ箱"))
        return NameCheck::RecycleBin;
    if (!IsValidFileName(name) || name == QLatin1String(".") || name == QLatin1String(".."))
        return NameCheck::Invalid;
    return NameCheck::Ok;
}

bool SiblingFolderExists(const QString& parent, const QString& name, const QString& except)
{
    // Without NoSlash a path ending in '/' would give an empty file name, and the exception would
    // be lost.
    const QString exceptName = except.isEmpty() ? QString() : QFileInfo(NoSlash(except)).fileName();
    const QStringList folders = QDir(parent).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QString& folder : folders) {
        // Matched with case: renaming "Site" to "SITE" skips "Site" itself, yet a separate "site"
        // still counts as a clash.
        if (!exceptName.isEmpty() && folder == exceptName)
            continue;
        if (folder.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

RenameResult RenameFolder(CProjectStore* store, const QString& newPath, const QString& oldPath,
                          bool isProject, CoreError* error)
{
    const QString from = NoSlash(oldPath);
    QString to = NoSlash(newPath);
    if (isProject) {
        // The project's name comes back from its CP932 information file: the folder bears that form.
        const QFileInfo target(to);
        to = target.path() + QLatin1Char('/') + Sjis::ToCp932Forms(target.fileName());
    }
    // Taken after the conversion, so the project's name and the folder's agree.
    const QString newName = QFileInfo(to).fileName();
    if (isProject && store) {
        // Until the information file bears the new name the marker travels with the folder: an open
        // after a kill finds it and gives the project the folder's name.
        QFile marker(AppPaths::WithSlash(from) + kRenameMarkerName);
        if (marker.open(QIODevice::WriteOnly))
            marker.close();
        store->Close();
    }
    const bool renamed =
        ShellFileOperation(FO_RENAME, {from}, {to}, FOF_NOCONFIRMATION | FOF_SILENT, QString(), error) == 0;
    if (!isProject || !store)
        return renamed ? RenameResult::Renamed : RenameResult::Failed;
    if (renamed && store->Open(to, true, false)) {
        store->m_info.ProjectName = newName;
        store->SetModified(true);
        store->SaveInfo();
        return RenameResult::Renamed;
    }
    // The project is never left closed when it can be helped: a renamed folder that does not open is
    // given its old name back.
    if (renamed &&
        ShellFileOperation(FO_RENAME, {to}, {from}, FOF_NOCONFIRMATION | FOF_SILENT, QString(), error) != 0)
        return store->Open(to, true, false) ? RenameResult::Renamed : RenameResult::ProjectClosed;
    // Reached when the rename failed or was taken back; either way the folder stands at its old
    // path.
    return store->Open(from, true, false) ? RenameResult::Failed : RenameResult::ProjectClosed;
}

bool MoveFolderContentsToBin(const QString& folder, const QString& bin, QString* failedPath)
{
    QString binFolder = bin;
    AddBackslash(binFolder);
    // Done before any file is touched; on failure failedPath names the bin, not a file.
    if (!CreateFolderTree(binFolder)) {
        if (failedPath)
            *failedPath = binFolder;
        return false;
    }
    QString source = folder;
    AddBackslash(source);
    return MoveFilesInto(source, binFolder, failedPath);
}

CopyCheck CheckFolderCopy(const QString& source, const QString& destination)
{
    if (IsSameFolder(source, destination))
        return CopyCheck::Same;
    if (IsSameOrInside(destination, source))
        return CopyCheck::DestinationInside;
    // The source "/home/u/P" with destination "/home/u" gives the copy "/home/u/P", the source
    // itself, and is refused; destination "/home" gives "/home/P" and passes. cleanPath drops a
    // trailing '/', which would leave the name empty.
    const QString copy = QDir::cleanPath(destination) + '/' + QFileInfo(QDir::cleanPath(source)).fileName();
    if (IsSameOrInside(source, copy))
        return CopyCheck::SourceInside;
    return CopyCheck::Ok;
}

} // namespace FolderCommands
