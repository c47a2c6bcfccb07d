// The album editor's start-up on real files: with the main program's hand-over file, with an album file and
// alone, a person answering each window in turn; and the project chooser's choice of archive and project.

#include "albumdlg.h"
#include "albumfile.h"
#include "albumhandover.h"
#include "albumimagelist.h"
#include "albuminfodlg.h"
#include "albumlayoutdlg.h"
#include "albumopendlg.h"
#include "albumproject.h"
#include "albumstartup.h"
#include "fileimagelist.h"
#include "msgrecorder.h"
#include "projectchooserdlg.h"
#include "projectstore.h"
#include "qstringprinter.h"
#include "qzpushbutton.h"
#include "qzskinbitmap.h"
#include "qztoolbutton.h"
#include "sandbox.h"
#include "settings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Stands in for the person at the screen: each step waits until a window of its class is the active modal
// window and acts on it; a window no step expects is closed and noted, so a wrong path never hangs.
class Person
{
public:
    // The class name is matched with inherits(), so a window of a derived class fits as well. The
    // action runs inside the poll, while the window's own modal loop is waiting.
    struct Step
    {
        const char* window;
        std::function<void(QWidget*)> act;
    };

    // The editor blocks in its modal windows, so a Person has to exist before RunAlbumEditor is
    // called; its timer then fires from the event loops of those windows.
    explicit Person(QList<Step> steps) : m_steps(std::move(steps))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Look(); });
        m_timer.start(10);
    }
    // The windows acted on, in order, with "?" before a window no step expected.
    QStringList Seen() const { return m_seen; }
    // Zero after a run means that each expected window really appeared. Seen() shows the opposite
    // error, a window too many.
    int StepsLeft() const { return int(m_steps.size()); }

private:
    void Look()
    {
        QWidget* window = QApplication::activeModalWidget();
        // A window already acted on stays active until its queued click or close takes effect;
        // without this test the next poll, 10 ms later, would spend another step on it.
        if (window == m_last)
            return;
        // Forgetting the old window first means that one which is active but not yet visible is
        // tried again at the next poll, and that a page coming back after another window counts as
        // new.
        m_last = nullptr;
        if (!window || !window->isVisible())
            return;
        const QString name = QString::fromLatin1(window->metaObject()->className());
        m_last = window;
        if (m_steps.isEmpty() || !window->inherits(m_steps.first().window)) {
            // The "?" entry makes a comparison with the expected windows fail, and closing the
            // window lets the program run on to its end instead of waiting for input.
            m_seen << QStringLiteral("?") + name;
            window->close();
            return;
        }
        m_seen << name;
        // The step is copied out and removed before it runs, so the list is already right if the
        // action lets events through and Look is entered again.
        const Step step = m_steps.takeFirst();
        step.act(window);
    }

    QList<Step> m_steps;
    QStringList m_seen;
    QTimer m_timer;
    QPointer<QWidget> m_last; // a window's address may come back for the next one
};

// The click is queued rather than made at once. A button may open the next modal window, and that
// window's loop would otherwise run inside Look's own timer event. With the button as context, the
// click is dropped if the button is destroyed first.
void Click(QAbstractButton* button)
{
    QTimer::singleShot(0, button, &QAbstractButton::click);
}

// The path is handed back so that a photo can be written and listed in one expression.
QString WritePhoto(const QString& path, QRgb colour)
{
    QImage image(320, 240, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path, "JPEG", 90);
    return path;
}

// The file names of the photos the album's pages hold, page by page.
QStringList AlbumPhotos(const QString& path)
{
    QStringList names;
    CAlbumFile album;
    // A separate CAlbumFile opened for reading leaves the editor's g_albumFile untouched. The
    // marker text keeps an album that cannot be opened apart from one that merely holds no photos.
    if (!album.Open(path, 0, 1))
        return {QStringLiteral("<no album>")};
    for (int page = 1; page <= album.Header().pageCount; ++page) {
        AlbumPageItems items;
        // A page without readable items is passed over, and so is a frame without a photo below,
        // so the result holds just the filled frames in page and frame order.
        if (!album.ReadPageItems(AlbumKey::PageItemsKey(page), &items, 1))
            continue;
        for (const AlbumFrameItem& frame : std::as_const(items.frames)) {
            AlbumPhotoRecord photo;
            if (album.ReadPhoto(frame.key, &photo))
                names << photo.fileName;
        }
    }
    return names;
}

// Each test gets its own photo, album and work folders, with one project of three photos in the
// archive 書庫. The editor works through globals, so whatever a run leaves in them has to be
// released by ExitAlbumEditor, here in TearDown or between two runs of one test.
class AlbumStartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitGlobalSettings();
        static bool skins = false;
        // The bitmaps are loaded for the first test and kept for the rest of the process.
        if (!skins) {
            LoadSkinBitmaps();
            skins = true;
        }
        g_appIni.PhotoDir = TestSandbox::NewFolder(QStringLiteral("photos"));
        g_appIni.AlbumDir = TestSandbox::NewFolder(QStringLiteral("albums"));
        // The space in the folder name puts a space into the path of each hand-over file too.
        g_strTempDir = TestSandbox::NewFolder(QStringLiteral("work dir"));
        // What an earlier test saved here would otherwise steer the dialogs; the chooser, for one,
        // starts on the archive stored under OpenDlg.
        g_regUser.DeleteKey(QStringLiteral("Default\\AlbumOpen"));
        g_regUser.DeleteKey(QStringLiteral("Default\\OpenDlg"));
        m_project = TestSandbox::MakeProjectFolder(g_appIni.PhotoDir + QStringLiteral("書庫/南川護岸工事/"),
                                                   QStringLiteral("南川護岸工事"));
        ASSERT_FALSE(m_project.isEmpty());
        // The photos are P0000001.JPG to P0000003.JPG with red values 60, 120 and 180, so no two
        // files have the same picture. m_photos[0] is the one numbered 1.
        for (int i = 1; i <= 3; ++i)
            m_photos << WritePhoto(m_project + QStringLiteral("P000000%1.JPG").arg(i), qRgb(60 * i, 90, 200));
    }
    void TearDown() override
    {
        ExitAlbumEditor();
        g_strTempDir.clear();
    }
    // An ASSERT cannot be used in a function that returns a value, so a failed write is recorded
    // by EXPECT and the path is returned regardless.
    QString Handover(const QString& projectFolder, const QStringList& photos)
    {
        QString path;
        EXPECT_EQ(AlbumHandover::Write(g_strTempDir, projectFolder, photos, &path, nullptr),
                  AlbumHandover::WriteResult::Written);
        return path;
    }
    QStringList AlbumFiles() const { return QDir(g_appIni.AlbumDir).entryList(QDir::Files | QDir::Hidden); }

    QString m_project;
    QStringList m_photos;
};

// The static casts rely on Person having matched the class name before it calls the action. These
// three need nothing from a test, so they capture nothing and can be shared.
const auto kCancelOpen = [](QWidget* w) { Click(static_cast<CAlbumOpenDlg*>(w)->m_close); };
const auto kCancelLayout = [](QWidget* w) { Click(static_cast<CAlbumLayoutDlg*>(w)->m_pCancel); };
const auto kCloseWindow = [](QWidget* w) { QTimer::singleShot(0, w, &QWidget::close); };

} // namespace

TEST_F(AlbumStartTest, EachWayInShowsItsFirstWindowAndACancelEndsTheProgramWithoutWriting)
{
    // This file has the hand-over's kind of name, but its single line is a relative folder, which
    // the editor has to refuse.
    const QString unreadable = g_strTempDir + QStringLiteral("~paBROKEN.tmp");
    {
        QFile file(unreadable);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("relative/folder\r\n");
    }
    // The hand-over is written while the project still exists; the last case removes the folder
    // afterwards.
    const QString gone = Handover(m_project, m_photos);
    struct Case
    {
        const char* what;
        // The argument is a function so that its side effect happens when the case's turn comes.
        // That matters for the last case, which deletes the project folder just before the editor
        // starts.
        std::function<QString()> argument;
        QList<Person::Step> steps;
        QStringList seen;
        int messages;
    } const cases[] = {
        {"alone",
         [] { return QString(); },
         {{"CAlbumOpenDlg", kCancelOpen}},
         {QStringLiteral("CAlbumOpenDlg")},
         0},
        {"a path that is not there",
         [] { return QStringLiteral("/nowhere/~pa1.tmp"); },
         {{"CAlbumOpenDlg", kCancelOpen}},
         {QStringLiteral("CAlbumOpenDlg")},
         1},
        {"an unreadable hand-over file",
         [&] { return unreadable; },
         {{"CAlbumOpenDlg", kCancelOpen}},
         {QStringLiteral("CAlbumOpenDlg")},
         1},
        {"a hand-over file whose project is gone",
         [&] {
             QDir(m_project).removeRecursively();
             return gone;
         },
         {{"CAlbumOpenDlg", kCancelOpen}},
         {QStringLiteral("CAlbumOpenDlg")},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString argument = c.argument();
        CMsgRecorder messages;
        Person person(c.steps);
        RunAlbumEditor(argument);
        // The list has to match exactly, so a second window after the cancelled one would show up
        // here as a "?" entry.
        EXPECT_EQ(person.Seen(), c.seen);
        EXPECT_EQ(person.StepsLeft(), 0);
        EXPECT_EQ(messages.Count(), c.messages) << messages.LastText().toStdString();
        EXPECT_FALSE(g_albumFile.IsOpen());
        EXPECT_EQ(AlbumFiles(), QStringList());
        // A refused hand-over file is deleted as well. For the path under /nowhere the check holds
        // from the start, since nothing was there.
        if (!argument.isEmpty())
            EXPECT_FALSE(QFileInfo::exists(argument)); // read, then deleted
    }
}

namespace {

// Waits until the editor has placed its pending photos, then closes it, saving.
void CloseEditorWhenPlaced(QWidget* window, CMsgRecorder* messages, QStringList* pending)
{
    // The pending list is copied out when the editor is first seen, because it is empty by the
    // time the window closes. The caller's variable is written at once and not kept by the timer
    // below.
    auto* editor = static_cast<CAlbumDlg*>(window);
    *pending = editor->m_pending;
    // The editor owns the timer, so it cannot fire with a dead pointer once the window is
    // destroyed.
    auto* wait = new QTimer(editor);
    QObject::connect(wait, &QTimer::timeout, [editor, wait, messages] {
        if (!editor->m_pending.isEmpty())
            return;
        // The timer stops before the close, since the save question could let events through and a
        // further tick would queue a second answer and close again. The answer has to be in place
        // before close() asks for it.
        wait->stop();
        messages->Answer(IDYES); // save the changes
        editor->close();
    });
    wait->start(20);
}

} // namespace

TEST_F(AlbumStartTest, AHandOverFileLeadsThroughTheNewAlbumsPagesToTheEditorWithItsPhotosInOrder)
{
    const QString handover = Handover(m_project, m_photos);
    // The photo is removed after the hand-over was written, so the file still names three photos
    // while two exist. The editor has to drop the missing one and keep the order of the others.
    ASSERT_TRUE(QFile::remove(m_photos[1]));
    CMsgRecorder messages;
    QStringList pending;
    Person person({
        {"CAlbumLayoutDlg",
         [](QWidget* w) {
             auto* page = static_cast<CAlbumLayoutDlg*>(w);
             // The proposed album name is the project's name, taken from the hand-over.
             EXPECT_EQ(page->m_pName->text(), QStringLiteral("南川護岸工事"));
             Click(page->m_pBack);
         }},
        {"CProjectChooserDlg",
         [](QWidget* w) {
             auto* chooser = static_cast<CProjectChooserDlg*>(w);
             // The shelf shows the single project that SetUp made.
             EXPECT_EQ(chooser->m_shelf->GetItemCount(), 1);
             Click(chooser->m_advance);
         }},
        {"CAlbumLayoutDlg",
         [](QWidget* w) {
             auto* page = static_cast<CAlbumLayoutDlg*>(w);
             page->m_pName->setText(QStringLiteral("南川〜台帳"));
             Click(page->m_pNext);
         }},
        // Back from the information page: the settings page again, as it was left.
        {"CAlbumInfoDlg", [](QWidget* w) { Click(static_cast<CAlbumInfoDlg*>(w)->m_back); }},
        {"CAlbumLayoutDlg",
         [](QWidget* w) {
             auto* page = static_cast<CAlbumLayoutDlg*>(w);
             // The field still holds the wave dash as typed; it changes to its CP932 form in the
             // album's file name, which is checked after the run.
             EXPECT_EQ(page->m_pName->text(), QStringLiteral("南川〜台帳"));
             Click(page->m_pNext);
         }},
        {"CAlbumInfoDlg", [](QWidget* w) { Click(static_cast<CAlbumInfoDlg*>(w)->m_ok); }},
        {"CAlbumDlg", [&](QWidget* w) { CloseEditorWhenPlaced(w, &messages, &pending); }},
    });
    // The call returns after the last window has closed, so the checks below see the finished
    // state.
    RunAlbumEditor(handover);
    EXPECT_EQ(person.StepsLeft(), 0) << person.Seen().join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(handover));
    EXPECT_EQ(pending, QStringList({m_photos[0], m_photos[2]}));
    EXPECT_EQ(AlbumFiles(), QStringList({QStringLiteral("南川～台帳.vlb")}));
    EXPECT_EQ(AlbumPhotos(g_appIni.AlbumDir + QStringLiteral("南川～台帳.vlb")),
              QStringList({QStringLiteral("P0000001.JPG"), QStringLiteral("P0000003.JPG")}));
}

TEST_F(AlbumStartTest, AProjectFolderSpelledWithTheInputMethodsWaveDashMakesAnAlbum)
{
    // 〜 U+301C as a Linux input method types it; the hand-over and the album hold CP932, which reads ～.
    const QString name = QStringLiteral("国道123号\u301C橋梁補修工事");
    // The folder on disk is made with U+301C, a character that the hand-over's CP932 text cannot
    // give back unchanged. Reading it has to find the folder under its real spelling.
    const QString folder =
        TestSandbox::MakeProjectFolder(g_appIni.PhotoDir + QStringLiteral("書庫/") + name + '/', name);
    ASSERT_FALSE(folder.isEmpty());
    const QStringList photos = {WritePhoto(folder + QStringLiteral("P0000001.JPG"), qRgb(200, 90, 60)),
                                WritePhoto(folder + QStringLiteral("P0000002.JPG"), qRgb(60, 200, 90))};
    const QString handover = Handover(folder, photos);
    ASSERT_FALSE(handover.isEmpty());
    CMsgRecorder messages;
    QStringList pending;
    Person person({
        {"CAlbumLayoutDlg", [](QWidget* w) { Click(static_cast<CAlbumLayoutDlg*>(w)->m_pNext); }},
        {"CAlbumInfoDlg", [](QWidget* w) { Click(static_cast<CAlbumInfoDlg*>(w)->m_ok); }},
        {"CAlbumDlg", [&](QWidget* w) { CloseEditorWhenPlaced(w, &messages, &pending); }},
    });
    RunAlbumEditor(handover);
    EXPECT_EQ(person.StepsLeft(), 0) << person.Seen().join(' ').toStdString();
    // The paths are compared in their original spelling, so the editor must have gone back to the
    // names on disk and not kept the ～ form from the hand-over.
    EXPECT_EQ(pending, photos);
    // The album's file name is read from the folder instead of being spelled out; this test is
    // about the project and its photos.
    const QStringList albums = AlbumFiles();
    ASSERT_EQ(albums.size(), 1);
    EXPECT_EQ(AlbumPhotos(g_appIni.AlbumDir + albums.first()),
              QStringList({QStringLiteral("P0000001.JPG"), QStringLiteral("P0000002.JPG")}));
    // The album's project, read back from its header, is the folder on disk.
    CAlbumFile album;
    ASSERT_TRUE(album.Open(g_appIni.AlbumDir + albums.first(), 0, 1));
    QString project;
    EXPECT_EQ(ResolveAlbumProject(g_appIni.PhotoDir, album.Header().projectFolder, &project),
              AlbumProjectLink::Inside);
    // The header's spelling has to lead back to the U+301C folder too, and to the same string,
    // trailing slash included.
    EXPECT_EQ(project, folder);
}

TEST_F(AlbumStartTest, CancellingAnyPageOfTheNewAlbumEndsWithNoAlbumAndTheHandOverFileGone)
{
    const auto next = [](QWidget* w) { Click(static_cast<CAlbumLayoutDlg*>(w)->m_pNext); };
    const auto back = [](QWidget* w) { Click(static_cast<CAlbumLayoutDlg*>(w)->m_pBack); };
    const auto cancelChooser = [](QWidget* w) { Click(static_cast<CProjectChooserDlg*>(w)->m_cancel); };
    const auto cancelInfo = [](QWidget* w) { Click(static_cast<CAlbumInfoDlg*>(w)->m_cancel); };
    struct Case
    {
        const char* what;
        QList<Person::Step> steps;
    } const cases[] = {
        {"settings page", {{"CAlbumLayoutDlg", kCancelLayout}}},
        {"chooser after back", {{"CAlbumLayoutDlg", back}, {"CProjectChooserDlg", cancelChooser}}},
        {"information page", {{"CAlbumLayoutDlg", next}, {"CAlbumInfoDlg", cancelInfo}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each run deletes its hand-over file, so every case writes a new one.
        const QString handover = Handover(m_project, m_photos);
        CMsgRecorder messages;
        Person person(c.steps);
        RunAlbumEditor(handover);
        // Equal counts mean that no window followed the cancelled page; together with StepsLeft
        // this also covers the order, as a wrong window would leave its step unused.
        EXPECT_EQ(person.Seen().size(), c.steps.size()) << person.Seen().join(' ').toStdString();
        EXPECT_EQ(person.StepsLeft(), 0);
        EXPECT_FALSE(QFileInfo::exists(handover));
        EXPECT_EQ(AlbumFiles(), QStringList());
        EXPECT_FALSE(g_albumFile.IsOpen());
        EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
        // TearDown runs once, after the last case, so the editor's state is released here before
        // the next run.
        ExitAlbumEditor();
    }
}

TEST_F(AlbumStartTest, AloneTheOpenDialogMakesANewAlbumOrOpensOneForTheEditor)
{
    CMsgRecorder messages;
    {
        // The inner block ends this Person before the second one is made. Two of them polling at
        // once would both act on the same windows.
        Person person({
            {"CAlbumOpenDlg", [](QWidget* w) { Click(static_cast<CAlbumOpenDlg*>(w)->m_new); }},
            {"CProjectChooserDlg", [](QWidget* w) { Click(static_cast<CProjectChooserDlg*>(w)->m_advance); }},
            {"CAlbumLayoutDlg",
             [](QWidget* w) {
                 auto* page = static_cast<CAlbumLayoutDlg*>(w);
                 page->m_pName->setText(QStringLiteral("新しい台帳"));
                 Click(page->m_pNext);
             }},
            {"CAlbumInfoDlg", [](QWidget* w) { Click(static_cast<CAlbumInfoDlg*>(w)->m_ok); }},
            {"CAlbumDlg", kCloseWindow},
        });
        // An empty argument starts the editor with neither an album nor a hand-over, so the open
        // dialog comes first.
        RunAlbumEditor(QString());
        EXPECT_EQ(person.StepsLeft(), 0) << person.Seen().join(' ').toStdString();
    }
    EXPECT_EQ(AlbumFiles(), QStringList({QStringLiteral("新しい台帳.vlb")}));
    ExitAlbumEditor();

    // The album is on the shelf the next time, and opens for the editor with its project.
    Person again({
        {"CAlbumOpenDlg",
         [](QWidget* w) {
             auto* dlg = static_cast<CAlbumOpenDlg*>(w);
             // The album that the first run made is the one entry on the shelf, and it is opened
             // without being selected first.
             EXPECT_EQ(dlg->m_shelf->GetItemCount(), 1);
             Click(dlg->m_open);
         }},
        {"CAlbumDlg",
         [](QWidget* w) {
             // These checks run inside the step, while the editor is on screen with the album and
             // its project loaded, not after it has closed.
             EXPECT_TRUE(g_projectStore.m_bLoaded);
             EXPECT_EQ(g_albumFile.Header().name, QStringLiteral("新しい台帳"));
             kCloseWindow(w);
         }},
    });
    RunAlbumEditor(QString());
    EXPECT_EQ(again.StepsLeft(), 0) << again.Seen().join(' ').toStdString();
    // The recorder spans both runs: closing the editor without a change must not ask about saving.
    EXPECT_EQ(messages.Count(), 0) << messages.LastText().toStdString();
}

TEST_F(AlbumStartTest, AnAlbumFileOnTheCommandLineOpensStraightInTheEditor)
{
    const QString path = g_appIni.AlbumDir + QStringLiteral("既存 の 台帳.vlb");
    {
        CAlbumFile album;
        ASSERT_TRUE(album.Open(path, 1, 0));
        album.EditHeader().name = QStringLiteral("既存 の 台帳");
        // The header holds the project folder relative to the photo folder, with backslashes; this
        // value leads to the project that SetUp made under 書庫.
        album.EditHeader().projectFolder = QStringLiteral("書庫\\南川護岸工事\\");
        album.Close();
    }
    Person person({{"CAlbumDlg", [](QWidget* w) {
                        EXPECT_TRUE(g_projectStore.m_bLoaded);
                        kCloseWindow(w);
                    }}});
    RunAlbumEditor(path);
    EXPECT_EQ(person.Seen(), QStringList({QStringLiteral("CAlbumDlg")}));
    // Unlike a hand-over file, an album given as the argument must survive the run.
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST_F(AlbumStartTest, TheChooserStartsOnTheSavedArchive)
{
    // Together with 書庫 from SetUp there are four archives. "A工区" begins with "A", so a loose match
    // could confuse the two.
    for (const char* archive : {"A", "A工区", "B"})
        ASSERT_TRUE(QDir().mkpath(g_appIni.PhotoDir + QString::fromUtf8(archive)));
    // An exact name wins, so "A" does not end on "A工区", and "a" still finds "A". "A工" matches no
    // whole name and goes to the archive beginning with it. An unknown or empty value falls back
    // to "A".
    struct Case
    {
        QString saved;
        QString chosen;
    } const cases[] = {
        {QStringLiteral("A"), QStringLiteral("A")},       {QStringLiteral("a"), QStringLiteral("A")},
        {QStringLiteral("A工"), QStringLiteral("A工区")}, {QStringLiteral("B"), QStringLiteral("B")},
        {QStringLiteral("無し"), QStringLiteral("A")},    {QString(), QStringLiteral("A")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved.toStdString());
        // The value is stored before the dialog is made, and each case uses a new dialog, so no
        // earlier selection can carry over.
        g_regUser.SetString(QStringLiteral("Default\\OpenDlg"), QStringLiteral("Folder"), c.saved);
        CProjectChooserDlg chooser;
        chooser.OnInitDialog();
        EXPECT_EQ(chooser.SelectedArchive(), c.chosen);
    }
}

TEST_F(AlbumStartTest, ReadingAProjectOpensTheFolderTheShelfListsWhateverItsNameSays)
{
    // The folder is called folder-x while the project inside is named 別名工事. Opening by a path
    // built from the name would miss it.
    const QString renamed = TestSandbox::MakeProjectFolder(
        g_appIni.PhotoDir + QStringLiteral("書庫/folder-x/"), QStringLiteral("別名工事"));
    ASSERT_FALSE(renamed.isEmpty());
    ASSERT_TRUE(QDir().mkpath(g_appIni.PhotoDir + QStringLiteral("空")));
    // Starting on the empty archive lets the first OnAdvance run with nothing to open.
    g_regUser.SetString(QStringLiteral("Default\\OpenDlg"), QStringLiteral("Folder"), QStringLiteral("空"));
    CProjectChooserDlg chooser;
    // The mode has to be set before OnInitDialog, which chooses the title and the button text from
    // it.
    chooser.m_nMode = CProjectChooserDlg::kModeReadProject;
    chooser.OnInitDialog();
    EXPECT_EQ(chooser.windowTitle(), QStringLiteral("工事写真ファイル開く"));
    EXPECT_EQ(chooser.m_advance->text(), QStringLiteral("開く(&O)"));
    CMsgRecorder messages;
    chooser.OnAdvance();
    EXPECT_EQ(messages.LastText(), QStringLiteral("開く工事写真ファイルが存在しません。"));
    EXPECT_FALSE(g_projectStore.m_bLoaded);

    // Changing the current archive refills the shelf, which then lists the project from SetUp and
    // the renamed one, two in all.
    chooser.m_archives->setCurrentItem(
        chooser.m_archives->findItems(QStringLiteral("書庫"), Qt::MatchExactly).first());
    ASSERT_EQ(chooser.m_shelf->GetItemCount(), 2);
    // The entry is looked up by project name, so the test does not depend on the shelf's order.
    // The ASSERT below stops it before -1 could be passed on as a selection.
    int index = -1;
    for (int i = 0; i < 2; ++i) {
        FileImageListItem item;
        chooser.m_shelf->GetItem(i, &item);
        if (item.info.ProjectName == QStringLiteral("別名工事"))
            index = i;
    }
    ASSERT_GE(index, 0);
    chooser.m_shelf->SetCurSel(index, 1);
    chooser.OnAdvance();
    EXPECT_EQ(chooser.result(), 1);
    ASSERT_TRUE(g_projectStore.m_bLoaded);
    // QDir values are compared instead of strings, so a trailing slash makes no difference.
    EXPECT_EQ(QDir(g_projectStore.GetFolder(1)), QDir(renamed));
    EXPECT_EQ(chooser.m_project, QStringLiteral("別名工事"));
    EXPECT_EQ(chooser.m_archive, QStringLiteral("書庫"));
    // A successful opening saves the archive it was made from, replacing the 空 stored at the
    // start, so the next chooser begins there.
    EXPECT_EQ(g_regUser.GetString(QStringLiteral("Default\\OpenDlg"), QStringLiteral("Folder")),
              QStringLiteral("書庫"));
}
