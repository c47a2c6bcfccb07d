/*
 * Collects photos from a source list into the pane's own list, lets the user reorder them, and
 * hands them to the job of the current mode. Open normally sets the mode, empties the list and
 * posts the add command; the run command then turns the list into print items for a dialog or file
 * paths for the panorama maker. Posted commands and keys both end in OnCommand. Entries carry a
 * store row and a drawing index, which tie them back to the photo records. Closing only hides the
 * pane, and its show and hide events put the reference pane away and bring it back.
 */
#include "cselect.h"

#include "appmsgbox.h"
#include "colorref.h"
#include "drawhelpers.h"
#include "indexprintdlg.h"
#include "panoramafiledlg.h"
#include "pendingimports.h"
#include "photoprintdlg.h"
#include "projectstore.h"
#include "qzcommand.h"
#include "qziconbutton.h"
#include "qzimagelist.h"
#include "qzskinbitmap.h"
#include "qztoolbutton.h"
#include "settings.h"
#include "winhelpers.h"

#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QSet>

namespace {
constexpr int kSelectHeaderHeight = 26;
constexpr int kTitleLeft = 14;
constexpr int kCloseSpace = 30; // the close button and a gap before it
constexpr int kSmallestTitlePixels = 11;
const QString kSelectCaption = QStringLiteral("写真選択");

struct PaneButton
{
    int id;
    const char* tip;
    const char* icon;
    int x;
};
// The array order is the order on screen: LayoutButtons puts button i at y = 55 + 26 * i, so
// IDC_ADD sits at 55 and IDC_DOWN at 159. The loops over m_buttons count to 5 and have to follow a
// change in length.
constexpr PaneButton kButtons[] = {
    {CSelect::IDC_ADD, "写真を追加", "289", 0},        {CSelect::IDC_DELETE, "写真を一つ削除", "290", 0},
    {CSelect::IDC_CLEAR, "クリア", "280", 0},          {CSelect::IDC_UP, "写真を一つ上げる", "292", 0},
    {CSelect::IDC_DOWN, "写真を一つ下げる", "291", 0},
};

// Keys of the pane while it is open.
struct PaneKey
{
    QKeyCombination key;
    int id;
};
const PaneKey kKeys[] = {
    {Qt::ALT | Qt::Key_R, CSelect::IDC_RUN},       {Qt::CTRL | Qt::Key_Down, CSelect::IDC_DOWN},
    {Qt::SHIFT | Qt::Key_Down, CSelect::IDC_DOWN}, {Qt::CTRL | Qt::Key_F4, CSelect::IDC_CLOSE},
    {Qt::CTRL | Qt::Key_Up, CSelect::IDC_UP},      {Qt::SHIFT | Qt::Key_Up, CSelect::IDC_UP},
};

// A drawing index of -1 stands for the photo itself. An item without extra data counts as a photo
// whose row is its userValue; extra data in this list must be an ItemData, because the cast is
// unchecked.
CSelect::ItemData itemData(const QZImageListItem& item)
{
    if (item.extra)
        return *static_cast<const CSelect::ItemData*>(item.extra.get());
    return {item.userValue, -1};
}
} // namespace

CSelect::CSelect(QWidget* parent) : QWidget(parent), m_pStore(&g_projectStore)
{
    SetDlgCtrlID(this, IDD);
    OnInitialUpdate();
    InstallCommandHandler(this, [this](const QZCommandEvent& command) {
        OnCommand(command.id());
        return true;
    });
}

CSelect::~CSelect()
{
    if (m_wndList)
        m_wndList->DeleteAllItems();
}

void CSelect::OnInitialUpdate()
{
    m_run = new QZToolButton(this);
    m_run->Create(QStringLiteral("実行(R)"), QRect(0, 0, 60, 22), this, IDC_RUN);
    SetupToolButton(m_run, g_crSkin1, g_crSkin5, 1, 0, 0xE3F4FF, 0xFFFFFF);
    m_close = new QZIconButton(this);
    m_close->Create(&g_skin101, QString(), QRect(0, 2, 22, 22), this, IDC_CLOSE);
    m_close->SetBkColor(g_crSkin1);
    m_close->LoadIcon(QStringLiteral("286"), 16, 16, 0);
    m_close->setToolTip(QStringLiteral("閉じる"));
    for (int i = 0; i < 5; ++i) {
        m_buttons[i] = new QZIconButton(this);
        const QString tip = QString::fromUtf8(kButtons[i].tip);
        m_buttons[i]->Create(&g_skin101, tip, QRect(0, 0, 22, 22), this, kButtons[i].id);
        m_buttons[i]->SetBkColor(g_crSkin1);
        m_buttons[i]->LoadIcon(QString::fromLatin1(kButtons[i].icon), 16, 16, 0);
        m_buttons[i]->setToolTip(tip);
    }

    m_wndList = new QZImageList(this);
    m_wndList->SetShowNumbers(1, 0);
    m_wndList->SetShowFileName(1, 0);
    m_wndList->Create(QRect(20, 30, 100, 100), this, 0);
    m_wndList->SetSelectionMode(1);
    m_wndList->SetItemMetrics(2, 4, 100, 110);
    m_wndList->SetBkColor(0xE3EBF2);
    m_wndList->SetThumbnailSize(100, 100);
    connect(m_wndList, &QZImageList::counterChanged, this, [this] { UpdatePhotoCount(); });

    // The label comes last because LayoutButtons takes m_count as the sign that the other children
    // exist.
    m_count = new QLabel(this);
    m_count->setAutoFillBackground(true);
    QPalette palette = m_count->palette();
    palette.setColor(QPalette::Window, ColorFromRef(g_crSkin1));
    m_count->setPalette(palette);
    SetDlgCtrlID(m_count, IDC_COUNT);
    UpdatePhotoCount();
}

void CSelect::Open(int mode, BOOL counter)
{
    // Choosing the same command again while photos are collected starts the job instead of
    // clearing the list.
    if (!isHidden() && m_nMode == mode && m_wndList->GetItemCount() > 0) {
        ::PostCommand(this, IDC_RUN, 0, nullptr);
        return;
    }
    // A new mode or a reopened pane starts from an empty list, then takes the source's selection
    // through the posted add command.
    OnClear();
    m_nMode = mode;
    LayoutButtons();
    SetCountMode(counter, 1, 99, 1);
    ::PostCommand(this, IDC_ADD, 0, nullptr);
    show();
    update();
}

QString CSelect::Title() const
{
    switch (m_nMode) {
    case ModePrint:
        return QStringLiteral("印 刷");
    case ModeSlideShow:
        return QStringLiteral("スライドショー作成");
    case ModeIndexPrint:
        return QStringLiteral("インデックス印刷");
    case ModePanorama:
        return QStringLiteral("パノラマ写真作成");
    default:
        return QString();
    }
}

void CSelect::SetCountMode(BOOL on, int minimum, int maximum, BOOL redraw)
{
    // Set before SetCounter, so that a count update during that call would already use the new
    // mode.
    m_bCountMode = on ? 1 : 0;
    m_wndList->SetCounter(on, minimum, maximum, redraw);
}

void CSelect::UpdatePhotoCount()
{
    int count = m_wndList->GetItemCount();
    // In count mode the copies are added up: three items with counters 2, 1 and 3 show 6 instead
    // of 3. Drawings are items too and count alike.
    if (m_bCountMode) {
        count = 0;
        QZImageListItem item;
        for (int i = 0; i < m_wndList->GetItemCount(); ++i) {
            if (m_wndList->GetItem(i, &item))
                count += item.counter;
        }
    }
    m_count->setText(QStringLiteral("写真枚数：%1").arg(count));
}

void CSelect::OnAddPhotos()
{
    if (!m_pSource || m_pSource->GetSelectedCount() == 0) {
        AppMsgBox(this, QStringLiteral("追加する写真を選択して下さい。"), kSelectCaption, MB_ICONEXCLAMATION);
        if (m_pSource)
            m_pSource->setFocus();
        return;
    }
    QList<QZImageListItem*> selected;
    m_pSource->GetSelectedItems(&selected);
    // Copies: adding items may run the source's loader, which is not ours to disturb.
    QList<QZImageListItem> items;
    for (const QZImageListItem* item : selected)
        items.append(*item);
    // A photo already collected stays once (with its drawings): a job takes each photo once, and the
    // counter gives copies.
    QSet<QString> collected;
    QZImageListItem present;
    for (int i = 0; i < m_wndList->GetItemCount(); ++i) {
        // Drawings are left out, so only photo paths block a second add.
        if (m_wndList->GetItem(i, &present) && itemData(present).drawing < 0)
            collected.insert(present.path);
    }
    for (const QZImageListItem& source : items) {
        if (collected.contains(source.path))
            continue;
        // Also catches the same path appearing twice within one selection.
        collected.insert(source.path);
        KitBitmap thumb;
        m_pSource->GetBitmap(source.id, &thumb);
        const int row = source.userValue;
        QZImageListItem item;
        item.path = source.path;
        item.counter = source.counter;
        item.userValue = row;
        item.state = source.state == 2 ? 0 : source.state;
        item.extra = std::make_shared<ItemData>(ItemData{row, -1});
        m_wndList->AddItem(&item, thumb.IsNull() ? nullptr : &thumb);
        // Without a valid store row the photo stays in the list, but its drawings can't be looked
        // up.
        if (row < 0 || !m_pStore || row >= m_pStore->GetPhotoCount())
            continue;
        // The file name is appended directly, so m_drawingFolder needs a trailing separator just
        // like the fallback.
        const QString folder =
            m_drawingFolder.isEmpty() ? QFileInfo(source.path).path() + '/' : m_drawingFolder;
        const QList<_PHOTOADD>& drawings = m_pStore->Photos()[row].Refs;
        // Drawings follow their photo and share its row and counter: row 12 with two drawings
        // gives {12, -1}, {12, 0} and {12, 1}.
        for (int d = 0; d < drawings.size(); ++d) {
            QZImageListItem drawing;
            drawing.path = folder + drawings[d].FileNameAdd;
            drawing.counter = source.counter;
            drawing.userValue = row;
            drawing.state = 0;
            drawing.extra = std::make_shared<ItemData>(ItemData{row, d});
            m_wndList->AddItem(&drawing, nullptr);
        }
    }
    m_wndList->StartThread();
    UpdatePhotoCount();
}

void CSelect::OnDeletePhoto()
{
    const int current = m_wndList->GetCurSel(nullptr);
    if (current < 0)
        return;
    // The position is read before the item goes. Deleting position 4 of 5 items leaves 4 and
    // selects min(4, 3) = 3; deleting position 1 selects the item that moved up into it.
    const int position = m_wndList->GetItemPos(current);
    m_wndList->DeleteItem(current, 1);
    const int remaining = m_wndList->GetItemCount();
    if (remaining > 0)
        m_wndList->SetCurSel(m_wndList->GetItemAtPos(qMin(position, remaining - 1)), 1);
    UpdatePhotoCount();
}

void CSelect::OnClear()
{
    m_wndList->DeleteAllItems();
    UpdatePhotoCount();
}

void CSelect::OnMoveUp()
{
    const int current = m_wndList->GetCurSel(nullptr);
    if (current >= 0 && m_wndList->MoveItemUp(current))
        m_wndList->EnsureVisible(m_wndList->GetCurSel(nullptr));
}

void CSelect::OnMoveDown()
{
    const int current = m_wndList->GetCurSel(nullptr);
    if (current >= 0 && m_wndList->MoveItemDown(current))
        m_wndList->EnsureVisible(m_wndList->GetCurSel(nullptr));
}

// Goes by position, not by item index, so the job gets the order the user arranged.
QList<_PRINTITEM> CSelect::PrintItems() const
{
    QList<_PRINTITEM> items;
    QZImageListItem item;
    for (int position = 0; position < m_wndList->GetItemCount(); ++position) {
        if (!m_wndList->GetItem(m_wndList->GetItemAtPos(position), &item))
            continue;
        const ItemData data = itemData(item);
        items.append({item.path, item.counter, data.row, data.drawing});
    }
    return items;
}

// A job that ends in IDOK closes the pane; after a cancelled one it stays open with its photos for
// another try.
void CSelect::OnRun()
{
    if (m_wndList->GetItemCount() == 0) {
        AppMsgBox(this, QStringLiteral("写真を追加して下さい。"), kSelectCaption, MB_ICONEXCLAMATION);
        return;
    }
    switch (m_nMode) {
    case ModePrint: {
        CPhotoPrintDlg dlg;
        dlg.m_items = PrintItems();
        dlg.m_pStore = m_pStore;
        dlg.m_bShowShotDate = m_bShowShotDate;
        if (dlg.DoModal() == IDOK)
            OnCloseButton();
        break;
    }
    case ModeIndexPrint: {
        CIndexPrintDlg dlg;
        dlg.m_items = PrintItems();
        dlg.m_pStore = m_pStore;
        if (dlg.DoModal() == IDOK)
            OnCloseButton();
        break;
    }
    case ModePanorama:
        MakePanorama();
        break;
    default:
        break; // the slide show has no job
    }
}

void CSelect::MakePanorama()
{
    QStringList files;
    // Only the paths matter here: counters are ignored, and drawings in the list go in like
    // photos.
    for (const _PRINTITEM& item : PrintItems())
        files.append(item.path);
    QString saved;
    if (PanoramaMakerDlg(files, &saved) != IDOK)
        return;
    // The new panorama replaces whatever was waiting, and it has to be in the list before
    // m_importPending runs. A cancelled dialog returns above and leaves the waiting imports alone.
    g_pendingImports.clear();
    g_pendingImports.append(saved);
    if (m_importPending)
        m_importPending();
    OnCloseButton();
}

void CSelect::OnCloseButton()
{
    // Hiding a visible pane runs hideEvent at once, so the reference pane is restored before
    // m_onClosed is called.
    hide();
    if (m_onClosed)
        m_onClosed();
}

void CSelect::OnCommand(int id)
{
    switch (id) {
    case IDC_RUN:
        OnRun();
        break;
    case IDC_CLOSE:
        OnCloseButton();
        break;
    case IDC_ADD:
        OnAddPhotos();
        break;
    case IDC_DELETE:
        OnDeletePhoto();
        break;
    case IDC_CLEAR:
        OnClear();
        break;
    case IDC_UP:
        OnMoveUp();
        break;
    case IDC_DOWN:
        OnMoveDown();
        break;
    default:
        break;
    }
}

// Modifiers must match exactly: Ctrl+Up and Shift+Up both give IDC_UP, while Ctrl+Shift+Up gives
// 0, meaning no command.
int CSelect::KeyCommand(QKeyCombination key)
{
    for (const PaneKey& k : kKeys) {
        if (k.key == key)
            return k.id;
    }
    return 0;
}

// True means the key is used up; a pane that isn't visible claims none, which leaves its keys free
// for other uses.
bool CSelect::TranslateKey(QKeyCombination key)
{
    if (!isVisible())
        return false;
    const int id = KeyCommand(key);
    if (!id)
        return false;
    OnCommand(id);
    return true;
}

void CSelect::resizeEvent(QResizeEvent*)
{
    LayoutButtons();
}

QFont CSelect::TitleFont() const
{
    QFont font;
    MakeFont(&font, QStringLiteral("MS UI Gothic"), 12, true, false);
    // A title wider than the room before the close button is set smaller, down to a readable size.
    const int room = width() - kTitleLeft - kCloseSpace;
    // pixelSize() is -1 for a font set in points, so the shrinking needs a font sized in pixels.
    // With a pane width of 150 the room is 150 - 14 - 30 = 106 pixels.
    while (QFontMetrics(font).horizontalAdvance(Title()) > room && font.pixelSize() > kSmallestTitlePixels)
        font.setPixelSize(font.pixelSize() - 1);
    return font;
}

QRect CSelect::TitleRect() const
{
    return QRect(QPoint(kTitleLeft, 4), QFontMetrics(TitleFont()).size(Qt::TextSingleLine, Title()));
}

void CSelect::LayoutButtons()
{
    if (!m_count) // still being built: the buttons look at the pane while they are made
        return;
    // The margins are fixed, and qMax keeps sizes from going negative in a tiny pane. At 200 x 400
    // the list gets 171 x 325 from (26, 55) and ends 3 pixels above the count line at y = 383.
    const int cx = width(), cy = height();
    // The header holds the title and the close button; the run button has the row under it in every mode.
    m_run->setGeometry(qMax(0, cx - 66), kSelectHeaderHeight + 2, 62, 22);
    m_close->setGeometry(qMax(0, cx - 26), 2, 22, 22);
    for (int i = 0; i < 5; ++i)
        m_buttons[i]->setGeometry(2, 55 + i * 26, 22, 22);
    m_wndList->setGeometry(26, 55, qMax(0, cx - 29), qMax(0, cy - 75));
    m_count->setGeometry(30, cy - 17, qMax(0, cx - 32), 16);
}

void CSelect::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Show events also arrive when a parent window is shown again; only the first may record
    // whether the reference pane was visible, since that pane is hidden from then on.
    if (m_bShown)
        return;
    m_bShown = 1;
    m_bRefPaneWasVisible = m_pRefPane && m_pRefPane->isVisible() ? 1 : 0;
    if (m_bRefPaneWasVisible)
        m_pRefPane->hide();
}

void CSelect::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // isHidden() tells an explicit hide from a parent going away. In the second case the pane
    // still counts as open, and the reference pane must stay hidden.
    if (!m_bShown || !isHidden())
        return;
    m_bShown = 0;
    if (m_bRefPaneWasVisible && m_pRefPane)
        m_pRefPane->show();
}

void CSelect::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), ColorFromRef(g_crSkin1));
    DrawHeaderGradient(&painter, QRect(0, 0, width(), kSelectHeaderHeight));
    painter.setFont(TitleFont());
    painter.setPen(ColorFromRef(0x303030));
    // A title still too wide at the smallest size is clipped to this rectangle, clear of the close
    // button.
    painter.drawText(
        QRect(kTitleLeft, 4, qMax(0, width() - kTitleLeft - kCloseSpace), kSelectHeaderHeight - 4),
        Qt::AlignLeft | Qt::AlignTop, Title());
}
