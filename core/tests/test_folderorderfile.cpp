/*
 * Pins the bytes of the order file dirinfo.dat and how they are read back. Format and Parse are
 * tested on plain bytes, then Write and Read carry the same text through a real folder, where a
 * second Write must replace the first.
 */
#include "folderorderfile.h"
#include "sandbox.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(FolderOrderFile, FormatIsOneDecimalLineAsTheWindowsProgramWroteIt)
{
    EXPECT_EQ(FolderOrderFile::Format(8), QByteArray("8\r\n"));
    EXPECT_EQ(FolderOrderFile::Format(0), QByteArray("0\r\n"));
    EXPECT_EQ(FolderOrderFile::Format(61440), QByteArray("61440\r\n"));
}

TEST(FolderOrderFile, ParseTakesTheFirstLineLikeTheProgramsIntegerParser)
{
    // A comma between digits is skipped, a fraction is cut off and a letter after the digits makes
    // the value 0. Only nine digits of a longer number count, so 12345678901 gives 123456789,
    // which still fits an int.
    struct Case
    {
        QByteArray bytes;
        int order;
    } cases[] = {
        {"5\r\n", 5},
        {"5\n", 5},
        {"65537\n", 65537},
        {"", 0},
        {"abc\n", 0},
        {" 12\r\n", 12},
        {"-3\n", -3},
        {"1,234\n", 1234},
        {"7\n9\n", 7},
        {"4x\n", 0},
        {"12345678901", 123456789},
        {"3.9\n", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FolderOrderFile::Parse(c.bytes), c.order) << c.bytes.constData();
}

TEST(FolderOrderFile, WriteThenReadRoundTripsByteExact)
{
    const QString folder = TestSandbox::NewFolder(QStringLiteral("order"));
    // Starts at -1 so that the 0 expected next must have been stored by the failing Read.
    int order = -1;
    EXPECT_FALSE(FolderOrderFile::Read(folder, &order));
    EXPECT_EQ(order, 0);

    ASSERT_TRUE(FolderOrderFile::Write(folder, 8));
    QFile file(folder + QStringLiteral("dirinfo.dat"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("8\r\n"));
    file.close();
    ASSERT_TRUE(FolderOrderFile::Read(folder, &order));
    EXPECT_EQ(order, 8);

    ASSERT_TRUE(FolderOrderFile::Write(folder, 12));
    ASSERT_TRUE(FolderOrderFile::Read(folder, &order));
    EXPECT_EQ(order, 12);
    // Nothing but the order file is left behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("dirinfo.dat")});
}

TEST(FolderOrderFile, WriteIntoAMissingFolderFails)
{
    const QString folder = TestSandbox::NewFolder(QStringLiteral("order")) + QStringLiteral("missing/");
    EXPECT_FALSE(FolderOrderFile::Write(folder, 1));
}
