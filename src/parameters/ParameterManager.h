#pragma once

#include "parameters/Parameter.h"
#include "parameters/PresetValues.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

class ParameterFormatter;

/** Owns every parameter of the plug-in and finds them by index and by name. Builds the common
    parameters, reads the embedded definition document, keeps the group table, the definition
    texts (the defaults a reset returns to) and the start-up values (the defaults the host sees),
    and stores and applies preset values over index ranges.

    A product's manager derives from it and completes the definitions through the virtual hooks.
    Lookups may come from any thread; parameters are registered only during start-up and never
    removed before the manager dies, so a pointer from a lookup stays valid for its life. Until
    the tables are frozen (when the plug-in is initialised) lookups take the read lock; after it
    nothing changes the tables, so lookups read them without any lock and adding asserts. */
class ParameterManager : public Parameter::Listener
{
public:
    /** An entry of the group table: the indices [range.getStart(), range.getEnd()) belong to it. */
    struct Group
    {
        juce::String name;
        juce::Range<int> range;
    };

    using IndexRanges = juce::Array<juce::Range<int>>;

    // The common parameters every plug-in of the framework has.
    enum CommonIndex
    {
        presetNameIndex = 100000,
        settingsIndex,
        aboutIndex,
        presetPreviousIndex,
        presetNextIndex,
        presetBrowseIndex,
        presetInitIndex,
        presetReloadIndex,
        presetSaveIndex,
        endOfCommonIndices
    };

    /** "Selected Instrument Strip", re-announced after presets are applied. */
    static constexpr int selectedInstrumentStripIndex = 341;

    ParameterManager();
    ~ParameterManager() override;

    ParameterManager (const ParameterManager&) = delete;
    ParameterManager& operator= (const ParameterManager&) = delete;

    // Parameter::Listener: a product's manager may listen to its own parameters.
    void parameterChanged (Parameter*) override {}
    void parameterGestureBegan (Parameter*) override {}
    void parameterGestureEnded (Parameter*) override {}

    /** Applies the preset's values that lie in the ranges (sorted by first index), skipping
        locked indices; with resetUnlisted, the other indices of the ranges return to their
        definition texts. Runs on the message thread. */
    virtual void applyPresetValues (const PresetValues& preset, const IndexRanges& ranges, bool resetUnlisted);

    /** A locked parameter keeps its value while presets are applied. */
    virtual bool isParameterLocked (int index);
    /** MIDI controller maps skip parameters that answer false. */
    virtual bool canBeMidiControlled (const Parameter* parameter);
    /** False for the momentary actions, whose popup shows no value. */
    virtual bool isValueParameter (const Parameter* parameter);
    /** True for float parameters, which show a value tooltip on a plain click. */
    virtual bool showsValueTooltip (const Parameter* parameter);
    /** The parameter that MIDI learn and host-slot assignment act on for a control. */
    virtual Parameter* getAssignableParameter (Parameter* parameter);
    /** The parameter whose stored preset value a reset restores. */
    virtual Parameter* getStoredParameter (Parameter* parameter);

    /** The float kind for a subtype of the definition document; a plain FloatParameter for a
        subtype the base does not know. */
    virtual std::unique_ptr<Parameter> createFloatParameter (int index, const juce::String& name, float minimum,
                                                             float maximum, float defaultValue,
                                                             const juce::String& subtype);
    virtual std::unique_ptr<Parameter> createEnumParameter (int index, const juce::String& name,
                                                            const juce::String& items,
                                                            const juce::String& defaultText,
                                                            const juce::String& subtype);
    /** The formatter stored in every parameter the definition reader builds; not owned. */
    virtual ParameterFormatter* getFormatterForIndex (int index);
    /** Called once after the definition document was read, before the defaults are recorded. */
    virtual void definitionsLoaded() {}

    //==============================================================================================
    // Building

    void createCommonParameters();

    /** Reads a definition document from raw bytes (UTF-8 with or without a byte-order mark, or
        UTF-16 with one). Nothing for null data or size 0 or text that does not parse. */
    void loadDefinitions (const char* data, int size);

    /** Reads a parsed definition document: groups, their params, and params under the root. */
    void readDefinitions (const juce::XmlElement& root);

    /** Builds and registers one parameter from a `param` element; null when the element is
        skipped or the manager refused the parameter. */
    Parameter* createParameterFromXml (const juce::XmlElement& param);

    /** Registers a parameter. A parameter whose index or name is taken is deleted and false is
        returned; the first one stays. Ownership passes in every case. */
    bool addParameter (std::unique_ptr<Parameter> parameter);

    /** Message thread, once the plug-in is initialised: the tables become read-only (adding a
        parameter asserts and is refused) and every parameter is registered on the sweeper in
        index order, so changes made off the message thread reach asynchronous listeners through
        it, in index order. The sweeper must outlive the manager. A second call does nothing. */
    void freeze (FlagSweeper& sweeper);
    /** The plug-in's sweeper, given by the plug-in when it takes the manager (before any
        parameter listener is built); null for a manager on its own. */
    void setSweeper (FlagSweeper& sweeperToUse) noexcept { sweeper = &sweeperToUse; }
    FlagSweeper* getSweeper() const noexcept { return sweeper; }
    bool isFrozen() const noexcept { return frozen.load (std::memory_order_acquire); }
    /** The lock of the tables (read: lookups before the freeze; write: registration). Whoever
        must keep the tables still across several calls holds its read side; the audio thread
        never takes it. */
    juce::ReadWriteLock& getTableLock() const noexcept { return lock; }

    /** The embedded definition document. */
    const char* getDefinitionData() const noexcept { return definitionData; }
    int getDefinitionSize() const noexcept { return definitionSize; }

    /** The `application` attribute of the definition document's root. */
    const juce::String& getApplication() const noexcept { return application; }

    //==============================================================================================
    // Lookups: under the read lock for their own duration until the tables are frozen, then
    // without a lock (any thread, the audio thread included)

    Parameter* getParameter (int index) const;
    Parameter* findParameterByName (const juce::String& name) const;
    int getParameterIndexByName (const juce::String& name) const;
    juce::String getParameterName (int index) const;

    /** The parameters in registration order. */
    int getNumParameters() const;
    Parameter* getParameterAt (int position) const;

    int getNumGroups() const noexcept { return (int) groups.size(); }
    const Group& getGroup (int position) const { return groups[(size_t) position]; }
    /** The position of the first group whose range holds the index; -1 when none does. */
    int findGroupIndex (int index) const;

    int getIntValue (int index) const;
    bool getBoolValue (int index) const;
    juce::String getText (int index) const;

    //==============================================================================================
    // Changes by index: always notify; nothing for an absent index

    void setIntValue (int index, int value);
    void setBoolValue (int index, bool value);
    void setText (int index, const juce::String& text);
    void copyValue (int targetIndex, int sourceIndex);
    void toggleBoolValue (int index);
    /** Re-announces "Selected Instrument Strip" without changing it. */
    void renotifySelectedStrip();

    //==============================================================================================
    // Snapshots and presets

    /** Records every parameter's text: the values a reset returns to. */
    void takeDefinitionSnapshot();
    /** Records every parameter's normalised value: the defaults the host is told. */
    void takeStartupSnapshot();

    /** The normalised value recorded at start-up; 0 for an index without one. */
    float getStartupValue (int index) const;
    bool hasStartupValue (int index) const;
    /** The text recorded after the definitions; empty for an index without one. */
    juce::String getDefinitionText (int index) const;
    bool hasDefinitionText (int index) const;

    /** Replaces the preset's values by the texts of the parameters in the ranges, sorted by index. */
    void storeValues (PresetValues& preset, const IndexRanges& ranges) const;

    /** The note state shown and played by the on-screen keyboard. */
    juce::MidiKeyboardState& getKeyboardState() noexcept { return keyboardState; }

private:
    template <typename Function>
    auto read (Function&& function) const;

    void readGroup (const juce::XmlElement& group);
    std::unique_ptr<Parameter> buildKind (const juce::XmlElement& param, int index, const juce::String& name);

    std::vector<std::unique_ptr<Parameter>> parameters;
    juce::String application;
    juce::HashMap<int, Parameter*> byIndex { 10000 };
    juce::HashMap<juce::String, Parameter*> byName { 10000 };
    juce::HashMap<int, float> startupValues;
    juce::HashMap<int, juce::String> definitionTexts;
    std::vector<Group> groups;
    const char* definitionData = nullptr;
    int definitionSize = 0;
    mutable juce::ReadWriteLock lock;
    std::atomic<bool> frozen { false };
    FlagSweeper* sweeper = nullptr;
    juce::MidiKeyboardState keyboardState;

    JUCE_LEAK_DETECTOR (ParameterManager)
};
