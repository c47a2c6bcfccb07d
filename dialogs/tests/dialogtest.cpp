#include "dialogtest.h"

#include "apppaths.h"
#include "codec.h"
#include "database.h"
#include "projectstore.h"
#include "qzskinbitmap.h"
#include "sandbox.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace DialogTest {

QString OpenProject(const QString& name)
{
    g_projectStore.Close();
    const QString folder = g_appIni.PhotoDir + name + QLatin1Char('/');
    QDir().mkpath(folder);
    if (!QFile::copy(AppPaths::ProgramDir() + QStringLiteral("Photo土木200601.mdb"), folder + kPhotoDbName))
        return QString();
    QFile ini(folder + kInfoFileName);
    if (!ini.open(QIODevice::WriteOnly))
        return QString();
    ini.write(Sjis::Encode(QStringLiteral("[工事情報]\r\n工事名称=%1\r\n[基礎情報]\r\n適用要領基準=%2\r\n")
                               .arg(name, kStandardCode200601)));
    ini.close();
    if (!g_projectStore.Open(folder, true, true))
        return QString();
    return folder;
}

QStringList WritePictures(const QString& folder, const QString& prefix, int count)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 1; i <= count; ++i) {
        QImage image(80, 60, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((i * 40) % 360, 160, 220));
        QPainter painter(&image);
        painter.drawText(image.rect(), Qt::AlignCenter, QString::number(i));
        painter.end();
        const QString path = folder + prefix + QStringLiteral("%1.jpg").arg(i, 4, 10, QLatin1Char('0'));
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
