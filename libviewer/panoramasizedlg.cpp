/*
 * Lets the user zoom, crop and resize one picture and then writes it to a chosen file.
 * OnInitDialog builds the controls and loads m_strTempPath, which therefore has to be set before
 * the page runs. All commands share m_bitmap: a crop changes it in place and ShowSize copies its
 * new size into the two edits, while a typed size takes effect on a separate bitmap in OnFinish.
 * If loading fails, m_view stays null and m_bitmap empty, and the command handlers test for that
 * before they act.
 */
#include "panoramasizedlg.h"

#include "appmsgbox.h"
#include "cimagewnd.h"
#include "imagehelpers.h"
#include "panoramarules.h"
#include "qzpushbutton.h"
#include "qztoolbutton.h"
#include "settingkeys.h"
#include "settings.h"
#include "winhelpers.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

using namespace PanoramaRules;

namespace {

const QString kPanoramaSizeCaption = QStringLiteral("パノラマ作成");
constexpr COLORREF kSizeToolBack = 0xA0B4E2;

QString DefaultChooser(QWidget* owner, const QString& folder)
{
    // The page asks before it overwrites, once the extension is on the name.
    return QFileDialog::getSaveFileName(
        owner, QStringLiteral("パノラマ写真を保存するファイル名を入力して下さい"), folder,
        QStringLiteral("JPEGファイル (*.jpg)"), nullptr, QFileDialog::DontConfirmOverwrite);
}

} // namespace

CPanoramaSizeDlg::CPanoramaSizeDlg(QWidget* parent) : CPanoramaPage(QStringLiteral("写真サイズ確認"), parent)
{
    // A replaceable function, so a caller can swap the file dialog for its own before the page
    // runs.
    m_chooseSavePath = DefaultChooser;
    resize(700, 520);
    m_background.etchedFromBottom = 42;
}

CPanoramaSizeDlg::~CPanoramaSizeDlg() = default;

bool CPanoramaSizeDlg::OnInitDialog()
{
    // A second call must not build the controls and connections again.
    if (m_initialised)
        return true;
    m_initialised = true;
    auto tool = [this](const QString& caption, bool framed) {
        auto* b = new QZToolButton(this);
        b->Create(caption, QRect(0, 0, 60, 24), this, 0);
        SetupToolButton(b, kSizeToolBack, g_crSkin5, framed, 1, 0xFFFFFF, 0x98D7FF);
        return b;
    };
    m_instruction = new QLabel(QStringLiteral("保存する写真のサイズと切り抜きを行って下さい。"), this);
    auto* sizeLabel = new QLabel(QStringLiteral("保存する\n写真サイズ"), this);
    auto* times = new QLabel(QStringLiteral("×"), this);
    m_editWidth = new QLineEdit(this);
    m_editHeight = new QLineEdit(this);
    for (QLineEdit* e : {m_editWidth, m_editHeight}) {
        e->setValidator(new QIntValidator(0, 9999, e));
        e->setMaxLength(4);
        e->setFixedWidth(60);
    }
    m_keepRatio = new QCheckBox(QStringLiteral("縦横比を固定"), this);
    m_keepRatio->setChecked(true);
    m_btnZoomIn = tool(QStringLiteral("拡大表示"), false);
    m_btnZoomOut = tool(QStringLiteral("縮小表示"), false);
    m_btnFit = tool(QStringLiteral("画面の大きさに合わせる"), false);
    m_btnFit->resize(150, 24);
    m_btnCrop = tool(QStringLiteral("切り抜き"), true);
    m_btnCrop->setToolTip(QStringLiteral("写真のサイズを指定の範囲で切り取り"));
    m_btnCropCancel = tool(QStringLiteral("解除"), true);
    m_btnCropCancel->EnableButton(0);
    m_btnBack = MakeSkinnedButton(this, QStringLiteral("戻る(&B)"), 4);
    m_btnFinish = MakeSkinnedButton(this, QStringLiteral("完了(&N)"), 0);
    m_btnCancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 2);

    m_instruction->setGeometry(14, 44, 400, 20);
    sizeLabel->setGeometry(14, height() - 84, 70, 34);
    m_editWidth->move(90, height() - 80);
    times->setGeometry(154, height() - 80, 16, 24);
    m_editHeight->move(172, height() - 80);
    m_keepRatio->move(244, height() - 78);

    connect(m_btnZoomIn, &QAbstractButton::clicked, this, [this] { OnZoomIn(); });
    connect(m_btnZoomOut, &QAbstractButton::clicked, this, [this] { OnZoomOut(); });
    connect(m_btnFit, &QAbstractButton::clicked, this, [this] { OnFit(); });
    connect(m_btnCrop, &QAbstractButton::clicked, this, [this] { OnCrop(); });
    connect(m_btnCropCancel, &QAbstractButton::clicked, this, [this] { OnCropCancel(); });
    // textEdited reports typing but not setText, so filling one edit from the other does not come
    // back here as a change.
    connect(m_editWidth, &QLineEdit::textEdited, this, [this] { OnWidthChanged(); });
    connect(m_editHeight, &QLineEdit::textEdited, this, [this] { OnHeightChanged(); });
    connect(m_keepRatio, &QCheckBox::toggled, this, [this] { OnKeepRatio(); });
    connect(m_btnBack, &QAbstractButton::clicked, this, [this] { GoBack(); });
    connect(m_btnFinish, &QAbstractButton::clicked, this, [this] {
        if (OnFinish())
            done(1);
    });
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { done(2); });

    // A result below 1 is an error code. The page still opens in that case, with the picture
    // commands off, so the user can go back or cancel.
    const int result = KitLoadFile(m_strTempPath, &m_bitmap, 24);
    if (result < 1) {
        m_bitmap = KitBitmap();
        AppMsgBox(this, GetImageErrorText(result), kPanoramaSizeCaption, MB_OK | MB_ICONEXCLAMATION);
        EnablePictureCommands();
        resizeEvent(nullptr);
        return true;
    }
    m_view = new CImageWnd(this);
    m_view->CreateWithBitmap(&m_bitmap, QString(), 0, QRect(6, 70, width() - 12, height() - 160), this, 1000);
    m_view->m_clrBack = g_crSkin2;
    m_view->installEventFilter(this);
    m_view->show();
    m_nZoom = 0;
    // The fit replaces the step 0 set above with the step nearest to the fitted percentage; it
    // needs both the picture and the view's size.
    OnFit();
    m_view->setFocus();
    ShowSize();
    EnablePictureCommands();
    resizeEvent(nullptr);
    return true;
}

void CPanoramaSizeDlg::EnablePictureCommands()
{
    // Without a picture only "戻る" and "キャンセル" have anything to act on.
    const BOOL have = !m_bitmap.IsNull();
    for (QZToolButton* b : {m_btnZoomIn, m_btnZoomOut, m_btnFit, m_btnCrop})
        b->EnableButton(have);
    m_btnFinish->EnableButton(have);
    m_editWidth->setEnabled(have);
    m_editHeight->setEnabled(have);
    m_keepRatio->setEnabled(have);
}

// Puts the picture's real size into the edits, replacing what was typed, and takes the ratio anew.
// The guard keeps the two change handlers from acting on these values.
void CPanoramaSizeDlg::ShowSize()
{
    ++m_nGuard;
    m_editWidth->setText(QString::number(m_bitmap.Width()));
    m_editHeight->setText(QString::number(m_bitmap.Height()));
    --m_nGuard;
    // Whole-number division: 1600 x 900 gives 1777. A height of 0 gives 0, which OnWidthChanged
    // takes as no ratio and so does not divide by.
    m_dRatio = m_bitmap.Height() > 0 ? double(qint64(m_bitmap.Width()) * 1000 / m_bitmap.Height()) : 0;
}

void CPanoramaSizeDlg::resizeEvent(QResizeEvent* event)
{
    // OnInitDialog calls this with null to place the controls; there is then no event for the base
    // class.
    if (event)
        QDialog::resizeEvent(event);
    // Resizes can arrive before OnInitDialog. The cancel button is made after the others, so once
    // it exists they all do.
    if (!m_btnCancel)
        return;
    const int y = height() - 34;
    m_btnCancel->move(width() - 6 - m_btnCancel->width(), y);
    m_btnFinish->move(m_btnCancel->x() - 8 - m_btnFinish->width(), y);
    m_btnBack->move(m_btnFinish->x() - 4 - m_btnBack->width(), y);
    // The tool buttons are placed from the right edge leftwards, which is why the list runs in
    // reverse of what is seen.
    int x = width() - 6;
    for (QZToolButton* b : {m_btnCropCancel, m_btnCrop, m_btnFit, m_btnZoomOut, m_btnZoomIn}) {
        x -= b->width();
        b->move(x, 42);
        x -= 4;
    }
    if (m_view)
        m_view->setGeometry(6, 70, width() - 12, height() - 160);
}

void CPanoramaSizeDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Hiding the page before and fitting belong to the first show; a later one keeps the zoom the
    // user chose.
    if (m_bShown)
        return;
    m_bShown = true;
    HidePreviousPage();
    if (m_view)
        OnFit();
}

// Esc drops the crop frame instead of closing the page, and Enter is swallowed. Plus, minus and
// slash act from the keypad and are swallowed from the main keys; other keys go to the base page.
void CPanoramaSizeDlg::keyPressEvent(QKeyEvent* event)
{
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        OnCropCancel();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return;
    case Qt::Key_Plus:
        if (keypad)
            OnZoomIn();
        return;
    case Qt::Key_Minus:
        if (keypad)
            OnZoomOut();
        return;
    case Qt::Key_Slash:
        if (keypad)
            OnFit();
        return;
    default:
        CPanoramaPage::keyPressEvent(event);
    }
}

// A double click inside the crop frame does the same as a second press of the crop button. Outside
// the frame the event goes on to the view.
bool CPanoramaSizeDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::MouseButtonDblClick && m_bCropMode) {
        const QPoint pt = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (m_view->m_tracker.m_rect.contains(pt)) {
            OnCrop();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CPanoramaSizeDlg::OnZoomIn()
{
    if (!m_view || m_nZoom >= 5)
        return;
    ++m_nZoom;
    m_view->SetViewMode(0, 0);
    m_view->SetZoom(SizeZoomPercent(m_nZoom), 1);
}

void CPanoramaSizeDlg::OnZoomOut()
{
    // -4 may still step down to -5, the lowest entry of SizeZoomPercent.
    if (!m_view || m_nZoom < -4)
        return;
    --m_nZoom;
    m_view->SetViewMode(0, 0);
    m_view->SetZoom(SizeZoomPercent(m_nZoom), 1);
}

void CPanoramaSizeDlg::OnFit()
{
    if (!m_view || m_bitmap.IsNull())
        return;
    const int a = FitPercent(QSize(m_bitmap.Width(), m_bitmap.Height()), m_view->size());
    m_view->SetViewMode(0, 0);
    // A very large picture can fit at 0 percent after the whole-number division, so at least 1 is
    // used.
    m_view->SetZoom(std::max(1, a), 1);
    // Zooming goes on from the nearest step: a fit of 60 percent counts as -2, so zooming in next
    // gives step -1, which is 75 percent.
    m_nZoom = StepForPercent(a);
}

// One command with two phases: the first call shows the frame, the next one cuts the picture to
// it. A missing frame or a failed cut returns early and leaves the crop mode on, so the user can
// try again.
void CPanoramaSizeDlg::OnCrop()
{
    if (!m_view)
        return;
    if (!m_bCropMode) {
        m_bCropMode = 1;
        m_view->ShowCropRect(1);
        m_view->ResetCropRect();
        m_btnCropCancel->EnableButton(1);
        return;
    }
    QRect crop;
    if (!m_view->GetCropRect(&crop) || crop.isEmpty())
        return;
    if (KitTrimBitmap(&m_bitmap, KitRectToBitmap(m_bitmap, crop)) < 1)
        return;
    m_bCropMode = 0;
    m_view->ShowCropRect(0);
    // The sizes have to follow the cut picture, otherwise OnFinish would stretch it to the old
    // ones.
    ShowSize();
    m_view->SetBitmap(&m_bitmap, 1);
    m_btnCropCancel->EnableButton(0);
}

void CPanoramaSizeDlg::OnCropCancel()
{
    if (!m_view)
        return;
    m_bCropMode = 0;
    m_view->ShowCropRect(0);
    m_view->update();
    m_btnCropCancel->EnableButton(0);
}

void CPanoramaSizeDlg::OnWidthChanged()
{
    if (m_nGuard || !m_keepRatio->isChecked() || m_dRatio <= 0)
        return;
    const int w = m_editWidth->text().left(13).toInt();
    ++m_nGuard;
    // With 1600 x 900 the ratio is 1777, so a width of 800 gives 800 * 1000 / 1777 = 450 after the
    // fraction is cut off.
    m_editHeight->setText(QString::number(qint64(w * 1000.0 / m_dRatio)));
    --m_nGuard;
}

void CPanoramaSizeDlg::OnHeightChanged()
{
    if (m_nGuard || !m_keepRatio->isChecked())
        return;
    const int h = m_editHeight->text().left(13).toInt();
    ++m_nGuard;
    // The reverse of OnWidthChanged: at a ratio of 2000, a height of 300 gives a width of 600.
    m_editWidth->setText(QString::number(qint64(h * m_dRatio * 0.001)));
    --m_nGuard;
}

void CPanoramaSizeDlg::OnKeepRatio()
{
    // Turning the ratio on keeps the width and recomputes the height; turning it off leaves both
    // as they are.
    if (m_keepRatio->isChecked())
        OnWidthChanged();
}

// Checks the size, asks for the name, then resizes and writes. Each false return keeps the page
// open, with the picture and the typed size still there for another try.
bool CPanoramaSizeDlg::OnFinish()
{
    if (m_bitmap.IsNull())
        return false;
    // An empty edit reads as 0 and is refused below like a typed 0.
    const int w = m_editWidth->text().toInt();
    const int h = m_editHeight->text().toInt();
    if (w < 1 || h < 1) {
        AppMsgBox(this, QStringLiteral("保存する写真サイズは1以上を入力して下さい。"), kPanoramaSizeCaption,
                  MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    const QString folder = SettingKeys::PanoramaFolder.Get();
    const QString chosen = m_chooseSavePath(this, folder);
    if (chosen.isEmpty())
        return false;
    // The extension comes first, so the overwrite question is about the file that will really be
    // written.
    const QString path = SavePath(chosen);
    if (QFileInfo::exists(path) &&
        AppMsgBox(
            this,
            QStringLiteral("%1 は既に存在します。\n上書きしますか？").arg(QDir::toNativeSeparators(path)),
            kPanoramaSizeCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    // The folder is remembered before the write, so it is kept even when saving fails.
    SettingKeys::PanoramaFolder.Set(QFileInfo(path).absolutePath() + QLatin1Char('/'));

    // The resize gets this local bitmap and not m_bitmap, and is left out when the size is
    // unchanged.
    KitBitmap out = m_bitmap;
    if (w != out.Width() || h != out.Height()) {
        const int resized = KitResizeBitmap(&out, w, h, KitResize::Quality);
        if (resized < 1) {
            // Too large for the imaging layer: its own reason.
            AppMsgBox(this, GetImageErrorText(resized), kPanoramaSizeCaption, MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
    }
    const int saved = SaveImageFile(path, out, SaveFormat(path), 24, g_appIni.Quarry);
    if (saved < 1) {
        AppMsgBox(this, QStringLiteral("写真の保存に失敗しました。"), kPanoramaSizeCaption,
                  MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Set after a successful write, so a failed try leaves no path behind.
    m_szOutPath = path;
    AppMsgBox(this, QStringLiteral("パノラマ写真を作成しました。"), kPanoramaSizeCaption,
              MB_OK | MB_ICONINFORMATION);
    return true;
}
