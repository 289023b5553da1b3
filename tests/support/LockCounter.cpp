#include "support/LockCounter.h"

#include <atomic>

#include <dlfcn.h>
#include <pthread.h>

namespace
{
// Plain thread-locals: no constructor, so reading them never allocates, registers or locks.
thread_local bool counting = false;
thread_local TestSupport::LockCounter::Counts counts;
std::atomic<const TestSupport::LockCounter::Watch*> currentWatch { nullptr };

void record (const void* mutex) noexcept
{
    if (! counting)
        return;
    for (std::size_t e = 0; e < counts.numEntries; ++e)
        if (counts.entries[e].mutex == mutex)
        {
            ++counts.entries[e].count;
            return;
        }
    if (counts.numEntries < counts.entries.size())
        counts.entries[counts.numEntries++] = { mutex, 1 };
    else
        ++counts.others;
}
} // namespace

namespace TestSupport
{
std::size_t LockCounter::Counts::getTotal() const noexcept
{
    std::size_t total = others;
    for (std::size_t e = 0; e < numEntries; ++e)
        total += entries[e].count;
    return total;
}

std::size_t LockCounter::Counts::getCount (const void* mutex) const noexcept
{
    for (std::size_t e = 0; e < numEntries; ++e)
        if (entries[e].mutex == mutex)
            return entries[e].count;
    return 0;
}

void LockCounter::start() noexcept
{
    counts = {};
    counting = true;
}

LockCounter::Counts LockCounter::stop() noexcept
{
    counting = false;
    return counts;
}

LockCounter::Counts LockCounter::getCounts() noexcept { return counts; }

const void* LockCounter::findOnlyMutexLockedBy (const std::function<void()>& work)
{
    start();
    work();
    const auto found = stop();
    return found.numEntries == 1 && found.entries[0].count == 1 && found.others == 0 ? found.entries[0].mutex : nullptr;
}

LockCounter::Watch::Watch (const void* mutex, std::function<void()> onAsked) : watched (mutex), asked (std::move (onAsked))
{
    currentWatch.store (this);
}

LockCounter::Watch::~Watch() { currentWatch.store (nullptr); }

#if defined(__SANITIZE_THREAD__)
bool LockCounter::isAvailable() noexcept { return false; }
} // namespace TestSupport
#else
bool LockCounter::isAvailable() noexcept { return true; }
} // namespace TestSupport

//==================================================================================================
// The replaced lock functions. The executable's own definitions take the place of the C library's
// for every caller linked into it (JUCE and the project's code are static); each passes the call on
// to the C library's function, looked up once. The C library's own look-up locks through its
// internal calls, never through these, so it cannot come back here.

namespace
{
template <typename Function>
Function next (std::atomic<Function>& cache, const char* name) noexcept
{
    auto function = cache.load (std::memory_order_acquire);
    if (function == nullptr)
    {
        function = reinterpret_cast<Function> (dlsym (RTLD_NEXT, name));
        cache.store (function, std::memory_order_release);
    }
    return function;
}

using MutexFunction = int (*) (pthread_mutex_t*);
using ReadWriteFunction = int (*) (pthread_rwlock_t*);
std::atomic<MutexFunction> nextLock { nullptr }, nextTryLock { nullptr };
std::atomic<ReadWriteFunction> nextReadLock { nullptr }, nextWriteLock { nullptr };
} // namespace

extern "C"
{
int pthread_mutex_lock (pthread_mutex_t* mutex)
{
    record (mutex);
    if (const auto* watch = currentWatch.load (std::memory_order_acquire); watch != nullptr && watch->watched == mutex)
        watch->asked();
    return next (nextLock, "pthread_mutex_lock") (mutex);
}

int pthread_mutex_trylock (pthread_mutex_t* mutex)
{
    record (mutex);
    return next (nextTryLock, "pthread_mutex_trylock") (mutex);
}

int pthread_rwlock_rdlock (pthread_rwlock_t* lock)
{
    record (lock);
    return next (nextReadLock, "pthread_rwlock_rdlock") (lock);
}

int pthread_rwlock_wrlock (pthread_rwlock_t* lock)
{
    record (lock);
    return next (nextWriteLock, "pthread_rwlock_wrlock") (lock);
}
}
#endif
