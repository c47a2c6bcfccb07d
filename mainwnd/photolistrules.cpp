/*
 * Decides what the main photo list shows and in which order, without touching a window.
 * BuildCategoryTabs lines up its lists so that tab k belongs to element k - 1; MakeCategoryFilter
 * turns a tab into a filter text by that rule, KeepPhotoForFilter tests a photo's category against
 * it, and TabCategory goes from a tab to the category name. The comparers answer with a positive
 * number when a belongs first. The two state structs read and write window and view settings
 * through CRegistry, and the main window's Load and Save begin with the frame's part.
 */
#include "photolistrules.h"

#include "commandids.h"
#include "datetime.h"
#include "numbers.h"
#include "photocategory.h"
#include "projectstore.h"
#include "settings.h"
#include "texthelpers.h"

#include <QtGlobal>

namespace {

const QString kAll = QStringLiteral("(全て)");
const QString kNone = QStringLiteral("(未入力)");
const QString kOther = QStringLiteral("(その他)");
const QString kOtherShort = QStringLiteral("その他");
// Fills element 0 of the lists, which no category tab reads: those tabs start at 2 and so read
// from element 1.
const QString kDefaultSetName = QStringLiteral("デジタル写真管理情報基準(案)");

// Ascending puts the smaller first: a positive result for a < b.
int Ordered(int less, bool ascending)
{
    return ascending ? less : -less;
}

template <typename T> int CompareValues(const T& a, const T& b)
{
    return a < b ? 1 : (b < a ? -1 : 0);
}

int CompareTexts(const QString& a, const QString& b)
{
    // The sign is turned round to match CompareValues: "a" against "b" yields 1.
    const int c = SafeCompareNoCase(a, b);
    return c < 0 ? 1 : (c > 0 ? -1 : 0);
}

int CompareDates(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    const int c = CompareSystemTime(a, b);
    return c < 0 ? 1 : (c > 0 ? -1 : 0);
}

} // namespace

// With n >= 1 the caller's lists are used, else six fixed categories. Captions have two leading
// entries and the other lists one, hence the shift by one: in the fixed set tab 4 is 材料, which is
// element 3 of names and shortNames.
CategoryTabs BuildCategoryTabs(int n, bool fromProject, const QStringList& names,
                               const QStringList& shortNames)
{
    CategoryTabs tabs;
    tabs.captions << kAll << kNone;
    if (n >= 1) {
        // Starts at 1 because element 0 is the set's name, which gets no tab.
        for (qsizetype i = 1; i < names.size(); ++i)
            tabs.captions << names[i];
        tabs.captions << kOther;
        tabs.names = names;
        tabs.shortNames = shortNames;
        if (fromProject) {
            for (qsizetype i = 0; i < names.size(); ++i)
                tabs.aliases << QString();
        } else {
            // The category file's default set lists its categories in this order.
            tabs.aliases << kDefaultSetName << QStringLiteral("着手前完成") << QStringLiteral("施工状況")
                         << QStringLiteral("安全") << QStringLiteral("材料") << QStringLiteral("品質")
                         << QStringLiteral("出来形等") << QString() << QString();
        }
        tabs.shortNames << kOtherShort;
        return tabs;
    }
    const QStringList fixed = {QStringLiteral("着手前完成"), QStringLiteral("施工状況"),
                               QStringLiteral("材料"),       QStringLiteral("安全"),
                               QStringLiteral("品質"),       QStringLiteral("出来形等")};
    tabs.captions << fixed << kOther;
    tabs.names << kDefaultSetName;
    for (const QString& shortName : fixed)
        tabs.names << PhotoCategory::StandardName(shortName);
    tabs.shortNames << kDefaultSetName << fixed << kOtherShort;
    // Eight entries to match shortNames: the set's name, six categories and その他.
    for (int i = 0; i < 8; ++i)
        tabs.aliases << QString();
    return tabs;
}

// The position decides: no filter for tab 0 or a tab out of range, an active but empty text for
// tab 1, one category's texts for 2 to tabCount - 2, and all of those joined and inverted for the
// last tab. The fixed set has nine tabs, so its categories are tabs 2 to 7 and tab 8 is inverted.
CategoryFilter MakeCategoryFilter(int tab, int tabCount, const CategoryTabs& tabs)
{
    // The full name too: a category typed as the tab reads is listed under that tab.
    auto tabText = [&tabs](int k) {
        // value() gives an empty string past a list's end, so a shorter list adds nothing instead
        // of failing.
        const QString shortName = tabs.shortNames.value(k - 1);
        return shortName + tabs.aliases.value(k - 1) + tabs.names.value(k - 1);
    };
    CategoryFilter filter;
    if (tab <= 0 || tab >= tabCount)
        return filter;
    filter.active = true;
    if (tab == 1)
        return filter; // the empty text: photos without a category
    if (tab <= tabCount - 2) {
        filter.text = tabText(tab);
        return filter;
    }
    for (int k = 2; k <= tabCount - 2; ++k)
        filter.text += tabText(k);
    filter.invert = true;
    return filter;
}

QString TabCategory(int tab, int tabCount, const CategoryTabs& tabs)
{
    if (tab < 2 || tab > tabCount - 2)
        return QString();
    // Same k - 1 shift as in the filter; the short name steps in when the full name is empty or
    // absent.
    const QString name = tabs.names.value(tab - 1);
    return name.isEmpty() ? tabs.shortNames.value(tab - 1) : name;
}

// The category is searched for inside the filter text, not the reverse, so the short name, the
// alias and the full name all match, as does any piece of the joined text. With the fixed set, 材料
// is kept on its own tab and dropped on the inverted last one.
bool KeepPhotoForFilter(const QString& category, const CategoryFilter& filter)
{
    if (!filter.active)
        return true;
    // Handled apart because every text contains the empty string. A photo without a category
    // appears under (未入力) and also under the inverted (その他).
    if (category.isEmpty())
        return filter.text.isEmpty() || filter.invert;
    if (filter.text.isEmpty())
        return false;
    return filter.text.contains(category, Qt::CaseSensitive) != filter.invert;
}

// Walks a chain of keys and stops at the first that differs; the assignments in the conditions
// leave that key's result in c. The direction applies to the tie-breakers too, so descending is
// the exact reverse of ascending.
int ComparePhotoRecords(const _PHOTODATA& a, const _PHOTODATA& b, int mode, bool asc)
{
    // The last tie-break of the other modes and the whole order for registration: sortNo first,
    // then the file name.
    auto tail = [&]() {
        if (int c = CompareValues(a.sortNo, b.sortNo))
            return Ordered(c, asc);
        return Ordered(CompareTexts(a.FileName, b.FileName), asc);
    };
    int c = 0;
    switch (mode) {
    case SortTitle:
        if ((c = CompareTexts(a.Title, b.Title)) || (c = CompareTexts(a.Category, b.Category)))
            return Ordered(c, asc);
        return tail();
    case SortFileSize:
        // Compared unsigned, so a size of 2 GB or more still counts as larger than a small one.
        if ((c = CompareValues(quint32(a.filesize), quint32(b.filesize))))
            return Ordered(c, asc);
        return tail();
    case SortCategory:
        if ((c = CompareTexts(a.Category, b.Category)) || (c = CompareTexts(a.Title, b.Title)))
            return Ordered(c, asc);
        return tail();
    case SortShotDate:
        if ((c = CompareDates(a.ShotDate, b.ShotDate)) || (c = CompareTexts(a.Category, b.Category)) ||
            (c = CompareTexts(a.Title, b.Title)))
            return Ordered(c, asc);
        return tail();
    default:
        return tail();
    }
}

// Modes other than size and date use the file name. Size and date have no tie-break here, so equal
// values give 0.
int CompareFileInfos(const _IMGFILEINFO& a, const _IMGFILEINFO& b, int mode, bool asc)
{
    if (mode == SortFileSize)
        return Ordered(CompareValues(qint32(a.fileSize), qint32(b.fileSize)), asc);
    if (mode == SortShotDate) {
        // Joins both halves of the FILETIME into one number; the low half alone wraps about every
        // seven minutes.
        const quint64 ta = (quint64(a.lastWriteTime.dwHighDateTime) << 32) | a.lastWriteTime.dwLowDateTime;
        const quint64 tb = (quint64(b.lastWriteTime.dwHighDateTime) << 32) | b.lastWriteTime.dwLowDateTime;
        return Ordered(CompareValues(ta, tb), asc);
    }
    return Ordered(CompareTexts(a.fileName, b.fileName), asc);
}

// Step 3 gives 140 by 126, which mode 1 raises to 141 high and mode 2 to 166. Mode 3 takes its
// width from the client area and is at least 132 high, so steps 0 to 3 look alike there and step 4
// has 153.
QSize PhotoCellSize(int step, int mode, int clientWidth, int marginX)
{
    const int w = 30 * step + 50;
    const int h = int(0.9 * w);
    QSize size(w, h);
    if (mode == 1)
        size.setHeight(h + 15);
    else if (mode == 2)
        size.setHeight(h + 40);
    else if (mode == 3)
        size = QSize(clientWidth - 2 * marginX - 4, qMax(h, 132));
    // A client area narrower than its margins would make the mode 3 width negative.
    return QSize(qMax(size.width(), 10), qMax(size.height(), 10));
}

int ZoomMenuCommand(int position)
{
    // Seven slider positions share five commands: 1 and 2 give the second, 4 and 5 the fourth. The
    // command ids must be consecutive from ID_SIZE_SMALLEST.
    static const int commands[] = {0, 1, 1, 2, 3, 3, 4};
    return ID_SIZE_SMALLEST + commands[qBound(0, position, 6)];
}

int ZoomSliderPosition(int command)
{
    // One position per command, chosen so that ZoomMenuCommand leads back to the same command;
    // other commands give -1.
    static const int positions[] = {0, 2, 3, 4, 6};
    const int k = command - ID_SIZE_SMALLEST;
    return k >= 0 && k < 5 ? positions[k] : -1;
}

namespace {
// A total in KB, rounded as BytesToKB rounds one file's size, in 64 bits: a folder passes 4 GB.
QString totalKBText(qint64 bytes)
{
    // 1 to 1023 bytes count as 1 KB; above that halves round up, so 1535 bytes give 1 and 1536
    // give 2.
    const qint64 kb = bytes <= 0 ? 0 : bytes < 1024 ? 1 : (bytes + 512) >> 10;
    return IntToStrComma64(kb);
}
} // namespace

QString PhotoStatusText(int count, qint64 totalBytes, int selectedCount, qint64 selectedBytes)
{
    if (totalBytes < 0) {
        QString text = QStringLiteral("全 %1ファイル").arg(count);
        if (selectedCount > 0)
            text += QStringLiteral("  うち %1個のファイルを選択").arg(selectedCount);
        return text;
    }
    QString text = QStringLiteral("全 %1ファイル (%2 KB)").arg(count).arg(totalKBText(totalBytes));
    if (selectedCount > 0)
        text += QStringLiteral("  うち %1個のファイルを選択 (%2 KB)")
                    .arg(selectedCount)
                    .arg(totalKBText(selectedBytes));
    return text;
}

int PhotoListDropEffect(const QStringList& files, const QString& firstListed, bool shift, bool folderShown)
{
    if (files.isEmpty() || !folderShown)
        return 0;
    // D:/work/a.jpg gives D:/work/; a path without a slash gives the empty text, as lastIndexOf
    // returns -1.
    auto folderOf = [](const QString& path) { return path.left(path.lastIndexOf('/') + 1); };
    if (!firstListed.isEmpty() &&
        folderOf(firstListed).compare(folderOf(files.first()), Qt::CaseInsensitive) == 0)
        return 0;
    return shift ? 2 : 1;
}

// ---- photo texts ------------------------------------------------------------------------------

QString PhotoSizeText(int width, int height, qint64 bytes)
{
    return QStringLiteral("%1 × %2  ,  %3KB").arg(width).arg(height).arg(BytesToKB(quint32(bytes)));
}

QStringList PhotoCaptionLines(const _PHOTODATA& record, bool showShotDate)
{
    if (!showShotDate)
        return {record.Title, record.Category};
    return {record.Title, CProjectStore::FormatDate(record.ShotDate), record.Category};
}

QList<PhotoTextLine> PhotoDetailLines(const _PHOTODATA& record, bool showShotDate)
{
    QList<PhotoTextLine> lines = {
        {QStringLiteral("写真タイトル"), record.Title},
        {QStringLiteral("ファイル名"), record.FileName},
        {QStringLiteral("写真･ﾌｧｲﾙｻｲｽﾞ"), PhotoSizeText(record.Width, record.Height, record.filesize)},
        {QStringLiteral("撮影年月日"), CProjectStore::FormatDate(record.ShotDate)},
        {QStringLiteral("写真区分"), record.Category},
        {QStringLiteral("工種"), record.WorkType},
        {QStringLiteral("種別"), record.WorkKind},
        {QStringLiteral("細別"), record.WorkDetail},
        {QStringLiteral("請負者説明"), record.ContractorNote},
    };
    // Index 3 is the 撮影年月日 line above, so a line inserted before it changes this number.
    if (!showShotDate)
        lines.removeAt(3);
    return lines;
}

QList<PhotoTextLine> PhotoInfoLeftLines(const _PHOTODATA& record, bool showShotDate)
{
    QList<PhotoTextLine> lines = {
        {QStringLiteral("写真タイトル"), record.Title},
        {QStringLiteral("ファイル名"), record.FileName},
        {QStringLiteral("写真･ﾌｧｲﾙｻｲｽﾞ"), PhotoSizeText(record.Width, record.Height, record.filesize)},
        {QStringLiteral("撮影年月日"), CProjectStore::FormatDate(record.ShotDate)},
        {QStringLiteral("請負者説明"), record.ContractorNote},
    };
    if (!showShotDate)
        lines.removeAt(3);
    return lines;
}

// ---- view state -------------------------------------------------------------------------------

void FrameWindowState::LoadFrame(const CRegistry& reg, const QString& key, int defaultLeftCy)
{
    // The registry holds unsigned numbers; the cast back restores negatives, such as a left edge
    // of -8.
    auto get = [&reg, &key](const char* name, int def) {
        return int(reg.GetInt(key, QString::fromLatin1(name), quint32(def)));
    };
    zoomed = get("mainRect.zoomed", 0);
    const int l = get("mainRect.left", 0), t = get("mainRect.top", 0);
    const int r = get("mainRect.right", 0), b = get("mainRect.bottom", 0);
    // Missing edges read as 0 and so form no rectangle, which leaves rect untouched.
    haveRect = r > l && b > t;
    // The stored right and bottom lie one past the edge, while QRect's corner is inclusive: left
    // 100 and right 900 give a width of 800.
    if (haveRect)
        rect = QRect(QPoint(l, t), QPoint(r - 1, b - 1));
    leftCx = qMax(50, get("leftFrame.cx", 245));
    leftCy = qMax(50, get("leftFrame.cy", defaultLeftCy));
}

void FrameWindowState::SaveFrame(CRegistry& reg, const QString& key, bool minimized) const
{
    auto set = [&reg, &key](const char* name, int value) {
        reg.SetInt(key, QString::fromLatin1(name), quint32(value));
    };
    if (!minimized) {
        set("mainRect.zoomed", zoomed ? 1 : 0);
        // While maximised, the rectangle stored earlier is left in place.
        if (!zoomed && haveRect) {
            set("mainRect.left", rect.left());
            set("mainRect.top", rect.top());
            set("mainRect.right", rect.left() + rect.width());
            set("mainRect.bottom", rect.top() + rect.height());
        }
    }
    set("leftFrame.cx", leftCx);
    set("leftFrame.cy", leftCy);
}

const QString MainViewState::kKey = QStringLiteral("Default\\main");

void MainViewState::Load(const CRegistry& reg)
{
    auto get = [&reg](const char* name, int def) {
        return int(reg.GetInt(kKey, QString::fromLatin1(name), quint32(def)));
    };
    LoadFrame(reg, kKey, 240);
    // Not clamped here; MakeCategoryFilter treats a tab out of range as no filter.
    tab = get("tab", 0);
    curLibDir = reg.GetString(kKey, QStringLiteral("curLibDir"));
    curFolder = reg.GetString(kKey, QStringLiteral("curFolder"));
    thmbSize = qBound(0, get("thmbSize", 3), 6);
    order = qBound(0, get("order", 0), 4);
    orderAsc = get("orderAsc", 1) != 0;
    orderMi = qBound(0, get("orderMi", 0), 4);
    orderMiAsc = get("orderMiAsc", 1) != 0;
    disp = get("disp", 2);
    dispMi = get("dispMi", 1);
    dispSankou = get("dispSankou", 0);
}

void MainViewState::Save(CRegistry& reg, bool minimized) const
{
    auto set = [&reg](const char* name, int value) {
        reg.SetInt(kKey, QString::fromLatin1(name), quint32(value));
    };
    SaveFrame(reg, kKey, minimized);
    set("tab", tab);
    // An empty path is not written, so a value stored earlier remains.
    if (!curLibDir.isEmpty())
        reg.SetString(kKey, QStringLiteral("curLibDir"), curLibDir);
    if (!curFolder.isEmpty())
        reg.SetString(kKey, QStringLiteral("curFolder"), curFolder);
    set("thmbSize", thmbSize);
    set("order", order);
    set("orderAsc", orderAsc ? 1 : 0);
    set("orderMi", orderMi);
    set("orderMiAsc", orderMiAsc ? 1 : 0);
    set("disp", disp);
    set("dispMi", dispMi);
    set("dispSankou", dispSankou);
}

// Only the left and top edges move; right and bottom keep their stored place, so left -20 with
// width 400 becomes left 0 with width 380.
QRect FrameWindowState::PullInside(const QRect& stored, const QSize& screen)
{
    int left = qMax(0, stored.left()), top = qMax(0, stored.top());
    left = qMin(left, screen.width() - 64);
    top = qMin(top, screen.height() - 64);
    const int right = stored.left() + stored.width(), bottom = stored.top() + stored.height();
    // Keeps at least one pixel when the stored rectangle lies wholly left of or above the screen.
    return QRect(QPoint(left, top), QPoint(qMax(right, left + 1) - 1, qMax(bottom, top + 1) - 1));
}
