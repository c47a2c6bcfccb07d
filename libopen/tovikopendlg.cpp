/*
 * Shows the archives below the photo folder and the projects in the selected one, and lets the
 * user open, create, delete, rename or back them up. Selecting an archive refills the shelf, and
 * selecting a project refills the info grid beside it. Code that changes the archive list itself
 * blocks the list's signals and fills the shelf explicitly, so that each change loads it once. The
 * handler for opening a project leaves the choice in members before ending the dialog, and the
 * free function at the end copies them to the caller. Window position and splitter width are kept
 * in the settings between runs.
 */
#include "tovikopendlg.h"

#include "appmsgbox.h"
#include "apppaths.h"
#include "databackupdlg.h"
#include "filehelpers.h"
#include "fileimagelist.h"
#include "fileoperation.h"
#include "inputbox.h"
#include "itemremoval.h"
#include "newproject1dlg.h"
#include "projectlibrary.h"
#include "projectshelf.h"
#include "qzgridctrl.h"
#include "qzimagelist.h"
#include "qztoolbutton.h"
#include "settingdlg.h"
#include "settingkeys.h"
#include "settings.h"
#include "texthelpers.h"
#include "virtualkeys.h"
#include "winhelpers.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kMaxArchiveChars = 50;
// A COLORREF holds blue, green, red from high byte to low, so this is red F2, green EB, blue E3: a
// warm off-white.
constexpr COLORREF kShelfBack = 0xE3EBF2;
const QString kForbiddenArchiveChars = QStringLiteral("\\ / : . , ; ? \" < > |");

QZToolButton* makeToolButton(QWidget* parent, const QString& text, const QString& icon, bool framed,
                             COLORREF fill, COLORREF fill2)
{
    auto* button = new QZToolButton(parent);
    button->setText(text);
    SetupToolButton(button, g_crSkin2, framed ? g_crSkin5 : g_crSkin4, framed, 1, fill, fill2, icon);
    // Wide enough for the icon beside the longest caption ("バックアップ").
    const int captionWidth = button->fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&')));
    // A framed button with a 70 pixel caption gets 70 + 44 = 114 pixels; a 30 pixel caption gives
    // 74 and falls back to the minimum of 84.
    button->setMinimumSize(framed ? qMax(84, captionWidth + 44) : 64, framed ? 40 : 24);
    return button;
}

// Asks for an archive name until a valid one is given or the user cancels; empty when cancelled.
QString askArchiveName(QWidget* owner, const QString& root, const QString& prompt, const QString& caption,
                       const QString& current)
{
    for (;;) {
        CInputBox box(owner);
        box.SetTitleMaxLen(caption, kMaxArchiveChars);
        box.m_strPrompt = prompt;
        // Every retry starts again from the current name, not from the text that was just refused.
        box.m_strValue = current;
        if (box.DoModal() != IDOK)
            return QString();
        const QString name = TrimSpaces(box.m_strValue);
        const QString messageCaption = QStringLiteral("書庫作成");
        // An empty entry is asked again rather than returned, so an empty result means to callers
        // that the user cancelled.
        if (name.isEmpty()) {
            AppMsgBox(owner, QStringLiteral("書庫名を入力して下さい。"), messageCaption, MB_ICONEXCLAMATION);
            continue;
        }
        // Has to come before the checks below: when renaming, the unchanged name already exists as
        // a folder and would be refused.
        if (name == current)
            return name;
        // The parent directory entry is refused explicitly, since root + ".." would lead out of
        // the photo folder.
        if (!IsValidFileName(name) || name == QLatin1String("..")) {
            AppMsgBox(owner,
                      QStringLiteral("書庫名には以下の文字は使用できません。\n") + kForbiddenArchiveChars,
                      messageCaption, MB_ICONEXCLAMATION);
            continue;
        }
        // The name is appended directly, so root must already end with a separator.
        if (FolderExists(root + name)) {
            AppMsgBox(owner, QStringLiteral("この書庫名は既に存在します。"), messageCaption,
                      MB_ICONEXCLAMATION);
            continue;
        }
        return name;
    }
}

} // namespace

CTovikOpenDlg::CTovikOpenDlg(QWidget* parent) : CModalDialog(parent)
{
    setWindowTitle(kProductTitle + QStringLiteral(" 写真管理ファイル読み込み"));
    setMinimumSize(500, 420);
    setSizeGripEnabled(true);
    m_background.top = g_crSkin2;
    m_background.bottom = g_crSkin3;
    m_background.topPercent = 50;
    m_background.bandHeight = 0;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* top = new QHBoxLayout;
    const COLORREF face1 = 0xFFFFFF, face2 = 0x98D7FF;
    m_new = makeToolButton(this, QStringLiteral("新規(&N)"), QStringLiteral("137"), true, face1, face2);
    m_open = makeToolButton(this, QStringLiteral("開く(&O)"), QStringLiteral("139"), true, face1, face2);
    m_delete = makeToolButton(this, QStringLiteral("削除"), QStringLiteral("140"), true, face1, face2);
    m_backup =
        makeToolButton(this, QStringLiteral("バックアップ"), QStringLiteral("2002"), true, face1, face2);
    m_settings = makeToolButton(this, QStringLiteral("設定(&S)"), QStringLiteral("143"), true, face1, face2);
    m_close = makeToolButton(this, QStringLiteral("閉じる"), QStringLiteral("136"), true, face1, face2);
    for (QZToolButton* b : {m_new, m_open, m_delete, m_backup, m_settings})
        top->addWidget(b);
    top->addStretch();
    top->addWidget(m_close);
    outer->addLayout(top);

    auto* archiveRow = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("書庫"), this);
    m_archives = new QListWidget(this);
    m_archives->setFlow(QListView::LeftToRight);
    m_archives->setWrapping(true);
    m_archives->setFixedHeight(56);
    m_add = makeToolButton(this, QStringLiteral("追加(&A)"), QString(), false, 0xFFFFFF, 0xEEF9FF);
    m_rename = makeToolButton(this, QStringLiteral("変更(&U)"), QString(), false, 0xE0F3FF, 0xBAE5FF);
    archiveRow->addWidget(label);
    archiveRow->addWidget(m_archives, 1);
    auto* archiveButtons = new QVBoxLayout;
    archiveButtons->addWidget(m_add);
    archiveButtons->addWidget(m_rename);
    archiveRow->addLayout(archiveButtons);
    outer->addLayout(archiveRow);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_shelf = new CFileImageList(this);
    m_shelf->Create(0, 0, QRect(0, 0, 300, 300), this, IDC_SHELF);
    m_shelf->SetBkColor(kShelfBack);
    m_shelf->setMinimumWidth(150);
    m_grid = new QZGridCtrl(this);
    ProjectShelf::SetupInfoGrid(m_grid);
    m_splitter->addWidget(m_shelf);
    m_splitter->addWidget(m_grid);
    // Extra width goes to the shelf when the dialog grows, while the grid keeps its size.
    m_splitter->setStretchFactor(0, 1);
    // Starting sizes only; a stored shelf width replaces them once the dialog is shown.
    m_splitter->setSizes({420, 320});
    outer->addWidget(m_splitter, 1);

    connect(m_new, &QAbstractButton::clicked, this, &CTovikOpenDlg::OnNewProject);
    connect(m_open, &QAbstractButton::clicked, this, &CTovikOpenDlg::OnOpenProject);
    connect(m_delete, &QAbstractButton::clicked, this, &CTovikOpenDlg::OnDelete);
    connect(m_backup, &QAbstractButton::clicked, this, &CTovikOpenDlg::OnBackup);
    connect(m_settings, &QAbstractButton::clicked, this, &CTovikOpenDlg::OnSettings);
    connect(m_close, &QAbstractButton::clicked, this, &CTovikOpenDlg::OnClose);
    connect(m_add, &QAbstractButton::clicked, this, &CTovikOpenDlg::OnAddArchive);
    connect(m_rename, &QAbstractButton::clicked, this, &CTovikOpenDlg::OnRenameArchive);
    // Also fires when code moves the current row, which is why the methods that do so block the
    // list's signals first.
    connect(m_archives, &QListWidget::currentRowChanged, this, [this] { OnArchiveSelChange(); });
    connect(m_shelf, &CFileImageList::currentChanged, this,
            [this] { ShowProjectInfo(m_shelf->CurrentItem()); });
    // Double-click and Return go through the posted open, because ending the dialog directly would
    // happen inside the shelf's own signal.
    connect(m_shelf, &CFileImageList::activated, this, [this] { PostOpenProject(); });
    connect(m_shelf, &CFileImageList::keyPressed, this, [this](int key) {
        if (key == VirtualKey::Return)
            PostOpenProject();
    });
    resize(760, 560);
}

CTovikOpenDlg::~CTovikOpenDlg() = default;

// Sets the flag first, so showEvent does not run the setup a second time. The stored archive name
// must be read before FillArchives, which looks for it to choose the row.
bool CTovikOpenDlg::OnInitDialog()
{
    m_initialised = true;
    m_archive = SettingKeys::OpenFolder.Get();
    LoadWindowRect();
    FillArchives(g_appIni.PhotoDir);
    return true;
}

void CTovikOpenDlg::showEvent(QShowEvent* event)
{
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
    // Applied after the base class has handled the event, when the splitter's width can be used.
    applyPendingSplit();
}

void CTovikOpenDlg::LoadWindowRect()
{
    ::RestoreWindowRect(this, SettingKeys::OpenWindow, WindowRectFit::KeepFarEdges);
    // Only remembered here; if the dialog is still hidden, showEvent applies it later.
    m_pendingSplit = int(SettingKeys::OpenShelfWidth.Get());
    if (isVisible())
        applyPendingSplit();
}

void CTovikOpenDlg::applyPendingSplit()
{
    // Before the first layout the splitter has no real width, so the grid's share is only known now.
    if (m_pendingSplit <= 0)
        return;
    const int total = m_splitter->width() - m_splitter->handleWidth();
    // Leaves the grid at least 120 pixels where there is room. With a total of 740 and a stored
    // width of 700, the shelf gets 620 and the grid 120. With a total of 100 the upper bound
    // becomes 0, and the grid takes everything.
    const int left = qBound(0, m_pendingSplit, qMax(0, total - 120));
    m_splitter->setSizes({left, total - left});
    // Marks the stored width as used, so showing the dialog again keeps what the user has dragged
    // since.
    m_pendingSplit = -1;
}

// Stores the first splitter pane, the shelf, which is the same value that applyPendingSplit takes
// as the left size.
void CTovikOpenDlg::SaveWindowRect()
{
    ::SaveWindowRect(this, SettingKeys::OpenWindow);
    const QList<int> sizes = m_splitter->sizes();
    if (!sizes.isEmpty())
        SettingKeys::OpenShelfWidth.Set(quint32(sizes.first()));
}

// Rebuilds the archive list from the folders below root and returns their number. It selects the
// archive matching m_archive, or the first row if none does, so callers set m_archive beforehand
// to steer the selection. Without folders the shelf is filled from an empty path.
int CTovikOpenDlg::FillArchives(const QString& root)
{
    // Without this, clearing the list and setting the row would each run OnArchiveSelChange and
    // load the shelf again on top of the explicit call below.
    const QSignalBlocker blocker(m_archives);
    m_archives->clear();
    const QStringList names = ProjectLibrary::ListFolders(root);
    m_archives->addItems(names);
    if (names.isEmpty()) {
        FillProjects(QString());
        return 0;
    }
    const int found = ProjectLibrary::FindPrefix(names, m_archive);
    const int row = found >= 0 ? found : 0;
    m_archives->setCurrentRow(row);
    FillProjects(AppPaths::WithSlash(root) + names.at(row));
    return int(names.size());
}

int CTovikOpenDlg::FillProjects(const QString& archivePath)
{
    return ProjectShelf::Fill(m_shelf, m_grid, archivePath);
}

void CTovikOpenDlg::ShowProjectInfo(int index)
{
    ProjectShelf::ShowInfo(m_shelf, m_grid, index);
}

QString CTovikOpenDlg::SelectedArchive() const
{
    const QListWidgetItem* item = m_archives->currentItem();
    return item ? item->text() : QString();
}

// Empty when the shelf has no items or none of them is current.
QString CTovikOpenDlg::CurrentProjectFolder() const
{
    FileImageListItem item;
    if (m_shelf->GetItemCount() == 0 || !m_shelf->GetItem(m_shelf->CurrentItem(), &item))
        return QString();
    return item.path;
}

// Takes the first archive whose name begins with the given text, ignoring case, and loads its
// projects. If nothing matches, selection and shelf stay as they are.
void CTovikOpenDlg::SelectArchive(const QString& name)
{
    for (int i = 0; i < m_archives->count(); ++i) {
        if (m_archives->item(i)->text().startsWith(name, Qt::CaseInsensitive)) {
            const QSignalBlocker blocker(m_archives);
            m_archives->setCurrentRow(i);
            FillProjects(g_appIni.PhotoDir + m_archives->item(i)->text());
            return;
        }
    }
}

void CTovikOpenDlg::OnArchiveSelChange()
{
    const QString archive = SelectedArchive();
    FillProjects(archive.isEmpty() ? QString() : g_appIni.PhotoDir + archive);
}

// A zero timer runs the open from the event loop, after the shelf has finished the event that
// asked for it. With this as context, the call is dropped if the dialog is destroyed first.
void CTovikOpenDlg::PostOpenProject()
{
    QTimer::singleShot(0, this, &CTovikOpenDlg::OnOpenProject);
}

void CTovikOpenDlg::OnAddArchive()
{
    const QString root = g_appIni.PhotoDir;
    const QString name = askArchiveName(this, root, QStringLiteral("追加する書庫名"),
                                        QStringLiteral("工事写真を保管する書庫を作成します"), QString());
    if (name.isEmpty() || !CreateFolderTree(root + name))
        return;
    // The list must be read again before selecting, as the new folder is not in it yet.
    FillArchives(root);
    SelectArchive(name);
}

void CTovikOpenDlg::OnRenameArchive()
{
    const QString old = SelectedArchive();
    if (old.isEmpty())
        return;
    const QString root = g_appIni.PhotoDir;
    // The open project's archive keeps its name while the project is open.
    if (HasOpenProject() && IsSameFolder(root + old, QFileInfo(QDir::cleanPath(m_currentPath)).path())) {
        AppMsgBox(this, QStringLiteral("現在開いているため変更できません"), QStringLiteral("書庫名変更"),
                  MB_ICONEXCLAMATION);
        return;
    }
    const QString name =
        askArchiveName(this, root, QStringLiteral("書庫名"), QStringLiteral("書庫名変更"), old);
    // Empty means cancelled, and the old name means nothing was changed; neither needs a file
    // operation.
    if (name.isEmpty() || name == old)
        return;
    if (ShellFileOperation(this, FO_RENAME, {root + old}, {root + name}, 0) != 0)
        return;
    // Set before the refill, which would otherwise look for the archive under its former name.
    m_archive = name;
    FillArchives(root);
    SelectArchive(name);
}

// Works on the selected project as long as the shelf holds any, and on the selected archive only
// when the shelf is empty. Both ways refuse what belongs to the open project, ask first, and
// change the lists only after the file operation has reported success.
void CTovikOpenDlg::OnDelete()
{
    const QString root = g_appIni.PhotoDir;
    if (m_shelf->GetItemCount() > 0) {
        FileImageListItem item;
        // With projects present but none current, it stops here instead of going on to delete the
        // archive.
        if (!m_shelf->GetItem(m_shelf->CurrentItem(), &item))
            return;
        const QString caption = QStringLiteral("工事写真ファイル削除");
        if (HasOpenProject() && IsSameFolder(item.path, m_currentPath)) {
            AppMsgBox(this, QStringLiteral("現在開いているため削除できません"), caption, MB_ICONEXCLAMATION);
            return;
        }
        const QString question =
            QStringLiteral("選択の工事写真ファイル[%1]をごみ箱へ移してもよろしいですか？")
                .arg(QFileInfo(item.path).fileName());
        // The second button, No, is the default, so pressing Enter by reflex deletes nothing.
        if (AppMsgBox(this, question, caption, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
        // FOF_ALLOWUNDO sends the folder to the recycle bin, as the question promised. The
        // system's own confirmation is turned off because the user has just answered one.
        if (ShellFileOperation(this, FO_DELETE, {item.path}, {}, FOF_ALLOWUNDO | FOF_NOCONFIRMATION) != 0)
            return;
        const int index = m_shelf->CurrentItem();
        m_shelf->DeleteItem(index);
        const int count = m_shelf->GetItemCount();
        if (count > 0) {
            // Keeps the selection in place: deleting index 1 of 5 selects the project that moved
            // up to 1, while deleting index 4 leaves 4 items and selects min(4, 3) = 3.
            const int next = qMin(index, count - 1);
            m_shelf->SetCurSel(next, 1);
            ShowProjectInfo(next);
        } else {
            ShowProjectInfo(-1);
        }
        return;
    }
    const QString archive = SelectedArchive();
    if (archive.isEmpty())
        return;
    // The archive is the parent of the open project's folder. cleanPath drops a trailing slash
    // first: "D:/photo/A/P1/" becomes "D:/photo/A/P1", whose path() is "D:/photo/A". With the
    // slash left on, path() would give the project folder itself.
    if (HasOpenProject() && IsSameFolder(root + archive, QFileInfo(QDir::cleanPath(m_currentPath)).path())) {
        AppMsgBox(this, QStringLiteral("現在開いているため削除できません"), QStringLiteral("書庫削除"),
                  MB_ICONEXCLAMATION);
        return;
    }
    const QString question = QStringLiteral("選択の書庫[%1]を削除してもよろしいですか？").arg(archive);
    if (AppMsgBox(this, question, QStringLiteral("書庫削除"), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) !=
        IDYES)
        return;
    // The archive holds no project that the shelf lists; whatever else lies in it goes to the trash.
    if (ShellFileOperation(this, FO_DELETE, {root + archive}, {}, FOF_ALLOWUNDO | FOF_NOCONFIRMATION) != 0)
        return;
    // Read before the removal, which shifts the current row.
    const int row = m_archives->currentRow();
    {
        // Removing the current row makes the list pick another and signal it, which would load a
        // shelf that is filled again below.
        const QSignalBlocker blocker(m_archives);
        RemoveListRow(m_archives, row);
    }
    if (m_archives->count() == 0) {
        FillProjects(QString());
        return;
    }
    const int next = qMin(row, m_archives->count() - 1);
    {
        const QSignalBlocker blocker(m_archives);
        m_archives->setCurrentRow(next);
    }
    FillProjects(root + m_archives->item(next)->text());
}

// Checks that a project is current, stores the root, archive and project names in members, and
// ends with IDOK. The members must be set before done(), as TovikOpenDlg reads them afterwards.
void CTovikOpenDlg::OnOpenProject()
{
    const QString caption = QStringLiteral("工事写真ファイル");
    if (m_shelf->GetItemCount() == 0) {
        AppMsgBox(this, QStringLiteral("開く工事写真ファイルが存在しません。"), caption, MB_ICONEXCLAMATION);
        return;
    }
    FileImageListItem item;
    if (!m_shelf->GetItem(m_shelf->CurrentItem(), &item)) {
        AppMsgBox(this, QStringLiteral("開く工事写真ファイルを選択して下さい。"), caption,
                  MB_ICONEXCLAMATION);
        return;
    }
    m_archive = SelectedArchive();
    m_root = g_appIni.PhotoDir;
    m_project = QFileInfo(item.path).fileName();
    // Choosing the project that is already open counts as a cancel, so the caller gets no new
    // project and the remembered archive is not updated.
    if (HasOpenProject() && IsSameFolder(item.path, m_currentPath)) {
        done(IDCANCEL);
        return;
    }
    SettingKeys::OpenFolder.Set(m_archive);
    done(IDOK);
}

void CTovikOpenDlg::OnNewProject()
{
    CNewProject1Dlg page(this, SelectedArchive());
    if (page.DoModal() != IDCANCEL)
        done(IDOK);
}

void CTovikOpenDlg::OnSettings()
{
    // The archives are read again only if the settings were not cancelled and one of the two
    // folders changed; otherwise the current selection is left alone.
    if (SettingOpenDlg(&g_appIni, HasOpenProject() ? 0 : 1, 0) != IDCANCEL &&
        (g_appIni.DataDirChanged || g_appIni.AlbumDirChanged))
        FillArchives(g_appIni.PhotoDir);
}

void CTovikOpenDlg::OnBackup()
{
    CDataBackupDlg dlg(this);
    dlg.m_bNoProjectOpen = HasOpenProject() ? 0 : 1;
    const int result = dlg.DoModal();
    m_shelf->viewport()->update();
    if (result == CDataBackupDlg::IDC_RESTORE) {
        // After a restore the folders may differ, so the list is rebuilt; taking over the current
        // selection first lets FillArchives return to it.
        m_archive = SelectedArchive();
        FillArchives(g_appIni.PhotoDir);
    }
}

void CTovikOpenDlg::OnClose()
{
    m_shelf->DeleteAllItems();
    done(IDCANCEL);
}

// QDialog calls this for Escape and for the window's close button, so those take the same path as
// the close button in the tool row.
void CTovikOpenDlg::reject()
{
    OnClose();
}

// Ignores the result, so the layout is saved after a cancel as well as after an open.
void CTovikOpenDlg::OnEndModal(int)
{
    SaveWindowRect();
}

void CTovikOpenDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_background.Paint(this, &painter);
}

// Runs the dialog and returns IDOK or IDCANCEL. The three output strings are written only on IDOK
// and keep their values otherwise. currentPath names the open project and must be handed over
// before DoModal, since the handlers compare against it to protect that project.
int TovikOpenDlg(QString& root, QString& archive, QString& project, const QString& currentPath)
{
    LoadRegistrySettings();
    CTovikOpenDlg dlg;
    dlg.m_currentPath = currentPath;
    if (dlg.DoModal() != IDOK)
        return IDCANCEL;
    root = dlg.m_root;
    archive = dlg.m_archive;
    project = dlg.m_project;
    return IDOK;
}
