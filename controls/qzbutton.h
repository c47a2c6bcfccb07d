#pragma once
// The base of the kit's owner-drawn buttons: hover tracking, the click protocol towards the parent
// (a QZCommandEvent with the button's id and BN_CLICKED), Enter as a click, and off-screen painting.

#include "qzcommand.h"
#include "qzskinbitmap.h"
#include "wintypes.h"

#include <QAbstractButton>
#include <QFont>
#include <QPixmap>
#include <QPointer>

// Item-state bits handed to DrawItem.
constexpr unsigned ODS_SELECTED = 0x0001;
constexpr unsigned ODS_DISABLED = 0x0004;
constexpr unsigned ODS_FOCUS = 0x0010;
// Mouse-button flags of the mouse handlers.
constexpr unsigned MK_LBUTTON = 0x0001;
constexpr unsigned MK_RBUTTON = 0x0002;
constexpr unsigned MK_SHIFT = 0x0004;
constexpr unsigned MK_CONTROL = 0x0008;
constexpr unsigned MK_MBUTTON = 0x0010;
// The MK_ button bits of the buttons held.
unsigned MouseButtonFlags(Qt::MouseButtons buttons);
// Window styles a creation call may carry.
constexpr unsigned WS_DISABLED = 0x08000000;

class QZButton : public QAbstractButton
{
    Q_OBJECT
public:
    enum Kind
    {
        KindBase = -1,
        KindPush = 0,
        KindIcon = 1,
        KindOption = 3,
        KindCheck = 4,
        KindTool = 5
    };

    explicit QZButton(QWidget* parent = nullptr);
    ~QZButton() override;

    // Creates the button as a child of `parent` at `rect` with the control id `id`. A background still at the
    // parent-pixel marker takes the colour of the parent's pixel under the rectangle's top-left corner.
    bool Create(QZSkinBitmap* skin, const QString& caption, unsigned style, const QRect& rect,
                QWidget* parent, int id);
    // For a button placed by its owner: a style of 0 or more replaces the look; `rect` (in the button's own
    // coordinates) becomes its geometry when given.
    void AttachSkin(QZSkinBitmap* skin, QRect* rect, int style);

    void EnableButton(BOOL enable);
    void SetTextColor(COLORREF color);
    void SetSkinStyle(int style);
    void SetIconPos(int pos);
    void SetBkColor(COLORREF color);
    void SetButtonFont(int points, const QString& face, BOOL bold);
    // Loads the named icon from the program's resources (":/icons/<name>.png" or .svg, or a resource path)
    // at cx x cy; returns false and leaves the button without an icon when it is missing.
    bool LoadIcon(const QString& name, int cx, int cy, int pos);
    // Re-evaluates hover at `pt`, or at the cursor when null (after a popup menu closes).
    void PostMouseMove(const QPoint* pt);
    void Redraw(BOOL erase);

    virtual void OnHoverChanged(BOOL hover);
    // Paints the face for the item state (ODS_* bits) into `dc`, whose origin is the button's.
    virtual void DrawItem(QPainter& dc, const QRect& item, unsigned state);
    unsigned ItemState() const;

    QRect m_rcClient;
    QZSkinBitmap* m_pSkin = nullptr;
    const QImage* m_hSkinDC = nullptr;
    QPoint m_ptCenter;
    QSize m_szWindow;
    QFont m_font;
    QPixmap m_hIcon;
    QSize m_szIcon;
    int m_nIconPos = 0;
    COLORREF m_clrBack = 0x1000001;
    BOOL m_bPressed = 0;
    BOOL m_bHover = 0;
    int m_nStyle = 4;
    COLORREF m_clrText = 0;
    int m_nKind = KindBase;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    virtual void OnMouseMove(unsigned flags, QPoint pt);
    virtual void OnLButtonDown(unsigned flags, QPoint pt);
    virtual void OnLButtonUp(unsigned flags, QPoint pt);
    virtual void OnOtherButtonDown(unsigned flags, QPoint pt);
    virtual void OnOtherButtonUp(unsigned flags, QPoint pt);
    // The click the system reports itself: the space bar, a mnemonic, click().
    virtual void OnSystemClick();
    // Whether Enter on the focused button clicks it (push, icon, tool and menu buttons).
    virtual bool ClicksOnEnter() const { return true; }
    // The press that a drag back into the button repeats: focus, pushed look, m_bPressed.
    void PressAgain(QPoint pt);

    // Posts BN_CLICKED with the button's id to the parent.
    void PostClick(QWidget* source);
    bool TopLevelEnabled() const;
    bool CursorInWindow() const;
    bool InClient(QPoint pt) const;
    void RecalcClient();
    COLORREF BackColor() const;
    // Caption at (x, y), clipped to the item's right and bottom; greyed when disabled.
    void DrawCaption(QPainter& dc, int x, int y, const QRect& item, const QString& text, bool disabled) const;
    void DrawIconAt(QPainter& dc, int x, int y, bool disabled) const;

    // Check and option boxes: the shared skin attachment (at least 15 x 15; the default look 4 becomes 1;
    // a style of -1 keeps the look) and the shared painting.
    void AttachBoxSkin(QZSkinBitmap* skin, int style);
    void DrawBoxItem(QPainter& dc, const QRect& item, unsigned state, bool checked);

    bool m_bCapture = false;
    bool m_bSystemClick = false;   // inside the handling of a click Qt reported
    bool m_bEmittingClick = false; // inside our own clicked() of a mouse or Enter click

private:
    // The window whose blocking by a modal window takes the hover look away (watched while hovered).
    QPointer<QWidget> m_hoverWindow;
};

// Where a check or option box and its caption stand in an item, by the box position (0 left, 1 right,
// 2 above, 3 and 4 below the caption).
void BoxLayout(bool option, int iconPos, QSize item, QSize text, QPoint& box, QPoint& caption);

// The skin cell of a check or option box (column 0 option, 15 check).
QPoint BoxSkinSource(bool option, bool checked, bool disabled, int style);

// The colour of `parent`'s pixel at `pt` (the system button face when it cannot be read).
COLORREF ParentPixel(QWidget* parent, QPoint pt);
