#pragma once
// The project chooser: the library's archives, the projects of the chosen archive on a project shelf and
// the current project's information. It opens the chosen project in g_projectStore; in the new-album mode
// the album settings page follows as the next page of the new-album wizard and this page ends with what
// the wizard ends with.

#include "dialogbackground.h"
#include "pagedialog.h"

class CFileImageList;
class QListWidget;
class QZGridCtrl;
class QZGroupFrame;
class QZPushButton;

class CProjectChooserDlg : public CPageDialog
{
    Q_OBJECT
public:
    static constexpr int IDC_SHELF = 9001;
    static constexpr int kModeReadProject = 0;
    static constexpr int kModeNewAlbum = 1;

    explicit CProjectChooserDlg(QWidget* parent = nullptr);
    ~CProjectChooserDlg() override;

    // 1 when the project is open (and, in the new-album mode, the album made and open), else 2.
    bool OnInitDialog() override;

    // The library's archives into the list, the saved one chosen; the count.
    int FillArchives();
    QString SelectedArchive() const;
    void OnArchiveSelChange();
    // Opens the current project; goes on to the album settings in the new-album mode.
    void OnAdvance();
    void OnCancel();

    int m_nMode = kModeNewAlbum;
    QString m_root;         // on success: the managed-photo folder
    QString m_archive;      // the archive last chosen; on success the chosen one
    QString m_project;      // on success: the project's name (工事名称)
    QString m_presetFolder; // a project folder to open at once, skipping the choice
    QString m_chosenFolder; // a project folder to show chosen on the shelf when the window opens

    CFileImageList* m_shelf = nullptr;
    QZGridCtrl* m_grid = nullptr;
    QListWidget* m_archives = nullptr;
    QZGroupFrame* m_group = nullptr;
    QZPushButton* m_advance = nullptr;
    QZPushButton* m_cancel = nullptr;

public slots:
    void reject() override;
    void OnEndModal(int result) override;
    void accept() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The album settings page with this page before it; ends this page on OK or cancel, shows it again
    // after "back".
    void RunNextPage();
    void OpenPresetFolder();

    DialogBackground m_background;
    bool m_shownOnce = false;
};
