// Album file benchmark over a folder of camera JPEGs, run by hand (not part of the test suite).
//
//   bench_album <folder of JPEGs> [pages=200] [photos per page=3] [size=1024] [quality=90]
//
// The pictures are loaded and fitted into size x size first, as the album editor stores them (the default
// photo size 1024 x 1024 and quality 90 %); that decoding is not timed. Then, in one run:
//   - album write: an album of <pages> pages, each with its photos, a caption per photo and a page header,
//     saved page by page as the editor saves (photo records, texts, item lists, page header, flush);
//   - files write: the same JPEG bytes (encoded with the same quality) written as separate files, each
//     page's files flushed to disk at the end of the page, as the album flushes after each page (and, for
//     reference, with only the last file of each page flushed);
//   - both again with the JPEG bytes encoded beforehand, so that only the writing is compared;
//   - album open and page reads: every page's header, item lists, photo records (fixed part and picture
//     bytes, not decoded) and texts, timed per page over three passes.
// Each write runs three times, alternating with the others, and the median is printed, with sizes and
// ratios.

#include "albumfile.h"
#include "drawhelpers.h"
#include "imaging/imaging.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

namespace {

struct Options
{
    QString folder;
    int pages = 200;
    int perPage = 3;
    int size = 1024;
    int quality = 90;
};

double ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

std::array<QPoint, 4> box(int x, int y, int w, int h)
{
    return {QPoint(x, y), QPoint(x + w, y), QPoint(x + w, y + h), QPoint(x, y + h)};
}

// The photos as the editor holds them before saving: fitted into the album's largest photo size.
QList<KitBitmap> loadPictures(const QString& folder, int size)
{
    QList<KitBitmap> pictures;
    const QStringList names =
        QDir(folder).entryList({QStringLiteral("*.jpg"), QStringLiteral("*.JPG")}, QDir::Files, QDir::Name);
    for (const QString& name : names) {
        KitFileInfo info;
        const QString path = folder + QLatin1Char('/') + name;
        if (KitGetFileInfo(path, &info) < KitError::Success)
            continue;
        int width = size, height = size;
        FitSize(info.width, info.height, width, height, false);
        KitBitmap bitmap;
        if (KitLoadFileScaled(path, &bitmap, width, height) >= KitError::Success)
            pictures.append(bitmap);
    }
    return pictures;
}

// One page's item lists and the keys of its photos and texts.
AlbumPageItems pageItems(int page, int perPage)
{
    AlbumPageItems items;
    items.page = quint16(page);
    for (int s = 1; s <= perPage; ++s) {
        AlbumFrameItem frame;
        frame.key = AlbumKey::ItemKey(page, s, AlbumKey::KindPhoto);
        frame.corners = box(30, 40 + 265 * (s - 1), 320, 240);
        frame.stackPos = quint16(2 * s - 2);
        items.frames.append(frame);
        AlbumTextItem text;
        text.key = AlbumKey::ItemKey(page, s, AlbumKey::KindText);
        text.textNumber = quint16(s);
        text.fontName = QStringLiteral("ＭＳ ゴシック");
        text.corners = box(360, 40 + 265 * (s - 1), 190, 240);
        text.fontSize = 10;
        text.backColor = 0xFFFFFF;
        text.stackPos = quint16(2 * s - 1);
        items.texts.append(text);
    }
    items.frameCount = quint16(perPage);
    items.textCount = quint16(perPage);
    return items;
}

AlbumPhotoRecord photoRecord(quint32 key, int number)
{
    AlbumPhotoRecord photo;
    photo.key = key;
    photo.fileName = QStringLiteral("P%1.JPG").arg(number, 7, 10, QLatin1Char('0'));
    photo.title = QStringLiteral("擁壁工 床掘り状況 %1").arg(number);
    photo.shotTime = FILETIME::fromValue(133500000000000000ULL + quint64(number) * 10000000ULL);
    photo.lastWrite = photo.shotTime;
    return photo;
}

AlbumTextRecord caption(quint32 key, int number)
{
    AlbumTextRecord text;
    text.key = key;
    text.text = QStringLiteral("工種 擁壁工\r\n測点 No.%1\r\n床掘り完了").arg(number);
    return text;
}

// Saves every page as the editor does. With encoded bytes given, the photo records are written from them
// instead of from the bitmaps.
bool writeAlbum(const QString& path, const Options& o, const QList<KitBitmap>& pictures,
                const QList<QByteArray>* encoded)
{
    CAlbumFile album;
    if (!album.Open(path, true, false))
        return false;
    AlbumHeader& header = album.EditHeader();
    header.name = QStringLiteral("ベンチ");
    header.maxWidth = header.maxHeight = o.size;
    header.quality = quint16(o.quality);
    album.SetQualityFactor(CAlbumFile::QualityFactorFor(o.quality));
    album.Flush();
    int number = 0;
    for (int page = 1; page <= o.pages; ++page) {
        AlbumPageItems items = pageItems(page, o.perPage);
        for (int s = 0; s < o.perPage; ++s, ++number) {
            AlbumPhotoRecord photo = photoRecord(items.frames[s].key, number);
            bool ok;
            if (encoded) {
                ok = album.WriteRecord(photo.key, photo.ToBytes() + encoded->at(number % encoded->size()));
            } else {
                photo.image = pictures[number % pictures.size()];
                ok = album.WritePhoto(photo.key, &photo, true);
            }
            if (!ok || !album.WriteText(caption(items.texts[s].key, number)))
                return false;
        }
        AlbumPageInfo info;
        info.page = quint16(page);
        info.photoCount = quint16(o.perPage);
        info.textCount = quint16(o.perPage);
        info.fromTemplate = 1;
        if (!album.WritePageInfo(&info, true, false) ||
            !album.WritePageItems(AlbumKey::PageItemsKey(page), &items))
            return false;
        album.Flush();
    }
    album.Close();
    return true;
}

// How the separate files reach the disk: all of a page's files at the end of the page (the data the album's
// one flush a page makes safe), or only the page's last file (the same number of flushes as the album,
// but two thirds of the data left unflushed).
enum class FileSync
{
    WholePage,
    LastFileOfPage,
};

// The same photos as separate JPEG files.
bool writeFiles(const QString& folder, const Options& o, const QList<KitBitmap>& pictures,
                const QList<QByteArray>* encoded, FileSync sync, qint64* bytes)
{
    const int factor = CAlbumFile::QualityFactorFor(o.quality);
    int number = 0;
    *bytes = 0;
    for (int page = 1; page <= o.pages; ++page) {
        std::vector<std::unique_ptr<QFile>> pageFiles;
        for (int s = 0; s < o.perPage; ++s, ++number) {
            QByteArray jpeg;
            if (encoded)
                jpeg = encoded->at(number % encoded->size());
            else if (KitSaveMemory(pictures[number % pictures.size()], &jpeg, KitFormat::Compressed, 24,
                                   factor) < KitError::Success)
                return false;
            auto file = std::make_unique<QFile>(
                folder + QStringLiteral("P%1.JPG").arg(number, 7, 10, QLatin1Char('0')));
            if (!file->open(QIODevice::WriteOnly) || file->write(jpeg) != jpeg.size())
                return false;
            *bytes += jpeg.size();
            pageFiles.push_back(std::move(file));
        }
        for (size_t i = 0; i < pageFiles.size(); ++i)
            if (sync == FileSync::WholePage || i + 1 == pageFiles.size())
                ::fsync(pageFiles[i]->handle());
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: bench_album <folder of JPEGs> [pages] [photos per page] [size] [quality]\n");
        return 2;
    }
    Options o;
    o.folder = QString::fromLocal8Bit(argv[1]);
    if (argc > 2)
        o.pages = atoi(argv[2]);
    if (argc > 3)
        o.perPage = atoi(argv[3]);
    if (argc > 4)
        o.size = atoi(argv[4]);
    if (argc > 5)
        o.quality = atoi(argv[5]);

    QElapsedTimer timer;
    timer.start();
    const QList<KitBitmap> pictures = loadPictures(o.folder, o.size);
    if (pictures.isEmpty()) {
        std::fprintf(stderr, "no JPEG pictures in %s\n", qPrintable(o.folder));
        return 1;
    }
    std::printf("%lld pictures loaded and fitted into %d x %d (%dx%d) in %.0f ms (not counted)\n",
                qlonglong(pictures.size()), o.size, o.size, pictures[0].Width(), pictures[0].Height(),
                ms(timer));
    std::printf("album: %d pages x %d photos, quality %d %% (factor %d)\n", o.pages, o.perPage, o.quality,
                CAlbumFile::QualityFactorFor(o.quality));

    QTemporaryDir work(QDir::currentPath() + QStringLiteral("/bench-album-XXXXXX"));

    // Encoding alone, for reference, and the bytes for the writing-only runs.
    QList<QByteArray> encoded;
    timer.restart();
    for (const KitBitmap& picture : pictures) {
        QByteArray jpeg;
        KitSaveMemory(picture, &jpeg, KitFormat::Compressed, 24, CAlbumFile::QualityFactorFor(o.quality));
        encoded.append(jpeg);
    }
    const double encodeEach = ms(timer) / double(pictures.size());
    std::printf("JPEG encoding: %.1f ms a photo (%.0f ms for the album's %d photos)\n", encodeEach,
                encodeEach * o.pages * o.perPage, o.pages * o.perPage);

    // Each variant runs a few times, alternating, on a fresh file or folder; the median counts.
    constexpr int kRounds = 3;
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    std::vector<double> albumFull, filesFull, albumOnly, filesOnly, filesLast;
    qint64 jpegBytes = 0;
    qint64 albumSize = 0;
    for (int round = 0; round < kRounds; ++round) {
        const QString albumPath = work.path() + QStringLiteral("/r%1.vlb").arg(round);
        const QString albumPath2 = work.path() + QStringLiteral("/r%1b.vlb").arg(round);
        const QString files = work.path() + QStringLiteral("/r%1/").arg(round);
        const QString files2 = work.path() + QStringLiteral("/r%1b/").arg(round);
        const QString files3 = work.path() + QStringLiteral("/r%1c/").arg(round);
        for (const QString& f : {files, files2, files3})
            QDir().mkpath(f);
        timer.restart();
        if (!writeAlbum(albumPath, o, pictures, nullptr))
            return 1;
        albumFull.push_back(ms(timer));
        albumSize = QFileInfo(albumPath).size();
        timer.restart();
        if (!writeFiles(files, o, pictures, nullptr, FileSync::WholePage, &jpegBytes))
            return 1;
        filesFull.push_back(ms(timer));
        timer.restart();
        if (!writeAlbum(albumPath2, o, pictures, &encoded))
            return 1;
        albumOnly.push_back(ms(timer));
        timer.restart();
        if (!writeFiles(files2, o, pictures, &encoded, FileSync::WholePage, &jpegBytes))
            return 1;
        filesOnly.push_back(ms(timer));
        timer.restart();
        if (!writeFiles(files3, o, pictures, &encoded, FileSync::LastFileOfPage, &jpegBytes))
            return 1;
        filesLast.push_back(ms(timer));
        if (round + 1 < kRounds) {
            QFile::remove(albumPath2);
            QDir(files).removeRecursively();
            QDir(files2).removeRecursively();
            QDir(files3).removeRecursively();
        }
    }
    const QString albumPath = work.path() + QStringLiteral("/r%1.vlb").arg(kRounds - 1);
    std::printf("\nwrite (median of %d)        album %6.0f ms, files %6.0f ms, ratio %.3f (target < 1.2)\n",
                kRounds, median(albumFull), median(filesFull), median(albumFull) / median(filesFull));
    std::printf("write, bytes encoded before album %6.0f ms, files %6.0f ms, ratio %.3f (target < 1.2)\n",
                median(albumOnly), median(filesOnly), median(albumOnly) / median(filesOnly));
    std::printf("  (files with only the last of each page flushed: %.0f ms, ratio %.3f)\n", median(filesLast),
                median(albumOnly) / median(filesLast));
    std::printf("sizes: album %.1f MB, JPEG bytes %.1f MB, album overhead %.2f %%\n", albumSize / 1048576.0,
                jpegBytes / 1048576.0, 100.0 * double(albumSize - jpegBytes) / double(jpegBytes));

    // Reading: open, then each page's records as the viewer reads them, pictures not decoded.
    CAlbumFile album;
    timer.restart();
    if (!album.Open(albumPath, false, true))
        return 1;
    const double openMs = ms(timer);
    // Three passes over the pages; each page counts with its median time, so that a moment the machine
    // spends elsewhere does not pass for the album's cost. The worst single read is printed too.
    const int pages = album.Header().pageCount;
    std::vector<std::vector<double>> passes(pages);
    qint64 readBytes = 0;
    double worst = 0;
    for (int pass = 0; pass < kRounds; ++pass) {
        for (int page = 1; page <= pages; ++page) {
            timer.restart();
            AlbumPageInfo info;
            AlbumPageItems items;
            if (!album.ReadPageInfo(page, &info, false) ||
                !album.ReadPageItems(AlbumKey::PageItemsKey(page), &items, true))
                return 1;
            for (const AlbumFrameItem& frame : std::as_const(items.frames)) {
                QZListRecord record;
                AlbumPhotoRecord photo;
                if (!album.ReadRecord(frame.key, &record) || !photo.FromBytes(record.data))
                    return 1;
                if (pass == 0)
                    readBytes += record.data.size();
            }
            for (const AlbumTextItem& item : std::as_const(items.texts)) {
                AlbumTextRecord text;
                if (!album.ReadText(item.key, &text))
                    return 1;
            }
            passes[page - 1].push_back(ms(timer));
            worst = std::max(worst, passes[page - 1].back());
        }
    }
    std::vector<double> pageMs;
    for (const std::vector<double>& times : passes)
        pageMs.push_back(median(times));
    std::sort(pageMs.begin(), pageMs.end());
    double total = 0;
    for (double t : pageMs)
        total += t;
    std::printf(
        "\nread: open %.1f ms (%d records); a page's records (%.0f KB a page, pictures not decoded),\n"
        "      median of %d passes per page: mean %.3f ms, median %.3f ms, 95th %.3f ms, max %.3f ms "
        "(target < 5 ms)\n      worst single read %.3f ms\n",
        openMs, album.GetCount(), readBytes / 1024.0 / double(pages), kRounds, total / double(pages),
        pageMs[pageMs.size() / 2], pageMs[pageMs.size() * 95 / 100], pageMs.back(), worst);
    return 0;
}
