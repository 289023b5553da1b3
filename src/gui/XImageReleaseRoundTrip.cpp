// JUCE's X headers, which this file alone sees: their macros (None, Bool, Status, ...) clash with
// names elsewhere, so it is compiled on its own.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1

#include "gui/XImageReleaseRoundTrip.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
#if JUCE_LINUX && JUCE_USE_XSHM
juce::X11Symbols::XShmDetach detachAtOnce = nullptr;

/** Takes the place of XShmDetach in JUCE's table. JUCE holds its display lock around the call. */
Bool detachOnceTheServerHasAttached (::Display* display, XShmSegmentInfo* segment)
{
    // Every request sent before, the attach of this very memory among them, has been carried out
    // when the round trip returns; only then may JUCE remove the memory.
    juce::X11Symbols::getInstance()->xSync (display, False);
    return detachAtOnce (display, segment);
}
#endif
} // namespace

void XImageReleaseRoundTrip::install()
{
#if JUCE_LINUX && JUCE_USE_XSHM
    // Without a display JUCE has let its table go: asking for it would make an empty one.
    if (juce::XWindowSystem::getInstance()->getDisplay() == nullptr)
        return;
    auto* symbols = juce::X11Symbols::getInstance();
    // JUCE reads the table under this lock when it lets go of an image.
    const juce::XWindowSystemUtilities::ScopedXLock lock;
    if (symbols->xShmDetach == &detachOnceTheServerHasAttached)
        return;
    detachAtOnce = symbols->xShmDetach;
    symbols->xShmDetach = &detachOnceTheServerHasAttached;
#endif
}
