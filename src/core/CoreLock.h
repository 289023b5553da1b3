#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

/** The plug-in's core lock: one critical section around every call into the audio core, with the
    figures that show it is kept short. Each side (the audio thread, every other thread) records
    its longest wait for the lock and its longest hold of it, measured at the outermost entry of a
    thread (re-entering on the same thread counts once). Measuring costs two readings of the
    monotonic clock per entry: no lock, no allocation, no system call. */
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
    };

    CoreLock() = default;

    CoreLock (const CoreLock&) = delete;
    CoreLock& operator= (const CoreLock&) = delete;

    void enter (Side side) noexcept;
    void exit (Side side) noexcept;

    /** The critical section itself, for code that has its own scoped lock (unmeasured). */
    juce::CriticalSection& getCriticalSection() noexcept { return section; }
    operator juce::CriticalSection&() noexcept { return section; }

    /** True while the audio thread waits for the lock: a long series of short holds lets it in. */
    bool isAudioWaiting() const noexcept { return audioWaiting.load (std::memory_order_acquire) > 0; }

    Figures getFigures (Side side) const noexcept;
    void resetFigures() noexcept;

    /** Holds the lock for its lifetime. */
    class Scoped
    {
    public:
        Scoped (CoreLock& lockToUse, Side sideToUse) noexcept : lock (lockToUse), side (sideToUse) { lock.enter (side); }
        ~Scoped() { lock.exit (side); }
        Scoped (const Scoped&) = delete;
        Scoped& operator= (const Scoped&) = delete;

    private:
        CoreLock& lock;
        const Side side;
    };

private:
    static void raiseTo (std::atomic<std::int64_t>& longest, std::int64_t value) noexcept;

    juce::CriticalSection section;
    std::array<std::atomic<std::int64_t>, 2> longestWaitTicks {};
    std::array<std::atomic<std::int64_t>, 2> longestHoldTicks {};
    std::array<std::atomic<std::uint64_t>, 2> entries {};
    std::atomic<int> audioWaiting { 0 };
};
