/*
 * Checks the viewer's rules by calling free functions and comparing the values they return. The
 * tab tests pass photo records or category and alias lists to BuildViewerTabs, then compare the
 * captions or hand the tabs with an index to TabKeeps. The settings, start-up, drop and cache
 * tests first create folders and files through the sandbox helpers, since those results depend on
 * what is on disk. Paths are made by appending names straight to the sandbox folder, so that
 * folder string must end with a separator.
 */
#include "ostviewrules.h"
#include "sandbox.h"
#include "testfolders.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace OstviewRules;

namespace {

// Sets the category alone, because the tab rules tested here tell photos apart by nothing else.
_PHOTODATA Photo(const QString& category)
{
    _PHOTODATA photo;
    photo.Category = category;
    return photo;
}

// Keeps the tab order, so comparing with a literal list checks the order and number of tabs as
// well as their text.
QStringList Captions(const QList<ViewerTab>& tabs)
{
    QStringList out;
    for (const ViewerTab& tab : tabs)
        out << tab.caption;
    return out;
}

} // namespace

TEST(OstviewRules, TabsComeFromThePhotosInTheOrderTheyFirstOccur)
{
    // Five photos give five tabs: the two fixed ones plus three distinct categories. The repeated
    // category adds no second tab, and the empty one falls under "(未入力)". Unlike tabs built from a
    // set, these have no closing "(その他)".
    const QList<_PHOTODATA> photos = {
        Photo(QStringLiteral("着手前及び完成写真")), Photo(QString()), Photo(QStringLiteral("施工状況写真")),
        Photo(QStringLiteral("着手前及び完成写真")), Photo(QStringLiteral("写真"))};
    const QList<ViewerTab> tabs = BuildViewerTabs(photos, {}, {});
    EXPECT_EQ(Captions(tabs), (QStringList{"(全て)", "(未入力)", "着手前及び完成", "施工状況", "写真"}));
}

TEST(OstviewRules, TabCaptionsDropATrailingPhotoWordOnlyAfterFiveBytes)
{
    // Widths count as in Shift-JIS, two bytes for a kanji and one for ASCII: "A写真" is 1+4=5 and
    // stays whole, "AB写真" is 2+4=6 and is cut. The literals are UTF-8, where "写真" alone takes six
    // bytes, so a length taken from them would cut too early.
    const struct
    {
        const char* category;
        const char* caption;
    } cases[] = {
        {"写真", "写真"},                                                   // four bytes
        {"A写真", "A写真"},                                                 // five bytes: kept
        {"AB写真", "AB"},                                                   // six bytes
        {"ｱ写真", "ｱ写真"},                                                 // a half-width kana is one byte
        {"ｱｲ写真", "ｱｲ"},   {"災害写真", "災害"}, {"写真撮影", "写真撮影"}, // not at the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(CategoryCaption(QString::fromUtf8(c.category)), QString::fromUtf8(c.caption)) << c.category;
}

TEST(OstviewRules, TabsKeepExactCategoriesAndTheirAliases)
{
    // Photos of one category only: the tabs come from the set, with "(その他)" last.
    const QList<ViewerTab> fromSet =
        BuildViewerTabs({Photo(QString())}, {"set", "着手前及び完成写真", "施工状況写真"},
                        {"set", "着手前及び完成", "施工状況"});
    ASSERT_EQ(Captions(fromSet),
              (QStringList{"(全て)", "(未入力)", "着手前及び完成", "施工状況", "(その他)"}));
    // A set whose last category is itself called "(その他)" keeps it as a category tab.
    const QList<ViewerTab> odd = BuildViewerTabs({}, {"set", "(その他)"}, {"set", "(その他)"});
    // Two fixed tabs, the category "(その他)" and the catch-all make four. Tabs 2 and 3 share a
    // caption but keep opposite photos, so a caption alone can't identify the catch-all.
    ASSERT_EQ(odd.size(), 4);

    const struct
    {
        const QList<ViewerTab>* tabs;
        // Position in the tab list, where 0 keeps everything and 1 only photos without a category.
        // Index 9 lies past the five tabs of fromSet and must filter nothing out.
        int tab;
        const char* category;
        bool kept;
    } cases[] = {
        {&fromSet, 0, "何でも", true},
        {&fromSet, 0, "", true},
        {&fromSet, 1, "", true},
        {&fromSet, 1, "施工状況写真", false},
        {&fromSet, 2, "着手前及び完成写真", true},
        {&fromSet, 2, "着手前完成", true}, // alias by name
        {&fromSet, 2, "完成", false},      // a piece of the name is not the name
        {&fromSet, 2, "", false},
        {&fromSet, 3, "施工状況", true},
        {&fromSet, 3, "着手前完成", false},
        {&fromSet, 4, "災害写真", true},      // matches no tab
        {&fromSet, 4, "", true},              // no category
        {&fromSet, 4, "施工状況写真", false}, // has its tab
        {&fromSet, 4, "施工状況", false},     // alias of a tab
        {&odd, 2, "(その他)", true},
        {&odd, 3, "(その他)", false},
        {&odd, 3, "x", true},
        {&fromSet, 9, "x", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TabKeeps(*c.tabs, c.tab, QString::fromUtf8(c.category)), c.kept)
            << "tab " << c.tab << " category " << c.category;
}

TEST(OstviewRules, WithoutAnyCategoryTheBuiltInSetIsUsed)
{
    const QList<ViewerTab> tabs = BuildViewerTabs({Photo(QString())}, {}, {});
    EXPECT_EQ(Captions(tabs), (QStringList{"(全て)", "(未入力)", "着手前及び完成", "施工状況", "安全管理",
                                           "使用材料", "品質管理", "出来形管理", "災害", "(その他)"}));
    // Counting from 0, tab 8 is "災害" and tab 6 is "品質管理", so the built-in set too accepts both the
    // full category and a shorter alias.
    EXPECT_TRUE(TabKeeps(tabs, 8, QStringLiteral("災害写真")));
    EXPECT_TRUE(TabKeeps(tabs, 6, QStringLiteral("品質")));
}

TEST(OstviewRules, SettingsFileNameFollowsTheProgramFileOnly)
{
    // Only a dot in the file name starts a suffix, and only the last one counts: "a.b.c" becomes
    // "a.b.ini", while the dot in "cd.v2" leaves the name to gain ".ini".
    const struct
    {
        const char* program;
        const char* ini;
    } cases[] = {
        {"/media/cd/Markscope/Markscope", "/media/cd/Markscope/Markscope.ini"},
        {"/media/cd.v2/Markscope/Markscope", "/media/cd.v2/Markscope/Markscope.ini"},
        {"/opt/x/Ostview.bin", "/opt/x/Ostview.ini"},
        {"/opt/x.y/a.b.c", "/opt/x.y/a.b.ini"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SettingsIniPath(QString::fromUtf8(c.program)), QString::fromUtf8(c.ini)) << c.program;
}

TEST(OstviewRules, PhotoDateIsHiddenOnlyByZero)
{
    const QString folder = TestSandbox::NewFolder("ini");
    // The key counts only inside [SETTING]; an empty file, like the missing one below, leaves the
    // date shown.
    const struct
    {
        const char* text;
        bool shown;
    } cases[] = {{"[SETTING]\nPhotoDate=0\n", false},
                 {"[SETTING]\nPhotoDate=2\n", true},
                 {"[SETTING]\nPhotoDate=1\n", true},
                 {"[OTHER]\nPhotoDate=0\n", true},
                 {"", true}};
    int n = 0;
    for (const auto& c : cases) {
        // A separate file per case, 0.ini to 4.ini, keeps one case from reading another's text.
        const QString path = folder + QString::number(n++) + ".ini";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.text);
        // Closing flushes the buffered text; ReadPhotoDate opens the path itself and might
        // otherwise find an empty file.
        f.close();
        EXPECT_EQ(ReadPhotoDate(path), c.shown) << c.text;
    }
    EXPECT_TRUE(ReadPhotoDate(folder + "missing.ini"));
}

TEST(OstviewRules, TheIndexIsFoundAboveTheProgramFolderInAnyCase)
{
    for (const char* name : {"INDEX_C.XML", "index_c.xml"}) {
        const QString medium = TestSandbox::NewFolder("medium");
        QDir().mkpath(medium + "Markscope");
        TestFolders::Touch(medium + name);
        EXPECT_EQ(FindIndexXml(medium + "Markscope"), QDir(medium).filePath(name)) << name;
        EXPECT_EQ(StartupXmlPath({"prog"}, medium + "Markscope"), QDir(medium).filePath(name));
        // A path given as argument wins over the index on the medium, and is returned although the
        // test never creates it.
        EXPECT_EQ(StartupXmlPath({"prog", "/x/PHOTO.XML"}, medium + "Markscope"), "/x/PHOTO.XML");
        // The medium's folder stands for its index.
        EXPECT_EQ(StartupXmlPath({"prog", medium}, "/elsewhere/bin"), QDir(medium).filePath(name));
    }
    const QString empty = TestSandbox::NewFolder("medium");
    QDir().mkpath(empty + "markscope");
    EXPECT_TRUE(FindIndexXml(empty + "markscope").isEmpty());
    // A missing index is named where it should be, so that it can be said; outside a viewer folder
    // nothing is expected.
    EXPECT_EQ(StartupXmlPath({"prog"}, empty + "markscope"), QDir(empty).filePath("INDEX_C.XML"));
    EXPECT_EQ(StartupXmlPath({"prog", empty}, "/elsewhere/bin"), QDir(empty).filePath("INDEX_C.XML"));
    // Here the program folder is the medium itself, not its markscope child, so no index path is
    // made up.
    EXPECT_TRUE(StartupXmlPath({"prog"}, empty).isEmpty());
}

TEST(OstviewRules, OnlyAFirstDroppedXmlFileIsOpened)
{
    const QString folder = TestSandbox::NewFolder("drop");
    for (const char* name : {"a.XML", "b.xml", "c.txt"})
        TestFolders::Touch(folder + name);
    // A folder with an .xml name shows that the suffix alone isn't enough.
    QDir().mkpath(folder + "d.xml");
    EXPECT_EQ(DroppedXml({folder + "a.XML", folder + "c.txt"}), folder + "a.XML");
    // The first entry decides: the list isn't searched further for b.xml.
    EXPECT_TRUE(DroppedXml({folder + "c.txt", folder + "b.xml"}).isEmpty());
    EXPECT_TRUE(DroppedXml({folder + "d.xml"}).isEmpty());
    EXPECT_TRUE(DroppedXml({}).isEmpty());
}

TEST(OstviewRules, CacheNameFollowsTheMediumAndItsIndexFile)
{
    const QString medium = TestSandbox::NewFolder("medium");
    TestFolders::Touch(medium + "INDEX_C.XML", 10);
    const QString first = MediumCachePath("/cache", medium + "PIC/", medium + "INDEX_C.XML");
    EXPECT_TRUE(first.startsWith("/cache/"));
    EXPECT_EQ(MediumCachePath("/cache", medium + "PIC/", medium + "INDEX_C.XML"), first);
    EXPECT_NE(MediumCachePath("/cache", medium + "DRA/", medium + "INDEX_C.XML"), first);
    // Same path, changed file: the name must differ, or a cache made from the earlier index would
    // be taken for the current one.
    TestFolders::Touch(medium + "INDEX_C.XML", 20);
    EXPECT_NE(MediumCachePath("/cache", medium + "PIC/", medium + "INDEX_C.XML"), first);
}
