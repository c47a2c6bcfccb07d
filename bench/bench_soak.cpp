// A day's use in one run, for memory the program keeps: pages the image viewer through photos, opens and
// closes each main dialog of the main window, imports photos into a project and deletes them again. Prints
// the resident memory before and after each phase (after a first round has made the one-time caches) and
// at the end; what a phase keeps shows as growth between its warm start and its end.
//   bench_soak <output folder> [viewer photos=5000] [dialog rounds=100] [imported photos=1000]

#include "benchproject.h"
#include "benchtiming.h"
#include "cimagewnd.h"
#include "commandids.h"
#include "cviewer.h"
#include "leftframe.h"
#include "mainframe.h"
#include "photolibtree.h"
#include "qzskinbitmap.h"
#include "rightframe.h"
#include "settings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <malloc.h>

namespace {

long residentKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Resident memory now, after the allocator has handed back what it holds free.
long settledKilobytes()
{
    QApplication::processEvents();
    malloc_trim(0);
    return residentKilobytes();
}

// A phase's resident memory before it, after its first round (one-time caches made) and at its end, with
// the time it took. The heap at the end tells what is in use from what the C library holds free for the
// next blocks (up to twice the largest block freed, in each thread's heap, which no trim reaches): growth
// of the free part is not memory the program keeps.
void report(const char* phase, long start, long warm, long end, double wallMs, double cpuMs)
{
    const struct mallinfo2 heap = mallinfo2();
    std::printf(
        "%-44s start %5ld MB, warm %5ld MB, end %5ld MB, end/warm %+5.1f %%, %7.1f s wall, %7.1f s CPU; "
        "heap in use %zu MB, held free %zu MB\n",
        phase, start / 1024, warm / 1024, end / 1024, warm > 0 ? (double(end) - warm) * 100.0 / warm : 0.0,
        wallMs / 1000, cpuMs / 1000, (heap.uordblks + heap.hblkhd) >> 20, heap.fordblks >> 20);
    std::fflush(stdout);
}

QStringList MakeSources(const QString& folder, int count)
{
    QDir().mkpath(folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const QString path = folder + QStringLiteral("S%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(path) && !PhotoLike(1600, 1200, i).save(path, "JPG", 85))
            return {};
        paths << path;
    }
    return paths;
}

void PageViewer(const QStringList& sources, int photos)
{
    QStringList files;
    for (int i = 0; i < photos; ++i)
        files << sources.at(i % sources.size());
    const long start = settledKilobytes();
    QElapsedTimer wall;
    wall.start();
    const double cpu = BenchTiming::CpuMs();
    long warm = 0;
    {
        CViewer viewer;
        viewer.m_FileList = files;
        viewer.OnInitDialog();
        viewer.resize(1600, 1000);
        viewer.show();
        QApplication::processEvents();
        for (int i = 1; i < photos; ++i) {
            viewer.WaitForPrefetch();
            QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QApplication::sendEvent(viewer.m_wndImage, &key);
            viewer.m_wndImage->repaint();
            if (i == int(sources.size()))
                warm = settledKilobytes();
        }
        viewer.WaitForPrefetch();
        viewer.close();
    }
    const long end = settledKilobytes();
    report(qPrintable(QStringLiteral("viewer, %1 photos").arg(photos)), start, warm, end,
           BenchTiming::Ms(wall), BenchTiming::CpuMs() - cpu);
}

// The folder of the project the dialogs work on.
const QString kDialogFolder = QStringLiteral("工種");

// Selects the first photo of the dialogs' folder, as a person clicks it; false when the list is empty.
bool SelectFirstPhoto(CMainFrame& frame)
{
    CPhotoLibTree& tree = frame.m_pLeftFrame->m_treeLibrary;
    QTreeWidgetItem* folder = tree.FindItemByPath(tree.RootItem(), kDialogFolder);
    if (!folder)
        return false;
    if (tree.currentItem() != folder) {
        tree.setCurrentItem(folder);
        QApplication::processEvents();
    }
    CPhotoImageList& list = frame.m_pRightFrame->m_wndList;
    if (list.GetItemCount() < 1)
        return false;
    list.SelectAll(0, 0);
    list.SetCurSel(0, 1);
    list.SetItemSelected(list.GetItemAtPos(0), 1);
    return true;
}

// Each dialog's command, the dialog closed as soon as it shows. A round counts as opened only when a modal
// window other than a message box showed; a dialog that never opens is reported as such.
bool CycleDialogs(CMainFrame& frame, int rounds)
{
    const struct
    {
        int id;
        const char* name;
    } commands[] = {
        {ID_FILE_PROJECT_INFO, "project information"},
        {ID_TOOL_SETTINGS, "settings"},
        {ID_PHOTO_INFO_INPUT, "photo information"},
        {ID_PHOTO_SEARCH, "photo search"},
        {ID_FOLDER_CATEGORIES, "photo categories"},
        {ID_IMPORT_FOLDER, "import from a folder"},
        {ID_FILE_XML_OUTPUT, "delivery output"},
        {ID_FILE_BACKUP, "backup"},
        {ID_PHOTO_RESIZE, "photo size"},
        {ID_PHOTO_COLOR_CORRECT, "colour correction"},
        {ID_FILE_OPEN_PROJECT, "open project"},
    };
    int closed = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&closed] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        // A question before the dialog (the backup's "バックアップしますか？") is answered yes, so that the
        // dialog itself opens; the dialog is closed as the title bar's close button does.
        if (auto* question = qobject_cast<QMessageBox*>(modal)) {
            if (QAbstractButton* yes = question->button(QMessageBox::Yes)) {
                yes->click();
                return;
            }
            question->close();
            return;
        }
        ++closed;
        modal->close();
    });
    closer.start(5);
    bool allOpened = true;
    for (const auto& c : commands) {
        int opened = 0;
        const auto round = [&] {
            if (!SelectFirstPhoto(frame))
                return;
            const int before = closed;
            frame.OnCommand(c.id);
            if (closed > before)
                ++opened;
        };
        const long start = settledKilobytes();
        QElapsedTimer wall;
        wall.start();
        const double cpu = BenchTiming::CpuMs();
        round();
        const long warm = settledKilobytes();
        for (int i = 1; i < rounds; ++i)
            round();
        const QString phase = QStringLiteral("dialog %1, opened %2 of %3")
                                  .arg(QString::fromUtf8(c.name))
                                  .arg(opened)
                                  .arg(rounds);
        report(qPrintable(phase), start, warm, settledKilobytes(), BenchTiming::Ms(wall),
               BenchTiming::CpuMs() - cpu);
        allOpened = allOpened && opened == rounds;
    }
    return allOpened;
}

void ImportAndDelete(CProjectStore& store, const QStringList& sources, int photos)
{
    const QString sub = QStringLiteral("取込/");
    const int kept = store.GetPhotoCount();
    const long start = settledKilobytes();
    QElapsedTimer wall;
    wall.start();
    const double cpu = BenchTiming::CpuMs();
    long warm = 0;
    for (int pass = 0; pass < 2; ++pass) {
        {
            CProjectBatch batch(store);
            for (int i = 0; i < photos; ++i) {
                _PHOTODATA record;
                store.AddPhoto(sources.at(i % sources.size()), sub, 0, QString(), &record, 0);
            }
            batch.End();
        }
        {
            CProjectBatch batch(store);
            for (int row = store.GetPhotoCount() - 1; row >= kept; --row)
                store.DeletePhoto(row, store.GetFolder(1) + sub, 1, 1);
            batch.End();
        }
        if (pass == 0)
            warm = settledKilobytes();
    }
    report(qPrintable(QStringLiteral("import and delete %1 photos x2").arg(photos)), start, warm,
           settledKilobytes(), BenchTiming::Ms(wall), BenchTiming::CpuMs() - cpu);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_soak <output folder> [viewer photos=5000] [dialog rounds=100] "
                             "[imported photos=1000]\n");
        return 2;
    }
    const QString output = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    const int viewerPhotos = argc > 2 ? std::atoi(argv[2]) : 5000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 100;
    const int imported = argc > 4 ? std::atoi(argv[4]) : 1000;
    UseBenchEnvironment(output);
    QApplication app(argc, argv);
    InitGlobalSettings();
    LoadSkinBitmaps();
    std::printf("load average at the start: %s\n", BenchTiming::LoadAverage().constData());
    const long begin = settledKilobytes();

    const QStringList sources = MakeSources(output + QStringLiteral("sources/"), 40);
    if (sources.isEmpty())
        return 1;
    PageViewer(sources, viewerPhotos);

    const QString name = QStringLiteral("耐久");
    QString folder = g_appIni.PhotoDir + QStringLiteral("ベンチ/") + name + QLatin1Char('/');
    if (!QFileInfo::exists(folder + kPhotoDbName))
        folder = CreateBenchProject(g_appIni.PhotoDir, QStringLiteral("ベンチ"), name);
    CProjectStore store;
    if (folder.isEmpty() || !store.Open(folder, true, true))
        return 1;
    if (store.GetPhotoCount() == 0) {
        _PHOTODATA record;
        store.AddPhoto(sources.first(), kDialogFolder, 0, QString(), &record, 0);
    }
    bool allOpened = false;
    {
        CMainFrame frame(&store);
        if (!frame.LoadFrame())
            return 1;
        frame.resize(1280, 900);
        frame.show();
        QApplication::processEvents();
        allOpened = CycleDialogs(frame, rounds);
        frame.hide();
    }
    ImportAndDelete(store, sources, imported);
    store.Close();
    const long end = settledKilobytes();
    std::printf("whole run: start %ld MB, end %ld MB (%+.1f %%); load average at the end: %s\n", begin / 1024,
                end / 1024, begin > 0 ? (double(end) - begin) * 100.0 / begin : 0.0,
                BenchTiming::LoadAverage().constData());
    if (!allOpened)
        std::printf("a dialog did not open in every round\n");
    return allOpened ? 0 : 1;
}
