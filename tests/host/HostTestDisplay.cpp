#include "support/VirtualDisplay.h"

// The Standalone's window is shown and clicked with a real pointer: this process gets a virtual X
// server of its own before JUCE starts.
[[maybe_unused]] static const bool displayStarted = TestSupport::startVirtualDisplayForThisProcess();
