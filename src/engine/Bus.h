#pragma once

#include "dsp/blocks/LevelMeter.h"
#include "dsp/blocks/MeterScale.h"
#include "dsp/blocks/ParameterSmoother.h"
#include "dsp/blocks/SilenceWatch.h"
#include "dsp/blocks/StereoDelayLine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <algorithm>
#include <array>
#include <atomic>

class Bus;
class BusEffects;
class SampleRateConstants;

/** What a bus asks of the engine while it renders: the sources that enter it at a slot, and the
    side-chain signal of an instrument. Audio thread, under the core lock. */
class BusSourceProvider
{
public:
    virtual ~BusSourceProvider() = default;

    /** Adds (Bus::addInto) every source that enters bus busIndex (0 Bus 1, 1 Bus 2) before slot
        number slot (1..5) into target. */
    virtual void addSourcesAt (int busIndex, int slot, juce::AudioBuffer<double>& target, int n) noexcept = 0;

    /** The side-chain samples of instrument 0..16 for the current chunk, or null for silence. */
    virtual const double* getSideChain (int instrument) const noexcept = 0;
};

/** One of the engine's two effect buses: sources enter at one of five slots and pass the effects
    of the slots from there on (the FX order names the effect of each slot), then a level stage
    with Bus 1's send into Bus 2. Also holds the bus's compensation delays and its two meters.

    render and the delays run on the audio thread under the core lock and allocate nothing. */
class Bus
{
public:
    static constexpr int numSlots = 5;
    static constexpr int compensationCapacity = 4608;
    enum SmoothedValue
    {
        sendAmountValue = 0,
        levelValue = 1
    };

    /** busIndex 0 is Bus 1 (which sends into Bus 2), 1 is Bus 2. */
    Bus (const SampleRateConstants& constants, int busIndex, int fxOrder);

    Bus (const Bus&) = delete;
    Bus& operator= (const Bus&) = delete;

    /** Text of an FX id for the editor's slot labels; empty for unknown ids. */
    static juce::String fxName (int fxId);

    /** "Add" of the bus rendering: copies into a destination still marked clear (and unmarks it),
        otherwise adds sample by sample. Both channels, first n samples. */
    static void addInto (juce::AudioBuffer<double>& destination, const juce::AudioBuffer<double>& source, int n) noexcept;

    /** Prepare time: resizes the buffers to two channels of blockSize (cleared when they change),
        the compensation lines to capacity samples, and re-derives the smoothing for the rate. */
    void prepare (int blockSize, int capacity);

    /** Audio thread: one chunk of n samples. sender is Bus 1 when this is Bus 2, else null. */
    void render (int n, BusEffects& effects, BusSourceProvider& sources, const Bus* sender) noexcept;

    /** Audio thread: zeroes the output (a chunk in which the buses did not run). */
    void clearOutput() noexcept;

    /** Stores the order and its five digits; slot 0 is the ten-thousands digit. */
    void setFxOrder (int order) noexcept;
    int getFxOrder() const noexcept { return fxOrder; }
    int getFxAtSlot (int slotIndex) const noexcept { return slotIndex >= 0 && slotIndex < numSlots ? fxSlots[(size_t) slotIndex] : -1; }
    /** Whether a slot of this bus names the effect (so that rendering the bus runs it). */
    bool holdsFx (int fxId) const noexcept { return std::find (fxSlots.begin(), fxSlots.end(), fxId) != fxSlots.end(); }

    void setSendPreLevel (bool shouldTapBeforeLevel) noexcept { sendPreLevel = shouldTapBeforeLevel; }
    bool isSendPreLevel() const noexcept { return sendPreLevel; }
    /** Slot number 1..5 of Bus 2 where Bus 1's send enters. */
    void setSendSlot (int slot) noexcept { sendSlot = slot; }
    int getSendSlot() const noexcept { return sendSlot; }
    /** Gains (already converted from the parameters). */
    void setSendAmount (double gain) noexcept { smoother.setTarget (sendAmountValue, gain); }
    void setLevel (double gain) noexcept { smoother.setTarget (levelValue, gain); }
    /** Audio thread: the level and the send jump to their settings, for the first chunk after
        the buses stood still (nobody heard them glide through the silence). The bus does the same
        itself when sound reaches its level stage after a stretch of silence. */
    void settleSmoothedValues() noexcept { smoother.takeAllTargets(); }
    ParameterSmoother& getSmoother() noexcept { return smoother; }

    /** Written by the plug-in without the core lock; read at the next chunk. */
    void setRoutingEnabled (bool shouldFeedMaster) noexcept { routingEnabled.store (shouldFeedMaster); }
    bool isRoutingEnabled() const noexcept { return routingEnabled.load(); }

    int getIndex() const noexcept { return index; }
    /** Any thread: published output meter reading, channel 0 left, 1 right. */
    double getMeterValue (int channel) const noexcept;

    juce::AudioBuffer<double> buffer;
    juce::AudioBuffer<double> sendBuffer;

    /** Bus 1: the delay of its output before the master bus and its own output. */
    StereoDelayLine sendPathDelay;
    /** The master bus's latency, on the way to the bus's own output. */
    StereoDelayLine individualOutputDelay;
    /** Bus 1: the delay of its send before it enters Bus 2, so that the send leaves Bus 2 with
        everything else whatever the send slot. */
    StereoDelayLine sendAlignmentDelay;

    int chainLatency = 0;

private:
    const SampleRateConstants& constants;
    MeterScale meterScale { 6.0 };
    const int index;
    int fxOrder = 0;
    std::array<int, numSlots> fxSlots {};
    std::atomic<bool> routingEnabled { true };
    bool sendPreLevel = false;
    int sendSlot = 1;
    ParameterSmoother smoother;
    /** The level stage's silences: the buses run on while any instrument sounds, also when nothing
        enters this bus. */
    SilenceWatch levelWatch;
    LevelMeter meterLeft;
    LevelMeter meterRight;
};
