// The program's own INI files (paper layouts, photo category sets) and the work-folder clean-up.

#include "codec.h"
#include "sandbox.h"
#include "settings.h"
#include "testhelpers.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A program folder holding one INI file, and an empty user data folder.
struct ProgramFolder
{
    // Members are initialised in the order they are declared, so the two folders must stay above
    // the overrides that use them. The INI file is written in the constructor body, after that.
    // Keep the object alive while the loaders run.
    QString dir = TestSandbox::NewFolder("app");
    QString user = TestSandbox::NewFolder("user");
    EnvOverride app{"TOVIK_APP_DIR", dir};
    EnvOverride userData{"TOVIK_USER_DATA_DIR", user};
    ProgramFolder(const char* name, const QString& text) { writeFile(dir + name, Sjis::Encode(text)); }
};

// Use it after the file's last write and while the file is still writable, since it opens the file
// for reading and writing.
void setModified(const QString& path, const QDateTime& when)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
}

} // namespace

// A line needs at least eight fields: name, paper, columns, rows and four lengths. Paper3 has
// seven, so loading ends there and the well-formed Paper4 is not reached, which gives 2.
TEST(CustomPapers, ParsesFieldsAndStopsAtTheFirstBadLine)
{
    ProgramFolder app("CustomPaper.ini",
                      QStringLiteral("[用紙]\r\n"
                                     "Paper1= A4縦 2×3 , 9, 2, 3, 15, 20, 85, 80, 10.5, 8, 0, 2, 0, メモ \r\n"
                                     "Paper2=custom,#2970:2100,4,3,15,15,62,55\r\n"
                                     "Paper3=seven,9,1,1,1,1,1\r\n"
                                     "Paper4=after,9,1,1,1,1,1,1\r\n"));
    ASSERT_EQ(LoadCustomPapers(), 2);
    const _PAPERINFO& a = g_customPapers[0];
    EXPECT_EQ(a.name, QStringLiteral("A4縦 2×3"));
    EXPECT_EQ(a.paperNumber, 9);
    EXPECT_EQ(a.customWidth, 0);
    EXPECT_EQ(a.columns, 2);
    EXPECT_EQ(a.rows, 3);
    // The expected values are the lengths times 56.7, about the number of twips in a millimetre,
    // with the fraction dropped: 80 gives 4536, and 8 gives 453.6 and so 453. Rounding to the
    // nearest would break several of them.
    const double twips[9] = {850, 1134, 4819, 4536, 595, 453, 0, 113, 0};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(a.lengths[i], twips[i]) << i;
    EXPECT_EQ(a.text, QStringLiteral("メモ"));

    const _PAPERINFO& b = g_customPapers[1];
    // A paper given as #width:height has no paper number, just as a numbered paper has a custom
    // width of 0. The lengths left out after the fourth read as 0.
    EXPECT_EQ(b.paperNumber, 0);
    EXPECT_EQ(b.customWidth, 2970);
    EXPECT_EQ(b.customHeight, 2100);
    EXPECT_EQ(b.lengths[3], 3118.0);
    EXPECT_EQ(b.lengths[4], 0.0);
    EXPECT_TRUE(b.text.isEmpty());
}

// In each case Paper1 is malformed, empty or absent, so the good Paper2 after it must not be
// loaded either.
TEST(CustomPapers, EndingLines)
{
    const QString cases[] = {
        QStringLiteral("Paper1=a,#2970,1,1,1,1,1,1\r\nPaper2=b,9,1,1,1,1,1,1\r\n"), // '#' without ':'
        QStringLiteral("Paper1=no commas\r\nPaper2=b,9,1,1,1,1,1,1\r\n"),
        QStringLiteral("Paper1=\r\nPaper2=b,9,1,1,1,1,1,1\r\n"),
        QStringLiteral("Paper2=b,9,1,1,1,1,1,1\r\n"), // the numbering starts at 1
    };
    for (const QString& lines : cases) {
        ProgramFolder app("CustomPaper.ini", QStringLiteral("[用紙]\r\n") + lines);
        EXPECT_EQ(LoadCustomPapers(), 0) << lines.toStdString();
        // The list is global and outlives a single load, so a load that finds nothing must still
        // leave it empty.
        EXPECT_TRUE(g_customPapers.empty());
    }
}

// Set 0 means the default, here kbn2 from SELECT, matched without regard to case. Index 0 of both
// lists holds the set's NAME and the categories follow, but the returned count leaves the name
// out. Reading stops at the first missing number, so 4=gap is not reached because 3 is absent. S1
// gives a short name, and category 2 without an S2 uses its full name.
TEST(PhotoCategories, ReadsSetsWithShortNameFallback)
{
    ProgramFolder app("ShasinKbn.ini",
                      QStringLiteral("[DEFAULT]\r\nSELECT=kbn2\r\n"
                                     "[KBN1]\r\nNAME=one\r\n1=a\r\n"
                                     "[KBN2]\r\nNAME=二番\r\n1=施工状況写真\r\n2=その他\r\n4=gap\r\n"
                                     "S1=施工状況\r\nS3=unused\r\n"));
    // Both lists start with an old entry to show that a load replaces what they held instead of
    // adding to it.
    QStringList names{"stale"}, shortNames{"stale"};
    ASSERT_EQ(LoadPhotoCategories(0, names, shortNames), 2);
    EXPECT_EQ(names, (QStringList{"二番", "施工状況写真", "その他"}));
    EXPECT_EQ(shortNames, (QStringList{"二番", "施工状況", "その他"}));
    EXPECT_EQ(LoadPhotoCategories(1, names, shortNames), 1);
    EXPECT_EQ(names, (QStringList{"one", "a"}));
    // An absent set gives 0 and clears both lists, so the names of the set loaded before don't
    // remain.
    EXPECT_EQ(LoadPhotoCategories(3, names, shortNames), 0);
    EXPECT_TRUE(names.isEmpty());
    EXPECT_TRUE(shortNames.isEmpty());
}

TEST(PhotoCategories, RefusedSelections)
{
    const QString files[] = {
        QStringLiteral("[DEFAULT]\r\nSELECT=K1\r\n[K1]\r\nNAME=x\r\n1=a\r\n"), // shorter than 3 characters
        QStringLiteral("[KBN1]\r\n1=a\r\n"),                                   // no NAME
        QString(),                                                             // empty file
    };
    for (const QString& text : files) {
        ProgramFolder app("ShasinKbn.ini", text);
        QStringList names, shortNames;
        EXPECT_EQ(LoadPhotoCategories(0, names, shortNames), 0) << text.toStdString();
        EXPECT_TRUE(names.isEmpty());
    }
    // Without a DEFAULT section the first set is the default.
    ProgramFolder app("ShasinKbn.ini", QStringLiteral("[KBN1]\r\nNAME=n\r\n1=a\r\n2=b\r\n"));
    QStringList names, shortNames;
    EXPECT_EQ(LoadPhotoCategories(0, names, shortNames), 2);
}

TEST(PhotoCategories, TheUsersCopyIsReadFirst)
{
    ProgramFolder app("ShasinKbn.ini", QStringLiteral("[KBN1]\r\nNAME=shipped\r\n1=a\r\n"));
    // Both files define KBN1 but differ in name and number of categories, so the result 2 and the
    // name "mine" show which one was read.
    writeFile(app.user + "ShasinKbn.ini",
              Sjis::Encode(QStringLiteral("[KBN1]\r\nNAME=mine\r\n1=a\r\n2=b\r\n")));
    QStringList names, shortNames;
    EXPECT_EQ(LoadPhotoCategories(1, names, shortNames), 2);
    EXPECT_EQ(names.first(), QStringLiteral("mine"));
}

TEST(ShippedData, ProgramFilesReadAsDesigned)
{
    // TOVIK_APP_DIR points at the build's program folder.
    const QString empty = TestSandbox::NewFolder("user");
    // An empty user folder keeps a user's own copy from being read in place of the program's file.
    EnvOverride user("TOVIK_USER_DATA_DIR", empty);
    QStringList names, shortNames;
    ASSERT_EQ(LoadPhotoCategories(0, names, shortNames), 8);
    EXPECT_EQ(names.first(), QStringLiteral("デジタル写真管理情報基準(案)"));
    EXPECT_EQ(names.mid(1), (QStringList{"着手前及び完成写真", "施工状況写真", "安全管理写真", "使用材料写真",
                                         "品質管理写真", "出来形管理写真", "災害写真", "その他"}));
    EXPECT_EQ(shortNames.mid(1),
              (QStringList{"着手前完成", "施工状況", "安全", "材料", "品質", "出来形等", "災害", "その他"}));
    EXPECT_GT(LoadPhotoCategories(2, names, shortNames), 0);

    ASSERT_GE(LoadCustomPapers(), 4);
    for (const _PAPERINFO& p : g_customPapers) {
        EXPECT_GT(p.columns, 0) << p.name.toStdString();
        EXPECT_GT(p.rows, 0);
        // A layout needs either a paper number or a custom size with both sides given.
        EXPECT_TRUE(p.paperNumber > 0 || (p.customWidth > 0 && p.customHeight > 0));
    }

    // Read as raw bytes and not through a profile class, so that the encoding and the CR LF are
    // checked as well.
    QFile ini(QString::fromLocal8Bit(qgetenv("TOVIK_APP_DIR")) + "/ZorpTovik.ini");
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray bytes = ini.readAll();
    EXPECT_TRUE(bytes.contains(Sjis::Encode(QStringLiteral("タイトル名=ゾルペッタ３\r\n"))));
}

// The limit is one calendar month before the given time, and a file exactly at the limit stays.
// From 31 March 12:00 it is 28 February 12:00, so 11:59:59 on that day is deleted and 12:00:00 is
// not. Passing the time in keeps the cases independent of the real date.
TEST(WorkFolder, CleanUpRemovesOnlyFilesOlderThanOneMonth)
{
    struct Case
    {
        QDateTime now;
        QDateTime modified;
        bool deleted;
    } cases[] = {
        // The 31st steps back to the last day of February.
        {QDateTime({2026, 3, 31}, {12, 0}), QDateTime({2026, 2, 28}, {12, 0}), false},
        {QDateTime({2026, 3, 31}, {12, 0}), QDateTime({2026, 2, 28}, {11, 59, 59}), true},
        {QDateTime({2026, 3, 31}, {12, 0}), QDateTime({2026, 3, 1}, {0, 0}), false},
        // January steps back into December of the year before.
        {QDateTime({2026, 1, 15}, {10, 0}), QDateTime({2025, 12, 15}, {10, 0}), false},
        {QDateTime({2026, 1, 15}, {10, 0}), QDateTime({2025, 12, 15}, {9, 59, 59}), true},
        {QDateTime({2026, 1, 15}, {10, 0}), QDateTime({2020, 1, 1}, {0, 0}), true},
    };
    for (const Case& c : cases) {
        const QString folder = TestSandbox::NewFolder("work");
        writeFile(folder + "img0001.tmp", "x");
        setModified(folder + "img0001.tmp", c.modified);
        EXPECT_EQ(CleanWorkFolder(folder, c.now), c.deleted ? 1 : 0) << c.modified.toString().toStdString();
        EXPECT_EQ(QFile::exists(folder + "img0001.tmp"), !c.deleted);
    }
}

TEST(WorkFolder, CleanUpLeavesFoldersAndLinksAlone)
{
    const QString folder = TestSandbox::NewFolder("work");
    const QString outside = TestSandbox::NewFolder("outside");
    const QDateTime old({2000, 1, 1}, {0, 0});
    writeFile(outside + "precious.jpg", "keep");
    setModified(outside + "precious.jpg", old);
    // The link's target is old as well, so judging the link by the file it points to would make it
    // look ready for deletion.
    ASSERT_TRUE(QFile::link(outside + "precious.jpg", folder + "link.jpg"));
    QDir().mkpath(folder + "sub");
    writeFile(folder + "sub/inner.tmp", "x");
    setModified(folder + "sub/inner.tmp", old);
    writeFile(folder + ".hidden", "x");
    setModified(folder + ".hidden", old);
    writeFile(folder + "readonly.tmp", "x");
    setModified(folder + "readonly.tmp", old);
    // This comes after setModified, which could not open a read-only file for writing.
    QFile::setPermissions(folder + "readonly.tmp", QFile::ReadOwner);

    // The two are the hidden file and the read-only one. The link and the old file in sub are not
    // counted, since ordinary subfolders are not entered.
    EXPECT_EQ(CleanWorkFolder(folder, QDateTime::currentDateTime()), 2);
    EXPECT_FALSE(QFile::exists(folder + ".hidden"));
    EXPECT_FALSE(QFile::exists(folder + "readonly.tmp"));
    EXPECT_TRUE(QFileInfo(folder + "link.jpg").isSymLink());
    EXPECT_TRUE(QFile::exists(outside + "precious.jpg"));
    EXPECT_TRUE(QFile::exists(folder + "sub/inner.tmp"));
}

// Folders named mail- are entered, unlike the plain subfolder of the test above. Age is judged
// file by file, and a folder goes once it is empty: mail-aaaaaa loses its one old file and is
// removed, while mail-bbbbbb stays because of the file just written.
TEST(WorkFolder, CleanUpEmptiesOldMailSendsAndRemovesTheirFolders)
{
    const QString folder = TestSandbox::NewFolder("work");
    const QDateTime old({2000, 1, 1}, {0, 0});
    for (const char* send : {"mail-aaaaaa/", "mail-bbbbbb/"})
        QDir().mkpath(folder + send);
    writeFile(folder + "mail-aaaaaa/P0000001.jpg", "x");
    setModified(folder + "mail-aaaaaa/P0000001.jpg", old);
    writeFile(folder + "mail-bbbbbb/P0000001.jpg", "x");
    writeFile(folder + "mail-bbbbbb/P0000002.jpg", "x");
    setModified(folder + "mail-bbbbbb/P0000002.jpg", old);
    // A link named like a send is not followed.
    const QString outside = TestSandbox::NewFolder("outside");
    writeFile(outside + "precious.jpg", "keep");
    setModified(outside + "precious.jpg", old);
    // chopped(1) takes off the trailing slash, so the link names the folder itself.
    ASSERT_TRUE(QFile::link(outside.chopped(1), folder + "mail-cccccc"));

    // One old file from each real folder makes two; the removed folder is not counted.
    EXPECT_EQ(CleanWorkFolder(folder, QDateTime::currentDateTime()), 2);
    EXPECT_FALSE(QFileInfo::exists(folder + "mail-aaaaaa"));
    EXPECT_TRUE(QFile::exists(folder + "mail-bbbbbb/P0000001.jpg"));
    EXPECT_FALSE(QFile::exists(folder + "mail-bbbbbb/P0000002.jpg"));
    EXPECT_TRUE(QFile::exists(outside + "precious.jpg"));
}
