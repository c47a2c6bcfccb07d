#pragma once
// Index sheets without their dialog: the pictures fill the cells of a paper layout sheet by sheet, down
// each column first, each cell with the picture fitted into it and up to three caption lines under it.

#include "printitem.h"
#include "settings.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <functional>

class CPrintCtrl;
class CProjectStore;

struct IndexPrintSettings
{
    bool text[3] = {true, true, true}; // title, category, work type
    bool fullPage = false;             // one picture per sheet, in its first cell
    int copies = 1;
    double offsetLeft = 0, offsetTop = 0; // mm
};

class CIndexPrintJob
{
public:
    static constexpr int kCaptionIndent = 283; // 5 mm

    // One used cell: the item it shows, on which sheet (0-based), in which column and row.
    struct Cell
    {
        int item = 0;
        int sheet = 0;
        int column = 0;
        int row = 0;
        bool operator==(const Cell&) const = default;
    };

    CIndexPrintJob(CPrintCtrl& ctrl, const CProjectStore& store) : m_ctrl(ctrl), m_store(store) {}

    static int TotalCount(const QList<_PRINTITEM>& items);
    // 0 without a layout (or one without cells).
    static int PageCount(const QList<_PRINTITEM>& items, const _PAPERINFO* layout, bool fullPage);
    // The cells in printing order: each item for as many cells as its count.
    static QList<Cell> CellOrder(const QList<_PRINTITEM>& items, const _PAPERINFO& layout, bool fullPage);
    // The top-left corner of a cell's picture.
    static QPoint CellOrigin(const _PAPERINFO& layout, const IndexPrintSettings& settings, int column,
                             int row);
    // Whether a picture of this size is turned a quarter to fit the cell's shape.
    static bool TurnsPicture(const _PAPERINFO& layout, int width, int height);
    // Puts the layout's paper into the control: its code, or the first paper of the printer within 1 mm of
    // its size (either way round). Returns the code used, 0 when none (the printer's paper stays).
    static int SetLayoutPaper(const _PAPERINFO& layout, CPrintCtrl& ctrl);

    // Prints every sheet. 'progress' is told each cell done and stops the document when it answers false.
    // Returns false when stopped or not written; unreadable pictures become placeholders, listed in Failed().
    bool DrawSheets(const QList<_PRINTITEM>& items, const _PAPERINFO& layout,
                    const IndexPrintSettings& settings,
                    const std::function<bool(int done, int total)>& progress = {});
    QStringList Failed() const { return m_failed; }
    // Height of one caption line in twips (valid after the font is set).
    int LineHeight() const;

private:
    void drawCaptions(const _PRINTITEM& item, const QPoint& origin, int pictureHeight,
                      const _PAPERINFO& layout, const IndexPrintSettings& settings);

    CPrintCtrl& m_ctrl;
    const CProjectStore& m_store;
    QStringList m_failed;
};
