/*
 * Splits and compares paths, looks files and folders up, and creates, copies and deletes them. The
 * splitting functions work on the text alone, while the comparisons go through CanonicalPath, so
 * two spellings that lead to one folder by a link agree. The last two functions find entries by
 * their CP932 bytes where the characters differ. Failure shows in the return value, and pointers
 * that take a result may be null.
 */
#include "filehelpers.h"

#include "apppaths.h"
#include "codec.h"
#include "datetime.h"
#include "settings.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryFile>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>

namespace {
constexpr int kMaxUniqueTries = 9999;

bool hasWildcard(const QString& name)
{
    return name.contains('*') || name.contains('?');
}
} // namespace

void AddBackslash(QString& path)
{
    path = AppPaths::WithSlash(path);
}

void RemoveBackslash(QString& path)
{
    if (path.endsWith('/'))
        path.chop(1);
}

void SplitFolderAndName(const QString& path, QString* folder, QString* name)
{
    // Works on a copy without the trailing slash, so "/a/b/" gives the folder "/a/" and the name
    // "b". The root "/" becomes empty here and gives two empty parts.
    QString p = path;
    RemoveBackslash(p);
    const qsizetype slash = p.lastIndexOf('/');
    if (folder)
        *folder = slash < 0 ? QString() : p.left(slash + 1);
    if (name)
        *name = slash < 0 ? p : p.mid(slash + 1);
}

void SplitExtension(const QString& name, QString* base, QString* extension)
{
    const qsizetype dot = name.lastIndexOf('.');
    const qsizetype slash = name.lastIndexOf('/');
    // A dot before the last slash belongs to a folder name: "a.b/c" has no extension. A name that
    // begins with its only dot, such as ".x", has an empty base and is all extension.
    if (dot < 0 || dot < slash) {
        if (base)
            *base = name;
        if (extension)
            extension->clear();
        return;
    }
    if (base)
        *base = name.left(dot);
    if (extension)
        *extension = name.mid(dot);
}

bool HasExtension(const QString& name, const QString& extension)
{
    QString own;
    SplitExtension(name, nullptr, &own);
    // The dot is dropped on both sides, so "jpg" and ".jpg" ask the same question.
    const QString wanted = extension.startsWith('.') ? extension.mid(1) : extension;
    return own.mid(1).compare(wanted, Qt::CaseInsensitive) == 0;
}

int ExtractFileName(const QString& path, QString* name)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (name)
        *name = path.mid(slash + 1);
    // Without a slash lastIndexOf gives -1, so the length is 0 and the name is the whole path.
    return int(slash + 1);
}

QString GetPathFileName(const QString& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QString CanonicalPath(const QString& path)
{
    if (path.isEmpty())
        return QString();
    QString current = QDir::cleanPath(QDir(path).absolutePath());
    QString rest;
    // canonicalFilePath() is empty for a path that does not exist, so each round moves the last
    // element from current to rest until something exists. With only "/a" on disk, "/a/b/c"
    // becomes "/a/b" and "/c", then "/a" and "/b/c", and the link-free form of "/a" gets "/b/c"
    // back.
    for (;;) {
        const QString canonical = QFileInfo(current).canonicalFilePath();
        if (!canonical.isEmpty())
            return QDir::cleanPath(canonical + rest);
        // The root is the last thing that can be tried; the check for it ends the loop, since "/"
        // would otherwise be split into itself again.
        const qsizetype slash = current.lastIndexOf('/');
        if (slash < 0 || current == QLatin1String("/"))
            return QDir::cleanPath(current + rest);
        rest = current.mid(slash) + rest;
        current = slash == 0 ? QStringLiteral("/") : current.left(slash);
    }
}

namespace {
QStringList canonicalElements(const QString& path)
{
    return CanonicalPath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts);
}
} // namespace

bool IsSameFolder(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    return CanonicalPath(a) == CanonicalPath(b);
}

bool IsSameOrInside(const QString& path, const QString& folder)
{
    if (path.isEmpty() || folder.isEmpty())
        return false;
    // Whole elements are compared, so "/a/bc" does not count as inside "/a/b", which a plain
    // prefix test would accept. The root has no elements and therefore holds every absolute path.
    const QStringList inner = canonicalElements(path);
    const QStringList outer = canonicalElements(folder);
    if (outer.size() > inner.size())
        return false;
    for (qsizetype i = 0; i < outer.size(); ++i) {
        if (inner[i] != outer[i])
            return false;
    }
    return true;
}

QString GetProgramSubDir(const QString& subFolder)
{
    QString dir = (g_strAppDir.isEmpty() ? AppPaths::ProgramDir() : g_strAppDir) + subFolder;
    AddBackslash(dir);
    return dir;
}

bool ReadFileEntry(const QString& path, qint64* size, FILETIME* lastWrite)
{
    return !path.isEmpty() && ReadFileEntryAt(AT_FDCWD, QFile::encodeName(path), size, lastWrite);
}

bool ReadFileEntryAt(int folder, const QByteArray& name, qint64* size, FILETIME* lastWrite)
{
    // Flag 0 makes fstatat follow links, so a link to a regular file gives the size and time of
    // the file it points at.
    struct stat st;
    if (name.isEmpty() || ::fstatat(folder, name.constData(), &st, 0) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (size)
        *size = qint64(st.st_size);
    if (lastWrite) {
        // The local clock to the millisecond, as a QDateTime of the file's time gives it.
        struct tm local;
        const time_t seconds = st.st_mtim.tv_sec;
        *lastWrite = FILETIME();
        // When the time cannot be converted, lastWrite keeps the default value set just before and
        // the call still succeeds.
        if (localtime_r(&seconds, &local)) {
            SYSTEMTIME time;
            time.wYear = quint16(local.tm_year + 1900);
            time.wMonth = quint16(local.tm_mon + 1);
            time.wDay = quint16(local.tm_mday);
            time.wDayOfWeek = quint16(local.tm_wday);
            time.wHour = quint16(local.tm_hour);
            time.wMinute = quint16(local.tm_min);
            // tm_sec can be 60 in a leap second; it is held at 59 to stay an ordinary clock time.
            time.wSecond = quint16(qMin(local.tm_sec, 59));
            time.wMilliseconds = quint16(st.st_mtim.tv_nsec / 1000000);
            SystemTimeToFileTime(time, lastWrite);
        }
    }
    return true;
}

bool FileExists(const QString& path, QFileInfo* info)
{
    if (path.isEmpty())
        return false;
    QString folder, name;
    SplitFolderAndName(path, &folder, &name);
    // The pattern is looked up only when the caller wants the match back in info. Without info,
    // '*' and '?' are taken as ordinary characters of the name.
    if (info && hasWildcard(name)) {
        const QFileInfoList matches =
            QDir(folder.isEmpty() ? QStringLiteral(".") : folder)
                .entryInfoList({name}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
        if (matches.isEmpty() || matches.first().isDir())
            return false;
        *info = matches.first();
        return true;
    }
    const QFileInfo fi(path);
    if (!fi.exists() || fi.isDir())
        return false;
    if (info)
        *info = fi;
    return true;
}

bool FolderExists(const QString& path)
{
    // The root is settled before its slash would be removed, which would leave an empty path.
    if (path == QStringLiteral("/"))
        return true;
    if (path.size() <= 1)
        return false;
    QString p = path;
    RemoveBackslash(p);
    return QFileInfo(p).isDir();
}

bool CreateFolderTree(const QString& path)
{
    if (FolderExists(path))
        return true;
    if (!QDir::isAbsolutePath(path))
        return false;
    const QStringList parts = path.split('/', Qt::SkipEmptyParts);
    QString built = QStringLiteral("/");
    // Each level is made in turn from the root and existing ones are passed over. Folders made
    // before a failure stay on disk.
    for (const QString& part : parts) {
        built += part + '/';
        if (QFileInfo(built).isDir())
            continue;
        if (!QDir().mkdir(built))
            return false;
    }
    return true;
}

bool MakeUniqueFileName(const QString& path, QString* out)
{
    QString folder, name;
    SplitFolderAndName(path, &folder, &name);
    if (!FolderExists(folder.isEmpty() ? QStringLiteral(".") : folder))
        return false;
    QString base, extension;
    SplitExtension(name, &base, &extension);
    // "/a/b.jpg" is tried as "/a/b(1).jpg", then "/a/b(2).jpg" and so on. The path itself is not
    // tried, and the name found is not created, only returned.
    for (int n = 1; n <= kMaxUniqueTries; ++n) {
        const QString candidate = QStringLiteral("%1%2(%3)%4").arg(folder, base).arg(n).arg(extension);
        if (!QFileInfo::exists(candidate)) {
            if (out)
                *out = candidate;
            return true;
        }
    }
    return false;
}

bool MakeTempFileName(const QString& prefix, QString* out)
{
    QString folder = g_strTempDir.isEmpty() ? AppPaths::WorkDir() : g_strTempDir;
    if (!CreateFolderTree(folder))
        return false;
    // open() replaces the XXXXXX with characters that make the name unique and creates the file,
    // so the name is already taken when the caller gets it.
    QTemporaryFile file(folder + prefix.left(3) + QStringLiteral("XXXXXX.tmp"));
    // Without this the file would be deleted when the object goes out of scope. The caller has to
    // delete it.
    file.setAutoRemove(false);
    if (!file.open())
        return false;
    if (out)
        *out = file.fileName();
    return true;
}

bool ForceDeleteFile(const QString& path)
{
    QFile file(path);
    // Read before the change, so that a failed removal can put back exactly what was there.
    const QFileDevice::Permissions previous = file.permissions();
    file.setPermissions(previous | QFileDevice::WriteOwner);
    if (file.remove())
        return true;
    file.setPermissions(previous);
    return false;
}

bool CopyFileWhole(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) // a short write shows at once
        return false;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk is a failure only together with a read error; a write that takes fewer
        // bytes than given is one too. Reading 1 MiB at a time keeps memory use independent of the
        // file's size.
        if ((chunk.isEmpty() && in.error() != QFileDevice::NoError) || out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    return out.commit();
}

namespace {

// The entry of folder (not "." or "..") whose name has the given CP932 bytes, or an empty text.
QString EntryWithBytes(const QString& folder, const QByteArray& bytes)
{
    const QStringList entries =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // CanEncode comes first because a name outside CP932 has no bytes that could be compared. With
    // several matching entries the first in the listing wins.
    for (const QString& entry : entries)
        if (Sjis::CanEncode(entry) && Sjis::Encode(entry) == bytes)
            return entry;
    return QString();
}

} // namespace

QString Cp932EntryName(const QString& folder, const QString& name)
{
    const QString base = AppPaths::WithSlash(folder);
    // An entry spelled exactly like name wins over one that merely has the same bytes, and a name
    // that CP932 cannot hold is returned untouched.
    if (name.isEmpty() || QFileInfo::exists(base + name) || !Sjis::CanEncode(name))
        return name;
    const QString entry = EntryWithBytes(base, Sjis::Encode(name));
    return entry.isEmpty() ? Sjis::ToCp932Forms(name) : entry;
}

QString ResolveCp932Path(const QString& path)
{
    if (!path.startsWith(QLatin1Char('/')) || QFileInfo::exists(path) || !Sjis::CanEncode(path))
        return path;
    // An absolute path starts with an empty element: "/a/b" splits into "", "a" and "b". The slash
    // added before every element but the first then rebuilds the path, including a trailing slash.
    const QStringList elements = path.split(QLatin1Char('/'));
    QString resolved;
    for (qsizetype i = 0; i < elements.size(); ++i) {
        const QString& element = elements[i];
        if (i > 0)
            resolved += QLatin1Char('/');
        if (element.isEmpty() || element == QLatin1String(".") || element == QLatin1String("..")) {
            resolved += element;
            continue;
        }
        if (QFileInfo::exists(resolved + element)) {
            resolved += element;
            continue;
        }
        // Here resolved ends with '/' and names the folder matched so far, so the search stays in
        // one folder per element.
        const QString entry = EntryWithBytes(resolved, Sjis::Encode(element));
        // A single element without a match gives back the original path, never a half-resolved
        // one.
        if (entry.isEmpty())
            return path;
        resolved += entry;
    }
    return resolved;
}
