/*
 * Looks every 20 ms for a visible modal QFileDialog and answers it; call it before the picker
 * opens, since the timer fires inside the dialog's own event loop.
 */
#include "pickeranswer.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>

void AnswerFolderPicker(const QString& folder)
{
    auto* look = new QTimer;
    QObject::connect(look, &QTimer::timeout, [look, folder] {
        auto* picker = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!picker || !picker->isVisible())
            return;
        look->stop();
        look->deleteLater();
        // Without its last '/', "/x/lib/" has the parent "/x"; with it, path() would give
        // "/x/lib".
        const QString path = QDir::cleanPath(folder);
        picker->setDirectory(QFileInfo(path).path());
        if (auto* name = picker->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(path);
        QMetaObject::invokeMethod(picker, "accept");
    });
    look->start(20);
}
