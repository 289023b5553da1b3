#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The drum-machine editor's own icons and the product's logo: SVG text embedded in the library,
    drawn in black (the icons are recoloured by their users). Each call makes a fresh drawable. */
namespace DrumMachineEditorIcons
{
std::unique_ptr<juce::Drawable> exchangeArrows(); // 512 x 512, two opposite horizontal arrows
std::unique_ptr<juce::Drawable> chevronLeft();    // 256 x 512
std::unique_ptr<juce::Drawable> chevronRight();   // 256 x 512
std::unique_ptr<juce::Drawable> productLogo();    // 640 x 160
/** The logo's document size in bytes. */
int productLogoSize();
} // namespace DrumMachineEditorIcons
