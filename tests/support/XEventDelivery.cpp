// The one place of the test support that sees JUCE's X connection: its headers (and their macros,
// which clash with JUCE's names) stay out of every other file.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "support/XEventDelivery.h"

#include "gui/QueuedEventsHandOver.h"
#include "support/MessagePump.h"
#include "support/XTestPointer.h"

#include <juce_gui_basics/juce_gui_basics.h>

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
    // The plug-in's own hand-over, which its windows make at each vertical blank.
    return QueuedEventsHandOver::handOver();
}

void leaveArrivedEventsQueued()
{
    auto* display = juceDisplay();
    if (display == nullptr)
        return;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    juce::X11Symbols::getInstance()->xSync (display, False);
}

void syncWithXServer()
{
    leaveArrivedEventsQueued();
    deliverQueuedXEvents();
}

void settlePointerAt (XTestPointer& pointer, int screenX, int screenY)
{
    pointer.moveTo (screenX, screenY);
    syncWithXServer();
    pumpMessages (300);
    syncWithXServer();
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
