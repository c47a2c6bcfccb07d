/*
 * Lets the user pick a paper layout, captions, copies and offsets, and prints the index sheets.
 * The constructor only builds the controls; OnInitDialog fills them from the printer, the custom
 * papers and the saved settings. A change of layout or of the full-page box recounts the sheets
 * through CIndexPrintJob. OnPrint saves the choices, sets up m_ctrl, runs the job and reports,
 * with m_printing and m_stopPrinting steering it while events are handled between cells.
 */
#include "indexprintdlg.h"

#include "appmsgbox.h"
#include "dialogbackground.h"
#include "indeximagelist.h"
#include "printctrl.h"
#include "projectstore.h"
#include "qzcommand.h"
#include "qznumedit.h"
#include "qzpushbutton.h"
#include "qzskinbitmap.h"
#include "settingkeys.h"
#include "settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>

namespace {
constexpr int kIndexHeaderHeight = 36;
const QString kIndexTitle = QStringLiteral("インデックス印刷");
const QString kIndexCaption = QStringLiteral("シート印刷");

QLabel* addIndexLabel(QWidget* parent, const QString& text, const QRect& rect)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(rect);
    return label;
}

// integerPlaces limits the digits before the point and decimals those after it, so 2 and 1 take an
// offset such as 12.5.
QZNumEdit* addNumEdit(QWidget* parent, const QRect& rect, int integerPlaces, int decimals, int id)
{
    auto* edit = new QZNumEdit(parent);
    edit->setGeometry(rect);
    edit->SetMaxIntLength(integerPlaces);
    edit->SetDecimals(decimals);
    edit->SetGrouping(false);
    SetDlgCtrlID(edit, id);
    return edit;
}
} // namespace

CIndexPrintDlg::CIndexPrintDlg(QWidget* parent) : CPrintDialogBase(parent), m_pStore(&g_projectStore)
{
    setWindowTitle(kIndexTitle);
    setFixedSize(600, 560);

    addIndexLabel(this, QStringLiteral("プリンタ"), QRect(16, 52, 70, 22));
    m_printer = new QComboBox(this);
    m_printer->setGeometry(90, 50, 300, 24);
    SetDlgCtrlID(m_printer, IDC_PRINTER);

    m_ctrl = new CPrintCtrl(this);
    m_ctrl->hide();
    SetDlgCtrlID(m_ctrl, IDC_CONTROL);

    m_list = new CIndexImageList(this);
    m_list->Create(QRect(7, 90, width() - 17, 290), this, IDC_LAYOUTS);

    // The order is fixed: the index of a box is also its index in IndexPrintSettings::text, in the
    // saved settings and among the caption lines.
    const char* texts[] = {"写真タイトルを印刷", "写真区分を印刷", "工種を印刷"};
    for (int i = 0; i < 3; ++i) {
        m_text[i] = new QCheckBox(QString::fromUtf8(texts[i]), this);
        m_text[i]->setGeometry(16 + i * 150, 420, 150, 22);
        SetDlgCtrlID(m_text[i], 1255 + i);
    }
    m_fullPage = new QCheckBox(QStringLiteral("一枚の写真をシート全面に印刷"), this);
    m_fullPage->setGeometry(16, 390, 260, 22);
    SetDlgCtrlID(m_fullPage, IDC_FULL_PAGE);

    addIndexLabel(this, QStringLiteral("印刷部数"), QRect(16, 456, 60, 22));
    m_copies = addNumEdit(this, QRect(80, 454, 40, 22), 2, 0, IDC_COPIES);
    auto* offsets = new QGroupBox(QStringLiteral("位置補正"), this);
    offsets->setGeometry(150, 444, 250, 44);
    addIndexLabel(this, QStringLiteral("左"), QRect(162, 462, 16, 20));
    m_offset[0] = addNumEdit(this, QRect(180, 460, 50, 22), 2, 1, 1176);
    addIndexLabel(this, QStringLiteral("mm    上"), QRect(234, 462, 60, 20));
    m_offset[1] = addNumEdit(this, QRect(296, 460, 50, 22), 2, 1, 1166);
    addIndexLabel(this, QStringLiteral("mm"), QRect(350, 462, 30, 20));
    m_pageCount = addIndexLabel(this, QString(), QRect(420, 456, 160, 22));
    SetDlgCtrlID(m_pageCount, IDC_PAGE_COUNT);

    m_progress = new QProgressBar(this);
    m_progress->setGeometry(16, 528, 340, 18);
    m_progress->setTextVisible(true);
    m_progress->hide();
    SetDlgCtrlID(m_progress, IDC_PROGRESS);

    CreatePrintButtons(380, 522);
    connect(m_list, &QZImageList::currentChanged, this, [this] { UpdatePageCount(); });
    // setChecked does not emit clicked, so LoadSettings causes no recount through this box;
    // OnInitDialog makes one at the end.
    connect(m_fullPage, &QCheckBox::clicked, this, [this] { UpdatePageCount(); });
}

CIndexPrintDlg::~CIndexPrintDlg() = default;

// The steps depend on each other: the papers must be loaded before SetLayouts, the list filled
// before LoadSettings can find the saved name in it, and the layout selected before the count.
// m_items must be filled by then too, or the count comes out as 0.
bool CIndexPrintDlg::OnInitDialog()
{
    WarnWithoutPrinter(*m_ctrl, kIndexCaption);
    for (int i = 0; i < m_ctrl->NDevices(); ++i)
        m_printer->addItem(m_ctrl->Devices(i));
    // findText answers -1 when the control's printer is not in the box; the first entry is taken
    // then.
    m_printer->setCurrentIndex(qMax(0, m_printer->findText(m_ctrl->Device())));
    LoadCustomPapers();
    m_list->SetLayouts(g_customPapers);
    m_copies->SetValue(1);
    m_offset[0]->SetValue(0);
    m_offset[1]->SetValue(0);
    LoadSettings();
    UpdatePageCount();
    return true;
}

void CIndexPrintDlg::LoadSettings()
{
    for (int i = 0; i < 3; ++i)
        m_text[i]->setChecked(SettingKeys::IndexPrintText[i].IsOn());
    m_fullPage->setChecked(SettingKeys::IndexPrintFullPage.IsOn());
    // The layout is remembered by its name, so that editing CustomPaper.ini does not shift the choice.
    const QString name = SettingKeys::IndexPrintPaper.Get();
    // The first layout is the fallback when the saved name is empty or gone; an empty list selects
    // nothing. If two layouts share the name, the later one wins, as the loop runs on.
    int selected = m_list->GetItemCount() > 0 ? 0 : -1;
    for (int i = 0; i < m_list->GetItemCount(); ++i) {
        if (!name.isEmpty() && m_list->Layout(i)->name == name)
            selected = i;
    }
    if (selected >= 0) {
        m_list->SetCurSel(selected, 1);
        m_list->EnsureVisible(selected);
    }
}

void CIndexPrintDlg::SaveSettings()
{
    for (int i = 0; i < 3; ++i)
        SettingKeys::IndexPrintText[i].Set(m_text[i]->isChecked() ? 1 : 0);
    SettingKeys::IndexPrintFullPage.Set(m_fullPage->isChecked() ? 1 : 0);
    // Without a selection the name saved earlier is kept.
    if (const _PAPERINFO* layout = m_list->Layout(SelectedLayout()))
        SettingKeys::IndexPrintPaper.Set(layout->name);
}

int CIndexPrintDlg::SelectedLayout() const
{
    QZImageListItem item;
    return m_list->GetCurSel(&item);
}

int CIndexPrintDlg::GetPageCount() const
{
    return CIndexPrintJob::PageCount(m_items, m_list->Layout(SelectedLayout()), m_fullPage->isChecked());
}

void CIndexPrintDlg::UpdatePageCount()
{
    if (SelectedLayout() >= 0)
        m_pageCount->setText(QStringLiteral("全 %1ページ").arg(GetPageCount()));
}

IndexPrintSettings CIndexPrintDlg::Settings() const
{
    IndexPrintSettings s;
    for (int i = 0; i < 3; ++i)
        s.text[i] = m_text[i]->isChecked();
    s.fullPage = m_fullPage->isChecked();
    s.copies = int(m_copies->GetValue());
    s.offsetLeft = m_offset[0]->GetValue();
    s.offsetTop = m_offset[1]->GetValue();
    return s;
}

void CIndexPrintDlg::OnPrint()
{
    if (m_printing)
        return;
    const _PAPERINFO* selected = m_list->Layout(SelectedLayout());
    if (!selected)
        return;
    if (m_copies->GetValue() <= 0) {
        AppMsgBox(this, QStringLiteral("部数を入力して下さい。"), kIndexCaption, MB_ICONEXCLAMATION);
        m_copies->setFocus();
        return;
    }
    // A copy, because selected points into a list item while the job below lets events through.
    const _PAPERINFO layout = *selected;
    SaveSettings();
    // The printer comes first, as SetLayoutPaper looks for the size among the papers of the chosen
    // printer.
    m_ctrl->SetDevice(m_printer->currentText());
    CIndexPrintJob::SetLayoutPaper(layout, *m_ctrl);
    m_ctrl->SetCopies(int(m_copies->GetValue()));
    m_ctrl->SetDocName(kIndexTitle);
    if (!m_ctrl->PrintDialog(CPrintCtrl::kPrintDialog))
        return;

    CIndexPrintJob job(*m_ctrl, *m_pStore);
    m_printing = true;
    m_stopPrinting = false;
    m_printButton->setEnabled(false);
    // The total equals the number of cells in the job, so the bar is full at the last cell.
    m_progress->setRange(0, GetTotalCount());
    m_progress->setValue(0);
    m_progress->show();
    IndexPrintSettings settings = Settings();
    // The print dialog may have changed the number of copies, so the control's value replaces the
    // one typed here.
    settings.copies = m_ctrl->Copies();
    const bool done = job.DrawSheets(m_items, layout, settings, [this](int cells, int) {
        m_progress->setValue(cells);
        // Events are let through after each cell so that the bar repaints and a stop request can
        // arrive; m_stopPrinting is read after them and ends the job at this cell.
        QApplication::processEvents();
        return !m_stopPrinting;
    });
    m_progress->hide();
    m_printButton->setEnabled(true);
    m_printing = false;
    ReportPrintResult(done, *m_ctrl, job.Failed(), kIndexCaption);
    // A stopped or failed print leaves the dialog open for another try.
    if (done)
        accept();
}

void CIndexPrintDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DialogBackground background;
    background.top = g_crSkin1;
    background.bottom = g_crSkin1;
    background.bandHeight = kIndexHeaderHeight;
    background.title = kIndexTitle;
    background.etchedFromBottom = 40;
    background.Paint(this, &painter);
}
