// The album hand-over file as the album editor reads it: any bytes parse or are refused; every photo taken
// lies inside the project folder, and a list written back reads back the same.

#include "albumhandover.h"
#include "fuzzinput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString path = FuzzInput::WriteFile(QStringLiteral("~pa0001.tmp"), data, size);
    AlbumHandover::List read;
    AlbumHandover::Read(path, &read);

    AlbumHandover::List list;
    if (!AlbumHandover::Parse(FuzzInput::Bytes(data, size), &list))
        return 0;
    if (!list.projectFolder.startsWith(QLatin1Char('/')) || !list.projectFolder.endsWith(QLatin1Char('/')))
        __builtin_trap();
    for (const QString& photo : list.photos)
        if (!photo.startsWith(list.projectFolder) || photo.contains(QStringLiteral("/../")))
            __builtin_trap();
    QByteArray bytes;
    if (!AlbumHandover::Encode(list.projectFolder, list.photos, &bytes, nullptr))
        return 0;
    AlbumHandover::List again;
    if (!AlbumHandover::Parse(bytes, &again) || again.projectFolder != list.projectFolder ||
        again.photos != list.photos || again.skipped != 0)
        __builtin_trap();
    return 0;
}
