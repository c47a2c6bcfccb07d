#pragma once
// New-project wizard, page 2: the project information in a grid, one row per item of the item master.

#include "imemode.h"
#include "wizardpage.h"

#include <QList>

class CNewProject1Dlg;
class CTovikOpenDlg;
class QLabel;
class QZGridCtrl;

// One item of the item master.
struct NewProjectItem
{
    QString name;
    QString content;
    QString expressionName;
    QString expressionCode;
    short length = 0;
    short necessity = 0;
    short necessity2 = 0;
    QString example;
};

class CNewProject2Dlg : public CWizardPage
{
    Q_OBJECT
public:
    static constexpr int kValueCol = 2;
    static constexpr int kStartDateRow = 5;
    static constexpr int kEndDateRow = 6;

    CNewProject2Dlg(CTovikOpenDlg* owner, CNewProject1Dlg* page1);
    ~CNewProject2Dlg() override;

    // Reads the project items of the item master; false after a message.
    static bool ReadItems(QList<NewProjectItem>* items);
    // Checks and normalises a typed value of the row's item; the refusal's message, or empty.
    static QString ValidateValue(int row, const NewProjectItem& item, QString* text);

    bool FillItemGrid();
    void ShowItemHelp(int row);
    // The checks of 次へ; true when the page may go on.
    bool CheckDates();
    void OnNext();
    // The value column, row 1 first.
    QStringList Values() const;

    CTovikOpenDlg* m_pOwner;
    CNewProject1Dlg* m_pPage1;
    QList<NewProjectItem> m_items;
    QZGridCtrl* m_grid = nullptr;
    QLabel* m_help[4] = {};

protected:
    bool OnInitDialog() override;

private:
    CImeMode m_ime;
};
