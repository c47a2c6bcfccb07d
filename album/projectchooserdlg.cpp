/*
 * Lets the user pick an archive and a project on the shelf, opens that project in g_projectStore
 * and, in the new-album mode, runs the layout page. FillArchives() sets up the list and the shelf,
 * OnArchiveSelChange() refills the shelf, and OnAdvance() opens the current item. A preset folder
 * skips the choice and is opened by OpenPresetFolder() after the first show. The page stays in its
 * modal loop while the next page runs, so it can come back or end with that page's result.
 */
#include "projectchooserdlg.h"

#include "albumicons.h"
#include "albumlayoutdlg.h"
#include "appmsgbox.h"
#include "apppaths.h"
#include "fileimagelist.h"
#include "projectlibrary.h"
#include "projectshelf.h"
#include "projectstore.h"
#include "qzgridctrl.h"
#include "qzgroupframe.h"
#include "qzpushbutton.h"
#include "settingkeys.h"
#include "settings.h"
#include "winhelpers.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kChooserCaption = QStringLiteral("工事写真ファイル");
const QString kOpenFailed = QStringLiteral("工事写真ファイルを開けませんでした。");
constexpr COLORREF kShelfBack = 0xE3EBF2;
constexpr COLORREF kGroupFrame = 0x003965;
constexpr int kBandHeight = 30;

} // namespace

CProjectChooserDlg::CProjectChooserDlg(QWidget* parent) : CPageDialog(parent)
{
    setWindowTitle(QStringLiteral("ラモナ３  写真管理ファイル参照"));
    setWindowIcon(QIcon(AlbumIconPath(128)));
    setMinimumSize(500, 420);
    setSizeGripEnabled(true);
    m_background.top = g_crSkin2;
    m_background.bottom = g_crSkin3;
    m_background.topPercent = 50;
    m_background.bandHeight = kBandHeight;
    m_background.title = QStringLiteral("ラモナ３");
    m_background.titlePos = QPoint(14, 6);

    auto* outer = new QVBoxLayout(this);
    // The top margin of 30 + 6 = 36 keeps the controls below the painted title band.
    outer->setContentsMargins(8, kBandHeight + 6, 8, 8);
    m_group = new QZGroupFrame(this);
    m_group->SetBkColor(g_crSkin2);
    m_group->SetFrameColor(kGroupFrame);
    m_group->SetFramed(1);
    m_group->SetGradient(1, 20, 20);
    m_group->SetFillColor(0xFFFFFF);
    m_group->SetFillColor2(0x98D7FF);
    auto* groupLayout = new QVBoxLayout(m_group);
    groupLayout->setContentsMargins(8, 8, 8, 8);
    m_archives = new QListWidget(m_group);
    m_archives->setFlow(QListView::LeftToRight);
    m_archives->setWrapping(true);
    m_archives->setFixedHeight(56);
    groupLayout->addWidget(m_archives);
    outer->addWidget(m_group);

    auto* middle = new QHBoxLayout;
    m_shelf = new CFileImageList(this);
    m_shelf->Create(0, 0, QRect(0, 0, 300, 300), this, IDC_SHELF);
    m_shelf->SetBkColor(kShelfBack);
    m_shelf->setMinimumWidth(150);
    m_grid = new QZGridCtrl(this);
    ProjectShelf::SetupInfoGrid(m_grid);
    m_grid->setFixedWidth(300);
    middle->addWidget(m_shelf, 1);
    middle->addWidget(m_grid);
    outer->addLayout(middle, 1);

    m_advance = MakeSkinnedButton(this, QStringLiteral("次へ(&N)"), 4);
    m_cancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_advance);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    outer->addLayout(buttons);

    connect(m_advance, &QAbstractButton::clicked, this, &CProjectChooserDlg::OnAdvance);
    connect(m_cancel, &QAbstractButton::clicked, this, &CProjectChooserDlg::OnCancel);
    connect(m_archives, &QListWidget::currentRowChanged, this, [this] { OnArchiveSelChange(); });
    connect(m_shelf, &CFileImageList::currentChanged, this,
            [this] { ProjectShelf::ShowInfo(m_shelf, m_grid, m_shelf->CurrentItem()); });
    // A double click acts as the advance button once the shelf's own handling is over.
    connect(m_shelf, &CFileImageList::activated, this, [this](int index) {
        if (index >= 0)
            QTimer::singleShot(0, this, &CProjectChooserDlg::OnAdvance);
    });
    resize(760, 540);
}

CProjectChooserDlg::~CProjectChooserDlg() = default;

bool CProjectChooserDlg::OnInitDialog()
{
    m_initialised = true;
    // The saved archive is read before FillArchives(), which falls back on it when no chosen
    // folder decides the row.
    m_archive = SettingKeys::OpenFolder.Get();
    if (m_nMode == kModeReadProject) {
        m_advance->setText(QStringLiteral("開く(&O)"));
        m_advance->AttachSkin(&g_skin103, 0);
        setWindowTitle(QStringLiteral("工事写真ファイル開く"));
        m_background.title = QStringLiteral("工事写真ファイル開く");
    }
    FillArchives();
    RestoreWindowRect(this, SettingKeys::AlbumPageWindow, WindowRectFit::KeepFarEdges);
    return true;
}

void CProjectChooserDlg::showEvent(QShowEvent* event)
{
    // Covers a page that is shown before its initialisation has run; the flag keeps the lists from
    // being filled twice.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
    // RunNextPage() shows this page again after "back", and the preset folder must not be opened a
    // second time then.
    if (!m_shownOnce && !m_presetFolder.isEmpty()) {
        m_shownOnce = true;
        // Once the window is up, as the user would see it before the next page takes its place.
        QTimer::singleShot(0, this, &CProjectChooserDlg::OpenPresetFolder);
    }
}

int CProjectChooserDlg::FillArchives()
{
    // Clearing the list and setting the row would otherwise trigger OnArchiveSelChange() and fill
    // the shelf for passing states. It is filled once below instead.
    const QSignalBlocker blocker(m_archives);
    m_archives->clear();
    const QStringList names = ProjectLibrary::ListFolders(g_appIni.PhotoDir);
    m_archives->addItems(names);
    if (names.isEmpty())
        return 0;
    // The chosen project's archive comes first, then the one used last.
    const QString root = AppPaths::WithSlash(g_appIni.PhotoDir);
    // The archive is the first part of the path below the root: with root "D:/photos/", the folder
    // "D:/photos/A/B" gives "A/B" and so archive "A". A folder outside the root starts with ".."
    // and counts as not found.
    const QString chosen = m_chosenFolder.isEmpty() ? QString() : QDir(root).relativeFilePath(m_chosenFolder);
    int found = chosen.isEmpty() || chosen.startsWith(QLatin1String(".."))
                    ? -1
                    : int(names.indexOf(chosen.section(QLatin1Char('/'), 0, 0)));
    if (found < 0)
        found = ProjectLibrary::FindPrefix(names, m_archive);
    // With neither archive found the first row is taken; names is not empty here, so row 0 exists.
    const int row = found >= 0 ? found : 0;
    m_archives->setCurrentRow(row);
    ProjectShelf::Fill(m_shelf, m_grid, root + names.at(row));
    // Canonical paths let two spellings of the same folder match. An unset or nonexistent folder
    // gives an empty string, and the loop then does not run.
    const QString wanted = QFileInfo(m_chosenFolder).canonicalFilePath();
    for (int i = 0; !wanted.isEmpty() && i < m_shelf->GetItemCount(); ++i) {
        FileImageListItem item;
        if (m_shelf->GetItem(i, &item) >= 0 && QFileInfo(item.path).canonicalFilePath() == wanted) {
            m_shelf->SetCurSel(i, 1);
            break;
        }
    }
    return int(names.size());
}

QString CProjectChooserDlg::SelectedArchive() const
{
    const QListWidgetItem* item = m_archives->currentItem();
    return item ? item->text() : QString();
}

void CProjectChooserDlg::OnArchiveSelChange()
{
    const QString archive = SelectedArchive();
    // With no archive selected the shelf is given an empty folder name.
    ProjectShelf::Fill(m_shelf, m_grid,
                       archive.isEmpty() ? QString() : AppPaths::WithSlash(g_appIni.PhotoDir) + archive);
}

void CProjectChooserDlg::OnAdvance()
{
    if (m_shelf->GetItemCount() == 0) {
        AppMsgBox(this, QStringLiteral("開く工事写真ファイルが存在しません。"), kChooserCaption,
                  MB_ICONEXCLAMATION);
        return;
    }
    FileImageListItem item;
    // The shelf has projects, but a negative result means that none of them is current.
    if (m_shelf->GetItem(m_shelf->CurrentItem(), &item) < 0) {
        AppMsgBox(this, QStringLiteral("開く工事写真ファイルを選択して下さい。"), kChooserCaption,
                  MB_ICONEXCLAMATION);
        return;
    }
    m_archive = SelectedArchive();
    m_root = AppPaths::WithSlash(g_appIni.PhotoDir);
    m_project = item.info.ProjectName;
    // Remembered before the open, so the archive is preselected next time even if this project
    // fails to open.
    SettingKeys::OpenFolder.Set(m_archive);
    // The folder the shelf lists is opened, whatever the project's name says.
    const bool opened = g_projectStore.Open(item.path, 1, 1);
    // Messages gathered during the open are taken whether or not it succeeded, ahead of the
    // general failure message.
    AppMsgBox(this, g_projectStore.TakeErrors());
    if (!opened) {
        AppMsgBox(this, kOpenFailed, kChooserCaption, MB_ICONEXCLAMATION);
        return;
    }
    if (m_nMode == kModeReadProject) {
        done(IDOK);
        return;
    }
    RunNextPage();
}

// Nothing was picked on the shelf, so the archive and project names come from the opened store. A
// failure ends the page as cancelled instead of leaving the user at the choice, and success leads
// to the next page without looking at m_nMode.
void CProjectChooserDlg::OpenPresetFolder()
{
    const bool opened = g_projectStore.Open(m_presetFolder, 1, 1);
    AppMsgBox(this, g_projectStore.TakeErrors());
    if (!opened) {
        AppMsgBox(this, kOpenFailed, kChooserCaption, MB_ICONEXCLAMATION);
        done(IDCANCEL);
        return;
    }
    m_root = AppPaths::WithSlash(g_appIni.PhotoDir);
    m_archive = g_projectStore.m_szArchive;
    m_project = g_projectStore.m_info.ProjectName;
    RunNextPage();
}

void CProjectChooserDlg::RunNextPage()
{
    CAlbumLayoutDlg next;
    next.m_pPrevPage = this;
    const int result = next.DoModal();
    // OK and cancel end both pages with the same result. Any other result means "back".
    if (result == IDOK || result == IDCANCEL) {
        done(result);
        return;
    }
    // The loop started by RunPage() is still running, so showing the page is enough to make it
    // usable again.
    show();
    raise();
}

void CProjectChooserDlg::OnCancel()
{
    m_shelf->DeleteAllItems();
    done(IDCANCEL);
}

// Stores the window's place under the key that OnInitDialog() restores it from, whatever the
// result.
void CProjectChooserDlg::OnEndModal(int)
{
    SaveWindowRect(this, SettingKeys::AlbumPageWindow);
}

// Escape and the close box arrive here in a QDialog, so they take the same path as the cancel
// button.
void CProjectChooserDlg::reject()
{
    OnCancel();
}

void CProjectChooserDlg::accept()
{
    // Enter ends nothing: the page ends through its buttons.
}

void CProjectChooserDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_background.Paint(this, &painter);
}
