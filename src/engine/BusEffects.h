#pragma once

#include "dsp/blocks/LevelMeter.h"
#include "dsp/blocks/SilenceWatch.h"
#include "dsp/effects/BitCrusher.h"
#include "dsp/effects/Chorus.h"
#include "dsp/effects/Delay.h"
#include "dsp/effects/Dynamics.h"
#include "dsp/effects/Equalizer.h"
#include "dsp/effects/FilterEffect.h"
#include "dsp/effects/OverloadDistortion.h"
#include "dsp/effects/Reverb.h"

#include <array>
#include <atomic>
#include <memory>

class MeterScale;
class SampleRateConstants;

/** The ten effects the two buses share, one instance each, with their Active switches and the two
    meters each effect shows. An effect belongs to whichever bus slot names its FX id; the buses
    call process() for every slot they run.

    process, the meter feeds and getLatencySamples run on the audio thread under the core lock
    and allocate nothing; prepare runs at prepare time. */
class BusEffects
{
public:
    enum FxId
    {
        distortionFx = 0,
        eq1Fx,
        eq2Fx,
        delayFx,
        reverbFx,
        chorusFx,
        bitCrusherFx,
        dynamics1Fx,
        dynamics2Fx,
        filterFx,
        numFx
    };

    BusEffects (const SampleRateConstants& constants, const MeterScale& meterScale);

    BusEffects (const BusEffects&) = delete;
    BusEffects& operator= (const BusEffects&) = delete;

    /** Rate-dependent state of every effect when sampleRateChanged; the lines and filter states
        that must start empty after any prepare. */
    void prepare (bool sampleRateChanged);

    static bool isValidFx (int fxId) noexcept { return fxId >= 0 && fxId < numFx; }

    void setActive (int fxId, bool shouldBeActive) noexcept;
    bool isActive (int fxId) const noexcept { return isValidFx (fxId) && fxActive[(size_t) fxId]; }

    /** Audio thread: effect fxId in place over n samples. The Dynamics read sideChain[i] as their
        key sample (null: silence). Does not look at the Active switch. An effect that stood still
        takes its settings' targets when sound reaches it again: nobody heard it since it last ran
        on sound, because its own gate closed, no bus ran it, or it took and gave nothing but
        silence for as long as anything in it could still come out (its memory), whatever its
        gate still holds. */
    void process (int fxId, double* left, double* right, int n, const double* sideChain) noexcept;

    /** Audio thread, after both buses ran a chunk: an effect no bus ran in it (switched off, in no
        slot) stood still. */
    void endChunk() noexcept;

    /** Core lock, right before a setting of effect fxId changes (its memory may lengthen with it):
        an effect quiet for its memory at the settings in force has stood still, and stays so
        until its next sound whatever the new setting's memory. */
    void beforeSettingChange (int fxId) noexcept;

    /** Core lock: the host tempo, which sets the Delay's locked times and the Filter's locked
        LFO. A new tempo is a setting of the Delay's. */
    void setHostTempo (double beatsPerMinute) noexcept;

    /** Audio thread: meters 2 fxId and 2 fxId + 1 follow n samples of left and right; null
        channels feed zeros (the effect is not Active). */
    void updateMeters (int fxId, const double* left, const double* right, int n) noexcept;
    /** Audio thread: makes every held meter peak visible to the editor. Once per chunk. */
    void publishMeters() noexcept;
    /** Any thread: the published reading of meter 2 fxId + channel. */
    double getMeterValue (int meterIndex) const noexcept;

    /** Samples of delay effect fxId adds where it stands: 0 while not Active. */
    int getLatencySamples (int fxId) const noexcept;

    /** Audio thread: every effect's smoothed settings take their targets (each effect's
        settleSmoothedValues), for the first chunk after the buses stood still. */
    void settleSmoothedValues() noexcept;

    /** Whether effect fxId has a gate and it is open: something of its own may still come out
        (the Reverb's and the Delay's tails, the Chorus's echoes, a filter's ringing), and what
        moves only while it runs (the Chorus's oscillators) has to stop at the sample its gate
        closes, not where the sources fall silent, which a host's block decides. The caller counts
        it only where a bus runs it: a switched-off effect is not processed, so its gate would
        never close. */
    bool isTailRinging (int fxId) const noexcept
    {
        const bool gated = isValidFx (fxId) && fxId != distortionFx && fxId != dynamics1Fx && fxId != dynamics2Fx;
        return gated && ! isGateClosed (fxId);
    }

    /** The Dynamics of FX id 7 or 8, else null. */
    Dynamics* getDynamics (int fxId) noexcept;
    const Dynamics* getDynamics (int fxId) const noexcept;

    // The effects, in the order they are built.
    Equalizer eq1;
    Equalizer eq2;
    Dynamics dynamics1;
    Dynamics dynamics2;
    OverloadDistortion distortion;
    Delay delay;
    Reverb reverb;
    FilterEffect filter;
    Chorus chorus;
    BitCrusher bitCrusher;

private:
    void settleSmoothedValues (int fxId) noexcept;
    /** Whether effect fxId stands still before a chunk: asleep, or quiet for its memory. */
    bool standsStill (int fxId) noexcept;
    /** The effect's gate, after it ran: closed, it stands still until its next sound. */
    bool isGateClosed (int fxId) const noexcept;
    /** How long, in samples, what enters effect fxId can still come out at its settings now. */
    int memorySamples (int fxId) const noexcept;

    const SampleRateConstants& rateConstants;
    std::array<bool, numFx> fxActive {};
    /** Asleep: the effect's gate closed, or no bus ran it, or a prepare came. */
    std::array<bool, numFx> asleep {};
    std::array<bool, numFx> ranInChunk {};
    /** Each effect's stretches of silence, measured against its memory. */
    std::array<SilenceWatch, numFx> watches;
    /** The last host tempo handed to the Delay (0: none yet). */
    double hostTempo = 0.0;
    std::array<std::unique_ptr<LevelMeter>, 2 * numFx> meters;
};
