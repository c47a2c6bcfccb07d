#pragma once
// A single-line edit with a fixed template (see CmEditMask): the caret jumps over literals, typing
// overwrites, deleting puts the prompt back. Disabled until Init succeeds.

#include "cmeditmask.h"

#include <QLineEdit>

class CmEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CmEdit(QWidget* parent = nullptr);

    // Sets the template and the initial characters of the free positions. On failure the edit
    // shows "Init failed." or "SetValidChars failed.", is disabled and the result is false.
    bool Init(const QString& maskTemplate, const QString& text);
    bool SetValidChars(const QString& maskTemplate);
    void ApplyText(const QString& text);
    QString GetInputChars() const { return m_mask.GetInputChars(this->text()); }
    int FindPos(int start, bool literal, bool forward) const
    {
        return m_mask.FindPos(start, literal, forward);
    }
    const CmEditMask& Mask() const { return m_mask; }
    int Caret() const { return m_nCaret; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    CmEditMask::State CurrentState() const;
    void Show(const CmEditMask::State& state, bool keepCaretOnSelection = false);

    CmEditMask m_mask;
    int m_nCaret = 0;
    bool m_bShift = false;
};
