// The album export of a large project: the time from "作成" to the start of the album editor (counting the
// checked folders, collecting and sorting the photos, writing the hand-over file and starting a stand-in
// editor), and its steps one by one. The project is made on the first run and reused afterwards.
//   bench_albumexport <output folder> [folders=20] [photos per folder=500]

#include "albumexportdlg.h"
#include "albumexportrules.h"
#include "albumhandover.h"
#include "benchproject.h"
#include "photolibtree.h"
#include "qzskinbitmap.h"
#include "settingkeys.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <algorithm>
#include <cstdio>

namespace {

// Adds folders x perFolder photos to the open store, cycling through eight small generated
// pictures so that only those have to be encoded. It stops with false at the first picture or
// photo that fails, and the caller then ends the run.
bool MakePhotos(CProjectStore& store, int folders, int perFolder, const QString& scratch)
{
    QStringList sources;
    for (int i = 0; i < 8; ++i) {
        QImage image(64, 48, QImage::Format_RGB32);
        // Hues run from 0 to 280 in steps of 40, inside the 0 to 359 that fromHsv accepts.
        image.fill(QColor::fromHsv(i * 40, 120, 220));
        const QString path = scratch + QStringLiteral("source%1.jpg").arg(i);
        if (!image.save(path, "JPG", 85))
            return false;
        sources << path;
    }
    const QStringList categories = {QString(), QStringLiteral("着手前完成"), QStringLiteral("施工状況"),
                                    QStringLiteral("材料"), QStringLiteral("安全")};
    for (int f = 0; f < folders; ++f) {
        const QString sub = QStringLiteral("工区%1/").arg(f + 1, 2, 10, QLatin1Char('0'));
        CProjectBatch batch(store);
        for (int n = 0; n < perFolder; ++n) {
            _PHOTODATA record;
            // Since 7 % 5 is 2, each folder starts two categories further on: folder 0 at index 0,
            // folder 1 at 2, folder 2 at 4. One photo in five gets the empty category.
            const int row = store.AddPhoto(sources[(f + n) % sources.size()], sub, 1,
                                           categories[(f * 7 + n) % categories.size()], &record, 0);
            if (row < 0)
                return false;
            record = store.Photos().at(row);
            // Titles come out of adding order: with 500 photos, n = 1 gives 37 and n = 14 gives
            // 518 % 500 = 18. As 37 shares no factor with 500, no number repeats within a folder;
            // a perFolder divisible by 37 would repeat them.
            record.Title = QStringLiteral("写真%1").arg((n * 37) % perFolder);
            store.SavePhoto(&record);
            store.UpdatePhoto(row, record);
        }
        batch.End();
        std::printf("made folder %d of %d\n", f + 1, folders);
        std::fflush(stdout);
    }
    return true;
}

// Takes a copy, so sorting leaves the caller's samples in run order. The list must not be empty;
// five values give index 2, and an even count gives the upper of the middle two.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: bench_albumexport <output folder> [folders=20] [photos per folder=500]\n");
        return 2;
    }
    const QString root = AppPaths::WithSlash(QDir(QString::fromLocal8Bit(argv[1])).absolutePath());
    const int folders = argc > 2 ? std::atoi(argv[2]) : 20;
    const int perFolder = argc > 3 ? std::atoi(argv[3]) : 500;
    UseBenchEnvironment(root);
    // Must precede the QApplication, which picks its platform plugin while being constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    InitGlobalSettings();
    LoadSkinBitmaps();

    // The counts are part of the name, so 20 x 500 and 10 x 500 are separate projects and neither
    // is reused for the other.
    const QString name = QStringLiteral("アルバム出力%1x%2").arg(folders).arg(perFolder);
    const QString project = g_appIni.PhotoDir + QStringLiteral("書庫/") + name + '/';
    CProjectStore store;
    // The database file alone decides between making and reusing; deleting the project folder
    // forces a new one.
    if (!QFileInfo::exists(project + kPhotoDbName)) {
        const QString scratch = root + QStringLiteral("scratch/");
        QDir().mkpath(scratch);
        if (CreateBenchProject(g_appIni.PhotoDir, QStringLiteral("書庫"), name).isEmpty() ||
            !store.Open(project, 1, 0) || !MakePhotos(store, folders, perFolder, scratch)) {
            std::fprintf(stderr, "cannot make the project\n");
            return 1;
        }
        store.Close();
    }
    if (!store.Open(project, 1, 0))
        return 1;

    // An editor that starts and ends at once.
    const QString programs = root + QStringLiteral("programs/");
    QDir().mkpath(programs);
    QFile editor(programs + CAlbumExportDlg::kProgramName);
    editor.open(QIODevice::WriteOnly);
    editor.write("#!/bin/sh\nexit 0\n");
    editor.close();
    // A newly created file has no execute permission, and the script could not be started without
    // it.
    editor.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SettingKeys::AlbumExportSubmitOnly.Set(1);

    std::vector<double> opens, creates, counts, collects, sorts, writes;
    int photos = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        CAlbumExportDlg dlg;
        dlg.m_pStore = &store;
        dlg.m_programDir = programs;
        dlg.m_nSortOrder = -1;
        dlg.m_bAscending = 0;
        dlg.OnInitDialog();
        // Covers constructing the dialog as well as OnInitDialog.
        opens.push_back(timer.nsecsElapsed() / 1e6);

        timer.restart();
        if (!dlg.OnCreate()) {
            std::fprintf(stderr, "create failed\n");
            return 1;
        }
        creates.push_back(timer.nsecsElapsed() / 1e6);
        // Removed after the time is taken, so the deletion is not counted and each run starts
        // without the previous hand-over file.
        QFile::remove(dlg.HandoverPath());

        // The steps of the same export.
        CPhotoLibTree& tree = *dlg.m_tree;
        timer.restart();
        // The count itself is dropped; only its duration matters here.
        AlbumExport::CountChecked(store, tree, tree.RootItem(), true);
        counts.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        const AlbumExport::Chosen chosen = AlbumExport::CollectChecked(store, tree, tree.RootItem(), true);
        collects.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        // Yields indexes into chosen.photos, not photos. The -1 and false repeat the sort settings
        // given to the dialog above.
        const QList<int> order = AlbumExport::SortedOrder(chosen.photos, 1, -1, false);
        sorts.push_back(timer.nsecsElapsed() / 1e6);
        QStringList paths;
        // Paths and photos share their indexes, so the photo order can pick the paths. This
        // copying falls between two timings and belongs to no step.
        for (int index : order)
            paths << chosen.paths[index];
        timer.restart();
        QString path;
        AlbumHandover::Write(g_strTempDir, project, paths, &path, nullptr);
        writes.push_back(timer.nsecsElapsed() / 1e6);
        QFile::remove(path);
        photos = int(chosen.photos.size());
    }
    std::printf("photos %d in %d folders\n", photos, folders);
    std::printf("dialog opening (tree, counts)  median %.1f ms\n", Median(opens));
    std::printf("create to editor start         median %.1f ms\n", Median(creates));
    // The indented steps were timed in separate calls after OnCreate, so their sum need not match
    // the line above.
    std::printf("  count checked folders        median %.1f ms\n", Median(counts));
    std::printf("  collect photos               median %.1f ms\n", Median(collects));
    std::printf("  sort                         median %.1f ms\n", Median(sorts));
    std::printf("  write hand-over file         median %.1f ms\n", Median(writes));
    return 0;
}
