#include "support/VirtualDisplay.h"

// The GUI tests open desktop windows (call-outs, focus, windows on screen): this process gets a
// virtual X server of its own before JUCE starts.
[[maybe_unused]] static const bool displayStarted = TestSupport::startVirtualDisplayForThisProcess();
