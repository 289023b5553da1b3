/*
 * Renders the cymbal from the band-pass's two bands at twice the host rate. For each chunk it
 * first computes the junction curves; then, for each host sample, it feeds both bands to their
 * rate doublers and runs two steps. In each step the low, upper and bright paths take their curve
 * values under their envelopes, their filters shape them and Tone weights the mix, and the
 * half-band stage halves each pair into one sample. trigger restarts the gate countdown and the
 * envelopes, Decay sets their release rates, and prepare renews every filter for the current
 * doubled rate.
 */
#include "dsp/voices/TamborelCymbal.h"

#include <algorithm>
#include <cmath>

TamborelCymbal::TamborelCymbal (const SampleRateConstants& constantsToUse, const MetalOscillatorBank& bankToUse)
    : TamborelMetalVoice (constantsToUse, bankToUse)
{
}

void TamborelCymbal::setTone (const double t) noexcept
{
    toneSetting = t;
    tone = t;
}

void TamborelCymbal::setDecay (const double t) noexcept
{
    decaySetting = t;
    const double b = doubled.onePoleScale;
    aaRate = (0.00035 - 0.0001 * t) * b;
    // Larger t gives slower releases: acRate is about 0.000275 b at t = 0 and about 0.00005 b at t
    // = 1.
    acRate = (0.0002450000000009336 * std::exp (-2.5055259369629344 * t) + 0.000029999999999678128) * b;
    aeRate = (8.100000000008598e-05 * std::exp (-4.394449154698994 * t) + 1.899999999998158e-05) * b;
}

void TamborelCymbal::updateFilters() noexcept
{
    const double rate = doubled.sampleRate;
    // The 8840 Hz corners pass the doubled rate's Nyquist frequency below a host rate of 8.84 kHz;
    // the designs keep them just below it there.
    lowHighPass.setCoefficients (Biquad::highPass (2800.0, rate, 1.0 / 4.0));
    upperHighPass.setCoefficients (Biquad::highPass (8840.0, rate, 1.0 / 3.0));
    brightHighPass.setCoefficients (Biquad::highPass (8840.0, rate, 1.0 / 15.0));
    lowLowPass.setCorner (5000.0, rate);
}

void TamborelCymbal::prepare()
{
    prepareInstrument();
    // updateFilters and setDecay read doubled, so they come after this call.
    followHostRate();
    updateFilters();
    lowHighPass.clear();
    upperHighPass.clear();
    brightHighPass.clear();
    lowLowPass.clear();
    setDecay (decaySetting);
    bandPass.reset();
}

void TamborelCymbal::trigger (const double velocity)
{
    DrumMachineInstrument::trigger (velocity);
    const double b = doubled.onePoleScale;
    velocityScale = velocityFactor * velocity;
    counter = doubled.sampleRate * strikeGateSeconds;
    g1 = 1.0;
    n = 0.0;
    nRate = 0.2 * b;
    aa = 1.0;
    y = 0.0;
    ac = 0.0;
    ae = 1.0;
    ad = 0.0;
    yRate = 0.003 * b;
    adRate = 0.00025 * b;
}

void TamborelCymbal::takeRunningStateFrom (const TamborelCymbal& other) noexcept
{
    // The envelopes, the counter and the settings stay this cymbal's own.
    bandPass.takeHistoryFrom (other.bandPass);
    upsampler1 = other.upsampler1;
    upsampler2 = other.upsampler2;
    downsampler = other.downsampler;
    lowPath = other.lowPath;
    upperPath = other.upperPath;
    brightPath = other.brightPath;
    lowHighPass.takeHistoryFrom (other.lowHighPass);
    upperHighPass.takeHistoryFrom (other.upperHighPass);
    brightHighPass.takeHistoryFrom (other.brightHighPass);
    lowLowPass.y = other.lowLowPass.y;
}

void TamborelCymbal::render (int numSamples)
{
    numSamples = filterBank (numSamples);
    auto* out = voiceBuffer.getWritePointer (0);
    const double* band1 = bandPass.getBand1();
    const double* band2 = bandPass.getBand2();
    const double b = doubled.onePoleScale;
    const double scale = junctionOutputScale();
    const double level = outputLevel * velocityScale;
    // At Tone 0 the low and upper paths are weighted 0.14 and the bright path 0; at Tone 1 the
    // weights are 0.07 and 0.28.
    const double upperMix = 0.13999999999999999 - 0.06999999999999999 * tone;
    const double brightMix = 0.27999999999999997 * tone;

    for (int chunkStart = 0; chunkStart < numSamples; chunkStart += MetalJunction::curveChunk)
    {
        const int chunkEnd = std::min (numSamples, chunkStart + MetalJunction::curveChunk);
        // A stop in the middle of a chunk is caught by the per-sample check below.
        if (! sounding)
        {
            std::fill (out + chunkStart, out + chunkEnd, 0.0);
            continue;
        }
        // The junctions' curve values of the chunk first, from both bands doubled as the steps
        // below will double them: the steps then run without a library call between them.
        double lowCurves[2 * MetalJunction::curveChunk], upperCurves[2 * MetalJunction::curveChunk];
        MetalJunction::takeCurves (upsampler2, band2 + chunkStart, chunkEnd - chunkStart, MetalJunction::cymbalLow, lowCurves);
        MetalJunction::takeCurves (upsampler1, band1 + chunkStart, chunkEnd - chunkStart, MetalJunction::hat, upperCurves);

        for (int i = chunkStart; i < chunkEnd; ++i)
        {
            if (! sounding)
            {
                out[i] = 0.0;
                continue;
            }

            upsampler1.upsample (band1[i]);
            upsampler2.upsample (band2[i]);
            // There are two curve values per host sample, one for each doubled-rate step k.
            const double* const lowCurve = lowCurves + 2 * (i - chunkStart);
            const double* const upperCurve = upperCurves + 2 * (i - chunkStart);
            double mix[2];
            for (size_t k = 0; k < 2; ++k)
            {
                // trunc is zero for any counter between -1 and 1, and the count runs in
                // doubled-rate samples.
                const double c = counter;
                counter = c - 1.0;
                if (std::trunc (c) == 0.0)
                {
                    g1 = 0.0;
                    nRate = 0.0007 * b;
                }

                const double vX = lowPath.step (lowCurve[k], w, MetalJunction::cymbalLow, b);
                const double low = lowLowPass.process (lowHighPass.process (0.2 * scale * vX));

                // Both upper paths drive the same junction curve with the band-1 sample.
                const double vY = upperPath.step (upperCurve[k], ac + y, MetalJunction::hat, b);
                const double upper = 2.4 * upperHighPass.process (scale * vY);
                const double vZ = brightPath.step (upperCurve[k], n, MetalJunction::hat, b);
                const double bright = brightHighPass.process (scale * vZ);

                // The envelopes move after the three paths have used them, so each step reads the
                // previous step's values. n is the bright path's level: it rises fast until the
                // gate ends, then falls slowly. aa decays, and y and then ac follow it in a chain,
                // which gives the upper level ac + y. ae decays and ad follows it; w, the low
                // path's level, is ad less 0.01, held at 0.
                n -= (n - g1) * nRate;
                aa -= aa * aaRate;
                y -= (y - aa) * yRate;
                ac -= (ac - y) * acRate;
                ae -= ae * aeRate;
                ad -= (ad - ae) * adRate;
                w = std::max (ad - 0.01, 0.0);

                mix[k] = (upperMix * (low + upper) + brightMix * bright) * level;
            }

            const double sample = downsampler.downsample (mix[0], mix[1]);
            out[i] = sample;
            detectActivity (sample);
        }
    }
    DrumMachineInstrument::render (numSamples);
}
