/*
 * Works on the raw bytes in two passes and returns the problems as lines of text. The first pass
 * follows the record chain and the free chain and fills a map from key to data. The second starts
 * at the album header record, goes page by page through the item lists and looks every key up in
 * that map. On the way it gathers the keys that something refers to, and the closing loops compare
 * these with the records found, so they must run last. Most problems let the check go on, so one
 * broken block can produce several lines. The file's counts must have been flushed first, or they
 * differ from the chains.
 */
#pragma once
// A whole-album check for tests: reads an album file's bytes on its own (not through CAlbumFile) and lists
// what keeps it from reading whole: a broken chain or block, a page without its header or item lists, an
// item whose record is missing, a figure image without a name or a name without its image, a record that
// nothing lists. Every album test runs it on the albums it writes.

#include <QFile>
#include <QList>
#include <QMap>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtEndian>

#include <algorithm>

namespace AlbumCheck {

namespace Detail {

// Reads past the end give 0, so a missing or short record shows up as a wrong count or key and
// never as a read outside the buffer.
inline quint16 U16(const QByteArray& b, qsizetype at)
{
    return at + 2 <= b.size() ? qFromLittleEndian<quint16>(b.constData() + at) : 0;
}
inline quint32 U32(const QByteArray& b, qsizetype at)
{
    return at + 4 <= b.size() ? qFromLittleEndian<quint32>(b.constData() + at) : 0;
}
inline QString Hex(quint32 v)
{
    return QStringLiteral("0x%1").arg(v, 0, 16);
}
// Spreads a page number over the key bits: its low 8 bits stay, bits 8 to 11 move up to 14 to 17.
// Page 300 (0x12C) gives 0x402C, so its page header key is 0x402C1 and its item lists key 0x412C1.
inline quint32 PageBase(int page)
{
    return quint32((page & 0xFF) | ((page & 0xF00) << 6));
}
// Looks only at the opening signature of a JPEG or PNG; the picture is not decoded, so a cut-off
// image still passes.
inline bool IsPicture(const QByteArray& b)
{
    return b.startsWith("\xFF\xD8\xFF") || b.startsWith("\x89PNG\r\n\x1A\n");
}

} // namespace Detail

// Empty when the album reads whole.
inline QStringList Problems(const QString& path)
{
    using namespace Detail;
    QStringList out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot be read")};
    const QByteArray f = file.readAll();
    // The comparison ends at the text's closing zero, so the byte after the 16 characters must be
    // 0 and the rest of the 20 are not looked at.
    if (f.size() < 80 || qstrncmp(f.constData(), "[TOVIKALBUMFILE]", 20) != 0)
        return {QStringLiteral("no album header")};

    // The container: both chains, blocks inside the file, checksums, no block reached twice.
    QMap<quint32, QByteArray> records; // key -> data
    QList<quint32> order;
    // Shared by both walks, so a block that is reached from the record chain and again from the
    // free chain is reported, and a looping chain ends.
    QSet<quint32> seen;
    QList<QPair<quint32, quint32>> spans;
    const auto walk = [&](quint32 at, bool freeChain) {
        quint32 prev = 0;
        int n = 0;
        while (at != 0) {
            // The sum is made in 64 bits because an offset near the 32-bit limit would wrap and
            // pass as inside the file.
            if (seen.contains(at) || at < 80 || qint64(at) + 48 > f.size()) {
                out << QStringLiteral("chain link to %1 is outside or repeated").arg(at);
                return n;
            }
            seen.insert(at);
            const QByteArray h = f.mid(at, 48);
            // The checksum is the inverted 16-bit sum of the key and the scratch word, bytes 14 to
            // 21. With key 16 and scratch 0 the sum is 16 and the stored value must be 0xFFEF.
            quint32 sum = 0;
            for (int i = 14; i < 22; ++i)
                sum += quint8(h.at(i));
            if (U16(h, 46) != quint16(~sum & 0xFFFF)) {
                out << QStringLiteral("block at %1 has a wrong checksum").arg(at);
                return n;
            }
            const quint32 size = U32(h, 0), length = U32(h, 22), key = U32(h, 14);
            if (U32(h, 4) != prev)
                out << QStringLiteral("block at %1 links back to %2, not %3")
                           .arg(at)
                           .arg(U32(h, 4))
                           .arg(prev);
            if (qint64(at) + 48 + length > f.size())
                out << QStringLiteral("block at %1 runs past the end of the file").arg(at);
            const bool isFree = U16(h, 12) == 0xFFFF;
            if (isFree != freeChain)
                out << QStringLiteral("block at %1 is in the wrong chain").arg(at);
            // Takes the larger of the block size and the header plus data, so data that outgrows
            // its block counts as an overlap with the next one.
            spans.append({at, quint32(qMax<quint32>(size, 48 + length))});
            if (!freeChain) {
                if (records.contains(key))
                    out << QStringLiteral("key %1 is stored twice").arg(Hex(key));
                records.insert(key, f.mid(at + 48, length));
                order.append(key);
            }
            prev = at;
            at = U32(h, 8);
            ++n;
        }
        return n;
    };
    const int recordCount = walk(U32(f, 30), false);
    const int freeCount = walk(U32(f, 34), true);
    if (int(U32(f, 22)) != recordCount || int(U32(f, 26)) != freeCount)
        out << QStringLiteral("file header counts %1 records and %2 free blocks, the chains hold %3 and %4")
                   .arg(U32(f, 22))
                   .arg(U32(f, 26))
                   .arg(recordCount)
                   .arg(freeCount);
    // Once sorted by offset, comparing neighbours is enough: if any two blocks overlap, some
    // neighbouring pair does too. Blocks that merely touch are fine.
    std::sort(spans.begin(), spans.end());
    for (qsizetype i = 1; i < spans.size(); ++i)
        if (spans[i - 1].first + spans[i - 1].second > spans[i].first)
            out << QStringLiteral("blocks at %1 and %2 overlap").arg(spans[i - 1].first).arg(spans[i].first);

    // The album: header, name table, template, pages.
    QSet<quint32> listed{16, 96, 0x1001};
    const QByteArray header = records.value(16);
    if (header.size() < 1506)
        return out << QStringLiteral("album header record missing or short");
    if (records.contains(0x70))
        out << QStringLiteral("an unfinished page move is recorded");
    QMap<quint32, QString> names;
    if (!records.contains(96)) {
        out << QStringLiteral("image-name table missing");
    } else {
        const QByteArray t = records.value(96);
        const int n = U16(t, 0);
        // The table is a count, then that many 4-byte keys, then the zero-terminated names in the
        // same order. With 3 names the keys lie at 2, 6 and 10 and the text starts at 14.
        qsizetype at = 2 + qsizetype(n) * 4;
        for (int i = 0; i < n; ++i) {
            const qsizetype end = t.indexOf('\0', at);
            if (at > t.size() || end < 0) {
                out << QStringLiteral("image-name table is short");
                break;
            }
            names.insert(U32(t, 2 + i * 4), QString::fromLatin1(t.mid(at, end - at).toHex()));
            at = end + 1;
        }
    }
    QSet<quint32> usedImages;
    // Checks one item list record and returns the keys of its frames and texts. Figures have no
    // record of their own, so only their image keys are noted in usedImages. Two frames, one text
    // and one figure need exactly 64 + 124 + 119 + 62 = 369 bytes. Page 0 is the template: its
    // items must carry key 0 and none are returned, but its images still count as used.
    const auto readItems = [&](quint32 key, int page, const QString& where) {
        const QByteArray b = records.value(key);
        const int frames = U16(b, 10), texts = U16(b, 12), figures = U16(b, 14);
        if (b.size() != 64 + 62 * frames + 119 * texts + 62 * figures || U32(b, 0) != key ||
            (page > 0 && U16(b, 8) != page)) {
            out << QStringLiteral("%1: item lists do not match their counts or key").arg(where);
            return QList<quint32>();
        }
        QList<quint32> keys;
        for (int i = 0; i < frames; ++i)
            keys << U32(b, 64 + 62 * i);
        for (int i = 0; i < texts; ++i)
            keys << U32(b, 64 + 62 * frames + 119 * i);
        for (int i = 0; i < figures; ++i)
            usedImages.insert(U32(b, 64 + 62 * frames + 119 * texts + 62 * i));
        if (page == 0) {
            for (const quint32 k : std::as_const(keys))
                if (k != 0)
                    out << QStringLiteral("template item carries the key %1").arg(Hex(k));
            return QList<quint32>();
        }
        return keys;
    };
    if (records.contains(0x1001))
        readItems(0x1001, 0, QStringLiteral("template"));
    const int pages = int(U32(header, 52));
    // A page number has 12 bits in the keys, so page 4096 would get the keys of page 0. A stored
    // count too large for int turns negative and is refused here as well.
    if (pages < 0 || pages > 4095)
        return out << QStringLiteral("page count %1").arg(pages);
    qint64 photoTotal = 0, figureTotal = 0;
    for (int page = 1; page <= pages; ++page) {
        const QString where = QStringLiteral("page %1 of %2").arg(page).arg(pages);
        const quint32 infoKey = PageBase(page) << 4 | 1, itemsKey = PageBase(page) << 4 | 0x1001;
        // Listed before the records are checked, so a damaged page is not reported a second time
        // as records nothing lists.
        listed << infoKey << itemsKey;
        const QByteArray info = records.value(infoKey);
        if (info.size() < 75 || !records.contains(itemsKey)) {
            out << QStringLiteral("%1 has no page header or no item lists").arg(where);
            continue;
        }
        if (U32(info, 0) != infoKey || U16(info, 4) != page)
            out << QStringLiteral("%1: page header names another page").arg(where);
        photoTotal += U16(info, 6);
        figureTotal += U16(info, 10);
        const QByteArray items = records.value(itemsKey);
        if (U16(items, 14) != U16(info, 10))
            out << QStringLiteral("%1: page header counts %2 figures, the list holds %3")
                       .arg(where)
                       .arg(U16(info, 10))
                       .arg(U16(items, 14));
        int filled = 0;
        for (const quint32 key : readItems(itemsKey, page, where)) {
            listed << key;
            const quint32 kind = key & 0xF;
            // The mask keeps just the bits PageBase fills, shifted by 4; the kind, the bits
            // between and the top bit may differ from item to item.
            if ((key & 0x3C0FF0) != PageBase(page) << 4)
                out << QStringLiteral("%1: item %2 belongs to another page").arg(where, Hex(key));
            const QByteArray r = records.value(key);
            if (!records.contains(key)) {
                out << QStringLiteral("%1: item %2 has no record").arg(where, Hex(key));
            } else if (kind == 3) {
                if (r.size() != 156 || U32(r, 0) != key)
                    out << QStringLiteral("%1: text %2 is not a text record").arg(where, Hex(key));
            } else if (kind == 2 || kind == 6) {
                if (r.size() < 226 || U32(r, 0) != key || !IsPicture(r.mid(226)))
                    out << QStringLiteral("%1: frame %2 holds no picture record").arg(where, Hex(key));
                // A frame with the top bit set must hold a picture like the others but is left out
                // of the page's photo count.
                if (!(key & 0x80000000u))
                    ++filled;
            } else {
                out << QStringLiteral("%1: item %2 of unknown kind").arg(where, Hex(key));
            }
        }
        if (filled != U16(info, 6))
            out << QStringLiteral("%1: page header counts %2 photos, the frames hold %3")
                       .arg(where)
                       .arg(U16(info, 6))
                       .arg(filled);
    }
    // The totals are summed from the page headers, which were compared with the items page by page
    // above.
    if (photoTotal != U32(header, 56) || figureTotal != U32(header, 60))
        out << QStringLiteral("album header totals %1 photos and %2 figures, the pages hold %3 and %4")
                   .arg(U32(header, 56))
                   .arg(U32(header, 60))
                   .arg(photoTotal)
                   .arg(figureTotal);
    for (const quint32 key : std::as_const(usedImages)) {
        if (!records.contains(key))
            out << QStringLiteral("figure image %1 has no record").arg(Hex(key));
        else if (records.value(key).size() < 28 || !IsPicture(records.value(key).mid(28)))
            out << QStringLiteral("figure image %1 holds no picture").arg(Hex(key));
        if (!names.contains(key))
            out << QStringLiteral("figure image %1 has no name").arg(Hex(key));
    }
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (!records.contains(it.key()))
            out << QStringLiteral("image name for %1 has no image").arg(Hex(it.key()));
        else if (!usedImages.contains(it.key()))
            out << QStringLiteral("image %1 is used by no page").arg(Hex(it.key()));
        // Images become listed only through the name table, so a stored image without a name is
        // also reported by the loop below.
        listed << it.key();
    }
    for (const quint32 key : std::as_const(order))
        if (!listed.contains(key))
            out << QStringLiteral("record %1 is listed nowhere").arg(Hex(key));
    return out;
}

} // namespace AlbumCheck
