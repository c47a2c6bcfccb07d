/*
 * Runs backups and restores on small data folders built in the sandbox, and compares the trees
 * before and after. Each test makes its own data with makeDataFolder and holds a CMsgRecorder,
 * which supplies the answers to questions and keeps the messages for checking. The cases cover one
 * project, all data, the recognition of a chosen folder, and the refusal of folders that lie
 * inside the data folder.
 */
#include "databackup.h"
#include "filehelpers.h"
#include "msgrecorder.h"
#include "openfixture.h"
#include "sandbox.h"

#include <QDirIterator>

namespace {

// A data folder with one archive of two projects, an unsorted photo and an album file.
QString makeDataFolder()
{
    // The paths below are joined without a separator, so they rely on NewFolder returning a path
    // that ends in a slash.
    const QString data = TestSandbox::NewFolder(QStringLiteral("data"));
    const QString project = data + QStringLiteral("写真管理/2024年/築堤工事/");
    WriteBytes(project + QStringLiteral("TovikInfo.ini"), "[工事情報]\r\n");
    WriteBytes(project + QStringLiteral("河川土工/P0000001.JPG"), "first");
    WriteBytes(data + QStringLiteral("写真管理/2024年/護岸工事/TovikInfo.ini"), "[工事情報]\r\n");
    WriteBytes(data + QStringLiteral("未整理/IMG_0001.JPG"), "unsorted");
    WriteBytes(data + QStringLiteral("アルバム/album.alb"), "album");
    // A link leading out of the tree shows whether a copy follows links: if it did, the contents
    // of /etc would land in the backup.
    QFile::link(QStringLiteral("/etc"), project + QStringLiteral("outside"));
    return data;
}

// Paths are cut to be relative to `folder`, and sorted because the iterator promises no order, so
// two trees in different places can be compared directly. The iterator lists links but does not
// descend into them. Only names are compared; contents need ReadBytes.
QStringList listing(const QString& folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        out << path.mid(folder.size());
    }
    out.sort();
    return out;
}

} // namespace

class DataBackupTest : public OpenLibTest
{
};

TEST_F(DataBackupTest, ProjectRoundTripReplacesTheChangedProjectWhole)
{
    CMsgRecorder recorder;
    const QString data = makeDataFolder();
    const QString chosen = TestSandbox::NewFolder(QStringLiteral("usb"));
    const QString project = data + QStringLiteral("写真管理/2024年/築堤工事/");

    ASSERT_EQ(DataBackup::Backup(DataBackup::Kind::Project, chosen, data, QStringLiteral("2024年"),
                                 QStringLiteral("築堤工事")),
              0);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("データバックアップ完了しました。"));
    // The backup repeats the path below the data folder under 工事写真BKUP, which is how a restore can
    // tell where the project belongs.
    const QString backup = chosen + QStringLiteral("工事写真BKUP/写真管理/2024年/築堤工事/");
    EXPECT_EQ(ReadBytes(backup + QStringLiteral("河川土工/P0000001.JPG")), QByteArray("first"));
    // Links are copied as links.
    EXPECT_TRUE(QFileInfo(backup + QStringLiteral("outside")).isSymLink());
    // The other project of the same archive must not come along.
    EXPECT_FALSE(QFileInfo::exists(chosen + QStringLiteral("工事写真BKUP/写真管理/2024年/護岸工事")));
    // Taken before the project changes, this is the tree that the restored project has to equal.
    const QStringList backedUp = listing(backup);

    // The project changes: a file changes, one is added.
    WriteBytes(project + QStringLiteral("河川土工/P0000001.JPG"), "changed");
    // A file the backup lacks tells replacing from merging: after the restore it must be gone.
    WriteBytes(project + QStringLiteral("河川土工/P0000002.JPG"), "new");

    // Restoring asks first; No keeps the project as it is.
    recorder.Answer(IDNO);
    EXPECT_NE(DataBackup::Restore(backup, data), 0);
    EXPECT_EQ(ReadBytes(project + QStringLiteral("河川土工/P0000001.JPG")), QByteArray("changed"));
    // The mask leaves only the button bits of the message type, so an icon flag does not disturb
    // the comparison.
    EXPECT_EQ(recorder.Messages().last().type & MB_TYPEMASK, MB_YESNO);

    recorder.Answer(IDYES);
    ASSERT_EQ(DataBackup::Restore(backup, data), 0);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("データ戻し完了しました。"));
    EXPECT_EQ(ReadBytes(project + QStringLiteral("河川土工/P0000001.JPG")), QByteArray("first"));
    // The replaced project is in the desktop's trash.
    const QString trash = QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QStringLiteral("/Trash/files/");
    // The wildcard allows for a suffix, as a trash may rename an entry whose name is already
    // taken.
    EXPECT_FALSE(QDir(trash).entryList({QStringLiteral("築堤工事*")}, QDir::Dirs).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(project + QStringLiteral("河川土工/P0000002.JPG")));
    EXPECT_EQ(listing(project), backedUp);
    EXPECT_TRUE(QFileInfo::exists(data + QStringLiteral("写真管理/2024年/護岸工事/TovikInfo.ini")));
    // No temporary copy is left beside it.
    EXPECT_EQ(QDir(data + QStringLiteral("写真管理/2024年"))
                  .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)
                  .size(),
              2);
}

TEST_F(DataBackupTest, AllDataBackupRestoresFromTheChosenParentFolder)
{
    CMsgRecorder recorder;
    const QString data = makeDataFolder();
    // The lower-case "bkup" is deliberate: the folder must be recognised as a backup folder
    // whatever its case, also where the file system tells cases apart.
    const QString chosen = TestSandbox::NewFolder(QStringLiteral("disk")) + QStringLiteral("工事写真bkup/");
    QDir().mkpath(chosen);
    ASSERT_EQ(DataBackup::Backup(DataBackup::Kind::All, chosen, data, QString(), QString()), 0);
    // A folder already named 工事写真BKUP takes no second one.
    EXPECT_FALSE(QFileInfo::exists(chosen + QStringLiteral("工事写真BKUP")));
    // The data lies directly in the chosen folder, so both listings match without a prefix.
    EXPECT_EQ(listing(chosen), listing(data));

    // One folder is removed and one file altered, so the restore has to bring back what is missing
    // as well as overwrite what differs.
    QDir(data + QStringLiteral("未整理")).removeRecursively();
    WriteBytes(data + QStringLiteral("アルバム/album.alb"), "changed");
    // cleanPath drops the trailing slash; with it, QFileInfo::path would return the chosen folder
    // itself and not its parent.
    const QString parent = QFileInfo(QDir::cleanPath(chosen)).path() + '/';
    const DataBackup::RestorePlan plan = DataBackup::FindRestore(parent, data);
    EXPECT_EQ(plan.shape, DataBackup::RestorePlan::AllData);
    EXPECT_EQ(plan.title, QStringLiteral("全体バックアップ戻し"));

    recorder.Answer(IDYES);
    ASSERT_EQ(DataBackup::Restore(parent, data), 0);
    EXPECT_EQ(listing(data), listing(chosen));
    EXPECT_EQ(ReadBytes(data + QStringLiteral("アルバム/album.alb")), QByteArray("album"));
}

TEST_F(DataBackupTest, RecognisesEachShapeOfBackup)
{
    const QString data = makeDataFolder();
    const QString chosen = TestSandbox::NewFolder(QStringLiteral("bk"));
    CMsgRecorder recorder;
    // One full backup holds every level, so each shape can be tested by choosing a different
    // folder inside it.
    ASSERT_EQ(DataBackup::Backup(DataBackup::Kind::All, chosen, data, QString(), QString()), 0);
    const QString bk = chosen + QStringLiteral("工事写真BKUP/");
    // The destination is the folder that receives the restored one, not the restored folder
    // itself: a project goes into its archive, an archive into 写真管理. Both 工事写真BKUP and its parent
    // count as all data, and two parts of the data share one shape but differ in title.
    struct Case
    {
        QString chosen;
        DataBackup::RestorePlan::Shape shape;
        QString destination;
        QString title;
    } cases[] = {
        {bk + QStringLiteral("写真管理/2024年/築堤工事"), DataBackup::RestorePlan::Project,
         data + QStringLiteral("写真管理/2024年"), QStringLiteral("工事写真ファイル戻し")},
        {bk + QStringLiteral("写真管理/2024年"), DataBackup::RestorePlan::Archive,
         data + QStringLiteral("写真管理"), QStringLiteral("書庫バックアップ戻し")},
        {bk + QStringLiteral("写真管理"), DataBackup::RestorePlan::DataPart, QDir::cleanPath(data),
         QStringLiteral("全工事写真バックアップ戻し")},
        {bk + QStringLiteral("未整理"), DataBackup::RestorePlan::DataPart, QDir::cleanPath(data),
         QStringLiteral("未整理写真バックアップ戻し")},
        {bk, DataBackup::RestorePlan::AllData, QDir::cleanPath(data), QStringLiteral("全体バックアップ戻し")},
        {chosen, DataBackup::RestorePlan::AllData, QDir::cleanPath(data),
         QStringLiteral("全体バックアップ戻し")},
        {TestSandbox::NewFolder(QStringLiteral("empty")), DataBackup::RestorePlan::None, QString(),
         QString()},
    };
    for (const Case& c : cases) {
        const DataBackup::RestorePlan plan = DataBackup::FindRestore(c.chosen, data);
        // The chosen path is added to the failure text, since all cases share these lines.
        EXPECT_EQ(plan.shape, c.shape) << c.chosen.toStdString();
        EXPECT_EQ(plan.destination, c.destination) << c.chosen.toStdString();
        EXPECT_EQ(plan.title, c.title) << c.chosen.toStdString();
    }
}

TEST_F(DataBackupTest, FoldersInsideTheDataFolderAreRefused)
{
    const QString data = makeDataFolder();
    CMsgRecorder recorder;
    const QString inside = data + QStringLiteral("写真管理/2024年");
    // A backup placed inside its own source would have to copy itself, so it is refused with a
    // non-zero result.
    EXPECT_NE(DataBackup::Backup(DataBackup::Kind::All, inside, data, QString(), QString()), 0);
    EXPECT_EQ(recorder.LastText(),
              QStringLiteral("バックアップ元フォルダと同じフォルダにはバックアップ出来ません。"));
    EXPECT_NE(DataBackup::Restore(inside, data), 0);
    EXPECT_EQ(recorder.LastText(), QStringLiteral("指定のフォルダは現在使用しているフォルダです。正しくバック"
                                                  "アップを行ったフォルダを選択して下さい。"));
    // A sibling whose name only begins like the data folder is not inside it.
    const QString sibling = QDir::cleanPath(data) + QStringLiteral("2/");
    // With a data folder ".../data/" the sibling is ".../data2/": a comparison of bare text
    // without the separator would take it as inside.
    QDir().mkpath(sibling);
    EXPECT_FALSE(IsSameOrInside(sibling, data));
    // The ".." has to be resolved before the paths are compared.
    EXPECT_TRUE(IsSameOrInside(data + QStringLiteral("写真管理/../写真管理"), data));
    // A folder without a backup in it.
    EXPECT_NE(DataBackup::Restore(sibling, data), 0);
    EXPECT_EQ(recorder.LastText(),
              QStringLiteral("指定のフォルダにバックアップデータが見つかりませんでした。\n"
                             "正しくバックアップを行ったフォルダを選択して下さい。"));
}
