// The rotatable tracker's geometry and the overlay canvas: hit tests, z-order, key moves, tracking and the
// render at picture size against the screen.

#include "colorref.h"
#include "cpaintowner.h"
#include "crotatetracker.h"
#include "kittest.h"
#include "msgrecorder.h"

#include <QApplication>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

WinRect R(int l, int t, int r, int b)
{
    return WinRect{l, t, r, b};
}

KitBitmap Solid(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return KitBitmap(img);
}

// Events posted before a tracking loop starts are what the loop then sees.
void PostMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QCoreApplication::postEvent(
        w, new QMouseEvent(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, Qt::NoModifier));
}

// A canvas that records what it tells its owner.
class TestCanvas : public CPaintOwner
{
public:
    using CPaintOwner::OnKeyDown;
    using CPaintOwner::OnLButtonDown;
    std::vector<std::tuple<int, int, int>> moves;
    std::vector<int> selections, changes;
    TestCanvas()
    {
        connect(this, &CPaintOwner::selChanged, [this](int i) { selections.push_back(i); });
        connect(this, &CPaintOwner::objectChanged, [this](int i) { changes.push_back(i); });
    }

protected:
    void OnObjectMoved(int index, int dx, int dy) override { moves.emplace_back(index, dx, dy); }
};

} // namespace

TEST(RotateTracker, HandlesFollowTheStyle)
{
    const WinRect rc = R(100, 100, 200, 160);
    CRotateTracker t(&rc);
    WinRect out;
    EXPECT_EQ(*t.GetRect(&out), rc);
    // Handle centres: corners, edge midpoints, turn handles 10 pixels inward along the diagonal.
    const struct
    {
        int code;
        int cx, cy;
    } centres[] = {{0, 100, 100}, {1, 200, 100}, {2, 200, 160}, {3, 100, 160},  {4, 150, 100},
                   {5, 200, 130}, {6, 150, 160}, {7, 100, 130}, {10, 108, 105}, {12, 192, 155}};
    for (const auto& c : centres) {
        t.GetHandleRect(c.code, &out);
        EXPECT_EQ(out, R(c.cx - 4, c.cy - 4, c.cx + 4, c.cy + 4)) << c.code;
    }
    t.GetHandleRect(8, &out);
    EXPECT_TRUE(out.IsEmpty());

    const struct
    {
        unsigned style;
        int x, y;
        int hit;
    } hits[] = {
        {7, 100, 100, 0}, {7, 201, 161, 2}, {7, 150, 100, 4}, {7, 199, 130, 5},  {7, 150, 130, 9},
        {7, 96, 130, 7},  {7, 90, 130, -1}, {3, 108, 105, 9}, // turn handles are off in style 3
        {1, 100, 100, 9}, {1, 200, 130, 5}, {1, 150, 100, 9}, // style 1: left and right only; corners need
                                                              // 1|2
        {2, 150, 160, 6}, {2, 197, 130, 9}, {3, 200, 100, 1}, {4, 108, 105, 10}, {4, 192, 155, 12},
        {4, 100, 100, 9}, {4, 97, 97, -1},
    };
    for (const auto& h : hits) {
        t.SetStyle(h.style);
        EXPECT_EQ(t.HitTest(h.x, h.y), h.hit) << h.style << " " << h.x << "," << h.y;
    }
}

TEST(RotateTracker, DragsKeepTheOrderAndTheMinimumSize)
{
    const WinRect start = R(100, 100, 200, 160);
    CRotateTracker t(&start);
    t.m_rectClient = R(0, 0, 800, 600);
    QPoint q[4];
    std::copy(t.m_pts, t.m_pts + 4, q);
    int angle = -1;

    // Right edge by 30, left edge by -20, bottom-right corner to (260, 220).
    EXPECT_EQ(*t.ApplyDrag(5, &angle, 200, 130, 230, 140, &start, q), R(100, 100, 230, 160));
    EXPECT_EQ(angle, 0);
    EXPECT_EQ(*t.ApplyDrag(7, &angle, 100, 130, 80, 130, &start, q), R(80, 100, 200, 160));
    EXPECT_EQ(*t.ApplyDrag(2, &angle, 200, 160, 260, 220, &start, q), R(100, 100, 260, 220));
    EXPECT_EQ(t.m_pts[0], QPoint(100, 100));
    EXPECT_EQ(t.m_pts[2], QPoint(260, 220));
    // The top-left corner dragged past the bottom-right one stops 24 pixels short of the far edges.
    t.ApplyDrag(0, &angle, 100, 100, 300, 300, &start, q);
    EXPECT_EQ(t.m_rect.left, 200 - 24);
    EXPECT_EQ(t.m_rect.top, 160 - 24);
    // Moving shifts every corner; the mouse is held inside the client area.
    EXPECT_EQ(*t.ApplyDrag(9, &angle, 150, 130, 160, 120, &start, q), R(110, 90, 210, 150));
    EXPECT_EQ(*t.ApplyDrag(9, &angle, 150, 130, 5000, 130, &start, q), R(749, 100, 849, 160));
}

TEST(RotateTracker, TurningAndUnturning)
{
    // A square around (100, 100); the top-left turn handle dragged to straight above the centre.
    const WinRect start = R(50, 50, 150, 150);
    CRotateTracker t(&start);
    t.m_rectClient = R(0, 0, 400, 400);
    QPoint q[4];
    std::copy(t.m_pts, t.m_pts + 4, q);
    int angle = 0;
    t.ApplyDrag(10, &angle, 58, 58, 100, 20, &start, q);
    EXPECT_EQ(angle, 4500); // the mouse turned clockwise: positive
    // Now a diamond ordered top, right, bottom, left.
    EXPECT_NEAR(t.m_pts[0].x(), 100, 1);
    EXPECT_NEAR(t.m_pts[0].y(), 29, 1);
    EXPECT_NEAR(t.m_pts[1].x(), 171, 1);
    EXPECT_NEAR(t.m_pts[3].x(), 29, 1);
    EXPECT_EQ(t.HitTest(100, 100), 9);
    EXPECT_EQ(t.HitTest(110, 50), 9); // inside, near the top corner
    EXPECT_EQ(t.HitTest(64, 64), 7);  // the left-top edge's handle
    EXPECT_EQ(t.HitTest(40, 40), -1); // in the bounding box, outside the diamond
    EXPECT_EQ(t.HitTest(160, 160), -1);

    // Unrotate gives back the upright square and the turn that was undone.
    QPoint u[4], centre;
    const int r = CRotateTracker::Unrotate(u, t.m_pts, &centre);
    EXPECT_NEAR(r, -4500, 60); // the turned points were truncated
    EXPECT_NEAR(u[0].x(), 50, 2);
    EXPECT_NEAR(u[0].y(), 50, 2);
    EXPECT_NEAR(u[2].x(), 150, 2);
    EXPECT_NEAR(u[2].y(), 150, 2);
    EXPECT_EQ(u[0].y(), u[1].y());
    EXPECT_EQ(u[0].x(), u[3].x());

    // RotatePoints undoes RotatePointBy.
    QPoint p;
    CRotateTracker::RotatePointBy(3000, 0, 0, &p, 100, 0);
    EXPECT_NEAR(p.x(), 86, 1);
    EXPECT_NEAR(p.y(), 50, 1); // clockwise on screen
    QPoint in[4] = {p, p, p, p}, out[4];
    CRotateTracker::RotatePoints(3000, 0, 0, out, in);
    EXPECT_NEAR(out[0].x(), 100, 2);
    EXPECT_NEAR(out[0].y(), 0, 2);
}

TEST(RotateTracker, TrackingLoopCommitsOnReleaseAndCancelsOnEsc)
{
    QWidget w;
    w.resize(400, 300);
    w.show();
    const WinRect start = R(100, 100, 200, 160);
    CRotateTracker t(&start);
    int angle = 0;
    PostMouse(&w, QEvent::MouseMove, QPoint(220, 130), Qt::NoButton, Qt::LeftButton);
    PostMouse(&w, QEvent::MouseButtonRelease, QPoint(240, 130), Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(t.Track(&w, 200, 130, &angle));
    EXPECT_EQ(t.m_rect, R(100, 100, 240, 160));
    EXPECT_FALSE(t.IsTracking());

    PostMouse(&w, QEvent::MouseMove, QPoint(300, 130), Qt::NoButton, Qt::LeftButton);
    QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    EXPECT_FALSE(t.Track(&w, 240, 130, &angle));
    EXPECT_EQ(t.m_rect, R(100, 100, 240, 160));
    // A press outside every handle does not track at all.
    EXPECT_FALSE(t.Track(&w, 10, 10, &angle));
}

TEST(PaintOwner, RotationOriginTable)
{
    const QPoint upright[4] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
    const struct
    {
        int angle;
        int result;
        int corner;
    } cases[] = {{4500, 9000, 1},  {-4500, 0, 0},     {19000, 0, 0},      {4499, 0, 0},
                 {13500, 9000, 1}, {13501, 18000, 2}, {-13500, -9000, 3}, {-13501, 18000, 2},
                 {-18001, 0, 0},   {18000, 18000, 2}};
    for (const auto& c : cases) {
        QPoint o;
        EXPECT_EQ(CPaintOwner::GetRotationOrigin(c.angle, upright, &o), c.result) << c.angle;
        EXPECT_EQ(o, upright[c.corner]) << c.angle;
    }
    // Turned by 30 degrees clockwise: the content's top-left corner is now the top corner.
    QPoint turned[4];
    for (int i = 0; i < 4; ++i)
        CRotateTracker::RotatePointBy(3000, 50, 25, &turned[i], upright[i].x(), upright[i].y());
    CRotateTracker::NormalizeCorners(turned);
    QPoint o;
    const int a = CPaintOwner::GetRotationOrigin(3000, turned, &o);
    EXPECT_NEAR(a, 3000, 60);
    EXPECT_EQ(o, turned[0]);
}

class CanvasTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        canvas.resize(420, 320);
        canvas.m_nPicWidth = 400;
        canvas.m_nPicHeight = 300;
        canvas.m_crBack = 0xFFFFFF;
        canvas.show();
        canvas.SetZoom(100, false);
    }
    // Picture point -> client point at the current view.
    QPoint C(int px, int py)
    {
        int x, y;
        canvas.ImageToClient(&x, &y, px, py);
        return QPoint(x, y);
    }
    TestCanvas canvas;
};

TEST_F(CanvasTest, HitTestSkipsPinnedAndDarkPixelsAndKeepsZOrder)
{
    const WinRect back = R(0, 0, 400, 300), a = R(50, 50, 150, 150), b = R(100, 100, 200, 200);
    canvas.AddImage(Solid(400, 300, Qt::gray), true, nullptr, false, true, 0); // pinned backdrop
    canvas.AddImage(Solid(100, 100, Qt::red), false, &a, false, false, 1);
    canvas.AddImage(Solid(100, 100, Qt::blue), false, &b, false, false, 2);
    EXPECT_EQ(canvas.m_objects[0].rc, back);
    const QPoint overlap = C(120, 120);
    EXPECT_EQ(canvas.HitTestObjects(overlap.x(), overlap.y()), 2); // topmost
    EXPECT_EQ(canvas.HitTestObjects(C(60, 60).x(), C(60, 60).y()), 1);
    EXPECT_EQ(canvas.HitTestObjects(C(350, 20).x(), C(350, 20).y()), -1); // only the pinned one there

    // A black pixel of an image that is not hit as a whole lets the one below through.
    QImage holed(100, 100, QImage::Format_RGB32);
    holed.fill(Qt::blue);
    holed.setPixel(20, 20, 0);
    canvas.m_objects[2].pDisplay = KitBitmap(holed);
    canvas.m_objects[2].bWholeHit = 0;
    const QPoint hole = C(120, 120);
    EXPECT_EQ(canvas.HitTestObjects(hole.x(), hole.y()), 1);

    // Z-order: pinned objects stay at the back; the selection follows its object.
    canvas.m_nSelected = 2;
    canvas.ChangeZOrder(2, false);
    EXPECT_EQ(canvas.m_objects[1].nTag, 2);
    EXPECT_EQ(canvas.m_nSelected, 1);
    canvas.ChangeZOrder(1, true);
    EXPECT_EQ(canvas.m_objects[2].nTag, 2);
    EXPECT_EQ(canvas.m_nSelected, 2);
    canvas.ChangeZOrder(7, true); // outside: nothing
    canvas.RemoveObject(1);
    EXPECT_EQ(canvas.m_nSelected, 1);
    canvas.ChangeZOrder(1, false); // one pinned and one other: nothing to reorder
    EXPECT_EQ(canvas.m_objects[0].bPinned, 1);
}

TEST_F(CanvasTest, ClicksSelectDragMovesAndKeysNudge)
{
    const WinRect a = R(50, 50, 150, 150);
    canvas.AddImage(Solid(100, 100, Qt::red), false, &a, false, false, 7);
    canvas.AddImage(Solid(400, 300, Qt::gray), true, nullptr, false, true, 0);

    // The first press selects only; a press on empty space clears.
    const QPoint inside = C(100, 100);
    KitTest::Press(&canvas, inside);
    KitTest::Release(&canvas, inside);
    EXPECT_EQ(canvas.m_nSelected, 0);
    EXPECT_EQ(canvas.selections, std::vector<int>{0});
    EXPECT_TRUE(canvas.moves.empty());

    // A second press drags; the owner hears of the move once, at release.
    KitTest::Press(&canvas, inside);
    KitTest::Move(&canvas, inside + QPoint(30, 10), Qt::LeftButton);
    KitTest::Release(&canvas, inside + QPoint(30, 10));
    EXPECT_EQ(canvas.m_objects[0].rc, R(80, 60, 180, 160));
    ASSERT_EQ(canvas.moves.size(), 1u);
    EXPECT_EQ(canvas.moves[0], std::make_tuple(0, 30, 10));

    // A right press during a drag puts the object back and reports nothing.
    KitTest::Press(&canvas, C(120, 100));
    KitTest::Move(&canvas, C(200, 200), Qt::LeftButton);
    KitTest::Press(&canvas, C(200, 200), Qt::RightButton);
    EXPECT_EQ(canvas.m_objects[0].rc, R(80, 60, 180, 160));
    EXPECT_EQ(canvas.moves.size(), 1u);

    // Arrow steps: zoom / 100, ten times that with Shift, at least one pixel.
    const struct
    {
        int zoom;
        bool shift;
        int key;
        int dx, dy;
    } steps[] = {{100, false, Qt::Key_Right, 1, 0},
                 {50, false, Qt::Key_Left, -1, 0},
                 {400, true, Qt::Key_Left, -40, 0},
                 {200, false, Qt::Key_Down, 0, 2}};
    for (const auto& s : steps) {
        canvas.SetZoom(s.zoom, false);
        const WinRect before = canvas.m_objects[0].rc;
        canvas.OnKeyDown(s.key, s.shift);
        EXPECT_EQ(canvas.m_objects[0].rc.left - before.left, s.dx) << s.zoom;
        EXPECT_EQ(canvas.m_objects[0].rc.top - before.top, s.dy) << s.zoom;
        EXPECT_EQ(canvas.moves.back(), std::make_tuple(0, s.dx, s.dy));
    }
    // A read-only canvas ignores the keys and a click only clears the selection.
    canvas.SetZoom(100, false);
    canvas.m_bEditable = 0;
    const WinRect frozen = canvas.m_objects[0].rc;
    canvas.OnKeyDown(Qt::Key_Right, false);
    EXPECT_EQ(canvas.m_objects[0].rc, frozen);
    KitTest::Press(&canvas, C(frozen.left + 5, frozen.top + 5));
    EXPECT_EQ(canvas.m_nSelected, -1);

    canvas.m_bEditable = 1;
    KitTest::Press(&canvas, C(frozen.left + 5, frozen.top + 5));
    EXPECT_EQ(canvas.m_nSelected, 0);
    KitTest::Press(&canvas, C(390, 290)); // only the pinned backdrop there
    EXPECT_EQ(canvas.m_nSelected, -1);
    EXPECT_EQ(canvas.selections.back(), -1);
}

TEST_F(CanvasTest, SideHandleStretchKeepsUntouchedCornersAndRebuildsTheDisplay)
{
    const WinRect a = R(0, 100, 200, 200); // 200 x 100
    canvas.AddImage(Solid(200, 100, Qt::red), false, &a, false, false, 0);
    const QPoint inside = C(100, 150);
    KitTest::Press(&canvas, inside);
    KitTest::Release(&canvas, inside);
    ASSERT_EQ(canvas.m_nSelected, 0);
    // Right side handle dragged 200 pixels right (the loop sees the posted events).
    const QPoint handle = C(200, 150);
    PostMouse(&canvas, QEvent::MouseMove, handle + QPoint(100, 0), Qt::NoButton, Qt::LeftButton);
    PostMouse(&canvas, QEvent::MouseButtonRelease, handle + QPoint(200, 0), Qt::LeftButton, Qt::NoButton);
    canvas.OnLButtonDown(handle.x(), handle.y());
    const PaintObject& obj = canvas.m_objects[0];
    EXPECT_EQ(obj.rc, R(0, 100, 400, 200));
    EXPECT_EQ(obj.pts[0], QPoint(0, 100));
    EXPECT_EQ(obj.pts[3], QPoint(0, 200));
    EXPECT_EQ(obj.pDisplay.Width(), 200);
    EXPECT_EQ(obj.pDisplay.Height(), 50);
    EXPECT_EQ(canvas.changes, std::vector<int>{0});
}

TEST_F(CanvasTest, TextsAreCentredAndCutOnACharacterBoundary)
{
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(20);
    const int index = canvas.AddText(QStringLiteral("工事写真〜"), 0x0000FF, &font, 3);
    const PaintObject& t = canvas.m_objects[size_t(index)];
    EXPECT_EQ(t.nKind, PaintObject::kindText);
    const int cx = (t.rc.left + t.rc.right) / 2, cy = (t.rc.top + t.rc.bottom) / 2;
    EXPECT_NEAR(cx, 200, 2);
    EXPECT_NEAR(cy, 150, 2);

    // 502 plain characters and a surrogate pair: the pair would straddle the cut and is dropped whole.
    const QString longText =
        QString(502, QLatin1Char('a')) + QString::fromUcs4(U"\U00020B9F") + QStringLiteral("b");
    canvas.AddText(longText, 0, &font, 0);
    EXPECT_EQ(canvas.m_objects.back().szText, QString(502, QLatin1Char('a')));
    canvas.AddText(QString(600, QLatin1Char('x')), 0, &font, 0);
    EXPECT_EQ(canvas.m_objects.back().szText.size(), 503);
}

TEST_F(CanvasTest, RenderMatchesTheScreenAtFullSize)
{
    canvas.m_crBack = RGB(230, 240, 250);
    QImage pattern(120, 80, QImage::Format_RGB32);
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            pattern.setPixel(x, y, qRgb(x * 2, y * 3, (x + y) % 256));
    const WinRect a = R(20, 30, 140, 110), pin = R(200, 150, 300, 250);
    canvas.AddImage(Solid(100, 100, Qt::darkGreen), false, &pin, false, true, 0);
    canvas.AddImage(KitBitmap(pattern), false, &a, false, false, 1);
    // A turned image: its uncovered corners show what is below, on screen and in the render.
    const WinRect turnedBox = R(220, 40, 340, 120);
    const int turned = canvas.AddImage(KitBitmap(pattern), false, &turnedBox, false, false, 2);
    canvas.m_objects[size_t(turned)].nAngle = 3000;
    {
        PaintObject& o = canvas.m_objects[size_t(turned)];
        for (QPoint& p : o.pts)
            CRotateTracker::RotatePointBy(3000, 280, 80, &p, p.x(), p.y());
        CRotateTracker::NormalizeCorners(o.pts);
        CPaintOwner::CornersToRect(o.pts, &o.rc);
        canvas.RebuildDisplay(&o, KitResize::Fast);
    }
    QFont font(QStringLiteral("IPAGothic"));
    font.setPixelSize(18);
    const int text = canvas.AddText(QStringLiteral("橋梁 下部工 A1 橋台"), RGB(200, 0, 0), &font, 3);
    PaintObject& t = canvas.m_objects[size_t(text)];
    t.crBack = RGB(255, 255, 180);
    t.crBorder = RGB(0, 0, 160);
    t.fBorderWidth = 2;
    t.rc.right = t.rc.left + 90; // narrower than the text: it wraps
    t.rc.bottom = t.rc.top + 60;
    t.pts[1].setX(t.rc.right);
    t.pts[2] = QPoint(t.rc.right, t.rc.bottom);
    t.pts[3].setY(t.rc.bottom);

    KitBitmap rendered;
    ASSERT_TRUE(canvas.MakeBitmap(&rendered, 0, -1));
    ASSERT_EQ(rendered.Width(), 400);
    ASSERT_EQ(rendered.Height(), 300);
    const QImage screen = canvas.grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage render = rendered.Image().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = C(0, 0);
    int differing = 0;
    // The picture's outermost pixels sit under the display outline.
    for (int y = 1; y < 299; ++y)
        for (int x = 1; x < 399; ++x)
            if (screen.pixel(origin.x() + x, origin.y() + y) != render.pixel(x, y))
                ++differing;
    EXPECT_EQ(differing, 0);
    // The text frame's fill is in the render, and a turned corner shows the background.
    EXPECT_EQ(render.pixel(t.rc.left + 3, t.rc.bottom - 3), qRgb(255, 255, 180));
    EXPECT_EQ(render.pixel(canvas.m_objects[size_t(turned)].rc.left + 1,
                           canvas.m_objects[size_t(turned)].rc.top + 1),
              qRgb(230, 240, 250));
}

TEST_F(CanvasTest, TooLargeAPictureIsRefusedWithAMessage)
{
    CMsgRecorder recorder;
    canvas.m_nPicWidth = 200000;
    canvas.m_nPicHeight = 200000;
    KitBitmap out;
    EXPECT_FALSE(canvas.MakeBitmap(&out, 4, -1));
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_EQ(recorder.LastCaption(), QStringLiteral("PaintOwner"));
    EXPECT_TRUE(out.IsNull());
}

TEST_F(CanvasTest, TheCursorFollowsTheSelectionsHandlesAndTurnHandles)
{
    const WinRect a = R(50, 50, 150, 150);
    canvas.AddImage(Solid(100, 100, Qt::red), false, &a, false, false, 0);
    const QPoint corner = C(50, 50);
    KitTest::Move(&canvas, corner);
    EXPECT_EQ(canvas.cursor().shape(), Qt::ArrowCursor); // nothing selected yet
    KitTest::Press(&canvas, C(100, 100));
    KitTest::Release(&canvas, C(100, 100));
    ASSERT_EQ(canvas.m_nSelected, 0);

    WinRect turnHandle;
    canvas.m_tracker.GetHandleRect(CRotateTracker::hitRotate0, &turnHandle);
    const struct
    {
        QPoint at;
        Qt::CursorShape shape;
    } hovers[] = {{corner, Qt::SizeFDiagCursor},    {C(150, 50), Qt::SizeBDiagCursor},
                  {C(100, 50), Qt::SizeVerCursor},  {C(150, 100), Qt::SizeHorCursor},
                  {C(100, 100), Qt::SizeAllCursor}, {turnHandle.ToQRect().center(), Qt::BitmapCursor},
                  {C(300, 250), Qt::ArrowCursor}};
    for (const auto& h : hovers) {
        KitTest::Move(&canvas, h.at);
        EXPECT_EQ(canvas.cursor().shape(), h.shape) << h.at.x() << "," << h.at.y();
    }
    // The turn handles have a cursor of their own, not a cross.
    EXPECT_FALSE(CRotateTracker::CursorFor(CRotateTracker::hitRotate0).pixmap().isNull());

    KitTest::Press(&canvas, C(300, 250)); // clears the selection
    KitTest::Move(&canvas, corner);
    EXPECT_EQ(canvas.cursor().shape(), Qt::ArrowCursor);
}

TEST_F(CanvasTest, AHitTestLeavesTheActiveWindowAlone)
{
    const WinRect a = R(50, 50, 150, 150);
    canvas.AddImage(Solid(100, 100, Qt::red), false, &a, false, false, 0);
    QWidget other;
    other.resize(100, 100);
    other.show();
    other.activateWindow();
    KitTest::Pump();
    ASSERT_EQ(QApplication::activeWindow(), &other);
    EXPECT_EQ(canvas.HitTestObjects(C(100, 100).x(), C(100, 100).y()), 0);
    KitTest::Pump();
    EXPECT_EQ(QApplication::activeWindow(), &other);
}

TEST(PaintOwner, ArrowKeysMoveTheSelectionAndOtherwiseReachTheOwner)
{
    // The owner window hears the keys the canvas leaves.
    class Owner : public QWidget
    {
    public:
        std::vector<int> keys;

    protected:
        void keyPressEvent(QKeyEvent* event) override { keys.push_back(event->key()); }
    } owner;
    owner.resize(420, 320);
    auto* canvas = new TestCanvas;
    canvas->setParent(&owner);
    canvas->resize(420, 320);
    canvas->m_nPicWidth = 400;
    canvas->m_nPicHeight = 300;
    owner.show();
    canvas->SetZoom(100, false);
    const WinRect a = R(50, 50, 150, 150);
    canvas->AddImage(Solid(100, 100, Qt::red), false, &a, false, false, 0);

    for (int key : {Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down})
        KitTest::Key(canvas, key);
    EXPECT_EQ(owner.keys, (std::vector<int>{Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down}));
    EXPECT_EQ(canvas->m_objects[0].rc, a);

    int x, y;
    canvas->ImageToClient(&x, &y, 100, 100);
    KitTest::Press(canvas, QPoint(x, y));
    KitTest::Release(canvas, QPoint(x, y));
    ASSERT_EQ(canvas->m_nSelected, 0);
    owner.keys.clear();
    KitTest::Key(canvas, Qt::Key_Right);
    EXPECT_TRUE(owner.keys.empty());
    EXPECT_EQ(canvas->m_objects[0].rc, R(51, 50, 151, 150));
}

TEST_F(CanvasTest, TrackingRepaintsOnlyTheOutlinesItMoves)
{
    const WinRect a = R(50, 50, 150, 150);
    canvas.AddImage(Solid(100, 100, Qt::red), false, &a, false, false, 0);
    KitTest::Press(&canvas, C(100, 100));
    KitTest::Release(&canvas, C(100, 100));
    ASSERT_EQ(canvas.m_nSelected, 0);
    KitTest::Pump();

    // Paints while the loop tracks: each step's area, not the whole window.
    struct PaintLog : QObject
    {
        CPaintOwner* canvas = nullptr;
        std::vector<QRect> areas;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint && canvas->m_tracker.IsTracking())
                areas.push_back(static_cast<QPaintEvent*>(event)->rect());
            return false;
        }
    } log;
    log.canvas = &canvas;
    canvas.installEventFilter(&log);
    const QPoint handle = C(150, 150);
    for (int step = 1; step <= 3; ++step)
        PostMouse(&canvas, QEvent::MouseMove, handle + QPoint(10 * step, 5 * step), Qt::NoButton,
                  Qt::LeftButton);
    PostMouse(&canvas, QEvent::MouseButtonRelease, handle + QPoint(40, 20), Qt::LeftButton, Qt::NoButton);
    canvas.OnLButtonDown(handle.x(), handle.y());
    canvas.removeEventFilter(&log);
    EXPECT_GT(canvas.m_objects[0].rc.right, 150);

    // Each step paints the outline's old and new places: well inside the frame's reach, never the window.
    ASSERT_GE(log.areas.size(), 3u);
    const QRect reach = QRect(C(50, 50), handle + QPoint(60, 40)).adjusted(-2, -2, 2, 2);
    for (const QRect& area : log.areas) {
        EXPECT_NE(area, canvas.rect());
        EXPECT_TRUE(reach.contains(area))
            << area.x() << "," << area.y() << " " << area.width() << "x" << area.height();
    }
}
