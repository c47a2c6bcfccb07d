// The record container under album files. Read-only: open, walk both chains, read every record whole and
// cut short, find every key; the file must stay byte for byte as it was. Writable (TOVIK_FUZZ_WRITABLE):
// the same, then insert, replace (in place and moved), re-key and delete records, flush, and read back.

#include "fuzzinput.h"
#include "fuzzquiet.h"
#include "qzlistfile.h"

namespace {

// Album files are containers with their own magic; both are accepted so album seeds reach the chains.
struct FuzzContainer : QZListFile
{
    explicit FuzzContainer(bool album)
    {
        if (album)
            SetMagic("[TOVIKALBUMFILE]", 256);
    }
};

void ReadAll(QZListFile& file)
{
    for (int i = 0; i < file.GetCount(); ++i) {
        QZListRecord record;
        if (file.ReadAt(i, &record, 0) && file.FindKey(record.key) < 0)
            __builtin_trap(); // a record read is found by its key
        (void)file.ReadAt(i, &record, 7);
        QZListBlockHeader header;
        (void)file.ReadBlock(i, &header, nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::QuietMessages();
    const bool album = size >= 16 && memcmp(data, "[TOVIKALBUMFILE]", 16) == 0;
    const QString path = FuzzInput::WriteFile(QStringLiteral("fuzz.vlb"), data, size);
#ifdef TOVIK_FUZZ_WRITABLE
    FuzzContainer file(album);
    if (!file.Open(path, false, false))
        return 0;
    ReadAll(file);
    const QByteArray small(12, 's');
    const QByteArray large(300, 'L');
    const int added = file.InsertAt(0, {0x7777, small});
    if (added >= 0) {
        (void)file.ReplaceAt(added, {0x7777, QByteArray(4, 't')});
        (void)file.ReplaceAt(added, {0x7777, large});
        (void)file.ChangeKey(0x7777, 0x7778, QByteArray("key"));
        (void)file.OverwriteAt(added, QByteArray("over"));
    }
    (void)file.InsertAt(file.GetCount(), {0x8888, large});
    if (file.GetCount() > 2)
        (void)file.DeleteAt(1);
    if (file.GetCount() > 0)
        (void)file.DeleteAt(file.GetCount() - 1);
    ReadAll(file);
    file.Flush();
    file.Close();
    FuzzContainer again(album);
    if (again.Open(path, false, true))
        ReadAll(again);
#else
    const QByteArray before = FuzzInput::Bytes(data, size);
    {
        FuzzContainer file(album);
        if (file.Open(path, false, true))
            ReadAll(file);
        file.Close();
    }
    if (FuzzInput::FileBytes(path) != before)
        __builtin_trap(); // a reader never writes or deletes
#endif
    return 0;
}
