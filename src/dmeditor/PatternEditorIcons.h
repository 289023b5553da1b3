#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/** The step grid's articulation icons: embedded SVG documents (view box 448 x 512) drawn in
    black, recoloured by the grid. Each call makes a fresh drawable. */
namespace PatternEditorIcons
{
/** 0 flam, 1 sub step 2, 2 sub step 3, 3 sub step 4; null for any other number. */
std::unique_ptr<juce::Drawable> articulation (int index);
} // namespace PatternEditorIcons
