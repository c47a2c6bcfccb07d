/*
 * Hands over a project folder and a list of its photos through a small text file, and reads such a
 * file back. Encode puts the folder on the first line and one photo on each further line, and
 * Write stores the bytes in a new file in the work folder. Read limits the size, lets Parse judge
 * the text alone, and then compares the paths with what exists on disk. Discard removes the file
 * afterwards.
 */
#include "albumhandover.h"

#include "codec.h"
#include "filehelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

namespace AlbumHandover {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

// The closing slash makes prefix tests exact: "/a/Koji/" does not match "/a/Koji2/x.jpg", while
// "/a/Koji" would.
QString WithSlash(const QString& folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

// An absolute path without empty, "." or ".." elements and without control characters.
bool IsCleanAbsolute(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')))
        return false;
    for (QChar c : path)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QChar::ReplacementCharacter)
            return false;
    const QStringList parts = path.mid(1).split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return false;
        // Only the last element may be empty, which lets a closing slash through: "/a/b/" passes
        // and "/a//b" is refused.
        if (part.isEmpty() && i != parts.size() - 1)
            return false;
    }
    return true;
}

QString DecodeLine(QByteArray line)
{
    // Parse splits at the line feed alone, so a CR LF ending leaves its CR here; lines ending in a
    // bare LF work too.
    if (line.endsWith('\r'))
        line.chop(1);
    return Sjis::Decode(line);
}

} // namespace

bool CanHold(const QString& path)
{
    return Sjis::CanEncode(path);
}

// Stops at the first line that CanHold refuses and reports it in unencodable. out is written only
// after all lines have passed, so a failure leaves it as it was.
bool Encode(const QString& projectFolder, const QStringList& photos, QByteArray* out, QString* unencodable)
{
    QByteArray bytes;
    auto add = [&](const QString& line) {
        if (!CanHold(line)) {
            if (unencodable)
                *unencodable = line;
            return false;
        }
        bytes += Sjis::Encode(line);
        bytes += kLineEnd;
        return true;
    };
    if (!add(WithSlash(projectFolder)))
        return false;
    for (const QString& photo : photos)
        if (!add(photo))
            return false;
    if (out)
        *out = bytes;
    return true;
}

WriteResult Write(const QString& workFolder, const QString& projectFolder, const QStringList& photos,
                  QString* path, QString* unencodable)
{
    QByteArray bytes;
    if (!Encode(projectFolder, photos, &bytes, unencodable))
        return WriteResult::Unencodable;
    const QString folder = WithSlash(workFolder);
    if (!FolderExists(folder)) {
        if (!CreateFolderTree(folder))
            return WriteResult::Failed;
        // Set only on a folder created here; one that already existed keeps its permissions.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A new file of its own (owner-only), removed again unless it was written whole.
    QTemporaryFile file(folder + kPrefix + QStringLiteral("XXXXXX.tmp"));
    if (!file.open())
        return WriteResult::Failed;
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    // The flush forces buffered bytes out, so that a full disk shows up here as a failure and not
    // after Written has been returned.
    if (file.write(bytes) != bytes.size() || !file.flush())
        return WriteResult::Failed;
    file.close();
    if (file.error() != QFileDevice::NoError)
        return WriteResult::Failed;
    file.setAutoRemove(false);
    if (path)
        *path = file.fileName();
    return WriteResult::Written;
}

bool Parse(const QByteArray& bytes, List* out)
{
    List list;
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast(); // the last line end
    const QString folder = DecodeLine(lines.value(0));
    if (folder.isEmpty() || !IsCleanAbsolute(folder))
        return false;
    list.projectFolder = WithSlash(folder);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString photo = DecodeLine(lines[i]);
        // Blank lines are passed over without being counted, whereas a malformed path or one
        // outside the project folder raises skipped.
        if (photo.isEmpty())
            continue;
        if (!IsCleanAbsolute(photo) || photo.endsWith(QLatin1Char('/')) ||
            !photo.startsWith(list.projectFolder)) {
            ++list.skipped;
            continue;
        }
        list.photos << photo;
    }
    if (out)
        *out = list;
    return true;
}

bool Read(const QString& path, List* out, QString* why)
{
    const auto refuse = [why](const QString& reason) {
        if (why)
            *why = reason;
        return false;
    };
    const QString tooLarge = QStringLiteral("ファイルが大きすぎます。");
    const QFileInfo info(path);
    if (!info.isFile())
        return refuse(QStringLiteral("ファイルがありません。"));
    if (info.size() > kMaxFileBytes)
        return refuse(tooLarge);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("ファイルを開けません。"));
    // Not read(kMaxFileBytes + 1): that sets up the whole buffer for every small file.
    const QByteArray bytes = file.size() > kMaxFileBytes ? QByteArray() : file.readAll();
    // The size is checked again on the opened file and on the bytes read, because the file can
    // grow after the first check.
    if (file.size() > kMaxFileBytes || bytes.size() > kMaxFileBytes)
        return refuse(tooLarge);
    List list;
    if (!Parse(bytes, &list))
        return refuse(QStringLiteral("1行目が工事フォルダのパスではありません。"));
    // The paths come back in the forms CP932 decodes to; a folder spelled with 〜 is found by its bytes.
    list.projectFolder = WithSlash(ResolveCp932Path(list.projectFolder));
    if (!FolderExists(list.projectFolder))
        return refuse(QStringLiteral("工事フォルダ「%1」がありません。").arg(list.projectFolder));
    QStringList existing;
    for (const QString& photo : std::as_const(list.photos)) {
        // Resolving can change the spelling of both the folder and the photo, so the prefix is
        // tested again on the resolved forms. Photos that no longer exist are dropped here without
        // raising skipped.
        const QString resolved = ResolveCp932Path(photo);
        if (FileExists(resolved) && resolved.startsWith(list.projectFolder))
            existing << resolved;
    }
    list.photos = existing;
    if (out)
        *out = list;
    return true;
}

bool Discard(const QString& path, const QString& workFolder)
{
    const QFileInfo info(path);
    // isFile() follows symbolic links, so links need a test of their own. Together with the name
    // prefix and the folder comparison below, this limits deletion to regular files named like
    // those Write creates, directly in the work folder.
    if (!info.isFile() || info.isSymLink() || !info.fileName().startsWith(kPrefix) || workFolder.isEmpty())
        return false;
    if (!IsSameFolder(info.absolutePath(), workFolder))
        return false;
    return QFile::remove(path);
}

} // namespace AlbumHandover
