/*
 * Parses an edit template into positions and applies keystrokes to a State that the caller owns.
 * Init checks the brackets and hands over to SetValidChars, which fills m_pos; the key handlers
 * then find free positions through FindPos and replace characters in place, so the length of the
 * text does not change. The mask itself keeps neither text nor caret. After a key takes effect the
 * selection collapses to the caret, except for Home and End with shift.
 */
#include "cmeditmask.h"

CmEditMask::InitResult CmEditMask::Init(const QString& maskTemplate)
{
    int depth = 0;
    for (QChar c : maskTemplate) {
        if (c == QLatin1Char('['))
            ++depth;
        else if (c == QLatin1Char(']'))
            --depth;
        // Sets do not nest: "[a[b]]" reaches depth 2 and "]a[" drops to -1, and both stop here.
        if (depth < 0 || depth > 1)
            return InitBracketsFailed;
    }
    if (depth != 0)
        return InitBracketsFailed;
    return SetValidChars(maskTemplate) ? InitOk : InitCharsFailed;
}

bool CmEditMask::SetValidChars(const QString& maskTemplate)
{
    // Cleared before parsing, so a template that fails leaves no positions behind; the list is
    // stored again once the whole template has been read.
    m_pos.clear();
    QList<CmEditPos> positions;
    bool inSet = false;
    CmEditPos current;
    for (qsizetype i = 0; i < maskTemplate.size(); ++i) {
        const QChar c = maskTemplate[i];
        if (!inSet) {
            if (c == QLatin1Char('[')) {
                inSet = true;
                current = CmEditPos();
            } else {
                positions.append(CmEditPos{QString(c), QString(), true});
            }
        } else if (c == QLatin1Char(']')) {
            positions.append(current);
            inSet = false;
        } else if (c == QLatin1Char('\\') && i + 1 < maskTemplate.size()) {
            current.chars += maskTemplate[++i];
        } else if (c == QLatin1Char('-') && i + 1 < maskTemplate.size() &&
                   maskTemplate[i + 1] != QLatin1Char(']')) {
            if (current.chars.isEmpty())
                return false; // a range without a start
            // For "[1-4]" the start is the "1" already stored, and the loop adds 2, 3 and 4. An
            // end below the start adds nothing.
            const QChar first = current.chars.back();
            QChar last = maskTemplate[++i];
            if (last == QLatin1Char('\\') && i + 1 < maskTemplate.size())
                last = maskTemplate[++i];
            // The second condition ends the loop when u wraps from 0xFFFF to 0, which the first
            // condition alone would let run on.
            for (char16_t u = first.unicode() + 1; u <= last.unicode() && u > first.unicode(); ++u)
                current.chars += QChar(u);
        } else if (c == QLatin1Char('-') && current.chars.isEmpty()) {
            return false;
        } else {
            current.chars += c;
        }
        if (positions.size() > kMaxPositions)
            return false; // does not fit the position table
    }
    m_pos = positions;
    return true;
}

// Literals take nothing from the text: with "[0-9]/[0-9]", "12" gives "1/2". A refused character
// still uses up its position, so "x2" gives "_/2".
QString CmEditMask::ApplyText(const QString& text) const
{
    QString shown;
    qsizetype next = 0;
    for (const CmEditPos& pos : m_pos) {
        if (pos.literal) {
            shown += pos.chars;
            continue;
        }
        if (next < text.size()) {
            const QChar c = text[next++];
            shown += pos.chars.contains(c) ? QString(c) : m_strPrompt;
        } else {
            shown += m_strPrompt;
        }
    }
    return shown;
}

QString CmEditMask::GetInputChars(const QString& shown) const
{
    QString chars;
    for (int i = 0; i < Size(); ++i) {
        if (m_pos[i].literal)
            continue;
        if (i >= shown.size())
            chars += m_strPrompt;
        else if (QString(shown[i]) == m_strPrompt)
            chars += QLatin1Char(' ');
        else
            chars += shown[i];
    }
    return chars;
}

int CmEditMask::FindPos(int start, bool literal, bool forward) const
{
    if (forward) {
        for (int i = qMax(0, start); i < Size(); ++i) {
            if (m_pos[i].literal == literal)
                return i;
        }
    } else {
        for (int i = qMin(start, Size() - 1); i >= 0; --i) {
            if (m_pos[i].literal == literal)
                return i;
        }
    }
    return -1;
}

bool CmEditMask::Accepts(int position, QChar ch) const
{
    if (position < 0 || position >= Size())
        return false;
    return m_pos[position].chars.contains(ch);
}

void CmEditMask::ResetSelection(State& state) const
{
    for (int i = state.selStart; i < state.selEnd && i < state.text.size() && i < Size(); ++i)
        state.text[i] = m_pos[i].literal ? m_pos[i].chars.at(0) : m_strPrompt.at(0);
    // The caret goes to the first free position at or after the start of the selection, so the
    // next character typed lands there.
    const int firstFree = FindPos(state.selStart, false, true);
    state.caret = firstFree >= 0 ? firstFree : state.selStart;
    state.selStart = state.selEnd = state.caret;
}

void CmEditMask::TypeChar(State& state, QChar ch) const
{
    if (ch == QLatin1Char('\b')) {
        Backspace(state);
        return;
    }
    if (ch == QLatin1Char('\t'))
        return;
    // The selection is emptied before ch is checked, so a character that is then refused still
    // clears it.
    if (state.HasSelection())
        ResetSelection(state);
    const int caret = state.caret;
    // A literal accepts its own character, so typing "/" on a "/" rewrites it and moves on.
    if (caret < 0 || caret >= Size() || caret >= state.text.size() || !Accepts(caret, ch))
        return;
    state.text[caret] = ch;
    // With "[0-9]/[0-9]" a digit typed at 0 moves the caret to 2, and one typed at 2 moves it to
    // 3, where further typing is refused.
    const int next = FindPos(caret + 1, false, true);
    state.caret = next >= 0 ? next : caret + 1;
    state.selStart = state.selEnd = state.caret;
}

void CmEditMask::Backspace(State& state) const
{
    if (state.caret <= 0)
        return;
    const int previous = FindPos(state.caret - 1, false, false);
    if (previous < 0)
        return;
    if (previous < state.text.size())
        state.text[previous] = m_strPrompt.at(0);
    state.caret = previous;
    state.selStart = state.selEnd = previous;
}

void CmEditMask::DeleteKey(State& state) const
{
    if (state.HasSelection()) {
        ResetSelection(state);
        return;
    }
    const int caret = state.caret;
    // LastFree is -1 for a template without free positions, so every caret from 0 on returns here.
    if (caret > LastFree() || caret < 0)
        return;
    if (caret < state.text.size() && !m_pos[caret].literal)
        state.text[caret] = m_strPrompt.at(0);
    const int next = FindPos(caret + 1, false, true);
    state.caret = next >= 0 ? next : caret + 1;
    state.selStart = state.selEnd = state.caret;
}

void CmEditMask::Home(State& state, bool shift) const
{
    const int first = qMax(0, FindPos(0, false, true));
    if (shift) {
        state.selStart = 0;
        state.selEnd = state.caret;
        return;
    }
    state.caret = first;
    state.selStart = state.selEnd = first;
}

void CmEditMask::End(State& state, bool shift) const
{
    // The end lies right after the last free position, ahead of trailing literals, and is 0 when
    // there is no free position.
    const int end = LastFree() + 1;
    if (shift) {
        state.selStart = qMin(state.caret, end);
        state.selEnd = qMax(state.caret, end);
        return;
    }
    state.caret = end;
    state.selStart = state.selEnd = end;
}

void CmEditMask::Left(State& state) const
{
    const int previous = FindPos(state.caret - 1, false, false);
    if (previous < 0 || state.caret <= 0)
        return;
    state.caret = previous;
    state.selStart = state.selEnd = previous;
}

void CmEditMask::Right(State& state) const
{
    const int next = FindPos(state.caret + 1, false, true);
    state.caret = next >= 0 ? next : LastFree() + 1;
    state.selStart = state.selEnd = state.caret;
}
