/*
 * Holds a number while it is being typed: its text with separators, the caret, the selection and
 * the value as a double. TypeChar and KeyDelete first remove a selection, then edit a copy of the
 * text, regroup it and store it through SetTextAndCaret, which brings caret, selection and value
 * into line with the text. NormalizeText defines what counts as a number and GroupThousands puts
 * the separators in. The settings rewrite the text from the current value. Positions count
 * characters of the displayed text, separators included, so edits must move the caret when the
 * grouping changes.
 */
#include "numeditbuffer.h"

#include <QLocale>
#include <cmath>
#include <cstdlib>

namespace {

// The fixed-point conversion the text passes through keeps four decimals and this range.
constexpr int kScaleDecimals = 4;
constexpr qint64 kScale = 10000;
// The product is 9223372036854770000, which still fits in a qint64.
constexpr qint64 kMaxScaled = 922337203685477LL * kScale;

} // namespace

NumEditBuffer::NumEditBuffer(QChar decimalPoint, QChar thousands)
    : m_chThousand(thousands == decimalPoint ? QLatin1Char(',') : thousands), m_chDecimal(decimalPoint)
{
}

NumEditBuffer NumEditBuffer::ForSystemLocale()
{
    const QLocale locale = QLocale::system();
    const QString decimal = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    // Only the first character of the locale's strings is used; an empty one falls back to '.' or
    // ','.
    QChar point = decimal.isEmpty() ? QLatin1Char('.') : decimal.at(0);
    QChar thousands = group.isEmpty() ? QLatin1Char(',') : group.at(0);
    return NumEditBuffer(point, thousands);
}

void NumEditBuffer::SetState(const QString& text, int caret, int selStart, int selEnd)
{
    m_text = text;
    m_caret = qBound(0, caret, int(text.size()));
    // The ends may come in either order; they are stored with the smaller first, which
    // DeleteSelection relies on for its length.
    m_selStart = qBound(0, qMin(selStart, selEnd), int(text.size()));
    m_selEnd = qBound(0, qMax(selStart, selEnd), int(text.size()));
    // SetTextAndCaret collapses the selection to the caret, so the ends are kept here and put back
    // after it.
    const int selectionStart = m_selStart;
    const int selectionEnd = m_selEnd;
    SetTextAndCaret(text, m_caret); // the value follows the text
    m_selStart = selectionStart;
    m_selEnd = selectionEnd;
}

QString NumEditBuffer::RemoveSeparators(const QString& text) const
{
    QString result = text;
    result.remove(m_chThousand);
    return result;
}

void NumEditBuffer::SplitNumber(const QString& text, QString* intPart, QString* fraction) const
{
    const QString plain = RemoveSeparators(text);
    // Splits at the first decimal point. Without one, the whole text is the integer part and the
    // fraction is empty, so the caller cannot tell "12" from "12." by the results.
    const qsizetype point = plain.indexOf(m_chDecimal);
    *intPart = point < 0 ? plain : plain.left(point);
    *fraction = point < 0 ? QString() : plain.mid(point + 1);
}

QString NumEditBuffer::NormalizeText(const QString& text) const
{
    // Through a fixed-point number of four decimals and back: no separators, no trailing zeros,
    // no decimal point for whole numbers; a text that is no number becomes empty.
    const QString plain = RemoveSeparators(text).trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < plain.size() && (plain[i] == QLatin1Char('-') || plain[i] == QLatin1Char('+'))) {
        negative = plain[i] == QLatin1Char('-');
        ++i;
    }
    qint64 whole = 0;
    bool anyFigure = false;
    // isDigit also accepts figures of other scripts, for which subtracting '0' would give a wrong
    // number; the limit of 128 keeps to ASCII.
    while (i < plain.size() && plain[i].isDigit() && plain[i].unicode() < 128) {
        whole = whole * 10 + (plain[i].unicode() - '0');
        if (whole * kScale > kMaxScaled)
            return QString();
        anyFigure = true;
        ++i;
    }
    qint64 fraction = 0;
    int fractionFigures = 0;
    bool roundUp = false;
    if (i < plain.size() && plain[i] == m_chDecimal) {
        ++i;
        while (i < plain.size() && plain[i].isDigit() && plain[i].unicode() < 128) {
            const int figure = plain[i].unicode() - '0';
            if (fractionFigures < kScaleDecimals)
                fraction = fraction * 10 + figure;
            else if (fractionFigures == kScaleDecimals)
                roundUp = figure >= 5;
            ++fractionFigures;
            anyFigure = true;
            ++i;
        }
    }
    // At least one figure is needed and nothing may follow the number: "-" and "1x" give an empty
    // text, while ".5" gives 0.5 and "5." gives 5.
    if (!anyFigure || i != plain.size())
        return QString();
    // Fills the fraction up to ten-thousandths, so that the 5 of "1.5" counts as 5000.
    for (int k = qMin(fractionFigures, kScaleDecimals); k < kScaleDecimals; ++k)
        fraction *= 10;
    // Rounding on the joined number lets the carry reach the integer part: "0.99996" becomes 9999
    // + 1 and comes out as "1".
    qint64 scaled = whole * kScale + fraction + (roundUp ? 1 : 0);
    if (scaled > kMaxScaled)
        return QString();
    QString result = QString::number(scaled / kScale);
    // The padding keeps zeros after the point: for 1.05 the remainder 500 becomes "0500", then
    // "05" once the trailing zeros are gone.
    QString fractionText = QStringLiteral("%1").arg(scaled % kScale, kScaleDecimals, 10, QLatin1Char('0'));
    while (fractionText.endsWith(QLatin1Char('0')))
        fractionText.chop(1);
    if (!fractionText.isEmpty())
        result += m_chDecimal + fractionText;
    // A zero loses its minus sign, so "-0" gives "0".
    if (negative && scaled != 0)
        result.prepend(QLatin1Char('-'));
    return result;
}

QString NumEditBuffer::GroupThousands(const QString& text) const
{
    const QString plain = RemoveSeparators(text);
    if (!m_bGrouping)
        return plain;
    // Remembered separately because the split hides a point with no figures after it; "12." must
    // keep its point while the user goes on to type the decimals.
    const bool hadPoint = plain.contains(m_chDecimal);
    QString intPart, fraction;
    SplitNumber(plain, &intPart, &fraction);
    QString sign;
    // The sign is set aside so that it is not counted as a figure; "-123" would otherwise become
    // "-,123".
    if (intPart.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        intPart.remove(0, 1);
    }
    QString grouped;
    int count = 0;
    for (qsizetype k = intPart.size() - 1; k >= 0; --k) {
        // Counts from the right and puts a separator before each further group of three: "1234567"
        // becomes "1,234,567" with a comma as separator.
        if (count > 0 && count % 3 == 0)
            grouped.prepend(m_chThousand);
        grouped.prepend(intPart[k]);
        ++count;
    }
    QString result = sign + grouped;
    if (m_nDecimals > 0 && hadPoint)
        result += m_chDecimal + fraction;
    return result;
}

QString NumEditBuffer::FormatValue(double value) const
{
    QString absolute = QString::number(std::fabs(value), 'f', kScaleDecimals);
    // QString::number writes a '.', which must become the buffer's own decimal point before
    // NormalizeText reads it; where '.' separates thousands it would be dropped as a separator.
    absolute.replace(QLatin1Char('.'), m_chDecimal);
    QString intPart, fraction;
    SplitNumber(NormalizeText(absolute), &intPart, &fraction);
    QString text = intPart;
    // With no decimals allowed the fraction is cut off, not rounded: 2.75 shows as 2.
    if (m_nDecimals > 0 && !fraction.isEmpty())
        text += m_chDecimal + fraction;
    text = GroupThousands(NormalizeText(text));
    if (value < 0)
        text.prepend(QLatin1Char('-'));
    return text;
}

void NumEditBuffer::SetTextAndCaret(const QString& text, int caret)
{
    m_text = text;
    m_caret = qBound(0, caret, int(text.size()));
    // Any selection ends here; callers that need it must save it beforehand, as SetState and
    // ReformatInPlace do.
    m_selStart = m_selEnd = m_caret;
    QString intPart, fraction;
    SplitNumber(text, &intPart, &fraction);
    // Joined with '.' whatever the buffer's decimal point is, and without separators. An empty
    // text gives just ".", which strtod reads as 0.
    const QByteArray number = (intPart + QLatin1Char('.') + fraction).toLatin1();
    m_dValue = std::strtod(number.constData(), nullptr);
}

void NumEditBuffer::SetValue(double value)
{
    m_dValue = value;
    // The value is read back from the formatted text, so it ends up as what is shown: 1.23456 is
    // kept as 1.2346. The caret goes to the start.
    SetTextAndCaret(FormatValue(value), 0);
}

void NumEditBuffer::SetDecimals(int decimals)
{
    m_nDecimals = qMax(0, decimals);
    // Reformatting replaces the stored value too: after a change to 0 decimals the fraction is
    // gone, and raising the number later does not bring it back.
    SetValue(m_dValue);
}

void NumEditBuffer::SetMaxIntLength(int figures)
{
    m_nMaxIntLength = qMax(0, figures);
    SetValue(m_dValue);
}

void NumEditBuffer::SetGrouping(bool grouping)
{
    m_bGrouping = grouping;
    SetValue(m_dValue);
}

void NumEditBuffer::SetAllowNegative(bool allow)
{
    m_bAllowNegative = allow;
    SetValue(m_dValue);
}

bool NumEditBuffer::InIntegerPart(const QString& text, int caret) const
{
    const qsizetype point = text.indexOf(m_chDecimal);
    // A caret directly before the point still belongs to the integer part: in "12.5" position 2
    // does and position 3 does not.
    return point < 0 || point >= caret;
}

int NumEditBuffer::IntegerFigures(const QString& text) const
{
    QString intPart, fraction;
    SplitNumber(text, &intPart, &fraction);
    int figures = 0;
    // Signs do not count towards the limit on figures, and the separators have already been
    // removed by SplitNumber.
    for (QChar c : intPart) {
        if (c.isDigit())
            ++figures;
    }
    return figures;
}

QString NumEditBuffer::NormalizeKeepingFraction(const QString& text) const
{
    // The integer part is normalised; the fraction stays as typed so that a zero typed after the
    // decimal point is kept while the user types.
    const QString plain = RemoveSeparators(text);
    const qsizetype point = plain.indexOf(m_chDecimal);
    if (point < 0)
        return NormalizeText(plain);
    const QString normal = NormalizeText(plain);
    if (normal.isEmpty())
        return normal;
    QString intPart, unused;
    SplitNumber(normal, &intPart, &unused);
    // Only the integer part comes from the normalised text: "01.50" gives "1.50", where
    // NormalizeText alone would give "1.5".
    return intPart + m_chDecimal + plain.mid(point + 1);
}

QString NumEditBuffer::TrimFraction(const QString& text) const
{
    const qsizetype point = text.indexOf(m_chDecimal);
    // Without a point the zeros belong to the integer, so "100" stays as it is.
    if (point < 0)
        return text;
    QString result = text;
    while (result.size() > point + 1 && result.endsWith(QLatin1Char('0')))
        result.chop(1);
    // With no decimals left the point goes too: "1.00" shrinks to "1." and then to "1".
    if (result.size() == point + 1)
        result.chop(1);
    return result;
}

bool NumEditBuffer::TypeChar(QChar ch)
{
    if (ch == QLatin1Char('-') || ch == QLatin1Char('+')) {
        // The selection goes even when the character then changes nothing, as with a sign while
        // negatives are not allowed. The result true means the character was dealt with, not that
        // the text changed.
        DeleteSelection();
        ApplySign(ch);
        return true;
    }
    if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
        DeleteSelection();
        InsertFigure(ch);
        return true;
    }
    if (ch == m_chDecimal) {
        DeleteSelection();
        if (m_nDecimals > 0)
            InsertDecimalPoint();
        return true;
    }
    if (ch == QLatin1Char('\b')) {
        if (HasSelection())
            DeleteSelection();
        else
            DeleteBackward();
        // Needed only after deletions: InsertFigure normalises its own result, and a reformat
        // after a typed point would take that point away again.
        ReformatInPlace();
        return true;
    }
    return false;
}

void NumEditBuffer::KeyDelete()
{
    if (HasSelection())
        DeleteSelection();
    else
        DeleteForward();
    ReformatInPlace();
}

void NumEditBuffer::DeleteSelection()
{
    QString text = m_text;
    const int start = m_selStart;
    if (HasSelection())
        text.remove(start, m_selEnd - start);
    // HasSelection is evaluated before the call resets the selection, so the caret lands where the
    // removed part began. The text is not regrouped here; the callers' next steps do that.
    SetTextAndCaret(text, HasSelection() ? start : m_caret);
}

void NumEditBuffer::ApplySign(QChar sign)
{
    if (!m_bAllowNegative)
        return;
    QString text = m_text;
    int caret = m_caret;
    // Either sign removes an existing minus, so typing '-' twice returns to the positive number,
    // while '+' never adds anything. The caret moves along with the text.
    if (text.startsWith(QLatin1Char('-'))) {
        text.remove(0, 1);
        caret = qMax(0, caret - 1);
    } else if (sign == QLatin1Char('-')) {
        text.prepend(QLatin1Char('-'));
        ++caret;
    }
    SetTextAndCaret(text, caret);
}

void NumEditBuffer::InsertFigure(QChar figure)
{
    QString text = m_text;
    int caret = m_caret;
    if (InIntegerPart(text, caret)) {
        if (IntegerFigures(text) >= m_nMaxIntLength)
            return;
        // The distance from the end stays valid when separators are added or leading zeros vanish
        // to the left of the caret: "1,234" with 5 typed at the end becomes "12,345" and the caret
        // stays at the end.
        const int fromEnd = int(text.size()) - caret;
        text.insert(caret, figure);
        text = GroupThousands(NormalizeKeepingFraction(text));
        caret = int(text.size()) - fromEnd;
    } else if (caret < text.size()) {
        // Inside the fraction a figure replaces the one at the caret, so the number of decimals
        // stays the same: 7 typed at position 2 of "1.25" gives "1.75".
        text[caret] = figure;
        text = GroupThousands(NormalizeKeepingFraction(text));
        ++caret;
    } else {
        QString intPart, fraction;
        SplitNumber(text, &intPart, &fraction);
        // New decimals can only be appended at the end, and only until the allowed number is
        // reached.
        if (fraction.size() >= m_nDecimals)
            return;
        text += figure;
        text = GroupThousands(NormalizeKeepingFraction(text));
        // Taken from the new length because normalising can lengthen the text on the left: ".5"
        // becomes "0.5".
        caret = int(text.size());
    }
    // Steps over a separator so that the caret stands before the next figure: 9 typed at position
    // 1 of "1,234" gives "19,234", and the caret moves from 2 to 3.
    if (caret >= 0 && caret < text.size() && text[caret] == m_chThousand)
        ++caret;
    SetTextAndCaret(text, caret);
}

void NumEditBuffer::InsertDecimalPoint()
{
    QString text = m_text;
    if (InIntegerPart(text, m_caret)) {
        const qsizetype point = text.indexOf(m_chDecimal);
        const qsizetype end = point < 0 ? text.size() : point;
        // Figures between the caret and the point are dropped: a point typed at position 1 of
        // "1,234.50" gives "1.50". Typed within the fraction, it only moves the caret back to just
        // behind the existing point.
        text.remove(m_caret, end - m_caret);
    }
    // The cut can leave separators in the wrong place: "1,234,567" cut at position 4 leaves
    // "1,23", which becomes "123".
    text = GroupThousands(text);
    if (!text.contains(m_chDecimal))
        text += m_chDecimal;
    SetTextAndCaret(text, int(text.indexOf(m_chDecimal)) + 1);
}

void NumEditBuffer::DeleteBackward()
{
    QString text = m_text;
    int caret = m_caret;
    // The point itself is not deleted; the caret steps over it and the figure before it goes, so
    // "12.5" with the caret at 3 becomes "1.5".
    if (caret > 0 && text[caret - 1] == m_chDecimal)
        --caret;
    if (InIntegerPart(text, caret)) {
        if (caret > 0) {
            const int fromEnd = int(text.size()) - caret;
            // Removing only the separator would achieve nothing, since regrouping puts it back;
            // the figure before it goes as well, and "1,234" with the caret at 2 becomes "234".
            if (text[caret - 1] == m_chThousand && caret >= 2)
                text.remove(caret - 2, 2);
            else
                text.remove(caret - 1, 1);
            text = GroupThousands(text);
            caret = int(text.size()) - fromEnd;
        }
    } else {
        // Later decimals move up one place, and the zero that fills the end is taken off again by
        // TrimFraction: "1.25" with the caret at 3 becomes "1.5".
        text.remove(caret - 1, 1);
        text += QLatin1Char('0');
        --caret;
    }
    SetTextAndCaret(TrimFraction(text), caret);
}

void NumEditBuffer::DeleteForward()
{
    QString text = m_text;
    int caret = m_caret;
    // As when deleting backwards, the point is stepped over: Delete at position 2 of "12.5"
    // removes the 5 and leaves "12".
    if (caret < text.size() && text[caret] == m_chDecimal)
        ++caret;
    if (InIntegerPart(text, caret)) {
        if (caret < text.size()) {
            // A separator goes together with the figure after it.
            text.remove(caret, text[caret] == m_chThousand && caret + 1 < text.size() ? 2 : 1);
            // Measured after the removal, because here the figures to the right of the caret are
            // the ones that shrink; DeleteBackward measures before it.
            const int fromEnd = int(text.size()) - caret;
            text = GroupThousands(text);
            caret = int(text.size()) - fromEnd;
        }
    } else if (caret < text.size()) {
        text.remove(caret, 1);
        text += QLatin1Char('0');
    }
    SetTextAndCaret(TrimFraction(text), caret);
}

void NumEditBuffer::ReformatInPlace()
{
    const int selStart = m_selStart;
    const int selEnd = m_selEnd;
    const int caret = m_caret;
    // Tidies what a deletion leaves behind: ".5" becomes "0.5", "005" becomes "5" and a lone "-"
    // becomes empty. The caret keeps its position from the left, limited to the new length.
    SetTextAndCaret(GroupThousands(NormalizeText(RemoveSeparators(m_text))), caret);
    // The tidied text can be shorter than before, so the saved ends are limited to it.
    m_selStart = qMin(selStart, int(m_text.size()));
    m_selEnd = qMin(selEnd, int(m_text.size()));
}
