/*
 * Tests the start-up of the settings through InitGlobalSettings, and CRegistry, the store over an
 * ini file. A start-up test builds a FreshPlaces first, which points environment variables at new
 * folders, then writes stored values or program files there, and only then calls
 * InitGlobalSettings and reads the globals it fills. Leaving the scope undoes the environment and
 * gives back the saved globals, so a table row can start afresh. The Registry tests need none of
 * this and open a CRegistry of their own.
 */
#include "codec.h"
#include "sandbox.h"
#include "settings.h"
#include "testhelpers.h"
#include "thumbnailpool.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>
#include <thread>

namespace {

// The settings the process held before a test, given back after it, so that a later test in the same
// process does not find its data root in a folder of this one.
struct SettingsSnapshot
{
    // The snapshot covers these four; a test that changes other process state, such as the worker
    // count of the thumbnail pool, has to put it back itself.
    _ZORPINI appIni = g_appIni;
    CRegistry regUser = g_regUser;
    QString appDir = g_strAppDir;
    QString tempDir = g_strTempDir;
    ~SettingsSnapshot()
    {
        g_appIni = appIni;
        g_regUser = regUser;
        g_strAppDir = appDir;
        g_strTempDir = tempDir;
    }
};

// A fresh settings store, data root, work folder and program folder for one test.
struct FreshPlaces
{
    // Declared first, so it is taken before anything changes and, as members are destroyed in
    // reverse, put back after the environment overrides are gone.
    SettingsSnapshot saved;
    QString base = TestSandbox::NewFolder("places");
    QString settingsFile = base + "config/settings.ini";
    QString dataRoot = base + "root/ゾルペッタデータ/";
    QString workDir = base + "cache/toviktemp/";
    QString appDir = base + "app/";
    QString userDataDir = base + "userdata/";
    EnvOverride settings{"TOVIK_SETTINGS_FILE", settingsFile};
    EnvOverride root{"TOVIK_DATA_ROOT", dataRoot};
    EnvOverride work{"TOVIK_WORK_DIR", workDir};
    EnvOverride app{"TOVIK_APP_DIR", appDir};
    EnvOverride user{"TOVIK_USER_DATA_DIR", userDataDir};
    FreshPlaces()
    {
        // Just these two are made here; the folders for the settings file and the data root stay
        // missing, so a first start has to create them.
        QDir().mkpath(appDir);
        QDir().mkpath(userDataDir);
    }
};

} // namespace

TEST(Settings, FirstStartWithAnEmptyStore)
{
    FreshPlaces places;
    writeFile(places.appDir + "TovikMst.mdb", "master bytes");
    writeFile(places.appDir + "ZorpTovik.ini",
              Sjis::Encode(QStringLiteral(
                  "[ソフト情報]\r\nタイトル名=ゾルペッタ３\r\nメーカー=Maker\r\nURL=https://example.com/\r\n"
                  "TEL=0123456789012345678\r\n")));
    // The database and the ini must be in the program folder by now: this call copies the one into
    // the data root and reads the other as Shift JIS.
    InitGlobalSettings();

    EXPECT_TRUE(QFile::exists(places.settingsFile));
    EXPECT_EQ(g_appIni.TovikDir, places.dataRoot);
    EXPECT_EQ(g_appIni.PhotoDir, places.dataRoot + QStringLiteral("写真管理/"));
    EXPECT_EQ(g_appIni.UnsortedDir, places.dataRoot + QStringLiteral("未整理/"));
    EXPECT_EQ(g_appIni.AlbumDir, places.dataRoot + QStringLiteral("アルバム/"));
    for (const QString& dir : {g_appIni.TovikDir, g_appIni.PhotoDir, g_appIni.UnsortedDir, g_appIni.AlbumDir})
        EXPECT_TRUE(QFileInfo(dir).isDir()) << dir.toStdString();
    QFile master(places.dataRoot + "TovikMst.mdb");
    ASSERT_TRUE(master.open(QIODevice::ReadOnly));
    EXPECT_EQ(master.readAll(), QByteArray("master bytes"));

    EXPECT_EQ(g_appIni.Quarry, 41);
    EXPECT_EQ(g_appIni.ActZoom, 1);
    EXPECT_EQ(g_appIni.SelMode, 2);
    EXPECT_EQ(g_appIni.Recycled, 1);
    EXPECT_EQ(g_appIni.AutoResize, 3);
    EXPECT_EQ(g_appIni.Output, 1);
    EXPECT_EQ(g_appIni.Sankouzu, 0);
    EXPECT_EQ(g_appIni.AlbumText, QStringLiteral("0001011110010000000"));

    EXPECT_EQ(g_crSkin1, 0xC2E6FFu);
    EXPECT_EQ(g_crSkin2, 0xD3E8F9u);
    EXPECT_EQ(g_crSkin3, 0x92A6DBu);
    EXPECT_EQ(g_crSkin4, 0x003965u);
    EXPECT_EQ(g_crSkin5, 0x727F9Cu);
    // The list is indexed below, so a wrong count ends the test here.
    ASSERT_EQ(g_nImageExts, 35);
    EXPECT_EQ(g_imageExts.first(), QStringLiteral("gif"));
    EXPECT_EQ(g_imageExts[14], QStringLiteral("tif"));
    EXPECT_EQ(g_imageExts.last(), QStringLiteral("mac"));

    EXPECT_EQ(g_strAppDir, places.appDir);
    EXPECT_EQ(g_strTempDir, places.workDir);
    // No bit of this mask may be left: group and others cannot read the work folder, and others
    // cannot write to it.
    EXPECT_EQ(QFileInfo(g_strTempDir).permissions() &
                  (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther),
              QFileDevice::Permissions());

    EXPECT_EQ(g_softInfo.title, QStringLiteral("ゾルペッタ３"));
    EXPECT_EQ(g_softInfo.maker, QStringLiteral("Maker"));
    EXPECT_EQ(g_softInfo.url, QStringLiteral("https://example.com/"));
    EXPECT_EQ(g_softInfo.tel, QStringLiteral("012345678901234")); // cut to its width
    EXPECT_TRUE(g_softInfo.contact.isEmpty());
    EXPECT_EQ(g_softInfo.version, FormatVersionText(QStringLiteral(TOVIK_VERSION_TEXT)));
}

TEST(Settings, AnExistingMasterDatabaseIsKept)
{
    FreshPlaces places;
    QDir().mkpath(places.dataRoot);
    writeFile(places.appDir + "TovikMst.mdb", "shipped");
    // The two files differ in content, so the read below tells whether the start overwrote the
    // user's copy.
    writeFile(places.dataRoot + "TovikMst.mdb", "the user's");
    InitGlobalSettings();
    QFile master(places.dataRoot + "TovikMst.mdb");
    ASSERT_TRUE(master.open(QIODevice::ReadOnly));
    EXPECT_EQ(master.readAll(), QByteArray("the user's"));
}

// A number out of range is brought into it, though not always to the nearest end: AutoResize takes
// 4 as it is but turns 7 into 3, and -2 into 0. Quarry runs from 2 to 255, so 1 becomes 2 and 300
// becomes 255. Text that is no number, or a number too big for 32 bits such as 99999999999, gives
// the default 41.
TEST(Settings, StoredValuesAreReadAndClamped)
{
    struct Case
    {
        const char* name;
        QVariant stored;
        int expected;
    } cases[] = {
        {"AutoResize", 7, 3}, {"AutoResize", -2, 0},  {"AutoResize", 4, 4},
        {"AutoResize", 0, 0}, {"Quarry", 1, 2},       {"Quarry", 300, 255},
        {"Quarry", 100, 100}, {"Quarry", "junk", 41}, {"Quarry", "99999999999", 41},
        {"SelMode", 3, 3},    {"ActZoom", 0, 0},      {"Sankouzu", 1, 1},
        {"Output", 0, 0},
    };
    for (const Case& c : cases) {
        FreshPlaces places;
        {
            // Written by plain QSettings, not through CRegistry. The inner block ends the object's
            // life, which flushes the value to the file before InitGlobalSettings opens it.
            QSettings store(places.settingsFile, QSettings::IniFormat);
            store.setValue(QStringLiteral("Setting/") + c.name, c.stored);
        }
        InitGlobalSettings();
        // The lookup by at() throws on a name that is not listed here, so a new table row needs
        // its field added.
        const std::map<std::string, int> read = {
            {"AutoResize", g_appIni.AutoResize}, {"Quarry", g_appIni.Quarry},
            {"SelMode", g_appIni.SelMode},       {"ActZoom", g_appIni.ActZoom},
            {"Sankouzu", g_appIni.Sankouzu},     {"Output", g_appIni.Output}};
        EXPECT_EQ(read.at(c.name), c.expected) << c.name << "=" << c.stored.toString().toStdString();
    }
}

// The thumbnail workers: the machine's cores (at most 8), fewer when the record or the environment
// asks; the pool follows the record as soon as it is read.
TEST(Settings, ThumbnailWorkersFollowTheRecordAndTheEnvironment)
{
    // hardware_concurrency may return 0 when the count is unknown; the lower bound turns that into
    // one worker.
    const int cores = qBound(1, int(std::thread::hardware_concurrency()), 8);
    struct Case
    {
        QVariant stored; // invalid: not stored
        const char* environment;
        // ThumbWorkers after the read: at most 8, and 0 for a negative number or text that is no
        // number. 0 sets no limit.
        int record;
        // The lowest of the cores, the record and the environment wins. On a 4-core machine, 6
        // stored with 3 in the environment gives 3, and 2 stored with 5 gives 2.
        int workers;
    } cases[] = {
        {QVariant(), "", 0, cores},  {2, "", 2, qMin(cores, 2)},  {1, "", 1, 1},
        {20, "", 8, cores},          {-3, "", 0, cores},          {"junk", "", 0, cores},
        {6, "3", 6, qMin(cores, 3)}, {2, "5", 2, qMin(cores, 2)}, {QVariant(), "1", 0, 1},
    };
    for (const Case& c : cases) {
        FreshPlaces places;
        // Set for every row, also to empty text, so a value from the tester's own shell does not
        // count.
        EnvOverride environment("TOVIK_THUMB_WORKERS", QString::fromLatin1(c.environment));
        if (c.stored.isValid()) {
            QSettings store(places.settingsFile, QSettings::IniFormat);
            store.setValue(QStringLiteral("Setting/ThumbWorkers"), c.stored);
        }
        InitGlobalSettings();
        const std::string label = c.stored.toString().toStdString() + " / " + c.environment;
        EXPECT_EQ(g_appIni.ThumbWorkers, c.record) << label;
        EXPECT_EQ(CThumbnailPool::DefaultWorkerCount(), c.workers) << label;
        EXPECT_EQ(CThumbnailPool::Instance().WorkerCount(), c.workers) << label;
    }
    // The pool is shared by the process and outlives the test. The record is zeroed first because
    // DefaultWorkerCount takes it into account.
    g_appIni.ThumbWorkers = 0;
    CThumbnailPool::Instance().SetWorkerCount(CThumbnailPool::DefaultWorkerCount());
}

// A folder is accepted with or without its ending slash, but a relative path falls back to the
// default root. The album text has a fixed length of 19: a longer one is cut, 11 is filled up with
// zeros, and a character such as x throws the whole text away in favour of the default.
TEST(Settings, StoredFoldersAndAlbumText)
{
    const QString custom = TestSandbox::NewFolder("custom") + QStringLiteral("データ");
    struct Case
    {
        QString tovikDir;
        QString albumText;
        QString expectedRoot; // empty: the default root
        QString expectedAlbumText;
    } cases[] = {
        {custom, "1111111111111111111", custom + '/', "1111111111111111111"},
        {custom + '/', "11111111111111111110000", custom + '/', "1111111111111111111"},
        {"relative/data", "1x", QString(), "0001011110010000000"},
        {QString(), "11", QString(), "1100000000000000000"},
    };
    for (const Case& c : cases) {
        FreshPlaces places;
        {
            QSettings store(places.settingsFile, QSettings::IniFormat);
            if (!c.tovikDir.isEmpty())
                store.setValue("Setting/TovikDir", c.tovikDir);
            store.setValue("Setting/AlbumText", c.albumText);
        }
        InitGlobalSettings();
        // The default root differs for each FreshPlaces, so the table cannot hold it.
        const QString root = c.expectedRoot.isEmpty() ? places.dataRoot : c.expectedRoot;
        EXPECT_EQ(g_appIni.TovikDir, root) << c.tovikDir.toStdString();
        EXPECT_EQ(g_appIni.PhotoDir, root + QStringLiteral("写真管理/"));
        EXPECT_TRUE(QFileInfo(g_appIni.UnsortedDir).isDir());
        EXPECT_EQ(g_appIni.AlbumText, c.expectedAlbumText) << c.albumText.toStdString();
    }
}

TEST(Registry, ValuesRoundTripThroughOneIniFile)
{
    const QString file = TestSandbox::NewFolder("reg") + "sub/store.ini";
    CRegistry reg;
    EXPECT_EQ(reg.GetInt("Setting", "Quarry", 41), 41u); // not open: defaults
    EXPECT_EQ(reg.SetInt("Setting", "Quarry", 5), 0);
    EXPECT_EQ(reg.Open(file, QString(), 0), 0); // missing and not created
    ASSERT_EQ(reg.Open(file, QString(), 1), 1);
    EXPECT_TRUE(QFile::exists(file));

    EXPECT_EQ(reg.SetInt("Setting", "Quarry", 60), 1);
    EXPECT_EQ(reg.SetInt("Setting", "Minus", quint32(-1)), 1);
    EXPECT_EQ(reg.SetString("Setting", "TovikDir", QStringLiteral("/data/ゾルペッタデータ/")), 1);
    // Backslashes separate keys and one at the end is dropped, so the read below with
    // Default/PhotoDlg finds the same value.
    EXPECT_EQ(reg.SetString("Default\\PhotoDlg\\", "Width", QStringLiteral("640")), 1);
    EXPECT_EQ(reg.GetInt("Setting", "Quarry", 41), 60u);
    EXPECT_EQ(int(reg.GetInt("Setting", "Minus", 0)), -1);
    EXPECT_EQ(reg.GetInt("Setting", "Missing", 7), 7u);
    EXPECT_EQ(reg.GetInt("NoKey", "Quarry", 8), 8u);

    QString text;
    // The result counts Shift JIS bytes, not characters: this text has 15 characters, 8 of them
    // double-byte, so 23 bytes. A default that is handed out is counted in the same way, giving 4
    // for two kanji.
    EXPECT_EQ(reg.GetString("Setting", "TovikDir", &text),
              int(Sjis::ByteCount(QStringLiteral("/data/ゾルペッタデータ/"))));
    EXPECT_EQ(text, QStringLiteral("/data/ゾルペッタデータ/"));
    EXPECT_EQ(reg.GetString("Setting", "Missing", &text, QStringLiteral("既定")), 4);
    EXPECT_EQ(text, QStringLiteral("既定"));
    EXPECT_EQ(reg.GetString("Setting", "Missing", &text), 0);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(reg.GetString("Default/PhotoDlg", "Width"), QStringLiteral("640"));

    // A text longer than the 256-byte buffer comes back cut on a character boundary.
    const QString longText = QString(200, QChar(u'写'));
    reg.SetString("Setting", "Long", longText);
    // 200 kanji are 400 bytes. 127 of them take 254, and one more would fill all 256.
    EXPECT_EQ(reg.GetString("Setting", "Long", &text), 254);
    EXPECT_EQ(text, QString(127, QChar(u'写')));

    // Another store object over the same file sees the values (nothing is cached in between).
    CRegistry other;
    ASSERT_EQ(other.Open(file, QString(), 0), 1);
    EXPECT_EQ(other.GetInt("Setting", "Quarry", 0), 60u);

    // Deleting: a key with subkeys stays; a missing one is reported; a leaf key goes.
    EXPECT_EQ(reg.DeleteKey("Default"), CRegistry::ERROR_ACCESS_DENIED);
    EXPECT_EQ(reg.DeleteKey("Nothing"), CRegistry::ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(reg.DeleteKey("Default\\PhotoDlg"), 0);
    EXPECT_EQ(reg.GetString("Default\\PhotoDlg", "Width", "gone"), QStringLiteral("gone"));
    EXPECT_EQ(reg.GetInt("Setting", "Quarry", 0), 60u);

    // A value and a key of the same name are two things: deleting the key keeps the value.
    reg.SetInt("Default\\find", "title", 0);
    reg.SetString("Default\\find\\title", "find1", QStringLiteral("配筋"));
    // QSettings::remove on a name takes the value and what lies below it together, so dropping the
    // key alone needs more than that call.
    EXPECT_EQ(reg.DeleteKey("Default\\find\\title"), 0);
    EXPECT_EQ(reg.GetString("Default\\find\\title", "find1", "gone"), QStringLiteral("gone"));
    EXPECT_EQ(reg.GetInt("Default\\find", "title", 7), 0u);
}

TEST(Registry, BasePathPrefixesEveryKey)
{
    const QString file = TestSandbox::NewFolder("reg") + "store.ini";
    CRegistry reg;
    ASSERT_EQ(reg.Open(file, QStringLiteral("Album\\"), 1), 1);
    // Base path and key are joined by one slash although both end in a backslash here, and an
    // empty key leaves just the base.
    EXPECT_EQ(reg.MakeKeyPath("Setting\\"), QStringLiteral("Album/Setting"));
    EXPECT_EQ(reg.MakeKeyPath(QString()), QStringLiteral("Album"));
    reg.SetInt("Setting", "X", 3);
    QSettings raw(file, QSettings::IniFormat);
    EXPECT_EQ(raw.value("Album/Setting/X").toInt(), 3);
}

TEST(Settings, VersionText)
{
    const std::pair<const char*, const char*> cases[] = {
        {"3.0.0.3", "3.00.03"}, {"3.1.2.4", "3.01.24"}, {"10.12.0.0", "10.12.00"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(FormatVersionText(in), QString::fromLatin1(out)) << in;
}
