#include "dsp/voices/MetalBandPass.h"

#include "dsp/blocks/BlockBuffer.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <cmath>

namespace
{
constexpr double alphaScale1 = 0.125, alphaScale2 = 0.2;
} // namespace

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
    section1.setCoefficients (Biquad::bandPass (getCentre1Hz(), constants.sampleRate, alphaScale1));
    section2.setCoefficients (Biquad::bandPass (getCentre2Hz(), constants.sampleRate, alphaScale2));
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

void MetalBandPass::advance (const int n, const double* const input) noexcept
{
    for (int i = 0; i < n; ++i)
    {
        section1.process (input[i]);
        section2.process (input[i]);
    }
}

void MetalBandPass::clearBands() noexcept
{
    band1.clear();
    band2.clear();
}

int MetalBandPass::memorySamples (const double rate) noexcept
{
    if (! (rate > 0.0))
        return 0;
    // A section's poles have the radius sqrt ((1 - alpha) / (1 + alpha)), alpha = scale x sin w:
    // slowest where sin w is least, which over the setting range 0..1 is at one of its ends (sin
    // is concave on 0..pi). A history's ring can first grow by up to 1 / sin w (some 40 at the
    // highest rates), which 1e-20 leaves room for below double precision.
    double slowest = 1.0;
    for (const double x : { 0.0, 1.0 })
    {
        slowest = juce::jmin (slowest, alphaScale1 * std::sin (Biquad::limitedAngle ((x + 0.5) * centre1PerSetting, rate)));
        slowest = juce::jmin (slowest, alphaScale2 * std::sin (Biquad::limitedAngle ((x + 0.5) * centre2PerSetting, rate)));
    }
    const double radius = std::sqrt ((1.0 - slowest) / (1.0 + slowest));
    return (int) std::ceil (std::log (1e-20) / std::log (radius));
}
