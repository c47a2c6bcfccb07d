// Every command of the main window, as a person reaches it: each item of the three tabs' menus, the
// context menus, the view and bottom-bar pop-ups, the key table and the left pane's buttons, run on a real
// project with a photo chosen. An enabled command must show something (a window, a message, an address
// handed to the desktop) or change something the person can see (list, selection, trees, records, files,
// panes, check marks). A greyed command names its reason below.

#include "commandids.h"
#include "commandwitness.h"
#include "framedown.h"
#include "frametest.h"
#include "leftframe.h"
#include "mainframe.h"
#include "mainmenus.h"
#include "mainwndfixture.h"
#include "photolibtree.h"
#include "photosearchdlg.h"
#include "projectstore.h"
#include "qziconbutton.h"
#include "qzmenubutton.h"
#include "qzoptionbutton.h"
#include "refdrawingview.h"
#include "rightframe.h"
#include "settings.h"
#include "storeedit.h"
#include "zorptovikapp.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QThread>
#include <map>
#include <set>

namespace {

enum class Context
{
    Library,  // the library tab, 工区1 shown, its first photo focused and selected
    Unsorted, // the unsorted tab, a folder of two files shown, the first focused and selected
    Search,   // the search tab with every photo of the project found, the first focused and selected
};
constexpr Context Library = Context::Library;
constexpr Context Unsorted = Context::Unsorted;
constexpr Context SearchTab = Context::Search;
const char* const kContextNames[] = {"Library", "Unsorted", "Search"};

struct CensusCase
{
    Context context;
    int id;
};

// Commands greyed on purpose, with the reason a person reading the README or the design would find.
struct Greyed
{
    Context context;
    int id;
    const char* reason;
};
const Greyed kGreyed[] = {
    {Library, ID_KEY_CTRL_M, "a key of the table that the design gives no command"},
    {Library, ID_KEY_CTRL_N, "a key of the table that the design gives no command"},
    {Library, ID_PHOTO_RENAME, "renaming a search result has no command in the design (F2)"},
    {SearchTab, ID_PHOTO_RENAME, "renaming a search result has no command in the design"},
    {Library, ID_PHOTO_SLIDESHOW_SHOW, "the README: the system makes no slide shows (F10)"},
    {SearchTab, ID_PHOTO_SLIDESHOW_SHOW, "the README: the system makes no slide shows"},
    {Library, ID_PHOTO_SLIDESHOW_MAKE, "the README: the system makes no slide shows (Ctrl+F10)"},
    {SearchTab, ID_PHOTO_SLIDESHOW_MAKE, "the README: the system makes no slide shows"},
    {Library, ID_SEARCH_JUMP, "the jump leads from a search result (Ctrl+J on the other tabs)"},
    {Unsorted, ID_FILE_BACKUP, "a backup copies a library folder: the library tab only"},
    {SearchTab, ID_FILE_BACKUP, "a backup copies a library folder: the library tab only"},
    {SearchTab, ID_VIEW_REMAKE_THUMBNAILS,
     "thumbnails are remade for a folder; search results are no folder"},
    {SearchTab, ID_FOLDER_NEW, "the search tab shows no folder tree to add a folder to"},
    {SearchTab, ID_FOLDER_DELETE, "the search tab shows no folder tree to delete from"},
    {SearchTab, ID_FOLDER_RENAME, "the search tab shows no folder tree to rename in"},
    {SearchTab, ID_PHOTO_MOVE, "a move takes photos from the tab's tree; results are listed from both"},
};

const Greyed* FindGreyed(const CensusCase& c)
{
    for (const Greyed& g : kGreyed)
        if (g.context == c.context && g.id == c.id)
            return &g;
    return nullptr;
}

void AddMenuCommands(const QWidget* menu, Context context, std::set<std::pair<int, int>>* out)
{
    for (QAction* action : menu->actions()) {
        if (action->menu())
            AddMenuCommands(action->menu(), context, out);
        else if (!action->isSeparator() && action->data().toInt() != 0)
            out->insert({int(context), action->data().toInt()});
    }
}

// Every command a person can reach, with the tab it is reached on.
std::vector<CensusCase> CensusCases()
{
    std::set<std::pair<int, int>> found;
    const struct
    {
        int menu;
        Context context;
    } bars[] = {{MainMenu::Library, Library}, {MainMenu::Unsorted, Unsorted}, {MainMenu::Search, SearchTab}};
    for (const auto& b : bars) {
        QMenuBar bar;
        BuildMainMenu(&bar, b.menu);
        AddMenuCommands(&bar, b.context, &found);
    }
    // The context menu's sub-menus: unsorted tree, library tree, drawings, unsorted list, library list,
    // search list.
    const Context contextSubs[] = {Unsorted, Library, Library, Unsorted, Library, SearchTab};
    {
        std::unique_ptr<QMenu> context(BuildPopupMenu(MainMenu::Context, nullptr));
        const QList<QAction*> subs = context->actions();
        for (qsizetype i = 0; i < subs.size() && i < qsizetype(std::size(contextSubs)); ++i)
            AddMenuCommands(subs.at(i)->menu(), contextSubs[i], &found);
    }
    for (const auto& [menu, context] :
         {std::pair{MainMenu::Bar, Library}, std::pair{MainMenu::ViewLibrary, Library},
          std::pair{MainMenu::ViewOther, Unsorted}}) {
        std::unique_ptr<QMenu> popup(BuildPopupMenu(menu, nullptr));
        AddMenuCommands(popup.get(), context, &found);
    }
    for (int id : AcceleratorCommands())
        found.insert({int(Library), id});
    // The folder-order buttons of the left pane, and the bin's own item of the tree menus.
    for (int id :
         {ID_FOLDER_MOVE_PREV, ID_FOLDER_MOVE_NEXT, ID_FOLDER_MOVE_PREV_LEVEL, ID_FOLDER_MOVE_NEXT_LEVEL})
        found.insert({int(Library), id});
    found.insert({int(Library), ID_FOLDER_EMPTY_BIN});
    found.insert({int(Unsorted), ID_FOLDER_EMPTY_BIN});
    std::vector<CensusCase> cases;
    for (const auto& [context, id] : found)
        cases.push_back({Context(context), id});
    return cases;
}

// The commands of a group where one is always checked: the checked one is run after another.
int OtherOfGroup(int id)
{
    const std::pair<int, int> groups[] = {{ID_VIEW_PHOTO_ONLY, ID_VIEW_DETAILS},
                                          {ID_SIZE_SMALLEST, ID_SIZE_LARGEST},
                                          {ID_SORT_TITLE, ID_SORT_DATE}};
    for (const auto& [first, last] : groups)
        if (id >= first && id <= last)
            return id == first ? first + 1 : first;
    if (id == ID_SORT_REGISTRATION)
        return ID_SORT_FILE_SIZE;
    return 0;
}

// The main window on a project of five photos in three folders and an unsorted folder of two files.
class CensusFrame : public FrameTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(OpenFrame(QStringLiteral("点検工事"), {{"工区1/", "写真一", "", 160, 120},
                                                                       {"工区1/", "写真二", "", 160, 120},
                                                                       {"工区1/", "写真三", "", 120, 160},
                                                                       {"工区1/a/", "写真四", "", 160, 120},
                                                                       {"工区2/", "写真五", "", 160, 120}}));
        m_unsorted = QStringLiteral("点検%1/").arg(m_number);
        for (const char* name : {"a.jpg", "b.jpg"})
            MainWndFixture::WriteJpeg(g_appIni.UnsortedDir + m_unsorted, QString::fromLatin1(name), 120, 90);
        m_frame->m_pLeftFrame->FillTrees();
        // The album programs are stand-ins that leave a mark, so no real window opens.
        m_programs = TestSandbox::NewFolder(QStringLiteral("programs"));
        for (const char* name : {"TovikAlbum", "Pagewalk"}) {
            const QString path = m_programs + QString::fromLatin1(name);
            QFile script(path);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(QStringLiteral("#!/bin/sh\ntouch '%1.started'\n").arg(path).toUtf8());
            script.close();
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        m_frame->m_pFrameDown->m_programDir = m_programs;
        // The program gives the frame its version window as it starts.
        m_frame->RegisterCommand(ID_APP_ABOUT, [this] { m_app.OnAppAbout(); });
    }

    void Choose(int position)
    {
        List().SelectAll(0, 0);
        List().SetCurSel(List().GetItemAtPos(position), 1);
        QApplication::processEvents();
    }

    void EnterContext(Context context)
    {
        if (context == Unsorted) {
            SelectFolder(1, m_unsorted);
        } else {
            SelectFolder(0, QStringLiteral("工区1/"));
        }
        if (context == SearchTab) {
            CMsgRecorder person;
            ASSERT_TRUE(RunWithDialog<CPhotoSearchDlg>(ID_PHOTO_SEARCH, [](CPhotoSearchDlg* dlg) {
                dlg->m_combos[PhotoSearchConditions::Title]->setEditText(QStringLiteral("写真"));
                dlg->m_partial[PhotoSearchConditions::Title]->SetCheck(1);
                dlg->done(dlg->OnSearch() ? IDOK : IDCANCEL);
            }));
            ASSERT_EQ(m_frame->GetCurTab(), 2);
        }
        ASSERT_GE(List().GetItemCount(), 2);
        Choose(0);
    }

    CZorpTovikApp m_app;
    QString m_unsorted;
    QString m_programs;
};

class CommandCensus : public CensusFrame, public ::testing::WithParamInterface<CensusCase>
{
protected:
    // What a command needs beyond the context to show its effect.
    void Prepare(const CensusCase& c)
    {
        const QString shown =
            c.context == Unsorted ? g_appIni.UnsortedDir + m_unsorted : m_project + QStringLiteral("工区1/");
        if (const int other = OtherOfGroup(c.id); other && m_frame->IsCommandChecked(c.id))
            m_frame->OnCommand(other);
        switch (c.id) {
        case ID_PHOTO_MOVE_UP:
            Choose(1);
            break;
        case ID_PHOTO_UNSUBMIT:
        case ID_PHOTO_REPRESENTATIVE_CANCEL: {
            const int row = List().Item(List().CurrentItem()).userValue;
            ASSERT_GE(row, 0);
            EditPhoto(m_store, row, [&](_PHOTODATA& p) { p.Submit = 1; });
            EditPhoto(m_store, row, [&](_PHOTODATA& p) { p.Representative = 1; });
            m_store.SavePhoto(&m_store.Photos()[row]);
            break;
        }
        case ID_VIEW_REFRESH:
            QDir().mkpath((c.context == Unsorted ? g_appIni.UnsortedDir : m_project) +
                          QStringLiteral("新工区/"));
            break;
        case ID_VIEW_REMAKE_THUMBNAILS: {
            QFile cache(shown + QStringLiteral("zorpmage.tmb"));
            ASSERT_TRUE(cache.open(QIODevice::WriteOnly));
            cache.write("stale");
            break;
        }
        case ID_FOLDER_MOVE_PREV:
            SelectFolder(0, QStringLiteral("工区2/"));
            break;
        case ID_FOLDER_MOVE_PREV_LEVEL:
            SelectFolder(0, QStringLiteral("工区1/a/"));
            break;
        case ID_FOLDER_EMPTY_BIN:
            SelectFolder(c.context == Unsorted ? 1 : 0, QStringLiteral("ごみ箱/"));
            break;
        case ID_TOOL_ALBUM_EDIT:
        case ID_TOOL_ALBUM_VIEWER:
            m_waitFor = m_programs + (c.id == ID_TOOL_ALBUM_EDIT ? "TovikAlbum" : "Pagewalk") + ".started";
            break;
        default:
            break;
        }
    }

    // Everything of the window a person can see, one fact a line.
    QStringList Facts()
    {
        // A program started beside this one leaves its mark a moment later.
        for (int i = 0; m_commandRan && !m_waitFor.isEmpty() && i < 500 && !QFileInfo::exists(m_waitFor); ++i)
            QThread::msleep(10);
        QStringList facts;
        CMainFrame& frame = *m_frame;
        facts << QStringLiteral("window shown %1 title %2").arg(frame.isVisible()).arg(frame.windowTitle())
              << QStringLiteral("tab %1 menu %2").arg(frame.GetCurTab()).arg(frame.CurrentMenu());
        QZImageList& list = List();
        facts << QStringLiteral("list %1 focus %2 cell %3x%4 height %5")
                     .arg(list.GetItemCount())
                     .arg(list.CurrentItem())
                     .arg(list.CellSize().width())
                     .arg(list.CellSize().height())
                     .arg(list.height());
        for (int i = 0; i < list.GetItemCount(); ++i) {
            const QZImageListItem& item = list.Item(list.GetItemAtPos(i));
            facts << QStringLiteral("item %1 %2 selected %3").arg(i).arg(item.path).arg(item.selected);
        }
        std::function<void(const QWidget*)> checks = [&](const QWidget* menu) {
            for (QAction* action : menu->actions()) {
                if (action->menu())
                    checks(action->menu());
                else if (action->isChecked())
                    facts << QStringLiteral("checked %1").arg(action->data().toInt());
            }
        };
        checks(frame.menuBar());
        for (int tab : {0, 1}) {
            CPhotoLibTree& tree = Tree(tab);
            QString current;
            if (tree.currentItem())
                tree.GetSelectedPath(&current, 0);
            facts << QStringLiteral("tree %1 current %2").arg(tab).arg(current);
            int n = 0;
            std::function<void(QTreeWidgetItem*)> walk = [&](QTreeWidgetItem* item) {
                int subtree = -1;
                const int own = tree.GetPhotoCounts(item, &subtree);
                facts << QStringLiteral("tree %1 #%2 %3 (%4/%5)")
                             .arg(tab)
                             .arg(n++)
                             .arg(tree.ItemPath(item, 0))
                             .arg(own)
                             .arg(subtree);
                for (int i = 0; i < item->childCount(); ++i)
                    walk(item->child(i));
            };
            if (tree.RootItem())
                walk(tree.RootItem());
        }
        for (int row = 0; row < m_store.GetPhotoCount(); ++row) {
            const _PHOTODATA& p = m_store.Photos().at(row);
            facts << QStringLiteral("row %1 %2 %3 %4 %5 %6 %7 %8x%9 %10")
                         .arg(row)
                         .arg(p.FileName, p.Title, p.Category)
                         .arg(p.Submit)
                         .arg(p.Representative)
                         .arg(p.sortNo)
                         .arg(p.Width)
                         .arg(p.Height)
                         .arg(p.filesize);
        }
        // Files of the project, the unsorted area and the user's data (not the loader's own caches,
        // which it writes when it likes; a cache made stale by the test is named).
        for (const QString& root : {m_project, g_appIni.UnsortedDir,
                                    QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + QLatin1Char('/')}) {
            QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo file(it.next());
                if (file.fileName().endsWith(QLatin1String(".tmb"), Qt::CaseInsensitive)) {
                    QFile cache(file.filePath());
                    if (cache.open(QIODevice::ReadOnly) && cache.read(5) == "stale")
                        facts << QStringLiteral("stale cache %1").arg(file.filePath());
                    continue;
                }
                facts << QStringLiteral("file %1 %2 %3")
                             .arg(file.filePath())
                             .arg(file.size())
                             .arg(file.lastModified().toMSecsSinceEpoch());
            }
        }
        // Panes and areas of the window that show or hide.
        std::map<QString, int> shown;
        for (const QWidget* widget : frame.findChildren<QWidget*>())
            if (widget->isVisible())
                ++shown[QString::fromLatin1(widget->metaObject()->className())];
        for (const auto& [name, count] : shown)
            facts << QStringLiteral("shown %1 x%2").arg(name).arg(count);
        if (QFileInfo::exists(m_waitFor))
            facts << QStringLiteral("started %1").arg(m_waitFor);
        return facts;
    }

    QString m_waitFor;
    bool m_commandRan = false;
};

TEST_P(CommandCensus, AnEnabledCommandShowsOrChangesSomething)
{
    const CensusCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(EnterContext(c.context));
    ASSERT_NO_FATAL_FAILURE(Prepare(c));
    const Greyed* greyed = FindGreyed(c);
    if (!m_frame->IsCommandEnabled(c.id)) {
        EXPECT_NE(greyed, nullptr) << "command " << c.id << " is greyed without a reason in the table";
        return;
    }
    ASSERT_EQ(greyed, nullptr) << "command " << c.id << " is listed as greyed (" << greyed->reason
                               << ") but is enabled";
    CCommandWitness witness([this] { return Facts(); });
    const QStringList effect = witness.Run([&] {
        m_frame->OnCommand(c.id);
        m_commandRan = true;
    });
    EXPECT_FALSE(effect.isEmpty()) << "command " << c.id << " on the " << kContextNames[int(c.context)]
                                   << " tab is enabled and does nothing";
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandCensus, ::testing::ValuesIn(CensusCases()),
                         [](const ::testing::TestParamInfo<CensusCase>& info) {
                             return std::string(kContextNames[int(info.param.context)]) + "_" +
                                    std::to_string(info.param.id);
                         });

// The right pane's icon buttons, each clicked on every tab where it shows and is enabled (a button is greyed
// or hidden with its command): each must show or change something.
class PaneButtonCensus : public CommandCensus
{
};

// The command each button of the pane stands for, in the pane's order.
constexpr int kPaneButtonCommands[] = {ID_VIEW_PHOTO_INFO,    ID_VIEW_REF_DRAWINGS, ID_PHOTO_ROTATE_LEFT,
                                       ID_PHOTO_ROTATE_RIGHT, ID_PHOTO_MOVE_UP,     ID_PHOTO_MOVE_DOWN};

std::vector<CensusCase> PaneButtonCases()
{
    std::vector<CensusCase> cases;
    for (Context context : {Library, Unsorted, SearchTab})
        for (int place = 0; place < int(std::size(kPaneButtonCommands)); ++place)
            cases.push_back({context, place});
    return cases;
}

TEST_P(PaneButtonCensus, AShownButtonShowsOrChangesSomething)
{
    const CensusCase c = GetParam(); // id: the button's place in the pane
    ASSERT_NO_FATAL_FAILURE(EnterContext(c.context));
    ASSERT_NO_FATAL_FAILURE(Prepare({c.context, kPaneButtonCommands[c.id]}));
    QZIconButton* button = m_frame->m_pRightFrame->m_buttons.at(size_t(c.id));
    if (!button->isVisible() || !button->isEnabled())
        return;
    CCommandWitness witness([this] { return Facts(); });
    const QStringList effect = witness.Run([&] {
        button->click();
        m_commandRan = true;
    });
    EXPECT_FALSE(effect.isEmpty()) << button->toolTip().toStdString() << " on the "
                                   << kContextNames[int(c.context)] << " tab does nothing";
}

INSTANTIATE_TEST_SUITE_P(PaneButtons, PaneButtonCensus, ::testing::ValuesIn(PaneButtonCases()),
                         [](const ::testing::TestParamInfo<CensusCase>& info) {
                             return std::string(kContextNames[int(info.param.context)]) + "_" +
                                    std::to_string(info.param.id);
                         });

// The drawing pane beside the list, opened on the library tab's chosen photo: its import drop-down, its close
// button and its right-click menu must each show or change something. A case's id is the way's place: the
// drop-down's items, then the close button, then the items of the right-click menu.
class DrawingPaneCensus : public CommandCensus
{
};

// The commands of a menu and its sub-menus, in order.
QList<int> MenuCommands(const QWidget* menu)
{
    QList<int> ids;
    for (QAction* action : menu->actions()) {
        if (action->menu())
            ids << MenuCommands(action->menu());
        else if (!action->isSeparator())
            ids << action->data().toInt();
    }
    return ids;
}

// The drawing pane's right-click menu: the third of the context menus.
QList<int> DrawingMenuCommands()
{
    std::unique_ptr<QMenu> context(BuildPopupMenu(MainMenu::Context, nullptr));
    return MenuCommands(context->actions().at(2)->menu());
}

constexpr int kDrawingImports = 3; // the import drop-down's items

std::vector<CensusCase> DrawingPaneCases()
{
    std::vector<CensusCase> cases;
    const int ways = kDrawingImports + 1 + int(DrawingMenuCommands().size());
    for (int place = 0; place < ways; ++place)
        cases.push_back({Library, place});
    return cases;
}

TEST_P(DrawingPaneCensus, EachWayShowsOrChangesSomething)
{
    const int place = GetParam().id;
    ASSERT_NO_FATAL_FAILURE(EnterContext(Library));
    CRefDrawingView* pane = m_frame->m_pRefView;
    m_frame->OnCommand(ID_VIEW_REF_DRAWINGS);
    QApplication::processEvents();
    ASSERT_TRUE(pane->isVisible());
    std::function<void()> way;
    QString name;
    if (place < kDrawingImports) {
        const int id = MenuCommands(pane->m_wndImport->m_pMenu).value(place);
        name = QStringLiteral("import drop-down %1").arg(id);
        way = [pane, id] {
            QTest::mousePress(pane->m_wndImport, Qt::LeftButton, {}, QPoint(10, 10));
            pane->m_wndImport->m_pMenu->hide();
            if (QAction* action = FindCommand(pane->m_wndImport->m_pMenu, id))
                action->trigger();
            QTest::mouseRelease(pane->m_wndImport, Qt::LeftButton, {}, QPoint(10, 10));
        };
    } else if (place == kDrawingImports) {
        name = QStringLiteral("close button");
        way = [pane] { pane->m_wndClose->click(); };
    } else {
        const int id = DrawingMenuCommands().value(place - kDrawingImports - 1);
        if (!m_frame->IsCommandEnabled(id))
            return;
        name = QStringLiteral("right-click menu %1").arg(id);
        way = [pane, id] {
            QWidget* list = pane->m_wndList.viewport();
            QTest::mouseClick(list, Qt::RightButton, {}, list->rect().center());
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            menu->hide();
            if (QAction* action = FindCommand(menu, id); action && action->isEnabled())
                action->trigger();
        };
    }
    CCommandWitness witness([this] { return Facts(); });
    const QStringList effect = witness.Run(way);
    EXPECT_FALSE(effect.isEmpty()) << "the drawing pane's " << name.toStdString() << " does nothing";
}

INSTANTIATE_TEST_SUITE_P(DrawingPane, DrawingPaneCensus, ::testing::ValuesIn(DrawingPaneCases()),
                         [](const ::testing::TestParamInfo<CensusCase>& info) {
                             return "Way" + std::to_string(info.param.id);
                         });

// The table of greyed commands names only commands that a person can reach.
TEST(CommandCensusTable, EveryGreyedCommandIsReachable)
{
    const std::vector<CensusCase> cases = CensusCases();
    for (const Greyed& g : kGreyed) {
        const bool reachable = std::any_of(cases.begin(), cases.end(), [&](const CensusCase& c) {
            return c.context == g.context && c.id == g.id;
        });
        EXPECT_TRUE(reachable) << g.id << " " << g.reason;
    }
}

// Every way in to a command as a person uses it on a tab (the menu bar, the right-click menus of the list and
// of the tree, the bottom bar's pop-ups, the list's view drop-downs, the left pane's and the bottom bar's
// buttons, and every key of the key table pressed on the list) hands the frame the command its item, button
// or key names, once. The census above shows that the command then does something.
class WaysIn : public CensusFrame, public ::testing::WithParamInterface<Context>
{
protected:
    struct Way
    {
        QString name;
        int id; // the command expected, 0 for a button that names its command itself
        std::function<void()> run;
        QString mark; // the bottom bar starts an album program itself: the stand-in's mark
    };

    // From here on each enabled command only notes that it arrived.
    void RecordCommands()
    {
        std::set<int> ids;
        for (const CensusCase& c : CensusCases())
            ids.insert(c.id);
        for (int id : ids)
            if (m_frame->IsCommandEnabled(id))
                m_frame->RegisterCommand(id, [this, id] { m_reached << id; });
    }

    QList<int> Reached(const Way& way)
    {
        m_reached.clear();
        way.run();
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QApplication::processEvents();
        }
        if (auto* popup = QApplication::activePopupWidget())
            popup->hide();
        return m_reached;
    }

    // A menu that is open, chosen from as a person does: it closes, then its item runs.
    static void Choose(QMenu* menu, int id)
    {
        if (!menu || !menu->isVisible())
            return;
        menu->hide();
        if (QAction* action = FindCommand(menu, id); action && action->isEnabled())
            action->trigger();
    }

    // The enabled commands of a menu, each with the way that reaches it.
    void AddMenu(const QWidget* menu, const QString& name, const std::function<void(int)>& choose)
    {
        for (QAction* action : menu->actions()) {
            if (action->menu()) {
                AddMenu(action->menu(), name, choose);
                continue;
            }
            const int id = action->data().toInt();
            if (action->isSeparator() || !m_frame->IsCommandEnabled(id))
                continue;
            m_ways << Way{QStringLiteral("%1 %2 %3").arg(name).arg(id).arg(action->text()), id,
                          [choose, id] { choose(id); }};
        }
    }

    void CollectWays(Context context)
    {
        CMainFrame& frame = *m_frame;
        AddMenu(frame.menuBar(), QStringLiteral("menu"), [&frame](int id) {
            if (QAction* action = FindCommand(frame.menuBar(), id))
                action->trigger();
        });
        // The list's menu, opened with the right button on the chosen photo.
        const int listMenu = context == Library ? 4 : context == Unsorted ? 3 : 5;
        AddMenu(frame.ContextMenu(listMenu), QStringLiteral("list menu"), [this](int id) {
            QRect cell;
            if (!List().GetItemRect(List().CurrentItem(), &cell))
                return;
            QTest::mousePress(List().viewport(), Qt::RightButton, {}, cell.center());
            QTest::mouseRelease(List().viewport(), Qt::RightButton, {}, cell.center());
            QApplication::processEvents();
            Choose(qobject_cast<QMenu*>(QApplication::activePopupWidget()), id);
        });
        // The tree's menu, opened on its chosen folder.
        if (context != SearchTab) {
            const int tab = context == Library ? 0 : 1;
            AddMenu(frame.ContextMenu(tab == 0 ? 1 : 0), QStringLiteral("tree menu"), [this, tab](int id) {
                CPhotoLibTree& tree = Tree(tab);
                const QPoint at = tree.visualItemRect(tree.currentItem()).center();
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, tree.viewport()->mapToGlobal(at));
                QApplication::sendEvent(tree.viewport(), &event);
                Choose(qobject_cast<QMenu*>(QApplication::activePopupWidget()), id);
            });
        }
        // A double click on the chosen photo opens it in the viewer; Delete in the tree deletes the folder.
        m_ways << Way{QStringLiteral("double click on the list"), ID_PHOTO_VIEWER, [this] {
                          QRect cell;
                          if (List().GetItemRect(List().CurrentItem(), &cell))
                              QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, cell.center());
                      }};
        if (context != SearchTab && frame.IsCommandEnabled(ID_FOLDER_DELETE)) {
            const int tab = context == Library ? 0 : 1;
            m_ways << Way{QStringLiteral("key Del in the tree"), ID_FOLDER_DELETE, [this, tab] {
                              FocusOn(&Tree(tab));
                              QTest::keyClick(&Tree(tab), Qt::Key_Delete);
                          }};
        }
        // Drop-downs: the bottom bar's pop-ups and the list's display form and order.
        QList<QZMenuButton*> dropDowns = frame.m_pFrameDown->findChildren<QZMenuButton*>();
        dropDowns << frame.m_pRightFrame->m_wndDisplay << frame.m_pRightFrame->m_wndOrder;
        for (QZMenuButton* button : dropDowns) {
            if (!button->isVisible() || !button->isEnabled() || !button->m_pMenu)
                continue;
            AddMenu(button->m_pMenu, QStringLiteral("drop-down %1").arg(button->text()), [button](int id) {
                QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
                Choose(button->m_pMenu, id);
                QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
            });
        }
        for (Way& way : m_ways)
            if (way.name.startsWith(QLatin1String("drop-down")) &&
                (way.id == ID_TOOL_ALBUM_EDIT || way.id == ID_TOOL_ALBUM_VIEWER)) {
                way.mark =
                    m_programs + (way.id == ID_TOOL_ALBUM_EDIT ? "TovikAlbum" : "Pagewalk") + ".started";
                way.id = 0;
            }
        // Buttons of the left pane and the bottom bar.
        QList<QZButton*> buttons = frame.m_pFrameDown->findChildren<QZButton*>();
        for (QZIconButton* button : frame.m_pLeftFrame->m_buttons)
            buttons << button;
        for (QZButton* button : buttons) {
            if (!button || qobject_cast<QZMenuButton*>(button) || !button->isVisible() ||
                !button->isEnabled())
                continue;
            m_ways << Way{QStringLiteral("button %1")
                              .arg(button->toolTip().isEmpty() ? button->text() : button->toolTip()),
                          0, [button] { button->click(); }};
        }
        // Every key of the table, found by trying the keys of a keyboard with each modifier.
        QList<int> keys{Qt::Key_Delete,   Qt::Key_Insert, Qt::Key_Return, Qt::Key_Backspace, Qt::Key_PageUp,
                        Qt::Key_PageDown, Qt::Key_Home,   Qt::Key_End,    Qt::Key_Space,     Qt::Key_Tab};
        for (int key = Qt::Key_A; key <= Qt::Key_Z; ++key)
            keys << key;
        for (int key = Qt::Key_0; key <= Qt::Key_9; ++key)
            keys << key;
        for (int key = Qt::Key_F1; key <= Qt::Key_F12; ++key)
            keys << key;
        const Qt::KeyboardModifiers modifiers[] = {Qt::NoModifier,
                                                   Qt::ControlModifier,
                                                   Qt::ShiftModifier,
                                                   Qt::AltModifier,
                                                   Qt::ControlModifier | Qt::ShiftModifier,
                                                   Qt::KeypadModifier};
        for (int key : keys)
            for (const Qt::KeyboardModifiers mods : modifiers) {
                const QKeyCombination combination(mods, Qt::Key(key));
                const int id = AcceleratorCommand(combination);
                if (!id || !frame.IsCommandEnabled(id))
                    continue;
                m_ways << Way{QStringLiteral("key %1").arg(QKeySequence(combination).toString()), id,
                              [this, combination] {
                                  FocusOn(&List());
                                  QTest::keyClick(&List(), combination.key(),
                                                  combination.keyboardModifiers());
                              }};
            }
    }

    QList<Way> m_ways;
    QList<int> m_reached;
};

TEST_P(WaysIn, EachWayInHandsTheFrameItsCommand)
{
    const Context context = GetParam();
    m_frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_frame.get()));
    ASSERT_NO_FATAL_FAILURE(EnterContext(context));
    CollectWays(context);
    ASSERT_GT(m_ways.size(), 40);
    RecordCommands();
    for (const Way& way : m_ways) {
        const QList<int> reached = Reached(way);
        if (!way.mark.isEmpty()) {
            for (int i = 0; i < 500 && !QFileInfo::exists(way.mark); ++i)
                QThread::msleep(10);
            EXPECT_TRUE(reached.isEmpty() && QFileInfo::exists(way.mark)) << way.name.toStdString();
        } else if (way.id)
            EXPECT_EQ(reached, QList<int>{way.id}) << way.name.toStdString();
        else
            EXPECT_EQ(reached.size(), 1) << way.name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Tabs, WaysIn, ::testing::Values(Library, Unsorted, SearchTab),
                         [](const ::testing::TestParamInfo<Context>& info) {
                             return std::string(kContextNames[int(info.param)]);
                         });

} // namespace
