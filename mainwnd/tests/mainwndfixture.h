#pragma once
// A real project on disk for the main window's tests: the program's template database, an information
// file, and photo folders filled with real JPEG files registered through the project store.

#include "apppaths.h"
#include "codec.h"
#include "database.h"
#include "projectstore.h"
#include "qzskinbitmap.h"
#include "sandbox.h"
#include "settings.h"
#include "storeedit.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace MainWndFixture {

inline void InitProgram()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    InitGlobalSettings();
    LoadSkinBitmaps();
}

// Left half dark, right half light: the orientation shows after a rotation.
inline QImage TwoTone(int width, int height, QColor light = QColor(250, 240, 200))
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(light);
    QPainter painter(&image);
    painter.fillRect(0, 0, width / 2, height, QColor(20, 40, 160));
    return image;
}

inline QString WriteJpeg(const QString& folder, const QString& name, int width, int height,
                         QColor light = QColor(250, 240, 200))
{
    QDir().mkpath(folder);
    const QString path = folder + name;
    TwoTone(width, height, light).save(path, "JPG", 90);
    return path;
}

// A project folder made as the program makes one; returns it with a trailing '/'.
inline QString MakeProject(const QString& name)
{
    InitProgram();
    return TestSandbox::MakeProjectFolder(g_appIni.PhotoDir + QStringLiteral("書庫/") + name + '/', name);
}

struct NewPhoto
{
    const char* folder; // relative to the project folder, "" for the project folder itself
    const char* title;
    const char* category;
    int width;
    int height;
};

// Adds each photo through the store (a JPEG made for it), with its title and category; returns the rows.
inline QList<int> AddPhotos(CProjectStore& store, const QList<NewPhoto>& photos)
{
    const QString source = TestSandbox::NewFolder(QStringLiteral("src"));
    QList<int> rows;
    int n = 0;
    for (const NewPhoto& photo : photos) {
        ++n;
        const QString src = WriteJpeg(source, QStringLiteral("src%1.jpg").arg(n), photo.width, photo.height,
                                      QColor::fromHsv((n * 37) % 360, 80, 240));
        _PHOTODATA record;
        const int row = store.AddPhoto(src, QString::fromUtf8(photo.folder), 0,
                                       QString::fromUtf8(photo.category), &record, 0);
        if (row >= 0) {
            EditPhoto(store, row, [&](_PHOTODATA& p) { p.Title = QString::fromUtf8(photo.title); });
            store.SavePhoto(&store.Photos()[row]);
        }
        rows << row;
    }
    return rows;
}

} // namespace MainWndFixture
