/*
 * Makes and serves grids with a mark, a name and a value column. The static functions build and
 * size a grid; an instance attached to one runs the caller's check when an editor commits, and
 * UseValueColumnKeys adds the cursor and key rules. The instance is a child of the dialog, which
 * deletes it.
 */
#include "itemmastergrid.h"

#include "appmsgbox.h"
#include "colorref.h"
#include "itemmaster.h"
#include "qzgridctrl.h"
#include "qzgridkeyhelper.h"
#include "virtualkeys.h"

#include <QEvent>
#include <QLineEdit>

QZGridCtrl* CItemMasterGrid::MakeGrid(QWidget* parent, int valueWidth)
{
    auto* grid = new QZGridCtrl(parent);
    grid->SetCols(3);
    grid->SetFixedRows(1);
    grid->SetFixedCols(2);
    grid->SetRows(1);
    grid->SetTextMatrix(0, 0, QStringLiteral("必須"));
    grid->SetTextMatrix(0, 1, QStringLiteral("項目名"));
    grid->SetTextMatrix(0, kValueCol, QStringLiteral("入力内容"));
    grid->SetColWidth(0, 36);
    grid->SetColWidth(1, 170);
    grid->SetColWidth(kValueCol, valueWidth);
    grid->SetEditable(QZGridCtrl::kEditKbdMouse);
    return grid;
}

void CItemMasterGrid::SetRowHeading(QZGridCtrl* grid, int row, const QString& name, int necessity,
                                    bool colour)
{
    grid->SetTextMatrix(row, 0, ItemMaster::NecessityMark(necessity));
    if (colour)
        grid->Cell(QZGridCtrl::kCellBackColor, row, 0, row, 1,
                   QVariant::fromValue(COLORREF(ItemMaster::NecessityColour(necessity))));
    grid->SetTextMatrix(row, 1, name);
}

void CItemMasterGrid::FitValueColumn(QZGridCtrl* grid)
{
    const int last = grid->Cols() - 1;
    int fixed = 0;
    for (int col = 0; col < last; ++col)
        fixed += grid->ColWidth(col);
    // With the fixed columns at 36 and 170, a client width of 500 leaves 294 for the values; at
    // 250 only 44 would be left, so the minimum of 100 applies.
    grid->SetColWidth(last, qMax(100, grid->ClientWidth() - fixed));
}

CItemMasterGrid::CItemMasterGrid(QZGridCtrl* grid, QWidget* dialog, const QString& caption, CheckFn check)
    : QObject(dialog), m_grid(grid), m_dialog(dialog), m_caption(caption), m_check(std::move(check))
{
    grid->viewport()->installEventFilter(this);
    connect(grid, &QZGridCtrl::BeforeEdit, this, [this](int, int, bool*) {
        m_bRefusalShown = false; // a new editor: its first refusal is said
    });
    connect(grid, &QZGridCtrl::ValidateEdit, this,
            [this](int row, int, bool* cancel) { ValidateEdit(row, cancel); });
}

CItemMasterGrid::~CItemMasterGrid() = default;

void CItemMasterGrid::UseValueColumnKeys()
{
    m_keys = std::make_unique<QZGridKeyHelper>(m_grid);
    QZGridCtrl* grid = m_grid;
    connect(grid, &QZGridCtrl::BeforeRowColChange, this,
            [grid](int, int oldCol, int newRow, int newCol, bool* cancel) {
                // Moves to another column are cancelled, but the row still follows. From row 2, a
                // click on the name in row 5 is refused as a move and SetRow(5) takes the cursor
                // there.
                if (newCol == kValueCol)
                    return;
                *cancel = true;
                if (newCol != oldCol && newRow >= 1)
                    grid->SetRow(newRow);
            });
    connect(grid, &QZGridCtrl::KeyDown, this,
            [this](int* key, int shift) { m_keys->HandleKeyDown(key, shift); });
    connect(grid, &QZGridCtrl::KeyDownEdit, this, [this](int row, int col, int* key, int shift) {
        // Read before the helper runs, because the helper gets the key by pointer and may change
        // it.
        const bool enter = *key == VirtualKey::Return;
        m_keys->HandleKeyDownEdit(row, col, key, shift);
        if (enter)
            m_grid->EditCell();
    });
}

void CItemMasterGrid::ValidateEdit(int row, bool* cancel)
{
    QLineEdit* editor = m_grid->EditWindow();
    // Row 0 is the header, and without an open editor there is no text to check.
    if (row <= 0 || !editor)
        return;
    const std::optional<CPhotoInfoRules::Check> check = m_check(row, editor->text());
    if (!check)
        return;
    if (!check->accepted) {
        // Leaving the editor for a button checks the same text again: the message is shown once.
        if (!m_bRefusalShown)
            AppMsgBox(m_dialog, check->message, m_caption, MB_ICONEXCLAMATION);
        m_bRefusalShown = true;
        // One connection per editor, however often its text is refused. Qt can detect duplicates
        // for a member function but not for a lambda, hence the slot.
        connect(editor, &QLineEdit::textChanged, this, &CItemMasterGrid::OnRefusedTextChanged,
                Qt::UniqueConnection);
        *cancel = true;
        return;
    }
    m_bRefusalShown = false;
    // The check may hand back a changed form of the text; writing it to the editor makes the grid
    // commit that form.
    editor->setText(check->text);
}

void CItemMasterGrid::OnRefusedTextChanged()
{
    // The text differs from the one refused, so a new refusal is worth a message again.
    m_bRefusalShown = false;
}

bool CItemMasterGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize && watched == m_grid->viewport())
        FitValueColumn(m_grid);
    return QObject::eventFilter(watched, event);
}
