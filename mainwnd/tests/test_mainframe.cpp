// The main window on a real project: its panes laid out, the tabs switching trees, menus and view state,
// the category filter and the orders on real photos, rotation, keys and the remembered window state.

#include "apppaths.h"
#include "commandids.h"
#include "framedown.h"
#include "mainframe.h"
#include "mainmenus.h"
#include "mainwndfixture.h"
#include "msgrecorder.h"
#include "photolistrules.h"
#include "qzcommand.h"
#include "qziconbutton.h"
#include "qzmenubutton.h"
#include "qzprogressctrl.h"
#include "qzsliderctrl.h"
#include "qzsplitter.h"
#include "qztabctrl.h"
#include "qztoolbutton.h"
#include "rightframe.h"

#include "pendingimports.h"
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <functional>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

using MainWndFixture::NewPhoto;

namespace {

const QString kProjectName = QStringLiteral("南川護岸改修工事");

class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainWndFixture::InitProgram();
        g_regUser.DeleteKey(MainViewState::kKey);
        m_project = MainWndFixture::MakeProject(kProjectName + QString::number(++s_counter));
        ASSERT_FALSE(m_project.isEmpty());
        ASSERT_TRUE(m_store.Open(m_project, 1, 0));
        m_rows = MainWndFixture::AddPhotos(m_store, {
                                                        {"工区1/", "護岸着手前", "着手前完成", 120, 80},
                                                        {"工区1/", "床掘状況", "施工状況", 120, 80},
                                                        {"工区1/", "安全訓練", "安全", 120, 80},
                                                        {"工区1/", "未分類の写真", "", 120, 80},
                                                        {"工区1/", "搬入材料", "材料", 96, 64},
                                                        {"工区2/", "完成全景", "着手前完成", 120, 80},
                                                    });
        for (int row : m_rows)
            ASSERT_GE(row, 0);
        m_unsorted = g_appIni.UnsortedDir + QStringLiteral("現場写真%1/").arg(s_counter);
        for (int i = 1; i <= 3; ++i)
            MainWndFixture::WriteJpeg(m_unsorted, QStringLiteral("IMG_%1.JPG").arg(i), 100 + 10 * i, 75);
    }

    void TearDown() override
    {
        m_frame.reset();
        m_store.Close();
    }

    CMainFrame& Frame()
    {
        if (!m_frame) {
            m_frame = std::make_unique<CMainFrame>(&m_store);
            EXPECT_TRUE(m_frame->LoadFrame());
            m_frame->resize(1100, 760);
            m_frame->show();
            QApplication::processEvents();
        }
        return *m_frame;
    }

    void SelectLibraryFolder(const QString& relative)
    {
        CPhotoLibTree& tree = Frame().m_pLeftFrame->m_treeLibrary;
        QTreeWidgetItem* item = tree.FindItemByPath(tree.RootItem(), relative);
        ASSERT_NE(item, nullptr) << relative.toStdString();
        tree.setCurrentItem(item);
        QApplication::processEvents();
    }

    // Waits for the loader to bring every thumbnail (no assertion on the time it takes).
    void WaitForThumbnails()
    {
        CPhotoImageList& list = Frame().m_pRightFrame->m_wndList;
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            QApplication::processEvents();
            bool all = true;
            for (const QZImageListItem& item : list.Items())
                all = all && item.state == 1;
            if (all || clock.elapsed() > 20000)
                return;
            QTest::qWait(10);
        }
    }

    QStringList ListedTitles()
    {
        CPhotoImageList& list = Frame().m_pRightFrame->m_wndList;
        QStringList titles;
        for (int position = 0; position < list.GetItemCount(); ++position) {
            const _PHOTODATA* record = list.Record(list.GetItemAtPos(position));
            titles << (record ? record->Title : QStringLiteral("?"));
        }
        return titles;
    }

    static int s_counter;
    QString m_project;
    QString m_unsorted;
    CProjectStore m_store;
    QList<int> m_rows;
    std::unique_ptr<CMainFrame> m_frame;
};
int MainFrameTest::s_counter = 0;

int MenuResource(CMainFrame& frame)
{
    return frame.menuBar()->property("menuResource").toInt();
}

} // namespace

TEST_F(MainFrameTest, OpensWithEveryPaneLaidOut)
{
    CMainFrame& frame = Frame();
    SelectLibraryFolder(QStringLiteral("工区1/"));
    WaitForThumbnails();
    CRightFrame* right = frame.m_pRightFrame;
    right->m_wndList.SetCurSel(0, 1);
    right->DrawStatusLine();
    QApplication::processEvents();

    if (const QByteArray keep = qgetenv("TOVIK_SCREENSHOT_DIR"); !keep.isEmpty()) {
        frame.OnCommand(ID_VIEW_DETAILS);
        frame.m_pRightFrame->RecalcLayout(1);
        WaitForThumbnails();
        frame.grab().save(QString::fromLocal8Bit(keep) + QStringLiteral("/details.png"));
        frame.m_pRightFrame->RecalcLayout(0);
        frame.OnCommand(ID_VIEW_TITLE);
    }
    const QImage shot = frame.grab().toImage();
    const QString png = TestSandbox::Root() + QStringLiteral("mainframe.png");
    ASSERT_TRUE(shot.save(png));
    if (const QByteArray keep = qgetenv("TOVIK_SCREENSHOT_DIR"); !keep.isEmpty())
        shot.save(QString::fromLocal8Bit(keep) + QStringLiteral("/mainframe.png"));

    EXPECT_EQ(frame.windowTitle(), QStringLiteral("ゾルペッタ３ - %1 ").arg(m_store.m_info.ProjectName) +
                                       m_store.m_info.StandardName);
    const QWidget* client = frame.centralWidget();
    const int cx = client->width(), cy = client->height();
    EXPECT_EQ(frame.m_wndSplitter->geometry(), QRect(2, 0, cx - 4, cy - 78));
    EXPECT_EQ(frame.m_pFrameDown->geometry(), QRect(5, cy - 74, cx - 11, 66));
    EXPECT_TRUE(frame.m_pFrameDown->m_wndProgress->isHidden());
    // Left: the two tabs above the library tree and the preview of the focused photo.
    CLeftFrame* left = frame.m_pLeftFrame;
    EXPECT_EQ(left->m_wndTab->count(), 2);
    EXPECT_EQ(left->m_wndTab->tabText(0), QStringLiteral("整理済み"));
    EXPECT_TRUE(left->m_treeLibrary.isVisible());
    EXPECT_FALSE(left->m_treeUnsorted.isVisible());
    EXPECT_GT(left->m_treeLibrary.height(), 50);
    EXPECT_TRUE(left->m_wndPreview.isVisible());
    ASSERT_NE(left->m_wndPreview.Bitmap(), nullptr);
    EXPECT_EQ(left->m_wndPreview.Bitmap()->Width(), 120);
    // Right: header, category tabs, list of the folder's five photos with their status line.
    EXPECT_TRUE(right->m_wndTabs->isVisible());
    EXPECT_EQ(right->m_wndTabs->tabText(0), QStringLiteral("(全て)"));
    EXPECT_EQ(right->m_wndTabs->tabText(right->m_wndTabs->count() - 1), QStringLiteral("(その他)"));
    EXPECT_EQ(right->m_wndList.GetItemCount(), 5);
    EXPECT_TRUE(right->StatusText().startsWith(QStringLiteral("全 5ファイル")));
    EXPECT_GE(right->m_wndList.geometry().top(), right->m_wndTabs->geometry().bottom());
    EXPECT_GT(right->m_wndList.height(), 200);
    EXPECT_EQ(right->m_wndSlider->value(), 3);
    // The trees show the photo counts behind the names.
    CPhotoLibTree& tree = left->m_treeLibrary;
    EXPECT_EQ(tree.GetItemPhotoCount(tree.FindItemByPath(tree.RootItem(), QStringLiteral("工区1/"))), 5);
}

TEST_F(MainFrameTest, BottomBarOffersOnlyWhatCanRun)
{
    CMainFrame& frame = Frame();
    CFrameDown* bar = frame.m_pFrameDown;
    EXPECT_EQ(bar->m_btnOutput->isEnabled(), frame.IsCommandEnabled(ID_FILE_XML_OUTPUT));
    EXPECT_EQ(bar->m_btnInfo->isEnabled(), frame.IsCommandEnabled(ID_PHOTO_INFO_INPUT));
    // The album button shows only when an album program is in the program folder.
    const bool albumPrograms =
        bar->CanStartAlbumProgram(ID_TOOL_ALBUM_EDIT) || bar->CanStartAlbumProgram(ID_TOOL_ALBUM_VIEWER);
    EXPECT_EQ(bar->m_btnAlbum->isHidden(), !albumPrograms);
    for (QZMenuButton* button : {bar->m_btnImport, bar->m_btnCorrect, bar->m_btnPrint}) {
        bool any = false;
        for (QAction* action : button->m_pMenu->actions()) {
            if (action->isSeparator() || action->menu())
                continue;
            EXPECT_EQ(action->isEnabled(), frame.IsCommandEnabled(action->data().toInt()))
                << action->text().toStdString();
            any = any || action->isEnabled();
        }
        EXPECT_EQ(button->isEnabled(), any);
    }

    // A grey button shows a grey icon: its colours fade, the face around them stays.
    QZToolButton* output = bar->m_btnOutput;
    const bool wasEnabled = output->isEnabled();
    output->setEnabled(false);
    auto colourfulPixels = [output] {
        const QImage shot = output->grab().toImage();
        int colourful = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                colourful += shot.pixelColor(x, y).hsvSaturation() > 120 ? 1 : 0;
        return colourful;
    };
    const int grey = colourfulPixels();
    output->setEnabled(true);
    const int coloured = colourfulPixels();
    output->setEnabled(wasEnabled);
    EXPECT_GT(coloured, 40);
    EXPECT_LT(grey * 4, coloured);
}

TEST_F(MainFrameTest, TabsSwitchTreesMenusAndViewState)
{
    CMainFrame& frame = Frame();
    CLeftFrame* left = frame.m_pLeftFrame;
    CRightFrame* right = frame.m_pRightFrame;
    SelectLibraryFolder(QStringLiteral("工区1/"));
    EXPECT_EQ(MenuResource(frame), MainMenu::Library);
    EXPECT_NE(FindCommand(frame.menuBar(), ID_VIEW_REF_DRAWINGS), nullptr);
    frame.RegisterCommand(ID_PHOTO_MOVE_UP, [] {}); // the photo commands join through their entry points
    EXPECT_TRUE(
        FindCommand(frame.menuBar(), ID_PHOTO_MOVE_UP)->isEnabled()); // registration order on the library tab
    frame.OnCommand(ID_VIEW_DATE_CATEGORY);                           // two caption lines on the library tab
    EXPECT_EQ(frame.m_nDisp, 3);

    left->SetTab(1);
    EXPECT_EQ(MenuResource(frame), MainMenu::Unsorted);
    EXPECT_EQ(FindCommand(frame.menuBar(), ID_VIEW_REF_DRAWINGS), nullptr);
    EXPECT_EQ(FindCommand(frame.menuBar(), ID_PHOTO_MOVE)->text(), QStringLiteral("整理済へ移動(&B)"));
    EXPECT_TRUE(left->m_treeUnsorted.isVisible());
    EXPECT_FALSE(left->m_treeLibrary.isVisible());
    EXPECT_FALSE(right->m_wndTabs->isVisible());
    EXPECT_FALSE(left->m_buttons[2]->isVisible()); // the work-type button is for the library tab only
    EXPECT_EQ(right->m_wndList.GetItemCount(), 0);
    EXPECT_EQ(right->m_wndList.GetDisplayMode(), 0); // the unsorted tab's own form (1: photo only)
    EXPECT_FALSE(frame.IsCommandEnabled(ID_PHOTO_MOVE_UP));
    EXPECT_FALSE(
        FindCommand(frame.menuBar(), ID_PHOTO_RENAME)); // the search tab's rename is not on this menu
    frame.OnCommand(ID_VIEW_DETAILS); // details exist on the library tab only: acts as two caption lines
    EXPECT_EQ(frame.m_nDispMi, 3);
    EXPECT_EQ(right->m_wndList.GetDisplayMode(), 2);

    CPhotoLibTree& unsorted = left->m_treeUnsorted;
    QString relative = m_unsorted.mid(g_appIni.UnsortedDir.size());
    unsorted.setCurrentItem(unsorted.FindItemByPath(unsorted.RootItem(), relative));
    QApplication::processEvents();
    EXPECT_EQ(right->m_wndList.GetItemCount(), 3);
    EXPECT_NE(right->m_wndList.FileInfo(0), nullptr);
    // Files without records count with their own sizes.
    qint64 unsortedBytes = 0;
    for (int i = 0; i < 3; ++i)
        unsortedBytes += QFileInfo(right->m_wndList.Item(i).path).size();
    ASSERT_GT(unsortedBytes, 1024);
    EXPECT_TRUE(right->StatusText().startsWith(PhotoStatusText(3, unsortedBytes, 0, 0)))
        << qPrintable(right->StatusText());

    left->AddSearchTab();
    left->SetTab(2);
    EXPECT_EQ(MenuResource(frame), MainMenu::Search);
    EXPECT_NE(FindCommand(frame.menuBar(), ID_SEARCH_JUMP), nullptr);
    EXPECT_EQ(right->HeaderOffset(), 22);

    left->SetTab(0);
    EXPECT_EQ(MenuResource(frame), MainMenu::Library);
    EXPECT_TRUE(left->m_treeLibrary.isVisible());
    EXPECT_TRUE(right->m_wndTabs->isVisible());
    EXPECT_TRUE(left->m_buttons[2]->isVisible());
    EXPECT_EQ(right->m_wndList.GetDisplayMode(), 2); // the library tab's form came back
    EXPECT_EQ(right->m_wndList.GetItemCount(), 5);
}

TEST_F(MainFrameTest, CategoryTabsFilterTheFolder)
{
    CMainFrame& frame = Frame();
    SelectLibraryFolder(QStringLiteral("工区1/"));
    CRightFrame* right = frame.m_pRightFrame;
    QZTabCtrl* tabs = right->m_wndTabs;
    // The tabs come from the category file's default set: captions are the long names, the filter
    // texts the short ones.
    auto tabIndex = [tabs, right](const QString& caption) {
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == caption)
                return i;
        const int k = int(right->m_categories.shortNames.indexOf(caption));
        return k > 0 ? k + 1 : -1;
    };
    struct Case
    {
        const char* tab;
        QStringList titles;
    };
    const Case cases[] = {
        {"(全て)", {"護岸着手前", "床掘状況", "安全訓練", "未分類の写真", "搬入材料"}},
        {"(未入力)", {"未分類の写真"}},
        {"施工状況", {"床掘状況"}},
        {"安全", {"安全訓練"}},
        {"着手前完成", {"護岸着手前"}},
        {"(その他)", {"未分類の写真"}},
    };
    for (const Case& c : cases) {
        const int index = tabIndex(QString::fromUtf8(c.tab));
        ASSERT_GE(index, 0) << c.tab;
        tabs->setCurrentIndex(index);
        QApplication::processEvents();
        EXPECT_EQ(ListedTitles(), c.titles) << c.tab;
    }
}

TEST_F(MainFrameTest, SortCommandsOrderTheList)
{
    CMainFrame& frame = Frame();
    SelectLibraryFolder(QStringLiteral("工区1/"));
    const QStringList registration = {"護岸着手前", "床掘状況", "安全訓練", "未分類の写真", "搬入材料"};
    EXPECT_EQ(ListedTitles(), registration);
    frame.OnCommand(ID_SORT_FILE_SIZE); // file size: the smaller photo first
    EXPECT_EQ(ListedTitles().first(), QStringLiteral("搬入材料"));
    EXPECT_FALSE(frame.IsCommandEnabled(ID_PHOTO_MOVE_UP));
    EXPECT_TRUE(frame.m_pRightFrame->m_buttons[4]->isHidden());
    frame.OnCommand(ID_SORT_REGISTRATION);
    frame.OnCommand(ID_SORT_DESCENDING); // descending
    QStringList reversed = registration;
    std::reverse(reversed.begin(), reversed.end());
    EXPECT_EQ(ListedTitles(), reversed);
    EXPECT_TRUE(FindCommand(frame.menuBar(), ID_SORT_DESCENDING)->isChecked());
    frame.OnCommand(ID_SORT_DESCENDING); // ascending again
    EXPECT_EQ(ListedTitles(), registration);
    frame.OnCommand(ID_SORT_CATEGORY); // category, then title
    QStringList byCategory = ListedTitles();
    EXPECT_EQ(byCategory.first(), QStringLiteral("未分類の写真")); // the empty category first

    // 降順 chosen in the menu bar toggles too (the menu flips its check mark before the command runs).
    frame.OnCommand(ID_SORT_REGISTRATION);
    QAction* descending = FindCommand(frame.menuBar(), ID_SORT_DESCENDING);
    descending->trigger();
    EXPECT_EQ(ListedTitles(), reversed);
    EXPECT_TRUE(descending->isChecked());
    descending->trigger();
    EXPECT_EQ(ListedTitles(), registration);
    EXPECT_FALSE(descending->isChecked());
}

TEST_F(MainFrameTest, RotationWritesThePhotoAndItsRecord)
{
    CMainFrame& frame = Frame();
    SelectLibraryFolder(QStringLiteral("工区1/"));
    CPhotoImageList& list = frame.m_pRightFrame->m_wndList;
    list.SetCurSel(0, 1);
    const _PHOTODATA* record = list.Record(0);
    ASSERT_NE(record, nullptr);
    const QString path = m_project + QStringLiteral("工区1/") + record->FileName;
    const QString fileName = record->FileName;

    frame.OnCommand(ID_PHOTO_ROTATE_RIGHT); // right: posted to the right pane as its rotate button
    QApplication::processEvents();
    QImage turned(path);
    ASSERT_EQ(turned.size(), QSize(80, 120));
    // Turned clockwise: the dark left half is now on top.
    EXPECT_LT(qBlue(turned.pixel(40, 10)) - qRed(turned.pixel(40, 10)), 255);
    EXPECT_GT(qBlue(turned.pixel(40, 10)), qRed(turned.pixel(40, 10)));
    EXPECT_GT(qRed(turned.pixel(40, 110)), qBlue(turned.pixel(40, 110)));
    EXPECT_EQ(list.Record(0)->Width, 80);
    EXPECT_EQ(list.Record(0)->Height, 120);
    EXPECT_EQ(list.Record(0)->filesize, QFileInfo(path).size());

    // The record was saved: a store opened afresh reads the new size.
    CProjectStore reread;
    ASSERT_TRUE(reread.Open(m_project, 1, 0));
    const int row = reread.FindPhoto(fileName);
    ASSERT_GE(row, 0);
    EXPECT_EQ(reread.Photos()[row].Width, 80);
    EXPECT_EQ(reread.Photos()[row].Height, 120);
    reread.Close();

    // Left turns back; with no current photo nothing happens.
    frame.OnCommand(ID_PHOTO_ROTATE_LEFT);
    QApplication::processEvents();
    EXPECT_EQ(QImage(path).size(), QSize(120, 80));
    list.SetCurSel(-1, 0);
    list.ClearCurrentItem();
    const QByteArray before = QFile(path).open(QIODevice::ReadOnly) ? QByteArray("x") : QByteArray();
    frame.OnCommand(ID_PHOTO_ROTATE_RIGHT);
    QApplication::processEvents();
    EXPECT_EQ(QImage(path).size(), QSize(120, 80));
    Q_UNUSED(before);
}

TEST_F(MainFrameTest, ARotationThatCannotWriteSaysWhyAndLeavesThePhoto)
{
    CMainFrame& frame = Frame();
    SelectLibraryFolder(QStringLiteral("工区1/"));
    // The folder's thumbnails are made and stored first: the file-size limit below holds for the whole
    // process, and a cache written under it would fail with a message of its own.
    WaitForThumbnails();
    CPhotoImageList& list = frame.m_pRightFrame->m_wndList;
    list.SetCurSel(0, 1);
    const QString folder = m_project + QStringLiteral("工区1/");
    const QString path = folder + list.Record(0)->FileName;
    const auto readBytes = [](const QString& file) {
        QFile in(file);
        return in.open(QIODevice::ReadOnly) ? in.readAll() : QByteArray();
    };
    const QByteArray before = readBytes(path);
    struct Case
    {
        const char* fault;
        std::function<void()> make, undo;
        const char* reason;
    };
    rlimit kept{};
    getrlimit(RLIMIT_FSIZE, &kept);
    QList<Case> cases = {{"a full disk (file-size limit)",
                          [&] {
                              signal(SIGXFSZ, SIG_IGN);
                              rlimit tiny = kept;
                              tiny.rlim_cur = 1;
                              setrlimit(RLIMIT_FSIZE, &tiny);
                          },
                          [&] { setrlimit(RLIMIT_FSIZE, &kept); },
                          "ファイル書き込み中にエラーが発生しました。"}};
    if (geteuid() != 0) // the superuser writes into read-only folders
        cases.append(
            {"a read-only project folder",
             [&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner); },
             [&] { QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); },
             "写真のフォルダに書き込めません。"});
    for (const Case& c : cases) {
        CMsgRecorder recorder;
        c.make();
        frame.OnCommand(ID_PHOTO_ROTATE_LEFT);
        QApplication::processEvents();
        c.undo();
        ASSERT_EQ(recorder.Count(), 1) << c.fault;
        EXPECT_EQ(recorder.LastText(), QStringLiteral("写真を回転できませんでした。") +
                                           QString::fromUtf8(c.reason) + '\n' +
                                           QDir::toNativeSeparators(path))
            << c.fault;
        EXPECT_EQ(recorder.LastCaption(), QStringLiteral("写真の回転"));
        EXPECT_EQ(readBytes(path), before) << c.fault;
    }
}

// What an editor wrote comes back to the project: an overwritten photo gives its record the new size and
// gets its thumbnail made again; a new file becomes a photo beside its source (in the top folder too) and
// the editor's temporary file goes; an unsorted file gets its image information even when it had none.
TEST_F(MainFrameTest, EditedPhotosAreWrittenBackAsOverwrittenOrNewFiles)
{
    CMainFrame& frame = Frame();
    SelectLibraryFolder(QStringLiteral("工区1/"));
    WaitForThumbnails();
    CPhotoImageList& list = frame.m_pRightFrame->m_wndList;
    const QString folder = m_project + QStringLiteral("工区1/");
    const QString first = folder + list.Record(0)->FileName;
    const int firstRow = list.Item(0).userValue;

    // Overwritten in place.
    MainWndFixture::WriteJpeg(folder, list.Record(0)->FileName, 200, 150);
    EXPECT_EQ(frame.WriteBackEditedPhoto(first, 0, std::nullopt, true), 1);
    EXPECT_EQ(list.Item(0).state, 0);
    {
        CProjectStore reread;
        ASSERT_TRUE(reread.Open(m_project, 1, 0));
        EXPECT_EQ(reread.Photos().at(firstRow).Width, 200);
        EXPECT_EQ(reread.Photos().at(firstRow).Height, 150);
        EXPECT_EQ(reread.Photos().at(firstRow).filesize, QFileInfo(first).size());
    }
    EXPECT_EQ(frame.WriteBackEditedPhoto(first, 99, std::nullopt, true), 0); // no such item

    // New files, written by the editor into the work folder.
    const QString work = AppPaths::WorkDir();
    struct Case
    {
        const char* subFolder;
        int source; // of the photos made in SetUp
        const char* sourceTitle;
    };
    const Case cases[] = {
        {"工区1/", 1, "床掘状況"},
        {"", 2, "安全訓練"}, // a photo of the project's top folder: still a new file, not an overwrite
    };
    for (const Case& c : cases) {
        const int sourceRow = m_rows[c.source];
        const int before = m_store.GetPhotoCount();
        const QString edited = MainWndFixture::WriteJpeg(work, QStringLiteral("edited.jpg"), 64, 48);
        EXPECT_EQ(frame.WriteBackEditedPhoto(edited, sourceRow, QString::fromUtf8(c.subFolder), true), 1)
            << c.subFolder;
        ASSERT_EQ(m_store.GetPhotoCount(), before + 1) << c.subFolder;
        const _PHOTODATA& added = m_store.Photos().at(before);
        EXPECT_EQ(added.Title, QString::fromUtf8(c.sourceTitle)) << c.subFolder;
        EXPECT_EQ(added.Width, 64);
        EXPECT_TRUE(QFileInfo::exists(m_project + QString::fromUtf8(c.subFolder) + added.FileName))
            << c.subFolder;
        EXPECT_FALSE(QFileInfo::exists(edited)) << c.subFolder; // the editor's temporary file went
        EXPECT_EQ(m_store.Photos().at(firstRow).Width, 200) << c.subFolder; // no other photo changed
    }

    // An unsorted file overwritten: its item gets image information, a new record when it had none.
    frame.m_pLeftFrame->SetTab(1);
    CPhotoLibTree& unsorted = frame.m_pLeftFrame->m_treeUnsorted;
    unsorted.setCurrentItem(
        unsorted.FindItemByPath(unsorted.RootItem(), m_unsorted.mid(g_appIni.UnsortedDir.size())));
    QApplication::processEvents();
    ASSERT_EQ(list.GetItemCount(), 3);
    const QString file = list.Item(0).path;
    list.SetItemExtra(0, nullptr);
    MainWndFixture::WriteJpeg(m_unsorted, QFileInfo(file).fileName(), 90, 70);
    EXPECT_EQ(frame.WriteBackEditedPhoto(file, 0, std::nullopt, false), 1);
    ASSERT_NE(list.FileInfo(0), nullptr);
    EXPECT_EQ(list.FileInfo(0)->width, 90);
    EXPECT_EQ(list.Item(0).state, 0);
}

TEST_F(MainFrameTest, KeysRunCommandsButLeaveEditorsTheirKeys)
{
    CMainFrame& frame = Frame();
    QWidget* list = frame.m_pRightFrame->m_wndList.viewport();
    auto* edit = new QLineEdit(frame.m_pRightFrame);
    struct Case
    {
        QKeyCombination key;
        QWidget* focus;
        int command;
    };
    const Case cases[] = {
        {QKeyCombination(Qt::Key_4), list, ID_SIZE_LARGE},
        {QKeyCombination(Qt::KeypadModifier, Qt::Key_4), list, ID_SIZE_LARGE},
        {QKeyCombination(Qt::Key_4), edit, 0},
        {QKeyCombination(Qt::Key_I), edit, 0},
        {Qt::CTRL | Qt::Key_PageDown, edit, ID_PHOTO_ROTATE_RIGHT},
        {QKeyCombination(Qt::Key_F5), edit, ID_VIEW_REFRESH},
        {QKeyCombination(Qt::Key_F10), list, 0}, // no handler: the key does nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame.CommandForKey(c.key, c.focus), c.command) << c.key.toCombined();

    // The context menu of the list runs the frame's commands.
    int infoCommands = 0;
    frame.RegisterCommand(ID_PHOTO_INFO_INPUT, [&infoCommands] { ++infoCommands; });
    FindCommand(frame.ContextMenu(4), ID_PHOTO_INFO_INPUT)->trigger();
    EXPECT_EQ(infoCommands, 1);
    frame.OnCommand(ID_SIZE_LARGE);
    EXPECT_EQ(frame.m_pRightFrame->m_wndSlider->value(), 4);
    EXPECT_TRUE(FindCommand(frame.menuBar(), ID_SIZE_LARGE)->isChecked());
    EXPECT_FALSE(FindCommand(frame.menuBar(), ID_SIZE_MEDIUM)->isChecked());
    EXPECT_EQ(frame.m_pRightFrame->m_wndList.GetZoomStep(), 4);
}

TEST_F(MainFrameTest, WindowStateComesBackAfterARestart)
{
    {
        CMainFrame& frame = Frame();
        SelectLibraryFolder(QStringLiteral("工区2/"));
        frame.OnCommand(ID_SIZE_LARGEST);      // largest thumbnails
        frame.OnCommand(ID_VIEW_DETAILS);      // details
        frame.OnCommand(ID_SORT_REGISTRATION); // registration order ...
        frame.OnCommand(ID_SORT_DESCENDING);   // ... descending
        frame.m_pLeftFrame->SetTab(1);
        frame.OnCommand(ID_SORT_DATE);       // update date on the unsorted tab
        frame.OnCommand(ID_SORT_DESCENDING); // descending
        frame.m_pLeftFrame->SetTab(0);
        frame.m_wndSplitter->setSizes({310, 700});
        frame.m_pLeftFrame->SetRowHeight(200);
        frame.close();
        m_frame.reset();
    }
    MainViewState stored;
    stored.Load(g_regUser);
    EXPECT_EQ(stored.order, 0);
    EXPECT_TRUE(stored.orderAsc); // registration order descending is kept as ascending
    EXPECT_EQ(stored.orderMi, 4);
    EXPECT_FALSE(stored.orderMiAsc);
    EXPECT_EQ(stored.curLibDir, QStringLiteral("工区2/"));
    EXPECT_EQ(stored.leftCx, 310);
    EXPECT_EQ(stored.leftCy, 200);

    CMainFrame& frame = Frame();
    EXPECT_EQ(frame.m_pRightFrame->m_wndSlider->value(), 6);
    EXPECT_EQ(frame.m_nDisp, 4);
    EXPECT_EQ(frame.m_pRightFrame->m_wndList.GetDisplayMode(), 3);
    EXPECT_EQ(frame.m_nOrder, 0);
    EXPECT_EQ(frame.m_nOrderMi, -4);
    EXPECT_EQ(frame.m_wndSplitter->sizes().value(0), 310);
    EXPECT_EQ(frame.m_pLeftFrame->RowHeight(), 200);
    EXPECT_EQ(frame.GetSelectedFolder(0), m_project + QStringLiteral("工区2/"));
    EXPECT_EQ(frame.m_pRightFrame->m_wndList.GetItemCount(), 1);
    frame.m_pLeftFrame->SetTab(1);
    int ascending = 1;
    EXPECT_EQ(frame.m_pRightFrame->m_wndList.GetSortOrder(&ascending), 4);
    EXPECT_EQ(ascending, 0);
}

TEST_F(MainFrameTest, DropsProgressAndTheKitsCallsReachTheFrame)
{
    CMainFrame& frame = Frame();
    SelectLibraryFolder(QStringLiteral("工区1/"));
    int imports = 0;
    QString movedTo;
    frame.m_importPending = [&imports](int) { ++imports; };
    frame.m_movePending = [&movedTo](const QString& folder) { movedTo = folder; };

    QWidget* viewport = frame.m_pRightFrame->m_wndList.viewport();
    auto drop = [viewport](const QString& file, Qt::KeyboardModifiers modifiers) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(file)});
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              modifiers);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent dropped(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                           modifiers);
        QApplication::sendEvent(viewport, &dropped);
        return enter.isAccepted();
    };
    const QString outside = m_unsorted + QStringLiteral("IMG_1.JPG");
    EXPECT_TRUE(drop(outside, Qt::NoModifier));
    EXPECT_EQ(imports, 1);
    EXPECT_EQ(g_pendingImports, QStringList{outside});
    // With Shift the drag shows a move, and the files are imported all the same: nothing is moved.
    EXPECT_TRUE(drop(outside, Qt::ShiftModifier));
    EXPECT_EQ(imports, 2);
    EXPECT_TRUE(movedTo.isEmpty());
    // A file of the folder shown is refused.
    const QString shown = frame.m_pRightFrame->m_wndList.Item(0).path;
    EXPECT_FALSE(drop(shown, Qt::NoModifier));
    // So is any drop while the list shows no folder: the search results, or no folder selected.
    frame.m_pLeftFrame->AddSearchTab();
    frame.m_pLeftFrame->SetTab(2);
    EXPECT_FALSE(drop(outside, Qt::NoModifier));
    frame.m_pLeftFrame->SetTab(1);
    frame.m_pLeftFrame->m_treeUnsorted.setCurrentItem(nullptr);
    EXPECT_FALSE(drop(outside, Qt::ShiftModifier));
    EXPECT_EQ(imports, 2);
    frame.m_pLeftFrame->SetTab(0);

    // Progress in the bottom bar's bottom-right corner, also after a resize.
    frame.ShowProgress(true, 0, 40);
    QZProgressCtrl* bar = frame.m_pFrameDown->m_wndProgress;
    EXPECT_TRUE(bar->isVisible());
    frame.StepProgress(10);
    EXPECT_EQ(bar->GetPos(), 10);
    frame.resize(900, 640);
    QApplication::processEvents();
    const QRect down = frame.m_pFrameDown->rect();
    EXPECT_EQ(bar->geometry().right(), down.right() - 115 + 105);
    EXPECT_EQ(bar->geometry().top(), down.bottom() + 1 - 23);
    frame.ShowProgress(false, 0, 40);
    EXPECT_FALSE(bar->isVisible());
}

TEST_F(MainFrameTest, FolderButtonsAndTheBinsMenuFollowTheSelectedFolder)
{
    CMainFrame& frame = Frame();
    for (int id :
         {ID_FOLDER_MOVE_PREV, ID_FOLDER_MOVE_NEXT, ID_FOLDER_MOVE_PREV_LEVEL, ID_FOLDER_MOVE_NEXT_LEVEL})
        frame.RegisterCommand(id, [] {});
    CLeftFrame* left = frame.m_pLeftFrame;
    CPhotoLibTree& tree = left->m_treeLibrary;
    auto orderButtonsEnabled = [left] {
        for (int i = 3; i < 7; ++i)
            if (!left->m_buttons[size_t(i)]->isEnabled())
                return false;
        return true;
    };
    auto hasEmptyBin = [](QMenu* menu) { return menu && FindCommand(menu, ID_FOLDER_EMPTY_BIN) != nullptr; };
    struct Case
    {
        const char* folder; // "" for the root
        bool buttons;
        bool emptyBin;
    };
    const Case cases[] = {
        {"工区1/", true, false}, {"", false, false}, {"ごみ箱/", false, true}, {"工区2/", true, false}};
    for (const Case& c : cases) {
        const QString relative = QString::fromUtf8(c.folder);
        tree.setCurrentItem(relative.isEmpty() ? tree.RootItem()
                                               : tree.FindItemByPath(tree.RootItem(), relative));
        QApplication::processEvents();
        EXPECT_EQ(orderButtonsEnabled(), c.buttons) << c.folder;
        EXPECT_EQ(hasEmptyBin(left->PrepareTreeMenu(&tree)), c.emptyBin) << c.folder;
    }
    left->SetTab(1);
    EXPECT_FALSE(orderButtonsEnabled()); // never for the unsorted tree
}

TEST_F(MainFrameTest, DeleteInATreeIsTheFoldersNeverThePhotos)
{
    CMainFrame& frame = Frame();
    SelectLibraryFolder(QStringLiteral("工区1/"));
    CPhotoImageList& list = frame.m_pRightFrame->m_wndList;
    list.SelectAll(1, 1);
    int folderDeletes = 0;
    frame.RegisterCommand(ID_FOLDER_DELETE, [&folderDeletes] { ++folderDeletes; });
    CMsgRecorder recorder;
    recorder.Answer(IDNO);

    CPhotoLibTree& tree = frame.m_pLeftFrame->m_treeLibrary;
    tree.setFocus();
    QTest::keyClick(&tree, Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(folderDeletes, 1);
    EXPECT_EQ(recorder.Count(), 0); // no question about the photos
    EXPECT_EQ(m_store.GetPhotoCount(), 6);

    // In the list the same key is the photos' delete, which asks first.
    list.setFocus();
    QTest::keyClick(list.viewport(), Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(folderDeletes, 1);
    EXPECT_EQ(recorder.Count(), 1);
    EXPECT_EQ(m_store.GetPhotoCount(), 6);
}

TEST_F(MainFrameTest, RightClickInATreeKeepsItsSelectionAndTheList)
{
    CMainFrame& frame = Frame();
    SelectLibraryFolder(QStringLiteral("工区1/"));
    CPhotoLibTree& tree = frame.m_pLeftFrame->m_treeLibrary;
    QTreeWidgetItem* selected = tree.currentItem();
    QTreeWidgetItem* other = tree.FindItemByPath(tree.RootItem(), QStringLiteral("工区2/"));
    ASSERT_NE(other, nullptr);
    const int listed = frame.m_pRightFrame->m_wndList.GetItemCount();
    QTest::mouseClick(tree.viewport(), Qt::RightButton, Qt::NoModifier, tree.visualItemRect(other).center());
    QApplication::processEvents();
    EXPECT_EQ(tree.currentItem(), selected);
    EXPECT_EQ(frame.m_pRightFrame->m_wndList.GetItemCount(), listed);
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
    // The left button still selects.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, tree.visualItemRect(other).center());
    EXPECT_EQ(tree.currentItem(), other);
}

TEST_F(MainFrameTest, ControlsWithoutACommandAreGreyedAndAlbumKeysReachTheBar)
{
    CMainFrame& frame = Frame();
    SelectLibraryFolder(QStringLiteral("工区1/"));
    CLeftFrame* left = frame.m_pLeftFrame;
    // A tool button of the left pane is grey exactly when its command has no handler in this frame.
    int greyed = 0;
    for (QZIconButton* button : left->m_buttons) {
        const int id = GetDlgCtrlID(button);
        EXPECT_EQ(button->isEnabled(), frame.IsCommandEnabled(id)) << id;
        greyed += frame.IsCommandEnabled(id) ? 0 : 1;
    }
    // A command without a handler, given one, lights its button.
    constexpr int kUnhandled = 32999;
    EXPECT_FALSE(frame.IsCommandEnabled(kUnhandled));
    frame.RegisterCommand(kUnhandled, [] {});
    EXPECT_TRUE(frame.IsCommandEnabled(kUnhandled));
    if (greyed > 0) {
        QZIconButton* grey = nullptr;
        int greyId = 0;
        for (QZIconButton* button : left->m_buttons) {
            const int id = GetDlgCtrlID(button);
            if (!frame.IsCommandEnabled(id)) {
                grey = button;
                greyId = id;
            }
        }
        ASSERT_NE(grey, nullptr);
        frame.RegisterCommand(greyId, [] {});
        EXPECT_TRUE(grey->isEnabled());
    }

    CPhotoLibTree& tree = left->m_treeLibrary;
    tree.setCurrentItem(tree.FindItemByPath(tree.RootItem(), QStringLiteral("ごみ箱/")));
    QAction* emptyBin = FindCommand(left->PrepareTreeMenu(&tree), ID_FOLDER_EMPTY_BIN);
    ASSERT_NE(emptyBin, nullptr);
    EXPECT_EQ(emptyBin->isEnabled(), frame.IsCommandEnabled(ID_FOLDER_EMPTY_BIN));

    // F12 and Shift+F12 start the album viewer and editor through the bottom bar, when they are there.
    const QString programs = TestSandbox::NewFolder(QStringLiteral("programs"));
    auto writeProgram = [&programs](const QString& name) {
        QFile script(programs + name);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\ntouch '%1%2.ran'\n").arg(programs, name).toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    };
    frame.m_pFrameDown->m_programDir = programs;
    EXPECT_FALSE(frame.IsCommandEnabled(ID_TOOL_ALBUM_VIEWER));
    writeProgram(QStringLiteral("Pagewalk"));
    writeProgram(QStringLiteral("TovikAlbum"));
    EXPECT_TRUE(frame.IsCommandEnabled(ID_TOOL_ALBUM_VIEWER));
    CPhotoImageList& list = frame.m_pRightFrame->m_wndList;
    list.setFocus();
    QTest::keyClick(list.viewport(), Qt::Key_F12);
    QTest::keyClick(list.viewport(), Qt::Key_F12, Qt::ShiftModifier);
    auto ran = [&programs](const QString& name) {
        for (int i = 0; i < 500 && !QFileInfo::exists(programs + name + ".ran"); ++i)
            QTest::qWait(20);
        return QFileInfo::exists(programs + name + ".ran");
    };
    EXPECT_TRUE(ran(QStringLiteral("Pagewalk")));
    EXPECT_TRUE(ran(QStringLiteral("TovikAlbum")));

    // The Tools menu's album items reach the bar the same way.
    for (const QString name : {QStringLiteral("Pagewalk"), QStringLiteral("TovikAlbum")})
        QFile::remove(programs + name + ".ran");
    frame.SwitchMainMenu(MainMenu::Library); // the menus are made afresh with the programs there
    for (int id : {ID_TOOL_ALBUM_VIEWER, ID_TOOL_ALBUM_EDIT}) {
        QAction* item = FindCommand(frame.menuBar(), id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_TRUE(item->isEnabled()) << id;
        item->trigger();
    }
    EXPECT_TRUE(ran(QStringLiteral("Pagewalk")));
    EXPECT_TRUE(ran(QStringLiteral("TovikAlbum")));
}

TEST_F(MainFrameTest, TabSwitchesLeaveNoMenusBehind)
{
    CMainFrame& frame = Frame();
    frame.m_pLeftFrame->AddSearchTab();
    // Every menu of the program, wherever it hangs: the bar's, the panes' view menus, orphans.
    auto menus = [] {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        qsizetype count = 0;
        for (QWidget* widget : QApplication::allWidgets())
            count += qobject_cast<QMenu*>(widget) ? 1 : 0;
        return count;
    };
    const qsizetype before = menus();
    for (int tab : {1, 0, 2, 1, 0})
        frame.m_pLeftFrame->SetTab(tab);
    EXPECT_EQ(menus(), before);
    // The same number on each round: nothing builds up.
    for (int round = 0; round < 3; ++round) {
        for (int tab : {1, 2, 0})
            frame.m_pLeftFrame->SetTab(tab);
        EXPECT_EQ(menus(), before) << round;
    }
}

TEST_F(MainFrameTest, ListingRulesAndRefresh)
{
    // A project folder lists the registered photos only; an unsorted folder every picture.
    const QString folder = m_project + QStringLiteral("工区1/");
    MainWndFixture::WriteJpeg(folder, QStringLiteral("other.jpg"), 40, 30);
    MainWndFixture::WriteJpeg(folder, QStringLiteral("P0000077.JPG"), 40, 30); // no record
    QFile text(folder + QStringLiteral("P0000078.TXT"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("x");
    text.close();
    CMainFrame& frame = Frame();
    SelectLibraryFolder(QStringLiteral("工区1/"));
    CPhotoImageList& list = frame.m_pRightFrame->m_wndList;
    EXPECT_EQ(list.GetItemCount(), 5);
    for (int i = 0; i < list.GetItemCount(); ++i)
        EXPECT_NE(list.Record(i), nullptr);

    CLeftFrame* left = frame.m_pLeftFrame;
    left->SetTab(1);
    CPhotoLibTree& unsorted = left->m_treeUnsorted;
    const QString relative = m_unsorted.mid(g_appIni.UnsortedDir.size());
    unsorted.setCurrentItem(unsorted.FindItemByPath(unsorted.RootItem(), relative));
    QApplication::processEvents();
    EXPECT_EQ(list.GetItemCount(), 3);
    list.SetCurSel(1, 1);

    // A picture added on disk shows after F5, the focused item and the folder kept, the count updated.
    MainWndFixture::WriteJpeg(m_unsorted, QStringLiteral("IMG_9.JPG"), 64, 48);
    QKeyEvent f5(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    list.setFocus();
    QApplication::sendEvent(list.viewport(), &f5);
    QApplication::processEvents();
    EXPECT_EQ(list.GetItemCount(), 4);
    EXPECT_EQ(list.CurrentItem(), 1);
    EXPECT_EQ(frame.GetSelectedFolder(1), m_unsorted);
    EXPECT_EQ(unsorted.GetItemPhotoCount(unsorted.FindItemByPath(unsorted.RootItem(), relative)), 4);
}
