// The delivery output dialog on a real project: the size limits, ticking folders and the totals, the
// required-field question with its three answers, and a finished output that leaves a valid medium.

#include "deliveryoutputdlg.h"
#include "mainwndfixture.h"
#include "msgrecorder.h"
#include "photolibtree.h"
#include "projectstore.h"
#include "qzshellfoldertree.h"
#include "settings.h"
#include "storeedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class DeliveryOutputDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MainWndFixture::InitProgram();
        g_appIni.AutoResize = 0;
        m_project = MainWndFixture::MakeProject(QStringLiteral("出力工事%1").arg(++s_counter));
        ASSERT_FALSE(m_project.isEmpty());
        ASSERT_TRUE(m_store.Open(m_project, 1, 0));
        m_rows = MainWndFixture::AddPhotos(
            m_store,
            {{"工区1/", "一", "", 120, 80}, {"工区1/", "", "", 120, 80}, {"工区2/", "三", "", 120, 80}});
        SYSTEMTIME day{};
        day.wYear = 2026;
        day.wMonth = 12;
        day.wDay = 17;
        for (int row : m_rows) {
            EditPhoto(m_store, row, [&day](_PHOTODATA& photo) {
                photo.Submit = 1;
                photo.MajorClass = QStringLiteral("工事");
                photo.Category = QStringLiteral("施工状況写真");
                photo.ShotDate = day;
            });
            m_store.SavePhoto(m_store.Photo(row));
        }
        m_out = TestSandbox::NewFolder(QStringLiteral("out"));
        m_dialog = std::make_unique<CDeliveryOutputDlg>(&m_store);
        m_dialog->OnInitDialog();
        m_dialog->m_outputTree->SelectPath(QDir::cleanPath(m_out), 1);
        m_dialog->m_addProject->setChecked(false);
    }

    void TearDown() override
    {
        m_dialog.reset();
        m_store.Close();
    }

    static int s_counter;
    QString m_project, m_out;
    CProjectStore m_store;
    QList<int> m_rows;
    std::unique_ptr<CDeliveryOutputDlg> m_dialog;
};
int DeliveryOutputDlgTest::s_counter = 0;

} // namespace

TEST_F(DeliveryOutputDlgTest, SizeLimitsKeepTheTypedText)
{
    const struct
    {
        const char* typed;
        const char* refusal; // null: accepted (the next question is the required-field one)
    } cases[] = {
        {"119", "分割サイズは120以上にして下さい。"},
        {"120", nullptr},
        {"4096", nullptr},
        {"4097", "分割サイズは4096以内にして下さい。"},
        {"abc", "分割サイズは120以上にして下さい。"},
    };
    m_dialog->m_split->setChecked(true);
    for (const auto& c : cases) {
        CMsgRecorder person;
        person.Answer(IDQZBUTTON3); // the required-field question, when it comes, is cancelled
        m_dialog->m_size->setEditText(QString::fromUtf8(c.typed));
        EXPECT_FALSE(m_dialog->OnOutput());
        ASSERT_GE(person.Count(), 1);
        if (c.refusal) {
            EXPECT_EQ(person.Messages().first().text, QString::fromUtf8(c.refusal)) << c.typed;
            EXPECT_EQ(person.Messages().first().caption, QStringLiteral("デジタル写真管理ファイル出力"));
        } else {
            EXPECT_TRUE(person.Messages().first().text.contains(QStringLiteral("必須項目未入力"))) << c.typed;
        }
        EXPECT_EQ(m_dialog->m_size->currentText(), QString::fromUtf8(c.typed));
    }
    EXPECT_TRUE(QDir(m_out).isEmpty());
}

TEST_F(DeliveryOutputDlgTest, TickingAParentTicksItsFoldersAndTheTotalsFollow)
{
    const QString all = m_dialog->m_totals->text();
    EXPECT_TRUE(all.endsWith(QStringLiteral(" / 3枚"))) << all.toStdString();
    m_dialog->SelectAll(false);
    EXPECT_TRUE(m_dialog->m_totals->text().endsWith(QStringLiteral(" / 0枚")));
    EXPECT_TRUE(m_dialog->TickedFolders().isEmpty());

    // The root's box, ticked by the person, reaches every folder once the timer runs.
    QTreeWidgetItem* root = m_dialog->m_tree.RootItem();
    root->setCheckState(0, Qt::Checked);
    for (int i = 0; i < 50 && !m_dialog->m_totals->text().endsWith(QStringLiteral(" / 3枚")); ++i)
        QTest::qWait(20);
    EXPECT_TRUE(m_dialog->m_totals->text().endsWith(QStringLiteral(" / 3枚")));
    EXPECT_EQ(m_dialog->TickedFolders().size(), 3); // 工区1, 工区2 and the project folder, children first
    EXPECT_EQ(m_dialog->TickedFolders().last(), m_store.GetFolder(1));

    // Nothing ticked: nothing to write.
    m_dialog->SelectAll(false);
    CMsgRecorder person;
    EXPECT_FALSE(m_dialog->OnOutput());
    EXPECT_EQ(person.LastText(), QStringLiteral("出力する写真が一枚も選択されていません。"));
}

// The darkest grey level of a part of an image, and the leftmost blue pixel (the photo counts), -1 for none.
int Darkest(const QImage& image, int from, int to)
{
    int darkest = 255;
    for (int y = 0; y < image.height(); ++y)
        for (int x = qMax(0, from); x < qMin(image.width(), to); ++x)
            darkest = qMin(darkest, qGray(image.pixel(x, y)));
    return darkest;
}

int FirstBlue(const QImage& image)
{
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y) {
            const QColor c = image.pixelColor(x, y);
            if (c.blue() > 200 && c.red() < 90 && c.green() < 90)
                return x;
        }
    return -1;
}

TEST_F(DeliveryOutputDlgTest, TheTreeShowsCountsGreysUntickedFoldersAndRefreshes)
{
    m_dialog->resize(800, 600);
    m_dialog->show();
    CPhotoLibTree& tree = m_dialog->m_tree;
    auto item = [&](const char* path) {
        return tree.FindItemByPath(tree.RootItem(), QString::fromUtf8(path));
    };
    auto row = [&](QTreeWidgetItem* at) {
        QApplication::processEvents();
        return tree.viewport()->grab(tree.visualItemRect(at)).toImage();
    };
    QTreeWidgetItem* second = item("工区2/");
    ASSERT_NE(second, nullptr);
    // "(1)" in blue behind the name, the name in black.
    const QImage ticked = row(second);
    const int blue = FirstBlue(ticked);
    ASSERT_GT(blue, 0);
    const int nameWidth = tree.fontMetrics().horizontalAdvance(second->text(0));
    EXPECT_LT(Darkest(ticked, blue - 6 - nameWidth, blue - 6), 60);

    // Unticked: the name turns grey.
    second->setCheckState(0, Qt::Unchecked);
    for (int i = 0; i < 50 && !m_dialog->m_totals->text().endsWith(QStringLiteral(" / 2枚")); ++i)
        QTest::qWait(20);
    const QImage unticked = row(second);
    EXPECT_GT(Darkest(unticked, blue - 6 - nameWidth, blue - 6), 120);

    // F5 reads the folders again: a new one shows ticked, the unticked one stays unticked, and the
    // output folder chosen stays chosen.
    MainWndFixture::AddPhotos(m_store, {{"工区3/", "四", "", 120, 80}});
    ASSERT_EQ(item("工区3/"), nullptr);
    QTest::keyClick(m_dialog.get(), Qt::Key_F5);
    QString chosen;
    ASSERT_NE(m_dialog->m_outputTree->GetSelectedPath(&chosen), nullptr);
    EXPECT_EQ(QDir::cleanPath(chosen).toStdString(), QDir::cleanPath(m_out).toStdString());
    ASSERT_NE(item("工区3/"), nullptr);
    EXPECT_EQ(item("工区3/")->checkState(0), Qt::Checked);
    EXPECT_EQ(item("工区2/")->checkState(0), Qt::Unchecked);
    EXPECT_EQ(tree.GetStoredCheck(item("工区2/")), 0);
    EXPECT_TRUE(m_dialog->m_totals->text().endsWith(QStringLiteral(" / 2枚")));
}

TEST_F(DeliveryOutputDlgTest, RequiredFieldQuestionAndItsThreeAnswers)
{
    m_dialog->m_split->setChecked(false);
    // キャンセル: nothing is written, the dialog stays.
    {
        CMsgRecorder person;
        person.Answer(IDQZBUTTON3);
        EXPECT_FALSE(m_dialog->OnOutput());
        const MsgBoxRequest& question = person.Messages().first();
        EXPECT_EQ(question.caption, QStringLiteral("XML出力"));
        EXPECT_EQ(question.buttons, QStringList({"続行(&R)", "入力(&I)", "キャンセル"}));
        // One photo without a title, and the project's empty items.
        EXPECT_TRUE(question.text.startsWith(QStringLiteral("1枚(")));
        EXPECT_TRUE(question.text.contains(QStringLiteral("[写真タイトル]が入力されていません。")));
        EXPECT_TRUE(question.text.contains(QStringLiteral("工事実績システム登録番号")));
        EXPECT_TRUE(QDir(m_out).isEmpty());
    }
    // 入力: the photos are handed over, typed in, and the check runs again.
    {
        CMsgRecorder person;
        person.Answer({IDQZBUTTON2, IDQZBUTTON3});
        QList<int> handed;
        m_dialog->m_enterInformation = [&](const QList<CDeliveryCheck::Finding>& findings) {
            for (const auto& finding : findings)
                if (finding.index >= 0 && !handed.contains(finding.index))
                    handed << finding.index;
            EditPhoto(m_store, m_rows[1], [&](_PHOTODATA& p) { p.Title = QStringLiteral("二"); });
        };
        EXPECT_FALSE(m_dialog->OnOutput());
        EXPECT_EQ(handed, QList<int>({m_rows[1]}));
        ASSERT_EQ(person.Count(), 2);
        EXPECT_TRUE(person.LastText().startsWith(QStringLiteral("0枚("))); // only the project's items left
    }
    // 続行: the output runs and the medium is there.
    CMsgRecorder person;
    person.Answer({IDQZBUTTON1, IDNO});
    EXPECT_TRUE(m_dialog->OnOutput());
    EXPECT_EQ(m_dialog->m_lastResult.mediumCount, 1);
    EXPECT_EQ(
        person.LastText(),
        QStringLiteral("1枚のメディアに出力完了しました。\n出力フォルダをファイルマネージャで開きますか？"));
    EXPECT_EQ(QDir(m_out + QStringLiteral("Disk1/PHOTO/PIC")).entryList({"P*"}, QDir::Files).size(), 3);
    EXPECT_TRUE(QFileInfo(m_out + QStringLiteral("Disk1/INDEX_C.XML")).isFile());
    EXPECT_FALSE(m_dialog->m_progress->isVisible());

    // A second output asks before the earlier medium goes; No leaves it and keeps the dialog open.
    person.Answer({IDQZBUTTON1, IDNO});
    EXPECT_FALSE(m_dialog->OnOutput());
    EXPECT_TRUE(
        person.Messages()
            .at(person.Count() - 2)
            .text.startsWith(QStringLiteral("指定のフォルダには既に出力されていますが、上書きしますか？")));
    EXPECT_TRUE(QFileInfo(m_out + QStringLiteral("Disk1/INDEX_C.XML")).isFile());
}
