#pragma once
// The settings dialog ("設定") of the viewer library and its entry point SettingOpenDlg.

#include "dialogbackground.h"
#include "settings.h"

#include "modaldialog.h"
#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QZCheckButton;
class QZPushButton;

class CSettingDlg : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int IDC_DATADIR = 1224;
    static constexpr int IDC_ALBUMDIR = 1225;

    explicit CSettingDlg(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    // "O K": checks the folders, writes the record and the registry; false keeps the dialog open.
    bool OnOK();
    void OnCancel();
    void OnDefaultDataDir();
    void OnDefaultAlbumDir();
    // "...": the folder picker; a chosen folder replaces the edit's text.
    void Browse(QLineEdit* edit, const QString& title);

    _ZORPINI* m_pSettings = nullptr;
    BOOL m_bAllowFolders = 1;
    BOOL m_bShowAlbumText = 0;

    // The folder picker of the "..." buttons (start folder, title) -> the chosen folder or empty.
    std::function<QString(const QString& start, const QString& title)> m_chooseFolder;

    // Controls, for the owner and for tests.
    QLineEdit* m_dataDir = nullptr;
    QLineEdit* m_albumDir = nullptr;
    QPushButton* m_browseData = nullptr;
    QPushButton* m_browseAlbum = nullptr;
    QPushButton* m_defaultData = nullptr;
    QPushButton* m_defaultAlbum = nullptr;
    QZCheckButton* m_actZoom = nullptr;
    QZCheckButton* m_selMode = nullptr;
    QZCheckButton* m_autoResize = nullptr;
    QZCheckButton* m_output = nullptr;
    QZCheckButton* m_sankouzu = nullptr;
    QComboBox* m_reduction = nullptr;
    QLabel* m_reductionSize = nullptr;
    QComboBox* m_quality = nullptr;
    QLabel* m_albumTextLabel = nullptr;
    QListWidget* m_albumText = nullptr;
    QZPushButton* m_ok = nullptr;
    QZPushButton* m_cancel = nullptr;

public slots:
    void accept() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnReductionChanged();
    void OnAutoResizeToggled();

    DialogBackground m_background;
};

// Shows the settings dialog on the record; 1 after "O K" (the record, the registry and the settings
// re-read), 2 after cancel (only the two changed flags reset).
int SettingOpenDlg(_ZORPINI* settings, int allowFolders, int showAlbumText);
