/*
 * Translates between the stored settings record and the list positions, flags and texts a settings
 * dialog works with. FromRecord turns a record into an Entry, Check tests the folders of an edited
 * Entry, and Apply writes it back to the record and then to the registry settings. Apply does not
 * call Check itself, so a caller has to do that first. The small conversion functions work in
 * pairs, and changing one side alone would make a saved choice reappear as a different one.
 */
#include "settingvalues.h"

#include "apppaths.h"
#include "filehelpers.h"
#include "settingkeys.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace SettingValues {

namespace {

struct Reduction
{
    const char16_t* entry;
    const char16_t* size;
};

// The row order is tied to the stored AutoResize value, which is row + 1 (1 to 4).
const Reduction kReductions[kReductionEntries] = {
    {u"50万画素", u"800×600"},
    {u"80万画素", u"1,024×768"},
    {u"120万画素", u"1,280×960"},
    {u"200万画素", u"1,600×1,200"},
};

const char16_t* const kAlbumTextNames[kAlbumTextItems] = {
    u"写真ﾌｧｲﾙ名",
    u"写真ﾌｧｲﾙ名日本語",
    u"写真ﾌｧｲﾙ情報予備",
    u"写真タイトル",
    u"写真大分類",
    u"写真区分",
    u"工種",
    u"種別",
    u"細別",
    u"工種予備1",
    u"工種予備2",
    u"撮影個所",
    u"撮影年月日",
    u"撮影予備",
    u"施工管理値",
    u"施工管理値予備",
    u"状況説明",
    u"請負者説明",
    u"写真情報予備",
};

// Where removable media are mounted.
const char* const kRemovableMounts[] = {"/media/", "/run/media/", "/mnt/"};

} // namespace

// Linear scale where a lower factor means a higher percentage: position 0 gives 180, position 8
// gives 2180 / 100 = 21, position 9 gives 2.
int QuarryFromPosition(int position)
{
    position = qBound(0, position, kQualityEntries - 1);
    return (18020 - position * 1980) / 100;
}

int PositionFromQuarry(int quarry)
{
    // Inverse of the scale above. The integer division there loses fractions, so the loop below
    // matches by nearest entry: 21 gives 17900 / 198 = 90, which passes 85 and returns position 8.
    const int percent = (200 - quarry) * 100 / 198;
    // Rounded to the nearest entry: 95 and above shows "100%", below 15 "10%".
    for (int position = kQualityEntries - 1; position > 0; --position) {
        if (percent >= position * 10 + 5)
            return position;
    }
    return 0;
}

int ReductionPositionFromAutoResize(int autoResize)
{
    switch (autoResize) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 4:
        return 3;
    default:
        // Covers 3, and also 0 (reduction off) and unknown values, so the list still has an entry
        // selected.
        return 2;
    }
}

int AutoResizeFromPosition(bool enabled, int position)
{
    return enabled ? qBound(0, position, kReductionEntries - 1) + 1 : 0;
}

QString ReductionEntryText(int position)
{
    if (position < 0 || position >= kReductionEntries)
        return QString();
    return QString::fromUtf16(kReductions[position].entry);
}

QString ReductionSizeText(int position)
{
    if (position < 0 || position >= kReductionEntries)
        return QString();
    return QString::fromUtf16(kReductions[position].size);
}

QString AlbumTextItem(int index)
{
    if (index < 0 || index >= kAlbumTextItems)
        return QString();
    return QString::fromUtf16(kAlbumTextNames[index]);
}

QString StandardDataFolder()
{
    return AppPaths::DefaultDataRoot();
}

bool IsFixedDiskRoot(const QString& folder)
{
    const QString path = CanonicalPath(folder);
    if (path == QLatin1String("/"))
        return true;
    const QStorageInfo volume(path);
    // A plain folder inside a volume has a different root path and is no disk root.
    if (!volume.isValid() || QDir::cleanPath(volume.rootPath()) != path)
        return false;
    for (const char* mount : kRemovableMounts) {
        // The added slash lets a volume mounted directly at "/mnt" match "/mnt/", while "/mnt2"
        // does not.
        if ((path + QLatin1Char('/')).startsWith(QLatin1String(mount)))
            return false;
    }
    return true;
}

Entry FromRecord(const _ZORPINI& record)
{
    Entry entry;
    entry.dataFolder = record.TovikDir;
    entry.albumFolder = record.AlbumDir;
    entry.actZoom = record.ActZoom != 0;
    entry.mouseOnlySelection = record.SelMode == 3;
    entry.qualityPosition = PositionFromQuarry(record.Quarry);
    entry.reduce = record.AutoResize > 0;
    entry.reductionPosition = ReductionPositionFromAutoResize(record.AutoResize);
    entry.output = record.Output != 0;
    entry.sankouzu = record.Sankouzu != 0;
    entry.albumText = record.AlbumText;
    return entry;
}

// Returns the first refusal found, so a missing folder is reported before a disk root. Only the
// data folder is tested for being a root.
Refusal Check(const Entry& entry)
{
    if (entry.dataFolder.isEmpty() || !FolderExists(entry.dataFolder))
        return Refusal::DataFolderMissing;
    if (entry.albumFolder.isEmpty() || !FolderExists(entry.albumFolder))
        return Refusal::AlbumFolderMissing;
    if (IsFixedDiskRoot(entry.dataFolder))
        return Refusal::DataFolderIsDiskRoot;
    return Refusal::None;
}

QString RefusalText(Refusal refusal)
{
    switch (refusal) {
    case Refusal::DataFolderMissing:
        return QStringLiteral("指定の工事写真データフォルダは存在しません。");
    case Refusal::AlbumFolderMissing:
        return QStringLiteral("指定のアルバムフォルダは存在しません。");
    case Refusal::DataFolderIsDiskRoot:
        return QStringLiteral("ハードディスクのルートフォルダは指定できません。");
    case Refusal::FolderTooLong:
        return QStringLiteral("フォルダのパスが長すぎます。%1文字以内のフォルダを指定して下さい。")
            .arg(kFolderChars);
    case Refusal::None:
        break;
    }
    return QString();
}

void Apply(const Entry& entry, _ZORPINI* record, bool withAlbumText)
{
    const QString dataFolder = AppPaths::WithSlash(entry.dataFolder);
    // Compared before the next line overwrites the old folder; swapped, the flag would always be
    // 0.
    record->DataDirChanged = IsSameFolder(dataFolder, record->TovikDir) ? 0 : 1;
    record->TovikDir = dataFolder;
    record->PhotoDir = dataFolder + QStringLiteral("写真管理/");
    record->UnsortedDir = dataFolder + QStringLiteral("未整理/");
    const QString albumFolder = AppPaths::WithSlash(entry.albumFolder);
    record->AlbumDirChanged = IsSameFolder(albumFolder, record->AlbumDir) ? 0 : 1;
    record->AlbumDir = albumFolder;
    record->ActZoom = entry.actZoom ? 1 : 0;
    // Any stored mode other than 3 is read as unchecked and so becomes 2 here.
    record->SelMode = entry.mouseOnlySelection ? 3 : 2;
    record->Quarry = QuarryFromPosition(entry.qualityPosition);
    record->AutoResize = AutoResizeFromPosition(entry.reduce, entry.reductionPosition);
    record->Output = entry.output ? 1 : 0;
    record->Sankouzu = entry.sankouzu ? 1 : 0;
    // Forces exactly 19 flags: "101" is padded with 16 zeros, longer text is cut.
    if (withAlbumText)
        record->AlbumText = entry.albumText.left(kAlbumTextItems).leftJustified(kAlbumTextItems, '0');

    using namespace SettingKeys;
    // Saved from the record, not the entry, so the registry gets the normalized values.
    TovikDir.Set(record->TovikDir);
    AlbumDir.Set(record->AlbumDir);
    Quarry.Set(quint32(record->Quarry));
    ActZoom.Set(quint32(record->ActZoom));
    SelMode.Set(quint32(record->SelMode));
    AutoResize.Set(quint32(record->AutoResize));
    Output.Set(quint32(record->Output));
    Sankouzu.Set(quint32(record->Sankouzu));
    if (withAlbumText)
        AlbumText.Set(record->AlbumText);
}

} // namespace SettingValues
