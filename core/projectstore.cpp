// Project store: lifecycle, information file, paths and photo categories.

#include "projectstore.h"

#include "codec.h"
#include "profilefile.h"
#include "projectstore_p.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <functional>
#include <optional>
#include <utility>

using namespace StorePrivate;

CProjectStore g_projectStore;

namespace {

// These names and the keys below are looked up in existing information files, so a changed
// spelling would leave the old entries unread.
const QString kProjectSection = QStringLiteral("工事情報");
const QString kBaseSection = QStringLiteral("基礎情報");
const QString kCategorySection = QStringLiteral("写真区分");

// Longest file name the file system takes, in bytes of its encoding.
constexpr int kMaxFileNameBytes = 255;

// Ties a key of the information file to the member that holds its text and to the cap handed to
// Sjis::Truncate. Reading and writing share the table, so both cut a text at the same length.
struct InfoText
{
    const char16_t* key;
    QString _TOVIKINFO::*field;
    int cap;
};

// Text keys of [工事情報] in the order of the block.
const InfoText kInfoTexts[] = {
    {u"工事番号", &_TOVIKINFO::ProjectNo, TovikInfoCap::ProjectNo},
    {u"河川路線名", &_TOVIKINFO::RiverRoute, TovikInfoCap::RiverRoute},
    {u"工事名称", &_TOVIKINFO::ProjectName, TovikInfoCap::ProjectName},
    {u"工事箇所", &_TOVIKINFO::ProjectPlace, TovikInfoCap::ProjectPlace},
    {u"大分類", &_TOVIKINFO::ClientClass1, TovikInfoCap::ClientClass},
    {u"中分類", &_TOVIKINFO::ClientClass2, TovikInfoCap::ClientClass},
    {u"小分類", &_TOVIKINFO::ClientClass3, TovikInfoCap::ClientClass},
    {u"発注者コード", &_TOVIKINFO::ClientCode, TovikInfoCap::ClientCode},
    {u"請負者", &_TOVIKINFO::Contractor, TovikInfoCap::Contractor},
    {u"請負者コード", &_TOVIKINFO::ContractorCode, TovikInfoCap::ContractorCode},
    {u"工事実績システム登録番号", &_TOVIKINFO::RegistrationNo, TovikInfoCap::RegistrationNo},
    {u"備考", &_TOVIKINFO::Remarks, TovikInfoCap::Remarks},
    {u"工事分野", &_TOVIKINFO::ProjectField, TovikInfoCap::ProjectField},
    {u"工事業種", &_TOVIKINFO::ProjectIndustry, TovikInfoCap::ProjectIndustry},
    {u"工種", &_TOVIKINFO::WorkType, TovikInfoCap::WorkType},
    {u"工法型式", &_TOVIKINFO::WorkMethod, TovikInfoCap::WorkMethod},
    {u"住所コード", &_TOVIKINFO::AddressCode, TovikInfoCap::AddressCode},
    {u"工事内容", &_TOVIKINFO::ProjectContent, TovikInfoCap::ProjectContent},
    {u"西側境界座標経度", &_TOVIKINFO::WestLon, TovikInfoCap::Coordinate},
    {u"東側境界座標経度", &_TOVIKINFO::EastLon, TovikInfoCap::Coordinate},
    {u"北側境界座標緯度", &_TOVIKINFO::NorthLat, TovikInfoCap::Coordinate},
    {u"南側境界座標緯度", &_TOVIKINFO::SouthLat, TovikInfoCap::Coordinate},
};

// Compares the texts, not the pointers. WriteInfoFile uses the result without a null check, so
// each key it hands to putText must have a row in kInfoTexts.
const InfoText* infoText(const char16_t* key)
{
    for (const InfoText& t : kInfoTexts) {
        if (QStringView(t.key) == QStringView(key))
            return &t;
    }
    return nullptr;
}

} // namespace

namespace {

// Reads 1..maxDigits ASCII digits at *pos; -1 when there is none.
int readNumber(QStringView text, qsizetype* pos, int minDigits, int maxDigits)
{
    int value = 0;
    int digits = 0;
    // Stops after maxDigits even when more digits follow and leaves them to the caller: "2024-123"
    // reads month 12, no separator matches the 3, and the length check in ParseDateText rejects
    // the text.
    while (*pos < text.size() && digits < maxDigits) {
        const char16_t c = text[*pos].unicode();
        if (c < u'0' || c > u'9')
            break;
        value = value * 10 + (c - u'0');
        ++digits;
        ++*pos;
    }
    // Fewer digits than minDigits give -1 although *pos has already moved on, so a caller has to
    // give up at that point.
    return digits >= minDigits ? value : -1;
}

// Steps over one character when it is a or b. Otherwise *pos stays, so the caller can try another
// separator at the same place.
bool takeChar(QStringView text, qsizetype* pos, char16_t a, char16_t b)
{
    if (*pos >= text.size() || (text[*pos] != a && text[*pos] != b))
        return false;
    ++*pos;
    return true;
}

} // namespace

// "YYYY-MM-DD" or "YYYY-MM" (day 0), with '-' or '/', optionally followed by a time; zero when invalid.
// Read by hand: a project's every row passes through here when it opens.
SYSTEMTIME StorePrivate::ParseDateText(const QString& whole)
{
    // Filled only after the last check, so no early return hands out half a date.
    SYSTEMTIME date;
    const QStringView text = QStringView(whole).trimmed();
    qsizetype pos = 0;
    const int year = readNumber(text, &pos, 4, 4);
    if (year < 0 || !takeChar(text, &pos, u'-', u'/'))
        return date;
    const int month = readNumber(text, &pos, 1, 2);
    if (month < 0)
        return date;
    int day = 0;
    if (takeChar(text, &pos, u'-', u'/')) {
        day = readNumber(text, &pos, 1, 2);
        if (day < 0)
            return date;
    }
    int hour = 0;
    int minute = 0;
    int second = 0;
    // The time may also follow a month without a day, as in "2024-05 10:30". Seconds are optional;
    // a fraction or a time zone after them fails the length check below.
    if (takeChar(text, &pos, u' ', u'T')) {
        hour = readNumber(text, &pos, 1, 2);
        if (hour < 0 || !takeChar(text, &pos, u':', u':'))
            return date;
        minute = readNumber(text, &pos, 1, 2);
        if (minute < 0)
            return date;
        if (takeChar(text, &pos, u':', u':')) {
            second = readNumber(text, &pos, 1, 2);
            if (second < 0)
                return date;
        }
    }
    if (pos != text.size())
        return date;
    if (month < 1 || month > 12 || day > 31 || hour > 23 || minute > 59 || second > 59)
        return date;
    // Catches days the range check lets through, such as 2023-02-29 or 2024-04-31. Day 0 stands
    // for a date without a day and skips the calendar.
    if (day > 0 && !QDate::isValid(year, month, day))
        return date;
    date.wYear = quint16(year);
    date.wMonth = quint16(month);
    date.wDay = quint16(day);
    date.wHour = quint16(hour);
    date.wMinute = quint16(minute);
    date.wSecond = quint16(second);
    return date;
}

// Accepts a name only if it stays one level inside its folder. Both slashes are refused whatever
// the platform, as CreateSubFolders treats both as separators. The length counts encoded bytes,
// not characters: in UTF-8 a kanji of three bytes allows 85 of them (255 bytes), and 86 are
// refused.
bool StorePrivate::IsPlainName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    return QFile::encodeName(name).size() <= kMaxFileNameBytes;
}

CProjectStore::CProjectStore() : m_szTitle(QStringLiteral("工事写真ファイル作成")) {}

CProjectStore::~CProjectStore()
{
    Close();
}

BOOL CProjectStore::Open(const QString& projectFolder, BOOL loadPhotos, BOOL showError)
{
    // Saves and clears the project open before, so a failed open leaves the store empty and does
    // not fall back to the old project.
    Close();
    const QString folder = CleanFolder(projectFolder);
    const QString infoPath = folder + QLatin1Char('/') + kInfoFileName;
    if (!QFileInfo(infoPath).isFile()) {
        if (showError)
            Report({.what = QStringLiteral("指定の工事情報が存在しませんでした。")});
        return false;
    }
    if (loadPhotos && !LoadPhotos(folder)) {
        // m_bLoaded is still false on the failure paths, so this Close writes no information file
        // into the folder.
        Close();
        return false;
    }
    if (loadPhotos)
        RecoverUnfinishedFiles(folder + QLatin1Char('/'));
    if (showError && !m_refusedRows.isEmpty())
        Report({.what = RefusedRowsMessage(folder, m_refusedRows)});
    // Read into a local first: m_info takes it over only once the file was readable and its
    // project name is usable as a folder name.
    _TOVIKINFO info;
    if (!ReadInfoFile(infoPath, &info)) {
        if (showError) {
            Report({.what = QStringLiteral(
                        "工事情報ファイルが大きすぎるか読み込めないため、この工事を開けません。"),
                    .file = QDir::toNativeSeparators(infoPath)});
        }
        Close();
        return false;
    }
    if (!IsPlainName(info.ProjectName)) {
        if (showError) {
            Report(
                {.what = QStringLiteral("工事名称がフォルダ名として使用できないため、この工事を開けません。"),
                 .file = QDir::toNativeSeparators(folder)});
        }
        Close();
        return false;
    }
    m_info = info;
    // Splits the folder into the parts GetFolder joins again: "/lib/2024/A" gives the project
    // folder "A", the archive "2024" and the root "/lib/".
    const QFileInfo projectDir(folder);
    const QFileInfo archiveDir(projectDir.path());
    m_projectDirName = projectDir.fileName();
    m_szArchive = archiveDir.fileName();
    m_szLibRoot = AppPaths::WithSlash(archiveDir.path());
    m_bModified = false;
    m_bLoaded = true;
    // Has to come after the folder parts and m_info are set, as it builds its paths and the new
    // information file from them.
    FinishRename();
    return true;
}

void CProjectStore::FinishRename()
{
    // Only the presence of the marker file counts; its content is not read.
    const QString marker = GetFolder(true) + kRenameMarkerName;
    if (!QFileInfo::exists(marker))
        return;
    // A rename was cut short (or never reached the folder): the information file takes the folder's name.
    if (m_info.ProjectName != m_projectDirName) {
        m_info.ProjectName = m_projectDirName;
        if (!WriteInfoFile(GetFolder(true), &m_info))
            return; // the marker stays for the next open
    }
    // Reached only when the information file already has the folder's name or has just been
    // written with it.
    QFile::remove(marker);
}

QString CProjectStore::RefusedRowsMessage(const QString& projectFolder, const QStringList& names)
{
    constexpr int kNamesShown = 10;
    QStringList shown = names.mid(0, kNamesShown);
    // With 12 names, ten are listed and the last line stands for the other 2.
    if (names.size() > kNamesShown)
        shown << QStringLiteral("ほか%1件").arg(names.size() - kNamesShown);
    // The two texts go into one arg call, which fills both places in a single pass, so a "%2"
    // inside the folder path is not taken for a placeholder.
    return QStringLiteral("工事「%1」の写真データベースに、ファイル名ではなくパスが記録された行があります。\n"
                          "これらの行は読み込まず、そのファイルも扱いません。\n%2")
        .arg(QDir::toNativeSeparators(projectFolder), shown.join(QLatin1Char('\n')));
}

CoreErrors CProjectStore::TakeErrors()
{
    // Hands the collected errors over and leaves the list empty, so an error is delivered once.
    return std::exchange(m_errors, {});
}

bool CProjectStore::Report(CoreError error)
{
    m_errors.append(std::move(error));
    // The constant false lets a failing function report and return in one statement.
    return false;
}

void CProjectStore::Close()
{
    // Must run first: saving needs the folder parts, m_info and the open database for the counts,
    // and all of them are cleared below.
    SaveInfo();
    // A batch still open here is given up, not committed, and that has to happen while the
    // database is still open.
    if (m_batch) {
        m_batch->Rollback();
        m_batch.reset();
        m_batchDepth = 0;
        DropUnfinished();
    }
    m_db.Close();
    m_photos.clear();
    m_refusedRows.clear();
    m_index.clear();
    m_indexValid = false;
    ForgetNumbers();
    m_szLibRoot.clear();
    m_szArchive.clear();
    m_projectDirName.clear();
    m_info = _TOVIKINFO();
    m_bLoaded = false;
}

void CProjectStore::SaveInfo()
{
    // Without a loaded project there is no folder to write to, so closing an empty store writes
    // nothing.
    if (m_bModified && m_bLoaded)
        WriteInfoFile(GetFolder(true), &m_info);
    m_bModified = false;
}

// Changes only the name held in memory, from which GetFolder builds its paths; the folder on disk
// is not renamed here. A name that is not plain is ignored and the old one stays.
void CProjectStore::SetFolderName(const QString& name)
{
    if (IsPlainName(name))
        m_projectDirName = name;
}

QString CProjectStore::InfoFilePath() const
{
    return GetFolder(true) + kInfoFileName;
}

bool CProjectStore::ReadInfoFile(const QString& path, _TOVIKINFO* info)
{
    *info = _TOVIKINFO();
    if (!QFileInfo(path).isFile())
        return false;
    const CProfileFile ini(path);
    // CProfileFile treats an unreadable or oversized file as empty, so without this check it would
    // pass for a project with blank fields.
    if (!ini.IsRead())
        return false;
    const auto text = [&](const QString& section, const QString& key, int cap) {
        return Sjis::Truncate(ini.GetString(section, key), cap);
    };
    info->OrderYear = ini.GetInt(kProjectSection, QStringLiteral("発注年度"), 0);
    for (const InfoText& t : kInfoTexts)
        info->*t.field = text(kProjectSection, QString::fromUtf16(t.key), t.cap);
    info->StartDate = ParseDateText(ini.GetString(kProjectSection, QStringLiteral("工期開始日")));
    info->EndDate = ParseDateText(ini.GetString(kProjectSection, QStringLiteral("工期終了日")));
    info->StandardName = text(kBaseSection, QStringLiteral("基準名"), TovikInfoCap::StandardName);
    // A missing key and an empty value both end up with the default, here and for the code below.
    if (info->StandardName.isEmpty())
        info->StandardName = kDefaultStandardName;
    info->StandardCode = text(kBaseSection, QStringLiteral("適用要領基準"), TovikInfoCap::StandardCode);
    if (info->StandardCode.isEmpty())
        info->StandardCode = kDefaultStandardCode;
    info->PhotoCount = ini.GetInt(kProjectSection, QStringLiteral("写真枚数"), 0);
    info->RefCount = ini.GetInt(kProjectSection, QStringLiteral("参考図数"), 0);
    // Read as text because WriteInfoFile stores the colour as an unsigned 32-bit number and GetInt
    // would clamp it at 2147483647. Missing or non-numeric text gives the default colour.
    const QString colour = ini.GetString(kProjectSection, QStringLiteral("色"));
    bool ok = false;
    const qulonglong value = colour.trimmed().toULongLong(&ok);
    info->SpineColor = ok ? COLORREF(value) : kDefaultSpineColor;
    return true;
}

BOOL CProjectStore::WriteInfoFile(const QString& folder, _TOVIKINFO* info)
{
    if (folder.isEmpty())
        return false;
    // Another program may add to the project meanwhile: the counts are the database's, read and written
    // while its write lock is held, so the last writer's file holds every writer's photos.
    std::optional<CDbTransaction> lock;
    // The lock lives until the function returns, so it covers EndBatch as well. Nothing is written
    // to the database under it.
    if (m_db.IsOpen() && !m_db.IsReadOnly() && !m_db.InTransaction())
        lock.emplace(m_db);
    // The counts in the caller's info are overwritten in either case. The photos in memory serve
    // only when the database is closed or a query fails.
    if (!CountFromDatabase(&info->PhotoCount, &info->RefCount)) {
        info->PhotoCount = GetPhotoCount();
        int refs = 0;
        for (const _PHOTODATA& photo : m_photos)
            refs += int(photo.Refs.size());
        info->RefCount = refs;
    }

    // Loads the existing file first, so entries not written below, such as the photo categories,
    // stay in it.
    CProfileFile ini(AppPaths::WithSlash(CleanFolder(folder)) + kInfoFileName);
    // Gathers the writes below into a single save; without the batch each key would rewrite the
    // file.
    ini.BeginBatch();
    const auto put = [&](const char16_t* key, const QString& value) {
        ini.WriteString(kProjectSection, QString::fromUtf16(key), value);
    };
    const auto putText = [&](const char16_t* key) {
        const InfoText* t = infoText(key);
        put(key, Sjis::Truncate(info->*t->field, t->cap));
    };
    // In a new file the keys stand in the order of these calls, as each is added at the end of its
    // section. In an existing file a key keeps its place.
    put(u"発注年度", QString::number(info->OrderYear));
    putText(u"工事番号");
    putText(u"河川路線名");
    putText(u"工事名称");
    putText(u"工事箇所");
    // An unset date is written as an empty value, which ParseDateText reads back as zero.
    put(u"工期開始日", FormatDate(info->StartDate));
    put(u"工期終了日", FormatDate(info->EndDate));
    putText(u"大分類");
    putText(u"中分類");
    putText(u"小分類");
    putText(u"発注者コード");
    putText(u"請負者");
    putText(u"請負者コード");
    putText(u"工事実績システム登録番号");
    putText(u"備考");
    put(u"写真枚数", QString::number(info->PhotoCount));
    put(u"参考図数", QString::number(info->RefCount));
    put(u"色", QString::number(quint32(info->SpineColor)));
    putText(u"工事分野");
    putText(u"工事業種");
    putText(u"工種");
    putText(u"工法型式");
    putText(u"住所コード");
    putText(u"工事内容");
    putText(u"西側境界座標経度");
    putText(u"東側境界座標経度");
    putText(u"北側境界座標緯度");
    putText(u"南側境界座標緯度");
    ini.WriteString(kBaseSection, QStringLiteral("基準名"),
                    Sjis::Truncate(info->StandardName, TovikInfoCap::StandardName));
    ini.WriteString(kBaseSection, QStringLiteral("適用要領基準"),
                    Sjis::Truncate(info->StandardCode, TovikInfoCap::StandardCode));
    const bool written = ini.EndBatch();
    // The info just written, with the counts set above, becomes the store's own; when the caller
    // passed m_info itself there is nothing to copy.
    if (info != &m_info)
        m_info = *info;
    return written;
}

bool CProjectStore::CountFromDatabase(int* photos, int* refs)
{
    if (!m_db.IsOpen())
        return false;
    // Counted as a load shows them: a row whose name is a path is refused, and a drawing counts only with
    // its photo shown.
    QSet<QString> shown;
    int photoCount = 0;
    CDbStatement photoRows(m_db, QStringLiteral("SELECT \"FileName\" FROM \"TPhoto\""));
    while (photoRows.Next()) {
        const QString name = FitField(photoRows.Text(0), PhotoWidth::FileName);
        if (!IsPlainName(name))
            continue;
        // Names are case-folded so that a drawing finds its photo whatever the case in either
        // table. Two photo rows of one name count twice but stand once in this set.
        shown.insert(name.toCaseFolded());
        ++photoCount;
    }
    CDbStatement refRows(m_db, QStringLiteral("SELECT \"FileName\", \"FileNameAdd\" FROM \"TPhotoAdd\""));
    int refCount = 0;
    while (refRows.Next()) {
        if (shown.contains(refRows.Text(0).toCaseFolded()) &&
            IsPlainName(FitField(refRows.Text(1), RefWidth::FileNameAdd)))
            ++refCount;
    }
    // Next also ends a loop when a query fails, so the errors are checked after both loops.
    // Otherwise a count cut short would go out as the real one. The outputs are set only past this
    // point.
    if (!photoRows.IsValid() || !refRows.IsValid() || photoRows.HasError() || refRows.HasError())
        return false;
    *photos = photoCount;
    *refs = refCount;
    return true;
}

QString CProjectStore::FormatDate(const SYSTEMTIME& date)
{
    // A zero or implausible date gives an empty text. The time of day is not written.
    if (date.wYear < 1900 || date.wYear > 2100 || date.wMonth < 1 || date.wMonth > 12)
        return QString();
    // A date without a day comes out as "2024-05", which ParseDateText reads back with day 0.
    if (date.wDay == 0)
        return QString::asprintf("%04d-%02d", date.wYear, date.wMonth);
    return QString::asprintf("%04d-%02d-%02d", date.wYear, date.wMonth, date.wDay);
}

// ---------------------------------------------------------------------------------------------------
// Paths

QString CProjectStore::GetFolder(BOOL withRoot) const
{
    // An empty folder name means no project is open. Callers test for the empty result before they
    // build a path on it.
    if (m_projectDirName.isEmpty())
        return QString();
    // With the parts "/lib/", "2024" and "A" this gives "/lib/2024/A/", or "2024/A/" without the
    // root.
    QString path = withRoot ? m_szLibRoot : QString();
    path = AppPaths::WithSlash(path + m_szArchive);
    return AppPaths::WithSlash(path + m_projectDirName);
}

QString CProjectStore::GetRecycleFolder() const
{
    const QString folder = GetFolder(true);
    // Without this check a closed store would return a path relative to the current directory.
    return folder.isEmpty() ? QString() : folder + kRecycleFolderName + QLatin1Char('/');
}

BOOL CProjectStore::IsInRecycleBin(const QString& path) const
{
    const QStringList parts = ComponentsBelow(path, GetFolder(true));
    // Compares whole components at any depth and with regard to case, so a folder whose name
    // merely contains the recycle folder's name does not match.
    return parts.contains(kRecycleFolderName);
}

BOOL CProjectStore::IsUnsortedPath(const QString& path)
{
    return IsSameOrInside(path, UnsortedRoot());
}

bool CProjectStore::CreateSubFolders(const QString& relPath)
{
    const QString base = GetFolder(true);
    if (base.isEmpty())
        return false;
    QString folder = base;
    // Either slash separates levels, and empty parts are dropped, so a leading slash does not
    // restart the path at the root. An empty relPath creates nothing and returns true.
    const QStringList parts = QString(relPath)
                                  .replace(QLatin1Char('\\'), QLatin1Char('/'))
                                  .split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        // A part that would leave the project folder is not a folder level.
        if (!IsPlainName(part))
            return false;
        folder += part;
        // Levels that exist are passed over. When a later level fails, those already made stay.
        if (!QFileInfo(folder).isDir() && !QDir().mkdir(folder))
            return false;
        folder += QLatin1Char('/');
    }
    return true;
}

void CProjectStore::CreateTreeFolders(CFolderTree* tree, CFolderTree::Item item)
{
    if (!tree || !item)
        return;
    const CFolderTree::Item child = tree->FirstChild(item);
    const CFolderTree::Item start = child ? child : item;
    // Visits the start item, its following siblings and, depth first, their children.
    const std::function<void(CFolderTree::Item)> visit = [&](CFolderTree::Item first) {
        for (CFolderTree::Item it = first; it; it = tree->NextSibling(it)) {
            QStringList texts;
            // Collects the texts from the top level down to this item. For the levels A, B, C and
            // D the folder made is "C/D".
            for (CFolderTree::Item p = it; p; p = tree->Parent(p))
                texts.prepend(tree->ItemText(p));
            // The first two levels (the business class or the common root, and 工事区分) make no folder.
            if (texts.size() > 2)
                CreateSubFolders(texts.mid(2).join(QLatin1Char('/')));
            if (CFolderTree::Item c = tree->FirstChild(it))
                visit(c);
        }
    };
    visit(start);
}

// ---------------------------------------------------------------------------------------------------
// Queries

void CProjectStore::RebuildIndex() const
{
    m_index.clear();
    m_index.reserve(m_photos.size());
    // Runs from the last row to the first, as insert overwrites: for the names "a", "b", "A" the
    // key "a" is set to 2 and then to 0, so the first row of a name wins.
    for (int i = int(m_photos.size()) - 1; i >= 0; --i)
        m_index.insert(m_photos.at(i).FileName.toCaseFolded(), i);
    m_indexValid = true;
}

int CProjectStore::FindPhoto(const QString& fileName) const
{
    // The index is built on the first search after a change that invalidated it. The row found
    // holds only as long as the list is not replaced or reordered.
    if (!m_indexValid)
        RebuildIndex();
    return m_index.value(fileName.toCaseFolded(), -1);
}

const _PHOTODATA* CProjectStore::Photo(int row) const
{
    // Takes the -1 of FindPhoto directly and answers null. The pointer leads into m_photos, so do
    // not keep it across a change of the list.
    return row >= 0 && row < m_photos.size() ? &m_photos.at(row) : nullptr;
}

bool CProjectStore::UpdatePhoto(int row, const _PHOTODATA& photo)
{
    if (row < 0 || row >= m_photos.size())
        return false;
    // The index keeps the first row of each name: a new name may move it either way.
    if (m_photos.at(row).FileName.toCaseFolded() != photo.FileName.toCaseFolded())
        m_indexValid = false;
    // Only the record in memory changes; the database is not touched here.
    m_photos[row] = photo;
    return true;
}

void CProjectStore::SetPixelSize(int row, int width, int height, qint64 fileSize)
{
    if (row < 0 || row >= m_photos.size())
        return;
    // The file name stays as it is, so the index remains valid.
    _PHOTODATA& photo = m_photos[row];
    photo.Width = width;
    photo.Height = height;
    photo.filesize = fileSize;
}

void CProjectStore::SetFileSize(int row, qint64 fileSize)
{
    if (row >= 0 && row < m_photos.size())
        m_photos[row].filesize = fileSize;
}

void CProjectStore::ReplaceContent(QList<_PHOTODATA> photos)
{
    // Rows and Photo pointers taken before this call no longer apply.
    m_photos = std::move(photos);
    m_indexValid = false;
}

void CProjectStore::AppendRecord(const _PHOTODATA& photo)
{
    m_photos.append(photo);
    // With an invalid index there is nothing to keep up to date; the next FindPhoto builds it with
    // the new row included.
    if (!m_indexValid)
        return;
    const QString key = photo.FileName.toCaseFolded();
    // An existing entry stays, so the first row of a name wins here as it does in RebuildIndex.
    if (!m_index.contains(key))
        m_index.insert(key, int(m_photos.size()) - 1);
}

// ---------------------------------------------------------------------------------------------------
// Photo categories

int CProjectStore::ReadCategories(QStringList& names, QStringList& shortNames) const
{
    names.clear();
    shortNames.clear();
    if (GetFolder(true).isEmpty())
        return 0;
    const CProfileFile ini(InfoFilePath());
    const QString setName =
        Sjis::Truncate(ini.GetString(kCategorySection, QStringLiteral("NAME")), 255).trimmed();
    if (setName.isEmpty())
        return 0;
    // Position 0 of both lists holds the name of the set and the categories start at 1, so list
    // positions equal the key numbers in the file.
    names.append(setName);
    shortNames.append(setName);
    for (int i = 1;; ++i) {
        const QString name = ini.GetString(kCategorySection, QString::number(i));
        // The first missing or empty number ends the list: with the keys 1, 2 and 4 only two
        // categories are read.
        if (name.isEmpty())
            break;
        names.append(name);
    }
    for (int i = 1; i < names.size(); ++i) {
        const QString shortName = ini.GetString(kCategorySection, QStringLiteral("S%1").arg(i));
        // The full name stands in for a missing short name, so both lists have the same length.
        shortNames.append(shortName.isEmpty() ? names.at(i) : shortName);
    }
    return int(names.size()) - 1;
}

BOOL CProjectStore::WriteCategories(const QStringList& names, const QStringList& shortNames)
{
    if (names.isEmpty() || GetFolder(true).isEmpty())
        return false;
    QList<CProfileFile::KeyValue> entries;
    entries.append({QStringLiteral("NAME"), names.at(0)});
    for (int j = 1; j < names.size(); ++j)
        entries.append({QString::number(j), names.at(j)});
    // Starts at 1, as position 0 is the set name already written under NAME. The list may be
    // shorter than names; ReadCategories fills the gaps.
    for (int i = 1; i < shortNames.size(); ++i)
        entries.append({QStringLiteral("S%1").arg(i), shortNames.at(i)});
    CProfileFile ini(InfoFilePath());
    // The old section is replaced whole, so numbers beyond the new count do not linger. The file
    // is saved at once, apart from m_info and m_bModified.
    return ini.WriteSection(kCategorySection, entries);
}
