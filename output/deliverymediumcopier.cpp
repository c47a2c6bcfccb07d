#include "deliverymediumcopier.h"

#include "apppaths.h"
#include "deliverylayout.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace DeliveryLayout;

namespace {

// Files of the program folder copied onto each medium, in this order: source name, name on the medium.
// The viewer's shared libraries (every "lib*.so*" of the program folder) follow the settings files.
// The Windows runtime, the installer and the toolkit's and controls' libraries have no counterpart here.
struct ProgramFile
{
    const char* source;
    const char* target;
};
const ProgramFile kViewerFilesBeforeLibraries[] = {
    {"AUTORUN.INF", "AUTORUN.INF"},
    {"CustomPaper.ini", "Markscope/CustomPaper.ini"},
    {"ShasinKbn.ini", "Markscope/ShasinKbn.ini"},
    {"ZorpTovik.ini", "Markscope/ZorpTovik.ini"},
};
const ProgramFile kViewerFilesAfterLibraries[] = {
    {"logo.bmp", "Markscope/logo.bmp"},
    {"Ostview", "Markscope/Markscope"},
};

} // namespace

// No sync per file: a medium holds thousands of photos.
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
    const QFileInfo targetInfo(target);
    QByteArray temporary = QFile::encodeName(targetInfo.absolutePath() + QStringLiteral("/.") +
                                             targetInfo.fileName() + QStringLiteral(".XXXXXX"));
    const int outFd = mkostemp(temporary.data(), O_CLOEXEC);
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
    ok = ok && ::rename(temporary.constData(), QFile::encodeName(target).constData()) == 0;
    if (!ok)
        ::unlink(temporary.constData());
    return ok;
}

bool CDeliveryMediumCopier::CopyProgramFile(const QString& sourceName, const QString& mediumName) const
{
    const QString source = AppPaths::ReadableDataFile(sourceName);
    if (!QFileInfo(source).isFile())
        return false;
    return CopyFileKeepTime(source, m_rootDir + mediumName);
}

QStringList CDeliveryMediumCopier::CopyViewerFiles() const
{
    if (!QDir().mkpath(m_rootDir + kViewerFolder))
        return {kViewerFolder};
    QStringList failed;
    const auto copy = [&](const QString& sourceName, const QString& mediumName) {
        const QString source = AppPaths::ReadableDataFile(sourceName);
        if (QFileInfo(source).isFile() && !CopyFileKeepTime(source, m_rootDir + mediumName))
            failed << mediumName;
    };
    for (const ProgramFile& file : kViewerFilesBeforeLibraries)
        copy(QString::fromUtf8(file.source), QString::fromUtf8(file.target));
    const QStringList libraries =
        QDir(AppPaths::ProgramDir()).entryList({QStringLiteral("lib*.so*")}, QDir::Files, QDir::Name);
    for (const QString& library : libraries)
        copy(library, kViewerFolder + QLatin1Char('/') + library);
    for (const ProgramFile& file : kViewerFilesAfterLibraries)
        copy(QString::fromUtf8(file.source), QString::fromUtf8(file.target));
    return failed;
}
