#include "albumviewstartup.h"

#include "albumfile.h"
#include "albumopendlg.h"
#include "spreadrules.h"

#include <QFileInfo>

bool OpenAlbumForViewing(const QString& path)
{
    if (!SpreadRules::IsAlbumPath(path))
        return false;
    return g_albumFile.Open(QFileInfo(path).absoluteFilePath(), 0, 1);
}

bool OpenAlbumAtStartUp(const QStringList& arguments)
{
    if (OpenAlbumForViewing(SpreadRules::PathFromCommandLine(arguments)))
        return true;
    CAlbumOpenDlg open(nullptr, CAlbumOpenDlg::Mode::Viewer);
    return open.DoModal() == 1 && g_albumFile.IsOpen();
}
