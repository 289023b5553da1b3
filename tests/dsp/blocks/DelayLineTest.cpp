#include "dsp/blocks/DelayLine.h"
#include "support/ExtremeInputAssertions.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <memory>
#include <vector>

namespace
{
SampleRateConstants constantsAt (const double rate)
{
    SampleRateConstants c;
    c.setSampleRate (rate);
    return c;
}

std::vector<float> run (DelayLine& line, const std::vector<float>& input)
{
    std::vector<float> out;
    out.reserve (input.size());
    for (const float x : input)
        out.push_back (line.processSample (x));
    return out;
}

/** Delay in samples of a sine at frequencyHz from input to output, from the phase of both over
    the given span (whole periods); whole periods are resolved toward the expected delay. */
double measuredDelay (const std::vector<float>& in, const std::vector<float>& out, const int start, const int length,
                      const double frequencyHz, const double rate, const double expected)
{
    const double w = 2.0 * TestSupport::pi * frequencyHz / rate;
    std::complex<double> a, b;
    for (int i = start; i < start + length; ++i)
    {
        const std::complex<double> e (std::cos (w * i), -std::sin (w * i));
        a += (double) in[(size_t) i] * e;
        b += (double) out[(size_t) i] * e;
    }
    double phase = std::arg (a) - std::arg (b);
    while (phase < 0.0)
        phase += 2.0 * TestSupport::pi;
    const double period = rate / frequencyHz;
    const double withinPeriod = phase / w;
    return withinPeriod + std::round ((expected - withinPeriod) / period) * period;
}
} // namespace

TEST (PolyphaseSincTableFloat, EveryPhasePassesDcAndTheLayoutIsReversed)
{
    struct Case
    {
        int phases, taps;
    };
    for (const auto& t : { Case { 4, 16 }, Case { 512, 8 } })
    {
        const PolyphaseSincTableFloat table (t.phases, t.taps);
        ASSERT_EQ (table.getTaps(), t.taps);
        const float* raw = table.getRaw();
        const float* rearranged = table.getRearranged();
        EXPECT_EQ (raw[t.phases * t.taps - 1], 0.0f);
        for (int p = 0; p < t.phases; ++p)
        {
            double sum = 0.0;
            for (int k = 0; k < t.taps; ++k)
            {
                sum += rearranged[p * t.taps + k];
                ASSERT_EQ (rearranged[p * t.taps + (t.taps - 1 - k)], raw[p + k * t.phases]);
            }
            // A windowed sinc sums to about 1 at every fraction; 8 taps leave more ripple.
            EXPECT_NEAR (sum, 1.0, t.taps == 16 ? 0.01 : 0.03) << t.phases << " x " << t.taps << " phase " << p;
        }
    }
}

TEST (PolyphaseSincTableFloat, OddSizesCentreTheSincHalfWayBetweenTwoEntries)
{
    // The sinc is centred at (N - 2) / 2: for an odd N = 3 x 5 that is 6.5, so entries 6 and 7
    // both sit half a sample from the peak and carry the same sinc value under their windows.
    const PolyphaseSincTableFloat table (3, 5);
    const float* raw = table.getRaw();
    const auto window = [] (const int i) {
        const double t = 2.0 * TestSupport::pi * i / 14.0;
        return (float) (0.35875 - 0.48829 * std::cos (t) + 0.14128 * std::cos (2.0 * t) - 0.01168 * std::cos (3.0 * t));
    };
    const double halfSample = TestSupport::pi * 0.5 / 3.0;
    const auto sincHalf = (float) (std::sin (halfSample) / halfSample);
    EXPECT_FLOAT_EQ (raw[6], sincHalf * window (6));
    EXPECT_FLOAT_EQ (raw[7], sincHalf * window (7));
    EXPECT_EQ (raw[14], 0.0f);
}

struct CompensationCase
{
    float requested, expectedTarget;
};

TEST (DelayLine, CompensatedTargetsAndLimits)
{
    const auto c = constantsAt (48000.0);
    DelayLine line (c, 1.0f, true);
    ASSERT_EQ (line.getCapacity(), 48000);
    for (const auto& t : { CompensationCase { 10.0f, 16.0f }, CompensationCase { 1000.0f, 991.0f },
                           CompensationCase { 25.5f, 16.5f },
                           // Beyond the buffer the target stops where the read window still fits.
                           CompensationCase { 48000.0f, 48000.0f - 16.0f }, CompensationCase { 1.0e9f, 48000.0f - 16.0f } })
    {
        line.setDelaySamples (t.requested);
        EXPECT_FLOAT_EQ (line.getTargetDelay(), t.expectedTarget) << t.requested;
    }

    DelayLine plain (c, 1.0f, false);
    for (const auto& t : { CompensationCase { 10.0f, 10.0f }, CompensationCase { 0.0f, 0.0f }, CompensationCase { -5.0f, 0.0f },
                           CompensationCase { 47999.0f, 48000.0f - 16.0f } })
    {
        plain.setDelaySamples (t.requested);
        EXPECT_FLOAT_EQ (plain.getTargetDelay(), t.expectedTarget) << t.requested;
    }
}

class DelayLineAccuracy : public ::testing::TestWithParam<float>
{
};

TEST_P (DelayLineAccuracy, CompensatedSineArrivesUpToAQuarterSampleEarly)
{
    const double rate = 48000.0, frequency = 1000.0;
    const auto c = constantsAt (rate);
    DelayLine line (c, 0.1f, true);
    const float requested = GetParam();
    line.setDelaySamples (requested);
    line.prepare();

    const auto in = TestSupport::sine (frequency, rate, 9600);
    const auto out = run (line, in);
    const double delay = measuredDelay (in, out, 4800, 4800, frequency, rate, requested);
    // The 4-phase kernel rounds the fraction down to a quarter: 0 to 0.25 samples early. The
    // phase measurement itself is good to about 1e-3 samples.
    EXPECT_LE (delay, requested + 1.0e-3);
    EXPECT_GE (delay, requested - 0.25 - 1.0e-3);
    // The interpolator's passband is flat at 1 kHz.
    EXPECT_NEAR (TestSupport::toDb (TestSupport::magnitudeAt (out.data() + 4800, 4800, frequency, rate)), 0.0, 0.05);
}

TEST (DelayLine, SharedFineKernelReadsAboutThreeSamplesIntoItsWindow)
{
    // The Reverb's 512-phase, 8-tap kernel: the sinc peaks 3.002 samples into the window, so a
    // compensating line (8 / 2 + 1 = 5 samples subtracted) delays by the request less 0.002.
    const double rate = 48000.0, frequency = 1000.0;
    const auto c = constantsAt (rate);
    const PolyphaseSincTableFloat fine (512, 8);
    for (const float requested : { 100.0f, 100.25f, 100.5f, 333.75f })
    {
        DelayLine line (c, 0.1f, true);
        line.setKernel (fine);
        line.setDelaySamples (requested);
        line.prepare();
        EXPECT_FLOAT_EQ (line.getTargetDelay(), requested - 5.0f);

        const auto in = TestSupport::sine (frequency, rate, 9600);
        const auto out = run (line, in);
        // The phase measurement is good to about 1e-3 samples.
        EXPECT_NEAR (measuredDelay (in, out, 4800, 4800, frequency, rate, requested), requested - 0.002, 1.5e-3) << requested;
    }
}

TEST (DelayLine, ImpulseArrivesAtTheCompensatedDelay)
{
    const auto c = constantsAt (48000.0);
    for (const float requested : { 30.0f, 100.0f, 2500.0f })
    {
        DelayLine line (c, 0.1f, true);
        line.setDelaySamples (requested);
        line.prepare();
        const auto out = run (line, TestSupport::impulse (3000, 0));
        // A quarter sample early: the interpolated impulse peaks on the requested sample.
        EXPECT_EQ (TestSupport::peakIndex (out), (int) requested);
    }
}

INSTANTIATE_TEST_SUITE_P (Requests, DelayLineAccuracy, ::testing::Values (25.0f, 100.0f, 100.1f, 100.5f, 100.8f, 1234.25f, 4000.0f));

TEST (DelayLine, LongestDelayReadsInsideTheBufferAtEveryWritePosition)
{
    const double rate = 48000.0, frequency = 440.0;
    const auto c = constantsAt (rate);
    DelayLine line (c, 0.01f, false);
    const int capacity = line.getCapacity();
    ASSERT_EQ (capacity, 480);
    line.setDelaySamples (1.0e6f);
    line.prepare();
    ASSERT_FLOAT_EQ (line.getCurrentDelay(), (float) (capacity - line.getTaps()));

    // A whole-sample delay d reads 7.25 samples into the 16-sample window: the input arrives
    // d + 16 - 7.25 samples later. Every write position, 0 included, is passed several times.
    const double total = capacity - 16 + 16 - 7.25;
    const auto in = TestSupport::sine (frequency, rate, capacity * 6);
    const auto out = run (line, in);
    const double w = 2.0 * TestSupport::pi * frequency / rate;
    double worst = 0.0;
    for (int n = capacity + 16; n < (int) out.size(); ++n)
        worst = std::max (worst, std::abs (out[(size_t) n] - std::sin (w * (n - total))));
    // Windowed-sinc interpolation error at 440 Hz plus single-precision accumulation.
    EXPECT_LT (worst, 2.0e-3);
}

TEST (DelayLine, DelayGlidesWithTheOnePoleCoefficient)
{
    const auto c = constantsAt (48000.0);
    DelayLine line (c, 1.0f, false);
    line.setDelaySamples (100.0f);
    line.prepare();
    line.setDelaySamples (1100.0f);
    const double coefficient = 0.0001 * (double) c.onePoleScaleF;
    EXPECT_NEAR (line.getSmoothingCoefficient(), coefficient, 1.0e-9);
    for (int i = 0; i < 10000; ++i)
        line.processSample (0.0f);
    // Remaining distance after n samples: 1000 (1 - c)^n; single-precision steps drift a little.
    EXPECT_NEAR (1100.0f - line.getCurrentDelay(), 1000.0 * std::pow (1.0 - coefficient, 10000), 0.5);
}

TEST (DelayLine, PrepareGrowsButNeverShrinks)
{
    auto c = constantsAt (48000.0);
    DelayLine line (c, 1.0f, false);
    line.setDelaySamples (10.0f);
    line.prepare();
    line.processSample (1.0f);
    c.setSampleRate (44100.0);
    line.prepare();
    EXPECT_EQ (line.getCapacity(), 48000);
    c.setSampleRate (96000.0);
    line.prepare();
    EXPECT_EQ (line.getCapacity(), 96000);
    // Prepare clears the contents.
    float peak = 0.0f;
    for (int i = 0; i < 100; ++i)
        peak = std::max (peak, std::abs (line.processSample (0.0f)));
    EXPECT_EQ (peak, 0.0f);
}

TEST (DelayLine, UnchangedByPrepareAtTheSameRateAndDeterministic)
{
    auto c = constantsAt (48000.0);
    const auto noise = TestSupport::whiteNoise (6000, 5);
    DelayLine a (c, 0.5f, true), b (c, 0.5f, true);
    for (auto* line : { &a, &b })
    {
        line->setDelaySamples (300.0f);
        line->prepare();
        line->setDelaySamples (700.0f);
    }
    const auto first = run (a, noise);
    EXPECT_EQ (first, run (b, noise));
    a.setDelaySamples (300.0f);
    a.prepare();
    a.setDelaySamples (700.0f);
    EXPECT_FALSE (c.setSampleRate (48000.0));
    EXPECT_EQ (first, run (a, noise));
}

class DiffuserPolarity : public ::testing::TestWithParam<bool>
{
};

TEST_P (DiffuserPolarity, UnmodulatedUnitIsAnAllPass)
{
    const auto c = constantsAt (48000.0);
    DelayLine line (c, 0.1f, false);
    line.setDelaySamples (37.0f);
    line.setDiffusion (0.6f);
    line.prepare();

    // The direct path is g (set) or -g (clear).
    float first = 0.0f;
    line.processDiffuser (1.0f, first, GetParam());
    EXPECT_NEAR (first, GetParam() ? 0.6f : -0.6f, 1.0e-6);

    // Magnitude 1 at every frequency of the interpolator's passband; the comb of the loop
    // (peaks and notches every 48000 / 37 Hz) would show at once if the two paths did not match.
    for (const double frequency : { 100.0, 440.0, 1000.0, 2500.0, 5000.0 })
    {
        const auto in = TestSupport::sine (frequency, 48000.0, 48000);
        std::vector<float> out (in.size());
        for (size_t i = 0; i < in.size(); ++i)
            line.processDiffuser (in[i], out[i], GetParam());
        // Half a second to settle; the loop gain 0.6 per 37 samples decays far faster.
        const double gainDb = TestSupport::toDb (TestSupport::magnitudeAt (out.data() + 24000, 24000, frequency, 48000.0));
        EXPECT_NEAR (gainDb, 0.0, 0.05) << frequency;
    }
}

INSTANTIATE_TEST_SUITE_P (Both, DiffuserPolarity, ::testing::Bool());

TEST (DelayLine, DiffuserDelayWandersBetweenTheDelayAndOnePlusDepthTimesIt)
{
    // With g = 0 the unit is a plain (negated) delayed read, so each impulse of a sparse train
    // shows where the random walk has put the delay. A whole-sample delay d reads 7.25 samples
    // into the 16-tap window: the impulse peaks d + 8.75 samples later, give or take a sample.
    const auto c = constantsAt (48000.0);
    DelayLine line (c, 0.1f, false);
    constexpr float delay = 200.0f, depth = 0.5f;
    line.setDelaySamples (delay);
    line.setDiffusion (0.0f);
    line.setModulationDepth (depth);
    line.prepare();

    // The depth glides in with the delay smoothing (about 11,000 samples' time constant at
    // 48 kHz): skip five of them.
    constexpr int settle = 60000, spacing = 1000, impulses = 300;
    float ignored = 0.0f;
    for (int i = 0; i < settle; ++i)
        line.processDiffuser (0.0f, ignored, true);

    int shortest = spacing, longest = 0;
    for (int k = 0; k < impulses; ++k)
    {
        int arrival = -1;
        float strongest = 0.0f;
        for (int i = 0; i < spacing; ++i)
        {
            float y = 0.0f;
            line.processDiffuser (i == 0 ? 1.0f : 0.0f, y, true);
            if (std::abs (y) > strongest)
            {
                strongest = std::abs (y);
                arrival = i;
            }
        }
        shortest = std::min (shortest, arrival);
        longest = std::max (longest, arrival);
    }
    EXPECT_GE (shortest, (int) delay + 8 - 1);
    EXPECT_LE (longest, (int) (delay * (1.0f + depth)) + 9 + 1);
    // And it does wander: over 6 s of random targets (a new one every 2 d samples) it spreads.
    EXPECT_GT (longest - shortest, (int) (0.5f * delay * depth)) << shortest << " .. " << longest;
}

TEST (DelayLine, DiffuserWanderDependsOnlyOnItsSeed)
{
    const auto c = constantsAt (48000.0);
    RandomGenerator sourceA, sourceB, sourceC (1u, 2u);
    DelayLine a (c, 0.1f, false, &sourceA), b (c, 0.1f, false, &sourceB), other (c, 0.1f, false, &sourceC);
    const auto noise = TestSupport::whiteNoise (20000, 4);
    std::vector<float> outA, outB, outOther;
    for (auto [line, out] : { std::pair { &a, &outA }, std::pair { &b, &outB }, std::pair { &other, &outOther } })
    {
        line->setDelaySamples (200.0f);
        line->setDiffusion (0.5f);
        line->setModulationDepth (0.5f);
        line->prepare();
        for (const float x : noise)
        {
            float y = 0.0f;
            line->processDiffuser (x, y, true);
            out->push_back (y);
        }
    }
    EXPECT_EQ (outA, outB);
    EXPECT_NE (outA, outOther);
    EXPECT_TRUE (TestSupport::allFinite (outA));
}

TEST (DelayLine, ExtremeInput)
{
    const auto c = constantsAt (48000.0);
    DelayLine echo (c, 1.0f, true), diffuser (c, 0.1f, false);
    echo.setDelaySamples (4800.0f);
    echo.prepare();
    diffuser.setDelaySamples (441.0f);
    diffuser.setDiffusion (0.7f);
    diffuser.setModulationDepth (0.3f);
    diffuser.prepare();

    const auto echoReport = TestSupport::runExtremeInputCheck ([&] (float* data, int n) {
        for (int i = 0; i < n; ++i)
            data[i] = echo.processSample (data[i]);
    });
    const auto diffuserReport = TestSupport::runExtremeInputCheck ([&] (float* data, int n) {
        for (int i = 0; i < n; ++i)
            diffuser.processDiffuser (data[i], data[i], i % 2 == 0);
    });
    for (const auto& report : { echoReport, diffuserReport })
    {
        EXPECT_TRUE (TestSupport::staysFiniteAndSilent (report));
    }
}

TEST (DelayLine, MovedLineKeepsReadingItsOwnKernel)
{
    const auto c = constantsAt (48000.0);
    std::vector<DelayLine> lines;
    lines.reserve (1);
    lines.emplace_back (c, 0.1f, true);
    lines.emplace_back (c, 0.1f, true); // reallocates: the first line is moved
    for (auto& line : lines)
    {
        line.setDelaySamples (100.0f);
        line.prepare();
        EXPECT_EQ (TestSupport::peakIndex (run (line, TestSupport::impulse (300, 0))), 100);
    }
}

TEST (DelayLine, ClearEmptiesTheLineButKeepsAGlideInProgress)
{
    const auto c = constantsAt (48000.0);
    DelayLine line (c, 1.0f, false);
    line.setDelaySamples (100.0f);
    line.prepare();
    line.setDelaySamples (1100.0f);
    run (line, TestSupport::whiteNoise (2000, 3));
    const float midGlide = line.getCurrentDelay();
    ASSERT_GT (midGlide, 150.0f);
    ASSERT_LT (midGlide, 1000.0f);

    line.clear();
    EXPECT_EQ (line.getCurrentDelay(), midGlide);
    EXPECT_EQ (line.getTargetDelay(), 1100.0f);
    // Nothing of the noise is left anywhere in the buffer.
    EXPECT_EQ (TestSupport::peak (run (line, std::vector<float> ((size_t) line.getCapacity(), 0.0f))), 0.0);
}

TEST (DelayLine, WriteSampleStoresLikeProcessSampleButHoldsTheGlide)
{
    const auto c = constantsAt (48000.0);
    DelayLine written (c, 1.0f, false), processed (c, 1.0f, false);
    for (auto* line : { &written, &processed })
    {
        line->setDelaySamples (150.0f);
        line->prepare();
    }
    const auto noise = TestSupport::whiteNoise (300, 9);
    for (const float x : noise)
    {
        written.writeSample (x);
        processed.processSample (x);
    }
    // The same samples stand at the same places: with equal delays both read the same.
    const std::vector<float> silence (200, 0.0f);
    const auto fromWritten = run (written, silence);
    EXPECT_EQ (fromWritten, run (processed, silence));
    EXPECT_GT (TestSupport::peak (fromWritten), 0.1);

    // A glide towards a new length does not move while samples are only written.
    written.setDelaySamples (400.0f);
    for (const float x : noise)
        written.writeSample (x);
    EXPECT_EQ (written.getCurrentDelay(), 150.0f);
    EXPECT_EQ (written.getTargetDelay(), 400.0f);
}

// Two lines fed alike read alike: a twin that skips its read while readsLike holds gives the
// samples of a line that reads, through glides and after one line's delay moved alone.
TEST (DelayLine, ATwinThatSkipsItsReadStaysExact)
{
    const auto constants = constantsAt (48000.0);
    DelayLine first (constants, 0.1f, false), twin (constants, 0.1f, false), reference (constants, 0.1f, false);
    for (auto* line : { &first, &twin, &reference })
        line->prepare();
    int shared = 0;
    for (int i = 0; i < 20000; ++i)
    {
        if (i == 100)
            for (auto* line : { &first, &twin, &reference })
                line->setDelaySamples (37.25f);
        if (i == 9000)
        {
            twin.setDelaySamples (3.0f);
            reference.setDelaySamples (3.0f);
        }
        if (i == 15000)
        {
            twin.setDelaySamples (37.25f);
            reference.setDelaySamples (37.25f);
        }
        const float x = (float) std::sin (0.01 * i * (1.0 + i * 1.0e-4));
        const bool alike = twin.readsLike (first);
        const float a = first.processSample (x);
        float b;
        if (alike)
        {
            twin.advanceLikeTwin (x);
            b = a;
            ++shared;
        }
        else
        {
            b = twin.processSample (x);
        }
        ASSERT_EQ (b, reference.processSample (x)) << i;
    }
    EXPECT_GE (shared, 9000) << "alike until the delay of one moved";
    EXPECT_LT (shared, 20000);
}

// Blocks give processSample's samples to the bit: steady delays (whole, fractional, zero, the
// longest), glides between them, and blocks of every length.
TEST (DelayLine, BlocksGiveTheSamplesOfOneByOne)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        const auto constants = constantsAt (rate);
        DelayLine blocks (constants, 0.02f, false), single (constants, 0.02f, false);
        blocks.prepare();
        single.prepare();
        const float delays[] { 0.0f, 37.0f, 12.75f, 1.0e-30f, 5000.0f, 240.3f, 0.0f };
        std::vector<float> in (700), out (700);
        int sample = 0;
        for (int round = 0; round < 60; ++round)
        {
            if (round % 8 == 0)
                for (auto* line : { &blocks, &single })
                    line->setDelaySamples (delays[(size_t) (round / 8) % std::size (delays)]);
            if (round % 8 == 4)
                for (auto* line : { &blocks, &single })
                    line->settleSmoothedValues();
            const int n = 1 + (round * 97) % 700;
            for (int i = 0; i < n; ++i, ++sample)
                in[(size_t) i] = (float) (std::sin (0.013 * sample) + (sample % 17 == 0 ? -0.5 : 0.0));
            blocks.processBlock (in.data(), out.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (out[(size_t) i], single.processSample (in[(size_t) i])) << rate << " round " << round << " sample " << i;
        }
    }
}

// A diffuser run through blocks (in place, or its reads taken ahead of its inputs) gives the
// steps of processDiffuser one by one to the bit: gliding and wandering delays, both polarities,
// delays shorter than a block (whose reads reach what the block writes) and blocks of every length.
TEST (DelayLine, DiffuserBlocksGiveTheStepsOfOneByOne)
{
    for (const double rate : { 44100.0, 96000.0 })
    {
        const auto constants = constantsAt (rate);
        DelayLine blocks (constants, 0.1f, false), single (constants, 0.1f, false);
        for (auto* line : { &blocks, &single })
        {
            line->setDiffusion (0.55f);
            line->setModulationDepth (0.3f);
            line->prepare();
        }
        const float delays[] { 300.0f, 2.5f, 0.0f, 1200.25f, 40.0f };
        std::vector<float> in (700), out (700), reads (700), expected (700);
        int sample = 0, aheadRuns = 0;
        for (int round = 0; round < 80; ++round)
        {
            const bool polarity = (round % 3) != 0;
            if (round % 8 == 0)
                for (auto* line : { &blocks, &single })
                    line->setDelaySamples (delays[(size_t) (round / 8) % std::size (delays)]);
            if (round % 8 == 5)
                for (auto* line : { &blocks, &single })
                    line->settleSmoothedValues();
            int n = 1 + (round * 97) % 700;
            const bool ahead = (round % 2) == 1 && blocks.getShortestReadDelay() >= 1.0f;
            if (ahead)
                n = std::min (n, (int) blocks.getShortestReadDelay() + 1);
            for (int i = 0; i < n; ++i, ++sample)
                in[(size_t) i] = (float) (std::sin (0.021 * sample) + (sample % 23 == 0 ? 0.7 : 0.0));
            for (int i = 0; i < n; ++i)
                single.processDiffuser (in[(size_t) i], expected[(size_t) i], polarity);
            if (ahead)
            {
                blocks.readDiffuserAhead (reads.data(), n);
                blocks.writeDiffuserAhead (in.data(), reads.data(), out.data(), n, polarity);
                ++aheadRuns;
            }
            else
            {
                std::copy (in.begin(), in.begin() + n, out.begin());
                blocks.processDiffuserBlock (out.data(), n, polarity);
            }
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (out[(size_t) i], expected[(size_t) i]) << rate << " round " << round << " sample " << i;
            ASSERT_EQ (blocks.getCurrentDelay(), single.getCurrentDelay()) << round;
        }
        EXPECT_GE (aheadRuns, 20);
        EXPECT_TRUE (TestSupport::allFinite (out));
    }
}

// A twin advancing a whole block while readsLike holds stays exact: with its delay gliding (step
// by step) and standing still (the writes alone), over blocks that wrap the ring.
TEST (DelayLine, ATwinAdvancingBlocksStaysExact)
{
    const auto constants = constantsAt (48000.0);
    DelayLine first (constants, 0.02f, false), twin (constants, 0.02f, false), reference (constants, 0.02f, false);
    for (auto* line : { &first, &twin, &reference })
        line->prepare();
    std::vector<float> in (500), out (500), expected (500);
    int sample = 0, sharedBlocks = 0;
    for (int round = 0; round < 120; ++round)
    {
        if (round % 30 == 5)
            for (auto* line : { &first, &twin, &reference })
                line->setDelaySamples (round % 60 == 5 ? 120.5f : 12.0f);
        if (round % 30 == 20)
            for (auto* line : { &first, &twin, &reference })
                line->settleSmoothedValues();
        const int n = 1 + (round * 131) % 500;
        for (int i = 0; i < n; ++i, ++sample)
            in[(size_t) i] = (float) std::sin (0.017 * sample * (1.0 + sample * 1.0e-5));
        const bool alike = twin.readsLike (first);
        first.processBlock (in.data(), out.data(), n);
        reference.processBlock (in.data(), expected.data(), n);
        if (alike)
        {
            twin.advanceLikeTwin (in.data(), n);
            ++sharedBlocks;
        }
        else
        {
            twin.processBlock (in.data(), out.data(), n);
        }
        for (int i = 0; i < n; ++i)
            ASSERT_EQ (out[(size_t) i], expected[(size_t) i]) << "round " << round << " sample " << i;
        ASSERT_EQ (twin.getCurrentDelay(), reference.getCurrentDelay()) << round;
    }
    EXPECT_EQ (sharedBlocks, 120);
    EXPECT_GT (TestSupport::peak (out), 0.1);
}

// Four diffusers whose delay movements are taken together (wanderFour), whose reads are placed
// together (placeReadsFour) and then read and written at those places give the steps of four twins
// stepped alone, one by one, to the bit: delays and depths gliding or still, short delays that draw
// a new random target every few steps, delays the wander carries past the longest (limited) and
// tiny ones, two kernels, both polarities and runs of every length; each line's wander state ends
// where its twin's does.
TEST (DelayLine, FourWandersTakenTogetherGiveTheStepsOfEachLineAlone)
{
    const PolyphaseSincTableFloat fineKernel (512, 8);
    for (const double rate : { 44100.0, 96000.0 })
    {
        const auto constants = constantsAt (rate);
        RandomGenerator seedsTogether, seedsAlone;
        std::vector<std::unique_ptr<DelayLine>> together, alone;
        for (int k = 0; k < 4; ++k)
        {
            together.push_back (std::make_unique<DelayLine> (constants, 0.05f, false, &seedsTogether));
            alone.push_back (std::make_unique<DelayLine> (constants, 0.05f, false, &seedsAlone));
        }
        const float diffusions[] { 0.55f, 0.7f, 0.45f, 0.0f };
        for (int k = 0; k < 4; ++k)
            for (auto* line : { together[(size_t) k].get(), alone[(size_t) k].get() })
            {
                if (k < 2)
                    line->setKernel (fineKernel);
                line->setDiffusion (diffusions[k]);
                line->setModulationDepth (0.1f * (float) (k + 1));
                line->setDelaySamples (100.0f * (float) (k + 1));
                line->prepare();
            }
        DelayLine* const lines[4] { together[0].get(), together[1].get(), together[2].get(), together[3].get() };
        const DelayLine* const readers[4] { lines[0], lines[1], lines[2], lines[3] };

        const float delays[] { 3.5f, 700.25f, 0.0f, 40.0f, 1.0e-30f, 1.0e6f, 1000.0f };
        std::vector<float> delaySteps (4 * 700), in (700), out (700), expected (700);
        std::vector<DelayLine::ReadPlace> places (4 * 700);
        int sample = 0, beyondLongest = 0;
        for (int round = 0; round < 70; ++round)
        {
            // Each line moves on its own schedule: some glide while others stand still.
            for (int k = 0; k < 4; ++k)
                for (auto* line : { together[(size_t) k].get(), alone[(size_t) k].get() })
                {
                    if ((round + k) % 7 == 0)
                        line->setDelaySamples (delays[(size_t) (round / 7 + 3 * k) % std::size (delays)]);
                    if ((round + k) % 7 == 4)
                        line->settleSmoothedValues();
                    if ((round + k) % 11 == 3)
                        line->setModulationDepth (round % 2 == 0 ? 0.0f : 0.4f);
                }
            const int n = 1 + (round * 97) % 700;
            DelayLine::wanderFour (lines, delaySteps.data(), n);
            DelayLine::placeReadsFour (readers, delaySteps.data(), places.data(), n);
            for (int i = 0; i < 4 * n; ++i)
                beyondLongest += delaySteps[(size_t) i] > lines[i % 4]->getMaximumDelay() ? 1 : 0;
            for (int k = 0; k < 4; ++k)
            {
                const bool polarity = ((round + k) % 3) != 0;
                for (int i = 0; i < n; ++i)
                    in[(size_t) i] = (float) (std::sin (0.021 * (sample + i) * (k + 1)) + ((sample + i) % 23 == 0 ? 0.7 : 0.0));
                for (int i = 0; i < n; ++i)
                    alone[(size_t) k]->processDiffuser (in[(size_t) i], expected[(size_t) i], polarity);
                std::copy (in.begin(), in.begin() + n, out.begin());
                together[(size_t) k]->processDiffuserBlock (out.data(), places.data() + k, 4, n, polarity);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (out[(size_t) i], expected[(size_t) i]) << rate << " line " << k << " round " << round << " sample " << i;
                ASSERT_EQ (together[(size_t) k]->getCurrentDelay(), alone[(size_t) k]->getCurrentDelay()) << k << " " << round;
            }
            sample += n;
        }
        // Every state the steps carry (the random walk's included) was left alike: the lines go on
        // alike for longer than a new random target takes at the longest delay.
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < 6000; ++i)
            {
                float a = 0.0f, b = 0.0f;
                together[(size_t) k]->processDiffuser (i % 50 == 0 ? 0.5f : 0.0f, a, true);
                alone[(size_t) k]->processDiffuser (i % 50 == 0 ? 0.5f : 0.0f, b, true);
                ASSERT_EQ (a, b) << k << " " << i;
            }
        EXPECT_GT (beyondLongest, 100) << "the wander carries delays past the longest, where reads are limited";
        EXPECT_TRUE (TestSupport::allFinite (out));
        EXPECT_GT (TestSupport::peak (out), 0.1);
    }
}

// A gate that may close while a length and a wander depth glide asks how far the lines reach a few
// steps ahead: the answer must be the reach those steps really leave, neither the reach now (the
// gate would close later than its memory says) nor the reach at the targets (it would close while
// the lines still hold what can come out).
TEST (DelayLine, TheReachAfterStepsIsTheReachTheStepsLeave)
{
    const auto c = constantsAt (48000.0);
    constexpr int checkpoints[] = { 0, 1, 2, 100, 5000, 40000, 300000 };
    for (const bool diffuser : { true, false })
    {
        SCOPED_TRACE (diffuser ? "diffuser" : "plain read");
        DelayLine line (c, 1.0f, false);
        line.setDelaySamples (6000.0f);
        line.setDiffusion (0.5f);
        line.setModulationDepth (diffuser ? 0.8f : 0.0f);
        line.prepare();
        // Both glide down from here; a plain read leaves the depth where it stands.
        line.setDelaySamples (300.0f);
        line.setModulationDepth (diffuser ? 0.1f : 0.0f);

        const float now = line.getLongestReadDelay(), atTargets = line.getLongestReadDelayAtTargets();
        ASSERT_GT (now, 4.0f * atTargets) << "no glide to follow";
        std::vector<float> predicted;
        for (const int steps : checkpoints)
            predicted.push_back (line.getLongestReadDelayAfter (steps));

        const auto noise = TestSupport::whiteNoise (300000, 5);
        int stepped = 0;
        for (size_t k = 0; k < std::size (checkpoints); ++k)
        {
            for (; stepped < checkpoints[k]; ++stepped)
            {
                if (diffuser)
                {
                    float ignored = 0.0f;
                    line.processDiffuser (noise[(size_t) stepped], ignored, true);
                }
                else
                {
                    line.processSample (noise[(size_t) stepped]);
                }
            }
            SCOPED_TRACE ("after " + std::to_string (checkpoints[k]) + " steps");
            EXPECT_EQ (predicted[k], line.getLongestReadDelay());
            // The targets' reach is the floor a gate may count on before it asks a step's own.
            EXPECT_GE (predicted[k], atTargets);
        }
        // The glide shows between the ends: the reach falls from the first step on, stays well
        // above the targets' reach for a while, and stands still within a sample of it at last
        // (a float glide stops short of its target).
        EXPECT_LT (predicted[1], now);
        EXPECT_GT (predicted[4], 1.5f * atTargets);
        EXPECT_LT (predicted.back(), atTargets + 1.0f);
    }
}
