/*
 * Brings the output of an edit into the project or the unsorted area, and refreshes the row of a
 * photo that was overwritten. RegisterNewFile hands the file to the store and deletes it only
 * after that succeeded and IsEditingTempFile agreed; its earlier returns leave the file in place.
 */
#include "photowriteback.h"

#include "apppaths.h"
#include "filehelpers.h"
#include "imagefileinfo.h"
#include "projectstore.h"
#include "settings.h"

#include <QFileInfo>

int CPhotoWriteBack::IsManagedPath(const QString& path)
{
    return CProjectStore::IsUnsortedPath(path) ? 0 : 1;
}

bool CPhotoWriteBack::IsEditingTempFile(const QString& file, const QString& workFolder,
                                        const CProjectStore& store)
{
    if (file.isEmpty() || workFolder.isEmpty() || !QFileInfo(file).isFile())
        return false;
    const QString canonical = CanonicalPath(file);
    if (!IsSameOrInside(canonical, workFolder))
        return false;
    const QString projectFolder = store.GetFolder(true);
    // Being inside the work folder is not enough, since the project folder could itself lie within
    // it. An empty project folder is skipped, as there is nothing to compare with.
    if (!projectFolder.isEmpty() && IsSameOrInside(canonical, projectFolder))
        return false;
    return !IsSameOrInside(canonical, g_appIni.UnsortedDir);
}

int CPhotoWriteBack::RegisterNewFile(CProjectStore* store, const QString& file, const QString& subFolder,
                                     bool managed, int sourceRow, const QString& workFolder,
                                     const CoreQuestion& ask)
{
    if (!store)
        return managed ? NewFileFailed : NewFileKept;
    int result;
    if (managed) {
        _PHOTODATA record;
        _PHOTODATA* base = nullptr;
        // A row out of range, such as -1, leaves base null, and the photo is added without a
        // template record.
        if (sourceRow >= 0 && sourceRow < store->GetPhotoCount()) {
            record = store->Photos().at(sourceRow);
            base = &record;
        }
        QString folder = subFolder;
        if (!folder.isEmpty())
            folder = AppPaths::WithSlash(folder);
        // The result is a row number, so 0, 1 and 2 are ordinary rows here and must not be read as
        // NewFileResult values.
        result = store->AddPhoto(file, folder, g_appIni.Output, QString(), base, g_appIni.AutoResize);
        if (result < 0)
            return NewFileFailed;
    } else {
        const QString destFolder = AppPaths::WithSlash(g_appIni.UnsortedDir + subFolder);
        // A file already in its destination folder stays where it is.
        if (IsSameFolder(QFileInfo(file).absolutePath(), destFolder))
            return NewFileKept;
        result = store->CopyToFolder(file, destFolder, nullptr, ask);
        // The store's 0 means failure, but as a NewFileResult 0 would say the file was kept, so it
        // is translated.
        if (result == 0)
            return NewFileFailed;
    }
    if (IsEditingTempFile(file, workFolder, *store))
        ForceDeleteFile(file);
    return result;
}

bool CPhotoWriteBack::UpdateOverwrittenRow(CProjectStore* store, int row, const QString& file)
{
    if (!store || row < 0 || row >= store->GetPhotoCount())
        return false;
    _IMGFILEINFO info;
    // An unreadable picture ends here, before the row or the saved record is touched.
    if (!GetImageFileInfo(file, &info, 1))
        return false;
    _PHOTODATA photo = store->Photos().at(row);
    photo.Width = info.width;
    photo.Height = info.height;
    photo.filesize = QFileInfo(file).size();
    // Saved before the row in memory changes, so a failed save leaves the store's row with its old
    // values.
    if (!store->SavePhoto(&photo))
        return false;
    store->UpdatePhoto(row, photo);
    store->m_bModified = true;
    return true;
}
