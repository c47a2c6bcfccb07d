/*
 * A line edit whose editing is done by m_mask instead of QLineEdit. The key handler copies text,
 * selection and caret into a State with CurrentState, lets m_mask change it, and writes it back
 * with Show. m_nCaret is the caret the mask works from, kept apart from the widget's own cursor,
 * which a selection moves. The field stays disabled until Init succeeds. The context menu, drag
 * and drop and input methods are shut off because text from them would bypass the mask.
 */
#include "cmedit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

CmEdit::CmEdit(QWidget* parent) : QLineEdit(parent)
{
    setEnabled(false);
    setContextMenuPolicy(Qt::NoContextMenu);
    setDragEnabled(false);
    setAcceptDrops(false);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

bool CmEdit::Init(const QString& maskTemplate, const QString& text)
{
    const CmEditMask::InitResult result = m_mask.Init(maskTemplate);
    if (result != CmEditMask::InitOk) {
        // Goes back to QLineEdit's default limit, so that a short mask set earlier cannot cut the
        // message.
        setMaxLength(32767);
        setText(result == CmEditMask::InitBracketsFailed ? QStringLiteral("Init failed.")
                                                         : QStringLiteral("SetValidChars failed."));
        setEnabled(false);
        return false;
    }
    setMaxLength(qMax(1, m_mask.Size()));
    ApplyText(text);
    m_nCaret = qMax(0, m_mask.FindPos(0, false, true));
    setEnabled(true);
    // Focus comes after enabling, as a disabled widget cannot take it, and before the cursor is
    // set, because focusInEvent selects all the text.
    setFocus();
    setCursorPosition(m_nCaret);
    return true;
}

bool CmEdit::SetValidChars(const QString& maskTemplate)
{
    if (!m_mask.SetValidChars(maskTemplate))
        return false;
    setMaxLength(qMax(1, m_mask.Size()));
    return true;
}

void CmEdit::ApplyText(const QString& text)
{
    setText(m_mask.ApplyText(text));
}

CmEditMask::State CmEdit::CurrentState() const
{
    CmEditMask::State state;
    state.text = text();
    state.caret = m_nCaret;
    if (hasSelectedText()) {
        state.selStart = selectionStart();
        // selEnd is exclusive: four characters selected from 3 give 3 to 7.
        state.selEnd = state.selStart + int(selectedText().size());
    } else {
        state.selStart = state.selEnd = m_nCaret;
    }
    return state;
}

void CmEdit::Show(const CmEditMask::State& state, bool keepCaretOnSelection)
{
    // Text goes first, since setText drops the selection and moves the cursor.
    if (state.text != text())
        setText(state.text);
    if (state.HasSelection()) {
        setSelection(state.selStart, state.selEnd - state.selStart);
        if (!keepCaretOnSelection)
            m_nCaret = state.caret;
        return;
    }
    m_nCaret = state.caret;
    setCursorPosition(qMin(m_nCaret, int(text().size())));
}

void CmEdit::keyPressEvent(QKeyEvent* event)
{
    CmEditMask::State state = CurrentState();
    const bool shift = m_bShift || (event->modifiers() & Qt::ShiftModifier);
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        event->ignore(); // the dialog moves the focus
        return;
    case Qt::Key_Shift:
        m_bShift = true;
        return;
    case Qt::Key_Space:
    case Qt::Key_Delete:
        m_mask.DeleteKey(state);
        Show(state);
        return;
    case Qt::Key_End:
        m_mask.End(state, shift);
        Show(state, shift);
        return;
    case Qt::Key_Home:
        m_mask.Home(state, shift);
        Show(state, shift);
        return;
    case Qt::Key_Left:
        m_mask.Left(state);
        Show(state);
        return;
    case Qt::Key_Right:
        m_mask.Right(state);
        Show(state);
        return;
    case Qt::Key_Backspace:
        m_mask.Backspace(state);
        Show(state);
        return;
    default:
        break;
    }
    // Named keys are already handled above, so Ctrl+Left acts like Left, while Ctrl+V ends here
    // and pastes nothing.
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return;
    const QString typed = event->text();
    if (typed.size() != 1 || !typed.at(0).isPrint())
        return; // other keys do nothing
    m_mask.TypeChar(state, typed.at(0));
    Show(state);
}

void CmEdit::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Shift)
        m_bShift = false;
    QLineEdit::keyReleaseEvent(event);
}

void CmEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Shift may have been released while another window had the focus.
    m_bShift = false;
    selectAll();
}

void CmEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::MiddleButton)
        return;
    QLineEdit::mousePressEvent(event);
}

void CmEdit::mouseReleaseEvent(QMouseEvent* event)
{
    // On X11 the middle button would paste the selection past the mask.
    if (event->button() == Qt::MiddleButton)
        return;
    QLineEdit::mouseReleaseEvent(event);
    // With a selection the old caret stays; a plain click takes over the clicked position.
    if (event->button() == Qt::LeftButton && !hasSelectedText())
        m_nCaret = cursorPosition();
}

void CmEdit::mouseDoubleClickEvent(QMouseEvent*)
{
    selectAll();
}

void CmEdit::inputMethodEvent(QInputMethodEvent* event)
{
    event->accept();
}
