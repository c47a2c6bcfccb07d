#include "photoimporter.h"

#include "apppaths.h"
#include "imagehelpers.h"
#include "projectstore.h"
#include "settings.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

namespace {

constexpr int kMaxNameLength = 255;

bool ShouldContinue(const CPhotoImporter::ProgressFn& progress, int done, int total)
{
    return !progress || progress(done, total);
}

} // namespace

CPhotoImporter::Result CPhotoImporter::AddToProject(CProjectStore* store, const QStringList& files,
                                                    const QString& subFolder, const QString& category,
                                                    const ProgressFn& progress)
{
    Result result;
    if (!store || !store->m_bLoaded)
        return result;
    QString folder = subFolder;
    if (!folder.isEmpty())
        folder = AppPaths::WithSlash(folder);
    const int total = int(files.size());
    for (int i = 0; i < total; ++i) {
        if (!ShouldContinue(progress, i, total)) {
            result.cancelled = true;
            return result;
        }
        _PHOTODATA record;
        CProjectStore::AddFailure failure;
        const int row = store->AddPhoto(files.at(i), folder, g_appIni.Output, category, &record,
                                        g_appIni.AutoResize, &failure);
        if (row < 0 && failure == CProjectStore::AddFailure::WriteFailed) {
            result.writeFailedIn = store->GetFolder(true) + folder;
            break;
        }
        if (row < 0) {
            result.skipped.append(files.at(i));
            continue;
        }
        result.entries.append({files.at(i), store->GetFolder(true) + folder + record.FileName, row, 0});
        ++result.imported;
    }
    ShouldContinue(progress, total, total);
    return result;
}

CPhotoImporter::Result CPhotoImporter::CopyToFolder(CProjectStore* store, const QStringList& files,
                                                    const QString& destFolder, const ProgressFn& progress,
                                                    const CoreQuestion& ask)
{
    Result result;
    if (!store || destFolder.isEmpty())
        return result;
    const QString folder = AppPaths::WithSlash(destFolder);
    const int total = int(files.size());
    for (int i = 0; i < total; ++i) {
        if (!ShouldContinue(progress, i, total)) {
            result.cancelled = true;
            return result;
        }
        if (CheckImageFile(files.at(i)) < 1) {
            result.skipped.append(files.at(i));
            continue;
        }
        CProjectStore::AddFailure failure;
        const int code = store->CopyToFolder(files.at(i), folder, &failure, ask);
        if (code == 0 && failure == CProjectStore::AddFailure::WriteFailed) {
            result.writeFailedIn = folder;
            break;
        }
        if (code != 1 && code != 2) {
            result.skipped.append(files.at(i));
            continue;
        }
        result.entries.append({files.at(i), folder + QFileInfo(files.at(i)).fileName(), -1, code});
        ++result.imported;
    }
    ShouldContinue(progress, total, total);
    return result;
}

CPhotoImporter::Result CPhotoImporter::MoveToFolder(CProjectStore* store, const QStringList& files,
                                                    const QString& destFolder)
{
    Result result;
    if (!store || destFolder.isEmpty())
        return result;
    for (const QString& file : files) {
        CProjectStore::AddFailure failure;
        if (store->MovePhoto(file, destFolder, &failure)) {
            ++result.imported;
            continue;
        }
        if (failure == CProjectStore::AddFailure::WriteFailed) {
            result.writeFailedIn = AppPaths::WithSlash(destFolder);
            break;
        }
        result.skipped.append(file);
    }
    return result;
}

QString CPhotoImporter::EndMessage(const Result& result, int total)
{
    const QString skipped = SkippedSummary(result.skipped);
    if (result.writeFailedIn.isEmpty())
        return skipped;
    const QStorageInfo volume(result.writeFailedIn);
    const QString disk = volume.isValid() ? volume.rootPath() : result.writeFailedIn;
    QString text = QStringLiteral("ディスク %1 に書き込めないため、写真の取り込みを中止しました。\n"
                                  "空き容量と書き込みの許可を確かめて下さい。\n\n"
                                  "取り込み先: %2\n取り込まれた写真: %3枚（%4枚中）")
                       .arg(QDir::toNativeSeparators(disk), QDir::toNativeSeparators(result.writeFailedIn))
                       .arg(result.imported)
                       .arg(total);
    if (!skipped.isEmpty())
        text += QStringLiteral("\n\n") + skipped;
    return text;
}

QString CPhotoImporter::SkippedSummary(const QStringList& skipped)
{
    if (skipped.isEmpty())
        return QString();
    constexpr int kListed = 10;
    QString text = QStringLiteral("%1枚の写真は取り込まれませんでした。\n").arg(skipped.size());
    for (int i = 0; i < qMin(kListed, int(skipped.size())); ++i)
        text += QLatin1Char('\n') + QDir::toNativeSeparators(skipped.at(i));
    if (skipped.size() > kListed)
        text += QStringLiteral("\n…ほか %1枚").arg(skipped.size() - kListed);
    return text;
}

QStringList CPhotoImporter::ImportableFiles(const QStringList& dropped)
{
    QStringList files;
    for (const QString& path : dropped) {
        const QFileInfo info(path);
        if (!info.isAbsolute() || !info.isFile() || info.fileName().size() > kMaxNameLength)
            continue;
        if (IsSupportedImageFile(info.fileName()))
            files.append(info.absoluteFilePath());
    }
    return files;
}
