// Opens the main window on a project of many photos and switches between its folders: the time from the
// folder's selection in the library tree to a fully painted list (every thumbnail in place), with the
// folders' thumbnail caches warm. The project is made on the first run and reused afterwards.
//   bench_mainframe <output folder> [folders=20] [photos per folder=250]

#include "benchproject.h"
#include "mainframe.h"
#include "qzskinbitmap.h"
#include "rightframe.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>

namespace {

bool MakePhotos(CProjectStore& store, int folders, int perFolder, const QString& scratch)
{
    QStringList sources;
    for (int i = 0; i < 8; ++i) {
        const QString path = scratch + QStringLiteral("source%1.jpg").arg(i);
        if (!PhotoLike(1024, 768, i).save(path, "JPG", 85))
            return false;
        sources << path;
    }
    for (int f = 0; f < folders; ++f) {
        const QString sub = QStringLiteral("工区%1/").arg(f + 1, 2, 10, QLatin1Char('0'));
        CProjectBatch batch(store);
        for (int n = 0; n < perFolder; ++n) {
            _PHOTODATA record;
            if (store.AddPhoto(sources[(f + n) % sources.size()], sub, 0, QString(), &record, 0) < 0)
                return false;
        }
        batch.End();
        std::printf("made folder %d of %d\n", f + 1, folders);
        std::fflush(stdout);
    }
    return true;
}

// Selects the folder and waits until every thumbnail of the list is in place and the list is painted.
double ShowFolder(CMainFrame& frame, QTreeWidgetItem* item)
{
    CPhotoLibTree& tree = frame.m_pLeftFrame->m_treeLibrary;
    CPhotoImageList& list = frame.m_pRightFrame->m_wndList;
    QElapsedTimer clock;
    clock.start();
    tree.setCurrentItem(item);
    for (;;) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        const bool all = std::all_of(list.Items().begin(), list.Items().end(),
                                     [](const QZImageListItem& i) { return i.state == 1; });
        if (all)
            break;
    }
    list.viewport()->repaint();
    return clock.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_mainframe <output folder> [folders=20] [photos per folder=250]\n");
        return 2;
    }
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int folders = argc > 2 ? std::atoi(argv[2]) : 20;
    const int perFolder = argc > 3 ? std::atoi(argv[3]) : 250;
    UseBenchEnvironment(output);
    QApplication app(argc, argv);
    InitGlobalSettings();
    LoadSkinBitmaps();

    const QString name = QStringLiteral("切替%1x%2").arg(folders).arg(perFolder);
    QString folder = g_appIni.PhotoDir + QStringLiteral("ベンチ/") + name + QLatin1Char('/');
    CProjectStore store;
    if (!QFileInfo::exists(folder + kPhotoDbName)) {
        folder = CreateBenchProject(g_appIni.PhotoDir, QStringLiteral("ベンチ"), name);
        if (folder.isEmpty() || !store.Open(folder, true, true))
            return 1;
        const QString scratch = output + QStringLiteral("/scratch/");
        QDir().mkpath(scratch);
        if (!MakePhotos(store, folders, perFolder, scratch))
            return 1;
        store.Close();
    }
    if (!store.Open(folder, true, true))
        return 1;

    CMainFrame frame(&store);
    if (!frame.LoadFrame())
        return 1;
    frame.resize(1280, 900);
    frame.show();
    QApplication::processEvents();
    CPhotoLibTree& tree = frame.m_pLeftFrame->m_treeLibrary;
    QList<QTreeWidgetItem*> items;
    for (int f = 0; f < folders; ++f)
        if (QTreeWidgetItem* item = tree.FindItemByPath(
                tree.RootItem(), QStringLiteral("工区%1/").arg(f + 1, 2, 10, QLatin1Char('0'))))
            items << item;

    // The first pass fills the caches (the photos have been looked at before).
    QElapsedTimer cold;
    cold.start();
    for (QTreeWidgetItem* item : items)
        ShowFolder(frame, item);
    std::printf("first pass (caches filled): %d folders in %.0f ms\n", int(items.size()),
                cold.elapsed() * 1.0);

    QList<double> times;
    for (int pass = 0; pass < 2; ++pass)
        for (QTreeWidgetItem* item : items)
            times << ShowFolder(frame, item);
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    std::printf(
        "warm folder switch, %d photos per folder, %d switches: mean %.1f ms, median %.1f ms, max %.1f ms\n",
        perFolder, int(times.size()), sum / times.size(), times[times.size() / 2], times.last());
    frame.close();
    return 0;
}
