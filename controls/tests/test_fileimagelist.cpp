/*
 * Exercises a horizontal shelf of project binders: its layout, item order, hit testing, selection
 * and painting. A probe subclass exposes the shelf's inner state, and a host widget writes the
 * shelf's signals into one list, so a test can check both what changed and what was announced, in
 * which order. The usual course is to create the shelf at a fixed size, fill it, send key or mouse
 * events and then take the list from the host. Expected coordinates follow from that fixed size,
 * so changing a Create rectangle changes the numbers below it.
 */
#include "fileimagelist.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The spine colour is a COLORREF with red in the lowest byte, so the default 0x3060C0 is red C0,
// green 60, blue 30.
FileImageListItem Project(const QString& name, int year = 2024, COLORREF spine = 0x3060C0)
{
    FileImageListItem item;
    item.path = QStringLiteral("/data/写真管理/") + name;
    item.info.ProjectName = name;
    item.info.ProjectPlace = QStringLiteral("北区1丁目");
    item.info.ProjectNo = QStringLiteral("R6-12");
    item.info.OrderYear = year;
    item.info.StartDate.wYear = 2024;
    item.info.StartDate.wMonth = 4;
    item.info.StartDate.wDay = 15;
    item.info.SpineColor = spine;
    return item;
}

// The shelf with the inner state the tests look into.
class ShelfProbe : public CFileImageList
{
public:
    using CFileImageList::m_bShowNumbers;
    using CFileImageList::m_items;
    using CFileImageList::m_nColumns;
    using CFileImageList::m_nCurrent;
    using CFileImageList::m_nFirst;
    using CFileImageList::m_nItemHeight;
    using CFileImageList::m_nSelMode;
    using CFileImageList::m_placeholder;
    using CFileImageList::m_thumbs;
};

// The index is left at its default, which appends: item i carries the number i in its name, and
// later checks use that to tell which item moved.
void Fill(CFileImageList& shelf, int count)
{
    for (int i = 0; i < count; ++i) {
        FileImageListItem item = Project(QStringLiteral("工事%1").arg(i));
        shelf.InsertItem(&item);
    }
}

// A host of the shelf: it hears the shelf's signals and writes down what each one said, in order.
class ShelfHost : public QWidget
{
public:
    // The host is the context object of the connections, so they end with it. Declare it after the
    // shelf it listens to.
    explicit ShelfHost(CFileImageList* shelf)
    {
        connect(shelf, &CFileImageList::currentChanged, this,
                [this](int index) { heard << QStringLiteral("current %1").arg(index); });
        connect(shelf, &CFileImageList::clicked, this, [this](int index, QPoint point) {
            heard << QStringLiteral("click %1").arg(index);
            points << point;
        });
        connect(shelf, &CFileImageList::activated, this, [this](int index, QPoint point) {
            heard << QStringLiteral("open %1").arg(index);
            points << point;
        });
        connect(shelf, &CFileImageList::contextMenuRequested, this, [this](QPoint point) {
            heard << QStringLiteral("menu");
            points << point;
        });
        connect(shelf, &CFileImageList::keyPressed, this,
                [this](int key, int) { heard << QStringLiteral("key %1").arg(key); });
    }
    // Runs pending events first, so that posted notifications are in the list before it is copied
    // and emptied. The points are not cleared here; a test that checks them has to do that itself.
    QStringList Take()
    {
        QCoreApplication::processEvents();
        QStringList taken = heard;
        heard.clear();
        return taken;
    }
    QStringList heard;
    QList<QPoint> points;
};

// Goes through GetItem, which reports success with a positive value, so the result is in ascending
// item order whatever order the binders were selected in.
QList<int> Selected(const CFileImageList& shelf)
{
    QList<int> selected;
    for (int i = 0; i < shelf.GetItemCount(); ++i) {
        FileImageListItem item;
        if (shelf.GetItem(i, &item) > 0 && item.selected)
            selected.append(i);
    }
    return selected;
}

// The rectangle is in viewport coordinates, ready for a simulated click. It follows scrolling and
// the wider current binder, so ask again after either changes.
QPoint CentreOf(const CFileImageList& shelf, int item)
{
    QRect rect;
    shelf.GetItemRect(item, &rect);
    return rect.center();
}

} // namespace

TEST(FileImageList, LayoutColumnsScrollAndRounding)
{
    ShelfProbe shelf;
    shelf.Create(0, 0, QRect(0, 0, 300, 120), nullptr, 7);
    EXPECT_FALSE(shelf.horizontalScrollBar()->isVisible());
    Fill(shelf, 10);
    // Columns are 54 pixels apart after a 2-pixel margin: five end at 272, and a sixth would need
    // 326 of the 300 available. Ten items less five columns leave a scroll range of 5, counted in
    // binders rather than pixels.
    EXPECT_EQ(shelf.m_nColumns, 5);
    EXPECT_EQ(shelf.horizontalScrollBar()->maximum(), 5);
    EXPECT_TRUE(shelf.horizontalScrollBar()->isVisible());
    EXPECT_EQ(shelf.m_nItemHeight, shelf.viewport()->height() - 12);

    shelf.horizontalScrollBar()->setValue(3);
    EXPECT_EQ(shelf.m_nFirst, 3);
    // HitTest already includes the scroll offset: x = 12 lies in the first visible column, which
    // is position 3 here. GetItemAtPos then turns the position into an item.
    EXPECT_EQ(shelf.GetItemAtPos(shelf.HitTest(2 + 54 * 0 + 10, 40)), 3);
    // Even a resize by one pixel scrolls back to the first binder.
    shelf.resize(301, 120);
    EXPECT_EQ(shelf.m_nFirst, 0);

    shelf.resize(40, 120); // narrower than one binder: still one column
    EXPECT_EQ(shelf.m_nColumns, 1);

    shelf.DeleteAllItems();
    EXPECT_EQ(shelf.horizontalScrollBar()->maximum(), 0);
    EXPECT_FALSE(shelf.horizontalScrollBar()->isVisible());
}

TEST(FileImageList, InsertingAtAnIndexShiftsTheDisplayOrder)
{
    ShelfProbe shelf;
    shelf.Create(0, 0, QRect(0, 0, 400, 120), nullptr, 1);
    Fill(shelf, 5);
    FileImageListItem inserted = Project(QStringLiteral("新"));
    inserted.index = 2;
    // The return value signals success; it is not the index, which was 2.
    EXPECT_EQ(shelf.InsertItem(&inserted), 1);
    EXPECT_EQ(shelf.GetItemCount(), 6);
    EXPECT_EQ(shelf.m_thumbs.Count(), 6); // one picture per item, the placeholder when none is given
    EXPECT_FALSE(shelf.m_placeholder.IsNull());
    EXPECT_EQ(shelf.GetPosOfItem(2), 2);
    EXPECT_EQ(shelf.GetItemAtPos(2), 2);
    FileImageListItem out;
    // The former item 2 has moved up to 3.
    ASSERT_EQ(shelf.GetItem(3, &out), 1);
    EXPECT_EQ(out.info.ProjectName, QStringLiteral("工事2"));
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(shelf.GetItemAtPos(shelf.GetPosOfItem(i)), i); // the two vectors stay inverse

    EXPECT_EQ(shelf.DeleteItem(9), -1);
    // Removing the first item renumbers all the others, so both order vectors have to be rebuilt
    // or shifted together; the loop below would catch a stale entry in either.
    EXPECT_EQ(shelf.DeleteItem(0), 1);
    EXPECT_EQ(shelf.GetItemCount(), 5);
    EXPECT_EQ(shelf.m_thumbs.Count(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(shelf.GetItemAtPos(shelf.GetPosOfItem(i)), i);
    EXPECT_EQ(shelf.GetItem(5, &out), -1);
}

TEST(FileImageList, HitTestTable)
{
    ShelfProbe shelf;
    shelf.Create(0, 0, QRect(0, 0, 300, 120), nullptr, 1);
    Fill(shelf, 3);
    // With three items the columns end at 2 + 3 * 54 = 164, so x = 170 falls in an empty fourth
    // column and 299 lies beyond the fifth.
    const struct
    {
        int x, y;
        int item;
    } cases[] = {
        {20, 50, 0},   {60, 50, 1},  {120, 50, 2},  // inside the binders
        {1, 50, -1},   {55, 50, -1}, {110, 50, -1}, // gap bands (both edges count)
        {20, 5, -1},                                // top margin
        {170, 50, -1},                              // past the last item
        {299, 50, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(shelf.HitTest(c.x, c.y), c.item) << c.x << "," << c.y;

    // The current binder is wider and reaches the top: its rectangle wins.
    shelf.SetCurSel(1, true);
    QRect rect;
    ASSERT_TRUE(shelf.GetItemRect(1, &rect));
    EXPECT_EQ(rect.width(), 58);
    EXPECT_EQ(rect.top(), 0);
    // At y = 2 an ordinary binder is not hit, because that is still the top margin.
    EXPECT_EQ(shelf.HitTest(rect.left() + 1, 2), 1);
    EXPECT_EQ(shelf.HitTest(54, 50), 1);

    // It stays inside the shelf at both ends.
    shelf.SetCurSel(0, true);
    ASSERT_TRUE(shelf.GetItemRect(0, &rect));
    // The extra width would push the first binder over the left edge, so it is held at the 2-pixel
    // margin.
    EXPECT_EQ(rect.left(), 2);
    CFileImageList tight;
    tight.Create(0, 0, QRect(0, 0, 56, 120), nullptr, 1);
    Fill(tight, 1);
    tight.SetCurSel(0, true);
    ASSERT_TRUE(tight.GetItemRect(0, &rect));
    // Where both margins cannot be kept the right one wins: at 58 pixels wide the left edge would
    // be at -4. Left plus width is used because QRect::right() is one less.
    EXPECT_EQ(rect.left() + rect.width(), 56 - 2);
}

TEST(FileImageList, KeyboardMovesAndSelection)
{
    ShelfProbe shelf;
    shelf.Create(0, 0, QRect(0, 0, 300, 120), nullptr, 5);
    ShelfHost host(&shelf);

    // An empty shelf tells nothing.
    QTest::keyClick(&shelf, Qt::Key_Right);
    EXPECT_TRUE(host.Take().isEmpty());

    Fill(shelf, 8);
    shelf.SetCurSel(0, true);
    host.Take();
    QTest::keyClick(&shelf, Qt::Key_Right);
    EXPECT_EQ(shelf.m_nCurrent, 1);
    EXPECT_EQ(Selected(shelf), QList<int>{1});
    // Keys are reported as Windows virtual-key codes, not Qt values: 39 is Right, 37 Left, 13
    // Enter. The change of the current binder is told before the key.
    EXPECT_EQ(host.Take(), (QStringList{"current 1", "key 39"}));
    EXPECT_TRUE(host.heard.isEmpty());

    // Five columns are visible, so showing item 7 in the last one makes 7 - 4 = 3 the first.
    QTest::keyClick(&shelf, Qt::Key_End);
    EXPECT_EQ(shelf.m_nCurrent, 7);
    EXPECT_EQ(shelf.m_nFirst, 3); // the last binder became the last visible column
    // A page is the five visible columns: 7 - 5 = 2.
    QTest::keyClick(&shelf, Qt::Key_PageUp);
    EXPECT_EQ(shelf.m_nCurrent, 2);
    QTest::keyClick(&shelf, Qt::Key_Home);
    EXPECT_EQ(shelf.m_nCurrent, 0);
    QTest::keyClick(&shelf, Qt::Key_Left); // at the start: no move, the key is still reported
    // This holds everything since End was pressed, so only the last entry says anything about
    // Left.
    const QStringList atStart = host.Take();
    ASSERT_FALSE(atStart.isEmpty());
    EXPECT_EQ(atStart.last(), "key 37");

    // Multiple selection: Right moves only the current binder, Shift+Right adds.
    shelf.m_nSelMode = CFileImageList::SelMultiple;
    shelf.SelectAll(false, false);
    shelf.SetCurSel(2, true);
    QTest::keyClick(&shelf, Qt::Key_Right);
    EXPECT_EQ(shelf.m_nCurrent, 3);
    EXPECT_EQ(Selected(shelf), QList<int>{2});
    // The range runs from the anchor at 2 to the new current binder 4, which also takes in 3,
    // passed over by the plain Right.
    QTest::keyClick(&shelf, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Selected(shelf), (QList<int>{2, 3, 4}));
    host.Take();
    // Space toggles the current binder, here from selected to not selected, and announces it
    // although the current index stays 4.
    QTest::keyClick(&shelf, Qt::Key_Space);
    EXPECT_EQ(Selected(shelf), (QList<int>{2, 3}));
    EXPECT_EQ(host.Take(), QStringList{"current 4"}); // no key-down report for Space
    QTest::keyClick(&shelf, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(shelf.GetSelectedCount(), 8);
    QTest::keyClick(&shelf, Qt::Key_Escape);
    EXPECT_EQ(shelf.GetSelectedCount(), 0);
}

TEST(FileImageList, MouseSelectionSettlesOnButtonUp)
{
    ShelfProbe shelf;
    shelf.Create(0, 0, QRect(0, 0, 400, 120), nullptr, 3);
    shelf.show();
    ShelfHost host(&shelf);
    QTest::mouseClick(shelf.viewport(), Qt::LeftButton, {}, QPoint(20, 50));
    EXPECT_TRUE(host.Take().isEmpty()); // empty shelf
    QTest::mouseClick(shelf.viewport(), Qt::RightButton, {}, QPoint(20, 50));
    ASSERT_EQ(host.Take(), QStringList{"menu"}); // right presses are always reported

    Fill(shelf, 5);
    shelf.m_nSelMode = CFileImageList::SelMultiple;
    QTest::mouseClick(shelf.viewport(), Qt::LeftButton, {}, CentreOf(shelf, 1));
    QTest::mouseClick(shelf.viewport(), Qt::LeftButton, Qt::ShiftModifier, CentreOf(shelf, 3));
    EXPECT_EQ(Selected(shelf), (QList<int>{1, 2, 3}));
    QTest::mouseClick(shelf.viewport(), Qt::LeftButton, Qt::ControlModifier, CentreOf(shelf, 0));
    EXPECT_EQ(Selected(shelf), (QList<int>{0, 1, 2, 3}));

    // Pressing on one of several selected binders keeps them all until the button comes up.
    QTest::mousePress(shelf.viewport(), Qt::LeftButton, {}, CentreOf(shelf, 2));
    EXPECT_EQ(Selected(shelf), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(shelf.m_nCurrent, 2);
    // A plain click means this binder alone, but that is settled only on release; the press has
    // moved the current binder and nothing else.
    QTest::mouseRelease(shelf.viewport(), Qt::LeftButton, {}, CentreOf(shelf, 2));
    EXPECT_EQ(Selected(shelf), QList<int>{2});
    const QStringList sent = host.Take();
    ASSERT_FALSE(sent.isEmpty());
    EXPECT_EQ(sent.last(), "current 2");

    // A click beside the binders clears a multiple selection.
    QTest::mouseClick(shelf.viewport(), Qt::LeftButton, {}, QPoint(380, 50));
    EXPECT_EQ(shelf.GetSelectedCount(), 0);

    FileImageListItem** items = nullptr;
    EXPECT_EQ(shelf.GetSelectedItems(&items), 0);
    shelf.SetCurSel(4, true);
    ASSERT_EQ(shelf.GetSelectedItems(&items), 1);
    EXPECT_EQ(items[0]->index, 4);
}

TEST(FileImageList, AHostHearsTheTypedSignals)
{
    ShelfProbe shelf;
    shelf.Create(0, 0, QRect(0, 0, 400, 120), nullptr, 3);
    shelf.show();
    Fill(shelf, 5);
    ShelfHost host(&shelf);
    const QPoint second = CentreOf(shelf, 1);
    struct Case
    {
        const char* what;
        std::function<void()> act;
        QStringList heard;
    };
    // The cases share one shelf and run in order: the Right key reaches binder 2 only because the
    // first click made 1 current. A double click beside the binders still arrives, with index -1,
    // so a host must check the index before using it.
    const Case cases[] = {
        {"click on the second binder",
         [&] { QTest::mouseClick(shelf.viewport(), Qt::LeftButton, {}, second); },
         {"current 1", "click 1"}},
        {"double click",
         [&] { QTest::mouseDClick(shelf.viewport(), Qt::LeftButton, {}, second); },
         {"open 1"}},
        {"right button", [&] { QTest::mouseClick(shelf.viewport(), Qt::RightButton, {}, second); }, {"menu"}},
        {"Right key", [&] { QTest::keyClick(&shelf, Qt::Key_Right); }, {"current 2", "key 39"}},
        {"Enter", [&] { QTest::keyClick(&shelf, Qt::Key_Return); }, {"key 13"}},
        {"double click beside the binders",
         [&] { QTest::mouseDClick(shelf.viewport(), Qt::LeftButton, {}, QPoint(390, 50)); },
         {"open -1"}},
    };
    for (const Case& c : cases) {
        host.Take();
        host.points.clear();
        c.act();
        EXPECT_EQ(host.Take(), c.heard) << c.what;
    }
    // Points come in the shelf's own coordinates.
    host.points.clear();
    QTest::mouseClick(shelf.viewport(), Qt::RightButton, {}, second);
    // Called for its event processing; the texts are not needed here.
    host.Take();
    EXPECT_EQ(host.points, QList<QPoint>{second});
}

TEST(FileImageList, DrawsSpinesOnTheShelf)
{
    ShelfProbe shelf;
    shelf.Create(0, 0, QRect(0, 0, 340, 170), nullptr, 1);
    const QString names[] = {QStringLiteral("国道12号改良工事"), QStringLiteral("橋梁補修"),
                             QStringLiteral("センター（仮）"), QStringLiteral("下水道管渠"),
                             QStringLiteral("舗装修繕工事")};
    // The third value is one more than white, 0xFFFFFF, and is the case for the limit checked
    // below.
    const COLORREF colours[] = {0x3060C0, 0x40A040, 0x1000000, 0xC06020, 0x8040A0};
    for (int i = 0; i < 5; ++i) {
        FileImageListItem item = Project(names[i], i == 1 ? 1900 : 2024, colours[i]);
        shelf.InsertItem(&item);
    }
    shelf.m_bShowNumbers = true;
    shelf.SetCurSel(1, true);
    shelf.show();
    const QImage shot = shelf.grab().toImage();
    // Saved for viewing only: a failed save does not fail the test, and without the environment
    // variable the picture goes to the temporary directory.
    shot.save(qEnvironmentVariable("TOVIK_SHOT_DIR", QDir::tempPath()) +
              QStringLiteral("/fileimagelist.png"));

    // A spine colour past white draws white and stays white.
    EXPECT_EQ(shelf.m_items[2].info.SpineColor, 0xFFFFFFu);
    QRect rect;
    ASSERT_TRUE(shelf.GetItemRect(2, &rect));
    EXPECT_EQ(shot.pixelColor(rect.left() + rect.width() / 2, rect.top() + 12 + 10), QColor(Qt::white));
    ASSERT_TRUE(shelf.GetItemRect(0, &rect));
    // The COLORREF 0x3060C0 read as red, green, blue. Binder 0 is sampled at its middle, out of
    // reach of the wider current binder 1.
    EXPECT_EQ(shot.pixelColor(rect.left() + rect.width() / 2, rect.top() + 12 + 10),
              QColor(0xC0, 0x60, 0x30));
    // The shelf board below the binders is darker than the wall behind them.
    EXPECT_LT(shot.pixelColor(1, shelf.viewport()->height() - 2).red(), shot.pixelColor(1, 2).red());
}
