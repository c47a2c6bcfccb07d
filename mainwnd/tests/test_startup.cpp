/*
 * Runs the application's start-up and shut-down under test, with the open dialog replaced by a
 * queue of prepared answers and the two lock messages replaced by records of their calls. A
 * start-up takes the single-instance lock, then asks for a project until one opens or the dialog
 * is cancelled, and ExitInstance gives up both the project and the lock. The tests share the
 * global project store and the lock file on disk, so the fixture clears the lock file before each
 * test. The last test checks the about box, with web links routed to a catching object.
 */
#include "aboutdlg.h"
#include "msgrecorder.h"
#include "newprojectrequest.h"
#include "projectstore.h"
#include "qzskinbitmap.h"
#include "sandbox.h"
#include "settings.h"
#include "zorptovikapp.h"

#include <QDesktopServices>
#include <QFile>
#include <QLabel>
#include <QSysInfo>
#include <gtest/gtest.h>

namespace {

// The start-up with the open dialog's answers scripted and no main frame.
class ScriptedApp : public CZorpTovikApp
{
public:
    struct Answer
    {
        int result;
        QString root, archive, project;
    };
    // Used up front to back, one entry per dialog. An empty list acts as a cancel, so a test with
    // no answers still ends.
    QList<Answer> answers;
    // By default every instance shares one path, which lets two objects in the same process
    // compete for the lock.
    QString lockPath = CZorpTovikApp::SingleInstanceLockPath();
    int refusals = 0;
    QStringList lockFailures;
    int dialogs = 0;

protected:
    void ShowAlreadyRunning() override { ++refusals; }
    void ShowLockFailed(const QString& path) override { lockFailures << path; }
    QString LockPath() const override { return lockPath; }
    int RunOpenDialog(QString& root, QString& archive, QString& project) override
    {
        // Counted before the answers are looked at, so a cancelled dialog counts too: with no
        // answers, one call leaves dialogs at 1.
        ++dialogs;
        if (answers.isEmpty())
            return IDCANCEL;
        const Answer a = answers.takeFirst();
        if (a.result == IDOK) {
            root = a.root;
            archive = a.archive;
            project = a.project;
        }
        return a.result;
    }
    CMainFrame* CreateMainFrame() override { return nullptr; }
};

// Creates the project through a local store and returns its folder, leaving g_projectStore to be
// filled by the start-up. EXPECT is used since gtest's ASSERT macros need a function returning
// void.
QString makeProject(const QString& photoDir)
{
    NewProjectRequest request;
    request.photoDir = photoDir;
    request.archiveName = QStringLiteral("2024年");
    request.projectName = QStringLiteral("護岸工事");
    CProjectStore store;
    EXPECT_TRUE(CreateNewProject(request, &store));
    return store.GetFolder(true);
}

class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Called by name through Qt's meta-object system, so it must remain a slot and keep the name
    // passed to setUrlHandler.
    void open(const QUrl& url) { opened << url; }
};

} // namespace

class StartUpTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalSettings();
        LoadSkinBitmaps();
        // A test that stops at a failed ASSERT never reaches its ExitInstance; a lock file it left
        // must not affect the next test.
        QFile::remove(CZorpTovikApp::SingleInstanceLockPath());
    }
};

TEST_F(StartUpTest, OpensTheChosenProjectAfterAFailedOne)
{
    CMsgRecorder recorder;
    const QString photoDir = TestSandbox::NewFolder(QStringLiteral("photo"));
    const QString folder = makeProject(photoDir);
    ScriptedApp app;
    // The first project was never created: dialog 1 fails with one message, dialog 2 opens the
    // real one, giving two dialogs within a single InitInstance.
    app.answers = {{IDOK, photoDir, QStringLiteral("2024年"), QStringLiteral("消えた工事")},
                   {IDOK, photoDir, QStringLiteral("2024年"), QStringLiteral("護岸工事")}};
    ASSERT_TRUE(app.InitApplication());
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(app.dialogs, 2);
    // The store's own message for the project that could not be opened.
    EXPECT_EQ(recorder.Count(), 1);
    EXPECT_TRUE(g_projectStore.m_bLoaded);
    EXPECT_EQ(g_projectStore.GetFolder(true), folder);
    app.ExitInstance();
    EXPECT_FALSE(g_projectStore.m_bLoaded);
    EXPECT_FALSE(QFile::exists(CZorpTovikApp::SingleInstanceLockPath()));
}

TEST_F(StartUpTest, CancelEndsWithoutMessage)
{
    CMsgRecorder recorder;
    ScriptedApp app;
    app.InitApplication();
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.dialogs, 1);
    EXPECT_EQ(recorder.Count(), 0);
    EXPECT_EQ(app.refusals, 0);
    app.ExitInstance();
}

TEST_F(StartUpTest, ASecondStartIsRefusedUntilTheFirstEnds)
{
    const QString photoDir = TestSandbox::NewFolder(QStringLiteral("photo"));
    makeProject(photoDir);
    ScriptedApp first;
    first.answers = {{IDOK, photoDir, QStringLiteral("2024年"), QStringLiteral("護岸工事")}};
    ASSERT_TRUE(first.InitInstance());

    ScriptedApp second;
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ(second.refusals, 1);
    EXPECT_EQ(second.dialogs, 0);
    second.ExitInstance();
    // The refused start left the first instance's lock alone.
    EXPECT_TRUE(QFile::exists(CZorpTovikApp::SingleInstanceLockPath()));
    // The file's existence alone doesn't prove the lock is held; another refused start does.
    ScriptedApp again;
    EXPECT_FALSE(again.InitInstance());
    EXPECT_EQ(again.refusals, 1);
    first.ExitInstance();

    // With no answers InitInstance returns false here as well, so only the refusal count tells a
    // cancel from a refusal.
    ScriptedApp third;
    EXPECT_FALSE(third.InitInstance()); // cancelled, not refused
    EXPECT_EQ(third.refusals, 0);
    third.ExitInstance();
}

TEST_F(StartUpTest, ALockLeftByAProcessThatEndedIsTakenOver)
{
    // A pid that no process has: the lock is stale.
    QFile stale(CZorpTovikApp::SingleInstanceLockPath());
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    // The host line must name this machine, because a pid can only be checked against local
    // processes.
    stale.write("2147483646\nZorpTovik\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    stale.close();

    ScriptedApp app;
    EXPECT_FALSE(app.InitInstance()); // the open dialog was cancelled: the lock was taken
    EXPECT_EQ(app.refusals, 0);
    EXPECT_EQ(app.dialogs, 1);
    app.ExitInstance();
}

TEST_F(StartUpTest, ALockFileThatCannotBeMadeIsNotTakenForASecondStart)
{
    // The lock's folder is a file: no lock can be made there, and no other instance holds one.
    const QString notAFolder = TestSandbox::NewFolder(QStringLiteral("lock")) + QStringLiteral("/file");
    QFile file(notAFolder);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    ScriptedApp app;
    app.lockPath = notAFolder + QStringLiteral("/ZorpTovikAppMutex.lock");
    EXPECT_FALSE(app.InitInstance());
    EXPECT_EQ(app.refusals, 0);
    // The failure is reported once with the path that was tried, and start-up stops before any
    // dialog.
    EXPECT_EQ(app.lockFailures, QStringList{app.lockPath});
    EXPECT_EQ(app.dialogs, 0);
    app.ExitInstance();
}

TEST_F(StartUpTest, AboutBoxShowsVersionAndOpensOnlyWebLinks)
{
    UrlCatcher catcher;
    // Both web schemes go to the catcher, so no browser is started and the opened links can be
    // counted.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
    CAboutDlg dlg;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_version->text(), QStringLiteral("ゾルペッタ３  Version 3.00.03"));
    EXPECT_FALSE(dlg.m_maker->text().isEmpty());
    EXPECT_EQ(dlg.m_link->text(), g_softInfo.url);
    // No logo of its own: the built-in picture fills the upper part.
    const QImage picture = dlg.m_picture->pixmap().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_GE(picture.width(), 200);
    // Two distant points must differ in colour, which a plainly filled picture would fail. At 200
    // by 100 the second point is (50, 50).
    EXPECT_NE(picture.pixel(5, 5), picture.pixel(picture.width() / 4, picture.height() / 2));
    const struct
    {
        const char* link;
        bool opened;
    } links[] = {{"https://www.example.jp/", true},
                 {"http://www.example.jp/support", true},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"", false},
                 {"smb://server/share", false}};
    for (const auto& l : links) {
        dlg.m_link->setText(QString::fromUtf8(l.link));
        EXPECT_EQ(dlg.OnLinkClicked(), l.opened) << l.link;
    }
    // Matches the two rows marked true, so the return values are backed by links that really
    // reached the handler.
    EXPECT_EQ(catcher.opened.size(), 2);
    // Handlers are registered for the whole process; removing them restores the default handling
    // for whatever runs next.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
}

#include "test_startup.moc"
