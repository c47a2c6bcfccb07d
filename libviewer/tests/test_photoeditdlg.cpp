// The photo-editing dialogs driven as a person drives them: correction over a list with unreadable
// photos, processing with clip-art and text saved where the screen shows them, resize and the batch,
// and the text panel's stored values.

#include "apppaths.h"
#include "cimagewnd.h"
#include "clipparttreedlg.h"
#include "colorref.h"
#include "cpaintowner.h"
#include "dragdrop.h"
#include "msgrecorder.h"
#include "photocorrectdlg.h"
#include "photoeditrules.h"
#include "photoprocessdlg.h"
#include "photoresizedlg.h"
#include "qziconlistbox.h"
#include "qzimagelist.h"
#include "qznumedit.h"
#include "qzskinbitmap.h"
#include "sandbox.h"
#include "settings.h"
#include "textpaneldlg.h"
#include "textpanelsettings.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The folder and name are joined as they stand, so the folder must already end in a separator. A
// failed save is only an EXPECT: it marks the test as failed, but the path is still returned and
// the caller carries on with it.
QString WriteEditPicture(const QString& folder, const QString& name, QSize size, QColor colour, int format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    // A dark left half tells orientation and size apart.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixel(x, y, qRgb(30, 40, 60));
    const QString path = folder + name;
    // A GIF is written with 8 bits per pixel and the other formats with 24. The palette test
    // relies on this to start from a picture that really has a palette.
    EXPECT_GE(KitSaveFile(path, KitBitmap(image), format, format == KitFormat::Gif ? 8 : 24, 20), 1);
    return path;
}

// The return value of the query is dropped, so a file that cannot be read shows up only as
// unexpected field values in the caller's comparison.
KitFileInfo InfoOf(const QString& path)
{
    KitFileInfo info;
    KitGetFileInfo(path, &info);
    return info;
}

// Runs the dialog while `person` drives it; the dialog's result.
template <class Dialog> int RunWith(Dialog& dialog, const std::function<void(Dialog*)>& person)
{
    // DoModal blocks, so the person has to act from inside its event loop: a zero timer queued
    // beforehand fires once that loop runs. An ASSERT in the person's lambda leaves only the
    // lambda. The dialog is then still visible and is closed with kCancel, so a failed step cannot
    // leave the test hanging. A test that expects kOk therefore also proves that the dialog ended
    // by itself or was closed with kOk.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        seen = true;
        person(&dialog);
        if (dialog.isVisible())
            dialog.done(CPhotoEditDlg::kCancel);
    });
    const int result = dialog.DoModal();
    // If DoModal returned without running a loop, the timer is still queued and holds references
    // to this function's locals. It has to fire here, before they go out of scope.
    if (!seen)
        QApplication::processEvents(); // the timer of a dialog that never showed
    return result;
}

class PhotoEditDialogs : public ::testing::Test
{
protected:
    // Runs before each test, so every test gets its own new folder and can reuse simple names such
    // as a.png.
    void SetUp() override
    {
        InitGlobalSettings();
        LoadSkinBitmaps();
        folder = TestSandbox::NewFolder(QStringLiteral("edit"));
    }
    QString folder;
};

} // namespace

TEST_F(PhotoEditDialogs, CorrectionReportsUnreadablePhotosOnceAndEndsWhenNoneIsLeft)
{
    const QString broken = folder + QStringLiteral("broken.jpg");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The bytes open the way a JPEG does and then stop, so the file looks like a photo but cannot
    // be decoded. The space after \xE0 matters: a hex escape takes in every hex digit that
    // follows, and the c of "cut" is one.
    file.write("\xFF\xD8\xFF\xE0 cut short");
    // Closed before the dialog starts, so that the buffered bytes are on the disk when it reads
    // the file.
    file.close();
    const QString good1 =
        WriteEditPicture(folder, QStringLiteral("a.png"), {200, 150}, Qt::white, KitFormat::Png);
    const QString good2 =
        WriteEditPicture(folder, QStringLiteral("b.png"), {160, 120}, Qt::white, KitFormat::Png);

    {
        CMsgRecorder recorder;
        CPhotoCorrectDlg dialog;
        dialog.m_paths = {broken};
        bool shown = false;
        // This timer only looks. If the dialog did open, the timer would fire in its loop and set
        // shown. If it did not, the processEvents call after DoModal lets the timer fire while
        // shown and dialog still exist.
        QTimer::singleShot(0, [&] { shown = dialog.isVisible(); });
        EXPECT_EQ(dialog.DoModal(), CPhotoEditDlg::kCancel);
        QApplication::processEvents();
        EXPECT_FALSE(shown);
        ASSERT_EQ(recorder.Count(), 1);
        EXPECT_EQ(recorder.LastText(), QStringLiteral("写真が読み込めませんでした。\n") + broken);
    }
    {
        CMsgRecorder recorder;
        CPhotoCorrectDlg dialog;
        // The unreadable photo sits between two good ones, so moving on from the first must step
        // over it without help. Two skips are then enough to get through three paths.
        dialog.m_paths = {good1, broken, good2};
        QStringList seen;
        const int result = RunWith<CPhotoCorrectDlg>(dialog, [&](CPhotoCorrectDlg* d) {
            seen << d->windowTitle();
            // Esc does not end it.
            QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            // Sent straight to the dialog, because a plain QDialog would close on this key.
            QApplication::sendEvent(d, &esc);
            EXPECT_TRUE(d->isVisible());
            d->OnSkip(); // no steps: no question
            seen << d->windowTitle();
            // This skips the last photo, which ends the dialog with kOk even though nothing was
            // saved. Both result lists stay empty.
            d->OnSkip();
        });
        EXPECT_EQ(result, CPhotoEditDlg::kOk);
        EXPECT_EQ(seen,
                  (QStringList{QStringLiteral("写真補正 ") + good1, QStringLiteral("写真補正 ") + good2}));
        // One message for the whole run: the unreadable photo is reported when it is passed over
        // and not again at the end.
        EXPECT_EQ(recorder.Count(), 1);
        EXPECT_TRUE(dialog.m_overwritten.isEmpty());
        EXPECT_TRUE(dialog.m_newFiles.isEmpty());
    }
}

TEST_F(PhotoEditDialogs, NumericKeypadZoomsWhicheverControlHasTheFocus)
{
    const QString photo =
        WriteEditPicture(folder, QStringLiteral("a.png"), {1600, 1200}, Qt::white, KitFormat::Png);
    CMsgRecorder recorder;
    CPhotoCorrectDlg dialog;
    dialog.m_paths = {photo};
    RunWith<CPhotoCorrectDlg>(dialog, [&](CPhotoCorrectDlg* d) {
        auto* kinds = d->findChild<QZIconListBox*>();
        auto* spin = d->findChild<QSpinBox*>();
        ASSERT_TRUE(kinds && spin);
        // Key presses as X11 hands them to the focused control: the shortcut map has already passed
        // them by, because it drops the keypad flag before matching.
        const auto send = [](QWidget* focus, int key, Qt::KeyboardModifiers modifiers, quint32 scanCode,
                             const char* text) {
            // The text goes along with the key because the controls differ in what they use: a
            // spin box inserts the text, and a list view takes it as a search for an item. A press
            // with the key alone would not show whether the zoom handling got there first.
            focus->setFocus();
            QKeyEvent press(QEvent::KeyPress, key, modifiers, scanCode, 0, 0, QString::fromLatin1(text));
            QApplication::sendEvent(focus, &press);
        };
        ASSERT_EQ(d->ZoomStep(), 0);
        // The dialog opens at step 0, and the keypad slash fits the photo to the view. The fitted
        // step depends on the view's size, so it is read here and the table counts from it instead
        // of from fixed numbers.
        send(d->CorrectedView(), Qt::Key_Slash, Qt::KeypadModifier, 106, "/");
        const int fitted = d->ZoomStep(); // a 1600 x 1200 photo fits below 100 %
        ASSERT_LT(fitted, 0);
        // The rows build on each other and must stay in this order. Counted from the fitted step,
        // the zoom goes 1, 2 and back to 1. It then stays at 1 for the main keyboard's plus, the
        // minus typed into the spin box and the plus with Ctrl, and the slash returns it to 0.
        const struct
        {
            QWidget* focus;
            int key;
            Qt::KeyboardModifiers modifiers;
            quint32 scanCode;
            const char* text;
            int zoomAfter; // relative to the fitted step
        } presses[] = {
            {d->CorrectedView(), Qt::Key_Plus, Qt::KeypadModifier, 86, "+", 1},
            {kinds, Qt::Key_Plus, Qt::KeypadModifier, 86, "+", 2},
            {kinds, Qt::Key_Minus, Qt::KeypadModifier, 82, "-", 1},
            {kinds, Qt::Key_Plus, Qt::NoModifier, 21, "+", 1},     // the main keyboard's +
            {spin, Qt::Key_Minus, Qt::KeypadModifier, 82, "-", 1}, // typed into the value
            {d->CorrectedView(), Qt::Key_Plus, Qt::KeypadModifier | Qt::ControlModifier, 86, "+", 1},
            {d->CorrectedView(), Qt::Key_Slash, Qt::KeypadModifier, 106, "/", 0},
        };
        for (const auto& p : presses) {
            SCOPED_TRACE(testing::Message() << p.focus->metaObject()->className() << " key " << p.text);
            send(p.focus, p.key, p.modifiers, p.scanCode, p.text);
            // The expected step is held to the dialog's own range, since the fitted step plus one
            // or two could lie beyond its end.
            EXPECT_EQ(d->ZoomStep(), std::clamp(fitted + p.zoomAfter, CPhotoEditDlg::kMinZoomStep,
                                                CPhotoEditDlg::kMaxZoomStep));
        }
        EXPECT_EQ(kinds->currentRow(), -1); // the list took no key as a search
    });
}

TEST_F(PhotoEditDialogs, CorrectionSavesWhatThePreviewShowsAndReappliesItOnTheNextPhoto)
{
    const QString a =
        WriteEditPicture(folder, QStringLiteral("a.png"), {400, 300}, QColor(120, 120, 120), KitFormat::Png);
    const QString b =
        WriteEditPicture(folder, QStringLiteral("b.png"), {400, 300}, QColor(120, 120, 120), KitFormat::Png);
    CMsgRecorder recorder;
    // One answer for each of the two saves. IDNO leads to writing over the photo itself, which is
    // why both paths end up in m_overwritten.
    recorder.Answer({IDNO, IDNO});
    CPhotoCorrectDlg dialog;
    dialog.m_paths = {a, b};
    QImage previewed;
    const int result = RunWith<CPhotoCorrectDlg>(dialog, [&](CPhotoCorrectDlg* d) {
        // The handler takes a row of the list counted from zero, so the first kind, Auto, is
        // subtracted from the enum value.
        d->OnKindChanged(CorrectionStep::BrightnessContrast - CorrectionStep::Auto);
        d->SetSliders(15, 12);
        d->OnApply();
        // The rotation counts as a step of its own. With the two applied corrections around it
        // that makes the three steps expected after OnReapply.
        d->OnRotate(false);
        d->OnKindChanged(CorrectionStep::HueSaturation - CorrectionStep::Auto);
        d->SetSliders(10, 5);
        d->OnApply();
        // Taken before the save, because OnSave moves on to the next photo and starts it with no
        // steps.
        previewed = d->Work().CurrentPreview().Image();
        d->OnSave();
        ASSERT_EQ(d->Work().StepCount(), 0);
        d->OnReapply();
        EXPECT_EQ(d->Work().StepCount(), 3);
        // The images can be equal only because both photos were written with the same size and
        // colours, so the same three steps must give the same pixels.
        EXPECT_EQ(d->Work().CurrentPreview().Image(), previewed);
        d->OnSave();
    });
    EXPECT_EQ(result, CPhotoEditDlg::kOk);
    EXPECT_EQ(dialog.m_overwritten, (QStringList{a, b}));
    KitBitmap saved;
    // PNG loses nothing, so the file can be compared with the preview pixel for pixel. Both sides
    // are brought to the same pixel format first, so only size and colours can differ.
    ASSERT_GE(KitLoadFile(a, &saved, 24), 1);
    EXPECT_EQ(saved.Image().convertToFormat(QImage::Format_RGB32),
              previewed.convertToFormat(QImage::Format_RGB32));
}

TEST_F(PhotoEditDialogs, ProcessingSavesClipartAndTextWhereTheScreenShowsThem)
{
    const QString photo = WriteEditPicture(folder, QStringLiteral("site.png"), {800, 600},
                                           QColor(200, 200, 200), KitFormat::Png);
    CMsgRecorder recorder;
    recorder.Answer(IDNO);
    CPhotoProcessDlg dialog;
    dialog.m_strPath = photo;
    QImage screen;
    QRect crossOnScreen, textOnScreen;
    QRect crossInPicture, textInPicture;
    const int result = RunWith<CPhotoProcessDlg>(dialog, [&](CPhotoProcessDlg* d) {
        CPaintOwner* canvas = d->Canvas();
        CClipartTreeDlg* clipart = d->ClipartPanel();
        ASSERT_GT(clipart->m_tree->topLevelItemCount(), 0) << "no clip-art shipped";
        const QList<QTreeWidgetItem*> signs =
            clipart->m_tree->findItems(QStringLiteral("記号"), Qt::MatchExactly);
        ASSERT_EQ(signs.size(), 1);
        // Choosing the folder in the tree comes before the search, as the list is then asked for a
        // picture of that folder by its full path.
        clipart->m_tree->setCurrentItem(signs.first());
        const int cross =
            clipart->m_list->FindItem(CClipartTreeDlg::ClipartFolder() + QStringLiteral("記号/バツ.png"));
        ASSERT_GE(cross, 0);
        // A click chooses the picture.
        QRect cell;
        ASSERT_TRUE(clipart->m_list->GetItemRect(cross, &cell));
        // Press and release go to the viewport, where item views receive their mouse events. The
        // release carries no pressed button, because Qt reports the state after the event.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent click(
                type, QPointF(cell.center()),
                QPointF(clipart->m_list->viewport()->mapToGlobal(cell.center())), Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(clipart->m_list->viewport(), &click);
        }
        ASSERT_EQ(clipart->m_list->GetCurSel(nullptr), cross);
        ASSERT_TRUE(clipart->OnAdd());
        // The cross moved to the upper right quarter.
        PaintObject& crossObject = canvas->m_objects.back();
        crossObject.rc = WinRect{450, 50, 750, 350};
        for (QPoint& p : crossObject.pts)
            p = QPoint();
        // The four corners run clockwise from the top left and must describe the same square as
        // rc. The remaining points were cleared first, so none of the old place is left over.
        crossObject.pts[0] = {450, 50};
        crossObject.pts[1] = {750, 50};
        crossObject.pts[2] = {750, 350};
        crossObject.pts[3] = {450, 350};
        // The fields were changed directly, without going through the canvas, so the object's
        // display picture has to be rebuilt for the new place.
        canvas->RebuildDisplay(&crossObject, KitResize::Quality);
        crossInPicture = QRect(450, 50, 300, 300);

        d->SelectTab(CPhotoProcessDlg::TabText);
        CTextPanelDlg* text = d->TextPanel();
        // Starting from the panel's current values keeps the settings that are not changed below.
        TextPanelSettings look = text->Values();
        look.backOn = true;
        // Colours here have red in the lowest byte, as in a Windows COLORREF. 0x00FFFF is
        // therefore red plus green, 0xFF0000 is blue and 0x0000FF is red.
        look.backColor = 0x00FFFF; // yellow
        look.borderOn = true;
        look.borderColor = 0xFF0000; // blue
        look.fontColor = 0x0000FF;   // red
        look.fontSize = QStringLiteral("48");
        text->SetValues(look);
        text->SetText(QStringLiteral("足場〜点検"));
        ASSERT_TRUE(text->OnAdd());
        const PaintObject& textObject = canvas->m_objects.back();
        EXPECT_EQ(textObject.crBack, 0x00FFFFu);
        // The panel decides where the text goes, so its rectangle is read back here, unlike the
        // cross's, which the test has set.
        textInPicture = textObject.rc.ToQRect();

        d->OnFit();
        // Lets pending layout and paint events run before the canvas is grabbed and positions are
        // mapped with its zoom.
        QApplication::processEvents();
        // With nothing selected, no selection marks can cover the pixels that are sampled from the
        // screen.
        canvas->m_nSelected = -1;
        canvas->m_bSelShown = 0;
        screen = canvas->grab().toImage();
        WinRect mapped;
        const WinRect crossRect{450, 50, 750, 350};
        // Maps picture pixels to canvas pixels at the fitted zoom, the same one the grab was made
        // with. The samples from the screen and from the file therefore hit the same part of the
        // object.
        canvas->ImageToClientRect(&mapped, &crossRect);
        crossOnScreen = mapped.ToQRect();
        const WinRect textRect = canvas->m_objects.back().rc;
        canvas->ImageToClientRect(&mapped, &textRect);
        textOnScreen = mapped.ToQRect();
        // OnOK saves and returns whether it succeeded, but the dialog is closed by the done call
        // after it. If the save fails, that call is not reached and the result is kCancel.
        ASSERT_TRUE(d->OnOK());
        d->done(CPhotoEditDlg::kOk);
    });
    EXPECT_EQ(result, CPhotoEditDlg::kOk);
    EXPECT_EQ(dialog.m_strSavedPath, photo);
    EXPECT_EQ(dialog.m_bSavedElsewhere, 0);
    QImage saved(photo);
    ASSERT_EQ(saved.size(), QSize(800, 600));

    // The cross's centre is red on the screen and in the file; so is a point of its stroke.
    const QRgb savedCross = saved.pixel(crossInPicture.center());
    const QRgb shownCross = screen.pixel(crossOnScreen.center());
    EXPECT_GT(qRed(savedCross), 180);
    EXPECT_LT(qGreen(savedCross), 90);
    EXPECT_GT(qRed(shownCross), 180);
    EXPECT_LT(qGreen(shownCross), 90);
    // The text box's corner area is its yellow background on both.
    const QPoint savedInside = textInPicture.topLeft() + QPoint(6, 6);
    const QPoint shownInside = textOnScreen.topLeft() + QPoint(2, 2);
    // The mask keeps the upper four bits of each channel, so slight differences from smoothing or
    // scaling still pass. For example 0x05F8FA becomes 0x00F0F0, just as pure 0x00FFFF does.
    EXPECT_EQ(RefFromColor(QColor(saved.pixel(savedInside))) & 0xF0F0F0, 0x00F0F0u);
    EXPECT_EQ(RefFromColor(QColor(screen.pixel(shownInside))) & 0xF0F0F0, 0x00F0F0u);
    // The photo itself shows around them.
    EXPECT_EQ(QColor(saved.pixel(780, 580)), QColor(200, 200, 200));
    // Some red text lies inside the box.
    int redPixels = 0;
    // QRect's right and bottom are the last pixels inside the rectangle, hence the <= in both
    // loops.
    for (int y = textInPicture.top(); y <= textInPicture.bottom(); ++y)
        for (int x = textInPicture.left(); x <= textInPicture.right(); ++x)
            redPixels += qRed(saved.pixel(x, y)) > 180 && qGreen(saved.pixel(x, y)) < 80 ? 1 : 0;
    EXPECT_GT(redPixels, 50);
}

TEST_F(PhotoEditDialogs, ProcessingRefusesTargetsInsideTheProjectAndKeepsAPalettePhotoAPalette)
{
    const QString project = TestSandbox::NewFolder(QStringLiteral("project"));
    const QString gif = WriteEditPicture(project, QStringLiteral("plan.gif"), {120, 90},
                                         QColor(250, 240, 200), KitFormat::Gif);
    const QString other =
        WriteEditPicture(project, QStringLiteral("other.png"), {60, 40}, Qt::white, KitFormat::Png);
    ASSERT_EQ(InfoOf(gif).bitsPerPixel, 8);
    CMsgRecorder recorder;
    // The answers are used in order. The first OnOK takes IDYES, which asks for another path, and
    // IDOK for the refusal message. The second OnOK takes IDNO and saves over the photo itself.
    recorder.Answer({IDYES, IDOK, IDNO});
    CPhotoProcessDlg dialog;
    dialog.m_strPath = gif;
    dialog.m_projectFolder = project;
    // Takes the place of the file picker and picks a file that already belongs to the project,
    // with a format other than the photo's. Neither choice may have any effect once the target is
    // refused.
    dialog.m_chooseSavePath = [&](QWidget*, const QString&, int* format) {
        *format = KitFormat::Png;
        return other;
    };
    const int result = RunWith<CPhotoProcessDlg>(dialog, [&](CPhotoProcessDlg* d) {
        d->SelectTab(CPhotoProcessDlg::TabText);
        d->TextPanel()->SetText(QStringLiteral("注意"));
        ASSERT_TRUE(d->TextPanel()->OnAdd());
        EXPECT_FALSE(d->OnOK()); // another photo of the project: refused
        EXPECT_EQ(recorder.LastText(), PhotoEditRules::RefusedSaveTargetMessage());
        ASSERT_TRUE(d->OnOK()); // over its own file
        d->done(CPhotoEditDlg::kOk);
    });
    EXPECT_EQ(result, CPhotoEditDlg::kOk);
    // The text was drawn onto a palette picture, yet the file must come back as an 8-bit GIF and
    // not as a true-colour picture.
    const KitFileInfo info = InfoOf(gif);
    EXPECT_EQ(info.format, KitFormat::Gif);
    EXPECT_EQ(info.bitsPerPixel, 8);
    EXPECT_EQ(QImage(other).size(), QSize(60, 40)); // untouched
}

TEST_F(PhotoEditDialogs, ProcessingAnUnreadablePhotoReportsItAndNeverOpens)
{
    CMsgRecorder recorder;
    CPhotoProcessDlg dialog;
    dialog.m_strPath = folder + QStringLiteral("missing.jpg");
    EXPECT_EQ(dialog.DoModal(), CPhotoEditDlg::kCancel);
    EXPECT_EQ(recorder.Count(), 1);
    // The photo is read before the controls are made, so a photo that cannot be read leaves no
    // canvas. Code that calls Canvas() after such a DoModal has to expect null.
    EXPECT_EQ(dialog.Canvas(), nullptr);
}

// A picture dropped on the canvas is read, never moved: a drag from a file manager that proposes a move
// (Shift) is answered with a copy, since its source would delete the original on a move; one that offers
// only a move is refused.
TEST_F(PhotoEditDialogs, ADropOnTheProcessingCanvasIsAnsweredWithACopy)
{
    const QString photo =
        WriteEditPicture(folder, QStringLiteral("dropped.png"), {300, 200}, Qt::white, KitFormat::Png);
    const QString added =
        WriteEditPicture(folder, QStringLiteral("added.png"), {60, 40}, Qt::red, KitFormat::Png);
    CMsgRecorder recorder;
    CPhotoProcessDlg dialog;
    dialog.m_strPath = photo;
    RunWith<CPhotoProcessDlg>(dialog, [&](CPhotoProcessDlg* d) {
        CPaintOwner* canvas = d->Canvas();
        const std::unique_ptr<QMimeData> data = FileDragData({added});
        for (const CopyDrop& c : CopyDrops()) {
            const size_t before = canvas->m_objects.size();
            // Each row is a full drag over the canvas's centre, using the same data. It gives
            // three answers, and they must agree, so a source is never told one action on the way
            // and another at the end.
            const QList<Qt::DropAction> answers =
                DeliverDrag(canvas, canvas->rect().center(), *data, c.offered, c.keys);
            const QList<Qt::DropAction> expected(3, c.answer);
            EXPECT_EQ(answers, expected) << int(c.offered) << " " << int(c.keys);
            // An accepted drop adds exactly one object and an ignored one adds none. The count is
            // taken afresh for each row, because the objects of earlier drops stay on the canvas.
            EXPECT_EQ(canvas->m_objects.size(), before + (c.answer == Qt::IgnoreAction ? 0 : 1));
        }
        EXPECT_TRUE(QFileInfo::exists(added));
    });
}

TEST_F(PhotoEditDialogs, TextPanelValuesAreClampedAndChangeNeedsASelectedText)
{
    const QString key = QStringLiteral("Default\\Album");
    // No face stored: the Windows default face's stand-in; a stored Windows face likewise.
    EXPECT_EQ(TextPanelSettings::Load(QString()).fontName, QStringLiteral("IPAPGothic"));
    g_regUser.SetString(key, QStringLiteral("fontname"), QStringLiteral("ＭＳ　明朝"));
    EXPECT_EQ(TextPanelSettings::Load(QString()).fontName, QStringLiteral("IPAMincho"));
    // A radius of 500 is too large and falls back to 24, while a negative one becomes 0. Sizes
    // "200" and "3" are both replaced by "20". The last two rows show values that are kept, up to
    // a radius of 300 and a size of 150.
    const struct
    {
        int storedRound;
        const char* storedSize;
        int radius;
        const char* size;
    } cases[] = {{500, "200", 24, "20"}, {-3, "3", 0, "20"}, {12, "36", 12, "36"}, {300, "150", 300, "150"}};
    for (const auto& c : cases) {
        // The setting is stored unsigned, so -3 goes in as 4294967293. It must be read back as a
        // signed number to become 0. Taken as a large value, it would end at 24 as 500 does.
        g_regUser.SetInt(key, QStringLiteral("TextRound"), quint32(c.storedRound));
        g_regUser.SetString(key, QStringLiteral("fontsize"), QString::fromLatin1(c.storedSize));
        const TextPanelSettings v = TextPanelSettings::Load(QStringLiteral("IPAPGothic"));
        EXPECT_EQ(v.radius, c.radius) << c.storedRound;
        EXPECT_EQ(v.fontSize, QString::fromLatin1(c.size)) << c.storedSize;
    }

    const QString photo =
        WriteEditPicture(folder, QStringLiteral("p.png"), {300, 200}, Qt::white, KitFormat::Png);
    CMsgRecorder recorder;
    CPhotoProcessDlg dialog;
    dialog.m_strPath = photo;
    RunWith<CPhotoProcessDlg>(dialog, [&](CPhotoProcessDlg* d) {
        CPaintOwner* canvas = d->Canvas();
        CTextPanelDlg* text = d->TextPanel();
        // An empty text is not added.
        text->SetText(QString());
        EXPECT_FALSE(text->OnAdd());
        EXPECT_EQ(recorder.LastText(), QStringLiteral("追加するテキストを入力して下さい。"));
        // A dropped picture is added; with a text file first, nothing is.
        EXPECT_FALSE(d->DropFiles({folder + QStringLiteral("memo.txt"), photo}));
        ASSERT_TRUE(d->DropFiles({photo, folder + QStringLiteral("memo.txt")}));
        // The last object is now the dropped picture. There is a selection, but it is not a text,
        // so the panel must refuse to replace it.
        canvas->m_nSelected = int(canvas->m_objects.size()) - 1;
        EXPECT_FALSE(text->OnChange());
        EXPECT_EQ(recorder.LastText(), QStringLiteral("置き換えるテキストを選択して下さい。"));
        // A text changed in place takes the panel's look; no boxes: none drawn.
        text->SetText(QStringLiteral("旧"));
        ASSERT_TRUE(text->OnAdd());
        canvas->m_nSelected = int(canvas->m_objects.size()) - 1;
        TextPanelSettings look = text->Values();
        look.backOn = false;
        look.borderOn = false;
        look.radius = 0;
        // The panel needs both the new look and the new text before OnChange, which copies them
        // into the selected object. A switched-off background or border arrives there as
        // kNoColour.
        text->SetValues(look);
        text->SetText(QStringLiteral("新"));
        ASSERT_TRUE(text->OnChange());
        const PaintObject& changed = canvas->m_objects.back();
        EXPECT_EQ(changed.szText, QStringLiteral("新"));
        EXPECT_EQ(changed.crBack, PaintObject::kNoColour);
        EXPECT_EQ(changed.crBorder, PaintObject::kNoColour);
        EXPECT_EQ(changed.wCornerSize, 0);
        // Removing and ordering act on the selection only.
        const size_t count = canvas->m_objects.size();
        d->OnRemove();
        EXPECT_EQ(canvas->m_objects.size(), count - 1);
        // The first removal also cleared the selection, so a second one must not take the object
        // that has become the last.
        d->OnRemove(); // nothing selected now
        EXPECT_EQ(canvas->m_objects.size(), count - 1);
    });
}

TEST_F(PhotoEditDialogs, ResizeTypedSizesAspectLockAndCrop)
{
    const QString photo =
        WriteEditPicture(folder, QStringLiteral("big.png"), {1600, 1200}, Qt::white, KitFormat::Png);
    CMsgRecorder recorder;
    CPhotoResizeDlg dialog;
    dialog.m_paths = {photo};
    dialog.m_chooseSavePath = [](QWidget*, const QString&, int*) {
        // ADD_FAILURE records the failure but does not leave the function, so the lambda still has
        // to return a path.
        ADD_FAILURE() << "no save-as here";
        return QString();
    };
    const int result = RunWith<CPhotoResizeDlg>(dialog, [&](CPhotoResizeDlg* d) {
        EXPECT_EQ(d->TypedWidth(), 1600);
        EXPECT_EQ(d->TypedHeight(), 1200);
        // Typed key by key, the other side follows each key and the typed side keeps every key.
        QLineEdit* width = d->WidthEdit();
        width->setFocus();
        // With the old 1600 selected, the first key replaces it and the next two are added behind
        // it: 8, 80, 800. If the height following along rewrote the width, the later keys would
        // land in the wrong place.
        width->selectAll();
        for (const char* key : {"8", "0", "0"}) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_0 + (key[0] - '0'), Qt::NoModifier,
                            QString::fromLatin1(key));
            QApplication::sendEvent(width, &press);
        }
        EXPECT_EQ(d->TypedWidth(), 800);
        EXPECT_EQ(d->TypedHeight(), 600);
        // -1 leaves that side to the aspect lock. At 4:3 a height of 300 gives a width of 400.
        d->SetTypedSize(-1, 300);
        EXPECT_EQ(d->TypedWidth(), 400);

        const struct
        {
            int width;
            const char* message;
        } refused[] = {{9, "サイズを入力して下さい。"}, {8001, "サイズをもう少し小さくして下さい。"}};
        for (const auto& r : refused) {
            d->SetTypedSize(r.width, -1); // the height follows the lock
            const qsizetype before = recorder.Count();
            d->OnResizeNext();
            // Stops here if no message came, since LastText would otherwise still hold the one
            // from the row before.
            ASSERT_EQ(recorder.Count(), before + 1);
            EXPECT_EQ(recorder.LastText(), QString::fromUtf8(r.message))
                << d->TypedWidth() << "x" << d->TypedHeight();
            EXPECT_TRUE(d->isVisible());
        }

        // Cropped to a square, the lock follows the square.
        d->OnCrop();
        // OnCrop works as a switch: the first call starts the selection, the second cuts the
        // picture to it and leaves the mode.
        EXPECT_TRUE(d->CropMode());
        CImageWnd* view = d->View();
        // At 100 % and without scrolling, one view pixel is one picture pixel. A tracker rectangle
        // of 500 by 500 from the picture's origin therefore cuts out a square.
        view->SetZoom(100, 0);
        view->m_nScrollX = view->m_nScrollY = 0;
        view->m_tracker.m_rect = QRect(view->m_nOriginX, view->m_nOriginY, 500, 500);
        d->OnCrop();
        EXPECT_FALSE(d->CropMode());
        EXPECT_EQ(d->Bitmap().Width(), d->Bitmap().Height());
        EXPECT_EQ(d->StatusText(2), QString()); // no file size after a crop
        d->SetTypedSize(400, -1);
        EXPECT_EQ(d->TypedHeight(), 400);
        recorder.Answer(IDNO); // over its own file
        // The photo is the only one in the list, so saving it also ends the dialog with kOk.
        d->OnResizeNext();
    });
    EXPECT_EQ(result, CPhotoEditDlg::kOk);
    EXPECT_EQ(dialog.m_overwritten, QStringList{photo});
    EXPECT_EQ(InfoOf(photo).width, 400);
    EXPECT_EQ(InfoOf(photo).height, 400);
}

TEST_F(PhotoEditDialogs, ConvertingAllRemainingPhotosTurnsTheBoxAndKeepsEachFormat)
{
    // The box is 1024 x 768 and is turned for upright photos. The 1200 x 1600 photo shrinks by
    // 0.64 to 768 x 1024, and 640 x 480 grows by 1.6 to fill the box. For 3000 x 2000 the width
    // decides: 1024 / 3000 x 2000 gives 683 rows. The strip would be 0.256 rows high, which rounds
    // to none.
    const struct
    {
        const char* name;
        QSize size;
        int format;
        QSize result;
    } photos[] = {
        {"upright.jpg", {1200, 1600}, KitFormat::Jfif, {768, 1024}},
        {"small.png", {640, 480}, KitFormat::Png, {1024, 768}},
        {"strip.png", {4000, 1}, KitFormat::Png, {4000, 1}}, // too thin for the box: refused, left as it was
        {"wide.bmp", {3000, 2000}, KitFormat::Bmp, {1024, 683}},
    };
    QStringList paths;
    for (const auto& p : photos)
        paths << WriteEditPicture(folder, QString::fromLatin1(p.name), p.size, QColor(90, 160, 220),
                                  p.format);
    // Skipped first photo: the batch starts at the current one.
    const QString first =
        WriteEditPicture(folder, QStringLiteral("first.png"), {300, 200}, Qt::white, KitFormat::Png);
    // Puts the skipped photo in front, so photos[i] is found at paths.at(i + 1) from here on.
    paths.prepend(first);

    CMsgRecorder recorder;
    // A single answer covers the whole batch, as the question is not repeated for each photo.
    recorder.Answer(IDNO);
    CPhotoResizeDlg dialog;
    dialog.m_paths = paths;
    const int result = RunWith<CPhotoResizeDlg>(dialog, [&](CPhotoResizeDlg* d) {
        d->OnSkip();
        // With the lock on, typing one side would change the other to suit the current photo.
        // Without it, both numbers stay and serve as the box for the batch. Each photo still keeps
        // its own proportions, as the 683 rows of the last one show.
        d->SetAspectLock(false);
        d->SetTypedSize(1024, 768);
        d->OnConvertAll();
    });
    EXPECT_EQ(result, CPhotoEditDlg::kOk);
    EXPECT_EQ(InfoOf(first).width, 300);
    for (int i = 0; i < int(std::size(photos)); ++i) {
        const KitFileInfo info = InfoOf(paths.at(i + 1));
        EXPECT_EQ(QSize(info.width, info.height), photos[i].result) << photos[i].name;
        // The JPEG kinds count as one here, so a JPEG may come back as another kind of JPEG. The
        // other formats must match exactly.
        EXPECT_TRUE(KitIsJpegFormat(photos[i].format) ? KitIsJpegFormat(info.format)
                                                      : info.format == photos[i].format)
            << photos[i].name;
    }
    // Four photos were in the batch, but the strip was refused and so is not listed as
    // overwritten. It is at index 3 of paths, and the last message ends with its path.
    EXPECT_EQ(dialog.m_overwritten.size(), 3);
    EXPECT_TRUE(recorder.LastText().endsWith(paths.at(3))) << recorder.LastText().toStdString();
}

TEST_F(PhotoEditDialogs, ConvertingAllAsNewFilesNamesThemBesideThePhotoInTheWorkFolder)
{
    const QString a =
        WriteEditPicture(folder, QStringLiteral("a.jpg"), {800, 600}, Qt::white, KitFormat::Jfif);
    // Takes the first free number, so the new file has to be named a(2).jpg. Without this file the
    // test would not show that an existing picture is left alone.
    WriteEditPicture(folder, QStringLiteral("a(1).jpg"), {80, 60}, Qt::white, KitFormat::Jfif);
    CMsgRecorder recorder;
    // IDYES asks for new files, where IDNO in the tests above wrote over the photos.
    recorder.Answer(IDYES);
    CPhotoResizeDlg dialog;
    dialog.m_paths = {a};
    RunWith<CPhotoResizeDlg>(dialog, [&](CPhotoResizeDlg* d) {
        d->SetAspectLock(false);
        d->SetTypedSize(400, 300);
        d->OnConvertAll();
    });
    ASSERT_EQ(dialog.m_newFiles.size(), 1);
    const QString made = dialog.m_newFiles.first();
    EXPECT_EQ(QFileInfo(made).fileName(), QStringLiteral("a(2).jpg"));
    EXPECT_TRUE(made.startsWith(AppPaths::WorkDir())) << made.toStdString();
    EXPECT_EQ(InfoOf(made).width, 400);
    EXPECT_EQ(InfoOf(a).width, 800); // the photo itself is kept
}

TEST_F(PhotoEditDialogs, TheWindowComesBackWhereItWasAndStaysOnTheScreen)
{
    const QRect screen(0, 0, 1600, 1000);
    const QSize minimum(580, 400);
    // The size is settled first, between the minimum and the screen, and then the position. At the
    // far corner the limits are 1600 - 64 = 1536 and 1000 - 64 = 936.
    const struct
    {
        QRect stored, placed;
    } cases[] = {
        {{120, 80, 700, 500}, {120, 80, 700, 500}},
        {{-50, -20, 700, 500}, {0, 0, 700, 500}},       // off the top left: back to the corner
        {{1590, 990, 700, 500}, {1536, 936, 700, 500}}, // at least 64 pixels stay on the screen
        {{10, 10, 100, 100}, {10, 10, 580, 400}},       // never below the minimum size
        {{0, 0, 3000, 2000}, {0, 0, 1600, 1000}},       // never larger than the screen
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPhotoEditDlg::PlacedWindowRect(c.stored, minimum, screen), c.placed) << c.stored.left();

    const QString photo =
        WriteEditPicture(folder, QStringLiteral("w.png"), {100, 80}, Qt::white, KitFormat::Png);
    const QString key = QStringLiteral("Default\\resize");
    // The four edges are stored, not a size, and right and bottom are left plus width and top plus
    // height: 120 + 700 = 820 and 80 + 500 = 580. QRect's own right() would be one less.
    g_regUser.SetInt(key, QStringLiteral("rect.left"), 120);
    g_regUser.SetInt(key, QStringLiteral("rect.top"), 80);
    g_regUser.SetInt(key, QStringLiteral("rect.right"), 820);
    g_regUser.SetInt(key, QStringLiteral("rect.bottom"), 580);
    {
        CPhotoResizeDlg dialog;
        dialog.m_paths = {photo};
        QRect shown;
        RunWith<CPhotoResizeDlg>(dialog, [&](CPhotoResizeDlg* d) {
            shown = d->geometry();
            // The last thing done before RunWith closes the dialog, so this is the place that must
            // be stored. The block then ends the dialog's life before the settings are read.
            d->setGeometry(200, 150, 640, 480);
        });
        EXPECT_EQ(shown, QRect(120, 80, 700, 500));
    }
    // Written back when the window goes.
    EXPECT_EQ(g_regUser.GetInt(key, QStringLiteral("rect.left"), 0), 200u);
    // The bottom edge is 150 + 480 = 630. The default of 0 makes a value that was not stored fail
    // the check.
    EXPECT_EQ(g_regUser.GetInt(key, QStringLiteral("rect.bottom"), 0), 630u);
}

// A dialog opened again and again, as in a program kept open all day, shows the icons and cursors its first
// opening made: each one made afresh would leave one more copy in the pixmap cache at every opening.
TEST_F(PhotoEditDialogs, OpeningADialogAgainMakesNoNewIcons)
{
    const QString photo =
        WriteEditPicture(folder, QStringLiteral("iconsagain.png"), {400, 300}, Qt::white, KitFormat::Png);
    // Copies of a pixmap share its cache key, while one made afresh gets a new key. Equal lists
    // therefore mean that the same pixmaps were shown. The keys are kept in the order the widgets
    // are found, so that order has to be the same at each opening too.
    const auto iconKeys = [](QWidget* dialog) {
        QList<qint64> keys;
        for (auto* button : dialog->findChildren<QAbstractButton*>())
            if (!button->icon().isNull())
                keys << button->icon().pixmap(button->iconSize()).cacheKey();
        for (auto* tabs : dialog->findChildren<QTabBar*>())
            for (int i = 0; i < tabs->count(); ++i)
                if (!tabs->tabIcon(i).isNull())
                    keys << tabs->tabIcon(i).pixmap(tabs->iconSize()).cacheKey();
        for (auto* widget : dialog->findChildren<QWidget*>())
            if (!widget->cursor().pixmap().isNull())
                keys << widget->cursor().pixmap().cacheKey();
        return keys;
    };
    const struct
    {
        const char* name;
        // Each call builds a dialog, reads its keys while it is open and destroys it again.
        // Whatever the next opening shares must therefore be held outside the dialog.
        std::function<QList<qint64>()> open;
    } dialogs[] = {
        {"correction",
         [&] {
             CPhotoCorrectDlg dialog;
             dialog.m_paths = {photo};
             QList<qint64> keys;
             RunWith<CPhotoCorrectDlg>(dialog, [&](CPhotoCorrectDlg* d) { keys = iconKeys(d); });
             return keys;
         }},
        {"resize",
         [&] {
             CPhotoResizeDlg dialog;
             dialog.m_paths = {photo};
             QList<qint64> keys;
             RunWith<CPhotoResizeDlg>(dialog, [&](CPhotoResizeDlg* d) { keys = iconKeys(d); });
             return keys;
         }},
        {"processing",
         [&] {
             CPhotoProcessDlg dialog;
             dialog.m_strPath = photo;
             QList<qint64> keys;
             RunWith<CPhotoProcessDlg>(dialog, [&](CPhotoProcessDlg* d) { keys = iconKeys(d); });
             return keys;
         }},
    };
    for (const auto& dialog : dialogs) {
        const QList<qint64> first = dialog.open();
        // Two empty lists would also be equal, so the comparison below means something only if the
        // first opening found at least one icon or cursor.
        EXPECT_FALSE(first.isEmpty()) << dialog.name;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(dialog.open(), first) << dialog.name;
    }
}
