// The album export: the order the photos are handed over in, the totals of the checked folders, and the
// dialog's "作成" on a real project with a stand-in album editor that records how it was started.

#include "albumexportdlg.h"
#include "albumexportrules.h"
#include "albumhandover.h"
#include "codec.h"
#include "mainwndfixture.h"
#include "msgrecorder.h"
#include "photolibtree.h"
#include "qzcheckbutton.h"
#include "qzoptionbutton.h"
#include "storeedit.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

using MainWndFixture::NewPhoto;

namespace {

_PHOTODATA Record(const char* name, int folder, const char* category, const char* title, qint64 size, int day,
                  int sortNo)
{
    _PHOTODATA photo;
    photo.FileName = QString::fromUtf8(name);
    photo.FolderOrder = folder;
    photo.Category = QString::fromUtf8(category);
    photo.Title = QString::fromUtf8(title);
    photo.filesize = size;
    photo.ShotDate.wYear = 2024;
    photo.ShotDate.wMonth = 1;
    photo.ShotDate.wDay = quint16(day);
    photo.sortNo = sortNo;
    return photo;
}

// Records chosen so that each step of the order decides somewhere: folders 0..2, categories "" < 安全 <
// 材料, titles, sizes and dates with ties, and two records differing only in their file name.
QList<_PHOTODATA> OrderRecords()
{
    return {
        Record("A", 1, "安全", "b", 300, 2, 5),
        Record("B", 0, "材料", "a", 100, 3, 4),
        Record("C", 1, "材料", "c", 200, 1, 3),
        Record("D", 0, "安全", "a", 100, 1, 2),
        Record("E", 0, "", "c", 300, 2, 1),
        Record("P0000007.JPG", 2, "材料", "z", 50, 5, 9),
        Record("p0000006.jpg", 2, "材料", "z", 50, 5, 9),
    };
}

QString Names(const QList<_PHOTODATA>& photos, const QList<int>& order)
{
    QString names;
    for (int index : order)
        names += photos[index].FileName.left(1) == QLatin1String("P")   ? QStringLiteral("F")
                 : photos[index].FileName.left(1) == QLatin1String("p") ? QStringLiteral("G")
                                                                        : photos[index].FileName;
    return names;
}

// A program standing in for the album editor: writes its arguments and working folder, one per line.
QString StandInEditor(const QString& folder, const QString& log)
{
    const QString path = folder + CAlbumExportDlg::kProgramName;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QStringLiteral(
                   "#!/bin/sh\npwd > '%1.tmp'\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '%1.tmp'\n"
                   "mv '%1.tmp' '%1'\n")
                   .arg(log)
                   .toUtf8());
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QStringList WaitForLines(const QString& log)
{
    for (int i = 0; i < 500 && !QFileInfo::exists(log); ++i)
        QTest::qWait(20);
    QFile file(log);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

QStringList HandoverFiles()
{
    return QDir(g_strTempDir).entryList({QStringLiteral("~pa*")}, QDir::Files);
}

} // namespace

TEST(AlbumExportOrder, EachExportOrderListModeAndDirection)
{
    using namespace AlbumExport;
    const struct
    {
        int exportOrder;
        int mode;
        bool ascending;
        const char* expected; // F and G: the two records told apart by file name alone
    } cases[] = {
        {FolderScreen, 0, true, "EDBCAGF"},         {FolderScreen, 0, false, "BDEACFG"},
        {FolderScreen, 1, true, "DBEACGF"},         {FolderScreen, 1, false, "EBDCAFG"},
        {FolderScreen, -1, true, "DBEACGF"},        {FolderScreen, 2, true, "DBECAGF"},
        {FolderScreen, 2, false, "EBDACFG"},        {FolderScreen, 3, true, "EDBACGF"},
        {FolderScreen, 4, true, "DEBCAGF"},         {FolderScreen, 4, false, "BEDACFG"},
        {CategoryFolderScreen, 0, true, "EDABCGF"}, {CategoryFolderScreen, 1, false, "EDABCFG"},
        {FolderCategoryScreen, 0, true, "EDBACGF"}, {FolderCategoryScreen, 4, false, "EDBACFG"},
    };
    QList<_PHOTODATA> photos = OrderRecords();
    QList<_PHOTODATA> reversed(photos.rbegin(), photos.rend());
    for (const auto& c : cases) {
        const QString what =
            QStringLiteral("order %1 mode %2 %3").arg(c.exportOrder).arg(c.mode).arg(c.ascending);
        EXPECT_EQ(Names(photos, SortedOrder(photos, c.exportOrder, c.mode, c.ascending)),
                  QString::fromUtf8(c.expected))
            << what.toStdString();
        // The order is total: where the records start does not matter.
        EXPECT_EQ(Names(reversed, SortedOrder(reversed, c.exportOrder, c.mode, c.ascending)),
                  QString::fromUtf8(c.expected))
            << what.toStdString();
    }
}

TEST(AlbumExportOrder, TotalsTextAndRegistryOrder)
{
    const struct
    {
        qint64 bytes;
        int count;
        const char* text;
    } totals[] = {
        {0, 0, "0KB / 0枚"},
        {1000, 1, "1KB / 1枚"},
        {1048576, 7, "1024KB / 7枚"},
        {1048577, 8, "1MB / 8枚"},
        {6LL * 1024 * 1024 * 1024, 2000, "6144MB / 2000枚"}, // beyond 32 bits
    };
    for (const auto& t : totals)
        EXPECT_EQ(AlbumExport::TotalsText(t.bytes, t.count), QString::fromUtf8(t.text)) << t.bytes;
    const struct
    {
        quint32 stored;
        int order;
        quint32 storedBack;
    } orders[] = {{0, 1, 0}, {1, 2, 1}, {2, 3, 2}, {7, 3, 2}};
    for (const auto& o : orders) {
        EXPECT_EQ(AlbumExport::OrderFromRegistry(o.stored), o.order);
        EXPECT_EQ(AlbumExport::OrderToRegistry(o.order), o.storedBack);
    }
}

class AlbumExportDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainWndFixture::InitProgram();
        g_regUser.DeleteKey(QStringLiteral("Default\\Album"));
        g_regUser.SetInt(QStringLiteral("Default\\Album"), QStringLiteral("Teishutu"), 0);
        m_project = MainWndFixture::MakeProject(QStringLiteral("アルバム出力%1").arg(++s_counter));
        ASSERT_FALSE(m_project.isEmpty());
        ASSERT_TRUE(m_store.Open(m_project, 1, 0));
        // 工区1 holds 2 photos, 工区2 none, 工区3 five (one of them in 工区3/詳細).
        QDir(m_project).mkpath(QStringLiteral("工区2"));
        m_rows = MainWndFixture::AddPhotos(m_store, {
                                                        {"工区1/", "護岸", "着手前完成", 40, 30},
                                                        {"工区1/", "床掘", "施工状況", 40, 30},
                                                        {"工区3/", "材料1", "材料", 40, 30},
                                                        {"工区3/", "材料2", "材料", 40, 30},
                                                        {"工区3/", "材料3", "材料", 40, 30},
                                                        {"工区3/", "安全", "安全", 40, 30},
                                                        {"工区3/詳細/", "詳細", "材料", 40, 30},
                                                    });
        for (int row : m_rows) {
            ASSERT_GE(row, 0);
            EditPhoto(m_store, row, [&](_PHOTODATA& p) { p.Submit = 1; });
            EditPhoto(m_store, row, [&](_PHOTODATA& p) { p.sortNo = row; });
        }
        const QString drawing = MainWndFixture::WriteJpeg(TestSandbox::NewFolder(QStringLiteral("ref")),
                                                          QStringLiteral("図面.jpg"), 30, 20);
        _PHOTOADD ref;
        ASSERT_GE(m_store.AddReference(drawing, QStringLiteral("工区1/"), m_rows[0], &ref), 0);
        m_programs = TestSandbox::NewFolder(QStringLiteral("programs"));
        m_log = m_programs + QStringLiteral("started.log");
    }

    void TearDown() override { m_store.Close(); }

    std::unique_ptr<CAlbumExportDlg> MakeDialog()
    {
        auto dlg = std::make_unique<CAlbumExportDlg>();
        dlg->m_pStore = &m_store;
        dlg->m_programDir = m_programs;
        dlg->OnInitDialog();
        return dlg;
    }

    QTreeWidgetItem* Item(CAlbumExportDlg& dlg, const QString& relPath)
    {
        return dlg.m_tree->FindItemByPath(dlg.m_tree->RootItem(), relPath);
    }

    QString Path(int row) const
    {
        const _PHOTODATA& photo = m_store.Photos()[m_rows[row]];
        return m_project + photo.WorkType + (photo.WorkType.isEmpty() ? "" : "/") +
               (photo.WorkKind.isEmpty() ? QString() : photo.WorkKind + '/') + photo.FileName;
    }

    static inline int s_counter = 0;
    CProjectStore m_store;
    QString m_project;
    QList<int> m_rows;
    QString m_programs;
    QString m_log;
};

TEST_F(AlbumExportDlgTest, TotalsFollowTheChecksTheSubmissionFilterAndTheDrawings)
{
    auto dlg = MakeDialog();
    // Every folder is checked at the start.
    EXPECT_EQ(dlg->m_totals->text().section(" / ", 1), QStringLiteral("7枚"));
    // Clearing 工区3 with the mouse or the space key passes down to 詳細 once the change settles.
    Item(*dlg, QStringLiteral("工区3/"))->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(dlg->m_checkTimer.isActive());
    EXPECT_TRUE(dlg->PropagateChecks());
    EXPECT_EQ(Item(*dlg, QStringLiteral("工区3/詳細/"))->checkState(0), Qt::Unchecked);
    EXPECT_EQ(dlg->m_totals->text().section(" / ", 1), QStringLiteral("2枚"));
    EXPECT_FALSE(dlg->PropagateChecks()); // nothing changed since
    dlg->OnSelectAll(true);
    EXPECT_EQ(Item(*dlg, QStringLiteral("工区3/詳細/"))->checkState(0), Qt::Checked);

    // Three checked folders with 2 + 0 + 5 photos and one drawing: 7 photos, 8 with the drawings.
    const struct
    {
        bool submittedOnly;
        bool withRefs;
        const char* count;
    } cases[] = {{false, false, "7枚"}, {false, true, "8枚"}, {true, false, "5枚"}, {true, true, "5枚"}};
    // Two photos, one of them the one with the drawing, are not for submission.
    EditPhoto(m_store, m_rows[0], [&](_PHOTODATA& p) { p.Submit = 0; });
    EditPhoto(m_store, m_rows[2], [&](_PHOTODATA& p) { p.Submit = 0; });
    for (const auto& c : cases) {
        dlg->m_submitOnly->SetCheck(c.submittedOnly);
        dlg->m_withRefs->SetCheck(c.withRefs);
        dlg->UpdateTotals();
        EXPECT_EQ(dlg->m_totals->text().section(" / ", 1), QString::fromUtf8(c.count))
            << c.submittedOnly << c.withRefs;
        EXPECT_TRUE(dlg->m_totals->text().endsWith(QString::fromUtf8(c.count)));
    }
    dlg->OnSelectAll(false);
    EXPECT_EQ(dlg->m_totals->text(), QStringLiteral("0KB / 0枚"));
}

TEST_F(AlbumExportDlgTest, CreateWritesTheOrderedListAndStartsTheEditorWithIt)
{
    StandInEditor(m_programs, m_log);
    EditPhoto(m_store, m_rows[3], [&](_PHOTODATA& p) { p.Submit = 0; });
    CMsgRecorder messages;
    auto dlg = MakeDialog();
    // Folder order numbers as the frame gives them: 工区1 1, 工区3 3, 工区3/詳細 4.
    for (int i = 0; i < 7; ++i)
        EditPhoto(m_store, m_rows[i], [i](_PHOTODATA& p) { p.FolderOrder = i < 2 ? 1 : (i < 6 ? 3 : 4); });
    dlg->m_nSortOrder = -1; // by title, descending
    dlg->m_bAscending = 0;
    dlg->m_order[1]->SetCheck(1); // folders, then the screen's order
    dlg->m_order[0]->SetCheck(0);
    dlg->m_submitOnly->SetCheck(1);
    dlg->UpdateTotals();
    ASSERT_TRUE(dlg->OnCreate());
    EXPECT_EQ(messages.Count(), 0);
    EXPECT_EQ(dlg->result(), IDOK);

    const QStringList lines = WaitForLines(m_log);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0] + '/', m_programs);    // started in the program folder
    EXPECT_EQ(lines[1], dlg->HandoverPath()); // the file's path is its one argument
    EXPECT_EQ(QFileInfo(lines[1]).absolutePath() + '/', g_strTempDir);

    // Folders in their order, titles descending inside each (護岸 床掘; 材料3 材料1 安全; 詳細); photo 3 is
    // not for submission.
    AlbumHandover::List list;
    ASSERT_TRUE(AlbumHandover::Read(lines[1], &list));
    EXPECT_EQ(list.projectFolder, m_project);
    const QStringList expected = {Path(0), Path(1), Path(4), Path(2), Path(5), Path(6)};
    EXPECT_EQ(list.photos.join('\n').toStdString(), expected.join('\n').toStdString());
    EXPECT_EQ(g_regUser.GetInt(QStringLiteral("Default\\Album"), QStringLiteral("Order"), 9), 1u);
    EXPECT_EQ(g_regUser.GetInt(QStringLiteral("Default\\Album"), QStringLiteral("Teishutu"), 9), 1u);
    QFile::remove(lines[1]);
}

TEST_F(AlbumExportDlgTest, RefusalsLeaveNoFileAndKeepTheDialogOpen)
{
    CMsgRecorder messages;
    const QStringList before = HandoverFiles();
    {
        // No editor beside the program.
        auto dlg = MakeDialog();
        EXPECT_FALSE(dlg->OnCreate());
        EXPECT_TRUE(messages.LastText().contains(m_programs + CAlbumExportDlg::kProgramName));
        // The caption says what the dialog does, as its menu command does.
        EXPECT_EQ(messages.LastCaption(), QStringLiteral("アルバム作成"));
        EXPECT_EQ(dlg->windowTitle(), messages.LastCaption());
    }
    StandInEditor(m_programs, m_log);
    {
        // Nothing checked.
        auto dlg = MakeDialog();
        dlg->OnSelectAll(false);
        EXPECT_FALSE(dlg->OnCreate());
        EXPECT_EQ(messages.LastText(), QStringLiteral("出力する写真が一枚も選択されていません。"));
    }
    {
        // A folder whose name CP932 cannot hold: named in the message, never written as '?'.
        const QString odd = m_project + QStringLiteral("工区😀4/");
        QDir().mkpath(odd);
        const QString photo = odd + m_store.Photos()[m_rows[0]].FileName;
        ASSERT_TRUE(QFile::rename(Path(0), photo));
        auto dlg = MakeDialog();
        EXPECT_FALSE(dlg->OnCreate());
        EXPECT_TRUE(messages.LastText().endsWith(photo)) << messages.LastText().toStdString();
    }
    EXPECT_EQ(HandoverFiles(), before);
    EXPECT_FALSE(QFileInfo::exists(m_log));
}

TEST_F(AlbumExportDlgTest, SettingsCancelKeepsTheDrawingOption)
{
    auto dlg = MakeDialog();
    g_appIni.Sankouzu = 0;
    dlg->m_withRefs->SetCheck(1);
    // The person in the settings dialog flips the option, then cancels or confirms.
    int answer = IDCANCEL;
    short seen = -1;
    dlg->m_openSettings = [&](_ZORPINI* settings) {
        seen = settings->Sankouzu;
        settings->Sankouzu = short(!settings->Sankouzu);
        return answer;
    };
    dlg->OnSettings();
    EXPECT_EQ(seen, 1); // the dialog opened on the box's state
    EXPECT_EQ(g_appIni.Sankouzu, 0);
    EXPECT_TRUE(dlg->m_withRefs->GetCheck());
    answer = IDOK;
    dlg->OnSettings();
    EXPECT_EQ(g_appIni.Sankouzu, 0);
    EXPECT_FALSE(dlg->m_withRefs->GetCheck());
}
