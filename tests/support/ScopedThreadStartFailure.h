#pragma once

#include <pthread.h>

#include <cstddef>

namespace TestSupport
{
/** For its lifetime no thread without a stack size of its own can start in this process, as in a
    host that has run out of threads: the default stack size becomes larger than any address space,
    so creating the thread fails for want of memory. The previous default comes back at the end. */
class ScopedThreadStartFailure
{
public:
    ScopedThreadStartFailure()
    {
        saved = pthread_getattr_default_np (&previous) == 0;
        if (! saved)
            return;

        pthread_attr_t huge;
        if (pthread_attr_init (&huge) != 0)
            return;
        constexpr std::size_t moreThanAnyAddressSpace = (std::size_t) 1 << 60;
        active = pthread_attr_setstacksize (&huge, moreThanAnyAddressSpace) == 0 && pthread_setattr_default_np (&huge) == 0;
        pthread_attr_destroy (&huge);
    }

    ~ScopedThreadStartFailure()
    {
        if (! saved)
            return;
        pthread_setattr_default_np (&previous);
        pthread_attr_destroy (&previous);
    }

    ScopedThreadStartFailure (const ScopedThreadStartFailure&) = delete;
    ScopedThreadStartFailure& operator= (const ScopedThreadStartFailure&) = delete;

    bool active = false;

private:
    pthread_attr_t previous {};
    bool saved = false;
};
} // namespace TestSupport
