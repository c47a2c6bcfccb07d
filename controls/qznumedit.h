#pragma once
// A single-line edit for decimal numbers with live formatting (sign, grouped integer part, optional
// fraction). Typing is filtered key by key; the clipboard keys and the context menu do nothing.

#include "numeditbuffer.h"

#include <QLineEdit>

class QZNumEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit QZNumEdit(QWidget* parent = nullptr);
    // With the separators given instead of the system locale's.
    QZNumEdit(QChar decimalPoint, QChar thousands, QWidget* parent = nullptr);

    double GetValue() const { return m_buffer.Value(); }
    void SetValue(double value);
    void SetDecimals(int decimals);
    void SetMaxIntLength(int figures);
    void SetGrouping(bool grouping);
    void SetAllowNegative(bool allow);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void Setup();
    void LoadState();
    void Show();

    NumEditBuffer m_buffer;
};
