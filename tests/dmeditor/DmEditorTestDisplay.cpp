#include "support/VirtualDisplay.h"

// The editor's tests show alerts and menus: this process gets a virtual X server of its own
// before JUCE starts.
[[maybe_unused]] static const bool displayStarted = TestSupport::startVirtualDisplayForThisProcess();
