#pragma once

#include "dsp/blocks/SampleRateConstants.h"
#include "dsp/blocks/StereoDelayLine.h"
#include "dsp/voices/ChannelStrip.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>

/** The base of every engine source with a channel strip: the seventeen voices and the three
    trigger outputs. It owns the source's mono voice block, the side-chain copy of it, the solo/mute
    fade gate, the strip and the four latency-compensation lines.

    A derived source writes n samples into voiceBuffer in its render (clearing `sounding` once its
    output has decayed) and then calls DrumMachineInstrument::render; it calls the base first in
    prepare and trigger. Everything runs under the core lock; only activityFlag is shared with
    another thread. render, trigger and setAudible allocate nothing. */
class DrumMachineInstrument
{
public:
    static constexpr int compensationCapacity = 4608;

    explicit DrumMachineInstrument (const SampleRateConstants& constants);
    virtual ~DrumMachineInstrument();

    DrumMachineInstrument (const DrumMachineInstrument&) = delete;
    DrumMachineInstrument& operator= (const DrumMachineInstrument&) = delete;

    /** After a rate change: the fade and activity coefficients, the strip; clears `sounding`. */
    virtual void prepare();
    /** Marks the note (activityFlag, `sounding`, the activity gate open at level 1). The base
        ignores the velocity. Audio thread. */
    virtual void trigger (double velocity);
    /** After the derived render wrote n samples: the side-chain copy, the fade gate, the strip.
        Audio thread; n beyond the voice buffer's size is refused. */
    virtual void render (int numSamples);
    /** Follows the host's block size: the strip's outputs and both mono buffers. */
    virtual void setBlockSize (int blockSize);

    /** The Mute/Solo rule's (or a trigger's Active switch's) verdict. A side-chain source fades
        to silence instead of stopping, so its side chain keeps working. Audio or message thread
        under the core lock; allocates nothing. */
    void setAudible (bool shouldBeAudible) noexcept;

    const SampleRateConstants& constants;
    ChannelStrip strip;
    juce::AudioBuffer<double> voiceBuffer;
    juce::AudioBuffer<double> sideChainBuffer;
    bool audible = false;
    /** The source is producing sound (what the voices call active). */
    bool sounding = false;
    /** A note or a fade back in since the last render: sound may reach the strip again. */
    bool soundMayStart = false;
    /** The voice's output gain; each voice sets its own. */
    double outputLevel = 0.5;
    /** The core's flag: this source feeds a Dynamics side chain. */
    bool sideChainSource = false;

    // The voices' activity gate: open while the output is above the threshold, then held.
    bool gateOpen = false;
    double gateLevel = 0.0;
    double gateDecay = 1.0;
    double gateHoldTime = 0.0;
    double gateHoldCounter = 0.0;

    // The solo/mute fade gate.
    enum GateState
    {
        fadingOut = 0,
        silent = 1,
        fadingIn = 2,
        idle = 3
    };
    bool gateActive = false;
    int gateState = idle;
    double gateGain = 1.0;
    double fadeTimeMs = 100.0;
    double fadeStep = 0.0;
    double holdTimeMs = 0.0;
    int holdCount = 0;

    /** Set to 1 by every trigger; the editor reads and clears it to light the instrument. */
    std::atomic<int> activityFlag { 0 };

    // Latency compensation of the four strip outputs, set by the core. The master-path and
    // individual outputs carry the same samples: directDelay reads masterDelay's ring
    // (StereoDelayLine::processWithTwin) and keeps none of its own.
    StereoDelayLine sendDelay { compensationCapacity };
    StereoDelayLine busDelay { compensationCapacity };
    StereoDelayLine masterDelay { compensationCapacity };
    StereoDelayLine directDelay { compensationCapacity, StereoDelayLine::Ring::none };

protected:
    /** The base part of every trigger, for sources that do not call DrumMachineInstrument::trigger. */
    void markTriggered() noexcept;

private:
    void computeFadeTimes() noexcept;
    void applyFadeGate (double* samples, int numSamples) noexcept;
};
