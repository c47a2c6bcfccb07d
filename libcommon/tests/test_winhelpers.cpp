/*
 * Checks small window helpers, the progress window of file operations and the mapping of input
 * modes to Qt's input hints. Window rectangles go through the settings store, so those must be
 * initialised first and the values written before a window is restored. The file operation tests
 * install global hooks for progress and questions and remove them again afterwards. Where an
 * operation blocks, timers queued beforehand act from inside its event loop.
 */
#include "fileprogressdlg.h"
#include "imemode.h"
#include "qzmsgbox.h"
#include "qztoolbutton.h"
#include "sandbox.h"
#include "settings.h"
#include "winhelpers.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressDialog>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

TEST(WinHelpers, EnterMovesTheFocusLikeTab)
{
    QDialog dialog;
    auto* first = new QLineEdit(&dialog);
    auto* second = new QLineEdit(&dialog);
    auto* third = new QLineEdit(&dialog);
    // The moves only keep the fields from overlapping; the focus order follows the order of
    // creation.
    second->move(0, 30);
    third->move(0, 60);
    InstallEnterToTab(&dialog);
    dialog.show();
    // The application reports a focus widget only for an active window.
    QApplication::setActiveWindow(&dialog);
    first->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), first);

    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), second);
    QTest::keyClick(second, Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), third);
    // Shift reverses the direction, as it does with Tab.
    QTest::keyClick(third, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), second);
    // Other keys still reach the field as typing.
    QTest::keyClick(second, Qt::Key_A);
    EXPECT_EQ(second->text(), QStringLiteral("a"));
}

TEST(WinHelpers, TextsRectsAndTreePaths)
{
    QWidget parent;
    parent.resize(300, 200);
    auto* edit = new QLineEdit(QStringLiteral("  12.5mm "), &parent);
    EXPECT_EQ(GetTrimmedWindowText(edit), QStringLiteral("12.5mm"));
    edit->setText(QStringLiteral(" 1,234.5 "));
    // The comma is read as a thousands separator, not as the end of the number.
    EXPECT_DOUBLE_EQ(GetWindowReal(edit), 1234.5);

    auto* left = new QWidget(&parent);
    left->setGeometry(0, 0, 50, 200);
    auto* top = new QWidget(&parent);
    top->setGeometry(50, 0, 250, 30);
    // The left widget ends at 50 and the top one at 30, so with margins 2 and 3 the area starts at
    // (52, 33). Null neighbours stand for the parent's edges: 300 - 4 - 52 = 244 wide and 200 - 5
    // - 33 = 162 high.
    EXPECT_EQ(GetRectBetween(&parent, left, top, nullptr, nullptr, 2, 3, 4, 5), QRect(52, 33, 244, 162));
    EXPECT_EQ(GetChildRect(top), QRect(50, 0, 250, 30));
    EXPECT_EQ(FindTopLevelWindow(edit), &parent);

    QTreeWidget tree;
    auto* root = new QTreeWidgetItem(&tree, {QStringLiteral("工事")});
    auto* child = new QTreeWidgetItem(root, {QStringLiteral("施工状況")});
    tree.setCurrentItem(child);
    // Without an item the current one is used; the path ends with a slash either way.
    EXPECT_EQ(GetTreeItemPath(&tree), QStringLiteral("工事/施工状況/"));
    EXPECT_EQ(GetTreeItemPath(&tree, root), QStringLiteral("工事/"));
}

// Keeping the far edges changes the size: a left edge of -50 with width 400 ends at 350, so moving
// the left to 0 leaves 350. Beyond the right side, the left edge goes to 64 pixels before the
// screen's end, and the far edge at screen width + 500 makes the width 564.
TEST(WinHelpers, RestoredWindowRectanglesComeOntoTheScreen)
{
    InitGlobalSettings();
    const QString key = QStringLiteral("Default\\WinHelpersTest");
    const QRect start(10, 10, 300, 200);
    QWidget probe;
    const QRect screen = probe.screen()->geometry();
    const int farLeft = screen.width() + 100;
    using enum WindowRectFit;
    struct Case
    {
        WindowRectFit fit;
        QRect saved;
        QRect expected;
    } cases[] = {
        {KeepSize, QRect(100, 80, 400, 300), QRect(100, 80, 400, 300)},
        {KeepFarEdges, QRect(100, 80, 400, 300), QRect(100, 80, 400, 300)},
        // Off the screen: moved in, the size kept or the far edges kept.
        {KeepSize, QRect(-50, -20, 400, 300), QRect(0, 0, 400, 300)},
        {KeepFarEdges, QRect(-50, -20, 400, 300), QRect(0, 0, 350, 280)},
        {KeepSize, QRect(farLeft, 40, 400, 300), QRect(screen.width() - 64, 40, 400, 300)},
        {KeepFarEdges, QRect(farLeft, 40, 400, 300), QRect(screen.width() - 64, 40, 564, 300)},
        // Smaller than the minimum size, or nothing left once moved in: ignored.
        {KeepSize, QRect(100, 80, 100, 300), start},
        {KeepFarEdges, QRect(-500, 80, 400, 300), start},
    };
    for (const Case& c : cases) {
        // Negative positions are stored as unsigned values and must come back negative.
        g_regUser.SetInt(key, QStringLiteral("r.left"), quint32(c.saved.left()));
        g_regUser.SetInt(key, QStringLiteral("r.top"), quint32(c.saved.top()));
        // The stored right and bottom lie one past the last pixel, unlike QRect's own.
        g_regUser.SetInt(key, QStringLiteral("r.right"), quint32(c.saved.right() + 1));
        g_regUser.SetInt(key, QStringLiteral("r.bottom"), quint32(c.saved.bottom() + 1));
        QWidget window;
        // This minimum is what makes the saved width of 100 too small to be used.
        window.setMinimumSize(200, 150);
        window.setGeometry(start);
        RestoreWindowRect(&window, key, QStringLiteral("r."), c.fit);
        EXPECT_EQ(window.geometry(), c.expected) << int(c.fit) << " " << c.saved.x() << "," << c.saved.y();
        // A second prefix keeps the values written here apart from those just read.
        SaveWindowRect(&window, key, QStringLiteral("s."));
        EXPECT_EQ(g_regUser.GetInt(key, QStringLiteral("s.right"), 0), quint32(c.expected.right() + 1));
        EXPECT_EQ(g_regUser.GetInt(key, QStringLiteral("s.bottom"), 0), quint32(c.expected.bottom() + 1));
    }
}

TEST(WinHelpers, StandardToolButtonLook)
{
    QZToolButton button;
    SetupToolButton(&button, 0x92A6DB, 0x727F9C, 1, 1, 0xFFFFFF, 0x98D7FF);
    // The text colour is not passed in; the helper sets it itself.
    EXPECT_EQ(button.m_clrText, 0x333333u);
    EXPECT_EQ(button.m_clrFrame, 0x727F9Cu);
    EXPECT_TRUE(button.m_bFramed);
    EXPECT_TRUE(button.m_bGradient);
    EXPECT_TRUE(button.m_bHoverEdge);
    EXPECT_EQ(button.m_clrFill2, 0x98D7FFu);
    // A second setup of the same button has to clear what the first one switched on.
    SetupToolButton(&button, 0xD3E8F9, 0x727F9C, 0, 0, 0xFFFFFF, 0xFFFFFF);
    EXPECT_FALSE(button.m_bHoverEdge);
}

TEST(FileProgressDlg, FollowsAnOperationAndCancels)
{
    const QString src = TestSandbox::NewFolder("src");
    const QString dst = TestSandbox::NewFolder("dst");
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        QFile f(src + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    QZInstallFileProgress();
    // The wildcard picks up the three files, and zero means success.
    EXPECT_EQ(ShellFileOperation(FO_COPY, {src + "*.jpg"}, {dst}, 0), 0);
    EXPECT_EQ(QDir(dst).entryList(QDir::Files).size(), 3);

    CFileProgressDlg progress;
    progress.Begin(QStringLiteral("コピーしています..."), 3);
    EXPECT_TRUE(progress.Step(1, src + "a.jpg"));
    // The label shows the file name without its folder.
    EXPECT_EQ(progress.Dialog()->labelText(), QStringLiteral("a.jpg"));
    progress.Dialog()->cancel();
    // False is how a cancelled window tells the running operation to stop.
    EXPECT_FALSE(progress.Step(2, src + "b.jpg"));
    progress.End();
    SetFileProgressFactory(nullptr);
}

// A copy asks about a file it would replace, and the question stays up past the time after which the
// progress window comes up: the question can still be answered with the mouse.
TEST(FileProgressDlg, AQuestionDuringTheCopyCanBeAnswered)
{
    const QString src = TestSandbox::NewFolder("askedsrc");
    const QString dst = TestSandbox::NewFolder("askeddst");
    for (const QString& file : {src + "a.jpg", dst + "a.jpg"}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each file holds its own path, so the content later tells which one survived.
        f.write(file.toUtf8());
    }
    QWidget owner;
    owner.show();
    QApplication::setActiveWindow(&owner);
    QZInstallMsgBox();
    QZInstallFileProgress();
    bool answered = false;
    QElapsedTimer asked;
    // The function is stored by name so that it can queue itself again until the question is up.
    std::function<void()> answer = [&] {
        QZMsgBoxDlg* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QZMsgBoxDlg*>(w); b && b->isVisible())
                box = b;
        if (box && !asked.isValid())
            asked.start();
        // The question is left standing for a second after it is first seen, long enough for the
        // progress window to come up over it.
        if (!box || !asked.hasExpired(1000)) {
            QTimer::singleShot(50, answer);
            return;
        }
        QObject::connect(box->Button(0), &QAbstractButton::clicked, [&] { answered = true; });
        // A simulated mouse click, unlike click(), does not get through when another modal window
        // blocks the box.
        QTest::mouseClick(box->Button(0), Qt::LeftButton); // はい
        if (!answered)
            box->done(IDCANCEL); // blocked: end the copy
    };
    QTimer::singleShot(50, answer);
    const int result = ShellFileOperation(&owner, FO_COPY, {src + "a.jpg"}, {dst}, FOF_NOERRORUI);
    // The hooks are removed before the checks, since a failed assertion would return early and
    // leave them installed.
    SetFileProgressFactory(nullptr);
    SetMsgBoxHandler({});
    EXPECT_TRUE(answered);
    EXPECT_EQ(result, 0);
    QFile copied(dst + "a.jpg");
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    // The target now holds the source's path, so it really was replaced.
    EXPECT_EQ(copied.readAll().toStdString(), (src + "a.jpg").toStdString());
}

TEST(ImeMode, ModesBecomeInputMethodHints)
{
    QLineEdit edit;
    CImeMode ime;
    ime.Attach(&edit);
    struct Case
    {
        int mode;
        bool enabled;
        Qt::InputMethodHints hints;
    } cases[] = {
        {3, false, Qt::ImhNone},       {5, true, Qt::ImhNone},      {2, true, Qt::ImhLatinOnly},
        {8, true, Qt::ImhPreferLatin}, {9, true, Qt::ImhLatinOnly}, {6, true, Qt::ImhNone},
    };
    // One field serves the whole table, so a mode must also undo its predecessor: 5 enables input
    // again after 3, and 6 clears the hint left by 9.
    for (const Case& c : cases) {
        ime.SetMode(c.mode);
        EXPECT_EQ(edit.testAttribute(Qt::WA_InputMethodEnabled), c.enabled) << c.mode;
        // Other hints the field may carry are masked out.
        EXPECT_EQ(edit.inputMethodHints() & (Qt::ImhLatinOnly | Qt::ImhPreferLatin), c.hints) << c.mode;
    }
}
