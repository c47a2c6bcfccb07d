/*
 * Gathers the photos of a panorama, lets the user order them and hands them to the join page.
 * Paths from the caller, the file dialog and a drop all go through m_files into AddFileVector,
 * which checks their size and fills the list. From then on the list holds the order: OnMove and
 * OnDelete change it directly, and OnNext reads it back through ListPaths. The saved file's path
 * comes back through m_szOutPath, which PanoramaMakerDlg copies out.
 */
#include "panoramafiledlg.h"

#include "appmsgbox.h"
#include "dragorigin.h"
#include "imagehelpers.h"
#include "panoramajoindlg.h"
#include "pendingimports.h"
#include "qzimagelist.h"
#include "qzpushbutton.h"
#include "qztoolbutton.h"
#include "settings.h"
#include "winhelpers.h"

#include <QDragEnterEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QShortcut>
#include <QUrl>

namespace {

const QString kPanoramaFileCaption = QStringLiteral("パノラマ作成");
constexpr COLORREF kFileToolBack = 0xC1D5F1;

} // namespace

// Returns only when the whole wizard has ended, because the later pages run nested inside this
// page's modal loop. outPath may be null and is written only on success; any result but 1 is
// reported as 2.
int PanoramaMakerDlg(const QStringList& files, QString* outPath)
{
    CPanoramaFileDlg page;
    page.m_files = files;
    const int result = page.DoModal();
    if (result == 1 && outPath)
        *outPath = page.m_szOutPath;
    return result == 1 ? 1 : 2;
}

// A cancelled run leaves g_pendingImports as it was.
int MakePanoramaForImport(const QStringList& files)
{
    QString saved;
    const int result = PanoramaMakerDlg(files, &saved);
    if (result == 1) {
        g_pendingImports.clear();
        g_pendingImports << saved;
    }
    return result;
}

CPanoramaFileDlg::CPanoramaFileDlg(QWidget* parent) : CPanoramaPage(QStringLiteral("ファイル選択"), parent)
{
    setAcceptDrops(true);
    resize(640, 330);
    m_background.etchedFromBottom = 42;

    struct ToolDef
    {
        QZToolButton** button;
        const char* caption;
        int id;
    };
    const ToolDef tools[] = {{&m_btnImport, "写真取込(&I)", 1000},
                             {&m_btnEarlier, "前へ", 1002},
                             {&m_btnLater, "後ろへ", 1003},
                             {&m_btnDelete, "削除", 1001}};
    // Each button starts 4 pixels after the one before: the import button at 6, the others at 110,
    // 184 and 258.
    int x = 6;
    for (const ToolDef& t : tools) {
        auto* b = new QZToolButton(this);
        const int w = t.id == 1000 ? 100 : 70;
        b->Create(QString::fromUtf8(t.caption), QRect(x, 46, w, 26), this, t.id);
        SetupToolButton(b, kFileToolBack, g_crSkin5, 1, 1, 0xFFFFFF, 0x98D7FF);
        *t.button = b;
        x += w + 4;
    }
    connect(m_btnImport, &QAbstractButton::clicked, this, [this] { OnImport(); });
    connect(m_btnEarlier, &QAbstractButton::clicked, this, [this] { OnMove(MoveDirection::Earlier); });
    connect(m_btnLater, &QAbstractButton::clicked, this, [this] { OnMove(MoveDirection::Later); });
    connect(m_btnDelete, &QAbstractButton::clicked, this, [this] { OnDelete(); });

    m_list = new QZImageList(this);
    m_list->Create(QRect(6, 82, width() - 12, 174), this, IDC_LIST);
    m_list->SetItemMetrics(6, 6, 170, 140);
    m_list->SetThumbnailSize(170, 140);
    m_list->SetScrollOrientation(0);

    m_btnNext = MakeSkinnedButton(this, QStringLiteral("次へ(&N)"), 4);
    m_btnCancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 2);
    connect(m_btnNext, &QAbstractButton::clicked, this, [this] { OnNext(); });
    connect(m_btnCancel, &QAbstractButton::clicked, this, [this] { done(2); });

    const struct
    {
        QKeySequence key;
        int id;
    } keys[] = {{QKeySequence(Qt::Key_Delete), 1001},
                {QKeySequence(Qt::CTRL | Qt::Key_Left), 1002},
                {QKeySequence(Qt::SHIFT | Qt::Key_Left), 1002},
                {QKeySequence(Qt::CTRL | Qt::Key_PageUp), 1002},
                {QKeySequence(Qt::CTRL | Qt::Key_Right), 1003},
                {QKeySequence(Qt::SHIFT | Qt::Key_Right), 1003},
                {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1003}};
    for (const auto& k : keys) {
        auto* shortcut = new QShortcut(k.key, this);
        // Captured by value, because the shortcut fires long after k and the keys array are gone.
        const int id = k.id;
        connect(shortcut, &QShortcut::activated, this, [this, id] {
            if (id == 1001)
                OnDelete();
            else
                OnMove(id == 1002 ? MoveDirection::Earlier : MoveDirection::Later);
        });
    }
    LayoutControls();
}

CPanoramaFileDlg::~CPanoramaFileDlg()
{
    // The list is a child widget, deleted only later by the base class destructor, so it can still
    // be called here.
    if (m_list)
        m_list->ExitWaitThread(0);
}

void CPanoramaFileDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    LayoutControls();
}

void CPanoramaFileDlg::LayoutControls()
{
    if (!m_btnCancel || !m_btnNext)
        return; // still being built
    if (m_list)
        m_list->setGeometry(6, 82, width() - 12, 174);
    const int y = height() - 34;
    m_btnCancel->move(width() - 6 - m_btnCancel->width(), y);
    m_btnNext->move(m_btnCancel->x() - 8 - m_btnNext->width(), y);
}

void CPanoramaFileDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The page is shown again on the way back from the join page; the starting files and the focus
    // belong to the first showing.
    if (m_bShown)
        return;
    m_bShown = true;
    AddFileVector();
    m_list->setFocus();
}

void CPanoramaFileDlg::AddFileVector()
{
    if (m_files.isEmpty())
        return;
    // Stopped only after the check for an empty m_files, so every stop is paired with the
    // StartThread at the end, which the skipped and refused photos below reach too.
    m_list->ExitWaitThread(0);
    for (const QString& path : std::as_const(m_files)) {
        KitFileInfo info;
        if (KitGetFileInfo(path, &info) < 1)
            continue;
        // The first readable photo in an empty list sets the size for the rest. Once all photos
        // are deleted, the next one added sets a new size.
        if (m_list->GetItemCount() == 0) {
            m_nRefWidth = info.width;
            m_nRefHeight = info.height;
        } else if (info.width != m_nRefWidth || info.height != m_nRefHeight) {
            AppMsgBox(
                this,
                QStringLiteral("サイズの異なる写真は作成できません。同じサイズの写真を使用して下さい。"),
                kPanoramaFileCaption, MB_OK | MB_ICONEXCLAMATION);
            // The photos after the odd one are dropped as well. With 4000 x 3000 as the size,
            // adding 4000 x 3000, 3000 x 4000 and 4000 x 3000 keeps just the first of the three.
            break;
        }
        QZImageListItem item;
        item.id = -1;
        item.path = path;
        m_list->AddItem(&item, nullptr);
    }
    m_files.clear();
    m_list->StartThread();
}

void CPanoramaFileDlg::OnImport()
{
    // Any number of photos may be chosen at once.
    const QStringList chosen = QFileDialog::getOpenFileNames(
        this, QStringLiteral("ファイルを開く"), QString(),
        QStringLiteral("ｲﾒｰｼﾞﾌｧｲﾙ (*.jpg *.png *.bmp *.tif *.JPG *.PNG *.BMP *.TIF);;全てのファイル (*)"));
    if (chosen.isEmpty())
        return;
    m_files = chosen;
    AddFileVector();
}

void CPanoramaFileDlg::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        DragOrigin::Accept(event, false); // the photos are read, never moved
}

void CPanoramaFileDlg::dropEvent(QDropEvent* event)
{
    QStringList dropped;
    for (const QUrl& url : event->mimeData()->urls()) {
        const QString path = url.toLocalFile();
        if (!path.isEmpty() && IsSupportedImageFile(path))
            dropped << path;
    }
    if (!DragOrigin::Accept(event, false))
        return;
    if (dropped.isEmpty())
        return;
    m_files = dropped;
    AddFileVector();
}

QStringList CPanoramaFileDlg::ListPaths() const
{
    QStringList paths;
    // GetItemAtPos turns a display position into an item index; the two differ once items have
    // been moved.
    for (int pos = 0; pos < m_list->GetItemCount(); ++pos)
        paths << m_list->Item(m_list->GetItemAtPos(pos)).path;
    return paths;
}

void CPanoramaFileDlg::OnMove(MoveDirection direction)
{
    QList<QZImageListItem*> selected;
    m_list->GetSelectedItems(&selected);
    if (selected.isEmpty()) {
        AppMsgBox(this, QStringLiteral("移動する写真を選択して下さい"), kPanoramaFileCaption,
                  MB_YESNO | MB_ICONQUESTION);
        return;
    }
    QList<int> indexes; // item indexes in display order
    for (const QZImageListItem* item : selected)
        indexes << item->id;
    const QZImageList::LoaderPause pause(m_list);
    const int last = m_list->GetItemCount() - 1;
    int first = -1;
    auto moveOne = [&](int index, int step) {
        // Looked up afresh for each item, since the swaps before it may have changed its position.
        const int pos = m_list->GetItemPos(index);
        if (pos + step < 0 || pos + step > last)
            return false;
        m_list->SwapItems(index, m_list->GetItemAtPos(pos + step), 0);
        if (first < 0)
            first = index;
        return true;
    };
    // The item nearest the target end goes first, so a selected block keeps its order. With A B C
    // D and B, C selected, Earlier gives B A C D, then B C A D; starting with C would swap the two
    // and then swap them back. The first item that cannot move ends the loop, or the next one
    // would jump over it.
    if (direction == MoveDirection::Earlier) {
        for (int index : indexes)
            if (!moveOne(index, -1))
                break;
    } else {
        for (int i = int(indexes.size()) - 1; i >= 0; --i)
            if (!moveOne(indexes.at(i), 1))
                break;
    }
    // Still -1 when nothing moved. After a move to later places, first is the hindmost selected
    // item, as that one moved first.
    if (first >= 0) {
        m_list->SetCurSel(first, 1);
        m_list->EnsureVisible(first);
    }
    m_list->viewport()->update();
}

void CPanoramaFileDlg::OnDelete()
{
    QList<QZImageListItem*> selected;
    m_list->GetSelectedItems(&selected);
    if (selected.isEmpty()) {
        AppMsgBox(this, QStringLiteral("削除する写真を選択して下さい"), kPanoramaFileCaption,
                  MB_YESNO | MB_ICONQUESTION);
        return;
    }
    if (AppMsgBox(this, QStringLiteral("選択の写真を削除しますか？"), kPanoramaFileCaption,
                  MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    QList<int> positions;
    for (const QZImageListItem* item : selected)
        positions << item->id;
    // Highest index first, so that a deletion cannot shift the indexes still to be deleted: for 1
    // and 3, removing 1 first would turn 3 into 2.
    std::sort(positions.begin(), positions.end(), std::greater<int>());
    for (int pos : positions)
        m_list->DeleteItem(pos, 1);
    m_list->viewport()->update();
}

void CPanoramaFileDlg::OnNext()
{
    if (m_list->GetItemCount() < 2) {
        AppMsgBox(this, QStringLiteral("写真は２枚以上追加して下さい。"), kPanoramaFileCaption,
                  MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // A new join page is built on each Next, so coming back here and going on again starts with
    // freshly laid out tiles.
    CPanoramaJoinDlg join;
    join.m_paths = ListPaths();
    join.m_nPhotoWidth = m_nRefWidth;
    join.m_nPhotoHeight = m_nRefHeight;
    RunNextPage(join);
}
