// The main window's information commands on a real project: the photo information dialog opened from
// the menu command and its key on the focused photo.

#include "commandids.h"
#include "infocommandhandler.h"
#include "leftframe.h"
#include "mainframe.h"
#include "mainwndfixture.h"
#include "msgrecorder.h"
#include "photoinfodlg.h"
#include "qzgridctrl.h"
#include "rightframe.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class InfoCommandsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainWndFixture::InitProgram();
        g_appIni.AutoResize = 0;
        m_project = MainWndFixture::MakeProject(QStringLiteral("情報コマンド工事%1").arg(++s_counter));
        ASSERT_FALSE(m_project.isEmpty());
        ASSERT_TRUE(m_store.Open(m_project, 1, 0));
        m_rows = MainWndFixture::AddPhotos(
            m_store,
            {{"工区1/", "一", "", 120, 80}, {"工区1/", "二", "", 120, 80}, {"工区1/", "三", "", 120, 80}});
        m_frame = std::make_unique<CMainFrame>(&m_store);
        ASSERT_TRUE(m_frame->LoadFrame());
        m_frame->resize(1000, 700);
        m_frame->show();
        QApplication::processEvents();
        SelectFolder(QStringLiteral("工区1/"));
    }

    void TearDown() override
    {
        m_frame.reset();
        m_store.Close();
    }

    void SelectFolder(const QString& relative)
    {
        CPhotoLibTree& tree = m_frame->m_pLeftFrame->m_treeLibrary;
        QTreeWidgetItem* item = tree.FindItemByPath(tree.RootItem(), relative);
        ASSERT_NE(item, nullptr);
        tree.setCurrentItem(item);
        QApplication::processEvents();
    }

    QZImageList& List() { return m_frame->m_pRightFrame->m_wndList; }
    int RowAt(int position) { return List().m_items[size_t(List().m_order[size_t(position)])].userValue; }

    static int s_counter;
    QString m_project;
    CProjectStore m_store;
    QList<int> m_rows;
    std::unique_ptr<CMainFrame> m_frame;
};
int InfoCommandsTest::s_counter = 0;

} // namespace

TEST_F(InfoCommandsTest, PhotoInformationOpensOnTheFocusedPhotoFromTheCommandAndItsKey)
{
    ASSERT_EQ(List().GetItemCount(), 3);
    EXPECT_TRUE(m_frame->IsCommandEnabled(ID_PHOTO_INFO_INPUT));
    List().SetCurSel(List().m_order[1], 1);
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
    EXPECT_EQ(m_store.m_photos.at(RowAt(1)).Title, QStringLiteral("二の新しい題"));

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
