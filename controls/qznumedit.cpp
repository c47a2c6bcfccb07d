/*
 * The number lives in m_buffer, and the line edit serves as its display and as the source of caret
 * and selection. An editing key runs three steps in order: LoadState copies text, caret and
 * selection into the buffer, the buffer applies the key, and Show writes the result back. The
 * setters change the buffer directly and then call Show, while GetValue reads the buffer alone.
 */
#include "qznumedit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

QZNumEdit::QZNumEdit(QWidget* parent) : QLineEdit(parent), m_buffer(NumEditBuffer::ForSystemLocale())
{
    Setup();
}

QZNumEdit::QZNumEdit(QChar decimalPoint, QChar thousands, QWidget* parent)
    : QLineEdit(parent), m_buffer(decimalPoint, thousands)
{
    Setup();
}

void QZNumEdit::Setup()
{
    // Context menu, dragging, dropping and input methods would change the text without passing the
    // key filter, so they are turned off.
    setContextMenuPolicy(Qt::NoContextMenu);
    setDragEnabled(false);
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setInputMethodHints(Qt::ImhFormattedNumbersOnly);
}

void QZNumEdit::SetValue(double value)
{
    m_buffer.SetValue(value);
    Show();
}

void QZNumEdit::SetDecimals(int decimals)
{
    m_buffer.SetDecimals(decimals);
    Show();
}

void QZNumEdit::SetMaxIntLength(int figures)
{
    m_buffer.SetMaxIntLength(figures);
    Show();
}

void QZNumEdit::SetGrouping(bool grouping)
{
    m_buffer.SetGrouping(grouping);
    Show();
}

void QZNumEdit::SetAllowNegative(bool allow)
{
    m_buffer.SetAllowNegative(allow);
    Show();
}

void QZNumEdit::LoadState()
{
    int start = cursorPosition();
    int end = start;
    // The caret may sit at either end of a selection, so the start is asked for separately. With
    // "23" selected in "1234", start is 1 and end is 3; without a selection both equal the caret.
    if (hasSelectedText()) {
        start = selectionStart();
        end = start + int(selectedText().size());
    }
    m_buffer.SetState(text(), cursorPosition(), start, end);
}

void QZNumEdit::Show()
{
    // setText moves the caret to the end and drops the selection, so these are restored
    // afterwards.
    setText(m_buffer.Text());
    if (m_buffer.HasSelection())
        setSelection(m_buffer.SelStart(), m_buffer.SelEnd() - m_buffer.SelStart());
    else
        setCursorPosition(m_buffer.Caret());
}

void QZNumEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    // This switch runs before the modifier test below, so Space and Delete act the same with or
    // without modifiers, and Shift+Insert cannot paste.
    case Qt::Key_Delete:
    case Qt::Key_Space:
        LoadState();
        m_buffer.KeyDelete();
        Show();
        return;
    case Qt::Key_Insert:
        return;
    case Qt::Key_Backspace:
        LoadState();
        m_buffer.TypeChar(QLatin1Char('\b'));
        Show();
        return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        QLineEdit::keyPressEvent(event);
        return;
    default:
        break;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll(); // what is typed next replaces the number
        return;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return; // no clipboard keys, no other shortcuts of the edit
    // Keys that produce no text, such as function keys, end here.
    const QString typed = event->text();
    if (typed.size() != 1)
        return;
    LoadState();
    if (m_buffer.TypeChar(typed.at(0)))
        Show();
}

void QZNumEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton)
        return; // no pasting of the selection
    QLineEdit::mousePressEvent(event);
}

void QZNumEdit::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton)
        return;
    QLineEdit::mouseReleaseEvent(event);
}

void QZNumEdit::inputMethodEvent(QInputMethodEvent* event)
{
    event->accept(); // composed text does not reach the edit
}
