/*
 * Runs the delivery output from a modal dialog: ticked project folders go in, media are written
 * below a chosen output folder. Every tick lives twice, as the visible box and as the tree's
 * stored check; a short timer after a click lets PropagateChecks compare the two, hand changes
 * down and refresh the totals. OnOutput validates the input, loops through the required-field
 * check, saves the options and then calls RunOutput. That starts a worker thread while a local
 * event loop keeps the window alive for progress, forwarded messages and the cancel request. The
 * worker is joined before its result is read or the message handler is put back.
 */
#include "deliveryoutputdlg.h"

#include "commandids.h"

#include "appmsgbox.h"
#include "colorref.h"
#include "filehelpers.h"
#include "photoinfodlg.h"
#include "projectstore.h"
#include "qzimagelist.h"
#include "qzpushbutton.h"
#include "qzshellfoldertree.h"
#include "settingkeys.h"
#include "settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QThread>
#include <QUrl>
#include <QVBoxLayout>
#include <thread>

namespace {

const QString kOutputCaption = QStringLiteral("デジタル写真管理ファイル出力");
const QString kXmlCaption = QStringLiteral("XML出力");
constexpr COLORREF kOutputBackground = RGB(227, 188, 168);
// A click is handed down to the subfolders only after this pause, so several changes close
// together are handled by one walk of the tree.
constexpr int kClickDelayMs = 200;
constexpr int kSpaceDelayMs = 300;
constexpr qint64 kKB = 1024;
constexpr qint64 kMB = 1048576;

// While the run works on its own thread, a message the writer shows from there is shown by the
// user-interface thread, and the worker waits for the answer.
class ForwardMessages
{
public:
    // Takes the installed handler out by setting an empty one, keeps it for the destructor, then
    // installs a wrapper around it. With no earlier handler the wrapper answers with the default
    // result for the request's type and buttons.
    explicit ForwardMessages(QObject* receiver) : m_previous(SetMsgBoxHandler({}))
    {
        MsgBoxHandler previous = m_previous;
        // The receiver and the previous handler are captured by value because the wrapper is
        // called long after this constructor has returned.
        SetMsgBoxHandler([receiver, previous](const MsgBoxRequest& request) {
            const auto show = [&] {
                return previous ? previous(request) : DefaultMsgBoxResult(request.type, request.buttons);
            };
            // A call already on the receiver's thread must be answered directly: a blocking queued
            // call to one's own thread would wait for itself forever.
            if (QThread::currentThread() == receiver->thread())
                return show();
            int answer = 0;
            // The worker sleeps here until the receiver's thread has run the lambda, which is why
            // capturing the local variables by reference is sound. It needs an event loop running
            // on that thread; RunOutput provides it with loop.exec().
            QMetaObject::invokeMethod(
                receiver, [&] { answer = show(); }, Qt::BlockingQueuedConnection);
            return answer;
        });
    }
    // The worker has to be finished by now, since it may call the wrapper at any moment while it
    // runs.
    ~ForwardMessages() { SetMsgBoxHandler(m_previous); }

private:
    MsgBoxHandler m_previous;
};

// Rounds to the nearest unit by adding half of it first: 1536 bytes give (1536 + 512) / 1024 =
// 2KB. Exactly 1048576 bytes still read as 1024KB; one byte more switches to 1MB.
QString OutputTotalsText(qint64 bytes, int count)
{
    if (bytes <= kMB)
        return QStringLiteral("%1KB / %2枚").arg((bytes + kKB / 2) / kKB).arg(count);
    return QStringLiteral("%1MB / %2枚").arg((bytes + kMB / 2) / kMB).arg(count);
}

} // namespace

CDeliveryOutputDlg::CDeliveryOutputDlg(CProjectStore* store, QWidget* parent)
    : CModalDialog(parent), m_store(store)
{
    setWindowTitle(kOutputCaption);
    m_caption = kOutputCaption;
    m_background.top = kOutputBackground;
    m_background.bottom = kOutputBackground;
    m_background.bandHeight = 38;
    m_background.title = kOutputCaption;
    m_background.etchedFromBottom = 46;

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 46, 12, 10);
    auto* trees = new QGridLayout;
    trees->addWidget(new QLabel(QStringLiteral("出力するフォルダ"), this), 0, 0);
    trees->addWidget(new QLabel(QStringLiteral("出力先フォルダ"), this), 0, 1);
    // The tree is a member, not a heap object. Giving it a parent places it in the window, and as
    // members are destroyed before the QObject base deletes its children, it has left the parent
    // by then and is not deleted twice.
    m_tree.setParent(this);
    m_tree.SetCheckBoxes(1);
    m_tree.ShowPhotoCounts(true);
    m_tree.m_pStore = store;
    m_outputTree = new QZShellFolderTree(this);
    trees->addWidget(&m_tree, 1, 0);
    trees->addWidget(m_outputTree, 1, 1);
    auto* selection = new QHBoxLayout;
    m_selectAll = MakeSkinnedButton(this, QStringLiteral("全て選択(&A)"), 0, 110);
    m_selectNone = MakeSkinnedButton(this, QStringLiteral("選択を解除(&D)"), 0, 110);
    selection->addWidget(m_selectAll);
    selection->addWidget(m_selectNone);
    selection->addStretch();
    trees->addLayout(selection, 2, 0);
    m_addProject = new QCheckBox(QStringLiteral("出力先フォルダに工事名を追加して作成"), this);
    trees->addWidget(m_addProject, 2, 1);
    outer->addLayout(trees, 1);

    auto* options = new QHBoxLayout;
    m_split = new QCheckBox(QStringLiteral("指定のサイズで分割して出力する"), this);
    m_size = new QComboBox(this);
    m_size->setEditable(true);
    m_size->addItems({QStringLiteral("650"), QStringLiteral("700"), QStringLiteral("4096")});
    m_size->setMinimumWidth(90);
    m_totals = new QLabel(this);
    m_totals->setMinimumWidth(160);
    m_totals->setAutoFillBackground(true);
    QPalette labelPalette = m_totals->palette();
    labelPalette.setColor(QPalette::Window, ColorFromRef(kOutputBackground));
    m_totals->setPalette(labelPalette);
    options->addWidget(m_split);
    options->addWidget(m_size);
    options->addWidget(new QLabel(QStringLiteral("MB"), this));
    options->addStretch();
    options->addWidget(m_totals);
    outer->addLayout(options);

    m_progress = new QProgressBar(this);
    m_progress->setTextVisible(false);
    m_progress->hide();
    outer->addWidget(m_progress);
    outer->addSpacing(10);
    m_output = MakeSkinnedButton(this, QStringLiteral("出力(&O)"), 1, 100);
    m_cancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 2, 100);
    AddButtonRow(outer, {m_output, m_cancel});

    // Single shot: each start leads to one walk. The itemChanged handler leaves a running timer
    // alone, so the walk comes 200 ms after the first change of a burst, not after the last.
    m_checkTimer.setSingleShot(true);
    connect(&m_checkTimer, &QTimer::timeout, this, [this] { PropagateChecks(); });
    connect(&m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem*, int) {
        if (!m_checkTimer.isActive())
            m_checkTimer.start(kClickDelayMs);
    });
    connect(m_selectAll, &QAbstractButton::clicked, this, [this] { SelectAll(true); });
    connect(m_selectNone, &QAbstractButton::clicked, this, [this] { SelectAll(false); });
    connect(m_split, &QCheckBox::toggled, m_size, &QWidget::setEnabled);
    // The dialog closes only after a finished output; a refused input, a failure or a cancelled
    // run leaves it open for another try.
    connect(m_output, &QAbstractButton::clicked, this, [this] {
        if (OnOutput())
            done(IDOK);
    });
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { reject(); });
    // CheckRequiredFields calls the entry dialog through this function object, so the step can be
    // replaced without touching the check loop.
    m_enterInformation = [this](const QList<CDeliveryCheck::Finding>& findings) {
        EnterInformation(findings);
    };
    resize(720, 560);
}

CDeliveryOutputDlg::~CDeliveryOutputDlg() = default;

void CDeliveryOutputDlg::showEvent(QShowEvent* event)
{
    // Showing the dialog again must not fill the trees and reset the person's ticks, so the set-up
    // runs on the first show only.
    if (!m_initialised)
        OnInitDialog();
    QDialog::showEvent(event);
}

void CDeliveryOutputDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_background.Paint(this, &painter);
}

bool CDeliveryOutputDlg::OnInitDialog()
{
    m_initialised = true;
    m_tree.InitIcons();
    m_outputTree->InitImageList();
    RefreshTrees();
    SelectAll(true);
    m_addProject->setChecked(SettingKeys::OutputAddProject.IsOn());
    m_split->setChecked(SettingKeys::OutputSplit.IsOn());
    m_size->setEditText(QString::number(SettingKeys::OutputSplitSize.Get()));
    // Set by hand because toggled is emitted only on a change: a saved "off" on a box that is
    // already off would leave the size field enabled.
    m_size->setEnabled(m_split->isChecked());
    return true;
}

void CDeliveryOutputDlg::RefreshTrees()
{
    // The folders the person unticked stay unticked; the others (new ones too) are ticked again.
    QStringList unticked;
    // Collects from the stored checks, which hold the state of the last walk, and keeps paths
    // instead of items because the reload below replaces the items.
    std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* item) {
        if (!m_tree.GetStoredCheck(item))
            unticked << m_tree.ItemPath(item, 0);
        for (int i = 0; i < item->childCount(); ++i)
            collect(item->child(i));
    };
    if (QTreeWidgetItem* root = m_tree.RootItem())
        collect(root);
    {
        // Filling the tree changes items; without the blocker each change would reach the
        // itemChanged handler and start the check timer.
        const QSignalBlocker block(&m_tree);
        m_tree.LoadFolderTree(m_store ? m_store->GetFolder(1) : QString(), QString(), 0);
        m_tree.expandAll();
        if (QTreeWidgetItem* root = m_tree.RootItem())
            m_tree.scrollToItem(root);
    }
    // The output folder chosen stays chosen while it is there.
    QString outputFolder;
    // Must be read before FillFolder builds the tree anew, or the selection would be lost.
    m_outputTree->GetSelectedPath(&outputFolder);
    m_outputTree->FillFolder(QString(), nullptr, nullptr, 1);
    if (!outputFolder.isEmpty() && QFileInfo(outputFolder).isDir())
        m_outputTree->SelectPath(outputFolder, 1);
    SelectAll(true);
    QTreeWidgetItem* root = m_tree.RootItem();
    {
        const QSignalBlocker block(&m_tree);
        // Only the listed folders are unticked, with nothing handed down: a folder that is new
        // below an unticked parent stays ticked. An empty path stands for the root, and a folder
        // that no longer exists is skipped.
        for (const QString& path : std::as_const(unticked)) {
            QTreeWidgetItem* item = path.isEmpty() ? root : m_tree.FindItemByPath(root, path);
            if (!item)
                continue;
            item->setCheckState(0, Qt::Unchecked);
            // The stored check is written along with the box; if they differed, the next walk
            // would take it for a click and untick the whole subtree.
            m_tree.SetStoredCheck(item, 0);
        }
    }
    Recount();
}

bool CDeliveryOutputDlg::OnCommand(int id)
{
    if (id != ID_VIEW_REFRESH)
        return false;
    RefreshTrees();
    return true;
}

// Sets box and stored check together on every item, so a later walk finds no difference and undoes
// nothing. Signals are blocked and the totals are counted once at the end.
void CDeliveryOutputDlg::SelectAll(bool tick)
{
    QTreeWidgetItem* root = m_tree.RootItem();
    if (!root)
        return;
    const QSignalBlocker block(&m_tree);
    std::function<void(QTreeWidgetItem*)> set = [&](QTreeWidgetItem* item) {
        item->setCheckState(0, tick ? Qt::Checked : Qt::Unchecked);
        m_tree.SetStoredCheck(item, quint8(tick ? 1 : 0));
        for (int i = 0; i < item->childCount(); ++i)
            set(item->child(i));
    };
    set(root);
    Recount();
}

void CDeliveryOutputDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        OnCommand(ID_VIEW_REFRESH);
        return;
    }
    // start() also restarts a running timer, so a space key that arrives here puts the walk 300 ms
    // after the key press.
    if (event->key() == Qt::Key_Space && m_tree.hasFocus())
        m_checkTimer.start(kSpaceDelayMs);
    QDialog::keyPressEvent(event);
}

// Children before their parent: a box that changed since the last walk hands its state to its subtree.
bool CDeliveryOutputDlg::PropagateChecks(QTreeWidgetItem* item)
{
    bool changed = false;
    for (int i = 0; i < item->childCount(); ++i)
        changed = PropagateChecks(item->child(i)) || changed;
    // Anything but fully checked counts as unticked, a partial state included.
    const quint8 now = item->checkState(0) == Qt::Checked ? 1 : 0;
    // Unticking A above a ticked B: B is visited first and shows no difference, then A differs (0
    // against 1) and both become 0. If both were clicked within the delay, the parent comes last
    // and its state wins for the subtree.
    if (now != m_tree.GetStoredCheck(item)) {
        changed = true;
        std::function<void(QTreeWidgetItem*)> set = [&](QTreeWidgetItem* at) {
            at->setCheckState(0, now ? Qt::Checked : Qt::Unchecked);
            m_tree.SetStoredCheck(at, now);
            for (int i = 0; i < at->childCount(); ++i)
                set(at->child(i));
        };
        set(item);
    }
    return changed;
}

void CDeliveryOutputDlg::PropagateChecks()
{
    QTreeWidgetItem* root = m_tree.RootItem();
    if (!root)
        return;
    bool changed;
    {
        // setCheckState inside the walk would otherwise fire itemChanged and start the timer
        // again.
        const QSignalBlocker block(&m_tree);
        changed = PropagateChecks(root);
    }
    // itemChanged also fires for changes that are not ticks, and those need no new count.
    if (changed)
        Recount();
}

void CDeliveryOutputDlg::Recount()
{
    QTreeWidgetItem* root = m_tree.RootItem();
    int photos = 0, drawings = 0;
    qint64 photoBytes = 0, drawingBytes = 0;
    // Without a root or a store the sums stay zero and the label reads 0KB. The tree itself is
    // passed to the count, so signals are blocked against item changes made there.
    if (root && m_store) {
        const QSignalBlocker block(&m_tree);
        m_store->CountTreePhotos(&m_tree, root, 3, 1, &photos, &drawings, &photoBytes, &drawingBytes);
    }
    m_totals->setText(OutputTotalsText(photoBytes + drawingBytes, photos + drawings));
    m_tree.viewport()->update();
}

// An unticked folder does not end the descent: with A unticked and its child B ticked, only B is
// listed. Items without a path are left out.
void CDeliveryOutputDlg::CollectTicked(QTreeWidgetItem* item, QStringList* out) const
{
    for (int i = 0; i < item->childCount(); ++i)
        CollectTicked(item->child(i), out);
    if (item->checkState(0) == Qt::Checked) {
        const QString path = m_tree.ItemPath(item, 1);
        if (!path.isEmpty())
            out->append(path);
    }
}

QStringList CDeliveryOutputDlg::TickedFolders() const
{
    QStringList folders;
    if (QTreeWidgetItem* root = m_tree.RootItem())
        CollectTicked(root, &folders);
    return folders;
}

// Each pass clears the findings and checks all photos and the project afresh, so corrections typed
// in the entry dialog count in the next pass. It ends when nothing is missing, or when the person
// continues or cancels. The store must not be null.
bool CDeliveryOutputDlg::CheckRequiredFields(const QStringList& folders)
{
    for (;;) {
        m_check.Clear();
        for (const QString& folder : folders) {
            for (const int index : CDeliveryOutput::SubmittedPhotos(*m_store, folder))
                m_check.CheckPhoto(*m_store, index, folder);
        }
        m_check.CheckProject(*m_store);
        if (m_check.Findings().isEmpty())
            return true;
        QStringList lines;
        for (const CDeliveryCheck::Finding& finding : m_check.Findings()) {
            const QString where =
                finding.path.isEmpty() ? QStringLiteral("工事情報") : QDir::toNativeSeparators(finding.path);
            // Both values go in with one arg call, so a path that itself contains "%2" is not
            // taken for a placeholder.
            lines << QStringLiteral("%1: %2").arg(where, finding.note);
        }
        constexpr int kShownLines = 12;
        if (lines.size() > kShownLines) {
            // Counted before the list is cut: 15 findings show 12 lines and then "…ほか3箇所".
            const qsizetype more = lines.size() - kShownLines;
            lines = lines.mid(0, kShownLines);
            lines << QStringLiteral("…ほか%1箇所").arg(more);
        }
        const QString question =
            QStringLiteral(
                "%1枚(%2箇所)"
                "の必須項目未入力が発見されました。\nこのまま続行しますか、またここで入力しますか？\n\n%3")
                .arg(m_check.PhotoCount())
                .arg(m_check.Findings().size())
                .arg(lines.join(QLatin1Char('\n')));
        // The first button continues with fields missing and the second enters them; every other
        // answer, closing the box included, counts as a cancel.
        const int answer =
            AppMsgBox(this, question, kXmlCaption, MB_QZCUSTOM | MB_ICONQUESTION, QString(),
                      {QStringLiteral("続行(&R)"), QStringLiteral("入力(&I)"), QStringLiteral("キャンセル")});
        if (answer == IDQZBUTTON1)
            return true;
        if (answer != IDQZBUTTON2)
            return false;
        if (m_check.PhotoCount() == 0) {
            // Only project items: they are typed in the project information, not here.
            AppMsgBox(this, QStringLiteral("工事情報の項目は「工事情報」で入力して下さい。"), kXmlCaption,
                      MB_ICONINFORMATION);
            return false;
        }
        m_enterInformation(m_check.Findings());
    }
}

// One photo can have several findings, so each record index is listed once; negative indexes
// belong to no photo and are skipped. userValue carries the record index, and the list is declared
// before the dialog so that it outlives it.
void CDeliveryOutputDlg::EnterInformation(const QList<CDeliveryCheck::Finding>& findings)
{
    QZImageList list;
    QList<int> seen;
    for (const CDeliveryCheck::Finding& finding : findings) {
        if (finding.index < 0 || seen.contains(finding.index))
            continue;
        seen << finding.index;
        QZImageListItem item;
        item.path = finding.path;
        item.userValue = finding.index;
        list.AddItem(&item, nullptr);
    }
    CPhotoInfoDlg dialog(this);
    dialog.SetPhotoList(m_store, &list, 0);
    dialog.DoModal();
}

// Checks run from cheap to costly: size, output folder, photo count, required fields. Each refusal
// before the field check moves the focus to the control concerned, and the settings are saved only
// once everything has passed.
bool CDeliveryOutputDlg::OnOutput()
{
    // Stays 0 when the output is not split.
    qint64 capacity = 0;
    int megabytes = 0;
    if (m_split->isChecked()) {
        // The size box is editable, so any text can arrive: "abc" fails the conversion and gets
        // the same message as a number that is too small.
        bool number = false;
        megabytes = m_size->currentText().trimmed().toInt(&number);
        if (!number || megabytes < CDeliveryOutput::kMinMediumMB) {
            AppMsgBox(this, QStringLiteral("分割サイズは120以上にして下さい。"), m_caption,
                      MB_ICONEXCLAMATION);
            m_size->setFocus();
            return false;
        }
        if (megabytes > CDeliveryOutput::kMaxMediumMB) {
            AppMsgBox(this, QStringLiteral("分割サイズは4096以内にして下さい。"), m_caption,
                      MB_ICONEXCLAMATION);
            m_size->setFocus();
            return false;
        }
        capacity = CDeliveryOutput::CapacityOfMB(megabytes);
    }
    QString outputFolder;
    if (!m_outputTree->GetSelectedPath(&outputFolder) || outputFolder.isEmpty()) {
        AppMsgBox(this, QStringLiteral("出力フォルダを選択して下さい。"), m_caption, MB_ICONEXCLAMATION);
        m_outputTree->setFocus();
        return false;
    }
    if (!FolderExists(outputFolder)) {
        AppMsgBox(this, QStringLiteral("選択のフォルダには出力できません。"), m_caption, MB_ICONEXCLAMATION);
        m_outputTree->setFocus();
        return false;
    }
    const QStringList folders = TickedFolders();
    int photoCount = 0;
    for (const QString& folder : folders)
        photoCount += int(CDeliveryOutput::SubmittedPhotos(*m_store, folder).size());
    if (photoCount == 0) {
        AppMsgBox(this, QStringLiteral("出力する写真が一枚も選択されていません。"), m_caption,
                  MB_ICONEXCLAMATION);
        m_tree.setFocus();
        return false;
    }
    if (!CheckRequiredFields(folders))
        return false;
    // The check may have changed titles or flags: the folders are counted again.
    photoCount = 0;
    for (const QString& folder : folders)
        photoCount += int(CDeliveryOutput::SubmittedPhotos(*m_store, folder).size());
    SettingKeys::OutputAddProject.Set(m_addProject->isChecked() ? 1 : 0);
    SettingKeys::OutputSplit.Set(m_split->isChecked() ? 1 : 0);
    // With splitting off, megabytes is 0 here, and saving it would overwrite the size used last.
    if (m_split->isChecked())
        SettingKeys::OutputSplitSize.Set(quint32(megabytes));
    CDeliveryOutput::Options options;
    options.outputFolder = outputFolder;
    options.addProjectName = m_addProject->isChecked();
    options.capacity = capacity;
    return RunOutput(folders, options, photoCount);
}

// The cancel button is not in the list and stays usable during a run. Calls must come in pairs,
// true then false, because override cursors are stacked.
void CDeliveryOutputDlg::SetRunning(bool running)
{
    m_running = running;
    for (QWidget* w : std::initializer_list<QWidget*>{&m_tree, m_outputTree, m_addProject, m_split, m_size,
                                                      m_selectAll, m_selectNone, m_output})
        w->setEnabled(!running && (w != m_size || m_split->isChecked()));
    m_progress->setVisible(running);
    if (running)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

bool CDeliveryOutputDlg::RunOutput(const QStringList& folders, const CDeliveryOutput::Options& options,
                                   int photoCount)
{
    m_progress->setRange(0, photoCount);
    m_progress->setValue(0);
    // Cleared before the worker starts, or a cancel from an earlier run would stop this one at
    // once.
    m_cancelRequested = false;
    SetRunning(true);
    CDeliveryOutput::Result result;
    {
        ForwardMessages forward(this);
        QEventLoop loop;
        CDeliveryOutput output;
        // Called on the worker thread: the bar is updated through a queued call, with done copied
        // because the worker has moved on by then. Returning false tells the run to stop.
        const auto progress = [this](int done) {
            QMetaObject::invokeMethod(m_progress, [this, done] { m_progress->setValue(done); });
            return !m_cancelRequested.load();
        };
        // Also runs on the worker, so it passes no parent window; the forwarding handler brings
        // the question to the user-interface thread and the answer back.
        const auto replace = [](const QString& medium) {
            const QString question = QStringLiteral("指定のフォルダには既に出力されていますが、上書きしますか"
                                                    "？\n%1\n\n（以前の出力はごみ箱へ移動します）")
                                         .arg(QDir::toNativeSeparators(medium));
            return AppMsgBox(nullptr, question, kXmlCaption, MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
        };
        // The lambda holds references to locals of this function, which stay valid because the
        // thread is joined before the block ends.
        std::thread worker([&] {
            result = output.Run(m_store, folders, options, progress, replace);
            // Queued on purpose: if the run ends before exec() is entered, the posted quit waits
            // for the loop, whereas a direct call would be lost and the loop would never end.
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        // Paints, progress updates, forwarded messages and clicks on cancel are all handled by
        // this loop while the worker runs.
        loop.exec();
        // Joining before the block closes keeps the loop and the message handler alive for the
        // worker, and makes the result complete before it is read below.
        worker.join();
    }
    SetRunning(false);
    m_lastResult = result;
    if (result.status != CDeliveryOutput::Status::Done) {
        // The dialog stays open with the reason; no medium of this run is left behind.
        AppMsgBox(this, result.message, kXmlCaption,
                  result.status == CDeliveryOutput::Status::Cancelled ? MB_ICONINFORMATION
                                                                      : MB_ICONEXCLAMATION);
        return false;
    }
    if (!result.notices.isEmpty())
        AppMsgBox(this, result.notices.join(QLatin1Char('\n')), kXmlCaption, MB_ICONEXCLAMATION);
    const QString question =
        QStringLiteral("%1枚のメディアに出力完了しました。\n出力フォルダをファイルマネージャで開きますか？")
            .arg(result.mediumCount);
    if (AppMsgBox(this, question, kXmlCaption, MB_YESNO | MB_ICONINFORMATION) == IDYES)
        QDesktopServices::openUrl(QUrl::fromLocalFile(
            CDeliveryOutput::MediaParent(*m_store, options.outputFolder, options.addProjectName)));
    return true;
}

void CDeliveryOutputDlg::reject()
{
    // While the run works, キャンセル, Escape and the close box ask it to stop.
    if (m_running) {
        // The flag is atomic because the worker reads it at its next progress report. The dialog
        // stays open until the run has returned; a further cancel then closes it.
        m_cancelRequested = true;
        return;
    }
    CModalDialog::reject();
}
