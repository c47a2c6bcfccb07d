/*
 * Checks that the declared settings keep their stored key, name and default, so that a settings
 * file already in use reads the same. Three tables pair setting objects with literal texts, and
 * the first test walks them, crossing the object's Get and Set with plain g_regUser calls that
 * take the literals. The settings take no store argument and work on the global g_regUser, so a
 * test puts its own store there before it touches one. The second test covers fallbacks passed by
 * the caller and the clearing of one history list.
 */
#include "sandbox.h"
#include "settingkeys.h"
#include "settings.h"

#include <gtest/gtest.h>

namespace {

using namespace SettingKeys;

// The settings store of one test, in a file of its own; the process's store is given back after it.
struct OwnStore
{
    // Copied by the member initialiser, so before the constructor body replaces g_regUser.
    CRegistry saved = g_regUser;
    OwnStore(const char* name)
    {
        g_regUser = CRegistry();
        // The last argument asks for the file to be created; without it, opening a missing file
        // fails. The base path goes in front of the keys, so Setting lands under Software/Test.
        g_regUser.Open(TestSandbox::NewFolder(name) + "settings.ini", QStringLiteral("Software/Test"), 1);
    }
    // Runs also when an ASSERT leaves the test early, so the next test does not write to this
    // file.
    ~OwnStore() { g_regUser = saved; }
};

// The stored names and defaults the program used before each value was declared: a settings file users
// already have must read the same.
struct IntCase
{
    const IntSetting& setting;
    const char16_t* key;
    const char16_t* name;
    // Unsigned, so a default of -1 is written quint32(-1) and compares as 4294967295.
    quint32 defaultValue;
};
// Key and name are spelled out instead of taken from the setting, so a renamed declaration fails
// against the literal. A name may repeat under another key, as scroop does, but a pair of key and
// name must stay unique: the rows share one store, and a second use would find 9 in place of the
// default.
const IntCase kIntCases[] = {
    {Quarry, u"Setting", u"Quarry", 41},
    {ActZoom, u"Setting", u"ActZoom", 1},
    {SelMode, u"Setting", u"SelMode", 2},
    {Recycled, u"Setting", u"Recycled", 1},
    {AutoResize, u"Setting", u"AutoResize", 3},
    {Output, u"Setting", u"Output", 1},
    {Sankouzu, u"Setting", u"Sankouzu", 0},
    {ThumbWorkers, u"Setting", u"ThumbWorkers", 0},
    {OpenShelfWidth, u"Default\\Tovik", u"open.SplitterH.left", quint32(-1)},
    {NewFileSpineColor, u"Default\\NewFile", u"scroop", 0},
    {AlbumEditorSplitter, u"Default\\Album", u"Splitter1.left", 0},
    {AlbumPhotoSplitter1, u"Default\\Album", u"Tovik.Splitter1.top", 0},
    {AlbumPhotoSplitter2, u"Default\\Album", u"Tovik.Splitter2.top", 0},
    {AlbumSpineColor, u"Default\\Album", u"scroop", 0},
    {AlbumImageSize, u"Default\\Album", u"ImageSize", 4},
    {AlbumQuality, u"Default\\Album", u"quarry", 5},
    {TextFontColor, u"Default\\Album", u"fontcolor", 0},
    {TextBackColor, u"Default\\Album", u"TextBackColor", 0xFFFFFF},
    {TextBorderColor, u"Default\\Album", u"TextBorderColor", 0x808080},
    {TextBackOn, u"Default\\Album", u"OnTextBackColor", 1},
    {TextBorderOn, u"Default\\Album", u"OnTextBorderColor", 1},
    {TextRound, u"Default\\Album", u"TextRound", 10},
    {TextItalic, u"Default\\Album", u"TextItalic", 0},
    {TextBold, u"Default\\Album", u"TextBold", 0},
    {TextUnderline, u"Default\\Album", u"TextUnderline", 0},
    {AlbumExportOrder, u"Default\\Album", u"Order", 0},
    {AlbumExportSubmitOnly, u"Default\\Album", u"Teishutu", 1},
    {AlbumMailOrder, u"Default\\Album", u"Order2", 0},
    {AlbumOpenTreeHeight, u"Default\\Album", u"open.SplitterV.top", quint32(-1)},
    {AlbumOpenTreeWidth, u"Default\\Album", u"open.SplitterH.left", quint32(-1)},
    {AlbumPrintType, u"Default\\AlbumPrint", u"type", 2},
    {AlbumPrintName, u"Default\\AlbumPrint", u"TovikName", 0},
    {AlbumPrintPage, u"Default\\AlbumPrint", u"Page", 0},
    {SearchPrefix[0], u"Default\\find", u"file", 1},
    {SearchPrefix[1], u"Default\\find", u"title", 1},
    {SearchPrefix[2], u"Default\\find", u"camera", 1},
    {SearchPrefix[3], u"Default\\find", u"memo", 1},
    {SearchPrefix[4], u"Default\\find", u"satuei", 1},
    {SearchSubFolders, u"Default\\find", u"fubfolder", 0},
    {SearchSizeBelow, u"Default\\find", u"size", 1},
    {SearchUpdateBefore, u"Default\\find", u"update", 1},
    {SearchShotBefore, u"Default\\find", u"satueibi", 1},
    {SearchMatchAll, u"Default\\find", u"joken", 1},
    {IndexPrintText[0], u"Default\\PrintIndex", u"text1", 1},
    {IndexPrintText[1], u"Default\\PrintIndex", u"text2", 1},
    {IndexPrintText[2], u"Default\\PrintIndex", u"text3", 1},
    {IndexPrintFullPage, u"Default\\PrintIndex", u"FullPage", 0},
    {OutputAddProject, u"Default\\Output1", u"AddTovik", 1},
    {OutputSplit, u"Default\\Output1", u"Split", 1},
    {OutputSplitSize, u"Default\\Output1", u"SplitSize", 650},
};

struct TextCase
{
    const TextSetting& setting;
    const char16_t* key;
    const char16_t* name;
    const char16_t* defaultText;
};
// The history rows take different entry numbers to show that the stored name follows At without a
// zero-based shift: entry 1 is find1 and entry 10 is find10.
const TextCase kTextCases[] = {
    {TovikDir, u"Setting", u"TovikDir", u""},
    {AlbumDir, u"Setting", u"AlbumDir", u""},
    {AlbumText, u"Setting", u"AlbumText", u"0001011110010000000"},
    {OpenFolder, u"Default\\OpenDlg", u"Folder", u""},
    {NewFileArchive, u"Default\\NewFile", u"BookRoom", u""},
    {BackupFolder, u"Default\\DataBackup", u"BackupDir", u""},
    {RestoreFolder, u"Default\\DataBackup", u"RestoreDir", u""},
    {AlbumBackupFolder, u"Default\\DataBackup", u"AlbumBackup", u""},
    {AlbumLayout, u"Default\\Album", u"layout", u""},
    {TextFontName, u"Default\\Album", u"fontname", u"ＭＳ　Ｐゴシック"},
    {TextFontSize, u"Default\\Album", u"fontsize", u"10"},
    {AlbumOpenFolder, u"Default\\AlbumOpen", u"Folder", u""},
    {PanoramaFolder, u"Default\\Panorama", u"SaveDir", u""},
    {ImportFolder, u"Default\\Import", u"dir", u""},
    {XmlImportFolder, u"Default\\main", u"XMLImport", u""},
    {IndexPrintPaper, u"Default\\PrintIndex", u"PaperName", u""},
    {MarkscopeFolder, u"Default\\Markscope", u"dir", u""},
    {SearchHistory[0].At(1), u"Default\\find\\file", u"find1", u""},
    {SearchHistory[1].At(2), u"Default\\find\\title", u"find2", u""},
    {SearchHistory[2].At(3), u"Default\\find\\camera", u"find3", u""},
    {SearchHistory[3].At(4), u"Default\\find\\memo", u"find4", u""},
    {SearchHistory[4].At(10), u"Default\\find\\satuei", u"find10", u""},
};

struct RectCase
{
    const RectSetting& setting;
    // Comes before left, top, right and bottom in the value names, so rcOpen. gives rcOpen.left;
    // the dot is part of the prefix.
    const char16_t* key;
    const char16_t* prefix;
};
const RectCase kRectCases[] = {
    {OpenWindow, u"Default\\Tovik", u"rcOpen."},       {AlbumEditorWindow, u"Default\\Album", u"rect2."},
    {AlbumPageWindow, u"Default\\Album", u"rect1."},   {AlbumOpenWindow, u"Default\\Album", u"rcOpen."},
    {PagewalkWindow, u"Default\\Pagewalk", u"rect2."},
};

} // namespace

TEST(SettingKeys, EachValueKeepsItsStoredNameAndDefault)
{
    OwnStore store("settingkeys_names");
    for (const IntCase& c : kIntCases) {
        const QString key = QString::fromUtf16(c.key), name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(c.setting.key, key);
        EXPECT_EQ(c.setting.name, name);
        EXPECT_EQ(c.setting.Get(), c.defaultValue); // nothing stored yet
        // Write under the literal name and read through the setting, then the reverse. 7 and 9 are
        // no row's default, so neither a default nor the older value can pass for the new one.
        ASSERT_TRUE(g_regUser.SetInt(key, name, 7));
        EXPECT_EQ(c.setting.Get(), 7u);
        ASSERT_TRUE(c.setting.Set(9));
        EXPECT_EQ(g_regUser.GetInt(key, name, 0), 9u);
    }
    for (const TextCase& c : kTextCases) {
        const QString key = QString::fromUtf16(c.key), name = QString::fromUtf16(c.name);
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(c.setting.key, key);
        EXPECT_EQ(c.setting.name, name);
        EXPECT_EQ(c.setting.Get(), QString::fromUtf16(c.defaultText));
        ASSERT_TRUE(g_regUser.SetString(key, name, QStringLiteral("古い値〜")));
        EXPECT_EQ(c.setting.Get(), QStringLiteral("古い値〜"));
        ASSERT_TRUE(c.setting.Set(QStringLiteral("新しい値")));
        EXPECT_EQ(g_regUser.GetString(key, name), QStringLiteral("新しい値"));
    }
    for (const RectCase& c : kRectCases) {
        const QString key = QString::fromUtf16(c.key), prefix = QString::fromUtf16(c.prefix);
        SCOPED_TRACE(prefix.toStdString());
        EXPECT_EQ(c.setting.key, key);
        EXPECT_EQ(c.setting.prefix, prefix);
        // A QRect built from two corners includes both, so this one is 300 wide and 400 high. The
        // stored right and bottom lie one past the last pixel: 309 becomes 310 and 419 becomes
        // 420.
        c.setting.Set(QRect(QPoint(10, 20), QPoint(309, 419)));
        EXPECT_EQ(g_regUser.GetInt(key, prefix + "left", 0), 10u);
        EXPECT_EQ(g_regUser.GetInt(key, prefix + "top", 0), 20u);
        EXPECT_EQ(g_regUser.GetInt(key, prefix + "right", 0), 310u);
        EXPECT_EQ(g_regUser.GetInt(key, prefix + "bottom", 0), 420u);
    }
}

TEST(SettingKeys, AMissingValueGivesTheCallersFallbackAndAListClearsWhole)
{
    OwnStore store("settingkeys_fallback");
    // The argument beats the declared default, which is 0 here and empty text for TovikDir.
    EXPECT_EQ(AlbumSpineColor.Get(0x123456), 0x123456u);
    EXPECT_EQ(TovikDir.Get(QStringLiteral("/home/data/")), QStringLiteral("/home/data/"));
    AlbumPageWindow.Set(QRect(5, 6, 100, 50));
    // DeleteKey refuses a key that has subkeys; in this store the album key has none. If the edges
    // stored above survived, Get would return them and not the fallback.
    g_regUser.DeleteKey(QStringLiteral("Default\\Album"));
    const RectSetting::Edges shown{1, 2, 3, 4};
    const RectSetting::Edges edges = AlbumPageWindow.Get(shown);
    EXPECT_EQ(edges.left, 1);
    EXPECT_EQ(edges.bottom, 4);

    // Several entries, so that the check of entry 2 below fails if Clear removes just the first.
    for (int n = 1; n <= 3; ++n)
        SearchHistory[0].At(n).Set(QStringLiteral("検索%1").arg(n));
    // An entry of another list, to show that Clear stays inside its own key.
    SearchHistory[1].At(1).Set(QStringLiteral("残る"));
    SearchHistory[0].Clear();
    EXPECT_TRUE(SearchHistory[0].At(2).Get().isEmpty());
    EXPECT_EQ(SearchHistory[1].At(1).Get(), QStringLiteral("残る"));
}
