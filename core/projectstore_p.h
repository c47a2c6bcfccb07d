#pragma once
// Shared by the project store's source files only.

#include "apppaths.h"
#include "filehelpers.h"
#include "settings.h"

#include <QDir>
#include <QString>

#include "wintypes.h"

namespace StorePrivate {

// Caption of the messages of photo imports.
inline const QString kImportCaption = QStringLiteral("写真取り込み");

// One plain file name: no separator, not "." or "..", within the file system's length.
bool IsPlainName(const QString& name);

// "YYYY-MM-DD" or "YYYY-MM" (day 0), with '-' or '/', optionally followed by a time; zero when invalid.
SYSTEMTIME ParseDateText(const QString& text);

// The unsorted-photos root of the settings (the default one before the settings are read).
inline QString UnsortedRoot()
{
    return g_appIni.UnsortedDir.isEmpty() ? AppPaths::DefaultDataRoot() + QStringLiteral("未整理/")
                                          : AppPaths::WithSlash(g_appIni.UnsortedDir);
}

// A folder path in clean form without a trailing '/'.
inline QString CleanFolder(const QString& path)
{
    QString clean = QDir::cleanPath(path);
    while (clean.size() > 1 && clean.endsWith(QLatin1Char('/')))
        clean.chop(1);
    return clean;
}

// The path's components below root, or nothing when the path is not inside root (or is root itself).
// Both are compared in canonical form, element by element.
inline QStringList ComponentsBelow(const QString& path, const QString& root)
{
    if (path.isEmpty() || root.isEmpty() || !IsSameOrInside(path, root))
        return {};
    const QStringList outer = CanonicalPath(root).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    return CanonicalPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts).mid(outer.size());
}

} // namespace StorePrivate
