// Album viewer benchmark, run by hand (not part of the test suite).
//
//   bench_pagewalk <folder of JPEGs> [pages=200] [album file to keep]
//   bench_pagewalk <album.vlb>
//
// From a folder it first writes an album of the given pages with three photos each (the shipped layout of
// three photos a page, photos stored at 1024 x 1024 and 90 %, the folder's files repeated as needed). The
// viewer's window (1600 x 1000) then shows the album and the slider's Right key turns through every spread
// and back with Left. Measured per turn: from the key to the painted spread, as median and 95th percentile
// (wall clock and process CPU), and the most spreads whose pictures were held decoded at once.

#include "albumfile.h"
#include "albumlayout.h"
#include "albumviewdlg.h"
#include "albumviewstartup.h"
#include "benchtiming.h"
#include "drawhelpers.h"
#include "imaging/imaging.h"
#include "paintalbum.h"
#include "qzskinbitmap.h"
#include "qzsliderctrl.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

// Bounds both the box each source photo is fitted to before storing and the maximum picture size
// written to the album's header, so the two can't drift apart.
constexpr int kStoredSize = 1024;
constexpr int kQuality = 90;
constexpr int kPhotosPerPage = 3;

// The frames of the shipped three-photo layout, or three frames down the page.
AlbumPageItems ThreePhotoLayout()
{
    // The first template that can be read and has exactly three frames wins. Each attempt starts
    // with its own empty items, so a failed read leaves nothing behind for the next one.
    for (const LayoutTemplate& layout : ListLayoutTemplates()) {
        AlbumPageItems items;
        if (ReadLayoutFile(layout.path, &items) && items.frameCount == kPhotosPerPage)
            return items;
    }
    AlbumPageItems items;
    for (int i = 0; i < kPhotosPerPage; ++i) {
        AlbumFrameItem frame;
        // Tops come out at 30, 295 and 560 and bottoms at 255, 520 and 785, which leaves a gap of
        // 40 between frames. The corners run clockwise from the top left.
        const int top = 30 + i * 265;
        frame.corners = {QPoint(30, top), QPoint(330, top), QPoint(330, top + 225), QPoint(30, top + 225)};
        items.frames.append(frame);
    }
    items.frameCount = kPhotosPerPage;
    return items;
}

bool WriteAlbum(const QString& path, const QStringList& photos, int pages)
{
    CAlbumFile album;
    // An album kept from an earlier run under the same path is deleted first, so the new one
    // doesn't start on top of its pages.
    QFile::remove(path);
    if (!album.Open(path, 1, 0))
        return false;
    // A reference, not a copy: the page count is set through it after the last page and has to be
    // in place before Close.
    AlbumHeader& header = album.EditHeader();
    header.name = QStringLiteral("bench");
    header.maxWidth = kStoredSize;
    header.maxHeight = kStoredSize;
    header.quality = kQuality;
    header.orderYear = 2024;
    header.projectName = QStringLiteral("ベンチマーク工事");
    album.SetQualityFactor(CAlbumFile::QualityFactorFor(kQuality));
    const AlbumPageItems layout = ThreePhotoLayout();
    // Each source photo is decoded once at its stored size.
    std::vector<KitBitmap> pictures;
    // A file that can't be decoded is left out, and writing goes on as long as at least one
    // picture loads. All decoded pictures stay in memory until the album is written.
    for (const QString& file : photos) {
        KitFileInfo info;
        KitGetFileInfo(file, &info);
        int w = kStoredSize, h = kStoredSize;
        FitSize(info.width, info.height, w, h, false);
        KitBitmap bitmap;
        if (KitLoadFileScaled(file, &bitmap, w, h) >= 1)
            pictures.push_back(bitmap);
    }
    if (pictures.empty())
        return false;
    // Runs on across pages, so the sources are used in turn without a restart on each page. With
    // two sources, page 1 gets pictures 0, 1, 0 and page 2 gets 1, 0, 1.
    size_t next = 0;
    for (int page = 1; page <= pages; ++page) {
        AlbumPageItems items;
        items.page = quint16(page);
        for (int i = 0; i < kPhotosPerPage; ++i) {
            AlbumFrameItem frame = layout.frames.value(i);
            // The key counts the frame from 1, while stackPos below counts from 0. The photo is
            // written under this same key, which is what ties it to its frame.
            frame.key = AlbumKey::ItemKey(page, i + 1, AlbumKey::KindPhoto);
            frame.stackPos = quint16(i);
            items.frames.append(frame);
            AlbumPhotoRecord photo;
            // The remainder keeps the number within seven digits: P0000001 to P9999999, then from
            // the start again. It must read next before the following line advances it.
            photo.fileName = QStringLiteral("P%1.JPG").arg(int(next % 9999999) + 1, 7, 10, QLatin1Char('0'));
            photo.image = pictures[next++ % pictures.size()];
            if (!album.WritePhoto(frame.key, &photo, 1))
                return false;
        }
        items.frameCount = kPhotosPerPage;
        if (!album.WritePageItems(AlbumKey::PageItemsKey(page), &items))
            return false;
        AlbumPageInfo info;
        info.page = quint16(page);
        info.photoCount = kPhotosPerPage;
        if (!album.WritePageInfo(&info, 0, 0))
            return false;
    }
    header.pageCount = pages;
    album.Close();
    return true;
}

// Counts canvases, not pictures: the result is 0, 1 or 2 for the left and right page of the spread
// on show. One object holding either its display or its original picture is enough for a page to
// count.
int DecodedPages(const CAlbumViewDlg& dlg)
{
    int pages = 0;
    for (const CPaintAlbum* canvas : {dlg.LeftPage(), dlg.RightPage()}) {
        bool held = false;
        for (const PaintObject& obj : canvas->m_objects)
            held = held || !obj.pDisplay.IsNull() || !obj.pOriginal.IsNull();
        pages += held ? 1 : 0;
    }
    return pages;
}

} // namespace

int main(int argc, char** argv)
{
    // As the viewer's own start-up.
    KitReusePictureMemory();
    // Must come before the QApplication, whose constructor picks the platform plugin.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_pagewalk <folder of JPEGs> [pages=200] [album file to keep]\n"
                             "       bench_pagewalk <album.vlb>\n");
        return 2;
    }
    InitGlobalSettings();
    LoadSkinBitmaps();
    const QString source = QString::fromLocal8Bit(argv[1]);
    // Lives until main returns and then deletes its folder, and with it an album written there. An
    // album path given as the third argument lies outside it and is kept.
    QTemporaryDir dir;
    QString albumPath = source;
    if (QFileInfo(source).isDir()) {
        const QDir folder(source);
        QStringList photos;
        for (const QString& name :
             folder.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG")}, QDir::Files))
            photos.append(folder.filePath(name));
        if (photos.isEmpty()) {
            std::fprintf(stderr, "no JPEG files in %s\n", argv[1]);
            return 1;
        }
        // Text that is no number gives 0 from atoi, which the lower bound turns into one page.
        const int pages = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
        albumPath = argc > 3 ? QString::fromLocal8Bit(argv[3]) : dir.filePath(QStringLiteral("bench.vlb"));
        QElapsedTimer timer;
        timer.start();
        if (!WriteAlbum(albumPath, photos, pages)) {
            std::fprintf(stderr, "cannot write the album\n");
            return 1;
        }
        std::printf("album: %d pages x %d photos written in %.0f ms (%.1f MB)\n", pages, kPhotosPerPage,
                    BenchTiming::Ms(timer), QFileInfo(albumPath).size() / 1e6);
    }
    if (!OpenAlbumForViewing(albumPath)) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(albumPath));
        return 1;
    }
    const int pageCount = g_albumFile.Header().pageCount;
    QElapsedTimer timer;
    timer.start();
    auto* dlg = new CAlbumViewDlg;
    dlg->resize(1600, 1000);
    dlg->show();
    dlg->OnInitDialog();
    // Repeated after OnInitDialog so that the turns are measured at this size whatever that call
    // did to the window.
    dlg->resize(1600, 1000);
    QApplication::processEvents();
    std::printf("window with the cover: %.1f ms\n", BenchTiming::Ms(timer));

    std::vector<double> wall, cpu;
    int mostPages = 0;
    // Presses one key, lets the pending paint run and records both times, then tells whether the
    // spread changed. The clocks are read before DecodedPages, so its count isn't part of the
    // turn. A press that moves nothing is recorded too.
    auto turn = [&](Qt::Key key) {
        const int before = dlg->CurrentSpread();
        QElapsedTimer t;
        t.start();
        const double c = BenchTiming::CpuMs();
        QTest::keyClick(dlg->Slider(), key);
        QApplication::processEvents();
        wall.push_back(BenchTiming::Ms(t));
        cpu.push_back(BenchTiming::CpuMs() - c);
        mostPages = std::max(mostPages, DecodedPages(*dlg));
        return dlg->CurrentSpread() != before;
    };
    // Ends with the first press that leaves the spread as it was. That press has added a sample to
    // both series, which the pop_back calls remove: three real turns make four samples, of which
    // three remain. As turn runs at least once, there is a sample to remove even if the album has
    // a single spread.
    while (turn(Qt::Key_Right)) {
    }
    const int last = dlg->CurrentSpread();
    wall.pop_back();
    cpu.pop_back();
    while (turn(Qt::Key_Left)) {
    }
    wall.pop_back();
    cpu.pop_back();
    std::printf("turns: %zu (cover to spread %d and back, %d pages)\n", wall.size(), last, pageCount);
    std::printf("key to painted spread: median %.1f ms, p95 %.1f ms, max %.1f ms (wall)\n",
                BenchTiming::Percentile(wall, 0.5), BenchTiming::Percentile(wall, 0.95),
                BenchTiming::Percentile(wall, 1.0));
    std::printf("key to painted spread: median %.1f ms, p95 %.1f ms (process CPU)\n",
                BenchTiming::Percentile(cpu, 0.5), BenchTiming::Percentile(cpu, 0.95));
    // Half a spread is rounded up: 1 or 2 pages make 1 spread, 0 pages make 0.
    std::printf("pages held decoded at once: at most %d (%d spread%s)\n", mostPages, (mostPages + 1) / 2,
                (mostPages + 1) / 2 == 1 ? "" : "s");
    // The window shows pages of the global album, so it goes before the album is closed.
    delete dlg;
    g_albumFile.Close();
    return 0;
}
