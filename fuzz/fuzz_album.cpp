// Album documents. Read-only: open, then read every record by the kind its key says (photos, drawings,
// texts, shared images, page headers and item lists) and every page from 1 to the header's page count;
// the file must stay as it was. Writable (TOVIK_FUZZ_WRITABLE): opening also finishes an interrupted page
// change from the file's journal; then pages are deleted, inserted and written, and the album read again.

#include "albumfile.h"
#include "fuzzinput.h"
#include "fuzzquiet.h"

namespace {

void ReadRecordsByKind(CAlbumFile& album)
{
    for (int i = 0; i < album.GetCount(); ++i) {
        const quint32 key = album.GetEntry(i).key;
        switch (key & 0xF) {
        case AlbumKey::KindPhoto:
        case AlbumKey::KindDrawing: {
            AlbumPhotoRecord photo;
            (void)album.ReadPhoto(key, &photo);
            break;
        }
        case AlbumKey::KindText: {
            AlbumTextRecord text;
            (void)album.ReadText(key, &text);
            break;
        }
        case AlbumKey::KindFigure: {
            AlbumImageRecord image;
            (void)album.ReadImage(key, &image);
            break;
        }
        case AlbumKey::KindPageHeader: {
            // Page headers and item lists share the kind; both readers get each record.
            AlbumPageItems items;
            (void)album.ReadPageItems(key, &items, true);
            (void)album.ReadPageItems(key, &items, false);
            break;
        }
        default:
            break;
        }
    }
}

void ReadPages(CAlbumFile& album)
{
    // Enough pages to reach every page a small file can hold, without walking 4095 empty ones each time.
    const int pages = qMin(album.Header().pageCount, 64);
    for (int page = 0; page <= pages; ++page) {
        AlbumPageInfo info;
        (void)album.ReadPageInfo(page, &info, false);
        (void)album.ReadPageInfo(page, &info, true);
        AlbumPageItems items;
        if (album.ReadPageItems(AlbumKey::PageItemsKey(page), &items, true)) {
            for (const AlbumFrameItem& figure : std::as_const(items.figures)) {
                QString name;
                (void)album.GetImageName(figure.key, &name);
                (void)album.IsImageUsed(figure.key, page);
            }
        }
    }
    for (int i = 0; i < album.GetImageNameCount(); ++i)
        (void)album.NewImageKey();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::QuietMessages();
    const QString path = FuzzInput::WriteFile(QStringLiteral("fuzz.vlb"), data, size);
#ifdef TOVIK_FUZZ_WRITABLE
    CAlbumFile album;
    if (!album.Open(path, false, false))
        return 0;
    ReadRecordsByKind(album);
    ReadPages(album);
    if (album.Header().pageCount <= 64) {
        (void)album.DeletePage(1, true);
        (void)album.InsertPage(1);
        AlbumPageInfo info;
        info.page = 1;
        (void)album.WritePageInfo(&info, true, false);
    }
    album.Flush();
    ReadPages(album);
    album.Close();
#else
    const QByteArray before = FuzzInput::Bytes(data, size);
    {
        CAlbumFile album;
        if (album.Open(path, false, true)) {
            ReadRecordsByKind(album);
            ReadPages(album);
        }
        album.Close();
    }
    if (FuzzInput::FileBytes(path) != before)
        __builtin_trap(); // a reader never writes or deletes
#endif
    return 0;
}
