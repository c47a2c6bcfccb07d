#pragma once
// The delivery viewer's rules that need no window: where the medium's index and the settings file are, the
// per-user thumbnail cache of a medium, the category tabs and what each keeps, and the window state.

#include "photodata.h"
#include "photolistrules.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

class CRegistry;

namespace OstviewRules {

// A medium's INDEX_C.XML in its root folder (the name matched without regard to case, so a lower-cased
// copy is found); empty when there is none.
QString IndexXmlIn(const QString& mediumRoot);
// The medium's INDEX_C.XML one folder above the program's folder; empty when there is none.
QString FindIndexXml(const QString& programDir);
// The file opened at start: the first argument (a medium's folder stands for its INDEX_C.XML), else the
// medium's index above the program's folder. Where that index is missing, the path it would have, so
// that it can be named; empty only for a program that is not in a medium's viewer folder.
QString StartupXmlPath(const QStringList& arguments, const QString& programDir);
// The settings file beside the program: its file name with the last suffix of the file name (not of a
// folder) replaced by ".ini".
QString SettingsIniPath(const QString& programPath);
// The PhotoDate setting of that file: false (dates hidden) only for a value of 0.
bool ReadPhotoDate(const QString& iniPath);
// The per-user thumbnail cache of a medium: below cacheRoot, named from the photo folder's path and the
// index file's size and time, so another medium or a rewritten one gets a fresh cache.
QString MediumCachePath(const QString& cacheRoot, const QString& photoFolder, const QString& xmlPath);
// Whether a dropped file is opened: only the first counts, and only an .xml file (any case).
QString DroppedXml(const QStringList& files);

// One category tab.
struct ViewerTab
{
    enum Role
    {
        All,           // every photo of the tree item
        Uncategorised, // photos without 写真区分
        Category,      // photos whose 写真区分 is one of names
        Other          // photos no category tab keeps, and those without 写真区分
    };
    QString caption;
    Role role = All;
    QStringList names; // full name and alias
};

// The second name a category is known by on older media, or empty.
QString CategoryAlias(const QString& fullName);
// A tab caption: a category of more than five CP932 bytes that ends in "写真" loses it.
QString CategoryCaption(const QString& fullName);
// The tabs: from the photos' categories when any photo has one; else from the given set (fullNames and
// captions, element 0 the set's name) with a last "(その他)"; else the built-in set.
QList<ViewerTab> BuildViewerTabs(const QList<_PHOTODATA>& photos, const QStringList& setFullNames,
                                 const QStringList& setCaptions);
// Whether tab keeps a photo of the category (an index outside the tabs keeps everything).
bool TabKeeps(const QList<ViewerTab>& tabs, int tab, const QString& category);

// The viewer's window state, under its own key of the user's settings.
struct ViewerState : FrameWindowState
{
    static constexpr int kDefaultLeftCy = 140;
    ViewerState() { leftCy = kDefaultLeftCy; }

    int thmbSize = 3;
    int order = 0;
    bool orderAsc = true;
    int disp = 2;
    int dispSankou = 0;

    static const QString kKey;
    void Load(const CRegistry& reg);
    void Save(CRegistry& reg, bool minimized) const;
};

} // namespace OstviewRules
