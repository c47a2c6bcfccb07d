// Scanner import through SANE's test backend: the device list, acquisition into numbered files in the
// work folder, the destination page's OK, Back and Cancel, the quality controls and the name checks.

#include "apppaths.h"
#include "dialogtest.h"
#include "importdestdlg.h"
#include "msgrecorder.h"
#include "pendingimports.h"
#include "photolibtree.h"
#include "projectstore.h"
#include "qznumedit.h"
#include "qzsliderctrl.h"
#include "sandbox.h"
#include "sanescanner.h"
#include "settings.h"
#include "twainimportdlg.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>
#include <QLineEdit>
#include <QSpinBox>
#include <functional>
#include <gtest/gtest.h>
#include <sane/sane.h>

namespace {

// SANE option names and the values to set before scanning; this one switches the test device from
// a single picture to its feeder.
const QMap<QString, QString> kFeeder{{QStringLiteral("source"), QStringLiteral("Automatic Document Feeder")}};

// The scanner dialog with the destination page answered by the test.
using TestTwainDlg = DialogTest::DrivenDestination<CTwainImportDlg>;

// Opens a new project for each test and skips the test where the backend is not installed.
class Scanner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DialogTest::InitProgram();
        // Must come before the probe, which would otherwise find no test device to list.
        TestSandbox::ConfigureSane(true);
        CSaneScanner probe;
        // Skipping in SetUp also keeps the test body from running, so a machine without the
        // library reports a skip and not a failure.
        if (probe.Devices().isEmpty())
            GTEST_SKIP() << "SANE's test backend (libsane1) is not installed";
        ASSERT_FALSE(DialogTest::OpenProject(QStringLiteral("工事S%1").arg(++s_count)).isEmpty());
        // The list is global and would still name the files of the test before.
        g_pendingImports.clear();
    }

    // Keeps the order of the input, so a result equal to the input means that all files exist, and
    // an empty one that none does.
    static QStringList Existing(const QStringList& files)
    {
        QStringList present;
        for (const QString& file : files)
            if (QFileInfo::exists(file))
                present.append(file);
        return present;
    }

    static int s_count;
};

int Scanner::s_count = 0;

} // namespace

// Acquire hands over one image per callback and returns how many were taken. A callback returns 1
// to go on; a negative value stops the scan and becomes the result.
TEST_F(Scanner, TestBackendGivesOnePictureOrEveryFeederPage)
{
    CSaneScanner scanner;
    const QList<CSaneScanner::Device> devices = scanner.Devices();
    ASSERT_EQ(devices.size(), 1);
    EXPECT_EQ(devices[0].name, QStringLiteral("test:0"));
    QList<QImage> images;
    const auto collect = [&](const QImage& image) {
        images.append(image);
        return 1;
    };
    EXPECT_EQ(scanner.Acquire(devices[0].name, collect), 1);
    ASSERT_EQ(images.size(), 1);
    EXPECT_EQ(images[0].format(), QImage::Format_RGB888);
    EXPECT_GT(images[0].width(), 20);
    EXPECT_GT(images[0].height(), 20);

    images.clear();
    EXPECT_EQ(scanner.Acquire(devices[0].name, collect, kFeeder), 10); // the test feeder holds ten pages
    EXPECT_EQ(images.size(), 10);

    // A callback that stops the acquisition passes its result on.
    int calls = 0;
    // Two pages are accepted and the third returns -5, so the other seven of the ten are never
    // handed over.
    EXPECT_EQ(scanner.Acquire(
                  devices[0].name, [&](const QImage&) { return ++calls == 3 ? -5 : 1; }, kFeeder),
              -5);
    EXPECT_EQ(calls, 3);
    // No such device exists, which gives -1 and a text in LastError.
    EXPECT_EQ(scanner.Acquire(QStringLiteral("test:9"), collect), -1);
    EXPECT_FALSE(scanner.LastError().isEmpty());
}

// OnNext scans into files first and then runs the destination page, whose result decides whether
// the files are kept. onPage stands in for the user and has to be set before OnNext is called.
TEST_F(Scanner, AcquisitionWritesNumberedFilesAndTheDestinationPageDecidesTheirFate)
{
    TestTwainDlg dlg;
    dlg.m_deviceOptions = kFeeder;
    dlg.m_szStartFolder = g_projectStore.GetFolder(true);
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.m_device->count(), 1);
    // The spaces around the name are trimmed, so the files start with scan and not with blanks.
    dlg.m_name->setText(QStringLiteral("  scan "));

    // Back: the files are deleted and the dialog stays.
    dlg.onPage = [](CImportDestDlg* page) {
        EXPECT_EQ(page->m_nSourceKind, CImportDestDlg::SourceScanner);
        // Ends the page without running it, leaving the code that OnNext reads as its answer.
        page->done(CImportDestDlg::IDBACK);
        return page->result();
    };
    dlg.OnNext();
    const QString work = AppPaths::WorkDir();
    QStringList expected;
    // The number is padded with zeros to four digits: 1 gives scan0001.jpg and 10 gives
    // scan0010.jpg.
    for (int n = 1; n <= 10; ++n)
        expected.append(work + QStringLiteral("scan%1.jpg").arg(n, 4, 10, QChar('0')));
    // After Back the list still names the ten files, although none of them is left on disk.
    EXPECT_EQ(g_pendingImports, expected);
    EXPECT_TRUE(Existing(expected).isEmpty());
    // The result is still 0, so the dialog has not ended and OnNext can be used again.
    EXPECT_EQ(dlg.result(), 0);

    // Cancel: deleted too, and the dialog ends.
    dlg.onPage = [](CImportDestDlg* page) {
        page->done(IDCANCEL);
        return page->result();
    };
    dlg.OnNext();
    EXPECT_TRUE(Existing(expected).isEmpty());
    EXPECT_EQ(dlg.result(), IDCANCEL);

    // OK: the files stay for the import, PNG this time.
    dlg.setResult(0);
    dlg.m_format->setCurrentIndex(CTwainImportDlg::FormatPng);
    dlg.onPage = [](CImportDestDlg* page) {
        // A destination is chosen before the import is confirmed, here the root of the managed
        // tree.
        page->m_managedTree->setCurrentItem(page->m_managedTree->RootItem());
        page->OnImport();
        return page->result();
    };
    dlg.OnNext();
    EXPECT_EQ(dlg.result(), IDOK);
    // One page for each of the three OnNext calls.
    EXPECT_EQ(dlg.pagesRun, 3);
    ASSERT_EQ(g_pendingImports.size(), 10);
    EXPECT_EQ(Existing(g_pendingImports), g_pendingImports);
    EXPECT_TRUE(g_pendingImports.first().endsWith(QStringLiteral("/scan0001.png")));
    // The reader looks at the content, so a JPEG merely named .png would not pass.
    EXPECT_EQ(QImageReader(g_pendingImports.first()).format(), QByteArray("png"));
    EXPECT_EQ(g_importDestUnsorted, 0);
}

TEST_F(Scanner, ReferenceDrawingModeEndsAsSoonAsTheScanIsSaved)
{
    TestTwainDlg dlg;
    // Set before OnInitDialog, which picks the window title by it.
    dlg.m_nRefDrawing = 1;
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("参考図取込"));
    dlg.m_name->setText(QStringLiteral("図面"));
    dlg.m_format->setCurrentIndex(CTwainImportDlg::FormatBmp);
    dlg.OnNext();
    EXPECT_EQ(dlg.result(), IDOK);
    // No destination is asked for in this mode: the dialog ends with OK and the file stays for the
    // caller. Without the feeder option there is a single picture, hence one file.
    EXPECT_EQ(dlg.pagesRun, 0);
    ASSERT_EQ(g_pendingImports, QStringList{AppPaths::WorkDir() + QStringLiteral("図面0001.bmp")});
    EXPECT_TRUE(QFileInfo::exists(g_pendingImports.first()));
}

TEST_F(Scanner, NamesAreCheckedBeforeAnythingIsScanned)
{
    TestTwainDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    CMsgRecorder recorder;
    // The blank name is trimmed to nothing and so counts as missing. The dot is refused like the
    // quote and the slash, so a name cannot bring its own extension.
    const struct
    {
        const char* name;
        const char* message;
    } cases[] = {
        {"   ", "保存するファイル名を入力して下さい。"},
        {"it's", "ライブラリ名には以下の文字は使用できません。"},
        {"a/b", "ライブラリ名には以下の文字は使用できません。"},
        {"scan.1", "ライブラリ名には以下の文字は使用できません。"},
    };
    // A marker entry: an acquisition would replace the list, so finding it unchanged at the end
    // shows that none was started.
    g_pendingImports = QStringList{QStringLiteral("/kept.jpg")};
    for (const auto& c : cases) {
        dlg.m_name->setText(QString::fromUtf8(c.name));
        dlg.OnNext();
        // Only the start is compared, so the rest of the message is left open.
        EXPECT_TRUE(recorder.LastText().startsWith(QString::fromUtf8(c.message))) << c.name;
        EXPECT_EQ(recorder.LastCaption(), QStringLiteral("写真取込"));
    }
    EXPECT_EQ(recorder.Count(), 4);
    EXPECT_EQ(dlg.pagesRun, 0);
    EXPECT_EQ(g_pendingImports, QStringList{QStringLiteral("/kept.jpg")});
}

TEST_F(Scanner, QualityControlsMoveTogetherAndFollowTheFormat)
{
    const struct
    {
        int position, factor;
    } factors[] = {{100, 2}, {0, 200}, {80, 41}, {50, 101}};
    // The pairs fit 201 - 2 * position, held between 2 and 200: 80 gives 41 and 50 gives 101,
    // while 100 would give 1 and is raised to 2, and 0 would give 201 and is lowered to 200.
    for (const auto& f : factors)
        EXPECT_EQ(CTwainImportDlg::QualityFactor(f.position), f.factor) << f.position;
    // The way back from a factor to a position: (201 - 41) / 2 is 80.
    EXPECT_EQ(CTwainImportDlg::SliderPosition(41), 80);
    EXPECT_EQ(CTwainImportDlg::PictureFileName(QStringLiteral("/w/scan"), 12, CTwainImportDlg::FormatJpeg),
              QStringLiteral("/w/scan0012.jpg"));

    // The setting holds the factor and not the position, so 41 has to appear as 80 in the
    // controls.
    g_appIni.Quarry = 41;
    TestTwainDlg dlg;
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.m_slider->value(), 80);
    EXPECT_EQ(dlg.m_spin->value(), 80);
    // A number above the range is limited, so the other two controls go to 100 and not to 150.
    dlg.m_qualityEdit->SetValue(150);
    EXPECT_EQ(dlg.m_slider->value(), 100);
    EXPECT_EQ(dlg.m_spin->value(), 100);
    // A change made in the spin box has to reach the other two as well.
    dlg.m_spin->setValue(30);
    EXPECT_EQ(dlg.m_slider->value(), 30);
    EXPECT_EQ(int(dlg.m_qualityEdit->GetValue()), 30);

    // PNG compresses without loss, so a quality setting has no meaning for it.
    dlg.m_format->setCurrentIndex(CTwainImportDlg::FormatPng);
    EXPECT_FALSE(dlg.m_slider->isEnabled());
    EXPECT_FALSE(dlg.m_qualityEdit->isEnabled());
    EXPECT_FALSE(dlg.m_spin->isEnabled());
    dlg.m_format->setCurrentIndex(CTwainImportDlg::FormatJpeg);
    EXPECT_TRUE(dlg.m_slider->isEnabled());

    // With this variable set, the picture of the dialog is also saved in that folder; otherwise
    // its size alone is compared.
    const QString out = qEnvironmentVariable("TOVIK_GALLERY_DIR");
    dlg.m_name->setText(QStringLiteral("scan"));
    const QImage image = dlg.grab().toImage();
    // Equal sizes assume a device pixel ratio of 1, since the image is measured in device pixels
    // and the dialog in logical ones.
    EXPECT_EQ(image.size(), dlg.size());
    if (!out.isEmpty())
        image.save(out + QStringLiteral("/scanner.png"));
}

// Stands outside the fixture, which would skip the test when no device is found. DoModal gives its
// one message and returns without anyone closing the dialog.
TEST(ScannerMissing, NoDeviceSaysSoAndCancels)
{
    DialogTest::InitProgram();
    TestSandbox::ConfigureSane(false);
    CMsgRecorder recorder;
    CTwainImportDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_EQ(recorder.LastText(),
              QStringLiteral("スキャナ・デジカメ(TWAIN・WIA機器)が接続されていません。"));
    // The configuration is shared by the whole process, so the test device is put back for later
    // tests.
    TestSandbox::ConfigureSane(true);
}

// Frames as a device might hand them over; the sizes are checked before any byte is read.
TEST(ScannerFrames, FramesThatDoNotFitTheirSizesAreRefused)
{
    using Frame = CSaneScanner::Frame;
    // The byte count is given apart from the line length, because the number of lines follows from
    // dividing the two; that lets a case describe data that is too short or badly sized.
    const auto frame = [](int format, int width, int bytesPerLine, int depth, int bytes) {
        Frame f;
        f.format = format;
        f.pixelsPerLine = width;
        f.bytesPerLine = bytesPerLine;
        f.depth = depth;
        f.data = QByteArray(bytes, char(0x80));
        return f;
    };
    // Each plane has 8 bytes in lines of 4, which makes two lines of four pixels.
    const Frame red = frame(SANE_FRAME_RED, 4, 4, 8, 8);
    const Frame green = frame(SANE_FRAME_GREEN, 4, 4, 8, 8);
    const Frame blue = frame(SANE_FRAME_BLUE, 4, 4, 8, 8);
    // Lines may be longer than their pixels need: three RGB pixels take 9 of 10 bytes, and 30
    // bytes make 3 lines. Nine line art pixels need 2 bytes, so 6 bytes make 3 lines. Ten bytes in
    // lines of 4 make 2 lines, and the last 2 bytes are dropped. Four RGB pixels need 12 bytes, so
    // a line of 4 is refused. Separate planes must be one each of red, green and blue with equal
    // width, line length and depth.
    const struct
    {
        const char* what;
        QList<Frame> frames;
        QSize size; // empty: refused
    } cases[] = {
        {"grey", {frame(SANE_FRAME_GRAY, 4, 4, 8, 8)}, {4, 2}},
        {"colour with padded lines", {frame(SANE_FRAME_RGB, 3, 10, 8, 30)}, {3, 3}},
        {"16-bit colour, odd line length", {frame(SANE_FRAME_RGB, 1, 7, 16, 14)}, {1, 2}},
        {"line art", {frame(SANE_FRAME_GRAY, 9, 2, 1, 6)}, {9, 3}},
        {"three passes", {red, green, blue}, {4, 2}},
        {"partial last line dropped", {frame(SANE_FRAME_GRAY, 4, 4, 8, 10)}, {4, 2}},
        {"no frame", {}, {}},
        {"colour line shorter than its pixels", {frame(SANE_FRAME_RGB, 4, 4, 8, 16)}, {}},
        {"16-bit line shorter than its pixels", {frame(SANE_FRAME_GRAY, 4, 4, 16, 16)}, {}},
        {"line art line too short", {frame(SANE_FRAME_GRAY, 9, 1, 1, 4)}, {}},
        {"no bytes per line", {frame(SANE_FRAME_GRAY, 4, 0, 8, 8)}, {}},
        {"negative bytes per line", {frame(SANE_FRAME_GRAY, 4, -4, 8, 8)}, {}},
        {"no pixels", {frame(SANE_FRAME_GRAY, 0, 4, 8, 8)}, {}},
        {"less than one line", {frame(SANE_FRAME_GRAY, 4, 4, 8, 3)}, {}},
        {"unknown depth", {frame(SANE_FRAME_GRAY, 4, 16, 12, 32)}, {}},
        {"unknown format", {frame(7, 4, 4, 8, 8)}, {}},
        {"blue missing", {red, green}, {}},
        {"red twice", {red, red, blue}, {}},
        {"one colour alone", {green}, {}},
        {"grey among passes", {red, frame(SANE_FRAME_GRAY, 4, 4, 8, 8), blue}, {}},
        {"planes of other widths", {red, frame(SANE_FRAME_GREEN, 2, 4, 8, 8), blue}, {}},
        {"planes of other line lengths", {red, frame(SANE_FRAME_GREEN, 4, 8, 8, 16), blue}, {}},
        {"planes of other depths", {red, frame(SANE_FRAME_GREEN, 4, 4, 1, 8), blue}, {}},
    };
    for (const auto& c : cases) {
        QString error;
        const QImage image = CSaneScanner::ImageFromFrames(c.frames, &error);
        // A refusal gives a null image and the same message whatever the cause; a success leaves
        // the error empty.
        if (c.size.isEmpty()) {
            EXPECT_TRUE(image.isNull()) << c.what;
            EXPECT_EQ(error, QStringLiteral("スキャナから受け取った画像のデータが正しくありません。"))
                << c.what;
        } else {
            EXPECT_EQ(image.size(), c.size) << c.what;
            EXPECT_TRUE(error.isEmpty()) << c.what;
        }
    }

    // A shorter blue plane limits the picture to the lines all three planes hold.
    QString error;
    // Blue has 4 bytes and so one line, while red and green have two; the picture is therefore 4
    // by 1.
    const QImage image =
        CSaneScanner::ImageFromFrames({red, green, frame(SANE_FRAME_BLUE, 4, 4, 8, 4)}, &error);
    EXPECT_EQ(image.size(), QSize(4, 1));
}
