#pragma once

#include "dmeditor/GUILabelLF.h"
#include "skin/ImgKnob.h"

class PatternEditorComp;

/** One density knob of the randomizer with its track caption: the pattern editor owns 18 of
    them (global accent and the 17 instruments), the drum-machine editor places them in the
    skin's "Randomize Amounts Placeholder". The knob is bound to its track's Random Amount
    parameter like any skin knob. */
class PatternEditorRandomizerKnob : public juce::Component
{
public:
    /** The rotary control itself: a skin knob without a film strip. */
    class Knob : public ImgKnob
    {
    public:
        Knob();
        void paint (juce::Graphics& g) override;
    };

    PatternEditorRandomizerKnob();
    ~PatternEditorRandomizerKnob() override;

    void resized() override;

    GUILabelLF labelLookAndFeel;
    PatternEditorComp* owner = nullptr;
    int track = -1;
    Knob knob;
    juce::Label label;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternEditorRandomizerKnob)
};
