#include "folderentries.h"

#include "filehelpers.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {
// Descriptors kept open at once; past this all are closed (the names read stay).
constexpr int kMaxOpenFolders = 64;
// A folder asked about more often than this is listed once; until then each name is looked at alone,
// which costs less for the few results a folder holds in a narrow search.
constexpr int kListAfter = 64;
} // namespace

CFolderEntries::~CFolderEntries()
{
    CloseDescriptors();
}

void CFolderEntries::CloseDescriptors()
{
    for (Folder& folder : m_folders) {
        if (folder.descriptor >= 0)
            ::close(folder.descriptor);
        folder.descriptor = -1;
        folder.opened = false;
    }
    m_openCount = 0;
}

CFolderEntries::Folder* CFolderEntries::FolderOf(const QString& path, QByteArray* name)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    // Qt's resource paths (":/...") are no folders of the file system.
    if (slash < 0 || slash == path.size() - 1 || path.startsWith(QLatin1Char(':')))
        return nullptr;
    *name = QStringView(path).mid(slash + 1).toLocal8Bit();
    const QString key = path.left(slash + 1);
    auto known = m_folders.find(key);
    if (known == m_folders.end()) {
        known = m_folders.insert(key, Folder());
        known->path = QFile::encodeName(key);
    }
    return &known.value();
}

void CFolderEntries::ReadNames(Folder* folder)
{
    folder->read = true;
    const QByteArray& encoded = folder->path;
    // Names of a folder that cannot be searched would say more than a look at each file does.
    if (::access(encoded.constData(), X_OK) != 0)
        return;
    DIR* dir = ::opendir(encoded.constData());
    if (!dir)
        return;
    // One block of bytes for all names: a big folder costs no allocation per name.
    std::vector<std::pair<qsizetype, unsigned char>> starts;
    while (const dirent* entry = ::readdir(dir)) {
        starts.emplace_back(folder->nameBytes.size(), entry->d_type);
        folder->nameBytes.append(entry->d_name, qsizetype(std::strlen(entry->d_name)) + 1);
    }
    ::closedir(dir);
    folder->names.reserve(qsizetype(starts.size()));
    for (const auto& [start, type] : starts)
        folder->names.insert(QByteArrayView(folder->nameBytes.constData() + start), type);
    folder->listed = true;
}

int CFolderEntries::Descriptor(Folder* folder)
{
    if (folder->opened)
        return folder->descriptor;
    if (m_openCount >= kMaxOpenFolders)
        CloseDescriptors();
    folder->opened = true;
    folder->descriptor = ::open(folder->path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder->descriptor >= 0)
        ++m_openCount;
    return folder->descriptor;
}

bool CFolderEntries::Exists(const QString& path)
{
    QByteArray name;
    Folder* folder = FolderOf(path, &name);
    if (!folder)
        return QFileInfo::exists(path);
    if (!folder->read && ++folder->asked > kListAfter)
        ReadNames(folder);
    if (folder->listed) {
        const auto entry = folder->names.constFind(name);
        // A plain file or folder that was listed is there; a link may point nowhere, and a name not
        // listed may still be found by a file system that ignores case.
        if (entry != folder->names.constEnd() && (entry.value() == DT_REG || entry.value() == DT_DIR))
            return true;
    }
    const int descriptor = Descriptor(folder);
    if (descriptor < 0)
        return QFileInfo::exists(path);
    return ::faccessat(descriptor, name.constData(), F_OK, 0) == 0;
}

bool CFolderEntries::ReadFile(const QString& path, qint64* size, FILETIME* lastWrite)
{
    QByteArray name;
    Folder* folder = FolderOf(path, &name);
    const int descriptor = folder ? Descriptor(folder) : -1;
    if (descriptor < 0)
        return ReadFileEntry(path, size, lastWrite);
    return ReadFileEntryAt(descriptor, name, size, lastWrite);
}
