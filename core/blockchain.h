#pragma once
// Block chains inside one file, shared by the thumbnail cache and the album record container: both keep
// their entries in blocks linked into a used chain and a free chain, guard each block header with a
// checksum and allow one writer per file.

#include <QByteArray>
#include <QFile>
#include <QSet>
#include <QtEndian>
#include <QtGlobal>
#include <functional>

namespace BlockChain {

// Little-endian fields of file and block headers; the caller has checked that `at` lies inside `b`.
inline quint32 get32(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}
inline quint16 get16(const QByteArray& b, int at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}
inline void put32(QByteArray& b, int at, quint32 v)
{
    qToLittleEndian<quint32>(v, b.data() + at);
}
inline void put16(QByteArray& b, int at, quint16 v)
{
    qToLittleEndian<quint16>(v, b.data() + at);
}

// The low 16 bits of the bitwise NOT of the byte sum.
quint16 Checksum(const char* bytes, int length);

// Takes the advisory write lock of an open file without waiting; false when another writer holds it.
// Closing the file drops the lock.
bool TryLockWriter(QFile& file);

// Walks one chain from `first`. Each block's header (headerSize bytes) is handed to visit, which returns the
// block's next link, or -1 when the header is damaged. The walk ends (true) at a zero link or at a block
// already in `seen` from an earlier chain (a change cut short), and stops at damage (false): a header visit
// refuses, a block before minOffset or not wholly inside the file, or a loop. Every block visited is added
// to `seen`.
bool Walk(QFile& file, quint32 first, int headerSize, quint32 minOffset, QSet<quint32>& seen,
          const std::function<qint64(quint32 offset, const QByteArray& header)>& visit);

} // namespace BlockChain
