// Project store: creation of a new project from the program's templates.

#include "projectstore.h"

#include "filehelpers.h"
#include "projectstore_p.h"
#include "texthelpers.h"

#include <QDir>
#include <QFileInfo>

using namespace StorePrivate;

namespace {

// Builds a new project on disk and then turns the store to it. CreateProject closes the open
// project, checks both folder names, makes the archive and project folders where they are missing,
// writes the information file and copies the database template. What it makes is noted in a
// CreationUndo on the stack, whose destructor cleans up at every early return until Keep is
// called. The store's fields take the new project's values only after the last step has succeeded.
const QString kCreateCaption = QStringLiteral("工事写真ファイル作成");

// Longest folder name the file system takes, in bytes of its encoding.
constexpr int kMaxFolderNameBytes = 255;

// The length is counted in encoded bytes, not characters: in UTF-8 a kanji takes three, so 85 of
// them (255 bytes) fit and 86 (258) do not.
bool isFolderName(const QString& name)
{
    return IsValidFileName(name) && name != QLatin1String("..") &&
           QFile::encodeName(name).size() <= kMaxFolderNameBytes;
}

// Removes what a failed creation made, and only that.
class CreationUndo
{
public:
    // Files go first, then the project folder with its content, then the archive. A folder that
    // existed before is not noted, so it stays. rmdir takes an empty folder only, so an archive
    // that holds anything else survives.
    ~CreationUndo()
    {
        if (m_done)
            return;
        for (const QString& file : m_files)
            QFile::remove(file);
        if (!m_project.isEmpty())
            QDir(m_project).removeRecursively();
        if (!m_archive.isEmpty())
            QDir().rmdir(m_archive);
    }
    void MadeArchive(const QString& folder) { m_archive = folder; }
    void MadeProject(const QString& folder) { m_project = folder; }
    void MadeFile(const QString& path) { m_files.append(path); }
    void Keep() { m_done = true; }

private:
    QString m_archive;
    QString m_project;
    QStringList m_files;
    bool m_done = false;
};

} // namespace

BOOL CProjectStore::CreateProject(const QString& photoDir, const QString& archive, const _TOVIKINFO& info)
{
    Close();
    const QString failed = QStringLiteral("工事写真ファイルの作成に失敗しました。");
    if (!isFolderName(archive) || !isFolderName(info.ProjectName)) {
        return Report({.what = failed, .caption = kCreateCaption});
    }
    CreationUndo undo;
    const QString archiveFolder = AppPaths::WithSlash(CleanFolder(photoDir)) + archive + QLatin1Char('/');
    if (!FolderExists(archiveFolder)) {
        if (!CreateFolderTree(archiveFolder)) {
            return Report({.what = failed, .caption = kCreateCaption});
        }
        undo.MadeArchive(archiveFolder);
    }
    const QString folder = archiveFolder + info.ProjectName + QLatin1Char('/');
    if (QFileInfo::exists(folder + kInfoFileName)) {
        return Report(
            {.what = QStringLiteral("既に同じ工事写真ファイルが存在します。"), .caption = kCreateCaption});
    }
    if (!FolderExists(folder)) {
        if (!QDir().mkdir(folder)) {
            return Report({.what = failed, .caption = kCreateCaption});
        }
        undo.MadeProject(folder);
    }

    const QString appDir = AppPaths::ProgramDir();
    const QString infoTemplate = appDir + kInfoFileName;
    // Noted before the copy so that a half-written file is removed too. The existence check above
    // has shown that no information file was there.
    undo.MadeFile(folder + kInfoFileName);
    if (QFileInfo(infoTemplate).isFile() && !CopyFileWhole(infoTemplate, folder + kInfoFileName)) {
        return Report({.what = failed, .caption = kCreateCaption});
    }
    // A copy, because WriteInfoFile fills in the block it is given while info is const.
    _TOVIKINFO written = info;
    if (!WriteInfoFile(folder, &written)) {
        return Report({.what = failed, .caption = kCreateCaption});
    }
    // Without its database the project could not take a single photo: a failed copy fails the creation.
    undo.MadeFile(folder + kPhotoDbName);
    if (!CopyFileWhole(appDir + kPhotoTemplateDbName, folder + kPhotoDbName)) {
        return Report({.what = failed, .caption = kCreateCaption});
    }

    undo.Keep();
    m_szLibRoot = AppPaths::WithSlash(CleanFolder(photoDir));
    m_szArchive = archive;
    m_projectDirName = info.ProjectName;
    m_info = written;
    m_bModified = false;
    m_bLoaded = true;
    return true;
}
