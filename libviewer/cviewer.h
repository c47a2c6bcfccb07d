#pragma once
// The image viewer: a resizable window that shows one picture of the caller's list at a time, pages through
// the list, zooms through thirteen steps or fits the picture into the window. The caller fills m_FileList,
// m_nCurrent and m_pOwnerWnd and runs DoModal. A JPEG is decoded at the smallest scale that fills the view
// and the next picture is decoded in the background, so at most two decoded pictures are held.

#include "imaging/imaging.h"

#include "modaldialog.h"
#include <QFuture>
#include <QStringList>

class CImageWnd;
class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QZImageList;
class QZToolButton;

// One picture as the viewer loads it.
struct ViewerPicture
{
    int index = -1;
    int result = 0;   // the imaging result; below 1 is the failure code
    int scale = 1;    // decoded at 1/scale of its size
    QSize fullSize;   // the file's own size
    KitBitmap bitmap; // transparent parts filled black
    KitFileInfo info; // zero-filled after a failure
    QSize area;       // what the view was when the scale was chosen
    bool fit = false;
    int zoomPercent = 100;
};

class CViewer : public CModalDialog
{
    Q_OBJECT
public:
    // Command numbers of the viewer's buttons, menu and keys.
    static constexpr int ID_LEFT = 32774;
    static constexpr int ID_RIGHT = 32775;
    static constexpr int ID_ZOOMUP = 32777;
    static constexpr int ID_ZOOMDOWN = 32778;
    static constexpr int ID_ZOOM = 32779;
    static constexpr int ID_CLOSE = 32780;
    static constexpr int ID_MOVETOP = 32781;
    static constexpr int ID_MOVELAST = 32783;
    static constexpr int ID_ZOOMFIT = 32784;
    static constexpr int IDC_IMAGE = 50;

    explicit CViewer(QWidget* parent = nullptr);
    ~CViewer() override;

    // 0 when closed by the close command, 2 through the window's close box.
    // Shows the list's pictures in display order from its focused one, then gives the list the focus
    // back; nothing without a focused item.
    static void ShowList(QZImageList* list, QWidget* owner);
    bool OnInitDialog() override;

    void DispImage(int index, int flag);
    void ImageResize();
    void GetDispSize(QRect& out) const;
    void SetFitSize();
    void FormResize();
    bool IsFitMode() const;

    void OnLeft();
    void OnRight();
    void OnZoomup();
    void OnZoomdown();
    void OnZoom();
    void OnClose();
    void OnMovetop();
    void OnMovelast();
    void OnZoomfit();
    // Runs the command of a menu item, button or key.
    bool OnCommand(int id);

    // Loads one picture as the viewer shows it (any thread).
    static ViewerPicture LoadPicture(const QString& path, int index, QSize area, bool fit, int zoomPercent);
    // Waits for the background decode (benchmarks and tests).
    void WaitForPrefetch();
    int PrefetchedIndex() const { return m_prefetchIndex; }
    // Off: every picture is decoded when it is shown (for measuring).
    bool m_bPrefetch = true;

    int m_nZoomShown = -1;
    int m_nZoom = 0;
    QMenu* m_menu = nullptr;
    QAction* m_actFit = nullptr;
    int m_bKeepCursor = 0;
    QPoint m_ptCursor;
    QStringList m_FileList;
    QStatusBar* m_wndStatus = nullptr;
    QLabel* m_statusPanes[4] = {};
    int m_nCurrent = 0;
    CImageWnd* m_wndImage = nullptr;
    KitBitmap m_bitmap;
    KitFileInfo m_fileInfo;
    QSize m_fullSize; // the shown picture's own size (64 x 64 for the placeholder)
    int m_nScale = 1; // m_bitmap is 1/m_nScale of m_fullSize
    QWidget* m_pOwnerWnd = nullptr;
    QZToolButton* m_btnLeft = nullptr;
    QZToolButton* m_btnRight = nullptr;
    QZToolButton* m_btnZoomUp = nullptr;
    QZToolButton* m_btnZoomDown = nullptr;
    QZToolButton* m_btnZoom = nullptr;
    QZToolButton* m_btnClose = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;
    // The window's close box ends with 2.

private:
    void RememberCursor();
    void LayoutChildren();
    void ShowPicture(ViewerPicture picture);
    void StartPrefetch(int index);
    ViewerPicture TakePrefetch(int index, QSize area, bool fit, int zoomPercent);
    int CommandForKey(const QKeyEvent* event) const;
    void PopupMenu(QPoint globalPos);
    void UpdateStatus(int index);

    int m_nDirection = 1; // +1 paging forwards, -1 backwards: which neighbour to decode ahead
    QFuture<ViewerPicture> m_prefetch;
    int m_prefetchIndex = -1;
    // The memory of the pictures paged past serves the next ones and goes back when the viewer closes.
    KitKeepPictureBuffers m_keepBuffers;
};
