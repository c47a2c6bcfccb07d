/*
 * Builds the menu bar and popup menus from flat item tables and looks up the keys that run the
 * same commands. A table is read left to right: a start row opens a menu, an end row closes it,
 * and AddItems recurses for nesting, so starts and ends have to balance. Each command row becomes
 * a QAction that carries the command number as its data, which FindCommand later searches for. The
 * key table serves two sides: KeyText prints a key beside a menu text, and AcceleratorCommand
 * turns a pressed key into a command number. The actions get no Qt shortcut of their own, so
 * showing a key and acting on it are separate steps.
 */
#include "mainmenus.h"

#include "commandids.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <iterator>
#include <vector>

namespace {

// One item: a command with its text, a separator (id 0, no text), a sub-menu start (id -1) or end (id -2).
struct Item
{
    // The values 0, -1 and -2 steer AddItems, so a real command has to use some other number or it
    // would be read as structure.
    int id;
    // UTF-8 text, null for separators and ends. It points at a string literal, so copying an Item
    // copies just the pointer and the text outlives a temporary table.
    const char* text;
};

// AddItems tests the id before it touches the text, so the null text of this row and of kEnd is
// not read.
constexpr Item kSep = {0, nullptr};
constexpr Item kEnd = {-2, nullptr};

// A key with its modifiers and the command it runs; one command may have several rows.
struct KeyCommand
{
    QKeyCombination key;
    int id;
};

// Row order matters where a command has two keys: KeyText shows the first, so ID_PHOTO_VIEWER is
// labelled with Return and not Enter. Both rows are needed because Qt reports the main Return key
// and the keypad Enter as different keys. A key combination should stand here once, since
// AcceleratorCommand also stops at the first match.
const KeyCommand kAccelerators[] = {
    {Qt::CTRL | Qt::Key_I, ID_IMPORT_CAMERA},
    {Qt::CTRL | Qt::Key_A, ID_EDIT_SELECT_ALL},
    {Qt::CTRL | Qt::Key_F, ID_PHOTO_SEARCH},
    {Qt::SHIFT | Qt::Key_Return, ID_PHOTO_INFO_INPUT},
    {Qt::SHIFT | Qt::Key_Enter, ID_PHOTO_INFO_INPUT},
    {QKeyCombination(Qt::Key_1), ID_SIZE_SMALLEST},
    {QKeyCombination(Qt::Key_2), ID_SIZE_SMALL},
    {QKeyCombination(Qt::Key_3), ID_SIZE_MEDIUM},
    {QKeyCombination(Qt::Key_4), ID_SIZE_LARGE},
    {QKeyCombination(Qt::Key_5), ID_SIZE_LARGEST},
    {QKeyCombination(Qt::Key_Delete), ID_PHOTO_DELETE},
    {Qt::CTRL | Qt::Key_M, ID_KEY_CTRL_M},
    {QKeyCombination(Qt::Key_F2), ID_PHOTO_RENAME},
    {Qt::CTRL | Qt::Key_F5, ID_VIEW_REMAKE_THUMBNAILS},
    {Qt::CTRL | Qt::Key_P, ID_FILE_PRINT},
    {QKeyCombination(Qt::Key_Return), ID_PHOTO_VIEWER},
    {QKeyCombination(Qt::Key_Enter), ID_PHOTO_VIEWER},
    {Qt::CTRL | Qt::Key_E, ID_FOLDER_EXPLORE},
    {Qt::CTRL | Qt::Key_N, ID_KEY_CTRL_N},
    {QKeyCombination(Qt::Key_F8), ID_PHOTO_COLOR_CORRECT},
    {Qt::CTRL | Qt::Key_F8, ID_PHOTO_PROCESS},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_I, ID_IMPORT_FOLDER},
    {Qt::CTRL | Qt::Key_J, ID_SEARCH_JUMP},
    {QKeyCombination(Qt::Key_F5), ID_VIEW_REFRESH},
    {Qt::SHIFT | Qt::Key_F8, ID_PHOTO_RESIZE},
    {QKeyCombination(Qt::Key_F10), ID_PHOTO_SLIDESHOW_SHOW},
    {Qt::CTRL | Qt::Key_F12, ID_FILE_ALBUM_CREATE},
    {QKeyCombination(Qt::Key_F12), ID_TOOL_ALBUM_VIEWER},
    {Qt::SHIFT | Qt::Key_F12, ID_TOOL_ALBUM_EDIT},
    {QKeyCombination(Qt::Key_F1), ID_HELP_MANUAL},
    {Qt::CTRL | Qt::Key_F10, ID_PHOTO_SLIDESHOW_MAKE},
    {QKeyCombination(Qt::Key_I), ID_VIEW_PHOTO_INFO},
    {Qt::CTRL | Qt::Key_PageUp, ID_PHOTO_ROTATE_LEFT},
    {Qt::CTRL | Qt::Key_PageDown, ID_PHOTO_ROTATE_RIGHT},
    {QKeyCombination(Qt::Key_F6), ID_FILE_XML_OUTPUT},
    {Qt::SHIFT | Qt::Key_F4, ID_PHOTO_UNSUBMIT},
    {QKeyCombination(Qt::Key_F4), ID_PHOTO_SUBMIT},
    {QKeyCombination(Qt::Key_F9), ID_PHOTO_PANORAMA},
    {Qt::CTRL | Qt::Key_O, ID_FILE_OPEN_PROJECT},
    {QKeyCombination(Qt::Key_D), ID_PHOTO_REPRESENTATIVE},
    {Qt::SHIFT | Qt::Key_D, ID_PHOTO_REPRESENTATIVE_CANCEL},
    {Qt::CTRL | Qt::Key_Up, ID_PHOTO_MOVE_UP},
    {Qt::CTRL | Qt::Key_Down, ID_PHOTO_MOVE_DOWN},
};

// Gives the first key of a command in the platform's own notation, or an empty string when it has
// none; AddItems then leaves the menu text as it is.
QString KeyText(int id)
{
    for (const KeyCommand& k : kAccelerators)
        if (k.id == id)
            return QKeySequence(k.key).toString(QKeySequence::NativeText);
    return QString();
}

// Adds items to menu until the end of the list or of the current sub-menu; returns the next position.
const Item* AddItems(QMenu* menu, const Item* item, const Item* end)
{
    // With {-1, A}, {x}, {-2}, {-1, B}, a call that starts at x adds x to A, consumes the end row
    // and returns the position of B. If the end row were left out, B would become a sub-menu of A.
    while (item != end) {
        // Stepping past the end row here keeps the caller from meeting it again, which would close
        // the caller's own menu too early.
        if (item->id == -2)
            return item + 1;
        if (item->id == 0) {
            menu->addSeparator();
            ++item;
        } else if (item->id == -1) {
            QMenu* sub = menu->addMenu(QString::fromUtf8(item->text));
            // The recursive call consumes the whole sub-menu, so the loop goes on with the row
            // after its end marker.
            item = AddItems(sub, item + 1, end);
        } else {
            QString text = QString::fromUtf8(item->text);
            const QString key = KeyText(item->id);
            // Qt shows what follows a tab in the shortcut column. A text that already has a tab
            // keeps its own wording, as the two import rows in kBar do.
            if (!key.isEmpty() && !text.contains('\t'))
                text += '\t' + key;
            QAction* action = menu->addAction(text);
            // The number stored here is the link between the action and its command; FindCommand
            // compares against it.
            action->setData(item->id);
            ++item;
        }
    }
    return item;
}

// Takes a pointer and a length so that it serves both the fixed tables and the vector built for
// the search tab. The texts are converted to QString on the way, so the table may be destroyed
// afterwards.
void AddTopMenus(QMenuBar* bar, const Item* items, size_t n)
{
    const Item* item = items;
    const Item* end = items + n;
    while (item != end) {
        // The row is taken as a menu title without a look at its id, so each top-level run has to
        // begin with a -1 row. A command placed between two menus would turn into a title and
        // swallow the rows after it.
        QMenu* top = bar->addMenu(QString::fromUtf8(item->text));
        item = AddItems(top, item + 1, end);
    }
}

// Returns a new popup whose direct entries are the table's top-level groups, each as a sub-menu. N
// comes from the array itself, so the length follows when rows are added. The sub-menus are
// children of the popup and are deleted with it; the popup belongs to parent, or to the caller
// when parent is null.
template <size_t N> QMenu* MakePopup(const Item (&items)[N], QWidget* parent)
{
    auto* menu = new QMenu(parent);
    const Item* item = items;
    const Item* end = items + N;
    while (item != end) {
        QMenu* sub = menu->addMenu(QString::fromUtf8(item->text));
        item = AddItems(sub, item + 1, end);
    }
    return menu;
}

#define IMPORT_ITEMS                                                                                         \
    {-1, "写真取込(&I)"}, {ID_IMPORT_CAMERA, "デジタルカメラ「USBドライブ」から(&D)"},                       \
        {ID_IMPORT_FOLDER, "フォルダから(&F)"},                                                              \
        {ID_IMPORT_SCANNER, "スキャナ・デジタルカメラ「TWAIN・WIA」から(&S)"}, kEnd

// Runs shared by the tabs' menu bars and the context menus.
// clang-format off
#define FOLDER_ITEMS                                                                                         \
    {ID_FOLDER_NEW, "新規フォルダ(&F)"}, {ID_FOLDER_DELETE, "フォルダの削除(&D)"}, {ID_FOLDER_RENAME, "フォルダの名称変更(&M)"},           \
        {ID_FOLDER_EXPLORE, "ファイルマネージャ起動(E)"}
// clang-format on
#define SIZE_MENU                                                                                            \
    {-1, "表示サイズ(&S)"}, {ID_SIZE_SMALLEST, "最小(1)"}, {ID_SIZE_SMALL, "小(&2)"},                        \
        {ID_SIZE_MEDIUM, "中(&3)"}, {ID_SIZE_LARGE, "大(&4)"}, {ID_SIZE_LARGEST, "最大(5)"}, kEnd
// A complete sub-menu with its own end row, so it can be dropped inside an open menu without
// upsetting the nesting. The last row has no comma; the table that uses the macro supplies it.
#define WALLPAPER_MENU                                                                                       \
    {-1, "壁紙(&B)"}, {ID_WALLPAPER_TILE, "並べて表示(&L)"}, {ID_WALLPAPER_CENTER, "中央に表示(&C)"},        \
        {ID_WALLPAPER_STRETCH, "拡大して表示(&Z)"}, kEnd
// Two complete menus in a row, so this belongs at top level, after the end row of the menu before
// it. Used inside an open menu, both would become sub-menus.
#define TOOLS_HELP_MENUS                                                                                     \
    {-1, "ツール(&T)"}, {ID_TOOL_SETTINGS, "環境設定(&C)"}, kSep,                                            \
        {ID_TOOL_ALBUM_VIEWER, "アルバムビューアー(&V)"}, {ID_TOOL_ALBUM_EDIT, "アルバム修正(&E)"},          \
        {ID_TOOL_MAIL, "メール送信(&M)"}, kEnd, {-1, "ヘルプ(&H)"},                                          \
        {ID_HELP_MANUAL, "マニュアルを見る(&M)"}, kSep, {ID_APP_ABOUT, "バージョン情報(&A)..."}, kEnd

// Also the bar that BuildMainMenu falls back to for a menu number it doesn't recognise.
const Item kLibraryMenu[] = {
    {-1, "ファイル(&F)"},
    {ID_FILE_OPEN_PROJECT, "工事写真ファイルを開く(&O)"},
    {ID_FILE_PROJECT_INFO, "工事情報(&K)"},
    kSep,
    IMPORT_ITEMS,
    kSep,
    {ID_FILE_XML_OUTPUT, "工事写真XMLファイル出力(&O)"},
    {ID_FILE_XML_IMPORT, "工事写真XMLファイル取り込み(&L)"},
    {ID_FILE_BACKUP, "データバックアップ(&B)"},
    {ID_FOLDER_RESTORE, "バックアップ復元(&R)"},
    kSep,
    {ID_FILE_PRINT, "印刷(&P)"},
    {ID_FILE_ALBUM_CREATE, "アルバム作成(&A)"},
    kSep,
    {ID_APP_EXIT, "アプリケーションの終了(&X)"},
    kEnd,
    {-1, "編集(&E)"},
    {ID_EDIT_SELECT_ALL, "全て選択(&A)"},
    {ID_EDIT_SELECT_NONE, "選択を解除(&U)"},
    {ID_EDIT_SELECT_INVERT, "選択を反転(&R)"},
    kSep,
    {ID_PHOTO_DELETE, "写真削除(&D)"},
    {ID_PHOTO_MOVE, "未整理へ移動（&B)"},
    kSep,
    {ID_PHOTO_MOVE_UP, "写真並び替え、上移動(&W)"},
    {ID_PHOTO_MOVE_DOWN, "写真並び替え、下移動(&E)"},
    kSep,
    {ID_PHOTO_SEARCH, "写真検索(&F)"},
    kEnd,
    {-1, "表示(&V)"},
    {-1, "写真表示形式(&K)"},
    {ID_VIEW_PHOTO_ONLY, "写真のみ(&P)"},
    {ID_VIEW_TITLE, "写真タイトル"},
    {ID_VIEW_DATE_CATEGORY, "撮影日付+写真区分"},
    {ID_VIEW_DETAILS, "写真情報詳細"},
    kEnd,
    {-1, "表示順(&O)"},
    {ID_SORT_REGISTRATION, "登録順(&I)（※並び替え）"},
    {ID_SORT_TITLE, "写真タイトル(&T)"},
    {ID_SORT_FILE_SIZE, "ファイルサイズ(&S)"},
    {ID_SORT_CATEGORY, "写真区分(&E)"},
    {ID_SORT_DATE, "撮影日付(&P)"},
    kSep,
    {ID_SORT_DESCENDING, "降順(&D)"},
    kEnd,
    SIZE_MENU,
    kSep,
    {ID_VIEW_PHOTO_INFO, "写真情報表示(&I)"},
    {ID_VIEW_REF_DRAWINGS, "参考図表示(&Z)"},
    kSep,
    {ID_VIEW_REFRESH, "最新の情報に更新(&F)"},
    {ID_VIEW_REMAKE_THUMBNAILS, "縮小写真一覧 再作成(&M)"},
    kEnd,
    {-1, "写真(&P)"},
    {ID_PHOTO_INFO_INPUT, "写真情報入力(&I)"},
    {ID_PHOTO_VIEWER, "ビューアー表示(&V)"},
    kSep,
    {ID_PHOTO_ROTATE_LEFT, "左90°回転(&L)"},
    {ID_PHOTO_ROTATE_RIGHT, "右90°回転(&T)"},
    kSep,
    {ID_PHOTO_COLOR_CORRECT, "色補正(&C)"},
    {ID_PHOTO_PROCESS, "写真加工(&P)"},
    {ID_PHOTO_RESIZE, "サイズ変更(&R)"},
    {ID_PHOTO_PANORAMA, "パノラマ写真作成(&W)"},
    kSep,
    {ID_PHOTO_SUBMIT, "提出用写真(&O)"},
    {ID_PHOTO_UNSUBMIT, "未提出用写真(&N)"},
    {ID_PHOTO_REPRESENTATIVE, "代表写真(D)"},
    {ID_PHOTO_REPRESENTATIVE_CANCEL, "代表写真キャンセル"},
    kSep,
    {ID_REF_DRAWING_DELETE, "参考図削除(&S)"},
    kSep,
    WALLPAPER_MENU,
    kEnd,
    {-1, "フォルダ(&O)"},
    FOLDER_ITEMS,
    kSep,
    {ID_FOLDER_FROM_MASTER, "工種マスタからフォルダを追加(&K)"},
    {ID_FOLDER_CATEGORIES, "写真区分編集(&P)"},
    kEnd,
    TOOLS_HELP_MENUS,
};

// Shares command numbers with the library menu but labels some differently: ID_VIEW_TITLE and
// ID_SORT_REGISTRATION both read as the file name here, and ID_PHOTO_MOVE names the opposite
// direction. A handler therefore can't tell from the number alone which wording was chosen.
// SearchMenuItems starts from this table, so an edit here changes the search tab as well.
const Item kUnsortedMenu[] = {
    {-1, "ファイル(&F)"},
    {ID_FILE_OPEN_PROJECT, "工事写真ファイルを開く(&O)"},
    {ID_FILE_PROJECT_INFO, "工事情報(&K)"},
    kSep,
    IMPORT_ITEMS,
    kSep,
    {ID_FILE_XML_OUTPUT, "工事写真XMLファイル出力(&O)"},
    {ID_FILE_BACKUP, "データバックアップ(&B)"},
    kSep,
    {ID_FILE_PRINT, "印刷(&P)"},
    {ID_FILE_ALBUM_CREATE, "アルバム作成(&A)"},
    kSep,
    {ID_APP_EXIT, "アプリケーションの終了(&X)"},
    kEnd,
    {-1, "編集(&E)"},
    {ID_EDIT_SELECT_ALL, "全て選択(&A)"},
    {ID_EDIT_SELECT_NONE, "選択を解除(&U)"},
    {ID_EDIT_SELECT_INVERT, "選択を反転(&R)"},
    kSep,
    {ID_PHOTO_DELETE, "写真削除(&D)"},
    {ID_PHOTO_MOVE, "整理済へ移動(&B)"},
    kSep,
    {ID_PHOTO_SEARCH, "写真検索(&F)"},
    kEnd,
    {-1, "表示(&V)"},
    {-1, "写真表示形式(&K)"},
    {ID_VIEW_PHOTO_ONLY, "写真のみ"},
    {ID_VIEW_TITLE, "ファイル名"},
    {ID_VIEW_DATE_CATEGORY, "ﾌｧｲﾙ名+サイズ"},
    kEnd,
    {-1, "表示順(&O)"},
    {ID_SORT_REGISTRATION, "ファイル名"},
    {ID_SORT_FILE_SIZE, "ファイルサイズ"},
    {ID_SORT_DATE, "更新日付"},
    kSep,
    {ID_SORT_DESCENDING, "降順"},
    kEnd,
    SIZE_MENU,
    kSep,
    {ID_VIEW_REFRESH, "最新の情報に更新(&F)"},
    {ID_VIEW_REMAKE_THUMBNAILS, "縮小写真一覧 再作成(&M)"},
    kEnd,
    {-1, "写真(&P)"},
    {ID_PHOTO_VIEWER, "ビューアー表示(&V)"},
    kSep,
    {ID_PHOTO_ROTATE_LEFT, "左90°回転(&L)"},
    {ID_PHOTO_ROTATE_RIGHT, "右90°回転(&T)"},
    kSep,
    {ID_PHOTO_COLOR_CORRECT, "色補正(&C)"},
    {ID_PHOTO_PROCESS, "写真加工(&P)"},
    {ID_PHOTO_RESIZE, "サイズ変更(&R)"},
    {ID_PHOTO_PANORAMA, "パノラマ写真作成(&W)"},
    kSep,
    WALLPAPER_MENU,
    kEnd,
    {-1, "フォルダ(&O)"},
    FOLDER_ITEMS,
    kEnd,
    TOOLS_HELP_MENUS,
};

// The search tab's menu: the unsorted tab's with the search-result commands.
std::vector<Item> SearchMenuItems()
{
    // Works on a copy, so the unsorted tab's own table stays unchanged.
    std::vector<Item> items(std::begin(kUnsortedMenu), std::end(kUnsortedMenu));
    // Inserts the rows after the first item with the given id. If that id is no longer in the
    // table, nothing is inserted and nothing reports it, so the two ids used below have to stay in
    // kUnsortedMenu.
    auto insertAfter = [&items](int id, std::initializer_list<Item> more) {
        for (auto it = items.begin(); it != items.end(); ++it)
            if (it->id == id) {
                // The insertion may move the vector's storage and leaves the iterator invalid,
                // hence the return straight after it.
                items.insert(it + 1, more);
                return;
            }
    };
    insertAfter(ID_PHOTO_MOVE,
                {{ID_PHOTO_RENAME, "名前の変更(&N)"}, {ID_SEARCH_JUMP, "現在の写真の元フォルダへジャンプ"}});
    // The leading separator sets the slideshow items apart from the panorama item; the separator
    // already in the table then divides them from the wallpaper menu.
    insertAfter(ID_PHOTO_PANORAMA, {kSep,
                                    {ID_PHOTO_SLIDESHOW_SHOW, "スライドショー表示(&I)"},
                                    {ID_PHOTO_SLIDESHOW_MAKE, "スライドショー作成(&S)"}});
    return items;
}

// Repeats the view and sort choices of the library menu bar under the same ids, so a choice added
// to one has to be added to the other by hand.
const Item kViewLibrary[] = {
    {-1, "写真表示形式"},
    {ID_VIEW_PHOTO_ONLY, "写真のみ"},
    {ID_VIEW_TITLE, "写真タイトル"},
    {ID_VIEW_DATE_CATEGORY, "撮影日付+写真区分"},
    {ID_VIEW_DETAILS, "写真情報詳細"},
    kEnd,
    {-1, "表示順"},
    {ID_SORT_REGISTRATION, "登録順（※並び替え）"},
    {ID_SORT_TITLE, "写真タイトル"},
    {ID_SORT_FILE_SIZE, "ファイルサイズ"},
    {ID_SORT_CATEGORY, "写真区分"},
    {ID_SORT_DATE, "撮影日付"},
    kSep,
    {ID_SORT_DESCENDING, "降順"},
    kEnd,
};

// The shorter set that goes with kUnsortedMenu: no detailed view, and no sorting by title or
// category.
const Item kViewOther[] = {
    {-1, "写真表示形式"},
    {ID_VIEW_PHOTO_ONLY, "写真のみ"},
    {ID_VIEW_TITLE, "ファイル名"},
    {ID_VIEW_DATE_CATEGORY, "ﾌｧｲﾙ名+サイズ"},
    kEnd,
    {-1, "表示順"},
    {ID_SORT_REGISTRATION, "ファイル名"},
    {ID_SORT_FILE_SIZE, "ファイルサイズ"},
    {ID_SORT_DATE, "更新日付"},
    kSep,
    {ID_SORT_DESCENDING, "降順"},
    kEnd,
};

// A run without a title or end row: the group that uses it supplies both. It closes with a
// separator, so further commands have to follow it.
#define PHOTO_CONTEXT                                                                                        \
    {ID_PHOTO_VIEWER, "ビューアー表示(&V)"}, {ID_PHOTO_INFO_INPUT, "写真情報入力(&I)"}, kSep,                \
        {ID_PHOTO_ROTATE_LEFT, "左90°回転(&L)"}, {ID_PHOTO_ROTATE_RIGHT, "右90°回転(&T)"}, kSep,             \
        {ID_PHOTO_COLOR_CORRECT, "色補正(&C)"}, {ID_PHOTO_PROCESS, "写真加工(&P)"},                          \
        {ID_PHOTO_RESIZE, "サイズ変更(&R)"}, kSep

// The groups' order is their position among the popup's actions: the folder group is 0, the
// reference-drawing group 2, the search group 5. Inserting a group in the middle shifts the ones
// after it for code that picks by position.
const Item kContext[] = {
    {-1, "フォルダ"},
    FOLDER_ITEMS,
    kEnd,
    {-1, "フォルダライブラリ"},
    {ID_FOLDER_NEW, "新規フォルダ(&F)"},
    {ID_FOLDER_FROM_MASTER, "工種マスタからフォルダを追加(&K)"},
    {ID_FOLDER_DELETE, "フォルダの削除(&D)"},
    {ID_FOLDER_RENAME, "フォルダの名称変更(&M)"},
    {ID_FOLDER_EXPLORE, "ファイルマネージャ起動(E)"},
    kEnd,
    {-1, "参考図"},
    {-1, "参考図取込(&I)"},
    {ID_REF_IMPORT_CAMERA, "デジタルカメラ「USBドライブ」から(&D)"},
    {ID_REF_IMPORT_FOLDER, "フォルダから(&F)"},
    {ID_REF_IMPORT_SCANNER, "スキャナ・デジタルカメラ「TWAIN・WIA」から(&S)"},
    kEnd,
    kSep,
    {ID_REF_DRAWING_DELETE, "参考図削除(&D)"},
    kEnd,
    {-1, "写真フォルダ"},
    PHOTO_CONTEXT,
    {ID_PHOTO_MOVE, "整理済へ移動(&B)"},
    {ID_PHOTO_DELETE, "写真削除(&D)"},
    kEnd,
    {-1, "写真ライブラリ"},
    PHOTO_CONTEXT,
    {ID_PHOTO_SUBMIT, "提出用写真(&O)"},
    {ID_PHOTO_UNSUBMIT, "未提出用写真(&N)"},
    {ID_PHOTO_REPRESENTATIVE, "代表写真(D)"},
    {ID_PHOTO_REPRESENTATIVE_CANCEL, "代表写真キャンセル"},
    kSep,
    {ID_PHOTO_MOVE, "未整理へ移動（&B)"},
    {ID_PHOTO_DELETE, "写真削除(&D)"},
    kEnd,
    {-1, "写真検索"},
    {ID_SEARCH_JUMP, "現在の写真の元フォルダへジャンプ"},
    PHOTO_CONTEXT,
    {ID_PHOTO_RENAME, "名前の変更(&N)"},
    {ID_PHOTO_DELETE, "写真削除(&D)"},
    kEnd,
};

// The first two rows spell out their keys, so a change to those keys in kAccelerators has to be
// repeated here. Rows without a tab still get theirs from the table, such as Ctrl+P for
// ID_FILE_PRINT.
const Item kBar[] = {
    {-1, "写真取込"},
    {ID_IMPORT_CAMERA, "デジタルカメラ「USBドライブ」から(&D)\tCtrl+I"},
    {ID_IMPORT_FOLDER, "フォルダから(&F)\tShift+Ctrl+I"},
    {ID_IMPORT_SCANNER, "スキャナ・デジタルカメラ「TWAIN・WIA」から(&S)"},
    kEnd,
    {-1, "補正加工"},
    {ID_PHOTO_COLOR_CORRECT, "色補正(&C)"},
    {ID_PHOTO_PROCESS, "写真加工(&P)"},
    {ID_PHOTO_RESIZE, "サイズ変更(&S)"},
    {ID_PHOTO_PANORAMA, "パノラマ写真作成(&W)"},
    kEnd,
    {-1, "印刷"},
    {ID_FILE_PRINT, "通常印刷(&P)"},
    {ID_FILE_PRINT_INDEX, "インデックス印刷(&I)"},
    kEnd,
    {-1, "アルバム"},
    {ID_FILE_ALBUM_CREATE, "アルバム作成(&A)"},
    {ID_TOOL_ALBUM_EDIT, "アルバム修正(&E)"},
    {ID_TOOL_ALBUM_VIEWER, "アルバムビューアー(&V)"},
    kEnd,
    {-1, "参考図取込"},
    {ID_REF_IMPORT_CAMERA, "デジタルカメラ「USBドライブ」から(&D)"},
    {ID_REF_IMPORT_FOLDER, "フォルダから(&F)"},
    {ID_REF_IMPORT_SCANNER, "スキャナ・デジタルカメラ「TWAIN・WIA」から(&S)"},
    kEnd,
};

} // namespace

// Replaces the whole bar, so action pointers obtained earlier through FindCommand must not be kept
// across a call, and check marks or greying set on the old actions have to be applied again.
void BuildMainMenu(QMenuBar* bar, int menu)
{
    // clear() only takes the menus out of the bar; they are deleted here (later: one of them may be
    // running the command that switched the menus).
    for (QAction* action : bar->actions())
        if (QMenu* top = action->menu(); top && top->parent() == bar)
            top->deleteLater();
    // The old menus leave the bar at once although their deletion waits for the event loop, so old
    // and new titles don't show together. The loop above has to run first, as the bar no longer
    // lists them after this.
    bar->clear();
    if (menu == MainMenu::Unsorted) {
        AddTopMenus(bar, kUnsortedMenu, std::size(kUnsortedMenu));
    } else if (menu == MainMenu::Search) {
        // The vector has to live until AddTopMenus returns, because that call reads it through a
        // bare pointer.
        const std::vector<Item> items = SearchMenuItems();
        AddTopMenus(bar, items.data(), items.size());
    } else {
        AddTopMenus(bar, kLibraryMenu, std::size(kLibraryMenu));
    }
    // Stores the number as it was passed in, even when an unrecognised one led to the library
    // menu.
    bar->setProperty("menuResource", menu);
}

// Builds a fresh menu on each call, and returns null for a number that has no popup table, the
// menu bar numbers included.
QMenu* BuildPopupMenu(int menu, QWidget* parent)
{
    switch (menu) {
    case MainMenu::ViewLibrary:
        return MakePopup(kViewLibrary, parent);
    case MainMenu::ViewOther:
        return MakePopup(kViewOther, parent);
    case MainMenu::Context:
        return MakePopup(kContext, parent);
    case MainMenu::Bar:
        return MakePopup(kBar, parent);
    default:
        return nullptr;
    }
}

// Searches depth first and returns the first hit, or null. In the context popup ID_PHOTO_DELETE
// occurs in three groups, and a search from the top finds just the first; to reach another, pass
// that group's sub-menu.
QAction* FindCommand(const QWidget* menu, int id)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
            // A miss in one sub-menu must not end the search, so the result is returned only when
            // it isn't null.
            if (QAction* found = FindCommand(action->menu(), id))
                return found;
        } else if (!action->isSeparator() && action->data().toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

int AcceleratorCommand(QKeyCombination key)
{
    // Qt marks keypad keys with an extra modifier. Without removing it, keypad 1 would not equal
    // the table's Key_1, nor keypad Enter its Key_Enter.
    const QKeyCombination plain(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key());
    for (const KeyCommand& k : kAccelerators)
        if (k.key == plain)
            return k.id;
    return 0;
}

// Lists each command once, in table order, although ID_PHOTO_INFO_INPUT and ID_PHOTO_VIEWER have
// two rows each.
QList<int> AcceleratorCommands()
{
    QList<int> ids;
    for (const KeyCommand& k : kAccelerators)
        if (!ids.contains(k.id))
            ids << k.id;
    return ids;
}

// Tells whether a key is one that typing or moving in a text field uses, so a caller can leave it
// to the editor. Several such keys are also in kAccelerators: 1 to 5, I, D, Delete, F2 and Return.
bool IsEditingKey(QKeyCombination key)
{
    // Shift is dropped because it is part of typing, so Shift+D counts as editing just as D does.
    // Ctrl, Alt or Meta rules a key out, which makes Ctrl+A and Ctrl+Up false here.
    const Qt::KeyboardModifiers mods = key.keyboardModifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int k = key.key();
    // The range runs over the printable ASCII keys, space and digits included; the keys outside it
    // have to be named one by one.
    return (k >= Qt::Key_Space && k <= Qt::Key_AsciiTilde) || k == Qt::Key_Left || k == Qt::Key_Right ||
           k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Return || k == Qt::Key_Enter ||
           k == Qt::Key_Delete || k == Qt::Key_Backspace || k == Qt::Key_F2 || k == Qt::Key_Home ||
           k == Qt::Key_End;
}
