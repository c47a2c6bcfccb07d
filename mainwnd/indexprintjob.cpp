/*
 * Lays out pictures in the cells of a paper layout and prints them through CPrintCtrl. DrawSheets
 * does the printing: CellOrder turns the items into a flat list of cells, CellOrigin places each
 * one, and the picture and its captions are drawn there. TotalCount and PageCount work out the
 * totals without printing and must agree with CellOrder. Layout lengths are in twips, the user's
 * offsets in millimetres. SetLayoutPaper is a separate step for the caller to take before
 * DrawSheets.
 */
#include "indexprintjob.h"

#include "imaging/imaging.h"
#include "printctrl.h"
#include "projectstore.h"

#include <cmath>

namespace {
// Positions in _PAPERINFO::lengths, so the order must not change; CIndexImageList reads entries 0,
// 1 and 6 by number.
enum Length
{
    LeftMargin = 0,
    TopMargin,
    CellWidth,
    CellHeight,
    GapX,
    GapY,
    Rounded,
    Inset,
    StartY
};

// Lengths in whole twips, held to seven metres so that sums of them stay in range.
int len(const _PAPERINFO& layout, Length which)
{
    constexpr double kLimit = 1e7;
    return int(qBound(-kLimit, layout.lengths[which], kLimit));
}

// 1440 twips to the inch over 25.4 mm to the inch is 56.69, rounded.
constexpr double kTwipsPerMm = 56.7;
} // namespace

int CIndexPrintJob::TotalCount(const QList<_PRINTITEM>& items)
{
    int total = 0;
    // A count below zero adds nothing, just as CellOrder skips it.
    for (const _PRINTITEM& item : items)
        total += qMax(0, item.count);
    return total;
}

int CIndexPrintJob::PageCount(const QList<_PRINTITEM>& items, const _PAPERINFO* layout, bool fullPage)
{
    if (!layout || layout->columns <= 0 || layout->rows <= 0)
        return 0;
    const int total = TotalCount(items);
    if (fullPage)
        return total;
    const qint64 cells = qint64(layout->columns) * layout->rows;
    // Rounds up: 13 pictures on 4 by 3 cells give (13 + 11) / 12 = 2 sheets, and no pictures give
    // 0. The 64-bit cells value keeps the product and the sum from overflowing.
    return int((total + cells - 1) / cells);
}

QList<CIndexPrintJob::Cell> CIndexPrintJob::CellOrder(const QList<_PRINTITEM>& items,
                                                      const _PAPERINFO& layout, bool fullPage)
{
    QList<Cell> cells;
    // Without this check the sheet loop would never end, since the only way out is inside the cell
    // loops.
    if (layout.columns <= 0 || layout.rows <= 0)
        return cells;
    const int columns = fullPage ? 1 : layout.columns, rows = fullPage ? 1 : layout.rows;
    int item = 0, remaining = items.isEmpty() ? 0 : items[0].count;
    // Counts of 3, 0 and 2 on two columns by two rows: the first item takes column 0 and the top
    // of column 1, the second is skipped, the third takes the last cell and the first cell of
    // sheet 1. The loop returns before adding a cell without an item, so no blank sheet follows.
    for (int sheet = 0;; ++sheet) {
        for (int j = 0; j < columns; ++j) {
            for (int k = 0; k < rows; ++k) {
                while (remaining <= 0) {
                    if (++item >= items.size())
                        return cells;
                    remaining = items[item].count;
                }
                cells.append({item, sheet, j, k});
                --remaining;
            }
        }
    }
}

QPoint CIndexPrintJob::CellOrigin(const _PAPERINFO& layout, const IndexPrintSettings& settings, int column,
                                  int row)
{
    // Computed in double, so that a large column number cannot overflow. An offset of 2 mm, a cell
    // width of 5000, a gap of 200, an inset of 50 and a margin of 600 put column 1 at 113.4 + 5200
    // + 50 + 600, cut to 5963.
    const double x = settings.offsetLeft * kTwipsPerMm +
                     double(len(layout, CellWidth) + len(layout, GapX)) * column + len(layout, Inset) +
                     len(layout, LeftMargin);
    const double y = settings.offsetTop * kTwipsPerMm +
                     double(len(layout, CellHeight) + len(layout, GapY)) * row + len(layout, StartY) +
                     len(layout, TopMargin);
    // A layout from the paper file may hold any numbers: keep the point on a sheet-sized plane.
    constexpr double kLimit = 1e8;
    return QPoint(int(qBound(-kLimit, x, kLimit)), int(qBound(-kLimit, y, kLimit)));
}

bool CIndexPrintJob::TurnsPicture(const _PAPERINFO& layout, int width, int height)
{
    const int cellWidth = len(layout, CellWidth), cellHeight = len(layout, CellHeight);
    // A square picture counts as wide and is turned in a tall cell; a square cell turns nothing.
    return (width >= height && cellHeight > cellWidth) || (height > width && cellWidth > cellHeight);
}

int CIndexPrintJob::SetLayoutPaper(const _PAPERINFO& layout, CPrintCtrl& ctrl)
{
    if (layout.paperNumber > 0)
        return ctrl.SetPaperSize(layout.paperNumber) ? layout.paperNumber : 0;
    constexpr int kTolerance = 10; // tenths of a millimetre
    const QSize wanted(layout.customWidth, layout.customHeight);
    auto near = [](const QSize& a, const QSize& b) {
        return std::abs(a.width() - b.width()) <= kTolerance &&
               std::abs(a.height() - b.height()) <= kTolerance;
    };
    for (const CPrintCtrl::Paper& paper : ctrl.Papers()) {
        // A paper of 2100 by 1480 matches a wanted 1485 by 2095: turned round, both sides differ
        // by 5.
        if (near(paper.tenthsMm, wanted) || near(paper.tenthsMm, wanted.transposed())) {
            ctrl.SetPaperSize(paper.code);
            return paper.code;
        }
    }
    return 0;
}

int CIndexPrintJob::LineHeight() const
{
    return m_ctrl.TextHeight(QStringLiteral("あ")) + 2 * CPrintCtrl::TwipsPerPixelY();
}

void CIndexPrintJob::drawCaptions(const _PRINTITEM& item, const QPoint& origin, int pictureHeight,
                                  const _PAPERINFO& layout, const IndexPrintSettings& settings)
{
    const _PHOTODATA* photo = PrintItemPhoto(m_store, item);
    const int lineHeight = LineHeight();
    const int x = origin.x() + kCaptionIndent;
    // The caption stays inside the cell: it ends where the picture ends.
    const int width = len(layout, CellWidth) - 2 * len(layout, Inset) - kCaptionIndent;
    int y = origin.y() + pictureHeight + CPrintCtrl::TwipsPerPixelY();
    for (int line = 0; line < 3; ++line) {
        if (!settings.text[line])
            continue;
        if (photo) {
            const QString text = line == 0   ? PrintItemTitle(m_store, item)
                                 : line == 1 ? photo->Category
                                             : photo->WorkType;
            const int savedAlign = m_ctrl.TextAlign();
            m_ctrl.SetTextBoxOption(0);
            m_ctrl.SetTextAlign(5);
            m_ctrl.TextBox(text, x, y, width, lineHeight);
            m_ctrl.SetTextAlign(savedAlign);
        }
        // Moves on even when the photo was not found, whereas an unticked line takes no room at
        // all.
        y += lineHeight;
    }
}

bool CIndexPrintJob::DrawSheets(const QList<_PRINTITEM>& items, const _PAPERINFO& layout,
                                const IndexPrintSettings& settings,
                                const std::function<bool(int, int)>& progress)
{
    m_failed.clear();
    const QList<Cell> cells = CellOrder(items, layout, settings.fullPage);
    // Leaves before StartDoc, so no empty document is opened.
    if (cells.isEmpty())
        return false;
    m_ctrl.SetMargins(len(layout, LeftMargin), len(layout, TopMargin), 0, 0);
    // A layout on a paper wider than high is printed across the sheet.
    m_ctrl.SetOrientation(layout.paperNumber == 0 && layout.customWidth > layout.customHeight ? 1 : 0);
    m_ctrl.SetFontName(QStringLiteral("MS UI Gothic"));
    m_ctrl.SetFontBold(false);
    m_ctrl.SetFontItalic(false);
    m_ctrl.SetTextColor(0);
    m_ctrl.SetFontSize(layout.columns > 2 ? 7 : 8);
    m_ctrl.SetCopies(settings.copies);
    m_ctrl.SetPreview(false);
    if (!m_ctrl.StartDoc())
        return false;

    int ticked = 0;
    for (bool on : settings.text)
        ticked += on ? 1 : 0;
    // Room for the ticked lines is taken from the picture in every cell: a cell height of 4000, an
    // inset of 50 and three lines of 200 leave 4000 - 100 - 600 = 3300.
    const int captionHeight = LineHeight() * ticked;
    const int inset = len(layout, Inset);
    const int pictureWidth = len(layout, CellWidth) - 2 * inset;
    const int pictureHeight = len(layout, CellHeight) - 2 * inset - captionHeight;

    int loadedItem = -1;
    bool loaded = false;
    QImage image;
    QRect placed;
    for (int i = 0; i < cells.size(); ++i) {
        const Cell& cell = cells[i];
        if (i > 0 && cell.sheet != cells[i - 1].sheet && !m_ctrl.NewPage())
            return false;
        const _PRINTITEM& item = items[cell.item];
        const QPoint origin = CellOrigin(layout, settings, cell.column, cell.row);
        const QRect area(origin, QSize(qMax(0, pictureWidth), qMax(0, pictureHeight)));
        // The cells of one item follow each other in CellOrder, so remembering a single item is
        // enough. A failed picture is also listed once per item, not once per cell.
        if (cell.item != loadedItem) {
            // Each picture is decoded once, at the size of its cell, and let go with the next picture.
            loadedItem = cell.item;
            image = QImage();
            KitFileInfo info;
            const bool turn =
                KitGetFileInfo(item.path, &info) >= 1 && TurnsPicture(layout, info.width, info.height);
            // Fitted into an area at (0, 0), so that the result can be moved to the origin of each
            // cell that repeats the picture.
            loaded = m_ctrl.LoadPictureFile(item.path, QRect(QPoint(0, 0), area.size()), 10, turn, &image,
                                            &placed);
            if (!loaded)
                m_failed.append(item.path);
        }
        if (loaded)
            m_ctrl.DrawPictureAt(image, placed.translated(origin));
        else
            m_ctrl.DrawPlaceholder(area, item.path);
        drawCaptions(item, origin, pictureHeight, layout, settings);
        m_ctrl.SetPenColor(0x808080);
        m_ctrl.SetPenWidth(1);
        m_ctrl.SetPenStyle(1);
        if (m_ctrl.DocState() != CPrintCtrl::kDocOpen)
            return false;
        if (progress && !progress(i + 1, int(cells.size()))) {
            m_ctrl.KillDoc();
            return false;
        }
    }
    return m_ctrl.EndDoc();
}
