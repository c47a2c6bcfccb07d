/*
 * Runs copy, move, delete and rename on real sandbox files and checks both the result code and
 * what is left on disk. The operations go through a helper that acts as a window would, so
 * questions and failures reach the message box, where a recorder answers and counts them. Progress
 * is watched by installing a factory for the length of one operation. The central rule under test
 * is that no file is lost or replaced without a yes.
 */
#include "fileoperation.h"
#include "msgrecorder.h"
#include "sandbox.h"
#include "testhelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// The marker text keeps a missing file apart from an empty one, so a comparison with the expected
// bytes fails clearly.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A source folder with two photos and a sub-folder, and an empty destination.
struct Fixture
{
    // The folders are made by the member initialisers, which run before the constructor body fills
    // the source. Each Fixture object starts with its own files.
    QString src = TestSandbox::NewFolder("src");
    QString dst = TestSandbox::NewFolder("dst");
    Fixture()
    {
        writeFile(src + "P0000001.JPG", "one");
        writeFile(src + "P0000002.JPG", "two");
        QDir().mkpath(src + "sub");
        writeFile(src + "sub/inner.txt", "inner");
    }
};

// Logs the begin and the end, and asks for a cancel by returning false from Step once the given
// number of files is done. A cancelAt that is never reached lets the operation run through.
class RecordingProgress : public CFileProgress
{
public:
    explicit RecordingProgress(QStringList* log, int cancelAt) : m_log(log), m_cancelAt(cancelAt) {}
    void Begin(const QString&, int total) override { m_log->append(QStringLiteral("begin %1").arg(total)); }
    bool Step(int done, const QString&) override { return done != m_cancelAt; }
    void End() override { m_log->append("end"); }

private:
    QStringList* m_log;
    int m_cancelAt;
};

// What a progress window was given: its title, the total and every step.
struct ProgressSeen
{
    QString title;
    // Stays -1 if Begin is never called, which a total of 0 would hide.
    int total = -1;
    QList<int> steps;
};

// Accepts every step. The results go to an object outside, because the operation owns the progress
// object and it may be gone when the test looks.
class StepLog : public CFileProgress
{
public:
    explicit StepLog(ProgressSeen* seen) : m_seen(seen) {}
    void Begin(const QString& title, int total) override
    {
        m_seen->title = title;
        m_seen->total = total;
    }
    bool Step(int done, const QString&) override
    {
        m_seen->steps << done;
        return true;
    }
    void End() override {}

private:
    ProgressSeen* m_seen;
};

// The operation as a window runs it: its questions and its failure go to the message box.
int runAsWindow(unsigned operation, const QStringList& from, const QStringList& to, unsigned flags,
                const QString& title = QString())
{
    CoreError error;
    const int result = ShellFileOperation(operation, from, to, flags, title, &error, AppQuestion());
    // The operation itself only fills in the error. Showing it is left to the caller, and
    // FOF_NOERRORUI turns that off.
    if (result != 0 && !(flags & FOF_NOERRORUI))
        AppMsgBox(nullptr, error);
    return result;
}

} // namespace

TEST(FileOperation, CopiesFilesAndFoldersIntoAFolder)
{
    Fixture f;
    CMsgRecorder recorder;
    ASSERT_EQ(runAsWindow(FO_COPY, {f.src + "*"}, {f.dst}, FOF_SILENT), 0);
    EXPECT_EQ(readFile(f.dst + "P0000001.JPG"), QByteArray("one"));
    EXPECT_EQ(readFile(f.dst + "sub/inner.txt"), QByteArray("inner"));
    EXPECT_EQ(readFile(f.src + "P0000002.JPG"), QByteArray("two"));
    // The copy keeps the modification time of its source.
    EXPECT_EQ(QFileInfo(f.dst + "P0000001.JPG").lastModified(),
              QFileInfo(f.src + "P0000001.JPG").lastModified());

    // Only files with FOF_FILESONLY; a single source to a new name.
    const QString second = TestSandbox::NewFolder("dst2");
    ASSERT_EQ(runAsWindow(FO_COPY, {f.src + "*"}, {second}, FOF_SILENT | FOF_FILESONLY), 0);
    EXPECT_FALSE(QFileInfo::exists(second + "sub"));
    // The target does not exist and the source is a single plain file, so the target is taken as
    // the new file name and not as a folder.
    ASSERT_EQ(runAsWindow(FO_COPY, {f.src + "P0000001.JPG"}, {second + "renamed.jpg"}, FOF_SILENT), 0);
    EXPECT_EQ(readFile(second + "renamed.jpg"), QByteArray("one"));
    // A pattern always names a destination folder, even when it matches one file.
    ASSERT_EQ(runAsWindow(FO_COPY, {f.src + "*1.JPG"}, {second + "newfolder"}, FOF_SILENT), 0);
    EXPECT_EQ(readFile(second + "newfolder/P0000001.JPG"), QByteArray("one"));
    // Nothing clashed and nothing failed, so not one message may have appeared.
    EXPECT_EQ(recorder.Count(), 0);
}

TEST(FileOperation, NameClashesAskOrGetAUniqueName)
{
    struct Case
    {
        unsigned flags;
        int answer; // to the question, 0 when none is expected
        int result;
        QByteArray existing; // the clashing file afterwards
        bool uniqueCopy;     // a "(1)" copy was made
    } cases[] = {
        {FOF_SILENT, IDYES, 0, "one", false},
        {FOF_SILENT, IDNO, 0, "old", false},
        {FOF_SILENT, IDCANCEL, FOERR_CANCELLED, "old", false},
        {FOF_SILENT | FOF_NOCONFIRMATION, 0, 0, "old", true},
        {FOF_SILENT | FOF_RENAMEONCOLLISION, 0, 0, "old", true},
    };
    for (const Case& c : cases) {
        // Files are made anew for each case, since an earlier one may have replaced the clashing
        // file or left a numbered copy.
        Fixture f;
        writeFile(f.dst + "P0000001.JPG", "old");
        CMsgRecorder recorder;
        if (c.answer)
            recorder.Answer(c.answer);
        EXPECT_EQ(runAsWindow(FO_COPY, {f.src + "P0000001.JPG"}, {f.dst}, c.flags), c.result) << c.flags;
        // A cancel gives a non-zero result, so the helper passes its error to the message box as
        // well. The count of 1 holds only because nothing more is shown for a cancel.
        EXPECT_EQ(recorder.Count(), c.answer ? 1 : 0);
        EXPECT_EQ(readFile(f.dst + "P0000001.JPG"), c.existing);
        // Leaving out the question does not mean replacing: with either flag the old file stays
        // and the new one arrives as P0000001(1).JPG.
        EXPECT_EQ(QFileInfo::exists(f.dst + "P0000001(1).JPG"), c.uniqueCopy);
    }

    // A copy onto itself always gets a new name.
    Fixture f;
    // Source and target are the same file here, so there is nothing to ask, and replacing it could
    // destroy the only copy.
    ASSERT_EQ(runAsWindow(FO_COPY, {f.src + "P0000001.JPG"}, {f.src}, FOF_SILENT), 0);
    EXPECT_EQ(readFile(f.src + "P0000001(1).JPG"), QByteArray("one"));
}

TEST(FileOperation, AFolderCopyCountsItsFilesUnderItsTitleAndAsksOnceForEveryClash)
{
    const struct
    {
        int answer;
        QByteArray first, second; // the clashing files afterwards
    } cases[] = {{IDYES, "one", "two"}, {IDNO, "old1", "old2"}};
    for (const auto& c : cases) {
        Fixture f;
        // Copying a folder puts it under its own name in the destination, so the clashing files
        // must lie there. cleanPath drops the trailing slash, without which fileName would be
        // empty.
        const QString target = f.dst + QFileInfo(QDir::cleanPath(f.src)).fileName() + '/';
        QDir().mkpath(target);
        writeFile(target + "P0000001.JPG", "old1");
        writeFile(target + "P0000002.JPG", "old2");
        CMsgRecorder recorder;
        recorder.Answer(c.answer);
        ProgressSeen seen;
        // The flags below leave out FOF_SILENT so that the progress is used. The factory refers to
        // seen, which lives for one round only.
        const FileProgressFactory old =
            SetFileProgressFactory([&seen] { return std::make_unique<StepLog>(&seen); });
        const int result =
            runAsWindow(FO_COPY, {f.src}, {f.dst}, 0, QStringLiteral("フォトフォルダ バックアップ"));
        // Put back before the first ASSERT, which could leave the test and let later operations
        // use a reference to a dead object.
        SetFileProgressFactory(old);
        ASSERT_EQ(result, 0) << c.answer;
        // Two files clash but one question is asked, and its answer holds for both.
        EXPECT_EQ(recorder.Count(), 1) << c.answer;
        EXPECT_EQ(readFile(target + "P0000001.JPG"), c.first);
        EXPECT_EQ(readFile(target + "P0000002.JPG"), c.second);
        EXPECT_EQ(readFile(target + "sub/inner.txt"), QByteArray("inner"));
        EXPECT_EQ(seen.title, QStringLiteral("フォトフォルダ バックアップ"));
        // The total counts files only: two photos and sub/inner.txt, not the folders. The steps
        // are the same after a no, so skipped files count as done.
        EXPECT_EQ(seen.total, 3);
        EXPECT_EQ(seen.steps, (QList<int>{1, 2, 3}));
    }
}

TEST(FileOperation, MovingKeepsWhatWasSkipped)
{
    Fixture f;
    QDir().mkpath(f.dst + "sub");
    writeFile(f.dst + "sub/inner.txt", "theirs");
    CMsgRecorder recorder;
    recorder.Answer(IDNO);
    // The folder sub exists on both sides and is merged. The no covers only the clashing
    // inner.txt: the photo still moves and the result is 0.
    ASSERT_EQ(runAsWindow(FO_MOVE, {f.src + "sub", f.src + "P0000001.JPG"}, {f.dst}, FOF_SILENT), 0);
    EXPECT_EQ(readFile(f.dst + "sub/inner.txt"), QByteArray("theirs"));
    EXPECT_EQ(readFile(f.src + "sub/inner.txt"), QByteArray("inner")); // not replaced, so not removed
    EXPECT_EQ(readFile(f.dst + "P0000001.JPG"), QByteArray("one"));
    EXPECT_FALSE(QFileInfo::exists(f.src + "P0000001.JPG"));

    // A folder cannot go into itself.
    EXPECT_NE(runAsWindow(FO_MOVE, {f.src}, {f.src + "sub"}, FOF_SILENT | FOF_NOERRORUI), 0);
    EXPECT_TRUE(QFileInfo(f.src + "sub").isDir());
}

TEST(FileOperation, DeleteAsksAndMayGoToTheTrash)
{
    Fixture f;
    CMsgRecorder recorder;
    // FOF_SILENT hides the progress but not the question. Here a no ends the operation as
    // cancelled, unlike a no to a name clash in a copy, which only skips the file and returns 0.
    recorder.Answer(IDNO);
    EXPECT_EQ(runAsWindow(FO_DELETE, {f.src + "P0000001.JPG"}, {}, FOF_SILENT), FOERR_CANCELLED);
    EXPECT_TRUE(QFileInfo::exists(f.src + "P0000001.JPG"));
    EXPECT_EQ(recorder.LastText(), QStringLiteral("「P0000001.JPG」を削除しますか？"));

    ASSERT_EQ(runAsWindow(FO_DELETE, {f.src + "P0000001.JPG"}, {}, FOF_SILENT | FOF_NOCONFIRMATION), 0);
    EXPECT_FALSE(QFileInfo::exists(f.src + "P0000001.JPG"));

    // A folder holding a link: the link goes, what it points at stays.
    const QString outside = TestSandbox::NewFolder("outside");
    writeFile(outside + "keep.jpg", "keep");
    ASSERT_TRUE(QFile::link(outside + "keep.jpg", f.src + "sub/link.jpg"));
    ASSERT_EQ(runAsWindow(FO_DELETE, {f.src + "sub"}, {}, FOF_SILENT | FOF_NOCONFIRMATION), 0);
    EXPECT_FALSE(QFileInfo::exists(f.src + "sub"));
    EXPECT_EQ(readFile(outside + "keep.jpg"), QByteArray("keep"));

    // Going to the trash is still asked about, so this delete needs a yes.
    recorder.Answer(IDYES);
    ASSERT_EQ(runAsWindow(FO_DELETE, {f.src + "P0000002.JPG"}, {}, FOF_SILENT | FOF_ALLOWUNDO), 0);
    EXPECT_FALSE(QFileInfo::exists(f.src + "P0000002.JPG"));
    const QString trash = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + "/Trash/files/";
    // The pattern also accepts a numbered name, which the file may get when the trash already
    // holds one called the same.
    EXPECT_FALSE(QDir(trash).entryList({"P0000002*"}).isEmpty());
}

TEST(FileOperation, TheTrashIsMadeForAnAccountWithoutOne)
{
    // A new account: no data folder yet; the working folder must stay untouched.
    const QString account = TestSandbox::NewFolder("account");
    const QString work = TestSandbox::NewFolder("work");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    const QString oldWork = QDir::currentPath();
    // The share folder does not exist yet, so the whole path down to the trash has to be created.
    TestSandbox::SetEnv("XDG_DATA_HOME", (account + "share").toLocal8Bit());
    QDir::setCurrent(work);
    Fixture f;
    // The result is kept and checked only after the folder and the variable are back, because a
    // failing ASSERT leaves the test at once.
    const bool moved = MoveToDesktopTrash(f.src + "P0000001.JPG");
    QDir::setCurrent(oldWork);
    TestSandbox::SetEnv("XDG_DATA_HOME", oldData);
    ASSERT_TRUE(moved);
    EXPECT_FALSE(QFileInfo::exists(f.src + "P0000001.JPG"));
    EXPECT_EQ(readFile(account + "share/Trash/files/P0000001.JPG"), QByteArray("one"));
    EXPECT_TRUE(QFileInfo::exists(account + "share/Trash/info/P0000001.JPG.trashinfo"));
    // A trash path that came out relative would have been created in the working folder. Hidden
    // entries are counted too, so nothing can be left there unseen.
    EXPECT_TRUE(QDir(work).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}

TEST(FileOperation, RenameNeverReplaces)
{
    Fixture f;
    CMsgRecorder recorder;
    EXPECT_EQ(runAsWindow(FO_RENAME, {f.src + "P0000001.JPG"}, {f.src + "P0000002.JPG"}, 0), FOERR_EXISTS);
    EXPECT_EQ(readFile(f.src + "P0000002.JPG"), QByteArray("two"));
    // The one message is the failure report. A rename onto an existing file offers no choice to
    // replace it.
    EXPECT_EQ(recorder.Count(), 1);
    EXPECT_EQ(runAsWindow(FO_RENAME, {f.src + "P0000001.JPG"}, {f.src + "P0000009.JPG"}, 0), 0);
    EXPECT_EQ(readFile(f.src + "P0000009.JPG"), QByteArray("one"));
    EXPECT_EQ(runAsWindow(FO_COPY, {f.src + "missing.jpg"}, {f.dst}, FOF_NOERRORUI), FOERR_NOT_FOUND);
}

TEST(FileOperation, ProgressCanCancel)
{
    Fixture f;
    CMsgRecorder recorder;
    QStringList log;
    // The cancel comes at the first Step, which reports one file as done.
    const FileProgressFactory old =
        SetFileProgressFactory([&log] { return std::make_unique<RecordingProgress>(&log, 1); });
    const int result = runAsWindow(FO_COPY, {f.src + "P0000001.JPG", f.src + "P0000002.JPG"}, {f.dst}, 0);
    SetFileProgressFactory(old);
    EXPECT_EQ(result, FOERR_CANCELLED);
    // End is called after a cancel too, so a progress window always gets closed.
    EXPECT_EQ(log, (QStringList{"begin 2", "end"}));
    // Step is called after a file has been copied. The first file is therefore complete and stays,
    // and the second is never started.
    EXPECT_TRUE(QFileInfo::exists(f.dst + "P0000001.JPG"));
    EXPECT_FALSE(QFileInfo::exists(f.dst + "P0000002.JPG"));
}
