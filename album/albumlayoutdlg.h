#pragma once
// The album settings page: the album's name, photo size, quality, spine colour and layout template with
// a preview of the template. As the new-album wizard's second page (a previous page set) it leads on to
// the project information page, which creates the album through ApplyToAlbum; without a previous page it
// shows the open album's settings, and "O K" applies them at once (renaming the file when the name
// changed).

#include "albumrecords.h"
#include "wintypes.h"

#include "pagedialog.h"

class CAlbumFile;
class CPaintAlbum;
class QComboBox;
class QLineEdit;
class QZColorButton;
class QZIconListBox;
class QZPushButton;

class CAlbumLayoutDlg : public CPageDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 338;
    static constexpr int kBackResult = 1013;
    static constexpr int kPhotoSizes[] = {480, 540, 640, 780, 1024, 1400};
    static constexpr int kQualities[] = {10, 20, 30, 60, 80, 90, 100};

    explicit CAlbumLayoutDlg(QWidget* parent = nullptr);
    ~CAlbumLayoutDlg() override;

    // 1 (OK), 2 (cancel) or 1013 (back to the previous page).
    bool OnInitDialog() override;
    bool IsNewAlbum() const { return m_bNewAlbum; }

    // Creates (create) or renames the album file and writes the settings into its header and layout
    // record; 1 on success, 0 after a message. A new album is written into a temporary file beside its
    // final name; FinishNewAlbum puts it in place, DiscardNewAlbum removes it.
    int ApplyToAlbum(BOOL create);
    int FinishNewAlbum();
    void DiscardNewAlbum();
    // The path the new album gets (album folder + name + ".vlb").
    QString NewAlbumPath() const;
    // The trimmed name as the album keeps it.
    QString AlbumName() const;

    // The template list: numbered files from 1 up to the first missing one, unnamed ones left out; the
    // entry named (ignoring case) is selected, else the first. The entry count.
    int FillLayoutList(const QString& select);
    void ShowLayoutPreview(int entry);
    // Checks the fields and goes on (button 1012) or applies (button 1015).
    void OnAccept(int button);

    QWidget* m_pPrevPage = nullptr;
    CAlbumFile* m_pAlbum;
    AlbumPageItems m_layout;
    CPaintAlbum* m_pPreview = nullptr;
    QLineEdit* m_pName = nullptr;
    QComboBox* m_pSize = nullptr;
    QComboBox* m_pQuality = nullptr;
    QZIconListBox* m_pLayouts = nullptr;
    QZColorButton* m_pColor = nullptr;
    QWidget* m_pSwatch = nullptr;
    QZPushButton* m_pBack = nullptr;
    QZPushButton* m_pNext = nullptr;
    QZPushButton* m_pOK = nullptr;
    QZPushButton* m_pCancel = nullptr;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void LoadAlbumSettings();
    void SaveWindowState();
    bool Refuse(const QString& message, QWidget* focus);

    bool m_bNewAlbum = false;
    bool m_bInitialised = false;
    bool m_bShown = false;
    QString m_newAlbumTemp; // the new album's file until it is put in place
};
