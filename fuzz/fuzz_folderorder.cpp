// The folder-order file: parse any bytes; a parsed number formats and parses back to itself.

#include "folderorderfile.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int order = FolderOrderFile::Parse(FuzzInput::Bytes(data, size));
    if (FolderOrderFile::Parse(FolderOrderFile::Format(order)) != order)
        __builtin_trap();
    return 0;
}
