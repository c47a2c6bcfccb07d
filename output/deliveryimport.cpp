/*
 * Brings the photos of a delivery medium into the open project in two stages. Plan works on the
 * records' names and settles each one's source file, target folder and drawings; Import then goes
 * through the planned items, looks at the disk and adds photo by photo. A record that fails in
 * either stage costs a line in refused and the rest go on, except that a failed write to the
 * project ends the run.
 */
#include "deliveryimport.h"

#include "deliveryxmlfile.h"
#include "filehelpers.h"
#include "projectstore.h"
#include "texthelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

bool IsPlainLevel(const QString& level)
{
    return IsValidFileName(level) && level != QLatin1String(".") && level != QLatin1String("..");
}

bool IsPlainFileName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// The file named in folder, when it is one plain name that stays there.
QString FileInside(const QString& folder, const QString& name)
{
    if (!IsPlainFileName(name))
        return QString();
    const QString path = folder + name;
    // The joined path is tested as well as the name, and the folder itself does not count as a
    // file in it. An empty result is the refusal that Plan looks for.
    if (!IsSameOrInside(path, folder) || IsSameFolder(path, folder))
        return QString();
    return path;
}

bool SameBytes(const QString& a, const QString& b)
{
    QFile x(a), y(b);
    // Different sizes settle it without reading, and a file that cannot be opened counts as
    // different. Equal sizes are compared in pieces of 65536 bytes.
    if (x.size() != y.size() || !x.open(QIODevice::ReadOnly) || !y.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 kChunk = 1 << 16;
    while (!x.atEnd()) {
        if (x.read(kChunk) != y.read(kChunk))
            return false;
    }
    return true;
}

// Whether the destination folder keeps a photo of the project with the source's bytes.
bool KeptAlready(const CProjectStore& project, const QString& folder, const QString& source)
{
    const qint64 size = QFileInfo(source).size();
    // The pattern is P, seven characters and an extension, as in P0000001.JPG. Below, the size
    // test spares needless byte comparisons, and FindPhoto leaves out files the project has no
    // record of.
    const QFileInfoList files = QDir(folder).entryInfoList({QStringLiteral("P???????.*")}, QDir::Files);
    for (const QFileInfo& file : files) {
        if (file.size() == size && project.FindPhoto(file.fileName()) >= 0 &&
            SameBytes(file.filePath(), source))
            return true;
    }
    return false;
}

} // namespace

bool CDeliveryImport::SubFolderOf(const _PHOTODATA& record, QString* subFolder)
{
    QString folder;
    // Levels after the first empty one are ignored: “A”, “B”, empty, “C” gives “A/B/”. With no
    // levels the result is empty, which means the project folder itself. The output is written
    // only on success.
    for (const QString& level :
         {record.WorkType, record.WorkKind, record.WorkDetail, record.WorkSpare1, record.WorkSpare2}) {
        if (level.isEmpty())
            break;
        if (!IsPlainLevel(level))
            return false;
        folder += level + QLatin1Char('/');
    }
    *subFolder = folder;
    return true;
}

QList<CDeliveryImport::Item> CDeliveryImport::Plan(const QList<_PHOTODATA>& records, const QString& photoDir,
                                                   const QString& drawingDir, QStringList* refused)
{
    QList<Item> items;
    for (int k = 0; k < records.size(); ++k) {
        const _PHOTODATA& record = records.at(k);
        Item item;
        // The index is kept because refused records leave gaps: when record 0 is refused, record 1
        // becomes item 0.
        item.record = k;
        if (!SubFolderOf(record, &item.subFolder)) {
            refused->append(
                QStringLiteral("%1: 工種の階層がフォルダ名として使用できません。").arg(record.FileName));
            continue;
        }
        item.source = FileInside(photoDir, record.FileName);
        if (item.source.isEmpty()) {
            refused->append(QStringLiteral("%1: ファイル名が不正です。").arg(record.FileName));
            continue;
        }
        // One bad drawing name refuses the whole record, photo included. An item that gets through
        // has one path for each entry of Refs, in the same order, and Import pairs the two lists
        // by position.
        bool drawingsOk = true;
        for (const _PHOTOADD& drawing : record.Refs) {
            const QString path = FileInside(drawingDir, drawing.FileNameAdd);
            if (path.isEmpty()) {
                refused->append(QStringLiteral("%1: 参考図のファイル名が不正です。（%2）")
                                    .arg(record.FileName, drawing.FileNameAdd));
                drawingsOk = false;
                break;
            }
            item.drawings.append(path);
        }
        if (drawingsOk)
            items.append(item);
    }
    return items;
}

CDeliveryImport::Result CDeliveryImport::Import(CProjectStore* project, const QString& xmlPath, int submit,
                                                int resizeMode, const Progress& progress)
{
    Result result;
    if (!project || !project->m_bLoaded)
        return result;
    CDeliveryXmlFile reader;
    const DeliveryXmlContent medium = reader.Read(xmlPath);
    if (medium.error.IsSet()) {
        result.unreadReason = medium.error.Text();
        return result;
    }
    result.read = true;
    result.warnings = medium.Warnings();
    for (const QString& name : medium.refusedNames)
        result.refused.append(QStringLiteral("%1: ファイル名が不正です。").arg(name));
    for (const QString& name : medium.outsideNames)
        result.refused.append(QStringLiteral("%1: リンクが媒体の外を指しています。").arg(name));
    const QList<Item> items = Plan(medium.photos, reader.m_photoDir, reader.m_drawingDir, &result.refused);
    const QString projectFolder = project->GetFolder(1);

    CProjectBatch batch(*project);
    for (int i = 0; i < items.size(); ++i) {
        // Asked before each item, so a stop leaves the earlier ones in place. For three items the
        // calls are (0, 3), (1, 3), (2, 3) and the closing (3, 3).
        if (progress && !progress(i, int(items.size()))) {
            result.cancelled = true;
            break;
        }
        const Item& item = items.at(i);
        _PHOTODATA record = medium.photos.at(item.record);
        const QString destination = projectFolder + item.subFolder;
        if (!IsSameOrInside(destination, projectFolder)) {
            result.refused.append(
                QStringLiteral("%1: 取り込み先が工事フォルダの外になります。").arg(record.FileName));
            continue;
        }
        if (!QFileInfo(item.source).isFile()) {
            result.refused.append(QStringLiteral("%1: 写真ファイルがありません。").arg(record.FileName));
            continue;
        }
        if (KeptAlready(*project, destination, item.source)) {
            ++result.duplicates;
            continue;
        }
        // The drawings are taken out of the record and added one at a time below, since
        // AddReference needs the row that AddPhoto returns.
        const QList<_PHOTOADD> drawings = record.Refs;
        record.Refs.clear();
        record.Submit = submit ? 1 : 0;
        CProjectStore::AddFailure failure;
        const int row = project->AddPhoto(item.source, item.subFolder, submit, record.Category, &record,
                                          resizeMode, &failure);
        // AddPhoto was given the address of record, so the name comes from the medium's own copy,
        // which stays unchanged.
        const QString& name = medium.photos.at(item.record).FileName;
        // A disk that cannot be written would most likely fail the following photos too, so this
        // ends the loop where the other failures go on to the next item.
        if (row < 0 && failure == CProjectStore::AddFailure::WriteFailed) {
            result.refused.append(
                QStringLiteral("%1: 工事フォルダのディスクに書き込めないため、取り込みを中止しました。")
                    .arg(name));
            break;
        }
        if (row < 0 && failure == CProjectStore::AddFailure::NotAPicture) {
            result.refused.append(QStringLiteral("%1: 画像として読み込めないファイルです。").arg(name));
            continue;
        }
        if (row < 0) {
            result.refused.append(QStringLiteral("%1: 写真を登録できませんでした。").arg(name));
            continue;
        }
        ++result.imported;
        // A drawing that fails adds a line but leaves its photo imported.
        for (int d = 0; d < item.drawings.size() && d < drawings.size(); ++d) {
            _PHOTOADD drawing = drawings.at(d);
            if (project->AddReference(item.drawings.at(d), item.subFolder, row, &drawing) >= 0)
                ++result.drawings;
            else
                result.refused.append(
                    QStringLiteral("%1: 参考図を登録できませんでした。（%2）")
                        .arg(medium.photos.at(item.record).FileName, drawings.at(d).FileNameAdd));
        }
    }
    if (progress && !result.cancelled)
        progress(int(items.size()), int(items.size()));
    return result;
}
