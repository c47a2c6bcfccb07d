#include "datetime.h"
#include "filehelpers.h"
#include "folderentries.h"
#include "sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// What the folder entries say of a path must be what one look at the path itself says.
void ExpectSameAsOneLook(CFolderEntries& entries, const QString& path)
{
    const std::string label = path.toStdString();
    EXPECT_EQ(entries.Exists(path), QFileInfo::exists(path)) << label;
    qint64 size = -1, expectedSize = -1;
    FILETIME written{}, expectedWritten{};
    const bool expected = ReadFileEntry(path, &expectedSize, &expectedWritten);
    ASSERT_EQ(entries.ReadFile(path, &size, &written), expected) << label;
    if (expected) {
        EXPECT_EQ(size, expectedSize) << label;
        EXPECT_EQ(written, expectedWritten) << label;
    }
}

int OpenDescriptors()
{
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

} // namespace

// Every kind of name a record's path can meet, asked before and after its folder was read.
TEST(FolderEntries, SayWhatALookAtEachPathSays)
{
    const QString folder = TestSandbox::NewFolder(QStringLiteral("entries")) + '/';
    WriteFile(folder + QStringLiteral("P0000001.JPG"), QByteArray(321, 'x'));
    WriteFile(folder + QStringLiteral("工区 写真.jpg"), QByteArray(5, 'y'));
    QDir().mkpath(folder + QStringLiteral("工区1"));
    WriteFile(folder + QStringLiteral("工区1/P0000002.JPG"), QByteArray(77, 'z'));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("P0000001.JPG"), folder + QStringLiteral("link.JPG")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("gone.JPG"), folder + QStringLiteral("dangling.JPG")));
    ASSERT_TRUE(QFile::link(folder + QStringLiteral("工区1"), folder + QStringLiteral("folderlink")));

    const QString paths[] = {
        folder + QStringLiteral("P0000001.JPG"),
        folder + QStringLiteral("p0000001.jpg"), // another case is another name here
        folder + QStringLiteral("工区 写真.jpg"),
        folder + QStringLiteral("工区1"),
        folder + QStringLiteral("工区1/"),
        folder + QStringLiteral("工区1/P0000002.JPG"),
        folder + QStringLiteral("工区1/../P0000001.JPG"),
        folder + QStringLiteral("link.JPG"),
        folder + QStringLiteral("dangling.JPG"),
        folder + QStringLiteral("folderlink"),
        folder + QStringLiteral("folderlink/P0000002.JPG"),
        folder + QStringLiteral("missing.JPG"),
        folder + QStringLiteral("no such folder/P0000001.JPG"),
        folder + QStringLiteral("P0000001.JPG/below"),
        folder + QStringLiteral("."),
        folder + QStringLiteral(".."),
        QStringLiteral("no folder at all"),
        QString(),
    };
    // First each name alone, then again once both folders were asked about often enough to be listed.
    CFolderEntries entries;
    for (const QString& path : paths)
        ExpectSameAsOneLook(entries, path);
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(entries.Exists(folder + QStringLiteral("P0000001.JPG")));
        ASSERT_TRUE(entries.Exists(folder + QStringLiteral("工区1/P0000002.JPG")));
    }
    for (const QString& path : paths)
        ExpectSameAsOneLook(entries, path);
}

// A result list is filled some time after the search: what changed in between shows as it is now.
TEST(FolderEntries, FilesReadAfterTheFolderWasListedAreLookedAtAgain)
{
    const QString folder = TestSandbox::NewFolder(QStringLiteral("changed")) + '/';
    WriteFile(folder + QStringLiteral("a.JPG"), "aaaa");
    WriteFile(folder + QStringLiteral("b.JPG"), "bb");
    CFolderEntries entries;
    for (int i = 0; i < 200; ++i) // often enough for the folder to be listed
        ASSERT_TRUE(entries.Exists(folder + QStringLiteral("a.JPG")));
    ASSERT_TRUE(QFile::rename(folder + QStringLiteral("a.JPG"), folder + QStringLiteral("c.JPG")));
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("b.JPG")));
    WriteFile(folder + QStringLiteral("d.JPG"), "ddddd");

    qint64 size = -1;
    EXPECT_FALSE(entries.ReadFile(folder + QStringLiteral("a.JPG"), &size, nullptr));
    EXPECT_FALSE(entries.ReadFile(folder + QStringLiteral("b.JPG"), &size, nullptr));
    ASSERT_TRUE(entries.ReadFile(folder + QStringLiteral("c.JPG"), &size, nullptr));
    EXPECT_EQ(size, 4);
    // Names added after the listing are not in it, and are still found.
    EXPECT_TRUE(entries.Exists(folder + QStringLiteral("c.JPG")));
    EXPECT_TRUE(entries.Exists(folder + QStringLiteral("d.JPG")));
}

// More folders than are kept open at once, asked in turn and again; nothing stays open afterwards.
TEST(FolderEntries, ManyFoldersInTurn)
{
    const QString root = TestSandbox::NewFolder(QStringLiteral("many")) + '/';
    constexpr int kFolders = 150;
    for (int i = 0; i < kFolders; ++i) {
        const QString folder = root + QString::number(i) + '/';
        QDir().mkpath(folder);
        WriteFile(folder + QStringLiteral("P.JPG"), QByteArray(i + 1, 'p'));
    }
    const int openBefore = OpenDescriptors();
    auto entries = std::make_unique<CFolderEntries>();
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < kFolders; ++i) {
            const QString folder = root + QString::number(i) + '/';
            qint64 size = -1;
            ASSERT_TRUE(entries->ReadFile(folder + QStringLiteral("P.JPG"), &size, nullptr)) << i;
            EXPECT_EQ(size, i + 1);
            EXPECT_TRUE(entries->Exists(folder + QStringLiteral("P.JPG"))) << i;
            EXPECT_FALSE(entries->Exists(folder + QStringLiteral("Q.JPG"))) << i;
        }
    }
    EXPECT_LT(OpenDescriptors(), openBefore + kFolders);
    entries.reset();
    EXPECT_EQ(OpenDescriptors(), openBefore);
}
