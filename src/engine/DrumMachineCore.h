#pragma once

#include "core/BasePluginCore.h"
#include "dsp/blocks/MeterScale.h"
#include "dsp/effects/MasterBusProcessor.h"
#include "dsp/voices/DrumMachineInstrument.h"
#include "engine/Bus.h"
#include "engine/BusEffects.h"
#include "engine/DrumMachineTrigger.h"
#include "engine/EffectParameterDispatch.h"
#include "engine/LatencyCompensation.h"
#include "engine/OutputMixer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

class BasePlugin;
class ParameterManager;
class SampleRateConstants;

/** The drum machine's audio core: 17 instrument slots (the product core fills them with its
    voices and owns them), three trigger outputs, two effect buses over the ten shared effects,
    the master bus and the latency compensation that keeps every path aligned.

    The block processing drives it under the plug-in's core lock: noteOn, renderBlock and
    parameterChanged run on the audio thread (and parameterChanged on any thread that changes a
    value) and allocate nothing; prepare and the preset-load bracket run under the same lock.

    A derived core calls the base first in prepare, parameterChanged, renderBlock and noteOn, then
    adds its own work. */
class DrumMachineCore : public BasePluginCore,
                        private BusSourceProvider
{
public:
    static constexpr int numInstruments = 17;
    static constexpr int numTriggers = 3;
    static constexpr float velocityScale = 1.377f;

    DrumMachineCore (BasePlugin& plugin, ParameterManager& manager);
    ~DrumMachineCore() override;

    void prepare (bool sampleRateChanged, bool blockSizeChanged) override;
    void parameterChanged (Parameter* parameter) override;
    void beginPresetLoad (int kind) override;
    void endPresetLoad (int kind) override;

    /** Audio thread: renders one chunk of numSamples (1 .. the prepared block size; anything else
        does nothing) into the core's buffers. This body does not look at bypassed. */
    virtual void renderBlock (int numSamples, bool bypassed);
    /** Under the core lock: the longest chunk renderBlock renders (0 before the first prepare). */
    int getPreparedBlockSize() const noexcept { return preparedBlockSize; }

    /** Audio thread: a note for instrument 0..16 (others do nothing) at velocity 0..1. */
    virtual void noteOn (int instrument, double velocity);

    /** The instrument in slot 0..16, answered by the product core. */
    virtual DrumMachineInstrument* getInstrument (int instrument) = 0;

    /** Block processing, under the core lock: the host's tempo for the Delay and the Filter's
        oscillators, and its position in quarter notes for the Filter's oscillators. */
    void setHostTempo (double beatsPerMinute);
    void syncToHostPosition (double positionQuarterNotes);

    // Read by the block processing after a render ---------------------------------------------
    /** The master bus's output of the last chunk. */
    const juce::AudioBuffer<double>& getMasterOutput() const noexcept { return masterInput; }
    /** The 23 routable signals of the last chunk, in the mixer's order (instrument slots that are
        empty offer none). */
    void getSourceSignals (OutputMixer::Sources& sources) const noexcept;
    /** The three latency parts the plug-in sums: T2, the strip look-ahead A and the master M. */
    int getBusChainLatency() const noexcept { return buses[1].chainLatency; }
    int getStripLookAheadLatency() const noexcept { return stripLookAheadLatency; }
    int getMasterLatency() const noexcept { return masterLatency; }
    int getLatencySamples() const noexcept { return getBusChainLatency() + stripLookAheadLatency + masterLatency; }

    // Parts of the engine, for the plug-in, the editor and tests --------------------------------
    Bus& getBus (int busIndex) noexcept { return buses[(size_t) (busIndex & 1)]; }
    BusEffects& getEffects() noexcept { return effects; }
    MasterBusProcessor& getMasterBus() noexcept { return masterBus; }
    DrumMachineTrigger& getTrigger (int trigger) noexcept { return triggers[(size_t) trigger]; }
    DrumMachineInstrument* getInstrumentSlot (int instrument) const noexcept;
    bool isSideChainSource (int instrument) const noexcept;
    bool isPresetLoading() const noexcept { return presetLoading; }
    /** Whether the last chunk skipped the buses and the master bus: nothing sounded and no
        running effect's tail rang (the engine's idle path). */
    bool areBusesStandingStill() const noexcept { return busesStoodStill; }
    /** Any thread: the published reading of effect meter 2 x FX id + channel. */
    double getFxMeterValue (int meterIndex) const noexcept { return effects.getMeterValue (meterIndex); }

protected:
    /** The product core stores its voices here (it keeps ownership). */
    void setInstrument (int instrument, DrumMachineInstrument* voice) noexcept;

    const SampleRateConstants& getConstants() const noexcept { return rateConstants; }
    BasePlugin& getPlugin() noexcept { return ownerPlugin; }

private:
    // Latency (see LatencyCompensation) --------------------------------------------------------
    void recomputeAllLatencies() noexcept;
    void recomputeBusChains() noexcept;
    void recomputeMasterLatency() noexcept;
    void recomputeBusSendPath() noexcept;
    void recomputeInstrumentDelays (int instrument) noexcept;
    void recomputeTriggerDelays (int trigger) noexcept;
    void recomputeEverySourceDelays() noexcept;
    void recomputeStripAlignment() noexcept;
    void recomputeSideChainSources() noexcept;
    void applySourceDelays (DrumMachineInstrument& source, bool hasSend) noexcept;
    void sizeCompensationLines();

    // Dispatch --------------------------------------------------------------------------------
    void applyStripParameter (int instrument, int row, const Parameter& parameter);
    void applyTriggerParameter (int trigger, int row, const Parameter& parameter);
    void applyRecompute (int what) noexcept;

    // Preset loads ----------------------------------------------------------------------------
    void silence (DrumMachineInstrument& source) noexcept;
    void wake (DrumMachineInstrument& source) noexcept;

    /** Audio thread: whether the Reverb's or the Delay's tail still rings where a bus runs it
        (Active, in a slot): a switched-off effect is not processed, so its gate would never close
        and the buses would never stand still again. */
    bool hasRingingBusTail() const noexcept;

    // BusSourceProvider -----------------------------------------------------------------------
    void addSourcesAt (int busIndex, int slot, juce::AudioBuffer<double>& target, int n) noexcept override;
    const double* getSideChain (int instrument) const noexcept override;

    template <typename Function>
    void forEachSource (Function&& f);

    std::array<bool, numInstruments> sideChainSource {};
    BasePlugin& ownerPlugin;
    ParameterManager& engineManager;
    const SampleRateConstants& rateConstants;
    MeterScale meterScale { 6.0 };
    std::array<DrumMachineInstrument*, numInstruments> instruments {};
    std::array<DrumMachineTrigger, numTriggers> triggers;
    int masterLatency = 0;
    int stripLookAheadLatency = 0;
    bool presetLoading = false;
    std::array<Bus, 2> buses;
    // The ten effects, their Active switches and their 20 meters.
    BusEffects effects;
    MasterBusProcessor masterBus;
    juce::AudioBuffer<double> masterInput;

    EffectParameterDispatch effectDispatch;
    LatencyCompensation::ChainLatencies chains;
    int preparedBlockSize = 0;
    /** The last chunk skipped the buses and the master bus (nothing sounded and no tail rang), or
        the core was prepared since the last chunk that ran them. */
    bool busesStoodStill = true;

    JUCE_DECLARE_NON_COPYABLE (DrumMachineCore)
};
