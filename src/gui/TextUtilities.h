#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** The 16 bytes of a GUID text 8-4-4-4-12: the hexadecimal digits at their fixed places (the
    separators dropped by position, whatever they are), in text order; missing bytes are 0. */
std::array<juce::uint8, 16> parseUuid (const juce::String& text);

/** Gives the label the given width (0 = its current width) and the height of its wrapped
    text plus its border, keeping its position; nothing when that width is 0. */
void getLabelTextHeight (juce::Label& label, int width);
