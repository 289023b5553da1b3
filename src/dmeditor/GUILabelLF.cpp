/*
 * Gives labels the embedded classic typeface at each label's full height.
 */
#include "dmeditor/GUILabelLF.h"

#include "gui/GuiFonts.h"

juce::Font GUILabelLF::getLabelFont (juce::Label& label)
{
    return juce::Font (GuiFonts::get().classicTypeface).withHeight ((float) label.getHeight());
}
