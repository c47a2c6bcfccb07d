#include "appmsgbox.h"
#include "fileprogressdlg.h"
#include "qzmsgbox.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ゾルペッタ"));
    QZInstallMsgBox();
    QZInstallFileProgress();
    return 0;
}
