#pragma once

#include <array>
#include <cstddef>
#include <functional>

namespace TestSupport
{
/** Counts the mutex locks one thread takes, per mutex. Linking this file replaces
    pthread_mutex_lock, pthread_mutex_trylock and the read and write locks of pthread_rwlock in
    the test executable (std::mutex, juce::CriticalSection and juce::ReadWriteLock all end there);
    they count only on a thread that has started counting and pass every call on unchanged.

    Under ThreadSanitizer, whose own replacements of these functions must see every lock, nothing
    is replaced and isAvailable() answers false.

    Typical use, on the thread under test:
        const LockCounter::Scope counting;
        render();
        EXPECT_EQ (counting.getTotal(), 0u); */
class LockCounter
{
public:
    /** The distinct mutexes a thread's count tells apart; locks of further ones count in
        getOthers(). */
    static constexpr std::size_t maxMutexes = 32;

    struct Entry
    {
        const void* mutex = nullptr;
        std::size_t count = 0;
    };

    /** One thread's counts: what each mutex was locked, in the order first seen. */
    struct Counts
    {
        std::array<Entry, maxMutexes> entries {};
        std::size_t numEntries = 0;
        std::size_t others = 0;

        std::size_t getTotal() const noexcept;
        /** How often this mutex was locked. */
        std::size_t getCount (const void* mutex) const noexcept;
        /** Every lock but those of the given mutexes. */
        template <typename Container>
        std::size_t getTotalExcept (const Container& mutexes) const noexcept
        {
            std::size_t total = others;
            for (std::size_t e = 0; e < numEntries; ++e)
            {
                bool listed = false;
                for (const void* mutex : mutexes)
                    listed = listed || mutex == entries[e].mutex;
                if (! listed)
                    total += entries[e].count;
            }
            return total;
        }
    };

    static bool isAvailable() noexcept;

    /** This thread: starts counting from nothing. */
    static void start() noexcept;
    /** This thread: stops counting; returns the counts. */
    static Counts stop() noexcept;
    /** This thread's counts so far. */
    static Counts getCounts() noexcept;
    /** The mutex behind a lock of ours: the one mutex the work locked, once, on this thread; null
        when it locked none, several, or one more than once. Starts and stops this thread's count. */
    static const void* findOnlyMutexLockedBy (const std::function<void()>& work);

    /** Calls a function each time a thread asks for one mutex, before that thread waits for
        it: a test that must know another thread has come to a lock the test's thread holds waits
        for the call (and so for nothing else). The function runs on the asking thread, inside its
        lock call; it may lock other mutexes. One watch at a time; it must outlive every thread
        that may still ask. Without isAvailable() it is never called. */
    class Watch
    {
    public:
        Watch (const void* mutex, std::function<void()> onAsked);
        ~Watch();
        Watch (const Watch&) = delete;
        Watch& operator= (const Watch&) = delete;

        const void* const watched;
        const std::function<void()> asked;
    };

    /** Counts this thread's locks for its lifetime. */
    class Scope
    {
    public:
        Scope() noexcept { start(); }
        ~Scope() { stop(); }
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
        Counts getCounts() const noexcept { return LockCounter::getCounts(); }
    };
};
} // namespace TestSupport
