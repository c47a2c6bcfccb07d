#pragma once
// The process-wide list of files waiting to be imported, moved or re-categorised by the main window:
// full paths in the order in which they were chosen or dropped.

#include <QStringList>

extern QStringList g_pendingImports;
