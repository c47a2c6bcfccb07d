/*
 * Storage for the shared import list and destination, which start empty.
 */
#include "pendingimports.h"

QStringList g_pendingImports;
int g_importDestUnsorted = 0;
QString g_importDestFolder;
