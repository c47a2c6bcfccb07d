// Pages the image viewer through camera photos in a 1600 x 1000 window and times each step from the key
// press to the painted photo, beside `djpeg -scale 1/2` of the same files.
//   bench_viewer <folder> [count=200]      measure (offscreen)
//   bench_viewer --show <folder>           open the viewer on the display (for looking at it)
//   bench_viewer --panorama <files...>     open the panorama maker on the display with those photos
// The folder's *.JPG files are cycled until count entries are listed (imaging_fixtures makes them).

#include "cimagewnd.h"
#include "cviewer.h"
#include "panoramafiledlg.h"
#include "qzskinbitmap.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

namespace {

double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(double(v.size()) * p))];
}

long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Milliseconds per step: PageDown to the viewer, then the window painted.
std::vector<double> page(CViewer& viewer, int steps, bool waitForPrefetch)
{
    std::vector<double> times;
    for (int i = 0; i < steps; ++i) {
        if (waitForPrefetch)
            viewer.WaitForPrefetch(); // the user looks at the photo while the next one decodes
        QElapsedTimer timer;
        timer.start();
        QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(viewer.m_wndImage, &key);
        viewer.repaint();
        viewer.m_wndImage->repaint();
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    return times;
}

} // namespace

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const bool show = !args.isEmpty() && args.first() == QLatin1String("--show");
    const bool panorama = !args.isEmpty() && args.first() == QLatin1String("--panorama");
    if (show || panorama)
        args.removeFirst();
    else
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (panorama) {
        InitGlobalSettings();
        LoadSkinBitmaps();
        QString saved;
        const int result = PanoramaMakerDlg(args, &saved);
        std::printf("result %d %s\n", result, qPrintable(saved));
        return 0;
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_viewer [--show] <folder> [count=200]\n");
        return 2;
    }
    QDir dir(args.at(0));
    const QStringList names =
        dir.entryList({QStringLiteral("*.JPG"), QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    if (names.isEmpty()) {
        std::fprintf(stderr, "no JPEG files in %s\n", qPrintable(args.at(0)));
        return 1;
    }
    const int count = args.size() > 1 ? args.at(1).toInt() : 200;
    QStringList files;
    for (int i = 0; i < (show ? int(names.size()) : count); ++i)
        files << dir.filePath(names.at(i % names.size()));

    CViewer viewer;
    viewer.m_FileList = files;
    viewer.OnInitDialog();
    viewer.resize(1600, 1000);
    if (show) {
        InitGlobalSettings();
        viewer.DoModal();
        return 0;
    }
    viewer.show();
    // Fit mode: the photo fills the window, so the view needs a half-size decode of a 4000 x 3000 photo.
    QKeyEvent fit(QEvent::KeyPress, Qt::Key_Asterisk, Qt::NoModifier);
    QApplication::sendEvent(viewer.m_wndImage, &fit);
    viewer.resize(1600, 1000);
    QApplication::processEvents();

    const std::vector<double> paged = page(viewer, count - 1, true);
    viewer.OnMovetop();
    viewer.WaitForPrefetch();
    viewer.m_bPrefetch = false;
    const std::vector<double> cold = page(viewer, std::min(count - 1, 40), false);

    std::vector<double> djpeg;
    for (int i = 0; i < std::min<int>(int(names.size()), 40); ++i) {
        QElapsedTimer timer;
        timer.start();
        QProcess::execute(QStringLiteral("djpeg"),
                          {QStringLiteral("-scale"), QStringLiteral("1/2"), QStringLiteral("-outfile"),
                           QStringLiteral("/dev/null"), dir.filePath(names.at(i))});
        djpeg.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("photos %d (%d files), window 1600x1000, fit mode, decode scale 1/%d\n", count,
                int(names.size()), viewer.m_nScale);
    std::printf("paging, next photo decoded ahead: median %.1f ms, 90%% %.1f ms, max %.1f ms\n",
                median(paged), percentile(paged, 0.9), percentile(paged, 1.0));
    std::printf("paging, each photo decoded on the key: median %.1f ms, 90%% %.1f ms\n", median(cold),
                percentile(cold, 0.9));
    std::printf("djpeg -scale 1/2 (process, same files): median %.1f ms\n", median(djpeg));
    std::printf("ratio decoded-on-key / djpeg: %.2f\n", median(cold) / std::max(0.001, median(djpeg)));
    std::printf("peak memory %ld MB\n", peakKilobytes() / 1024);
    return 0;
}
