/*
 * Walks CP932 byte strings one character at a time for the searches, the bounded copy and the case
 * changes. Each walk starts at byte 0, since a byte such as 0x83 can be a lead or a trail and only
 * the path from the front tells which. IsSjisPair decides every step through charLength. A lead
 * byte without a valid trail counts as one single-byte character, so a walk moves forward even
 * over broken text.
 */
#include "sjistext.h"

namespace {

constexpr unsigned char kFullWidthLead = 0x82;
constexpr unsigned char kFullWidthSmallA = 0x81;
constexpr unsigned char kFullWidthSmallZ = 0x9A;
constexpr unsigned char kFullWidthCaseStep = 0x21; // ａ 0x8281 -> Ａ 0x8260

// Plain char may be signed; without the cast 0x82 could be negative and fail every range test.
unsigned char byteAt(const QByteArray& text, qsizetype i)
{
    return static_cast<unsigned char>(text.at(i));
}

// Length of the character at i: 2 for a double-byte character, else 1.
qsizetype charLength(const QByteArray& text, qsizetype i)
{
    return IsSjisPair(text, i) ? 2 : 1;
}

// A single-byte code never matches half of a pair: searching 0x5C in the bytes 83 5C fails at 0,
// and the walk then skips 1.
bool matchesAt(const QByteArray& text, qsizetype i, unsigned code)
{
    if (code > 0xFF) {
        return IsSjisPair(text, i) && byteAt(text, i) == ((code >> 8) & 0xFF) &&
               byteAt(text, i + 1) == (code & 0xFF);
    }
    return !IsSjisPair(text, i) && byteAt(text, i) == code;
}

QByteArray lowerAscii(const QByteArray& text)
{
    QByteArray out = text;
    // Trail bytes may lie in A..Z, as in 83 41; changing one would turn it into another character.
    for (qsizetype i = 0; i < out.size(); i += charLength(text, i)) {
        const unsigned char c = byteAt(out, i);
        if (!IsSjisPair(text, i) && c >= 'A' && c <= 'Z')
            out[i] = char(c + ('a' - 'A'));
    }
    return out;
}

} // namespace

bool IsSjisLead(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEF);
}

bool IsSjisTrail(unsigned char c)
{
    return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC);
}

bool IsSjisPair(const QByteArray& text, qsizetype index)
{
    return index >= 0 && index + 1 < text.size() && IsSjisLead(byteAt(text, index)) &&
           IsSjisTrail(byteAt(text, index + 1));
}

bool IsSjisCode(quint16 code)
{
    return IsSjisLead(code >> 8) && IsSjisTrail(code & 0xFF);
}

qsizetype MbStrChr(const QByteArray& text, unsigned code)
{
    for (qsizetype i = 0; i < text.size(); i += charLength(text, i)) {
        if (matchesAt(text, i, code))
            return i;
    }
    return -1;
}

qsizetype MbStrRChr(const QByteArray& text, unsigned code)
{
    // Searches forward and keeps the last hit, because a backward step could land on a trail byte.
    qsizetype found = -1;
    for (qsizetype i = 0; i < text.size(); i += charLength(text, i)) {
        if (matchesAt(text, i, code))
            found = i;
    }
    return found;
}

int MbStrNCopy(QByteArray& target, const QByteArray& source, int n)
{
    if (n <= 0)
        return 0;
    int limit = n;
    // When the n-th byte opens a double-byte character, the limit steps back before it.
    for (qsizetype i = 0; i < source.size() && i < n; i += charLength(source, i)) {
        // With 41 83 5C and n = 2, the pair at 1 would end at 3, so the limit becomes 1 and only
        // 41 is copied.
        if (IsSjisPair(source, i) && i + 2 > n) {
            limit = n - 1;
            break;
        }
    }
    if (limit == 0)
        return 0;
    // left() stops at the source's end but the limit is returned unchanged: two bytes with n = 10
    // copy 2 and return 10.
    target = source.left(limit);
    return limit;
}

qsizetype MbStrStr(const QByteArray& text, const QByteArray& pattern)
{
    if (text.isEmpty() || pattern.isEmpty())
        return -1;
    for (qsizetype i = 0; i + pattern.size() <= text.size(); i += charLength(text, i)) {
        if (text.mid(i, pattern.size()) == pattern)
            return i;
    }
    return -1;
}

qsizetype MbStrStrI(const QByteArray& text, const QByteArray& pattern)
{
    if (text.isEmpty() || pattern.isEmpty())
        return -1;
    // Lowering keeps every byte position, so the index also holds for the original text.
    // Full-width letters still compare exactly.
    return MbStrStr(lowerAscii(text), lowerAscii(pattern));
}

void MbStrUpper(QByteArray& text)
{
    for (qsizetype i = 0; i < text.size(); i += charLength(text, i)) {
        const unsigned char c = byteAt(text, i);
        if (IsSjisPair(text, i)) {
            const unsigned char trail = byteAt(text, i + 1);
            // The new trails run from 0x60 to 0x79, still valid, so the loop's next step remains
            // 2.
            if (c == kFullWidthLead && trail >= kFullWidthSmallA && trail <= kFullWidthSmallZ)
                text[i + 1] = char(trail - kFullWidthCaseStep);
        } else if (c >= 'a' && c <= 'z') {
            text[i] = char(c - ('a' - 'A'));
        }
    }
}
