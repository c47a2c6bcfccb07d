/*
 * Pages through photos and edits each one's record and reference drawings in two grids, one per
 * tab. SetPhotoList supplies the pages, OnInitDialog builds the rows, and ShowPhoto fills a page
 * while a pool worker decodes the preview. Typed values stay in the grids, marked by
 * m_bPhotoChanged and m_bRefChanged, until StorePending writes them to the store; page turns, a
 * newly selected drawing, an import and OK call it first and stop if it refuses. m_bFilling tells
 * the handlers that code, not the user, is changing the controls.
 */
#include "photoinfodlg.h"

#include "appmsgbox.h"
#include "cimagewnd.h"
#include "codec.h"
#include "colorref.h"
#include "crefimagelist.h"
#include "datetime.h"
#include "dialogbackground.h"
#include "drawhelpers.h"
#include "imagefileinfo.h"
#include "importsourcedlg.h"
#include "itemhelpbox.h"
#include "itemmastergrid.h"
#include "numbers.h"
#include "pendingimports.h"
#include "projectstore.h"
#include "qzcommand.h"
#include "qzgridctrl.h"
#include "qzimagelist.h"
#include "qzmenubutton.h"
#include "qzpushbutton.h"
#include "qztabctrl.h"
#include "settings.h"
#include "thumbnailpool.h"
#include "twainimportdlg.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {
constexpr int kPhotoInfoHeaderHeight = 32;
constexpr COLORREF kPreviewBack = 0xE3EBF2;
constexpr COLORREF kTabBack = 0xC9DCED;
constexpr unsigned kDrawingTabIcon = 348;

QString UpdateTimeText(const FILETIME& time)
{
    QString text;
    // An invalid time or a text too short for the two replacements below gives an empty label.
    // Positions 4 and 7 become hyphens whatever separator the format put there.
    if (!IsValidFileTime(time) || !FormatFileTime(time, &text, 2) || text.size() < 8)
        return QString();
    text[4] = '-';
    text[7] = '-';
    return text;
}

// The size a picture is decoded at for a preview box: shrunk to fit, never enlarged.
QSize DecodedSize(QSize picture, const QSize& box)
{
    // For a box of 320 x 240, a picture of 3000 x 4000 becomes 180 x 240, while one of 200 x 100
    // stays as it is.
    if (picture.width() > box.width() || picture.height() > box.height())
        picture.scale(box, Qt::KeepAspectRatio);
    return picture;
}

// The preview decodes at the size it shows, not the photo's full size; a picture whose header gives no
// size is read whole. Runs on a worker of the thumbnail pool.
QImage DecodePreview(const QString& path, QSize picture, const QSize& box)
{
    // Starts as success, so a picture whose size the caller already knows skips the header read. A
    // header that fails or gives no size leads to the full load below.
    int code = 1;
    if (picture.isEmpty()) {
        KitFileInfo header;
        code = KitGetFileInfo(path, &header);
        picture = QSize(header.width, header.height);
    }
    KitBitmap bitmap;
    if (code >= 1 && !picture.isEmpty()) {
        const QSize size = DecodedSize(picture, box);
        // The lower limit of 1 matters for very flat pictures: 10000 x 10 in a box of 320 x 240
        // scales to 320 x 0.
        code = KitLoadFileScaled(path, &bitmap, qMax(1, size.width()), qMax(1, size.height()));
    } else {
        code = KitLoadFile(path, &bitmap);
    }
    // A null image stands for failure; OnPreviewDecoded reads it that way.
    return code >= 1 ? bitmap.Image() : QImage();
}
} // namespace

CPhotoInfoDlg::CPhotoInfoDlg(QWidget* parent)
    : CModalDialog(parent), m_previewLoader(CThumbnailPool::Instance().NewClient())
{
    // Called on a worker under the pool's lock; the destructor clears it under the same lock first.
    m_previewLoader->SetNotify(
        [this] { QMetaObject::invokeMethod(this, "OnPreviewDecoded", Qt::QueuedConnection); });
    setWindowTitle(m_caption);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, kPhotoInfoHeaderHeight + 4, 8, 8);

    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    // Left: the tabs over the preview (photo tab) or the drawing list with its import button.
    auto* left = new QVBoxLayout;
    body->addLayout(left, 2);
    m_tabs = new QZTabCtrl(this);
    m_tabs->m_imageList = {LoadIconByName(QStringLiteral("IDI_LIBOPEN"), 16, 16),
                           LoadIconById(kDrawingTabIcon, 14, 14)};
    m_tabs->SetItemSize(QSize(10, 20));
    m_tabs->SetPadding(QSize(6, 0));
    m_tabs->m_clrBack = kTabBack;
    m_tabs->SetTabFont(QStringLiteral("MS UI Gothic"), 10, 0);
    m_tabs->InsertItem(kPhotoTab, QStringLiteral("写真"), 0);
    m_tabs->InsertItem(kDrawingTab, QStringLiteral("参考図"), 1);
    m_tabs->ApplyImageList();
    left->addWidget(m_tabs);
    // The pages go in as preview 0 and drawings 1, the indices that ShowTabControls uses. The grid
    // stack below is filled in the same order.
    m_leftStack = new QStackedLayout;
    left->addLayout(m_leftStack, 1);
    m_preview = new CImageWnd(this);
    m_preview->m_clrBack = kPreviewBack;
    m_preview->SetViewMode(2, 0);
    m_preview->Create(QString(), 0, QRect(0, 0, 320, 240), this, 0);
    m_leftStack->addWidget(m_preview);
    m_preview->installEventFilter(this);
    auto* drawingPage = new QWidget(this);
    auto* drawingLayout = new QVBoxLayout(drawingPage);
    drawingLayout->setContentsMargins(0, 0, 0, 0);
    m_importMenu = new QMenu(this);
    // The command id travels as the action's data and is what OnImportDrawings tells the three
    // sources apart by.
    for (auto [id, text] :
         {std::pair{ID_REF_IMPORT_CAMERA, "デジタルカメラ「USBドライブ」から(&D)"},
          std::pair{ID_REF_IMPORT_FOLDER, "フォルダから(&F)"},
          std::pair{ID_REF_IMPORT_SCANNER, "スキャナ・デジタルカメラ「TWAIN・WIA」から(&S)"}})
        m_importMenu->addAction(QString::fromUtf8(text))->setData(id);
    m_import = new QZMenuButton(drawingPage);
    m_import->Create(m_importMenu, QStringLiteral("取り込み"), QRect(0, 0, 100, 24), drawingPage, IDC_IMPORT);
    m_import->m_bDropMark = 1;
    m_import->setFixedSize(100, 24);
    drawingLayout->addWidget(m_import);
    m_refList = new CRefImageList(drawingPage);
    m_refList->Create(QRect(0, 0, 300, 240), drawingPage, IDC_REF_LIST);
    m_refList->SetItemMetrics(12, 6, 140, 120);
    m_refList->SetShowFileName(0, 0);
    drawingLayout->addWidget(m_refList, 1);
    m_leftStack->addWidget(drawingPage);
    // The import button was created with drawingPage as its parent, so its commands are handled
    // there and not on the dialog.
    InstallCommandHandler(drawingPage, [this](const QZCommandEvent& e) {
        OnImportDrawings(e.id());
        return true;
    });

    auto* infoBox = new QGroupBox(QStringLiteral("画像情報"), this);
    auto* infoLayout = new QGridLayout(infoBox);
    m_pixelSize = new QLabel(infoBox);
    m_fileSize = new QLabel(infoBox);
    m_updated = new QLabel(infoBox);
    infoLayout->addWidget(new QLabel(QStringLiteral("画像サイズ"), infoBox), 0, 0);
    infoLayout->addWidget(m_pixelSize, 0, 1);
    infoLayout->addWidget(new QLabel(QStringLiteral("ファイルサイズ"), infoBox), 1, 0);
    infoLayout->addWidget(m_fileSize, 1, 1);
    infoLayout->addWidget(new QLabel(QStringLiteral("更新日"), infoBox), 2, 0);
    infoLayout->addWidget(m_updated, 2, 1);
    infoLayout->setColumnStretch(1, 1);
    left->addWidget(infoBox);

    // Right: the two grids in one place, the item description and the legend.
    auto* right = new QVBoxLayout;
    body->addLayout(right, 3);
    m_gridStack = new QStackedLayout;
    right->addLayout(m_gridStack, 1);
    m_photoGrid = CItemMasterGrid::MakeGrid(this, 300);
    m_refGrid = CItemMasterGrid::MakeGrid(this, 300);
    m_gridStack->addWidget(m_photoGrid);
    m_gridStack->addWidget(m_refGrid);
    m_helpBox = MakeItemHelpBox(this, &m_description);
    right->addWidget(m_helpBox);

    auto* buttons = new QHBoxLayout;
    m_pageCounter = new QLabel(this);
    buttons->addWidget(m_pageCounter);
    buttons->addStretch(1);
    m_back = MakeSkinnedButton(this, QStringLiteral("戻る(&B)"), 0);
    m_next = MakeSkinnedButton(this, QStringLiteral("次へ(&N)"), 0);
    m_ok = MakeSkinnedButton(this, QStringLiteral("O  K"), 0);
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addSpacing(12);
    buttons->addWidget(m_ok);
    outer->addLayout(buttons);
    connect(m_back, &QAbstractButton::clicked, this, &CPhotoInfoDlg::OnBack);
    connect(m_next, &QAbstractButton::clicked, this, &CPhotoInfoDlg::OnNext);
    connect(m_ok, &QAbstractButton::clicked, this, &CPhotoInfoDlg::OnOK);
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) { SelectTab(tab); });
    // LoadDrawingList selects the first drawing by code; the flag keeps that from being taken for
    // a user's choice, which would store the grids.
    connect(m_refList, &QZImageList::currentChanged, this, [this](int index) {
        if (!m_bFilling)
            OnDrawingSelected(index);
    });

    WireGrid(m_photoGrid, kPhotoTab);
    WireGrid(m_refGrid, kDrawingTab);
    m_ime.Attach(this);
    resize(900, 620);
    setMinimumSize(800, 560);
}

CPhotoInfoDlg::~CPhotoInfoDlg()
{
    m_previewLoader->SetNotify(nullptr);
    m_previewLoader->Stop();
    // An editor still open would commit into this dialog while its children are destroyed.
    m_photoGrid->CancelEdit();
    m_refGrid->CancelEdit();
}

// Call this before OnInitDialog, which works on the store and the pages set here. The list is read
// in display order, and its items are copied, so later changes to the list do not alter the pages.
void CPhotoInfoDlg::SetPhotoList(CProjectStore* store, QZImageList* list, int key)
{
    m_pStore = store;
    m_pList = list;
    QList<CPhotoInfoRules::ListItem> all;
    if (list) {
        for (int position = 0; position < list->GetItemCount(); ++position) {
            const int at = list->GetItemAtPos(position);
            // A negative answer means no mapping for this position, so the position itself serves
            // as the index.
            const int index = at < 0 ? position : at;
            const QZImageListItem& item = list->Item(index);
            all.append({item.path, item.userValue, index, item.selected != 0});
        }
    }
    // PagedItems chooses the pages from the list and key and writes the starting page to
    // m_nCurrent.
    m_items = CPhotoInfoRules::PagedItems(all, key, &m_nCurrent);
}

bool CPhotoInfoDlg::OnInitDialog()
{
    // The layout decides which record field each grid row holds: field r of the layout is grid row
    // r + 1, below the header. Without a store the standard code is empty.
    m_layout = CPhotoInfoRules::PhotoLayout(m_pStore ? m_pStore->m_info.StandardCode : QString());
    if (m_bReadOnly) {
        // No item master: the rows and their marks are fixed by the layout.
        const bool newer = m_layout.size() < 18;
        m_photoRows.clear();
        for (CPhotoInfoRules::Field field : m_layout) {
            _ITEMROW row;
            row.name = CPhotoInfoRules::FieldName(field);
            row.necessity2 = short(CPhotoInfoRules::FieldMark(field, newer));
            m_photoRows << row;
        }
        m_refRows.clear();
        for (CPhotoInfoRules::DrawingField field : CPhotoInfoRules::DrawingLayout()) {
            _ITEMROW row;
            row.name = CPhotoInfoRules::DrawingFieldName(field);
            row.necessity2 = short(CPhotoInfoRules::DrawingFieldMark(field));
            m_refRows << row;
        }
    } else {
        QString error;
        // A failed read is reported and the dialog goes on; FillItemGrid still offers the layout's
        // own rows.
        if (!ItemMaster::ReadPhotoRows(m_pStore, ItemMaster::kPhotoCategory, &m_photoRows, &error) &&
            !error.isEmpty())
            AppMsgBox(this, error, m_caption, MB_ICONWARNING);
        error.clear();
        if (!ItemMaster::ReadPhotoRows(m_pStore, ItemMaster::kDrawingCategory, &m_refRows, &error) &&
            !error.isEmpty())
            AppMsgBox(this, error, m_caption, MB_ICONWARNING);
    }
    // The grid keeps every field of the layout, named by the layout when the master has fewer rows.
    FillItemGrid(m_photoGrid, m_photoRows);
    FillItemGrid(m_refGrid, m_refRows);
    if (m_bHideShotDate)
        for (int r = 0; r < m_layout.size(); ++r)
            if (m_layout.at(r) == CPhotoInfoRules::ShotDate)
                m_photoGrid->SetRowHidden(r + 1, true);
    SelectTab(kPhotoTab);
    if (!m_items.isEmpty())
        ShowPhoto(qBound(0, m_nCurrent, int(m_items.size()) - 1), false);
    m_photoGrid->setFocus();
    return true;
}

void CPhotoInfoDlg::FillItemGrid(QZGridCtrl* grid, const QList<_ITEMROW>& rows)
{
    const bool photo = grid == m_photoGrid;
    const int layoutRows = photo ? int(m_layout.size()) : 3;
    // The longer of the two decides. With 15 master rows and a layout of 18 fields the grid gets
    // 18 rows below the header, and rows 16 to 18 take their names from the layout, uncoloured.
    const int count = qMax(int(rows.size()), layoutRows);
    grid->SetRedraw(QZGridCtrl::kRedrawOff);
    grid->SetRows(count + 1);
    grid->Cell(QZGridCtrl::kCellText, 1, 0, count, CItemMasterGrid::kValueCol, QString());
    for (int r = 1; r <= count; ++r) {
        if (r <= rows.size()) {
            const _ITEMROW& item = rows.at(r - 1);
            CItemMasterGrid::SetRowHeading(grid, r, item.name, item.necessity2, true);
        } else {
            const QString name =
                photo ? CPhotoInfoRules::FieldName(m_layout.at(r - 1))
                      : CPhotoInfoRules::DrawingFieldName(CPhotoInfoRules::DrawingLayout().at(r - 1));
            CItemMasterGrid::SetRowHeading(grid, r, name, 0, false);
        }
    }
    grid->SetRedraw(QZGridCtrl::kRedrawBuffered);
    grid->Select(1, CItemMasterGrid::kValueCol);
    CItemMasterGrid::FitValueColumn(grid);
}

void CPhotoInfoDlg::WireGrid(QZGridCtrl* grid, int tab)
{
    // The helper becomes a child of this dialog, so the bare new has an owner.
    auto* itemGrid =
        new CItemMasterGrid(grid, this, m_caption, [this, grid, tab](int row, const QString& text) {
            return CheckTyped(grid, tab, row, text);
        });
    itemGrid->UseValueColumnKeys();
    connect(grid, &QZGridCtrl::AfterRowColChange, this, [this, grid, tab](int, int, int newRow, int) {
        // The grid of the hidden tab can change its row too, for example while it is filled; it
        // must not overwrite the description or open an editor.
        if (m_tabs->currentIndex() != tab)
            return;
        ShowDescription(RowsOf(tab), newRow);
        // Moving to a row opens its editor at once, except while a page is being filled.
        if (!m_bFilling)
            grid->EditCell();
    });
    connect(grid, &QZGridCtrl::BeforeEdit, this, [this, tab](int row, int, bool*) {
        const QList<_ITEMROW>& rows = RowsOf(tab);
        // A code with Z gets the Japanese input mode and the others get it closed. Rows beyond the
        // master leave the mode alone.
        if (row > 0 && row <= rows.size())
            m_ime.SetMode(rows.at(row - 1).expressionCode.contains('Z') ? kImeHiragana : kImeClosed);
    });
}

std::optional<CPhotoInfoRules::Check> CPhotoInfoDlg::CheckTyped(QZGridCtrl* grid, int tab, int row,
                                                                const QString& text)
{
    const QList<_ITEMROW>& rows = RowsOf(tab);
    // Text equal to the cell's is not checked, so a stored value that breaks the rules can stay
    // and leaving a cell untouched does not mark the page as changed.
    if (rows.isEmpty() || m_bFilling || text == grid->TextMatrix(row, CItemMasterGrid::kValueCol))
        return std::nullopt;
    // A row beyond the master is a field of the layout without its own rules: a free text.
    _ITEMROW item = row <= rows.size() ? rows.at(row - 1) : _ITEMROW();
    if (row > rows.size()) {
        item.name = grid->TextMatrix(row, 1);
        item.expressionCode = QStringLiteral("Z");
        item.length = SHRT_MAX;
    }
    int width = 0;
    bool dateRow = false;
    if (tab == kPhotoTab) {
        // The layout may set a width of its own for the field; it is passed to CheckText beside
        // the master's length, and 0 stands when no field matches.
        if (row <= m_layout.size())
            width = CPhotoInfoRules::FieldWidth(m_layout.at(row - 1));
        // Either source can make a row a date: the master's description or the layout's shot date
        // field. Drawing rows are not treated as dates.
        dateRow = CPhotoInfoRules::IsDateItem(item) ||
                  (row <= m_layout.size() && m_layout.at(row - 1) == CPhotoInfoRules::ShotDate);
    } else if (row <= 3) {
        width = CPhotoInfoRules::DrawingFieldWidth(CPhotoInfoRules::DrawingLayout().at(row - 1));
    }
    // A date row keeps the Japanese input closed even when its code contains Z.
    m_ime.SetMode(item.expressionCode.contains('Z') && !dateRow ? kImeHiragana : kImeClosed);
    const CPhotoInfoRules::Check check = CPhotoInfoRules::CheckText(item, dateRow, width, text);
    // Accepted text marks its own tab as changed. The grid cell takes the value afterwards, and
    // StorePending later reads it from there.
    if (check.accepted)
        (tab == kPhotoTab ? m_bPhotoChanged : m_bRefChanged) = true;
    return check;
}

void CPhotoInfoDlg::ShowDescription(const QList<_ITEMROW>& rows, int row)
{
    // The header, and rows that the master does not describe, empty the box.
    if (row <= 0 || row > rows.size()) {
        ShowItemHelp(m_description, nullptr);
        return;
    }
    _ITEMROW item = rows.at(row - 1);
    item.content = Sjis::Truncate(item.content, 128);
    ShowItemHelp(m_description, &item);
}

// Turns the page index into the row of the project store. The two differ as soon as the pages are
// a part of the photos or in another order; -1 means no page.
int CPhotoInfoDlg::CurrentRow() const
{
    if (m_nCurrent < 0 || m_nCurrent >= m_items.size())
        return -1;
    return m_items.at(m_nCurrent).row;
}

const _PHOTODATA* CPhotoInfoDlg::CurrentRecord() const
{
    return m_pStore ? m_pStore->Photo(CurrentRow()) : nullptr;
}

// Call this before OnInitDialog, which reads both flags to choose the rows and hide the date.
// m_drawingCachePath has to be set earlier still, because it is copied to the list here.
void CPhotoInfoDlg::SetReadOnly(bool hideShotDate)
{
    m_bReadOnly = true;
    m_bHideShotDate = hideShotDate;
    m_caption = QStringLiteral("写真情報確認");
    setWindowTitle(m_caption);
    m_photoGrid->SetEditable(QZGridCtrl::kEditNone);
    m_refGrid->SetEditable(QZGridCtrl::kEditNone);
    m_import->hide();
    m_helpBox->hide();
    m_refList->m_cachePath = m_drawingCachePath;
}

QString CPhotoInfoDlg::DrawingFolder() const
{
    // Callers append a file name directly, so a folder set in m_drawingFolder must end in a slash,
    // as PhotoFolder's result does.
    return m_drawingFolder.isEmpty() ? PhotoFolder() : m_drawingFolder;
}

QString CPhotoInfoDlg::PhotoFolder() const
{
    if (m_nCurrent < 0 || m_nCurrent >= m_items.size())
        return QString();
    return QFileInfo(m_items.at(m_nCurrent).path).path() + '/';
}

// Fills the three info labels and returns the picture's size, which lets the preview skip a second
// header read. With a record row of 0 or more the size found is also written to that photo's
// record; drawings pass -1. On failure the labels show zeros and the size is empty.
QSize CPhotoInfoDlg::ShowFileInfo(const QString& path, int recordRow)
{
    _IMGFILEINFO info;
    if (GetImageFileInfo(path, &info, 2)) {
        if (recordRow >= 0 && m_pStore)
            m_pStore->SetPixelSize(recordRow, info.width, info.height, info.fileSize);
        m_pixelSize->setText(QStringLiteral("%1 × %2").arg(info.width).arg(info.height));
        m_fileSize->setText(QStringLiteral("%1KB").arg(BytesToKB(quint32(info.fileSize))));
        m_updated->setText(UpdateTimeText(info.lastWriteTime));
        return QSize(info.width, info.height);
    }
    m_pixelSize->setText(QStringLiteral("0 × 0"));
    m_fileSize->setText(QStringLiteral("0KB"));
    m_updated->clear();
    return QSize();
}

void CPhotoInfoDlg::LoadPreview(const QString& path, QSize picture, bool keepShown)
{
    // The page turn does not wait for the picture: the previous page's picture goes at once, and a
    // decode still running for it is dropped when it ends.
    if (!keepShown) {
        // The preview window lets go of the bitmap before the member that holds it is emptied.
        m_preview->SetBitmap(nullptr, 1);
        m_previewBitmap = KitBitmap();
    }
    m_previewLoader->Stop();
    // Before the first layout the preview has no size, so a box of 320 x 240 stands in;
    // OnPreviewResized decodes again if the real box calls for it.
    const QSize box = m_preview->size().isEmpty() ? QSize(320, 240) : m_preview->size();
    m_previewPath = path;
    m_previewPicture = picture;
    m_previewBox = box;
    ThumbnailJob job;
    // A new ticket for each request lets OnPreviewDecoded recognise a late result of an older one.
    job.ticket = ++m_previewTicket;
    job.path = path;
    // Size and box are captured by value, because the worker may run this after the members have
    // moved on to another page.
    job.make = [picture, box](const QString& file) { return DecodePreview(file, picture, box); };
    m_previewPage = m_nCurrent;
    m_previewLoader->Submit(std::move(job));
}

void CPhotoInfoDlg::OnPreviewResized()
{
    // The first page is decoded before the dialog is laid out; a picture decoded for a smaller box would
    // show blown up.
    if (m_previewPage != m_nCurrent || m_previewPath.isEmpty() || m_preview->size().isEmpty())
        return;
    const QSize box = m_preview->size();
    // What counts is the decoded size, not the box. A photo of 4000 x 3000 gives 320 x 240 in a
    // box of 320 x 240 and also in 640 x 240, so nothing is reloaded; a box of 640 x 480 starts a
    // new decode. If the picture's size is unknown, a change of the box is enough.
    const bool sameSize = m_previewPicture.isEmpty() ? box == m_previewBox
                                                     : DecodedSize(m_previewPicture, box) ==
                                                           DecodedSize(m_previewPicture, m_previewBox);
    // The old picture stays up until the sharper one arrives, so a resize does not blank the
    // preview.
    if (!sameSize)
        LoadPreview(m_previewPath, m_previewPicture, true);
}

bool CPhotoInfoDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_preview && event->type() == QEvent::Resize)
        OnPreviewResized();
    return CModalDialog::eventFilter(watched, event);
}

void CPhotoInfoDlg::OnPreviewDecoded()
{
    for (ThumbnailResult& result : m_previewLoader->TakeResults()) {
        // The page is compared as well as the ticket: ShowPhoto can move to a page without a
        // record and return before it asks for a new preview.
        if (result.ticket != m_previewTicket || m_previewPage != m_nCurrent)
            continue;
        const bool loaded = !result.image.isNull();
        m_previewBitmap = KitBitmap(std::move(result.image));
        m_preview->SetBitmap(loaded ? &m_previewBitmap : nullptr, 1);
        emit previewShown(m_previewPage, loaded);
    }
}

// Shows page index. With infoOnly, as a tab change uses it, the buttons and file information are
// refreshed and the grids keep what was typed. The full form discards the open editor and the
// changed mark, so callers run StorePending before it.
void CPhotoInfoDlg::ShowPhoto(int index, bool infoOnly)
{
    if (index < 0 || index >= m_items.size())
        return;
    m_nCurrent = index;
    m_back->setEnabled(index > 0);
    m_next->setEnabled(index < m_items.size() - 1);
    const _PHOTODATA* record = CurrentRecord();
    if (!record)
        return;
    m_bFilling = true;
    const QString path = m_items.at(index).path;
    QSize picture;
    // On the drawing tab the info labels belong to the drawing, so the photo's size stays unknown
    // here and the decoder reads it from the header.
    if (m_tabs->currentIndex() == kPhotoTab)
        picture = ShowFileInfo(path, CurrentRow());
    if (infoOnly) {
        m_bFilling = false;
        return;
    }
    LoadPreview(path, picture);
    m_pageCounter->setText(QStringLiteral("(%1/%2)").arg(index + 1).arg(m_items.size()));
    // An editor left open would commit the former page's text into the new page's row.
    m_photoGrid->CancelEdit();
    // The value column is cleared first, because rows beyond the layout are not written below and
    // would keep old text.
    m_photoGrid->Cell(QZGridCtrl::kCellText, 1, CItemMasterGrid::kValueCol, m_photoGrid->Rows() - 1,
                      CItemMasterGrid::kValueCol, QString());
    for (int r = 0; r < m_layout.size() && r + 1 < m_photoGrid->Rows(); ++r)
        m_photoGrid->SetTextMatrix(r + 1, CItemMasterGrid::kValueCol,
                                   CPhotoInfoRules::FieldText(*record, m_layout.at(r)));
    if (m_tabs->currentIndex() == kPhotoTab) {
        ShowDescription(m_photoRows, m_photoGrid->Row());
        m_photoGrid->EditCell();
    }
    // Selects the new photo's first drawing and fills the second grid, so m_nCurRef belongs to
    // this page from here on.
    LoadDrawingList();
    m_tabs->setTabText(kDrawingTab, QStringLiteral("参考図(%1)").arg(record->Refs.size()));
    ShowTabControls(m_tabs->currentIndex());
    m_bFilling = false;
    m_bPhotoChanged = false;
}

void CPhotoInfoDlg::LoadDrawingList()
{
    const _PHOTODATA* record = CurrentRecord();
    // ShowPhoto calls this with the flag already set, so the former value is put back; a plain
    // false would end its filling too early.
    const bool filling = m_bFilling;
    m_bFilling = true;
    m_refList->LoadDrawings(DrawingFolder(), 1, record);
    m_nCurRef = -1;
    if (m_refList->GetItemCount() > 0)
        m_refList->SetCurSel(0, 1);
    m_bFilling = filling;
    // The selection above was silent because of m_bFilling, so the drawing is shown explicitly; -1
    // empties the grid for a photo without drawings.
    ShowDrawing(m_refList->GetItemCount() > 0 ? 0 : -1, false);
}

// Makes index the current drawing. With infoOnly the grid is left alone, so typed values survive a
// tab change; otherwise it is emptied and filled from the record. An index outside the photo's
// drawings ends after the emptying.
void CPhotoInfoDlg::ShowDrawing(int index, bool infoOnly)
{
    m_nCurRef = index;
    const bool drawingTab = m_tabs->currentIndex() == kDrawingTab;
    if (drawingTab) {
        m_pixelSize->clear();
        m_fileSize->clear();
        m_updated->clear();
    }
    if (!infoOnly) {
        m_refGrid->CancelEdit();
        m_refGrid->Cell(QZGridCtrl::kCellText, 1, CItemMasterGrid::kValueCol, m_refGrid->Rows() - 1,
                        CItemMasterGrid::kValueCol, QString());
    }
    const _PHOTODATA* record = CurrentRecord();
    if (!record || index < 0 || index >= record->Refs.size())
        return;
    const bool filling = m_bFilling;
    m_bFilling = true;
    const _PHOTOADD& drawing = record->Refs[index];
    // The -1 keeps the drawing's pixel size from being written to the photo's record.
    if (drawingTab)
        ShowFileInfo(DrawingFolder() + drawing.FileNameAdd, -1);
    if (!infoOnly) {
        const QList<CPhotoInfoRules::DrawingField> layout = CPhotoInfoRules::DrawingLayout();
        for (int r = 0; r < layout.size() && r + 1 < m_refGrid->Rows(); ++r)
            m_refGrid->SetTextMatrix(r + 1, CItemMasterGrid::kValueCol,
                                     CPhotoInfoRules::DrawingText(drawing, layout.at(r)));
        if (drawingTab) {
            ShowDescription(m_refRows, m_refGrid->Row());
            m_refGrid->EditCell();
        }
        m_bRefChanged = false;
    }
    m_bFilling = filling;
}

void CPhotoInfoDlg::SelectTab(int tab)
{
    if (m_tabs->currentIndex() != tab) {
        m_tabs->setCurrentIndex(tab); // comes back here through the signal
        return;
    }
    const bool drawings = tab == kDrawingTab;
    ShowTabControls(tab);
    // Without a page only the stacks are switched.
    if (m_nCurrent < 0 || m_nCurrent >= m_items.size())
        return;
    if (drawings) {
        // The information-only form: values typed in either grid but not yet stored must outlive
        // the tab change.
        ShowDrawing(m_nCurRef, true);
        ShowDescription(m_refRows, m_refGrid->Row());
    } else {
        ShowPhoto(m_nCurrent, true);
        ShowDescription(m_photoRows, m_photoGrid->Row());
    }
}

void CPhotoInfoDlg::ShowTabControls(int tab)
{
    m_leftStack->setCurrentIndex(tab == kDrawingTab ? 1 : 0);
    m_gridStack->setCurrentIndex(tab == kDrawingTab ? 1 : 0);
}

// Writes the typed values to the project; true means the caller may go on. False comes from an
// editor whose text was refused, and the caller then has to stay on this page and drawing.
bool CPhotoInfoDlg::StorePending()
{
    if (m_bReadOnly)
        return true;
    // An open editor's text counts: it is checked and taken first.
    if (!m_photoGrid->CommitEdit() || !m_refGrid->CommitEdit())
        return false;
    // Read after the commits above, since those set the changed flags and the cells this function
    // works from.
    const _PHOTODATA* current = CurrentRecord();
    if (!current || !m_pStore)
        return true;
    const int row = CurrentRow();
    // Edits go into a copy; the store's own record changes through UpdatePhoto.
    _PHOTODATA record = *current;
    // One changed cell rewrites the whole layout from the grid, which is possible because
    // ShowPhoto filled those rows from the same record.
    if (m_bPhotoChanged) {
        for (int r = 0; r < m_layout.size() && r + 1 < m_photoGrid->Rows(); ++r)
            CPhotoInfoRules::StoreField(&record, m_layout.at(r),
                                        m_photoGrid->TextMatrix(r + 1, CItemMasterGrid::kValueCol));
        m_pStore->SavePhoto(&record);
        m_pStore->UpdatePhoto(row, record);
        AppMsgBox(this, m_pStore->TakeErrors());
        m_bPhotoChanged = false;
        m_bSaved = true;
    }
    // Works on the same copy, which already holds the photo values stored above, so this second
    // UpdatePhoto does not undo them.
    if (m_bRefChanged) {
        // m_nCurRef still names the drawing whose values are in the grid, even when the list's
        // selection has already moved on.
        if (m_nCurRef >= 0 && m_nCurRef < record.Refs.size()) {
            _PHOTOADD& drawing = record.Refs[m_nCurRef];
            const QList<CPhotoInfoRules::DrawingField> layout = CPhotoInfoRules::DrawingLayout();
            for (int r = 0; r < layout.size() && r + 1 < m_refGrid->Rows(); ++r)
                CPhotoInfoRules::StoreDrawingField(&drawing, layout.at(r),
                                                   m_refGrid->TextMatrix(r + 1, CItemMasterGrid::kValueCol));
            m_pStore->SaveReferences(&record);
            m_pStore->UpdatePhoto(row, record);
            AppMsgBox(this, m_pStore->TakeErrors());
            // The list's copy of the record follows (its caption shows the title).
            m_refList->SetItemExtra(m_nCurRef, std::make_shared<_PHOTOADD>(drawing));
            m_refList->viewport()->update();
        }
        m_bRefChanged = false;
        m_bSaved = true;
    }
    return true;
}

void CPhotoInfoDlg::OnBack()
{
    if (!StorePending())
        return;
    // At the first page the values are stored and the page stays; there is no wrap to the last
    // one.
    if (m_nCurrent > 0)
        ShowPhoto(m_nCurrent - 1, false);
}

void CPhotoInfoDlg::OnNext()
{
    if (!StorePending())
        return;
    if (m_nCurrent < m_items.size() - 1)
        ShowPhoto(m_nCurrent + 1, false);
}

void CPhotoInfoDlg::OnOK()
{
    if (!StorePending())
        return;
    done(Result());
}

void CPhotoInfoDlg::OnDrawingSelected(int index)
{
    if (CurrentRow() < 0 || index < 0 || index >= m_refList->GetItemCount())
        return;
    // Storing comes first: StorePending writes to the drawing in m_nCurRef, which ShowDrawing then
    // replaces.
    if (!StorePending())
        return;
    ShowDrawing(index, false);
}

void CPhotoInfoDlg::OnImportDrawings(int command)
{
    // Starts as cancel, so an unknown command attaches nothing.
    int result = 2;
    // A caller's function, when set, takes the place of the import dialogs; its result is read the
    // same way.
    if (m_runImport) {
        result = m_runImport(command);
    } else if (command == ID_REF_IMPORT_SCANNER) {
        CTwainImportDlg dlg;
        dlg.m_nRefDrawing = 1;
        dlg.m_pStore = m_pStore;
        result = dlg.DoModal();
    } else if (command == ID_REF_IMPORT_CAMERA || command == ID_REF_IMPORT_FOLDER) {
        CImportSourceDlg dlg;
        dlg.m_nFolderSource = command == ID_REF_IMPORT_FOLDER ? 1 : 0;
        dlg.m_nRefDrawing = 1;
        dlg.m_pStore = m_pStore;
        result = dlg.DoModal();
    }
    if (result != 1)
        return;
    AttachPendingDrawings();
}

void CPhotoInfoDlg::AttachPendingDrawings()
{
    // The list and grid are reloaded below, which would drop typed text that is not stored yet.
    if (!StorePending())
        return;
    const int row = CurrentRow();
    if (row >= 0 && m_pStore && row < m_pStore->GetPhotoCount() && !g_pendingImports.isEmpty()) {
        if (m_attachDrawings) {
            m_attachDrawings(row);
        } else {
            // New drawings go beside their photo, named relative to the store's folder. If that
            // folder is P/pic, a photo in P/pic/A/ gives "A/"; a photo in P/pic itself gives "."
            // and so an empty sub-folder.
            const QString relative = QDir(m_pStore->GetFolder(1)).relativeFilePath(PhotoFolder());
            const QString subFolder = relative == QStringLiteral(".") ? QString() : relative + '/';
            for (const QString& file : std::as_const(g_pendingImports)) {
                _PHOTOADD drawing;
                m_pStore->AddReference(file, subFolder, row, &drawing);
                AppMsgBox(this, m_pStore->TakeErrors());
            }
        }
    }
    // The reload leaves the first drawing selected. The record is then fetched afresh for the
    // tab's count, since attaching has changed it.
    m_bFilling = true;
    LoadDrawingList();
    m_tabs->setTabText(kDrawingTab,
                       QStringLiteral("参考図(%1)").arg(CurrentRecord() ? CurrentRecord()->Refs.size() : 0));
    m_bFilling = false;
}

void CPhotoInfoDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DialogBackground background;
    background.top = g_crSkin2;
    background.bottom = g_crSkin3;
    background.topPercent = 50;
    background.bandHeight = kPhotoInfoHeaderHeight;
    background.title = m_caption;
    background.Paint(this, &painter);
}

void CPhotoInfoDlg::keyPressEvent(QKeyEvent* event)
{
    // Nothing can have been typed in read-only mode, so Escape may close here without storing.
    if (m_bReadOnly && event->key() == Qt::Key_Escape) {
        done(2);
        return;
    }
    // Enter and Escape never close the dialog: "O  K" is the way out.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

int CPhotoInfoDlg::RunModalLoop()
{
    // exec()'s value is dropped; the caller gets Result(), whichever way the dialog was closed.
    exec();
    return Result();
}

// Left empty so that QDialog's own cancel route cannot close the dialog past StorePending.
void CPhotoInfoDlg::reject() {}

// The event is ignored so that Qt does not close the window itself. OnOK closes it through done(),
// and a refused text therefore keeps the dialog open.
void CPhotoInfoDlg::closeEvent(QCloseEvent* event)
{
    // The title bar's close keeps what was typed, as "O  K" does.
    event->ignore();
    OnOK();
}
