#include "pendingimports.h"

QStringList g_pendingImports;
