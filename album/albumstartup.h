#pragma once
// Opening the album the editor works on from a path on the command line, with the project it belongs to.

#include <QString>

// Opens the album (a ".vlb" file; a new one with the first layout template when the file does not exist
// yet) in g_albumFile and the album's project in g_projectStore when it can be found. False with a message
// when there is no album to work on; any other file is refused untouched.
bool OpenAlbumForEditing(const QString& path);
