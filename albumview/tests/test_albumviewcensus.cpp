// Every command of the album viewer's window as a person reaches it (its buttons, the keypad keys, the
// slider's keys, the wheel and the pages' page-turn marks), each run on a six-page album opened at its first
// spread: an enabled command must show something or change what the window shows.

#include "albumfile.h"
#include "albumfixture.h"
#include "albumviewdlg.h"
#include "albumviewstartup.h"
#include "commandwitness.h"
#include "paintalbum.h"
#include "qzskinbitmap.h"
#include "qzsliderctrl.h"
#include "sandbox.h"
#include "settings.h"
#include "spreadwnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QWheelEvent>
#include <gtest/gtest.h>

namespace {

// Keeps one dialog on the global g_albumFile. Open replaces both, so a command that closed the
// window or moved to another spread leaves nothing behind for the next one.
class AlbumViewerCensus : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitGlobalSettings();
        LoadSkinBitmaps();
    }

    // Builds the starting state from nothing and may be called again at any time. The ASSERT
    // macros only leave this function, so a caller has to ask for fatal failures itself.
    void Open()
    {
        // The window goes before the album it shows is closed; TearDown keeps the same order.
        m_dlg.reset();
        if (g_albumFile.IsOpen())
            g_albumFile.Close();
        const QString path = TestSandbox::NewFolder(QStringLiteral("census")) + QStringLiteral("点検.vlb");
        {
            // The writing object lives in its own block and is closed before the viewer opens the
            // same path.
            CAlbumFile album;
            ASSERT_TRUE(album.Open(path, 1, 0));
            AlbumHeader& header = album.EditHeader();
            header.name = QStringLiteral("点検");
            header.quality = 90;
            album.SetQualityFactor(CAlbumFile::QualityFactorFor(90));
            for (int page = 1; page <= 6; ++page) {
                QImage image(200, 150, QImage::Format_RGB32);
                // Hues 37, 74 and so on up to 222, so the six pages differ in colour.
                image.fill(QColor::fromHsv((page * 37) % 360, 200, 220));
                ASSERT_TRUE(WriteSamplePage(album, page,
                                            {QRect(40, 60, 400, 300), image, QRect(40, 400, 400, 60),
                                             QStringLiteral("%1ページ目").arg(page), 0xFFFFFFFF, 1}));
            }
            header.pageCount = 6;
            album.Close();
        }
        ASSERT_TRUE(OpenAlbumForViewing(path));
        m_dlg = std::make_unique<CAlbumViewDlg>();
        m_dlg->resize(1600, 1000);
        m_dlg->OnInitDialog();
        m_dlg->show();
        QApplication::processEvents();
        // The first spread, a zoom between the smallest and the largest.
        m_dlg->ShowSpread(1);
        // One step above the fit leaves room for zooming in, zooming out and returning to the fit,
        // so none of the three is idle at the start.
        m_dlg->OnCommand(ViewCmd::ZoomIn);
        QApplication::processEvents();
    }

    // The window's state as text. Visibility is part of it so that a command which closes the
    // window counts as a change.
    QStringList Facts() const
    {
        return {
            QStringLiteral("shown %1").arg(m_dlg->isVisible()),
            QStringLiteral("spread %1 label %2").arg(m_dlg->CurrentSpread()).arg(m_dlg->CurrentPageText()),
            QStringLiteral("zoom %1").arg(m_dlg->ZoomStep()),
            QStringLiteral("slider %1").arg(m_dlg->Slider()->value())};
    }

    void TearDown() override
    {
        m_dlg.reset();
        if (g_albumFile.IsOpen())
            g_albumFile.Close();
    }

    std::unique_ptr<CAlbumViewDlg> m_dlg;
};

// Sends the events straight to the widget, whatever has the focus; sendEvent returns after they
// are handled, so the effect can be read at once.
void PressKey(QWidget* target, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(target, &release);
}

// Each trigger acts on the window open when it runs.
QList<CommandTrigger> TriggersOf(CAlbumViewDlg* dlg, const std::unique_ptr<CAlbumViewDlg>* open)
{
    // The list is built from one dialog but outlives it, because Open makes a new one. The
    // triggers therefore keep `open`, the address of the fixture's pointer, and look up their
    // widgets when they run; a stored widget pointer would dangle.
    QList<CommandTrigger> triggers;
    for (QAbstractButton* button : dlg->findChildren<QAbstractButton*>()) {
        const QString name = button->objectName();
        // Only buttons with a command name of this form are taken; the name is also the key for
        // finding the button again in the next dialog.
        if (!name.startsWith(QLatin1String("button")))
            continue;
        triggers << CommandTrigger{QStringLiteral("button %1").arg(name), [name, open] {
                                       if (auto* b = (*open)->findChild<QAbstractButton*>(name))
                                           b->click();
                                   }};
    }
    // The keypad zoom keys, and the keys of the slider, which keeps the focus.
    for (int key : {Qt::Key_Plus, Qt::Key_Minus, Qt::Key_Slash})
        triggers << CommandTrigger{QStringLiteral("keypad %1").arg(QKeySequence(key).toString()),
                                   [key, open] { PressKey((*open)->Slider(), key, Qt::KeypadModifier); }};
    for (int key : {Qt::Key_Right, Qt::Key_Left, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End})
        triggers << CommandTrigger{QStringLiteral("slider key %1").arg(QKeySequence(key).toString()),
                                   [key, open] { PressKey((*open)->Slider(), key, Qt::NoModifier); }};
    // The wheel over the book and over the slider, each way.
    for (const bool onBook : {true, false})
        for (const int delta : {-120, 120})
            triggers << CommandTrigger{
                QStringLiteral("wheel %1 over the %2").arg(delta).arg(onBook ? "book" : "slider"),
                [onBook, delta, open] {
                    // The cast gives both arms of the conditional one pointer type.
                    QWidget* target = onBook ? static_cast<QWidget*>((*open)->Book()) : (*open)->Slider();
                    const QPointF at = QRectF(target->rect()).center();
                    QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                                      Qt::NoModifier, Qt::NoScrollPhase, false);
                    QApplication::sendEvent(target, &wheel);
                }};
    // The page-turn marks in the pages' corners.
    for (const bool right : {true, false})
        triggers << CommandTrigger{
            QStringLiteral("page-turn mark on the %1 page").arg(right ? "right" : "left"), [right, open] {
                CPaintAlbum* page = right ? (*open)->RightPage() : (*open)->LeftPage();
                // Without an icon the page offers no mark, so there is nothing to click.
                if (page->m_hPageIcon.isNull())
                    return;
                const QPoint at = page->PageIconRect().center();
                QTest::mouseClick(page, Qt::LeftButton, {}, at);
            }};
    return triggers;
}

TEST_F(AlbumViewerCensus, EveryCommandShowsOrChangesSomething)
{
    // A failed assertion inside Open would otherwise let the test go on without a dialog.
    ASSERT_NO_FATAL_FAILURE(Open());
    const QList<CommandTrigger> triggers = TriggersOf(m_dlg.get(), &m_dlg);
    ASSERT_GT(triggers.size(), 10);
    // The second argument restores the starting state and reports whether that worked; the third
    // reads the state that is compared.
    const QStringList idle = TriggersWithoutEffect(
        triggers,
        [this] {
            Open();
            return !::testing::Test::HasFatalFailure();
        },
        [this] { return Facts(); });
    EXPECT_TRUE(idle.isEmpty()) << "enabled and doing nothing: "
                                << idle.join(QStringLiteral(", ")).toStdString();
}

} // namespace
