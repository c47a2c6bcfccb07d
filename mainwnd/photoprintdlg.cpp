/*
 * Runs the photo print dialog with its live preview. Changed controls ask for a redraw through
 * SetRefresh, and a 100 ms timer draws when m_refresh is set, so a burst of edits need not cost a
 * preview each. Settings gathers the controls into a PhotoPrintSettings, which DrawPage hands with
 * m_items to a CPhotoPrintJob, for the preview as well as for printing. The first timer tick
 * prepares the print control and the paper list and sets m_bound; before that DrawPage and OnPrint
 * do nothing. m_printing holds the timer back while a print lets events through.
 */
#include "photoprintdlg.h"

#include "dialogbackground.h"
#include "projectstore.h"
#include "qzcommand.h"
#include "qznumedit.h"
#include "qzpushbutton.h"
#include "qzskinbitmap.h"
#include "settings.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimerEvent>
#include <QToolButton>

namespace {
constexpr int kPrintHeaderHeight = 34;
constexpr int kPreviewInterval = 100; // ms
const QString kPrintTitle = QStringLiteral("写真印刷");
const QString kPrintCaption = QStringLiteral("印刷");

// Position buttons in screen order (rows top, middle, bottom) with the alignment code each passes.
struct PositionButton
{
    int id;
    int code;
    const char* arrow;
};
// The codes do not follow the screen order: the top row has 0 to 2, the bottom row 3 to 5 and the
// middle row 6 to 8, with 7 as the centre. m_position is indexed by code, not by place.
constexpr PositionButton kPositions[] = {
    {1167, 0, "↖"}, {1168, 1, "↑"}, {1169, 2, "↗"}, {1170, 6, "←"}, {1171, 7, "●"},
    {1172, 8, "→"}, {1173, 3, "↙"}, {1174, 4, "↓"}, {1175, 5, "↘"},
};

QLabel* addPrintLabel(QWidget* parent, const QString& text, const QRect& rect)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(rect);
    return label;
}
} // namespace

CPhotoPrintDlg::CPhotoPrintDlg(QWidget* parent) : CPrintDialogBase(parent), m_pStore(&g_projectStore)
{
    setWindowTitle(kPrintCaption);
    setFixedSize(820, 600);

    addPrintLabel(this, QStringLiteral("プリンタ"), QRect(16, 50, 70, 22));
    m_printer = new QComboBox(this);
    m_printer->setGeometry(90, 48, 200, 24);
    SetDlgCtrlID(m_printer, IDC_PRINTER);
    addPrintLabel(this, QStringLiteral("用紙サイズ"), QRect(16, 82, 70, 22));
    m_paper = new QComboBox(this);
    m_paper->setGeometry(90, 80, 200, 24);
    SetDlgCtrlID(m_paper, IDC_PAPER);

    m_portrait = new QRadioButton(QStringLiteral("縦"), this);
    m_portrait->setGeometry(90, 110, 60, 22);
    m_landscape = new QRadioButton(QStringLiteral("横"), this);
    m_landscape->setGeometry(160, 110, 60, 22);
    SetDlgCtrlID(m_portrait, IDC_PORTRAIT);
    SetDlgCtrlID(m_landscape, IDC_LANDSCAPE);

    addPrintLabel(this, QStringLiteral("拡大"), QRect(16, 142, 70, 22));
    m_enlarge = new QComboBox(this);
    m_enlarge->setGeometry(90, 140, 200, 24);
    // The order of the items matters: Settings passes the index on as the enlarge mode, and
    // OnEnlargeChanged compares it with NoEnlarge.
    m_enlarge->addItems({QStringLiteral("縦横比を合わせて拡大"), QStringLiteral("用紙一杯に拡大"),
                         QStringLiteral("拡大なし")});
    SetDlgCtrlID(m_enlarge, IDC_ENLARGE);

    auto* margins = new QGroupBox(QStringLiteral("余白"), this);
    margins->setGeometry(12, 172, 280, 96);
    m_noMargin = new QCheckBox(QStringLiteral("なし"), this);
    m_noMargin->setGeometry(24, 192, 60, 22);
    SetDlgCtrlID(m_noMargin, IDC_NO_MARGIN);
    const char* marginNames[] = {"上", "下", "左", "右"};
    // The order is top, bottom, left, right, two to a row: i = 3 lands at x 158, y 242.
    // InitDefaults and Settings rely on the same order.
    for (int i = 0; i < 4; ++i) {
        const int x = 24 + (i % 2) * 134, y = 216 + (i / 2) * 26;
        addPrintLabel(this, QString::fromUtf8(marginNames[i]), QRect(x, y + 2, 20, 20));
        m_margin[i] = AddNumEdit(QRect(x + 22, y, 50, 22), 2, 1, 99);
        addPrintLabel(this, QStringLiteral("mm"), QRect(x + 94, y + 2, 30, 20));
    }

    auto* position = new QGroupBox(QStringLiteral("位置"), this);
    position->setGeometry(12, 274, 136, 110);
    SetDlgCtrlID(position, 1063);
    // The group makes the nine buttons exclusive and holds the alignment codes as their ids.
    auto* positions = new QButtonGroup(this);
    for (int i = 0; i < 9; ++i) {
        auto* button = new QToolButton(this);
        button->setText(QString::fromUtf8(kPositions[i].arrow));
        button->setCheckable(true);
        button->setAutoRaise(false);
        button->setGeometry(26 + (i % 3) * 36, 296 + (i / 3) * 28, 32, 26);
        SetDlgCtrlID(button, kPositions[i].id);
        positions->addButton(button, kPositions[i].code);
        m_position[kPositions[i].code] = button;
    }
    // idClicked follows the user's clicks only, so checking a button in code asks for no redraw.
    connect(positions, &QButtonGroup::idClicked, this, [this] { SetRefresh(); });

    auto* offsets = new QGroupBox(QStringLiteral("位置補正"), this);
    offsets->setGeometry(156, 274, 136, 110);
    const char* offsetNames[] = {"左", "上"};
    for (int i = 0; i < 2; ++i) {
        addPrintLabel(this, QString::fromUtf8(offsetNames[i]), QRect(168, 302 + i * 30, 20, 20));
        m_offset[i] = AddNumEdit(QRect(190, 300 + i * 30, 50, 22), 2, 1, 99);
        addPrintLabel(this, QStringLiteral("mm"), QRect(262, 302 + i * 30, 30, 20));
    }

    auto* captions = new QGroupBox(QStringLiteral("印刷項目"), this);
    captions->setGeometry(12, 390, 280, 80);
    const char* captionNames[] = {"写真タイトル", "写真区分", "工種", "撮影日付"};
    const int captionIds[] = {1177, 1178, 1179, 1181};
    // Settings maps these boxes to caption bits by the same index; index 3, the shooting date, is
    // the one that can be hidden.
    for (int i = 0; i < 4; ++i) {
        m_caption[i] = new QCheckBox(QString::fromUtf8(captionNames[i]), this);
        m_caption[i]->setGeometry(24 + (i % 2) * 134, 412 + (i / 2) * 26, 120, 22);
        SetDlgCtrlID(m_caption[i], captionIds[i]);
        connect(m_caption[i], &QCheckBox::toggled, this, [this] { SetRefresh(); });
    }

    addPrintLabel(this, QStringLiteral("ページ"), QRect(16, 482, 50, 22));
    // Three integer places make AddNumEdit start the spinner at 1 instead of 0.
    m_page = AddNumEdit(QRect(70, 480, 50, 22), 3, 0, 999);
    SetDlgCtrlID(m_page, IDC_PAGE);
    m_pageCount = addPrintLabel(this, QString(), QRect(144, 482, 80, 22));
    SetDlgCtrlID(m_pageCount, IDC_PAGE_COUNT);

    m_ctrl = new CPrintCtrl(this);
    m_ctrl->setGeometry(304, 48, 500, 470);
    SetDlgCtrlID(m_ctrl, IDC_PREVIEW);

    m_progress = new QProgressBar(this);
    m_progress->setGeometry(16, 524, 276, 18);
    m_progress->setTextVisible(true);
    m_progress->hide();

    m_setupButton = new QZPushButton(this);
    m_setupButton->Create(&g_skin103, QStringLiteral("プリンタ設定(&S)"), 0, QRect(304, 556, 130, 28), this,
                          IDC_SETUP);
    CreatePrintButtons(598, 556, {{IDC_SETUP, [this] { OnPrinterSetup(); }}});

    // Connected last because the handlers walk m_margin and m_position, which must be filled by
    // then. activated fires only for a user's choice, so code that selects a printer has to call
    // OnPrinterChanged itself.
    connect(m_printer, &QComboBox::activated, this, [this] { OnPrinterChanged(); });
    connect(m_paper, &QComboBox::currentIndexChanged, this, [this] { SetRefresh(); });
    // One connection covers both directions, since choosing landscape also toggles portrait off.
    connect(m_portrait, &QRadioButton::toggled, this, [this] { SetRefresh(); });
    connect(m_enlarge, &QComboBox::currentIndexChanged, this, [this] { OnEnlargeChanged(); });
    connect(m_noMargin, &QCheckBox::toggled, this, [this] { OnNoMargin(); });
    // Brings the typed page into range at once: with 12 photos, 20 becomes 12 and 0 becomes 1.
    connect(m_page, &QLineEdit::textEdited, this, [this] {
        const int page = GetCurrentPage();
        if (int(m_page->GetValue()) != page)
            m_page->SetValue(page);
        SetRefresh();
    });
}

CPhotoPrintDlg::~CPhotoPrintDlg() = default;

// Pairs a number field with a narrow spinner that steps whole numbers, and keeps the two in step
// in both directions. Any change of the text, typed or set by code, asks for a redraw.
QZNumEdit* CPhotoPrintDlg::AddNumEdit(const QRect& rect, int integerPlaces, int decimals, int maximum)
{
    auto* edit = new QZNumEdit(this);
    edit->setGeometry(rect);
    edit->SetMaxIntLength(integerPlaces);
    edit->SetDecimals(decimals);
    edit->SetGrouping(false);
    auto* spin = new QSpinBox(this);
    // QRect::right() is inclusive, so + 1 puts the spinner flush against the field.
    spin->setGeometry(rect.right() + 1, rect.top(), 18, rect.height());
    spin->setRange(integerPlaces == 3 ? 1 : 0, maximum);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    connect(spin, &QSpinBox::valueChanged, this, [this, edit](int value) {
        // Compares whole parts only, so a fraction survives while they agree; stepping up from
        // 25.5 gives 26.
        if (int(edit->GetValue()) != value) {
            edit->SetValue(value);
            // QLineEdit emits textEdited only for typing, so it is raised by hand to let the page
            // field's range check run for the arrows too.
            emit edit->textEdited(edit->text());
        }
    });
    connect(edit, &QLineEdit::textChanged, this, [this, spin, edit] {
        // Without the block, a page of 0 would be raised to 1 by the spinner's range and written
        // back into the field while the user is still typing.
        const QSignalBlocker block(spin);
        spin->setValue(int(edit->GetValue()));
        SetRefresh();
    });
    return edit;
}

// m_items and m_bShowShotDate must be set before this runs, as the page count and the date box
// depend on them. Paper sizes are left to the first timer tick.
bool CPhotoPrintDlg::OnInitDialog()
{
    FillPrinterCombo();
    WarnWithoutPrinter(*m_ctrl, kPrintCaption);
    OnNoMargin();
    InitDefaults();
    if (!m_bShowShotDate) {
        m_caption[3]->setChecked(false);
        m_caption[3]->hide();
    }
    m_timer = startTimer(kPreviewInterval);
    m_refresh = true;
    return true;
}

void CPhotoPrintDlg::InitDefaults()
{
    // The number of photos serves as the number of pages, one photo to a page.
    m_pageCount->setText(QStringLiteral("/ %1").arg(m_items.size()));
    const double margins[] = {25, 25, 20, 20};
    for (int i = 0; i < 4; ++i)
        m_margin[i]->SetValue(margins[i]);
    m_offset[0]->SetValue(0);
    m_offset[1]->SetValue(0);
    m_page->SetValue(1);
    // Code 7 is the centre button.
    m_position[7]->setChecked(true);
    // Called directly because the combo box still has its first index and so sends no signal; this
    // sets the position buttons' enabled state.
    OnEnlargeChanged();
}

void CPhotoPrintDlg::FillPrinterCombo()
{
    m_printer->clear();
    // The first printer stays selected when none matches the control's current device.
    int current = 0;
    for (int i = 0; i < m_ctrl->NDevices(); ++i) {
        m_printer->addItem(m_ctrl->Devices(i));
        if (m_ctrl->Devices(i) == m_ctrl->Device())
            current = i;
    }
    m_printer->setCurrentIndex(current);
}

void CPhotoPrintDlg::OnPrinterChanged()
{
    // The device goes first, since the paper list and the default paper code are then read for it.
    m_ctrl->SetDevice(m_printer->currentText());
    // Clearing and refilling would otherwise signal index changes along the way; one SetRefresh at
    // the end is enough.
    const QSignalBlocker block(m_paper);
    m_paper->clear();
    m_papers = m_ctrl->Papers();
    const int standard = m_ctrl->DefaultPaperCode();
    int selected = 0;
    for (int i = 0; i < m_papers.size(); ++i) {
        m_paper->addItem(m_papers[i].name);
        if (m_papers[i].code == standard)
            selected = i;
    }
    // The first paper is the fallback when the default code is not listed. Without papers the
    // index is -1, and DrawPage then draws nothing.
    m_paper->setCurrentIndex(m_papers.isEmpty() ? -1 : selected);
    (m_ctrl->Orientation() == 0 ? m_portrait : m_landscape)->setChecked(true);
    SetRefresh();
}

void CPhotoPrintDlg::OnNoMargin()
{
    for (QZNumEdit* edit : m_margin)
        edit->setEnabled(!m_noMargin->isChecked());
    SetRefresh();
}

void CPhotoPrintDlg::OnEnlargeChanged()
{
    // The position can be chosen only when the picture is not enlarged.
    const bool positioned = m_enlarge->currentIndex() == PhotoPrintSettings::NoEnlarge;
    for (QToolButton* button : m_position)
        button->setEnabled(positioned);
    SetRefresh();
}

int CPhotoPrintDlg::GetCurrentPage() const
{
    const int page = int(m_page->GetValue());
    if (page <= 0)
        return 1;
    // The inner maximum keeps the result at 1 for an empty photo list.
    return qMin(page, qMax(1, int(m_items.size())));
}

PhotoPrintSettings CPhotoPrintDlg::Settings() const
{
    PhotoPrintSettings s;
    const int paper = m_paper->currentIndex();
    // Without a valid selection the control's own paper size is used.
    s.paperCode = paper >= 0 && paper < m_papers.size() ? m_papers[paper].code : m_ctrl->PaperSize();
    s.orientation = m_portrait->isChecked() ? 0 : 1;
    s.enlarge = m_enlarge->currentIndex();
    // The margin values are passed along even when this is set, so the job receives both.
    s.noMargin = m_noMargin->isChecked();
    s.marginTop = m_margin[0]->GetValue();
    s.marginBottom = m_margin[1]->GetValue();
    s.marginLeft = m_margin[2]->GetValue();
    s.marginRight = m_margin[3]->GetValue();
    s.position = 7;
    for (int code = 0; code < 9; ++code) {
        if (m_position[code]->isChecked())
            s.position = code;
    }
    s.offsetLeft = m_offset[0]->GetValue();
    s.offsetTop = m_offset[1]->GetValue();
    const unsigned bits[] = {PrintCaption::Title, PrintCaption::Category, PrintCaption::WorkType,
                             PrintCaption::ShotDate};
    for (int i = 0; i < 4; ++i) {
        // The date needs both its box and m_bShowShotDate, so a hidden box cannot bring it in.
        if (m_caption[i]->isChecked() && (bits[i] != PrintCaption::ShotDate || m_bShowShotDate))
            s.caption |= bits[i];
    }
    return s;
}

// Draws one page into the preview, or prints; when printing, a page below 1 means all photos,
// which is how OnPrint calls it. Returns 1 when the job finished, and 0 when it did not or when
// there is no paper or no prepared control yet.
int CPhotoPrintDlg::DrawPage(int page, bool preview)
{
    if (!m_bound || m_paper->currentIndex() < 0)
        return 0;
    CPhotoPrintJob job(*m_ctrl, *m_pStore);
    if (preview) {
        const bool done = job.DrawPages(m_items, Settings(), page, true);
        m_ctrl->SetPreviewPage(0);
        return done ? 1 : 0;
    }
    // Set before the job starts because its callback lets events through: the timer and a second
    // OnPrint both check it. Clearing m_stopPrinting keeps an earlier stop from ending this run.
    m_printing = true;
    m_stopPrinting = false;
    m_progress->setRange(0, page < 1 ? int(m_items.size()) : 1);
    m_progress->setValue(0);
    m_progress->show();
    const bool done = job.DrawPages(m_items, Settings(), page, false, [this](int pages, int) {
        m_progress->setValue(pages);
        // Lets the progress bar repaint and clicks arrive between pages; the callback's result
        // then tells the job whether to go on.
        QApplication::processEvents();
        return !m_stopPrinting;
    });
    m_progress->hide();
    m_printing = false;
    // The preview shows the current page again.
    SetRefresh();
    ReportPrintResult(done, *m_ctrl, job.Failed(), kPrintCaption);
    return done ? 1 : 0;
}

void CPhotoPrintDlg::OnPreviewTimer()
{
    // m_inTimer keeps a tick from starting inside another one, should the work below let events
    // through.
    if (m_inTimer || m_printing)
        return;
    m_inTimer = true;
    // Runs once. OnPrinterChanged has to come before the first DrawPage, as it fills the paper
    // list that DrawPage requires.
    if (!m_bound) {
        m_bound = true;
        m_ctrl->SetDocName(kPrintTitle);
        m_ctrl->SetTextColor(0);
        m_ctrl->SetFontSize(10);
        OnPrinterChanged();
        m_refresh = true;
    }
    if (m_refresh) {
        // Cleared before drawing, so a request made during the drawing is kept for the next tick.
        m_refresh = false;
        DrawPage(GetCurrentPage(), true);
    }
    m_inTimer = false;
}

void CPhotoPrintDlg::OnPrinterSetup()
{
    if (!m_ctrl->PrintDialog(CPrintCtrl::kSetupDialog))
        return;
    if (m_ctrl->Device() != m_printer->currentText() && m_printer->findText(m_ctrl->Device()) >= 0) {
        // setCurrentIndex does not emit activated, so the paper list is reloaded by the explicit
        // call below.
        m_printer->setCurrentIndex(m_printer->findText(m_ctrl->Device()));
        OnPrinterChanged();
    }
    // Matches by paper code; if the code is not listed, the selection stays as it is.
    for (int i = 0; i < m_papers.size(); ++i) {
        if (m_papers[i].code == m_ctrl->PaperSize()) {
            m_paper->setCurrentIndex(i);
            break;
        }
    }
    (m_ctrl->Orientation() != 0 ? m_landscape : m_portrait)->setChecked(true);
    DrawPage(GetCurrentPage(), true);
}

void CPhotoPrintDlg::OnPrint()
{
    if (m_printing || !m_bound)
        return;
    // Taken before the system dialog, only to open it with the paper and orientation chosen here;
    // DrawPage reads the controls again afterwards.
    const PhotoPrintSettings settings = Settings();
    m_ctrl->SetPaperSize(settings.paperCode);
    m_ctrl->SetOrientation(settings.orientation);
    if (!m_ctrl->PrintDialog(CPrintCtrl::kPrintDialog))
        return;
    // The system dialog may have changed paper or orientation: print as it says.
    for (int i = 0; i < m_papers.size(); ++i) {
        if (m_papers[i].code == m_ctrl->PaperSize())
            m_paper->setCurrentIndex(i);
    }
    (m_ctrl->Orientation() != 0 ? m_landscape : m_portrait)->setChecked(true);
    // Closes the dialog only after a completed print; otherwise it stays open with the settings
    // kept.
    if (DrawPage(0, false))
        accept();
}

void CPhotoPrintDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timer)
        OnPreviewTimer();
}

void CPhotoPrintDlg::reject()
{
    // During a print the timer is left running, so the preview can go on if the dialog stays open.
    // Zeroing the id makes a repeated call skip killTimer.
    if (!m_printing && m_timer) {
        killTimer(m_timer);
        m_timer = 0;
    }
    CPrintDialogBase::reject();
}

void CPhotoPrintDlg::keyPressEvent(QKeyEvent* event)
{
    // Enter does not print.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    // Other keys keep QDialog's handling, so Escape still leads to reject.
    QDialog::keyPressEvent(event);
}

void CPhotoPrintDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DialogBackground background;
    // Equal colours at top and bottom give an even background.
    background.top = g_crSkin1;
    background.bottom = g_crSkin1;
    background.bandHeight = kPrintHeaderHeight;
    background.title = kPrintTitle;
    // In a dialog 600 high this is y = 548, just above the button row at 556.
    background.etchedFromBottom = 52;
    background.Paint(this, &painter);
}
