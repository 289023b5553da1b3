#pragma once

#include <dlfcn.h>
#include <pthread.h>

#include <cerrno>

namespace TestSupport
{
/** For its lifetime libjack can start no thread in this process (its message buffer, its client's
    listener, its process thread), as on a machine out of threads: libjack sets its threads' stack
    size itself, so ScopedThreadStartFailure does not reach them. Goes through libjack's own hook
    (jack_set_thread_creator); where libjack is not installed it does nothing and active is false.
    libjack's threads start again at the end. */
class ScopedJackThreadStartFailure
{
public:
    ScopedJackThreadStartFailure()
    {
        library = dlopen ("libjack.so.0", RTLD_LAZY);
        if (library != nullptr)
            setCreator = reinterpret_cast<SetCreator> (dlsym (library, "jack_set_thread_creator"));
        if (setCreator == nullptr)
            return;
        setCreator (refuse);
        active = true;
    }

    ~ScopedJackThreadStartFailure()
    {
        if (active)
            setCreator (pthread_create);
        if (library != nullptr)
            dlclose (library);
    }

    ScopedJackThreadStartFailure (const ScopedJackThreadStartFailure&) = delete;
    ScopedJackThreadStartFailure& operator= (const ScopedJackThreadStartFailure&) = delete;

    bool active = false;

private:
    using Creator = int (*) (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*);
    using SetCreator = void (*) (Creator);

    /** What pthread_create answers when the process may start no more threads. */
    static int refuse (pthread_t*, const pthread_attr_t*, void* (*) (void*), void*) { return EAGAIN; }

    void* library = nullptr;
    SetCreator setCreator = nullptr;
};
} // namespace TestSupport
