#include "albumfile.h"
#include "albumviewdlg.h"
#include "albumviewstartup.h"
#include "appmsgbox.h"
#include "drawhelpers.h"
#include "qttranslations.h"
#include "qzmsgbox.h"
#include "qzskinbitmap.h"
#include "settings.h"
#include "spreadrules.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pagewalk"));
    InstallQtTranslations();
    InstallFontSubstitutions();
    QZInstallMsgBox();
    InitGlobalSettings();
    LoadSkinBitmaps();
    QStringList args = QApplication::arguments();
    args.removeFirst();
    if (!OpenAlbumForViewing(SpreadRules::PathFromCommandLine(args))) {
        AppMsgBox(QStringLiteral("表示する工事写真台帳のファイルを指定して下さい。"),
                  QStringLiteral("工事写真台帳"), MB_ICONEXCLAMATION);
        return 0;
    }
    {
        CAlbumViewDlg dlg;
        dlg.DoModal();
    }
    if (g_albumFile.IsOpen())
        g_albumFile.Close();
    return 0;
}
