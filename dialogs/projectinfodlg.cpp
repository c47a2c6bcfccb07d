/*
 * Edits the information block of one project in a 25-row grid. OnInitDialog reads the item master
 * into m_rows and copies the block into the grid. While the user types, the callback given to
 * CItemMasterGrid supplies the check of each text. OnOK then checks name and period and copies
 * every row back, so the block keeps its old values until both checks pass. Grid rows count from 1
 * and m_rows from 0, hence the "row - 1" throughout.
 */
#include "projectinfodlg.h"

#include "appmsgbox.h"
#include "codec.h"
#include "database.h"
#include "dialogbackground.h"
#include "itemhelpbox.h"
#include "itemmastergrid.h"
#include "projectinforules.h"
#include "projectstore.h"
#include "qzgridctrl.h"
#include "qzpushbutton.h"
#include "settings.h"

#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// The layout's top margin and paintEvent both use this height, so the grid starts below the
// painted band.
constexpr int kProjectInfoHeaderHeight = 50;
using R = CProjectInfoRules;
} // namespace

// The store is borrowed, not owned, and must outlive the dialog.
CProjectInfoDlg::CProjectInfoDlg(QWidget* parent, CProjectStore* store)
    : CModalDialog(parent), m_pStore(store ? store : &g_projectStore)
{
    setWindowTitle(m_caption);
    m_caption = Sjis::Truncate(windowTitle(), 49);
    auto* outer = new QVBoxLayout(this);
    // 50 + 4 leaves 54 pixels free at the top for the header, which is painted and not a widget.
    outer->setContentsMargins(10, kProjectInfoHeaderHeight + 4, 10, 10);
    m_grid = CItemMasterGrid::MakeGrid(this, 360);
    outer->addWidget(m_grid, 1);

    outer->addWidget(MakeItemHelpBox(this, &m_description));

    m_ok = MakeSkinnedButton(this, QStringLiteral("O K"), 0);
    m_cancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 0);
    AddButtonRow(outer, {m_ok, m_cancel});
    connect(m_ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QAbstractButton::clicked, this, &CProjectInfoDlg::OnCancel);

    // The callback reads m_rows when it runs, not now: the list is still empty here and is filled
    // by OnInitDialog. A row beyond the master gets an item built on the spot, with code Z and the
    // largest short as its length, because there is no master entry to limit it.
    auto* itemGrid = new CItemMasterGrid(m_grid, this, m_caption, [this](int row, const QString& text) {
        _ITEMROW item = row <= m_rows.size() ? m_rows.at(row - 1) : _ITEMROW();
        if (row > m_rows.size()) {
            item.name = R::RowName(row);
            item.expressionCode = QStringLiteral("Z");
            item.length = SHRT_MAX;
        }
        // Dates are typed in plain digits, so rows 6 and 7 keep the input method closed even if
        // their code contains Z.
        m_ime.SetMode(item.expressionCode.contains('Z') && !R::IsDateRow(row) ? kImeHiragana : kImeClosed);
        return std::optional(R::CheckText(item, row, text));
    });
    itemGrid->UseValueColumnKeys();
    // Each move opens the editor of the new cell at once, so the user can type without a key or
    // click to start editing.
    connect(m_grid, &QZGridCtrl::AfterRowColChange, this, [this](int, int, int newRow, int) {
        ShowDescription(newRow);
        m_grid->EditCell();
    });
    connect(m_grid, &QZGridCtrl::BeforeEdit, this, [this](int row, int, bool*) {
        if (row > 0 && row <= m_rows.size())
            m_ime.SetMode(m_rows.at(row - 1).expressionCode.contains('Z') && !R::IsDateRow(row) ? kImeHiragana
                                                                                                : kImeClosed);
    });
    m_ime.Attach(this);
    // Escape is "キャンセル"; the title bar's close goes back.
    SetCloseResult(kBackResult);
    resize(640, 640);
    // Narrower, the value column and the item description are cut off.
    setMinimumSize(520, 460);
}

CProjectInfoDlg::~CProjectInfoDlg()
{
    // An editor still open would commit into this dialog while its children are destroyed.
    m_grid->CancelEdit();
}

bool CProjectInfoDlg::OnInitDialog()
{
    // The overload replaces this value on each of its failing paths, so the dialog ends with the
    // result that fits the failure.
    int result = IDCANCEL;
    if (OnInitDialog(&result))
        return true;
    SetInitFailResult(result);
    return false;
}

bool CProjectInfoDlg::OnInitDialog(int* result)
{
    // The database is needed only while this function runs; the rows are copied into m_rows and
    // used from there.
    CDatabase common;
    if (!OpenCommonDb(&common, true)) {
        AppMsgBox(this, DbError(common));
        *result = 2;
        return false;
    }
    QString error;
    if (!ItemMaster::ReadRows(common, QStringLiteral("M項目"), ItemMaster::kProjectCategory, &m_rows,
                              &error)) {
        AppMsgBox(this, error, m_caption, MB_ICONWARNING);
        *result = kBackResult;
        return false;
    }
    // The grid has the block's 25 rows whatever the master holds; rows beyond them are not the block's.
    while (m_rows.size() > R::kRowCount)
        m_rows.removeLast();
    m_grid->SetRedraw(QZGridCtrl::kRedrawOff);
    // One more than the 25 items, because row 0 is the heading.
    m_grid->SetRows(R::kRowCount + 1);
    m_grid->Cell(QZGridCtrl::kCellText, 1, 0, R::kRowCount, CItemMasterGrid::kValueCol, QString());
    // With 20 master rows, row 21 shows RowName(21), "工事内容", and carries no necessity mark.
    for (int row = 1; row <= R::kRowCount; ++row) {
        const bool mastered = row <= m_rows.size();
        CItemMasterGrid::SetRowHeading(m_grid, row, mastered ? m_rows.at(row - 1).name : R::RowName(row),
                                       mastered ? m_rows.at(row - 1).necessity2 : 0, true);
        m_grid->SetTextMatrix(row, CItemMasterGrid::kValueCol, R::RowText(m_pStore->m_info, row));
    }
    m_grid->SetRedraw(QZGridCtrl::kRedrawBuffered);
    m_grid->Select(1, CItemMasterGrid::kValueCol);
    // Description and editor are asked for outright, so row 1 is ready even if Select reports no
    // change of row.
    ShowDescription(1);
    m_grid->EditCell();
    return true;
}

void CProjectInfoDlg::ShowDescription(int row)
{
    // A row without a master entry passes null, as there is no item to describe.
    ShowItemHelp(m_description, row > 0 && row <= m_rows.size() ? &m_rows.at(row - 1) : nullptr);
}

void CProjectInfoDlg::Refuse(const QString& message, int row)
{
    AppMsgBox(this, message, m_caption, MB_ICONEXCLAMATION);
    // Moving to the row also runs the AfterRowColChange handler, which shows its description and
    // opens its editor.
    m_grid->SetRow(row);
    m_grid->setFocus();
}

bool CProjectInfoDlg::OnOK()
{
    // The text still in the editor must reach the grid first, since everything below reads the
    // grid's cells.
    if (!m_grid->CommitEdit())
        return false; // the refused text stays in its editor
    const QString name = m_grid->TextMatrix(R::kNameRow, CItemMasterGrid::kValueCol);
    // This has to be a copy: the store loop below overwrites ProjectName, and the later comparison
    // needs the old name.
    const QString current = m_pStore->m_info.ProjectName;
    // The folders beside the project's own are the other projects of its archive.
    QString archive;
    // For a project in /data/A this gives "/data/". Without a loaded project, or when there is no
    // parent folder, it stays empty and CheckName skips the search for a clash.
    if (QDir folder(m_pStore->GetFolder(1)); m_pStore->m_bLoaded && folder.cdUp())
        archive = folder.path() + '/';
    const QString refusal = R::CheckName(name, current, archive);
    if (!refusal.isEmpty()) {
        Refuse(refusal, R::kNameRow);
        return false;
    }
    if (!R::CheckPeriod(m_grid->TextMatrix(R::kStartRow, CItemMasterGrid::kValueCol),
                        m_grid->TextMatrix(R::kEndRow, CItemMasterGrid::kValueCol))) {
        Refuse(QStringLiteral("工期終了日は開始日以降の日付を入力して下さい。"), R::kEndRow);
        return false;
    }
    for (int row = 1; row <= R::kRowCount; ++row)
        R::StoreRow(&m_pStore->m_info, row, m_grid->TextMatrix(row, CItemMasterGrid::kValueCol));
    m_pStore->SetModified(1);
    // A new name is written by the caller once the folder bears it.
    if (name == current)
        m_pStore->SaveInfo();
    EndDialog(IDOK);
    return true;
}

void CProjectInfoDlg::OnCancel()
{
    // The open editor is dropped before the dialog ends, so its text is neither checked nor
    // committed.
    m_grid->CancelEdit();
    EndDialog(IDCANCEL);
}

void CProjectInfoDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DialogBackground background;
    // The skin colours are read at every paint, so a changed skin shows at the next repaint.
    background.top = g_crSkin2;
    background.bottom = g_crSkin3;
    background.topPercent = 50;
    background.bandHeight = kProjectInfoHeaderHeight;
    background.title = m_caption;
    background.Paint(this, &painter);
}

void CProjectInfoDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the grid; Escape is "キャンセル" (the close result is the title bar's).
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    // Escape with a modifier key is not taken here and goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        OnCancel();
        return;
    }
    CModalDialog::keyPressEvent(event);
}

void CProjectInfoDlg::closeEvent(QCloseEvent* event)
{
    // The editor is dropped as in OnCancel, but the dialog ends with the close result set in the
    // constructor.
    m_grid->CancelEdit();
    CModalDialog::closeEvent(event);
}
