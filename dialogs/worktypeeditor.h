#pragma once
// The two work-type trees and their six buttons, editing the data root's work-type master on the spot:
// the business classes on the left, the chosen class's hierarchy and the common one on the right. The
// new-project wizard and the work-type master dialog lay them out and act on the chosen node.

#include "database.h"
#include "worktypemaster.h"

#include <QIcon>
#include <QObject>
#include <functional>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class QZToolButton;

class CWorkTypeEditor : public QObject
{
    Q_OBJECT
public:
    // With noMasterItem the class tree starts with "[マスタ使用しない]", a choice of no class.
    CWorkTypeEditor(QWidget* owner, bool noMasterItem, const QString& caption);
    ~CWorkTypeEditor() override;

    // Opens the master read-write and fills the trees; false (with the message) when it cannot be read.
    bool Open();
    void SetClassIcon(const QIcon& icon, const QIcon& noMasterIcon = QIcon());

    bool FillBusinessTree();
    // Shows the business class of that name when the tree has it; false when not.
    bool SelectClass(const QString& name);
    void FillWorkTypeTree();
    void OnAddBusinessClass();
    void OnDeleteBusinessClass();
    void OnAddWorkType();
    void OnDeleteWorkType();

    // The texts from the work-type tree's root item down to the item.
    static QStringList ItemPath(const QTreeWidgetItem* item);
    // Whether a business class (not "[マスタ使用しない]" nor nothing) is chosen.
    bool HasChosenClass() const;
    // Whether the item is one of the two roots of the work-type tree (the class and the common root),
    // which keep their names.
    bool IsFixedRoot(const QTreeWidgetItem* item) const;

    QString m_caption;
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

signals:
    // The chosen node of the work-type tree (or the class) changed.
    void selectionChanged();
    // The master could not be read while the trees were filled.
    void readFailed();

private:
    void OnWorkTypeSelChange();
    void OnClassLabelEdited(QTreeWidgetItem* item);
    void OnWorkLabelEdited(QTreeWidgetItem* item);
    void Reedit(QTreeWidget* tree, QTreeWidgetItem* item);
    // The end of a label edit: checks the trimmed text, renames in the master and keeps the label, or puts
    // the old text back (and reopens the editor after a refusal). True when renamed.
    bool EndLabelEdit(QTreeWidget* tree, QTreeWidgetItem* item,
                      const std::function<QString(const QString&, const QString&, bool*)>& check,
                      const std::function<bool(const QString&, const QString&)>& rename);
    QTreeWidgetItem* AddClassItem(const QString& name, int order);

    QWidget* m_owner;
    bool m_noMasterItem;
    QIcon m_classIcon;
    QIcon m_noMasterIcon;
    QTreeWidgetItem* m_shownClass = nullptr;
    bool m_filling = false;
};
