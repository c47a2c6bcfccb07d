/*
 * Shows the folders below the program's clipart folder in a tree and the pictures of the current
 * one in a thumbnail list. Selecting a folder in the tree reloads the list; the add button and
 * activating a picture both end in OnAdd, which hands the selected picture's path to the owning
 * album dialog. The pane keeps no selection of its own, so OnAdd asks the list each time.
 */
#include "albumfigurepane.h"

#include "albumdlg.h"
#include "colorref.h"
#include "filehelpers.h"
#include "qzimagelist.h"
#include "qztoolbutton.h"
#include "settings.h"
#include "winhelpers.h"

#include <QDir>
#include <QHBoxLayout>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr COLORREF kFigureListBack = 0xE3EBF2;
}

CAlbumFigurePane::CAlbumFigurePane(CAlbumDlg* owner, QWidget* parent) : QWidget(parent), m_pOwner(owner)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, ColorFromRef(g_crSkin2));
    setPalette(pal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    auto* buttons = new QHBoxLayout;
    m_pAdd = new QZToolButton(this);
    m_pAdd->Create(QStringLiteral("追加(&A)"), QRect(0, 0, 64, 24), this, 1142);
    SetupToolButton(m_pAdd, g_crSkin1, g_crSkin5, 1, 0, 0xFFFFFF, 0xFFFFFF);
    m_pAdd->setMinimumSize(64, 24);
    m_pAdd->setObjectName(QStringLiteral("figureAdd"));
    buttons->addWidget(m_pAdd);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    m_pTree = new QTreeWidget(this);
    m_pTree->setHeaderHidden(true);
    m_pTree->setFixedHeight(85);
    layout->addWidget(m_pTree);
    m_pList = new QZImageList(this);
    m_pList->Create(QRect(0, 0, 180, 200), this, 4002);
    m_pList->SetSelectionMode(1);
    m_pList->SetShowFileName(0, 0);
    m_pList->SetItemMetrics(5, 5, 90, 80);
    m_pList->SetThumbnailSize(80, 70);
    m_pList->SetBkColor(kFigureListBack);
    layout->addWidget(m_pList, 1);
    connect(m_pAdd, &QAbstractButton::clicked, this, [this] { OnAdd(); });
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, [this] { LoadSelectedFolder(); });
    connect(m_pList, &QZImageList::activated, this, [this](int index) {
        if (index >= 0)
            OnAdd();
    });
    // This comes after the connections because LoadFolders selects the first folder, and that
    // selection is what fills the picture list.
    LoadFolders();
}

void CAlbumFigurePane::LoadFolders()
{
    m_pTree->clear();
    const QString root = GetProgramSubDir(QStringLiteral("clipart"));
    if (root.isEmpty())
        return;
    const QStringList folders = QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString& name : folders) {
        if (name.startsWith(QLatin1Char('.')))
            continue;
        auto* item = new QTreeWidgetItem(m_pTree, {name});
        // The root and the name are joined without a separator, so the root has to end with its
        // own slash.
        item->setData(0, Qt::UserRole, root + name + QLatin1Char('/'));
    }
    // Making the first item current triggers currentItemChanged and through it LoadSelectedFolder.
    if (m_pTree->topLevelItemCount() > 0)
        m_pTree->setCurrentItem(m_pTree->topLevelItem(0));
}

void CAlbumFigurePane::LoadSelectedFolder()
{
    QTreeWidgetItem* item = m_pTree->currentItem();
    if (!item) {
        m_pList->DeleteAllItems();
        return;
    }
    // The program folder is read-only: the folder's thumbnail cache lives in the user's cache folder.
    const QString folder = item->data(0, Qt::UserRole).toString();
    // Each clip-art folder gets a cache folder of its own name, so the equally named cache files
    // don't overwrite each other.
    const QString cacheFolder = QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                                QStringLiteral("/clipart/") + item->text(0) + QLatin1Char('/');
    QDir().mkpath(cacheFolder);
    m_pList->LoadFolder(folder, 1, cacheFolder + QStringLiteral("zorpmage.tmb"), 0);
}

void CAlbumFigurePane::OnAdd()
{
    QZImageListItem item;
    // A negative index means nothing is selected, and the owner is then not called. The focus
    // moves to the page only when the owner took the figure.
    if (m_pList->GetCurSel(&item) >= 0 && m_pOwner->AddFigure(item.path))
        m_pOwner->FocusPage();
}
