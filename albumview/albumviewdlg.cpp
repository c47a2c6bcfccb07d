/*
 * Turns the pages of the album in g_albumFile and keeps slider, buttons, labels and zoom in step
 * with the spread on screen. The wheel, Page Up and Page Down move the slider, whose valueChanged
 * leads to ShowSpread; the page buttons and the icons on the pages get there through OnCommand.
 * ShowSpread fills the two canvases and then sets the slider to match, with m_bSliderSync holding
 * off the echo. SpreadRules does the page arithmetic. The constructor builds the controls,
 * OnInitDialog reads the page count and shows the cover, and later resizes go through PlaceBook.
 */
#include "albumviewdlg.h"

#include "albumfile.h"
#include "albumicons.h"
#include "albumprintdlg.h"
#include "albumprintjob.h"
#include "appmsgbox.h"
#include "colorref.h"
#include "drawhelpers.h"
#include "keypadkeys.h"
#include "paintalbum.h"
#include "printctrl.h"
#include "qzanchorlayout.h"
#include "qziconbutton.h"
#include "qzprogressctrl.h"
#include "qzsizegrip.h"
#include "qzskinbitmap.h"
#include "qzsliderctrl.h"
#include "qztoolbutton.h"
#include "settingkeys.h"
#include "settings.h"
#include "spreadrules.h"
#include "spreadwnd.h"
#include "waitcursor.h"
#include "winhelpers.h"
#include "zoomscale.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

namespace {

const QString kCoverFont = QStringLiteral("ＭＳ　Ｐゴシック");
constexpr int kHeaderBand = 40;
constexpr int kBookTop = 43;
constexpr int kSideGap = 6;
// A cover text's box is its measured size and this much more, for the frame's insets.
constexpr int kCoverTextPadding = 12;
constexpr int kSmallestLabelPoints = 9;
constexpr unsigned kIconPrev = 140;
constexpr unsigned kIconNext = 141;
constexpr unsigned kWindowIcon = 128;
// The size the dialog is laid out at before the stored rectangle applies.
constexpr int kTemplateWidth = 1000;
constexpr int kTemplateHeight = 720;

// Auto-fill has to be on, or Qt would not paint the palette's Window colour and the dialog's
// gradient would show behind the text.
void SetOpaqueBackground(QLabel* label, COLORREF colour)
{
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, ColorFromRef(colour));
    label->setPalette(palette);
}

} // namespace

// The dialog only borrows g_albumFile, so the album must outlive it; nothing is read from it
// before OnInitDialog.
CAlbumViewDlg::CAlbumViewDlg(QWidget* parent) : CModalDialog(parent), m_pAlbum(&g_albumFile)
{
    setWindowIcon(QIcon(AlbumIconPath(kWindowIcon)));
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setMinimumSize(MinWidth, MinHeight);
    // CreateControls positions the controls by these same two constants, so the dialog takes this
    // size first.
    resize(kTemplateWidth, kTemplateHeight);
    m_iconPrev = QPixmap(AlbumIconPath(kIconPrev));
    m_iconNext = QPixmap(AlbumIconPath(kIconNext));
    CreateControls();
}

// Defaulted here because destroying m_pAnchors needs the full QZAnchorLayout type, which the
// header only forward-declares.
CAlbumViewDlg::~CAlbumViewDlg() = default;

// The controls are children of the dialog or of the book, which delete them, so raw pointers are
// enough. The anchors come last, when the anchored controls already have their places in the
// template-sized dialog.
void CAlbumViewDlg::CreateControls()
{
    struct ToolDef
    {
        int id;
        const char* caption;
        unsigned icon;
        QZToolButton** out;
    };
    const ToolDef tools[] = {{ViewCmd::PrevPage, "前ページ", 173, &m_pPrevButton},
                             {ViewCmd::NextPage, "次ページ", 179, &m_pNextButton},
                             {ViewCmd::Print, "印刷", 135, &m_pPrintButton}};
    int x = 8;
    for (const ToolDef& def : tools) {
        auto* button = new QZToolButton(this);
        button->Create(QString::fromUtf8(def.caption), QRect(x, 3, 96, 34), this, def.id);
        SetupToolButton(button, 0xFFFFFF, 0x755337, 0, 0, 0xFFFFFF, 0x98D7FF, AlbumIconPath(def.icon));
        button->SetIconPos(2);
        button->setObjectName(QStringLiteral("button%1").arg(def.id));
        button->setFocusPolicy(Qt::NoFocus);
        // The id is copied into the lambda because def refers to a local array that is gone by the
        // time of a click.
        connect(button, &QAbstractButton::clicked, this, [this, id = def.id] { OnCommand(id); });
        *def.out = button;
        x += 100;
    }
    m_pPrintButton->move(kTemplateWidth - 8 - 96, 3);
    m_pPrintButton->setEnabled(IsCommandEnabled(ViewCmd::Print));

    m_pSlider = new QZSliderCtrl(this);
    m_pSlider->Create(&g_skin104, 0, QRect(212, 9, 240, QZSliderCtrl::kThickness), this, ViewCmd::Slider);
    m_pSlider->setObjectName(QStringLiteral("slider1014"));
    m_pSlider->SetBkColor(0xFFFFFF);
    m_pSlider->SetThumbRow(3);
    m_pSlider->setPageStep(3);
    m_pSlider->setRange(0, 0);
    m_pSlider->setFocusPolicy(Qt::StrongFocus);
    m_pSlider->installEventFilter(this);
    // Changes by key, drag or wheel arrive here and become a page: position 2 gives page 3.
    // Changes made while m_bSliderSync is set come from the dialog's own code and are ignored.
    connect(m_pSlider, &QSlider::valueChanged, this, [this](int position) {
        if (!m_bSliderSync)
            ShowSpread(SpreadRules::PageOfSliderPosition(position));
    });

    m_pCurrentPage = new QLabel(this);
    m_pCurrentPage->setObjectName(QStringLiteral("label1016"));
    m_pCurrentPage->setGeometry(462, 11, 90, 18);
    m_pCurrentPage->setAlignment(Qt::AlignCenter);
    SetOpaqueBackground(m_pCurrentPage, 0xFFFFFF);

    // The zoom buttons and the page count along the bottom edge.
    const int bottomRow = kTemplateHeight - 30;
    struct IconDef
    {
        int id;
        const char* caption;
        unsigned icon;
    };
    const IconDef icons[] = {{ViewCmd::ZoomIn, "拡大表示", 221},
                             {ViewCmd::ZoomOut, "縮小表示", 219},
                             {ViewCmd::ZoomFit, "画面の大きさに合わせる", 220}};
    x = kSideGap;
    QList<QWidget*> leftBottom;
    for (const IconDef& def : icons) {
        auto* button = new QZIconButton(this);
        button->Create(&g_skin101, QString::fromUtf8(def.caption), QRect(x, bottomRow, 24, 24), this, def.id);
        button->AttachSkin(&g_skin101, 4);
        button->SetBkColor(g_crSkin3);
        button->LoadIcon(AlbumIconPath(def.icon), 16, 16, 0);
        button->setToolTip(QString::fromUtf8(def.caption));
        button->setObjectName(QStringLiteral("button%1").arg(def.id));
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &QAbstractButton::clicked, this, [this, id = def.id] { OnCommand(id); });
        leftBottom.append(button);
        // PlaceBook measures the book's lower limit from this button's top.
        if (def.id == ViewCmd::ZoomFit)
            m_pFitButton = button;
        x += 28;
    }
    m_pPageCount = new QLabel(this);
    m_pPageCount->setObjectName(QStringLiteral("label1144"));
    m_pPageCount->setGeometry(x + 8, bottomRow + 3, 110, 18);
    SetOpaqueBackground(m_pPageCount, g_crSkin3);
    leftBottom.append(m_pPageCount);

    m_pProgress = new QZProgressCtrl(this);
    m_pProgress->Create(&g_skin106, 0, QRect(kTemplateWidth - 20 - 200, bottomRow + 4, 200, 16), this,
                        ViewCmd::Progress);
    m_pProgress->ShowPercent(1);
    m_pProgress->hide();

    m_pBook = new CSpreadWnd(this);
    m_pBook->Create(QRect(kSideGap, kBookTop, kTemplateWidth - 2 * kSideGap, bottomRow - kSideGap - kBookTop),
                    this, 0);
    m_pBook->setObjectName(QStringLiteral("book"));
    m_pBook->installEventFilter(this); // the wheel over the book turns spreads
    for (CPaintAlbum** page : {&m_pLeft, &m_pRight}) {
        auto* canvas = new CPaintAlbum(m_pBook);
        canvas->SetSurround(0, CSpreadWnd::BookColour, CSpreadWnd::BookColour, 0, 0);
        canvas->m_bEditable = 0; // nothing on a page moves in the viewer
        canvas->setFocusPolicy(Qt::NoFocus);
        canvas->SetViewMode(2);
        canvas->hide();
        canvas->installEventFilter(this);
        *page = canvas;
    }
    m_pLeft->setObjectName(QStringLiteral("leftPage"));
    m_pRight->setObjectName(QStringLiteral("rightPage"));
    m_pBook->m_pLeft = m_pLeft;
    m_pBook->m_pRight = m_pRight;

    m_pSizeGrip = new QZSizeGrip(this);
    m_pSizeGrip->Create(this, 0);

    m_pAnchors = std::make_unique<QZAnchorLayout>();
    m_pAnchors->SetParentWnd(this);
    m_pAnchors->AddControl(m_pSizeGrip, ANCHOR_RIGHT | ANCHOR_BOTTOM);
    m_pAnchors->AddControl(m_pProgress, ANCHOR_RIGHT | ANCHOR_BOTTOM);
    m_pAnchors->AddControl(m_pPrintButton, ANCHOR_RIGHT | ANCHOR_TOP);
    for (QWidget* control : leftBottom)
        m_pAnchors->AddControl(control, ANCHOR_LEFT | ANCHOR_BOTTOM);

    // Keypad keys for the zoom; the slider (which keeps the focus) turns pages by its own keys.
    auto* keypad = new CKeypadKeys(this);
    keypad->Add(Qt::Key_Plus, [this] { OnCommand(ViewCmd::ZoomIn); });
    keypad->Add(Qt::Key_Slash, [this] { OnCommand(ViewCmd::ZoomFit); });
    keypad->Add(Qt::Key_Minus, [this] { OnCommand(ViewCmd::ZoomOut); });
}

// A second call does nothing. m_bInitialised also lets resizeEvent start laying out, so it is set
// before RestoreWindowRect can change the window's size.
bool CAlbumViewDlg::OnInitDialog()
{
    if (m_bInitialised)
        return true;
    m_bInitialised = true;
    const AlbumHeader& header = m_pAlbum->Header();
    setWindowTitle(QStringLiteral("工事写真台帳 %1").arg(header.name));
    m_nPageCount = SpreadRules::PageCount(header);
    m_bSliderSync = true;
    m_pSlider->setRange(0, SpreadRules::SliderMaximum(m_nPageCount));
    m_pSlider->setValue(0);
    m_bSliderSync = false;
    m_pBook->m_nPageCount = m_nPageCount;
    RestoreWindowRect(this, SettingKeys::PagewalkWindow);
    // The anchors move the fit button first, because PlaceBook takes the book's height from its
    // position.
    m_pAnchors->Relayout(false);
    PlaceBook();
    // No spread has this number, so ShowSpread does not take the cover for already shown.
    m_nSpread = -1;
    ShowSpread(0);
    m_pSlider->setFocus();
    return true;
}

QString CAlbumViewDlg::PageCountText() const
{
    return m_pPageCount->text();
}

QString CAlbumViewDlg::CurrentPageText() const
{
    return m_pCurrentPage->text();
}

bool CAlbumViewDlg::IsCommandEnabled(int id) const
{
    switch (id) {
    case ViewCmd::NextPage:
        // Before the first spread m_nSpread is -1, and CanTurnForward alone would then allow a
        // turn in an album with pages, as -1 + 1 is below the page count.
        return m_nSpread >= 0 && SpreadRules::CanTurnForward(m_nSpread, m_nPageCount);
    case ViewCmd::PrevPage:
        return SpreadRules::CanTurnBack(m_nSpread);
    case ViewCmd::ZoomIn:
        return m_nZoomStep < ZoomScale::MaxStep;
    case ViewCmd::ZoomOut:
        return m_nZoomStep > ZoomScale::MinStep;
    default:
        return true;
    }
}

// Returns whether the id is a command handled here, not whether it did something: a page turn at
// the end of the book still returns true.
bool CAlbumViewDlg::OnCommand(int id)
{
    switch (id) {
    case ViewCmd::NextPage:
        if (IsCommandEnabled(id))
            ShowSpread(SpreadRules::NextPage(m_nSpread));
        return true;
    case ViewCmd::PrevPage:
        if (IsCommandEnabled(id))
            ShowSpread(SpreadRules::PreviousPage(m_nSpread));
        return true;
    case ViewCmd::ZoomIn:
    case ViewCmd::ZoomOut:
        if (IsCommandEnabled(id))
            ApplyZoomStep(m_nZoomStep + (id == ViewCmd::ZoomIn ? 1 : -1));
        UpdateLabels();
        return true;
    case ViewCmd::ZoomFit:
        FitZoom();
        UpdateLabels();
        return true;
    case ViewCmd::Print:
        OnPrint();
        return true;
    default:
        return false;
    }
}

// The editor's print command without its save first and its re-show after: the viewer never writes, and
// the job leaves the canvases on screen alone. The binding mark goes on the album pages, not the cover.
void CAlbumViewDlg::OnPrint()
{
    CAlbumPrintDlg range(this);
    range.m_nPageCount = m_nPageCount;
    range.m_pPageFooter->setObjectName(QStringLiteral("check1025"));
    if (range.DoModal() != 1)
        return;
    CAlbumPrintJob job(m_pAlbum, PrintCtrl(), this);
    job.TakeChoices(range);
    job.m_bBindingMarkOnCover = false;
    job.m_bBindingMarkOnPages = true;
    if (!job.ChoosePrinter())
        return;
    WaitCursor wait;
    job.RunShowingProgress(m_pProgress);
}

CPrintCtrl* CAlbumViewDlg::PrintCtrl()
{
    if (!m_pPrintCtrl) {
        m_pPrintCtrl = new CPrintCtrl(this);
        m_pPrintCtrl->setObjectName(QStringLiteral("print1212"));
        m_pPrintCtrl->hide();
    }
    return m_pPrintCtrl;
}

// SpreadOfPage maps page 4 to spread 3 and gives -1 outside the album; that, or the spread already
// on screen, leaves everything untouched. Otherwise both canvases are emptied with drawing off,
// then filled with two pages or with the cover, which uses the right canvas only.
void CAlbumViewDlg::ShowSpread(int page)
{
    const int spread = SpreadRules::SpreadOfPage(page, m_nPageCount);
    if (spread < 0 || spread == m_nSpread)
        return;
    WaitCursor wait;
    for (CPaintAlbum* canvas : {m_pLeft, m_pRight}) {
        canvas->EnableDraw(0);
        canvas->RemoveAllObjects();
    }
    QStringList damaged;
    if (spread != 0) {
        const int percent = ShownPercent();
        // Shows the canvas only when its page loads. A number past the last page is normal, since
        // spread 5 of a 5-page album has no page 6, and gives no message. A page within the album
        // that fails is listed in damaged.
        const auto load = [&](CPaintAlbum* canvas, int page) {
            const bool loaded = page <= m_nPageCount && canvas->LoadPage(m_pAlbum, page, 0, 1, percent);
            if (!loaded && page <= m_nPageCount)
                damaged << m_pAlbum->PageDamagedText(page);
            canvas->setVisible(loaded);
        };
        load(m_pLeft, spread);
        load(m_pRight, spread + 1);
        AppMsgBox(this, m_pAlbum->TakePictureProblem());
        m_pLeft->m_hPageIcon = m_iconPrev;
    } else {
        m_pRight->SetBackImage(nullptr, 0, 0, 1, 0);
        // With no page number, DecodeForZoom leaves the cover alone.
        m_pRight->m_nPage = -1;
        AddCoverTexts();
        m_pLeft->hide();
        m_pRight->show();
        m_pLeft->m_hPageIcon = QPixmap();
    }
    m_pPrevButton->setEnabled(SpreadRules::CanTurnBack(spread));
    const bool forward = SpreadRules::CanTurnForward(spread, m_nPageCount);
    m_pRight->m_hPageIcon = forward ? m_iconNext : QPixmap();
    m_pNextButton->setEnabled(forward);

    m_pBook->m_nSpread = spread;
    m_nSpread = spread;
    for (CPaintAlbum* canvas : {m_pLeft, m_pRight})
        canvas->EnableDraw(1);
    // The book's own parts (frames and page edges) lie around the canvases, which have just been painted.
    QRegion around(m_pBook->rect());
    for (CPaintAlbum* canvas : {m_pLeft, m_pRight})
        if (canvas->isVisible())
            around -= QRegion(canvas->geometry().adjusted(2, 2, -2, -2));
    m_pBook->update(around);
    // The slider follows turns made by the buttons or the page icons; the flag keeps valueChanged
    // from calling back into ShowSpread.
    m_bSliderSync = true;
    m_pSlider->setValue(SpreadRules::SliderPosition(spread));
    m_bSliderSync = false;
    UpdateLabels();
    emit spreadShown(spread);
    if (!damaged.isEmpty())
        AppMsgBox(this, damaged.join(QLatin1Char('\n')), QStringLiteral("データ読み込み"), MB_ICONWARNING);
}

void CAlbumViewDlg::AddCoverTexts()
{
    for (const SpreadRules::CoverText& item : SpreadRules::CoverTexts(m_pAlbum->Header())) {
        // A label too long for its column is set smaller rather than running into its value.
        const int room = SpreadRules::CoverLabelRoom(item) - kCoverTextPadding;
        int index = -1;
        // Adds the text, measures it and, if it is too wide, removes it and tries one point
        // smaller. A row label has 140 units less 12 of padding, so 128; it starts at 16 points
        // and is kept at 9 whatever its width. For other texts room is negative and the first try
        // stands. If AddText fails, the text is skipped.
        for (int points = item.points; index < 0; --points) {
            QFont font = AlbumPage::MakeItemFont(kCoverFont, points, false, false, false);
            index = m_pRight->AddText(item.text, item.colour, &font, 0);
            if (index < 0)
                break;
            if (room > 0 && m_pRight->m_objects[size_t(index)].rc.Width() > room &&
                points > kSmallestLabelPoints) {
                m_pRight->RemoveObject(index);
                index = -1;
            }
        }
        if (index < 0)
            continue;
        PaintObject& obj = m_pRight->m_objects[size_t(index)];
        obj.rc = WinRect{item.at.x(), item.at.y(), item.at.x() + obj.rc.Width() + kCoverTextPadding,
                         item.at.y() + obj.rc.Height() + kCoverTextPadding};
        // The corner points are derived from rc and have to be set again when it changes.
        CPaintOwner::RectToCorners(&obj.rc, obj.pts);
    }
}

void CAlbumViewDlg::UpdateLabels()
{
    m_pPageCount->setText(QStringLiteral("全 %1ページ").arg(m_nPageCount));
    m_pCurrentPage->setText(m_nSpread == 0 ? QStringLiteral("表紙")
                                           : QStringLiteral("%1ページ").arg(m_nSpread));
}

// Leaves the fitted view for a fixed step; the clamp covers steps beyond either end. Mode and step
// must be set before DecodeForZoom, which works out the needed size from both.
void CAlbumViewDlg::ApplyZoomStep(int step)
{
    m_nZoomStep = std::clamp(step, ZoomScale::MinStep, ZoomScale::MaxStep);
    for (CPaintAlbum* canvas : {m_pLeft, m_pRight}) {
        canvas->m_nViewMode = 0;
        canvas->SetZoom(ZoomScale::Percent(m_nZoomStep), 0);
        canvas->SetViewMode(0);
    }
    DecodeForZoom();
}

// The nearest step is stored although mode 2 does the scaling, so the next zoom in or out starts
// from about the size on screen.
void CAlbumViewDlg::FitZoom()
{
    m_nZoomStep = ZoomScale::NearestStep(SpreadRules::FitPercent(m_pLeft->size()));
    for (CPaintAlbum* canvas : {m_pLeft, m_pRight})
        canvas->SetViewMode(2);
    DecodeForZoom();
}

// Screen pixels per 100 page units at the present zoom (fit rounded up).
int CAlbumViewDlg::ShownPercent() const
{
    // FitPercent drops the fraction, so one is added to avoid decoding too small. A fit of 57 on a
    // screen with ratio 1.5 gives 58 * 1.5 = 87.
    const int percent = m_pLeft->m_nViewMode == 2 ? SpreadRules::FitPercent(m_pLeft->size()) + 1
                                                  : ZoomScale::Percent(m_nZoomStep);
    return int(std::ceil(percent * devicePixelRatioF()));
}

// The pages' photos are decoded only as large as the zoom shows them: a closer zoom decodes them again.
void CAlbumViewDlg::DecodeForZoom()
{
    const int percent = ShownPercent();
    for (CPaintAlbum* canvas : {m_pLeft, m_pRight}) {
        // Skips the cover, hidden pages and pages already decoded at this percentage or more: a
        // page decoded at 60 is loaded again for 87 but kept for 50. isVisibleTo(this) gives the
        // right answer even before the dialog itself is shown.
        if (canvas->m_nPage < 1 || !canvas->isVisibleTo(this) || canvas->m_nDecodePercent <= 0 ||
            canvas->m_nDecodePercent >= percent)
            continue;
        canvas->EnableDraw(0);
        canvas->LoadPage(m_pAlbum, canvas->m_nPage, 0, 1, percent);
        canvas->EnableDraw(1);
    }
    AppMsgBox(this, m_pAlbum->TakePictureProblem());
}

void CAlbumViewDlg::PlaceBook()
{
    if (!m_pBook || !m_pFitButton)
        return;
    // The area ends 6 pixels above the fit button: with the button at y 690 its height is 690 - 6
    // - 43 = 641.
    const QRect area(kSideGap, kBookTop, width() - 2 * kSideGap, m_pFitButton->y() - kSideGap - kBookTop);
    m_pBook->setGeometry(SpreadRules::FitBook(area));
    // Before the window shows, the book's own resize waits: the pages are placed here at once.
    m_pBook->PlacePages();
    // A new book size changes the fitted percentage, so the step kept for the zoom buttons follows
    // it; a fixed zoom stays as it is.
    if (m_pLeft->m_nViewMode == 2)
        m_nZoomStep = ZoomScale::NearestStep(SpreadRules::FitPercent(m_pLeft->size()));
    DecodeForZoom();
    update();
}

// Finishes the dialog itself with result 2. The base closeEvent relies on reject(), which does
// nothing here, so it could not close the window.
void CAlbumViewDlg::closeEvent(QCloseEvent* event)
{
    SaveWindowRect(this, SettingKeys::PagewalkWindow);
    event->accept();
    QDialog::done(2);
}

void CAlbumViewDlg::reject()
{
    // Esc does not close the window; the close box does.
}

// These keys stop here, because QDialog would use Enter to click a default button and Escape to
// call reject().
void CAlbumViewDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void CAlbumViewDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (!m_bInitialised)
        return;
    m_pAnchors->Relayout(false);
    PlaceBook();
}

void CAlbumViewDlg::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    FillClientGradient(&dc, rect(), g_crSkin1, g_crSkin3, 30, 0);
    DrawHeaderGradient(&dc, QRect(0, 0, width(), kHeaderBand));
}

// Moves the slider, so the wheel takes the same way as a drag, and the slider's range stops it at
// either end. m_nWheelPending carries part notches over to the next event.
void CAlbumViewDlg::wheelEvent(QWheelEvent* event)
{
    const int steps = SpreadRules::WheelSteps(event->angleDelta().y(), &m_nWheelPending);
    if (steps != 0)
        m_pSlider->setValue(m_pSlider->value() + steps);
    event->accept();
}

bool CAlbumViewDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Page Up goes back through the book and Page Down forward (a plain slider has them the other way).
    if (watched == m_pSlider && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_PageUp || key == Qt::Key_PageDown) {
            // The page step is 3 positions, so Page Down on position 2 goes to 5, from pages 3-4
            // to pages 9-10.
            m_pSlider->setValue(m_pSlider->value() +
                                (key == Qt::Key_PageUp ? -1 : 1) * m_pSlider->pageStep());
            return true;
        }
    }
    // Returning true keeps the slider from also moving by its own wheel handling.
    if ((watched == m_pSlider || watched == m_pBook || watched == m_pLeft || watched == m_pRight) &&
        event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    if ((watched == m_pLeft || watched == m_pRight) && event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        auto* canvas = static_cast<CPaintAlbum*>(watched);
        // A null icon means there is no turn on that side, as on the right page of the last
        // spread, so the release is passed on.
        if (mouse->button() == Qt::LeftButton && !canvas->m_hPageIcon.isNull() &&
            canvas->PageIconRect().contains(mouse->position().toPoint())) {
            OnCommand(canvas == m_pRight ? ViewCmd::NextPage : ViewCmd::PrevPage);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
