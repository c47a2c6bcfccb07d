#pragma once
// The album viewer's main window: the open album as a book (the cover, then two pages side by side) with
// page buttons, a page slider, zoom buttons and printing. Nothing is edited or written.

#include "modaldialog.h"
#include <QPixmap>
#include <memory>

class CAlbumFile;
class CPrintCtrl;
class CPaintAlbum;
class CSpreadWnd;
class QLabel;
class QZAnchorLayout;
class QZIconButton;
class QZProgressCtrl;
class QZSizeGrip;
class QZSliderCtrl;
class QZToolButton;

namespace ViewCmd {
constexpr int ZoomIn = 1003;
constexpr int ZoomOut = 1026;
constexpr int ZoomFit = 1041;
constexpr int NextPage = 1019;
constexpr int PrevPage = 1020;
constexpr int Print = 1015;
constexpr int Slider = 1014;
constexpr int Progress = 1140;
constexpr int PageCountLabel = 1144;
constexpr int CurrentPageLabel = 1016;
} // namespace ViewCmd

class CAlbumViewDlg : public CModalDialog
{
    Q_OBJECT
public:
    static constexpr int MinWidth = 640;
    static constexpr int MinHeight = 480;

    explicit CAlbumViewDlg(QWidget* parent = nullptr);
    ~CAlbumViewDlg() override;

    // Sets the window up and runs it; 2 (cancel) when it is closed.
    // Sets the window up and shows the cover; tests call it to drive a window they show.
    bool OnInitDialog() override;
    bool OnCommand(int id);
    bool IsCommandEnabled(int id) const;
    // Shows the spread that holds page a (0: the cover); a page beyond the album is ignored.
    void ShowSpread(int page);

    int CurrentSpread() const { return m_nSpread; }
    int ZoomStep() const { return m_nZoomStep; }
    CPaintAlbum* LeftPage() const { return m_pLeft; }
    CPaintAlbum* RightPage() const { return m_pRight; }
    CSpreadWnd* Book() const { return m_pBook; }
    QZSliderCtrl* Slider() const { return m_pSlider; }
    QZProgressCtrl* Progress() const { return m_pProgress; }
    // The hidden print control 1212 that printing goes through.
    CPrintCtrl* PrintCtrl();
    QString PageCountText() const;
    QString CurrentPageText() const;

signals:
    // A spread has been shown and painted.
    void spreadShown(int spread);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    // The wheel over the book and the slider turns spreads.
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void PlaceBook();
    void ApplyZoomStep(int step);
    void FitZoom();
    int ShownPercent() const;
    void DecodeForZoom();
    void AddCoverTexts();
    void UpdateLabels();
    void OnPrint();

    CAlbumFile* m_pAlbum;
    int m_nSpread = -1;
    int m_nWheelPending = 0; // wheel turns short of a notch
    int m_nZoomStep = 0;
    int m_nPageCount = 0;
    bool m_bInitialised = false;
    bool m_bSliderSync = false;
    CSpreadWnd* m_pBook = nullptr;
    CPaintAlbum* m_pLeft = nullptr;
    CPaintAlbum* m_pRight = nullptr;
    QZSliderCtrl* m_pSlider = nullptr;
    QZProgressCtrl* m_pProgress = nullptr;
    CPrintCtrl* m_pPrintCtrl = nullptr;
    QZIconButton* m_pFitButton = nullptr;
    QZToolButton* m_pNextButton = nullptr;
    QZToolButton* m_pPrevButton = nullptr;
    QZToolButton* m_pPrintButton = nullptr;
    QLabel* m_pPageCount = nullptr;
    QLabel* m_pCurrentPage = nullptr;
    QZSizeGrip* m_pSizeGrip = nullptr;
    std::unique_ptr<QZAnchorLayout> m_pAnchors;
    QPixmap m_iconPrev;
    QPixmap m_iconNext;
};
