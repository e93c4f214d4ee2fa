#pragma once
// A mutex the thread-safety analysis knows (std::mutex of libstdc++ carries no annotations), and
// the lock that holds it for a scope. Fields it guards are declared GUARDED_BY(it).
#include <condition_variable>
#include <mutex>

#include "util/thread_annotations.h"

namespace util {

class CAPABILITY("mutex") Mutex {
public:
    void lock() ACQUIRE() { m_.lock(); }
    void unlock() RELEASE() { m_.unlock(); }
    bool try_lock() TRY_ACQUIRE(true) { return m_.try_lock(); }

private:
    std::mutex m_;
};

// Holds the mutex from its construction to the end of its scope. It may be let go and taken
// again meanwhile, which is what CondVar's waits do.
class SCOPED_CAPABILITY MutexLock {
public:
    explicit MutexLock(Mutex& m) ACQUIRE(m) : m_(m) { m_.lock(); }
    ~MutexLock() RELEASE() {
        if (held_) m_.unlock();
    }
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    void lock() ACQUIRE() {
        m_.lock();
        held_ = true;
    }
    void unlock() RELEASE() {
        m_.unlock();
        held_ = false;
    }

private:
    Mutex& m_;
    bool held_ = true;
};

// Waits with a MutexLock held: the lock is let go during the wait and held again after it. A
// predicate that reads guarded fields is declared REQUIRES(the mutex).
using CondVar = std::condition_variable_any;

}  // namespace util
