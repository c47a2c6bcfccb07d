#pragma once
// Folders and files a test builds in a few lines: the trees the library and import tests walk.

#include <QByteArray>
#include <QString>
#include <initializer_list>

namespace TestFolders {

// Makes each folder (relative, '/'-separated) below root.
void MakeFolders(const QString& root, std::initializer_list<const char*> folders);
// Writes a file of bytes 'x' characters.
void Touch(const QString& path, int bytes = 1);
// Writes the folder's order file.
void WriteOrder(const QString& folder, int order);
// The folder's order file as it stands, or "<none>".
QByteArray OrderBytes(const QString& folder);
// The library the folder-move tests start from: a/a1 (holding one photo), b/b1, b/b2 and c, with the
// order files b=1, c=2 and b/b2=1.
void MakeMoveLibrary(const QString& root);

} // namespace TestFolders
