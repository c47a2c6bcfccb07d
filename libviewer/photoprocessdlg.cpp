/*
 * Lets the user lay clipart, text and dropped pictures over one photo and saves the result as a
 * single picture. OnInitDialog puts the photo on the canvas first and then builds the panels,
 * which work on that same canvas. Selecting a text object on the canvas brings up the text panel
 * with its values. OnOK renders the canvas, asks where to save and writes the file; the dialog
 * closes with kOk only when that succeeded, and m_strSavedPath and m_bSavedElsewhere then hold the
 * result.
 */
#include "photoprocessdlg.h"

#include "appmsgbox.h"
#include "clipparttreedlg.h"
#include "colorref.h"
#include "cpaintowner.h"
#include "dialogbackground.h"
#include "dragorigin.h"
#include "filehelpers.h"
#include "imagehelpers.h"
#include "numbers.h"
#include "photoeditrules.h"
#include "qzpushbutton.h"
#include "qztabctrl.h"
#include "settingkeys.h"
#include "settings.h"
#include "texthelpers.h"
#include "textpaneldlg.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kProcessCaption = QStringLiteral("写真加工");
const QString kSaveCaption = QStringLiteral("写真補正");
constexpr int kProcessHeaderHeight = 34;
constexpr int kRenderQuality = 4;
constexpr int kTextTrackerStyle = 3; // side and corner handles, no turning

// The canvas of the dialog: takes dropped files.
class ProcessCanvas : public CPaintOwner
{
public:
    explicit ProcessCanvas(QWidget* parent) : CPaintOwner(parent) { setAcceptDrops(true); }
    std::function<void(const QStringList&)> onDrop;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        if (event->mimeData()->hasUrls())
            DragOrigin::Accept(event, false); // the picture is read, never moved
    }
    void dragMoveEvent(QDragMoveEvent* event) override { DragOrigin::Accept(event, false); }
    // Only local files are passed on; web addresses are left out, so the list may be empty, which
    // DropFiles refuses.
    void dropEvent(QDropEvent* event) override
    {
        QStringList files;
        for (const QUrl& url : event->mimeData()->urls())
            if (url.isLocalFile())
                files.append(url.toLocalFile());
        if (!DragOrigin::Accept(event, false))
            return;
        if (onDrop)
            onDrop(files);
    }
};

} // namespace

CPhotoProcessDlg::CPhotoProcessDlg(QWidget* parent)
    : CPhotoEditDlg(SettingKeys::kPaint, QSize(640, 480), parent)
{
    // The chooser is kept as a function so that it can be replaced; OnOK treats an empty one as a
    // cancelled choice.
    m_chooseSavePath = ChooseSaveAsFile;
    setWindowTitle(kProcessCaption);
    resize(1000, 700);
}

CPhotoProcessDlg::~CPhotoProcessDlg() = default;

bool CPhotoProcessDlg::OnInitDialog()
{
    if (m_strPath.isEmpty())
        return false;
    // A photo that cannot be read is reported; the dialog never opens on an empty canvas.
    const int result = KitGetFileInfo(m_strPath, &m_info);
    // A result below 1 means failure. The values read here are used again later: the size for the
    // canvas and the zoom, the format and bit depth for saving.
    if (result < 1) {
        AppMsgBox(this, QStringLiteral("写真が読み込めませんでした。\n") + m_strPath, kProcessCaption,
                  MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    auto* canvas = new ProcessCanvas(this);
    m_canvas = canvas;
    m_canvas->m_crBack = g_crSkin2;
    // The canvas takes the photo's own pixel size, which OnFit also measures against.
    m_canvas->m_nPicWidth = m_info.width;
    m_canvas->m_nPicHeight = m_info.height;
    m_canvas->m_nTextStyle = kTextTrackerStyle;
    // The photo goes in before anything else can be added; OnOK looks for its Exif in the first
    // object.
    if (m_canvas->AddImageFile(m_strPath, 1, nullptr, 1, 0) < 0) {
        AppMsgBox(this, QStringLiteral("写真が読み込めませんでした。\n") + m_strPath, kProcessCaption,
                  MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    canvas->onDrop = [this](const QStringList& files) { DropFiles(files); };

    m_tabs = new QZTabCtrl(this);
    m_tabs->InsertItem(TabClipart, QStringLiteral("図形"));
    m_tabs->InsertItem(TabText, QStringLiteral("文字"));
    m_tabs->setTabIcon(TabClipart, EditIcon(IconClipart));
    m_tabs->setTabIcon(TabText, EditIcon(IconText));
    m_panels = new QStackedWidget(this);
    m_clipart = new CClipartTreeDlg(m_canvas, m_panels);
    m_text = new CTextPanelDlg(m_canvas, m_panels);
    // The pages go in in the same order as the tabs, because SelectTab uses one number for both.
    m_panels->addWidget(m_clipart);
    m_panels->addWidget(m_text);

    const ZoomButtons zoom = MakeZoomButtons();
    QToolButton* front = MakeIconButton(IconFront, QStringLiteral("選択の画像を手前へ"));
    QToolButton* back = MakeIconButton(IconBack, QStringLiteral("選択の画像を後ろへ"));
    QToolButton* remove = MakeIconButton(IconDelete, QStringLiteral("選択の画像を削除"));
    m_infoLine = new QLabel(this);
    m_btnOk = MakeSkinnedButton(this, QStringLiteral("O  K"), 0, 100);
    m_btnCancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 2, 100);

    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(m_tabs);
    left->addWidget(m_panels, 1);
    auto* leftBox = new QWidget(this);
    leftBox->setLayout(left);
    leftBox->setFixedWidth(300);
    auto* tools = new QHBoxLayout;
    for (QWidget* w : {zoom.zoomIn, zoom.zoomOut, zoom.fit, front, back, remove})
        tools->addWidget(static_cast<QWidget*>(w));
    tools->addSpacing(10);
    tools->addWidget(m_infoLine, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(m_canvas, 1);
    right->addLayout(tools);
    auto* middle = new QHBoxLayout;
    middle->addWidget(leftBox);
    middle->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_btnOk);
    buttons->addWidget(m_btnCancel);
    auto* outer = new QVBoxLayout(this);
    // The top margin of 42 leaves the 34 pixel header band free, which paintEvent draws.
    outer->setContentsMargins(10, kProcessHeaderHeight + 8, 10, 8);
    outer->addLayout(middle, 1);
    outer->addSpacing(6);
    outer->addLayout(buttons);

    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) { SelectTab(tab); });
    connect(front, &QAbstractButton::clicked, this, [this] { OnOrder(true); });
    connect(back, &QAbstractButton::clicked, this, [this] { OnOrder(false); });
    connect(remove, &QAbstractButton::clicked, this, [this] { OnRemove(); });
    connect(m_canvas, &CPaintOwner::selChanged, this, [this](int index) { OnSelChanged(index); });
    connect(m_btnOk, &QAbstractButton::clicked, this, [this] {
        // A refused, cancelled or failed save leaves the dialog open with the work on the canvas.
        if (OnOK())
            done(kOk);
    });
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { done(kCancel); });
    // On the canvas only: in the text edit these keys edit the text.
    AddCommandKey(
        QKeySequence(Qt::Key_Delete), [this] { OnRemove(); }, m_canvas);
    AddCommandKey(
        QKeySequence(Qt::Key_Home), [this] { OnOrder(true); }, m_canvas);
    AddCommandKey(
        QKeySequence(Qt::Key_End), [this] { OnOrder(false); }, m_canvas);
    // Alt+A and Alt+R are the shown panel's own button mnemonics.

    m_tabs->setCurrentIndex(TabClipart);
    // Called directly as well, because setCurrentIndex sends no signal when the tab is already the
    // current one, and the clipart panel would then not be shown.
    SelectTab(TabClipart);
    OnFit();
    return true;
}

void CPhotoProcessDlg::showEvent(QShowEvent* event)
{
    CPhotoEditDlg::showEvent(event);
    // The canvas has its real size only now.
    QMetaObject::invokeMethod(
        this, [this] { OnFit(); }, Qt::QueuedConnection);
}

void CPhotoProcessDlg::SelectTab(int tab)
{
    // Changing the tab sends currentChanged, which calls this method again; the comparison is what
    // ends that loop, as the tab is already current the second time.
    if (m_tabs->currentIndex() != tab)
        m_tabs->setCurrentIndex(tab);
    m_panels->setCurrentIndex(tab);
    if (tab == TabClipart)
        m_clipart->ShowPanel();
}

QString CPhotoProcessDlg::InfoText() const
{
    return m_infoLine ? m_infoLine->text() : QString();
}

void CPhotoProcessDlg::UpdateInfo()
{
    const QString rest = QStringLiteral("  %1  %2×%3 %4bits %5KB")
                             .arg(GetPathFileName(m_strPath))
                             .arg(m_info.width)
                             .arg(m_info.height)
                             .arg(m_info.bitsPerPixel)
                             .arg(IntToStrComma(int(BytesToKB(quint32(m_info.fileSize)))));
    // View mode 2 is the fitted view, which shows dashes in place of a percentage. Otherwise the
    // line reads like "50%  a.jpg  4000×3000 24bits 2,048KB".
    const QString zoom =
        m_canvas->m_nViewMode == 2 ? QStringLiteral("---") : QStringLiteral("%1%").arg(m_canvas->m_nZoom);
    m_infoLine->setText(zoom + rest);
}

// Leaves the fitted view and moves one step from m_nZoom. As OnFit stored the step nearest its own
// result in the table's terms, zooming after a fit carries on from about the size on screen.
void CPhotoProcessDlg::OnZoom(int delta)
{
    m_canvas->m_nViewMode = 0;
    m_canvas->SetZoom(StepZoom(delta), 1);
    m_canvas->SetViewMode(0);
    UpdateInfo();
}

void CPhotoProcessDlg::OnFit()
{
    m_canvas->SetViewMode(2);
    const WinRect& client = m_canvas->ClientRect();
    // Called for the step it stores in m_nZoom; the returned percentage is not used, since the
    // canvas is already in its fitted mode.
    FitZoom(QSize(m_canvas->m_nPicWidth, m_canvas->m_nPicHeight), QSize(client.Width(), client.Height()));
    UpdateInfo();
}

void CPhotoProcessDlg::OnRemove()
{
    // A negative index means that nothing is selected, and the command does nothing.
    if (m_canvas->m_nSelected < 0)
        return;
    m_canvas->RemoveObject(m_canvas->m_nSelected);
    m_canvas->Redraw(nullptr);
}

void CPhotoProcessDlg::OnOrder(bool toFront)
{
    if (m_canvas->m_nSelected < 0)
        return;
    m_canvas->ChangeZOrder(m_canvas->m_nSelected, toFront);
    m_canvas->Redraw(nullptr);
}

// Takes only the first file: dropping a.jpg and b.jpg adds a.jpg. When the first is not a
// supported picture nothing is added, whatever follows it. False also covers a picture the canvas
// could not add.
bool CPhotoProcessDlg::DropFiles(const QStringList& files)
{
    if (files.isEmpty() || !IsSupportedImageFile(files.first()))
        return false;
    if (m_canvas->AddImageFile(files.first(), 0, nullptr, 0, 0) < 0)
        return false;
    m_canvas->Redraw(nullptr);
    return true;
}

void CPhotoProcessDlg::OnSelChanged(int index)
{
    // The index may be negative when the selection is cleared; the panels then stay as they are.
    if (index < 0 || index >= int(m_canvas->m_objects.size()))
        return;
    const PaintObject& object = m_canvas->m_objects[size_t(index)];
    // Selecting a picture does not change the tab, so the user stays in the panel in use.
    if (object.nKind != PaintObject::kindText)
        return;
    SelectTab(TabText);
    m_text->ShowTextObject(object);
}

// Returns true only after the file has been written. Rendering comes before the question, so the
// user is not asked for a name when there is nothing to save.
bool CPhotoProcessDlg::OnOK()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    KitBitmap rendered;
    const BOOL made = m_canvas->MakeBitmap(&rendered, kRenderQuality, -1);
    // Override cursors stack, so each one set is restored once, and before any message box or
    // return; otherwise the wait cursor would stay.
    QApplication::restoreOverrideCursor();
    if (!made)
        return false; // the canvas has shown its message
    m_canvas->Redraw(nullptr);
    const int answer = AppMsgBox(this,
                                 QStringLiteral("別ファイル名を付けて保存しますか？\n\n※「いいえ」をクリック"
                                                "すると現在のファイルに上書きします。"),
                                 kProcessCaption, MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    // Answering No keeps these two values: the photo's own path and its own format.
    QString target = m_strPath;
    int format = m_info.format;
    if (answer == IDYES) {
        // The chooser may leave this untouched. Only a value above 0 replaces the photo's format
        // further down.
        int chosen = -1;
        target = m_chooseSavePath ? m_chooseSavePath(this, m_strPath, &chosen) : QString();
        if (target.isEmpty())
            return false;
        // The check needs the original path and the project folder, and applies only to a newly
        // chosen name. A refusal returns to the open dialog, where OK can be pressed again.
        if (PhotoEditRules::IsRefusedSaveTarget(target, m_strPath, m_projectFolder)) {
            AppMsgBox(this, PhotoEditRules::RefusedSaveTargetMessage(), kProcessCaption,
                      MB_OK | MB_ICONEXCLAMATION);
            return false;
        }
        if (chosen > 0)
            format = chosen;
    }
    // The photo's own Exif goes with it (a camera JPEG keeps its shooting date).
    const PaintObject& photo = m_canvas->m_objects.front();
    // Only a picture object has an original to take Exif from. The turned state is copied along
    // with the segment so that the two still agree in the saved file.
    if (photo.nKind == PaintObject::kindImage) {
        rendered.SetExifSegment(photo.pOriginal.ExifSegment());
        rendered.SetExifTurned(photo.pOriginal.ExifTurned());
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int result =
        PhotoEditRules::SaveEdited(target, rendered, format, m_info.bitsPerPixel, g_appIni.Quarry);
    QApplication::restoreOverrideCursor();
    // A result below 1 is an error code, which GetImageErrorText turns into the message.
    if (result < 1) {
        AppMsgBox(this, QStringLiteral("写真の保存に失敗しました。\n") + GetImageErrorText(result),
                  kSaveCaption, MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    // Set only after a successful save, so the opener can rely on them when the dialog gives kOk.
    m_strSavedPath = target;
    m_bSavedElsewhere = PhotoEditRules::IsSavedElsewhere(target, m_strPath) ? 1 : 0;
    return true;
}

void CPhotoProcessDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DialogBackground background;
    // Both ends of the background have the same colour, so it is plain. The band uses the same
    // height as the layout's top margin; changing one without the other would put controls over
    // the title.
    background.top = g_crSkin2;
    background.bottom = g_crSkin2;
    background.bandHeight = kProcessHeaderHeight;
    background.title = kProcessCaption;
    background.titleColor = 0;
    background.etchedFromBottom = 38;
    background.Paint(this, &painter);
}
