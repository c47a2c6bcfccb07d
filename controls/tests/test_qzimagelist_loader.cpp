// The thumbnail loader: folder loading with and without the cache, damaged pictures, stopping, and
// changes of the items while the worker runs.

#include "imagehelpers.h"
#include "msgrecorder.h"
#include "qzimagelist.h"
#include "sandbox.h"
#include "thumbtestutil.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTimer>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace ThumbTest;

namespace {

const QString kCache = QStringLiteral("zorpmage.tmb");

// Pictures whose widths tell them apart: "w<width>.jpg", small enough to be stored unchanged.
QString makeDistinctFolder(int count, int firstWidth = 40)
{
    const QString dir = TestSandbox::NewFolder(QStringLiteral("photos"));
    for (int i = 0; i < count; ++i)
        WriteJpeg(dir + QStringLiteral("w%1.jpg").arg(firstWidth + i, 4, 10, QLatin1Char('0')),
                  firstWidth + i, 30, i);
    return dir;
}

int widthFromName(const QString& path)
{
    return QFileInfo(path).completeBaseName().mid(1).toInt();
}

QSize placeholderSize(const QZImageList& list)
{
    return QSize(list.Placeholder().Width(), list.Placeholder().Height());
}

QImage thumbImage(const QZImageList& list, int index)
{
    KitBitmap bmp;
    list.GetBitmap(index, &bmp);
    return bmp.Image();
}

QSize thumbSize(const QZImageList& list, int index)
{
    KitBitmap bmp;
    list.GetBitmap(index, &bmp);
    return QSize(bmp.Width(), bmp.Height());
}

// Every loaded item carries the thumbnail of its own file, and the two order vectors agree.
void expectConsistent(const QZImageList& list)
{
    const int n = list.GetItemCount();
    ASSERT_EQ(list.GetItemAtPos(n), -1);
    ASSERT_EQ(list.GetItemPos(n), -1);
    for (int p = 0; p < n; ++p)
        EXPECT_EQ(list.GetItemPos(list.GetItemAtPos(p)), p);
    for (int i = 0; i < n; ++i) {
        QZImageListItem item;
        list.GetItem(i, &item);
        EXPECT_EQ(item.state, 1) << item.path.toStdString();
        EXPECT_EQ(thumbSize(list, i).width(), widthFromName(item.path)) << item.path.toStdString();
    }
}

} // namespace

TEST_F(QZImageListLoader, ColdLoadFillsThumbnailsAndCacheWarmLoadReadsTheCache)
{
    CMsgRecorder msgs;
    const QString dir = TestSandbox::NewFolder(QStringLiteral("folder"));
    WriteJpeg(dir + "big.jpg", 1600, 1200, 1); // shrunk into the 250 x 225 box
    WriteJpeg(dir + "tall.JPG", 300, 900, 2);
    WriteJpeg(dir + "small.jpeg", 120, 90, 3); // fits: stored as it is
    {
        QImage png(200, 100, QImage::Format_ARGB32);
        png.fill(Qt::transparent);
        png.save(dir + "clear.png");
    }
    WriteBytes(dir + "notes.txt", "not a picture");
    QDir(dir).mkdir("sub.jpg");

    struct Expect
    {
        const char* name;
        QSize thumb;
    } const expected[] = {{"big.jpg", {250, 187}},
                          {"clear.png", {200, 100}},
                          {"small.jpeg", {120, 90}},
                          {"tall.JPG", {75, 225}}};

    QZImageList list;
    list.resize(600, 400);
    list.LoadFolder(dir, 1, dir + kCache, 0);
    ASSERT_TRUE(WaitIdle(list));
    ASSERT_EQ(list.GetItemCount(), 4);
    for (int i = 0; i < 4; ++i) {
        QZImageListItem item;
        list.GetItem(i, &item);
        EXPECT_EQ(item.path, dir + expected[i].name);
        EXPECT_EQ(item.state, 1);
        EXPECT_EQ(thumbSize(list, i), expected[i].thumb) << expected[i].name;
    }
    // Transparent parts are painted white.
    KitBitmap png;
    list.GetBitmap(1, &png);
    EXPECT_EQ(png.Image().pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
    list.DeleteAllItems(); // closes the cache

    QZImageListFile cache;
    ASSERT_EQ(cache.Open(dir + kCache, 0, 1), 1);
    ASSERT_EQ(cache.GetCount(), 4);
    for (const Expect& e : expected) {
        const int entry = cache.FindItem(e.name);
        ASSERT_GE(entry, 0) << e.name;
        QImage thumb;
        ASSERT_EQ(cache.ReadItem(entry, nullptr, &thumb), 1);
        EXPECT_EQ(thumb.size(), e.thumb);
    }
    cache.Close();

    // Warm: the same thumbnails, from the cache.
    const QByteArray before = [&] {
        QFile f(dir + kCache);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    list.LoadFolder(dir, 1, dir + kCache, 0);
    ASSERT_TRUE(WaitIdle(list));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(thumbSize(list, i), expected[i].thumb);
    list.DeleteAllItems();
    QFile after(dir + kCache);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before); // nothing written back
    EXPECT_EQ(msgs.Count(), 0);
}

TEST_F(QZImageListLoader, ChangedAndVanishedFilesUpdateTheCache)
{
    const QString dir = TestSandbox::NewFolder(QStringLiteral("folder"));
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"})
        WriteJpeg(dir + n, 100, 80);
    QZImageList list;
    list.LoadFolder(dir, 1, dir + kCache, 0);
    ASSERT_TRUE(WaitIdle(list));
    list.DeleteAllItems();

    WriteJpeg(dir + "b.jpg", 140, 60, 9); // another size and time
    QFile::remove(dir + "c.jpg");
    list.LoadFolder(dir, 1, dir + kCache, 0);
    ASSERT_TRUE(WaitIdle(list));
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(thumbSize(list, 1), QSize(140, 60));
    list.DeleteAllItems();

    QZImageListFile cache;
    ASSERT_EQ(cache.Open(dir + kCache, 0, 0), 1);
    EXPECT_EQ(cache.GetCount(), 2);
    EXPECT_LT(cache.FindItem("c.jpg"), 0);
    const int b = cache.FindItem("b.jpg");
    ASSERT_GE(b, 0);
    EXPECT_EQ(cache.IsChanged(b), 0);
    QImage thumb;
    ASSERT_EQ(cache.ReadItem(b, nullptr, &thumb), 1);
    EXPECT_EQ(thumb.size(), QSize(140, 60));
}

TEST_F(QZImageListLoader, ReadOnlyCacheIsTrustedAndNeverChanged)
{
    const QString dir = TestSandbox::NewFolder(QStringLiteral("medium"));
    for (const char* n : {"a.jpg", "b.jpg"})
        WriteJpeg(dir + n, 100, 80);
    {
        QZImageList list;
        list.LoadFolder(dir, 1, dir + "sankou.tmb", 0);
        ASSERT_TRUE(WaitIdle(list));
    }
    QFile f(dir + "sankou.tmb");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();

    WriteJpeg(dir + "a.jpg", 60, 60, 3); // changed, but a read-only cache is trusted
    QFile::remove(dir + "b.jpg");
    WriteJpeg(dir + "new.jpg", 70, 50);
    QZImageList list;
    list.LoadFolder(dir, 1, dir + "sankou.tmb", 1);
    ASSERT_TRUE(WaitIdle(list));
    ASSERT_EQ(list.GetItemCount(), 2);
    EXPECT_EQ(thumbSize(list, 0), QSize(100, 80));
    EXPECT_EQ(thumbSize(list, 1), QSize(70, 50));
    list.DeleteAllItems();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(QZImageListLoader, DamagedPicturesShowTheirOwnPlaceholderAndTheRunEnds)
{
    const QString dir = TestSandbox::NewFolder(QStringLiteral("damaged"));
    WriteJpeg(dir + "good1.jpg", 64, 48);
    WriteBytes(dir + "garbage.jpg", QByteArray(5000, 'x'));
    {
        QFile good(dir + "good1.jpg");
        good.open(QIODevice::ReadOnly);
        WriteBytes(dir + "truncated.jpg", good.read(200));
    }
    WriteBytes(dir + "empty.png", QByteArray());
    WriteBytes(dir + "liar.png", "GIF89a but not really");
    WriteJpeg(dir + "good2.jpg", 64, 48);

    QZImageList list;
    list.LoadFolder(dir, 1, dir + kCache, 0);
    ASSERT_TRUE(WaitIdle(list));
    ASSERT_EQ(list.GetItemCount(), 6);
    ASSERT_FALSE(list.Placeholder().IsNull());
    ASSERT_FALSE(list.DamagedMark().IsNull());
    // A damaged picture must not look like one still loading.
    ASSERT_NE(list.DamagedMark().Image(), list.Placeholder().Image());
    for (int i = 0; i < list.GetItemCount(); ++i) {
        QZImageListItem item;
        list.GetItem(i, &item);
        const bool good = QFileInfo(item.path).fileName().startsWith("good");
        EXPECT_EQ(item.state, good ? 1 : 0) << item.path.toStdString();
        if (good)
            EXPECT_EQ(thumbSize(list, i), QSize(64, 48)) << item.path.toStdString();
        else
            EXPECT_EQ(thumbImage(list, i), list.DamagedMark().Image()) << item.path.toStdString();
    }
    // A new run does not try the failed pictures again; it ends at once. So does a run over no pictures.
    EXPECT_EQ(list.StartThread(), 1);
    ASSERT_TRUE(WaitIdle(list));
    list.DeleteAllItems();
    QZImageListFile cache;
    ASSERT_EQ(cache.Open(dir + kCache, 0, 1), 1);
    EXPECT_EQ(cache.GetCount(), 2);

    const QString none = TestSandbox::NewFolder(QStringLiteral("none"));
    WriteBytes(none + "readme.txt", "no pictures here");
    list.LoadFolder(none, 1, none + kCache, 0);
    ASSERT_TRUE(WaitIdle(list));
    EXPECT_EQ(list.GetItemCount(), 0);
    list.DeleteAllItems();
    EXPECT_FALSE(QFileInfo::exists(none + kCache)); // an empty cache is not left behind
}

TEST_F(QZImageListLoader, StopsOnRequestAndWhenTheListGoesAway)
{
    const QString dir = TestSandbox::NewFolder(QStringLiteral("many"));
    for (int i = 0; i < 40; ++i)
        WriteJpeg(dir + QStringLiteral("p%1.jpg").arg(i, 3, 10, QLatin1Char('0')), 1200, 900, i);

    QZImageList list;
    list.LoadFolder(dir, 1, dir + kCache, 0);
    EXPECT_NE(list.GetThreadState(), 0);
    list.ExitWaitThread(0);
    EXPECT_EQ(list.GetThreadState(), 0);
    // No item is left marked loaded without its thumbnail.
    QCoreApplication::processEvents();
    for (int i = 0; i < list.GetItemCount(); ++i) {
        QZImageListItem item;
        list.GetItem(i, &item);
        EXPECT_EQ(item.state == 1, thumbSize(list, i) != placeholderSize(list)) << i;
    }

    // A suspended bracket does not keep a stop from ending the worker.
    list.StartThread();
    list.SuspendLoadThread();
    list.ExitWaitThread(0);
    list.ResumeLoadThread();
    EXPECT_EQ(list.GetThreadState(), 0);

    // Restarting finishes the rest.
    list.StartThread();
    ASSERT_TRUE(WaitIdle(list));
    for (int i = 0; i < list.GetItemCount(); ++i)
        EXPECT_EQ(thumbSize(list, i), QSize(250, 187));

    // Destroying a list in the middle of a load.
    for (int round = 0; round < 3; ++round) {
        auto doomed = std::make_unique<QZImageList>();
        doomed->LoadFolder(dir, 1, QString(), 0);
        QThread::msleep(5 * round);
        doomed.reset();
    }
}

TEST_F(QZImageListLoader, ItemsChangedWhileTheWorkerRunsGetTheirOwnThumbnails)
{
    const QString dir = makeDistinctFolder(160);
    const QString extra = makeDistinctFolder(40, 200);
    QZImageList list;
    list.resize(500, 400);
    list.show();
    list.LoadFolder(dir, 1, dir + kCache, 0);

    QRandomGenerator rng(42);
    int added = 0;
    for (int step = 0; step < 60; ++step) {
        const int n = list.GetItemCount();
        switch (step % 6) {
        case 0:
            list.Sort(step % 12 == 0 ? 3 : 1, 1);
            break;
        case 1:
            list.SwapItems(int(rng.bounded(n)), int(rng.bounded(n)), 1);
            break;
        case 2:
            list.DeleteItem(int(rng.bounded(n)), 1);
            break;
        case 3: {
            QZImageListItem item;
            item.id = int(rng.bounded(n + 5)) - 2;
            item.path = extra + QStringLiteral("w%1.jpg").arg(200 + added++ % 40, 4, 10, QLatin1Char('0'));
            list.AddItem(&item, nullptr);
            list.StartThread();
            break;
        }
        case 4:
            list.MoveItemUp(1 + int(rng.bounded(n - 1)));
            break;
        case 5:
            list.EnsureVisible(int(rng.bounded(n)));
            break;
        }
        QCoreApplication::processEvents();
    }
    ASSERT_TRUE(WaitIdle(list));
    list.StartThread(); // items added after the run had ended
    ASSERT_TRUE(WaitIdle(list));
    expectConsistent(list);
}

// Records the order in which thumbnails are stored.
class RecordingList : public QZImageList
{
public:
    std::vector<int> stored;
    int StoreThumbnail(int index, KitBitmap* image) override
    {
        stored.push_back(GetItemPos(index));
        return QZImageList::StoreThumbnail(index, image);
    }
};

TEST_F(QZImageListLoader, WorkerStartsWithTheVisiblePage)
{
    const QString dir = makeDistinctFolder(120);
    RecordingList list;
    list.resize(300, 200);
    list.show();
    list.SuspendLoadThread(); // the first run waits until the list has scrolled
    list.LoadFolder(dir, 1, QString(), 0);
    list.EnsureVisible(100);
    const int first = list.FirstVisible();
    ASSERT_GT(first, 50);
    list.ResumeLoadThread();
    ASSERT_TRUE(WaitIdle(list));
    ASSERT_EQ(list.stored.size(), 120u);
    // From the first visible position to the end, then from the start.
    for (size_t i = 0; i < list.stored.size(); ++i)
        EXPECT_EQ(list.stored[i], int((first + i) % 120)) << i;
    expectConsistent(list);
}

// Thumbnails a worker finished before a stop are never stored after it: the picture may have changed
// in between (a rotation stops the loader, rewrites the file and starts it again).
TEST_F(QZImageListLoader, StopDropsThumbnailsFinishedBeforeIt)
{
    const QString dir = makeDistinctFolder(12);
    QZImageList list;
    list.resize(500, 400);
    list.LoadFolder(dir, 1, dir + kCache, 0);
    // No events: what the workers finish waits for the user-interface thread.
    for (int i = 0; i < 60000 && list.LoaderBusy() > 0; ++i)
        QThread::msleep(1);
    ASSERT_EQ(list.LoaderBusy(), 0);
    list.ExitWaitThread(0);
    // The waiting thumbnails never reach the items, whatever the event loop still holds.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    for (const QZImageListItem& item : list.Items())
        EXPECT_NE(item.state, 1) << item.path.toStdString();
    // Every picture turns a quarter: the same names, other sizes and times.
    const QStringList names = QDir(dir).entryList({"w*.jpg"}, QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 12);
    for (const QString& name : names) {
        QThread::msleep(2); // another file time
        WriteJpeg(dir + name, 30, widthFromName(name));
    }
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    list.StartThread();
    ASSERT_TRUE(WaitIdle(list));
    for (int i = 0; i < list.GetItemCount(); ++i) {
        QZImageListItem item;
        list.GetItem(i, &item);
        EXPECT_EQ(thumbSize(list, i), QSize(30, widthFromName(item.path))) << item.path.toStdString();
    }
    list.DeleteAllItems();
    QZImageListFile cache;
    ASSERT_EQ(cache.Open(dir + kCache, 0, 1), 1);
    for (const QString& name : names) {
        const int entry = cache.FindItem(name);
        if (entry < 0)
            continue; // stored from the cache at once or not written: nothing stale either way
        QImage thumb;
        ASSERT_EQ(cache.ReadItem(entry, nullptr, &thumb), 1);
        EXPECT_EQ(thumb.size(), QSize(30, widthFromName(name))) << name.toStdString();
    }
}

// A pause held across a modal dialog's event loop: nothing is stored into the list while it lasts, the
// dialog may change the items, and the loader finishes them all afterwards.
TEST_F(QZImageListLoader, PauseHoldsTheLoaderAcrossAModalLoop)
{
    const QString dir = makeDistinctFolder(60);
    const QString extra = makeDistinctFolder(5, 200);
    QZImageList list;
    list.resize(500, 400);
    list.show();
    list.LoadFolder(dir, 1, QString(), 0);
    std::vector<int> before;
    int storedDuringPause = 0;
    {
        const QZImageList::LoaderPause pause(&list);
        for (int i = 0; i < list.GetItemCount(); ++i)
            before.push_back(list.Item(i).state);
        QEventLoop modal;
        QTimer::singleShot(0, &modal, [&] {
            for (int k = 0; k < 5; ++k) {
                QZImageListItem item;
                item.id = 3 * k;
                item.path = extra + QStringLiteral("w%1.jpg").arg(200 + k, 4, 10, QLatin1Char('0'));
                list.AddItem(&item, nullptr);
            }
            list.Sort(3, 1);
        });
        QTimer::singleShot(300, &modal, &QEventLoop::quit);
        modal.exec();
        for (const QZImageListItem& item : list.Items())
            storedDuringPause += item.state == 1 ? 1 : 0;
    }
    EXPECT_EQ(storedDuringPause, int(std::count(before.begin(), before.end(), 1)));
    ASSERT_TRUE(WaitIdle(list));
    list.StartThread(); // the items the dialog added
    ASSERT_TRUE(WaitIdle(list));
    EXPECT_EQ(list.GetItemCount(), 65);
    expectConsistent(list);
}

// Shows each message as a real message box does: inside a modal event loop on the calling thread, here
// held open until the list's loader has finished (the limit only keeps a broken loader from hanging the
// suite). Put in front of a recorder, which it hands every message.
class ModalMessages
{
public:
    explicit ModalMessages(QZImageList& list) : m_list(list)
    {
        m_inner = SetMsgBoxHandler([this](const MsgBoxRequest& request) {
            threads.append(QThread::currentThread());
            QEventLoop modal;
            QElapsedTimer clock;
            clock.start();
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, &modal, [&] {
                if (m_list.GetThreadState() == 0 || clock.elapsed() > 120000)
                    modal.quit();
            });
            poll.start(1);
            modal.exec();
            finishedInside.append(m_list.GetThreadState() == 0);
            return m_inner(request);
        });
    }
    ~ModalMessages() { SetMsgBoxHandler(m_inner); }

    QList<QThread*> threads;
    QList<bool> finishedInside; // the loader finished while the message was open

private:
    QZImageList& m_list;
    MsgBoxHandler m_inner;
};

// The disk refuses the cache's writes (here: a file size limit, as a full disk would): every thumbnail
// is still shown, the user is told once on the user-interface thread, and the loader goes on storing
// while the message waits for its answer.
TEST_F(QZImageListLoader, FailingCacheWritesAreReportedOnceAndThumbnailsStay)
{
    CMsgRecorder msgs;
    const QString dir = makeDistinctFolder(40);
    struct sigaction ignore = {}, old = {};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &old), 0);
    rlimit saved = {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 3000; // the header and one entry
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);

    QZImageList list;
    list.resize(500, 400);
    bool idle = false;
    QList<QThread*> threads;
    QList<bool> finishedInside;
    {
        const ModalMessages modal(list);
        list.LoadFolder(dir, 1, dir + kCache, 0);
        idle = WaitIdle(list);
        // The message comes from a timer: on a fast disk it may follow the last thumbnail.
        for (int i = 0; i < 5000 && msgs.Count() == 0; ++i) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        threads = modal.threads;
        finishedInside = modal.finishedInside;
    }
    list.ExitWaitThread(0);
    int shown = 0;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        QZImageListItem item;
        list.GetItem(i, &item);
        shown += item.state == 1 && thumbSize(list, i).width() == widthFromName(item.path) ? 1 : 0;
    }
    list.DeleteAllItems();
    setrlimit(RLIMIT_FSIZE, &saved);
    sigaction(SIGXFSZ, &old, nullptr);

    ASSERT_TRUE(idle);
    EXPECT_EQ(shown, 40);
    ASSERT_EQ(msgs.Count(), 1);
    EXPECT_EQ(threads, QList<QThread*>{QThread::currentThread()});
    EXPECT_EQ(finishedInside, QList<bool>{true}); // the open message held nothing back
    EXPECT_TRUE(msgs.LastText().contains(dir + kCache)) << msgs.LastText().toStdString();
    EXPECT_EQ(msgs.Messages().last().type & MB_ICONMASK, MB_ICONERROR);
}

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Puts the pool back to its own size when a test changed it.
struct WorkerCount
{
    explicit WorkerCount(int count) { CThumbnailPool::Instance().SetWorkerCount(count); }
    ~WorkerCount() { CThumbnailPool::Instance().SetWorkerCount(CThumbnailPool::DefaultWorkerCount()); }
};

} // namespace

// However many workers decode, the thumbnails are stored and cached in the same order: the same bytes.
TEST_F(QZImageListLoader, ColdLoadWritesTheSameCacheWithOneTwoAndEightWorkers)
{
    const QString dir = TestSandbox::NewFolder(QStringLiteral("golden"));
    for (int i = 0; i < 30; ++i)
        WriteJpeg(dir + QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), 300 + 37 * i, 200 + 23 * i,
                  i);
    QByteArray golden;
    for (int workers : {1, 2, 8}) {
        const WorkerCount pool(workers);
        QFile::remove(dir + kCache);
        QZImageList list;
        list.resize(400, 300);
        list.LoadFolder(dir, 1, dir + kCache, 0);
        ASSERT_TRUE(WaitIdle(list)) << workers;
        list.DeleteAllItems();
        QFile::setPermissions(dir + kCache, QFile::permissions(dir + kCache) | QFile::WriteOwner);
        const QByteArray bytes = fileBytes(dir + kCache);
        ASSERT_GT(bytes.size(), 30 * 400) << workers;
        if (golden.isEmpty())
            golden = bytes;
        else
            EXPECT_EQ(bytes, golden) << workers << " workers";
    }
}

// Stops and pauses while every worker is in the middle of a picture.
TEST_F(QZImageListLoader, StopAndPauseWithEveryWorkerDecoding)
{
    const WorkerCount pool(8);
    const QString dir = TestSandbox::NewFolder(QStringLiteral("busy"));
    for (int i = 0; i < 24; ++i)
        WriteJpeg(dir + QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0')), 1600, 1200, i);
    QZImageList list;
    list.resize(500, 400);
    for (int round = 0; round < 4; ++round) {
        list.LoadFolder(dir, 1, dir + kCache, 0);
        {
            const QZImageList::LoaderPause pause(&list);
            QThread::msleep(5 * round);
            QCoreApplication::processEvents();
            if (round % 2)
                list.ExitWaitThread(0); // a stop inside a pause
        }
        QThread::msleep(5 * round);
        list.ExitWaitThread(0);
        for (int i = 0; i < list.GetItemCount(); ++i) {
            QZImageListItem item;
            list.GetItem(i, &item);
            EXPECT_EQ(item.state == 1, thumbSize(list, i) == QSize(250, 187)) << round << " " << i;
        }
    }
    list.StartThread();
    ASSERT_TRUE(WaitIdle(list));
    for (int i = 0; i < list.GetItemCount(); ++i)
        EXPECT_EQ(thumbSize(list, i), QSize(250, 187)) << i;
}

// A list of 10,000 photos keeps no more decoded thumbnails than its budget holds, shows every cell it
// paints with its own thumbnail, and its items keep answering (state, path, selection, sorting) whether
// their thumbnail is in memory or not.
TEST_F(QZImageListLoader, MemoryBudgetHoldsWhileScrollingTenThousandItems)
{
    constexpr int kItems = 10000;
    constexpr int kPictures = 25;
    const QString pictures = TestSandbox::NewFolder(QStringLiteral("pictures"));
    for (int i = 0; i < kPictures; ++i)
        WriteJpeg(pictures + QStringLiteral("s%1.jpg").arg(i, 2, 10, QLatin1Char('0')), 40 + i, 30, i);
    const QString dir = TestSandbox::NewFolder(QStringLiteral("tenthousand"));
    for (int i = 0; i < kItems; ++i) {
        const QString source =
            pictures + QStringLiteral("s%1.jpg").arg(i % kPictures, 2, 10, QLatin1Char('0'));
        ASSERT_TRUE(
            QFile::link(source, dir + QStringLiteral("P%1.JPG").arg(i + 1, 7, 10, QLatin1Char('0'))) ||
            QFile::copy(source, dir + QStringLiteral("P%1.JPG").arg(i + 1, 7, 10, QLatin1Char('0'))));
    }
    const qint64 perThumb = 64 * 30 * 4;
    const qint64 budget = 120 * perThumb;
    auto widthOf = [](int index) { return 40 + index % kPictures; }; // P%07d.JPG in name order
    auto showAndLoad = [&](QZImageList& list) {
        list.resize(700, 500);
        list.SetItemMetrics(6, 6, 70, 50);
        list.SetMemoryBudget(budget);
        list.show();
        list.LoadFolder(dir, 1, dir + kCache, 0);
    };

    // Cold: every picture decoded and cached; memory never holds more than the budget.
    {
        QZImageList list;
        showAndLoad(list);
        qint64 most = 0;
        QElapsedTimer limit;
        limit.start();
        while (list.GetThreadState() != 0 && limit.elapsed() < 300000) {
            QCoreApplication::processEvents();
            most = qMax(most, list.Thumbnails().BytesInMemory());
        }
        ASSERT_EQ(list.GetThreadState(), 0);
        EXPECT_LE(most, budget);
        list.DeleteAllItems();
    }

    QZImageList list;
    showAndLoad(list);
    ASSERT_TRUE(WaitIdle(list));
    ASSERT_EQ(list.GetItemCount(), kItems);
    EXPECT_LE(list.Thumbnails().BytesInMemory(), budget);

    // The first page as it is shown now, to compare after it has left memory and come back.
    std::vector<QImage> firstPage;
    const int page = (list.VisibleRows() + 1) * list.VisibleCols();
    for (int i = 0; i < page; ++i)
        firstPage.push_back(thumbImage(list, i));

    QScrollBar* bar = list.verticalScrollBar();
    int steps = 0;
    for (int value = 0; value <= bar->maximum(); value += 20, ++steps) {
        bar->setValue(value);
        list.viewport()->repaint();
        EXPECT_LE(list.Thumbnails().BytesInMemory(), budget) << value;
        for (int p = list.FirstVisible(); p < qMin(kItems, list.FirstVisible() + page); ++p) {
            const int index = list.GetItemAtPos(p);
            ASSERT_EQ(list.Item(index).state, 1) << p;
            ASSERT_TRUE(list.Thumbnails().IsInMemory(index)) << p; // painted with its thumbnail
        }
        QCoreApplication::processEvents();
    }
    EXPECT_GT(steps, 50);
    ASSERT_FALSE(list.Thumbnails().IsInMemory(0));

    // Shown again: the very same pictures.
    bar->setValue(0);
    list.viewport()->repaint();
    for (int i = 0; i < page; ++i)
        EXPECT_EQ(thumbImage(list, i), firstPage[size_t(i)]) << i;

    // Items out of memory answer as before: their thumbnail's size, their path; sorting and selection.
    for (int index : {8000, 5000, 1234}) {
        ASSERT_FALSE(list.Thumbnails().IsInMemory(index)) << index;
        QZImageListItem item;
        list.GetItem(index, &item);
        EXPECT_EQ(item.state, 1);
        EXPECT_EQ(item.path, dir + QStringLiteral("P%1.JPG").arg(index + 1, 7, 10, QLatin1Char('0')));
        EXPECT_EQ(thumbSize(list, index), QSize(widthOf(index), 30)) << index;
        list.SetItemSelected(index, 1);
    }
    list.Sort(3, 1); // descending by name
    EXPECT_EQ(list.GetItemAtPos(0), kItems - 1);
    QList<QZImageListItem*> selected;
    ASSERT_EQ(list.GetSelectedItems(&selected), 3);
    EXPECT_EQ(selected[0]->id, 8000);
    EXPECT_EQ(selected[1]->id, 5000);
    EXPECT_EQ(selected[2]->id, 1234);
    list.viewport()->repaint();
    for (int p = 0; p < page; ++p) {
        const int index = list.GetItemAtPos(p);
        EXPECT_TRUE(list.Thumbnails().IsInMemory(index));
        EXPECT_EQ(thumbSize(list, index), QSize(widthOf(index), 30)) << index;
    }
    EXPECT_LE(list.Thumbnails().BytesInMemory(), budget);
}

// Files come in name order without regard to case, as the folder's own listing sorts them.
TEST_F(QZImageListLoader, FolderLoadsInNameOrderWithoutRegardToCase)
{
    const QString dir = TestSandbox::NewFolder(QStringLiteral("names"));
    const char* names[] = {"P0000010.JPG", "p0000009.jpg", "写真.jpg", "_x.jpg",  "Z.png",  "a b.jpg",
                           "a.jpg",        "A1.JPG",       "ä.jpg",    ".h.jpg",  "10.jpg", "9.jpg",
                           "b.JPEG",       "写.png",       "Ab.gif",   "aB1.bmp", "~.jpg"};
    for (const char* name : names)
        ASSERT_TRUE(WriteJpeg(dir + QString::fromUtf8(name), 20, 10));
    WriteBytes(dir + "readme.txt", "not a picture");
    QStringList expected;
    for (const QString& name :
         QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase))
        if (IsSupportedImageFile(name))
            expected << dir + name;

    QZImageList list;
    list.LoadFolder(dir, 1, QString(), 0);
    QStringList loaded;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        QZImageListItem item;
        list.GetItem(i, &item);
        loaded << item.path;
    }
    EXPECT_EQ(loaded, expected);
    list.ExitWaitThread(0);
}

// A warm folder shows its first screen from the cache at once; the workers read the others.
TEST_F(QZImageListLoader, WarmFolderShowsItsFirstScreenAtOnce)
{
    const QString dir = makeDistinctFolder(60);
    {
        QZImageList cold;
        cold.LoadFolder(dir, 1, dir + kCache, 0);
        ASSERT_TRUE(WaitIdle(cold));
        cold.DeleteAllItems();
    }
    for (QSize size : {QSize(400, 300), QSize(700, 200)}) {
        QZImageList list;
        list.resize(size);
        list.SetItemMetrics(6, 6, 90, 70);
        list.show();
        list.LoadFolder(dir, 1, dir + kCache, 0);
        // Before any event: the screen is filled, and far less than the folder was read.
        int loaded = 0;
        for (int p = 0; p < list.GetItemCount(); ++p) {
            const int index = list.GetItemAtPos(p);
            QZImageListItem item;
            list.GetItem(index, &item);
            if (QRect cell; list.GetItemRect(index, &cell)) {
                EXPECT_EQ(item.state, 1) << p;
                EXPECT_EQ(thumbSize(list, index).width(), widthFromName(item.path)) << p;
            }
            loaded += item.state == 1;
        }
        EXPECT_LT(loaded, 30) << size.width();
        ASSERT_TRUE(WaitIdle(list));
        expectConsistent(list);
    }
}
