// The drum-machine layer: construction, the second construction stage, the pattern operations of
// the pattern sources, drum-map learn and the accessors.
#include "engine/DrumMachine.h"

#include "content/Preset.h"
#include "core/PresetChangeDetector.h"
#include "engine/DrumMachineCore.h"
#include "engine/DrumMachineParameterManager.h"
#include "engine/InstrumentType.h"
#include "engine/OutputBusLayout.h"
#include "engine/Pattern.h"

namespace
{
const juce::String productCode ("TB");
} // namespace

DrumMachine::DrumMachine (std::unique_ptr<DrumMachineParameterManager> manager)
    : BasePlugin (std::move (manager)),
      importMaps { { PatternImportMap (productCode, "KS"), PatternImportMap (productCode, "MV"),
                     PatternImportMap (productCode, productCode) } },
      drumMap (*this, getParameterManager()),
      drumMachineManager (static_cast<DrumMachineParameterManager*> (&getParameterManager())),
      sequencer (drumMap)
{
    for (auto& flag : previewFlags)
        flag.store (0);
    for (auto& route : outputRouting)
        route.store (0);

    extensionPrefix = "." + productCode.toLowerCase() + "2";
    for (int t = 0; t < numInstruments; ++t)
        instrumentExtensions[(size_t) t] = TAMBOREL::instrumentTypeAbbreviation (t).toLowerCase();
}

DrumMachine::~DrumMachine() = default;

void DrumMachine::initialise()
{
    engineCore = dynamic_cast<DrumMachineCore*> (getCore());
    auto& manager = getDrumMachineManager();

    // 1. The dynamic parameters, in their order.
    manager.createStripParameters();
    manager.createOutputRoutingParameters();
    manager.createRoutingEnabledParameters();
    manager.createPresetNameParameters();
    // A preset load returns the values it does not list to these: the new parameters' own initial
    // values join the definitions' (without them a kit would reset every strip copy to 0).
    manager.takeDefinitionSnapshot();

    // 2. The gates and the routing start in step with the parameters.
    for (int t = 0; t < numInstruments; ++t)
    {
        parameterChanged (manager.getParameter (manager.getMuteParameterIndex (t)));
        parameterChanged (manager.getParameter (manager.getSoloParameterIndex (t)));
    }
    for (int i = 0; i < OutputMixer::numSources; ++i)
        parameterChanged (manager.getParameter (DrumMachineParameterManager::firstOutputRouting + i));

    // 3. The preset kinds and their change detectors.
    registerPresetKinds();

    // 4. A controller learn ends a drum-map learn.
    getMidiControlMap().onLearnStarted = [this]
    {
        if (auto* learn = getParameterManager().getParameter (drumMapLearnIndex))
            learn->setBoolValue (false, true);
    };

    // Notifications of the sequencer, its clocks and the drum map reach the message thread
    // through the plug-in's sweeper.
    sequencer.attachTo (getSweeper());
    drumMap.attachTo (getSweeper());

    // 5. A changed pattern of the sequencer's bank is told on the message thread, with its index,
    // whichever thread changed it.
    sequencer.getBank().onChange = [this] (PatternBank&, int index, Pattern&) {
        if (index < 0 || index >= PatternBank::numPatterns)
            return;
        changedPatterns.fetch_or (std::uint64_t { 1 } << index, std::memory_order_relaxed);
        patternBankFlag.raise();
    };
}

void DrumMachine::deliverPatternBankChanges()
{
    const auto changed = changedPatterns.exchange (0, std::memory_order_relaxed);
    for (int index = 0; index < PatternBank::numPatterns; ++index)
        if ((changed & (std::uint64_t { 1 } << index)) != 0 && onPatternBankChanged)
            onPatternBankChanged (sequencer.getBank(), index);
}

juce::Range<int> DrumMachine::getKitWideParameterRange()
{
    return {};
}

int DrumMachine::getDrumMapKeyCount() const
{
    return 49;
}

bool DrumMachine::isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layout)
{
    return OutputBusLayout::isSupported (layout);
}

int DrumMachine::getLatencySamples()
{
    return engineCore != nullptr ? engineCore->getLatencySamples() : 0;
}

//==================================================================================================
// Patterns

void DrumMachine::loadPatternIntoSelectedSlot (const Pattern& pattern)
{
    const int slot = juce::jlimit (0, PatternBank::numPatterns - 1, getParameterManager().getIntValue (selectedPatternIndex));
    sequencer.getBank().getPattern (slot).copyFrom (pattern);
    backupBank.getPattern (slot).copyFrom (pattern);

    // The scene's preset name takes its modified mark.
    if (auto* detector = getPresetChangeDetector (0))
        if (! detector->isSuspended())
            detector->markNameChanged();

    notifyContentChanged (3);
}

void DrumMachine::setSelectedPatternItemInfo (const ContentItemInfo& info)
{
    const int slot = juce::jlimit (0, PatternBank::numPatterns - 1, getParameterManager().getIntValue (selectedPatternIndex));
    sequencer.getBank().getPattern (slot).setItemInfo (info);
    backupBank.getPattern (slot).setItemInfo (info);
    notifyContentChanged (3);
}

const Pattern& DrumMachine::getSelectedPattern()
{
    const int slot = juce::jlimit (0, PatternBank::numPatterns - 1, getParameterManager().getIntValue (selectedPatternIndex));
    return sequencer.getBank().getPattern (slot);
}

juce::String DrumMachine::getPatternFileWildcard() const
{
    return patternFileWildcard (ownPatternSource);
}

PatternImportMap& DrumMachine::getPatternImportMap (int sourceKind) noexcept
{
    return importMaps[(size_t) juce::jlimit (0, numPatternSources - 1, sourceKind)];
}

void DrumMachine::learnDrumMapNote (int note, bool preview)
{
    const int instrument = drumMap.learnNote (note);
    if (preview)
        requestPreview (instrument);
}

juce::String DrumMachine::getInstrumentExtension (int instrument) const
{
    return instrument >= 0 && instrument < numInstruments ? instrumentExtensions[(size_t) instrument] : juce::String();
}

void DrumMachine::pressTapPad (int slot, bool accented) noexcept
{
    if (slot < 0 || slot > globalAccentSlot)
        return;
    tapSlot.exchange (slot | (accented ? tapAccentBit : 0));
}
