// Pages through the photo information dialog: a project of many photo rows, a selection of some of them
// whose files are 12-megapixel JPEG pictures, and "次へ" pressed from the first to the last with the title
// typed on every page (each page stores its record and starts decoding its preview). The first pass warms
// the file cache; the second times the page turns as a person pressing on sees them (the preview follows
// on a worker); the third waits on every page until its preview is decoded and painted, and times that
// too. Run with QT_QPA_PLATFORM=offscreen.
//   bench_photoinfo <output folder> [rows=20000] [selected=500] [width=4000] [height=3000]

#include "benchproject.h"
#include "cimagewnd.h"
#include "imaging/imaging.h"
#include "photoinfodlg.h"
#include "qzgridctrl.h"
#include "qzimagelist.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {

// A picture with detail everywhere and some sensor noise: its JPEG has about the size of a camera's
// 12-megapixel picture (4 to 5 MB).
bool WritePicture(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const int noise = int(random.bounded(14));
            const int texture = ((x / 3) ^ (y / 3)) & 31;
            line[x] = qRgb((x * 200 / width + texture + noise) & 255,
                           (y * 200 / height + texture + noise) & 255, (128 + texture * 2 + noise) & 255);
        }
    }
    return image.save(path, "JPG", 90);
}

struct Figures
{
    double mean = 0, median = 0, p95 = 0, max = 0;
};

Figures Summarise(std::vector<double> ms)
{
    Figures f;
    if (ms.empty())
        return f;
    std::sort(ms.begin(), ms.end());
    for (double v : ms)
        f.mean += v;
    f.mean /= double(ms.size());
    f.median = ms[ms.size() / 2];
    f.p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
    f.max = ms.back();
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: bench_photoinfo <output folder> [rows=20000] [selected=500] [width] [height]\n");
        return 2;
    }
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int rows = argc > 2 ? std::atoi(argv[2]) : 20000;
    const int selected = std::min(rows, argc > 3 ? std::atoi(argv[3]) : 500);
    const int width = argc > 4 ? std::atoi(argv[4]) : 4000;
    const int height = argc > 5 ? std::atoi(argv[5]) : 3000;
    UseBenchEnvironment(output);
    InitGlobalSettings();

    const QString name = QStringLiteral("写真情報%1").arg(rows);
    const QString folder = CreateBenchProject(g_appIni.PhotoDir, QStringLiteral("ベンチ"), name);
    if (folder.isEmpty())
        return 1;
    const QString picture = output + QStringLiteral("/picture%1x%2.jpg").arg(width).arg(height);
    if (!QFileInfo::exists(picture) && !WritePicture(picture, width, height))
        return 1;
    {
        CProjectStore maker;
        if (!maker.Open(folder, true, true))
            return 1;
        CProjectBatch batch(maker);
        for (int i = 1; i <= rows; ++i) {
            _PHOTODATA photo;
            photo.FileName = QString::asprintf("P%07d.JPG", i);
            photo.Title = QStringLiteral("舗装工 施工状況 その%1").arg(i);
            photo.MajorClass = QStringLiteral("工事");
            photo.sortNo = i;
            if (!maker.InsertPhoto(&photo))
                return 1;
        }
        if (!batch.End())
            return 1;
    }
    // The selected photos' files: links to one picture, so the disk holds it once.
    const int step = std::max(1, rows / selected);
    for (int k = 0; k < selected; ++k) {
        const QString file = folder + QString::asprintf("P%07d.JPG", 1 + k * step);
        QFile::remove(file);
        if (::link(QFile::encodeName(picture).constData(), QFile::encodeName(file).constData()) != 0 &&
            !QFile::copy(picture, file))
            return 1;
    }

    CProjectStore store;
    QElapsedTimer timer;
    timer.start();
    if (!store.Open(folder, true, true))
        return 1;
    const qint64 openMs = timer.elapsed();
    QZImageList list;
    for (int row = 0; row < store.GetPhotoCount(); ++row) {
        QZImageListItem item;
        item.path = folder + store.Photos()[row].FileName;
        item.userValue = row;
        item.selected = (row % step == 0 && row / step < selected) ? 1 : 0;
        list.AddItem(&item, nullptr);
    }

    // What one preview's decode costs by itself, for comparison with a whole page.
    {
        std::vector<double> decodes;
        for (int i = 0; i < 20; ++i) {
            KitBitmap preview;
            QElapsedTimer one;
            one.start();
            KitLoadFileScaled(picture, &preview, 420, 315);
            decodes.push_back(double(one.nsecsElapsed()) / 1e6);
        }
        const Figures f = Summarise(decodes);
        std::printf("picture %lld bytes; its decode at 420x315 alone: median %.1f ms, max %.1f ms\n",
                    static_cast<long long>(QFileInfo(picture).size()), f.median, f.max);
    }

    constexpr int kPasses = 3;
    const char* const passNames[kPasses] = {"cold", "warm", "warm, each preview awaited"};
    for (int pass = 0; pass < kPasses; ++pass) {
        const bool await = pass == kPasses - 1;
        std::vector<double> turns, previews;
        int previewsShown = 0;
        CPhotoInfoDlg dlg;
        QEventLoop waiting;
        QObject::connect(&dlg, &CPhotoInfoDlg::previewShown, &waiting, [&](int, bool loaded) {
            previewsShown += loaded ? 1 : 0;
            dlg.m_preview->repaint();
            waiting.quit();
        });
        dlg.resize(900, 620);
        dlg.show();
        QCoreApplication::processEvents();
        timer.restart();
        dlg.SetPhotoList(&store, &list, -1);
        dlg.OnInitDialog();
        const qint64 initMs = timer.elapsed();
        if (dlg.PageCount() != selected)
            return 1;
        if (await)
            waiting.exec();
        for (int page = 0; page < dlg.PageCount(); ++page) {
            QElapsedTimer one;
            one.start();
            QZGridCtrl* grid = dlg.m_photoGrid;
            grid->Select(2, 2);
            grid->EditCell();
            if (grid->EditWindow())
                grid->EditWindow()->setText(QStringLiteral("表層工 転圧状況 %1-%2").arg(pass).arg(page));
            const bool last = page == dlg.PageCount() - 1; // its 次へ only stores the page
            dlg.OnNext();
            turns.push_back(double(one.nsecsElapsed()) / 1e6);
            if (await && !last) {
                waiting.exec();
                previews.push_back(double(one.nsecsElapsed()) / 1e6);
            }
        }
        dlg.OnOK();
        const Figures f = Summarise(turns);
        std::printf(
            "%s pass: %d rows (opened in %lld ms), %d pages of %dx%d, preview %dx%d, dialog ready in %lld "
            "ms; page turn mean %.1f ms, median %.1f ms, 95%% %.1f ms, max %.1f ms\n",
            passNames[pass], store.GetPhotoCount(), static_cast<long long>(openMs), dlg.PageCount(), width,
            height, dlg.m_preview->width(), dlg.m_preview->height(), static_cast<long long>(initMs), f.mean,
            f.median, f.p95, f.max);
        if (await) {
            const Figures p = Summarise(previews);
            std::printf(
                "  page turn until its preview is decoded and painted (%d shown): mean %.1f ms, median "
                "%.1f ms, 95%% %.1f ms, max %.1f ms\n",
                previewsShown, p.mean, p.median, p.p95, p.max);
        }
    }
    // Every page was stored.
    int stored = 0;
    for (const _PHOTODATA& photo : store.Photos())
        stored += photo.Title.startsWith(QStringLiteral("表層工 転圧状況 %1-").arg(kPasses - 1)) ? 1 : 0;
    std::printf("pages stored in the last pass: %d of %d\n", stored, selected);
    return stored == selected ? 0 : 1;
}
