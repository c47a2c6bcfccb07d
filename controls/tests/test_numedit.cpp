/*
 * These tests check the text, value and caret rules of a number field, first on the bare buffer
 * and then through the widget. The buffer tests set text, caret and selection by hand, feed single
 * keys and compare the grouped text, often with the parsed value too. The widget tests send key
 * events to a shown field, so they also cover the route from event to buffer. Settings such as the
 * decimals must be in place before the keys, because they decide which keys are accepted.
 */
#include "numeditbuffer.h"
#include "qznumedit.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Applies keys to a buffer: characters are typed, 'D' is the Delete key.
void Keys(NumEditBuffer& buffer, const QString& keys)
{
    // A backspace needs no branch of its own: '\b' goes through TypeChar like a figure, while
    // Delete has no character and borrows 'D'. A capital D can therefore not be typed as a letter
    // in the table.
    for (QChar k : keys) {
        if (k == QLatin1Char('D'))
            buffer.KeyDelete();
        else
            buffer.TypeChar(k);
    }
}

} // namespace

TEST(NumEdit, KeystrokeTable)
{
    // With two decimals, "1234567" stops at "123,456" because a seventh integer figure is dropped.
    // Backspace on "12.5" leaves no decimals, so the point goes as well and "12" remains.
    struct Case
    {
        const char* name;
        int decimals;
        bool allowNegative;
        QString start; // text before the keys
        int caret;
        QString keys;
        QString text;
        double value;
    } cases[] = {
        {"seventh figure ignored", 2, true, "", 0, "1234567", "123,456", 123456},
        {"decimal typed", 2, true, "", 0, "12.5", "12.5", 12.5},
        {"backspace drops last decimal and point", 2, true, "", 0, "12.5\b", "12", 12},
        {"third decimal ignored", 2, true, "", 0, "1.234", "1.23", 1.23},
        {"zero after the point kept while typing", 2, true, "", 0, "1.05", "1.05", 1.05},
        {"zero after the point shows", 2, true, "", 0, "12.0", "12.0", 12},
        {"minus toggles on", 2, true, "1,234", 2, "-", "-1,234", -1234},
        {"minus toggles off", 2, true, "-1,234", 3, "-", "1,234", 1234},
        {"plus removes minus", 2, true, "-12", 3, "+", "12", 12},
        {"minus refused", 2, false, "1,234", 2, "-", "1,234", 1234},
        {"backspace after separator", 2, true, "1,234", 2, "\b", "234", 234},
        {"backspace keeps inner zeros", 3, true, "1.105", 3, "\b", "1.05", 1.05},
        {"delete first figure", 2, true, "1,234", 0, "D", "234", 234},
        {"delete in fraction", 2, true, "1.25", 2, "D", "1.5", 1.5},
        {"point cuts the integer tail", 2, true, "1,234", 1, ".", "1.", 1},
        {"point without decimals ignored", 0, true, "12", 2, ".5", "125", 125},
        {"letters swallowed", 2, true, "12", 2, "ab", "12", 12},
        {"grouping while typing", 2, true, "", 0, "1234", "1,234", 1234},
        {"leading point", 2, true, "", 0, ".5", "0.5", 0.5},
    };
    for (const Case& c : cases) {
        NumEditBuffer buffer;
        buffer.SetDecimals(c.decimals);
        buffer.SetAllowNegative(c.allowNegative);
        // The last two arguments bound the selection; both equal to the caret means that nothing
        // is selected.
        buffer.SetState(c.start, c.caret, c.caret, c.caret);
        Keys(buffer, c.keys);
        EXPECT_EQ(buffer.Text(), c.text) << c.name;
        EXPECT_DOUBLE_EQ(buffer.Value(), c.value) << c.name;
    }
}

TEST(NumEdit, TypingOverASelectionReplacesIt)
{
    NumEditBuffer buffer;
    // The selection covers positions 0 to 3, "123", while the caret stands at 7. The typed 9 must
    // land in the selection, not at the caret.
    buffer.SetState(QStringLiteral("123,456"), 7, 0, 3);
    buffer.TypeChar(QLatin1Char('9'));
    EXPECT_EQ(buffer.Text(), QStringLiteral("9,456"));
}

TEST(NumEdit, SettingsReformatTheValue)
{
    NumEditBuffer buffer;
    buffer.SetValue(1.5);
    EXPECT_EQ(buffer.Text(), QStringLiteral("1.5"));
    // Fewer decimals cut the number instead of rounding it: 1.5 becomes 1, not 2, and the value
    // follows the text.
    buffer.SetDecimals(0);
    EXPECT_EQ(buffer.Text(), QStringLiteral("1"));
    EXPECT_DOUBLE_EQ(buffer.Value(), 1.0);

    NumEditBuffer grouped;
    // Seven integer figures pass here, since the limit of six applies to typing and not to
    // SetValue.
    grouped.SetValue(-1234567.125);
    EXPECT_EQ(grouped.Text(),
              QStringLiteral("-1,234,567.125")); // a value set from outside keeps four decimals
    grouped.SetGrouping(false);
    EXPECT_EQ(grouped.Text(), QStringLiteral("-1234567.125"));
}

TEST(NumEdit, CommaDecimalLocale)
{
    // The decimal sign comes first, then the grouping sign. Position 7 below is the end of
    // "1.234,5", where a typed grouping sign is swallowed and does not act as a decimal point.
    NumEditBuffer buffer(QLatin1Char(','), QLatin1Char('.'));
    buffer.SetValue(1234.5);
    EXPECT_EQ(buffer.Text(), QStringLiteral("1.234,5"));
    buffer.SetState(buffer.Text(), 7, 7, 7);
    buffer.TypeChar(QLatin1Char('.'));
    EXPECT_EQ(buffer.Text(), QStringLiteral("1.234,5"));
    buffer.TypeChar(QLatin1Char('2'));
    EXPECT_EQ(buffer.Text(), QStringLiteral("1.234,52"));
    EXPECT_DOUBLE_EQ(buffer.Value(), 1234.52);
}

TEST(NumEdit, NormalizeTextTable)
{
    NumEditBuffer buffer;
    // Normalizing drops grouping, idle zeros and a lone sign. It rounds at the fourth decimal, so
    // 0.00005 gives 0.0001.
    const struct
    {
        QString in;
        QString out;
    } cases[] = {
        {"007", "7"}, {"12.", "12"},         {"1.2300", "1.23"},    {"-0", "0"}, {"-", ""},
        {"", ""},     {"1,234.5", "1234.5"}, {"0.00005", "0.0001"}, {"abc", ""}, {"-.5", "-0.5"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(buffer.NormalizeText(c.in), c.out) << c.in.toStdString();
}

TEST(NumEdit, WidgetFiltersRealKeystrokes)
{
    QZNumEdit edit(QLatin1Char('.'), QLatin1Char(','));
    edit.show();
    QTest::keyClicks(&edit, QStringLiteral("1234.05"));
    EXPECT_EQ(edit.text(), QStringLiteral("1,234.05"));
    EXPECT_DOUBLE_EQ(edit.GetValue(), 1234.05);

    // Both paste shortcuts must be refused; a paste that got through would bring 999 into the
    // text.
    QApplication::clipboard()->setText(QStringLiteral("999"));
    QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(&edit, Qt::Key_Insert, Qt::ShiftModifier);
    EXPECT_EQ(edit.text(), QStringLiteral("1,234.05"));

    QTest::keyClick(&edit, Qt::Key_Home);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.text(), QStringLiteral("234.05"));
    QTest::keyClick(&edit, Qt::Key_Minus);
    EXPECT_EQ(edit.text(), QStringLiteral("-234.05"));
    EXPECT_DOUBLE_EQ(edit.GetValue(), -234.05);
}

// Ctrl+A selects the whole number, so that what is typed next replaces it.
TEST(NumEdit, SelectAllThenTypingReplacesTheNumber)
{
    QZNumEdit edit(QLatin1Char('.'), QLatin1Char(','));
    edit.SetDecimals(0);
    edit.show();
    edit.SetValue(1280);
    // The caret is put at the end with nothing selected, so the selection checked below can only
    // come from Ctrl+A.
    edit.setCursorPosition(int(edit.text().size()));
    QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit.selectedText().toStdString(), edit.text().toStdString());
    QTest::keyClicks(&edit, QStringLiteral("640"));
    EXPECT_EQ(edit.text().toStdString(), "640");
    EXPECT_DOUBLE_EQ(edit.GetValue(), 640);
}
