#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A label that wraps its text over as many lines as it needs and sizes its own height to fit:
    alert messages, the parameter popup, the value tooltip and detail panes use it. */
class MultiLineText : public juce::Label
{
public:
    explicit MultiLineText (const juce::String& name = {});

    /** A setting its users keep (the alert sets 10, popups 2); changing it fits the height again. */
    void setLineSetting (int value);
    int getLineSetting() const noexcept { return lineSetting; }

    void lookAndFeelChanged() override;
    void paint (juce::Graphics&) override;
    void textWasChanged() override;

private:
    int lineSetting = 1;
};
