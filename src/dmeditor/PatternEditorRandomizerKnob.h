#pragma once

#include "dmeditor/GUILabelLF.h"
#include "skin/ImgKnob.h"

class PatternEditorComp;

/** One density knob of the randomizer with its track caption inside the ring: the pattern editor
    owns 18 of them (the 17 instruments and global accent), the drum-machine editor places them in
    the skin's "Randomize Amounts Placeholder". The knob is bound to its track's Random Amount
    parameter like any skin knob; hovering it highlights the track's row in the pattern editor. */
class PatternEditorRandomizerKnob : public juce::Component
{
public:
    /** The rotary control itself: a skin knob without a film strip, drawn as a ring and a pointer. */
    class Knob : public ImgKnob
    {
    public:
        Knob();
        void paint (juce::Graphics& g) override;
    };

    PatternEditorRandomizerKnob();
    ~PatternEditorRandomizerKnob() override;

    void resized() override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;

    GUILabelLF labelLookAndFeel;
    PatternEditorComp* owner = nullptr;
    int track = -1;
    Knob knob;
    juce::Label label;

private:
    void highlightOwnerRow (int row);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternEditorRandomizerKnob)
};
