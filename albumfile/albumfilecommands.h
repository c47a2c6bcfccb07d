#pragma once
// Renaming and copying an album file that no program has open, inside its own folder. The album's name
// lives in the file name and in its header, so both change together.

#include <QString>

// Renames the album to name (trimmed) in its folder and writes the name into its header; a change of letter
// case only is a rename too. An empty text on success (the new path into newPath), else the message to show,
// with the album left as it was.
QString RenameAlbum(const QString& path, const QString& name, QString* newPath);

// Copies the album under name (trimmed) into its folder: the copy is made in a temporary file, given the new
// name in its header and only then put in place; an existing file is never replaced. An empty text on
// success (the copy's path into newPath), else the message to show, with nothing left behind.
QString CopyAlbum(const QString& path, const QString& name, QString* newPath);
