#pragma once
// The project open dialog ("写真管理ファイル読み込み") and the library's entry point TovikOpenDlg.

#include "dialogbackground.h"

#include "modaldialog.h"

class CFileImageList;
class QListWidget;
class QSplitter;
class QZGridCtrl;
class QZToolButton;

class CTovikOpenDlg : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int IDC_SHELF = 9001;

    explicit CTovikOpenDlg(QWidget* parent = nullptr);
    ~CTovikOpenDlg() override;

    bool OnInitDialog() override;

    // The managed-photo folder's archives into the list; the count.
    int FillArchives(const QString& root);
    // The projects of an archive folder onto the shelf (an empty path empties it); the count.
    int FillProjects(const QString& archivePath);
    void ShowProjectInfo(int index);

    void OnArchiveSelChange();
    void OnAddArchive();
    void OnRenameArchive();
    void OnDelete();
    void OnOpenProject();
    void OnNewProject();
    void OnSettings();
    void OnBackup();
    void OnClose();

    // The selected archive's name ("" when none) and the current shelf item's folder.
    QString SelectedArchive() const;
    // Window rectangle and splitter position, saved when the dialog closes.
    void LoadWindowRect();
    void SaveWindowRect();
    QString CurrentProjectFolder() const;
    bool HasOpenProject() const { return !m_currentPath.isEmpty(); }

    QString m_root;        // output: the managed-photo folder
    QString m_archive;     // the archive name
    QString m_project;     // output: the project's folder name
    QString m_currentPath; // input: the project the caller has open

    CFileImageList* m_shelf = nullptr;
    QZGridCtrl* m_grid = nullptr;
    QListWidget* m_archives = nullptr;
    QSplitter* m_splitter = nullptr;
    QZToolButton* m_new = nullptr;
    QZToolButton* m_open = nullptr;
    QZToolButton* m_delete = nullptr;
    QZToolButton* m_backup = nullptr;
    QZToolButton* m_settings = nullptr;
    QZToolButton* m_close = nullptr;
    QZToolButton* m_add = nullptr;
    QZToolButton* m_rename = nullptr;

public slots:
    void reject() override;
    void OnEndModal(int result) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // A double click or Enter on the shelf opens its project, once the shelf's own handling is over.
    void PostOpenProject();
    void applyPendingSplit();
    void SelectArchive(const QString& name);

    DialogBackground m_background;
    int m_pendingSplit = -1; // the shelf's saved width, applied once the dialog is laid out
};

// Runs the open dialog. 1 when a project was chosen or created: root gets the managed-photo folder
// (ending with '/'), archive the archive and project the project's folder name; 2 when the dialog
// was closed or the chosen project is the one open now (currentPath), the three texts untouched.
int TovikOpenDlg(QString& root, QString& archive, QString& project, const QString& currentPath);
