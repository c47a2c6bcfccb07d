#pragma once
// Opening the album the viewer shows: the path of the command line, read-only.

#include <QString>

// Opens the path in g_albumFile read-only when it names an existing ".vlb" file; false otherwise (a file
// that cannot be read as an album has been reported by the document).
bool OpenAlbumForViewing(const QString& path);
