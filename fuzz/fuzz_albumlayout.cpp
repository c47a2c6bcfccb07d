// Layout templates: read a template file, and parse its bytes as corner lists and colours.

#include "albumlayout.h"
#include "codec.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzInput::WriteFile(QStringLiteral("layout1.ini"), data, size);
    AlbumPageItems items;
    if (ReadLayoutFile(path, &items)) {
        if (items.frames.size() < items.frameCount || items.texts.size() != items.textCount)
            __builtin_trap(); // the counts describe the lists
    }
    const QString text =
        Sjis::Decode(reinterpret_cast<const char*>(data), qsizetype(qMin<size_t>(size, 4096)));
    std::array<QPoint, 4> corners{};
    (void)ParsePoints(text, &corners);
    (void)HexToInt(text);
    return 0;
}
