#include "core/CoreLock.h"

namespace
{
// Per thread: how deep it is inside the lock and when its outermost hold began. Plain
// thread-locals need no construction, so the audio thread touches nothing but its own storage.
thread_local int depth = 0;
thread_local std::int64_t holdStart = 0;
} // namespace

void CoreLock::enter (Side side) noexcept
{
    if (depth++ > 0)
    {
        section.enter();
        return;
    }

    const auto asked = juce::Time::getHighResolutionTicks();
    if (side == audioSide)
    {
        audioWaiting.fetch_add (1, std::memory_order_acq_rel);
        section.enter();
        audioWaiting.fetch_sub (1, std::memory_order_acq_rel);
    }
    else
    {
        section.enter();
    }
    holdStart = juce::Time::getHighResolutionTicks();
    raiseTo (longestWaitTicks[(size_t) side], holdStart - asked);
    entries[(size_t) side].fetch_add (1, std::memory_order_relaxed);
}

void CoreLock::exit (Side side) noexcept
{
    if (--depth == 0)
        raiseTo (longestHoldTicks[(size_t) side], juce::Time::getHighResolutionTicks() - holdStart);
    section.exit();
}

CoreLock::Figures CoreLock::getFigures (Side side) const noexcept
{
    const auto ticksPerMs = (double) juce::Time::getHighResolutionTicksPerSecond() / 1000.0;
    Figures figures;
    figures.longestWaitMs = (double) longestWaitTicks[(size_t) side].load() / ticksPerMs;
    figures.longestHoldMs = (double) longestHoldTicks[(size_t) side].load() / ticksPerMs;
    figures.entries = entries[(size_t) side].load();
    return figures;
}

void CoreLock::resetFigures() noexcept
{
    for (size_t side = 0; side < 2; ++side)
    {
        longestWaitTicks[side].store (0);
        longestHoldTicks[side].store (0);
        entries[side].store (0);
    }
}

void CoreLock::raiseTo (std::atomic<std::int64_t>& longest, std::int64_t value) noexcept
{
    auto current = longest.load (std::memory_order_relaxed);
    while (value > current && ! longest.compare_exchange_weak (current, value, std::memory_order_relaxed))
    {
    }
}
