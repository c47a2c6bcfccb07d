/*
 * Pins the text and number helpers with small tables of input and expected result, with weight on
 * the edges: signs, separators, overflow, null text and double-byte characters. The helpers on
 * QString count in characters, while the Mb functions take Shift JIS byte arrays and count in
 * bytes, so a position from one group cannot be used with the other. The tests share no state and
 * can run in any order.
 */
#include "codec.h"
#include "numbers.h"
#include "sjistext.h"
#include "texthelpers.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

TEST(TextHelpers, ParseInt)
{
    // Commas and spaces are skipped, a sign counts only before the first digit, and the fraction
    // is dropped. Reading stops at a line break and after nine digits, so the result fits an int;
    // what follows is not looked at, which is why 1234567890a gives 123456789 while 12a gives 0.
    const std::pair<QString, int> cases[] = {
        {"1,234", 1234},
        {"-12.7", -12},
        {"12a", 0},
        {"12345678901", 123456789},
        {" + 42", 42},
        {"4-2", 0},
        {"--5", 0},
        {" -7", -7},
        {"1 2 3", 123},
        {"", 0},
        {"12\r\n34", 12},
        {"+", 0},
        {"１２", 0},
        {"1234567890a", 123456789},
        {"-123456789012", -123456789},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(ParseInt(text), expected) << text.toStdString();
    EXPECT_EQ(ParseInt(QString()), 0);
}

TEST(TextHelpers, ParseReal)
{
    // Commas are skipped only before the point: 1,000.5 is read but 1.,5 gives 0. A second point
    // ends the number, so 2.5.9 is 2.5, while a letter spoils all of it.
    const std::pair<QString, double> cases[] = {
        {"12.5", 12.5},   {"-0.25", -0.25}, {"1,000.5", 1000.5}, {"3. 5", 3.5}, {"2.5.9", 2.5},
        {"1.2x", 0.0},    {"x1", 0.0},      {"1.,5", 0.0},       {"7", 7.0},    {"0.1234567891", 0.123456789},
        {"10\n.5", 10.0}, {"", 0.0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(ParseReal(text), expected) << text.toStdString();
    EXPECT_EQ(ParseReal(QString()), 0.0);
}

TEST(TextHelpers, NumbersAsText)
{
    // -100 must not get a comma after its sign. INT_MIN has no positive counterpart in an int, so
    // turning the sign first would overflow.
    const std::pair<int, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {1234567, "1,234,567"},
        {-1234567, "-1,234,567"},
        {-100, "-100"},
        {INT_MIN, "-2,147,483,648"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(IntToStrComma(value), QString::fromLatin1(text)) << value;
    EXPECT_EQ(IntToStr(-5), QStringLiteral("-5"));
    EXPECT_EQ(ULongToCString(4000000000UL), QStringLiteral("4000000000"));
    EXPECT_EQ(ShortToCString(-3), QStringLiteral("-3"));
}

TEST(TextHelpers, BytesToKbAndMb)
{
    // Rounded to the nearest, but not down to 0 when there are bytes: 1 gives 1, 1535 still 1, and
    // 1536, one and a half, gives 2. Adding 512 to 0xFFFFFFFF in 32 bits would wrap round; the
    // last row catches that.
    const std::pair<quint32, quint32> kb[] = {
        {0, 0}, {1, 1}, {1023, 1}, {1024, 1}, {1535, 1}, {1536, 2}, {0xFFFFFFFF, 4194304}};
    for (const auto& [bytes, expected] : kb)
        EXPECT_EQ(BytesToKB(bytes), expected) << bytes;
    const std::pair<quint32, quint32> mb[] = {{0, 0},       {1, 1},       {524287, 1},       {524288, 1},
                                              {1572863, 1}, {1572864, 2}, {0xFFFFFFFF, 4096}};
    for (const auto& [bytes, expected] : mb)
        EXPECT_EQ(BytesToMB(bytes), expected) << bytes;
}

TEST(TextHelpers, SmallNumberRules)
{
    // At 1440 twips to the inch this is 566.93, so cutting the exact value would give 566. Yet -1
    // mm, about -56.7, gives -56 and 0.01 mm, about 0.57, gives 0, so plain rounding would not
    // pass either.
    EXPECT_EQ(MmToTwips(10), 567);
    EXPECT_EQ(MmToTwips(-1), -56);
    EXPECT_EQ(MmToTwips(0.01), 0);
    // Numbers read from files that no int holds stop at the ends of the range.
    EXPECT_EQ(MmToTwips(1e30), std::numeric_limits<int>::max());
    EXPECT_EQ(MmToTwips(-1e30), std::numeric_limits<int>::min());
    EXPECT_EQ(MmToTwips(std::nan("")), 0);
    const uchar bytes[] = {1, 2, 3, 250};
    // The bytes add up to 256 and the result is the complement of the sum, compared in its low 16
    // bits as 0xFEFF.
    EXPECT_EQ(CalcChecksum(bytes, 4) & 0xFFFF, ~256 & 0xFFFF);
    // Source start and end, target start and end, value, expected. A value outside the source is
    // held at the target's ends, and an empty source, 10 to 10, gives the target start where the
    // plain formula would divide by zero.
    const int map[][6] = {{0, 100, 0, 10, 50, 5}, {0, 100, 0, 10, 150, 10}, {0, 100, 0, 10, -5, 0},
                          {10, 10, 0, 10, 5, 0},  {0, 100, 7, 7, 50, 7},    {0, 3, 0, 100, 1, 33}};
    for (const auto& m : map)
        EXPECT_EQ(MapRange(m[0], m[1], m[2], m[3], m[4]), m[5]) << m[4];
    EXPECT_EQ(GetPointDistance({0, 0}, {3, 4}), 5);
    // Corners read from a hostile album page lie at the ends of the range.
    constexpr int kMin = std::numeric_limits<int>::min(), kMax = std::numeric_limits<int>::max();
    EXPECT_EQ(GetPointDistance({kMin, kMin}, {kMax, kMax}), kMax);
    EXPECT_EQ(GetPointDistance({kMax, 0}, {kMin, 0}), kMax);
    const QPoint step = MovePointTowards({kMin, 0}, {kMax, 0}, 10);
    EXPECT_TRUE(step.y() == 0 && step.x() >= kMin && step.x() <= kMin + 10) << step.x();
    // The distance is 50, so a step of 10 covers a fifth of 30 and 40. Equal points, as in the
    // last check, have distance 0, which must not become a divisor.
    EXPECT_EQ(MovePointTowards({0, 0}, {30, 40}, 10), QPoint(6, 8));
    EXPECT_EQ(MovePointTowards({10, 10}, {-20, -30}, 25), QPoint(-5, -10));
    EXPECT_EQ(MovePointTowards({3, 3}, {3, 3}, 5), QPoint(3, 3));
}

TEST(TextHelpers, ApplyDataFormatWithFullWidthInput)
{
    const QString input = QStringLiteral("ＡＢｃ１２");
    // A keeps letters in upper case, a keeps them as they are and 9 keeps digits; Z changes
    // nothing, and an empty code gives the same as a here.
    const std::pair<const char*, QString> cases[] = {
        {"A9", "ABC12"}, {"9", "12"}, {"A", "ABC"}, {"Z", input}, {"a", "ABc"}, {"a9", "ABc12"}, {"", "ABc"},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(ApplyDataFormat(input, QString::fromLatin1(code)), expected) << code;

    // Kanji and hiragana have no half-width form and go; katakana and symbols become half-width.
    EXPECT_EQ(ApplyDataFormat(QStringLiteral("工事ガイド－１（２）"), "A9"), QStringLiteral("ｶﾞｲﾄﾞ-1(2)"));
    EXPECT_EQ(ApplyDataFormat(QStringLiteral("No.１ｱ"), "9"), QStringLiteral("1"));
    EXPECT_EQ(ApplyDataFormat(QStringLiteral("a-b"), "A"), QStringLiteral("A-B"));
    EXPECT_EQ(ApplyDataFormat(QString(), "A"), QString());
}

TEST(TextHelpers, NamesBlanksAndComparisons)
{
    // The rule also refuses a point, comma and semicolon, but lets * through. ソ and 表 hold a
    // backslash byte in Shift JIS and must still pass.
    const std::pair<QString, bool> names[] = {
        {"工事1", true}, {"a*b", true},   {"a.b", false},  {"a/b", false}, {"a\\b", false},
        {"a|b", false},  {"a\"b", false}, {"a,b", false},  {"a:b", false}, {"a;b", false},
        {"<a>", false},  {"a?", false},   {"a\tb", false}, {"", false},    {"ソ表", true},
    };
    for (const auto& [name, valid] : names)
        EXPECT_EQ(IsValidFileName(name), valid) << name.toStdString();

    // Only spaces are trimmed, so the tab stops it and stays.
    EXPECT_EQ(TrimSpaces("  a b \t "), QStringLiteral("a b \t"));
    EXPECT_EQ(TrimLeftSpaces("  a "), QStringLiteral("a "));
    EXPECT_EQ(TrimRightSpaces("  a "), QStringLiteral("  a"));

    // QString's own == treats null and empty as equal; here null sorts before empty.
    const QString null;
    const QString empty("");
    const std::tuple<QString, QString, int> compare[] = {
        {null, null, 0}, {null, empty, -1}, {empty, null, 1},   {empty, empty, 0}, {empty, "a", -1},
        {"a", empty, 1}, {"abc", "ABC", 0}, {"abc", "abd", -1}, {"b", "A", 1},
    };
    for (const auto& [a, b, expected] : compare)
        EXPECT_EQ(SafeCompareNoCase(a, b), expected) << a.toStdString() << "|" << b.toStdString();

    // The last argument ignores case when true. Positions count from the start of the text, not
    // from the start offset, and empty search text is not found, unlike with indexOf.
    EXPECT_EQ(FindSubString(0, "abcABC", "ABC", false), 3);
    EXPECT_EQ(FindSubString(0, "abcABC", "ABC", true), 0);
    EXPECT_EQ(FindSubString(1, "abcABC", "abc", true), 3);
    EXPECT_EQ(FindSubString(4, "abcABC", "abc", true), -1);
    EXPECT_EQ(FindSubString(-1, "abc", "a", true), -1);
    EXPECT_EQ(FindSubString(0, "abc", "", true), -1);
}

TEST(SjisText, StepsOverDoubleByteCharacters)
{
    // ソ is 0x83 0x5C: its trail byte looks like a backslash.
    const QByteArray path = Sjis::Encode(QStringLiteral("C:\\ソフト\\表.jpg"));
    EXPECT_EQ(MbStrChr(path, '\\'), 2);
    EXPECT_EQ(MbStrRChr(path, '\\'), 9);
    EXPECT_EQ(path.lastIndexOf('\\'), 11); // the trail byte of 表 (0x95 0x5C), found by a plain byte search
    EXPECT_EQ(MbStrChr(path, 0x835C), 3);  // ソ as a double-byte code
    EXPECT_EQ(MbStrChr(path, 0x5C83), -1);
    EXPECT_TRUE(IsSjisCode(0x835C));
    EXPECT_FALSE(IsSjisCode(0xF040)); // outside the lead range
    EXPECT_FALSE(IsSjisCode(0x837F));

    const QByteArray so = Sjis::Encode(QStringLiteral("ソ\\"));
    // ソ takes bytes 0 and 1, and its second byte must not match.
    EXPECT_EQ(MbStrStr(so, "\\"), 2);
    EXPECT_EQ(MbStrStr(Sjis::Encode(QStringLiteral("表示")), "\\"), -1);
    EXPECT_EQ(MbStrStr("abc", ""), -1);
    EXPECT_EQ(MbStrStrI(Sjis::Encode(QStringLiteral("ファイルNAME.JPG")), ".jpg"), 12);

    QByteArray upper = Sjis::Encode(QStringLiteral("abcｚａ表ソ"));
    MbStrUpper(upper);
    EXPECT_EQ(Sjis::Decode(upper), QStringLiteral("ABCＺＡ表ソ"));
}

TEST(SjisText, CopiesWithoutSplittingCharacters)
{
    const QByteArray text = Sjis::Encode(QStringLiteral("ab写真"));
    struct Case
    {
        // A limit in bytes. A character that would be split is left out, so 3 gives 2; a limit
        // past the 6 bytes of the text returns the limit itself, 20, not the copied length.
        int n;
        int used;
        QByteArray copied;
    } cases[] = {
        {1, 1, "a"},
        {3, 2, "ab"},
        {4, 4, Sjis::Encode(QStringLiteral("ab写"))},
        {5, 4, Sjis::Encode(QStringLiteral("ab写"))},
        {6, 6, text},
        {20, 20, text},
    };
    for (const Case& c : cases) {
        QByteArray target;
        EXPECT_EQ(MbStrNCopy(target, text, c.n), c.used) << c.n;
        EXPECT_EQ(target, c.copied) << c.n;
    }
    QByteArray untouched("keep");
    // When no whole character fits, the target keeps its old content instead of being emptied.
    EXPECT_EQ(MbStrNCopy(untouched, Sjis::Encode(QStringLiteral("写")), 1), 0);
    EXPECT_EQ(MbStrNCopy(untouched, "abc", 0), 0);
    EXPECT_EQ(untouched, QByteArray("keep"));
}
