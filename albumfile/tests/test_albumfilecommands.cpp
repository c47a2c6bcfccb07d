// Renaming and copying albums in their folder: the file and the header's name change together, names in
// use are refused in any letter case, and a refusal or a failure leaves every file as it was.

#include "albumfile.h"
#include "albumfilecommands.h"
#include "msgrecorder.h"
#include "qstringprinter.h"
#include "sandbox.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Returns void because the fatal ASSERT macros need that. They leave this function alone, so
// callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop as well.
void MakeAlbum(const QString& path, const QString& name)
{
    CAlbumFile album;
    ASSERT_TRUE(album.Open(path, 1, 0));
    album.EditHeader().name = name;
    album.EditHeader().projectName = QStringLiteral("橋梁工事");
    album.Close();
}

QString HeaderName(const QString& path)
{
    AlbumHeader header;
    return CAlbumFile::ReadHeaderOnly(path, &header) == QZPeekResult::Found ? header.name
                                                                            : QStringLiteral("<none>");
}

// An unreadable file gives an empty array, the same as an empty file; MakeTwoAlbums rules that out
// for the bytes it records.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The folder's albums "genba.vlb" (named 現場) and "別.vlb" (別); the bytes of genba.vlb into sourceBytes.
void MakeTwoAlbums(const QString& folder, QByteArray* sourceBytes)
{
    ASSERT_NO_FATAL_FAILURE(MakeAlbum(folder + QStringLiteral("genba.vlb"), QStringLiteral("現場")));
    ASSERT_NO_FATAL_FAILURE(MakeAlbum(folder + QStringLiteral("別.vlb"), QStringLiteral("別")));
    *sourceBytes = FileBytes(folder + QStringLiteral("genba.vlb"));
    // With empty bytes here, a later comparison would also pass if the file had vanished, since
    // FileBytes returns an empty array for that too.
    ASSERT_FALSE(sourceBytes->isEmpty());
}

// Hidden files are listed so that a leftover temporary file would be noticed; folders are not. The
// sort goes by code unit, and the expected lists are written in that order: 二 (U+4E8C), 別
// (U+5225), 控 (U+63A7), with Latin letters before them all.
QStringList Files(const QString& folder)
{
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

struct Case
{
    const char* what;
    QString name;
    QStringList files; // the folder afterwards; empty when the command is refused and nothing changes
    QString header;    // the header name of the result
};

} // namespace

TEST(AlbumFileCommands, RenameChangesFileAndHeaderOrNothing)
{
    // The first row expects the outer blanks trimmed and the wave dash U+301C turned into the
    // fullwidth tilde U+FF5E, in the file name and the header alike. Giving the present file name
    // succeeds but leaves the header at 現場. The last row is 25 double-byte characters, 50 bytes in
    // CP932.
    const Case cases[] = {
        {"new name",
         QStringLiteral("  二期〜工事 "),
         {QStringLiteral("二期～工事.vlb"), QStringLiteral("別.vlb")},
         QStringLiteral("二期～工事")},
        {"letter case only",
         QStringLiteral("GENBA"),
         {QStringLiteral("GENBA.vlb"), QStringLiteral("別.vlb")},
         QStringLiteral("GENBA")},
        {"the same name",
         QStringLiteral("genba"),
         {QStringLiteral("genba.vlb"), QStringLiteral("別.vlb")},
         QStringLiteral("現場")},
        {"taken in another case", QStringLiteral("別"), {}, QString()},
        {"taken by a folder", QStringLiteral("箱"), {}, QString()},
        {"empty", QStringLiteral("   "), {}, QString()},
        {"a slash", QStringLiteral("a/b"), {}, QString()},
        {"an apostrophe", QStringLiteral("it's"), {}, QString()},
        {"not CP932", QStringLiteral("𠮷野家"), {}, QString()},
        {"too long", QString(25, QChar(0x3042)), {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = TestSandbox::NewFolder();
        QByteArray before;
        ASSERT_NO_FATAL_FAILURE(MakeTwoAlbums(folder, &before));
        // A folder takes the name too, here with its extension in capitals. Files() leaves folders
        // out, so the expected lists don't mention it.
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("箱.VLB")));
        const QStringList filesBefore = Files(folder);
        CMsgRecorder messages;
        QString renamed;
        const QString problem = RenameAlbum(folder + QStringLiteral("genba.vlb"), c.name, &renamed);
        // A refusal comes back as the returned text; no message may be shown by the command
        // itself.
        EXPECT_EQ(messages.Count(), 0);
        if (c.files.isEmpty()) {
            EXPECT_FALSE(problem.isEmpty());
            EXPECT_EQ(Files(folder), filesBefore);
            EXPECT_EQ(FileBytes(folder + QStringLiteral("genba.vlb")), before);
            continue;
        }
        EXPECT_EQ(problem, QString());
        EXPECT_EQ(Files(folder), c.files);
        // first() is the renamed album because in each successful row its name sorts before 別.vlb.
        EXPECT_EQ(renamed, folder + c.files.first());
        EXPECT_EQ(HeaderName(renamed), c.header);
    }
}

TEST(AlbumFileCommands, CopyAddsANamedCopyAndLeavesTheSourceAlone)
{
    // GENBA is refused here although the rename accepts it: the source stays in the folder, so its
    // name is still in use.
    const Case cases[] = {
        {"new name",
         QStringLiteral("控え"),
         {QStringLiteral("genba.vlb"), QStringLiteral("別.vlb"), QStringLiteral("控え.vlb")},
         QStringLiteral("控え")},
        {"taken in another case", QStringLiteral("GENBA"), {}, QString()},
        {"taken", QStringLiteral("別"), {}, QString()},
        {"a colon", QStringLiteral("a:b"), {}, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString folder = TestSandbox::NewFolder();
        QByteArray before;
        ASSERT_NO_FATAL_FAILURE(MakeTwoAlbums(folder, &before));
        const QStringList filesBefore = Files(folder);
        CMsgRecorder messages;
        QString copied;
        const QString problem = CopyAlbum(folder + QStringLiteral("genba.vlb"), c.name, &copied);
        EXPECT_EQ(messages.Count(), 0);
        // Checked before the branch, so it holds for a successful copy as well as for a refused
        // one.
        EXPECT_EQ(FileBytes(folder + QStringLiteral("genba.vlb")), before);
        if (c.files.isEmpty()) {
            EXPECT_FALSE(problem.isEmpty());
            EXPECT_EQ(Files(folder), filesBefore);
            continue;
        }
        EXPECT_EQ(problem, QString());
        EXPECT_EQ(Files(folder), c.files);
        EXPECT_EQ(HeaderName(copied), c.header);
        // The copy is opened as a whole album, not just peeked at: the project name must have come
        // over from the source while the album name was replaced.
        CAlbumFile copy;
        ASSERT_TRUE(copy.Open(copied, 0, 1));
        EXPECT_EQ(copy.Header().projectName, QStringLiteral("橋梁工事"));
    }
}

TEST(AlbumFileCommands, AnAlbumSomeoneWritesIsNeitherRenamedNorChanged)
{
    const QString folder = TestSandbox::NewFolder();
    const QString path = folder + QStringLiteral("genba.vlb");
    ASSERT_NO_FATAL_FAILURE(MakeAlbum(path, QStringLiteral("現場")));
    CAlbumFile writer;
    ASSERT_TRUE(writer.Open(path, 0, 0));
    // If the album had opened read-only there would be no writer, and the refusal below would
    // prove nothing about one.
    ASSERT_FALSE(writer.IsReadOnly());
    QString renamed;
    EXPECT_FALSE(RenameAlbum(path, QStringLiteral("新"), &renamed).isEmpty());
    EXPECT_EQ(Files(folder), QStringList({QStringLiteral("genba.vlb")}));
    writer.Close();
    // Read after the writer has closed, so this also covers what closing leaves in the header.
    EXPECT_EQ(HeaderName(path), QStringLiteral("現場"));
}
