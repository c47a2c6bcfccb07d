#pragma once
// A disk that fails under the program for the life of the object, for the tests of full and read-only
// disks: a small tmpfs mounted on a folder, or the folder bound onto itself read-only. Mounting needs
// root; a test skips when IsMounted() is false. Files opened before the mount keep their old disk.

#include <QString>

class ScopedMount
{
public:
    enum Kind
    {
        SmallDisk, // a tmpfs of the given size, empty
        ReadOnly   // the folder's own files, read-only
    };
    ScopedMount(Kind kind, const QString& folder, qint64 bytes = 0);
    ~ScopedMount();
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;

    bool IsMounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};
