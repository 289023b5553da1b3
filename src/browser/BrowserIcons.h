#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The content browser's icons: SVG text embedded in the library, drawn in black so that each
    user recolours them from black (or from the colour it applied last). Each call makes a fresh
    drawable; the comment gives the view box. */
namespace BrowserIcons
{
std::unique_ptr<juce::Drawable> angleDown();     // 320 x 512, expanded block
std::unique_ptr<juce::Drawable> angleRight();    // 256 x 512, collapsed block
std::unique_ptr<juce::Drawable> switchOn();      // 576 x 512, knob on the right
std::unique_ptr<juce::Drawable> switchOff();     // 576 x 512, knob on the left
std::unique_ptr<juce::Drawable> cross();         // 320 x 512
std::unique_ptr<juce::Drawable> factory();       // 512 x 512, factory building
std::unique_ptr<juce::Drawable> person();        // 448 x 512
std::unique_ptr<juce::Drawable> asterisk();      // 448 x 512, changed mark
std::unique_ptr<juce::Drawable> prohibition();   // 512 x 512, locked mark
std::unique_ptr<juce::Drawable> trash();         // 448 x 512
std::unique_ptr<juce::Drawable> check();         // 512 x 512
std::unique_ptr<juce::Drawable> pencil();        // 512 x 512
std::unique_ptr<juce::Drawable> grip();          // 128 x 512, vertical drag bar grip

/** The SVG text of each icon above, by the function's name, for tests and tools; empty for
    other names. */
juce::String getSvgText (const juce::String& iconName);
juce::StringArray getIconNames();
} // namespace BrowserIcons
