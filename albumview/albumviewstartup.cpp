/*
 * Gets an album into g_albumFile from a path given at start-up, falling back to the open dialog
 * when that fails.
 */
#include "albumviewstartup.h"

#include "albumfile.h"
#include "albumopendlg.h"
#include "appmsgbox.h"
#include "spreadrules.h"

#include <QFileInfo>

bool OpenAlbumForViewing(const QString& path)
{
    if (!SpreadRules::IsAlbumPath(path))
        return false;
    const bool opened = g_albumFile.Open(QFileInfo(path).absoluteFilePath(), 0, 1);
    // Runs whether or not Open succeeded, so its result is kept for the return.
    AppMsgBox(nullptr, g_albumFile.TakeOpenProblems());
    return opened;
}

bool OpenAlbumAtStartUp(const QStringList& arguments)
{
    if (OpenAlbumForViewing(SpreadRules::PathFromCommandLine(arguments)))
        return true;
    CAlbumOpenDlg open(nullptr, CAlbumOpenDlg::Mode::Viewer);
    return open.DoModal() == 1 && g_albumFile.IsOpen();
}
