/*
 * Lays out a CWorkTypeEditor in a modal dialog and turns the chosen branch into folders of the
 * open project. The constructor builds and connects the widgets, and OnInitDialog then opens the
 * master and preselects a class. From there the editor handles the tree edits, while its signals
 * update the folder button or end the dialog with IDBACK when a read fails.
 */
#include "worktypemasterdlg.h"

#include "drawhelpers.h"
#include "projectstore.h"
#include "qzpushbutton.h"
#include "qztoolbutton.h"
#include "settings.h"
#include "treewidgetfolders.h"
#include "worktypeeditor.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
const QString kWorkTypeTitle = QStringLiteral("工事工種体系マスタ");
} // namespace

CWorkTypeMasterDlg::CWorkTypeMasterDlg(QWidget* parent) : CModalDialog(parent), m_pStore(&g_projectStore)
{
    setWindowTitle(QStringLiteral("工種体系マスタ"));
    QFont font;
    MakeFont(&font, QStringLiteral("MS UI Gothic"), 9, false, false);
    setFont(font);
    m_background.top = g_crSkin2;
    m_background.bottom = g_crSkin3;
    m_background.topPercent = 50;
    m_background.bandHeight = 40;
    m_background.title = kWorkTypeTitle;

    m_editor = new CWorkTypeEditor(this, false, kWorkTypeTitle);
    // The second pixmap is used for the Selected mode, so the chosen class gets a different
    // picture. The icon is set here, ahead of Open, because items take it when they are created.
    QIcon library(QPixmap(QStringLiteral(":/icons/IDI_LIBRARY.png")));
    library.addPixmap(QPixmap(QStringLiteral(":/icons/IDI_LIBOPEN.png")), QIcon::Selected);
    m_editor->SetClassIcon(library);

    auto* outer = new QVBoxLayout(this);
    // The top margin of 48 leaves 8 below the title band, which is 40 high.
    outer->setContentsMargins(12, 48, 12, 10);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("事業区分"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("工種体系"), this), 0, 1);
    grid->addWidget(m_editor->m_classTree, 1, 0);
    grid->addWidget(m_editor->m_workTree, 1, 1);
    auto* classButtons = new QHBoxLayout;
    for (QZToolButton* b : {m_editor->m_addClass, m_editor->m_renameClass, m_editor->m_deleteClass})
        classButtons->addWidget(b);
    classButtons->addStretch(1);
    grid->addLayout(classButtons, 2, 0);
    auto* workButtons = new QHBoxLayout;
    for (QZToolButton* b : {m_editor->m_addWork, m_editor->m_renameWork, m_editor->m_deleteWork})
        workButtons->addWidget(b);
    workButtons->addStretch(1);
    grid->addLayout(workButtons, 2, 1);
    // The hierarchy gets three fifths of the width, the class list two.
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 3);
    outer->addLayout(grid, 1);
    outer->addSpacing(8);
    m_addFolders = MakeSkinnedButton(this, QStringLiteral("フォルダ追加(&A)"), 0, 120);
    m_cancel = MakeSkinnedButton(this, QStringLiteral("キャンセル"), 2);
    AddButtonRow(outer, {m_addFolders, m_cancel});
    resize(620, 480);

    // Connected before OnInitDialog calls Open, so signals sent during the first filling arrive.
    connect(m_editor, &CWorkTypeEditor::selectionChanged, this, &CWorkTypeMasterDlg::UpdateFolderButton);
    // Can come while the dialog starts or later, when the user picks another class. The flag lets
    // OnInitDialog report the first case.
    connect(m_editor, &CWorkTypeEditor::readFailed, this, [this] {
        m_readFailed = true;
        done(IDBACK);
    });
    connect(m_addFolders, &QAbstractButton::clicked, this, &CWorkTypeMasterDlg::OnAddFolders);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
    SetInitFailResult(IDBACK);
}

bool CWorkTypeMasterDlg::OnInitDialog()
{
    // A repeated call must not fill the trees again, which would reset the user's selection.
    if (m_initialised)
        return true;
    m_initialised = true;
    if (!m_editor->Open())
        return false;
    // The project's own field (道路, 河川 ...) is the class it is most likely built from.
    if (m_pStore && m_pStore->m_bLoaded)
        m_editor->SelectClass(m_pStore->m_info.ProjectField.trimmed());
    // If no class has the project's field as its name, the first class stays chosen. The direct
    // call sets the button even if a failed read kept selectionChanged from being sent.
    UpdateFolderButton();
    return !m_readFailed; // a class that could not be read already ended the dialog
}

// Roots give no folders. A node directly below a root needs children, so 道路/道路改良 alone is refused;
// from the third level down, as in 道路/道路改良/土工, a node will do without them.
bool CWorkTypeMasterDlg::CanAddFolders(const QTreeWidgetItem* item)
{
    if (!item || !item->parent())
        return false;
    return item->parent()->parent() != nullptr || item->childCount() > 0;
}

void CWorkTypeMasterDlg::UpdateFolderButton()
{
    // A chosen node is not enough: the store must also return a folder to work in.
    const bool can = m_editor->HasChosenClass() && m_pStore && !m_pStore->GetFolder(true).isEmpty() &&
                     CanAddFolders(m_editor->m_workTree->currentItem());
    m_addFolders->EnableButton(can);
}

void CWorkTypeMasterDlg::OnAddFolders()
{
    QTreeWidgetItem* item = m_editor->m_workTree->currentItem();
    // Tested again here rather than relying on the button's state. The adapter lets the store walk
    // the tree widget and lives only for this call.
    if (m_pStore && CanAddFolders(item)) {
        CTreeWidgetFolders folders(m_editor->m_workTree);
        m_pStore->CreateTreeFolders(&folders, CTreeWidgetFolders::ItemOf(item));
    }
    done(IDOK);
}

void CWorkTypeMasterDlg::keyPressEvent(QKeyEvent* event)
{
    // The label editors take Enter and Escape themselves; outside an edit Enter moves on like Tab.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // QDialog could take Enter as a click on its default button. Other keys, Escape among
        // them, still go to QDialog.
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

void CWorkTypeMasterDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    m_background.Paint(this, &painter);
}
