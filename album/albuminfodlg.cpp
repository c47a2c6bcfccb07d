/*
 * Edits the project information of an album in a grid, one header field per row, with a cover
 * check beside each value. OnInitDialog reads the item master from the common database and fills
 * the rows from the current project for a new album, or from the album's header otherwise. OnOK
 * checks the period, has the previous page build the album file when it is new, copies the rows
 * into the header, flushes it and lets the previous page finish the file. That order matters,
 * since the header written to is the one of the album open at that moment.
 */
#include "albuminfodlg.h"

#include "albumfile.h"
#include "albuminforules.h"
#include "albumlayoutdlg.h"
#include "appmsgbox.h"
#include "codec.h"
#include "database.h"
#include "dialogbackground.h"
#include "itemhelpbox.h"
#include "itemmastergrid.h"
#include "projectinforules.h"
#include "projectstore.h"
#include "qzgridctrl.h"
#include "qzgridkeyhelper.h"
#include "qzpushbutton.h"
#include "settings.h"
#include "virtualkeys.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kInfoHeaderHeight = 50;
namespace R = AlbumInfoRules;
// The item master row of this name has no place in the album header and is passed over when the
// rows are read.
const QString kExcluded = QStringLiteral("請負者備考");
} // namespace

CAlbumInfoDlg::CAlbumInfoDlg(QWidget* parent)
    : CModalDialog(parent), m_pAlbum(&g_albumFile), m_pStore(&g_projectStore)
{
    setWindowTitle(QStringLiteral("ラモナ３ 工事情報入力"));
    m_caption = windowTitle().left(48);
    setSizeGripEnabled(true);
    auto* outer = new QVBoxLayout(this);
    // The top margin keeps the widgets below the band of kInfoHeaderHeight pixels that paintEvent
    // draws.
    outer->setContentsMargins(10, kInfoHeaderHeight + 4, 10, 10);
    outer->addWidget(new QLabel(QStringLiteral("写真台帳の表示に印刷する工事情報を入力して下さい。"), this));
    m_grid = new QZGridCtrl(this);
    m_grid->SetCols(4);
    m_grid->SetFixedRows(1);
    m_grid->SetFixedCols(2);
    m_grid->SetRows(1);
    m_grid->SetTextMatrix(0, kMarkCol, QStringLiteral("必須"));
    m_grid->SetTextMatrix(0, kNameCol, QStringLiteral("項目名"));
    m_grid->SetTextMatrix(0, kCoverCol, QStringLiteral("表紙"));
    m_grid->SetTextMatrix(0, kValueCol, QStringLiteral("入力内容"));
    m_grid->SetColWidth(kMarkCol, 36);
    m_grid->SetColWidth(kNameCol, 130);
    m_grid->SetColWidth(kCoverCol, 40);
    m_grid->SetColWidth(kValueCol, 360);
    m_grid->SetEditable(QZGridCtrl::kEditKbdMouse);
    outer->addWidget(m_grid, 1);

    outer->addWidget(MakeItemHelpBox(this, &m_description));

    m_back = MakeSkinnedButton(this, QStringLiteral("戻る(&B)"), 4);
    m_ok = MakeSkinnedButton(this, QStringLiteral("O K"), 0);
    m_cancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 2);
    AddButtonRow(outer, {m_back, m_ok, m_cancel});
    connect(m_back, &QAbstractButton::clicked, this, [this] {
        // The open editor is dropped first, so that half-typed text is not committed while the
        // dialog ends.
        m_grid->CancelEdit();
        done(kBackResult);
    });
    connect(m_ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] {
        m_grid->CancelEdit();
        done(2);
    });
    // The close box goes back, as 戻る does; so does a set-up that cannot read the item master.
    SetCloseResult(kBackResult);
    SetInitFailResult(kBackResult);

    m_grid->viewport()->installEventFilter(this);
    m_keys = std::make_unique<QZGridKeyHelper>(m_grid);
    // Only the value and cover columns can become current. A move from the value column of row 2
    // to the name column of row 5 is cancelled, but SetRow(5) still takes the cursor to that row
    // in its old column. Heading row 0 is never chosen this way.
    connect(m_grid, &QZGridCtrl::BeforeRowColChange, this,
            [this](int, int oldCol, int newRow, int newCol, bool* cancel) {
                if (newCol == kValueCol || newCol == kCoverCol)
                    return;
                *cancel = true;
                if (newCol != oldCol && newRow >= 1)
                    m_grid->SetRow(newRow);
            });
    // Arriving in a value cell opens its editor at once, so the user can type without a further
    // key.
    connect(m_grid, &QZGridCtrl::AfterRowColChange, this, [this](int, int, int newRow, int newCol) {
        ShowDescription(newRow);
        if (newCol == kValueCol)
            m_grid->EditCell();
    });
    connect(m_grid, &QZGridCtrl::KeyDown, this, [this](int* key, int shift) {
        // Space turns the check only in the cover column. The key is set to 0 to mark it as used,
        // and the other keys go to the key helper.
        if (*key == VirtualKey::Space && m_grid->Col() == kCoverCol) {
            ToggleCover(m_grid->Row());
            *key = 0;
            return;
        }
        m_keys->HandleKeyDown(key, shift);
    });
    connect(m_grid, &QZGridCtrl::KeyDownEdit, this, [this](int row, int col, int* key, int shift) {
        // The key is examined before the helper runs, because the helper gets a pointer to it and
        // may change it.
        const bool enter = *key == VirtualKey::Return;
        m_keys->HandleKeyDownEdit(row, col, key, shift);
        if (!enter)
            return;
        // Enter goes on to the next row's value, past the check column.
        if (m_grid->Col() != kValueCol)
            m_grid->SetCol(kValueCol);
        m_grid->EditCell();
    });
    connect(m_grid, &QZGridCtrl::BeforeEdit, this, [this](int row, int col, bool* cancel) {
        // The cover column can be current but has no text to edit; its state changes through
        // ToggleCover only.
        if (col != kValueCol) {
            *cancel = true;
            return;
        }
        // Grid rows count from 1 and m_rows from 0. Items whose expression code contains Z start
        // in hiragana input, except the two date rows, which are typed with the input method
        // closed like the other items.
        if (row > 0 && row <= m_rows.size())
            m_ime.SetMode(m_rows.at(row - 1).expressionCode.contains('Z') && row != R::kStartRow &&
                                  row != R::kEndRow
                              ? kImeHiragana
                              : kImeClosed);
    });
    // The callback checks the text of a row. A row past the end of m_rows has no master item, so
    // it gets the built-in row name, code Z and the largest short as its length, which leaves it
    // practically unlimited in length.
    new CItemMasterGrid(m_grid, this, m_caption, [this](int row, const QString& text) {
        _ITEMROW item = row <= m_rows.size() ? m_rows.at(row - 1) : _ITEMROW();
        if (row > m_rows.size()) {
            item.name = CProjectInfoRules::RowName(row);
            item.expressionCode = QStringLiteral("Z");
            item.length = SHRT_MAX;
        }
        const bool dateRow = row == R::kStartRow || row == R::kEndRow;
        m_ime.SetMode(item.expressionCode.contains('Z') && !dateRow ? kImeHiragana : kImeClosed);
        // The album header's fields are as wide as the project information's.
        return std::optional(CProjectInfoRules::CheckText(item, row, text));
    });
    m_ime.Attach(this);
    resize(640, 640);
}

CAlbumInfoDlg::~CAlbumInfoDlg()
{
    // An editor still open would commit into this dialog while its children are destroyed.
    m_grid->CancelEdit();
}

bool CAlbumInfoDlg::OnInitDialog()
{
    int result = kBackResult;
    // The result can be dropped here because each failure sets kBackResult, the same value the
    // constructor gave to SetInitFailResult.
    return OnInitDialog(&result);
}

void CAlbumInfoDlg::OnEndModal(int result)
{
    // OnInitDialog hid the previous page; only going back brings it out again. After OK or cancel
    // it stays hidden, because the wizard ends as a whole.
    if (m_pPrevPage && result == kBackResult)
        m_pPrevPage->show();
}

bool CAlbumInfoDlg::OnInitDialog(int* result)
{
    CDatabase common;
    if (!OpenCommonDb(&common, true)) {
        AppMsgBox(this, DbError(common));
        *result = kBackResult;
        return false;
    }
    QString error;
    QList<_ITEMROW> rows;
    if (!ItemMaster::ReadRows(common, QStringLiteral("M項目"), ItemMaster::kProjectCategory, &rows, &error)) {
        AppMsgBox(this, error, m_caption, MB_ICONWARNING);
        *result = kBackResult;
        return false;
    }
    // After this, m_rows.at(i) belongs to grid row i + 1. The excluded item is left out before
    // counting, so it shifts no later row, and items beyond the header's row count are ignored.
    for (const _ITEMROW& row : rows)
        if (row.name != kExcluded && m_rows.size() < R::kRowCount)
            m_rows.append(row);
    // Without a previous page there is nothing to go back to, so the button is hidden.
    if (m_pPrevPage) {
        m_pPrevPage->hide();
    } else {
        m_back->hide();
    }
    const bool newAlbum = m_nMode == 1;
    // Drawing stays off until all rows are filled, so the grid is not repainted for every cell.
    m_grid->SetRedraw(QZGridCtrl::kRedrawOff);
    m_grid->SetRows(R::kRowCount + 1);
    // The rows are blanked from the first to the last column before they get their headings and
    // values.
    m_grid->Cell(QZGridCtrl::kCellText, 1, 0, R::kRowCount, kValueCol, QString());
    for (int row = 1; row <= R::kRowCount; ++row) {
        // A master with fewer items than the header has rows still gives a full grid: the
        // remaining rows take their built-in names and are not marked as required.
        const bool mastered = row <= m_rows.size();
        CItemMasterGrid::SetRowHeading(m_grid, row,
                                       mastered ? m_rows.at(row - 1).name : CProjectInfoRules::RowName(row),
                                       mastered ? m_rows.at(row - 1).necessity2 : 0, true);
        m_grid->SetTextMatrix(row, kValueCol,
                              newAlbum ? CProjectInfoRules::RowText(m_pStore->m_info, row)
                                       : R::RowText(m_pAlbum->Header(), row));
        // A new album starts with all covers checked; an existing one shows what its header holds.
        SetCover(row, newAlbum || R::CoverText(m_pAlbum->Header(), row) == QStringLiteral("1"));
    }
    m_grid->SetRedraw(QZGridCtrl::kRedrawBuffered);
    m_grid->Select(1, kValueCol);
    ShowDescription(1);
    m_grid->EditCell();
    return true;
}

void CAlbumInfoDlg::SetCover(int row, bool shown)
{
    // The cell shows a check box and no text; its state is the row's cover value.
    m_grid->SetTextMatrix(row, kCoverCol, QString());
    // The check state lives in the table item, so a cell without an item has nothing to set and
    // CoverShown reports it as unchecked.
    if (QTableWidgetItem* item = m_grid->item(row, kCoverCol))
        item->setCheckState(shown ? Qt::Checked : Qt::Unchecked);
}

bool CAlbumInfoDlg::CoverShown(int row) const
{
    const QTableWidgetItem* item = m_grid->item(row, kCoverCol);
    return item && item->checkState() == Qt::Checked;
}

void CAlbumInfoDlg::ToggleCover(int row)
{
    // Row 0 is the heading, and rows past the last have no field in the header.
    if (row < 1 || row > R::kRowCount)
        return;
    SetCover(row, !CoverShown(row));
}

void CAlbumInfoDlg::ShowDescription(int row)
{
    // A null item is passed for the heading and for rows without a master item, which have no
    // description to show.
    ShowItemHelp(m_description, row > 0 && row <= m_rows.size() ? &m_rows.at(row - 1) : nullptr);
}

bool CAlbumInfoDlg::OnOK()
{
    // The text still in the editor is not in the grid yet, so it is committed before anything is
    // read. When the commit is refused, the dialog stays open.
    if (!m_grid->CommitEdit())
        return false;
    // Every field is checked before an album file is made.
    if (!CProjectInfoRules::CheckPeriod(m_grid->TextMatrix(R::kStartRow, kValueCol),
                                        m_grid->TextMatrix(R::kEndRow, kValueCol))) {
        AppMsgBox(this, QStringLiteral("工期終了日は開始日以降の日付を入力して下さい。"), m_caption,
                  MB_ICONEXCLAMATION);
        // The cursor goes to the end date, the row the message is about.
        m_grid->SetRow(R::kEndRow);
        m_grid->setFocus();
        return false;
    }
    // The album is built only now, so going back or cancelling earlier leaves no file behind.
    // ApplyToAlbum also opens it, which is why it must come before EditHeader below; otherwise the
    // rows would go into the header of the album open before.
    const bool newAlbum = m_nMode == 1 && m_pPrevPage;
    if (newAlbum && !m_pPrevPage->ApplyToAlbum(1))
        return false;
    AlbumHeader& header = m_pAlbum->EditHeader();
    // Without an open project the album keeps the project it had.
    if (m_pStore->m_bLoaded && !m_pStore->GetFolder(0).isEmpty())
        header.projectFolder = R::ProjectFolderField(m_pStore->GetFolder(0));
    for (int row = 1; row <= R::kRowCount; ++row) {
        // The grid text is turned back into the header's types here; the cover state travels as
        // the text 1 or 0 that StoreCover parses.
        R::StoreRow(&header, row, m_grid->TextMatrix(row, kValueCol));
        R::StoreCover(&header, row, CoverShown(row) ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // The header has to be written out before FinishNewAlbum closes the file and renames it to its
    // final name.
    m_pAlbum->Flush();
    if (newAlbum && !m_pPrevPage->FinishNewAlbum())
        return false;
    done(1);
    return true;
}

void CAlbumInfoDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintDialogFrame(this, &painter, kInfoHeaderHeight, 0, m_caption, 0x333333);
}

void CAlbumInfoDlg::keyPressEvent(QKeyEvent* event)
{
    // The dialog ends through its buttons and the close box only.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CAlbumInfoDlg::closeEvent(QCloseEvent* event)
{
    // The close box ends the dialog without OnOK, so text still being edited is discarded here as
    // well.
    m_grid->CancelEdit();
    CModalDialog::closeEvent(event);
}

bool CAlbumInfoDlg::eventFilter(QObject* watched, QEvent* event)
{
    // A click on a cover check turns it, whether or not its cell was the current one.
    if (event->type() == QEvent::MouseButtonPress && watched == m_grid->viewport()) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QModelIndex index = m_grid->indexAt(mouse->position().toPoint());
        // The press is not consumed: the grid still gets it and moves its cursor. Only the left
        // button on a row below the heading turns the check.
        if (mouse->button() == Qt::LeftButton && index.isValid() && index.column() == kCoverCol &&
            index.row() >= 1)
            ToggleCover(index.row());
    }
    return QDialog::eventFilter(watched, event);
}
