#include "deliveryoutput.h"

#include "deliverylayout.h"
#include "deliveryxmlfile.h"
#include "projectstore.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

using namespace DeliveryLayout;

namespace {

constexpr qint64 kMB = 1048576;
constexpr qint64 kKeptFree = 10 * kMB;
constexpr int kMaxOutputNameBytes = 255;

const QString kFolderFailed = QStringLiteral(
    "フォルダの作成に失敗しました。\n出力先フォルダの読み込み専用等、セキュリティを確認して下さい。");
const QString kXmlFailed = QStringLiteral(
    "XMLの出力に失敗しました。\n出力先の容量またはフォルダの読み込み専用等、セキュリティを確認して下さい。");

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
        if (index >= 0 && store.m_photos.at(index).Submit)
            indexes.append(index);
    }
    std::stable_sort(indexes.begin(), indexes.end(), [&store](int a, int b) {
        const _PHOTODATA& x = store.m_photos.at(a);
        const _PHOTODATA& y = store.m_photos.at(b);
        if (x.sortNo != y.sortNo)
            return x.sortNo < y.sortNo;
        return x.FileName.compare(y.FileName, Qt::CaseInsensitive) < 0;
    });
    return indexes;
}

qint64 CDeliveryOutput::PhotoBytes(const CProjectStore& store, int index, const QString& folder)
{
    const QString base = SlashEnded(folder);
    const _PHOTODATA& photo = store.m_photos.at(index);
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
    return QFileInfo(root + kIndexXml).isFile() && QFileInfo(root + kPhotoFolder).isDir();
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

bool CDeliveryOutput::PrepareMedium(int number, Result* result)
{
    m_writer->Close();
    if (!m_writer->LastCloseSucceeded()) {
        result->message = kXmlFailed;
        return false;
    }
    m_writer->m_mediumNo = number;
    const QString folder = m_parent + QStringLiteral("Disk%1/").arg(number);
    if (QFileInfo::exists(folder) || QFileInfo(folder).isSymLink()) {
        // Only a medium this program wrote is replaced, and only into the trash.
        if (!IsWrittenMedium(folder) || QFileInfo(folder).isSymLink()) {
            result->message =
                QStringLiteral("出力先に「Disk%1」という名前のフォルダがあります。\n"
                               "このプログラムが出力したメディアではないため、上書きできません。\n%2")
                    .arg(number)
                    .arg(QDir::toNativeSeparators(folder));
            return false;
        }
        if (!m_replace || !m_replace(folder)) {
            result->message = QStringLiteral("出力を中止しました。");
            return false;
        }
        if (!QFile::moveToTrash(folder)) {
            result->message = QStringLiteral("以前のメディアをごみ箱へ移動できませんでした。\n%1")
                                  .arg(QDir::toNativeSeparators(folder));
            return false;
        }
    }
    if (!QDir().mkpath(folder)) {
        result->message = kFolderFailed;
        return false;
    }
    m_made.append(folder);
    m_mediumFolder = folder;
    if (!m_writer->BeginMedium(folder, m_store)) {
        result->message = kXmlFailed;
        return false;
    }
    return true;
}

void CDeliveryOutput::RemoveMedia()
{
    m_writer->Close();
    // Only the folders this run made: nothing of the user's is touched.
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
    m_parent = MediaParent(*store, options.outputFolder, options.addProjectName);
    if (m_parent.isEmpty()) {
        result.message = QStringLiteral("工事名称をフォルダ名として使用できないため、出力できません。");
        return result;
    }
    CDeliveryXmlFile writer;
    m_writer = &writer;
    writer.ResetCounters();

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
                            QDir::toNativeSeparators(SlashEnded(folder) + store->m_photos.at(index).FileName))
                        .arg(medium));
            }
            if (!writer.AddPhoto(index, folder)) {
                result.message = kXmlFailed;
                RemoveMedia();
                return result;
            }
            ++onMedium;
            remaining -= bytes;
            if (progress && !progress(++done)) {
                result.status = Status::Cancelled;
                result.message = QStringLiteral("出力を中止しました。");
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
        result.message = kXmlFailed;
        RemoveMedia();
        return result;
    }
    for (int number = 1; number <= medium; ++number) {
        writer.m_mediumNo = number;
        writer.m_mediumCount = medium;
        if (!writer.WriteIndexXml(store, m_parent + QStringLiteral("Disk%1/").arg(number))) {
            result.message = kXmlFailed;
            RemoveMedia();
            return result;
        }
    }
    result.status = Status::Done;
    result.mediumCount = medium;
    m_made.clear();
    return result;
}
