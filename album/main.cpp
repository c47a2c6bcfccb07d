#include "albumdlg.h"
#include "albumfile.h"
#include "albumstartup.h"
#include "drawhelpers.h"
#include "projectstore.h"
#include "qttranslations.h"
#include "qzmsgbox.h"
#include "qzskinbitmap.h"
#include "settings.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ラモナ"));
    InstallQtTranslations();
    InstallFontSubstitutions();
    QZInstallMsgBox();
    InitGlobalSettings();
    LoadSkinBitmaps();
    // The whole argument text is one path.
    QStringList args = QApplication::arguments();
    args.removeFirst();
    const QString path = args.join(QLatin1Char(' '));
    int result = 2;
    if (OpenAlbumForEditing(path)) {
        CAlbumDlg dlg;
        result = dlg.DoModal();
    }
    g_projectStore.Close();
    if (g_albumFile.IsOpen())
        g_albumFile.Close();
    return result == 1 ? 0 : 0;
}
