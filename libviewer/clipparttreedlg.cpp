/*
 * Lets the user pick a picture from the clip-art folders and puts it on a canvas. The constructor
 * fills the tree once; a change of the current folder loads its pictures into the list, together
 * with the path of that folder's thumbnail cache. The button and an activated picture both end in
 * OnAdd, which works on the list's current selection.
 */
#include "clipparttreedlg.h"

#include "apppaths.h"
#include "colorref.h"
#include "cpaintowner.h"
#include "filehelpers.h"
#include "qzimagelist.h"
#include "settings.h"

#include <QDir>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr COLORREF kListBack = 0xE3EBF2;
const QString kCacheName = QStringLiteral("zorpmage.tmb");

} // namespace

CClipartTreeDlg::CClipartTreeDlg(CPaintOwner* canvas, QWidget* parent) : QWidget(parent), m_canvas(canvas)
{
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setFixedHeight(110);
    m_list = new QZImageList(this);
    m_list->Create(QRect(5, 130, 200, 200), this, 4002);
    m_list->SetSelectionMode(1); // one picture at a time
    m_list->SetShowFileName(0, 0);
    m_list->SetItemMetrics(5, 5, 90, 80);
    m_list->SetThumbnailSize(80, 70);
    m_list->SetBkColor(kListBack);
    auto* add = new QPushButton(QStringLiteral("追加(&A)"), this);
    m_btnAdd = add;

    const QDir folder(ClipartFolder());
    const QStringList names = folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        auto* item = new QTreeWidgetItem(m_tree, {name});
        item->setIcon(0, style()->standardIcon(QStyle::SP_DirIcon));
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(m_tree);
    layout->addWidget(m_btnAdd, 0, Qt::AlignLeft);
    layout->addWidget(m_list, 1);

    // The slot also runs with a null item when the tree loses its current one; the list is then
    // left as it is.
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            LoadFolder(item->text(0));
    });
    connect(m_btnAdd, &QAbstractButton::clicked, this, [this] { OnAdd(); });
    connect(m_list, &QZImageList::activated, this, [this](int index) {
        if (index >= 0)
            OnAdd();
    });
}

QString CClipartTreeDlg::ClipartFolder()
{
    return GetProgramSubDir(QStringLiteral("clipart"));
}

// More than a lookup: the folder is created here, since a cache file cannot be written into one
// that does not exist. mkpath also succeeds when the folder is already there.
QString CClipartTreeDlg::CachePath(const QString& folderName)
{
    const QString folder = AppPaths::WritableDataFile(QStringLiteral("clipart/") + folderName);
    QDir().mkpath(folder);
    return AppPaths::WithSlash(folder) + kCacheName;
}

void CClipartTreeDlg::ShowPanel()
{
    // Loaded directly, because making the same item current again would send no signal.
    if (QTreeWidgetItem* item = m_tree->currentItem()) {
        LoadFolder(item->text(0));
        return;
    }
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0)); // loads it
}

void CClipartTreeDlg::LoadFolder(const QString& folderName)
{
    m_list->LoadFolder(ClipartFolder() + folderName + QLatin1Char('/'), 1, CachePath(folderName), 0);
}

bool CClipartTreeDlg::OnAdd()
{
    QZImageListItem item;
    if (!m_canvas || m_list->GetCurSel(&item) < 0 || item.path.isEmpty())
        return false;
    // A negative result means the picture was not added, and the canvas is then not redrawn.
    if (m_canvas->AddImageFile(item.path, 0, nullptr, 0, 0) < 0)
        return false;
    m_canvas->Redraw(nullptr);
    return true;
}
