/*
 * Runs picture jobs on worker threads that share one queue, and hands each result to the client
 * that submitted the job. Submit queues an entry and starts the workers if needed; run() takes the
 * first entry whose client is not paused, calls Make and files the result with that client. The
 * pool's one mutex guards the queue, the worker target and the clients' counters, results and
 * flags. m_wake tells workers to look again, and m_done tells waiting clients that a job has
 * ended.
 */
#include "thumbnailpool.h"

#include "imaging/imaging.h"
#include "qzimagelistfile.h"
#include "settings.h"

#include <QCoreApplication>
#include <QPainter>
#include <algorithm>
#include <new>
#include <pthread.h>

namespace {

const char* const kWorkersVariable = "TOVIK_THUMB_WORKERS";

} // namespace

// ---- client ---------------------------------------------------------------------------------

CThumbnailClient::~CThumbnailClient() = default;

void CThumbnailClient::Submit(ThumbnailJob job)
{
    std::unique_lock<std::mutex> lock(m_pool->m_mutex);
    m_pool->startWorkers(lock);
    ++m_queued;
    // The queue holds a share of the client: a job may outlive its owner's handle and is then dropped.
    CThumbnailPool::Entry entry;
    entry.job = std::move(job);
    entry.client = m_self.lock();
    m_pool->m_queue.push_back(std::move(entry));
    m_pool->m_wake.notify_one();
}

// Takes back only jobs not yet started; those a worker has already picked run on and still
// deliver, unless Stop follows.
std::vector<quint64> CThumbnailClient::CancelQueued()
{
    std::vector<quint64> tickets;
    std::vector<CThumbnailPool::Entry> removed; // destroyed outside the lock
    {
        std::lock_guard<std::mutex> lock(m_pool->m_mutex);
        auto& queue = m_pool->m_queue;
        for (auto it = queue.begin(); it != queue.end();) {
            if (it->client.get() == this) {
                tickets.push_back(it->job.ticket);
                removed.push_back(std::move(*it));
                it = queue.erase(it);
            } else {
                ++it;
            }
        }
        // Every entry of this client left the queue under this same lock, so zero is exact.
        m_queued = 0;
    }
    return tickets;
}

// Does not wait for running jobs: they stay in Busy() until they end. The new epoch makes run()
// drop what they return, and 'dropped' is declared before the lock so that old results are freed
// after it is released.
void CThumbnailClient::Stop()
{
    CancelQueued();
    std::vector<ThumbnailResult> dropped;
    std::lock_guard<std::mutex> lock(m_pool->m_mutex);
    ++m_epoch;
    dropped.swap(m_results);
}

void CThumbnailClient::SetPaused(bool paused)
{
    std::lock_guard<std::mutex> lock(m_pool->m_mutex);
    if (m_paused == paused)
        return;
    // Workers read the flag when they pick an entry, so pausing needs no wake-up and lets a
    // running job finish. Resuming wakes them all, since several entries may have become
    // available.
    m_paused = paused;
    if (!paused)
        m_pool->m_wake.notify_all();
}

std::vector<ThumbnailResult> CThumbnailClient::TakeResults()
{
    std::vector<ThumbnailResult> results;
    std::lock_guard<std::mutex> lock(m_pool->m_mutex);
    // Emptying the list also re-arms the notification, which run() sends only when a result lands
    // in an empty list.
    results.swap(m_results);
    return results;
}

// True can also mean that nothing is left to wait for, so a caller must be ready for TakeResults()
// to come back empty. False means the time ran out.
bool CThumbnailClient::WaitForResult(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_pool->m_mutex);
    const auto ready = [this] { return !m_results.empty() || (m_queued == 0 && m_running == 0); };
    if (timeoutMs < 0) {
        m_pool->m_done.wait(lock, ready);
        return true;
    }
    return m_pool->m_done.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready);
}

int CThumbnailClient::Busy() const
{
    std::lock_guard<std::mutex> lock(m_pool->m_mutex);
    return m_queued + m_running;
}

// The callback runs on a worker thread with the pool's mutex held, so it must not call client or
// pool methods that take that mutex.
void CThumbnailClient::SetNotify(std::function<void()> notify)
{
    std::lock_guard<std::mutex> lock(m_pool->m_mutex);
    m_notify = std::move(notify);
}

// ---- pool -----------------------------------------------------------------------------------

CThumbnailPool& CThumbnailPool::Instance()
{
    static CThumbnailPool pool;
    static std::once_flag forkHandlers;
    // A process forked while the workers run (the tests' writers that are killed) has no workers: its
    // pool starts its own. The lock is taken across the fork so that the child finds it free.
    std::call_once(forkHandlers, [] {
        // The handlers run before the fork, then after it in the parent and in the child. The
        // child unlocks its own copy of the mutex before it resets the pool.
        pthread_atfork([] { pool.m_mutex.lock(); }, [] { pool.m_mutex.unlock(); },
                       [] {
                           pool.m_mutex.unlock();
                           pool.forgetWorkers();
                       });
    });
    return pool;
}

void CThumbnailPool::forgetWorkers()
{
    // The parent's waiting workers are still counted in the conditions' state: the child's are new.
    new (&m_wake) std::condition_variable;
    new (&m_done) std::condition_variable;
    // The threads are not there to be joined: their handles are kept aside, never destroyed.
    static std::vector<std::thread>* abandoned = nullptr;
    // Destroying a std::thread that is still joinable ends the program, so this vector is
    // allocated once and never deleted.
    if (!abandoned)
        abandoned = new std::vector<std::thread>;
    for (std::thread& thread : m_threads)
        abandoned->push_back(std::move(thread));
    m_threads.clear();
    m_started = false;
}

// The variable and the setting can only lower the count: from 8, a variable of 4 and a setting of
// 6 give 4. An unknown core count, reported as 0, becomes 1.
int CThumbnailPool::DefaultWorkerCount()
{
    int count = qBound(1, int(std::thread::hardware_concurrency()), kMaxWorkers);
    bool ok = false;
    const int asked = qEnvironmentVariableIntValue(kWorkersVariable, &ok);
    if (ok && asked > 0)
        count = qMin(count, asked);
    if (g_appIni.ThumbWorkers > 0)
        count = qMin(count, g_appIni.ThumbWorkers);
    return count;
}

CThumbnailPool::CThumbnailPool() : m_target(DefaultWorkerCount()) {}

CThumbnailPool::~CThumbnailPool()
{
    SetWorkerCount(0);
}

std::shared_ptr<CThumbnailClient> CThumbnailPool::NewClient()
{
    std::shared_ptr<CThumbnailClient> client(new CThumbnailClient(this));
    // Submit turns this weak reference into the share an entry holds; a strong one would keep the
    // client alive for ever.
    client->m_self = client;
    return client;
}

// The unnamed parameter shows that the caller already holds the mutex. A thread's slot is its
// index in m_threads, which run() compares with the target.
void CThumbnailPool::startWorkers(std::unique_lock<std::mutex>&)
{
    if (m_started)
        return;
    m_started = true;
    // Static destruction comes after the application object and the image plugins are gone; a worker
    // still encoding then would crash the ending program.
    if (this == &Instance())
        qAddPostRoutine([] { Instance().EndWorkers(); });
    while (int(m_threads.size()) < m_target) {
        const int slot = int(m_threads.size());
        m_threads.emplace_back(&CThumbnailPool::run, this, slot);
    }
}

// Blocks until the leaving workers have finished their current jobs, so a job must not call it
// from a worker that has to leave.
void CThumbnailPool::SetWorkerCount(int count)
{
    count = qBound(0, count, kMaxWorkers);
    std::vector<std::thread> leaving;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_target = count;
        // Handles go from the back, matching the slots at or above the target: going from 8 to 2
        // ends slots 2 to 7.
        while (int(m_threads.size()) > count) {
            leaving.push_back(std::move(m_threads.back()));
            m_threads.pop_back();
        }
        m_wake.notify_all();
        // Before the first job only the target is recorded; startWorkers creates the threads
        // later.
        if (m_started)
            while (int(m_threads.size()) < count) {
                const int slot = int(m_threads.size());
                m_threads.emplace_back(&CThumbnailPool::run, this, slot);
            }
    }
    // Joined without the lock, because a leaving worker needs it to see the new target.
    for (std::thread& t : leaving)
        t.join();
}

void CThumbnailPool::EndWorkers()
{
    int target = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        target = m_target;
    }
    // The old target is put back only after the join; restored earlier, it would let workers carry
    // on. With m_started cleared, the next Submit starts them again.
    SetWorkerCount(0);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_started = false;
    m_target = target;
}

int CThumbnailPool::WorkerCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_target;
}

void CThumbnailPool::run(int slot)
{
    KitKeepFileBuffer(true);
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (slot >= m_target)
            return;
        // Entries are taken in order of submission across all clients, passing over the paused
        // ones, which keep their place.
        const auto it =
            std::find_if(m_queue.begin(), m_queue.end(), [](const Entry& e) { return !e.client->m_paused; });
        if (it == m_queue.end()) {
            // The wait has no condition of its own; the loop checks the target and the queue again
            // after each wake-up, spurious ones included.
            m_wake.wait(lock);
            continue;
        }
        Entry entry = std::move(*it);
        m_queue.erase(it);
        CThumbnailClient& client = *entry.client;
        --client.m_queued;
        ++client.m_running;
        // If Stop runs during the job, the client's epoch no longer equals this copy and the
        // result is dropped.
        const quint64 epoch = client.m_epoch;
        lock.unlock();
        ThumbnailResult result = Make(entry.job);
        // Frees the job's functions and data while the lock is not held.
        entry.job = ThumbnailJob();
        lock.lock();
        --client.m_running;
        if (epoch == client.m_epoch) {
            const bool first = client.m_results.empty();
            client.m_results.push_back(std::move(result));
            if (first && client.m_notify)
                client.m_notify();
        } else {
            lock.unlock();
            result = ThumbnailResult(); // a stopped client's picture is freed outside the lock
            lock.lock();
        }
        // Also sent for a dropped result, since a client may be waiting for its running count to
        // reach zero. All clients share m_done, hence notify_all.
        m_done.notify_all();
        lock.unlock();
        entry.client.reset(); // may free the client: outside the lock
        lock.lock();
    }
}

// ---- the lists' rule ------------------------------------------------------------------------

QSize CThumbnailPool::FitSize(int w, int h, int boxW, int boxH)
{
    if (w <= 0 || h <= 0 || boxW <= 0 || boxH <= 0)
        return QSize(qMax(w, 0), qMax(h, 0));
    // A picture that fits is never enlarged.
    if (w <= boxW && h <= boxH)
        return QSize(w, h);
    // The side that exceeds its box more sets the scale: 4000 x 3000 in 200 x 200 has ratios 20
    // and 15, so it becomes 200 x 150. The minimum of 1 keeps very narrow pictures from rounding
    // to nothing.
    const double rx = double(w) / boxW;
    const double ry = double(h) / boxH;
    if (ry > rx)
        return QSize(qMax(1, int(w / ry)), boxH);
    return QSize(boxW, qMax(1, int(h / rx)));
}

QImage CThumbnailPool::LoadScaled(const QString& path, const QSize& box)
{
    KitFileInfo info;
    if (KitGetFileInfo(path, &info) < 1 || info.width <= 0 || info.height <= 0)
        return QImage();
    const QSize size = FitSize(info.width, info.height, box.width(), box.height());
    KitBitmap bitmap;
    if (KitLoadFileScaled(path, &bitmap, size.width(), size.height()) < 1 || bitmap.IsNull())
        return QImage();
    const QString ext = path.section(QLatin1Char('.'), -1).toCaseFolded();
    // RGB32 carries no transparency, so see-through parts come out white. Other pictures are
    // returned as loaded.
    if ((ext == QLatin1String("png") || ext == QLatin1String("gif")) &&
        (info.flags & KitInfoFlag::Transparency) && bitmap.Image().hasAlphaChannel()) {
        QImage flat(bitmap.Image().size(), QImage::Format_RGB32);
        flat.fill(Qt::white);
        QPainter p(&flat);
        p.drawImage(0, 0, bitmap.Image());
        p.end();
        return flat;
    }
    return bitmap.Image();
}

// Called by run() without the lock. A job with 'work' only runs that and returns no picture;
// otherwise cached bytes come first, then the job's own 'make', then LoadScaled.
ThumbnailResult CThumbnailPool::Make(const ThumbnailJob& job)
{
    ThumbnailResult result;
    result.ticket = job.ticket;
    result.path = job.path;
    if (job.work) {
        job.work();
        return result;
    }
    if (!job.cached.isEmpty()) {
        KitBitmap bitmap;
        if (KitLoadMemory(job.cached, &bitmap) >= 1 && !bitmap.IsNull()) {
            result.image = bitmap.Image();
            result.fromCache = true;
            return result;
        }
        // Unreadable cached bytes are reported, and the picture is then made anew below.
        result.cacheDamaged = true;
    }
    result.image = job.make ? job.make(job.path) : LoadScaled(job.path, job.box);
    if (job.encode && !result.image.isNull())
        result.encoded = QZImageListFile::EncodeThumb(result.image);
    return result;
}
