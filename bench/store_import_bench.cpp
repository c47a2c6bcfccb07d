// Creates a project and imports every picture of a folder into it (no down-size), in one batch, as the
// program's import does; the project stays on disk. The write-back of earlier work is flushed first; prints
// the time to the commit and the time until the imported data is on disk, with the machine's load.
//   store_import_bench <picture folder> <output folder>
// Compare with a plain copy of the same files to one folder on the same disk:
//   time cp <picture folder>/* <another folder on that disk>/

#include "benchproject.h"
#include "benchtiming.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <unistd.h>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: store_import_bench <picture folder> <output folder>\n");
        return 2;
    }
    const QString pictures = QString::fromLocal8Bit(argv[1]);
    const QString output = QDir(QString::fromLocal8Bit(argv[2])).absolutePath();
    UseBenchEnvironment(output);
    InitGlobalSettings();

    const QString name = QStringLiteral("取込ベンチ%1").arg(QDateTime::currentMSecsSinceEpoch());
    const QString folder = CreateBenchProject(g_appIni.PhotoDir, QStringLiteral("ベンチ"), name);
    if (folder.isEmpty()) {
        std::fprintf(stderr, "cannot create the project (is the template built?)\n");
        return 1;
    }
    const QFileInfoList files = QDir(pictures).entryInfoList(QDir::Files, QDir::Name);

    ::sync();
    QElapsedTimer timer;
    timer.start();
    CProjectStore store;
    if (!store.Open(folder, true, true))
        return 1;
    int added = 0;
    qint64 bytes = 0;
    CProjectBatch batch(store);
    for (const QFileInfo& file : files) {
        if (store.AddPhoto(file.absoluteFilePath(), QStringLiteral("工種"), false, QString(), nullptr, 0) >=
            0) {
            ++added;
            bytes += file.size();
        }
    }
    const bool committed = batch.End();
    store.Close();
    const qint64 ms = timer.elapsed();
    ::sync();
    const qint64 syncedMs = timer.elapsed();

    const QByteArray load = BenchTiming::LoadAverage();
    std::printf(
        "imported %d of %lld files (%.1f MB) in %lld ms, %lld ms until on disk%s; load %s\nproject: %s\n",
        added, static_cast<long long>(files.size()), bytes / 1048576.0, static_cast<long long>(ms),
        static_cast<long long>(syncedMs), committed ? "" : " (commit failed)", load.constData(),
        qPrintable(folder));
    return committed && added == files.size() ? 0 : 1;
}
