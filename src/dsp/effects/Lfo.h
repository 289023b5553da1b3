#pragma once

#include "dsp/blocks/DspMath.h"

#include <atomic>
#include <cmath>
#include <cstdint>

class SampleRateConstants;

/** Low-frequency oscillator of the modulated bus effects: one smoothed control value per sample in
    -1 .. +1, free running in hertz or locked to note lengths and to the host's beat grid.

    Every call arrives under the plug-in's core lock; getNextSample and syncToHostPosition run on the
    audio thread and allocate nothing. */
class Lfo
{
public:
    /** Waveform codes, as stored by the waveform parameters. */
    enum Shape : int32_t
    {
        Triangle = 0,
        Sine = 2,
        Square = 3,
        RampDown = 5,
        SampleAndHold = 8,
        HyperTriangle = 9
    };

    explicit Lfo (const SampleRateConstants& constants);
    ~Lfo();

    Lfo (const Lfo&) = delete;
    Lfo& operator= (const Lfo&) = delete;

    /** Re-derives the rate-dependent coefficients, draws a fresh sample-and-hold value and restarts
        at phase 0. Called whenever the owner is prepared. */
    void reset();

    /** Effective rate from the sync settings and tempo (or the free rate), and the per-sample
        increment and output smoothing from it. */
    void updatePhaseIncrement();

    /** Free-running rate in hertz; recomputes only when it changes. Non-finite or negative values
        are ignored. */
    void setFreeRate (double rateHz);

    /** Note-length index 0 ("64/1") .. 12 ("1/64"); always recomputes the increment. */
    void setSyncDuration (int32_t divisionIndex);

    /** Modifier index 0 plain (1.0), 1 dotted (2/3), 2 triplet (1.5); then the sync flag. */
    void setSyncModifier (int32_t modifierIndex, bool tempoSync);

    /** Host tempo in beats per minute, handed over by the engine whenever the host reports one.
        Ignored unless finite and above 0. */
    void setTempo (double beatsPerMinute);

    void setShape (int32_t shapeCode) noexcept { shape = shapeCode; }

    /** Moves the phase (radians, 0 .. 2 pi) at once; the Chorus aligns its right oscillators
        with the left ones this way. */
    void setPhase (double radians) noexcept { phase = radians; }

    /** Phase offset in radians; glides in through the offset smoothing. */
    void setTargetPhaseOffset (double radians) noexcept;
    /** Audio thread: the phase offset (the oscillator's smoothed setting) jumps to its target, as
        reset leaves it, and the smoothed output to what the oscillator gives at its phase with that
        offset: an owner that stood still starts its next sound on the waveform, not gliding onto
        it. The phase and the sample-and-hold draws run on as they are. */
    void settleSmoothedValues() noexcept;

    /** Takes another oscillator's phase and sample-and-hold draws: what its running leaves behind,
        advanced only while its owner runs (an owner whose gate is closed stands still, and its
        oscillators with it). The offset, the smoothed output and the rate stay this oscillator's
        own. Two owners whose settings differed for a while can so be compared on what the
        settings do alone. */
    void takeRunningStateFrom (const Lfo& other) noexcept;

    /** Output smoothing amount tuned at 44.1 kHz (the Chorus uses 0.01, the Filter effect 0.02). */
    void setOutputSmoothing (double amount);

    /** Audio thread: advances one sample and writes the new value. */
    void getNextSample (double& out) noexcept;

    /** Audio thread: locks the phase to the host position (in quarter notes) while synced. */
    void syncToHostPosition (double positionQuarterNotes) noexcept;

    int32_t getShape() const noexcept { return shape; }
    double getPhase() const noexcept { return phase; }
    double getPhaseIncrement() const noexcept { return phaseIncrement; }
    double getEffectiveRate() const noexcept { return effectiveRate; }
    double getSyncRate() const noexcept { return sync.syncRate.load(); }
    double getTempo() const noexcept { return sync.tempo; }
    bool isTempoSynced() const noexcept { return tempoSync; }

    /** Steps per quarter note of a note-length index: 2^(index - 8), 0 outside 0 .. 12. */
    static double stepsPerQuarterForDivision (int32_t divisionIndex) noexcept;

private:
    // The sync settings the oscillator keeps for its owner; it never advances them as a clock.
    struct SyncSettings
    {
        int32_t divisionIndex = 10;
        int32_t modifierIndex = 0;
        double cyclesPerQuarter = 4.0;
        double modifierFactor = 1.0;
        std::atomic<double> syncRate { 4.0 };
        double tempo = 120.0;
    };

    float nextRandom() noexcept;
    double waveformAt (double readingPhase) noexcept;
    /** The waveform at a phase without drawing: sample-and-hold gives the value it holds. Inline
        (below): every oscillator reads it once per sample. */
    inline double heldWaveformAt (double readingPhase) const noexcept;

    const SampleRateConstants& constants;
    int32_t shape = Triangle;
    double phase = 0.0;
    double phaseIncrement = 0.0;
    double targetPhaseOffset = 0.0;
    double currentPhaseOffset = 0.0;
    double phaseOffsetCoefficient = 1.0;
    double outputSmoothingAmount = 1.0;
    double outputSmoothingCoefficient = 1.0;
    double smoothedOutput = 0.0;
    uint32_t randomFirst = 0x67452301u;
    uint32_t randomSecond = 0xefcdab89u;
    float heldValue = 0.0f;
    bool firstHalf = false;
    bool previousFirstHalf = false;
    float hyperTriangleExponent = 2.0f;
    bool tempoSync = false;
    double effectiveRate = 0.0;
    double freeRate = 0.0;
    SyncSettings sync;
};

inline double Lfo::heldWaveformAt (double p) const noexcept
{
    using DspMath::pi;
    using DspMath::twoPi;
    const auto triangle = [p]
    { return (double) (float) (p < pi ? p * (2.0 / pi) - 1.0 : (1.5 * pi - p) * (2.0 / pi)); };

    switch (shape)
    {
        case Triangle:
            return triangle();
        case Sine:
            return (double) DspMath::sinToFloat (p - 0.25 * pi);
        case Square:
            return p < pi ? 1.0 : -1.0;
        case RampDown:
            return (double) (float) ((twoPi - p) / pi - 1.0);
        case SampleAndHold:
            return (double) heldValue;
        case HyperTriangle:
        {
            const auto t = triangle();
            return 1.0 - 2.0 * std::pow (0.5 - 0.5 * t, (double) hyperTriangleExponent);
        }
        default:
            return 0.0;
    }
}
