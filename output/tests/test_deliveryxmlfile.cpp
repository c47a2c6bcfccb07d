/*
 * Runs the writer and reader of a photo delivery medium on real files in sandbox folders and
 * checks what ends up on disk or in a store. Most writer tests set up an XmlProgramFolder, fill a
 * store, call BeginMedium, then AddPhoto for the photos in order, then Close, and look at the XML,
 * the copied pictures and the thumbnail caches. Reader tests either read such a medium back or
 * write small Shift_JIS files by hand and check the records, the error or the names left out. The
 * program folder is passed through the environment variable TOVIK_APP_DIR, so its helper object
 * must live as long as the writer is used. Folder paths carry a trailing slash, because file names
 * are appended to them directly.
 */
#include "codec.h"
#include "deliverymediumcopier.h"
#include "deliveryxmlfile.h"
#include "deliveryxmlreader.h"
#include "msgrecorder.h"
#include "projectstore.h"
#include "qzimagelistfile.h"
#include "sampleproject.h"
#include "sandbox.h"
#include "storeedit.h"
#include "thumbnailpool.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so a caller that cares
// must check for content itself, as ExpectGolden does.
QByteArray ReadXmlFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates the parent folders first, so a test can name a deep path at once. The ASSERT macros need
// a void function and leave only this helper; the calling test runs on after a failure here.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Opened without the text flag, so the CR LF pairs and Shift_JIS bytes that the tests spell
    // out reach the disk unchanged.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

_PHOTODATA Photo(const QString& fileName)
{
    _PHOTODATA photo;
    photo.FileName = fileName;
    return photo;
}

_PHOTOADD Drawing(const QString& fileName)
{
    _PHOTOADD drawing;
    drawing.FileNameAdd = fileName;
    return drawing;
}

// A real picture file of the given size; the format follows the extension.
void MakePicture(const QString& path, int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    // Every eighth row is white, starting with row 0: a picture 16 high gets rows 0 and 8. The
    // picture is therefore not one flat colour, and none of it is red, which the project cache
    // test relies on.
    for (int y = 0; y < height; y += 8)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, 0xffffff);
    ASSERT_TRUE(image.save(path)) << qPrintable(path);
}

// The program folder for one test: the shipped document types and whatever else the test puts there.
class XmlProgramFolder
{
public:
    // The old value of the variable is taken in the first initialiser, before the body replaces
    // it. Passing false leaves the folder without the two document types, which is how a test gets
    // a program folder that cannot start a medium.
    XmlProgramFolder(bool withDocumentTypes = true)
        : m_old(qgetenv("TOVIK_APP_DIR")), m_dir(TestSandbox::NewFolder("program"))
    {
        if (withDocumentTypes) {
            for (const char* name : {"PHOTO04.DTD", "INDE_C03.DTD"})
                QFile::copy(TestSandbox::SourceDir() + "data/" + name, m_dir + name);
        }
        TestSandbox::SetEnv("TOVIK_APP_DIR", m_dir.toLocal8Bit());
    }
    // Hands the earlier value back, so the next test does not look in this folder. Two of these
    // objects must be nested or follow one another, since each restores what it found.
    ~XmlProgramFolder() { TestSandbox::SetEnv("TOVIK_APP_DIR", m_old); }
    QString Path() const { return m_dir; }

private:
    // Declared before m_dir so that it is also initialised first; the initialiser list follows the
    // order of these declarations.
    QByteArray m_old;
    QString m_dir;
};

// A small project: three photos with every kind of value, two drawings on the first photo.
struct Fixture
{
    // The default initialiser runs before the constructor body, so the folder is there when the
    // pictures are written into it.
    QString projectFolder = TestSandbox::NewFolder("project");
    CProjectStore store;

    Fixture()
    {
        // The sizes cover the thumbnail cases: wider than the box, already inside it, very flat,
        // taller than wide, and small and square. The names mix upper and lower case and several
        // formats so that renaming on the medium shows.
        MakePicture(projectFolder + "P0000001.JPG", 640, 480);
        MakePicture(projectFolder + "p1.tiff", 100, 80);
        MakePicture(projectFolder + "P0000003.JPG", 1200, 300);
        MakePicture(projectFolder + "D0000001.JPG", 300, 600);
        MakePicture(projectFolder + "D0000002.png", 64, 64);

        // A reference, so the assignments below change the store itself and not a copy.
        _TOVIKINFO& info = store.m_info;
        info = CompleteProjectInfo();
        info.ProjectNo = "0601-23";
        info.RiverRoute = QStringLiteral("一級河川");
        info.ProjectName = QStringLiteral("国道1号 改良工事");
        // A zeroed date and an empty code stand for values the user never filled in; they have to
        // survive the way to the medium and back.
        info.EndDate = SYSTEMTIME();
        info.ContractorCode = "";
        // The ampersand and angle brackets must be escaped in the XML, or the written file would
        // not parse.
        info.ProjectContent = QStringLiteral("掘削 & 盛土 <一式>");

        _PHOTODATA first;
        first.FileName = "P0000001.JPG";
        first.JapaneseName = QStringLiteral("現場写真 A&B.jpg");
        // Differs on purpose from the medium number 1 that WriteMedium uses: reading back gives
        // "1", which shows that the medium's number is written and not this value.
        first.MediaNo = "9";
        first.Title = QStringLiteral("床掘り <完了>");
        first.MajorClass = QStringLiteral("工事");
        first.Category = QStringLiteral("施工状況写真");
        first.WorkType = QStringLiteral("道路土工");
        first.WorkKind = QStringLiteral("掘削工");
        first.WorkDetail = QStringLiteral("土砂掘削");
        first.WorkSpare1 = QStringLiteral("予備１");
        // The writer does not put this second spare value on the medium;
        // ReadsBackEveryFieldItWrites clears it in what it expects.
        first.WorkSpare2 = QStringLiteral("予備２");
        first.Place = QStringLiteral("No.10～No.12");
        // Only the date part is carried by the medium, so 10:20 is gone after reading back.
        first.ShotDate = TestDate(2006, 5, 14, 10, 20);
        // Holds a line break inside a value; it comes back as two spaces, one for the CR and one
        // for the LF.
        first.ControlValue = QStringLiteral("幅 2.0m\r\n深さ 1.5m");
        first.ContractorNote = QStringLiteral("説明－文");
        first.Representative = 1;
        first.Submit = 1;
        _PHOTOADD plan;
        plan.FileNameAdd = "D0000001.JPG";
        plan.JapaneseName = QStringLiteral("平面図.jpg");
        plan.Title = QStringLiteral("平面図");
        plan.Spare = QStringLiteral("予備");
        _PHOTOADD section;
        section.FileNameAdd = "D0000002.png";
        section.Title = QStringLiteral("断面図");
        // The order counts: drawings are numbered as they are written, so the plan becomes
        // D0000001.JPG and the section D0000002.PNG.
        first.Refs = {plan, section};

        _PHOTODATA second; // everything empty
        second.FileName = "p1.tiff";
        // Day 0 means that only year and month are known, and it is kept as such when the medium
        // is read back.
        second.ShotDate = TestDate(2006, 5, 0);
        // Neither 0 nor 1: after reading back the value is expected to be 0, since only 1 is
        // carried over as set.
        second.Representative = 2;
        second.Submit = 1;

        _PHOTODATA third;
        third.FileName = "P0000003.JPG";
        third.MajorClass = QStringLiteral("工事");
        third.Title = QStringLiteral("全景");
        // The 30th of February does not exist, so no date is expected on the medium for this
        // photo.
        third.ShotDate = TestDate(2006, 2, 30);
        third.Submit = 1;

        store.ReplaceContent({first, second, third});
    }

    // Writes the whole store as one medium.
    bool WriteMedium(CDeliveryXmlFile& writer, const QString& medium)
    {
        // The order of the steps matters: counters are reset once for the run, the medium number
        // is set before BeginMedium, photos follow in store order, and the index is written after
        // Close with the number and count of media. The first failing step ends the whole and
        // gives false.
        writer.ResetCounters();
        writer.m_mediumNo = 1;
        if (!writer.BeginMedium(medium, &store))
            return false;
        for (int i = 0; i < store.Photos().size(); ++i) {
            if (!writer.AddPhoto(i, projectFolder))
                return false;
        }
        // Finishes the photo list and the thumbnail caches; the tests read them from disk right
        // after this method returns.
        writer.Close();
        writer.m_mediumNo = 1;
        // Together with the number above this makes the index describe medium 1 of 1.
        writer.m_mediumCount = 1;
        return writer.WriteIndexXml(&store, medium) == 1;
    }
};

// Compares a written file with the stored one byte by byte, so encoding, line ends and element
// order all count. With TOVIK_UPDATE_GOLDEN set, to whatever value, the stored file is replaced by
// the written one and nothing is compared; the difference then has to be judged by eye before it
// is kept.
void ExpectGolden(const QString& written, const QString& goldenName)
{
    const QString golden = TestSandbox::SourceDir() + "output/tests/data/" + goldenName;
    const QByteArray actual = ReadXmlFile(written);
    // Checked before the update branch, so a medium that was not written cannot replace the stored
    // file with an empty one.
    ASSERT_FALSE(actual.isEmpty()) << qPrintable(written);
    if (qEnvironmentVariableIsSet("TOVIK_UPDATE_GOLDEN")) {
        QFile file(golden);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(actual);
        return;
    }
    EXPECT_EQ(actual, ReadXmlFile(golden))
        << "written: " << qPrintable(written) << "\ngolden: " << qPrintable(golden);
}

} // namespace

TEST(DeliveryXmlFile, WritesBothIndexFilesByteForByte)
{
    XmlProgramFolder program;
    Fixture fixture;
    CDeliveryXmlFile writer;
    const QString medium = TestSandbox::NewFolder("medium");
    ASSERT_TRUE(fixture.WriteMedium(writer, medium));

    ExpectGolden(medium + "PHOTO/PHOTO.XML", "PHOTO.XML");
    ExpectGolden(medium + "INDEX_C.XML", "INDEX_C.XML");
    EXPECT_EQ(ReadXmlFile(medium + "PHOTO/PHOTO04.DTD"), ReadXmlFile(program.Path() + "PHOTO04.DTD"));
    EXPECT_EQ(ReadXmlFile(medium + "INDE_C03.DTD"), ReadXmlFile(program.Path() + "INDE_C03.DTD"));
}

// What the program itself puts on a medium keeps the standard's character rules: letters and figures
// half-width.
TEST(DeliveryXmlFile, TheMakersTagKeepsTheCharacterRules)
{
    XmlProgramFolder program;
    Fixture fixture;
    CDeliveryXmlFile writer;
    const QString medium = TestSandbox::NewFolder("medium");
    ASSERT_TRUE(fixture.WriteMedium(writer, medium));
    const QString open = QStringLiteral("<ソフトメーカ用TAG>");
    for (const QString& file : {medium + "PHOTO/PHOTO.XML", medium + "INDEX_C.XML"}) {
        // Decoded first, because searching for Japanese text and looking at single characters
        // needs Unicode and not Shift_JIS bytes.
        const QString xml = Sjis::Decode(ReadXmlFile(file));
        const qsizetype start = xml.indexOf(open);
        ASSERT_GE(start, 0) << qPrintable(file);
        // The value runs from the end of the opening tag to the next angle bracket. The search for
        // that bracket starts at start + 1 because start itself is one. The opening tag has 12
        // characters, so with start 100 and the next bracket at 130 the value begins at 112 and is
        // 130 - 100 - 12 = 18 long.
        const QString tag =
            xml.mid(start + open.size(), xml.indexOf(QLatin1Char('<'), start + 1) - start - open.size());
        EXPECT_TRUE(tag.endsWith(QStringLiteral(" 3.00.000"))) << qPrintable(tag);
        // The range U+FF01 to U+FF5E holds the full-width forms of the printable ASCII characters,
        // for example U+FF21 for a wide A. Japanese letters lie outside it and are allowed.
        for (const QChar c : tag)
            EXPECT_FALSE(c.unicode() >= 0xFF01 && c.unicode() <= 0xFF5E) << qPrintable(tag);
    }
}

// An independent parser checks the files against the document types that were copied with them,
// which a comparison with stored files cannot do.
TEST(DeliveryXmlFile, XmllintValidatesWhatIsWritten)
{
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    // Fails instead of skipping when the tool is absent, so a machine without it cannot pass by
    // leaving the check out.
    ASSERT_FALSE(xmllint.isEmpty()) << "xmllint (libxml2-utils) is needed";
    XmlProgramFolder program;
    Fixture fixture;
    // A photo with a drawing but nothing else, and one with every optional element empty.
    _PHOTODATA bare;
    // Uses a picture the fixture already made, so this fourth photo can be copied without another
    // file. The same picture and drawing may belong to several records.
    bare.FileName = "P0000003.JPG";
    bare.Refs = {Drawing("D0000002.png")};
    AppendPhotos(fixture.store, {bare});
    CDeliveryXmlFile writer;
    const QString medium = TestSandbox::NewFolder("medium");
    ASSERT_TRUE(fixture.WriteMedium(writer, medium));

    // An index of a project with no values at all is valid too: every required element is there, empty.
    CProjectStore empty;
    const QString emptyMedium = TestSandbox::NewFolder("empty");
    CDeliveryXmlFile emptyWriter;
    // The index is written here without BeginMedium or any photo: WriteIndexXml needs only a
    // folder, a store and the document type in the program folder.
    ASSERT_EQ(emptyWriter.WriteIndexXml(&empty, emptyMedium), 1);

    for (const QString& file :
         {medium + "PHOTO/PHOTO.XML", medium + "INDEX_C.XML", emptyMedium + "INDEX_C.XML"}) {
        QProcess lint;
        // The document type lies beside the index file, so the tool runs in that folder.
        lint.setWorkingDirectory(QFileInfo(file).absolutePath());
        lint.start(xmllint, {"--valid", "--noout", file});
        // A value of -1 sets no time limit; a slow machine must not turn into a validation
        // failure.
        ASSERT_TRUE(lint.waitForFinished(-1));
        EXPECT_EQ(lint.exitCode(), 0) << qPrintable(file) << "\n" << lint.readAllStandardError().constData();
    }
}

// Checks the medium as a whole: names and places of the copies, their bytes and times, and the
// entries of both thumbnail caches.
TEST(DeliveryXmlFile, LaysOutTheMediumWithThumbnailsAndTimes)
{
    XmlProgramFolder program;
    Fixture fixture;
    const QDateTime old = QDateTime(QDate(2005, 7, 1), QTime(12, 0, 0), Qt::UTC);
    {
        // The time can only be set on an open file, and the inner scope closes it again before the
        // writer copies it.
        QFile source(fixture.projectFolder + "P0000001.JPG");
        ASSERT_TRUE(source.open(QIODevice::ReadWrite));
        ASSERT_TRUE(source.setFileTime(old, QFileDevice::FileModificationTime));
    }
    CDeliveryXmlFile writer;
    const QString medium = TestSandbox::NewFolder("medium");
    ASSERT_TRUE(fixture.WriteMedium(writer, medium));

    const struct
    {
        // Source names are given as in the project, targets as on the medium. The second photo
        // becomes P0000002 because the number comes from its place in the list, and its extension
        // is put in capitals.
        const char* source;
        const char* target;
    } copies[] = {
        {"P0000001.JPG", "PHOTO/PIC/P0000001.JPG"}, {"p1.tiff", "PHOTO/PIC/P0000002.TIFF"},
        {"P0000003.JPG", "PHOTO/PIC/P0000003.JPG"}, {"D0000001.JPG", "PHOTO/DRA/D0000001.JPG"},
        {"D0000002.png", "PHOTO/DRA/D0000002.PNG"},
    };
    for (const auto& copy : copies) {
        const QFileInfo source(fixture.projectFolder + copy.source);
        const QFileInfo target(medium + copy.target);
        ASSERT_TRUE(target.isFile()) << copy.target;
        EXPECT_EQ(ReadXmlFile(target.filePath()), ReadXmlFile(source.filePath())) << copy.target;
        EXPECT_EQ(target.lastModified(), source.lastModified()) << copy.target;
    }
    // The comparison above could also pass if source and copy were made at the same moment; the
    // fixed date in 2005 shows that the time was really carried over.
    EXPECT_EQ(QFileInfo(medium + "PHOTO/PIC/P0000001.JPG").lastModified().toUTC(), old);

    // Caches keyed by the new names, with the source's time and size, thumbnails inside 250 x 225.
    const struct
    {
        const char* cache;
        const char* name;
        const char* source;
        // Pictures are shrunk to fit 250 x 225 with their proportions kept and are not enlarged.
        // 640 x 480 is limited by width: 480 * 250 / 640 = 187.5. 1200 x 300 gives 62.5 in height,
        // and 300 x 600 is limited by height: 300 * 225 / 600 = 112.5. 100 x 80 and 64 x 64 stay
        // as they are.
        QSize size;
    } entries[] = {
        {"PHOTO/PIC/zorpmage.tmb", "P0000001.JPG", "P0000001.JPG", QSize(250, 188)},
        {"PHOTO/PIC/zorpmage.tmb", "P0000002.TIFF", "p1.tiff", QSize(100, 80)},
        {"PHOTO/PIC/zorpmage.tmb", "P0000003.JPG", "P0000003.JPG", QSize(250, 62)},
        {"PHOTO/DRA/sankou.tmb", "D0000001.JPG", "D0000001.JPG", QSize(112, 225)},
        {"PHOTO/DRA/sankou.tmb", "D0000002.PNG", "D0000002.png", QSize(64, 64)},
    };
    for (const auto& entry : entries) {
        QZImageListFile cache;
        ASSERT_TRUE(cache.Open(medium + entry.cache, false, true)) << entry.cache;
        const int index = cache.FindItem(entry.name);
        ASSERT_GE(index, 0) << entry.name;
        QZImageListFileInfo key;
        QImage thumbnail;
        ASSERT_TRUE(cache.ReadItem(index, &key, &thumbnail));
        QZImageListFileInfo sourceKey;
        // The expected time and size are taken from the project's file and not from the copy,
        // since the entry has to describe the source.
        ASSERT_TRUE(QZImageListFile::GetFileInfo(fixture.projectFolder + entry.source, &sourceKey));
        EXPECT_EQ(key.name, QString(entry.name));
        EXPECT_EQ(key.lastWrite, sourceKey.lastWrite) << entry.name;
        EXPECT_EQ(key.fileSize, sourceKey.fileSize) << entry.name;
        // One pixel of play, because several exact results end in .5 and may be rounded either
        // way.
        EXPECT_NEAR(thumbnail.width(), entry.size.width(), 1) << entry.name;
        EXPECT_NEAR(thumbnail.height(), entry.size.height(), 1) << entry.name;
    }

    // Nothing of the Windows build is copied; no start file unless one is shipped.
    EXPECT_TRUE(QFileInfo(medium + "Markscope").isDir());
    EXPECT_FALSE(QFileInfo::exists(medium + "AUTORUN.INF"));
    EXPECT_TRUE(QDir(medium + "Markscope").isEmpty());
}

// BeginMedium alone brings the viewer: the Markscope folder is copied with its subfolders,
// ZorpTovik.ini moves from the program folder into it, and AUTORUN.INF goes to the top of the
// medium. Other libraries lying in the program folder stay where they are.
TEST(DeliveryXmlFile, CopiesTheViewerFilesTheProgramFolderHas)
{
    XmlProgramFolder program;
    WriteAll(program.Path() + "ZorpTovik.ini", "[ソフト情報]\r\n");
    WriteAll(program.Path() + "AUTORUN.INF", "[autorun]\r\n");
    // The viewer folder the build composes: the viewer, its libraries and plugins.
    QDir().mkpath(program.Path() + "Markscope/plugins/platforms");
    WriteAll(program.Path() + "Markscope/Markscope", "#!/bin/sh\n");
    // The viewer has to stay executable on the medium, so the right is set here and looked for on
    // the copy below.
    QFile::setPermissions(program.Path() + "Markscope/Markscope",
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    WriteAll(program.Path() + "Markscope/libTovikCore.so", "ELF");
    WriteAll(program.Path() + "Markscope/plugins/platforms/libqxcb.so", "ELF");
    WriteAll(program.Path() + "mfc42.dll", "MZ");
    WriteAll(program.Path() + "libTovikDialogs.so", "ELF"); // the program folder's own: not the viewer's

    // An empty store is enough, since no photo is added.
    CProjectStore store;
    CDeliveryXmlFile writer;
    const QString medium = TestSandbox::NewFolder("medium");
    ASSERT_EQ(writer.BeginMedium(medium, &store), 1);
    writer.Close();

    EXPECT_EQ(ReadXmlFile(medium + "Markscope/ZorpTovik.ini"), QByteArray("[ソフト情報]\r\n"));
    EXPECT_EQ(ReadXmlFile(medium + "AUTORUN.INF"), QByteArray("[autorun]\r\n"));
    EXPECT_TRUE(QFileInfo(medium + "Markscope/Markscope").isExecutable());
    EXPECT_FALSE(QFileInfo::exists(medium + "Markscope/mfc42.dll"));
    EXPECT_FALSE(QFileInfo::exists(medium + "Markscope/libTovikDialogs.so"));
    EXPECT_EQ(ReadXmlFile(medium + "Markscope/libTovikCore.so"), QByteArray("ELF"));
    EXPECT_EQ(ReadXmlFile(medium + "Markscope/plugins/platforms/libqxcb.so"), QByteArray("ELF"));
    // No drawings: no drawings' cache.
    EXPECT_FALSE(QFileInfo::exists(medium + "PHOTO/DRA/sankou.tmb"));
}

// The medium still takes the photos, and the person is told which viewer files it lacks.
TEST(DeliveryXmlFile, ViewerFilesThatCannotBeWrittenAreReported)
{
    XmlProgramFolder program;
    WriteAll(program.Path() + "ZorpTovik.ini", "[ソフト情報]\r\n");
    // This file is not blocked in any case below; it is there to show that one failed copy does
    // not stop the ones after it.
    WriteAll(program.Path() + "CustomPaper.ini", "[paper]\r\n");
    QDir().mkpath(program.Path() + "Markscope");
    WriteAll(program.Path() + "Markscope/libTovikCore.so", "ELF");
    CProjectStore store;
    const struct
    {
        // A folder standing where a file belongs, or a file where a folder belongs, blocks the
        // copy whatever rights the test runs with. Taking away write permission would not stop
        // root.
        const char* inTheWay; // a folder or file on the medium before the output
        bool isFolder;
        QString reported;
    } cases[] = {
        {"Markscope/ZorpTovik.ini", true, "Markscope/ZorpTovik.ini"},
        {"Markscope/libTovikCore.so", true, "Markscope/libTovikCore.so"},
        {"Markscope", false, "Markscope"}, // no viewer folder at all
    };
    for (const auto& c : cases) {
        const QString medium = TestSandbox::NewFolder("medium");
        const QString path = medium + c.inTheWay;
        if (c.isFolder)
            QDir().mkpath(path);
        else
            WriteAll(path, "x");
        // Made anew for each case and before BeginMedium, so that the count below covers just this
        // medium.
        CMsgRecorder messages;
        CDeliveryXmlFile writer;
        // A viewer file that fails does not make BeginMedium fail; only the message tells of it.
        ASSERT_EQ(writer.BeginMedium(medium, &store), 1) << c.inTheWay;
        writer.Close();
        ASSERT_EQ(messages.Count(), 1) << c.inTheWay;
        EXPECT_TRUE(
            messages.LastText().startsWith(QStringLiteral("ビューアーのファイルのコピーに失敗しました。\n")));
        // The message ends with the path relative to the medium. When the viewer folder itself
        // cannot be made, that folder is the one thing named, not each file that would have gone
        // into it.
        EXPECT_TRUE(messages.LastText().endsWith("\n" + c.reported)) << messages.LastText().toStdString();
        EXPECT_EQ(messages.LastCaption(), QStringLiteral("デジタル写真管理ファイル出力"));
        EXPECT_TRUE(QFileInfo::exists(medium + "PHOTO/PHOTO.XML")) << c.inTheWay;
        // In the last case there is no viewer folder that could hold the other files.
        if (c.isFolder) // the other files still arrive
            EXPECT_EQ(ReadXmlFile(medium + "Markscope/CustomPaper.ini"), QByteArray("[paper]\r\n"));
    }
    // A complete copy says nothing.
    CMsgRecorder messages;
    CDeliveryXmlFile writer;
    ASSERT_EQ(writer.BeginMedium(TestSandbox::NewFolder("medium"), &store), 1);
    writer.Close();
    EXPECT_EQ(messages.Count(), 0);
}

// Puts 100 photos on one medium and the 101st on a second, with one writer. File numbers run on
// over both media, while each medium has its own photo list and its own caches.
TEST(DeliveryXmlFile, NamesContinueAcrossTheMediaOfOneRun)
{
    XmlProgramFolder program;
    const QString projectFolder = TestSandbox::NewFolder("project");
    CProjectStore store;
    for (int i = 1; i <= 101; ++i) {
        _PHOTODATA photo;
        // Pads the number to seven digits: 1 gives P0000001.JPG and 101 gives P0000101.JPG.
        photo.FileName = QStringLiteral("P%1.JPG").arg(i, 7, 10, QLatin1Char('0'));
        // Only the first picture is drawn and encoded; the other 100 are plain copies of it, which
        // keeps the test quick.
        if (i == 1)
            MakePicture(projectFolder + photo.FileName, 32, 24);
        else
            QFile::copy(projectFolder + "P0000001.JPG", projectFolder + photo.FileName);
        AppendPhotos(store, {photo});
    }
    MakePicture(projectFolder + "drawing.Tif", 16, 16);
    // Index 100 is the 101st photo, the one on the second medium. The same drawing also hangs on
    // the first photo, and each use gets its own copy and number: D0000001.TIF on the first
    // medium, D0000002.TIF on the second.
    EditPhoto(store, 100, [&](_PHOTODATA& p) { p.Refs = {Drawing("drawing.Tif")}; });
    EditPhoto(store, 0, [&](_PHOTODATA& p) { p.Refs = {Drawing("drawing.Tif")}; });

    CDeliveryXmlFile writer;
    // Called once for the run and not again before the second medium; a second reset would start
    // the names at 1 again.
    writer.ResetCounters();
    const QString first = TestSandbox::NewFolder("medium1");
    const QString second = TestSandbox::NewFolder("medium2");
    writer.m_mediumNo = 1;
    ASSERT_EQ(writer.BeginMedium(first, &store), 1);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(writer.AddPhoto(i, projectFolder), 1);
    // Set before BeginMedium; the number shows up in the photo's record on the second medium.
    writer.m_mediumNo = 2;
    ASSERT_EQ(writer.BeginMedium(second, &store), 1); // finishes the first medium
    ASSERT_EQ(writer.AddPhoto(100, projectFolder), 1);
    writer.Close();

    EXPECT_TRUE(QFileInfo::exists(first + "PHOTO/PIC/P0000100.JPG"));
    EXPECT_TRUE(QFileInfo::exists(first + "PHOTO/DRA/D0000001.TIF"));
    EXPECT_TRUE(QFileInfo::exists(second + "PHOTO/PIC/P0000101.JPG"));
    EXPECT_TRUE(QFileInfo::exists(second + "PHOTO/DRA/D0000002.TIF"));
    // Compares the whole list, so a photo left over from the first medium would be noticed as
    // well. QDir sorts the names, which makes the order of the expected list fixed.
    EXPECT_EQ(QDir(second + "PHOTO/PIC").entryList(QDir::Files),
              QStringList({"P0000101.JPG", "zorpmage.tmb"}));
    // Each medium has its own drawings' cache, begun with its first drawing.
    EXPECT_EQ(QDir(first + "PHOTO/DRA").entryList(QDir::Files), QStringList({"D0000001.TIF", "sankou.tmb"}));
    EXPECT_EQ(QDir(second + "PHOTO/DRA").entryList(QDir::Files), QStringList({"D0000002.TIF", "sankou.tmb"}));
    const QString xml = Sjis::Decode(ReadXmlFile(second + "PHOTO/PHOTO.XML"));
    // The serial number runs on with the file name: the only photo on this medium is number 101,
    // with medium number 2.
    EXPECT_TRUE(
        xml.contains("<シリアル番号>101</シリアル番号>\r\n<写真ファイル名>P0000101.JPG</写真ファイル名>\r\n"
                     "<メディア番号>2</メディア番号>"))
        << qPrintable(xml);
    EXPECT_TRUE(Sjis::Decode(ReadXmlFile(first + "PHOTO/PHOTO.XML")).endsWith("</photodata>\r\n"));
}

// The number replaces the base name and the extension is kept in capitals, with the JPEG spellings
// brought together as JPG. Only the part after the last dot counts, so a.b.png gives PNG, and a
// name without a dot gets none.
TEST(DeliveryXmlFile, NewNamesTakeTheExtensionInCapitals)
{
    const struct
    {
        const char* source;
        const char* expected;
    } cases[] = {
        {"p1.tiff", "P0000001.TIFF"},  {"photo.Jpeg", "P0000001.JPG"}, // a JPEG is ".JPG" on the medium
        {"photo.jpe", "P0000001.JPG"}, {"a.b.png", "P0000001.PNG"},    {"noextension", "P0000001"},
    };
    XmlProgramFolder program;
    for (const auto& c : cases) {
        const QString projectFolder = TestSandbox::NewFolder("project");
        MakePicture(projectFolder + "x.png", 8, 8);
        // QImage picks the format by extension and could not save a name without one, so the
        // picture is always saved as PNG and then renamed. The new name on the medium thus follows
        // the source's name and not its content.
        QFile::rename(projectFolder + "x.png", projectFolder + c.source);
        CProjectStore store;
        store.ReplaceContent({Photo(c.source)});
        // A new writer for each case, so the first photo is number 1 every time.
        CDeliveryXmlFile writer;
        const QString medium = TestSandbox::NewFolder("medium");
        ASSERT_EQ(writer.BeginMedium(medium, &store), 1);
        ASSERT_EQ(writer.AddPhoto(0, projectFolder), 1);
        writer.Close();
        EXPECT_TRUE(QFileInfo(medium + "PHOTO/PIC/" + c.expected).isFile()) << c.source;
    }
}

// Goes through the things BeginMedium cannot do without: the photo list's document type, the
// medium folder itself and the three folders of the layout. Each one that is absent or blocked
// must give 0.
TEST(DeliveryXmlFile, BeginMediumFailsWithoutItsFolderOrDocumentType)
{
    CProjectStore store;
    {
        // The inner scope ends this folder without document types before the complete one below is
        // set up, so the variable is restored in the right order.
        XmlProgramFolder program(false);
        CDeliveryXmlFile writer;
        EXPECT_EQ(writer.BeginMedium(TestSandbox::NewFolder("medium"), &store), 0);
    }
    XmlProgramFolder program;
    for (const char* inTheWay : {"", "PHOTO", "PHOTO/PIC", "PHOTO/DRA"}) {
        // A file where a folder of the layout belongs.
        const QString medium = TestSandbox::NewFolder("blocked") + "medium/";
        // The empty string stands for the medium folder itself. Its path ends in a slash, which
        // cannot name a file, so the last character is dropped. For PHOTO/PIC the helper first
        // makes PHOTO as a real folder and then puts a file in the place of PIC.
        WriteAll(*inTheWay ? medium + inTheWay : medium.chopped(1), "x");
        CDeliveryXmlFile writer;
        EXPECT_EQ(writer.BeginMedium(medium, &store), 0) << inTheWay;
    }
    // The index file needs its document type as well.
    CDeliveryXmlFile writer;
    QFile::remove(program.Path() + "INDE_C03.DTD");
    EXPECT_EQ(writer.WriteIndexXml(&store, TestSandbox::NewFolder("medium")), 0);
}

// The second drawing of the first photo and the picture of the third are removed, so one failure
// comes from a drawing after an earlier part of the photo has been copied, and the other from the
// photo file itself.
TEST(DeliveryXmlFile, AFailedCopyIsReportedAndStopsThePhoto)
{
    XmlProgramFolder program;
    Fixture fixture;
    QFile::remove(fixture.projectFolder + "D0000002.png");
    QFile::remove(fixture.projectFolder + "P0000003.JPG");
    CMsgRecorder messages;
    CDeliveryXmlFile writer;
    const QString medium = TestSandbox::NewFolder("medium");
    ASSERT_EQ(writer.BeginMedium(medium, &fixture.store), 1);
    EXPECT_EQ(writer.AddPhoto(0, fixture.projectFolder), 0);
    ASSERT_EQ(messages.Count(), 1);
    EXPECT_TRUE(messages.LastText().startsWith(QStringLiteral("参考図ファイルのコピーに失敗しました。\n")));
    EXPECT_EQ(messages.LastCaption(), QStringLiteral("デジタル写真管理ファイル出力"));
    // The icon sits in bits 4 to 7 of the message type and the buttons in the lowest four, so the
    // mask 0xF0 leaves the icon to be compared.
    EXPECT_EQ(messages.Messages().last().type & 0xF0, unsigned(MB_ICONERROR));
    EXPECT_EQ(writer.AddPhoto(2, fixture.projectFolder), 0);
    EXPECT_TRUE(messages.LastText().startsWith(QStringLiteral("写真ファイルのコピーに失敗しました。\n")));
    // The fixture holds three photos, indices 0 to 2, so 3 is just past the end. It is refused
    // with 0, and the message count stays at the two real copy failures.
    EXPECT_EQ(writer.AddPhoto(3, fixture.projectFolder), 0); // no such record: no message
    EXPECT_EQ(messages.Count(), 2);
    writer.Close();
    // What was written so far stays, and the file is complete.
    const QString xml = Sjis::Decode(ReadXmlFile(medium + "PHOTO/PHOTO.XML"));
    // The first drawing was copied before the second failed, and its entry is kept in the list.
    // Close still writes the end tag, so the file can be parsed.
    EXPECT_TRUE(xml.contains("<参考図ファイル名>D0000001.JPG</参考図ファイル名>"));
    EXPECT_TRUE(xml.endsWith("</photodata>\r\n"));
}

// A copy keeps the source's bytes, time and permissions. A name already there is replaced by a new file:
// a second name of another file (as the viewer's files on later media are) is not written through. A copy
// that fails leaves no part of a file behind.
TEST(DeliveryXmlFile, CopiesKeepTheSourceAndNeverWriteThroughAnotherName)
{
    const QString folder = TestSandbox::NewFolder("copier");
    const QString source = folder + "source.bin";
    const QByteArray bytes(300000, 'p');
    WriteAll(source, bytes);
    // A whole number of seconds, so the comparison does not depend on how finely the file system
    // stores times.
    const QDateTime time = QDateTime::fromSecsSinceEpoch(1700000000);
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
    }
    // Readable by others but not by the group is a mode that a newly created file would not get
    // under the usual umask, so equal rights on the copy mean they were taken from the source.
    ASSERT_TRUE(QFile::setPermissions(source, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    const QByteArray other("the other medium's file");
    const struct
    {
        const char* name;
        bool linkedFirst; // the target is a second name of another file
        bool sourceMissing;
        bool ok;
    } cases[] = {{"new name", false, false, true},
                 {"second name of another file", true, false, true},
                 {"missing source", false, true, false},
                 {"missing source over a second name", true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = folder + QString::fromUtf8(c.name) + ".bin";
        const QString otherFile = folder + QString::fromUtf8(c.name) + ".other";
        if (c.linkedFirst) {
            WriteAll(otherFile, other);
            // A hard link gives one file two names. Opening the target and writing into it would
            // change otherFile too; only replacing the name with a new file leaves otherFile as it
            // was.
            ASSERT_EQ(::link(QFile::encodeName(otherFile).constData(), QFile::encodeName(target).constData()), 0);
        }
        EXPECT_EQ(CDeliveryMediumCopier::CopyFileKeepTime(c.sourceMissing ? folder + "none.bin" : source, target),
                  c.ok);
        if (c.linkedFirst)
            EXPECT_EQ(ReadXmlFile(otherFile), other);
        if (c.ok) {
            EXPECT_EQ(ReadXmlFile(target), bytes);
            EXPECT_EQ(QFileInfo(target).lastModified(), time);
            EXPECT_EQ(QFileInfo(target).permissions(), QFileInfo(source).permissions());
        } else {
            // After a failure the target exists only if it was there before: nothing new is left
            // behind, and a name that already existed is not lost.
            EXPECT_EQ(QFileInfo::exists(target), c.linkedFirst);
        }
        // Looks for names beginning with a dot, where an unfinished copy could be left lying. Each
        // case must end with none, whether the copy worked or not.
        const QStringList hidden = QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(QRegularExpression("^\\."));
        EXPECT_TRUE(hidden.isEmpty()) << qPrintable(hidden.join(' '));
    }
}

// Writes the fixture, reads it into another store and compares record by record. The expected list
// starts as the fixture's own photos and is then changed exactly where the medium carries less or
// something different.
TEST(DeliveryXmlFile, ReadsBackEveryFieldItWrites)
{
    XmlProgramFolder program;
    Fixture fixture;
    CDeliveryXmlFile writer;
    const QString medium = TestSandbox::NewFolder("medium");
    ASSERT_TRUE(fixture.WriteMedium(writer, medium));

    CProjectStore read;
    // A record from before the read; the size check further down would notice if it were kept.
    read.ReplaceContent({Photo("stale.jpg")});
    CDeliveryXmlFile reader;
    // Given the project index, the reader goes on to PHOTO/PHOTO.XML below it and takes the photos
    // from there.
    ASSERT_EQ(reader.ReadPhotoXml(&read, medium + "INDEX_C.XML"), 1);
    EXPECT_EQ(reader.StandardCode(), CDeliveryXmlFile::kStandard200601);
    EXPECT_EQ(reader.m_photoDir, medium + "PHOTO/PIC/");
    EXPECT_EQ(reader.m_drawingDir, medium + "PHOTO/DRA/");
    EXPECT_EQ(read.GetFolder(true), medium + "PHOTO/");

    // What the medium carries of each record; the rest stays empty.
    QList<_PHOTODATA> expected = fixture.store.Photos();
    const char* newNames[] = {"P0000001.JPG", "P0000002.TIFF", "P0000003.JPG"};
    for (int i = 0; i < expected.size(); ++i) {
        _PHOTODATA& photo = expected[i];
        photo.FileName = newNames[i];
        // The number of the medium replaces the "9" that the first photo had.
        photo.MediaNo = "1";
        photo.WorkSpare2.clear();
        photo.ShotDate.wHour = photo.ShotDate.wMinute = 0;
        // A value of 1 stays; everything else, such as the 2 of the second photo, is read back as
        // 0.
        photo.Representative = photo.Representative == 1 ? 1 : 0;
    }
    // CR and LF each come back as one space, hence the two spaces between the parts.
    expected[0].ControlValue = QStringLiteral("幅 2.0m  深さ 1.5m");
    expected[0].Refs[0].FileNameAdd = "D0000001.JPG";
    expected[0].Refs[1].FileNameAdd = "D0000002.PNG";
    expected[2].ShotDate = SYSTEMTIME(); // not a date: not written
    ASSERT_EQ(read.Photos().size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        _PHOTODATA photo = read.Photos()[i];
        // The weekday can be worked out from the date and the expected records leave it open, so
        // it is cleared before comparing.
        photo.ShotDate.wDayOfWeek = 0;
        EXPECT_EQ(photo, expected[i]) << "photo " << i << " title " << qPrintable(photo.Title);
    }

    _TOVIKINFO info = fixture.store.m_info;
    // The counts are those of the records read: three photos, and two drawings that both belong to
    // the first.
    info.PhotoCount = 3;
    info.RefCount = 2;
    _TOVIKINFO got = read.m_info;
    got.StartDate.wDayOfWeek = got.EndDate.wDayOfWeek = 0;
    EXPECT_EQ(got, info);
}

// Seven characters are read as year and month with day 0, ten as a full date; the separator may be
// a hyphen or a slash. Six characters, as in "2006-5" or "200605", give no date. The length alone
// is not enough: "2006-13" has seven characters and "not a date" ten, and both end up empty.
TEST(DeliveryXmlFile, ReadsShootingDatesByTheirLength)
{
    const struct
    {
        const char* text;
        SYSTEMTIME date;
    } cases[] = {
        {"2006-05", TestDate(2006, 5, 0)},
        {"2006-05-00", TestDate(2006, 5, 0)},
        {"2006-05-14", TestDate(2006, 5, 14)},
        {"2006/05/14", TestDate(2006, 5, 14)},
        {"2006-5", SYSTEMTIME()},
        {"200605", SYSTEMTIME()},
        {"2006-13", SYSTEMTIME()},
        {"not a date", SYSTEMTIME()},
    };
    for (const auto& c : cases) {
        const QString folder = TestSandbox::NewFolder("xml");
        WriteAll(
            folder + "PHOTO.XML",
            Sjis::Encode(
                QStringLiteral("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><photodata DTD_version=\"04\">"
                               "<写真情報><写真ファイル情報><写真ファイル名>P0000001.JPG</写真ファイル名>"
                               "</写真ファイル情報><撮影情報><撮影年月日>%1</撮影年月日></撮影情報>"
                               "</写真情報></photodata>")
                    .arg(c.text)));
        CProjectStore store;
        CDeliveryXmlFile reader;
        // A date that cannot be read leaves the field empty but does not fail the file.
        ASSERT_EQ(reader.ReadPhotoXml(&store, folder + "PHOTO.XML"), 1) << c.text;
        ASSERT_EQ(store.Photos().size(), 1);
        SYSTEMTIME date = store.Photos()[0].ShotDate;
        // Cleared because the table gives no weekday.
        date.wDayOfWeek = 0;
        EXPECT_EQ(date, c.date) << c.text;
    }
}

TEST(DeliveryXmlFile, ReadsForeignFilesAndTheirVersion)
{
    // Indented, with attributes and comments, an older version, fields the writer never writes.
    const QString indented = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n"
        "<!DOCTYPE photodata SYSTEM \"PHOTO02.DTD\">\r\n"
        "<photodata DTD_version=\"02\">\r\n"
        "\t<基礎情報>\r\n\t\t<写真フォルダ名>PHOTO/PIC</写真フォルダ名>\r\n\t</基礎情報>\r\n"
        "  <工事件名>\r\n    <発注年度>2004</発注年度>\r\n    <工事名称>旧工事 &amp; 改修</工事名称>\r\n"
        "    <河川-路線名等>一級河川</河川-路線名等>\r\n    <工期開始日>2004-06-01</工期開始日>\r\n"
        "    <請負者備考>備考</請負者備考>\r\n  </工事件名>\r\n"
        "  <写真情報 id=\"1\">\r\n    <!-- first -->\r\n"
        "    <写真ファイル情報><写真ファイル名 "
        "type=\"jpg\">P0000001.JPG</写真ファイル名></写真ファイル情報>\r\n"
        "    <撮影工種区分>\r\n      <写真-大分類>工事</写真-大分類>\r\n      "
        "<工種区分予備>一</工種区分予備>\r\n"
        "      <工種区分予備>二</工種区分予備>\r\n      <写真タイトル>\r\n        二行の\r\n        題\r\n"
        "      </写真タイトル>\r\n    </撮影工種区分>\r\n"
        "    "
        "<付加情報><参考図ファイル名>D0000001.JPG</参考図ファイル名><付加情報予備>a</付加情報予備></"
        "付加情報>\r\n"
        "    <撮影情報><撮影情報予備>予備</撮影情報予備></撮影情報>\r\n"
        "    <状況説明予備>状況</状況説明予備><請負者説明>説明</請負者説明><代表写真>1</代表写真>\r\n"
        "    <写真情報予備>写真予備</写真情報予備><施工管理値予備>値予備</施工管理値予備>\r\n"
        "  </写真情報>\r\n"
        "</photodata>\r\n");
    // Its project index, version 03, overrides the project name.
    const QString index = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\n<constdata DTD_version=\"03\">\n"
        "  <工事件名等>\n    <工事名称>索引の工事</工事名称>\n  </工事件名等>\n</constdata>\n");
    // Laid out like a medium, with the index at the top and the photo list below it in PHOTO, so
    // the same files can be read by either entry.
    const QString folder = TestSandbox::NewFolder("foreign");
    WriteAll(folder + "PHOTO/PHOTO.XML", Sjis::Encode(indented));
    WriteAll(folder + "INDEX_C.XML", Sjis::Encode(index));
    CProjectStore store;
    CDeliveryXmlFile reader;
    ASSERT_EQ(reader.ReadPhotoXml(&store, folder + "INDEX_C.XML"), 1);
    // The standard follows the version of the photo list, 02, and not the 03 of the index through
    // which it was found.
    EXPECT_EQ(reader.StandardCode(), CDeliveryXmlFile::kStandard200207);
    // The index has no order year, so the one from the photo list stays; only values the index
    // holds take its place.
    EXPECT_EQ(store.m_info.OrderYear, 2004);
    EXPECT_EQ(store.m_info.ProjectName, QStringLiteral("索引の工事"));
    // Reading the photo list directly leaves the index in the folder above out of account, so the
    // project name is now the list's own, with its escaped ampersand decoded.
    ASSERT_EQ(reader.ReadPhotoXml(&store, folder + "PHOTO/PHOTO.XML"), 1);
    EXPECT_EQ(store.m_info.ProjectName, QStringLiteral("旧工事 & 改修"));
    EXPECT_EQ(store.m_info.RiverRoute, QStringLiteral("一級河川"));
    EXPECT_EQ(store.m_info.Remarks, QStringLiteral("備考"));
    EXPECT_EQ(store.m_info.StartDate.wMonth, 6);
    EXPECT_EQ(store.m_info.PhotoCount, 1);
    EXPECT_EQ(store.m_info.RefCount, 1);
    ASSERT_EQ(store.Photos().size(), 1);
    const _PHOTODATA& photo = store.Photos()[0];
    EXPECT_EQ(photo.FileName, QStringLiteral("P0000001.JPG"));
    EXPECT_EQ(photo.MajorClass, QStringLiteral("工事"));
    // The same element occurs twice in the record; the first goes into one field and the second
    // into the next.
    EXPECT_EQ(photo.WorkSpare1, QStringLiteral("一"));
    EXPECT_EQ(photo.WorkSpare2, QStringLiteral("二"));
    // White space around the text is cut off, while the break inside it becomes spaces. XML turns
    // CR LF into a single line feed, which gives one space, and the eight spaces of indentation
    // after it make nine.
    EXPECT_EQ(photo.Title, QStringLiteral("二行の         題"));
    EXPECT_EQ(photo.ShotSpare, QStringLiteral("予備"));
    EXPECT_EQ(photo.Situation, QStringLiteral("状況"));
    EXPECT_EQ(photo.ContractorNote, QStringLiteral("説明"));
    EXPECT_EQ(photo.PhotoInfoSpare, QStringLiteral("写真予備"));
    EXPECT_EQ(photo.ControlSpare, QStringLiteral("値予備"));
    EXPECT_EQ(photo.Representative, 1);
    EXPECT_EQ(photo.Submit, 1);
    ASSERT_EQ(photo.Refs.size(), 1);
    EXPECT_EQ(photo.Refs[0].Spare, QStringLiteral("a"));

    // The same kind of file on one line, in the newer version, values too long for their fields.
    const QString oneLine = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><photodata DTD_version=\"04\"><写真情報>"
        "<写真ファイル情報><写真ファイル名>P0000002.JPG</写真ファイル名><メディア番号>1234567890</"
        "メディア番号>"
        "</写真ファイル情報><撮影工種区分><写真-大分類>あいうえおかきくけ</写真-大分類></撮影工種区分></"
        "写真情報></photodata>");
    WriteAll(folder + "one.xml", Sjis::Encode(oneLine));
    ASSERT_EQ(reader.ReadPhotoXml(&store, folder + "one.xml"), 1);
    EXPECT_EQ(reader.StandardCode(), CDeliveryXmlFile::kStandard200601);
    ASSERT_EQ(store.Photos().size(), 1);
    // Values are cut to the field's length and not refused: ten digits become the first eight, and
    // the nine characters of the class below also become eight.
    EXPECT_EQ(store.Photos()[0].MediaNo, QStringLiteral("12345678"));
    EXPECT_EQ(store.Photos()[0].MajorClass, QStringLiteral("あいうえおかきく"));
    EXPECT_EQ(store.m_info.ProjectName, QString()); // the earlier read is gone
}

// Covers XML that stops early, a wrong top element, plain text, an empty file, and records nested
// where they do not belong. Each must give 0 and leave no photos in the store.
TEST(DeliveryXmlFile, RefusesFilesThatAreNotItsXml)
{
    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"cut.xml",
         "<?xml version=\"1.0\"?><photodata><写真情報><写真ファイル名>P0000001.JPG</写真ファイル名>"},
        {"other.xml", "<?xml version=\"1.0\"?><constdata><発注年度>2006</発注年度></constdata>"},
        {"text.xml", "発注年度 2006"},
        {"empty.xml", ""},
        // Records out of place: each would close a record that was never opened.
        {"photo-in-drawing.xml",
         "<?xml version=\"1.0\"?><photodata><写真情報><付加情報><写真情報></写真情報>"
         "<参考図ファイル名>D0000001.JPG</参考図ファイル名></付加情報></写真情報></photodata>"},
        {"photo-in-photo.xml",
         "<?xml version=\"1.0\"?><photodata><写真情報><写真ファイル名>P0000001.JPG</写真ファイル名>"
         "<写真情報></写真情報><付加情報></付加情報></写真情報></photodata>"},
        {"drawing-at-top.xml",
         "<?xml version=\"1.0\"?><photodata><付加情報><参考図ファイル名>D0000001.JPG</参考図ファイル名>"
         "</付加情報></photodata>"},
        {"drawing-in-drawing.xml",
         "<?xml version=\"1.0\"?><photodata><写真情報><写真ファイル名>P0000001.JPG</写真ファイル名>"
         "<付加情報><付加情報></付加情報></付加情報></写真情報></photodata>"},
        {"photo-deeper.xml",
         "<?xml version=\"1.0\"?><photodata><基礎情報><写真情報><写真ファイル名>P0000001.JPG"
         "</写真ファイル名></写真情報></基礎情報></photodata>"},
    };
    for (const auto& c : cases) {
        const QString path = TestSandbox::NewFolder("bad") + c.name;
        WriteAll(path, Sjis::Encode(QString::fromUtf8(c.text)));
        CProjectStore store;
        // Puts a photo in beforehand, so the check below shows that a failed read empties the
        // store and does not leave the old records standing.
        store.ReplaceContent({Photo("old.jpg")});
        CDeliveryXmlFile reader;
        EXPECT_EQ(reader.ReadPhotoXml(&store, path), 0) << c.name;
        EXPECT_TRUE(store.Photos().isEmpty()) << c.name;
    }
    CProjectStore store;
    CDeliveryXmlFile reader;
    // A path where no file exists is refused in the same way as a bad file.
    EXPECT_EQ(reader.ReadPhotoXml(&store, TestSandbox::NewFolder("none") + "PHOTO.XML"), 0);
    // An index whose photo index is missing.
    const QString folder = TestSandbox::NewFolder("index");
    // The index itself is well formed here, but without the photo list that belongs to it the read
    // as a whole fails.
    WriteAll(folder + "INDEX_C.XML", "<?xml version=\"1.0\"?><constdata></constdata>");
    EXPECT_EQ(reader.ReadPhotoXml(&store, folder + "INDEX_C.XML"), 0);
}

TEST(DeliveryXmlFile, AReadThatFailsSaysWhichFileWhereAndWhy)
{
    struct Case
    {
        const char* name;
        const char* text;
        qint64 line;
        const char* reason;
    };
    const Case cases[] = {
        {"empty.xml", "", 1, "ファイルが途中で終わっています。"},
        {"cut.xml", "<?xml version=\"1.0\"?>\n<photodata>\n<写真情報>", 3,
         "ファイルが途中で終わっています。"},
        {"other-root.xml", "<?xml version=\"1.0\"?>\n<constdata></constdata>", 2,
         "最上位の要素が「photodata」ではありません。"},
        {"drawing-at-top.xml", "<?xml version=\"1.0\"?>\n<photodata>\n\n<付加情報></付加情報></photodata>", 4,
         "「付加情報」の要素が正しい位置にありません。"},
        {"photo-in-photo.xml", "<?xml version=\"1.0\"?><photodata><写真情報>\n<写真情報>", 2,
         "「写真情報」の要素が正しい位置にありません。"},
    };
    for (const Case& c : cases) {
        const QString path = TestSandbox::NewFolder("why") + c.name;
        WriteAll(path, Sjis::Encode(QString::fromUtf8(c.text)));
        CDeliveryXmlReader reader;
        // The reader is used directly here, without a store; the result carries the error and the
        // records together.
        const DeliveryXmlContent read = reader.Read(path);
        EXPECT_EQ(read.error.file, path) << c.name;
        EXPECT_EQ(read.error.line, c.line) << c.name;
        EXPECT_EQ(read.error.reason, QString::fromUtf8(c.reason)) << c.name;
        EXPECT_TRUE(read.photos.isEmpty()) << c.name;
    }
    const QString broken = TestSandbox::NewFolder("why") + "broken.xml";
    // The end tag does not match the open element, which is a fault of the XML itself and not of
    // the place of a record.
    WriteAll(broken, "<?xml version=\"1.0\"?>\n<photodata><a></b></photodata>");
    CDeliveryXmlReader reader;
    DeliveryXmlContent read = reader.Read(broken);
    EXPECT_EQ(read.error.line, 2);
    // Only the beginning is compared, so the details after it may be worded differently.
    EXPECT_TRUE(read.error.reason.startsWith(QStringLiteral("XMLの書式が正しくありません")))
        << qPrintable(read.error.reason);
    // The full text is the path in the system's own notation, a line break, the line number and
    // then the reason.
    EXPECT_EQ(read.error.Text(), QDir::toNativeSeparators(broken) + "\n2行目: " + read.error.reason);

    // A missing file has no line; an index names the photo index it could not read.
    const QString folder = TestSandbox::NewFolder("why-index");
    read = reader.Read(folder + "PHOTO.XML");
    EXPECT_EQ(read.error.line, 0);
    EXPECT_EQ(read.error.Reason(), QStringLiteral("ファイルがありません。"));
    WriteAll(folder + "INDEX_C.XML", "<?xml version=\"1.0\"?><constdata></constdata>");
    read = reader.Read(folder + "INDEX_C.XML");
    // The index was found and read, so the error names the photo list that was looked for below
    // it.
    EXPECT_EQ(read.error.file, folder + "PHOTO/PHOTO.XML");

    // Read as plain values: the information and the records, with no store behind them.
    QDir().mkpath(folder + "PHOTO");
    WriteAll(
        folder + "PHOTO/PHOTO.XML",
        Sjis::Encode(QStringLiteral("<?xml version=\"1.0\"?><photodata><基礎情報><工事名称>〜橋</工事名称>"
                                    "</基礎情報><写真情報><写真ファイル名>P0000001.JPG</写真ファイル名>"
                                    "</写真情報></photodata>")));
    // The same index as before; now that the photo list exists, the read succeeds.
    read = reader.Read(folder + "INDEX_C.XML");
    EXPECT_FALSE(read.error.IsSet()) << qPrintable(read.error.Text());
    ASSERT_EQ(read.photos.size(), 1);
    EXPECT_EQ(read.photos[0].FileName, QStringLiteral("P0000001.JPG"));
    EXPECT_EQ(read.info.PhotoCount, 1);
    // The archive is named after the folder that holds the index. The path is cleaned first
    // because the file name part of a path ending in a slash is empty.
    EXPECT_EQ(read.archive, QFileInfo(QDir::cleanPath(folder)).fileName());
}

// Photo and drawing names from the XML must be plain file names. Parent and current folder,
// subfolders, backslashes, a drive prefix, an absolute path and an empty name are each left out,
// while the rest of the file is still read.
TEST(DeliveryXmlFile, RefusesNamesThatLeaveTheirFolder)
{
    const char* names[] = {"../P0000001.JPG", "..",      ".",           "PIC/P0000001.JPG",
                           "..\\..\\x.jpg",   "C:x.jpg", "/etc/passwd", ""};
    QString body;
    for (const char* name : names) {
        // Escapes the name for use inside an element, so that the reader gets exactly the text in
        // the table.
        body += QStringLiteral("<写真情報><写真ファイル情報><写真ファイル名>%1</写真ファイル名></"
                               "写真ファイル情報></写真情報>")
                    .arg(QString::fromUtf8(name).toHtmlEscaped());
    }
    // A record with a good photo name, one refused drawing and one good one: only the refused
    // drawing may go, and the photo keeps the other.
    body += QStringLiteral(
        "<写真情報><写真ファイル情報><写真ファイル名>P0000001.JPG</写真ファイル名></写真ファイル情報>"
        "<付加情報><参考図ファイル名>../D0000001.JPG</参考図ファイル名></付加情報>"
        "<付加情報><参考図ファイル名>D0000002.JPG</参考図ファイル名></付加情報></写真情報>");
    const QString folder = TestSandbox::NewFolder("traversal");
    WriteAll(folder + "PHOTO.XML",
             Sjis::Encode("<?xml version=\"1.0\"?><photodata>" + body + "</photodata>"));

    CMsgRecorder messages;
    CProjectStore store;
    CDeliveryXmlFile reader;
    ASSERT_EQ(reader.ReadPhotoXml(&store, folder + "PHOTO.XML"), 1);
    ASSERT_EQ(store.Photos().size(), 1);
    EXPECT_EQ(store.Photos()[0].FileName, QStringLiteral("P0000001.JPG"));
    ASSERT_EQ(store.Photos()[0].Refs.size(), 1);
    EXPECT_EQ(store.Photos()[0].Refs[0].FileNameAdd, QStringLiteral("D0000002.JPG"));
    // The eight photo names above, the empty one included, and the one drawing name make nine.
    EXPECT_EQ(reader.m_refusedNames.size(), int(std::size(names)) + 1);
    // The reader shows nothing: the read hands the caller one warning naming what it left out.
    EXPECT_EQ(messages.Count(), 0);
    const CoreErrors warnings = reader.Read(folder + "PHOTO.XML").Warnings();
    // One warning lists the refused names together, so a medium with many of them does not give a
    // long row of messages.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].Text().contains("../D0000001.JPG"));
}

// The photo list of a medium whose photos each have one drawing: P1 with D1, P2 with D2.
QByteArray TwoPhotoXml()
{
    QString body;
    // The number fills both places of %1, so each photo is paired with the drawing of the same
    // number.
    for (int n = 1; n <= 2; ++n)
        body += QStringLiteral(
                    "<写真情報><写真ファイル情報><写真ファイル名>P%1.JPG</写真ファイル名></写真ファイル情報>"
                    "<付加情報><参考図ファイル名>D%1.JPG</参考図ファイル名></付加情報></写真情報>")
                    .arg(n);
    return Sjis::Encode("<?xml version=\"1.0\"?><photodata>" + body + "</photodata>");
}

// A medium may hold links; what they lead to is read only when it lies inside the medium. The viewer
// shows what this reader keeps, and the import copies only that.
TEST(DeliveryXmlFile, LinksLeadingOutOfTheMediumAreRefusedByName)
{
    // The pictures outside bear the same names as those on the medium. Through a linked folder
    // they would all be found, so a refusal can only come from where they lie and not from a file
    // that does not exist.
    const QString outside = TestSandbox::NewFolder("outside");
    for (const char* name : {"P1.JPG", "P2.JPG", "D1.JPG", "D2.JPG", "secret.jpg"})
        MakePicture(outside + name, 16, 16);
    enum Link
    {
        PicFolder,
        DraFolder,
        PhotoFile,
        DrawingFile,
        PhotoFileInside,
    };
    const struct
    {
        Link link;
        // When the photo folder leads outside, both photos go and their drawings with them, but
        // only the photos are named as refused. When just the drawings lead outside, the photos
        // stay and lose those drawings.
        QStringList photos;   // kept, with their drawings
        QStringList drawings; // kept
        QStringList refused;
    } cases[] = {
        {PicFolder, {}, {}, {"P1.JPG", "P2.JPG"}},
        {DraFolder, {"P1.JPG", "P2.JPG"}, {}, {"D1.JPG", "D2.JPG"}},
        {PhotoFile, {"P1.JPG"}, {"D1.JPG"}, {"P2.JPG"}},
        {DrawingFile, {"P1.JPG", "P2.JPG"}, {"D1.JPG"}, {"D2.JPG"}},
        {PhotoFileInside, {"P1.JPG", "P2.JPG"}, {"D1.JPG", "D2.JPG"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.link));
        const QString medium = TestSandbox::NewFolder("linked") + "PHOTO/";
        WriteAll(medium + "PHOTO.XML", TwoPhotoXml());
        QDir().mkpath(medium + "PIC");
        QDir().mkpath(medium + "DRA");
        // The folder that will become a link is left without pictures, since it is removed again
        // below.
        for (const char* name : {"P1.JPG", "P2.JPG"})
            if (c.link != PicFolder)
                MakePicture(medium + "PIC/" + name, 16, 16);
        for (const char* name : {"D1.JPG", "D2.JPG"})
            if (c.link != DraFolder)
                MakePicture(medium + "DRA/" + name, 16, 16);
        switch (c.link) {
        case PicFolder:
        case DraFolder: {
            const QString folder = medium + (c.link == PicFolder ? "PIC" : "DRA");
            // A link cannot be made where something already exists, so the real folder has to go
            // first; the single files below are removed for the same reason.
            ASSERT_TRUE(QDir(folder).removeRecursively());
            ASSERT_TRUE(QFile::link(outside, folder));
            break;
        }
        case PhotoFile:
            QFile::remove(medium + "PIC/P2.JPG");
            ASSERT_TRUE(QFile::link(outside + "secret.jpg", medium + "PIC/P2.JPG"));
            break;
        case DrawingFile:
            QFile::remove(medium + "DRA/D2.JPG");
            ASSERT_TRUE(QFile::link(outside + "secret.jpg", medium + "DRA/D2.JPG"));
            break;
        case PhotoFileInside:
            QFile::remove(medium + "PIC/P2.JPG");
            // This link stays within the medium, so the photo is kept under its own name and
            // nothing is refused.
            ASSERT_TRUE(QFile::link(medium + "PIC/P1.JPG", medium + "PIC/P2.JPG"));
            break;
        }
        CMsgRecorder messages;
        CProjectStore store;
        CDeliveryXmlFile reader;
        ASSERT_EQ(reader.ReadPhotoXml(&store, medium + "PHOTO.XML"), 1);
        QStringList photos, drawings;
        for (const _PHOTODATA& photo : std::as_const(store.Photos())) {
            photos << photo.FileName;
            for (const _PHOTOADD& drawing : photo.Refs)
                drawings << drawing.FileNameAdd;
        }
        EXPECT_EQ(photos, c.photos);
        EXPECT_EQ(drawings, c.drawings);
        EXPECT_EQ(reader.m_outsideNames, c.refused);
        // The counts follow the records that were kept and not those listed in the XML.
        EXPECT_EQ(store.m_info.PhotoCount, c.photos.size());
        EXPECT_EQ(store.m_info.RefCount, c.drawings.size());
        EXPECT_EQ(messages.Count(), 0);
        const DeliveryXmlContent read = reader.Read(medium + "PHOTO.XML");
        EXPECT_EQ(read.outsideNames, c.refused);
        const CoreErrors warnings = read.Warnings();
        // No warning at all when nothing was refused. The loop below then does not run either, so
        // last() is not called on an empty list.
        ASSERT_EQ(warnings.size(), c.refused.isEmpty() ? 0 : 1);
        for (const QString& name : c.refused)
            EXPECT_TRUE(warnings.last().Text().contains(name));
    }
}

// The XML still holds the names in capitals while the files on disk have small letters, so on a
// case-sensitive file system the reader has to look for the real names.
TEST(DeliveryXmlFile, ReadsAMediumCopiedWithLowerCaseNames)
{
    XmlProgramFolder program;
    Fixture fixture;
    CDeliveryXmlFile writer;
    const QString medium = TestSandbox::NewFolder("medium");
    ASSERT_TRUE(fixture.WriteMedium(writer, medium));

    // Every name in lower case, as some copying tools leave a CD's names.
    const QString copy = TestSandbox::NewFolder("lower");
    QDirIterator it(medium, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Only the part below the medium's folder is changed: PHOTO/PIC/P0000001.JPG becomes
        // photo/pic/p0000001.jpg. The sandbox path before it has to stay as it is.
        const QString target = copy + path.mid(medium.size()).toLower();
        QDir().mkpath(QFileInfo(target).absolutePath());
        ASSERT_TRUE(QFile::copy(path, target));
    }
    CProjectStore store;
    CDeliveryXmlFile reader;
    ASSERT_EQ(reader.ReadPhotoXml(&store, copy + "index_c.xml"), 1);
    // The folders are given as they are spelled on disk, so they can be opened directly.
    EXPECT_EQ(reader.m_photoDir, copy + "photo/pic/");
    EXPECT_EQ(reader.m_drawingDir, copy + "photo/dra/");
    ASSERT_EQ(store.Photos().size(), 3);
    EXPECT_EQ(store.m_info.ProjectName, fixture.store.m_info.ProjectName);
    for (const _PHOTODATA& photo : store.Photos()) {
        // Folder and record name are simply joined, as other code would do, so the record must
        // already carry the name the file has on disk.
        EXPECT_TRUE(QFileInfo(reader.m_photoDir + photo.FileName).isFile()) << qPrintable(photo.FileName);
        for (const _PHOTOADD& drawing : photo.Refs)
            EXPECT_TRUE(QFileInfo(reader.m_drawingDir + drawing.FileNameAdd).isFile());
    }
}

// A project's cached thumbnail may be reused only while its stored time and size still match the
// picture. Red entries are put in the project's cache, and the colour on the medium then tells
// which way was taken.
TEST(DeliveryXmlFile, TakesUnchangedThumbnailsFromTheProjectsCache)
{
    XmlProgramFolder program;
    Fixture fixture;
    // The project's list has cached P0000001.JPG as it is now, and P0000003.JPG before it changed.
    QImage marked(64, 64, QImage::Format_RGB32);
    marked.fill(Qt::red);
    {
        QZImageListFile projectCache;
        ASSERT_TRUE(projectCache.Open(fixture.projectFolder + "zorpmage.tmb", true, false));
        for (const char* name : {"P0000001.JPG", "P0000003.JPG"}) {
            QZImageListFileInfo key;
            ASSERT_TRUE(QZImageListFile::GetFileInfo(fixture.projectFolder + name, &key));
            // One byte more than the real size makes this entry look as if the picture had changed
            // since, so it has to be made afresh.
            if (QString(name) == "P0000003.JPG")
                key.fileSize += 1;
            // Both entries have the size the medium's thumbnail would have.
            const QSize size = CDeliveryXmlFile::MakeThumbnail(fixture.projectFolder + name).size();
            ASSERT_GE(projectCache.Add(-1, key, marked.scaled(size)), 0);
        }
        // Closed before the writer starts, so that it finds the finished cache in the project
        // folder.
        projectCache.Close();
    }
    CDeliveryXmlFile writer;
    const QString medium = TestSandbox::NewFolder("medium");
    ASSERT_TRUE(fixture.WriteMedium(writer, medium));

    QZImageListFile cache;
    ASSERT_TRUE(cache.Open(medium + "PHOTO/PIC/zorpmage.tmb", false, true));
    const struct
    {
        const char* name;
        bool fromProjectCache;
    } cases[] = {{"P0000001.JPG", true}, {"P0000003.JPG", false}};
    for (const auto& c : cases) {
        QZImageListFileInfo key;
        QImage thumbnail;
        ASSERT_TRUE(cache.ReadItem(cache.FindItem(c.name), &key, &thumbnail)) << c.name;
        // The pictures are blue with white lines. Their blue has a red part of 40, and white has a
        // blue part of 255, so neither can meet both limits; only the red entry does. Limits are
        // used instead of the exact colour to leave room for small changes in storing and scaling.
        const QColor centre = thumbnail.pixelColor(thumbnail.width() / 2, thumbnail.height() / 2);
        EXPECT_EQ(centre.red() > 200 && centre.blue() < 60, c.fromProjectCache) << c.name;
    }
}

// The medium's caches are written in the order of the photos, whatever the number of thumbnail workers
// and whether a thumbnail is decoded or taken from the project's cache: the same bytes every time.
TEST(DeliveryXmlFile, ThumbnailCacheIsTheSameWithOneOrManyWorkers)
{
    XmlProgramFolder program;
    Fixture fixture;
    // More photos than the writer keeps in flight, each with its own size.
    for (int i = 4; i <= 45; ++i) {
        const QString name = QString::asprintf("P%07d.JPG", i);
        // The width grows with the number, from 368 for photo 4 to 1065 for photo 45, so no two of
        // these pictures are alike and entries written in the wrong order would change the bytes.
        MakePicture(fixture.projectFolder + name, 300 + 17 * i, 200 + 9 * (i % 7));
        AppendPhotos(fixture.store, {Photo(name)});
    }
    {
        QZImageListFile projectCache;
        ASSERT_TRUE(projectCache.Open(fixture.projectFolder + "zorpmage.tmb", true, false));
        // Photos 5, 11, 17 and so on up to 41, seven in all, so cached and decoded thumbnails take
        // turns along the list.
        for (int i = 5; i <= 45; i += 6) {
            const QString name = QString::asprintf("P%07d.JPG", i);
            QZImageListFileInfo key;
            ASSERT_TRUE(QZImageListFile::GetFileInfo(fixture.projectFolder + name, &key));
            // Stores the very thumbnail the writer would make itself; the bytes on the medium
            // therefore must not depend on where it came from.
            ASSERT_GE(
                projectCache.Add(-1, key, CDeliveryXmlFile::MakeThumbnail(fixture.projectFolder + name)), 0);
        }
        projectCache.Close();
    }

    QByteArray golden;
    // One worker comes first because its result is the measure for the others; three after eight
    // also covers a pool that is made smaller again.
    for (int workers : {1, 8, 3}) {
        CThumbnailPool::Instance().SetWorkerCount(workers);
        CDeliveryXmlFile writer;
        const QString medium = TestSandbox::NewFolder("medium");
        ASSERT_TRUE(fixture.WriteMedium(writer, medium)) << workers;
        const QByteArray bytes = ReadXmlFile(medium + "PHOTO/PIC/zorpmage.tmb");
        if (golden.isEmpty()) {
            golden = bytes;
            QZImageListFile cache;
            ASSERT_TRUE(cache.Open(medium + "PHOTO/PIC/zorpmage.tmb", false, true));
            ASSERT_EQ(cache.GetCount(), int(fixture.store.Photos().size()));
            for (int i = 0; i < cache.GetCount(); ++i) {
                // The suffix comes from the project's name in capitals, which gives TIFF for the
                // second photo and JPG for the others. Entry 0 must be P0000001, entry 1 P0000002,
                // and so on in the order of the photos.
                const QString suffix = QFileInfo(fixture.store.Photos()[i].FileName).suffix().toUpper();
                EXPECT_EQ(cache.GetRecord(i).name, QString::asprintf("P%07d.", i + 1) + suffix) << i;
            }
        } else {
            EXPECT_EQ(bytes, golden) << workers << " workers";
        }
    }
    // The pool is shared through Instance, so the usual number of workers is set again for the
    // tests that follow.
    CThumbnailPool::Instance().SetWorkerCount(CThumbnailPool::DefaultWorkerCount());
}
