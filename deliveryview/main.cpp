/*
 * Starts the viewer: the application-wide set-up runs first, then one COstviewFrame works on the
 * global store until the event loop ends, and the loop's result becomes the exit code.
 */
#include "filedialoglook.h"
#include "ostviewframe.h"
#include "ostviewrules.h"
#include "projectstore.h"
#include "qttranslations.h"
#include "qzmsgbox.h"
#include "qzskinbitmap.h"
#include "settings.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Ostview"));
    InstallQtTranslations();
    InstallFileDialogLook();
    QZInstallMsgBox();
    InitViewerSettings();
    LoadSkinBitmaps();

    const bool photoDate =
        OstviewRules::ReadPhotoDate(OstviewRules::SettingsIniPath(QCoreApplication::applicationFilePath()));
    const QString cacheRoot = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                              QStringLiteral("/ostview/media");
    // The inner scope destroys the frame, which still empties its list and saves its state, before
    // the store it points to is closed.
    int result = 0;
    {
        COstviewFrame frame(&g_projectStore, cacheRoot, photoDate);
        frame.show();
        frame.RestoreState();
        const QString path = OstviewRules::StartupXmlPath(QCoreApplication::arguments(),
                                                          QCoreApplication::applicationDirPath());
        // The delay lets the loop show the window before opening can raise a message or the file
        // dialog.
        QTimer::singleShot(500, &frame, [&frame, path] { frame.OpenAtStart(path); });
        result = app.exec();
    }
    g_projectStore.Close();
    return result;
}
