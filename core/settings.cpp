/*
 * Sets up the state the programs share at start-up: the INI-backed settings store, the g_appIni
 * record, the folders and the product texts. InitViewerSettings or InitGlobalSettings runs first,
 * and both open g_regUser before a setting is read, because an unopened store answers with
 * defaults. Reads go through the SettingKeys declarations into CRegistry, which opens the file
 * anew for each call. Folders, AlbumText, Quarry, AutoResize and ThumbWorkers are checked after
 * reading, so a bad stored value cannot reach g_appIni. LoadCustomPapers and LoadPhotoCategories
 * stand apart and read their own INI files when called.
 */
#include "settings.h"

#include "apppaths.h"
#include "codec.h"
#include "drawhelpers.h"
#include "filehelpers.h"
#include "numbers.h"
#include "profilefile.h"
#include "settingkeys.h"
#include "texthelpers.h"
#include "thumbnailpool.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <unistd.h>

_ZORPINI g_appIni;
CRegistry g_regUser;
_SOFTINFO g_softInfo;

COLORREF g_crSkin1 = 0;
COLORREF g_crSkin2 = 0;
COLORREF g_crSkin3 = 0;
COLORREF g_crSkin4 = 0;
COLORREF g_crSkin5 = 0;

QStringList g_imageExts;
// Kept equal to g_imageExts.size(); initBaseSettings sets both together.
int g_nImageExts = 0;

QString g_strAppDir;
QString g_strTempDir;

std::vector<_PAPERINFO> g_customPapers;

namespace {

constexpr int kRegistryTextBytes = 255;
constexpr qsizetype kPathBytes = 255;
constexpr int kQuarryMin = 2;
constexpr int kQuarryMax = 255;
constexpr int kAlbumTextLength = 19;
constexpr int kMaxPapers = 100;
constexpr int kPaperLineChars = 299;
// Name, size, columns, rows and the first four lengths; a line with fewer fields ends the paper
// list.
constexpr int kPaperMinFields = 8;
constexpr int kPaperLengthFields = 9;

const char* const kImageExtensions[] = {"gif", "jpg", "jpe", "jpeg", "mpt", "bmp", "pcd",  "fpx", "ico",
                                        "cur", "ani", "pct", "wmf",  "emf", "tif", "tiff", "clp", "pcx",
                                        "dcx", "xpm", "iff", "pbm",  "cut", "psd", "png",  "tga", "eps",
                                        "ras", "wpg", "xwd", "xbm",  "flc", "sgi", "itg",  "mac"};

// Turns a registry-style path into a QSettings group path: "\\Default\\Album\\" becomes
// "Default/Album".
QString normaliseKeyPath(QString path)
{
    path.replace('\\', '/');
    // One pass is not enough for longer runs: "////" first becomes "//". Once no double is left,
    // each end has at most one slash to drop.
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    if (path.startsWith('/'))
        path.remove(0, 1);
    if (path.endsWith('/'))
        path.chop(1);
    return path;
}

// A folder read from the store: absolute, within the path width, ending with '/'; else the default.
QString folderSetting(const TextSetting& setting, const QString& defaultFolder)
{
    QString value = setting.Get(defaultFolder);
    if (value.isEmpty() || !QDir::isAbsolutePath(value))
        return defaultFolder;
    // The slash is added before measuring, so the limit covers the path exactly as callers will
    // join file names to it.
    value = AppPaths::WithSlash(QDir::cleanPath(value));
    if (Sjis::ByteCount(value) > kPathBytes)
        return defaultFolder;
    return value;
}

void ensureFolder(const QString& folder)
{
    if (!FolderExists(folder))
        CreateFolderTree(folder);
}

// Gives exactly 19 characters of '0' and '1'. Longer text is cut and shorter text padded with '0',
// so "101" becomes "101" and sixteen zeros; one other character within the first 19 discards the
// whole text for the default.
QString albumTextSetting()
{
    QString text = SettingKeys::AlbumText.Get();
    text = text.left(kAlbumTextLength);
    for (QChar c : text) {
        if (c != '0' && c != '1')
            return SettingKeys::AlbumText.defaultText;
    }
    return text.leftJustified(kAlbumTextLength, '0');
}

// Needs g_strAppDir set beforehand, since the INI path is built from it. The record is reset
// first, and the version comes from the build's constant, not from the file.
void readSoftInfo()
{
    g_softInfo = _SOFTINFO();
    g_softInfo.version = FormatVersionText(QStringLiteral(TOVIK_VERSION_TEXT));
    const CProfileFile ini(g_strAppDir + QStringLiteral("ZorpTovik.ini"));
    const QString section = QStringLiteral("ソフト情報");
    auto read = [&](const char* key, qsizetype maxBytes) {
        // The limits count bytes in the Sjis encoding, not characters, so Japanese text reaches
        // them sooner than its length suggests.
        return Sjis::Truncate(ini.GetString(section, QString::fromUtf8(key)), maxBytes);
    };
    g_softInfo.title = read("タイトル名", 48);
    g_softInfo.maker = read("メーカー", 48);
    g_softInfo.contact = read("連絡先", 148);
    g_softInfo.tel = read("TEL", 15);
    g_softInfo.fax = read("FAX", 15);
    g_softInfo.mail = read("Mail", 48);
    g_softInfo.url = read("URL", 48);
}

} // namespace

// ---- CRegistry

BOOL CRegistry::Open(const QString& file, const QString& basePath, BOOL create)
{
    // Cleared before any check, so a failed Open does not leave the previous file or base path in
    // use.
    m_file.clear();
    m_basePath.clear();
    if (file.isEmpty())
        return 0;
    const QFileInfo info(file);
    if (!info.exists()) {
        if (!create)
            return 0;
        if (!QDir().mkpath(info.absolutePath()))
            return 0;
        // Opening for writing is enough to create the empty file; it is closed again when the
        // object leaves scope.
        QFile created(file);
        if (!created.open(QIODevice::WriteOnly))
            return 0;
    } else if (!info.isFile() || !info.isReadable()) {
        return 0;
    }
    m_file = info.absoluteFilePath();
    m_basePath = normaliseKeyPath(basePath);
    return 1;
}

QString CRegistry::MakeKeyPath(const QString& subKey) const
{
    const QString sub = normaliseKeyPath(subKey);
    if (m_basePath.isEmpty())
        return sub;
    if (sub.isEmpty())
        return m_basePath;
    return m_basePath + '/' + sub;
}

QString CRegistry::valueKey(const QString& subKey, const QString& valueName) const
{
    const QString key = MakeKeyPath(subKey);
    // With neither a base path nor a sub-key, the value sits at the top level of the file, without
    // a leading slash.
    return key.isEmpty() ? valueName : key + '/' + valueName;
}

// Falls back to the default for a closed store, a missing value, text that is not a decimal
// number, and a number outside -2147483648 to 4294967295.
quint32 CRegistry::GetInt(const QString& subKey, const QString& valueName, quint32 defaultValue) const
{
    if (!IsOpen())
        return defaultValue;
    const QSettings store(m_file, QSettings::IniFormat);
    const QVariant v = store.value(valueKey(subKey, valueName));
    if (!v.isValid())
        return defaultValue;
    bool ok = false;
    const qlonglong n = v.toString().trimmed().toLongLong(&ok);
    // The range spans both signed and unsigned 32-bit forms: "-1" and "4294967295" both return
    // 0xFFFFFFFF.
    if (!ok || n < qlonglong(INT32_MIN) || n > qlonglong(UINT32_MAX))
        return defaultValue;
    return quint32(n);
}

int CRegistry::GetString(const QString& subKey, const QString& valueName, QString* out,
                         const QString& defaultText) const
{
    QString text = defaultText;
    if (IsOpen()) {
        const QSettings store(m_file, QSettings::IniFormat);
        const QVariant v = store.value(valueKey(subKey, valueName));
        if (v.isValid())
            text = v.toString();
    }
    // The cut applies to the default text as well, so the returned byte count is at most 255
    // whichever text was used.
    text = Sjis::Truncate(text, kRegistryTextBytes);
    if (out)
        *out = text;
    return int(Sjis::ByteCount(text));
}

QString CRegistry::GetString(const QString& subKey, const QString& valueName,
                             const QString& defaultText) const
{
    QString text;
    GetString(subKey, valueName, &text, defaultText);
    return text;
}

BOOL CRegistry::SetInt(const QString& subKey, const QString& valueName, quint32 value)
{
    if (!IsOpen())
        return 0;
    QSettings store(m_file, QSettings::IniFormat);
    // Stored as the signed 32-bit number so that values such as -1 read back as written.
    store.setValue(valueKey(subKey, valueName), qint32(value));
    // Writes the change out now, so that the status checked next reflects the file write and a
    // later read through another QSettings object finds the value.
    store.sync();
    return store.status() == QSettings::NoError ? 1 : 0;
}

BOOL CRegistry::SetString(const QString& subKey, const QString& valueName, const QString& text)
{
    if (!IsOpen())
        return 0;
    QSettings store(m_file, QSettings::IniFormat);
    store.setValue(valueKey(subKey, valueName), text);
    store.sync();
    return store.status() == QSettings::NoError ? 1 : 0;
}

// Returns 0 on success or a Windows error code: ERROR_FILE_NOT_FOUND when the store is closed or
// the key holds no values, ERROR_ACCESS_DENIED when it has sub-keys or the write fails.
int CRegistry::DeleteKey(const QString& subKey)
{
    if (!IsOpen())
        return ERROR_FILE_NOT_FOUND;
    QSettings store(m_file, QSettings::IniFormat);
    const QString key = MakeKeyPath(subKey);
    if (!key.isEmpty())
        store.beginGroup(key);
    const bool hasChildren = !store.childGroups().isEmpty();
    const bool hasValues = !store.childKeys().isEmpty();
    if (!key.isEmpty())
        store.endGroup();
    // Decided before anything is removed, so a refused key keeps all its values. The search key,
    // for example, cannot go while a history list below it exists.
    if (hasChildren)
        return ERROR_ACCESS_DENIED;
    if (!hasValues)
        return ERROR_FILE_NOT_FOUND;
    // Only the key's own values go: a value of the parent named like the key is another thing (the
    // settings file keeps both under one path).
    if (!key.isEmpty())
        store.beginGroup(key);
    // childKeys() returns a list of its own, taken once before the loop, so removing values does
    // not disturb the iteration.
    for (const QString& value : store.childKeys())
        store.remove(value);
    if (!key.isEmpty())
        store.endGroup();
    store.sync();
    return store.status() == QSettings::NoError ? 0 : ERROR_ACCESS_DENIED;
}

// ---- start-up

QString FormatVersionText(const QString& dottedVersion)
{
    const QStringList parts = dottedVersion.split('.');
    auto part = [&](int i) { return parts.value(i).toInt(); };
    return QString::asprintf("%d.%02d.%d%d", part(0), part(1), part(2), part(3));
}

// Can be called again to refresh g_appIni from the store; it leaves the folders and AlbumText
// alone, which InitGlobalSettings fills.
void LoadRegistrySettings()
{
    using namespace SettingKeys;
    // The conversion to int restores negative values, so a stored -1 arrives below the lower
    // bounds and is caught there.
    const auto readInt = [](const IntSetting& setting) { return int(setting.Get()); };
    g_appIni.Quarry = qBound(kQuarryMin, readInt(Quarry), kQuarryMax);
    g_appIni.ActZoom = short(readInt(ActZoom));
    g_appIni.SelMode = short(readInt(SelMode));
    g_appIni.Recycled = short(readInt(Recycled));
    g_appIni.AutoResize = readInt(AutoResize);
    // The two ends are treated differently: 7 becomes 3, the declared default, while -2 becomes 0.
    if (g_appIni.AutoResize > 4)
        g_appIni.AutoResize = 3;
    if (g_appIni.AutoResize < 0)
        g_appIni.AutoResize = 0;
    g_appIni.Output = short(readInt(Output));
    g_appIni.Sankouzu = short(readInt(Sankouzu));
    g_appIni.ThumbWorkers = qBound(0, readInt(ThumbWorkers), CThumbnailPool::kMaxWorkers);
    CThumbnailPool::Instance().SetWorkerCount(CThumbnailPool::DefaultWorkerCount());
}

// Deletes the user's own files last modified over a month before now, and returns how many went,
// those in mail send folders included. The recursion passes the same now on, so one cut-off
// applies throughout.
int CleanWorkFolder(const QString& folder, const QDateTime& now)
{
    // An empty path would make QDir mean the current directory, and its old files would be
    // deleted.
    if (folder.isEmpty())
        return 0;
    // addMonths keeps the day when it exists and takes the month's last day otherwise.
    const QDateTime cutOff = now.addMonths(-1);
    const uint me = uint(::getuid());
    int deleted = 0;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        // The System filter also lists entries such as pipes and sockets; only regular files owned
        // by this user go on to the age test.
        if (entry.isSymLink() || !entry.isFile() || entry.ownerId() != me)
            continue;
        if (entry.lastModified() < cutOff && ForceDeleteFile(entry.filePath()))
            ++deleted;
    }
    // The folders of the mail sends go the same way, and the folder itself once it is empty.
    const QFileInfoList sendFolders =
        QDir(folder).entryInfoList({kMailSendFolderPattern}, QDir::Dirs | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : sendFolders) {
        if (entry.isSymLink() || !entry.isDir() || entry.ownerId() != me)
            continue;
        deleted += CleanWorkFolder(entry.filePath(), now);
        // rmdir removes only an empty directory, so a send folder that still holds a recent file
        // or one of another owner stays.
        QDir(folder).rmdir(entry.fileName());
    }
    return deleted;
}

// The registry, the skin colours and the picture extensions: what every program sets up first.
static void initBaseSettings()
{
    // Must come before any setting is read. The empty base path puts keys such as "Default/main"
    // directly at the root of the file.
    g_regUser.Open(AppPaths::SettingsFile(), QString(), 1);

    g_crSkin1 = 0xC2E6FF;
    g_crSkin2 = 0xD3E8F9;
    g_crSkin3 = 0x92A6DB;
    g_crSkin4 = 0x003965;
    g_crSkin5 = 0x727F9C;

    // Emptied first so that a second initialisation does not list every extension twice.
    g_imageExts.clear();
    for (const char* ext : kImageExtensions)
        g_imageExts.append(QString::fromLatin1(ext));
    g_nImageExts = int(g_imageExts.size());
}

// The lighter start-up: it sets no data folders in g_appIni, copies no master file and does not
// clean the work folder.
void InitViewerSettings()
{
    initBaseSettings();
    LoadRegistrySettings();
    g_strAppDir = AppPaths::ProgramDir();
    g_strTempDir = AppPaths::WorkDir();
    readSoftInfo();
    // A program running on a plain QCoreApplication has no GUI fonts, so the substitutions are
    // installed only when the instance is a QGuiApplication.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        InstallFontSubstitutions();
}

void InitGlobalSettings()
{
    initBaseSettings();

    // Comes first because the photo, unsorted and default album folders are built by appending to
    // it; its closing slash makes the plain joins work.
    g_appIni.TovikDir = folderSetting(SettingKeys::TovikDir, AppPaths::DefaultDataRoot());
    ensureFolder(g_appIni.TovikDir);
    g_appIni.PhotoDir = g_appIni.TovikDir + QStringLiteral("写真管理/");
    ensureFolder(g_appIni.PhotoDir);
    g_appIni.UnsortedDir = g_appIni.TovikDir + QStringLiteral("未整理/");
    ensureFolder(g_appIni.UnsortedDir);
    g_appIni.AlbumDir = folderSetting(SettingKeys::AlbumDir, g_appIni.TovikDir + QStringLiteral("アルバム/"));
    ensureFolder(g_appIni.AlbumDir);
    g_appIni.AlbumText = albumTextSetting();

    LoadRegistrySettings();

    g_strAppDir = AppPaths::ProgramDir();

    const QString masterName = QStringLiteral("TovikMst.mdb");
    const QString master = g_appIni.TovikDir + masterName;
    // Copied only when the data root has no master yet, so an existing one is never overwritten,
    // and only when the program folder supplies one.
    if (!QFileInfo(master).isFile() && QFileInfo(g_strAppDir + masterName).isFile())
        CopyFileWhole(g_strAppDir + masterName, master);

    g_strTempDir = AppPaths::WorkDir();
    // Restricts the work folder to its owner before it is used; the permissions are touched only
    // if the folder exists or could be made.
    if (QDir().mkpath(g_strTempDir))
        QFile::setPermissions(g_strTempDir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    CleanWorkFolder(g_strTempDir, QDateTime::currentDateTime());

    readSoftInfo();

    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        InstallFontSubstitutions();
}

// ---- program INI files

int LoadCustomPapers()
{
    g_customPapers.clear();
    const CProfileFile ini(AppPaths::ReadableDataFile(QStringLiteral("CustomPaper.ini")));
    const QString section = QStringLiteral("用紙");
    // Reads Paper1, Paper2 and so on up to Paper100. The first missing or malformed line ends the
    // list, so after a gap at Paper3 a Paper4 is not seen; papers already read are kept.
    for (int n = 1; n <= kMaxPapers; ++n) {
        const QString value = ini.GetString(section, QStringLiteral("Paper%1").arg(n)).left(kPaperLineChars);
        if (value.isEmpty() || !value.contains(','))
            break;
        QStringList fields = value.split(',');
        if (fields.size() < kPaperMinFields)
            break;
        for (QString& f : fields)
            f = TrimSpaces(f);

        _PAPERINFO paper;
        paper.name = Sjis::Truncate(fields[0], 51);
        const QString size = fields[1];
        // "#" marks a custom size as width:height. In "#100:150" the colon is at 4, so mid(1, 3)
        // gives 100 and the rest gives 150. Without "#" the field is a paper number.
        if (size.startsWith('#')) {
            const qsizetype colon = size.indexOf(':');
            if (colon < 0)
                break;
            paper.customWidth = ParseInt(size.mid(1, colon - 1));
            paper.customHeight = ParseInt(size.mid(colon + 1));
        } else {
            paper.paperNumber = ParseInt(size);
        }
        paper.columns = ParseInt(fields[2]);
        paper.rows = ParseInt(fields[3]);
        // Fields 4 to 12 hold up to nine lengths in millimetres, stored as twips. A line of eight
        // fields fills lengths[0] to lengths[3] and leaves the others as constructed.
        for (int i = 0; i < kPaperLengthFields && 4 + i < fields.size(); ++i)
            paper.lengths[i] = MmToTwips(ParseReal(fields[4 + i]));
        // The text is field 13, so it needs at least 14 fields; it ends at the next comma, as the
        // line was split on commas.
        if (fields.size() > 4 + kPaperLengthFields)
            paper.text = Sjis::Truncate(fields[4 + kPaperLengthFields], 119);
        g_customPapers.push_back(paper);
    }
    return int(g_customPapers.size());
}

// Element 0 of both lists is the set's own name and the categories follow from 1, so the returned
// count is one less than the list size. An unknown set returns 0 with empty lists; a set without
// categories returns 0 with its name in them.
int LoadPhotoCategories(int set, QStringList& names, QStringList& shortNames)
{
    names.clear();
    shortNames.clear();
    const CProfileFile ini(AppPaths::ReadableDataFile(QStringLiteral("ShasinKbn.ini")));
    QString section;
    // A non-zero set names its section directly, 2 giving "KBN2"; 0 follows the file's own SELECT
    // entry, or KBN1 when there is none.
    if (set != 0) {
        section = QStringLiteral("KBN%1").arg(set);
    } else {
        section = Sjis::Truncate(
            ini.GetString(QStringLiteral("DEFAULT"), QStringLiteral("SELECT"), QStringLiteral("KBN1")), 255);
        if (section.size() < 3)
            return 0;
    }
    const QString setName = ini.GetString(section, QStringLiteral("NAME"));
    if (setName.isEmpty())
        return 0;
    names.append(setName);
    shortNames.append(setName);
    // Categories are numbered without gaps: the first empty one ends the list.
    for (int i = 1;; ++i) {
        const QString name = ini.GetString(section, QString::number(i));
        if (name.isEmpty())
            break;
        names.append(name);
    }
    const int count = int(names.size()) - 1;
    for (int i = 1; i <= count; ++i) {
        const QString shortName = ini.GetString(section, QStringLiteral("S%1").arg(i));
        // The full name stands in for a missing short one, which keeps both lists equally long and
        // one index valid for both.
        shortNames.append(shortName.isEmpty() ? names[i] : shortName);
    }
    return count;
}
