#pragma once
// A draggable bar between controls of a dialog: a vertical bar moves left and right, a horizontal one up
// and down; the controls registered on either side keep their distances to the bar. A drag shows a moving
// frame and is applied on release, then told by the signal moved; a press of the bar's close button is
// told by closeClicked.

#include "wintypes.h"

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>
#include <vector>

class QRubberBand;

// Control flags: the side of the bar, and "move only".
constexpr int DLGSPLIT_ABOVE = 1;
constexpr int DLGSPLIT_LEFT = 2;
constexpr int DLGSPLIT_RIGHT = 4;
constexpr int DLGSPLIT_MOVEONLY = 0x10;

// The bar's small "x" button.
class QZDlgSplitterButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit QZDlgSplitterButton(QWidget* parent = nullptr);
    void DrawItem(QPainter& dc, const QRect& item, bool pressed, bool disabled) const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

class QZDlgSplitter : public QWidget
{
    Q_OBJECT
public:
    struct Control
    {
        QPointer<QWidget> control;
        int distanceX = 0;
        int distanceY = 0;
        int flags = 0;
    };

    explicit QZDlgSplitter(QWidget* parent = nullptr);
    ~QZDlgSplitter() override;

    // The close button on or off (both thicknesses 12, else 5); takes effect at the next SetWindow with
    // apply.
    void SetClose(BOOL on);
    // Places the bar between the neighbours (null: the parent's client edge) with the gaps.
    void SetWindow(QWidget* parent, QWidget* left, QWidget* right, QWidget* top, QWidget* bottom, int leftGap,
                   int rightGap, int topGap, int bottomGap, BOOL apply);
    // Registers a control on one side of the bar; a minimum size of 0 or more makes it a drag limit.
    int AddControl(QWidget* control, int flags, int minSize);
    void MoveControls(BOOL repaint);

    // The range the bar's leading edge may be dragged to, along its axis, in the parent's coordinates.
    void DragRange(int& low, int& high) const;

    BOOL m_bVertical = 1;
    COLORREF m_clrBar = 0x808080;

    static constexpr int kCloseButtonId = 4001;
    static constexpr int kCloseEnd = 14;

signals:
    // WM_NOTIFY code 1: a drag has ended and the registered controls are moved; the bar's control id.
    void moved(int id);
    // WM_NOTIFY code 2: the close button was pressed; the bar's control id.
    void closeClicked(int id);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    void DrawBar(QPoint pt);
    void ExitResize(QPoint pt, bool cancel);
    void OnCloseButton();

private:
    bool InCloseEnd(QPoint pt) const;
    QPoint Confine(QPoint pt) const;
    void PlaceCloseButton();

    bool m_bDragging = false;
    QRect m_rcStart;
    QRect m_rcLast;
    QPoint m_ptStart;
    BOOL m_bClose = 0;
    QPointer<QZDlgSplitterButton> m_closeButton;
    QPointer<QWidget> m_pParent;
    int m_nNearLimit = 0;
    int m_nFarLimit = 0;
    QPointer<QWidget> m_pNearControl;
    QPointer<QWidget> m_pFarControl;
    QPointer<QWidget> m_pTop;
    QPointer<QWidget> m_pBottom;
    int m_nVertThickness = 5;
    int m_nHorzThickness = 5;
    std::vector<Control> m_controls;
    QRubberBand* m_pFrame = nullptr;
};
