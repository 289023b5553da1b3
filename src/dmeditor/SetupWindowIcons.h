#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The glyphs of the drum machine's setup windows: SVG text embedded in the library, drawn in
    black so that an Icon recolours them. Each call makes a fresh drawable. */
namespace SetupWindowIcons
{
std::unique_ptr<juce::Drawable> routingSwitch(); // 640 x 512, a bent line with a separate bar at the upper right
std::unique_ptr<juce::Drawable> importArrow();   // 448 x 512, an arrow pointing right
std::unique_ptr<juce::Drawable> importDocument(); // 384 x 512, a page with a folded corner
} // namespace SetupWindowIcons
