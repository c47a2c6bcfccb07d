/*
 * Links a folder tree, a photo list and a reference drawing list in one direction: a tree
 * selection goes through LoadSelectedFolder to the photo list, and the current photo goes through
 * OnPhotoSelChanged to LoadReferences. LoadProject must find g_projectStore loaded, and hands that
 * store to the tree and the photo list. OnAdd and OnReplace pass the chosen file path to the
 * owning dialog, which does the placing. m_bPhotoListActive remembers which of the two lists was
 * used last, so that OnAdd knows which one it serves. The bar positions are restored once, after
 * the first show.
 */
#include "albumphotopane.h"

#include "albumcommandids.h"
#include "albumdlg.h"
#include "albumfile.h"
#include "albumproject.h"
#include "appmsgbox.h"
#include "colorref.h"
#include "crefimagelist.h"
#include "filehelpers.h"
#include "paintalbum.h"
#include "photoimagelist.h"
#include "photolibtree.h"
#include "projectchooserdlg.h"
#include "projectstore.h"
#include "qzdlgsplitter.h"
#include "qziconbutton.h"
#include "qzskinbitmap.h"
#include "qztoolbutton.h"
#include "settingkeys.h"
#include "settings.h"
#include "winhelpers.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// COLORREF holds blue in its high byte, so this is red 0xF2, green 0xEB, blue 0xE3.
constexpr COLORREF kPhotoListBack = 0xE3EBF2;
// The bar between the photo list and the reference list; it carries the close button.
constexpr int kReferenceBar = 2;
constexpr int kCloseBarThickness = 12;

// A bar of the pane's splitter; one with a close button is thick enough to hold it at its right end.
class PaneSplitterHandle : public QSplitterHandle
{
public:
    PaneSplitterHandle(Qt::Orientation orientation, QSplitter* parent) : QSplitterHandle(orientation, parent)
    {
    }

    // Called after the splitter has made the bar, so the button has to be placed here by hand and
    // the layout told that the size hint has changed.
    void SetClose(const std::function<void()>& onClose)
    {
        m_close = new QZDlgSplitterButton(this);
        m_close->setObjectName(QStringLiteral("splitterClose1008"));
        m_close->setToolTip(QStringLiteral("閉じる"));
        connect(m_close, &QAbstractButton::clicked, this, onClose);
        PlaceClose();
        updateGeometry();
    }
    // Only the thickness across the bar is replaced; the length stays as Qt gives it. Bars without
    // a button keep the style's own thickness.
    QSize sizeHint() const override
    {
        const QSize size = QSplitterHandle::sizeHint();
        if (!m_close)
            return size;
        return orientation() == Qt::Vertical ? QSize(size.width(), kCloseBarThickness)
                                             : QSize(kCloseBarThickness, size.height());
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QSplitterHandle::resizeEvent(event);
        PlaceClose();
    }

private:
    void PlaceClose()
    {
        // A resize can arrive before SetClose or on a bar without a button, hence the test. In a
        // bar 200 wide the button starts at 200 - 1 - 12 = 187 and covers 187 to 198, which leaves
        // one pixel free at the right end.
        if (m_close)
            m_close->setGeometry(width() - 1 - kCloseBarThickness, 0, kCloseBarThickness, height());
    }

    // Null on a bar without a close button; otherwise a child of the bar, which deletes it.
    QZDlgSplitterButton* m_close = nullptr;
};

class PaneSplitter : public QSplitter
{
public:
    using QSplitter::QSplitter;

protected:
    // QSplitter makes its bars through this call, which is what makes the cast to
    // PaneSplitterHandle in the pane's constructor valid.
    QSplitterHandle* createHandle() override { return new PaneSplitterHandle(orientation(), this); }
};

} // namespace

CAlbumPhotoPane::CAlbumPhotoPane(CAlbumDlg* owner, QWidget* parent) : QWidget(parent), m_pOwner(owner)
{
    // Without this a plain child widget does not paint its Window colour, and the palette set
    // below would not show.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorFromRef(g_crSkin1));
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    auto* buttons = new QHBoxLayout;
    m_pAdd = new QZToolButton(this);
    m_pAdd->Create(QStringLiteral("追加(&A)"), QRect(0, 0, 64, 24), this, 1142);
    m_pReplace = new QZToolButton(this);
    m_pReplace->Create(QStringLiteral("変更(&R)"), QRect(0, 0, 64, 24), this, 1056);
    m_pProject = new QZToolButton(this);
    m_pProject->Create(QStringLiteral("工事読込"), QRect(0, 0, 64, 24), this, 1012);
    SetupToolButton(m_pAdd, g_crSkin1, g_crSkin5, 1, 0, 0xFFFFFF, 0xFFFFFF);
    SetupToolButton(m_pReplace, g_crSkin1, g_crSkin5, 1, 0, 0xFFFFFF, 0xFFFFFF);
    SetupToolButton(m_pProject, g_crSkin1, g_crSkin5, 1, 1, 0xFFFFFF, 0xFFDFB7);
    m_pRefToggle = new QZIconButton(this);
    m_pRefToggle->Create(&g_skin101, QStringLiteral("参考図表示"), QRect(0, 0, 24, 24), this, 1009);
    m_pRefToggle->AttachSkin(&g_skin101, 4);
    m_pRefToggle->LoadIcon(AlbumIconPath(138), 14, 14, 0);
    m_pRefToggle->setToolTip(QStringLiteral("参考図表示"));
    m_pRefToggle->setFixedSize(24, 24);
    for (QWidget* w : std::initializer_list<QWidget*>{m_pAdd, m_pReplace, m_pProject}) {
        w->setMinimumSize(64, 24);
        buttons->addWidget(w);
    }
    buttons->addWidget(m_pRefToggle);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_pAdd->setObjectName(QStringLiteral("photoAdd"));
    m_pReplace->setObjectName(QStringLiteral("photoReplace"));
    m_pProject->setObjectName(QStringLiteral("photoProject"));

    m_pSplitter = new PaneSplitter(Qt::Vertical, this);
    m_pSplitter->setChildrenCollapsible(false);
    m_pTree = new CPhotoLibTree(m_pSplitter);
    m_pTree->InitIcons();
    m_pTree->setMinimumHeight(60);
    m_pPhotoList = new CPhotoImageList(m_pSplitter);
    m_pPhotoList->Create(QRect(0, 0, 180, 200), m_pSplitter, 4002);
    m_pPhotoList->SetShowFileName(1, 0);
    m_pPhotoList->SetDisplayMode(1);
    m_pPhotoList->SetItemMetrics(6, 4, 130, 120);
    m_pPhotoList->SetBkColor(kPhotoListBack);
    m_pPhotoList->SetSelectionMode(2);
    m_pRefList = new CRefImageList(m_pSplitter);
    m_pRefList->Create(QRect(0, 0, 180, 120), m_pSplitter, 3102);
    m_pRefList->SetBkColor(kPhotoListBack);
    m_pRefList->SetSelectionMode(1);
    // The order fixes the indexes used elsewhere: 0 tree, 1 photo list, 2 reference list.
    // kReferenceBar, the stretch factor and the three-part size lists depend on it.
    m_pSplitter->addWidget(m_pTree);
    m_pSplitter->addWidget(m_pPhotoList);
    m_pSplitter->addWidget(m_pRefList);
    m_pSplitter->setSizes({84, 300, 120});
    m_pSplitter->setStretchFactor(1, 1);
    // QSplitter's handle(i) is the bar before widget i, so 2 lies between the photo list and the
    // references. The bar disappears together with the reference list, so this button can only
    // hide it; m_pRefToggle brings it back.
    static_cast<PaneSplitterHandle*>(m_pSplitter->handle(kReferenceBar))->SetClose([this] {
        ToggleReferences();
    });
    // Lays the splitter out again now that the bar with the button asks for more thickness.
    m_pSplitter->refresh();
    layout->addWidget(m_pSplitter, 1);

    connect(m_pAdd, &QAbstractButton::clicked, this, [this] { OnAdd(); });
    connect(m_pReplace, &QAbstractButton::clicked, this, [this] { OnReplace(); });
    connect(m_pProject, &QAbstractButton::clicked, this, [this] { OnReadProject(); });
    connect(m_pRefToggle, &QAbstractButton::clicked, this, [this] { ToggleReferences(); });
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this] {
        // The one case passed over is a visible pane whose photo list is hidden.
        if (m_pPhotoList->isVisible() || !isVisible())
            LoadSelectedFolder();
    });
    connect(m_pPhotoList, &QZImageList::currentChanged, this,
            [this](int index) { OnPhotoSelChanged(index); });
    // From here on OnAdd takes the drawing instead of the photo, until a photo becomes current
    // again.
    connect(m_pRefList, &QZImageList::currentChanged, this, [this](int) { m_bPhotoListActive = 0; });
}

CAlbumPhotoPane::~CAlbumPhotoPane() = default;

BOOL CAlbumPhotoPane::LoadProject()
{
    // Without a loaded project the pane keeps what it shows.
    if (!g_projectStore.m_bLoaded)
        return 0;
    m_pTree->m_pStore = &g_projectStore;
    m_pTree->LoadFolderTree(g_projectStore.GetFolder(1), QString(), 0);
    if (HTREEITEM root = m_pTree->RootItem())
        g_projectStore.CountTreePhotos(m_pTree, root, 0, 1, nullptr, nullptr, nullptr, nullptr);
    m_pTree->ShowPhotoCounts();
    m_pPhotoList->m_pStore = &g_projectStore;
    // A selection made while the tree was loading would have reached the photo list before it had
    // its store, so the folder is loaded here in any case.
    LoadSelectedFolder();
    return 1;
}

void CAlbumPhotoPane::OnReadProject()
{
    CProjectChooserDlg chooser(this);
    chooser.m_nMode = CProjectChooserDlg::kModeReadProject;
    // The project on show, else the album's own, is the one chosen when the shelf opens.
    if (g_projectStore.m_bLoaded)
        chooser.m_chosenFolder = g_projectStore.GetFolder(1);
    else
        ResolveAlbumProject(g_appIni.PhotoDir, m_pOwner->m_pAlbum->Header().projectFolder,
                            &chooser.m_chosenFolder);
    if (chooser.DoModal() != IDCANCEL)
        LoadProject();
}

void CAlbumPhotoPane::LoadSelectedFolder()
{
    QString folder;
    if (!m_pTree->currentItem() || !m_pTree->GetItemPath(m_pTree->currentItem(), &folder, 1)) {
        m_pPhotoList->DeleteAllItems();
        return;
    }
    m_pPhotoList->LoadPhotoFolder(folder, 1, nullptr, 1, 1);
    // Sorted before the current item is read, because sorting can change its index.
    m_pPhotoList->Sort(3, 1);
    m_refFolder = folder;
    QZImageListItem item;
    const int current = m_pPhotoList->GetCurSel(&item);
    // Called directly so that the name and the references follow even if the list reports no
    // change of its current index.
    OnPhotoSelChanged(current);
}

void CAlbumPhotoPane::OnPhotoSelChanged(int index)
{
    QZImageListItem item;
    // With no current photo the name and the references are cleared, but m_bPhotoListActive stays
    // as it was.
    if (index < 0 || m_pPhotoList->GetItem(index, &item) < 1) {
        m_pOwner->SetStatic1005(QString());
        LoadReferences(-1);
        return;
    }
    QString folder, name;
    SplitFolderAndName(item.path, &folder, &name);
    m_pOwner->SetStatic1005(name);
    // The item's userValue serves as the photo's row in the project store.
    LoadReferences(item.userValue);
    // Set after LoadReferences, since a change signalled by the reference list during refilling
    // would clear it.
    m_bPhotoListActive = 1;
}

void CAlbumPhotoPane::LoadReferences(int photoRow)
{
    // Emptied first, so that each early return leaves no drawings of the previous photo.
    m_pRefList->DeleteAllItems();
    if (photoRow < 0 || photoRow >= g_projectStore.GetPhotoCount())
        return;
    QString folder, name;
    QZImageListItem current;
    // The folder comes from the list's current item and not from photoRow, so the caller must pass
    // the row of that same photo.
    if (m_pPhotoList->GetCurSel(&current) < 0)
        return;
    SplitFolderAndName(current.path, &folder, &name);
    m_pRefList->LoadDrawings(folder, 1, &g_projectStore.Photos().at(photoRow));
}

void CAlbumPhotoPane::ToggleReferences()
{
    // Hidden, the list gives its height to the photo list; shown again, the bars go back where they were.
    if (!m_pRefList->isHidden()) {
        // Read before hiding, because QSplitter reports a size of 0 for a hidden widget.
        m_shownSizes = m_pSplitter->sizes();
        m_pRefList->hide();
        return;
    }
    m_pRefList->show();
    if (!m_shownSizes.isEmpty())
        m_pSplitter->setSizes(m_shownSizes);
}

void CAlbumPhotoPane::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Later shows must not undo bars the user has moved since.
    if (m_bSplittersRestored)
        return;
    m_bSplittersRestored = true;
    // Once the pane is laid out at its first size.
    QTimer::singleShot(0, this, [this] { RestoreSplitters(); });
}

// The settings hold bar positions counted from the top, not heights. With a total of 504, stored
// positions 100 and 350 give heights 100, 350 - 100 = 250 and 504 - 350 = 154.
void CAlbumPhotoPane::RestoreSplitters()
{
    QList<int> sizes = m_pSplitter->sizes();
    const int top1 = int(SettingKeys::AlbumPhotoSplitter1.Get(quint32(sizes.value(0))));
    const int top2 = int(SettingKeys::AlbumPhotoSplitter2.Get(quint32(sizes.value(0) + sizes.value(1))));
    const int total = sizes.value(0) + sizes.value(1) + sizes.value(2);
    // The positions must rise strictly within the total so that each part gets some height; a
    // second position saved in a taller pane may fail this, and the present sizes then stay.
    if (top1 > 0 && top2 > top1 && top2 < total)
        m_pSplitter->setSizes({top1, top2 - top1, total - top2});
}

// The reverse of RestoreSplitters: heights 100, 250 and 154 are stored as 100 and 350.
void CAlbumPhotoPane::SaveSplitters()
{
    const QList<int> sizes = m_pSplitter->sizes();
    SettingKeys::AlbumPhotoSplitter1.Set(quint32(sizes.value(0)));
    SettingKeys::AlbumPhotoSplitter2.Set(quint32(sizes.value(0) + sizes.value(1)));
}

void CAlbumPhotoPane::OnAdd()
{
    QZImageListItem item;
    // A drawing is taken only if its list was used last, is visible and has a selection; otherwise
    // the photo list decides.
    if (!m_bPhotoListActive && m_pRefList->isVisible() && m_pRefList->GetCurSel(&item) >= 0) {
        m_pOwner->AddDrawingFile(item.path, 0, -1);
        m_pOwner->Canvas()->Redraw(nullptr);
        m_pOwner->FocusPage();
        return;
    }
    if (m_pPhotoList->GetCurSel(&item) < 0)
        return;
    if (m_pPhotoList->GetSelectedCount() < 2) {
        m_pOwner->AddPhoto(item.path, 0);
    } else {
        QList<QZImageListItem*> selected;
        m_pPhotoList->GetSelectedItems(&selected);
        // Photos left waiting from an earlier run would otherwise be placed along with these.
        m_pOwner->m_pending.clear();
        // Files that no longer exist are dropped, and if none remain nothing is placed.
        for (const QZImageListItem* s : std::as_const(selected))
            if (FileExists(s->path))
                m_pOwner->m_pending.append(s->path);
        if (!m_pOwner->m_pending.isEmpty())
            m_pOwner->PlacePendingPhotos();
    }
    m_pOwner->Canvas()->Redraw(nullptr);
    m_pOwner->FocusPage();
}

void CAlbumPhotoPane::OnReplace()
{
    QZImageListItem item;
    if (m_pPhotoList->GetCurSel(&item) < 0)
        return;
    CPaintAlbum* canvas = m_pOwner->Canvas();
    const int sel = canvas->m_nSelected;
    // The range is tested first because the later conditions index m_objects with sel.
    if (sel >= 0 && sel < int(canvas->m_objects.size()) &&
        canvas->m_objects[size_t(sel)].nKind == PaintObject::kindImage &&
        AlbumObject::Kind(canvas->m_objects[size_t(sel)]) == AlbumKey::KindPhoto) {
        // The 1 asks for replacement, where OnAdd passes 0.
        m_pOwner->AddPhoto(item.path, 1);
        canvas->Redraw(nullptr);
        return;
    }
    AppMsgBox(this, QStringLiteral("置き換える写真を選択して下さい。"), QStringLiteral("アルバム作成"),
              MB_ICONEXCLAMATION);
}
