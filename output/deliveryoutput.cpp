#include "deliveryoutput.h"

#include "deliverylayout.h"
#include "deliveryxmlfile.h"
#include "fileoperation.h"
#include "projectstore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <fcntl.h>
#include <unistd.h>

using namespace DeliveryLayout;

namespace {

constexpr qint64 kMB = 1048576;
constexpr qint64 kKeptFree = 10 * kMB;
constexpr int kMaxOutputNameBytes = 255;

// Hidden folders beside the media: ".Disk<n>" with these, a new medium being written and an earlier one
// waiting aside while the new one goes in.
const QString kNewSuffix = QStringLiteral(".zorptovik-new");
const QString kAsideSuffix = QStringLiteral(".zorptovik-old");

const QString kFolderFailed = QStringLiteral(
    "フォルダの作成に失敗しました。\n出力先フォルダの読み込み専用等、セキュリティを確認して下さい。");
const QString kXmlFailed = QStringLiteral(
    "XMLの出力に失敗しました。\n出力先の容量またはフォルダの読み込み専用等、セキュリティを確認して下さい。");

// Holds a folder open from the start of a run, so that flushing its file system at the end also tells of a
// write-back of the run's files that failed before then.
class FileSystemFlush
{
public:
    explicit FileSystemFlush(const QString& folder) : m_fd(OpenFolder(folder)) {}
    ~FileSystemFlush()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileSystemFlush(const FileSystemFlush&) = delete;
    FileSystemFlush& operator=(const FileSystemFlush&) = delete;

    // Writes what waits in memory for the file system of folder (opened now when the first was not) to the
    // disk; false when a write-back failed.
    bool Flush(const QString& folder)
    {
        if (m_fd < 0)
            m_fd = OpenFolder(folder);
        if (m_fd < 0) {
            ::sync();
            return true;
        }
        return ::syncfs(m_fd) == 0;
    }

private:
    static int OpenFolder(const QString& folder)
    {
        return ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }

    int m_fd;
};

// One plain folder name, the rule the project store keeps for its folders.
bool IsPlainOutputName(const QString& name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QChar(0)))
        return false;
    return QFile::encodeName(name).size() <= kMaxOutputNameBytes;
}

qint64 FileBytes(const QString& path)
{
    const QFileInfo info(path);
    return info.isFile() ? info.size() : 0;
}

} // namespace

qint64 CDeliveryOutput::CapacityOfMB(int megabytes)
{
    return qint64(megabytes) * kMB - kKeptFree;
}

QList<int> CDeliveryOutput::SubmittedPhotos(const CProjectStore& store, const QString& folder)
{
    static const QRegularExpression photoName(QStringLiteral("^P.{7}\\..*$"),
                                              QRegularExpression::CaseInsensitiveOption);
    QList<int> indexes;
    for (const QString& name : QDir(folder).entryList(QDir::Files)) {
        if (!photoName.match(name).hasMatch())
            continue;
        const int index = store.FindPhoto(name);
        if (index >= 0 && store.Photos().at(index).Submit)
            indexes.append(index);
    }
    std::stable_sort(indexes.begin(), indexes.end(), [&store](int a, int b) {
        const _PHOTODATA& x = store.Photos().at(a);
        const _PHOTODATA& y = store.Photos().at(b);
        if (x.sortNo != y.sortNo)
            return x.sortNo < y.sortNo;
        return x.FileName.compare(y.FileName, Qt::CaseInsensitive) < 0;
    });
    return indexes;
}

qint64 CDeliveryOutput::PhotoBytes(const CProjectStore& store, int index, const QString& folder)
{
    const QString base = SlashEnded(folder);
    const _PHOTODATA& photo = store.Photos().at(index);
    qint64 bytes = FileBytes(base + photo.FileName);
    for (const _PHOTOADD& drawing : photo.Refs)
        bytes += FileBytes(base + drawing.FileNameAdd);
    return bytes;
}

QString CDeliveryOutput::MediaParent(const CProjectStore& store, const QString& outputFolder,
                                     bool addProjectName)
{
    QString parent = SlashEnded(outputFolder);
    if (!addProjectName)
        return parent;
    const QString name = store.m_info.ProjectName;
    if (!IsPlainOutputName(name))
        return QString();
    return parent + name + QLatin1Char('/');
}

bool CDeliveryOutput::IsWrittenMedium(const QString& folder)
{
    const QString root = SlashEnded(folder);
    if (!QFileInfo(root + kPhotoFolder).isDir())
        return false;
    if (QFileInfo(root + kIndexXml).isFile())
        return true;
    // A medium whose run did not finish has no index yet: it is known by its own layout alone.
    if (!QFileInfo(root + kPhotoFolder + QLatin1Char('/') + kPhotoDtd).isFile())
        return false;
    const QStringList own = {kIndexXml, kIndexDtd, QStringLiteral("AUTORUN.INF"), kPhotoFolder,
                             kViewerFolder};
    const QStringList entries = QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    return std::all_of(entries.begin(), entries.end(),
                       [&own](const QString& name) { return own.contains(name); });
}

qint64 CDeliveryOutput::BytesBelow(const QString& folder)
{
    qint64 bytes = 0;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        bytes += it.fileInfo().size();
    }
    return bytes;
}

QString CDeliveryOutput::MediumFolder(int number) const
{
    return m_parent + QStringLiteral("Disk%1/").arg(number);
}

QString CDeliveryOutput::NewFolder(int number) const
{
    return m_parent + QStringLiteral(".Disk%1%2/").arg(number).arg(kNewSuffix);
}

// Inside a hidden folder, under its own name: that is the name it has in the trash.
QString CDeliveryOutput::AsideFolder(int number) const
{
    return m_parent + QStringLiteral(".Disk%1%2/Disk%1/").arg(number).arg(kAsideSuffix);
}

// Sends an earlier medium that waited aside to the trash (removed when there is none) with its hidden
// folder.
void CDeliveryOutput::DiscardAside(int number) const
{
    const QString aside = AsideFolder(number);
    if (QFileInfo(aside).isDir() && !MoveToDesktopTrash(aside))
        QDir(aside).removeRecursively();
    QDir(QFileInfo(QDir::cleanPath(aside)).path()).removeRecursively();
}

// A killed run leaves its hidden folders: a new medium that never went in place is removed; an earlier
// medium that waited aside goes back to its place when that is empty, else it was replaced and goes to
// the trash.
void CDeliveryOutput::CleanLeftovers()
{
    static const QRegularExpression leftover(
        QStringLiteral("^\\.Disk(\\d{1,6})(%1|%2)$")
            .arg(QRegularExpression::escape(kNewSuffix), QRegularExpression::escape(kAsideSuffix)));
    QStringList names =
        QDir(m_parent).entryList(QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    // Earlier media first, so that one is back in place before its new folder is looked at.
    std::stable_partition(names.begin(), names.end(),
                          [](const QString& name) { return name.endsWith(kAsideSuffix); });
    for (const QString& name : std::as_const(names)) {
        const QRegularExpressionMatch match = leftover.match(name);
        if (!match.hasMatch())
            continue;
        if (match.captured(2) == kNewSuffix) {
            QDir(m_parent + name).removeRecursively();
            continue;
        }
        const int number = match.captured(1).toInt();
        const QString place = MediumFolder(number);
        if (!QFileInfo::exists(place) && !QFileInfo(place).isSymLink())
            QDir().rename(AsideFolder(number), place);
        DiscardAside(number);
    }
}

void CDeliveryOutput::Fail(Result* result, const QString& message) const
{
    result->message = message;
    if (m_earlier.isEmpty())
        return;
    QStringList folders;
    for (const QString& folder : m_earlier)
        folders << QDir::toNativeSeparators(folder);
    result->message +=
        QStringLiteral("\n\n以前に出力したメディアは変更していません。\n") + folders.join(QLatin1Char('\n'));
}

bool CDeliveryOutput::PrepareMedium(int number, Result* result)
{
    m_writer->Close();
    if (!m_writer->LastCloseSucceeded()) {
        Fail(result, kXmlFailed);
        return false;
    }
    m_writer->m_mediumNo = number;
    const QString place = MediumFolder(number);
    if (QFileInfo::exists(place) || QFileInfo(place).isSymLink()) {
        // Only a medium this program wrote is replaced.
        if (!IsWrittenMedium(place) || QFileInfo(place).isSymLink()) {
            Fail(result,
                 QStringLiteral("出力先に「Disk%1」という名前のフォルダがあります。\n"
                                "このプログラムが出力したメディアではないため、上書きできません。\n%2")
                     .arg(number)
                     .arg(QDir::toNativeSeparators(place)));
            return false;
        }
        if (!m_replace || !m_replace(place)) {
            Fail(result, QStringLiteral("出力を中止しました。"));
            return false;
        }
        m_earlier.append(place);
    }
    const QString folder = NewFolder(number);
    if (!QDir().mkpath(folder)) {
        Fail(result, kFolderFailed);
        return false;
    }
    m_made.append(folder);
    m_mediumFolder = folder;
    if (!m_writer->BeginMedium(folder, m_store)) {
        Fail(result, m_writer->LastError().isEmpty() ? kXmlFailed : m_writer->LastError());
        return false;
    }
    return true;
}

// Each new medium takes its place; an earlier one waits aside until all are in, then goes to the trash.
// A rename that fails puts every medium back as it was.
bool CDeliveryOutput::PutMediaInPlace(int count, Result* result)
{
    struct Swap
    {
        int number;
        bool hadEarlier;
    };
    QList<Swap> done;
    const auto undo = [&] {
        for (auto it = done.crbegin(); it != done.crend(); ++it) {
            QDir().rename(MediumFolder(it->number), NewFolder(it->number));
            if (it->hadEarlier)
                QDir().rename(AsideFolder(it->number), MediumFolder(it->number));
        }
    };
    for (int number = 1; number <= count; ++number) {
        const QString place = MediumFolder(number);
        const bool hadEarlier = QFileInfo::exists(place) || QFileInfo(place).isSymLink();
        const QString aside = AsideFolder(number);
        bool ok = !hadEarlier || (m_earlier.contains(place) && QDir().mkpath(aside) && QDir().rmdir(aside) &&
                                  QDir().rename(place, aside));
        if (ok && !QDir().rename(NewFolder(number), place)) {
            if (hadEarlier)
                QDir().rename(AsideFolder(number), place);
            ok = false;
        }
        if (!ok) {
            undo();
            for (int n = 1; n <= number; ++n)
                QDir().rmdir(QFileInfo(QDir::cleanPath(AsideFolder(n))).path());
            Fail(result, QStringLiteral("出力したメディアを出力先に置けませんでした。\n%1")
                             .arg(QDir::toNativeSeparators(place)));
            return false;
        }
        done.append({number, hadEarlier});
    }
    m_made.clear();
    for (const Swap& swap : std::as_const(done)) {
        if (swap.hadEarlier)
            DiscardAside(swap.number);
    }
    return true;
}

// Earlier media numbered beyond this run's last would be handed in with it: each goes to the trash when
// the person agrees, else the run tells that it is still there.
void CDeliveryOutput::DiscardEarlierMediaBeyond(int count, Result* result) const
{
    for (int number = count + 1;; ++number) {
        const QString place = MediumFolder(number);
        if (QFileInfo(place).isSymLink() || !IsWrittenMedium(place))
            return;
        if (m_replace && m_replace(place)) {
            if (!QFile::moveToTrash(place))
                QDir(place).removeRecursively();
            continue;
        }
        result->notices.append(QStringLiteral("以前に出力した「Disk%1」が出力先に残っています。\n%2")
                                   .arg(number)
                                   .arg(QDir::toNativeSeparators(place)));
    }
}

void CDeliveryOutput::RemoveMedia()
{
    m_writer->Close();
    // Only the folders this run made: nothing of the user's is touched, an earlier medium stays in place.
    for (const QString& folder : std::as_const(m_made))
        QDir(folder).removeRecursively();
    m_made.clear();
}

CDeliveryOutput::Result CDeliveryOutput::Run(CProjectStore* store, const QStringList& folders,
                                             const Options& options, const Progress& progress,
                                             const ReplaceQuestion& replace)
{
    Result result;
    m_store = store;
    m_replace = replace;
    m_made.clear();
    m_earlier.clear();
    m_parent = MediaParent(*store, options.outputFolder, options.addProjectName);
    if (m_parent.isEmpty()) {
        result.message = QStringLiteral("工事名称をフォルダ名として使用できないため、出力できません。");
        return result;
    }
    CleanLeftovers();
    FileSystemFlush flush(options.outputFolder);
    CDeliveryXmlFile writer;
    m_writer = &writer;
    writer.ResetCounters();
    writer.SetReportFailures(false);

    int medium = 0;
    int onMedium = 0;
    int done = 0;
    qint64 remaining = 0;
    for (const QString& folder : folders) {
        for (const int index : SubmittedPhotos(*store, folder)) {
            const qint64 bytes = PhotoBytes(*store, index, folder);
            const bool full =
                options.capacity > 0 && onMedium > 0 && bytes + writer.PhotoXmlLength() >= remaining;
            if (medium == 0 || full) {
                if (!PrepareMedium(++medium, &result)) {
                    RemoveMedia();
                    return result;
                }
                onMedium = 0;
                // The viewer and its libraries go onto every medium: their room is not the photos'.
                remaining = options.capacity - BytesBelow(m_mediumFolder);
            }
            if (options.capacity > 0 && onMedium == 0 && bytes + writer.PhotoXmlLength() >= remaining) {
                result.notices.append(
                    QStringLiteral(
                        "%1 は1枚のメディアに収まらない大きさのため、Disk%2 に単独で出力しました。")
                        .arg(
                            QDir::toNativeSeparators(SlashEnded(folder) + store->Photos().at(index).FileName))
                        .arg(medium));
            }
            if (!writer.AddPhoto(index, folder)) {
                Fail(&result, writer.LastError().isEmpty() ? kXmlFailed : writer.LastError());
                RemoveMedia();
                return result;
            }
            ++onMedium;
            remaining -= bytes;
            if (progress && !progress(++done)) {
                result.status = Status::Cancelled;
                Fail(&result, QStringLiteral("出力を中止しました。"));
                RemoveMedia();
                return result;
            }
        }
    }
    if (medium == 0) {
        result.message = QStringLiteral("出力する写真が一枚も選択されていません。");
        return result;
    }
    writer.Close();
    if (!writer.LastCloseSucceeded()) {
        Fail(&result, kXmlFailed);
        RemoveMedia();
        return result;
    }
    for (int number = 1; number <= medium; ++number) {
        writer.m_mediumNo = number;
        writer.m_mediumCount = medium;
        if (!writer.WriteIndexXml(store, NewFolder(number))) {
            Fail(&result, kXmlFailed);
            RemoveMedia();
            return result;
        }
    }
    // The media are on the disk before they take their places and an earlier one goes to the trash; the
    // files are not flushed one by one, which would wait for the disk at each.
    if (!flush.Flush(NewFolder(1))) {
        Fail(&result, kXmlFailed);
        RemoveMedia();
        return result;
    }
    if (!PutMediaInPlace(medium, &result)) {
        RemoveMedia();
        return result;
    }
    result.status = Status::Done;
    result.mediumCount = medium;
    result.notices += writer.Warnings();
    DiscardEarlierMediaBeyond(medium, &result);
    return result;
}
