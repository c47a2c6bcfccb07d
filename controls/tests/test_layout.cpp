// Anchor layout, size grip, group frame, progress bar, tool tips and the icon list box.

#include "drawhelpers.h"
#include "kittest.h"
#include "qzanchorlayout.h"
#include "qzgroupframe.h"
#include "qziconlistbox.h"
#include "qzprogressctrl.h"
#include "qzsizegrip.h"
#include "qzskinbitmap.h"
#include "qztooltipctrl.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace KitTest;

TEST(AnchorLayout, RelayoutKeepsTheRegisteredDistances)
{
    QWidget dialog;
    dialog.resize(400, 300);
    QWidget ref(&dialog);
    ref.setGeometry(300, 20, 80, 200);
    struct Case
    {
        const char* what;
        int flags;
        bool withRef;
        QRect before;
        QSize grown;
        QRect after;
    } cases[] = {
        {"right+bottom keeps size and far distances",
         ANCHOR_RIGHT | ANCHOR_BOTTOM,
         false,
         {300, 250, 80, 26},
         {450, 300},
         {350, 250, 80, 26}},
        {"left+top+right stretches horizontally",
         ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_RIGHT,
         false,
         {10, 10, 380, 20},
         {450, 340},
         {10, 10, 430, 20}},
        {"bottom only keeps height", ANCHOR_BOTTOM, false, {10, 200, 50, 30}, {400, 350}, {10, 250, 50, 30}},
        {"no anchors: untouched", 0, false, {5, 5, 20, 20}, {500, 500}, {5, 5, 20, 20}},
        {"left+top+bottom and right to the reference",
         ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_BOTTOM | ANCHOR_REF_RIGHT,
         true,
         {10, 10, 280, 250},
         {400, 360},
         {10, 10, 280, 310}},
    };
    for (const Case& c : cases) {
        dialog.resize(400, 300);
        ref.setGeometry(300, 20, 80, 200);
        QWidget control(&dialog);
        control.setGeometry(c.before);
        QZAnchorLayout layout;
        layout.SetParentWnd(&dialog);
        ASSERT_EQ(layout.AddControl(&control, c.flags, c.withRef ? &ref : nullptr), 1) << c.what;
        dialog.resize(c.grown);
        layout.Relayout(false);
        EXPECT_EQ(control.geometry(), c.after) << c.what;
    }
}

TEST(AnchorLayout, ReferenceMovesAndRegistrationRules)
{
    QWidget dialog;
    dialog.resize(400, 300);
    QWidget ref(&dialog), below(&dialog), other(&dialog);
    ref.setGeometry(10, 10, 100, 50);
    below.setGeometry(10, 70, 100, 20); // 10 below the reference
    QZAnchorLayout layout;
    EXPECT_EQ(layout.AddControl(&below, ANCHOR_LEFT, nullptr), 0); // no parent yet
    layout.SetParentWnd(&dialog);
    EXPECT_EQ(layout.AddControl(&below, ANCHOR_LEFT | ANCHOR_REF_TOP, &ref), 1);
    EXPECT_EQ(layout.AddControl(&below, ANCHOR_LEFT, nullptr), 0); // twice
    EXPECT_EQ(layout.FindControl(&below), 0);
    EXPECT_EQ(layout.FindControl(&other), -1);
    EXPECT_EQ(layout.FindEntry(&other), nullptr);
    ASSERT_NE(layout.FindEntry(&below), nullptr);
    EXPECT_EQ(layout.FindEntry(&below)->top, 10);
    ref.setGeometry(10, 10, 100, 120);
    layout.Relayout(true);
    EXPECT_EQ(below.geometry(), QRect(10, 140, 100, 20));
}

TEST(AnchorLayout, UpdateAnchorsStartsLaterResizingFromMovedControls)
{
    QWidget dialog;
    dialog.resize(400, 300);
    QWidget left(&dialog), right(&dialog);
    left.setGeometry(0, 0, 150, 300);
    right.setGeometry(160, 0, 240, 300);
    QZAnchorLayout layout;
    layout.SetParentWnd(&dialog);
    layout.AddControl(&left, ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_BOTTOM, nullptr);
    layout.AddControl(&right, ANCHOR_LEFT | ANCHOR_TOP | ANCHOR_RIGHT | ANCHOR_BOTTOM, nullptr);
    // A splitter drag moves the split to 200.
    left.setGeometry(0, 0, 200, 300);
    right.setGeometry(210, 0, 190, 300);
    layout.UpdateAnchors();
    dialog.resize(500, 320);
    layout.Relayout(false);
    EXPECT_EQ(left.geometry(), QRect(0, 0, 200, 320));
    EXPECT_EQ(right.geometry(), QRect(210, 0, 290, 320));
}

TEST(SizeGrip, SitsInTheCornerAndPaintsItsDots)
{
    QWidget dialog;
    dialog.resize(200, 100);
    QZSizeGrip grip;
    grip.m_clrBack = 0x92A6DB;
    ASSERT_TRUE(grip.Create(&dialog, 1));
    EXPECT_EQ(grip.geometry(), QRect(187, 87, 13, 13));
    const QRect other(0, 0, 50, 40);
    grip.Reposition(&other);
    EXPECT_EQ(grip.geometry(), QRect(37, 27, 13, 13));
    const QImage img = grip.grab().toImage();
    EXPECT_EQ(img.pixelColor(0, 0), ColorFromRef(0x92A6DB));
    EXPECT_EQ(img.pixelColor(10, 2), ColorFromRef(0x777777));
    EXPECT_EQ(img.pixelColor(12, 4), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(2, 2), ColorFromRef(0x92A6DB)); // no dot top-left
}

TEST(GroupFrame, DoubleFrameRoundedCornersAndControlsOnTop)
{
    QWidget dialog;
    dialog.resize(200, 120);
    QZGroupFrame frame(&dialog);
    frame.setGeometry(0, 0, 200, 120);
    frame.SetBkColor(0x00FF00);
    frame.SetFrameColor(0x003965);
    frame.SetFillColor(0xFFFFFF);
    QLineEdit edit(&dialog);
    edit.setGeometry(20, 20, 100, 24);
    QLabel label(QStringLiteral("ラベル"), &dialog);
    label.setGeometry(20, 60, 100, 20);
    frame.lower();
    const QImage img = dialog.grab().toImage();
    EXPECT_EQ(img.pixelColor(0, 0), QColor(0, 255, 0)); // outside the rounded corner
    EXPECT_EQ(img.pixelColor(5, 0), ColorFromRef(0x003965));
    EXPECT_EQ(img.pixelColor(1, 5), ColorFromRef(0x003965));
    EXPECT_EQ(img.pixelColor(2, 2), ColorFromRef(BlendColor(0x003965, 0xFFFFFF, 128)));
    EXPECT_EQ(img.pixelColor(150, 100), QColor(Qt::white));
    // The edit keeps its own face; the frame does not paint over it.
    EXPECT_EQ(img.pixelColor(60, 32), edit.grab().toImage().pixelColor(40, 12));
}

TEST(ProgressCtrl, FillAndPercentFollowRangeAndPosition)
{
    LoadSkinBitmaps();
    QWidget parent;
    parent.resize(300, 50);
    QZProgressCtrl bar;
    bar.Create(&g_skin106, 0, QRect(10, 10, 208, 5), &parent, 1140);
    EXPECT_EQ(bar.geometry(), QRect(10, 10, 208, 16));
    bar.SetRange32(0, 200);
    const struct
    {
        int pos, fill;
        const char* text;
    } cases[] = {{0, -1, "0%"}, {50, 50, "25%"}, {200, 200, "100%"}, {250, 200, "100%"}};
    for (const auto& c : cases) {
        bar.SetPos(c.pos);
        EXPECT_EQ(bar.FillWidth(), c.fill) << c.pos;
        EXPECT_EQ(bar.PercentText(), QString::fromLatin1(c.text)) << c.pos;
    }
    bar.SetPos(100);
    const QImage img = bar.grab().toImage();
    EXPECT_EQ(img.pixelColor(104, 1), ColorFromRef(0x808080));          // the line that ends the fill
    EXPECT_EQ(img.pixelColor(50, 6), g_skin106.m_hDC.pixelColor(5, 6)); // bar row 0
    bar.SetRange32(5, 5);
    EXPECT_EQ(bar.PercentText(), QStringLiteral("0%"));

    QZProgressCtrl vertical;
    vertical.Create(&g_skin106, PBS_VERTICAL, QRect(0, 0, 40, 5), &parent, 1);
    EXPECT_EQ(vertical.m_bHorizontal, 0);
    EXPECT_EQ(vertical.width(), 14);
}

TEST(ToolTipCtrl, NullTextTakesTheCaptionUpTo254Characters)
{
    QWidget parent;
    QPushButton button(QString(300, QLatin1Char('a')), &parent);
    QPushButton ok(QStringLiteral("閉じる(&C)"), &parent);
    QZToolTipCtrl tips;
    tips.AddTool(&button, nullptr);
    tips.AddTool(&ok, nullptr);
    const QString given = QStringLiteral("印刷");
    QPushButton print(&parent);
    const QRect part(0, 0, 10, 10);
    tips.AddTool(&print, &given, &part, 5);
    EXPECT_EQ(tips.TipAt(&button, {1, 1}).size(), 254);
    EXPECT_EQ(tips.TipAt(&ok, {1, 1}), QStringLiteral("閉じる(C)"));
    EXPECT_EQ(tips.TipAt(&print, {5, 5}), given);
    EXPECT_TRUE(tips.TipAt(&print, {50, 5}).isEmpty());
}

TEST(IconListBox, ItemsKeepTheirIconIndex)
{
    QZIconListBox box;
    QList<QPixmap> images{QPixmap(16, 16)};
    box.SetImageList(&images);
    EXPECT_EQ(box.AddItem(QStringLiteral("整理済み"), 0), 0);
    EXPECT_EQ(box.AddItem(QStringLiteral("なし"), -1), 1);
    EXPECT_EQ(box.GetItemIcon(0), 0);
    EXPECT_EQ(box.GetItemIcon(1), -1);
    box.m_nItemHeight = 22;
    box.resize(120, 80);
    EXPECT_EQ(box.sizeHintForRow(0), 22);
}
