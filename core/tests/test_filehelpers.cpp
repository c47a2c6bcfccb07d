/*
 * Runs the path, file and folder helpers against real files in sandbox folders, along with the
 * system error texts and the named lock. Most tests walk a table of inputs and expected results
 * and print the input when a case fails. Some of them change state that belongs to the whole
 * process, namely the TZ variable and the file size limit, and put it back before they end. The
 * expectations fix the edge cases that callers meet: empty paths, missing files, links, names that
 * only start alike and writes that fail halfway.
 */
#include "datetime.h"
#include "filehelpers.h"
#include "imaging/wholefile.h"
#include "namedlock.h"
#include "profilefile.h"
#include "sandbox.h"
#include "settings.h"
#include "syshelpers.h"
#include "testhelpers.h"

#include <QDir>
#include <QFile>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <time.h>

TEST(FileHelpers, SplittingPaths)
{
    struct Case
    {
        // A trailing slash does not make an empty name: "/a/b/" splits into "/a/" and "b". The
        // root alone has neither part.
        QString path, folder, name;
    } splits[] = {
        {"/a/b/c.jpg", "/a/b/", "c.jpg"},         {"/a/b/", "/a/", "b"}, {"name", "", "name"},
        {"/ソフト/表.jpg", "/ソフト/", "表.jpg"}, {"/", "", ""},
    };
    for (const Case& c : splits) {
        // Both start as "x", so an output the function leaves untouched fails the cases that
        // expect an empty string.
        QString folder = "x", name = "x";
        SplitFolderAndName(c.path, &folder, &name);
        EXPECT_EQ(folder, c.folder) << c.path.toStdString();
        EXPECT_EQ(name, c.name) << c.path.toStdString();
    }

    struct Ext
    {
        // Only the last dot of the file name counts, and the dot stays with the extension. A dot
        // in a folder name is no extension, and a leading dot makes the whole name one.
        QString name, base, ext;
    } exts[] = {
        {"/x/a.b/file", "/x/a.b/file", ""}, {"p.JPG", "p", ".JPG"}, {"a.tar.gz", "a.tar", ".gz"},
        {".hidden", "", ".hidden"},         {"noext", "noext", ""},
    };
    for (const Ext& e : exts) {
        QString base, ext;
        SplitExtension(e.name, &base, &ext);
        EXPECT_EQ(base, e.base) << e.name.toStdString();
        EXPECT_EQ(ext, e.ext) << e.name.toStdString();
    }

    // The extension matches without regard to case and with or without its dot. An empty extension
    // asks whether the name has none at all.
    const std::tuple<QString, QString, bool> has[] = {
        {"a.JPG", ".jpg", true}, {"a.JPG", "jpg", true}, {"a", "", true},      {"a", "jpg", false},
        {"a.jpg", "", false},    {"/d.x/a", "x", false}, {"/d.x/a", "", true}, {"a.jpeg", "jpg", false},
    };
    for (const auto& [name, ext, expected] : has)
        EXPECT_EQ(HasExtension(name, ext), expected) << name.toStdString() << " " << ext.toStdString();

    QString name;
    // The result is the index where the name starts: the last slash of "/a/bc/d.jpg" is at 5, so
    // the name begins at 6. Without a slash it is 0.
    EXPECT_EQ(ExtractFileName("/a/bc/d.jpg", &name), 6);
    EXPECT_EQ(name, QStringLiteral("d.jpg"));
    EXPECT_EQ(ExtractFileName("d.jpg", &name), 0);
    EXPECT_EQ(name, QStringLiteral("d.jpg"));
    EXPECT_EQ(GetPathFileName("/a/b"), QStringLiteral("b"));

    QString p = "/a";
    AddBackslash(p);
    // The second call must add nothing, as callers may pass a path that already ends in a slash.
    AddBackslash(p);
    EXPECT_EQ(p, QStringLiteral("/a/"));
    RemoveBackslash(p);
    EXPECT_EQ(p, QStringLiteral("/a"));
    QString empty;
    // An empty path stays empty. A slash added here would turn it into the root.
    AddBackslash(empty);
    RemoveBackslash(empty);
    EXPECT_TRUE(empty.isEmpty());
}

TEST(FileHelpers, FilesAndFolders)
{
    const QString dir = TestSandbox::NewFolder("files");
    writeFile(dir + "p.jpg", "x");
    writeFile(dir + "p(1).jpg", "x");
    QDir().mkpath(dir + "sub");

    EXPECT_TRUE(FileExists(dir + "p.jpg"));
    EXPECT_FALSE(FileExists(dir + "sub"));
    EXPECT_FALSE(FileExists(dir + "none.jpg"));
    EXPECT_FALSE(FileExists(QString()));
    QFileInfo info;
    // The file name may hold a wildcard, and info then describes the file that matched. The open
    // bracket in the pattern keeps p.jpg out, so only p(1).jpg fits.
    EXPECT_TRUE(FileExists(dir + "p(*.jpg", &info));
    EXPECT_EQ(info.fileName(), QStringLiteral("p(1).jpg"));
    EXPECT_FALSE(FileExists(dir + "q*.jpg", &info));

    EXPECT_TRUE(FolderExists(dir));
    EXPECT_TRUE(FolderExists(dir + "sub"));
    EXPECT_TRUE(FolderExists("/"));
    EXPECT_FALSE(FolderExists("a"));
    EXPECT_FALSE(FolderExists(dir + "p.jpg"));

    QString unique;
    // p(1).jpg is taken already, so the first free number is 2.
    ASSERT_TRUE(MakeUniqueFileName(dir + "p.jpg", &unique));
    EXPECT_EQ(unique, dir + "p(2).jpg");
    ASSERT_TRUE(MakeUniqueFileName(dir + "free.jpg", &unique));
    EXPECT_EQ(unique, dir + "free(1).jpg"); // numbering starts at 1 even for a free name
    // No name can be free in a folder that does not exist, so this fails instead of giving a path
    // that cannot be created.
    EXPECT_FALSE(MakeUniqueFileName(dir + "missing/p.jpg", &unique));

    const QString deep = dir + QStringLiteral("一/二/三/");
    EXPECT_TRUE(CreateFolderTree(deep));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    // A tree that is already there counts as success, so callers need not look first.
    EXPECT_TRUE(CreateFolderTree(deep));
    EXPECT_FALSE(CreateFolderTree("relative/path"));
    EXPECT_FALSE(CreateFolderTree(dir + "p.jpg/below")); // a file in the way

    writeFile(dir + "ro.tmp", "x");
    // Write permission is taken away to show that a read-only file goes too. The second delete
    // finds nothing and reports false.
    QFile::setPermissions(dir + "ro.tmp", QFile::ReadOwner);
    EXPECT_TRUE(ForceDeleteFile(dir + "ro.tmp"));
    EXPECT_FALSE(QFile::exists(dir + "ro.tmp"));
    EXPECT_FALSE(ForceDeleteFile(dir + "ro.tmp"));
}

// The one-look reading of a file's entry gives what the slower QFileInfo route gives, in any time zone.
TEST(FileHelpers, FileEntriesAgreeWithTheFileInformation)
{
    const QString folder = TestSandbox::NewFolder(QStringLiteral("entries")) + '/';
    struct Case
    {
        const char* name;
        QByteArray bytes;
        QDateTime written; // invalid: left as the file system gives it
    } files[] = {
        {"現場写真.JPG", QByteArray(1234, 'x'), QDateTime(QDate(2006, 1, 15), QTime(8, 30, 5, 250))},
        {"summer.png", QByteArray(7, 'y'), QDateTime(QDate(2019, 7, 31), QTime(23, 59, 59, 999))},
        {"empty.bmp", QByteArray(), QDateTime(QDate(1999, 12, 31), QTime(0, 0))},
        {"now.jpg", QByteArray("z"), QDateTime()},
    };
    for (const Case& c : files) {
        const QString path = folder + QString::fromUtf8(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.flush(); // written before the time is set
        if (c.written.isValid())
            ASSERT_TRUE(file.setFileTime(c.written, QFileDevice::FileModificationTime));
        file.close();
        // Starts at -1 so that the size 0 of empty.bmp is known to have been written by the call.
        qint64 size = -1;
        FILETIME written;
        ASSERT_TRUE(ReadFileEntry(path, &size, &written)) << c.name;
        EXPECT_EQ(size, c.bytes.size()) << c.name;
        EXPECT_EQ(written, FileTimeFromDateTime(QFileInfo(path).lastModified())) << c.name;
        // Comparing with the time that was set catches an error shared by both reading routes.
        // now.jpg has no set time and is only compared between the two.
        if (c.written.isValid())
            EXPECT_EQ(written, FileTimeFromDateTime(c.written)) << c.name;
    }
    // A link to a file reads as the file; folders, dangling links and missing paths are no files.
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("summer.png"), folder + QStringLiteral("link.png")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("gone.png"), folder + QStringLiteral("dangling.png")));
    qint64 size = -1;
    // Either output may be null when the caller does not need it.
    EXPECT_TRUE(ReadFileEntry(folder + QStringLiteral("link.png"), &size, nullptr));
    EXPECT_EQ(size, 7);
    for (const QString& notAFile :
         {folder, folder + QStringLiteral("dangling.png"), folder + QStringLiteral("missing.jpg"), QString()})
        EXPECT_FALSE(ReadFileEntry(notAFile, nullptr, nullptr)) << notAFile.toStdString();

    // An unset TZ and an empty one are different settings, so both the value and whether it
    // existed are kept for the way back.
    const QByteArray zone = qgetenv("TZ");
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // The files stay as they are and only the zone changes, so a route that went through local
    // time would be off by the zone's offset, nine hours for JST-9. The middle zone has daylight
    // saving time, which gives the July file another offset than the January and December ones.
    for (const char* other : {"JST-9", "EST5EDT,M3.2.0,M11.1.0", "UTC0"}) {
        TestSandbox::SetEnv("TZ", other);
        // The C library takes its zone from TZ, and tzset makes it read the new value.
        tzset();
        for (const Case& c : files) {
            const QString path = folder + QString::fromUtf8(c.name);
            FILETIME written;
            ASSERT_TRUE(ReadFileEntry(path, nullptr, &written));
            EXPECT_EQ(written, FileTimeFromDateTime(QFileInfo(path).lastModified())) << other << c.name;
        }
    }
    if (hadZone)
        TestSandbox::SetEnv("TZ", zone);
    else
        TestSandbox::UnsetEnv("TZ");
    tzset();
}

// Folders are the same only when their canonical paths are; a missing path resolves what exists of it.
TEST(FileHelpers, SameFolderByCanonicalPath)
{
    const QString base = TestSandbox::NewFolder(QStringLiteral("same"));
    QDir(base).mkpath(QStringLiteral("real/inner"));
    QDir(base).mkpath(QStringLiteral("other"));
    QFile::link(base + QStringLiteral("real"), base + QStringLiteral("link"));
    const struct
    {
        QString a, b;
        // The second relation has a direction: a is b or lies below it. So link/inner is inside
        // real, while real is not inside real/inner.
        bool same, inside; // IsSameFolder(a, b), IsSameOrInside(a, b)
    } cases[] = {
        {base + "real", base + "real/", true, true},
        {base + "./real/inner/..", base + "real", true, true},
        {base + "link", base + "real", true, true}, // through a link
        {base + "link/inner", base + "real", false, true},
        {base + "link/new", base + "real/new", true, true},                // missing, under a link
        {base + "link/new/deeper/", base + "real/new/deeper", true, true}, // two missing levels
        {base + "other/../real/new", base + "real/new", true, true},
        {base + "real/new", base + "real/New", false, false}, // case counts
        {base + "real", base + "realm", false, false},        // a name that only starts alike
        {base + "real", base + "real/inner", false, false},
        {base + "real/inner", base + "other", false, false},
        {QString(), base + "real", false, false}, // empty equals nothing
        {base + "real", QString(), false, false},
        {QString(), QString(), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsSameFolder(c.a, c.b), c.same) << c.a.toStdString() << " | " << c.b.toStdString();
        // Being the same folder must not depend on the order of the arguments.
        EXPECT_EQ(IsSameFolder(c.b, c.a), c.same) << c.b.toStdString() << " | " << c.a.toStdString();
        EXPECT_EQ(IsSameOrInside(c.a, c.b), c.inside) << c.a.toStdString() << " | " << c.b.toStdString();
    }
    // The root already ends in its slash, so a prefix test that adds one more would look for "//"
    // and miss everything below it.
    EXPECT_TRUE(IsSameOrInside(base + "real", QStringLiteral("/")));
    // The link is resolved although new/x.jpg does not exist: the part that exists becomes real,
    // and the rest is appended as written.
    EXPECT_EQ(CanonicalPath(base + "link/new/x.jpg"), CanonicalPath(base + "real") + "/new/x.jpg");
}

TEST(FileHelpers, NamesFromCp932FindTheFolderOfTheSameBytes)
{
    const QString root = TestSandbox::NewFolder(QStringLiteral("cp932"));
    const QString older = QStringLiteral("国道\u301C工事"); // as an input method typed it
    const QString cp932 = QStringLiteral("国道\uFF5E工事"); // as CP932 gives it back
    // The U+301C spelling is used at two levels, so a path in the CP932 form has to be matched one
    // folder at a time.
    QDir(root).mkpath(older + QStringLiteral("/工区\u301C1"));
    QDir(root).mkpath(QStringLiteral("護岸工事"));
    const struct
    {
        // The entry is the name to use on disk for the given name, whether or not such a folder
        // exists yet.
        QString name, entry;
    } entries[] = {
        {cp932, older}, // the older folder of the same bytes
        {older, older}, // as spelled
        {QStringLiteral("新\u301C工事"), QStringLiteral("新\uFF5E工事")}, // none yet: the CP932 form
        {QStringLiteral("護岸工事"), QStringLiteral("護岸工事")},
        {QStringLiteral("😀"), QStringLiteral("😀")}, // no CP932 bytes: left alone
    };
    for (const auto& e : entries)
        EXPECT_EQ(Cp932EntryName(root, e.name), e.entry) << e.name.toStdString();

    const struct
    {
        // A path is changed only when all of it can be found. With the last part missing it comes
        // back as given, even though its first folder would have matched. Relative paths are left
        // alone, and a trailing slash is kept.
        QString path, resolved;
    } paths[] = {
        {root + cp932 + QStringLiteral("/工区\uFF5E1/"), root + older + QStringLiteral("/工区\u301C1/")},
        {root + cp932, root + older},
        {root + older, root + older},
        {root + cp932 + QStringLiteral("/無い"), root + cp932 + QStringLiteral("/無い")},
        {QStringLiteral("relative/") + cp932, QStringLiteral("relative/") + cp932},
    };
    for (const auto& p : paths)
        EXPECT_EQ(ResolveCp932Path(p.path), p.resolved) << p.path.toStdString();
}

TEST(FileHelpers, WritersKeepTheOldFileWhenTheDiskFillsMidWrite)
{
    const QString folder = TestSandbox::NewFolder(QStringLiteral("full"));
    // The old and new contents are both longer than the 1000 bytes allowed below. A writer that
    // worked directly on the target would leave it cut short or mixed, which the comparison at the
    // end would show.
    const QByteArray old(3000, 'o');
    const QByteArray longer(8000, 'n');
    const QString source = folder + QStringLiteral("source.bin");
    {
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(longer);
    }
    const struct
    {
        const char* writer;
        QString target;
        // Each writer is reduced to success or failure. The lambdas hold references to this test's
        // locals, so they must run before it returns.
        std::function<bool()> write;
    } cases[] = {
        {"whole file", folder + "whole.bin",
         [&] { return WriteWholeFile(folder + "whole.bin", longer) >= 1; }},
        {"copy", folder + "copy.bin", [&] { return CopyFileWhole(source, folder + "copy.bin"); }},
        {"profile file", folder + "TovikInfo.ini",
         [&] {
             CProfileFile ini(folder + "TovikInfo.ini");
             return ini.WriteString(QStringLiteral("工事情報"), QStringLiteral("工事内容"),
                                    QString(3000, 'x'));
         }},
    };
    for (const auto& c : cases) {
        {
            QFile file(c.target);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(old);
        }
        // A disk with room for a part of the new bytes only.
        signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write beyond the limit fails with an error. Otherwise the signal
        // would end the whole test program.
        rlimit kept{};
        getrlimit(RLIMIT_FSIZE, &kept);
        rlimit tight = kept;
        // Only the soft limit is lowered. The hard limit stays, because a process without
        // privileges could not raise it again.
        tight.rlim_cur = 1000;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
        const bool written = c.write();
        // The limit covers every file the process writes, so it is lifted before any check can
        // report something.
        setrlimit(RLIMIT_FSIZE, &kept);
        EXPECT_FALSE(written) << c.writer;
        QFile file(c.target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), old) << c.writer;
    }
}

TEST(FileHelpers, TempFilesGoIntoTheWorkFolder)
{
    QString a, b;
    ASSERT_TRUE(MakeTempFileName("img", &a));
    // The same prefix a second time must give another name, even though nothing was written to the
    // first file.
    ASSERT_TRUE(MakeTempFileName("img", &b));
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo(a).fileName().startsWith("img"));
    EXPECT_EQ(QFileInfo(a).size(), 0);
    // The program's own temp folder comes first, and the environment variable stands in while that
    // is empty.
    const QString work =
        g_strTempDir.isEmpty() ? QString::fromLocal8Bit(qgetenv("TOVIK_WORK_DIR")) : g_strTempDir;
    EXPECT_TRUE(a.startsWith(QDir::cleanPath(work))) << a.toStdString();
    QFile::remove(a);
    QFile::remove(b);
}

TEST(SysHelpers, ErrorTextsAndLocks)
{
    QString text = "kept";
    EXPECT_GT(GetSystemErrorText(ENOENT, &text), 0);
    EXPECT_NE(text, QStringLiteral("kept"));
    text = "kept";
    // An unknown code gives length 0 and leaves the caller's text as it was, so a default put
    // there beforehand survives.
    EXPECT_EQ(GetSystemErrorText(999999, &text), 0);
    EXPECT_EQ(text, QStringLiteral("kept"));

    QMutex mutex;
    {
        // The second argument makes the constructor take the mutex at once. The other object is
        // built without it and holds nothing until Lock is called.
        CNamedLock lock(&mutex, true);
        EXPECT_TRUE(lock.IsLocked());
        CNamedLock other(&mutex);
        // With a wait of 0 the call has to return false straight away, since the first object
        // still holds the mutex.
        EXPECT_FALSE(other.Lock(0, "second"));
        EXPECT_TRUE(lock.Unlock("first"));
        EXPECT_TRUE(other.Lock(0, "second"));
    } // both released here
    // Taking the mutex directly proves that the end of the scope let it go, although Unlock was
    // never called on the second object.
    EXPECT_TRUE(mutex.tryLock());
    mutex.unlock();
}
