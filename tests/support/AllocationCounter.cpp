/*
 * Replaces the global operator new and delete and, outside the sanitizers, malloc, calloc and
 * realloc, and counts their calls on a thread only while that thread's thread-local flag is up.
 * start zeroes both counts before raising the flag, and stop lowers it and returns the operator
 * new count. operator new takes its storage straight from __libc_malloc, so one new never also
 * raises the C allocation count. Every delete form hands its block back to std::free, which
 * releases both malloc and posix_memalign blocks.
 */
#include "support/AllocationCounter.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)
    // With no sanitizer, the C functions are replaced below, and every allocation ends at the libc
    // entry points declared here.
    #define TAMBOREL_COUNTS_C_ALLOCATIONS 1
extern "C"
{
// glibc's own names of its allocator, to which the replaced C functions below hand every call.
void* __libc_malloc (std::size_t size);
void* __libc_calloc (std::size_t count, std::size_t size);
void* __libc_realloc (void* pointer, std::size_t size);
}
#else
    #define TAMBOREL_COUNTS_C_ALLOCATIONS 0
#endif

namespace
{
/** operator new's storage, uncounted as a C allocation. */
void* allocateRaw (std::size_t size) noexcept
{
   #if TAMBOREL_COUNTS_C_ALLOCATIONS
    return __libc_malloc (size);
   #else
    return std::malloc (size);
   #endif
}

// Plain thread-locals: no constructor, so reading them never allocates or registers anything.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
thread_local std::size_t cAllocations = 0;

void* allocate (std::size_t size)
{
    if (counting)
        ++allocations;
    // operator new must return a distinct non-null pointer even for size 0, so a zero request is
    // made as a request for 1 byte.
    return allocateRaw (size == 0 ? 1 : size);
}

void* allocateAligned (std::size_t size, std::align_val_t alignment)
{
    if (counting)
        ++allocations;
    void* pointer = nullptr;
    // posix_memalign needs an alignment that is a power of two and a multiple of sizeof (void*),
    // so asking for 4 on a 64-bit build becomes 8. A zero size asks for one alignment's worth, so
    // a real block still comes back.
    const auto align = std::max ((std::size_t) alignment, sizeof (void*));
    // A failure returns null here: the throwing forms turn that into std::bad_alloc, and the
    // nothrow forms pass it on as it is.
    return posix_memalign (&pointer, align, size == 0 ? align : size) == 0 ? pointer : nullptr;
}
} // namespace

namespace TestSupport
{
void AllocationCounter::start() noexcept
{
    // Both counts are zeroed before the flag goes up, so nothing counted in an earlier window
    // shows in this one.
    allocations = 0;
    cAllocations = 0;
    counting = true;
}

std::size_t AllocationCounter::stop() noexcept
{
    // Only the flag drops. getCount and getCAllocationCount still read this window's totals until
    // the next start.
    counting = false;
    return allocations;
}

std::size_t AllocationCounter::getCount() noexcept { return allocations; }
std::size_t AllocationCounter::getCAllocationCount() noexcept { return cAllocations; }
bool AllocationCounter::isCounting() noexcept { return counting; }
} // namespace TestSupport

//==================================================================================================
// The C library's allocation functions, which JUCE's heap blocks call directly. The sanitizers
// replace them themselves (and must see every block), so there they stay as they are.

#if TAMBOREL_COUNTS_C_ALLOCATIONS
extern "C"
{
void* malloc (std::size_t size) noexcept
{
    if (counting)
        ++cAllocations;
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    if (counting)
        ++cAllocations;
    return __libc_calloc (count, size);
}

void* realloc (void* pointer, std::size_t size) noexcept
{
    // Every call counts once, whatever it does to the block.
    if (counting)
        ++cAllocations;
    return __libc_realloc (pointer, size);
}
}
#endif

//==================================================================================================
// The replaced global allocation functions.

void* operator new (std::size_t size)
{
    if (auto* pointer = allocate (size))
        return pointer;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size)
{
    if (auto* pointer = allocate (size))
        return pointer;
    throw std::bad_alloc();
}

void* operator new (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept { return allocate (size); }

void* operator new (std::size_t size, std::align_val_t alignment)
{
    if (auto* pointer = allocateAligned (size, alignment))
        return pointer;
    throw std::bad_alloc();
}

void* operator new[] (std::size_t size, std::align_val_t alignment)
{
    if (auto* pointer = allocateAligned (size, alignment))
        return pointer;
    throw std::bad_alloc();
}

void* operator new (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, alignment);
}

void* operator new[] (std::size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return allocateAligned (size, alignment);
}

// Deletes are never counted. Each sized, aligned or nothrow form ends in the same std::free,
// because every block came from malloc or posix_memalign.
void operator delete (void* pointer) noexcept { std::free (pointer); }
void operator delete[] (void* pointer) noexcept { std::free (pointer); }
void operator delete (void* pointer, std::size_t) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, std::size_t) noexcept { std::free (pointer); }
void operator delete (void* pointer, const std::nothrow_t&) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, const std::nothrow_t&) noexcept { std::free (pointer); }
void operator delete (void* pointer, std::align_val_t) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, std::align_val_t) noexcept { std::free (pointer); }
void operator delete (void* pointer, std::size_t, std::align_val_t) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, std::size_t, std::align_val_t) noexcept { std::free (pointer); }
void operator delete (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { std::free (pointer); }
void operator delete[] (void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { std::free (pointer); }
