#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The framework's icons, SVG text embedded in the library and drawn in black, so each user
    recolours them with juce::Drawable::replaceColour. Each call makes a fresh drawable. */
namespace GuiIcons
{
std::unique_ptr<juce::Drawable> pin();            // 384 x 512 push pin
std::unique_ptr<juce::Drawable> heart();          // 512 x 512 heart
std::unique_ptr<juce::Drawable> folder();         // 32 x 32 open folder with rays
std::unique_ptr<juce::Drawable> document();       // 32 x 32 asterisk
std::unique_ptr<juce::Drawable> comboArrow();     // 320 x 512 rounded down triangle
std::unique_ptr<juce::Drawable> goUp();           // 32 x 32 up triangle
std::unique_ptr<juce::Drawable> cross();          // 320 x 512 X
std::unique_ptr<juce::Drawable> dial();           // 576 x 512 dial
std::unique_ptr<juce::Drawable> midi();           // 32 x 32 MIDI socket
std::unique_ptr<juce::Drawable> caretDown();      // 320 x 512
std::unique_ptr<juce::Drawable> caretUp();        // 320 x 512
std::unique_ptr<juce::Drawable> checkBoxTick();   // 512 x 512 check mark
} // namespace GuiIcons
