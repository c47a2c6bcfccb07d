/*
 * Prints an album as one document on a print control. A caller sets the choices (TakeChoices),
 * picks the printer and then calls Run, directly or through RunShowingProgress; Run starts the
 * document, puts the cover on the first sheet, sends each album page through PrintPage and ends or
 * abandons the document. The cover is laid out in millimetres converted to twips, while album
 * pages are drawn in page units through the control's painter. Font, colour, pen and alignment
 * live in the control and carry over from one call to the next, so the order of the drawing steps
 * matters.
 */
#include "albumprintjob.h"

#include "albumfile.h"
#include "albumprintdlg.h"
#include "appmsgbox.h"
#include "codec.h"
#include "eradate.h"
#include "numbers.h"
#include "paintalbum.h"
#include "printctrl.h"
#include "qzprogressctrl.h"

#include <QApplication>
#include <QPainter>

namespace {
constexpr COLORREF kMarkColour = 0xA0A0A0;
// A COLORREF keeps red in its low byte, so this is a strong blue: red 0x23, green 0x6E, blue 0xFF.
constexpr COLORREF kHighlight = 0xFF6E23;
constexpr int kLongText = 88; // bytes beyond which a value is printed smaller
constexpr double kValueFont = 16;
constexpr double kSmallFont = 12;
constexpr int kMiddleLeft = 5; // text-box alignment: left, vertically centred
const QString kCoverFont = QStringLiteral("ＭＳ Ｐゴシック");

using enum CoverItem;

// Pen widths are given in screen pixels and handed over in twips: at 15 twips per pixel, Px(4) is
// 60.
int Px(int pixels)
{
    return pixels * CPrintCtrl::TwipsPerPixelX();
}

// Sets weight and colour together in both directions, so a plain value after a highlighted label
// does not inherit the label's look.
void SetHighlight(CPrintCtrl* ctrl, bool highlight)
{
    ctrl->SetFontBold(highlight);
    ctrl->SetTextColor(highlight ? kHighlight : 0);
}

void PrintTextAt(CPrintCtrl* ctrl, double x, double y, const QString& text, bool highlight)
{
    SetHighlight(ctrl, highlight);
    ctrl->SetCurrentX(MmToTwips(x));
    ctrl->SetCurrentY(MmToTwips(y));
    ctrl->PrintText(text);
}

// Position and size are in millimetres. The alignment is put back because text printed later uses
// the same control; the text-box option, weight and colour stay as set here.
void PrintTextBox(CPrintCtrl* ctrl, double left, double top, double width, double height, const QString& text,
                  int option, bool highlight)
{
    const int savedAlign = ctrl->TextAlign();
    SetHighlight(ctrl, highlight);
    ctrl->SetTextBoxOption(option);
    ctrl->SetTextAlign(kMiddleLeft);
    ctrl->TextBox(text, MmToTwips(left), MmToTwips(top), MmToTwips(width), MmToTwips(height), true);
    ctrl->SetTextAlign(savedAlign);
}

// A value that may be long: printed smaller beyond 88 bytes.
void PrintLongValue(CPrintCtrl* ctrl, double top, double height, const QString& text, int option)
{
    // The length is counted in Shift-JIS bytes, where a kanji takes two: 44 kanji are 88 bytes and
    // keep size 16, 45 are 90 and print at 12. The size has to go back to 16 afterwards, since the
    // next label prints in whatever size is current.
    const bool small = Sjis::ByteCount(text) > kLongText;
    if (small)
        ctrl->SetFontSize(kSmallFont);
    PrintTextBox(ctrl, 75, top, 122, height, text, option, false);
    if (small)
        ctrl->SetFontSize(kValueFont);
}

// Half the height of a label line, in millimetres: a value box 12 mm high centred on its label's middle
// starts this much below the row's y - 6.
double LabelMiddle(CPrintCtrl* ctrl)
{
    return ctrl->TextHeight(QStringLiteral("工")) / 2.0 / 56.7;
}

// Draws with the current pen; its 30 to 195 mm stay inside the cover frame's 25 to 200.
void Separator(CPrintCtrl* ctrl, double y)
{
    ctrl->DrawLine(MmToTwips(30), MmToTwips(y), MmToTwips(195), MmToTwips(y));
}
} // namespace

// The job keeps these pointers without ever deleting them, so the album, the control and the owner
// must outlive it.
CAlbumPrintJob::CAlbumPrintJob(CAlbumFile* album, CPrintCtrl* ctrl, QWidget* messageOwner)
    : m_pAlbum(album), m_pCtrl(ctrl), m_pOwner(messageOwner)
{
}

void CAlbumPrintJob::SetMargins(CPrintCtrl* ctrl)
{
    ctrl->SetMargins(MmToTwips(13), MmToTwips(6), MmToTwips(5), MmToTwips(13));
    ctrl->SetMarginHeader(MmToTwips(5));
    ctrl->SetMarginFooter(MmToTwips(13));
}

// The page-only text keeps its leading bar, so the number stays in the second part whether or not
// a name stands before it.
QString CAlbumPrintJob::FooterText(const QString& name, int page, bool albumName, bool pageNumber)
{
    if (albumName && pageNumber)
        return QStringLiteral("%1|- %2 -").arg(name).arg(page);
    if (pageNumber)
        return QStringLiteral("|- %1 -").arg(page);
    if (albumName)
        return name;
    return QString();
}

// Changes the pen and does not restore it, which is why PrintCoverPage calls this before choosing
// its own colour and width.
void CAlbumPrintJob::DrawBindingMark(CPrintCtrl* ctrl)
{
    ctrl->SetPenColor(kMarkColour);
    ctrl->SetPenWidth(Px(4));
    ctrl->SetPenStyle(0);
    const int middle = ctrl->PageHeight() / 2;
    ctrl->DrawLine(MmToTwips(1), middle, MmToTwips(9), middle);
}

void CAlbumPrintJob::PrintCoverPage(CPrintCtrl* ctrl, const AlbumHeader& h, bool bindingMark)
{
    // The flags are indexed by the CoverItem value, so the enum's order and the array must agree.
    // Only a flag of exactly 1 hides an item.
    const auto hidden = [&h](CoverItem item) { return h.hideOnCover[size_t(item)] == 1; };
    if (bindingMark)
        DrawBindingMark(ctrl);
    // A wide dashed Windows pen draws solid: the frame is one solid line.
    ctrl->SetPenColor(kHighlight);
    ctrl->SetPenWidth(Px(9));
    ctrl->DrawRectangle(MmToTwips(25), MmToTwips(20), MmToTwips(200), MmToTwips(277), MmToTwips(5),
                        MmToTwips(5));
    // The frame is done; the separators below use this thinner pen in the same colour.
    ctrl->SetPenWidth(Px(4));
    ctrl->SetFontName(kCoverFont);
    ctrl->SetFontItalic(false);
    ctrl->SetFontSize(28);
    PrintTextAt(ctrl, 77, 30, QStringLiteral("工事写真台帳"), true);
    ctrl->SetFontSize(kValueFont);
    SetHighlight(ctrl, false);

    // Running position of the next row in millimetres. Only printed rows advance it, so a hidden
    // item leaves no gap.
    double y = 60;
    // Closes a row: after the one at 60, y is 75 and the line lies at 69, between the two rows.
    const auto nextRow = [&] {
        y += 15;
        Separator(ctrl, y - 6);
    };
    if (!hidden(OrderYear)) {
        PrintTextAt(ctrl, 32, y, QStringLiteral("発注年度"), true);
        const QString year = EraOrderYearText(h.orderYear);
        // An empty text leaves the value blank, but the label and its row are still printed.
        if (!year.isEmpty())
            PrintTextAt(ctrl, 75, y, year, false);
        nextRow();
    }
    const struct
    {
        CoverItem item;
        const char16_t* label;
        const QString* value;
    } texts[] = {{ProjectNumber, u"工事番号", &h.projectNumber},
                 {RouteName, u"河川・路線名等", &h.routeName},
                 {ProjectName, u"工事名称", &h.projectName},
                 {ProjectPlace, u"工事箇所", &h.projectPlace}};
    for (const auto& row : texts) {
        if (hidden(row.item))
            continue;
        PrintTextAt(ctrl, 32, y, QString::fromUtf16(row.label), true);
        // With y at 75 and a half line height of 3, the box runs from 72 to 84. Its middle, 78, is
        // also the middle of a label 6 mm high that starts at 75.
        const double top = y - 6 + LabelMiddle(ctrl);
        if (row.item == ProjectNumber)
            PrintTextBox(ctrl, 75, top, 122, 12, *row.value, 3, false);
        else
            PrintLongValue(ctrl, top, 12, *row.value, 3);
        nextRow();
    }
    const struct
    {
        CoverItem item;
        const char16_t* label;
        const SYSTEMTIME* date;
    } dates[] = {{StartDate, u"工期開始日", &h.startDate}, {EndDate, u"工期終了日", &h.endDate}};
    for (const auto& row : dates) {
        if (hidden(row.item))
            continue;
        PrintTextAt(ctrl, 32, y, QString::fromUtf16(row.label), true);
        const QString date = EraDateText(*row.date);
        if (!date.isEmpty())
            PrintTextAt(ctrl, 75, y, date, false);
        nextRow();
    }
    const struct
    {
        CoverItem item;
        const QString* value;
    } clients[] = {{ClientCode, &h.clientCode},
                   {ClientMajor, &h.clientMajor},
                   {ClientMiddle, &h.clientMiddle},
                   {ClientMinor, &h.clientMinor}};
    // The heading goes only when all four items are hidden; one visible item is enough to keep it.
    if (!(hidden(ClientMajor) && hidden(ClientMiddle) && hidden(ClientMinor) && hidden(ClientCode))) {
        PrintTextAt(ctrl, 32, y, QStringLiteral("発注者情報"), true);
        int printed = 0;
        // Counting the printed lines, not the array index, closes the gaps of hidden items. Two
        // visible values stand at y and y + 10, then y moves on by 25 and the separator falls 19
        // below the heading.
        for (const auto& value : clients)
            if (!hidden(value.item))
                PrintTextAt(ctrl, 75, y + 10 * printed++, *value.value, false);
        y += 10 * printed + 5;
        Separator(ctrl, y - 6);
    }
    // The last block, so y is not advanced any more. The code comes first when both are shown, and
    // the closing line is placed by the number of values printed: y + 9 for one, y + 19 for two.
    if (!(hidden(ContractorName) && hidden(ContractorCode))) {
        PrintTextAt(ctrl, 32, y, QStringLiteral("請負者情報"), true);
        int printed = 0;
        if (!hidden(ContractorCode))
            PrintTextBox(ctrl, 75, y + 10 * printed++, 122, 6, h.contractorCode, 0, false);
        if (!hidden(ContractorName))
            PrintLongValue(ctrl, y + 10 * printed++, 12, h.contractorName, 0);
        Separator(ctrl, y + 10 * printed - 1);
    }
}

// The dialog's types 0, 1 and 2 have the same meaning as kCoverOnly, kPagesOnly and
// kCoverAndPages, so they are copied unchanged. The dialog fills these members in OnOK, so call
// this after it has ended with 1.
void CAlbumPrintJob::TakeChoices(const CAlbumPrintDlg& range)
{
    m_nType = range.m_nType;
    m_nFirst = range.m_nFirst;
    m_nLast = range.m_nLast;
    m_bAlbumNameFooter = range.m_bAlbumName;
    m_bPageNumberFooter = range.m_bPageNumber;
}

bool CAlbumPrintJob::ChoosePrinter()
{
    SetMargins(m_pCtrl);
    return m_pCtrl->PrintDialog(CPrintCtrl::kPrintDialog);
}

// Preview mode and document name are set before Run because Run starts the document. The bar is
// hidden whether printing succeeded or not.
bool CAlbumPrintJob::RunShowingProgress(QZProgressCtrl* bar)
{
    m_pCtrl->SetPreview(false);
    m_pCtrl->SetDocName(m_pAlbum->Header().name);
    ShowProgressOn(bar);
    const bool written = Run();
    bar->hide();
    return written;
}

void CAlbumPrintJob::ShowProgressOn(QZProgressCtrl* bar)
{
    if (m_nType == kCoverOnly)
        return;
    // Pages 3 to 7 after a cover give a range of 2 to 7 starting at 2, so page 3 already moves the
    // bar one step. Without the cover the range is 3 to 7.
    bar->SetRange32(m_nType == kCoverAndPages ? m_nFirst - 1 : m_nFirst, m_nLast);
    bar->SetPos(m_nFirst - 1);
    bar->show();
    // The callback keeps the bar's pointer after this returns, so the bar must live as long as Run
    // may be called. Events are processed to let the bar repaint during the loop; user input is
    // held back so that no click or key can start something else in the middle of a job.
    m_progress = [bar](int page) {
        bar->SetPos(page);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

bool CAlbumPrintJob::Run()
{
    if (!m_pCtrl->StartDoc()) {
        AppMsgBox(m_pOwner, m_pCtrl->LastError(), QStringLiteral("印刷"), MB_ICONEXCLAMATION);
        return false;
    }
    // Clears a footer left from earlier use, so the cover carries none; PrintPage sets the footer
    // for each album page.
    m_pCtrl->SetFooter(QString());
    if (m_nType != kPagesOnly)
        PrintCoverPage(m_pCtrl, m_pAlbum->Header(), m_bBindingMarkOnCover);
    if (m_nType != kCoverOnly) {
        // A last page below the first, as in the defaults 1 to 0, prints no album pages.
        for (int page = m_nFirst; page <= m_nLast; ++page) {
            if (m_progress)
                m_progress(page);
            QString why;
            // The started document already has its first sheet. Pages 3 to 4 without a cover use
            // it for page 3 and ask for a new one at page 4; after a cover, page 3 needs a new
            // sheet as well.
            if (!PrintPage(page, page > m_nFirst || m_nType == kCoverAndPages, &why)) {
                m_pCtrl->KillDoc();
                QString text =
                    QStringLiteral("%1ページ目を印刷できませんでした。印刷を中止します。").arg(page);
                // The reason stays empty when the page lies past the end or when the control, not
                // the album, failed.
                if (!why.isEmpty())
                    text += QLatin1Char('\n') + why;
                AppMsgBox(m_pOwner, text, QStringLiteral("印刷"), MB_ICONEXCLAMATION);
                return false;
            }
        }
    }
    if (!m_pCtrl->EndDoc()) {
        AppMsgBox(m_pOwner, m_pCtrl->LastError(), QStringLiteral("印刷"), MB_ICONEXCLAMATION);
        return false;
    }
    return true;
}

// The page is loaded before a sheet is requested, so a failed load adds no blank sheet.
bool CAlbumPrintJob::PrintPage(int page, bool newSheet, QString* why)
{
    CPaintAlbum canvas;
    canvas.m_crBack = 0xFFFFFF;
    canvas.m_nPicWidth = kPrintWidth;
    canvas.m_nPicHeight = kPrintHeight;
    canvas.EnableDraw(0);
    const bool loaded = canvas.LoadPage(m_pAlbum, page, 1, 1);
    // Done before the load result is looked at, so a picture problem is taken from the album for a
    // failed page too.
    AppMsgBox(m_pOwner, m_pAlbum->TakePictureProblem());
    if (!loaded) {
        // A page past the end is no read that failed.
        if (page <= m_pAlbum->Header().pageCount)
            *why = m_pAlbum->LastReadReason();
        return false;
    }
    if (newSheet && !m_pCtrl->NewPage())
        return false;
    // Set after NewPage, when this page's sheet has become the current one, and built anew each
    // time for the page number.
    m_pCtrl->SetFooter(FooterText(m_pAlbum->Header().name, page, m_bAlbumNameFooter, m_bPageNumberFooter));
    QPainter* dc = m_pCtrl->PageDC();
    if (!dc)
        return false;
    // The page fitted into the drawing area keeping its proportions, centred.
    const QRect area = m_pCtrl->PageArea();
    // The smaller ratio makes both sides fit. An area of 1140 x 1233 gives ratios 2 and 1.5, so
    // the page is drawn at 1.5, 855 wide, with 142.5 left free on each side.
    const double scale = std::min(double(area.width()) / kPrintWidth, double(area.height()) / kPrintHeight);
    // Saved and restored around the page so that the shift, scale and clip do not affect the
    // binding mark. The shift comes before the scale, which keeps the centring offset in area
    // units.
    dc->save();
    dc->translate(area.left() + (area.width() - kPrintWidth * scale) / 2,
                  area.top() + (area.height() - kPrintHeight * scale) / 2);
    dc->scale(scale, scale);
    dc->setClipRect(QRect(0, 0, kPrintWidth, kPrintHeight), Qt::IntersectClip);
    canvas.RenderTo(dc, 1, 0xFFFFFF);
    dc->restore();
    if (m_bBindingMarkOnPages) {
        m_pCtrl->SetTextAlign(0);
        DrawBindingMark(m_pCtrl);
    }
    return true;
}
