/*
 * Lets the user check pictures from a camera's folders or from a chosen folder and hands them on.
 * The constructor builds both left-hand lists, and OnInitDialog shows the one that the mode fields
 * ask for, so the caller sets m_nFolderSource and m_nRefDrawing before the dialog runs. A new row
 * or folder loads its pictures into m_thumbs and rewrites the count line. Button commands meet in
 * OnCommand; from there OnNext either fills g_pendingImports and closes, or runs the destination
 * page over the same thumbnail list and acts on its result.
 */
#include "importsourcedlg.h"

#include "appmsgbox.h"
#include "apppaths.h"
#include "camerafolders.h"
#include "dialogbackground.h"
#include "drawhelpers.h"
#include "importdestdlg.h"
#include "pendingimports.h"
#include "qzcommand.h"
#include "qzimagelist.h"
#include "qzpushbutton.h"
#include "qzshellfoldertree.h"
#include "qzskinbitmap.h"
#include "qztoolbutton.h"
#include "settingkeys.h"
#include "settings.h"
#include "winhelpers.h"

#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>

namespace {

const QString kSourceCaption = QStringLiteral("写真取込");
const QString kCameraInstruction =
    QStringLiteral("取り込む写真をデジタルカメラ(USBドライブ)から選択して下さい。");
const QString kNoCamera = QStringLiteral(
    "デジタルカメラ(USBドライブ)が見つかりません。接続してから「最新の情報に更新(F5)」を押して下さい。");
const QString kCacheName = QStringLiteral("zorpmage.tmb");
constexpr int kSourceHeaderHeight = 40;
constexpr int kSourceButtonRowHeight = 42;
constexpr int kListLeft = 234;
constexpr int kListTop = 67;
// Space kept below the list for the tool row and the button row. At a height of 580 the list is
// 580 - 88 - 67 = 425 high and its last line is 491; the tool row then runs from 499 to 523, and
// the button row starts at 538.
constexpr int kListBottomGap = 88;
// A COLORREF holds blue in the high byte and red in the low one, so this is red F2, green EB, blue
// E3.
constexpr COLORREF kListBack = 0xE3EBF2;
constexpr COLORREF kSourceHeaderText = 0x333333;
constexpr int kToggleSelection = 3;

} // namespace

CImportSourceDlg::CImportSourceDlg(QWidget* parent) : CModalDialog(parent)
{
    QFont font;
    MakeFont(&font, QStringLiteral("MS UI Gothic"), 9, false, false);
    setFont(font);
    resize(800, 580);
    setMinimumSize(560, 400);

    m_sourceLabel = new QLabel(QStringLiteral("カメラ"), this);
    m_instruction = new QLabel(kCameraInstruction, this);
    m_countLine = new QLabel(this);
    SetDlgCtrlID(m_sourceLabel, IDC_SOURCE_LABEL);
    SetDlgCtrlID(m_instruction, IDC_INSTRUCTION);
    SetDlgCtrlID(m_countLine, IDC_COUNT);

    m_cameraList = new QListWidget(this);
    SetDlgCtrlID(m_cameraList, IDC_CAMERA_LIST);
    connect(m_cameraList, &QListWidget::currentRowChanged, this, [this] { OnCameraSelChange(); });
    m_folderTree = new QZShellFolderTree(this);
    SetDlgCtrlID(m_folderTree, IDC_FOLDER_TREE);
    m_folderTree->InitImageList();
    // Selection, not the current item: a mouse click makes the folder current before it is selected.
    connect(m_folderTree, &QTreeWidget::itemSelectionChanged, this, [this] { OnFolderSelChange(); });

    m_thumbs = new QZImageList(this);
    // The rectangle is provisional; LayoutControls gives the list its real place at the end of the
    // constructor and on each resize.
    m_thumbs->Create(QRect(kListLeft, kListTop, 400, 300), this, IDC_THUMBS);
    m_thumbs->SetShowFileName(1, 0);
    m_thumbs->SetItemMetrics(6, 6, 120, 120);
    m_thumbs->SetBkColor(kListBack);
    m_thumbs->SetSelectionMode(kToggleSelection);
    m_thumbs->SetThumbnailSize(115, 100);
    // The list keeps every key to itself; the page's own keys are taken before it sees them.
    m_thumbs->installEventFilter(this);
    connect(m_thumbs, &QZImageList::currentChanged, this, [this] { UpdateCountLine(); });

    m_refresh = new QZToolButton(this);
    m_refresh->Create(QStringLiteral("最新の情報に更新(F5)"), QRect(10, 0, 150, 24), this, IDC_REFRESH);
    m_selectAll = new QZToolButton(this);
    m_selectAll->Create(QStringLiteral("全て選択(&A)"), QRect(0, 0, 100, 24), this, IDC_SELECT_ALL);
    m_selectNone = new QZToolButton(this);
    m_selectNone->Create(QStringLiteral("選択を解除(&D)"), QRect(0, 0, 110, 24), this, IDC_SELECT_NONE);
    for (QZToolButton* button : {m_refresh, m_selectAll, m_selectNone})
        SetupToolButton(button, g_crSkin2, g_crSkin4, 1, 1, 0xFFFFFF, 0xFFFFFF);

    m_next = new QZPushButton(this);
    m_next->Create(&g_skin103, QStringLiteral("次へ(&N)"), 0, QRect(0, 0, 100, 26), this, IDC_NEXT);
    m_cancel = new QZPushButton(this);
    m_cancel->Create(&g_skin103, QStringLiteral("キャンセル"), 0, QRect(0, 0, 100, 26), this, IDC_CANCEL);

    // The handler returns true even for an id that OnCommand's default branch ignores.
    InstallCommandHandler(this, [this](const QZCommandEvent& command) {
        OnCommand(command.id());
        return true;
    });
    LayoutControls();
}

CImportSourceDlg::~CImportSourceDlg() = default;

QString CImportSourceDlg::CountLine(int items, int selected)
{
    // 12 items with 3 selected give "全 12ファイル  うち 3個のファイルを選択"; with none selected the line ends
    // after the first part.
    QString line = QStringLiteral("全 %1ファイル").arg(items);
    if (selected > 0)
        line += QStringLiteral("  うち %1個のファイルを選択").arg(selected);
    return line;
}

bool CImportSourceDlg::OnInitDialog()
{
    // A second call returns here, so the lists are not filled again and the user's folder and
    // checks stay.
    if (m_initialised)
        return true;
    m_initialised = true;
    setWindowTitle(m_nRefDrawing ? QStringLiteral("参考図取込") : kSourceCaption);
    // In reference-drawing mode this button ends the dialog instead of leading to the destination
    // page, so it is labelled as the import itself.
    m_next->setText(m_nRefDrawing ? QStringLiteral("取込(&N)") : QStringLiteral("次へ(&N)"));
    if (m_nFolderSource) {
        m_sourceLabel->setText(QStringLiteral("フォルダ"));
        m_instruction->setText(QStringLiteral("取り込む写真をフォルダから選択して下さい。"));
        m_folderTree->FillFolder(QString(), nullptr, nullptr, 1);
        // The folder that OnNext stored when a folder import last went ahead.
        const QString saved = SettingKeys::ImportFolder.Get();
        if (!saved.isEmpty())
            m_folderTree->SelectPath(saved, 1);
        if (QTreeWidgetItem* root = m_folderTree->topLevelItem(0))
            root->setExpanded(true);
    } else {
        // The scan runs with the list's signals blocked, so the first camera folder has to be
        // loaded by hand. With none found, the scan has already changed the instruction line.
        if (ScanCameraFolders() > 0)
            OnCameraSelChange();
    }
    m_cameraList->setVisible(!m_nFolderSource);
    m_folderTree->setVisible(m_nFolderSource);
    UpdateCountLine();
    return true;
}

int CImportSourceDlg::ScanCameraFolders()
{
    // clear() and setCurrentRow() would otherwise fire currentRowChanged and load folders halfway
    // through the refill. Callers load the first folder themselves when the returned count is
    // above zero.
    const QSignalBlocker blocker(m_cameraList);
    m_cameraList->clear();
    for (const QString& folder : CameraFolderList())
        m_cameraList->addItem(folder);
    if (m_cameraList->count() > 0)
        m_cameraList->setCurrentRow(0);
    m_instruction->setText(m_cameraList->count() > 0 ? kCameraInstruction : kNoCamera);
    return m_cameraList->count();
}

void CImportSourceDlg::OnCameraSelChange()
{
    QListWidgetItem* item = m_cameraList->currentItem();
    // Without a current row there is no folder to show, so the former pictures go as well.
    if (!item) {
        m_thumbs->DeleteAllItems();
    } else {
        m_thumbs->LoadFolder(AppPaths::WithSlash(item->text()), 1, QString(), 1);
    }
    UpdateCountLine();
}

void CImportSourceDlg::OnFolderSelChange()
{
    QString folder;
    // A node with no path, or with one that starts with a colon, leaves the thumbnails and the
    // count line of the former folder as they are.
    if (!m_folderTree->GetSelectedPath(&folder) || folder.isEmpty() || folder.startsWith(QLatin1Char(':')))
        return;
    folder = AppPaths::WithSlash(folder);
    // The folder already ends in a slash here, so the cache name can simply be appended to it.
    m_thumbs->LoadFolder(folder, 1, folder + kCacheName, 1);
    UpdateCountLine();
}

void CImportSourceDlg::UpdateCountLine()
{
    m_countLine->setText(CountLine(m_thumbs->GetItemCount(), m_thumbs->GetSelectedCount()));
}

void CImportSourceDlg::OnSelectAll(bool select)
{
    // A selection made by code is followed by an explicit recount, and the focus goes back from
    // the button to the list.
    m_thumbs->SelectAll(select ? 1 : 0, 1);
    UpdateCountLine();
    m_thumbs->setFocus();
}

void CImportSourceDlg::OnRefresh()
{
    // Unlike OnInitDialog, the folder branch does not go back to the saved folder after refilling
    // the tree.
    if (m_nFolderSource) {
        m_folderTree->FillFolder(QString(), nullptr, nullptr, 1);
        if (QTreeWidgetItem* root = m_folderTree->topLevelItem(0))
            root->setExpanded(true);
    } else if (ScanCameraFolders() > 0) {
        OnCameraSelChange();
    } else {
        // No camera folder is left, for instance after the card was pulled out: the pictures of
        // the former one must not stay selectable.
        m_thumbs->DeleteAllItems();
        UpdateCountLine();
    }
}

void CImportSourceDlg::OnNext()
{
    // Both ways on need at least one checked picture; without one the page stays open.
    if (m_thumbs->GetSelectedCount() == 0) {
        AppMsgBox(this, QStringLiteral("取り込む写真を選択して下さい。"), kSourceCaption, MB_ICONEXCLAMATION);
        m_thumbs->setFocus();
        return;
    }
    // Stored before the two modes part, so the folder is remembered even when the destination page
    // is then cancelled.
    if (m_nFolderSource) {
        QString folder;
        if (m_folderTree->GetSelectedPath(&folder) && !folder.isEmpty())
            SettingKeys::ImportFolder.Set(folder);
    }
    if (m_nRefDrawing) {
        // Emptied first, so that pictures left by an earlier import are not handed over with
        // these. They are appended in the order of Items().
        g_pendingImports.clear();
        for (const QZImageListItem& item : m_thumbs->Items()) {
            if (item.selected)
                g_pendingImports.append(item.path);
        }
        done(IDOK);
        return;
    }
    CImportDestDlg page(this);
    page.m_nSourceKind = m_nFolderSource ? CImportDestDlg::SourceFolder : CImportDestDlg::SourceCamera;
    page.m_pSourceList = m_thumbs;
    page.m_szStartFolder = m_szStartFolder;
    // A null store leaves the one that the destination page's constructor chose.
    if (m_pStore)
        page.m_pStore = m_pStore;
    int result;
    {
        // The pause lasts as long as this block: the list's loader rests while the destination
        // page runs and goes on before the result is acted on.
        const QZImageList::LoaderPause pause(m_thumbs);
        result = RunDestinationPage(&page);
    }
    // OK and cancel on the destination page end this page too, with the same result. Another
    // result, such as IDBACK, falls through to show(), and the user returns to the list with its
    // checks in place.
    if (result == IDOK || result == IDCANCEL) {
        done(result);
        return;
    }
    show();
}

QStringList CImportSourceDlg::CameraFolderList() const
{
    // This and RunDestinationPage are virtual, so a subclass can supply folders or a page result
    // without a drive or a modal window.
    return CameraFolders::Scan();
}

int CImportSourceDlg::RunDestinationPage(CImportDestDlg* page)
{
    return page->DoModal();
}

void CImportSourceDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_NEXT:
        OnNext();
        break;
    case IDC_CANCEL:
        done(IDCANCEL);
        break;
    case IDC_REFRESH:
        OnRefresh();
        break;
    case IDC_SELECT_ALL:
        OnSelectAll(true);
        break;
    case IDC_SELECT_NONE:
        OnSelectAll(false);
        break;
    default:
        break;
    }
}

bool CImportSourceDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_thumbs && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Escape counts only without modifiers, while F5 is taken whatever modifiers are held.
        // Returning true keeps the key from the list.
        if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
        if (key->key() == Qt::Key_F5) {
            OnRefresh();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CImportSourceDlg::keyPressEvent(QKeyEvent* event)
{
    // Serves F5 when the focus is outside the thumbnails, whose keys eventFilter takes first.
    // Escape goes on to QDialog, which rejects.
    if (event->key() == Qt::Key_F5) {
        OnRefresh();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CImportSourceDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // OnNext shows the page again after the destination page's back button; the focus is set on
    // the first showing alone.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    if (m_nFolderSource)
        m_folderTree->setFocus();
    else
        m_cameraList->setFocus();
}

QString CImportSourceDlg::HeaderText() const
{
    const QString kind = m_nRefDrawing ? QStringLiteral("参考図取込") : QStringLiteral("写真取込");
    const QString source =
        m_nFolderSource ? QStringLiteral("フォルダ") : QStringLiteral("デジタルカメラ(USBドライブ)");
    // A folder import of reference drawings gives "参考図取込    フォルダ".
    return kind + QStringLiteral("    ") + source;
}

void CImportSourceDlg::LayoutControls()
{
    // m_cancel is the last control the constructor makes, so once it is set the others used below
    // exist too. The constructor's own resize() comes before that.
    if (!m_cancel)
        return; // still being built
    const int w = width();
    const int h = height();
    const QRect listRect(kListLeft, kListTop, w - 10 - kListLeft, h - kListBottomGap - kListTop);
    m_thumbs->setGeometry(listRect);
    // The camera list and the folder tree share one place, since OnInitDialog shows just one of
    // them.
    const QRect leftRect(10, kListTop, kListLeft - 20, listRect.height());
    m_cameraList->setGeometry(leftRect);
    m_folderTree->setGeometry(leftRect);
    m_sourceLabel->setGeometry(12, kSourceHeaderHeight + 6, kListLeft - 22, 18);
    m_instruction->setGeometry(kListLeft, kSourceHeaderHeight + 6, w - kListLeft - 10, 18);
    const int toolY = listRect.bottom() + 8;
    m_refresh->move(10, toolY);
    // The 240 leaves room for the two buttons on the right. At a width of 800 the count line ends
    // at 234 + 326 = 560, and with buttons 110 and 100 wide 全て選択 starts at 574.
    m_countLine->setGeometry(kListLeft, toolY, w - kListLeft - 240, 24);
    m_selectNone->move(w - 10 - m_selectNone->width(), toolY);
    m_selectAll->move(m_selectNone->x() - 6 - m_selectAll->width(), toolY);
    // Centres the buttons vertically in the button row; they are then placed from the right edge
    // leftwards.
    const int y = h - kSourceButtonRowHeight + (kSourceButtonRowHeight - QZPushButton::kHeight) / 2;
    m_cancel->move(w - 10 - m_cancel->width(), y);
    m_next->move(m_cancel->x() - 8 - m_next->width(), y);
}

void CImportSourceDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

void CImportSourceDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintDialogFrame(this, &painter, kSourceHeaderHeight, kSourceButtonRowHeight, HeaderText(),
                     kSourceHeaderText);
}
