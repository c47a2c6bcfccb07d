/*
 * Sets up Qt, the shared dialogs and the skins, then runs the main frame's event loop.
 */
#include "filedialoglook.h"
#include "fileprogressdlg.h"
#include "qttranslations.h"
#include "qzmsgbox.h"
#include "qzskinbitmap.h"
#include "zorptovikapp.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ゾルペッタ"));
    InstallQtTranslations();
    InstallFileDialogLook();
    QZInstallMsgBox();
    QZInstallFileProgress();

    CZorpTovikApp tovik;
    tovik.InitApplication();
    LoadSkinBitmaps();
    int result = 0;
    if (tovik.InitInstance() && tovik.MainFrame())
        result = app.exec();
    // Runs after a failed start too; the exit code is then 0.
    tovik.ExitInstance();
    return result;
}
