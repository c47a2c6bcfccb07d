/*
 * Drives the input box without a modal loop: a test shows it, fills the edit field, calls accept
 * or reject, and reads the outcome from the box's visibility, result and m_strValue. Where a
 * CMsgRecorder is created, it collects the messages that accept raises. A refused answer leaves
 * the box open, and m_strValue takes the edit's text only when the answer is accepted. Length is
 * counted in CP932 bytes, not characters, and is enforced while text is being entered.
 */
#include "inputbox.h"
#include "msgrecorder.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

TEST(InputBox, BlankAnswersAreRefused)
{
    const QString answers[] = {QString(), QStringLiteral("   "), QStringLiteral("\t ")};
    for (const QString& answer : answers) {
        // A new recorder for each answer, so the count of 1 belongs to that answer alone.
        CMsgRecorder recorder;
        CInputBox box;
        box.SetTitleMaxLen(QStringLiteral("フォルダ名"), 0);
        box.m_strValue = QStringLiteral("元の値");
        box.show();
        box.Edit()->setText(answer);
        box.setResult(-1);
        box.accept();
        EXPECT_TRUE(box.isVisible());
        ASSERT_EQ(recorder.Count(), 1);
        EXPECT_EQ(recorder.LastText(), QStringLiteral("省略する事はできません。"));
        EXPECT_EQ(recorder.LastCaption(), QStringLiteral("フォルダ名"));
        EXPECT_EQ(recorder.Messages().first().type, MB_ICONEXCLAMATION);
        EXPECT_EQ(box.m_strValue, QStringLiteral("元の値"));
    }
}

TEST(InputBox, AnswerKeepsItsBlanksAndCancelKeepsTheValue)
{
    CMsgRecorder recorder;
    CInputBox box;
    box.m_strPrompt = QStringLiteral("名前を入力してください");
    box.show();
    box.Edit()->setText(QStringLiteral(" 新しい名前 "));
    box.accept();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(box.result(), QDialog::Accepted);
    // Blanks count only for the test of emptiness; the stored answer is not trimmed.
    EXPECT_EQ(box.m_strValue, QStringLiteral(" 新しい名前 "));
    EXPECT_EQ(recorder.Count(), 0);

    CInputBox cancelled;
    cancelled.m_strValue = QStringLiteral("前");
    cancelled.show();
    cancelled.Edit()->setText(QStringLiteral("後"));
    cancelled.reject();
    EXPECT_EQ(cancelled.result(), IDCANCEL);
    EXPECT_EQ(cancelled.m_strValue, QStringLiteral("前"));
}

TEST(InputBox, TextCp932CannotHoldIsRefused)
{
    CMsgRecorder recorder;
    CInputBox box;
    box.show();
    box.Edit()->setText(QStringLiteral("現場한"));
    box.accept();
    EXPECT_TRUE(box.isVisible());
    ASSERT_EQ(recorder.Count(), 1);
    // The message names just the character that CP932 lacks, not the two before it.
    EXPECT_EQ(recorder.LastText(), QStringLiteral("使用できない文字が含まれています。\n한"));
}

// Linux input methods type 〜 (U+301C) for から and − (U+2212) for a minus: CP932 has both.
TEST(InputBox, TakesTheJisFormsLinuxInputMethodsType)
{
    CMsgRecorder recorder;
    CInputBox box;
    box.SetTitleMaxLen(QStringLiteral("題"), 10);
    box.show();
    box.Edit()->insert(QStringLiteral("1〜2−3‖")); // 3 + 3 * 2 bytes
    box.accept();
    EXPECT_FALSE(box.isVisible());
    EXPECT_EQ(recorder.Count(), 0);
    // The 9 bytes fit the limit of 10, and the typed forms are stored unchanged.
    EXPECT_EQ(box.m_strValue, QStringLiteral("1〜2−3‖"));
}

TEST(InputBox, LimitCountsCp932Bytes)
{
    CInputBox box;
    box.SetTitleMaxLen(QStringLiteral("題"), 10);
    box.m_strValue = QStringLiteral("123456789012345"); // longer than the limit: shown whole
    box.show();
    QLineEdit* edit = box.Edit();
    EXPECT_EQ(edit->text(), QStringLiteral("123456789012345"));
    edit->end(false);
    // At 15 bytes the text is already over the limit, so typing is refused, yet deleting works
    // even though the remaining 14 are still too many.
    QTest::keyClicks(edit, "x");
    EXPECT_EQ(edit->text(), QStringLiteral("123456789012345"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->text(), QStringLiteral("12345678901234"));

    edit->clear();
    QTest::keyClicks(edit, "abcd");
    edit->insert(QStringLiteral("写真管")); // 4 + 6 bytes: fits
    edit->insert(QStringLiteral("理"));     // 12 bytes: refused
    EXPECT_EQ(edit->text(), QStringLiteral("abcd写真管"));
    // The text is exactly at 10 bytes, so even a single-byte character is refused.
    edit->insert(QStringLiteral("x"));
    EXPECT_EQ(edit->text(), QStringLiteral("abcd写真管"));
}
