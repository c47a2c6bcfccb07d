// Project store: photo files (naming, adding, copying, moving, deleting, counting).

#include "datetime.h"
#include "drawhelpers.h"
#include "filehelpers.h"
#include "fileoperation.h"
#include "imagefileinfo.h"
#include "imagehelpers.h"
#include "numbers.h"
#include "projectstore.h"
#include "projectstore_p.h"
#include "settings.h"
#include "texthelpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <unistd.h>
#include <utility>

using namespace StorePrivate;

namespace {

const QString kRefImportCaption = QStringLiteral("参考図取り込み");
const QString kDeleteCaption = QStringLiteral("写真削除");
const QString kImageFileCaption = QStringLiteral("画像ファイル");
const QString kDeleteFailedText = QStringLiteral("この写真を削除する事が出来ませんでした。");

// Pictures are written as 24-bit JPEG.
constexpr int kJpegBits = 24;
// A picture is reduced only when it has more than this many times the pixels of the target.
constexpr double kDownSizeMargin = 1.1;
constexpr int kDefaultSortNo = 999999999;

// Moves to a bin never ask and never overwrite: a taken name gets a unique one.
constexpr unsigned kQuietMoveFlags = FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI;

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

enum class CopyResult
{
    Done,
    ReadFailed,
    WriteFailed
};

CopyResult copyBytes(int in, int out)
{
    // The kernel copies without a trip through user memory where the file system allows it; after a
    // failure there reading and writing go on from where it stopped and tell which side failed.
    for (;;) {
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n == 0)
            return CopyResult::Done;
        if (n > 0 || errno == EINTR)
            continue;
        break;
    }
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            return CopyResult::Done;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return CopyResult::ReadFailed;
        }
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return CopyResult::WriteFailed;
            }
            done += w;
        }
    }
}

// This process's mark in the hidden names it writes: its id, which tells whether it still runs, and a
// random part, so that a later process given the same id never takes a killed one's files for its own.
QString writerMark()
{
    static const QString token = QString::number(QRandomGenerator::system()->generate64() >> 24, 36);
    return QStringLiteral("%1-%2").arg(QCoreApplication::applicationPid()).arg(token);
}

// The hidden name beside path that this process writes a file under until it is finished ("tmp"), or
// parks a file under until its deletion is committed ("del"). The next open of the project finishes or
// removes what a killed process left (CProjectStore::RecoverUnfinishedFiles).
QString hiddenBeside(const QString& path, QLatin1String suffix)
{
    QString folder, name;
    SplitFolderAndName(path, &folder, &name);
    return QStringLiteral("%1.%2.~%3.%4").arg(folder, name, writerMark(), suffix);
}

// True when a hidden file of the name lies in the folder: one another writer is still at, or one a killed
// writer left, which the next open would put in place under the name.
bool hasHiddenFileOf(const QString& folder, const QString& name)
{
    QDirIterator it(folder, {QLatin1Char('.') + name + QStringLiteral(".~*")},
                    QDir::Files | QDir::Hidden | QDir::System);
    return it.hasNext();
}

const QLatin1String kUnfinishedSuffix("tmp");
const QLatin1String kParkedSuffix("del");
// What a new photo or drawing is written as until its own name is chosen: no record holds this name, so
// the next open removes what a kill leaves of it.
const QLatin1String kStagedName("~new");

// Renames a file over any file of the target's name.
bool renameOver(const QString& source, const QString& target)
{
    return ::rename(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) == 0;
}

// Copies source into a new file at target, keeping the source's last-write time as the system's file
// copy does. A failure leaves no target.
CopyResult copyFileTo(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return CopyResult::ReadFailed;
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        QFile::remove(target); // one this process left
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            return CopyResult::WriteFailed;
    }
    CopyResult result = copyBytes(in.handle(), out.handle());
    if (result == CopyResult::Done &&
        !out.setFileTime(in.fileTime(QFileDevice::FileModificationTime), QFileDevice::FileModificationTime))
        result = CopyResult::WriteFailed;
    out.close();
    if (result == CopyResult::Done && out.error() != QFileDevice::NoError)
        result = CopyResult::WriteFailed;
    if (result != CopyResult::Done)
        QFile::remove(target);
    return result;
}

// Copies a file whole or not at all (a hidden file beside the target renamed over it).
CopyResult copyFileWhole(const QString& source, const QString& target)
{
    const QString tmp = hiddenBeside(target, kUnfinishedSuffix);
    const CopyResult result = copyFileTo(source, tmp);
    if (result != CopyResult::Done)
        return result;
    if (renameOver(tmp, target))
        return CopyResult::Done;
    QFile::remove(tmp);
    return CopyResult::WriteFailed;
}

// Moves a file to a new path; across file systems by a whole copy. Never replaces an existing file.
bool moveFile(const QString& source, const QString& target)
{
    if (QFileInfo::exists(target))
        return false;
    if (QFile::rename(source, target))
        return true;
    if (copyFileWhole(source, target) != CopyResult::Done)
        return false;
    if (ForceDeleteFile(source))
        return true;
    QFile::remove(target);
    return false;
}

// Renames a file about to be deleted to a hidden name beside it (given in *parked), so that it can come
// back until the deletion is committed.
bool parkFile(const QString& path, QString* parked)
{
    const QString aside = hiddenBeside(path, kParkedSuffix);
    if (QFileInfo::exists(aside))
        ForceDeleteFile(aside); // one this process left
    if (!QFile::rename(path, aside))
        return false;
    *parked = aside;
    return true;
}

// Moves a file into a bin folder (created when missing) under its name, or a unique one when taken.
bool moveToBin(const QString& path, const QString& binFolder)
{
    if (!CreateFolderTree(binFolder))
        return false;
    return ShellFileOperation(FO_MOVE, {path}, {binFolder}, kQuietMoveFlags) == 0;
}

QString plainPath(const QString& path)
{
    return QDir::cleanPath(path);
}

QString withSlash(const QString& folder)
{
    return AppPaths::WithSlash(plainPath(folder));
}

// The file's folder (with '/') and name.
void splitPath(const QString& path, QString* folder, QString* name)
{
    SplitFolderAndName(plainPath(path), folder, name);
}

QString storeFolderOf(const QString& path)
{
    QString folder;
    splitPath(path, &folder, nullptr);
    return folder;
}

QString relativeSubFolder(const QString& subFolder)
{
    // A text of one character or less (such as "\") is the project folder itself.
    if (subFolder.size() <= 1)
        return QString();
    QString rel = subFolder;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return rel;
}

// Writes the picture as a JPEG of the quality factor (resized when a size is given) and reads back what was
// written. Returns the imaging layer's result; *sourceRead as ConvertImageFile gives it.
int writeJpeg(const QString& source, const QString& target, const QSize* size, int qualityFactor, int* width,
              int* height, qint64* fileSize, bool* sourceRead = nullptr)
{
    const int result =
        ConvertImageFile(source, target, KitFormat::Jfif, kJpegBits, qualityFactor, size, sourceRead);
    if (result < 1)
        return result;
    _IMGFILEINFO written;
    if (GetImageFileInfo(target, &written, 2)) {
        *width = written.width;
        *height = written.height;
    }
    *fileSize = QFileInfo(target).size();
    return result;
}

// A failure of the target's side: the source was read whole before (a full or read-only disk).
bool isWriteError(int imagingResult)
{
    return imagingResult == KitError::FileWrite || imagingResult == KitError::FileOpen;
}

// An imaging failure that is not the disk's: the error's text with the source's path.
CoreError imageError(int imagingResult, const QString& source, const QString& caption)
{
    return {.what = GetImageErrorText(imagingResult), .file = nativePath(source), .caption = caption};
}

void setFailure(CProjectStore::AddFailure* out, CProjectStore::AddFailure failure)
{
    if (out)
        *out = failure;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// Work types and sizes

void CProjectStore::SetWorkTypesFromPath(const QString& relFolder, _PHOTODATA* photo)
{
    QString* fields[] = {&photo->WorkType, &photo->WorkKind, &photo->WorkDetail, &photo->WorkSpare1,
                         &photo->WorkSpare2};
    for (QString* f : fields)
        f->clear();
    QString rel = relFolder;
    const QStringList parts =
        rel.replace(QLatin1Char('\\'), QLatin1Char('/')).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // A photo in a bin has no work types.
    if (parts.contains(kRecycleFolderName))
        return;
    for (int i = 0; i < parts.size() && i < 5; ++i)
        *fields[i] = FitField(parts.at(i), PhotoWidth::WorkType);
    m_bModified = true;
}

QSize CProjectStore::DownSize(int resizeMode, int width, int height)
{
    if (resizeMode <= 0 || width <= 0 || height <= 0)
        return QSize();
    QSize target;
    switch (resizeMode) {
    case 1:
        target = QSize(800, 600);
        break;
    case 2:
        target = QSize(1024, 768);
        break;
    case 3:
        target = QSize(1280, 960);
        break;
    default:
        target = QSize(1600, 1200);
        break;
    }
    if (width < height)
        target.transpose();
    if (double(width) * height <= kDownSizeMargin * target.width() * target.height())
        return QSize();
    int w = target.width();
    int h = target.height();
    FitSize(width, height, w, h, false);
    return QSize(w, h);
}

// ---------------------------------------------------------------------------------------------------
// Adding

int CProjectStore::AddPhoto(const QString& src, const QString& subFolder, BOOL submit,
                            const QString& category, _PHOTODATA* io, int resizeMode, AddFailure* failure)
{
    setFailure(failure, AddFailure::Other);
    if (!m_bLoaded)
        return -1;
    const bool given = io && !io->FileName.isEmpty();
    PhotoPlan plan;
    if (!PlanPhotos(subFolder, submit, category, given ? io : nullptr, resizeMode, &plan)) {
        setFailure(failure, AddFailure::WriteFailed);
        return -1;
    }
    const PreparedPhoto photo = PreparePhoto(plan, src, 0);
    if (photo.failure != AddFailure::None) {
        setFailure(failure, photo.failure);
        if (photo.imagingError)
            Report(imageError(photo.imagingError, src, kImportCaption));
        return -1;
    }
    QList<int> rows;
    if (!RegisterPhotos({photo}, &rows))
        return -1;
    if (io)
        *io = m_photos.at(rows.first());
    setFailure(failure, AddFailure::None);
    return rows.first();
}

bool CProjectStore::PlanPhotos(const QString& subFolder, BOOL submit, const QString& category,
                               const _PHOTODATA* given, int resizeMode, PhotoPlan* plan)
{
    const QString rel = relativeSubFolder(subFolder);
    if (!m_bLoaded || (!rel.isEmpty() && !CreateSubFolders(rel)))
        return false;
    plan->destFolder = GetFolder(true) + (rel.isEmpty() ? QString() : withSlash(rel));
    plan->libRoot = m_szLibRoot;
    plan->resizeMode = resizeMode;
    plan->quality = g_appIni.Quarry;
    plan->givenRecord = given != nullptr;
    plan->base = given ? *given : _PHOTODATA();
    if (given)
        return true;
    plan->base.Submit = submit ? 1 : 0;
    if (!category.isEmpty())
        plan->base.Category = FitField(category, PhotoWidth::Category);
    SetWorkTypesFromPath(subFolder, &plan->base);
    return true;
}

CProjectStore::PreparedPhoto CProjectStore::PreparePhoto(const PhotoPlan& plan, const QString& src, int slot)
{
    PreparedPhoto photo;
    photo.source = src;
    QString srcFolder, srcName, extension;
    splitPath(src, &srcFolder, &srcName);
    SplitExtension(srcName, nullptr, &extension);
    const bool convert = extension.compare(QLatin1String(".jpg"), Qt::CaseInsensitive) != 0;

    _IMGFILEINFO info;
    GetImageFileInfo(src, &info, 1);
    _PHOTODATA& record = photo.record;
    record = plan.base;
    if (plan.givenRecord) {
        record.Refs.clear(); // drawings are added afterwards
    } else {
        record.JapaneseName = FitField(srcName, PhotoWidth::JapaneseName);
        record.MajorClass = QStringLiteral("工事");
        record.Title = FitField(info.description, PhotoWidth::Title);
        if (info.shootingTime.dwLowDateTime && info.shootingTime.dwHighDateTime)
            FileTimeToSystemTime(info.shootingTime, &record.ShotDate);
    }
    record.Width = info.width;
    record.Height = info.height;
    record.filesize = QFileInfo(src).size();
    if (record.sortNo < 1)
        record.sortNo = kDefaultSortNo;

    const bool fromLibraryRoot = !convert && IsSameFolder(srcFolder, plan.libRoot);
    const QSize newSize = fromLibraryRoot ? QSize() : DownSize(plan.resizeMode, record.Width, record.Height);
    // Written first under a hidden name that no record holds (the slow part, without the write lock); the
    // next open removes what a kill leaves of it.
    photo.workFile = hiddenBeside(plan.destFolder + kStagedName + QString::number(slot), kUnfinishedSuffix);
    if (fromLibraryRoot)
        photo.sourceToRemove = src;
    if (!convert && !newSize.isValid()) {
        // Only what the imaging layer reads as a whole picture becomes a photo.
        if (CheckImageFile(src) < 1) {
            photo.failure = AddFailure::NotAPicture;
            return photo;
        }
        const CopyResult copied = copyFileTo(src, photo.workFile);
        if (copied != CopyResult::Done) {
            photo.failure = copied == CopyResult::WriteFailed ? AddFailure::WriteFailed : AddFailure::Other;
            return photo;
        }
    } else {
        // The conversion reads the whole picture: what it cannot read is no picture.
        bool sourceRead = false;
        const int result =
            writeJpeg(src, photo.workFile, newSize.isValid() ? &newSize : nullptr, plan.quality,
                      &record.Width, &record.Height, &record.filesize, &sourceRead);
        if (result < 1) {
            ForceDeleteFile(photo.workFile);
            if (!sourceRead)
                photo.failure = AddFailure::NotAPicture;
            else if (isWriteError(result))
                photo.failure = AddFailure::WriteFailed;
            else
                photo.imagingError = result;
            return photo;
        }
    }
    photo.failure = AddFailure::None;
    return photo;
}

bool CProjectStore::RegisterPhotos(const QList<PreparedPhoto>& photos, QList<int>* rows)
{
    QList<UnfinishedFile> files;
    QList<_PHOTODATA> records;
    std::optional<CDbTransaction> transaction;
    // A failure takes back the rows and removes every file, hidden under its place or still a work file.
    const auto undo = [&] {
        if (transaction)
            transaction->Rollback();
        ForgetNumbers();
        for (const UnfinishedFile& file : files)
            ForceDeleteFile(file.path);
        for (qsizetype i = files.size(); i < photos.size(); ++i)
            DiscardPrepared(photos.at(i));
        return false;
    };
    if (!m_bLoaded)
        return undo();
    // Without their own transaction the rows would be written at once, and a later failure would leave
    // them behind for files that are taken away again: a busy database stops the photos here.
    transaction.emplace(m_db);
    if (!transaction->IsActive()) {
        CoreError error = DbError(m_db, MB_ICONERROR, kImportCaption);
        undo();
        return Report(std::move(error));
    }
    for (const PreparedPhoto& photo : photos) {
        _PHOTODATA record = photo.record;
        const QString folder = storeFolderOf(photo.workFile);
        // Named under the write lock, so that another program cannot take the name meanwhile.
        record.FileName = TakeFreeName(QLatin1Char('P'), folder, QString());
        // The file waits under the hidden name of its place and takes the name once its row is committed,
        // so that a kill at any point leaves nothing the next open cannot finish or remove.
        const UnfinishedFile file{hiddenBeside(folder + record.FileName, kUnfinishedSuffix),
                                  folder + record.FileName, photo.sourceToRemove};
        if (!renameOver(photo.workFile, file.path))
            return undo();
        files.append(file);
        if (!InsertPhoto(&record))
            return undo();
        records.append(record);
    }
    if (!transaction->Commit())
        return undo();
    for (const _PHOTODATA& record : records) {
        AppendRecord(record);
        if (rows)
            rows->append(GetPhotoCount() - 1);
    }
    m_info.PhotoCount = GetPhotoCount();
    m_bModified = true;
    for (const UnfinishedFile& file : files)
        FinishFile(file);
    return true;
}

void CProjectStore::DiscardPrepared(const PreparedPhoto& photo)
{
    if (!photo.workFile.isEmpty() && QFileInfo::exists(photo.workFile))
        ForceDeleteFile(photo.workFile);
}

int CProjectStore::AddReference(const QString& src, const QString& subFolder, int photoIndex, _PHOTOADD* io)
{
    if (!m_bLoaded || photoIndex < 0 || photoIndex >= GetPhotoCount())
        return -1;
    _IMGFILEINFO info;
    if (!GetImageFileInfo(src, &info, 2))
        return -1;
    QString extension;
    SplitExtension(GetPathFileName(src), nullptr, &extension);
    extension = extension.toUpper();
    const bool convert = extension != QLatin1String(".JPG") && extension != QLatin1String(".TIF");
    if (convert)
        extension = QStringLiteral(".JPG");

    _PHOTOADD ref = io ? *io : _PHOTOADD();
    ref.Width = info.width;
    ref.Height = info.height;
    ref.filesize = QFileInfo(src).size();

    const QString rel = relativeSubFolder(subFolder);
    if (!rel.isEmpty() && !CreateSubFolders(rel))
        return -1;
    const QString destFolder = GetFolder(true) + (rel.isEmpty() ? QString() : withSlash(rel));
    // Written first under a hidden name no record holds; named under the write lock (as AddPhoto does).
    const QString staged = hiddenBeside(destFolder + kStagedName, kUnfinishedSuffix);
    if (!convert) {
        if (copyFileTo(src, staged) != CopyResult::Done)
            return -1;
    } else {
        const int result =
            writeJpeg(src, staged, nullptr, g_appIni.Quarry, &ref.Width, &ref.Height, &ref.filesize);
        if (result < 1) {
            ForceDeleteFile(staged);
            Report(imageError(result, src, kRefImportCaption));
            return -1;
        }
    }

    CDbTransaction transaction(m_db);
    if (!transaction.IsActive()) {
        ForceDeleteFile(staged);
        ForgetNumbers();
        Report(DbError(m_db, MB_ICONERROR, kRefImportCaption));
        return -1;
    }
    ref.FileNameAdd = TakeFreeName(QLatin1Char('D'), destFolder, extension);
    const UnfinishedFile file{hiddenBeside(destFolder + ref.FileNameAdd, kUnfinishedSuffix),
                              destFolder + ref.FileNameAdd, QString()};
    if (!renameOver(staged, file.path)) {
        transaction.Rollback();
        ForceDeleteFile(staged);
        return -1;
    }
    _PHOTODATA& photo = m_photos[photoIndex];
    photo.Refs.append(ref);
    if (!SaveReferences(&photo) || !transaction.Commit()) {
        transaction.Rollback();
        photo.Refs.removeLast();
        ForgetNumbers();
        ForceDeleteFile(file.path);
        return -1;
    }
    m_info.RefCount += 1;
    m_bModified = true;
    FinishFile(file);
    if (io)
        *io = ref;
    return int(photo.Refs.size()) - 1;
}

// ---------------------------------------------------------------------------------------------------
// Files that wait for their rows

QString CProjectStore::TakeFreeName(QChar prefix, const QString& folder, const QString& extension)
{
    // A file that already carries the next free name (left behind, never registered) is not overwritten,
    // and a hidden one of the name (a killed writer's) is never put in place for the new row: its number
    // counts as taken.
    for (;;) {
        QString name;
        const int n = prefix == QLatin1Char('D') ? NewReferenceName(&name, extension) : NewPhotoName(&name);
        if (!QFileInfo::exists(folder + name) && !hasHiddenFileOf(folder, name))
            return name;
        UsedNumbers(prefix).insert(n);
    }
}

bool CProjectStore::IsRecordedName(const QString& name) const
{
    if (FindPhoto(name) >= 0)
        return true;
    for (const _PHOTODATA& photo : m_photos) {
        for (const _PHOTOADD& ref : photo.Refs) {
            if (ref.FileNameAdd.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

void CProjectStore::FinishFile(const UnfinishedFile& file)
{
    if (m_db.InTransaction())
        m_unfinished.append(file);
    else
        SettleFile(file);
}

void CProjectStore::SettleFile(const UnfinishedFile& file)
{
    if (!IsRecordedName(GetPathFileName(file.target)) || QFileInfo::exists(file.target)) {
        ForceDeleteFile(file.path);
        return;
    }
    // Left under its hidden name when the rename fails: the next open puts it in place.
    if (QFile::rename(file.path, file.target) && !file.sourceToRemove.isEmpty())
        ForceDeleteFile(file.sourceToRemove);
}

void CProjectStore::SettleUnfinished()
{
    const QList<UnfinishedFile> files = std::exchange(m_unfinished, {});
    for (const UnfinishedFile& file : files)
        SettleFile(file);
}

void CProjectStore::DropUnfinished()
{
    for (const UnfinishedFile& file : std::exchange(m_unfinished, {}))
        ForceDeleteFile(file.path);
}

void CProjectStore::RecoverUnfinishedFiles(const QString& folder)
{
    static const QRegularExpression hidden(
        QStringLiteral("^\\.(.+)\\.~((\\d+)(?:-[0-9a-z]+)?)\\.(?:tmp|del)$"));
    const qint64 ownPid = QCoreApplication::applicationPid();
    const QString ownMark = writerMark();
    QList<std::pair<QDateTime, UnfinishedFile>> left;
    QDirIterator it(folder, {QStringLiteral(".*.~*.tmp"), QStringLiteral(".*.~*.del")},
                    QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo found(it.next());
        const QRegularExpressionMatch match = hidden.match(found.fileName());
        if (!match.hasMatch())
            continue;
        // A process that still runs is still at work on its files; one of this process's id but another
        // mark ended before it started.
        if (match.captured(2) == ownMark)
            continue;
        const qint64 pid = match.captured(3).toLongLong();
        if (pid != ownPid && pid > 0 && pid <= INT_MAX && (::kill(pid_t(pid), 0) == 0 || errno == EPERM))
            continue;
        left.append({found.metadataChangeTime(),
                     {found.filePath(), AppPaths::WithSlash(found.path()) + match.captured(1), QString()}});
    }
    if (left.isEmpty())
        return;
    // A name is given again in another folder while a killed writer's hidden file of it lies in the first:
    // a name that a file in place already carries keeps it, and of several hidden files of one name the
    // one written last is the row's own.
    QSet<QString> placed;
    QDirIterator visible(folder, QDir::Files, QDirIterator::Subdirectories);
    while (visible.hasNext())
        placed.insert(visible.nextFileInfo().fileName().toLower());
    std::sort(left.begin(), left.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& [written, file] : left) {
        const QString name = GetPathFileName(file.target).toLower();
        if (placed.contains(name)) {
            ForceDeleteFile(file.path);
            continue;
        }
        SettleFile(file);
        if (QFileInfo::exists(file.target))
            placed.insert(name);
    }
}

// ---------------------------------------------------------------------------------------------------
// Copying to the unsorted area

int CProjectStore::CopyToFolder(const QString& src, const QString& destFolder, AddFailure* failure,
                                const CoreQuestion& ask)
{
    setFailure(failure, AddFailure::Other);
    if (!IsSupportedImageFile(src)) {
        Report({.what = QStringLiteral("この画像形式は対応していません。"), .caption = kImageFileCaption});
        return 0;
    }
    QString srcFolder, name;
    splitPath(src, &srcFolder, &name);
    const QString folder = withSlash(destFolder);
    if (IsSameFolder(folder, srcFolder))
        return 0;
    const QString target = folder + name;
    const QFileInfo existing(target);
    const auto copy = [&](int done) {
        const CopyResult copied = copyFileWhole(src, target);
        if (copied != CopyResult::Done) {
            setFailure(failure,
                       copied == CopyResult::WriteFailed ? AddFailure::WriteFailed : AddFailure::Other);
            return 0;
        }
        setFailure(failure, AddFailure::None);
        return done;
    };
    if (!existing.exists())
        return copy(1);

    const QFileInfo source(src);
    const auto describe = [](const QFileInfo& file) {
        QString when;
        FormatFileTime(FileTimeFromDateTime(file.lastModified()), &when, 0);
        const quint32 bytes = quint32(qMin<qint64>(file.size(), 0xFFFFFFFF));
        return QStringLiteral("%1KB  %2").arg(IntToStrComma(int(BytesToKB(bytes))), when);
    };
    const QString question =
        QStringLiteral("このフォルダには既に同一ファイル'%1'が存在します。\n\n現在のファイル\n     %2\n\n"
                       "に次の新しいファイルを上書きしますか？\n     %3\n\n")
            .arg(name, describe(existing), describe(source));
    if (AskCore(ask, question, kImageFileCaption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return 0;
    return copy(2);
}

// ---------------------------------------------------------------------------------------------------
// Deleting

void CProjectStore::RemovePhotoRecord(int index)
{
    if (const int n = m_photos.at(index).FileName.mid(1, 7).toInt(); n > 0 && m_numbersValid)
        m_photoNumbers.erase(n);
    m_photos.removeAt(index);
    m_info.PhotoCount = GetPhotoCount();
    m_indexValid = false;
}

BOOL CProjectStore::DeletePhoto(int index, const QString& folder, BOOL deleteFiles, BOOL permanently)
{
    return DeletePhotoImpl(index, folder, deleteFiles, permanently, false);
}

BOOL CProjectStore::DeletePhotoImpl(int index, const QString& folder, bool deleteFiles, bool permanently,
                                    bool drawingsToBin)
{
    if (index < 0 || index >= GetPhotoCount())
        return false;
    const bool permanent = permanently || IsInRecycleBin(withSlash(folder));
    const _PHOTODATA photo = m_photos.at(index);
    const QString path = withSlash(folder) + photo.FileName;

    // Rows go first inside a transaction; when the file cannot be removed the rows come back. A file
    // deleted for good follows the commit: until then it waits under a hidden name beside itself, so
    // that a failed commit finds it again.
    std::optional<CDbTransaction> transaction;
    if (permanent) {
        transaction.emplace(m_db);
        if (!transaction->IsActive() ||
            !ExecuteSql(&m_db, QStringLiteral("DELETE FROM \"TPhoto\" WHERE \"FileName\" = ?"),
                        {photo.FileName}) ||
            !ExecuteSql(&m_db, QStringLiteral("DELETE FROM \"TPhotoAdd\" WHERE \"FileName\" = ?"),
                        {photo.FileName})) {
            return Report(DbError(m_db));
        }
    }
    QString parked;
    if (deleteFiles && FileExists(path)) {
        const bool removed = permanent ? parkFile(path, &parked) : moveToBin(path, GetRecycleFolder());
        if (!removed) {
            if (transaction)
                transaction->Rollback();
            return Report({.what = kDeleteFailedText, .file = nativePath(path), .caption = kDeleteCaption});
        }
    }
    if (transaction && !transaction->Commit()) {
        if (!parked.isEmpty())
            QFile::rename(parked, path);
        return Report(DbError(m_db, MB_ICONERROR));
    }
    if (!parked.isEmpty() && !ForceDeleteFile(parked))
        QFile::rename(parked, path); // left in view rather than hidden
    for (const _PHOTOADD& ref : photo.Refs) {
        const QString refPath = withSlash(folder) + ref.FileNameAdd;
        if (!FileExists(refPath))
            continue;
        if (permanent && !drawingsToBin)
            ForceDeleteFile(refPath);
        else
            moveToBin(refPath, GetRecycleFolder());
    }
    if (permanent) {
        RemovePhotoRecord(index);
        m_numbersValid = false;
    }
    m_bModified = true;
    return true;
}

BOOL CProjectStore::DeletePhotoFile(const QString& path, BOOL deleteFiles, BOOL permanently)
{
    QString folder, name;
    splitPath(path, &folder, &name);
    const int index = FindPhoto(name);
    if (index < 0)
        return false;
    return DeletePhoto(index, folder, deleteFiles, permanently);
}

BOOL CProjectStore::DeleteUnsortedFile(const QString& path, BOOL permanently)
{
    if (!FileExists(path))
        return false;
    const QString unsortedBin = UnsortedRoot() + kRecycleFolderName + QLatin1Char('/');
    const bool permanent =
        permanently || ComponentsBelow(storeFolderOf(path), UnsortedRoot()).contains(kRecycleFolderName);
    const bool removed = permanent ? ForceDeleteFile(path) : moveToBin(path, unsortedBin);
    if (!removed) {
        return Report({.what = kDeleteFailedText, .file = GetPathFileName(path), .caption = kDeleteCaption});
    }
    return true;
}

BOOL CProjectStore::DeleteReference(int photoIndex, int refIndex, const QString& folder, BOOL deleteFile)
{
    if (photoIndex < 0 || photoIndex >= GetPhotoCount())
        return false;
    _PHOTODATA& photo = m_photos[photoIndex];
    if (refIndex < 0 || refIndex >= photo.Refs.size())
        return false;
    const _PHOTOADD ref = photo.Refs.at(refIndex);
    if (!ExecuteSql(
            &m_db, QStringLiteral("DELETE FROM \"TPhotoAdd\" WHERE \"FileName\" = ? AND \"FileNameAdd\" = ?"),
            {photo.FileName, ref.FileNameAdd})) {
        return Report(DbError(m_db));
    }
    if (deleteFile)
        ForceDeleteFile(withSlash(folder) + ref.FileNameAdd);
    photo.Refs.removeAt(refIndex);
    m_info.RefCount -= 1;
    m_numbersValid = false;
    m_bModified = true;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Moving

BOOL CProjectStore::MovePhoto(const QString& src, const QString& destFolder, AddFailure* failure)
{
    setFailure(failure, AddFailure::Other);
    const bool srcUnsorted = IsUnsortedPath(src);
    const bool destUnsorted = IsUnsortedPath(destFolder);
    QString srcFolder, name;
    splitPath(src, &srcFolder, &name);
    const QString dest = withSlash(destFolder);
    if (IsSameFolder(srcFolder, dest))
        return true;

    if (srcUnsorted && destUnsorted)
        return ShellFileOperation(FO_MOVE, {src}, {dest}, kQuietMoveFlags) == 0;

    const QString projectFolder = GetFolder(true);
    if (!destUnsorted && !IsSameOrInside(dest, projectFolder))
        return false; // a managed destination lies in the open project
    // The destination relative to the project folder, with its trailing '/' ("" for the project folder).
    const QStringList levels = destUnsorted ? QStringList() : ComponentsBelow(dest, projectFolder);
    const QString rel = levels.isEmpty() ? QString() : levels.join(QLatin1Char('/')) + QLatin1Char('/');

    if (srcUnsorted) {
        if (AddPhoto(src, rel, g_appIni.Output, QString(), nullptr, g_appIni.AutoResize, failure) < 0)
            return false;
        ForceDeleteFile(src);
        return true;
    }

    const int index = FindPhoto(name);
    if (index < 0)
        return false;
    if (destUnsorted) {
        if (CopyToFolder(src, dest, failure) == 0)
            return false;
        // The unsorted area keeps no rows; the drawings are kept in the project's bin.
        return DeletePhotoImpl(index, srcFolder, true, true, true);
    }

    _PHOTODATA moved = m_photos.at(index);
    CDbTransaction transaction(m_db);
    if (!transaction.IsActive() || !moveFile(src, dest + name))
        return false;
    QStringList movedRefs;
    const auto undo = [&] {
        for (const QString& refName : movedRefs)
            moveFile(dest + refName, srcFolder + refName);
        moveFile(dest + name, src);
        transaction.Rollback();
        ForgetNumbers();
    };
    SetWorkTypesFromPath(rel, &moved);
    if (!SavePhoto(&moved)) {
        undo();
        return false;
    }
    for (const _PHOTOADD& ref : moved.Refs) {
        if (!FileExists(srcFolder + ref.FileNameAdd))
            continue;
        if (!moveFile(srcFolder + ref.FileNameAdd, dest + ref.FileNameAdd)) {
            undo();
            return false;
        }
        movedRefs.append(ref.FileNameAdd);
    }
    if (!transaction.Commit()) {
        undo();
        return false;
    }
    UpdatePhoto(index, moved);
    m_bModified = true;
    return true;
}

// ---------------------------------------------------------------------------------------------------
// Sizes and counts

qint64 CProjectStore::UpdateFileSizes(const QString& folder, int index)
{
    if (index < 0 || index >= GetPhotoCount())
        return 0;
    _PHOTODATA& photo = m_photos[index];
    const QFileInfo file(withSlash(folder) + photo.FileName);
    if (!file.isFile())
        return 0;
    photo.filesize = file.size();
    qint64 total = photo.filesize;
    for (_PHOTOADD& ref : photo.Refs) {
        const QFileInfo refFile(withSlash(folder) + ref.FileNameAdd);
        if (!refFile.isFile())
            continue;
        ref.filesize = refFile.size();
        total += ref.filesize;
    }
    return total;
}

void CProjectStore::CountTreePhotos(CFolderTree* tree, CFolderTree::Item first, int mode, BOOL recurse,
                                    int* photos, int* refs, qint64* photoBytes, qint64* refBytes)
{
    if (!tree)
        return;
    for (CFolderTree::Item item = first; item; item = tree->NextSibling(item)) {
        if (recurse) {
            if (const CFolderTree::Item child = tree->FirstChild(item))
                CountTreePhotos(tree, child, mode, recurse, photos, refs, photoBytes, refBytes);
        }
        const bool checked = tree->IsItemChecked(item);
        const bool submitOnly = mode == 1 || mode == 3;
        int folderCount = 0;
        const QString itemFolder = tree->ItemFolderPath(item);
        const QFileInfoList files =
            itemFolder.isEmpty()
                ? QFileInfoList()
                : QDir(itemFolder).entryInfoList({QStringLiteral("P???????.*")}, QDir::Files);
        for (const QFileInfo& file : files) {
            const int index = FindPhoto(file.fileName());
            if (index < 0)
                continue;
            const _PHOTODATA& photo = m_photos.at(index);
            if (!submitOnly || photo.Submit)
                ++folderCount;
            bool counted = true;
            if (mode == 1)
                counted = photo.Submit != 0;
            else if (mode == 2)
                counted = checked;
            else if (mode == 3)
                counted = checked && photo.Submit;
            if (!counted)
                continue;
            if (photos)
                *photos += 1;
            if (photoBytes)
                *photoBytes += file.size();
            for (const _PHOTOADD& ref : photo.Refs) {
                if (refs)
                    *refs += 1;
                if (refBytes)
                    *refBytes += ref.filesize;
            }
        }
        tree->SetStoredCheck(item, checked);
        tree->SetItemPhotoCount(item, folderCount);
    }
}
