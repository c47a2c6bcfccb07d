#pragma once
// The project shelf: one row of project folders drawn as the spines of ring binders standing on a
// shelf (colour tab, order year, name and place written vertically, project number, start date).
// The row scrolls by columns; the user picks binders with the mouse or the keyboard, and the shelf
// reports to its owner through signals emitted from the event loop.

#include "imaging/imaging.h"
#include "qzbitmaplist.h"
#include "qzimagelist.h"
#include "tovikinfo.h"
#include "wintypes.h"

#include <QAbstractScrollArea>
#include <QPoint>
#include <vector>

// One project on the shelf.
struct FileImageListItem
{
    int index = -1;  // InsertItem: the position to insert at, -1 = append; GetSelectedItems: the item's index
    QString path;    // the project folder
    _TOVIKINFO info; // what the spine shows
    int selected = 0; // non-zero when selected
    int reserved = 0;
};

class CFileImageList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    enum SelMode
    {
        SelNone = 0,
        SelSingle = 1,
        SelMultiple = 2,
        SelAdditive = 3
    };

    explicit CFileImageList(QWidget* parent = nullptr);
    ~CFileImageList() override;

    // Places the shelf in parent with the control id; the list font "MS UI Gothic" 9 points. 1.
    virtual BOOL Create(unsigned exStyle, unsigned style, const QRect& rect, QWidget* parent, int id);
    int CtrlId() const { return m_nCtrlId; }

    void SetListFont(const QString& face, int points, BOOL bold);
    void SetBkColor(COLORREF color);
    void SetItemMetrics(int gap, int topMargin, int itemWidth, int itemHeight);

    // Inserts at the record's index when valid, else appends; picture null takes the placeholder.
    // Virtual so that a shelf keeping more per item stays in step.
    virtual int InsertItem(const FileImageListItem* item, const KitBitmap* picture = nullptr);
    virtual int DeleteItem(int index);
    virtual void DeleteAllItems();
    int GetItemCount() const { return int(m_items.size()); }
    int GetItem(int index, FileImageListItem* out) const;
    int SetCurSel(int index, BOOL select);
    int CurrentItem() const { return m_nCurrent; } // -1: none
    void SetRedraw(BOOL on);
    int GetItemAtPos(int pos) const;
    int GetPosOfItem(int item) const;
    BOOL GetItemRect(int item, QRect* out) const;
    void RedrawItem(int item, BOOL update);
    void EnsureVisible(int item);
    int GetSelectedCount() const;
    // Pointers to the selected records in item order (owned by the shelf until the next call).
    int GetSelectedItems(FileImageListItem*** out);
    void SelectAll(BOOL select, BOOL update);
    int HitTest(int x, int y) const;
    void RecalcLayout(int redrawItem);

    virtual void DrawItem(int item, QPainter* dc, const QRect& rect);
    virtual BOOL OnDropDone(Qt::DropAction effect, FileImageListItem** items, int count);
    virtual int DoDragDrop(FileImageListItem** items, int count, Qt::DropActions effects,
                           const QRect& startRect);
    virtual int CompareItems(const FileImageListItem* a, const FileImageListItem* b) const;

protected:
    // The shelf's state, reached directly by subclasses; owners use the operations above.
    QZBitmapList m_thumbs; // one picture per item (not drawn on the spines)
    std::vector<FileImageListItem> m_items;
    std::vector<int> m_posOfItem;
    std::vector<int> m_itemAtPos;
    KitBitmap m_placeholder;
    QFont m_font;
    bool m_hasFont = false;
    QRect m_rcClient;
    int m_nSelMode = SelSingle;
    int m_nItemWidth = 52;
    int m_nItemHeight = 80;
    int m_nThumbWidth = 250;
    int m_nThumbHeight = 225;
    int m_nTopMargin = 12;
    int m_nGap = 2;
    COLORREF m_clrBack = 0xE7E7E7;
    COLORREF m_clrItem = 0xFFFFFF;
    COLORREF m_clrMark = 0x0091FF;
    BOOL m_bOrderDirty = 0;
    int m_nSortKey = 0;
    BOOL m_bShowNumbers = 0;
    int m_nPending = -1;
    int m_nDownItem = -1;
    BOOL m_bDragEnabled = 0;
    QPoint m_ptDown;
    int m_nFirst = 0;
    int m_nCount = 0;
    int m_nColumns = 0;
    BOOL m_bRedraw = 1;
    int m_nCurrent = -1;
    int m_nAnchor = 0;

signals:
    // Notifications to the owner, emitted from the event loop after the input is handled; points in the
    // viewport's coordinates.
    void currentChanged(int index);                // UM_THUMB_SELCHANGE: the current item, -1 for all
    void activated(int index, QPoint point);       // UM_THUMB_DBLCLK: the item double-clicked, or -1
    void contextMenuRequested(QPoint point);       // UM_THUMB_RBUTTONDOWN
    void clicked(int index, QPoint point);         // UM_THUMB_CLICK
    void keyPressed(int virtualKey, int keyFlags); // UM_THUMB_KEYDOWN

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    bool ValidItem(int index) const { return index >= 0 && index < int(m_items.size()); }
    QRect WidenedRect(const QRect& rect) const;
    QRect CellRect(int column) const;
    void DeselectAll();
    void InvalidateItem(int item);
    void OnKeyDown(int virtualKey, int flags, Qt::KeyboardModifiers modifiers);
    void ScrollTo(int first);

    int m_nCtrlId = 0;
    std::vector<FileImageListItem*> m_selArray;
};
