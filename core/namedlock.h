#pragma once
// A lock on a mutex, taken and released with a label naming the call site (the label has no effect;
// it reads well in the places that share one mutex between threads). Released at destruction.

#include <QMutex>

class CNamedLock
{
public:
    explicit CNamedLock(QMutex* mutex, bool initiallyLocked = false);
    virtual ~CNamedLock();
    CNamedLock(const CNamedLock&) = delete;
    CNamedLock& operator=(const CNamedLock&) = delete;

    // Waits at most timeoutMs milliseconds (a negative time-out waits without limit).
    virtual bool Lock(int timeoutMs = -1, const char* label = nullptr);
    virtual bool Unlock(const char* label = nullptr);
    bool IsLocked() const { return m_locked; }

private:
    QMutex* m_mutex;
    bool m_locked = false;
};
