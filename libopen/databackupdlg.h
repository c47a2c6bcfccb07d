#pragma once
// The backup and restore dialog ("データバックアップ").

#include "dialogbackground.h"
#include "wintypes.h"

#include "modaldialog.h"
#include <functional>

class CTovikOpenDlg;
class QLabel;
class QRadioButton;
class QZPushButton;

class CDataBackupDlg : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int IDC_RESTORE = 2008;

    explicit CDataBackupDlg(CTovikOpenDlg* owner);

    bool OnInitDialog() override;
    // 1012: a backup or, with the restore option, a restore; false leaves the dialog open.
    bool OnRun();
    // The folder chooser; tests replace it.
    std::function<QString(const QString& start, const QString& title)> m_chooseFolder;

    CTovikOpenDlg* m_pOwner;
    BOOL m_bNoProjectOpen = 0;
    QRadioButton* m_project = nullptr;
    QRadioButton* m_archive = nullptr;
    QRadioButton* m_all = nullptr;
    QRadioButton* m_restore = nullptr;
    QLabel* m_projectName = nullptr;
    QLabel* m_archiveName = nullptr;
    QZPushButton* m_run = nullptr;
    QZPushButton* m_cancel = nullptr;

public slots:
    void accept() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    DialogBackground m_background;
};
