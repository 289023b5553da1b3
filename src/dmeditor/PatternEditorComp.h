#pragma once

#include "dmeditor/PatternEditorRandomizerKnob.h"
#include "dmeditor/PatternEditorTapButton.h"
#include "dmeditor/Randomizer.h"
#include "parameters/Parameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

class DrumMachine;
class DrumMachineEditor;
class DrumMachineParameterManager;
class Pattern;

/** The step editor of the current pattern: track labels, the mute/solo grid, the step grid of the
    17 instrument tracks under the global-accent row, and a scroll bar for patterns longer than 16
    steps. It owns the randomizer with its 18 density knobs and the 18 tap pads, which the
    drum-machine editor places in the skin's placeholders.

    The drum-machine editor writes `pattern` (with the randomizer's), `tracksAreaHeight`,
    `playStep`, `font` and the two callbacks directly, then enables, repaints and relayouts it.
    Message thread. The grid's drawing and editing belong to the pattern-editing work. */
class PatternEditorComp : public juce::Component,
                          public juce::ScrollBar::Listener,
                          public Parameter::Listener
{
public:
    /** Looked up with findColour: the drum-machine editor sets them on its look-and-feel. */
    enum ColourIds
    {
        backgroundColourId = (int) 0xff00a000,
        lineColourId = (int) 0xff00a001,
        symbolColourId = (int) 0xff00a003,
        muteSoloOnColourId = (int) 0xff00a004,
        rowHighlightColourId = (int) 0xff00a005,
        labelColourId = (int) 0xff00a006,
        labelSelectedColourId = (int) 0xff00a007,
        labelHoverColourId = (int) 0xff00a008,
        labelSelectedHoverColourId = (int) 0xff00a009,
        labelTextColourId = (int) 0xff00a00a,
        labelSelectedTextColourId = (int) 0xff00a00b,
        accentTrackStepColourId = (int) 0xff00a00c,
        stepColourId = (int) 0xff00a00d,
        accentedStepColourId = (int) 0xff00a00e,
        cursorColourId = (int) 0xff00a00f,
        scrollBarOutlineColourId = (int) 0xff00a010,
        scrollBarThumbColourId = (int) 0xff00a011,
        playStepColourId = (int) 0xff00a012,
    };

    static constexpr int numTracks = 18;

    explicit PatternEditorComp (DrumMachineEditor& owner);
    ~PatternEditorComp() override;

    /** Sizes the grids and the scroll bar for the current pattern's length. */
    void updateGridLayout();
    /** Bass drum on top (false) or at the bottom (true). */
    void setTracksOrder (bool reversed);
    /** Whether a track (0..16 instruments, 17 the global-accent track) is selected. */
    bool hasTrackSelection() const noexcept { return ! trackSelection.isEmpty(); }

    void paint (juce::Graphics& g) override;
    void scrollBarMoved (juce::ScrollBar*, double) override {}
    void parameterChanged (Parameter*) override {}

    std::function<void()> onTrackSelectionChanged;
    std::function<void()> onRandomized;

    DrumMachineEditor* editor;
    DrumMachine* plugin;
    DrumMachineParameterManager* parameterManager;
    Randomizer randomizer;
    /** The current pattern (in the plug-in's bank); null when none. */
    Pattern* pattern = nullptr;
    juce::Font font;
    bool tracksOrderReversed = false;
    float tracksAreaHeight = 0.0f;
    int playStep = -1;
    /** How often the grid layout was recomputed (the editor's tests read it). */
    int layoutCount = 0;
    juce::SparseSet<int> trackSelection;

    std::array<PatternEditorRandomizerKnob, numTracks> randomizerKnobs;
    std::array<PatternEditorTapButton, numTracks> tapButtons;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternEditorComp)
};
