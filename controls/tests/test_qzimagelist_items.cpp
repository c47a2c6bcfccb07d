// The thumbnail list's items, layout, selection by mouse and keyboard, counters, sorting and dragging.

#include "qzimagelist.h"
#include "sandbox.h"
#include "thumbtestutil.h"

#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace ThumbTest;

namespace {

// One notification the list gave its owner.
struct Told
{
    // Value and point carry a meaning only in combination with this kind: Current and Counter
    // leave point null, and ContextMenu sets value to -1 because that signal names no item.
    enum Kind
    {
        Current,
        Activated,
        ContextMenu,
        Clicked,
        Counter
    } kind;
    int value; // the item (Current: -1 after a change of the whole selection), or the counter's new value
    QPoint point;
};

// The list with the inner state the tests look into.
class ProbeList : public QZImageList
{
public:
    using QZImageList::m_cache;
    using QZImageList::m_nAnchor;
    using QZImageList::m_nPressedSide;
    using QZImageList::m_order;
};

// A shown list of n placeholder items "/photos/NN.jpg", 4 columns by 3 rows of 80 x 80 cells.
class ListFixture : public ::testing::Test
{
protected:
    // Declared before list, so it is destroyed after it. A Qt parent deletes the children it still
    // has, and list is a member that must not be deleted that way; going first, it takes itself
    // out of its parent.
    QWidget owner; // the notifications go to a parent window
    ProbeList list;
    std::vector<Told> told;

    // The list is 370 x 274. With a gap of 6 and a stride of 86, four columns end at 350 and leave
    // 20 pixels to the right. Three rows fill the height up to 264, where a fourth row starts and
    // shows 10 pixels. Several tests rely on that partly visible row.
    void fill(int n)
    {
        owner.resize(600, 400);
        list.Create(QRect(0, 0, 6 + 4 * 86 + 20, 6 + 3 * 86 + 10), &owner, 77);
        owner.show();
        for (int i = 0; i < n; ++i) {
            QZImageListItem item;
            // The number is padded to two digits, so for up to 100 items the order by name is the
            // order of adding, which the sort cases count on.
            item.path = QStringLiteral("/photos/%1.jpg").arg(i, 2, 10, QLatin1Char('0'));
            item.userValue = i;
            list.AddItem(&item, nullptr);
        }
        // Connected after the items are in, so whatever filling may signal is not recorded and
        // told starts empty.
        QObject::connect(&list, &QZImageList::currentChanged, [this](int index) {
            told.push_back({Told::Current, index, {}});
        });
        QObject::connect(&list, &QZImageList::activated, [this](int index, QPoint at) {
            told.push_back({Told::Activated, index, at});
        });
        QObject::connect(&list, &QZImageList::contextMenuRequested, [this](QPoint at) {
            told.push_back({Told::ContextMenu, -1, at});
        });
        QObject::connect(&list, &QZImageList::clicked, [this](int index, QPoint at) {
            told.push_back({Told::Clicked, index, at});
        });
        // The item index is dropped and only the new counter value is recorded; tests that need
        // the index use a signal spy instead.
        QObject::connect(&list, &QZImageList::counterChanged, [this](int, int value) {
            told.push_back({Told::Counter, value, {}});
        });
        // The point arithmetic in centre() holds for exactly this grid. A failed ASSERT leaves
        // only fill(), not the test that called it, so later failures in the same test can follow
        // from this one.
        ASSERT_EQ(list.VisibleCols(), 4);
        ASSERT_EQ(list.VisibleRows(), 3);
    }
    // Takes a display position, not an item index, and counts from the first visible one. With
    // nothing scrolled, position 6 is column 2, row 1 and gives (6 + 172 + 40, 6 + 86 + 30) =
    // (218, 122). The 30 puts the point a little above the middle of the 80 pixel cell. A position
    // before the first visible one gives a useless point.
    QPoint centre(int position) const
    {
        const int rel = position - list.FirstVisible();
        return QPoint(6 + (rel % 4) * 86 + 40, 6 + (rel / 4) * 86 + 30);
    }
    // Mouse events go to the viewport, which is the widget that receives them in a Qt scroll area.
    // The event loop then runs once, so that anything queued by the click has arrived before the
    // caller looks at told.
    void click(int position, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::mouseClick(list.viewport(), Qt::LeftButton, mods, centre(position));
        QCoreApplication::processEvents();
    }
    // Keys go to the list itself, unlike the mouse events, which go to its viewport.
    void key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QTest::keyClick(&list, Qt::Key(k), mods);
        QCoreApplication::processEvents();
    }
    // Walks the display positions upwards, so the result is ascending whatever the order of
    // selecting was. Expected vectors must therefore be written in ascending order.
    std::vector<int> selectedPositions() const
    {
        std::vector<int> out;
        for (int p = 0; p < list.GetItemCount(); ++p)
            if (list.Item(list.GetItemAtPos(p)).selected)
                out.push_back(p);
        return out;
    }
    std::vector<QString> displayedPaths() const
    {
        std::vector<QString> out;
        for (int p = 0; p < list.GetItemCount(); ++p)
            out.push_back(list.Item(list.GetItemAtPos(p)).path);
        return out;
    }
    // Searches the whole record, so callers clear told before the action they want to check.
    bool toldCurrent(int index) const
    {
        return std::any_of(told.begin(), told.end(),
                           [index](const Told& t) { return t.kind == Told::Current && t.value == index; });
    }
};

} // namespace

TEST_F(ListFixture, AddingAndDeletingRenumbersIndicesAndKeepsTheCurrentPhoto)
{
    fill(3);
    // The id of a new item is the index it asks for; one past the end or negative appends.
    // Starting from 00, 01, 02 the four adds give new0, 00, new1, 01, 02, new5, new-1, which is
    // why 02 is found at index 4 below. Each expected index holds only right after its own add,
    // since later inserts shift it.
    struct Case
    {
        int id;
        int expectedIndex;
    } const adds[] = {{5, 3}, {-1, 4}, {1, 1}, {0, 0}};
    for (const Case& c : adds) {
        QZImageListItem item;
        item.id = c.id;
        item.path = QStringLiteral("/photos/new%1.jpg").arg(c.id);
        item.counter = 500; // clamped into 0..99
        ASSERT_GE(list.AddItem(&item, nullptr), 1);
        EXPECT_EQ(list.FindItem(item.path), c.expectedIndex) << c.id;
        EXPECT_EQ(list.GetItemPos(c.expectedIndex), c.expectedIndex);
        EXPECT_EQ(list.Item(c.expectedIndex).counter, 99);
    }
    EXPECT_EQ(list.GetItemCount(), 7);
    // Position to index and back must return the same position after inserts in the middle, or the
    // two mappings have drifted apart.
    for (int p = 0; p < 7; ++p)
        EXPECT_EQ(list.GetItemPos(list.GetItemAtPos(p)), p);
    EXPECT_EQ(list.FindItem("/PHOTOS/02.JPG"), 4); // case ignored
    EXPECT_EQ(list.FindItem("/photos/none.jpg"), -1);

    // Deleting an item before the current one keeps the current photo.
    ASSERT_EQ(list.SetCurSel(4, 1), 1);
    // Removes 00 at index 1. The current photo 02 slides from 4 to 3, so the current index has to
    // drop by one for the photo to stay the same.
    ASSERT_EQ(list.DeleteItem(1, 1), 1);
    QZImageListItem cur;
    EXPECT_EQ(list.GetCurSel(&cur), 3);
    EXPECT_EQ(cur.path, "/photos/02.jpg");
    // Deleting the current last item makes the one before it current.
    ASSERT_EQ(list.SetCurSel(5, 1), 1);
    // Six items are left, so index 5 is the last one. After this delete five remain, with indices
    // 0 to 4, and index 9 and position 5 below are out of range.
    ASSERT_EQ(list.DeleteItem(5, 1), 1);
    EXPECT_EQ(list.GetCurSel(nullptr), 4);
    EXPECT_EQ(list.DeleteItem(9, 1), -1);
    EXPECT_EQ(list.GetItem(9, &cur), -1);
    EXPECT_EQ(list.GetItemAtPos(5), -1);
    EXPECT_EQ(list.GetItemPos(-1), -1);
}

TEST_F(ListFixture, MovingItemsKeepsTheirExtraDataAndTheirOrder)
{
    fill(4);
    auto extra = std::make_shared<int>(1234);
    std::weak_ptr<int> watch = extra;
    list.SetItemExtra(2, extra);
    // Leaves the list as the only owner of the data. From here on, the weak pointer expires
    // exactly when the list lets go of it.
    extra.reset();

    // The cases run on the same list, so each one starts from the order the case before left. A
    // move past either end returns 0 and changes nothing, as with item 0 upwards and item 3
    // downwards.
    struct Case
    {
        bool up;
        int index;
        int result;
        std::vector<int> order; // user values in item order afterwards
    } const cases[] = {
        {true, 2, 1, {0, 2, 1, 3}},  {false, 1, 1, {0, 1, 2, 3}}, {true, 0, 0, {0, 1, 2, 3}},
        {false, 3, 0, {0, 1, 2, 3}}, {false, 0, 1, {1, 0, 2, 3}}, {true, 3, 1, {1, 0, 3, 2}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.up ? list.MoveItemUp(c.index) : list.MoveItemDown(c.index), c.result);
        std::vector<int> order;
        for (const QZImageListItem& item : list.Items())
            order.push_back(item.userValue);
        EXPECT_EQ(order, c.order) << (c.up ? "up " : "down ") << c.index;
        // Checked after each move: a move that rebuilt the record without its extra data would
        // drop the last reference here.
        ASSERT_FALSE(watch.expired());
    }
    // Looked up by path, because the moves have carried the photo from index 2 to index 3.
    const int holder = list.FindItem("/photos/02.jpg");
    EXPECT_EQ(*std::static_pointer_cast<int>(list.Item(holder).extra), 1234);
    list.DeleteItem(holder, 1);
    EXPECT_TRUE(watch.expired());

    // The current item follows its photo.
    list.SetCurSel(1, 1);
    EXPECT_EQ(list.MoveItemUp(1), 1);
    EXPECT_EQ(list.GetCurSel(nullptr), 0);
}

TEST_F(QZImageListLoader, MovingAnItemKeepsItsCacheEntry)
{
    // Items are found by their full path, while the cache is searched by the bare file name, so
    // the folder is put in front only for the list's own lookup.
    const QString dir = TestSandbox::NewFolder("move");
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg"})
        WriteJpeg(dir + n, 50, 40);
    ProbeList list;
    list.LoadFolder(dir, 1, dir + "zorpmage.tmb", 0);
    // The cache is counted below, so loading has to be finished first; otherwise the count would
    // depend on timing.
    ASSERT_TRUE(WaitIdle(list));
    ASSERT_EQ(list.MoveItemUp(2), 1);
    EXPECT_EQ(list.m_cache.GetCount(), 3);
    EXPECT_GE(list.m_cache.FindItem("c.jpg"), 0);
    // Deleting an item removes its entry.
    ASSERT_EQ(list.DeleteItem(list.FindItem(dir + "a.jpg"), 1), 1);
    EXPECT_EQ(list.m_cache.GetCount(), 2);
    EXPECT_LT(list.m_cache.FindItem("a.jpg"), 0);
}

TEST_F(ListFixture, LayoutGeometryAndHitTest)
{
    fill(30);
    QRect r;
    ASSERT_TRUE(list.GetItemRect(list.GetItemAtPos(5), &r));
    EXPECT_EQ(r, QRect(6 + 86, 6 + 86, 80, 80));
    EXPECT_TRUE(list.GetItemRect(list.GetItemAtPos(15), &r)); // the partly visible row counts
    EXPECT_FALSE(list.GetItemRect(list.GetItemAtPos(16), &r));

    // Cell 0 covers 6 to 85 in both directions and the next cell starts at 92. So x = 3 is the
    // left margin, and x = 88 and y = 89 are in the gaps between cells. The last point, (343,
    // 257), is the bottom right pixel of cell 11, which still belongs to it.
    struct Hit
    {
        QPoint at;
        int position; // -1: nothing
    } const hits[] = {
        {{46, 46}, 0},      {{6 + 86 + 10, 6 + 86 + 10}, 5},          {{3, 40}, -1}, {{86 + 2, 40}, -1},
        {{40, 86 + 3}, -1}, {{6 + 3 * 86 + 79, 6 + 2 * 86 + 79}, 11},
    };
    for (const Hit& h : hits) {
        const int index = list.HitTest(h.at.x(), h.at.y());
        EXPECT_EQ(index, h.position < 0 ? -1 : list.GetItemAtPos(h.position)) << h.at.x() << "," << h.at.y();
    }

    // The file name decides whether there is a caption height at all. A counter raises it from 14
    // to 18 when names are shown, but adds nothing to it without them.
    struct Caption
    {
        BOOL names, counters;
        int height;
    } const captions[] = {{1, 0, 14}, {1, 1, 18}, {0, 1, 0}, {0, 0, 0}};
    for (const Caption& c : captions) {
        list.SetShowFileName(c.names, 0);
        list.SetCounter(c.counters, 0, 99, 0);
        EXPECT_EQ(list.GetCaptionSize().height(), c.height);
    }

    // Narrower and lower than one cell: still one row and one column.
    list.resize(40, 30);
    list.RecalcLayout(-1);
    EXPECT_EQ(list.VisibleCols(), 1);
    EXPECT_EQ(list.VisibleRows(), 1);

    // Scrolling in lines of items, with a scroll bar that shows where; deleting items never leaves an
    // empty screen, nor a bar with nothing to scroll.
    list.resize(6 + 4 * 86 + 20, 6 + 3 * 86 + 10);
    list.RecalcLayout(-1);
    QCoreApplication::processEvents();
    EXPECT_TRUE(list.verticalScrollBar()->isVisible());
    list.EnsureVisible(29);
    EXPECT_EQ(list.FirstVisible(), 4 * (7 - 3 + 1));
    // Ten items remain, which make three lines and fit completely. The old scroll position 20 is
    // then past the end, so it has to fall back to 0.
    for (int i = 0; i < 20; ++i)
        list.DeleteItem(0, 1);
    EXPECT_EQ(list.FirstVisible(), 0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(list.verticalScrollBar()->isVisible());
}

TEST_F(ListFixture, MouseSelectionInTheFourModes)
{
    fill(12);
    // In these cases mode 0 selects nothing, mode 1 keeps one item, mode 2 works with plain, Ctrl
    // and Shift clicks, and mode 3 lets plain clicks add up. A Ctrl click that deselects an item
    // still makes it current, hence {3} with current 1. In the mode 3 case with Shift, 3 and 5 are
    // selected before the click at 2; afterwards 2 and 4 have joined, 3 has dropped out and 5 is
    // still there.
    struct Step
    {
        int position;
        Qt::KeyboardModifiers mods;
    };
    struct Case
    {
        int mode;
        std::vector<Step> clicks;
        std::vector<int> selected;
        int current;
    } const cases[] = {
        {2, {{5, {}}, {2, Qt::ShiftModifier}}, {2, 3, 4, 5}, 2},
        {2, {{5, {}}, {8, Qt::ShiftModifier}}, {5, 6, 7, 8}, 8},
        {2, {{1, {}}, {3, Qt::ControlModifier}, {1, Qt::ControlModifier}}, {3}, 1},
        {2, {{1, {}}, {3, Qt::ControlModifier}, {3, {}}}, {3}, 3}, // click on a selected item: it alone stays
        {3, {{3, {}}, {5, {}}, {2, Qt::ShiftModifier}}, {2, 4, 5}, 2},
        {3, {{3, {}}, {3, {}}}, {}, 3}, // a click on a selected item deselects it at release
        {1, {{3, {}}, {7, Qt::ControlModifier}}, {7}, 7},
        {0, {{3, {}}}, {}, -1},
    };
    for (const Case& c : cases) {
        // Selection, current item and anchor are all put back before each case. The anchor is set
        // directly, since a Shift click would otherwise extend from wherever the last case ended.
        list.SelectAll(0, 0);
        list.ClearCurrentItem();
        list.m_nAnchor = 0;
        list.SetSelectionMode(c.mode);
        for (const Step& s : c.clicks)
            click(s.position, s.mods);
        EXPECT_EQ(selectedPositions(), c.selected) << "mode " << c.mode << " case " << (&c - cases);
        EXPECT_EQ(list.CurrentItem(), c.current < 0 ? -1 : list.GetItemAtPos(c.current));
    }

    // Empty space and gaps clear the selection in the multiple modes only.
    list.SetSelectionMode(2);
    click(4);
    told.clear();
    // The point (3, 3) lies in the margin before the first cell. In mode 2 this empties the
    // selection and reports -1, the value for a change of the whole selection; in mode 1 below,
    // the same click changes and reports nothing.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(3, 3));
    QCoreApplication::processEvents();
    EXPECT_TRUE(selectedPositions().empty());
    EXPECT_TRUE(toldCurrent(-1));
    list.SetSelectionMode(1);
    click(4);
    told.clear();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, QPoint(3, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(selectedPositions(), std::vector<int>({4}));
    EXPECT_TRUE(told.empty());

    // A new current item tells the selection change, then the click with the point.
    list.SetSelectionMode(2);
    // Item 4 is current at this point, so the click on 6 changes the current item and two
    // notifications come, in a fixed order.
    told.clear();
    click(6);
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].kind, Told::Current);
    EXPECT_EQ(told[0].value, list.GetItemAtPos(6));
    EXPECT_EQ(told[1].kind, Told::Clicked);
    EXPECT_EQ(told[1].point, centre(6));

    // Right button and double click only notify; the selection stays.
    told.clear();
    QTest::mousePress(list.viewport(), Qt::RightButton, {}, centre(2));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre(9));
    QCoreApplication::processEvents();
    EXPECT_EQ(selectedPositions(), std::vector<int>({6}));
    // Looks for kind and point together anywhere in the record, because a double click may bring
    // other notifications besides the one wanted.
    const auto has = [&](Told::Kind kind, const QPoint& p) {
        return std::any_of(told.begin(), told.end(),
                           [&](const Told& t) { return t.kind == kind && t.point == p; });
    };
    EXPECT_TRUE(has(Told::ContextMenu, centre(2)));
    EXPECT_TRUE(has(Told::Activated, centre(9)));
}

// The signals carry whole coordinates and the item.
TEST_F(ListFixture, TypedSignalsCarryWholePointsAndTheItem)
{
    fill(20);
    // The spies are made after filling, so their counts start at zero. In the checks below, the
    // first subscript is the emission and the second is the signal's argument.
    QSignalSpy current(&list, &QZImageList::currentChanged);
    QSignalSpy clicked(&list, &QZImageList::clicked);
    QSignalSpy activated(&list, &QZImageList::activated);
    QSignalSpy menu(&list, &QZImageList::contextMenuRequested);
    QSignalSpy counter(&list, &QZImageList::counterChanged);

    click(6);
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current[0][0].toInt(), list.GetItemAtPos(6));
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), list.GetItemAtPos(6));
    EXPECT_EQ(clicked[0][1].toPoint(), centre(6));

    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centre(9));
    QCoreApplication::processEvents();
    ASSERT_GE(activated.count(), 1);
    EXPECT_EQ(activated.last()[0].toInt(), list.GetItemAtPos(9));
    EXPECT_EQ(activated.last()[1].toPoint(), centre(9));

    // A point beyond 16 bits (a very tall or wide list) arrives whole.
    const QPoint far(70000, 66000);
    QMouseEvent press(QEvent::MouseButtonPress, far, list.viewport()->mapToGlobal(far), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &press);
    QCoreApplication::processEvents();
    ASSERT_EQ(menu.count(), 1);
    EXPECT_EQ(menu[0][0].toPoint(), far);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back().kind, Told::ContextMenu);

    // The range is 0 to 9 and the counter of a new item starts at 0, so one press of the keypad
    // plus gives 1. The signal carries the item index first and the value second.
    list.SetCounter(1, 0, 9, 1);
    list.SetCurSel(list.GetItemAtPos(3), 1);
    QTest::keyClick(&list, Qt::Key_Plus, Qt::KeypadModifier);
    QCoreApplication::processEvents();
    ASSERT_EQ(counter.count(), 1);
    EXPECT_EQ(counter[0][0].toInt(), list.GetItemAtPos(3));
    EXPECT_EQ(counter[0][1].toInt(), 1);

    // A caller that changed the selection flags itself has the list tell it.
    current.clear();
    list.NotifySelectionChanged();
    ASSERT_EQ(current.count(), 1);
    EXPECT_EQ(current[0][0].toInt(), -1);
}

// The enlarged current item stays on its own cell after its cell moved into a partly visible line.
TEST_F(ListFixture, ZoomedCurrentItemCoversItsOwnCellAfterSortAndSizeChanges)
{
    fill(20);
    // Each item gets a picture of its own, wider than the 80 pixel cell, so the current one has
    // something to enlarge.
    for (int i = 0; i < 20; ++i) {
        QImage img(250, 187, QImage::Format_RGB32);
        img.fill(QColor::fromHsv(i * 15, 200, 200));
        list.SetBitmap(i, KitBitmap(img));
    }
    list.SetSelectionMode(2);
    list.SetSelZoom(1.8f, 0);
    list.SetSelZoomSize(350, 350, 1);
    const struct
    {
        const char* name;
        int current;
        std::function<void()> change;
    } cases[] = {
        {"sort", 6, [&] { list.Sort(3, 1); }}, // to position 13, in the partly visible line
        {"size", 7, [&] { list.SetItemMetrics(6, 6, 100, 100); }}, // 3 x 2 cells: line 2 is partly visible
    };
    for (const auto& c : cases) {
        // Undoes the change of the case before: item order, 80 pixel cells, scrolled to the top.
        // The current item is set only after that, so that the change alone moves its cell.
        list.Sort(0, 1);
        list.SetItemMetrics(6, 6, 80, 80);
        list.EnsureVisible(0);
        list.SetCurSel(c.current, 1);
        c.change();
        const int position = list.GetItemPos(c.current);
        const int stride = 6 + list.CellSize().width();
        const int rel = position - list.FirstVisible();
        // A negative value would make the column and row below meaningless, so the test stops
        // here.
        ASSERT_GE(rel, 0) << c.name;
        // The plain cell is worked out from the layout, because GetItemRect gives the enlarged
        // rectangle for the current item.
        const QRect cell(6 + (rel % list.VisibleCols()) * stride, 6 + (rel / list.VisibleCols()) * stride,
                         list.CellSize().width(), list.CellSize().height());
        QRect zoom;
        ASSERT_TRUE(list.GetItemRect(c.current, &zoom)) << c.name;
        EXPECT_GT(zoom.width(), cell.width()) << c.name;
        EXPECT_TRUE(zoom.contains(cell)) << c.name;
        EXPECT_LE(cell.bottom(), list.viewport()->height()) << c.name;
    }
}

TEST_F(ListFixture, SelectionModeChangeKeepsOneSelectedItem)
{
    // One selected item survives the change from mode 2 to mode 1. The second time items 1 and 2
    // are both selected, and then none is kept rather than one picked from them. Mode 0 clears
    // even a single one.
    fill(6);
    list.SetSelectionMode(2);
    list.SetItemSelected(1, 1);
    list.SetSelectionMode(1);
    EXPECT_EQ(list.GetSelectedCount(), 1);
    list.SetSelectionMode(2);
    list.SetItemSelected(2, 1);
    list.SetSelectionMode(1);
    EXPECT_EQ(list.GetSelectedCount(), 0);
    list.SetItemSelected(2, 1);
    list.SetSelectionMode(0);
    EXPECT_EQ(list.GetSelectedCount(), 0);
}

TEST_F(ListFixture, KeyboardMovesTheCurrentItemAndExtendsTheSelection)
{
    fill(30);
    list.SetSelectionMode(2);
    list.SetCurSel(list.GetItemAtPos(5), 1);
    // The steps build on each other. Plain arrows move the current item and the anchor but leave
    // the selection at {5}; that is why Shift with Left starts its range at 6. Up and Down move by
    // one line of four, and Page Down by three whole lines, from 0 to 12. Up at position 0 stays
    // there.
    struct Case
    {
        int key;
        Qt::KeyboardModifiers mods;
        int current; // display position afterwards
        std::vector<int> selected;
    } const cases[] = {
        {Qt::Key_Right, {}, 6, {5}},
        {Qt::Key_Down, {}, 10, {5}},
        {Qt::Key_Up, {}, 6, {5}},
        {Qt::Key_Left, Qt::ShiftModifier, 5, {5, 6}}, // from the anchor (6) to the target; nothing cleared
        {Qt::Key_Right, Qt::ShiftModifier, 6, {5, 6}},
        {Qt::Key_Down, Qt::ShiftModifier, 10, {5, 6, 7, 8, 9, 10}},
        {Qt::Key_Escape, {}, 10, {}},
        {Qt::Key_Space, {}, 10, {10}},
        {Qt::Key_Home, {}, 0, {10}},
        {Qt::Key_Up, {}, 0, {10}},
        {Qt::Key_PageDown, {}, 12, {10}},
        {Qt::Key_End, {}, 29, {10}},
        {Qt::Key_A, Qt::ControlModifier, 29, {}}, // every item: checked below
    };
    for (const Case& c : cases) {
        key(c.key, c.mods);
        EXPECT_EQ(list.GetItemPos(list.CurrentItem()), c.current) << (&c - cases);
        // The empty vector in the last row only stands for a selection too long to write out, so
        // it must not be compared.
        if (c.key != Qt::Key_A) {
            EXPECT_EQ(selectedPositions(), c.selected) << (&c - cases);
        }
    }
    EXPECT_EQ(list.GetSelectedCount(), 30);
    // The current item is scrolled into view.
    EXPECT_EQ(list.FirstVisible(), 4 * (7 - 3 + 1));
}

TEST_F(ListFixture, CounterSpinBoxStepsWithinItsRange)
{
    fill(4);
    list.SetCounter(1, 0, 3, 1);
    QRect box;
    ASSERT_TRUE(list.GetCounterRect(1, &box));
    // The two buttons sit at the ends of the counter box, plus on the right and minus on the left;
    // 5 pixels inward is within each of them.
    const QPoint plus(box.right() - 5, box.center().y());
    const QPoint minus(box.left() + 5, box.center().y());
    // HitTest still returns the item and reports the button through the third argument: 1 for
    // plus, -1 for minus.
    int side = 0;
    EXPECT_EQ(list.HitTest(plus.x(), plus.y(), &side), 1);
    EXPECT_EQ(side, 1);
    list.HitTest(minus.x(), minus.y(), &side);
    EXPECT_EQ(side, -1);

    // The presses run on one counter that starts at 0 and may reach 3. The fourth press finds it
    // at its limit, so the value stays 3 and no change is told.
    struct Case
    {
        QPoint at;
        int value;
        bool tells; // a counter change is told
    } const presses[] = {
        {plus, 1, true}, {plus, 2, true}, {plus, 3, true}, {plus, 3, false}, {minus, 2, true}};
    for (const Case& c : presses) {
        told.clear();
        QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, c.at);
        QCoreApplication::processEvents();
        EXPECT_EQ(list.Item(1).counter, c.value);
        const bool counterTold = std::any_of(told.begin(), told.end(), [&](const Told& t) {
            return t.kind == Told::Counter && t.value == c.value;
        });
        EXPECT_EQ(counterTold, c.tells);
        EXPECT_EQ(list.m_nPressedSide, 0); // released
    }
    // Numeric pad keys step the current item's counter.
    key(Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(list.Item(1).counter, 1);
    key(Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(list.Item(1).counter, 2);
}

TEST_F(ListFixture, SortingOrdersTheDisplayOnly)
{
    // The names differ even when case is ignored, so there are no ties and the descending order is
    // exactly the ascending one reversed. The mixed case matters: a comparison by character code
    // would put B before a.
    const QStringList names = {"k", "B", "a", "Z", "c", "e", "D", "j", "i", "H",
                               "g", "F", "y", "x", "w", "L", "m", "n", "P", "o"};
    list.Create(QRect(0, 0, 300, 300), nullptr, 1);
    for (int size : {2, 7, 8, 20}) {
        list.DeleteAllItems();
        for (int i = 0; i < size; ++i) {
            QZImageListItem item;
            item.path = "/p/" + names[i] + ".jpg";
            list.AddItem(&item, nullptr);
        }
        std::vector<QString> expected;
        for (int i = 0; i < size; ++i)
            expected.push_back("/p/" + names[i] + ".jpg");
        // Copied before expected is sorted, as the reference for the item order that sort 0 must
        // restore.
        const std::vector<QString> itemOrder = expected;
        std::sort(expected.begin(), expected.end(),
                  [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });

        list.Sort(1, 1);
        EXPECT_EQ(displayedPaths(), expected) << size;
        list.Sort(3, 1);
        std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(displayedPaths(), expected) << size;
        list.Sort(0, 1);
        EXPECT_EQ(displayedPaths(), itemOrder) << size;
        for (int p = 0; p < size; ++p)
            EXPECT_EQ(list.GetItemPos(list.GetItemAtPos(p)), p);
        // Sorting moved no record.
        for (int i = 0; i < size; ++i)
            EXPECT_EQ(list.Item(i).path, itemOrder[size_t(i)]);
    }

    // Equal keys: the order depends only on the input.
    auto sortedTwins = [&] {
        list.DeleteAllItems();
        for (int i = 0; i < 40; ++i) {
            QZImageListItem item;
            item.path = QStringLiteral("/p/%1.jpg").arg(i % 5);
            item.userValue = i;
            list.AddItem(&item, nullptr);
        }
        list.Sort(1, 0);
        std::vector<int> users;
        for (int p = 0; p < 40; ++p)
            users.push_back(list.Item(list.GetItemAtPos(p)).userValue);
        return users;
    };
    const std::vector<int> once = sortedTwins();
    EXPECT_EQ(sortedTwins(), once);
    for (int p = 1; p < 40; ++p)
        EXPECT_LE(once[size_t(p - 1)] % 5, once[size_t(p)] % 5);
}

TEST_F(ListFixture, SwapExchangesDisplayPositions)
{
    fill(5);
    // The swaps add up. The arguments pick values in m_order, not places in it: 0 with 4 gives {4,
    // 1, 2, 3, 0}, 0 with 2 gives {4, 1, 0, 3, 2}, and 4 with 1 gives {1, 4, 0, 3, 2}. Swapping 3
    // with itself succeeds without effect. The clamping is one-sided: a second argument of 7 is
    // refused with 0, while a first argument of 9 becomes 4.
    struct Case
    {
        int a, b, result;
    } const cases[] = {{0, 4, 1}, {-3, 2, 1}, {3, 3, 1}, {1, 7, 0}, {9, 1, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(list.SwapItems(c.a, c.b, 1), c.result) << c.a << "," << c.b;
    // 0<->4, then 0 (clamped from -3) <-> 2, then 4 (clamped from 9) <-> 1.
    EXPECT_EQ(list.m_order, std::vector<int>({1, 4, 0, 3, 2}));
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(list.GetItemPos(list.GetItemAtPos(p)), p);
}

namespace {
// Stands in for the system's drag, which would block until a real drop. It notes what would be
// dragged and reports a finished move at once, so the list's own follow-up in OnDropDone still
// runs.
class DragRecorder : public QZImageList
{
public:
    using QZImageList::m_bDragEnabled;
    using QZImageList::m_nPendingClick;
    // Plain pointers to the list's items, read after the drag has ended; they hold only as long as
    // the list keeps those items where they are.
    QList<QZImageListItem*> dragged;
    BOOL DoDragDrop(const QList<QZImageListItem*>& items, Qt::DropActions allowed, const QRect&) override
    {
        dragged = items;
        EXPECT_EQ(allowed, Qt::CopyAction | Qt::MoveAction);
        return OnDropDone(Qt::MoveAction, items);
    }
};
} // namespace

TEST(QZImageListDrag, DraggingSelectedItemsCarriesTheirFiles)
{
    DragRecorder list;
    list.Create(QRect(0, 0, 400, 300), nullptr, 5);
    for (int i = 0; i < 6; ++i) {
        QZImageListItem item;
        item.path = QStringLiteral("/photos/写真%1.jpg").arg(i);
        list.AddItem(&item, nullptr);
    }
    list.m_bDragEnabled = 1;
    // Both items end up selected, 4 first and then 1. The drag must still carry them in item
    // order, 1 before 4.
    list.SetCurSel(4, 1);
    list.SetCurSel(1, 1);
    // The point is in cell 1, which is already selected, so the press can start a drag of the
    // whole selection.
    const QPoint press(6 + 86 + 40, 6 + 40);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, press);
    QTest::mouseMove(list.viewport(), press + QPoint(20, 20));
    EXPECT_TRUE(list.dragged.isEmpty()); // not yet 32 pixels away
    // The first move went 20 right and 20 down, about 28 pixels in a straight line; this one is 40
    // away and passes the limit of 32. The event is built by hand to state that the left button is
    // held. A move has no button of its own, hence NoButton.
    QMouseEvent move(QEvent::MouseMove, QPointF(press + QPoint(40, 0)), QPointF(), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &move);
    ASSERT_EQ(list.dragged.size(), 2);
    EXPECT_EQ(list.dragged[0]->id, 1);
    EXPECT_EQ(list.dragged[1]->id, 4);
    // The drag has used up the press, so the release that follows must not count as a click on the
    // item.
    EXPECT_EQ(list.m_nPendingClick, -1);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, press + QPoint(40, 0));

    // The caller owns the returned data; in a real drag it would be handed over to the drag
    // object. The Japanese character in the names checks that a path survives the way into a URL
    // and back.
    std::unique_ptr<QMimeData> data(QZImageList::MakeDragData(list.dragged));
    ASSERT_EQ(data->urls().size(), 2);
    EXPECT_EQ(data->urls()[0].toLocalFile(), QStringLiteral("/photos/写真1.jpg"));
    EXPECT_EQ(data->urls()[1].toLocalFile(), QStringLiteral("/photos/写真4.jpg"));
}

TEST(QZImageListPaint, CellsShowSelectionThumbnailAndCaption)
{
    const QString dir = TestSandbox::NewFolder("paint");
    QZImageList list;
    list.Create(QRect(0, 0, 4 * 86 + 6, 2 * 86 + 6), nullptr, 1);
    list.SetItemMetrics(6, 6, 80, 80);
    list.SetShowNumbers(1, 0);
    // Item 5 gets no thumbnail, so a cell with only the placeholder is painted as well.
    for (int i = 0; i < 6; ++i) {
        QZImageListItem item;
        item.path = dir + QStringLiteral("pic%1.jpg").arg(i);
        KitBitmap thumb(Picture(120, 90, i));
        list.AddItem(&item, i < 5 ? &thumb : nullptr);
    }
    list.SetCurSel(1, 1);
    // The checks below use widget coordinates as image pixels, which agree only at a device pixel
    // ratio of 1.
    const QImage shot = list.viewport()->grab().toImage();
    // Kept for looking at by eye; no check reads the file.
    shot.save(TestSandbox::Root() + "thumblist.png");
    // Background, the selection frame around cell 1 and the plain face of cell 0.
    EXPECT_EQ(shot.pixelColor(2, 2), QColor(0xE7, 0xE7, 0xE7));
    // Cell 1 starts at x = 92, so x = 91 is in the gap: the selection frame is drawn around the
    // cell, not inside it.
    EXPECT_EQ(shot.pixelColor(6 + 86 - 1, 40), QColor(0xFF, 0x91, 0x00));
    // Cell 0 covers 6 to 85, so x = 84 is just inside its right edge, beside the picture.
    EXPECT_EQ(shot.pixelColor(6 + 78, 60), QColor(0xFF, 0xFF, 0xFF));
    // The thumbnail fills the cell's picture box.
    EXPECT_NE(shot.pixelColor(6 + 40, 6 + 30), QColor(0xFF, 0xFF, 0xFF));
}

namespace {
// Counts the cells painted.
class CountingList : public QZImageList
{
public:
    int drawn = 0;
    // The base class still paints, so the count belongs to a normal paint.
    void DrawItem(int index, QPainter* dc, const QRect& cell) override
    {
        ++drawn;
        QZImageList::DrawItem(index, dc, cell);
    }
};
} // namespace

TEST(QZImageListLarge, TenThousandItemsPaintOnlyTheVisibleCellsAndFindByName)
{
    CountingList list;
    list.Create(QRect(0, 0, 6 + 5 * 86 + 20, 6 + 4 * 86), nullptr, 1);
    // Redrawing is off during the ten thousand adds and is switched on again before anything is
    // looked up or painted.
    list.SetRedraw(0);
    for (int i = 0; i < 10000; ++i) {
        QZImageListItem item;
        // Padded to seven digits, so item 9999 is P0009999.JPG. The first lookup below spells it
        // in lower case, and descending order by name puts it first.
        item.path = QStringLiteral("/photos/P%1.JPG").arg(i, 7, 10, QLatin1Char('0'));
        list.AddItem(&item, nullptr);
    }
    list.SetRedraw(1);
    EXPECT_EQ(list.FindItem("/photos/p0009999.jpg"), 9999);
    EXPECT_EQ(list.FindItem("/photos/P0005000.JPG"), 5000);
    list.EnsureVisible(9999);
    // Reset after scrolling to the end, so that only the cells painted by the grab are counted.
    list.drawn = 0;
    list.viewport()->grab();
    // Four whole rows of five and the partly visible fifth row at most.
    EXPECT_GT(list.drawn, 0);
    EXPECT_LE(list.drawn, 5 * 5);
    // Every item shares the one placeholder picture until its thumbnail comes.
    KitBitmap first, last;
    list.GetBitmap(0, &first);
    list.GetBitmap(9999, &last);
    // Compares the addresses of the pixels, not their colours. Qt images share their data until
    // one is written to, and constBits does not detach, so equal addresses prove that there is one
    // picture in memory for both items.
    EXPECT_EQ(first.Image().constBits(), last.Image().constBits());
    list.Sort(3, 0);
    EXPECT_EQ(list.GetItemAtPos(0), 9999);
}
