// JUCE's X headers: their macros (None, Bool, Status, ...) clash with names elsewhere, so this file
// is compiled on its own.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "HostXEventQueue.h"

#include <juce_gui_basics/juce_gui_basics.h>
// After JUCE's module header, which it relies on.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace HostXEventQueue
{
bool deliverWaitingEvents()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    auto* display = system != nullptr ? system->getDisplay() : nullptr;
    if (display == nullptr)
        return false;
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        if (juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready) == 0)
            return false;
    }
    // JUCE's reader dispatches until the queue is empty.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
    return true;
}
} // namespace HostXEventQueue
