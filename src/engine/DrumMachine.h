#pragma once

#include "core/BasePlugin.h"
#include "engine/DrumMap.h"
#include "engine/FactoryPatterns.h"
#include "engine/MidiBufferCursor.h"
#include "engine/OutputMixer.h"
#include "engine/PatternBank.h"
#include "engine/PatternContentHost.h"
#include "engine/PatternImportMap.h"
#include "engine/SceneContent.h"
#include "engine/ScenePreset.h"
#include "engine/Sequencer.h"
#include "engine/UserPatterns.h"
#include "parameters/ParameterQueue.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class DrumMachineCore;
class DrumMachineParameterManager;
class Pattern;

/** The drum-machine layer of the plug-in object, between the framework's BasePlugin and the
    product. It owns what belongs to the drum machine rather than to the framework: the three
    pattern-import maps, the drum map, the sequencer, the MIDI and routing state of the block
    processing, the preset kinds with their sources, detectors and current presets, and a backup
    of the pattern bank.

    The product supplies the core, the editor, the identity texts and the kit-wide range; it calls
    initialise() once its core exists.

    Files, one per responsibility:
      DrumMachine.cpp            construction, initialise, patterns, drum-map learn, accessors
      DrumMachineProcessing.cpp  the block processing: MIDI, sequencer, chunked rendering, mixing
      DrumMachineParameters.cpp  the plug-in's synchronous parameter listener
      DrumMachinePresetLoads.cpp the preset-load bracket and the state document's own children
      DrumMachineContent.cpp     the preset kinds, their folders, extensions and content sources

    Threads: the audio thread runs processBlock and what it calls, holding the core lock once for
    the whole block; parameterChanged runs on the thread that changed a value; the state document
    is made and applied on the thread that asks (the host's for its chunk), which reaches the
    patterns' names and item infos and the import maps only through their thread-safe accessors;
    everything else runs on the message thread. Values crossing threads are atomics. */
class DrumMachine : public BasePlugin,
                    public DrumMap::Owner,
                    public PatternContentHost
{
public:
    static constexpr int numInstruments = 17;
    static constexpr int numPatternSources = 3;
    static constexpr int ownPatternSource = 2;
    static constexpr int globalAccentSlot = 17;

    /** Room for this many incoming events (three bytes each) per block and carried over, and for
        as many outgoing ones: beyond it events are dropped, never allocated for. */
    static constexpr int midiEventCapacity = 4096;

    // Parameters this layer reads by number.
    static constexpr int intSeqIndex = 330;
    static constexpr int enableMidiOutIndex = 333;
    static constexpr int hostLinkIndex = 336;
    static constexpr int sequencerModeIndex = 337;
    static constexpr int selectedInsertBus1Index = 339;
    static constexpr int selectedInsertBus2Index = 340;
    static constexpr int selectedStripIndex = 341;
    static constexpr int selectedPatternIndex = 343;
    static constexpr int drumMapLearnIndex = 349;
    static constexpr int startStopIndex = 355;

    /** Takes ownership of the manager (the base keeps it). */
    explicit DrumMachine (std::unique_ptr<DrumMachineParameterManager> manager);
    ~DrumMachine() override;

    /** Second construction stage, run by the product once its core exists: the dynamic
        parameters, the core in step with them, the preset kinds and the learn rule. */
    void initialise();

    //==============================================================================================
    // What this layer adds
    /** Parameters outside every instrument that belong to a drum kit: [first, end). */
    virtual juce::Range<int> getKitWideParameterRange();
    /** The number of MIDI keys from "Drum Map First Note" the drum map places notes on. */
    int getDrumMapKeyCount() const override;
    juce::String getDrumMapApplicationName() const override { return getProductName(); }
    FileChooserFolders& getDrumMapFolders() override { return getFileChooserFolders(); }

    //==============================================================================================
    // BasePlugin
    void parameterChanged (Parameter* parameter) override;
    int getLatencySamples() override;
    bool usesHostAutomationMap() override { return true; }
    bool isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layout) override;
    bool willAssignHostSlot (int, Parameter*, bool) override { return true; }
    /** The sequencer's notes go out as MIDI, and every wrapper describes a MIDI output. */
    bool producesMidi() override { return true; }
    void prepare (bool sampleRateChanged, bool blockSizeChanged) override;
    void processBlock (ProcessContext& context) override;
    void setStateFromXml (const juce::XmlElement* element) override;
    std::unique_ptr<juce::XmlElement> createStateXml (int editorFlags) override;

    void beginPresetLoad (int kind) override;
    void applyPreset (const Preset* preset, int kind) override;
    void endPresetLoad (const Preset* preset, int kind, bool updateCurrent) override;

    // --- Preset side (DrumMachineContent.cpp) ----------------------------------------------------
    bool hasMainPresetKind() override { return false; }
    int getNumPresetKinds() override;
    juce::String getPresetKindName (int kind) override;
    int findPresetKind (const juce::String& name) override;
    juce::File getUserPresetsFolder (int kind) override;
    void storePreset (Preset* preset, int kind) override;
    juce::String getInitPresetName (int kind) override;
    Preset* getCurrentPreset (int kind) override;
    std::unique_ptr<juce::XmlElement> createParametersStateXml() override;
    void applyParametersStateXml (const juce::XmlElement* element) override;
    void createContentSources() override;
    juce::String getPresetFileExtension (int kind) override;
    int findPresetKindOfParameter (int index) override;
    PresetChangeDetector* getPresetChangeDetector (int kind) override;
    ContentSource* getFactoryContentSource (int kind) override;
    ContentSource* getUserContentSource (int kind) override;
    int getPresetNameParameterIndex (int kind) override;

    //==============================================================================================
    // Patterns, used by the pattern sources (message thread)
    BasePlugin& getPatternPlugin() override { return *this; }
    /** Copies the pattern into the slot "Selected Pattern" of the sequencer's bank and of the
        backup bank, marks the scene modified and tells the editor. */
    void loadPatternIntoSelectedSlot (const Pattern& pattern) override;
    /** Gives the pattern at "Selected Pattern" (in both banks) the item's tags, author,
        description and path, and tells the editor. */
    void setSelectedPatternItemInfo (const ContentItemInfo& info) override;
    /** The sequencer bank's pattern at "Selected Pattern". */
    const Pattern& getSelectedPattern() override;
    int getOwnPatternSource() const noexcept { return ownPatternSource; }
    juce::String getPatternFileWildcard() const;
    /** 0 from Kestrune, 1 from Mirovan, 2 from this product (limited to 0..2). */
    PatternImportMap& getPatternImportMap (int sourceKind) noexcept override;

    /** Drum-map learn of a note (any thread): the note goes to the instrument "Selected Instrument
        Drum Map" names; with preview, that instrument then plays once. */
    void learnDrumMapNote (int note, bool preview);

    //==============================================================================================
    // Accessors for the editor and the engine
    DrumMachineParameterManager& getDrumMachineManager() const noexcept { return *drumMachineManager; }
    DrumMap& getDrumMap() noexcept { return drumMap; }
    Sequencer& getSequencer() noexcept { return sequencer; }
    PatternBank& getBackupBank() noexcept { return backupBank; }
    /** The scene last loaded, as the plug-in then held it (the current preset of kind 0). */
    ScenePreset& getCurrentScene() noexcept { return currentScene; }
    /** The core as the drum-machine engine; null before initialise. */
    DrumMachineCore* getEngineCore() const noexcept { return engineCore; }
    const juce::String& getExtensionPrefix() const noexcept { return extensionPrefix; }
    /** The lower-case abbreviation of instrument 0..16 ("bd" .. "cb"); empty otherwise. */
    juce::String getInstrumentExtension (int instrument) const;

    /** The editor's tap pad: one pending press (-1 none, 0..16 an instrument, 17 the global-accent
        track) and its accent, in one word, so the audio thread never takes a track with the accent
        of another press. A press replaces one not yet taken. */
    void pressTapPad (int slot, bool accented) noexcept;
    /** The track of the pending press; -1 when none is waiting. */
    int getPendingTap() const noexcept { return tapTrackOf (tapSlot.load()); }
    bool isTapAccented() const noexcept { return (tapSlot.load() & tapAccentBit) != 0; }

    /** The tap word: track in the low byte, the accent bit above it; -1 when empty. */
    static constexpr int tapAccentBit = 0x100;
    static constexpr int tapTrackOf (int word) noexcept { return word < 0 ? -1 : (word & 0xff); }
    /** Any thread: plays instrument 0..16 once, at velocity 0.5, at the next sample processed. */
    void requestPreview (int instrument) noexcept;
    /** 1 = the instrument's preview is still waiting. */
    const std::array<std::atomic<int>, numInstruments>& getPreviewFlags() const noexcept { return previewFlags; }

    /** The remembered slot of the selected insert of bus 0 (Bus 1) or 1 (Bus 2); -1 when it was
        not in its chain at the start of the last kit or scene load. */
    int getRememberedInsertSlot (int bus) const noexcept { return insertSlots[(size_t) (bus & 1)].load(); }

    /** Message thread: told once per changed pattern of the sequencer's bank (ascending), however
        often and on whatever thread it changed in between. Set by the editor; setting it replaces
        the previous callback. */
    std::function<void (PatternBank&, int)> onPatternBankChanged;

    /** Host thread, as a host call ends: values the call set on the thread that ran the last block
        wait there for the next block (see sendToCore); they apply now under the core lock instead,
        so that what they move (the latency) is told to the host before its call returns. */
    void applyValuesWaitingForBlock();

    /** Audio-thread counters, for tests. */
    int getRenderedSamples() const noexcept { return renderedSamples; }

protected:
    // The preset side: the kinds, change detectors and their registration (DrumMachineContent.cpp).
    void registerPresetKinds();
    /** Kind 0's apply: when the preset is a scene, its pattern bank goes into the sequencer's;
        true when it was one. */
    bool copyScenePatternsToSequencer (const Preset& preset);

private:
    // Block processing (DrumMachineProcessing.cpp)
    void renderPendingSamples (bool bypassed) noexcept;
    void handleMidiEvent (const juce::MidiMessageMetadata& event, int sample) noexcept;
    void readPlayHead (juce::AudioPlayHead* playHead) noexcept;
    /** Moves whatever the sequencer has put out into the MIDI output at the sample. */
    void sendSequencerMidi (int sample) noexcept;
    bool addMidiOut (const std::uint8_t* bytes, int numBytes, int sample) noexcept;
    void noteOnUnderLock (int instrument, double velocity) noexcept;
    void resetMidiInput() noexcept;
    void finishMidiOutput (juce::MidiBuffer& hostMidi, bool intSeqSwitchedOff) noexcept;

    // Parameters (DrumMachineParameters.cpp)
    /** Hands a changed value to the core under the core lock; on the audio thread between blocks
        it waits instead for the next block, which applies it under its own hold. */
    void sendToCore (Parameter& parameter);
    /** Under the core lock. */
    void applyToCore (Parameter& parameter) noexcept;
    /** Under the core lock: applies the values waiting for the block; true when one of them
        moves the latency. */
    bool applyWaitingCoreChanges() noexcept;
    void updateAudibleInstruments() noexcept;
    bool isMuteOrSolo (const Parameter* parameter) const noexcept;
    void applyRoutingSwitch (int index, bool enabled) noexcept;

    // The load bracket (DrumMachinePresetLoads.cpp)
    void rememberInsertSlots();
    void restoreInsertSelections();

    // 1. Pattern-import maps: from Kestrune, from Mirovan, from this product.
    std::array<PatternImportMap, numPatternSources> importMaps;
    // 2.
    DrumMap drumMap;
    // 3.-5. Previews and the tap pad, written by the editor.
    std::array<std::atomic<int>, numInstruments> previewFlags {};
    std::atomic<bool> previewRequested { false };
    std::atomic<int> tapSlot { -1 };
    // 6. Owned by the base.
    DrumMachineParameterManager* drumMachineManager = nullptr;
    // 7.
    Sequencer sequencer;
    // 8. Incoming MIDI: this block's events plus those carried over, and the spare for the next.
    std::array<juce::MidiBuffer, 2> midiInputs;
    juce::MidiBuffer* currentMidiInput = &midiInputs[0];
    juce::MidiBuffer* spareMidiInput = &midiInputs[1];
    MidiBufferCursor midiCursor;
    juce::MidiMessageMetadata cursorEvent;
    juce::MidiBuffer midiOutBuffer;
    int reservedMidiBytes = 0;
    // 9., 10.
    OutputMixer::Outputs outputPointers {};
    OutputMixer::Routing outputRouting;
    OutputMixer::Sources sourceSignals {};
    // Values the host set on the audio thread before a block, for the block to apply.
    ParameterQueue coreChanges;
    // 11. Requested by parameter changes on any thread, applied at the next block start.
    std::atomic<bool> intSeqRequested { true };
    std::atomic<bool> hostLinkRequested { false };
    std::atomic<int> sequencerModeRequested { 0 };
    bool intSeqActive = true;
    bool hostLinkActive = false;
    int sequencerModeActive = 0;
    bool lastHostPlaying = false;
    std::atomic<bool> sceneLoaded { false };
    int pendingSamples = 0;
    int renderedSamples = 0;
    // 12., 13.
    juce::String extensionPrefix;
    std::array<juce::String, numInstruments> instrumentExtensions;
    // 14.
    // Atomic: a scene load from a state on the host's thread may meet a kit load of the editor.
    std::array<std::atomic<int>, 2> insertSlots { { 0, 0 } };

    DrumMachineCore* engineCore = nullptr;

    // --- Preset side (DrumMachineContent.cpp): sources, detectors, current scene and presets ----
    // Declared in the order they are made; destroyed in reverse: the current presets, the current
    // scene, the detectors, then the factory sources and the user sources.
    static constexpr int numPresetKinds = 21;
    using PresetFolder = PresetsDirectoryContent<Preset>;
    using PresetPackage = PresetsPackageContent<Preset>;
    // 15.-18. User sources.
    std::unique_ptr<SceneDirectoryContent> userSceneSource;
    std::unique_ptr<PresetFolder> userKitSource, userMasterBusSource;
    std::array<std::unique_ptr<PresetFolder>, numInstruments> userInstrumentSources;
    std::unique_ptr<UserPatterns> userPatternSource;
    // 19.-22. Factory sources; null where the package is missing.
    std::unique_ptr<ScenePackageContent> factorySceneSource;
    std::unique_ptr<PresetPackage> factoryKitSource, factoryMasterBusSource;
    std::array<std::unique_ptr<PresetPackage>, numInstruments> factoryInstrumentSources;
    std::unique_ptr<FactoryPatterns> factoryPatternSource;
    // 23. One per kind but the patterns'.
    std::array<std::unique_ptr<PresetChangeDetector>, numPresetKinds> changeDetectors;
    // 24., 25. The entries of kinds 0 and 3 of the current presets are never used.
    ScenePreset currentScene;
    std::array<Preset, numPresetKinds> currentPresets;
    // --- end of the preset side -------------------------------------------------------------------

    // 26.
    PatternBank backupBank { "PatternsBackup" };

    // The sequencer bank's changed patterns, one bit per index, delivered by the sweeper.
    void deliverPatternBankChanges();
    std::atomic<std::uint64_t> changedPatterns { 0 };
    SweptFlag patternBankFlag { getSweeper(), [this] { deliverPatternBankChanges(); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DrumMachine)
};
