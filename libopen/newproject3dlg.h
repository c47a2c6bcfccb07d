#pragma once
// New-project wizard, page 3: the work-type hierarchy the project's photo folders are made from,
// edited on the spot in the data root's work-type master.

#include "wizardpage.h"
#include "worktypeeditor.h"

class CNewProject1Dlg;
class CNewProject2Dlg;
class CTovikOpenDlg;
class QLabel;
class QTreeWidget;
class QTreeWidgetItem;

class CNewProject3Dlg : public CWizardPage
{
    Q_OBJECT
public:
    CNewProject3Dlg(CTovikOpenDlg* owner, CNewProject1Dlg* page1, CNewProject2Dlg* page2);
    ~CNewProject3Dlg() override;

    void OnAddBusinessClass() { m_editor->OnAddBusinessClass(); }
    void OnDeleteBusinessClass() { m_editor->OnDeleteBusinessClass(); }
    void OnAddWorkType() { m_editor->OnAddWorkType(); }
    void OnDeleteWorkType() { m_editor->OnDeleteWorkType(); }
    void OnNext();

    // The texts from the work-type tree's root item down to the item.
    static QStringList ItemPath(const QTreeWidgetItem* item) { return CWorkTypeEditor::ItemPath(item); }
    // The chosen work-type node, or none ("[マスタ使用しない]", or the class root itself).
    QTreeWidgetItem* ChosenWorkType() const;

    CTovikOpenDlg* m_pOwner;
    CNewProject1Dlg* m_pPage1;
    CNewProject2Dlg* m_pPage2;
    CWorkTypeEditor* m_editor;
    QTreeWidget* m_classTree;
    QTreeWidget* m_workTree;
    QLabel* m_hint = nullptr;

protected:
    bool OnInitDialog() override;

private:
    void UpdateNext();
};
