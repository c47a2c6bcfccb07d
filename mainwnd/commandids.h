#pragma once
// The main program's command numbers: one number serves a menu item, its key and the pane buttons that
// post it. Names follow the menu texts; the numbers are those the menus, settings and panes agree on.

// File
constexpr int ID_FILE_OPEN_PROJECT = 32874; // "工事写真ファイルを開く"
constexpr int ID_FILE_PROJECT_INFO = 32870; // "工事情報"
constexpr int ID_FILE_XML_OUTPUT = 32860;   // "工事写真XMLファイル出力"
constexpr int ID_FILE_XML_IMPORT = 32862;   // "工事写真XMLファイル取り込み"
constexpr int ID_FILE_BACKUP = 32861;       // "データバックアップ"
constexpr int ID_FILE_PRINT = 32820;        // "印刷" (the bottom bar's "通常印刷")
constexpr int ID_FILE_PRINT_INDEX = 32847;  // "インデックス印刷" (bottom bar only)
constexpr int ID_FILE_ALBUM_CREATE = 32848; // "アルバム作成"
constexpr int ID_APP_EXIT = 57665;          // "アプリケーションの終了"

// Import ("写真取込")
constexpr int ID_IMPORT_CAMERA = 32771;  // "デジタルカメラ「USBドライブ」から"
constexpr int ID_IMPORT_FOLDER = 32840;  // "フォルダから"
constexpr int ID_IMPORT_SCANNER = 32773; // "スキャナ・デジタルカメラ「TWAIN・WIA」から"

// Edit
constexpr int ID_EDIT_SELECT_ALL = 32786;    // "全て選択"
constexpr int ID_EDIT_SELECT_NONE = 32787;   // "選択を解除"
constexpr int ID_EDIT_SELECT_INVERT = 32788; // "選択を反転"
constexpr int ID_PHOTO_DELETE = 32812;       // "写真削除"
constexpr int ID_PHOTO_MOVE = 32871;         // "未整理へ移動" / "整理済へ移動"
constexpr int ID_PHOTO_MOVE_UP = 32878;      // "写真並び替え、上移動"
constexpr int ID_PHOTO_MOVE_DOWN = 32879;    // "写真並び替え、下移動"
constexpr int ID_PHOTO_SEARCH = 32789;       // "写真検索"
constexpr int ID_PHOTO_RENAME = 32814;       // "名前の変更" (search tab; no handler)
constexpr int ID_SEARCH_JUMP = 32841;        // "現在の写真の元フォルダへジャンプ"
constexpr int ID_KEY_CTRL_M = 32813;         // Ctrl+M: no menu item, no handler
constexpr int ID_KEY_CTRL_N = 32833;         // Ctrl+N: no menu item, no handler

// View: display forms ("写真表示形式"), in form order 0..3
constexpr int ID_VIEW_PHOTO_ONLY = 32793;    // "写真のみ"
constexpr int ID_VIEW_TITLE = 32794;         // "写真タイトル" / "ファイル名"
constexpr int ID_VIEW_DATE_CATEGORY = 32795; // "撮影日付+写真区分" / "ﾌｧｲﾙ名+サイズ"
constexpr int ID_VIEW_DETAILS = 32796;       // "写真情報詳細" (library tab only)

// View: sort order ("表示順"); modes 1..4 follow each other
constexpr int ID_SORT_REGISTRATION = 32843; // "登録順（※並び替え）" / "ファイル名" (mode 0)
constexpr int ID_SORT_TITLE = 32797;        // "写真タイトル" (mode 1)
constexpr int ID_SORT_FILE_SIZE = 32798;    // "ファイルサイズ" (mode 2)
constexpr int ID_SORT_CATEGORY = 32799;     // "写真区分" (mode 3)
constexpr int ID_SORT_DATE = 32800;         // "撮影日付" / "更新日付" (mode 4)
constexpr int ID_SORT_DESCENDING = 32803;   // "降順"

// View: thumbnail sizes ("表示サイズ"), smallest to largest
constexpr int ID_SIZE_SMALLEST = 32805; // "最小(1)"
constexpr int ID_SIZE_SMALL = 32806;    // "小(2)"
constexpr int ID_SIZE_MEDIUM = 32807;   // "中(3)"
constexpr int ID_SIZE_LARGE = 32808;    // "大(4)"
constexpr int ID_SIZE_LARGEST = 32809;  // "最大(5)"

// View
constexpr int ID_VIEW_PHOTO_INFO = 32856;        // "写真情報表示"
constexpr int ID_VIEW_REF_DRAWINGS = 32859;      // "参考図表示"
constexpr int ID_VIEW_REFRESH = 32842;           // "最新の情報に更新"
constexpr int ID_VIEW_REMAKE_THUMBNAILS = 32815; // "縮小写真一覧 再作成"

// Photo
constexpr int ID_PHOTO_INFO_INPUT = 32790;     // "写真情報入力"
constexpr int ID_PHOTO_VIEWER = 32828;         // "ビューアー表示"
constexpr int ID_PHOTO_ROTATE_LEFT = 32857;    // "左90°回転"
constexpr int ID_PHOTO_ROTATE_RIGHT = 32858;   // "右90°回転"
constexpr int ID_PHOTO_COLOR_CORRECT = 32834;  // "色補正"
constexpr int ID_PHOTO_PROCESS = 32835;        // "写真加工"
constexpr int ID_PHOTO_RESIZE = 32844;         // "サイズ変更"
constexpr int ID_PHOTO_PANORAMA = 32872;       // "パノラマ写真作成"
constexpr int ID_PHOTO_SLIDESHOW_SHOW = 32845; // "スライドショー表示" (search tab; no handler)
constexpr int ID_PHOTO_SLIDESHOW_MAKE = 32855; // "スライドショー作成"
constexpr int ID_PHOTO_SUBMIT = 32865;         // "提出用写真"
constexpr int ID_PHOTO_UNSUBMIT = 32864;       // "未提出用写真"
constexpr int ID_PHOTO_REPRESENTATIVE = 32875; // "代表写真"
constexpr int ID_PHOTO_REPRESENTATIVE_CANCEL = 32876; // "代表写真キャンセル"
constexpr int ID_REF_DRAWING_DELETE = 32866;          // "参考図削除"

// Wallpaper ("壁紙")
constexpr int ID_WALLPAPER_TILE = 32825;    // "並べて表示"
constexpr int ID_WALLPAPER_CENTER = 32826;  // "中央に表示"
constexpr int ID_WALLPAPER_STRETCH = 32827; // "拡大して表示"

// Reference-drawing import ("参考図取込")
constexpr int ID_REF_IMPORT_CAMERA = 32867;  // "デジタルカメラ「USBドライブ」から"
constexpr int ID_REF_IMPORT_FOLDER = 32868;  // "フォルダから"
constexpr int ID_REF_IMPORT_SCANNER = 32869; // "スキャナ・デジタルカメラ「TWAIN・WIA」から"

// Folder
constexpr int ID_FOLDER_NEW = 32817;         // "新規フォルダ"
constexpr int ID_FOLDER_DELETE = 32829;      // "フォルダの削除"
constexpr int ID_FOLDER_RENAME = 32830;      // "フォルダの名称変更"
constexpr int ID_FOLDER_EXPLORE = 32832;     // "ファイルマネージャ起動"
constexpr int ID_FOLDER_FROM_MASTER = 32873; // "工種マスタからフォルダを追加"
constexpr int ID_FOLDER_CATEGORIES = 32881;  // "写真区分編集"
constexpr int ID_FOLDER_EMPTY_BIN = 32877;   // "ごみ箱を空にする"
constexpr int ID_FOLDER_RESTORE = 32822;     // backup restore: no menu item or key
constexpr int ID_FOLDER_MOVE_PREV = 32880;   // "フォルダの並び替え、前へ移動(同一階層内)"
constexpr int ID_FOLDER_MOVE_NEXT = 32882;   // "フォルダの並び替え、次へ移動(同一階層内)"
constexpr int ID_FOLDER_MOVE_PREV_LEVEL = 32883; // "フォルダの並び替え、前へ移動(階層移動)"
constexpr int ID_FOLDER_MOVE_NEXT_LEVEL = 32884; // "フォルダの並び替え、次へ移動(階層移動)"

// Tools and help
constexpr int ID_TOOL_SETTINGS = 32785;     // "環境設定"
constexpr int ID_TOOL_ALBUM_VIEWER = 32849; // "アルバムビューアー"
constexpr int ID_TOOL_ALBUM_EDIT = 32851;   // "アルバム修正"
constexpr int ID_TOOL_MAIL = 32850;         // "メール送信"
constexpr int ID_HELP_MANUAL = 32852;       // "マニュアルを見る"
constexpr int ID_APP_ABOUT = 57664;         // "バージョン情報..."

// Handed on by the right pane; no menu item, key or handler.
constexpr int ID_PHOTO_RESERVED = 32831;

// The display form of a command (0..3) and back.
constexpr int DisplayFormCommand(int form)
{
    return ID_VIEW_PHOTO_ONLY + form;
}
// The sort command of a mode (0..4).
constexpr int SortModeCommand(int mode)
{
    return mode == 0 ? ID_SORT_REGISTRATION : ID_SORT_TITLE - 1 + mode;
}

static_assert(ID_VIEW_DETAILS == DisplayFormCommand(3));
static_assert(ID_SORT_DATE == SortModeCommand(4));
static_assert(ID_SIZE_LARGEST == ID_SIZE_SMALLEST + 4);
