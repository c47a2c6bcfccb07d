// Every command of the album editor's window as a person reaches it (menu items, buttons, keys pressed on the
// page, the keypad's zoom keys, the page slider's keys, the page menu by a right-click, the side panes'
// buttons, and the command without a button that writes a layout), each run on a fresh three-page album
// showing its second page with a photo chosen and a project's photo chosen in the photo pane: an enabled
// command must show something or change what the window shows or what the album file holds.

#include "albumcommandids.h"
#include "albumdlg.h"
#include "albumeditortest.h"
#include "albumfigurepane.h"
#include "albumfile.h"
#include "albumlayout.h"
#include "albumphotopane.h"
#include "commandwitness.h"
#include "mainwndfixture.h"
#include "paintalbum.h"
#include "photoimagelist.h"
#include "photolibtree.h"
#include "projectstore.h"
#include "sandbox.h"
#include "settings.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QRadioButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>
#include <map>

namespace {

const char* const kCensusLayout = "[layout]\r\n"
                                  "Name=CensusLayout\r\n"
                                  "Count=2\r\n"
                                  "Point1=30,40, 330,40, 330,265, 30,265\r\n"
                                  "Point2=30,300, 330,300, 330,525, 30,525\r\n"
                                  "FramePoint1=350,40, 550,40, 550,265, 350,265\r\n";

class AlbumEditorCensus : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitGlobalSettings();
        ASSERT_TRUE(AlbumEditorTest::WriteUserLayout(QStringLiteral("layout41.ini"), kCensusLayout));
    }

    // A project whose photos the photo pane lists, one of them with a reference drawing.
    void SetUp() override
    {
        static int projects = 0;
        const QString project =
            MainWndFixture::MakeProject(QStringLiteral("点検工事census%1").arg(++projects));
        ASSERT_FALSE(project.isEmpty());
        ASSERT_TRUE(g_projectStore.Open(project, 1, 0));
        const QList<int> rows =
            MainWndFixture::AddPhotos(g_projectStore, {{"工区1", "床掘り状況", "施工状況写真", 400, 300},
                                                       {"工区1", "基礎砕石", "", 300, 400}});
        const QString drawing = MainWndFixture::WriteJpeg(TestSandbox::NewFolder(QStringLiteral("censusref")),
                                                          QStringLiteral("図.jpg"), 300, 200);
        _PHOTOADD ref;
        ASSERT_GE(g_projectStore.AddReference(drawing, QStringLiteral("工区1"), rows.at(0), &ref), 0);
    }

    // A new album of three pages, each with two photos, showing page 2 with a photo chosen.
    void OpenAlbum()
    {
        m_dlg.reset();
        if (g_albumFile.IsOpen())
            g_albumFile.Close();
        m_folder = TestSandbox::NewFolder(QStringLiteral("census"));
        ASSERT_TRUE(g_albumFile.Open(m_folder + QStringLiteral("点検.vlb"), 1, 0));
        AlbumEditorTest::SetNewAlbumHeader(QStringLiteral("点検"), QStringLiteral("CensusLayout"), 320);
        m_dlg = AlbumEditorTest::OpenEditor();
        m_dlg->show();
        for (int page = 1; page <= 3; ++page) {
            if (page > 1)
                m_dlg->OnCommand(AlbumCmd::AppendPage);
            for (int photo = 0; photo < 2; ++photo) {
                QImage image(200, 150, QImage::Format_RGB32);
                image.fill(QColor::fromHsv((page * 70 + photo * 30) % 360, 120, 230));
                const QString path = m_folder + QStringLiteral("p%1_%2.jpg").arg(page).arg(photo);
                image.save(path, "JPEG", 90);
                ASSERT_GE(m_dlg->AddPhoto(path, 0), 0);
            }
        }
        m_dlg->OnCommand(AlbumCmd::PrevPage);
        ASSERT_EQ(m_dlg->CurrentPage(), 2);
        CPaintAlbum* canvas = m_dlg->Canvas();
        canvas->m_nSelected = -1;
        // A photo between others, so that it can go to the front and to the back.
        for (size_t i = 1; i + 1 < canvas->m_objects.size(); ++i)
            if (canvas->m_objects[i].nKind == PaintObject::kindImage) {
                canvas->m_nSelected = int(i);
                break;
            }
        ASSERT_GE(canvas->m_nSelected, 0);
        // A photo of the project chosen in the photo pane, a figure in the figure pane.
        CAlbumPhotoPane* photos = m_dlg->PhotoPane();
        photos->Tree()->setCurrentItem(
            photos->Tree()->FindItemByPath(photos->Tree()->RootItem(), QStringLiteral("工区1/")));
        ASSERT_EQ(photos->PhotoList()->GetItemCount(), 2);
        photos->PhotoList()->SetCurSel(0, 1);
        ASSERT_GT(m_dlg->FigurePane()->List()->GetItemCount(), 0);
        m_dlg->FigurePane()->List()->SetCurSel(0, 1);
        QApplication::processEvents();
    }

    QStringList Facts() const
    {
        QStringList facts;
        facts << QStringLiteral("shown %1 title %2").arg(m_dlg->isVisible()).arg(m_dlg->windowTitle())
              << QStringLiteral("page %1 of %2 label %3")
                     .arg(m_dlg->CurrentPage())
                     .arg(g_albumFile.Header().pageCount)
                     .arg(m_dlg->PageLabel());
        const CPaintAlbum* canvas = m_dlg->Canvas();
        facts << QStringLiteral("zoom %1 selected %2").arg(canvas->m_nZoom).arg(canvas->m_nSelected);
        for (size_t i = 0; i < canvas->m_objects.size(); ++i) {
            const PaintObject& obj = canvas->m_objects[i];
            facts << QStringLiteral("object %1 kind %2 tag %3 at %4,%5 picture %6x%7 text %8")
                         .arg(i)
                         .arg(obj.nKind)
                         .arg(obj.nTag)
                         .arg(obj.rc.left)
                         .arg(obj.rc.top)
                         .arg(obj.pOriginal.Width())
                         .arg(obj.pOriginal.Height())
                         .arg(obj.szText);
        }
        // Panes and lists that show or hide, and the text pane's style toggles.
        std::map<QString, int> shown;
        for (const QWidget* widget : m_dlg->findChildren<QWidget*>())
            if (widget->isVisible())
                ++shown[QString::fromLatin1(widget->metaObject()->className())];
        for (const auto& [name, count] : shown)
            facts << QStringLiteral("shown %1 x%2").arg(name).arg(count);
        for (const QAbstractButton* button : m_dlg->findChildren<QAbstractButton*>())
            if (button->isCheckable())
                facts << QStringLiteral("button %1 %2 checked %3")
                             .arg(button->objectName(), button->text())
                             .arg(button->isChecked());
        for (const QString& root : {m_folder, AlbumLayout::UserFolder()}) {
            QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo file(it.next());
                facts << QStringLiteral("file %1 %2 %3")
                             .arg(file.filePath())
                             .arg(file.size())
                             .arg(file.lastModified().toMSecsSinceEpoch());
            }
        }
        return facts;
    }

    void TearDown() override
    {
        m_dlg.reset();
        if (g_albumFile.IsOpen())
            g_albumFile.Close();
        g_projectStore.Close();
    }

    QString m_folder;
    std::unique_ptr<CAlbumDlg> m_dlg;
};

// Every menu item, button and key of the window, and the command without a button; each acts on the
// window open when it runs.
QList<CommandTrigger> TriggersOf(CAlbumDlg* dlg, const std::unique_ptr<CAlbumDlg>* open)
{
    QList<CommandTrigger> triggers;
    std::function<void(const QWidget*)> addMenu = [&](const QWidget* menu) {
        for (QAction* action : menu->actions()) {
            if (action->menu()) {
                addMenu(action->menu());
            } else if (!action->isSeparator()) {
                const int id = action->data().toInt();
                triggers << CommandTrigger{QStringLiteral("menu %1 %2").arg(id).arg(action->text()),
                                           [id, open] {
                                               for (QAction* a : (*open)->findChildren<QAction*>())
                                                   if (a->data().toInt() == id && !a->menu())
                                                       a->trigger();
                                           }};
            }
        }
    };
    if (QMenuBar* bar = dlg->findChild<QMenuBar*>())
        addMenu(bar);
    for (QAbstractButton* button : dlg->findChildren<QAbstractButton*>()) {
        const QString name = button->objectName();
        if (!name.startsWith(QLatin1String("button")))
            continue;
        triggers << CommandTrigger{QStringLiteral("button %1").arg(name), [name, open] {
                                       if (auto* b = (*open)->findChild<QAbstractButton*>(name))
                                           b->click();
                                   }};
    }
    // The window's keys, pressed on the page as a person does. The page keys are pressed with nothing chosen
    // on the page, where Ctrl and an arrow would otherwise move the chosen object; the choice comes back
    // when the key left the page as it was.
    for (QShortcut* shortcut : dlg->findChildren<QShortcut*>()) {
        const QKeyCombination key = shortcut->key()[0];
        triggers << CommandTrigger{QStringLiteral("key %1").arg(shortcut->key().toString()), [key, open] {
                                       CPaintAlbum* page = (*open)->Canvas();
                                       const bool pageKey = key.keyboardModifiers() & Qt::ControlModifier;
                                       const int chosen = page->m_nSelected;
                                       const int shown = (*open)->CurrentPage();
                                       if (pageKey)
                                           page->m_nSelected = -1;
                                       FocusOn(page);
                                       QTest::keyClick(page, key.key(), key.keyboardModifiers());
                                       if (pageKey && (*open)->CurrentPage() == shown &&
                                           page->m_nSelected == -1)
                                           page->m_nSelected = chosen;
                                   }};
    }
    // The page slider's keys.
    for (int key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_Home, Qt::Key_End})
        triggers << CommandTrigger{
            QStringLiteral("page slider key %1").arg(QKeySequence(key).toString()), [key, open] {
                auto* slider = (*open)->findChild<QWidget*>(QStringLiteral("slider1021"));
                FocusOn(slider);
                QTest::keyClick(slider, Qt::Key(key));
            }};
    // The numeric pad's zoom keys, pressed where the focus is as a person works: on the page and on the
    // photo pane's list.
    for (const bool onPage : {true, false})
        for (int key : {Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Slash})
            triggers << CommandTrigger{QStringLiteral("keypad %1 on the %2")
                                           .arg(QKeySequence(key).toString(), onPage ? "page" : "photo list"),
                                       [key, onPage, open] {
                                           QWidget* target = onPage ? static_cast<QWidget*>((*open)->Canvas())
                                                                    : (*open)->PhotoPane()->PhotoList();
                                           target->setFocus();
                                           QTest::keyClick(target, Qt::Key(key), Qt::KeypadModifier);
                                       }};
    // The page menu as a right-click on the page brings it up.
    for (QAction* action : dlg->PageMenu()->actions()) {
        if (action->isSeparator())
            continue;
        const int id = action->data().toInt();
        triggers << CommandTrigger{
            QStringLiteral("context menu %1 %2").arg(id).arg(action->text()), [id, open] {
                CPaintAlbum* canvas = (*open)->Canvas();
                const QPoint at = canvas->rect().center();
                QContextMenuEvent event(QContextMenuEvent::Mouse, at, canvas->mapToGlobal(at));
                QApplication::sendEvent(canvas, &event);
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (!menu)
                    return;
                menu->hide();
                for (QAction* a : menu->actions())
                    if (a->data().toInt() == id && a->isEnabled())
                        a->trigger();
            }};
    }
    triggers << CommandTrigger{QStringLiteral("command %1 (layout export)").arg(AlbumCmd::WriteLayout),
                               [open] { (*open)->OnCommand(AlbumCmd::WriteLayout); }};
    return triggers;
}

TEST_F(AlbumEditorCensus, EveryCommandShowsOrChangesSomething)
{
    ASSERT_NO_FATAL_FAILURE(OpenAlbum());
    const QList<CommandTrigger> triggers = TriggersOf(m_dlg.get(), &m_dlg);
    ASSERT_GT(triggers.size(), 20);
    const QStringList idle = TriggersWithoutEffect(
        triggers,
        [this] {
            OpenAlbum();
            return !::testing::Test::HasFatalFailure();
        },
        [this] { return Facts(); });
    EXPECT_TRUE(idle.isEmpty()) << "enabled and doing nothing: "
                                << idle.join(QStringLiteral(", ")).toStdString();
}

// The side panes' buttons, each with its pane shown on a fresh album.
TEST_F(AlbumEditorCensus, EveryPaneButtonShowsOrChangesSomething)
{
    ASSERT_NO_FATAL_FAILURE(OpenAlbum());
    const auto* tabs = m_dlg->findChild<QTabBar*>(QStringLiteral("tabs1001"));
    ASSERT_NE(tabs, nullptr);
    const int tabCount = tabs->count(); // each pane is looked at in a window of its own
    ASSERT_EQ(tabCount, 3);
    for (int tab = 0; tab < tabCount; ++tab) {
        ASSERT_NO_FATAL_FAILURE(OpenAlbum());
        QList<CommandTrigger> triggers;
        const QList<QAbstractButton*> buttons =
            m_dlg->findChild<QStackedWidget*>()->widget(tab)->findChildren<QAbstractButton*>();
        for (qsizetype index = 0; index < buttons.size(); ++index) {
            const QAbstractButton* button = buttons[index];
            if (button->isHidden() || qobject_cast<const QCheckBox*>(button) ||
                qobject_cast<const QRadioButton*>(button))
                continue;
            triggers << CommandTrigger{QStringLiteral("pane %1 button %2 %3")
                                           .arg(tab)
                                           .arg(button->objectName(), button->toolTip().isEmpty()
                                                                          ? button->text()
                                                                          : button->toolTip()),
                                       [this, tab, index] {
                                           m_dlg->findChild<QStackedWidget*>()
                                               ->widget(tab)
                                               ->findChildren<QAbstractButton*>()
                                               .at(index)
                                               ->click();
                                       }};
        }
        ASSERT_FALSE(triggers.isEmpty()) << tab;
        const QStringList idle = TriggersWithoutEffect(
            triggers,
            [this, tab] {
                OpenAlbum();
                m_dlg->findChild<QTabBar*>(QStringLiteral("tabs1001"))->setCurrentIndex(tab);
                QApplication::processEvents();
                return !::testing::Test::HasFatalFailure();
            },
            [this] { return Facts(); });
        EXPECT_TRUE(idle.isEmpty()) << "enabled and doing nothing: "
                                    << idle.join(QStringLiteral(", ")).toStdString();
    }
}

// The double clicks: on the page's chosen text frame (its text to edit) and on the figure pane's chosen
// figure (onto the page), each on a fresh album with a text frame chosen and the figure pane shown.
TEST_F(AlbumEditorCensus, EveryDoubleClickShowsOrChangesSomething)
{
    const QList<CommandTrigger> triggers = {
        {QStringLiteral("double click on a text frame"),
         [this] {
             CPaintAlbum* page = m_dlg->Canvas();
             const QPointF at = QRectF(page->rect()).center();
             QMouseEvent click(QEvent::MouseButtonDblClick, at, page->mapToGlobal(at), Qt::LeftButton,
                               Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(page, &click);
         }},
        {QStringLiteral("double click on a figure"), [this] {
             QZImageList* figures = m_dlg->FigurePane()->List();
             QRect cell;
             if (figures->GetItemRect(figures->CurrentItem(), &cell))
                 QTest::mouseDClick(figures->viewport(), Qt::LeftButton, {}, cell.center());
         }}};
    const QStringList idle = TriggersWithoutEffect(
        triggers,
        [this] {
            OpenAlbum();
            CPaintAlbum* page = m_dlg->Canvas();
            page->m_nSelected = -1;
            for (size_t i = 0; i < page->m_objects.size() && page->m_nSelected < 0; ++i)
                if (page->m_objects[i].nKind == PaintObject::kindText)
                    page->m_nSelected = int(i);
            EXPECT_GE(page->m_nSelected, 0);
            m_dlg->findChild<QTabBar*>(QStringLiteral("tabs1001"))->setCurrentIndex(1);
            QApplication::processEvents();
            return !::testing::Test::HasFailure();
        },
        [this] { return Facts(); });
    EXPECT_TRUE(idle.isEmpty()) << "doing nothing: " << idle.join(QStringLiteral(", ")).toStdString();
}

} // namespace
