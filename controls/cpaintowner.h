#pragma once
// The composition canvas: a picture area of a fixed pixel size, zoomed with scroll bars or fitted into the
// window, with an ordered list of overlay objects (images and texts) that the user selects, moves with the
// mouse or the arrow keys, and resizes or turns with the tracker. MakeBitmap renders the composition at the
// picture's own size exactly as the screen shows it. Owners derive from it (album pages, the panorama join
// view) and override the five virtual operations.

#include "crotatetracker.h"
#include "imaging/imaging.h"
#include "winrect.h"
#include "wintypes.h"

#include <QBasicTimer>
#include <QFont>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <vector>

class QPainter;
class QScrollBar;

// One overlay object, held by value in the canvas.
struct PaintObject
{
    static constexpr int kindImage = 0;
    static constexpr int kindText = 1;
    static constexpr int kMaxTextLength = 503;
    static constexpr COLORREF kNoColour = 0xFFFFFFFF; // above 0xFFFFFF: none

    KitBitmap pDisplay;  // images: as painted (resized to the frame's side ratio and turned)
    KitBitmap pOriginal; // images: as added, never changed
    int nTag = 0;
    int nKind = kindImage;
    int nAngle = 0;
    BOOL bWholeHit = 1;
    BOOL bTransparent = 0;
    BOOL bPinned = 0;
    WinRect rc;     // bounding rectangle, picture coordinates
    QFont lf;       // texts: pixel size = height in picture pixels
    QString szText; // texts: at most kMaxTextLength characters
    COLORREF crText = 0;
    QPoint pts[4]; // corners, picture coordinates
    int nOwnerValue = 0;
    QVariant pOwnerData; // the owner's block; dropped with the object
    QString strSource;   // the owner's source file of an image
    float fBorderWidth = 0;
    int wCornerSize = 0;
    COLORREF crBack = 0;
    COLORREF crBorder = 0;
};

class CPaintOwner : public QWidget
{
    Q_OBJECT
public:
    explicit CPaintOwner(QWidget* parent = nullptr);
    ~CPaintOwner() override;

    // Objects (indexes are positions in m_objects).
    int AddImageFile(const QString& path, BOOL whole, const WinRect* rc, BOOL pinned, int tag);
    int AddImage(const KitBitmap& bitmap, BOOL whole, const WinRect* rc, BOOL transparent, BOOL pinned,
                 int tag);
    // The font's pixel size is its height in picture pixels; the text is cut at 503 characters.
    int AddText(const QString& text, COLORREF colour, QFont* lf, int tag);
    void RemoveObject(int index);
    void RemoveAllObjects();
    void ChangeZOrder(int index, BOOL toFront);
    static void CornersToRect(const QPoint pts[4], WinRect* out);
    // The angle at which the content is drawn and the corner where its own top-left corner lies.
    static int GetRotationOrigin(int angle, const QPoint pts[4], QPoint* origin);
    int HitTestObjects(int x, int y);
    void TrackerToObject(int index, BOOL redraw);
    void SyncTracker(int index, BOOL redraw);

    // View.
    void SetZoom(int percent, BOOL redraw);
    void SetViewMode(int mode);
    WinRect* GetDisplayRect(WinRect* out) const;
    void ClientToImage(int* x, int* y, int cx, int cy) const;
    void ImageToClient(int* x, int* y, int px, int py) const;
    void ImageToClientRect(WinRect* out, const WinRect* in) const;
    void Redraw(const WinRect* rc);
    // The client area less the scroll bars.
    const WinRect& ClientRect() const { return m_rcClient; }

    // Album pages.
    // The surround: a vertical gradient from colour to colour2 with solid bands (percent), or solid colour;
    // colour is also the background colour.
    void SetSurround(BOOL gradient, COLORREF colour, COLORREF colour2, int topPercent, int bottomPercent);
    // Corners clockwise from the top-left; CornersToRect is the inverse.
    static void RectToCorners(const WinRect* rc, QPoint pts[4]);
    static void CopyCorners(QPoint dst[4], const QPoint src[4]);
    // The owner's data block of an object (a copy); nothing for an index out of range.
    void SetObjectData(int index, const QByteArray& data);
    // The first bytes of the block (bytes < 0: all of it); false without an object or a block.
    BOOL GetObjectData(int index, QByteArray* out, int bytes) const;
    // The backing picture painted under the objects: a copy, resized to cx x cy when both are positive;
    // a null bitmap removes it.
    void SetBackImage(const KitBitmap* bitmap, int cx, int cy, BOOL tile, BOOL redraw);
    int FindObjectByTag(int tag) const;
    // Drawing off while a page is rebuilt; on repaints at once.
    void EnableDraw(BOOL on);
    // The corners of a width x height picture fitted into frame and turned by angle about the frame's
    // centre, shrunk so that the turned picture stays inside the frame.
    static void FitRotatedInFrame(QPoint out[4], int width, int height, const WinRect* frame, int angle);
    // FitRotatedInFrame for the bitmap, which is then reshaped to the corners' side ratio and turned; the
    // normalised angle.
    static int PlaceImageInFrame(QPoint out[4], const WinRect* frame, KitBitmap* bitmap, int angle,
                                 unsigned flags);

    // Renders the picture area at picture size; background < 0 takes m_crBack.
    BOOL MakeBitmap(KitBitmap* out, int quality, qint64 background);
    // The same rendering through a painter of the caller's (a printer page, scaled to its place).
    void RenderTo(QPainter* dc, int quality, qint64 background);

    // Rebuilds an image's display bitmap for its frame and angle (resize flags, rotation flags).
    void RebuildDisplay(PaintObject* obj, unsigned resizeFlags);
    // The original resized to the frame's side ratio and turned by the angle; corners it uncovers are
    // transparent.
    static KitBitmap MakeDisplayBitmap(const PaintObject& obj, unsigned resizeFlags);

    int m_nSelected = -1;
    WinRect m_rcClient;
    WinRect m_rcVisible;
    int m_nOffsetX = 0, m_nOffsetY = 0;
    int m_nZoom = 100;
    BOOL m_bDrawEnabled = 1;
    BOOL m_bTileBackdrop = 0;
    BOOL m_bTilePicture = 0;
    KitBitmap m_pBackdrop;
    KitBitmap m_pPicture;
    qint64 m_dwRestoreTime = 0;
    int m_nDisplayMode = 2;
    int m_nGradTop = 0, m_nGradBottom = 0;
    BOOL m_bGradient = 0;
    COLORREF m_crGradient = 0;
    std::vector<PaintObject> m_objects;
    CRotateTracker m_tracker;
    BOOL m_bSelShown = 0;
    BOOL m_bEditable = 1;
    int m_nImageStyle = 7;
    int m_nTextStyle = 4;
    COLORREF m_crBack = 0xFFFFFF;
    int m_nViewMode = 0;
    int m_nPicWidth = 0, m_nPicHeight = 0;
    BOOL m_bFastPaint = 0;
    BOOL m_bMoving = 0;
    QPoint m_ptsMoveStart[4];
    QPoint m_ptMoveStart;
    WinRect m_rcMoveStart;
    WinRect m_rcMoveLast;
    int m_nMoveIndex = -1;

signals:
    // A click selected another object (index) or cleared the selection (-1).
    void selChanged(int index);
    // The tracker resized or turned the object.
    void objectChanged(int index);

protected:
    virtual void DrawCanvas(QPainter* dc, int left, int top, int right, int bottom);
    virtual void DrawObject(QPainter* dc, PaintObject* obj, const WinRect* clip);
    virtual void OnObjectMoved(int index, int dx, int dy);
    virtual void FillBackground(QPainter* dc, qint64 colour);
    virtual void RenderObject(QPainter* dc, PaintObject* obj, int quality);

    // Draws every object, back to front, and then the selection's tracker unless an object is moving.
    void DrawObjectsAndTracker(QPainter* dc, const WinRect* clip);
    // Paints one object in picture coordinates (the painter maps them to its device).
    void PaintObjectContent(QPainter* dc, const PaintObject& obj, const KitBitmap& image) const;
    // The mapping from picture coordinates to client coordinates.
    QTransform PictureToClient() const;
    WinRect FitRect() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    bool event(QEvent* event) override;

    void OnLButtonDown(int x, int y);
    void OnKeyDown(int key, bool shift);
    // The tracker's cursor over the shown selection's frame and handles, else the window's own.
    void UpdateCursor(int x, int y);
    bool HasMovableSelection() const;

private:
    // Appends obj with its corners set from its rectangle; its index.
    int AppendObject(PaintObject obj);
    void InvalidateObject(const WinRect& pictureRect);
    void OnScrolled();
    void LayoutScrollBars(bool h, bool v);

    QScrollBar* m_hScroll = nullptr;
    QScrollBar* m_vScroll = nullptr;
    QBasicTimer m_restoreTimer;
    bool m_bSyncingBars = false;
};
