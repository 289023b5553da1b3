#pragma once

#include "dmeditor/GUILabelLF.h"
#include "engine/InstrumentType.h"

#include <functional>

class PatternEditorComp;

/** One tap pad of the pattern editor's tap mode, with its track caption: the upper zone taps an
    accented step, the lower zone a normal one. The pattern editor owns 18 of them and installs
    the tap callbacks; the drum-machine editor places them in the skin's "Tap Buttons
    Placeholder". A tap is handed on at once and forgotten: the engine plays and records it when
    the sequencer takes taps. */
class PatternEditorTapButton : public juce::Component
{
public:
    PatternEditorTapButton();
    ~PatternEditorTapButton() override;

    void resized() override;
    void paint (juce::Graphics& g) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void lookAndFeelChanged() override;

    std::function<void (TAMBOREL::InstrumentType)> onNormalTap, onAccentedTap;
    GUILabelLF labelLookAndFeel;
    PatternEditorComp* owner = nullptr;
    juce::Label label;
    int track = -1;

    /** The pad above the label, its two zones and their indicators. */
    juce::Rectangle<int> area, upperZone, lowerZone, upperIndicator, lowerIndicator;
    /** The last mouse position over the pad; (-1, -1) when none. */
    juce::Point<int> mousePosition { -1, -1 };
    bool upperPressed = false, lowerPressed = false;

private:
    void highlightOwnerRow (int row);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternEditorTapButton)
};
