// A whole delivery output run on real files: media split by capacity with their numbering, what every
// medium holds validated against the shipped document types, the pre-output check's findings, and the
// ways a run refuses or stops without leaving a medium that looks complete.

#include "codec.h"
#include "deliverycheck.h"
#include "deliveryoutput.h"
#include "deliveryxmlfile.h"
#include "msgrecorder.h"
#include "projectstore.h"
#include "sampleproject.h"
#include "sandbox.h"
#include "storeedit.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

QByteArray ReadOutputFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A picture of noise so that its JPEG has a predictable, not tiny size.
void MakeOutputJpeg(const QString& path, int width, int height, int seed)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 state = quint32(seed) * 2654435761u + 1;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, state >> 8);
        }
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(image.save(path, "JPG", 90));
}

// The program folder with the shipped document types.
class OutputProgramFolder
{
public:
    OutputProgramFolder() : m_old(qgetenv("TOVIK_APP_DIR")), m_dir(TestSandbox::NewFolder("program"))
    {
        for (const char* name : {"PHOTO04.DTD", "INDE_C03.DTD"})
            QFile::copy(TestSandbox::SourceDir() + "data/" + name, m_dir + name);
        TestSandbox::SetEnv("TOVIK_APP_DIR", m_dir.toLocal8Bit());
    }
    ~OutputProgramFolder() { TestSandbox::SetEnv("TOVIK_APP_DIR", m_old); }

private:
    QByteArray m_old;
    QString m_dir;
};

// A project with every required value filled: two folders, five submitted photos (one with a drawing),
// one photo not submitted.
struct Project
{
    QString folder = TestSandbox::NewFolder("project");
    CProjectStore store;

    Project()
    {
        store.m_info = CompleteProjectInfo();
        for (int i = 1; i <= 6; ++i) {
            const QString sub = i <= 3 ? QStringLiteral("工区1/") : QStringLiteral("工区2/");
            _PHOTODATA photo;
            photo.FileName = QStringLiteral("P%1.JPG").arg(i, 7, 10, QLatin1Char('0'));
            photo.MajorClass = QStringLiteral("工事");
            photo.Category = QStringLiteral("施工状況写真");
            photo.Title = QStringLiteral("写真%1").arg(i);
            photo.ShotDate = TestDate(2006, 5, i);
            photo.Submit = i == 6 ? 0 : 1;
            photo.sortNo = 10 - i; // the display order runs backwards
            MakeOutputJpeg(folder + sub + photo.FileName, 160, 120, i);
            if (i == 2) {
                _PHOTOADD drawing;
                drawing.FileNameAdd = "D0000001.JPG";
                drawing.Title = QStringLiteral("平面図");
                MakeOutputJpeg(folder + sub + drawing.FileNameAdd, 80, 60, 99);
                photo.Refs = {drawing};
            }
            AppendPhotos(store, {photo});
        }
    }
    QStringList Folders() const
    {
        return {folder + QStringLiteral("工区1/"), folder + QStringLiteral("工区2/")};
    }
};

void ExpectValid(const QString& file)
{
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    ASSERT_FALSE(xmllint.isEmpty()) << "xmllint (libxml2-utils) is needed";
    QProcess lint;
    lint.setWorkingDirectory(QFileInfo(file).absolutePath());
    lint.start(xmllint, {"--valid", "--noout", file});
    ASSERT_TRUE(lint.waitForFinished(-1));
    EXPECT_EQ(lint.exitCode(), 0) << qPrintable(file) << "\n" << lint.readAllStandardError().constData();
}

// Every medium below the folder validates, file by file.
void ExpectMediaValid(const QString& parent, int media)
{
    for (int n = 1; n <= media; ++n) {
        const QString medium = parent + QStringLiteral("Disk%1/").arg(n);
        ExpectValid(medium + "INDEX_C.XML");
        ExpectValid(medium + "PHOTO/PHOTO.XML");
    }
}

QString Xml(const QString& path)
{
    return Sjis::Decode(ReadOutputFile(path));
}

QStringList Pictures(const QString& medium)
{
    return QDir(medium + "PHOTO/PIC").entryList({"P*"}, QDir::Files, QDir::Name);
}

} // namespace

TEST(DeliveryOutput, OneMediumHoldsTheSubmittedPhotosInDisplayOrderAndValidates)
{
    OutputProgramFolder program;
    Project project;
    const QString out = TestSandbox::NewFolder("out");
    CDeliveryOutput output;
    QList<int> steps;
    const auto result = output.Run(&project.store, project.Folders(), {out, true, 0},
                                   [&](int done) {
                                       steps << done;
                                       return true;
                                   },
                                   {});
    ASSERT_EQ(result.status, CDeliveryOutput::Status::Done) << qPrintable(result.message);
    EXPECT_EQ(result.mediumCount, 1);
    EXPECT_EQ(steps, QList<int>({1, 2, 3, 4, 5}));
    const QString parent = out + QStringLiteral("国道改良工事/");
    EXPECT_EQ(Pictures(parent + "Disk1/"),
              QStringList({"P0000001.JPG", "P0000002.JPG", "P0000003.JPG", "P0000004.JPG", "P0000005.JPG"}));
    // Each folder's photos by display order: 写真3 is first on the medium.
    const QString xml = Xml(parent + "Disk1/PHOTO/PHOTO.XML");
    EXPECT_LT(xml.indexOf(QStringLiteral("写真3")), xml.indexOf(QStringLiteral("写真1")));
    EXPECT_LT(xml.indexOf(QStringLiteral("写真1")), xml.indexOf(QStringLiteral("写真5")));
    EXPECT_FALSE(xml.contains(QStringLiteral("写真6")));
    ExpectMediaValid(parent, 1);

    // Without the project name the media go straight into the output folder.
    const QString plain = TestSandbox::NewFolder("plain");
    ASSERT_EQ(output.Run(&project.store, project.Folders(), {plain, false, 0}, {}, {}).status,
              CDeliveryOutput::Status::Done);
    EXPECT_TRUE(CDeliveryOutput::IsWrittenMedium(plain + "Disk1"));
}

TEST(DeliveryOutput, SplitsByCapacityAndNumbersOnAcrossMedia)
{
    OutputProgramFolder program;
    Project project;
    // Room for about two photos per medium.
    const qint64 photo = CDeliveryOutput::PhotoBytes(project.store, 0, project.Folders().at(0));
    const QString out = TestSandbox::NewFolder("out");
    CDeliveryOutput output;
    const auto result = output.Run(&project.store, project.Folders(), {out, false, photo * 2 + 3000}, {}, {});
    ASSERT_EQ(result.status, CDeliveryOutput::Status::Done) << qPrintable(result.message);
    ASSERT_GE(result.mediumCount, 2);
    int pictures = 0;
    QStringList names;
    for (int n = 1; n <= result.mediumCount; ++n) {
        const QString medium = out + QStringLiteral("Disk%1/").arg(n);
        const QStringList here = Pictures(medium);
        EXPECT_FALSE(here.isEmpty()) << "Disk" << n; // no medium is closed empty
        names += here;
        pictures += here.size();
        const QString index = Xml(medium + "INDEX_C.XML");
        EXPECT_TRUE(index.contains(QStringLiteral("<メディア番号>%1</メディア番号>").arg(n)));
        EXPECT_TRUE(
            index.contains(QStringLiteral("<メディア総枚数>%1</メディア総枚数>").arg(result.mediumCount)));
        EXPECT_TRUE(Xml(medium + "PHOTO/PHOTO.XML")
                        .contains(QStringLiteral("<メディア番号>%1</メディア番号>").arg(n)));
    }
    EXPECT_EQ(pictures, 5);
    // The sequence numbers run on from one medium to the next.
    EXPECT_EQ(names,
              QStringList({"P0000001.JPG", "P0000002.JPG", "P0000003.JPG", "P0000004.JPG", "P0000005.JPG"}));
    ExpectMediaValid(out, result.mediumCount);
}

// Every medium carries the viewer with its libraries: a split leaves room for them.
TEST(DeliveryOutput, TheViewerFilesCountAgainstEachMedium)
{
    OutputProgramFolder program;
    Project project;
    const qint64 photo = CDeliveryOutput::PhotoBytes(project.store, 0, project.Folders().at(0));
    QDir().mkpath(qEnvironmentVariable("TOVIK_APP_DIR") + "Markscope");
    QFile library(qEnvironmentVariable("TOVIK_APP_DIR") + "Markscope/libTovikCore.so");
    ASSERT_TRUE(library.open(QIODevice::WriteOnly));
    library.write(QByteArray(int(photo * 3 / 2), 'x'));
    library.close();
    const qint64 capacity = photo * 3 + 3000;
    const QString out = TestSandbox::NewFolder("out");
    CDeliveryOutput output;
    const auto result = output.Run(&project.store, project.Folders(), {out, false, capacity}, {}, {});
    ASSERT_EQ(result.status, CDeliveryOutput::Status::Done) << qPrintable(result.message);
    // Room for three photos less the library's one and a half: one photo a medium, not two media of up to
    // three.
    ASSERT_EQ(result.mediumCount, 5);
    for (int n = 1; n <= result.mediumCount; ++n) {
        const QString medium = out + QStringLiteral("Disk%1/").arg(n);
        EXPECT_TRUE(QFileInfo::exists(medium + "Markscope/libTovikCore.so")) << n;
        EXPECT_EQ(Pictures(medium).size(), 1) << "Disk" << n;
    }
}

// Each medium holds the same bytes, times and permissions as the files it was written from; the viewer's
// program and libraries are written once a run and linked from the first medium, its settings files are
// each medium's own.
TEST(DeliveryOutput, EveryMediumHoldsItsFilesByteForByteAndTheViewerIsWrittenOnce)
{
    OutputProgramFolder program;
    Project project;
    const QString app = qEnvironmentVariable("TOVIK_APP_DIR");
    QDir().mkpath(app + "Markscope/platforms");
    const auto write = [](const QString& path, const QByteArray& bytes, QFile::Permissions permissions) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        file.setPermissions(permissions);
    };
    const QFile::Permissions exec = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther;
    write(app + "Markscope/Markscope", QByteArray(3000, 'v'), exec);
    write(app + "Markscope/libTovikCore.so", QByteArray(5000, 'l'), exec);
    write(app + "Markscope/platforms/libqoffscreen.so", QByteArray(700, 'p'), QFile::ReadOwner);
    write(app + "ZorpTovik.ini", "[Viewer]\n", QFile::ReadOwner | QFile::WriteOwner);
    const QString out = TestSandbox::NewFolder("shared");
    const qint64 photo = CDeliveryOutput::PhotoBytes(project.store, 0, project.Folders().at(0));
    CDeliveryOutput output;
    const auto result =
        output.Run(&project.store, project.Folders(), {out, false, photo * 2 + 12000}, {}, {});
    ASSERT_EQ(result.status, CDeliveryOutput::Status::Done) << qPrintable(result.message);
    ASSERT_GE(result.mediumCount, 3);

    const auto expectSame = [](const QString& copy, const QString& source) {
        const QFileInfo a(copy), b(source);
        EXPECT_TRUE(a.isFile()) << qPrintable(copy);
        EXPECT_EQ(ReadOutputFile(copy), ReadOutputFile(source)) << qPrintable(copy);
        EXPECT_EQ(a.lastModified(), b.lastModified()) << qPrintable(copy);
        EXPECT_EQ(a.permissions(), b.permissions()) << qPrintable(copy);
    };
    const auto inode = [](const QString& path) {
        struct stat info
        {
        };
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : ino_t(0);
    };
    QMap<QString, QString> sources; // medium name of each photo -> its project file, in medium order
    for (const QString& folder : project.Folders()) {
        for (const int row : CDeliveryOutput::SubmittedPhotos(project.store, folder))
            sources[QStringLiteral("P%1.JPG").arg(sources.size() + 1, 7, 10, QLatin1Char('0'))] =
                folder + project.store.Photos().at(row).FileName;
    }
    int pictures = 0;
    const QString first = out + "Disk1/Markscope/";
    for (int n = 1; n <= result.mediumCount; ++n) {
        const QString medium = out + QStringLiteral("Disk%1/").arg(n);
        for (const QString& name : Pictures(medium)) {
            ++pictures;
            expectSame(medium + "PHOTO/PIC/" + name, sources.value(name));
        }
        for (const char* name : {"Markscope", "libTovikCore.so", "platforms/libqoffscreen.so"}) {
            expectSame(medium + "Markscope/" + name, app + "Markscope/" + name);
            EXPECT_EQ(inode(medium + "Markscope/" + name), inode(first + name)) << n << name;
        }
        expectSame(medium + "Markscope/ZorpTovik.ini", app + "ZorpTovik.ini");
        if (n > 1) {
            EXPECT_NE(inode(medium + "Markscope/ZorpTovik.ini"), inode(first + "ZorpTovik.ini")) << n;
        }
    }
    EXPECT_EQ(pictures, 5);
    EXPECT_NE(inode(first + "libTovikCore.so"), inode(app + "Markscope/libTovikCore.so"));
}

TEST(DeliveryOutput, APhotoLargerThanAMediumGoesAloneWithANotice)
{
    OutputProgramFolder program;
    Project project;
    const QString out = TestSandbox::NewFolder("out");
    CDeliveryOutput output;
    // Smaller than any one photo: every photo gets a medium of its own, the first one too.
    const auto result = output.Run(&project.store, project.Folders(), {out, false, 100}, {}, {});
    ASSERT_EQ(result.status, CDeliveryOutput::Status::Done) << qPrintable(result.message);
    EXPECT_EQ(result.mediumCount, 5);
    EXPECT_EQ(result.notices.size(), 5);
    EXPECT_EQ(Pictures(out + "Disk1/"), QStringList({"P0000001.JPG"}));
    EXPECT_EQ(Pictures(out + "Disk5/"), QStringList({"P0000005.JPG"}));
    ExpectMediaValid(out, 5);
}

TEST(DeliveryOutput, MediumSizeLimits)
{
    const struct
    {
        int megabytes;
        bool accepted;
    } cases[] = {{119, false}, {120, true}, {650, true}, {4096, true}, {4097, false}};
    for (const auto& c : cases) {
        const bool accepted =
            c.megabytes >= CDeliveryOutput::kMinMediumMB && c.megabytes <= CDeliveryOutput::kMaxMediumMB;
        EXPECT_EQ(accepted, c.accepted) << c.megabytes;
    }
    // 64-bit: the largest medium is more than 2^32 bytes less 10 MB would allow in 32 bits.
    EXPECT_EQ(CDeliveryOutput::CapacityOfMB(4096), 4096LL * 1048576 - 10485760);
    EXPECT_EQ(CDeliveryOutput::CapacityOfMB(650), 671088640LL);
}

TEST(DeliveryOutput, AFolderNamedLikeAMediumIsNeverDeleted)
{
    OutputProgramFolder program;
    Project project;
    const QString out = TestSandbox::NewFolder("out");
    QDir().mkpath(out + "Disk1/mine");
    QFile note(out + "Disk1/mine/note.txt");
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("keep");
    note.close();
    CDeliveryOutput output;
    bool asked = false;
    const auto result = output.Run(&project.store, project.Folders(), {out, false, 0}, {},
                                   [&](const QString&) { return asked = true; });
    EXPECT_EQ(result.status, CDeliveryOutput::Status::Failed);
    EXPECT_TRUE(result.message.contains(QStringLiteral("Disk1")));
    EXPECT_FALSE(asked);
    EXPECT_EQ(ReadOutputFile(out + "Disk1/mine/note.txt"), "keep");
    EXPECT_EQ(QDir(out + "Disk1").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList({"mine"}));
}

TEST(DeliveryOutput, AnEarlierMediumIsReplacedOnlyWhenThePersonSaysSo)
{
    OutputProgramFolder program;
    Project project;
    const QString out = TestSandbox::NewFolder("out");
    CDeliveryOutput output;
    ASSERT_EQ(output.Run(&project.store, project.Folders(), {out, false, 0}, {}, {}).status,
              CDeliveryOutput::Status::Done);
    const QByteArray before = ReadOutputFile(out + "Disk1/INDEX_C.XML");
    EditPhoto(project.store, 0, [&](_PHOTODATA& p) { p.Title = QStringLiteral("変更後"); });

    QStringList asked;
    auto result =
        output.Run(&project.store, project.Folders(), {out, false, 0}, {}, [&](const QString& medium) {
            asked << medium;
            return false;
        });
    EXPECT_EQ(result.status, CDeliveryOutput::Status::Failed);
    EXPECT_EQ(asked, QStringList({out + "Disk1/"}));
    EXPECT_EQ(ReadOutputFile(out + "Disk1/INDEX_C.XML"), before);
    EXPECT_FALSE(Xml(out + "Disk1/PHOTO/PHOTO.XML").contains(QStringLiteral("変更後")));

    result = output.Run(&project.store, project.Folders(), {out, false, 0}, {},
                        [](const QString&) { return true; });
    ASSERT_EQ(result.status, CDeliveryOutput::Status::Done) << qPrintable(result.message);
    EXPECT_TRUE(Xml(out + "Disk1/PHOTO/PHOTO.XML").contains(QStringLiteral("変更後")));
    // The old medium went to the trash, not into nothing.
    const QString trash =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Trash/files/";
    bool inTrash = false;
    for (const QString& name : QDir(trash).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        inTrash = inTrash || ReadOutputFile(trash + name + "/INDEX_C.XML") == before;
    EXPECT_TRUE(inTrash);
}

namespace {

// Every file below a folder with its bytes, by path relative to the folder.
QMap<QString, QByteArray> FilesBelow(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path.mid(folder.size()), ReadOutputFile(path));
    }
    return files;
}

// A small volume of its own for a test: a tmpfs mounted on a new folder, unmounted at the end.
class SmallVolume
{
public:
    explicit SmallVolume(qint64 bytes) : m_dir(TestSandbox::NewFolder("volume"))
    {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        m_mounted =
            ::mount("tmpfs", QFile::encodeName(m_dir).constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallVolume()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_dir).constData(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }
    QString Path() const { return m_dir; }
    // Fills the volume until only about the given number of bytes are free.
    void LeaveFree(qint64 bytes)
    {
        struct statvfs info;
        ASSERT_EQ(statvfs(QFile::encodeName(m_dir).constData(), &info), 0);
        const qint64 fill = qint64(info.f_bavail) * qint64(info.f_frsize) - bytes;
        ASSERT_GT(fill, 0);
        QFile filler(m_dir + "filler.bin");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        ASSERT_EQ(filler.write(QByteArray(fill, 'x')), fill);
    }

private:
    QString m_dir;
    bool m_mounted = false;
};

} // namespace

// A new run onto a volume without room for a second medium fails once, naming the failed step, and the
// earlier medium stays in its place byte for byte.
TEST(DeliveryOutput, AFailedReOutputKeepsTheEarlierMediumInPlace)
{
    SmallVolume volume(8 * 1048576);
    if (!volume.Mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    OutputProgramFolder program;
    Project project;
    const QString out = volume.Path();
    CDeliveryOutput output;
    ASSERT_EQ(output.Run(&project.store, project.Folders(), {out, false, 0}, {}, {}).status,
              CDeliveryOutput::Status::Done);
    const QMap<QString, QByteArray> before = FilesBelow(out + "Disk1/");
    ASSERT_FALSE(before.isEmpty());
    qint64 mediumBytes = 0;
    for (const QByteArray& bytes : before)
        mediumBytes += bytes.size();
    volume.LeaveFree(mediumBytes / 2);

    EditPhoto(project.store, 0, [&](_PHOTODATA& p) { p.Title = QStringLiteral("変更後"); });
    CMsgRecorder recorder;
    bool asked = false;
    const auto result = output.Run(&project.store, project.Folders(), {out, false, 0}, {},
                                   [&](const QString&) { return asked = true; });
    EXPECT_TRUE(asked);
    EXPECT_EQ(result.status, CDeliveryOutput::Status::Failed);
    EXPECT_EQ(recorder.Count(), 0) << qPrintable(
        recorder.LastText()); // the run's one message is the caller's
    const bool photoFailed = result.message.contains(QStringLiteral("写真ファイルのコピーに失敗しました。"));
    const bool xmlFailed = result.message.contains(QStringLiteral("XMLの出力に失敗しました。"));
    EXPECT_NE(photoFailed, xmlFailed) << qPrintable(result.message);
    EXPECT_TRUE(result.message.contains(QStringLiteral("以前に出力したメディアは変更していません。")))
        << qPrintable(result.message);
    EXPECT_TRUE(FilesBelow(out + "Disk1/") == before);
    EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({"Disk1", "filler.bin"}));
}

// What a killed run left: its hidden new medium is removed, an earlier medium it had set aside goes back,
// and a medium folder it never finished is known as this program's and replaced.
TEST(DeliveryOutput, WhatAKilledRunLeftIsCleanedOrPutBack)
{
    OutputProgramFolder program;
    Project project;
    struct Case
    {
        const char* name;
        QStringList left; // folders as the killed run left them: a full earlier medium under each name
        bool partial;     // "Disk1" holds a medium without its index
        bool asked;
    };
    const Case cases[] = {
        {"new medium not yet in place", {".Disk1.zorptovik-new"}, false, false},
        {"earlier medium set aside", {".Disk1.zorptovik-old/Disk1", ".Disk1.zorptovik-new"}, false, true},
        {"medium without its index", {}, true, true},
    };
    for (const Case& c : cases) {
        const QString out = TestSandbox::NewFolder("out");
        const QString earlier = TestSandbox::NewFolder("earlier");
        CDeliveryOutput output;
        ASSERT_EQ(output.Run(&project.store, project.Folders(), {earlier, false, 0}, {}, {}).status,
                  CDeliveryOutput::Status::Done);
        for (const QString& name : c.left) {
            QDir().mkpath(QFileInfo(out + name).path());
            ASSERT_EQ(QProcess::execute("cp", {"-a", earlier + "Disk1", out + name}), 0);
        }
        if (c.partial) {
            ASSERT_EQ(QProcess::execute("cp", {"-a", earlier + "Disk1", out + "Disk1"}), 0);
            ASSERT_TRUE(QFile::remove(out + "Disk1/INDEX_C.XML"));
        }
        QStringList asked;
        const auto result =
            output.Run(&project.store, project.Folders(), {out, false, 0}, {}, [&](const QString& medium) {
                asked << medium;
                return true;
            });
        ASSERT_EQ(result.status, CDeliveryOutput::Status::Done) << c.name << qPrintable(result.message);
        EXPECT_EQ(!asked.isEmpty(), c.asked) << c.name;
        EXPECT_EQ(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList({"Disk1"}))
            << c.name;
        ExpectMediaValid(out, 1);
    }
}

// A new run with fewer media than the earlier one asks about each earlier medium beyond its last, so that
// no stale medium is handed in with the new ones.
TEST(DeliveryOutput, EarlierMediaBeyondTheNewLastOneAreAskedAbout)
{
    OutputProgramFolder program;
    Project project;
    const qint64 photo = CDeliveryOutput::PhotoBytes(project.store, 0, project.Folders().at(0));
    for (const bool agree : {true, false}) {
        const QString out = TestSandbox::NewFolder("out");
        CDeliveryOutput output;
        const auto split =
            output.Run(&project.store, project.Folders(), {out, false, photo * 2 + 3000}, {}, {});
        ASSERT_GE(split.mediumCount, 3);
        QStringList asked;
        const auto result =
            output.Run(&project.store, project.Folders(), {out, false, 0}, {}, [&](const QString& medium) {
                asked << medium;
                return agree || medium.endsWith("Disk1/"); // the medium replaced in place is always agreed
            });
        ASSERT_EQ(result.status, CDeliveryOutput::Status::Done) << qPrintable(result.message);
        QStringList media;
        for (int n = 1; n <= split.mediumCount; ++n)
            media << QStringLiteral("Disk%1").arg(n);
        QStringList expectedAsked;
        for (const QString& medium : media)
            expectedAsked << out + medium + '/';
        EXPECT_EQ(asked, expectedAsked);
        // Declined, they stay and the run says so.
        EXPECT_EQ(QDir(out).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                  agree ? QStringList({"Disk1"}) : media);
        EXPECT_EQ(result.notices.size(), agree ? 0 : split.mediumCount - 1);
        ExpectMediaValid(out, 1);
    }
}

TEST(DeliveryOutput, CancelMidwayLeavesNoMediumThatLooksComplete)
{
    OutputProgramFolder program;
    Project project;
    const QString out = TestSandbox::NewFolder("out");
    const qint64 photo = CDeliveryOutput::PhotoBytes(project.store, 0, project.Folders().at(0));
    CDeliveryOutput output;
    const auto result = output.Run(&project.store, project.Folders(), {out, false, photo * 2 + 3000},
                                   [](int done) { return done < 4; }, {});
    EXPECT_EQ(result.status, CDeliveryOutput::Status::Cancelled);
    QDirIterator it(out, QDirIterator::Subdirectories);
    QStringList left;
    while (it.hasNext()) {
        const QString path = it.next();
        if (!path.endsWith("/.") && !path.endsWith("/.."))
            left << path;
    }
    EXPECT_TRUE(left.isEmpty()) << qPrintable(left.join('\n'));
}

TEST(DeliveryOutput, AProjectNameThatIsNoFolderNameIsRefused)
{
    OutputProgramFolder program;
    Project project;
    const QString out = TestSandbox::NewFolder("out");
    CDeliveryOutput output;
    for (const char* name : {"..", "a/b", ""}) {
        project.store.m_info.ProjectName = QString::fromUtf8(name);
        const auto result = output.Run(&project.store, project.Folders(), {out, true, 0}, {}, {});
        EXPECT_EQ(result.status, CDeliveryOutput::Status::Failed) << name;
        EXPECT_TRUE(QDir(out).isEmpty()) << name;
    }
}

// Incomplete data still makes a well-formed medium that validates, and the check lists each problem.
TEST(DeliveryOutput, IncompleteDataValidatesAndTheCheckListsEveryProblem)
{
    OutputProgramFolder program;
    Project project;
    CProjectStore& store = project.store;
    EditPhoto(store, 0, [](_PHOTODATA& p) { p.ShotDate = SYSTEMTIME(); }); // no date
    EditPhoto(store, 1, [](_PHOTODATA& p) {
        p.ShotDate = TestDate(2006, 5, 0); // month only
        p.Refs[0].Title.clear();           // empty drawing title
    });
    EditPhoto(store, 2, [](_PHOTODATA& p) { p.Title = QStringLiteral("杭①打設"); }); // an NEC extension
    EditPhoto(store, 3, [](_PHOTODATA& p) { p.Place = QStringLiteral("ｶﾝｻﾂ"); });    // half-width katakana
    EditPhoto(store, 4, [](_PHOTODATA& p) { p.MajorClass.clear(); });
    store.m_info.ContractorCode.clear();
    store.m_info.RegistrationNo.clear();
    const QString png = project.Folders().at(1) + QStringLiteral("P0000004.JPG");
    ASSERT_TRUE(QImage(png).save(png, "PNG")); // not a JPEG inside

    CDeliveryCheck check;
    for (const QString& folder : project.Folders())
        for (const int index : CDeliveryOutput::SubmittedPhotos(store, folder))
            check.CheckPhoto(store, index, folder);
    check.CheckProject(store);
    QStringList found;
    for (const auto& f : check.Findings())
        found << QStringLiteral("%1:%2").arg(f.index).arg(f.field);
    found.sort();
    EXPECT_EQ(found, QStringList({"-1:工事実績システム登録番号", "-1:請負者コード", "0:撮影年月日",
                                  "1:参考図タイトル", "1:撮影年月日", "2:写真タイトル", "3:写真ファイル",
                                  "3:撮影箇所", "4:写真・大分類"}));
    EXPECT_EQ(check.PhotoCount(), 5);

    const QString out = TestSandbox::NewFolder("out");
    CDeliveryOutput output;
    ASSERT_EQ(output.Run(&store, project.Folders(), {out, false, 0}, {}, {}).status,
              CDeliveryOutput::Status::Done);
    ExpectMediaValid(out, 1);
    const QString xml = Xml(out + "Disk1/PHOTO/PHOTO.XML");
    EXPECT_TRUE(xml.contains(QStringLiteral("<撮影年月日></撮影年月日>")));
    EXPECT_TRUE(xml.contains(QStringLiteral("<参考図タイトル></参考図タイトル>")));
    EXPECT_TRUE(Xml(out + "Disk1/INDEX_C.XML").contains(QStringLiteral("<請負者コード></請負者コード>")));
}

// A category is delivered under the standard's name of it: a tab's short name of an older record becomes
// the full name, and the check lists a 工事 photo's category that is none of the standard's or is empty.
TEST(DeliveryOutput, EveryCategoryOnTheMediumIsAStandardOne)
{
    OutputProgramFolder program;
    Project project;
    const struct
    {
        const char* stored;
        const char* majorClass;
        const char* delivered;
        const char* note; // the check's line on it, empty when none
    } cases[] = {
        {"着手前完成", "工事", "着手前及び完成写真", ""},
        {"施工状況写真", "工事", "施工状況写真", ""},
        {"出来形等", "工事", "出来形管理写真", ""},
        {"着工前", "工事", "着工前", "[写真区分]が電子納品の写真区分ではありません。（着工前）"},
        {"仮設", "測量", "仮設", ""},
        {"", "工事", "", "[写真区分]が入力されていません。"},
        {"", "測量", "", ""},
    };
    CProjectStore& store = project.store;
    for (const auto& c : cases) {
        EditPhoto(store, 0, [&](_PHOTODATA& p) {
            p.Category = QString::fromUtf8(c.stored);
            p.MajorClass = QString::fromUtf8(c.majorClass);
        });
        CDeliveryCheck check;
        check.CheckPhoto(store, 0, project.Folders().at(0));
        QStringList notes;
        for (const auto& finding : check.Findings())
            if (finding.field == QStringLiteral("写真区分"))
                notes << finding.note;
        EXPECT_EQ(notes.join(QLatin1Char('|')).toStdString(), std::string(c.note))
            << c.stored << c.majorClass;
    }

    // The medium: each of the first five cases on a photo of its own.
    for (int i = 0; i < 5; ++i)
        EditPhoto(store, i, [&](_PHOTODATA& p) {
            p.Category = QString::fromUtf8(cases[i].stored);
            p.MajorClass = QString::fromUtf8(cases[i].majorClass);
        });
    const QString out = TestSandbox::NewFolder("out");
    CDeliveryOutput output;
    ASSERT_EQ(output.Run(&store, project.Folders(), {out, false, 0}, {}, {}).status,
              CDeliveryOutput::Status::Done);
    ExpectMediaValid(out, 1);
    CProjectStore read;
    CDeliveryXmlFile reader;
    ASSERT_EQ(reader.ReadPhotoXml(&read, out + "Disk1/PHOTO/PHOTO.XML"), 1);
    ASSERT_EQ(read.Photos().size(), 5);
    for (const _PHOTODATA& photo : read.Photos()) {
        const int i = photo.Title.mid(2).toInt() - 1; // "写真<n>"
        ASSERT_TRUE(i >= 0 && i < 5) << qPrintable(photo.Title);
        EXPECT_EQ(photo.Category, QString::fromUtf8(cases[i].delivered)) << cases[i].stored;
    }
}

// The project's registration number and river or route reach the medium's index where its document type
// puts them, and read back from there.
TEST(DeliveryOutput, TheIndexCarriesTheRegistrationNumberAndTheRiverOrRoute)
{
    OutputProgramFolder program;
    Project project;
    project.store.m_info.RiverRoute = QStringLiteral("一級河川　渡良瀬川");
    CDeliveryCheck check;
    check.CheckProject(project.store);
    EXPECT_TRUE(check.Findings().isEmpty()) << qPrintable(check.Findings().value(0).note);

    const QString out = TestSandbox::NewFolder("out");
    CDeliveryOutput output;
    ASSERT_EQ(output.Run(&project.store, project.Folders(), {out, false, 0}, {}, {}).status,
              CDeliveryOutput::Status::Done);
    ExpectMediaValid(out, 1);
    const QString index = Xml(out + "Disk1/INDEX_C.XML");
    EXPECT_TRUE(
        index.contains(QStringLiteral("<工事実績システム登録番号>1234567890</工事実績システム登録番号>")));
    EXPECT_TRUE(index.contains(QStringLiteral("<測地系>00</測地系>\r\n<水系-路線情報>\r\n"
                                              "<対象水系路線名>一級河川　渡良瀬川</対象水系路線名>\r\n"
                                              "</水系-路線情報>\r\n<境界座標情報>")))
        << qPrintable(index);

    CProjectStore read;
    CDeliveryXmlFile reader;
    ASSERT_EQ(reader.ReadPhotoXml(&read, out + "Disk1/INDEX_C.XML"), 1);
    EXPECT_EQ(read.m_info.RegistrationNo, QStringLiteral("1234567890"));
    EXPECT_EQ(read.m_info.RiverRoute, QStringLiteral("一級河川　渡良瀬川"));

    // An index of another program with two rivers gives both names, in order.
    const QString twoRivers = QString(index).replace(
        QStringLiteral("</水系-路線情報>"),
        QStringLiteral("</水系-路線情報>\r\n<水系-路線情報>\r\n<対象水系路線名>国道122号</対象水系路線名>\r\n"
                       "</水系-路線情報>"));
    QFile file(out + "Disk1/INDEX_C.XML");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Sjis::Encode(twoRivers));
    file.close();
    ExpectValid(out + "Disk1/INDEX_C.XML");
    ASSERT_EQ(reader.ReadPhotoXml(&read, out + "Disk1/INDEX_C.XML"), 1);
    EXPECT_EQ(read.m_info.RiverRoute, QStringLiteral("一級河川　渡良瀬川、国道122号"));
}

// The check reads each photo's file whole: only a JPEG that a viewer can show passes.
TEST(DeliveryOutput, TheCheckListsEveryPhotoWhoseFileIsNoReadableJpeg)
{
    OutputProgramFolder program;
    Project project;
    const QString path = project.Folders().at(1) + QStringLiteral("P0000004.JPG");
    const QByteArray jpeg = ReadOutputFile(path);
    ASSERT_TRUE(jpeg.startsWith("\xFF\xD8"));
    QByteArray noise(50000, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    const struct
    {
        const char* what;
        QByteArray bytes;
        bool listed;
    } cases[] = {
        {"a whole JPEG", jpeg, false},
        {"noise", noise, true},
        {"a JPEG cut short", jpeg.left(jpeg.size() / 2), true},
        {"a JPEG header alone", jpeg.left(jpeg.indexOf("\xFF\xDA")), true},
    };
    for (const auto& c : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        CDeliveryCheck check;
        check.CheckPhoto(project.store, 3, project.Folders().at(1));
        bool listed = false;
        for (const auto& finding : check.Findings())
            listed = listed || finding.field == QStringLiteral("写真ファイル");
        EXPECT_EQ(listed, c.listed) << c.what;
    }
}

TEST(DeliveryOutput, CharactersAStrictReaderCannotRead)
{
    const struct
    {
        const char* text;
        const char* found;
    } cases[] = {
        {"普通の漢字と記号〜－‖", ""}, // the other software's forms map onto JIS X 0208
        {"①②Ⅲ", "①②Ⅲ"},                // NEC special row
        {"髙﨑", "髙﨑"},              // IBM extensions
        {"ｱｲｳ", "ｱｲｳ"},                // half-width katakana
        {"😀a€", "😀€"},                 // no CP932 form
        {"abc 123", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDeliveryCheck::NonStandardCharacters(QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.found))
            << c.text;
}

// The standards write letters and figures half-width: the check lists full-width ones in the user's data.
TEST(DeliveryOutput, FullWidthLettersAndFiguresAreListed)
{
    const struct
    {
        const char* text;
        const char* found;
    } cases[] = {
        {"No.12 右岸", ""},
        {"第１工区", "１"},
        {"Ｎｏ．１２－１", "Ｎｏ１２"},
        {"ＡＡｂ", "Ａｂ"},
        {"全角記号（）＆と片仮名", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CDeliveryCheck::FullWidthLettersAndFigures(QString::fromUtf8(c.text)),
                  QString::fromUtf8(c.found))
            << c.text;

    OutputProgramFolder program;
    Project project;
    EditPhoto(project.store, 0, [&](_PHOTODATA& p) { p.Title = QStringLiteral("杭打設Ｎｏ１"); });
    project.store.m_info.ProjectName = QStringLiteral("国道１号改良工事");
    CDeliveryCheck check;
    check.CheckPhoto(project.store, 0, project.Folders().at(0));
    check.CheckProject(project.store);
    QStringList notes;
    for (const auto& finding : check.Findings())
        notes << finding.note;
    EXPECT_EQ(notes, QStringList({"[写真タイトル]の英数字は半角で入力して下さい。（Ｎｏ１）",
                                  "[工事名称]の英数字は半角で入力して下さい。（１）"}));
}
