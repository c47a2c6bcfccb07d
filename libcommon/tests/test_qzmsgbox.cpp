/*
 * Drives message boxes the way a user would and compares the buttons shown, the focus, the layout
 * and the results with tables. A box takes its text, type and custom captions from public fields,
 * which have to be filled before show() because the layout is made then. Buttons answer through a
 * posted command, so tests that call no modal loop flush the posted events before reading the
 * result. The value -99 is set beforehand as a marker that no button has answered.
 */
#include "msgrecorder.h"
#include "qzmsgbox.h"
#include "sandbox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

struct Shown
{
    QStringList captions; // visible buttons, left to right
    QList<int> results;   // the result each visible button gives
};

// Lays out a box of the type and presses each visible button in turn.
Shown showBox(unsigned type, const QStringList& custom = {})
{
    // A click closes the box, so a fresh one is built for each of the three button positions.
    Shown shown;
    for (int i = 0; i < 3; ++i) {
        QZMsgBoxDlg dlg;
        dlg.m_strText = QStringLiteral("本文");
        dlg.m_strCaption = QStringLiteral("題");
        dlg.m_nType = type;
        for (int c = 0; c < custom.size(); ++c)
            dlg.m_strButton[c] = custom[c];
        dlg.show();
        QAbstractButton* button = dlg.Button(i);
        // Which buttons are hidden depends on the type and captions, and is known only after
        // show().
        if (button->isHidden())
            continue;
        shown.captions << button->text();
        dlg.setResult(-99);
        button->click();
        QCoreApplication::sendPostedEvents(); // the button posts its command to the box
        shown.results << dlg.result();
    }
    return shown;
}

// Esc on a shown box: the result, or -99 when the box stays open.
int pressEscape(unsigned type, const QStringList& custom = {})
{
    QZMsgBoxDlg dlg;
    dlg.m_nType = type;
    for (int c = 0; c < custom.size(); ++c)
        dlg.m_strButton[c] = custom[c];
    dlg.show();
    dlg.setResult(-99);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // The event goes to the box itself, so the button holding the focus plays no part.
    QApplication::sendEvent(&dlg, &esc);
    // A closed box has a result to report; an open one is told apart by its visibility, not by the
    // marker alone.
    return dlg.isVisible() ? -99 : dlg.result();
}

} // namespace

// Custom buttons answer 257 plus their position, and an empty caption hides its button without
// renumbering the others: the first and third alone give 257 and 259. Of the mixed types, 0x7
// holds both bits of MB_RETRYCANCEL and shows that set, while 0x6 has bit 2 without bit 0 and
// shows yes and no.
TEST(QZMsgBox, ButtonSetsByType)
{
    struct Case
    {
        unsigned type;
        QStringList custom;
        QStringList captions;
        QList<int> results;
    } cases[] = {
        {MB_OK, {}, {"O K"}, {IDOK}},
        {MB_OKCANCEL, {}, {"O K", "キャンセル"}, {IDOK, IDCANCEL}},
        {MB_ABORTRETRYIGNORE, {}, {"中止(&A)", "再試行(&R)", "無視(&I)"}, {IDABORT, IDRETRY, IDIGNORE}},
        {MB_YESNOCANCEL, {}, {"はい(&Y)", "いいえ(&N)", "キャンセル"}, {IDYES, IDNO, IDCANCEL}},
        {MB_YESNO | MB_ICONQUESTION, {}, {"はい(&Y)", "いいえ(&N)"}, {IDYES, IDNO}},
        {MB_RETRYCANCEL, {}, {"再試行(&R)", "キャンセル"}, {IDRETRY, IDCANCEL}},
        {0x7, {}, {"再試行(&R)", "キャンセル"}, {IDRETRY, IDCANCEL}}, // bits 0 and 2 win first
        {0x6, {}, {"はい(&Y)", "いいえ(&N)"}, {IDYES, IDNO}},
        {MB_QZCUSTOM, {"上書き", "別名", "中止"}, {"上書き", "別名", "中止"}, {257, 258, 259}},
        {MB_QZCUSTOM, {"一つ", "", ""}, {"一つ"}, {257}},
        {MB_QZCUSTOM, {"一", "", "三"}, {"一", "三"}, {257, 259}},
    };
    for (const Case& c : cases) {
        const Shown shown = showBox(c.type, c.custom);
        EXPECT_EQ(shown.captions, c.captions) << std::hex << c.type;
        EXPECT_EQ(shown.results, c.results) << std::hex << c.type;
    }
}

// Esc answers only where cancelling makes sense: a lone OK or a yes/no box stays open. The abort
// set gives IDCANCEL although it has no such button. A custom box returns the code of its own
// cancel button, found by caption in the second or third place, with \"Cancel\" and \"cancel\"
// both accepted.
TEST(QZMsgBox, EscapeKey)
{
    struct Case
    {
        unsigned type;
        QStringList custom;
        int expected; // -99: stays open
    } cases[] = {
        {MB_OK | MB_ICONEXCLAMATION, {}, -99},
        {MB_YESNO, {}, -99},
        {MB_OKCANCEL, {}, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {}, IDCANCEL},
        {MB_ABORTRETRYIGNORE, {}, IDCANCEL},
        {MB_RETRYCANCEL, {}, IDCANCEL},
        {MB_QZCUSTOM, {"a", "b", "キャンセル"}, 259},
        {MB_QZCUSTOM, {"a", "Cancel", "c"}, 258},
        {MB_QZCUSTOM, {"a", "ｷｬﾝｾﾙ", "cancel"}, 259},
        {MB_QZCUSTOM, {"a", "b", "c"}, -99},
        {MB_QZCUSTOM, {"キャンセル", "", ""}, -99}, // the first button's caption does not count
    };
    for (const Case& c : cases)
        EXPECT_EQ(pressEscape(c.type, c.custom), c.expected) << std::hex << c.type;
}

TEST(QZMsgBox, LayoutFollowsTextIconAndButtons)
{
    QZMsgBoxDlg one;
    one.m_strText = QStringLiteral("保存しました。");
    one.m_nType = MB_OK | MB_ICONEXCLAMATION;
    one.show();
    EXPECT_TRUE(one.HasIcon());
    // An icon moves the text from x 14 to x 60.
    EXPECT_EQ(one.TextWidget()->x(), 60);
    EXPECT_EQ(one.TextWidget()->y(), 14);
    // The width is the text plus 88, which is 60 on the left and 28 on the right, but at least
    // 140.
    EXPECT_EQ(one.width(), 140 > one.TextWidget()->width() + 88 ? 140 : one.TextWidget()->width() + 88);
    const QAbstractButton* ok = one.Button(0);
    EXPECT_EQ(ok->x(), (one.width() - ok->width()) / 2); // centred
    // QRect's bottom() and right() name the last pixel inside, so 1 is added to get the edge.
    EXPECT_EQ(ok->geometry().bottom() + 1, one.height() - 9);

    QZMsgBoxDlg three;
    three.m_strText = QStringLiteral("短い");
    three.m_nType = MB_YESNOCANCEL;
    three.show();
    EXPECT_FALSE(three.HasIcon());
    EXPECT_EQ(three.TextWidget()->x(), 14);
    // Short text does not shrink the box: three buttons need 340 and two need 240, whatever the
    // text leaves free.
    EXPECT_EQ(three.width(), 340);
    EXPECT_EQ(three.Button(0)->x(), 16);
    EXPECT_EQ(three.Button(1)->x(), three.Button(0)->geometry().right() + 1 + 16);
    EXPECT_EQ(three.Button(2)->geometry().right() + 1, three.width() - 16);

    QZMsgBoxDlg two;
    two.m_nType = MB_OKCANCEL;
    two.show();
    EXPECT_EQ(two.width(), 240);
    EXPECT_EQ(two.Button(1)->geometry().right() + 1, two.width() - 16);
}

TEST(QZMsgBox, LongTextIsCutToTheScreenAndManyLinesGrowTheBox)
{
    const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
    QZMsgBoxDlg wide;
    // Two thousand wide characters without a break exceed an ordinary screen, so the text has to
    // be cut while its right margin of 28 stays.
    wide.m_strText = QString(2000, QChar(u'長'));
    wide.m_nType = MB_OK | MB_ICONINFORMATION;
    wide.show();
    EXPECT_LE(wide.width(), screenWidth);
    EXPECT_EQ(wide.TextWidget()->geometry().right() + 1, wide.width() - 28);

    QZMsgBoxDlg tall;
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << QStringLiteral("行 %1").arg(i);
    tall.m_strText = lines.join('\n');
    tall.show();
    QZMsgBoxDlg single;
    single.m_strText = lines.first();
    single.show();
    // Five pixels are taken off both heights first, so that a fixed extra is not multiplied.
    // Twenty lines must then reach at least 19 times the single line, which leaves one line of
    // leeway.
    EXPECT_GE(tall.TextWidget()->height() - 5, 19 * (single.TextWidget()->height() - 5));
    EXPECT_EQ(tall.height(), tall.TextWidget()->height() + 70);
}

// A default that names a missing or hidden button falls back to the first one. In the custom rows
// the second caption is empty, so MB_DEFBUTTON2 gives position 0, while MB_DEFBUTTON3 still finds
// position 2.
TEST(QZMsgBox, DefaultButtonTakesTheFocus)
{
    struct Case
    {
        unsigned type;
        QStringList custom;
        int focused;
    } cases[] = {
        {MB_YESNOCANCEL | MB_DEFBUTTON3, {}, 2},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, {}, 1},
        {MB_YESNO | MB_DEFBUTTON3, {}, 0}, // no third button
        {MB_OK, {}, 0},
        {MB_QZCUSTOM | MB_DEFBUTTON2, {"a", "", "c"}, 0},
        {MB_QZCUSTOM | MB_DEFBUTTON3, {"a", "", "c"}, 2},
    };
    for (const Case& c : cases) {
        QZMsgBoxDlg dlg;
        dlg.m_nType = c.type;
        for (int i = 0; i < c.custom.size(); ++i)
            dlg.m_strButton[i] = c.custom[i];
        dlg.show();
        EXPECT_EQ(dlg.focusWidget(), dlg.Button(c.focused)) << std::hex << c.type;
        // The answer worked out without a dialog has to agree with the button that gets the focus.
        EXPECT_EQ(DefaultMsgBoxResult(c.type, c.custom), MsgBoxButtonResults(c.type)[c.focused]);
    }
}

TEST(QZMsgBox, AppMsgBoxReachesTheDialog)
{
    QZInstallMsgBox();
    QString seenCaption;
    // AppMsgBox blocks until the box is answered, so the click is queued beforehand and runs
    // inside the box's own event loop.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QZMsgBoxDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenCaption = box->windowTitle();
        box->Button(1)->click();
    });
    EXPECT_EQ(AppMsgBox(nullptr, QStringLiteral("削除しますか?"), QString(), MB_YESNO | MB_ICONQUESTION),
              IDNO);
    // An empty caption is replaced by the default title.
    EXPECT_EQ(seenCaption, QStringLiteral("ゾルペッタ"));

    QTimer::singleShot(
        0, [&] { QApplication::activeModalWidget()->findChild<QAbstractButton*>("button3")->click(); });
    EXPECT_EQ(AppMsgBox(nullptr, QStringLiteral("同名"), QStringLiteral("コピー"), MB_QZCUSTOM, QString(),
                        {"上書き", "別名", "中止"}),
              259);
    // The handler is global, so it is taken out again for the tests that follow.
    SetMsgBoxHandler(nullptr);
}

TEST(QZMsgBox, RendersForALook)
{
    const QString out = QString::fromLocal8Bit(qgetenv("TOVIK_PNG_DIR"));
    // Pictures are for the eye, so an ordinary run skips this test.
    if (out.isEmpty())
        GTEST_SKIP() << "set TOVIK_PNG_DIR to write the pictures";
    const std::pair<unsigned, const char*> boxes[] = {
        {MB_OK | MB_ICONEXCLAMATION, "msgbox-ok"},
        {MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON3, "msgbox-yesnocancel"},
        {MB_QZCUSTOM | MB_ICONINFORMATION, "msgbox-custom"},
    };
    for (const auto& [type, name] : boxes) {
        QZMsgBoxDlg dlg;
        dlg.m_strCaption = QStringLiteral("写真の削除");
        dlg.m_strText = QStringLiteral("選択した写真を削除します。\nよろしいですか？");
        dlg.m_nType = type;
        dlg.m_strButton[0] = QStringLiteral("上書き");
        dlg.m_strButton[2] = QStringLiteral("キャンセル");
        dlg.show();
        EXPECT_TRUE(dlg.grab().save(out + '/' + name + ".png"));
    }
}

TEST(QZMsgBox, EnterPressesTheFocusedButtonAndTheOkCommandNeverCloses)
{
    QZMsgBoxDlg dlg;
    dlg.m_nType = MB_YESNO | MB_DEFBUTTON2;
    dlg.show();
    dlg.setResult(-99);
    // accept() is QDialog's usual way to confirm; here it must leave the box open, since answers
    // come from the buttons.
    dlg.accept();
    EXPECT_TRUE(dlg.isVisible());
    // Return is sent to this button, so the test first makes sure that the default type bit gave
    // it the focus.
    ASSERT_EQ(dlg.focusWidget(), dlg.Button(1));
    QTest::keyClick(dlg.Button(1), Qt::Key_Return);
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), IDNO);
}

// A letter answers when it is the mnemonic after & in a visible caption. Shift is allowed, but
// Ctrl turns the press into something else and the box stays open. In the custom row R belongs to
// the second button, hence 258.
TEST(QZMsgBox, ButtonLettersAnswerWithoutAlt)
{
    const struct
    {
        unsigned type;
        QStringList custom;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int expected; // -99: the box stays open
    } cases[] = {
        {MB_YESNO | MB_ICONQUESTION, {}, Qt::Key_Y, Qt::NoModifier, IDYES},
        {MB_YESNO | MB_ICONQUESTION, {}, Qt::Key_N, Qt::NoModifier, IDNO},
        {MB_YESNO | MB_DEFBUTTON2, {}, Qt::Key_Y, Qt::ShiftModifier, IDYES},
        {MB_YESNOCANCEL, {}, Qt::Key_N, Qt::NoModifier, IDNO},
        {MB_ABORTRETRYIGNORE, {}, Qt::Key_I, Qt::NoModifier, IDIGNORE},
        {MB_QZCUSTOM, {"上書き(&O)", "別名(&R)", "中止"}, Qt::Key_R, Qt::NoModifier, 258},
        {MB_YESNO, {}, Qt::Key_X, Qt::NoModifier, -99},
        {MB_YESNO, {}, Qt::Key_Y, Qt::ControlModifier, -99},
        {MB_OKCANCEL, {}, Qt::Key_O, Qt::NoModifier, -99}, // "O K" has no mnemonic
    };
    for (const auto& c : cases) {
        QZMsgBoxDlg dlg;
        dlg.m_nType = c.type;
        for (int i = 0; i < c.custom.size(); ++i)
            dlg.m_strButton[i] = c.custom[i];
        dlg.show();
        dlg.setResult(-99);
        // The key reaches the focused button first, as it does for a person.
        QTest::keyClick(dlg.focusWidget() ? dlg.focusWidget() : &dlg, c.key, c.modifiers);
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(dlg.isVisible() ? -99 : dlg.result(), c.expected) << std::hex << c.type << ' ' << c.key;
    }
}
