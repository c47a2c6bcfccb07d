// The import pages: camera folders on a fake mounted volume, the source page's checked pictures and the
// destination globals after OK, Back and Cancel, the destination page's trees and refusals.

#include "camerafolders.h"
#include "dialogtest.h"
#include "importdestdlg.h"
#include "importsourcedlg.h"
#include "msgrecorder.h"
#include "pendingimports.h"
#include "photolibtree.h"
#include "projectstore.h"
#include "qzimagelist.h"
#include "qzoptionbutton.h"
#include "qzshellfoldertree.h"
#include "sandbox.h"
#include "settings.h"
#include "testfolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QTest>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

using namespace TestFolders;

namespace {

// The source page with the destination page driven by the test instead of a person.
class TestSourceDlg : public DialogTest::DrivenDestination<CImportSourceDlg>
{
public:
    // Takes the place of the connected cameras. A test may change it after OnInitDialog; the page
    // sees the change when it is refreshed.
    QStringList cameraFolders;

protected:
    QStringList CameraFolderList() const override { return cameraFolders; }
};

// Gives each test its own open project with the folder 舗装工/表層, a card folder with five pictures,
// and import globals holding marker values. A marker that is still there shows that a page handed
// nothing on; a changed one shows what it wrote.
class ImportDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DialogTest::InitProgram();
        // The counter gives each test of the process a project name of its own: 工事C1, 工事C2 and so
        // on.
        project = DialogTest::OpenProject(QStringLiteral("工事C%1").arg(++s_count));
        ASSERT_FALSE(project.isEmpty());
        ASSERT_TRUE(QDir().mkpath(project + QStringLiteral("舗装工/表層")));
        // WritePictures makes this folder, so only its path is put together here.
        card = TestSandbox::NewFolder(QStringLiteral("media")) + QStringLiteral("CARD/DCIM/100CANON/");
        pictures = DialogTest::WritePictures(card, QStringLiteral("IMG_"), 5);
        ASSERT_EQ(pictures.size(), 5);
        g_pendingImports = QStringList{QStringLiteral("/before/untouched.jpg")};
        // Neither of the values a finished import leaves here: 0 for the library, 1 for the
        // unsorted area.
        g_importDestUnsorted = -1;
        g_importDestFolder = QStringLiteral("unchanged/");
    }

    // Selects the items of the list at the indices.
    static void Check(QZImageList* list, std::initializer_list<int> indices)
    {
        // The calls add to the selection rather than replace it: {3, 1} leaves two pictures
        // selected.
        for (int index : indices)
            list->SetCurSel(index, 1);
    }

    // Collects in list order, not in the order of selecting, so {3, 1} gives picture 1 before
    // picture 3. The tests expect g_pendingImports in this same order.
    static QStringList SelectedPaths(QZImageList* list)
    {
        QStringList paths;
        for (const QZImageListItem& item : list->Items())
            if (item.selected)
                paths.append(item.path);
        return paths;
    }

    QString project, card;
    QStringList pictures;
    static int s_count;
};

// Static because googletest makes a new fixture object for each test; an ordinary member would
// start from 0 every time.
int ImportDialogs::s_count = 0;

} // namespace

// Volumes are searched in the order given and the desktop mounts after them. Within one DCIM
// folder the result is sorted by name, so 100NIKON comes before 101NIKON although it is made
// second.
TEST(CameraFolders, FindsDcimSubFoldersOfVolumesAndDesktopMounts)
{
    const QString root = TestSandbox::NewFolder(QStringLiteral("mounts"));
    // The tree mixes hits and misses. A lower-case dcim counts, and so does a DCIM one level down
    // in a phone's storage. The hidden .thumbnails, the volume with only Pictures and the network
    // share without DCIM must not appear in the result.
    MakeFolders(root,
                {"media/user/CARD_B/DCIM/101NIKON", "media/user/CARD_B/DCIM/100NIKON",
                 "media/user/CARD_B/DCIM/.thumbnails", "media/user/USB_A/dcim/100CANON",
                 "media/user/NO_CAMERA/Pictures", "gvfs/mtp:host=Phone_X/Internal shared storage/DCIM/Camera",
                 "gvfs/gphoto2:host=Cam/DCIM/100OLYMP", "gvfs/smb-share:server=nas/share"});
    // A picture lying directly in DCIM is a file, not a camera folder, and adds no entry.
    Touch(root + QStringLiteral("media/user/CARD_B/DCIM/IMG_0001.JPG"), 0);
    // One volume ends with a slash and two do not; the expected paths have a single slash at each
    // joint either way.
    const QStringList volumes{root + "media/user/CARD_B", root + "media/user/NO_CAMERA",
                              root + "media/user/USB_A/"};

    const QStringList found =
        CameraFolders::FindDcimFolders(CameraFolders::CandidateRoots(volumes, root + QStringLiteral("gvfs")));
    const QStringList expected{
        root + "media/user/CARD_B/DCIM/100NIKON/",
        root + "media/user/CARD_B/DCIM/101NIKON/",
        root + "media/user/USB_A/dcim/100CANON/",
        root + "gvfs/gphoto2:host=Cam/DCIM/100OLYMP/",
        root + "gvfs/mtp:host=Phone_X/Internal shared storage/DCIM/Camera/",
    };
    EXPECT_EQ(found, expected);
    // A root that does not exist gives an empty list.
    EXPECT_TRUE(CameraFolders::FindDcimFolders({root + QStringLiteral("missing/")}).isEmpty());
    EXPECT_TRUE(CameraFolders::UserGvfsFolder().endsWith(QStringLiteral("/gvfs/")));
}

TEST_F(ImportDialogs, CameraPageHandsTheCheckedPicturesOnAfterTheDestinationWasChosen)
{
    TestSourceDlg dlg;
    // 0 chooses the camera page, 1 the folder page.
    dlg.m_nFolderSource = 0;
    // An absolute path inside the project. The destination page must find it in its tree under the
    // relative path 舗装工/.
    dlg.m_szStartFolder = project + QStringLiteral("舗装工/");
    // The second folder is never made on disk, yet it gets a row: the list shows what
    // CameraFolderList returns. The first row is selected and supplies the five pictures.
    dlg.cameraFolders = {card, card + QStringLiteral("../101CANON/")};
    dlg.OnInitDialog();
    ASSERT_EQ(dlg.m_cameraList->count(), 2);
    EXPECT_EQ(dlg.m_cameraList->currentRow(), 0);
    ASSERT_EQ(dlg.m_thumbs->GetItemCount(), 5);
    EXPECT_EQ(dlg.m_countLine->text(), QStringLiteral("全 5ファイル"));

    // Nothing checked: the page says so and stays open.
    CMsgRecorder recorder;
    dlg.OnNext();
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("取り込む写真を選択して下さい。"));
    EXPECT_EQ(recorder.LastCaption(), QStringLiteral("写真取込"));
    EXPECT_EQ(dlg.pagesRun, 0);

    // Selected in reverse, so that the later comparison also proves the list order.
    Check(dlg.m_thumbs, {3, 1});
    // Lets queued events run before the count line is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(dlg.m_countLine->text(), QStringLiteral("全 5ファイル  うち 2個のファイルを選択"));
    const QStringList checked = SelectedPaths(dlg.m_thumbs);
    ASSERT_EQ(checked.size(), 2);

    // Back: the source page stays with its selection, the globals untouched.
    dlg.onPage = [](CImportDestDlg* page) {
        EXPECT_EQ(page->m_nSourceKind, CImportDestDlg::SourceCamera);
        // done() stores the code as the page's result, and the lambda returns it as the outcome of
        // the destination page.
        page->done(CImportDestDlg::IDBACK);
        return page->result();
    };
    dlg.OnNext();
    // 0 is what a QDialog reports before it has been ended, so the source page is still open.
    // Ending it would give IDOK or IDCANCEL.
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(g_pendingImports, QStringList{QStringLiteral("/before/untouched.jpg")});
    EXPECT_EQ(g_importDestFolder, QStringLiteral("unchanged/"));
    EXPECT_EQ(SelectedPaths(dlg.m_thumbs), checked);

    // OK after choosing a folder of the library tree: the checked pictures in list order and the folder.
    dlg.onPage = [](CImportDestDlg* page) {
        EXPECT_TRUE(page->m_managedTree->isVisibleTo(page));
        EXPECT_EQ(page->m_managedTree->ItemPath(page->m_managedTree->currentItem(), false),
                  QStringLiteral("舗装工/"));
        // Moves from the preset 舗装工/ to its sub-folder, so the folder expected below can only come
        // from the tree's current item and not from the start folder.
        page->m_managedTree->setCurrentItem(page->m_managedTree->FindItemByPath(
            page->m_managedTree->RootItem(), QStringLiteral("舗装工/表層/")));
        page->OnImport();
        return page->result();
    };
    dlg.OnNext();
    EXPECT_EQ(dlg.result(), IDOK);
    // One run for Back and one for OK; the attempt with nothing selected never reached the
    // destination page.
    EXPECT_EQ(dlg.pagesRun, 2);
    EXPECT_EQ(g_pendingImports, checked);
    EXPECT_EQ(g_importDestUnsorted, 0);
    EXPECT_EQ(g_importDestFolder, QStringLiteral("舗装工/表層/"));
}

TEST_F(ImportDialogs, CancelOnEitherPageLeavesThePendingListAsItWas)
{
    TestSourceDlg dlg;
    dlg.cameraFolders = {card};
    dlg.OnInitDialog();
    Check(dlg.m_thumbs, {0});
    // Unlike IDBACK, IDCANCEL from the destination page ends the source page as well, with the
    // same result.
    dlg.onPage = [](CImportDestDlg* page) {
        page->done(IDCANCEL);
        return page->result();
    };
    dlg.OnNext();
    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_EQ(g_pendingImports, QStringList{QStringLiteral("/before/untouched.jpg")});
    EXPECT_EQ(g_importDestUnsorted, -1);

    TestSourceDlg empty;
    empty.OnInitDialog(); // no camera: an empty list and a zero count
    EXPECT_EQ(empty.m_thumbs->GetItemCount(), 0);
    EXPECT_EQ(empty.m_countLine->text(), QStringLiteral("全 0ファイル"));
}

// The instruction line has two texts, chosen by whether a camera folder was found. The page must
// change from one to the other on a refresh, without being opened again.
TEST_F(ImportDialogs, CameraPageSaysWhenNoCameraIsFoundUntilOneIsConnected)
{
    TestSourceDlg dlg;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_cameraList->count(), 0);
    EXPECT_EQ(dlg.m_instruction->text(),
              QStringLiteral("デジタルカメラ(USBドライブ)が見つかりません。接続してから「最新の情報に更新(F5)"
                             "」を押して下さい。"));
    dlg.cameraFolders = {card};
    dlg.show();
    // F5 goes to the picture list and not to the dialog itself, so this also shows that the
    // refresh works while a child has the focus. It reads CameraFolderList again and fills both
    // lists.
    QTest::keyClick(dlg.m_thumbs, Qt::Key_F5);
    EXPECT_EQ(dlg.m_cameraList->count(), 1);
    EXPECT_EQ(dlg.m_thumbs->GetItemCount(), 5);
    EXPECT_EQ(dlg.m_instruction->text(),
              QStringLiteral("取り込む写真をデジタルカメラ(USBドライブ)から選択して下さい。"));
}

TEST_F(ImportDialogs, EscapeCancelsThePageWhereverTheFocusIs)
{
    // The first round sends Escape to the camera list, the second to the picture list. Each has a
    // new page, since Escape ends it.
    for (bool inList : {false, true}) {
        TestSourceDlg dlg;
        dlg.cameraFolders = {card};
        dlg.OnInitDialog();
        dlg.show();
        // With pictures selected, a single Escape must still close the page and hand none of them
        // on.
        Check(dlg.m_thumbs, {0, 2});
        // The cast gives the conditional a common type; the two list classes are unrelated
        // pointers that it could not combine by itself.
        QWidget* target = inList ? static_cast<QWidget*>(dlg.m_thumbs) : dlg.m_cameraList;
        QTest::keyClick(target, Qt::Key_Escape);
        EXPECT_FALSE(dlg.isVisible()) << inList;
        EXPECT_EQ(dlg.result(), IDCANCEL) << inList;
        EXPECT_EQ(g_pendingImports, QStringList{QStringLiteral("/before/untouched.jpg")});
    }
}

TEST_F(ImportDialogs, ReferenceDrawingModeEndsOnItsOwnPage)
{
    const QStringList ten = DialogTest::WritePictures(card, QStringLiteral("DRW_"), 10);
    TestSourceDlg dlg;
    // In this mode OnNext ends the page by itself: the destination page is not run, which pagesRun
    // shows by staying 0.
    dlg.m_nRefDrawing = 1;
    dlg.cameraFolders = {card};
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("参考図取込"));
    // The five pictures of SetUp and the ten written above lie in the same folder.
    ASSERT_EQ(dlg.m_thumbs->GetItemCount(), 15);
    Check(dlg.m_thumbs, {9, 2, 6});
    const QStringList checked = SelectedPaths(dlg.m_thumbs);
    dlg.OnNext();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(dlg.pagesRun, 0);
    EXPECT_EQ(g_pendingImports, checked);
}

TEST_F(ImportDialogs, FolderPageRemembersTheFolderAndTheUnsortedDestination)
{
    const QString unsortedFolder = g_appIni.UnsortedDir + QStringLiteral("現場写真/");
    QDir().mkpath(unsortedFolder);
    DialogTest::WritePictures(unsortedFolder, QStringLiteral("U_"), 2);
    // The folder remembered from the last import decides what the page lists first. It differs
    // from m_szStartFolder, so the check below can tell which of the two was used.
    g_regUser.SetString(QStringLiteral("Default\\Import"), QStringLiteral("dir"), card);

    const QString other = TestSandbox::NewFolder(QStringLiteral("other"));
    const QStringList two = DialogTest::WritePictures(other, QStringLiteral("O_"), 2);

    TestSourceDlg dlg;
    dlg.m_nFolderSource = 1;
    // Only the destination page follows this folder; the source tree opens on the remembered one.
    dlg.m_szStartFolder = unsortedFolder;
    dlg.OnInitDialog();
    QString selected;
    ASSERT_TRUE(dlg.m_folderTree->GetSelectedPath(&selected));
    // cleanPath drops a final slash, so the two spellings of one folder compare equal.
    EXPECT_EQ(QDir::cleanPath(selected), QDir::cleanPath(card));
    ASSERT_EQ(dlg.m_thumbs->GetItemCount(), 5);

    // Choose another folder, then import into the unsorted folder the page opened on.
    ASSERT_TRUE(dlg.m_folderTree->SelectPath(QDir::cleanPath(other), 1));
    ASSERT_EQ(dlg.m_thumbs->GetItemCount(), 2);

    // A folder clicked with the mouse lists its pictures too (the click makes it current before selected).
    QTreeWidgetItem* otherItem = dlg.m_folderTree->currentItem();
    // Used here for the item it returns; the mouse clicks below do the choosing. otherItem had to
    // be read first, while that folder was still the current one.
    QTreeWidgetItem* cardItem = dlg.m_folderTree->SelectPath(QDir::cleanPath(card), 0);
    ASSERT_NE(cardItem, nullptr);
    dlg.show();
    // The click point comes from the item's rectangle in the viewport, which can be hit only when
    // the item is scrolled into view.
    dlg.m_folderTree->scrollToItem(cardItem);
    QTest::mouseClick(dlg.m_folderTree->viewport(), Qt::LeftButton, {},
                      dlg.m_folderTree->visualItemRect(cardItem).center());
    EXPECT_EQ(dlg.m_thumbs->GetItemCount(), 5);
    dlg.m_folderTree->scrollToItem(otherItem);
    QTest::mouseClick(dlg.m_folderTree->viewport(), Qt::LeftButton, {},
                      dlg.m_folderTree->visualItemRect(otherItem).center());
    ASSERT_EQ(dlg.m_thumbs->GetItemCount(), 2);
    dlg.OnSelectAll(true);
    EXPECT_EQ(dlg.m_countLine->text(), QStringLiteral("全 2ファイル  うち 2個のファイルを選択"));
    dlg.onPage = [&](CImportDestDlg* page) {
        // The start folder lies under g_appIni.UnsortedDir, so the page opens with the unsorted
        // option set, that tree visible and the library tree hidden.
        EXPECT_TRUE(page->m_optUnsorted->GetCheck());
        EXPECT_TRUE(page->m_unsortedTree->isVisibleTo(page));
        EXPECT_FALSE(page->m_managedTree->isVisibleTo(page));
        EXPECT_EQ(page->m_unsortedTree->ItemPath(page->m_unsortedTree->currentItem(), false),
                  QStringLiteral("現場写真/"));
        page->OnImport();
        return page->result();
    };
    dlg.OnNext();
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(g_pendingImports, two);
    EXPECT_EQ(g_importDestUnsorted, 1);
    EXPECT_EQ(g_importDestFolder, QStringLiteral("現場写真/"));
    // The remembered folder is now the one the pictures came from, replacing the card folder set
    // above.
    EXPECT_EQ(QDir::cleanPath(g_regUser.GetString(QStringLiteral("Default\\Import"), QStringLiteral("dir"))),
              QDir::cleanPath(other));
}

TEST_F(ImportDialogs, DestinationPageRefusesAMissingFolderAndCountsPhotos)
{
    // One photo in 舗装工/表層/ and one in 舗装工/ itself: the parent then has 1 of its own and 2 with its
    // sub-folders. AddPhoto's result is a row number, so 0 is a success.
    ASSERT_GE(g_projectStore.AddPhoto(pictures[0], QStringLiteral("舗装工/表層/"), 0, QString(), nullptr, 0),
              0);
    ASSERT_GE(g_projectStore.AddPhoto(pictures[1], QStringLiteral("舗装工/"), 0, QString(), nullptr, 0), 0);
    CImportDestDlg page;
    page.m_nSourceKind = CImportDestDlg::SourceScanner;
    page.m_szStartFolder = project;
    ASSERT_TRUE(page.OnInitDialog());
    HTREEITEM paving =
        page.m_managedTree->FindItemByPath(page.m_managedTree->RootItem(), QStringLiteral("舗装工/"));
    ASSERT_TRUE(paving);
    int subtree = 0;
    EXPECT_EQ(page.m_managedTree->GetPhotoCounts(paving, &subtree), 1);
    EXPECT_EQ(subtree, 2);

    // A subtree count of -1 shows the folder's own count alone. Otherwise both are shown as
    // own/subtree, even with 0 of its own; when nothing is counted the text is empty.
    const struct
    {
        int own, subtree;
        const char* text;
    } counts[] = {{0, -1, ""}, {3, -1, "(3)"}, {0, 0, ""}, {0, 4, "(0/4)"}, {2, 5, "(2/5)"}};
    for (const auto& c : counts)
        EXPECT_EQ(CPhotoLibTree::CountText(c.own, c.subtree), QString::fromUtf8(c.text));

    CMsgRecorder recorder;
    page.m_managedTree->setCurrentItem(paving);
    // The tree still has the item, but its folder is gone from the disk. OnImport must notice that
    // when it is called and not rely on what the tree read earlier.
    QDir(project + QStringLiteral("舗装工/表層")).removeRecursively();
    QDir(project + QStringLiteral("舗装工")).removeRecursively();
    page.OnImport();
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("指定のフォルダは存在しないか、取込むことが出来ません。"));
    EXPECT_EQ(page.result(), 0);

    page.ShowUnsortedTree(true);
    // With no current item there is no folder to check, so the page asks for a choice instead of
    // reporting a missing folder.
    page.m_unsortedTree->setCurrentItem(nullptr);
    page.OnImport();
    ASSERT_EQ(recorder.Count(), 2);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("取込み先のフォルダを選択して下さい。"));
    // Neither refusal may leave a half-written destination behind.
    EXPECT_EQ(g_importDestUnsorted, -1);

    // The scanner's page leaves the pending list to the scanner.
    page.m_unsortedTree->setCurrentItem(page.m_unsortedTree->RootItem());
    page.OnImport();
    EXPECT_EQ(page.result(), IDOK);
    EXPECT_EQ(g_importDestUnsorted, 1);
    // The root's path relative to its own tree is empty. Together with the 1 above it means the
    // unsorted area itself, not that no folder was chosen.
    EXPECT_EQ(g_importDestFolder, QString());
    EXPECT_EQ(g_pendingImports, QStringList{QStringLiteral("/before/untouched.jpg")});
}

TEST_F(ImportDialogs, PagesRenderWithTheirHeaderTreesAndList)
{
    // The pictures are written to disk only when this variable names a folder; the checks run in
    // either case.
    const QString out = qEnvironmentVariable("TOVIK_GALLERY_DIR");
    TestSourceDlg source;
    source.cameraFolders = {card};
    source.OnInitDialog();
    Check(source.m_thumbs, {1, 2});
    source.show();
    QCoreApplication::processEvents();
    // Waits for the thumbnail thread to report 0, at most 50 times 20 ms, about one second. A
    // slower thread does not fail the test; the page is then drawn as far as it has got.
    for (int i = 0; i < 50 && source.m_thumbs->GetThreadState() != 0; ++i)
        QThread::msleep(20), QCoreApplication::processEvents();
    // One more round for events queued since the last one in the loop.
    QCoreApplication::processEvents();
    const QImage sourceImage = source.grab().toImage();
    // grab() works in device pixels, so the sizes agree at a screen scale of 1.
    EXPECT_EQ(sourceImage.size(), source.size());

    ASSERT_GE(g_projectStore.AddPhoto(pictures[0], QStringLiteral("舗装工/表層/"), 0, QString(), nullptr, 0),
              0);
    ASSERT_GE(g_projectStore.AddPhoto(pictures[1], QStringLiteral("舗装工/"), 0, QString(), nullptr, 0), 0);
    CImportDestDlg page;
    page.m_nSourceKind = CImportDestDlg::SourceFolder;
    page.m_szStartFolder = project + QStringLiteral("舗装工/表層/");
    page.OnInitDialog();
    page.m_managedTree->expandAll();
    // The page was never shown: grab() renders a hidden widget too.
    const QImage pageImage = page.grab().toImage();
    if (!out.isEmpty()) {
        sourceImage.save(out + QStringLiteral("/import_source.png"));
        pageImage.save(out + QStringLiteral("/import_dest.png"));
    }
    // The header band is light and the body is the skin gradient.
    EXPECT_GT(qGray(pageImage.pixel(pageImage.width() - 20, 20)), 200);
}
