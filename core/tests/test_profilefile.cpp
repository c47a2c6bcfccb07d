/*
 * Checks CProfileFile mostly by comparing exact bytes on disk, because encoding, line ends, key
 * order and blank lines are part of what it must keep. The two helpers read and write files
 * without going through the class, so a mistake in its reading can't hide one in its writing. Each
 * write reaches the disk at once unless a batch is open.
 */
#include "codec.h"
#include "profilefile.h"
#include "sandbox.h"

#include <QFile>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST(ProfileFile, WritesCp932WithCrLfAndCreatesTheFile)
{
    const QString path = TestSandbox::NewFolder() + "a.ini";
    CProfileFile ini(path);
    ASSERT_TRUE(
        ini.WriteString(QStringLiteral("工事情報"), QStringLiteral("工事名称"), QStringLiteral("国道1号")));
    ASSERT_TRUE(ini.WriteString(QStringLiteral("工事情報"), QStringLiteral("No"), QStringLiteral("1")));
    ASSERT_TRUE(ini.WriteString(QStringLiteral("other"), QStringLiteral("k"), QStringLiteral("v")));
    const QByteArray expected =
        Sjis::Encode(QStringLiteral("[工事情報]\r\n工事名称=国道1号\r\nNo=1\r\n\r\n[other]\r\nk=v\r\n"));
    EXPECT_EQ(readAll(path), expected);
}

// Names match without regard to case, and the first match wins: key=second in the later [sec] is
// not seen. Spaces around a value and the quotes of a quoted one are dropped, and a number ends at
// the first character that is no digit, so 42abc reads as 42.
TEST(ProfileFile, ReadsWithProfileSemantics)
{
    const QString path = TestSandbox::NewFolder() + "b.ini";
    writeAll(path,
             Sjis::Encode(QStringLiteral(
                 "; comment\r\n[Sec]\r\n  Key =  spaced value  \r\nQ=\"quoted\"\r\n"
                 "num=42abc\r\nneg=-7\r\n[sec]\r\nkey=second\r\n[ソフト情報]\r\nタイトル名=ゾルペッタ３\n")));
    CProfileFile ini(path);
    EXPECT_EQ(ini.GetString("SEC", "key"), QStringLiteral("spaced value"));
    EXPECT_EQ(ini.GetString("sec", "q"), QStringLiteral("quoted"));
    EXPECT_EQ(ini.GetInt("Sec", "num", 0), 42);
    EXPECT_EQ(ini.GetInt("Sec", "neg", 0), -7);
    EXPECT_EQ(ini.GetInt("Sec", "missing", 9), 9);
    EXPECT_EQ(ini.GetString("Sec", "missing", "dflt"), QStringLiteral("dflt"));
    EXPECT_EQ(ini.GetString("nosuch", "key", "d"), QStringLiteral("d"));
    EXPECT_EQ(ini.GetString(QStringLiteral("ソフト情報"), QStringLiteral("タイトル名")),
              QStringLiteral("ゾルペッタ３"));
}

TEST(ProfileFile, WritesKeysInPlaceAndReplacesSectionsWhole)
{
    const QString path = TestSandbox::NewFolder() + "c.ini";
    writeAll(path, "[a]\r\nx=1\r\ny=2\r\n\r\n[b]\r\nz=3\r\n");
    CProfileFile ini(path);
    ASSERT_TRUE(ini.WriteString("A", "X", "one"));
    ASSERT_TRUE(ini.WriteString("a", "w", "new"));
    // Writing X changes the value but keeps the key's old spelling x. The new key w goes after the
    // last key, ahead of the blank line that separates the sections.
    EXPECT_EQ(readAll(path), QByteArray("[a]\r\nx=one\r\ny=2\r\nw=new\r\n\r\n[b]\r\nz=3\r\n"));
    ASSERT_TRUE(ini.WriteSection("a", {{"p", "1"}, {"q", "2"}}));
    EXPECT_EQ(readAll(path), QByteArray("[a]\r\np=1\r\nq=2\r\n\r\n[b]\r\nz=3\r\n"));
    ASSERT_TRUE(ini.DeleteKey("b", "z"));
    ASSERT_TRUE(ini.DeleteSection("a"));
    // Deleting the last key leaves the header [b], while deleting section a also takes its header
    // and the blank line after it.
    EXPECT_EQ(readAll(path), QByteArray("[b]\r\n"));
}

TEST(ProfileFile, NeverWritesLineBreaksFromAValue)
{
    const QString path = TestSandbox::NewFolder() + "d.ini";
    CProfileFile ini(path);
    ASSERT_TRUE(ini.WriteString("s", "k", "line1\r\nline2\n"));
    // Each CR and LF becomes one space, hence two between the words and one at the end. The file
    // keeps the last space, but reading trims it.
    EXPECT_EQ(readAll(path), QByteArray("[s]\r\nk=line1  line2 \r\n"));
    EXPECT_EQ(CProfileFile(path).GetString("s", "k"), QStringLiteral("line1  line2"));
}

TEST(ProfileFile, BatchSavesOnce)
{
    const QString path = TestSandbox::NewFolder() + "e.ini";
    CProfileFile ini(path);
    ini.BeginBatch();
    ini.WriteString("s", "a", "1");
    ini.WriteString("s", "b", "2");
    EXPECT_FALSE(QFile::exists(path));
    ASSERT_TRUE(ini.EndBatch());
    EXPECT_EQ(readAll(path), QByteArray("[s]\r\na=1\r\nb=2\r\n"));
}

// A file of one endless line costs many times its size to parse: past the limit it is not read at all,
// reads as empty, and no write replaces what was not read. A file at the limit still reads.
TEST(ProfileFile, AFileLargerThanTheLimitIsRefusedUnreadAndUntouched)
{
    const QString folder = TestSandbox::NewFolder("large");
    QByteArray atLimit = Sjis::Encode(QStringLiteral("[工事情報]\r\n工事名称="));
    // Two bytes are left for the closing CR LF, so the file is exactly kMaxProfileBytes long. The
    // value is plain ASCII, so its length in characters equals its length in bytes.
    const qsizetype valueSize = kMaxProfileBytes - atLimit.size() - 2;
    atLimit += QByteArray(valueSize, 'x') + "\r\n";
    writeAll(folder + "limit.ini", atLimit);
    CProfileFile fits(folder + "limit.ini");
    EXPECT_TRUE(fits.IsRead());
    EXPECT_EQ(fits.GetString(QStringLiteral("工事情報"), QStringLiteral("工事名称")).size(), valueSize);

    const QByteArray tooLarge = "[A]\r\nKey=" + QByteArray(kMaxProfileBytes, 'y') + "\r\n";
    writeAll(folder + "large.ini", tooLarge);
    rusage before{};
    // ru_maxrss is a peak that doesn't fall again, so the difference shows how far constructing
    // the profile raised it.
    getrusage(RUSAGE_SELF, &before);
    CProfileFile profile(folder + "large.ini");
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 1024L); // KiB: nothing of the file was held
    EXPECT_FALSE(profile.IsRead());
    EXPECT_FALSE(profile.Reload());
    EXPECT_TRUE(profile.Sections().isEmpty());
    // Saving from the empty state in memory would replace the whole file with this one key, so the
    // write has to fail.
    EXPECT_FALSE(profile.WriteString("A", "Key", "short"));
    EXPECT_EQ(readAll(folder + "large.ini"), tooLarge);
}
