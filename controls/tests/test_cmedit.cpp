/*
 * Checks a masked edit field at two levels: the mask object alone, which works on plain text and a
 * caret state, and the widget driven by simulated keys. Init turns a template into a row of
 * positions, where a position is either a literal or a set of accepted characters, and empty input
 * positions show as underscores. The tests that go on to use a mask assert that Init succeeded
 * first.
 */
#include "cmedit.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {
// Ten positions: eight digit sets and two literal slashes. A set checks its own character only, so
// 2005/19/39 would fit the mask too.
const QString kDate = QStringLiteral("[1-2][0-9][0-9][0-9]/[0-1][0-9]/[0-3][0-9]");
}

TEST(CmEdit, InitRefusesBadTemplates)
{
    const struct
    {
        QString mask;
        bool ok;
        QString shown;
    } cases[] = {
        {"[0-9", false, "Init failed."},
        {"[[0-9]]", false, "Init failed."},
        {"0-9]", false, "Init failed."},
        {"[-9]", false, "SetValidChars failed."},
        {"", true, ""},
        {kDate, true, "____/__/__"},
    };
    for (const auto& c : cases) {
        CmEdit edit;
        EXPECT_EQ(edit.Init(c.mask, QString()), c.ok) << c.mask.toStdString();
        EXPECT_EQ(edit.text(), c.shown) << c.mask.toStdString();
        EXPECT_EQ(edit.isEnabled(), c.ok) << c.mask.toStdString();
    }
}

TEST(CmEdit, TemplateSetsRangesEscapesAndLiterals)
{
    CmEditMask mask;
    // After the C++ escapes the template reads [a-c\-]-\[x-a]: a backslash escapes inside brackets
    // but is an ordinary literal outside them, which gives four positions.
    ASSERT_EQ(mask.Init(QStringLiteral("[a-c\\-]-\\[x-a]")), CmEditMask::InitOk);
    ASSERT_EQ(mask.Size(), 4);
    EXPECT_EQ(mask.Pos(0).chars, QStringLiteral("abc-"));
    EXPECT_FALSE(mask.Pos(0).literal);
    EXPECT_TRUE(mask.Pos(1).literal);
    EXPECT_EQ(mask.Pos(1).chars, QStringLiteral("-"));
    EXPECT_EQ(mask.Pos(2).chars, QStringLiteral("\\"));
    EXPECT_TRUE(mask.Pos(2).literal);
    EXPECT_EQ(mask.Pos(3).chars, QStringLiteral("x")); // a range backwards adds nothing
    EXPECT_FALSE(mask.Pos(3).literal);

    CmEditMask tooLong;
    EXPECT_EQ(tooLong.Init(QString(257, QLatin1Char('x'))), CmEditMask::InitCharsFailed);
}

TEST(CmEdit, ApplyTextAndInputChars)
{
    CmEditMask mask;
    ASSERT_EQ(mask.Init(kDate), CmEditMask::InitOk);
    EXPECT_EQ(mask.ApplyText(QStringLiteral("20051231")), QStringLiteral("2005/12/31"));
    EXPECT_EQ(mask.ApplyText(QString()), QStringLiteral("____/__/__"));
    // The refused 3 still uses up the first position, so 005 lands in the next three.
    EXPECT_EQ(mask.ApplyText(QStringLiteral("3005")), QStringLiteral("_005/__/__"));
    // Literals are dropped and empty positions come back as spaces, while positions past the end
    // of a short text come back as underscores.
    EXPECT_EQ(mask.GetInputChars(QStringLiteral("2005/1_/__")), QStringLiteral("20051   "));
    EXPECT_EQ(mask.GetInputChars(QStringLiteral("2005/1")), QStringLiteral("20051___"));
}

TEST(CmEdit, DateTypingJumpsOverLiteralsAndRefusesOutsiders)
{
    CmEdit edit;
    edit.show();
    ASSERT_TRUE(edit.Init(kDate, QString()));
    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClicks(&edit, QStringLiteral("3"));
    EXPECT_EQ(edit.text(), QStringLiteral("____/__/__"));
    EXPECT_EQ(edit.Caret(), 0);

    // The fifth digit lands at index 5, past the slash at index 4.
    QTest::keyClicks(&edit, QStringLiteral("20051"));
    EXPECT_EQ(edit.text(), QStringLiteral("2005/1_/__"));
    EXPECT_EQ(edit.GetInputChars(), QStringLiteral("20051   "));
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.text(), QStringLiteral("2005/__/__"));
    EXPECT_EQ(edit.Caret(), 5);

    QTest::keyClicks(&edit, QStringLiteral("1231"));
    EXPECT_EQ(edit.text(), QStringLiteral("2005/12/31"));
    EXPECT_EQ(edit.GetInputChars(), QStringLiteral("20051231"));
}

TEST(CmEdit, TypingOverASelectionResetsIt)
{
    CmEdit edit;
    edit.show();
    ASSERT_TRUE(edit.Init(kDate, QStringLiteral("20051231")));
    edit.setSelection(2, 5); // "05/12"
    QTest::keyClicks(&edit, QStringLiteral("7"));
    // Index 2 takes the 7, input positions 3, 5 and 6 are emptied, and the slashes and the 31 stay
    // in place.
    EXPECT_EQ(edit.text(), QStringLiteral("207_/__/31"));
    EXPECT_EQ(edit.Caret(), 3);
}

TEST(CmEdit, NavigationKeys)
{
    CmEditMask mask;
    ASSERT_EQ(mask.Init(kDate), CmEditMask::InitOk);
    CmEditMask::State state;
    state.text = mask.ApplyText(QStringLiteral("20051231"));
    state.caret = 5;
    mask.Left(state);
    EXPECT_EQ(state.caret, 3);
    mask.Right(state);
    EXPECT_EQ(state.caret, 5);
    mask.End(state, false);
    EXPECT_EQ(state.caret, 10);
    mask.Right(state);
    EXPECT_EQ(state.caret, 10);
    mask.Home(state, false);
    EXPECT_EQ(state.caret, 0);
    mask.Left(state);
    EXPECT_EQ(state.caret, 0);
    state.caret = 8;
    // Delete empties index 8 and steps on to 9; the 1 behind it does not move up.
    mask.DeleteKey(state);
    EXPECT_EQ(state.text, QStringLiteral("2005/12/_1"));
    EXPECT_EQ(state.caret, 9);
    mask.End(state, true);
    EXPECT_EQ(state.caret, 9); // the selection grows, the caret stays
    EXPECT_EQ(state.selStart, 9);
    EXPECT_EQ(state.selEnd, 10);
}
