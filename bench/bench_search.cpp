// Photo search: the time from "検索" to the filled result list of the main window, over a project of many
// photo records, and a scan of an unsorted folder of camera pictures testing their camera model. The
// project and the folder are made on the first run and reused afterwards (a warm page cache).
//   bench_search <output folder> [records=20000] [unsorted files=2000]

#include "benchproject.h"
#include "imagefileinfo.h"
#include "mainframe.h"
#include "photosearch.h"
#include "qzskinbitmap.h"
#include "rightframe.h"
#include "settings.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exiv2/exiv2.hpp>

namespace {

constexpr int kFolders = 20;
constexpr int kRuns = 9;

QString FolderOf(int i)
{
    return QStringLiteral("工区%1/").arg(i % kFolders + 1, 2, 10, QLatin1Char('0'));
}

// Rows with small pictures (the search reads records, not pictures).
bool MakeRecords(CProjectStore& store, const QString& folder, int rows)
{
    CProjectBatch batch(store);
    QImage small(64, 48, QImage::Format_RGB32);
    small.fill(Qt::darkYellow);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "JPG", 80);
    for (int i = 1; i <= rows; ++i) {
        _PHOTODATA photo;
        photo.FileName = QString::asprintf("P%07d.JPG", i);
        photo.Title = QStringLiteral("%1 施工状況 その%2")
                          .arg(i % 3 ? QStringLiteral("表層工") : QStringLiteral("路盤工"))
                          .arg(i);
        photo.Category = QStringLiteral("施工状況写真");
        photo.WorkType = FolderOf(i).chopped(1);
        photo.ShotDate.wYear = 2006;
        photo.ShotDate.wMonth = 1 + i % 12;
        photo.ShotDate.wDay = 1 + i % 28;
        photo.filesize = 100000 + (i * 7919) % 4000000;
        photo.sortNo = i;
        if (!store.InsertPhoto(&photo))
            return false;
        QDir().mkpath(folder + FolderOf(i));
        QFile file(folder + FolderOf(i) + photo.FileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return false;
    }
    return batch.End();
}

bool MakeUnsorted(const QString& folder, int files)
{
    QDir().mkpath(folder);
    QImage image(640, 480, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    const QString first = folder + QStringLiteral("IMG_0000.JPG");
    if (!image.save(first, "JPG", 85))
        return false;
    const char* models[] = {"Canon EOS 5D", "NIKON D70", "PENTAX Optio", "OLYMPUS E-1"};
    for (int i = 0; i < files; ++i) {
        const QString path = folder + QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        if (i > 0 && !QFile::copy(first, path))
            return false;
        auto picture = Exiv2::ImageFactory::open(path.toStdString());
        picture->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Model"] = models[i % 4];
        exif["Exif.Photo.DateTimeOriginal"] = "2006:05:01 10:00:00";
        picture->setExifData(exif);
        picture->writeMetadata();
    }
    return true;
}

SYSTEMTIME Date(int year, int month, int day)
{
    SYSTEMTIME t{};
    t.wYear = quint16(year);
    t.wMonth = quint16(month);
    t.wDay = quint16(day);
    return t;
}

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The first, the best and the median of a few runs, in milliseconds, with the number found; also the
// processor time of this thread, which a busy machine changes less than the time on the clock. The first
// run of a kind also pays for memory the process has not used yet.
void Time(const char* name, int runs, const std::function<int()>& run,
          const std::function<void()>& after = {})
{
    QList<double> times, cpu;
    int found = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = ThreadCpuMs();
        found = run();
        times << clock.nsecsElapsed() / 1e6;
        cpu << ThreadCpuMs() - cpuStart;
        if (after)
            after();
    }
    const double first = times.first();
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    std::printf("%-50s %5d found  first %6.1f  best %6.1f  median %6.1f ms  (thread cpu best %.1f, median "
                "%.1f)\n",
                name, found, first, times.first(), times.at(times.size() / 2), cpu.first(),
                cpu.at(cpu.size() / 2));
}

// The machine's load, printed with the figures it was measured under.
void PrintLoad(const char* when)
{
    QFile load(QStringLiteral("/proc/loadavg"));
    if (load.open(QIODevice::ReadOnly))
        std::printf("load average %s: %s", when, load.readAll().constData());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_search <output folder> [records=20000] [unsorted files=2000]\n");
        return 2;
    }
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int rows = argc > 2 ? std::atoi(argv[2]) : 20000;
    const int files = argc > 3 ? std::atoi(argv[3]) : 2000;
    UseBenchEnvironment(output);
    QApplication app(argc, argv);
    InitGlobalSettings();
    LoadSkinBitmaps();

    const QString name = QStringLiteral("検索%1").arg(rows);
    QString folder = g_appIni.PhotoDir + QStringLiteral("ベンチ/") + name + QLatin1Char('/');
    CProjectStore store;
    if (!QFileInfo::exists(folder + kPhotoDbName)) {
        folder = CreateBenchProject(g_appIni.PhotoDir, QStringLiteral("ベンチ"), name);
        if (folder.isEmpty() || !store.Open(folder, true, true) || !MakeRecords(store, folder, rows))
            return 1;
        store.Close();
    }
    if (!store.Open(folder, true, true))
        return 1;
    const QString unsorted = output + QStringLiteral("/unsorted%1/").arg(files);
    if (!QFileInfo::exists(unsorted) && !MakeUnsorted(unsorted, files))
        return 1;

    CMainFrame frame(&store);
    if (!frame.LoadFrame())
        return 1;
    frame.resize(1280, 900);
    frame.show();
    QApplication::processEvents();

    // From the search to the list filled with the results (the thumbnails follow on the loader).
    const auto toList = [&](const PhotoSearchConditions& c, int place, const QString& where) {
        return [&frame, &store, c, place, where] {
            frame.m_SearchResults = PhotoSearch::Run(&store, c, place, where, true);
            frame.ShowSearchResults();
            return frame.m_pRightFrame->m_wndList.GetItemCount();
        };
    };
    // The thumbnail loader the list starts is stopped between runs, outside the times.
    const auto stopLoader = [&frame] { frame.m_pRightFrame->m_wndList.ExitWaitThread(0); };
    using C = PhotoSearchConditions;
    std::printf("%d records, %d unsorted files\n", store.GetPhotoCount(), files);
    PrintLoad("before");

    C allOf;
    allOf.text[C::Title] = QStringLiteral("表層工");
    allOf.textMode[C::Title] = C::Partial;
    allOf.shotDate = Date(2006, 7, 1);
    allOf.shotMode = C::AtLeast;
    Time("all: title partial + shooting date on or after", kRuns,
         toList(allOf, PhotoSearch::WholeProject, QString()), stopLoader);

    Time("  of which the search alone", kRuns, [&] {
        return int(PhotoSearch::Run(&store, allOf, PhotoSearch::WholeProject, QString(), false).size());
    });

    C anyOf;
    anyOf.matchAll = false;
    anyOf.text[C::FileName] = QStringLiteral("P00012");
    anyOf.textMode[C::FileName] = C::Prefix;
    anyOf.sizeLimit = 3900000;
    anyOf.sizeMode = C::AtLeast;
    Time("any: file name prefix + size at least", kRuns, toList(anyOf, PhotoSearch::WholeProject, QString()),
         stopLoader);

    C narrow = allOf;
    narrow.text[C::Title] = QStringLiteral("その1999");
    Time("all: title partial + date, few found", kRuns, toList(narrow, PhotoSearch::WholeProject, QString()),
         stopLoader);

    Time("search only, every record tested, nothing found", kRuns, [&] {
        C none;
        // The title holds text in every record, so each one is searched to its end.
        none.text[C::Title] = QStringLiteral("どこにもない");
        none.textMode[C::Title] = C::Partial;
        return int(PhotoSearch::Run(&store, none, PhotoSearch::WholeProject, QString(), false).size());
    });

    C camera;
    camera.text[C::Camera] = QStringLiteral("nikon");
    camera.textMode[C::Camera] = C::Prefix;
    Time("unsorted folder scan, camera model prefix (warm)", 5,
         toList(camera, PhotoSearch::UnsortedFolder, unsorted), stopLoader);
    PrintLoad("after");
    return 0;
}
