#pragma once
// How the album editor starts: from the main program's hand-over file (project chooser, then the new
// album's pages, then the editor with the chosen photos), with an album file, or alone (the album open
// dialog); the editor's window runs once an album is open.

#include <QString>

// Opens the album (a ".vlb" file; a new one with the first layout template when the file does not exist
// yet) in g_albumFile and the album's project in g_projectStore when it can be found. False with a message
// when there is no album to work on; any other file is refused untouched.
bool OpenAlbumForEditing(const QString& path);

// The start-up: the first dialog chosen by the command line's one path (blanks and all), then the editor's
// window. A hand-over file is deleted once read; a missing or unreadable one leads to the open dialog with a
// message. Returns when the last window has closed.
void RunAlbumEditor(const QString& argument);

// The program's exit: the project store and the album document closed (the document is flushed).
void ExitAlbumEditor();
