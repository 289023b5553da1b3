// The drum machine's preset kinds: their index ranges, names, preset-name parameters and versions,
// the change detectors, and the plain answers of the preset side. Scenes and the content sources
// of the kinds come with the scene classes.
#include "engine/DrumMachine.h"

#include "content/Preset.h"
#include "core/PresetChangeDetector.h"
#include "engine/DrumMachineParameterManager.h"
#include "engine/InstrumentType.h"
#include "engine/ScenePreset.h"

namespace
{
constexpr int numKinds = 21;
constexpr int patternKind = 3;
constexpr int firstInstrumentKind = 4;
const juce::String presetVersion ("2.0.3");

BasePlugin::IndexRanges toRanges (const juce::SparseSet<int>& set)
{
    BasePlugin::IndexRanges ranges;
    for (int i = 0; i < set.getNumRanges(); ++i)
        ranges.add (set.getRange (i));
    return ranges;
}
} // namespace

void DrumMachine::registerPresetKinds()
{
    auto& manager = getDrumMachineManager();
    const auto stripCopies = [] (int t, int firstRow, int lastRow) {
        return juce::Range<int> (DrumMachineParameterManager::stripCopyIndex (t, firstRow),
                                 DrumMachineParameterManager::stripCopyIndex (t, lastRow) + 1);
    };
    const auto addVoice = [&manager] (juce::SparseSet<int>& set, int t) {
        const auto voice = manager.getVoiceParameterRange (t);
        if (voice.second > voice.first)
            set.addRange ({ voice.first, voice.second });
        set.removeRange ({ manager.getMuteParameterIndex (t), manager.getMuteParameterIndex (t) + 1 });
        set.removeRange ({ manager.getSoloParameterIndex (t), manager.getSoloParameterIndex (t) + 1 });
    };

    for (int t = 0; t < numInstruments; ++t)
    {
        juce::SparseSet<int> set;
        addVoice (set, t);
        set.addRange (stripCopies (t, 145, 165));
        set.addRange (stripCopies (t, 168, 170));
        setPresetKind (toRanges (set), getPresetNameParameterIndex (t + firstInstrumentKind), t + firstInstrumentKind, presetVersion);
    }

    juce::SparseSet<int> kit;
    for (int t = 0; t < numInstruments; ++t)
    {
        addVoice (kit, t);
        kit.addRange (stripCopies (t, 145, 176));
    }
    kit.addRange ({ 96, 114 });
    kit.addRange ({ 114, 145 });
    kit.addRange ({ 177, 184 });
    kit.addRange ({ 184, 327 });
    kit.addRange ({ 329, 330 });
    kit.addRange ({ 600, 617 });
    if (! getKitWideParameterRange().isEmpty())
        kit.addRange (getKitWideParameterRange());
    setPresetKind (toRanges (kit), getPresetNameParameterIndex (1), 1, presetVersion);

    setPresetKind ({ juce::Range<int> (114, 145) }, getPresetNameParameterIndex (2), 2, presetVersion);

    auto scene = kit;
    scene.addRange ({ 330, 331 });
    scene.addRange ({ 328, 329 });
    setPresetKind (toRanges (scene), getPresetNameParameterIndex (0), 0, presetVersion);

    for (int kind = 0; kind < numKinds; ++kind)
    {
        changeDetectors[(size_t) kind].reset();
        if (kind != patternKind)
            changeDetectors[(size_t) kind] = std::make_unique<PresetChangeDetector> (*getPresetKind (kind), manager);
    }

    juce::SparseSet<int> notPresetable;
    for (int t = 0; t < numInstruments; ++t)
    {
        notPresetable.addRange ({ manager.getMuteParameterIndex (t), manager.getMuteParameterIndex (t) + 1 });
        notPresetable.addRange ({ manager.getSoloParameterIndex (t), manager.getSoloParameterIndex (t) + 1 });
    }
    notPresetable.addRange ({ 500, 523 });
    notPresetable.addRange ({ 552, 555 });
    notPresetable.addRange ({ 560, 577 });
    notPresetable.addRange ({ 550, 552 });
    notPresetable.addRange ({ 333, 334 });
    notPresetable.addRange ({ 331, 332 });
    notPresetable.addRange ({ 334, 335 });
    setPresetKind (toRanges (notPresetable), -1, 29, "1.0");

    setPresetKind ({ juce::Range<int> (335, 348), juce::Range<int> (350, 351) }, -1, 30, "1.0");
    setPresetKind ({ juce::Range<int> (500, 523), juce::Range<int> (552, 555), juce::Range<int> (560, 577),
                     juce::Range<int> (550, 552) },
                   -1, 21, presetVersion);

    for (auto& preset : currentPresets)
        preset = &preset == &currentPresets[0] ? std::make_unique<ScenePreset>() : std::make_unique<Preset>();
}

bool DrumMachine::copyScenePatternsToSequencer (const Preset& preset)
{
    const auto* scene = dynamic_cast<const ScenePreset*> (&preset);
    if (scene == nullptr)
        return false;
    getSequencer().getBank().copyFrom (scene->getBank());
    return true;
}

int DrumMachine::getNumPresetKinds() { return numKinds; }

juce::String DrumMachine::getPresetKindName (int kind)
{
    switch (kind)
    {
        case 0: return "Scene Presets";
        case 1: return "Drum Kit Presets";
        case 2: return "Master Bus Presets";
        case 3: return "Sequencer Patterns";
        default: break;
    }
    if (kind >= firstInstrumentKind && kind < numKinds)
        return TAMBOREL::instrumentTypeName (kind - firstInstrumentKind) + " Presets";
    return {};
}

int DrumMachine::findPresetKind (const juce::String& name)
{
    for (int kind = 0; kind < numKinds; ++kind)
        if (getPresetKindName (kind) == name)
            return kind;
    return -1;
}

juce::File DrumMachine::getUserPresetsFolder (int kind)
{
    return getNamedFolder ("UserStore").getChildFile (getPresetKindName (kind));
}

void DrumMachine::storePreset (Preset* preset, int kind)
{
    BasePlugin::storePreset (preset, kind);
    if (kind == 0)
        if (auto* scene = dynamic_cast<ScenePreset*> (preset))
            scene->getBank().copyFrom (getSequencer().getBank());
}

juce::String DrumMachine::getInitPresetName (int kind)
{
    return kind == patternKind ? "- Empty -" : "- Init -";
}

Preset* DrumMachine::getCurrentPreset (int kind)
{
    if (kind < 0 || kind >= numKinds || kind == patternKind)
        return nullptr;
    return currentPresets[(size_t) kind].get();
}

std::unique_ptr<juce::XmlElement> DrumMachine::createParametersStateXml()
{
    ScenePreset scene;
    storePreset (&scene, 0);
    return scene.createXml (&getParameterManager(), true);
}

void DrumMachine::applyParametersStateXml (const juce::XmlElement* element)
{
    if (element == nullptr)
        return;
    ScenePreset scene;
    if (! scene.readFromXml (element, &getParameterManager(), false))
        return;
    beginPresetLoad (0);
    applyPreset (&scene, 0);
    endPresetLoad (&scene, 0, true);
}

void DrumMachine::createContentSources() {}

juce::String DrumMachine::getPresetFileExtension (int kind)
{
    switch (kind)
    {
        case 0: return extensionPrefix + "scn";
        case 1: return extensionPrefix + "dmk";
        case 2: return extensionPrefix + "msb";
        case 3: return extensionPrefix + "seq";
        default: break;
    }
    if (kind >= firstInstrumentKind && kind < numKinds)
        return extensionPrefix + instrumentExtensions[(size_t) (kind - firstInstrumentKind)];
    return {};
}

int DrumMachine::findPresetKindOfParameter (int index)
{
    for (int kind = firstInstrumentKind; kind < numKinds; ++kind)
        if (getPresetKind (kind)->containsIndex (index))
            return kind;
    for (const int kind : { 2, 1, 0 })
        if (getPresetKind (kind)->containsIndex (index))
            return kind;
    return -1;
}

PresetChangeDetector* DrumMachine::getPresetChangeDetector (int kind)
{
    return kind >= 0 && kind < numKinds ? changeDetectors[(size_t) kind].get() : nullptr;
}

ContentSource* DrumMachine::getFactoryContentSource (int) { return nullptr; }
ContentSource* DrumMachine::getUserContentSource (int) { return nullptr; }

int DrumMachine::getPresetNameParameterIndex (int kind)
{
    switch (kind)
    {
        case 0: return 327;
        case 1: return 328;
        case 2: return 329;
        case 3: return 372;
        default: break;
    }
    return kind >= firstInstrumentKind && kind < numKinds ? 596 + kind : 0;
}
