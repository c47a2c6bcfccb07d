#pragma once
// The work-type master dialog ("工種体系マスタ"): the work-type trees edited on the spot, and project folders
// made from a chosen branch ("フォルダ追加(&A)").

#include "dialogbackground.h"

#include "modaldialog.h"

class CProjectStore;
class CWorkTypeEditor;
class QTreeWidgetItem;
class QZPushButton;

class CWorkTypeMasterDlg : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int IDBACK = 1013;

    explicit CWorkTypeMasterDlg(QWidget* parent = nullptr);

    CProjectStore* m_pStore;

    // IDOK after "フォルダ追加(&A)", IDCANCEL, or 1013 when the master cannot be read.
    bool OnInitDialog() override;
    // Whether folders can be made from the node: one below a 工事区分, or a 工事区分 with children.
    static bool CanAddFolders(const QTreeWidgetItem* item);
    // Makes the project folders of the chosen branch; ends with IDOK.
    void OnAddFolders();

    CWorkTypeEditor* m_editor = nullptr;
    QZPushButton* m_addFolders = nullptr;
    QZPushButton* m_cancel = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void UpdateFolderButton();

    DialogBackground m_background;
    bool m_readFailed = false;
};
