#pragma once
// The keystroke rules of the numeric edit, without a window: the text, the caret and the selection
// of the edit, and what each key does to them. The text always reads as a sign, an integer part
// grouped by thousands and an optional fraction.

#include <QChar>
#include <QString>

class NumEditBuffer
{
public:
    NumEditBuffer(QChar decimalPoint = QLatin1Char('.'), QChar thousands = QLatin1Char(','));

    // The separators of the system's locale (the thousands separator only when it differs from
    // the decimal point).
    static NumEditBuffer ForSystemLocale();

    const QString& Text() const { return m_text; }
    int Caret() const { return m_caret; }
    int SelStart() const { return m_selStart; }
    int SelEnd() const { return m_selEnd; }
    bool HasSelection() const { return m_selEnd > m_selStart; }
    double Value() const { return m_dValue; }
    QChar DecimalPoint() const { return m_chDecimal; }
    QChar Thousands() const { return m_chThousand; }

    // The state of the edit before a key: caret, and the selection (start == end for none).
    void SetState(const QString& text, int caret, int selStart, int selEnd);

    void SetValue(double value);
    void SetDecimals(int decimals);
    void SetMaxIntLength(int figures);
    void SetGrouping(bool grouping);
    void SetAllowNegative(bool allow);
    int Decimals() const { return m_nDecimals; }

    // A typed character (Backspace is '\b'). Returns false when the character is swallowed unchanged.
    bool TypeChar(QChar ch);
    // Delete and Space keys.
    void KeyDelete();

    // Text helpers (public for the tests of their rules).
    QString RemoveSeparators(const QString& text) const;
    void SplitNumber(const QString& text, QString* intPart, QString* fraction) const;
    QString NormalizeText(const QString& text) const;
    QString GroupThousands(const QString& text) const;
    QString FormatValue(double value) const;

private:
    void SetTextAndCaret(const QString& text, int caret);
    bool InIntegerPart(const QString& text, int caret) const;
    int IntegerFigures(const QString& text) const;
    QString NormalizeKeepingFraction(const QString& text) const;
    QString TrimFraction(const QString& text) const;
    void DeleteSelection();
    void ApplySign(QChar sign);
    void InsertFigure(QChar figure);
    void InsertDecimalPoint();
    void DeleteBackward();
    void DeleteForward();
    void ReformatInPlace();

    QString m_text;
    int m_caret = 0;
    int m_selStart = 0;
    int m_selEnd = 0;
    double m_dValue = 0;
    bool m_bGrouping = true;
    bool m_bAllowNegative = true;
    QChar m_chThousand;
    QChar m_chDecimal;
    int m_nDecimals = 2;
    int m_nMaxIntLength = 6;
};
