#include "mainmenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <iterator>
#include <vector>

namespace {

// One item: a command with its text, a separator (id 0, no text), a sub-menu start (id -1) or end (id -2).
struct Item
{
    int id;
    const char* text;
};

constexpr Item kSep = {0, nullptr};
constexpr Item kEnd = {-2, nullptr};

struct KeyCommand
{
    QKeyCombination key;
    int id;
};

const KeyCommand kAccelerators[] = {
    {Qt::CTRL | Qt::Key_I, 32771},
    {Qt::CTRL | Qt::Key_A, 32786},
    {Qt::CTRL | Qt::Key_F, 32789},
    {Qt::SHIFT | Qt::Key_Return, 32790},
    {Qt::SHIFT | Qt::Key_Enter, 32790},
    {QKeyCombination(Qt::Key_1), 32805},
    {QKeyCombination(Qt::Key_2), 32806},
    {QKeyCombination(Qt::Key_3), 32807},
    {QKeyCombination(Qt::Key_4), 32808},
    {QKeyCombination(Qt::Key_5), 32809},
    {QKeyCombination(Qt::Key_Delete), 32812},
    {Qt::CTRL | Qt::Key_M, 32813},
    {QKeyCombination(Qt::Key_F2), 32814},
    {Qt::CTRL | Qt::Key_F5, 32815},
    {Qt::CTRL | Qt::Key_P, 32820},
    {QKeyCombination(Qt::Key_Return), 32828},
    {QKeyCombination(Qt::Key_Enter), 32828},
    {Qt::CTRL | Qt::Key_E, 32832},
    {Qt::CTRL | Qt::Key_N, 32833},
    {QKeyCombination(Qt::Key_F8), 32834},
    {Qt::CTRL | Qt::Key_F8, 32835},
    {Qt::CTRL | Qt::SHIFT | Qt::Key_I, 32840},
    {Qt::CTRL | Qt::Key_J, 32841},
    {QKeyCombination(Qt::Key_F5), 32842},
    {Qt::SHIFT | Qt::Key_F8, 32844},
    {QKeyCombination(Qt::Key_F10), 32845},
    {Qt::CTRL | Qt::Key_F12, 32848},
    {QKeyCombination(Qt::Key_F12), 32849},
    {Qt::SHIFT | Qt::Key_F12, 32851},
    {QKeyCombination(Qt::Key_F1), 32852},
    {Qt::CTRL | Qt::Key_F10, 32855},
    {QKeyCombination(Qt::Key_I), 32856},
    {Qt::CTRL | Qt::Key_PageUp, 32857},
    {Qt::CTRL | Qt::Key_PageDown, 32858},
    {QKeyCombination(Qt::Key_F6), 32860},
    {Qt::SHIFT | Qt::Key_F4, 32864},
    {QKeyCombination(Qt::Key_F4), 32865},
    {QKeyCombination(Qt::Key_F9), 32872},
    {Qt::CTRL | Qt::Key_O, 32874},
    {QKeyCombination(Qt::Key_D), 32875},
    {Qt::SHIFT | Qt::Key_D, 32876},
    {Qt::CTRL | Qt::Key_Up, 32878},
    {Qt::CTRL | Qt::Key_Down, 32879},
};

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
    while (item != end) {
        if (item->id == -2)
            return item + 1;
        if (item->id == 0) {
            menu->addSeparator();
            ++item;
        } else if (item->id == -1) {
            QMenu* sub = menu->addMenu(QString::fromUtf8(item->text));
            item = AddItems(sub, item + 1, end);
        } else {
            QString text = QString::fromUtf8(item->text);
            const QString key = KeyText(item->id);
            if (!key.isEmpty() && !text.contains('\t'))
                text += '\t' + key;
            QAction* action = menu->addAction(text);
            action->setData(item->id);
            ++item;
        }
    }
    return item;
}

void AddTopMenus(QMenuBar* bar, const Item* items, size_t n)
{
    const Item* item = items;
    const Item* end = items + n;
    while (item != end) {
        QMenu* top = bar->addMenu(QString::fromUtf8(item->text));
        item = AddItems(top, item + 1, end);
    }
}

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
    {-1, "写真取込(&I)"}, {32771, "デジタルカメラ「USBドライブ」から(&D)"}, {32840, "フォルダから(&F)"},     \
        {32773, "スキャナ・デジタルカメラ「TWAIN・WIA」から(&S)"}, kEnd

// Runs shared by the tabs' menu bars and the context menus.
// clang-format off
#define FOLDER_ITEMS                                                                                         \
    {32817, "新規フォルダ(&F)"}, {32829, "フォルダの削除(&D)"}, {32830, "フォルダの名称変更(&M)"},           \
        {32832, "エクスプローラ起動(E)"}
// clang-format on
#define SIZE_MENU                                                                                            \
    {-1, "表示サイズ(&S)"}, {32805, "最小(1)"}, {32806, "小(&2)"}, {32807, "中(&3)"}, {32808, "大(&4)"},     \
        {32809, "最大(5)"}, kEnd
#define WALLPAPER_MENU                                                                                       \
    {-1, "壁紙(&B)"}, {32825, "並べて表示(&L)"}, {32826, "中央に表示(&C)"}, {32827, "拡大して表示(&Z)"}, kEnd
#define TOOLS_HELP_MENUS                                                                                     \
    {-1, "ツール(&T)"}, {32785, "環境設定(&C)"}, kSep, {32849, "アルバムビューアー(&V)"},                    \
        {32851, "アルバム修正(&E)"}, {32850, "メール送信(&M)"}, kEnd, {-1, "ヘルプ(&H)"},                    \
        {32852, "マニュアルを見る(&M)"}, kSep, {57664, "バージョン情報(&A)..."}, kEnd

const Item kLibraryMenu[] = {
    {-1, "ファイル(&F)"},
    {32874, "工事写真ファイルを開く(&O)"},
    {32870, "工事情報(&K)"},
    kSep,
    IMPORT_ITEMS,
    kSep,
    {32860, "工事写真XMLファイル出力(&O)"},
    {32862, "工事写真XMLファイル取り込み(&L)"},
    kSep,
    {32820, "印刷(&P)"},
    {32848, "アルバム作成(&A)"},
    kSep,
    {57665, "アプリケーションの終了(&X)"},
    kEnd,
    {-1, "編集(&E)"},
    {32786, "全て選択(&A)"},
    {32787, "選択を解除(&U)"},
    {32788, "選択を反転(&R)"},
    kSep,
    {32812, "写真削除(&D)"},
    {32871, "未整理へ移動（&B)"},
    kSep,
    {32878, "写真並び替え、上移動(&W)"},
    {32879, "写真並び替え、下移動(&E)"},
    kSep,
    {32789, "写真検索(&F)"},
    kEnd,
    {-1, "表示(&V)"},
    {-1, "写真表示形式(&K)"},
    {32793, "写真のみ(&P)"},
    {32794, "写真タイトル"},
    {32795, "撮影日付+写真区分"},
    {32796, "写真情報詳細"},
    kEnd,
    {-1, "表示順(&O)"},
    {32843, "登録順(&I)（※並び替え）"},
    {32797, "写真タイトル(&T)"},
    {32798, "ファイルサイズ(&S)"},
    {32799, "写真区分(&E)"},
    {32800, "撮影日付(&P)"},
    kSep,
    {32803, "降順(&D)"},
    kEnd,
    SIZE_MENU,
    kSep,
    {32856, "写真情報表示(&I)"},
    {32859, "参考図表示(&Z)"},
    kSep,
    {32842, "最新の情報に更新(&F)"},
    {32815, "縮小写真一覧 再作成(&M)"},
    kEnd,
    {-1, "写真(&P)"},
    {32790, "写真情報入力(&I)"},
    {32828, "ビューアー表示(&V)"},
    kSep,
    {32857, "左90°回転(&L)"},
    {32858, "右90°回転(&T)"},
    kSep,
    {32834, "色補正(&C)"},
    {32835, "写真加工(&P)"},
    {32844, "サイズ変更(&R)"},
    {32872, "パノラマ写真作成(&W)"},
    kSep,
    {32865, "提出用写真(&O)"},
    {32864, "未提出用写真(&N)"},
    {32875, "代表写真(D)"},
    {32876, "代表写真キャンセル"},
    kSep,
    {32866, "参考図削除(&S)"},
    kSep,
    WALLPAPER_MENU,
    kEnd,
    {-1, "フォルダ(&O)"},
    FOLDER_ITEMS,
    kSep,
    {32873, "工種マスタからフォルダを追加(&K)"},
    {32881, "写真区分編集(&P)"},
    kEnd,
    TOOLS_HELP_MENUS,
};

const Item kUnsortedMenu[] = {
    {-1, "ファイル(&F)"},
    {32874, "工事写真ファイルを開く(&O)"},
    {32870, "工事情報(&K)"},
    kSep,
    IMPORT_ITEMS,
    kSep,
    {32860, "工事写真XMLファイル出力(&O)"},
    {32861, "データバックアップ(&B)"},
    kSep,
    {32820, "印刷(&P)"},
    {32848, "アルバム作成(&A)"},
    kSep,
    {57665, "アプリケーションの終了(&X)"},
    kEnd,
    {-1, "編集(&E)"},
    {32786, "全て選択(&A)"},
    {32787, "選択を解除(&U)"},
    {32788, "選択を反転(&R)"},
    kSep,
    {32812, "写真削除(&D)"},
    {32871, "整理済へ移動(&B)"},
    kSep,
    {32789, "写真検索(&F)"},
    kEnd,
    {-1, "表示(&V)"},
    {-1, "写真表示形式(&K)"},
    {32793, "写真のみ"},
    {32794, "ファイル名"},
    {32795, "ﾌｧｲﾙ名+サイズ"},
    kEnd,
    {-1, "表示順(&O)"},
    {32843, "ファイル名"},
    {32798, "ファイルサイズ"},
    {32800, "更新日付"},
    kSep,
    {32803, "降順"},
    kEnd,
    SIZE_MENU,
    kSep,
    {32842, "最新の情報に更新(&F)"},
    {32815, "縮小写真一覧 再作成(&M)"},
    kEnd,
    {-1, "写真(&P)"},
    {32828, "ビューアー表示(&V)"},
    kSep,
    {32857, "左90°回転(&L)"},
    {32858, "右90°回転(&T)"},
    kSep,
    {32834, "色補正(&C)"},
    {32835, "写真加工(&P)"},
    {32844, "サイズ変更(&R)"},
    {32872, "パノラマ写真作成(&W)"},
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
    std::vector<Item> items(std::begin(kUnsortedMenu), std::end(kUnsortedMenu));
    auto insertAfter = [&items](int id, std::initializer_list<Item> more) {
        for (auto it = items.begin(); it != items.end(); ++it)
            if (it->id == id) {
                items.insert(it + 1, more);
                return;
            }
    };
    insertAfter(32871, {{32814, "名前の変更(&N)"}, {32841, "現在の写真の元フォルダへジャンプ"}});
    insertAfter(32872, {kSep, {32845, "スライドショー表示(&I)"}, {32855, "スライドショー作成(&S)"}});
    return items;
}

const Item kViewLibrary[] = {
    {-1, "写真表示形式"},
    {32793, "写真のみ"},
    {32794, "写真タイトル"},
    {32795, "撮影日付+写真区分"},
    {32796, "写真情報詳細"},
    kEnd,
    {-1, "表示順"},
    {32843, "登録順（※並び替え）"},
    {32797, "写真タイトル"},
    {32798, "ファイルサイズ"},
    {32799, "写真区分"},
    {32800, "撮影日付"},
    kSep,
    {32803, "降順"},
    kEnd,
};

const Item kViewOther[] = {
    {-1, "写真表示形式"},
    {32793, "写真のみ"},
    {32794, "ファイル名"},
    {32795, "ﾌｧｲﾙ名+サイズ"},
    kEnd,
    {-1, "表示順"},
    {32843, "ファイル名"},
    {32798, "ファイルサイズ"},
    {32800, "更新日付"},
    kSep,
    {32803, "降順"},
    kEnd,
};

#define PHOTO_CONTEXT                                                                                        \
    {32828, "ビューアー表示(&V)"}, {32790, "写真情報入力(&I)"}, kSep, {32857, "左90°回転(&L)"},              \
        {32858, "右90°回転(&T)"}, kSep, {32834, "色補正(&C)"}, {32835, "写真加工(&P)"},                      \
        {32844, "サイズ変更(&R)"}, kSep

const Item kContext[] = {
    {-1, "フォルダ"},
    FOLDER_ITEMS,
    kEnd,
    {-1, "フォルダライブラリ"},
    {32817, "新規フォルダ(&F)"},
    {32873, "工種マスタからフォルダを追加(&K)"},
    {32829, "フォルダの削除(&D)"},
    {32830, "フォルダの名称変更(&M)"},
    {32832, "エクスプローラ起動(E)"},
    kEnd,
    {-1, "参考図"},
    {-1, "参考図取込(&I)"},
    {32867, "デジタルカメラ「USBドライブ」から(&D)"},
    {32868, "フォルダから(&F)"},
    {32869, "スキャナ・デジタルカメラ「TWAIN・WIA」から(&S)"},
    kEnd,
    kSep,
    {32866, "参考図削除(&D)"},
    kEnd,
    {-1, "写真フォルダ"},
    PHOTO_CONTEXT,
    {32871, "整理済へ移動(&B)"},
    {32812, "写真削除(&D)"},
    kEnd,
    {-1, "写真ライブラリ"},
    PHOTO_CONTEXT,
    {32865, "提出用写真(&O)"},
    {32864, "未提出用写真(&N)"},
    {32875, "代表写真(D)"},
    {32876, "代表写真キャンセル"},
    kSep,
    {32871, "未整理へ移動（&B)"},
    {32812, "写真削除(&D)"},
    kEnd,
    {-1, "写真検索"},
    {32841, "現在の写真の元フォルダへジャンプ"},
    PHOTO_CONTEXT,
    {32814, "名前の変更(&N)"},
    {32812, "写真削除(&D)"},
    kEnd,
};

const Item kBar[] = {
    {-1, "写真取込"},
    {32771, "デジタルカメラ「USBドライブ」から(&D)\tCtrl+I"},
    {32840, "フォルダから(&F)\tShift+Ctrl+I"},
    {32773, "スキャナ・デジタルカメラ「TWAIN・WIA」から(&S)"},
    kEnd,
    {-1, "補正加工"},
    {32834, "色補正(&C)"},
    {32835, "写真加工(&P)"},
    {32844, "サイズ変更(&S)"},
    {32872, "パノラマ写真作成(&W)"},
    kEnd,
    {-1, "印刷"},
    {32820, "通常印刷(&P)"},
    {32847, "インデックス印刷(&I)"},
    kEnd,
    {-1, "アルバム"},
    {32848, "アルバム作成(&A)"},
    {32851, "アルバム修正(&E)"},
    {32849, "アルバムビューアー(&V)"},
    kEnd,
    {-1, "参考図取込"},
    {32867, "デジタルカメラ「USBドライブ」から(&D)"},
    {32868, "フォルダから(&F)"},
    {32869, "スキャナ・デジタルカメラ「TWAIN・WIA」から(&S)"},
    kEnd,
};

} // namespace

void BuildMainMenu(QMenuBar* bar, int menu)
{
    bar->clear();
    if (menu == MainMenu::Unsorted) {
        AddTopMenus(bar, kUnsortedMenu, std::size(kUnsortedMenu));
    } else if (menu == MainMenu::Search) {
        const std::vector<Item> items = SearchMenuItems();
        AddTopMenus(bar, items.data(), items.size());
    } else {
        AddTopMenus(bar, kLibraryMenu, std::size(kLibraryMenu));
    }
    bar->setProperty("menuResource", menu);
}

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

QAction* FindCommand(const QWidget* menu, int id)
{
    if (!menu)
        return nullptr;
    for (QAction* action : menu->actions()) {
        if (action->menu()) {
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
    const QKeyCombination plain(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key());
    for (const KeyCommand& k : kAccelerators)
        if (k.key == plain)
            return k.id;
    return 0;
}

bool IsEditingKey(QKeyCombination key)
{
    const Qt::KeyboardModifiers mods = key.keyboardModifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    if (mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const int k = key.key();
    return (k >= Qt::Key_Space && k <= Qt::Key_AsciiTilde) || k == Qt::Key_Left || k == Qt::Key_Right ||
           k == Qt::Key_Up || k == Qt::Key_Down || k == Qt::Key_Return || k == Qt::Key_Enter ||
           k == Qt::Key_Delete || k == Qt::Key_Backspace || k == Qt::Key_F2 || k == Qt::Key_Home ||
           k == Qt::Key_End;
}
