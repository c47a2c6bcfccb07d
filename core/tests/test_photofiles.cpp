// Photo files of a project: adding, copying, moving, deleting, drawings, sizes and counts.

#include "apppaths.h"
#include "database.h"
#include "imagefixtures.h"
#include "msgrecorder.h"
#include "projectfixture.h"
#include "projectstore.h"
#include "projecttest.h"
#include "sandbox.h"
#include "settings.h"
#include "storeedit.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

using namespace ProjectFixture;

namespace {

// Base of the tests that need files on disk: each starts with an open project in `folder` and an
// unsorted folder of its own, so a file name used by one test does not turn up as already taken in
// the next.
class PhotoFiles : public ProjectTest
{
protected:
    void SetUp() override
    {
        OpenProject(QStringLiteral("工事A"), QStringLiteral("src"), 0);
        // The counter is raised before use, so the first test in a run gets デジカメ1/. The trailing
        // slash is part of the value, and tests append bare file names to it.
        unsorted = g_appIni.UnsortedDir + QStringLiteral("デジカメ%1/").arg(++s_unsortedCount);
        QDir().mkpath(unsorted);
    }

    QString unsorted;
    // Static because googletest builds a new fixture object for each test; an ordinary member
    // would restart at 0 and give all tests the same folder. The move test reuses the number for
    // its second unsorted folder.
    static int s_unsortedCount;
};

int PhotoFiles::s_unsortedCount = 0;

// Gives an invalid size when the file is missing or is no readable picture, so a comparison with
// an expected size then fails instead of passing by chance.
QSize imageSize(const QString& path)
{
    return QImageReader(path).size();
}

// Looks at the first two bytes, the JPEG start marker, and not at the name: a PNG merely renamed
// to .JPG would not pass.
bool isJpeg(const QString& path)
{
    return ReadFile(path).startsWith("\xFF\xD8");
}

// A tree over plain folders for the counting and folder-making code.
class TestTree : public CFolderTree
{
public:
    // `text`, `path` and `checked` are what the store reads through the interface; `storedCheck`
    // and `photoCount` are what it writes back, kept apart so that a test can compare the two.
    struct Node
    {
        QString text;
        QString path;
        bool checked = false;
        // Null for a top-level node, which then has its siblings in `roots`.
        Node* parent = nullptr;
        // Each node is allocated on its own, so pointers handed out by Add stay valid when this
        // vector grows.
        std::vector<std::unique_ptr<Node>> children;
        bool storedCheck = false;
        // -1 shows that no count was ever set, which a real count of 0 could not.
        int photoCount = -1;
    };

    // A null parent adds a top-level node. The returned pointer does not own the node; it is good
    // for as long as the tree lives.
    Node* Add(Node* parent, const QString& text, const QString& path = QString(), bool checked = false)
    {
        auto node = std::make_unique<Node>();
        node->text = text;
        node->path = path;
        node->checked = checked;
        node->parent = parent;
        // Taken before the move below, which leaves `node` empty.
        Node* raw = node.get();
        (parent ? parent->children : roots).push_back(std::move(node));
        return raw;
    }

    Item FirstChild(Item item) const override
    {
        const Node* n = node(item);
        return n->children.empty() ? nullptr : n->children.front().get();
    }
    // Finds the item by address in its parent's list and returns the one after it. The bound `i +
    // 1 < size` stops before the last entry, so a last or single child falls through to null: with
    // two children, index 0 alone is tested.
    Item NextSibling(Item item) const override
    {
        const Node* n = node(item);
        const auto& list = n->parent ? n->parent->children : roots;
        for (size_t i = 0; i + 1 < list.size(); ++i) {
            if (list[i].get() == n)
                return list[i + 1].get();
        }
        return nullptr;
    }
    Item Parent(Item item) const override { return node(item)->parent; }
    QString ItemText(Item item) const override { return node(item)->text; }
    QString ItemFolderPath(Item item) const override { return node(item)->path; }
    bool IsItemChecked(Item item) const override { return node(item)->checked; }
    void SetStoredCheck(Item item, bool checked) override { node(item)->storedCheck = checked; }
    void SetItemPhotoCount(Item item, int count) override { node(item)->photoCount = count; }

    std::vector<std::unique_ptr<Node>> roots;

private:
    // Turns the interface's opaque handle back into a node. The handle must come from this tree
    // and must not be null, since callers dereference the result unchecked. Dropping const is
    // legal because Add creates the nodes as non-const objects, and the two setters need to write
    // to them.
    static Node* node(Item item) { return const_cast<Node*>(static_cast<const Node*>(item)); }
};

} // namespace

// Modes 1 to 4 stand for boxes of 800x600, 1024x768, 1280x960 and 1600x1200, turned upright for an
// upright picture; 9 acts like 4, while 0 and -1 switch the reduction off. The aspect ratio is
// kept: 3000x1000 in mode 2 is scaled by 1024/3000, giving a height of 341.3, cut to 341. In mode
// 1, 600x1600 fits in width but not in height, so both sides are halved to 300x800.
TEST(PhotoNames, DownSizeTableInBothOrientations)
{
    // The pair 840x630 and 830x620 pins down a tolerance in mode 1: a picture slightly over the
    // box is left alone, and reduction sets in somewhere above 830 and no later than 840. Pictures
    // that equal the box or are smaller are never enlarged or rewritten.
    struct Case
    {
        int mode, width, height;
        QSize expected; // invalid: kept as it is
    } cases[] = {
        {1, 1600, 1200, QSize(800, 600)},
        {2, 1200, 1600, QSize(768, 1024)},
        {3, 1280, 960, QSize()},
        {3, 1600, 1200, QSize(1280, 960)},
        {4, 1600, 1200, QSize()},
        {4, 2000, 1500, QSize(1600, 1200)},
        {9, 3200, 2400, QSize(1600, 1200)},
        {0, 4000, 3000, QSize()},
        {-1, 4000, 3000, QSize()},
        {1, 840, 630, QSize(800, 600)},
        {1, 830, 620, QSize()},
        {1, 600, 1600, QSize(300, 800)},
        {2, 3000, 1000, QSize(1024, 341)},
        {4, 960, 1280, QSize()},
        {4, 1200, 1600, QSize()},
    };
    for (const Case& c : cases) {
        // "Kept" is expressed as a default QSize, which is invalid and has both sides at -1, so
        // one comparison serves both outcomes.
        EXPECT_EQ(CProjectStore::DownSize(c.mode, c.width, c.height), c.expected)
            << c.mode << " " << c.width << "x" << c.height;
    }
}

// Both slash kinds separate levels, and the first five levels fill the five fields; a sixth, "f"
// here, is dropped. A level named exactly ごみ箱, at any of the tested depths, empties all five
// fields, whereas ごみ箱前 merely begins with it and counts as an ordinary folder.
TEST(PhotoNames, WorkTypesComeFromTheFolderLevels)
{
    struct Case
    {
        const char* rel;
        QStringList fields;
        // Bin paths leave the store's modified flag unset although the fields are cleared; the
        // bare "\" also clears them but does set it.
        bool modified;
    } cases[] = {
        {"舗装工\\表層工\\", {"舗装工", "表層工", "", "", ""}, true},
        {"舗装工/表層工", {"舗装工", "表層工", "", "", ""}, true},
        {"a/b/c/d/e/f/", {"a", "b", "c", "d", "e"}, true},
        {"ごみ箱\\", {"", "", "", "", ""}, false},
        {"工種/ごみ箱/", {"", "", "", "", ""}, false},
        {"ごみ箱前/", {"ごみ箱前", "", "", "", ""}, true},
        {"\\", {"", "", "", "", ""}, true},
    };
    for (const Case& c : cases) {
        // A new store for each case, because the flag checked below would otherwise still be set
        // from an earlier one.
        CProjectStore store;
        _PHOTODATA p;
        // Filled beforehand so that a field the call fails to clear shows up as "old" instead of
        // looking properly empty.
        p.WorkType = p.WorkKind = p.WorkDetail = p.WorkSpare1 = p.WorkSpare2 = QStringLiteral("old");
        store.SetWorkTypesFromPath(QString::fromUtf8(c.rel), &p);
        EXPECT_EQ((QStringList{p.WorkType, p.WorkKind, p.WorkDetail, p.WorkSpare1, p.WorkSpare2}), c.fields)
            << c.rel;
        EXPECT_EQ(bool(store.m_bModified), c.modified) << c.rel;
    }
}

TEST_F(PhotoFiles, AddCopiesJpegsAndConvertsTheRest)
{
    const QString jpg = source(QStringLiteral("IMG_0001.jpg"), 640, 480);
    const QString jpeg = source(QStringLiteral("IMG_0002.jpeg"), 640, 480);
    const QString png = source(QStringLiteral("図面.png"), 320, 200);
    // The one source larger than the mode 1 box, and with an upper-case extension.
    const QString big = source(QStringLiteral("IMG_0003.JPG"), 1600, 1200);

    // The result is the new photo's index in Photos(), hence 0 to 3 over these four calls. The
    // last argument is the down-size mode; 640x480 already fits the mode 1 box, so this picture is
    // not re-encoded.
    EXPECT_EQ(store.AddPhoto(jpg, QStringLiteral("舗装工\\表層工\\"), true, QStringLiteral("施工状況写真"),
                             nullptr, 1),
              0);
    // A lone backslash and the empty string both name the project folder itself, as the paths
    // checked below show.
    EXPECT_EQ(store.AddPhoto(jpeg, QStringLiteral("\\"), false, QString(), nullptr, 0), 1);
    EXPECT_EQ(store.AddPhoto(png, QString(), false, QString(), nullptr, 0), 2);
    EXPECT_EQ(store.AddPhoto(big, QString(), false, QString(), nullptr, 1), 3);

    const QString p1 = folder + QStringLiteral("舗装工/表層工/P0000001.JPG");
    EXPECT_EQ(ReadFile(p1), ReadFile(jpg)); // small enough: copied unchanged
    // A .jpeg source is stored under .JPG with its bytes unchanged; the extension alone is no
    // reason to encode it again.
    EXPECT_EQ(ReadFile(folder + "P0000002.JPG"), ReadFile(jpeg));
    EXPECT_TRUE(isJpeg(folder + "P0000003.JPG"));
    EXPECT_EQ(imageSize(folder + "P0000003.JPG"), QSize(320, 200));
    EXPECT_EQ(imageSize(folder + "P0000004.JPG"), QSize(800, 600));

    const _PHOTODATA& first = store.Photos().at(0);
    EXPECT_EQ(first.FileName, QStringLiteral("P0000001.JPG"));
    EXPECT_EQ(first.JapaneseName, QStringLiteral("IMG_0001.jpg"));
    EXPECT_EQ(first.MajorClass, QStringLiteral("工事"));
    EXPECT_EQ(first.Category, QStringLiteral("施工状況写真"));
    EXPECT_EQ(first.WorkType, QStringLiteral("舗装工"));
    EXPECT_EQ(first.WorkKind, QStringLiteral("表層工"));
    EXPECT_EQ(first.Submit, 1);
    // The sort number given to a photo added without a caller's record. A record passed in keeps
    // its own, as the Exif test shows with 5.
    EXPECT_EQ(first.sortNo, 999999999);
    EXPECT_EQ(first.filesize, QFileInfo(jpg).size());
    const _PHOTODATA& fourth = store.Photos().at(3);
    EXPECT_EQ(QSize(fourth.Width, fourth.Height), QSize(800, 600));
    // Size and dimensions describe the file as written: the source was 1600x1200, so its byte
    // count would be wrong here.
    EXPECT_EQ(fourth.filesize, QFileInfo(folder + "P0000004.JPG").size());
    EXPECT_EQ(store.m_info.PhotoCount, 4);
    EXPECT_TRUE(store.m_bModified);

    store.Close();
    // The first Open's list is gone after Close, so the values checked from here on come from what
    // was saved.
    ASSERT_TRUE(store.Open(folder, true, true));
    ASSERT_EQ(store.GetPhotoCount(), 4);
    EXPECT_EQ(store.m_info.PhotoCount, 4); // written back by Close
    EXPECT_EQ(store.Photos().at(3).Width, 800);
    EXPECT_EQ(store.Photos().at(0).WorkKind, QStringLiteral("表層工"));
}

TEST_F(PhotoFiles, AddTakesTitleAndDateFromExifOrTheCallersRecord)
{
    const QString jpg = source(QStringLiteral("exif.jpg"), 64, 48);
    // Exif writes dates with colons throughout, "2006:05:17 13:04:59", and the parts are checked
    // one by one after the import splits them.
    Fixtures::WriteExif(jpg, {{"Exif.Image.ImageDescription", "Bridge pier, north side"},
                              {"Exif.Photo.DateTimeOriginal", "2006:05:17 13:04:59"}});
    ASSERT_EQ(store.AddPhoto(jpg, QString(), false, QString(), nullptr, 0), 0);
    const _PHOTODATA& p = store.Photos().at(0);
    EXPECT_EQ(p.Title, QStringLiteral("Bridge pier, north side"));
    EXPECT_EQ(p.ShotDate.wYear, 2006);
    EXPECT_EQ(p.ShotDate.wMonth, 5);
    EXPECT_EQ(p.ShotDate.wDay, 17);
    EXPECT_EQ(p.ShotDate.wHour, 13);
    EXPECT_EQ(p.ShotDate.wSecond, 59);

    // The record works in both directions. Title and sort number are the caller's and win over the
    // Exif title still in the same picture, while the file name is replaced by the assigned one
    // and the drawings are emptied, since the new photo has none yet.
    _PHOTODATA io;
    io.FileName = QStringLiteral("anything");
    io.Title = QStringLiteral("呼び出し元のタイトル");
    io.sortNo = 5;
    io.Refs.append(_PHOTOADD());
    ASSERT_EQ(store.AddPhoto(jpg, QString(), false, QString(), &io, 0), 1);
    EXPECT_EQ(io.FileName, QStringLiteral("P0000002.JPG"));
    EXPECT_EQ(io.Title, QStringLiteral("呼び出し元のタイトル"));
    EXPECT_EQ(io.sortNo, 5);
    EXPECT_TRUE(io.Refs.isEmpty());
    // Whole-record comparison: what the caller gets back must be exactly what the store now holds,
    // not a partly filled copy.
    EXPECT_EQ(store.Photos().at(1), io);
}

TEST_F(PhotoFiles, AddNeverOverwritesAndLeavesNothingBehindOnFailure)
{
    // An unregistered file already carries the next free name.
    QFile stray(folder + "P0000001.JPG");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.write("not ours");
    stray.close();
    // The name search has to look at the disk as well as at the rows: no row uses P0000001 here,
    // yet the file does, so the photo becomes P0000002.
    ASSERT_EQ(store.AddPhoto(source("a.jpg"), QString(), false, QString(), nullptr, 0), 0);
    EXPECT_EQ(store.Photos().at(0).FileName, QStringLiteral("P0000002.JPG"));
    EXPECT_EQ(ReadFile(folder + "P0000001.JPG"), QByteArray("not ours"));

    CMsgRecorder recorder;
    QFile broken(sources + "broken.png");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // The signature is that of a real PNG but no picture data follows, so looking at the extension
    // or the first bytes is not enough to refuse it.
    broken.write("\x89PNG\r\n\x1a\n truncated");
    broken.close();
    // Refused without a message of its own: the import's summary names it.
    CProjectStore::AddFailure failure = CProjectStore::AddFailure::None;
    EXPECT_EQ(store.AddPhoto(sources + "broken.png", QString(), false, QString(), nullptr, 0, &failure), -1);
    EXPECT_EQ(failure, CProjectStore::AddFailure::NotAPicture);
    // Shows that TakeErrors has nothing to report for this refusal: the reason travels in
    // `failure` alone, and the recorder sees no box.
    AppMsgBox(nullptr, store.TakeErrors()); // as the window that ran it shows them
    EXPECT_EQ(recorder.Count(), 0);
    EXPECT_EQ(store.AddPhoto(sources + "missing.jpg", QString(), false, QString(), nullptr, 0), -1);
    EXPECT_EQ(store.GetPhotoCount(), 1);
    EXPECT_EQ(rowCount(), 1);
    // The foreign P0000001 and the good P0000002. A third entry would be the remains of one of the
    // failed imports.
    EXPECT_EQ(QDir(folder).entryList({"P*"}, QDir::Files).size(), 2);

    // A store that was never opened has no folder or database to add to and must refuse with -1.
    CProjectStore closed;
    EXPECT_EQ(closed.AddPhoto(source("b.jpg"), QString(), false, QString(), nullptr, 0), -1);
}

TEST_F(PhotoFiles, AddFromTheLibraryRootMovesTheFileIntoTheTargetFolder)
{
    // This source lies directly in `lib`, whereas the other tests take theirs from `sources`; that
    // place is what makes the add a move.
    const QString dropped = lib + "scan.jpg";
    ASSERT_TRUE(WriteImage(dropped, 2000, 1500));
    // Read before the call, as the file is gone afterwards.
    const QByteArray bytes = ReadFile(dropped);
    // Mode 1 would bring 2000x1500 down to 800x600 in an ordinary add, so identical bytes prove
    // that it is ignored on this route.
    ASSERT_EQ(store.AddPhoto(dropped, QStringLiteral("舗装工/"), false, QString(), nullptr, 1), 0);
    EXPECT_FALSE(QFileInfo::exists(dropped));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("舗装工/P0000001.JPG")), bytes); // no down-size here
}

TEST_F(PhotoFiles, AKilledImportLeavesEveryPhotoWholeOrAbsent)
{
    QStringList files;
    // Widths run from 320 to 359, so no two sources are alike and a stored photo can be matched to
    // its own source below.
    for (int i = 0; i < 40; ++i)
        files.append(source(QStringLiteral("k%1.jpg").arg(i, 3, 10, QChar('0')), 320 + i, 240));
    for (int round = 0; round < 3; ++round) {
        // The three rounds are killed after 5, 12 and 19 steps, and each round adds to what the
        // previous ones left in the same project.
        ASSERT_NO_FATAL_FAILURE(KillAfterSteps(5 + round * 7, [&](int stepFd) {
            // The child opens a store of its own: an SQLite connection must not be carried across
            // a fork.
            CProjectStore importer;
            // _exit leaves at once, without running the parent's destructors and exit handlers a
            // second time in the child.
            if (!importer.Open(folder, true, false))
                _exit(2);
            for (const QString& f : files) {
                // The second round goes through with mode 1. At 359x240 at most, the pictures fit
                // the box, so that round has to yield plain copies too.
                importer.AddPhoto(f, QStringLiteral("工種"), false, QString(), nullptr, round == 1 ? 1 : 0);
                // One byte is sent after each AddPhoto, whether it succeeded or not. The kill
                // therefore lands somewhere after a reported photo, quite possibly in the middle
                // of the next.
                if (write(stepFd, "x", 1) != 1)
                    _exit(3);
            }
        }));
    }
    // The fixture's store loaded its list before the children ran; it must be opened again to see
    // their rows.
    store.Close();
    ASSERT_TRUE(store.Open(folder, true, true));
    // Without this an empty project would pass, as the loop below would have nothing to check.
    ASSERT_GT(store.GetPhotoCount(), 0);
    for (const _PHOTODATA& p : store.Photos()) {
        const QString path = folder + QStringLiteral("工種/") + p.FileName;
        ASSERT_TRUE(QFileInfo::exists(path)) << p.FileName.toStdString();
        // Row and file must agree in length: a row committed ahead of a complete file, or a file
        // cut short, fails here.
        EXPECT_EQ(QFileInfo(path).size(), p.filesize) << p.FileName.toStdString();
        EXPECT_EQ(imageSize(path).isValid(), true);
        // An unchanged width means the picture was not scaled, so its bytes have to equal those of
        // the source named in the row.
        if (p.Width == imageSize(sources + p.JapaneseName).width())
            EXPECT_EQ(ReadFile(path), ReadFile(sources + p.JapaneseName)) << p.FileName.toStdString();
    }
    // The store carries on after the kills: the next photo gets a free name and a whole file.
    const int index = store.AddPhoto(files.first(), QStringLiteral("工種"), false, QString(), nullptr, 0);
    ASSERT_GE(index, 0);
    EXPECT_EQ(ReadFile(folder + QStringLiteral("工種/") + store.Photos().at(index).FileName),
              ReadFile(files.first()));
}

// The results are 0 for nothing copied, 1 for a new copy and 2 for an existing file replaced.
// CopyToFolder works on plain files and registers no photo.
TEST_F(PhotoFiles, CopyToFolderAsksBeforeOverwriting)
{
    CMsgRecorder recorder;
    const QString jpg = source("IMG_0001.JPG", 64, 48);
    QFile text(sources + "memo.txt");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.close();
    EXPECT_EQ(store.CopyToFolder(sources + "memo.txt", unsorted), 0);
    AppMsgBox(nullptr, store.TakeErrors()); // as the window that ran it shows them
    EXPECT_EQ(recorder.LastText(), QStringLiteral("この画像形式は対応していません。"));
    EXPECT_EQ(recorder.LastCaption(), QStringLiteral("画像ファイル"));

    // Source and target are the same file here; it is left as it is, without a question.
    EXPECT_EQ(store.CopyToFolder(jpg, sources), 0); // its own folder
    // Passed without its trailing slash, while the later calls keep it: both forms must lead to
    // the same folder.
    EXPECT_EQ(store.CopyToFolder(jpg, unsorted.chopped(1)), 1);
    EXPECT_EQ(ReadFile(unsorted + "IMG_0001.JPG"), ReadFile(jpg));

    // The new picture has another size, so imageSize tells the old target file from the replaced
    // one.
    ASSERT_TRUE(WriteImage(jpg, 200, 100, Qt::blue)); // a newer, different file of the same name
    recorder.Clear();
    // The answer has to be set before the call, because the question is put and answered inside
    // CopyToFolder.
    recorder.Answer(IDNO);
    EXPECT_EQ(store.CopyToFolder(jpg, unsorted, nullptr, AppQuestion()), 0);
    ASSERT_EQ(recorder.Count(), 1);
    const MsgBoxRequest& question = recorder.Messages().last();
    EXPECT_EQ(question.caption, QStringLiteral("画像ファイル"));
    EXPECT_EQ(question.type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_TRUE(question.text.startsWith(QStringLiteral(
        "このフォルダには既に同一ファイル'IMG_0001.JPG'が存在します。\n\n現在のファイル\n     1KB  ")))
        << question.text.toStdString();
    EXPECT_TRUE(question.text.contains(QStringLiteral("\n\nに次の新しいファイルを上書きしますか？\n     ")));
    EXPECT_NE(imageSize(unsorted + "IMG_0001.JPG"), QSize(200, 100));
    recorder.Answer(IDYES);
    EXPECT_EQ(store.CopyToFolder(jpg, unsorted, nullptr, AppQuestion()), 2);
    EXPECT_EQ(imageSize(unsorted + "IMG_0001.JPG"), QSize(200, 100));
}

TEST_F(PhotoFiles, DeletingGoesToTheBinUnlessPermanentOrAlreadyThere)
{
    ASSERT_EQ(store.AddPhoto(source("a.jpg"), QString(), false, QString(), nullptr, 0), 0);
    ASSERT_EQ(store.AddPhoto(source("b.jpg"), QString(), false, QString(), nullptr, 0), 1);
    // Attached to photo 0. The result 0 is the drawing's index within that photo, not a photo
    // index.
    ASSERT_EQ(store.AddReference(source("ref.jpg"), QString(), 0, nullptr), 0);
    const QString bin = store.GetRecycleFolder();

    // The last argument asks for a permanent delete; with false the photo and its drawing are
    // moved to the bin together.
    ASSERT_TRUE(store.DeletePhoto(0, folder, true, false));
    EXPECT_FALSE(QFileInfo::exists(folder + "P0000001.JPG"));
    EXPECT_TRUE(QFileInfo::exists(bin + "P0000001.JPG"));
    EXPECT_TRUE(QFileInfo::exists(bin + "D0000001.JPG"));
    EXPECT_EQ(store.GetPhotoCount(), 2); // the row and record stay
    EXPECT_EQ(rowCount(), 2);

    // In the bin a delete is permanent: file, drawing, rows and record go.
    ASSERT_TRUE(store.DeletePhotoFile(bin + "P0000001.JPG", true, false));
    EXPECT_FALSE(QFileInfo::exists(bin + "P0000001.JPG"));
    EXPECT_FALSE(QFileInfo::exists(bin + "D0000001.JPG"));
    EXPECT_EQ(store.GetPhotoCount(), 1);
    EXPECT_EQ(store.m_info.PhotoCount, 1);
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(rowCount("TPhotoAdd"), 0);
    // Photo records are addressed by position: with the first one gone, P0000002 slides from index
    // 1 to 0. An index held across a permanent delete is stale.
    EXPECT_EQ(store.FindPhoto("P0000002.JPG"), 0);
    // The same path a second time: neither file nor record is left, so the call must report
    // failure.
    EXPECT_FALSE(store.DeletePhotoFile(bin + "P0000001.JPG", true, false));
    EXPECT_FALSE(store.DeletePhoto(5, folder, true, true));

    // A file that cannot be removed: the message, and nothing changed.
    CMsgRecorder recorder;
    // On Unix, removing a file needs write permission on its folder, not on the file, so taking it
    // from the folder blocks the delete.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    // Root is not held back by permission bits; the delete would succeed and the checks below
    // would fail, so they are skipped in that case.
    const bool canWriteAnyway = QFileInfo(folder).isWritable() && geteuid() == 0;
    if (!canWriteAnyway) {
        EXPECT_FALSE(store.DeletePhoto(0, folder, true, true));
        AppMsgBox(nullptr, store.TakeErrors());
        EXPECT_EQ(recorder.LastText(), QStringLiteral("この写真を削除する事が出来ませんでした。\n") +
                                           QDir::toNativeSeparators(folder + "P0000002.JPG"));
        EXPECT_EQ(recorder.LastCaption(), QStringLiteral("写真削除"));
        EXPECT_EQ(store.GetPhotoCount(), 1);
        EXPECT_EQ(rowCount(), 1);
    }
    // Has to be given back before the delete below, which needs it to succeed.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Permanent from the start, so the file must not appear in the bin either.
    ASSERT_TRUE(store.DeletePhoto(0, folder, true, true));
    EXPECT_FALSE(QFileInfo::exists(folder + "P0000002.JPG"));
    EXPECT_FALSE(QFileInfo::exists(bin + "P0000002.JPG"));
    EXPECT_EQ(rowCount(), 0);
}

// Two real processes add to one project at the same time. Pipes hold both back until each has
// opened it, so each starts from the same empty list and both go for the same first names.
TEST_F(PhotoFiles, TwoWritersLeaveTheInformationFileCountingEveryPhoto)
{
    // Closed before the forks so that no open database connection is inherited by the children.
    store.Close();
    // Unequal on purpose: if one writer's own count overwrote the other's, the file would say 20
    // or 7 instead of 27, and the number would tell whose it was.
    const int counts[] = {20, 7};
    QStringList pictures;
    for (int i = 0; i < counts[0] + counts[1]; ++i)
        pictures << source(QStringLiteral("w%1.jpg").arg(i));
    // Both programs have the project open before either adds a photo.
    int opened[2], go[2];
    ASSERT_EQ(pipe(opened), 0);
    ASSERT_EQ(pipe(go), 0);
    pid_t children[2];
    for (int w = 0; w < 2; ++w) {
        children[w] = fork();
        ASSERT_GE(children[w], 0);
        if (children[w] == 0) {
            CProjectStore writer;
            char c = 0;
            // The child reports that it has the project open, then blocks in read until the parent
            // lets it go. The value of the byte does not matter.
            if (!writer.Open(folder, true, false) || write(opened[1], &c, 1) != 1 || read(go[0], &c, 1) != 1)
                _exit(1);
            // The first writer takes pictures 0 to 19, the second 20 to 26, so no source is used
            // twice.
            const int first = w == 0 ? 0 : counts[0];
            for (int i = first; i < first + counts[w]; ++i)
                writer.AddPhoto(pictures[i], QString(), false, QString(), nullptr, 0);
            // Called explicitly because _exit below runs no destructors, and Close is what writes
            // the information file back.
            writer.Close();
            _exit(0);
        }
    }
    char c = 0;
    // Two bytes are needed, one from each child, in whichever order they arrive. Releasing earlier
    // would let one writer finish before the other had opened the project.
    for (int w = 0; w < 2; ++w)
        ASSERT_EQ(read(opened[0], &c, 1), 1);
    for (int w = 0; w < 2; ++w)
        ASSERT_EQ(write(go[1], &c, 1), 1);
    for (pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        // A child that was killed or could not open the project would otherwise show up as a
        // puzzling wrong count further down.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int fd : {opened[0], opened[1], go[0], go[1]})
        close(fd);

    ASSERT_TRUE(store.Open(folder, true, false));
    // More than either writer added itself (each counted only its own photos before).
    EXPECT_GT(store.GetPhotoCount(), counts[0]);
    // Neither writer lost a photo to a name the other took meanwhile.
    EXPECT_EQ(store.GetPhotoCount(), counts[0] + counts[1]);
    _TOVIKINFO written;
    // Read straight from disk, so the number checked is the one in the file and not one the store
    // has just recounted.
    ASSERT_TRUE(CProjectStore::ReadInfoFile(folder + kInfoFileName, &written));
    EXPECT_EQ(written.PhotoCount, store.GetPhotoCount());
}

TEST_F(PhotoFiles, RowsNamingAPathAreRefusedAtLoadAndNeverActedOn)
{
    ASSERT_EQ(store.AddPhoto(source("a.jpg"), QString(), false, QString(), nullptr, 0), 0);
    // Files outside the project that a trusted path would reach.
    const QString victim = lib + "v.jpg";
    const QString drawingVictim = folder + "../d.jpg";
    ASSERT_TRUE(ProjectFixture::WriteImage(victim, 8, 8));
    ASSERT_TRUE(ProjectFixture::WriteImage(drawingVictim, 8, 8));
    // One of each shape: climbing out of the folder, absolute, into a subfolder, the bare parent,
    // and with a backslash.
    const char* const photoNames[] = {"../../v.jpg", "/etc/passwd", "sub/P0000009.JPG", "..", "a\\b.JPG"};
    // Written to the table directly, since AddPhoto picks its own names and would never produce
    // such rows.
    for (const char* name : photoNames)
        ASSERT_TRUE(store.m_db.Execute(QStringLiteral("INSERT INTO \"TPhoto\" (\"FileName\") VALUES (?)"),
                                       {QString::fromUtf8(name)}));
    // This row hangs on the valid photo: the drawing must be refused without taking the photo down
    // with it.
    ASSERT_TRUE(store.m_db.Execute(
        QStringLiteral("INSERT INTO \"TPhotoAdd\" (\"FileName\", \"FileNameAdd\") VALUES (?, ?)"),
        {store.Photos()[0].FileName, QStringLiteral("../d.jpg")}));
    store.Close();

    CMsgRecorder recorder;
    ASSERT_TRUE(store.Open(folder, true, true));
    AppMsgBox(nullptr, store.TakeErrors()); // as the window that opens it shows them
    // All refused rows are gathered into a single message rather than one box each.
    ASSERT_EQ(recorder.Count(), 1);
    const QString message = recorder.LastText();
    EXPECT_TRUE(message.contains(QDir::toNativeSeparators(folder.chopped(1)))) << qPrintable(message);
    for (const char* name : photoNames)
        EXPECT_TRUE(message.contains(QString::fromUtf8(name))) << name;
    EXPECT_TRUE(message.contains("../d.jpg"));
    // Five photo rows and one drawing row.
    EXPECT_EQ(store.RefusedRows().size(), 6);
    ASSERT_EQ(store.GetPhotoCount(), 1);
    EXPECT_TRUE(store.Photos()[0].Refs.isEmpty());
    // The information file counts what is shown, not the refused rows.
    store.SetModified(true);
    store.SaveInfo();
    _TOVIKINFO written;
    ASSERT_TRUE(CProjectStore::ReadInfoFile(folder + kInfoFileName, &written));
    EXPECT_EQ(written.PhotoCount, 1);
    EXPECT_EQ(written.RefCount, 0);

    // A permanent delete also removes a photo's drawings, so the refused "../d.jpg" would be
    // reached here if it had been loaded.
    ASSERT_TRUE(store.DeletePhoto(0, folder, true, true));
    EXPECT_TRUE(QFileInfo::exists(victim));
    EXPECT_TRUE(QFileInfo::exists(drawingVictim));
    // Without messages (a helper program's open) the rows are left out all the same.
    recorder.Clear();
    CProjectStore quiet;
    ASSERT_TRUE(quiet.Open(folder, true, false));
    AppMsgBox(nullptr, quiet.TakeErrors());
    // The valid photo has just been deleted, so an empty list means that the bad rows, still in
    // the table, were skipped.
    EXPECT_EQ(quiet.GetPhotoCount(), 0);
    EXPECT_EQ(recorder.Count(), 0);
}

// Another program on the same project holds its database while this one writes. The store does not wait
// out its busy timeout: the first time it would wait, the other program runs its statement (finishing its
// own write, say) and this one gives up, as a timeout running out just then would.
struct OtherProgram
{
    // The second connection to the same database file; the test owns it and must keep it alive as
    // long as the handler is installed.
    CDatabase* db = nullptr;
    // Empty means that the other program does nothing and keeps its lock.
    QString onWait; // run by the other program when the store first waits
    int waits = 0;

    // SQLite's busy callback: `data` is the pointer given at installation, the second argument the
    // number of earlier calls for the same lock. Returning 0 ends the waiting, and the statement
    // fails as busy.
    static int giveUp(void* data, int)
    {
        auto* other = static_cast<OtherProgram*>(data);
        // The count is raised inside the test, so the statement runs on the first wait and later
        // waits merely add to `waits`.
        if (other->waits++ == 0 && !other->onWait.isEmpty())
            other->db->Execute(other->onWait);
        return 0;
    }
};

TEST_F(PhotoFiles, RowsAndFilesFollowTheCommitWhenTheDatabaseIsBusy)
{
    ASSERT_EQ(store.AddPhoto(source("a.jpg"), QString(), false, QString(), nullptr, 0), 0);
    CDatabase db;
    // A connection of its own, because SQLite locks work between connections; statements sent
    // through the store's own one would not block it.
    ASSERT_TRUE(db.Open(folder + kPhotoDbName, false));
    CMsgRecorder recorder;

    // The other program writes: the photo's transaction cannot begin, so neither row nor file is made,
    // even though the database is free again by the time the row would be written.
    ASSERT_TRUE(db.Execute(QStringLiteral("BEGIN IMMEDIATE")));
    OtherProgram writer{&db, QStringLiteral("COMMIT")};
    // A connection has one busy handler, so this takes the place of any timeout set on the store's
    // connection.
    sqlite3_busy_handler(store.m_db.Handle(), &OtherProgram::giveUp, &writer);
    EXPECT_EQ(store.AddPhoto(source("b.jpg"), QString(), false, QString(), nullptr, 0), -1);
    // Exactly one wait: the attempt to begin is given up for good. A second try would find the
    // database free and add the photo after all.
    EXPECT_EQ(writer.waits, 1);
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(store.GetPhotoCount(), 1);
    EXPECT_FALSE(QFileInfo::exists(folder + "P0000002.JPG"));
    AppMsgBox(nullptr, store.TakeErrors()); // as the window that ran it shows them
    EXPECT_EQ(recorder.Count(), 1);

    // The other program reads: deleting for good cannot commit, and the file is still there.
    ASSERT_TRUE(db.Execute(QStringLiteral("BEGIN")));
    // A plain BEGIN takes no lock; this read takes the shared one, which is then held until the
    // transaction ends.
    ASSERT_TRUE(db.Execute(QStringLiteral("SELECT count(*) FROM \"TPhoto\"")));
    // Without a statement to run, the reader never lets go, so the commit cannot succeed however
    // often it is tried.
    OtherProgram reader{&db};
    sqlite3_busy_handler(store.m_db.Handle(), &OtherProgram::giveUp, &reader);
    EXPECT_FALSE(store.DeletePhoto(0, folder, true, true));
    // At least one, since the store may run into the lock more than once on its way to giving up.
    EXPECT_GE(reader.waits, 1);
    EXPECT_TRUE(QFileInfo::exists(folder + "P0000001.JPG"));
    // Besides the file, the row must be back as well: the deletion is rolled back, not half done.
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(store.GetPhotoCount(), 1);
    AppMsgBox(nullptr, store.TakeErrors());
    EXPECT_EQ(recorder.Count(), 2);

    // Once the other program is done, both go through, and nothing is left beside the photos.
    ASSERT_TRUE(db.Execute(QStringLiteral("COMMIT")));
    // Removes the callback, whose data pointer refers to a local of this test while the store
    // lives on after the test body.
    sqlite3_busy_handler(store.m_db.Handle(), nullptr, nullptr);
    ASSERT_TRUE(store.DeletePhoto(0, folder, true, true));
    EXPECT_FALSE(QFileInfo::exists(folder + "P0000001.JPG"));
    EXPECT_EQ(rowCount(), 0);
    ASSERT_EQ(store.AddPhoto(source("c.jpg"), QString(), false, QString(), nullptr, 0), 0);
    EXPECT_EQ(rowCount(), 1);
    // The pattern also matches hidden names and names with something after .JPG, so a file set
    // aside during the delete or the add would be counted. The single match is the new photo.
    EXPECT_EQ(QDir(folder).entryList({"*.JPG*"}, QDir::Files | QDir::Hidden).size(), 1);
}

// Another program on the project that, the first time the store waits for its lock, takes the next free
// name (a row and its file) and commits; then the store goes on.
struct NameTakingProgram
{
    CDatabase* db = nullptr;
    QString insert;   // the row's statement
    QVariantList row; // its values
    // The contents identify the writer: if the store overwrote the file, its text would no longer
    // be its own path.
    QString file;     // the file it writes, holding its own path
    int waits = 0;

    // Unlike giveUp above this returns 1, which tells SQLite to try for the lock again; by then
    // the commit has released it.
    static int takeNameThenGoOn(void* data, int)
    {
        auto* other = static_cast<NameTakingProgram*>(data);
        if (other->waits++ == 0) {
            // Row, file and commit follow in this order while the write lock is held, so the store
            // sees the row no earlier than its finished file.
            other->db->Execute(other->insert, other->row);
            QFile file(other->file);
            if (file.open(QIODevice::WriteOnly))
                file.write(other->file.toUtf8());
            file.close();
            other->db->Execute(QStringLiteral("COMMIT"));
        }
        return 1;
    }
};

TEST_F(PhotoFiles, AnotherProgramTakingTheNextNameMeanwhileCostsNoPhotoAndNoFile)
{
    ASSERT_EQ(store.AddPhoto(source("a.jpg"), QString(), false, QString(), nullptr, 0), 0);
    CDatabase db;
    ASSERT_TRUE(db.Open(folder + kPhotoDbName, false));
    CMsgRecorder recorder;

    // While this program writes the picture, the other one adds P0000002 with its file: the photo takes
    // the next free name instead of failing on the taken one.
    ASSERT_TRUE(db.Execute(QStringLiteral("BEGIN IMMEDIATE")));
    // The write lock taken just above is what makes the store wait; the name is taken during that
    // wait, after the store began its add.
    NameTakingProgram photoTaker{&db,
                                 QStringLiteral("INSERT INTO \"TPhoto\" (\"FileName\") VALUES (?)"),
                                 {QStringLiteral("P0000002.JPG")},
                                 folder + "P0000002.JPG"};
    sqlite3_busy_handler(store.m_db.Handle(), &NameTakingProgram::takeNameThenGoOn, &photoTaker);
    _PHOTODATA added;
    // Index 1, not 2: the store's list holds its own two photos, while the table has three rows
    // with the other program's.
    EXPECT_EQ(store.AddPhoto(source("b.jpg"), QString(), false, QString(), &added, 0), 1);
    EXPECT_EQ(photoTaker.waits, 1);
    EXPECT_EQ(added.FileName, QStringLiteral("P0000003.JPG"));
    EXPECT_TRUE(isJpeg(folder + "P0000003.JPG"));
    EXPECT_EQ(ReadFile(folder + "P0000002.JPG"), (folder + "P0000002.JPG").toUtf8());
    EXPECT_EQ(rowCount(), 3);

    // The same for a drawing that the other program adds to a photo of its own.
    ASSERT_TRUE(db.Execute(QStringLiteral("BEGIN IMMEDIATE")));
    // The drawing belongs to P0000002, a photo this store has not loaded. Drawing names are unique
    // across the project, so D0000001 is taken for photo 0 as well.
    NameTakingProgram drawingTaker{
        &db,
        QStringLiteral("INSERT INTO \"TPhotoAdd\" (\"FileName\", \"FileNameAdd\") VALUES (?, ?)"),
        {QStringLiteral("P0000002.JPG"), QStringLiteral("D0000001.JPG")},
        folder + "D0000001.JPG"};
    sqlite3_busy_handler(store.m_db.Handle(), &NameTakingProgram::takeNameThenGoOn, &drawingTaker);
    _PHOTOADD drawing;
    EXPECT_EQ(store.AddReference(source("plan.jpg"), QString(), 0, &drawing), 0);
    EXPECT_EQ(drawingTaker.waits, 1);
    EXPECT_EQ(drawing.FileNameAdd, QStringLiteral("D0000002.JPG"));
    EXPECT_TRUE(isJpeg(folder + "D0000002.JPG"));
    EXPECT_EQ(ReadFile(folder + "D0000001.JPG"), (folder + "D0000001.JPG").toUtf8());
    EXPECT_EQ(rowCount("TPhotoAdd"), 2);
    EXPECT_EQ(recorder.Count(), 0) << qPrintable(recorder.LastText());
    // The callback data is a local of this test and must be detached before it goes out of scope,
    // as the store is still used after that.
    sqlite3_busy_handler(store.m_db.Handle(), nullptr, nullptr);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(".~").isEmpty());
}

TEST_F(PhotoFiles, UnsortedFilesGoToTheirOwnBinUnderAUniqueName)
{
    // Lies beside the unsorted folders and not in the project, so these files are kept apart from
    // deleted photos.
    const QString unsortedBin = g_appIni.UnsortedDir + QStringLiteral("ごみ箱/");
    // The same name is deleted twice; the second file finds same.jpg in the bin and becomes
    // same(1).jpg instead of replacing it.
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(WriteImage(unsorted + "same.jpg", 10 + i, 10));
        ASSERT_TRUE(store.DeleteUnsortedFile(unsorted + "same.jpg", false));
        EXPECT_FALSE(QFileInfo::exists(unsorted + "same.jpg"));
    }
    EXPECT_TRUE(QFileInfo::exists(unsortedBin + "same.jpg"));
    EXPECT_TRUE(QFileInfo::exists(unsortedBin + "same(1).jpg"));
    // The permanent flag is still false; lying in the bin already is what makes this delete final.
    ASSERT_TRUE(store.DeleteUnsortedFile(unsortedBin + "same(1).jpg", false)); // in the bin: permanent
    EXPECT_FALSE(QFileInfo::exists(unsortedBin + "same(1).jpg"));
    EXPECT_FALSE(store.DeleteUnsortedFile(unsorted + "none.jpg", false));
}

TEST_F(PhotoFiles, DrawingsAreCopiedOrConvertedAndRemoved)
{
    ASSERT_EQ(store.AddPhoto(source("a.jpg"), QStringLiteral("工種"), false, QString(), nullptr, 0), 0);
    const QString tif = sources + "plan.tif";
    ASSERT_TRUE(WriteImage(tif, 100, 80));
    _PHOTOADD io;
    io.Title = QStringLiteral("位置図");
    // The PNG is converted to JPEG. The record passed in supplies the title and receives the
    // assigned name and the picture's size.
    EXPECT_EQ(store.AddReference(source("plan.png", 120, 90), QStringLiteral("工種"), 0, &io), 0);
    EXPECT_EQ(io.FileNameAdd, QStringLiteral("D0000001.JPG"));
    EXPECT_TRUE(isJpeg(folder + QStringLiteral("工種/D0000001.JPG")));
    EXPECT_EQ(QSize(io.Width, io.Height), QSize(120, 90));
    // A TIFF is kept as it is, in contrast to the PNG: same bytes, with its own extension in upper
    // case behind the next drawing number.
    EXPECT_EQ(store.AddReference(tif, QStringLiteral("工種"), 0, nullptr), 1);
    EXPECT_EQ(ReadFile(folder + QStringLiteral("工種/D0000002.TIF")), ReadFile(tif));
    EXPECT_EQ(store.m_info.RefCount, 2);
    EXPECT_EQ(rowCount("TPhotoAdd"), 2);
    // There is no photo 3, and the next call names a missing source; neither may leave a row or
    // raise the count.
    EXPECT_EQ(store.AddReference(tif, QString(), 3, nullptr), -1);
    EXPECT_EQ(store.AddReference(sources + "none.png", QString(), 0, nullptr), -1);

    store.Close();
    ASSERT_TRUE(store.Open(folder, true, true));
    ASSERT_EQ(store.Photos().at(0).Refs.size(), 2);
    EXPECT_EQ(store.Photos().at(0).Refs.at(0).Title, QStringLiteral("位置図"));
    EXPECT_EQ(store.m_info.RefCount, 2);

    // The drawings are at 0 and 1, so 2 lies just past the end and nothing may be removed.
    EXPECT_FALSE(store.DeleteReference(0, 2, folder + "工種", true));
    ASSERT_TRUE(store.DeleteReference(0, 0, folder + QStringLiteral("工種"), true));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("工種/D0000001.JPG")));
    EXPECT_EQ(store.Photos().at(0).Refs.size(), 1);
    EXPECT_EQ(store.m_info.RefCount, 1);
    EXPECT_EQ(rowCount("TPhotoAdd"), 1);
    QString name;
    // The search starts from the lowest number: D0000001 was just freed while D0000002 is still in
    // use, so the answer is 1 and not 3.
    EXPECT_EQ(store.NewReferenceName(&name), 1); // the freed number is free again
}

TEST_F(PhotoFiles, MovesInTheFourDirections)
{
    // MovePhoto has no submit argument; it takes the flag for newly registered photos from this
    // setting, and the value 1 is looked for below.
    g_appIni.Output = 1;
    QDir().mkpath(folder + QStringLiteral("舗装工/表層工"));
    QDir().mkpath(folder + QStringLiteral("ごみ箱"));
    const QString other = g_appIni.UnsortedDir + QStringLiteral("other%1/").arg(s_unsortedCount);
    QDir().mkpath(other);

    // unsorted -> unsorted, a taken name gets a unique one
    ASSERT_TRUE(WriteImage(unsorted + "u.jpg", 30, 20));
    ASSERT_TRUE(WriteImage(other + "u.jpg", 31, 20));
    ASSERT_TRUE(store.MovePhoto(unsorted + "u.jpg", other));
    EXPECT_FALSE(QFileInfo::exists(unsorted + "u.jpg"));
    EXPECT_EQ(imageSize(other + "u(1).jpg"), QSize(30, 20));
    EXPECT_EQ(imageSize(other + "u.jpg"), QSize(31, 20));

    // unsorted -> managed: registered with the settings' submit flag, the source goes
    ASSERT_TRUE(store.MovePhoto(other + "u.jpg", folder + QStringLiteral("舗装工/")));
    EXPECT_FALSE(QFileInfo::exists(other + "u.jpg"));
    ASSERT_EQ(store.GetPhotoCount(), 1);
    EXPECT_EQ(store.Photos().at(0).Submit, 1);
    EXPECT_EQ(store.Photos().at(0).WorkType, QStringLiteral("舗装工"));
    const QString managed = folder + QStringLiteral("舗装工/P0000001.JPG");
    ASSERT_TRUE(QFileInfo::exists(managed));
    ASSERT_EQ(store.AddReference(source("r.jpg"), QStringLiteral("舗装工"), 0, nullptr), 0);

    // managed -> managed: work types follow in memory and in the row, the drawing moves along
    ASSERT_TRUE(store.MovePhoto(managed, folder + QStringLiteral("舗装工/表層工/")));
    const QString moved = folder + QStringLiteral("舗装工/表層工/P0000001.JPG");
    EXPECT_TRUE(QFileInfo::exists(moved));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("舗装工/表層工/D0000001.JPG")));
    EXPECT_EQ(store.Photos().at(0).WorkKind, QStringLiteral("表層工"));
    // Moving to the bin empties the work types, as they are derived from the target folder and a
    // bin path yields none.
    ASSERT_TRUE(store.MovePhoto(moved, store.GetRecycleFolder()));
    EXPECT_TRUE(store.Photos().at(0).WorkType.isEmpty());
    {
        // A second store loads the rows afresh, which shows that the change went to the database
        // and not just into memory.
        CProjectStore reader;
        ASSERT_TRUE(reader.Open(folder, true, true));
        EXPECT_TRUE(reader.Photos().at(0).WorkType.isEmpty());
        EXPECT_TRUE(reader.Photos().at(0).WorkKind.isEmpty());
    }
    // Out of the bin again: the work types return because they are worked out anew from the new
    // folder, not remembered.
    ASSERT_TRUE(
        store.MovePhoto(store.GetRecycleFolder() + "P0000001.JPG", folder + QStringLiteral("舗装工/")));
    EXPECT_EQ(store.Photos().at(0).WorkType, QStringLiteral("舗装工"));

    // managed -> unsorted: a copy in the unsorted folder, the row goes, the drawing goes to the bin
    ASSERT_TRUE(store.MovePhoto(managed, unsorted));
    // The photo keeps its project name; its original name u.jpg is not restored.
    EXPECT_TRUE(QFileInfo::exists(unsorted + "P0000001.JPG"));
    EXPECT_FALSE(QFileInfo::exists(managed));
    EXPECT_EQ(store.GetPhotoCount(), 0);
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(rowCount("TPhotoAdd"), 0);
    EXPECT_TRUE(QFileInfo::exists(store.GetRecycleFolder() + "D0000001.JPG"));

    // A one-letter folder is a folder, not the project folder.
    QDir().mkpath(folder + "X");
    ASSERT_TRUE(WriteImage(unsorted + "x.jpg", 12, 10));
    ASSERT_TRUE(store.MovePhoto(unsorted + "x.jpg", folder + "X/"));
    ASSERT_EQ(store.GetPhotoCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(folder + "X/" + store.Photos().at(0).FileName));
    EXPECT_EQ(store.Photos().at(0).WorkType, QStringLiteral("X"));

    // An unregistered file of a managed folder does not move.
    ASSERT_TRUE(WriteImage(folder + "P0000099.JPG", 10, 10));
    EXPECT_FALSE(store.MovePhoto(folder + "P0000099.JPG", unsorted));
}

TEST_F(PhotoFiles, AManagedMoveThatFailsPartWayPutsEverythingBack)
{
    QDir().mkpath(folder + QStringLiteral("AA"));
    QDir().mkpath(folder + QStringLiteral("BB"));
    ASSERT_EQ(store.AddPhoto(source("a.jpg"), QStringLiteral("AA"), false, QString(), nullptr, 0), 0);
    ASSERT_EQ(store.AddReference(source("r1.jpg"), QStringLiteral("AA"), 0, nullptr), 0);
    ASSERT_EQ(store.AddReference(source("r2.jpg"), QStringLiteral("AA"), 0, nullptr), 1);
    // The second drawing's name is taken in the target folder.
    ASSERT_TRUE(WriteImage(folder + QStringLiteral("BB/D0000002.JPG"), 5, 5));
    const QByteArray blocker = ReadFile(folder + QStringLiteral("BB/D0000002.JPG"));
    // A copy and not a reference, which would follow any change to the record and always compare
    // equal.
    const _PHOTODATA before = store.Photos().at(0);

    EXPECT_FALSE(store.MovePhoto(folder + QStringLiteral("AA/P0000001.JPG"), folder + QStringLiteral("BB/")));
    for (const char* name : {"P0000001.JPG", "D0000001.JPG", "D0000002.JPG"})
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("AA/") + name)) << name;
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("BB/P0000001.JPG")));
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("BB/D0000001.JPG")));
    EXPECT_EQ(ReadFile(folder + QStringLiteral("BB/D0000002.JPG")), blocker);
    EXPECT_EQ(store.Photos().at(0), before);
    // Read back by a fresh store: the row must be restored too, not just the files and the record
    // in memory.
    CProjectStore reader;
    ASSERT_TRUE(reader.Open(folder, true, true));
    EXPECT_EQ(reader.Photos().at(0).WorkType, QStringLiteral("AA"));
}

TEST_F(PhotoFiles, SizesAndTreeCountsPerMode)
{
    QDir().mkpath(folder + "AA");
    QDir().mkpath(folder + "AA/B");
    // The set counted below: AA holds one photo marked for submission and one that is not, AA/B
    // one marked photo, and the single drawing belongs to the first photo.
    ASSERT_EQ(store.AddPhoto(source("1.jpg"), "AA", true, QString(), nullptr, 0), 0);
    ASSERT_EQ(store.AddPhoto(source("2.jpg"), "AA", false, QString(), nullptr, 0), 1);
    ASSERT_EQ(store.AddPhoto(source("3.jpg"), "AA/B", true, QString(), nullptr, 0), 2);
    ASSERT_EQ(store.AddReference(source("r.jpg"), "AA", 0, nullptr), 0);
    ASSERT_TRUE(WriteImage(folder + "AA/P0000050.JPG", 10, 10)); // not registered: not counted

    const qint64 photoSize = QFileInfo(folder + "AA/P0000001.JPG").size();
    const qint64 refSize = QFileInfo(folder + "AA/D0000001.JPG").size();
    // Wiped so that the size has to be found again from the file; otherwise the value stored by
    // AddPhoto would pass the check below.
    EditPhoto(store, 0, [&](_PHOTODATA& p) { p.filesize = 0; });
    // The folder has to be the one the photo lies in. The result is the sum of the photo and its
    // drawings, and the photo's own size is stored in its record on the way.
    EXPECT_EQ(store.UpdateFileSizes(folder + "AA", 0), photoSize + refSize);
    EXPECT_EQ(store.Photos().at(0).filesize, photoSize);
    EXPECT_EQ(store.UpdateFileSizes(folder + "AA/B", 0), 0); // the photo is not there
    // No photo has this index, so there is nothing to measure and the result is 0.
    EXPECT_EQ(store.UpdateFileSizes(folder + "AA", 7), 0);

    // Mode 0 counts everything, 1 the photos marked for submission, 2 those in checked folders, 3
    // those that meet both conditions. The check marks affect the totals but not the counts shown
    // on the items: in mode 2 with B alone checked the totals are 1 photo and 0 drawings, yet A
    // still shows 2. An item's count covers its own folder without its subfolders, which is why A
    // shows 2 and not 3 in mode 0.
    struct Case
    {
        int mode;
        bool checkedA, checkedB;
        int photos, refs, countA, countB;
    } cases[] = {
        {0, false, false, 3, 1, 2, 1}, {1, false, false, 2, 1, 1, 1}, {2, false, true, 1, 0, 2, 1},
        {3, true, false, 1, 1, 1, 1},  {3, true, true, 2, 1, 1, 1},
    };
    for (const Case& c : cases) {
        // Built anew for each case so that `photoCount` starts at -1 and `storedCheck` at false;
        // values left from an earlier case could hide a missing call.
        TestTree tree;
        TestTree::Node* a = tree.Add(nullptr, "A", folder + "AA", c.checkedA);
        TestTree::Node* b = tree.Add(a, "B", folder + "AA/B", c.checkedB);
        int photos = 0, refs = 0;
        qint64 photoBytes = 0, refBytes = 0;
        store.CountTreePhotos(&tree, a, c.mode, true, &photos, &refs, &photoBytes, &refBytes);
        EXPECT_EQ(photos, c.photos) << c.mode;
        EXPECT_EQ(refs, c.refs) << c.mode;
        EXPECT_EQ(a->photoCount, c.countA) << c.mode;
        EXPECT_EQ(b->photoCount, c.countB) << c.mode;
        EXPECT_EQ(a->storedCheck, c.checkedA);
        // The first photo has the only drawing, so the byte total is either that drawing's size
        // or, where A is left out, 0.
        EXPECT_EQ(refBytes, c.refs ? store.Photos().at(0).Refs.at(0).filesize : 0);
        EXPECT_GT(photoBytes, 0);
        store.CountTreePhotos(&tree, a, c.mode, false, nullptr, nullptr, nullptr,
                              nullptr); // out-parameters may be missing
    }
}

TEST_F(PhotoFiles, TreeFoldersStartBelowTheSecondLevel)
{
    // The two upper levels stand for headings and get no folder; what lies below them is created
    // directly in the project folder, nested as in the tree.
    TestTree tree;
    TestTree::Node* business = tree.Add(nullptr, "道路");
    TestTree::Node* section = tree.Add(business, "道路改良");
    TestTree::Node* type = tree.Add(section, "舗装工");
    tree.Add(type, "表層工");
    tree.Add(section, "排水構造物工");
    // Called with the top node, so levels are counted from there: 道路 and 道路改良 are passed over, and
    // 舗装工 is the first to become a folder.
    store.CreateTreeFolders(&tree, business);
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("舗装工/表層工")).isDir());
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("排水構造物工")).isDir());
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("道路改良")));
}
