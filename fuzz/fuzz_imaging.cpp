// Image files through the imaging layer. Header information and Exif fields; or (TOVIK_FUZZ_LOAD) the
// full load, a scaled thumbnail load and a load from memory.

#include "fuzzinput.h"
#include "imaging/imaging.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The imaging layer tells formats apart by their bytes; the name only has to look like a picture.
    const QString path = FuzzInput::WriteFile(QStringLiteral("fuzz.jpg"), data, size);
#ifdef TOVIK_FUZZ_LOAD
    KitBitmap full;
    (void)KitLoadFile(path, &full);
    KitBitmap thumb;
    (void)KitLoadFileScaled(path, &thumb, 96, 72);
    KitBitmap memory;
    (void)KitLoadMemory(FuzzInput::Bytes(data, size), &memory);
#else
    KitFileInfo info;
    (void)KitGetFileInfo(path, &info);
    KitComments comments;
    (void)KitReadComments(path, &comments);
#endif
    return 0;
}
