// JUCE's X headers, which this file alone sees: their macros (None, Bool, Status, ...) clash with
// names elsewhere, so it is compiled on its own.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "gui/WindowResizeSettler.h"

#include "gui/QueuedEventsHandOver.h"

namespace
{
#if JUCE_LINUX
::Display* juceDisplay()
{
    auto* system = juce::XWindowSystem::getInstanceWithoutCreating();
    return system != nullptr ? system->getDisplay() : nullptr;
}

/** A round trip: whether the server has the peer's window at the size JUCE asked for. Xlib takes
    every event the server sent before its answer into its queue on the way. */
bool serverHasTheSizeAsked (::Display* display, juce::ComponentPeer& peer)
{
    ::Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    if (juce::X11Symbols::getInstance()->xGetGeometry (display, (::Drawable) peer.getNativeHandle(), &root, &x, &y, &width,
                                                       &height, &border, &depth)
        == 0)
        return false;
    const auto asked = (peer.getBounds().toDouble() * peer.getPlatformScaleFactor()).toNearestInt();
    return (int) width == asked.getWidth() && (int) height == asked.getHeight();
}

#endif
} // namespace

WindowResizeSettler::~WindowResizeSettler()
{
    stopTimer();
}

void WindowResizeSettler::follow (juce::Component& component)
{
#if JUCE_LINUX
    auto* top = component.getTopLevelComponent();
    if (top == nullptr || top->getPeer() == nullptr || juceDisplay() == nullptr)
        return;
    window = top;
    ticksLeft = maximumTicks;
    startTimer (tickMilliseconds);
#else
    juce::ignoreUnused (component);
#endif
}

void WindowResizeSettler::timerCallback()
{
#if JUCE_LINUX
    auto* display = juceDisplay();
    auto* peer = window != nullptr ? window->getPeer() : nullptr;
    if (display == nullptr || peer == nullptr)
    {
        stopTimer();
        return;
    }
    if (serverHasTheSizeAsked (display, *peer) || --ticksLeft <= 0)
        stopTimer();
    // Last: what JUCE does with the events may delete this.
    QueuedEventsHandOver::handOver();
#else
    stopTimer();
#endif
}
