#include "dsp/voices/TamborelHiHat.h"

#include <algorithm>
#include <cmath>

TamborelHiHat::TamborelHiHat (const SampleRateConstants& constantsToUse, const MetalOscillatorBank& bankToUse, const Model& modelToUse)
    : TamborelMetalVoice (constantsToUse, bankToUse),
      model (modelToUse)
{
}

void TamborelHiHat::setTone (const double t) noexcept
{
    toneSetting = t;
    // Q 1.5. At Tone 1 the corner passes the doubled rate's Nyquist frequency below a host rate
    // of about 15.3 kHz (closed) or 13.3 kHz (open); the design keeps it just below.
    toneHighPass.setCoefficients (Biquad::highPass ((t + 0.5) * model.toneCornerHz, doubled.sampleRate, 1.0 / 3.0));
}

void TamborelHiHat::setDecay (const double t) noexcept
{
    decaySetting = t;
    releaseFactor = model.releaseA * std::exp (model.releaseExponent * t) + model.releaseOffset;
}

void TamborelHiHat::prepare()
{
    prepareInstrument();
    followHostRate();
    toneHighPass.clear();
    setTone (toneSetting);
    setDecay (decaySetting);
    bandPass.reset();
}

void TamborelHiHat::trigger (const double velocity)
{
    DrumMachineInstrument::trigger (velocity);
    velocityScale = velocityFactor * velocity;
    envelopeTarget = velocityScale;
    counter = doubled.sampleRate * strikeGateSeconds;
    choked = false;
    envelope = 0.0;
    envelopeRate = 0.2 * doubled.onePoleScale;
}

void TamborelHiHat::takeRunningStateFrom (const TamborelHiHat& other) noexcept
{
    bandPass.takeHistoryFrom (other.bandPass);
    upsampler = other.upsampler;
    downsampler = other.downsampler;
    junction = other.junction;
    toneHighPass.takeHistoryFrom (other.toneHighPass);
}

void TamborelHiHat::render (int n)
{
    n = filterBank (n);
    auto* out = voiceBuffer.getWritePointer (0);
    const double* band = bandPass.getBand1();
    const double b = doubled.onePoleScale;
    const double scale = junctionOutputScale();

    for (int chunkStart = 0; chunkStart < n; chunkStart += MetalJunction::curveChunk)
    {
        const int chunkEnd = std::min (n, chunkStart + MetalJunction::curveChunk);
        if (! sounding)
        {
            std::fill (out + chunkStart, out + chunkEnd, 0.0);
            continue;
        }
        // The junction's curve values of the chunk first, from the band doubled as the steps below
        // will double it: the steps then run without a library call between them.
        double curves[2 * MetalJunction::curveChunk];
        MetalJunction::takeCurves (upsampler, band + chunkStart, chunkEnd - chunkStart, MetalJunction::hat, curves);

        for (int i = chunkStart; i < chunkEnd; ++i)
        {
            if (! sounding)
            {
                out[i] = 0.0;
                continue;
            }

            upsampler.upsample (band[i]);
            const double* const curve = curves + 2 * (i - chunkStart);
            double result[2];
            for (int k = 0; k < 2; ++k)
            {
                const double c = counter;
                counter = c - 1.0;
                // Checked on every step once the gate is over, so that a later choke acts at once.
                if (std::trunc (c) <= 0.0)
                {
                    counter = 0.0;
                    envelopeTarget = 0.0;
                    envelopeRate = b * (choked ? 0.01 : releaseFactor);
                }
                const double v = junction.step (curve[k], envelope, MetalJunction::hat, b);
                const double h = toneHighPass.process (scale * v);
                envelope -= (envelope - envelopeTarget) * envelopeRate;
                result[k] = model.outputFactor * h;
            }

            const double y = downsampler.downsample (result[0], result[1]) * outputLevel;
            out[i] = y;
            detectActivity (y);
        }
    }
    DrumMachineInstrument::render (n);
}
