/*
 * Locks a borrowed mutex and remembers in m_locked whether this object holds it, so Unlock leaves
 * the mutex alone otherwise.
 */
#include "namedlock.h"

CNamedLock::CNamedLock(QMutex* mutex, bool initiallyLocked) : m_mutex(mutex)
{
    if (initiallyLocked)
        Lock();
}

CNamedLock::~CNamedLock()
{
    Unlock();
}

bool CNamedLock::Lock(int timeoutMs, const char*)
{
    // Locking twice returns true without touching the mutex; a null mutex gives false.
    if (!m_mutex || m_locked)
        return m_locked;
    if (timeoutMs < 0) {
        m_mutex->lock();
        m_locked = true;
    } else {
        m_locked = m_mutex->tryLock(timeoutMs);
    }
    return m_locked;
}

bool CNamedLock::Unlock(const char*)
{
    if (!m_locked)
        return false;
    m_mutex->unlock();
    m_locked = false;
    return true;
}
