// Skinned buttons: tile selection, painting from the skin, the click protocol, keys, groups.

#include "kittest.h"
#include "qzcheckbutton.h"
#include "qziconbutton.h"
#include "qzmenubutton.h"
#include "qzoptionbutton.h"
#include "qzpushbutton.h"
#include "qzskinbitmap.h"
#include "qztoolbutton.h"

#include <QCursor>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using namespace KitTest;

namespace {

class ButtonTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LoadSkinBitmaps();
        parent.resize(300, 200);
    }
    // As a fixture member it outlives the buttons declared in a test's body. They leave their
    // parent when they are destroyed, so it never tries to delete a button that lives on the
    // stack.
    QWidget parent;
};

QColor SkinPixel(const QZSkinBitmap& skin, int x, int y)
{
    return skin.m_hDC.pixelColor(x, y);
}

} // namespace

TEST(SkinBitmaps, AllSevenLoadWithTheirTileAreas)
{
    LoadSkinBitmaps();
    const struct
    {
        QZSkinBitmap* skin;
        QSize atLeast;
    } cases[] = {{&g_skin101, {48, 144}}, {&g_skin102, {30, 15}}, {&g_skin103, {54, 182}},
                 {&g_skin104, {37, 78}},  {&g_skin105, {30, 15}}, {&g_skin106, {20, 70}},
                 {&g_skin107, {30, 120}}};
    // The sizes are those skingen draws; a smaller image would leave tiles beyond its edge.
    // Loading is asserted because the size checks mean nothing without an image.
    for (const auto& c : cases) {
        ASSERT_TRUE(c.skin->IsLoaded());
        EXPECT_GE(c.skin->m_hDC.width(), c.atLeast.width());
        EXPECT_GE(c.skin->m_hDC.height(), c.atLeast.height());
    }
    QZSkinBitmap missing;
    missing.Load(QStringLiteral("OtherRes.dll"), QStringLiteral("103"));
    EXPECT_FALSE(missing.IsLoaded());
    missing.Load(QStringLiteral("TovikRes.dll"), QStringLiteral("999"));
    EXPECT_FALSE(missing.IsLoaded());
}

TEST(SkinTiles, PushAndIconCellPerState)
{
    // Pressed cells stand at x 27 and rows at 26 * style, so style 3 gives 78. Styles outside 0 to
    // 4 use the last look, 4 * 26 = 104, and disabled wins over both pressed and style.
    const struct
    {
        unsigned state;
        int style;
        QPoint push;
    } push[] = {
        {0, 0, {0, 0}},
        {0, 3, {0, 78}},
        {ODS_SELECTED, 1, {27, 26}},
        {ODS_SELECTED | ODS_FOCUS, 4, {27, 104}},
        {ODS_DISABLED, 2, {0, 130}},
        {0, 7, {0, 104}},
        {0, -1, {0, 104}},
        {ODS_SELECTED | ODS_DISABLED, 0, {0, 130}},
    };
    for (const auto& c : push)
        EXPECT_EQ(QZPushButton::SkinSource(c.state, c.style), c.push) << c.state << "/" << c.style;

    // Hover and pressed share the cell at x 24. Style 9 falls back to 4 * 24 = 96, and a disabled
    // button ignores hover and style.
    const struct
    {
        unsigned state;
        int style;
        bool hot;
        QPoint icon;
    } icon[] = {
        {0, 0, false, {0, 0}},
        {0, 2, true, {24, 48}},
        {ODS_SELECTED, 1, false, {24, 24}},
        {0, 9, false, {0, 96}},
        {ODS_DISABLED, 3, true, {0, 120}},
    };
    for (const auto& c : icon)
        EXPECT_EQ(QZIconButton::SkinSource(c.state, c.style, c.hot), c.icon);
}

TEST(SkinTiles, CheckAndOptionCellPerState)
{
    // Options read x 0 and checks x 15. The style counts only for a checked, enabled box, as in 15
    // * 3 = 45; the other states have one row each, at 60, 75 and 90.
    const struct
    {
        bool option, checked, disabled;
        int style;
        QPoint cell;
    } cases[] = {
        {true, true, false, 0, {0, 0}},
        {false, true, false, 3, {15, 45}},
        {false, true, true, 2, {15, 60}},
        {true, false, true, 1, {0, 75}},
        {false, false, false, 1, {15, 90}},
        // No range check: look 4 reads the checked-and-disabled row.
        {false, true, false, 4, {15, 60}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BoxSkinSource(c.option, c.checked, c.disabled, c.style), c.cell);
}

TEST_F(ButtonTest, PushButtonPaintsTheStateTileOverItsBackground)
{
    QZPushButton button;
    button.Create(&g_skin103, QString(), 0, QRect(10, 10, 100, 26), &parent, 1001);
    button.SetBkColor(0x00FF00); // green in COLORREF
    button.SetSkinStyle(1);
    const struct
    {
        bool down, enabled;
        QPoint src;
    } cases[] = {{false, true, {0, 26}}, {true, true, {27, 26}}, {false, false, {0, 130}}};
    for (const auto& c : cases) {
        button.setEnabled(c.enabled);
        button.setDown(c.down);
        // At width 100 the right cap starts at 100 - 12 = 88, so x 94 is its column 6, found in
        // the skin at 15 + 6. x 50 lies in the slice, where the face changes only by row, so
        // source column 13 stands for the whole stretch.
        const QImage img = button.grab().toImage();
        // Inside the left cap, in the stretched slice and inside the right cap.
        EXPECT_EQ(img.pixelColor(6, 13), SkinPixel(g_skin103, c.src.x() + 6, c.src.y() + 13));
        EXPECT_EQ(img.pixelColor(50, 13), SkinPixel(g_skin103, c.src.x() + 13, c.src.y() + 13));
        EXPECT_EQ(img.pixelColor(94, 20), SkinPixel(g_skin103, c.src.x() + 15 + 6, c.src.y() + 20));
        // The rounded corner shows the background.
        EXPECT_EQ(img.pixelColor(0, 0), QColor(0, 255, 0));
        EXPECT_EQ(img.pixelColor(99, 25), QColor(0, 255, 0));
    }
}

TEST_F(ButtonTest, ClickReachesTheParentOnlyForAReleaseInside)
{
    QZPushButton button;
    button.Create(&g_skin103, QStringLiteral("OK"), 0, QRect(0, 0, 100, 26), &parent, 1001);
    CommandLog log(&parent);

    Press(&button, {50, 10});
    EXPECT_TRUE(button.isDown());
    Release(&button, {50, 10});
    // A command that travels as a posted event arrives only here, so the count is read after it.
    Pump();
    ASSERT_EQ(log.commands.size(), 1u);
    EXPECT_EQ(log.commands[0].id, 1001);
    EXPECT_EQ(log.commands[0].code, BN_CLICKED);
    EXPECT_EQ(log.commands[0].source, &button);
    // Hover is recomputed where the button came up: still inside.
    EXPECT_TRUE(button.m_bHover);
    EXPECT_FALSE(button.m_bPressed);

    // Press, drag out (the pushed look goes), drag back (it returns), drag out, release outside: no click.
    Press(&button, {50, 10});
    // The button is 100 x 26: x 150 leaves it sideways and y 60 further down leaves it below. The
    // count must stay at the 1 of the first click.
    Move(&button, {150, 10}, Qt::LeftButton);
    EXPECT_FALSE(button.isDown());
    EXPECT_FALSE(button.m_bHover);
    Move(&button, {40, 10}, Qt::LeftButton);
    EXPECT_TRUE(button.isDown());
    EXPECT_TRUE(button.m_bHover);
    Move(&button, {40, 60}, Qt::LeftButton);
    Release(&button, {40, 60});
    Pump();
    EXPECT_EQ(log.commands.size(), 1u);
    EXPECT_FALSE(button.m_bHover);
}

namespace {
// Counts the paints a widget gets.
struct PaintCount : QObject
{
    explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
    // Returning false lets the paint go on to the widget, so counting does not change what is
    // drawn.
    bool eventFilter(QObject*, QEvent* event) override
    {
        count += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
    int count = 0;
};
} // namespace

// A click whose command opens a modal window: the button does not take the hover look while that window
// blocks it, so it does not keep the look after the window closes with the pointer elsewhere.
TEST_F(ButtonTest, AButtonBlockedByTheWindowItsClickOpenedShowsNoHover)
{
    parent.show();
    QZToolButton button;
    button.Create(QStringLiteral("写真情報"), QRect(0, 0, 60, 60), &parent, 1003);
    bool hoverWhileBlocked = false;
    bool closed = false;
    // exec runs its own event loop until the timer rejects the dialog after 200 ms. The timer
    // reads the hover flag while the dialog still blocks the parent, then moves the pointer off
    // the button. closed is set only once exec has returned.
    auto openDialog = [&] {
        QDialog dialog(&parent);
        QTimer::singleShot(200, &dialog, [&] {
            hoverWhileBlocked = button.m_bHover;
            QCursor::setPos(parent.mapToGlobal(QPoint(250, 150))); // the person moves away meanwhile
            dialog.reject();
        });
        dialog.exec();
        closed = true;
    };
    // The dialog opens from the command's handler, or from a step the handler posts on.
    CommandLog log(&parent, [&](const Command& command) {
        // Id 1003 opens the dialog inside the command handler; 1004 lets the handler return and
        // opens it 10 ms later, so the button is blocked at a different point of its click.
        if (command.id == 1003)
            openDialog();
        else
            QTimer::singleShot(10, &parent, openDialog);
    });
    for (const int id : {1003, 1004}) {
        SetDlgCtrlID(&button, id);
        closed = false;
        // Starts as true so that the check below fails if the dialog's timer never ran; a false
        // left from the round before would hide that.
        hoverWhileBlocked = true;
        Move(&button, {30, 30});
        ASSERT_TRUE(button.m_bHover);
        Press(&button, {30, 30});
        Release(&button, {30, 30});
        // Installed after the release, so paints already made for the hover and the press are not
        // counted.
        PaintCount paints(&button);
        ASSERT_TRUE(QTest::qWaitFor([&] { return closed; }));
        Pump();
        EXPECT_FALSE(hoverWhileBlocked) << id;
        EXPECT_FALSE(button.m_bHover) << id;
        EXPECT_GT(paints.count, 0) << id; // the face is painted again without the look
    }
    ASSERT_EQ(log.commands.size(), 2u);
}

TEST_F(ButtonTest, DisabledTopLevelWindowIgnoresThePress)
{
    QZPushButton button;
    button.Create(&g_skin103, QStringLiteral("OK"), 0, QRect(0, 0, 100, 26), &parent, 7);
    CommandLog log(&parent);
    // Qt disables the children with their parent. The events are still sent to the button itself,
    // so the test shows that it drops them, not that they went elsewhere.
    parent.setEnabled(false);
    Press(&button, {50, 10});
    Release(&button, {50, 10});
    Pump();
    EXPECT_TRUE(log.commands.empty());
    EXPECT_FALSE(button.m_bPressed);
}

TEST_F(ButtonTest, EnterClicksPushIconToolAndMenuButtonsOnly)
{
    // Declared before menuButton, which is given its address, and so destroyed after it.
    QMenu menu;
    QZPushButton push;
    QZIconButton icon;
    QZToolButton tool;
    QZMenuButton menuButton;
    QZCheckButton check;
    QZOptionButton option;
    push.Create(&g_skin103, QStringLiteral("p"), 0, QRect(0, 0, 60, 26), &parent, 1);
    icon.Create(&g_skin101, QStringLiteral("i"), QRect(0, 30, 24, 24), &parent, 2);
    tool.Create(QStringLiteral("t"), QRect(0, 60, 60, 24), &parent, 3);
    menuButton.Create(&menu, QStringLiteral("m"), QRect(0, 90, 60, 24), &parent, 4);
    check.Create(&g_skin107, QStringLiteral("c"), 0, QRect(0, 120, 60, 20), &parent, 5);
    option.Create(&g_skin107, QStringLiteral("o"), 0, QRect(0, 150, 60, 20), &parent, 6);
    CommandLog log(&parent);
    // The key goes to each widget directly, without moving the focus. The ids collected afterwards
    // show which four answer, in the order asked, and that the check and option boxes send
    // nothing.
    for (QWidget* w : std::initializer_list<QWidget*>{&push, &icon, &tool, &menuButton, &check, &option})
        Key(w, Qt::Key_Return);
    Pump();
    std::vector<int> ids;
    for (const Command& c : log.commands)
        ids.push_back(c.id);
    EXPECT_EQ(ids, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(check.m_bChecked);
    EXPECT_FALSE(option.m_bChecked);
}

TEST_F(ButtonTest, CheckBoxTogglesOnReleaseAnywhereAndTheOwnerSeesTheNewState)
{
    QZCheckButton check;
    check.Create(&g_skin107, QStringLiteral("写真を含める"), 0, QRect(0, 0, 120, 20), &parent, 1010);
    std::vector<BOOL> seen;
    // GetCheck is called inside the handler, so seen shows that the box has changed before its
    // owner hears of it: 1 after the mouse, 0 after Space.
    CommandLog log(&parent, [&](const Command&) { seen.push_back(check.GetCheck()); });
    Press(&check, {5, 5});
    // x 200 is outside the box, which is 120 wide. A push button drops such a click; the check box
    // toggles all the same.
    Move(&check, {200, 5}, Qt::LeftButton);
    Release(&check, {200, 5});
    Pump();
    Key(&check, Qt::Key_Space);
    Pump();
    EXPECT_EQ(seen, (std::vector<BOOL>{1, 0}));
    ASSERT_EQ(log.commands.size(), 2u);
    // The check box's command names no source, whereas a push button's names the button, so a
    // handler of both has to go by the id.
    EXPECT_EQ(log.commands[0].source, nullptr);
}

TEST_F(ButtonTest, AttachSkinSizesTemplateButtons)
{
    QZPushButton push(&parent);
    // These buttons get a parent and a geometry but no Create call. AttachSkin keeps the corner
    // and takes the cell's size, 27 x 26, so the centre becomes 27 / 2 = 13 and 26 / 2 = 13.
    push.setGeometry(30, 40, 20, 40);
    push.AttachSkin(&g_skin103, -1);
    EXPECT_EQ(push.geometry(), QRect(30, 40, 27, 26));
    EXPECT_EQ(push.m_ptCenter, QPoint(13, 13));

    QZIconButton icon(&parent);
    icon.setGeometry(5, 5, 40, 10);
    icon.AttachSkin(&g_skin101, 2);
    EXPECT_EQ(icon.geometry(), QRect(5, 5, 24, 24));
    EXPECT_EQ(icon.m_nStyle, 2);

    QZCheckButton check(&parent);
    // Unlike the two above, the check box keeps its width and takes only its height from the cell,
    // 10 becoming 15.
    check.setGeometry(0, 0, 80, 10);
    check.AttachSkin(&g_skin107, -1);
    EXPECT_EQ(check.size(), QSize(80, 15));
    EXPECT_EQ(check.m_nStyle, 1); // the default look 4 becomes 1
    // Only attaching replaces the default. A 4 set afterwards stays, and 15 * 4 = 60 is the cell
    // of a checked, disabled box.
    check.SetSkinStyle(4);
    check.SetCheck(true);
    check.setEnabled(true);
    EXPECT_EQ(BoxSkinSource(false, true, false, check.m_nStyle), QPoint(15, 60));
}

TEST_F(ButtonTest, OptionGroupChecksOnClickAndOwnerSeesItChecked)
{
    QZOptionButton a, b, c;
    a.Create(nullptr, QStringLiteral("A"), 0, QRect(0, 0, 80, 20), &parent, 11);
    b.Create(nullptr, QStringLiteral("B"), 0, QRect(0, 25, 80, 20), &parent, 12);
    c.Create(nullptr, QStringLiteral("C"), 0, QRect(0, 50, 80, 20), &parent, 13);
    // The buttons were created without a skin; this call gives all three their skin, look and
    // background and makes them one group.
    LinkOptionButtons3(&g_skin107, 2, 0xFFFFFF, &a, &b, &c);
    EXPECT_EQ(a.m_nStyle, 2);
    EXPECT_EQ(a.m_clrBack, 0xFFFFFFu);
    a.SetCheck(true);
    std::vector<int> checkedAtCommand;
    // The state is copied inside the handler, so the result shows that B is checked and A already
    // cleared when the owner hears of the click. The owner need not clear the others itself.
    CommandLog log(&parent, [&](const Command&) {
        checkedAtCommand = {int(a.GetCheck()), int(b.GetCheck()), int(c.GetCheck())};
    });
    Press(&b, {5, 5});
    Release(&b, {5, 5});
    Pump();
    ASSERT_EQ(log.commands.size(), 1u);
    EXPECT_EQ(log.commands[0].id, 12);
    EXPECT_EQ(checkedAtCommand, (std::vector<int>{0, 1, 0}));
}

TEST_F(ButtonTest, TabLandsOnTheCheckedMemberAndLeavesPastUncheckedOnes)
{
    // Qt reports a focus widget only for the active window, so the parent is shown and activated
    // before the focus is moved.
    parent.show();
    QApplication::setActiveWindow(&parent);
    QLineEdit before(&parent), after(&parent);
    QZOptionButton a(&parent), b(&parent), c(&parent);
    LinkOptionButtons3(&g_skin107, 1, 0xFFFFFF, &a, &b, &c);
    QWidget::setTabOrder(&before, &a);
    QWidget::setTabOrder(&a, &b);
    QWidget::setTabOrder(&b, &c);
    QWidget::setTabOrder(&c, &after);
    // Children made after their parent is shown stay hidden until shown themselves, and a hidden
    // widget does not take the focus.
    for (QWidget* w : std::initializer_list<QWidget*>{&before, &a, &b, &c, &after})
        w->show();
    b.SetCheck(true);

    before.setFocus(Qt::OtherFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), &before);
    // Setting the focus with the Tab reason stands in for the key. An unchecked member does not
    // keep it: coming from outside it goes to the checked one, coming from the checked one it
    // leaves the group. The check itself stays where it was.
    a.setFocus(Qt::TabFocusReason); // Tab from the control before the group
    EXPECT_EQ(QApplication::focusWidget(), &b);
    EXPECT_TRUE(b.m_bChecked);
    EXPECT_FALSE(a.m_bChecked);

    c.setFocus(Qt::TabFocusReason); // Tab from the checked member
    EXPECT_EQ(QApplication::focusWidget(), &after);
    EXPECT_FALSE(c.m_bChecked);

    // An arrow key moves the check along the group.
    b.setFocus(Qt::OtherFocusReason);
    Key(&b, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), &c);
    EXPECT_TRUE(c.m_bChecked);
    EXPECT_FALSE(b.m_bChecked);
}

TEST_F(ButtonTest, ToolButtonShowsPressWithAnyMouseButtonButClicksOnlyWithTheLeft)
{
    QZToolButton tool;
    tool.Create(QStringLiteral("印刷"), QRect(0, 0, 5, 5), &parent, 1015);
    EXPECT_EQ(tool.size(), QSize(13, 13));
    tool.resize(80, 24);
    CommandLog log(&parent);
    // The right button sets the pressed flag only. The single command counted further down belongs
    // to the left click, so this pair sent none.
    Press(&tool, {10, 10}, Qt::RightButton);
    EXPECT_TRUE(tool.m_bAnyPressed);
    Release(&tool, {10, 10}, Qt::RightButton);
    EXPECT_FALSE(tool.m_bAnyPressed);
    Press(&tool, {10, 10});
    Release(&tool, {10, 10});
    Pump();
    ASSERT_EQ(log.commands.size(), 1u);
    EXPECT_EQ(log.commands[0].id, 1015);
    // The return value is the setting before the call: 0 at first, then the 1 just set.
    EXPECT_EQ(tool.SetHoverEdge(true), 0);
    EXPECT_EQ(tool.SetHoverEdge(false), 1);
}

TEST_F(ButtonTest, MenuButtonShowsTheChosenItemAndForwardsTheCommand)
{
    QMenu menu;
    const char* const names[] = {"大", "中", "小"};
    // The data of each action is its command id. Id 2102 therefore stands for the third action,
    // index 2, and before any choice the caption is that of index 0.
    for (int i = 0; i < 3; ++i)
        menu.addAction(QString::fromUtf8(names[i]))->setData(2100 + i);
    QZMenuButton button;
    button.Create(&menu, QStringLiteral("表示"), QRect(0, 0, 120, 22), &parent, 2011);
    button.m_bMenuCaption = true;
    button.m_bDropMark = true;
    EXPECT_EQ(button.CaptionText(), QStringLiteral("大"));
    CommandLog log(&parent);
    // The parent gets the id of the chosen item, 2102, and not the button's own 2011.
    button.OnCommand(2102);
    Pump();
    EXPECT_EQ(button.m_nCurItem, 2);
    EXPECT_EQ(button.CaptionText(), QStringLiteral("小"));
    ASSERT_EQ(log.commands.size(), 1u);
    EXPECT_EQ(log.commands[0].id, 2102);
    button.m_bMenuCaption = false;
    EXPECT_EQ(button.CaptionText(), QStringLiteral("表示"));
}

TEST(ButtonLayout, BoxAndCaptionPlacePerPosition)
{
    // A 120 x 40 item (centre 60, 20) with a 50 x 14 caption.
    const struct
    {
        bool option;
        int pos;
        QPoint box, caption;
    } cases[] = {
        {true, 0, {0, 13}, {18, 13}}, {false, 0, {0, 14}, {18, 13}}, {false, 1, {105, 14}, {51, 13}},
        {true, 2, {53, 6}, {35, 23}}, {false, 3, {53, 20}, {35, 3}}, {true, 4, {53, 20}, {35, 3}},
    };
    // Position 0 puts the box on the left, 1 on the right at 120 - 15 = 105, 2 above the caption
    // and 3 below it; 4 is laid out like 3. The caption is centred by half its size: 60 - 25 = 35
    // across, 20 - 7 = 13 down.
    for (const auto& c : cases) {
        QPoint box, caption;
        BoxLayout(c.option, c.pos, QSize(120, 40), QSize(50, 14), box, caption);
        EXPECT_EQ(box, c.box) << c.option << "/" << c.pos;
        EXPECT_EQ(caption, c.caption) << c.option << "/" << c.pos;
    }
}

TEST_F(ButtonTest, ToolButtonIconStandsWhereItsPositionSays)
{
    QPixmap icon(16, 16);
    // With a white background and no caption, this colour appears only in the icon, so the search
    // below can find it by an exact match.
    icon.fill(QColor(255, 0, 255));
    QZToolButton tool;
    tool.Create(QString(), QRect(0, 0, 80, 50), &parent, 1);
    tool.m_hIcon = icon;
    tool.m_szIcon = icon.size();
    tool.m_bShowCaption = false;
    tool.SetBkColor(0xFFFFFF);
    // Without a caption: left of it by (16 + 6) / 2 = 11, right likewise, above and below by (16 + 4) / 2
    // = 10.
    const struct
    {
        int pos;
        QPoint topLeft;
    } cases[] = {{0, {29, 17}}, {1, {32, 17}}, {2, {32, 15}}, {3, {32, 17}}, {4, {32, 17}}};
    // The button's centre is (40, 25). Position 0 gives x 40 - 11 = 29 and position 2 gives y 25 -
    // 10 = 15; elsewhere the 16 x 16 icon is centred, at 40 - 8 = 32 and 25 - 8 = 17.
    for (const auto& c : cases) {
        tool.SetIconPos(c.pos);
        const QImage img = tool.grab().toImage();
        QPoint found(-1, -1);
        // Rows are scanned from the top, so the first match is the icon's top left pixel. break
        // leaves only the inner loop; the test of found.x() ends the outer one. Without a match
        // found stays (-1, -1) and the comparison fails.
        for (int y = 0; y < img.height() && found.x() < 0; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixelColor(x, y) == QColor(255, 0, 255)) {
                    found = QPoint(x, y);
                    break;
                }
        EXPECT_EQ(found, c.topLeft) << c.pos;
    }
}

TEST_F(ButtonTest, EveryClickReachesBothTheCommandOwnerAndClickedOnce)
{
    QZPushButton push;
    QZToolButton tool;
    QZCheckButton check;
    push.Create(&g_skin103, QStringLiteral("p"), 0, QRect(0, 0, 60, 26), &parent, 1);
    tool.Create(QStringLiteral("t"), QRect(0, 60, 60, 24), &parent, 3);
    check.Create(&g_skin107, QStringLiteral("c"), 0, QRect(0, 120, 60, 20), &parent, 5);
    CommandLog log(&parent);

    struct Case
    {
        const char* name;
        std::function<void(QZButton*)> act;
    } cases[] = {
        {"mouse",
         [](QZButton* b) {
             Press(b, {10, 10});
             Release(b, {10, 10});
         }},
        {"space",
         [](QZButton* b) {
             // animateClick presses at once and releases about 100 ms later by a timer, so the
             // wait of 150 ms has to cover the release before the clicks are counted.
             b->animateClick();
             QTest::qWait(150);
         }},
        {"click()", [](QZButton* b) { b->click(); }},
    };
    for (const Case& c : cases) {
        for (QZButton* button : std::initializer_list<QZButton*>{&push, &tool, &check}) {
            int clicked = 0;
            // The lambda refers to clicked, which lives for one pass while the button lives on. It
            // is disconnected before the pass ends, or a later click would write to a variable
            // that is gone.
            const auto connection = QObject::connect(button, &QAbstractButton::clicked, [&] { ++clicked; });
            log.commands.clear();
            c.act(button);
            Pump();
            QObject::disconnect(connection);
            EXPECT_EQ(clicked, 1) << c.name << " " << GetDlgCtrlID(button);
            EXPECT_EQ(log.commands.size(), 1u) << c.name << " " << GetDlgCtrlID(button);
        }
    }
}
