/*
 * Tokenizes, converts and lays out text for album text frames; the functions share no state.
 * LayoutTextFrameLines breaks the text using a measuring function passed in, so it needs no
 * painter. DrawTextFrame supplies the painter's font metrics as that function and draws the
 * resulting lines downwards.
 */
#include "albumtextframe.h"

#include "codec.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <limits>

// A character found in several sets acts by the first match: escape, quote, drop, keep. With space
// dropped, comma kept and ' as the quote, a b,'c d' gives a / b / , / c d. A quote does not end a
// token, so a'b c'd is the single token ab cd. At the end of the text, an open quote's content is
// still output and a lone escape vanishes.
void SplitText(const QString& text, QStringList& out, const QString& drop, const QString& keep,
               const QString& quotes, const QString& escapes)
{
    out.clear();
    QString token;
    QChar openQuote;
    bool quoted = false;
    bool escaped = false;
    auto flush = [&] {
        if (!token.isEmpty())
            out.append(token);
        token.clear();
    };
    for (const QChar c : text) {
        if (escaped) {
            token.append(c);
            escaped = false;
            continue;
        }
        // Inside quotes only the opening character has a meaning; escape characters are ordinary
        // text there.
        if (quoted) {
            if (c == openQuote)
                quoted = false;
            else
                token.append(c);
            continue;
        }
        if (escapes.contains(c)) {
            escaped = true;
        } else if (quotes.contains(c)) {
            quoted = true;
            openQuote = c;
        } else if (drop.contains(c)) {
            flush();
        } else if (keep.contains(c)) {
            flush();
            out.append(QString(c));
        } else {
            token.append(c);
        }
    }
    flush();
}

QString NarrowToWide(const QByteArray& text)
{
    return text.isEmpty() ? QString() : Sjis::Decode(text);
}

QByteArray WideToNarrow(const QString& text)
{
    return text.isEmpty() ? QByteArray() : Sjis::Encode(text);
}

namespace {

// Never splits a surrogate pair.
qsizetype SafeCut(const QString& s, qsizetype n)
{
    // A cut above 1 that would fall between the two halves moves back by one, so the pair goes
    // whole to the remainder: for two letters and a pair, 3 becomes 2.
    n = std::clamp<qsizetype>(n, 1, s.size());
    if (n < s.size() && s.at(n).isLowSurrogate() && n > 1)
        --n;
    return n;
}

} // namespace

QStringList LayoutTextFrameLines(const QString& text, int width,
                                 const std::function<int(const QString&)>& measure)
{
    // Typed backslashes and yen signs are drawn as typed: lines end at line feeds only.
    QStringList pending = text.split(QLatin1Char('\n'));
    // Only one trailing empty piece goes: "a\n" is one line, "a\n\n" is a line and a blank one,
    // and an empty text has no lines.
    if (!pending.isEmpty() && pending.last().isEmpty())
        pending.removeLast(); // the line end of the last line
    for (QString& line : pending)
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    const auto fits = [&](const QString& s) { return measure(s) <= width; };
    QStringList lines;
    for (int i = 0; i < pending.size(); ++i) {
        QString line = pending.at(i);
        if (line.isEmpty() || fits(line)) {
            lines.append(line);
            continue;
        }
        QString carry;
        // Back in steps of four, then forward up to three and back one at a time.
        while (line.size() > 1 && !fits(line)) {
            const qsizetype keep = SafeCut(line, std::max<qsizetype>(1, line.size() - 4));
            carry.prepend(line.mid(keep));
            line.truncate(keep);
        }
        const qsizetype back = SafeCut(carry, std::min<qsizetype>(3, carry.size()));
        if (!carry.isEmpty()) {
            line.append(carry.left(back));
            carry.remove(0, back);
        }
        while (line.size() > 1 && !fits(line)) {
            qsizetype cut = line.size() - 1;
            if (line.at(cut).isLowSurrogate() && cut > 1)
                --cut;
            if (cut < 1)
                break;
            carry.prepend(line.mid(cut));
            line.truncate(cut);
        }
        lines.append(line);
        // Placed directly after the current entry, so the remainder is laid out before the next
        // typed line. Each pass keeps at least one character, so the loop ends.
        if (!carry.isEmpty())
            pending.insert(i + 1, carry);
    }
    return lines;
}

int DrawTextFrame(QPainter* dc, const QString& text, const QRect& frame, int lineHeight)
{
    const QFontMetrics metrics(dc->font());
    const QStringList lines = LayoutTextFrameLines(
        text, frame.width(), [&](const QString& s) { return metrics.horizontalAdvance(s); });
    // A stored frame may be as wide as an int holds: sums are taken in 64 bits and each drawn rectangle
    // ends inside the int range.
    const auto inRange = [](qint64 value, qint64 low, qint64 high) {
        return int(std::clamp(value, low, high));
    };
    constexpr qint64 kMax = std::numeric_limits<int>::max();
    constexpr qint64 kMin = std::numeric_limits<int>::min();
    // Wider than the frame because drawText clips text that does not fit its rectangle, and a
    // single character may be wider than the frame. The upper limit keeps left plus width within
    // an int.
    const int drawWidth = inRange(qint64(frame.width()) * 4, 0, kMax - std::max(0, frame.left()));
    // At least the font's height, so a small lineHeight does not cut off the glyphs; the step
    // between lines and the returned height still use lineHeight.
    const qint64 height = std::max(lineHeight, metrics.height());
    int top = frame.top();
    for (const QString& line : lines) {
        // A blank line draws nothing but still moves the position down.
        if (!line.isEmpty())
            dc->drawText(QRect(frame.left(), top, drawWidth, inRange(height, 0, kMax - std::max(0, top))),
                         Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
        top = inRange(qint64(top) + lineHeight, kMin, kMax);
    }
    return inRange(qint64(lines.size()) * lineHeight, kMin, kMax);
}
