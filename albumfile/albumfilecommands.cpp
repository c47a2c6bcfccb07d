#include "albumfilecommands.h"

#include "albumfile.h"
#include "albumnames.h"
#include "codec.h"
#include "filehelpers.h"
#include "texthelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace {

const QString kExtension = QStringLiteral(".vlb");
const QString kNameTaken = QStringLiteral("既に同じ名前のアルバムが存在します。");
const QString kInUse = QStringLiteral("アルバムは使用中のため、変更できません。");

// The name's problem, its byte length included (a typed name is limited by its edit, others are not).
QString NameProblem(const QString& name)
{
    const QString problem = AlbumNameProblem(name);
    if (!problem.isEmpty())
        return problem;
    if (Sjis::ByteCount(name) > kAlbumNameBytes)
        return QStringLiteral("アルバム名は半角%1文字以内で入力して下さい。").arg(kAlbumNameBytes);
    return {};
}

// The name as the header keeps it (a typed 〜 becomes ～), so that the file is named alike.
QString StoredName(const QString& name)
{
    return Sjis::ToCp932Forms(TrimSpaces(name));
}

// Another entry of the folder takes the file name in any letter case (except the file `self`).
bool NameTaken(const QString& folder, const QString& fileName, const QString& self = QString())
{
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        if (entry != self && entry.compare(fileName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// Opens the album to write it: an empty text, else the message when it is no album or someone else writes it.
QString OpenToWrite(CAlbumFile* album, const QString& path)
{
    if (!album->Open(path, 0, 0))
        return QStringLiteral("アルバムを開けませんでした。") + album->TakeOpenProblemLines();
    if (album->IsReadOnly())
        return kInUse;
    return {};
}

} // namespace

QString RenameAlbum(const QString& path, const QString& name, QString* newPath)
{
    const QString trimmed = StoredName(name);
    const QString problem = NameProblem(trimmed);
    if (!problem.isEmpty())
        return problem;
    const QFileInfo source(path);
    const QString folder = source.absolutePath() + QLatin1Char('/');
    const QString target = folder + trimmed + kExtension;
    if (newPath)
        *newPath = target;
    if (target == source.absoluteFilePath())
        return {};
    if (NameTaken(folder, trimmed + kExtension, source.fileName()))
        return kNameTaken;

    // The album stays open (and locked) while its file changes name, so no one writes it in between.
    CAlbumFile album;
    if (const QString refused = OpenToWrite(&album, path); !refused.isEmpty())
        return refused;
    // A change of letter case goes through a free name, for folders that ignore case.
    QString step = target;
    if (target.compare(source.absoluteFilePath(), Qt::CaseInsensitive) == 0) {
        for (int n = 1; step == target || QFileInfo::exists(step); ++n)
            step = folder + QStringLiteral(".~rename-%1").arg(n) + kExtension;
    }
    if (!QFile::rename(path, step))
        return QStringLiteral("アルバム名の変更に失敗しました。");
    if (step != target && !QFile::rename(step, target)) {
        QFile::rename(step, path);
        return QStringLiteral("アルバム名の変更に失敗しました。");
    }
    album.EditHeader().name = trimmed;
    album.Close();
    return {};
}

QString CopyAlbum(const QString& path, const QString& name, QString* newPath)
{
    const QString trimmed = StoredName(name);
    const QString problem = NameProblem(trimmed);
    if (!problem.isEmpty())
        return problem;
    const QFileInfo source(path);
    const QString folder = source.absolutePath() + QLatin1Char('/');
    const QString target = folder + trimmed + kExtension;
    if (NameTaken(folder, trimmed + kExtension))
        return kNameTaken;
    const QString failed = QStringLiteral("アルバムのコピーに失敗しました。");
    // The temporary file holds a free name; the copy is written whole over it.
    QTemporaryFile copy(folder + QStringLiteral(".~copy-XXXXXX") + kExtension);
    if (!copy.open())
        return failed;
    copy.close();
    if (!CopyFileWhole(path, copy.fileName()))
        return failed;
    CAlbumFile album;
    if (const QString refused = OpenToWrite(&album, copy.fileName()); !refused.isEmpty())
        return refused;
    album.EditHeader().name = trimmed;
    album.Close();
    // rename() never replaces a file that appeared meanwhile.
    if (QFileInfo::exists(target))
        return failed;
    // The temporary file would remove itself under its new name too.
    copy.setAutoRemove(false);
    if (!copy.rename(target)) {
        QFile::remove(copy.fileName());
        return failed;
    }
    if (newPath)
        *newPath = target;
    return {};
}
