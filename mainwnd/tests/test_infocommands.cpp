// The main window's information commands on a real project: the photo information dialog on the focused
// photo, the reference-drawing pane beside the list, and the project information with its folder rename.

#include "commandids.h"
#include "frametest.h"
#include "infocommandhandler.h"
#include "leftframe.h"
#include "mainframe.h"
#include "mainwndfixture.h"
#include "msgrecorder.h"
#include "pendingimports.h"
#include "photoinfodlg.h"
#include "projectinfodlg.h"
#include "qzgridctrl.h"
#include "qziconbutton.h"
#include "qzsplitter.h"
#include "refdrawingview.h"
#include "rightframe.h"
#include "testfolders.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class InfoCommandsTest : public FrameTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenFrame(
            QStringLiteral("情報コマンド工事"),
            {{"工区1/", "一", "", 120, 80}, {"工区1/", "二", "", 120, 80}, {"工区1/", "三", "", 120, 80}}));
        SelectFolder(QStringLiteral("工区1/"));
    }

    void SelectFolder(const QString& relative) { FrameTest::SelectFolder(0, relative); }
};

} // namespace

TEST_F(InfoCommandsTest, PhotoInformationOpensOnTheFocusedPhotoFromTheCommandAndItsKey)
{
    ASSERT_EQ(List().GetItemCount(), 3);
    EXPECT_TRUE(m_frame->IsCommandEnabled(ID_PHOTO_INFO_INPUT));
    List().SetCurSel(List().GetItemAtPos(1), 1);
    int opened = 0;
    QString shownTitle;
    auto person = [&] {
        auto* dlg = qobject_cast<CPhotoInfoDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        ++opened;
        shownTitle = dlg->m_photoGrid->TextMatrix(2, 2);
        dlg->m_photoGrid->Select(2, 2);
        dlg->m_photoGrid->EditCell();
        ASSERT_NE(dlg->m_photoGrid->EditWindow(), nullptr);
        dlg->m_photoGrid->EditWindow()->setText(QStringLiteral("二の新しい題"));
        dlg->OnOK();
    };
    QTimer::singleShot(0, person);
    m_frame->OnCommand(ID_PHOTO_INFO_INPUT);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(shownTitle, QStringLiteral("二"));
    EXPECT_EQ(m_store.Photos().at(RowAt(1)).Title, QStringLiteral("二の新しい題"));

    // Shift+Enter on the list runs the same command; plain Enter stays the viewer's.
    EXPECT_EQ(m_frame->CommandForKey(QKeyCombination(Qt::ShiftModifier, Qt::Key_Return), &List()),
              ID_PHOTO_INFO_INPUT);
    EXPECT_EQ(m_frame->CommandForKey(QKeyCombination(Qt::ShiftModifier, Qt::Key_Enter), &List()),
              ID_PHOTO_INFO_INPUT);
    // The information was written with the photo.
    EXPECT_TRUE(QFile::exists(m_project + kInfoFileName));
}

TEST_F(InfoCommandsTest, PhotoInformationDoesNothingWithoutPhotos)
{
    auto* handler = m_frame->findChild<CInfoCommandHandler*>();
    ASSERT_NE(handler, nullptr);
    m_frame->ClearPhotoList();
    EXPECT_EQ(handler->ShowPhotoInfo(), 0);
}

namespace {

// Drawings attached through the store, as an earlier import left them.
void AddDrawings(CProjectStore& store, int row, const QString& subFolder, const QStringList& titles)
{
    const QString source = TestSandbox::NewFolder(QStringLiteral("drawings"));
    int n = 0;
    for (const QString& title : titles) {
        const QString file = MainWndFixture::WriteJpeg(source, QStringLiteral("d%1.jpg").arg(++n), 60, 40);
        _PHOTOADD drawing;
        drawing.Title = title;
        ASSERT_GE(store.AddReference(file, subFolder, row, &drawing), 0);
    }
}

QStringList PaneTitles(const CRefDrawingView& pane)
{
    QStringList titles;
    for (int i = 0; i < pane.m_wndList.GetItemCount(); ++i)
        titles << (pane.m_wndList.Drawing(i) ? pane.m_wndList.Drawing(i)->Title : QStringLiteral("?"));
    return titles;
}

} // namespace

TEST_F(InfoCommandsTest, ThePaneShowsTheFocusedPhotosDrawingsBesideTheList)
{
    AddDrawings(m_store, RowAt(0), QStringLiteral("工区1/"),
                {QStringLiteral("平面図"), QStringLiteral("断面図")});
    CRefDrawingView* pane = m_frame->m_pRefView;
    ASSERT_NE(pane, nullptr);
    EXPECT_FALSE(m_frame->IsRefPaneVisible());
    const int fullWidth = m_frame->m_wndSplitter->width();

    List().SetCurSel(List().GetItemAtPos(0), 1);
    m_frame->OnCommand(ID_VIEW_REF_DRAWINGS);
    ASSERT_TRUE(m_frame->IsRefPaneVisible());
    EXPECT_EQ(m_frame->m_wndSplitter->width(), fullWidth - 156);
    EXPECT_EQ(pane->x() + pane->width(), m_frame->centralWidget()->width() - 3);
    EXPECT_EQ(PaneTitles(*pane), (QStringList{QStringLiteral("平面図"), QStringLiteral("断面図")}));
    EXPECT_EQ(pane->m_wndCount->text(), QStringLiteral("参考図数：2"));
    EXPECT_EQ(pane->m_wndTitle->text(), QStringLiteral("一"));

    // The pane follows the focus; with no photo focused it shows none and takes no drop.
    List().SetCurSel(List().GetItemAtPos(1), 1);
    QApplication::processEvents();
    EXPECT_TRUE(PaneTitles(*pane).isEmpty());
    EXPECT_EQ(pane->m_nPhotoRow, RowAt(1));
    EXPECT_EQ(pane->m_wndCount->text(), QStringLiteral("参考図数：0"));
    EXPECT_EQ(pane->m_wndTitle->text(), QStringLiteral("二"));
    m_frame->ClearPhotoList();
    EXPECT_EQ(pane->m_nPhotoRow, -1);
    EXPECT_TRUE(pane->m_wndTitle->text().isEmpty());

    // Leaving the library tab takes the pane away; it comes back with the tab.
    m_frame->m_pLeftFrame->SetTab(1);
    QApplication::processEvents();
    EXPECT_FALSE(m_frame->IsRefPaneVisible());
    EXPECT_EQ(m_frame->m_wndSplitter->width(), fullWidth);
    m_frame->m_pLeftFrame->SetTab(0);
    QApplication::processEvents();
    EXPECT_TRUE(m_frame->IsRefPaneVisible());

    // Its close button shows the shipped close picture, no text, inside the pane's top right corner.
    EXPECT_FALSE(pane->m_wndClose->m_hIcon.isNull());
    EXPECT_TRUE(pane->m_wndClose->text().isEmpty());
    EXPECT_TRUE(pane->rect().contains(pane->m_wndClose->geometry()));
    // It ends the pane for the library tab too.
    pane->OnCloseButton();
    EXPECT_FALSE(m_frame->IsRefPaneVisible());
    EXPECT_EQ(m_frame->m_bDispSankou, 0);
    EXPECT_EQ(m_frame->m_wndSplitter->width(), fullWidth);
}

TEST_F(InfoCommandsTest, DroppedPicturesAttachToTheFocusedPhotoAndDeleteRemovesOne)
{
    CMsgRecorder recorder;
    CRefDrawingView* pane = m_frame->m_pRefView;
    List().SetCurSel(List().GetItemAtPos(2), 1);
    m_frame->OnCommand(ID_VIEW_REF_DRAWINGS);
    const int row = RowAt(2);

    const QString outside = TestSandbox::NewFolder(QStringLiteral("outside"));
    const QString a = MainWndFixture::WriteJpeg(outside, QStringLiteral("配置図.jpg"), 60, 40);
    const QString b = MainWndFixture::WriteJpeg(outside, QStringLiteral("詳細図.JPG"), 60, 40);
    const QString text = outside + QStringLiteral("メモ.txt");
    TestFolders::Touch(text, 10);
    // From inside the project the pane takes nothing; from outside it copies.
    EXPECT_EQ(pane->DropEffect({m_project + QStringLiteral("工区1/") + m_store.Photos()[row].FileName}),
              Qt::IgnoreAction);
    EXPECT_EQ(pane->DropEffect({a}), Qt::CopyAction);
    EXPECT_EQ(pane->DropEffect({}), Qt::IgnoreAction);

    const QStringList dropped{text, a, b};
    pane->OnDropFiles(dropped);
    ASSERT_EQ(pane->m_nPhotoRow, row);
    ASSERT_EQ(m_store.Photos()[row].Refs.size(), 2) << qPrintable(g_pendingImports.join(' '));
    EXPECT_EQ(pane->m_wndList.GetItemCount(), 2);
    EXPECT_EQ(pane->m_wndCount->text(), QStringLiteral("参考図数：2"));
    EXPECT_TRUE(QFile::exists(a)); // the originals stay

    // Delete in the pane deletes the focused drawing after the question, never a photo.
    const _PHOTOADD first = m_store.Photos()[row].Refs.at(0);
    pane->m_wndList.SetCurSel(0, 1);
    recorder.Answer(IDNO);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    EXPECT_TRUE(pane->PreTranslateKey(&pane->m_wndList, &del));
    QApplication::processEvents();
    EXPECT_EQ(recorder.LastText(), QStringLiteral("選択の参考図を削除しますか？"));
    EXPECT_EQ(m_store.Photos()[row].Refs.size(), 2);
    recorder.Answer(IDYES);
    m_frame->OnCommand(ID_REF_DRAWING_DELETE);
    ASSERT_EQ(m_store.Photos()[row].Refs.size(), 1);
    EXPECT_EQ(pane->m_wndList.GetItemCount(), 1);
    EXPECT_FALSE(QFile::exists(m_project + QStringLiteral("工区1/") + first.FileNameAdd));
    EXPECT_EQ(m_store.GetPhotoCount(), 3);
    CProjectStore reread;
    ASSERT_TRUE(reread.Open(m_project, 1, 0));
    EXPECT_EQ(reread.Photos().at(row).Refs, m_store.Photos().at(row).Refs);

    // With no photo focused a drop attaches nothing.
    m_frame->ClearPhotoList();
    pane->OnDropFiles(dropped);
    EXPECT_EQ(m_store.Photos()[row].Refs.size(), 1);
    EXPECT_TRUE(g_pendingImports.isEmpty());
}

TEST_F(InfoCommandsTest, ANewProjectNameRenamesTheFolderWithEveryEditInside)
{
    CMsgRecorder recorder;
    const QString archive = QFileInfo(m_project + QStringLiteral("..")).canonicalFilePath() + '/';
    auto answer = [&](const QString& name, const QString& contractor, std::function<void()> afterOk) {
        QTimer::singleShot(0, [=] {
            auto* dlg = qobject_cast<CProjectInfoDlg*>(QApplication::activeModalWidget());
            ASSERT_NE(dlg, nullptr);
            for (auto [row, text] : {std::pair{4, name}, std::pair{12, contractor}}) {
                dlg->m_grid->Select(row, 2);
                dlg->m_grid->EditCell();
                ASSERT_NE(dlg->m_grid->EditWindow(), nullptr);
                dlg->m_grid->EditWindow()->setText(text);
                ASSERT_TRUE(dlg->m_grid->CommitEdit());
            }
            ASSERT_TRUE(dlg->OnOK());
            if (afterOk)
                afterOk();
        });
    };

    // Success: the folder bears the new name and holds the file with every edit; the title follows.
    const QString renamed = archive + QStringLiteral("改名した工事");
    answer(QStringLiteral("改名した工事"), QStringLiteral("△△組"), {});
    m_frame->OnCommand(ID_FILE_PROJECT_INFO);
    ASSERT_TRUE(QFileInfo::exists(renamed + '/' + kInfoFileName));
    EXPECT_FALSE(QFileInfo::exists(m_project));
    _TOVIKINFO onDisk;
    ASSERT_TRUE(CProjectStore::ReadInfoFile(renamed + '/' + kInfoFileName, &onDisk));
    EXPECT_EQ(onDisk.ProjectName, QStringLiteral("改名した工事"));
    EXPECT_EQ(onDisk.Contractor, QStringLiteral("△△組"));
    EXPECT_EQ(m_store.GetFolder(1), renamed + '/');
    EXPECT_EQ(m_store.GetPhotoCount(), 3);
    EXPECT_TRUE(m_frame->windowTitle().contains(QStringLiteral("改名した工事")));

    // A folder of the new name appearing after the dialog's check: nothing merges into it, the project
    // stays open in its own folder under its old name, and the other edits are kept.
    const QString taken = archive + QStringLiteral("先客の工事");
    answer(QStringLiteral("先客の工事"), QStringLiteral("□□工務店"), [=] {
        QDir().mkpath(taken);
        TestFolders::Touch(taken + QStringLiteral("/先客.txt"), 5);
    });
    m_frame->OnCommand(ID_FILE_PROJECT_INFO);
    EXPECT_TRUE(QFileInfo::exists(taken + QStringLiteral("/先客.txt")));
    EXPECT_FALSE(QFileInfo::exists(taken + '/' + kInfoFileName));
    EXPECT_TRUE(m_store.m_bLoaded);
    EXPECT_EQ(m_store.GetFolder(1), renamed + '/');
    ASSERT_TRUE(CProjectStore::ReadInfoFile(renamed + '/' + kInfoFileName, &onDisk));
    EXPECT_EQ(onDisk.ProjectName, QStringLiteral("改名した工事"));
    EXPECT_EQ(onDisk.Contractor, QStringLiteral("□□工務店"));
    EXPECT_GE(recorder.Count(), 1); // the failure was reported
}
