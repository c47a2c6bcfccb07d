#pragma once
// Every value the program keeps in the user's settings store (g_regUser), declared once: the key it lives
// under, its value name, its type and its default. Code reads and writes a value through its declaration
// and never spells a value name itself. Where the default is "the caller's", a missing value keeps what
// the window shows now (a splitter's place, a colour button's colour, a folder derived from the data
// root); such a value is read with Get(fallback).

#include "settings.h"

#include <QRect>
#include <QString>

struct IntSetting
{
    QString key;
    QString name;
    quint32 defaultValue = 0;

    quint32 Get() const { return Get(defaultValue); }
    quint32 Get(quint32 fallback) const;
    bool IsOn() const { return Get() != 0; }
    BOOL Set(quint32 value) const;
};

struct TextSetting
{
    QString key;
    QString name;
    QString defaultText;

    QString Get() const { return Get(defaultText); }
    QString Get(const QString& fallback) const;
    BOOL Set(const QString& text) const;
};

// Texts numbered from 1 under a key of their own (<name>1, <name>2 ...), empty when missing.
struct TextListSetting
{
    QString key;
    QString name;

    TextSetting At(int number) const { return {key, name + QString::number(number), QString()}; }
    // Removes the whole list.
    void Clear() const;
};

// A window's rectangle as four values <prefix>left, <prefix>top, <prefix>right, <prefix>bottom (right and
// bottom one past the last pixel).
struct RectSetting
{
    QString key;
    QString prefix;

    struct Edges
    {
        int left = 0, top = 0, right = 0, bottom = 0;
    };
    // The stored edges; a missing one is the fallback's.
    Edges Get(const Edges& fallback) const;
    // The rectangle's edges, with the right and bottom one past its last pixel.
    static Edges EdgesOf(const QRect& rect);
    void Set(const QRect& rect) const;
};

namespace SettingKeys {

// Keys (value groups) of the store; the shared settings are under kSettingKey ("Setting").
inline const QString kAlbum = QStringLiteral("Default\\Album");
inline const QString kAlbumOpen = QStringLiteral("Default\\AlbumOpen");
inline const QString kAlbumPrint = QStringLiteral("Default\\AlbumPrint");
inline const QString kDataBackup = QStringLiteral("Default\\DataBackup");
inline const QString kFind = QStringLiteral("Default\\find");
inline const QString kImport = QStringLiteral("Default\\Import");
inline const QString kMain = QStringLiteral("Default\\main");
inline const QString kMarkscope = QStringLiteral("Default\\Markscope");
inline const QString kNewFile = QStringLiteral("Default\\NewFile");
inline const QString kOpenDlg = QStringLiteral("Default\\OpenDlg");
inline const QString kOutput = QStringLiteral("Default\\Output1");
inline const QString kPagewalk = QStringLiteral("Default\\Pagewalk");
// The photo edit windows, each keeping its place as "rect.left" ... under its key.
inline const QString kPaint = QStringLiteral("Default\\paint");
inline const QString kPhotoCorrect = QStringLiteral("Default\\hosei");
inline const QString kPhotoResize = QStringLiteral("Default\\resize");
inline const QString kPanorama = QStringLiteral("Default\\Panorama");
inline const QString kPrintIndex = QStringLiteral("Default\\PrintIndex");
inline const QString kTovik = QStringLiteral("Default\\Tovik");

// The settings record (_ZORPINI), "Setting". The data root and album folder default to folders the
// start-up derives from the home folder (the caller's).
inline const TextSetting TovikDir{kSettingKey, QStringLiteral("TovikDir"), QString()};
inline const TextSetting AlbumDir{kSettingKey, QStringLiteral("AlbumDir"), QString()};
inline const IntSetting Quarry{kSettingKey, QStringLiteral("Quarry"), 41};
inline const IntSetting ActZoom{kSettingKey, QStringLiteral("ActZoom"), 1};
inline const IntSetting SelMode{kSettingKey, QStringLiteral("SelMode"), 2};
inline const IntSetting Recycled{kSettingKey, QStringLiteral("Recycled"), 1};
inline const IntSetting AutoResize{kSettingKey, QStringLiteral("AutoResize"), 3};
inline const IntSetting Output{kSettingKey, QStringLiteral("Output"), 1};
inline const IntSetting Sankouzu{kSettingKey, QStringLiteral("Sankouzu"), 0};
inline const IntSetting ThumbWorkers{kSettingKey, QStringLiteral("ThumbWorkers"), 0};
inline const TextSetting AlbumText{kSettingKey, QStringLiteral("AlbumText"),
                                   QStringLiteral("0001011110010000000")};

// The open dialog and the new-project wizard.
inline const TextSetting OpenFolder{kOpenDlg, QStringLiteral("Folder"), QString()};
inline const IntSetting OpenShelfWidth{kTovik, QStringLiteral("open.SplitterH.left"), quint32(-1)};
inline const RectSetting OpenWindow{kTovik, QStringLiteral("rcOpen.")};
inline const IntSetting NewFileSpineColor{kNewFile, QStringLiteral("scroop"), 0}; // default: the caller's
inline const TextSetting NewFileArchive{kNewFile, QStringLiteral("BookRoom"), QString()};

// Backup and restore.
inline const TextSetting BackupFolder{kDataBackup, QStringLiteral("BackupDir"), QString()};
inline const TextSetting RestoreFolder{kDataBackup, QStringLiteral("RestoreDir"), QString()};
inline const TextSetting AlbumBackupFolder{kDataBackup, QStringLiteral("AlbumBackup"), QString()};

// The album editor: its window, its panes, the album settings page and the text panel.
inline const RectSetting AlbumEditorWindow{kAlbum, QStringLiteral("rect2.")};
inline const IntSetting AlbumEditorSplitter{kAlbum, QStringLiteral("Splitter1.left"), 0};      // the caller's
inline const IntSetting AlbumPhotoSplitter1{kAlbum, QStringLiteral("Tovik.Splitter1.top"), 0}; // the caller's
inline const IntSetting AlbumPhotoSplitter2{kAlbum, QStringLiteral("Tovik.Splitter2.top"), 0}; // the caller's
inline const RectSetting AlbumPageWindow{kAlbum, QStringLiteral("rect1.")}; // the chooser and settings pages
inline const IntSetting AlbumSpineColor{kAlbum, QStringLiteral("scroop"), 0}; // default: the caller's
inline const TextSetting AlbumLayout{kAlbum, QStringLiteral("layout"), QString()};
inline const IntSetting AlbumImageSize{kAlbum, QStringLiteral("ImageSize"), 4};
inline const IntSetting AlbumQuality{kAlbum, QStringLiteral("quarry"), 5};
inline const TextSetting TextFontName{kAlbum, QStringLiteral("fontname"), QStringLiteral("ＭＳ　Ｐゴシック")};
inline const TextSetting TextFontSize{kAlbum, QStringLiteral("fontsize"), QStringLiteral("10")};
inline const IntSetting TextFontColor{kAlbum, QStringLiteral("fontcolor"), 0};
inline const IntSetting TextBackColor{kAlbum, QStringLiteral("TextBackColor"), 0xFFFFFF};
inline const IntSetting TextBorderColor{kAlbum, QStringLiteral("TextBorderColor"), 0x808080};
inline const IntSetting TextBackOn{kAlbum, QStringLiteral("OnTextBackColor"), 1};
inline const IntSetting TextBorderOn{kAlbum, QStringLiteral("OnTextBorderColor"), 1};
inline const IntSetting TextRound{kAlbum, QStringLiteral("TextRound"), 10};
inline const IntSetting TextItalic{kAlbum, QStringLiteral("TextItalic"), 0};
inline const IntSetting TextBold{kAlbum, QStringLiteral("TextBold"), 0};
inline const IntSetting TextUnderline{kAlbum, QStringLiteral("TextUnderline"), 0};

// The album export and mail from the main program.
inline const IntSetting AlbumExportOrder{kAlbum, QStringLiteral("Order"), 0};
inline const IntSetting AlbumExportSubmitOnly{kAlbum, QStringLiteral("Teishutu"), 1};
inline const IntSetting AlbumMailOrder{kAlbum, QStringLiteral("Order2"), 0};

// The album open dialog.
inline const TextSetting AlbumOpenFolder{kAlbumOpen, QStringLiteral("Folder"), QString()};
inline const RectSetting AlbumOpenWindow{kAlbum, QStringLiteral("rcOpen.")};
inline const IntSetting AlbumOpenTreeHeight{kAlbum, QStringLiteral("open.SplitterV.top"), quint32(-1)};
inline const IntSetting AlbumOpenTreeWidth{kAlbum, QStringLiteral("open.SplitterH.left"), quint32(-1)};

// Album printing.
inline const IntSetting AlbumPrintType{kAlbumPrint, QStringLiteral("type"), 2};
inline const IntSetting AlbumPrintName{kAlbumPrint, QStringLiteral("TovikName"), 0};
inline const IntSetting AlbumPrintPage{kAlbumPrint, QStringLiteral("Page"), 0};

// The album viewer.
inline const RectSetting PagewalkWindow{kPagewalk, QStringLiteral("rect2.")};

// The panorama maker.
inline const TextSetting PanoramaFolder{kPanorama, QStringLiteral("SaveDir"), QString()};

// Importing photos and delivery XML.
inline const TextSetting ImportFolder{kImport, QStringLiteral("dir"), QString()};
inline const TextSetting XmlImportFolder{kMain, QStringLiteral("XMLImport"), QString()};

// The photo search: the prefix-or-partial choice of each text row, its typed history, and the options.
inline const IntSetting SearchPrefix[] = {
    {kFind, QStringLiteral("file"), 1},   {kFind, QStringLiteral("title"), 1},
    {kFind, QStringLiteral("camera"), 1}, {kFind, QStringLiteral("memo"), 1},
    {kFind, QStringLiteral("satuei"), 1},
};
inline const TextListSetting SearchHistory[] = {
    {kFind + QStringLiteral("\\file"), QStringLiteral("find")},
    {kFind + QStringLiteral("\\title"), QStringLiteral("find")},
    {kFind + QStringLiteral("\\camera"), QStringLiteral("find")},
    {kFind + QStringLiteral("\\memo"), QStringLiteral("find")},
    {kFind + QStringLiteral("\\satuei"), QStringLiteral("find")},
};
inline const IntSetting SearchSubFolders{kFind, QStringLiteral("fubfolder"), 0};
inline const IntSetting SearchSizeBelow{kFind, QStringLiteral("size"), 1};
inline const IntSetting SearchUpdateBefore{kFind, QStringLiteral("update"), 1};
inline const IntSetting SearchShotBefore{kFind, QStringLiteral("satueibi"), 1};
inline const IntSetting SearchMatchAll{kFind, QStringLiteral("joken"), 1};

// Index printing.
inline const IntSetting IndexPrintText[] = {
    {kPrintIndex, QStringLiteral("text1"), 1},
    {kPrintIndex, QStringLiteral("text2"), 1},
    {kPrintIndex, QStringLiteral("text3"), 1},
};
inline const IntSetting IndexPrintFullPage{kPrintIndex, QStringLiteral("FullPage"), 0};
inline const TextSetting IndexPrintPaper{kPrintIndex, QStringLiteral("PaperName"), QString()};

// The delivery output.
inline const IntSetting OutputAddProject{kOutput, QStringLiteral("AddTovik"), 1};
inline const IntSetting OutputSplit{kOutput, QStringLiteral("Split"), 1};
inline const IntSetting OutputSplitSize{kOutput, QStringLiteral("SplitSize"), 650};

// The delivery viewer.
inline const TextSetting MarkscopeFolder{kMarkscope, QStringLiteral("dir"), QString()};

} // namespace SettingKeys
