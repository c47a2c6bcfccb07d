#pragma once
// The panorama maker's second page: the photos as tiles side by side; the user slides them until
// neighbours overlap where their contents match, then the joined picture is rendered at full size.

#include "imaging/imaging.h"
#include "panoramapage.h"

#include <QStringList>

class CPanoramaJoinView;
class QZPushButton;

class CPanoramaJoinDlg : public CPanoramaPage
{
    Q_OBJECT
public:
    static constexpr int IDC_VIEW = 4101;

    explicit CPanoramaJoinDlg(QWidget* parent = nullptr);
    ~CPanoramaJoinDlg() override;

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
    CPanoramaJoinView* m_view = nullptr;
    QZPushButton* m_btnNext = nullptr;
    QZPushButton* m_btnBack = nullptr;
    QZPushButton* m_btnCancel = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void LayoutControls();
    bool m_bShown = false;
};
