// Opens a project of many photo rows and looks up every photo by name, alternating with the `sqlite3`
// command reading the same two tables in the same order (the anchor). Each open runs in a fresh process of
// this program, as a user opens a project once (a second open in one process reuses warm memory and is
// printed apart). The project is made on the first run (rows only, no files) and reused afterwards.
// Figures are medians; processor time counts more than wall time on a busy machine.
//   store_open_bench <output folder> [rows=20000] [runs=7]

#include "benchproject.h"
#include "benchtiming.h"
#include "settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>

namespace {

using BenchTiming::Figure;

// The anchor: the command-line shell reads both tables whole, output thrown away.
bool RunSqlite(const QString& database, Figure* figure)
{
    QProcess sqlite;
    // Discarding the output at the null device keeps this process from having to read and buffer
    // the rows while the command is timed.
    sqlite.setStandardOutputFile(QProcess::nullDevice());
    // The system adds a child's processor time to this total once the child has been waited for.
    // The difference across the wait is therefore this command's own time, provided no other child
    // ends in between.
    const double cpuBefore = BenchTiming::ChildrenCpuMs();
    QElapsedTimer timer;
    timer.start();
    sqlite.start(QStringLiteral("sqlite3"),
                 {database, QStringLiteral("SELECT * FROM \"TPhoto\" ORDER BY \"FileName\"; SELECT * FROM "
                                           "\"TPhotoAdd\" ORDER BY \"FileName\", \"FileNameAdd\";")});
    // -1 waits without a time limit. A command that could not be started also ends up here as
    // false.
    if (!sqlite.waitForFinished(-1) || sqlite.exitCode() != 0)
        return false;
    figure->wallMs = BenchTiming::Ms(timer);
    figure->cpuMs = BenchTiming::ChildrenCpuMs() - cpuBefore;
    return true;
}

// One open in this process: prints "wall cpu" of the open and of a second open.
int OpenOnce(const QString& folder)
{
    // Holds wall and processor time of the first open, then of the second: run i fills entries 2 *
    // i and 2 * i + 1.
    double figures[4] = {};
    for (int i = 0; i < 2; ++i) {
        QElapsedTimer timer;
        timer.start();
        const double cpuBefore = BenchTiming::CpuMs();
        // The store lives for one pass, so the second open begins with a new object in a process
        // that is already warm. Its destruction comes after both figures are taken and is not
        // counted.
        CProjectStore store;
        if (!store.Open(folder, true, true))
            return 1;
        figures[2 * i] = BenchTiming::Ms(timer);
        figures[2 * i + 1] = BenchTiming::CpuMs() - cpuBefore;
    }
    // RunOpenChild parses this line: four numbers with single spaces. Other text on standard
    // output would make the parent reject the run.
    std::printf("%f %f %f %f\n", figures[0], figures[1], figures[2], figures[3]);
    return 0;
}

// Starts this program again with --open-once and reads back the four figures. The child times
// itself, so starting the process is not included. The row count is passed on because it is part
// of the project's folder name.
bool RunOpenChild(const QString& output, int rows, double figures[4])
{
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--open-once"), output, QString::number(rows)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return false;
    const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
    if (values.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i)
        figures[i] = values.at(i).toDouble();
    return true;
}

} // namespace

// Serves both parent and child. The parent makes sure the project exists before it starts a child,
// so the child finds it, goes through the same setup and leaves through OpenOnce.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: store_open_bench <output folder> [rows=20000] [runs=7]\n");
        return 2;
    }
    const bool openOnce = QByteArray(argv[1]) == "--open-once";
    if (openOnce) {
        // Drops the flag, so the folder is argv[1] and the row count argv[2] in both modes.
        ++argv;
        --argc;
    }
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const int rows = argc > 2 ? std::atoi(argv[2]) : 20000;
    // At least one run, so the medians below have values to work on.
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 7;
    // Variables the caller has set are kept. A child inherits the environment of this process and
    // so arrives at the same project folder.
    UseBenchEnvironment(output);
    InitGlobalSettings();

    const QString name = QStringLiteral("行数%1").arg(rows);
    // Has to spell the same path that CreateBenchProject builds, or the project would not be found
    // again. PhotoDir is joined as it stands, so it must end in a slash. Each row count has a
    // project of its own.
    QString folder = g_appIni.PhotoDir + QStringLiteral("ベンチ/") + name + QLatin1Char('/');
    // The presence of the database file alone decides on reuse; whether it holds the expected rows
    // shows in the comparison at the end.
    if (!QFileInfo::exists(folder + kPhotoDbName)) {
        folder = CreateBenchProject(g_appIni.PhotoDir, QStringLiteral("ベンチ"), name);
        CProjectStore maker;
        if (folder.isEmpty() || !maker.Open(folder, true, true))
            return 1;
        // One batch spans all the inserts, and the project counts as made only when End reports
        // success.
        CProjectBatch batch(maker);
        for (int i = 1; i <= rows; ++i) {
            _PHOTODATA photo;
            // The look-ups below rebuild this name from the number, so both patterns must agree:
            // 42 gives P0000042.JPG.
            photo.FileName = QString::asprintf("P%07d.JPG", i);
            photo.JapaneseName = QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
            photo.Title = QStringLiteral("舗装工 表層工 施工状況 その%1").arg(i);
            photo.MajorClass = QStringLiteral("工事");
            photo.Category = QStringLiteral("施工状況写真");
            photo.WorkType = QStringLiteral("舗装工");
            photo.WorkKind = QStringLiteral("アスファルト舗装工");
            photo.ShotDate.wYear = 2006;
            photo.ShotDate.wMonth = 5;
            photo.ShotDate.wDay = 1 + i % 28;
            photo.Width = 4000;
            photo.Height = 3000;
            photo.filesize = 4000000 + i;
            photo.sortNo = i;
            // Every tenth photo gets one reference, so 20000 rows carry 2000 of them; photo 30
            // refers to D0000003.JPG.
            if (i % 10 == 0)
                photo.Refs.append({QString::asprintf("D%07d.JPG", i / 10), QStringLiteral("平面図.jpg"),
                                   QStringLiteral("位置図"), QString(), 1024, 768, 200000});
            // The photo is inserted before its references, and SaveReferences is skipped for a
            // photo that has none.
            if (!maker.InsertPhoto(&photo) || (!photo.Refs.isEmpty() && !maker.SaveReferences(&photo)))
                return 1;
        }
        if (!batch.End())
            return 1;
    }

    if (openOnce)
        return OpenOnce(folder);

    std::printf("load average before: %s\n", BenchTiming::LoadAverage().constData());
    std::vector<double> openWall, openCpu, warmWall, warmCpu, lookupWall, anchorWall, anchorCpu;
    int opened = 0;
    int found = 0;
    // Command and open take turns within a run, so a change in the machine's load falls on both
    // rather than on one side of the ratio.
    for (int run = 0; run < runs; ++run) {
        Figure anchor;
        if (!RunSqlite(folder + kPhotoDbName, &anchor)) {
            std::fprintf(stderr, "the sqlite3 command failed\n");
            return 1;
        }
        anchorWall.push_back(anchor.wallMs);
        anchorCpu.push_back(anchor.cpuMs);

        double child[4];
        if (!RunOpenChild(output, rows, child)) {
            std::fprintf(stderr, "the open in a fresh process failed\n");
            return 1;
        }
        openWall.push_back(child[0]);
        openCpu.push_back(child[1]);
        warmWall.push_back(child[2]);
        warmCpu.push_back(child[3]);

        // This open serves the look-ups and is not timed; the timer starts after it. The counts of
        // opened and found rows are those of the last run.
        CProjectStore store;
        if (!store.Open(folder, true, true))
            return 1;
        opened = store.GetPhotoCount();
        QElapsedTimer timer;
        timer.start();
        found = 0;
        for (int i = 1; i <= rows; ++i) {
            // Asks in lower case for names stored in upper case, p0000001.jpg for P0000001.JPG, so
            // a row is found only if the look-up ignores case.
            if (store.FindPhoto(QString::asprintf("p%07d.jpg", i)) >= 0)
                ++found;
        }
        lookupWall.push_back(BenchTiming::Ms(timer));
    }
    const auto median = [](const std::vector<double>& v) { return BenchTiming::Percentile(v, 0.5); };
    std::printf("%d rows, %d runs (medians)\n", opened, runs);
    std::printf("store open:      wall %7.1f ms, processor time %7.1f ms (first open in a fresh process)\n",
                median(openWall), median(openCpu));
    std::printf("second open:     wall %7.1f ms, processor time %7.1f ms (same process)\n", median(warmWall),
                median(warmCpu));
    std::printf("sqlite3 command: wall %7.1f ms, processor time %7.1f ms\n", median(anchorWall),
                median(anchorCpu));
    // Above 1 the store takes longer than the command: 120 ms against 80 ms prints 1.50.
    std::printf("ratio wall %.2f, ratio processor time %.2f\n", median(openWall) / median(anchorWall),
                median(openCpu) / median(anchorCpu));
    std::printf("look-ups of every name: %.1f ms, found %d of %d\n", median(lookupWall), found, rows);
    std::printf("load average after: %s\n", BenchTiming::LoadAverage().constData());
    // Success depends on the row counts alone; slow figures do not change the exit code.
    return found == rows && opened == rows ? 0 : 1;
}
