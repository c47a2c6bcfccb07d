// The preview window: loading and its error texts, zoom steps with centring and scrolling, fitting,
// client-to-picture conversion and the crop rectangle.

#include "cimagewnd.h"
#include "qzcommand.h"
#include "sandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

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
    int scrolled = 0;
    InstallMessageHandler(&w.wnd, [&scrolled](const QZMessageEvent& m) {
        if (m.message() == UM_IMAGE_SCROLLED)
            ++scrolled;
        return true;
    });
    int steps = 0;
    while (w.wnd.KeyScrollStep(Qt::Key_Right, true))
        ++steps;
    EXPECT_EQ(w.wnd.m_nScrollX, 200); // the picture's right edge meets the window's
    EXPECT_EQ(steps, 3);              // 80, 160, 200
    EXPECT_FALSE(w.wnd.KeyScrollStep(Qt::Key_Right, false));
    EXPECT_TRUE(w.wnd.KeyScrollStep(Qt::Key_Left, false));
    EXPECT_EQ(w.wnd.m_nScrollX, 180);
    QCoreApplication::sendPostedEvents(&w.wnd);
    EXPECT_EQ(scrolled, 4);

    // A picture smaller than the window does not scroll.
    ASSERT_GE(w.wnd.LoadImageFile(WritePicture(40, 40), 0, nullptr), 1);
    w.wnd.m_bDragScroll = 0;
    EXPECT_FALSE(w.wnd.KeyScrollStep(Qt::Key_Down, true));
}
