/*
 * Wraps std::mutex and pairs locking with a scope guard, so the mutex is released on each way out
 * of a scope, exceptions included.
 */
#pragma once
// A plain (non-recursive) mutex and its scope lock.
#include <mutex>

class CritMutex {
public:
    CritMutex() = default;
    CritMutex(const CritMutex&) = delete;
    CritMutex& operator=(const CritMutex&) = delete;

    void Lock() { m_mutex.lock(); }
    void UnLock() { m_mutex.unlock(); }

private:
    std::mutex m_mutex;
};

class AutoLock {
public:
    // The pointer must not be null, and the mutex must outlive the guard.
    explicit AutoLock(CritMutex* m) : m_mutex(m) { m_mutex->Lock(); }
    ~AutoLock() { m_mutex->UnLock(); }
    AutoLock(const AutoLock&) = delete;
    AutoLock& operator=(const AutoLock&) = delete;

private:
    CritMutex* m_mutex;
};
