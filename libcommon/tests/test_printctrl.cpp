/*
 * Checks the printing control from its unit arithmetic up to finished pages. Layout rules are
 * tested as plain calculations, while drawing is tested by reading back either a preview image or
 * the PDF that the test printer writes. A document runs from StartDoc through drawing calls and
 * NewPage to EndDoc, or to KillDoc when it is dropped. The printed tests share one output path
 * taken from the environment, so each of them writes or removes that file itself before reading
 * it.
 */
#include "pdftools.h"
#include "printctrl.h"
#include "sandbox.h"

#include <QFile>
#include <QImage>
#include <QPrinterInfo>
#include <gtest/gtest.h>

namespace {

QString testPdf()
{
    return qEnvironmentVariable("TOVIK_TEST_PRINTER");
}

// A printer on the test printer, A4 portrait, margins of one inch.
void useTestPrinter(CPrintCtrl& ctrl)
{
    // With preview on, pages would go to images; these tests need the output in the file.
    ctrl.SetPreview(false);
    // A failed assertion leaves just this helper, not the test that called it.
    ASSERT_TRUE(ctrl.SetDevice(CPrintCtrl::TestPrinterName()));
    ctrl.SetPaperSize(9);
    ctrl.SetOrientation(0);
}

// Counts pixels darker than mid-grey inside and outside a rectangle.
struct Ink
{
    int inside = 0;
    int outside = 0;
};
// The box is in image pixels. A pixel of exactly 128 counts as paper, so faint antialiased edges
// are ignored.
Ink countInk(const QImage& image, const QRect& box)
{
    Ink ink;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                (box.contains(x, y) ? ink.inside : ink.outside)++;
        }
    }
    return ink;
}

QImage solidImage(int width, int height, QColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

// An inch has 1440 twips, so pixels are twips * dpi / 1440: 4800 at 300 dpi gives 1000. One twip
// at 300 dpi is about 0.2 pixel but must still give 1, so that thin things do not vanish, while
// zero stays 0.
TEST(PrintCtrl, TwipsAndDevicePixels)
{
    struct Case
    {
        int twips, dpi, pixels;
    } cases[] = {{1440, 300, 300}, {1440, 96, 96}, {15, 96, 1}, {1, 300, 1}, {0, 300, 0}, {4800, 300, 1000}};
    for (const Case& c : cases) {
        EXPECT_EQ(CPrintCtrl::TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi;
    }
    EXPECT_EQ(CPrintCtrl::PixelsToTwips(300, 300), 1440);
    EXPECT_EQ(CPrintCtrl::PixelsToTwips(1, 96), 15);
    // A resolution of zero gives 0 instead of a division by zero.
    EXPECT_EQ(CPrintCtrl::PixelsToTwips(5, 0), 0);

    CPrintCtrl ctrl;
    ctrl.SetPaperSize(9);
    ctrl.SetOrientation(0);
    EXPECT_EQ(ctrl.PageWidth(), 11906);  // 210 mm
    EXPECT_EQ(ctrl.PageHeight(), 16838); // 297 mm
    // Landscape swaps the two sides: the width becomes the former height.
    ctrl.SetOrientation(1);
    EXPECT_EQ(ctrl.PageWidth(), 16838);
    // A refused paper code leaves the earlier paper in force.
    EXPECT_FALSE(ctrl.SetPaperSize(-3));
    EXPECT_EQ(ctrl.PaperSize(), 9);
}

// Codes 0 to 2 sit at the top, 3 to 5 at the bottom and 6 to 8 in the middle, each group running
// left, centre, right. For code 4 the free width is 6000 - 1500, half of it is 2250, so x is 1000
// + 2250 = 3250; y is 2000 + 4000 - 1000 = 5000. Fitting 300 x 1000 scales by 4 to 1200 x 4000.
TEST(PrintCtrl, PictureAlignmentTable)
{
    const QRect area(1000, 2000, 6000, 4000);
    struct Case
    {
        QSize natural;
        int align;
        QRect expected;
    } cases[] = {
        {{1500, 1000}, 0, {1000, 2000, 1500, 1000}},
        {{1500, 1000}, 1, {3250, 2000, 1500, 1000}},
        {{1500, 1000}, 2, {5500, 2000, 1500, 1000}},
        {{1500, 1000}, 3, {1000, 5000, 1500, 1000}},
        {{1500, 1000}, 4, {3250, 5000, 1500, 1000}},
        {{1500, 1000}, 5, {5500, 5000, 1500, 1000}},
        {{1500, 1000}, 6, {1000, 3500, 1500, 1000}},
        {{1500, 1000}, 7, {3250, 3500, 1500, 1000}},
        {{1500, 1000}, 8, {5500, 3500, 1500, 1000}},
        // fit keeps the aspect and centres; stretch takes the area
        {{1000, 1000}, 10, {2000, 2000, 4000, 4000}},
        {{1500, 1000}, 11, {1000, 2000, 6000, 4000}},
        {{300, 1000}, 10, {3400, 2000, 1200, 4000}},
        // a natural size too big for the area is reduced, never cut
        {{12000, 4000}, 0, {1000, 2000, 6000, 2000}},
        {{12000, 4000}, 4, {1000, 4000, 6000, 2000}},
        {{3000, 8000}, 8, {5500, 2000, 1500, 4000}},
        // unknown codes centre
        {{1500, 1000}, 9, {3250, 3500, 1500, 1000}},
        {{1500, 1000}, -1, {3250, 3500, 1500, 1000}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CPrintCtrl::PictureRect(c.natural, area, c.align), c.expected)
            << "code " << c.align << " natural " << c.natural.width() << "x" << c.natural.height();
    }
    // A picture without a size gets an empty rectangle, whatever the area.
    EXPECT_TRUE(CPrintCtrl::PictureRect(QSize(), area, 7).isEmpty());
}

TEST(PrintCtrl, TextBoxesClipToTheirBox)
{
    CPrintCtrl ctrl;
    // Preview keeps the page as an image, so the ink can be counted without going through a PDF.
    ctrl.SetPreview(true);
    ctrl.SetFontName(QStringLiteral("MS UI Gothic"));
    ctrl.SetFontSize(20);
    const QString longText =
        QStringLiteral("工事写真〜長いタイトルが枠を越えて隣に重ならないこと ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    struct Case
    {
        bool wrap;
        int align;
    } cases[] = {{false, 0}, {false, 5}, {false, 8}, {true, 0}, {true, 6}};
    for (const Case& c : cases) {
        ASSERT_TRUE(ctrl.StartDoc());
        ctrl.SetTextAlign(c.align);
        const QRect box(1440, 1440, 2880, 500);
        ctrl.TextBox(longText, box.left(), box.top(), box.width(), box.height(), c.wrap);
        ASSERT_TRUE(ctrl.EndDoc());
        const QImage page = ctrl.PreviewPage(0);
        const int dpi = CPrintCtrl::kPreviewDpi;
        const QRect pixels(
            CPrintCtrl::TwipsToPixels(box.left(), dpi), CPrintCtrl::TwipsToPixels(box.top(), dpi),
            CPrintCtrl::TwipsToPixels(box.width(), dpi), CPrintCtrl::TwipsToPixels(box.height(), dpi));
        // The one-pixel border allows for rounding between twips and pixels.
        const Ink ink = countInk(page, pixels.adjusted(-1, -1, 1, 1));
        // Without this lower bound, a box that drew nothing would pass the check on outside ink.
        EXPECT_GT(ink.inside, 20) << "wrap " << c.wrap << " align " << c.align;
        EXPECT_EQ(ink.outside, 0) << "wrap " << c.wrap << " align " << c.align;
    }
    // Widths measure the widest line; a text box just as wide does not elide the text.
    EXPECT_GT(ctrl.TextWidth(QStringLiteral("あい\nあいうえお")), ctrl.TextWidth(QStringLiteral("あい")));
    // Two separate roundings can differ, hence the allowance of one.
    EXPECT_GE(ctrl.TextHeight(QStringLiteral("a\nb")), 2 * ctrl.TextHeight(QStringLiteral("a")) - 1);
}

TEST(PrintCtrl, PrintsPagesTextAndPicturesToPdf)
{
    // A file left by an earlier test could otherwise satisfy the checks below.
    QFile::remove(testPdf());
    CPrintCtrl ctrl;
    useTestPrinter(ctrl);
    ASSERT_TRUE(ctrl.HasPrinter());
    ctrl.SetDocName(QStringLiteral("試験"));
    ctrl.SetFontName(QStringLiteral("ＭＳ ゴシック"));
    ctrl.SetFontSize(12);
    ASSERT_TRUE(ctrl.StartDoc());
    EXPECT_EQ(ctrl.DocState(), CPrintCtrl::kDocOpen);
    EXPECT_EQ(ctrl.DeviceDpi(), CPrintCtrl::kPdfDpi);
    for (int page = 1; page <= 3; ++page) {
        // StartDoc already opens the first page, so NewPage is needed from the second on.
        if (page > 1)
            ASSERT_TRUE(ctrl.NewPage());
        ctrl.TextBox(QStringLiteral("頁%1の題〜").arg(page), 1440, 720, 5000, 400);
    }
    // On page 3: a red picture at its natural size at the top-left of a one-inch area.
    ctrl.DrawPicture(solidImage(96, 48, Qt::red), QRect(1440, 1440, 4320, 4320), 0);
    ctrl.SetCurrentX(1440);
    ctrl.SetCurrentY(7200);
    ctrl.PrintText(QStringLiteral("位置の文"));
    ASSERT_TRUE(ctrl.EndDoc());
    EXPECT_EQ(ctrl.DocState(), CPrintCtrl::kDocDone);

    EXPECT_EQ(PdfTools::PageCount(testPdf()), 3);
    EXPECT_TRUE(PdfTools::Text(testPdf(), 2).contains(QStringLiteral("頁2の題〜")));
    EXPECT_TRUE(PdfTools::Text(testPdf(), 3).contains(QStringLiteral("位置の文")));
    // 96 x 48 pixels at 96 dpi are one inch by half an inch, starting one inch from the corner.
    const QImage page = PdfTools::RenderPage(testPdf(), 3, 72);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.size(), QSize(595, 842));
    // The picture covers 72 x 36 pixels from (72, 72), and this is its middle. The two white
    // samples below lie 40 down and 76 across, just past its lower and right edges, so a picture
    // stretched to the area would fail.
    const QColor inside = page.pixelColor(72 + 36, 72 + 18);
    EXPECT_GT(inside.red(), 200);
    EXPECT_LT(inside.green(), 60);
    EXPECT_EQ(page.pixelColor(72 + 36, 72 + 40), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(72 + 76, 72 + 18), QColor(Qt::white));
}

TEST(PrintCtrl, AbortedDocumentLeavesTheOldFile)
{
    // Known content stands in the output path before printing starts, so an overwrite would show.
    QFile old(testPdf());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();

    CPrintCtrl ctrl;
    useTestPrinter(ctrl);
    ASSERT_TRUE(ctrl.StartDoc());
    ctrl.TextBox(QStringLiteral("途中"), 1440, 1440, 3000, 400);
    ctrl.KillDoc();
    EXPECT_EQ(ctrl.DocState(), CPrintCtrl::kDocAborted);
    // After KillDoc the document can be neither continued nor finished.
    EXPECT_FALSE(ctrl.NewPage());
    EXPECT_FALSE(ctrl.EndDoc());
    QFile after(testPdf());
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("old"));
}

TEST(PrintCtrl, UnreadablePictureBecomesAPlaceholderWithItsName)
{
    const QString folder = TestSandbox::NewFolder(QStringLiteral("printctrl"));
    QFile broken(folder + QStringLiteral("壊れた写真.JPG"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("\xFF\xD8\xFF\xE0 not a picture");
    broken.close();

    CPrintCtrl ctrl;
    useTestPrinter(ctrl);
    ASSERT_TRUE(ctrl.StartDoc());
    // False reports that the picture could not be drawn, yet its name is still printed in the area
    // and the document goes on. The second area starts at 7200, below the first one's end at 5760,
    // so the two do not overlap.
    EXPECT_FALSE(ctrl.DrawPictureFile(broken.fileName(), QRect(1440, 1440, 5760, 4320), 10));
    EXPECT_FALSE(
        ctrl.DrawPictureFile(folder + QStringLiteral("無い.JPG"), QRect(1440, 7200, 5760, 4320), 10));
    ASSERT_TRUE(ctrl.EndDoc());
    const QString text = PdfTools::Text(testPdf());
    EXPECT_TRUE(text.contains(QStringLiteral("壊れた写真.JPG")));
    EXPECT_TRUE(text.contains(QStringLiteral("無い.JPG")));
}

TEST(PrintCtrl, PictureFilesDecodeAtTheirPrintedSize)
{
    const QString folder = TestSandbox::NewFolder(QStringLiteral("printctrl"));
    const QString path = folder + QStringLiteral("wide.png");
    // Left half blue, right half green: turned a quarter left, blue ends at the bottom.
    QImage image(400, 200, QImage::Format_RGB32);
    image.fill(Qt::green);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 200; ++x)
            image.setPixelColor(x, y, Qt::blue);
    ASSERT_TRUE(image.save(path));

    CPrintCtrl ctrl;
    useTestPrinter(ctrl);
    ASSERT_TRUE(ctrl.StartDoc());
    const QRect area(1440, 1440, 2880, 2880); // two inches square
    // Code 11 stretches the turned picture over the whole square, which makes the colour boundary
    // fall at half height.
    EXPECT_TRUE(ctrl.DrawPictureFile(path, area, 11, true));
    ASSERT_TRUE(ctrl.EndDoc());
    const QImage page = PdfTools::RenderPage(testPdf(), 1, 72);
    ASSERT_FALSE(page.isNull());
    // The square spans 144 pixels from 72, so 30 down lies in its upper half and 114 down in its
    // lower half.
    const QColor top = page.pixelColor(72 + 72, 72 + 30);
    const QColor bottom = page.pixelColor(72 + 72, 72 + 114);
    EXPECT_GT(top.green(), 200);
    EXPECT_LT(top.blue(), 60);
    EXPECT_GT(bottom.blue(), 200);
    EXPECT_LT(bottom.green(), 60);
}

TEST(PrintCtrl, PrinterListEndsWithThePdfEntry)
{
    CPrintCtrl ctrl;
    // At least the test printer and the PDF entry are listed, which also keeps the index below in
    // range.
    ASSERT_GE(ctrl.NDevices(), 2);
    EXPECT_EQ(ctrl.Devices(ctrl.NDevices() - 1), CPrintCtrl::PdfFileEntryName());
    EXPECT_TRUE(ctrl.HasPrinter());
    EXPECT_FALSE(ctrl.SetDevice(QStringLiteral("無いプリンター")));
    ASSERT_TRUE(ctrl.SetDevice(CPrintCtrl::PdfFileEntryName()));
    const QList<CPrintCtrl::Paper> papers = ctrl.Papers();
    ASSERT_FALSE(papers.isEmpty());
    EXPECT_EQ(papers.first().code, 9);
    EXPECT_EQ(papers.first().tenthsMm, QSize(2100, 2970));
    // The PDF entry without a file name cannot start a printed document.
    ctrl.SetPreview(false);
    EXPECT_FALSE(ctrl.StartDoc());
}

TEST(PrintCtrl, WithoutTheTestPrinterOnlyRealPrintersCount)
{
    const QByteArray saved = qgetenv("TOVIK_TEST_PRINTER");
    // The variable is missing just while the control is constructed. It is put back before the
    // first check, so a failure cannot disturb later tests.
    TestSandbox::UnsetEnv("TOVIK_TEST_PRINTER");
    CPrintCtrl ctrl;
    TestSandbox::SetEnv("TOVIK_TEST_PRINTER", saved);
    // The PDF entry is listed but does not count as a printer.
    EXPECT_EQ(ctrl.HasPrinter(), !QPrinterInfo::availablePrinterNames().isEmpty());
    // The variable is set again here, yet the test printer stays unknown: its presence was settled
    // in the constructor.
    EXPECT_FALSE(ctrl.SetDevice(CPrintCtrl::TestPrinterName()));
    EXPECT_EQ(ctrl.Devices(ctrl.NDevices() - 1), CPrintCtrl::PdfFileEntryName());
}
