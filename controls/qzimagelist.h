#pragma once
// The kit's thumbnail grid. Every cell shows one image file: its thumbnail, optionally its file name,
// its 1-based position and a small counter spin box. A loader worker fills the thumbnails in the
// background from the folder's thumbnail cache or from the image files.

#include "qzbitmaplist.h"
#include "qzimagelistfile.h"
#include "thumbnailpool.h"
#include "wintypes.h"

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QSet>
#include <map>
#include <memory>
#include <vector>

class QMimeData;

// One item, as callers fill it to add and as they receive copies of it.
struct QZImageListItem
{
    int id = -1;        // AddItem: wanted index (negative or too large: append); GetSelectedItems: the index
    QString path;       // full path of the image file: the key in the cache and for FindItem
    short counter = 0;  // kept within the list's counter range
    int userValue = -1; // the caller's value (the main list: the photo's row), -1 for none
    std::shared_ptr<void> extra; // extra data owned by the item (and by its copies)
    BOOL selected = 0;
    char state = 0; // thumbnail: 0 not loaded, 1 loaded, 2 cached and waiting for the loader
};

class QZImageList : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit QZImageList(QWidget* parent = nullptr);
    ~QZImageList() override;

    // Window and look
    virtual BOOL Create(const QRect& rect, QWidget* parent, int id);
    int GetDlgCtrlID() const { return m_nID; }
    void SetListFont(const QString& face, int points, BOOL bold);
    void SetThumbnailSize(int width, int height);
    void SetItemMetrics(int marginX, int marginY, int cellWidth, int cellHeight);
    void SetBkColor(COLORREF colour);
    void SetShowFileName(BOOL show, BOOL redraw);
    void SetShowNumbers(BOOL show, BOOL redraw);
    void SetCounter(BOOL show, int minimum, int maximum, BOOL redraw);
    void SetSelZoom(float factor, BOOL redraw);
    void SetSelZoomSize(int width, int height, BOOL redraw);
    void SetSelectionMode(int mode);
    void SetScrollOrientation(int vertical);
    void SetRedraw(BOOL on);

    // Items
    int AddItem(QZImageListItem* item, const KitBitmap* thumb);
    int DeleteItem(int index, BOOL suspendWorker);
    void DeleteAllItems();
    void LoadFolder(const QString& folder, BOOL clear, const QString& cacheFile, BOOL readOnlyCache,
                    const QString& pattern = QString());
    int GetItemCount() const { return int(m_items.size()); }
    int GetItem(int index, QZImageListItem* out) const;
    int GetCurSel(QZImageListItem* out) const;
    int SetCurSel(int index, BOOL select, BOOL update = 1);
    // The current item (-1: none); ClearCurrentItem leaves no item current, the selection as it is.
    int CurrentItem() const { return m_nCurItem; }
    void ClearCurrentItem();
    int GetBitmap(int index, KitBitmap* out) const;
    int SetBitmap(int index, const KitBitmap& image);
    int FindItem(const QString& path) const;
    int GetSelectedCount() const;
    // Pointers to the selected items in display order, each item's id set to its index; valid until the items
    // change.
    int GetSelectedItems(QList<QZImageListItem*>* out);
    void SelectAll(BOOL select, BOOL update);
    int SwapItems(int index1, int index2, BOOL redraw);
    int MoveItemUp(int index);
    int MoveItemDown(int index);
    void Sort(int mode, BOOL redraw);
    void EnsureVisible(int index);

    // Layout
    void RecalcLayout(int index);
    void RedrawItem(int index, BOOL postPaint);
    int GetItemAtPos(int position) const;
    int GetItemPos(int index) const;
    BOOL GetItemRect(int index, QRect* out) const;
    BOOL GetCounterRect(int index, QRect* out) const;
    int HitTest(int x, int y, int* side = nullptr) const;

    // Loader
    int StartThread();
    void ExitWaitThread(BOOL restart);
    void SuspendLoadThread();
    void ResumeLoadThread();
    static BOOL IsMainThread();
    int GetThreadState() const { return m_threadState; }
    // Pictures the loader has queued or is decoding now; its finished ones may still wait for this thread.
    int LoaderBusy() const;

    // Holds the loader while it lives (a modal dialog, a change of many items): no thumbnail is
    // decoded for the list or stored into it until the last pause ends.
    class LoaderPause
    {
    public:
        explicit LoaderPause(QZImageList* list);
        ~LoaderPause();
        LoaderPause(const LoaderPause&) = delete;
        LoaderPause& operator=(const LoaderPause&) = delete;

    private:
        QPointer<QZImageList> m_list;
    };

    // The bytes of decoded thumbnails kept in memory (64 MB by default; 0: all of them). The others are
    // decoded again from the cache file or their encoded form when they are shown or asked for.
    void SetMemoryBudget(qint64 bytes);
    qint64 GetMemoryBudget() const;

    // Tells the owner that the selection changed as a whole (after a caller changed the items' flags).
    void NotifySelectionChanged();

    // The items are the list's: callers read them here and change them only through the list.
    const QZImageListItem& Item(int index) const; // index within 0..GetItemCount() - 1
    const std::vector<QZImageListItem>& Items() const { return m_items; } // item-index order
    // Sets one item's selected flag, or flips every item's; the cells are redrawn, the owner is not told.
    void SetItemSelected(int index, BOOL selected);
    void InvertSelection();
    // Replaces the extra data an item carries.
    void SetItemExtra(int index, std::shared_ptr<void> extra);
    // The loader makes the item's thumbnail again (its file changed).
    void ReloadThumbnail(int index);

    // What the layout shows: the first visible display position, the whole rows and columns on a page and
    // the size of a cell.
    int FirstVisible() const { return m_nFirstVisible; }
    int VisibleRows() const { return m_nVisibleRows; }
    int VisibleCols() const { return m_nVisibleCols; }
    QSize CellSize() const { return QSize(m_nCellWidth, m_nCellHeight); }
    // The thumbnails in memory, and the pictures shown while one loads or when it cannot be read.
    const QZBitmapList& Thumbnails() const { return m_thumbs; }
    const KitBitmap& Placeholder() const { return m_placeholder; }
    const KitBitmap& DamagedMark() const { return m_damaged; }
    // The key of a path in the list's caches (case folded).
    static QString PathKey(const QString& path);

    // The files of the items, as a drag carries them, marked as this program's own drag.
    static QMimeData* MakeDragData(const QList<QZImageListItem*>& items);

    // Overridable operations
    virtual void DrawItem(int index, QPainter* dc, const QRect& cell);
    virtual int StoreThumbnail(int index, KitBitmap* image);
    virtual void DrawCounter(int index, QPainter* dc, const QRect& box);
    virtual BOOL OnDropDone(Qt::DropAction effect, const QList<QZImageListItem*>& items);
    virtual BOOL DoDragDrop(const QList<QZImageListItem*>& items, Qt::DropActions allowed,
                            const QRect& startRect);
    virtual QSize GetCaptionSize() const;
    virtual int CompareItems(const QZImageListItem* a, const QZImageListItem* b);

signals:
    // Notifications to the owner, emitted from the event loop after the input is handled. Points are in the
    // list's viewport coordinates.
    void currentChanged(int index);            // UM_THUMB_SELCHANGE: the current item, -1 for all
    void activated(int index, QPoint point);   // UM_THUMB_DBLCLK: the item double-clicked, or -1
    void contextMenuRequested(QPoint point);   // UM_THUMB_RBUTTONDOWN
    void clicked(int index, QPoint point);     // UM_THUMB_CLICK
    void counterChanged(int index, int value); // UM_THUMB_COUNTER

protected:
    // The state subclasses reach directly to draw, cache and order their items; everyone else goes through
    // the operations and accessors above, so the order vectors, the selection and the cache stay in step.
    std::vector<QZImageListItem> m_items; // item-index order
    std::vector<int> m_order;             // display position -> item index
    QZBitmapList m_thumbs;

    // Cache
    QZImageListFile m_cache;
    bool m_bCacheInUse = false;
    // A cache of someone else's, opened read-only (a delivery medium's own): the thumbnails of the items
    // named in m_baseCurrent (path keys, their entries there being current) come from it, and m_cache
    // only holds the others.
    QZImageListFile m_baseCache;
    QSet<QString> m_baseCurrent;

    int m_nMarginX = 6, m_nMarginY = 6;
    int m_nFirstVisible = 0;
    COLORREF m_crFace = 0xFFFFFF;
    COLORREF m_crSelect = 0x0091FF;
    QFont m_font;
    BOOL m_bShowFileName = 1;
    int m_nCounterMin = 0;

    // Selection
    int m_nSelMode = 2;
    int m_nCurItem = -1, m_nAnchor = 0;
    int m_nPendingClick = -1; // a click on an already selected item, resolved at the button's release
    BOOL m_bDragEnabled = 0;
    int m_nPressedSide = 0; // the counter's: -1 minus, 0 none, +1 plus

private:
    std::vector<int> m_position; // item index -> display position
    KitBitmap m_placeholder;     // a thumbnail still loading
    KitBitmap m_damaged;         // a picture that cannot be read

    // Layout
    int m_nID = 0;
    int m_nCellWidth = 80, m_nCellHeight = 80;
    int m_nScrollDir = 1; // 1 vertical, 0 horizontal
    int m_nVisibleRows = 1, m_nVisibleCols = 1;
    int m_nContentRows = 0, m_nContentCols = 0;

    // Look
    COLORREF m_crBack = 0xE7E7E7;
    BOOL m_bShowNumbers = 0;
    BOOL m_bShowCounter = 0;
    int m_nCounterMax = 99;
    float m_fSelZoom = 1.0f;
    int m_nZoomWidth = 0, m_nZoomHeight = 0;

    // Thumbnails
    int m_nThumbWidth = 250, m_nThumbHeight = 225;
    unsigned m_nResizeFlags = 4;

    // Selection and the counter spin box
    int m_nPressItem = -1;
    QPoint m_ptPress;
    QList<QZImageListItem*> m_selection;
    int m_nPressedItem = -1, m_nRepeat = 0;

    BOOL m_bRedraw = 1;
    int m_nSortMode = 0;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    void OnScroll(int position);
    void OnTimer(int id);
    QRect CellRect(int position) const;
    QRect ZoomRect(int index, const QRect& cell) const;
    BOOL IsPositionVisible(int position) const;
    void SelectRowRange(int first, int last);
    int firstScreenItemCount() const;
    // Where an item's stored thumbnail is: the base cache when it holds the item's current entry, else
    // the list's own cache when it is open. The entry, or -1 (*cache then null).
    int CachedEntry(const QString& path, QZImageListFile** cache);

private slots:
    void drainDeliveries();

private:
    void feedLoader();
    int nearItemCount() const;
    void prefetchAround();
    QImage reloadThumbnail(int index) const;
    void scheduleFeed();
    void restartScan(bool reprioritise);
    void storeDelivery(ThumbnailResult& result);
    void updateCacheEntry(int index, const KitBitmap& image);
    void reportCacheProblems();
    void moveItemUp(int index);
    void sortOrder();
    void markPathIndexDirty();
    void setFirstVisible(int first);
    void keepZoomedCurrentInView();

    // The loader. Workers of the program's thumbnail pool decode copies of (path, cached bytes, box);
    // every item, the thumbnails and the cache file belong to this (the user-interface) thread alone.
    std::shared_ptr<CThumbnailClient> m_loader;
    int m_threadState = 0; // 0 none, 1 loading, 2 rescan requested, -1 stopping
    int m_suspendDepth = 0;
    int m_scanFrom = 0; // display position where the search for the next item goes on
    int m_scanned = 0;  // positions searched since the search began anew
    quint64 m_nextTicket = 1;
    std::map<quint64, QString> m_outstanding;   // jobs submitted and not yet stored: ticket -> path key
    std::map<quint64, ThumbnailResult> m_ready; // results waiting for an earlier ticket
    QSet<QString> m_pending;                    // the path keys of the outstanding jobs
    bool m_settingScrollBar = false;            // the layout sets the bar: its moves are no scrolling
    bool m_feedPosted = false;
    bool m_draining = false;
    bool m_cacheProblemShown = false; // one message per opened cache
    QString m_encodedFor; // the picture whose cache bytes the last delivery carried, and the bytes
    qint64 m_encodedKey = 0;
    QByteArray m_encoded;
    quint64 m_generation = 0; // changes whenever item indices shift
    QSet<QString> m_failed;   // case-folded paths that failed to load
    mutable QHash<QString, int> m_pathIndex;
    mutable bool m_pathIndexValid = false;
    QBasicTimer m_counterTimer;
};
