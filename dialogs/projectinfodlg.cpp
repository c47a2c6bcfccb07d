#include "projectinfodlg.h"

#include "appmsgbox.h"
#include "codec.h"
#include "database.h"
#include "dialogbackground.h"
#include "itemhelpbox.h"
#include "projectinforules.h"
#include "projectstore.h"
#include "qzgridctrl.h"
#include "qzgridkeyhelper.h"
#include "qzpushbutton.h"
#include "settings.h"

#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int kValueCol = 2;
constexpr int kImeHiragana = 5;
constexpr int kImeClosed = 2;
constexpr int kEnterKey = 13;
constexpr int kHeaderHeight = 50;
using R = CProjectInfoRules;
} // namespace

CProjectInfoDlg::CProjectInfoDlg(QWidget* parent, CProjectStore* store)
    : QDialog(parent), m_pStore(store ? store : &g_projectStore)
{
    setWindowTitle(m_caption);
    m_caption = Sjis::Truncate(windowTitle(), 49);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, kHeaderHeight + 4, 10, 10);
    m_grid = new QZGridCtrl(this);
    m_grid->SetCols(3);
    m_grid->SetFixedRows(1);
    m_grid->SetFixedCols(2);
    m_grid->SetRows(1);
    m_grid->SetTextMatrix(0, 0, QStringLiteral("必須"));
    m_grid->SetTextMatrix(0, 1, QStringLiteral("項目名"));
    m_grid->SetTextMatrix(0, kValueCol, QStringLiteral("入力内容"));
    m_grid->SetColWidth(0, 36);
    m_grid->SetColWidth(1, 150);
    m_grid->SetColWidth(kValueCol, 360);
    m_grid->SetEditable(QZGridCtrl::kEditKbdMouse);
    outer->addWidget(m_grid, 1);

    outer->addWidget(MakeItemHelpBox(this, &m_description));

    m_ok = MakeSkinnedButton(this, QStringLiteral("O K"), 0);
    m_cancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 0);
    AddButtonRow(outer, {m_ok, m_cancel});
    connect(m_ok, &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(m_cancel, &QAbstractButton::clicked, this, &CProjectInfoDlg::OnCancel);

    m_grid->viewport()->installEventFilter(this);
    m_keys = std::make_unique<QZGridKeyHelper>(m_grid);
    connect(m_grid, &QZGridCtrl::BeforeRowColChange, this,
            [this](int, int oldCol, int newRow, int newCol, bool* cancel) {
                if (newCol == kValueCol)
                    return;
                *cancel = true;
                if (newCol != oldCol && newRow >= 1)
                    m_grid->SetRow(newRow);
            });
    connect(m_grid, &QZGridCtrl::AfterRowColChange, this, [this](int, int, int newRow, int) {
        ShowDescription(newRow);
        m_grid->EditCell();
    });
    connect(m_grid, &QZGridCtrl::KeyDown, this,
            [this](int* key, int shift) { m_keys->HandleKeyDown(key, shift); });
    connect(m_grid, &QZGridCtrl::KeyDownEdit, this, [this](int row, int col, int* key, int shift) {
        const bool enter = *key == kEnterKey;
        m_keys->HandleKeyDownEdit(row, col, key, shift);
        if (enter)
            m_grid->EditCell();
    });
    connect(m_grid, &QZGridCtrl::BeforeEdit, this, [this](int row, int, bool*) {
        m_bRefusalShown = false;
        if (row > 0 && row <= m_rows.size())
            m_ime.SetMode(m_rows.at(row - 1).expressionCode.contains('Z') && !R::IsDateRow(row) ? kImeHiragana
                                                                                                : kImeClosed);
    });
    connect(m_grid, &QZGridCtrl::ValidateEdit, this,
            [this](int row, int, bool* cancel) { ValidateEdit(row, cancel); });
    m_ime.Attach(this);
    resize(640, 640);
}

CProjectInfoDlg::~CProjectInfoDlg()
{
    // An editor still open would commit into this dialog while its children are destroyed.
    m_grid->CancelEdit();
}

int CProjectInfoDlg::DoModal()
{
    int result = 2;
    if (!OnInitDialog(&result))
        return result;
    return exec();
}

bool CProjectInfoDlg::OnInitDialog(int* result)
{
    CDatabase common;
    if (!OpenCommonDb(&common, true)) {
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
    // The grid has the block's 24 rows whatever the master holds; rows beyond them are not the block's.
    while (m_rows.size() > R::kRowCount)
        m_rows.removeLast();
    m_grid->SetRedraw(QZGridCtrl::kRedrawOff);
    m_grid->SetRows(R::kRowCount + 1);
    m_grid->Cell(QZGridCtrl::kCellText, 1, 0, R::kRowCount, kValueCol, QString());
    for (int row = 1; row <= R::kRowCount; ++row) {
        const bool mastered = row <= m_rows.size();
        const int necessity = mastered ? m_rows.at(row - 1).necessity2 : 0;
        m_grid->SetTextMatrix(row, 0, ItemMaster::NecessityMark(necessity));
        m_grid->Cell(QZGridCtrl::kCellBackColor, row, 0, row, 1,
                     QVariant::fromValue(COLORREF(ItemMaster::NecessityColour(necessity))));
        m_grid->SetTextMatrix(row, 1, mastered ? m_rows.at(row - 1).name : R::RowName(row));
        m_grid->SetTextMatrix(row, kValueCol, R::RowText(m_pStore->m_info, row));
    }
    m_grid->SetRedraw(QZGridCtrl::kRedrawBuffered);
    m_grid->Select(1, kValueCol);
    ShowDescription(1);
    m_grid->EditCell();
    return true;
}

void CProjectInfoDlg::ShowDescription(int row)
{
    ShowItemHelp(m_description, row > 0 && row <= m_rows.size() ? &m_rows.at(row - 1) : nullptr);
}

void CProjectInfoDlg::ValidateEdit(int row, bool* cancel)
{
    QLineEdit* editor = m_grid->EditWindow();
    if (row <= 0 || !editor)
        return;
    _ITEMROW item = row <= m_rows.size() ? m_rows.at(row - 1) : _ITEMROW();
    if (row > m_rows.size()) {
        item.name = R::RowName(row);
        item.expressionCode = QStringLiteral("Z");
        item.length = SHRT_MAX;
    }
    m_ime.SetMode(item.expressionCode.contains('Z') && !R::IsDateRow(row) ? kImeHiragana : kImeClosed);
    const CPhotoInfoRules::Check check = R::CheckText(item, row, editor->text());
    if (!check.accepted) {
        if (!m_bRefusalShown)
            AppMsgBox(this, check.message, m_caption, MB_ICONEXCLAMATION);
        m_bRefusalShown = true;
        connect(editor, &QLineEdit::textChanged, this, &CProjectInfoDlg::OnRefusedTextChanged,
                Qt::UniqueConnection);
        *cancel = true;
        return;
    }
    m_bRefusalShown = false;
    editor->setText(check.text);
}

void CProjectInfoDlg::OnRefusedTextChanged()
{
    m_bRefusalShown = false;
}

void CProjectInfoDlg::Refuse(const QString& message, int row)
{
    AppMsgBox(this, message, m_caption, MB_ICONEXCLAMATION);
    m_grid->SetRow(row);
    m_grid->setFocus();
}

bool CProjectInfoDlg::OnOK()
{
    if (!m_grid->CommitEdit())
        return false; // the refused text stays in its editor
    const QString name = m_grid->TextMatrix(R::kNameRow, kValueCol);
    const QString current = m_pStore->m_info.ProjectName;
    // The folders beside the project's own are the other projects of its archive.
    QString archive;
    if (QDir folder(m_pStore->GetFolder(1)); m_pStore->m_bLoaded && folder.cdUp())
        archive = folder.path() + '/';
    const QString refusal = R::CheckName(name, current, archive);
    if (!refusal.isEmpty()) {
        Refuse(refusal, R::kNameRow);
        return false;
    }
    if (!R::CheckPeriod(m_grid->TextMatrix(R::kStartRow, kValueCol),
                        m_grid->TextMatrix(R::kEndRow, kValueCol))) {
        Refuse(QStringLiteral("工期終了日は開始日以降の日付を入力して下さい。"), R::kEndRow);
        return false;
    }
    for (int row = 1; row <= R::kRowCount; ++row)
        R::StoreRow(&m_pStore->m_info, row, m_grid->TextMatrix(row, kValueCol));
    m_pStore->SetModified(1);
    // A new name is written by the caller once the folder bears it.
    if (name == current)
        m_pStore->SaveInfo();
    done(1);
    return true;
}

void CProjectInfoDlg::OnCancel()
{
    m_grid->CancelEdit();
    done(2);
}

void CProjectInfoDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DialogBackground background;
    background.top = g_crSkin2;
    background.bottom = g_crSkin3;
    background.topPercent = 50;
    background.bandHeight = kHeaderHeight;
    background.title = m_caption;
    background.Paint(this, &painter);
}

void CProjectInfoDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter belongs to the grid; Escape is "キャンセル".
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CProjectInfoDlg::closeEvent(QCloseEvent* event)
{
    m_grid->CancelEdit();
    setResult(kBackResult);
    QDialog::closeEvent(event);
}

bool CProjectInfoDlg::eventFilter(QObject* watched, QEvent* event)
{
    // The value column takes the width the grid's viewport has left.
    if (event->type() == QEvent::Resize && watched->parent())
        if (auto* grid = qobject_cast<QZGridCtrl*>(watched->parent()))
            grid->SetColWidth(kValueCol,
                              qMax(100, grid->ClientWidth() - grid->ColWidth(0) - grid->ColWidth(1)));
    return QDialog::eventFilter(watched, event);
}
