// Pattern selection and the sequencer controls: the selected, requested and playing patterns,
// the pattern and bank (or note and octave) buttons, the pattern the pattern editor shows and
// its values in the pattern parameters, patterns dropped into slots, the sequencer's
// notifications, and the live-mode menu.

#include "dmeditor/DrumMachineEditor.h"

#include "browser/ContentBrowser.h"
#include "content/ContentItem.h"
#include "content/ContentSource.h"
#include "core/PresetChangeDetector.h"
#include "core/XmlDocumentReader.h"
#include "dmeditor/DrumMachineEditorIndices.h"
#include "engine/DrumMachine.h"
#include "engine/DrumMachineParameterManager.h"
#include "engine/Pattern.h"
#include "engine/PatternContent.h"
#include "engine/PatternImportMap.h"
#include "gui/ScaledGUI.h"
#include "skin/ImgButton.h"
#include "skin/ImgSwitch.h"

using namespace DrumMachineEditorIndices;

void DrumMachineEditor::updateSequencerControls()
{
    if (! internalSequencerOn)
        return;
    // Host mode shows the host panel and the note buttons. Any other mode shows the live panel and
    // the number buttons.
    const bool host = sequencerMode == 1;
    setVisibleIfBound (patternHostPanel, host);
    setVisibleIfBound (patternLivePanel, ! host);
    for (auto* button : numberButtons)
        setVisibleIfBound (button, ! host);
    for (auto* button : noteButtons)
        setVisibleIfBound (button, host);
    if (sequencerModeSwitch != nullptr)
        sequencerModeSwitch->setEnabled (true);
    // "Selected Pattern" may go beyond the 48 patterns; the buttons show the four banks only.
    currentBank = juce::jlimit (0, 3, valueOf (selectedPatternIndex) / 12);
    // Relights the buttons for the bank just derived from the selection; for example, pattern 29
    // gives bank 2.
    updatePatternButtons();
}

void DrumMachineEditor::followPlayingPattern()
{
    // Following happens only in host mode with follow on. For example, playing pattern 29 selects
    // 29 and shows bank 2.
    if (! internalSequencerOn || sequencerMode != 1 || ! patternFollowOn)
        return;
    const int playing = sequencer->getCurrentPattern();
    setParameter (selectedPatternIndex, playing);
    currentBank = juce::jlimit (0, 3, playing / 12);
    updatePatternButtons();
}

void DrumMachineEditor::updatePatternButtons()
{
    if (! internalSequencerOn)
        return;
    const int s = valueOf (selectedPatternIndex);
    const int p = sequencer->getCurrentPattern();
    const int b = currentBank;
    const bool host = sequencerMode == 1;
    const auto& positions = host ? noteButtons : numberButtons;
    const auto& banks = host ? octaveButtons : bankButtons;

    for (int i = 0; i < 12; ++i)
    {
        int state = 0;
        // Within the bank shown, the playing pattern's button gets state 2. A different selected
        // pattern gets state 4. For example, with pattern 5 playing, 29 selected and bank 2 shown,
        // button 5 gets 4.
        if (p / 12 == b && p % 12 == i)
            state = 2;
        else if (s != p && s / 12 == b && s % 12 == i)
            state = 4;
        setDisplayState (positions[(size_t) i], state);
    }
    for (int j = 0; j < 4; ++j)
        setDisplayState (banks[(size_t) j], p / 12 == j ? 2 : (b == j ? 4 : 0));
}

void DrumMachineEditor::selectPattern (int index)
{
    if (! internalSequencerOn)
        return;
    // While stopped or in mode 0, the pattern is queued at once. In host mode with follow on, the
    // selection is then left to following.
    if (! sequencerRunning || sequencerMode == 0)
    {
        if (index >= 0 && index < PatternBank::numPatterns)
            sequencer->setQueuedPattern (index);
        if (sequencerMode == 1 && patternFollowOn)
            return;
    }
    else if (patternFollowOn)
    {
        // While running with follow on, any mode but 0 ignores the request.
        return;
    }
    setParameter (selectedPatternIndex, index);
    updatePatternButtons();
}

void DrumMachineEditor::updateCurrentPattern()
{
    if (! internalSequencerOn)
        return;
    auto* selected = getSelectedBankPattern();
    // The pointer is swapped and repainted only when it changes. The parameters are reloaded every
    // time.
    if (selected != patternEditor.pattern)
    {
        patternEditor.pattern = selected;
        patternEditor.setEnabled (selected != nullptr);
        patternEditor.randomizer.pattern = selected;
        patternEditor.repaint();
    }
    loadPatternParameters();
}

void DrumMachineEditor::loadPatternParameters()
{
    if (! internalSequencerOn)
        return;
    // The grid layout is refreshed even when no pattern is selected.
    patternEditor.updateGridLayout();
    const auto* pattern = getSelectedBankPattern();
    if (pattern == nullptr)
        return;

    auto& manager = *parameterManager;
    manager.setText (patternNameIndex, pattern->getName());
    manager.setIntValue (patternRateIndex, pattern->rate.load (std::memory_order_relaxed));
    manager.setIntValue (patternModifierIndex, pattern->modifier.load (std::memory_order_relaxed));
    manager.setIntValue (patternLengthIndex, pattern->length.load (std::memory_order_relaxed));
    manager.setIntValue (patternShuffleIndex, pattern->shuffle.load (std::memory_order_relaxed));
    manager.setIntValue (patternDynamicsNormalIndex, pattern->normalVelocity.load (std::memory_order_relaxed));
    manager.setIntValue (patternDynamicsAccentedIndex, pattern->accentedVelocity.load (std::memory_order_relaxed));
    manager.setIntValue (patternGlobalBoostIndex, pattern->globalAccentBoost.load (std::memory_order_relaxed));
    manager.setIntValue (patternFlamDelayIndex, pattern->graceDelay.load (std::memory_order_relaxed));
    manager.setIntValue (patternFlamVolumeIndex, pattern->graceVolume.load (std::memory_order_relaxed));
    manager.setIntValue (patternSubStartIndex, pattern->startVolume.load (std::memory_order_relaxed));
    manager.setIntValue (patternSubEndIndex, pattern->endVolume.load (std::memory_order_relaxed));

    // What the parameters now hold came from the pattern: their notifications are no edits.
    for (int field = PatternEditorComp::firstPatternField; field <= PatternEditorComp::lastPatternField; ++field)
        patternEditor.fieldCopiedFromPattern (field, manager.getIntValue (field));
}

void DrumMachineEditor::loadPatternFilesAt (const juce::StringArray& filePaths, int position)
{
    if (! internalSequencerOn)
        return;
    const int own = patternSourceFromProductCode (plugin->getProductCode());
    // Files fill consecutive slots from the dropped position. Loading stops at the last slot; for
    // example, bank 3 position 10 fills slots 46 and 47 only.
    const int first = currentBank * 12 + position;
    juce::StringArray failed;
    bool loaded = false;

    int slot = first;
    for (const auto& path : filePaths)
    {
        if (slot < 0 || slot >= PatternBank::numPatterns)
            break;
        const juce::File file (path);
        const auto name = file.getFileName();
        const auto dot = name.lastIndexOfChar ('.');
        // The extension keeps its dot. A name without a dot gives an empty extension.
        const int source = patternSourceFromFileExtension (dot >= 0 ? name.substring (dot) : juce::String());

        // Read into a pattern of its own first: a file that is no pattern leaves its slot as it was.
        std::unique_ptr<Pattern> read;
        // The product's own format is read directly. Other sources must hold a Pattern XML
        // element, which that source's import map converts; the result is named after the file.
        if (source == own)
        {
            read = PatternContent::readPatternFile (file);
        }
        else if (source >= 0 && source < DrumMachine::numPatternSources && file.existsAsFile())
        {
            if (const auto element = XmlDocumentReader::readFile (file);
                element != nullptr && element->getTagName() == "Pattern")
            {
                const auto converted = plugin->getPatternImportMap (source).convertPattern (juce::ValueTree::fromXml (*element));
                read = std::make_unique<Pattern>();
                read->readFromValueTree (converted);
                read->setName (file.getFileNameWithoutExtension());
            }
        }

        if (read != nullptr)
        {
            sequencer->getBank().getPattern (slot).copyFrom (*read);
            loaded = true;
        }
        else
        {
            failed.add (name);
        }
        // The slot advances even for a failed file, so the next file takes the next slot.
        ++slot;
    }

    loadPatternParameters();
    // While stopped, the first dropped slot becomes the selected pattern.
    if (! sequencerRunning)
    {
        selectPattern (first);
        updatePatternButtons();
    }
    if (loaded)
        patternsLoaded();
    showDropFailures ("files", failed);
}

void DrumMachineEditor::loadBrowserPatternsAt (int position)
{
    if (! internalSequencerOn)
        return;
    auto* browser = getContentBrowser (PatternContent::patternKind);
    if (browser == nullptr || browser->getKind() != PatternContent::patternKind)
        return;
    // Copied first: what the loading sets off may change the list's selection.
    const auto items = browser->getResultsList().getSelected();
    // Compared after loading to tell whether the selection moved to another slot.
    const int selectedBefore = valueOf (selectedPatternIndex, 0);
    auto* heldBySelectedSlot = loadPatternItemsAt (items, position);
    // The list shows what the selected slot holds: one of the items, what it last applied when
    // the same slot stays selected, or nothing when the selected slot now holds another pattern.
    if (heldBySelectedSlot != nullptr || valueOf (selectedPatternIndex, 0) == selectedBefore)
        browser->showAppliedAfterDrop (heldBySelectedSlot);
    else
        browser->clearSelection();
}

ContentItem* DrumMachineEditor::loadPatternItemsAt (const juce::Array<ContentItem*>& items, int position)
{
    if (! internalSequencerOn)
        return nullptr;
    auto& bank = sequencer->getBank();
    const int first = currentBank * 12 + position;
    juce::StringArray failed;
    // Records, per slot, which item filled it on this drop.
    std::array<ContentItem*, PatternBank::numPatterns> loadedInto {};
    bool loaded = false;
    int slot = first;
    for (auto* item : items)
    {
        if (slot < 0 || slot >= PatternBank::numPatterns)
            break;
        // Null items are skipped without advancing, unlike items that fail to read.
        if (item == nullptr || item->source == nullptr)
            continue;
        // An item that is no pattern keeps the slot as it was; the next item takes the next slot.
        if (const auto read = PatternContent::readPatternText (item->source->getItemText (item->name), item->name))
        {
            bank.getPattern (slot).copyFrom (*read);
            loadedInto[(size_t) slot] = item;
            loaded = true;
        }
        else
        {
            failed.add (item->name);
        }
        ++slot;
    }

    loadPatternParameters();
    if (! sequencerRunning)
    {
        selectPattern (first);
        updatePatternButtons();
    }
    if (loaded)
        patternsLoaded();
    showDropFailures ("items", failed);
    const int selected = valueOf (selectedPatternIndex, 0);
    // Returns the item now held by the selected slot, or null when no item from this drop filled
    // it.
    return juce::isPositiveAndBelow (selected, PatternBank::numPatterns) ? loadedInto[(size_t) selected] : nullptr;
}

// The change detector is marked only while it is not suspended. The content-changed notice is
// always sent.
void DrumMachineEditor::patternsLoaded()
{
    // What a pattern loaded from the browser sets off (the plug-in's loadPatternIntoSelectedSlot):
    // the copies above mark nothing themselves.
    if (auto* detector = plugin->getPresetChangeDetector (sceneKind); detector != nullptr && ! detector->isSuspended())
        detector->markNameChanged();
    plugin->notifyContentChanged (patternKind);
}

void DrumMachineEditor::showDropFailures (const juce::String& what, const juce::StringArray& names)
{
    if (names.isEmpty())
        return;
    // Any earlier alert is released first, so only one failure alert stays open.
    dropFailureAlert.reset();
    dropFailureAlert = Orvo::AlertWindow::showOk (*this, "Pattern Loading",
                                                  "These " + what + " could not be loaded as patterns:\n" + names.joinIntoString ("\n"));
}

//==================================================================================================
// The live-mode menu

juce::PopupMenu DrumMachineEditor::createLiveModeMenu()
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&getLookAndFeel());
    // The item is ticked while Host Link is on.
    menu.addItem (hostLinkMenuId, "Host Link Active", true, isOn (hostLinkIndex));
    return menu;
}

void DrumMachineEditor::showLiveModeMenu()
{
    // The target is kept until the menu finishes. The safe pointer drops the callback if the
    // editor is gone by then.
    liveModeMenuTarget = std::make_unique<ScaledGUI::PopupMenuTargetComponent> (liveModeSettingsButton);
    juce::Component::SafePointer<DrumMachineEditor> safe (this);
    createLiveModeMenu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (liveModeMenuTarget.get()),
                                        [safe] (int result) {
                                            if (safe != nullptr)
                                                safe->liveModeMenuFinished (result);
                                        });
}

void DrumMachineEditor::liveModeMenuFinished (int result)
{
    liveModeMenuTarget.reset();
    // Choosing the item flips Host Link. Dismissing the menu changes nothing.
    if (result == hostLinkMenuId)
        parameterManager->setBoolValue (hostLinkIndex, ! isOn (hostLinkIndex));
}

//==================================================================================================
// Sequencer notifications

void DrumMachineEditor::sequencerStarted()
{
    // The step is refreshed before the running flag changes.
    sequencerStepAdvanced();
    sequencerRunning = true;
    setDisplayState (startStopButton, 2);
}

void DrumMachineEditor::sequencerStopped()
{
    sequencerStepAdvanced();
    sequencerRunning = false;
    setDisplayState (startStopButton, 0);
}

void DrumMachineEditor::sequencerPatternSwitched()
{
    followPlayingPattern();
    updatePatternButtons();
}

void DrumMachineEditor::sequencerStepAdvanced()
{
    // The playing step's column shows only while the selected pattern is the one playing.
    double x = -1.0;
    const int playing = sequencer->getCurrentPattern();
    const int step = sequencer->getPosition();
    if (playing == valueOf (selectedPatternIndex) && step != -1)
    {
        // Length is at least 1 so the modulo is defined. For example, step 19 in a 16-step pattern
        // gives column 3.
        const int length = juce::jmax (1, sequencer->getBank().getPattern (playing).length.load (std::memory_order_relaxed));
        x = (double) (step % length);
    }
    // Repaints only when the column changes.
    if (x != (double) patternEditor.playStep)
    {
        patternEditor.playStep = (int) x;
        patternEditor.repaint();
    }
}
