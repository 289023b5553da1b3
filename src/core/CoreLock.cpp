/*
 * Wraps a critical section so that a thread already holding it only counts depth, and records per
 * side the longest wait, longest hold, outermost entries and the other side's entries during the
 * longest wait. enter tests the owner first, then takes the section, stores owner, depth, start
 * time and site; exit releases only when depth falls back to zero, timing the hold. getFigures
 * turns the nanosecond figures into milliseconds, and resetFigures zeroes both sides.
 */
#include "core/CoreLock.h"

#include <chrono>

namespace
{
// Nanoseconds: JUCE's high-resolution ticks are microseconds on Linux, too coarse for holds of a
// few stores.
std::int64_t now() noexcept
{
    return std::chrono::duration_cast<std::chrono::nanoseconds> (std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

void CoreLock::enter (Side side, const char* site) noexcept
{
    const auto self = juce::Thread::getCurrentThreadId();
    // owner equals this thread only if this thread stored it, so a relaxed load is enough.
    if (owner.load (std::memory_order_relaxed) == self)
    {
        ++depth;
        return;
    }

    const auto other = (size_t) (side == audioSide ? messageSide : audioSide);
    // The other side's count before waiting; subtracted after entry, it gives how many holds it
    // made meanwhile.
    const auto otherEntriesBefore = entries[other].load (std::memory_order_relaxed);
    const auto asked = now();
    if (side == audioSide)
    {
        // Counted around the wait so that isAudioWaiting lets message-side work yield.
        audioWaiting.fetch_add (1, std::memory_order_acq_rel);
        section.enter();
        audioWaiting.fetch_sub (1, std::memory_order_acq_rel);
    }
    else
    {
        section.enter();
    }
    owner.store (self, std::memory_order_relaxed);
    depth = 1;
    holdStart = now();
    holdSite = site;
    if (raiseTo (longestWaitTicks[(size_t) side], holdStart - asked))
        otherEntriesDuringLongestWait[(size_t) side].store (entries[other].load (std::memory_order_relaxed) - otherEntriesBefore,
                                                            std::memory_order_relaxed);
    // Counted only at the outermost entry; re-entries return early above.
    entries[(size_t) side].fetch_add (1, std::memory_order_relaxed);
}

void CoreLock::exit (Side side) noexcept
{
    if (--depth > 0)
        return;
    if (raiseTo (longestHoldTicks[(size_t) side], now() - holdStart))
        longestHoldSites[(size_t) side].store (holdSite, std::memory_order_relaxed);
    // Cleared before the section is released, so a new holder never finds a stale owner.
    owner.store (nullptr, std::memory_order_relaxed);
    section.exit();
}

CoreLock::Figures CoreLock::getFigures (Side side) const noexcept
{
    // Nanoseconds per millisecond: 2,500,000 ticks give 2.5 ms.
    constexpr double ticksPerMs = 1.0e6;
    Figures figures;
    figures.longestWaitMs = (double) longestWaitTicks[(size_t) side].load() / ticksPerMs;
    figures.longestHoldMs = (double) longestHoldTicks[(size_t) side].load() / ticksPerMs;
    figures.entries = entries[(size_t) side].load();
    figures.otherEntriesDuringLongestWait = otherEntriesDuringLongestWait[(size_t) side].load();
    if (const auto* site = longestHoldSites[(size_t) side].load (std::memory_order_relaxed))
        figures.longestHoldSite = site;
    return figures;
}

void CoreLock::resetFigures() noexcept
{
    for (size_t side = 0; side < 2; ++side)
    {
        longestWaitTicks[side].store (0);
        longestHoldTicks[side].store (0);
        entries[side].store (0);
        longestHoldSites[side].store (nullptr);
        otherEntriesDuringLongestWait[side].store (0);
    }
}

bool CoreLock::raiseTo (std::atomic<std::int64_t>& longest, std::int64_t value) noexcept
{
    auto current = longest.load (std::memory_order_relaxed);
    // Ties count too, so that the site of the longest hold is known even when every hold was
    // shorter than the clock's resolution.
    while (value >= current)
        if (longest.compare_exchange_weak (current, value, std::memory_order_relaxed))
            return true;
    // A shorter value leaves the record and its site unchanged.
    return false;
}
