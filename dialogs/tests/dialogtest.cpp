/*
 * Builds the state the dialog tests run on: an open project in the global store, small picture
 * files on disk, and the program's settings and skins. The fixtures call InitProgram first,
 * because OpenProject builds its path from g_appIni.PhotoDir.
 */
#include "dialogtest.h"

#include "database.h"
#include "projectstore.h"
#include "qzskinbitmap.h"
#include "sandbox.h"
#include "settings.h"

#include <QDir>
#include <QImage>
#include <QPainter>

namespace DialogTest {

QString OpenProject(const QString& name)
{
    // Closed first so that the store does not hold files of the folder about to be removed.
    g_projectStore.Close();
    // Each call starts from a fresh project, also when an earlier test of this process used the name.
    const QString path = g_appIni.PhotoDir + name + QLatin1Char('/');
    QDir(path).removeRecursively();
    const QString folder = TestSandbox::MakeProjectFolder(path, name);
    if (folder.isEmpty() || !g_projectStore.Open(folder, true, true))
        return QString();
    return folder;
}

QStringList WritePictures(const QString& folder, const QString& prefix, int count)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
        QImage image(80, 60, QImage::Format_RGB32);
        // Hues repeat after nine pictures (1 and 10 both get 40), so the drawn number tells them
        // apart.
        image.fill(QColor::fromHsv((i * 40) % 360, 160, 220));
        QPainter painter(&image);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
        painter.end();
        const QString path = folder + prefix + QStringLiteral("%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
        // A failed save leaves its path out; callers check the list's size.
        if (image.save(path))
            paths.append(path);
    }
    return paths;
}

void InitProgram()
{
    static const bool done = [] {
        InitGlobalSettings();
        LoadSkinBitmaps();
        return true;
    }();
    (void)done;
}

} // namespace DialogTest
