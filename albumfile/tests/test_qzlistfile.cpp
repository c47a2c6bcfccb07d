// The record container: bytes on disk, block reuse, damage handling, read-only use and the writer lock.

#include "msgrecorder.h"
#include "qzlistfile.h"
#include "sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>

namespace {

// A file that can't be opened gives the same empty array as a file of length zero, so tests that
// care about existence ask QFile::exists as well.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Stays void because ASSERT_TRUE leaves with a bare return; a failure ends this helper, not the
// test that called it. ReadWrite matters too: opening with WriteOnly alone would truncate the file
// and leave nothing but the four patched bytes.
void patch32(const QString& path, qint64 at, quint32 value)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    char b[4];
    qToLittleEndian(value, b);
    f.seek(at);
    f.write(b, 4);
}

// The header's 32-bit fields start at 22, 26, 30 and 34, which are not multiples of four.
// qFromLittleEndian accepts such unaligned pointers, where a cast to quint32* would not be
// portable. There is no bounds check, so callers assert the size first or know it.
quint32 at32(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

QByteArray bytesOf(int length, char fill)
{
    return QByteArray(length, fill);
}

// A container with slack 0 so block sizes are exactly 48 + data.
struct TightFile : QZListFile
{
    TightFile() { SetSlack(0); }
    using QZListFile::FindFreeBlock;
};

// The name is appended without a separator, so NewFolder has to return a path that ends in one;
// the damage message naming just "dmg.bin" depends on it.
QString newPath(const char* name)
{
    return TestSandbox::NewFolder() + QString::fromLatin1(name);
}

} // namespace

TEST(QZListFile, CreatedFileHasTheHeaderAndIsRemovedWhenLeftEmpty)
{
    const QString path = newPath("c.bin");
    QZListFile file;
    ASSERT_TRUE(file.Open(path, true, false));
    QByteArray expected(80, '\0');
    memcpy(expected.data(), "[QZLISTFILE1]", 13);
    expected[20] = 0x00;
    expected[21] = 0x01; // version 256
    // The file is still open and nothing has been flushed, so this also shows that Open itself
    // puts the 80-byte header on disk. All counts and links in it are zero.
    EXPECT_EQ(fileBytes(path), expected);
    file.Close();
    EXPECT_FALSE(QFile::exists(path));
}

TEST(QZListFile, BlockBytesAreExact)
{
    const QString path = newPath("g.bin");
    TightFile file;
    ASSERT_TRUE(file.Open(path, true, false));
    // The key has four different bytes, so a swapped byte order would show up in the comparison
    // below.
    ASSERT_EQ(file.InsertAt(-1, {0x01020304, "abc"}), 0);
    ASSERT_EQ(file.InsertAt(-1, {0x10, "hello"}), 1);
    file.Flush();
    const QByteArray b = fileBytes(path);
    // Each block is a 48-byte head plus its data: 48 + 3 = 51 and 48 + 5 = 53, which puts the
    // second block at 80 + 51 = 131.
    ASSERT_EQ(b.size(), 80 + 51 + 53);
    // File header: counts, first record, no free block.
    EXPECT_EQ(at32(b, 22), 2u);
    // Offsets 22 and 26 hold the record count and the free count; 30 and 34 hold the file offsets
    // of the first record and the first free block, with 0 for none.
    EXPECT_EQ(at32(b, 26), 0u);
    EXPECT_EQ(at32(b, 30), 80u);
    EXPECT_EQ(at32(b, 34), 0u);
    // First block: size, links, free mark, key, scratch, length, zeros, checksum.
    QByteArray block(48, '\0');
    qToLittleEndian<quint32>(51, block.data());
    qToLittleEndian<quint32>(0, block.data() + 4);
    // Links are absolute file offsets. The first block has no predecessor, hence 0 at +4, and its
    // successor starts at 131.
    qToLittleEndian<quint32>(131, block.data() + 8);
    qToLittleEndian<quint32>(0x01020304, block.data() + 14);
    qToLittleEndian<quint32>(3, block.data() + 22);
    // Only the bytes of the key are summed, then inverted: 4 + 3 + 2 + 1 = 10 gives 0xFFF5. Size,
    // links and data length are not covered, so later tests can patch a link or a length without
    // the checksum noticing, while a patched key is caught.
    const quint16 checksum = quint16(~(0x04 + 0x03 + 0x02 + 0x01) & 0xFFFF);
    qToLittleEndian<quint16>(checksum, block.data() + 46);
    EXPECT_EQ(b.mid(80, 48).toHex(), block.toHex());
    EXPECT_EQ(b.mid(128, 3), QByteArray("abc"));
    EXPECT_EQ(at32(b, 131 + 4), 80u); // second block's previous link
    EXPECT_EQ(at32(b, 131 + 8), 0u);
    file.Close();
}

TEST(QZListFile, DefaultSlackFollowsANewBlock)
{
    const QString path = newPath("s.bin");
    QZListFile file;
    ASSERT_TRUE(file.Open(path, true, false));
    ASSERT_EQ(file.InsertAt(-1, {1, "x"}), 0);
    // The slack counts as part of the block, giving 48 + 1 + 512 = 561, and it is really present
    // in the file rather than just noted in the head.
    EXPECT_EQ(file.GetEntry(0).blockSize, 48u + 1 + 512);
    EXPECT_EQ(QFileInfo(path).size(), 80 + 48 + 1 + 512);
    file.Close();
}

TEST(QZListFile, InsertAtZeroBecomesFirstWithoutMovingBlocks)
{
    const QString path = newPath("i.bin");
    TightFile file;
    ASSERT_TRUE(file.Open(path, true, false));
    file.InsertAt(-1, {1, "one"});
    file.InsertAt(-1, {2, "two"});
    // An index is a position in the record chain, not in the file. The new block goes to the end,
    // at 80 + 51 + 51 = 182, and only links change to make it first.
    ASSERT_EQ(file.InsertAt(0, {3, "three"}), 0);
    EXPECT_EQ(file.GetEntry(1).offset, 80u);
    file.Close();

    TightFile again;
    ASSERT_TRUE(again.Open(path, false, false));
    ASSERT_EQ(again.GetCount(), 3);
    EXPECT_EQ(again.GetEntry(0).key, 3u);
    EXPECT_EQ(again.GetEntry(1).key, 1u);
    EXPECT_EQ(again.GetEntry(2).key, 2u);
    // The header's first-record field has to follow the new head of the chain; if it still said
    // 80, a reopened file would lose record 3.
    EXPECT_EQ(at32(again.GetFileHeader(), 30), again.GetEntry(0).offset);
}

TEST(QZListFile, DeletingTheLastBlockShortensTheFileOthersGoToTheFreeChain)
{
    const QString path = newPath("d.bin");
    TightFile file;
    ASSERT_TRUE(file.Open(path, true, false));
    file.InsertAt(-1, {1, bytesOf(10, 'a')});
    file.InsertAt(-1, {2, bytesOf(20, 'b')});
    file.InsertAt(-1, {3, bytesOf(30, 'c')});
    // The blocks are 58, 68 and 78 bytes, so the file has 80 + 58 + 68 + 78 = 284 bytes here and
    // 206 after the last one is deleted.
    const qint64 full = QFileInfo(path).size();
    ASSERT_TRUE(file.DeleteAt(2));
    EXPECT_EQ(QFileInfo(path).size(), full - 78);
    EXPECT_EQ(file.GetFreeCount(), 0);
    // This block has a live one behind it, so the length stays at 206 and the 58 bytes at offset
    // 80 are kept for reuse.
    ASSERT_TRUE(file.DeleteAt(0));
    EXPECT_EQ(QFileInfo(path).size(), full - 78);
    EXPECT_EQ(file.GetFreeCount(), 1);
    EXPECT_EQ(file.GetFreeEntry(0).offset, 80u);
    file.Close();

    TightFile again;
    ASSERT_TRUE(again.Open(path, false, false));
    ASSERT_EQ(again.GetCount(), 1);
    EXPECT_EQ(again.GetEntry(0).key, 2u);
    EXPECT_EQ(again.GetFreeCount(), 1);
}

TEST(QZListFile, ReplaceStaysInItsBlockOrMovesToTheBestFit)
{
    const QString path = newPath("r.bin");
    TightFile file;
    ASSERT_TRUE(file.Open(path, true, false));
    // Free blocks of 300 and 200 bytes, then the record that moves.
    file.InsertAt(-1, {1, bytesOf(300 - 48, 'a')});
    file.InsertAt(-1, {2, bytesOf(200 - 48, 'b')});
    file.InsertAt(-1, {3, bytesOf(100, 'c')});
    // The tail record keeps the file's end occupied. Without it a freed block could be last in the
    // file, where it may be cut off or grown, and the fit rules would not be tested alone.
    file.InsertAt(-1, {4, "tail"});
    file.DeleteAt(0);
    // The indexes close up after a delete, so index 0 is now record 2. The two freed blocks lie
    // side by side and still count as two: neighbours are not merged.
    file.DeleteAt(0);
    ASSERT_EQ(file.GetFreeCount(), 2);
    const quint32 recordOffset = file.GetEntry(0).offset;

    // 48 + 40 = 88 bytes fit the 148-byte block. The record stays where it is and the block keeps
    // its full size, so it can grow back later without moving.
    ASSERT_EQ(file.ReplaceAt(0, {3, bytesOf(40, 'd')}), 1);
    EXPECT_EQ(file.GetEntry(0).offset, recordOffset);
    EXPECT_EQ(file.GetEntry(0).blockSize, 148u);

    // 148 + 1 bytes do not fit its block: the 200-byte block is the smallest that does.
    ASSERT_EQ(file.ReplaceAt(0, {3, bytesOf(101, 'e')}), 1);
    EXPECT_EQ(file.GetEntry(0).offset, 80u + 300);
    // The record takes the whole 200-byte block although it needs only 149; the remainder is not
    // split off.
    EXPECT_EQ(file.GetEntry(0).blockSize, 200u);
    ASSERT_EQ(file.GetFreeCount(), 2);
    EXPECT_EQ(file.GetFreeEntry(1).offset, recordOffset); // the old block is free now

    // Nothing free is large enough and no free block ends the file: a new block at the end.
    const qint64 length = QFileInfo(path).size();
    // 448 bytes are needed, and the free blocks have 300 and 148. The old end of the file, 80 +
    // 300 + 200 + 148 + 52 = 780, becomes the record's offset.
    ASSERT_EQ(file.ReplaceAt(0, {3, bytesOf(400, 'f')}), 1);
    EXPECT_EQ(file.GetEntry(0).offset, quint32(length));
    file.Close();

    TightFile again;
    ASSERT_TRUE(again.Open(path, false, true));
    QZListRecord record;
    ASSERT_TRUE(again.ReadAt(again.FindKey(3), &record));
    EXPECT_EQ(record.data, bytesOf(400, 'f'));
}

TEST(QZListFile, BestFitPicksTheSmallestBlockThatHolds)
{
    const QString path = newPath("b.bin");
    TightFile file;
    ASSERT_TRUE(file.Open(path, true, false));
    file.InsertAt(-1, {1, bytesOf(300 - 48, 'a')});
    file.InsertAt(-1, {2, "keep"});
    file.InsertAt(-1, {3, bytesOf(200 - 48, 'b')});
    file.InsertAt(-1, {4, "keep"});
    file.DeleteAt(0);
    // After the first delete the chain is 2, 3, 4, so index 1 is record 3. The free chain now
    // holds 300 and 200 bytes, and the two "keep" records separate them and guard the end.
    file.DeleteAt(1);
    const qint64 length = QFileInfo(path).size();
    // 148 bytes fit both free blocks. Taking the first one that fits could choose the 300-byte
    // block; the smallest sufficient one is 200, and the file does not grow.
    const int index = file.InsertAt(-1, {5, bytesOf(100, 'c')});
    EXPECT_EQ(file.GetEntry(index).blockSize, 200u);
    EXPECT_EQ(file.GetFreeCount(), 1);
    EXPECT_EQ(QFileInfo(path).size(), length);
    file.Close();
}

TEST(QZListFile, AFreeBlockEndingTheFileGrowsAndRecordsItsRealSize)
{
    const QString path = newPath("e.bin");
    TightFile file;
    ASSERT_TRUE(file.Open(path, true, false));
    file.InsertAt(-1, {1, "head"});
    file.InsertAt(-1, {2, bytesOf(20, 'x')});
    file.InsertAt(-1, {3, "tail"});
    // Make the block of record 2 free and last: delete the tail record first, then put the tail back.
    file.DeleteAt(1);
    // With "head" in 52 bytes, this offset is 80 + 52 = 132, and the free block there has 68
    // bytes.
    const quint32 freeOffset = file.GetFreeEntry(0).offset;
    file.DeleteAt(1); // the tail block ends the file: cut off
    // The block is far too small for 500, yet it is found because it ends the file and can be
    // extended. There must be no Flush before this point, since that would cut the free block off.
    ASSERT_EQ(file.FindFreeBlock(500), 0);
    const int index = file.InsertAt(-1, {4, bytesOf(300, 'y')});
    EXPECT_EQ(file.GetEntry(index).offset, freeOffset);
    // The size in the index has to become 48 + 300 = 348. If it stayed at 68, the space behind it
    // would be taken for something else, which the reopening below would reveal.
    EXPECT_EQ(file.GetEntry(index).blockSize, 348u);
    EXPECT_EQ(QFileInfo(path).size(), freeOffset + 348);
    EXPECT_EQ(file.GetFreeCount(), 0);
    file.Close();

    TightFile again;
    ASSERT_TRUE(again.Open(path, false, false));
    ASSERT_EQ(again.GetCount(), 2);
    EXPECT_EQ(again.GetEntry(1).blockSize, 348u);
}

TEST(QZListFile, FlushCutsFreeBlocksOffTheEnd)
{
    const QString path = newPath("f.bin");
    TightFile file;
    ASSERT_TRUE(file.Open(path, true, false));
    file.InsertAt(-1, {1, bytesOf(10, 'a')});
    file.InsertAt(-1, {2, bytesOf(10, 'b')});
    file.InsertAt(-1, {3, bytesOf(10, 'c')});
    file.InsertAt(-1, {4, bytesOf(10, 'd')});
    file.DeleteAt(1); // 2 free in the middle
    file.DeleteAt(1); // 3 free, now next to 2
    // Make the free blocks the end of the file by moving record 4 to the front.
    file.ReplaceAt(1, {4, bytesOf(10, 'd')});
    EXPECT_EQ(file.GetFreeCount(), 2);
    // Record 4 was the last thing behind the two free blocks. Once it is gone nothing live follows
    // record 1, so one Flush can drop both and bring the file down to 80 + 58 = 138 bytes.
    file.DeleteAt(1);
    file.Flush();
    EXPECT_EQ(file.GetFreeCount(), 0);
    EXPECT_EQ(QFileInfo(path).size(), 80 + 58);
    const QByteArray b = fileBytes(path);
    EXPECT_EQ(at32(b, 26), 0u);
    EXPECT_EQ(at32(b, 34), 0u);
    file.Close();
}

TEST(QZListFile, ForeignOrNewerFilesAreRefusedWithTheirMessage)
{
    struct Case
    {
        const char* magic;
        quint16 version;
        const char* message; // null: accepted
    };
    const Case cases[] = {
        {"[QZLISTFILE1]", 256, nullptr},
        {"[QZLISTFILE1]", 255, nullptr},
        {"[QZLISTFILE1]", 257, "ファイルバージョンが新しい為、読み込めません。"},
        {"[QZLISTFILE2]", 256, "ファイル形式が異なります。"},
        {"", 256, "ファイル形式が異なります。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.magic);
        const QString path = newPath("m.bin");
        QByteArray header(80, '\0');
        // Copied without the terminating zero into a zeroed header; the empty magic therefore
        // leaves that field all zeros.
        memcpy(header.data(), c.magic, strlen(c.magic));
        qToLittleEndian<quint16>(c.version, header.data() + 20);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(header);
        f.close();
        CMsgRecorder messages;
        QZListFile file;
        // The version check is one-sided: 255 and 256 open, 257 does not. A wrong magic is
        // reported as a foreign format whatever the version says.
        EXPECT_EQ(bool(file.Open(path, false, false)), c.message == nullptr);
        // The message waits for the window, with the file and the reason under it.
        const CoreErrors problems = file.TakeOpenProblems();
        EXPECT_EQ(messages.Count(), 0);
        if (c.message) {
            ASSERT_EQ(problems.size(), 1);
            EXPECT_EQ(problems[0].what, QString::fromUtf8(c.message));
            EXPECT_EQ(problems[0].caption, QStringLiteral("データ読み込み"));
            EXPECT_TRUE(problems[0].Text().startsWith(QString::fromUtf8(c.message) + QLatin1Char('\n') +
                                                      QDir::toNativeSeparators(path) + QLatin1Char('\n')));
        } else {
            EXPECT_TRUE(problems.isEmpty());
        }
    }
    // A file shorter than the header is not a container either.
    const QString shortPath = newPath("short.bin");
    QFile f(shortPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The magic is right but the file ends after 13 of the 80 bytes, so recognising the magic
    // alone is not enough to accept it.
    f.write("[QZLISTFILE1]");
    f.close();
    CMsgRecorder messages;
    QZListFile file;
    EXPECT_FALSE(file.Open(shortPath, false, false));
    const CoreErrors problems = file.TakeOpenProblems();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].what, QStringLiteral("ファイル形式が異なります。"));
    EXPECT_EQ(messages.Count(), 0);
}

namespace {
// Four records, the second freed: record chain 1 -> 3 -> 4, free chain the block of 2.
QString fourRecordFile(QList<quint32>* offsets)
{
    const QString path = newPath("dmg.bin");
    TightFile file;
    file.Open(path, true, false);
    for (quint32 key = 1; key <= 4; ++key)
        file.InsertAt(-1, {key, bytesOf(16, char('a' + key))});
    // The offsets are collected before the delete, so index 1 still names the block that becomes
    // free. With 64-byte blocks they are 80, 144, 208 and 272. Data is filled with 'a' + key, so
    // record 1 holds 'b'.
    for (int i = 0; i < 4; ++i)
        offsets->append(file.GetEntry(i).offset);
    file.DeleteAt(1);
    file.Close();
    return path;
}
} // namespace

TEST(QZListFile, DamagedBlockKeepsTheRecordsBeforeItAndTheFreeChain)
{
    QList<quint32> offsets;
    const QString path = fourRecordFile(&offsets);
    patch32(path, offsets[2] + 14, 0xDEAD); // key of record 3: checksum no longer matches
    CMsgRecorder messages;
    TightFile file;
    ASSERT_TRUE(file.Open(path, false, false));
    EXPECT_TRUE(file.IsDamaged());
    // Record 4 is intact on disk, but the chain reaches it only through the broken block, so the
    // walk ends with record 1. The free chain has its own start in the header and is read in full.
    ASSERT_EQ(file.GetCount(), 1);
    EXPECT_EQ(file.GetEntry(0).key, 1u);
    EXPECT_EQ(file.GetFreeCount(), 1);
    // The problem names the file and says it is damaged, and where; the open shows nothing itself.
    EXPECT_EQ(messages.Count(), 0);
    const CoreErrors problems = file.TakeOpenProblems();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].what,
              QStringLiteral("「dmg.bin」は破損しています。壊れている所から後の記録は読み込めません。"));
    // The position in the message is the block's file offset, here 208, not the offset of the
    // patched key inside it.
    EXPECT_EQ(problems[0].why, QStringLiteral("%1バイト目の記録の見出しが壊れています。").arg(offsets[2]));
    EXPECT_EQ(problems[0].icon, unsigned(MB_ICONERROR));
    QZListRecord record;
    ASSERT_TRUE(file.ReadAt(0, &record));
    EXPECT_EQ(record.data, bytesOf(16, 'b'));
}

TEST(QZListFile, ChainLoopsAndOutsideLinksEndTheWalk)
{
    struct Case
    {
        const char* what;
        int block;   // whose next link is patched
        int target;  // index into the block offsets, or -1 for a link past the end of the file
        int records; // reached before the walk stops
        bool damaged;
    };
    // Record chain 1 -> 3 -> 4 (blocks 0, 2, 3).
    const Case cases[] = {
        {"self link", 2, 2, 2, true},
        {"loop back to the first block", 3, 0, 3, true},
        {"link past the end", 2, -1, 2, true},
        // A block freed before its neighbour's link was patched: the walk takes it as free and goes on.
        {"link into the free chain", 2, 1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<quint32> offsets;
        const QString path = fourRecordFile(&offsets);
        // The next link sits 8 bytes into a block. A self link on record 3 gives 1, 3 and then 3
        // again, so two records count; a link from record 4 to block 0 comes back after 1, 3, 4,
        // so three do. 1000000 lies well beyond the 336-byte file.
        patch32(path, offsets[c.block] + 8, c.target < 0 ? 1000000 : offsets[c.target]);
        CMsgRecorder messages;
        TightFile file;
        ASSERT_TRUE(file.Open(path, false, false));
        EXPECT_EQ(file.TakeOpenProblems().size(), c.damaged ? 1 : 0);
        EXPECT_EQ(messages.Count(), 0);
        EXPECT_EQ(file.IsDamaged(), c.damaged);
        EXPECT_EQ(file.GetCount(), c.records);
        // Patching the record chain must not cost the free chain its entry, not even when a record
        // links straight into it.
        EXPECT_EQ(file.GetFreeCount(), 1);
        file.Close();
        // A container opened with damage still has to exist after a writable open and close, so
        // that what remains readable is not lost.
        EXPECT_TRUE(QFile::exists(path));
    }
}

TEST(QZListFile, ALengthBeyondTheFileIsDamageNotAnAllocation)
{
    QList<quint32> offsets;
    const QString path = fourRecordFile(&offsets);
    // The length field at +22 is outside the checksum, so the head still looks valid. The value is
    // positive even as a signed 32-bit number, so only a comparison with the real file size
    // exposes it. Record 3 must stay readable.
    patch32(path, offsets[3] + 22, 0x7FFFFFF0);
    TightFile file;
    ASSERT_TRUE(file.Open(path, false, true));
    QZListRecord record;
    EXPECT_FALSE(file.ReadAt(file.FindKey(4), &record));
    EXPECT_TRUE(file.ReadAt(file.FindKey(3), &record));
}

TEST(QZListFile, ReadLimitsAndZeroLengthOverwrite)
{
    const QString path = newPath("l.bin");
    TightFile file;
    ASSERT_TRUE(file.Open(path, true, false));
    file.InsertAt(-1, {7, "0123456789"});
    file.InsertAt(-1, {8, QByteArray()});
    QZListRecord record;
    ASSERT_TRUE(file.ReadAt(0, &record, 4));
    EXPECT_EQ(record.data, QByteArray("0123"));
    // A limit of 0 means no limit, not an empty read: the whole record comes back, as it does when
    // the argument is left out.
    ASSERT_TRUE(file.ReadAt(0, &record, 0));
    EXPECT_EQ(record.data, QByteArray("0123456789"));
    ASSERT_TRUE(file.ReadAt(1, &record));
    EXPECT_TRUE(record.data.isEmpty());
    const QByteArray before = fileBytes(path);
    // Overwriting with nothing succeeds and changes nothing. The block has 58 - 48 = 10 data
    // bytes, so the 11 bytes on the next line are refused before any of them is written.
    EXPECT_TRUE(file.OverwriteAt(0, QByteArray()));
    EXPECT_FALSE(file.OverwriteAt(0, bytesOf(11, 'z'))); // more than the block holds
    EXPECT_EQ(fileBytes(path), before);
    // An overwrite replaces leading bytes and keeps the record's length, unlike ReplaceAt, whose
    // data becomes the whole record.
    EXPECT_TRUE(file.OverwriteAt(0, "AB"));
    ASSERT_TRUE(file.ReadAt(0, &record));
    EXPECT_EQ(record.data, QByteArray("AB23456789"));
    // Changes the key and overlays the data in one call. Because the checksum is computed from the
    // key, both must be rewritten together or the block would count as damaged at the next open.
    EXPECT_TRUE(file.ChangeKey(7, 9, "XY"));
    EXPECT_EQ(file.FindKey(7), -1);
    ASSERT_TRUE(file.ReadAt(file.FindKey(9), &record));
    EXPECT_EQ(record.key, 9u);
    EXPECT_EQ(record.data, QByteArray("XY23456789"));
    file.Close();
}

TEST(QZListFile, ReadOnlyOpensNeverWriteOrDelete)
{
    const QString path = newPath("ro.bin");
    {
        TightFile file;
        ASSERT_TRUE(file.Open(path, true, false));
        file.InsertAt(-1, {1, "data"});
    }
    const QByteArray before = fileBytes(path);

    TightFile reader;
    ASSERT_TRUE(reader.Open(path, false, true));
    EXPECT_TRUE(reader.IsReadOnly());
    // Each call has its own way to say no: InsertAt gives -1, ReplaceAt gives 0 and the others
    // give false. Callers have to test for the right one.
    EXPECT_EQ(reader.InsertAt(-1, {2, "x"}), -1);
    EXPECT_EQ(reader.ReplaceAt(0, {1, "y"}), 0);
    EXPECT_FALSE(reader.OverwriteAt(0, "z"));
    EXPECT_FALSE(reader.ChangeKey(1, 3));
    EXPECT_FALSE(reader.DeleteAt(0));
    reader.Close();
    EXPECT_EQ(fileBytes(path), before);

    // A file the user made read-only opens read-only and keeps its permission.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
    TightFile file;
    // Asking for write access is not an error here; Open succeeds with less, so a caller must
    // check IsReadOnly before it counts on saving.
    ASSERT_TRUE(file.Open(path, false, false));
    EXPECT_TRUE(file.IsReadOnly());
    file.Close();
    EXPECT_FALSE(QFileInfo(path).permissions() & QFile::WriteOwner);
    EXPECT_FALSE(file.Open(path, true, false)); // nor is it replaced
    EXPECT_EQ(fileBytes(path), before);
    // Windows refuses to delete a file marked read-only, which would keep this folder from being
    // removed.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

TEST(QZListFile, AnEmptyFileIsDeletedOnlyByTheWriterThatCreatedIt)
{
    const QString path = newPath("empty.bin");
    {
        QZListFile file;
        ASSERT_TRUE(file.Open(path, true, false));
        file.InsertAt(-1, {1, "x"});
        file.DeleteAt(0);
        // Leaves a bare header with zero counts on disk, so the reader below really meets an empty
        // container while the writer still has it open.
        file.Flush();
        // Another instance that merely looks at it, read-only or writable, leaves it.
        QZListFile reader;
        ASSERT_TRUE(reader.Open(path, false, true));
        EXPECT_EQ(reader.GetCount(), 0);
        reader.Close();
        EXPECT_TRUE(QFile::exists(path));
    }
    // The writer was closed by its destructor at the end of the block, and that close removed the
    // file. Deletion depends on having created the file as well as on it being empty.
    EXPECT_FALSE(QFile::exists(path));

    QByteArray header(80, '\0');
    memcpy(header.data(), "[QZLISTFILE1]", 13);
    header[21] = 1;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(header);
    f.close();
    QZListFile opener;
    ASSERT_TRUE(opener.Open(path, false, false));
    // This instance does hold write access to an empty container, so the only difference from the
    // first half is that it did not create the file.
    EXPECT_FALSE(opener.IsReadOnly());
    opener.Close();
    EXPECT_TRUE(QFile::exists(path));
}

TEST(QZListFile, ASecondWriterGetsReadOnly)
{
    const QString path = newPath("lock.bin");
    TightFile first;
    ASSERT_TRUE(first.Open(path, true, false));
    first.InsertAt(-1, {1, "x"});
    first.Flush();
    TightFile second;
    ASSERT_TRUE(second.Open(path, false, false));
    EXPECT_TRUE(second.IsReadOnly());
    EXPECT_EQ(second.InsertAt(-1, {2, "y"}), -1);
    // The second argument asks for a new file. Falling back to read-only makes no sense for that,
    // so the call fails instead of degrading as it did above.
    EXPECT_FALSE(second.Open(path, true, false)); // never replaces a file another writer holds
    first.Close();
    TightFile third;
    ASSERT_TRUE(third.Open(path, false, false));
    // The writer role is free again as soon as the first instance closes, although the others are
    // still in scope.
    EXPECT_FALSE(third.IsReadOnly());
    EXPECT_EQ(third.GetCount(), 1);
}

TEST(QZListFile, EachInstanceKeepsItsOwnLookupHint)
{
    // With a key held twice, the record found depends on where the last lookup stopped.
    TightFile first, second;
    ASSERT_TRUE(first.Open(newPath("h1.bin"), true, false));
    ASSERT_TRUE(second.Open(newPath("h2.bin"), true, false));
    for (TightFile* file : {&first, &second})
        for (const quint32 key : {5u, 7u, 5u})
            file->InsertAt(-1, {key, "x"});
    // A lookup starts at the last hit, that entry included. After 7 is found at 1, the next 5 met
    // is at 2, and asking again gives 2 once more. The second file still answers 0, so the hint
    // can't be shared between instances.
    EXPECT_EQ(first.FindKey(5), 0);
    EXPECT_EQ(first.FindKey(7), 1);
    EXPECT_EQ(first.FindKey(5), 2);
    EXPECT_EQ(second.FindKey(5), 0);
    EXPECT_EQ(first.FindKey(5), 2);
    EXPECT_EQ(first.FindKey(9), -1);
    first.Close();
    second.Close();
}

TEST(QZListFile, RandomChangesReadBackAfterReopening)
{
    const QString path = newPath("rand.bin");
    // The seed is fixed so that a failing run can be repeated. Forty keys over 600 steps make
    // replacing and deleting common, which keeps the free chain busy.
    std::mt19937 random(25);
    std::map<quint32, QByteArray> model;
    {
        QZListFile file;
        // A small slack lets some replacements fit their block and forces others to move, so both
        // paths are taken.
        file.SetSlack(16);
        ASSERT_TRUE(file.Open(path, true, false));
        for (int step = 0; step < 600; ++step) {
            const quint32 key = random() % 40;
            const QByteArray data(int(random() % 700), char('a' + random() % 26));
            const int index = file.FindKey(key);
            switch (random() % 4) {
            case 0:
            case 1:
                if (index >= 0)
                    ASSERT_EQ(file.ReplaceAt(index, {key, data}), 1);
                else
                    ASSERT_GE(file.InsertAt(int(random() % (file.GetCount() + 1)), {key, data}), 0);
                // The model follows both the insert and the replace branch. A key is inserted only
                // when FindKey did not find it, so each key exists at most once and the lookup
                // hint can't affect the outcome.
                model[key] = data;
                break;
            case 2:
                if (index >= 0) {
                    ASSERT_TRUE(file.DeleteAt(index));
                    model.erase(key);
                }
                break;
            default:
                if (step % 50 == 0)
                    file.Flush();
            }
        }
        // Blocks never overlap and lie inside the file.
        QList<QZListIndexEntry> all;
        for (int i = 0; i < file.GetCount(); ++i)
            all.append(file.GetEntry(i));
        for (int i = 0; i < file.GetFreeCount(); ++i)
            all.append(file.GetFreeEntry(i));
        std::sort(all.begin(), all.end(), [](auto& a, auto& b) { return a.offset < b.offset; });
        // With the blocks sorted by offset, comparing neighbours is enough to rule out overlap.
        // Gaps are allowed, and records and free blocks are checked together since they share the
        // same space.
        for (int i = 1; i < all.size(); ++i)
            EXPECT_GE(all[i].offset, all[i - 1].offset + all[i - 1].blockSize);
    }
    CMsgRecorder messages;
    QZListFile file;
    ASSERT_TRUE(file.Open(path, false, true));
    EXPECT_EQ(messages.Count(), 0);
    // Equal counts, together with each model key being found below, leave no room for a stray or
    // doubled record.
    ASSERT_EQ(file.GetCount(), int(model.size()));
    for (const auto& [key, data] : model) {
        QZListRecord record;
        ASSERT_TRUE(file.ReadAt(file.FindKey(key), &record));
        EXPECT_EQ(record.data, data) << key;
    }
}

TEST(QZListFile, AnUpdateRolledBackLeavesTheFileAndItsIndexAsTheyWere)
{
    const QString path = newPath("u.bin");
    {
        TightFile file;
        ASSERT_TRUE(file.Open(path, true, false));
        for (int i = 1; i <= 5; ++i)
            ASSERT_GE(file.InsertAt(-1, {quint32(i), bytesOf(100 * i, char('a' + i))}), 0);
        // The blocks have 148, 248, 348, 448 and 548 bytes; freeing the second leaves a 248-byte
        // gap, and the chain is 1, 3, 4, 5.
        ASSERT_TRUE(file.DeleteAt(1)); // a free block in the middle
        file.Close();
    }
    const QByteArray before = fileBytes(path);
    // Each change kind inside an update: appended, replaced in place, moved, deleted (the last block too),
    // the free block reused, the end cut at the flush.
    const struct
    {
        const char* what;
        std::function<void(TightFile&)> change;
    } changes[] = {
        {"insert",
         [](TightFile& f) {
             // Needs 748 bytes, more than the gap offers, so the file grows and the rollback has
             // to shorten it again.
             f.InsertAt(0, {9, bytesOf(700, 'x')});
         }},
        {"in place",
         [](TightFile& f) {
             f.ReplaceAt(0, {1, bytesOf(50, 'y')});
         }},
        {"moved",
         [](TightFile& f) {
             // Index 1 is record 3. 948 bytes don't fit its 348, so it moves and its old block is
             // freed; links, both chains and the length all have to be restored.
             f.ReplaceAt(1, {3, bytesOf(900, 'z')});
         }},
        {"delete last", [](TightFile& f) { f.DeleteAt(f.GetCount() - 1); }},
        {"reuse free",
         [](TightFile& f) {
             // Needs 198 bytes and fits the 248-byte gap, so the rollback has to turn a live block
             // back into a free one.
             f.InsertAt(-1, {8, bytesOf(150, 'w')});
         }},
        {"all and flush",
         [](TightFile& f) {
             // After this delete, index 0 is record 3. The Flush may cut the end off for good, so
             // what is cut has to be recoverable from the undo data.
             f.DeleteAt(0);
             f.ReplaceAt(0, {3, bytesOf(20, 'v')});
             f.DeleteAt(f.GetCount() - 1);
             f.Flush();
         }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        TightFile file;
        ASSERT_TRUE(file.Open(path, false, false));
        QList<quint32> keys;
        for (int i = 0; i < file.GetCount(); ++i)
            keys << file.GetEntry(i).key;
        ASSERT_TRUE(file.BeginUpdate());
        // The undo file exists before the first change is made, so there is no moment at which a
        // changed file lacks its way back.
        EXPECT_TRUE(QFile::exists(QZListFile::UndoPath(path)));
        c.change(file);
        // Changes reach the disk during the update. Without this check the comparison after the
        // rollback could pass simply because nothing had been written.
        EXPECT_NE(fileBytes(path), before);
        file.RollbackUpdate();
        EXPECT_FALSE(QFile::exists(QZListFile::UndoPath(path)));
        EXPECT_TRUE(fileBytes(path) == before);
        QList<quint32> after;
        for (int i = 0; i < file.GetCount(); ++i)
            after << file.GetEntry(i).key;
        // The index in memory has to be rolled back along with the bytes; a stale one would make
        // the next change write to wrong offsets.
        EXPECT_EQ(after, keys);
        file.Close();
        // Closing must not write anything left over from the abandoned update. The next case
        // relies on it too, since all of them start from the same file.
        EXPECT_TRUE(fileBytes(path) == before);
    }
    // A committed update stays, and leaves no undo file.
    TightFile file;
    ASSERT_TRUE(file.Open(path, false, false));
    ASSERT_TRUE(file.BeginUpdate());
    file.InsertAt(-1, {7, bytesOf(30, 'c')});
    ASSERT_TRUE(file.CommitUpdate());
    EXPECT_FALSE(QFile::exists(QZListFile::UndoPath(path)));
    file.Close();
    ASSERT_TRUE(file.Open(path, false, true));
    EXPECT_EQ(file.GetEntry(file.GetCount() - 1).key, 7u);
}

TEST(QZListFile, AnUndoFileLeftBehindIsPutBackByTheNextWriterAndRefusedByAReader)
{
    const QString path = newPath("k.bin");
    {
        TightFile file;
        ASSERT_TRUE(file.Open(path, true, false));
        ASSERT_GE(file.InsertAt(-1, {1, bytesOf(200, 'a')}), 0);
        file.Close();
    }
    const QByteArray before = fileBytes(path);
    {
        // The process stops in the middle: its undo file stays and the file is half changed.
        TightFile file;
        ASSERT_TRUE(file.Open(path, false, false));
        ASSERT_TRUE(file.BeginUpdate());
        file.ReplaceAt(0, {1, bytesOf(100, 'b')});
        file.InsertAt(-1, {2, bytesOf(100, 'c')});
        // Both files are captured while the update is open, because the rollback below deletes the
        // undo file and restores the container.
        const QByteArray undo = fileBytes(QZListFile::UndoPath(path));
        const QByteArray half = fileBytes(path);
        // Ends the update properly so that the object lets go of the files; the captured bytes are
        // then written back to recreate the state of an interrupted process.
        file.RollbackUpdate();
        file.Close();
        QFile out(path), kept(QZListFile::UndoPath(path));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly) && kept.open(QIODevice::WriteOnly));
        out.write(half);
        kept.write(undo);
    }
    CMsgRecorder messages;
    QZListFile reader;
    // A reader may not write, so it can't repair the file, and showing half-changed records would
    // be wrong. It refuses, and leaves the undo file for the writer below.
    EXPECT_FALSE(reader.Open(path, false, true));
    const CoreErrors problems = reader.TakeOpenProblems();
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].Text().contains(QStringLiteral("k.bin")));
    EXPECT_EQ(messages.Count(), 0);
    QZListFile writer;
    ASSERT_TRUE(writer.Open(path, false, false));
    writer.Close();
    EXPECT_TRUE(fileBytes(path) == before);
    EXPECT_FALSE(QFile::exists(QZListFile::UndoPath(path)));
}
