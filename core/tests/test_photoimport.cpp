// Importing pending files into a real project and the unsorted area, the write-back of edited photos,
// the registration order, the flags, rotation and the wallpaper file.

#include "apppaths.h"
#include "database.h"
#include "imagefixtures.h"
#include "msgrecorder.h"
#include "photocommands.h"
#include "photoimporter.h"
#include "photowriteback.h"
#include "projectfixture.h"
#include "projectstore.h"
#include "projecttest.h"
#include "qstringprinter.h"
#include "sandbox.h"
#include "scopedmount.h"
#include "settings.h"
#include "thumbnailpool.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QRandomGenerator>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace ProjectFixture;

namespace {

class PhotoImport : public ProjectTest
{
protected:
    void SetUp() override { OpenProject(QStringLiteral("工事B"), QStringLiteral("card"), 1); }

    // Every row has its whole file in the folder, and no photo is recorded twice.
    void expectConsistent(const QString& sub)
    {
        CProjectStore reopened;
        ASSERT_TRUE(reopened.Open(folder, true, true));
        QSet<QString> names;
        for (const _PHOTODATA& p : reopened.Photos()) {
            const QString path = folder + sub + p.FileName;
            ASSERT_TRUE(QFileInfo::exists(path)) << p.FileName.toStdString();
            EXPECT_EQ(QFileInfo(path).size(), p.filesize) << p.FileName.toStdString();
            EXPECT_TRUE(QImageReader(path).canRead()) << p.FileName.toStdString();
            EXPECT_FALSE(names.contains(p.FileName));
            names.insert(p.FileName);
        }
    }
};

// Every file below a folder, hidden ones included, relative to it; the database's own files aside.
QStringList FilesBelow(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = QDir(root).relativeFilePath(it.next());
        if (!file.startsWith(kPhotoDbName + QLatin1Char('-')))
            files.append(file);
    }
    files.sort();
    return files;
}

QByteArray Noise(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator random(seed);
    for (char& c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// A picture of noise, which compresses badly: about 60 KB as a JPEG of the tests' quality at 260 x 200.
bool WriteNoisePicture(const QString& path, quint32 seed, int width = 260, int height = 200)
{
    QImage image(width, height, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            row[x] = random.generate() | 0xFF000000;
    }
    return image.save(path, nullptr, 80);
}

// The process id of a process that has ended.
pid_t EndedProcess()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

} // namespace

TEST_F(PhotoImport, CameraPicturesBecomePhotosWithNamesReductionTitleAndDate)
{
    const QString big = source(QStringLiteral("DSC_0001.JPG"), 2000, 1500);
    Fixtures::WriteExif(big, {{"Exif.Image.ImageDescription", "Pier 3 formwork"},
                              {"Exif.Photo.DateTimeOriginal", "2006:07:21 09:15:02"}});
    const QString small = source(QStringLiteral("DSC_0002.JPG"), 640, 480);
    const QString png = source(QStringLiteral("sketch.png"), 120, 90);
    g_appIni.AutoResize = 1;
    CMsgRecorder recorder;
    QList<QPair<int, int>> steps;
    const CPhotoImporter::Result result = CPhotoImporter::AddToProject(
        &store, {big, small, png, sources + QStringLiteral("missing.jpg")}, QStringLiteral("舗装工/表層"),
        QStringLiteral("着手前"), [&](int done, int total) {
            steps.append({done, total});
            return true;
        });

    EXPECT_EQ(result.imported, 3);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(steps, (QList<QPair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}, {4, 4}}));
    ASSERT_EQ(result.entries.size(), 3);
    const QString dest = folder + QStringLiteral("舗装工/表層/");
    const QStringList expectedNames{"P0000001.JPG", "P0000002.JPG", "P0000003.JPG"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(result.entries[i].row, i);
        EXPECT_EQ(result.entries[i].path, dest + expectedNames[i]);
        EXPECT_EQ(store.Photos().at(i).FileName, expectedNames[i]);
        EXPECT_TRUE(ReadFile(dest + expectedNames[i]).startsWith("\xFF\xD8")) << i; // the PNG became a JPEG
        EXPECT_EQ(store.Photos().at(i).Submit, 1);
        EXPECT_EQ(store.Photos().at(i).Category, QStringLiteral("着手前"));
    }
    EXPECT_EQ(QImageReader(dest + expectedNames[0]).size(), QSize(800, 600)); // reduced
    EXPECT_EQ(ReadFile(dest + expectedNames[1]), ReadFile(small));            // small enough: copied as it is
    const _PHOTODATA& first = store.Photos().at(0);
    EXPECT_EQ(first.Title, QStringLiteral("Pier 3 formwork"));
    EXPECT_EQ(first.ShotDate.wYear, 2006);
    EXPECT_EQ(first.ShotDate.wMonth, 7);
    EXPECT_EQ(first.ShotDate.wDay, 21);
    EXPECT_EQ(first.ShotDate.wHour, 9);
    EXPECT_EQ(first.Width, 800);
    EXPECT_EQ(rowCount(), 3);
    expectConsistent(QStringLiteral("舗装工/表層/"));
}

// A camera photo down-sized on its way in keeps its Exif: the shooting date is evidence. Whether it comes
// from a card (the default reduction to 1280 x 960) or from the unsorted area.
TEST_F(PhotoImport, DownSizedCameraPhotosKeepTheirExif)
{
    g_appIni.AutoResize = 3;
    const QString unsorted = g_appIni.UnsortedDir + QStringLiteral("デジカメ/");
    ASSERT_TRUE(QDir().mkpath(unsorted));
    const QString card = source(QStringLiteral("DSC_0100.JPG"), 2000, 1500);
    const QString loose = unsorted + QStringLiteral("DSC_0101.JPG");
    ASSERT_TRUE(QFile::copy(card, loose));
    for (const QString& path : {card, loose}) {
        Fixtures::WriteExif(path, {{"Exif.Image.Make", "CAMERA MAKER"},
                                   {"Exif.Image.Model", "SITE-CAM 7"},
                                   {"Exif.Image.Orientation", "6"},
                                   {"Exif.Photo.DateTimeOriginal", "2006:07:21 09:15:02"},
                                   {"Exif.Photo.PixelXDimension", "2000"},
                                   {"Exif.Photo.PixelYDimension", "1500"}});
    }
    ASSERT_EQ(store.AddPhoto(card, QString(), 1, QString(), nullptr, g_appIni.AutoResize), 0);
    ASSERT_TRUE(store.MovePhoto(loose, folder));
    ASSERT_EQ(store.GetPhotoCount(), 2);

    for (const _PHOTODATA& photo : store.Photos()) {
        const QString path = folder + photo.FileName;
        SCOPED_TRACE(path.toStdString());
        EXPECT_EQ(QImageReader(path).size(), QSize(1280, 960));
        EXPECT_EQ(photo.ShotDate.wYear, 2006);
        Exiv2::Image::AutoPtr written = Exiv2::ImageFactory::open(path.toStdString());
        written->readMetadata();
        Exiv2::ExifData& exif = written->exifData();
        EXPECT_EQ(exif["Exif.Image.Make"].toString(), "CAMERA MAKER");
        EXPECT_EQ(exif["Exif.Image.Model"].toString(), "SITE-CAM 7");
        EXPECT_EQ(exif["Exif.Photo.DateTimeOriginal"].toString(), "2006:07:21 09:15:02");
        // The pixels were shrunk, not turned: the camera's orientation still holds.
        EXPECT_EQ(exif["Exif.Image.Orientation"].toLong(), 6);
        EXPECT_EQ(exif["Exif.Photo.PixelXDimension"].toLong(), 1280);
        EXPECT_EQ(exif["Exif.Photo.PixelYDimension"].toLong(), 960);
    }
}

// Sets the program's workers for one scope.
class ScopedWorkers
{
public:
    explicit ScopedWorkers(int count) : m_before(CThumbnailPool::Instance().WorkerCount())
    {
        CThumbnailPool::Instance().SetWorkerCount(count);
    }
    ~ScopedWorkers() { CThumbnailPool::Instance().SetWorkerCount(m_before); }

private:
    int m_before;
};

// A card whose first photos take longest to make: big noisy pictures to be reduced, then small ones copied
// as they are, a PNG, camera dates, and two files that are no picture (returned in *notPictures).
QStringList MixedCard(const QString& sources, const QString& prefix, int count, QStringList* notPictures)
{
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path =
            sources +
            QStringLiteral("%1_%2.%3").arg(prefix).arg(i, 2, 10, QChar('0')).arg(i == 9 ? "png" : "JPG");
        files.append(path);
        if (i == 5 || i == 14) {
            const QByteArray bytes = i == 5 ? Noise(40000, quint32(i)) : ReadFile(files.first()).left(5000);
            EXPECT_TRUE(Fixtures::WriteAll(path, bytes));
            notPictures->append(path);
            continue;
        }
        const bool big = i % 7 == 0;
        EXPECT_TRUE(WriteNoisePicture(path, quint32(i), big ? 1700 : 60 + i, big ? 1300 : 40 + i));
        if (i % 3 == 1) {
            Fixtures::WriteExif(
                path, {{"Exif.Photo.DateTimeOriginal",
                        QStringLiteral("2007:01:%1 08:30:00").arg(i + 1, 2, 10, QChar('0')).toStdString()}});
        }
    }
    return files;
}

// With several workers the photos are still registered in the card's order and named in turn, with the
// same files and records as one worker makes them one after another; what is no picture is named among
// the files left out.
TEST_F(PhotoImport, SeveralWorkersRegisterTheCardsOrderWithTheFilesOfOneWorker)
{
    g_appIni.AutoResize = 1;
    QStringList notPictures;
    const QStringList files = MixedCard(sources, QStringLiteral("W"), 24, &notPictures);
    QStringList pictures = files;
    for (const QString& file : notPictures)
        pictures.removeOne(file);

    QList<CPhotoImporter::Result> results;
    for (const int workers : {1, 6}) {
        const ScopedWorkers scoped(workers);
        results.append(
            CPhotoImporter::AddToProject(&store, files, QStringLiteral("工区%1").arg(workers), QString()));
    }
    ASSERT_EQ(store.GetPhotoCount(), 2 * pictures.size());
    for (const CPhotoImporter::Result& result : results) {
        EXPECT_EQ(result.skipped, notPictures);
        EXPECT_TRUE(CPhotoImporter::EndMessage(result, int(files.size()))
                        .contains(QDir::toNativeSeparators(notPictures.last())));
        ASSERT_EQ(result.entries.size(), pictures.size());
    }
    const qsizetype n = pictures.size();
    for (qsizetype i = 0; i < n; ++i) {
        SCOPED_TRACE(pictures.at(i).toStdString());
        const CPhotoImporter::Entry& one = results[0].entries.at(i);
        const CPhotoImporter::Entry& several = results[1].entries.at(i);
        EXPECT_EQ(several.source, pictures.at(i));
        EXPECT_EQ(several.row, n + i);
        const _PHOTODATA& first = store.Photos().at(i);
        const _PHOTODATA& second = store.Photos().at(n + i);
        EXPECT_EQ(second.FileName, QStringLiteral("P%1.JPG").arg(n + i + 1, 7, 10, QChar('0')));
        EXPECT_EQ(second.JapaneseName, QFileInfo(pictures.at(i)).fileName());
        EXPECT_TRUE(QImageReader(several.path).canRead());
        EXPECT_EQ(ReadFile(several.path), ReadFile(one.path));
        EXPECT_EQ(second.filesize, first.filesize);
        EXPECT_EQ(QSize(second.Width, second.Height), QSize(first.Width, first.Height));
        EXPECT_EQ(second.ShotDate.wDay, first.ShotDate.wDay);
        EXPECT_EQ(second.WorkType, QStringLiteral("工区6"));
    }
    EXPECT_EQ(store.Photos().at(n + 1).ShotDate.wDay, 2); // from the camera's date
    EXPECT_EQ(QImageReader(results[1].entries.at(0).path).size(), CProjectStore::DownSize(1, 1700, 1300));
    EXPECT_EQ(FilesBelow(folder + QStringLiteral("工区6")).size(), n); // no work file left
}

// A cancel while the workers are at later files keeps the photos before it, in order, and nothing of the
// files made after it.
TEST_F(PhotoImport, ACancelAmongSeveralWorkersKeepsThePhotosBeforeItAndNothingAfter)
{
    g_appIni.AutoResize = 1;
    QStringList notPictures;
    const QStringList files = MixedCard(sources, QStringLiteral("C"), 30, &notPictures);
    const ScopedWorkers scoped(6);
    int calls = 0;
    const CPhotoImporter::Result result =
        CPhotoImporter::AddToProject(&store, files, QStringLiteral("取消"), QString(), [&](int done, int) {
            ++calls;
            return done < 8;
        });
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(calls, 9);
    EXPECT_EQ(result.skipped, QStringList{files.at(5)});
    ASSERT_EQ(result.imported, 7);
    QStringList names;
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(result.entries.at(i).source, files.at(i < 5 ? i : i + 1));
        names.append(store.Photos().at(i).FileName);
    }
    EXPECT_EQ(FilesBelow(folder + QStringLiteral("取消")), names);
    EXPECT_EQ(rowCount(), 7);
    expectConsistent(QStringLiteral("取消/"));
}

TEST_F(PhotoImport, ThreeHundredPhotosCancelledHalfwayLeaveWholePhotosOnly)
{
    QStringList files;
    for (int i = 0; i < 300; ++i)
        files.append(source(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QChar('0')), 48 + i % 7, 36));
    int calls = 0;
    const CPhotoImporter::Result result =
        CPhotoImporter::AddToProject(&store, files, QString(), QString(), [&](int done, int total) {
            ++calls;
            EXPECT_EQ(total, 300);
            return done < 150;
        });
    EXPECT_TRUE(result.cancelled);
    EXPECT_EQ(result.imported, 150);
    EXPECT_EQ(calls, 151);
    EXPECT_EQ(store.GetPhotoCount(), 150);
    EXPECT_EQ(rowCount(), 150);
    EXPECT_EQ(QDir(folder).entryList({"P*.JPG"}, QDir::Files).size(), 150);
    expectConsistent(QString());
}

// The photos of an import are registered in one batch at its end: a kill before it leaves no photo, and
// the files made for them are gone after the next open.
TEST_F(PhotoImport, AKilledImportLeavesEveryPhotoWholeOrAbsent)
{
    QStringList files;
    for (int i = 0; i < 300; ++i)
        files.append(source(QStringLiteral("K_%1.png").arg(i, 4, 10, QChar('0')), 60, 40));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("工種")));
    const QStringList before = FilesBelow(folder);
    ASSERT_NO_FATAL_FAILURE(KillAfterSteps(40, [&](int stepFd) {
        CProjectStore importer;
        if (!importer.Open(folder, true, false))
            _exit(2);
        CPhotoImporter::AddToProject(&importer, files, QStringLiteral("工種"), QString(),
                                     [&](int, int) { return write(stepFd, "x", 1) == 1; });
    }));
    store.Close();
    ASSERT_TRUE(store.Open(folder, true, true));
    EXPECT_EQ(store.GetPhotoCount(), 0);
    store.Close();
    EXPECT_EQ(FilesBelow(folder), before);
}

// An import killed while a photo was written but its row not yet committed (the database held by another
// writer), or in the middle of one batch (the XML import's way), leaves no file without a row once the
// project is opened again.
TEST_F(PhotoImport, AKilledImportLeavesNoOrphanFileAfterTheNextOpen)
{
    QStringList files;
    for (int i = 0; i < 12; ++i)
        files.append(source(QStringLiteral("O_%1.JPG").arg(i, 2, 10, QChar('0')), 64, 48));
    files.append(source(QStringLiteral("O_12.png"), 64, 48));
    const QStringList before = FilesBelow(folder);
    store.Close();

    // Runs the import in a child that the returned function kills at its point.
    const struct
    {
        const char* what;
        std::function<void()> run;
    } cases[] = {
        {"per photo, killed while the database is held by another writer",
         [&] {
             CDatabase holder;
             ASSERT_TRUE(holder.Open(folder + QStringLiteral("/") + kPhotoDbName, false));
             ASSERT_TRUE(holder.Execute(QStringLiteral("BEGIN IMMEDIATE")));
             const pid_t child = fork();
             ASSERT_GE(child, 0);
             if (child == 0) {
                 CProjectStore importer;
                 if (importer.Open(folder, true, false))
                     CPhotoImporter::AddToProject(&importer, files, QStringLiteral("工種"), QString());
                 _exit(0);
             }
             // The first photo's file is written; its row waits for the database.
             while (FilesBelow(folder) == before && waitpid(child, nullptr, WNOHANG) == 0)
                 usleep(1000);
             kill(child, SIGKILL);
             waitpid(child, nullptr, 0);
             holder.Execute(QStringLiteral("ROLLBACK"));
         }},
        {"in one batch",
         [&] {
             ASSERT_NO_FATAL_FAILURE(KillAfterSteps(6, [&](int stepFd) {
                 CProjectStore importer;
                 if (!importer.Open(folder, true, false))
                     _exit(2);
                 CProjectBatch batch(importer);
                 for (const QString& file : files) {
                     importer.AddPhoto(file, QStringLiteral("工種/"), 1, QString(), nullptr, 0);
                     if (write(stepFd, "x", 1) != 1)
                         _exit(3);
                 }
                 pause(); // the batch stays open until the kill
             }));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(c.run());
        ASSERT_TRUE(store.Open(folder, true, true));
        EXPECT_EQ(store.GetPhotoCount(), 0);
        store.Close();
        EXPECT_EQ(FilesBelow(folder), before);
    }
}

// What a killed process left under its hidden names is finished when the row it waited for was
// committed, and removed when not; a process that still runs keeps its files.
TEST_F(PhotoImport, FilesLeftUnfinishedAreFinishedOrRemovedAtTheNextOpen)
{
    ASSERT_EQ(
        store.AddPhoto(source(QStringLiteral("a.jpg")), QStringLiteral("工種/"), 1, QString(), nullptr, 0),
        0);
    ASSERT_EQ(store.AddPhoto(source(QStringLiteral("b.jpg")), QString(), 1, QString(), nullptr, 0), 1);
    const QString recorded = store.Photos().at(0).FileName;
    const QString parkedPhoto = store.Photos().at(1).FileName;
    store.Close();
    const QString ended = QString::number(EndedProcess());
    const QString running = QString::number(getppid());
    const QString sub = folder + QStringLiteral("工種/");
    ASSERT_TRUE(QFile::rename(sub + recorded, sub + "." + recorded + ".~" + ended + ".tmp"));
    ASSERT_TRUE(QFile::rename(folder + parkedPhoto, folder + "." + parkedPhoto + ".~" + ended + ".del"));
    const QByteArray bytes = ReadFile(source(QStringLiteral("c.jpg")));
    const struct
    {
        QString path;
        bool kept;
    } strays[] = {
        {sub + ".P0000009.JPG.~" + ended + ".tmp", false},     // no row: an import that never finished
        {folder + ".P0000008.JPG.~" + ended + ".del", false},  // no row: a deletion that was committed
        {folder + ".D0000001.JPG.~" + ended + ".tmp", false},  // a drawing without a row
        {folder + ".P0000007.JPG.~" + running + ".tmp", true}, // another process is still at it
        {folder + ".notes.txt", true},                         // not one of the program's names
    };
    for (const auto& stray : strays)
        ASSERT_TRUE(Fixtures::WriteAll(stray.path, bytes));

    ASSERT_TRUE(store.Open(folder, true, true));
    EXPECT_EQ(ReadFile(sub + recorded), ReadFile(sources + QStringLiteral("a.jpg")));
    EXPECT_EQ(ReadFile(folder + parkedPhoto), ReadFile(sources + QStringLiteral("b.jpg")));
    for (const auto& stray : strays)
        EXPECT_EQ(QFileInfo::exists(stray.path), stray.kept) << stray.path.toStdString();
}

// A killed writer's hidden file of a name is never the file put in place for a later row: the name is not
// given while such a file lies beside it (else the next open, finding the row, could put the killed
// writer's picture in place of the new one), and a hidden file of this process's id but not its own (left
// by an ended process that had the same id) is recovered as any ended process's.
TEST_F(PhotoImport, AKilledWritersLeftoverIsNeverTheFileRegistered)
{
    const QString sub = folder + QStringLiteral("工種/");
    ASSERT_TRUE(QDir().mkpath(sub));
    const QString ended = QString::number(EndedProcess());
    const QString own = QString::number(QCoreApplication::applicationPid());
    const QByteArray foreign = ReadFile(source(QStringLiteral("foreign.jpg"), 80, 60));
    const QStringList leftovers = {
        sub + ".P0000001.JPG.~" + ended + ".tmp",        // an import killed before its row was committed
        sub + ".P0000002.JPG.~" + ended + "-k1ll3d.del", // a deletion killed after its commit
        sub + ".P0000003.JPG.~" + own + "-0ld.tmp",      // an ended process that had this process's id
    };
    for (const QString& leftover : leftovers)
        ASSERT_TRUE(Fixtures::WriteAll(leftover, foreign));
    // One killed in another folder, before its row, with the name this writer is given next.
    const QString other = folder + QStringLiteral("別工種/");
    ASSERT_TRUE(QDir().mkpath(other));
    const QString elsewhere = other + ".P0000004.JPG.~" + ended + ".tmp";
    ASSERT_TRUE(Fixtures::WriteAll(elsewhere, foreign));
    const QString mine = source(QStringLiteral("mine.jpg"));
    ASSERT_EQ(store.AddPhoto(mine, QStringLiteral("工種/"), 1, QString(), nullptr, 0), 0);
    const QString name = store.Photos().at(0).FileName;
    EXPECT_EQ(name, QStringLiteral("P0000004.JPG"));
    EXPECT_EQ(ReadFile(sub + name), ReadFile(mine));
    store.Close();

    // This writer killed after its commit, before the file took its name: the next open puts its own
    // file in place and removes every leftover.
    ASSERT_TRUE(
        QFile::rename(sub + name, sub + "." + name + ".~" + QString::number(EndedProcess()) + ".tmp"));
    ASSERT_TRUE(store.Open(folder, true, true));
    ASSERT_EQ(store.GetPhotoCount(), 1);
    EXPECT_EQ(ReadFile(sub + name), ReadFile(mine));
    for (const QString& leftover : leftovers)
        EXPECT_FALSE(QFileInfo::exists(leftover)) << leftover.toStdString();
    EXPECT_EQ(QDir(sub).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    EXPECT_TRUE(QDir(other).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(PhotoImport, UnsortedCopiesAskBeforeReplacingAndDropsKeepOnlyPictures)
{
    const QString dest = g_appIni.UnsortedDir + QStringLiteral("カード1/");
    QDir().mkpath(dest);
    const QString a = source(QStringLiteral("IMG_0001.JPG"));
    const QString b = source(QStringLiteral("IMG_0002.JPG"));
    ASSERT_TRUE(WriteImage(dest + QStringLiteral("IMG_0002.JPG"), 10, 10));
    QFile text(sources + QStringLiteral("readme.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();

    const QStringList dropped{a,
                              sources + QStringLiteral("readme.txt"),
                              b,
                              sources + QStringLiteral("gone.jpg"),
                              QStringLiteral("relative.jpg"),
                              sources};
    const QStringList files = CPhotoImporter::ImportableFiles(dropped);
    EXPECT_EQ(files, (QStringList{a, b}));
    EXPECT_TRUE(CPhotoImporter::ImportableFiles({sources + QStringLiteral("notes.doc")}).isEmpty());

    CMsgRecorder recorder;
    recorder.Answer(IDNO);
    CPhotoImporter::Result result = CPhotoImporter::CopyToFolder(&store, files, dest, {}, AppQuestion());
    EXPECT_EQ(result.imported, 1);
    ASSERT_EQ(result.entries.size(), 1);
    EXPECT_EQ(result.entries[0].path, dest + QStringLiteral("IMG_0001.JPG"));
    EXPECT_EQ(result.entries[0].code, 1);
    EXPECT_EQ(recorder.Count(), 1); // the question about IMG_0002.JPG
    EXPECT_EQ(result.skipped, QStringList{b});
    EXPECT_EQ(QImageReader(dest + QStringLiteral("IMG_0002.JPG")).size(), QSize(10, 10));

    recorder.Answer(IDYES);
    result = CPhotoImporter::CopyToFolder(&store, {b}, dest, {}, AppQuestion());
    ASSERT_EQ(result.entries.size(), 1);
    EXPECT_EQ(result.entries[0].code, 2);
    EXPECT_EQ(ReadFile(dest + QStringLiteral("IMG_0002.JPG")), ReadFile(b));
    EXPECT_EQ(CPhotoImporter::CopyToFolder(&store, {a}, QString()).imported, 0);
}

// A file the imaging layer cannot read as a picture never becomes a photo, whichever way it comes: it is
// named among the files left out, no message stops the run, and nothing of it stays behind.
TEST_F(PhotoImport, FilesThatAreNoPictureAreRefusedByEveryWayInAndLeaveNothing)
{
    const QByteArray jpeg = ReadFile(source(QStringLiteral("whole.jpg"), 320, 240));
    const struct
    {
        const char* name;
        QByteArray bytes;
    } files[] = {
        {"IMG_9002.JPG", Noise(50000, 9002)},
        {"IMG_9003.JPG", jpeg.left(jpeg.size() / 2)}, // cut short: the header alone reads
        {"IMG_9004.png", Noise(3000, 9004)},
    };
    const QString unsorted = g_appIni.UnsortedDir + QStringLiteral("カード/");
    ASSERT_TRUE(QDir().mkpath(unsorted));
    const QString unsortedCopies = g_appIni.UnsortedDir + QStringLiteral("取込/");
    ASSERT_TRUE(QDir().mkpath(unsortedCopies));
    // Each way in gives the files it left out.
    const struct
    {
        const char* way;
        std::function<QStringList(const QString&)> import;
    } ways[] = {
        {"AddPhoto",
         [&](const QString& path) {
             CProjectStore::AddFailure failure = CProjectStore::AddFailure::None;
             const int row =
                 store.AddPhoto(path, QStringLiteral("工種/"), 1, QString(), nullptr, 0, &failure);
             EXPECT_EQ(failure, CProjectStore::AddFailure::NotAPicture);
             return row < 0 ? QStringList{path} : QStringList();
         }},
        {"card import",
         [&](const QString& path) {
             return CPhotoImporter::AddToProject(&store, {path}, QStringLiteral("工種"), QString()).skipped;
         }},
        {"import into the unsorted area",
         [&](const QString& path) {
             return CPhotoImporter::CopyToFolder(&store, {path}, unsortedCopies).skipped;
         }},
        {"move from the unsorted area",
         [&](const QString& path) {
             const QString loose = unsorted + QFileInfo(path).fileName();
             EXPECT_TRUE(QFile::copy(path, loose));
             const QStringList skipped = CPhotoImporter::MoveToFolder(&store, {loose}, folder).skipped;
             EXPECT_TRUE(QFileInfo::exists(loose)); // the original stays where it was
             QFile::remove(loose);
             return skipped == QStringList{loose} ? QStringList{path} : skipped;
         }},
    };
    for (const int resize : {0, 3}) {
        g_appIni.AutoResize = resize;
        for (const auto& file : files) {
            const QString path = sources + QString::fromUtf8(file.name);
            ASSERT_TRUE(Fixtures::WriteAll(path, file.bytes));
            for (const auto& way : ways) {
                SCOPED_TRACE(std::string(way.way) + " " + file.name + " reduction " + std::to_string(resize));
                const QStringList projectBefore = FilesBelow(folder);
                CMsgRecorder recorder;
                EXPECT_EQ(way.import(path), QStringList{path});
                AppMsgBox(nullptr, store.TakeErrors()); // as the window that ran it shows them
                EXPECT_EQ(recorder.Count(), 0) << recorder.LastText().toStdString();
                EXPECT_EQ(FilesBelow(folder), projectBefore);
                EXPECT_TRUE(FilesBelow(unsortedCopies).isEmpty());
                EXPECT_EQ(store.GetPhotoCount(), 0);
                EXPECT_EQ(rowCount(), 0);
            }
        }
    }
}

// A full or read-only disk stops an import at the first photo that cannot be written: no message for
// each photo, the photos before it whole, nothing half-written left behind, and one end message that
// names the disk and tells how many photos arrived.
TEST_F(PhotoImport, AFullOrReadOnlyDiskStopsTheImportAtTheFirstFailedWrite)
{
    QStringList files;
    for (int i = 0; i < 40; ++i) {
        // Copied as they are and converted: both ways write the photo.
        files.append(sources +
                     QStringLiteral("F_%1.%2").arg(i, 2, 10, QChar('0')).arg(i % 2 ? "png" : "JPG"));
        ASSERT_TRUE(WriteNoisePicture(files.last(), quint32(i)));
    }
    const QString unsorted = g_appIni.UnsortedDir + QStringLiteral("カード/");
    const struct
    {
        const char* what;
        ScopedMount::Kind disk;
        QString folder;
        bool project;
        bool someArrive;
    } cases[] = {
        {"full project disk", ScopedMount::SmallDisk, folder + QStringLiteral("工区1/"), true, true},
        {"read-only project folder", ScopedMount::ReadOnly, folder + QStringLiteral("工区2/"), true, false},
        {"full unsorted disk", ScopedMount::SmallDisk, unsorted, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(QDir().mkpath(c.folder));
        const ScopedMount mount(c.disk, c.folder, 500 * 1024);
        if (!mount.IsMounted())
            GTEST_SKIP() << "mounting a test disk needs root";
        const int photosBefore = store.GetPhotoCount();
        CMsgRecorder recorder;
        const CPhotoImporter::Result result =
            c.project ? CPhotoImporter::AddToProject(&store, files, QDir(c.folder).dirName(), QString())
                      : CPhotoImporter::CopyToFolder(&store, files, c.folder);
        AppMsgBox(nullptr, store.TakeErrors()); // as the window that ran it shows them
        EXPECT_EQ(recorder.Count(), 0) << recorder.LastText().toStdString();
        EXPECT_EQ(result.writeFailedIn, c.folder);
        EXPECT_TRUE(result.skipped.isEmpty());
        EXPECT_EQ(result.imported > 0, c.someArrive) << result.imported;
        EXPECT_LT(result.imported, 20);

        // What arrived is whole and recorded; nothing else is there.
        QStringList arrived;
        for (const CPhotoImporter::Entry& entry : result.entries) {
            EXPECT_EQ(ReadFile(entry.path).size(), QFileInfo(entry.path).size());
            EXPECT_TRUE(QImageReader(entry.path).canRead()) << entry.path.toStdString();
            arrived.append(QFileInfo(entry.path).fileName());
        }
        arrived.sort();
        EXPECT_EQ(FilesBelow(c.folder), arrived);
        EXPECT_EQ(store.GetPhotoCount(), photosBefore + (c.project ? result.imported : 0));

        const QString message = CPhotoImporter::EndMessage(result, int(files.size()));
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(QDir::cleanPath(c.folder))))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QStringLiteral("取り込まれた写真: %1枚（40枚中）").arg(result.imported)))
            << message.toStdString();
    }
}

TEST(PhotoImportSummary, NamesTheFirstTenFilesLeftOutAndCountsTheRest)
{
    QStringList twelve;
    for (int i = 1; i <= 12; ++i)
        twelve << QStringLiteral("/card/DSC_%1.JPG").arg(i);
    EXPECT_TRUE(CPhotoImporter::SkippedSummary({}).isEmpty());
    EXPECT_EQ(CPhotoImporter::SkippedSummary({twelve[0]}),
              QStringLiteral("1枚の写真は取り込まれませんでした。\n\n/card/DSC_1.JPG"));
    const QStringList lines = CPhotoImporter::SkippedSummary(twelve).split('\n');
    ASSERT_EQ(lines.size(), 13);
    EXPECT_EQ(lines[0], QStringLiteral("12枚の写真は取り込まれませんでした。"));
    EXPECT_EQ(lines[11], QStringLiteral("/card/DSC_10.JPG"));
    EXPECT_EQ(lines[12], QStringLiteral("…ほか 2枚"));
}

TEST_F(PhotoImport, WriteBackDeletesOnlyTheEditorsTemporaryFiles)
{
    const QString work = AppPaths::WorkDir();
    QDir().mkpath(work);
    const QString unsorted = g_appIni.UnsortedDir + QStringLiteral("現場/");
    QDir().mkpath(unsorted);
    ASSERT_GE(
        store.AddPhoto(source(QStringLiteral("orig.jpg")), QString(), 1, QStringLiteral("完成"), nullptr, 0),
        0);
    const QString registered = folder + store.Photos().at(0).FileName;
    const QString outside = TestSandbox::NewFolder(QStringLiteral("saved"));
    const QString link = work + QStringLiteral("link.jpg");

    struct Case
    {
        const char* what;
        QString file;
        bool managed;
        QString subFolder;
        bool deleted;
    };
    const QList<Case> cases{
        {"temporary file of the work folder, managed", work + QStringLiteral("img0001.jpg"), true, QString(),
         true},
        {"temporary file of the work folder, unsorted", work + QStringLiteral("orig(1).jpg"), false,
         QStringLiteral("現場/"), true},
        {"a file the user saved elsewhere", outside + QStringLiteral("mine.jpg"), true, QString(), false},
        {"a registered photo", registered, true, QString(), false},
        {"a link in the work folder to a file outside it", link, true, QString(), false},
        {"a file already in its unsorted folder", unsorted + QStringLiteral("edit.jpg"), false,
         QStringLiteral("現場/"), false},
    };
    for (const Case& c : cases) {
        if (c.file == link)
            ASSERT_TRUE(QFile::link(outside + QStringLiteral("target.jpg"), link));
        if (!QFileInfo::exists(c.file))
            ASSERT_TRUE(WriteImage(c.file == link ? outside + QStringLiteral("target.jpg") : c.file, 32, 24));
        const int before = store.GetPhotoCount();
        const int result = CPhotoWriteBack::RegisterNewFile(&store, c.file, c.subFolder, c.managed, 0, work);
        EXPECT_EQ(!QFileInfo::exists(c.file), c.deleted) << c.what;
        if (c.managed) {
            ASSERT_GE(result, 0) << c.what;
            EXPECT_EQ(store.GetPhotoCount(), before + 1) << c.what;
            // The new photo takes over its source photo's information.
            EXPECT_EQ(store.Photos().at(result).Category, QStringLiteral("完成")) << c.what;
            EXPECT_NE(store.Photos().at(result).FileName, store.Photos().at(0).FileName) << c.what;
        }
    }
    EXPECT_TRUE(QFileInfo::exists(outside + QStringLiteral("target.jpg")));
    EXPECT_TRUE(QFileInfo::exists(unsorted + QStringLiteral("orig(1).jpg")));
    EXPECT_EQ(CPhotoWriteBack::RegisterNewFile(&store, unsorted + QStringLiteral("edit.jpg"),
                                               QStringLiteral("現場/"), false, -1, work),
              CPhotoWriteBack::NewFileKept);

    // An overwritten photo keeps its row and takes the new size.
    ASSERT_TRUE(WriteImage(registered, 100, 70));
    ASSERT_TRUE(CPhotoWriteBack::UpdateOverwrittenRow(&store, 0, registered));
    CProjectStore reopened;
    ASSERT_TRUE(reopened.Open(folder, true, true));
    EXPECT_EQ(reopened.Photos().at(0).Width, 100);
    EXPECT_EQ(reopened.Photos().at(0).Height, 70);
    EXPECT_EQ(reopened.Photos().at(0).filesize, QFileInfo(registered).size());
    EXPECT_FALSE(CPhotoWriteBack::UpdateOverwrittenRow(&store, 99, registered));
}

TEST_F(PhotoImport, DeletedFilesOfTheSameNameAllReachTheBin)
{
    QStringList deleted;
    for (const char* folder : {"現場A/", "現場B/", "現場C/"}) {
        const QString path =
            g_appIni.UnsortedDir + QString::fromUtf8(folder) + QStringLiteral("IMG_0001.JPG");
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(WriteImage(path, 20 + deleted.size(), 10));
        ASSERT_TRUE(store.DeleteUnsortedFile(path, false));
        deleted.append(path);
    }
    const QDir bin(g_appIni.UnsortedDir + kRecycleFolderName);
    const QStringList names = bin.entryList({QStringLiteral("IMG_0001*")}, QDir::Files);
    EXPECT_EQ(names.size(), 3); // a clashing name gets a unique one
    QSet<int> widths;
    for (const QString& name : names)
        widths.insert(QImageReader(bin.filePath(name)).size().width());
    EXPECT_EQ(widths, (QSet<int>{20, 21, 22}));
}

TEST_F(PhotoImport, ManagedPathsAreThoseOutsideTheUnsortedFolder)
{
    const QString root = g_appIni.TovikDir;
    const struct
    {
        QString path;
        int managed;
    } cases[] = {
        {root + QStringLiteral("未整理/a.jpg"), 0},
        {root + QStringLiteral("未整理"), 0},
        {root + QStringLiteral("未整理/sub/b.jpg"), 0},
        {root + QStringLiteral("未整理済み/a.jpg"), 1},
        {root + QStringLiteral("写真管理/2006年/工事B/P0000001.JPG"), 1},
        {QStringLiteral("/elsewhere/未整理/a.jpg"), 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPhotoWriteBack::IsManagedPath(c.path), c.managed) << c.path.toStdString();
}

TEST_F(PhotoImport, MovingSelectedPhotosSwapsNeighboursAndRenumbers)
{
    const struct
    {
        QList<bool> selected;
        bool up;
        QList<int> order; // item at each position afterwards, items numbered from 1
    } cases[] = {
        {{false, true, true, false}, true, {2, 3, 1, 4}},  {{false, true, true, false}, false, {1, 4, 2, 3}},
        {{true, false, true, false}, true, {1, 2, 3, 4}},  // the first is selected: nothing moves
        {{false, true, false, true}, false, {1, 2, 3, 4}}, // the last is selected: nothing moves
        {{false, true, false, true}, true, {2, 1, 4, 3}},  {{false, false, false, false}, true, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        QList<int> order{1, 2, 3, 4};
        for (const auto& [a, b] : CPhotoCommands::MoveSelectionSwaps(c.selected, c.up))
            std::swap(order[a], order[b]);
        EXPECT_EQ(order, c.order);
    }

    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(
            store.AddPhoto(source(QStringLiteral("r%1.jpg").arg(i)), QString(), 0, QString(), nullptr, 0), i);
    // Display order 2 3 1 4 (rows 1 2 0 3), ascending: sortNo 1 2 3 4 in that order.
    EXPECT_EQ(CPhotoCommands::RenumberRows(&store, {1, 2, 0, 3}, true), 4);
    EXPECT_EQ(CPhotoCommands::RenumberRows(&store, {1, 2, 0, 3}, true), 0); // nothing changed: nothing saved
    CProjectStore reopened;
    ASSERT_TRUE(reopened.Open(folder, true, true));
    EXPECT_EQ(reopened.Photos().at(1).sortNo, 1);
    EXPECT_EQ(reopened.Photos().at(2).sortNo, 2);
    EXPECT_EQ(reopened.Photos().at(0).sortNo, 3);
    EXPECT_EQ(reopened.Photos().at(3).sortNo, 4);
    // Descending: the walk starts at the last position; rows of -1 count but are not written.
    EXPECT_EQ(CPhotoCommands::RenumberRows(&store, {3, -1, 0, 1}, false), 1); // only row 0 changes (3 -> 2)
    EXPECT_EQ(store.Photos().at(1).sortNo, 1);
    EXPECT_EQ(store.Photos().at(0).sortNo, 2);
    EXPECT_EQ(store.Photos().at(3).sortNo, 4);

    // Flags: only rows whose flag differs are saved.
    EXPECT_EQ(CPhotoCommands::SetFlag(&store, {0, 1, -1, 42}, CPhotoCommands::RepresentativeFlag, true), 2);
    EXPECT_EQ(CPhotoCommands::SetFlag(&store, {0, 1}, CPhotoCommands::RepresentativeFlag, true), 0);
    EXPECT_EQ(CPhotoCommands::SetFlag(&store, {0, 2}, CPhotoCommands::SubmitFlag, true), 2);
    EXPECT_EQ(CPhotoCommands::SetFlag(&store, {0}, CPhotoCommands::SubmitFlag, false), 1);
    ASSERT_TRUE(reopened.Open(folder, true, true));
    EXPECT_EQ(reopened.Photos().at(0).Representative, 1);
    EXPECT_EQ(reopened.Photos().at(1).Representative, 1);
    EXPECT_EQ(reopened.Photos().at(0).Submit, 0);
    EXPECT_EQ(reopened.Photos().at(2).Submit, 1);
}

TEST_F(PhotoImport, RotationTurnsTheFileAndFourTurnsBringItBack)
{
    const QString png = sources + QStringLiteral("turn.png");
    ASSERT_TRUE(Fixtures::TwoTone(60, 40).save(png));
    KitBitmap turned;
    ASSERT_EQ(CPhotoCommands::RotatePhotoFile(png, true, 41, &turned), 1);
    QImage image(png);
    ASSERT_EQ(image.size(), QSize(40, 60));
    EXPECT_LT(Fixtures::ColourDistance(image.pixel(20, 5), qRgb(20, 40, 160)), 30); // the dark half is on top
    EXPECT_EQ(turned.Width(), 40);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(CPhotoCommands::RotatePhotoFile(png, true, 41), 1);
    EXPECT_EQ(QImage(png).convertToFormat(QImage::Format_RGB32), Fixtures::TwoTone(60, 40));
    EXPECT_LT(CPhotoCommands::RotatePhotoFile(sources + QStringLiteral("none.png"), false, 41), 1);
}

TEST_F(PhotoImport, WallpaperFileIsACopyOfABmpOrA24BitConversion)
{
    const QString target = CPhotoCommands::WallpaperFilePath();
    EXPECT_TRUE(target.endsWith(QStringLiteral("/ZorpWallpaper.bmp")));
    const QString bmp = sources + QStringLiteral("wall.bmp");
    ASSERT_TRUE(Fixtures::TwoTone(30, 20).convertToFormat(QImage::Format_Indexed8).save(bmp));
    ASSERT_EQ(CPhotoCommands::WriteWallpaperFile(bmp, target), 1);
    EXPECT_EQ(ReadFile(target), ReadFile(bmp));

    const QString png = sources + QStringLiteral("wall.png");
    ASSERT_TRUE(Fixtures::TwoTone(30, 20).save(png));
    ASSERT_EQ(CPhotoCommands::WriteWallpaperFile(png, target), 1);
    const QByteArray bytes = ReadFile(target);
    ASSERT_GE(bytes.size(), 30);
    EXPECT_TRUE(bytes.startsWith("BM"));
    EXPECT_EQ(quint8(bytes[28]) | quint8(bytes[29]) << 8, 24); // bits per pixel of the BMP header
    EXPECT_EQ(QImage(target).size(), QSize(30, 20));

    const QByteArray before = ReadFile(target);
    EXPECT_LT(CPhotoCommands::WriteWallpaperFile(sources + QStringLiteral("none.png"), target), 1);
    EXPECT_EQ(ReadFile(target), before);
}

TEST_F(PhotoImport, WallpaperIsAppliedThroughTheDesktopSetting)
{
    const QString log = TestSandbox::NewFolder(QStringLiteral("gs")) + QStringLiteral("calls.txt");
    const QString script = TestSandbox::RecordingProgram(QStringLiteral("gsettings"), log);
    TestSandbox::SetEnv("TOVIK_GSETTINGS", script.toUtf8());
    EXPECT_TRUE(CPhotoCommands::ApplyWallpaper(QStringLiteral("/tmp/ZorpWallpaper.bmp"), 2));
    TestSandbox::UnsetEnv("TOVIK_GSETTINGS");
    const QStringList calls = QString::fromUtf8(ReadFile(log)).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0],
              QStringLiteral("set org.gnome.desktop.background picture-uri file:///tmp/ZorpWallpaper.bmp"));
    EXPECT_EQ(calls[1], QStringLiteral("set org.gnome.desktop.background picture-options stretched"));

    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    TestSandbox::SetEnv("XDG_CURRENT_DESKTOP", "XFCE");
    EXPECT_FALSE(CPhotoCommands::ApplyWallpaper(QStringLiteral("/tmp/ZorpWallpaper.bmp"), 0));
    TestSandbox::SetEnv("XDG_CURRENT_DESKTOP", desktop);
}
