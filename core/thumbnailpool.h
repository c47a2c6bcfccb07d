#pragma once
// Makes thumbnails on a few worker threads for every part of a program that needs them (the thumbnail
// lists, the delivery writer), and the photo files of imports. Each user owns a client: it submits numbered
// jobs, pauses and stops its own jobs and takes the finished results on its own thread. A worker never
// touches the user's data: a job carries copies of what it needs and its result waits in the client until it
// is taken.

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CThumbnailPool;

struct ThumbnailJob
{
    quint64 ticket = 0;
    QString path;
    QSize box;           // the thumbnail box of the lists' rule
    QByteArray cached;   // a cache entry's bytes: decoded instead of the file when they can be
    bool encode = false; // also give the thumbnail in the cache's encoding
    // Another rule than the lists' (the delivery writer's); the box is not used then.
    std::function<QImage(const QString& path)> make;
    // Other work for the workers (an import's photos): run instead of a thumbnail; it leaves its own
    // result, which the job's ticket announces.
    std::function<void()> work;
};

struct ThumbnailResult
{
    quint64 ticket = 0;
    QString path;
    QImage image;              // null when the picture cannot be read
    QByteArray encoded;        // when the job asked for it and the thumbnail was made from the file
    bool fromCache = false;    // decoded from the cached bytes the job carried
    bool cacheDamaged = false; // the cached bytes could not be decoded
};

class CThumbnailClient
{
public:
    ~CThumbnailClient();
    CThumbnailClient(const CThumbnailClient&) = delete;
    CThumbnailClient& operator=(const CThumbnailClient&) = delete;

    void Submit(ThumbnailJob job);
    // Takes back the jobs no worker has begun; their tickets.
    std::vector<quint64> CancelQueued();
    // Cancels the queued jobs and forgets the results waiting and those of the jobs running now.
    void Stop();
    // A paused client's jobs wait; running ones end and their results wait too.
    void SetPaused(bool paused);
    std::vector<ThumbnailResult> TakeResults();
    // Waits until a result is waiting or nothing is queued or running; false when the time ran out
    // (a negative time: no limit).
    bool WaitForResult(int timeoutMs);
    // Jobs queued or running.
    int Busy() const;
    // Called on a worker when results begin to wait, under the pool's lock: post an event, no more.
    void SetNotify(std::function<void()> notify);

private:
    friend class CThumbnailPool;
    explicit CThumbnailClient(CThumbnailPool* pool) : m_pool(pool) {}

    CThumbnailPool* m_pool;
    std::weak_ptr<CThumbnailClient> m_self;
    // Under the pool's lock:
    bool m_paused = false;
    quint64 m_epoch = 0; // a stop begins a new epoch; results of an older one are dropped
    int m_queued = 0;
    int m_running = 0;
    std::vector<ThumbnailResult> m_results;
    std::function<void()> m_notify;
};

class CThumbnailPool
{
public:
    static constexpr int kMaxWorkers = 8;

    // The program's pool; its workers start with the first job.
    static CThumbnailPool& Instance();
    // The machine's cores, at most 8; fewer when the settings record ("ThumbWorkers") or the
    // environment (TOVIK_THUMB_WORKERS: tests, benchmarks) asks for fewer.
    static int DefaultWorkerCount();

    CThumbnailPool();
    ~CThumbnailPool();
    CThumbnailPool(const CThumbnailPool&) = delete;
    CThumbnailPool& operator=(const CThumbnailPool&) = delete;

    std::shared_ptr<CThumbnailClient> NewClient();
    void SetWorkerCount(int count);
    int WorkerCount() const;
    // Waits for the running jobs and ends the workers; queued jobs wait, and the next job starts the
    // workers again. The program's pool does this when the application object goes, while the image
    // plugins the jobs use are still loaded.
    void EndWorkers();

    // The lists' rule: the picture decoded straight into the box without enlarging, transparent parts
    // of PNG and GIF pictures white. Null when it cannot be read.
    static QImage LoadScaled(const QString& path, const QSize& box);
    static QSize FitSize(int width, int height, int boxWidth, int boxHeight);
    static ThumbnailResult Make(const ThumbnailJob& job);

private:
    friend class CThumbnailClient;
    struct Entry
    {
        std::shared_ptr<CThumbnailClient> client;
        ThumbnailJob job;
    };
    void run(int slot);
    void startWorkers(std::unique_lock<std::mutex>& lock);
    // In a forked child, which has none of the workers.
    void forgetWorkers();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // a job was queued, a client resumed, or workers must leave
    std::condition_variable m_done; // a job ended
    std::deque<Entry> m_queue;
    std::vector<std::thread> m_threads; // slot i runs while i < m_target
    int m_target = 0;
    bool m_started = false;
};
