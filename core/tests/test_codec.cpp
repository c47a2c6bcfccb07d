/*
 * Pins how Unicode text turns into CP932 bytes and back through the functions of Sjis. CanEncode
 * and Unencodable say what has a CP932 form, Encode and Decode convert, and ByteCount and Truncate
 * measure and cut in encoded bytes. Several tests run one string through most of these, because
 * they have to agree on the form and the byte length of a character. The tests share no state, so
 * their order does not matter.
 */
#include "codec.h"

#include <gtest/gtest.h>

TEST(Codec, RoundTripsWhatCp932CanEncode)
{
    const QString samples[] = {QString(), QStringLiteral("abc123"), QStringLiteral("ゾルペッタデータ"),
                               QStringLiteral("①㈱～ｱｲｳ髙"), QStringLiteral("写真管理\\P0000001.JPG")};
    for (const QString& s : samples) {
        EXPECT_TRUE(Sjis::CanEncode(s)) << s.toStdString();
        EXPECT_EQ(Sjis::Decode(Sjis::Encode(s)), s) << s.toStdString();
    }
    // The second byte of ゾ is 0x5D, the ASCII code of ']', so a trail byte cannot be told from
    // ASCII without its lead byte.
    EXPECT_EQ(Sjis::Encode(QStringLiteral("ゾ")), QByteArray("\x83\x5d"));
    EXPECT_EQ(Sjis::Encode(QStringLiteral("～")), QByteArray("\x81\x60"));
}

TEST(Codec, RefusesWhatCp932CannotEncode)
{
    const QString samples[] = {QStringLiteral("한국"), QStringLiteral("abc😀"), QStringLiteral("€")};
    for (const QString& s : samples)
        EXPECT_FALSE(Sjis::CanEncode(s)) << s.toStdString();
    // Characters come back in their order in the text, and 😀 comes back whole although it takes
    // two UTF-16 units.
    EXPECT_EQ(Sjis::Unencodable(QStringLiteral("写真한x한😀")), QStringLiteral("한😀"));
}

// What Linux input methods and other software type for JIS characters, encoded as the CP932 character.
TEST(Codec, EncodesTheOtherUnicodeFormsOfJisCharacters)
{
    struct Case
    {
        char16_t typed;
        const char* bytes;
    } cases[] = {
        {u'\u301C', "\x81\x60"}, // 〜 wave dash, as typed for から
        {u'\u2212', "\x81\x7C"}, // − minus sign
        {u'\u2016', "\x81\x61"}, // ‖ double vertical line
        {u'\u00A2', "\x81\x91"}, // ¢
        {u'\u00A3', "\x81\x92"}, // £
        {u'\u00AC', "\x81\xCA"}, // ¬
        {u'\u2014', "\x81\x5C"}, // — em dash
    };
    for (const Case& c : cases) {
        const QString text = QStringLiteral("1") + QChar(c.typed) + QStringLiteral("2写");
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(Sjis::CanEncode(text));
        EXPECT_TRUE(Sjis::Unencodable(text).isEmpty());
        EXPECT_EQ(Sjis::Encode(text), QByteArray("1") + c.bytes + QByteArray("2\x8E\xCA"));
        // One byte each for the digits, two each for the typed character and 写: 1 + 2 + 1 + 2 = 6.
        EXPECT_EQ(Sjis::ByteCount(text), 6);
        // The cut text carries the CP932 form of the typed character, so it need not be a prefix
        // of the input.
        EXPECT_EQ(Sjis::Truncate(text, 3), QStringLiteral("1") + Sjis::ToCp932Forms(QString(QChar(c.typed))));
    }
}

// A character without a CP932 form is reported and written as '?', never as bytes that are no character.
TEST(Codec, WritesQuestionMarksForWhatItCannotEncode)
{
    const QString text = QStringLiteral("工事〜한😀€");
    EXPECT_FALSE(Sjis::CanEncode(text));
    EXPECT_EQ(Sjis::Unencodable(text), QStringLiteral("한😀€"));
    const QByteArray bytes = Sjis::Encode(text);
    // One mark per character, not per UTF-16 unit: 😀 is a surrogate pair but gives a single '?'.
    EXPECT_EQ(bytes, Sjis::Encode(QStringLiteral("工事～")) + "???");
    EXPECT_FALSE(bytes.contains("\xFC\xFC"));
    // Three encodable characters at two bytes and three marks at one: 6 + 3 = 9.
    EXPECT_EQ(Sjis::ByteCount(text), 9);
}

TEST(Codec, CountsAndCutsInCp932Bytes)
{
    struct Case
    {
        QString text;
        // A limit in bytes: 写真管理 takes 8, so 5 and 7 fall inside a character and the cut moves
        // back to 4 and 6.
        qsizetype max;
        QString expected;
    } cases[] = {
        {QStringLiteral("abcdef"), 4, QStringLiteral("abcd")},
        {QStringLiteral("写真管理"), 5, QStringLiteral("写真")},
        {QStringLiteral("写真管理"), 6, QStringLiteral("写真管")},
        {QStringLiteral("写真管理"), 7, QStringLiteral("写真管")},
        {QStringLiteral("写真管理"), 8, QStringLiteral("写真管理")},
        {QStringLiteral("aｱ写"), 3, QStringLiteral("aｱ")}, // half-width katakana is one byte
        {QStringLiteral("aｱ写"), 4, QStringLiteral("aｱ写")},
        {QStringLiteral("写"), 1, QString()},
        {QStringLiteral("abc"), 0, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sjis::Truncate(c.text, c.max), c.expected) << c.text.toStdString() << " " << c.max;
    EXPECT_EQ(Sjis::ByteCount(QStringLiteral("aｱ写")), 4);
    // Works on bytes already encoded: a limit of 2 would keep the lead byte 0x83 without its trail
    // byte, so both go.
    EXPECT_EQ(Sjis::TruncateBytes(QByteArray("a\x83\x5d"), 2), QByteArray("a"));
}
