#pragma once

#include <cstddef>

namespace TestSupport
{
/** Counts the calls of the global operator new (every form) made by one thread, and apart from
    them its calls of malloc, calloc and realloc (JUCE's heap blocks allocate that way). Linking
    this file replaces the global allocation functions of the test executable; they count only on
    a thread that has started counting, so other threads and the rest of the run are untouched.
    Under the address and thread sanitizers, which replace the C functions themselves, only
    operator new is counted.

    Typical use, on the thread under test (the audio thread of a render loop):
        const AllocationCounter::Scope counting;
        render();
        EXPECT_EQ (counting.getCount(), 0u); */
class AllocationCounter
{
public:
    /** This thread: starts counting from 0. */
    static void start() noexcept;
    /** This thread: stops counting; returns the count. */
    static std::size_t stop() noexcept;
    /** This thread's count of operator new so far. */
    static std::size_t getCount() noexcept;
    /** This thread's count of malloc, calloc and realloc so far. */
    static std::size_t getCAllocationCount() noexcept;
    static bool isCounting() noexcept;

    /** Counts this thread's allocations for its lifetime. */
    class Scope
    {
    public:
        Scope() noexcept { start(); }
        ~Scope() { stop(); }
        Scope (const Scope&) = delete;
        Scope& operator= (const Scope&) = delete;
        std::size_t getCount() const noexcept { return AllocationCounter::getCount(); }
        std::size_t getCAllocationCount() const noexcept { return AllocationCounter::getCAllocationCount(); }
    };
};
} // namespace TestSupport
