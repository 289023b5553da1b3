/*
 * Tests NoiseSource, which renders a bright and a body noise signal per block: two instances give
 * identical noise whatever the block size, prepare clears the filters but continues the random
 * sequence, each output has its expected spectral shape, and low rates stay finite within the
 * capacity set by setBlockSize. The render helper concatenates both outputs over blocks of a given
 * size.
 */
#include "dsp/voices/NoiseSource.h"

#include "support/RateConstants.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
struct Rendered
{
    std::vector<double> bright, body;
};

// Blocks default to 512; the last block is shorter when length isn't a multiple of it.
Rendered render (NoiseSource& noise, const int length, const int block = 512)
{
    Rendered out;
    for (int done = 0; done < length; done += block)
    {
        const int n = std::min (block, length - done);
        noise.render (n);
        out.bright.insert (out.bright.end(), noise.getBright(), noise.getBright() + n);
        out.body.insert (out.body.end(), noise.getBody(), noise.getBody() + n);
    }
    return out;
}
} // namespace

TEST (NoiseSource, TwoInstancesGiveTheSameNoise)
{
    const auto constants = TestSupport::constantsAt (48000.0);
    NoiseSource a (constants), b (constants);
    const auto first = render (a, 5000, 512);
    // Rendering in blocks of 100 against 512 shows the output doesn't depend on how the samples
    // are split.
    const auto second = render (b, 5000, 100);
    EXPECT_EQ (first.bright, second.bright);
    EXPECT_EQ (first.body, second.body);
    EXPECT_GT (TestSupport::peak (first.bright), 0.1);
    EXPECT_GT (TestSupport::peak (first.body), 0.01);
}

TEST (NoiseSource, PrepareClearsTheFiltersButDoesNotReseed)
{
    const auto constants = TestSupport::constantsAt (44100.0);
    NoiseSource noise (constants);
    render (noise, 512);
    noise.prepare();
    noise.render (1);

    // The generator continues with its 513th draw into a cleared low-pass: (1 - c1) s x 1.5.
    RandomGenerator generator;
    // The test takes one draw per sample, so 512 draws bring the reference generator level with
    // the source after its first 512 samples.
    for (int i = 0; i < 512; ++i)
        generator.nextFloat();
    // The half-scaled draw is rounded to float before widening, matching the expected value bit
    // for bit.
    const double s = (double) (0.5f * generator.nextFloat());
    // One-pole coefficient for 2000 Hz at 44.1 kHz: exp(-0.28495) ≈ 0.752, so 1 - c1 ≈ 0.248.
    const double c1 = std::exp (-2.0 * TestSupport::pi * 2000.0 / 44100.0);
    EXPECT_DOUBLE_EQ (noise.getBright()[0], 1.5 * (1.0 - c1) * s);
}

TEST (NoiseSource, BrightNoiseIsLowPassedAndBodyNoiseSitsBetweenItsCorners)
{
    const double rate = 48000.0;
    const auto constants = TestSupport::constantsAt (rate);
    NoiseSource noise (constants);
    const auto out = render (noise, 48000);
    // Average band levels over a few probe frequencies (noise spectra are ragged).
    auto band = [rate] (const std::vector<double>& x, double lowHz, double highHz) {
        double sum = 0.0;
        // Sixteen probes spread evenly from lowHz to highHz, both ends included through k / 15.
        for (int k = 0; k < 16; ++k)
            sum += TestSupport::magnitudeAt (x.data(), (int) x.size(), lowHz + (highHz - lowHz) * k / 15.0, rate);
        return sum / 16.0;
    };
    EXPECT_GT (band (out.bright, 200.0, 1000.0), 4.0 * band (out.bright, 12000.0, 16000.0));
    // The body band of 150 to 300 Hz must stand above both a band below it and one above it.
    EXPECT_GT (band (out.body, 150.0, 300.0), 2.0 * band (out.body, 20.0, 40.0));
    EXPECT_GT (band (out.body, 150.0, 300.0), 4.0 * band (out.body, 4000.0, 8000.0));
}

TEST (NoiseSource, FiniteAtLowRatesAndNeverWritesPastItsBuffers)
{
    for (const double rate : { 8000.0, 11025.0, 16000.0 })
    {
        const auto constants = TestSupport::constantsAt (rate);
        NoiseSource noise (constants);
        noise.setBlockSize (64);
        noise.render (0);
#if ! JUCE_DEBUG
        // A request far past the capacity of 64 runs only when JUCE_DEBUG is off.
        noise.render (4096);
#endif
        const auto out = render (noise, (int) rate, 64);
        EXPECT_TRUE (TestSupport::allFinite (out.bright) && TestSupport::allFinite (out.body)) << rate;
        // The oversize render must not have grown the buffers.
        EXPECT_EQ (noise.getCapacity(), 64);
    }
}
