// The drum machine's preset kinds: their index ranges, names, preset-name parameters and versions,
// the change detectors, the current scene and presets, the scene in the state document, and the
// user folders and factory packages of the 21 kinds as content sources.
#include "engine/DrumMachine.h"

#include "content/Preset.h"
#include "content/PresetsDirectoryContent.h"
#include "content/PresetsPackageContent.h"
#include "core/PresetChangeDetector.h"
#include "engine/DrumMachineParameterManager.h"
#include "engine/InstrumentType.h"

namespace
{
// Kinds 0 to 20 are the ones named, given folders, extensions, sources and change detectors here.
// The kinds 21, 29 and 30 registered below lie outside every loop and lookup bounded by this
// count.
constexpr int numKinds = 21;
// The pattern kind is never registered with setPresetKind. It gets no change detector and no
// current preset, and findPresetKindOfParameter never returns it.
constexpr int patternKind = 3;
constexpr int firstInstrumentKind = 4;
const juce::String presetVersion ("2.0.3");

// Copies the set's ranges in order. SparseSet joins touching or overlapping ranges, so adding {96,
// 114} and then {114, 145} comes out here as one range, 96 to 145.
BasePlugin::IndexRanges toRanges (const juce::SparseSet<int>& set)
{
    BasePlugin::IndexRanges ranges;
    for (int i = 0; i < set.getNumRanges(); ++i)
        ranges.add (set.getRange (i));
    return ranges;
}
} // namespace

// The order of steps matters. The scene set starts as a copy of the finished kit set, and each
// change detector is built from a kind that must already be registered.
void DrumMachine::registerPresetKinds()
{
    auto& manager = getDrumMachineManager();
    // The +1 makes the copy index of lastRow itself part of the half-open range.
    const auto stripCopies = [] (int t, int firstRow, int lastRow) {
        return juce::Range<int> (DrumMachineParameterManager::stripCopyIndex (t, firstRow),
                                 DrumMachineParameterManager::stripCopyIndex (t, lastRow) + 1);
    };
    // The voice range is added only when it is non-empty. The mute and solo indices are then
    // removed whether or not they fell inside it, so an instrument preset never includes them.
    const auto addVoice = [&manager] (juce::SparseSet<int>& set, int t) {
        const auto voice = manager.getVoiceParameterRange (t);
        if (voice.second > voice.first)
            set.addRange ({ voice.first, voice.second });
        set.removeRange ({ manager.getMuteParameterIndex (t), manager.getMuteParameterIndex (t) + 1 });
        set.removeRange ({ manager.getSoloParameterIndex (t), manager.getSoloParameterIndex (t) + 1 });
    };

    // One kind per instrument, numbered t + 4. Each holds that instrument's voice parameters and
    // two spans of its strip rows.
    for (int t = 0; t < numInstruments; ++t)
    {
        juce::SparseSet<int> set;
        addVoice (set, t);
        set.addRange (stripCopies (t, 145, 165));
        set.addRange (stripCopies (t, 168, 170));
        setPresetKind (toRanges (set), getPresetNameParameterIndex (t + firstInstrumentKind), t + firstInstrumentKind, presetVersion);
    }

    // The kit is the union of every instrument's voice and strip rows 145 to 176, plus fixed
    // ranges. The kit-wide range is added only when it is non-empty.
    juce::SparseSet<int> kit;
    for (int t = 0; t < numInstruments; ++t)
    {
        addVoice (kit, t);
        kit.addRange (stripCopies (t, 145, 176));
    }
    kit.addRange ({ 96, 114 });
    kit.addRange ({ 114, 145 });
    kit.addRange ({ 177, 184 });
    // The range stops before 327, the scene's name parameter. The kit therefore holds the
    // master-bus name 329 but neither 327 nor its own name 328.
    kit.addRange ({ 184, 327 });
    kit.addRange ({ 329, 330 });
    kit.addRange ({ 600, 617 });
    if (! getKitWideParameterRange().isEmpty())
        kit.addRange (getKitWideParameterRange());
    setPresetKind (toRanges (kit), getPresetNameParameterIndex (1), 1, presetVersion);

    // The master-bus kind holds only 114 to 145, which lies inside both the kit and the scene.
    setPresetKind ({ juce::Range<int> (114, 145) }, getPresetNameParameterIndex (2), 2, presetVersion);

    auto scene = kit;
    scene.addRange ({ 330, 331 });
    // 328 is the kit kind's name parameter, so a scene records the name of the kit it holds.
    scene.addRange ({ 328, 329 });
    setPresetKind (toRanges (scene), getPresetNameParameterIndex (0), 0, presetVersion);

    for (int kind = 0; kind < numKinds; ++kind)
    {
        // Each detector is reset first, so calling this again replaces the old detectors. The
        // pattern kind's slot stays null.
        changeDetectors[(size_t) kind].reset();
        if (kind != patternKind)
            changeDetectors[(size_t) kind] = std::make_unique<PresetChangeDetector> (*getPresetKind (kind), manager);
    }

    // Holds every instrument's mute and solo plus fixed ranges. It is registered as kind 29, with
    // no name parameter (-1) and version "1.0".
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
    // These ranges are passed as a list, not through a SparseSet, so 550 to 552 and 552 to 555
    // stay separate entries.
    setPresetKind ({ juce::Range<int> (500, 523), juce::Range<int> (552, 555), juce::Range<int> (560, 577),
                     juce::Range<int> (550, 552) },
                   -1, 21, presetVersion);

}

// Any preset that is not a ScenePreset returns false and leaves the sequencer's bank untouched.
bool DrumMachine::copyScenePatternsToSequencer (const Preset& preset)
{
    const auto* scene = dynamic_cast<const ScenePreset*> (&preset);
    if (scene == nullptr)
        return false;

    // Pattern by pattern with atomic stores: the sequencer may keep playing meanwhile.
    sequencer.getBank().copyFrom (scene->getBank());
    return true;
}

int DrumMachine::getNumPresetKinds() { return numKinds; }

// Kinds 4 to 20 take the name of instrument type kind - 4 plus " Presets". Any kind outside 0 to
// 20 gets an empty name.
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

// The first kind whose name matches wins. The user folder and the factory package file are both
// found by this name, so renaming a kind moves both.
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

// The base class stores the parameters first. Only kind 0 also copies the sequencer's patterns
// into the preset, the reverse of copyScenePatternsToSequencer.
void DrumMachine::storePreset (Preset* preset, int kind)
{
    BasePlugin::storePreset (preset, kind);

    if (kind == 0)
        if (auto* scene = dynamic_cast<ScenePreset*> (preset))
            scene->getBank().copyFrom (sequencer.getBank());
}

juce::String DrumMachine::getInitPresetName (int kind)
{
    return kind == patternKind ? "- Empty -" : "- Init -";
}

// The scene lives apart, in currentScene. Kinds 1, 2 and 4 to 20 index currentPresets by the kind
// number itself, so slots 0 and 3 of that array are never returned.
Preset* DrumMachine::getCurrentPreset (int kind)
{
    if (kind == 0)
        return &currentScene;
    if (kind < 0 || kind >= numKinds || kind == patternKind)
        return nullptr;
    return &currentPresets[(size_t) kind];
}

// The state is a freshly stored scene, so it carries the scene kind's parameters together with the
// sequencer's patterns.
std::unique_ptr<juce::XmlElement> DrumMachine::createParametersStateXml()
{
    ScenePreset scene;
    storePreset (&scene, 0);
    return scene.createXml (&getParameterManager(), true);
}

// A null element, or one that readFromXml rejects, returns before beginPresetLoad, so no source is
// silenced. Otherwise begin, apply and end bracket the load in that order.
void DrumMachine::applyParametersStateXml (const juce::XmlElement* element)
{
    if (element == nullptr)
        return;

    // Only a preset document is applied: anything else would reset the whole scene to defaults.
    ScenePreset scene;
    if (! scene.readFromXml (element, &getParameterManager(), false))
        return;
    beginPresetLoad (0);
    applyPreset (&scene, 0);
    endPresetLoad (&scene, 0, true);
}

//==================================================================================================
// Content sources

void DrumMachine::createContentSources()
{
    // Factory packages are "<kind name>.orvopkg" files in AppData/Presets. packageOf returns a
    // default File when the file is missing, which is what callers compare against.
    const auto factoryFolder = getNamedFolder ("AppData").getChildFile ("Presets");
    const auto packageOf = [&factoryFolder] (const juce::String& name) {
        const auto file = factoryFolder.getChildFile (name + ".orvopkg");
        return file.existsAsFile() ? file : juce::File();
    };

    // Each user folder exists and is known by its kind's name.
    for (int kind = 0; kind < numKinds; ++kind)
        addNamedFolder (getPresetKindName (kind), getUserPresetsFolder (kind), true);

    // Scenes use SceneDirectoryContent and patterns use UserPatterns. Every other kind gets a
    // PresetFolder on its user folder with its own extension.
    const auto userFolder = [this] (int kind) {
        return std::make_unique<PresetFolder> (*this, "User", kind, getUserPresetsFolder (kind), getPresetFileExtension (kind));
    };
    userSceneSource = std::make_unique<SceneDirectoryContent> (*this, "User", 0, getUserPresetsFolder (0), getPresetFileExtension (0));
    userKitSource = userFolder (1);
    userMasterBusSource = userFolder (2);
    for (int t = 0; t < numInstruments; ++t)
        userInstrumentSources[(size_t) t] = userFolder (t + firstInstrumentKind);
    userPatternSource = std::make_unique<UserPatterns> (*this);

    // Factory packages: only files count. A missing kit, master-bus or instrument package leaves
    // no source; a missing scene or pattern package leaves the source there was.
    const auto key = getPackagePublicKey();
    // Every package shares the one key and is scanned as soon as it is created. A missing file
    // yields nullptr, which overwrites any earlier source for that kind.
    const auto factoryPackage = [&] (int kind) -> std::unique_ptr<PresetPackage> {
        const auto file = packageOf (getPresetKindName (kind));
        if (file == juce::File())
            return nullptr;
        auto source = std::make_unique<PresetPackage> (*this, kind, file, getPresetFileExtension (kind), key);
        source->scanItems (false);
        return source;
    };

    if (const auto scenes = packageOf (getPresetKindName (0)); scenes != juce::File())
    {
        factorySceneSource = std::make_unique<ScenePackageContent> (*this, 0, scenes, getPresetFileExtension (0), key);
        factorySceneSource->scanItems (false);
    }
    factoryKitSource = factoryPackage (1);
    factoryMasterBusSource = factoryPackage (2);
    for (int t = 0; t < numInstruments; ++t)
        factoryInstrumentSources[(size_t) t] = factoryPackage (t + firstInstrumentKind);
    if (const auto patterns = packageOf (getPresetKindName (patternKind)); patterns != juce::File())
    {
        factoryPatternSource = std::make_unique<FactoryPatterns> (*this, patterns, key);
        factoryPatternSource->scanItems (false);
    }

    // What an earlier import left behind marks nothing any more.
    for (int source = 0; source < numPatternSources; ++source)
        getUserDataFolder().getChildFile ("." + patternSourceProductCode (source).toLowerCase() + "import").deleteFile();
}

// Instrument kinds take their suffix from instrumentExtensions at kind - 4. Kinds outside 0 to 20
// get an empty extension.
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

// The narrowest kinds are searched first, because the scene contains the kit and the kit contains
// the master bus. Index 120 lies in kinds 2, 1 and 0, and 2 is returned. This dereferences
// getPresetKind, so registerPresetKinds must have run. Kinds 3, 21, 29 and 30 are never returned.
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

// Returns null for the pattern kind and for any kind outside 0 to 20.
PresetChangeDetector* DrumMachine::getPresetChangeDetector (int kind)
{
    return kind >= 0 && kind < numKinds ? changeDetectors[(size_t) kind].get() : nullptr;
}

// Returns null when a kind's package file was missing at createContentSources, or when the kind is
// out of range.
ContentSource* DrumMachine::getFactoryContentSource (int kind)
{
    switch (kind)
    {
        case 0: return factorySceneSource.get();
        case 1: return factoryKitSource.get();
        case 2: return factoryMasterBusSource.get();
        case patternKind: return factoryPatternSource.get();
        default: break;
    }
    return kind >= firstInstrumentKind && kind < numKinds ? factoryInstrumentSources[(size_t) (kind - firstInstrumentKind)].get()
                                                          : nullptr;
}

ContentSource* DrumMachine::getUserContentSource (int kind)
{
    switch (kind)
    {
        case 0: return userSceneSource.get();
        case 1: return userKitSource.get();
        case 2: return userMasterBusSource.get();
        case patternKind: return userPatternSource.get();
        default: break;
    }
    return kind >= firstInstrumentKind && kind < numKinds ? userInstrumentSources[(size_t) (kind - firstInstrumentKind)].get()
                                                          : nullptr;
}

// Instrument kinds use 596 + kind: kind 4 gives 600 and kind 20 gives 616, exactly the range 600
// to 617 that registerPresetKinds adds to the kit. Kinds 21, 29 and 30 pass -1 directly instead of
// calling this.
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
