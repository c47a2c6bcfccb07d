#pragma once
// Opening the album the viewer shows, read-only: the path of the command line, or the open dialog's choice.

#include <QString>
#include <QStringList>

// Opens the path in g_albumFile read-only when it names an existing ".vlb" file; false otherwise (a file
// that cannot be read as an album has been reported by the document).
bool OpenAlbumForViewing(const QString& path);
// The album of the command line's words when it opens, else the one chosen in the open dialog (viewer form);
// false when the dialog is closed without one.
bool OpenAlbumAtStartUp(const QStringList& arguments);
