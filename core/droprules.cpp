#include "droprules.h"

#include <QDir>
#include <QFileInfo>

namespace DropRules {

namespace {

QStringList Elements(const QString& path)
{
    return CanonicalPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

} // namespace

QString CanonicalPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // A missing path: resolve what exists of it and keep the rest as written.
    const QFileInfo parent(info.absolutePath());
    const QString parentCanonical = parent.canonicalFilePath();
    if (!parentCanonical.isEmpty())
        return QDir::cleanPath(parentCanonical + QLatin1Char('/') + info.fileName());
    return QDir::cleanPath(info.absoluteFilePath());
}

bool IsSameFolder(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    return Elements(a) == Elements(b);
}

bool IsSameOrInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    const QStringList inner = Elements(path);
    const QStringList outer = Elements(folder);
    if (outer.size() > inner.size())
        return false;
    for (qsizetype i = 0; i < outer.size(); ++i) {
        if (inner[i] != outer[i])
            return false;
    }
    return true;
}

Effect LibraryDropEffect(const QString& firstFile, const QString& targetFolder, const QString& unsortedFolder,
                         const QString& projectFolder)
{
    if (firstFile.isEmpty() || targetFolder.isEmpty())
        return DropNone;
    if (IsSameFolder(QFileInfo(firstFile).absolutePath(), targetFolder))
        return DropNone;
    if (IsSameOrInside(firstFile, unsortedFolder) || IsSameOrInside(firstFile, projectFolder))
        return DropMove;
    return DropCopy;
}

} // namespace DropRules
