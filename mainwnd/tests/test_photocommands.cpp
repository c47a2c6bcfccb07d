// The main window's photo commands on a real project: drops and imports through the pending list into
// the library and the unsorted area, cancelling an import, delete to the bin, flags, registration order,
// the selection commands, the wallpaper and the scanner's temporary files.

#include "cimagewnd.h"
#include "commandids.h"
#include "cviewer.h"
#include "dragdrop.h"
#include "dragorigin.h"
#include "framedown.h"
#include "frametest.h"
#include "importdestdlg.h"
#include "importsourcedlg.h"
#include "leftframe.h"
#include "mainframe.h"
#include "mainwndfixture.h"
#include "msgrecorder.h"
#include "panoramafiledlg.h"
#include "panoramajoindlg.h"
#include "panoramasizedlg.h"
#include "pendingimports.h"
#include "photocommandhandler.h"
#include "photoimporter.h"
#include "photolibtree.h"
#include "qzmsgbox.h"
#include "qzprogressctrl.h"
#include "qzpushbutton.h"
#include "qztabctrl.h"
#include "rightframe.h"
#include "scopedmount.h"
#include "settings.h"
#include "twainimportdlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

// A person in front of the real message boxes: each box that shows is answered with a click on its first
// button (or with Enter), delivered as the window system delivers it, through the box's window. A box that
// is still open at the next look did not take the answer: it is counted and closed so the test goes on.
class PersonAtTheBoxes : public QObject
{
public:
    // With withKeys set, the answer is a Return key press and the box's own default handling
    // decides which button that means. Without it, the click goes to button 0, whatever the box
    // offers there.
    explicit PersonAtTheBoxes(bool withKeys = false) : m_withKeys(withKeys)
    {
        // The real boxes are in force for the lifetime of this object, so it has to be created
        // before the call that asks and live in a scope that ends soon after it.
        QZInstallMsgBox();
        connect(&m_timer, &QTimer::timeout, this, &PersonAtTheBoxes::Look);
        // The code under test is blocked inside the box while it waits for an answer. The timer
        // still fires because the modal box runs its own event loop, and that is what lets Look
        // reach it.
        m_timer.start(20);
    }
    ~PersonAtTheBoxes() override { SetMsgBoxHandler({}); } // the tests' plain handler again

    QStringList texts; // of the boxes answered, in order
    int ignored = 0;   // boxes that did not take the answer

private:
    void Look()
    {
        // The cast gives null both when no modal widget is open and when it is some other dialog,
        // so ticks between two boxes do nothing.
        auto* box = qobject_cast<QZMsgBoxDlg*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        // One tick after the answer the same box is still modal, so the input did not reach it. It
        // is closed directly with done(), which does not depend on input, and the test can then
        // check ignored against 0.
        if (box == m_answered) {
            ++ignored;
            box->done(IDOK);
            return;
        }
        // The box is remembered and its text read before the input is sent, because the answer may
        // end the box.
        m_answered = box;
        texts << box->m_strText;
        // Input sent to the QWindow passes through Qt's own window input handling, including the
        // blocking of windows behind a modal one. An event sent straight to the button would skip
        // that and could succeed where a person's click would not.
        QWindow* window = box->windowHandle();
        if (m_withKeys) {
            QTest::keyClick(window, Qt::Key_Return);
            return;
        }
        QAbstractButton* button = box->Button(0);
        // The click needs window coordinates. The box is the top-level widget, so the button's
        // centre mapped into the box is the point inside its window.
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          button->mapTo(box, button->rect().center()));
    }

    QTimer m_timer;
    // A QPointer turns null when the box is destroyed, so a later box created at the same address
    // is not taken for one that was already answered.
    QPointer<QZMsgBoxDlg> m_answered;
    bool m_withKeys;
};

// Each test starts from an open frame on a project whose folder 工区1 holds four photos, titled 一 to
// 四, which gives the store counts their base of 4. m_card is a folder outside the project and
// serves as the source of imported files.
class PhotoCommandsTest : public FrameTest
{
protected:
    void SetUp() override
    {
        // A fatal assertion inside OpenFrame leaves only OpenFrame itself. The wrapper makes SetUp
        // stop too, before m_frame is used below.
        ASSERT_NO_FATAL_FAILURE(
            OpenFrame(QStringLiteral("写真コマンド工事"), {{"工区1/", "一", "", 120, 80},
                                                           {"工区1/", "二", "", 120, 80},
                                                           {"工区1/", "三", "", 120, 80},
                                                           {"工区1/", "四", "", 120, 80}}));
        // File names are appended to this path without a separator throughout the tests, so it has
        // to end in a slash.
        m_card = TestSandbox::NewFolder(QStringLiteral("card"));
        // The handler is found among the frame's child objects. The pointer is borrowed and valid
        // only as long as the frame.
        m_handler = m_frame->findChild<CPhotoCommandHandler*>();
        ASSERT_NE(m_handler, nullptr);
    }

    // Lists the titles in display order, going from position to store row through RowAt. A
    // position without a row gives "?", so the list keeps its length and a comparison fails at the
    // right place instead of reading row -1.
    QStringList Titles()
    {
        QStringList titles;
        for (int position = 0; position < List().GetItemCount(); ++position) {
            const int row = RowAt(position);
            titles << (row >= 0 ? m_store.Photos().at(row).Title : QStringLiteral("?"));
        }
        return titles;
    }

    QString m_card;
    CPhotoCommandHandler* m_handler = nullptr;
};

} // namespace

TEST_F(PhotoCommandsTest, DroppedPicturesAreImportedIntoTheSelectedFolder)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    ASSERT_EQ(List().GetItemCount(), 4);
    const QString jpg = MainWndFixture::WriteJpeg(m_card, QStringLiteral("DSC_1.JPG"), 160, 120);
    const QString png = m_card + QStringLiteral("plan.png");
    ASSERT_TRUE(MainWndFixture::TwoTone(50, 40).save(png));
    // The text file really exists, so its absence from the pending list comes from its kind and
    // not from a missing file.
    QFile text(m_card + QStringLiteral("memo.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();

    m_frame->DropFiles({jpg, m_card + QStringLiteral("memo.txt"), png});
    // The pending list keeps the order of the drop with the text file left out: three files
    // dropped, two pending.
    EXPECT_EQ(g_pendingImports, (QStringList{jpg, png}));
    EXPECT_EQ(m_store.GetPhotoCount(), 6);
    ASSERT_EQ(List().GetItemCount(), 6);
    const QZImageListItem& last = List().Items().back();
    // For a photo of the project userValue is its row in the store. Four photos take rows 0 to 3
    // and the two imports 4 and 5, so the last item carries 5.
    EXPECT_EQ(last.userValue, 5);
    // The expected path is built from the stored FileName, because a project photo does not keep
    // the name it had on the card.
    EXPECT_EQ(last.path, m_project + QStringLiteral("工区1/") + m_store.Photos().at(5).FileName);
    EXPECT_TRUE(QFileInfo::exists(last.path));
    EXPECT_EQ(List().CurrentItem(), 5);
    CPhotoLibTree& tree = m_frame->m_pLeftFrame->m_treeLibrary;
    EXPECT_EQ(tree.GetItemPhotoCount(tree.currentItem()), 6);
    EXPECT_FALSE(m_frame->m_pFrameDown->m_wndProgress->isVisible()); // hidden again afterwards

    // A drop with no picture imports nothing; on the search tab nothing is imported either.
    m_frame->DropFiles({m_card + QStringLiteral("memo.txt")});
    EXPECT_EQ(m_store.GetPhotoCount(), 6);
    m_frame->m_pLeftFrame->AddSearchTab();
    m_frame->m_pLeftFrame->SetTab(2);
    g_pendingImports = QStringList{jpg};
    // The call returns 1 here while the store stays at 6, so on this tab the store count is the
    // figure that shows whether a photo was registered.
    EXPECT_EQ(m_handler->ImportPendingFiles(), 1);
    EXPECT_EQ(m_store.GetPhotoCount(), 6);
}

TEST_F(PhotoCommandsTest, ATreeDropImportsIntoTheDroppedOnFolderAndDrawingsAttach)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    // The folder is made on disk after the tree was filled. The tree has to be loaded again before
    // FindItemByPath can return an item for it.
    ASSERT_TRUE(QDir().mkpath(m_project + QStringLiteral("工区3")));
    CPhotoLibTree& tree = m_frame->m_pLeftFrame->m_treeLibrary;
    tree.LoadFolderTree(m_project, QStringLiteral("工区1/"), 1);
    QTreeWidgetItem* target = tree.FindItemByPath(tree.RootItem(), QStringLiteral("工区3/"));
    ASSERT_NE(target, nullptr);
    const QString jpg = MainWndFixture::WriteJpeg(m_card, QStringLiteral("drop.jpg"), 90, 60);
    // 工区1 is selected when the drop arrives on 工区3. The drop has to select its target first,
    // because the photo must land in 工区3 and not in the folder that was open.
    tree.OnDropFiles(target, {jpg}, 1);
    EXPECT_EQ(tree.currentItem(), target);
    ASSERT_EQ(m_store.GetPhotoCount(), 5);
    EXPECT_TRUE(QFileInfo::exists(m_project + QStringLiteral("工区3/") + m_store.Photos().at(4).FileName));

    const QString drawing = m_card + QStringLiteral("図面.png");
    ASSERT_TRUE(MainWndFixture::TwoTone(60, 40).save(drawing));
    // One of the two pending files does not exist. It is passed over, so the result counts one
    // attached drawing and the photo gets one entry in Refs.
    g_pendingImports = QStringList{drawing, m_card + QStringLiteral("none.png")};
    EXPECT_EQ(m_handler->ImportPendingRefDrawings(4), 1);
    ASSERT_EQ(m_store.Photos().at(4).Refs.size(), 1);
    EXPECT_TRUE(
        QFileInfo::exists(m_project + QStringLiteral("工区3/") + m_store.Photos().at(4).Refs[0].FileNameAdd));
    // The store has rows 0 to 4, so row 99 names no photo and the call returns 0.
    EXPECT_EQ(m_handler->ImportPendingRefDrawings(99), 0);
}

// A drag as its source offers it: the keys held, the actions offered, and whether it is the program's own
// (its photo list's) or comes from elsewhere (a file manager).
struct Drag
{
    // The tests fill this struct by position, as in {{}, Qt::MoveAction}, as well as by name, so
    // the order of the fields matters.
    Qt::KeyboardModifiers keys = {};
    // Both actions are offered unless a test narrows them, which leaves the choice to the widget
    // and makes its answer worth checking.
    Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction;
    // Kept false for files from outside. When true the data is marked before delivery, and a
    // widget can then tell its own photos from new files.
    bool own = false;
};

// A drag of files onto a widget as Qt delivers it. answers, when given, gets the action the widget
// answered to the entry, the move and the drop (IgnoreAction where it refused).
bool DragAndDrop(QWidget* target, QPoint at, const QStringList& files, const Drag& drag = {},
                 QList<Qt::DropAction>* answers = nullptr)
{
    // The data is owned here and outlives the whole delivery, since the entry, the move and the
    // drop all refer to the same object.
    const std::unique_ptr<QMimeData> data = FileDragData(files);
    if (drag.own)
        DragOrigin::MarkAsOwn(data.get());
    const QList<Qt::DropAction> answered = DeliverDrag(target, at, *data, drag.offered, drag.keys);
    if (answers)
        *answers = answered;
    // The last answer is the one given to the drop itself, so the function returns true only when
    // the drop was accepted, whatever the entry and the move were told.
    return answered.last() != Qt::IgnoreAction;
}

TEST_F(PhotoCommandsTest, PhotosDraggedOntoACategoryTabTakeItsCategoryAndNothingIsCopied)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    CRightFrame* right = m_frame->m_pRightFrame;
    QZTabCtrl* tabs = right->m_wndTabs;
    // Tabs 2 and 3 are used as category tabs and tab 1 as the one for photos without a category,
    // so at least four are needed.
    ASSERT_GE(tabs->count(), 4);
    // A photo takes the category the tab shows, as the medium will carry it.
    const QString category = tabs->tabText(2);
    ASSERT_FALSE(category.isEmpty());
    const QStringList dragged{List().Item(1).path, List().Item(2).path};
    // The folder listing before the drag is compared with the one after it. A copied or renamed
    // file would show up there even if the store count stayed at 4.
    const QStringList before = QDir(m_project + QStringLiteral("工区1/")).entryList(QDir::Files);

    EXPECT_TRUE(DragAndDrop(tabs, tabs->tabRect(2).center(), dragged, {.own = true}));
    EXPECT_EQ(m_store.GetPhotoCount(), 4);
    EXPECT_EQ(QDir(m_project + QStringLiteral("工区1/")).entryList(QDir::Files), before);
    EXPECT_EQ(m_store.Photos().at(m_rows[1]).Category, category);
    EXPECT_EQ(m_store.Photos().at(m_rows[2]).Category, category);
    EXPECT_EQ(m_store.Photos().at(m_rows[0]).Category, QString());
    // A second store reads the project from disk, which proves that the category was saved and not
    // merely changed in memory.
    CProjectStore reopened;
    ASSERT_TRUE(reopened.Open(m_project, 1, 0));
    EXPECT_EQ(reopened.Photos().at(m_rows[1]).Category, category);
    // The tab shown and the list agree: still every photo of the folder.
    EXPECT_EQ(tabs->currentIndex(), 0);
    EXPECT_EQ(List().GetItemCount(), 4);
    // -1 means that no tab is marked as a drop target, so the marking from the drag is gone once
    // the drop is done.
    EXPECT_EQ(tabs->m_nDropHighlight, -1);

    // On the (未入力) tab a photo given a category leaves the list; the tab stays the highlighted one.
    tabs->setCurrentIndex(1);
    // Pending events are run before the list is read, so that a refresh queued by the tab change
    // is included. 二 and 三 have a category by now, which leaves 一 and 四.
    QApplication::processEvents();
    ASSERT_EQ(Titles(), (QStringList{QStringLiteral("一"), QStringLiteral("四")}));
    // The list was filtered by the tab, so the item index of 四 is no longer its old one. Its path
    // still identifies it.
    const int uncategorised =
        List().FindItem(m_project + QStringLiteral("工区1/") + m_store.Photos().at(m_rows[3]).FileName);
    ASSERT_GE(uncategorised, 0);
    EXPECT_TRUE(
        DragAndDrop(tabs, tabs->tabRect(3).center(), {List().Item(uncategorised).path}, {.own = true}));
    EXPECT_EQ(m_store.Photos().at(m_rows[3]).Category, tabs->tabText(3));
    EXPECT_EQ(tabs->currentIndex(), 1);
    EXPECT_EQ(tabs->m_nDropHighlight, -1);
    EXPECT_EQ(Titles(), QStringList{QStringLiteral("一")});
    EXPECT_EQ(m_store.GetPhotoCount(), 4);
}

// The list imports what is dropped on it, with or without Shift: the drag source is told a copy from the
// first move on, so that a file manager that deletes on a move keeps the originals.
TEST_F(PhotoCommandsTest, ADropOnTheListIsAnsweredAsTheCopyItIs)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    // The recorder takes the place of the person at the boxes, and its count at the end shows that
    // neither the accepted drops nor the refused one put up a message.
    CMsgRecorder recorder;
    int n = 0;
    for (const Qt::KeyboardModifiers modifiers :
         {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier)}) {
        // The counter gives each pass its own file, DROP_1 and then DROP_2, so the second drop is
        // not a repeat of the first.
        const QString file =
            MainWndFixture::WriteJpeg(m_card, QStringLiteral("DROP_%1.JPG").arg(++n), 60, 40);
        QList<Qt::DropAction> answers;
        EXPECT_TRUE(DragAndDrop(List().viewport(), QPoint(30, 30), {file}, {modifiers}, &answers));
        // Three answers are expected, for the entry, the move and the drop, each of them a copy. A
        // first answer of move would already tell the source something else.
        EXPECT_EQ(answers, QList<Qt::DropAction>(3, Qt::CopyAction)) << int(modifiers);
        EXPECT_TRUE(QFileInfo::exists(file));
    }
    // A drag that offers nothing but a move is refused: the program would copy, and its source delete.
    const QString moveOnly = MainWndFixture::WriteJpeg(m_card, QStringLiteral("DROP_MOVE.JPG"), 60, 40);
    QList<Qt::DropAction> answers;
    EXPECT_FALSE(DragAndDrop(List().viewport(), QPoint(30, 30), {moveOnly}, {{}, Qt::MoveAction}, &answers));
    EXPECT_EQ(answers, QList<Qt::DropAction>(3, Qt::IgnoreAction));
    // Four photos plus one for each of the two accepted drops make 6. The refused drag added none.
    EXPECT_EQ(m_store.GetPhotoCount(), 6);
    EXPECT_EQ(recorder.Count(), 0);
}

// A dropped file that is no picture is named in the one message at the end; the pictures beside it
// arrive and nothing of it stays in the project.
TEST_F(PhotoCommandsTest, ADroppedFileThatIsNoPictureIsNamedAndLeavesNothing)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    const QString noise = m_card + QStringLiteral("IMG_9002.JPG");
    {
        // The inner scope closes the file, so its bytes are on disk before the drop reads it.
        QFile file(noise);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray bytes(50000, Qt::Uninitialized);
        // The bytes are the same on every run, beginning 13, 151. The remainder is at most 250, so
        // the value 255 that opens a JPEG file does not occur and only the file's name says
        // picture.
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytes[i] = char((i * 7919 + 13) % 251);
        file.write(bytes);
    }
    const QString picture = MainWndFixture::WriteJpeg(m_card, QStringLiteral("IMG_9001.JPG"), 60, 40);
    // Hidden files are listed too, so a hidden temporary file left behind by the failed import
    // would also change the count.
    const QStringList before =
        QDir(m_project + QStringLiteral("工区1/")).entryList(QDir::Files | QDir::Hidden);
    CMsgRecorder recorder;
    EXPECT_TRUE(DragAndDrop(List().viewport(), QPoint(30, 30), {picture, noise}));
    ASSERT_EQ(m_store.GetPhotoCount(), 5);
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_TRUE(recorder.LastText().contains(QStringLiteral("1枚の写真は取り込まれませんでした。")));
    EXPECT_TRUE(recorder.LastText().contains(QDir::toNativeSeparators(noise)));
    const QStringList after =
        QDir(m_project + QStringLiteral("工区1/")).entryList(QDir::Files | QDir::Hidden);
    // Exactly one file more than before: the good picture. Anything kept of the noise file would
    // make it two.
    EXPECT_EQ(after.size(), before.size() + 1);
    EXPECT_TRUE(after.contains(m_store.Photos().at(4).FileName));
}

// Importing into a folder that cannot be written says so once, naming the disk and how many arrived.
TEST_F(PhotoCommandsTest, AnImportIntoAReadOnlyFolderSaysSoOnce)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    QStringList files;
    for (int i = 0; i < 5; ++i)
        files << MainWndFixture::WriteJpeg(m_card, QStringLiteral("RO_%1.JPG").arg(i), 60, 40);
    const QString target = m_project + QStringLiteral("工区1/");
    // The mount lasts as long as this object, so the folder stays read-only through the checks and
    // is released when the test returns.
    const ScopedMount readOnly(ScopedMount::ReadOnly, target);
    if (!readOnly.IsMounted())
        GTEST_SKIP() << "mounting a test disk needs root";
    CMsgRecorder recorder;
    g_pendingImports = files;
    // The pending list is filled directly and no drop is simulated, so the result can be checked:
    // none of the five arrived.
    EXPECT_EQ(m_handler->ImportPendingFiles(), 0);
    ASSERT_EQ(recorder.Count(), 1);
    // cleanPath takes off the trailing slash of target, so the check also holds when the message
    // names the folder without one.
    EXPECT_TRUE(recorder.LastText().contains(QDir::toNativeSeparators(QDir::cleanPath(target))))
        << recorder.LastText().toStdString();
    EXPECT_TRUE(recorder.LastText().contains(QStringLiteral("0枚（5枚中）")));
    EXPECT_EQ(m_store.GetPhotoCount(), 4);
}

TEST_F(PhotoCommandsTest, AShiftDropFromOutsideIsImportedAndMovesNothing)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    // A picture from another project's folder, named like a photo of this one.
    const QString foreign = MainWndFixture::WriteJpeg(m_card, QStringLiteral("P0000001.JPG"), 70, 50);
    const QString ownFirst = m_project + QStringLiteral("工区1/") + m_store.Photos().at(m_rows[0]).FileName;
    // The bytes of the project's own photo are read before the drop. A file of the same name
    // arriving in its folder could overwrite it without changing any row of the store.
    const QByteArray ownBytes = [&] {
        QFile file(ownFirst);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // A copy, not a reference, because the import below changes the store's list and the old row
    // is needed for comparison.
    const _PHOTODATA firstRow = m_store.Photos().at(m_rows[0]);

    QWidget* viewport = List().viewport();
    EXPECT_TRUE(DragAndDrop(viewport, QPoint(30, 30), {foreign}, {Qt::ShiftModifier}));
    EXPECT_TRUE(QFileInfo::exists(foreign)); // imported, not moved
    ASSERT_EQ(m_store.GetPhotoCount(), 5);
    EXPECT_EQ(List().GetItemCount(), 5);
    EXPECT_EQ(m_store.Photos().at(m_rows[0]).FileName, firstRow.FileName);
    EXPECT_EQ(m_store.Photos().at(m_rows[0]).Title, firstRow.Title);
    QFile own(ownFirst);
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), ownBytes);
    // The incoming picture has to get a file name of its own, even though it arrived with a name
    // in the project's own pattern.
    EXPECT_NE(m_store.Photos().at(4).FileName, firstRow.FileName);
}

TEST_F(PhotoCommandsTest, FolderImportCommandRunsBothPagesAndImportsIntoTheChosenFolder)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    const QString folder = TestSandbox::NewFolder(QStringLiteral("folderimport"));
    for (int i = 1; i <= 3; ++i)
        MainWndFixture::WriteJpeg(folder, QStringLiteral("F_%1.JPG").arg(i), 80, 60);
    // Made before the command runs, so that the destination page finds 工区2 when it fills its tree.
    ASSERT_TRUE(QDir().mkpath(m_project + QStringLiteral("工区2")));
    // The source page takes its starting folder from this setting, which is how it comes to show
    // the three pictures without anybody browsing.
    g_regUser.SetString(QStringLiteral("Default\\Import"), QStringLiteral("dir"), folder);

    // The person in front of the two pages: check two pictures, go on, choose 工区2, import.
    CMsgRecorder recorder;
    bool sawSource = false, sawDest = false;
    // OnCommand does not return until the pages are closed, so the person's part is queued
    // beforehand and runs in the first page's event loop.
    QTimer::singleShot(0, [&] {
        auto* source = qobject_cast<CImportSourceDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(source, nullptr);
        sawSource = true;
        EXPECT_EQ(source->m_thumbs->GetItemCount(), 3);
        source->m_thumbs->SetCurSel(0, 1);
        source->m_thumbs->SetCurSel(2, 1);
        // The second page's part is queued before OnNext for the same reason: by the time OnNext
        // or the command returns, that page may already be over.
        QTimer::singleShot(0, [&] {
            auto* page = qobject_cast<CImportDestDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(page, nullptr);
            sawDest = true;
            page->m_managedTree->setCurrentItem(page->m_managedTree->FindItemByPath(
                page->m_managedTree->RootItem(), QStringLiteral("工区2/")));
            page->OnImport();
        });
        source->OnNext();
    });
    m_frame->OnCommand(ID_IMPORT_FOLDER);
    EXPECT_TRUE(sawSource);
    EXPECT_TRUE(sawDest);
    EXPECT_EQ(g_importDestFolder, QStringLiteral("工区2/"));
    // Items 0 and 2 were checked, so F_1 and F_3 are pending and F_2 is left out.
    EXPECT_EQ(g_pendingImports,
              (QStringList{folder + QStringLiteral("F_1.JPG"), folder + QStringLiteral("F_3.JPG")}));
    ASSERT_EQ(m_store.GetPhotoCount(), 6);
    QString shown;
    ASSERT_TRUE(m_frame->m_pLeftFrame->m_treeLibrary.GetSelectedPath(&shown, 0));
    EXPECT_EQ(shown, QStringLiteral("工区2/"));
    // The list has moved to 工区2 and shows just the two imports, while the store counts 4 + 2 = 6
    // for the whole project.
    EXPECT_EQ(List().GetItemCount(), 2);
    for (const QZImageListItem& item : List().Items())
        EXPECT_TRUE(item.path.startsWith(m_project + QStringLiteral("工区2/P"))) << item.path.toStdString();
}

TEST_F(PhotoCommandsTest, UnsortedImportsCopyAndListTheFiles)
{
    const QString unsorted = g_appIni.UnsortedDir + QStringLiteral("取込先%1/").arg(m_number);
    // The order matters: the folder has to be on disk before the trees are filled, and its item
    // has to be in the tree before it can be selected.
    QDir().mkpath(unsorted);
    m_frame->m_pLeftFrame->FillTrees();
    m_frame->m_pLeftFrame->m_treeUnsorted.LoadFolderTree(g_appIni.UnsortedDir, QString(), 1);
    SelectFolder(1, QStringLiteral("取込先%1/").arg(m_number));
    const QString a = MainWndFixture::WriteJpeg(m_card, QStringLiteral("A.JPG"), 64, 48);
    const QString b = MainWndFixture::WriteJpeg(m_card, QStringLiteral("B.JPG"), 64, 48);
    g_pendingImports = QStringList{a, b};
    EXPECT_EQ(m_handler->ImportPendingFiles(), 2);
    // Files in the unsorted area keep the names they came with, unlike photos imported into the
    // project.
    EXPECT_TRUE(QFileInfo::exists(unsorted + QStringLiteral("A.JPG")));
    ASSERT_EQ(List().GetItemCount(), 2);
    EXPECT_EQ(List().Item(1).path, unsorted + QStringLiteral("B.JPG"));
    // -1 marks an item without a row in the store, as unsorted files are not registered there.
    EXPECT_EQ(List().Item(1).userValue, -1);

    // The overwrite question asked during the import takes the person's keys (the main window's input is
    // held back); agreeing keeps one item.
    int imported = 0;
    {
        PersonAtTheBoxes person(/*withKeys=*/true);
        // B.JPG is already in the folder from the first import, so bringing it in again raises the
        // overwrite question.
        g_pendingImports = QStringList{b};
        imported = m_handler->ImportPendingFiles();
        EXPECT_EQ(person.texts.size(), 1);
        EXPECT_EQ(person.ignored, 0);
    }
    EXPECT_EQ(imported, 1);
    EXPECT_EQ(List().GetItemCount(), 2);
}

TEST_F(PhotoCommandsTest, ADamagedPhotoIsSkippedAndSummedUpWhileTheBoxTakesClicks)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    g_appIni.AutoResize = 3; // down-sized to 1280 x 960: every picture is decoded
    // At 1600 x 1200 the pictures exceed the target size, so the down-sizing has real work to do
    // on them.
    const QString first = MainWndFixture::WriteJpeg(m_card, QStringLiteral("DSC_1.JPG"), 1600, 1200);
    const QString damaged = MainWndFixture::WriteJpeg(m_card, QStringLiteral("DSC_2.JPG"), 1600, 1200);
    const QString last = MainWndFixture::WriteJpeg(m_card, QStringLiteral("DSC_3.JPG"), 1600, 1200);
    QFile cut(damaged);
    // Resizing keeps the first third of the bytes, so the file still begins like a JPEG and breaks
    // off later.
    ASSERT_TRUE(cut.resize(cut.size() / 3)); // the card was pulled while writing

    g_pendingImports = QStringList{first, damaged, last};
    int imported = 0;
    {
        PersonAtTheBoxes person;
        imported = m_handler->ImportPendingFiles();
        EXPECT_EQ(person.ignored, 0);
        // One message at the end names it: no box of its own stops the run.
        ASSERT_EQ(person.texts.size(), 1);
        // The expected text comes from the importer's own function, so a change of wording there
        // does not break this test.
        EXPECT_EQ(person.texts[0], CPhotoImporter::SkippedSummary({damaged}));
        EXPECT_TRUE(person.texts[0].contains(QDir::toNativeSeparators(damaged)));
    }
    EXPECT_EQ(imported, 2);
    EXPECT_EQ(m_store.GetPhotoCount(), 6);
    EXPECT_EQ(List().GetItemCount(), 6);
    EXPECT_FALSE(m_frame->m_pFrameDown->m_wndProgress->isVisible());
    // g_appIni is global and outlives the fixture, so the setting is put back for the tests that
    // follow.
    g_appIni.AutoResize = 0;
}

TEST_F(PhotoCommandsTest, EscapeStopsAnImportBetweenPhotosAndEveryPhotoIsWhole)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    QStringList files;
    for (int i = 0; i < 40; ++i)
        files << MainWndFixture::WriteJpeg(m_card, QStringLiteral("IMG_%1.JPG").arg(i), 48, 36);
    g_pendingImports = files;
    int ticks = 0;
    QTimer escape;
    QObject::connect(&escape, &QTimer::timeout, [&] {
        // The zero timer ticks whenever the import lets events run. Comparing with exactly 5 posts
        // the key once, when the import is already under way; postEvent takes ownership of the
        // event, so it is created with new.
        if (++ticks == 5)
            QApplication::postEvent(m_frame.get(),
                                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
    });
    escape.start(0);
    const int imported = m_handler->ImportPendingFiles();
    escape.stop();
    // How many photos are done when the key is handled depends on timing, so only the upper limit
    // is fixed. The later checks use the returned number: with 6 imported, the store must hold 10.
    EXPECT_LT(imported, 40);
    EXPECT_EQ(m_store.GetPhotoCount(), 4 + imported);
    CProjectStore reopened;
    ASSERT_TRUE(reopened.Open(m_project, 1, 0));
    EXPECT_EQ(reopened.GetPhotoCount(), 4 + imported);
    // Every photo of this project lies in 工区1, so one folder is enough to check that no row was
    // saved without its file.
    for (const _PHOTODATA& photo : reopened.Photos())
        EXPECT_TRUE(QFileInfo::exists(m_project + QStringLiteral("工区1/") + photo.FileName));
}

TEST_F(PhotoCommandsTest, DeleteAsksThenMovesTheFilesToTheBin)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    CMsgRecorder recorder;
    // SelectAll with 0 clears the selection, and the command then asks for a selection and deletes
    // nothing.
    List().SelectAll(0, 0);
    m_frame->OnCommand(ID_PHOTO_DELETE);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("削除する写真を選択して下さい。"));
    SelectPositions({1, 2});
    // The path is taken while the item still exists. After the deletion the same position would
    // give another photo.
    const QString second = List().Item(List().GetItemAtPos(1)).path;
    recorder.Answer(IDNO);
    m_frame->OnCommand(ID_PHOTO_DELETE);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("選択の 2枚の写真を削除しますか？"));
    EXPECT_TRUE(QFileInfo::exists(second));
    recorder.Answer(IDYES);
    m_frame->OnCommand(ID_PHOTO_DELETE);
    EXPECT_FALSE(QFileInfo::exists(second));
    // The file keeps its name in the bin, so it can be looked up there by the name it had in the
    // folder.
    EXPECT_TRUE(QFileInfo::exists(m_store.GetRecycleFolder() + QFileInfo(second).fileName()));
    EXPECT_EQ(List().GetItemCount(), 2);
}

TEST_F(PhotoCommandsTest, FlagsOrderAndSelectionCommands)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    ASSERT_EQ(Titles(), (QStringList{"一", "二", "三", "四"}));
    CMsgRecorder recorder;
    List().SelectAll(0, 0);
    m_frame->OnCommand(ID_PHOTO_SUBMIT);
    EXPECT_EQ(recorder.LastCaption(), QStringLiteral("写真提出・未提出"));
    m_frame->OnCommand(ID_PHOTO_REPRESENTATIVE);
    EXPECT_EQ(recorder.LastCaption(), QStringLiteral("代表写真"));

    // The selection made here has to survive the two flag commands, since the move up below works
    // on the same two photos.
    SelectPositions({1, 2});
    m_frame->OnCommand(ID_PHOTO_SUBMIT);
    m_frame->OnCommand(ID_PHOTO_REPRESENTATIVE);
    EXPECT_EQ(m_store.Photos().at(m_rows[1]).Submit, 1);
    EXPECT_EQ(m_store.Photos().at(m_rows[2]).Representative, 1);
    EXPECT_EQ(m_store.Photos().at(m_rows[0]).Submit, 0);

    // Up with 二 and 三 selected: 二 三 一 四, numbered 1 2 3 4 in that order.
    m_frame->OnCommand(ID_PHOTO_MOVE_UP);
    EXPECT_EQ(Titles(), (QStringList{"二", "三", "一", "四"}));
    CProjectStore reopened;
    ASSERT_TRUE(reopened.Open(m_project, 1, 0));
    // Moving changes sortNo and leaves the rows where they are. So m_rows[1], which is 二, is read
    // at its old row and now carries number 1.
    EXPECT_EQ(reopened.Photos().at(m_rows[1]).sortNo, 1);
    EXPECT_EQ(reopened.Photos().at(m_rows[2]).sortNo, 2);
    EXPECT_EQ(reopened.Photos().at(m_rows[0]).sortNo, 3);
    EXPECT_EQ(reopened.Photos().at(m_rows[3]).sortNo, 4);
    EXPECT_EQ(reopened.Photos().at(m_rows[1]).Submit, 1);
    // The first is selected now: up moves nothing.
    m_frame->OnCommand(ID_PHOTO_MOVE_UP);
    EXPECT_EQ(Titles(), (QStringList{"二", "三", "一", "四"}));

    // 二 and 三 stand selected at positions 0 and 1, so inverting selects 一 and 四 at positions 2 and
    // 3.
    m_frame->OnCommand(ID_EDIT_SELECT_INVERT); // invert
    EXPECT_EQ(List().GetSelectedCount(), 2);
    EXPECT_TRUE(List().Item(List().GetItemAtPos(2)).selected);
    m_frame->OnCommand(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(List().GetSelectedCount(), 4);
    m_frame->OnCommand(ID_EDIT_SELECT_NONE);
    EXPECT_EQ(List().GetSelectedCount(), 0);
}

TEST_F(PhotoCommandsTest, WallpaperIsWrittenAndAppliedOrTheUserIsTold)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    List().SetCurSel(0, 1);
    const QString log = TestSandbox::NewFolder(QStringLiteral("gs")) + QStringLiteral("calls.txt");
    const QString script = TestSandbox::RecordingProgram(QStringLiteral("gsettings"), log);
    // The variable points the program at a script that writes its calls to the log, so the real
    // desktop settings stay untouched. It is removed right after the command.
    TestSandbox::SetEnv("TOVIK_GSETTINGS", script.toUtf8());
    CMsgRecorder recorder;
    m_frame->OnCommand(ID_WALLPAPER_TILE); // tiled
    TestSandbox::UnsetEnv("TOVIK_GSETTINGS");
    EXPECT_EQ(recorder.Count(), 0);
    const QString target = CPhotoCommands::WallpaperFilePath();
    // The written picture has the photo's own size of 120 x 80, so tiling works on the unscaled
    // photo.
    EXPECT_EQ(QImage(target).size(), QSize(120, 80));
    QFile calls(log);
    ASSERT_TRUE(calls.open(QIODevice::ReadOnly));
    EXPECT_TRUE(calls.readAll().contains("picture-options wallpaper"));

    // The desktop name is changed for one command and then put back, because the environment
    // belongs to the whole test process.
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    TestSandbox::SetEnv("XDG_CURRENT_DESKTOP", "XFCE");
    m_frame->OnCommand(ID_WALLPAPER_CENTER);
    TestSandbox::SetEnv("XDG_CURRENT_DESKTOP", desktop);
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_TRUE(recorder.LastText().startsWith(QStringLiteral("このデスクトップには壁紙を設定できません。")));
}

TEST_F(PhotoCommandsTest, ScannerCommandImportsTheScanAndRemovesItsTemporaryFile)
{
    TestSandbox::ConfigureSane(true);
    SelectFolder(0, QStringLiteral("工区1/"));
    CMsgRecorder recorder;
    bool sawScanner = false, sawDest = false;
    QTimer::singleShot(0, [&] {
        auto* scanner = qobject_cast<CTwainImportDlg*>(QApplication::activeModalWidget());
        // Leaving here keeps sawScanner false, and the test is skipped after the command has
        // returned.
        if (!scanner)
            return; // no device: the dialog said so and ended
        sawScanner = true;
        scanner->m_name->setText(QStringLiteral("scan"));
        QTimer::singleShot(0, [&] {
            auto* page = qobject_cast<CImportDestDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(page, nullptr);
            sawDest = true;
            // The destination page opens with the folder selected in the main window, so importing
            // without a choice goes to 工区1.
            EXPECT_EQ(page->m_managedTree->ItemPath(page->m_managedTree->currentItem(), false),
                      QStringLiteral("工区1/"));
            page->OnImport();
        });
        scanner->OnNext();
    });
    m_frame->OnCommand(ID_IMPORT_SCANNER);
    if (!sawScanner)
        GTEST_SKIP() << "SANE's test backend (libsane1) is not installed";
    EXPECT_TRUE(sawDest);
    // The pending list still names the scan after the import, which is how the test knows the path
    // to look for. The name scan typed above became scan0001.jpg.
    ASSERT_EQ(g_pendingImports, QStringList{AppPaths::WorkDir() + QStringLiteral("scan0001.jpg")});
    EXPECT_FALSE(QFileInfo::exists(g_pendingImports.first())); // imported, so removed
    ASSERT_EQ(m_store.GetPhotoCount(), 5);
    EXPECT_EQ(List().GetItemCount(), 5);
    EXPECT_EQ(List().Items().back().userValue, 4);
    EXPECT_EQ(recorder.Count(), 0);
}

TEST_F(PhotoCommandsTest, ScannedFilesAreDeletedOnlyWhenImported)
{
    const QString work = AppPaths::WorkDir();
    QDir().mkpath(work);
    const QString done = MainWndFixture::WriteJpeg(work, QStringLiteral("scan0001.jpg"), 30, 20);
    const QString failed = MainWndFixture::WriteJpeg(work, QStringLiteral("scan0002.jpg"), 30, 20);
    g_pendingImports = QStringList{done, failed};
    CMsgRecorder recorder;
    // The argument lists the files that were imported. Whatever else is pending is kept on disk
    // and returned, and a single message names the folder where it lies.
    EXPECT_EQ(m_handler->DeleteScannedFiles({done}), QStringList{failed});
    EXPECT_FALSE(QFileInfo::exists(done));
    EXPECT_TRUE(QFileInfo::exists(failed));
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_TRUE(recorder.LastText().contains(QDir::toNativeSeparators(work)));
}

TEST_F(PhotoCommandsTest, ViewerOpensOnTheFocusedPhotoAndEnterOpensItToo)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    // The paths are collected in display order, because the viewer has to page through the photos
    // in the order in which the list shows them.
    QStringList shown;
    for (int position = 0; position < List().GetItemCount(); ++position)
        shown << List().Item(List().GetItemAtPos(position)).path;
    ASSERT_EQ(shown.size(), 4);
    EXPECT_TRUE(m_frame->IsCommandEnabled(ID_PHOTO_VIEWER));

    // Nothing focused: nothing opens.
    List().SetCurSel(-1, 0);
    int opened = 0;
    QStringList files;
    int start = -1;
    bool frameHidden = false;
    // Used for both openings. The viewer's fields are read before Escape is sent, since Escape
    // ends the viewer and it may be gone afterwards.
    auto person = [&] {
        auto* viewer = qobject_cast<CViewer*>(QApplication::activeModalWidget());
        ASSERT_NE(viewer, nullptr);
        ++opened;
        files = viewer->m_FileList;
        start = viewer->m_nCurrent;
        frameHidden = !m_frame->isVisible();
        // sendEvent delivers at once and does not take ownership, so the event can live on the
        // stack, unlike the posted one in the import test.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(viewer->m_wndImage, &esc);
    };
    // The command is tried only if the list really has no focused item. With one, the viewer would
    // open and wait with nobody queued to close it.
    if (List().GetCurSel(nullptr) < 0) {
        m_frame->OnCommand(ID_PHOTO_VIEWER);
        EXPECT_EQ(opened, 0);
    }

    List().SetCurSel(List().GetItemAtPos(2), 1);
    QTimer::singleShot(0, person);
    m_frame->OnCommand(ID_PHOTO_VIEWER);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(files, shown);
    // The start index counts within the viewer's file list, so the photo at display position 2
    // gives 2.
    EXPECT_EQ(start, 2);
    EXPECT_TRUE(frameHidden);
    EXPECT_TRUE(m_frame->isVisible());

    // Enter on the list runs the same command.
    List().setFocus();
    QApplication::processEvents();
    // Whether the list gets the keyboard focus depends on the window system the test runs under,
    // so the Enter part is checked only where it does.
    if (QApplication::focusWidget() == &List()) {
        QTimer::singleShot(0, person);
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&List(), &enter);
        EXPECT_EQ(opened, 2);
        EXPECT_EQ(start, 2);
    }
}

TEST_F(PhotoCommandsTest, PanoramaResultIsImportedIntoTheSelectedFolder)
{
    SelectFolder(0, QStringLiteral("工区1/"));
    CMsgRecorder recorder;
    const int before = List().GetItemCount();
    const int stored = m_store.GetPhotoCount();
    QStringList photos;
    for (int position = 0; position < 2; ++position)
        photos << List().Item(List().GetItemAtPos(position)).path;
    const QString saveAs = TestSandbox::NewFolder(QStringLiteral("pano")) + QStringLiteral("joined.jpg");
    // A person clicks through the three pages.
    QTimer::singleShot(0, [&] {
        // Each page's part queues the part for the next page before it goes on, because
        // MakePanorama runs the three pages one after another and returns only at the end.
        auto* files = qobject_cast<CPanoramaFileDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(files, nullptr);
        QTimer::singleShot(0, [&] {
            auto* join = qobject_cast<CPanoramaJoinDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(join, nullptr);
            QTimer::singleShot(0, [&] {
                auto* size = qobject_cast<CPanoramaSizeDlg*>(QApplication::activeModalWidget());
                ASSERT_NE(size, nullptr);
                // The choice of a save path is replaced by a function that returns saveAs at once,
                // so no file dialog opens. The captured reference stays valid because the pages
                // run while the test is still inside MakePanorama.
                size->m_chooseSavePath = [&](QWidget*, const QString&) { return saveAs; };
                size->m_btnFinish->click();
            });
            join->OnNext();
        });
        files->OnNext();
    });
    // The two photos give one joined picture, which is imported like any other: one more item in
    // the list and one more row in the store.
    EXPECT_EQ(m_handler->MakePanorama(photos), 1);
    EXPECT_EQ(List().GetItemCount(), before + 1);
    EXPECT_EQ(m_store.GetPhotoCount(), stored + 1);
}
