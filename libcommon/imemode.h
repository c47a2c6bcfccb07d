#pragma once
// The input-method mode of a Japanese input field, as far as Linux input methods take hints:
// mode 2 asks for no conversion (Latin input), 3 switches input methods off for the field,
// 5..7 ask for Japanese input, 8 and 9 for alphanumerics. Other modes leave the field as it is.

#include <QPointer>
#include <QWidget>

// The modes the input fields ask for: Japanese input, and no conversion.
constexpr int kImeHiragana = 5;
constexpr int kImeClosed = 2;

class CImeMode
{
public:
    // Takes the window that has the focus now.
    CImeMode();
    virtual ~CImeMode() = default;

    void Attach(QWidget* window);
    void SetMode(int mode);
    QWidget* Window() const { return m_window; }

private:
    QPointer<QWidget> m_window;
};
