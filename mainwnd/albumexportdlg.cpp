/*
 * Lets the user tick project folders, shows the size and number of photos that gives, and hands
 * the chosen photos to a separate album program. OnInitDialog loads the tree and options and ticks
 * everything. A change to a box starts a short timer, after which PropagateChecks copies it to the
 * sub-folders and UpdateTotals recounts. OnCreate finishes any waiting change, sorts the photos,
 * writes their paths to a handover file and starts the album program with it. The tree holds two
 * states per folder, the visible box and a stored mark, and a difference between them is how a
 * change is found.
 */
#include "albumexportdlg.h"

#include "albumexportrules.h"
#include "albumhandover.h"
#include "appmsgbox.h"
#include "apppaths.h"
#include "colorref.h"
#include "drawhelpers.h"
#include "photolibtree.h"
#include "projectstore.h"
#include "qzcheckbutton.h"
#include "qzcommand.h"
#include "qzoptionbutton.h"
#include "qzpushbutton.h"
#include "qzskinbitmap.h"
#include "settingdlg.h"
#include "settingkeys.h"
#include "settings.h"
#include "winhelpers.h"

#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QProcess>
#include <QSignalBlocker>

const QString CAlbumExportDlg::kProgramName = QStringLiteral("TovikAlbum");

namespace {

const QString kExportCaption = QStringLiteral("アルバム作成");
constexpr int kCheckDelayMs = 300;
constexpr COLORREF kUncheckedText = 0x888888;

// Visits a folder before its sub-folders, an order PropagateChecks depends on. A null item, as
// from an empty tree, is ignored.
void ForEachItem(QTreeWidgetItem* item, const std::function<void(QTreeWidgetItem*)>& visit)
{
    if (!item)
        return;
    visit(item);
    for (int i = 0; i < item->childCount(); ++i)
        ForEachItem(item->child(i), visit);
}

// Sets the box and the stored mark together for everything below the item, so those folders do not
// count as changed later. The item itself is left to the caller.
void SetSubtreeChecks(CPhotoLibTree* tree, QTreeWidgetItem* item, Qt::CheckState state)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QTreeWidgetItem* child = item->child(i);
        child->setCheckState(0, state);
        tree->SetStoredCheck(child, quint8(state == Qt::Checked ? 1 : 0));
        SetSubtreeChecks(tree, child, state);
    }
}

} // namespace

CAlbumExportDlg::CAlbumExportDlg(QWidget* parent)
    : CModalDialog(parent), m_pStore(&g_projectStore), m_programDir(g_strAppDir)
{
    setWindowTitle(kExportCaption);
    QFont font;
    MakeFont(&font, QStringLiteral("MS UI Gothic"), 9, false, false);
    setFont(font);
    setFixedSize(590, 470);

    m_background.top = g_crSkin2;
    m_background.bottom = g_crSkin3;
    m_background.bandHeight = 40;
    m_background.title = kExportCaption;
    m_background.etchedFromBottom = 40;

    // The settings dialog is opened through a replaceable function, whose result OnSettings
    // compares with IDCANCEL.
    m_openSettings = [](_ZORPINI* settings) { return SettingOpenDlg(settings, 0, 1); };

    m_tree = new CPhotoLibTree(this);
    SetDlgCtrlID(m_tree, IDC_TREE);
    m_tree->SetCheckBoxes(true);
    m_tree->InitIcons();
    m_tree->ShowPhotoCounts();
    m_tree->setGeometry(12, 50, 270, 340);

    m_totals = new QLabel(this);
    SetDlgCtrlID(m_totals, IDC_TOTALS);
    m_totals->setAutoFillBackground(true);
    QPalette palette = m_totals->palette();
    palette.setColor(QPalette::Window, ColorFromRef(g_crSkin2));
    m_totals->setPalette(palette);
    m_totals->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_totals->setGeometry(12, 394, 270, 20);

    m_submitOnly = new QZCheckButton(this);
    m_submitOnly->Create(&g_skin107, QStringLiteral("提出用の写真のみ使用"), 3, QRect(296, 52, 210, 20), this,
                         IDC_SUBMIT_ONLY);
    m_withRefs = new QZCheckButton(this);
    m_withRefs->Create(&g_skin107, QStringLiteral("参考図も一緒に出力する。"), 3, QRect(296, 76, 210, 20),
                       this, IDC_WITH_REFS);

    auto* orderLabel = new QLabel(QStringLiteral("出力順"), this);
    orderLabel->setGeometry(296, 110, 210, 18);
    const char* orderTexts[] = {"写真区分、フォルダ並び順、画面表示順", "フォルダ並び順、画面表示順",
                                "フォルダ並び順、写真区分、画面表示順"};
    // Button i stands for order CategoryFolderScreen + i in ExportOrder, so the texts must stay in
    // that sequence.
    for (int i = 0; i < 3; ++i) {
        m_order[i] = new QZOptionButton(this);
        m_order[i]->Create(&g_skin107, QString::fromUtf8(orderTexts[i]), 0, QRect(296, 130 + 24 * i, 284, 20),
                           this, IDC_ORDER1 + i);
    }
    LinkOptionButtons3(&g_skin107, -1, g_crSkin2, m_order[0], m_order[1], m_order[2]);

    auto makeButton = [this](const QString& text, int style, const QRect& rect, int id) {
        auto* button = new QZPushButton(this);
        button->Create(&g_skin103, text, unsigned(style), rect, this, id);
        return button;
    };
    m_settings = makeButton(QStringLiteral("詳細設定(&S)"), 0, QRect(296, 220, 120, 26), IDC_SETTINGS);
    m_selectAll = makeButton(QStringLiteral("全て選択(&A)"), 0, QRect(296, 330, 100, 26), IDC_SELECT_ALL);
    m_selectNone = makeButton(QStringLiteral("選択を解除(&D)"), 0, QRect(296, 362, 100, 26), IDC_SELECT_NONE);
    // width() and height() are already 590 and 470 thanks to setFixedSize above, which puts this
    // button at 386, 437.
    m_create =
        makeButton(QStringLiteral("作成(&M)"), 0, QRect(width() - 204, height() - 33, 90, 26), IDC_CREATE);
    m_cancel =
        makeButton(QStringLiteral("キャンセル"), 2, QRect(width() - 102, height() - 33, 90, 26), IDC_CANCEL);

    // Mouse clicks and the space key change a box; the change reaches the sub-folders a moment later, so
    // that quick changes pass down once.
    m_checkTimer.setSingleShot(true);
    m_checkTimer.setInterval(kCheckDelayMs);
    connect(&m_checkTimer, &QTimer::timeout, this, [this] { PropagateChecks(); });
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int column) {
        // Starting a running timer restarts it, so the pass comes 300 ms after the last change.
        // Changes made before OnInitDialog has finished its loading are ignored.
        if (column == 0 && m_initialised)
            m_checkTimer.start();
    });
    // Returning true reports a command as handled, even one OnCommand has no case for.
    InstallCommandHandler(this, [this](const QZCommandEvent& command) {
        OnCommand(command.id());
        return true;
    });
}

bool CAlbumExportDlg::OnInitDialog()
{
    // A second call must not reload the tree and tick everything again over the user's choices.
    if (m_initialised)
        return true;
    OnRefresh();
    LoadOptions();
    m_initialised = true;
    // Comes after LoadOptions because the totals it shows depend on the two option boxes.
    OnSelectAll(true);
    return true;
}

void CAlbumExportDlg::OnRefresh()
{
    const QSignalBlocker blocker(m_tree);
    // The store is handed over at each refresh, so a change of m_pStore after construction takes
    // effect here.
    m_tree->m_pStore = m_pStore;
    m_tree->LoadFolderTree(m_pStore->GetFolder(true), QString(), false);
    if (QTreeWidgetItem* root = m_tree->RootItem()) {
        m_tree->ExpandBranch(root, true);
        m_tree->scrollToItem(root);
    }
    UpdateTotals();
}

void CAlbumExportDlg::LoadOptions()
{
    const int order = AlbumExport::OrderFromRegistry(SettingKeys::AlbumExportOrder.Get());
    // The buttons count from 1 here: a loaded order of 2 presses the middle one.
    for (int i = 0; i < 3; ++i)
        m_order[i]->SetCheck(order == i + 1);
    m_submitOnly->SetCheck(SettingKeys::AlbumExportSubmitOnly.IsOn());
    m_withRefs->SetCheck(SettingKeys::Sankouzu.IsOn());
}

// Called from OnCreate once the handover file is written, so cancelling the dialog does not store
// the options. g_appIni gets the drawings choice as well, to keep the copy in memory in step.
void CAlbumExportDlg::SaveOptions()
{
    SettingKeys::AlbumExportOrder.Set(AlbumExport::OrderToRegistry(ExportOrder()));
    SettingKeys::AlbumExportSubmitOnly.Set(m_submitOnly->GetCheck() ? 1 : 0);
    SettingKeys::Sankouzu.Set(m_withRefs->GetCheck() ? 1 : 0);
    g_appIni.Sankouzu = short(m_withRefs->GetCheck() ? 1 : 0);
}

int CAlbumExportDlg::ExportOrder() const
{
    for (int i = 0; i < 3; ++i)
        if (m_order[i]->GetCheck())
            return AlbumExport::CategoryFolderScreen + i;
    // Reached when no button is pressed.
    return AlbumExport::FolderCategoryScreen;
}

void CAlbumExportDlg::OnSelectAll(bool check)
{
    QTreeWidgetItem* root = m_tree->RootItem();
    if (!root)
        return;
    {
        // Without the blocker each box set here would report a change and start the timer.
        const QSignalBlocker blocker(m_tree);
        root->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
        SetSubtreeChecks(m_tree, root, check ? Qt::Checked : Qt::Unchecked);
    }
    // A change still waiting is dropped, since this choice replaces it.
    m_checkTimer.stop();
    UpdateTotals();
}

// Runs from the timer and directly from OnCreate, hence the stop at the start. Returns whether a
// box differed from its stored mark.
bool CAlbumExportDlg::PropagateChecks()
{
    m_checkTimer.stop();
    bool changed = false;
    {
        const QSignalBlocker blocker(m_tree);
        // Top down: a changed folder sets its whole subtree, whose marks then match their boxes.
        ForEachItem(m_tree->RootItem(), [this, &changed](QTreeWidgetItem* item) {
            // A partly checked box counts as unchecked.
            const quint8 checked = item->checkState(0) == Qt::Checked ? 1 : 0;
            if (checked == m_tree->GetStoredCheck(item))
                return;
            changed = true;
            // When a parent and its child were both changed before the timer ran, the parent wins:
            // it is visited first and sets the child's box and mark alike, so the child no longer
            // differs.
            SetSubtreeChecks(m_tree, item, checked ? Qt::Checked : Qt::Unchecked);
        });
    }
    if (changed)
        UpdateTotals();
    return changed;
}

void CAlbumExportDlg::UpdateTotals()
{
    QTreeWidgetItem* root = m_tree->RootItem();
    // With no root the totals keep their default values and the label is still written.
    AlbumExport::Totals totals;
    if (root)
        totals = AlbumExport::CountChecked(*m_pStore, *m_tree, root, m_submitOnly->GetCheck());
    const bool withRefs = m_withRefs->GetCheck();
    m_totals->setText(AlbumExport::TotalsText(totals.Bytes(withRefs), totals.Count(withRefs)));
    ColourItems();
    m_tree->viewport()->update();
}

void CAlbumExportDlg::ColourItems()
{
    // Setting a colour also raises itemChanged for column 0, which would start the check timer
    // again after each recount.
    const QSignalBlocker blocker(m_tree);
    ForEachItem(m_tree->RootItem(), [](QTreeWidgetItem* item) {
        const bool checked = item->checkState(0) == Qt::Checked;
        item->setForeground(0, checked ? QBrush(Qt::black) : QBrush(ColorFromRef(kUncheckedText)));
    });
}

void CAlbumExportDlg::OnSettings()
{
    const short before = g_appIni.Sankouzu;
    // The settings dialog should show the choice made in this window, which may differ from the
    // stored one. On cancel the earlier value goes back; otherwise the box takes whatever the
    // dialog left.
    g_appIni.Sankouzu = short(m_withRefs->GetCheck() ? 1 : 0);
    if (m_openSettings(&g_appIni) == IDCANCEL) {
        g_appIni.Sankouzu = before;
        return;
    }
    m_withRefs->SetCheck(g_appIni.Sankouzu != 0);
    UpdateTotals();
}

bool CAlbumExportDlg::OnCreate()
{
    // A box changed less than 300 ms ago has not reached its sub-folders yet, and the selection
    // would miss it.
    PropagateChecks();
    QTreeWidgetItem* root = m_tree->RootItem();
    const bool submittedOnly = m_submitOnly->GetCheck();
    // The photos the totals count; a drawing only comes with its photo, so no photo means nothing at all.
    const AlbumExport::Chosen chosen =
        root ? AlbumExport::CollectChecked(*m_pStore, *m_tree, root, submittedOnly) : AlbumExport::Chosen();
    if (chosen.photos.isEmpty()) {
        AppMsgBox(this, QStringLiteral("出力する写真が一枚も選択されていません。"), kExportCaption,
                  MB_ICONEXCLAMATION);
        m_tree->setFocus();
        return false;
    }
    const QString program = m_programDir + kProgramName;
    if (!QFileInfo(program).isExecutable()) {
        AppMsgBox(
            this,
            QStringLiteral("アルバム作成ソフトがインストールされていないため、アルバムを作成できません。\n%1")
                .arg(program),
            kExportCaption, MB_ICONEXCLAMATION);
        return false;
    }

    // The result is a list of positions in chosen.photos; chosen.paths is read with the same
    // positions, so the two lists must run in parallel.
    const QList<int> order =
        AlbumExport::SortedOrder(chosen.photos, ExportOrder(), m_nSortOrder, m_bAscending != 0);
    QStringList paths;
    paths.reserve(order.size());
    for (int index : order)
        paths << chosen.paths[index];

    QString unencodable;
    const AlbumHandover::WriteResult written =
        AlbumHandover::Write(g_strTempDir.isEmpty() ? AppPaths::WorkDir() : g_strTempDir,
                             m_pStore->GetFolder(true), paths, &m_handoverPath, &unencodable);
    // Handled apart from other failures because the user can cure it by renaming, so the message
    // shows the name concerned.
    if (written == AlbumHandover::WriteResult::Unencodable) {
        AppMsgBox(
            this,
            QStringLiteral("次のフォルダまたはファイルの名前に、アルバムへ渡せない文字が含まれています。\n"
                           "名前を変更してから作成して下さい。\n%1")
                .arg(unencodable),
            kExportCaption, MB_ICONEXCLAMATION);
        return false;
    }
    if (written != AlbumHandover::WriteResult::Written) {
        AppMsgBox(this, QStringLiteral("アルバムの作成に失敗しました。"), kExportCaption, MB_ICONEXCLAMATION);
        return false;
    }
    SaveOptions();
    // The album program runs on its own and gets the handover file's path as its single argument.
    // The file is deleted here just when the start fails; after a successful start it is left in
    // place for that program.
    if (!QProcess::startDetached(program, {m_handoverPath}, m_programDir)) {
        QFile::remove(m_handoverPath);
        m_handoverPath.clear();
        AppMsgBox(this, QStringLiteral("アルバム作成ソフトを起動できませんでした。\n%1").arg(program),
                  kExportCaption, MB_ICONEXCLAMATION);
        return false;
    }
    done(IDOK);
    return true;
}

void CAlbumExportDlg::OnCommand(int id)
{
    switch (id) {
    case IDC_SELECT_ALL:
        OnSelectAll(true);
        break;
    case IDC_SELECT_NONE:
        OnSelectAll(false);
        break;
    // Both boxes change what is counted. The order buttons have no case because they do not affect
    // the totals and are read when the album is created.
    case IDC_SUBMIT_ONLY:
    case IDC_WITH_REFS:
        UpdateTotals();
        break;
    case IDC_SETTINGS:
        OnSettings();
        break;
    case IDC_CREATE:
        OnCreate();
        break;
    case IDC_CANCEL:
        done(IDCANCEL);
        break;
    default:
        break;
    }
}

void CAlbumExportDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_background.Paint(this, &painter);
}

void CAlbumExportDlg::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return; // Enter does not close the dialog
    case Qt::Key_F5:
        OnRefresh();
        return;
    default:
        // Other keys keep QDialog's handling, so Escape still closes the dialog.
        QDialog::keyPressEvent(event);
    }
}
