#include "albumviewstartup.h"

#include "albumfile.h"
#include "spreadrules.h"

#include <QFileInfo>

bool OpenAlbumForViewing(const QString& path)
{
    if (!SpreadRules::IsAlbumPath(path))
        return false;
    return g_albumFile.Open(QFileInfo(path).absoluteFilePath(), 0, 1);
}
