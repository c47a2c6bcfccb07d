#pragma once
// The process-wide list of files waiting to be imported, moved or re-categorised by the main window:
// full paths in the order in which they were chosen or dropped. Beside it the destination the import
// destination page chose.

#include <QStringList>

extern QStringList g_pendingImports;

// 0: a folder of the library tree, otherwise of the unsorted tree.
extern int g_importDestUnsorted;
// The chosen folder relative to the root of its tree, ending with '/' (empty: the root itself).
extern QString g_importDestFolder;
