// The one place of the test support that sees JUCE's X connection: its headers (and their macros,
// which clash with JUCE's names) stay out of every other file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "support/XEventDelivery.h"

#include <juce_gui_basics/juce_gui_basics.h>
// After JUCE's module header, which it relies on.
#include <juce_events/native/juce_linux_EventLoopInternal.h>

namespace TestSupport
{
namespace
{
::Display* juceDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}
} // namespace

bool deliverQueuedXEvents()
{
    auto* display = juceDisplay();
    if (display == nullptr)
        return false;
    int queued = 0;
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        queued = juce::X11Symbols::getInstance()->xEventsQueued (display, QueuedAlready);
    }
    if (queued == 0)
        return false;
    // JUCE's own reader of the connection, as if the socket had turned readable: it dispatches
    // until the queue is empty.
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd (juce::X11Symbols::getInstance()->xConnectionNumber (display));
    return true;
}

void syncWithXServer()
{
    auto* display = juceDisplay();
    if (display == nullptr)
        return;
    {
        const juce::XWindowSystemUtilities::ScopedXLock lock;
        juce::X11Symbols::getInstance()->xSync (display, False);
    }
    deliverQueuedXEvents();
}

void resizeWindowLeavingItsEventsQueued (juce::ComponentPeer& peer, int width, int height)
{
    auto* display = juceDisplay();
    if (display == nullptr)
        return;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    auto* x = juce::X11Symbols::getInstance();
    x->xResizeWindow (display, (::Window) peer.getNativeHandle(), (unsigned int) width, (unsigned int) height);
    x->xSync (display, False);
}
} // namespace TestSupport
