// The viewer's window on real album files: turning pages by every means, zoom, the window state, the cover,
// the page edges, and that viewing never changes the album or locks it.

#include "albumcheck.h"
#include "albumfile.h"
#include "albumfixture.h"
#include "albumopendlg.h"
#include "albumprintdlg.h"
#include "albumviewdlg.h"
#include "albumviewstartup.h"
#include "msgrecorder.h"
#include "paintalbum.h"
#include "pdftools.h"
#include "printctrl.h"
#include "qstringprinter.h"
#include "qzprogressctrl.h"
#include "qzskinbitmap.h"
#include "qzsliderctrl.h"
#include "sandbox.h"
#include "settings.h"
#include "spreadrules.h"
#include "spreadwnd.h"
#include "zoomscale.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMap>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>

namespace {

// An album of `pages` pages, each with one photo (a colour of its own, or the picture given) and a caption.
void WriteAlbum(const QString& path, int pages, const QImage& picture = QImage(),
                const QRect& frameRect = QRect(40, 60, 400, 300))
{
    // The header reference is kept through the whole function: the texts go in first, the page
    // count after the pages are written.
    CAlbumFile album;
    ASSERT_TRUE(album.Open(path, 1, 0));
    AlbumHeader& header = album.EditHeader();
    // The album's name is the file name without its extension, which the title and footer checks
    // rely on.
    header.name = QFileInfo(path).completeBaseName();
    header.quality = 90;
    header.orderYear = 2024;
    header.projectName = QStringLiteral("護岸〜改修工事");
    header.routeName = QStringLiteral("一級河川〜荒川");
    album.SetQualityFactor(CAlbumFile::QualityFactorFor(90));
    // With 0 pages the loop writes nothing, which gives an album that has only a cover.
    for (int page = 1; page <= pages; ++page) {
        QImage image(200, 150, QImage::Format_RGB32);
        image.fill(QColor::fromHsv((page * 37) % 360, 200, 220));
        ASSERT_TRUE(WriteSamplePage(album, page,
                                    {frameRect, picture.isNull() ? image : picture, QRect(40, 400, 400, 60),
                                     QStringLiteral("%1ページ目").arg(page), 0xFFFFFFFF, 1}));
    }
    header.pageCount = pages;
    album.Close();
    // The sample has to be sound in itself, so that a later failure points to the viewer and not
    // to the album it was given.
    EXPECT_EQ(AlbumCheck::Problems(path), QStringList());
}

// An unreadable file gives an empty array, and two of those compare equal, so a caller comparing
// hashes needs to know that the file is there.
QByteArray FileHash(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// The dialog shows whatever album g_albumFile has open, so the tests share that one global and
// each has to leave it closed.
class AlbumViewer : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitGlobalSettings();
        LoadSkinBitmaps();
    }
    // Also called in the middle of a test to change albums, so it has to bear repetition:
    // resetting a null pointer does nothing, and Close runs only on an open file.
    void TearDown() override
    {
        // The window is destroyed first, while the album it shows is still open.
        m_dlg.reset();
        if (g_albumFile.IsOpen())
            g_albumFile.Close();
    }
    // Writes an album of the pages and shows it in a 1600 x 1000 window.
    void view(int pages)
    {
        m_path = TestSandbox::NewFolder(QStringLiteral("viewer")) + QStringLiteral("現場〜写真.vlb");
        WriteAlbum(m_path, pages);
        open();
    }
    // Shows the album at m_path, which a test may have written itself instead of through view.
    void open()
    {
        ASSERT_TRUE(OpenAlbumForViewing(m_path));
        // Set up before it shows, as the modal run does.
        m_dlg = std::make_unique<CAlbumViewDlg>();
        // The size is set again after OnInitDialog, because that call restores the remembered
        // window rectangle and would leave the size to an earlier test.
        m_dlg->resize(1600, 1000);
        m_dlg->OnInitDialog();
        m_dlg->resize(1600, 1000);
        m_dlg->show();
        // Lets the pending resize, layout and show events run before a test reads sizes or pixels.
        QCoreApplication::processEvents();
    }
    // Buttons are named "button" followed by their command number; an unknown number gives null.
    QAbstractButton* button(int id) const
    {
        return m_dlg->findChild<QAbstractButton*>(QStringLiteral("button%1").arg(id));
    }
    // Renders the book together with its visible canvases, so pixels can be read without a
    // screenshot.
    QImage grabBook() const { return m_dlg->Book()->grab().toImage(); }

    QString m_path;
    std::unique_ptr<CAlbumViewDlg> m_dlg;
};

TEST_F(AlbumViewer, TurningThroughFourPagesByButtonsSliderAndRequests)
{
    // Each step of the table starts from the state the one before it left, so the rows can't be
    // reordered on their own.
    view(4);
    // The name comes back from its CP932 field with the wave dash as CP932 holds it.
    EXPECT_EQ(m_dlg->windowTitle(), QStringLiteral("工事写真台帳 現場～写真"));
    // (4 + 1) / 2 = 2 positions after the cover: spread 1 and spread 3.
    EXPECT_EQ(m_dlg->Slider()->maximum(), 2);
    enum Action
    {
        Start,
        Next,
        Prev,
        Slider,
        Request
    };
    const struct
    {
        Action action;
        // A slider position for Slider and a page number for Request; the button steps don't use
        // it.
        int argument;
        int spread;
        const char* label;
        bool left, right, prevOn, nextOn;
        int slider;
    } steps[] = {
        {Start, 0, 0, "表紙", false, true, false, true, 0},
        {Next, 0, 1, "1ページ", true, true, true, true, 1},
        {Next, 0, 3, "3ページ", true, true, true, false, 2},
        {Next, 0, 3, "3ページ", true, true, true, false, 2}, // disabled: nothing happens
        {Prev, 0, 1, "1ページ", true, true, true, true, 1},
        {Prev, 0, 0, "表紙", false, true, false, true, 0},
        {Slider, 2, 3, "3ページ", true, true, true, false, 2},
        {Slider, 1, 1, "1ページ", true, true, true, true, 1},
        {Request, 4, 3, "3ページ", true, true, true, false, 2},
        {Request, 2, 1, "1ページ", true, true, true, true, 1},
        {Request, 5, 1, "1ページ", true, true, true, true, 1}, // beyond the album: ignored
        {Slider, 0, 0, "表紙", false, true, false, true, 0},
    };
    for (const auto& s : steps) {
        switch (s.action) {
        case Start:
            break;
        case Next:
            // click does nothing on a disabled button, so the repeated step at spread 3 has to
            // leave all values as they were.
            button(ViewCmd::NextPage)->click();
            break;
        case Prev:
            button(ViewCmd::PrevPage)->click();
            break;
        case Slider:
            // Position p stands for page 2p - 1: position 2 gives spread 3, position 1 gives
            // spread 1.
            m_dlg->Slider()->setValue(s.argument);
            break;
        case Request:
            // The argument is a page, not a spread: page 4 is the right page of spread 3, and page
            // 2 that of spread 1.
            m_dlg->ShowSpread(s.argument);
            break;
        }
        SCOPED_TRACE(testing::Message() << "after action " << int(s.action) << " " << s.argument);
        EXPECT_EQ(m_dlg->CurrentSpread(), s.spread);
        EXPECT_EQ(m_dlg->CurrentPageText(), QString::fromUtf8(s.label));
        EXPECT_EQ(m_dlg->PageCountText(), QStringLiteral("全 4ページ"));
        // The cover hides the left canvas and uses the right one.
        EXPECT_EQ(m_dlg->LeftPage()->isVisible(), s.left);
        EXPECT_EQ(m_dlg->RightPage()->isVisible(), s.right);
        EXPECT_EQ(button(ViewCmd::PrevPage)->isEnabled(), s.prevOn);
        EXPECT_EQ(button(ViewCmd::NextPage)->isEnabled(), s.nextOn);
        EXPECT_EQ(m_dlg->Slider()->value(), s.slider);
        // The book paints its cover frame and page edges from its own copy of the spread number,
        // which has to follow the dialog's.
        EXPECT_EQ(m_dlg->Book()->m_nSpread, s.spread);
        // The page-turn marks: on the left page but not the cover, on the right while "次ページ" works.
        EXPECT_EQ(!m_dlg->LeftPage()->m_hPageIcon.isNull(), s.spread != 0);
        EXPECT_EQ(!m_dlg->RightPage()->m_hPageIcon.isNull(), s.nextOn);
        if (s.spread != 0) {
            EXPECT_EQ(m_dlg->LeftPage()->m_nPage, s.spread);
            EXPECT_EQ(m_dlg->RightPage()->m_nPage, s.spread + 1);
        } else {
            // The cover is no album page, so the canvas that shows it carries -1.
            EXPECT_EQ(m_dlg->RightPage()->m_nPage, -1);
        }
    }
}

// An odd count leaves the right page of the last spread without a page: 3 pages end on spread 3,
// where page 4 is missing and its canvas is hidden. With 0 pages the cover is also the last
// spread, and the right canvas stays visible because it holds the cover.
TEST_F(AlbumViewer, ShortAlbumsEndEarly)
{
    const struct
    {
        int pages;
        int sliderMaximum;
        bool nextOnCover;
        int lastSpread;
        bool rightOnLast;
    } cases[] = {{1, 1, true, 1, false}, {0, 0, false, 0, true}, {3, 2, true, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.pages << " pages");
        // Closes the album of the previous case before view opens the next one in the same global.
        TearDown();
        view(c.pages);
        EXPECT_EQ(m_dlg->Slider()->maximum(), c.sliderMaximum);
        EXPECT_EQ(button(ViewCmd::NextPage)->isEnabled(), c.nextOnCover);
        // Five clicks are more than the longest case needs (two turns), so the extra ones test
        // that the end holds.
        for (int i = 0; i < 5; ++i)
            button(ViewCmd::NextPage)->click();
        EXPECT_EQ(m_dlg->CurrentSpread(), c.lastSpread);
        EXPECT_EQ(m_dlg->RightPage()->isVisible(), c.rightOnLast);
        EXPECT_FALSE(button(ViewCmd::NextPage)->isEnabled());
    }
}

TEST_F(AlbumViewer, PageCornersAndKeysTurnPagesAndNothingMoves)
{
    view(6);
    // The same two canvases serve all spreads, so the pointers stay good while pages turn.
    CPaintAlbum* right = m_dlg->RightPage();
    CPaintAlbum* left = m_dlg->LeftPage();
    auto click = [](CPaintAlbum* canvas, QPoint at) { QTest::mouseClick(canvas, Qt::LeftButton, {}, at); };
    auto corner = [](CPaintAlbum* canvas) { return canvas->PageIconRect().center(); };
    // The cover's mark sits in its bottom-right corner.
    EXPECT_EQ(right->PageIconRect(), QRect(right->width() - 24, right->height() - 32, 24, 32));
    // The cover is on the right canvas, so its corner leads from spread 0 to 1, and the same
    // corner then leads from 1 to 3.
    click(right, corner(right));
    EXPECT_EQ(m_dlg->CurrentSpread(), 1);
    // The left page has its mark in the bottom-left corner, mirrored from the right page, at the
    // same 24 x 32 size.
    EXPECT_EQ(left->PageIconRect(), QRect(0, left->height() - 32, 24, 32));
    click(right, corner(right));
    EXPECT_EQ(m_dlg->CurrentSpread(), 3);
    click(right, QPoint(right->width() / 2, right->height() / 2)); // not a corner
    click(left, QPoint(left->width() - 5, left->height() - 5));    // the left page's other corner
    EXPECT_EQ(m_dlg->CurrentSpread(), 3);
    // Only now does the left canvas turn a page: back from spread 3 to 1.
    click(left, corner(left));
    EXPECT_EQ(m_dlg->CurrentSpread(), 1);

    // The slider has the focus; its keys turn pages.
    EXPECT_EQ(QApplication::focusWidget(), m_dlg->Slider());
    // Starts at spread 1. Six pages give slider positions 0 to 3, so the third Right stays at
    // spread 5. Home and End go to the cover and the last spread, and PageUp goes from position 2
    // to 0 in one press.
    const struct
    {
        int key;
        int spread;
    } keys[] = {{Qt::Key_Right, 3}, {Qt::Key_Right, 5}, {Qt::Key_Right, 5}, {Qt::Key_Home, 0},
                {Qt::Key_End, 5},   {Qt::Key_Left, 3},  {Qt::Key_PageUp, 0}};
    for (const auto& k : keys) {
        QTest::keyClick(m_dlg->Slider(), Qt::Key(k.key));
        EXPECT_EQ(m_dlg->CurrentSpread(), k.spread) << k.key;
    }

    // A drag over a photo leaves it where it is.
    m_dlg->ShowSpread(1);
    ASSERT_FALSE(left->m_objects.empty());
    // The photo is found by its album key, which the paint object carries as its tag.
    const int photo = left->FindObjectByTag(int(AlbumKey::ItemKey(1, 1, AlbumKey::KindPhoto)));
    ASSERT_GE(photo, 0);
    // A copy of the rectangle, since comparing the object with itself after the drag would prove
    // nothing.
    const WinRect before = left->m_objects[size_t(photo)].rc;
    WinRect onScreen;
    // The stored rectangle is in page units; the mouse needs canvas pixels at the current zoom.
    left->ImageToClientRect(&onScreen, &before);
    const QPoint from = onScreen.ToQRect().center();
    // A whole drag of 40 by 30 pixels that starts in the photo's middle. Neither the photo's
    // rectangle nor the selection may change, because the viewer's canvas is for looking only.
    QTest::mousePress(left, Qt::LeftButton, {}, from);
    QTest::mouseMove(left, from + QPoint(40, 30));
    QTest::mouseRelease(left, Qt::LeftButton, {}, from + QPoint(40, 30));
    EXPECT_EQ(left->m_objects[size_t(photo)].rc, before);
    EXPECT_EQ(left->m_nSelected, -1);
}

TEST_F(AlbumViewer, OneWheelNotchTurnsOneSpreadAndDownGoesForward)
{
    view(8);
    // The event goes straight to the given widget with its own centre as the position, so the real
    // mouse pointer has no influence.
    const auto wheel = [](QWidget* over, int delta) {
        const QPointF at(over->width() / 2, over->height() / 2);
        QWheelEvent event(at, over->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &event);
    };
    // The turns follow on from one another. The canvases cover most of the book, so the wheel has
    // to work over them as well as over the book and the slider. Eight pages give positions 0 to
    // 4, with spread 7 the last: three notches from spread 5 would pass the end and stop at 7.
    const struct
    {
        QWidget* over;
        int delta;
        int spread;
    } turns[] = {
        {m_dlg->Slider(), -120, 1},    {m_dlg->Slider(), -120, 3},   {m_dlg->Slider(), 120, 1},
        {m_dlg->RightPage(), -120, 3}, {m_dlg->LeftPage(), -120, 5}, {m_dlg->Book(), 120, 3},
        {m_dlg->RightPage(), -60, 3},  {m_dlg->RightPage(), -60, 5}, // a touchpad's half notches add up
        {m_dlg->Slider(), -360, 7},    {m_dlg->Slider(), -120, 7},   // the last spread stays
    };
    for (const auto& t : turns) {
        wheel(t.over, t.delta);
        EXPECT_EQ(m_dlg->CurrentSpread(), t.spread) << t.over->objectName().toStdString() << " " << t.delta;
    }
}

TEST_F(AlbumViewer, ZoomWorksOnBothPagesTogether)
{
    view(2);
    // Spread 1 shows pages 1 and 2, so both canvases hold album pages whose zoom can be compared.
    m_dlg->ShowSpread(1);
    // Fit at 1600 x 1000: the book is 1168 x 838, each page 566 x 814, 96 %.
    EXPECT_EQ(m_dlg->Book()->size(), QSize(1168, 838));
    // Half the book is 584 wide; less the 12-pixel margin and 6 at the middle leaves 566. The
    // height is 838 - 2 * 12 = 814.
    EXPECT_EQ(m_dlg->LeftPage()->size(), QSize(566, 814));
    // The pages open fitted; the step is that of the fit.
    EXPECT_EQ(m_dlg->ZoomStep(), 0);
    // View mode 2 is the fitted page, and 0 a page at the fixed percentage of its zoom step, as
    // the table below shows.
    EXPECT_EQ(m_dlg->LeftPage()->m_nViewMode, 2);
    m_dlg->OnCommand(ViewCmd::ZoomFit);
    EXPECT_EQ(m_dlg->ZoomStep(), 0);
    // Zooming out from the fit goes down to step -5 and stays there, which the repeated last row
    // checks.
    const struct
    {
        int command;
        int step;
        int viewMode;
    } steps[] = {{ViewCmd::ZoomIn, 1, 0},   {ViewCmd::ZoomIn, 2, 0},   {ViewCmd::ZoomOut, 1, 0},
                 {ViewCmd::ZoomFit, 0, 2},  {ViewCmd::ZoomOut, -1, 0}, {ViewCmd::ZoomOut, -2, 0},
                 {ViewCmd::ZoomOut, -3, 0}, {ViewCmd::ZoomOut, -4, 0}, {ViewCmd::ZoomOut, -5, 0},
                 {ViewCmd::ZoomOut, -5, 0}};
    for (const auto& s : steps) {
        m_dlg->OnCommand(s.command);
        EXPECT_EQ(m_dlg->ZoomStep(), s.step) << s.command;
        for (CPaintAlbum* page : {m_dlg->LeftPage(), m_dlg->RightPage()}) {
            EXPECT_EQ(page->m_nViewMode, s.viewMode);
            // The percentage belongs to the step only in mode 0; a fitted page takes it from the
            // canvas size instead, such as 96 % at step 0.
            if (s.viewMode == 0) {
                EXPECT_EQ(page->m_nZoom, ZoomScale::Percent(s.step));
            }
        }
    }
    // Twelve steps are more than the ten between -5 and 5, so the last two must be ignored.
    for (int i = 0; i < 12; ++i)
        m_dlg->OnCommand(ViewCmd::ZoomIn);
    EXPECT_EQ(m_dlg->ZoomStep(), 5);
    EXPECT_EQ(m_dlg->RightPage()->m_nZoom, 700);

    // In a small window fit gives less than 100 %; one step up shows the next step's percentage.
    m_dlg->resize(640, 480);
    QCoreApplication::processEvents();
    m_dlg->OnCommand(ViewCmd::ZoomFit);
    const int fit = SpreadRules::FitPercent(m_dlg->LeftPage()->size());
    // Makes sure the window really is small enough for the checks that follow to mean something.
    EXPECT_LT(fit, 100);
    EXPECT_EQ(m_dlg->ZoomStep(), ZoomScale::NearestStep(fit));
    // The percentage may be one off through rounding.
    EXPECT_NEAR(m_dlg->LeftPage()->m_nZoom, fit, 1);
    // Read before the key is pressed: zooming in from the fit starts at the step nearest to the
    // fitted percentage and not at step 0.
    const int next = m_dlg->ZoomStep() + 1;
    // Keypad keys as X11 hands them to the focused slider, past the shortcut map.
    auto* slider = m_dlg->findChild<QZSliderCtrl*>();
    ASSERT_TRUE(slider);
    const auto keypad = [slider](int key) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::KeypadModifier, QString());
        QApplication::sendEvent(slider, &press);
    };
    keypad(Qt::Key_Plus);
    EXPECT_EQ(m_dlg->ZoomStep(), next);
    EXPECT_EQ(m_dlg->LeftPage()->m_nZoom, ZoomScale::Percent(next));
    EXPECT_EQ(m_dlg->RightPage()->m_nViewMode, 0);
    // Resizing in fit mode derives the step again.
    keypad(Qt::Key_Slash);
    // The slash key has brought the fit back, so the larger window must give 96 % and step 0
    // again; at a fixed step the resize would not have to change it.
    m_dlg->resize(1600, 1000);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_dlg->ZoomStep(), 0);
}

// The width of the page's photo as decoded.
int PhotoWidth(const CPaintAlbum* page)
{
    // The first image decides, which is enough for sample pages with one photo each; a page
    // without a photo gives 0.
    for (const PaintObject& obj : page->m_objects)
        if (obj.nKind == PaintObject::kindImage)
            return obj.pDisplay.Width();
    return 0;
}

TEST_F(AlbumViewer, PhotosAreDecodedAsLargeAsShownInTheSameFrameAndAgainWhenZoomedIn)
{
    // A stored 1600 x 1200 photo in a 150 x 112 frame: at fit the screen needs an eighth of it.
    QImage picture(1600, 1200, QImage::Format_RGB32);
    // Four coloured quarters and a black middle, so a shifted, cropped or wrongly scaled picture
    // shows up in the comparison.
    QPainter painter(&picture);
    painter.fillRect(0, 0, 800, 600, QColor(200, 40, 40));
    painter.fillRect(800, 0, 800, 600, QColor(40, 160, 40));
    painter.fillRect(0, 600, 800, 600, QColor(40, 40, 200));
    painter.fillRect(800, 600, 800, 600, QColor(230, 210, 60));
    painter.fillRect(600, 450, 400, 300, Qt::black);
    painter.end();
    // In page units. 150 x 112 keeps the photo's 4 : 3 shape to within half a unit.
    const QRect frame(60, 80, 150, 112);
    m_path = TestSandbox::NewFolder(QStringLiteral("viewer")) + QStringLiteral("縮小〜表示.vlb");
    WriteAlbum(m_path, 2, picture, frame);
    open();
    m_dlg->ShowSpread(1);
    CPaintAlbum* left = m_dlg->LeftPage();
    CPaintAlbum* right = m_dlg->RightPage();
    // The fit is 96 %, so the frame is about 144 pixels wide; 1600 / 8 = 200 still covers that.
    EXPECT_EQ(PhotoWidth(left), 200);
    EXPECT_EQ(PhotoWidth(right), 200);

    // Reduced and whole, the photo fills the same frame: the two pages look alike.
    const QImage reduced = left->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Loads page 1 directly into the canvas, past the dialog, with arguments that give the photo
    // at its stored width of 1600. From here on the left canvas holds the whole photo, so the
    // later size checks use the right one.
    left->LoadPage(&g_albumFile, 1, 0, 1, 0);
    EXPECT_EQ(PhotoWidth(left), 1600);
    left->repaint();
    const QImage whole = left->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reduced.size(), whole.size());
    // Both pictures are shrunk to a quarter before they are compared, which evens out the small
    // differences two ways of scaling leave at edges.
    const QSize small = whole.size() / 4;
    const QImage a = reduced.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage b = whole.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The largest difference in a single colour channel over the whole page; up to 40 of 255 is
    // accepted.
    int worst = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
        }
    EXPECT_LE(worst, 40);
    // The frame's middle is the photo's black middle.
    QPoint middle;
    left->ImageToClient(&middle.rx(), &middle.ry(), frame.center().x(), frame.center().y());
    // Both pictures were taken at the same zoom, so one point serves for both.
    EXPECT_LT(qGray(reduced.pixel(middle)), 40);
    EXPECT_LT(qGray(whole.pixel(middle)), 40);

    // Zooming in decodes the photos again, as large as shown; zooming out keeps them.
    const struct
    {
        // The least width is that of the frame in screen pixels: 150 times the percentage of the
        // step. The last two rows keep the least width of step 3 although the zoom is lower by
        // then, because photos already decoded larger are not replaced by smaller ones.
        int command;
        int least; // the photo's decoded width at least
        int most;
    } steps[] = {{ViewCmd::ZoomIn, 150 * ZoomScale::Percent(1) / 100, 1600},
                 {ViewCmd::ZoomIn, 150 * ZoomScale::Percent(2) / 100, 1600},
                 {ViewCmd::ZoomIn, 150 * ZoomScale::Percent(3) / 100, 1600},
                 {ViewCmd::ZoomOut, 150 * ZoomScale::Percent(3) / 100, 1600},
                 {ViewCmd::ZoomFit, 150 * ZoomScale::Percent(3) / 100, 1600}};
    for (const auto& s : steps) {
        m_dlg->OnCommand(s.command);
        EXPECT_GE(PhotoWidth(right), s.least) << m_dlg->ZoomStep();
        // A photo never gets wider than it is stored, however far the zoom goes.
        EXPECT_LE(PhotoWidth(right), s.most) << m_dlg->ZoomStep();
    }
    for (int i = 0; i < 12; ++i)
        m_dlg->OnCommand(ViewCmd::ZoomIn);
    // At 700 %, the top percentage in the zoom test, the 150-unit frame is 1050 pixels wide, so
    // the photo needs at least that.
    EXPECT_GE(PhotoWidth(right), 150 * ZoomScale::Percent(ZoomScale::MaxStep) / 100);
    // Turning decodes the next pages for the zoom shown then.
    m_dlg->OnCommand(ViewCmd::ZoomFit);
    // Going to the cover and back makes the page load afresh, and at the fit an eighth of the
    // photo is enough again.
    m_dlg->ShowSpread(0);
    m_dlg->ShowSpread(1);
    EXPECT_EQ(PhotoWidth(right), 200);
}

TEST_F(AlbumViewer, StackedPageEdgesShowWherePagesLieBeforeAndAfter)
{
    // Six pages end on spread 5, so the cases cover edges on the right only, on both sides and on
    // the left only.
    view(6);
    const struct
    {
        int spread;
        bool before, after;
    } cases[] = {{0, false, true}, {1, false, true}, {3, true, true}, {5, true, false}};
    // The book's grey has three equal bytes, so it reads the same in COLORREF and in QColor order.
    const QColor book(0xA0, 0xA0, 0xA0);
    for (const auto& c : cases) {
        m_dlg->ShowSpread(c.spread);
        QCoreApplication::processEvents();
        const QImage image = grabBook();
        // The left canvas is hidden on the cover but keeps its place, so the same points can be
        // sampled there.
        const QRect left = m_dlg->LeftPage()->geometry();
        const QRect right = m_dlg->RightPage()->geometry();
        // Half way down the page, well clear of the dark rows and corner pixels at the ends of the
        // edges.
        const int y = left.center().y();
        SCOPED_TRACE(testing::Message() << "spread " << c.spread);
        // Left of the left page: white against it, the outermost line dark.
        EXPECT_EQ(image.pixelColor(left.left() - 1, y), c.before ? QColor(Qt::white) : book);
        // Counted from the canvas, pixels 1 to 4 are white and 5 to 7 are the lines, so 7 is the
        // outermost dark line and 6 the light one.
        EXPECT_EQ(image.pixelColor(left.left() - 7, y), c.before ? QColor(0x59, 0x59, 0x59) : book);
        EXPECT_EQ(image.pixelColor(left.left() - 6, y), c.before ? QColor(0xD7, 0xD7, 0xD7) : book);
        EXPECT_EQ(image.pixelColor(right.right() + 1, y), c.after ? QColor(Qt::white) : book);
        EXPECT_EQ(image.pixelColor(right.right() + 7, y), c.after ? QColor(0x59, 0x59, 0x59) : book);
        // The cover alone is framed in black.
        EXPECT_EQ(image.pixelColor(right.center().x(), right.top() - 1),
                  c.spread == 0 ? QColor(Qt::black) : book);
        // The book's own outline.
        EXPECT_EQ(image.pixelColor(5, 0), QColor(0x70, 0x70, 0x70));
        // The colour constant 0x3C4347 appears here with its bytes turned round. At x = 5 the
        // sample misses the corner pixels, which lie at 0 and 3.
        EXPECT_EQ(image.pixelColor(5, 1), QColor(0x47, 0x43, 0x3C));
    }
}

TEST_F(AlbumViewer, TheCoverShowsTheHeaderOnTheRightPage)
{
    view(2);
    // The expected texts come from the same header as the window's, so the loop checks how they
    // reach the canvas: one object per text, in the same order.
    const QList<SpreadRules::CoverText> texts = SpreadRules::CoverTexts(g_albumFile.Header());
    CPaintAlbum* cover = m_dlg->RightPage();
    ASSERT_EQ(cover->m_objects.size(), size_t(texts.size()));
    for (qsizetype i = 0; i < texts.size(); ++i) {
        const PaintObject& obj = cover->m_objects[size_t(i)];
        EXPECT_EQ(obj.szText, texts[i].text);
        EXPECT_EQ(obj.rc.left, texts[i].at.x());
        EXPECT_EQ(obj.rc.top, texts[i].at.y());
        // Point 2 of an object's outline is its bottom-right corner and has to agree with its
        // rectangle.
        EXPECT_EQ(obj.pts[2], QPoint(obj.rc.right, obj.rc.bottom));
        EXPECT_EQ(obj.crText, texts[i].colour);
    }
    // One text is fixed here independently: Reiwa 1 is 2019, so the order year 2024 is Reiwa 6,
    // written with two digits.
    EXPECT_TRUE(
        texts.contains(SpreadRules::CoverText{QStringLiteral("令和06年度"), QPoint(165, 120), 16, 0}));
    // Every label ends before the value of its row, the long 河川・路線名等 too.
    int labels = 0;
    // Compares each text with each other one. Two texts form a row when their tops agree and their
    // colours differ; the one further left is the label, and it may touch the value but not
    // overlap it.
    for (const PaintObject& label : cover->m_objects)
        for (const PaintObject& value : cover->m_objects)
            if (label.crText != value.crText && label.rc.top == value.rc.top &&
                label.rc.left < value.rc.left) {
                ++labels;
                EXPECT_LE(label.rc.right, value.rc.left) << label.szText.toStdString();
            }
    // The count also keeps the loop honest: had no pair matched, the checks inside would never
    // have run.
    EXPECT_EQ(labels, 3); // 発注年度, 河川・路線名等 and 工事名称 have values here
    // The title is painted: blue pixels in its band.
    const QImage page = cover->grab().toImage();
    // The title is the first object; its rectangle is turned into canvas pixels to know where to
    // look.
    WinRect title;
    cover->ImageToClientRect(&title, &cover->m_objects[0].rc);
    // The search stops at the first pixel with much blue and little red. White paper has too much
    // red to count.
    bool blue = false;
    for (int y = title.top; y < title.bottom && !blue; ++y)
        for (int x = title.left; x < title.right && !blue; ++x)
            blue = page.pixelColor(x, y).blue() > 200 && page.pixelColor(x, y).red() < 120;
    EXPECT_TRUE(blue);
}

TEST_F(AlbumViewer, TheWindowRectangleIsRememberedAndKeptOnScreen)
{
    view(2);
    // The stored right and bottom are left + width and top + height: 100 + 900 = 1000 and 80 + 700
    // = 780.
    m_dlg->setGeometry(100, 80, 900, 700);
    m_dlg->close();
    const QString key = QStringLiteral("Default\\Pagewalk");
    EXPECT_EQ(g_regUser.GetInt(key, QStringLiteral("rect2.left"), 0), 100u);
    EXPECT_EQ(g_regUser.GetInt(key, QStringLiteral("rect2.right"), 0), 1000u);
    EXPECT_EQ(g_regUser.GetInt(key, QStringLiteral("rect2.bottom"), 0), 780u);
    // A negative edge is stored as an unsigned number: -50 becomes 4294967246 and has to come back
    // as -50, or the window would open far off the screen. It is then moved to 0, 0.
    const struct
    {
        int left, top;
        QPoint expected;
    } cases[] = {{100, 80, {100, 80}}, {-50, -20, {0, 0}}};
    for (const auto& c : cases) {
        g_regUser.SetInt(key, QStringLiteral("rect2.left"), quint32(c.left));
        g_regUser.SetInt(key, QStringLiteral("rect2.top"), quint32(c.top));
        g_regUser.SetInt(key, QStringLiteral("rect2.right"), quint32(c.left + 900));
        g_regUser.SetInt(key, QStringLiteral("rect2.bottom"), quint32(c.top + 700));
        // A second dialog that is never shown: the rectangle is already applied by OnInitDialog.
        CAlbumViewDlg dlg;
        dlg.OnInitDialog();
        EXPECT_EQ(dlg.geometry().topLeft(), c.expected) << c.left;
        // The width stays 900 in both cases, so the window is moved onto the screen and not cut
        // down.
        EXPECT_EQ(dlg.width(), 900);
    }
}

TEST_F(AlbumViewer, ViewingNeverChangesOrLocksTheAlbum)
{
    m_path = TestSandbox::NewFolder(QStringLiteral("viewer")) + QStringLiteral("a.vlb");
    WriteAlbum(m_path, 5);
    const QByteArray before = FileHash(m_path);
    const QDateTime modified = QFileInfo(m_path).lastModified();
    open();
    // The editor can open the album for writing while the viewer shows it.
    {
        // Opening for writing has to succeed while the viewer holds the file. The editor's own
        // opening and closing also lie between the two hashes, so they may not touch the file
        // either.
        CAlbumFile editor;
        ASSERT_TRUE(editor.Open(m_path, 0, 0));
        EXPECT_FALSE(editor.IsReadOnly());
        editor.Close();
    }
    // Five pages need three turns (spreads 1, 3 and 5); the fourth stays at the end, so all the
    // pages have been shown.
    for (int i = 0; i < 4; ++i)
        m_dlg->OnCommand(ViewCmd::NextPage);
    m_dlg->OnCommand(ViewCmd::ZoomIn);
    m_dlg->close();
    m_dlg.reset();
    // The album outlives the window, still open and read-only; closing it is left to the caller.
    EXPECT_TRUE(g_albumFile.IsReadOnly());
    g_albumFile.Close();
    EXPECT_TRUE(QFileInfo::exists(m_path));
    EXPECT_EQ(FileHash(m_path), before);
    // The time is checked besides the content, because writing the same bytes again would keep the
    // hash.
    EXPECT_EQ(QFileInfo(m_path).lastModified(), modified);
}

TEST_F(AlbumViewer, DamagedOrForeignFilesAreRefusedWithAMessage)
{
    const QString folder = TestSandbox::NewFolder(QStringLiteral("damaged"));
    const QString good = folder + QStringLiteral("good.vlb");
    WriteAlbum(good, 3);
    QFile source(good);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    QImage photo(32, 32, QImage::Format_RGB32);
    photo.fill(Qt::red);
    // A proper JPEG picture under the album extension: the extension alone must not get a file
    // accepted.
    photo.save(folder + QStringLiteral("photo.vlb"), "JPEG");
    // header.vlb holds the first 80 bytes of a good album, so it gets a different message from the
    // files that were never albums.
    const struct
    {
        const char* name;
        QByteArray content;
    } cases[] = {{"empty.vlb", QByteArray()},
                 {"text.vlb", QByteArray("not an album at all\r\n")},
                 {"header.vlb", bytes.left(80)},
                 {"zeros.vlb", QByteArray(4096, '\0')}};
    for (const auto& c : cases) {
        // The file object ends with each turn of the loop, which closes the file and writes it out
        // before the viewer tries it.
        QFile file(folder + QString::fromUtf8(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.content);
    }
    for (const char* name : {"empty.vlb", "text.vlb", "header.vlb", "zeros.vlb", "photo.vlb"}) {
        // A recorder for each file, so the count of 1 applies to that file alone.
        CMsgRecorder messages;
        const QString path = folder + QString::fromUtf8(name);
        EXPECT_FALSE(OpenAlbumForViewing(path)) << name;
        // A refused file must not stay open in the global, or the next opening would start from
        // it.
        EXPECT_FALSE(g_albumFile.IsOpen()) << name;
        ASSERT_EQ(messages.Count(), 1) << name;
        // The message, the file and, on the line under them, why.
        const QString said = QByteArray(name) == "header.vlb" ? QStringLiteral("アルバムを開けませんでした。")
                                                              : QStringLiteral("ファイル形式が異なります。");
        const QStringList lines = messages.LastText().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3) << messages.LastText().toStdString();
        EXPECT_EQ(lines[0], said);
        EXPECT_EQ(lines[1], QDir::toNativeSeparators(path));
        EXPECT_FALSE(lines[2].isEmpty());
    }
    // An album with a damaged stretch in its pages opens, and every spread shows without a crash.
    QByteArray damaged = bytes;
    // Overwrites 600 bytes from one third of the file on, past its beginning, so the album still
    // opens.
    for (qsizetype i = damaged.size() / 3; i < damaged.size() / 3 + 600; ++i)
        damaged[i] = char(0xFF);
    QFile broken(folder + QStringLiteral("broken.vlb"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(damaged);
    broken.close();
    // Takes the messages the damage may raise while pages turn; their number is not checked here.
    CMsgRecorder messages;
    m_path = broken.fileName();
    open();
    for (int i = 0; i < 4; ++i)
        m_dlg->OnCommand(ViewCmd::NextPage);
    // Three pages end on spread 3, so the last two of the four commands change nothing.
    EXPECT_EQ(m_dlg->CurrentSpread(), 3);
    m_dlg->OnCommand(ViewCmd::PrevPage);
    EXPECT_EQ(m_dlg->CurrentSpread(), 1);
}

TEST_F(AlbumViewer, DamageIsNamedWithTheAlbumAndWhatCouldNotBeRead)
{
    const QString folder = TestSandbox::NewFolder(QStringLiteral("damage"));
    WriteAlbum(folder + QStringLiteral("good.vlb"), 3);
    const QList<DamagedAlbum> damaged = WriteDamagedCopies(folder + QStringLiteral("good.vlb"), folder);
    ASSERT_EQ(damaged.size(), 3);
    // The piece of text expected for each kind of damage, looked up by the name the damaged copy
    // carries.
    const QMap<QString, QString> said = {{QStringLiteral("truncated"), QStringLiteral("破損しています")},
                                         {QStringLiteral("blockheader"), QStringLiteral("破損しています")},
                                         {QStringLiteral("itemlists"), QStringLiteral("の2ページは破損")}};
    for (const DamagedAlbum& d : damaged) {
        SCOPED_TRACE(d.what);
        // Taken before the album is opened and compared at the end, so neither a refusal nor a
        // viewing may alter the damaged file.
        const QByteArray before = FileBytes(d.path);
        CMsgRecorder messages;
        // Both outcomes are allowed: some damage stops the opening, other damage comes to light
        // only when a page is read. Either way a message has to follow. The fixture's open is not
        // used, since it demands success.
        if (OpenAlbumForViewing(d.path)) {
            m_dlg = std::make_unique<CAlbumViewDlg>();
            m_dlg->OnInitDialog();
            m_dlg->show();
            // Goes through spreads 1 and 3 and so reads all three pages; the damaged page 2 is on
            // the right of spread 1.
            for (int i = 0; i < 3; ++i)
                m_dlg->OnCommand(ViewCmd::NextPage);
            m_dlg.reset();
            g_albumFile.Close();
        }
        QStringList texts;
        for (const MsgBoxRequest& m : messages.Messages())
            texts << m.text;
        ASSERT_FALSE(texts.isEmpty());
        // With several albums about, a message helps only if it names the file, so this holds for
        // all the messages and not just for one.
        for (const QString& text : texts)
            EXPECT_TRUE(text.contains(QFileInfo(d.path).fileName())) << text.toStdString();
        EXPECT_TRUE(texts.join(QLatin1Char('|')).contains(said.value(QString::fromLatin1(d.what))))
            << texts.join(QLatin1Char('|')).toStdString();
        // Each names why on a line under its message.
        for (const QString& text : texts)
            EXPECT_GE(text.count(QLatin1Char('\n')), 1) << text.toStdString();
        // For this damage the whole text is fixed, with the album, the page and the reason.
        if (QByteArray(d.what) == "itemlists")
            EXPECT_TRUE(texts.contains(
                QStringLiteral("アルバム「itemlists.vlb」の2ページは破損しているため、読み込めません。\n"
                               "2ページの項目の一覧の記録の中身が正しくありません。")))
                << texts.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(FileBytes(d.path) == before);
    }
}

TEST_F(AlbumViewer, APictureInAnotherFormatIsReportedOncePerOpenedAlbum)
{
    m_path = TestSandbox::NewFolder(QStringLiteral("viewerformat")) + QStringLiteral("古い形式.vlb");
    WriteAlbum(m_path, 4);
    {
        CAlbumFile album;
        ASSERT_TRUE(album.Open(m_path, 0, 0));
        // Pages 1 and 3 are on different spreads, so one message for each picture would make two,
        // and the count below would fail.
        for (int page : {1, 3}) {
            AlbumPageItems items;
            ASSERT_TRUE(album.ReadPageItems(AlbumKey::PageItemsKey(page), &items, 0));
            ASSERT_FALSE(items.frames.isEmpty());
            QZListRecord record;
            ASSERT_TRUE(album.ReadRecord(items.frames[0].key, &record));
            // Starts with the two letters of a Windows bitmap, followed by zeros, in place of the
            // picture the album stored.
            const QByteArray bmp = QByteArray("BM") + QByteArray(60, '\0');
            // The front part of the record stays as it was and only the picture after it is
            // replaced, so the record itself remains readable.
            ASSERT_TRUE(
                album.WriteRecord(items.frames[0].key, record.data.left(AlbumPhotoRecord::Size) + bmp));
        }
        album.Close();
    }
    const QString text =
        QStringLiteral("アルバムの画像が対応していない形式で保存されているため、表示できません。");
    // The second round shows that the report is held back for one opening only and comes again
    // with the next.
    for (int round = 0; round < 2; ++round) {
        CMsgRecorder messages;
        open();
        // Reaches spreads 1 and 3, and with them both replaced pictures.
        for (int i = 0; i < 3; ++i)
            m_dlg->OnCommand(ViewCmd::NextPage);
        m_dlg.reset();
        g_albumFile.Close();
        ASSERT_EQ(messages.Count(), 1) << round; // again for the next opening
        EXPECT_EQ(messages.LastText(), text);
    }
}

// Runs the action on the open dialog once it shows; counts how often it showed.
struct OpenDialogAnswer
{
    // The code under test waits inside the modal dialog, so the answer has to come from a timer
    // that runs in the dialog's own event loop. It looks every 20 ms and stops when this object,
    // which owns the timer, is destroyed.
    explicit OpenDialogAnswer(std::function<void(CAlbumOpenDlg*)> action)
    {
        QObject::connect(&m_look, &QTimer::timeout, [this, action] {
            auto* dlg = qobject_cast<CAlbumOpenDlg*>(QApplication::activeModalWidget());
            // No open dialog yet, or one not visible yet: the next tick looks again.
            if (!dlg || !dlg->isVisible())
                return;
            // Counts each tick that finds the dialog, so the action has to close it for the count
            // to stay at 1.
            ++m_shown;
            action(dlg);
        });
        m_look.start(20);
    }
    QTimer m_look;
    int m_shown = 0;
};

TEST_F(AlbumViewer, StartUpOpensTheNamedAlbumOrAsksForOne)
{
    const QString folder = TestSandbox::NewFolder(QStringLiteral("startup"));
    // The space in the name is needed for the case where the path arrives as two words.
    const QString album = folder + QStringLiteral("現場 写真.vlb");
    WriteAlbum(album, 2);
    // The same content under another extension, which must not be opened directly.
    QFile::copy(album, folder + QStringLiteral("copy.txt"));
    // The folder where the open dialog begins, so that its Open button finds the sample album
    // there.
    g_regUser.SetString(QStringLiteral("Default\\AlbumOpen"), QStringLiteral("Folder"), folder);
    enum Answer
    {
        None,
        Cancel,
        Open
    };
    // The first three cases name the album directly: plain, in double quotes, and split at its
    // space, to be joined again. The others name nothing, a missing file or a wrong extension, and
    // have to bring up the open dialog; there the answer decides whether an album is opened.
    const struct
    {
        QStringList arguments;
        Answer answer;
        bool opened;
    } cases[] = {
        {{album}, None, true},
        {{"\"" + album + "\""}, None, true},
        {{folder + "現場", "写真.vlb"}, None, true},
        {{}, Cancel, false},
        {{folder + "missing.vlb"}, Cancel, false},
        {{folder + "copy.txt"}, Cancel, false},
        {{folder + "missing.vlb"}, Open, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join('|').toStdString());
        // Refers to the current case, which is fine because the answer object ends within the same
        // turn of the loop.
        OpenDialogAnswer answer([&c](CAlbumOpenDlg* dlg) {
            if (c.answer == Open)
                dlg->OnOpen();
            else
                dlg->reject();
        });
        EXPECT_EQ(OpenAlbumAtStartUp(c.arguments), c.opened);
        // The dialog must stay away when the path is good and appear exactly once when it is not.
        EXPECT_EQ(answer.m_shown, c.answer == None ? 0 : 1);
        EXPECT_EQ(g_albumFile.IsOpen(), c.opened);
        if (g_albumFile.IsOpen()) {
            EXPECT_TRUE(g_albumFile.IsReadOnly());
            EXPECT_EQ(QFileInfo(g_albumFile.GetPath()).fileName(), QStringLiteral("現場 写真.vlb"));
            // The next case checks IsOpen from the start, so the album may not remain open.
            g_albumFile.Close();
        }
    }
}

} // namespace

namespace {

// Filled by position in the tests, as in {1, 2, 2, true, false}, so the order of the members
// matters.
struct PrintChoice
{
    int type; // 0 cover, 1 pages, 2 both
    int first, last;
    bool nameFooter = false;
    bool pageFooter = false;
};

// Fills the range dialog the print command opens and prints to the test printer's PDF; false when no
// range dialog opened.
bool PrintFromViewer(CAlbumViewDlg* viewer, const PrintChoice& choice)
{
    // Removes the PDF of the previous run, so that an old file can't pass for a new print.
    QFile::remove(qEnvironmentVariable("TOVIK_TEST_PRINTER"));
    viewer->PrintCtrl()->SetDevice(CPrintCtrl::TestPrinterName());
    bool seen = false;
    QTimer timer;
    // Fires once, as soon as an event loop runs; that is the range dialog's, which the print
    // command opens below. If another dialog or none is active by then, seen stays false.
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* range = qobject_cast<CAlbumPrintDlg*>(QApplication::activeModalWidget());
        if (!range)
            return;
        seen = true;
        QRadioButton* types[] = {range->m_pCoverOnly, range->m_pPagesOnly, range->m_pBoth};
        // choice.type is the index into the three buttons, in the order cover, pages, both.
        types[choice.type]->setChecked(true);
        range->m_pFirst->setValue(choice.first);
        range->m_pLast->setValue(choice.last);
        range->m_pNameFooter->setChecked(choice.nameFooter);
        // The viewer's page-number box.
        auto* pageBox = range->findChild<QCheckBox*>(QStringLiteral("check1025"));
        if (pageBox)
            pageBox->setChecked(choice.pageFooter);
        // Closes the range dialog; the printing goes on inside OnCommand, so the PDF is there when
        // that returns.
        range->OnOK();
    });
    timer.start(0);
    viewer->OnCommand(ViewCmd::Print);
    return seen;
}

// Text read from a PDF may be broken by spaces and line ends, so white space is dropped before
// comparing.
QString Squeezed(QString text)
{
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

} // namespace

TEST_F(AlbumViewer, PrintingGivesTheChosenSheetsAndLeavesTheAlbumAndSpreadAlone)
{
    view(5);
    // Printing starts away from the cover, so a spread that printing had changed would be noticed.
    m_dlg->ShowSpread(3);
    const int spread = m_dlg->CurrentSpread();
    const QByteArray before = FileHash(m_path);
    const QString pdf = qEnvironmentVariable("TOVIK_TEST_PRINTER");
    ASSERT_TRUE(button(ViewCmd::Print)->isEnabled());
    // The cover counts as one sheet whatever the range is: pages 1 to 5 with the cover make 6
    // sheets, page 5 with it makes 2.
    const struct
    {
        const char* what;
        PrintChoice choice;
        int sheets;
        QStringList captions; // of the album pages printed, in order
    } cases[] = {
        {"cover only", {0, 1, 5}, 1, {}},
        {"pages 2 to 4", {1, 2, 4}, 3, {"2ページ目", "3ページ目", "4ページ目"}},
        {"cover and every page",
         {2, 1, 5},
         6,
         {"1ページ目", "2ページ目", "3ページ目", "4ページ目", "5ページ目"}},
        {"cover and the last page", {2, 5, 5}, 2, {"5ページ目"}},
    };
    for (const auto& c : cases) {
        CMsgRecorder messages;
        ASSERT_TRUE(PrintFromViewer(m_dlg.get(), c.choice)) << c.what;
        EXPECT_EQ(messages.Count(), 0) << c.what << messages.LastText().toStdString();
        ASSERT_EQ(PdfTools::PageCount(pdf), c.sheets) << c.what;
        // The sheet of the first album page: 1 without a cover, 2 after one.
        const int firstPage = c.choice.type == 1 ? 1 : 2;
        if (c.choice.type != 1) {
            const QString cover = Squeezed(PdfTools::Text(pdf, 1));
            EXPECT_TRUE(cover.contains(QStringLiteral("工事写真台帳"))) << c.what;
            EXPECT_TRUE(cover.contains(QStringLiteral("令和06年度"))) << c.what << cover.toStdString();
            EXPECT_TRUE(cover.contains(QStringLiteral("護岸〜改修工事"))) << c.what << cover.toStdString();
        }
        for (qsizetype i = 0; i < c.captions.size(); ++i)
            EXPECT_TRUE(Squeezed(PdfTools::Text(pdf, firstPage + int(i))).contains(c.captions[i])) << c.what;
        // After printing the window has to look as before, with the progress bar gone, the same
        // spread and the left page visible.
        EXPECT_FALSE(m_dlg->Progress()->isVisible()) << c.what;
        EXPECT_EQ(m_dlg->CurrentSpread(), spread) << c.what;
        EXPECT_TRUE(m_dlg->LeftPage()->isVisible()) << c.what;
    }
    m_dlg.reset();
    g_albumFile.Close();
    // Compared after the album is closed, so that anything written on closing would show too.
    EXPECT_EQ(FileHash(m_path), before);
}

TEST_F(AlbumViewer, PrintedAlbumPagesCarryTheBindingMarkAndTheCoverDoesNot)
{
    view(2);
    const QString pdf = qEnvironmentVariable("TOVIK_TEST_PRINTER");
    ASSERT_TRUE(PrintFromViewer(m_dlg.get(), {2, 1, 2}));
    ASSERT_EQ(PdfTools::PageCount(pdf), 3);
    constexpr int kDpi = 144;
    // Millimetres to pixels, rounded down: 5 mm at 144 dpi is 28 pixels.
    const auto mm = [](double v) { return int(v / 25.4 * kDpi); };
    for (int sheet = 1; sheet <= 3; ++sheet) {
        const QImage page = PdfTools::RenderPage(pdf, sheet, kDpi);
        ASSERT_FALSE(page.isNull());
        const int middle = page.height() / 2;
        // Sheet 1 is the cover; sheets 2 and 3 are the album pages.
        const bool marked = sheet > 1;
        // Inside the 1..9 mm mark, just outside its ends, and away from the middle.
        const struct
        {
            // Three points inside the mark must be grey on album pages; the one 3 mm higher and
            // the one at 10.5 mm must not be on any sheet, which limits the mark's height and
            // width.
            int x, y;
            bool grey;
        } points[] = {{mm(5), middle, marked},
                      {mm(2), middle, marked},
                      {mm(8), middle, marked},
                      {mm(5), middle - mm(3), false},
                      {mm(10.5), middle, false}};
        for (const auto& p : points) {
            const QColor colour = page.pixelColor(p.x, p.y);
            // Each channel may be up to 23 away from 0xA0, so 137 to 183 counts as grey; this
            // allows for the smoothing of the rendered page.
            const bool grey = qAbs(colour.red() - 0xA0) < 24 && qAbs(colour.green() - 0xA0) < 24 &&
                              qAbs(colour.blue() - 0xA0) < 24;
            EXPECT_EQ(grey, p.grey) << "sheet " << sheet << " at " << p.x << "," << p.y << " "
                                    << colour.name().toStdString();
        }
    }
}

TEST_F(AlbumViewer, PrintedFootersFollowTheTwoBoxes)
{
    view(3);
    const QString pdf = qEnvironmentVariable("TOVIK_TEST_PRINTER");
    const QString name = QStringLiteral("現場〜写真");
    // All four settings of the two boxes, so neither footer can depend on the other's box.
    const struct
    {
        bool nameFooter, pageFooter;
        bool nameShown, numberShown;
    } cases[] = {{true, true, true, true},
                 {false, true, false, true},
                 {true, false, true, false},
                 {false, false, false, false}};
    for (const auto& c : cases) {
        // Page 2 alone is printed, on sheet 1, so the expected "-2-" shows that the footer gives
        // the album's page number and not the sheet's.
        ASSERT_TRUE(PrintFromViewer(m_dlg.get(), {1, 2, 2, c.nameFooter, c.pageFooter}));
        ASSERT_EQ(PdfTools::PageCount(pdf), 1);
        const QString text = Squeezed(PdfTools::Text(pdf, 1));
        EXPECT_EQ(text.contains(name), c.nameShown) << text.toStdString();
        EXPECT_EQ(text.contains(QStringLiteral("-2-")), c.numberShown) << text.toStdString();
    }
}
