/*
 * Turns a list of photos and a settings record into one document, printed or previewed, with one
 * photo to a page. DrawPages runs the job: it sets up the page, opens the document, then places a
 * picture and its caption per page. The two area calculations read paper size and margins back
 * from the print control, so ApplyPage has to run before them. Millimetres from the settings
 * become twips here, the unit the control is given.
 */
#include "photoprintjob.h"

#include "numbers.h"
#include "printctrl.h"
#include "projectstore.h"

// Codes 0 to 8 are the positions of an unenlarged picture; 10 and 11 lie outside that range, so
// the two enlarging modes cannot be taken for a position. A position outside 0 to 8 falls back to
// 7, the default in the settings.
int CPhotoPrintJob::AlignCode(const PhotoPrintSettings& settings)
{
    switch (settings.enlarge) {
    case PhotoPrintSettings::FitKeepAspect:
        return 10;
    case PhotoPrintSettings::FillPaper:
        return 11;
    default:
        return settings.position >= 0 && settings.position <= 8 ? settings.position : 7;
    }
}

void CPhotoPrintJob::ApplyPage(const PhotoPrintSettings& settings)
{
    m_ctrl.SetPaperSize(settings.paperCode);
    m_ctrl.SetOrientation(settings.orientation);
    // Returning here leaves the millimetre margins of the settings unused, whatever they hold.
    if (settings.noMargin) {
        m_ctrl.SetMargins(0, 0, 0, 0);
        m_ctrl.SetMarginHeader(0);
        m_ctrl.SetMarginFooter(0);
        return;
    }
    const int top = MmToTwips(settings.marginTop), bottom = MmToTwips(settings.marginBottom);
    m_ctrl.SetMargins(MmToTwips(settings.marginLeft), top, MmToTwips(settings.marginRight), bottom);
    m_ctrl.SetMarginHeader(top);
    m_ctrl.SetMarginFooter(bottom);
}

QRect CPhotoPrintJob::PictureArea(const PhotoPrintSettings& settings) const
{
    const int x = m_ctrl.MarginLeft() + MmToTwips(settings.offsetLeft);
    const int y = m_ctrl.MarginTop() + MmToTwips(settings.offsetTop);
    // The offsets move the top-left corner and shrink the area by the same amount, so its right
    // and bottom edges stay on the margins. A page 11906 twips wide with side margins of 1134 and
    // no offset gives a width of 9638.
    return QRect(x, y, m_ctrl.PageWidth() - x - m_ctrl.MarginRight(),
                 m_ctrl.PageHeight() - y - m_ctrl.MarginBottom());
}

QRect CPhotoPrintJob::CaptionBox(const PhotoPrintSettings& settings, const QString& caption) const
{
    const QRect area = PictureArea(settings);
    const int left = qMax(area.left(), kCaptionMinLeft);
    // With a bottom margin of 1417 twips the caption starts just below the picture area. With no
    // margin the 452 minimum applies, and the caption then lies over the area's foot.
    const int top = m_ctrl.PageHeight() - qMax(m_ctrl.MarginBottom(), kCaptionMinBottom);
    // A caption longer than the page is elided at the right margin (or the edge allowance).
    const int room = m_ctrl.PageWidth() - left - qMax(m_ctrl.MarginRight(), kCaptionMinLeft);
    return QRect(left, top, qMin(m_ctrl.TextWidth(caption), qMax(room, 0)), m_ctrl.TextHeight(caption));
}

void CPhotoPrintJob::drawCaption(const PhotoPrintSettings& settings, const QString& caption)
{
    const QRect box = CaptionBox(settings, caption);
    const int px = CPrintCtrl::TwipsPerPixelX(), py = CPrintCtrl::TwipsPerPixelY();
    // A white outline keeps the caption readable over a picture.
    m_ctrl.SetTextColor(0xFFFFFF);
    // Four white copies, each one pixel off, go down first; the black text must come last or they
    // would cover it.
    const QPoint outline[] = {{-px, 0}, {px, 0}, {0, -py}, {0, py}};
    for (const QPoint& d : outline)
        m_ctrl.TextBox(caption, box.left() + d.x(), box.top() + d.y(), box.width(), box.height());
    m_ctrl.SetTextColor(0);
    m_ctrl.TextBox(caption, box.left(), box.top(), box.width(), box.height());
}

bool CPhotoPrintJob::DrawPages(const QList<_PRINTITEM>& items, const PhotoPrintSettings& settings, int page,
                               bool preview, const std::function<bool(int, int)>& progress)
{
    // Cleared before the early returns, so Failed() does not repeat the names of an earlier run.
    m_failed.clear();
    if (items.isEmpty())
        return false;
    ApplyPage(settings);
    m_ctrl.SetPreview(preview);
    if (!m_ctrl.StartDoc())
        return false;
    // With three items, page 0 gives the range 0 to 2, page 2 gives index 1 alone, and page 7 is
    // clamped to index 2.
    const int first = page < 1 ? 0 : qMin(page, int(items.size())) - 1;
    const int last = page < 1 ? int(items.size()) - 1 : first;
    const int align = AlignCode(settings);
    for (int i = first; i <= last; ++i) {
        // The first picture goes on the page StartDoc began, so a new page is asked for only from
        // the second one on.
        if (i > first && !m_ctrl.NewPage())
            return false;
        const _PRINTITEM& item = items[i];
        if (!m_ctrl.DrawPictureFile(item.path, PictureArea(settings), align))
            m_failed.append(item.path);
        drawCaption(settings, PhotoPageCaption(m_store, item, settings.caption));
        // Drawing the caption returns nothing, so a document that broke off during the page is
        // noticed by its state.
        if (m_ctrl.DocState() != CPrintCtrl::kDocOpen)
            return false;
        if (progress && !progress(i - first + 1, last - first + 1)) {
            m_ctrl.KillDoc();
            return false;
        }
        // A preview ends after one page, even when the range covers the whole list, and still
        // closes the document through EndDoc.
        if (preview)
            break;
    }
    return m_ctrl.EndDoc();
}
