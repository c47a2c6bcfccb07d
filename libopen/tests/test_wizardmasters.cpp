/*
 * Drives two pages of the new-project wizard through their own widgets and handlers, without
 * running the wizard itself. Edits are made by changing tree item text, so the pages' change
 * handlers run as they would for typed input. Each result is then checked in the widgets, in the
 * last recorded message, and in the stored master read back separately: a database table for work
 * types, an ini file for photo categories. The steps within a test build on each other, so their
 * order matters.
 */
#include "categoryinputdlg.h"
#include "categorymaster.h"
#include "database.h"
#include "msgrecorder.h"
#include "newproject3dlg.h"
#include "newproject4dlg.h"
#include "openfixture.h"
#include "profilefile.h"
#include "qzpushbutton.h"
#include "qztoolbutton.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <functional>

class WizardMastersTest : public OpenLibTest
{
};

TEST_F(WizardMastersTest, WorkTypePageEditsTheMasterThroughItsTrees)
{
    CMsgRecorder recorder;
    CNewProject3Dlg page(nullptr, nullptr, nullptr);
    page.show();
    // Row 0 is the fixed "no master" entry and row 1 must be a business class, because both are
    // dereferenced below.
    ASSERT_GT(page.m_classTree->topLevelItemCount(), 1);
    // "[マスタ使用しない]" is chosen at first and lets the page go on.
    EXPECT_EQ(page.m_classTree->currentItem(), page.m_classTree->topLevelItem(0));
    // Business classes are folders, open while selected.
    const QIcon classIcon = page.m_classTree->topLevelItem(1)->icon(0);
    ASSERT_FALSE(classIcon.isNull());
    // QIcon has no equality operator, so both modes are rendered and compared pixel by pixel.
    EXPECT_NE(classIcon.pixmap(16, 16, QIcon::Normal).toImage(),
              classIcon.pixmap(16, 16, QIcon::Selected).toImage());
    EXPECT_FALSE(page.m_classTree->topLevelItem(0)->icon(0).isNull());
    EXPECT_TRUE(page.m_next->isEnabled());
    EXPECT_EQ(page.m_hint->text(), QString());
    EXPECT_EQ(page.m_workTree->topLevelItemCount(), 0);

    page.OnAddBusinessClass();
    QTreeWidgetItem* added = page.m_classTree->currentItem();
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->text(0), QStringLiteral("新規事業区分"));
    // Closes the editor without entering anything, so the default label stays and the later
    // setText calls are the only edits.
    page.m_classTree->closePersistentEditor(added);
    EXPECT_EQ(page.m_workTree->topLevelItem(0)->text(0), QStringLiteral("新規事業区分"));
    EXPECT_FALSE(page.m_next->isEnabled()); // the class root itself is no choice
    EXPECT_TRUE(page.m_hint->isVisible());  // and the page says what it waits for

    // A refused label goes back to the old text; an accepted one renames the rows and the tree root.
    added->setText(0, QStringLiteral("全角で二十一文字を超える長すぎる事業区分の名前"));
    // The refused label has 23 full-width characters against a limit of 20. setText signals the
    // change synchronously, so the message and the restored text can be checked at once.
    EXPECT_EQ(recorder.LastText(), QStringLiteral("事業区分は全角20文字以内で入力して下さい。"));
    EXPECT_EQ(added->text(0), QStringLiteral("新規事業区分"));
    added->setText(0, QStringLiteral(" 港湾 "));
    EXPECT_EQ(added->text(0), QStringLiteral("港湾"));
    EXPECT_EQ(page.m_workTree->topLevelItem(0)->text(0), QStringLiteral("港湾"));

    // A work type below the class root; choosing it enables 次へ.
    page.m_workTree->setCurrentItem(page.m_workTree->topLevelItem(0));
    // The class root was made current first, as the new work type goes below the selection.
    page.OnAddWorkType();
    QTreeWidgetItem* division = page.m_workTree->currentItem();
    ASSERT_NE(division, nullptr);
    EXPECT_EQ(division->text(0), QStringLiteral("新規工事区分"));
    EXPECT_TRUE(page.m_next->isEnabled());
    EXPECT_EQ(page.m_hint->text(), QString());
    division->setText(0, QStringLiteral("防波堤"));
    EXPECT_EQ(CNewProject3Dlg::ItemPath(division),
              (QStringList{QStringLiteral("港湾"), QStringLiteral("防波堤")}));

    // Opens its own connection for each count, so it sees what the page really stored. The -1 for
    // a missing row keeps a failed query from passing as a count of 0.
    const auto count = [](const QString& where) {
        CDatabase db;
        EXPECT_TRUE(OpenMasterDb(&db, true));
        CDbStatement rows(db, QStringLiteral("SELECT COUNT(*) FROM \"M工事工種\" WHERE ") + where);
        return rows.Next() ? rows.Int(0) : -1;
    };
    EXPECT_EQ(count(QStringLiteral("\"事業区分\"='港湾' AND \"工事区分\"='防波堤'")), 1);

    // Deleting the class removes its rows.
    page.m_classTree->setCurrentItem(added);
    // The answer has to be set beforehand, because the confirmation is asked inside the delete
    // call.
    recorder.Answer(IDYES);
    page.OnDeleteBusinessClass();
    EXPECT_EQ(count(QStringLiteral("\"事業区分\"='港湾'")), 0);
}

TEST_F(WizardMastersTest, CategoryPageWritesMastersAsTheyAreEdited)
{
    CMsgRecorder recorder;
    // Removed before the page is built, so categories left by an earlier run cannot affect the
    // masters it lists.
    QFile::remove(AppPaths::WritableDataFile(QStringLiteral("ShasinKbn.ini")));
    CNewProject4Dlg page(nullptr, nullptr, nullptr, nullptr);
    page.show();
    const int masters = page.m_masterTree->topLevelItemCount();
    ASSERT_GE(masters, 2);
    EXPECT_EQ(page.m_masterTree->currentItem(), nullptr);

    // The first master is fixed.
    page.m_masterTree->setCurrentItem(page.m_masterTree->topLevelItem(0));
    // isVisibleTo asks about the button's own state relative to the page, whether or not the page
    // is on screen.
    EXPECT_FALSE(page.m_addCategory->isVisibleTo(&page));
    page.OnDeleteMaster();
    EXPECT_EQ(recorder.LastText(), QStringLiteral("指定の写真区分マスタは削除できません。"));
    // Its name cannot be changed: not with 変更, a double-click or F2.
    const auto editorOpen = [&] {
        for (QLineEdit* edit : page.m_masterTree->viewport()->findChildren<QLineEdit*>())
            if (edit->isVisible())
                return true;
        return false;
    };
    // Key events and inline editing depend on the window being active and the tree having focus.
    QApplication::setActiveWindow(&page);
    page.m_masterTree->setFocus();
    const QRect firstRect = page.m_masterTree->visualItemRect(page.m_masterTree->topLevelItem(0));
    const std::function<void()> starts[] = {
        [&] { page.m_renameMaster->click(); },
        [&] {
            // Press, release, then the double-click and its release, as the system delivers them.
            QWidget* viewport = page.m_masterTree->viewport();
            const QPointF at = firstRect.center();
            const QPointF global = viewport->mapToGlobal(at);
            for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                      QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
                // The buttons argument is the state after the event, so a release reports no
                // button held.
                QMouseEvent event(type, at, global, Qt::LeftButton,
                                  type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                                  Qt::NoModifier);
                QApplication::sendEvent(viewport, &event);
            }
        },
        [&] { QTest::keyClick(page.m_masterTree, Qt::Key_F2); },
    };
    for (int i = 0; i < 3; ++i) {
        // Cleared on each pass, so every way of starting an edit has to raise the message itself.
        recorder.Clear();
        starts[i]();
        QApplication::processEvents();
        EXPECT_EQ(recorder.LastText(), QStringLiteral("指定の写真区分マスタ名は変更できません。")) << i;
        EXPECT_FALSE(editorOpen()) << i;
    }

    // A new master is written once its name is given, then with each category added.
    page.OnAddMaster();
    QTreeWidgetItem* added = page.m_masterTree->currentItem();
    ASSERT_NE(added, nullptr);
    // The item carries its set number, which also names its ini section: set 7 would be stored
    // under KBN7.
    const int set = added->data(0, Qt::UserRole).toInt();
    page.m_masterTree->closePersistentEditor(added);
    EXPECT_FALSE(CProfileFile(AppPaths::WritableDataFile(QStringLiteral("ShasinKbn.ini")))
                     .HasSection(QStringLiteral("KBN%1").arg(set)));
    added->setText(0, QStringLiteral("橋梁写真"));
    EXPECT_TRUE(page.m_addCategory->isVisibleTo(&page));
    // Must be queued before OnAddCategory, which blocks in the modal input dialog; the timer then
    // fires inside that dialog's event loop and fills it in.
    QTimer::singleShot(0, [] {
        auto* input = qobject_cast<CCategoryInputDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(input, nullptr);
        input->m_nameEdit->setText(QStringLiteral("基礎"));
        input->m_tabEdit->setText(QStringLiteral("基"));
        input->m_ok->click();
    });
    page.OnAddCategory();
    ASSERT_EQ(page.m_categories->count(), 1);
    EXPECT_EQ(page.m_categories->item(0)->text(), QStringLiteral("基礎 | 基"));
    QStringList names, tabs;
    // The return value counts categories only, while index 0 of the lists belongs to the master
    // itself. One category therefore gives two names, and its tab is at index 1.
    ASSERT_EQ(LoadPhotoCategories(set, names, tabs), 1);
    EXPECT_EQ(names, (QStringList{QStringLiteral("橋梁写真"), QStringLiteral("基礎")}));
    EXPECT_EQ(tabs.at(1), QStringLiteral("基"));

    // Finishing with a master without categories is refused.
    page.OnDeleteCategory();
    EXPECT_EQ(page.m_categories->count(), 0);
    EXPECT_FALSE(page.OnFinish());
    EXPECT_EQ(recorder.LastText(), QStringLiteral("写真区分は１つ以上登録してください。"));
}
