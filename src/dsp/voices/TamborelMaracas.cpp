#include "dsp/voices/TamborelMaracas.h"

#include "dsp/blocks/DspMath.h"
#include "dsp/voices/NoiseSource.h"

#include <cmath>

TamborelMaracas::TamborelMaracas (const SampleRateConstants& constantsToUse, const NoiseSource& noiseToUse)
    : TamborelInstrument (constantsToUse),
      noise (noiseToUse)
{
}

void TamborelMaracas::setTone (const double t) noexcept
{
    toneSetting = t;
    // At Tone 1 the corner passes the Nyquist frequency below 30 kHz, where tan turns negative
    // and the filter runs away: the corner stays at the designs' limit below it.
    const double rate = constants.sampleRate;
    const double k = std::tan (0.5 * Biquad::limitedAngle ((t + 0.5) * 10009.0, rate));
    const double c = 1.0 / (1.0 + 0.6666666666666666 * k + k * k);
    Biquad::Coefficients design;
    design.b0 = c;
    design.b1 = -2.0 * c;
    design.b2 = c;
    design.a1 = (2.0 * k * k - 2.0) * c;
    design.a2 = (1.0 - 0.6666666666666666 * k + k * k) * c;
    highPass.setCoefficients (design);
}

void TamborelMaracas::prepare()
{
    prepareInstrument();
    highPass.clear();
    gate = 0.0;
    // The corner of Tone 0.5; every note applies the Tone setting again.
    highPass.setCoefficients (Biquad::highPass (10009.0, constants.sampleRate, 1.0 / 3.0));
}

void TamborelMaracas::trigger (const double velocity)
{
    DrumMachineInstrument::trigger (velocity);
    const double k44 = constants.k44;
    velocityScale = velocityFactor * velocity;
    gate = 1.0;
    counter = constants.sampleRate * 0.02;
    envelopeA = 0.0;
    rateA = k44 * 0.003;
    envelopeB = 0.0;
    rateB = k44 * 0.01;
    setTone (toneSetting);
}

void TamborelMaracas::render (int n)
{
    n = samplesToRender (n, noise.getCapacity());
    auto* out = voiceBuffer.getWritePointer (0);
    const double* bright = noise.getBright();

    for (int i = 0; i < n; ++i)
    {
        if (! sounding)
        {
            out[i] = 0.0;
            continue;
        }

        const double c = counter;
        counter = c - 1.0;
        if (c <= 0.0)
        {
            gate = 0.0;
            rateA = constants.k44 * 0.02;
        }

        // Negative noise passes linearly, positive noise through a cubic that bends it negative:
        // 1.5 (x + 1) - 0.5 (x + 1)^3 - 1 = -0.5 x^2 (x + 3). Both come out inverted below.
        const double x = bright[i];
        const double q = x <= 0.0 ? x : -0.5 * x * x * (x + 3.0);
        const double s = -1.1 * envelopeB * velocityScale * q;
        const double y = -3.85 * highPass.process (s) * outputLevel;
        out[i] = y;

        envelopeA -= (envelopeA - gate) * rateA;
        envelopeB -= (envelopeB - envelopeA) * rateB;
        detectActivity (y);
    }
    DrumMachineInstrument::render (n);
}
