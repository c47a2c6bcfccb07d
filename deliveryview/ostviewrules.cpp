/*
 * Finds a medium's index and the settings file, names the per-user thumbnail cache, works out the
 * category tabs and keeps the window state, all without a window. At start, StartupXmlPath settles
 * which file to open, from the argument or from the folder above the program. BuildViewerTabs
 * turns the categories of the photos into a tab list, and TabKeeps needs that same list with a tab
 * index to filter photos. The functions hold nothing between calls; ViewerState carries its values
 * from Load to Save under one settings key.
 */
#include "ostviewrules.h"

#include "codec.h"
#include "profilefile.h"
#include "settings.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace OstviewRules {

namespace {

const QString kIndexName = QStringLiteral("INDEX_C.XML");

} // namespace

QString IndexXmlIn(const QString& mediumRoot)
{
    const QDir root(mediumRoot);
    // Listed and compared by name, because a direct lookup of INDEX_C.XML would miss index_c.xml
    // on a case-sensitive file system. The path returned keeps the spelling found in the folder.
    const QStringList names = root.entryList(QDir::Files | QDir::Hidden);
    for (const QString& name : names)
        if (name.compare(kIndexName, Qt::CaseInsensitive) == 0)
            return root.filePath(name);
    return QString();
}

QString FindIndexXml(const QString& programDir)
{
    QDir up(programDir);
    if (!up.cdUp())
        return QString();
    return IndexXmlIn(up.path());
}

QString StartupXmlPath(const QStringList& arguments, const QString& programDir)
{
    // Element 0 is the program itself, so the file is element 1; an empty argument counts as none.
    if (arguments.size() > 1 && !arguments.at(1).isEmpty()) {
        const QString& argument = arguments.at(1);
        // A path that is not a folder is returned even when nothing exists there, so the caller
        // can name it in its message.
        if (!QFileInfo(argument).isDir())
            return argument;
        const QString index = IndexXmlIn(argument);
        return index.isEmpty() ? QDir(argument).filePath(kIndexName) : index;
    }
    const QString index = FindIndexXml(programDir);
    if (!index.isEmpty())
        return index;
    // Only a viewer folder on a medium expects an index above it.
    const QDir program(programDir);
    if (program.dirName().compare(QStringLiteral("Markscope"), Qt::CaseInsensitive) != 0)
        return QString();
    // For a program in /m/Markscope this gives /m/INDEX_C.XML: cleanPath folds the "..".
    return QDir::cleanPath(program.absoluteFilePath(QStringLiteral("../") + kIndexName));
}

QString SettingsIniPath(const QString& programPath)
{
    const QFileInfo program(programPath);
    QString name = program.fileName();
    const int dot = name.lastIndexOf('.');
    // A dot at position 0 starts the name rather than a suffix: "a.b.exe" becomes "a.b.ini", but
    // ".viewer" becomes ".viewer.ini".
    if (dot > 0)
        name.truncate(dot);
    return program.absoluteDir().filePath(name + QStringLiteral(".ini"));
}

bool ReadPhotoDate(const QString& iniPath)
{
    if (!QFileInfo(iniPath).isFile())
        return true;
    return CProfileFile(iniPath).GetInt(QStringLiteral("SETTING"), QStringLiteral("PhotoDate"), 1) != 0;
}

QString MediumCachePath(const QString& cacheRoot, const QString& photoFolder, const QString& xmlPath)
{
    const QFileInfo xml(xmlPath);
    // Made absolute and cleaned, so that /m/PIC and /m/PIC/ lead to the same cache.
    QByteArray key = QDir::cleanPath(QFileInfo(photoFolder).absoluteFilePath()).toUtf8();
    // The line breaks keep the fields apart: without them size 12 with time 3 would give the same
    // key as size 1 with time 23.
    key += '\n' + QByteArray::number(xml.size()) + '\n' +
           QByteArray::number(xml.lastModified().toMSecsSinceEpoch());
    // The hash is 40 hex digits whatever the path's length or characters, so it always fits as a
    // file name.
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex();
    return QDir(cacheRoot).filePath(QString::fromLatin1(hash) + QStringLiteral(".tmb"));
}

QString DroppedXml(const QStringList& files)
{
    if (files.isEmpty())
        return QString();
    const QFileInfo first(files.first());
    if (!first.isFile() || first.suffix().compare(QStringLiteral("xml"), Qt::CaseInsensitive) != 0)
        return QString();
    return first.absoluteFilePath();
}

// Names are compared whole; one outside the table, such as 災害写真, gives an empty string, which
// CategoryTab takes as no alias.
QString CategoryAlias(const QString& fullName)
{
    static const struct
    {
        const char16_t* full;
        const char16_t* alias;
    } aliases[] = {
        {u"着手前及び完成写真", u"着手前完成"},
        {u"施工状況写真", u"施工状況"},
        {u"安全管理写真", u"安全"},
        {u"使用材料写真", u"材料"},
        {u"品質管理写真", u"品質"},
        {u"出来形管理写真", u"出来形等"},
    };
    for (const auto& entry : aliases)
        if (fullName == QString::fromUtf16(entry.full))
            return QString::fromUtf16(entry.alias);
    return QString();
}

QString CategoryCaption(const QString& fullName)
{
    // Counted in CP932 bytes, as the medium stores it: "写真" alone is four, so one more character keeps it.
    const QString suffix = QStringLiteral("写真");
    // "A写真" is five bytes and stays whole; "災写真" is six and becomes "災".
    if (Sjis::Encode(fullName).size() > 5 && fullName.endsWith(suffix))
        return fullName.left(fullName.size() - suffix.size());
    return fullName;
}

namespace {

ViewerTab CategoryTab(const QString& caption, const QString& fullName)
{
    ViewerTab tab{caption, ViewerTab::Category, {fullName}};
    const QString alias = CategoryAlias(fullName);
    // With both names in the list, TabKeeps accepts a photo filed under either of them.
    if (!alias.isEmpty())
        tab.names << alias;
    return tab;
}

QList<ViewerTab> FirstTabs()
{
    return {ViewerTab{QStringLiteral("(全て)"), ViewerTab::All, {}},
            ViewerTab{QStringLiteral("(未入力)"), ViewerTab::Uncategorised, {}}};
}

} // namespace

QList<ViewerTab> BuildViewerTabs(const QList<_PHOTODATA>& photos, const QStringList& setFullNames,
                                 const QStringList& setCaptions)
{
    QList<ViewerTab> tabs = FirstTabs();
    // Only answers whether a category has been met; the tabs themselves follow the order in which
    // the photos first use each category.
    QSet<QString> seen;
    for (const _PHOTODATA& photo : photos) {
        if (photo.Category.isEmpty() || seen.contains(photo.Category))
            continue;
        seen.insert(photo.Category);
        tabs << CategoryTab(CategoryCaption(photo.Category), photo.Category);
    }
    // Each category in use has its own tab by now, so no "(その他)" is needed and the given set is
    // ignored.
    if (!seen.isEmpty())
        return tabs;

    // Element 0 is the set's name, so a list of one element holds no category and the built-in
    // names are used.
    if (setFullNames.size() > 1) {
        for (int i = 1; i < setFullNames.size(); ++i) {
            // value() gives an empty string past the end, so a caption list shorter than the names
            // falls back to CategoryCaption.
            const QString caption = setCaptions.value(i);
            tabs << CategoryTab(caption.isEmpty() ? CategoryCaption(setFullNames[i]) : caption,
                                setFullNames[i]);
        }
    } else {
        static const char16_t* builtIn[] = {
            u"着手前及び完成写真", u"施工状況写真",   u"安全管理写真", u"使用材料写真",
            u"品質管理写真",       u"出来形管理写真", u"災害写真"};
        for (const char16_t* name : builtIn) {
            const QString full = QString::fromUtf16(name);
            tabs << CategoryTab(CategoryCaption(full), full);
        }
    }
    tabs << ViewerTab{QStringLiteral("(その他)"), ViewerTab::Other, {}};
    return tabs;
}

bool TabKeeps(const QList<ViewerTab>& tabs, int tab, const QString& category)
{
    if (tab < 0 || tab >= tabs.size())
        return true;
    const ViewerTab& t = tabs[tab];
    switch (t.role) {
    case ViewerTab::All:
        return true;
    case ViewerTab::Uncategorised:
        return category.isEmpty();
    case ViewerTab::Category:
        // The empty check keeps photos without a category out even if a set contains an empty
        // name.
        return !category.isEmpty() && t.names.contains(category);
    case ViewerTab::Other:
        // Aliases count as well: with the built-in tabs a photo under "安全" belongs to the 安全管理写真
        // tab and is not kept here.
        for (const ViewerTab& other : tabs)
            if (other.role == ViewerTab::Category && other.names.contains(category))
                return false;
        return true;
    }
    return true;
}

const QString ViewerState::kKey = QStringLiteral("Default\\Markscope\\main");

void ViewerState::Load(const CRegistry& reg)
{
    auto get = [&reg](const char* name, int def) {
        return int(reg.GetInt(kKey, QString::fromLatin1(name), quint32(def)));
    };
    LoadFrame(reg, kKey, kDefaultLeftCy);
    // A size out of range moves to the nearest end, 9 to 6, while order and disp below go back to
    // their defaults, so a stored order of 7 becomes 0 and not 4.
    thmbSize = qBound(0, get("thmbSize", 3), 6);
    order = get("order", 0);
    if (order < 0 || order > 4)
        order = 0;
    orderAsc = get("orderAsc", 1) != 0;
    disp = get("disp", 2);
    if (disp < 1 || disp > 4)
        disp = 2;
    dispSankou = get("dispSankou", 0) != 0 ? 1 : 0;
}

void ViewerState::Save(CRegistry& reg, bool minimized) const
{
    // Values are written as they stand; the range checks are made in Load.
    auto set = [&reg](const char* name, int value) {
        reg.SetInt(kKey, QString::fromLatin1(name), quint32(value));
    };
    SaveFrame(reg, kKey, minimized);
    set("thmbSize", thmbSize);
    set("order", order);
    set("orderAsc", orderAsc ? 1 : 0);
    set("disp", disp);
    set("dispSankou", dispSankou);
}

} // namespace OstviewRules
