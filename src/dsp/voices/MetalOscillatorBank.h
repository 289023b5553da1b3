#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

class SampleRateConstants;

/** The metallic source of the hats and the cymbal: six band-limited rectangular oscillators at
    fixed inharmonic frequencies, summed. Each oscillator integrates the difference of two
    closed-form band-limited impulse trains (N harmonics, the second delayed by the pulse width)
    in a leak-free integrator.

    The impulse trains are evaluated with rotating phasors re-anchored from the phase at every
    wrap, which costs a few multiplies per oscillator and sample instead of four sines. Near a
    zero of the kernel's denominator the quotient is taken from the phase itself, and where
    |N sin p| falls below 1e-9 the kernel's limit 1 is used: there the quotient is rounding
    noise that a leak-free integrator would keep for ever.

    While no voice reads the bank, skip() lets it stand still: the skipped samples are added to
    the phases and the integrators are advanced by the closed-form sum of the skipped impulse
    trains when rendering resumes, so the output equals continuous running. The voices' band-passes
    stand still with it, and they remember what they heard: so the last stretch of a stand that
    they would still remember (all of it when the stand was shorter) is not caught up in closed
    form but rendered into the lead-in, for them to filter before the next block.

    render, skip and resume are audio-thread calls (resume also from a setter under the core
    lock); prepare and setBlockSize run off the audio path. */
class MetalOscillatorBank
{
public:
    static constexpr int numOscillators = 6;
    /** Period of each oscillator in seconds. */
    static const double periodSeconds[numOscillators];
    /** Pulse width of each oscillator as a fraction of its period. */
    static const double duty[numOscillators];
    /** Below this |N sin p| the impulse train takes its limit 1. */
    static constexpr double limitThreshold = 1e-9;
    /** Where |N sin p| is below this, the phasors' rounding (a few 1e-14 in sin p) would be a
        noticeable share of the denominator, so the quotient is taken from the phase instead. The
        phase comes this close to a zero in about one period in ten thousand. */
    static constexpr double phasorGuard = 1e-3;

    struct Oscillator
    {
        double period = 0.0;        // P, samples
        double harmonics = 0.0;     // N = 2 floor (P / 2) + 1
        double width = 0.0;         // W, whole samples
        double phase = 0.0;         // n, samples
        double difference = 0.0;    // last d
        double integrator = 0.5;    // I
        // Phasors (cos, sin) of p1 = pi (n + 1) / P, N p1, p2 = pi (n + W) / P and N p2, and the
        // per-sample rotations of p and N p.
        double c1 = 1.0, s1 = 0.0, cn1 = 1.0, sn1 = 0.0, c2 = 1.0, s2 = 0.0, cn2 = 1.0, sn2 = 0.0;
        double stepC = 1.0, stepS = 0.0, stepNC = 1.0, stepNS = 0.0;
    };

    explicit MetalOscillatorBank (const SampleRateConstants& constants);

    /** Periods, harmonic counts and widths for the current rate; restarts every oscillator
        (phase 0, integrator 0.5) and sizes the lead-in for the rate (allocates). */
    void prepare();

    void setBlockSize (int blockSize);

    /** Audio thread: writes n samples of the metallic sum into the buffer (n limited to its
        size). */
    void render (int n) noexcept;

    /** Audio thread: lets n samples pass without computing them (nobody reads them). */
    void skip (int n) noexcept { pendingSkip += (uint64_t) juce::jmax (0, n); }

    /** Ends a stand-still now (render does it first): the skipped samples are caught up, the
        last of them rendered into the lead-in. Nothing while the bank is not standing still. */
    void resume() noexcept;

    bool isStandingStill() const noexcept { return pendingSkip > 0; }

    /** The bank's clock, in samples rendered or skipped since construction (a prepare does not
        restart it): where the block in the output buffer starts. */
    uint64_t getBlockStart() const noexcept { return blockStart; }
    /** The samples rendered on the last resume (at most as many as the band-passes remember at
        this rate); they end where getLeadInEnd() is on the clock. */
    const double* getLeadIn() const noexcept { return leadIn.data(); }
    int getLeadInLength() const noexcept { return leadInLength; }
    uint64_t getLeadInEnd() const noexcept { return leadInEnd; }

    const double* getOutput() const noexcept { return output.getReadPointer (0); }
    int getCapacity() const noexcept { return output.getNumSamples(); }
    const Oscillator& getOscillator (int index) const noexcept { return oscillators[index]; }

    /** sin (N p) / (N sin p) from the phase, with the limit 1 where |N sin p| < 1e-9. */
    static double impulseTrain (double p, double harmonics) noexcept;

private:
    void anchor (Oscillator& o) noexcept;
    void catchUp (uint64_t count) noexcept;
    void generate (double* out, int n) noexcept;

    juce::AudioBuffer<double> output;
    const SampleRateConstants& constants;
    Oscillator oscillators[numOscillators];
    uint64_t pendingSkip = 0;
    /** Samples rendered or caught up (the bank's clock less pendingSkip). */
    uint64_t clock = 0;
    uint64_t blockStart = 0;
    std::vector<double> leadIn;
    int leadInLength = 0;
    uint64_t leadInEnd = 0;
};
