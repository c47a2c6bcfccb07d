#pragma once
// New-project wizard, page 3: the work-type hierarchy the project's photo folders are made from,
// edited on the spot in the data root's work-type master.

#include "database.h"
#include "wizardpage.h"

#include "worktypemaster.h"
#include <functional>

class CNewProject1Dlg;
class CNewProject2Dlg;
class CTovikOpenDlg;
class QTreeWidget;
class QTreeWidgetItem;
class QZToolButton;

class CNewProject3Dlg : public CWizardPage
{
    Q_OBJECT
public:
    CNewProject3Dlg(CTovikOpenDlg* owner, CNewProject1Dlg* page1, CNewProject2Dlg* page2);
    ~CNewProject3Dlg() override;

    bool FillBusinessTree();
    void FillWorkTypeTree();
    void OnWorkTypeSelChange();
    void OnAddBusinessClass();
    void OnDeleteBusinessClass();
    void OnAddWorkType();
    void OnDeleteWorkType();
    void OnNext();

    // The texts from the work-type tree's root item down to the item.
    static QStringList ItemPath(const QTreeWidgetItem* item);
    // The chosen work-type node, or none ("[マスタ使用しない]", or the class root itself).
    QTreeWidgetItem* ChosenWorkType() const;

    CTovikOpenDlg* m_pOwner;
    CNewProject1Dlg* m_pPage1;
    CNewProject2Dlg* m_pPage2;
    CDatabase m_db;
    CWorkTypeMaster m_master;

    QTreeWidget* m_classTree = nullptr;
    QTreeWidget* m_workTree = nullptr;
    QZToolButton* m_addClass = nullptr;
    QZToolButton* m_renameClass = nullptr;
    QZToolButton* m_deleteClass = nullptr;
    QZToolButton* m_addWork = nullptr;
    QZToolButton* m_renameWork = nullptr;
    QZToolButton* m_deleteWork = nullptr;

protected:
    bool OnInitDialog() override;

private:
    void OnClassLabelEdited(QTreeWidgetItem* item);
    void OnWorkLabelEdited(QTreeWidgetItem* item);
    void Reedit(QTreeWidget* tree, QTreeWidgetItem* item);
    // The end of a label edit: checks the trimmed text, renames in the master and keeps the label,
    // or puts the old text back (and reopens the editor after a refusal). True when renamed.
    bool EndLabelEdit(QTreeWidget* tree, QTreeWidgetItem* item,
                      const std::function<QString(const QString&, const QString&, bool*)>& check,
                      const std::function<bool(const QString&, const QString&)>& rename);
    QTreeWidgetItem* m_shownClass = nullptr;
    bool m_filling = false;
};
