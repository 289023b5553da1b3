/*
 * Fills two single-channel buffers with noise once per block. render scales a generator sample and
 * low-passes it into the bright buffer. It then sends that same bright sample through a resonant
 * low-pass, a gain of 4, a high-pass and a low-pass into the body buffer. prepare derives every
 * filter from the shared sample rate.
 */
#include "dsp/voices/NoiseSource.h"

#include "dsp/blocks/BlockBuffer.h"
#include "dsp/blocks/SampleRateConstants.h"

NoiseSource::NoiseSource (const SampleRateConstants& constantsToUse)
    : constants (constantsToUse)
{
    // Each buffer holds one sample until setBlockSize resizes it.
    initBlockBuffer (bright, 1);
    initBlockBuffer (body, 1);
    prepare();
}

void NoiseSource::prepare() noexcept
{
    const double rate = constants.sampleRate;
    brightLowPass.setCorner (brightCornerHz, rate);
    brightLowPass.clear();
    // Q 1.13 at 170 Hz: the boom of a drum body.
    bodyResonance.setCoefficients (Biquad::lowPass (170.0, rate, 0.4424778761061947));
    bodyResonance.clear();
    bodyHighPass.setCorner (353.0, rate);
    bodyHighPass.clear();
    bodyLowPass.setCorner (501.0, rate);
    bodyLowPass.clear();
}

void NoiseSource::setBlockSize (const int blockSize)
{
    resizeBlockBuffer (bright, blockSize);
    resizeBlockBuffer (body, blockSize);
}

void NoiseSource::render (int n) noexcept
{
    jassert (n <= bright.getNumSamples());
    // jassert does nothing in release builds, so in those builds this clamp is what keeps the
    // writes inside the buffers.
    n = juce::jmin (n, bright.getNumSamples());
    auto* brightOut = bright.getWritePointer (0);
    auto* bodyOut = body.getWritePointer (0);
    for (int i = 0; i < n; ++i)
    {
        // The generator's word times 2^-32 in single precision: -0.5 <= s < 0.5.
        const double s = (double) (0.5f * generator.nextFloat());
        const double brightSample = brightLevel * brightLowPass.process (s);
        const double resonant = bodyResonance.process (brightSample);
        bodyOut[i] = bodyLowPass.process (bodyHighPass.process (4.0 * resonant));
        brightOut[i] = brightSample;
    }
}
