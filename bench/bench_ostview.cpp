// Opens a delivery medium in the delivery viewer's window and prints the time to the filled tree and the
// first screen of thumbnails, with a cold and then a warm per-user thumbnail cache.
//   bench_ostview <work folder> [photos] [work types]
// The first run writes a medium of <photos> pictures (default 5000) in <work types> work types (default 50)
// to <work folder>/medium; later runs reuse it. Run with QT_QPA_PLATFORM=offscreen.

#include "deliveryxmlfile.h"
#include "ostviewframe.h"
#include "projectstore.h"
#include "qzskinbitmap.h"
#include "rightframe.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <cstdio>

namespace {

bool WriteMedium(const QString& work, int photos, int workTypes)
{
    const QString project = work + "project/";
    const QString medium = work + "medium/";
    QDir().mkpath(project);
    QDir().mkpath(medium);
    CProjectStore store;
    store.m_info.ProjectName = QStringLiteral("ベンチマーク工事");
    for (int i = 0; i < photos; ++i) {
        _PHOTODATA photo;
        photo.FileName = QStringLiteral("P%1.JPG").arg(i + 1, 7, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(project + photo.FileName)) {
            QImage image(1024, 768, QImage::Format_RGB32);
            image.fill(qRgb((i * 37) % 256, (i * 11) % 256, 160));
            for (int y = 0; y < image.height(); y += 16)
                for (int x = 0; x < image.width(); ++x)
                    image.setPixel(x, y, 0xffffff);
            if (!image.save(project + photo.FileName, "JPG", 85))
                return false;
        }
        photo.Title = QStringLiteral("写真 %1").arg(i + 1);
        photo.WorkType = QStringLiteral("工種%1").arg(i % workTypes);
        photo.WorkKind = QStringLiteral("種別%1").arg(i % 3);
        photo.Category = i % 2 ? QStringLiteral("施工状況写真") : QStringLiteral("品質管理写真");
        photo.Submit = 1;
        store.m_photos << photo;
    }
    CDeliveryXmlFile writer;
    writer.ResetCounters();
    writer.m_mediumNo = 1;
    if (!writer.BeginMedium(medium, &store))
        return false;
    for (int i = 0; i < store.m_photos.size(); ++i)
        if (!writer.AddPhoto(i, project))
            return false;
    writer.Close();
    writer.m_mediumCount = 1;
    return writer.WriteIndexXml(&store, medium) == 1;
}

// The items of the list's first screen that still have no thumbnail.
int MissingOnScreen(CPhotoImageList& list)
{
    int missing = 0;
    const QRect view = list.viewport()->rect();
    for (int i = 0; i < list.GetItemCount(); ++i) {
        QRect cell;
        if (!list.GetItemRect(i, &cell) || !cell.intersects(view))
            continue;
        KitBitmap bitmap;
        if (!list.GetBitmap(i, &bitmap))
            ++missing;
    }
    return missing;
}

void Run(const QString& index, const QString& cache, const char* label)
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
        return;
    }
    frame.m_tree->repaint();
    const qint64 tree = clock.elapsed();
    CPhotoImageList& list = frame.m_pRight->m_wndList;
    while (MissingOnScreen(list) > 0 && clock.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    list.viewport()->repaint();
    const qint64 screen = clock.elapsed();
    std::printf("%s: %d photos listed, tree painted %lld ms, first screen of thumbnails %lld ms\n", label,
                list.GetItemCount(), static_cast<long long>(tree), static_cast<long long>(screen));
    list.ExitWaitThread(0);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <work folder> [photos] [work types]\n", qPrintable(args.value(0)));
        return 2;
    }
    InitViewerSettings();
    LoadSkinBitmaps();
    const QString work = QDir(args[1]).absolutePath() + '/';
    const int photos = args.size() > 2 ? args[2].toInt() : 5000;
    const int workTypes = args.size() > 3 ? args[3].toInt() : 50;
    const QString index = work + "medium/INDEX_C.XML";
    if (!QFileInfo::exists(index) && !WriteMedium(work, photos, workTypes)) {
        std::fprintf(stderr, "cannot write the medium in %s\n", qPrintable(work));
        return 1;
    }

    for (int run = 0; run < 3; ++run) {
        CProjectStore store;
        CDeliveryXmlFile reader;
        QElapsedTimer clock;
        clock.start();
        reader.ReadPhotoXml(&store, index);
        std::printf("XML read: %d photos in %lld ms\n", int(store.m_photos.size()),
                    static_cast<long long>(clock.elapsed()));
    }
    const QString cache = work + "cache";
    QDir(cache).removeRecursively();
    Run(index, cache, "cold cache");
    Run(index, cache, "warm cache");
    Run(index, cache, "warm cache");
    return 0;
}
