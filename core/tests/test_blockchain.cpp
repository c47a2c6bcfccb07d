// The chain walker, checksum and writer lock that the thumbnail cache and the album container share.

#include "blockchain.h"
#include "sandbox.h"

#include <QFile>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

constexpr int kHeader = 16; // a file header the chains may not start in
constexpr int kBlock = 12;  // per block: next link, a marker, padding

// A file of `blocks` blocks after the header; block i's next link is links[i] (a block number, 0 for
// none, or an absolute offset when negative).
QString chainFile(const QList<int>& links)
{
    QByteArray bytes(kHeader + kBlock * int(links.size()), '\0');
    for (int i = 0; i < links.size(); ++i) {
        const int link = links[i];
        const quint32 next = link < 0    ? quint32(-link)
                             : link == 0 ? 0
                                         : quint32(kHeader + kBlock * (link - 1));
        qToLittleEndian<quint32>(next, bytes.data() + kHeader + kBlock * i);
        bytes[kHeader + kBlock * i + 4] = char(i + 1);
    }
    const QString path = TestSandbox::NewFolder() + QStringLiteral("chain.bin");
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

quint32 blockOffset(int number)
{
    return quint32(kHeader + kBlock * (number - 1));
}

} // namespace

TEST(BlockChain, WalkStopsAtTheEndAtDamageAndAtLoops)
{
    struct Case
    {
        const char* what;
        QList<int> links; // block i+1 links to links[i]
        int first;        // block number the chain starts at, 0 for none
        bool whole;
        QList<int> visited;
    };
    const Case cases[] = {
        {"empty chain", {0}, 0, true, {}},
        {"three blocks in file order", {2, 3, 0}, 1, true, {1, 2, 3}},
        {"out of file order", {0, 1, 2}, 3, true, {3, 2, 1}},
        {"self link", {2, 2, 0}, 1, false, {1, 2}},
        {"loop back to the start", {2, 3, 1}, 1, false, {1, 2, 3}},
        {"link into the file header", {2, -4, 0}, 1, false, {1, 2}},
        {"link past the end", {2, -1000, 0}, 1, false, {1, 2}},
        {"block cut off by the end of the file", {-(kHeader + kBlock * 3 - 8), 0, 0}, 1, false, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(chainFile(c.links));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QSet<quint32> seen;
        QList<int> visited;
        const bool whole = BlockChain::Walk(file, c.first ? blockOffset(c.first) : 0, kBlock, kHeader, seen,
                                            [&](quint32, const QByteArray& header) {
                                                visited.append(header[4]);
                                                return qint64(qFromLittleEndian<quint32>(header.constData()));
                                            });
        EXPECT_EQ(whole, c.whole);
        EXPECT_EQ(visited, c.visited);
    }
}

TEST(BlockChain, WalkEndsAtABlockAnEarlierChainListedAndStopsWhenTheVisitRefuses)
{
    QFile file(chainFile({2, 0, 4, 2}));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto next = [](quint32, const QByteArray& h) {
        return qint64(qFromLittleEndian<quint32>(h.constData()));
    };
    QSet<quint32> seen;
    ASSERT_TRUE(BlockChain::Walk(file, blockOffset(1), kBlock, kHeader, seen, next));
    EXPECT_EQ(seen, QSet<quint32>({blockOffset(1), blockOffset(2)}));
    // The second chain runs 3 -> 4 -> 2 and ends where the first one already went.
    ASSERT_TRUE(BlockChain::Walk(file, blockOffset(3), kBlock, kHeader, seen, next));
    EXPECT_EQ(seen.size(), 4);

    QSet<quint32> fresh;
    int visits = 0;
    EXPECT_FALSE(
        BlockChain::Walk(file, blockOffset(1), kBlock, kHeader, fresh, [&](quint32, const QByteArray&) {
            return ++visits == 1 ? qint64(blockOffset(2)) : -1;
        }));
    EXPECT_EQ(visits, 2);
}

TEST(BlockChain, ChecksumIsTheLowBitsOfTheInvertedByteSum)
{
    const struct
    {
        QByteArray bytes;
        quint16 expected;
    } cases[] = {
        {QByteArray(), 0xFFFF},
        {QByteArray("\x01\x02\x03\x04", 4), quint16(~10)},
        {QByteArray(100, '\xFF'), quint16(~(100 * 255))},
        {QByteArray(300, '\xFF'), quint16(~(300 * 255))}, // past 16 bits of sum
    };
    for (const auto& c : cases)
        EXPECT_EQ(BlockChain::Checksum(c.bytes.constData(), int(c.bytes.size())), c.expected)
            << c.bytes.size();
}

TEST(BlockChain, OneWriterLockPerFileUntilItsHolderCloses)
{
    const QString path = TestSandbox::NewFolder() + QStringLiteral("lock.bin");
    QFile first(path), second(path);
    ASSERT_TRUE(first.open(QIODevice::ReadWrite));
    ASSERT_TRUE(second.open(QIODevice::ReadWrite));
    EXPECT_TRUE(BlockChain::TryLockWriter(first));
    EXPECT_FALSE(BlockChain::TryLockWriter(second));
    first.close();
    EXPECT_TRUE(BlockChain::TryLockWriter(second));
}
