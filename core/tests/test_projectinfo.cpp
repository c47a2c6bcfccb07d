// The project information file, the project's folders and its photo categories.

#include "apppaths.h"
#include "codec.h"
#include "msgrecorder.h"
#include "profilefile.h"
#include "projectfixture.h"
#include "projectstore.h"
#include "sandbox.h"

#include "sampleproject.h"
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace ProjectFixture;

namespace {

// These values and kFullInfoFile describe the same project line by line, so a change to one needs
// the same change in the other.
_TOVIKINFO fullInfo()
{
    _TOVIKINFO info;
    info.OrderYear = 2006;
    info.ProjectNo = QStringLiteral("H18-001");
    info.RiverRoute = QStringLiteral("国道1号");
    info.ProjectName = QStringLiteral("舗装補修工事");
    info.ProjectPlace = QStringLiteral("静岡県浜松市");
    info.StartDate = TestDate(2006, 4, 1);
    info.EndDate = TestDate(2007, 3, 0); // year and month only
    info.ClientClass1 = QStringLiteral("国土交通省");
    info.ClientClass2 = QStringLiteral("中部地方整備局");
    info.ClientClass3 = QStringLiteral("浜松河川国道事務所");
    info.ClientCode = QStringLiteral("12345678");
    info.Contractor = QStringLiteral("株式会社ブレヴァニクス建設");
    info.ContractorCode = QStringLiteral("C-99");
    info.RegistrationNo = QStringLiteral("0123456789");
    // The value contains an equals sign and a semicolon. The reader has to split the line at its
    // first equals sign and must not take the semicolon for the start of a comment.
    info.Remarks = QStringLiteral("備考=等号;セミコロン");
    info.ProjectField = QStringLiteral("道路");
    info.ProjectIndustry = QStringLiteral("舗装工事");
    info.WorkType = QStringLiteral("舗装工");
    info.WorkMethod = QStringLiteral("切削オーバーレイ");
    info.AddressCode = QStringLiteral("22130");
    info.ProjectContent = QStringLiteral("延長1.2km");
    info.WestLon = QStringLiteral("1374300");
    info.EastLon = QStringLiteral("1374500");
    info.NorthLat = QStringLiteral("0344500");
    info.SouthLat = QStringLiteral("0344300");
    // The file holds this number in decimal: 0x00FF8000 is written as 16744448.
    info.SpineColor = 0x00FF8000;
    info.StandardName = QStringLiteral("デジタル写真管理情報基準（案）平成18年1月");
    info.StandardCode = QStringLiteral("土木200601-01");
    return info;
}

// The order of the keys, the CR LF line ends and the blank line between the sections all belong to
// the expected result. The literal is UTF-8 and is encoded as CP932 before it is compared. Both
// counts are 0 because the store that writes the file has no photos loaded.
const char kFullInfoFile[] = "[工事情報]\r\n"
                             "発注年度=2006\r\n"
                             "工事番号=H18-001\r\n"
                             "河川路線名=国道1号\r\n"
                             "工事名称=舗装補修工事\r\n"
                             "工事箇所=静岡県浜松市\r\n"
                             "工期開始日=2006-04-01\r\n"
                             "工期終了日=2007-03\r\n"
                             "大分類=国土交通省\r\n"
                             "中分類=中部地方整備局\r\n"
                             "小分類=浜松河川国道事務所\r\n"
                             "発注者コード=12345678\r\n"
                             "請負者=株式会社ブレヴァニクス建設\r\n"
                             "請負者コード=C-99\r\n"
                             "工事実績システム登録番号=0123456789\r\n"
                             "備考=備考=等号;セミコロン\r\n"
                             "写真枚数=0\r\n"
                             "参考図数=0\r\n"
                             "色=16744448\r\n"
                             "工事分野=道路\r\n"
                             "工事業種=舗装工事\r\n"
                             "工種=舗装工\r\n"
                             "工法型式=切削オーバーレイ\r\n"
                             "住所コード=22130\r\n"
                             "工事内容=延長1.2km\r\n"
                             "西側境界座標経度=1374300\r\n"
                             "東側境界座標経度=1374500\r\n"
                             "北側境界座標緯度=0344500\r\n"
                             "南側境界座標緯度=0344300\r\n"
                             "\r\n"
                             "[基礎情報]\r\n"
                             "基準名=デジタル写真管理情報基準（案）平成18年1月\r\n"
                             "適用要領基準=土木200601-01\r\n";

// Replaces the whole file, as WriteOnly truncates it. The text is encoded as the information file
// is, so the tests can plant content that the store would not write itself.
void writeSjisFile(const QString& path, const QString& text)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Sjis::Encode(text));
}

// The path ends in a slash; the tests chop it off to get the bare folder name or a neighbour that
// begins with the same letters.
QString unsortedRoot()
{
    return AppPaths::DefaultDataRoot() + QStringLiteral("未整理/");
}

} // namespace

// The file is compared as bytes, so a changed key order, line end or encoding fails even if the
// values still read back equal.
TEST(ProjectInfo, WritesTheFileByteForByteAndReadsItBack)
{
    const QString folder = TestSandbox::NewFolder();
    CProjectStore store;
    _TOVIKINFO info = fullInfo();
    ASSERT_TRUE(store.WriteInfoFile(folder, &info));
    EXPECT_EQ(ReadFile(folder + kInfoFileName), Sjis::Encode(QString::fromUtf8(kFullInfoFile)));
    // A block other than the store's own is copied into it.
    EXPECT_EQ(store.m_info, info);

    _TOVIKINFO back;
    ASSERT_TRUE(CProjectStore::ReadInfoFile(folder + kInfoFileName, &back));
    // The whole block is compared first; the two checks after it spell out the partial end date,
    // where the month is kept and the day is 0.
    EXPECT_EQ(back, info);
    EXPECT_EQ(back.EndDate.wDay, 0);
    EXPECT_EQ(back.EndDate.wMonth, 3);

    // Writing again over the existing file changes nothing.
    ASSERT_TRUE(store.WriteInfoFile(folder, &back));
    EXPECT_EQ(ReadFile(folder + kInfoFileName), Sjis::Encode(QString::fromUtf8(kFullInfoFile)));

    // A file written before the registration number had a key reads it as empty, the rest unchanged.
    QString older = QString::fromUtf8(kFullInfoFile);
    // The removed text must match its line in kFullInfoFile exactly. If it matched nothing, the
    // number would still be read and the comparison below would fail.
    older.remove(QStringLiteral("工事実績システム登録番号=0123456789\r\n"));
    writeSjisFile(folder + kInfoFileName, older);
    // The block still holds the registration number from the earlier read, so the reader has to
    // clear a field whose key is absent and not leave it alone.
    ASSERT_TRUE(CProjectStore::ReadInfoFile(folder + kInfoFileName, &back));
    _TOVIKINFO withoutNumber = info;
    withoutNumber.RegistrationNo.clear();
    EXPECT_EQ(back, withoutNumber);
}

TEST(ProjectInfo, DatesOutsideTheirRangeAreWrittenEmptyAndReadAsNoDate)
{
    // Years from 1900 to 2100 are accepted with both ends included, and a day of 0 leaves the day
    // out of the text. An empty text marks a date that is not written.
    struct Case
    {
        SYSTEMTIME date;
        const char* text;
    } cases[] = {
        {TestDate(1900, 1, 1), "1900-01-01"}, {TestDate(2100, 12, 31), "2100-12-31"},
        {TestDate(2006, 5, 0), "2006-05"},    {TestDate(1899, 12, 31), ""},
        {TestDate(2101, 1, 1), ""},           {TestDate(2006, 13, 1), ""},
        {TestDate(2006, 0, 1), ""},           {SYSTEMTIME(), ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CProjectStore::FormatDate(c.date), QString::fromUtf8(c.text)) << c.text;
        // A folder of its own for each case keeps a date written earlier from being read in place
        // of an empty one.
        const QString folder = TestSandbox::NewFolder();
        CProjectStore store;
        _TOVIKINFO info = fullInfo();
        info.StartDate = c.date;
        ASSERT_TRUE(store.WriteInfoFile(folder, &info));
        _TOVIKINFO back;
        ASSERT_TRUE(CProjectStore::ReadInfoFile(folder + kInfoFileName, &back));
        // An empty text begins with its terminating zero, so the condition is false and a date of
        // all zeros is expected back.
        const SYSTEMTIME expected = *c.text ? c.date : SYSTEMTIME();
        EXPECT_EQ(back.StartDate.wYear, expected.wYear) << c.text;
        EXPECT_EQ(back.StartDate.wMonth, expected.wMonth) << c.text;
        EXPECT_EQ(back.StartDate.wDay, expected.wDay) << c.text;
    }
}

TEST(ProjectInfo, ReadsDefaultsAndCutsTextsToTheirCapsInCp932Bytes)
{
    const QString folder = TestSandbox::NewFolder();
    const QString path = folder + kInfoFileName;
    // The sections stand in the opposite order from the one the store writes, which must not
    // matter. The first argument is 40 characters of two bytes each, 80 bytes for a cap of 64. The
    // second fills 32 bytes exactly, and the x after it is the byte that gets cut.
    writeSjisFile(path, QStringLiteral("[基礎情報]\r\n基準名=\r\n[工事情報]\r\n工事名称=現場A\r\n"
                                       "工事番号=%1\r\n住所コード=ああああああ\r\n大分類=%2x\r\n"
                                       "工期開始日=2006/05/10\r\n工期終了日=2006-02-30\r\n発注年度=平成\r\n")
                            .arg(QString(40, QChar(0x3042)), QString(16, QChar(0x30A2))));
    _TOVIKINFO info;
    ASSERT_TRUE(CProjectStore::ReadInfoFile(path, &info));
    EXPECT_EQ(info.ProjectName, QStringLiteral("現場A"));
    EXPECT_EQ(info.ProjectNo, QString(32, QChar(0x3042)));    // 64 bytes
    EXPECT_EQ(info.AddressCode, QStringLiteral("ああああ"));  // 9 bytes cut to 8: no half character
    EXPECT_EQ(info.ClientClass1, QString(16, QChar(0x30A2))); // 33 bytes cut to 32
    EXPECT_EQ(info.StartDate.wYear, 2006);
    EXPECT_EQ(info.StartDate.wDay, 10);
    // An impossible day clears the whole date; it is not moved on into March.
    EXPECT_EQ(info.EndDate, SYSTEMTIME()); // 30 February
    // The year in the file is a word, which reads as the number 0.
    EXPECT_EQ(info.OrderYear, 0);
    // The file has no key for the colour or for the standard's code, while the key for the
    // standard's name is there with an empty value. Missing and empty both give the default.
    EXPECT_EQ(info.SpineColor, kDefaultSpineColor);
    EXPECT_EQ(info.StandardName, kDefaultStandardName);
    EXPECT_EQ(info.StandardCode, kDefaultStandardCode);
    EXPECT_FALSE(CProjectStore::ReadInfoFile(folder + "missing.ini", &info));
}

// The store takes library, archive and project folder from the path it is given, not from the
// project name inside the file. This test follows those parts through a rename and a close.
TEST(ProjectStore, OpensTheFolderItWasGivenAndSavesWhenModified)
{
    const QString lib = TestSandbox::NewFolder(QStringLiteral("写真管理"));
    const QString folder = MakeProject(lib, QStringLiteral("2006年"), QStringLiteral("別名フォルダ"));
    ASSERT_FALSE(folder.isEmpty());
    // 工事名称 differs from the folder's name: the store keeps to the folder it opened.
    writeSjisFile(folder + kInfoFileName, QStringLiteral("[工事情報]\r\n工事名称=正式名称\r\n"));
    CProjectStore store;
    // The path is passed without its final slash, yet GetFolder returns it with one, so callers
    // can append a file name directly.
    ASSERT_TRUE(store.Open(folder.chopped(1), true, true));
    EXPECT_TRUE(store.m_bLoaded);
    // The path is split from its end: the last part is the project, the one before it the archive,
    // and what remains, with its slash, the library root.
    EXPECT_EQ(store.m_szLibRoot, lib);
    EXPECT_EQ(store.m_szArchive, QStringLiteral("2006年"));
    EXPECT_EQ(store.GetFolder(true), folder);
    EXPECT_EQ(store.GetFolder(false), QStringLiteral("2006年/別名フォルダ/"));
    EXPECT_EQ(store.GetRecycleFolder(), folder + QStringLiteral("ごみ箱/"));
    EXPECT_TRUE(store.m_db.IsOpen());

    // The caller renames the folder to the new 工事名称 and tells the store.
    store.m_info.Remarks = QStringLiteral("変更");
    // Close writes the information file for a project marked as modified, which is how the changed
    // remark gets into the file read below.
    store.SetModified(true);
    ASSERT_TRUE(QDir().rename(folder, lib + QStringLiteral("2006年/正式名称")));
    // A name with path parts is ignored and the folder stays as it was, so the store cannot be led
    // out of its archive.
    store.SetFolderName(QStringLiteral("../elsewhere"));
    EXPECT_EQ(store.GetFolder(true), folder);
    store.SetFolderName(QStringLiteral("正式名称"));
    EXPECT_EQ(store.GetFolder(true), lib + QStringLiteral("2006年/正式名称/"));
    // Close must come after SetFolderName: the file is saved under the folder name the store holds
    // at that moment. The check for the old folder below shows that it was not created anew.
    store.Close();
    EXPECT_FALSE(store.m_bLoaded);
    EXPECT_FALSE(store.m_db.IsOpen());
    EXPECT_TRUE(store.GetFolder(true).isEmpty());
    _TOVIKINFO back;
    ASSERT_TRUE(CProjectStore::ReadInfoFile(lib + QStringLiteral("2006年/正式名称/") + kInfoFileName, &back));
    EXPECT_EQ(back.Remarks, QStringLiteral("変更"));
    EXPECT_FALSE(QFileInfo::exists(folder));
    // A store that was never opened has no database to ask and answers false.
    EXPECT_FALSE(CProjectStore().HasItemTable());
}

TEST(ProjectStore, RefusesMissingInformationAndNamesThatAreNoPlainFolderName)
{
    const QString lib = TestSandbox::NewFolder();
    CMsgRecorder recorder;
    CProjectStore store;
    // The last argument decides whether a missing project is reported. With true there is one
    // message; the second call passes false, leaves nothing to take, and the count stays at 1.
    EXPECT_FALSE(store.Open(lib + "archive/none", false, true));
    AppMsgBox(nullptr, store.TakeErrors()); // as the window that opens it shows them
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("指定の工事情報が存在しませんでした。"));
    EXPECT_EQ(recorder.Messages().last().type, MB_ICONEXCLAMATION);
    EXPECT_FALSE(store.Open(lib + "archive/none", false, false));
    AppMsgBox(nullptr, store.TakeErrors());
    EXPECT_EQ(recorder.Count(), 1);

    const QString folder = MakeProject(lib, "archive", "p");
    // The folder on disk is a valid one; it is the name inside the file that is refused. Empty
    // names, dot names and either kind of slash each stop the opening, with one message and with
    // the database left closed.
    for (const char* bad : {"", "..", ".", "../other", "a/b", "a\\b", "..\\..\\etc"}) {
        recorder.Clear();
        writeSjisFile(folder + kInfoFileName,
                      QStringLiteral("[工事情報]\r\n工事名称=%1\r\n").arg(QString::fromUtf8(bad)));
        EXPECT_FALSE(store.Open(folder, true, true)) << bad;
        AppMsgBox(nullptr, store.TakeErrors());
        EXPECT_FALSE(store.m_bLoaded);
        EXPECT_FALSE(store.m_db.IsOpen());
        EXPECT_EQ(recorder.Count(), 1) << bad;
    }
    // A name can also be refused for its length: these 127 characters take 254 bytes in CP932.
    writeSjisFile(folder + kInfoFileName,
                  QStringLiteral("[工事情報]\r\n工事名称=%1\r\n").arg(QString(127, QChar(0x6F22))));
    EXPECT_FALSE(store.Open(folder, false, false));

    // An information file of one endless line is refused by name, before it is parsed.
    recorder.Clear();
    QFile huge(folder + kInfoFileName);
    ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
    // The run of x alone is kMaxProfileBytes long, so the headings push the file past that size.
    // The project name in it is acceptable, which leaves the size as the reason for the refusal.
    huge.write("[工事情報]\r\n工事名称=p\r\n備考=" + QByteArray(kMaxProfileBytes, 'x') + "\r\n");
    huge.close();
    _TOVIKINFO info;
    // The reader itself refuses the file with a plain false; the message with the path comes from
    // Open.
    EXPECT_FALSE(CProjectStore::ReadInfoFile(folder + kInfoFileName, &info));
    EXPECT_FALSE(store.Open(folder, true, true));
    AppMsgBox(nullptr, store.TakeErrors());
    EXPECT_FALSE(store.m_bLoaded);
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_TRUE(recorder.LastText().contains(QDir::toNativeSeparators(folder + kInfoFileName)))
        << qPrintable(recorder.LastText());
}

TEST(ProjectStore, RecycleBinAndUnsortedPathsCompareWholeComponents)
{
    const QString lib = TestSandbox::NewFolder();
    const QString folder = MakeProject(lib, "arc", "proj");
    CProjectStore store;
    ASSERT_TRUE(store.Open(folder, false, false));
    // The bin's name has to match a whole path component, at any depth below the project. A longer
    // name that begins or ends with it does not count, nor does a bin outside the project folder.
    struct Case
    {
        QString path;
        bool inBin;
    } binCases[] = {
        {folder + "ごみ箱/P0000001.JPG", true},      {folder + "ごみ箱", true},
        {folder + "工種/ごみ箱/P0000001.JPG", true}, {folder + "ごみ箱2/P0000001.JPG", false},
        {folder + "古いごみ箱/P0000001.JPG", false}, {folder + "P0000001.JPG", false},
        {lib + "ごみ箱/P0000001.JPG", false}, // not below the project
    };
    for (const Case& c : binCases)
        EXPECT_EQ(bool(store.IsInRecycleBin(c.path)), c.inBin) << c.path.toStdString();

    const QString unsorted = unsortedRoot();
    // The root itself counts with or without its slash. A neighbour that shares its first letters
    // does not, and neither does a path shorter than the root, which a comparison by prefix has to
    // handle.
    struct UCase
    {
        QString path;
        bool unsortedPath;
    } unsortedCases[] = {
        {unsorted, true},
        {unsorted.chopped(1), true},
        {unsorted + "デジカメ/IMG_0001.JPG", true},
        {unsorted.chopped(1) + "2/IMG_0001.JPG", false},
        {unsorted.chopped(1) + "ごみ箱", false},
        {folder, false},
        {unsorted.left(5), false},
    };
    for (const UCase& c : unsortedCases)
        EXPECT_EQ(bool(CProjectStore::IsUnsortedPath(c.path)), c.unsortedPath) << c.path.toStdString();
}

TEST(ProjectStore, CreatesSubFoldersInsideTheProjectOnly)
{
    const QString lib = TestSandbox::NewFolder();
    const QString folder = MakeProject(lib, "arc", "proj");
    CProjectStore store;
    ASSERT_TRUE(store.Open(folder, false, false));
    // Backslashes and a separator at the end are accepted, and missing parents are created along
    // the way.
    EXPECT_TRUE(store.CreateSubFolders(QStringLiteral("舗装工\\切削工\\")));
    EXPECT_TRUE(QFileInfo(folder + "舗装工/切削工").isDir());
    // The parent exists by now from the call above, which is no failure.
    EXPECT_TRUE(store.CreateSubFolders(QStringLiteral("舗装工/表層工")));
    EXPECT_TRUE(QFileInfo(folder + "舗装工/表層工").isDir());
    // A path that climbs out of the project is refused before anything is created, as the missing
    // folder beside the project shows.
    EXPECT_FALSE(store.CreateSubFolders(QStringLiteral("../escape")));
    EXPECT_FALSE(QFileInfo::exists(lib + "arc/escape"));
}

TEST(ProjectStore, CategoriesReadDefaultsAndWriteTheWholeSection)
{
    const QString lib = TestSandbox::NewFolder();
    const QString folder = MakeProject(lib, "arc", "proj");
    CProjectStore store;
    ASSERT_TRUE(store.Open(folder, false, false));
    QStringList names, shortNames;
    // The result counts the categories without the set's name, which takes index 0 of both lists.
    // A file without the section gives 0 and leaves the lists empty.
    EXPECT_EQ(store.ReadCategories(names, shortNames), 0);
    EXPECT_TRUE(names.isEmpty());
    CProjectStore closed; // no project: nothing read or written anywhere
    EXPECT_FALSE(closed.WriteCategories({QStringLiteral("x")}, {}));
    EXPECT_EQ(closed.ReadCategories(names, shortNames), 0);

    // The first entry supplies NAME, so an empty list has nothing to write and is refused.
    EXPECT_FALSE(store.WriteCategories({}, {}));
    ASSERT_TRUE(store.WriteCategories({QStringLiteral("区分セット")}, {QStringLiteral("区分セット")}));
    // The section is written last, so comparing the end of the file is enough to check it in full.
    EXPECT_TRUE(ReadFile(folder + kInfoFileName)
                    .endsWith(Sjis::Encode(QStringLiteral("[写真区分]\r\nNAME=区分セット\r\n"))));
    EXPECT_EQ(store.ReadCategories(names, shortNames), 0);
    EXPECT_EQ(names, QStringList{QStringLiteral("区分セット")});
    EXPECT_EQ(shortNames, QStringList{QStringLiteral("区分セット")});

    // The third entry has no short name. It is written as an empty S2, and reading puts the full
    // name in its place.
    ASSERT_TRUE(store.WriteCategories({"set", "着手前及び完成写真", "施工状況写真", "安全管理写真"},
                                      {"set", "着手前完成", "", "安全"}));
    // List index 1 becomes key 1, and the short names follow as S1 to S3 after all the full ones.
    EXPECT_TRUE(ReadFile(folder + kInfoFileName)
                    .endsWith(Sjis::Encode(
                        QStringLiteral("[写真区分]\r\nNAME=set\r\n1=着手前及び完成写真\r\n2=施工状況写真\r\n"
                                       "3=安全管理写真\r\nS1=着手前完成\r\nS2=\r\nS3=安全\r\n"))));
    // Four entries were written, and the one at index 0 is the set's name, which leaves three.
    EXPECT_EQ(store.ReadCategories(names, shortNames), 3);
    EXPECT_EQ(names, (QStringList{"set", "着手前及び完成写真", "施工状況写真", "安全管理写真"}));
    EXPECT_EQ(shortNames, (QStringList{"set", "着手前完成", "施工状況写真", "安全"}));

    // A gap ends the list.
    writeSjisFile(folder + kInfoFileName,
                  QStringLiteral("[工事情報]\r\n工事名称=proj\r\n[写真区分]\r\nNAME= s \r\n1=a\r\n3=c\r\n"));
    // Key 2 is missing, so reading stops after 1 and does not reach 3. The spaces around the set's
    // name are trimmed.
    EXPECT_EQ(store.ReadCategories(names, shortNames), 1);
    EXPECT_EQ(names, (QStringList{"s", "a"}));
}
