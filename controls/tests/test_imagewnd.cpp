// The preview window: loading and its error texts, zoom steps with centring and scrolling, fitting,
// client-to-picture conversion, the crop rectangle, held arrow keys, what a drag reports and the
// transparent paint.

#include "cimagewnd.h"
#include "sandbox.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <vector>

namespace {

QString WritePicture(int width, int height)
{
    const QString path = TestSandbox::NewFolder(QStringLiteral("wnd")) + QStringLiteral("pic.png");
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(250, 240, 200));
    QPainter(&image).fillRect(0, 0, width / 2, height, QColor(20, 40, 160));
    image.save(path);
    return path;
}

struct Window
{
    QWidget parent;
    CImageWnd wnd;
    Window(int w, int h)
    {
        parent.resize(w + 20, h + 20);
        wnd.Create(QString(), 0, QRect(0, 0, w, h), &parent, 10207);
    }
};

} // namespace

TEST(ImageWnd, LoadingAndItsErrorTexts)
{
    Window w(200, 150);
    QString error;
    const QString missing = TestSandbox::NewFolder() + QStringLiteral("nothing.jpg");
    EXPECT_EQ(w.wnd.LoadImageFile(missing, 0, &error), -10);
    EXPECT_EQ(error, QStringLiteral("指定の写真が存在しません。\n") + missing);
    EXPECT_EQ(w.wnd.Bitmap(), nullptr);

    const QString text = TestSandbox::NewFolder() + QStringLiteral("text.jpg");
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture at all");
    file.close();
    EXPECT_LT(w.wnd.LoadImageFile(text, 0, &error), 1);
    EXPECT_TRUE(error.endsWith(text));
    EXPECT_EQ(w.wnd.Bitmap(), nullptr);

    EXPECT_GE(w.wnd.LoadImageFile(WritePicture(80, 60), 0, &error), 1);
    ASSERT_NE(w.wnd.Bitmap(), nullptr);
    EXPECT_EQ(w.wnd.m_nZoomedW, 80);
}

// The window frees the picture it loaded and never a caller's: a caller's bitmap outlives the window.
TEST(ImageWnd, OwnsWhatItLoadsAndBorrowsWhatItIsGiven)
{
    KitBitmap borrowed;
    ASSERT_GE(KitLoadFile(WritePicture(30, 20), &borrowed, 0), 1);
    {
        Window w(200, 150);
        ASSERT_GE(w.wnd.LoadImageFile(WritePicture(80, 60), 0, nullptr), 1);
        EXPECT_FALSE(w.wnd.m_bExternal);
        w.wnd.SetBitmap(&borrowed, 0); // the loaded picture goes
        EXPECT_EQ(w.wnd.Bitmap(), &borrowed);
        EXPECT_TRUE(w.wnd.m_bExternal);
        EXPECT_EQ(w.wnd.m_nZoomedW, 30);
        ASSERT_GE(w.wnd.LoadImageFile(WritePicture(40, 40), 0, nullptr), 1); // the borrowed one stays
        EXPECT_NE(w.wnd.Bitmap(), &borrowed);
        w.wnd.SetBitmap(&borrowed, 0);
        w.wnd.SetBitmap(nullptr, 0);
        EXPECT_EQ(w.wnd.Bitmap(), nullptr);
        w.wnd.SetBitmap(&borrowed, 0);
    }
    EXPECT_EQ(borrowed.Width(), 30); // still whole after the window has gone
    EXPECT_EQ(borrowed.Height(), 20);
}

TEST(ImageWnd, ZoomStepsCentreFitAndConvert)
{
    Window w(200, 100);
    ASSERT_GE(w.wnd.LoadImageFile(WritePicture(100, 60), 0, nullptr), 1);
    struct Case
    {
        int zoom;
        QSize zoomed;
        QRect image; // in view mode 0
    };
    const Case cases[] = {
        {100, {100, 60}, {50, 20, 100, 60}},
        {50, {50, 30}, {75, 35, 50, 30}},
        {150, {150, 90}, {25, 5, 150, 90}},
        {300, {300, 180}, {0, 0, 200, 100}}, // larger than the window: spans it
    };
    for (const Case& c : cases) {
        w.wnd.SetZoom(c.zoom, 0);
        EXPECT_EQ(QSize(w.wnd.m_nZoomedW, w.wnd.m_nZoomedH), c.zoomed) << c.zoom;
        QRect image;
        w.wnd.GetImageRect(&image, w.wnd.rect());
        EXPECT_EQ(image, c.image) << c.zoom;
    }

    // Fitted: the whole picture in the window, enlarged to touch it.
    w.wnd.SetViewMode(2, 0);
    QRect fitted;
    w.wnd.GetImageRect(&fitted, w.wnd.rect());
    EXPECT_EQ(fitted.height(), 100);
    EXPECT_EQ(fitted.width(), 166);
    w.wnd.m_bFitEnlarge = 0;
    w.wnd.GetImageRect(&fitted, w.wnd.rect());
    EXPECT_EQ(fitted.size(), QSize(100, 60));

    // At 100 % the conversion only shifts by origin and scroll; at 50 % a width doubles.
    w.wnd.SetViewMode(0, 0);
    w.wnd.SetZoom(100, 0);
    w.wnd.m_nOriginX = 50;
    w.wnd.m_nOriginY = 20;
    QRect r(60, 30, 10, 10);
    w.wnd.ClientToImage(&r);
    EXPECT_EQ(r, QRect(10, 10, 10, 10));
    w.wnd.SetZoom(50, 0);
    w.wnd.m_nOriginX = 0;
    w.wnd.m_nOriginY = 0;
    r = QRect(0, 0, 100, 10);
    w.wnd.ClientToImage(&r);
    EXPECT_EQ(r.width(), 200);
}

TEST(ImageWnd, CropRectangleOnAndBesideThePicture)
{
    Window w(200, 100);
    ASSERT_GE(w.wnd.LoadImageFile(WritePicture(100, 60), 0, nullptr), 1);
    w.wnd.grab(); // a paint sets the origin of the picture
    w.wnd.ShowCropRect(1);
    w.wnd.ResetCropRect();
    w.wnd.grab();
    QRect crop;
    EXPECT_TRUE(w.wnd.GetCropRect(&crop));
    EXPECT_EQ(crop, QRect(0, 0, 100, 60));

    w.wnd.m_tracker.m_rect = QRect(2, 2, 30, 30); // in the margin left of the centred picture
    EXPECT_FALSE(w.wnd.GetCropRect(&crop));
    EXPECT_EQ(crop, QRect(0, 0, 0, 0));

    // Handles move one edge; the middle moves the whole rectangle.
    const QRect start(10, 10, 40, 30);
    EXPECT_EQ(CImageTracker::Track(start, CImageTracker::hitRight, QPoint(5, 9)), QRect(10, 10, 45, 30));
    EXPECT_EQ(CImageTracker::Track(start, CImageTracker::hitMiddle, QPoint(5, 9)), QRect(15, 19, 40, 30));
    EXPECT_EQ(CImageTracker::Track(start, CImageTracker::hitTopLeft, QPoint(-4, -4)), QRect(6, 6, 44, 34));
}

TEST(ImageWnd, KeyScrollingStopsAtTheEdgeAndReportsEachStep)
{
    Window w(100, 100);
    ASSERT_GE(w.wnd.LoadImageFile(WritePicture(300, 120), 0, nullptr), 1);
    w.wnd.m_bDragScroll = 1; // the cursor is over a scrollable picture
    QSignalSpy scrolled(&w.wnd, &CImageWnd::scrolled);
    int steps = 0;
    while (w.wnd.KeyScrollStep(Qt::Key_Right, true))
        ++steps;
    EXPECT_EQ(w.wnd.m_nScrollX, 200); // the picture's right edge meets the window's
    EXPECT_EQ(steps, 3);              // 80, 160, 200
    EXPECT_FALSE(w.wnd.KeyScrollStep(Qt::Key_Right, false));
    EXPECT_TRUE(w.wnd.KeyScrollStep(Qt::Key_Left, false));
    EXPECT_EQ(w.wnd.m_nScrollX, 180);
    EXPECT_EQ(scrolled.count(), 4);
    for (const QList<QVariant>& args : scrolled) // keys scroll with no button nor modifier
        EXPECT_EQ(args.at(1).value<Qt::MouseButtons>() | args.at(2).value<Qt::KeyboardModifiers>(), 0);

    // A picture smaller than the window does not scroll.
    ASSERT_GE(w.wnd.LoadImageFile(WritePicture(40, 40), 0, nullptr), 1);
    w.wnd.m_bDragScroll = 0;
    EXPECT_FALSE(w.wnd.KeyScrollStep(Qt::Key_Down, true));
}

namespace {

// A key pressed or released as the window system delivers it (no auto-repeat).
void SendKey(QWidget* target, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers = {})
{
    QKeyEvent event(type, key, modifiers);
    QApplication::sendEvent(target, &event);
}

void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, buttons, modifiers);
    QApplication::sendEvent(target, &event);
}

// What the window told its owner through scrolled and dragDone, in order.
struct ToldScrolls
{
    struct Told
    {
        bool dragDone;
        QPoint scroll;
        Qt::MouseButtons buttons;
        Qt::KeyboardModifiers modifiers;
        bool operator==(const Told&) const = default;
    };
    std::vector<Told> seen;
    explicit ToldScrolls(CImageWnd* wnd)
    {
        QObject::connect(wnd, &CImageWnd::scrolled,
                         [this](QPoint scroll, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
                             seen.push_back({false, scroll, buttons, modifiers});
                         });
        QObject::connect(wnd, &CImageWnd::dragDone,
                         [this](QPoint scroll, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
                             seen.push_back({true, scroll, buttons, modifiers});
                         });
    }
};

} // namespace

// Several arrow keys held at once scroll by the first of Left, Right, Up, Down that is still down; a key
// let go stops only its own direction, and leaving the window lets go of them all.
TEST(ImageWnd, HeldArrowKeysScrollAsASet)
{
    enum Action
    {
        Press,
        Release,
        LoseFocus
    };
    struct Step
    {
        Action action;
        int key;
    };
    struct Case
    {
        const char* name;
        std::vector<Step> steps;
        QPoint moved; // by one timer step from (100, 100)
    };
    const Case cases[] = {
        {"right alone", {{Press, Qt::Key_Right}}, {20, 0}},
        {"right, down, down let go",
         {{Press, Qt::Key_Right}, {Press, Qt::Key_Down}, {Release, Qt::Key_Down}},
         {20, 0}},
        {"down, then left: left comes first", {{Press, Qt::Key_Down}, {Press, Qt::Key_Left}}, {-20, 0}},
        {"up and down: up first", {{Press, Qt::Key_Down}, {Press, Qt::Key_Up}}, {0, -20}},
        {"left let go, right still down",
         {{Press, Qt::Key_Left}, {Press, Qt::Key_Right}, {Release, Qt::Key_Left}},
         {20, 0}},
        {"shift held: 80 pixels", {{Press, Qt::Key_Shift}, {Press, Qt::Key_Down}}, {0, 80}},
        {"shift let go again",
         {{Press, Qt::Key_Shift}, {Press, Qt::Key_Down}, {Release, Qt::Key_Shift}},
         {0, 20}},
        {"every key let go", {{Press, Qt::Key_Right}, {Release, Qt::Key_Right}}, {0, 0}},
        {"focus lost while held", {{Press, Qt::Key_Right}, {Press, Qt::Key_Up}, {LoseFocus, 0}}, {0, 0}},
    };
    for (const Case& c : cases) {
        Window w(100, 100);
        ASSERT_GE(w.wnd.LoadImageFile(WritePicture(400, 300), 0, nullptr), 1);
        w.wnd.m_bDragScroll = 1;
        w.wnd.m_nScrollX = w.wnd.m_nScrollY = 100;
        Qt::KeyboardModifiers modifiers;
        for (const Step& step : c.steps) {
            if (step.action == LoseFocus) {
                QFocusEvent out(QEvent::FocusOut);
                QApplication::sendEvent(&w.wnd, &out);
                continue;
            }
            if (step.key == Qt::Key_Shift)
                modifiers.setFlag(Qt::ShiftModifier, step.action == Press);
            SendKey(&w.wnd, step.action == Press ? QEvent::KeyPress : QEvent::KeyRelease, step.key,
                    modifiers);
        }
        const bool scrolled = w.wnd.ScrollHeldKeys();
        EXPECT_EQ(scrolled, !c.moved.isNull()) << c.name;
        EXPECT_EQ(QPoint(w.wnd.m_nScrollX, w.wnd.m_nScrollY) - QPoint(100, 100), c.moved) << c.name;
    }
}

// A drag reports the buttons and modifiers of each move and of the button-up, and the scroll position
// whole, past 16 bits of a coordinate.
TEST(ImageWnd, DragReportsItsKeyFlagsAndTheWholeScrollPosition)
{
    Window w(100, 100);
    ASSERT_GE(w.wnd.LoadImageFile(WritePicture(400, 300), 0, nullptr), 1);
    w.wnd.m_bDragScroll = 1;
    ToldScrolls told(&w.wnd);

    const Qt::KeyboardModifiers shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;
    SendMouse(&w.wnd, QEvent::MouseButtonPress, QPoint(60, 60), Qt::LeftButton, Qt::LeftButton, shiftCtrl);
    SendMouse(&w.wnd, QEvent::MouseMove, QPoint(30, 50), Qt::NoButton, Qt::LeftButton, shiftCtrl);
    SendMouse(&w.wnd, QEvent::MouseButtonRelease, QPoint(30, 50), Qt::LeftButton, Qt::RightButton,
              Qt::ShiftModifier);
    ASSERT_EQ(told.seen.size(), 2u);
    EXPECT_EQ(told.seen[0], (ToldScrolls::Told{false, QPoint(30, 10), Qt::LeftButton, shiftCtrl}));
    // The left button is up by now.
    EXPECT_EQ(told.seen[1], (ToldScrolls::Told{true, QPoint(30, 10), Qt::RightButton, Qt::ShiftModifier}));

    // A click without a move still tells that the drag is done.
    SendMouse(&w.wnd, QEvent::MouseButtonPress, QPoint(50, 50), Qt::LeftButton, Qt::LeftButton, {});
    SendMouse(&w.wnd, QEvent::MouseButtonRelease, QPoint(50, 50), Qt::LeftButton, Qt::NoButton, {});
    ASSERT_EQ(told.seen.size(), 3u);
    EXPECT_EQ(told.seen[2], (ToldScrolls::Told{true, QPoint(30, 10), Qt::NoButton, Qt::NoModifier}));

    // Zoomed far in, the position passes 16 bits and is told whole.
    ASSERT_GE(w.wnd.LoadImageFile(WritePicture(700, 10), 0, nullptr), 1);
    w.wnd.SetZoom(10000, 0);
    w.wnd.m_bDragScroll = 1;
    w.wnd.m_nScrollX = 69850;
    ASSERT_TRUE(w.wnd.KeyScrollStep(Qt::Key_Right, true));
    EXPECT_EQ(told.seen.back().scroll, QPoint(70000 - 100, 0));
}

// The alternative paint lets the window's backdrop show through the transparent pixels; the ordinary one
// paints them as opaque colour.
TEST(ImageWnd, AlternativePaintKeepsTransparency)
{
    const QString path = TestSandbox::NewFolder(QStringLiteral("alpha")) + QStringLiteral("alpha.png");
    QImage picture(40, 40, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    QPainter(&picture).fillRect(0, 0, 20, 40, QColor(20, 40, 160));
    ASSERT_TRUE(picture.save(path));
    struct Case
    {
        BOOL altPaint;
        bool backdropShows;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        Window w(40, 40);
        ASSERT_GE(w.wnd.LoadImageFile(path, 0, nullptr), 1);
        w.wnd.m_bAltPaint = c.altPaint;
        QImage shot(40, 40, QImage::Format_RGB32);
        shot.fill(QColor(255, 0, 0));
        w.wnd.render(&shot, QPoint(), QRegion(), QWidget::RenderFlags());
        EXPECT_EQ(shot.pixelColor(5, 20), QColor(20, 40, 160)) << c.altPaint;
        EXPECT_EQ(shot.pixelColor(30, 20) == QColor(255, 0, 0), c.backdropShows) << c.altPaint;
    }
}
