#pragma once
// Timing helpers of the benchmarks: wall clock, process CPU time and percentiles.

#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <ctime>
#include <sys/resource.h>
#include <vector>

namespace BenchTiming {

inline double Ms(const QElapsedTimer& timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

// CPU time of the whole process (all its threads), which the machine's other load does not stretch.
inline double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// One timed run: wall time and CPU time.
struct Figure
{
    double wallMs = 0;
    double cpuMs = 0;
};

// CPU time of the finished child processes (the anchors a benchmark runs), user and system.
inline double ChildrenCpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

// The value at fraction p (0 .. 1) of the sorted values, between the two nearest ranks: the median of an
// even count is the mean of the middle two, not the upper one.
inline double Percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double rank = std::clamp(p, 0.0, 1.0) * double(values.size() - 1);
    const size_t below = size_t(rank);
    const size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (rank - double(below));
}

// The machine's load averages (1, 5, 15 minutes), printed with every figure measured under them.
inline QByteArray LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readLine().trimmed() : QByteArray("?");
}

} // namespace BenchTiming
