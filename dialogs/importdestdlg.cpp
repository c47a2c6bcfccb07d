/*
 * Lets the user pick the folder an import goes to, from either of two trees that share one
 * rectangle: the project's managed folders and the unsorted folders. OnInitDialog loads both trees
 * and selects the start folder, so m_szStartFolder and m_pStore must be set before it runs.
 * Control commands arrive in OnCommand, and the option buttons decide which tree is visible and
 * which one OnImport reads. The choice leaves through the globals g_importDestUnsorted,
 * g_importDestFolder and g_pendingImports, written only once a folder has passed the checks.
 */
#include "importdestdlg.h"

#include "appmsgbox.h"
#include "apppaths.h"
#include "dialogbackground.h"
#include "drawhelpers.h"
#include "filehelpers.h"
#include "pendingimports.h"
#include "photolibtree.h"
#include "projectstore.h"
#include "qzcommand.h"
#include "qzimagelist.h"
#include "qzoptionbutton.h"
#include "qzpushbutton.h"
#include "qzskinbitmap.h"
#include "qztoolbutton.h"
#include "settings.h"
#include "winhelpers.h"

#include <QDir>
#include <QKeyEvent>
#include <QPainter>

namespace {

const QString kDestCaption = QStringLiteral("写真取込");
constexpr int kDestHeaderHeight = 40;
constexpr int kDestButtonRowHeight = 42;
constexpr COLORREF kDestHeaderText = 0x000000;

QString Relative(CPhotoLibTree* tree, QTreeWidgetItem* item)
{
    QString path;
    tree->GetItemPath(item, &path, false);
    return path;
}

} // namespace

CImportDestDlg::CImportDestDlg(QWidget* parent) : CModalDialog(parent), m_pStore(&g_projectStore)
{
    setWindowTitle(kDestCaption);
    QFont font;
    MakeFont(&font, QStringLiteral("MS UI Gothic"), 9, false, false);
    setFont(font);
    resize(430, 500);
    setMinimumSize(360, 360);

    m_managedTree = new CPhotoLibTree(this);
    m_unsortedTree = new CPhotoLibTree(this);
    SetDlgCtrlID(m_managedTree, IDC_MANAGED_TREE);
    SetDlgCtrlID(m_unsortedTree, IDC_UNSORTED_TREE);
    for (CPhotoLibTree* tree : {m_managedTree, m_unsortedTree}) {
        tree->InitIcons();
        tree->ShowPhotoCounts();
    }

    m_optManaged = new QZOptionButton(this);
    m_optUnsorted = new QZOptionButton(this);
    m_optManaged->Create(&g_skin107, QStringLiteral("管理フォルダ"), 0, QRect(16, 52, 110, 20), this,
                         IDC_MANAGED);
    m_optUnsorted->Create(&g_skin107, QStringLiteral("未整理フォルダ"), 0, QRect(134, 52, 120, 20), this,
                          IDC_UNSORTED);
    LinkOptionButtons2(&g_skin107, -1, g_crSkin2, m_optManaged, m_optUnsorted);

    m_refresh = new QZToolButton(this);
    m_refresh->Create(QStringLiteral("最新の情報に更新(F5)"), QRect(0, 50, 150, 24), this, IDC_REFRESH);
    SetupToolButton(m_refresh, g_crSkin2, g_crSkin4, 1, 1, 0xFFFFFF, 0xFFFFFF);

    m_back = new QZPushButton(this);
    m_import = new QZPushButton(this);
    m_cancel = new QZPushButton(this);
    m_back->Create(&g_skin103, QStringLiteral("戻る(&B)"), 0, QRect(0, 0, 90, 26), this, IDC_BACK);
    m_import->Create(&g_skin103, QStringLiteral("取込(&I)"), 0, QRect(0, 0, 90, 26), this, IDC_IMPORT);
    m_cancel->Create(&g_skin103, QStringLiteral("キャンセル"), 0, QRect(0, 0, 90, 26), this, IDC_CANCEL);

    // Returning true marks each command as handled, including ids that OnCommand ignores.
    InstallCommandHandler(this, [this](const QZCommandEvent& command) {
        OnCommand(command.id());
        return true;
    });
    LayoutControls();
}

bool CImportDestDlg::OnInitDialog()
{
    // A second call would load the trees again and throw away the user's selection.
    if (m_initialised)
        return true;
    m_initialised = true;
    // This must be set before LoadManagedTree, which reads it to decide whether the start folder
    // concerns the managed tree.
    m_startUnsorted = !m_szStartFolder.isEmpty() && CProjectStore::IsUnsortedPath(m_szStartFolder);
    LoadManagedTree();

    const QString unsortedRoot = AppPaths::WithSlash(g_appIni.UnsortedDir);
    QString unsortedSelect;
    if (m_startUnsorted) {
        const QString start = AppPaths::WithSlash(QDir::cleanPath(m_szStartFolder));
        // Leaves the part below the root: with root /data/unsorted/ and start /data/unsorted/2024,
        // start becomes /data/unsorted/2024/ and the cut after 15 characters gives 2024/. It
        // relies on IsUnsortedPath having accepted the path.
        unsortedSelect = start.mid(unsortedRoot.size());
    }
    m_unsortedTree->LoadFolderTree(unsortedRoot, unsortedSelect, true);
    // An empty remainder means the start folder is the unsorted root itself, so the root item is
    // selected.
    if (unsortedSelect.isEmpty() && m_unsortedTree->RootItem() && m_startUnsorted)
        m_unsortedTree->setCurrentItem(m_unsortedTree->RootItem());
    CountUnsorted();
    ShowUnsortedTree(m_startUnsorted);
    return true;
}

void CImportDestDlg::LoadManagedTree()
{
    m_managedTree->m_pStore = m_pStore;
    const QString project = m_pStore->GetFolder(true);
    QString select;
    // The test for an empty project matters because every string starts with the empty string;
    // without it the whole start path would be taken as the selection.
    if (!m_startUnsorted && !m_szStartFolder.isEmpty() && !project.isEmpty()) {
        const QString start = AppPaths::WithSlash(QDir::cleanPath(m_szStartFolder));
        // A start folder outside the project leaves select empty, and the root item is chosen
        // below instead.
        if (start.startsWith(project))
            select = start.mid(project.size());
    }
    m_managedTree->LoadFolderTree(project, select, true);
    // When the dialog starts on the unsorted side no root is selected here, so switching over does
    // not by itself offer the project root as the destination.
    if (select.isEmpty() && m_managedTree->RootItem() && !m_startUnsorted)
        m_managedTree->setCurrentItem(m_managedTree->RootItem());
    CountManaged();
}

void CImportDestDlg::CountManaged()
{
    // An empty tree has no root item and is not counted. The null arguments decline the totals.
    if (HTREEITEM root = m_managedTree->RootItem())
        m_pStore->CountTreePhotos(m_managedTree, root, 0, true, nullptr, nullptr, nullptr, nullptr);
    // A scroll area draws its contents on the viewport, so updating the tree widget itself would
    // not repaint the rows.
    m_managedTree->viewport()->update();
}

void CImportDestDlg::CountUnsorted()
{
    if (HTREEITEM root = m_unsortedTree->RootItem())
        m_unsortedTree->CountFolderPhotos(root, true, nullptr, nullptr);
    m_unsortedTree->viewport()->update();
}

// Sets the buttons and the trees together, so the tree on screen is always the one OnImport will
// read.
void CImportDestDlg::ShowUnsortedTree(bool unsorted)
{
    m_optManaged->SetCheck(!unsorted);
    m_optUnsorted->SetCheck(unsorted);
    m_managedTree->setVisible(!unsorted);
    m_unsortedTree->setVisible(unsorted);
}

// The option buttons are not touched, so the same side stays visible. The managed tree selects
// again from m_szStartFolder, not from the row chosen last.
void CImportDestDlg::OnRefresh()
{
    LoadManagedTree();
    m_unsortedTree->LoadFolderTree(AppPaths::WithSlash(g_appIni.UnsortedDir), QString(), true);
}

void CImportDestDlg::OnImport()
{
    const bool unsorted = m_optUnsorted->GetCheck();
    CPhotoLibTree* tree = unsorted ? m_unsortedTree : m_managedTree;
    QTreeWidgetItem* item = tree->currentItem();
    if (!item) {
        AppMsgBox(this, QStringLiteral("取込み先のフォルダを選択して下さい。"), kDestCaption,
                  MB_ICONEXCLAMATION);
        tree->setFocus();
        return;
    }
    // The folder may have been removed or unmounted since the tree was loaded, so the disk is
    // asked again before anything is stored.
    if (!FolderExists(tree->ItemPath(item, true))) {
        AppMsgBox(this, QStringLiteral("指定のフォルダは存在しないか、取込むことが出来ません。"),
                  kDestCaption, MB_ICONEXCLAMATION);
        tree->setFocus();
        return;
    }
    // These two belong together: the flag tells which tree the folder path was taken from.
    g_importDestUnsorted = unsorted ? 1 : 0;
    g_importDestFolder = Relative(tree, item);
    // A scanner has no files to list yet, so g_pendingImports is left alone for it. For other
    // sources the list is emptied first, so entries of an earlier import do not return; without a
    // source list it stays empty.
    if (m_nSourceKind != SourceScanner) {
        g_pendingImports.clear();
        if (m_pSourceList) {
            for (const QZImageListItem& entry : m_pSourceList->Items()) {
                if (entry.selected)
                    g_pendingImports.append(entry.path);
            }
        }
    }
    done(IDOK);
}

void CImportDestDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_IMPORT:
        OnImport();
        break;
    case IDC_BACK:
        // A result of its own lets the caller tell a step back from giving up the import.
        done(IDBACK);
        break;
    case IDC_CANCEL:
        done(IDCANCEL);
        break;
    case IDC_REFRESH:
        OnRefresh();
        break;
    case IDC_MANAGED:
        ShowUnsortedTree(false);
        break;
    case IDC_UNSORTED:
        ShowUnsortedTree(true);
        break;
    default:
        break;
    }
}

void CImportDestDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5) {
        OnRefresh();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CImportDestDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a parent that is a window of its own is hidden. Qt does not hide child windows along
    // with their parent, so this dialog stays on screen.
    if (parentWidget() && parentWidget()->isWindow())
        parentWidget()->hide();
}

QString CImportDestDlg::HeaderText() const
{
    switch (m_nSourceKind) {
    case SourceFolder:
        return QStringLiteral("写真取込    フォルダ");
    case SourceScanner:
        return QStringLiteral("写真取込    スキャナ(TWAIN機器)");
    // Any kind other than folder or scanner is titled as a digital camera.
    default:
        return QStringLiteral("写真取込    デジタルカメラ");
    }
}

void CImportDestDlg::LayoutControls()
{
    // m_cancel is the last control the constructor allocates, so once it is set the other pointers
    // used below are set too.
    if (!m_cancel)
        return; // still being built
    const int w = width();
    const int h = height();
    // At 430 by 500 the tree is 410 wide and 500 - 82 - 42 - 8 = 368 high; it ends at 450, which
    // is 8 pixels above the button row.
    const QRect treeRect(10, 82, w - 20, h - 82 - kDestButtonRowHeight - 8);
    m_managedTree->setGeometry(treeRect);
    m_unsortedTree->setGeometry(treeRect);
    m_refresh->move(w - 10 - m_refresh->width(), 50);
    // Centres the buttons in the bottom row. They are then placed from the right edge leftwards,
    // each position depending on the one before, so the order of the moves matters.
    const int y = h - kDestButtonRowHeight + (kDestButtonRowHeight - QZPushButton::kHeight) / 2;
    m_cancel->move(w - 10 - m_cancel->width(), y);
    m_import->move(m_cancel->x() - 8 - m_import->width(), y);
    m_back->move(m_import->x() - 8 - m_back->width(), y);
}

void CImportDestDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

void CImportDestDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintDialogFrame(this, &painter, kDestHeaderHeight, kDestButtonRowHeight, HeaderText(), kDestHeaderText);
}
