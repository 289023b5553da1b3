#pragma once

#include <array>
#include <atomic>
#include <cstddef>

class Parameter;

/** A bounded queue of parameters whose change is still to be handed on: any thread adds without a
    lock or an allocation, and whoever holds the lock that guards the receiver takes them out, in
    the order they first came. Full, it refuses, and the writer hands its change on itself.

    A parameter waits once however often it changes meanwhile: the receiver reads its value when
    it is taken out, so the last value is the one handed on, and a queue as long as the parameters
    a host can set never fills. A parameter waits in one queue at most.

    Built for the values a host sets on the audio thread before a block: the block applies them
    under its own hold of the core lock instead of each taking the lock. */
class ParameterQueue
{
public:
    static constexpr std::size_t capacity = 1024;

    ParameterQueue() noexcept;

    ParameterQueue (const ParameterQueue&) = delete;
    ParameterQueue& operator= (const ParameterQueue&) = delete;

    /** Any thread, lock-free: true when the parameter waits (added now, or waiting already);
        false when the queue is full (nothing was added). */
    bool push (Parameter* parameter) noexcept;
    /** One reader at a time: the oldest parameter, or false when the queue is empty. From here a
        change of it waits again: its value is to be read after this. */
    bool pop (Parameter*& parameter) noexcept;

private:
    // Each cell's sequence tells whose turn it is: equal to a writer's ticket when it may write,
    // one above it once written, a whole lap above it once read (Vyukov's bounded queue).
    struct Cell
    {
        std::atomic<std::size_t> sequence { 0 };
        Parameter* parameter = nullptr;
    };

    static_assert ((capacity & (capacity - 1)) == 0, "the capacity is a power of two");

    std::array<Cell, capacity> cells;
    std::atomic<std::size_t> writeTicket { 0 };
    std::size_t readTicket = 0;
};
