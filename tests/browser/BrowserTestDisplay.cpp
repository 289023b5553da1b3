#include "support/VirtualDisplay.h"

// The browser panes open desktop windows (prompts, menus, drags): this process gets a virtual X
// server of its own before JUCE starts.
[[maybe_unused]] static const bool displayStarted = TestSupport::startVirtualDisplayForThisProcess();
