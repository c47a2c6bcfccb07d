#pragma once
// A test with the main window open on a real project: the project is made with its photos, opened in a
// store and shown in a frame; the helpers select folders and photos as a person would.

#include "leftframe.h"
#include "mainframe.h"
#include "mainwndfixture.h"
#include "photolibtree.h"
#include "photolistrules.h"
#include "qzimagelist.h"
#include "rightframe.h"
#include "settings.h"

#include <QApplication>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

class FrameTest : public ::testing::Test
{
protected:
    // Makes a project named `name` plus a number unique in the run, adds the photos and shows the frame
    // with the view's defaults (no sort order or display left by an earlier test). Call it with
    // ASSERT_NO_FATAL_FAILURE.
    void OpenFrame(const QString& name, const QList<MainWndFixture::NewPhoto>& photos)
    {
        static int counter = 0;
        MainWndFixture::InitProgram();
        g_appIni.AutoResize = 0;
        g_appIni.Output = 0;
        g_regUser.DeleteKey(MainViewState::kKey);
        m_number = ++counter;
        m_project = MainWndFixture::MakeProject(name + QString::number(m_number));
        ASSERT_FALSE(m_project.isEmpty());
        ASSERT_TRUE(m_store.Open(m_project, 1, 0));
        m_rows = MainWndFixture::AddPhotos(m_store, photos);
        m_frame = std::make_unique<CMainFrame>(&m_store);
        ASSERT_TRUE(m_frame->LoadFrame());
        m_frame->resize(1000, 700);
        m_frame->show();
        QApplication::processEvents();
    }

    void TearDown() override
    {
        m_frame.reset();
        m_store.Close();
    }

    CPhotoLibTree& Tree(int tab)
    {
        return tab == 0 ? m_frame->m_pLeftFrame->m_treeLibrary : m_frame->m_pLeftFrame->m_treeUnsorted;
    }

    // Selects a folder of the library (tab 0) or the unsorted area (tab 1); "" is the root.
    void SelectFolder(int tab, const QString& relative)
    {
        if (m_frame->GetCurTab() != tab)
            m_frame->m_pLeftFrame->SetTab(tab);
        CPhotoLibTree& tree = Tree(tab);
        QTreeWidgetItem* item =
            relative.isEmpty() ? tree.RootItem() : tree.FindItemByPath(tree.RootItem(), relative);
        ASSERT_NE(item, nullptr) << relative.toStdString();
        tree.setCurrentItem(item);
        QApplication::processEvents();
    }

    QZImageList& List() { return m_frame->m_pRightFrame->m_wndList; }
    const QZImageListItem& ItemAt(int position) { return List().Item(List().GetItemAtPos(position)); }
    int RowAt(int position) { return ItemAt(position).userValue; }
    QString PathAt(int position) { return ItemAt(position).path; }

    void SelectPositions(std::initializer_list<int> positions)
    {
        List().SelectAll(0, 0);
        for (int position : positions)
            List().SetItemSelected(List().GetItemAtPos(position), 1);
    }

    // Runs a command while `person` drives the modal dialog of type Dialog it opens; false when none opened.
    template <class Dialog> bool RunWithDialog(int command, const std::function<void(Dialog*)>& person)
    {
        bool seen = false;
        // A timer of this call only: when no dialog opens it goes with the call.
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            seen = true;
            person(dialog);
        });
        timer.start(0);
        m_frame->OnCommand(command);
        return seen;
    }

    int m_number = 0; // unique in the run, part of the project's name
    QString m_project;
    CProjectStore m_store;
    QList<int> m_rows;
    std::unique_ptr<CMainFrame> m_frame;
};
