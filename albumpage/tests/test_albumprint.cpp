// Printing albums to the test printer's PDF: sheets per print type and range, the cover in Japanese era
// dates, footers, a page that cannot be printed, and the print range dialog's checks.

#include "albumfile.h"
#include "albumfixture.h"
#include "albumprintdlg.h"
#include "albumprintjob.h"
#include "msgrecorder.h"
#include "pdftools.h"
#include "printctrl.h"
#include "sampleproject.h"
#include "sandbox.h"
#include "settings.h"

#include <QFile>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <gtest/gtest.h>

namespace {

// Prints a small album to the test printer through CAlbumPrintJob and reads the resulting PDF
// back, so the checks see real sheets and their text. SetUp builds a new album of kPages pages for
// each test, and print() runs one job on it while the job's callback collects page numbers in
// m_progress. Jobs write to the same PDF path, so a check must read the file before the next
// successful print replaces it. The last test uses no album and covers the range dialog alone.
class AlbumPrintTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pdf = qEnvironmentVariable("TOVIK_TEST_PRINTER");
        // A PDF left by an earlier test would otherwise be read as this test's output if nothing
        // got printed.
        QFile::remove(m_pdf);
        ASSERT_TRUE(m_album.Open(
            TestSandbox::NewFolder(QStringLiteral("print")) + QStringLiteral("現場写真.vlb"), 1, 0));
        AlbumHeader& h = m_album.EditHeader();
        h.name = QStringLiteral("現場写真");
        h.quality = 90;
        h.orderYear = 2024;
        h.projectNumber = QStringLiteral("第12号");
        h.projectName = QStringLiteral("国道１号改良工事");
        h.projectPlace = QStringLiteral("山田町地内");
        h.startDate = TestDate(2024, 4, 1);
        h.endDate = TestDate(2025, 3, 31);
        h.clientCode = QStringLiteral("C123");
        h.clientMajor = QStringLiteral("国土交通省");
        h.contractorName = QStringLiteral("山田建設");
        // The header's quality and the album's factor are set separately, so both have to be
        // changed together.
        m_album.SetQualityFactor(CAlbumFile::QualityFactorFor(90));
        for (int page = 1; page <= kPages; ++page)
            writePage(page);
        m_album.Flush();
    }
    void TearDown() override { m_album.Close(); }

    static constexpr int kPages = 5;

    // A page with a photo and a text naming the page.
    void writePage(int page)
    {
        QImage image(800, 600, QImage::Format_RGB32);
        // Red rises by 40 a page, from 40 to 200 over five pages. From page 7 on (280) it would no
        // longer fit the 0 to 255 range.
        image.fill(qRgb(40 * page, 120, 200));
        ASSERT_TRUE(WriteSamplePage(m_album, page,
                                    {QRect(20, 20, 300, 225), image, QRect(340, 20, 220, 100),
                                     QStringLiteral("ページ%1本文").arg(page)}));
    }
    // Runs one job with the given settings and returns its result. Page numbers are appended to
    // m_progress without clearing it, so a test that compares the list has to empty it before the
    // call.
    bool print(int type, int first, int last, bool nameFooter = false, bool pageFooter = false)
    {
        CPrintCtrl ctrl;
        ctrl.SetDevice(CPrintCtrl::TestPrinterName());
        ctrl.SetPreview(false);
        CAlbumPrintJob::SetMargins(&ctrl);
        CAlbumPrintJob job(&m_album, &ctrl);
        job.m_nType = type;
        job.m_nFirst = first;
        job.m_nLast = last;
        job.m_bAlbumNameFooter = nameFooter;
        job.m_bPageNumberFooter = pageFooter;
        job.m_progress = [this](int page) { m_progress.append(page); };
        return job.Run();
    }
    // Takes out blanks and line breaks, so the comparison doesn't depend on how the PDF text is
    // spaced or wrapped. Expected strings must therefore hold no blanks: the footer "- 3 -" is
    // looked for as "-3-".
    static QString squeeze(QString text) { return text.remove(QRegularExpression(QStringLiteral("\\s"))); }

    CAlbumFile m_album;
    QString m_pdf;
    QList<int> m_progress;
};

} // namespace

TEST_F(AlbumPrintTest, SheetsFollowThePrintTypeAndRange)
{
    struct Case
    {
        int type, first, last;
        // Pages in the range, plus one for a cover: cover with 2 to 4 gives 1 + 3 = 4. The cover
        // alone is printed with the empty range 1 to 0 and gives one sheet.
        int sheets;
        QList<int> pages; // the album page each sheet after the cover shows
    } cases[] = {
        {CAlbumPrintJob::kCoverOnly, 1, 0, 1, {}},
        {CAlbumPrintJob::kPagesOnly, 2, 4, 3, {2, 3, 4}},
        {CAlbumPrintJob::kCoverAndPages, 2, 4, 4, {2, 3, 4}},
        {CAlbumPrintJob::kCoverAndPages, 1, 5, 6, {1, 2, 3, 4, 5}},
        {CAlbumPrintJob::kPagesOnly, 5, 5, 1, {5}},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so the pages of the case before would still be in the list.
        m_progress.clear();
        ASSERT_TRUE(print(c.type, c.first, c.last)) << c.type << " " << c.first;
        // A wrong count ends the test here, since the sheet numbers used below are worked out from
        // it.
        ASSERT_EQ(PdfTools::PageCount(m_pdf), c.sheets) << c.type << " " << c.first;
        // The callback gets album page numbers and is not called for the cover: cover with 2 to 4
        // reports 2, 3, 4.
        EXPECT_EQ(m_progress, c.pages);
        // Sheets count from 1. Album page 2 of the range 2 to 4 is on sheet 1 without a cover and
        // on sheet 2 behind one.
        const int firstPageSheet = c.type == CAlbumPrintJob::kPagesOnly ? 1 : 2;
        if (c.type != CAlbumPrintJob::kPagesOnly)
            EXPECT_TRUE(PdfTools::Text(m_pdf, 1).contains(QStringLiteral("工事写真台帳")));
        for (int i = 0; i < c.pages.size(); ++i) {
            const QString text = squeeze(PdfTools::Text(m_pdf, firstPageSheet + i));
            EXPECT_TRUE(text.contains(QStringLiteral("ページ%1本文").arg(c.pages[i]))) << text.toStdString();
            EXPECT_FALSE(text.contains(QStringLiteral("工事写真台帳")));
        }
    }
}

TEST_F(AlbumPrintTest, CoverShowsTheProjectInEraDatesAndLeavesOutHiddenRows)
{
    struct Case
    {
        // 2024 prints as Reiwa 6. 2019 belongs to two eras, and the order year is expected as
        // Heisei 31, not Reiwa 1.
        int orderYear;
        // Index into hideOnCover: 3 is the project name's row, 6 the end date's.
        int hiddenItem; // -1: none
        QStringList present;
        // Hiding a row must remove both label and value. Only the end date falls in 令和07年, so that
        // text has to vanish with row 6.
        QStringList absent;
    } cases[] = {
        {2024,
         -1,
         {"発注年度", "令和06年度", "工事番号", "第12号", "国道１号改良工事", "令和06年04月01日(月)",
          "令和07年03月31日(月)", "発注者情報", "C123", "国土交通省", "請負者情報", "山田建設"},
         {}},
        {2019, -1, {"平成31年度"}, {"令和01年度"}},
        {1900, -1, {"発注年度"}, {"年度"}}, // the label stays, the value is left out
        {2024, 3, {"工事番号"}, {"工事名称", "国道１号改良工事"}},
        {2024, 6, {"工期開始日"}, {"工期終了日", "令和07年"}},
    };
    for (const Case& c : cases) {
        AlbumHeader& h = m_album.EditHeader();
        h.orderYear = c.orderYear;
        // Header edits carry over from case to case; without the reset, row 3 would still be
        // hidden when row 6 is tried.
        h.hideOnCover.fill(0);
        if (c.hiddenItem >= 0)
            h.hideOnCover[size_t(c.hiddenItem)] = 1;
        ASSERT_TRUE(print(CAlbumPrintJob::kCoverOnly, 1, 0));
        const QString text = squeeze(PdfTools::Text(m_pdf, 1));
        for (const QString& s : c.present)
            EXPECT_TRUE(text.contains(s)) << c.orderYear << " " << s.toStdString() << "\n"
                                          << text.toStdString();
        for (const QString& s : c.absent) {
            // "発注年度" itself holds 年度: count what remains once the label is taken out.
            const QString rest = QString(text).remove(QStringLiteral("発注年度"));
            EXPECT_FALSE(rest.contains(s)) << c.orderYear << " " << s.toStdString();
        }
    }
}

TEST_F(AlbumPrintTest, CoverWithEveryRowHiddenKeepsOnlyTheTitle)
{
    m_album.EditHeader().hideOnCover.fill(1);
    ASSERT_TRUE(print(CAlbumPrintJob::kCoverOnly, 1, 0));
    // Comparing the whole text, not just searching it, shows that no label or value of a hidden
    // row is left.
    EXPECT_EQ(squeeze(PdfTools::Text(m_pdf, 1)), QStringLiteral("工事写真台帳"));
}

TEST_F(AlbumPrintTest, FootersCarryTheAlbumNameAndPageNumberAsChosen)
{
    struct Case
    {
        bool name, number;
        QString expected; // the footer text pdftotext reads, blanks removed
    } cases[] = {
        {true, true, "現場写真-3-"},
        {false, true, "-3-"},
        {true, false, "現場写真"},
        {false, false, ""},
    };
    // The bar only separates the name from the number. It is not printed, as the first case reads
    // 現場写真-3- from the sheet.
    EXPECT_EQ(CAlbumPrintJob::FooterText(QStringLiteral("A"), 7, true, true), QStringLiteral("A|- 7 -"));
    for (const Case& c : cases) {
        ASSERT_TRUE(print(CAlbumPrintJob::kPagesOnly, 3, 3, c.name, c.number));
        const QString text = squeeze(PdfTools::Text(m_pdf, 1));
        // The page's own text comes first, then the footer. With both footers off, equality proves
        // that nothing follows the page text.
        EXPECT_EQ(text, QStringLiteral("ページ3本文") + c.expected) << c.name << c.number;
    }
}

TEST_F(AlbumPrintTest, APageThatCannotBeLoadedAbandonsTheJobAndNamesThePageAndWhy)
{
    ASSERT_TRUE(print(CAlbumPrintJob::kPagesOnly, 1, 1));
    // Bytes of a finished print, which the failing jobs below must leave unchanged.
    const QByteArray before = [this] {
        QFile f(m_pdf);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    struct Case
    {
        // Each range starts with printable pages, so the job fails midway: 4 to 7 gets through 4
        // and 5 and stops at 6, the first page past the end.
        int first, last;
        bool damage; // page 3's item lists lost first
        QString text;
    } cases[] = {
        {4, kPages + 2, false,
         QStringLiteral("%1ページ目を印刷できませんでした。印刷を中止します。").arg(kPages + 1)},
        {2, 4, true,
         QStringLiteral("3ページ目を印刷できませんでした。印刷を中止します。\n"
                        "3ページの項目の一覧の記録がありません。")},
    };
    for (const Case& c : cases) {
        if (c.damage)
            ASSERT_TRUE(m_album.DeleteRecord(AlbumKey::PageItemsKey(3)));
        CMsgRecorder messages;
        EXPECT_FALSE(print(CAlbumPrintJob::kCoverAndPages, c.first, c.last));
        // One message for the whole job: pages 6 and 7 are both missing, but the job stops at 6
        // and names only that one.
        ASSERT_EQ(messages.Count(), 1) << c.first;
        EXPECT_EQ(messages.LastText(), c.text);
        QFile f(m_pdf);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before) << c.first; // the earlier document stays as it was
    }
}

TEST(AlbumPrintRange, RangeChecksAndDialogResults)
{
    struct Case
    {
        int first, last, count;
        // 0 means the range is fine, 1 that the first page lies outside 1 to count, 2 that the
        // last page is before the first or beyond count. The first page is judged before the last:
        // 6 to 6 of 5 gives 1.
        int wrong;
    } cases[] = {
        {1, 1, 1, 0}, {2, 4, 5, 0}, {0, 3, 5, 1}, {6, 6, 5, 1}, {3, 2, 5, 2}, {1, 6, 5, 2}, {1, 0, 5, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CAlbumPrintDlg::CheckRange(c.first, c.last, c.count), c.wrong) << c.first << "-" << c.last;

    InitGlobalSettings(); // the settings store the dialog remembers its choices in
    // Stored before OnInitDialog, which picks the radio button from it; type 1 is pages only.
    g_regUser.SetInt(QStringLiteral("Default\\AlbumPrint"), QStringLiteral("type"), 1);
    CMsgRecorder messages;
    CAlbumPrintDlg dlg;
    // Has to be set before OnInitDialog, which takes the last page's starting value from it.
    dlg.m_nPageCount = 5;
    dlg.OnInitDialog();
    EXPECT_TRUE(dlg.m_pPagesOnly->isChecked());
    EXPECT_EQ(dlg.m_pLast->value(), 5);
    dlg.m_pFirst->setValue(3);
    dlg.m_pLast->setValue(2);
    EXPECT_FALSE(dlg.OnOK());
    EXPECT_EQ(messages.LastText(), QStringLiteral("正しい印刷範囲を入力して下さい。"));
    // The cover alone ignores whatever the range edits hold.
    dlg.m_pCoverOnly->setChecked(true);
    EXPECT_FALSE(dlg.m_pFirst->isEnabled());
    EXPECT_TRUE(dlg.OnOK());
    EXPECT_EQ(dlg.m_nType, 0);
    EXPECT_EQ(dlg.m_nFirst, 1);
    // The empty range 1 to 0 replaces the 3 to 2 still in the edits, the same range the tests
    // above print a lone cover with.
    EXPECT_EQ(dlg.m_nLast, 0);
    // The default 9 would come back if no value were stored, and 1 if OnOK had not saved the new
    // choice.
    EXPECT_EQ(g_regUser.GetInt(QStringLiteral("Default\\AlbumPrint"), QStringLiteral("type"), 9), 0u);
}
