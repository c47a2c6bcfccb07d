// Photo rows in the project database: both column sets, names, batches and the openers.

#include "database.h"
#include "msgrecorder.h"
#include "projectfixture.h"
#include "projectstore.h"
#include "sandbox.h"
#include "storeedit.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace ProjectFixture;

namespace {

// The drawing record has every text and number set to something other than its default, so a
// column dropped on the way through the database shows as an inequality.
_PHOTOADD fullRef(const QString& name)
{
    _PHOTOADD r;
    r.FileNameAdd = name;
    r.JapaneseName = QStringLiteral("平面図.jpg");
    r.Title = QStringLiteral("位置図");
    // The apostrophe would end an SQL literal early if the value were pasted into a statement, so
    // a round trip with this record also covers quoting.
    r.Spare = QStringLiteral("予備'引用符");
    r.Width = 1024;
    r.Height = 768;
    r.filesize = 123456;
    return r;
}

// The texts differ from field to field, so two swapped columns cannot compare equal. The two
// drawings are listed in FileNameAdd order, the order in which a load returns them; listed the
// other way round, the record would not equal its reloaded copy.
_PHOTODATA fullPhoto(const QString& name)
{
    _PHOTODATA p;
    p.FileName = name;
    p.JapaneseName = QStringLiteral("IMG_0001.JPG");
    p.MediaNo = QStringLiteral("1");
    p.FileInfoSpare = QStringLiteral("情報予備");
    p.Title = QStringLiteral("路盤工 転圧状況");
    p.MajorClass = QStringLiteral("工事");
    p.Category = QStringLiteral("施工状況写真");
    p.WorkType = QStringLiteral("舗装工");
    p.WorkKind = QStringLiteral("アスファルト舗装工");
    p.WorkDetail = QStringLiteral("下層路盤工");
    p.WorkSpare1 = QStringLiteral("予備1");
    p.WorkSpare2 = QStringLiteral("予備2");
    p.Place = QStringLiteral("No.12+5.0");
    // The one-digit month and minute and the hour past noon make the round trip depend on padding
    // and on a 24-hour clock.
    p.ShotDate.wYear = 2006;
    p.ShotDate.wMonth = 5;
    p.ShotDate.wDay = 17;
    p.ShotDate.wHour = 13;
    p.ShotDate.wMinute = 4;
    p.ShotDate.wSecond = 59;
    p.ShotSpare = QStringLiteral("撮影予備");
    p.ControlValue = QStringLiteral("厚さ 150mm");
    p.ControlSpare = QStringLiteral("管理値予備");
    p.Situation = QStringLiteral("状況");
    p.ContractorNote = QStringLiteral("説明文");
    p.PhotoInfoSpare = QStringLiteral("写真情報予備");
    p.Representative = 1;
    p.sortNo = 42;
    p.Width = 1600;
    p.Height = 1200;
    p.filesize = 987654;
    p.Submit = 1;
    p.Refs = {fullRef(QStringLiteral("D0000001.JPG")), fullRef(QStringLiteral("D0000002.TIF"))};
    return p;
}

// The record as a set keeps it: columns the set lacks come back empty.
_PHOTODATA asStored(_PHOTODATA p, ColumnSet set)
{
    // The two sets differ in both directions. Set200601 has no place for these five texts, while
    // Set200407 keeps them but has no column for Representative, which is why the other branch
    // sets that flag to 0.
    if (set == ColumnSet::Set200601) {
        p.WorkSpare2.clear();
        p.ShotSpare.clear();
        p.ControlSpare.clear();
        p.Situation.clear();
        p.PhotoInfoSpare.clear();
    } else {
        p.Representative = 0;
    }
    // Neither set stores FolderOrder: the round-trip test inserts a photo with 7 and expects 0
    // after the reload.
    p.FolderOrder = 0;
    return p;
}

// The folder path is kept beside the store because the tests close the store and open the same
// folder again, or reach the database file through a second connection.
struct OpenProject
{
    QString folder;
    CProjectStore store;
};

// Opens a new project of the set; the store's standard code follows the set.
void openNew(OpenProject* project, ColumnSet set = ColumnSet::Set200601)
{
    // The new project goes back through the pointer because the ASSERT macros need a function that
    // returns void. A sandbox folder is requested per call, so several projects in one test do not
    // share rows. An empty path from MakeProject means that the project could not be made.
    const QString lib = TestSandbox::NewFolder();
    project->folder = MakeProject(lib, QStringLiteral("arc"), QStringLiteral("proj"), set);
    ASSERT_FALSE(project->folder.isEmpty());
    ASSERT_TRUE(project->store.Open(project->folder, true, true));
}

// Inserts one photo per name with the other fields left at their defaults. The rows join whatever
// batch is open on the store, which the batch test relies on. A failed insert ends the loop at
// that name.
void insertNames(CProjectStore& store, const QStringList& names)
{
    for (const QString& n : names) {
        _PHOTODATA p;
        p.FileName = n;
        ASSERT_TRUE(store.InsertPhoto(&p));
    }
}

} // namespace

// The first photo goes in through InsertPhoto and SaveReferences, the second through SavePhoto
// alone. Both are read back after a close and compared with asStored, so a field that is added to
// the record has to be added to asStored too if one of the sets lacks it.
TEST(ProjectDb, BothColumnSetsRoundTripEveryField)
{
    for (ColumnSet set : {ColumnSet::Set200601, ColumnSet::Set200407}) {
        OpenProject project;
        openNew(&project, set);
        CProjectStore& store = project.store;
        // Two truth values are compared, so the pass with Set200407 also checks that the code is
        // not the one of 200601.
        EXPECT_EQ(store.m_info.StandardCode == kStandardCode200601, set == ColumnSet::Set200601);

        _PHOTODATA photo = fullPhoto(QStringLiteral("P0000001.JPG"));
        photo.FolderOrder = 7;
        ASSERT_TRUE(store.InsertPhoto(&photo));
        ASSERT_TRUE(store.SaveReferences(&photo));
        _PHOTODATA second = fullPhoto(QStringLiteral("P0000002.JPG"));
        // SaveReferences is not called for this photo, so its list is emptied to match what the
        // reload will return.
        second.Refs.clear();
        second.ShotDate = SYSTEMTIME(); // no date
        second.Submit = 0;
        ASSERT_TRUE(store.SavePhoto(&second)); // appends when the row is missing
        // Closing and opening again makes the comparisons below use what the file holds and not
        // records still in memory.
        store.Close();

        ASSERT_TRUE(store.Open(project.folder, true, true));
        ASSERT_EQ(store.GetPhotoCount(), 2);
        EXPECT_EQ(store.Photos().at(0), asStored(photo, set));
        EXPECT_EQ(store.Photos().at(1), asStored(second, set));
        EXPECT_EQ(store.Photos().at(1).ShotDate, SYSTEMTIME());

        // An update changes the row in place.
        second.Title = QStringLiteral("変更後");
        // The row exists by now, so the call that appended it before takes the update path, and
        // the count stays at 2.
        ASSERT_TRUE(store.SavePhoto(&second));
        store.Close();
        ASSERT_TRUE(store.Open(project.folder, true, true));
        EXPECT_EQ(store.Photos().at(1).Title, QStringLiteral("変更後"));
        EXPECT_EQ(store.GetPhotoCount(), 2);
    }
}

// The store first writes a partial date and a missing one, which are checked as raw column values.
// A second connection then plants values the store would not write itself, and a fresh load shows
// how they are read.
TEST(ProjectDb, DatesFlagsAndOversizedTextsAsStored)
{
    OpenProject project;
    openNew(&project);
    CProjectStore& store = project.store;
    _PHOTODATA p = fullPhoto(QStringLiteral("P0000001.JPG"));
    p.Refs.clear();
    p.ShotDate = SYSTEMTIME();
    p.ShotDate.wYear = 2006;
    p.ShotDate.wMonth = 5; // day 0: year and month only
    ASSERT_TRUE(store.InsertPhoto(&p));
    // The copy differs from p in its name and date, so differences in the raw rows come from the
    // date alone.
    _PHOTODATA q = p;
    q.FileName = QStringLiteral("P0000002.JPG");
    q.ShotDate = SYSTEMTIME();
    ASSERT_TRUE(store.InsertPhoto(&q));
    {
        // This connection sees the column text itself, before the store turns it into a date. The
        // block closes it before the store is opened again.
        CDatabase db;
        ASSERT_TRUE(db.Open(project.folder + kPhotoDbName, false));
        CDbStatement rows(db, QStringLiteral("SELECT \"撮影年月日\" FROM \"TPhoto\" ORDER BY \"FileName\""));
        ASSERT_TRUE(rows.Next());
        EXPECT_EQ(rows.Text(0), QStringLiteral("2006-05"));
        ASSERT_TRUE(rows.Next());
        // A record without a date leaves NULL in the column, not an empty text.
        EXPECT_TRUE(rows.IsNull(0));
        // A Yes/No "true" as another program wrote it, and a title longer than the field.
        ASSERT_TRUE(db.Execute(
            QStringLiteral("UPDATE \"TPhoto\" SET \"提出\" = -1, \"代表写真\" = -1, \"写真タイトル\" = ? "
                           "WHERE \"FileName\" = 'p0000002.jpg'"),
            {QString(100, QChar(0x3042))}));
        EXPECT_EQ(db.Changes(), 1); // names match without regard to case
    }
    store.Close();
    ASSERT_TRUE(store.Open(project.folder, true, true));
    const _PHOTODATA& first = store.Photos().at(0);
    EXPECT_EQ(first.ShotDate.wYear, 2006);
    EXPECT_EQ(first.ShotDate.wMonth, 5);
    EXPECT_EQ(first.ShotDate.wDay, 0);
    const _PHOTODATA& second = store.Photos().at(1);
    // Minus one comes back as its low eight bits, 255, and not as 1. A comparison with 1 would
    // miss such a row; a test for nonzero finds it.
    EXPECT_EQ(second.Submit, 0xFF);
    EXPECT_EQ(second.Representative, 0xFF);
    // The character takes two bytes in CP932, so the 100 planted ones make 200 bytes, of which 128
    // fit.
    EXPECT_EQ(second.Title, QString(64, QChar(0x3042))); // 128 bytes of a 129-byte field
}

// Date texts as this and other programs store them, read back through an open; anything else is no date.
TEST(ProjectDb, StoredDateTextsReadAsTheirDatesOrNone)
{
    // Six zeros stand for no date: a text that fails in one part gives nothing at all, not the
    // parts before the error.
    struct Case
    {
        const char* text;
        int year, month, day, hour, minute, second;
    };
    // The accepted texts have a four-digit year, dashes or slashes, and a month and day of one or
    // two digits; the day may be absent. A time follows a space or a T and needs hour and minute,
    // while seconds may be left out: "2026-1-5T7:05" reads as 5 January, 7:05:00. Calendar rules
    // count, so 29 February passes for 2024 and fails for 2023. Leftover characters and full-width
    // digits refuse the whole text.
    const Case cases[] = {
        {"2026-11-03 09:13:00", 2026, 11, 3, 9, 13, 0},
        {"2026/11/03", 2026, 11, 3, 0, 0, 0},
        {"2026-1-5T7:05", 2026, 1, 5, 7, 5, 0},
        {" 2006-05 ", 2006, 5, 0, 0, 0, 0},
        {"2006-05 10:20:30", 2006, 5, 0, 10, 20, 30},
        {"2024-02-29 23:59:59", 2024, 2, 29, 23, 59, 59},
        {"2023-02-29", 0, 0, 0, 0, 0, 0},
        {"2026-13-01", 0, 0, 0, 0, 0, 0},
        {"2026-00-01", 0, 0, 0, 0, 0, 0},
        {"2026-12-32", 0, 0, 0, 0, 0, 0},
        {"2026-12-01 24:00", 0, 0, 0, 0, 0, 0},
        {"2026-12-01 10:60", 0, 0, 0, 0, 0, 0},
        {"2026-12-01 10", 0, 0, 0, 0, 0, 0},
        {"2026-12-01 10:00:", 0, 0, 0, 0, 0, 0},
        {"2026-12-011", 0, 0, 0, 0, 0, 0},
        {"2026-123", 0, 0, 0, 0, 0, 0},
        {"20261-12-01", 0, 0, 0, 0, 0, 0},
        {"226-12-01", 0, 0, 0, 0, 0, 0},
        {"2026.12.01", 0, 0, 0, 0, 0, 0},
        {"２０２６-12-01", 0, 0, 0, 0, 0, 0},
        {"2026-12-01x", 0, 0, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0, 0},
    };
    OpenProject project;
    openNew(&project);
    _PHOTODATA p = fullPhoto(QStringLiteral("P0000001.JPG"));
    p.Refs.clear();
    ASSERT_TRUE(project.store.InsertPhoto(&p));
    // The store is closed once here. In the loop the text is planted through one connection and
    // read through a new store, so nothing loaded for the previous case can answer for this one.
    project.store.Close();
    for (const Case& c : cases) {
        // The six comparisons below would not say which text failed, so the trace adds it to the
        // message.
        SCOPED_TRACE(c.text);
        {
            CDatabase db;
            ASSERT_TRUE(db.Open(project.folder + kPhotoDbName, false));
            // No WHERE is needed, as the table holds a single photo.
            ASSERT_TRUE(db.Execute(QStringLiteral("UPDATE \"TPhoto\" SET \"撮影年月日\" = ?"),
                                   {QString::fromUtf8(c.text)}));
        }
        CProjectStore store;
        ASSERT_TRUE(store.Open(project.folder, true, true));
        const SYSTEMTIME& d = store.Photos().at(0).ShotDate;
        EXPECT_EQ(d.wYear, c.year);
        EXPECT_EQ(d.wMonth, c.month);
        EXPECT_EQ(d.wDay, c.day);
        EXPECT_EQ(d.wHour, c.hour);
        EXPECT_EQ(d.wMinute, c.minute);
        EXPECT_EQ(d.wSecond, c.second);
    }
}

// Rows that repeat, alternate, empty or null a text each read their own value, and an oversized value that
// repeats is cut each time.
TEST(ProjectDb, RepeatedTextsReadAsEachRowStoresThem)
{
    // A default QVariant is bound as NULL, while QString("") is empty but not null, so rows 2 and
    // 3 hold different values. The work type of rows 0 and 1 returns in row 4 after both, which
    // would reveal a reader that carries the previous row's text along.
    const QVariant values[] = {QStringLiteral("舗装工"),
                               QStringLiteral("舗装工"),
                               QVariant(),
                               QString(""),
                               QStringLiteral("舗装工"),
                               QStringLiteral("道路土工"),
                               QString(200, QChar(0x3042)),
                               QString(200, QChar(0x3042)),
                               QStringLiteral("舗装工")};
    OpenProject project;
    openNew(&project);
    const int count = int(std::size(values));
    for (int i = 0; i < count; ++i) {
        // The names rise with i, so the record at index i of the loaded list is the one that
        // receives values[i].
        _PHOTODATA p = fullPhoto(QString::asprintf("P%07d.JPG", i + 1));
        p.Refs.clear();
        ASSERT_TRUE(project.store.InsertPhoto(&p));
    }
    project.store.Close();
    {
        CDatabase db;
        ASSERT_TRUE(db.Open(project.folder + kPhotoDbName, false));
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(
                db.Execute(QStringLiteral("UPDATE \"TPhoto\" SET \"工種\" = ? WHERE \"FileName\" = ?"),
                           {values[i], QString::asprintf("P%07d.JPG", i + 1)}));
        }
    }
    CProjectStore store;
    ASSERT_TRUE(store.Open(project.folder, true, true));
    ASSERT_EQ(store.Photos().size(), count);
    for (int i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        // The expected text passes through the same cutting function, which leaves short values as
        // they are. A null variant gives a null string here.
        const QString expected = FitField(values[i].toString(), PhotoWidth::WorkType);
        EXPECT_EQ(store.Photos().at(i).WorkType, expected);
        // QString compares null and empty as equal, so the line above cannot tell NULL from an
        // empty text; this one does.
        EXPECT_EQ(store.Photos().at(i).WorkType.isNull(), values[i].isNull());
    }
    // A fixed number guards the cut itself, because the expectation in the loop comes from
    // FitField: 200 characters of two bytes each are cut to 128 bytes, which is 64 characters.
    EXPECT_EQ(store.Photos().at(6).WorkType.size(), 64);
}

// Photos 2 and 4 have rows, while the drawings name photos 1 to 4. Matching the two sorted lists
// has to step over the drawings of 1 and 3 without losing its place, or photo 2 or 4 would miss
// its own.
TEST(ProjectDb, DrawingsOfMissingPhotosAreSkippedWithoutCostingOthersTheirs)
{
    OpenProject project;
    openNew(&project);
    {
        CDatabase db;
        ASSERT_TRUE(db.Open(project.folder + kPhotoDbName, false));
        for (const char* name : {"P0000002.JPG", "P0000004.JPG"})
            ASSERT_TRUE(db.Execute(QStringLiteral("INSERT INTO \"TPhoto\" (\"FileName\") VALUES (?)"),
                                   {QString(name)}));
        // The drawings without a photo stand before the first photo and between the two. Photo 2
        // gets its drawings in reverse name order, so the order checked below cannot come from the
        // order of insertion.
        const char* refs[][2] = {{"P0000001.JPG", "D0000001.JPG"},
                                 {"P0000002.JPG", "D0000003.JPG"},
                                 {"P0000002.JPG", "D0000002.TIF"},
                                 {"P0000003.JPG", "D0000004.JPG"},
                                 {"P0000004.JPG", "D0000005.JPG"}};
        for (const auto& r : refs) {
            ASSERT_TRUE(db.Execute(
                QStringLiteral("INSERT INTO \"TPhotoAdd\" (\"FileName\", \"FileNameAdd\") VALUES (?, ?)"),
                {QString(r[0]), QString(r[1])}));
        }
    }
    CProjectStore& store = project.store;
    // The store is still open from openNew; opening the folder again loads the rows that the other
    // connection has added since.
    ASSERT_TRUE(store.Open(project.folder, true, true));
    ASSERT_EQ(store.GetPhotoCount(), 2);
    ASSERT_EQ(store.Photos().at(0).Refs.size(), 2);
    EXPECT_EQ(store.Photos().at(0).Refs.at(0).FileNameAdd,
              QStringLiteral("D0000002.TIF")); // FileNameAdd order
    EXPECT_EQ(store.Photos().at(0).Refs.at(1).FileNameAdd, QStringLiteral("D0000003.JPG"));
    ASSERT_EQ(store.Photos().at(1).Refs.size(), 1);
    EXPECT_EQ(store.Photos().at(1).Refs.at(0).FileNameAdd, QStringLiteral("D0000005.JPG"));
}

// An empty ver table leaves no record of the standard. LoadPhotos then falls back to the default
// code and name and reads the columns of Set200407.
TEST(ProjectDb, OlderProjectsGetSortNoAndReadWithTheOlderSetWithoutVer)
{
    OpenProject project;
    openNew(&project, ColumnSet::Set200407);
    CProjectStore& store = project.store;
    // The column is there once the store has opened the project, even for the older set, and the
    // sort number 42 below depends on it.
    EXPECT_TRUE(store.m_db.HasColumn(QStringLiteral("TPhoto"), QStringLiteral("sortNo")));
    EXPECT_FALSE(store.HasItemTable());
    ASSERT_TRUE(store.m_db.Execute(QStringLiteral("DELETE FROM \"ver\"")));
    _PHOTODATA p = fullPhoto(QStringLiteral("P0000001.JPG"));
    ASSERT_TRUE(store.InsertPhoto(&p));
    ASSERT_TRUE(store.LoadPhotos(project.folder));
    EXPECT_EQ(store.m_info.StandardCode, kDefaultStandardCode);
    EXPECT_EQ(store.m_info.StandardName, kDefaultStandardName);
    ASSERT_EQ(store.GetPhotoCount(), 1);
    // This text exists in Set200407 alone, so its return shows which column set the load used.
    EXPECT_EQ(store.Photos().at(0).WorkSpare2, QStringLiteral("予備2"));
    EXPECT_EQ(store.Photos().at(0).sortNo, 42);

    OpenProject newer;
    openNew(&newer);
    EXPECT_TRUE(newer.store.HasItemTable());
    EXPECT_EQ(newer.store.m_info.StandardCode, kStandardCode200601);
}

TEST(ProjectDb, AWriteThatFailsOnAColumnIsReportedAndLeavesNoRow)
{
    OpenProject project;
    openNew(&project, ColumnSet::Set200407);
    CProjectStore& store = project.store;
    // Only the value in memory changes. The store picks its columns by this code, so the writes
    // below name columns that this table does not have.
    store.m_info.StandardCode = kStandardCode200601; // the file names the newer set, the table is older
    // The flag is cleared first, so that the check after the three failed writes shows that none
    // of them set it.
    store.m_bModified = false;
    CMsgRecorder recorder;
    _PHOTODATA p = fullPhoto(QStringLiteral("P0000001.JPG"));
    EXPECT_FALSE(store.InsertPhoto(&p));
    EXPECT_FALSE(store.SavePhoto(&p));
    EXPECT_FALSE(store.SaveReferences(&p));
    // The store gathers its errors until TakeErrors hands them over, and the recorder catches the
    // boxes instead of a user. Three failed calls therefore arrive as three messages from one
    // AppMsgBox call.
    AppMsgBox(nullptr, store.TakeErrors()); // as the window that ran them shows them
    ASSERT_EQ(recorder.Count(), 3);
    for (const MsgBoxRequest& m : recorder.Messages())
        EXPECT_TRUE(m.text.contains(QStringLiteral("column"))) << m.text.toStdString();
    EXPECT_EQ(recorder.Messages().first().type, MB_ICONERROR);
    EXPECT_FALSE(store.m_bModified);
    // The count comes from the table itself, since a list in memory would not show a row left
    // behind in the file.
    CDbStatement count(store.m_db, QStringLiteral("SELECT count(*) FROM \"TPhoto\""));
    ASSERT_TRUE(count.Next());
    EXPECT_EQ(count.Int(0), 0);

    // Without an open database the store reports its own message and does not pass on one from the
    // database.
    CProjectStore closed;
    recorder.Clear();
    EXPECT_FALSE(closed.InsertPhoto(&p));
    AppMsgBox(nullptr, closed.TakeErrors());
    EXPECT_EQ(recorder.LastText(), QStringLiteral("データベースが開かれていません。"));
    EXPECT_EQ(recorder.LastCaption(), QStringLiteral("写真取り込み"));
}

TEST(ProjectDb, SaveReferencesReplacesTheRowsAndEmptyIsNoFailure)
{
    OpenProject project;
    openNew(&project);
    CProjectStore& store = project.store;
    _PHOTODATA p = fullPhoto(QStringLiteral("P0000001.JPG"));
    ASSERT_TRUE(store.InsertPhoto(&p));
    ASSERT_TRUE(store.SaveReferences(&p));
    // One of two drawings remains. A save that just added rows would leave 3 in the table; the
    // expected 1 shows that the old ones are removed first.
    p.Refs.removeFirst();
    ASSERT_TRUE(store.SaveReferences(&p));
    auto count = [&] {
        CDbStatement s(store.m_db, QStringLiteral("SELECT count(*) FROM \"TPhotoAdd\""));
        // A query that fails gives -1, which cannot pass for an empty table.
        return s.Next() ? s.Int(0) : -1;
    };
    EXPECT_EQ(count(), 1);
    p.Refs.clear();
    EXPECT_TRUE(store.SaveReferences(&p));
    EXPECT_EQ(count(), 0);
}

// The search runs down from the highest number in use to the first gap, and without a gap it takes
// the highest plus one. Rows 1, 2, 4 and 5 give 3, rows 1 and 9 give 8, and rows 1 to 3 give 4.
// Gaps are thus filled from the top: 2 to 8 are free in the second example and 8 is taken.
TEST(ProjectDb, NewNamesTakeTheHighestFreeNumberBelowTheHighest)
{
    struct Case
    {
        QStringList rows;
        int number;
    } cases[] = {
        {{}, 1},
        {{"P0000001.JPG", "P0000002.JPG", "P0000003.JPG"}, 4},
        {{"P0000001.JPG", "P0000002.JPG", "P0000004.JPG", "P0000005.JPG"}, 3},
        {{"P0000003.JPG", "P0000002.JPG"}, 1},
        {{"P0000009.JPG", "P0000001.JPG"}, 8},
        {{"P0000000.JPG", "P0000001.JPG", "P0000002.JPG"}, 3}, // a number 0 is no number
    };
    for (const Case& c : cases) {
        OpenProject project;
        openNew(&project);
        insertNames(project.store, c.rows);
        QString name;
        EXPECT_EQ(project.store.NewPhotoName(&name), c.number) << c.rows.join(',').toStdString();
        EXPECT_EQ(name, QString::asprintf("P%07d.JPG", c.number));
    }

    // The numbers follow the store's own inserts and another connection's commits.
    OpenProject project;
    openNew(&project);
    CProjectStore& store = project.store;
    QString name;
    for (int i = 1; i <= 3; ++i) {
        // The name has to be inserted before the next call, as it is the new row that moves the
        // number on.
        ASSERT_EQ(store.NewPhotoName(&name), i);
        insertNames(store, {name});
    }
    {
        // The store stays open while this connection writes, so numbers it remembers from its own
        // inserts would be out of date: it would offer 4 again.
        CDatabase other;
        ASSERT_TRUE(other.Open(project.folder + kPhotoDbName, false));
        ASSERT_TRUE(
            other.Execute(QStringLiteral("INSERT INTO \"TPhoto\" (\"FileName\") VALUES ('P0000004.JPG')")));
        ASSERT_TRUE(other.Execute(QStringLiteral("INSERT INTO \"TPhotoAdd\" (\"FileName\", \"FileNameAdd\") "
                                                 "VALUES ('P0000004.JPG', 'D0000001.TIF')")));
    }
    EXPECT_EQ(store.NewPhotoName(&name), 5);
    // The drawing D0000001.TIF blocks number 1 for a JPG as well, so numbers are shared across
    // extensions.
    EXPECT_EQ(store.NewReferenceName(&name), 2);
    EXPECT_EQ(name, QStringLiteral("D0000002.JPG"));
    // Asking again gives 2 once more. A call reserves nothing; a number counts as used when a row
    // holds it.
    EXPECT_EQ(store.NewReferenceName(&name, QStringLiteral(".TIF")), 2);
    EXPECT_EQ(name, QStringLiteral("D0000002.TIF"));
}

TEST(ProjectDb, FindPhotoIgnoresCaseAndFollowsChangesToTheList)
{
    OpenProject project;
    openNew(&project);
    CProjectStore& store = project.store;
    insertNames(store, {"P0000001.JPG", "P0000002.JPG", "P0000003.JPG"});
    // The list is loaded from the file here, so the positions below refer to stored rows.
    ASSERT_TRUE(store.LoadPhotos(project.folder));
    EXPECT_EQ(store.FindPhoto(QStringLiteral("p0000002.jpg")), 1);
    EXPECT_EQ(store.FindPhoto(QStringLiteral("P0000009.JPG")), -1);
    // Dropping the first record moves the others up by one: P0000002 goes from 1 to 0, and a
    // lookup that kept the old positions would answer wrongly.
    store.ReplaceContent(store.Photos().mid(1));
    EXPECT_EQ(store.FindPhoto(QStringLiteral("P0000002.JPG")), 0);
    EXPECT_EQ(store.FindPhoto(QStringLiteral("P0000001.JPG")), -1);
    _PHOTODATA extra;
    extra.FileName = QStringLiteral("P0000010.JPG");
    AppendPhotos(store, {extra});
    EXPECT_EQ(store.FindPhoto(QStringLiteral("P0000010.JPG")), 2);
    // This has to be a copy. The next line overwrites row 0, and a reference would then put the
    // same record into both rows.
    const _PHOTODATA first = store.Photos().at(0);
    store.UpdatePhoto(0, store.Photos().at(1));
    store.UpdatePhoto(1, first);
    EXPECT_EQ(store.FindPhoto(QStringLiteral("P0000003.JPG")), 0);
    EXPECT_EQ(store.FindPhoto(QStringLiteral("P0000002.JPG")), 1);
}

// The list keeps its size while a record takes another name: the index must follow all the same.
TEST(ProjectDb, FindPhotoFollowsARecordRenamedInPlace)
{
    OpenProject project;
    openNew(&project);
    CProjectStore& store = project.store;
    insertNames(store, {"P0000001.JPG", "P0000002.JPG", "P0000003.JPG"});
    ASSERT_TRUE(store.LoadPhotos(project.folder));
    ASSERT_EQ(store.FindPhoto(QStringLiteral("P0000002.JPG")), 1);
    // The new name must be found and the old one must be gone; an index refreshed only when the
    // number of records changes would miss both.
    EditPhoto(store, 1, [](_PHOTODATA& p) { p.FileName = QStringLiteral("P0000020.JPG"); });
    EXPECT_EQ(store.FindPhoto(QStringLiteral("P0000020.JPG")), 1);
    EXPECT_EQ(store.FindPhoto(QStringLiteral("P0000002.JPG")), -1);
    // A name held twice is found at its first row, and at the other once the first is renamed.
    EditPhoto(store, 2, [](_PHOTODATA& p) { p.FileName = QStringLiteral("p0000001.jpg"); });
    // Rows 0 and 2 now hold the same name apart from case, and the lower position wins.
    EXPECT_EQ(store.FindPhoto(QStringLiteral("P0000001.JPG")), 0);
    EditPhoto(store, 0, [](_PHOTODATA& p) { p.FileName = QStringLiteral("P0000030.JPG"); });
    EXPECT_EQ(store.FindPhoto(QStringLiteral("P0000001.JPG")), 2);
    EXPECT_EQ(store.FindPhoto(QStringLiteral("P0000030.JPG")), 0);
    // Records given whole by another source are indexed anew.
    _PHOTODATA medium;
    medium.FileName = QStringLiteral("P0000040.JPG");
    store.ReplaceContent({medium});
    EXPECT_EQ(store.FindPhoto(QStringLiteral("P0000040.JPG")), 0);
    EXPECT_EQ(store.FindPhoto(QStringLiteral("P0000020.JPG")), -1);
}

// Batches are counted: the inner EndBatch succeeds without committing, and the one that closes the
// outermost batch writes everything at once.
TEST(ProjectDb, ABatchCommitsOnceAtItsEnd)
{
    OpenProject project;
    openNew(&project);
    CProjectStore& store = project.store;
    CDatabase reader;
    // A separate read-only connection sees committed rows alone, so its count tells a pending
    // batch from a finished one.
    ASSERT_TRUE(reader.Open(project.folder + kPhotoDbName, true));
    auto committedRows = [&] {
        CDbStatement s(reader, QStringLiteral("SELECT count(*) FROM \"TPhoto\""));
        return s.Next() ? s.Int(0) : -1;
    };
    ASSERT_TRUE(store.BeginBatch());
    ASSERT_TRUE(store.BeginBatch()); // nested batches join the outer one
    insertNames(store, {"P0000001.JPG", "P0000002.JPG"});
    ASSERT_TRUE(store.EndBatch());
    insertNames(store, {"P0000003.JPG"});
    EXPECT_EQ(committedRows(), 0);
    ASSERT_TRUE(store.EndBatch());
    EXPECT_EQ(committedRows(), 3);
    // An EndBatch without a matching BeginBatch returns false.
    EXPECT_FALSE(store.EndBatch());

    // The guard ends its batch on every way out of its scope; nested guards join the outer one.
    auto addInGuard = [&](const char* name, bool leaveEarly) {
        // With leaveEarly the destructor has to end the batch, otherwise End does. Both ways keep
        // the row: leaving early commits and does not roll back, as the count of 6 further down
        // shows.
        CProjectBatch batch(store);
        EXPECT_TRUE(batch.IsActive());
        insertNames(store, {name});
        if (leaveEarly)
            return;
        EXPECT_TRUE(batch.End());
        EXPECT_FALSE(batch.End()); // ends once
    };
    {
        CProjectBatch outer(store);
        addInGuard("P0000004.JPG", true);
        addInGuard("P0000005.JPG", false);
        // Both inner guards have ended, one by its destructor and one by End, yet the outer guard
        // still holds their rows back.
        EXPECT_EQ(committedRows(), 3);
    }
    // The outer guard's destructor commits the two rows together, 3 plus 2.
    EXPECT_EQ(committedRows(), 5);
    addInGuard("P0000006.JPG", true);
    EXPECT_EQ(committedRows(), 6);
    EXPECT_FALSE(store.EndBatch()); // no batch left open

    // A guard whose batch could not begin leaves an outer count alone.
    CProjectStore closed;
    // BeginBatch fails on a store that is not open. The guard has to remember this, so that
    // neither End nor its destructor ends a batch it did not begin.
    CProjectBatch none(closed);
    EXPECT_FALSE(none.IsActive());
    EXPECT_FALSE(none.End());
}

TEST(ProjectDb, TwoConnectionsWaitForEachOther)
{
    OpenProject project;
    openNew(&project);
    CDatabase first;
    ASSERT_TRUE(first.Open(project.folder + kPhotoDbName, false));
    // The transaction lives on the heap so that the other thread can commit and destroy it while
    // this one waits. From start() to wait() the releaser alone touches it.
    auto transaction = std::make_unique<CDbTransaction>(first);
    ASSERT_TRUE(transaction->IsActive());
    ASSERT_TRUE(
        first.Execute(QStringLiteral("INSERT INTO \"TPhoto\" (\"FileName\") VALUES ('P0000001.JPG')")));
    // The other writer holds the file for a moment; this one waits instead of failing.
    const std::unique_ptr<QThread> releaser(QThread::create([&transaction] {
        QThread::msleep(300);
        transaction->Commit();
        transaction.reset();
    }));
    releaser->start();
    CDatabase second;
    ASSERT_TRUE(second.Open(project.folder + kPhotoDbName, false));
    // The insert starts while the first connection still holds its uncommitted row and returns
    // after the commit, some 300 ms later. The connection's waiting time must stay longer than
    // that.
    EXPECT_TRUE(
        second.Execute(QStringLiteral("INSERT INTO \"TPhoto\" (\"FileName\") VALUES ('P0000002.JPG')")))
        << second.LastError().toStdString();
    // The thread uses the transaction by reference, so it has to finish before that variable goes
    // out of scope. Joining here also puts both commits before the count.
    releaser->wait();
    CDbStatement count(second, QStringLiteral("SELECT count(*) FROM \"TPhoto\""));
    ASSERT_TRUE(count.Next());
    EXPECT_EQ(count.Int(0), 2);
}

TEST(ProjectDb, OpenersNameADamagedFileAndRefuseNonDatabases)
{
    CMsgRecorder recorder;
    const QString folder = TestSandbox::NewFolder();
    CDatabase db;
    // The folder is empty, so there is no database file to open, and the failure is shown as a
    // warning.
    EXPECT_FALSE(OpenPhotoDb(folder, &db, false));
    AppMsgBox(nullptr, DbError(db)); // as a window shows it
    EXPECT_EQ(recorder.Count(), 1);
    EXPECT_EQ(recorder.Messages().last().type, MB_ICONWARNING);
    QFile jet(folder + kPhotoDbName);
    ASSERT_TRUE(jet.open(QIODevice::WriteOnly));
    // The length is given because the data starts with a zero byte, where a C string would end: 4
    // bytes and the 15 characters of the text make 19.
    jet.write(QByteArray("\x00\x01\x00\x00Standard Jet DB", 19) + QByteArray(2000, '\x5a'));
    jet.close();
    EXPECT_FALSE(OpenPhotoDb(folder, &db, false));
    AppMsgBox(nullptr, DbError(db));
    EXPECT_FALSE(db.IsOpen());
    EXPECT_EQ(recorder.LastText(), QStringLiteral("データベースファイルが壊れているため読み込めません。\n") +
                                       QDir::toNativeSeparators(folder + kPhotoDbName));

    // A project whose rows lie on damaged pages: opening it names the file in Japanese.
    const QString project =
        MakeProject(TestSandbox::NewFolder(), QStringLiteral("2006年"), QStringLiteral("破損"));
    {
        // The block closes the store before the file is overwritten below.
        CProjectStore store;
        ASSERT_TRUE(store.Open(project, true, false));
        // Three hundred full rows make the file grow well past the part that is kept intact; the
        // size check below makes sure of it.
        for (int i = 1; i <= 300; ++i) {
            const _PHOTODATA photo = fullPhoto(QString::asprintf("P%07d.JPG", i));
            ASSERT_TRUE(store.InsertPhoto(&photo));
        }
    }
    QFile damaged(project + kPhotoDbName);
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    // The first 8192 bytes stay as they are, so the file still begins like a database and the
    // damage lies in the pages behind.
    const qint64 firstPages = 4096 * 2;
    ASSERT_GT(damaged.size(), firstPages);
    damaged.seek(firstPages);
    // The filler has the length of what it replaces, so the file keeps its size and the content
    // alone is wrong.
    damaged.write(QByteArray(damaged.size() - firstPages, '\x5a'));
    damaged.close();
    recorder.Clear();
    CProjectStore store;
    EXPECT_FALSE(store.Open(project, true, true));
    AppMsgBox(nullptr, store.TakeErrors());
    EXPECT_EQ(recorder.LastText(), QStringLiteral("データベースファイルが壊れているため読み込めません。\n") +
                                       QDir::toNativeSeparators(project + kPhotoDbName));

    recorder.Clear();
    ASSERT_TRUE(OpenCommonDb(&db, true));
    EXPECT_TRUE(db.HasTable(QStringLiteral("M項目")));
    // The same object is pointed at another database without a Close in between, and the table
    // found next belongs to the new one. It is opened for writing because a row is inserted below.
    ASSERT_TRUE(OpenMasterDb(&db, false));
    EXPECT_TRUE(db.HasTable(QStringLiteral("M工事工種")));
    EXPECT_TRUE(ExecuteSql(
        &db,
        QStringLiteral(
            "INSERT INTO \"M工事工種\" (\"共通\", \"事業区分\", \"事業区分ODR\") VALUES (?, ?, ?)"),
        {QStringLiteral("0"), QStringLiteral("新規事業区分 'x'"), 1}));
    EXPECT_FALSE(ExecuteSql(&db, QStringLiteral("SELECT * FROM \"no table\"")));
    AppMsgBox(nullptr, DbError(db));
    EXPECT_EQ(recorder.Count(), 1);
    EXPECT_TRUE(recorder.LastText().contains(QStringLiteral("no such table")));

    // QuoteSql doubles each apostrophe and adds no quotes around the text, so a caller has to
    // supply those: O'Neil becomes O''Neil, and two apostrophes become four.
    struct Case
    {
        const char* in;
        const char* out;
    } quotes[] = {{"", ""}, {"abc", "abc"}, {"O'Neil", "O''Neil"}, {"''", "''''"}, {"工'事", "工''事"}};
    for (const Case& c : quotes)
        EXPECT_EQ(QuoteSql(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
}
