#pragma once
// The entries of the folders that a long list of files lies in, for one pass over the list (a search over
// the records, the fill of a result list): files are looked at relative to their open folder instead of
// walking the whole path again for each, and a folder asked about often has its names read once. A
// folder's names are as they were when first read; the object is meant to live no longer than the pass.

#include "wintypes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

class CFolderEntries
{
public:
    CFolderEntries() = default;
    ~CFolderEntries();
    CFolderEntries(const CFolderEntries&) = delete;
    CFolderEntries& operator=(const CFolderEntries&) = delete;

    // Something (a file, a folder, a link to one) has this path: what QFileInfo::exists says.
    bool Exists(const QString& path);
    // What ReadFileEntry gives for the path.
    bool ReadFile(const QString& path, qint64* size, FILETIME* lastWrite);

private:
    struct Folder
    {
        QByteArray path;                            // with its '/', file-system bytes
        int descriptor = -1;                        // opened for looking up names only
        bool opened = false;                        // tried
        int asked = 0;                              // names asked about before its names were read
        bool read = false;                          // tried
        bool listed = false;                        // names holds the folder's names
        QByteArray nameBytes;                       // the names one after another, which names view
        QHash<QByteArrayView, unsigned char> names; // name -> directory entry type
    };

    // The folder a path lies in and the name inside it (file-system bytes); null when the path ends
    // with '/' or has no folder.
    Folder* FolderOf(const QString& path, QByteArray* name);
    static void ReadNames(Folder* folder);
    int Descriptor(Folder* folder);
    void CloseDescriptors();

    QHash<QString, Folder> m_folders; // by the folder's path with its '/'
    int m_openCount = 0;
};
