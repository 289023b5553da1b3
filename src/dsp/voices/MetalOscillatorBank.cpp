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

namespace
{
// Two lanes of double-precision arithmetic: each lane's operations are the IEEE operations of one
// oscillator's scalar steps, so every lane rounds as that oscillator alone would.
using Double2 = double __attribute__ ((vector_size (16)));
using Mask2 = int64_t __attribute__ ((vector_size (16)));

inline Double2 abs2 (const Double2 v) noexcept
{
    return (Double2) ((Mask2) v & ~(Mask2) Double2 { -0.0, -0.0 });
}

inline void rotate2 (Double2& c, Double2& s, const Double2 stepC, const Double2 stepS) noexcept
{
    const Double2 newC = c * stepC - s * stepS;
    s = s * stepC + c * stepS;
    c = newC;
}
} // namespace

void MetalOscillatorBank::generate (double* const out, const int n) noexcept
{
    clock += (uint64_t) juce::jmax (0, n);
    for (int i = 0; i < n; ++i)
        out[i] = 0.0;

    // Two oscillators side by side (0 and 1, 2 and 3, 4 and 5), each lane stepping as one
    // oscillator alone; each sample's sum still takes the oscillators in their order.
    static_assert (numOscillators % 2 == 0);
    for (int pair = 0; pair < numOscillators; pair += 2)
    {
        Oscillator* const two[2] { &oscillators[pair], &oscillators[pair + 1] };
        const auto lanes = [&two] (double Oscillator::*member) { return Double2 { two[0]->*member, two[1]->*member }; };
        const Double2 harmonics = lanes (&Oscillator::harmonics), period = lanes (&Oscillator::period);
        const Double2 stepC = lanes (&Oscillator::stepC), stepS = lanes (&Oscillator::stepS);
        const Double2 stepNC = lanes (&Oscillator::stepNC), stepNS = lanes (&Oscillator::stepNS);
        Double2 phase = lanes (&Oscillator::phase), difference = lanes (&Oscillator::difference);
        Double2 integrator = lanes (&Oscillator::integrator);
        Double2 c1 = lanes (&Oscillator::c1), s1 = lanes (&Oscillator::s1), cn1 = lanes (&Oscillator::cn1), sn1 = lanes (&Oscillator::sn1);
        Double2 c2 = lanes (&Oscillator::c2), s2 = lanes (&Oscillator::s2), cn2 = lanes (&Oscillator::cn2), sn2 = lanes (&Oscillator::sn2);
        const Double2 guard { phasorGuard, phasorGuard }, half { 0.5, 0.5 }, one { 1.0, 1.0 };

        for (int i = 0; i < n; ++i)
        {
            const Double2 den1 = harmonics * s1;
            const Double2 den2 = harmonics * s2;
            // Quotients near a kernel zero (rare) are taken from the phase, lane by lane.
            Double2 d1 = sn1 / den1;
            Double2 d2 = sn2 / den2;
            const Mask2 near1 = ~(abs2 (den1) > guard), near2 = ~(abs2 (den2) > guard);
            if ((near1[0] | near1[1] | near2[0] | near2[1]) != 0)
                for (int k = 0; k < 2; ++k)
                {
                    if (near1[k] != 0)
                        d1[k] = impulseTrain (DspMath::pi * (phase[k] + 1.0) / period[k], harmonics[k]);
                    if (near2[k] != 0)
                        d2[k] = impulseTrain (DspMath::pi * (phase[k] + two[k]->width) / period[k], harmonics[k]);
                }
            difference = d1 - d2;
            integrator += difference;
            const Double2 contribution = half * integrator;
            out[i] += contribution[0];
            out[i] += contribution[1];

            const Mask2 wraps = phase > period;
            const Double2 before = phase;
            phase += one;
            rotate2 (c1, s1, stepC, stepS);
            rotate2 (c2, s2, stepC, stepS);
            rotate2 (cn1, sn1, stepNC, stepNS);
            rotate2 (cn2, sn2, stepNC, stepNS);
            if ((wraps[0] | wraps[1]) != 0)
                for (int k = 0; k < 2; ++k)
                    if (wraps[k] != 0)
                    {
                        // Once per period: the phase comes round and the phasors are anchored anew.
                        Oscillator& o = *two[k];
                        o.phase = before[k] + 1.0 - period[k];
                        anchor (o);
                        phase[k] = o.phase;
                        c1[k] = o.c1;
                        s1[k] = o.s1;
                        cn1[k] = o.cn1;
                        sn1[k] = o.sn1;
                        c2[k] = o.c2;
                        s2[k] = o.s2;
                        cn2[k] = o.cn2;
                        sn2[k] = o.sn2;
                    }
        }

        for (int k = 0; k < 2; ++k)
        {
            Oscillator& o = *two[k];
            o.phase = phase[k];
            o.difference = difference[k];
            o.integrator = integrator[k];
            o.c1 = c1[k];
            o.s1 = s1[k];
            o.cn1 = cn1[k];
            o.sn1 = sn1[k];
            o.c2 = c2[k];
            o.s2 = s2[k];
            o.cn2 = cn2[k];
            o.sn2 = sn2[k];
        }
    }
}
