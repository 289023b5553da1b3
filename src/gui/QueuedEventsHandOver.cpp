// JUCE's X headers: their macros (None, Bool, Status, ...) clash with names elsewhere, so this file
// is compiled on its own.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "gui/QueuedEventsHandOver.h"

#if JUCE_LINUX
// After JUCE's module header, which it relies on.
#include <juce_events/native/juce_linux_EventLoopInternal.h>
#endif

namespace
{
#if JUCE_LINUX
::Display* juceDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}
#endif
} // namespace

QueuedEventsHandOver::QueuedEventsHandOver (juce::Component& component)
    : attachment (&component,
                  [this]
                  {
                      // The hand-over waits for the message loop: what JUCE does with the events
                      // may close the very window whose vertical blank is being dispatched.
                      if (eventsWait())
                          triggerAsyncUpdate();
                  })
{
}

QueuedEventsHandOver::~QueuedEventsHandOver()
{
    cancelPendingUpdate();
}

bool QueuedEventsHandOver::eventsWait()
{
#if JUCE_LINUX
    auto* display = juceDisplay();
    if (display == nullptr)
        return false;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    return juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) > 0;
#else
    return false;
#endif
}

bool QueuedEventsHandOver::handOver()
{
#if JUCE_LINUX
    if (! eventsWait())
        return false;
    // JUCE's reader dispatches until the queue is empty.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (
        juce::X11Symbols::getInstance()->xConnectionNumber (juceDisplay()));
    return true;
#else
    return false;
#endif
}

void QueuedEventsHandOver::handleAsyncUpdate()
{
    handOver();
}
