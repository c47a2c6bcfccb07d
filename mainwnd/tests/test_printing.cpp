// Printing from the main window on a real project: photo pages and index sheets printed to the PDF test
// printer and read back with poppler-utils, the print dialogs, and the selection pane that feeds them.
#include "commandids.h"
#include "cselect.h"
#include "indeximagelist.h"
#include "indexprintdlg.h"
#include "indexprintjob.h"
#include "mainframe.h"
#include "mainwndfixture.h"
#include "msgrecorder.h"
#include "numbers.h"
#include "pdftools.h"
#include "photoprintdlg.h"
#include "photoprintjob.h"
#include "printctrl.h"
#include "printfailures.h"
#include "qziconbutton.h"
#include "qzimagelist.h"
#include "qznumedit.h"
#include "qzsplitter.h"
#include "qztoolbutton.h"
#include "rightframe.h"
#include "storeedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QSet>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// The test printer writes to the file this variable names. It is read anew on each call, because
// one test unsets the variable for a while.
QString printerPdf()
{
    return qEnvironmentVariable("TOVIK_TEST_PRINTER");
}

// The bounding box of the coloured (not white, not grey text) pixels of a page.
QRect pictureBox(const QImage& page)
{
    // Starts as a null rectangle, and uniting with it yields the other operand. A page without a
    // coloured pixel therefore returns a null box, which matches no expected place.
    QRect box;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // White paper and black or grey text have no saturation and fall out. Dark pixels pass
            // with a lower saturation than bright ones do.
            if (c.saturation() > 60 || (c.value() < 200 && c.saturation() > 30))
                box |= QRect(x, y, 1, 1);
        }
    }
    return box;
}

// Twips to points (the pages are rendered at 72 dpi).
QRect toPoints(const QRect& twips)
{
    // A point is 20 twips, so 1800 twips become 90 pixels. Position and size are rounded
    // separately, which can move the far edge by a pixel; near() allows for that.
    return QRect(qRound(twips.x() / 20.0), qRound(twips.y() / 20.0), qRound(twips.width() / 20.0),
                 qRound(twips.height() / 20.0));
}

// Compares the four edges, not position and size, so an error in the size counts once, at the edge
// it moves.
bool near(const QRect& a, const QRect& b, int tolerance = 2)
{
    return std::abs(a.left() - b.left()) <= tolerance && std::abs(a.top() - b.top()) <= tolerance &&
           std::abs(a.right() - b.right()) <= tolerance && std::abs(a.bottom() - b.bottom()) <= tolerance;
}

// Closes the next modal dialog that shows, as a person pressing its cancel button would.
void CancelNextDialog()
{
    // Has to be called before the dialog opens: the modal loop blocks the caller but still runs
    // timers. As long as no dialog is active the function arms itself again, so a slow start does
    // not matter.
    QTimer::singleShot(50, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
        else
            CancelNextDialog();
    });
}

// Gives each test an open project of its own with three photos in one folder, all with a work type
// and the date 2024/05/06. Tests print to one PDF file and read it back, so they depend on SetUp
// removing the previous one.
class PrintingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainWndFixture::InitProgram();
        // Set before the photos are added. The placement test computes with the 120 by 80 pixels
        // that the first photo is created with.
        g_appIni.AutoResize = 0;
        // The counter is static because the fixture object is built anew for each test; it gives
        // every project in the run a different name.
        m_project = MainWndFixture::MakeProject(QStringLiteral("印刷工事%1").arg(++s_counter));
        ASSERT_FALSE(m_project.isEmpty());
        ASSERT_TRUE(m_store.Open(m_project, 1, 0));
        m_rows = MainWndFixture::AddPhotos(m_store, {{"工区1/", "一枚目〜", "着手前", 120, 80},
                                                     {"工区1/", "二枚目", "施工状況", 90, 120},
                                                     {"工区1/", "三枚目", "完成", 120, 80}});
        ASSERT_EQ(m_rows.size(), 3);
        for (int row : m_rows) {
            // A photo that could not be added would have a negative row, which must not be used as
            // an index below.
            ASSERT_GE(row, 0);
            EditPhoto(m_store, row, [&](_PHOTODATA& p) { p.WorkType = QStringLiteral("土工"); });
            EditPhoto(m_store, row,
                      [&](_PHOTODATA& p) { p.ShotDate = SYSTEMTIME{2024, 5, 0, 6, 0, 0, 0, 0}; });
        }
        // A page count or a missing file then speaks about this test's own printing, not about an
        // earlier one.
        QFile::remove(printerPdf());
    }
    void TearDown() override { m_store.Close(); }

    QString PhotoPath(int row) const
    {
        return m_project + QStringLiteral("工区1/") + m_store.Photos()[row].FileName;
    }
    // The last field is the index of a drawing attached to the photo; -1 stands for the photo
    // itself.
    _PRINTITEM Item(int row, int count = 1) const { return {PhotoPath(row), count, row, -1}; }
    // Adds two drawings to the photo of the row; returns their paths.
    QStringList AddDrawings(int row)
    {
        QStringList paths;
        const QString src = TestSandbox::NewFolder(QStringLiteral("drawings"));
        for (int d = 0; d < 2; ++d) {
            const QString file = MainWndFixture::WriteJpeg(src, QStringLiteral("d%1.jpg").arg(d), 60, 40);
            // AddReference reads the title from this structure and puts the name of the file in
            // the project into FileNameAdd. The path returned below is therefore built only after
            // the call.
            _PHOTOADD add;
            add.Title = QStringLiteral("参考図%1").arg(d + 1);
            EXPECT_GE(m_store.AddReference(file, QStringLiteral("工区1/"), row, &add), 0);
            paths << m_project + QStringLiteral("工区1/") + add.FileNameAdd;
        }
        return paths;
    }

    static inline int s_counter = 0;
    QString m_project;
    CProjectStore m_store;
    QList<int> m_rows;
};

// Builds an index layout from millimetres. The lengths are, in order, left and top margin, cell
// width and height, the gaps between columns and rows, one value the tests do not use, and the
// inset of the picture inside its cell across and down.
_PAPERINFO layout(int columns, int rows, double cellWidthMm = 60, double cellHeightMm = 60)
{
    _PAPERINFO p;
    p.name = QStringLiteral("試験 %1×%2").arg(columns).arg(rows);
    p.paperNumber = 9;
    p.columns = columns;
    p.rows = rows;
    const double mm[] = {10, 15, cellWidthMm, cellHeightMm, 5, 4, 0, 2, 1};
    for (int i = 0; i < 9; ++i)
        p.lengths[i] = MmToTwips(mm[i]);
    return p;
}

} // namespace

// ---- photo pages

TEST_F(PrintingTest, PhotoPagesPlaceThePictureByMarginsPositionAndEnlargement)
{
    CPrintCtrl ctrl;
    ctrl.SetDevice(CPrintCtrl::TestPrinterName());
    // A4 in twips, at 1440 to the inch.
    const int pageW = 11906, pageH = 16838;
    // The cases leave the margins of the settings untouched, so these 20 and 25 mm have to agree
    // with their defaults.
    const int l = MmToTwips(20), t = MmToTwips(25);
    const QRect area(l, t, pageW - 2 * l, pageH - 2 * t);
    // One pixel counts as 15 twips, that is 96 pixels to the inch. The picture is 1800 by 1200
    // twips, or 90 by 60 pixels on the rendered page.
    const QSize natural(120 * 15, 80 * 15);
    struct Case
    {
        const char* name;
        int enlarge;
        // Position 0 is the top-left corner of the printable area and 5 the bottom-right one.
        int position;
        bool noMargin;
        double offsetLeft, offsetTop;
        // QRect::right() and bottom() name the last unit inside the rectangle. The bottom-right
        // case adds 1 before it subtracts the picture's size, or it would lie one twip off.
        QRect expected; // twips
    } cases[] = {
        {"fit", PhotoPrintSettings::FitKeepAspect, 7, false, 0, 0,
         CPrintCtrl::PictureRect(natural, area, 10)},
        {"fill", PhotoPrintSettings::FillPaper, 7, false, 0, 0, area},
        {"natural top-left", PhotoPrintSettings::NoEnlarge, 0, false, 0, 0, QRect(area.topLeft(), natural)},
        {"natural bottom-right", PhotoPrintSettings::NoEnlarge, 5, false, 0, 0,
         QRect(area.right() + 1 - natural.width(), area.bottom() + 1 - natural.height(), natural.width(),
               natural.height())},
        {"no margin with offsets", PhotoPrintSettings::NoEnlarge, 0, true, 10, 5,
         QRect(QPoint(MmToTwips(10), MmToTwips(5)), natural)},
    };
    for (const Case& c : cases) {
        PhotoPrintSettings settings;
        settings.enlarge = c.enlarge;
        settings.position = c.position;
        settings.noMargin = c.noMargin;
        settings.offsetLeft = c.offsetLeft;
        settings.offsetTop = c.offsetTop;
        CPhotoPrintJob job(ctrl, m_store);
        ASSERT_TRUE(job.DrawPages({Item(m_rows[0])}, settings, 0, false)) << c.name;
        // Each case prints over the same file, so the page is rendered before the next one starts.
        const QImage page = PdfTools::RenderPage(printerPdf(), 1, 72);
        ASSERT_FALSE(page.isNull()) << c.name;
        const QRect found = pictureBox(page);
        EXPECT_TRUE(near(found, toPoints(c.expected)))
            << c.name << ": found " << found.x() << "," << found.y() << " " << found.width() << "x"
            << found.height() << ", expected " << toPoints(c.expected).x() << "," << toPoints(c.expected).y()
            << " " << toPoints(c.expected).width() << "x" << toPoints(c.expected).height();
    }
}

TEST_F(PrintingTest, PhotoCaptionsJoinTheChosenItems)
{
    // A day of 0 marks a date of which only the month is known. It prints as 2024/07.
    EditPhoto(m_store, m_rows[1],
              [](_PHOTODATA& p) { p.ShotDate = SYSTEMTIME{2024, 7, 0, 0, 0, 0, 0, 0}; }); // month only
    // A month of 13 is no date at all. The caption then ends after the title, without a trailing
    // separator.
    EditPhoto(m_store, m_rows[2],
              [](_PHOTODATA& p) { p.ShotDate = SYSTEMTIME{2024, 13, 0, 1, 0, 0, 0, 0}; }); // invalid
    const QStringList drawings = AddDrawings(m_rows[0]);
    using namespace PrintCaption;
    // The parts are joined by three spaces, and a part that is empty or not asked for leaves no
    // separator. A drawing shows its own title but takes the category from its photo. A row of -1,
    // or one beyond the store, gives no caption.
    struct Case
    {
        _PRINTITEM item;
        unsigned items;
        QString expected;
    } cases[] = {
        {Item(m_rows[0]), Title | Category | WorkType | ShotDate, "一枚目〜   着手前   土工   2024/05/06"},
        {Item(m_rows[0]), Title, "一枚目〜"},
        {Item(m_rows[0]), Category | ShotDate, "着手前   2024/05/06"},
        {Item(m_rows[0]), 0, ""},
        {Item(m_rows[1]), ShotDate, "2024/07"},
        {Item(m_rows[2]), Title | ShotDate, "三枚目"},
        {{drawings[1], 1, m_rows[0], 1}, Title | Category, "参考図2   着手前"},
        {{PhotoPath(m_rows[0]), 1, -1, -1}, Title | Category | WorkType | ShotDate, ""},
        {{PhotoPath(m_rows[0]), 1, 99999, -1}, Title, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PhotoPageCaption(m_store, c.item, c.items), c.expected) << c.expected.toStdString();
}

TEST_F(PrintingTest, PhotoPagesPrintOnePagePerItemWithTheirCaptions)
{
    CPrintCtrl ctrl;
    ctrl.SetDevice(CPrintCtrl::TestPrinterName());
    PhotoPrintSettings settings;
    settings.caption = PrintCaption::Title | PrintCaption::Category;
    const QString missing = m_project + QStringLiteral("工区1/消えた写真.JPG");
    CPhotoPrintJob job(ctrl, m_store);
    // The item in the middle has no record and its file does not exist. It must still use up a
    // page, so that the third photo stays on page 3, and that page names the file.
    const QList<_PRINTITEM> items = {Item(m_rows[0]), {missing, 1, -1, -1}, Item(m_rows[2])};
    ASSERT_TRUE(job.DrawPages(items, settings, 0, false));
    EXPECT_EQ(PdfTools::PageCount(printerPdf()), 3);
    // simplified() folds the three spaces between the parts into one, so the text searched for has
    // a single space.
    const QString caption = PdfTools::Text(printerPdf(), 1).simplified();
    EXPECT_TRUE(caption.contains(QStringLiteral("一枚目〜 着手前"))) << caption.toStdString();
    EXPECT_TRUE(PdfTools::Text(printerPdf(), 2).contains(QStringLiteral("消えた写真.JPG")));
    EXPECT_TRUE(PdfTools::Text(printerPdf(), 3).contains(QStringLiteral("三枚目")));
    // The job goes on after a failure and collects the path; the result of DrawPages stays true.
    EXPECT_EQ(job.Failed(), QStringList{missing});
    EXPECT_TRUE(PrintFailureText(job.Failed()).contains(QStringLiteral("消えた写真.JPG")));
}

TEST_F(PrintingTest, CaptionsKeepClearOfThePageEdges)
{
    CPrintCtrl ctrl;
    CPhotoPrintJob job(ctrl, m_store);
    // The caption never comes nearer to the page edge than 283 twips on the left and 452 from the
    // bottom. A margin of 3 mm is only about 170 twips and is raised to 283, while 20 and 25 mm
    // exceed the limits and are used as they are.
    struct Case
    {
        bool noMargin;
        double left, bottom;
        int expectedLeft, expectedTopFromBottom;
    } cases[] = {
        {true, 0, 0, 283, 452},
        {false, 0, 0, 283, 452},
        {false, 20, 25, MmToTwips(20), MmToTwips(25)},
        {false, 3, 5, 283, 452},
    };
    for (const Case& c : cases) {
        PhotoPrintSettings settings;
        settings.noMargin = c.noMargin;
        settings.marginLeft = c.left;
        settings.marginBottom = c.bottom;
        // The box is measured on the page the control is set to, so the settings have to be
        // applied before it is asked for.
        job.ApplyPage(settings);
        const QRect box = job.CaptionBox(settings, QStringLiteral("写真"));
        EXPECT_EQ(box.left(), c.expectedLeft) << c.left;
        EXPECT_EQ(ctrl.PageHeight() - box.top(), c.expectedTopFromBottom) << c.bottom;
    }
    // A caption longer than the page ends at the right margin.
    PhotoPrintSettings settings;
    job.ApplyPage(settings);
    // 400 wide characters cannot fit on one line, so the limit on the width has to act.
    const QRect box = job.CaptionBox(settings, QString(400, QChar(u'長')));
    EXPECT_EQ(box.right() + 1, ctrl.PageWidth() - ctrl.MarginRight());
}

TEST_F(PrintingTest, PhotoDialogPreviewsThePageAndPrintsEveryPage)
{
    CMsgRecorder recorder;
    CPhotoPrintDlg dlg;
    dlg.m_pStore = &m_store;
    // The items must be set before OnInitDialog, which takes the number of pages from them.
    dlg.m_items = {Item(m_rows[0]), Item(m_rows[1]), Item(m_rows[2])};
    ASSERT_TRUE(dlg.OnInitDialog());
    // Called directly, so that the test does not wait for the timer that would draw the preview.
    dlg.OnPreviewTimer();
    EXPECT_EQ(dlg.m_pageCount->text(), QStringLiteral("/ 3"));
    // Three items but one previewed page: the preview draws the current page, not the whole job.
    EXPECT_EQ(dlg.m_ctrl->PreviewPageCount(), 1);
    // Page numbers outside the items are held to them.
    struct
    {
        int typed, page;
    } pages[] = {{0, 1}, {2, 2}, {999, 3}};
    for (const auto& p : pages) {
        dlg.m_page->SetValue(p.typed);
        EXPECT_EQ(dlg.GetCurrentPage(), p.page) << p.typed;
    }
    // "なし" wins over the margin edits.
    dlg.m_noMargin->setChecked(true);
    // Typing a margin while "なし" is checked must neither uncheck it nor enable the field.
    dlg.m_margin[0]->SetValue(30);
    EXPECT_TRUE(dlg.Settings().noMargin);
    EXPECT_FALSE(dlg.m_margin[0]->isEnabled());
    // The first caption box is the title; this is what puts 二枚目 on the second page.
    dlg.m_caption[0]->setChecked(true);
    ASSERT_EQ(dlg.m_printer->currentText(), dlg.m_ctrl->Device());
    dlg.m_printer->setCurrentIndex(dlg.m_printer->findText(CPrintCtrl::TestPrinterName()));
    dlg.OnPrinterChanged();
    dlg.OnPrint();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(PdfTools::PageCount(printerPdf()), 3);
    EXPECT_TRUE(PdfTools::Text(printerPdf(), 2).contains(QStringLiteral("二枚目")));
    // Printing without a failure must not show a message.
    EXPECT_EQ(recorder.Count(), 0);
}

// ---- index sheets

TEST(IndexSheets, PageCountsAndCellOrder)
{
    // Makes one item per number, each to be printed that many times.
    auto items = [](QList<int> counts) {
        QList<_PRINTITEM> list;
        for (int count : counts)
            list.append({QStringLiteral("p%1.jpg").arg(list.size()), count, -1, -1});
        return list;
    };
    const _PAPERINFO grid = layout(3, 4);
    // A sheet has 3 × 4 = 12 cells. Fourteen pictures need two sheets, and so does one picture
    // printed 20 times. With one picture per sheet the copies count, not the items: 2 + 3 gives 5.
    struct Case
    {
        QList<int> counts;
        bool fullPage;
        int pages;
    } cases[] = {
        {QList<int>(14, 1), false, 2}, {{20}, false, 2},  {QList<int>(12, 1), false, 1},
        {QList<int>(5, 1), true, 5},   {{2, 3}, true, 5}, {{}, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CIndexPrintJob::PageCount(items(c.counts), &grid, c.fullPage), c.pages) << c.counts.size();
        // PageCount and CellOrder work out the sheets separately. The last cell ties them
        // together, so the number shown to the person agrees with what is printed.
        const QList<CIndexPrintJob::Cell> cells =
            CIndexPrintJob::CellOrder(items(c.counts), grid, c.fullPage);
        EXPECT_EQ(cells.size(), CIndexPrintJob::TotalCount(items(c.counts)));
        if (!cells.isEmpty())
            EXPECT_EQ(cells.last().sheet + 1, c.pages);
    }
    // Without a chosen layout there is nothing to divide by, and the answer is no page.
    EXPECT_EQ(CIndexPrintJob::PageCount(items({3}), nullptr, false), 0);

    // Down each column first; the thirteenth picture starts the second sheet at its top-left cell.
    const QList<CIndexPrintJob::Cell> cells =
        CIndexPrintJob::CellOrder(items(QList<int>(14, 1)), grid, false);
    // A cell is written as item, sheet, column, row. With four rows, the place n on a sheet is in
    // column n / 4 and row n % 4, so picture 4 opens the second column.
    EXPECT_EQ(cells[1], (CIndexPrintJob::Cell{1, 0, 0, 1}));
    EXPECT_EQ(cells[4], (CIndexPrintJob::Cell{4, 0, 1, 0}));
    EXPECT_EQ(cells[12], (CIndexPrintJob::Cell{12, 1, 0, 0}));
    // One picture for 20 cells: a full sheet and 8 cells of the next.
    const QList<CIndexPrintJob::Cell> repeated = CIndexPrintJob::CellOrder(items({20}), grid, false);
    // Copy 11 is the last on the first sheet: 11 = 2 × 4 + 3, column 2, row 3. Copy 19 is place 7
    // on the second sheet: 7 = 1 × 4 + 3, column 1, row 3.
    EXPECT_EQ(repeated[11], (CIndexPrintJob::Cell{0, 0, 2, 3}));
    EXPECT_EQ(repeated[19], (CIndexPrintJob::Cell{0, 1, 1, 3}));
    // One per sheet: always the first cell.
    for (const CIndexPrintJob::Cell& cell : CIndexPrintJob::CellOrder(items({2, 3}), grid, true))
        EXPECT_EQ(QPoint(cell.column, cell.row), QPoint(0, 0));
}

TEST(IndexSheets, LayoutsWithAnyNumbersStayInRange)
{
    // The paper file may ask for any number of cells: counts do not overflow and diagrams stay inside.
    _PAPERINFO huge = layout(100000, 100000);
    const QList<_PRINTITEM> three = {{QStringLiteral("a.jpg"), 3, -1, -1}};
    // 100000 × 100000 cells are ten thousand million, more than 32 bits hold. A product that
    // wrapped around could give a wrong page count or a division by zero.
    EXPECT_EQ(CIndexPrintJob::PageCount(three, &huge, false), 1);
    // No diagram is drawn for such a layout; a list with a rectangle for each cell would exhaust
    // the memory.
    EXPECT_TRUE(CIndexImageList::DiagramCells(huge, QRect(3, 3, 94, 133)).isEmpty());
    huge.lengths[2] = 1e12;
    // With cells this wide the last column lies far beyond the range of int. The origin has to
    // stay positive, not wrap around to the other side of the page.
    const QPoint far = CIndexPrintJob::CellOrigin(huge, IndexPrintSettings(), 99999, 99999);
    EXPECT_GT(far.x(), 0);
    EXPECT_GT(far.y(), 0);

    const QRect sheet(3, 3, 94, 133);
    for (const auto& [columns, rows] : {std::pair{2, 3}, std::pair{4, 5}, std::pair{6, 4}, std::pair{1, 1}}) {
        const QList<QRect> cells = CIndexImageList::DiagramCells(layout(columns, rows), sheet);
        EXPECT_EQ(cells.size(), columns * rows);
        // The sheet is widened by one pixel to the right and below, so a cell whose border falls
        // exactly on the sheet's edge still counts as inside.
        for (const QRect& cell : cells)
            EXPECT_TRUE(sheet.adjusted(0, 0, 1, 1).contains(cell)) << columns << "x" << rows;
    }
}

TEST(IndexSheets, CellGeometryAndTurning)
{
    const _PAPERINFO grid = layout(3, 4, 60, 40); // cells wider than high
    IndexPrintSettings settings;
    settings.offsetLeft = 2.5;
    settings.offsetTop = 1;
    // x = offset + (cell + gap) * column + inset + left margin, truncated as a whole.
    const QPoint origin = CIndexPrintJob::CellOrigin(grid, settings, 2, 1);
    EXPECT_EQ(origin.x(),
              int(2.5 * 56.7 + (MmToTwips(60) + MmToTwips(5)) * 2 + MmToTwips(2) + MmToTwips(10)));
    EXPECT_EQ(origin.y(), int(56.7 + (MmToTwips(40) + MmToTwips(4)) + MmToTwips(1) + MmToTwips(15)));
    // A picture is turned when its shape and the cell's differ. A square counts as wide on both
    // sides: a square picture turns in a high cell, and a wide picture stays as it is in a square
    // cell.
    struct Case
    {
        int cellW, cellH, picW, picH;
        bool turns;
    } cases[] = {{60, 40, 400, 300, false}, {60, 40, 300, 400, true}, {40, 60, 400, 300, true},
                 {40, 60, 300, 400, false}, {40, 60, 300, 300, true}, {60, 60, 400, 300, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(CIndexPrintJob::TurnsPicture(layout(2, 2, c.cellW, c.cellH), c.picW, c.picH), c.turns)
            << c.cellW << "x" << c.cellH << " " << c.picW << "x" << c.picH;
    }
}

TEST(IndexSheets, LayoutPaperByCodeOrBySize)
{
    CPrintCtrl ctrl;
    ctrl.SetDevice(CPrintCtrl::TestPrinterName());
    _PAPERINFO byCode = layout(2, 2);
    byCode.paperNumber = 8;
    _PAPERINFO turned = layout(2, 2);
    // Without a paper code the size decides, given in tenths of a millimetre. 2970 by 2100 is A4
    // lying on its side and must still be found as code 9.
    turned.paperNumber = 0;
    turned.customWidth = 2970;
    turned.customHeight = 2100;
    _PAPERINFO nearly = turned;
    // Half a millimetre off in both directions, and upright. It still counts as A4.
    nearly.customWidth = 2105;
    nearly.customHeight = 2965;
    _PAPERINFO odd = turned;
    // Matches no known paper, so the result is 0.
    odd.customWidth = 1234;
    odd.customHeight = 3000;
    struct Case
    {
        _PAPERINFO layout;
        int code;
    } cases[] = {{byCode, 8}, {turned, 9}, {nearly, 9}, {odd, 0}};
    for (const Case& c : cases) {
        // Set to a different paper before each case, so that a layout without a match can be seen
        // to leave the control's paper alone.
        ctrl.SetPaperSize(11);
        EXPECT_EQ(CIndexPrintJob::SetLayoutPaper(c.layout, ctrl), c.code);
        EXPECT_EQ(ctrl.PaperSize(), c.code ? c.code : 11);
    }
}

TEST_F(PrintingTest, IndexSheetsFromTheShippedLayoutsPrintCaptionsAndPlaceholders)
{
    ASSERT_GE(LoadCustomPapers(), 1);
    // Loading fills the global list; the test takes a copy of its first layout and depends on that
    // one having six cells.
    const _PAPERINFO sheet = g_customPapers[0]; // 2 x 3 on A4
    ASSERT_EQ(sheet.columns * sheet.rows, 6);
    // The end of this title can only reach the sheet if the text is not cut at the cell's width.
    // The checks below look for its beginning and for the absence of its end.
    EditPhoto(m_store, m_rows[1], [](_PHOTODATA& p) {
        p.Title = QStringLiteral("とても長い写真タイトルはセルの幅で切られて隣のセルには決して重ならない");
    });
    const QString missing = m_project + QStringLiteral("工区1/無い写真.JPG");
    // 2 + 1 + 1 + 3 = 7 pictures for six cells. The first sheet takes two copies of the third
    // photo, and the remaining copy goes to the second sheet.
    const QList<_PRINTITEM> items = {
        Item(m_rows[0], 2), Item(m_rows[1]), {missing, 1, -1, -1}, Item(m_rows[2], 3)};
    CPrintCtrl ctrl;
    ctrl.SetDevice(CPrintCtrl::TestPrinterName());
    CIndexPrintJob job(ctrl, m_store);
    IndexPrintSettings settings;
    int progressCalls = 0;
    ASSERT_TRUE(job.DrawSheets(items, sheet, settings, [&](int done, int total) {
        // The callback comes once per picture, counting from 1, and its total includes the copies.
        // Returning true lets the job continue.
        EXPECT_EQ(done, ++progressCalls);
        EXPECT_EQ(total, 7);
        return true;
    }));
    EXPECT_EQ(PdfTools::PageCount(printerPdf()), 2);
    const QString first = PdfTools::Text(printerPdf(), 1);
    EXPECT_EQ(first.count(QStringLiteral("一枚目〜")), 2);
    EXPECT_TRUE(first.contains(QStringLiteral("着手前")));
    EXPECT_TRUE(first.contains(QStringLiteral("土工")));
    EXPECT_TRUE(first.contains(QStringLiteral("無い写真.JPG")));
    EXPECT_TRUE(first.contains(QStringLiteral("とても長い")));
    EXPECT_FALSE(first.contains(QStringLiteral("決して重ならない")));
    EXPECT_EQ(PdfTools::Text(printerPdf(), 2).count(QStringLiteral("三枚目")), 1);
    // The unreadable picture is reported once; its cell shows the file name instead.
    EXPECT_EQ(job.Failed(), QStringList{missing});

    // A stop from the progress leaves no document.
    QFile::remove(printerPdf());
    // The callback refuses at the third picture. The earlier PDF was removed first, so the check
    // for the file says something about this job alone.
    EXPECT_FALSE(job.DrawSheets(items, sheet, settings, [](int done, int) { return done < 3; }));
    EXPECT_FALSE(QFile::exists(printerPdf()));
}

TEST_F(PrintingTest, IndexDialogRemembersItsChoicesByLayoutName)
{
    CMsgRecorder recorder;
    // The choice is stored by the layout's name and not by its place in the list, so it survives
    // when layouts are added or reordered.
    g_regUser.SetString(QStringLiteral("Default\\PrintIndex"), QStringLiteral("PaperName"),
                        QStringLiteral("A4縦 3列×4行"));
    // The stored names count from 1: text2 belongs to m_text[1].
    g_regUser.SetInt(QStringLiteral("Default\\PrintIndex"), QStringLiteral("text2"), 0);
    {
        CIndexPrintDlg dlg;
        dlg.m_pStore = &m_store;
        // 13 copies are one more than the 12 cells of this layout, which gives two pages, and 13
        // once each picture has a sheet to itself.
        dlg.m_items = {Item(m_rows[0], 13)};
        ASSERT_TRUE(dlg.OnInitDialog());
        ASSERT_GE(dlg.SelectedLayout(), 0);
        EXPECT_EQ(dlg.m_list->Layout(dlg.SelectedLayout())->name, QStringLiteral("A4縦 3列×4行"));
        EXPECT_FALSE(dlg.m_text[1]->isChecked());
        EXPECT_EQ(dlg.m_pageCount->text(), QStringLiteral("全 2ページ"));
        dlg.m_fullPage->click();
        EXPECT_EQ(dlg.m_pageCount->text(), QStringLiteral("全 13ページ"));
        // No copies: asked for, nothing printed.
        dlg.m_copies->SetValue(0);
        // Zero copies are refused with a message before anything reaches the printer, and the
        // dialog stays usable for the second attempt.
        dlg.OnPrint();
        EXPECT_EQ(recorder.LastText(), QStringLiteral("部数を入力して下さい。"));
        EXPECT_FALSE(QFile::exists(printerPdf()));
        dlg.m_copies->SetValue(1);
        dlg.m_printer->setCurrentIndex(dlg.m_printer->findText(CPrintCtrl::TestPrinterName()));
        dlg.OnPrint();
        EXPECT_EQ(dlg.result(), QDialog::Accepted);
        EXPECT_EQ(PdfTools::PageCount(printerPdf()), 13);
    }
    // The value comes back unsigned, hence 1u. The first dialog is already destroyed here, so the
    // choice must have outlived it.
    EXPECT_EQ(g_regUser.GetInt(QStringLiteral("Default\\PrintIndex"), QStringLiteral("FullPage"), 0), 1u);
    // A name no layout has any more falls back to the first layout.
    g_regUser.SetString(QStringLiteral("Default\\PrintIndex"), QStringLiteral("PaperName"),
                        QStringLiteral("消えた"));
    // Opened without items as well: choosing the layout does not depend on having something to
    // print.
    CIndexPrintDlg again;
    again.m_pStore = &m_store;
    ASSERT_TRUE(again.OnInitDialog());
    EXPECT_EQ(again.SelectedLayout(), 0);
}

// ---- selection pane

class SelectPaneTest : public PrintingTest
{
protected:
    // The store has to be open before the frame is built on it, so the base class goes first.
    // Showing the frame and running the events gives the panes their real geometry, which several
    // tests measure.
    void SetUp() override
    {
        PrintingTest::SetUp();
        m_frame = std::make_unique<CMainFrame>(&m_store);
        ASSERT_TRUE(m_frame->LoadFrame());
        m_frame->resize(1000, 700);
        m_frame->show();
        QApplication::processEvents();
    }
    // The frame holds a pointer to the store and must be gone before the store is closed.
    void TearDown() override
    {
        m_frame.reset();
        PrintingTest::TearDown();
    }
    QZImageList& MainList() { return m_frame->m_pRightFrame->m_wndList; }
    // The pending events are run so that the list is filled before a test counts or selects in it.
    void ShowPhotos()
    {
        m_frame->ShowFolder(m_project + QStringLiteral("工区1"), -1);
        QApplication::processEvents();
    }
    void Open(int command)
    {
        m_frame->OnCommand(command);
        QApplication::processEvents();
    }
    std::unique_ptr<CMainFrame> m_frame;
};

TEST_F(SelectPaneTest, CollectsThePhotosWithTheirDrawingsAndCountsCopies)
{
    AddDrawings(m_rows[1]);
    ShowPhotos();
    // The drawings are not items of the main list. They join only when the pane collects their
    // photo.
    ASSERT_EQ(MainList().GetItemCount(), 3);
    MainList().SelectAll(1, 1);
    Open(ID_FILE_PRINT);
    CSelect* pane = m_frame->m_pSelect;
    ASSERT_TRUE(pane->isVisible());
    EXPECT_EQ(pane->Title(), QStringLiteral("印 刷"));
    const QList<_PRINTITEM> items = pane->PrintItems();
    ASSERT_EQ(items.size(), 5);
    // A photo is followed at once by its drawings in their own order, and each drawing keeps its
    // photo's row.
    struct
    {
        int row, drawing;
    } expected[] = {{m_rows[0], -1}, {m_rows[1], -1}, {m_rows[1], 0}, {m_rows[1], 1}, {m_rows[2], -1}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(items[i].photoRow, expected[i].row) << i;
        EXPECT_EQ(items[i].drawingIndex, expected[i].drawing) << i;
        EXPECT_EQ(items[i].count, 1) << i;
    }
    EXPECT_TRUE(items[2].path.endsWith(m_store.Photos()[m_rows[1]].Refs[0].FileNameAdd));
    EXPECT_EQ(pane->m_count->text(), QStringLiteral("写真枚数：5"));
    // The counters belong to the mode and not to the pane, so switching to index sheets below must
    // turn them on.
    EXPECT_EQ(pane->m_bCountMode, 0); // photo pages print each photo once: no copy counters
    // The side pane narrows the list.
    EXPECT_LT(m_frame->m_wndSplitter->width(), m_frame->centralWidget()->width() - 100);

    // Index sheets count the copies of each item.
    pane->OnCloseButton();
    EXPECT_FALSE(pane->isVisible());
    Open(ID_FILE_PRINT_INDEX);
    EXPECT_EQ(pane->m_bCountMode, 1);
    // A click on a counter's "+" adds a copy.
    auto addCopy = [pane](int index) {
        QRect counter;
        ASSERT_TRUE(pane->m_wndList->GetCounterRect(index, &counter));
        // The "+" sits at the right end of the counter, so the click goes 3 pixels inside its
        // right edge, at half height.
        QTest::mouseClick(pane->m_wndList->viewport(), Qt::LeftButton, {},
                          QPoint(counter.right() - 3, counter.center().y()));
    };
    // Three clicks on the first item and one on the fourth add four copies: 5 + 4 = 9, and the
    // first item stands at 1 + 3 = 4.
    for (int index : {0, 0, 0, 3})
        addCopy(index);
    QApplication::processEvents();
    EXPECT_EQ(pane->m_count->text(), QStringLiteral("写真枚数：9"));
    EXPECT_EQ(pane->PrintItems()[0].count, 4);

    // Panorama mode counts items, without counters.
    pane->OnCloseButton();
    Open(ID_PHOTO_PANORAMA);
    EXPECT_EQ(pane->Title(), QStringLiteral("パノラマ写真作成"));
    // The total is back to 5, because the copies counted for the index sheets have no meaning
    // here.
    EXPECT_EQ(pane->m_count->text(), QStringLiteral("写真枚数：5"));
}

// In the narrow pane every title shows whole before the close button, and the run button keeps one place
// in every mode, clear of the title, the other buttons and the list, with its caption whole.
TEST_F(SelectPaneTest, TitlesRunButtonAndCloseButtonKeepClearOfEachOther)
{
    ShowPhotos();
    MainList().SelectAll(1, 1);
    CSelect* pane = m_frame->m_pSelect;
    // Stays null until the first mode has been measured; the place found there is the standard for
    // the others.
    QRect firstPlace;
    for (int mode :
         {CSelect::ModePrint, CSelect::ModeSlideShow, CSelect::ModeIndexPrint, CSelect::ModePanorama}) {
        m_frame->OpenSelectPane(mode, 0);
        QApplication::processEvents();
        // The checks below are only worth something at the narrow width the frame gives the pane,
        // so another width ends the test.
        ASSERT_EQ(pane->width(), 153); // the frame's side pane
        const QString title = pane->Title();
        auto* run = pane->findChild<QZToolButton*>();
        ASSERT_NE(run, nullptr);
        const QRect button = run->geometry();
        if (firstPlace.isNull())
            firstPlace = button;
        EXPECT_EQ(button, firstPlace) << qPrintable(title);
        // Eight pixels beyond the width of the text leave room for the button's frame.
        EXPECT_GE(button.width(), QFontMetrics(run->font()).horizontalAdvance(QStringLiteral("実行(R)")) + 8)
            << qPrintable(title);
        EXPECT_FALSE(button.intersects(pane->TitleRect())) << qPrintable(title);
        EXPECT_TRUE(pane->rect().contains(button)) << qPrintable(title);
        EXPECT_FALSE(button.intersects(pane->m_wndList->geometry())) << qPrintable(title);
        const QList<QZIconButton*> others = pane->findChildren<QZIconButton*>();
        // The number is fixed, so that a button added later makes the test fail here and gets its
        // place looked at.
        ASSERT_EQ(others.size(), 6);
        for (auto* other : others) {
            EXPECT_FALSE(button.intersects(other->geometry())) << qPrintable(title);
            // The close button among them: the title ends before every one.
            EXPECT_FALSE(pane->TitleRect().intersects(other->geometry())) << qPrintable(title);
        }
        // A long title may be set in a smaller font to fit, but not one below 11 pixels.
        EXPECT_GE(pane->TitleFont().pixelSize(), 11) << qPrintable(title);
        EXPECT_GE(pane->m_count->width(),
                  QFontMetrics(pane->m_count->font()).horizontalAdvance(pane->m_count->text()))
            << qPrintable(title);
    }
    // Keeps a picture of the last mode for looking at. Nothing depends on whether it could be
    // written.
    pane->grab().save(qEnvironmentVariable("TOVIK_SHOT_DIR", TestSandbox::Root()) +
                      QStringLiteral("/selectpane-panorama.png"));
}

// A photo collected once is not collected again (nor its drawings): a job would print it twice.
TEST_F(SelectPaneTest, APhotoAlreadyCollectedIsNotAddedAgain)
{
    AddDrawings(m_rows[0]);
    ShowPhotos();
    // Selects the first photo alone, so the pane starts with one photo and its two drawings.
    MainList().SetCurSel(0, 1);
    Open(ID_FILE_PRINT_INDEX);
    CSelect* pane = m_frame->m_pSelect;
    ASSERT_EQ(pane->PrintItems().size(), 3); // the photo and its two drawings
    MainList().SelectAll(1, 1);
    // The selection now includes the photo already collected. The first call may add only the
    // other two, and the second call nothing.
    pane->OnAddPhotos();
    pane->OnAddPhotos();
    QStringList paths;
    QList<int> rows;
    for (const _PRINTITEM& item : pane->PrintItems()) {
        paths << item.path;
        // Rows are collected from the photos only, since a drawing carries its photo's row and
        // would look like a repetition.
        if (item.drawingIndex < 0)
            rows << item.photoRow;
    }
    EXPECT_EQ(paths.size(), 5);
    EXPECT_EQ(QSet<QString>(paths.begin(), paths.end()).size(), paths.size());
    // The photo collected first keeps its place, and the new ones are appended.
    EXPECT_EQ(rows, (QList<int>{m_rows[0], m_rows[1], m_rows[2]}));
    EXPECT_EQ(pane->m_count->text(), QStringLiteral("写真枚数：5"));
}

TEST_F(SelectPaneTest, DeletesMovesAndClears)
{
    ShowPhotos();
    MainList().SelectAll(1, 1);
    Open(ID_FILE_PRINT_INDEX);
    CSelect* pane = m_frame->m_pSelect;
    ASSERT_EQ(pane->m_wndList->GetItemCount(), 3);
    // Reads the order of the photos out of the print items, which is the order a job would use.
    auto rows = [pane] {
        QList<int> list;
        for (const _PRINTITEM& item : pane->PrintItems())
            list << item.photoRow;
        return list;
    };
    pane->m_wndList->SetCurSel(2, 1);
    // The moved item stays current, so the second call moves the same photo on to the top.
    pane->OnMoveUp();
    EXPECT_EQ(rows(), (QList<int>{m_rows[0], m_rows[2], m_rows[1]}));
    pane->OnMoveUp();
    EXPECT_EQ(rows(), (QList<int>{m_rows[2], m_rows[0], m_rows[1]}));
    pane->OnMoveUp(); // already first
    // Moving up at the top must change neither the order nor the current item. Moving down then
    // takes the same photo back to the second place.
    pane->OnMoveDown();
    EXPECT_EQ(rows(), (QList<int>{m_rows[0], m_rows[2], m_rows[1]}));

    // Deleting the last item makes the new last current; the only item leaves nothing current.
    pane->m_wndList->SetCurSel(2, 1);
    pane->OnDeletePhoto();
    EXPECT_EQ(rows(), (QList<int>{m_rows[0], m_rows[2]}));
    EXPECT_EQ(pane->m_wndList->GetCurSel(nullptr), 1);
    // Item 1 was current with two left, so this call leaves one item and the next call empties the
    // list.
    pane->OnDeletePhoto();
    pane->OnDeletePhoto();
    EXPECT_EQ(pane->m_wndList->GetItemCount(), 0);
    EXPECT_EQ(pane->m_wndList->GetCurSel(nullptr), -1);
    EXPECT_EQ(pane->m_count->text(), QStringLiteral("写真枚数：0"));

    CMsgRecorder recorder;
    // With nothing collected the pane asks for photos and opens no dialog; a dialog would block
    // the test here.
    pane->OnRun();
    EXPECT_EQ(recorder.LastText(), QStringLiteral("写真を追加して下さい。"));
    MainList().SelectAll(0, 1);
    // Nothing is selected in the main list, so the call reports that and adds nothing.
    pane->OnAddPhotos();
    EXPECT_EQ(recorder.LastText(), QStringLiteral("追加する写真を選択して下さい。"));
    EXPECT_EQ(recorder.LastCaption(), QStringLiteral("写真選択"));
    MainList().SelectAll(1, 1);
    pane->OnAddPhotos();
    pane->OnClear();
    EXPECT_EQ(pane->m_wndList->GetItemCount(), 0);
}

TEST_F(SelectPaneTest, KeysOfThePaneComeFirstWhileItIsOpen)
{
    ShowPhotos();
    MainList().SelectAll(1, 1);
    Open(ID_FILE_PRINT);
    CSelect* pane = m_frame->m_pSelect;
    // A result of 0 means that the key is not the pane's, so Ctrl+P is left to the others.
    struct
    {
        QKeyCombination key;
        int id;
    } keys[] = {{Qt::ALT | Qt::Key_R, CSelect::IDC_RUN},
                {Qt::CTRL | Qt::Key_Up, CSelect::IDC_UP},
                {Qt::SHIFT | Qt::Key_Down, CSelect::IDC_DOWN},
                {Qt::CTRL | Qt::Key_F4, CSelect::IDC_CLOSE},
                {Qt::CTRL | Qt::Key_P, 0}};
    for (const auto& k : keys)
        EXPECT_EQ(CSelect::KeyCommand(k.key), k.id);
    pane->m_wndList->SetCurSel(1, 1);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::ControlModifier);
    pane->m_wndList->setFocus();
    // Sent to the list, which has the focus. The arrow would normally move its current item, so
    // the reordering checked next shows that the pane takes the key first.
    QApplication::sendEvent(pane->m_wndList, &up);
    EXPECT_EQ(pane->PrintItems().first().photoRow, m_rows[1]);
    QKeyEvent close(QEvent::KeyPress, Qt::Key_F4, Qt::ControlModifier);
    QApplication::sendEvent(pane->m_wndList, &close);
    EXPECT_FALSE(pane->isVisible());
    // The slide-show command depends on the open pane and is disabled again once it is closed;
    // printing has to remain available to open it anew.
    EXPECT_FALSE(m_frame->IsCommandEnabled(ID_PHOTO_SLIDESHOW_MAKE));
    EXPECT_TRUE(m_frame->IsCommandEnabled(ID_FILE_PRINT));
}

TEST_F(SelectPaneTest, TheReferencePaneGivesWayAndComesBack)
{
    ShowPhotos();
    MainList().SetCurSel(0, 1);
    Open(ID_VIEW_REF_DRAWINGS);
    ASSERT_TRUE(m_frame->IsRefPaneVisible());
    MainList().SelectAll(1, 1);
    Open(ID_FILE_PRINT);
    // The two panes exclude each other. The frame remembers that the reference pane was open and
    // brings it back when the selection pane closes.
    EXPECT_FALSE(m_frame->IsRefPaneVisible());
    EXPECT_TRUE(m_frame->m_pSelect->isVisible());
    m_frame->m_pSelect->OnCloseButton();
    EXPECT_TRUE(m_frame->IsRefPaneVisible());

    // Without the reference pane open, its command closes the selection pane and shows the drawings.
    Open(ID_VIEW_REF_DRAWINGS);
    // The command is a switch: given with the reference pane open, it closed that pane. This sets
    // up the second half, where there is nothing to come back to.
    ASSERT_FALSE(m_frame->IsRefPaneVisible());
    Open(ID_FILE_PRINT_INDEX);
    Open(ID_VIEW_REF_DRAWINGS);
    EXPECT_FALSE(m_frame->m_pSelect->isVisible());
    EXPECT_TRUE(m_frame->IsRefPaneVisible());
}

TEST(SelectPane, RowsPastSixteenBitsKeepTheirNumber)
{
    MainWndFixture::InitProgram();
    CProjectStore store; // no records: the rows add no drawings
    QZImageList source;
    source.Create(QRect(0, 0, 300, 300), nullptr, 0);
    // The values lie on both sides of the 16-bit limits: 32768 would turn negative in a signed
    // 16-bit field, and 70000 does not fit an unsigned one either. A row of -1 has no record and
    // must come through unchanged.
    const int rows[] = {32767, 32768, 40000, 70000, -1};
    for (int row : rows) {
        QZImageListItem item;
        item.path = QStringLiteral("/x/P%1.JPG").arg(row);
        item.userValue = row;
        // OnAddPhotos takes the selected items of its source, so each one has to be marked.
        item.selected = 1;
        source.AddItem(&item, nullptr);
    }
    // The pane works without a frame here; the test sets by hand the two pointers it reads from,
    // and both objects outlive the call.
    CSelect pane;
    pane.m_pSource = &source;
    pane.m_pStore = &store;
    pane.OnAddPhotos();
    const QList<_PRINTITEM> items = pane.PrintItems();
    ASSERT_EQ(items.size(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(items[i].photoRow, rows[i]);
        EXPECT_EQ(items[i].drawingIndex, -1);
    }
}

TEST_F(SelectPaneTest, WithoutAPrinterTheDialogSaysSoAndThePaneKeepsItsPhotos)
{
    // The variable holds for the whole process, so its value is kept and put back at both ways out
    // of the test. Otherwise the printing tests that follow would have no printer.
    const QByteArray saved = qgetenv("TOVIK_TEST_PRINTER");
    TestSandbox::UnsetEnv("TOVIK_TEST_PRINTER");
    // Asked only after the variable is gone: a printer still found now is a real one, and the case
    // under test cannot be produced.
    if (CPrintCtrl().HasPrinter()) {
        TestSandbox::SetEnv("TOVIK_TEST_PRINTER", saved);
        GTEST_SKIP() << "this machine has a printer";
    }
    ShowPhotos();
    MainList().SelectAll(1, 1);
    Open(ID_FILE_PRINT);
    CSelect* pane = m_frame->m_pSelect;
    CMsgRecorder recorder;
    for (int mode : {CSelect::ModePrint, CSelect::ModeIndexPrint}) {
        pane->m_nMode = mode;
        // The dialog opens inside OnRun and blocks there, so the call that will cancel it has to
        // be arranged beforehand.
        CancelNextDialog();
        pane->OnRun();
        EXPECT_TRUE(recorder.LastText().startsWith(QStringLiteral("プリンターが存在しない為")));
        EXPECT_TRUE(pane->isVisible());
        // Neither the missing printer nor the cancelled dialog may cost the person the photos
        // collected so far.
        EXPECT_EQ(pane->m_wndList->GetItemCount(), 3);
    }
    // The PDF entry is still offered.
    CPhotoPrintDlg dlg;
    dlg.OnInitDialog();
    // The list holds just the entry for printing to a PDF file, which needs no installed printer.
    EXPECT_EQ(dlg.m_printer->count(), 1);
    EXPECT_EQ(dlg.m_printer->itemText(0), CPrintCtrl::PdfFileEntryName());
    TestSandbox::SetEnv("TOVIK_TEST_PRINTER", saved);
}
