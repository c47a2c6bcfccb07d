/*
 * Asks which part of an album to print and lets the dialog end with 1 only after the page range
 * has been checked. The constructor builds and wires the widgets; OnInitDialog then fills them
 * from m_nPageCount and the stored settings, so the caller sets the page count before that runs.
 * OnOK is the one place that fills the result members and writes the settings, while the cancel
 * button ends with 2 and changes neither.
 */
#include "albumprintdlg.h"

#include "appmsgbox.h"
#include "dialogbackground.h"
#include "qzpushbutton.h"
#include "settingkeys.h"
#include "settings.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Ceiling of both spin boxes. QSpinBox clamps setValue to its range, so a larger page count
// appears as 999 in the last-page edit.
constexpr int kMaxPage = 999; // three figures
} // namespace

// The first page is tested before the last, so a pair with both ends wrong reports 1. With 10
// pages, 0 to 5 gives 1, while 3 to 12 and 5 to 3 both give 2. With no pages, no first page can
// pass and the answer is 1.
int CAlbumPrintDlg::CheckRange(int first, int last, int pageCount)
{
    if (first < 1 || first > pageCount)
        return 1;
    if (last < first || last > pageCount)
        return 2;
    return 0;
}

CAlbumPrintDlg::CAlbumPrintDlg(QWidget* parent) : CModalDialog(parent)
{
    setWindowTitle(QStringLiteral("印刷範囲"));
    QFont dialogFont(QStringLiteral("ＭＳ ゴシック"));
    dialogFont.setPointSize(10);
    setFont(dialogFont);
    auto* outer = new QVBoxLayout(this);
    outer->addWidget(new QLabel(QStringLiteral("印刷する範囲を指定して下さい。"), this));
    m_pCoverOnly = new QRadioButton(QStringLiteral("表紙のみ印刷(工事情報)"), this);
    m_pPagesOnly = new QRadioButton(QStringLiteral("写真のみ印刷"), this);
    m_pBoth = new QRadioButton(QStringLiteral("表紙と写真、両方印刷"), this);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* option : {m_pCoverOnly, m_pPagesOnly, m_pBoth}) {
        group->addButton(option);
        outer->addWidget(option);
    }
    m_pNameFooter = new QCheckBox(QStringLiteral("各ページ下工事名印刷"), this);
    m_pPageFooter = new QCheckBox(QStringLiteral("ページ番号印刷"), this);
    outer->addWidget(m_pNameFooter);
    outer->addWidget(m_pPageFooter);
    m_pRangeLabel = new QLabel(this);
    outer->addWidget(m_pRangeLabel);
    auto* range = new QHBoxLayout;
    m_pFirst = new QSpinBox(this);
    m_pLast = new QSpinBox(this);
    // The minimum of 0 lies below the first valid page, so the edits accept it and CheckRange
    // turns it down in OnOK.
    for (QSpinBox* edit : {m_pFirst, m_pLast}) {
        edit->setRange(0, kMaxPage);
        edit->setMinimumWidth(70);
    }
    range->addWidget(m_pFirst);
    range->addWidget(new QLabel(QStringLiteral("～"), this));
    range->addWidget(m_pLast);
    range->addStretch(1);
    outer->addLayout(range);
    m_pPrint = MakeSkinnedButton(this, QStringLiteral("印刷(&P)"), 0);
    m_pCancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 2);
    outer->addSpacing(12);
    AddButtonRow(outer, {m_pPrint, m_pCancel});
    // Connected after the range widgets exist, because EnableRange dereferences them. A change of
    // choice toggles two buttons and may call it twice, which is harmless as it only reads the
    // current state.
    connect(group, &QButtonGroup::buttonToggled, this, [this] { EnableRange(); });
    connect(m_pPrint, &QAbstractButton::clicked, this, [this] { OnOK(); });
    connect(m_pCancel, &QAbstractButton::clicked, this, [this] { done(2); });
}

CAlbumPrintDlg::~CAlbumPrintDlg() = default;

bool CAlbumPrintDlg::OnInitDialog()
{
    m_pRangeLabel->setText(QStringLiteral("1 ～ %1").arg(m_nPageCount));
    m_pFirst->setValue(1);
    m_pLast->setValue(m_nPageCount);
    const quint32 type = SettingKeys::AlbumPrintType.Get();
    (type == 0 ? m_pCoverOnly : type == 1 ? m_pPagesOnly : m_pBoth)->setChecked(true);
    m_pNameFooter->setChecked(SettingKeys::AlbumPrintName.IsOn());
    m_pPageFooter->setChecked(SettingKeys::AlbumPrintPage.IsOn());
    // Needed besides the signal: setChecked emits nothing when the button already has that state.
    EnableRange();
    return true;
}

void CAlbumPrintDlg::EnableRange()
{
    const bool pages = !m_pCoverOnly->isChecked();
    m_pFirst->setEnabled(pages);
    m_pLast->setEnabled(pages);
    m_pRangeLabel->setEnabled(pages);
}

bool CAlbumPrintDlg::OnOK()
{
    // Stored before the range check, so after a refusal m_nType already holds the new choice while
    // the other results keep their old values.
    m_nType = m_pCoverOnly->isChecked() ? 0 : m_pPagesOnly->isChecked() ? 1 : 2;
    const int first = m_pFirst->value();
    const int last = m_pLast->value();
    // The cover alone needs no range.
    const int wrong = m_nType == 0 ? 0 : CheckRange(first, last, m_nPageCount);
    // A refusal leaves the dialog open with the focus on the edit to correct, and no setting has
    // been written yet.
    if (wrong) {
        AppMsgBox(this, QStringLiteral("正しい印刷範囲を入力して下さい。"), QStringLiteral("印刷範囲"),
                  MB_ICONEXCLAMATION);
        (wrong == 1 ? m_pFirst : m_pLast)->setFocus();
        return false;
    }
    // The cover alone yields 1 to 0, an empty range, so a loop from first to last runs zero times.
    m_nFirst = m_nType == 0 ? 1 : first;
    m_nLast = m_nType == 0 ? 0 : last;
    m_bAlbumName = m_pNameFooter->isChecked();
    m_bPageNumber = m_pPageFooter->isChecked();
    SettingKeys::AlbumPrintType.Set(quint32(m_nType));
    SettingKeys::AlbumPrintName.Set(m_bAlbumName ? 1 : 0);
    SettingKeys::AlbumPrintPage.Set(m_bPageNumber ? 1 : 0);
    done(1);
    return true;
}

// Return and Enter are accepted here and not passed on, so QDialog does not also act on them.
// Other keys go straight to QDialog's handler, past any override in CModalDialog.
void CAlbumPrintDlg::keyPressEvent(QKeyEvent* event)
{
    // "印刷(&P)" is the default button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        OnOK();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CAlbumPrintDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DialogBackground background;
    background.top = g_crSkin2;
    background.bottom = g_crSkin3;
    background.topPercent = 50;
    background.bandHeight = 0;
    background.etchedFromBottom = 42;
    background.Paint(this, &painter);
}
