#pragma once
// The panorama maker's second page: the photos as tiles side by side; the user slides them until
// neighbours overlap where their contents match, then the joined picture is rendered at full size.

#include "dialogbackground.h"
#include "imaging/imaging.h"

#include <QDialog>
#include <QStringList>

class CPanoramaJoinView;
class QZPushButton;

class CPanoramaJoinDlg : public QDialog
{
    Q_OBJECT
public:
    static constexpr int kBack = 1013;
    static constexpr int IDC_VIEW = 4101;

    explicit CPanoramaJoinDlg(QWidget* parent = nullptr);
    ~CPanoramaJoinDlg() override;

    int DoModal();
    // Lays the photos out as tiles (first showing, and again after coming back from the first page).
    void LayoutTiles();
    // Renders the joined picture at full size and trims it to the photos; false after the message.
    bool RenderJoined(KitBitmap* out);
    void OnNext();
    void OnBack();

    QStringList m_paths;
    int m_nPhotoWidth = 0;
    int m_nPhotoHeight = 0;
    int m_nTileWidth = 0;
    int m_nTileHeight = 0;
    QWidget* m_pPrev = nullptr;
    QString m_szOutPath;
    CPanoramaJoinView* m_view = nullptr;
    QZPushButton* m_btnNext = nullptr;
    QZPushButton* m_btnBack = nullptr;
    QZPushButton* m_btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void LayoutControls();
    DialogBackground m_background;
    bool m_bShown = false;
};
