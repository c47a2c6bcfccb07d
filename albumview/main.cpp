/*
 * Starts the album viewer: sets up Qt and the shared look, opens an album, runs the dialog on it
 * and closes the album.
 */
#include "albumfile.h"
#include "albumviewdlg.h"
#include "albumviewstartup.h"
#include "filedialoglook.h"
#include "imaging/imaging.h"
#include "qttranslations.h"
#include "qzmsgbox.h"
#include "qzskinbitmap.h"
#include "settings.h"

#include <QApplication>

int main(int argc, char** argv)
{
    KitReusePictureMemory();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pagewalk"));
    InstallQtTranslations();
    InstallFileDialogLook();
    QZInstallMsgBox();
    InitGlobalSettings();
    LoadSkinBitmaps();
    QStringList args = QApplication::arguments();
    args.removeFirst();
    if (!OpenAlbumAtStartUp(args))
        return 0;
    {
        // The inner block destroys the dialog, which points at g_albumFile, before the album is
        // closed below.
        CAlbumViewDlg dlg;
        dlg.DoModal();
    }
    if (g_albumFile.IsOpen())
        g_albumFile.Close();
    return 0;
}
