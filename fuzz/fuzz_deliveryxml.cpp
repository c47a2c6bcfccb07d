// The delivery XML reader. PHOTO.XML alone, or (TOVIK_FUZZ_INDEX) INDEX_C.XML with a fixed, valid
// PHOTO/PHOTO.XML beside it.

#include "deliveryxmlreader.h"
#include "fuzzinput.h"

#include <QDir>
#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
#ifdef TOVIK_FUZZ_INDEX
    static const bool photoXml = [] {
        const QString folder = FuzzInput::Folder() + QStringLiteral("PHOTO/");
        QDir().mkpath(folder);
        QFile seed(QStringLiteral(TOVIK_FUZZ_PHOTO_XML));
        QFile out(folder + QStringLiteral("PHOTO.XML"));
        return seed.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly) &&
               out.write(seed.readAll()) > 0;
    }();
    (void)photoXml;
    const QString path = FuzzInput::WriteFile(QStringLiteral("INDEX_C.XML"), data, size);
#else
    const QString path = FuzzInput::WriteFile(QStringLiteral("PHOTO.XML"), data, size);
#endif
    CDeliveryXmlReader reader;
    const DeliveryXmlContent read = reader.Read(path);
    // A failed read names its file and leaves nothing half read; a good one counts what it holds.
    if (read.error.IsSet() && (read.error.file.isEmpty() || !read.photos.isEmpty()))
        __builtin_trap();
    if (!read.error.IsSet() && read.info.PhotoCount != read.photos.size())
        __builtin_trap();
    return 0;
}
