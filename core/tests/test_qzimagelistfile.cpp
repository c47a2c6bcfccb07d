// The thumbnail cache file: byte layout, both chains, best fit, damage and sharing.

#include "codec.h"
#include "msgrecorder.h"
#include "qzimagelistfile.h"
#include "sandbox.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QtEndian>
#include <gtest/gtest.h>

namespace {

// The file read back independently of the class.
struct Bytes
{
    // Filled once, in the constructor, so later writes by a cache do not show up here; a test
    // makes a new Bytes after each step it wants to inspect. If the file cannot be opened the
    // array stays empty and size() is 0.
    QByteArray b;
    explicit Bytes(const QString& path)
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            b = f.readAll();
    }
    // No range check: at + 4 must lie within the file, so a wrong length should be caught before
    // fields are read. The fields need not be aligned (the header has 32-bit values at 22 and 26),
    // which qFromLittleEndian on a raw pointer copes with.
    quint32 u32(qint64 at) const { return qFromLittleEndian<quint32>(b.constData() + at); }
    quint16 u16(qint64 at) const { return qFromLittleEndian<quint16>(b.constData() + at); }
    qint64 size() const { return b.size(); }
};

// RGB32 ignores the alpha byte, so colours can be given as plain 0xRRGGBB, or even as 1, 2 or 3
// where only distinct pictures are wanted.
QImage solid(int w, int h, QRgb colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(colour);
    return img;
}

// A busy picture so that its thumbnail bytes are clearly larger than a flat one's.
QImage noisy(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // A fixed seed and wrapping unsigned arithmetic give the same pixels on each run, so a
            // picture made twice at one size also encodes to the same length. The shift drops the
            // low bits, which repeat quickly in this kind of generator and would leave patterns
            // that compress well.
            seed = seed * 1103515245u + 12345u;
            img.setPixel(x, y, seed >> 8);
        }
    return img;
}

// The defaults are arbitrary but non-zero for size and time. The user value -1 ends up on disk as
// 0xFFFFFFFF.
QZImageListFileInfo info(const QString& name, int user = -1, quint32 size = 1000,
                         quint64 time = 0x01D0000012345678ULL)
{
    QZImageListFileInfo i;
    i.name = name;
    i.userValue = user;
    i.fileSize = size;
    i.lastWrite = FILETIME::fromValue(time);
    return i;
}

// Expected block sizes are computed with the class's own encoder instead of being fixed numbers,
// because the JPEG length depends on the encoder in use. This requires that encoding one picture
// twice gives the same length.
int imageBytes(const QImage& img)
{
    return int(QZImageListFile::EncodeThumb(img).size());
}

// Adds the first 100 bytes of the name field, which starts 14 bytes into the block, and keeps the
// low 16 bits of the complement. For "a.jpg" followed by zeros the sum is 97+46+106+112+103 = 464
// = 0x01D0, giving 0xFE2F. The cast to unsigned matters for CP932 names: where char is signed,
// bytes from 0x80 up would otherwise be subtracted. Links, sizes and times are not covered, so
// changing them leaves the checksum valid.
quint16 checksumOf(const QByteArray& file, qint64 block)
{
    quint32 sum = 0;
    for (int i = 0; i < 100; ++i)
        sum += static_cast<unsigned char>(file[block + 14 + i]);
    return quint16(~sum);
}

// The fixed part of a block: links, flag, name and numbers, ending with the checksum at 398. Extra
// data, if present, and then the thumbnail follow it.
constexpr int kEntry = 400;
// Spare bytes that a newly appended block gets behind its thumbnail, so that a somewhat larger
// picture can later replace it without moving the block.
constexpr int kSlack = 1024;

} // namespace

TEST(QZImageListFile, OpeningMissingFileCreatesEmptyCacheAndClosingDeletesIt)
{
    CMsgRecorder msgs;
    const QString path = TestSandbox::NewFolder() + "zorpmage.tmb";
    QZImageListFile cache;
    ASSERT_EQ(cache.Open(path, false, false), 1);
    EXPECT_FALSE(cache.IsReadOnly());
    // Read while the cache is still open, so the header must already have been written by Open and
    // not only by Close.
    Bytes h(path);
    ASSERT_EQ(h.size(), 80);
    EXPECT_EQ(QByteArray(h.b.constData(), 11), QByteArray("[QZIMLFILE]"));
    // The 11 characters of the magic are padded with zeros up to offset 20, where the 16-bit value
    // 0x0100 follows.
    EXPECT_EQ(h.b.mid(11, 9), QByteArray(9, '\0'));
    EXPECT_EQ(h.u16(20), 0x0100);
    // In order: number of entries, number of free blocks, offset of the first entry, offset of the
    // first free block. Zero as an offset means an empty chain, which is unambiguous because
    // offset 0 lies inside the header.
    for (int at : {22, 26, 30, 34})
        EXPECT_EQ(h.u32(at), 0u) << at;
    EXPECT_EQ(h.b.mid(38), QByteArray(42, '\0'));
    // Closing a cache without entries removes its file, so the header has to be checked before
    // this call.
    cache.Close();
    EXPECT_FALSE(QFileInfo::exists(path));

    // All entries deleted: the file goes too.
    ASSERT_EQ(cache.Open(path, false, false), 1);
    ASSERT_EQ(cache.Add(-1, info("a.jpg"), solid(20, 20, 0xff0000)), 0);
    ASSERT_EQ(cache.Delete(0), 1);
    cache.Close();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(msgs.Count(), 0);
}

TEST(QZImageListFile, ThreeAddsGiveOffsetsLinksAndFieldsByteExact)
{
    const QString path = TestSandbox::NewFolder() + "zorpmage.tmb";
    // The pictures differ in their dimensions, 40x30 against 30x40 for instance, so a thumbnail
    // returned for the wrong entry is noticed by its size alone.
    const QImage imgs[3] = {solid(40, 30, 0x336699), solid(30, 40, 0x993366), noisy(64, 48)};
    QZImageListFile cache;
    ASSERT_EQ(cache.Open(path, false, false), 1);
    ASSERT_EQ(cache.Add(-1, info("/some/folder/P0000001.JPG", 7, 123456, 0x01D5AABBCCDDEEFFULL), imgs[0]), 0);
    ASSERT_EQ(cache.Add(-1, info("写真２.jpg", -1), imgs[1]), 1);
    ASSERT_EQ(cache.Add(99, info("c.png", 2), imgs[2]), 2); // out of range: appended

    // The header is current without a Close.
    Bytes f(path);
    // Each block is fixed part + JPEG + slack, and blocks lie end to end after the 80-byte header.
    // With a first JPEG of 700 bytes, b1 would be 400+700+1024 = 2124 and the second block would
    // start at 80+2124 = 2204.
    const quint32 b1 = kEntry + imageBytes(imgs[0]) + kSlack;
    const quint32 b2 = kEntry + imageBytes(imgs[1]) + kSlack;
    const quint32 b3 = kEntry + imageBytes(imgs[2]) + kSlack;
    const quint32 o1 = 80, o2 = 80 + b1, o3 = 80 + b1 + b2;
    EXPECT_EQ(f.u32(22), 3u);
    EXPECT_EQ(f.u32(26), 0u);
    EXPECT_EQ(f.u32(30), o1);
    EXPECT_EQ(f.u32(34), 0u);
    EXPECT_EQ(f.size(), qint64(o3 + b3));

    struct Expect
    {
        // Links are absolute file offsets, with 0 where there is no neighbour. The first block
        // therefore has prev 0 and the last one next 0.
        quint32 offset, size, prev, next;
    } const blocks[] = {{o1, b1, 0, o2}, {o2, b2, o1, o3}, {o3, b3, o2, 0}};
    for (const Expect& e : blocks) {
        SCOPED_TRACE(e.offset);
        EXPECT_EQ(f.u32(e.offset), e.size);
        EXPECT_EQ(f.u32(e.offset + 4), e.prev);
        EXPECT_EQ(f.u32(e.offset + 8), e.next);
        // The state flag: 0 for a block in use, 0xFFFF for a free one.
        EXPECT_EQ(f.u16(e.offset + 12), 0);
        EXPECT_EQ(f.u32(e.offset + 274), 0u); // no extra data
        EXPECT_EQ(f.u32(e.offset + 290), 0u);
        // The stored image length excludes the slack, so a reader knows where the JPEG ends inside
        // its larger block.
        EXPECT_EQ(f.u32(e.offset + 294), e.size - kEntry - kSlack);
        EXPECT_EQ(f.b.mid(e.offset + 298, 100), QByteArray(100, '\0'));
        EXPECT_EQ(f.u16(e.offset + 398), checksumOf(f.b, e.offset));
        // The thumbnail is JPEG, followed by zeroed slack.
        EXPECT_EQ(f.b.mid(e.offset + kEntry, 2), QByteArray("\xFF\xD8"));
        EXPECT_EQ(f.b.mid(e.offset + e.size - kSlack, kSlack), QByteArray(kSlack, '\0'));
    }
    // Bare name, CP932 name, user value, time and size at their places.
    EXPECT_EQ(QByteArray(f.b.constData() + o1 + 14), QByteArray("P0000001.JPG"));
    // Building a QByteArray from a char pointer stops at the first zero byte, so this compares
    // just the name and not the padding of the field.
    EXPECT_EQ(QByteArray(f.b.constData() + o2 + 14), Sjis::Encode("写真２.jpg"));
    EXPECT_EQ(f.u32(o1 + 270), 7u);
    EXPECT_EQ(f.u32(o2 + 270), 0xFFFFFFFFu);
    // The 64-bit time is stored as two halves, low half first: 0x01D5AABBCCDDEEFF becomes CCDDEEFF
    // at 278 and 01D5AABB at 282.
    EXPECT_EQ(f.u32(o1 + 278), 0xCCDDEEFFu);
    EXPECT_EQ(f.u32(o1 + 282), 0x01D5AABBu);
    EXPECT_EQ(f.u32(o1 + 286), 123456u);

    // Read back through the class.
    QZImageListFileInfo out;
    QImage thumb;
    // Entry 2 is read before entry 1, so reading must not depend on going through the file in
    // order.
    ASSERT_EQ(cache.ReadItem(2, &out, &thumb), 1);
    EXPECT_EQ(out.name, "c.png");
    EXPECT_EQ(out.userValue, 2);
    EXPECT_EQ(thumb.size(), QSize(64, 48));
    ASSERT_EQ(cache.ReadItem(1, &out, &thumb), 1);
    EXPECT_EQ(out.name, "写真２.jpg");
    EXPECT_EQ(out.userValue, -1);
    EXPECT_EQ(thumb.size(), QSize(30, 40));
}

TEST(QZImageListFile, InsertBeforeIndexLinksTheChainInListOrder)
{
    const QString path = TestSandbox::NewFolder() + "zorpmage.tmb";
    QZImageListFile cache;
    ASSERT_EQ(cache.Open(path, false, false), 1);
    cache.Add(-1, info("b.jpg"), solid(10, 10, 1));
    cache.Add(-1, info("d.jpg"), solid(10, 10, 2));
    // The list goes from b, d to a, b, d, and the next call puts c before index 2, which is d by
    // then. On disk the blocks stay in the order they were added, b, d, a, c, so only the links
    // can carry the list order.
    EXPECT_EQ(cache.Add(0, info("a.jpg"), solid(10, 10, 3)), 0);
    EXPECT_EQ(cache.Add(2, info("c.jpg"), solid(10, 10, 4)), 2);
    cache.Close();

    // An independent walk of the chain from the header.
    Bytes f(path);
    QStringList names;
    // Starting from 0 also checks that the first entry has no predecessor; after that each back
    // link must name the block just left.
    quint32 prev = 0;
    for (quint32 at = f.u32(30); at != 0; at = f.u32(at + 8)) {
        EXPECT_EQ(f.u32(at + 4), prev);
        names << QString::fromLatin1(f.b.constData() + at + 14);
        prev = at;
    }
    EXPECT_EQ(names, QStringList({"a.jpg", "b.jpg", "c.jpg", "d.jpg"}));
    EXPECT_EQ(f.u32(22), 4u);
    // A second object has nothing but the file to go by, so this shows that the order survives
    // closing and is not just held in memory.
    QZImageListFile again;
    ASSERT_EQ(again.Open(path, false, true), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(again.GetRecord(i).name, names[i]);
}

TEST(QZImageListFile, DeletingMiddleFreesItsBlockAndDeletingLastShortensTheFile)
{
    const QString path = TestSandbox::NewFolder() + "zorpmage.tmb";
    QZImageListFile cache;
    ASSERT_EQ(cache.Open(path, false, false), 1);
    for (const char* n : {"1.jpg", "2.jpg", "3.jpg"})
        cache.Add(-1, info(n), solid(16, 16, 0x123456));
    // Offsets are noted before anything is deleted, because indexes shift: after the first
    // Delete(1), index 1 means 3.jpg.
    const quint32 o1 = cache.GetRecord(0).offset, o2 = cache.GetRecord(1).offset,
                  o3 = cache.GetRecord(2).offset;

    ASSERT_EQ(cache.Delete(1), 1);
    Bytes f(path);
    EXPECT_EQ(f.u32(22), 2u);
    EXPECT_EQ(f.u32(26), 1u);
    EXPECT_EQ(f.u32(34), o2);
    EXPECT_EQ(f.u16(o2 + 12), 0xFFFF);
    // Both links are 0 because this is the only block in the free chain; the old links to its
    // neighbours must not remain, or the two chains would run into each other.
    EXPECT_EQ(f.u32(o2 + 4), 0u);
    EXPECT_EQ(f.u32(o2 + 8), 0u);
    EXPECT_EQ(f.u32(o1 + 8), o3);
    EXPECT_EQ(f.u32(o3 + 4), o1);
    EXPECT_EQ(f.u16(o2 + 398), checksumOf(f.b, o2)); // freeing keeps the checksum valid

    // The last block of the file is cut off at once.
    ASSERT_EQ(cache.Delete(1), 1);
    // Now only 3.jpg's block has gone. 2.jpg's free block has become the end of the file but still
    // counts as free, since Delete cuts off just the block it was given.
    Bytes g(path);
    EXPECT_EQ(g.size(), qint64(o3));
    EXPECT_EQ(g.u32(22), 1u);
    EXPECT_EQ(g.u32(o1 + 8), 0u);
    EXPECT_EQ(cache.GetFreeCount(), 1);

    // Flush cuts the free block now ending the file.
    cache.Flush();
    Bytes k(path);
    EXPECT_EQ(k.size(), qint64(o2));
    EXPECT_EQ(k.u32(26), 0u);
    EXPECT_EQ(k.u32(34), 0u);
}

TEST(QZImageListFile, ReplaceStaysInPlaceWhenItFitsElseMovesToBestFitOrEnd)
{
    const QString path = TestSandbox::NewFolder() + "zorpmage.tmb";
    QZImageListFile cache;
    ASSERT_EQ(cache.Open(path, false, false), 1);
    const QImage small = solid(16, 16, 0x808080);
    const QImage big = noisy(120, 90); // several KB: larger than small + slack
    const QImage bigger = noisy(200, 150);
    for (const char* n : {"a.jpg", "b.jpg", "c.jpg", "d.jpg"})
        ASSERT_GE(cache.Add(-1, info(n), small), 0);
    // The rest of the test depends on this: if the big thumbnail fitted into a small block with
    // its slack, Replace would stay in place and nothing would move.
    ASSERT_GT(imageBytes(big), imageBytes(small) + kSlack);
    const quint32 oa = cache.GetRecord(0).offset, ob = cache.GetRecord(1).offset,
                  oc = cache.GetRecord(2).offset, od = cache.GetRecord(3).offset;
    // Taken before the replacements because a block appended at the end must start exactly at the
    // old length.
    const qint64 lengthBefore = Bytes(path).size();

    // In place: same block, no link changes, new fields.
    const QImage other = solid(16, 16, 0x102030);
    ASSERT_EQ(cache.Replace(1, info("b.jpg", 5, 42), &other), 1);
    Bytes f(path);
    EXPECT_EQ(f.size(), lengthBefore);
    EXPECT_EQ(cache.GetRecord(1).offset, ob);
    EXPECT_EQ(f.u32(ob + 4), oa);
    EXPECT_EQ(f.u32(ob + 8), oc);
    EXPECT_EQ(f.u32(ob + 270), 5u);
    EXPECT_EQ(f.u32(ob + 286), 42u);

    // Too large: moves to the end (no free block fits), the old block joins the free chain.
    ASSERT_EQ(cache.Replace(1, info("b.jpg"), &big), 1);
    // The entry keeps index 1 although its data has moved, so both neighbours, a and c, must now
    // point to the new offset.
    const quint32 nb = cache.GetRecord(1).offset;
    EXPECT_EQ(qint64(nb), lengthBefore);
    Bytes g(path);
    EXPECT_EQ(g.u32(nb), quint32(kEntry + imageBytes(big) + kSlack));
    EXPECT_EQ(g.size(), qint64(nb) + kEntry + imageBytes(big) + kSlack);
    EXPECT_EQ(g.u32(oa + 8), nb);
    EXPECT_EQ(g.u32(oc + 4), nb);
    EXPECT_EQ(g.u32(nb + 4), oa);
    EXPECT_EQ(g.u32(nb + 8), oc);
    EXPECT_EQ(g.u16(ob + 12), 0xFFFF);
    EXPECT_EQ(g.u32(34), ob); // header current after the move
    EXPECT_EQ(g.u32(26), 1u);

    // d moves to the end as well; the free chain holds b's and d's old blocks in that order.
    ASSERT_EQ(cache.Replace(3, info("d.jpg"), &bigger), 1);
    EXPECT_NE(cache.GetRecord(3).offset, od);
    ASSERT_EQ(cache.GetFreeCount(), 2);
    EXPECT_EQ(Bytes(path).u32(ob + 8), od);
    EXPECT_EQ(Bytes(path).u32(od + 4), ob);
    cache.Close();
    {
        // Best fit: of a large and a small free block that both fit, the small one is taken.
        QZImageListFile fit;
        const QString path2 = TestSandbox::NewFolder() + "zorpmage.tmb";
        ASSERT_EQ(fit.Open(path2, false, false), 1);
        // The last small entry keeps the big block away from the end of the file; otherwise
        // deleting the big one would shorten the file instead of leaving a free block.
        for (const QImage* img : {&small, &small, &big, &small})
            fit.Add(-1, info("x.jpg"), *img);
        const quint32 o1 = fit.GetRecord(1).offset, o2 = fit.GetRecord(2).offset;
        // The large block is freed before the small one, so a search that simply took the earliest
        // freed block that fits would pick the large one and fail below. Deleting index 2 first
        // also leaves index 1 unchanged.
        ASSERT_EQ(fit.Delete(2), 1);
        ASSERT_EQ(fit.Delete(1), 1);
        ASSERT_EQ(fit.Add(-1, info("e.jpg"), small), 2);
        EXPECT_EQ(fit.GetRecord(2).offset, o1);
        // Only the large block is free now, and it is exactly as big as when it was made for the
        // same picture, so it must be used instead of growing the file.
        ASSERT_EQ(fit.Add(-1, info("f.jpg"), big), 3);
        EXPECT_EQ(fit.GetRecord(3).offset, o2);
        EXPECT_EQ(fit.GetFreeCount(), 0);
    }
    QZImageListFile again;
    ASSERT_EQ(again.Open(path, false, false), 1);
    ASSERT_EQ(again.GetCount(), 4);
    EXPECT_EQ(again.GetFreeCount(), 2);
    QImage thumb;
    // A null info pointer is accepted when just the thumbnail is wanted. Its dimensions show that
    // the moved entries still lead to their new pictures after reopening.
    ASSERT_EQ(again.ReadItem(1, nullptr, &thumb), 1);
    EXPECT_EQ(thumb.size(), big.size());
    ASSERT_EQ(again.ReadItem(3, nullptr, &thumb), 1);
    EXPECT_EQ(thumb.size(), bigger.size());
}

TEST(QZImageListFile, ReusedFreeBlockAtEndRecordsItsRealSize)
{
    const QString path = TestSandbox::NewFolder() + "zorpmage.tmb";
    QZImageListFile cache;
    ASSERT_EQ(cache.Open(path, false, false), 1);
    const QImage small = solid(16, 16, 1), big = noisy(120, 90), medium = noisy(48, 36),
                 huge = noisy(200, 150);
    // These conditions steer the blocks: medium must not fit a small block, must fit the block
    // made for big, and huge must be too large even for that one. If the encoder's output changed
    // enough, the test would stop here and not fail in a confusing place later.
    ASSERT_GT(imageBytes(medium), imageBytes(small) + kSlack);
    ASSERT_LT(imageBytes(medium), imageBytes(big));
    ASSERT_GT(imageBytes(huge), imageBytes(big) + kSlack);
    cache.Add(-1, info("a.jpg"), small);
    cache.Add(-1, info("b.jpg"), big);
    cache.Add(-1, info("c.jpg"), small);
    const quint32 ob = cache.GetRecord(1).offset, oc = cache.GetRecord(2).offset;
    ASSERT_EQ(cache.Delete(1), 1);
    // c no longer fits its block and moves into b's; its old block now ends the file.
    ASSERT_EQ(cache.Replace(1, info("c.jpg"), &medium), 1);
    EXPECT_EQ(cache.GetRecord(1).offset, ob);
    ASSERT_EQ(cache.GetFreeCount(), 1);
    EXPECT_EQ(cache.GetFreeRecord(0).offset, oc);
    // Nothing free fits the huge one: it takes the free block ending the file and runs past it.
    ASSERT_EQ(cache.Add(-1, info("d.jpg"), huge), 2);
    EXPECT_EQ(cache.GetRecord(2).offset, oc);
    EXPECT_EQ(cache.GetFreeCount(), 0);
    Bytes f(path);
    // The block grows from the small size to exactly the fixed part plus the image, without the
    // slack an appended block gets. Recording the old size would make the block appear to end in
    // the middle of its own thumbnail.
    EXPECT_EQ(f.u32(oc), quint32(kEntry + imageBytes(huge)));
    EXPECT_EQ(f.size(), qint64(oc) + kEntry + imageBytes(huge));
    EXPECT_EQ(f.u32(34), 0u);
    cache.Close();
    // Opening anew and decoding the thumbnail proves that the recorded size and the links agree
    // with what was written.
    QZImageListFile again;
    ASSERT_EQ(again.Open(path, false, true), 1);
    QImage thumb;
    ASSERT_EQ(again.ReadItem(2, nullptr, &thumb), 1);
    EXPECT_EQ(thumb.size(), huge.size());
}

TEST(QZImageListFile, DamagedNameIsReportedToTheCallerAndHandledByMode)
{
    const QString folder = TestSandbox::NewFolder();
    const QString path = folder + "zorpmage.tmb";
    {
        // The inner scope ends the cache, so the file is written and released before its bytes are
        // changed below.
        QZImageListFile cache;
        ASSERT_EQ(cache.Open(path, false, false), 1);
        for (const char* n : {"a.jpg", "b.jpg", "c.jpg"})
            cache.Add(-1, info(n), solid(8, 8, 0x445566));
    }
    auto flipNameByte = [&](int entry) {
        QZImageListFile probe;
        probe.Open(path, false, true);
        const quint32 at = probe.GetRecord(entry).offset;
        probe.Close();
        // A closed cache leaves its file without write permission, so it has to be made writable
        // before it can be altered.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
        QFile f(path);
        // Inside a lambda a failed ASSERT leaves only the lambda, not the test, and it requires
        // the lambda to return void.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        f.seek(at + 14);
        char c = 0;
        f.getChar(&c);
        f.seek(at + 14);
        // Flipping 0x20 turns the b of "b.jpg" into B, which lowers the sum of the name bytes from
        // 465 to 433. The stored checksum 0xFE2E then no longer matches the 0xFE4E that the bytes
        // now give.
        f.putChar(char(c ^ 0x20));
    };
    flipNameByte(1);

    CMsgRecorder msgs;
    // Read-only: the entries before the damage stay; the file is left exactly as it was.
    const QByteArray damaged = Bytes(path).b;
    QZImageListFile ro;
    ASSERT_EQ(ro.Open(path, false, true), 1);
    EXPECT_TRUE(ro.WasDamaged());
    // Loading stops at the damaged second entry, so c.jpg is missing as well although its own
    // bytes are intact.
    EXPECT_EQ(ro.GetCount(), 1);
    EXPECT_EQ(ro.GetRecord(0).name, "a.jpg");
    ro.Close();
    EXPECT_EQ(Bytes(path).b, damaged);

    // Writable: the derived data is rebuilt empty, and the caller is told.
    QZImageListFile rw;
    // Open still returns 1 after rebuilding. A caller that wants to know that entries were lost
    // has to ask WasDamaged. The 80 bytes checked below are a bare header.
    ASSERT_EQ(rw.Open(path, false, false), 1);
    EXPECT_TRUE(rw.WasDamaged());
    EXPECT_EQ(rw.GetCount(), 0);
    EXPECT_EQ(Bytes(path).size(), 80);
    rw.Close();
    EXPECT_EQ(msgs.Count(), 0); // the cache shows no message itself
}

TEST(QZImageListFile, ForeignFileAndLoopingChainAreReplaced)
{
    CMsgRecorder msgs;
    const QString folder = TestSandbox::NewFolder();
    const QString path = folder + "zorpmage.tmb";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Longer than the 80-byte header, so it is turned down for its content and not for its
        // length.
        f.write("not a cache at all, just some text that is long enough to fill a header and more......");
    }
    QZImageListFile cache;
    ASSERT_EQ(cache.Open(path, false, false), 1);
    EXPECT_EQ(cache.GetCount(), 0);
    EXPECT_EQ(msgs.Count(), 0);
    cache.Add(-1, info("a.jpg"), solid(8, 8, 1));
    cache.Add(-1, info("b.jpg"), solid(8, 8, 2));
    const quint32 oa = cache.GetRecord(0).offset, ob = cache.GetRecord(1).offset;
    cache.Close();

    // b points back to a: a chain that would never end.
    QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Overwrites the next link of b, which was 0, with the offset of a. The checksum covers
        // only name bytes, so it stays valid and the loop has to be noticed by following the
        // links.
        f.seek(ob + 8);
        const quint32 le = qToLittleEndian(oa);
        f.write(reinterpret_cast<const char*>(&le), 4);
    }
    QZImageListFile ro;
    ASSERT_EQ(ro.Open(path, false, true), 1);
    // Each of the two entries is kept once and the walk ends where the chain comes back to a.
    EXPECT_EQ(ro.GetCount(), 2);
    EXPECT_TRUE(ro.WasDamaged());
    EXPECT_EQ(msgs.Count(), 0);
}

// A reader may look at a cache on a medium or one another program is writing: whatever it finds there, it
// never creates, truncates, changes the permissions of or deletes the file.
TEST(QZImageListFile, ReadOnlyOpenOfAForeignFileLeavesItByteIdentical)
{
    const QString folder = TestSandbox::NewFolder();
    // The cases fail at different points: wrong text at full length, the right magic but fewer
    // than 80 bytes, a magic wrong only in its last character, and nothing at all.
    const struct
    {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"text", "not a cache at all, just some text that is long enough to fill a header and more......"},
        {"short", "[QZIMLFILE]"},
        {"wrong magic", QByteArray("[QZIMLFILX]").leftJustified(2000, '\0')},
        {"empty", QByteArray()},
    };
    // The file may be read-only (a medium) or writable (a local folder): a reader leaves both alone.
    const QFile::Permissions modes[] = {QFile::ReadOwner | QFile::ReadUser,
                                        QFile::ReadOwner | QFile::ReadUser | QFile::WriteOwner | QFile::WriteUser};
    for (const auto& c : cases) {
        for (const QFile::Permissions mode : modes) {
            const QString what = QString("%1, writable %2").arg(c.name).arg(bool(mode & QFile::WriteOwner));
            const QString path = folder + "zorpmage.tmb";
            // The previous round may have left the file read-only, which on Windows prevents its
            // removal. In the first round there is no file yet and both calls simply fail.
            QFile::setPermissions(path, QFile::permissions(path) | QFile::WriteOwner);
            QFile::remove(path);
            {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write(c.bytes);
            }
            // Set only after the content is written, since the read-only mode would stop the file
            // from being opened for writing.
            QFile::setPermissions(path, mode);
            // Read back instead of using mode, because the platform may report other bits than
            // those requested.
            const QFile::Permissions before = QFile::permissions(path);
            for (const BOOL recreate : {false, true}) { // recreate is ignored for a reader
                QZImageListFile cache;
                EXPECT_EQ(cache.Open(path, recreate, true), 0) << qPrintable(what);
                EXPECT_FALSE(cache.IsOpen()) << qPrintable(what);
                cache.Close();
            }
            ASSERT_TRUE(QFileInfo::exists(path)) << qPrintable(what);
            EXPECT_EQ(Bytes(path).b, c.bytes) << qPrintable(what);
            EXPECT_EQ(QFile::permissions(path), before) << qPrintable(what);
        }
    }
    // A missing file is not created by a reader either.
    QZImageListFile cache;
    EXPECT_EQ(cache.Open(folder + "sankou.tmb", false, true), 0);
    EXPECT_FALSE(QFileInfo::exists(folder + "sankou.tmb"));
}

TEST(QZImageListFile, ReadOnlyOpenRefusesWritesAndTrustsEntries)
{
    const QString folder = TestSandbox::NewFolder();
    const QString path = folder + "sankou.tmb";
    const QString image = folder + "a.jpg";
    solid(64, 48, 0xabcdef).save(image, "JPEG");
    QZImageListFileInfo disk;
    ASSERT_EQ(QZImageListFile::GetFileInfo(image, &disk), 1);
    EXPECT_EQ(disk.name, "a.jpg");
    EXPECT_EQ(disk.fileSize, quint32(QFileInfo(image).size()));
    EXPECT_FALSE(disk.lastWrite.isZero());
    EXPECT_EQ(QZImageListFile::GetFileInfo(folder + "missing.jpg", &disk), 0);
    {
        QZImageListFile cache;
        ASSERT_EQ(cache.Open(path, false, false), 1);
        QZImageListFileInfo stale = disk;
        // One byte more than the real file, so the entry disagrees with the picture on disk while
        // the time still matches.
        stale.fileSize += 1;
        cache.Add(-1, stale, solid(8, 8, 1));
        // Without further arguments the entry is compared with the file on disk; the next two
        // calls compare it with the values passed in, so the same entry counts as unchanged or
        // changed depending on them.
        EXPECT_EQ(cache.IsChanged(0), 1);
        EXPECT_EQ(cache.IsChanged(0, stale.fileSize, &stale.lastWrite), 0);
        EXPECT_EQ(cache.IsChanged(0, disk.fileSize, &disk.lastWrite), 1);
        // A null image updates the fields and keeps the stored thumbnail, which is still readable
        // at the end of the test.
        cache.Replace(0, disk, nullptr);
        EXPECT_EQ(cache.IsChanged(0), 0);
        // The wrong size is put back on purpose: the read-only check below would prove nothing
        // with an entry that matches its file.
        cache.Replace(0, stale, nullptr);
    }
    // The closed cache is read-only on disk.
    EXPECT_FALSE(QFileInfo(path).permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther));

    QZImageListFile ro;
    ASSERT_EQ(ro.Open(path, false, true), 1);
    ASSERT_TRUE(ro.IsReadOnly());
    const qint64 length = Bytes(path).size();
    EXPECT_EQ(ro.IsChanged(0), 0); // a read-only cache trusts every entry
    // Refusals use each method's own failure value: -1 from Add, which otherwise returns an index,
    // and 0 from the others.
    EXPECT_EQ(ro.Add(-1, info("b.jpg"), solid(8, 8, 2)), -1);
    const QImage img = solid(8, 8, 3);
    EXPECT_EQ(ro.Replace(0, info("a.jpg"), &img), 0);
    EXPECT_EQ(ro.Delete(0), 0);
    EXPECT_EQ(ro.Flush(), 0);
    QImage thumb;
    EXPECT_EQ(ro.ReadItem(0, nullptr, &thumb), 1);
    ro.Close();
    EXPECT_EQ(Bytes(path).size(), length);
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST(QZImageListFile, SecondWriterFallsBackToReadingOnly)
{
    const QString path = TestSandbox::NewFolder() + "zorpmage.tmb";
    QZImageListFile first;
    ASSERT_EQ(first.Open(path, false, false), 1);
    first.Add(-1, info("a.jpg"), solid(8, 8, 1));
    first.Flush();

    QZImageListFile second;
    // Open reports success even though writing is not possible, so a caller has to check
    // IsReadOnly before relying on Add or Replace.
    ASSERT_EQ(second.Open(path, false, false), 1);
    EXPECT_TRUE(second.IsReadOnly());
    EXPECT_EQ(second.GetCount(), 1);
    EXPECT_EQ(second.Add(-1, info("b.jpg"), solid(8, 8, 2)), -1);
    second.Close();

    // Asking to recreate while another holds it does not destroy the other's file either.
    QZImageListFile third;
    ASSERT_EQ(third.Open(path, true, false), 1);
    EXPECT_TRUE(third.IsReadOnly());
    EXPECT_EQ(third.GetCount(), 1);
    third.Close();

    first.Close();
    QZImageListFile fourth;
    // The fallback lasts only as long as the other writer: once first is closed, the same call
    // gives a writable cache again.
    ASSERT_EQ(fourth.Open(path, false, false), 1);
    EXPECT_FALSE(fourth.IsReadOnly());
}

TEST(QZImageListFile, ExistingCacheIsFoundWhateverItsLetterCase)
{
    const QString folder = TestSandbox::NewFolder();
    {
        QZImageListFile upper;
        ASSERT_EQ(upper.Open(folder + "ZORPMAGE.TMB", false, false), 1);
        upper.Add(-1, info("a.jpg"), solid(8, 8, 1));
    }
    for (const BOOL readOnly : {true, false}) {
        QZImageListFile cache;
        ASSERT_EQ(cache.Open(folder + "zorpmage.tmb", false, readOnly), 1);
        EXPECT_EQ(cache.GetCount(), 1);
        // The path reported is the one found on disk, not the spelling that was asked for.
        EXPECT_EQ(cache.GetPath(), folder + "ZORPMAGE.TMB");
    }
    // On a file system that distinguishes case, a cache created under the requested spelling would
    // show up here as a second file.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList("ZORPMAGE.TMB"));
}

TEST(QZImageListFile, NameLookupIgnoresCaseAndRefusesUnencodableNames)
{
    const QString path = TestSandbox::NewFolder() + "zorpmage.tmb";
    QZImageListFile cache;
    ASSERT_EQ(cache.Open(path, false, false), 1);
    cache.Add(-1, info("P0000001.JPG"), solid(8, 8, 1));
    // Mixes half-width katakana, one byte each in CP932, with two-byte kanji, so the name
    // comparison has to cope with both.
    cache.Add(-1, info("ｶﾒﾗ写真.jpg"), solid(8, 8, 2));
    cache.Add(-1, info("p0000001.jpg"), solid(8, 8, 3)); // same key, later entry

    struct Case
    {
        const char* name;
        // Whether the folder is removed from the name before the search. With false, the path is
        // compared as it stands and cannot match a stored bare name. The extension is part of the
        // key, so "P0000001" alone finds nothing.
        BOOL strip;
        bool found;
    } const cases[] = {
        {"p0000001.JPG", true, true},       {"/a/b/P0000001.jpg", true, true}, {"ｶﾒﾗ写真.JPG", true, true},
        {"/a/b/ｶﾒﾗ写真.jpg", false, false}, {"P0000001", true, false},         {"missing.jpg", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cache.FindItem(QString::fromUtf8(c.name), c.strip) >= 0, c.found) << c.name;

    // The search starts at the last hit, so equal keys answer in turn from there.
    EXPECT_EQ(cache.FindItem("ｶﾒﾗ写真.jpg"), 1);
    // Entries 0 and 2 share this key. From the last hit at 1 the search reaches 2 first; repeating
    // it stays at 2, because the last hit itself is tried first. Looking for entry 1 from there
    // has to wrap round past the end.
    EXPECT_EQ(cache.FindItem("P0000001.JPG"), 2);
    EXPECT_EQ(cache.FindItem("P0000001.JPG"), 2);
    EXPECT_EQ(cache.FindItem("ｶﾒﾗ写真.jpg"), 1);
    // The hint belongs to each cache: another cache's lookups do not move it.
    EXPECT_EQ(cache.FindItem("P0000001.JPG"), 2);
    QZImageListFile other;
    ASSERT_EQ(other.Open(TestSandbox::NewFolder() + "zorpmage.tmb", false, false), 1);
    other.Add(-1, info("x.jpg"), solid(8, 8, 1));
    EXPECT_EQ(other.FindItem("x.jpg"), 0);
    // If the hint were shared, the hit at 0 in the other cache would make this search start at 0
    // and return 0 instead of 2.
    EXPECT_EQ(cache.FindItem("p0000001.jpg"), 2);

    // Names CP932 cannot hold are not cached; neither are names longer than the field.
    EXPECT_EQ(cache.Add(-1, info("emoji😀.jpg"), solid(8, 8, 1)), -1);
    // The name field runs from 14 to 270, 256 bytes, and this name has 304.
    EXPECT_EQ(cache.Add(-1, info(QString(300, 'x') + ".jpg"), solid(8, 8, 1)), -1);
    EXPECT_EQ(cache.GetCount(), 3);
}

TEST(QZImageListFile, ReadsFileWrittenByAnIndependentWriter)
{
    // Two entries written by hand from the published layout; the second thumbnail is a PNG,
    // recognised by its magic bytes; a free block sits between them.
    auto png = [] {
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        solid(12, 9, 0x00ff00).save(&buf, "PNG");
        return bytes;
    }();
    const QByteArray jpg = QZImageListFile::EncodeThumb(solid(20, 10, 0x0000ff));
    const QByteArray extra("EXTRA-DATA");

    auto le32 = [](QByteArray& b, int at, quint32 v) { qToLittleEndian(v, b.data() + at); };
    // Builds one complete block without using the class: 400-byte fixed part, extra data, image,
    // zero padding. The name must fit its field, and size must be at least 400 plus both data
    // lengths, as the padding can only lengthen the block.
    auto entry = [&](quint32 size, quint32 prev, quint32 next, bool freeBlock, const QByteArray& name,
                     int user, quint64 time, quint32 fileSize, const QByteArray& ex, const QByteArray& img) {
        QByteArray h(400, '\0');
        le32(h, 0, size);
        le32(h, 4, prev);
        le32(h, 8, next);
        if (freeBlock)
            h[12] = h[13] = char(0xFF);
        memcpy(h.data() + 14, name.constData(), size_t(name.size()));
        le32(h, 270, quint32(user));
        // Zero without extra data and non-zero with it; the length itself is stored separately at
        // 290.
        le32(h, 274, ex.isEmpty() ? 0 : 0xDEADBEEF);
        le32(h, 278, quint32(time));
        le32(h, 282, quint32(time >> 32));
        le32(h, 286, fileSize);
        le32(h, 290, quint32(ex.size()));
        le32(h, 294, quint32(img.size()));
        quint32 sum = 0;
        for (int i = 14; i < 114; ++i)
            sum += static_cast<unsigned char>(h[i]);
        qToLittleEndian<quint16>(quint16(~sum), h.data() + 398);
        QByteArray block = h + ex + img;
        block.append(QByteArray(int(size) - block.size(), '\0'));
        return block;
    };
    const QByteArray name1 = Sjis::Encode("現場写真.JPG");
    const quint32 size1 = 400 + quint32(jpg.size()) + 1024;
    const quint32 sizeFree = 600;
    const quint32 size2 = 400 + quint32(extra.size() + png.size()) + 1024;
    // The free block lies between the two entries, so the first entry's next link has to jump over
    // it. A reader that took blocks by position instead of by link would meet it as the second
    // entry.
    const quint32 o1 = 80, oFree = o1 + size1, o2 = oFree + sizeFree;
    QByteArray file(80, '\0');
    memcpy(file.data(), "[QZIMLFILE]", 11);
    // The two bytes 00 01 are 0x0100 in little-endian order, the value the class itself writes at
    // offset 20.
    file[20] = 0x00;
    file[21] = 0x01;
    le32(file, 22, 2);
    le32(file, 26, 1);
    le32(file, 30, o1);
    le32(file, 34, oFree);
    file += entry(size1, 0, o2, false, name1, 17, 0x0123456789ABCDEFULL, 4321, QByteArray(), jpg);
    file += entry(sizeFree, 0, 0, true, "old.jpg", 0, 0, 0, QByteArray(), QByteArray());
    // Extra data comes before the image, so the PNG starts at 400 plus the 10 bytes of extra data;
    // a reader ignoring them would not find the magic bytes.
    file += entry(size2, o1, 0, false, "second.png", -1, 5, 6, extra, png);

    const QString path = TestSandbox::NewFolder() + "zorpmage.tmb";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    QZImageListFile cache;
    ASSERT_EQ(cache.Open(path, false, true), 1);
    ASSERT_EQ(cache.GetCount(), 2);
    ASSERT_EQ(cache.GetFreeCount(), 1);
    EXPECT_EQ(cache.GetFreeRecord(0).offset, oFree);
    EXPECT_EQ(cache.GetFreeRecord(0).blockSize, sizeFree);

    QZImageListFileInfo out;
    QImage thumb;
    QByteArray ex;
    ASSERT_EQ(cache.ReadItem(0, &out, &thumb, &ex), 1);
    EXPECT_EQ(out.name, "現場写真.JPG");
    EXPECT_EQ(out.userValue, 17);
    EXPECT_EQ(out.lastWrite.value(), 0x0123456789ABCDEFULL);
    EXPECT_EQ(out.fileSize, 4321u);
    EXPECT_TRUE(ex.isEmpty());
    EXPECT_EQ(thumb.size(), QSize(20, 10));
    ASSERT_EQ(cache.ReadItem(1, &out, &thumb, &ex), 1);
    EXPECT_EQ(out.name, "second.png");
    EXPECT_EQ(ex, extra);
    EXPECT_EQ(thumb.size(), QSize(12, 9));
    // PNG is lossless, so the exact colour can be checked here, unlike with the JPEG entry. The
    // mask removes the alpha byte.
    EXPECT_EQ(thumb.pixel(3, 3) & 0xFFFFFF, 0x00ff00u);
    EXPECT_EQ(cache.FindItem("現場写真.jpg"), 0);
}
