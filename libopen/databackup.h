#pragma once
// Backup of a project, an archive or the whole data folder into a "工事写真BKUP" folder, and the
// restore of such a backup into the data folder. Every copy replaces its target whole: it is made
// beside the target under a temporary name, the old target goes to the trash, and the copy takes
// its name, so a backup or a restore never mixes files of two ages. Links are copied as links.

#include <QString>

namespace DataBackup {

enum class Kind
{
    Project,
    Archive,
    All,
};

inline const QString kBackupFolderName = QStringLiteral("工事写真BKUP");
inline const QString kCaption = QStringLiteral("データバックアップ");

// The backup folder for a chosen folder: the folder itself when it is named "工事写真BKUP"
// (without regard to case), else its sub-folder of that name.
QString BackupTarget(const QString& chosen);

// Backs up into the chosen folder; messages are shown. 0 after success (the completion message
// shown), otherwise a failure code.
int Backup(Kind kind, const QString& chosen, const QString& dataDir, const QString& archive,
           const QString& project);

// What a restore from a chosen folder would copy.
struct RestorePlan
{
    enum Shape
    {
        None,
        Project,  // the project into the archive of its parent's name
        AllData,  // every entry of the folder into the data folder
        DataPart, // 写真管理, 未整理 or アルバム into the data folder
        Archive,  // an archive into the managed-photo folder
    };
    Shape shape = None;
    QString source;      // the folder recognised
    QString destination; // the folder that receives it (or its entries, for AllData)
    QString title;
};

// Recognises the backup in the chosen folder (or in its "工事写真BKUP" sub-folder).
RestorePlan FindRestore(const QString& chosen, const QString& dataDir);

// Restores from the chosen folder; asks once before it replaces anything; what it replaces goes to the
// desktop's trash; messages are shown (a completion message after success).
// 0 after success, otherwise a failure code.
int Restore(const QString& chosen, const QString& dataDir);

// Copies source to destination as a whole (see above), the progress window showing title. 0 on success.
int ReplaceWhole(const QString& source, const QString& destination, const QString& title = QString());

// Gives the owner write permission on the folder and everything below it, never following links.
void ClearReadOnlyTree(const QString& folder);

} // namespace DataBackup
