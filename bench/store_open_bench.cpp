// Opens a project of many photo rows and looks up every photo by name. The project is made on the first
// run (rows only, no files) and reused afterwards.
//   store_open_bench <output folder> [rows=20000]

#include "benchproject.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: store_open_bench <output folder> [rows=20000]\n");
        return 2;
    }
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int rows = argc > 2 ? std::atoi(argv[2]) : 20000;
    UseBenchEnvironment(output);
    InitGlobalSettings();

    const QString name = QStringLiteral("行数%1").arg(rows);
    QString folder = g_appIni.PhotoDir + QStringLiteral("ベンチ/") + name + QLatin1Char('/');
    if (!QFileInfo::exists(folder + kPhotoDbName)) {
        folder = CreateBenchProject(g_appIni.PhotoDir, QStringLiteral("ベンチ"), name);
        CProjectStore maker;
        if (folder.isEmpty() || !maker.Open(folder, true, true))
            return 1;
        CProjectBatch batch(maker);
        for (int i = 1; i <= rows; ++i) {
            _PHOTODATA photo;
            photo.FileName = QString::asprintf("P%07d.JPG", i);
            photo.JapaneseName = QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
            photo.Title = QStringLiteral("舗装工 表層工 施工状況 その%1").arg(i);
            photo.MajorClass = QStringLiteral("工事");
            photo.Category = QStringLiteral("施工状況写真");
            photo.WorkType = QStringLiteral("舗装工");
            photo.WorkKind = QStringLiteral("アスファルト舗装工");
            photo.ShotDate.wYear = 2006;
            photo.ShotDate.wMonth = 5;
            photo.ShotDate.wDay = 1 + i % 28;
            photo.Width = 4000;
            photo.Height = 3000;
            photo.filesize = 4000000 + i;
            photo.sortNo = i;
            if (i % 10 == 0)
                photo.Refs.append({QString::asprintf("D%07d.JPG", i / 10), QStringLiteral("平面図.jpg"),
                                   QStringLiteral("位置図"), QString(), 1024, 768, 200000});
            if (!maker.InsertPhoto(&photo) || (!photo.Refs.isEmpty() && !maker.SaveReferences(&photo)))
                return 1;
        }
        if (!batch.End())
            return 1;
    }

    QElapsedTimer timer;
    timer.start();
    CProjectStore store;
    if (!store.Open(folder, true, true))
        return 1;
    const qint64 openMs = timer.elapsed();
    int found = 0;
    for (int i = 1; i <= rows; ++i) {
        if (store.FindPhoto(QString::asprintf("p%07d.jpg", i)) >= 0)
            ++found;
    }
    const qint64 totalMs = timer.elapsed();
    std::printf("opened %d rows in %lld ms; found %d of %d by name; open and look-ups %lld ms\n",
                store.GetPhotoCount(), static_cast<long long>(openMs), found, rows,
                static_cast<long long>(totalMs));
    return found == rows ? 0 : 1;
}
