// Prints the pictures of a folder to PDF at 300 dpi, as index sheets of 6 per page and as one photo per
// page, and times each against the floor: decoding the same pictures at the size they print, alone.
//   bench_print <picture folder> <output folder> [index|pages|decode-index|decode-pages]
// Without a mode every step runs in turn. Each step reports its time and the process's peak memory; run
// one step per process to see a step's own peak. Make camera pictures with imaging_fixtures.

#include "imaging/imaging.h"
#include "indexprintjob.h"
#include "numbers.h"
#include "photoprintjob.h"
#include "printctrl.h"
#include "projectstore.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <cstdio>
#include <sys/resource.h>

namespace {

long peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// The layout of 6 per A4 sheet (2 x 3), as the shipped paper file gives it.
_PAPERINFO sixPerPage()
{
    _PAPERINFO p;
    p.name = QStringLiteral("A4縦 2列×3行");
    p.paperNumber = 9;
    p.columns = 2;
    p.rows = 3;
    const double mm[] = {15, 20, 85, 80, 10, 8, 0, 2, 0};
    for (int i = 0; i < 9; ++i)
        p.lengths[i] = MmToTwips(mm[i]);
    return p;
}

void report(const char* step, qint64 ms, int pictures)
{
    std::printf("%-14s %8.2f s  %6.1f ms/picture  peak %ld MB\n", step, ms / 1000.0,
                pictures ? double(ms) / pictures : 0.0, peakMegabytes());
    std::fflush(stdout);
}

// Decodes every picture at the size the printing gives it, and lets it go.
qint64 decodeFloor(CPrintCtrl& ctrl, const QList<_PRINTITEM>& items, const QRect& area, bool index,
                   const _PAPERINFO& layout)
{
    QElapsedTimer timer;
    timer.start();
    const int dpi = CPrintCtrl::kPdfDpi;
    for (const _PRINTITEM& item : items) {
        KitFileInfo info;
        if (KitGetFileInfo(item.path, &info) < 1)
            continue;
        QSize pixels(info.width, info.height);
        const bool turn = index && CIndexPrintJob::TurnsPicture(layout, info.width, info.height);
        if (turn)
            pixels.transpose();
        const QRect target = CPrintCtrl::PictureRect(pixels * CPrintCtrl::kScreenTwipsPerPixel, area, 10);
        QSize decode(CPrintCtrl::TwipsToPixels(target.width(), dpi),
                     CPrintCtrl::TwipsToPixels(target.height(), dpi));
        decode = decode.boundedTo(pixels);
        if (turn)
            decode.transpose();
        KitBitmap bitmap;
        KitLoadFileScaled(item.path, &bitmap, decode.width(), decode.height());
        if (turn)
            KitRotateBitmap(&bitmap, -9000, 0, 0xFFFFFF);
    }
    Q_UNUSED(ctrl);
    return timer.elapsed();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    const QString pdf =
        argc >= 3 ? QDir(QString::fromLocal8Bit(argv[2])).absoluteFilePath("bench_print.pdf") : QString();
    if (!pdf.isEmpty())
        qputenv("TOVIK_TEST_PRINTER", pdf.toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: %s <picture folder> <output folder> [index|pages|decode-index|decode-pages]\n",
                     argv[0]);
        return 2;
    }
    const QString mode = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    QDir folder(QString::fromLocal8Bit(argv[1]));
    QList<_PRINTITEM> items;
    for (const QString& name : folder.entryList({"*.jpg", "*.JPG", "*.jpeg"}, QDir::Files, QDir::Name))
        items.append({folder.absoluteFilePath(name), 1, -1, -1});
    if (items.isEmpty()) {
        std::fprintf(stderr, "no pictures in %s\n", argv[1]);
        return 1;
    }
    std::printf("%lld pictures, PDF at %d dpi\n", qlonglong(items.size()), CPrintCtrl::kPdfDpi);

    CProjectStore store;
    CPrintCtrl ctrl;
    ctrl.SetDevice(CPrintCtrl::TestPrinterName());
    const _PAPERINFO layout = sixPerPage();
    PhotoPrintSettings pageSettings;
    IndexPrintSettings indexSettings;
    indexSettings.text[0] = indexSettings.text[1] = indexSettings.text[2] = false;

    auto run = [&mode](const char* step) { return mode.isEmpty() || mode == QLatin1String(step); };
    QElapsedTimer timer;
    if (run("decode-index")) {
        CIndexPrintJob job(ctrl, store);
        const QRect area(0, 0, int(layout.lengths[2] - 2 * layout.lengths[7]),
                         int(layout.lengths[3] - 2 * layout.lengths[7]));
        report("decode-index", decodeFloor(ctrl, items, area, true, layout), int(items.size()));
    }
    if (run("index")) {
        CIndexPrintJob job(ctrl, store);
        timer.start();
        if (!job.DrawSheets(items, layout, indexSettings))
            return 1;
        report("index", timer.elapsed(), int(items.size()));
    }
    if (run("decode-pages")) {
        CPhotoPrintJob job(ctrl, store);
        job.ApplyPage(pageSettings);
        report("decode-pages", decodeFloor(ctrl, items, job.PictureArea(pageSettings), false, layout),
               int(items.size()));
    }
    if (run("pages")) {
        CPhotoPrintJob job(ctrl, store);
        timer.start();
        if (!job.DrawPages(items, pageSettings, 0, false))
            return 1;
        report("pages", timer.elapsed(), int(items.size()));
    }
    return 0;
}
