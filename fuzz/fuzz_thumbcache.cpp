// The thumbnail cache. Read-only: open, read every entry, find by name; the file must stay byte for
// byte as it was. Writable (TOVIK_FUZZ_WRITABLE): the same, then add, replace and delete entries.

#include "fuzzinput.h"
#include "qzimagelistfile.h"

#include <QImage>

namespace {

void ReadAll(QZImageListFile& cache)
{
    for (int i = 0; i < cache.GetCount(); ++i) {
        QZImageListFileInfo info;
        QImage image;
        QByteArray extra;
        (void)cache.ReadItem(i, &info, &image, &extra);
        (void)cache.FindItem(cache.GetRecord(i).name);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzInput::WriteFile(QStringLiteral("zorpmage.tmb"), data, size);
#ifdef TOVIK_FUZZ_WRITABLE
    QZImageListFile cache;
    if (!cache.Open(path, false, false))
        return 0;
    ReadAll(cache);
    QImage thumb(8, 6, QImage::Format_RGB32);
    thumb.fill(Qt::darkCyan);
    QZImageListFileInfo info;
    info.name = QStringLiteral("P0000001.JPG");
    info.fileSize = 1234;
    const int added = cache.Add(0, info, thumb, QByteArray("extra"));
    if (added >= 0)
        (void)cache.Replace(added, info, &thumb);
    if (cache.GetCount() > 1)
        (void)cache.Delete(cache.GetCount() - 1);
    ReadAll(cache);
    (void)cache.Flush();
    cache.Close();
#else
    const QByteArray before = FuzzInput::Bytes(data, size);
    {
        QZImageListFile cache;
        if (cache.Open(path, false, true))
            ReadAll(cache);
        cache.Close();
    }
    if (FuzzInput::FileBytes(path) != before || !QFile::exists(path))
        __builtin_trap(); // a reader never writes or deletes
#endif
    return 0;
}
