/*
 * Shows the reference drawings of one photo and takes in new ones by menu or by drop. ShowPhoto
 * sets the photo row, and imports and drops use that row when they hand over to m_attach. The
 * files themselves travel in the shared g_pendingImports list, which must be filled before
 * m_attach is called. Clear resets the row to -1, after which dropped files are discarded. Work
 * outside the pane goes through the callbacks, which are tested before use.
 */
#include "refdrawingview.h"

#include "appmsgbox.h"
#include "colorref.h"
#include "commandids.h"
#include "dragorigin.h"
#include "drawhelpers.h"
#include "imagehelpers.h"
#include "pendingimports.h"
#include "photoimagelist.h"
#include "projectstore.h"
#include "qzcommand.h"
#include "qziconbutton.h"
#include "qzmenubutton.h"
#include "qzskinbitmap.h"
#include "settings.h"

#include <QDragEnterEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kDrawingHeaderHeight = 22;

// Links that are not local files are skipped, and missing data gives an empty list, which
// DropEffect turns into a refusal.
QStringList LocalFiles(const QMimeData* data)
{
    QStringList files;
    if (!data)
        return files;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    return files;
}
} // namespace

CRefDrawingView::CRefDrawingView(QWidget* parent) : QWidget(parent) {}

bool CRefDrawingView::Create(QWidget* parent, CPhotoImageList* photoList, CProjectStore* store)
{
    setParent(parent);
    hide();
    m_pPhotoList = photoList;
    m_pStore = store;
    setAcceptDrops(true);

    m_pImportMenu = new QMenu(this);
    for (auto [id, text] :
         {std::pair{ID_REF_IMPORT_CAMERA, "デジタルカメラ「USBドライブ」から(&D)"},
          std::pair{ID_REF_IMPORT_FOLDER, "フォルダから(&F)"},
          std::pair{ID_REF_IMPORT_SCANNER, "スキャナ・デジタルカメラ「TWAIN・WIA」から(&S)"}})
        m_pImportMenu->addAction(QString::fromUtf8(text))->setData(id);
    m_wndImport = new QZMenuButton(this);
    if (!m_wndImport->Create(m_pImportMenu, QStringLiteral("取り込み"), QRect(3, 26, 90, 22), this,
                             IDC_IMPORT))
        return false;
    m_wndImport->m_bDropMark = 1;
    m_wndImport->SetFramed(1);
    m_wndImport->SetFrameColor(g_crSkin5);
    m_wndImport->SetFillColor(0xE3F4FF);
    m_wndClose = new QZIconButton(this);
    if (!m_wndClose->Create(&g_skin101, QString(), QRect(0, 2, 22, 22), this, IDC_CLOSE))
        return false;
    m_wndClose->SetBkColor(g_crSkin1);
    m_wndClose->LoadIcon(QStringLiteral("286"), 16, 16, 0);
    m_wndClose->setToolTip(QStringLiteral("閉じる"));
    m_wndImport->LoadIcon(QStringLiteral("348"), 14, 14, 0);
    m_wndTitle = new QLabel(this);
    m_wndTitle->setTextFormat(Qt::PlainText);
    m_wndCount = new QLabel(this);
    m_wndCount->setAutoFillBackground(true);
    QPalette palette = m_wndCount->palette();
    palette.setColor(QPalette::Window, ColorFromRef(g_crSkin1));
    m_wndCount->setPalette(palette);
    if (!m_wndList.Create(QRect(3, 50, 140, 300), this, IDC_LIST))
        return false;
    // The list refuses drops so that drags over it reach the pane, whose own handlers decide about
    // them.
    m_wndList.setAcceptDrops(false);
    // Both objects are watched because key presses arrive at the list, while mouse events arrive
    // at its viewport.
    m_wndList.installEventFilter(this);
    m_wndList.viewport()->installEventFilter(this);
    // Anything but the close button is taken for an import command and passed on with its number.
    InstallCommandHandler(this, [this](const QZCommandEvent& e) {
        if (e.id() == IDC_CLOSE)
            OnCloseButton();
        else
            OnImport(e.id());
        return true;
    });
    UpdateCount();
    // Resize events during creation were skipped for lack of controls, so the first layout is done
    // by hand; the null event leaves out the base class call.
    resizeEvent(nullptr);
    return true;
}

void CRefDrawingView::ShowPhoto(const QString& folder, int listIndex)
{
    const _PHOTODATA* record = m_pPhotoList ? m_pPhotoList->Record(listIndex) : nullptr;
    if (listIndex < 0 || !record) {
        Clear();
        return;
    }
    m_nListIndex = listIndex;
    m_nPhotoRow = m_pPhotoList->Item(listIndex).userValue;
    // A photo at "a/b.jpg" gives the folder "a/". A bare "b.jpg" gives "./", which says nothing
    // about the place, so the caller's folder is used instead.
    m_szFolder =
        m_fixedFolder.isEmpty() ? QFileInfo(m_pPhotoList->Item(listIndex).path).path() + '/' : m_fixedFolder;
    if (m_szFolder == QStringLiteral("./"))
        m_szFolder = folder;
    m_wndList.LoadDrawings(m_szFolder, 1, record);
    m_wndTitle->setText(record->Title.isEmpty() ? record->FileName : record->Title);
    m_wndTitle->setToolTip(m_wndTitle->text());
    UpdateCount();
}

void CRefDrawingView::Clear()
{
    // The row of -1 is what keeps a later drop or import from being attached to the photo shown
    // before.
    m_nPhotoRow = -1;
    m_nListIndex = -1;
    m_wndList.DeleteAllItems();
    m_wndTitle->clear();
    m_wndTitle->setToolTip(QString());
    UpdateCount();
}

void CRefDrawingView::UpdateCount()
{
    // The label does not exist until Create has made it, and the count may be asked for earlier.
    if (!m_wndCount)
        return;
    m_wndCount->setText(QStringLiteral("参考図数：%1").arg(m_wndList.GetItemCount()));
}

void CRefDrawingView::OnImport(int command)
{
    if (!m_pPhotoList || m_pPhotoList->CurrentItem() < 0) {
        AppMsgBox(this, QStringLiteral("参考図と関連付ける写真を選択して下さい。"),
                  QStringLiteral("参考図取り込み"), MB_ICONEXCLAMATION);
        return;
    }
    // Only an answer of 1 means that files are waiting. The photo row is read after the import has
    // run, so it is the row shown at that moment.
    if (!m_runImport || m_runImport(command) != 1)
        return;
    if (m_nPhotoRow >= 0 && m_attach)
        m_attach(m_nPhotoRow);
}

Qt::DropAction CRefDrawingView::DropEffect(const QStringList& files) const
{
    if (files.isEmpty())
        return Qt::IgnoreAction;
    // Canonical paths resolve links and relative parts, so a project folder reached by another
    // route is still recognised. The result is empty for a path that does not exist, and the test
    // below then does not refuse the drop.
    const QString project = m_pStore ? QFileInfo(m_pStore->GetFolder(1)).canonicalFilePath() : QString();
    const QString first = QFileInfo(files.first()).canonicalFilePath();
    // The closing slash on both sides keeps similar names apart: with the project "/p/Job",
    // "/p/Job/a.jpg" is refused, while "/p/Job2/a.jpg" is accepted. The first file decides for the
    // whole drag.
    if (!project.isEmpty() && (first + '/').startsWith(project + '/', Qt::CaseInsensitive))
        return Qt::IgnoreAction;
    return Qt::CopyAction;
}

void CRefDrawingView::OnDropFiles(const QStringList& files)
{
    // The list is shared with the import commands, so leftovers are removed first; otherwise they
    // would be attached along with the dropped files.
    g_pendingImports.clear();
    for (const QString& file : files)
        if (IsSupportedImageFile(file) && QFileInfo(file).isFile())
            g_pendingImports.append(file);
    if (g_pendingImports.isEmpty())
        return;
    if (m_nPhotoRow < 0 || !m_attach) {
        g_pendingImports.clear(); // no photo to take them
        return;
    }
    m_attach(m_nPhotoRow);
}

void CRefDrawingView::OnCloseButton()
{
    // Hidden before the callback runs, so the callback finds the pane already closed.
    hide();
    if (m_closed)
        m_closed();
}

void CRefDrawingView::paintEvent(QPaintEvent*)
{
    QPainter dc(this);
    dc.fillRect(rect(), ColorFromRef(g_crSkin1));
    DrawHeaderGradient(&dc, QRect(0, 0, width(), kDrawingHeaderHeight));
    QFont font(QStringLiteral("MS UI Gothic"));
    font.setPointSize(12);
    font.setBold(true);
    dc.setFont(font);
    dc.setPen(Qt::black);
    dc.drawText(QRect(14, 3, width() - 34, kDrawingHeaderHeight - 3), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("参考図"));
}

void CRefDrawingView::resizeEvent(QResizeEvent* event)
{
    if (event)
        QWidget::resizeEvent(event);
    if (!m_wndClose || !m_wndTitle || !m_wndCount)
        return; // still being created
    const int cx = width(), cy = height();
    m_wndClose->move(qMax(0, cx - 25), 2);
    // At a width of 300 the title is 201 wide and the list 294. The lower bounds of 0 keep a very
    // narrow pane from asking for negative sizes.
    m_wndTitle->setGeometry(96, 28, qMax(0, cx - 99), 18);
    m_wndList.setGeometry(3, 50, qMax(0, cx - 6), qMax(0, cy - 75));
    m_wndCount->setGeometry(3, cy - 17, qMax(0, cx - 32), 15);
}

void CRefDrawingView::dragEnterEvent(QDragEnterEvent* event)
{
    const Qt::DropAction effect = DropEffect(LocalFiles(event->mimeData()));
    if (effect == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    DragOrigin::Accept(event, false);
}

void CRefDrawingView::dragMoveEvent(QDragMoveEvent* event)
{
    const Qt::DropAction effect = DropEffect(LocalFiles(event->mimeData()));
    if (effect == Qt::IgnoreAction) {
        event->ignore();
        return;
    }
    DragOrigin::Accept(event, false);
}

void CRefDrawingView::dropEvent(QDropEvent* event)
{
    const QStringList files = LocalFiles(event->mimeData());
    // The files are checked again at the drop itself, and nothing is imported unless the copy was
    // accepted.
    if (DropEffect(files) != Qt::CopyAction || !DragOrigin::Accept(event, false)) {
        event->ignore();
        return;
    }
    OnDropFiles(files);
}

bool CRefDrawingView::PreTranslateKey(QWidget* target, QKeyEvent* key)
{
    // The key is taken only while the pane is visible and the target is the pane or something
    // inside it. Delete elsewhere in the window keeps its own meaning.
    if (!isVisible() || key->key() != Qt::Key_Delete || !target || (target != this && !isAncestorOf(target)))
        return false;
    if (m_postCommand)
        m_postCommand(ID_REF_DRAWING_DELETE);
    return true; // the list never sees it
}

bool CRefDrawingView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress &&
        PreTranslateKey(qobject_cast<QWidget*>(watched), static_cast<QKeyEvent*>(event)))
        return true;
    // The menu opens on release, and the event still goes on to the list afterwards. popup returns
    // at once, so this filter does not wait for the choice.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && m_contextMenu) {
        if (QMenu* menu = m_contextMenu())
            menu->popup(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
    }
    return QWidget::eventFilter(watched, event);
}
