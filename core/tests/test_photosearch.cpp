/*
 * Checks photo search at three levels: one photo against a set of conditions, the list of earlier
 * search texts, and whole searches over a project's records or a plain folder. Small factory
 * functions return closures that write one value and its mode into a PhotoSearchConditions, so the
 * tests can list searches as table rows. The first fixture pairs hand-made records with real image
 * files, since some conditions read the record and others the file. The second opens a project
 * with photos in nested folders and passes its store to PhotoSearch::Run.
 */
#include "datetime.h"
#include "imagefixtures.h"
#include "photosearch.h"
#include "projecttest.h"
#include "sampleproject.h"
#include "storeedit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <set>

namespace {

// Call this after the last write to the file, because a later write would set the time to now
// again. A failed ASSERT leaves this helper but not its caller.
void SetModified(const QString& path, const QDateTime& when)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
}

// Three photos on disk with their records: A is known in every field, B in most, C in none but its name.
class SearchConditionsTest : public ::testing::Test
{
protected:
    // The order matters: images first, then Exif, then the modification times, since adding Exif
    // changes the file and would undo a time set earlier.
    void SetUp() override
    {
        folder = TestSandbox::NewFolder(QStringLiteral("photos"));
        const QString names[] = {QStringLiteral("P0000001.JPG"), QStringLiteral("P0000002.JPG"),
                                 QStringLiteral("p0000003.jpg")};
        for (int i = 0; i < 3; ++i) {
            paths[i] = folder + names[i];
            ASSERT_TRUE(ProjectFixture::WriteImage(paths[i], 32, 24));
            records[i].FileName = names[i];
        }
        // The camera goes into the files and not into the records, so a camera condition can be
        // met only by reading the file at the subject's path. C gets no camera.
        Fixtures::WriteExif(paths[0], {{"Exif.Image.Model", "Canon EOS 5D"}});
        Fixtures::WriteExif(paths[1], {{"Exif.Image.Model", "NIKON D70"}});
        records[0].Title = QStringLiteral("基礎配筋状況");
        records[0].Situation = QStringLiteral("鉄筋 D13 ピッチ確認");
        records[0].Place = QStringLiteral("東京都港区");
        // Exactly the limit of two table rows: Size(150, AtLeast) takes A and Size(150, Below)
        // leaves it out.
        records[0].filesize = 150 * 1024;
        records[0].ShotDate = TestDate(2005, 4, 1, 9, 0);
        records[1].Title = QStringLiteral("型枠組立");
        records[1].Place = QStringLiteral("大阪府");
        records[1].filesize = 50 * 1024;
        // One minute before 1 April, while A was shot at 9:00 on that day, so the two lie on
        // either side of the day used as the limit.
        records[1].ShotDate = TestDate(2005, 3, 31, 23, 59);
        SetModified(paths[0], QDateTime(QDate(2006, 1, 10), QTime(12, 0)));
        SetModified(paths[1], QDateTime(QDate(2004, 5, 1), QTime(12, 0)));
        SetModified(paths[2], QDateTime(QDate(2007, 8, 2), QTime(12, 0)));
    }

    // The letters of the photos that meet the conditions.
    QString Found(const PhotoSearchConditions& c)
    {
        QString found;
        for (int i = 0; i < 3; ++i) {
            PhotoSearch::Subject subject;
            subject.record = &records[i];
            subject.path = paths[i];
            if (PhotoSearch::Matches(subject, c))
                found += QChar('A' + i);
        }
        return found;
    }

    QString folder;
    QString paths[3];
    _PHOTODATA records[3];
};

using Condition = std::function<void(PhotoSearchConditions&)>;

// The closure captures the pointer and not the characters, so pass a string that outlives it, such
// as a literal. Text and mode are set together because a text without its mode doesn't count as a
// condition.
Condition Text(int field, const char* text, int mode)
{
    return [=](PhotoSearchConditions& c) {
        c.text[field] = QString::fromUtf8(text);
        c.textMode[field] = mode;
    };
}

// The limit is given in KB and stored in bytes to match the record's filesize: Size(100, Below)
// sets 102400, which B with 51200 meets and A with 153600 doesn't.
Condition Size(quint32 kb, int mode)
{
    return [=](PhotoSearchConditions& c) {
        c.sizeLimit = kb * 1024;
        c.sizeMode = mode;
    };
}

Condition Shot(SYSTEMTIME date, int mode)
{
    return [=](PhotoSearchConditions& c) {
        c.shotDate = date;
        c.shotMode = mode;
    };
}

// Tested against the modification time of the file and not a field of the record. That is why C,
// whose record holds just a name, still meets "on or after 2006-01-01" with its file time in 2007.
Condition Update(SYSTEMTIME date, int mode)
{
    return [=](PhotoSearchConditions& c) {
        c.updateDate = date;
        c.updateMode = mode;
    };
}

using C = PhotoSearchConditions;

} // namespace

// Each row sets a single condition, so a wrong result points to one field and mode. 配筋 stands
// inside A's title 基礎配筋状況, so Partial finds it and Prefix doesn't.
TEST_F(SearchConditionsTest, EachConditionInBothModes)
{
    const struct
    {
        const char* name;
        Condition setup;
        const char* found;
    } cases[] = {
        {"file prefix ignores case", Text(C::FileName, "p00000", C::Prefix), "ABC"},
        {"file prefix is the start only", Text(C::FileName, "0000", C::Prefix), ""},
        {"file partial", Text(C::FileName, "03.JP", C::Partial), "C"},
        {"title prefix", Text(C::Title, "基礎", C::Prefix), "A"},
        {"title prefix not inside", Text(C::Title, "配筋", C::Prefix), ""},
        {"title partial", Text(C::Title, "配筋", C::Partial), "A"},
        {"camera prefix from Exif", Text(C::Camera, "canon", C::Prefix), "A"},
        {"camera partial", Text(C::Camera, "D70", C::Partial), "B"},
        {"camera prefix not inside", Text(C::Camera, "EOS", C::Prefix), ""},
        {"comment is the situation", Text(C::Comment, "d13", C::Partial), "A"},
        {"comment prefix", Text(C::Comment, "鉄筋", C::Prefix), "A"},
        {"place prefix", Text(C::Place, "東京", C::Prefix), "A"},
        {"place partial", Text(C::Place, "阪", C::Partial), "B"},
        {"size below skips unknown size", Size(100, C::Below), "B"},
        {"size at least", Size(150, C::AtLeast), "A"},
        {"size below is strict", Size(150, C::Below), "B"},
        {"shot before skips unknown date", Shot(TestDate(2005, 4, 1), C::Below), "B"},
        {"shot on the day counts as on or after", Shot(TestDate(2005, 4, 1), C::AtLeast), "A"},
        {"update before from the file", Update(TestDate(2005, 1, 1), C::Below), "B"},
        {"update on or after from the file", Update(TestDate(2006, 1, 1), C::AtLeast), "AC"},
    };
    for (const auto& c : cases) {
        PhotoSearchConditions conditions;
        c.setup(conditions);
        // The count matters most for rows that expect nothing: with no condition set, Found would
        // return an empty string too and the row would pass without testing its condition.
        EXPECT_EQ(conditions.Count(), 1) << c.name;
        EXPECT_EQ(Found(conditions), QString::fromUtf8(c.found)) << c.name;
    }
}

// Canon and below 100 KB shows how the modes differ: A has the camera but 150 KB, B has the size
// but another camera, so "all" gives nothing and "any" gives AB.
TEST_F(SearchConditionsTest, AllOrAnyOfTheGivenConditions)
{
    const struct
    {
        const char* name;
        std::vector<Condition> setups;
        bool all;
        const char* found;
    } cases[] = {
        {"all: both hold",
         {Text(C::FileName, "P", C::Prefix), Text(C::Title, "組立", C::Partial)},
         true,
         "B"},
        {"any: the title alone",
         {Text(C::FileName, "X", C::Prefix), Text(C::Title, "組立", C::Partial)},
         false,
         "B"},
        {"all: camera and size disagree",
         {Text(C::Camera, "Canon", C::Prefix), Size(100, C::Below)},
         true,
         ""},
        {"any: camera or size", {Text(C::Camera, "Canon", C::Prefix), Size(100, C::Below)}, false, "AB"},
        {"any: file-only conditions",
         {Update(TestDate(2007, 1, 1), C::AtLeast), Text(C::Camera, "NIKON", C::Prefix)},
         false,
         "BC"},
        {"all: three of eight",
         {Text(C::Place, "東京", C::Prefix), Shot(TestDate(2005, 1, 1), C::AtLeast),
          Update(TestDate(2006, 1, 1), C::AtLeast)},
         true,
         "A"},
    };
    for (const auto& c : cases) {
        PhotoSearchConditions conditions;
        conditions.matchAll = c.all;
        for (const Condition& setup : c.setups)
            setup(conditions);
        EXPECT_EQ(conditions.Count(), int(c.setups.size())) << c.name;
        EXPECT_EQ(Found(conditions), QString::fromUtf8(c.found)) << c.name;
    }
    // Without any condition nothing is found, whichever the mode.
    PhotoSearchConditions none;
    none.text[C::Title] = QStringLiteral("基礎"); // a text without its mode is no condition
    EXPECT_EQ(none.Count(), 0);
    // The empty case needs its own rule: a plain check that all conditions hold would be true for
    // an empty set and return every photo.
    EXPECT_EQ(Found(none), QString());
    none.matchAll = false;
    EXPECT_EQ(Found(none), QString());
}

// The new text is trimmed and put first, and an older entry equal to it apart from case is
// dropped, so the latest spelling stays. Empty entries are removed on the way, and a blank text
// leaves the list as it was.
TEST(PhotoSearchHistory, NewestFirstWithoutDuplicatesAtMostFifteen)
{
    QStringList fifteen;
    for (int i = 1; i <= 15; ++i)
        fifteen << QStringLiteral("t%1").arg(i);
    // A new text pushes out the oldest entry, t15. Searching for T15 itself moves it to the front
    // instead, with t1 to t14 behind it, so the length stays at fifteen.
    QStringList afterNew = QStringList{QStringLiteral("new")} + fifteen.mid(0, 14);
    const struct
    {
        QStringList history;
        QString text;
        QStringList expected;
    } cases[] = {
        {{"ABC", "xyz"}, "abc", {"abc", "xyz"}},
        {{"xyz", "ABC"}, " abc ", {"abc", "xyz"}},
        {{"a", "", "b"}, "c", {"c", "a", "b"}},
        {{"a", "b"}, "  ", {"a", "b"}},
        {fifteen, "new", afterNew},
        {fifteen, "T15", QStringList{"T15"} + fifteen.mid(0, 14)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhotoSearch::UpdatedHistory(c.history, c.text), c.expected) << c.text.toStdString();
}

class PhotoSearchPlaceTest : public ProjectTest
{
protected:
    // Photos in 工区1, 工区1/基礎 and 工区2, each titled by its folder.
    void SetUp() override
    {
        OpenProject(QStringLiteral("検索工事"), QStringLiteral("src"), 1);
        const char* folders[] = {"工区1/", "工区1/基礎/", "工区2/", ""};
        for (const char* f : folders) {
            const QString rel = QString::fromUtf8(f);
            const int row = store.AddPhoto(source(QStringLiteral("s%1.jpg").arg(store.GetPhotoCount())), rel,
                                           1, QString(), nullptr, 0);
            ASSERT_GE(row, 0);
            // The title records the folder, so a result alone tells where its photo lies. The
            // prefix 写真 with its space is three characters long, which the mid(3) calls rely on.
            EditPhoto(store, row, [&](_PHOTODATA& p) { p.Title = QStringLiteral("写真 ") + rel; });
        }
    }

    static PhotoSearchConditions AnyPhoto()
    {
        // A search without conditions finds nothing, so this one uses the start that the titles
        // from SetUp share. What Run returns then depends on the place alone.
        PhotoSearchConditions c;
        c.text[C::Title] = QStringLiteral("写真");
        c.textMode[C::Title] = C::Prefix;
        return c;
    }

    std::set<QString> Titles(const QList<PhotoSearchResult>& results)
    {
        std::set<QString> titles;
        for (const PhotoSearchResult& r : results)
            titles.insert(r.record.Title.mid(3));
        return titles;
    }
};

// WholeProject ignores the folder given: the row with 工区2/ still expects the four photos.
// LibraryFolder takes the folder itself and goes below it only with subFolders, so an empty folder
// name without it leaves just the photo at the project's root.
TEST_F(PhotoSearchPlaceTest, PlaceAndSubFoldersLimitTheRecordsAndResultsCarryFullPaths)
{
    const struct
    {
        int place;
        const char* folder; // below the project folder
        bool subFolders;
        std::set<QString> titles;
    } cases[] = {
        {PhotoSearch::WholeProject, "", false, {"工区1/", "工区1/基礎/", "工区2/", ""}},
        {PhotoSearch::WholeProject, "工区2/", false, {"工区1/", "工区1/基礎/", "工区2/", ""}},
        {PhotoSearch::LibraryFolder, "工区1/", false, {"工区1/"}},
        {PhotoSearch::LibraryFolder, "工区1/", true, {"工区1/", "工区1/基礎/"}},
        {PhotoSearch::LibraryFolder, "", false, {""}},
        {PhotoSearch::LibraryFolder, "", true, {"工区1/", "工区1/基礎/", "工区2/", ""}},
        {PhotoSearch::LibraryFolder, "工区1/基礎/", true, {"工区1/基礎/"}},
    };
    for (const auto& c : cases) {
        const QString where = folder + QString::fromUtf8(c.folder);
        const QList<PhotoSearchResult> results =
            PhotoSearch::Run(&store, AnyPhoto(), c.place, where, c.subFolders);
        EXPECT_EQ(Titles(results), c.titles) << c.place << " " << c.folder << " " << c.subFolders;
        for (const PhotoSearchResult& r : results) {
            // The record keeps its own file name; the path is project folder + record folder + name.
            EXPECT_EQ(r.path, folder + r.record.Title.mid(3) + r.record.FileName);
            EXPECT_TRUE(QFileInfo::exists(r.path)) << r.path.toStdString();
        }
    }
    // A folder outside the project finds nothing.
    EXPECT_TRUE(PhotoSearch::Run(&store, AnyPhoto(), PhotoSearch::LibraryFolder, sources, true).isEmpty());
}

TEST_F(PhotoSearchPlaceTest, APhotoInTheBinIsFoundAtItsPathInTheBin)
{
    const int row = store.FindPhoto(store.Photos().at(0).FileName);
    ASSERT_TRUE(store.DeletePhoto(row, folder + QStringLiteral("工区1/"), 1, 0));
    const int binRow = store.FindPhoto(QStringLiteral("P0000001.JPG"));
    // The row serves just to learn whether the record outlives the deletion; if it doesn't, there
    // is nothing to search for.
    if (binRow < 0)
        GTEST_SKIP() << "deleted photos leave the project's records";
    const QList<PhotoSearchResult> results =
        PhotoSearch::Run(&store, AnyPhoto(), PhotoSearch::WholeProject, QString(), false);
    bool seen = false;
    for (const PhotoSearchResult& r : results) {
        EXPECT_TRUE(QFileInfo::exists(r.path)) << r.path.toStdString();
        // Without this flag the loop would also pass on an empty result or on the other photos
        // alone.
        seen = seen || r.record.FileName == QStringLiteral("P0000001.JPG");
    }
    EXPECT_TRUE(seen);
}

TEST_F(PhotoSearchPlaceTest, TheUnsortedPlaceScansPictureFilesOfTheFolder)
{
    const QString unsorted = TestSandbox::NewFolder(QStringLiteral("unsorted"));
    QDir().mkpath(unsorted + QStringLiteral("sub"));
    ASSERT_TRUE(ProjectFixture::WriteImage(unsorted + QStringLiteral("IMG_0001.JPG"), 40, 30));
    ASSERT_TRUE(ProjectFixture::WriteImage(unsorted + QStringLiteral("sub/IMG_0002.JPG"), 40, 30));
    ASSERT_TRUE(ProjectFixture::WriteImage(unsorted + QStringLiteral("sub/img_0003.png"), 40, 30));
    // Its name starts with IMG like the others, so the search for img must leave it out by its
    // file type.
    Fixtures::WriteAll(unsorted + QStringLiteral("IMG_0004.txt"), "IMG");
    // Of the pictures here this one alone gets a camera and a shot date, so the date row also
    // shows that pictures without a date are skipped.
    Fixtures::WriteExif(
        unsorted + QStringLiteral("sub/IMG_0002.JPG"),
        {{"Exif.Image.Model", "PENTAX Optio"}, {"Exif.Photo.DateTimeOriginal", "2004:07:01 10:00:00"}});

    // The empty result for Size(1, AtLeast) depends on the test pictures being smaller than 1024
    // bytes.
    const struct
    {
        Condition setup;
        bool subFolders;
        QStringList names;
    } cases[] = {
        {Text(C::FileName, "img", C::Prefix), false, {"IMG_0001.JPG"}},
        {Text(C::FileName, "img", C::Prefix), true, {"IMG_0001.JPG", "IMG_0002.JPG", "img_0003.png"}},
        {Text(C::Camera, "pentax", C::Prefix), true, {"IMG_0002.JPG"}},
        {Shot(TestDate(2005, 1, 1), C::Below), true, {"IMG_0002.JPG"}},
        {Size(1, C::AtLeast), true, {}},
        {Size(1000, C::Below), false, {"IMG_0001.JPG"}},
    };
    for (const auto& c : cases) {
        PhotoSearchConditions conditions;
        c.setup(conditions);
        const QList<PhotoSearchResult> results =
            PhotoSearch::Run(&store, conditions, PhotoSearch::UnsortedFolder, unsorted, c.subFolders);
        QStringList names;
        for (const PhotoSearchResult& r : results) {
            names << r.record.FileName;
            EXPECT_TRUE(r.path.startsWith(unsorted));
            EXPECT_TRUE(r.path.endsWith(r.record.FileName));
            EXPECT_EQ(r.record.filesize, QFileInfo(r.path).size());
        }
        // The names are sorted so that the scan order doesn't matter. The sort is case-sensitive
        // and puts IMG before img, the order the expected lists use.
        names.sort();
        EXPECT_EQ(names, c.names) << names.join(' ').toStdString();
    }
}
