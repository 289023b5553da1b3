#pragma once

#include "dmeditor/PatternEditorRandomizerKnob.h"
#include "dmeditor/PatternEditorTapButton.h"
#include "dmeditor/Randomizer.h"
#include "engine/Track.h"
#include "parameters/Parameter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <memory>

class DrumMachine;
class DrumMachineEditor;
class DrumMachineParameterManager;
class Pattern;

/** The step editor of the current pattern: track labels, the mute/solo grid, the step grid of the
    17 instrument tracks under the global-accent row, and a scroll bar for patterns longer than 16
    steps. It follows the pattern parameters and writes them into the pattern, runs the track and
    pattern commands and keeps the track selection. It owns the randomizer with its 18 density
    knobs and the 18 tap pads, which the drum-machine editor places in the skin's placeholders.

    The drum-machine editor writes `pattern` (with the randomizer's), `tracksAreaHeight`,
    `playStep`, `font` and the two callbacks directly, then enables, repaints and relayouts it.

    Message thread. The audio thread plays the same pattern: every word written into it is one
    atomic exchange.

    Files: PatternEditorComp.cpp (construction, layout, scrolling, painting, selection),
    PatternEditorCommands.cpp (parameter reactions, track and pattern commands, clipboard),
    PatternEditorSteps.cpp (the step grid and the global-accent row),
    PatternEditorLabels.cpp (track labels and the mute/solo grid). */
class PatternEditorComp : public juce::Component,
                          public juce::ScrollBar::Listener,
                          public Parameter::Listener
{
public:
    /** Looked up with findColour: the drum-machine editor sets them on its look-and-feel (the two
        scroll-bar ids are set here, on the scroll bar's look-and-feel). */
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
    /** Rows of the instrument grid (the global-accent row is above it). */
    static constexpr int numRows = 17;
    static constexpr int globalAccentTrack = 17;
    static constexpr int visibleSteps = 16;

    /** Draws only the thumb of the scroll bar, outlined at the editor's margin. */
    class ScrollBarLF : public juce::LookAndFeel_V2
    {
    public:
        explicit ScrollBarLF (PatternEditorComp& editorComp) : owner (&editorComp) {}
        void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height, bool vertical,
                            int thumbStart, int thumbSize, bool mouseOver, bool mouseDown) override;
        int getScrollbarButtonSize (juce::ScrollBar&) override { return 12; }

        PatternEditorComp* owner;
    };

    /** The step grid of the 17 instrument tracks: a brush sets and clears steps, Ctrl toggles
        accents, the right button cycles articulations, Shift picks the brush up from a step, and
        a drag paints the pressed track. */
    class Tracks : public juce::Component
    {
    public:
        explicit Tracks (PatternEditorComp& editorComp);

        /** Recomputes the brush from the velocity and articulation modes. */
        void updateBrush();
        /** Stores the pending word into the pressed track's visible columns from the last painted
            column to the one under the mouse. */
        void paintStepRange();

        /** The column under x (truncated), -1 while the grid has no width. */
        int columnAt (float x) const noexcept;
        /** The track of the row under y; -1 above or below the rows (or without height). */
        int trackAt (float y) const noexcept;

        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void lookAndFeelChanged() override;
        /** The colours come from the look-and-feel of whatever encloses the grid. */
        void parentHierarchyChanged() override { lookAndFeelChanged(); }
        void paint (juce::Graphics&) override;

        PatternEditorComp* owner;
        float stepWidth = 0.0f, rowHeight = 0.0f;
        int hoverColumn = -1, hoverTrack = -1;
        int pressTrack = -1, lastColumn = -1;
        std::atomic<int> pendingWord { 0 };
        std::atomic<int> brush { 3 };
        int velocityMode = 1;
        int articulationMode = 0;
        bool painting = false;
        std::array<int, numRows> rowTracks {};
        /** Flam, sub step 2, sub step 3, sub step 4; drawn in black, recoloured to the symbol colour. */
        std::array<std::unique_ptr<juce::Drawable>, 4> icons;

    private:
        juce::Colour iconColour { juce::Colours::black };
    };

    /** The global-accent row above the grid: a press sets or clears a step, a drag copies that. */
    class GlobalAccentTrack : public juce::Component
    {
    public:
        explicit GlobalAccentTrack (PatternEditorComp& editorComp) : owner (&editorComp) {}

        void paintStepRange();
        int columnAt (float x) const noexcept;

        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        PatternEditorComp* owner;
        float stepWidth = 0.0f;
        int hoverColumn = -1, lastColumn = -1;
        int pendingValue = 0;
    };

    /** The names of the 17 instrument tracks; clicks select tracks. */
    class TracksLabels : public juce::Component
    {
    public:
        explicit TracksLabels (PatternEditorComp& editorComp) : owner (&editorComp) {}

        int trackAt (float y) const noexcept;

        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;

        PatternEditorComp* owner;
        float rowHeight = 0.0f;
        int hoveredTrack = -1;
        std::array<int, numRows> rowTracks {};
    };

    /** The label of the global-accent row; a click selects track 17. */
    class GlobalAccentLabel : public juce::Component
    {
    public:
        explicit GlobalAccentLabel (PatternEditorComp& editorComp) : owner (&editorComp) {}

        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        PatternEditorComp* owner;
    };

    /** Mute ("M") and solo ("S") of every instrument: clicks toggle them, a drag copies the
        pressed cell's new state along the column. */
    class MuteAndSoloGrid : public juce::Component,
                            public Parameter::Listener
    {
    public:
        MuteAndSoloGrid (PatternEditorComp& editorComp, DrumMachineParameterManager& manager);
        ~MuteAndSoloGrid() override;

        /** The cell under a point: column (0 mute, 1 solo) and row, or -1 while nothing has size. */
        juce::Point<int> cellAt (juce::Point<float> position) const noexcept;
        /** The Mute (column 0) or Solo (column 1) parameter of the row's track; null outside. */
        Parameter* parameterAt (juce::Point<int> cell) const;

        void mouseMove (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;
        void parameterChanged (Parameter*) override { repaint(); }

        PatternEditorComp* owner;
        DrumMachineParameterManager* parameterManager;
        float cellWidth = 0.0f, rowHeight = 0.0f;
        juce::Point<int> hoverCell { -1, -1 }, pressCell { -1, -1 };
        bool dragValue = false;
        std::array<int, numRows> rowTracks {};

    private:
        juce::Array<Parameter*> registered;
    };

    explicit PatternEditorComp (DrumMachineEditor& drumMachineEditor);
    ~PatternEditorComp() override;

    /** Sizes the grids and the scroll bar for the current pattern's length. */
    void updateGridLayout();
    /** Bass drum on top (false) or at the bottom (true). */
    void setTracksOrder (bool reversed);
    /** Toggles a track (0..16 instruments, 17 the global-accent track); exclusive first clears the
        others, unless the track is the only one selected. */
    void selectTrack (int track, bool exclusive);
    /** Whether a track is selected. */
    bool hasTrackSelection() const noexcept { return ! trackSelection.isEmpty(); }
    /** Pastes the copied tracks into the selected ones, in ascending order. */
    void pasteTracks();
    /** Rotates every track (the global-accent track too) by n steps. */
    void shiftPattern (int steps);

    /** The pattern's length, 16 without a pattern. */
    int getLength() const noexcept;
    /** The font of the track names: `font` at `fontHeight`, narrowed alike for every name when
        the widest would not fit whole in the label column. */
    juce::Font getTrackNameFont() const;
    /** The width the label column leaves a track name (the label less its side insets). */
    float getTrackNameWidth() const noexcept;
    /** Steps between beat lines (0: none) and between bar lines, from the pattern's rate and
        modifier (4 and 16 without a pattern). */
    std::pair<int, int> getBeatAndBar() const noexcept;

    void resized() override;
    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void lookAndFeelChanged() override;
    /** The scroll bar's colours come from the look-and-feel of whatever encloses the editor. */
    void parentHierarchyChanged() override { lookAndFeelChanged(); }
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void scrollBarMoved (juce::ScrollBar*, double newRangeStart) override;
    void parameterChanged (Parameter*) override;

    /** The pattern fields (parameters 373-383) the drum-machine editor has just copied from the
        pattern into their parameters: a notification that still carries a copied value is the
        copy's own echo and writes nothing into the pattern. Without this, a copy taken before a
        host's state restore (which can run on another thread) would be written, when its
        notification arrives, over the restored pattern. */
    void fieldCopiedFromPattern (int index, int value) noexcept;

    static constexpr int firstPatternField = 373, lastPatternField = 383;

    std::function<void()> onTrackSelectionChanged;
    std::function<void()> onRandomized;

    ScrollBarLF scrollBarLookAndFeel { *this };
    DrumMachineEditor* editor;
    DrumMachine* plugin;
    DrumMachineParameterManager* parameterManager;
    Randomizer randomizer;
    /** The current pattern (in the plug-in's bank); null when none. */
    Pattern* pattern = nullptr;
    juce::Font font;

    juce::Viewport tracksViewport, accentViewport;
    GlobalAccentLabel accentLabel { *this };
    GlobalAccentTrack accentTrack { *this };
    TracksLabels tracksLabels { *this };
    Tracks tracks { *this };
    MuteAndSoloGrid muteSoloGrid;
    juce::ScrollBar scrollBar { false };

    bool tracksOrderReversed = false;
    juce::Rectangle<float> accentLabelArea, labelsArea, accentArea, tracksArea, muteSoloArea;
    float tracksAreaHeight = 0.0f;
    float margin = 0.0f, beatLineWidth = 0.0f, barLineWidth = 0.0f, rowHeight = 0.0f, stepWidth = 0.0f;
    int playStep = -1;
    float fontHeight = 0.0f;
    juce::SparseSet<int> trackSelection;
    int highlightedRow = -1;
    std::array<Track, numTracks> clipboardTracks;
    int clipboardCount = 0;

    /** How often the grid layout was recomputed (the editor's tests read it). */
    int layoutCount = 0;

    std::array<PatternEditorRandomizerKnob, numTracks> randomizerKnobs;
    std::array<PatternEditorTapButton, numTracks> tapButtons;

private:
    void copyTracks();
    void copyPatternToClipboard();
    void pastePatternFromClipboard();

    /** Whether the field's value is the one last agreed with the pattern (copied from it or
        written into it); otherwise it becomes that value. */
    bool agreesWithPattern (int index, int value) noexcept;

    juce::Array<Parameter*> registeredParameters;
    // No value agrees before the first copy: every field's first change is written.
    std::array<int, lastPatternField - firstPatternField + 1> agreedFieldValues { [] {
        std::array<int, lastPatternField - firstPatternField + 1> values {};
        values.fill (std::numeric_limits<int>::min());
        return values;
    }() };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternEditorComp)
};
