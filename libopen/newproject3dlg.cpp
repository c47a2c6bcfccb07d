#include "newproject3dlg.h"

#include "drawhelpers.h"
#include "newproject1dlg.h"
#include "newproject2dlg.h"
#include "newproject4dlg.h"
#include "qzpushbutton.h"
#include "qztoolbutton.h"

#include <QGridLayout>
#include <QLabel>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr unsigned kOpenFolderIcon = 2003;
constexpr unsigned kClosedFolderIcon = 2004;
} // namespace

CNewProject3Dlg::CNewProject3Dlg(CTovikOpenDlg* owner, CNewProject1Dlg* page1, CNewProject2Dlg* page2)
    : CWizardPage(page2, QStringLiteral("新規作成(3/4) 工事工種体系マスタ"), 40, ButtonLine::None),
      m_pOwner(owner), m_pPage1(page1), m_pPage2(page2),
      m_editor(new CWorkTypeEditor(this, true, QStringLiteral("工事工種体系マスタ"))),
      m_classTree(m_editor->m_classTree), m_workTree(m_editor->m_workTree)
{
    setWindowTitle(QStringLiteral("新規ファイル作成(3/4)"));
    // A closed folder, open while selected; "[マスタ使用しない]" stays closed.
    const QPixmap closed = LoadIconById(kClosedFolderIcon, 16, 16);
    QIcon folder(closed);
    folder.addPixmap(LoadIconById(kOpenFolderIcon, 16, 16), QIcon::Selected);
    m_editor->SetClassIcon(folder, QIcon(closed));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 48, 12, 10);
    outer->addWidget(new QLabel(QStringLiteral("使用する工事工種体系を選択して下さい。"), this));
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("工事工種体系"), this), 0, 0);
    grid->addWidget(m_classTree, 1, 0);
    auto* classButtons = new QHBoxLayout;
    for (QZToolButton* b : {m_editor->m_addClass, m_editor->m_renameClass, m_editor->m_deleteClass})
        classButtons->addWidget(b);
    grid->addLayout(classButtons, 2, 0);
    grid->addWidget(m_workTree, 1, 1);
    auto* workButtons = new QHBoxLayout;
    for (QZToolButton* b : {m_editor->m_addWork, m_editor->m_renameWork, m_editor->m_deleteWork})
        workButtons->addWidget(b);
    grid->addLayout(workButtons, 2, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    outer->addLayout(grid, 1);
    // Says what 次へ waits for while a class is chosen but none of its work types; its line is kept so
    // that the trees do not move.
    m_hint = new QLabel(this);
    m_hint->setMinimumHeight(m_hint->fontMetrics().height());
    outer->addWidget(m_hint);
    MakeButtons(outer, true, QStringLiteral("次へ(&N)"));

    connect(m_next, &QAbstractButton::clicked, this, &CNewProject3Dlg::OnNext);
    connect(m_editor, &CWorkTypeEditor::selectionChanged, this, &CNewProject3Dlg::UpdateNext);
    connect(m_editor, &CWorkTypeEditor::readFailed, this, [this] { done(IDBACK); });
    resize(560, 500);
}

CNewProject3Dlg::~CNewProject3Dlg() = default;

bool CNewProject3Dlg::OnInitDialog()
{
    return m_editor->Open();
}

void CNewProject3Dlg::UpdateNext()
{
    // Without a class the page goes on without the master; with one, a node below its root is needed.
    const bool waitsForWorkType = m_editor->HasChosenClass() && !ChosenWorkType();
    m_next->setEnabled(!m_editor->HasChosenClass() ? m_classTree->currentItem() != nullptr
                                                   : !waitsForWorkType);
    m_hint->setText(waitsForWorkType
                        ? QStringLiteral("写真フォルダを作る工種体系を右の一覧から選択して下さい。")
                        : QString());
}

QTreeWidgetItem* CNewProject3Dlg::ChosenWorkType() const
{
    if (!m_editor->HasChosenClass())
        return nullptr;
    QTreeWidgetItem* item = m_workTree->currentItem();
    // The common root stands for every common work type; the class root is no choice.
    return item && item != m_workTree->topLevelItem(0) ? item : nullptr;
}

void CNewProject3Dlg::OnNext()
{
    CNewProject4Dlg page(m_pOwner, m_pPage1, m_pPage2, this);
    RunNext(&page);
}
