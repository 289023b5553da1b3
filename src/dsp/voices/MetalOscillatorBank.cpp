#include "dsp/voices/MetalOscillatorBank.h"

#include "dsp/blocks/BlockBuffer.h"
#include "dsp/blocks/DspMath.h"
#include "dsp/blocks/SampleRateConstants.h"
#include "dsp/voices/MetalBandPass.h"

#include <cmath>

const double MetalOscillatorBank::periodSeconds[numOscillators] = { 0.0018399288200720838, 0.0012399256247268688,
                                                                    0.001960016038552521,  0.003419972663353988,
                                                                    0.0027647222439515337, 0.00475963826749167 };
const double MetalOscillatorBank::duty[numOscillators] = { 0.4375, 0.4354, 0.4336, 0.4289, 0.4339, 0.4197 };

namespace
{
// Where |N sin p| is below this, the phasors' rounding (a few 1e-14 in sin p) would be a
// noticeable share of the denominator, so the quotient is taken from the phase instead. The
// phase comes this close to a zero in about one period in ten thousand.
constexpr double phasorGuard = 1e-3;

inline void rotate (double& c, double& s, const double stepC, const double stepS) noexcept
{
    const double newC = c * stepC - s * stepS;
    s = s * stepC + c * stepS;
    c = newC;
}

/** Sum over j = 0 .. count - 1 of the impulse train at p = pi (start + j) / P, less its constant
    part count / N (which cancels between the two trains of an oscillator). */
double impulseTrainSum (const double start, const double count, const double period, const double harmonics) noexcept
{
    // D (p) = (1 + 2 sum_k cos (2 k p)) / N; the sum over j of cos (theta (start + j)) is
    // sin (count theta / 2) / sin (theta / 2) x cos (theta (start + (count - 1) / 2)).
    // Angles are reduced modulo 2 pi through the period before they are multiplied by k.
    const double twoP = 2.0 * period;
    const double halfSpan = DspMath::pi * std::fmod (count, twoP) / period;         // pi count / P
    const double centre = DspMath::twoPi * std::fmod (start + 0.5 * (count - 1.0), period) / period;
    const int highest = (int) ((harmonics - 1.0) / 2.0);
    double sum = 0.0;
    for (int k = 1; k <= highest; ++k)
        sum += std::sin (k * halfSpan) / std::sin (k * DspMath::pi / period) * std::cos (k * centre);
    return 2.0 * sum / harmonics;
}
} // namespace

MetalOscillatorBank::MetalOscillatorBank (const SampleRateConstants& constantsToUse)
    : constants (constantsToUse)
{
    initBlockBuffer (output, 1);
    prepare();
}

double MetalOscillatorBank::impulseTrain (const double p, const double harmonics) noexcept
{
    const double denominator = harmonics * std::sin (p);
    if (std::abs (denominator) < limitThreshold)
        return 1.0;
    return std::sin (harmonics * p) / denominator;
}

void MetalOscillatorBank::prepare()
{
    const double rate = constants.sampleRate;
    for (int i = 0; i < numOscillators; ++i)
    {
        auto& o = oscillators[i];
        o.period = rate * periodSeconds[i];
        o.harmonics = 2.0 * std::floor (o.period / 2.0) + 1.0;
        o.width = std::trunc (o.period * duty[i]);
        o.phase = 0.0;
        o.difference = 0.0;
        o.integrator = 0.5;
        const double step = DspMath::pi / o.period;
        o.stepC = std::cos (step);
        o.stepS = std::sin (step);
        o.stepNC = std::cos (o.harmonics * step);
        o.stepNS = std::sin (o.harmonics * step);
        anchor (o);
    }
    // The clock goes on through a restart; a lead-in of the old sound is no use to anyone.
    clock += pendingSkip;
    pendingSkip = 0;
    blockStart = clock;
    leadIn.resize ((size_t) MetalBandPass::memorySamples (rate));
    leadInLength = 0;
    leadInEnd = clock;
}

void MetalOscillatorBank::anchor (Oscillator& o) noexcept
{
    const double p1 = DspMath::pi * (o.phase + 1.0) / o.period;
    const double p2 = DspMath::pi * (o.phase + o.width) / o.period;
    o.c1 = std::cos (p1);
    o.s1 = std::sin (p1);
    o.cn1 = std::cos (o.harmonics * p1);
    o.sn1 = std::sin (o.harmonics * p1);
    o.c2 = std::cos (p2);
    o.s2 = std::sin (p2);
    o.cn2 = std::cos (o.harmonics * p2);
    o.sn2 = std::sin (o.harmonics * p2);
}

void MetalOscillatorBank::setBlockSize (const int blockSize)
{
    resizeBlockBuffer (output, blockSize);
}

void MetalOscillatorBank::catchUp (const uint64_t skipped) noexcept
{
    clock += skipped;
    const double count = (double) skipped;
    for (auto& o : oscillators)
    {
        o.integrator += impulseTrainSum (o.phase + 1.0, count, o.period, o.harmonics)
                        - impulseTrainSum (o.phase + o.width, count, o.period, o.harmonics);
        // The phase after count steps of "n + 1, less P once n has passed P": the same
        // position modulo P, in the range (1, P + 1] the stepping keeps it in.
        double phase = o.phase + count;
        if (phase > o.period + 1.0)
        {
            phase = std::fmod (phase - 1.0, o.period) + 1.0;
            if (phase <= 1.0)
                phase += o.period;
        }
        o.phase = phase;
        anchor (o);
    }
}

void MetalOscillatorBank::resume() noexcept
{
    if (pendingSkip == 0)
        return;
    // Only the part the band-passes have forgotten by the end of the stand is caught up in closed
    // form; the rest is rendered as continuous running renders it, sample for sample.
    const auto replayed = juce::jmin (pendingSkip, (uint64_t) leadIn.size());
    if (pendingSkip > replayed)
        catchUp (pendingSkip - replayed);
    pendingSkip = 0;
    generate (leadIn.data(), (int) replayed);
    leadInLength = (int) replayed;
    leadInEnd = clock;
}

void MetalOscillatorBank::render (int n) noexcept
{
    jassert (n <= output.getNumSamples());
    n = juce::jmin (n, output.getNumSamples());
    if (n <= 0)
        return;
    resume();
    blockStart = clock;
    generate (output.getWritePointer (0), n);
}

void MetalOscillatorBank::generate (double* const out, const int n) noexcept
{
    clock += (uint64_t) juce::jmax (0, n);
    for (int i = 0; i < n; ++i)
        out[i] = 0.0;

    for (auto& o : oscillators)
    {
        const double harmonics = o.harmonics;
        for (int i = 0; i < n; ++i)
        {
            const double den1 = harmonics * o.s1;
            const double den2 = harmonics * o.s2;
            const double d1 = std::abs (den1) > phasorGuard ? o.sn1 / den1
                                                            : impulseTrain (DspMath::pi * (o.phase + 1.0) / o.period, harmonics);
            const double d2 = std::abs (den2) > phasorGuard ? o.sn2 / den2
                                                            : impulseTrain (DspMath::pi * (o.phase + o.width) / o.period, harmonics);
            o.difference = d1 - d2;
            o.integrator += o.difference;
            out[i] += 0.5 * o.integrator;

            if (o.phase > o.period)
            {
                o.phase = o.phase + 1.0 - o.period;
                anchor (o);
            }
            else
            {
                o.phase += 1.0;
                rotate (o.c1, o.s1, o.stepC, o.stepS);
                rotate (o.c2, o.s2, o.stepC, o.stepS);
                rotate (o.cn1, o.sn1, o.stepNC, o.stepNS);
                rotate (o.cn2, o.sn2, o.stepNC, o.stepNS);
            }
        }
    }
}
