// Tab control (painting, hit-testing, file drops) and the skinned slider.

#include "dragorigin.h"
#include "drawhelpers.h"
#include "kittest.h"
#include "pendingimports.h"
#include "projectstore.h"
#include "qzskinbitmap.h"
#include "qzsliderctrl.h"
#include "qztabctrl.h"
#include "sandbox.h"
#include "settings.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

using namespace KitTest;

namespace {

// A window other than the main program's that hosts the tabs: it hears the drops through the signals.
class TabHost : public QWidget
{
public:
    // Records the signals of the tab control for later comparison. A drop becomes one text such as
    // "category 2" or "import 1", so a test can check the kind, the tab and the number of calls at
    // once. calls grows until the test clears it, while dropped keeps the files of the latest drop
    // only.
    void Watch(QZTabCtrl* tabs)
    {
        connect(tabs, &QZTabCtrl::categoryDropped, this,
                [this](int tab, const QStringList& files, bool move) {
                    calls << QStringLiteral("%1 %2").arg(move ? "category" : "import").arg(tab);
                    dropped = files;
                });
        connect(tabs, &QZTabCtrl::filesDropped, this, [this](int tab, const QStringList& files, int effect) {
            raw.append({tab, files, effect});
        });
    }
    struct Raw
    {
        int tab;
        QStringList files;
        int effect;
    };
    QStringList calls;
    QStringList dropped;
    QList<Raw> raw;
};

} // namespace

namespace {

// The paths come back in the order of names, so files[2] belongs to the third name. The folder has
// to end with a slash for the files to land inside it.
QStringList MakeFiles(const QStringList& names)
{
    const QString folder = TestSandbox::NewFolder(QStringLiteral("drop"));
    QStringList paths;
    for (const QString& name : names) {
        QFile file(folder + name);
        file.open(QIODevice::WriteOnly);
        file.write("x");
        paths << folder + name;
    }
    return paths;
}

// The caller owns the returned object; DragMove and Drop hold it in a unique_ptr for the length of
// the call.
QMimeData* FileData(const QStringList& paths)
{
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths)
        urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    return data;
}

class TabTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalSettings(); // the picture extensions that a drop accepts
        frame.resize(400, 200);
        tabs.Create(0, QRect(5, 5, 380, 25), &frame, 2012);
        for (const char* name : {"着手前", "施工状況", "安全", "その他"})
            tabs.InsertItem(tabs.count(), QString::fromUtf8(name));
        tabs.EnableDrop(true, nullptr);
        frame.Watch(&tabs);
        frame.show();
        // The list is global, so entries left by an earlier test would otherwise reach the next
        // one.
        g_pendingImports.clear();
    }
    QPoint CentreOf(int tab) const { return tabs.tabRect(tab).center(); }
    int DragMove(const QStringList& files, QPoint at)
    {
        std::unique_ptr<QMimeData> data(FileData(files));
        return tabs.OnDragOver(data.get(), at);
    }
    void Drop(const QStringList& files, QPoint at)
    {
        std::unique_ptr<QMimeData> data(FileData(files));
        const int effect = tabs.OnDragOver(data.get(), at);
        tabs.OnDrop(data.get(), effect, at);
    }
    // The tabs are created inside frame and must be declared after it: members are destroyed in
    // reverse order, so tabs leaves its parent first. The other way round, frame would delete a
    // child widget that is not on the heap.
    TabHost frame;
    QZTabCtrl tabs;
};

} // namespace

// A file inside the project folder is moved, others are copied. The second case shows that letter
// case is ignored in the comparison, and the last that an empty project path does not count as a
// prefix of everything.
TEST(TabCtrl, DropEffectDependsOnTheProjectFolder)
{
    const struct
    {
        const char* file;
        const char* project;
        int effect;
    } cases[] = {
        {"/home/u/ゾルペッタデータ/工事A/写真/P0000001.JPG", "/home/u/ゾルペッタデータ/工事A/",
         DROPEFFECT_MOVE},
        {"/HOME/U/data/Koji/p1.jpg", "/home/u/data/koji/", DROPEFFECT_MOVE},
        {"/tmp/p1.jpg", "/home/u/data/koji/", DROPEFFECT_COPY},
        {"/tmp/p1.jpg", "", DROPEFFECT_COPY},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QZTabCtrl::DropEffectFor(QString::fromUtf8(c.file), QString::fromUtf8(c.project)), c.effect)
            << c.file;
}

// Fitted tabs never scroll: at any width each tab lies inside the strip; while the names fit they show
// whole (images dropped first, then a smaller font), and only a strip too narrow for that cuts them.
TEST(TabCtrl, FittedTabsStayInsideTheStripAndKeepTheirNamesWhileTheyCan)
{
    InitGlobalSettings();
    QWidget parent;
    QZTabCtrl tabs;
    tabs.Create(0, QRect(0, 4, 247, 24), &parent, 1);
    tabs.m_imageList = {LoadIconById(167, 16, 16), LoadIconById(167, 16, 16), LoadIconById(167, 16, 16)};
    tabs.SetItemSize(QSize(10, 20));
    tabs.InsertItem(0, QStringLiteral("整理済み"), 0);
    tabs.InsertItem(1, QStringLiteral("未整理"), 1);
    tabs.InsertItem(2, QStringLiteral("検索結果"), 2);
    tabs.SetPadding(QSize(6, 0));
    tabs.SetTabFont(QStringLiteral("MS UI Gothic"), 11, 0);
    tabs.SetFitTabs(1);
    parent.show();
    const struct
    {
        int width;
        bool whole;
    } widths[] = {{400, true}, {247, true}, {190, true}, {120, false}};
    for (const auto& w : widths) {
        tabs.resize(w.width, 24);
        for (int current : {2, 0}) {
            tabs.setCurrentIndex(current);
            QApplication::processEvents();
            for (int i = 0; i < tabs.count(); ++i) {
                EXPECT_TRUE(tabs.rect().contains(tabs.tabRect(i))) << w.width << " tab " << i;
                const QString shown = tabs.DisplayedText(i);
                if (w.whole)
                    EXPECT_EQ(shown, tabs.tabText(i)) << w.width;
                else
                    EXPECT_TRUE(shown.isEmpty() || shown.endsWith(QChar(0x2026)) || shown == tabs.tabText(i))
                        << w.width << " " << qPrintable(shown);
                // With the ellipsis taken off, the shown text must be the beginning of the full
                // name: 整理… leaves 整理, which starts 整理済み. An empty text passes too, since any
                // string starts with the empty one.
                EXPECT_TRUE(tabs.tabText(i).startsWith(QString(shown).remove(QChar(0x2026))))
                    << w.width << " " << qPrintable(shown);
            }
        }
    }
    tabs.resize(247, 24);
    QApplication::processEvents();
    parent.grab().save(qEnvironmentVariable("TOVIK_SHOT_DIR", TestSandbox::Root()) +
                       QStringLiteral("/tabs-fitted.png"));
}

TEST_F(TabTest, HitTestAndDragHighlight)
{
    EXPECT_EQ(tabs.HitTest(CentreOf(1)), 1);
    EXPECT_EQ(tabs.HitTest(QPoint(370, 10)), -1);
    const QStringList files = MakeFiles({"a.jpg"});
    EXPECT_EQ(DragMove(files, CentreOf(2)), DROPEFFECT_COPY);
    EXPECT_EQ(tabs.m_nDropHighlight, 2);
    const QImage img = tabs.grab().toImage();
    // Sampled four pixels below the tab's upper edge instead of at its centre, where the label
    // could cover the highlight colour.
    EXPECT_EQ(img.pixelColor(CentreOf(2).x(), tabs.tabRect(2).top() + 4), ColorFromRef(0xCE8C36));
    EXPECT_EQ(DragMove(files, QPoint(370, 10)), DROPEFFECT_NONE);
    EXPECT_EQ(tabs.m_nDropHighlight, -1);
    EXPECT_EQ(DragMove({}, CentreOf(1)), DROPEFFECT_NONE);
}

// Each case starts from tab 3, so the selection afterwards tells whether the drop changed it: tabs
// 1 and 2 become current, while tab 0 leaves 3 selected. The text file between the two pictures
// must be left out, and .PNG in capitals must count as a picture.
TEST_F(TabTest, CopyDropImportsUnderTheTabAndSelectsInnerTabsOnly)
{
    const QStringList files = MakeFiles({"a.jpg", "note.txt", "b.PNG"});
    const struct
    {
        int tab;
        int selectedAfter;
    } cases[] = {{1, 1}, {0, 3}, {3, 3}, {2, 2}};
    for (const auto& c : cases) {
        tabs.setCurrentIndex(3);
        frame.calls.clear();
        Drop(files, CentreOf(c.tab));
        EXPECT_EQ(tabs.m_nDropTab, c.tab);
        EXPECT_EQ(tabs.m_nLastEffect, DROPEFFECT_COPY);
        EXPECT_EQ(tabs.currentIndex(), c.selectedAfter) << c.tab;
        EXPECT_EQ(frame.calls, QStringList{QStringLiteral("import %1").arg(c.tab)});
        EXPECT_EQ(frame.dropped, (QStringList{files[0], files[2]}));
        // The list is not cleared between the cases, so the same two entries after each of them
        // show that a drop replaces the list instead of adding to it.
        EXPECT_EQ(g_pendingImports, (QStringList{files[0], files[2]}));
        EXPECT_EQ(tabs.m_nDropHighlight, -1);
    }
}

TEST_F(TabTest, MoveDropRecategorisesAndNonPicturesDoNothing)
{
    const QStringList pictures = MakeFiles({"c.jpg"});
    // Sets the state that a drag over tab 2 answered with a move would have left, so OnDropFiles
    // can be tested without a drag.
    tabs.m_nLastEffect = DROPEFFECT_MOVE;
    tabs.m_nDropTab = 2;
    tabs.OnDropFiles(pictures);
    EXPECT_EQ(frame.calls, QStringList{QStringLiteral("category 2")});

    frame.calls.clear();
    // A leftover entry shows that a drop without pictures empties the list, even though no signal
    // follows.
    g_pendingImports = QStringList{QStringLiteral("/old/entry.jpg")};
    Drop(MakeFiles({"readme.txt", "data.csv"}), CentreOf(1));
    EXPECT_TRUE(g_pendingImports.isEmpty());
    EXPECT_TRUE(frame.calls.isEmpty());
}

// A drag from elsewhere (a file manager) is answered with the copy the program makes, also when it proposes
// a move: its source would delete the photo of the project on a move. Only the program's own drag moves.
TEST_F(TabTest, OnlyTheProgramsOwnDragIsAnsweredWithAMove)
{
    const QString folder =
        TestSandbox::MakeProjectFolder(TestSandbox::NewFolder(QStringLiteral("tabdrag")) + "工事T/", "工事T");
    ASSERT_FALSE(folder.isEmpty());
    CProjectStore store;
    ASSERT_TRUE(store.Open(folder, true, false));
    // With the store set, the drop is judged against its project folder. The photo lies inside it,
    // so its location speaks for a move in all four cases, and the differing answers come from the
    // mark and the offered actions.
    tabs.m_pStore = &store;
    QFile photo(folder + "P0000001.JPG");
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.close();
    const struct
    {
        bool own;
        Qt::DropActions offered;
        Qt::KeyboardModifiers keys;
        Qt::DropAction answer; // IgnoreAction: refused
        const char* call;
    } cases[] = {
        {false, Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier, Qt::CopyAction, "import 2"},
        {false, Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, Qt::CopyAction, "import 2"},
        {false, Qt::MoveAction, Qt::NoModifier, Qt::IgnoreAction, nullptr},
        {true, Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, Qt::MoveAction, "category 2"},
    };
    for (const auto& c : cases) {
        frame.calls.clear();
        std::unique_ptr<QMimeData> data(FileData({folder + "P0000001.JPG"}));
        if (c.own)
            DragOrigin::MarkAsOwn(data.get());
        QDragEnterEvent enter(CentreOf(2), c.offered, data.get(), Qt::LeftButton, c.keys);
        QApplication::sendEvent(&tabs, &enter);
        QDragMoveEvent move(CentreOf(2), c.offered, data.get(), Qt::LeftButton, c.keys);
        QApplication::sendEvent(&tabs, &move);
        // A refused event may still carry a drop action, so acceptance is checked first and a
        // refusal is compared as IgnoreAction.
        EXPECT_EQ(move.isAccepted() ? move.dropAction() : Qt::IgnoreAction, c.answer) << c.own;
        QDropEvent drop(QPointF(CentreOf(2)), c.offered, data.get(), Qt::LeftButton, c.keys);
        QApplication::sendEvent(&tabs, &drop);
        EXPECT_EQ(drop.isAccepted() ? drop.dropAction() : Qt::IgnoreAction, c.answer) << c.own;
        EXPECT_EQ(frame.calls, c.call ? QStringList{QString::fromUtf8(c.call)} : QStringList()) << c.own;
        EXPECT_TRUE(QFileInfo::exists(folder + "P0000001.JPG"));
    }
    // The store is local to this test and is destroyed before the tabs of the fixture, which must
    // not keep a pointer to it.
    tabs.m_pStore = nullptr;
}

TEST_F(TabTest, WithoutDropsTheTabsRefuseFiles)
{
    tabs.EnableDrop(false, nullptr);
    EXPECT_FALSE(tabs.acceptDrops());
}

TEST(SliderCtrl, ValueAndPositionMapBothWays)
{
    LoadSkinBitmaps();
    QWidget pane;
    pane.resize(200, 60);
    QZSliderCtrl slider;
    slider.m_clrBack = 0x1000001;
    slider.Create(&g_skin104, 0, QRect(18, 37, 98, 0), &pane, 4001);
    EXPECT_EQ(slider.geometry(), QRect(18, 37, 98, 22));
    slider.setRange(0, 6);
    // Thumb centres from 15 to width - 16 (82): 67 pixels over 6 steps.
    const struct
    {
        int value, x;
    } cases[] = {{0, 15}, {3, 49}, {6, 82}, {-4, 15}, {9, 82}};
    // Value 3 lies at 15 + 3 * 67 / 6 = 48.5, rounded up to 49. Values outside 0 to 6 are held at
    // the ends, so -4 gives 15 and 9 gives 82.
    for (const auto& c : cases)
        EXPECT_EQ(slider.ValueToX(c.value), c.x) << c.value;
    for (int v = 0; v <= 6; ++v)
        EXPECT_EQ(slider.XToValue(slider.ValueToX(v)), v);
    EXPECT_EQ(slider.XToValue(0), 0);
    EXPECT_EQ(slider.XToValue(500), 6);
    EXPECT_EQ(slider.XToValue(24), 1); // nearest step

    // Dragging the thumb moves the value; a press on the channel pages.
    slider.setPageStep(3);
    slider.setValue(0);
    Press(&slider, QPoint(15, 10));
    EXPECT_TRUE(slider.isSliderDown());
    // From 15 to 60 the thumb travels 45 pixels, and 45 * 6 / 67 = 4.03 gives value 4.
    Move(&slider, QPoint(60, 10), Qt::LeftButton);
    Release(&slider, QPoint(60, 10));
    EXPECT_EQ(slider.value(), 4);
    // The thumb now stands at 60, so x = 20 is on the channel to its left and the press takes off
    // one page: 4 - 3 = 1.
    Press(&slider, QPoint(20, 10));
    Release(&slider, QPoint(20, 10));
    EXPECT_EQ(slider.value(), 1);
}

TEST(SliderCtrl, ThumbCellFollowsStateAndTheBackgroundMarkerTakesTheParentPixel)
{
    // The x of the cell is 0 or 11 by the first argument, and its y is 13 times the row while the
    // second is true. With the second false, y is 65 whatever row is passed.
    EXPECT_EQ(QZSliderCtrl::ThumbSource(false, true, 3), QPoint(0, 39));
    EXPECT_EQ(QZSliderCtrl::ThumbSource(true, true, 2), QPoint(11, 26));
    EXPECT_EQ(QZSliderCtrl::ThumbSource(false, false, 3), QPoint(0, 65));
    EXPECT_EQ(QZSliderCtrl::ThumbSource(true, false, 0), QPoint(11, 65));

    LoadSkinBitmaps();
    QWidget pane;
    pane.resize(200, 60);
    pane.setAutoFillBackground(true);
    QPalette palette = pane.palette();
    palette.setColor(QPalette::Window, ColorFromRef(0xC2E6FF));
    pane.setPalette(palette);
    QZSliderCtrl slider;
    slider.m_clrBack = 0x1000001;
    // The palette has to be set before this call, because the marker 0x1000001 is exchanged here
    // for the colour the parent shows.
    slider.Create(&g_skin104, 0, QRect(10, 10, 100, 0), &pane, 1);
    EXPECT_EQ(slider.m_clrBack, 0xC2E6FFu);
    slider.setEnabled(false);
    // Row 3 would give y 39 on an enabled slider; the pixel compared below comes from the cell at
    // 65, as this one is disabled.
    slider.SetThumbRow(3);
    const QImage img = slider.grab().toImage();
    const QRect thumb = slider.ThumbRect();
    EXPECT_EQ(img.pixelColor(thumb.x() + 5, 10), g_skin104.m_hDC.pixelColor(5, 65 + 6));
}
