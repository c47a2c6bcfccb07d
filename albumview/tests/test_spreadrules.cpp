// The viewer's book arithmetic: spreads, slider, page buttons, zoom and fit, the book's geometry, the cover
// rows and the command line.

#include "albumrecords.h"
#include "qstringprinter.h"
#include "sandbox.h"
#include "spreadrules.h"
#include "zoomscale.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// A spread is named by its left page, which is odd, and the cover is spread 0. Page 4 of 4
// therefore opens spread 3, and page 7 of 7 opens spread 7 with nothing on its right. Negative
// pages and pages beyond the count give -1, but page 0 is accepted even when the album has no
// pages.
TEST(SpreadRules, PageRequestsGoToTheSpreadThatHoldsThem)
{
    const struct
    {
        int page, count, spread;
    } cases[] = {
        {0, 4, 0}, {1, 4, 1},  {2, 4, 1}, {3, 4, 3},  {4, 4, 3}, {5, 4, -1}, {-1, 4, -1},
        {1, 1, 1}, {2, 1, -1}, {0, 0, 0}, {1, 0, -1}, {7, 7, 7}, {6, 7, 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpreadRules::SpreadOfPage(c.page, c.count), c.spread) << c.page << " of " << c.count;
}

// NextPage and PreviousPage take no page count, so NextPage can name a spread that does not exist:
// from spread 3 of 4 it gives 5. CanTurnForward is what tells the two cases apart, so a caller has
// to ask it before turning.
TEST(SpreadRules, EachSpreadKnowsItsNeighboursButtonsSliderAndPageEdges)
{
    const struct
    {
        int spread, count;
        int next, previous;
        bool forward, back;
        int slider;
        // These differ from the turn buttons on the first spread: at spread 1 the reader can turn
        // back to the cover, yet no pages lie before it, because the cover does not count as a
        // page.
        bool before, after;
    } cases[] = {
        // spread count next prev fwd    back   slider before after
        {0, 4, 1, 0, true, false, 0, false, true},
        {1, 4, 3, 0, true, true, 1, false, true},
        {3, 4, 5, 1, false, true, 2, true, false},
        {0, 1, 1, 0, true, false, 0, false, true},
        {1, 1, 3, 0, false, true, 1, false, false},
        {0, 0, 1, 0, false, false, 0, false, false}, // an album without pages stays on its cover
        {3, 5, 5, 1, true, true, 2, true, true},
        {5, 5, 7, 3, false, true, 3, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "spread " << c.spread << " of " << c.count);
        EXPECT_EQ(SpreadRules::NextPage(c.spread), c.next);
        EXPECT_EQ(SpreadRules::PreviousPage(c.spread), c.previous);
        EXPECT_EQ(SpreadRules::CanTurnForward(c.spread, c.count), c.forward);
        EXPECT_EQ(SpreadRules::CanTurnBack(c.spread), c.back);
        EXPECT_EQ(SpreadRules::SliderPosition(c.spread), c.slider);
        EXPECT_EQ(SpreadRules::HasPagesBefore(c.spread), c.before);
        EXPECT_EQ(SpreadRules::HasPagesAfter(c.spread, c.count), c.after);
    }
}

// Guards the round trip from slider position to page to spread and back. If the formulas drift
// apart, moving the slider would show a spread that reports a different position.
TEST(SpreadRules, EverySliderPositionShowsASpreadThatLeadsBackToIt)
{
    const struct
    {
        // The maximum is half the page count rounded up, since position 0 is the cover and each
        // later position covers two pages. Five pages give 3: spreads 1, 3 and 5.
        int count, maximum;
    } ranges[] = {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {200, 100}, {4095, 2048}};
    for (const auto& r : ranges) {
        EXPECT_EQ(SpreadRules::SliderMaximum(r.count), r.maximum) << r.count;
        for (int position = 0; position <= r.maximum; ++position) {
            const int page = SpreadRules::PageOfSliderPosition(position);
            EXPECT_EQ(page, position == 0 ? 0 : 2 * position - 1);
            // PageOfSliderPosition does not know the count, so this also proves that the page
            // exists and starts a spread. At the top of the largest range, position 2048 gives
            // page 4095, exactly the last one.
            EXPECT_EQ(SpreadRules::SpreadOfPage(page, r.count), page) << position << " of " << r.count;
            EXPECT_EQ(SpreadRules::SliderPosition(page), position);
        }
    }
}

// The stored count is a signed 32-bit value that may hold anything. PageCount clamps it to 0
// through 4095, so negative values act as an empty album and larger ones stop at the last
// permitted page.
TEST(SpreadRules, ADamagedPageCountStaysWithinTheAlbumsPages)
{
    AlbumHeader header;
    const struct
    {
        qint32 stored;
        int used;
    } cases[] = {{-3, 0}, {0, 0}, {12, 12}, {4095, 4095}, {4096, 4095}, {0x7FFFFFFF, 4095}};
    for (const auto& c : cases) {
        header.pageCount = c.stored;
        EXPECT_EQ(SpreadRules::PageCount(header), c.used) << c.stored;
    }
}

// Steps run from -5 to 5, and Percent holds at 10 or 700 beyond them. NearestStep goes the other
// way and accepts percentages that lie between the steps or outside their range.
TEST(SpreadRules, ZoomStepsAndFitThresholds)
{
    const struct
    {
        int step, percent;
    } steps[] = {{-6, 10}, {-5, 10}, {-4, 20}, {-3, 30}, {-2, 50}, {-1, 75}, {0, 100},
                 {1, 150}, {2, 200}, {3, 300}, {4, 500}, {5, 700}, {6, 700}};
    for (const auto& s : steps)
        EXPECT_EQ(ZoomScale::Percent(s.step), s.percent) << s.step;
    // Each bound belongs to the step above it.
    const struct
    {
        // The bounds lie midway between neighbouring percentages, rounded up where the middle is a
        // fraction: 75 and 100 meet at 87.5, so 87 still gives step -1 and 88 gives step 0.
        int percent, step;
    } nearest[] = {{0, -5},  {14, -5}, {15, -4}, {24, -4}, {25, -3}, {39, -3}, {40, -2}, {62, -2},
                   {63, -1}, {87, -1}, {88, 0},  {124, 0}, {125, 1}, {174, 1}, {175, 2}, {249, 2},
                   {250, 3}, {399, 3}, {400, 4}, {599, 4}, {600, 5}, {5000, 5}};
    for (const auto& n : nearest)
        EXPECT_EQ(ZoomScale::NearestStep(n.percent), n.step) << n.percent;
    // The fit percentage of a canvas is limited by its tighter side.
    const struct
    {
        // The reference size for 100 percent is 580 x 842, and fractions are cut off. For 566 x
        // 814 the width allows 97.6 and the height 96.7, so the result is 96, which is still
        // nearest to step 0. An empty canvas gives 0 and ends at the smallest step.
        QSize canvas;
        int percent, step;
    } fits[] = {{{580, 842}, 100, 0},   {{566, 814}, 96, 0},  {{290, 2000}, 50, -2}, {{1000, 421}, 50, -2},
                {{1740, 2526}, 300, 3}, {{100, 100}, 11, -5}, {{0, 0}, 0, -5}};
    for (const auto& f : fits) {
        EXPECT_EQ(SpreadRules::FitPercent(f.canvas), f.percent)
            << f.canvas.width() << "x" << f.canvas.height();
        EXPECT_EQ(ZoomScale::NearestStep(SpreadRules::FitPercent(f.canvas)), f.step);
    }
}

// FitBook keeps the 1168:838 ratio, cuts fractions off and centres the book in the area, including
// the area's own offset. For 1000 x 400 the width is 400 * 1168 / 838 = 557, and the left edge is
// (1000 - 557) / 2 = 221.
TEST(SpreadRules, TheBookKeepsItsProportionsAndThePagesShareIt)
{
    const struct
    {
        QRect area, book;
    } cases[] = {
        {QRect(6, 43, 1588, 900), QRect(216, 74, 1168, 838)}, // never larger than 1168 x 838
        {QRect(0, 0, 584, 419), QRect(0, 0, 584, 419)},
        {QRect(0, 0, 1000, 400), QRect(221, 0, 557, 400)},
        {QRect(0, 0, 400, 1000), QRect(0, 357, 400, 286)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpreadRules::FitBook(c.area), c.book) << c.area.width() << "x" << c.area.height();

    // Page rectangles are relative to the book, as only its size is passed. A 12 pixel margin
    // surrounds the pages and separates them: 12 + 566 + 12 + 566 + 12 = 1168 across, and 12 + 814
    // + 12 = 838 down.
    QRect left, right;
    SpreadRules::PageRects(QSize(1168, 838), &left, &right);
    EXPECT_EQ(left, QRect(12, 12, 566, 814));
    EXPECT_EQ(right, QRect(590, 12, 566, 814));
    // A book smaller than its margins has no room for pages, and the rectangles must then come out
    // empty.
    SpreadRules::PageRects(QSize(20, 20), &left, &right);
    EXPECT_TRUE(left.isEmpty());
    EXPECT_TRUE(right.isEmpty());
}

// Supplies a header in which each cover field has a distinct value, so a swapped or missing row
// shows up in the text. The two dates are the last day of Heisei and the first day of Reiwa, which
// makes the era change visible.
class CoverRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_header.orderYear = 2024;
        m_header.projectNumber = QStringLiteral("第12号");
        m_header.routeName = QStringLiteral("一級河川 鶴見川");
        m_header.projectName = QStringLiteral("護岸〜改修工事");
        m_header.projectPlace = QStringLiteral("横浜市港北区");
        m_header.startDate = date(2019, 4, 30);
        m_header.endDate = date(2019, 5, 1);
        m_header.clientCode = QStringLiteral("C-01");
        m_header.clientMajor = QStringLiteral("国土交通省");
        m_header.clientMiddle = QStringLiteral("関東地方整備局");
        m_header.clientMinor = QStringLiteral("京浜河川事務所");
        m_header.contractorCode = QStringLiteral("K-77");
        m_header.contractorName = QStringLiteral("株式会社サンプル建設");
    }
    // Values are stored unchecked, so tests can pass impossible dates such as month 13 or 30
    // February on to the cover code.
    static SYSTEMTIME date(int y, int m, int d)
    {
        SYSTEMTIME t;
        t.wYear = quint16(y);
        t.wMonth = quint16(m);
        t.wDay = quint16(d);
        return t;
    }
    // The enum value is the index of the flag. This only adds hidden items and clears none, so a
    // loop over several cases has to reset the flags first.
    void hide(std::initializer_list<CoverItem> items)
    {
        for (CoverItem item : items)
            m_header.hideOnCover[size_t(item)] = 1;
    }
    // "text@x,y" for every cover text but the title.
    QStringList rows() const
    {
        QStringList out;
        const QList<SpreadRules::CoverText> texts = SpreadRules::CoverTexts(m_header);
        // EXPECT is used because the fatal ASSERT macros cannot appear in a function that returns
        // a value. On an empty list the loop below simply does not run.
        EXPECT_FALSE(texts.isEmpty());
        for (qsizetype i = 1; i < texts.size(); ++i)
            out.append(
                QStringLiteral("%1@%2,%3").arg(texts[i].text).arg(texts[i].at.x()).arg(texts[i].at.y()));
        return out;
    }
    AlbumHeader m_header;
};

// Labels stand at x = 25 in the title's colour and values at x = 165 in colour 0. Rows are 55
// apart, while further values of one group follow at 30: the client values run from 505 to 595,
// and the contractor row starts at 595 + 55 = 650.
TEST_F(CoverRows, EveryItemShownInItsPlaceWithEraDates)
{
    const QList<SpreadRules::CoverText> texts = SpreadRules::CoverTexts(m_header);
    ASSERT_FALSE(texts.isEmpty());
    EXPECT_EQ(texts.first(),
              (SpreadRules::CoverText{QStringLiteral("工事写真台帳"), QPoint(190, 35), 26, 0xFF6E23}));
    for (const SpreadRules::CoverText& t : texts.mid(1)) {
        EXPECT_EQ(t.points, 16);
        EXPECT_EQ(t.colour, t.at.x() == 25 ? 0xFF6E23u : 0u) << t.text.toStdString();
    }
    EXPECT_EQ(rows(), QStringList({"発注年度@25,120",        "令和06年度@165,120",
                                   "工事番号@25,175",        "第12号@165,175",
                                   "河川・路線名等@25,230",  "一級河川 鶴見川@165,230",
                                   "工事名称@25,285",        "護岸〜改修工事@165,285",
                                   "工事箇所@25,340",        "横浜市港北区@165,340",
                                   "工期開始日@25,395",      "平成31年04月30日(火)@165,395",
                                   "工期終了日@25,450",      "令和01年05月01日(水)@165,450",
                                   "発注者情報@25,505",      "C-01@165,505",
                                   "国土交通省@165,535",     "関東地方整備局@165,565",
                                   "京浜河川事務所@165,595", "請負者情報@25,650",
                                   "K-77@165,650",           "株式会社サンプル建設@165,680"}));
}

// A group's label shares the line of its first visible value and disappears only when all its
// values are hidden. With the client code hidden, the label and the next value both move to the
// first row at y = 120, and the others follow at 150 and 180.
TEST_F(CoverRows, HiddenItemsLeaveNoGapAndGroupsCloseUp)
{
    using enum CoverItem;
    const struct
    {
        const char* what;
        std::initializer_list<CoverItem> hidden;
        QStringList expected;
    } cases[] = {
        {"client code hidden: the label stays with three values",
         {OrderYear, ProjectNumber, RouteName, ProjectName, ProjectPlace, StartDate, EndDate, ClientCode,
          ContractorName, ContractorCode},
         {"発注者情報@25,120", "国土交通省@165,120", "関東地方整備局@165,150", "京浜河川事務所@165,180"}},
        {"all four client items hidden: no client row",
         {OrderYear, ProjectNumber, RouteName, ProjectName, ProjectPlace, StartDate, EndDate, ClientMajor,
          ClientMiddle, ClientMinor, ClientCode},
         {"請負者情報@25,120", "K-77@165,120", "株式会社サンプル建設@165,150"}},
        {"contractor code hidden: the name moves up",
         {OrderYear, ProjectNumber, RouteName, ProjectName, ProjectPlace, StartDate, EndDate, ClientMajor,
          ClientMiddle, ClientMinor, ClientCode, ContractorCode},
         {"請負者情報@25,120", "株式会社サンプル建設@165,120"}},
        {"every item hidden: the title alone",
         {OrderYear, ProjectNumber, RouteName, ProjectName, ProjectPlace, StartDate, EndDate, ClientMajor,
          ClientMiddle, ClientMinor, ClientCode, ContractorName, ContractorCode},
         {}},
        {"order year hidden: the project number takes the first row",
         {OrderYear, RouteName, ProjectName, ProjectPlace, StartDate, EndDate, ClientMajor, ClientMiddle,
          ClientMinor, ClientCode, ContractorName, ContractorCode},
         {"工事番号@25,120", "第12号@165,120"}},
    };
    for (const auto& c : cases) {
        // SetUp refills the text, year and dates but leaves the hide flags alone. They are cleared
        // separately, before hide, or items hidden by an earlier case would stay hidden.
        SetUp();
        m_header.hideOnCover.fill(0);
        hide(c.hidden);
        EXPECT_EQ(rows(), c.expected) << c.what;
    }
}

// Unlike a hidden item, a value that cannot be shown still uses its row: the label is drawn
// without a value and the next row stays 55 below.
TEST_F(CoverRows, YearsAndDatesTheCalendarCannotShowKeepTheirLabelAndRow)
{
    const struct
    {
        // Order years work from 1901 to 2099, with the cases just outside losing their value. The
        // 1989 dates straddle the change from Showa 64 to Heisei 1, and the last case shows that
        // an end before the start is still printed, as each date is formatted on its own.
        int orderYear;
        SYSTEMTIME start, end;
        QStringList expected;
    } cases[] = {
        {1900,
         date(2020, 13, 1),
         date(2021, 3, 31),
         {"発注年度@25,120", "工期開始日@25,175", "工期終了日@25,230", "令和03年03月31日(水)@165,230"}},
        {2100,
         date(2020, 2, 30),
         date(0, 0, 0),
         {"発注年度@25,120", "工期開始日@25,175", "工期終了日@25,230"}},
        {1901,
         date(1989, 1, 7),
         date(1989, 1, 8),
         {"発注年度@25,120", "明治34年度@165,120", "工期開始日@25,175", "昭和64年01月07日(土)@165,175",
          "工期終了日@25,230", "平成01年01月08日(日)@165,230"}},
        {2099,
         date(2020, 4, 1),
         date(2020, 3, 31),
         {"発注年度@25,120", "令和81年度@165,120", "工期開始日@25,175", "令和02年04月01日(水)@165,175",
          "工期終了日@25,230", "令和02年03月31日(火)@165,230"}},
    };
    for (const auto& c : cases) {
        SetUp();
        // Only the order year and the dates.
        m_header.hideOnCover.fill(1);
        // These must follow the fill, which hides everything; a flag of 0 shows the item again.
        m_header.hideOnCover[size_t(CoverItem::OrderYear)] = 0;
        m_header.hideOnCover[size_t(CoverItem::StartDate)] = 0;
        m_header.hideOnCover[size_t(CoverItem::EndDate)] = 0;
        m_header.orderYear = c.orderYear;
        m_header.startDate = c.start;
        m_header.endDate = c.end;
        EXPECT_EQ(rows(), c.expected) << c.orderYear;
    }
}

// The arguments are joined with single spaces, so a path that was split at a space becomes whole
// again, and a quote at either end is dropped even without its partner. The length counts before
// the quotes go: two characters give no path, while a quoted single letter is accepted.
TEST(SpreadRules, CommandLineForms)
{
    const struct
    {
        QStringList arguments;
        QString path;
    } cases[] = {
        {{}, QString()},
        {{"ab"}, QString()},
        {{"\"a\""}, "a"},
        {{"/x/y.vlb"}, "/x/y.vlb"},
        {{"\"/x/現場〜写真 1.vlb\""}, "/x/現場〜写真 1.vlb"},
        {{"\"/x/現場〜写真", "1.vlb\""}, "/x/現場〜写真 1.vlb"},
        {{"/x/アルバム", "2.vlb"}, "/x/アルバム 2.vlb"},
        {{"\"/x/y.vlb"}, "/x/y.vlb"},
        {{"/x/y.vlb\""}, "/x/y.vlb"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SpreadRules::PathFromCommandLine(c.arguments), c.path)
            << c.arguments.join('|').toStdString();

    const QString folder = TestSandbox::NewFolder(QStringLiteral("cmdline"));
    // Opening for writing is enough to create the files. They stay empty, so an accepted path
    // shows that the check does not depend on the contents.
    for (const char* name : {"a.vlb", "b.VLB", "c.vlbx", "d.txt", "e"}) {
        QFile file(folder + QString::fromUtf8(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // A folder with an album's extension: the name alone would pass, so this case requires the
    // check to look at what is on disk.
    QDir().mkpath(folder + QStringLiteral("f.vlb"));
    const struct
    {
        const char* name;
        // The extension is compared without regard to case and must match completely, so b.VLB
        // passes and c.vlbx does not. The file missing.vlb is never created, and its good name is
        // not enough.
        bool album;
    } paths[] = {{"a.vlb", true}, {"b.VLB", true},  {"c.vlbx", false},     {"d.txt", false},
                 {"e", false},    {"f.vlb", false}, {"missing.vlb", false}};
    for (const auto& p : paths)
        EXPECT_EQ(SpreadRules::IsAlbumPath(folder + QString::fromUtf8(p.name)), p.album) << p.name;
    EXPECT_FALSE(SpreadRules::IsAlbumPath(QString()));
}

} // namespace
