#pragma once

#include "dsp/effects/ActivityGate.h"
#include "dsp/blocks/AhrEnvelope.h"
#include "dsp/blocks/HalfBandStage.h"
#include "dsp/effects/Lfo.h"
#include "dsp/blocks/ParameterSmoother.h"
#include "dsp/blocks/StateVariableFilter.h"

#include <array>
#include <cstdint>

class SampleRateConstants;

/** The "Filter" bus effect: a stereo resonant filter at twice the sample rate whose cut-off is
    swept by an envelope that chosen instruments start, or by two oscillators (one per channel)
    that run free or locked to the host's beat grid and can be spread apart in phase.

    Setters, prepare, the envelope start and the host-position lock run under the core lock;
    process runs on the audio thread and allocates nothing. */
class FilterEffect
{
public:
    explicit FilterEffect (const SampleRateConstants& constants);

    FilterEffect (const FilterEffect&) = delete;
    FilterEffect& operator= (const FilterEffect&) = delete;

    /** On every rate change: coefficients, filters, oscillators and envelope times for the rate. */
    void prepare();

    /** Audio thread: the cut-off, resonance and modulation amount take their targets and the
        oscillators their stereo spread, as prepare leaves them; the filters, the oscillators'
        phases and the envelope stay as they are. */
    void settleSmoothedValues() noexcept;
    /** Takes another Filter effect's oscillator phases and sample-and-hold draws, and where its
        envelope stands (stage, level, counters): what its running leaves behind, while its gate is
        open (closed, they stand still with the rest; the envelope advances only while it
        modulates). The smoothed values, the oscillators' offsets and smoothed outputs and what the
        settings give (the envelope's step and aim in the stage it takes among them) stay this
        effect's own. Two instances whose settings differed for a while can so be compared on what
        the settings do alone. */
    void takeRunningStateFrom (const FilterEffect& other) noexcept;
    /** Whether the activity gate lets the effect run: closed, it stands still and nobody hears it. */
    bool isGateOpen() const noexcept { return gate.isActive(); }

    /** Audio thread: processes both channels in place. */
    void process (double* left, double* right, int32_t numSamples) noexcept;

    /** Note start of an instrument (0 to 16): restarts the envelope when it is a trigger. */
    void noteOn (int32_t instrument) noexcept;

    /** Host position in quarter notes: locks both oscillators while they are tempo-synced. */
    void syncToHostPosition (double positionQuarterNotes) noexcept;

    /** Host tempo, so that synced oscillators keep the host's pace between two position locks. */
    void setTempo (double beatsPerMinute) noexcept;

    /** 0 "Triplet", 1 "Dotted", 2 "Full" lock the oscillators to the tempo; 3 "Off" frees them. */
    void setLfoRateSync (int32_t mode) noexcept;

    // Parameter setters (normalised 0 to 1 unless a unit or an index is named).
    void setFilterType (int32_t index) noexcept;
    void setCutoffHz (double hz) noexcept;
    void setResonance (double v) noexcept;
    void setModulationType (int32_t index) noexcept { modulationType = index; }
    void setModulationAmount (double v) noexcept;
    void setEnvelopeTrigger (int slot, int32_t index) noexcept;
    void setEnvelopeAttackMs (double ms) noexcept;
    void setEnvelopeHoldMs (double ms) noexcept;
    void setEnvelopeReleaseMs (double ms) noexcept;
    void setLfoRateHz (double hz) noexcept;
    void setLfoRateDuration (int32_t index) noexcept;
    /** Index of "Sine", "Triangle", "Hyper Triangle", "Ramp Down", "Square", "Sample/Hold". */
    void setLfoWaveform (int32_t index) noexcept;
    void setLfoStereoSpread (double v) noexcept;

    /** The shape code of oscillator 0 or 1, and the filter mode as last set (-1 before). */
    int32_t getLfoShape (int oscillator) const noexcept { return oscillators[(size_t) (oscillator & 1)].getShape(); }
    int32_t getFilterType() const noexcept { return lastFilterType; }

    static constexpr int32_t envelopeModulation = 0, oscillatorModulation = 1;

private:
    enum Smoothed { unused, cutoff, resonance, modulationAmount, numSmoothed };

    double filterChannel (int channel, double sample) noexcept;

    const SampleRateConstants& constants;
    ActivityGate gate;
    ParameterSmoother smoother;
    std::array<StateVariableFilter, 2> filters;
    int32_t modulationType = oscillatorModulation;
    std::array<Lfo, 2> oscillators;
    AhrEnvelope envelope;
    std::array<int32_t, 3> triggerInstruments { -1, -1, -1 };
    std::array<HalfBandStage, 2> upsamplers, downsamplers;
    int32_t lastFilterType = -1;
    int32_t lfoModifierIndex = 0;
    double attackMs = 0.0, releaseMs = 50.0;
};
