/*
 * Cleans, checks and compares typed text, and converts between text and numbers. ParseInt and
 * ParseReal share collectInteger, which consumes the whole part and leaves the index where
 * ParseReal looks for a decimal point. ApplyDataFormat sends characters through ToHalfWidth,
 * filters the pieces by the letters in the code and passes the rest to Sjis::Truncate. Only
 * constant data outlives a call, so the functions can be called in any order.
 */
#include "texthelpers.h"

#include "codec.h"

#include <QStringView>
#include <iterator>

namespace {

// Nine figures give at most 999,999,999, which fits a 32-bit int, so ParseInt can cast without a
// range check.
constexpr int kMaxNumberFigures = 9;
constexpr qsizetype kFormatBufferBytes = 299;

// Full-width katakana U+30A1..U+30FC and their half-width forms (voiced ones take a mark).
const char16_t* const kKatakanaHalf[] = {
    u"ｧ",  u"ｱ",  u"ｨ", u"ｲ",  u"ｩ",  u"ｳ",  u"ｪ",  u"ｴ",  u"ｫ",  u"ｵ",  u"ｶ",  u"ｶﾞ", u"ｷ",  u"ｷﾞ",
    u"ｸ",  u"ｸﾞ", u"ｹ", u"ｹﾞ", u"ｺ",  u"ｺﾞ", u"ｻ",  u"ｻﾞ", u"ｼ",  u"ｼﾞ", u"ｽ",  u"ｽﾞ", u"ｾ",  u"ｾﾞ",
    u"ｿ",  u"ｿﾞ", u"ﾀ", u"ﾀﾞ", u"ﾁ",  u"ﾁﾞ", u"ｯ",  u"ﾂ",  u"ﾂﾞ", u"ﾃ",  u"ﾃﾞ", u"ﾄ",  u"ﾄﾞ", u"ﾅ",
    u"ﾆ",  u"ﾇ",  u"ﾈ", u"ﾉ",  u"ﾊ",  u"ﾊﾞ", u"ﾊﾟ", u"ﾋ",  u"ﾋﾞ", u"ﾋﾟ", u"ﾌ",  u"ﾌﾞ", u"ﾌﾟ", u"ﾍ",
    u"ﾍﾞ", u"ﾍﾟ", u"ﾎ", u"ﾎﾞ", u"ﾎﾟ", u"ﾏ",  u"ﾐ",  u"ﾑ",  u"ﾒ",  u"ﾓ",  u"ｬ",  u"ﾔ",  u"ｭ",  u"ﾕ",
    u"ｮ",  u"ﾖ",  u"ﾗ", u"ﾘ",  u"ﾙ",  u"ﾚ",  u"ﾛ",  u"",   u"ﾜ",  u"",   u"",   u"ｦ",  u"ﾝ",  u"ｳﾞ",
    u"",   u"",   u"",  u"",   u"",   u"",   u"･",  u"ｰ",
};
// The index is the code point minus 0x30A1: U+30AC is entry 11, a letter plus its voicing mark. A
// missing entry would shift all later ones. Empty strings mark characters without a half-width
// form.
static_assert(std::size(kKatakanaHalf) == 0x30FC - 0x30A1 + 1);

struct SymbolPair
{
    char16_t full;
    const char16_t* half;
};
// These lie outside the two ranges that ToHalfWidth handles by arithmetic or index, so they are
// searched one by one.
const SymbolPair kSymbols[] = {
    {u'　', u" "}, {u'、', u"､"},  {u'。', u"｡"}, {u'「', u"｢"}, {u'」', u"｣"}, {u'゛', u"ﾞ"},
    {u'゜', u"ﾟ"}, {u'￥', u"\\"}, {u'’', u"'"},  {u'”', u"\""}, {u'‘', u"`"},  {u'￣', u"~"},
};

bool isAsciiDigit(QChar c)
{
    return c >= '0' && c <= '9';
}

// Collects the integer part. Returns false when the text is not a number; stops at '.', CR, LF,
// the end, or when nine figures are taken. 'index' is left on the character that ended it.
bool collectInteger(const QString& text, qsizetype& index, bool& negative, long double& value, bool& full)
{
    int figures = 0;
    bool anyTaken = false;
    full = false;
    for (; index < text.size(); ++index) {
        const QChar c = text[index];
        if (c == ' ' || c == '+' || c == ',')
            continue;
        if (c == '.' || c == '\r' || c == '\n')
            return true;
        // The sign counts as something taken, so a later '-' reaches the digit test and makes the
        // text invalid: "-5" is read, "5-" and "--5" are not.
        if (c == '-' && !anyTaken) {
            negative = true;
            anyTaken = true;
            continue;
        }
        if (!isAsciiDigit(c))
            return false;
        value = value * 10 + (c.unicode() - '0');
        anyTaken = true;
        // The index moves past the ninth figure, and 'full' keeps ParseReal from reading decimals:
        // "123456789.5" gives 123456789.
        if (++figures == kMaxNumberFigures) {
            full = true;
            ++index;
            return true;
        }
    }
    return true;
}

} // namespace

QString TrimLeftSpaces(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    return text.mid(i);
}

QString TrimRightSpaces(const QString& text)
{
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == ' ')
        --n;
    return text.left(n);
}

QString TrimSpaces(const QString& text)
{
    return TrimRightSpaces(TrimLeftSpaces(text));
}

bool IsValidFileName(const QString& text)
{
    if (text.isEmpty())
        return false;
    static const QString refused = QStringLiteral("\",./:;<>?\\|");
    for (QChar c : text) {
        if (refused.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

int SafeCompareNoCase(const QString& a, const QString& b)
{
    // Qt counts a null text as empty too, so null must be tested first to sort before an empty
    // text.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull() ? 0 : (a.isNull() ? -1 : 1);
    if (a.isEmpty() || b.isEmpty())
        return a.isEmpty() && b.isEmpty() ? 0 : (a.isEmpty() ? -1 : 1);
    const int r = a.compare(b, Qt::CaseInsensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int FindSubString(int start, const QString& text, const QString& pattern, bool ignoreCase)
{
    // A pattern longer than the text makes the difference negative, so even start 0 is refused.
    if (pattern.isEmpty() || start < 0 || start > text.size() - pattern.size())
        return -1;
    return int(text.indexOf(pattern, start, ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive));
}

QString ToHalfWidth(QChar c)
{
    const char16_t u = c.unicode();
    // Full-width forms follow the order of ASCII, so a fixed shift converts them: U+FF21 becomes
    // 0x41, 'A'.
    if (u >= 0xFF01 && u <= 0xFF5E)
        return QChar(char16_t(u - 0xFF01 + 0x21));
    if (u >= 0x30A1 && u <= 0x30FC)
        return QString::fromUtf16(kKatakanaHalf[u - 0x30A1]);
    for (const SymbolPair& s : kSymbols) {
        if (s.full == u)
            return QString::fromUtf16(s.half);
    }
    // Plain ASCII passes here unchanged; a character that needs two bytes gives an empty text and
    // so vanishes in ApplyDataFormat.
    const QString one(c);
    if (Sjis::CanEncode(one) && Sjis::ByteCount(one) == 1)
        return one;
    return QString();
}

QString ApplyDataFormat(const QString& text, const QString& code)
{
    if (text.isEmpty())
        return QString();
    // 'Z' returns before the conversion and the byte limit, so the text comes back whole.
    if (code.contains('Z'))
        return text;
    const bool upper = code.contains('A');
    const bool lower = code.contains('a');
    const bool figures = code.contains('9');
    QString out;
    for (QChar c : text) {
        // One character can become two, as voiced katakana do, so each piece is filtered by
        // itself. The text "b1" gives "B1" with "A9", "B" with "A" and "1" with "9".
        for (QChar h : ToHalfWidth(c)) {
            if (upper)
                h = h.toUpper();
            else if (!lower && figures && !isAsciiDigit(h))
                continue;
            if (isAsciiDigit(h) && !figures)
                continue;
            out += h;
        }
    }
    return Sjis::Truncate(out, kFormatBufferBytes);
}

int ParseInt(const QString& text)
{
    if (text.isNull())
        return 0;
    qsizetype index = 0;
    bool negative = false;
    bool full = false;
    long double value = 0;
    if (!collectInteger(text, index, negative, value, full))
        return 0;
    return int(negative ? -value : value);
}

double ParseReal(const QString& text)
{
    if (text.isNull())
        return 0.0;
    qsizetype index = 0;
    bool negative = false;
    bool full = false;
    long double value = 0;
    if (!collectInteger(text, index, negative, value, full))
        return 0.0;
    if (!full && index < text.size() && text[index] == '.') {
        ++index;
        long double scale = 0.1L;
        int decimals = 0;
        // Unlike the whole part, decimals accept no '+' or ',': either makes the result 0. "1.25"
        // adds 2 * 0.1 and then 5 * 0.01 to 1.
        for (; index < text.size() && decimals < kMaxNumberFigures; ++index) {
            const QChar c = text[index];
            if (c == ' ')
                continue;
            if (c == '.' || c == '\r' || c == '\n')
                break;
            if (!isAsciiDigit(c))
                return 0.0;
            value += (c.unicode() - '0') * scale;
            scale /= 10;
            ++decimals;
        }
    }
    return double(negative ? -value : value);
}

int IntAbs(int value)
{
    return value < 0 ? -value : value;
}

QString IntToStr(int value)
{
    return QString::number(value);
}

QString IntToStrComma(int value)
{
    return IntToStrComma64(value);
}

QString IntToStrComma64(qint64 value)
{
    // Negating as unsigned gives the right magnitude even for the smallest qint64, whose positive
    // counterpart does not fit the signed type.
    const QString digits = QString::number(value < 0 ? 0 - quint64(value) : quint64(value));
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes in where the figures left are a multiple of three: 1234567 gets one before
        // index 1 (six left) and index 4 (three left).
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return value < 0 ? '-' + out : out;
}

QString IntToCString(int value)
{
    return QString::number(value);
}

QString LongToCString(long value)
{
    return QString::number(value);
}

QString ShortToCString(short value)
{
    return QString::number(long(value));
}

QString ULongToCString(unsigned long value)
{
    return QString::number(value);
}
