#include "blockchain.h"

#include "numbers.h"

#include <sys/file.h>

namespace BlockChain {

quint16 Checksum(const char* bytes, int length)
{
    return quint16(CalcChecksum(reinterpret_cast<const uchar*>(bytes), length) & 0xFFFF);
}

bool TryLockWriter(QFile& file)
{
    return ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
}

bool Walk(QFile& file, quint32 first, int headerSize, quint32 minOffset, QSet<quint32>& seen,
          const std::function<qint64(quint32 offset, const QByteArray& header)>& visit)
{
    const qint64 length = file.size();
    QSet<quint32> visited;
    quint32 offset = first;
    while (offset != 0) {
        if (offset < minOffset || qint64(offset) + headerSize > length || visited.contains(offset))
            return false;
        // Reaching a block an earlier chain listed is the trace of a change cut short (a block reused or
        // freed before every link was patched): this chain ends there.
        if (seen.contains(offset))
            return true;
        visited.insert(offset);
        seen.insert(offset);
        if (!file.seek(offset))
            return false;
        const QByteArray header = file.read(headerSize);
        if (header.size() < headerSize)
            return false;
        const qint64 next = visit(offset, header);
        if (next < 0)
            return false;
        offset = quint32(next);
    }
    return true;
}

} // namespace BlockChain
