#pragma once
// The photo category edit dialog ("写真区分編集"): the categories of the open project in display order,
// added, changed, deleted and reordered, and written to the project's information file on OK.

#include "dialogbackground.h"

#include "modaldialog.h"
#include <QStringList>

class CCategoryInputDlg;
class CProjectStore;
class QListWidget;
class QZIconButton;
class QZPushButton;
class QZToolButton;

class CCategoryEditDlg : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int kMaxCategories = 30;
    // A category name fits the photo record's category field.
    static constexpr int kMaxNameBytes = 32;

    explicit CCategoryEditDlg(QWidget* parent = nullptr);

    // Element 0 of shortNames is the set's name; elements 1.. of both are the categories and their tab
    // names. The dialog's own lists are emptied first; nothing happens for an empty shortNames.
    void SetCategoryArrays(const QStringList& names, const QStringList& shortNames);

    void OnAdd();
    void OnChange();
    void OnDelete();
    void OnMove(bool up);
    // Writes the categories through the store; false (the dialog stays) when there are none or the
    // write failed.
    bool OnOK();

    CProjectStore* m_pStore;
    QString m_strSetName;
    QStringList m_names;
    QStringList m_tabNames;

    QListWidget* m_list = nullptr;
    QZToolButton* m_add = nullptr;
    QZToolButton* m_change = nullptr;
    QZToolButton* m_delete = nullptr;
    QZIconButton* m_up = nullptr;
    QZIconButton* m_down = nullptr;
    QZPushButton* m_ok = nullptr;
    QZPushButton* m_cancel = nullptr;

public slots:
    void accept() override;

protected:
    bool OnInitDialog() override;
    // Runs the input dialog; tests answer it instead of a person.
    virtual int RunInputDialog(CCategoryInputDlg* input);
    void paintEvent(QPaintEvent* event) override;

private:
    // Runs the input dialog until it ends with names the category field can hold; false when cancelled.
    bool AskCategory(QString* name, QString* tabName);
    void FillList();
    static QString LineText(const QString& name, const QString& tabName);

    DialogBackground m_background;
};
