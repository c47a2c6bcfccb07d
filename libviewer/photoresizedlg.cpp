/*
 * Takes one photo at a time from a list through loading, optional cropping, resizing and saving,
 * with the list and the current index used from the base class. LoadPhoto fills the bitmap, the
 * file info, both edits and the aspect together, and ShowPhoto then hands the bitmap to the view.
 * The edits keep each other in proportion through m_aspect, while m_guard silences the signals of
 * values the code writes itself. A single save moves on through GoNext, the batch loop steps by
 * itself, and both record what they wrote before the index changes.
 */
#include "photoresizedlg.h"

#include "appmsgbox.h"
#include "cimagewnd.h"
#include "colorref.h"
#include "dialogbackground.h"
#include "filehelpers.h"
#include "imagehelpers.h"
#include "numbers.h"
#include "photoeditrules.h"
#include "qznumedit.h"
#include "qzpushbutton.h"
#include "settings.h"
#include "texthelpers.h"
#include "viewerrules.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kResizeCaption = QStringLiteral("写真サイズ変更");
const QString kLoadCaption = QStringLiteral("サイズ変更");
constexpr int kCropShare = 80; // the first crop frame: this percentage of the view, centred

} // namespace

// The save-as question is held in a replaceable function. If it is ever emptied, OnResizeNext
// takes that as a cancelled choice and writes nothing.
CPhotoResizeDlg::CPhotoResizeDlg(QWidget* parent)
    : CPhotoListDlg(SettingKeys::kPhotoResize, QSize(580, 400), parent)
{
    m_chooseSavePath = ChooseSaveAsFile;
    setWindowTitle(kResizeCaption);
    resize(820, 620);
}

CPhotoResizeDlg::~CPhotoResizeDlg() = default;

void CPhotoResizeDlg::BuildControls()
{
    auto* widthLabel = new QLabel(QStringLiteral("幅(&W)"), this);
    auto* heightLabel = new QLabel(QStringLiteral("高さ(&H)"), this);
    m_editWidth = new QZNumEdit(this);
    m_editHeight = new QZNumEdit(this);
    // Four digits without sign or decimals limit typing to 0 to 9999. Grouping is off so that the
    // text stays plain digits, which TypedWidth and TypedHeight read back with ParseInt.
    for (QZNumEdit* edit : {m_editWidth, m_editHeight}) {
        edit->SetDecimals(0);
        edit->SetMaxIntLength(4);
        edit->SetGrouping(false);
        edit->SetAllowNegative(false);
        edit->setFixedWidth(70);
    }
    widthLabel->setBuddy(m_editWidth);
    heightLabel->setBuddy(m_editHeight);
    m_lock = new QCheckBox(QStringLiteral("縦横比を固定"), this);
    // Checked before the signals are connected below, so this does not run OnLockToggled while
    // there is no photo and m_aspect is still 0.
    m_lock->setChecked(true);
    const ZoomButtons zoom = MakeZoomButtons();
    m_btnCrop = new QToolButton(this);
    m_btnCrop->setText(QStringLiteral("切り抜き"));
    m_btnCrop->setIcon(EditIcon(IconCrop));
    m_btnCrop->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_btnCrop->setToolTip(QStringLiteral("写真のサイズを指定の範囲で切り取り"));
    m_view = new CImageWnd(this);
    // The view gets the address of m_bitmap, which is still empty at this point. ShowPhoto and
    // OnCrop call SetBitmap again whenever the contents have been replaced.
    m_view->CreateWithBitmap(&m_bitmap, QString(), 0, QRect(0, 0, 200, 200), this, 1000);
    m_view->m_clrBack = g_crSkin2;
    // Lets eventFilter see double clicks on the view before the view handles them.
    m_view->installEventFilter(this);
    m_btnNext = MakeSkinnedButton(this, QStringLiteral("変更して次へ(&N)"), 0, 130);
    m_btnSkip = MakeSkinnedButton(this, QStringLiteral("スキップ(&S)"), 0, 100);
    m_btnAll = MakeSkinnedButton(this, QStringLiteral("以降全て変換(&A)"), 0, 130);
    m_btnCancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 2, 100);

    auto* top = new QHBoxLayout;
    top->addWidget(widthLabel);
    top->addWidget(m_editWidth);
    top->addSpacing(8);
    top->addWidget(heightLabel);
    top->addWidget(m_editHeight);
    top->addSpacing(8);
    top->addWidget(m_lock);
    top->addStretch();
    top->addWidget(m_btnCrop);
    top->addWidget(zoom.zoomIn);
    top->addWidget(zoom.zoomOut);
    top->addWidget(zoom.fit);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnNext);
    buttons->addWidget(m_btnSkip);
    buttons->addWidget(m_btnAll);
    buttons->addStretch();
    buttons->addWidget(m_btnCancel);
    auto* status = new QHBoxLayout;
    const int widths[4] = {60, 94, 60, 120};
    for (int i = 0; i < 4; ++i) {
        m_status[i] = new QLabel(this);
        m_status[i]->setFrameShape(QFrame::Panel);
        m_status[i]->setFrameShadow(QFrame::Sunken);
        m_status[i]->setMinimumWidth(widths[i]);
        status->addWidget(m_status[i], i == 3 ? 1 : 0);
    }
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(5, 8, 5, 2);
    outer->addLayout(top);
    outer->addWidget(m_view, 1);
    outer->addLayout(buttons);
    outer->addLayout(status);

    connect(m_editWidth, &QLineEdit::textChanged, this, [this] { OnWidthChanged(); });
    connect(m_editHeight, &QLineEdit::textChanged, this, [this] { OnHeightChanged(); });
    connect(m_lock, &QCheckBox::toggled, this, [this] { OnLockToggled(); });
    connect(m_btnCrop, &QAbstractButton::clicked, this, [this] { OnCrop(); });
    connect(m_btnNext, &QAbstractButton::clicked, this, [this] { OnResizeNext(); });
    connect(m_btnSkip, &QAbstractButton::clicked, this, [this] { OnSkip(); });
    connect(m_btnAll, &QAbstractButton::clicked, this, [this] { OnConvertAll(); });
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { done(kCancel); });
    // Alt+N, Alt+S and Alt+A are the buttons' own mnemonics.
}

// On failure the bitmap is left null and m_info still describes the photo before, so m_info may be
// relied on only while m_bitmap is not null. Crop mode is not reset here: it carries over to the
// next photo, and ShowPhoto places a new frame for it.
bool CPhotoResizeDlg::LoadPhoto(const QString& path)
{
    m_bitmap = KitBitmap();
    KitFileInfo info;
    // One result serves both steps: when reading the file info fails, loading is skipped and that
    // same code picks the reason shown in the message.
    int result = KitGetFileInfo(path, &info);
    // A palette picture is resampled in colour and reduced again when it is saved.
    if (result >= 1)
        result = KitLoadFile(path, &m_bitmap, info.flags & KitInfoFlag::Transparency ? 32 : 24);
    if (result < 1) {
        m_bitmap = KitBitmap();
        AppMsgBox(this, ViewerRules::LoadFailureReason(result) + QLatin1Char('\n') + path, kLoadCaption,
                  MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    m_info = info;
    // The edits are written under the guard because m_aspect still belongs to the previous photo
    // here. With the signals active, the lock would recalculate one side with the wrong ratio.
    WriteEdits(m_bitmap.Width(), m_bitmap.Height());
    m_aspect = PhotoEditRules::AspectRatio(m_bitmap.Width(), m_bitmap.Height());
    m_bCropped = false;
    return true;
}

void CPhotoResizeDlg::ShowPhoto()
{
    m_view->SetBitmap(&m_bitmap, 1);
    m_view->SetZoom(ZoomPercent(m_nZoom), 1);
    if (m_bCropMode) {
        // The frame is measured in view pixels, not photo pixels: a view of 600 by 400 gives a
        // frame of 480 by 320, centred at 60, 40.
        QRect frame(0, 0, m_view->width() * kCropShare / 100, m_view->height() * kCropShare / 100);
        frame.moveCenter(m_view->rect().center());
        m_view->m_tracker.m_rect = frame;
        m_view->ShowCropRect(1);
    }
    UpdateTitle();
}

// Puts both numbers in without the lock reacting. Setting the text emits textChanged at once, and
// OnWidthChanged and OnHeightChanged return while m_guard is not 0. It is a counter, so nested use
// does not release it too early.
void CPhotoResizeDlg::WriteEdits(int width, int height)
{
    ++m_guard;
    m_editWidth->SetValue(width);
    m_editHeight->SetValue(height);
    --m_guard;
}

// Leaves the guard alone on purpose, so the lock reacts as it does to typing. With the lock on and
// both sides given, the height is set last, and if that changes its text the width is recalculated
// from it.
void CPhotoResizeDlg::SetTypedSize(int width, int height)
{
    if (width >= 0)
        m_editWidth->setText(QString::number(width));
    if (height >= 0)
        m_editHeight->setText(QString::number(height));
}

void CPhotoResizeDlg::SetAspectLock(bool on)
{
    m_lock->setChecked(on);
}

int CPhotoResizeDlg::TypedWidth() const
{
    return ParseInt(m_editWidth->text());
}

int CPhotoResizeDlg::TypedHeight() const
{
    return ParseInt(m_editHeight->text());
}

QString CPhotoResizeDlg::StatusText(int pane) const
{
    return pane >= 0 && pane < 4 ? m_status[pane]->text() : QString();
}

// Reads the zoom back from the view, so it has to be called after SetZoom, not before.
void CPhotoResizeDlg::UpdateTitle()
{
    const QString name = m_nCurrent < m_paths.size() ? GetPathFileName(m_paths.at(m_nCurrent)) : QString();
    setWindowTitle(QStringLiteral("写真サイズ変更  %1 - %2%").arg(name).arg(m_view->m_nZoom));
    // The index counts from 0 and the display from 1: index 0 of 5 photos shows 1/5.
    m_status[0]->setText(QStringLiteral("%1/%2").arg(m_nCurrent + 1).arg(m_paths.size()));
    // The size is that of the bitmap in memory and follows a crop, while the bit depth is that of
    // the file, not the 24 or 32 bits it was loaded with.
    m_status[1]->setText(
        QStringLiteral("%1×%2×%3b").arg(m_bitmap.Width()).arg(m_bitmap.Height()).arg(m_info.bitsPerPixel));
    // After a crop the size of the file no longer describes the picture on screen, so the pane is
    // left empty.
    m_status[2]->setText(m_bCropped ? QString()
                                    : IntToStrComma(int(BytesToKB(quint32(m_info.fileSize)))) +
                                          QStringLiteral("KB"));
    m_status[3]->setText(name);
}

void CPhotoResizeDlg::OnWidthChanged()
{
    if (m_guard || !m_lock->isChecked())
        return;
    // Only the other edit is written: the one being typed in keeps its text and caret.
    ++m_guard;
    // The ratio comes from the bitmap and not from the two edits, so rounding does not build up
    // while digits are typed. The guard is needed because this write fires OnHeightChanged, which
    // would otherwise rewrite the width being typed.
    m_editHeight->SetValue(PhotoEditRules::LockedHeight(TypedWidth(), m_aspect));
    --m_guard;
}

void CPhotoResizeDlg::OnHeightChanged()
{
    if (m_guard || !m_lock->isChecked())
        return;
    ++m_guard;
    m_editWidth->SetValue(PhotoEditRules::LockedWidth(TypedHeight(), m_aspect));
    --m_guard;
}

// Switching the lock on keeps the width and recalculates the height from it. Switching it off
// changes nothing, since OnWidthChanged returns when the box is not checked.
void CPhotoResizeDlg::OnLockToggled()
{
    OnWidthChanged();
}

// Works in two steps: the first call shows the frame, the second cuts the bitmap to it. Only the
// picture in memory is cut, so the file stays as it is until a save. When no rectangle is
// available or the trim fails, crop mode stays on and the person can try again.
void CPhotoResizeDlg::OnCrop()
{
    if (m_bitmap.IsNull())
        return;
    if (!m_bCropMode) {
        m_bCropMode = true;
        QRect frame(0, 0, m_view->width() * kCropShare / 100, m_view->height() * kCropShare / 100);
        frame.moveCenter(m_view->rect().center());
        m_view->m_tracker.m_rect = frame;
        m_view->ShowCropRect(1);
        return;
    }
    QRect crop;
    if (!m_view->GetCropRect(&crop))
        return;
    if (KitTrimBitmap(&m_bitmap, KitRectToBitmap(m_bitmap, crop)) < 1)
        return;
    m_bCropped = true;
    m_bCropMode = false;
    m_view->ShowCropRect(0);
    // The trimmed bitmap is the new starting point: the edits show its size and the lock uses its
    // proportions. Keeping the old ratio would distort the picture on the next resize.
    WriteEdits(m_bitmap.Width(), m_bitmap.Height());
    m_aspect = PhotoEditRules::AspectRatio(m_bitmap.Width(), m_bitmap.Height());
    m_view->SetBitmap(&m_bitmap, 1);
    UpdateTitle();
}

bool CPhotoResizeDlg::CheckSize(int width, int height)
{
    const PhotoEditRules::SizeCheck check = PhotoEditRules::CheckTypedSize(width, height);
    if (check == PhotoEditRules::SizeOk)
        return true;
    AppMsgBox(this, PhotoEditRules::SizeCheckMessage(check), kResizeCaption, MB_OK | MB_ICONEXCLAMATION);
    return false;
}

void CPhotoResizeDlg::AddResult(const QString& target, bool asNew)
{
    if (asNew) {
        m_newFiles.append(target);
        m_newFileIndex.push_back(m_nCurrent);
    } else {
        m_overwritten.append(target);
        m_overwrittenIndex.push_back(m_nCurrent);
    }
}

// The steps that can be called off come first: size check, question, file choice and refused
// target each return before anything is written, and the same photo stays open.
void CPhotoResizeDlg::OnResizeNext()
{
    if (m_bitmap.IsNull())
        return;
    const int width = TypedWidth(), height = TypedHeight();
    if (!CheckSize(width, height))
        return;
    const int answer = AppMsgBox(this,
                                 QStringLiteral("別ファイル名を付けて保存しますか？\n\n※「いいえ」をクリック"
                                                "すると現在のファイルに上書きします。"),
                                 kResizeCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return;
    const QString photo = m_paths.at(m_nCurrent);
    QString target = photo;
    int format = m_info.format;
    if (answer == IDYES) {
        // Stays -1 unless the chooser sets it, and only a code above 0 replaces the format of the
        // photo.
        int chosenFormat = -1;
        target = m_chooseSavePath ? m_chooseSavePath(this, photo, &chosenFormat) : QString();
        if (target.isEmpty())
            return;
        if (PhotoEditRules::IsRefusedSaveTarget(target, photo, m_projectFolder)) {
            AppMsgBox(this, PhotoEditRules::RefusedSaveTargetMessage(), kResizeCaption,
                      MB_OK | MB_ICONEXCLAMATION);
            return;
        }
        if (chosenFormat > 0)
            format = chosenFormat;
    }
    // Decided by comparing the paths, not by the answer: a person who says yes and then picks the
    // photo's own file has overwritten it, and it goes into that list.
    const bool elsewhere = PhotoEditRules::IsSavedElsewhere(target, photo);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The resize works on a separate bitmap object, so after a failed save the photo can be tried
    // again from m_bitmap at its unreduced size.
    KitBitmap resized = m_bitmap;
    int result = KitResizeBitmap(&resized, width, height, KitResize::Quality);
    if (result >= 1)
        result = PhotoEditRules::SaveEdited(target, resized, format, m_info.bitsPerPixel, g_appIni.Quarry);
    // Restored before the result is looked at, so that the failure message does not appear under
    // the wait cursor.
    QApplication::restoreOverrideCursor();
    if (result < 1) {
        AppMsgBox(this, QStringLiteral("写真の保存に失敗しました。\n") + GetImageErrorText(result),
                  kResizeCaption, MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Must come before GoNext, because AddResult stores m_nCurrent as the index of the photo just
    // saved.
    AddResult(target, elsewhere);
    GoNext();
}

void CPhotoResizeDlg::OnConvertAll()
{
    if (m_bitmap.IsNull())
        return;
    // Read once before the loop, because LoadPhoto overwrites both edits with the size of each
    // photo it loads. Reading them inside the loop would lose the size the person asked for.
    const int width = TypedWidth(), height = TypedHeight();
    if (!CheckSize(width, height))
        return;
    const int answer = AppMsgBox(
        this,
        QStringLiteral("別ファイル名を付けて保存しますか？\n\n※「はい」をクリックすると、ファイル名の後ろに連"
                       "番を付けて保存します。\n「いいえ」をクリックすると現在のファイルに上書きします。"),
        kResizeCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return;
    const bool asNew = answer == IDYES;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Starts with the photo on screen, including a crop made to it; later photos are loaded whole
    // from their files. The typed size is a box passed to BatchSize together with each photo's own
    // size, and the lock plays no part here.
    for (;;) {
        const QString photo = m_paths.at(m_nCurrent);
        const QSize size =
            PhotoEditRules::BatchSize(QSize(width, height), QSize(m_bitmap.Width(), m_bitmap.Height()));
        // A strip of 10000 by 5 brought to a width of 800 would be only 0.4 pixels high, which
        // leaves no picture to save.
        if (size.width() < 1 || size.height() < 1) {
            // A strip too thin for the box: refused, the others go on.
            AppMsgBox(this, QStringLiteral("写真が細長すぎるため、指定のサイズに変換できません。\n") + photo,
                      kResizeCaption, MB_OK | MB_ICONEXCLAMATION);
        } else {
            const QString target = asNew ? PhotoEditRules::NewEditedFilePath(photo) : photo;
            KitBitmap resized = m_bitmap;
            // An empty target means no new name was found. It is turned into a write error, so it
            // takes the same way out as a failed save.
            int result = target.isEmpty()
                             ? KitError::FileWrite
                             : KitResizeBitmap(&resized, size.width(), size.height(), KitResize::Quality);
            if (result >= 1)
                result = PhotoEditRules::SaveEdited(target, resized, m_info.format, m_info.bitsPerPixel,
                                                    g_appIni.Quarry);
            if (result < 1) {
                if (asNew && !target.isEmpty())
                    PhotoEditRules::RemoveEditedFileFolder(target);
                QApplication::restoreOverrideCursor();
                AppMsgBox(this, QStringLiteral("写真の保存に失敗しました。\n") + GetImageErrorText(result),
                          kResizeCaption, MB_OK | MB_ICONEXCLAMATION);
                // The batch loads photos without showing them, so the view may still present an
                // earlier one. The index has not moved, and the failed photo is shown for another
                // attempt; those already converted stay in the result lists.
                ShowPhoto();
                return;
            }
            AddResult(target, asNew);
        }
        // The next photo that loads, or the end.
        ++m_nCurrent;
        if (m_nCurrent >= m_paths.size()) {
            QApplication::restoreOverrideCursor();
            done(kOk);
            return;
        }
        if (!LoadFromCurrent()) {
            QApplication::restoreOverrideCursor();
            done(kCancel);
            return;
        }
    }
}

void CPhotoResizeDlg::OnSkip()
{
    GoNext();
}

// Drops the pixels of the photo. While the bitmap is null, OnCrop, OnResizeNext and OnConvertAll
// return at once.
void CPhotoResizeDlg::LeavePhoto()
{
    m_bitmap = KitBitmap();
}

void CPhotoResizeDlg::OnZoom(int delta)
{
    m_view->SetZoom(StepZoom(delta), 1);
    UpdateTitle();
}

void CPhotoResizeDlg::OnFit()
{
    m_view->SetZoom(FitZoom(QSize(m_bitmap.Width(), m_bitmap.Height()), m_view->size()), 1);
    UpdateTitle();
}

void CPhotoResizeDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorFromRef(g_crSkin2));
}

void CPhotoResizeDlg::resizeEvent(QResizeEvent* event)
{
    CPhotoListDlg::resizeEvent(event);
}

// A double click inside the crop frame does the same as pressing the crop button a second time.
// Outside the frame, or without crop mode, the event goes on to the base class.
bool CPhotoResizeDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::MouseButtonDblClick && m_bCropMode &&
        m_view->m_tracker.m_rect.contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        // Queued so that the crop runs after this mouse event is finished. Run directly, it would
        // replace the view's bitmap and hide the frame while the view is still in the middle of
        // its event.
        QMetaObject::invokeMethod(
            this, [this] { OnCrop(); }, Qt::QueuedConnection);
        return true;
    }
    return CPhotoListDlg::eventFilter(watched, event);
}
