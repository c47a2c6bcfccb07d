#pragma once
// The process-wide settings: the settings record, the registry store, the skin colours, the
// supported image extensions, the program and work folders, the software information, and
// the readers of the program's paper layouts and photo category sets.
// Paths inside the program use '/' and every folder ends with '/'.

#include "wintypes.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

// The settings record. Folder fields end with '/'.
struct _ZORPINI
{
    QString TovikDir;    // data root: the project library and the master database live here
    QString PhotoDir;    // TovikDir + "写真管理/"
    QString UnsortedDir; // TovikDir + "未整理/"
    QString AlbumDir;    // album files
    int Quarry = 0;      // imaging quality factor for JPEG writes (2..255, smaller is better)
    short ActZoom = 0;   // non-zero: the main list draws its current item enlarged
    short SelMode = 0;   // selection mode of the main list (2 multiple, 3 toggle)
    short Recycled = 0;
    int AutoResize = 0; // down-size level for imported photos: 0 off, 1..4
    short Output = 0;   // new photos are marked for submission
    short Sankouzu = 0; // album export takes the reference drawings too
    QString AlbumText;  // 19 characters '0'/'1': the caption items the album editor writes
    short DataDirChanged = 0;
    short AlbumDirChanged = 0;
    int ThumbWorkers = 0; // threads that make thumbnails: 0 as many as the machine's cores (at most 8)
};

extern _ZORPINI g_appIni;

// Registry-style store over one INI file (UTF-8). Key paths use '\' or '/' between levels
// ("Setting", "Default\\<dialog>"); a value lives at <base>/<subkey>/<value name>.
// No file handle stays open between calls, so another process's writes are seen at once.
class CRegistry
{
public:
    CRegistry() = default;
    virtual ~CRegistry() = default;

    // Opens the store file with a base key path inside it; with create, a missing file is created.
    // Without success the store has no root: reads give their defaults and writes fail.
    BOOL Open(const QString& file, const QString& basePath, BOOL create);
    bool IsOpen() const { return !m_file.isEmpty(); }
    const QString& File() const { return m_file; }

    // base + "/" + subkey, one trailing separator removed.
    QString MakeKeyPath(const QString& subKey) const;

    // A stored 32-bit value; the default when the key or value is missing or does not fit 32 bits.
    quint32 GetInt(const QString& subKey, const QString& valueName, quint32 defaultValue) const;
    // Reads a text of at most 255 CP932 bytes (cut on a character boundary) into out; returns its
    // byte count. When missing: the default (or an empty text) and its byte count.
    int GetString(const QString& subKey, const QString& valueName, QString* out,
                  const QString& defaultText = QString()) const;
    QString GetString(const QString& subKey, const QString& valueName,
                      const QString& defaultText = QString()) const;
    BOOL SetInt(const QString& subKey, const QString& valueName, quint32 value);
    BOOL SetString(const QString& subKey, const QString& valueName, const QString& text);
    // 0 when deleted; ERROR_FILE_NOT_FOUND when missing; ERROR_ACCESS_DENIED when it has subkeys.
    int DeleteKey(const QString& subKey);

    static constexpr int ERROR_FILE_NOT_FOUND = 2;
    static constexpr int ERROR_ACCESS_DENIED = 5;

private:
    QString valueKey(const QString& subKey, const QString& valueName) const;

    QString m_file;
    QString m_basePath;
};

extern CRegistry g_regUser;

// Software information from the program's INI file and the build's version.
struct _SOFTINFO
{
    QString title;   // at most 48 bytes
    QString version; // "3.00.03" for version 3.0.0.3
    QString maker;   // at most 48 bytes
    QString contact; // at most 148 bytes
    QString tel;     // at most 15 bytes
    QString fax;     // at most 15 bytes
    QString mail;    // at most 48 bytes
    QString url;     // at most 48 bytes
};

extern _SOFTINFO g_softInfo;
// The product's title in window titles, message captions and the version line.
inline const QString kProductTitle = QStringLiteral("ゾルペッタ３");

// Skin colours (COLORREF).
extern COLORREF g_crSkin1; // pane background
extern COLORREF g_crSkin2; // dialog background, first gradient colour
extern COLORREF g_crSkin3; // second gradient colour
extern COLORREF g_crSkin4; // tool-button frame
extern COLORREF g_crSkin5; // tool-button frame

// Supported image extensions (lower case, no dot) and their count.
extern QStringList g_imageExts;
extern int g_nImageExts;

// The program folder (read-only shipped data) and the work folder of converted files.
extern QString g_strAppDir;
extern QString g_strTempDir;

// One paper layout of the index sheets.
struct _PAPERINFO
{
    QString name;        // at most 51 bytes
    int paperNumber = 0; // 0 for a custom size
    int customWidth = 0; // tenths of a millimetre
    int customHeight = 0;
    int columns = 0;
    int rows = 0;
    // Left margin, top margin, cell width, cell height, horizontal gap, vertical gap,
    // rounded-corner flag, cell inner spacing, vertical start offset: whole twips.
    double lengths[9] = {};
    QString text; // at most 119 bytes
};

extern std::vector<_PAPERINFO> g_customPapers;

// Key of the shared settings in the registry store.
inline const QString kSettingKey = QStringLiteral("Setting");

void InitGlobalSettings();
// The settings of a program that only shows files: as InitGlobalSettings, without creating or cleaning
// any data or work folder.
void InitViewerSettings();
void LoadRegistrySettings();
int LoadCustomPapers();
// Fills names and shortNames (element 0 of both: the set's name) and returns the number of categories.
int LoadPhotoCategories(int set, QStringList& names, QStringList& shortNames);

// The version text "%d.%02d.%d%d" of a dotted four-part version.
QString FormatVersionText(const QString& dottedVersion);
// Deletes the regular files of the folder owned by the user and last written before one calendar
// month before now (the last day of the previous month when the day does not exist); never follows
// a link. Of the sub-folders only the mail sends' folders are cleaned the same way and removed once
// empty. Returns the number of files deleted.
inline const QString kMailSendFolderPattern = QStringLiteral("mail-??????");
int CleanWorkFolder(const QString& folder, const QDateTime& now);
