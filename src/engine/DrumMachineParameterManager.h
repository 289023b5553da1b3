#pragma once

#include "engine/InstrumentType.h"
#include "parameters/BoolParameter.h"
#include "parameters/EnumParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "parameters/InterpolatedFloatParameterWrapper.h"
#include "parameters/ParameterFormatter.h"
#include "parameters/ParameterManager.h"
#include "parameters/ParameterPadlockRange.h"
#include "parameters/StateParameter.h"

#include <array>
#include <utility>

class BasePlugin;

/** The drum machine's parameter manager: its own float kinds and instrument lists while the
    definition document is read, direct pointers to what the engine reads every block, the
    dynamic parameters (per-instrument strip copies, output routing, routing switches, preset
    names), the strip view's mirroring of the selected instrument, the Int Seq padlock, and the
    solo/mute and bus-effect-order operations of the editor.

    The product derives from it and supplies its tables of per-instrument indices. */
class DrumMachineParameterManager : public ParameterManager,
                                    public ParameterFormatter
{
public:
    //==============================================================================================
    // Float kinds, chosen by the definition's subtype

    /** Strip levels -320..24 dB: 16 n^4 as a gain; n 0.5 is 0 dB. */
    class StripLevelParameter : public FloatParameter
    {
    public:
        StripLevelParameter (int index, const juce::String& name, float defaultValue);
        StripLevelParameter (const StripLevelParameter& prototype, int index, const juce::String& name);
        std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;
        float normalisedToValue (float normalised) const override;
        float valueToNormalised (float value) const override;
    };

    /** Equaliser gains -24..24 dB, linear. */
    class EQGainParameter : public FloatParameter
    {
    public:
        EQGainParameter (int index, const juce::String& name, float defaultValue);
        EQGainParameter (const EQGainParameter& prototype, int index, const juce::String& name);
        std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;
        float normalisedToValue (float normalised) const override;
        float valueToNormalised (float value) const override;
    };

    /** The distortion's band split gap as a ratio, an octave scale: 2^(6 n - 3). */
    class DistortionGapParameter : public FloatParameter
    {
    public:
        DistortionGapParameter (int index, const juce::String& name, float minimum, float maximum, float defaultValue);
        DistortionGapParameter (const DistortionGapParameter& prototype, int index, const juce::String& name);
        std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;
        float normalisedToValue (float normalised) const override;
        float valueToNormalised (float value) const override;
    };

    /** Equaliser frequencies 20..16000 Hz on an exponential curve through 1000 Hz at n 0.5. */
    class EQFrqParameter : public FloatParameter
    {
    public:
        static constexpr double defaultA = 68.50213980028536;
        static constexpr double defaultB = 5.456505816839458;
        static constexpr double defaultC = -48.502139800285796;

        EQFrqParameter (int index, const juce::String& name, float defaultValue);
        EQFrqParameter (const EQFrqParameter& prototype, int index, const juce::String& name);
        ~EQFrqParameter() override;
        std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;
        float normalisedToValue (float normalised) const override;
        float valueToNormalised (float value) const override;

    private:
        double a = defaultA, b = defaultB, c = defaultC;
    };

    /** Equaliser widths 4 down to 0.5 octaves as the knob turns up. */
    class EQBandwidthParameter : public FloatParameter
    {
    public:
        EQBandwidthParameter (int index, const juce::String& name, float defaultValue);
        EQBandwidthParameter (const EQBandwidthParameter& prototype, int index, const juce::String& name);
        std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;
        bool isInverted() const override;
        float normalisedToValue (float normalised) const override;
        float valueToNormalised (float value) const override;
    };

    /** The filter LFO's rate curve, 0.0125..20 Hz, 0.5 Hz at n 0.5. */
    class LFOFrequencyWrapper : public InterpolatedFloatParameterWrapper
    {
    public:
        float computeValue (float normalised) const override;
        float computeNormalised (float value) const override;
    };

    /** The delay feedback filter's curve, 10..16000 Hz, 1000 Hz at n 0.5. */
    class DelayFilterFrequencyWrapper : public InterpolatedFloatParameterWrapper
    {
    public:
        float computeValue (float normalised) const override;
        float computeNormalised (float value) const override;
    };

    /** A float whose curve is one of the manager's interpolated wrappers (shared by clones). */
    class WrappedFrequencyParameter : public FloatParameter
    {
    public:
        WrappedFrequencyParameter (int index, const juce::String& name, float minimum, float maximum, float defaultValue,
                                   const InterpolatedFloatParameterWrapper& wrapper);
        WrappedFrequencyParameter (const WrappedFrequencyParameter& prototype, int index, const juce::String& name);
        ~WrappedFrequencyParameter() override;
        float normalisedToValue (float normalised) const override;
        float valueToNormalised (float value) const override;
        const InterpolatedFloatParameterWrapper& getWrapper() const noexcept { return *wrapper; }

    private:
        const InterpolatedFloatParameterWrapper* wrapper;
    };

    class LFOFrequencyParameter : public WrappedFrequencyParameter
    {
    public:
        using WrappedFrequencyParameter::WrappedFrequencyParameter;
        std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;
    };

    class DelayFilterFrequencyParameter : public WrappedFrequencyParameter
    {
    public:
        using WrappedFrequencyParameter::WrappedFrequencyParameter;
        std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;
    };

    /** The reverb's early room size in metres. */
    class EarlySizeParameter : public FloatParameter
    {
    public:
        EarlySizeParameter (int index, const juce::String& name, float minimum, float maximum, float defaultValue);
        EarlySizeParameter (const EarlySizeParameter& prototype, int index, const juce::String& name);
        std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;
        float normalisedToValue (float normalised) const override;
        float valueToNormalised (float value) const override;
    };

    /** The reverb's late room size in metres. */
    class LateSizeParameter : public FloatParameter
    {
    public:
        LateSizeParameter (int index, const juce::String& name, float minimum, float maximum, float defaultValue);
        LateSizeParameter (const LateSizeParameter& prototype, int index, const juce::String& name);
        std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;
        float normalisedToValue (float normalised) const override;
        float valueToNormalised (float value) const override;
    };

    /** The reverb's colours (damping frequencies), 20..22000 Hz, 2000 Hz at n 0.5. */
    class AttenuationParameter : public FloatParameter
    {
    public:
        AttenuationParameter (int index, const juce::String& name, float minimum, float maximum, float defaultValue);
        AttenuationParameter (const AttenuationParameter& prototype, int index, const juce::String& name);
        std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;
        float normalisedToValue (float normalised) const override;
        float valueToNormalised (float value) const override;
    };

    //==============================================================================================
    // Indices

    static constexpr int firstStripTemplate = 145;
    static constexpr int lastStripTemplate = 176;
    static constexpr int numStripRows = lastStripTemplate - firstStripTemplate + 1;
    static constexpr int numInstruments = TAMBOREL::numInstruments;
    static constexpr int numOutputRoutings = 23;
    static constexpr int firstOutputRouting = 500;
    static constexpr int firstInstrumentRoutingEnabled = 560;
    static constexpr int firstTriggerRoutingEnabled = 552;
    static constexpr int firstBusRoutingEnabled = 550;
    static constexpr int firstPresetName = 600;
    static constexpr int intSeqIndex = 330;
    static constexpr int intSeqPadlockIndex = 331;
    static constexpr int bus1FxOrderIndex = 177;
    static constexpr int bus2FxOrderIndex = 182;
    static constexpr int selectedInsertBus1Index = 339;
    static constexpr int selectedInsertBus2Index = 340;
    static constexpr int numFx = 10;
    static constexpr int numFxSlots = 5;

    /** The index of instrument t's copy of strip row i. */
    static constexpr int stripCopyIndex (int instrument, int row) noexcept { return 1000 * (instrument + 1) + row; }

    //==============================================================================================

    /** The plug-in is only stored (it may not exist yet); a null plug-in reads as not restoring. */
    explicit DrumMachineParameterManager (BasePlugin* owner);
    ~DrumMachineParameterManager() override;

    // ParameterManager hooks
    void parameterChanged (Parameter* parameter) override;
    bool isParameterLocked (int index) override;
    bool canBeMidiControlled (const Parameter* parameter) override;
    bool isValueParameter (const Parameter* parameter) override;
    bool showsValueTooltip (const Parameter* parameter) override;
    Parameter* getAssignableParameter (Parameter* parameter) override;
    Parameter* getStoredParameter (Parameter* parameter) override;
    std::unique_ptr<Parameter> createFloatParameter (int index, const juce::String& name, float minimum, float maximum,
                                                     float defaultValue, const juce::String& subtype) override;
    std::unique_ptr<Parameter> createEnumParameter (int index, const juce::String& name, const juce::String& items,
                                                    const juce::String& defaultText, const juce::String& subtype) override;
    ParameterFormatter* getFormatterForIndex (int index) override;
    void definitionsLoaded() override;

    /** The product's per-instrument indices; -1 (or {0, 0}) outside its instruments. */
    virtual int getMuteParameterIndex (int instrument) = 0;
    virtual int getSoloParameterIndex (int instrument) = 0;
    virtual int getRandomAmountParameterIndex (int track) = 0;
    /** The instrument's whole group of parameters, [first, end). */
    virtual std::pair<int, int> getVoiceParameterRange (int instrument) = 0;

    // ParameterFormatter, for "Dist. Split Gap" and "B.Crusher Frequency"
    juce::String formatValue (const Parameter* parameter) override;

    /** The dynamic parameters, each created once, in this order, after the definitions. */
    void createStripParameters();
    void createOutputRoutingParameters();
    void createRoutingEnabledParameters();
    void createPresetNameParameters();

    /** Editor clicks on an instrument's Mute or Solo; modifier is Ctrl. Message thread. */
    void toggleMute (int instrument, bool modifier);
    void toggleSolo (int instrument, bool modifier);

    /** Bus-effect order: bus 0 is Bus 1, bus 1 is Bus 2; slots 0..4; FX ids 0..9. Calls outside
        these answer -1 or do nothing. */
    int getFxAtSlot (int bus, int slot) const;
    int findFxSlot (int bus, int fxId) const;
    void moveFxToSlot (int bus, int fxId, int slot);
    void swapFxBetweenBuses (int bus1Slot, int bus2Slot);

    /** Instrument t's copy of strip row i, null before the copies exist or outside the ranges. */
    Parameter* getStripCopy (int instrument, int row) const noexcept;
    /** Template row i (145..176), null when the definitions lack it. */
    Parameter* getStripTemplate (int row) const noexcept;

    const juce::String& getInstrumentAbbreviations() const noexcept { return instrumentAbbreviations; }
    const juce::String& getInstrumentAbbreviationsWithNone() const noexcept { return instrumentAbbreviationsWithNone; }
    ParameterPadlockRange& getIntSeqPadlock() noexcept { return intSeqPadlock; }
    const LFOFrequencyWrapper& getLfoFrequencyWrapper() const noexcept { return lfoFrequencyWrapper; }
    const DelayFilterFrequencyWrapper& getDelayFilterFrequencyWrapper() const noexcept { return delayFilterFrequencyWrapper; }

    // Read directly by the plug-in and the engine; null until found or created.
    BasePlugin* plugin;
    EnumParameter* selectedStripInstrument = nullptr;
    EnumParameter* selectedDrumMapInstrument = nullptr;
    BoolParameter* enableMidiOut = nullptr;
    BoolParameter* hostLink = nullptr;
    EnumParameter* sequencerMode = nullptr;
    IntParameter* bus1FxOrder = nullptr;
    IntParameter* bus2FxOrder = nullptr;
    std::array<StateParameter*, numFx> fxActive {};
    std::array<EnumParameter*, numOutputRoutings> outputRoutingParameters {};
    std::array<StateParameter*, numInstruments> instrumentRoutingEnabled {};
    std::array<StateParameter*, 3> triggerRoutingEnabled {};
    std::array<StateParameter*, 2> busRoutingEnabled {};
    BoolParameter* drumMapMidiLearn = nullptr;
    IntParameter* selectedPattern = nullptr;
    /** Per instrument: its Mute, then its Solo switch. */
    std::array<std::pair<StateParameter*, StateParameter*>, numInstruments> instrumentMuteSolo {};

private:
    IntParameter* fxOrderParameter (int bus) const noexcept;
    int selectedStripIndex() const noexcept;
    /** The exclusive and the inverting click on one kind of switch (mute = first). */
    void toggleSwitch (int instrument, bool mute, bool exclusive);
    static void setWithGesture (Parameter& parameter, bool value);

    juce::String instrumentAbbreviations;
    juce::String instrumentAbbreviationsWithNone;
    ParameterPadlockRange intSeqPadlock;
    LFOFrequencyWrapper lfoFrequencyWrapper;
    DelayFilterFrequencyWrapper delayFilterFrequencyWrapper;

    // The strip view's mirroring reads these tables: no lookup and no lock on whatever thread
    // (audio thread for MIDI-learned knobs, host threads for automation) changed a value.
    std::array<Parameter*, numStripRows> stripTemplates {};
    std::array<std::array<Parameter*, numStripRows>, numInstruments> stripCopies {};
    bool stripParametersCreated = false, outputRoutingCreated = false, routingEnabledCreated = false,
         presetNamesCreated = false;
};

/** The five FX ids of a bus's order value, slot 0 (the ten-thousands digit) first. */
void splitFxOrder (int value, int digits[5]) noexcept;
