// The image viewer: its zoom table and placement rules, and the window paging through real picture files.

#include "cimagewnd.h"
#include "cviewer.h"
#include "msgrecorder.h"
#include "qztoolbutton.h"
#include "sandbox.h"
#include "viewerrules.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

using namespace ViewerRules;

namespace {

// A JPEG of the size with a gradient, or a PNG with a transparent left half.
QString WriteViewerPicture(const QString& folder, const QString& name, int w, int h)
{
    const QString path = folder + name;
    const bool png = name.endsWith(QLatin1String(".png"));
    QImage image(w, h, png ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    QPainter p(&image);
    p.fillRect(0, 0, w / 2, h, png ? QColor(Qt::transparent) : QColor(40, 90, 200));
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (png)
        p.fillRect(0, 0, w / 2, h, Qt::transparent);
    p.end();
    EXPECT_GE(KitSaveFile(path, KitBitmap(image), png ? KitFormat::Png : KitFormat::Jfif, png ? 32 : 24, 20),
              1);
    return path;
}

void SendKey(QWidget* w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

} // namespace

TEST(ViewerRules, ZoomTableAndButtonRules)
{
    const int expected[] = {5, 10, 20, 30, 50, 75, 100, 150, 200, 300, 500, 700, 1000};
    for (int step = -6; step <= 6; ++step)
        EXPECT_EQ(ZoomPercent(step), expected[step + 6]) << step;
    EXPECT_EQ(ZoomPercent(7), 100);
    EXPECT_EQ(ZoomPercent(-7), 100);

    const struct
    {
        int current, count, zoom;
        bool prev, next, out, in;
    } cases[] = {{0, 1, 0, false, false, true, true}, {0, 3, 0, false, true, true, true},
                 {2, 3, 5, true, false, true, true},  {1, 3, 6, true, true, true, false},
                 {1, 3, -5, true, true, true, true},  {1, 3, -6, true, true, false, true},
                 {0, 0, 0, false, false, true, true}};
    for (const auto& c : cases) {
        const ButtonStates s = EnabledButtons(c.current, c.count, c.zoom);
        EXPECT_EQ(s.previous, c.prev) << c.current << "/" << c.count;
        EXPECT_EQ(s.next, c.next) << c.current << "/" << c.count;
        EXPECT_EQ(s.zoomOut, c.out) << c.zoom;
        EXPECT_EQ(s.zoomIn, c.in) << c.zoom;
    }

    const struct
    {
        int code;
        const char* text;
    } reasons[] = {{-146, "GIF,TIFF(LZW)形式は対応していません。"},
                   {KitError::FileNotFound, "指定の写真が存在しません。"},
                   {KitError::FileFormat, "写真ではない、又は対応していないファイル形式です。"},
                   {KitError::FileRead, "読み込みエラー。"},
                   {KitError::NoMemory, "読み込みエラー。"}};
    for (const auto& r : reasons)
        EXPECT_EQ(LoadFailureReason(r.code), QString::fromUtf8(r.text)) << r.code;
}

TEST(ViewerRules, DecodeScaleAndPlacement)
{
    const QSize camera(4000, 3000);
    // Fitted into 1600 x 950 the picture needs 1267 x 950: half size (2000 x 1500) is the smallest that
    // fills.
    EXPECT_EQ(DecodeScale(camera, NeededSize(camera, QSize(1600, 950), true, 100)), 2);
    EXPECT_EQ(DecodeScale(camera, NeededSize(camera, QSize(600, 400), true, 100)), 4);
    EXPECT_EQ(DecodeScale(camera, NeededSize(camera, QSize(1600, 950), false, 100)), 1);
    EXPECT_EQ(DecodeScale(camera, NeededSize(camera, QSize(1600, 950), false, 10)), 8);
    EXPECT_EQ(DecodeScale(camera, NeededSize(camera, QSize(1600, 950), false, 30)), 2); // 1200 > 1000
    EXPECT_EQ(DecodeScale(camera, NeededSize(camera, QSize(100, 100), false, 1000)), 1);
    EXPECT_EQ(DecodeScale(QSize(4001, 3001), QSize(501, 376)), 8); // sides round up

    const QRect area(0, 30, 800, 500);
    // Small picture: centred at its zoomed size; below 10 % one pixel larger.
    EXPECT_EQ(ImageRect(QSize(200, 100), 100, area, 17, 17), QRect(300, 230, 200, 100));
    EXPECT_EQ(ImageRect(QSize(200, 100), 5, area, 17, 17), QRect(394, 277, 11, 6));
    // Larger than the area: the area's size.
    EXPECT_EQ(ImageRect(QSize(4000, 3000), 100, area, 17, 17), area);
    // Wider only: full width, height grows by the horizontal bar.
    EXPECT_EQ(ImageRect(QSize(1000, 200), 100, area, 17, 17), QRect(0, 30 + (500 - 217) / 2, 800, 217));

    const QRect screen(0, 0, 1600, 1000);
    // A picture larger than the screen: the screen's size, never at a negative position.
    EXPECT_EQ(WindowRect(QSize(4000, 3000), 100, QSize(400, 300), QSize(400, 240), screen,
                         QRect(1200, 100, 600, 400)),
              QRect(0, 0, 1600, 1000));
    // A small picture still gets 400 x 200, centred over the parent, pushed left of the screen's edge.
    EXPECT_EQ(
        WindowRect(QSize(50, 40), 100, QSize(400, 300), QSize(400, 240), screen, QRect(100, 100, 600, 400)),
        QRect(200, 200, 400, 200));
    EXPECT_EQ(
        WindowRect(QSize(800, 600), 100, QSize(400, 300), QSize(400, 240), screen, QRect(1300, 0, 600, 400)),
        QRect(800, 0, 800, 660));
}

class ViewerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = TestSandbox::NewFolder(QStringLiteral("viewer"));
        files << WriteViewerPicture(folder, QStringLiteral("P0000001.JPG"), 2400, 1800)
              << folder + QStringLiteral("P0000002.JPG") // missing
              << WriteViewerPicture(folder, QStringLiteral("clip.png"), 120, 80)
              << WriteViewerPicture(folder, QStringLiteral("P0000004.JPG"), 640, 480);
        viewer.m_FileList = files;
        viewer.resize(800, 600);
        viewer.OnInitDialog();
    }
    QString folder;
    QStringList files;
    CViewer viewer;
};

TEST_F(ViewerTest, PagesThroughTheListAndReportsUnreadableFiles)
{
    CMsgRecorder recorder;
    QWidget owner;
    owner.show();
    viewer.m_pOwnerWnd = &owner;
    viewer.show();
    EXPECT_FALSE(owner.isVisible());
    EXPECT_EQ(viewer.m_nCurrent, 0);
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("P0000001.JPG - 100%"));
    EXPECT_EQ(viewer.m_statusPanes[0]->text(), QStringLiteral("1/4"));
    EXPECT_EQ(viewer.m_statusPanes[1]->text(), QStringLiteral("2400×1800×24b"));
    EXPECT_TRUE(viewer.m_statusPanes[2]->text().endsWith(QLatin1String("KB")));
    EXPECT_FALSE(viewer.m_btnLeft->isEnabled());
    EXPECT_TRUE(viewer.m_btnRight->isEnabled());
    // The neighbour is decoded ahead.
    viewer.WaitForPrefetch();
    EXPECT_EQ(viewer.PrefetchedIndex(), 1);

    // Previous on the first entry neither moves nor reloads.
    viewer.OnLeft();
    EXPECT_EQ(viewer.m_nCurrent, 0);
    EXPECT_EQ(recorder.Count(), 0);

    // PageDown onto the missing file: the reason, a line break and the path; then the placeholder.
    SendKey(viewer.m_wndImage, Qt::Key_PageDown);
    EXPECT_EQ(viewer.m_nCurrent, 1);
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("指定の写真が存在しません。\n") + files[1]);
    EXPECT_EQ(recorder.LastCaption(), QStringLiteral("イメージビューアー"));
    EXPECT_EQ(viewer.m_statusPanes[1]->text(), QStringLiteral("64×64×24b"));
    EXPECT_EQ(viewer.m_statusPanes[2]->text(), QStringLiteral("0KB"));

    // The transparent half of the PNG shows black.
    viewer.OnRight();
    EXPECT_EQ(viewer.m_nCurrent, 2);
    EXPECT_EQ(viewer.m_bitmap.Image().pixelColor(5, 40), QColor(Qt::black));
    EXPECT_EQ(viewer.m_bitmap.Image().pixelColor(100, 40), QColor(200, 120, 40));

    // End, then next on the last entry stays; Home goes back; the wheel pages too.
    SendKey(viewer.m_wndImage, Qt::Key_End);
    EXPECT_EQ(viewer.m_nCurrent, 3);
    EXPECT_FALSE(viewer.m_btnRight->isEnabled());
    viewer.OnRight();
    EXPECT_EQ(viewer.m_nCurrent, 3);
    SendKey(viewer.m_wndImage, Qt::Key_Home);
    EXPECT_EQ(viewer.m_nCurrent, 0);
    EXPECT_EQ(recorder.Count(), 1); // the missing file was not passed again

    viewer.OnClose();
    EXPECT_EQ(viewer.result(), 0);
    EXPECT_TRUE(owner.isVisible());
}

TEST_F(ViewerTest, ZoomStepsFitModeAndDecodeScale)
{
    viewer.show();
    // Zoom in to the last step: "拡大" greys; further zoom-ins keep the step.
    for (int i = 0; i < 8; ++i)
        viewer.OnZoomup();
    EXPECT_EQ(viewer.m_nZoom, 6);
    EXPECT_FALSE(viewer.m_btnZoomUp->isEnabled());
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("P0000001.JPG - 1000%"));
    for (int i = 0; i < 14; ++i)
        SendKey(viewer.m_wndImage, Qt::Key_Minus);
    EXPECT_EQ(viewer.m_nZoom, -6);
    EXPECT_FALSE(viewer.m_btnZoomDown->isEnabled());
    // The last picture (640 wide) at 5 % is decoded at an eighth; the window is one pixel larger than it.
    viewer.OnMovelast();
    EXPECT_EQ(viewer.m_nScale, 8);
    EXPECT_EQ(viewer.m_wndImage->width(), 640 * 5 / 100 + 1);

    // Actual size decodes the whole picture again.
    SendKey(viewer.m_wndImage, Qt::Key_Slash);
    EXPECT_EQ(viewer.m_nZoom, 0);
    EXPECT_EQ(viewer.m_nScale, 1);
    EXPECT_EQ(viewer.m_bitmap.Width(), 640);
    // Fit: no percentage in the title, the picture fills the display area; leaving returns to the step.
    SendKey(viewer.m_wndImage, Qt::Key_Minus);
    SendKey(viewer.m_wndImage, Qt::Key_Asterisk);
    EXPECT_TRUE(viewer.IsFitMode());
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("P0000004.JPG"));
    QRect area;
    viewer.GetDispSize(area);
    const QRect shown = viewer.m_wndImage->geometry();
    EXPECT_TRUE(shown.width() == area.width() || shown.height() == area.height());
    viewer.OnZoomfit();
    EXPECT_FALSE(viewer.IsFitMode());
    EXPECT_EQ(viewer.m_nZoom, -1);
    EXPECT_EQ(viewer.windowTitle(), QStringLiteral("P0000004.JPG - 75%"));
}

TEST_F(ViewerTest, DoModalEndsWithTheCloseCommandOrTheCloseBox)
{
    viewer.m_FileList = QStringList{files[3]};
    QTimer::singleShot(0, &viewer, [this] {
        EXPECT_FALSE(viewer.m_btnLeft->isEnabled());
        EXPECT_FALSE(viewer.m_btnRight->isEnabled());
        SendKey(viewer.m_wndImage, Qt::Key_PageDown); // nothing to page to
        EXPECT_EQ(viewer.m_nCurrent, 0);
        SendKey(viewer.m_wndImage, Qt::Key_Escape);
    });
    EXPECT_EQ(viewer.DoModal(), 0);
    QTimer::singleShot(0, &viewer, [this] { viewer.close(); });
    EXPECT_EQ(viewer.DoModal(), 2);
}

TEST_F(ViewerTest, WheelPagesAndADoubleClickInThePictureCloses)
{
    viewer.m_FileList = QStringList{files[0], files[3]};
    viewer.show();
    auto wheel = [this](int delta) {
        QWheelEvent event(QPointF(10, 10), QPointF(viewer.m_wndImage->mapToGlobal(QPoint(10, 10))), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewer.m_wndImage, &event);
    };
    wheel(-120); // turned toward the user: next
    EXPECT_EQ(viewer.m_nCurrent, 1);
    wheel(-120);
    EXPECT_EQ(viewer.m_nCurrent, 1);
    wheel(120);
    EXPECT_EQ(viewer.m_nCurrent, 0);

    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5),
                    QPointF(viewer.m_wndImage->mapToGlobal(QPoint(5, 5))), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(viewer.m_wndImage, &dbl);
    EXPECT_FALSE(viewer.isVisible());
    EXPECT_EQ(viewer.result(), 0);
}
