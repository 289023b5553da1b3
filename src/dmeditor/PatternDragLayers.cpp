/*
 * Provides the drum-machine editor's two drop layers and the extension check they share. The
 * selector layer splits itself into a 4 by 3 grid in resized, turns drop points into bank slots,
 * marks the cells a hovering drag would fill, and hands drops of files or pattern-browser items to
 * the editor with the starting slot. The editing-area layer loads a single dropped pattern file
 * through the pattern loader and shows its veil and caption through an asynchronous notification.
 * It also listens to the mouse of two drag sources: a press writes the selected pattern into the
 * plug-in's temporary folder and starts the system's drag of that file.
 */
#include "dmeditor/PatternDragLayers.h"

#include "browser/BrowserPaneHost.h"
#include "browser/ResultsList.h"
#include "content/ContentItem.h"
#include "content/ContentSource.h"
#include "dmeditor/PatternLoader.h"
#include "engine/DrumMachine.h"
#include "engine/Pattern.h"
#include "engine/PatternBank.h"
#include "engine/PatternContent.h"
#include "skin/ImgAnim.h"

// The list is split on ";" and each part is matched against the end of the file name; empty parts
// are skipped, since every name ends with an empty string.
bool hasPatternFileExtension (const juce::File& file, const juce::String& wildcard)
{
    const auto name = file.getFileName();
    for (const auto& extension : juce::StringArray::fromTokens (wildcard, ";", {}))
        if (extension.isNotEmpty() && name.endsWithIgnoreCase (extension))
            return true;
    return false;
}

namespace
{
/** The result list of the plug-in's pattern browser, when the drag comes from one. */
ResultsList* patternBrowserList (const juce::DragAndDropTarget::SourceDetails& details, const BasePlugin& plugin)
{
    // Accepted only when the list has a browser of the pattern kind belonging to this very plug-in
    // instance; other lists, or another instance's browser, give null and the drag is refused.
    auto* list = dynamic_cast<ResultsList*> (details.sourceComponent.get());
    if (list == nullptr || list->getBrowser() == nullptr)
        return nullptr;
    auto* browser = list->getBrowser();
    return browser->getKind() == PatternContent::patternKind && &browser->getPlugin() == &plugin ? list : nullptr;
}
} // namespace

//==================================================================================================
// The pattern selector

DrumMachineEditor::PatternSelectorDrag::PatternSelectorDrag (DrumMachineEditor& owner)
    : editor (&owner)
{
}

DrumMachineEditor::PatternSelectorDrag::~PatternSelectorDrag() = default;

void DrumMachineEditor::PatternSelectorDrag::resized()
{
    // Cell sizes follow the layer: 200 by 90 gives cells 50 wide and 30 high, and the marks are
    // raised by 0.75 pixels.
    cellHeight = (float) getHeight() / (float) numRows;
    cellWidth = (float) getWidth() / (float) numColumns;
    markOffset = -0.025f * cellHeight;
}

int DrumMachineEditor::PatternSelectorDrag::slotAt (juce::Point<int> position) const
{
    // A point on the right or bottom edge would otherwise name a cell of the next row, or none.
    const int column = cellWidth > 0.0f ? juce::jlimit (0, numColumns - 1, (int) ((float) position.x / cellWidth)) : 0;
    // A point at y 90 in a 90-high layer gives 90 / 30 = 3, clamped to row 2. Before resized has
    // run, the cell sizes are 0 and every point maps to slot 0.
    const int row = cellHeight > 0.0f ? juce::jlimit (0, numRows - 1, (int) ((float) position.y / cellHeight)) : 0;
    // Slots are numbered row by row: row 1, column 2 is slot 6.
    return row * numColumns + column;
}

void DrumMachineEditor::PatternSelectorDrag::hoverAt (juce::Point<int> position)
{
    // Splitting the clamped slot back into column and row keeps the hover on a real cell.
    const int slot = slotAt (position);
    hoverColumn = slot % numColumns;
    hoverRow = slot / numColumns;
    repaint();
}

void DrumMachineEditor::PatternSelectorDrag::paintOverChildren (juce::Graphics& g)
{
    if (dragCount <= 0 || hoverColumn < 0 || hoverRow < 0)
        return;
    g.setColour (juce::Colour (0x80ff8000));
    int column = hoverColumn, row = hoverRow;
    // Marks run from the hover cell in reading order, wrapping after column 3, and stop after the
    // last row: 5 items from row 2, column 2 mark only (2,2) and (2,3).
    for (int i = 0; i < dragCount && row < numRows; ++i)
    {
        // Each mark is inset by 0.2 of the cell height on both sides and is 0.6 of the cell height
        // tall; jmax keeps the sizes non-negative in narrow cells.
        g.fillEllipse ((float) column * cellWidth + 0.2f * cellHeight,
                       (float) row * cellHeight + markOffset + 0.2f * cellHeight,
                       juce::jmax (0.0f, cellWidth - 0.4f * cellHeight),
                       juce::jmax (0.0f, 0.6f * cellHeight));
        if (++column == numColumns)
        {
            column = 0;
            ++row;
        }
    }
}

bool DrumMachineEditor::PatternSelectorDrag::isInterestedInFileDrag (const juce::StringArray& files)
{
    // Only the first file is checked: a directory or an unlisted extension refuses the whole drag.
    if (files.isEmpty())
        return false;
    const juce::File first (files[0]);
    return ! first.isDirectory() && hasPatternFileExtension (first, editor->getDrumMachine().getPatternFileWildcard());
}

void DrumMachineEditor::PatternSelectorDrag::fileDragEnter (const juce::StringArray& files, int x, int y)
{
    if (files.isEmpty())
        return;
    // One mark is shown for each dragged file.
    dragCount = files.size();
    hoverAt ({ x, y });
}

void DrumMachineEditor::PatternSelectorDrag::fileDragMove (const juce::StringArray&, int x, int y)
{
    hoverAt ({ x, y });
}

void DrumMachineEditor::PatternSelectorDrag::fileDragExit (const juce::StringArray&)
{
    dragCount = 0;
    repaint();
}

void DrumMachineEditor::PatternSelectorDrag::filesDropped (const juce::StringArray& files, int x, int y)
{
    // The marks are cleared before loading; the files are loaded from the slot under the drop
    // point.
    dragCount = 0;
    repaint();
    editor->loadPatternFilesAt (files, slotAt ({ x, y }));
}

bool DrumMachineEditor::PatternSelectorDrag::isInterestedInDragSource (const SourceDetails& details)
{
    return patternBrowserList (details, editor->getDrumMachine()) != nullptr;
}

void DrumMachineEditor::PatternSelectorDrag::itemDragEnter (const SourceDetails& details)
{
    auto* list = patternBrowserList (details, editor->getDrumMachine());
    // A drag with nothing selected sets no count, so no marks are drawn.
    if (list == nullptr || list->getSelected().isEmpty())
        return;
    dragCount = list->getSelected().size();
    hoverAt (details.localPosition);
}

void DrumMachineEditor::PatternSelectorDrag::itemDragMove (const SourceDetails& details)
{
    hoverAt (details.localPosition);
}

void DrumMachineEditor::PatternSelectorDrag::itemDragExit (const SourceDetails&)
{
    dragCount = 0;
    repaint();
}

void DrumMachineEditor::PatternSelectorDrag::itemDropped (const SourceDetails& details)
{
    dragCount = 0;
    repaint();
    // The source is checked again before loading; only the slot is passed, and the editor supplies
    // the items itself.
    if (patternBrowserList (details, editor->getDrumMachine()) != nullptr)
        editor->loadBrowserPatternsAt (slotAt (details.localPosition));
}

//==================================================================================================
// The pattern editing area

DrumMachineEditor::PatternEditorDrag::PatternEditorDrag (DrumMachineEditor& owner)
    : editor (&owner),
      externalDrag ([] (const juce::StringArray& files, juce::Component* source, std::function<void()> done) {
          // The default drag goes through JUCE's external file drag, with file moves not allowed.
          juce::DragAndDropContainer::performExternalDragDropOfFiles (files, false, source, std::move (done));
      })
{
    // The veil starts hidden and holds the caption, which lets clicks through to the area below.
    addChildComponent (background);
    dropLabel.setText ("Drop here to load", juce::dontSendNotification);
    dropLabel.setJustificationType (juce::Justification::centred);
    dropLabel.setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    dropLabel.setInterceptsMouseClicks (false, false);
    background.addChildComponent (dropLabel);
    // The drag callbacks only set flags and trigger this notification; the veil and caption change
    // later, in updateOverlay.
    overlayNotifier.setCallback ([this] { updateOverlay(); });
}

// The skin's panels moved into the layer stay the skin's: a component leaves its children
// undeleted.
DrumMachineEditor::PatternEditorDrag::~PatternEditorDrag()
{
    // A pending overlay update is cancelled so it can't run on a destroyed layer, and the layer
    // stops listening to any source still alive.
    overlayNotifier.cancel();
    setDragSources (nullptr, nullptr);
}

void DrumMachineEditor::PatternEditorDrag::setDropZone (juce::Rectangle<int> zone)
{
    dropZone = zone;
    // The veil covers the zone, and the drag panel is recentred in its parent.
    background.setBounds (zone);
    if (dragPanel != nullptr)
        if (auto* parent = dragPanel->getParentComponent())
            dragPanel->setCentrePosition (juce::roundToInt (parent->getWidth() / 2.0), juce::roundToInt (parent->getHeight() / 2.0));
    // The caption is a tenth of the zone's height, centred in the veil: a 300-high zone gives a
    // 30-high caption at y 135.
    const int labelHeight = juce::jmax (0, (int) (0.1 * zone.getHeight()));
    dropLabel.setBounds (0, (zone.getHeight() - labelHeight) / 2, zone.getWidth(), labelHeight);
}

void DrumMachineEditor::PatternEditorDrag::setDragSources (juce::Component* midi, juce::Component* pattern)
{
    // SafePointers skip sources that were already deleted; the stored copies must be kept in step
    // with the raw pointers.
    for (auto& old : listenedSources)
        if (auto* component = old.getComponent())
            component->removeMouseListener (this);
    midiDragSource = midi;
    patternDragSource = pattern;
    listenedSources[0] = midi;
    listenedSources[1] = pattern;
    for (auto* source : { midiDragSource, patternDragSource })
        if (source != nullptr)
            source->addMouseListener (this, false);
}

void DrumMachineEditor::PatternEditorDrag::showExportPanel()
{
    exportMode = true;
    background.setVisible (true);
    // Brought to the front without taking keyboard focus, with the drag panel above the veil.
    background.toFront (false);
    if (dragPanel != nullptr)
    {
        dragPanel->setVisible (true);
        dragPanel->toFront (false);
    }
    repaint();
}

void DrumMachineEditor::PatternEditorDrag::hideExportPanel()
{
    exportMode = false;
    // The veil stays up if files are still hovering over the zone.
    background.setVisible (filesOver);
    if (dragPanel != nullptr)
        dragPanel->setVisible (false);
    repaint();
}

void DrumMachineEditor::PatternEditorDrag::resized()
{
    // Until a drop zone is set, the veil covers the whole layer.
    background.setBounds (dropZone.isEmpty() ? getLocalBounds() : dropZone);
}

bool DrumMachineEditor::PatternEditorDrag::isInterestedInFileDrag (const juce::StringArray& files)
{
    // No drops are accepted while the export panel is open.
    if (exportMode || files.isEmpty())
        return false;
    const juce::File first (files[0]);
    // A file just dragged out of the export panel is not loaded back.
    if (first.isAChildOf (editor->getDrumMachine().getTemporaryFolder()))
        return false;
    return ! first.isDirectory() && hasPatternFileExtension (first, editor->getDrumMachine().getPatternFileWildcard());
}

void DrumMachineEditor::PatternEditorDrag::fileDragEnter (const juce::StringArray&, int x, int y)
{
    // Files count as over only inside the drop zone; with an empty zone the caption never shows.
    filesOver = dropZone.contains (x, y);
    overlayNotifier.trigger();
}

void DrumMachineEditor::PatternEditorDrag::fileDragMove (const juce::StringArray&, int x, int y)
{
    filesOver = dropZone.contains (x, y);
    overlayNotifier.trigger();
}

void DrumMachineEditor::PatternEditorDrag::fileDragExit (const juce::StringArray&)
{
    filesOver = false;
    overlayNotifier.trigger();
}

void DrumMachineEditor::PatternEditorDrag::filesDropped (const juce::StringArray& files, int, int)
{
    filesOver = false;
    overlayNotifier.trigger();
    // Only the first dropped file is loaded, into the selected pattern.
    if (! files.isEmpty())
        editor->getPatternLoader().loadPatternFile (juce::File (files[0]));
}

void DrumMachineEditor::PatternEditorDrag::updateOverlay()
{
    if (filesOver)
    {
        background.setVisible (true);
        dropLabel.setVisible (true);
        // The veil is raised so the caption shows above the layer's other children.
        background.toFront (false);
    }
    else
    {
        dropLabel.setVisible (false);
        // The export panel keeps its veil.
        background.setVisible (exportMode);
    }
}

void DrumMachineEditor::PatternEditorDrag::mouseEnter (const juce::MouseEvent& e)
{
    auto* source = e.eventComponent;
    // Only events from the two drag sources matter; the layer may receive others.
    if (source != midiDragSource && source != patternDragSource)
        return;
    source->setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    if (auto* anim = dynamic_cast<ImgAnim*> (source))
        anim->setFrame (anim->getNumFrames() > 1 ? 1 : 0);
}

void DrumMachineEditor::PatternEditorDrag::mouseExit (const juce::MouseEvent& e)
{
    auto* source = e.eventComponent;
    if (source != midiDragSource && source != patternDragSource)
        return;
    source->setMouseCursor (juce::MouseCursor::NormalCursor);
    if (auto* anim = dynamic_cast<ImgAnim*> (source))
        anim->setFrame (0);
}

juce::String DrumMachineEditor::PatternEditorDrag::exportForDrag (const juce::Component* source) const
{
    if (source == nullptr || (source != midiDragSource && source != patternDragSource))
        return {};
    const auto* pattern = editor->getSelectedBankPattern();
    if (pattern == nullptr)
        return {};

    auto& plugin = editor->getDrumMachine();
    // Each instrument track gets the first note the drum map assigns to it, for the exported file.
    std::array<int, Pattern::numInstrumentTracks> notes {};
    for (int i = 0; i < Pattern::numInstrumentTracks; ++i)
        notes[(size_t) i] = plugin.getDrumMap().getFirstNote (i);
    const bool midi = source == midiDragSource;
    // Format argument 1 writes the MIDI file and 0 the pattern file, with the preset extension of
    // the pattern kind.
    return pattern->exportFile (plugin.getTemporaryFolder(), midi ? 1 : 0, notes,
                                plugin.getPresetFileExtension (PatternContent::patternKind));
}

void DrumMachineEditor::PatternEditorDrag::mouseDown (const juce::MouseEvent& e)
{
    auto* source = e.eventComponent;
    const auto path = exportForDrag (source);
    // No drag starts when nothing was written or the path names a directory.
    if (path.isEmpty() || juce::File (path).isDirectory())
        return;

    setMouseCursor (juce::MouseCursor::DraggingHandCursor);
    if (externalDrag)
        externalDrag (juce::StringArray (path), source, [safe = safeThis] {
            if (auto* layer = safe.getComponent())
                layer->resetDragSourceFrames();
        });
}

void DrumMachineEditor::PatternEditorDrag::resetDragSourceFrames()
{
    // Sources deleted since they were set are skipped.
    for (auto& source : listenedSources)
        if (auto* anim = dynamic_cast<ImgAnim*> (source.getComponent()))
            anim->setFrame (0);
}
