#pragma once
// New-project wizard, page 4: the photo category masters and the creation of the project.

#include "wizardpage.h"

#include <QStringList>

class CNewProject1Dlg;
class CNewProject2Dlg;
class CNewProject3Dlg;
class CTovikOpenDlg;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QZToolButton;

class CNewProject4Dlg : public CWizardPage
{
    Q_OBJECT
public:
    CNewProject4Dlg(CTovikOpenDlg* owner, CNewProject1Dlg* page1, CNewProject2Dlg* page2,
                    CNewProject3Dlg* page3);

    void FillMasterTree();
    void OnMasterSelChange();
    void OnAddMaster();
    // 変更, double-click and F2: the label editor, refused on the first master.
    void OnRenameMaster();
    void OnDeleteMaster();
    void OnAddCategory();
    void OnChangeCategory();
    void OnDeleteCategory();
    void OnMoveCategory(int step);
    // 完了: creates the project; false keeps the page open.
    bool OnFinish();

    CTovikOpenDlg* m_pOwner;
    CNewProject1Dlg* m_pPage1;
    CNewProject2Dlg* m_pPage2;
    CNewProject3Dlg* m_pPage3;
    QStringList m_tabNames;      // the shown master's categories: tab names
    QStringList m_categoryNames; // and names

    QTreeWidget* m_masterTree = nullptr;
    QListWidget* m_categories = nullptr;
    QZToolButton* m_addMaster = nullptr;
    QZToolButton* m_renameMaster = nullptr;
    QZToolButton* m_deleteMaster = nullptr;
    QZToolButton* m_addCategory = nullptr;
    QZToolButton* m_changeCategory = nullptr;
    QZToolButton* m_deleteCategory = nullptr;
    QPushButton* m_up = nullptr;
    QPushButton* m_down = nullptr;

protected:
    bool OnInitDialog() override;

private:
    bool IsFirstMaster(const QTreeWidgetItem* item) const;
    void SaveMaster();
    void OnMasterLabelEdited(QTreeWidgetItem* item);
    void ShowCategoryButtons(bool show);
    bool m_filling = false;
};
