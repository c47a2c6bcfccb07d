#pragma once
// What the settings dialog reads from and writes to the settings record, without any window:
// the list positions of the save quality and the import reduction, the folder checks and the
// registry values written on acceptance.

#include "settings.h"

#include <QString>

namespace SettingValues {

constexpr int kQualityEntries = 10;  // "10%" .. "100%"
constexpr int kReductionEntries = 4; // "50万画素" .. "200万画素"
constexpr int kAlbumTextItems = 19;
constexpr int kFolderChars = 180;

// Quality list position (0 = "10%" .. 9 = "100%") and the imaging quality factor.
int QuarryFromPosition(int position);
int PositionFromQuarry(int quarry);
// Reduction list position (0..3) shown for a stored AutoResize value, and the value stored for a
// position with the check box on or off.
int ReductionPositionFromAutoResize(int autoResize);
int AutoResizeFromPosition(bool enabled, int position);
QString ReductionEntryText(int position);
QString ReductionSizeText(int position);
// The caption fields of the album text flags, in flag order.
QString AlbumTextItem(int index);

// The folder the "標準に戻す" buttons give (ends with '/').
QString StandardDataFolder();
// The root of a mounted volume that is not removable media.
bool IsFixedDiskRoot(const QString& folder);

// What the user entered, in the record's terms.
struct Entry
{
    QString dataFolder;
    QString albumFolder;
    bool actZoom = false;
    bool mouseOnlySelection = false;
    int qualityPosition = 0;
    bool reduce = false;
    int reductionPosition = 2;
    bool output = false;
    bool sankouzu = false;
    QString albumText; // used only when the caption list is shown
};

// The entry as the record shows it.
Entry FromRecord(const _ZORPINI& record);

enum class Refusal
{
    None,
    DataFolderMissing,
    AlbumFolderMissing,
    DataFolderIsDiskRoot,
    FolderTooLong, // a folder picked with the picker whose path the folder texts cannot hold
};
// Checks the folders in the dialog's order; the message text of a refusal.
Refusal Check(const Entry& entry);
QString RefusalText(Refusal refusal);

// Writes the entry into the record (folders with a trailing '/', changed flags set), then the same
// values to the registry key "Setting"; the caption flags only when withAlbumText.
void Apply(const Entry& entry, _ZORPINI* record, bool withAlbumText);

} // namespace SettingValues
