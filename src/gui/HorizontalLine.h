#pragma once

#include "gui/GlobalGuiTheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** A separator: a 1 px line at the top inset, between the left and right insets, in the
    scheme's line colour. */
class HorizontalLine : public juce::Component
{
public:
    HorizontalLine();
    void paint (juce::Graphics&) override;

    juce::BorderSize<int> insets;

private:
    juce::SharedResourcePointer<GlobalGuiTheme> theme;
};
