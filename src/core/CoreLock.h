#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

/** The plug-in's core lock: one critical section around every call into the audio core, with the
    figures that show it is kept short. Each side (the audio thread, every other thread) records
    its longest wait for the lock and its longest hold of it, measured at the outermost entry of a
    thread (re-entering on the same thread counts once). Measuring costs two readings of the
    monotonic clock per entry: no lock, no allocation, no system call.

    Re-entering on the thread that holds it takes nothing (no mutex call): the audio thread holds
    it once for a whole block, and every core call inside the block enters again for free. */
class CoreLock
{
public:
    enum Side
    {
        audioSide = 0,
        messageSide = 1
    };

    struct Figures
    {
        double longestWaitMs = 0.0;
        double longestHoldMs = 0.0;
        std::uint64_t entries = 0;
        /** How many times the other side took the lock while this side waited its longest wait:
            a long wait made of many short holds shows here. */
        std::uint64_t otherEntriesDuringLongestWait = 0;
        /** The function that took the lock for the longest hold (a string literal; empty when
            none was recorded). Two holds ending together may leave the site of the other. */
        const char* longestHoldSite = "";
    };

    CoreLock() = default;

    CoreLock (const CoreLock&) = delete;
    CoreLock& operator= (const CoreLock&) = delete;

    /** site names the caller in the figures; it must outlive the lock (a string literal). */
    void enter (Side side, const char* site = "") noexcept;
    void exit (Side side) noexcept;

    /** True on the thread that holds the lock (any thread may ask; only the holder finds yes). */
    bool isHeldByCurrentThread() const noexcept
    {
        return owner.load (std::memory_order_relaxed) == juce::Thread::getCurrentThreadId();
    }

    /** True while the audio thread waits for the lock: a long series of short holds lets it in. */
    bool isAudioWaiting() const noexcept { return audioWaiting.load (std::memory_order_acquire) > 0; }

    Figures getFigures (Side side) const noexcept;
    void resetFigures() noexcept;

    /** Holds the lock for its lifetime. The site defaults to the calling function's name. */
    class Scoped
    {
    public:
        Scoped (CoreLock& lockToUse, Side sideToUse, const char* site = __builtin_FUNCTION()) noexcept
            : lock (lockToUse), side (sideToUse)
        {
            lock.enter (side, site);
        }
        ~Scoped() { lock.exit (side); }
        Scoped (const Scoped&) = delete;
        Scoped& operator= (const Scoped&) = delete;

    private:
        CoreLock& lock;
        const Side side;
    };

private:
    static bool raiseTo (std::atomic<std::int64_t>& longest, std::int64_t value) noexcept;

    juce::CriticalSection section;
    // The holder and its depth of re-entry; depth and the hold's start are touched only by the
    // holder. A thread reads its own id from owner only after writing it itself.
    std::atomic<juce::Thread::ThreadID> owner { nullptr };
    int depth = 0;
    std::int64_t holdStart = 0;
    const char* holdSite = "";
    std::array<std::atomic<std::int64_t>, 2> longestWaitTicks {};
    std::array<std::atomic<std::int64_t>, 2> longestHoldTicks {};
    std::array<std::atomic<std::uint64_t>, 2> entries {};
    std::array<std::atomic<const char*>, 2> longestHoldSites {};
    std::array<std::atomic<std::uint64_t>, 2> otherEntriesDuringLongestWait {};
    std::atomic<int> audioWaiting { 0 };
};
