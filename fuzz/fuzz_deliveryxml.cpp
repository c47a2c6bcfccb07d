// The delivery XML reader. PHOTO.XML alone, or (TOVIK_FUZZ_INDEX) INDEX_C.XML with a fixed, valid
// PHOTO/PHOTO.XML beside it.

#include "deliveryxmlreader.h"
#include "fuzzinput.h"
#include "projectstore.h"

#include <QDir>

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
    CProjectStore store;
    CDeliveryXmlReader reader;
    (void)reader.ReadPhotoXml(&store, path);
    return 0;
}
