// The album viewer on any file: opened as the command line opens it, the cover built from the header, and
// the book turned through its first spreads and back, each spread painted.

#include "albumfile.h"
#include "albumviewdlg.h"
#include "albumviewstartup.h"
#include "fuzzinput.h"
#include "fuzzquiet.h"
#include "spreadrules.h"

#include <QApplication>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput::QuietMessages();
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "fuzz_albumview";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    (void)app;
    const QString path = FuzzInput::WriteFile(QStringLiteral("fuzz.vlb"), data, size);
    if (!OpenAlbumForViewing(path))
        return 0;
    (void)SpreadRules::CoverTexts(g_albumFile.Header());
    {
        CAlbumViewDlg dlg;
        dlg.resize(800, 600);
        dlg.OnInitDialog();
        for (int turn = 0; turn < 4; ++turn)
            dlg.OnCommand(ViewCmd::NextPage);
        dlg.OnCommand(ViewCmd::ZoomIn);
        dlg.ShowSpread(SpreadRules::PageCount(g_albumFile.Header()));
        dlg.OnCommand(ViewCmd::PrevPage);
        (void)dlg.grab();
    }
    g_albumFile.Close();
    return 0;
}
