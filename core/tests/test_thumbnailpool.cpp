// The thumbnail pool shared by the lists and the delivery writer: clients pause and stop only their own
// jobs, a stop forgets what its jobs were making, and the pool keeps working while its size changes.

#include "thumbnailpool.h"

#include <QImage>
#include <atomic>
#include <condition_variable>
#include <gtest/gtest.h>
#include <mutex>
#include <set>
#include <thread>

namespace {

// A gate the jobs wait at until the test opens it; tells how many are waiting.
class Gate
{
public:
    void Pass()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        --m_waiting;
    }
    void Open()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }
    void WaitForWaiting(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_waiting >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_waiting = 0;
    bool m_open = false;
};

ThumbnailJob job(quint64 ticket, std::function<QImage(const QString&)> make)
{
    ThumbnailJob j;
    j.ticket = ticket;
    j.path = QStringLiteral("/nowhere/%1.jpg").arg(ticket);
    j.make = std::move(make);
    return j;
}

QImage picture(int width)
{
    QImage image(width, 10, QImage::Format_RGB32);
    image.fill(Qt::gray);
    return image;
}

// Takes results until every ticket of the set has come or the client has nothing left to do.
std::vector<ThumbnailResult> collect(CThumbnailClient& client, size_t expected)
{
    std::vector<ThumbnailResult> all;
    while (all.size() < expected) {
        client.WaitForResult(-1);
        std::vector<ThumbnailResult> some = client.TakeResults();
        if (some.empty() && client.Busy() == 0)
            break;
        for (ThumbnailResult& r : some)
            all.push_back(std::move(r));
    }
    return all;
}

} // namespace

// A list paused under a modal dialog does not hold another user of the pool (the delivery writer).
TEST(ThumbnailPool, APausedClientHoldsOnlyItsOwnJobs)
{
    CThumbnailPool pool;
    pool.SetWorkerCount(2);
    auto list = pool.NewClient();
    auto writer = pool.NewClient();
    list->SetPaused(true);
    for (quint64 t = 1; t <= 6; ++t)
        list->Submit(job(t, [](const QString&) { return picture(20); }));
    for (quint64 t = 1; t <= 4; ++t)
        writer->Submit(job(t, [t](const QString&) { return picture(int(t)); }));

    const std::vector<ThumbnailResult> written = collect(*writer, 4);
    ASSERT_EQ(written.size(), 4u);
    std::set<quint64> tickets;
    for (const ThumbnailResult& r : written) {
        tickets.insert(r.ticket);
        EXPECT_EQ(r.image.width(), int(r.ticket));
    }
    EXPECT_EQ(tickets, (std::set<quint64>{1, 2, 3, 4}));
    EXPECT_EQ(list->Busy(), 6);
    EXPECT_TRUE(list->TakeResults().empty());

    list->SetPaused(false);
    EXPECT_EQ(collect(*list, 6).size(), 6u);
    EXPECT_EQ(list->Busy(), 0);
}

// A stop with every worker in the middle of a job: the jobs queued are taken back, what the running ones
// make is forgotten, and the client works on afterwards.
TEST(ThumbnailPool, StopForgetsWhatRunningJobsMake)
{
    CThumbnailPool pool;
    pool.SetWorkerCount(3);
    auto client = pool.NewClient();
    Gate gate;
    std::atomic<int> made{0};
    for (quint64 t = 1; t <= 10; ++t)
        client->Submit(job(t, [&](const QString&) {
            gate.Pass();
            ++made;
            return picture(30);
        }));
    gate.WaitForWaiting(3);
    client->Stop();
    EXPECT_EQ(client->Busy(), 3); // the three running ones; the queued ones are gone
    gate.Open();
    client->WaitForResult(-1); // no result can come: it returns once the three have ended
    EXPECT_EQ(client->Busy(), 0);
    EXPECT_TRUE(client->TakeResults().empty());
    EXPECT_EQ(made.load(), 3);

    client->Submit(job(11, [](const QString&) { return picture(11); }));
    const std::vector<ThumbnailResult> after = collect(*client, 1);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].ticket, 11u);
    EXPECT_EQ(after[0].image.width(), 11);
}

// Workers leave and join while jobs run; every job ends once, and a client dropped with jobs in flight
// takes nobody down.
TEST(ThumbnailPool, ResizingWhileBusyLosesNoJob)
{
    CThumbnailPool pool;
    pool.SetWorkerCount(8);
    auto client = pool.NewClient();
    constexpr int kJobs = 200;
    for (int t = 1; t <= kJobs; ++t)
        client->Submit(job(quint64(t), [t](const QString&) { return picture(1 + t % 50); }));
    pool.SetWorkerCount(1);
    pool.SetWorkerCount(5);
    pool.SetWorkerCount(2);
    const std::vector<ThumbnailResult> results = collect(*client, kJobs);
    ASSERT_EQ(int(results.size()), kJobs);
    std::set<quint64> tickets;
    for (const ThumbnailResult& r : results)
        tickets.insert(r.ticket);
    EXPECT_EQ(int(tickets.size()), kJobs);

    {
        auto dropped = pool.NewClient();
        for (quint64 t = 1; t <= 50; ++t)
            dropped->Submit(job(t, [](const QString&) { return picture(40); }));
    }
    pool.SetWorkerCount(0); // waits for the workers: the dropped client's jobs ended or were left
}

// At the program's end the workers finish what they run and go; jobs still queued wait, and a later job
// starts the workers again so that none is lost.
TEST(ThumbnailPool, EndingTheWorkersFinishesRunningJobsAndKeepsTheQueue)
{
    CThumbnailPool pool;
    pool.SetWorkerCount(2);
    auto client = pool.NewClient();
    Gate gate;
    std::atomic<int> made{0};
    for (quint64 t = 1; t <= 6; ++t)
        client->Submit(job(t, [&](const QString&) {
            gate.Pass();
            ++made;
            return picture(20);
        }));
    gate.WaitForWaiting(2);
    // The gate opens only once the pool is ending, so a freed worker cannot take a queued job first.
    std::thread opener([&] {
        while (pool.WorkerCount() != 0)
            std::this_thread::yield();
        gate.Open();
    });
    pool.EndWorkers(); // returns only when the two running jobs are done
    opener.join();
    EXPECT_EQ(made.load(), 2);
    EXPECT_EQ(client->Busy(), 4);
    EXPECT_EQ(pool.WorkerCount(), 2);

    client->Submit(job(7, [&](const QString&) {
        ++made;
        return picture(20);
    }));
    const std::vector<ThumbnailResult> results = collect(*client, 7);
    EXPECT_EQ(int(results.size()), 7);
    EXPECT_EQ(made.load(), 7);
}
