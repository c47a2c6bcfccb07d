/*
 * Lets the user choose a device, a file name, a format and a quality, then saves each picture as
 * it comes from the scanner. The constructor builds the controls; OnInitDialog must then find a
 * device before OnNext can acquire anything. OnNext checks the name, resets the counter and the
 * pending list, and runs the scanner, which calls SavePicture for each image. After that a
 * reference drawing is finished, while a photo import goes on to the destination page, whose
 * result decides whether the files are kept, deleted, or deleted with a return to this dialog.
 */
#include "twainimportdlg.h"

#include "appmsgbox.h"
#include "apppaths.h"
#include "codec.h"
#include "dialogbackground.h"
#include "drawhelpers.h"
#include "filehelpers.h"
#include "imagehelpers.h"
#include "importdestdlg.h"
#include "pendingimports.h"
#include "qzcommand.h"
#include "qznumedit.h"
#include "qzpushbutton.h"
#include "qzskinbitmap.h"
#include "qzsliderctrl.h"
#include "sanescanner.h"
#include "settings.h"
#include "texthelpers.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>

namespace {

const QString kTwainCaption = QStringLiteral("写真取込");
const QString kTwainTitle = QStringLiteral("スキャナ・デジタルカメラ(TWAIN･WIA機器)取り込み");
constexpr int kTwainHeaderHeight = 30;
constexpr int kTwainButtonRowHeight = 44;
constexpr int kNameBytes = 50;
constexpr COLORREF kSliderBack = 0xBFD2EA;
constexpr COLORREF kTwainHeaderText = 0x333333;
constexpr int kBitsPerPixel = 24;

// The two arrays run in parallel and are indexed by the format box, so their order must match both
// the Format enum and the entries added to the box. A further format also needs the upper limit 2
// raised wherever an index is clamped.
const int kFormatCodes[] = {KitFormat::Jfif, KitFormat::Png, KitFormat::Bmp};
const char* const kExtensions[] = {".jpg", ".png", ".bmp"};

QLabel* AddLabel(QWidget* parent, const QString& text, const QRect& rect)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(rect);
    return label;
}

} // namespace

CTwainImportDlg::CTwainImportDlg(QWidget* parent) : CModalDialog(parent)
{
    setWindowTitle(QStringLiteral("スキャナ（TWAIN機器）からの取り込み"));
    QFont font;
    MakeFont(&font, QStringLiteral("MS UI Gothic"), 9, false, false);
    setFont(font);
    setFixedSize(440, 290);

    AddLabel(this, QStringLiteral("機器"), QRect(20, 48, 100, 20));
    m_device = new QComboBox(this);
    m_device->setGeometry(130, 46, 290, 24);

    AddLabel(this, QStringLiteral("保存ファイル名"), QRect(20, 84, 100, 20));
    m_name = new QLineEdit(this);
    m_name->setGeometry(130, 82, 290, 24);
    m_name->setMaxLength(kMaxNameChars);
    SetDlgCtrlID(m_name, IDC_NAME);

    AddLabel(this, QStringLiteral("ファイル形式"), QRect(20, 120, 100, 20));
    m_format = new QComboBox(this);
    m_format->setGeometry(130, 118, 150, 24);
    m_format->addItems({QStringLiteral("JPEG"), QStringLiteral("PNG"), QStringLiteral("BMP(無圧縮)")});
    SetDlgCtrlID(m_format, IDC_FORMAT);

    AddLabel(this, QStringLiteral("画質"), QRect(20, 158, 100, 20));
    AddLabel(this, QStringLiteral("低"), QRect(130, 158, 16, 20));
    m_slider = new QZSliderCtrl(this);
    m_slider->Create(&g_skin104, 0, QRect(148, 156, 170, 22), this, IDC_QUALITY_SLIDER);
    m_slider->SetBkColor(kSliderBack);
    m_slider->setRange(0, 100);
    m_slider->setPageStep(10);
    AddLabel(this, QStringLiteral("高"), QRect(322, 158, 16, 20));
    m_qualityEdit = new QZNumEdit(this);
    m_qualityEdit->setGeometry(342, 156, 46, 22);
    m_qualityEdit->SetDecimals(0);
    m_qualityEdit->SetMaxIntLength(3);
    m_qualityEdit->SetGrouping(false);
    SetDlgCtrlID(m_qualityEdit, IDC_QUALITY_EDIT);
    m_spin = new QSpinBox(this);
    // The number field ends at 342 + 46 = 388, where this box begins; at 18 pixels wide it serves
    // as the pair of arrows for that field.
    m_spin->setGeometry(388, 156, 18, 22);
    m_spin->setRange(0, 100);
    m_spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    SetDlgCtrlID(m_spin, IDC_QUALITY_SPIN);

    connect(m_slider, &QSlider::valueChanged, this, [this](int value) { SetQuality(value); });
    connect(m_spin, &QSpinBox::valueChanged, this, [this](int value) { SetQuality(value); });
    connect(m_qualityEdit, &QLineEdit::textChanged, this, [this] {
        if (!m_syncing)
            SetQuality(int(m_qualityEdit->GetValue()));
    });
    connect(m_format, &QComboBox::currentIndexChanged, this, [this](int index) { SetFormat(index); });

    m_next = new QZPushButton(this);
    m_next->Create(&g_skin103, QStringLiteral("次へ(&N)"), 0, QRect(220, 250, 100, 26), this, IDC_NEXT);
    m_cancel = new QZPushButton(this);
    m_cancel->Create(&g_skin103, QStringLiteral("キャンセル"), 0, QRect(328, 250, 100, 26), this, IDC_CANCEL);
    InstallCommandHandler(this, [this](const QZCommandEvent& command) {
        if (command.id() == IDC_NEXT)
            OnNext();
        else if (command.id() == IDC_CANCEL)
            done(IDCANCEL);
        return true;
    });
}

CTwainImportDlg::~CTwainImportDlg() = default;

// A higher position means a lower factor: 0 gives 200, 50 gives (20000 - 9900) / 100 = 101 and 100
// gives 2. The division drops the fraction, so 1 gives 198.
int CTwainImportDlg::QualityFactor(int position)
{
    return (20000 - 198 * qBound(0, position, 100)) / 100;
}

// Reverses QualityFactor: 101 gives 99 * 100 / 198 = 50. A factor outside 2..200 ends at the
// nearer limit, so 0 computes to 101 and is cut to 100.
int CTwainImportDlg::SliderPosition(int qualityFactor)
{
    return qBound(0, (200 - qualityFactor) * 100 / 198, 100);
}

QString CTwainImportDlg::PictureFileName(const QString& basePath, int n, int format)
{
    // Only the number goes through arg(); the base path is joined afterwards, so a "%1" in the
    // user's name stays as typed. Four digits are a minimum: 7 becomes 0007, while 10000 keeps its
    // five.
    return basePath + QStringLiteral("%1").arg(n, 4, 10, QLatin1Char('0')) +
           QLatin1String(kExtensions[qBound(0, format, 2)]);
}

bool CTwainImportDlg::OnInitDialog()
{
    // Kept as a member because OnNext acquires through the same object; it is dropped again when
    // no device is found.
    m_scanner = std::make_unique<CSaneScanner>();
    const QList<CSaneScanner::Device> devices = m_scanner->Devices();
    if (devices.isEmpty()) {
        AppMsgBox(this, QStringLiteral("スキャナ・デジカメ(TWAIN・WIA機器)が接続されていません。"),
                  kTwainCaption, MB_ICONEXCLAMATION);
        m_scanner.reset();
        return false;
    }
    m_device->clear();
    for (const CSaneScanner::Device& device : devices)
        m_device->addItem(device.Label(), device.name);
    setWindowTitle(m_nRefDrawing ? QStringLiteral("参考図取込") : kTwainCaption);
    m_next->setText(m_nRefDrawing ? QStringLiteral("取込(&N)") : QStringLiteral("次へ(&N)"));
    SetQuality(SliderPosition(g_appIni.Quarry));
    m_format->setCurrentIndex(FormatJpeg);
    // Called directly because the box already stands at its first entry after being filled, so
    // setting that index emits no signal.
    SetFormat(FormatJpeg);
    return true;
}

// Each control's change signal leads back here. m_syncing stops these nested calls, so one change
// sets all three controls once.
void CTwainImportDlg::SetQuality(int position)
{
    if (m_syncing)
        return;
    m_syncing = true;
    const int value = qBound(0, position, 100);
    m_slider->setValue(value);
    m_spin->setValue(value);
    // The field is rewritten only when its number differs, to leave the user's typing alone: 150
    // is replaced by 100, while 50 stays as it was typed. An emptied field is filled in any case.
    if (int(m_qualityEdit->GetValue()) != value || m_qualityEdit->text().isEmpty())
        m_qualityEdit->SetValue(value);
    m_syncing = false;
}

// The slider can speak for all three controls because SetQuality keeps them equal.
int CTwainImportDlg::Quality() const
{
    return m_slider->value();
}

// Only the controls are switched; the quality keeps its value and is there again when JPEG is
// chosen once more.
void CTwainImportDlg::SetFormat(int format)
{
    const bool jpeg = format == FormatJpeg;
    m_slider->setEnabled(jpeg);
    m_qualityEdit->setEnabled(jpeg);
    m_spin->setEnabled(jpeg);
}

void CTwainImportDlg::EnableButtons(bool enable)
{
    m_next->EnableButton(enable);
    m_cancel->EnableButton(enable);
}

// Runs once for each scanned image, and its result goes back to the scanner: 1 when saved,
// otherwise the save error, which is below 1.
int CTwainImportDlg::SavePicture(const QImage& image)
{
    const int format = m_format->currentIndex();
    const QString path = PictureFileName(m_szBasePath, m_nCount + 1, format);
    KitBitmap bitmap;
    KitBitmapFromImage(&bitmap, image);
    const int result = KitSaveFile(path, bitmap, kFormatCodes[qBound(0, format, 2)], kBitsPerPixel,
                                   QualityFactor(Quality()));
    if (result < 1) {
        AppMsgBox(this, GetImageErrorText(result), kTwainCaption, MB_ICONEXCLAMATION);
        return result;
    }
    // The path is listed and the counter raised only after a successful save, so the file numbers
    // have no gaps and m_nCount equals the number of pictures saved.
    g_pendingImports.append(path);
    ++m_nCount;
    return 1;
}

void CTwainImportDlg::DeletePendingFiles()
{
    // Only the files go; the list keeps its entries until OnNext clears it for the next
    // acquisition.
    for (const QString& file : std::as_const(g_pendingImports))
        ForceDeleteFile(file);
}

void CTwainImportDlg::OnNext()
{
    // The field takes 40 characters, but the name is limited to 50 Shift-JIS bytes, which is 25
    // full-width characters. Trimming comes after the cut, so a blank left at the new end goes
    // too, and a name of blanks counts as empty.
    const QString name = Sjis::Truncate(m_name->text(), kNameBytes).trimmed();
    if (name.isEmpty()) {
        AppMsgBox(this, QStringLiteral("保存するファイル名を入力して下さい。"), kTwainCaption,
                  MB_ICONEXCLAMATION);
        m_name->setFocus();
        return;
    }
    if (name.contains(QLatin1Char('\'')) || !IsValidFileName(name)) {
        AppMsgBox(this,
                  QStringLiteral("ライブラリ名には以下の文字は使用できません。\n\\ / : . , ; ? \" < > | '"),
                  kTwainCaption, MB_ICONEXCLAMATION);
        m_name->setFocus();
        return;
    }
    const QString workFolder = AppPaths::WorkDir();
    CreateFolderTree(workFolder);
    // Joined without a separator, so the work folder's path has to end with one.
    m_szBasePath = workFolder + name;
    if (!m_scanner || m_device->currentIndex() < 0)
        return;

    m_nCount = 0;
    // Cleared only once the name and the device have passed, so a rejected input leaves the former
    // list as it was. From here on the list holds this acquisition's files alone.
    g_pendingImports.clear();
    // Neither button can be clicked while the scanner is at work, so no second acquisition starts
    // and the dialog is not cancelled under it.
    EnableButtons(false);
    const int result = m_scanner->Acquire(
        m_device->currentData().toString(), [this](const QImage& image) { return SavePicture(image); },
        m_deviceOptions);
    EnableButtons(true);
    // Without a usable result the dialog stays open for another try. A message appears only for -1
    // with an error text from the scanner; a failed save has already shown its own in SavePicture.
    if (result <= 0 || m_nCount == 0) {
        if (result == -1 && !m_scanner->LastError().isEmpty())
            AppMsgBox(this, m_scanner->LastError(), kTwainCaption, MB_ICONEXCLAMATION);
        return;
    }
    // A reference drawing needs no destination page; the caller finds the files in
    // g_pendingImports.
    if (m_nRefDrawing) {
        done(IDOK);
        return;
    }
    CImportDestDlg page(this);
    page.m_nSourceKind = CImportDestDlg::SourceScanner;
    page.m_szStartFolder = m_szStartFolder;
    // Assigned only when set, so that otherwise the page keeps its own default store.
    if (m_pStore)
        page.m_pStore = m_pStore;
    const int pageResult = RunDestinationPage(&page);
    if (pageResult == IDOK) {
        done(IDOK);
        return;
    }
    // Reached for every result but OK: the pictures have not been placed, so their files are
    // removed. Cancel then closes this dialog too, while any other result shows it again for a new
    // acquisition.
    DeletePendingFiles();
    if (pageResult == IDCANCEL) {
        done(IDCANCEL);
        return;
    }
    show();
}

// Virtual, so a subclass can supply the page's result without running it modally.
int CTwainImportDlg::RunDestinationPage(CImportDestDlg* page)
{
    return page->DoModal();
}

void CTwainImportDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintDialogFrame(this, &painter, kTwainHeaderHeight, kTwainButtonRowHeight, kTwainTitle,
                     kTwainHeaderText);
}
