#pragma once
// The frame's commands that hand photos out of the library: album export (with its hand-over file to the
// album editor) and mail, which the bottom bar runs for the photos chosen in the main list.

class CMainFrame;

// Registers the album export command and the mail command, and gives the bottom bar the main list.
void RegisterAlbumAndMailCommands(CMainFrame* frame);
// The album export command: numbers the photos by folder, remembers the list's order and runs the dialog.
void RunAlbumExport(CMainFrame* frame);
