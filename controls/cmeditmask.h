#pragma once
// The template and keystroke rules of the masked edit, without a window. A template such as
// "[1-2][0-9][0-9][0-9]/[0-1][0-9]/[0-3][0-9]" has one position per character shown: a literal
// outside brackets, a free position per bracketed set. Free positions show the prompt until typed.

#include <QList>
#include <QString>

struct CmEditPos
{
    QString chars; // accepted characters of a free position; the character of a literal
    QString spare; // not used
    bool literal = false;
};

class CmEditMask
{
public:
    static constexpr int kMaxPositions = 256;

    enum InitResult
    {
        InitOk,
        InitBracketsFailed,
        InitCharsFailed
    };

    // Checks the brackets, then parses the template.
    InitResult Init(const QString& maskTemplate);
    // Parses the template into positions; false for a range without a start or too many positions.
    bool SetValidChars(const QString& maskTemplate);

    int Size() const { return int(m_pos.size()); }
    const CmEditPos& Pos(int index) const { return m_pos[index]; }
    QString Prompt() const { return m_strPrompt; }

    // The shown text for the characters of the free positions.
    QString ApplyText(const QString& text) const;
    // The characters of the free positions of a shown text: a blank for a prompt, the prompt for a
    // position past the end of the text.
    QString GetInputChars(const QString& shown) const;
    // The first position from start on (forward) or back to 0 whose kind matches; -1 when none.
    int FindPos(int start, bool literal, bool forward) const;
    bool Accepts(int position, QChar ch) const;

    // The edit's state while keys are applied.
    struct State
    {
        QString text;
        int caret = 0;    // the current position
        int selStart = 0; // selection; start == end for none
        int selEnd = 0;
        bool HasSelection() const { return selEnd > selStart; }
    };

    void TypeChar(State& state, QChar ch) const;
    void Backspace(State& state) const;
    void DeleteKey(State& state) const; // Space and Delete
    void Home(State& state, bool shift) const;
    void End(State& state, bool shift) const;
    void Left(State& state) const;
    void Right(State& state) const;

private:
    void ResetSelection(State& state) const;
    int LastFree() const { return FindPos(Size() - 1, false, false); }

    QList<CmEditPos> m_pos;
    QString m_strPrompt = QStringLiteral("_");
};
