/*
 * Builds the album editor window and turns clicks, menus, keys, drops and a timer into page, zoom,
 * stacking, text and print operations. Buttons, menu entries and shortcuts meet in OnCommand.
 * Except for deletion, a change of page first saves the current one through SaveBeforeChange, then
 * shows a stored page with ShowPage or makes a new one with StoreNewPage. The page number, the
 * modified flag, the page's records and the canvas's object list are the shared state, and an
 * object's tag is what ties it to its record.
 */
#include "albumdlg.h"

#include "albumcommandids.h"
#include "albumfigurepane.h"
#include "albumfile.h"
#include "albuminfodlg.h"
#include "albumlayout.h"
#include "albumlayoutdlg.h"
#include "albumphotopane.h"
#include "albumprintdlg.h"
#include "albumprintjob.h"
#include "albumtextdlg.h"
#include "albumtextpane.h"
#include "appmsgbox.h"
#include "codec.h"
#include "colorref.h"
#include "dragorigin.h"
#include "drawhelpers.h"
#include "filehelpers.h"
#include "imagehelpers.h"
#include "keypadkeys.h"
#include "paintalbum.h"
#include "printctrl.h"
#include "qziconbutton.h"
#include "qzprogressctrl.h"
#include "qzskinbitmap.h"
#include "qzsliderctrl.h"
#include "qztabctrl.h"
#include "qztoolbutton.h"
#include "settingkeys.h"
#include "settings.h"
#include "waitcursor.h"
#include "winhelpers.h"
#include "zoomscale.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString kEditorCaption = QStringLiteral("アルバム作成");
const QString kSaveFailed = QStringLiteral("アルバムの保存に失敗しました。");
// Height in pixels of the gradient that paintEvent draws directly under the menu bar, behind the
// row of command buttons.
constexpr int kCaptionBand = 37;
constexpr unsigned kMarkBitmap = 144;

} // namespace

// The window edits the global album object and does not own it, so changes made here are seen by
// other users of that object.
CAlbumDlg::CAlbumDlg(QWidget* parent) : CModalDialog(parent), m_pAlbum(&g_albumFile)
{
    setWindowIcon(QIcon(AlbumIconPath(128)));
    setMinimumSize(MinWidth, MinHeight);
    resize(1120, 860);
    setAcceptDrops(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    // CreateMenus attaches its bar to layout(), which exists only after CreateControls has
    // installed the outer layout, so the two calls cannot be swapped.
    CreateControls();
    CreateMenus();
}

CAlbumDlg::~CAlbumDlg() = default;

void CAlbumDlg::CreateControls()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 0, 4, 2);
    outer->setSpacing(2);

    // The command bar in the caption band.
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 4, 4, 4);
    auto* mark = new QLabel(this);
    mark->setObjectName(QStringLiteral("bitmap144"));
    mark->setPixmap(QPixmap(AlbumIconPath(kMarkBitmap)));
    mark->setFixedWidth(70);
    bar->addWidget(mark);
    struct ToolDef
    {
        int id;
        const char* caption;
        unsigned icon;
        // Where to store the button's pointer, or null when it is not needed later.
        // UpdatePageControls switches the two page buttons, so those are kept.
        QZToolButton** out;
    };
    const ToolDef tools[] = {{AlbumCmd::Print, "印刷", 135, nullptr},
                             {AlbumCmd::Properties, "プロパティ", 143, nullptr},
                             {AlbumCmd::InsertPage, "ページ挿入", 309, nullptr},
                             {AlbumCmd::AppendPage, "ページ追加", 172, nullptr},
                             {AlbumCmd::PrevPage, "前ページ", 173, &m_pPrevButton},
                             {AlbumCmd::NextPage, "次ページ", 179, &m_pNextButton}};
    for (const ToolDef& def : tools) {
        auto* button = new QZToolButton(this);
        button->Create(QString::fromUtf8(def.caption), QRect(0, 0, 96, 34), this, def.id);
        SetupToolButton(button, 0xFFFFFF, 0x755337, 0, 0, 0xFFFFFF, 0x98D7FF, AlbumIconPath(def.icon));
        button->setObjectName(QStringLiteral("button%1").arg(def.id));
        button->setMinimumSize(96, 34);
        // The id is copied into the lambda, because def refers to an element of a local array that
        // is gone when the click arrives.
        connect(button, &QAbstractButton::clicked, this, [this, id = def.id] { OnCommand(id); });
        bar->addWidget(button);
        if (def.out)
            *def.out = button;
        button->setEnabled(IsCommandEnabled(def.id));
    }
    m_pSlider = new QZSliderCtrl(this);
    m_pSlider->Create(&g_skin104, 0, QRect(0, 0, 128, 20), this, AlbumCmd::Slider);
    m_pSlider->setObjectName(QStringLiteral("slider1021"));
    m_pSlider->SetBkColor(0xFFFFFF);
    m_pSlider->SetThumbRow(3);
    m_pSlider->setPageStep(3);
    m_pSlider->setRange(1, 1);
    m_pSlider->setMinimumWidth(128);
    // Reacts to the user's moves only. Changes made by UpdatePageControls are masked by
    // m_bSliderSync, and a value equal to the current page needs no save and reload.
    connect(m_pSlider, &QSlider::valueChanged, this, [this](int value) {
        if (!m_bSliderSync && value != m_nPage)
            GoToPage(value);
    });
    bar->addWidget(m_pSlider);
    bar->addStretch(1);
    outer->addLayout(bar);

    // The panes on the left, the canvas on the right.
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pSplitter->setObjectName(QStringLiteral("splitter1010"));
    // Neither side can be dragged shut, so the minimum widths of 230 on the left and 210 on the
    // right hold.
    m_pSplitter->setChildrenCollapsible(false);
    auto* left = new QWidget(m_pSplitter);
    left->setMinimumWidth(230);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    m_pTabs = new QZTabCtrl(left);
    m_pTabs->setObjectName(QStringLiteral("tabs1001"));
    m_pTabs->InsertItem(0, QStringLiteral("写真"));
    m_pTabs->InsertItem(1, QStringLiteral("図形"));
    m_pTabs->InsertItem(2, QStringLiteral("テキスト"));
    m_pTabs->SetItemSize(QSize(70, 22));
    leftLayout->addWidget(m_pTabs);
    m_pPanes = new QStackedWidget(left);
    m_pPhotoPane = new CAlbumPhotoPane(this, m_pPanes);
    m_pFigurePane = new CAlbumFigurePane(this, m_pPanes);
    m_pTextPane = new CAlbumTextPane(this, m_pPanes);
    // The stack order must match the tab order above, because the tab index is used directly as
    // the pane index: 0 photos, 1 figures, 2 text.
    m_pPanes->addWidget(m_pPhotoPane);
    m_pPanes->addWidget(m_pFigurePane);
    m_pPanes->addWidget(m_pTextPane);
    leftLayout->addWidget(m_pPanes, 1);
    connect(m_pTabs, &QTabBar::currentChanged, m_pPanes, &QStackedWidget::setCurrentIndex);

    auto* right = new QWidget(m_pSplitter);
    right->setMinimumWidth(210);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(10, 0, 6, 0);
    rightLayout->setSpacing(4);
    m_pCanvas = new CPaintAlbum(right);
    m_pCanvas->setObjectName(QStringLiteral("canvas40001"));
    m_pCanvas->m_nViewMode = 0;
    m_pCanvas->m_nTextStyle = 3;
    m_pCanvas->SetSurround(0, g_crSkin1, g_crSkin1, 0, 0);
    m_pCanvas->setAcceptDrops(true);
    // Lets eventFilter see the canvas's events before the canvas does. Text double clicks and file
    // drops on the page are handled there.
    m_pCanvas->installEventFilter(this);
    rightLayout->addWidget(m_pCanvas, 1);
    connect(m_pCanvas, &CPaintOwner::selChanged, this, [this](int index) { OnSelectionChanged(index); });
    // Covers changes the canvas reports by itself; the commands in this class that alter objects
    // call SetModified on their own.
    connect(m_pCanvas, &CPaintOwner::objectChanged, this, [this] { SetModified(); });

    auto* tools2 = new QHBoxLayout;
    struct IconDef
    {
        int id;
        const char* caption;
        unsigned icon;
    };
    const IconDef icons[] = {{AlbumCmd::ZoomIn, "拡大表示", 221},
                             {AlbumCmd::ZoomOut, "縮小表示", 219},
                             {AlbumCmd::ZoomFit, "画面の大きさに合わせる", 220},
                             {AlbumCmd::ToFront, "選択の画像を手前へ", 279},
                             {AlbumCmd::ToBack, "選択の画像を後ろへ", 278},
                             {AlbumCmd::DeleteObject, "選択の画像を削除", 280}};
    for (const IconDef& def : icons) {
        auto* button = new QZIconButton(this);
        button->Create(&g_skin101, QString::fromUtf8(def.caption), QRect(0, 0, 24, 24), right, def.id);
        button->AttachSkin(&g_skin101, 4);
        button->SetBkColor(g_crSkin1);
        button->LoadIcon(AlbumIconPath(def.icon), 16, 16, 0);
        button->setToolTip(QString::fromUtf8(def.caption));
        button->setObjectName(QStringLiteral("button%1").arg(def.id));
        button->setFixedSize(24, 24);
        connect(button, &QAbstractButton::clicked, this, [this, id = def.id] { OnCommand(id); });
        tools2->addWidget(button);
    }
    m_pPageLabel = new QLabel(right);
    m_pPageLabel->setObjectName(QStringLiteral("label1144"));
    m_pPageLabel->setMinimumWidth(90);
    tools2->addSpacing(8);
    tools2->addWidget(m_pPageLabel);
    tools2->addStretch(1);
    rightLayout->addLayout(tools2);
    m_pSplitter->addWidget(left);
    m_pSplitter->addWidget(right);
    // Extra width goes to the canvas side at index 1, so the panes keep their width when the
    // window grows.
    m_pSplitter->setStretchFactor(1, 1);
    m_pSplitter->setSizes({320, 780});
    outer->addWidget(m_pSplitter, 1);

    auto* status = new QHBoxLayout;
    m_pStatic1006 = new QLabel(this);
    m_pStatic1005 = new QLabel(this);
    m_pStatic1007 = new QLabel(this);
    m_pStatic1006->setObjectName(QStringLiteral("static1006"));
    m_pStatic1005->setObjectName(QStringLiteral("static1005"));
    m_pStatic1007->setObjectName(QStringLiteral("static1007"));
    m_pProgress = new QZProgressCtrl(this);
    m_pProgress->Create(&g_skin106, 0, QRect(0, 0, 120, 16), this, 1140);
    m_pProgress->ShowPercent(1);
    // Stays hidden until needed; OnPrint hands this bar to the print job.
    m_pProgress->hide();
    status->addWidget(m_pStatic1006);
    status->addSpacing(12);
    status->addWidget(m_pStatic1005, 1);
    status->addWidget(m_pProgress);
    status->addWidget(m_pStatic1007);
    outer->addLayout(status);

    // Keys of the window; the focused control's own keys come first.
    struct KeyDef
    {
        QKeySequence key;
        int id;
    };
    const KeyDef keys[] = {{QKeySequence(Qt::CTRL | Qt::Key_I), AlbumCmd::InsertPage},
                           {QKeySequence(Qt::Key_F7), AlbumCmd::AppendPage},
                           {QKeySequence(Qt::CTRL | Qt::Key_Delete), AlbumCmd::DeletePage},
                           {QKeySequence(Qt::CTRL | Qt::Key_Left), AlbumCmd::PrevPage},
                           {QKeySequence(Qt::CTRL | Qt::Key_Right), AlbumCmd::NextPage},
                           {QKeySequence(Qt::CTRL | Qt::Key_Home), AlbumCmd::FirstPage},
                           {QKeySequence(Qt::CTRL | Qt::Key_End), AlbumCmd::LastPage}};
    for (const KeyDef& def : keys) {
        auto* shortcut = new QShortcut(def.key, this);
        connect(shortcut, &QShortcut::activated, this, [this, id = def.id] { OnCommand(id); });
    }
    auto* keypad = new CKeypadKeys(this);
    keypad->Add(Qt::Key_Plus, [this] { OnCommand(AlbumCmd::ZoomIn); });
    keypad->Add(Qt::Key_Minus, [this] { OnCommand(AlbumCmd::ZoomOut); });
    keypad->Add(Qt::Key_Slash, [this] { OnCommand(AlbumCmd::ZoomFit); });
    // Delete removes the selected object only while the page has the focus.
    auto* del = new QShortcut(QKeySequence(Qt::Key_Delete), m_pCanvas, nullptr, nullptr, Qt::WidgetShortcut);
    connect(del, &QShortcut::activated, this, [this] { OnCommand(AlbumCmd::DeleteObject); });
}

void CAlbumDlg::CreateMenus()
{
    auto* menuBar = new QMenuBar(this);
    layout()->setMenuBar(menuBar);
    auto add = [this](QMenu* menu, const char* text, int id) {
        QAction* action = menu->addAction(QString::fromUtf8(text));
        action->setData(id);
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
        // The enabled state is worked out each time the menu opens, so page changes need not touch
        // the actions. With the action as context object, the connection ends when the action
        // does.
        connect(menu, &QMenu::aboutToShow, action,
                [this, action, id] { action->setEnabled(IsCommandEnabled(id)); });
    };
    QMenu* album = menuBar->addMenu(QStringLiteral("アルバム(&A)"));
    add(album, "印刷(&P)", AlbumCmd::Print);
    album->addSeparator();
    add(album, "工事情報(&I)", AlbumCmd::ProjectInfo);
    add(album, "プロパティ(&R)", AlbumCmd::Properties);
    album->addSeparator();
    add(album, "終了(&X)", AlbumCmd::Exit);
    m_pPageMenu = menuBar->addMenu(QStringLiteral("ページ(&P)"));
    // The text after the tab is only displayed. The key itself works through the QShortcut made in
    // CreateControls, so a changed key has to be changed in both places.
    add(m_pPageMenu, "ページ挿入(&I)\tCtrl+I", AlbumCmd::InsertPage);
    add(m_pPageMenu, "ページ追加(&A)\tF7", AlbumCmd::AppendPage);
    add(m_pPageMenu, "ページ削除(&D)\tCtrl+Del", AlbumCmd::DeletePage);
    m_pPageMenu->addSeparator();
    add(m_pPageMenu, "先頭ページ(&T)\tCtrl+Home", AlbumCmd::FirstPage);
    add(m_pPageMenu, "前ページ(&P)\tCtrl+←", AlbumCmd::PrevPage);
    add(m_pPageMenu, "次ページ(&N)\tCtrl+→", AlbumCmd::NextPage);
    add(m_pPageMenu, "最終ページ(&T)\tCtrl+End", AlbumCmd::LastPage);
}

bool CAlbumDlg::OnInitDialog()
{
    // Both the modal run and a direct caller may get here. The flag stops a second call from
    // storing another first page or resetting zoom and tabs.
    if (m_bInitialised)
        return true;
    m_bInitialised = true;
    const AlbumHeader& header = m_pAlbum->Header();
    setWindowTitle(QStringLiteral("ラモナ３ %1").arg(header.name));
    m_pCanvas->SetZoom(100, 0);
    m_pCanvas->SetViewMode(2);
    m_nZoomStep = 0;
    m_pPageLabel->clear();
    m_pTabs->setCurrentIndex(0);
    RefreshStatics();
    // An empty album gets a page 1 that is stored at once. Otherwise the editor opens on the last
    // page, for example page 5 of 5, and falls back to building page 1 when ShowPage returns 0.
    if (header.pageCount < 1)
        StoreNewPage(1);
    else if (!ShowPage(header.pageCount, nullptr, 0))
        BuildPage(1, nullptr);
    // Files queued before the window opened are placed by timerEvent after the delay, not during
    // set-up.
    if (!m_pending.isEmpty())
        m_placeTimer.start(AlbumCmd::PlaceDelayMs, this);
    LoadWindowPlacement();
    m_pPhotoPane->LoadProject();
    return true;
}

void CAlbumDlg::RefreshStatics()
{
    const AlbumHeader& header = m_pAlbum->Header();
    m_pStatic1006->setText(header.layoutName.left(100));
    // With 1024, 768 and 80 this reads 1024×768 80%. The last percent sign is plain text, as no
    // digit follows it.
    m_pStatic1007->setText(
        QStringLiteral("%1×%2 %3%").arg(header.maxWidth).arg(header.maxHeight).arg(header.quality).left(30));
}

void CAlbumDlg::SetStatic1005(const QString& text)
{
    m_pStatic1005->setText(text.left(50));
}

QString CAlbumDlg::PageLabel() const
{
    return m_pPageLabel->text();
}

void CAlbumDlg::UpdatePageControls()
{
    const int count = m_pAlbum->Header().pageCount;
    // A new page that could not be stored yet is shown beyond the album's count.
    const int shown = std::max(m_nPage, count);
    // With 4 stored pages and page 5 on screen the label reads 5/5 and the slider ends at 5, but
    // the next button compares with the stored count and stays disabled.
    m_pPageLabel->setText(QStringLiteral("%1/%2ページ").arg(m_nPage).arg(shown));
    m_pNextButton->setEnabled(m_nPage < count);
    m_pPrevButton->setEnabled(m_nPage > 1);
    // setRange and setValue emit valueChanged. If the slider stands at 5, the maximum falls to 4
    // and page 1 is shown, setRange emits 4; without the flag that would start GoToPage(4) from
    // inside this update.
    m_bSliderSync = true;
    if (m_pSlider->minimum() != 1 || m_pSlider->maximum() != std::max(1, shown))
        m_pSlider->setRange(1, std::max(1, shown));
    m_pSlider->setValue(m_nPage);
    m_bSliderSync = false;
    emit pageShown(m_nPage);
}

bool CAlbumDlg::IsCommandEnabled(int id) const
{
    switch (id) {
    case AlbumCmd::PrevPage:
        return m_nPage > 1;
    case AlbumCmd::NextPage:
        return m_nPage < m_pAlbum->Header().pageCount;
    // All other numbers count as enabled, unknown ones included. Shortcuts do not ask here, which
    // is why OnCommand checks the page bounds again itself.
    default:
        return true;
    }
}

bool CAlbumDlg::OnCommand(int id)
{
    const int count = m_pAlbum->Header().pageCount;
    switch (id) {
    case AlbumCmd::NextPage:
    case AlbumCmd::PrevPage: {
        WaitCursor wait;
        // A failed save leaves the current page on screen. The result is still true, because it
        // says that the number belongs to this window, not that the page changed.
        if (!SaveBeforeChange())
            return true;
        // The minimum in the backward step handles a page shown beyond the stored count: with 3
        // stored pages and page 5 on screen, 5 - 1 = 4 is cut to 3.
        if (id == AlbumCmd::NextPage && m_nPage < count)
            ShowPage(m_nPage + 1, nullptr, 0);
        else if (id == AlbumCmd::PrevPage && m_nPage > 1)
            ShowPage(std::min(count, m_nPage - 1), nullptr, 0);
        m_pCanvas->Redraw(nullptr);
        return true;
    }
    case AlbumCmd::FirstPage:
        GoToPage(1);
        return true;
    case AlbumCmd::LastPage:
        GoToPage(std::max(1, count));
        return true;
    case AlbumCmd::InsertPage:
        InsertPage();
        return true;
    case AlbumCmd::AppendPage:
        AppendPage();
        return true;
    case AlbumCmd::DeletePage:
        DeleteCurrentPage();
        return true;
    case AlbumCmd::ZoomIn:
    case AlbumCmd::ZoomOut:
    case AlbumCmd::ZoomFit:
        ChangeZoom(id);
        return true;
    case AlbumCmd::ToFront:
    case AlbumCmd::ToBack: {
        const int sel = m_pCanvas->m_nSelected;
        // The selection is an index into m_objects and can lie outside it when nothing is
        // selected, so it is checked before each use.
        if (sel < 0 || sel >= int(m_pCanvas->m_objects.size()))
            return true;
        m_pCanvas->ChangeZOrder(sel, id == AlbumCmd::ToFront);
        m_pCanvas->Redraw(nullptr);
        SetModified();
        return true;
    }
    case AlbumCmd::DeleteObject: {
        const int sel = m_pCanvas->m_nSelected;
        if (sel < 0 || sel >= int(m_pCanvas->m_objects.size()))
            return true;
        // The tag has to be read before the removal, since afterwards sel no longer names this
        // object. It is then compared with the keys of the page's frames and texts to find the
        // record that goes with the object.
        const quint32 tag = quint32(m_pCanvas->m_objects[size_t(sel)].nTag);
        m_pCanvas->RemoveObject(sel);
        for (qsizetype i = 0; i < m_pageItems.frames.size(); ++i)
            if (m_pageItems.frames.at(i).key == tag) {
                m_pageItems.frames.removeAt(i);
                // The count is stored beside the list and must be brought into line whenever an
                // entry is removed; the text list below follows the same rule.
                m_pageItems.frameCount = quint16(m_pageItems.frames.size());
                break;
            }
        for (qsizetype i = 0; i < m_pageItems.texts.size(); ++i)
            if (m_pageItems.texts.at(i).key == tag) {
                m_pageItems.texts.removeAt(i);
                m_pageItems.textCount = quint16(m_pageItems.texts.size());
                break;
            }
        m_pCanvas->Redraw(nullptr);
        SetModified();
        return true;
    }
    case AlbumCmd::Exit:
        close();
        return true;
    case AlbumCmd::Properties: {
        CAlbumLayoutDlg dlg(this);
        if (dlg.DoModal() != 1)
            return true;
        // Title, status texts and page controls all derive from the album header, so they are read
        // again once the dialog is confirmed.
        setWindowTitle(QStringLiteral("ラモナ３ %1").arg(m_pAlbum->Header().name));
        RefreshStatics();
        UpdatePageControls();
        return true;
    }
    case AlbumCmd::ProjectInfo: {
        CAlbumInfoDlg dlg(this);
        dlg.m_nMode = 0;
        dlg.DoModal();
        return true;
    }
    case AlbumCmd::Print:
        OnPrint();
        return true;
    case AlbumCmd::WriteLayout:
        OnWriteLayout();
        return true;
    default:
        return false;
    }
}

// Renders the page to a bitmap and passes it with the page's records to WriteLayoutFile, whose
// returned string is shown to the user as the result. An empty string stands for either failure,
// the bitmap or the file, and both give the same message.
void CAlbumDlg::OnWriteLayout()
{
    if (!SaveBeforeChange())
        return;
    KitBitmap picture;
    const QString written = m_pCanvas->MakeBitmap(&picture, 1, 0xFFFFFF)
                                ? WriteLayoutFile(m_pageItems, picture.Image())
                                : QString();
    if (written.isEmpty()) {
        AppMsgBox(this, QStringLiteral("レイアウトファイルを書き出せませんでした。"), kEditorCaption,
                  MB_ICONEXCLAMATION);
        return;
    }
    AppMsgBox(this, QStringLiteral("レイアウトファイルを書き出しました。\n%1").arg(written), kEditorCaption,
              MB_ICONINFORMATION);
}

void CAlbumDlg::OnPrint()
{
    if (!SaveBeforeChange())
        return;
    CAlbumPrintDlg range(this);
    range.m_nPageCount = m_pAlbum->Header().pageCount;
    if (range.DoModal() != 1)
        return;
    CAlbumPrintJob job(m_pAlbum, PrintCtrl(), this);
    job.TakeChoices(range);
    if (!job.ChoosePrinter())
        return;
    // The job works on the same album object as the editor, so the page number is noted first and
    // that page is loaded again when printing ends.
    const int current = m_nPage;
    WaitCursor wait;
    job.RunShowingProgress(m_pProgress);
    ShowPage(current, nullptr, 0);
    m_pCanvas->Redraw(nullptr);
}

// Creates the control on the first call and returns the same one afterwards. The window is its
// parent and keeps it, so callers must not delete it.
CPrintCtrl* CAlbumDlg::PrintCtrl()
{
    if (!m_pPrintCtrl) {
        // The control lives hidden in the window, like the one the design hosts.
        m_pPrintCtrl = new CPrintCtrl(this);
        m_pPrintCtrl->setObjectName(QStringLiteral("print1212"));
        m_pPrintCtrl->hide();
    }
    return m_pPrintCtrl;
}

// Saves the current page with its placeholders and reports a failure itself, so callers simply
// stop on false and show no message of their own. The modified flag is not consulted here.
bool CAlbumDlg::SaveBeforeChange()
{
    if (SavePage(m_nPage, 1))
        return true;
    ReportSaveFailed();
    return false;
}

void CAlbumDlg::GoToPage(int page)
{
    if (!SaveBeforeChange()) {
        // The slider may already stand on the page the user wanted; this puts it back on the page
        // that is still shown.
        UpdatePageControls();
        return;
    }
    ShowPage(std::max(1, page), nullptr, 0);
}

void CAlbumDlg::InsertPage()
{
    WaitCursor wait;
    if (!SaveBeforeChange())
        return;
    // The new page takes the number of the current one: on page 3 the album makes room at 3, and
    // StoreNewPage fills it. A page beyond the stored count has no place in the album to insert
    // at, so nothing happens then. The message belongs to the case where room was made but the new
    // page could not be stored.
    if (m_nPage <= m_pAlbum->Header().pageCount && m_pAlbum->InsertPage(m_nPage) && !StoreNewPage(m_nPage))
        ReportSaveFailed();
    m_pCanvas->Redraw(nullptr);
}

void CAlbumDlg::AppendPage()
{
    if (!SaveBeforeChange())
        return;
    // Read after the save, so that a page added by that save is counted. With 7 stored pages the
    // new one is 8; with MaxPage stored pages the command ends without a change.
    const int page = m_pAlbum->Header().pageCount + 1;
    if (page > AlbumKey::MaxPage)
        return;
    // The new page is kept even when nothing is put on it.
    if (!StoreNewPage(page))
        ReportSaveFailed();
    m_pCanvas->Redraw(nullptr);
}

void CAlbumDlg::ReportSaveFailed()
{
    // The reason a write gave, when there was one: a full disk, a read-only folder.
    const QString reason = m_pAlbum->LastWriteError();
    AppMsgBox(this, reason.isEmpty() ? kSaveFailed : kSaveFailed + QLatin1Char('\n') + reason, kEditorCaption,
              MB_ICONEXCLAMATION);
}

void CAlbumDlg::FocusPage()
{
    m_pCanvas->setFocus(Qt::OtherFocusReason);
}

// Builds the page on the canvas, then saves it, and returns false as soon as either step fails.
// The callers decide whether to report that.
bool CAlbumDlg::StoreNewPage(int page)
{
    if (!BuildPage(page, nullptr))
        return false;
    // Marked before the save; done afterwards, a page that has just been stored would count as
    // changed and closing would ask about it.
    SetModified();
    if (!SavePage(page, 1))
        return false;
    UpdatePageControls();
    return true;
}

void CAlbumDlg::DeleteCurrentPage()
{
    if (AppMsgBox(this, QStringLiteral("現在のページを削除しますか？"), kEditorCaption,
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    WaitCursor wait;
    const int count = m_pAlbum->Header().pageCount;
    // A page beyond the count is not in the album, so there is nothing to delete there. With 4
    // stored pages and page 5 on screen, the album is left alone and page 4 is shown.
    const bool stored = m_nPage <= count;
    if (stored && !m_pAlbum->DeletePage(m_nPage, 1)) {
        AppMsgBox(this, QStringLiteral("ページの削除に失敗しました。"), kEditorCaption, MB_ICONEXCLAMATION);
        return;
    }
    m_pAlbum->Flush();
    // The pending edits belonged to the page that was just given up. With the flag still set,
    // closing would ask to save them.
    m_bModified = 0;
    // The count is read again after the deletion. Deleting page 5 of 5 leaves 4, and min(4, 5)
    // shows page 4; deleting page 2 of 5 shows the page that now has number 2. When none is left,
    // a fresh page 1 is stored so the editor has a page to show.
    const int left = m_pAlbum->Header().pageCount;
    if (left > 0) {
        ShowPage(std::min(left, m_nPage), nullptr, 0);
    } else {
        StoreNewPage(1);
    }
    m_pCanvas->Redraw(nullptr);
}

void CAlbumDlg::ChangeZoom(int id)
{
    if (id == AlbumCmd::ZoomFit) {
        m_pCanvas->SetViewMode(2);
        const WinRect& client = m_pCanvas->ClientRect();
        // The smaller percentage is the one that fits both ways: a client area 60% as wide and 45%
        // as high as the page gives 45. The nearest step is remembered so that the next zoom in or
        // out continues from about this size.
        const int percent =
            std::min(client.Width() * 100 / AlbumPage::Width, client.Height() * 100 / AlbumPage::Height);
        m_nZoomStep = ZoomScale::NearestStep(percent);
    } else {
        // Steps run from -5 to 5. At step 5 zooming in gives min(5, 6) = 5, so the zoom stays
        // where it is.
        const int step =
            id == AlbumCmd::ZoomIn ? std::min(5, m_nZoomStep + 1) : std::max(-5, m_nZoomStep - 1);
        m_nZoomStep = step;
        // Leaving mode 2 also stops resizeEvent from replacing the step chosen here with one
        // derived from the canvas size.
        m_pCanvas->m_nViewMode = 0;
        m_pCanvas->SetZoom(ZoomScale::Percent(step), 0);
        m_pCanvas->SetViewMode(0);
    }
    m_pPageLabel->clear();
    m_pCanvas->Redraw(nullptr);
}

// Loads a selected text object's text, style and font into the text pane. Other kinds of object,
// or an index outside the list, leave the pane as it was.
void CAlbumDlg::OnSelectionChanged(int index)
{
    if (index < 0 || index >= int(m_pCanvas->m_objects.size()))
        return;
    const PaintObject& obj = m_pCanvas->m_objects[size_t(index)];
    if (obj.nKind == PaintObject::kindText)
        m_pTextPane->ShowTextObject(obj.szText, CPaintAlbum::TextItemOf(obj), obj.lf);
}

void CAlbumDlg::OnTextDoubleClick()
{
    const int sel = m_pCanvas->m_nSelected;
    if (sel < 0 || sel >= int(m_pCanvas->m_objects.size()) ||
        m_pCanvas->m_objects[size_t(sel)].nKind != PaintObject::kindText)
        return;
    CAlbumTextDlg dlg(this);
    dlg.m_strText = m_pCanvas->m_objects[size_t(sel)].szText;
    if (dlg.DoModal() != 1)
        return;
    // Only the index is kept across the dialog, not a reference into m_objects, and SetObjectText
    // checks it again before use.
    SetObjectText(sel, dlg.m_strText);
}

void CAlbumDlg::SetObjectText(int index, const QString& text)
{
    if (index < 0 || index >= int(m_pCanvas->m_objects.size()))
        return;
    PaintObject& obj = m_pCanvas->m_objects[size_t(index)];
    // Two limits apply in turn, first characters, then Shift-JIS bytes with one byte of the
    // record's field left free. A kanji is one character but two bytes, so text that passes the
    // first limit can still be cut by the second.
    obj.szText = Sjis::Truncate(text.left(PaintObject::kMaxTextLength), AlbumTextRecord::TextBytes - 1);
    // Emptying the text turns the object into a placeholder, and any text turns it back. Only the
    // Placeholder part of the tag changes; the rest identifies the object and must survive.
    if (obj.szText.isEmpty())
        obj.nTag = int(quint32(obj.nTag) | AlbumKey::Placeholder);
    else
        obj.nTag = int(quint32(obj.nTag) & ~AlbumKey::Placeholder);
    m_pTextPane->ShowTextObject(obj.szText, CPaintAlbum::TextItemOf(obj), obj.lf);
    SetModified();
    m_pCanvas->Redraw(nullptr);
}

// Decides whether the window may close and leaves the code in result() for closeEvent: 1 after a
// save made here, 2 when nothing was changed or the user answers no. Cancel and a failed save both
// return false, so the edits stay on screen.
bool CAlbumDlg::OnClose()
{
    if (m_bModified) {
        const int answer = AppMsgBox(this, QStringLiteral("アルバムが変更されています、保存しますか？"),
                                     kEditorCaption, MB_YESNOCANCEL | MB_ICONEXCLAMATION);
        if (answer == IDCANCEL)
            return false;
        if (answer == IDYES) {
            WaitCursor wait;
            if (!SavePage(m_nPage, 1)) {
                ReportSaveFailed();
                return false;
            }
            m_pAlbum->Flush();
            m_pCanvas->Redraw(nullptr);
            setResult(1);
            return true;
        }
    }
    setResult(2);
    return true;
}

void CAlbumDlg::closeEvent(QCloseEvent* event)
{
    if (!OnClose()) {
        event->ignore();
        return;
    }
    const int code = result();
    SaveWindowPlacement();
    // Timer and queue are cleared so that no photo is placed after the window has closed.
    m_placeTimer.stop();
    m_pending.clear();
    event->accept();
    // Ends the modal run with the code OnClose left. The qualified call goes straight to QDialog's
    // version and passes by any override.
    QDialog::done(code);
}

void CAlbumDlg::reject()
{
    // Esc does not close the window; the close box and 終了 go through closeEvent.
}

void CAlbumDlg::keyPressEvent(QKeyEvent* event)
{
    // QDialog would press the default button on Enter and call reject on Escape. Swallowing the
    // keys keeps a stray Enter from setting off a button.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void CAlbumDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // In mode 2 the zoom follows the canvas size, so the step is derived anew and the next zoom
    // command starts near what is shown. The canvas pointer is null until CreateControls has made
    // it.
    if (m_pCanvas && m_pCanvas->m_nViewMode == 2)
        m_nZoomStep = ZoomScale::NearestStep(m_pCanvas->m_nZoom);
}

void CAlbumDlg::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.fillRect(rect(), ColorFromRef(g_crSkin1));
    // QRect::bottom() is the last row inside the bar, hence the + 1: a bar 22 pixels high at the
    // top ends at row 21 and the band starts at 22.
    const int top = layout() && layout()->menuBar() ? layout()->menuBar()->geometry().bottom() + 1 : 0;
    DrawHeaderGradient(&dc, QRect(0, top, width(), kCaptionBand));
}

void CAlbumDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_placeTimer.timerId())
        return QDialog::timerEvent(event);
    // A QBasicTimer keeps firing until stopped, so it is stopped before the placing starts and the
    // queue is handled once.
    m_placeTimer.stop();
    PlacePendingPhotos();
}

bool CAlbumDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pCanvas) {
        switch (event->type()) {
        case QEvent::MouseButtonDblClick:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                const int sel = m_pCanvas->m_nSelected;
                if (sel >= 0 && sel < int(m_pCanvas->m_objects.size()) &&
                    m_pCanvas->m_objects[size_t(sel)].nKind == PaintObject::kindText) {
                    OnTextDoubleClick();
                    // Returning true keeps the event from the canvas. Double clicks on anything
                    // but a text object fall through and reach it as usual.
                    return true;
                }
            }
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Drag enter and drag move events both derive from QDropEvent, so one cast serves the
            // two cases.
            auto* drag = static_cast<QDropEvent*>(event);
            if (drag->mimeData()->hasUrls()) {
                DragOrigin::Accept(drag, false); // the page takes a copy
                return true;
            }
            break;
        }
        case QEvent::Drop:
            TakeDrop(static_cast<QDropEvent*>(event));
            return true;
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool CAlbumDlg::TakesDropAt(const QPoint& at) const
{
    // childAt returns null over the window's bare background, which accepts files just as the
    // canvas and its children do. Any other control under the pointer refuses them.
    const QWidget* child = childAt(at);
    return !child || child == m_pCanvas || m_pCanvas->isAncestorOf(child);
}

void CAlbumDlg::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls() && TakesDropAt(event->position().toPoint()))
        DragOrigin::Accept(event, false);
    else
        event->ignore();
}

void CAlbumDlg::dragMoveEvent(QDragMoveEvent* event)
{
    // Tested again on every move, because one drag can pass from the page onto a control that
    // takes no files.
    if (event->mimeData()->hasUrls() && TakesDropAt(event->position().toPoint()))
        DragOrigin::Accept(event, false);
    else
        event->ignore();
}

void CAlbumDlg::contextMenuEvent(QContextMenuEvent* event)
{
    m_pPageMenu->popup(event->globalPos());
    event->accept();
}

void CAlbumDlg::dropEvent(QDropEvent* event)
{
    if (!TakesDropAt(event->position().toPoint())) {
        event->ignore();
        return;
    }
    TakeDrop(event);
}

void CAlbumDlg::TakeDrop(QDropEvent* event)
{
    QStringList files;
    // Links that are not local files are skipped. The paths are collected before the drop is
    // answered, and nothing is placed when Accept returns false.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    if (!DragOrigin::Accept(event, false))
        return;
    DropFiles(files);
}

void CAlbumDlg::DropFiles(const QStringList& files)
{
    // A new drop replaces whatever was still queued; the two lists are not joined.
    m_pending.clear();
    for (const QString& file : files)
        if (IsSupportedImageFile(file))
            m_pending.append(file);
    if (m_pending.isEmpty())
        return;
    const QString clipart = GetProgramSubDir(QStringLiteral("clipart"));
    // The first file decides for the whole drop: if its path contains the clipart folder, that one
    // file is added as a figure and the others are discarded. The empty check is needed because
    // every string contains the empty string, which would make each drop a figure.
    if (!clipart.isEmpty() && m_pending.first().contains(clipart)) {
        AddFigure(m_pending.first());
        m_pending.clear();
        return;
    }
    PlacePendingPhotos();
}

void CAlbumDlg::LoadWindowPlacement()
{
    // The window rectangle comes first, because the splitter position is checked against the
    // resulting width below.
    RestoreWindowRect(this, SettingKeys::AlbumEditorWindow);
    const QList<int> sizes = m_pSplitter->sizes();
    const int splitter = int(SettingKeys::AlbumEditorSplitter.Get(quint32(sizes.value(0))));
    // Zero and positions at or past the window's width are ignored. In a window 1120 wide, 320
    // gives 320 and 800, while 950 would leave 170 for the canvas side, which is raised to 210.
    if (splitter > 0 && splitter < width())
        m_pSplitter->setSizes({splitter, std::max(210, width() - splitter)});
}

void CAlbumDlg::SaveWindowPlacement()
{
    SaveWindowRect(this, SettingKeys::AlbumEditorWindow);
    // value(0) is the left side's width, or 0 for an empty list, a value that LoadWindowPlacement
    // ignores.
    SettingKeys::AlbumEditorSplitter.Set(quint32(m_pSplitter->sizes().value(0)));
    m_pPhotoPane->SaveSplitters();
}
