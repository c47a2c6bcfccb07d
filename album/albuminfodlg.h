#pragma once
// The album's project information page: the 13 cover items of the album header in one grid with the
// item master's marks and descriptions and a check per row that says whether the item is printed on the
// cover. As the new-album wizard's last page it fills from the chosen project and creates the album
// through the settings page; in properties mode it edits the open album's header.

#include "imemode.h"
#include "itemmaster.h"

#include "modaldialog.h"
#include <array>
#include <memory>

class CAlbumFile;
class CAlbumLayoutDlg;
class CProjectStore;
class QLabel;
class QZGridCtrl;
class QZGridKeyHelper;
class QZPushButton;

class CAlbumInfoDlg : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int IDD = 104;
    static constexpr int kBackResult = 1013;
    static constexpr int kMarkCol = 0;
    static constexpr int kNameCol = 1;
    static constexpr int kCoverCol = 2;
    static constexpr int kValueCol = 3;

    explicit CAlbumInfoDlg(QWidget* parent = nullptr);
    ~CAlbumInfoDlg() override;

    // 1 (OK), 2 (cancel) or 1013 (back, the close box, or the item master unreadable).
    // False (with the result to end with) when the item master cannot be read.
    bool OnInitDialog() override;
    bool OnInitDialog(int* result);
    // Checks, creates the album in new-album mode and stores the header; true when the dialog ended.
    bool OnOK();
    // Turns the cover check of a row.
    void ToggleCover(int row);
    bool CoverShown(int row) const;

    CAlbumLayoutDlg* m_pPrevPage = nullptr;
    int m_nMode = 1; // 1 new album, 0 properties
    CAlbumFile* m_pAlbum;
    CProjectStore* m_pStore;
    QList<_ITEMROW> m_rows;
    QZGridCtrl* m_grid = nullptr;
    QZPushButton* m_back = nullptr;
    QZPushButton* m_ok = nullptr;
    QZPushButton* m_cancel = nullptr;
    std::array<QLabel*, 4> m_description{};
    QString m_caption;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void OnEndModal(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowDescription(int row);
    void SetCover(int row, bool shown);

    std::unique_ptr<QZGridKeyHelper> m_keys;
    CImeMode m_ime;
};
