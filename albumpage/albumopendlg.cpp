/*
 * Runs a dialog in which each pane feeds the next: a folder selected in the tree goes to
 * LoadAlbums, which fills the shelf, and the shelf's current album goes to ShowAlbumInfo, which
 * fills the grid. Commands read the current album back from the shelf, act on its file, and then
 * reload or adjust the shelf. An opened album is left in the global g_albumFile; the dialog ends
 * with IDOK after OnOpen or OnNew succeeds and with IDCANCEL through OnClose. The folder is saved
 * after a successful open, the window and bar positions when the dialog ends.
 */
#include "albumopendlg.h"

#include "albumfile.h"
#include "albumfilecommands.h"
#include "albumicons.h"
#include "albumimagelist.h"
#include "albumnames.h"
#include "albumproject.h"
#include "appmsgbox.h"
#include "apppaths.h"
#include "codec.h"
#include "datetime.h"
#include "filehelpers.h"
#include "fileoperation.h"
#include "inputbox.h"
#include "qzgridctrl.h"
#include "qzshellfoldertree.h"
#include "qztoolbutton.h"
#include "settingkeys.h"
#include "settings.h"
#include "winhelpers.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kAlbumCaption = QStringLiteral("工事写真台帳");
const QString kBackupCaption = QStringLiteral("データバックアップ");
constexpr COLORREF kShelfBack = 0xE3EBF2;
constexpr COLORREF kFace1 = 0xFFFFFF;
constexpr COLORREF kFace2 = 0x98D7FF;
constexpr int kFirstShownYear = 1901;
constexpr int kLastShownYear = 2199;
constexpr int kMinTree = 100;
constexpr int kMinGrid = 120;
constexpr int kMinShelf = 120;

QZToolButton* makeToolButton(QWidget* parent, const QString& text, const QString& icon)
{
    auto* button = new QZToolButton(parent);
    button->setText(text);
    SetupToolButton(button, g_crSkin2, g_crSkin5, 1, 1, kFace1, kFace2, icon);
    // The mnemonic mark is not part of the visible caption, so it is left out of the measurement.
    // A caption 30 pixels wide gets the minimum of 84, one of 60 gets 104.
    const int captionWidth = button->fontMetrics().horizontalAdvance(QString(text).remove(QLatin1Char('&')));
    button->setMinimumSize(qMax(84, captionWidth + 44), 40);
    return button;
}

QString dateText(const SYSTEMTIME& date)
{
    QString text;
    FormatSystemTime(date, &text, 2);
    return text;
}

// The trailing slash is kept: "C:/a/b.vlb" gives "C:/a/". A path without a slash gives an empty
// string, because lastIndexOf returns -1 and left(0) takes nothing.
QString folderOf(const QString& path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

CAlbumOpenDlg::CAlbumOpenDlg(QWidget* parent, Mode mode) : CModalDialog(parent), m_mode(mode)
{
    setWindowTitle(IsEditor() ? QStringLiteral("ラモナ  読み込み")
                              : QStringLiteral("工事写真台帳  読み込み"));
    setMinimumSize(500, 420);
    setSizeGripEnabled(true);
    m_background.top = g_crSkin2;
    m_background.bottom = g_crSkin3;
    m_background.topPercent = 50;
    m_background.bandHeight = 0;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 10);
    auto* buttons = new QHBoxLayout;
    m_open = makeToolButton(this, QStringLiteral("開く(&O)"), QStringLiteral("139"));
    m_close = makeToolButton(this, QStringLiteral("閉じる"), QStringLiteral("136"));
    // The viewer leaves m_new, m_delete, m_settings and, further down, m_shelfMenu null. Code that
    // uses them must run for the editor alone.
    if (IsEditor()) {
        m_new = makeToolButton(this, QStringLiteral("新規(&N)"), QStringLiteral("137"));
        m_delete = makeToolButton(this, QStringLiteral("削除"), QStringLiteral("140"));
        m_settings = makeToolButton(this, QStringLiteral("設定(&S)"), QStringLiteral("143"));
        for (QZToolButton* b : {m_new, m_open, m_delete, m_settings})
            buttons->addWidget(b);
    } else {
        buttons->addWidget(m_open);
    }
    buttons->addStretch();
    buttons->addWidget(m_close);
    outer->addLayout(buttons);

    m_tree = new QZShellFolderTree(this);
    m_tree->InitImageList();
    m_tree->setMinimumWidth(kMinTree);
    m_grid = new QZGridCtrl(this);
    m_grid->SetCols(2);
    m_grid->SetFixedRows(1);
    m_grid->SetFixedCols(1);
    m_grid->SetRows(1);
    m_grid->SetTextMatrix(0, 0, QStringLiteral("項目"));
    m_grid->SetTextMatrix(0, 1, QStringLiteral("内容"));
    m_grid->SetColWidth(0, 110);
    m_grid->SetColWidth(1, 160);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->SetEditable(QZGridCtrl::kEditNone);
    m_grid->setMinimumWidth(kMinGrid);
    m_shelf = new CAlbumImageList(this);
    m_shelf->Create(0, 0, QRect(0, 0, 400, 160), this, IDC_SHELF);
    m_shelf->SetBkColor(kShelfBack);
    m_shelf->setMinimumHeight(kMinShelf);

    m_splitH = new QSplitter(Qt::Horizontal, this);
    m_splitH->addWidget(m_tree);
    m_splitH->addWidget(m_grid);
    // Together with the minimum sizes set above, this stops the user from dragging a pane shut.
    m_splitH->setChildrenCollapsible(false);
    m_splitH->setSizes({260, 300});
    m_splitV = new QSplitter(Qt::Vertical, this);
    m_splitV->addWidget(m_splitH);
    m_splitV->addWidget(m_shelf);
    m_splitV->setChildrenCollapsible(false);
    // When the dialog grows, the extra height goes to the shelf; the upper half has stretch factor
    // 0.
    m_splitV->setStretchFactor(1, 1);
    m_splitV->setSizes({240, 200});
    outer->addWidget(m_splitV, 1);

    connect(m_open, &QAbstractButton::clicked, this, &CAlbumOpenDlg::OnOpen);
    connect(m_close, &QAbstractButton::clicked, this, &CAlbumOpenDlg::OnClose);
    // Loads the albums when the user picks another folder. While SelectFolder rebuilds the tree,
    // m_treeQuiet is set and the changes are dropped, or passing selections would each load a
    // folder.
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (m_treeQuiet)
            return;
        QString path;
        if (m_tree->GetSelectedPath(&path) && !path.isEmpty())
            LoadAlbums(path);
    });
    connect(m_shelf, &CFileImageList::currentChanged, this,
            [this] { ShowAlbumInfo(m_shelf->CurrentItem()); });
    // A double click opens the album once the shelf's own handling is over.
    connect(m_shelf, &CFileImageList::activated, this, [this](int index) {
        if (index >= 0)
            QTimer::singleShot(0, this, &CAlbumOpenDlg::OnOpen);
    });
    if (IsEditor()) {
        connect(m_new, &QAbstractButton::clicked, this, &CAlbumOpenDlg::OnNew);
        connect(m_delete, &QAbstractButton::clicked, this, &CAlbumOpenDlg::OnDelete);
        connect(m_settings, &QAbstractButton::clicked, this, &CAlbumOpenDlg::OnSettings);
        m_shelfMenu = new QMenu(this);
        const auto add = [this](const QString& text, int id, void (CAlbumOpenDlg::*handler)()) {
            QAction* action = m_shelfMenu->addAction(text, this, handler);
            action->setData(id);
        };
        add(QStringLiteral("アルバム開く"), ID_OPEN, &CAlbumOpenDlg::OnOpen);
        m_shelfMenu->addSeparator();
        add(QStringLiteral("名前の変更(&M)"), ID_RENAME, &CAlbumOpenDlg::OnRename);
        add(QStringLiteral("コピー(&C)"), ID_COPY, &CAlbumOpenDlg::OnCopy);
        m_shelfMenu->addSeparator();
        add(QStringLiteral("アルバムバックアップ"), ID_BACKUP, &CAlbumOpenDlg::OnBackup);
        connect(m_shelf, &CFileImageList::contextMenuRequested, this, &CAlbumOpenDlg::ShowShelfMenu);
    }
    resize(760, 560);
}

CAlbumOpenDlg::~CAlbumOpenDlg() = default;

bool CAlbumOpenDlg::OnInitDialog()
{
    // Set before the other steps so that showEvent does not start the initialisation a second
    // time.
    m_initialised = true;
    m_folder = SettingKeys::AlbumOpenFolder.Get();
    LoadWindowRect();
    // A false result is not treated as an error: if the saved folder is no longer in the tree, the
    // dialog opens with an empty shelf.
    SelectFolder(m_folder);
    return true;
}

void CAlbumOpenDlg::showEvent(QShowEvent* event)
{
    // Covers the case where the dialog is shown without OnInitDialog having run before.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
    // Has an effect when positions are waiting; after they are applied the pending values are -1,
    // so showing the dialog again keeps the bars where the user left them.
    ApplyPendingSplits();
}

// Reads the bar positions into the pending fields and applies them at once if the dialog is
// visible; otherwise showEvent does it.
void CAlbumOpenDlg::LoadWindowRect()
{
    ::RestoreWindowRect(this, SettingKeys::AlbumOpenWindow, WindowRectFit::KeepFarEdges);
    m_pendingTop = int(SettingKeys::AlbumOpenTreeHeight.Get());
    m_pendingLeft = int(SettingKeys::AlbumOpenTreeWidth.Get());
    if (isVisible())
        ApplyPendingSplits();
}

void CAlbumOpenDlg::ApplyPendingSplits()
{
    // The bars' saved places are client coordinates, known only once the dialog is laid out.
    if ((m_pendingTop > 0 || m_pendingLeft > 0) && layout())
        layout()->activate();
    if (m_pendingTop > 0) {
        const int total = m_splitV->height() - m_splitV->handleWidth();
        // The saved value is measured from the top of the dialog, so the splitter's own offset
        // comes off first. With a saved 300, y() 60 and total 500, the upper pane gets 240 and the
        // shelf 260. The inner qMax keeps the upper bound from falling below kMinTree in a small
        // window, as qBound needs ordered bounds: a total of 150 gives 100, not 30.
        const int above = qBound(kMinTree, m_pendingTop - m_splitV->y(), qMax(kMinTree, total - kMinShelf));
        m_splitV->setSizes({above, total - above});
        m_pendingTop = -1;
    }
    if (m_pendingLeft > 0) {
        const int total = m_splitH->width() - m_splitH->handleWidth();
        // m_splitH lies inside m_splitV, so its own x() would not be a dialog coordinate; mapTo
        // gives the offset from the dialog's edge.
        const QPoint origin = m_splitH->mapTo(this, QPoint(0, 0));
        const int left = qBound(kMinTree, m_pendingLeft - origin.x(), qMax(kMinTree, total - kMinGrid));
        m_splitH->setSizes({left, total - left});
        m_pendingLeft = -1;
    }
}

// Stores the reverse of ApplyPendingSplits: offset plus pane size, so an offset of 60 and an upper
// pane of 240 are saved as 300. A change to one calculation needs the same change in the other, or
// the bars drift with each run.
void CAlbumOpenDlg::SaveWindowRect()
{
    ::SaveWindowRect(this, SettingKeys::AlbumOpenWindow);
    const QList<int> above = m_splitV->sizes();
    if (!above.isEmpty())
        SettingKeys::AlbumOpenTreeHeight.Set(quint32(m_splitV->y() + above.first()));
    const QList<int> left = m_splitH->sizes();
    if (!left.isEmpty())
        SettingKeys::AlbumOpenTreeWidth.Set(quint32(m_splitH->mapTo(this, QPoint(0, 0)).x() + left.first()));
}

bool CAlbumOpenDlg::SelectFolder(const QString& path)
{
    QTreeWidgetItem* item = nullptr;
    {
        // The tree fills folders through its own signals, so the selection changes are ignored instead.
        const QScopedValueRollback<bool> quiet(m_treeQuiet, true);
        m_tree->FillFolder(QString(), nullptr, nullptr, 1);
        m_tree->setCurrentItem(nullptr);
        m_tree->clearSelection();
        const QString target = path.isEmpty() ? g_appIni.AlbumDir : path;
        item = target.isEmpty() ? nullptr : m_tree->SelectPath(target, 1);
    }
    if (!item)
        return false;
    // The signal handler was muted, so the load is done here, once, with the path the tree gives
    // for the item found.
    LoadAlbums(m_tree->GetItemPath(item));
    return true;
}

// Whatever the outcome, the grid is brought into line with the shelf: an empty path or a folder
// without readable albums clears it, otherwise it shows album 0.
int CAlbumOpenDlg::LoadAlbums(const QString& folder)
{
    if (folder.isEmpty()) {
        m_shelf->DeleteAllItems();
        ShowAlbumInfo(-1);
        return 0;
    }
    m_shelf->LoadFolder(folder, 1);
    const int count = m_shelf->GetItemCount();
    if (count == 0) {
        ShowAlbumInfo(-1);
        return 0;
    }
    m_shelf->SetCurSel(0, 1);
    // Called directly so that the grid is filled without depending on a change signal from the
    // shelf; after a reload the current index may be 0 as before.
    ShowAlbumInfo(0);
    return count;
}

void CAlbumOpenDlg::ShowAlbumInfo(int index)
{
    AlbumListItem item;
    // An index outside the shelf, such as -1, is the way to clear the grid: only the heading row
    // remains.
    if (m_shelf->GetItem(index, &item) < 0) {
        m_grid->SetRows(1);
        return;
    }
    const AlbumHeader& h = item.header;
    // Years outside 1901 to 2199 are shown as blank, so an order year of 0 does not appear as a
    // number.
    const bool yearShown = h.orderYear >= kFirstShownYear && h.orderYear <= kLastShownYear;
    const QList<QPair<QString, QString>> rows = {
        {QStringLiteral("発注年度"), yearShown ? QString::number(h.orderYear) : QString()},
        {QStringLiteral("工事番号"), h.projectNumber},
        {QStringLiteral("河川・路線名等"), h.routeName},
        {QStringLiteral("工事名称"), h.projectName},
        {QStringLiteral("工事箇所"), h.projectPlace},
        {QStringLiteral("工期開始日"), dateText(h.startDate)},
        {QStringLiteral("工期終了日"), dateText(h.endDate)},
        {QStringLiteral("発注者・大分類"), h.clientMajor},
        {QStringLiteral("発注者・中分類"), h.clientMiddle},
        {QStringLiteral("発注者・小分類"), h.clientMinor},
        {QStringLiteral("発注者コード"), h.clientCode},
        {QStringLiteral("請負者名"), h.contractorName},
        {QStringLiteral("請負者コード"), h.contractorCode},
        {QStringLiteral("写真枚数"), QString::number(h.photoTotal)},
    };
    m_grid->SetRedraw(QZGridCtrl::kRedrawOff);
    // kInfoRows is the heading row plus the 14 entries of the list above. An entry added to the
    // list needs kInfoRows raised with it, because the loop writes to row r + 1 for each entry.
    m_grid->SetRows(kInfoRows);
    for (int r = 0; r < rows.size(); ++r) {
        m_grid->SetTextMatrix(r + 1, 0, rows.at(r).first);
        m_grid->SetTextMatrix(r + 1, 1, rows.at(r).second);
    }
    m_grid->SetRedraw(QZGridCtrl::kRedrawBuffered);
    m_grid->horizontalScrollBar()->setValue(0);
}

// Separates an empty shelf from a shelf with no current album, so that each gets its own message.
// Callers treat an empty result as already reported and simply return.
QString CAlbumOpenDlg::CurrentAlbum(const QString& noneText, const QString& unselectedText) const
{
    if (m_shelf->GetItemCount() == 0) {
        AppMsgBox(const_cast<CAlbumOpenDlg*>(this), noneText, kAlbumCaption, MB_ICONEXCLAMATION);
        return QString();
    }
    AlbumListItem item;
    if (m_shelf->GetItem(m_shelf->CurrentItem(), &item) < 0) {
        AppMsgBox(const_cast<CAlbumOpenDlg*>(this), unselectedText, kAlbumCaption, MB_ICONEXCLAMATION);
        return QString();
    }
    return item.path;
}

void CAlbumOpenDlg::OnOpen()
{
    const QString path = CurrentAlbum(QStringLiteral("開く工事写真台帳が存在しません。"),
                                      QStringLiteral("開く工事写真台帳を選択して下さい。"));
    if (path.isEmpty())
        return;
    // Changed before the open is tried, so m_folder keeps this folder even if opening fails; the
    // saved setting below changes only on success.
    m_folder = folderOf(path);
    // The viewer never writes an album.
    const bool opened = g_albumFile.Open(path, 0, IsEditor() ? 0 : 1);
    // Shown before the result is checked, so that problems are reported for an album that did open
    // as well as for one that did not.
    AppMsgBox(this, g_albumFile.TakeOpenProblems());
    if (!opened)
        return;
    SettingKeys::AlbumOpenFolder.Set(m_folder);
    if (IsEditor())
        OpenAlbumProject(g_albumFile.Header());
    done(IDOK);
}

void CAlbumOpenDlg::OnNew()
{
    if (!m_newAlbum)
        return;
    // IDOK means the new album is already open, so the dialog ends without going through OnOpen.
    // With any other result it stays up for another choice.
    if (m_newAlbum(this) == IDOK) {
        done(IDOK);
        return;
    }
    update();
}

void CAlbumOpenDlg::OnDelete()
{
    AlbumListItem item;
    // With no current album this returns without a message, unlike the commands that use
    // CurrentAlbum.
    if (m_shelf->GetItem(m_shelf->CurrentItem(), &item) < 0)
        return;
    const QString question =
        QStringLiteral("選択の工事写真台帳「%1」をごみ箱へ移してもよろしいですか？").arg(item.header.name);
    // The second button, No, is the default, so pressing Enter by reflex does not delete the
    // album.
    if (AppMsgBox(this, question, QStringLiteral("工事写真台帳削除"),
                  MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    // The operation reports its own failure.
    if (ShellFileOperation(this, FO_DELETE, {item.path}, {}, FOF_ALLOWUNDO | FOF_NOCONFIRMATION) != 0)
        return;
    // The spine goes only after the file operation succeeded. GetItem filled item.index with the
    // current position, so it fits both lists of the shelf.
    m_shelf->DeleteItem(item.index);
    const int current = m_shelf->CurrentItem();
    // Selects the album that is current after the removal. If none is left in range, the selection
    // is skipped and ShowAlbumInfo clears the grid.
    if (current >= 0 && current < m_shelf->GetItemCount())
        m_shelf->SetCurSel(current, 1);
    ShowAlbumInfo(m_shelf->CurrentItem());
}

void CAlbumOpenDlg::OnSettings()
{
    // A missing function or a false result leaves the tree and shelf alone; only a changed album
    // folder is worth the rebuild.
    if (!m_editSettings || !m_editSettings(this))
        return;
    m_folder = g_appIni.AlbumDir;
    SelectFolder(m_folder);
}

void CAlbumOpenDlg::OnBackup()
{
    const QString path = CurrentAlbum(QStringLiteral("バックアップする工事写真台帳が存在しません。"),
                                      QStringLiteral("バックアップする工事写真台帳を選択して下さい。"));
    if (path.isEmpty())
        return;
    const QString last = SettingKeys::AlbumBackupFolder.Get();
    const QString target =
        BrowseForFolder(this, last, QStringLiteral("バックアップ先フォルダを選択して下さい。"));
    if (target.isEmpty())
        return;
    // Checked before the target is remembered, so a refused folder does not become the next
    // proposal.
    if (IsSameFolder(target, folderOf(path))) {
        AppMsgBox(this, QStringLiteral("バックアップ元フォルダと同じフォルダにはバックアップ出来ません。"),
                  kBackupCaption, MB_ICONEXCLAMATION);
        return;
    }
    // Saved before copying, so the chosen folder is proposed next time even if the copy fails or
    // is cancelled.
    SettingKeys::AlbumBackupFolder.Set(target);
    // A clash asks before it replaces; a failure is reported by the operation.
    if (ShellFileOperation(this, FO_COPY, {path}, {target}, FOF_FILESONLY) != 0)
        return;
    AppMsgBox(this, QStringLiteral("バックアップ完了しました。"), kBackupCaption, MB_ICONEXCLAMATION);
}

// The command does the real work and returns a problem text, or an empty string on success with
// the new path in its second argument. After a problem the box opens again; cancelling returns an
// empty path, which callers take as nothing changed.
QString CAlbumOpenDlg::AskAlbumName(const QString& caption, const QString& proposed,
                                    const std::function<QString(const QString& name, QString* path)>& command)
{
    QString name = proposed;
    for (;;) {
        CInputBox box(this);
        box.SetTitleMaxLen(caption, kAlbumNameBytes);
        box.m_strPrompt = QStringLiteral("アルバム名");
        box.m_strValue = name;
        if (box.DoModal() != IDOK)
            return QString();
        // Kept outside the box, which is new on each turn, so the user can correct the refused
        // name instead of typing it again.
        name = box.m_strValue;
        QString path;
        const QString problem = command(name, &path);
        if (problem.isEmpty())
            return path;
        AppMsgBox(this, problem, caption, MB_ICONEXCLAMATION);
    }
}

void CAlbumOpenDlg::OnRename()
{
    const QString path = CurrentAlbum(QStringLiteral("名前を変更する工事写真台帳が存在しません。"),
                                      QStringLiteral("名前を変更する工事写真台帳を選択して下さい。"));
    if (path.isEmpty())
        return;
    // completeBaseName removes only the last suffix: "A.1.vlb" proposes "A.1", so dots within the
    // name survive.
    const QString renamed =
        AskAlbumName(QStringLiteral("アルバム名の変更"), QFileInfo(path).completeBaseName(),
                     [&path](const QString& name, QString* out) { return RenameAlbum(path, name, out); });
    if (!renamed.isEmpty())
        ReloadAndSelect(renamed);
}

void CAlbumOpenDlg::OnCopy()
{
    const QString path = CurrentAlbum(QStringLiteral("コピーする工事写真台帳が存在しません。"),
                                      QStringLiteral("コピーする工事写真台帳を選択して下さい。"));
    if (path.isEmpty())
        return;
    // The limit counts bytes, not characters, and the added text of four full-width characters
    // takes 8 bytes in Shift-JIS. Cutting here keeps the proposal within the limit given to the
    // input box.
    const QString proposed =
        Sjis::Truncate(QFileInfo(path).completeBaseName() + QStringLiteral("のコピー"), kAlbumNameBytes);
    const QString copied =
        AskAlbumName(QStringLiteral("アルバムのコピー"), proposed,
                     [&path](const QString& name, QString* out) { return CopyAlbum(path, name, out); });
    if (!copied.isEmpty())
        ReloadAndSelect(copied);
}

// A new name can change the sort order, so the album is searched for by path and not by its old
// index. The comparison is exact: the path must have the form LoadFolder stores, an absolute path
// with forward slashes. Without a match, the first album stays current from LoadAlbums.
void CAlbumOpenDlg::ReloadAndSelect(const QString& path)
{
    LoadAlbums(folderOf(path));
    for (int i = 0; i < m_shelf->GetItemCount(); ++i) {
        AlbumListItem item;
        if (m_shelf->GetItem(i, &item) > 0 && item.path == path) {
            m_shelf->SetCurSel(i, 1);
            m_shelf->EnsureVisible(i);
            ShowAlbumInfo(i);
            return;
        }
    }
}

void CAlbumOpenDlg::ShowShelfMenu(const QPoint& at)
{
    // The spine under the pointer becomes current first, so the menu acts on the album clicked.
    const int hit = m_shelf->HitTest(at.x(), at.y());
    // A click beside the spines gives no hit and keeps the current album; the menu still opens and
    // its commands then act on that album.
    if (hit >= 0 && hit != m_shelf->CurrentItem()) {
        m_shelf->SetCurSel(hit, 1);
        ShowAlbumInfo(hit);
    }
    m_shelfMenu->popup(m_shelf->viewport()->mapToGlobal(at));
}

void CAlbumOpenDlg::OnClose()
{
    m_shelf->DeleteAllItems();
    done(IDCANCEL);
}

// The result is ignored, so the window and bar positions are saved after a cancel as well as after
// an open.
void CAlbumOpenDlg::OnEndModal(int)
{
    SaveWindowRect();
}

// Qt calls this for the Escape key and the window's close button, so both take the same way out as
// the dialog's own close button.
void CAlbumOpenDlg::reject()
{
    OnClose();
}

void CAlbumOpenDlg::accept()
{
    // Enter ends nothing: the dialog ends through its buttons.
}

void CAlbumOpenDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_background.Paint(this, &painter);
}
