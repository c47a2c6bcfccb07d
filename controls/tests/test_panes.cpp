// Back window, framed form pane, splitter bars and the menu-bar background.

#include "cbackwnd.h"
#include "drawhelpers.h"
#include "kittest.h"
#include "qzframedlg.h"
#include "qzmenubarstyle.h"
#include "qzskinbitmap.h"
#include "qzsplitter.h"

#include <QPainter>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace KitTest;

// A pane learns from its parent at Create whether it sits in a splitter, and only then reports its
// size changes. The signal carries the control id of the splitter, 59648 here, not the pane's own
// id of 1 or 2.
TEST(BackWnd, TellsPaneSizedOnlyInsideASplitter)
{
    QWidget frame;
    frame.resize(400, 300);
    QZSplitter splitter(Qt::Horizontal, &frame);
    SetDlgCtrlID(&splitter, 59648);
    splitter.setGeometry(0, 0, 400, 300);
    CBackWnd left, right, outside;
    QSignalSpy leftSized(&left, &CBackWnd::paneSized), rightSized(&right, &CBackWnd::paneSized),
        outsideSized(&outside, &CBackWnd::paneSized);
    left.Create(QRect(), &splitter, 1);
    right.Create(QRect(), &splitter, 2);
    outside.Create(QRect(0, 0, 50, 50), &frame, 3);
    EXPECT_TRUE(left.m_bInSplitter);
    EXPECT_FALSE(outside.m_bInSplitter);
    // The panes in the splitter are created with empty rectangles and get their real size from the
    // splitter's layout, so the window is shown and events are pumped before the signals are
    // counted.
    frame.show();
    Pump();
    ASSERT_FALSE(leftSized.empty());
    ASSERT_FALSE(rightSized.empty());
    for (const QSignalSpy* spy : {&leftSized, &rightSized})
        for (const QList<QVariant>& args : *spy)
            EXPECT_EQ(args.at(0).toInt(), 59648);
    EXPECT_TRUE(outsideSized.empty());
    // The spies are emptied so that the signals of the first layout can't hide a wrong one from
    // the resize of the outside pane.
    leftSized.clear();
    rightSized.clear();
    outside.resize(80, 80);
    Pump();
    EXPECT_TRUE(leftSized.empty() && rightSized.empty() && outsideSized.empty());
    // Moving the bar must be reported by at least one of the two panes; the check doesn't ask for
    // both.
    splitter.setSizes({100, 294});
    Pump();
    EXPECT_FALSE(leftSized.empty() && rightSized.empty());
}

TEST(BackWnd, SolidMarkerMeansTheSkinColourButAGradientTakesColoursAsTheyStand)
{
    CBackWnd solid, gradient;
    solid.resize(40, 40);
    gradient.resize(40, 40);
    gradient.m_bGradient = 1;
    // These colour numbers hold red in the lowest byte, so 0xC2E6FF is red 0xFF, green 0xE6 and
    // blue 0xC2.
    EXPECT_EQ(solid.grab().toImage().pixelColor(20, 20), ColorFromRef(0xC2E6FF)); // the default skin colour
    // The gradient's colours were not set, and the top comes out black: no skin colour steps in.
    EXPECT_EQ(gradient.grab().toImage().pixelColor(20, 1), QColor(0, 0, 0));
}

TEST(FrameDlg, SkinnedFrameCornersEdgesAndFace)
{
    // The skin bitmaps have to be loaded first, as both the pane and the expected pixels are taken
    // from g_skin102.
    LoadSkinBitmaps();
    QWidget parent;
    parent.resize(300, 200);
    QZFrameDlg pane(144);
    pane.m_clrBack = 0x00FF00;
    pane.m_clrFace = 0x0000FF;
    pane.m_nRadius = 4;
    ASSERT_TRUE(pane.CreateSkinned(&g_skin102, 0, QRect(10, 10, 100, 60), &parent, 1));
    EXPECT_EQ(pane.m_nRadius, 4); // left alone
    QImage img = pane.grab().toImage();
    const QImage& skin = g_skin102.m_hDC;
    EXPECT_EQ(img.pixelColor(0, 0), QColor(0, 255, 0));         // outside the rounded corner
    EXPECT_EQ(img.pixelColor(3, 3), skin.pixelColor(3, 3));     // inside the top-left corner tile
    EXPECT_EQ(img.pixelColor(50, 0), skin.pixelColor(7, 0));    // top edge
    EXPECT_EQ(img.pixelColor(0, 30), skin.pixelColor(0, 7));    // left edge
    // Counted from the far corner (99, 59) this pixel lies two in on both axes, so the corner tile
    // is copied unscaled and aligned to the far end.
    EXPECT_EQ(img.pixelColor(97, 57), skin.pixelColor(12, 12)); // bottom-right corner
    EXPECT_EQ(img.pixelColor(50, 30), QColor(255, 0, 0));       // face
    EXPECT_EQ(img.pixelColor(94, 30), QColor(255, 0, 0));       // covers the edge's innermost column
    EXPECT_EQ(img.pixelColor(93, 30), QColor(255, 0, 0));

    pane.setGeometry(10, 10, 11, 11);
    pane.UpdateClientRect();
    img = pane.grab().toImage();
    for (int y = 0; y < 11; ++y)
        for (int x = 0; x < 11; ++x)
            EXPECT_NE(img.pixelColor(x, y), QColor(255, 0, 0)) << x << "," << y; // no face when this small
}

TEST(FrameDlg, PlainFrameAlwaysTakesRadiusEleven)
{
    QWidget parent;
    QZFrameDlg pane(144);
    // The 3 is there to be overwritten: unlike CreateSkinned, CreatePlain replaces a radius set
    // before it.
    pane.m_nRadius = 3;
    pane.m_clrBack = 0x00FF00;
    pane.m_clrFace = 0xFFFFFF;
    ASSERT_TRUE(pane.CreatePlain(0, QRect(0, 0, 120, 60), &parent, 2));
    EXPECT_EQ(pane.m_nRadius, 11);
    EXPECT_FALSE(pane.m_bSkinned);
    const QImage img = pane.grab().toImage();
    EXPECT_EQ(img.pixelColor(0, 0), QColor(0, 255, 0));
    // The pixel may be blended with the smoothed curve, so green and red are held to bounds and
    // not to exact values.
    const QColor corner = img.pixelColor(2, 2); // outside the curve
    EXPECT_GT(corner.green(), 200);
    EXPECT_LT(corner.red(), 60);
    EXPECT_EQ(img.pixelColor(60, 30), QColor(255, 255, 255));
    EXPECT_EQ(img.pixelColor(60, 2), QColor(0, 0, 0)); // the 2-pixel frame
}

TEST(Splitter, GripDotsCentredOnTheBar)
{
    // The 14 dots stand 5 pixels apart, a run of 70. Centred on a length of 300 it starts at 150 -
    // 35 = 115 and the last dot is at 115 + 13 * 5 = 180; on a length of 200 it starts at 65.
    const std::vector<QPoint> dots = QZSplitter::GripDots(QRect(100, 0, 6, 300));
    ASSERT_EQ(dots.size(), 14u);
    EXPECT_EQ(dots.front(), QPoint(102, 115));
    EXPECT_EQ(dots.back(), QPoint(102, 180));
    const std::vector<QPoint> across = QZSplitter::GripDots(QRect(0, 50, 200, 6));
    ASSERT_EQ(across.size(), 14u);
    EXPECT_EQ(across.front(), QPoint(65, 52));

    QZSplitter splitter;
    splitter.SetBarColor(0xFFE6C2, 1, false);
    QImage img(6, 300, QImage::Format_RGB32);
    QPainter p(&img);
    splitter.OnDrawSplitter(p, QRect(0, 0, 6, 300));
    p.end();
    EXPECT_EQ(img.pixelColor(0, 0), ColorFromRef(0xFFE6C2));
    EXPECT_EQ(img.pixelColor(2, 115), ColorFromRef(0x606060));
    EXPECT_EQ(img.pixelColor(4, 117), QColor(Qt::white));
}

TEST(MenuBarStyle, ItemGradientCoversOneRowMoreWithTheLineUnderIt)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    QPainter p(&img);
    PaintMenuBarItemBackground(&p, QRect(0, 0, 40, 20));
    p.end();
    EXPECT_EQ(img.pixelColor(10, 0), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(10, 20), ColorFromRef(0x777777)); // the 21st row
    EXPECT_EQ(img.pixelColor(10, 21), QColor(Qt::red));
    // Bands of one pixel: every row differs from the white start by the row's share of the way.
    // Row y of 21 is y * 100 / 21 percent of the way to 0xBAE1FF (blue 0xBA).
    EXPECT_EQ(img.pixelColor(10, 10).blue(), 0xFF + (0xBA - 0xFF) * (10 * 100 / 21) / 100);
    // Row 10 is 47 percent of the way, which gives blue 255 - 32 = 223; row 19 is at 90 percent
    // and gives 255 - 62 = 193.
    EXPECT_LT(img.pixelColor(10, 19).blue(), img.pixelColor(10, 10).blue());
}
