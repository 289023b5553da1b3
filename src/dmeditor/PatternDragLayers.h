#pragma once

#include "dmeditor/DrumMachineEditor.h"

/** The drop target over the pattern selector: pattern files or items of the pattern browser
    dropped on one of the 12 pattern cells (4 columns, 3 rows) of the shown bank load into
    consecutive slots from there. The drum-machine editor moves the 24 pattern buttons into it.
    Its drop handling belongs to the pattern-editing work. */
class DrumMachineEditor::PatternSelectorDrag : public juce::Component,
                                              public juce::FileDragAndDropTarget,
                                              public juce::DragAndDropTarget
{
public:
    explicit PatternSelectorDrag (DrumMachineEditor& owner);
    ~PatternSelectorDrag() override;

    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray&) override { return false; }
    void filesDropped (const juce::StringArray&, int, int) override {}
    bool isInterestedInDragSource (const SourceDetails&) override { return false; }
    void itemDropped (const SourceDetails&) override {}

    DrumMachineEditor* editor;
    int dragCount = 0;
    int hoverColumn = -1, hoverRow = -1;
    float cellHeight = 0.0f, cellWidth = 0.0f, markOffset = 0.0f;
};

/** The layer over the pattern editing area: a single pattern file dropped on it loads into the
    selected pattern, and its export panel lets the selected pattern be dragged out as a MIDI or a
    pattern file. The drum-machine editor moves "Pattern Edit Panel" and "Seq Drag Panel" into it
    and opens and closes the export panel. Its drops and drags belong to the pattern-editing work. */
class DrumMachineEditor::PatternEditorDrag : public juce::Component,
                                            public juce::FileDragAndDropTarget,
                                            public juce::DragAndDropContainer
{
public:
    /** The veil over the editing area while the export panel or a drop is under way. */
    class Background : public juce::Component
    {
    public:
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0x80000000)); }
    };

    explicit PatternEditorDrag (DrumMachineEditor& owner);
    ~PatternEditorDrag() override;

    void setDropZone (juce::Rectangle<int> zone);
    void setDragSources (juce::Component* midi, juce::Component* pattern);
    /** Veils the editing area and shows the drag panel on top. */
    void showExportPanel();
    void hideExportPanel();

    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray&) override { return false; }
    void filesDropped (const juce::StringArray&, int, int) override {}

    DrumMachineEditor* editor;
    Background background;
    juce::Component* dragPanel = nullptr;
    juce::Component* midiDragSource = nullptr;
    juce::Component* patternDragSource = nullptr;
    bool filesOver = false;
    bool exportMode = false;
    juce::Label dropLabel;
    juce::Rectangle<int> dropZone;
};
