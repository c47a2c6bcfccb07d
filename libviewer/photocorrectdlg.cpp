/*
 * Takes the user through a list of photos, correcting each one and saving it or skipping it. The
 * edits live in m_work: choosing a kind or moving a slider asks it for a preview, applying turns
 * the choice into a step, and saving renders the steps. m_shownOriginal and m_shownCurrent hold
 * the pictures on screen, and RefreshCorrected has to follow a change in m_work for the view to
 * show it. LayoutViews and UpdateEnables then bring the views and buttons in line. Moving between
 * photos goes through GoNext of the base class.
 */
#include "photocorrectdlg.h"

#include "appmsgbox.h"
#include "cimagewnd.h"
#include "dialogbackground.h"
#include "filehelpers.h"
#include "imagehelpers.h"
#include "photoeditrules.h"
#include "qziconlistbox.h"
#include "qzpushbutton.h"
#include "qztabctrl.h"
#include "settings.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kCorrectCaption = QStringLiteral("写真補正");
constexpr int kCorrectHeaderHeight = 32;
constexpr int kViewGap = 8;        // between the two views side by side
constexpr int kCropStartSize = 64; // the crop frame's first square
// The second slider's start, the middle of its fixed range 0 to 20.
constexpr int kSliderMiddle = 10;

// One row of the kinds list with its texts and slider setup. The maximum and start belong to the
// first slider; the second has a fixed range and start, set in OnKindChanged.
struct KindText
{
    const char* entry;
    const char* explanation;
    const char* label1; // null: slider hidden
    const char* label2;
    int maximum1, start1;
};

// The order is a contract: row i stands for kind CorrectionStep::Auto + i, and the icon list in
// BuildControls follows the same order. A new kind has to go into the same place in all three.
const KindText kKinds[] = {
    {"全自動", "自動で写真の補正を行います。\n適用ボタンをクリックして下さい。", nullptr, nullptr, 0, 0},
    {"ノイズ除去", "写真からノイズを取り除きます。\n適用ボタンをクリックして下さい。", "補正の強さ", nullptr,
     2, 1},
    {"明るさ・コントラスト", "写真の明るさを調整します。", "明るさ", "コントラスト", 20, 10},
    {"色相・彩度", "写真の色相・彩度を調整します。", "色相", "彩度", 20, 10},
    {"切り抜き", "写真を切り抜きます、切り抜きたい\n範囲を選択し適用ボタンを押して下さい。", nullptr, nullptr,
     0, 0},
};

// Turns a kind number back into its table row. A number outside the table gives null, which
// OnKindChanged takes as no choice and answers by hiding the sliders and clearing the text.
const KindText* KindOf(int kind)
{
    const int row = kind - CorrectionStep::Auto;
    return row >= 0 && row < int(std::size(kKinds)) ? &kKinds[row] : nullptr;
}

} // namespace

CPhotoCorrectDlg::CPhotoCorrectDlg(QWidget* parent)
    : CPhotoListDlg(SettingKeys::kPhotoCorrect, QSize(640, 480), parent)
{
    setWindowTitle(kCorrectCaption);
    resize(1000, 700);
}

CPhotoCorrectDlg::~CPhotoCorrectDlg() = default;

// Makes the controls, lays them out and connects them last, so that filling the list and the tabs
// here does not set off handlers that need the whole dialog.
void CPhotoCorrectDlg::BuildControls()
{
    const auto tool = [this](const QString& text, IconKind icon, const QString& tip) {
        auto* b = new QToolButton(this);
        b->setText(text);
        b->setIcon(EditIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // Without a tip of its own a button shows its caption, freed of the & that marks the
        // shortcut letter.
        b->setToolTip(tip.isEmpty() ? QString(text).remove(QLatin1Char('&')) : tip);
        return b;
    };
    m_kinds = new QZIconListBox(this);
    // Same order as kKinds, because row i is added below with the number i.
    for (IconKind icon : {IconAuto, IconNoise, IconBrightness, IconHue, IconCrop})
        m_kindIcons.append(EditIcon(icon).pixmap(16, 16));
    m_kinds->SetImageList(&m_kindIcons);
    m_kinds->m_nItemHeight = 24;
    for (int i = 0; i < int(std::size(kKinds)); ++i)
        m_kinds->AddItem(QString::fromUtf8(kKinds[i].entry), i);
    m_kinds->setCurrentRow(-1);
    // Room for the five rows of 24 plus 6 for the frame, 126 in all; another kind needs a larger
    // factor.
    m_kinds->setFixedHeight(5 * 24 + 6);

    m_group = new QGroupBox(this);
    auto* grid = new QGridLayout(m_group);
    m_label1 = new QLabel(QStringLiteral("補正強度"), m_group);
    m_label2 = new QLabel(QStringLiteral("補正強度"), m_group);
    m_slider1 = new QSlider(Qt::Horizontal, m_group);
    m_slider2 = new QSlider(Qt::Horizontal, m_group);
    m_spin1 = new QSpinBox(m_group);
    m_spin2 = new QSpinBox(m_group);
    grid->addWidget(m_label1, 0, 0, 1, 2);
    grid->addWidget(m_slider1, 1, 0);
    grid->addWidget(m_spin1, 1, 1);
    grid->addWidget(m_label2, 2, 0, 1, 2);
    grid->addWidget(m_slider2, 3, 0);
    grid->addWidget(m_spin2, 3, 1);
    for (QSlider* s : {m_slider1, m_slider2})
        s->setPageStep(2);

    m_explanation = new QLabel(this);
    m_explanation->setAutoFillBackground(true);
    QPalette white = m_explanation->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_explanation->setPalette(white);
    m_explanation->setMinimumHeight(44);
    m_explanation->setWordWrap(true);

    m_btnApply = tool(QStringLiteral("適用(G)"), IconApply, QStringLiteral("指定の内容で編集を適用する"));
    m_btnRotateLeft = tool(QString(), IconRotateLeft, QStringLiteral("写真を左回転"));
    m_btnRotateRight = tool(QString(), IconRotateRight, QStringLiteral("写真を右回転"));
    m_btnReapply = tool(QStringLiteral("前回の内容で補正(&R)"), IconApply, QString());
    m_btnUndo = tool(QString(), IconUndo, QStringLiteral("元に戻す"));
    m_btnReset = tool(QStringLiteral("補正解除"), IconDelete, QStringLiteral("編集の内容を破棄して元に戻す"));

    m_tabs = new QZTabCtrl(this);
    m_tabs->InsertItem(0, QStringLiteral("元写真"));
    m_tabs->InsertItem(1, QStringLiteral("補正後"));
    m_tabs->InsertItem(2, QStringLiteral("並べて表示"));
    m_tabs->setMinimumWidth(300);
    m_viewArea = new QWidget(this);
    m_viewArea->setMinimumSize(200, 150);
    // Both views are given the address of a member bitmap. The dialog refills that member later
    // and tells the view, so the members must stay in place as long as the views do.
    m_viewOriginal = new CImageWnd(m_viewArea);
    m_viewOriginal->CreateWithBitmap(&m_shownOriginal, QString(), 0, QRect(0, 0, 100, 100), m_viewArea,
                                     16002);
    m_viewCorrected = new CImageWnd(m_viewArea);
    m_viewCorrected->CreateWithBitmap(&m_shownCurrent, QString(), 0, QRect(0, 0, 100, 100), m_viewArea,
                                      16001);
    for (CImageWnd* view : {m_viewOriginal, m_viewCorrected}) {
        view->m_clrBack = g_crSkin2;
        view->installEventFilter(this);
    }
    // No crop frame yet; OnKindChanged places the first one when cropping is chosen.
    m_viewCorrected->m_tracker.m_rect = QRect();

    const ZoomButtons zoom = MakeZoomButtons();
    m_info = new QLabel(this);
    m_counter = new QLabel(this);
    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_btnSave = MakeSkinnedButton(this, QStringLiteral("保存して次へ(&N)"), 0, 130);
    m_btnSkip = MakeSkinnedButton(this, QStringLiteral("スキップ(&S)"), 0, 100);
    m_btnCancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 2, 100);

    auto* left = new QVBoxLayout;
    left->addWidget(m_kinds);
    left->addWidget(m_explanation);
    left->addWidget(m_group);
    left->addWidget(m_btnApply);
    auto* rotateRow = new QHBoxLayout;
    rotateRow->addWidget(m_btnRotateLeft);
    rotateRow->addWidget(m_btnRotateRight);
    rotateRow->addStretch();
    rotateRow->addWidget(m_btnUndo);
    left->addLayout(rotateRow);
    left->addWidget(m_btnReapply);
    left->addWidget(m_btnReset);
    left->addStretch();
    auto* leftBox = new QWidget(this);
    leftBox->setLayout(left);
    leftBox->setFixedWidth(210);

    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(m_tabs);
    right->addWidget(m_viewArea, 1);
    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(zoom.zoomIn);
    zoomRow->addWidget(zoom.zoomOut);
    zoomRow->addWidget(zoom.fit);
    zoomRow->addSpacing(12);
    zoomRow->addWidget(m_info, 1);
    zoomRow->addWidget(m_counter);
    right->addLayout(zoomRow);

    auto* middle = new QHBoxLayout;
    middle->addWidget(leftBox);
    middle->addLayout(right, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_progress, 1);
    bottom->addStretch();
    bottom->addWidget(m_btnSave);
    bottom->addWidget(m_btnSkip);
    bottom->addWidget(m_btnCancel);
    auto* outer = new QVBoxLayout(this);
    // The top margin of 38 keeps the controls below the header that paintEvent draws.
    outer->setContentsMargins(10, kCorrectHeaderHeight + 6, 10, 10);
    outer->addLayout(middle, 1);
    outer->addLayout(bottom);

    connect(m_kinds, &QListWidget::currentRowChanged, this, [this](int row) { OnKindChanged(row); });
    // Slider and spin box mirror each other, and the preview hangs on the slider alone. The echo
    // ends because Qt sends valueChanged only for a real change, so one move of either control
    // gives one preview.
    connect(m_slider1, &QSlider::valueChanged, this, [this](int v) {
        if (m_spin1->value() != v)
            m_spin1->setValue(v);
        OnSliderChanged();
    });
    connect(m_slider2, &QSlider::valueChanged, this, [this](int v) {
        if (m_spin2->value() != v)
            m_spin2->setValue(v);
        OnSliderChanged();
    });
    connect(m_spin1, &QSpinBox::valueChanged, this, [this](int v) { m_slider1->setValue(v); });
    connect(m_spin2, &QSpinBox::valueChanged, this, [this](int v) { m_slider2->setValue(v); });
    connect(m_btnApply, &QAbstractButton::clicked, this, [this] { OnApply(); });
    connect(m_btnRotateLeft, &QAbstractButton::clicked, this, [this] { OnRotate(false); });
    connect(m_btnRotateRight, &QAbstractButton::clicked, this, [this] { OnRotate(true); });
    connect(m_btnReapply, &QAbstractButton::clicked, this, [this] { OnReapply(); });
    connect(m_btnUndo, &QAbstractButton::clicked, this, [this] { OnUndo(); });
    connect(m_btnReset, &QAbstractButton::clicked, this, [this] { OnReset(); });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int) { LayoutViews(); });
    connect(m_btnSave, &QAbstractButton::clicked, this, [this] { OnSave(); });
    connect(m_btnSkip, &QAbstractButton::clicked, this, [this] { OnSkip(); });
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { done(kCancel); });
    // Side by side, a scrolled view takes the other along when both pictures have one size.
    for (CImageWnd* view : {m_viewOriginal, m_viewCorrected}) {
        connect(view, &CImageWnd::scrolled, this, [this, view](QPoint scroll) {
            if (m_bSyncing || m_tabs->currentIndex() != TabSideBySide)
                return;
            // The scroll fields are written directly, so the other view is moved without being
            // asked to scroll itself. Pictures of different sizes are left alone, as the same
            // offset would show different places in them.
            CImageWnd* other = view == m_viewOriginal ? m_viewCorrected : m_viewOriginal;
            if (m_shownOriginal.Width() != m_shownCurrent.Width() ||
                m_shownOriginal.Height() != m_shownCurrent.Height())
                return;
            other->m_nScrollX = scroll.x();
            other->m_nScrollY = scroll.y();
            other->update();
        });
    }

    // The apply caption has a plain G without &, so Alt+G has to be set up here.
    AddCommandKey(QKeySequence(Qt::ALT | Qt::Key_G), [this] { OnApply(); });
    AddCommandKey(QKeySequence(Qt::CTRL | Qt::Key_PageUp), [this] { OnRotate(false); });
    AddCommandKey(QKeySequence(Qt::CTRL | Qt::Key_PageDown), [this] { OnRotate(true); });
    AddCommandKey(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { OnUndo(); });
}

void CPhotoCorrectDlg::ShowFirstPhoto()
{
    m_tabs->setCurrentIndex(TabSideBySide);
    m_explanation->clear();
    ShowPhoto();
    // The kinds list starts without a choice: it must not take the first focus, which would choose one.
    m_kinds->setFocusPolicy(Qt::ClickFocus);
    m_viewCorrected->setFocus(Qt::OtherFocusReason);
}

// Reports a load failure itself and returns false; the bitmaps on screen are not touched until
// ShowPhoto.
bool CPhotoCorrectDlg::LoadPhoto(const QString& path)
{
    if (m_work.Load(path) >= 1)
        return true;
    AppMsgBox(this, QStringLiteral("写真が読み込めませんでした。\n") + path, kCorrectCaption,
              MB_OK | MB_ICONEXCLAMATION);
    return false;
}

// Puts the loaded photo on screen. The order matters: bitmaps first, then a plain 100 percent,
// then the kind with its preview and layout, and the fit last, since it measures the view that
// LayoutViews has placed.
void CPhotoCorrectDlg::ShowPhoto()
{
    m_shownOriginal = m_work.OriginalPreview();
    m_shownCurrent = m_work.CurrentPreview();
    setWindowTitle(kCorrectCaption + QLatin1Char(' ') + m_paths.at(m_nCurrent));
    m_viewOriginal->SetBitmap(&m_shownOriginal, 1);
    m_viewCorrected->SetBitmap(&m_shownCurrent, 1);
    m_nZoom = 0;
    ApplyZoom(100);
    // Stays false while the dialog is not visible, which leaves the first fit to resizeEvent.
    m_bFitted = false;
    UpdateInfo();
    // Called by hand, because the list sends no signal when its row stays the same from one photo
    // to the next.
    OnKindChanged(m_kinds->currentRow());
    if (m_viewArea->width() > 0 && isVisible()) {
        OnFit();
        m_bFitted = true;
    }
}

// The counter starts at 1, so index 0 of 12 photos reads 1 / 12. The size is that of the full
// image, not of the preview on screen.
void CPhotoCorrectDlg::UpdateInfo()
{
    m_counter->setText(QStringLiteral("%1 / %2").arg(m_nCurrent + 1).arg(m_paths.size()));
    if (m_work.FullImage().IsNull()) {
        m_info->clear();
        return;
    }
    m_info->setText(QStringLiteral("「%1」 %2×%3  %4bits")
                        .arg(GetPathFileName(m_paths.at(m_nCurrent)))
                        .arg(m_work.FullImage().Width())
                        .arg(m_work.FullImage().Height())
                        .arg(m_work.SourceInfo().bitsPerPixel));
}

int CPhotoCorrectDlg::Slider1() const
{
    return m_slider1->value();
}

int CPhotoCorrectDlg::Slider2() const
{
    return m_slider2->value();
}

// QSlider clips a value to its current range, so the kind has to be chosen before this is called.
// A changed value updates the spin box and the preview through the slider's signal.
void CPhotoCorrectDlg::SetSliders(int p1, int p2)
{
    m_slider1->setValue(p1);
    m_slider2->setValue(p2);
}

// Sets the dialog up for one kind, or for none when row is -1: texts, slider ranges and start
// values, crop frame, layout and a first preview.
void CPhotoCorrectDlg::OnKindChanged(int row)
{
    // A preview that was not applied belongs to the kind being left, so it goes before the new
    // kind is set.
    m_work.DiscardPreview();
    m_nKind = row >= 0 ? row + CorrectionStep::Auto : -1;
    const KindText* kind = KindOf(m_nKind);
    m_explanation->setText(kind ? QString::fromUtf8(kind->explanation) : QString());
    {
        // Without the blockers the new ranges and values would run previews on half-set sliders.
        // As the mirroring is silenced too, slider and spin box are both set here, and the call at
        // the end makes the one preview needed.
        const QSignalBlocker b1(m_slider1), b2(m_slider2), b3(m_spin1), b4(m_spin2);
        const bool show1 = kind && kind->label1;
        const bool show2 = kind && kind->label2;
        m_label1->setVisible(show1);
        m_slider1->setVisible(show1);
        m_spin1->setVisible(show1);
        m_label2->setVisible(show2);
        m_slider2->setVisible(show2);
        m_spin2->setVisible(show2);
        if (show1) {
            m_label1->setText(QString::fromUtf8(kind->label1));
            // Range before value: coming from noise removal with 0 to 2, a start value of 10 would
            // otherwise be clipped to 2.
            m_slider1->setRange(0, kind->maximum1);
            m_spin1->setRange(0, kind->maximum1);
            m_slider1->setValue(kind->start1);
            m_spin1->setValue(kind->start1);
        }
        if (show2) {
            m_label2->setText(QString::fromUtf8(kind->label2));
            m_slider2->setRange(0, 20);
            m_spin2->setRange(0, 20);
            m_slider2->setValue(kSliderMiddle);
            m_spin2->setValue(kSliderMiddle);
        }
    }
    m_bCrop = m_nKind == CorrectionStep::Crop;
    // The first frame is a 64 x 64 square in the middle of the view, cut to the view's edges: in a
    // view only 40 high it is 40 high.
    if (m_bCrop) {
        const QRect client = m_viewCorrected->rect();
        QRect square(0, 0, kCropStartSize, kCropStartSize);
        square.moveCenter(client.center());
        m_viewCorrected->m_tracker.m_rect = square.intersected(client);
    }
    LayoutViews();
    UpdateEnables();
    OnSliderChanged();
}

void CPhotoCorrectDlg::OnSliderChanged()
{
    // A hidden slider still holds the value it last had, and that value is passed along as well.
    m_work.Preview(m_nKind, Slider1(), Slider2());
    RefreshCorrected();
}

void CPhotoCorrectDlg::RefreshCorrected()
{
    // Compared before the assignment below, which would make both sides equal. A picture of the
    // same size just needs a repaint, so scrolling and zoom stay put while a slider is dragged; a
    // new size has to be announced through SetBitmap.
    const bool sameSize = m_shownCurrent.Width() == m_work.CurrentPreview().Width() &&
                          m_shownCurrent.Height() == m_work.CurrentPreview().Height();
    m_shownCurrent = m_work.CurrentPreview();
    if (sameSize) {
        m_viewCorrected->update();
    } else {
        m_viewCorrected->SetBitmap(&m_shownCurrent, 1);
    }
}

// Makes the current choice a step of m_work. Cropping takes its rectangle from the corrected view,
// the other kinds take the slider values, and with no kind chosen nothing happens. A refused step
// returns before the views are touched.
void CPhotoCorrectDlg::OnApply()
{
    // The shortcut and the double click get here without going through the button, so its state is
    // checked again.
    if (!m_btnApply->isEnabled() || m_work.OriginalPreview().IsNull())
        return;
    if (m_nKind == CorrectionStep::Crop) {
        QRect crop;
        if (!m_viewCorrected->GetCropRect(&crop))
            return;
        if (!m_work.ApplyCrop(crop))
            return;
        RefreshCorrected();
        // The old frame was drawn for the picture before the cut, so it starts afresh on the
        // smaller one.
        m_viewCorrected->ResetCropRect();
    } else if (m_nKind >= CorrectionStep::Auto && m_nKind <= CorrectionStep::HueSaturation) {
        if (!m_work.Apply(m_nKind, Slider1(), Slider2()))
            return;
        RefreshCorrected();
    } else {
        return;
    }
    LayoutViews();
    UpdateEnables();
}

// A rotation is made at once and needs no chosen kind.
void CPhotoCorrectDlg::OnRotate(bool right)
{
    if (!m_work.Rotate(right))
        return;
    RefreshCorrected();
    // A quarter turn swaps width and height, so a frame drawn before it no longer fits the
    // picture.
    if (m_bCrop)
        m_viewCorrected->ResetCropRect();
    LayoutViews();
    UpdateEnables();
}

void CPhotoCorrectDlg::OnUndo()
{
    // Ctrl+Z works even when the button is disabled; a refused undo ends here without a redraw.
    if (!m_work.Undo())
        return;
    RefreshCorrected();
    LayoutViews();
    UpdateEnables();
}

void CPhotoCorrectDlg::OnReset()
{
    if (m_work.StepCount() == 0)
        return;
    if (AppMsgBox(this, QStringLiteral("今までの補正内容を破棄して元写真に戻しますか？"), kCorrectCaption,
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    m_work.Reset();
    RefreshCorrected();
    LayoutViews();
    UpdateEnables();
}

// Repeats on this photo the steps that OnSave kept from the last saved one. The list is empty
// until a photo has been saved.
void CPhotoCorrectDlg::OnReapply()
{
    if (m_previousSteps.empty())
        return;
    m_work.Reapply(m_previousSteps);
    RefreshCorrected();
    LayoutViews();
    UpdateEnables();
}

// Without steps this just moves on. Otherwise the user picks a new file or the present one, the
// steps are rendered and written, and the dialog goes on to the next photo. Cancelling or a
// failure stays on this photo with its steps intact.
void CPhotoCorrectDlg::OnSave()
{
    if (m_work.StepCount() == 0) {
        GoNext();
        return;
    }
    const int answer = AppMsgBox(this,
                                 QStringLiteral("新しく別のファイルに保存しますか？\n\n※「いいえ」をクリック"
                                                "すると現在のファイルに上書きします。"),
                                 kCorrectCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return;
    const QString photo = m_paths.at(m_nCurrent);
    const bool asNew = answer == IDYES;
    const QString target = asNew ? PhotoEditRules::NewEditedFilePath(photo) : photo;
    // Starts as a failure, so an empty target skips the rendering and ends in the error message
    // below.
    int result = KitError::FileWrite;
    if (!target.isEmpty()) {
        // Qt stacks override cursors, so this one must be taken off again on success and failure
        // alike. That is why a failed render skips the write instead of returning from the middle.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_progress->setRange(0, m_work.StepCount() + 1);
        m_progress->setValue(0);
        m_progress->show();
        KitBitmap rendered;
        result = m_work.Render(&rendered, [this](int step) { m_progress->setValue(step); });
        if (result >= 1)
            result = PhotoEditRules::SaveEdited(target, rendered, m_work.SourceInfo().format,
                                                m_work.SourceInfo().bitsPerPixel, g_appIni.Quarry);
        m_progress->hide();
        QApplication::restoreOverrideCursor();
    }
    if (result < 1) {
        // Runs for the new-file answer alone, so the path of the user's own photo is not handed to
        // the removal.
        if (asNew && !target.isEmpty())
            PhotoEditRules::RemoveEditedFileFolder(target);
        AppMsgBox(this, QStringLiteral("写真の保存に失敗しました。\n") + GetImageErrorText(result),
                  kCorrectCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Path and index are added together: entry k of one list belongs to entry k of the other, and
    // both lists of a pair must grow in step.
    if (asNew) {
        m_newFiles.append(target);
        m_newFileIndex.push_back(m_nCurrent);
    } else {
        m_overwritten.append(target);
        m_overwrittenIndex.push_back(m_nCurrent);
    }
    // Copied while m_work still has the steps, because LeavePhoto clears it.
    m_previousSteps = m_work.Steps();
    GoNext();
}

void CPhotoCorrectDlg::OnSkip()
{
    // The question appears only when there are steps to lose.
    if (m_work.StepCount() > 0 &&
        AppMsgBox(this, QStringLiteral("補正内容を破棄して、次の写真に移りますか？"), kCorrectCaption,
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    GoNext();
}

// Lets go of the photo's bitmaps and choices. ShowPhoto later calls OnKindChanged, which brings
// the sliders, texts and crop flag in line with the empty choice.
void CPhotoCorrectDlg::LeavePhoto()
{
    m_work.Clear();
    m_shownOriginal = KitBitmap();
    m_shownCurrent = KitBitmap();
    m_nZoom = 0;
    {
        // Clearing the row would otherwise run OnKindChanged and ask the emptied m_work for a
        // preview. With the signal blocked, m_nKind has to be reset by hand.
        const QSignalBlocker blocker(m_kinds);
        m_kinds->setCurrentRow(-1);
        m_kinds->clearSelection();
    }
    m_nKind = -1;
}

void CPhotoCorrectDlg::UpdateEnables()
{
    const bool steps = m_work.StepCount() > 0;
    m_btnReset->setEnabled(steps);
    m_btnUndo->setEnabled(steps);
    m_btnSave->setEnabled(steps);
    m_btnReapply->setEnabled(!m_previousSteps.empty());
    // Applying needs a chosen kind and a tab on which the corrected picture can be seen.
    m_btnApply->setEnabled(m_tabs->currentIndex() != TabOriginal && m_nKind >= 0);
}

void CPhotoCorrectDlg::SelectTab(int tab)
{
    m_tabs->setCurrentIndex(tab);
}

void CPhotoCorrectDlg::LayoutViews()
{
    // A resize can come before BuildControls has made the tabs and views.
    if (!m_tabs)
        return;
    const QRect area = m_viewArea->rect();
    const int tab = m_tabs->currentIndex();
    const bool sameSize = m_shownOriginal.Width() == m_shownCurrent.Width() &&
                          m_shownOriginal.Height() == m_shownCurrent.Height();
    // Noted before the switch changes what is visible, for the scroll hand-over below. Side by
    // side, the corrected view counts as the one shown.
    CImageWnd* wasShown = m_viewCorrected->isVisible() ? m_viewCorrected : m_viewOriginal;
    switch (tab) {
    case TabOriginal:
        m_viewOriginal->setGeometry(area);
        m_viewOriginal->show();
        m_viewCorrected->hide();
        m_viewCorrected->ShowCropRect(0);
        break;
    case TabCorrected:
        m_viewCorrected->setGeometry(area);
        m_viewCorrected->show();
        m_viewOriginal->hide();
        m_viewCorrected->ShowCropRect(m_bCrop);
        break;
    default: {
        // An area 800 wide has its centre at 400: the original takes 0 to 392, the corrected view
        // starts at 408 and is 392 wide. The lower limit of 1 keeps a very narrow area from giving
        // a width of zero or less.
        const int centre = area.width() / 2;
        m_viewOriginal->setGeometry(0, 0, std::max(1, centre - kViewGap), area.height());
        m_viewCorrected->setGeometry(centre + kViewGap, 0, std::max(1, area.width() - centre - kViewGap),
                                     area.height());
        m_viewOriginal->show();
        m_viewCorrected->show();
        m_viewCorrected->ShowCropRect(m_bCrop);
        break;
    }
    }
    // Switching between the original and the corrected tab keeps the same part of the photo in
    // sight. After a crop the sizes can differ and the offsets no longer match, so they are left
    // alone.
    if (sameSize) {
        CImageWnd* nowShown = tab == TabOriginal ? m_viewOriginal : m_viewCorrected;
        if (nowShown != wasShown) {
            nowShown->m_nScrollX = wasShown->m_nScrollX;
            nowShown->m_nScrollY = wasShown->m_nScrollY;
        }
    }
    // The sliders act on the corrected picture, which the original tab hides.
    const bool sliders = tab != TabOriginal;
    for (QWidget* w : {static_cast<QWidget*>(m_slider1), static_cast<QWidget*>(m_slider2),
                       static_cast<QWidget*>(m_spin1), static_cast<QWidget*>(m_spin2)})
        w->setEnabled(sliders);
    UpdateEnables();
}

// Both views get the same percentage, so details can be compared at one scale.
void CPhotoCorrectDlg::ApplyZoom(int percent)
{
    m_viewOriginal->SetZoom(percent, 1);
    m_viewCorrected->SetZoom(percent, 1);
}

void CPhotoCorrectDlg::OnZoom(int delta)
{
    ApplyZoom(StepZoom(delta));
}

void CPhotoCorrectDlg::OnFit()
{
    // Measured on the corrected picture and whichever view is visible; the original then follows
    // at the same percentage, even if its own size is different.
    const CImageWnd* view = m_viewCorrected->isVisible() ? m_viewCorrected : m_viewOriginal;
    ApplyZoom(FitZoom(QSize(m_shownCurrent.Width(), m_shownCurrent.Height()), view->size()));
}

void CPhotoCorrectDlg::resizeEvent(QResizeEvent* event)
{
    CPhotoListDlg::resizeEvent(event);
    if (!m_tabs)
        return;
    // The layout has placed the view area only after this event.
    QMetaObject::invokeMethod(
        this,
        [this] {
            LayoutViews();
            // Fits the first time and as long as m_nZoom is 0; at another step a resize leaves the
            // user's zoom as it is.
            if (!m_bFitted || m_nZoom == 0) {
                OnFit();
                m_bFitted = true;
            }
        },
        Qt::QueuedConnection);
}

void CPhotoCorrectDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintDialogFrame(this, &painter, kCorrectHeaderHeight, 0, kCorrectCaption, 0x333333);
}

bool CPhotoCorrectDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Arrow keys never scroll the views here; a double click inside the crop frame applies the crop.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down)
            return true;
    }
    // The type test comes before the cast to QMouseEvent and must stay there. The shown flag
    // matters as well, since the tracker keeps its rectangle while the frame is hidden.
    if (watched == m_viewCorrected && event->type() == QEvent::MouseButtonDblClick && m_bCrop &&
        m_viewCorrected->m_bCropShown &&
        m_viewCorrected->m_tracker.m_rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        // Queued, because applying replaces the view's bitmap and frame, which should wait until
        // the view's own double click has been dealt with.
        QMetaObject::invokeMethod(
            this, [this] { OnApply(); }, Qt::QueuedConnection);
        return true;
    }
    return CPhotoListDlg::eventFilter(watched, event);
}
