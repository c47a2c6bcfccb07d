// Album pages on the page canvas: every page of a read-only album loaded as the editor shows it (sources
// kept, placeholders kept) and as printing reads it (placeholders left out), and rendered at page size.

#include "albumfile.h"
#include "fuzzinput.h"
#include "fuzzquiet.h"
#include "paintalbum.h"

#include <QApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::QuietMessages();
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_albumpage";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
    const QString path = FuzzInput::WriteFile(QStringLiteral("fuzz.vlb"), data, size);
    CAlbumFile album;
    if (!album.Open(path, false, true))
        return 0;
    CPaintAlbum canvas;
    const int pages = qMin(album.Header().pageCount, 8);
    for (int page = 0; page <= pages; ++page) {
        for (const BOOL skip : {0, 1}) {
            if (!canvas.LoadPage(&album, page, !skip, skip))
                continue;
            KitBitmap out;
            (void)canvas.MakeBitmap(&out, 1, -1);
        }
    }
    return 0;
}
