#pragma once
// The project information dialog: the 25 items of the open project's information block in one grid with
// the item master's marks, descriptions and checks. "O K" checks the name and the period, stores every
// row into the block and writes the information file unless the name changed (then the caller renames
// the project folder first). The rules are CProjectInfoRules'.

#include "imemode.h"
#include "itemmaster.h"

#include "modaldialog.h"

#include <array>

class CProjectStore;
class QLabel;
class QZGridCtrl;
class QZPushButton;

class CProjectInfoDlg : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 104;
    static constexpr int IDC_OK = 1012;
    static constexpr int IDC_CANCEL = 1011;
    static constexpr int IDC_GRID = 1241;
    static constexpr int kBackResult = 1013;

    // The block of the store is edited (the program's store when none is given).
    explicit CProjectInfoDlg(QWidget* parent = nullptr, CProjectStore* store = nullptr);
    ~CProjectInfoDlg() override;

    // DoModal gives 1 after a successful "O K"; 2 from "キャンセル", Escape or when the item master cannot be
    // opened; 1013 when the window is closed from its title bar or reading the item master failed.
    bool OnInitDialog() override;
    // False (with the result to end with in *result) when the item master cannot be used.
    bool OnInitDialog(int* result);
    // Checks and stores; true when the dialog ended with 1.
    bool OnOK();
    void OnCancel();

    CProjectStore* m_pStore;
    QList<_ITEMROW> m_rows;
    QZGridCtrl* m_grid = nullptr;
    QZPushButton* m_ok = nullptr;
    QZPushButton* m_cancel = nullptr;
    std::array<QLabel*, 4> m_description{};
    QString m_caption = QStringLiteral("工事情報入力");

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void ShowDescription(int row);
    void Refuse(const QString& message, int row);

    CImeMode m_ime;
};
