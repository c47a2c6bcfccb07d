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
    EXPECT_EQ(Sjis::Encode(QStringLiteral("ゾ")), QByteArray("\x83\x5d"));
    EXPECT_EQ(Sjis::Encode(QStringLiteral("～")), QByteArray("\x81\x60"));
}

TEST(Codec, RefusesWhatCp932CannotEncode)
{
    const QString samples[] = {QStringLiteral("한국"), QStringLiteral("abc😀"), QStringLiteral("€")};
    for (const QString& s : samples)
        EXPECT_FALSE(Sjis::CanEncode(s)) << s.toStdString();
    EXPECT_EQ(Sjis::Unencodable(QStringLiteral("写真한x한😀")), QStringLiteral("한😀"));
}

TEST(Codec, CountsAndCutsInCp932Bytes)
{
    struct Case
    {
        QString text;
        qsizetype max;
        QString expected;
    } cases[] = {
        {QStringLiteral("abcdef"), 4, QStringLiteral("abcd")},
        {QStringLiteral("写真管理"), 5, QStringLiteral("写真")},
        {QStringLiteral("写真管理"), 6, QStringLiteral("写真管")},
        {QStringLiteral("aｱ写"), 3, QStringLiteral("aｱ")}, // half-width katakana is one byte
        {QStringLiteral("aｱ写"), 4, QStringLiteral("aｱ写")},
        {QStringLiteral("写"), 1, QString()},
        {QStringLiteral("abc"), 0, QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Sjis::Truncate(c.text, c.max), c.expected) << c.text.toStdString() << " " << c.max;
    EXPECT_EQ(Sjis::ByteCount(QStringLiteral("aｱ写")), 4);
    EXPECT_EQ(Sjis::TruncateBytes(QByteArray("a\x83\x5d"), 2), QByteArray("a"));
}
