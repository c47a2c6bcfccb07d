/*
 * Runs the project, copy and move imports and words their outcome. AddToProject makes one plan,
 * has PreparedPhotos prepare the photos on the worker pool, takes them back in file order and
 * hands the accepted ones to the store in one call; CopyToFolder and MoveToFolder go through the
 * store file by file. A lasting write failure ends the loop, whereas other failures put the file
 * in the skipped list and go on. The Result gathered on the way is what EndMessage turns into
 * text, with SkippedSummary's list inside it.
 */
#include "photoimporter.h"

#include "apppaths.h"
#include "imagehelpers.h"
#include "projectstore.h"
#include "settings.h"
#include "thumbnailpool.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStorageInfo>
#include <memory>
#include <utility>
#include <vector>

namespace {

constexpr int kMaxNameLength = 255;

bool ShouldContinue(const CPhotoImporter::ProgressFn& progress, int done, int total)
{
    // Without a callback the import cannot be cancelled and goes on.
    return !progress || progress(done, total);
}

using PreparedPhoto = CProjectStore::PreparedPhoto;

// The photos of one import prepared on the program's workers, taken in the order of the files.
class PreparedPhotos
{
public:
    // Plan and slots are shared pointers because each job holds its own reference to them. The
    // slots get their full size here and are never resized, so workers can write to different
    // elements at the same time.
    PreparedPhotos(const CProjectStore::PhotoPlan& plan, const QStringList& files)
        : m_plan(std::make_shared<const CProjectStore::PhotoPlan>(plan)), m_files(files),
          m_slots(std::make_shared<std::vector<PreparedPhoto>>(size_t(files.size()))),
          m_client(CThumbnailPool::Instance().NewClient())
    {
    }
    // Leaving the import early, as a cancel does, still ends the jobs and discards the photos
    // nobody took.
    ~PreparedPhotos() { Stop(); }
    PreparedPhotos(const PreparedPhotos&) = delete;
    PreparedPhotos& operator=(const PreparedPhotos&) = delete;

    // Hands the files from first on to the workers.
    void SubmitFrom(int first)
    {
        for (int i = first; i < int(m_files.size()); ++i) {
            ThumbnailJob job;
            // The ticket is the index into both files and slots, which is how collect knows the
            // photo that came back. Submitting an index again needs Stop first, or two jobs could
            // write one slot.
            job.ticket = quint64(i);
            // Each worker writes only its own slot, and the slot is read after its ticket came back.
            job.work = [plan = m_plan, results = m_slots, file = m_files.at(i), i] {
                (*results)[size_t(i)] = CProjectStore::PreparePhoto(*plan, file, i);
            };
            m_client->Submit(std::move(job));
        }
    }

    // The photo of the file at index, once it is prepared.
    PreparedPhoto Take(int index)
    {
        // Jobs finish in any order, so tickets of other files are kept in m_ready for later calls.
        // The loop ends only when this index comes back: it must have been submitted since the
        // last Stop and not taken yet.
        while (!m_ready.contains(index)) {
            m_client->WaitForResult(-1);
            collect();
        }
        m_ready.remove(index);
        // The slot is left with an empty photo, and from here the caller is responsible for the
        // prepared one.
        return std::exchange((*m_slots)[size_t(index)], PreparedPhoto());
    }

    // Takes back the files not begun, waits for the running ones and removes every photo prepared but not
    // taken.
    void Stop()
    {
        m_client->CancelQueued();
        while (m_client->Busy() > 0) {
            m_client->WaitForResult(-1);
            collect();
        }
        // Results may be waiting although Busy was already 0 and the loop never ran.
        collect();
        for (const int index : std::as_const(m_ready))
            CProjectStore::DiscardPrepared(std::exchange((*m_slots)[size_t(index)], PreparedPhoto()));
        // Cleared so that a second Stop, such as the destructor's after a retry, does not discard
        // the same slots again.
        m_ready.clear();
    }

private:
    void collect()
    {
        for (const ThumbnailResult& result : m_client->TakeResults())
            m_ready.insert(int(result.ticket));
    }

    std::shared_ptr<const CProjectStore::PhotoPlan> m_plan;
    QStringList m_files;
    std::shared_ptr<std::vector<PreparedPhoto>> m_slots;
    std::shared_ptr<CThumbnailClient> m_client;
    // Indexes whose jobs have come back and whose photos are neither taken nor discarded.
    QSet<int> m_ready;
};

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
    if (!ShouldContinue(progress, 0, total)) {
        result.cancelled = true;
        return result;
    }
    CProjectStore::PhotoPlan plan;
    // An empty list needs no plan. A plan that fails is reported as a write failure in the target
    // folder, which skips the preparation below.
    if (total > 0 &&
        !store->PlanPhotos(folder, g_appIni.Output, category, nullptr, g_appIni.AutoResize, &plan))
        result.writeFailedIn = store->GetFolder(true) + folder;

    // The photos are made on the workers and taken in the files' order: the progress, a cancel and a
    // full disk stop at a file as if each was made in turn.
    QList<PreparedPhoto> accepted;
    if (result.writeFailedIn.isEmpty() && total > 0) {
        // The block's end destroys this object, so its workers are done and untaken photos are
        // gone before anything is registered.
        PreparedPhotos prepared(plan, files);
        prepared.SubmitFrom(0);
        for (int i = 0; i < total; ++i) {
            // Progress for 0 was already asked above, before the plan was made, so the first file
            // does not ask again.
            if (i > 0 && !ShouldContinue(progress, i, total)) {
                result.cancelled = true;
                break;
            }
            PreparedPhoto photo = prepared.Take(i);
            if (photo.failure == CProjectStore::AddFailure::WriteFailed) {
                // The files of later photos may have taken the space: tried once more without them.
                prepared.Stop();
                photo = CProjectStore::PreparePhoto(plan, files.at(i), i);
                // Stop discarded the later photos, so they are submitted anew. If the retry failed
                // to write as well, the loop ends just below and they are not needed.
                if (photo.failure != CProjectStore::AddFailure::WriteFailed)
                    prepared.SubmitFrom(i + 1);
            }
            // Photos accepted before a write failure or a cancel stay in the list and are still
            // registered below.
            if (photo.failure == CProjectStore::AddFailure::WriteFailed) {
                result.writeFailedIn = store->GetFolder(true) + folder;
                break;
            }
            if (photo.failure != CProjectStore::AddFailure::None) {
                result.skipped.append(files.at(i));
                continue;
            }
            accepted.append(std::move(photo));
        }
    }

    // Registered in order in one batch; a kill before its commit leaves only work files, which the next
    // open removes.
    QList<int> rows;
    // The batch counts as a whole: when it fails, each accepted photo is listed as skipped, after
    // those refused earlier. With A, B and C where B was refused, the list reads B, A, C.
    if (!accepted.isEmpty() && !store->RegisterPhotos(accepted, &rows)) {
        for (const PreparedPhoto& photo : accepted)
            result.skipped.append(photo.source);
    }
    // Here i runs over the accepted photos, not over files, and rows is read in parallel with
    // them. The path uses the FileName of the new record, not the source's name.
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const QString path = store->GetFolder(true) + folder + store->Photos().at(rows.at(i)).FileName;
        result.entries.append({accepted.at(i).source, path, rows.at(i), 0});
        ++result.imported;
    }
    // A cancelled import gets no closing call, but one stopped by a write failure does.
    if (!result.cancelled)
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
        // Files copied before a cancel stay in the result.
        if (!ShouldContinue(progress, i, total)) {
            result.cancelled = true;
            return result;
        }
        // Checked before the store is called, so the user is not asked about replacing a file with
        // something that is no picture.
        if (CheckImageFile(files.at(i)) < 1) {
            result.skipped.append(files.at(i));
            continue;
        }
        CProjectStore::AddFailure failure;
        const int code = store->CopyToFolder(files.at(i), folder, &failure, ask);
        // The failure reason is looked at only for code 0; the failing file goes into neither
        // list.
        if (code == 0 && failure == CProjectStore::AddFailure::WriteFailed) {
            result.writeFailedIn = folder;
            break;
        }
        if (code != 1 && code != 2) {
            result.skipped.append(files.at(i));
            continue;
        }
        // A copy into a folder has no photo row, hence -1. The code is kept so the caller can tell
        // a new file from an overwritten one.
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
            // Moves are only counted; entries stays empty.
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
    // Without a valid volume there is no root path to show, so the folder stands in for it.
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
    // With 12 skipped files, ten paths are listed and the closing line reports 2 more.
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
        // A dropped folder fails isFile and is not searched for pictures. The length is counted in
        // UTF-16 units, not in bytes.
        if (!info.isAbsolute() || !info.isFile() || info.fileName().size() > kMaxNameLength)
            continue;
        if (IsSupportedImageFile(info.fileName()))
            files.append(info.absoluteFilePath());
    }
    return files;
}
