/*
 * Checks the settings dialog against the record it edits and the registry it writes, and the pure
 * functions that map stored numbers to list positions. Each dialog test copies g_appIni into a
 * local record, points m_pSettings at it, and calls OnInitDialog before touching a widget, because
 * that call fills the widgets from the record. Input then goes straight into the widgets and OnOK
 * is called directly, so no dialog is ever shown. A CMsgRecorder in scope lets the tests read the
 * count, text and caption of the messages raised.
 */
#include "msgrecorder.h"
#include "qzcheckbutton.h"
#include "qzskinbitmap.h"
#include "sandbox.h"
#include "settingdlg.h"
#include "settingvalues.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace SettingValues;

class SettingDlgTest : public ::testing::Test
{
protected:
    // Runs before every test body, so the copies of g_appIni taken there start from initialised
    // settings.
    void SetUp() override
    {
        InitGlobalSettings();
        LoadSkinBitmaps();
    }
};

// The ten entries must convert both ways without loss. Values between two entries are only
// converted one way, to a position.
TEST_F(SettingDlgTest, QualityListMapsBothWays)
{
    const int quarries[kQualityEntries] = {180, 160, 140, 120, 101, 81, 61, 41, 21, 2};
    for (int p = 0; p < kQualityEntries; ++p) {
        EXPECT_EQ(QuarryFromPosition(p), quarries[p]) << p;
        EXPECT_EQ(PositionFromQuarry(quarries[p]), p) << p;
    }
    // Stored values between the entries show the nearest one.
    const struct
    {
        // 171 is nearer to 180 (position 0), while 170 lies exactly between 180 and 160 and takes
        // the later entry, position 1. Likewise 11 goes to 2 (distance 9 against 10) and 12 goes
        // to 21. Values above 180 stay at position 0.
        int quarry;
        int position;
    } shown[] = {{255, 0}, {171, 0}, {170, 1}, {50, 7}, {41, 7}, {11, 9}, {12, 8}, {200, 0}};
    for (const auto& c : shown)
        EXPECT_EQ(PositionFromQuarry(c.quarry), c.position) << c.quarry;

    const struct
    {
        // 1 to 4 map to positions 0 to 3. Anything else, including the 0 stored for "no
        // reduction", shows position 2.
        int autoResize;
        int position;
    } reductions[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {0, 2}, {7, 2}, {-1, 2}};
    for (const auto& c : reductions)
        EXPECT_EQ(ReductionPositionFromAutoResize(c.autoResize), c.position) << c.autoResize;
    // The stored value is the position plus one while the reduction is on, and 0 whatever the
    // position while it is off.
    EXPECT_EQ(AutoResizeFromPosition(true, 0), 1);
    EXPECT_EQ(AutoResizeFromPosition(true, 3), 4);
    EXPECT_EQ(AutoResizeFromPosition(false, 3), 0);
}

TEST_F(SettingDlgTest, OkWritesTheRecordAndTheRegistry)
{
    CMsgRecorder recorder;
    const QString data = TestSandbox::NewFolder(QStringLiteral("newdata"));
    const QString album = TestSandbox::NewFolder(QStringLiteral("newalbum"));
    _ZORPINI record = g_appIni;
    // Quarry 41 is position 7, shown as 80%; AutoResize 3 is position 2. In AlbumText, character n
    // belongs to list item n, so the '1' at index 3 must appear as a checked item 3.
    record.Quarry = 41;
    record.AutoResize = 3;
    record.AlbumText = QStringLiteral("0001011110010000000");

    CSettingDlg dlg;
    dlg.m_pSettings = &record;
    dlg.m_bShowAlbumText = 1;
    dlg.OnInitDialog();
    EXPECT_EQ(dlg.m_quality->currentText(), QStringLiteral("80%"));
    EXPECT_EQ(dlg.m_reduction->currentText(), QStringLiteral("120万画素"));
    EXPECT_EQ(dlg.m_reductionSize->text(), QStringLiteral("1,280×960"));
    ASSERT_EQ(dlg.m_albumText->count(), kAlbumTextItems);
    EXPECT_EQ(dlg.m_albumText->item(3)->checkState(), Qt::Checked);

    dlg.m_dataDir->setText(data);
    // The record must still end up with the separator, since AlbumDir is compared with the full
    // album path below.
    dlg.m_albumDir->setText(album.chopped(1)); // without the trailing separator
    dlg.m_quality->setCurrentIndex(9);
    dlg.m_reduction->setCurrentIndex(0);
    dlg.m_selMode->SetCheck(1);
    dlg.m_output->SetCheck(0);
    dlg.m_albumText->item(0)->setCheckState(Qt::Checked);
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(recorder.Count(), 0);

    EXPECT_EQ(record.TovikDir, data);
    // The photo and unsorted folders are not entered anywhere; OnOK derives them from the new data
    // folder.
    EXPECT_EQ(record.PhotoDir, data + QStringLiteral("写真管理/"));
    EXPECT_EQ(record.UnsortedDir, data + QStringLiteral("未整理/"));
    EXPECT_EQ(record.AlbumDir, album);
    EXPECT_EQ(record.DataDirChanged, 1);
    EXPECT_EQ(record.AlbumDirChanged, 1);
    EXPECT_EQ(record.Quarry, 2);
    EXPECT_EQ(record.AutoResize, 1);
    // The checked box is stored as 3, not as 1.
    EXPECT_EQ(record.SelMode, 3);
    EXPECT_EQ(record.Output, 0);
    EXPECT_EQ(record.AlbumText, QStringLiteral("1001011110010000000"));

    const struct
    {
        const char* name;
        quint32 value;
    } numbers[] = {{"Quarry", 2}, {"AutoResize", 1}, {"SelMode", 3}, {"Output", 0}};
    // The default of 99 is none of the expected values, so a number that was never written cannot
    // pass as the expected 0 of Output.
    for (const auto& n : numbers)
        EXPECT_EQ(g_regUser.GetInt(kSettingKey, QString::fromLatin1(n.name), 99), n.value) << n.name;
    EXPECT_EQ(g_regUser.GetString(kSettingKey, QStringLiteral("TovikDir")), data);
    EXPECT_EQ(g_regUser.GetString(kSettingKey, QStringLiteral("AlbumDir")), album);
    EXPECT_EQ(g_regUser.GetString(kSettingKey, QStringLiteral("AlbumText")),
              QStringLiteral("1001011110010000000"));
    // The process's own record follows the registry.
    EXPECT_EQ(g_appIni.TovikDir, data);
    EXPECT_EQ(g_appIni.Quarry, 2);

    // The same folders again, one spelled with an extra separator: nothing changed. Unchecking the
    // reduction writes 0 whatever the list shows, and a hidden caption list writes nothing.
    CSettingDlg again;
    again.m_pSettings = &record;
    again.OnInitDialog();
    // Quarry 2, stored by the first dialog, comes back as position 9.
    EXPECT_EQ(again.m_quality->currentText(), QStringLiteral("100%"));
    again.m_dataDir->setText(data + QStringLiteral("/"));
    again.m_autoResize->SetCheck(0);
    again.m_quality->setCurrentIndex(0);
    ASSERT_TRUE(again.OnOK());
    EXPECT_EQ(record.DataDirChanged, 0);
    EXPECT_EQ(record.AlbumDirChanged, 0);
    EXPECT_EQ(record.AutoResize, 0);
    EXPECT_EQ(record.Quarry, 180);
    EXPECT_EQ(g_regUser.GetInt(kSettingKey, QStringLiteral("AutoResize"), 99), 0u);
    EXPECT_EQ(record.AlbumText, QStringLiteral("1001011110010000000"));
}

TEST_F(SettingDlgTest, MissingFoldersAreRefusedAndCancelKeepsTheRecord)
{
    // Starting from 1 shows that the flags are cleared even when OnOK refuses the input.
    CMsgRecorder recorder;
    _ZORPINI record = g_appIni;
    record.DataDirChanged = 1;
    record.AlbumDirChanged = 1;
    const QString missing = TestSandbox::Root() + QStringLiteral("missing/");
    const struct
    {
        QString data;
        QString album;
        QString message;
    } cases[] = {
        {missing, record.AlbumDir, QStringLiteral("指定の工事写真データフォルダは存在しません。")},
        {record.TovikDir, missing, QStringLiteral("指定のアルバムフォルダは存在しません。")},
        {QStringLiteral("/"), record.AlbumDir,
         QStringLiteral("ハードディスクのルートフォルダは指定できません。")},
    };
    // Every case has one bad folder beside a usable one, so the message tells which check refused
    // it. The record is shared by all cases and must come through each of them with its data
    // folder unchanged.
    for (const auto& c : cases) {
        const _ZORPINI before = record;
        CSettingDlg dlg;
        dlg.m_pSettings = &record;
        dlg.OnInitDialog();
        // isVisible() would be false for any child of a dialog that is not shown; isVisibleTo()
        // tells whether the list itself was hidden.
        EXPECT_FALSE(dlg.m_albumText->isVisibleTo(&dlg));
        dlg.m_dataDir->setText(c.data);
        dlg.m_albumDir->setText(c.album);
        EXPECT_FALSE(dlg.OnOK());
        EXPECT_EQ(recorder.LastText(), c.message);
        EXPECT_EQ(recorder.LastCaption(), QStringLiteral("環境設定"));
        EXPECT_EQ(record.TovikDir, before.TovikDir);
        EXPECT_EQ(record.DataDirChanged, 0);
        EXPECT_EQ(record.AlbumDirChanged, 0);
    }
    // Folders locked: the edits are disabled.
    CSettingDlg locked;
    locked.m_pSettings = &record;
    locked.m_bAllowFolders = 0;
    locked.OnInitDialog();
    EXPECT_FALSE(locked.m_dataDir->isEnabled());
    EXPECT_FALSE(locked.m_defaultAlbum->isEnabled());
}

TEST_F(SettingDlgTest, APickedFolderTooLongForTheTextIsRefusedNotCut)
{
    CMsgRecorder recorder;
    _ZORPINI record = g_appIni;
    CSettingDlg dlg;
    dlg.m_pSettings = &record;
    dlg.OnInitDialog();
    const QString shown = dlg.m_dataDir->text();
    // "/data/" has 6 characters, so this path is exactly kFolderChars long and tooLong is one
    // over. The filler takes several bytes in UTF-8, so a limit counted in bytes would refuse the
    // path that fits.
    const QString fits = QStringLiteral("/data/") + QString(kFolderChars - 6, QChar(0x5199));
    const QString tooLong = fits + QLatin1Char('x');
    QString picked;
    // Replaces the folder picker. It captures picked by reference, so assigning picked decides
    // what the next browse click returns.
    dlg.m_chooseFolder = [&](const QString&, const QString&) { return picked; };

    picked = tooLong;
    dlg.m_browseData->click();
    EXPECT_EQ(dlg.m_dataDir->text(), shown);
    EXPECT_EQ(recorder.Count(), 1);
    EXPECT_EQ(recorder.LastText(),
              QStringLiteral("フォルダのパスが長すぎます。180文字以内のフォルダを指定して下さい。"));
    EXPECT_EQ(recorder.LastCaption(), QStringLiteral("環境設定"));

    picked = fits;
    dlg.m_browseAlbum->click();
    EXPECT_EQ(dlg.m_albumDir->text(), fits);
    // Still the one message from the refused path: the path of the full length raised none.
    EXPECT_EQ(recorder.Count(), 1);
}
