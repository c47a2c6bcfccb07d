// The main list's rules without a window: category filters, orders, cell sizes, the size menu, the
// status text and the window state in the registry store.

#include "commandids.h"
#include "mainwndfixture.h"
#include "photocategory.h"
#include "photolistrules.h"

#include <gtest/gtest.h>

namespace {

// A project's own category set. Entry 0, 工事写真, gets no tab, and 施工 is deliberately a part of 施工状況
// so that the filter table can test partial names.
CategoryTabs ProjectTabs()
{
    const QStringList names = {QStringLiteral("工事写真"), QStringLiteral("施工状況"), QStringLiteral("安全"),
                               QStringLiteral("施工")};
    const QStringList shortNames = {QStringLiteral("工事写真"), QStringLiteral("施工状況"),
                                    QStringLiteral("安全"), QStringLiteral("施工")};
    // The count 3 leaves out entry 0, although four names are passed.
    return BuildCategoryTabs(3, true, names, shortNames);
}

} // namespace

TEST(CategoryTabs, CaptionsFromProjectFromFileAndWithoutAny)
{
    // The three categories become six tabs: two fixed ones in front and (その他) at the end.
    const CategoryTabs project = ProjectTabs();
    EXPECT_EQ(project.captions, (QStringList{"(全て)", "(未入力)", "施工状況", "安全", "施工", "(その他)"}));
    EXPECT_EQ(project.shortNames.last(), QStringLiteral("その他"));

    // With no names at all a built-in set of six categories steps in, giving 2 + 6 + 1 = 9
    // captions.
    const CategoryTabs none = BuildCategoryTabs(0, false, {}, {});
    EXPECT_EQ(none.captions, (QStringList{"(全て)", "(未入力)", "着手前完成", "施工状況", "材料", "安全",
                                          "品質", "出来形等", "(その他)"}));
    EXPECT_EQ(none.shortNames.size(), 8);
    EXPECT_EQ(none.aliases.size(), 8);

    // Entry 0, 基準, is again not a category, so the seven names count as 6. This is why the alias
    // of the first category is read at index 1.
    const QStringList fileNames = {"基準",         "着手前及び完成写真", "施工状況写真",  "安全管理写真",
                                   "使用材料写真", "品質管理写真",       "出来形管理写真"};
    const QStringList fileShort = {"基準", "着手前", "施工状況", "安全", "材料", "品質", "出来形"};
    const CategoryTabs file = BuildCategoryTabs(6, false, fileNames, fileShort);
    EXPECT_EQ(file.captions.size(), 9);
    EXPECT_EQ(file.aliases.value(1), QStringLiteral("着手前完成"));
}

TEST(CategoryTabs, FilterTable)
{
    const CategoryTabs tabs = ProjectTabs();
    // The filter needs the number of tabs to recognise the last one, which works by exclusion;
    // here that is tab 5 of 6.
    const int count = int(tabs.captions.size());
    struct Case
    {
        int tab;
        const char* category;
        bool kept;
    };
    // An empty category is kept by tabs 0, 1 and 5 but not by a named tab, although an empty text
    // is formally a part of any name. The value 施工 is kept by tab 4 and also by tab 2, whose name
    // contains it.
    const Case cases[] = {
        {0, "", true},          {0, "安全", true},  {0, "何か", true},  // (全て)
        {1, "", true},          {1, "安全", false},                     // (未入力)
        {2, "施工状況", true},  {2, "安全", false}, {2, "", false},     // 施工状況
        {4, "施工", true},      {2, "施工", true},                      // a part of another category
        {5, "何か", true},      {5, "", true},      {5, "安全", false}, // (その他)
        {5, "施工状況", false},
    };
    for (const Case& c : cases) {
        const CategoryFilter filter = MakeCategoryFilter(c.tab, count, tabs);
        EXPECT_EQ(KeepPhotoForFilter(QString::fromUtf8(c.category), filter), c.kept)
            << "tab " << c.tab << " category " << c.category;
    }
    // The last tab keeps what the named tabs refuse, hence the inverted filter; the first tab
    // filters nothing, hence the inactive one.
    EXPECT_TRUE(MakeCategoryFilter(5, count, tabs).invert);
    EXPECT_FALSE(MakeCategoryFilter(0, count, tabs).active);
}

// A tab of the category file's set shows the full name: a photo takes that name, and a photo is listed
// under it by the full name as well as by the short name and alias older records carry.
TEST(CategoryTabs, TheFullNameIsStoredAndListed)
{
    // The two lists are parallel: entry n of one belongs to entry n of the other, with 基準 in front
    // of both. Tab t stands for entry t - 1, so tab 2 is the first real category.
    QStringList names, shortNames;
    names << "基準" << PhotoCategory::StandardNames();
    shortNames << "基準"
               << "着手前"
               << "施工状況"
               << "安全"
               << "材料"
               << "品質"
               << "出来形"
               << "災害"
               << "その他";
    const CategoryTabs file = BuildCategoryTabs(8, false, names, shortNames);
    const CategoryTabs none = BuildCategoryTabs(0, false, {}, {});
    const CategoryTabs project = ProjectTabs();
    struct Case
    {
        const CategoryTabs* tabs;
        int tab;
        const char* stored; // what a photo dropped on the tab takes
    };
    // The first two tabs and the last one name no category, so a photo dropped there takes an
    // empty one. With eight categories the last tab is 2 + 8 = 10.
    const Case drops[] = {
        {&file, 2, "着手前及び完成写真"},
        {&file, 3, "施工状況写真"},
        {&none, 2, "着手前及び完成写真"},
        {&none, 4, "使用材料写真"},
        {&project, 2, "施工状況"},
        {&file, 0, ""},
        {&file, 1, ""},
        {&file, 10, ""},
    };
    for (const Case& c : drops) {
        const int count = int(c.tabs->captions.size());
        EXPECT_EQ(TabCategory(c.tab, count, *c.tabs), QString::fromUtf8(c.stored)) << c.tab << c.stored;
        // Only the tabs between the two fixed ones and (その他) name a category. A photo dropped on
        // one of those must still be listed there, or it would vanish from the view it was dropped
        // on.
        if (c.tab >= 2 && c.tab <= count - 2)
            EXPECT_TRUE(KeepPhotoForFilter(TabCategory(c.tab, count, *c.tabs),
                                           MakeCategoryFilter(c.tab, count, *c.tabs)))
                << c.stored;
    }
    struct Filter
    {
        int tab;
        const char* category;
        bool kept;
    };
    const int count = int(file.captions.size());
    // The full name, the short name and the alias must all be found under the named tab. The last
    // tab has to refuse those same spellings, so that no photo shows up as both known and other,
    // and keep 仮設写真, which matches no tab.
    const Filter filters[] = {
        {3, "施工状況写真", true},   {3, "施工状況", true},     {2, "着手前完成", true}, {2, "着手前", true},
        {10, "施工状況写真", false}, {10, "着手前完成", false}, {10, "仮設写真", true},
    };
    for (const Filter& f : filters)
        EXPECT_EQ(KeepPhotoForFilter(QString::fromUtf8(f.category), MakeCategoryFilter(f.tab, count, file)),
                  f.kept)
            << f.tab << f.category;
}

TEST(PhotoOrder, RecordKeysInTurnAndDirection)
{
    // Fills only the fields that the orders look at; the year and month are the same for each
    // record, so the day alone decides the date.
    auto photo = [](const char* title, const char* category, int size, int day, int sortNo,
                    const char* name) {
        _PHOTODATA p;
        p.Title = QString::fromUtf8(title);
        p.Category = QString::fromUtf8(category);
        p.filesize = size;
        p.ShotDate.wYear = 2024;
        p.ShotDate.wMonth = 5;
        p.ShotDate.wDay = quint16(day);
        p.sortNo = sortNo;
        p.FileName = QString::fromUtf8(name);
        return p;
    };
    // b and c have the same title, size, date and sortNo. Only the category and the file name can
    // separate them, which makes them the pair for the tie rules.
    const _PHOTODATA a = photo("b", "1安全", 300, 2, 1, "P0000001.JPG");
    const _PHOTODATA b = photo("a", "2品質", 100, 1, 2, "P0000002.JPG");
    const _PHOTODATA c = photo("a", "1安全", 100, 1, 2, "P0000003.JPG");
    struct Case
    {
        const _PHOTODATA* x;
        const _PHOTODATA* y;
        int mode;
        bool asc;
        int sign; // +1: x first
    };
    // A positive result puts the first record in front, the reverse of strcmp. By registration a
    // (1) comes before b (2), so +1, and descending turns it to -1. With equal titles, 1安全 of c
    // goes before 2品質 of b, so -1.
    const Case cases[] = {
        {&a, &b, SortRegistration, true, 1}, {&a, &b, SortRegistration, false, -1},
        {&a, &b, SortTitle, true, -1},       {&b, &c, SortTitle, true, -1}, // title equal: category decides
        {&a, &b, SortFileSize, true, -1},    {&a, &b, SortFileSize, false, 1},
        {&a, &b, SortCategory, true, 1},     {&a, &b, SortShotDate, true, -1},
        {&b, &c, SortShotDate, true, -1},    {&b, &c, SortFileSize, true, 1}, // size equal: file name
    };
    for (const Case& t : cases) {
        const int result = ComparePhotoRecords(*t.x, *t.y, t.mode, t.asc);
        // Only the sign is compared, since the size of the result carries no promise.
        EXPECT_EQ(result > 0 ? 1 : (result < 0 ? -1 : 0), t.sign) << "mode " << t.mode << " asc " << t.asc;
    }
    // Pictures outside a project: title, category and registration order all order by file name.
    _IMGFILEINFO f1, f2;
    // These two have no record to take a title or category from. The name order puts A.jpg first
    // while the size order puts b.jpg first, so the two rules cannot be confused.
    f1.fileName = QStringLiteral("b.jpg");
    f2.fileName = QStringLiteral("A.jpg");
    f1.fileSize = 10;
    f2.fileSize = 20;
    for (int mode : {SortRegistration, SortTitle, SortCategory})
        EXPECT_LT(CompareFileInfos(f1, f2, mode, true), 0);
    EXPECT_GT(CompareFileInfos(f1, f2, SortFileSize, true), 0);
}

TEST(PhotoCells, ZoomStepsDisplayModesAndSizeMenu)
{
    // The width is 50 plus 30 per zoom step and the height is nine tenths of it: step 3 gives 140
    // by 126. Display modes 1 and 2 add 15 and 40 below the picture. Mode 3 takes the list's
    // width, 800 - 12 - 4 = 784, and is at least 132 high, so step 0 gives 132 instead of 45.
    EXPECT_EQ(PhotoCellSize(0, 0, 800, 6), QSize(50, 45));
    EXPECT_EQ(PhotoCellSize(6, 0, 800, 6), QSize(230, 207));
    EXPECT_EQ(PhotoCellSize(3, 1, 800, 6), QSize(140, 126 + 15));
    EXPECT_EQ(PhotoCellSize(3, 2, 800, 6), QSize(140, 126 + 40));
    EXPECT_EQ(PhotoCellSize(0, 3, 800, 6), QSize(800 - 12 - 4, 132));
    EXPECT_EQ(PhotoCellSize(6, 3, 800, 6).height(), 207);
    // Seven slider positions share five menu commands: 1 and 2 are both small, 4 and 5 are both
    // large.
    const int menu[] = {ID_SIZE_SMALLEST, ID_SIZE_SMALL, ID_SIZE_SMALL,  ID_SIZE_MEDIUM,
                        ID_SIZE_LARGE,    ID_SIZE_LARGE, ID_SIZE_LARGEST};
    for (int position = 0; position <= 6; ++position)
        EXPECT_EQ(ZoomMenuCommand(position), menu[position]);
    // The way back picks one position per command, so position 1 maps to small and returns as 2.
    // The loop relies on the five command ids being consecutive.
    const int slider[] = {0, 2, 3, 4, 6};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(ZoomSliderPosition(ID_SIZE_SMALLEST + k), slider[k]);
}

TEST(PhotoStatus, TextWithAndWithoutSelection)
{
    // Sizes are rounded to the nearest KB with a half going up: 511 extra bytes vanish while 512
    // add one. Anything above zero shows at least 1 KB, so a single byte gives 1 KB and only an
    // empty total gives 0 KB.
    EXPECT_EQ(PhotoStatusText(0, 0, 0, 0), QStringLiteral("全 0ファイル (0 KB)"));
    EXPECT_EQ(PhotoStatusText(3, 5 * 1024 * 1024, 1, 2048),
              QStringLiteral("全 3ファイル (5,120 KB)  うち 1個のファイルを選択 (2 KB)"));
    EXPECT_EQ(PhotoStatusText(2, 1000, 1, 1),
              QStringLiteral("全 2ファイル (1 KB)  うち 1個のファイルを選択 (1 KB)"));
    // A folder of camera photos passes 4 GB; the totals go on counting.
    EXPECT_EQ(PhotoStatusText(2000, 6 * 1024 * 1024 * 1024LL + 511, 1200, (4LL << 30) + 512),
              QStringLiteral("全 2000ファイル (6,291,456 KB)  うち 1200個のファイルを選択 (4,194,305 KB)"));
    // 3 TB is 3,221,225,472 KB, which no longer fits a signed 32-bit number even after the
    // division.
    EXPECT_EQ(PhotoStatusText(9, 3LL << 40, 0, 0), QStringLiteral("全 9ファイル (3,221,225,472 KB)"));
    // Counts only, as the delivery viewer shows them.
    EXPECT_EQ(PhotoStatusText(20, -1, 0, -1), QStringLiteral("全 20ファイル"));
    // A byte total of -1 means unknown and drops the size in brackets; the counts stay.
    EXPECT_EQ(PhotoStatusText(20, -1, 3, -1), QStringLiteral("全 20ファイル  うち 3個のファイルを選択"));
}

TEST(PhotoTexts, HiddenShootingDatesLeaveNoLineAndTheRestMovesUp)
{
    _PHOTODATA record;
    record.Title = QStringLiteral("床掘り〜完了");
    record.FileName = QStringLiteral("P0000001.JPG");
    record.Category = QStringLiteral("施工状況写真");
    record.WorkType = QStringLiteral("道路土工");
    record.ContractorNote = QStringLiteral("説明");
    // The third field of SYSTEMTIME is the day of the week, so the day of the month is the 15 in
    // fourth place.
    record.ShotDate = SYSTEMTIME{2006, 6, 0, 15, 0, 0, 0, 0};
    auto labels = [](const QList<PhotoTextLine>& lines) {
        QStringList list;
        for (const PhotoTextLine& line : lines)
            list << line.label;
        return list;
    };
    struct Case
    {
        bool shown;
        QStringList caption;
        QString detailFourth; // the fourth line of the details form
        QStringList infoLabels;
    } cases[] = {
        {true,
         {record.Title, "2006-06-15", record.Category},
         "撮影年月日",
         {"写真タイトル", "ファイル名", "写真･ﾌｧｲﾙｻｲｽﾞ", "撮影年月日", "請負者説明"}},
        {false,
         {record.Title, record.Category},
         "写真区分",
         {"写真タイトル", "ファイル名", "写真･ﾌｧｲﾙｻｲｽﾞ", "請負者説明"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PhotoCaptionLines(record, c.shown), c.caption) << c.shown;
        const QList<PhotoTextLine> details = PhotoDetailLines(record, c.shown);
        EXPECT_EQ(details.size(), c.shown ? 9 : 8);
        // The date is the fourth line of the details. When it is hidden the category takes its
        // place, which shows that no gap is left.
        EXPECT_EQ(details.value(3).label, c.detailFourth) << c.shown;
        EXPECT_EQ(details.last().value, record.ContractorNote);
        const QList<PhotoTextLine> info = PhotoInfoLeftLines(record, c.shown);
        EXPECT_EQ(labels(info), c.infoLabels) << c.shown;
        // No other field of the record contains 2006, so a match could come only from the shooting
        // date.
        for (const PhotoTextLine& line : details + info)
            EXPECT_FALSE(!c.shown && line.value.contains("2006")) << qPrintable(line.label);
    }
    // An invalid date leaves its line empty, not missing.
    record.ShotDate = SYSTEMTIME{2006, 13, 0, 1, 0, 0, 0, 0};
    // The caption is title, date, category. Had the line been dropped, index 1 would hold the
    // category and not an empty text.
    EXPECT_EQ(PhotoCaptionLines(record, true).value(1), QString());
}

TEST(MainViewState, RoundTripThroughTheRegistryStore)
{
    MainWndFixture::InitProgram();
    // Removes what earlier runs saved, so the first Load has to fall back on the defaults.
    g_regUser.DeleteKey(MainViewState::kKey);
    MainViewState defaults;
    defaults.Load(g_regUser);
    EXPECT_EQ(defaults.leftCx, 245);
    EXPECT_EQ(defaults.leftCy, 240);
    EXPECT_EQ(defaults.thmbSize, 3);
    EXPECT_EQ(defaults.disp, 2);
    EXPECT_EQ(defaults.dispMi, 1);
    EXPECT_FALSE(defaults.haveRect);

    // The values checked above as defaults are set to something different here, so a field that
    // Save or Load leaves out shows up as its default.
    MainViewState state;
    state.rect = QRect(40, 50, 900, 700);
    state.haveRect = true;
    state.leftCx = 300;
    state.leftCy = 210;
    state.curLibDir = QStringLiteral("工区1/");
    state.thmbSize = 5;
    state.order = 4;
    state.orderAsc = false;
    state.orderMi = 2;
    state.orderMiAsc = false;
    state.disp = 3;
    state.dispMi = 2;
    state.Save(g_regUser, false);
    // A fresh object, so that whatever it holds after Load came out of the store.
    MainViewState back;
    back.Load(g_regUser);
    EXPECT_EQ(back.rect, state.rect);
    EXPECT_EQ(back.leftCx, 300);
    EXPECT_EQ(back.leftCy, 210);
    EXPECT_EQ(back.curLibDir, state.curLibDir);
    EXPECT_EQ(back.thmbSize, 5);
    EXPECT_EQ(back.order, 4);
    EXPECT_FALSE(back.orderAsc);
    EXPECT_EQ(back.orderMi, 2);
    EXPECT_FALSE(back.orderMiAsc);
    EXPECT_EQ(back.disp, 3);
    EXPECT_EQ(back.dispMi, 2);

    // Maximised: only the zoom is written, the normal rectangle stays.
    MainViewState maximised = state;
    maximised.zoomed = 1;
    // A deliberately wrong rectangle: if Save wrote it while zoomed, the Load below would bring
    // back 10 by 10.
    maximised.rect = QRect(0, 0, 10, 10);
    maximised.Save(g_regUser, false);
    back.Load(g_regUser);
    EXPECT_EQ(back.zoomed, 1);
    EXPECT_EQ(back.rect, state.rect);

    // Out-of-range values are clamped.
    g_regUser.SetInt(MainViewState::kKey, QStringLiteral("thmbSize"), 9);
    g_regUser.SetInt(MainViewState::kKey, QStringLiteral("order"), 7);
    g_regUser.SetInt(MainViewState::kKey, QStringLiteral("leftFrame.cx"), 10);
    back.Load(g_regUser);
    EXPECT_EQ(back.thmbSize, 6);
    EXPECT_EQ(back.order, 4);
    EXPECT_EQ(back.leftCx, 50);

    // The window starts 30 pixels left of the screen and far below it. The left edge goes to 0,
    // and the top to 1080 - 64 = 1016, so that a strip of 64 pixels stays in reach.
    const QRect pulled =
        MainViewState::PullInside(QRect(QPoint(-30, 5000), QPoint(799, 5599)), QSize(1920, 1080));
    EXPECT_EQ(pulled.topLeft(), QPoint(0, 1080 - 64));
}

TEST(PhotoListDrop, RefusesTheShownFolderAndListsWithoutAFolderMovesWithShift)
{
    const QStringList elsewhere = {QStringLiteral("/media/card/DCIM/IMG_1.JPG")};
    const QStringList sameFolder = {QStringLiteral("/data/工区1/p0000009.jpg")};
    const QString listed = QStringLiteral("/data/工区1/P0000001.JPG");
    // The effect is 0 for refused, 1 for copy and 2 for move.
    struct Case
    {
        QStringList files;
        QString first;
        bool shift;
        bool folderShown;
        int effect;
    };
    // A drop is refused when the files already lie in the folder of the first listed photo. An
    // empty list has no such photo to compare with, so the same files are accepted there. Without
    // a shown folder there is no target, and Shift changes nothing.
    const Case cases[] = {
        {{}, listed, false, true, 0},
        {sameFolder, listed, false, true, 0},
        {sameFolder, QString(), false, true, 1},
        {elsewhere, listed, false, true, 1},
        {elsewhere, listed, true, true, 2},
        {elsewhere, listed, false, false, 0},
        {elsewhere, QString(), true, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhotoListDropEffect(c.files, c.first, c.shift, c.folderShown), c.effect)
            << c.first.toStdString() << c.shift << c.folderShown;
}
