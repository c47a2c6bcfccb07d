#pragma once
// What a drop of files on a library folder does. Folders are compared as canonical paths, element
// by element, never as text inside text (see IsSameFolder).

#include <QString>
#include <QStringList>

namespace DropRules {

enum Effect
{
    DropNone = 0,
    DropCopy = 1,
    DropMove = 2
};

// The effect of dropping files whose first is firstFile on targetFolder: none when the file already
// lies directly in that folder; a move when it comes from the unsorted-photos folder or the open
// project; a copy (an import) otherwise. Empty folders are never matched.
Effect LibraryDropEffect(const QString& firstFile, const QString& targetFolder, const QString& unsortedFolder,
                         const QString& projectFolder);

} // namespace DropRules
