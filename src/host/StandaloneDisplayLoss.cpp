#include "host/StandaloneDisplayLoss.h"

#include <atomic>

namespace
{
using IOErrorHandler = int (*) (void*);

/** Xlib's handler is one for the process: what the installed handler calls. */
std::function<void()> whenLost;
IOErrorHandler replacedHandler = nullptr;

enum Keeping
{
    notYet,
    underWay,
    done
};
std::atomic<int> keeping { notYet };
std::atomic<void*> keepingThread { nullptr };

extern "C" int keepWhenConnectionBreaks (void* display)
{
    // Every connection that breaks reports it, and the thread that met the break first keeps the
    // state: another one waits for it (a little), so that Xlib does not end the process while the
    // state is being written; the thread that keeps it and meets a break again goes on at once.
    const auto thisThread = juce::Thread::getCurrentThreadId();
    int expected = notYet;
    if (keeping.compare_exchange_strong (expected, underWay))
    {
        keepingThread = thisThread;
        if (whenLost != nullptr)
            whenLost();
        keeping = done;
    }
    else if (keepingThread.load() != thisThread)
    {
        for (int waited = 0; keeping.load() == underWay && waited < 10000; waited += 10)
            juce::Thread::sleep (10);
    }
    return replacedHandler != nullptr ? replacedHandler (display) : 0;
}
} // namespace

StandaloneDisplayLoss::StandaloneDisplayLoss (std::function<void()> onLost)
{
    // The library JUCE loaded at run time: the Standalone links no X library.
    if (! xLibrary.open ("libX11.so.6"))
        return;
    setIOErrorHandler = reinterpret_cast<SetIOErrorHandler> (xLibrary.getFunction ("XSetIOErrorHandler"));
    if (setIOErrorHandler == nullptr)
        return;
    whenLost = std::move (onLost);
    keeping = notYet;
    replacedHandler = setIOErrorHandler (keepWhenConnectionBreaks);
    installed = true;
}

StandaloneDisplayLoss::~StandaloneDisplayLoss()
{
    if (! installed)
        return;
    setIOErrorHandler (replacedHandler);
    replacedHandler = nullptr;
    whenLost = nullptr;
}
