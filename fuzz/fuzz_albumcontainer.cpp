// The record container under album files. Read-only: open, walk both chains, read every record whole and
// cut short, find every key; the file must stay byte for byte as it was. Writable (TOVIK_FUZZ_WRITABLE):
// the bytes from an undo file's magic on are an undo file left beside the container, which the open puts
// back; then the changes below inside an update that is rolled back must leave the file byte for byte as
// it was; then the same changes, a flush, and a read back.

#include "fuzzinput.h"
#include "fuzzquiet.h"
#include "qzlistfile.h"

#include <QFile>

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
    const QByteArray input = FuzzInput::Bytes(data, size);
    const qsizetype undoAt = input.indexOf(QByteArray("QZUNDO1\0", 8));
    QFile::remove(QZListFile::UndoPath(path));
    if (undoAt >= 0) {
        FuzzInput::WriteFile(QStringLiteral("fuzz.vlb"), data, size_t(undoAt));
        QFile undo(QZListFile::UndoPath(path));
        if (undo.open(QIODevice::WriteOnly))
            undo.write(input.mid(undoAt));
    }
    FuzzContainer file(album);
    if (!file.Open(path, false, false))
        return 0;
    ReadAll(file);
    const auto change = [&file] {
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
    };
    const QByteArray opened = FuzzInput::FileBytes(path);
    if (file.BeginUpdate()) {
        change();
        file.Flush();
        file.RollbackUpdate();
        if (FuzzInput::FileBytes(path) != opened)
            __builtin_trap(); // a rolled back update leaves the file as it was
    }
    change();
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
