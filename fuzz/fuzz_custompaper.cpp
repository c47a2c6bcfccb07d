// The paper layouts of CustomPaper.ini: read them, then lay out index sheets and their diagrams from them.

#include "fuzzinput.h"
#include "indeximagelist.h"
#include "indexprintjob.h"
#include "settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString folder = FuzzInput::Folder();
    // Set before the load, because LoadCustomPapers takes no path: the variable points it at the
    // private folder where the input is about to be written.
    qputenv("TOVIK_USER_DATA_DIR", folder.toLocal8Bit());
    FuzzInput::WriteFile(QStringLiteral("CustomPaper.ini"), data, size);
    LoadCustomPapers();
    const QList<_PRINTITEM> items = {{QStringLiteral("a.jpg"), 3, -1, -1},
                                     {QStringLiteral("b.jpg"), 1, 0, 2}};
    const IndexPrintSettings settings;
    // The layouts come from the input, so with none loaded the body never runs and the input
    // passes.
    for (const _PAPERINFO& layout : g_customPapers) {
        for (bool fullPage : {false, true}) {
            const int pages = CIndexPrintJob::PageCount(items, &layout, fullPage);
            const QList<CIndexPrintJob::Cell> cells = CIndexPrintJob::CellOrder(items, layout, fullPage);
            // Sheets count from 0 and the last cell must lie on the last sheet: a last cell on
            // sheet 2 needs a count of 3. An empty list has no last cell to ask, so its page count
            // goes unchecked.
            if (!cells.isEmpty() && cells.last().sheet + 1 != pages)
                __builtin_trap(); // the cells fill exactly the sheets counted
            for (const CIndexPrintJob::Cell& cell : cells)
                (void)CIndexPrintJob::CellOrigin(layout, settings, cell.column, cell.row);
        }
        (void)CIndexPrintJob::TurnsPicture(layout, 4000, 3000);
        (void)CIndexImageList::DiagramCells(layout, QRect(3, 3, 94, 133));
    }
    return 0;
}
