// The delivery import's check of what a PHOTO.XML names: the records the reader takes from the bytes
// are planned against a medium's folders (levels, file and drawing names); nothing is copied.

#include "deliveryimport.h"
#include "deliveryxmlreader.h"
#include "fuzzinput.h"
#include "fuzzquiet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::QuietMessages();
    const QString path = FuzzInput::WriteFile(QStringLiteral("PHOTO.XML"), data, size);
    CDeliveryXmlReader reader;
    const DeliveryXmlContent read = reader.Read(path);
    if (read.error.IsSet())
        return 0;
    QStringList refused;
    const QList<CDeliveryImport::Item> items =
        CDeliveryImport::Plan(read.photos, reader.m_photoDir, reader.m_drawingDir, &refused);
    // Whatever the bytes, a planned file stays in its folder.
    for (const CDeliveryImport::Item& item : items) {
        if (!item.source.startsWith(reader.m_photoDir) || item.subFolder.contains(QStringLiteral("../")))
            __builtin_trap();
        for (const QString& drawing : item.drawings)
            if (!drawing.startsWith(reader.m_drawingDir))
                __builtin_trap();
    }
    return 0;
}
