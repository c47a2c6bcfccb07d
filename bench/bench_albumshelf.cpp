// Album shelf benchmark, run by hand (not part of the test suite).
//
//   QT_QPA_PLATFORM=offscreen bench_albumshelf [folder of albums] [albums=300] [pages=30] [photos per page=3]
//
// Without a folder (or with an empty one) it first makes the albums in a temporary folder: each with its
// header, pages of small photo records, captions, item lists and page headers, as the editor saves them.
// Then, five times each, the median printed:
//   - shelf: CAlbumImageList::LoadFolder of the folder (every album's header read alone);
//   - open dialog: the album open dialog's opening on that folder until its shelf is filled and the first
//     album's information is in the grid;
//   - for comparison, every album opened read-only as a whole document (its record chains walked).

#include "albumfile.h"
#include "albumimagelist.h"
#include "albumopendlg.h"
#include "qzskinbitmap.h"
#include "settingkeys.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

double ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(const std::function<void()>& run)
{
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer timer;
        timer.start();
        run();
        times.push_back(ms(timer));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::array<QPoint, 4> box(int x, int y, int w, int h)
{
    return {QPoint(x, y), QPoint(x + w, y), QPoint(x + w, y + h), QPoint(x, y + h)};
}

bool makeAlbum(const QString& path, int number, int pages, int perPage, const KitBitmap& photo)
{
    CAlbumFile album;
    if (!album.Open(path, 1, 0))
        return false;
    AlbumHeader& header = album.EditHeader();
    header.name = QStringLiteral("工事写真台帳%1").arg(number, 3, 10, QLatin1Char('0'));
    header.projectName = QStringLiteral("南川護岸改修工事 第%1工区").arg(number);
    header.projectPlace = QStringLiteral("北区1丁目");
    header.projectNumber = QStringLiteral("R6-%1").arg(number);
    header.orderYear = 2024;
    header.spineColor = 0x3060C0 + quint32(number) * 0x10203;
    header.quality = 90;
    album.SetQualityFactor(CAlbumFile::QualityFactorFor(90));
    album.Flush();
    for (int page = 1; page <= pages; ++page) {
        AlbumPageItems items;
        items.page = quint16(page);
        for (int s = 1; s <= perPage; ++s) {
            AlbumFrameItem frame;
            frame.key = AlbumKey::ItemKey(page, s, AlbumKey::KindPhoto);
            frame.corners = box(20, 20 + 250 * (s - 1), 300, 220);
            frame.stackPos = quint16(s);
            items.frames.append(frame);
            AlbumPhotoRecord record;
            record.fileName = QStringLiteral("P%1.JPG").arg(page * 10 + s, 7, 10, QLatin1Char('0'));
            record.title = QStringLiteral("床掘り状況 %1-%2").arg(page).arg(s);
            record.image = photo;
            if (!album.WritePhoto(frame.key, &record, 1))
                return false;
            AlbumTextRecord text;
            text.key = AlbumKey::ItemKey(page, s, AlbumKey::KindText);
            text.text = record.title;
            album.WriteText(text);
            AlbumTextItem item;
            item.key = text.key;
            item.textNumber = quint16(s);
            item.corners = box(340, 20 + 250 * (s - 1), 200, 220);
            items.texts.append(item);
        }
        if (!album.WritePageItems(AlbumKey::PageItemsKey(page), &items))
            return false;
        AlbumPageInfo info;
        info.page = quint16(page);
        info.photoCount = quint16(perPage);
        album.WritePageInfo(&info, 1, 0);
        album.EditHeader().pageCount = page;
    }
    album.Close();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // The dialog remembers its folder: in a settings file of the run, never the user's.
    QTemporaryDir settings;
    qputenv("TOVIK_SETTINGS_FILE", QFile::encodeName(settings.path() + QStringLiteral("/settings.ini")));
    QApplication app(argc, argv);
    InitGlobalSettings();
    LoadSkinBitmaps();
    const QStringList args = QApplication::arguments();
    QString folder = args.size() > 1 ? args.at(1) : QString();
    const int albums = args.size() > 2 ? args.at(2).toInt() : 300;
    const int pages = args.size() > 3 ? args.at(3).toInt() : 30;
    const int perPage = args.size() > 4 ? args.at(4).toInt() : 3;

    QTemporaryDir made;
    if (folder.isEmpty() || QDir(folder).entryList({QStringLiteral("*.vlb")}, QDir::Files).isEmpty()) {
        if (folder.isEmpty())
            folder = made.path();
        QDir().mkpath(folder);
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(qRgb(120, 160, 200));
        const KitBitmap photo(image);
        std::printf("making %d albums of %d pages x %d photos in %s ...\n", albums, pages, perPage,
                    qPrintable(folder));
        for (int i = 1; i <= albums; ++i) {
            const QString path = QStringLiteral("%1/album%2.vlb").arg(folder).arg(i, 3, 10, QLatin1Char('0'));
            if (!makeAlbum(path, i, pages, perPage, photo)) {
                std::fprintf(stderr, "cannot make %s\n", qPrintable(path));
                return 1;
            }
        }
    }
    folder = QDir(folder).absolutePath() + QLatin1Char('/');
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.vlb")}, QDir::Files, QDir::Name);
    qint64 bytes = 0;
    for (const QString& name : files)
        bytes += QFileInfo(folder + name).size();
    std::printf("%lld albums, %.1f MB\n", qlonglong(files.size()), double(bytes) / 1e6);

    CAlbumImageList shelf;
    shelf.resize(800, 200);
    shelf.show();
    int listed = 0;
    const double shelfMs = median([&] { listed = shelf.LoadFolder(folder, 1); });
    std::printf("shelf filled:        %8.1f ms (%d albums)\n", shelfMs, listed);

    SettingKeys::AlbumOpenFolder.Set(folder);
    const double dialogMs = median([&] {
        CAlbumOpenDlg dlg;
        dlg.OnInitDialog();
        listed = dlg.m_shelf->GetItemCount();
    });
    std::printf("open dialog opened:  %8.1f ms (%d albums)\n", dialogMs, listed);

    const double wholeMs = median([&] {
        for (const QString& name : files) {
            CAlbumFile album;
            if (album.Open(folder + name, 0, 1))
                album.Close();
        }
    });
    std::printf("whole albums opened: %8.1f ms (for comparison)\n", wholeMs);
    return 0;
}
