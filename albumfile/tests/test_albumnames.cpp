/*
 * Pins down the two album name rules. A typed name goes through AlbumNameProblem, which returns
 * the message to show, or an empty string when the name is accepted. A suggested name comes from
 * ProposedAlbumName, which takes the project name, or the clock if there is none, and cuts it to
 * kAlbumNameBytes. Both work in CP932 terms, so the cases turn on bytes rather than QChars.
 */
#include "albumnames.h"
#include "codec.h"

#include <gtest/gtest.h>

TEST(AlbumNames, ProblemsOfTypedNames)
{
    const QString forbidden = QStringLiteral("アルバム名には以下の文字は使用できません。\n\\/:.,;?\"<>|'");
    struct Case
    {
        QString name;
        QString expected; // empty: accepted
    } cases[] = {
        {"", "アルバム名を入力して下さい。"},
        {"現場写真", ""},
        {"擁壁工〜その２", ""}, // the input method's wave dash is the CP932 one
        {"A/B", forbidden},
        {"a.vlb", forbidden},
        {"it's", forbidden},
        {"x<y", forbidden},
        {"tab\there", forbidden},
        {"表示", ""}, // a trail byte 0x5C is no separator
    };
    for (const Case& c : cases)
        EXPECT_EQ(AlbumNameProblem(c.name), c.expected) << c.name.toStdString();
    EXPECT_TRUE(
        AlbumNameProblem(QStringLiteral("写真😀")).startsWith(QStringLiteral("アルバム名に使用できない文字")));
}

TEST(AlbumNames, ProposedNameIsCutOnACharacterBoundary)
{
    // Written as yyMMddHHmm this moment is 2404010905, which gives the empty project name one
    // exact expected result.
    const QDateTime now(QDate(2024, 4, 1), QTime(9, 5));
    const QString ascii47 = QString(47, QLatin1Char('a'));
    struct Case
    {
        QString project;
        QString expected;
    } cases[] = {
        {"", "新規2404010905"},
        {"国道１号線改良工事", "国道１号線改良工事"},
        {QString(24, QChar(0x5DE5)), QString(24, QChar(0x5DE5))}, // 48 bytes fit
        {QString(25, QChar(0x5DE5)), QString(24, QChar(0x5DE5))},
        {ascii47 + QStringLiteral("工"), ascii47}, // the 48th byte would start a double-byte character
        {ascii47 + QStringLiteral("ab"), ascii47 + QStringLiteral("a")},
    };
    for (const Case& c : cases) {
        const QString name = ProposedAlbumName(c.project, now);
        EXPECT_EQ(name, c.expected) << c.project.toStdString();
        EXPECT_LE(Sjis::ByteCount(name), kAlbumNameBytes);
    }
}
