// The hand-over file between the main program and the album editor: its exact bytes, the paths it refuses,
// the private file it is written to, and what the editor's reader takes from any bytes.

#include "albumhandover.h"
#include "codec.h"
#include "imagefixtures.h"
#include "sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Ends with '/', so a test appends a relative path and chopped(1) takes off just the separator. No
// test here creates this folder: Parse has to accept it by its form alone.
const QString kProject = QStringLiteral("/home/genba/ゾルペッタデータ/写真管理/書庫/南川護岸 改修工事/");

// Hidden files are listed too, so a leftover whose name begins with a dot is noticed.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden);
}

} // namespace

TEST(AlbumHandover, BytesMatchTheGoldenFile)
{
    const QByteArray golden =
        Fixtures::ReadAll(TestSandbox::SourceDir() + QStringLiteral("core/tests/data/handover.golden"));
    // ReadAll gives empty bytes for a missing file; this tells a lost fixture from a wrong
    // encoding.
    ASSERT_FALSE(golden.isEmpty());
    QByteArray bytes;
    // The project folder is given without its separator: line 1 gets one.
    const QString folder = kProject.chopped(1);
    ASSERT_TRUE(AlbumHandover::Encode(
        folder,
        {kProject + QStringLiteral("工区１～２/P0000002.JPG"), kProject + QStringLiteral("P0000010.jpg")},
        &bytes, nullptr));
    EXPECT_EQ(bytes, golden);
    // The ending is also checked by itself, so a golden file saved with a wrong ending would not
    // pass unnoticed: one CR LF closes the last path and no blank line follows.
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_FALSE(bytes.endsWith("\r\n\r\n"));
}

// Runs each case through Encode and through Write, since both have to refuse it: Encode without
// touching its output, Write without leaving a file.
TEST(AlbumHandover, PathsCp932CannotHoldAreRefusedNamingTheFirst)
{
    // refused is the first path without a CP932 form. In the first case P1 and the wave dash of P2
    // pass, so P3 is the one named. The last case has no photos: the folder is checked as well,
    // and is itself the path named.
    const struct
    {
        QString folder;
        QStringList photos;
        QString refused;
    } cases[] = {
        // The wave dash an input method types has CP932 bytes (the reader finds the folder by them);
        // an emoji has none.
        {kProject,
         {kProject + "P1.JPG", kProject + QStringLiteral("工区〜2/P2.JPG"), kProject + "😀/P3.JPG"},
         kProject + "😀/P3.JPG"},
        {kProject, {kProject + QStringLiteral("é/P1.JPG")}, kProject + QStringLiteral("é/P1.JPG")},
        {QStringLiteral("/home/𠮷田/工事/"), {}, QStringLiteral("/home/𠮷田/工事/")},
    };
    for (const auto& c : cases) {
        // Preset to a marker, so that a partial result written before the refusal would show.
        QByteArray bytes = "untouched";
        QString refused;
        EXPECT_FALSE(AlbumHandover::Encode(c.folder, c.photos, &bytes, &refused));
        EXPECT_EQ(refused, c.refused);
        EXPECT_EQ(bytes, QByteArray("untouched"));

        const QString work = TestSandbox::NewFolder(QStringLiteral("work"));
        QString path;
        EXPECT_EQ(AlbumHandover::Write(work, c.folder, c.photos, &path, &refused),
                  AlbumHandover::WriteResult::Unencodable);
        // An empty folder shows that the refusal left no half-written file behind.
        EXPECT_TRUE(FilesIn(work).isEmpty()) << FilesIn(work).join(',').toStdString();
    }
}

TEST(AlbumHandover, WritesAPrivateFileInTheWorkFolderThatReadsBack)
{
    const QString project = TestSandbox::NewFolder(QStringLiteral("南川 工事"));
    QDir(project).mkpath(QStringLiteral("工区１"));
    // Listed as 3, 1, 2 on purpose: the comparison after reading fails if anything sorts the
    // photos.
    QStringList photos;
    for (const char* name : {"工区１/P0000003.JPG", "P0000001.JPG", "工区１/P0000002.JPG"}) {
        photos << project + QString::fromUtf8(name);
        QFile file(photos.last());
        // Opening for writing is enough to create the file; Read leaves out photos that do not
        // exist, so they must be on disk.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The sub folder is not made here, so Write has to create it, and the permissions checked
    // below are those Write gave it.
    const QString work = TestSandbox::NewFolder(QStringLiteral("work")) + QStringLiteral("sub/");
    QString path;
    ASSERT_EQ(AlbumHandover::Write(work, project, photos, &path, nullptr),
              AlbumHandover::WriteResult::Written);
    const QFileInfo info(path);
    EXPECT_EQ(info.absolutePath() + '/', work);
    EXPECT_TRUE(info.fileName().startsWith(QStringLiteral("~pa")));
    EXPECT_TRUE(info.fileName().endsWith(QStringLiteral(".tmp")));
    // Qt keeps permissions as hex digits for owner, user, group and others. The mask drops the
    // owner digit, so 0x0600 is expected: read and write for the user, nothing for group or
    // others.
    EXPECT_EQ(info.permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(QFileInfo(work).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
    // Two exports never share a file.
    QString second;
    ASSERT_EQ(AlbumHandover::Write(work, project, photos, &second, nullptr),
              AlbumHandover::WriteResult::Written);
    EXPECT_NE(second, path);

    AlbumHandover::List list;
    ASSERT_TRUE(AlbumHandover::Read(path, &list));
    EXPECT_EQ(list.projectFolder, project);
    EXPECT_EQ(list.photos, photos);
    EXPECT_EQ(list.skipped, 0);

    // A photo deleted since is left out; the others keep their order.
    QFile::remove(photos[1]);
    // Reads into the list already filled above, so Read must replace its content, not add to it.
    // With P0000001.JPG gone, 3 and 2 remain.
    ASSERT_TRUE(AlbumHandover::Read(path, &list));
    EXPECT_EQ(list.photos, QStringList({photos[0], photos[2]}));
    // A project folder deleted since makes the file unusable.
    QDir(project).removeRecursively();
    EXPECT_FALSE(AlbumHandover::Read(path, &list));
}

TEST(AlbumHandover, AFolderSpelledWithTheInputMethodsWaveDashReadsBackAsItself)
{
    // An older project whose folder bears 〜 U+301C: the file holds CP932 bytes, which read back as ～.
    const QString project = TestSandbox::NewFolder(QStringLiteral("国道123号\u301C橋梁補修工事"));
    // Both the project folder and the folder below it bear the dash, so finding the project alone
    // is not enough: the photo's path has to be matched to the names on disk as well.
    QDir(project).mkpath(QStringLiteral("工区\u301C2"));
    const QStringList photos = {project + QStringLiteral("工区\u301C2/P0000001.JPG"),
                                project + "P0000002.JPG"};
    for (const QString& photo : photos) {
        QFile file(photo);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QString path;
    ASSERT_EQ(
        AlbumHandover::Write(TestSandbox::NewFolder(QStringLiteral("work")), project, photos, &path, nullptr),
        AlbumHandover::WriteResult::Written);
    AlbumHandover::List list;
    ASSERT_TRUE(AlbumHandover::Read(path, &list));
    // The expected spelling is the one on disk with U+301C. A plain decoding of the bytes would
    // give U+FF5E, a path that does not exist here.
    EXPECT_EQ(list.projectFolder, project);
    EXPECT_EQ(list.photos, photos);
}

// Feeds Parse raw bytes, so the cases need no files. A bad first line fails the whole list, while
// a bad photo line is only skipped and counted.
TEST(AlbumHandover, ParseTakesLineEndsAsTheyComeAndSkipsPathsOutsideTheFolder)
{
    // The '/' at the end is one byte in CP932, so chopped(1) in the table removes exactly the
    // separator.
    const QByteArray folder = Sjis::Encode(kProject);
    const QByteArray photo = Sjis::Encode(kProject + QStringLiteral("工区/P0000001.JPG"));
    const QString photoPath = kProject + QStringLiteral("工区/P0000001.JPG");
    // Empty lines do not count as skipped. "photo climbing out" begins with the folder's own text,
    // so comparing prefixes is not enough to refuse it. The NUL case passes its length, 2, because
    // the literal would otherwise end at the NUL. In "broken CP932", 0x81 is a lead byte with no
    // second byte after it.
    const struct
    {
        const char* what;
        QByteArray bytes;
        bool ok;
        QStringList photos;
        int skipped;
    } cases[] = {
        {"CR LF", folder + "\r\n" + photo + "\r\n", true, {photoPath}, 0},
        {"LF", folder + "\n" + photo + "\n", true, {photoPath}, 0},
        {"no last line end", folder + "\r\n" + photo, true, {photoPath}, 0},
        {"folder without separator", folder.chopped(1) + "\r\n" + photo, true, {photoPath}, 0},
        {"folder line alone", folder + "\r\n", true, {}, 0},
        {"empty lines", folder + "\r\n\r\n" + photo + "\r\n\r\n", true, {photoPath}, 0},
        {"empty first line", "\r\n" + photo + "\r\n", false, {}, 0},
        {"empty file", QByteArray(), false, {}, 0},
        {"relative folder", "photos/\r\n" + photo, false, {}, 0},
        {"folder climbing out", "/home/../etc/\r\n", false, {}, 0},
        {"photo outside", folder + "\r\n/etc/passwd\r\n" + photo, true, {photoPath}, 1},
        {"photo climbing out", folder + "\r\n" + folder + "../other/P1.JPG\r\n", true, {}, 1},
        {"relative photo", folder + "\r\nP0000001.JPG\r\n", true, {}, 1},
        {"the folder itself", folder + "\r\n" + folder + "\r\n", true, {}, 1},
        {"NUL in a path", folder + "\r\n" + photo + QByteArray("\0x", 2) + "\r\n", true, {}, 1},
        {"broken CP932", folder + "\r\n" + folder + "\x81\r\n", true, {}, 1},
    };
    for (const auto& c : cases) {
        AlbumHandover::List list;
        EXPECT_EQ(AlbumHandover::Parse(c.bytes, &list), c.ok) << c.what;
        // After a refusal the list's content is not checked, so the photos and skipped values of
        // those rows mean nothing.
        if (!c.ok)
            continue;
        // Holds for the row without a separator too: the folder comes back ending with '/'.
        EXPECT_EQ(list.projectFolder, kProject) << c.what;
        EXPECT_EQ(list.photos, c.photos) << c.what;
        EXPECT_EQ(list.skipped, c.skipped) << c.what;
    }
}

TEST(AlbumHandover, ReadRefusesWhatIsNoHandoverFile)
{
    const QString folder = TestSandbox::NewFolder(QStringLiteral("odd"));
    AlbumHandover::List list;
    EXPECT_FALSE(AlbumHandover::Read(folder + QStringLiteral("missing.tmp"), &list));
    EXPECT_FALSE(AlbumHandover::Read(folder, &list)); // a folder
    QFile big(folder + QStringLiteral("big.tmp"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    // The first line is valid and names a folder that exists, so the size is the only ground left
    // for refusing this file.
    big.write(Sjis::Encode(folder) + "\r\n");
    // Growing the file by resize puts it one byte over the limit without writing that much data.
    ASSERT_TRUE(big.resize(AlbumHandover::kMaxFileBytes + 1));
    big.close();
    EXPECT_FALSE(AlbumHandover::Read(big.fileName(), &list));

    // Each refusal says why.
    QFile relative(folder + QStringLiteral("relative.tmp"));
    ASSERT_TRUE(relative.open(QIODevice::WriteOnly));
    relative.write("project/\r\n");
    relative.close();
    QFile gone(folder + QStringLiteral("gone.tmp"));
    ASSERT_TRUE(gone.open(QIODevice::WriteOnly));
    // Well formed, but the folder was never made: the line gets past the path check and fails on
    // existence, which has a message of its own.
    gone.write(Sjis::Encode(folder + QStringLiteral("消えた工事/")) + "\r\n");
    gone.close();
    const struct
    {
        QString path;
        QString why;
    } cases[] = {
        {folder + QStringLiteral("missing.tmp"), QStringLiteral("ファイルがありません。")},
        {big.fileName(), QStringLiteral("ファイルが大きすぎます。")},
        {relative.fileName(), QStringLiteral("1行目が工事フォルダのパスではありません。")},
        {gone.fileName(), QStringLiteral("工事フォルダ「%1消えた工事/」がありません。").arg(folder)},
    };
    for (const auto& c : cases) {
        QString why;
        // The calls above leave out the third argument, so the reason is optional; here it is
        // asked for and compared word for word.
        EXPECT_FALSE(AlbumHandover::Read(c.path, &list, &why)) << qPrintable(c.path);
        EXPECT_EQ(why, c.why);
    }
}

TEST(AlbumHandover, OnlyTheWorkFoldersOwnFilesAreDiscarded)
{
    const QString work = TestSandbox::NewFolder(QStringLiteral("work"));
    const QString elsewhere = TestSandbox::NewFolder(QStringLiteral("documents"));
    QDir().mkpath(work + QStringLiteral("sub"));
    // Returns the path it created, so the table below can make its files while it is being filled.
    const auto make = [](const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x\r\n");
        return path;
    };
    // The link's name fits the pattern and it lies directly in the work folder, so being a link is
    // all that speaks against discarding it.
    ASSERT_TRUE(
        QFile::link(make(elsewhere + QStringLiteral("~paLINKED.tmp")), work + QStringLiteral("~paLINK.tmp")));
    struct Case
    {
        const char* what;
        QString path;
        bool discarded;
    } const cases[] = {
        {"hand-over file", make(work + QStringLiteral("~paA1b2C3.tmp")), true},
        {"work folder, other name", make(work + QStringLiteral("notes.txt")), false},
        {"below the work folder", make(work + QStringLiteral("sub/~paX.tmp")), false},
        {"outside the work folder", make(elsewhere + QStringLiteral("~paY.tmp")), false},
        {"a link in the work folder", work + QStringLiteral("~paLINK.tmp"), false},
        {"missing", work + QStringLiteral("~paGONE.tmp"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken before the call, because the missing file must stay missing: existed false gives
        // false afterwards. The hand-over file goes from true to false, and notes.txt stays true.
        const bool existed = QFileInfo::exists(c.path);
        EXPECT_EQ(AlbumHandover::Discard(c.path, work), c.discarded);
        EXPECT_EQ(QFileInfo::exists(c.path), existed && !c.discarded);
    }
    // Discard must not reach through the link either: the file it points to has to be there still.
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("~paLINKED.tmp")));
}
