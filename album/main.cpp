/*
 * Sets up the application's shared services, then runs the album editor on the path given by the
 * arguments and shuts it down afterwards.
 */
#include "albumstartup.h"
#include "drawhelpers.h"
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
    QApplication::setApplicationName(QStringLiteral("ラモナ"));
    InstallQtTranslations();
    InstallFileDialogLook();
    InstallFontSubstitutions();
    QZInstallMsgBox();
    InitGlobalSettings();
    LoadSkinBitmaps();
    // The whole argument text is one path, blanks and all.
    QStringList args = QApplication::arguments();
    // The first argument is the program itself. The rest are rejoined, so "my", "album" becomes
    // "my album".
    args.removeFirst();
    RunAlbumEditor(args.join(QLatin1Char(' ')));
    ExitAlbumEditor();
    return 0;
}
