#include "deliverymediumcopier.h"

#include "apppaths.h"
#include "deliverylayout.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DeliveryLayout;

namespace {

// Files of the program folder copied onto each medium before the viewer folder, in this order: source
// name, name on the medium. The viewer folder (the program folder's own "Markscope", composed by the
// build: the viewer with the libraries and plugins it loads) follows, its program last.
// The Windows runtime, the installer and the controls' libraries have no counterpart here.
struct ProgramFile
{
    const char* source;
    const char* target;
};
const ProgramFile kViewerFiles[] = {
    {"AUTORUN.INF", "AUTORUN.INF"},
    {"CustomPaper.ini", "Markscope/CustomPaper.ini"},
    {"ShasinKbn.ini", "Markscope/ShasinKbn.ini"},
    {"ZorpTovik.ini", "Markscope/ZorpTovik.ini"},
    {"logo.bmp", "Markscope/logo.bmp"},
};
const QString kViewerProgram = QStringLiteral("Markscope");

} // namespace

// No sync per file: a medium holds thousands of photos, and the run flushes them once at its end.
bool CDeliveryMediumCopier::CopyFileKeepTime(const QString& source, const QString& target)
{
    const int inFd = ::open(QFile::encodeName(source).constData(), O_RDONLY | O_CLOEXEC);
    if (inFd < 0)
        return false;
    struct stat info;
    if (fstat(inFd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(inFd);
        return false;
    }
    // A new name is written as it is; a file already there is replaced by a temporary one renamed over it.
    const QByteArray targetName = QFile::encodeName(target);
    QByteArray temporary;
    int outFd = ::open(targetName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (outFd < 0 && errno == EEXIST) {
        const QFileInfo targetInfo(target);
        temporary = QFile::encodeName(targetInfo.absolutePath() + QStringLiteral("/.") + targetInfo.fileName() +
                                      QStringLiteral(".XXXXXX"));
        outFd = mkostemp(temporary.data(), O_CLOEXEC);
    }
    if (outFd < 0) {
        ::close(inFd);
        return false;
    }
    bool ok = true;
    off_t remaining = info.st_size;
    while (remaining > 0) {
        const ssize_t n = copy_file_range(inFd, nullptr, outFd, nullptr, size_t(remaining), 0);
        if (n <= 0)
            break;
        remaining -= n;
    }
    if (remaining > 0) {
        // The kernel would not copy between these two: read and write.
        ok = lseek(inFd, info.st_size - remaining, SEEK_SET) >= 0;
        char buffer[1 << 16];
        while (ok && remaining > 0) {
            const ssize_t n = ::read(inFd, buffer, sizeof buffer);
            ok = n > 0;
            for (ssize_t done = 0; ok && done < n;) {
                const ssize_t w = ::write(outFd, buffer + done, size_t(n - done));
                ok = w > 0;
                done += w;
            }
            remaining -= n;
        }
    }
    const timespec times[2] = {info.st_atim, info.st_mtim};
    ok = ok && fchmod(outFd, info.st_mode & 07777) == 0 && futimens(outFd, times) == 0;
    ok = (::close(outFd) == 0) && ok;
    ::close(inFd);
    const QByteArray& written = temporary.isEmpty() ? targetName : temporary;
    if (ok && !temporary.isEmpty())
        ok = ::rename(temporary.constData(), targetName.constData()) == 0;
    if (!ok)
        ::unlink(written.constData());
    return ok;
}

bool CDeliveryMediumCopier::CopyProgramFile(const QString& sourceName, const QString& mediumName) const
{
    const QString source = AppPaths::ReadableDataFile(sourceName);
    if (!QFileInfo(source).isFile())
        return false;
    return CopyFileKeepTime(source, m_rootDir + mediumName);
}

// The earlier medium's copy of source, when it still is one (same size, time and permissions), becomes
// a second name of that file: a run of many media writes the viewer's hundred megabytes once. A file
// system without links, or anything else amiss, leaves the caller to copy.
bool CDeliveryMediumCopier::LinkShared(const QString& source, const QString& mediumName) const
{
    if (m_sharedRoot.isEmpty())
        return false;
    const QByteArray shared = QFile::encodeName(m_sharedRoot + mediumName);
    struct stat sourceInfo, sharedInfo;
    if (::stat(QFile::encodeName(source).constData(), &sourceInfo) != 0 ||
        ::lstat(shared.constData(), &sharedInfo) != 0 || !S_ISREG(sharedInfo.st_mode) ||
        sharedInfo.st_size != sourceInfo.st_size || sharedInfo.st_mtim.tv_sec != sourceInfo.st_mtim.tv_sec ||
        sharedInfo.st_mtim.tv_nsec != sourceInfo.st_mtim.tv_nsec ||
        (sharedInfo.st_mode & 07777) != (sourceInfo.st_mode & 07777))
        return false;
    return ::link(shared.constData(), QFile::encodeName(m_rootDir + mediumName).constData()) == 0;
}

QStringList CDeliveryMediumCopier::CopyViewerFiles() const
{
    if (!QDir().mkpath(m_rootDir + kViewerFolder))
        return {kViewerFolder};
    QStringList failed;
    const auto copy = [&](const QString& source, const QString& mediumName) {
        if (QFileInfo(source).isFile() && !CopyFileKeepTime(source, m_rootDir + mediumName))
            failed << mediumName;
    };
    for (const ProgramFile& file : kViewerFiles)
        copy(AppPaths::ReadableDataFile(QString::fromUtf8(file.source)), QString::fromUtf8(file.target));
    // The settings files above stay copies of their own; the program and its libraries are only read.
    const auto copyOrLink = [&](const QString& source, const QString& mediumName) {
        if (!LinkShared(source, mediumName))
            copy(source, mediumName);
    };

    const QDir viewerFolder(AppPaths::ProgramDir() + QLatin1Char('/') + kViewerFolder);
    if (!viewerFolder.exists()) {
        // An installed suite has no composed viewer folder: the viewer and the suite's libraries, from the
        // program folder only.
        const QDir programDir(AppPaths::ProgramDir());
        const QStringList libraries =
            programDir.entryList({QStringLiteral("lib*.so*")}, QDir::Files, QDir::Name);
        for (const QString& library : libraries)
            copyOrLink(programDir.filePath(library), kViewerFolder + QLatin1Char('/') + library);
        copyOrLink(programDir.filePath(QStringLiteral("Ostview")),
                   kViewerFolder + QLatin1Char('/') + kViewerProgram);
        return failed;
    }
    QStringList names;
    QDirIterator it(viewerFolder.path(), QDir::Files | QDir::NoSymLinks, QDirIterator::Subdirectories);
    while (it.hasNext())
        names << viewerFolder.relativeFilePath(it.next());
    names.sort();
    names.removeOne(kViewerProgram);
    names << kViewerProgram;
    for (const QString& name : names) {
        const QString mediumName = kViewerFolder + QLatin1Char('/') + name;
        if (!QDir().mkpath(QFileInfo(m_rootDir + mediumName).absolutePath()))
            failed << mediumName;
        else
            copyOrLink(viewerFolder.filePath(name), mediumName);
    }
    return failed;
}
