/*
 * Writes the photo category masters, one ini section per numbered set. Each change goes through
 * WritableFile, which supplies the user's own copy. DeleteCategorySet builds on the other two
 * writers to close the gap that a removed set leaves.
 */
#include "categorymaster.h"

#include "apppaths.h"
#include "filehelpers.h"
#include "profilefile.h"
#include "settings.h"

#include <QFileInfo>

namespace CategoryMaster {

namespace {

const QString kFileName = QStringLiteral("ShasinKbn.ini");

QString sectionName(int set)
{
    return QStringLiteral("KBN%1").arg(set);
}

} // namespace

QString WritableFile()
{
    const QString own = AppPaths::WritableDataFile(kFileName);
    // An existing user copy is never overwritten by the shipped file. When neither exists, the
    // returned path names a file that is not there yet.
    if (!QFileInfo::exists(own)) {
        const QString shipped = AppPaths::ProgramDir() + kFileName;
        if (QFileInfo(shipped).isFile())
            CopyFileWhole(shipped, own);
    }
    return own;
}

bool SaveCategorySet(int set, const QStringList& names, const QStringList& tabNames)
{
    if (names.isEmpty())
        return false;
    QList<CProfileFile::KeyValue> entries;
    entries.append({QStringLiteral("NAME"), names.at(0)});
    for (int i = 1; i < names.size(); ++i)
        entries.append({QString::number(i), names.at(i)});
    // For names {A, B, C} and tabNames {"", x} the section gets NAME=A, 1=B, 2=C, S1=x and an
    // empty S2, since value() yields an empty text past the end.
    for (int i = 1; i < names.size(); ++i)
        entries.append({QStringLiteral("S%1").arg(i), tabNames.value(i)});
    CProfileFile ini(WritableFile());
    return ini.WriteSection(sectionName(set), entries);
}

bool ClearCategorySet(int set)
{
    CProfileFile ini(WritableFile());
    return ini.WriteSection(sectionName(set), {});
}

QList<int> DeleteCategorySet(const QList<int>& sets, int deleted)
{
    QList<int> remaining;
    ClearCategorySet(deleted);
    bool after = false;
    for (int set : sets) {
        if (set == deleted) {
            after = true;
            continue;
        }
        if (!after) {
            remaining.append(set);
            continue;
        }
        QStringList names, tabNames;
        // The set must be read before its section is cleared. Sets have to come in ascending
        // order, because each moves into the number just vacated: deleting 2 from {1, 2, 3} saves
        // 3 as 2 and returns {1, 2}.
        if (LoadPhotoCategories(set, names, tabNames) > 0) {
            ClearCategorySet(set);
            SaveCategorySet(set - 1, names, tabNames);
            remaining.append(set - 1);
        } else {
            remaining.append(set);
        }
    }
    return remaining;
}

} // namespace CategoryMaster
