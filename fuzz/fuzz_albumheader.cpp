// The album header read on its own, as the album shelf lists a folder: it never writes, and whenever the
// full read-only open accepts a file, the header alone is found with the same bytes.

#include "albumfile.h"
#include "fuzzinput.h"
#include "fuzzquiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::QuietMessages();
    const QString path = FuzzInput::WriteFile(QStringLiteral("shelf.vlb"), data, size);
    const QByteArray before = FuzzInput::Bytes(data, size);
    AlbumHeader alone;
    const QZPeekResult peeked = CAlbumFile::ReadHeaderOnly(path, &alone);
    (void)QZListFile::PeekProblemText(peeked);
    {
        CAlbumFile album;
        if (album.Open(path, false, true)) {
            if (peeked != QZPeekResult::Found || alone.ToBytes() != album.Header().ToBytes())
                __builtin_trap();
        }
        album.Close();
    }
    if (FuzzInput::FileBytes(path) != before)
        __builtin_trap();
    return 0;
}
