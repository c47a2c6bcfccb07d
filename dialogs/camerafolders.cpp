/*
 * Finds picture folders by widening the mounted volumes into a list of places where a DCIM folder
 * may sit, then listing what lies inside the DCIM folder of each place.
 */
#include "camerafolders.h"

#include "apppaths.h"
#include "qzshellfoldertree.h"

#include <QDir>
#include <unistd.h>

namespace CameraFolders {

namespace {

const QString kDcimName = QStringLiteral("DCIM");

QStringList SubFolders(const QString& folder)
{
    const QDir dir(folder);
    QStringList paths;
    for (const QString& name :
         dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        if (!name.startsWith(QLatin1Char('.')))
            paths.append(AppPaths::WithSlash(dir.absoluteFilePath(name)));
    }
    return paths;
}

} // namespace

QStringList CandidateRoots(const QStringList& volumes, const QString& gvfsFolder)
{
    QStringList roots;
    for (const QString& volume : volumes)
        roots.append(AppPaths::WithSlash(volume));
    if (!gvfsFolder.isEmpty()) {
        for (const QString& mount : SubFolders(gvfsFolder)) {
            roots.append(mount);
            // Only one level below a mount is added: gvfs/phone/ yields itself and, say,
            // gvfs/phone/storage/, but nothing deeper.
            roots.append(SubFolders(mount));
        }
    }
    return roots;
}

QStringList FindDcimFolders(const QStringList& roots)
{
    QStringList folders;
    for (const QString& root : roots) {
        const QDir dir(root);
        // A root that is missing or unreadable gives an empty list here, so it is passed over
        // without an error.
        const QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            // The loop goes on after a match, because a case-sensitive disk can hold both DCIM and
            // dcim.
            if (name.compare(kDcimName, Qt::CaseInsensitive) == 0)
                folders.append(SubFolders(dir.absoluteFilePath(name)));
        }
    }
    return folders;
}

QString UserGvfsFolder()
{
    QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // For user id 1000 without the variable this gives /run/user/1000, so the result is
    // /run/user/1000/gvfs/.
    if (runtime.isEmpty())
        runtime = QStringLiteral("/run/user/%1").arg(getuid());
    return AppPaths::WithSlash(runtime) + QStringLiteral("gvfs/");
}

QStringList Scan()
{
    return FindDcimFolders(CandidateRoots(QZShellFolderTree::RemovableVolumes(), UserGvfsFolder()));
}

} // namespace CameraFolders
