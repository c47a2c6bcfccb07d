#pragma once

#include <functional>
// The bottom bar: large buttons for import, correction, photo information, printing, delivery output and
// albums, four of them dropping down a pop-up of menu 163, and the progress bar in its bottom-right corner.
// Commands go to the host window; the album programs are started from the program folder.

#include "qzframedlg.h"

#include <QPointer>
#include <QStringList>

class QMenu;
class QZMenuButton;
class QZImageList;
class QZProgressCtrl;
class QZToolButton;

class CFrameDown : public QZFrameDlg
{
    Q_OBJECT
public:
    explicit CFrameDown(QWidget* parent = nullptr);

    // The bar under `parent` at `rect`; commands go to `notify` (the host window).
    bool Create(QZSkinBitmap* skin, int unused, const QRect& rect, QWidget* parent, QWidget* notify);
    void OnInitialUpdate();

    // Starts a program of the program folder; false when its file is missing.
    static bool StartProgram(const QString& programDir, const QString& name);

    QZToolButton* m_btnOutput = nullptr;
    QZToolButton* m_btnInfo = nullptr;
    QZToolButton* m_btnMail = nullptr; // hidden; the frame's mail command presses it
    QZMenuButton* m_btnPrint = nullptr;
    QZMenuButton* m_btnCorrect = nullptr;
    QZMenuButton* m_btnAlbum = nullptr;
    QZMenuButton* m_btnImport = nullptr;
    QMenu* m_pBarMenu = nullptr;
    // Greys the buttons and popup items whose commands the frame cannot run; the album button shows only
    // when an album program is installed beside this one.
    void UpdateButtons(const std::function<bool(int)>& commandEnabled);
    // Whether the album viewer or editor command can start its program (it lies in the program folder).
    bool CanStartAlbumProgram(int id) const;
    QZProgressCtrl* m_wndProgress = nullptr;
    QPointer<QWidget> m_pNotifyWnd;
    QString m_programDir; // where the album programs are
    // The main photo list, whose chosen photos go by mail.
    QZImageList* m_pPhotoList = nullptr;
    // Runs the mail dialog for the files (the dialog unless a test replaces it).
    std::function<void(const QStringList&)> m_runMail;

    // The files mail takes from the list: the selected items in display order, else the current item.
    // Empty with the message to show when there is none.
    static QStringList MailFiles(QZImageList* list, QString* message);
    void OnMail();

    static constexpr int kFormId = 144;
    static constexpr int IDC_IMPORT = 1002;
    static constexpr int IDC_PRINT = 1003;
    static constexpr int IDC_ALBUM = 1004;
    static constexpr int IDC_MAIL = 1006;
    static constexpr int IDC_CORRECT = 1007;
    static constexpr int IDC_INFO = 1008;
    static constexpr int IDC_OUTPUT = 1009;
    static constexpr int kProgressId = 4101;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool OnCommand(int id);
};
