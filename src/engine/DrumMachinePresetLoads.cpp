// The drum machine's part of a preset load (what a scene or a drum kit does beyond the framework's
// load: the other kinds' detectors, the strip view, the selected inserts, the pattern names, the
// all-notes-off of the next block) and its two children of the state document.
#include "engine/DrumMachine.h"

#include "content/Preset.h"
#include "core/PresetChangeDetector.h"
#include "engine/DrumMachineParameterManager.h"
#include "engine/Pattern.h"

namespace
{
constexpr int sceneKind = 0;
constexpr int kitKind = 1;
constexpr int masterBusKind = 2;
constexpr int firstInstrumentKind = 4;
constexpr int lastInstrumentKind = 20;

const juce::String drumMapTag ("DrumMap");
const juce::String patternImportTag ("PatternImport");

const juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tag)
{
    for (const auto* child : parent.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}
} // namespace

//==================================================================================================
// The load bracket

void DrumMachine::beginPresetLoad (int kind)
{
    BasePlugin::beginPresetLoad (kind);

    const auto suspend = [this] (int k) {
        if (auto* detector = getPresetChangeDetector (k))
            detector->setSuspended (true);
    };
    if (kind == sceneKind)
    {
        for (int k = 1; k <= lastInstrumentKind; ++k)
            suspend (k);
    }
    else if (kind == kitKind)
    {
        suspend (masterBusKind);
        for (int k = firstInstrumentKind; k <= lastInstrumentKind; ++k)
            suspend (k);
    }

    if (kind == sceneKind || kind == kitKind)
        rememberInsertSlots();
}

void DrumMachine::applyPreset (const Preset* preset, int kind)
{
    if (preset != nullptr)
        BasePlugin::applyPreset (preset, kind);

    auto& manager = getDrumMachineManager();
    if (kind == sceneKind || kind == kitKind)
    {
        if (kind == sceneKind && preset != nullptr)
            copyScenePatternsToSequencer (*preset);
        manager.renotifySelectedStrip();
        restoreInsertSelections();
    }
    else if (kind >= firstInstrumentKind && kind <= lastInstrumentKind)
    {
        if (manager.getIntValue (selectedStripIndex) == kind - firstInstrumentKind)
            manager.renotifySelectedStrip();
    }
}

void DrumMachine::endPresetLoad (const Preset* preset, int kind, bool updateCurrent)
{
    if (kind == sceneKind)
    {
        if (updateCurrent)
            for (int k = 1; k <= lastInstrumentKind; ++k)
                updateCurrentPreset (k);
        for (int k = lastInstrumentKind; k >= 1; --k)
            clearModifiedMark (k);

        auto& bank = sequencer.getBank();
        for (int p = 0; p < PatternBank::numPatterns; ++p)
        {
            auto& pattern = bank.getPattern (p);
            const auto name = pattern.getName();
            if (name.startsWithChar ('*'))
                pattern.setName (name.substring (1));
        }
        sceneLoaded.store (true);
    }
    else if (kind == kitKind)
    {
        if (updateCurrent)
        {
            updateCurrentPreset (masterBusKind);
            for (int k = firstInstrumentKind; k <= lastInstrumentKind; ++k)
                updateCurrentPreset (k);
        }
        for (int k = firstInstrumentKind; k <= lastInstrumentKind; ++k)
            clearModifiedMark (k);
        clearModifiedMark (masterBusKind);
    }

    BasePlugin::endPresetLoad (preset, kind, updateCurrent);
    reportLatency();
}

void DrumMachine::rememberInsertSlots()
{
    const auto& manager = getDrumMachineManager();
    for (int bus = 0; bus < 2; ++bus)
    {
        const int selected = manager.getIntValue (bus == 0 ? selectedInsertBus1Index : selectedInsertBus2Index);
        insertSlots[(size_t) bus].store (manager.findFxSlot (bus, selected));
    }
}

void DrumMachine::restoreInsertSelections()
{
    auto& manager = getDrumMachineManager();
    for (int bus = 0; bus < 2; ++bus)
    {
        // A selected insert that was in neither chain position keeps its selection: there is no
        // slot to follow.
        const int slot = insertSlots[(size_t) bus].load();
        if (slot < 0)
            continue;
        const int fx = manager.getFxAtSlot (bus, slot);
        if (fx >= 0)
            manager.setIntValue (bus == 0 ? selectedInsertBus1Index : selectedInsertBus2Index, fx);
    }
}

//==================================================================================================
// The state document

void DrumMachine::setStateFromXml (const juce::XmlElement* element)
{
    BasePlugin::setStateFromXml (element);

    // The drum map and the import maps check their own elements (a tree of another type, a map
    // from an unknown product), so they are read whether or not the common part took the document.
    if (element == nullptr)
        return;

    if (const auto* map = findChildIgnoringCase (*element, drumMapTag))
        drumMap.readFromXml (juce::ValueTree::fromXml (*map));

    if (const auto* imports = findChildIgnoringCase (*element, patternImportTag))
    {
        PatternImportMap* const maps[numPatternSources] { &importMaps[0], &importMaps[1], &importMaps[2] };
        readPatternImportXml (juce::ValueTree::fromXml (*imports), maps);
    }
}

std::unique_ptr<juce::XmlElement> DrumMachine::createStateXml (int editorFlags)
{
    auto root = BasePlugin::createStateXml (editorFlags);
    if (root == nullptr)
        return root;

    if (auto map = drumMap.createXml().createXml())
        root->addChildElement (map.release());
    if (auto imports = createPatternImportXml (importMaps[0], importMaps[1]).createXml())
        root->addChildElement (imports.release());
    return root;
}
