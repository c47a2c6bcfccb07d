// The album editor's window on a real album file: building, saving and showing pages, placing photos,
// page commands and closing.

#include "albumcheck.h"
#include "albumcommandids.h"
#include "albumdlg.h"
#include "albumeditortest.h"
#include "albumfile.h"
#include "albumfixture.h"
#include "albumlayout.h"
#include "albumphotopane.h"
#include "albumstartup.h"
#include "albumtextdlg.h"
#include "albumtextpane.h"
#include "apppaths.h"
#include "crefimagelist.h"
#include "dragdrop.h"
#include "fileimagelist.h"
#include "killedalbum.h"
#include "mainwndfixture.h"
#include "msgrecorder.h"
#include "paintalbum.h"
#include "photoimagelist.h"
#include "photolibtree.h"
#include "projectchooserdlg.h"
#include "projectstore.h"
#include "qstringprinter.h"
#include "sandbox.h"
#include "settings.h"
#include "textpanelsettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSlider>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QUrl>
#include <QtEndian>
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Two photo frames with a text frame each, one drawing frame; the second photo frame is turned.
const char* const kLayout = "[layout]\r\n"
                            "Name=TestLayout\r\n"
                            "Count=2\r\n"
                            "Point1=30,40, 330,40, 330,265, 30,265\r\n"
                            "Point2=30,300, 330,300, 330,525, 30,525\r\n"
                            "SankouPoint1=30,560, 330,560, 330,800, 30,800\r\n"
                            "FramePoint1=350,40, 550,40, 550,265, 350,265\r\n"
                            "FramePoint2=350,300, 550,300, 550,525, 350,525\r\n"
                            "FrameRound2=20\r\n"
                            "FrameColor=000000\r\n"
                            "FrameBackColor=F0FFFF\r\n"
                            "FontName=MS UI Gothic\r\n"
                            "FontSize=12\r\n";

// A file that cannot be opened reads as an empty array, the same as an empty file. Comparisons of
// two results therefore mean something only where the file is known to exist.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The blocks make the picture lopsided, so a turned or mirrored copy differs in its pixels. At 320
// x 240 the black one covers 106 x 120 from the top left corner and the yellow one 80 x 60 from
// (160, 120). The name is joined to the folder as it stands, so the folder must bring its own
// trailing separator.
QString writePhoto(const QString& folder, const QString& name, int w, int h, QRgb colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    QPainter p(&image);
    p.fillRect(0, 0, w / 3, h / 2, Qt::black);
    p.fillRect(w / 2, h / 2, w / 4, h / 4, Qt::yellow);
    // The painter has to be finished before the image under it is read for saving.
    p.end();
    const QString path = folder + name;
    image.save(path, "JPEG", 90);
    return path;
}

// The window works on the global g_albumFile, so the two live and end together: the file is opened
// and given its header before the window is built, and the window is destroyed before the file is
// closed. Tests that do either by hand keep to the same order.
class AlbumEditor : public ::testing::Test
{
protected:
    // The layout has to be on disk before the album is opened, because the new album's header
    // names it and the editor builds page 1 from it. The two settings are put in place afterwards;
    // they matter when photos are placed, and a derived fixture or a test may still change them
    // after this.
    void SetUp() override
    {
        ASSERT_TRUE(AlbumEditorTest::WriteUserLayout(QStringLiteral("layout40.ini"), kLayout));
        m_folder = TestSandbox::NewFolder(QStringLiteral("album"));
        m_path = m_folder + QStringLiteral("現場〜写真.vlb");
        openAlbum(true);
        g_appIni.AlbumText = QStringLiteral("0001011110010000000");
        g_appIni.Sankouzu = 0;
    }
    // Some tests close the album themselves, hence the question whether it is open. The final
    // check reads m_path, so a test that points m_path at another file has to put it back before
    // it ends.
    void TearDown() override
    {
        m_dlg.reset();
        if (g_albumFile.IsOpen())
            g_albumFile.Close();
        // Whatever a test did, the album it leaves reads whole.
        EXPECT_EQ(AlbumCheck::Problems(m_path), QStringList());
    }
    // With create set, the header must be filled before the editor opens, as the first page comes
    // from the layout it names. The assertion leaves this helper and not the test that called it,
    // so after a failed open m_dlg may still be empty.
    void openAlbum(bool create)
    {
        ASSERT_TRUE(g_albumFile.Open(m_path, create, 0));
        if (create)
            AlbumEditorTest::SetNewAlbumHeader(QStringLiteral("現場〜写真"), QStringLiteral("TestLayout"),
                                               640);
        m_dlg = AlbumEditorTest::OpenEditor();
    }
    // Saves nothing by itself: a test that wants its changes back calls SavePage or OnClose first.
    // Afterwards the window is a new one, and pointers into the old one, such as its canvas or an
    // object, are dead.
    void reopen()
    {
        m_dlg.reset();
        g_albumFile.Close();
        openAlbum(false);
    }
    // Asked for afresh at each use, since reopen() replaces the window and its canvas.
    CPaintAlbum* canvas() const { return m_dlg->Canvas(); }
    // Pages 1..pages, each with one photo of a colour of its own (files named prefix and the page), saved.
    void savePhotoPages(int pages, const QString& prefix)
    {
        // Going on to a new page saves the one being left, so just the last page needs the
        // SavePage after the loop. Page 2 with the prefix P becomes P0000002.JPG with a red part
        // of 120; page * 60 stays within a colour byte up to page 4.
        for (int page = 1; page <= pages; ++page) {
            if (page > 1)
                m_dlg->OnCommand(AlbumCmd::AppendPage);
            m_dlg->AddPhoto(writePhoto(m_folder,
                                       prefix + QStringLiteral("%1.JPG").arg(page, 7, 10, QLatin1Char('0')),
                                       320, 240, qRgb(page * 60, 80, 80)),
                            0);
        }
        ASSERT_TRUE(m_dlg->SavePage(pages, 1));
    }
    // The conversion gives both sides of a comparison the same pixel format. A failed drawing is
    // noted with EXPECT because ASSERT cannot be used in a function that returns a value.
    QImage render() const
    {
        KitBitmap out;
        EXPECT_TRUE(canvas()->MakeBitmap(&out, 1, -1));
        return out.Image().convertToFormat(QImage::Format_RGB32);
    }
    int countKind(quint32 kind, bool placeholders) const
    {
        // An object of the figure kind counts only if it is an image as well; for the other kinds
        // the object's own type is not looked at. The placeholders argument separates the layout's
        // empty frames from filled ones, so one call counts either the free or the used ones.
        int n = 0;
        for (const PaintObject& obj : canvas()->m_objects)
            if (AlbumObject::Kind(obj) == kind && AlbumObject::IsPlaceholder(obj) == placeholders &&
                (kind != AlbumKey::KindFigure || obj.nKind == PaintObject::kindImage))
                ++n;
        return n;
    }
    // Every photo record of the page, key -> stored bytes.
    QMap<quint32, QByteArray> photoRecords(int page) const
    {
        // Drawings are frames too, so a page with two photos and a drawing gives three entries. A
        // key whose record cannot be read is left out, and an unreadable page gives an empty map.
        // Two such maps would compare equal, which is why a test checks the size before it relies
        // on them.
        QMap<quint32, QByteArray> out;
        AlbumPageItems items;
        if (!g_albumFile.ReadPageItems(AlbumKey::PageItemsKey(page), &items, 0))
            return out;
        for (const AlbumFrameItem& f : std::as_const(items.frames)) {
            QZListRecord record;
            if (g_albumFile.ReadRecord(f.key, &record))
                out.insert(f.key, record.data);
        }
        return out;
    }
    // A page with every kind of object: two photos (one turned by the user), a drawing, a figure with
    // transparency, captions and a text of the user's.
    void composeFullPage()
    {
        // One picture is wide, one tall, so both have to be fitted to frames of 300 x 225. The
        // returned 0 and 1 show that the photos take the layout's photo frames in order.
        const QString a = writePhoto(m_folder, QStringLiteral("P0000001.JPG"), 800, 600, qRgb(200, 40, 40));
        const QString b = writePhoto(m_folder, QStringLiteral("P0000002.JPG"), 600, 800, qRgb(40, 200, 40));
        const QString d = writePhoto(m_folder, QStringLiteral("D0000001.JPG"), 500, 400, qRgb(40, 40, 200));
        ASSERT_EQ(m_dlg->AddPhoto(a, 0), 0);
        ASSERT_EQ(m_dlg->AddPhoto(b, 0), 1);
        ASSERT_GE(m_dlg->AddDrawingFile(d, 0, -1), 0);
        // The ellipse leaves the corners clear, so the alpha channel has to survive saving for the
        // page to look the same. The file is a PNG since JPEG stores no transparency.
        QImage figure(120, 80, QImage::Format_ARGB32);
        figure.fill(Qt::transparent);
        QPainter p(&figure);
        p.setBrush(Qt::magenta);
        p.drawEllipse(10, 10, 100, 60);
        p.end();
        const QString f = m_folder + QStringLiteral("mark.png");
        figure.save(f, "PNG");
        ASSERT_TRUE(m_dlg->AddFigure(f));
        // m_nSelected is an index into m_objects, and -1 means that nothing is selected.
        canvas()->m_nSelected = -1;
        AlbumTextItem style;
        style.fontName = QStringLiteral("MS UI Gothic");
        style.fontSize = 14;
        style.backColor = 0xC0FFFF;
        style.frameColor = 0x0000FF;
        style.textColor = 0x800000;
        style.round = 10;
        // No caption was written (the photos belong to no project): the text goes into the first free
        // text frame of the layout.
        ASSERT_EQ(m_dlg->SetFrameText(QStringLiteral("擁壁工〜床掘り\\C:\\n ￥500"), style,
                                      AlbumPage::MakeItemFont(style.fontName, 14, true, false, false)),
                  0);
        // The user turns the first photo a little and moves the figure.
        const int photo = canvas()->FindObjectByTag(int(AlbumKey::ItemKey(1, 1, AlbumKey::KindPhoto)));
        // The key is built without the placeholder flag, so it finds the frame only once a photo
        // lies in it; the empty frame had the same key with the flag.
        ASSERT_GE(photo, 0);
        PaintObject& obj = canvas()->m_objects[size_t(photo)];
        // The frame is copied because obj.rc is overwritten two lines on. The order matters:
        // PlaceImageInFrame sets the corners from the frame, and the new bounding rectangle is
        // then taken from those corners.
        const WinRect frame = obj.rc;
        obj.nAngle = CPaintOwner::PlaceImageInFrame(obj.pts, &frame, &obj.pDisplay, 1500, KitResize::Quality);
        CPaintOwner::CornersToRect(obj.pts, &obj.rc);
        // The object was changed directly, past the dialog, so the change has to be flagged by
        // hand. SavePage does not write a page that counts as unchanged.
        m_dlg->m_bModified = 1;
    }

    // Ends in a separator, as file names are appended to it directly.
    QString m_folder;
    // The album that TearDown checks.
    QString m_path;
    // Empty between closing one window and opening the next; some tests leave it empty to the end.
    std::unique_ptr<CAlbumDlg> m_dlg;
};

TEST_F(AlbumEditor, NewAlbumBuildsTheFirstPageFromItsLayout)
{
    EXPECT_EQ(m_dlg->CurrentPage(), 1);
    EXPECT_EQ(m_dlg->PageLabel(), QStringLiteral("1/1ページ"));
    // Frame numbers run on from the photos to the drawings, so after photo frames 1 and 2 the
    // drawing frame is 3. Text frames are counted on their own, from 1. The last argument sets the
    // placeholder flag, since nothing has been placed yet.
    const struct
    {
        quint32 key;
        int kind;
    } expected[] = {{AlbumKey::ItemKey(1, 1, AlbumKey::KindPhoto, true), PaintObject::kindImage},
                    {AlbumKey::ItemKey(1, 2, AlbumKey::KindPhoto, true), PaintObject::kindImage},
                    {AlbumKey::ItemKey(1, 3, AlbumKey::KindDrawing, true), PaintObject::kindImage},
                    {AlbumKey::ItemKey(1, 1, AlbumKey::KindText, true), PaintObject::kindText},
                    {AlbumKey::ItemKey(1, 2, AlbumKey::KindText, true), PaintObject::kindText}};
    // Five objects in all and five different keys found among them: together these show that the
    // page holds nothing beyond its layout.
    ASSERT_EQ(canvas()->m_objects.size(), std::size(expected));
    for (const auto& e : expected) {
        const int index = canvas()->FindObjectByTag(int(e.key));
        ASSERT_GE(index, 0) << std::hex << e.key;
        EXPECT_EQ(canvas()->m_objects[size_t(index)].nKind, e.kind);
    }
    // The new album's first page is stored at once with its empty frames, so the album never counts a
    // page it does not hold; unchanged, it is not written again.
    AlbumPageInfo info;
    ASSERT_TRUE(g_albumFile.ReadPageInfo(1, &info, 0));
    EXPECT_EQ(info.photoCount, 0);
    EXPECT_EQ(g_albumFile.Header().pageCount, 1);
    // The bytes are read from the disk, so pending writes must be out first. The same SavePage
    // that writes a changed page has to report success here and leave the file byte for byte
    // alone.
    g_albumFile.Flush();
    const QByteArray stored = fileBytes(m_path);
    EXPECT_TRUE(m_dlg->SavePage(1, 1));
    EXPECT_TRUE(fileBytes(m_path) == stored);
}

TEST_F(AlbumEditor, PageWithEveryObjectKindComesBackAsSaved)
{
    composeFullPage();
    // Drawn from memory, before anything has been through the file; the picture after reopening is
    // measured against it.
    const QImage before = render();
    ASSERT_TRUE(m_dlg->SavePage(1, 1));
    reopen();
    ASSERT_EQ(m_dlg->CurrentPage(), 1);
    EXPECT_EQ(countKind(AlbumKey::KindPhoto, false), 2);
    EXPECT_EQ(countKind(AlbumKey::KindDrawing, false), 1);
    // The layout has two text frames. The user's text fills the first, and the second must come
    // back as an empty frame and not be lost.
    EXPECT_EQ(countKind(AlbumKey::KindText, false), 1);
    EXPECT_EQ(countKind(AlbumKey::KindText, true), 1);
    EXPECT_EQ(countKind(AlbumKey::KindFigure, false), 1);
    AlbumPageInfo info;
    ASSERT_TRUE(g_albumFile.ReadPageInfo(1, &info, 0));
    // The photo count includes the drawing: two photos and one drawing make 3.
    EXPECT_EQ(info.photoCount, 3);
    EXPECT_EQ(info.textCount, 1);
    EXPECT_EQ(info.figureCount, 1);
    // Captions: the photo's file name is not among the chosen items; photos outside a project have none.
    bool userText = false;
    for (const PaintObject& obj : canvas()->m_objects)
        // 〜 is stored as the CP932 wave dash and read back in its full-width form.
        if (obj.nKind == PaintObject::kindText && obj.szText == QStringLiteral("擁壁工～床掘り\\C:\\n ￥500"))
            userText = true;
    EXPECT_TRUE(userText);
    // The turn belongs to the object on the page and not to the picture. The angle must be back
    // after loading, while the stored photo below is still upright.
    const int turned = canvas()->FindObjectByTag(int(AlbumKey::ItemKey(1, 1, AlbumKey::KindPhoto)));
    ASSERT_GE(turned, 0);
    EXPECT_NE(canvas()->m_objects[size_t(turned)].nAngle, 0);
    // The stored photo is the unturned source.
    AlbumPhotoRecord record;
    ASSERT_TRUE(g_albumFile.ReadPhoto(AlbumKey::ItemKey(1, 1, AlbumKey::KindPhoto), &record));
    // The 800 x 600 source was brought down to 640 x 480 for storing, in line with the 640 set in
    // the new album's header.
    EXPECT_EQ(record.image.Width(), 640);
    EXPECT_EQ(record.image.Height(), 480);
    EXPECT_EQ(record.fileName, QStringLiteral("P0000001.JPG"));
    // The pictures went through JPEG: the page looks the same up to the compression's noise.
    const QImage after = render();
    // Both pictures are read at the same coordinates below, so a difference in size has to end the
    // test here.
    ASSERT_EQ(after.size(), before.size());
    // Adds up the differences of all three colour channels. The sum needs 64 bits: three million
    // pixels at the full 765 each would already pass the range of an int.
    qint64 difference = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x) {
            const QRgb a = after.pixel(x, y), b = before.pixel(x, y);
            difference +=
                std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
        }
    // The mean difference of one channel value, on a scale of 0 to 255. If one value in a hundred
    // were off by 100 and the rest equal, the result would be 1.0 and still pass; a missing photo
    // would go far beyond that.
    EXPECT_LT(double(difference) / (after.width() * after.height() * 3), 2.0);
}

TEST_F(AlbumEditor, TenSaveAndLoadCyclesLeaveThePageIdentical)
{
    composeFullPage();
    ASSERT_TRUE(m_dlg->SavePage(1, 1));
    // The reference picture is taken after one trip through the file. That first trip changes
    // pixels through JPEG and turns the wave dash into its full-width form; from then on the page
    // must be exactly equal.
    reopen();
    const QImage first = render();
    const QMap<quint32, QByteArray> records = photoRecords(1);
    ASSERT_EQ(records.size(), 3); // two photos and the drawing
    for (int cycle = 0; cycle < 10; ++cycle) {
        m_dlg->m_bModified = 1; // a save as after any change elsewhere on the page
        ASSERT_TRUE(m_dlg->SavePage(1, 1)) << cycle;
        // Reading the page again in each round feeds the result of one save into the next, so even
        // a tiny loss per save would add up and show.
        reopen();
        ASSERT_EQ(render(), first) << "cycle " << cycle;
    }
    // Untouched pictures keep their stored bytes: nothing was encoded again.
    EXPECT_EQ(photoRecords(1), records);
}

// Photos waiting in m_pending fill the free frames of the current page, and each full page is
// followed by a new one. Five photos on pages of two frames come out as 2, 2 and 1.
TEST_F(AlbumEditor, PendingPhotosFlowIntoFreeFramesPageAfterPage)
{
    for (int i = 1; i <= 5; ++i)
        m_dlg->m_pending.append(writePhoto(m_folder,
                                           QStringLiteral("P%1.JPG").arg(i, 7, 10, QLatin1Char('0')), 400,
                                           300, qRgb(i * 40, 100, 100)));
    // A file that does not exist stands at the end of the list. It must take no frame and must not
    // stay in the list.
    m_dlg->m_pending.append(m_folder + QStringLiteral("missing.jpg"));
    m_dlg->PlacePendingPhotos();
    EXPECT_TRUE(m_dlg->m_pending.isEmpty());
    // Two frames a page: pages 1 and 2 are full and saved, page 3 holds the fifth photo.
    EXPECT_EQ(m_dlg->CurrentPage(), 3);
    EXPECT_EQ(g_albumFile.Header().pageCount, 3);
    EXPECT_EQ(countKind(AlbumKey::KindPhoto, false), 1);
    EXPECT_EQ(countKind(AlbumKey::KindPhoto, true), 1);
    // Closing succeeds here with no answer prepared for a question.
    EXPECT_TRUE(m_dlg->OnClose());
    reopen();
    // The editor comes back on the page it was closed on and not on page 1.
    EXPECT_EQ(m_dlg->CurrentPage(), 3);
    for (int page = 1; page <= 3; ++page) {
        AlbumPageInfo info;
        ASSERT_TRUE(g_albumFile.ReadPageInfo(page, &info, 0)) << page;
        EXPECT_EQ(info.photoCount, page < 3 ? 2 : 1) << page;
    }
    AlbumPhotoRecord record;
    // The fourth photo lies on page (4 - 1) / 2 + 1 = 2, in frame (4 - 1) % 2 + 1 = 2.
    ASSERT_TRUE(g_albumFile.ReadPhoto(AlbumKey::ItemKey(2, 2, AlbumKey::KindPhoto), &record));
    EXPECT_EQ(record.fileName, QStringLiteral("P0000004.JPG"));
}

// The label, the slider and the page count in the file's header are three views of the same state.
// The test walks one album through the commands, so each step starts from the page and count that
// the step before left behind.
TEST_F(AlbumEditor, PageCommandsKeepLabelSliderAndFileInStep)
{
    CMsgRecorder recorder;
    const QString photo = writePhoto(m_folder, QStringLiteral("P0000001.JPG"), 400, 300, qRgb(10, 10, 200));
    m_dlg->AddPhoto(photo, 0);
    m_dlg->OnCommand(AlbumCmd::AppendPage);
    EXPECT_EQ(m_dlg->PageLabel(), QStringLiteral("2/2ページ"));
    m_dlg->OnCommand(AlbumCmd::AppendPage);
    EXPECT_EQ(m_dlg->PageLabel(), QStringLiteral("3/3ページ"));
    m_dlg->OnCommand(AlbumCmd::FirstPage);
    EXPECT_EQ(m_dlg->PageLabel(), QStringLiteral("1/3ページ"));
    EXPECT_EQ(countKind(AlbumKey::KindPhoto, false), 1);
    // Insert before page 1: the photo's page moves to 2.
    m_dlg->OnCommand(AlbumCmd::InsertPage);
    EXPECT_EQ(m_dlg->PageLabel(), QStringLiteral("1/4ページ"));
    m_dlg->OnCommand(AlbumCmd::NextPage);
    EXPECT_EQ(m_dlg->CurrentPage(), 2);
    EXPECT_EQ(countKind(AlbumKey::KindPhoto, false), 1);
    auto* slider = m_dlg->findChild<QSlider*>(QStringLiteral("slider1021"));
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->maximum(), 4);
    EXPECT_EQ(slider->value(), 2);
    // The slider works in both directions: it follows the page commands, and moving it turns the
    // page.
    slider->setValue(4);
    EXPECT_EQ(m_dlg->CurrentPage(), 4);
    // Delete the page with the photo (after a No, which keeps it).
    m_dlg->OnCommand(AlbumCmd::FirstPage);
    m_dlg->OnCommand(AlbumCmd::NextPage);
    // The answers are used up in order, one for each question: the first delete is declined, the
    // second goes through.
    recorder.Answer({IDNO, IDYES});
    m_dlg->OnCommand(AlbumCmd::DeletePage);
    EXPECT_EQ(g_albumFile.Header().pageCount, 4);
    m_dlg->OnCommand(AlbumCmd::DeletePage);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("現在のページを削除しますか？"));
    EXPECT_EQ(g_albumFile.Header().pageCount, 3);
    // The number stays at 2 after the delete, as the page that was 3 has moved into the gap. Had
    // it turned to another page instead, the photo count below would not tell the difference, so
    // the label is checked as well.
    EXPECT_EQ(m_dlg->PageLabel(), QStringLiteral("2/3ページ"));
    EXPECT_EQ(slider->maximum(), 3);
    EXPECT_EQ(countKind(AlbumKey::KindPhoto, false), 0);
    // Previous on page 1 and next on the last page stay.
    m_dlg->OnCommand(AlbumCmd::FirstPage);
    m_dlg->OnCommand(AlbumCmd::PrevPage);
    EXPECT_EQ(m_dlg->CurrentPage(), 1);
    m_dlg->OnCommand(AlbumCmd::LastPage);
    m_dlg->OnCommand(AlbumCmd::NextPage);
    EXPECT_EQ(m_dlg->CurrentPage(), 3);
    // Deleting every page leaves a fresh page 1.
    recorder.Answer({IDYES, IDYES, IDYES});
    // The count goes 3, 2, 1, and the last delete replaces page 1 instead of leaving an album
    // without pages. Its two empty photo frames show that it was built from the layout again.
    for (int i = 0; i < 3; ++i)
        m_dlg->OnCommand(AlbumCmd::DeletePage);
    EXPECT_EQ(g_albumFile.Header().pageCount, 1);
    EXPECT_EQ(m_dlg->PageLabel(), QStringLiteral("1/1ページ"));
    EXPECT_EQ(countKind(AlbumKey::KindPhoto, true), 2);
}

TEST_F(AlbumEditor, ClosingAsksAndSavesOnlyOnYes)
{
    CMsgRecorder recorder;
    const QString photo = writePhoto(m_folder, QStringLiteral("P0000001.JPG"), 400, 300, qRgb(10, 10, 200));
    struct Case
    {
        int answer;
        bool closes;
        bool saved;
    };
    // The order of the cases matters. After Cancel the window is still open with its photo, and
    // the No case adds a second one to the same page. Both are then dropped, so the reopened page
    // has 0 photos, and the Yes case starts clean and stores exactly 1.
    for (const Case c : {Case{IDCANCEL, false, false}, Case{IDNO, true, false}, Case{IDYES, true, true}}) {
        m_dlg->AddPhoto(photo, 0);
        recorder.Clear();
        recorder.Answer(c.answer);
        EXPECT_EQ(m_dlg->OnClose(), c.closes) << c.answer;
        EXPECT_EQ(recorder.LastText(), QStringLiteral("アルバムが変更されています、保存しますか？"));
        if (!c.closes)
            continue;
        // The dialog's result tells its caller how it was closed: 1 after saving, 2 after
        // discarding.
        EXPECT_EQ(m_dlg->result(), c.saved ? 1 : 2);
        reopen();
        AlbumPageInfo info;
        ASSERT_TRUE(g_albumFile.ReadPageInfo(1, &info, 0)) << c.answer;
        EXPECT_EQ(info.photoCount, c.saved ? 1 : 0) << c.answer;
    }
    // Without changes nothing is asked.
    recorder.Clear();
    // The window was just reopened and nothing was placed in it, so it closes without a question.
    EXPECT_TRUE(m_dlg->OnClose());
    EXPECT_EQ(recorder.Count(), 0);
}

TEST_F(AlbumEditor, EmptiedTextBecomesAPlaceholderThatPrintingLeavesOut)
{
    canvas()->m_nSelected = -1;
    AlbumTextItem style;
    style.textColor = 0;
    style.backColor = PaintObject::kNoColour;
    style.frameColor = PaintObject::kNoColour;
    const int item =
        m_dlg->SetFrameText(QStringLiteral("仮"), style, AlbumPage::MakeItemFont(QString(), 12, 0, 0, 0));
    ASSERT_GE(item, 0);
    const int index = canvas()->FindObjectByTag(int(AlbumKey::ItemKey(1, 1, AlbumKey::KindText)));
    ASSERT_GE(index, 0);
    // Emptying the text does not remove the object. It becomes a free text frame again, found at
    // the same index.
    m_dlg->SetObjectText(index, QString());
    EXPECT_TRUE(AlbumObject::IsPlaceholder(canvas()->m_objects[size_t(index)]));
    ASSERT_TRUE(m_dlg->SavePage(1, 1));
    AlbumPageItems items;
    // The last argument decides about empty frames. With 1 they are left out, which gives no texts
    // here; with 0 both text frames of the layout are returned, the emptied one among them.
    ASSERT_TRUE(g_albumFile.ReadPageItems(AlbumKey::PageItemsKey(1), &items, 1));
    EXPECT_EQ(items.texts.size(), 0);
    ASSERT_TRUE(g_albumFile.ReadPageItems(AlbumKey::PageItemsKey(1), &items, 0));
    EXPECT_EQ(items.texts.size(), 2);
}

TEST_F(AlbumEditor, APageTakesNoSixtyFourthFrameOrText)
{
    CMsgRecorder recorder;
    const QString photo = writePhoto(m_folder, QStringLiteral("P0000001.JPG"), 64, 48, qRgb(10, 10, 200));
    // Two photo frames and a drawing frame from the layout, then new frames up to 63.
    for (int i = 0; i < 62; ++i)
        ASSERT_GE(m_dlg->AddPhoto(photo, 0), 0) << i;
    EXPECT_EQ(recorder.Count(), 0);
    // A refused photo returns -1 and gives one message, and the page stays as it was and can still
    // be saved.
    EXPECT_EQ(m_dlg->AddPhoto(photo, 0), -1);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("このページにはこれ以上配置できません。"));
    ASSERT_TRUE(m_dlg->SavePage(1, 1));
    AlbumPageItems items;
    ASSERT_TRUE(g_albumFile.ReadPageItems(AlbumKey::PageItemsKey(1), &items, 0));
    EXPECT_EQ(items.frames.size(), 63);
    // The drawing frame is still empty and carries the placeholder flag. Masking the flag out
    // compares the bare keys, so 63 different ones mean that no frame number was given out twice.
    QSet<quint32> keys;
    for (const AlbumFrameItem& f : std::as_const(items.frames))
        keys.insert(f.key & ~AlbumKey::Placeholder);
    EXPECT_EQ(keys.size(), 63);
}

TEST_F(AlbumEditor, AFigureLeavesTheNameTableWithItsLastPage)
{
    QImage picture(60, 40, QImage::Format_ARGB32);
    picture.fill(qRgba(0, 120, 0, 200));
    const QString figure = m_folder + QStringLiteral("凡例.png");
    ASSERT_TRUE(picture.save(figure, "PNG"));
    // Selects the page's figure as a click would and deletes it by command. An object of the
    // figure kind that is not an image is passed over, as in countKind. The assertion inside
    // leaves just this lambda.
    const auto removeFigure = [&] {
        canvas()->m_nSelected = -1;
        for (size_t i = 0; i < canvas()->m_objects.size(); ++i)
            if (AlbumObject::Kind(canvas()->m_objects[i]) == AlbumKey::KindFigure &&
                canvas()->m_objects[i].nKind == PaintObject::kindImage)
                canvas()->m_nSelected = int(i);
        ASSERT_GE(canvas()->m_nSelected, 0);
        m_dlg->OnCommand(AlbumCmd::DeleteObject);
    };
    // The same figure on pages 1 and 2 is one image with one name.
    ASSERT_TRUE(m_dlg->AddFigure(figure));
    // Leaving page 1 saves it, which enters the figure in the name table. The second page then
    // refers to the same entry, so the count stays at 1 after it has been saved too.
    m_dlg->OnCommand(AlbumCmd::AppendPage);
    ASSERT_TRUE(m_dlg->AddFigure(figure));
    m_dlg->OnCommand(AlbumCmd::FirstPage);
    EXPECT_EQ(g_albumFile.GetImageNameCount(), 1);
    // Gone from page 1 it stays for page 2; gone from page 2 too, its name goes with its image.
    const int names[] = {1, 0};
    // Round one removes the figure from page 1, and page 2 still needs the name. Round two removes
    // it from page 2, and the name goes. The NextPage at the end of the second round is on the
    // last page and stays there.
    for (const int left : names) {
        removeFigure();
        ASSERT_TRUE(m_dlg->SavePage(m_dlg->CurrentPage(), 1));
        EXPECT_EQ(g_albumFile.GetImageNameCount(), left);
        // FindImageName gives a negative number when the name is not in the table.
        EXPECT_EQ(g_albumFile.FindImageName(figure, nullptr) >= 0, left > 0);
        // The checker reads the file from disk, so what was written has to be flushed first.
        g_albumFile.Flush();
        EXPECT_EQ(AlbumCheck::Problems(m_path), QStringList());
        m_dlg->OnCommand(AlbumCmd::NextPage);
    }
    reopen();
    EXPECT_EQ(g_albumFile.GetImageNameCount(), 0);
}

// Appending a page has to save the current one first. When that fails, the editor must stay on the
// page, keep it marked as changed and say so, or the user's work would be gone without notice.
TEST_F(AlbumEditor, AFailedSaveIsReportedAndKeepsTheSavedPage)
{
    CMsgRecorder recorder;
    const QString photo = writePhoto(m_folder, QStringLiteral("P0000001.JPG"), 400, 300, qRgb(10, 10, 200));
    m_dlg->AddPhoto(photo, 0);
    ASSERT_TRUE(m_dlg->SavePage(1, 1));
    const QMap<quint32, QByteArray> saved = photoRecords(1);
    m_dlg.reset();
    g_albumFile.Close();
    ASSERT_TRUE(g_albumFile.Open(m_path, 0, 1)); // read-only: every write fails
    // The window is built directly on the album that was just opened read-only; openAlbum would
    // open it for writing.
    m_dlg = std::make_unique<CAlbumDlg>();
    m_dlg->OnInitDialog();
    m_dlg->AddPhoto(photo, 0);
    recorder.Clear();
    m_dlg->OnCommand(AlbumCmd::AppendPage);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("アルバムの保存に失敗しました。"));
    EXPECT_EQ(m_dlg->CurrentPage(), 1);
    EXPECT_TRUE(m_dlg->m_bModified);
    // The window goes without being asked to save. The album is then opened for writing again and
    // must still hold the bytes of the earlier save.
    m_dlg.reset();
    g_albumFile.Close();
    ASSERT_TRUE(g_albumFile.Open(m_path, 0, 0));
    EXPECT_EQ(photoRecords(1), saved);
}

// A photo of noise: its JPEG is large, whatever the quality.
QString writeNoisePhoto(const QString& folder, const QString& name)
{
    // The fixed seed gives the same noise on every run, so the size of the file, and with it
    // whether it fits into the room left on the disk, does not vary. Noise has no smooth areas for
    // JPEG to shorten.
    QImage image(640, 640, QImage::Format_RGB32);
    std::mt19937 random(7);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, random() & 0xFFFFFF);
    const QString path = folder + name;
    image.save(path, "JPEG", 95);
    return path;
}

TEST_F(AlbumEditor, APageSaveOntoAFullDiskLeavesTheAlbumAsItWas)
{
    // A small volume of its own (root only), filled up but for a little room.
    const QString volume = TestSandbox::NewFolder(QStringLiteral("volume"));
    // Nothing has been changed up to here, so a skipped test still leaves the album as TearDown
    // expects it.
    if (::mount("tmpfs", QFile::encodeName(volume).constData(), "tmpfs", 0, "size=3m") != 0)
        GTEST_SKIP() << "a small volume needs root";
    const QString photos = TestSandbox::NewFolder(QStringLiteral("photos"));
    // The album moves to the small volume for this test, and the fixture's own path is put back at
    // the end.
    const QString ownPath = m_path;
    m_dlg.reset();
    g_albumFile.Close();
    m_path = volume + QStringLiteral("/現場.vlb");
    openAlbum(true);
    m_dlg->AddPhoto(writePhoto(photos, QStringLiteral("P0000001.JPG"), 400, 300, qRgb(10, 10, 200)), 0);
    // Saves page 1 with its photo while there is still plenty of room. The cases below start from
    // this sound album of two pages.
    m_dlg->OnCommand(AlbumCmd::AppendPage);
    ASSERT_EQ(g_albumFile.Header().pageCount, 2);
    const QString filler = volume + QStringLiteral("/filler");
    // Writes blocks of 4096 bytes until one no longer fits, then cuts the file back by the wanted
    // room. 64 * 1024 bytes give back 16 such blocks; 0 leaves the disk full. An assertion here
    // leaves only the lambda, so the caller wraps the call to stop the test as well.
    const auto fillLeaving = [&](qint64 room) {
        QFile fill(filler);
        // Unbuffered, so that a write reports the full disk at once. With a buffer the loop would
        // go on filling memory after the disk had no room.
        ASSERT_TRUE(fill.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray chunk(4096, 'x');
        while (fill.write(chunk) == chunk.size()) {
        }
        // The bound keeps the size from going below zero when the filler is smaller than the room
        // asked for.
        fill.resize(std::max<qint64>(0, fill.size() - room));
    };

    CMsgRecorder recorder;
    const QString big = writeNoisePhoto(photos, QStringLiteral("P0000002.JPG"));
    // Each case reaches the save by another way: appending a page, turning back to the previous
    // one, and running out of frames. The middle one has no room at all, so it fails before the
    // album itself is touched.
    const struct
    {
        const char* what;
        qint64 room;
        std::function<void()> act;
    } cases[] = {
        {"append after a photo", 64 * 1024,
         [&] {
             m_dlg->AddPhoto(big, 0);
             m_dlg->OnCommand(AlbumCmd::AppendPage);
         }},
        {"no room for the undo file", 0,
         [&] {
             m_dlg->AddPhoto(big, 0);
             m_dlg->OnCommand(AlbumCmd::PrevPage);
         }},
        {"photos running onto a new page", 64 * 1024,
         [&] {
             // Three photos cannot fit into the two photo frames of a page, so placing them has to
             // save the current page and go on to a new one.
             for (int i = 0; i < 3; ++i)
                 m_dlg->m_pending.append(big);
             m_dlg->PlacePendingPhotos();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The comparison after the failure is byte for byte, so the reference must contain
        // everything written so far.
        g_albumFile.Flush();
        const QByteArray before = fileBytes(m_path);
        const int page = m_dlg->CurrentPage();
        ASSERT_NO_FATAL_FAILURE(fillLeaving(c.room));
        recorder.Clear();
        c.act();
        EXPECT_TRUE(recorder.LastText().startsWith(QStringLiteral("アルバムの保存に失敗しました。\n")))
            << recorder.LastText().toStdString();
        EXPECT_TRUE(recorder.LastText().contains(QStringLiteral("ディスクの空き容量が足りない")))
            << recorder.LastText().toStdString();
        // The page, its changed mark and the page count must be as before the attempt, also in the
        // case that was about to begin a third page.
        EXPECT_EQ(m_dlg->CurrentPage(), page);
        EXPECT_TRUE(m_dlg->m_bModified);
        EXPECT_EQ(g_albumFile.Header().pageCount, 2);
        g_albumFile.Flush();
        EXPECT_TRUE(fileBytes(m_path) == before);
        // An undo file left behind would be applied at the next opening, so a save that failed and
        // was taken back must not leave one.
        EXPECT_FALSE(QFile::exists(QZListFile::UndoPath(m_path)));
        // The filler goes before the page is shown again, since that is what gives the pending
        // save its room. The next case takes its reference bytes after this.
        QFile::remove(filler);
        // With room again the page is saved.
        m_dlg->ShowPage(page, nullptr, 0);
    }
    // The window and the album are closed before the volume under them is unmounted. The album is
    // checked here because TearDown looks at the fixture's own path, and this file is gone by
    // then.
    m_dlg.reset();
    g_albumFile.Close();
    EXPECT_EQ(AlbumCheck::Problems(m_path), QStringList());
    ::umount2(QFile::encodeName(volume).constData(), MNT_DETACH);
    m_path = ownPath;
}

namespace {

// The page's records as stored: items, then each record's bytes.
QList<QByteArray> pageRecords(CAlbumFile& album, int page)
{
    // The order follows the page's item list: the list itself, its frames, then its texts. A
    // record that cannot be read is entered as a word instead of being skipped, so a lost record
    // shows as a difference. An unreadable item list gives an empty result.
    QList<QByteArray> out;
    QZListRecord record;
    if (!album.ReadRecord(AlbumKey::PageItemsKey(page), &record))
        return out;
    out << record.data;
    AlbumPageItems items;
    album.ReadPageItems(AlbumKey::PageItemsKey(page), &items, 0);
    for (const AlbumFrameItem& f : std::as_const(items.frames))
        out << (album.ReadRecord(f.key, &record) ? record.data : QByteArray("missing"));
    for (const AlbumTextItem& t : std::as_const(items.texts))
        out << (album.ReadRecord(t.key, &record) ? record.data : QByteArray("missing"));
    return out;
}
} // namespace

// The same change is saved again and again in a child process that is killed at a later write each
// time. After reopening, the page must be wholly the old one if the child was killed, and wholly
// the new one if it got through.
TEST_F(AlbumEditor, APageSaveKilledAtAnyWriteLeavesTheOldOrTheNewPage)
{
    m_dlg->AddPhoto(writePhoto(m_folder, QStringLiteral("P0000001.JPG"), 400, 300, qRgb(10, 10, 200)), 0);
    ASSERT_TRUE(m_dlg->SavePage(1, 1));
    m_dlg.reset();
    g_albumFile.Close();
    // Each round starts from these bytes, so no round depends on what an earlier one left behind.
    const QByteArray original = fileBytes(m_path);
    QList<QByteArray> oldPage, newPage;
    {
        CAlbumFile album;
        ASSERT_TRUE(album.Open(m_path, 0, 1));
        oldPage = pageRecords(album, 1);
    }
    const QString second = writePhoto(m_folder, QStringLiteral("P0000002.JPG"), 300, 400, qRgb(200, 10, 10));
    // The second photo goes in, the first is turned and the caption text changes: records are added,
    // replaced and moved.
    bool finished = false;
    // Round 0 runs to its end and gives the page that counts as new. After it killAt goes 1, 2, 3
    // and so on until the save finishes before reaching that write. The bound of 400 keeps a save
    // that cannot finish from looping for ever.
    for (int killAt = 0; !finished && killAt < 400; killAt = killAt == 0 ? 1 : killAt + 1) {
        SCOPED_TRACE(killAt);
        {
            // The inner block closes the file before the album opens it.
            QFile out(m_path);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
            out.write(original);
        }
        KilledAlbum album;
        ASSERT_TRUE(album.Open(m_path, 0, 0));
        CAlbumDlg dlg;
        // Has to be set before OnInitDialog, so that the window loads from this album and not from
        // the global one.
        dlg.m_pAlbum = &album;
        dlg.OnInitDialog();
        dlg.AddPhoto(second, 0);
        // Set directly on the object. The photo and the text around it go through the dialog and
        // mark the page as changed.
        dlg.Canvas()->m_objects[0].nAngle = 1000;
        dlg.SetFrameText(QStringLiteral("床掘り〜完了"), AlbumTextItem(),
                         AlbumPage::MakeItemFont(QString(), 12, 0, 0, 0));
        // The child gets a copy of the open album and of the unsaved page. It does the saving
        // while the parent stays alive to look at the file afterwards.
        const pid_t child = fork();
        if (child == 0) {
            // Set in the child alone and just before the save, so writes made while opening and
            // composing are not counted.
            album.killAt = killAt;
            album.writes = 0;
            // _exit skips destructors and the test framework's own clean-up, which would otherwise
            // run a second time in the child on the shared file. Code 3 tells a save that reported
            // failure from one that was killed.
            _exit(dlg.SavePage(1, 1) ? 0 : 3);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child ended by a signal was killed during the save; one that exited normally wrote the
        // whole page.
        finished = !WIFSIGNALED(status);
        if (finished)
            EXPECT_EQ(WEXITSTATUS(status), 0);
        // The parent's album still has the state from before the child's writes, so it is let go
        // before the file is opened anew.
        album.Drop();
        CAlbumFile reopened;
        ASSERT_TRUE(reopened.Open(m_path, 0, 0)); // puts back what a killed save left
        const QList<QByteArray> now = pageRecords(reopened, 1);
        if (killAt == 0) {
            newPage = now;
            // Were the two pages equal, the checks in the later rounds could not tell old from
            // new.
            ASSERT_NE(newPage, oldPage);
            // Round 0 did end normally, but the loop must go on to the rounds that kill.
            finished = false;
        } else if (!finished) {
            EXPECT_TRUE(now == oldPage);
            // Closed first so that the whole file can be compared. After a killed save not just
            // the page but each byte of the album is back.
            reopened.Close();
            EXPECT_TRUE(fileBytes(m_path) == original);
        } else {
            EXPECT_TRUE(now == newPage);
        }
        if (reopened.IsOpen())
            reopened.Close();
        EXPECT_EQ(AlbumCheck::Problems(m_path), QStringList());
    }
    // Fails if the bound was reached before a save got through.
    EXPECT_TRUE(finished);
    // The window was closed at the start; this gives TearDown an open album again.
    openAlbum(false);
}

TEST_F(AlbumEditor, DamageIsNamedWithTheAlbumAndWhatCouldNotBeRead)
{
    ASSERT_NO_FATAL_FAILURE(savePhotoPages(3, QStringLiteral("P")));
    m_dlg.reset();
    g_albumFile.Close();
    const QString folder = TestSandbox::NewFolder(QStringLiteral("damage"));
    const QList<DamagedAlbum> damaged = WriteDamagedCopies(m_path, folder);
    ASSERT_EQ(damaged.size(), 3);
    for (const DamagedAlbum& d : damaged) {
        SCOPED_TRACE(d.what);
        const QByteArray before = fileBytes(d.path);
        CMsgRecorder messages;
        // Opening may already fail for some kinds of damage. The messages are checked either way,
        // so the reader is told in both cases. Otherwise the three pages are visited in turn,
        // which brings up the page that cannot be read.
        if (g_albumFile.Open(d.path, 0, 0)) {
            CAlbumDlg dlg;
            dlg.OnInitDialog();
            dlg.OnCommand(AlbumCmd::FirstPage);
            dlg.OnCommand(AlbumCmd::NextPage);
            dlg.OnCommand(AlbumCmd::NextPage);
            EXPECT_TRUE(dlg.OnClose());
        }
        g_albumFile.Close();
        QStringList texts;
        for (const MsgBoxRequest& m : messages.Messages())
            texts << m.text;
        ASSERT_FALSE(texts.isEmpty());
        // Messages are shown apart from the window, so the file name has to be in each of them to
        // tell which album is meant.
        for (const QString& text : std::as_const(texts))
            EXPECT_TRUE(text.contains(QFileInfo(d.path).fileName())) << text.toStdString();
        // The page that cannot be read is named; a cut chain is named as damage of the album.
        EXPECT_TRUE(texts.join(QLatin1Char('|')).contains(QStringLiteral("の2ページは破損")))
            << texts.join(QLatin1Char('|')).toStdString();
        // The page's message gives why on the line under it.
        for (const QString& text : std::as_const(texts))
            if (text.contains(QStringLiteral("の2ページは破損")))
                EXPECT_TRUE(text.contains(QStringLiteral("\n2ページの"))) << text.toStdString();
        // Looking at a damaged album and closing it must not write to it, or what could still be
        // recovered would change.
        EXPECT_TRUE(fileBytes(d.path) == before);
    }
    openAlbum(false);
}

TEST_F(AlbumEditor, APictureInAnotherFormatIsReportedOncePerOpenedAlbum)
{
    ASSERT_NO_FATAL_FAILURE(savePhotoPages(2, QStringLiteral("F")));
    QMap<quint32, QByteArray> photos = photoRecords(1);
    // The page number is part of the key, so the photos of the two pages do not overwrite each
    // other in the map.
    photos.insert(photoRecords(2));
    ASSERT_GE(photos.size(), 2);
    m_dlg.reset();
    g_albumFile.Close();
    const QString copy =
        TestSandbox::NewFolder(QStringLiteral("editorformat")) + QStringLiteral("古い形式.vlb");
    ASSERT_TRUE(QFile::copy(m_path, copy));
    {
        // The head of each record, AlbumPhotoRecord::Size bytes, is kept and just the picture
        // after it is replaced by data starting with the letters of a Windows bitmap. The record's
        // fields can still be read, and the picture's format is the one thing that fails.
        CAlbumFile album;
        ASSERT_TRUE(album.Open(copy, 0, 0));
        for (auto it = photos.begin(); it != photos.end(); ++it)
            ASSERT_TRUE(album.WriteRecord(it.key(), it.value().left(AlbumPhotoRecord::Size) +
                                                        QByteArray("BM") + QByteArray(60, '\0')));
        album.Close();
    }
    // Pages 1, 2 and 1 again show three such pictures, yet one message is expected. The second
    // round opens the album anew and expects the message again, so the reminder belongs to the
    // opened album and not to the program's run.
    for (int round = 0; round < 2; ++round) {
        CMsgRecorder messages;
        ASSERT_TRUE(g_albumFile.Open(copy, 0, 0));
        {
            // The inner block destroys the window before the album is closed.
            CAlbumDlg dlg;
            dlg.OnInitDialog();
            dlg.OnCommand(AlbumCmd::FirstPage);
            dlg.OnCommand(AlbumCmd::NextPage);
            dlg.OnCommand(AlbumCmd::FirstPage);
            EXPECT_TRUE(dlg.OnClose());
        }
        g_albumFile.Close();
        ASSERT_EQ(messages.Count(), 1) << round; // again for the next opening
        EXPECT_EQ(messages.LastText(),
                  QStringLiteral("アルバムの画像が対応していない形式で保存されているため、表示できません。"));
    }
    openAlbum(false);
}

TEST_F(AlbumEditor, ThePageMenuOpensAnywhereAndOnlyThePageTakesDroppedPhotos)
{
    MainWndFixture::InitProgram(); // the picture types a drop takes
    m_dlg->show();
    QApplication::processEvents();
    auto* tabs = m_dlg->findChild<QTabBar*>(QStringLiteral("tabs1001"));
    ASSERT_NE(tabs, nullptr);
    // A right click on the page, on the tabs or on a pane's button opens the page menu.
    for (QWidget* over : {static_cast<QWidget*>(canvas()), static_cast<QWidget*>(tabs),
                          m_dlg->PhotoPane()->findChild<QWidget*>(QStringLiteral("photoAdd"))}) {
        ASSERT_NE(over, nullptr);
        const QPoint at = over->rect().center();
        // The event position is relative to the widget it is sent to, and the global position is
        // where the menu is to open.
        QContextMenuEvent click(QContextMenuEvent::Mouse, at, over->mapToGlobal(at));
        QApplication::sendEvent(over, &click);
        EXPECT_TRUE(m_dlg->PageMenu()->isVisible()) << over->objectName().toStdString();
        // Hidden again so that the next widget has to open the menu itself.
        m_dlg->PageMenu()->hide();
    }
    // Photos dropped on the tabs are not placed; dropped on the page they are.
    const QString photo = writePhoto(m_folder, QStringLiteral("P0000001.JPG"), 400, 300, qRgb(10, 10, 200));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(photo)});
    // The first drop goes to the window at the place of the tabs, the second to the canvas. The
    // number is the photos on the page after the drop, so the first must leave it at 0.
    const struct
    {
        QWidget* receiver;
        QPoint at;
        int placed;
    } drops[] = {
        {m_dlg.get(), tabs->mapTo(m_dlg.get(), tabs->rect().center()), 0},
        {canvas(), canvas()->rect().center(), 1},
    };
    for (const auto& d : drops) {
        QDragEnterEvent enter(d.at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d.receiver, &enter);
        if (d.placed == 0)
            EXPECT_FALSE(enter.isAccepted());
        // The drop is sent even after the drag was refused, which the window system would not do.
        // The drop handler must therefore turn it down by itself and not rely on the earlier
        // refusal.
        QDropEvent drop(QPointF(d.at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(d.receiver, &drop);
        EXPECT_EQ(countKind(AlbumKey::KindPhoto, false), d.placed);
    }
    m_dlg->hide();
}

// The page places a copy of a dropped photo: a drag from a file manager that proposes a move (Shift) is
// answered with a copy, since its source would delete the original on a move; one that offers only a move
// is refused.
TEST_F(AlbumEditor, ADropIsAnsweredWithTheCopyThePageTakes)
{
    MainWndFixture::InitProgram();
    m_dlg->show();
    QApplication::processEvents();
    const QString photo = writePhoto(m_folder, QStringLiteral("P0000003.JPG"), 400, 300, qRgb(10, 200, 10));
    const std::unique_ptr<QMimeData> data = FileDragData({photo});
    // The canvas's own drops and those the window takes over the page.
    for (QWidget* receiver : {static_cast<QWidget*>(canvas()), static_cast<QWidget*>(m_dlg.get())}) {
        // Positions are in the receiver's own coordinates, so the middle of the canvas has to be
        // translated when the window gets the event.
        const QPoint at = receiver == canvas() ? canvas()->rect().center()
                                               : canvas()->mapTo(m_dlg.get(), canvas()->rect().center());
        for (const CopyDrop& c : CopyDrops()) {
            // A full page goes on to a new one.
            const auto placed = [this] {
                return std::pair(m_dlg->CurrentPage(), countKind(AlbumKey::KindPhoto, false));
            };
            const std::pair before = placed();
            const QList<Qt::DropAction> answers = DeliverDrag(receiver, at, *data, c.offered, c.keys);
            // The first and the last answer of the drag are both checked: the action shown to the
            // source while dragging must be the one it is given at the drop, because the source
            // acts on that one.
            EXPECT_EQ(answers.first(), c.answer) << int(c.offered) << " " << int(c.keys);
            EXPECT_EQ(answers.last(), c.answer) << int(c.offered) << " " << int(c.keys);
            EXPECT_EQ(placed() != before, c.answer != Qt::IgnoreAction)
                << int(c.offered) << " " << int(c.keys);
            // The same file serves all the drops, so it must still be there after each of them.
            EXPECT_TRUE(QFileInfo::exists(photo));
        }
    }
    m_dlg->hide();
}

TEST_F(AlbumEditor, TheTextPaneShowsEveryLabelWholeAtItsNarrowest)
{
    m_dlg->resize(m_dlg->minimumSize());
    m_dlg->show();
    auto* splitter = m_dlg->findChild<QSplitter*>(QStringLiteral("splitter1010"));
    ASSERT_NE(splitter, nullptr);
    // Asks for a left pane one pixel wide. The splitter does not go below the pane's own minimum,
    // so this gives the narrowest pane a user can drag to.
    splitter->setSizes({1, splitter->width()});
    auto* tabs = m_dlg->findChild<QTabBar*>(QStringLiteral("tabs1001"));
    ASSERT_NE(tabs, nullptr);
    tabs->setCurrentIndex(2);
    QApplication::processEvents();
    CAlbumTextPane* pane = m_dlg->TextPane();
    ASSERT_TRUE(pane->isVisible());
    const QRect inside = pane->rect();
    int seen = 0;
    for (QWidget* w : pane->findChildren<QWidget*>()) {
        // Hidden parts have no place of their own in the layout, and only labels and buttons have
        // text that could be cut off.
        if (!w->isVisible() || !(qobject_cast<QLabel*>(w) || qobject_cast<QAbstractButton*>(w)))
            continue;
        ++seen;
        const QRect at(w->mapTo(pane, QPoint(0, 0)), w->size());
        // Labels and buttons both have a text property, so it can be read by name without knowing
        // which of the two it is.
        const QString name = w->property("text").toString();
        // Narrower than its minimum hint, a label or button would cut its text. The next check
        // makes sure that it does not stick out of the pane either.
        EXPECT_GE(w->width(), w->minimumSizeHint().width()) << name.toStdString();
        EXPECT_TRUE(inside.contains(at)) << name.toStdString();
    }
    // Keeps the test from passing because nothing was visible to be measured.
    EXPECT_GE(seen, 8);
    m_dlg->hide();
}

// The album file tests read this album as the editor writes it.
TEST_F(AlbumEditor, TheEditorWritesTheSmallAlbumOfTheFileTests)
{
    // A fixed time for the photo files. The album is compared byte for byte at the end, so nothing
    // in it may depend on when the test runs.
    const QDateTime taken(QDate(2026, 4, 3), QTime(9, 30), Qt::UTC);
    const auto photo = [&](const char* name, int w, int h, QRgb colour) {
        const QString path = writePhoto(m_folder, QString::fromLatin1(name), w, h, colour);
        // The file has to be open for its time to be set, and it is set after the picture has been
        // written, since writing would change it again.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite) &&
                    file.setFileTime(taken, QFileDevice::FileModificationTime));
        return path;
    };
    ASSERT_EQ(m_dlg->AddPhoto(photo("P0000001.JPG", 320, 240, qRgb(200, 40, 40)), 0), 0);
    canvas()->m_nSelected = -1;
    AlbumTextItem style;
    style.backColor = 0xC0FFFF;
    style.frameColor = 0x0000FF;
    style.textColor = 0x800000;
    ASSERT_GE(m_dlg->SetFrameText(QStringLiteral("床掘り〜完了"), style,
                                  AlbumPage::MakeItemFont(QStringLiteral("MS UI Gothic"), 12, 1, 0, 0)),
              0);
    m_dlg->OnCommand(AlbumCmd::AppendPage);
    ASSERT_EQ(m_dlg->AddPhoto(photo("P0000002.JPG", 240, 320, qRgb(40, 40, 200)), 0), 0);
    CMsgRecorder recorder;
    recorder.Answer(IDYES);
    ASSERT_TRUE(m_dlg->OnClose());
    m_dlg.reset();
    g_albumFile.Close();
    // The album is checked before it may replace the stored one.
    ASSERT_EQ(AlbumCheck::Problems(m_path), QStringList());
    const QString golden = TestSandbox::SourceDir() + QStringLiteral("albumfile/tests/data/small.vlb");
    // With this variable set, the album just written becomes the new reference, and the comparison
    // below then holds of itself.
    if (qEnvironmentVariableIsSet("TOVIK_UPDATE_GOLDEN")) {
        QFile::remove(golden);
        ASSERT_TRUE(QFile::copy(m_path, golden));
    }
    // Compared as hex text so that a failure prints something readable.
    EXPECT_EQ(fileBytes(m_path).toHex(), fileBytes(golden).toHex());
    openAlbum(false);
}

TEST_F(AlbumEditor, TextPaneTypesUpToTheRecordWidthAndDressesTheFrame)
{
    CMsgRecorder recorder;
    CAlbumTextPane* pane = m_dlg->TextPane();
    // The byte width decides, not the processing panel's 100 characters.
    const struct
    {
        QString typed;
        qsizetype kept;
    } limits[] = {
        {QString(120, QLatin1Char('a')), 120},
        {QString(141, QLatin1Char('a')), 140},
        {QString(71, QChar(u'擁')), 70},
    };
    for (const auto& c : limits) {
        pane->SetText(QString());
        // The characters arrive one by one as key presses, so the limit has to act while typing
        // and not just on a finished text.
        for (const QChar ch : c.typed) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(pane->Edit(), &press);
        }
        EXPECT_EQ(pane->Text().size(), c.kept) << c.typed.size();
    }

    // 追加 puts the text with the panel's look into the first free text frame; the file keeps it.
    pane->SetText(QString());
    recorder.Clear();
    // An empty text is refused with a message and puts nothing on the page.
    EXPECT_FALSE(pane->OnAdd());
    EXPECT_EQ(recorder.LastText(), QStringLiteral("追加するテキストを入力して下さい。"));
    // Starts from the panel's present values and changes some, so the rest of the look stays
    // valid.
    TextPanelSettings look = pane->Values();
    look.fontSize = QStringLiteral("20");
    look.bold = true;
    look.backOn = false;
    look.borderOn = true;
    look.borderColor = 0x0000FF;
    look.fontColor = 0x008000;
    look.radius = 6;
    pane->SetValues(look);
    pane->SetText(QStringLiteral("擁壁工〜床掘り"));
    canvas()->m_nSelected = -1;
    ASSERT_TRUE(pane->OnAdd());
    ASSERT_TRUE(m_dlg->SavePage(1, 1));
    AlbumPageItems items;
    ASSERT_TRUE(g_albumFile.ReadPageItems(AlbumKey::PageItemsKey(1), &items, 1));
    // Empty frames are left out of this list, so the one text in it is the one just added, in text
    // frame 1.
    ASSERT_EQ(items.texts.size(), 1);
    const AlbumTextItem stored = items.texts.at(0);
    EXPECT_EQ(stored.textNumber, 1);
    EXPECT_EQ(stored.fontSize, 20);
    EXPECT_TRUE(stored.bold);
    // A background that is switched off is stored as the no-colour value, whatever colour the
    // panel still shows for it.
    EXPECT_EQ(stored.backColor, PaintObject::kNoColour);
    EXPECT_EQ(stored.frameColor, 0x0000FFu);
    EXPECT_EQ(stored.textColor, 0x008000u);
    EXPECT_EQ(stored.round, 6);
    AlbumTextRecord text;
    // The page's list holds the look; the text itself is in a record of its own under the same
    // key.
    ASSERT_TRUE(g_albumFile.ReadText(stored.key, &text));
    EXPECT_EQ(text.text, QStringLiteral("擁壁工～床掘り")); // the wave dash as Shift-JIS has it

    // Selecting a frame shows its look; a stored text longer than typing allows is shown whole.
    AlbumTextItem shown = stored;
    // A changed copy of the stored look that turns each switch around: background on, border off,
    // no rounding.
    shown.backColor = 0xC0FFFF;
    shown.frameColor = PaintObject::kNoColour;
    shown.round = 0;
    // Ten characters over what typing allows. The limit must not cut a text that comes from an
    // album.
    const QString longText = QString(150, QLatin1Char('b'));
    // The item still says size 20 and bold while the font is size 9 and italic. The panel is
    // expected to show 9, italic and not bold, so these three come from the font and the colours
    // and rounding from the item.
    pane->ShowTextObject(longText, shown, AlbumPage::MakeItemFont(QString(), 9, false, false, true));
    const TextPanelSettings seen = pane->Values();
    EXPECT_TRUE(seen.backOn);
    EXPECT_EQ(seen.backColor, 0xC0FFFFu);
    EXPECT_FALSE(seen.borderOn);
    EXPECT_EQ(seen.radius, 0);
    EXPECT_EQ(seen.fontSize, QStringLiteral("9"));
    EXPECT_TRUE(seen.italic);
    EXPECT_FALSE(seen.bold);
    EXPECT_EQ(pane->Text(), longText);

    // 変更 needs a selected text frame.
    canvas()->m_nSelected = -1;
    recorder.Clear();
    EXPECT_FALSE(pane->OnChange());
    EXPECT_EQ(recorder.LastText(), QStringLiteral("置き換えるテキストを選択して下さい。"));
}

TEST_F(AlbumEditor, ReferenceListClosesFromItsBarAndTheBarsComeBackWhereTheyWere)
{
    MainWndFixture::InitProgram(); // the settings store
    m_dlg->show();
    QApplication::processEvents();
    CAlbumPhotoPane* pane = m_dlg->PhotoPane();
    QSplitter* splitter = pane->Splitter();
    auto* close = pane->findChild<QAbstractButton*>(QStringLiteral("splitterClose1008"));
    ASSERT_NE(close, nullptr);
    // The button sits at the right end of the bar above the reference list.
    ASSERT_TRUE(close->isVisible());
    // A splitter's handle carries the index of the part that follows it, so handle 2 is the bar
    // above the third part, the reference list. Because the button sits on that bar, it disappears
    // together with the list.
    EXPECT_EQ(close->parentWidget(), splitter->handle(2));
    EXPECT_GT(close->mapTo(splitter, QPoint(0, 0)).x(), splitter->width() * 3 / 4);
    const QList<int> before = splitter->sizes();
    close->click();
    QApplication::processEvents();
    EXPECT_TRUE(pane->RefList()->isHidden());
    EXPECT_FALSE(close->isVisible());
    // The room of the closed list goes to the photo list above it. Opening the list again must
    // bring back the exact sizes from before.
    EXPECT_GT(splitter->sizes().at(1), before.at(1));
    pane->ToggleReferences(); // the 参考図表示 button
    QApplication::processEvents();
    EXPECT_FALSE(pane->RefList()->isHidden());
    EXPECT_EQ(splitter->sizes(), before);

    // The bars' places are kept for the next start.
    const QList<int> moved{before.at(0) + 30, before.at(1) - 50, before.at(2) + 20};
    // The changes add up to nothing, +30 - 50 + 20, so the sizes still fill the splitter and it
    // can take them over unaltered.
    splitter->setSizes(moved);
    m_dlg->m_bModified = 0; // nothing to ask
    m_dlg->close();
    // The bar's place is stored as the height of the part above it.
    EXPECT_EQ(g_regUser.GetInt(QStringLiteral("Default\\Album"), QStringLiteral("Tovik.Splitter1.top"), 0),
              quint32(moved.at(0)));
    reopen();
    m_dlg->show();
    QApplication::processEvents();
    // A second round of events handles what the first may have left behind before the sizes are
    // read.
    QApplication::processEvents();
    EXPECT_EQ(m_dlg->PhotoPane()->Splitter()->sizes(), moved);
    m_dlg->hide();
}

TEST_F(AlbumEditor, WindowIsLaidOut)
{
    const QString photo = writePhoto(m_folder, QStringLiteral("P0000001.JPG"), 800, 600, qRgb(200, 120, 40));
    m_dlg->AddPhoto(photo, 0);
    m_dlg->show();
    QApplication::processEvents();
    const QImage shot = m_dlg->grab().toImage();
    const QString out = TestSandbox::Root() + QStringLiteral("albumdlg.png");
    // The picture stays in the sandbox for looking at, with a copy in the named folder if the
    // variable is set.
    shot.save(out);
    if (qEnvironmentVariableIsSet("TOVIK_SHOT_DIR"))
        shot.save(qEnvironmentVariable("TOVIK_SHOT_DIR") + QStringLiteral("/albumdlg.png"));
    // The canvas takes most of the window right of the panes; the page in it is fitted.
    const QRect canvasRect(canvas()->mapTo(m_dlg.get(), QPoint(0, 0)), canvas()->size());
    EXPECT_GT(canvasRect.width(), m_dlg->width() / 2);
    EXPECT_GT(canvasRect.height(), m_dlg->height() * 2 / 3);
    EXPECT_EQ(canvas()->m_nViewMode, 2);
    auto* tabs = m_dlg->findChild<QTabBar*>(QStringLiteral("tabs1001"));
    ASSERT_NE(tabs, nullptr);
    EXPECT_LT(tabs->mapTo(m_dlg.get(), QPoint(0, 0)).x(), canvasRect.left());
    // The page is white where nothing lies on it, and the photo shows in its frame.
    WinRect page;
    // The page's rectangle is relative to the canvas, so the canvas's own place is added to get a
    // point in the picture of the whole window.
    canvas()->GetDisplayRect(&page);
    const QPoint topLeft = canvasRect.topLeft() + QPoint(page.left, page.top);
    // The two points are given in the layout's units and scaled to the page as shown, multiplying
    // first so that whole-number division loses little. (575, 290) lies right of the frames, which
    // end at 550, and between the rows that end at 265 and begin at 300.
    const QPoint blank = topLeft + QPoint(page.Width() * 575 / 580, page.Height() * 290 / 842);
    EXPECT_EQ(shot.pixel(blank), qRgb(255, 255, 255));
    // (300, 60) lies in the first photo frame, which runs from (30, 40) to (330, 265). That is 300
    // x 225, the same shape as the 800 x 600 photo, so the photo covers it fully.
    const QPoint inPhoto = topLeft + QPoint(page.Width() * 300 / 580, page.Height() * 60 / 842);
    EXPECT_NE(shot.pixel(inPhoto), qRgb(255, 255, 255));
    m_dlg->hide();
}

} // namespace

namespace {

// Key presses carrying the text, as an input method delivers committed characters.
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(widget, &press);
    }
}

TEST(AlbumTextLimit, FramesTakeOneHundredFortyShiftJisBytes)
{
    CMsgRecorder recorder;
    const struct
    {
        QString typed;
        QString kept;
        bool refusedCharacter;
    } cases[] = {
        {QString(141, QLatin1Char('a')), QString(140, QLatin1Char('a')), false},
        {QString(70, QChar(u'あ')), QString(70, QChar(u'あ')), false},
        {QString(70, QChar(u'あ')) + QLatin1Char('b'), QString(70, QChar(u'あ')), false},
        {QStringLiteral("工期〜3月"), QStringLiteral("工期〜3月"), false},
        {QStringLiteral("¥500"), QStringLiteral("500"), true},
    };
    for (const auto& c : cases) {
        // A new field for each case, so neither text nor limit carries over.
        QPlainTextEdit edit;
        LimitTextBytes(&edit, CAlbumTextDlg::MaxBytes);
        recorder.Clear();
        typeText(&edit, c.typed);
        EXPECT_EQ(edit.toPlainText(), c.kept) << c.typed.toStdString();
        EXPECT_EQ(recorder.Count() > 0, c.refusedCharacter) << c.typed.toStdString();
    }
}

} // namespace

namespace {

// Photos of a real project: captions from their records, several chosen at once, reference drawings.
class AlbumEditorProject : public AlbumEditor
{
protected:
    // The project has to be open before the base class opens the editor, whose photo pane shows
    // it. The caption setting comes after the base class, which would otherwise overwrite it. The
    // counter gives each test a project folder of its own.
    void SetUp() override
    {
        static int projects = 0;
        m_project = MainWndFixture::MakeProject(QStringLiteral("擁壁工事%1").arg(++projects));
        ASSERT_FALSE(m_project.isEmpty());
        ASSERT_TRUE(g_projectStore.Open(m_project, 1, 0));
        m_rows = MainWndFixture::AddPhotos(g_projectStore, {{"工区1", "床掘り状況", "施工状況写真", 800, 600},
                                                            {"工区1", "基礎砕石", "施工状況写真", 600, 800},
                                                            {"工区1", "型枠組立", "施工状況写真", 800, 600}});
        const QString drawing = MainWndFixture::WriteJpeg(TestSandbox::NewFolder(QStringLiteral("ref")),
                                                          QStringLiteral("図.jpg"), 300, 200);
        _PHOTOADD ref;
        // Just the first photo gets a reference drawing here; a test that needs more adds them
        // itself.
        ASSERT_GE(g_projectStore.AddReference(drawing, QStringLiteral("工区1"), m_rows.at(0), &ref), 0);
        AlbumEditor::SetUp();
        g_appIni.AlbumText = QStringLiteral("0001010000000000000"); // title and category
    }
    // The window works with the project store, so it is taken down before the store is closed.
    void TearDown() override
    {
        AlbumEditor::TearDown();
        g_projectStore.Close();
    }
    // i counts the photos in the order they were added in SetUp; m_rows turns it into the row of
    // the store. All of them lie in the same folder of the project.
    QString photoPath(int i) const
    {
        return m_project + QStringLiteral("工区1/") + g_projectStore.Photos().at(m_rows.at(i)).FileName;
    }
    // The answer for a missing frame is a text of its own, so that it cannot be taken for a frame
    // with an empty caption.
    QString textOfFrame(int number) const
    {
        for (const PaintObject& obj : canvas()->m_objects)
            if (obj.nKind == PaintObject::kindText && CPaintAlbum::TextItemOf(obj).textNumber == number)
                return obj.szText;
        return QStringLiteral("(none)");
    }

    QString m_project;
    QList<int> m_rows;
};

TEST_F(AlbumEditorProject, CaptionsFollowTheRecordsAndGoBesideTheirFrames)
{
    // The photos are added in the reverse of their order in the project, so a caption taken by row
    // number instead of by photo would land beside the wrong frame.
    ASSERT_EQ(m_dlg->AddPhoto(photoPath(1), 0), 0);
    ASSERT_EQ(m_dlg->AddPhoto(photoPath(0), 0), 1);
    EXPECT_EQ(textOfFrame(1), QStringLiteral("基礎砕石\r\n施工状況写真\r\n"));
    EXPECT_EQ(textOfFrame(2), QStringLiteral("床掘り状況\r\n施工状況写真\r\n"));
    ASSERT_TRUE(m_dlg->SavePage(1, 1));
    AlbumPhotoRecord record;
    ASSERT_TRUE(g_albumFile.ReadPhoto(AlbumKey::ItemKey(1, 2, AlbumKey::KindPhoto), &record));
    EXPECT_EQ(record.title, QStringLiteral("床掘り状況"));
    AlbumTextRecord text;
    // The same caption must be found in the file, in the text record whose number matches the
    // photo's frame.
    ASSERT_TRUE(g_albumFile.ReadText(AlbumKey::ItemKey(1, 1, AlbumKey::KindText), &text));
    EXPECT_EQ(text.text, QStringLiteral("基礎砕石\r\n施工状況写真\r\n"));
}

TEST_F(AlbumEditorProject, WithTheDrawingOptionAPhotoBringsItsDrawing)
{
    g_appIni.Sankouzu = 1;
    ASSERT_EQ(m_dlg->AddPhoto(photoPath(0), 0), 0);
    EXPECT_EQ(countKind(AlbumKey::KindDrawing, false), 1);
    EXPECT_EQ(countKind(AlbumKey::KindDrawing, true), 0);
    // The drawing has gone into the layout's drawing frame, number 3 after the two photo frames,
    // and no free one is left.
    const int drawing = canvas()->FindObjectByTag(int(AlbumKey::ItemKey(1, 3, AlbumKey::KindDrawing)));
    ASSERT_GE(drawing, 0);
    AlbumPhotoRecord record;
    // The page is not saved yet; the object carries its record in memory in the same byte form as
    // in the file.
    ASSERT_TRUE(record.FromBytes(canvas()->m_objects[size_t(drawing)].pOwnerData.toByteArray()));
    EXPECT_TRUE(record.fileName.startsWith(QLatin1Char('D'))) << record.fileName.toStdString();
}

TEST_F(AlbumEditorProject, DrawingsTakeFreePhotoFramesOfTheSamePage)
{
    // Every photo has a drawing; the shipped layout of three photo frames has no drawing frame.
    for (int i = 1; i < 3; ++i) {
        const QString drawing = MainWndFixture::WriteJpeg(TestSandbox::NewFolder(QStringLiteral("ref")),
                                                          QStringLiteral("図%1.jpg").arg(i), 300, 200);
        _PHOTOADD ref;
        ASSERT_GE(g_projectStore.AddReference(drawing, QStringLiteral("工区1"), m_rows.at(i), &ref), 0);
    }
    QString threeFrames;
    for (const LayoutTemplate& t : ListLayoutTemplates()) {
        AlbumPageItems items;
        // frameCount counts the photo frames and the list has all frames, so 3 of each means that
        // there is no drawing frame. The folder test keeps the layout written by the fixture out
        // of the search.
        if (t.path.startsWith(AlbumLayout::ProgramFolder()) && ReadLayoutFile(t.path, &items) &&
            items.frameCount == 3 && items.frames.size() == 3) {
            threeFrames = t.name;
            break;
        }
    }
    ASSERT_FALSE(threeFrames.isEmpty());
    g_albumFile.EditHeader().layoutName = threeFrames;
    // The header has just been given another layout, and page 1 still has the old one's frames, so
    // it is built again.
    ASSERT_TRUE(m_dlg->BuildPage(1, nullptr));
    g_appIni.Sankouzu = 1;
    for (int i = 0; i < 3; ++i)
        m_dlg->m_pending.append(photoPath(i));
    // Each photo is followed by its drawing, six pictures in three frames a page. P1, D1 and P2
    // fill page 1; D2, P3 and D3 go to page 2.
    m_dlg->PlacePendingPhotos();
    ASSERT_TRUE(m_dlg->OnClose());
    reopen();
    // Photo, its drawing, photo; then the drawing that no longer fitted, photo, drawing.
    ASSERT_EQ(g_albumFile.Header().pageCount, 2);
    const QString expected[] = {QStringLiteral("PDP"), QStringLiteral("DPD")};
    for (int page = 1; page <= 2; ++page) {
        AlbumPageItems items;
        ASSERT_TRUE(g_albumFile.ReadPageItems(AlbumKey::PageItemsKey(page), &items, 1)) << page;
        QString kinds;
        for (const AlbumFrameItem& f : std::as_const(items.frames)) {
            AlbumPhotoRecord record;
            ASSERT_TRUE(g_albumFile.ReadPhoto(f.key, &record)) << page;
            // The first letter of the stored file name tells a photo, P, from a drawing, D.
            kinds += record.fileName.left(1).toUpper();
        }
        EXPECT_EQ(kinds, expected[page - 1]) << page;
    }
}

TEST_F(AlbumEditorProject, PhotoPaneAddsTheChosenPhotos)
{
    CAlbumPhotoPane* pane = m_dlg->PhotoPane();
    CPhotoLibTree* tree = pane->Tree();
    ASSERT_NE(tree->RootItem(), nullptr);
    // Choosing the folder in the tree fills the photo list beside it.
    tree->setCurrentItem(tree->FindItemByPath(tree->RootItem(), QStringLiteral("工区1/")));
    CPhotoImageList* list = pane->PhotoList();
    ASSERT_EQ(list->GetItemCount(), 3);
    // One chosen photo: just that one.
    list->SetCurSel(0, 1);
    pane->OnAdd();
    EXPECT_EQ(countKind(AlbumKey::KindPhoto, false), 1);
    // All three: into free frames, a new page when the frames run out.
    list->SelectAll(1, 1);
    // Page 1 has one free frame left. Of the three photos one goes there and two go to page 2,
    // where the count of 2 is taken.
    pane->OnAdd();
    EXPECT_EQ(m_dlg->CurrentPage(), 2);
    EXPECT_EQ(g_albumFile.Header().pageCount, 2);
    EXPECT_EQ(countKind(AlbumKey::KindPhoto, false), 2);
    // Replacing needs a photo frame chosen on the page.
    CMsgRecorder recorder;
    canvas()->m_nSelected = -1;
    pane->OnReplace();
    EXPECT_EQ(recorder.LastText(), QStringLiteral("置き換える写真を選択して下さい。"));
}

TEST_F(AlbumEditorProject, EnterAfterAnAddAddsNothingMore)
{
    m_dlg->show();
    // Without an active window no widget has the focus, and the key presses below would have no
    // receiver.
    QApplication::setActiveWindow(m_dlg.get());
    QApplication::processEvents();
    CAlbumPhotoPane* photos = m_dlg->PhotoPane();
    CPhotoLibTree* tree = photos->Tree();
    tree->setCurrentItem(tree->FindItemByPath(tree->RootItem(), QStringLiteral("工区1/")));
    // The photo and the text are chosen beforehand, so that each add button has something to add
    // when its turn comes.
    photos->PhotoList()->SetCurSel(0, 1);
    m_dlg->TextPane()->SetText(QStringLiteral("床掘り"));
    const struct
    {
        int tab;
        QWidget* pane;
        const char* button;
        int kind;
    } adds[] = {
        {0, photos, "photoAdd", PaintObject::kindImage},
        {2, m_dlg->TextPane(), "textAdd", PaintObject::kindText},
    };
    auto* tabs = m_dlg->findChild<QTabBar*>(QStringLiteral("tabs1001"));
    ASSERT_NE(tabs, nullptr);
    for (const auto& a : adds) {
        tabs->setCurrentIndex(a.tab);
        QApplication::processEvents();
        auto* button = a.pane->findChild<QAbstractButton*>(QLatin1String(a.button));
        ASSERT_NE(button, nullptr) << a.button;
        canvas()->m_nSelected = -1;
        // click() does not move the focus as a real mouse click can, so the button gets it first.
        // That is the state in which Enter could press the button again.
        button->setFocus();
        // Counts filled objects of the kind the button adds. The caption that comes with a photo
        // is of another kind and does not disturb the count.
        const auto filled = [&] {
            int n = 0;
            for (const PaintObject& obj : canvas()->m_objects)
                n += obj.nKind == a.kind && !AlbumObject::IsPlaceholder(obj);
            return n;
        };
        const int before = filled();
        button->click();
        QApplication::processEvents();
        EXPECT_EQ(filled(), before + 1) << a.button;
        for (int i = 0; i < 3; ++i) {
            // Asked again for each press, since handling one Enter may move the focus to another
            // widget.
            QWidget* focus = QApplication::focusWidget();
            ASSERT_NE(focus, nullptr) << a.button;
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(focus, &enter);
            QApplication::processEvents();
        }
        EXPECT_EQ(filled(), before + 1) << a.button;
    }
    m_dlg->m_bModified = 0;
    m_dlg->hide();
}

// A photo of the project's folder that is a link to a picture elsewhere is not placed, alone or among
// others (a hand-over list, several chosen), and is named; the project's own photos still are.
TEST_F(AlbumEditorProject, APhotoLinkedOutOfTheProjectIsRefusedByName)
{
    const QString outside = MainWndFixture::WriteJpeg(TestSandbox::NewFolder(QStringLiteral("outside")),
                                                      QStringLiteral("secret.jpg"), 320, 240);
    const QString linked = photoPath(2);
    // The link takes the place of a photo of the project under the same name, so the path and the
    // record look as before and just the target lies elsewhere.
    ASSERT_TRUE(QFile::remove(linked));
    ASSERT_TRUE(QFile::link(outside, linked));
    CMsgRecorder recorder;
    EXPECT_EQ(m_dlg->AddPhoto(linked, 0), -1);
    EXPECT_EQ(m_dlg->AddDrawingFile(linked, 0, -1), -1);
    EXPECT_EQ(countKind(AlbumKey::KindPhoto, false), 0);
    EXPECT_EQ(countKind(AlbumKey::KindDrawing, false), 0);
    // One message for the photo and one for the drawing, as each was placed by a call of its own.
    ASSERT_EQ(recorder.Count(), 2);
    EXPECT_TRUE(recorder.LastText().contains(QDir::toNativeSeparators(linked)))
        << qPrintable(recorder.LastText());

    recorder.Clear();
    // In a list the linked photo is skipped and the ones before and after it are placed, with one
    // message for the whole run.
    m_dlg->m_pending = {photoPath(0), linked, photoPath(1)};
    m_dlg->PlacePendingPhotos();
    EXPECT_EQ(countKind(AlbumKey::KindPhoto, false), 2);
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_TRUE(recorder.LastText().contains(QDir::toNativeSeparators(linked)));
    EXPECT_FALSE(recorder.LastText().contains(photoPath(0)));
}

TEST_F(AlbumEditorProject, ReadingAnotherProjectShowsItInThePhotoPane)
{
    const QString other = MainWndFixture::MakeProject(QStringLiteral("別の工事"));
    ASSERT_FALSE(other.isEmpty());
    g_regUser.SetString(QStringLiteral("Default\\OpenDlg"), QStringLiteral("Folder"), QStringLiteral("書庫"));
    CAlbumPhotoPane* pane = m_dlg->PhotoPane();
    auto* button = pane->findChild<QAbstractButton*>(QStringLiteral("photoProject"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());

    // Cancelled: the project stays.
    bool seen = false;
    // The click below does not return until the chooser is closed, so the steps inside the chooser
    // are queued beforehand and run in its own event loop. An assertion there leaves just the
    // lambda, which is why seen is checked after the click.
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<CProjectChooserDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        seen = true;
        EXPECT_EQ(chooser->m_nMode, CProjectChooserDlg::kModeReadProject);
        // The shelf opens on the project the album works with, not on the first one.
        FileImageListItem item;
        EXPECT_GE(chooser->m_shelf->GetItem(chooser->m_shelf->CurrentItem(), &item), 0);
        // Compared in canonical form so that a trailing slash or a link in the path makes no
        // difference.
        EXPECT_EQ(QFileInfo(item.path).canonicalFilePath(), QFileInfo(m_project).canonicalFilePath());
        chooser->OnCancel();
    });
    button->click();
    EXPECT_TRUE(seen);
    // The fixture's path ends in a slash, so the store's folder is given one before comparing.
    EXPECT_EQ(AppPaths::WithSlash(g_projectStore.GetFolder(1)), m_project);

    // The other project chosen on the shelf: the pane shows its folders.
    seen = false;
    QTimer::singleShot(0, [&] {
        auto* chooser = qobject_cast<CProjectChooserDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(chooser, nullptr);
        seen = true;
        // The project is looked up by its name, as its place on the shelf is not known here.
        for (int i = 0; i < chooser->m_shelf->GetItemCount(); ++i) {
            FileImageListItem item;
            chooser->m_shelf->GetItem(i, &item);
            if (item.info.ProjectName == QStringLiteral("別の工事"))
                chooser->m_shelf->SetCurSel(i, 1);
        }
        chooser->OnAdvance();
    });
    button->click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(AppPaths::WithSlash(g_projectStore.GetFolder(1)), other);
    // The new project lacks this folder. Finding it in the tree, or photos in the list, would mean
    // that the pane still shows the old project.
    EXPECT_EQ(pane->Tree()->FindItemByPath(pane->Tree()->RootItem(), QStringLiteral("工区1/")), nullptr);
    EXPECT_EQ(pane->PhotoList()->GetItemCount(), 0);
}

} // namespace

namespace {

TEST(AlbumStartUp, OpensOnlyAlbumFilesAndCreatesANewOne)
{
    CMsgRecorder recorder;
    const QString folder = TestSandbox::NewFolder(QStringLiteral("start"));
    // A hand-over file (a text file of paths) is refused and stays as it was.
    const QString handover = folder + QStringLiteral("handover.txt");
    QFile file(handover);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 14 bytes for the first line and 26 for the second make the 40 that the file must still have
    // after it was refused.
    file.write("/tmp/project/\n/tmp/project/P0000001.JPG\n");
    file.close();
    EXPECT_FALSE(OpenAlbumForEditing(handover));
    EXPECT_EQ(QFileInfo(handover).size(), 40);
    EXPECT_FALSE(OpenAlbumForEditing(QString()));
    // One message for each refusal: the text file and the empty path.
    EXPECT_EQ(recorder.Count(), 2);
    // A new album gets the first layout and its header.
    const QString album = folder + QStringLiteral("新規〜アルバム.vlb");
    ASSERT_TRUE(OpenAlbumForEditing(album));
    // The album takes its name from the file name without the ending, with the wave dash
    // unchanged.
    EXPECT_EQ(g_albumFile.Header().name, QStringLiteral("新規〜アルバム"));
    EXPECT_FALSE(g_albumFile.Header().layoutName.isEmpty());
    AlbumPageItems templ;
    // The layout is also stored in the album itself, so the page template can be read from the
    // file.
    EXPECT_TRUE(g_albumFile.ReadPageItems(AlbumKey::Template, &templ, 0));
    // Closed here so that the check at the end is about the damaged file and not about this album.
    g_albumFile.Close();
    // A damaged file is reported by the album code and not opened.
    QFile damaged(folder + QStringLiteral("damaged.vlb"));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(QByteArray(300, 'x'));
    damaged.close();
    recorder.Clear();
    EXPECT_FALSE(OpenAlbumForEditing(damaged.fileName()));
    EXPECT_GE(recorder.Count(), 1);
    // The message, the file and why.
    EXPECT_EQ(recorder.LastText(),
              QStringLiteral("ファイル形式が異なります。\n%1\n先頭が「[TOVIKALBUMFILE]」で始まっていません。")
                  .arg(QDir::toNativeSeparators(damaged.fileName())));
    // A refused file must not stay open in the global album, which the next opening uses.
    EXPECT_FALSE(g_albumFile.IsOpen());
}

} // namespace
