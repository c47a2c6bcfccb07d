#include "cimagewnd.h"
#include "codec.h"
#include "crefimagelist.h"
#include "deliveryxmlfile.h"
#include "dialogtest.h"
#include "msgrecorder.h"
#include "pendingimports.h"
#include "photoinfodlg.h"
#include "projectstore.h"
#include "qzgridctrl.h"
#include "qzimagelist.h"
#include "qzpushbutton.h"
#include "qztabctrl.h"
#include "sandbox.h"
#include "storeedit.h"
#include "thumbnailpool.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kPhotoValueCol = 2;

// A project with photos in a sub-folder, listed in a thumbnail list as the main window lists them.
class PhotoInfoDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DialogTest::InitProgram();
        folder = DialogTest::OpenProject(QStringLiteral("写真情報%1").arg(++s_projects));
        ASSERT_FALSE(folder.isEmpty());
        const QStringList sources =
            DialogTest::WritePictures(TestSandbox::NewFolder(QStringLiteral("src")), QStringLiteral("p"), 5);
        for (const QString& source : sources) {
            _PHOTODATA record;
            const int row =
                g_projectStore.AddPhoto(source, QStringLiteral("工区A/"), 0, QString(), &record, 0);
            ASSERT_GE(row, 0);
            QZImageListItem item;
            item.path = folder + QStringLiteral("工区A/") + g_projectStore.Photos()[row].FileName;
            item.userValue = row;
            list.AddItem(&item, nullptr);
        }
    }
    void TearDown() override
    {
        list.DeleteAllItems();
        g_projectStore.Close();
    }

    // Types into the value cell of a row as a person does: the cell is chosen, the editor takes the
    // text and Enter commits it. False when the text was refused.
    static bool Type(QZGridCtrl* grid, int row, const QString& text)
    {
        grid->Select(row, kPhotoValueCol);
        grid->EditCell();
        if (!grid->EditWindow())
            return false;
        grid->EditWindow()->setText(text);
        return grid->CommitEdit();
    }

    // The project as a restarted program reads it.
    static _PHOTODATA Reread(const QString& folder, int row)
    {
        CProjectStore store;
        EXPECT_TRUE(store.Open(folder, true, false));
        return store.Photos().value(row);
    }

    static inline int s_projects = 0;
    QString folder;
    QZImageList list;
};

} // namespace

TEST_F(PhotoInfoDlgTest, PagingStoresEveryChangedPageAndReadsBackAfterARestart)
{
    CMsgRecorder recorder;
    CPhotoInfoDlg dlg;
    dlg.SetPhotoList(&g_projectStore, &list, 1);
    ASSERT_TRUE(dlg.OnInitDialog());
    ASSERT_EQ(dlg.PageCount(), 5);
    EXPECT_EQ(dlg.CurrentIndex(), 1);
    // The project's standard gives 14 rows: title in row 2, date in row 10, the flag in row 11.
    EXPECT_EQ(dlg.m_photoGrid->Rows(), 15);
    EXPECT_EQ(dlg.m_photoGrid->TextMatrix(2, 1), QStringLiteral("写真タイトル"));

    ASSERT_TRUE(Type(dlg.m_photoGrid, 2, QStringLiteral("築堤盛土〜締固め")));
    ASSERT_TRUE(Type(dlg.m_photoGrid, 10, QStringLiteral("2005/3/7")));
    EXPECT_EQ(dlg.m_photoGrid->TextMatrix(10, kPhotoValueCol), QStringLiteral("2005-03-07"));
    ASSERT_TRUE(Type(dlg.m_photoGrid, 11, QStringLiteral("１")));
    dlg.OnNext();
    EXPECT_EQ(dlg.CurrentIndex(), 2);
    // The typed page was written before the next was shown, and the next shows its own record.
    EXPECT_TRUE(dlg.m_photoGrid->TextMatrix(2, kPhotoValueCol).isEmpty());
    const _PHOTODATA saved = Reread(folder, 1);
    EXPECT_EQ(saved.Title, QStringLiteral("築堤盛土〜締固め"));
    EXPECT_EQ(saved.ShotDate.wYear, 2005);
    EXPECT_EQ(saved.ShotDate.wMonth, 3);
    EXPECT_EQ(saved.ShotDate.wDay, 7);
    EXPECT_EQ(saved.Representative, 1);

    // Text typed but still in the editor counts when the page turns back.
    dlg.m_photoGrid->Select(2, kPhotoValueCol);
    dlg.m_photoGrid->EditCell();
    ASSERT_NE(dlg.m_photoGrid->EditWindow(), nullptr);
    dlg.m_photoGrid->EditWindow()->setText(QStringLiteral("護岸"));
    dlg.OnBack();
    EXPECT_EQ(dlg.CurrentIndex(), 1);
    EXPECT_EQ(dlg.m_photoGrid->TextMatrix(2, kPhotoValueCol), QStringLiteral("築堤盛土〜締固め"));
    EXPECT_EQ(Reread(folder, 2).Title, QStringLiteral("護岸"));
    EXPECT_EQ(recorder.Count(), 0);
    EXPECT_EQ(dlg.Result(), 1);
}

TEST_F(PhotoInfoDlgTest, ThePreviewArrivesAfterThePageTurnAndOnlyForThePageShown)
{
    // Each page's picture has its own width; the fourth file is damaged.
    const auto widthOf = [](int page) { return 60 + 10 * page; };
    constexpr int kDamagedPage = 3;
    for (int page = 0; page < int(list.Items().size()); ++page) {
        const QString path = list.Item(page).path;
        if (page == kDamagedPage) {
            QFile damaged(path);
            ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            damaged.write(QByteArray("\xFF\xD8\xFF\xE0 not a picture"));
            continue;
        }
        QImage picture(widthOf(page), 40, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        ASSERT_TRUE(picture.save(path, "JPG"));
    }
    // One worker decodes the jobs one after the other: a stale picture would be delivered before the
    // one the user looks at.
    struct OneWorker
    {
        int before = CThumbnailPool::Instance().WorkerCount();
        OneWorker() { CThumbnailPool::Instance().SetWorkerCount(1); }
        ~OneWorker() { CThumbnailPool::Instance().SetWorkerCount(before); }
    } oneWorker;
    CMsgRecorder recorder;
    CPhotoInfoDlg dlg;
    QSignalSpy shown(&dlg, &CPhotoInfoDlg::previewShown);
    const auto waitForPage = [&shown](int page) {
        while (shown.isEmpty() || shown.last().at(0).toInt() != page)
            if (!shown.wait(10000))
                return false;
        return true;
    };
    dlg.show(); // laid out: the pictures are smaller than the preview
    // The preview is decoded at the size it shows.
    const auto shownWidth = [&dlg, &widthOf](int page) {
        QSize size(widthOf(page), 40);
        if (size.width() > dlg.m_preview->width() || size.height() > dlg.m_preview->height())
            size.scale(dlg.m_preview->size(), Qt::KeepAspectRatio);
        return size.width();
    };
    dlg.SetPhotoList(&g_projectStore, &list, 0);
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.m_preview->Bitmap(), nullptr); // the dialog did not wait for the picture
    ASSERT_TRUE(waitForPage(0));
    ASSERT_NE(dlg.m_preview->Bitmap(), nullptr);
    EXPECT_EQ(dlg.m_preview->Bitmap()->Width(), shownWidth(0));

    // Two quick turns: the first page's picture goes at once, and the skipped page's never shows even
    // when it was decoded before the second turn.
    shown.clear();
    dlg.OnNext();
    EXPECT_EQ(dlg.m_preview->Bitmap(), nullptr);
    ASSERT_TRUE(dlg.m_previewLoader->WaitForResult(10000));
    dlg.OnNext();
    EXPECT_EQ(dlg.m_preview->Bitmap(), nullptr);
    ASSERT_TRUE(waitForPage(2));
    QCoreApplication::processEvents();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown.first().at(1).toBool());
    ASSERT_NE(dlg.m_preview->Bitmap(), nullptr);
    EXPECT_EQ(dlg.m_preview->Bitmap()->Width(), shownWidth(2));
    EXPECT_EQ(dlg.m_pixelSize->text(), QStringLiteral("%1 × 40").arg(widthOf(2)));

    // A damaged file: the preview stays empty and the page is usable.
    shown.clear();
    dlg.OnNext();
    ASSERT_TRUE(waitForPage(kDamagedPage));
    EXPECT_FALSE(shown.last().at(1).toBool());
    EXPECT_EQ(dlg.m_preview->Bitmap(), nullptr);
    EXPECT_EQ(dlg.m_pixelSize->text(), QStringLiteral("0 × 0"));
    EXPECT_TRUE(Type(dlg.m_photoGrid, 2, QStringLiteral("壊れた写真")));

    // A dialog closed while its picture is decoded is left alone by the worker.
    {
        CPhotoInfoDlg closing;
        closing.SetPhotoList(&g_projectStore, &list, 4);
        ASSERT_TRUE(closing.OnInitDialog());
    }
    shown.clear();
    dlg.OnNext();
    ASSERT_TRUE(waitForPage(4));
    EXPECT_EQ(dlg.m_preview->Bitmap()->Width(), shownWidth(4));
    EXPECT_EQ(recorder.Count(), 0);
}

TEST_F(PhotoInfoDlgTest, TheFirstPreviewIsDecodedAgainOnceTheDialogIsLaidOut)
{
    const QSize picture(1600, 1200);
    QImage large(picture, QImage::Format_RGB32);
    large.fill(Qt::darkCyan);
    ASSERT_TRUE(large.save(list.Items()[0].path, "JPG"));
    CMsgRecorder recorder;
    CPhotoInfoDlg dlg;
    QSignalSpy shown(&dlg, &CPhotoInfoDlg::previewShown);
    dlg.SetPhotoList(&g_projectStore, &list, 0);
    // As DoModal runs it: the first page is filled before the dialog shows.
    ASSERT_TRUE(dlg.OnInitDialog());
    ASSERT_TRUE(shown.wait(10000));
    ASSERT_NE(dlg.m_preview->Bitmap(), nullptr);
    const QSize early(dlg.m_preview->Bitmap()->Width(), dlg.m_preview->Bitmap()->Height());

    dlg.resize(1400, 1000);
    dlg.show();
    QCoreApplication::processEvents();
    const auto fitted = [&dlg, picture] {
        return picture.scaled(dlg.m_preview->size(), Qt::KeepAspectRatio);
    };
    ASSERT_NE(fitted(), early);
    const auto shownSize = [&dlg] {
        const KitBitmap* bitmap = dlg.m_preview->Bitmap();
        return bitmap ? QSize(bitmap->Width(), bitmap->Height()) : QSize();
    };
    while (shownSize() != fitted())
        if (!shown.wait(10000))
            break;
    EXPECT_EQ(shownSize(), fitted());
    EXPECT_EQ(dlg.CurrentIndex(), 0);
    EXPECT_EQ(recorder.Count(), 0);
}

TEST_F(PhotoInfoDlgTest, TheTabsCarryTheirIconsAndColour)
{
    CPhotoInfoDlg dlg;
    ASSERT_EQ(dlg.m_tabs->count(), 2);
    ASSERT_EQ(dlg.m_tabs->m_imageList.size(), 2);
    // Both icons come from the control layer's resources, which the dialogs reach.
    const QSize sizes[] = {QSize(16, 16), QSize(14, 14)};
    for (int tab = 0; tab < 2; ++tab) {
        EXPECT_EQ(dlg.m_tabs->GetItemImage(tab), tab);
        EXPECT_FALSE(dlg.m_tabs->m_imageList[tab].isNull()) << tab;
        EXPECT_EQ(dlg.m_tabs->m_imageList[tab].size(), sizes[tab]) << tab;
    }
    EXPECT_EQ(dlg.m_tabs->m_clrBack, COLORREF(0xC9DCED));
}

TEST_F(PhotoInfoDlgTest, ARefusedTextKeepsTheEditorAndThePage)
{
    CMsgRecorder recorder;
    CPhotoInfoDlg dlg;
    dlg.SetPhotoList(&g_projectStore, &list, 0);
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_FALSE(Type(dlg.m_photoGrid, 10, QStringLiteral("2005/13/40")));
    ASSERT_EQ(recorder.Count(), 1);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("正しい日付を入力して下さい。"));
    EXPECT_EQ(recorder.LastCaption(), QStringLiteral("写真情報入力"));
    dlg.OnNext(); // the same text is checked again, and said once
    EXPECT_EQ(dlg.CurrentIndex(), 0);
    EXPECT_EQ(recorder.Count(), 1);
    ASSERT_NE(dlg.m_photoGrid->EditWindow(), nullptr);
    dlg.m_photoGrid->EditWindow()->setText(QStringLiteral("3月7日"));
    dlg.OnNext(); // a new text is said again
    EXPECT_EQ(dlg.CurrentIndex(), 0);
    EXPECT_EQ(recorder.Count(), 2);
    dlg.m_photoGrid->CancelEdit();
    EXPECT_FALSE(Type(dlg.m_photoGrid, 2, QStringLiteral("東京한국")));
    EXPECT_EQ(recorder.LastText(), QStringLiteral("使用できない文字が含まれています。\n한국"));
    dlg.m_photoGrid->CancelEdit();
    EXPECT_FALSE(Type(dlg.m_photoGrid, 2, QString(65, QChar(u'字'))));
    EXPECT_EQ(recorder.LastText(), QStringLiteral("[写真タイトル]は64文字以内で入力して下さい。"));
    dlg.m_photoGrid->CancelEdit();
    dlg.OnOK();
    EXPECT_EQ(dlg.Result(), 2);
    EXPECT_TRUE(Reread(folder, 0).Title.isEmpty());
}

TEST_F(PhotoInfoDlgTest, ResultsButtonsAndSelection)
{
    struct Case
    {
        QList<int> selected;
        int key;
        int pages;
        int start;
        bool type;
        int result;
    };
    const Case cases[] = {
        {{}, 0, 5, 0, false, 2},
        {{1, 3}, 3, 2, 1, false, 2},
        {{1, 3}, 1, 2, 0, true, 1},
        {{2}, 4, 5, 4, true, 1},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < list.GetItemCount(); ++i)
            list.SetItemSelected(i, c.selected.contains(i));
        CMsgRecorder recorder;
        CPhotoInfoDlg dlg;
        dlg.SetPhotoList(&g_projectStore, &list, c.key);
        ASSERT_TRUE(dlg.OnInitDialog());
        EXPECT_EQ(dlg.PageCount(), c.pages) << c.key;
        EXPECT_EQ(dlg.CurrentIndex(), c.start) << c.key;
        EXPECT_EQ(dlg.m_back->isEnabled(), c.start > 0) << c.key;
        EXPECT_EQ(dlg.m_next->isEnabled(), c.start < c.pages - 1) << c.key;
        if (c.type) {
            ASSERT_TRUE(Type(dlg.m_photoGrid, 3, QStringLiteral("測量")));
        }
        // Enter and Escape outside an editor leave the dialog open.
        dlg.m_photoGrid->CancelEdit();
        dlg.show();
        QTest::keyClick(&dlg, Qt::Key_Escape);
        QTest::keyClick(&dlg, Qt::Key_Return);
        EXPECT_TRUE(dlg.isVisible()) << c.key;
        dlg.OnOK();
        EXPECT_FALSE(dlg.isVisible());
        EXPECT_EQ(dlg.result(), c.result) << c.key;
    }
}

TEST_F(PhotoInfoDlgTest, WhatIsTypedReachesTheWrittenPhotoXml)
{
    CMsgRecorder recorder;
    {
        CPhotoInfoDlg dlg;
        dlg.SetPhotoList(&g_projectStore, &list, 0);
        ASSERT_TRUE(dlg.OnInitDialog());
        ASSERT_TRUE(Type(dlg.m_photoGrid, 2, QStringLiteral("床掘り〜完了")));
        ASSERT_TRUE(Type(dlg.m_photoGrid, 4, QStringLiteral("施工状況写真")));
        ASSERT_TRUE(Type(dlg.m_photoGrid, 9, QStringLiteral("No.12＋10.0")));
        ASSERT_TRUE(Type(dlg.m_photoGrid, 10, QStringLiteral("2006/6/15")));
        dlg.OnOK();
        ASSERT_EQ(dlg.Result(), 1);
    }
    for (int row = 0; row < g_projectStore.GetPhotoCount(); ++row)
        EditPhoto(g_projectStore, row, [](_PHOTODATA& photo) { photo.Submit = 1; });
    const QString medium = TestSandbox::NewFolder(QStringLiteral("medium"));
    CDeliveryXmlFile writer;
    writer.ResetCounters();
    writer.m_mediumNo = 1;
    ASSERT_EQ(writer.BeginMedium(medium, &g_projectStore), 1);
    ASSERT_EQ(writer.AddPhoto(0, folder + QStringLiteral("工区A/")), 1);
    writer.Close();
    QFile xml(medium + QStringLiteral("PHOTO/PHOTO.XML"));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    const QString text = Sjis::Decode(xml.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("<写真タイトル>床掘り～完了</写真タイトル>")))
        << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("<写真区分>施工状況写真</写真区分>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<撮影箇所>No.12＋10.0</撮影箇所>")));
    EXPECT_TRUE(text.contains(QStringLiteral("<撮影年月日>2006-06-15</撮影年月日>")));
}

TEST_F(PhotoInfoDlgTest, ChangingTheTitleKeepsTheShootingTime)
{
    CMsgRecorder recorder;
    _PHOTODATA photo = g_projectStore.Photos().at(0);
    photo.ShotDate.wYear = 2026;
    photo.ShotDate.wMonth = 11;
    photo.ShotDate.wDay = 3;
    photo.ShotDate.wHour = 9;
    photo.ShotDate.wMinute = 13;
    g_projectStore.UpdatePhoto(0, photo);
    ASSERT_TRUE(g_projectStore.SavePhoto(&photo));
    {
        CPhotoInfoDlg dlg;
        dlg.SetPhotoList(&g_projectStore, &list, 0);
        ASSERT_TRUE(dlg.OnInitDialog());
        EXPECT_EQ(dlg.m_photoGrid->TextMatrix(10, kPhotoValueCol), QStringLiteral("2026-11-03"));
        ASSERT_TRUE(Type(dlg.m_photoGrid, 2, QStringLiteral("床掘り完了")));
        dlg.OnOK();
        ASSERT_EQ(dlg.Result(), 1);
    }
    const _PHOTODATA saved = Reread(folder, 0);
    EXPECT_EQ(saved.Title, QStringLiteral("床掘り完了"));
    EXPECT_EQ(saved.ShotDate.wDay, 3);
    EXPECT_EQ(saved.ShotDate.wHour, 9);
    EXPECT_EQ(saved.ShotDate.wMinute, 13);
    EXPECT_EQ(recorder.Count(), 0);
}

TEST_F(PhotoInfoDlgTest, DrawingsAreAttachedTypedAndKeptInOrder)
{
    CMsgRecorder recorder;
    CPhotoInfoDlg dlg;
    dlg.SetPhotoList(&g_projectStore, &list, 2);
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.m_tabs->tabText(CPhotoInfoDlg::kDrawingTab), QStringLiteral("参考図(0)"));
    // The import leaves the chosen files pending; they are attached to the photo shown.
    dlg.m_runImport = [](int command) {
        EXPECT_EQ(command, CPhotoInfoDlg::ID_REF_IMPORT_FOLDER);
        g_pendingImports =
            DialogTest::WritePictures(TestSandbox::NewFolder(QStringLiteral("dra")), QStringLiteral("図"), 3);
        return 1;
    };
    dlg.SelectTab(CPhotoInfoDlg::kDrawingTab);
    dlg.OnImportDrawings(CPhotoInfoDlg::ID_REF_IMPORT_FOLDER);
    EXPECT_EQ(dlg.m_refList->GetItemCount(), 3);
    EXPECT_EQ(dlg.m_tabs->tabText(CPhotoInfoDlg::kDrawingTab), QStringLiteral("参考図(3)"));

    // The first drawing is shown; typing and choosing the second stores the first.
    ASSERT_TRUE(Type(dlg.m_refGrid, 2, QStringLiteral("標準断面図")));
    dlg.m_refList->SetCurSel(1, 1);
    dlg.OnDrawingSelected(1);
    EXPECT_TRUE(dlg.m_refGrid->TextMatrix(2, kPhotoValueCol).isEmpty());
    // A date-like text is no date in this grid.
    ASSERT_TRUE(Type(dlg.m_refGrid, 3, QStringLiteral("2005/13/40")));
    dlg.OnOK();
    EXPECT_EQ(dlg.Result(), 1);
    EXPECT_EQ(recorder.Count(), 0);

    const _PHOTODATA reread = Reread(folder, 2);
    ASSERT_EQ(reread.Refs.size(), 3);
    EXPECT_EQ(reread.Refs.at(0).Title, QStringLiteral("標準断面図"));
    EXPECT_EQ(reread.Refs.at(1).Spare, QStringLiteral("2005/13/40"));
    EXPECT_TRUE(reread.Refs.at(0).FileNameAdd < reread.Refs.at(1).FileNameAdd);
    EXPECT_TRUE(reread.Refs.at(1).FileNameAdd < reread.Refs.at(2).FileNameAdd);
    for (const _PHOTOADD& drawing : reread.Refs)
        EXPECT_TRUE(QFile::exists(folder + QStringLiteral("工区A/") + drawing.FileNameAdd));
    EXPECT_EQ(reread.Refs, g_projectStore.Photos()[2].Refs);
}

TEST_F(PhotoInfoDlgTest, AMasterWithFewerRowsStillShowsEveryFieldOfTheLayout)
{
    // The older standard asks for 18 rows; the project's own master has the 14 of the newer one.
    g_projectStore.m_info.StandardCode = QStringLiteral("土木200207-01");
    CMsgRecorder recorder;
    CPhotoInfoDlg dlg;
    dlg.SetPhotoList(&g_projectStore, &list, 0);
    ASSERT_TRUE(dlg.OnInitDialog());
    ASSERT_EQ(dlg.m_photoGrid->Rows(), 19);
    EXPECT_EQ(dlg.m_photoGrid->TextMatrix(18, 1), QStringLiteral("写真情報予備"));
    ASSERT_TRUE(Type(dlg.m_photoGrid, 18, QStringLiteral("予備の値")));
    dlg.OnOK();
    EXPECT_EQ(g_projectStore.Photos()[0].PhotoInfoSpare, QStringLiteral("予備の値"));
}
