#include "dsp/voices/MetalBandPass.h"

#include "dsp/blocks/BlockBuffer.h"
#include "dsp/blocks/SampleRateConstants.h"

MetalBandPass::MetalBandPass (const SampleRateConstants& constantsToUse)
    : constants (constantsToUse)
{
    initBlockBuffer (band1, 1);
    initBlockBuffer (band2, 1);
    reset();
}

void MetalBandPass::updateCoefficients() noexcept
{
    // Section 1 passes the Nyquist frequency below about 21.8 kHz; the design keeps the centre at
    // 0.49 x rate there (see Biquad).
    section1.setCoefficients (Biquad::bandPass (getCentre1Hz(), constants.sampleRate, 0.125));
    section2.setCoefficients (Biquad::bandPass (getCentre2Hz(), constants.sampleRate, 0.2));
}

void MetalBandPass::setFrequency (const double x) noexcept
{
    frequency = x;
    updateCoefficients();
}

void MetalBandPass::reset() noexcept
{
    updateCoefficients();
    section1.clear();
    section2.clear();
}

void MetalBandPass::setBlockSize (const int blockSize)
{
    resizeBlockBuffer (band1, blockSize);
    resizeBlockBuffer (band2, blockSize);
}

void MetalBandPass::process (int n, const double* input) noexcept
{
    jassert (n <= band1.getNumSamples());
    n = juce::jmin (n, band1.getNumSamples());
    auto* out1 = band1.getWritePointer (0);
    auto* out2 = band2.getWritePointer (0);
    for (int i = 0; i < n; ++i)
    {
        out1[i] = section1.process (input[i]);
        out2[i] = section2.process (input[i]);
    }
}
