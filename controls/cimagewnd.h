#pragma once
// A child window that shows one picture: zoomed with scrolling (mouse drag or held arrow keys) or fitted
// into the window, optionally with a crop rectangle whose eight handles the user drags. Scrolling and the
// end of a drag are told through the signals scrolled and dragDone.

#include "imaging/imaging.h"
#include "wintypes.h"

#include <QBasicTimer>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <array>
#include <memory>

// The crop rectangle in client coordinates and its handles.
class CImageTracker
{
public:
    enum Hit
    {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight,
        hitBottomRight,
        hitBottomLeft,
        hitTop,
        hitRight,
        hitBottom,
        hitLeft,
        hitMiddle
    };
    // The handle or the inside under the point.
    int HitTest(QPoint pt) const;
    // The rectangle after dragging `hit` by `delta` from `start` (normalised).
    static QRect Track(const QRect& start, int hit, QPoint delta);
    QRect HandleRect(int handle) const;

    QRect m_rect;
    static constexpr int kHandleSize = 6;
};

class CImageWnd : public QWidget
{
    Q_OBJECT
public:
    explicit CImageWnd(QWidget* parent = nullptr);
    ~CImageWnd() override;

    virtual bool Create(const QString& name, unsigned style, const QRect& rect, QWidget* parent, int id);
    bool CreateWithBitmap(KitBitmap* bitmap, const QString& name, unsigned style, const QRect& rect,
                          QWidget* parent, int id);

    // Loads a picture file the window owns; 1 or more on success, else the imaging code, with the message
    // text and the path written to errorText when given.
    int LoadImageFile(const QString& path, int bitsPerPixel, QString* errorText);
    // Shows the caller's bitmap (never freed by the window); null clears the window.
    void SetBitmap(KitBitmap* bitmap, BOOL repaint);
    void SetZoom(int percent, BOOL repaint);
    void SetViewMode(int mode, BOOL repaint);
    void SetDisplayMode(int mode);
    void ShowCropRect(BOOL show);
    void ResetCropRect();
    void GetImageRect(QRect* out, const QRect& client) const;
    BOOL GetCropRect(QRect* out) const;
    void ClientToImage(QRect* inout) const;

    // The message text for a failed load (code and path).
    static QString LoadErrorText(int code, const QString& path);
    const KitBitmap* Bitmap() const { return m_pBitmap; }

    // The picture shown: the window's own (m_ownedBitmap, from LoadImageFile) or, with m_bExternal, a
    // caller's that the window never frees.
    KitBitmap* m_pBitmap = nullptr;
    BOOL m_bExternal = 0;
    int m_nZoom = 100;
    int m_nViewMode = 0;
    int m_nScrollX = 0, m_nScrollY = 0;
    int m_nOriginX = 0, m_nOriginY = 0;
    int m_nZoomedW = 0, m_nZoomedH = 0;
    COLORREF m_clrBack = 0;
    BOOL m_bCropShown = 0;
    CImageTracker m_tracker;
    int m_nAntsPhase = 0;
    BOOL m_bAltPaint = 0;
    BOOL m_bFastPaint = 0;
    qint64 m_dwRestoreTime = 0;
    int m_nDisplayMode = 2;
    BOOL m_bFitEnlarge = 1;
    BOOL m_bDragScroll = 0;
    QPoint m_ptDragStart, m_ptScrollStart;

    // One step of scrolling by an arrow key: true when the position changed.
    bool KeyScrollStep(int key, bool shift);
    // What the 60 ms timer does while the window has the focus: one step for the first of Left, Right,
    // Up, Down that is held down (in that order), 80 pixels with Shift held. True when it scrolled.
    bool ScrollHeldKeys();
    // The arrow key the next step follows, 0 when none is held.
    int HeldScrollKey() const;

signals:
    // UM_IMAGE_SCROLLED: the new scroll position; the buttons and modifiers of a drag (none for keys).
    void scrolled(QPoint scroll, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    // UM_IMAGE_DRAGDONE: the left button came up over a scrollable picture, with the buttons still down
    // and the modifiers.
    void dragDone(QPoint scroll, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    void FreeBitmap();
    void ClampScroll();
    bool Scrollable() const;
    void UpdateCursor();

    std::unique_ptr<KitBitmap> m_ownedBitmap;
    QBasicTimer m_antsTimer;   // 350 ms: display-mode restore and the moving crop frame
    QBasicTimer m_scrollTimer; // 60 ms: held arrow keys
    // Held arrow keys: Left, Right, Up, Down.
    std::array<bool, 4> m_heldArrows{};
    bool m_bShiftHeld = false;
    int m_nTrackHit = CImageTracker::hitNothing;
    QRect m_rcTrackStart;
    QPoint m_ptTrackStart;
};
