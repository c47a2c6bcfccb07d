// Project store: photo files (naming, adding, copying, moving, deleting, counting).

#include "projectstore.h"
#include "projectstore_p.h"

using namespace StorePrivate;

void CProjectStore::SetWorkTypesFromPath(const QString& relFolder, _PHOTODATA* photo) {}
int CProjectStore::AddPhoto(const QString& src, const QString& subFolder, BOOL submit,
                            const QString& category, _PHOTODATA* io, int resizeMode)
{
    return -1;
}
int CProjectStore::CopyToFolder(const QString& src, const QString& destFolder)
{
    return 0;
}
BOOL CProjectStore::DeletePhoto(int index, const QString& folder, BOOL deleteFiles, BOOL permanently)
{
    return false;
}
BOOL CProjectStore::DeletePhotoFile(const QString& path, BOOL deleteFiles, BOOL permanently)
{
    return false;
}
BOOL CProjectStore::DeleteUnsortedFile(const QString& path, BOOL permanently)
{
    return false;
}
BOOL CProjectStore::DeleteReference(int photoIndex, int refIndex, const QString& folder, BOOL deleteFile)
{
    return false;
}
int CProjectStore::AddReference(const QString& src, const QString& subFolder, int photoIndex, _PHOTOADD* io)
{
    return -1;
}
BOOL CProjectStore::MovePhoto(const QString& src, const QString& destFolder)
{
    return false;
}
qint64 CProjectStore::UpdateFileSizes(const QString& folder, int index)
{
    return 0;
}
void CProjectStore::CountTreePhotos(CFolderTree* tree, CFolderTree::Item first, int mode, BOOL recurse,
                                    int* photos, int* refs, qint64* photoBytes, qint64* refBytes)
{
}
QSize CProjectStore::DownSize(int resizeMode, int width, int height)
{
    return QSize();
}
void CProjectStore::RemovePhotoRecord(int index) {}
