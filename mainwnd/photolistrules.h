#pragma once
// The main photo list's rules that need no window: the category tabs and their filters, the orders of
// photo records and of plain picture files, the cell sizes of the zoom steps, the size menu, the status
// text, and the view state kept under Default\main.

#include "imagefileinfo.h"
#include "photodata.h"
#include "wintypes.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class CRegistry;

// Sort modes of the main list.
enum PhotoSortMode
{
    SortRegistration = 0,
    SortTitle = 1,
    SortFileSize = 2,
    SortCategory = 3,
    SortShotDate = 4
};

// The category tabs: their captions, per category the texts a tab filters on (short name + alias + full
// name), and the full name a photo dropped on the tab takes.
struct CategoryTabs
{
    QStringList captions;   // "(全て)", "(未入力)", the categories, "(その他)"
    QStringList names;      // full names; element 0 is the set's name
    QStringList shortNames; // element 0 is the set's name; "その他" appended last
    QStringList aliases;    // per element of shortNames (without the appended "その他")
};

// From the project's categories (fromProject) or the category file's default set; names and shortNames
// have the set's name as element 0; n is the number the reader returned (0: none found).
CategoryTabs BuildCategoryTabs(int n, bool fromProject, const QStringList& names,
                               const QStringList& shortNames);

// The filter of one category tab: none (every photo with a record), a text, and whether it is inverted.
struct CategoryFilter
{
    bool active = false;
    QString text;
    bool invert = false;
};
CategoryFilter MakeCategoryFilter(int tab, int tabCount, const CategoryTabs& tabs);
// The category a photo takes from a tab: the category's full name for a category tab (2 .. count - 2),
// else the empty text.
QString TabCategory(int tab, int tabCount, const CategoryTabs& tabs);
// Whether a photo of the category stays in the list under the filter.
bool KeepPhotoForFilter(const QString& category, const CategoryFilter& filter);

// A positive result puts a before b.
int ComparePhotoRecords(const _PHOTODATA& a, const _PHOTODATA& b, int mode, bool ascending);
int CompareFileInfos(const _IMGFILEINFO& a, const _IMGFILEINFO& b, int mode, bool ascending);

// Cell size of a zoom step (0..6) in a display mode (0..3); clientWidth and marginX for the details form.
QSize PhotoCellSize(int step, int mode, int clientWidth, int marginX);

// The size command checked for a slider position, and the slider position a size command sets.
int ZoomMenuCommand(int sliderPosition);
int ZoomSliderPosition(int command);

// "全 %dファイル (%s KB)" with the selected part when something is selected; a negative totalBytes gives
// the counts alone.
QString PhotoStatusText(int count, qint64 totalBytes, int selectedCount, qint64 selectedBytes);

// The effect of dropping files on the list: none without files, when the list shows no folder (the search
// results, or no folder selected) or when the first file comes from the folder the list shows (firstListed:
// the path of the list's first item, empty for an empty list); a move with Shift, else a copy. 0 none,
// 1 copy, 2 move. Either way the files are imported.
int PhotoListDropEffect(const QStringList& files, const QString& firstListed, bool shift, bool folderShown);

// One labelled line of a photo's texts.
struct PhotoTextLine
{
    QString label;
    QString value;
};
// "w × h  ,  nKB" of a photo.
QString PhotoSizeText(int width, int height, qint64 bytes);
// The lines under a thumbnail in the title-date-category form: title, shooting date, 写真区分; the date
// is left out when dates are hidden.
QStringList PhotoCaptionLines(const _PHOTODATA& record, bool showShotDate);
// The lines of the details form, in order; 撮影年月日 only when dates are shown.
QList<PhotoTextLine> PhotoDetailLines(const _PHOTODATA& record, bool showShotDate);
// The information area's left column; 撮影年月日 only when dates are shown (請負者説明 moves up).
QList<PhotoTextLine> PhotoInfoLeftLines(const _PHOTODATA& record, bool showShotDate);

// What a photo window keeps of its frame under its settings key: the rectangle, whether it was maximised,
// and the sizes of its left pane.
struct FrameWindowState
{
    int zoomed = 0;
    bool haveRect = false;
    QRect rect;
    int leftCx = 245;
    int leftCy = 240;

    void LoadFrame(const CRegistry& reg, const QString& key, int defaultLeftCy);
    // minimized: nothing of the rectangle or the zoom is written; maximised: only the zoom.
    void SaveFrame(CRegistry& reg, const QString& key, bool minimized) const;
    // A stored position pulled back inside the screen: left and top at least 0, at most screen - 64.
    static QRect PullInside(const QRect& stored, const QSize& screen);
};

// The window state of the main window.
struct MainViewState : FrameWindowState
{
    int tab = 0;
    QString curLibDir;
    QString curFolder;
    int thmbSize = 3;
    // Sort orders as the frame keeps them: the mode, negative when descending (so registration order
    // descending is kept, and comes back, as ascending).
    int order = 0;
    bool orderAsc = true;
    int orderMi = 0;
    bool orderMiAsc = true;
    int disp = 2;
    int dispMi = 1;
    int dispSankou = 0;

    static const QString kKey; // "Default\main"
    void Load(const CRegistry& reg);
    void Save(CRegistry& reg, bool minimized) const;
};
