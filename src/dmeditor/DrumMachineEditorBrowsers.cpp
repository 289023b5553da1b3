// The content browsers of the drum machine: one per content kind (scenes, drum kits, master bus,
// patterns, the 17 instruments), children of the editor shown one at a time in its own area, a
// snapshot of the kind's values taken when one opens and put back on Cancel, and the commands of
// the preset-name displays.

#include "dmeditor/DrumMachineEditor.h"

#include "browser/BrowserSnapshot.h"
#include "browser/ContentBrowser.h"
#include "content/ContentSource.h"
#include "dmeditor/DrumMachineEditorIndices.h"
#include "dmeditor/SceneBrowser.h"
#include "dmeditor/SequencerBrowser.h"
#include "engine/DrumMachine.h"
#include "engine/InstrumentType.h"
#include "engine/Pattern.h"
#include "engine/ScenePreset.h"
#include "gui/ScaledGUI.h"
#include "skin/PresetNameDisplay.h"

using namespace DrumMachineEditorIndices;

// Snapshots are made before the browsers because browserShown takes one on each opening. Callbacks
// are installed last because installBrowserCallbacks finds each browser through getContentBrowser,
// which needs every pointer set.
void DrumMachineEditor::createBrowsers()
{
    // The scene snapshot captures into a ScenePreset of its own. The loop gives every other kind
    // except patterns an empty snapshot, so the pattern slot stays null and getBrowserSnapshot
    // returns null for it.
    sceneSnapshot = std::make_unique<BrowserSnapshot> (std::make_unique<ScenePreset>());
    for (int kind = 0; kind < numContentKinds; ++kind)
        if (kind != sceneKind && kind != patternKind)
            kindSnapshots[(size_t) kind] = std::make_unique<BrowserSnapshot>();

    // In kind order.
    sceneBrowser = std::make_unique<SceneBrowser> (*this);
    drumKitBrowser = std::make_unique<ContentBrowser> (*this, drumKitKind, ContentBrowser::Texts { "drum kit", "preset", "presets" });
    masterBusBrowser = std::make_unique<ContentBrowser> (*this, masterBusKind, ContentBrowser::Texts { "master bus", "preset", "presets" });
    sequencerBrowser = std::make_unique<SequencerBrowser> (*this, ContentBrowser::Texts { "sequencer", "pattern", "patterns" });
    // Instrument t gets kind firstInstrumentKind + t, the mapping that getContentBrowser reverses.
    // For example, t = 0 is stored at index 0 and found again for kind firstInstrumentKind.
    for (int t = 0; t < numInstruments; ++t)
        instrumentBrowsers[(size_t) t] = std::make_unique<ContentBrowser> (
            *this, firstInstrumentKind + t, ContentBrowser::Texts { TAMBOREL::instrumentTypeName (t), "preset", "presets" });

    for (int kind = 0; kind < numContentKinds; ++kind)
        installBrowserCallbacks (kind);
}

void DrumMachineEditor::destroyBrowsers()
{
    // No browser is marked open once they are gone; browseKind compares against this value.
    openBrowserKind = -1;
    for (auto& browser : instrumentBrowsers)
        browser.reset();
    sequencerBrowser.reset();
    masterBusBrowser.reset();
    drumKitBrowser.reset();
    sceneBrowser.reset();
}

ContentBrowser* DrumMachineEditor::getContentBrowser (int kind)
{
    // Any kind not matched here or by the instrument range falls through to the scene browser,
    // including sceneKind and out-of-range values such as -1. The result is null only when the
    // browsers do not exist.
    switch (kind)
    {
        case drumKitKind: return drumKitBrowser.get();
        case masterBusKind: return masterBusBrowser.get();
        case patternKind: return sequencerBrowser.get();
        default: break;
    }
    if (kind >= firstInstrumentKind && kind < numContentKinds)
        return instrumentBrowsers[(size_t) (kind - firstInstrumentKind)].get();
    return sceneBrowser.get();
}

BrowserSnapshot* DrumMachineEditor::getBrowserSnapshot (int kind) const noexcept
{
    // Scenes are checked before the range test because their snapshot is kept apart from
    // kindSnapshots. Out-of-range kinds and the pattern kind give null.
    if (kind == sceneKind)
        return sceneSnapshot.get();
    if (kind < 0 || kind >= numContentKinds)
        return nullptr;
    return kindSnapshots[(size_t) kind].get();
}

void DrumMachineEditor::installBrowserCallbacks (int kind)
{
    auto* browser = getContentBrowser (kind);
    if (browser == nullptr)
        return;
    // The look and feel is compared first, so a browser that already uses the editor's one is left
    // as it is.
    if (&browser->getLookAndFeel() != &contentBrowserLookAndFeel)
        browser->setLookAndFeel (&contentBrowserLookAndFeel);
    // The browser is added hidden; browseKind makes it visible.
    addChildComponent (browser);

    browser->onShown = [this] (ContentBrowser* b) { browserShown (*b); };
    browser->onClosed = [this] (ContentBrowser* b, bool accepted) { browserClosed (*b, accepted); };
    // The base filters Live, which must not be told.
    browser->onContentChanged = [this] (ContentBrowser*) { sendHostDisplayUpdate(); };
    // The flag stays true from the start of a rewrite to its end.
    browser->onRewriteStarted = [this] (ContentBrowser*) { contentRewriteRunning.exchange (true); };
    browser->onRewriteFinished = [this] (ContentBrowser*) { contentRewriteRunning.exchange (false); };

    if (! browser->isCloseButtonShown())
        browser->setCloseButtonShown (true);
    if (! browser->isTitleBarShown())
        browser->setTitleBarShown (true);
}

void DrumMachineEditor::placeBrowsers()
{
    for (int kind = 0; kind < numContentKinds; ++kind)
        if (auto* browser = getContentBrowser (kind))
            ScaledGUI::setScaledBounds (*browser, getBrowserArea (kind));
}

void DrumMachineEditor::browserShown (ContentBrowser& browser)
{
    const int kind = browser.getKind();
    openBrowserKind = kind;
    // The open kind is recorded for patterns too, but no snapshot is taken for them.
    if (kind == patternKind)
        return;
    if (auto* snapshot = getBrowserSnapshot (kind))
        snapshot->take (*plugin, kind);
}

void DrumMachineEditor::browserClosed (ContentBrowser& browser, bool accepted)
{
    // A window stack that took the closed browser off the editor leaves it to come back here.
    if (browser.getParentComponent() != this)
        addChildComponent (browser);
    // The browser is marked closed and the editor height refitted whether it was accepted or
    // cancelled.
    openBrowserKind = -1;
    fitHeightToBrowser();
    const int kind = browser.getKind();
    // Accepting keeps the current values, and patterns have no snapshot. Otherwise the snapshot
    // taken in browserShown is put back.
    if (accepted || kind == patternKind)
        return;
    if (auto* snapshot = getBrowserSnapshot (kind))
        snapshot->restore (*plugin, kind);
}

void DrumMachineEditor::presetNameCommand (PresetNameDisplay* display, int command)
{
    int kind = sceneKind;
    // A null or unknown display stays on sceneKind. The instrument display follows the selected
    // strip, clamped: strip 20 with 17 instruments gives firstInstrumentKind + 16.
    if (display == nullptr || display == presetNameDisplay)
        kind = sceneKind;
    else if (display == drumKitPresetDisplay)
        kind = drumKitKind;
    else if (display == masterBusPresetDisplay)
        kind = masterBusKind;
    else if (display == patternNameDisplay)
        kind = patternKind;
    else if (display == instrumentPresetDisplay)
        kind = firstInstrumentKind + juce::jlimit (0, numInstruments - 1, valueOf (selectedStripIndex));
    handlePresetCommand (kind, command);
}

void DrumMachineEditor::handlePresetCommand (int kind, int command)
{
    // Because getContentBrowser falls back to the scene browser, an unknown kind acts on scenes.
    auto* browser = getContentBrowser (kind);
    if (browser == nullptr)
        return;

    switch (command)
    {
        case PresetNameDisplay::previous:
            browser->selectPreviousResult();
            break;
        case PresetNameDisplay::next:
            browser->selectNextResult();
            break;
        case PresetNameDisplay::browse:
            browseKind (kind);
            break;
        case PresetNameDisplay::save:
        {
            juce::String name;
            // A pattern is saved under the name of the selected bank pattern; every other kind is
            // saved under the plugin's current preset name.
            if (kind == patternKind)
            {
                // No pattern beyond the bank: nothing to save.
                const auto* pattern = getSelectedBankPattern();
                if (pattern == nullptr)
                    return;
                name = pattern->getName();
            }
            else
            {
                name = plugin->getPresetName (kind);
            }
            browser->showSaveDialog (name);
            // The save dialog changes what the browser shows, so the editor height is refitted.
            fitHeightToBrowser();
            break;
        }
        case PresetNameDisplay::init:
            // The selection is cleared only when the factory init preset loaded by name. A failed
            // load leaves the selection as it was.
            if (auto* factory = plugin->getFactoryContentSource (kind))
                if (factory->loadItemByName (plugin->getInitPresetName (kind)))
                    browser->clearSelection();
            break;
        case PresetNameDisplay::reload:
            plugin->reloadCurrentPreset (kind);
            break;
        default:
            break;
    }
}

void DrumMachineEditor::browseKind (int kind)
{
    // The open kind is read before the loop because closing may reach browserClosed, which resets
    // openBrowserKind to -1.
    const int open = openBrowserKind;
    for (int k = 0; k < numContentKinds; ++k)
        if (auto* other = getContentBrowser (k))
            other->close (true);

    // The call toggles the browser. Asking for the kind already open only closes it: browsing drum
    // kits while the drum-kit browser is open leaves nothing open. Any other kind opens its
    // browser.
    if (open != kind)
    {
        if (auto* browser = getContentBrowser (kind))
        {
            browser->rememberItemAtOpening();
            browser->setVisible (true);
            browser->setModal (false);
            browser->focusResultsAtCurrentItem();
            // onShown is called directly so that browserShown records the kind and takes the
            // snapshot.
            if (browser->onShown)
                browser->onShown (browser);
        }
    }
    fitHeightToBrowser();
}
