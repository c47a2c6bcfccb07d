// The photo-editing commands on a real project: the dialogs run on the list's photos as a person drives
// them, and what they wrote comes back into the store, the list and the unsorted area.

#include "cimagewnd.h"
#include "commandids.h"
#include "frametest.h"
#include "imagefileinfo.h"
#include "leftframe.h"
#include "mainframe.h"
#include "mainwndfixture.h"
#include "msgrecorder.h"
#include "photocorrectdlg.h"
#include "photoeditcommands.h"
#include "photolibtree.h"
#include "photoprocessdlg.h"
#include "photoresizedlg.h"
#include "qzimagelist.h"
#include "rightframe.h"
#include "settings.h"
#include "textpaneldlg.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <exiv2/exiv2.hpp>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Averages the brightness of the decoded picture, from 0 for black to 255 for white. A file that
// cannot be decoded gives -1, below any real mean, so "brighter than before" checks on it fail
// instead of passing.
double MeanGrey(const QString& path)
{
    QImage image(path);
    if (image.isNull())
        return -1;
    image = image.convertToFormat(QImage::Format_Grayscale8);
    double sum = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            sum += qGray(image.pixel(x, y));
    // The width is made a double before the multiplication, so the pixel count of a large picture
    // cannot overflow int.
    return sum / (double(image.width()) * image.height());
}

// Opens a project with three photos in one folder before each test. The tests address photos by
// list position and rely on the titles 一, 二, 三 standing in that order, and on the first two being
// 320 by 240.
class PhotoEditTest : public FrameTest
{
protected:
    // An ASSERT inside OpenFrame only leaves OpenFrame. The wrapper makes SetUp stop as well, so
    // no test body runs on a frame that did not open.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenFrame(QStringLiteral("写真編集工事"), {{"工区1/", "一", "", 320, 240},
                                                                           {"工区1/", "二", "", 320, 240},
                                                                           {"工区1/", "三", "", 240, 320}}));
    }

    // Runs a command while `person` drives the dialog it opens.
    template <class Dialog> void RunWithPerson(int command, const std::function<void(Dialog*)>& person)
    {
        // A false result means the run with the dialog did not succeed. Checking it here matters
        // because the expectations inside `person` would otherwise be skipped without a trace.
        EXPECT_TRUE(RunWithDialog<Dialog>(command, person));
    }
};

TEST_F(PhotoEditTest, CorrectionOverwritesOnePhotoAndAddsAnotherAsANewPhoto)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    ASSERT_EQ(List().GetItemCount(), 3);
    // Paths, means and the store row are taken before the command runs, because the new photo
    // lengthens the list and positions read afterwards could point elsewhere.
    const QString first = PathAt(0), second = PathAt(1);
    const double firstBefore = MeanGrey(first), secondBefore = MeanGrey(second);
    const int firstRow = List().Item(List().GetItemAtPos(0)).userValue;
    SelectPositions({0, 1});

    CMsgRecorder recorder;
    // The answers are used up in the order the questions come, one per saved photo. IDNO keeps the
    // photo's own file name and IDYES asks for a new file.
    recorder.Answer({IDNO, IDYES}); // the first over its file, the second as a new file
    RunWithPerson<CPhotoCorrectDlg>(ID_PHOTO_COLOR_CORRECT, [&](CPhotoCorrectDlg* dialog) {
        EXPECT_EQ(dialog->Work().FullImage().Width(), 320);
        for (int photo = 0; photo < 2; ++photo) {
            // The kinds are passed as an index counted from Auto, so the enum value has Auto
            // subtracted from it.
            dialog->OnKindChanged(CorrectionStep::BrightnessContrast - CorrectionStep::Auto);
            dialog->SetSliders(16, 10);
            dialog->OnApply();
            // One step on the second turn too shows that OnSave moved on to the next photo and
            // that the first photo's correction was not carried over to it.
            EXPECT_EQ(dialog->Work().StepCount(), 1);
            dialog->OnSave();
        }
    });
    // Exactly one question per photo. A third message would be an error report, so its text is
    // printed when the count is wrong.
    ASSERT_EQ(recorder.Count(), 2) << recorder.LastText().toStdString();

    // Overwritten: brighter, the row's size follows the new file (which may by chance keep its byte count),
    // still one photo.
    EXPECT_GT(MeanGrey(first), firstBefore + 20);
    EXPECT_EQ(m_store.Photos().at(firstRow).filesize, QFileInfo(first).size());
    // New: a fourth photo in the same folder with the second photo's title; the original untouched.
    ASSERT_EQ(m_store.GetPhotoCount(), 4);
    // The untouched original is compared with a small tolerance because the means are
    // floating-point numbers; the correction itself shifts the mean by more than 20.
    EXPECT_NEAR(MeanGrey(second), secondBefore, 0.5);
    // The store held rows 0 to 2, so the added photo is row 3.
    const _PHOTODATA& added = m_store.Photos().at(3);
    EXPECT_EQ(added.Title, QStringLiteral("二"));
    const QString addedPath = m_project + QStringLiteral("工区1/") + added.FileName;
    EXPECT_GT(MeanGrey(addedPath), secondBefore + 20);
    EXPECT_EQ(List().GetItemCount(), 4);
    // Nothing of the dialog's is left in the work folder.
    EXPECT_TRUE(QDir(AppPaths::WorkDir()).entryList({QStringLiteral("edit-*")}, QDir::AllEntries).isEmpty());
}

TEST_F(PhotoEditTest, CorrectionOfAnUnsortedPhotoLandsBesideItUnderTheNextFreeName)
{
    const QString folder = g_appIni.UnsortedDir + QStringLiteral("補正現場%1/").arg(m_number);
    const QString a = MainWndFixture::WriteJpeg(folder, QStringLiteral("a.jpg"), 200, 150);
    // With a(1).jpg already taken, the first free name for a corrected a.jpg is a(2).jpg. Without
    // this file the test could not tell a search for a free name from a fixed suffix.
    MainWndFixture::WriteJpeg(folder, QStringLiteral("a(1).jpg"), 200, 150);
    m_frame->m_pLeftFrame->FillTrees();
    // The files must be on disk before the trees are loaded, or the new folder is not there to be
    // selected below.
    m_frame->m_pLeftFrame->m_treeUnsorted.LoadFolderTree(g_appIni.UnsortedDir, QString(), 1);
    SelectFolder(1, QStringLiteral("補正現場%1/").arg(m_number));
    const int index = List().FindItem(a);
    ASSERT_GE(index, 0);
    // Clears the selection first, so that a.jpg is the one photo the dialog gets.
    List().SelectAll(0, 0);
    List().SetCurSel(index, 1);

    CMsgRecorder recorder;
    recorder.Answer(IDYES);
    RunWithPerson<CPhotoCorrectDlg>(ID_PHOTO_COLOR_CORRECT, [&](CPhotoCorrectDlg* dialog) {
        // A quarter turn swaps 200 by 150 into 150 by 200, which tells the saved result from a
        // plain copy of the source.
        dialog->OnRotate(true);
        dialog->OnSave();
    });
    const QString made = folder + QStringLiteral("a(2).jpg");
    ASSERT_TRUE(QFileInfo::exists(made));
    KitFileInfo info;
    ASSERT_GE(KitGetFileInfo(made, &info), 1);
    EXPECT_EQ(info.width, 150);
    EXPECT_EQ(info.height, 200);
    EXPECT_GE(List().FindItem(made), 0);
}

// Gives an empty array when the file cannot be opened.
QByteArray FileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(PhotoEditTest, ProcessingWritesBackTheFocusedPhotoOrTheCopySavedElsewhere)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    ASSERT_EQ(List().GetItemCount(), 3);
    const QString elsewhere = TestSandbox::NewFolder(QStringLiteral("saved")) + QStringLiteral("加工済.jpg");
    // The cases run one after the other on the same project, so the photo counts add up:
    // overwriting leaves 3, saving elsewhere makes 4. The check on row 3 below holds only in this
    // order.
    const struct
    {
        int position;
        int answer; // to "別ファイル名を付けて保存しますか？"
        int photosAfter;
    } cases[] = {{0, IDNO, 3}, {1, IDYES, 4}};
    for (const auto& c : cases) {
        // Another photo is selected: processing takes the focused one only.
        SelectPositions({2});
        // The second argument 0 moves the focus without selecting, so the focused photo and the
        // selected one differ. The dialog must then open with the focused photo's path.
        List().SetCurSel(List().GetItemAtPos(c.position), 0);
        const QString photo = PathAt(c.position);
        const int row = RowAt(c.position);
        const QByteArray before = FileBytes(photo);
        CMsgRecorder recorder;
        recorder.Answer(c.answer);
        const bool opened = RunWithDialog<CPhotoProcessDlg>(ID_PHOTO_PROCESS, [&](CPhotoProcessDlg* d) {
            EXPECT_EQ(d->m_strPath, photo);
            // Replaces the file chooser with a fixed path, so that no second modal window waits
            // for a person.
            d->m_chooseSavePath = [&](QWidget*, const QString&, int*) { return elsewhere; };
            d->SelectTab(CPhotoProcessDlg::TabText);
            d->TextPanel()->SetText(QStringLiteral("注意〜"));
            ASSERT_TRUE(d->TextPanel()->OnAdd());
            // OnOK does the saving and reports whether it worked; done() then ends the dialog with
            // the code the command takes as success. An ASSERT that fails in here leaves the
            // lambda only.
            ASSERT_TRUE(d->OnOK());
            d->done(CPhotoEditDlg::kOk);
        });
        ASSERT_TRUE(opened) << c.position;
        ASSERT_EQ(m_store.GetPhotoCount(), c.photosAfter) << c.position;
        EXPECT_EQ(List().GetItemCount(), c.photosAfter) << c.position; // a new photo shows at once
        if (c.answer == IDNO) {
            EXPECT_NE(FileBytes(photo), before);
            EXPECT_EQ(m_store.Photos().at(row).filesize, QFileInfo(photo).size());
        } else {
            // Byte equality proves that the source was not even re-encoded, which a comparison of
            // brightness could miss.
            EXPECT_EQ(FileBytes(photo), before);
            // The new photo takes over its source's information; the file the person chose stays theirs.
            EXPECT_EQ(m_store.Photos().at(3).Title, m_store.Photos().at(row).Title);
            EXPECT_TRUE(QFileInfo::exists(elsewhere));
        }
    }
}

TEST_F(PhotoEditTest, ResizeWritesBackOverwrittenAndNewFilesOfTheSelection)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    const QString first = PathAt(0), second = PathAt(1);
    const int firstRow = RowAt(0);
    SelectPositions({0, 1});
    const QString elsewhere = TestSandbox::NewFolder(QStringLiteral("resized")) + QStringLiteral("小.jpg");
    CMsgRecorder recorder;
    recorder.Answer({IDNO, IDYES}); // the first over its file, the second under another name
    const bool opened = RunWithDialog<CPhotoResizeDlg>(ID_PHOTO_RESIZE, [&](CPhotoResizeDlg* d) {
        // The dialog must receive the photos in list order, since the two answers are matched to
        // them by turn. The extra parentheses keep the comma in the braces from splitting the
        // macro's arguments.
        ASSERT_EQ(d->m_paths, (QStringList{first, second}));
        d->m_chooseSavePath = [&](QWidget*, const QString&, int*) { return elsewhere; };
        for (int photo = 0; photo < 2; ++photo) {
            // Only the width is given; -1 leaves the height to the proportions, so 320 by 240
            // becomes 160 by 120.
            d->SetTypedSize(160, -1);
            d->OnResizeNext();
        }
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(QImage(first).size(), QSize(160, 120));
    // The store's width and file size must follow the overwritten file, or the record would
    // describe the old picture.
    EXPECT_EQ(m_store.Photos().at(firstRow).Width, 160);
    EXPECT_EQ(m_store.Photos().at(firstRow).filesize, QFileInfo(first).size());
    EXPECT_EQ(QImage(second).size(), QSize(320, 240));
    ASSERT_EQ(m_store.GetPhotoCount(), 4);
    EXPECT_EQ(m_store.Photos().at(3).Width, 160);
    EXPECT_EQ(m_store.Photos().at(3).Title, QStringLiteral("二"));
    EXPECT_EQ(List().GetItemCount(), 4); // the new photo shows at once
}

TEST_F(PhotoEditTest, ProcessingAndResizeNameWhatIsMissing)
{
    // Each command has two refusals: one for a folder without photos and one for a folder where
    // none is chosen.
    const struct
    {
        int command;
        bool emptyFolder;
        const char* message;
    } cases[] = {
        {ID_PHOTO_PROCESS, true, "加工する写真がありません。"},
        {ID_PHOTO_PROCESS, false, "加工する写真を選択して下さい。"},
        {ID_PHOTO_RESIZE, true, "サイズ変更する写真がありません。"},
        {ID_PHOTO_RESIZE, false, "サイズ変更する写真を選択して下さい。"},
    };
    for (const auto& c : cases) {
        SelectFolder(0, c.emptyFolder ? QString() : QStringLiteral("工区1/"));
        // Both the selection and the current item are cleared, because processing goes by the
        // focused photo and resizing by the selected ones.
        List().SelectAll(0, 0);
        List().ClearCurrentItem();
        CMsgRecorder recorder;
        // The command is run directly, without a person for a dialog: it has to stop at the
        // message.
        m_frame->OnCommand(c.command);
        ASSERT_EQ(recorder.Count(), 1) << c.message;
        EXPECT_EQ(recorder.LastText(), QString::fromUtf8(c.message));
    }
}

} // namespace
