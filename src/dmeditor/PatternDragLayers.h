#pragma once

#include "content/AsyncNotification.h"
#include "dmeditor/DrumMachineEditor.h"

#include <functional>

class ContentItem;

/** The drop target over the pattern selector: pattern files or items of the pattern browser
    dropped on one of the 12 pattern cells (4 columns, 3 rows) of the shown bank load into
    consecutive slots from there. While a drag hovers, a mark on each cell the drop would fill
    shows where the patterns go. The drum-machine editor moves the 24 pattern buttons into it. */
class DrumMachineEditor::PatternSelectorDrag : public juce::Component,
                                              public juce::FileDragAndDropTarget,
                                              public juce::DragAndDropTarget
{
public:
    static constexpr int numColumns = 4, numRows = 3;

    explicit PatternSelectorDrag (DrumMachineEditor& owner);
    ~PatternSelectorDrag() override;

    void resized() override;
    void paintOverChildren (juce::Graphics& g) override;

    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isInterestedInDragSource (const SourceDetails& details) override;
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    /** The slot (0..11) of the cell under a point; points on or beyond the right and bottom
        edges belong to the last column and row. */
    int slotAt (juce::Point<int> position) const;

    DrumMachineEditor* editor;
    int dragCount = 0;
    int hoverColumn = -1, hoverRow = -1;
    float cellHeight = 0.0f, cellWidth = 0.0f, markOffset = 0.0f;

private:
    void hoverAt (juce::Point<int> position);
};

/** The layer over the pattern editing area: a single pattern file dropped on it loads into the
    selected pattern, and its export panel lets the selected pattern be dragged out as a MIDI or a
    pattern file. The drum-machine editor moves "Pattern Edit Panel" and "Seq Drag Panel" into it
    and opens and closes the export panel. */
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

    /** Starts the system's drag of files out of the editor: (files, source, completion). */
    using ExternalDrag = std::function<void (const juce::StringArray&, juce::Component*, std::function<void()>)>;

    explicit PatternEditorDrag (DrumMachineEditor& owner);
    ~PatternEditorDrag() override;

    void setDropZone (juce::Rectangle<int> zone);
    void setDragSources (juce::Component* midi, juce::Component* pattern);
    /** Veils the editing area and shows the drag panel on top. */
    void showExportPanel();
    void hideExportPanel();

    void resized() override;
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    // The drag sources' mouse events (this layer listens to both).
    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** Writes the selected pattern into the plug-in's temporary folder for a drag source: a MIDI
        file for the MIDI source, a pattern file for the other. The file's path, or empty when
        nothing was written (no pattern selected, a failed write, another component). */
    juce::String exportForDrag (const juce::Component* source) const;

    DrumMachineEditor* editor;
    Background background;
    juce::Component* dragPanel = nullptr;
    juce::Component* midiDragSource = nullptr;
    juce::Component* patternDragSource = nullptr;
    bool filesOver = false;
    bool exportMode = false;
    juce::Label dropLabel;
    juce::Rectangle<int> dropZone;
    AsyncNotification overlayNotifier;
    /** The system's external drag (JUCE's); tests put their own receiver here. */
    ExternalDrag externalDrag;

private:
    void updateOverlay();
    void resetDragSourceFrames();

    juce::Component::SafePointer<PatternEditorDrag> safeThis { this };
    // The sources this layer listens to; a skin change may have deleted them already.
    juce::Component::SafePointer<juce::Component> listenedSources[2];
};

/** Whether the file's name ends in one of the extensions of a ";"-separated list (case ignored). */
bool hasPatternFileExtension (const juce::File& file, const juce::String& wildcard);
