#pragma once

#include "gui/DefaultLookAndFeel.h"

/** The look of the pattern area's small captions (density knobs, tap pads): the embedded classic
    face at the label's own height. */
class GUILabelLF : public DefaultLookAndFeel
{
public:
    juce::Font getLabelFont (juce::Label& label) override;
};
