// Reading a delivery medium back into a project: a medium written by the output run comes back into the
// folders of its work-type levels with its drawings, a second import adds nothing, a copy with altered
// letter case reads the same, and names that would leave their folders are refused.

#include "apppaths.h"
#include "codec.h"
#include "deliveryimport.h"
#include "deliveryoutput.h"
#include "msgrecorder.h"
#include "projectstore.h"
#include "sandbox.h"
#include "settings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// The program folder with the shipped document types and the project template.
class ImportProgramFolder
{
public:
    // m_old is declared before m_dir, so the earlier value of TOVIK_APP_DIR is taken before
    // anything else happens. The instance has to stand first in a test: the projects opened after
    // it then live wholly within its lifetime.
    ImportProgramFolder() : m_old(qgetenv("TOVIK_APP_DIR")), m_dir(TestSandbox::NewFolder("program"))
    {
        // Asked for before the variable is switched below, so the templates come from the folder
        // that was in force until now and not from the new, still empty one.
        const QString shipped = AppPaths::ProgramDir();
        for (const char* name : {"PHOTO04.DTD", "INDE_C03.DTD"})
            QFile::copy(TestSandbox::SourceDir() + "data/" + name, m_dir + name);
        for (const QString& name : QDir(shipped).entryList({"*.mdb"}, QDir::Files))
            QFile::copy(shipped + name, m_dir + name);
        TestSandbox::SetEnv("TOVIK_APP_DIR", m_dir.toLocal8Bit());
    }
    // Locals are destroyed in reverse order, so a test's projects are gone before the earlier
    // program folder is put back for the next test.
    ~ImportProgramFolder() { TestSandbox::SetEnv("TOVIK_APP_DIR", m_old); }

private:
    QByteArray m_old;
    QString m_dir;
};

// Writes a one-coloured 96x64 JPEG and returns its path; the folder must end in '/', since the
// name is simply appended. The seed picks the hue: 1 gives 47, 2 gives 94, and 9 wraps to 63 (423
// % 360), so pictures of different seeds used here differ in content.
QString MakeImportJpeg(const QString& folder, const QString& name, int seed)
{
    QImage image(96, 64, QImage::Format_RGB32);
    image.fill(QColor::fromHsv((seed * 47) % 360, 120, 220));
    QDir().mkpath(folder);
    image.save(folder + name, "JPG", 90);
    return folder + name;
}

// A fresh project in a sandbox folder of its own, already open once the constructor ends. A test
// can hold a source and a target side by side, as their "lib" folders are requested separately.
struct OpenProject
{
    CProjectStore store;
    explicit OpenProject(const QString& name)
    {
        InitGlobalSettings();
        // Set after InitGlobalSettings, so that the initialisation cannot replace it, and before
        // the store is opened.
        g_appIni.AutoResize = 0;
        const QString folder = TestSandbox::MakeProjectFolder(
            TestSandbox::NewFolder("lib") + QStringLiteral("書庫/") + name + '/', name);
        // EXPECT and not ASSERT: a fatal assertion returns from the function, which googletest
        // does not allow in a constructor.
        EXPECT_FALSE(folder.isEmpty());
        EXPECT_TRUE(store.Open(folder, 1, 0));
    }
    // Callers append names directly, so they count on the path ending in '/'.
    QString Folder() const { return store.GetFolder(1); }
};

// Paths relative to the folder, with '/' between levels. The pattern is matched against the file
// name alone and, without QDir::CaseSensitive, ignores letter case. Hidden files are not listed.
QStringList FilesBelow(const QString& folder, const QString& pattern)
{
    QStringList names;
    QDirIterator it(folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(folder).relativeFilePath(it.next());
    // The iterator gives no fixed order; sorting lets callers compare with a literal list. The
    // order is by code unit, so "P0000003.JPG" comes before "工区1/...".
    names.sort();
    return names;
}

// A medium of three photos: two in 工区1/杭打ち/ (the first with a drawing), one in the project folder;
// its folder in *medium.
void WriteMedium(OpenProject& source, QString* medium)
{
    // The function returns void because it uses ASSERT; a failure here ends only this function,
    // which is why callers wrap it in ASSERT_NO_FATAL_FAILURE.
    const QString pictures = TestSandbox::NewFolder("pictures");
    const struct
    {
        const char* folder;
        const char* title;
    } photos[] = {{"工区1/杭打ち/", "杭打ち前"}, {"工区1/杭打ち/", "杭打ち後"}, {"", "全景"}};
    int n = 0;
    for (const auto& p : photos) {
        // Counts from 1 and serves as file name and seed alike: s1.jpg to s3.jpg, each in its own
        // colour.
        ++n;
        _PHOTODATA record;
        const int row =
            source.store.AddPhoto(MakeImportJpeg(pictures, QStringLiteral("s%1.jpg").arg(n), n),
                                  QString::fromUtf8(p.folder), 1, QStringLiteral("施工状況写真"), &record, 0);
        // Fatal, because the row is used as an index into Photos() next.
        ASSERT_GE(row, 0);
        // A copy of the store's record; changes to it reach the store only through the SavePhoto
        // and UpdatePhoto calls below.
        _PHOTODATA photo = source.store.Photos().at(row);
        photo.Title = QString::fromUtf8(p.title);
        photo.Submit = 1;
        source.store.SavePhoto(&photo);
        source.store.UpdatePhoto(row, photo);
        // One drawing in the whole medium, on the first photo: the counts of 1 in the tests below
        // rest on this.
        if (n == 1) {
            _PHOTOADD drawing;
            drawing.Title = QStringLiteral("配置図");
            EXPECT_GE(source.store.AddReference(MakeImportJpeg(pictures, "plan.jpg", 9),
                                                QString::fromUtf8(p.folder), row, &drawing),
                      0);
        }
    }
    const QString out = TestSandbox::NewFolder("out");
    CDeliveryOutput output;
    const QString root = source.Folder();
    // The work-type folder is passed before the project root. The tests expect the numbers in that
    // order: P0000001 and P0000002 for 工区1/杭打ち/, P0000003 for the root photo.
    const auto result =
        output.Run(&source.store, {root + QStringLiteral("工区1/杭打ち/"), root}, {out, false, 0}, {}, {});
    // Checked before *medium is set, so a failed output leaves the caller's string empty.
    ASSERT_EQ(result.status, CDeliveryOutput::Status::Done) << qPrintable(result.message);
    *medium = out + "Disk1/";
}

} // namespace

TEST(DeliveryImport, AWrittenMediumComesBackIntoItsFoldersWithItsDrawingsOnce)
{
    ImportProgramFolder program;
    OpenProject source(QStringLiteral("元工事"));
    QString medium;
    ASSERT_NO_FATAL_FAILURE(WriteMedium(source, &medium));
    OpenProject target(QStringLiteral("取込工事"));

    CMsgRecorder person;
    QList<int> steps;
    auto result =
        CDeliveryImport::Import(&target.store, medium + "INDEX_C.XML", 1, 0, [&](int done, int total) {
            steps << done;
            EXPECT_EQ(total, 3);
            return true;
        });
    ASSERT_TRUE(result.read);
    EXPECT_EQ(result.imported, 3);
    EXPECT_EQ(result.drawings, 1);
    EXPECT_TRUE(result.refused.isEmpty()) << qPrintable(result.refused.join('\n'));
    // Four calls for three photos: progress starts at 0 and ends at the total.
    EXPECT_EQ(steps, QList<int>({0, 1, 2, 3}));
    const QString root = target.Folder();
    EXPECT_EQ(FilesBelow(root, "P*.JPG"),
              QStringList({"P0000003.JPG", "工区1/杭打ち/P0000001.JPG", "工区1/杭打ち/P0000002.JPG"}));
    EXPECT_EQ(FilesBelow(root, "D*.JPG"), QStringList({"工区1/杭打ち/D0000001.JPG"}));
    QStringList titles;
    // One line per photo as title|work type|category|number of drawings. WorkType holds only the
    // first folder level: a photo in 工区1/杭打ち/ shows 工区1. The three strings are filled in one pass;
    // the number then takes the remaining %4.
    for (const _PHOTODATA& photo : target.store.Photos())
        titles << QStringLiteral("%1|%2|%3|%4")
                      .arg(photo.Title, photo.WorkType, photo.Category)
                      .arg(photo.Refs.size());
    titles.sort();
    // Sorted by code unit, so 全景 leads and 杭打ち前 precedes 杭打ち後, whatever order the store holds them
    // in.
    EXPECT_EQ(titles, QStringList({"全景||施工状況写真|0", "杭打ち前|工区1|施工状況写真|1",
                                   "杭打ち後|工区1|施工状況写真|0"}));

    // The same medium again: nothing is doubled, each photo is counted as kept already.
    result = CDeliveryImport::Import(&target.store, medium + "INDEX_C.XML", 1, 0, {});
    EXPECT_EQ(result.imported, 0);
    EXPECT_EQ(result.duplicates, 3);
    EXPECT_EQ(target.store.GetPhotoCount(), 3);
}

// A medium's picture that is no picture (noise under a photo's name) is named among the refused and
// leaves nothing in the project; the other photos come in.
TEST(DeliveryImport, APictureFileThatIsNoPictureIsRefusedAndLeavesNothing)
{
    ImportProgramFolder program;
    OpenProject source(QStringLiteral("雑音元工事"));
    QString medium;
    ASSERT_NO_FATAL_FAILURE(WriteMedium(source, &medium));
    const QString pictures = medium + "PHOTO/PIC/";
    // Sorted by name, so index 1 is the second photo, which has no drawing; the first photo and
    // its drawing stay intact.
    const QStringList onMedium = QDir(pictures).entryList({"*.JPG"}, QDir::Files, QDir::Name);
    ASSERT_EQ(onMedium.size(), 3);
    QFile noise(pictures + onMedium.at(1));
    ASSERT_TRUE(noise.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The same bytes on each run: 13, then 151 (7932 % 251), and so on. The remainder is at most
    // 250, so the byte 0xFF, with which every JPEG marker begins, never occurs and the file cannot
    // pass as a JPEG.
    for (int i = 0; i < 50000; ++i)
        noise.putChar(char((i * 7919 + 13) % 251));
    // Closing flushes the buffered bytes; the import must find the whole file on disk.
    noise.close();
    OpenProject target(QStringLiteral("雑音取込工事"));

    CMsgRecorder person;
    const auto result = CDeliveryImport::Import(&target.store, medium + "INDEX_C.XML", 1, 0, {});
    EXPECT_EQ(result.imported, 2);
    EXPECT_EQ(result.refused,
              QStringList{onMedium.at(1) + QStringLiteral(": 画像として読み込めないファイルです。")});
    EXPECT_EQ(person.Count(), 0);
    // Hidden files are included, so a leftover under a dot name would be counted too.
    QDirIterator it(target.Folder(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    int photoFiles = 0;
    while (it.hasNext()) {
        const QString name = QFileInfo(it.next()).fileName();
        // The project's own files do not count. The database is matched by prefix, which also
        // covers files that add a suffix to its name.
        if (name != QStringLiteral("TovikInfo.ini") && !name.startsWith(QStringLiteral("TovikPhoto.mdb")))
            ++photoFiles;
    }
    EXPECT_EQ(photoFiles, 2 + result.drawings);
}

TEST(DeliveryImport, ACopyWithLowerCaseNamesReadsTheSame)
{
    ImportProgramFolder program;
    OpenProject source(QStringLiteral("元工事2"));
    QString medium;
    ASSERT_NO_FATAL_FAILURE(WriteMedium(source, &medium));
    // Rename every file and folder of the medium to lower case, deepest first.
    QStringList paths;
    QDirIterator it(medium, QDir::AllEntries | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        paths << it.next();
    // A path is always longer than that of the folder it lies in, so contents come before their
    // folder: PHOTO/PIC/P0000001.JPG, then PHOTO/PIC, then PHOTO. Renaming a folder first would
    // make the collected paths below it stale.
    std::sort(paths.begin(), paths.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& path : paths) {
        const QFileInfo info(path);
        // Only the last part is lowered; the parents keep their letters until their own turn, so
        // the collected path is still valid here.
        QDir().rename(path, info.path() + '/' + info.fileName().toLower());
    }
    ASSERT_TRUE(QFileInfo::exists(medium + "photo/pic/p0000001.jpg"));
    OpenProject target(QStringLiteral("取込工事2"));
    // Starts from the photo list itself, not the index. Only names on disk were changed; the XML
    // text still says P0000001.JPG, so the files must be found regardless of letter case.
    const auto result = CDeliveryImport::Import(&target.store, medium + "photo/photo.xml", 0, 0, {});
    ASSERT_TRUE(result.read);
    EXPECT_EQ(result.imported, 3);
    EXPECT_EQ(result.drawings, 1);
}

TEST(DeliveryImport, LevelsAndNamesThatLeaveTheirFoldersAreRefused)
{
    // Both folders are just text for Plan; the test creates neither.
    const QString photoDir = QStringLiteral("/media/disk/PHOTO/PIC/");
    const QString drawingDir = QStringLiteral("/media/disk/PHOTO/DRA/");
    const struct
    {
        const char* type;
        const char* kind;
        const char* file;
        const char* drawing;
        const char* subFolder; // null: refused
    } cases[] = {
        {"工区1", "杭", "P0000001.JPG", nullptr, "工区1/杭/"},
        {"", "杭", "P0000001.JPG", nullptr, ""}, // levels stop at the first empty one
        {"..", "", "P0000001.JPG", nullptr, nullptr},
        {".", "", "P0000001.JPG", nullptr, nullptr},
        {"工区1", "../..", "P0000001.JPG", nullptr, nullptr},
        {"a/b", "", "P0000001.JPG", nullptr, nullptr},
        {"a\\b", "", "P0000001.JPG", nullptr, nullptr},
        {"工区1", "", "../../etc/passwd", nullptr, nullptr},
        {"工区1", "", "..", nullptr, nullptr},
        {"工区1", "", "sub/P0000001.JPG", nullptr, nullptr},
        {"工区1", "", "P0000001.JPG", "../PIC/P0000001.JPG", nullptr},
        {"工区1", "", "P0000001.JPG", "D0000001.JPG", "工区1/"},
    };
    for (const auto& c : cases) {
        _PHOTODATA record;
        record.WorkType = QString::fromUtf8(c.type);
        record.WorkKind = QString::fromUtf8(c.kind);
        record.FileName = QString::fromUtf8(c.file);
        if (c.drawing) {
            _PHOTOADD drawing;
            drawing.FileNameAdd = QString::fromUtf8(c.drawing);
            record.Refs = {drawing};
        }
        QStringList refused;
        const auto items = CDeliveryImport::Plan({record}, photoDir, drawingDir, &refused);
        // Tests the pointer, not the text: null means the record is refused, while "" is a valid
        // result, the project folder itself.
        if (c.subFolder) {
            ASSERT_EQ(items.size(), 1) << c.type << " " << c.kind << " " << c.file;
            EXPECT_EQ(items.first().subFolder, QString::fromUtf8(c.subFolder));
            EXPECT_EQ(items.first().source, photoDir + record.FileName);
            EXPECT_TRUE(refused.isEmpty());
        } else {
            EXPECT_TRUE(items.isEmpty()) << c.type << " " << c.kind << " " << c.file;
            // One entry per record, even when only its drawing is bad: "../PIC/P0000001.JPG" as a
            // drawing takes the photo with it, though the photo's own name is fine.
            EXPECT_EQ(refused.size(), 1);
        }
    }
}

TEST(DeliveryImport, ACraftedMediumWritesNothingOutsideTheProject)
{
    ImportProgramFolder program;
    OpenProject target(QStringLiteral("取込工事3"));
    const QString medium = TestSandbox::NewFolder("crafted");
    MakeImportJpeg(medium + "PHOTO/PIC/", "P0000001.JPG", 1);
    const QByteArray xml = Sjis::Encode(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<photodata DTD_version=\"04\">\r\n"
        "<写真情報><写真ファイル情報><写真ファイル名>P0000001.JPG</写真ファイル名></写真ファイル情報>"
        "<撮影工種区分><工種>..</工種><種別>..</種別><写真タイトル>上へ</写真タイトル></撮影工種区分></"
        "写真情報>\r\n"
        "<写真情報><写真ファイル情報><写真ファイル名>../PIC/P0000001.JPG</写真ファイル名></写真ファイル情報>"
        "<撮影工種区分><写真タイトル>名前</写真タイトル></撮影工種区分></写真情報>\r\n"
        "<写真情報><写真ファイル情報><写真ファイル名>P0000001.JPG</写真ファイル名></写真ファイル情報>"
        "<撮影工種区分><工種>正しい</工種><写真タイトル>通る</写真タイトル></撮影工種区分></写真情報>\r\n"
        "</photodata>\r\n"));
    QFile file(medium + "PHOTO/PHOTO.XML");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);
    file.close();
    // Two levels above the project is the "lib" folder that holds 書庫/, so a file climbing one or
    // two levels would appear in this listing.
    const QString outside = QFileInfo(target.Folder() + "../..").canonicalFilePath();
    const QStringList before = FilesBelow(outside, "*");

    CMsgRecorder person;
    const auto result = CDeliveryImport::Import(&target.store, medium + "PHOTO/PHOTO.XML", 1, 0, {});
    ASSERT_TRUE(result.read);
    EXPECT_EQ(result.imported, 1);
    // The first record climbs by its work type "..", the second by its file name. The third uses
    // the same picture as the first and still comes in, so a refusal does not block the file for
    // later records.
    EXPECT_EQ(result.refused.size(), 2) << qPrintable(result.refused.join('\n'));
    ASSERT_EQ(target.store.GetPhotoCount(), 1);
    EXPECT_EQ(target.store.Photos().first().Title, QStringLiteral("通る"));
    EXPECT_TRUE(QFileInfo(target.Folder() + QStringLiteral("正しい/P0000001.JPG")).isFile());
    // Outside the project folder nothing changed.
    QStringList after = FilesBelow(outside, "*");
    // The project's own files are taken out of both lists, since the import is meant to add some
    // there.
    after.removeIf([&](const QString& path) { return (outside + '/' + path).startsWith(target.Folder()); });
    QStringList expected = before;
    expected.removeIf(
        [&](const QString& path) { return (outside + '/' + path).startsWith(target.Folder()); });
    EXPECT_EQ(after, expected);
}

TEST(DeliveryImport, AMediumWithARecordOutOfPlaceIsRefusedWhole)
{
    ImportProgramFolder program;
    OpenProject target(QStringLiteral("取込工事4"));
    const QString medium = TestSandbox::NewFolder("misplaced");
    // Both named files exist, so the refusal comes from the XML's structure and not from a missing
    // picture.
    MakeImportJpeg(medium + "PHOTO/PIC/", "P0000001.JPG", 1);
    MakeImportJpeg(medium + "PHOTO/DRA/", "D0000001.JPG", 2);
    // A photo inside a drawing: the inner photo has no name, so it is dropped before its drawing ends.
    const QByteArray xml = Sjis::Encode(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<photodata DTD_version=\"04\">\r\n"
        "<写真情報><写真ファイル情報><写真ファイル名>P0000001.JPG</写真ファイル名></写真ファイル情報>"
        "<付加情報><写真情報></写真情報><参考図ファイル名>D0000001.JPG</参考図ファイル名></付加情報>"
        "</写真情報>\r\n</photodata>\r\n"));
    QFile file(medium + "PHOTO/PHOTO.XML");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(xml);
    file.close();

    CMsgRecorder person;
    const auto result = CDeliveryImport::Import(&target.store, medium + "PHOTO/PHOTO.XML", 1, 0, {});
    // The outer photo is well named, yet it is not imported either: the misplaced record makes the
    // whole read fail.
    EXPECT_FALSE(result.read);
    EXPECT_EQ(result.imported, 0);
    EXPECT_EQ(target.store.GetPhotoCount(), 0);
    EXPECT_TRUE(FilesBelow(target.Folder(), "P*").isEmpty());
}

// A medium whose PIC folder is a link to a folder elsewhere: the XML names pictures that really lie
// outside the medium; none of them is copied, each is named.
TEST(DeliveryImport, APictureFolderLinkedOutOfTheMediumCopiesNothing)
{
    ImportProgramFolder program;
    OpenProject target(QStringLiteral("取込工事5"));
    const QString outside = TestSandbox::NewFolder("elsewhere");
    MakeImportJpeg(outside, "P0000001.JPG", 3);
    const QString medium = TestSandbox::NewFolder("linkedpic") + "PHOTO/";
    // The folder has to exist before the link can be made inside it.
    QDir().mkpath(medium);
    ASSERT_TRUE(QFile::link(outside, medium + "PIC"));
    QFile file(medium + "PHOTO.XML");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Here the declaration names no encoding although the bytes are Shift_JIS; the read must
    // succeed all the same.
    file.write(Sjis::Encode(QStringLiteral(
        "<?xml version=\"1.0\"?><photodata><写真情報><写真ファイル情報><写真ファイル名>P0000001.JPG"
        "</写真ファイル名></写真ファイル情報></写真情報></photodata>")));
    file.close();

    CMsgRecorder person;
    const auto result = CDeliveryImport::Import(&target.store, medium + "PHOTO.XML", 1, 0, {});
    // A link leading outside is no read error: the read counts as good and the name is reported
    // among those left out.
    ASSERT_TRUE(result.read);
    EXPECT_EQ(result.imported, 0);
    ASSERT_EQ(result.refused.size(), 1);
    EXPECT_TRUE(result.refused.first().startsWith("P0000001.JPG")) << qPrintable(result.refused.first());
    // The reader's warning comes back for the window to show; nothing was shown during the import.
    ASSERT_EQ(result.warnings.size(), 1);
    EXPECT_TRUE(result.warnings.first().Text().contains("P0000001.JPG"));
    EXPECT_EQ(person.Count(), 0);
    EXPECT_EQ(target.store.GetPhotoCount(), 0);
    EXPECT_TRUE(FilesBelow(target.Folder(), "P*").isEmpty());
}
