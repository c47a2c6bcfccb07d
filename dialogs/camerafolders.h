#pragma once
// Where cameras and memory cards keep their pictures: the sub-folders of the "DCIM" folder of every
// mounted removable volume (USB drives and card readers under /media, /run/media and /mnt) and of camera
// or phone storage the desktop mounted in the user's gvfs folder (there "DCIM" may sit one level down,
// in a storage folder such as "Internal shared storage").

#include <QString>
#include <QStringList>

namespace CameraFolders {

// The folders that may hold a "DCIM" folder: each volume itself, and each gvfs mount with its direct
// sub-folders. Volumes keep their order; gvfs mounts follow, sorted by name.
QStringList CandidateRoots(const QStringList& volumes, const QString& gvfsFolder);
// The sub-folders of each root's "DCIM" folder (name matched without regard to case), skipping files and
// names beginning with '.': full paths ending with '/', grouped by root, sorted by name within a root.
QStringList FindDcimFolders(const QStringList& roots);
// The user's gvfs folder ($XDG_RUNTIME_DIR/gvfs).
QString UserGvfsFolder();
// Both together for the machine's mounted volumes.
QStringList Scan();

} // namespace CameraFolders
