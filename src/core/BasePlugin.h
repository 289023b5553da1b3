#pragma once

#include "content/AsyncNotification.h"
#include "content/ContentItemInfo.h"
#include "core/CoreLock.h"
#include "core/FileChooserFolders.h"
#include "core/MidiControlMap.h"
#include "core/PluginEditorInterface.h"
#include "core/PresetKind.h"
#include "core/ProcessContext.h"
#include "core/SoftwareDesignation.h"
#include "core/TemporaryFolder.h"
#include "core/WrapperCalls.h"
#include "dsp/blocks/SampleRateConstants.h"
#include "parameters/Parameter.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class BasePluginCore;
class EnumParameter;
class ContentItem;
class ContentSource;
class ParameterManager;
class Preset;
class PresetChangeDetector;

/** The framework base of the instrument object: owns the parameter manager and what every plug-in
    of the framework shares (data and named folders, the temporary folder, the developer log, the
    host-automation slots, the MIDI controller map, the processing-quality parameters and the
    processing entry, the state document and the long-lived editor). The host adapter drives it
    through the constructor, setUp(), postInitialise() and the destructor; products specialise it
    through the virtual hooks.

    Work from other threads (the sweeper). Off the message thread nothing posts a message, reports
    to the host or touches a component: it raises an atomic flag on the plug-in's FlagSweeper
    (getSweeper()), and the sweeper's message-thread timer lets each raised owner deliver once,
    coalesced, in order of registration. Parameters register in index order when postInitialise()
    freezes the parameter tables, so their asynchronous listeners hear changes made by the host or
    the audio thread that way; on the message thread a parameter still uses its own updater. The
    latency report and the content-change notification use the same sweeper. What the plug-in
    tells its format wrapper (host display, latency, slot values and gestures) goes through the
    host adapter's WrapperCalls, which decide when the wrapper may be called. A class of another
    layer names its own flags the same way:
      - one flag: a SweptFlag member, built with the plug-in on the thread that makes it,
            SweptFlag tempoChanged { plugin.getSweeper(), [this] { updateTempoDisplay(); } };
        and tempoChanged.raise() from any thread;
      - several flags: derive privately from FlagSweeper::Client, keep the flags as atomics, take a
        number with getSweeper().add (*this) while the plug-in is made, and on another thread
        store the flag then call getSweeper().raise (number); sweep() exchanges each flag with 0
        and delivers what was raised. Remove the number in the destructor.

    The core lock (getCoreLock(), a CoreLock). One critical section guards everything the audio
    core reads while it renders. The rules:
      - The audio thread takes it once per block, or once per chunk between events, with
        CoreLock::Scoped (getCoreLock(), CoreLock::audioSide), and does nothing under it but
        render: no parameter notification, no sequencer bookkeeping, no MIDI parsing.
      - Every other thread (message, host automation, preparation) holds it only around short
        sections that allocate nothing and do no file, XML or string work: a value handed to the
        core by a setter; the rate constants and the core's buffers in prepareFromHost().
      - A preset or state load parses and resolves everything first (names to parameters, texts
        to values), then applies the values with applyUnderCoreLockInPasses(), which releases the
        lock whenever a pass has held it for passBudgetMs: no hold comes near a block's length.
      - It is re-entrant: a setter called inside a pass takes it again at no cost. It is the only
        lock the audio thread may take. It is taken only through CoreLock::Scoped, which
        keeps each side's longest wait and hold and the function that held it longest. */
class BasePlugin : public Parameter::Listener,
                   public SoftwareDesignation
{
public:
    using IndexRanges = juce::Array<juce::Range<int>>;

    static constexpr int numHostSlots = 512;
    static constexpr int numContentKinds = 32;
    static constexpr int realtimeQualityIndex = 100009;
    static constexpr int offlineQualityIndex = 100010;

    /** Takes ownership of the manager and reads its definitions into it. */
    explicit BasePlugin (std::unique_ptr<ParameterManager> manager);
    ~BasePlugin() override;

    BasePlugin (const BasePlugin&) = delete;
    BasePlugin& operator= (const BasePlugin&) = delete;

    //==============================================================================================
    // Parameter::Listener: the plug-in hears every parameter synchronously, on the changing thread.
    void parameterChanged (Parameter* parameter) override;
    void parameterGestureBegan (Parameter* parameter) override;
    void parameterGestureEnded (Parameter* parameter) override;

    //==============================================================================================
    // Hooks
    virtual bool producesMidi();
    virtual int getLatencySamples();
    virtual IndexRanges getHostParameterRanges();
    virtual bool usesHostAutomationMap();
    virtual bool isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layout);
    virtual juce::String getMainPresetKindName();
    virtual bool hasMainPresetKind() = 0;
    virtual int getMainPresetParameterCount();
    virtual IndexRanges getMainPresetParameterRanges();
    virtual juce::String getMainPresetVersion();
    virtual int getNumPresetKinds();
    virtual juce::String getPresetKindName (int kind);
    virtual int findPresetKind (const juce::String& name);
    /** Called before every slot assignment; its answer changes nothing. */
    virtual bool willAssignHostSlot (int slot, Parameter* parameter, bool notify);
    /** Called once by the host adapter after the host parameters exist. */
    virtual void createContentSources();
    /** Called once by the host adapter after postInitialise(). */
    virtual void initialisationFinished();
    virtual void prepare (bool sampleRateChangedOrFirst, bool blockSizeChanged);
    virtual void release();
    /** Audio thread: the product renders the block. */
    virtual void processBlock (ProcessContext& context);
    virtual bool keepsDumpFile();
    /** The long-lived editor, made once by postInitialise(). The framework's editor by default;
        that default is defined beside the editor, in the GUI layer. */
    virtual std::unique_ptr<PluginEditorInterface> createEditor();
    virtual juce::String getProductName() const;
    virtual juce::String getProductCode() const;
    virtual juce::String getShortProductName() const = 0;
    virtual bool isStateXml (const juce::XmlElement* element);
    virtual void setStateFromXml (const juce::XmlElement* element);
    /** The state document; editorFlags go to the editor: 0 for the host chunk and the dump file,
        1 for the default-state file. */
    virtual std::unique_ptr<juce::XmlElement> createStateXml (int editorFlags);
    virtual juce::File getDefaultStateFile();
    virtual bool isUserSettingsXml (const juce::XmlElement* element);
    virtual const char* getFactoryStateData();
    virtual int getFactoryStateSize();
    virtual void factoryStateLoaded();
    virtual void defaultStateLoaded();
    virtual juce::String getParameterName (int index);
    /** Whether the About window shows scrolling credits, and their text. */
    virtual bool hasCredits() { return false; }
    virtual juce::String getCreditsText() { return {}; }
    virtual BasePluginCore* getCore() = 0;

    //==============================================================================================
    // SoftwareDesignation: what the framework can answer itself.
    juce::String getSoftwareName() const override { return getProductName(); }
    juce::String getModulePath() const override { return moduleFile.getFullPathName(); }
    juce::String getBuildTime() const override { return {}; }
    juce::String getBuildId() const override { return {}; }
    juce::String getArchitecture() const override { return "64bit"; }
    juce::String getBranch() const override { return {}; }
    juce::String getReleaseVersion() const override { return {}; }

    //==============================================================================================
    // Life cycle, run by the host adapter on the message thread.
    void setUp();
    void postInitialise();

    void setProcessor (juce::AudioProcessor* newProcessor) noexcept { processor = newProcessor; }
    juce::AudioProcessor* getProcessor() const noexcept { return processor; }
    /** The host adapter's way into the format wrapper, which decides when the wrapper may be
        called; every call the plug-in makes into its wrapper goes through it. Null: the plug-in
        calls its processor itself, on the message thread only. */
    void setWrapperCalls (WrapperCalls* calls) noexcept { wrapperCalls = calls; }
    WrapperCalls* getWrapperCalls() const noexcept { return wrapperCalls; }

    //==============================================================================================
    // Folders
    bool addNamedFolder (const juce::String& name, const juce::File& folder, bool create);
    juce::File getNamedFolder (const juce::String& name) const;
    const juce::File& getUserDataFolder() const noexcept { return userDataFolder; }
    const juce::File& getAppDataFolder() const noexcept { return appDataFolder; }
    const juce::File& getTemporaryFolder() const noexcept { return temporaryFolder.getFolder(); }
    const juce::File& getModuleFile() const noexcept { return moduleFile; }
    /** Where the file dialogs of the plug-in's kinds of files open (message thread). */
    FileChooserFolders& getFileChooserFolders() noexcept { return fileChooserFolders; }

    /** The base of the user data folder; the user's application-data folder by default. Tests
        point it elsewhere before setUp(). */
    void setUserDataRoot (const juce::File& root) { userDataRoot = root; }
    /** The base of the shared (factory) data folder; by default the plug-in's bundle resources. */
    void setCommonDataRoot (const juce::File& root) { commonDataRoot = root; }

    //==============================================================================================
    // Content-change notification, identity and the developer mode
    /** Any thread: onContentChanged (kind) follows once on the message thread. */
    void notifyContentChanged (int kind);
    std::function<void (int)> onContentChanged;

    /** Evaluated anew at every call: the "superpowers" file must hold the build's digest. */
    bool hasSuperpowers() const;
    /** The digest that unlocks developer mode; the build setting by default, empty = never. */
    void setDeveloperDigest (const juce::String& digest) { developerDigest = digest; }
    juce::String getWrapperTypeName() const;
    juce::String getBuildDescription() const;
    juce::FileLogger* getLogger() const noexcept { return logger.get(); }

    //==============================================================================================
    // Processing entry
    /** Audio thread, for every host block. */
    void processFromHost (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, bool bypassed);
    /** The host adapter's preparation: stores rate and size, then prepare() and the latency report. */
    void prepareFromHost (double sampleRate, int blockSize);
    void releaseFromHost();
    /** Any thread: whether the host has prepared the plug-in for playback and not released it. */
    bool isPrepared() const noexcept { return prepared.load (std::memory_order_relaxed); }
    /** Any thread, lock-free: true while the host has the plug-in prepared, on a thread that runs
        the host's blocks (of this or any other instance), unless it is the message thread. Hosts
        set automated values on the thread of a block just before it (VST3 and LV2 do), and some
        run blocks on whichever thread of a pool is free. */
    bool isAudioThread() const noexcept;
    void updateProcessingQuality();
    /** Tells the host the latency when it differs from what the processor reports, through the
        wrapper calls when there are some. Without them, on any thread but the message thread it
        only raises the latency flag; the sweeper reports once. */
    void reportLatency();
    /** The latency the host is told: the product's figure, read under the core lock. */
    int readLatencySamples();

    CoreLock& getCoreLock() noexcept { return coreLock; }

    /** The longest a pass of applyUnderCoreLockInPasses() holds the core lock. */
    static constexpr double passBudgetMs = 0.5;

    /** Message thread: calls apply (i) for every i in [0, count) under the core lock, releasing
        the lock between passes of at most about passBudgetMs, so the audio thread never waits for
        a whole load. apply only sets what was resolved before: it parses and allocates nothing. */
    template <typename Apply>
    void applyUnderCoreLockInPasses (int count, Apply&& apply)
    {
        for (int i = 0; i < count;)
        {
            {
                const CoreLock::Scoped lock (coreLock, CoreLock::messageSide);
                const auto passStart = juce::Time::getMillisecondCounterHiRes();
                do
                    apply (i++);
                while (i < count && juce::Time::getMillisecondCounterHiRes() - passStart < passBudgetMs);
            }

            // The lock is not fair: retaken at once it could be ours again before a waiting audio
            // thread wakes up. Let it in first (bounded, should it be slow to run).
            for (int spins = 0; spins < 1000 && coreLock.isAudioWaiting(); ++spins)
                std::this_thread::yield();
        }
    }
    const SampleRateConstants& getSampleRateConstants() const noexcept { return sampleRateConstants; }
    int getBlockSize() const noexcept { return blockSize; }
    bool isNonRealtime() const noexcept { return nonRealtime.load() != 0; }
    EnumParameter* getProcessingQuality() const noexcept { return processingQuality; }
    EnumParameter* getRealtimeQuality() const noexcept { return realtimeQuality; }
    EnumParameter* getOfflineQuality() const noexcept { return offlineQuality; }

    //==============================================================================================
    // Host-automation slots
    void assignHostSlot (int slot, Parameter* parameter, bool notify);
    void removeFromHostSlot (Parameter* parameter);
    /** Tells the host that the slots' names changed, through the wrapper calls when there are
        some. Without them, on any thread but the message thread it only raises a flag; the
        sweeper reports once. */
    void notifyHostParameterInfoChanged();
    juce::ValueTree createHostAutomationMapTree();
    void setHostAutomationMapFromTree (const juce::ValueTree& tree);
    /** Writes the map as an ".automap" template document. */
    bool saveHostAutomationTemplate (const juce::File& file);
    /** Reads an ".automap" template; false when the file gives no document. A map of another
        plug-in is read but changes nothing. */
    bool loadHostAutomationTemplate (const juce::File& file);

    int getHostSlotCount() const noexcept { return hostSlotCount; }
    /** The number of entries of the slot table (always 512), read under its lock. */
    int getNumHostSlotEntries() const;
    /** The parameter in a slot, read without a lock (any thread, the audio thread included);
        null for an empty or unknown slot. */
    Parameter* getHostSlotParameter (int slot) const;
    /** The slot holding the parameter's index, or -1. */
    int findHostSlot (const Parameter* parameter) const;
    float getCachedHostValue (int slot) const noexcept;
    /** Any thread: the value the host set for a slot. The call is marked (per thread) while the
        value is applied, so the plug-in does not echo it back to the host. */
    void setValueFromHost (int slot, float value);

    //==============================================================================================
    // Preset kinds (defined in BasePluginPresets.cpp). Kinds are 0-31; the base manages kind 0,
    // the main kind, when hasMainPresetKind() says so. Operations given a kind outside 0-31 or a
    // null preset do nothing. Loads run on their caller's thread; the core hears the bracket
    // under the core lock.

    /** Fills a kind's record; the ranges are kept sorted by their start. */
    void setPresetKind (const IndexRanges& ranges, int presetNameIndex, int kind, const juce::String& version);
    /** The kind's record, or null outside 0-31. */
    const PresetKind* getPresetKind (int kind) const noexcept;

    virtual int getPresetNameParameterIndex (int kind);
    /** Whether applying a preset of the kind returns the parameters it does not list to their
        defaults. */
    virtual bool resetsUnlistedPresetValues (int kind);
    virtual int findPresetKindOfParameter (int index);
    virtual juce::String getPresetFileExtension (int kind);

    /** The text of the kind's preset-name parameter, the "*" of a modified kind included; empty
        when the kind has no name parameter of the text kind. */
    virtual juce::String getPresetName (int kind);
    virtual void setPresetName (const juce::String& name, int kind);
    virtual juce::String getInitPresetName (int kind);

    /** The preset last loaded into the kind, as the plug-in then held it; null when the kind
        keeps none. Message thread, like the editor's reload and revert that read it. */
    virtual Preset* getCurrentPreset (int kind);
    /** Stores the kind's values into its current preset. Called on another thread (a load from a
        state the host hands over on its own thread), it only marks the kind, and the message
        thread stores the values as they then are. */
    virtual void updateCurrentPreset (int kind);
    virtual void reloadCurrentPreset (int kind);

    /** Replaces the preset's values by the plain texts of the kind's parameters and gives it
        the kind's name, version and current item information. */
    virtual void storePreset (Preset* preset, int kind);
    /** Applies the values inside the kind's ranges (locked parameters keep theirs) and the name. */
    virtual void applyPreset (const Preset* preset, int kind);
    virtual void beginPresetLoad (int kind);
    virtual void endPresetLoad (const Preset* preset, int kind, bool updateCurrent);
    /** The whole load; with skipWhenLoaded, a clean kind that holds this preset by name and
        content path is left alone. */
    void loadPreset (const Preset* preset, int kind, bool skipWhenLoaded);
    /** Removes the kind's "*" and re-arms its detector; returns the detector or null. */
    PresetChangeDetector* clearModifiedMark (int kind);
    /** The editor's revert: one unlocked parameter back to its text in its kind's current preset. */
    void revertParameterToCurrentPreset (int index);

    /** The information of the item last loaded into the kind. Any thread: a state document the
        host hands over or asks for on its own thread reads and writes it too. */
    ContentItemInfo getCurrentItemInfo (int kind) const;
    void setCurrentItemInfo (int kind, const ContentItemInfo& info);

    virtual PresetChangeDetector* getPresetChangeDetector (int kind);
    /** The kind's user folder source and factory package source; null when it has none. */
    virtual ContentSource* getUserContentSource (int kind);
    virtual ContentSource* getFactoryContentSource (int kind);
    /** The factory source of the main kind (null without a main kind or a package). */
    ContentSource* getMainFactorySource() const noexcept { return factoryContentSource.get(); }
    /** The key that checks the factory packages: "exponent,modulus" in hexadecimal, empty for
        the one this build embeds. */
    virtual juce::String getPackagePublicKey();
    /** Message thread: the kind's user source when it lists the name (ignoring case), otherwise
        its factory source, which may be null and is not asked. */
    virtual ContentSource* findContentSourceOfItem (const juce::String& itemName, int kind);
    /** Message thread: the listed item of that name in that source, or null. */
    virtual ContentItem* findContentItem (const juce::String& itemName, int kind);
    /** Message thread: loads the item through its source; true when it was loaded. */
    virtual bool loadContentItem (const juce::String& itemName, int kind);
    virtual juce::File getUserPresetsFolder (int kind);
    /** Where the kind's sources keep their tagging and favourites files. */
    virtual juce::File getContentSettingsFolder (int kind);

    /** A new `Preset` element (with its name) holding the kind's current values; null outside
        0-31. */
    std::unique_ptr<juce::XmlElement> createPresetXml (int kind);
    /** Reads the element (null: nothing) and loads it into the kind. */
    void applyPresetXml (const juce::XmlElement* element, int kind);
    /** The main preset inside the state document: the main kind in the base. */
    virtual std::unique_ptr<juce::XmlElement> createParametersStateXml();
    virtual void applyParametersStateXml (const juce::XmlElement* element);

    //==============================================================================================
    // State. Documents are made and applied on any thread: the host's for its chunk (JUCE's LV2
    // and Linux VST3 plug-ins), the message thread for the files and at start-up. What the sound
    // needs applies at once; the editor's element is read and written on the message thread
    // only, and elsewhere comes from the last one handed over or from the editor's snapshot.
    std::unique_ptr<juce::XmlElement> createStateRootXml (const juce::String& tag) const;
    void loadFactoryState();
    /** The editor's command: writes the state (editor flags 1) as the default-state file. */
    bool saveDefaultState();
    /** The editor's command: deletes the default-state file, then applies the factory state. False
        when the file is still there (the factory state is applied all the same). */
    bool restoreDefaultState();
    void loadDumpFile();
    void saveDumpFile();
    juce::File getDumpFile() const;
    bool isRestoring() const noexcept { return restoring.load() != 0; }
    /** Takes the editor's element as it stands now, for state documents made on other threads;
        the editor calls it whenever what it saves may have changed. Any thread: off the message
        thread it only raises a flag, and the message thread takes it. */
    void refreshEditorStateSnapshot();

    int getStateHandOverCount() const noexcept { return stateHandOverCount.load(); }
    void countStateHandOver() noexcept { ++stateHandOverCount; }

    //==============================================================================================
    /** The plug-in's sweeper: the one way work done off the message thread reaches it. */
    FlagSweeper& getSweeper() noexcept { return sweeper; }

    //==============================================================================================
    ParameterManager& getParameterManager() const noexcept { return *parameterManager; }
    MidiControlMap& getMidiControlMap() noexcept { return midiControlMap; }
    /** The editor made by createEditor(), null before postInitialise() and after deleteEditor().
        GUI code reaches the framework's editor through BasePluginEditor::of(). */
    PluginEditorInterface* getEditor() const noexcept { return editor.get(); }
    /** The host adapter's destructor: stops the editor's timer and deletes it. */
    void deleteEditor();

    /** Writes a document the way every file of the plug-in is written: UTF-8 without byte-order
        mark, declaration and an empty line, attribute wrap at 60, CR LF. The file is replaced only
        by a complete document (see SafeFileWriter): on failure it keeps its bytes. */
    static bool writeXmlFile (const juce::XmlElement& element, const juce::File& file);
    /** The same for a text: UTF-8 without byte-order mark, CR LF line ends, replaced whole or not
        at all. Use it instead of juce::File::replaceWithText, which replaces the target even
        when writing its temporary file failed. */
    static bool writeTextFile (const juce::String& text, const juce::File& file);
    /** Reads a document file: UTF-16 with either byte-order mark, else UTF-8 (leading mark skipped). */
    static std::unique_ptr<juce::XmlElement> readXmlFile (const juce::File& file);

protected:
    /** Audio-thread state that products read during processBlock(). */
    ProcessContext& getProcessContext() noexcept { return processContext; }

private:
    /** Raised kinds reach the message thread through its updater when raised there, else
        through the plug-in's sweeper. */
    class ContentChangeNotificator : public juce::AsyncUpdater,
                                     private FlagSweeper::Client
    {
    public:
        explicit ContentChangeNotificator (BasePlugin& ownerToUse);
        ~ContentChangeNotificator() override;
        void handleAsyncUpdate() override;
        void raise (int kind);

        std::array<std::atomic<int>, numContentKinds> flags {};

    private:
        void sweep() override { handleAsyncUpdate(); }

        BasePlugin& owner;
        int sweepNumber = -1;
    };

    void setUpFolders();
    void openDeveloperLog();
    void registerAsListener();
    void setUpMainPresetKind();
    juce::File findMainFactoryPackage();
    /** The editor's element of a document made on the calling thread (see the State section). */
    std::unique_ptr<juce::XmlElement> createEditorStateXml (int editorFlags);
    void restoreEditorState (const juce::XmlElement& element);
    void deliverPendingEditorState();
    void storeMarkedCurrentPresets();
    void fillHostSlots();
    void copyQualityForMode();
    /** Any thread, lock-free: the slot holding the parameter, or -1. */
    int findHostSlotWithoutLock (const Parameter* parameter) const noexcept;

    // First member: it outlives every flag owner below, all of which leave it in their destructors.
    FlagSweeper sweeper;
    // Counted on whatever thread the host restores state from.
    std::atomic<int> stateHandOverCount { 0 };
    std::atomic<int> nonRealtime { 0 };
    std::unique_ptr<PluginEditorInterface> editor;
    juce::File moduleFile;
    juce::File userDataFolder, appDataFolder;
    TemporaryFolder temporaryFolder;
    juce::File userDataRoot, commonDataRoot;
    juce::HashMap<juce::String, juce::File> namedFolders;
    FileChooserFolders fileChooserFolders;
    std::unique_ptr<ParameterManager> parameterManager;

    // Host-automation slots: each structure has its own lock and no code holds both.
    juce::CriticalSection slotLock;
    juce::Array<Parameter*> hostSlots;
    juce::CriticalSection indexMapLock;
    juce::HashMap<int, int> slotOfIndex { 101 };
    // What the table holds, readable without its lock: the listener runs on the audio thread too
    // (MIDI control), where the only lock allowed is the core lock.
    std::array<std::atomic<Parameter*>, numHostSlots> slotMirror {};
    std::array<std::atomic<float>, numHostSlots> cachedHostValues {};
    int hostSlotCount = 0;

    MidiControlMap midiControlMap;
    EnumParameter* processingQuality = nullptr;
    EnumParameter* realtimeQuality = nullptr;
    EnumParameter* offlineQuality = nullptr;
    SampleRateConstants sampleRateConstants;
    int blockSize = 0;
    bool preparedOnce = false;
    std::atomic<bool> prepared { false };
    CoreLock coreLock;
    ContentChangeNotificator contentChangeNotificator { *this };
    SweptFlag latencyFlag { sweeper, [this] { reportLatency(); } };
    std::atomic<int> restoring { 0 };
    juce::AudioProcessor* processor = nullptr;
    WrapperCalls* wrapperCalls = nullptr;
    ProcessContext processContext;
    juce::String developerDigest;
    std::unique_ptr<juce::FileLogger> logger;

    std::array<PresetKind, numContentKinds> presetKinds;
    // Loads write them and state documents read them, on whichever thread runs them; every access
    // holds the lock for one copy.
    mutable juce::CriticalSection itemInfoLock;
    std::array<ContentItemInfo, numContentKinds> currentItemInfos;
    // Kinds whose current preset a load on another thread left for the message thread to store.
    std::array<std::atomic<int>, numContentKinds> currentPresetsToStore {};
    SweptFlag currentPresetsFlag { sweeper, [this] { storeMarkedCurrentPresets(); } };
    std::unique_ptr<Preset> currentPreset;
    std::unique_ptr<PresetChangeDetector> presetChangeDetector;
    std::unique_ptr<ContentSource> userContentSource, factoryContentSource;

    // The editor's element for documents made off the message thread, under the lock: the one
    // last handed over on another thread and not yet applied (numbered, so a delivery can tell it
    // from a newer one), else the editor's own as the message thread last took it.
    juce::CriticalSection editorStateLock;
    std::unique_ptr<juce::XmlElement> pendingEditorState, editorStateSnapshot;
    juce::uint32 pendingEditorStateNumber = 0;
    SweptFlag editorStateDelivery { sweeper, [this] { deliverPendingEditorState(); } };
    SweptFlag editorSnapshotFlag { sweeper, [this] { refreshEditorStateSnapshot(); } };
    SweptFlag parameterInfoFlag { sweeper, [this] { notifyHostParameterInfoChanged(); } };

    JUCE_LEAK_DETECTOR (BasePlugin)
};

/** True when the host process's executable is named "host.exe", in any letter case. */
bool runsInHostExe();
