/*
 * Mounts over the folder on construction and detaches on destruction. Without root, or when
 * mounting fails, m_mounted stays false and the destructor leaves the folder alone.
 */
#include "scopedmount.h"

#include <QFile>
#include <sys/mount.h>
#include <unistd.h>

ScopedMount::ScopedMount(Kind kind, const QString& folder, qint64 bytes) : m_folder(folder)
{
    if (geteuid() != 0)
        return;
    const QByteArray path = QFile::encodeName(folder);
    if (kind == SmallDisk) {
        const QByteArray options = "size=" + QByteArray::number(bytes);
        m_mounted = ::mount("tmpfs", path.constData(), "tmpfs", 0, options.constData()) == 0;
        return;
    }
    // Linux ignores MS_RDONLY on the call that makes a bind mount, so a second call remounts it
    // read-only. If that fails, the writable bind is taken off again.
    if (::mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0)
        return;
    m_mounted = true;
    if (::mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
        ::umount2(path.constData(), MNT_DETACH);
        m_mounted = false;
    }
}

ScopedMount::~ScopedMount()
{
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}
