/*
 * Turns the project folder recorded in an album header into a path below the managed-photo folder
 * and opens the project there. The text is checked first as written, then again as a resolved
 * path, and only a folder that passes both reaches the project store.
 */
#include "albumproject.h"

#include "appmsgbox.h"
#include "apppaths.h"
#include "filehelpers.h"
#include "projectstore.h"
#include "settings.h"

#include <QDir>

AlbumProjectLink ResolveAlbumProject(const QString& photoRoot, const QString& projectFolder, QString* folder)
{
    QString relative = projectFolder;
    relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (relative.trimmed().isEmpty())
        return AlbumProjectLink::None;
    // A colon in second place refuses "C:x" as well as "C:/x". Without a photo root there is
    // nothing the path could lie inside.
    const bool driveLetter = relative.size() >= 2 && relative.at(1) == QLatin1Char(':');
    if (relative.startsWith(QLatin1Char('/')) || driveLetter || photoRoot.isEmpty())
        return AlbumProjectLink::Refused;
    // Empty parts are dropped, so "a\\b\" gives "a" and "b"; "." and ".." are refused at any
    // depth.
    const QStringList elements = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& element : elements) {
        if (element == QLatin1String("..") || element == QLatin1String("."))
            return AlbumProjectLink::Refused;
    }
    const QString root = AppPaths::WithSlash(QDir::cleanPath(photoRoot));
    // The header's CP932 text reads back as ～ where an older folder may be spelled 〜.
    const QString path = AppPaths::WithSlash(ResolveCp932Path(root + elements.join(QLatin1Char('/'))));
    // A link inside the managed-photo folder may still lead out of it.
    if (!IsSameOrInside(path, root) || IsSameFolder(path, root))
        return AlbumProjectLink::Refused;
    // Written only for Inside, so on other results the caller's text stays as it was.
    if (folder)
        *folder = path;
    return AlbumProjectLink::Inside;
}

AlbumProjectLink OpenAlbumProject(const AlbumHeader& header)
{
    QString folder;
    const AlbumProjectLink link = ResolveAlbumProject(g_appIni.PhotoDir, header.projectFolder, &folder);
    if (link == AlbumProjectLink::Refused) {
        AppMsgBox(
            QStringLiteral("アルバムに記録された工事フォルダ「%1」は写真管理フォルダの中を指していないため、"
                           "工事を開かずにアルバムを開きます。")
                .arg(header.projectFolder),
            QStringLiteral("工事写真台帳"), MB_ICONEXCLAMATION);
    } else if (link == AlbumProjectLink::Inside) {
        g_projectStore.Open(folder, 1, 0);
        AppMsgBox(nullptr, g_projectStore.TakeErrors()); // a database that cannot be read
    }
    return link;
}
