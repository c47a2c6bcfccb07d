// Album editor benchmark over a folder of camera JPEGs, run by hand (not part of the test suite).
//
//   bench_album_editor <folder of JPEGs> [photos=600] [album file to keep]
//
// The album uses the shipped layout of three photos a page, photos stored at 1024 x 1024 and 90 %.
// The photos (the folder's files, repeated when it holds fewer) go into the window's pending list as the
// hand-over from the main program does, and are placed page after page (each full page saved). Measured in
// the same run: decoding every photo at its stored size (the floor for placing it), decoding and encoding
// it as the album stores it, the placement, then
// paging through all pages from the first (each page change saves and shows a page), as median and 95th
// percentile.

#include "albumcommandids.h"
#include "albumdlg.h"
#include "albumfile.h"
#include "albumlayout.h"
#include "benchtiming.h"
#include "drawhelpers.h"
#include "imaging/imaging.h"
#include "paintalbum.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kStoredSize = 1024;
constexpr int kQuality = 90;

} // namespace

int main(int argc, char** argv)
{
    // As the editor runs: decoding and placing both under its memory settings.
    KitReusePictureMemory();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: bench_album_editor <folder of JPEGs> [photos=600] [album file to keep]\n");
        return 2;
    }
    InitGlobalSettings();
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    const int count = argc > 2 ? std::atoi(argv[2]) : 600;
    const QStringList names =
        folder.entryList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG")}, QDir::Files);
    if (names.isEmpty()) {
        std::fprintf(stderr, "no JPEG files in %s\n", argv[1]);
        return 1;
    }
    QStringList photos;
    for (int i = 0; i < count; ++i)
        photos.append(folder.filePath(names.at(i % names.size())));

    // Decoding at the stored size: the least any placement has to do.
    QElapsedTimer timer;
    timer.start();
    double cpu = BenchTiming::CpuMs();
    for (const QString& path : std::as_const(photos)) {
        KitFileInfo info;
        KitGetFileInfo(path, &info);
        int w = kStoredSize, h = kStoredSize;
        FitSize(info.width, info.height, w, h, false);
        KitBitmap bitmap;
        KitLoadFileScaled(path, &bitmap, w, h);
    }
    const double decodeMs = BenchTiming::Ms(timer);
    const double decodeCpu = BenchTiming::CpuMs() - cpu;
    // The same with the JPEG encoding the album stores: what placing costs before any page work.
    timer.restart();
    cpu = BenchTiming::CpuMs();
    for (const QString& path : std::as_const(photos)) {
        KitFileInfo info;
        KitGetFileInfo(path, &info);
        int w = kStoredSize, h = kStoredSize;
        FitSize(info.width, info.height, w, h, false);
        KitBitmap bitmap;
        KitLoadFileScaled(path, &bitmap, w, h);
        QByteArray bytes;
        KitSaveMemory(bitmap, &bytes, KitFormat::Compressed, 24, CAlbumFile::QualityFactorFor(kQuality));
    }
    const double decodeEncodeMs = BenchTiming::Ms(timer);
    const double decodeEncodeCpu = BenchTiming::CpuMs() - cpu;

    QTemporaryDir dir;
    const QString albumPath =
        argc > 3 ? QString::fromLocal8Bit(argv[3]) : dir.filePath(QStringLiteral("bench.vlb"));
    QFile::remove(albumPath);
    if (!g_albumFile.Open(albumPath, 1, 0))
        return 1;
    AlbumHeader& header = g_albumFile.EditHeader();
    header.name = QStringLiteral("bench");
    header.maxWidth = kStoredSize;
    header.maxHeight = kStoredSize;
    header.quality = kQuality;
    g_albumFile.SetQualityFactor(CAlbumFile::QualityFactorFor(kQuality));
    for (const LayoutTemplate& layout : ListLayoutTemplates()) {
        AlbumPageItems items;
        if (ReadLayoutFile(layout.path, &items) && items.frameCount == 3) {
            header.layoutName = layout.name;
            break;
        }
    }
    g_albumFile.Flush();

    auto* dlg = new CAlbumDlg;
    dlg->resize(1400, 1000);
    dlg->OnInitDialog();
    dlg->show();
    QApplication::processEvents();

    dlg->m_pending = photos;
    timer.restart();
    cpu = BenchTiming::CpuMs();
    dlg->PlacePendingPhotos();
    dlg->SavePage(dlg->CurrentPage(), 1);
    const double placeMs = BenchTiming::Ms(timer);
    const double placeCpu = BenchTiming::CpuMs() - cpu;
    const int pages = g_albumFile.Header().pageCount;

    std::vector<double> changes;
    dlg->OnCommand(AlbumCmd::FirstPage);
    QApplication::processEvents();
    for (int page = 2; page <= pages; ++page) {
        timer.restart();
        dlg->OnCommand(AlbumCmd::NextPage);
        dlg->Canvas()->repaint();
        changes.push_back(BenchTiming::Ms(timer));
    }
    const qint64 size = QFileInfo(albumPath).size();
    std::printf("photos %d, pages %d, album %.1f MB\n", count, pages, size / 1048576.0);
    std::printf("                       wall time                              process CPU time\n");
    std::printf("decode at stored size  %9.0f ms  (%.1f ms a photo)            %9.0f ms\n", decodeMs,
                decodeMs / count, decodeCpu);
    std::printf("decode and encode      %9.0f ms  (%.1f ms a photo, %.2f x decoding)  %9.0f ms (%.2f x)\n",
                decodeEncodeMs, decodeEncodeMs / count, decodeEncodeMs / decodeMs, decodeEncodeCpu,
                decodeEncodeCpu / decodeCpu);
    std::printf("placement              %9.0f ms  (%.1f ms a photo, %.2f x decoding)  %9.0f ms (%.2f x)\n",
                placeMs, placeMs / count, placeMs / decodeMs, placeCpu, placeCpu / decodeCpu);
    std::printf("page change            median %.1f ms, 95th percentile %.1f ms, max %.1f ms\n",
                BenchTiming::Percentile(changes, 0.5), BenchTiming::Percentile(changes, 0.95),
                changes.empty() ? 0.0 : *std::max_element(changes.begin(), changes.end()));
    delete dlg;
    g_albumFile.Close();
    return 0;
}
