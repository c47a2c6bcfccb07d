#include "appmsgbox.h"
#include "qzmsgbox.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("ゾルペッタ"));
    QZInstallMsgBox();
    return 0;
}
