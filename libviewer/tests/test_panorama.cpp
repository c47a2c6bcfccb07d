// The panorama maker: tile layout and join widths, the cross-fade, the rendered and trimmed picture,
// the size page's crop, sizes and save format, and the whole wizard handing its result to the pending list.

#include "cimagewnd.h"
#include "colorref.h"
#include "dragdrop.h"
#include "msgrecorder.h"
#include "panoramafiledlg.h"
#include "panoramajoindlg.h"
#include "panoramajoinview.h"
#include "panoramarules.h"
#include "panoramasizedlg.h"
#include "pendingimports.h"
#include "qzimagelist.h"
#include "qzpushbutton.h"
#include "qzskinbitmap.h"
#include "qztoolbutton.h"
#include "sandbox.h"
#include "settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <gtest/gtest.h>

using namespace PanoramaRules;

namespace {

void Mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}

QString WriteSolid(const QString& folder, const QString& name, int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = folder + name;
    EXPECT_GE(KitSaveFile(path, KitBitmap(image), KitFormat::Png, 24, -1), 1);
    return path;
}

class PanoramaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalSettings();
        LoadSkinBitmaps();
        folder = TestSandbox::NewFolder(QStringLiteral("pano"));
    }
    QString folder;
};

} // namespace

TEST(PanoramaRules, LayoutJoinWidthZoomAndSaveNames)
{
    const struct
    {
        int n, w, h;
        QSize photo, tile;
    } layouts[] = {{2, 3000, 2000, {1200, 800}, {300, 200}},
                   {3, 1000, 750, {800, 600}, {300, 225}},
                   {2, 640, 480, {640, 480}, {300, 225}},
                   {4, 200, 100, {200, 100}, {200, 100}}}; // never enlarged
    for (const auto& l : layouts) {
        const Layout got = TileLayout(l.n, l.w, l.h);
        EXPECT_EQ(got.photo, l.photo) << l.n << "x" << l.w;
        EXPECT_EQ(got.tile, l.tile) << l.n << "x" << l.w;
    }
    // Tiles pushed into a 100-pixel overlap keep the joined picture 2 x W wide; apart, nothing changes.
    EXPECT_EQ(JoinedPhotoWidth(1200, 2, 300, 500), 1440);
    EXPECT_EQ(JoinedPhotoWidth(1200, 2, 300, 610), 1200);

    EXPECT_EQ(FitPercent(QSize(2400, 800), QSize(640, 420)), 26);
    const struct
    {
        int percent, step;
    } steps[] = {{26, -3}, {14, -5}, {15, -4}, {62, -2}, {63, -1}, {100, 0}, {124, 0}, {599, 4}, {600, 5}};
    for (const auto& s : steps)
        EXPECT_EQ(StepForPercent(s.percent), s.step) << s.percent;
    EXPECT_EQ(SizeZoomPercent(-3 + 1), 50);
    EXPECT_EQ(SizeZoomPercent(5), 700);

    const struct
    {
        const char* chosen;
        const char* saved;
        int format;
    } names[] = {{"/p/pano", "/p/pano.jpg", KitFormat::Jfif},
                 {"/p/pano.JPG", "/p/pano.JPG", KitFormat::Jfif},
                 {"/p/x.png", "/p/x.png", KitFormat::Png},
                 {"/p/x.bmp", "/p/x.bmp", KitFormat::Bmp},
                 {"/p/橋.台.txt", "/p/橋.台.txt.jpg", KitFormat::Jfif},
                 {"/p/dir.v2/pano", "/p/dir.v2/pano.jpg", KitFormat::Jfif}};
    for (const auto& n : names) {
        const QString saved = SavePath(QString::fromUtf8(n.chosen));
        EXPECT_EQ(saved, QString::fromUtf8(n.saved));
        EXPECT_EQ(SaveFormat(saved), n.format) << n.chosen;
    }
}

TEST(PanoramaRules, CrossFadeRunsFromTheLeftPhotoToTheRightOne)
{
    QImage left(200, 10, QImage::Format_RGB32), right(200, 10, QImage::Format_RGB32);
    left.fill(qRgb(0, 0, 0));
    right.fill(qRgb(255, 200, 100));
    // The right photo starts 100 pixels into the left one.
    CrossFade(&right, QRect(100, 0, 200, 10), left, QRect(0, 0, 200, 10));
    EXPECT_EQ(right.pixel(0, 5), qRgb(0, 0, 0));       // the overlap's left edge shows the left photo
    EXPECT_EQ(right.pixel(50, 5), qRgb(127, 100, 50)); // half way
    EXPECT_EQ(qRed(right.pixel(99, 5)), 252);          // almost the right photo
    EXPECT_EQ(right.pixel(100, 5), qRgb(255, 200, 100));
}

TEST_F(PanoramaTest, FilePageKeepsOneSizeAndReorders)
{
    CMsgRecorder recorder;
    const QString a = WriteSolid(folder, QStringLiteral("a.png"), 60, 40, Qt::red);
    const QString b = WriteSolid(folder, QStringLiteral("b.png"), 60, 40, Qt::green);
    const QString c = WriteSolid(folder, QStringLiteral("c.png"), 60, 40, Qt::blue);
    const QString odd = WriteSolid(folder, QStringLiteral("odd.png"), 80, 40, Qt::gray);
    CPanoramaFileDlg page;
    page.m_files = {a, folder + QStringLiteral("missing.jpg"), b, odd, c};
    page.show();
    // The missing file is skipped silently; the photo of another size stops the adding with the message.
    EXPECT_EQ(page.ListPaths(), (QStringList{a, b}));
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_EQ(recorder.LastText(),
              QStringLiteral("サイズの異なる写真は作成できません。同じサイズの写真を使用して下さい。"));

    page.m_files = {c};
    page.AddFileVector();
    EXPECT_EQ(page.ListPaths(), (QStringList{a, b, c}));

    // Moving with nothing selected asks; photos 2 and 3 move one place earlier together.
    page.OnMove(CPanoramaFileDlg::MoveDirection::Earlier);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("移動する写真を選択して下さい"));
    page.m_list->SetItemSelected(1, 1);
    page.m_list->SetItemSelected(2, 1);
    page.OnMove(CPanoramaFileDlg::MoveDirection::Earlier);
    EXPECT_EQ(page.ListPaths(), (QStringList{b, c, a}));
    page.OnMove(
        CPanoramaFileDlg::MoveDirection::Earlier); // the first selected already stands first: nothing moves
    EXPECT_EQ(page.ListPaths(), (QStringList{b, c, a}));
    page.OnMove(CPanoramaFileDlg::MoveDirection::Later);
    EXPECT_EQ(page.ListPaths(), (QStringList{a, b, c}));

    // Fewer than two photos cannot go on.
    recorder.Answer(IDYES);
    page.OnDelete();
    EXPECT_EQ(page.ListPaths(), QStringList{a});
    page.OnNext();
    EXPECT_EQ(recorder.LastText(), QStringLiteral("写真は２枚以上追加して下さい。"));
    // The reference size stays until the list is empty... and a new photo of another size is refused.
    page.m_files = {odd};
    page.AddFileVector();
    EXPECT_EQ(page.ListPaths(), QStringList{a});
}

// Dropped photos are read, never moved: a drag from a file manager that proposes a move (Shift) is
// answered with a copy, since its source would delete the originals on a move; one that offers only a move
// is refused.
TEST_F(PanoramaTest, ADropOnTheFilePageIsAnsweredWithACopy)
{
    CMsgRecorder recorder;
    CPanoramaFileDlg page;
    page.show();
    QStringList listed;
    for (const CopyDrop& c : CopyDrops()) {
        const QString photo = WriteSolid(
            folder, QStringLiteral("drop%1.png").arg(listed.size() + int(c.keys)), 60, 40, Qt::red);
        const std::unique_ptr<QMimeData> data = FileDragData({photo});
        const QList<Qt::DropAction> answers =
            DeliverDrag(&page, page.rect().center(), *data, c.offered, c.keys);
        // The entry's answer stands for the moves over the page.
        EXPECT_EQ(answers.first(), c.answer) << int(c.offered) << " " << int(c.keys);
        EXPECT_EQ(answers.last(), c.answer) << int(c.offered) << " " << int(c.keys);
        if (c.answer != Qt::IgnoreAction)
            listed << photo;
        EXPECT_EQ(page.ListPaths(), listed);
        EXPECT_TRUE(QFileInfo::exists(photo));
    }
}

TEST_F(PanoramaTest, DraggedTilesTakeTheirRightNeighboursAlongAndJoinAtFullWidth)
{
    CMsgRecorder recorder;
    const QStringList paths = {WriteSolid(folder, QStringLiteral("1.png"), 600, 400, QColor(200, 0, 0)),
                               WriteSolid(folder, QStringLiteral("2.png"), 600, 400, QColor(0, 0, 200)),
                               WriteSolid(folder, QStringLiteral("3.png"), 600, 400, QColor(0, 200, 0))};
    CPanoramaJoinDlg join;
    join.m_paths = paths;
    join.m_nPhotoWidth = 600;
    join.m_nPhotoHeight = 400;
    join.resize(1100, 420);
    join.show();
    CPanoramaJoinView* view = join.m_view;
    ASSERT_EQ(view->m_objects.size(), 3u);
    EXPECT_EQ(join.m_nTileWidth, 300);
    EXPECT_EQ(join.m_nTileHeight, 200);
    EXPECT_EQ(view->m_objects[1].rc.left, 310);
    EXPECT_EQ(view->m_objects[2].rc.left, 620);

    // Select the second tile, then drag it 50 pixels left: the third follows, the first stays.
    auto client = [view](int px, int py) {
        int x, y;
        view->ImageToClient(&x, &y, px, py);
        return QPoint(x, y);
    };
    const int top = view->m_objects[1].rc.top;
    const QPoint grab = client(400, top + 50);
    Mouse(view, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, grab, Qt::LeftButton, Qt::NoButton);
    Mouse(view, QEvent::MouseButtonPress, grab, Qt::LeftButton, Qt::LeftButton);
    Mouse(view, QEvent::MouseMove, grab - QPoint(50, 0), Qt::NoButton, Qt::LeftButton);
    Mouse(view, QEvent::MouseButtonRelease, grab - QPoint(50, 0), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(view->m_objects[0].rc.left, 0);
    EXPECT_EQ(view->m_objects[1].rc.left, 260);
    EXPECT_EQ(view->m_objects[2].rc.left, 570);

    // Pushed into a 100-pixel overlap each: the join stays 3 x 600 wide, faded across each overlap.
    for (int i = 1; i < 3; ++i) {
        PaintObject& t = view->m_objects[size_t(i)];
        const int dx = i * 200 - t.rc.left;
        t.rc.Offset(dx, 0);
        for (QPoint& p : t.pts)
            p += QPoint(dx, 0);
    }
    KitBitmap joined;
    ASSERT_TRUE(join.RenderJoined(&joined));
    // Tiles 0..300, 200..500, 400..700: each photo is joined at 600 x 900 / 700 so the whole stays 3 x 600.
    EXPECT_EQ(view->m_nFullWidth, 771);
    EXPECT_NEAR(joined.Width(), 1800, 1);
    EXPECT_EQ(joined.Height(), 200 * 771 / 300);
    const QImage img = joined.Image();
    EXPECT_EQ(img.pixelColor(10, 200), QColor(200, 0, 0));
    EXPECT_EQ(img.pixelColor(joined.Width() - 10, 200), QColor(0, 200, 0));
    // Half way across the first overlap is half of each photo.
    const WinRect second = view->ScaledRect(view->m_objects[1]);
    const QColor mid = img.pixelColor((second.left + view->ScaledRect(view->m_objects[0]).right) / 2, 200);
    EXPECT_NEAR(mid.red(), 100, 2);
    EXPECT_NEAR(mid.blue(), 100, 2);
    EXPECT_EQ(recorder.Count(), 0);
}

TEST_F(PanoramaTest, GapsStayAndAnUnreadablePhotoIsLeftOut)
{
    const QStringList paths = {WriteSolid(folder, QStringLiteral("1.png"), 300, 200, Qt::red),
                               folder + QStringLiteral("gone.png"),
                               WriteSolid(folder, QStringLiteral("3.png"), 300, 200, Qt::blue)};
    CPanoramaJoinDlg join;
    join.m_paths = paths;
    join.m_nPhotoWidth = 300;
    join.m_nPhotoHeight = 200;
    join.resize(1100, 420);
    join.show();
    ASSERT_EQ(join.m_view->m_objects.size(), 2u);
    KitBitmap joined;
    ASSERT_TRUE(join.RenderJoined(&joined));
    // Photo 1 at 0..300, the empty slot, photo 3 at 620..920: trimmed to exactly the photos' extent.
    EXPECT_EQ(joined.Width(), 920);
    EXPECT_EQ(joined.Image().pixelColor(919, 100), QColor(Qt::blue));
    EXPECT_EQ(joined.Image().pixelColor(305, 100), QColor::fromRgb(ColorFromRef(g_crSkin2).rgb()));
}

TEST_F(PanoramaTest, SizePageCropsSizesAndSavesByExtension)
{
    CMsgRecorder recorder;
    const QString temp = WriteSolid(folder, QStringLiteral("~pa1.png"), 2400, 800, QColor(90, 140, 210));
    CPanoramaSizeDlg page;
    page.m_strTempPath = temp;
    page.resize(700, 520);
    page.OnInitDialog();
    page.show();
    EXPECT_EQ(page.m_editWidth->text(), QStringLiteral("2400"));
    EXPECT_EQ(page.m_nZoom, StepForPercent(FitPercent(QSize(2400, 800), page.m_view->size())));

    // With the ratio kept, each edit sets the other.
    page.m_editWidth->setText(QStringLiteral("1200"));
    page.OnWidthChanged();
    EXPECT_EQ(page.m_editHeight->text(), QStringLiteral("400"));
    page.m_editHeight->setText(QStringLiteral("300"));
    page.OnHeightChanged();
    EXPECT_EQ(page.m_editWidth->text(), QStringLiteral("900"));

    // Zoom stops at 700 % and 10 %.
    for (int i = 0; i < 12; ++i)
        page.OnZoomIn();
    EXPECT_EQ(page.m_view->m_nZoom, 700);
    for (int i = 0; i < 12; ++i)
        page.OnZoomOut();
    EXPECT_EQ(page.m_view->m_nZoom, 10);

    // Crop to the left half: the edits and the ratio follow.
    page.OnFit();
    page.m_view->grab(); // painted once: the view knows where the picture sits
    page.OnCrop();
    QRect shown;
    page.m_view->GetImageRect(&shown, page.m_view->rect());
    page.m_view->m_tracker.m_rect = QRect(shown.left(), shown.top(), shown.width() / 2, shown.height());
    page.OnCrop();
    EXPECT_NEAR(page.m_bitmap.Width(), 1200, 8);
    EXPECT_EQ(page.m_bitmap.Height(), 800);
    EXPECT_EQ(page.m_editWidth->text().toInt(), page.m_bitmap.Width());
    EXPECT_FALSE(page.m_btnCropCancel->isEnabled());

    // A size below one pixel is refused before anything is asked.
    int asked = 0;
    QString answer;
    page.m_chooseSavePath = [&](QWidget*, const QString&) {
        ++asked;
        return answer;
    };
    page.m_keepRatio->setChecked(false);
    page.m_editWidth->setText(QStringLiteral("0"));
    EXPECT_FALSE(page.OnFinish());
    EXPECT_EQ(asked, 0);

    // Unchecked ratio, 1000 x 1000, a name without extension: a 1000 x 1000 JPEG.
    page.m_editWidth->setText(QStringLiteral("1000"));
    page.m_editHeight->setText(QStringLiteral("1000"));
    answer = folder + QStringLiteral("pano");
    ASSERT_TRUE(page.OnFinish());
    EXPECT_EQ(page.m_szOutPath, folder + QStringLiteral("pano.jpg"));
    KitFileInfo info;
    ASSERT_GE(KitGetFileInfo(page.m_szOutPath, &info), 1);
    EXPECT_TRUE(KitIsJpegFormat(info.format));
    EXPECT_EQ(QSize(info.width, info.height), QSize(1000, 1000));
    EXPECT_EQ(recorder.LastText(), QStringLiteral("パノラマ写真を作成しました。"));
    EXPECT_EQ(recorder.Messages().last().type & MB_ICONMASK, MB_ICONINFORMATION); // a success, not a warning
    EXPECT_EQ(g_regUser.GetString(QStringLiteral("Default\\Panorama"), QStringLiteral("SaveDir")), folder);

    // "x.png" is written as PNG.
    answer = folder + QStringLiteral("x.png");
    ASSERT_TRUE(page.OnFinish());
    ASSERT_GE(KitGetFileInfo(folder + QStringLiteral("x.png"), &info), 1);
    EXPECT_EQ(info.format, KitFormat::Png);

    // A name whose file exists once the extension is added is overwritten only when the person says so.
    const auto bytesOf = [](const QString& path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray first = bytesOf(folder + QStringLiteral("pano.jpg"));
    page.m_editWidth->setText(QStringLiteral("500"));
    for (const char* typed : {"pano", "pano.jpg"}) {
        answer = folder + QString::fromUtf8(typed);
        recorder.Clear();
        recorder.Answer(IDNO);
        EXPECT_FALSE(page.OnFinish()) << typed;
        ASSERT_EQ(recorder.Count(), 1) << typed;
        EXPECT_EQ(recorder.LastText(), QDir::toNativeSeparators(folder + QStringLiteral("pano.jpg")) +
                                           QStringLiteral(" は既に存在します。\n上書きしますか？"));
        EXPECT_EQ(recorder.Messages().last().type, MB_YESNO | MB_ICONQUESTION);
        EXPECT_EQ(bytesOf(folder + QStringLiteral("pano.jpg")), first) << typed;
    }
    recorder.Answer(IDYES);
    answer = folder + QStringLiteral("pano");
    ASSERT_TRUE(page.OnFinish());
    ASSERT_GE(KitGetFileInfo(folder + QStringLiteral("pano.jpg"), &info), 1);
    EXPECT_EQ(info.width, 500);
}

TEST_F(PanoramaTest, SizePageWithoutAPictureOffersOnlyBackAndCancel)
{
    CMsgRecorder recorder;
    CPanoramaSizeDlg page;
    page.m_strTempPath = folder + QStringLiteral("none.png");
    page.OnInitDialog();
    EXPECT_EQ(recorder.Count(), 1);
    EXPECT_EQ(page.m_view, nullptr);
    EXPECT_FALSE(page.m_btnFinish->isEnabled());
    EXPECT_FALSE(page.m_btnCrop->isEnabled());
    EXPECT_TRUE(page.m_btnBack->isEnabled());
    EXPECT_TRUE(page.m_btnCancel->isEnabled());
    page.OnFit(); // nothing to fit: no division by a zero width
    EXPECT_FALSE(page.OnFinish());
}

TEST_F(PanoramaTest, TheWizardQueuesItsResultForImport)
{
    CMsgRecorder recorder;
    const QStringList paths = {WriteSolid(folder, QStringLiteral("l.png"), 400, 300, Qt::red),
                               WriteSolid(folder, QStringLiteral("r.png"), 400, 300, Qt::blue)};
    g_pendingImports = QStringList{QStringLiteral("/stale/entry.jpg")};
    const QString target = folder + QStringLiteral("joined");
    // A person clicks "次へ" on the first two pages (going back once from the second) and "完了" on the last.
    bool wentBack = false;
    CPanoramaFileDlg* files = nullptr;
    std::function<void()> secondRun;
    secondRun = [&] {
        QTimer::singleShot(0, [&] {
            auto* join = qobject_cast<CPanoramaJoinDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(join, nullptr);
            EXPECT_FALSE(files->isVisible()); // the earlier page waits hidden
            if (!wentBack) {
                // "戻る" once: the first page shows again with its list as it was.
                wentBack = true;
                QTimer::singleShot(0, [&] {
                    EXPECT_TRUE(files->isVisible());
                    EXPECT_EQ(files->ListPaths(), paths);
                    secondRun();
                });
                join->OnBack();
                return;
            }
            QTimer::singleShot(0, [&] {
                auto* size = qobject_cast<CPanoramaSizeDlg*>(QApplication::activeModalWidget());
                ASSERT_NE(size, nullptr);
                size->m_chooseSavePath = [&](QWidget*, const QString&) { return target; };
                size->m_btnFinish->click();
            });
            join->OnNext();
        });
        files->OnNext();
    };
    QTimer::singleShot(0, [&] {
        files = qobject_cast<CPanoramaFileDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(files, nullptr);
        secondRun();
    });
    EXPECT_EQ(MakePanoramaForImport(paths), 1);
    EXPECT_TRUE(wentBack);
    EXPECT_EQ(g_pendingImports, QStringList{target + QStringLiteral(".jpg")});
    KitFileInfo info;
    ASSERT_GE(KitGetFileInfo(target + QStringLiteral(".jpg"), &info), 1);
    EXPECT_EQ(QSize(info.width, info.height),
              QSize(610 * 1333 / 1000, 300)); // two photos and the gap between them

    // Cancelled: the pending list stays as it was.
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(MakePanoramaForImport(paths), 2);
    EXPECT_EQ(g_pendingImports, QStringList{target + QStringLiteral(".jpg")});
}
