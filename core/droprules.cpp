/*
 * Tests where the first file lies against the target, unsorted and project folders in that order,
 * and the first test that holds settles the effect.
 */
#include "droprules.h"

#include "filehelpers.h"

#include <QDir>
#include <QFileInfo>

namespace DropRules {

Effect LibraryDropEffect(const QString& firstFile, const QString& targetFolder, const QString& unsortedFolder,
                         const QString& projectFolder)
{
    if (firstFile.isEmpty() || targetFolder.isEmpty())
        return DropNone;
    // The direct parent alone counts: a file from a sub-folder of the target can still be moved or
    // copied.
    if (IsSameFolder(QFileInfo(firstFile).absolutePath(), targetFolder))
        return DropNone;
    if (IsSameOrInside(firstFile, unsortedFolder) || IsSameOrInside(firstFile, projectFolder))
        return DropMove;
    return DropCopy;
}

} // namespace DropRules
