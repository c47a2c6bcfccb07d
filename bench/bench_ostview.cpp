// Opens a delivery medium in the delivery viewer's window and prints the time to the filled tree and the
// first screen of thumbnails, with a cold (removed) and then a warm per-user thumbnail cache, and the time
// of the XML read alone; each several times, with the median.
//   bench_ostview <work folder> <camera photos> [photos] [work types] [runs]
// The first run writes a medium of <photos> pictures (default 5000) in <work types> work types (default 50)
// to <work folder>/medium, repeating the camera photos (4000 x 3000 JPEGs with Exif from imaging_fixtures);
// later runs reuse it. Runs (default 5) is the count of each measurement.
// Run with QT_QPA_PLATFORM=offscreen.

#include "benchtiming.h"
#include "deliveryxmlfile.h"
#include "ostviewframe.h"
#include "projectstore.h"
#include "qzskinbitmap.h"
#include "rightframe.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <unistd.h>

namespace {

bool WriteMedium(const QString& work, const QStringList& cameraPhotos, int photos, int workTypes)
{
    const QString project = work + "project/";
    const QString medium = work + "medium/";
    QDir().mkpath(project);
    QDir().mkpath(medium);
    CProjectStore store;
    store.m_info.ProjectName = QStringLiteral("ベンチマーク工事");
    QList<_PHOTODATA> records;
    for (int i = 0; i < photos; ++i) {
        _PHOTODATA photo;
        photo.FileName = QStringLiteral("P%1.JPG").arg(i + 1, 7, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(project + photo.FileName)) {
            // Hard links keep the project small on disk; the medium gets real copies.
            const QString& camera = cameraPhotos.at(i % cameraPhotos.size());
            if (::link(QFile::encodeName(camera).constData(),
                       QFile::encodeName(project + photo.FileName).constData()) != 0 &&
                !QFile::copy(camera, project + photo.FileName))
                return false;
        }
        photo.Title = QStringLiteral("写真 %1").arg(i + 1);
        photo.WorkType = QStringLiteral("工種%1").arg(i % workTypes);
        photo.WorkKind = QStringLiteral("種別%1").arg(i % 3);
        photo.Category = i % 2 ? QStringLiteral("施工状況写真") : QStringLiteral("品質管理写真");
        photo.Submit = 1;
        records << photo;
    }
    store.ReplaceContent(std::move(records));
    CDeliveryXmlFile writer;
    writer.ResetCounters();
    writer.m_mediumNo = 1;
    if (!writer.BeginMedium(medium, &store))
        return false;
    for (int i = 0; i < store.Photos().size(); ++i)
        if (!writer.AddPhoto(i, project))
            return false;
    writer.Close();
    writer.m_mediumCount = 1;
    return writer.WriteIndexXml(&store, medium) == 1;
}

// The items of the list's first screen that have no thumbnail yet.
int MissingOnScreen(CPhotoImageList& list)
{
    int missing = 0;
    const QRect view = list.viewport()->rect();
    for (int position = qMax(0, list.FirstVisible()); position < list.GetItemCount(); ++position) {
        const int index = list.GetItemAtPos(position);
        QRect cell;
        if (!list.GetItemRect(index, &cell))
            break;
        if (!cell.intersects(view))
            continue;
        // Until its thumbnail comes an item shows the list's placeholder.
        if (list.Item(index).state != 1)
            ++missing;
    }
    return missing;
}

struct OpenTimes
{
    double tree = 0;   // the tree painted
    double screen = 0; // and the first screen of thumbnails painted
};

OpenTimes Run(const QString& index, const QString& cache)
{
    CProjectStore store;
    COstviewFrame frame(&store, cache, true);
    frame.resize(1400, 900);
    frame.show();
    QApplication::processEvents();
    QElapsedTimer clock;
    clock.start();
    if (!frame.OpenXmlFile(index)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(index));
        return {};
    }
    frame.m_tree->repaint();
    OpenTimes times;
    times.tree = BenchTiming::Ms(clock);
    CPhotoImageList& list = frame.m_pRight->m_wndList;
    while (MissingOnScreen(list) > 0 && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    list.viewport()->repaint();
    times.screen = BenchTiming::Ms(clock);
    list.ExitWaitThread(0);
    return times;
}

void PrintSeries(const char* label, const std::vector<double>& values)
{
    std::printf("%-34s median %7.1f ms  (", label, BenchTiming::Percentile(values, 0.5));
    for (size_t i = 0; i < values.size(); ++i)
        std::printf(i ? " %.0f" : "%.0f", values[i]);
    std::printf(")\n");
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s <work folder> <camera photos> [photos] [work types] [runs]\n",
                     qPrintable(args.value(0)));
        return 2;
    }
    const QDir cameraFolder(args[2]);
    QStringList cameraPhotos;
    for (const QString& name :
         cameraFolder.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG")}, QDir::Files, QDir::Name))
        cameraPhotos << cameraFolder.absoluteFilePath(name);
    InitViewerSettings();
    LoadSkinBitmaps();
    const QString work = QDir(args[1]).absolutePath() + '/';
    const int photos = args.size() > 3 ? args[3].toInt() : 5000;
    const int workTypes = args.size() > 4 ? args[4].toInt() : 50;
    const int runs = qMax(1, args.size() > 5 ? args[5].toInt() : 5);
    const QString index = work + "medium/INDEX_C.XML";
    if (!QFileInfo::exists(index) &&
        (cameraPhotos.isEmpty() || !WriteMedium(work, cameraPhotos, photos, workTypes))) {
        std::fprintf(stderr, "cannot write the medium in %s\n", qPrintable(work));
        return 1;
    }

    std::printf("load average before: %s\n", BenchTiming::LoadAverage().constData());
    std::vector<double> xmlRead;
    for (int run = 0; run < runs; ++run) {
        CProjectStore store;
        CDeliveryXmlFile reader;
        QElapsedTimer clock;
        clock.start();
        reader.ReadPhotoXml(&store, index);
        xmlRead.push_back(BenchTiming::Ms(clock));
        if (run == 0)
            std::printf("%d photos in the medium\n", int(store.Photos().size()));
    }
    const QString cache = work + "cache";
    std::vector<double> coldTree, coldScreen, warmTree, warmScreen;
    for (int run = 0; run < runs; ++run) {
        QDir(cache).removeRecursively();
        const OpenTimes cold = Run(index, cache);
        coldTree.push_back(cold.tree);
        coldScreen.push_back(cold.screen);
    }
    for (int run = 0; run < runs; ++run) {
        const OpenTimes warm = Run(index, cache);
        warmTree.push_back(warm.tree);
        warmScreen.push_back(warm.screen);
    }
    PrintSeries("XML read", xmlRead);
    PrintSeries("cold cache: tree painted", coldTree);
    PrintSeries("cold cache: first screen painted", coldScreen);
    PrintSeries("warm cache: tree painted", warmTree);
    PrintSeries("warm cache: first screen painted", warmScreen);
    std::printf("load average after: %s\n", BenchTiming::LoadAverage().constData());
    return 0;
}
