/*
 * Turns Qt's events into the hover, pushed and click behaviour of a skinned button, and holds the
 * shared drawing of check and option boxes. The mouse events go to the On... handlers, which share
 * m_bCapture, m_bPressed and m_bHover; painting goes through DrawItem, which is empty here. Clicks
 * from the mouse, from Enter and from Qt itself meet in PostClick, which posts a command to the
 * parent and emits clicked(). Two flags, m_bSystemClick and m_bEmittingClick, keep each click from
 * being reported twice.
 */
#include "qzbutton.h"

#include "drawhelpers.h"
#include "kitpaint.h"
#include "qzmemdc.h"

#include <QApplication>
#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>

unsigned MouseButtonFlags(Qt::MouseButtons buttons)
{
    unsigned flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= MK_MBUTTON;
    return flags;
}

// Gives the colour the parent shows at pt, by rendering that one pixel; the button face colour
// stands in when there is no parent or pt lies outside it.
COLORREF ParentPixel(QWidget* parent, QPoint pt)
{
    if (!parent || !parent->rect().contains(pt))
        return KitPaint::ButtonFace();
    const QImage pixel = parent->grab(QRect(pt, QSize(1, 1))).toImage();
    return pixel.isNull() ? KitPaint::ButtonFace() : RefFromColor(pixel.pixelColor(0, 0));
}

QZButton::QZButton(QWidget* parent) : QAbstractButton(parent)
{
    // Without tracking, Qt sends move events only while a mouse button is held, and hovering would
    // go unnoticed.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then leaves the background unfilled before a paint, so the drawing code has to cover the
    // whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A click the button itself reports through clicked() is already posted.
        if (m_bEmittingClick)
            return;
        // Tells PostClick that clicked() has already gone out, so it only posts the command;
        // otherwise owners connected to the signal would hear the click twice.
        m_bSystemClick = true;
        OnSystemClick();
        m_bSystemClick = false;
    });
    RecalcClient();
}

QZButton::~QZButton() = default;

bool QZButton::Create(QZSkinBitmap* skin, const QString& caption, unsigned style, const QRect& rect,
                      QWidget* parent, int id)
{
    m_pSkin = skin;
    // This points into the skin object, so the skin has to outlive its use by the button.
    m_hSkinDC = skin ? &skin->m_hDC : nullptr;
    // Sampled before the button is placed and shown, so that the pixel is the parent's and not the
    // button's. The marker is replaced by a fixed colour, which does not follow later changes of
    // the parent.
    if (m_clrBack == KitPaint::kParentPixel)
        m_clrBack = ParentPixel(parent, rect.topLeft());
    m_bPressed = 0;
    setParent(parent);
    setGeometry(rect);
    setText(caption);
    SetDlgCtrlID(this, id);
    setEnabled(!(style & WS_DISABLED));
    RecalcClient();
    show();
    return true;
}

// A negative style keeps the present one, and a null rect keeps the geometry. The rect is in the
// button's own coordinates: one starting at (0, 0) resizes the button in place.
void QZButton::AttachSkin(QZSkinBitmap* skin, QRect* rect, int style)
{
    if (style >= 0)
        m_nStyle = style;
    m_pSkin = skin;
    m_hSkinDC = skin ? &skin->m_hDC : nullptr;
    if (rect)
        setGeometry(QRect(mapToParent(rect->topLeft()), rect->size()));
    RecalcClient();
    update();
}

void QZButton::EnableButton(BOOL enable)
{
    if (isEnabled() == bool(enable))
        return;
    setEnabled(enable);
    Redraw(false);
}

void QZButton::SetTextColor(COLORREF color)
{
    m_clrText = color;
    Redraw(false);
}

void QZButton::SetSkinStyle(int style)
{
    m_nStyle = style;
    Redraw(false);
}

void QZButton::SetIconPos(int pos)
{
    m_nIconPos = pos;
    Redraw(false);
}

void QZButton::SetBkColor(COLORREF color)
{
    m_clrBack = color;
    Redraw(false);
}

void QZButton::SetButtonFont(int points, const QString& face, BOOL bold)
{
    MakeFont(&m_font, face, points, bold, false);
    setFont(m_font);
    Redraw(false);
}

bool QZButton::LoadIcon(const QString& name, int cx, int cy, int pos)
{
    m_hIcon = LoadIconByName(name, cx, cy);
    m_szIcon = QSize(cx, cy);
    m_nIconPos = pos;
    return !m_hIcon.isNull();
}

void QZButton::PostMouseMove(const QPoint* pt)
{
    const QPoint at = pt ? *pt : mapFromGlobal(QCursor::pos());
    // Runs from the event loop after the present handler returns, and is dropped if the button is
    // destroyed before that. Flags of 0 mean no mouse button is held.
    QTimer::singleShot(0, this, [this, at] { OnMouseMove(0, at); });
}

void QZButton::Redraw(BOOL erase)
{
    Q_UNUSED(erase);
    update();
}

void QZButton::OnHoverChanged(BOOL hover)
{
    Q_UNUSED(hover);
}

void QZButton::DrawItem(QPainter& dc, const QRect& item, unsigned state)
{
    Q_UNUSED(dc);
    Q_UNUSED(item);
    Q_UNUSED(state);
}

unsigned QZButton::ItemState() const
{
    unsigned state = 0;
    if (isDown())
        state |= ODS_SELECTED;
    if (!isEnabled())
        state |= ODS_DISABLED;
    if (hasFocus())
        state |= ODS_FOCUS;
    return state;
}

void QZButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QZMemDC dc(&painter, rect());
    DrawItem(dc, rect(), ItemState());
}

void QZButton::resizeEvent(QResizeEvent* event)
{
    QAbstractButton::resizeEvent(event);
    m_szWindow = size();
    RecalcClient();
}

void QZButton::mouseMoveEvent(QMouseEvent* event)
{
    OnMouseMove(MouseButtonFlags(event->buttons()), event->position().toPoint());
    event->accept();
}

void QZButton::mousePressEvent(QMouseEvent* event)
{
    const unsigned flags = MouseButtonFlags(event->buttons());
    if (event->button() == Qt::LeftButton)
        OnLButtonDown(flags, event->position().toPoint());
    else
        OnOtherButtonDown(flags, event->position().toPoint());
    event->accept();
}

void QZButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt reports the second press of a quick pair as a double click, so it is passed on as a press
    // to make two fast clicks count as two.
    mousePressEvent(event);
}

void QZButton::mouseReleaseEvent(QMouseEvent* event)
{
    const unsigned flags = MouseButtonFlags(event->buttons());
    if (event->button() == Qt::LeftButton)
        OnLButtonUp(flags, event->position().toPoint());
    else
        OnOtherButtonUp(flags, event->position().toPoint());
    event->accept();
}

void QZButton::leaveEvent(QEvent* event)
{
    QAbstractButton::leaveEvent(event);
    // While a mouse button is held, Qt keeps sending moves to the pressed widget, and those handle
    // leaving. Otherwise (-1, -1), which InClient refuses at any size, stands for a pointer that
    // has gone.
    if (QApplication::mouseButtons() == Qt::NoButton)
        OnMouseMove(0, QPoint(-1, -1));
}

bool QZButton::eventFilter(QObject* watched, QEvent* event)
{
    // A dialog opened over the window takes the pointer without a leave event reaching the button, and
    // none comes when it closes: the hover state goes now, and when the dialog closes the face is painted
    // again where the pointer is then (the hover look follows the pointer at paint time).
    if (watched == m_hoverWindow && event->type() == QEvent::WindowBlocked && m_bHover) {
        OnMouseMove(0, QPoint(-1, -1));
    } else if (watched == m_hoverWindow && event->type() == QEvent::WindowUnblocked) {
        update();
        // A null point means the cursor's position now, so the hover look comes back only if the
        // pointer is over the button.
        PostMouseMove(nullptr);
    }
    return QAbstractButton::eventFilter(watched, event);
}

void QZButton::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // An ignored key event goes on to the parent widget, so a dialog can still act on Enter.
        // Other keys are left to QAbstractButton, whose clicks come back through the clicked()
        // connection.
        if (ClicksOnEnter()) {
            PostClick(this);
            event->accept();
        } else {
            event->ignore();
        }
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void QZButton::OnMouseMove(unsigned flags, QPoint pt)
{
    // m_bCapture is off until the pointer is followed, so this runs on entering. Taking m_bPressed
    // from the held button makes a press that is dragged out and back in count again, while a
    // pointer returning with the button up cannot click.
    if (!m_bCapture) {
        m_bCapture = true;
        m_bPressed = (flags & MK_LBUTTON) != 0;
    }
    // A window that blocks this one (a dialog the click opened) takes the pointer: no hover look under it,
    // which no later pointer move would take away.
    if (!InClient(pt) || !TopLevelEnabled()) {
        // Leaving: the pushed look goes with the capture.
        m_bCapture = false;
        setDown(false);
        if (m_bHover) {
            m_bHover = 0;
            OnHoverChanged(false);
            update();
        }
        return;
    }
    // Runs once per entry, until m_bHover is cleared by leaving or by a blocking window.
    if (!m_bHover) {
        // The pushed look was taken away when the pointer left; a button still held gets it back
        // here.
        if (m_bPressed)
            PressAgain(pt);
        // The filter is what lets eventFilter see a dialog block the window. It is moved when the
        // button now sits in another window, so that the old one no longer reports here.
        if (m_hoverWindow != window()) {
            if (m_hoverWindow)
                m_hoverWindow->removeEventFilter(this);
            m_hoverWindow = window();
            m_hoverWindow->installEventFilter(this);
        }
        m_bHover = 1;
        OnHoverChanged(true);
        update();
    }
}

// Starts the pushed state, both for a new press and for a held one that comes back over the
// button. While another window blocks this one, nothing changes.
void QZButton::PressAgain(QPoint pt)
{
    Q_UNUSED(pt);
    if (!TopLevelEnabled())
        return;
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    m_bCapture = true;
    setDown(true);
    m_bPressed = 1;
}

void QZButton::OnLButtonDown(unsigned flags, QPoint pt)
{
    Q_UNUSED(flags);
    PressAgain(pt);
}

// A click needs both a press that is still counted and a release inside the button; releasing
// outside only clears the state.
void QZButton::OnLButtonUp(unsigned flags, QPoint pt)
{
    Q_UNUSED(flags);
    if (!TopLevelEnabled())
        return;
    m_bCapture = false;
    // The pushed look ends before the click is reported, because a slot on clicked() may open a
    // dialog and return only when it closes.
    setDown(false);
    if (m_bPressed && InClient(pt))
        PostClick(this);
    m_bPressed = 0;
    // Checks the hover state again at the release point, since the click may have opened a dialog
    // that blocks this window.
    PostMouseMove(&pt);
}

void QZButton::OnOtherButtonDown(unsigned flags, QPoint pt)
{
    Q_UNUSED(flags);
    Q_UNUSED(pt);
}

void QZButton::OnOtherButtonUp(unsigned flags, QPoint pt)
{
    Q_UNUSED(flags);
    Q_UNUSED(pt);
}

void QZButton::OnSystemClick()
{
    PostClick(this);
}

void QZButton::PostClick(QWidget* source)
{
    PostCommand(parentWidget(), GetDlgCtrlID(this), BN_CLICKED, source);
    // Owners that connect to clicked() hear mouse and Enter clicks too, once each.
    if (m_bSystemClick)
        return;
    // Makes the constructor's clicked() handler return at once, as the command for this click is
    // already posted above.
    m_bEmittingClick = true;
    emit clicked(isChecked());
    m_bEmittingClick = false;
}

bool QZButton::TopLevelEnabled() const
{
    const QWidget* top = window();
    if (!top->isEnabled())
        return false;
    // A modal dialog blocks the buttons of other windows, but a button inside that dialog has it
    // as its own top window and keeps working.
    const QWidget* modal = QApplication::activeModalWidget();
    return !modal || modal == top;
}

bool QZButton::CursorInWindow() const
{
    return rect().contains(mapFromGlobal(QCursor::pos()));
}

// Right and bottom are exclusive: a button 80 wide accepts x from 0 to 79.
bool QZButton::InClient(QPoint pt) const
{
    return pt.x() >= 0 && pt.y() >= 0 && pt.x() < m_rcClient.width() && pt.y() < m_rcClient.height();
}

void QZButton::RecalcClient()
{
    m_rcClient = QRect(QPoint(0, 0), size());
    m_ptCenter = QPoint(m_rcClient.width() / 2, m_rcClient.height() / 2);
}

// A COLORREF holds its colour in the low 24 bits, so any bit in the top byte marks a value that is
// not a colour.
COLORREF QZButton::BackColor() const
{
    // The parent-pixel marker is no colour: a button never created through Create paints the button face.
    return (m_clrBack & 0xFF000000u) ? KitPaint::ButtonFace() : m_clrBack;
}

void QZButton::DrawCaption(QPainter& dc, int x, int y, const QRect& item, const QString& text,
                           bool disabled) const
{
    if (text.isEmpty())
        return;
    // QRect's right and bottom are inclusive, hence the + 1: an item 100 wide at 0 with x = 18
    // leaves 82 pixels, columns 18 to 99.
    const QRect area(x, y, item.right() + 1 - x, item.bottom() + 1 - y);
    if (disabled) {
        KitPaint::DrawDisabledText(dc, area, Qt::TextShowMnemonic, text);
        return;
    }
    dc.setPen(ColorFromRef(m_clrText));
    dc.drawText(area, Qt::TextShowMnemonic, text);
}

void QZButton::DrawIconAt(QPainter& dc, int x, int y, bool disabled) const
{
    if (m_hIcon.isNull())
        return;
    const QPixmap pixmap = disabled ? QIcon(m_hIcon).pixmap(m_hIcon.size(), QIcon::Disabled) : m_hIcon;
    dc.drawPixmap(x, y, pixmap);
}

namespace {
// The skin holds 15 pixel cells, option boxes in column 0 and check boxes in column 15. Checked
// styles 0 to 3 use rows 0 to 45, followed by the disabled, unchecked and mask rows.
constexpr int kBox = 15;
constexpr int kCheckColumn = 15;
constexpr int kBoxMaskRow = 105;
constexpr int kCheckedDisabledRow = 60;
constexpr int kUncheckedDisabledRow = 75;
constexpr int kUncheckedRow = 90;
} // namespace

// The style matters only for an enabled, checked box: a check box of style 2 reads from (15, 30),
// while any enabled unchecked option box reads from (0, 90).
QPoint BoxSkinSource(bool option, bool checked, bool disabled, int style)
{
    const int column = option ? 0 : kCheckColumn;
    if (checked)
        return {column, disabled ? kCheckedDisabledRow : kBox * style};
    return {column, disabled ? kUncheckedDisabledRow : kUncheckedRow};
}

// Places box and caption by iconPos: 1 puts the box at the right edge, 2 above the caption, 3 and
// 4 below it, other values at the left with the caption at 18. For a 100 x 20 item with 40 x 12
// text, iconPos 1 gives the box x = 85 and the caption x = 41.
void BoxLayout(bool option, int iconPos, QSize item, QSize text, QPoint& box, QPoint& caption)
{
    const int cx = item.width() / 2;
    const int cy = item.height() / 2;
    int bx = 0, by = cy - (option ? 7 : 6), tx = 18, ty = cy - text.height() / 2;
    switch (iconPos) {
    case 1:
        bx = item.width() - kBox;
        tx = bx - text.width() - 4;
        break;
    case 2:
        // The box takes its height from the centred caption before that moves down by 10. With
        // item height 40 and text height 12, ty is 14, the box goes to 7 and the caption to 24.
        bx = cx - 7;
        by = ty - 7;
        ty += 10;
        tx = cx - text.width() / 2;
        break;
    case 3:
    case 4:
        bx = cx - 7;
        // Here the caption moves up first and the box follows its new bottom edge: in the same 40
        // high item, ty goes from 14 to 4 and the box to 4 + 12 + 3 = 19.
        ty -= 10;
        by = ty + text.height() + 3;
        tx = cx - text.width() / 2;
        break;
    default:
        break;
    }
    box = QPoint(bx, by);
    caption = QPoint(tx, ty);
}

void QZButton::AttachBoxSkin(QZSkinBitmap* skin, int style)
{
    // Grows the button to at least one box cell, 15 x 15, and leaves its position alone.
    QRect client(0, 0, std::max(width(), kBox), std::max(height(), kBox));
    // Style 4 would read row 15 * 4 = 60, the disabled checked picture, so a held 4 becomes 1
    // before a negative style argument can keep it.
    if (m_nStyle == 4)
        m_nStyle = 1;
    QZButton::AttachSkin(skin, &client, style);
}

void QZButton::DrawBoxItem(QPainter& dc, const QRect& item, unsigned state, bool checked)
{
    using KitPaint::Blt;
    using KitPaint::Rop;
    if (!m_hSkinDC || m_hSkinDC->isNull())
        return;
    const QImage& skin = *m_hSkinDC;
    const bool option = m_nKind == KindOption;
    const bool disabled = state & ODS_DISABLED;
    const COLORREF back = BackColor();
    KitPaint::FillRect(dc, 0, 0, item.width(), item.height(), back);

    const QSize text = KitPaint::TextExtent(dc, this->text());
    QPoint box, caption;
    BoxLayout(option, m_nIconPos, item.size(), text, box, caption);
    const int bx = box.x(), by = box.y(), tx = caption.x(), ty = caption.y();

    const QPoint src = BoxSkinSource(option, checked, disabled, m_nStyle);
    // The And step cuts the shape out of the background and the Or step fills it in. This needs a
    // mask that is white outside the shape and a picture that is black there. The mask row is
    // shared by all states of a column.
    if (option || checked) {
        Blt(dc, bx, by, kBox, kBox, skin, src.x(), kBoxMaskRow, Rop::And);
        Blt(dc, bx, by, kBox, kBox, skin, src.x(), src.y(), Rop::Or);
    } else {
        // An unchecked check box is square: its inner 14 x 14 is copied without a mask.
        Blt(dc, bx + 1, by + 1, kBox - 1, kBox - 1, skin, src.x() + 1, src.y() + 1, Rop::Copy);
    }

    KitPaint::FillRect(dc, tx, ty, tx + text.width(), ty + text.height(), back);
    DrawCaption(dc, tx, ty, item, this->text(), disabled);
    // QRect takes both corner points as inclusive: a caption 40 wide at x = 18 covers 18 to 57,
    // and its focus frame runs from 17 to 59.
    if ((state & ODS_FOCUS) && !disabled && !this->text().isEmpty())
        KitPaint::DrawFocusRect(
            dc, QRect(QPoint(tx - 1, ty - 1), QPoint(tx + text.width() + 1, ty + text.height())));
}
