#include "dsp/blocks/DelayLine.h"
#include "support/RateConstants.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

// The runs of the delay line (several steps worked through together) against its steps taken
// one by one, compared bit for bit: a run is only a faster way to the same samples.

namespace
{
using TestSupport::bitsOf;

/** The input of line k at sample s: a sine with clicks, now and then a value the feedback must
    not keep (an infinity or a NaN); every fourth line also takes huge values that overflow. */
float inputAt (const int k, const int s)
{
    if (s % 997 == 13 + k)
        return std::numeric_limits<float>::infinity();
    if (s % 1499 == 40 + k)
        return std::numeric_limits<float>::quiet_NaN();
    if (k % 4 == 3 && s % 1201 == 7)
        return 3.0e38f;
    return (float) (std::sin (0.023 * s * (k + 1)) + (s % 29 == 0 ? 0.8 : 0.0));
}
} // namespace

// Twelve diffusers whose delay movements are taken together (three sets of four side by side),
// whose reads are placed four at a time and then made and written in runs give the bits of twelve
// twins stepped one by one: delays from none (a read reaching the sample the step before wrote)
// through a few samples to the longest, gliding and wandering, both kernels, both polarities,
// runs of every length that start anywhere in the ring and cross its end, and inputs the feedback
// drops (infinities and NaNs).
TEST (DelayLineRuns, PlacedDiffuserRunsGiveTheBitsOfOneByOne)
{
    constexpr int sets = 3, numLines = 4 * sets;
    const PolyphaseSincTableFloat fineKernel (512, 8);
    for (const double rate : { 44100.0, 48000.0 })
    {
        const auto constants = TestSupport::constantsAt (rate);
        RandomGenerator seedsRuns, seedsSteps;
        std::vector<std::unique_ptr<DelayLine>> runs, steps;
        for (int k = 0; k < numLines; ++k)
        {
            // Short rings: the runs cross the ring's end often.
            runs.push_back (std::make_unique<DelayLine> (constants, 0.004f, false, &seedsRuns));
            steps.push_back (std::make_unique<DelayLine> (constants, 0.004f, false, &seedsSteps));
        }
        for (int k = 0; k < numLines; ++k)
            for (auto* line : { runs[(size_t) k].get(), steps[(size_t) k].get() })
            {
                if (k % 4 != 3)
                    line->setKernel (fineKernel);
                line->setDiffusion (0.4f + 0.03f * (float) k);
                line->setModulationDepth (k % 4 == 0 ? 0.0f : 0.02f * (float) k);
                line->setDelaySamples (10.0f);
                line->prepare();
            }
        DelayLine* lines[numLines];
        for (int k = 0; k < numLines; ++k)
            lines[k] = runs[(size_t) k].get();

        // 2^-9 + 2^-30: a fraction of a sample whose read position in double lies just below a
        // kernel phase's edge, where a position in float would round onto the edge.
        const float delays[] { 0.0f, 1.0f, 2.0f, 2.5f, 0x1.00002p-9f, 3.0f, 3.75f, 4.0f, 5.0f, 7.0f, 0.3f, 60.0f, 1.0e6f };
        std::vector<std::vector<float>> delaySteps (sets, std::vector<float> (4 * 300));
        std::vector<std::vector<DelayLine::ReadPlace>> places (sets, std::vector<DelayLine::ReadPlace> (4 * 300));
        std::vector<float> out (300), expected (300);
        int sample = 0;
        for (int round = 0; round < 160; ++round)
        {
            for (int k = 0; k < numLines; ++k)
                for (auto* line : { runs[(size_t) k].get(), steps[(size_t) k].get() })
                {
                    if ((round + 3 * k) % 5 == 0)
                        line->setDelaySamples (delays[(size_t) (round / 5 + k) % std::size (delays)]);
                    // Most runs at delays standing still (the reverb's usual case), some gliding;
                    // now and then every line of every set stands still.
                    if ((round + 3 * k) % 5 != 4 || round % 7 == 0)
                        line->settleSmoothedValues();
                }
            const int n = 1 + (round * 53) % 300;
            float* const delaysOfSet[sets] { delaySteps[0].data(), delaySteps[1].data(), delaySteps[2].data() };
            DelayLine::wanderFours<sets> (lines, delaysOfSet, n);
            for (int set = 0; set < sets; ++set)
            {
                const DelayLine* const readers[4] { lines[4 * set], lines[4 * set + 1], lines[4 * set + 2], lines[4 * set + 3] };
                DelayLine::placeReadsFour (readers, delaySteps[(size_t) set].data(), places[(size_t) set].data(), n);
            }
            for (int k = 0; k < numLines; ++k)
            {
                const bool polarity = ((round + k) % 3) != 0;
                for (int i = 0; i < n; ++i)
                    out[(size_t) i] = inputAt (k, sample + i);
                for (int i = 0; i < n; ++i)
                    steps[(size_t) k]->processDiffuser (out[(size_t) i], expected[(size_t) i], polarity);
                runs[(size_t) k]->processDiffuserBlock (out.data(), places[(size_t) k / 4].data() + k % 4, 4, n, polarity);
                for (int i = 0; i < n; ++i)
                    ASSERT_EQ (bitsOf (out[(size_t) i]), bitsOf (expected[(size_t) i]))
                        << rate << " line " << k << " round " << round << " sample " << i << ": " << out[(size_t) i]
                        << " against " << expected[(size_t) i];
            }
            sample += n;
        }
        // What the runs stored and where their random walks stand is what the steps have: both
        // lines go on alike for longer than a new random target takes.
        for (int k = 0; k < numLines; ++k)
        {
            for (auto* line : { runs[(size_t) k].get(), steps[(size_t) k].get() })
            {
                line->setModulationDepth (0.3f);
                line->setDelaySamples (150.0f);
                line->settleSmoothedValues();
            }
            for (int i = 0; i < 800; ++i)
            {
                float a = 0.0f, b = 0.0f;
                runs[(size_t) k]->processDiffuser (i % 50 == 0 ? 0.5f : 0.0f, a, true);
                steps[(size_t) k]->processDiffuser (i % 50 == 0 ? 0.5f : 0.0f, b, true);
                ASSERT_EQ (bitsOf (a), bitsOf (b)) << k << " " << i;
            }
        }
        EXPECT_GT (TestSupport::peak (out), 0.1);
    }
}

// Plain reads in runs give processSample's bits: both kernels (the reverb's 8 taps and a line's own
// 16), delays standing still (none, whole, fractional, tiny ones whose positions round in double,
// the longest) and gliding, runs that start anywhere in the ring and cross its end, and signed
// zeros in the input.
TEST (DelayLineRuns, PlainRunsGiveTheBitsOfOneByOne)
{
    const PolyphaseSincTableFloat fineKernel (512, 8);
    for (const bool fine : { true, false })
        for (const double rate : { 44100.0, 96000.0 })
        {
            const auto constants = TestSupport::constantsAt (rate);
            DelayLine runs (constants, 0.01f, false), steps (constants, 0.01f, false);
            for (auto* line : { &runs, &steps })
            {
                if (fine)
                    line->setKernel (fineKernel);
                line->prepare();
            }
            const float delays[] { 0.0f, 37.0f, 12.75f, 1.0e-30f, 4.3e-14f, 0.6f, 1.0f, 5000.0f, 240.3f, 2.2e-14f };
            std::vector<float> in (300), out (300);
            int sample = 0;
            for (int round = 0; round < 200; ++round)
            {
                if (round % 10 == 0)
                    for (auto* line : { &runs, &steps })
                        line->setDelaySamples (delays[(size_t) (round / 10) % std::size (delays)]);
                if (round % 10 == 3)
                    for (auto* line : { &runs, &steps })
                        line->settleSmoothedValues();
                const int n = 1 + (round * 61) % 300;
                for (int i = 0; i < n; ++i, ++sample)
                    in[(size_t) i] = sample % 40 < 8 ? (sample % 2 == 0 ? -0.0f : 0.0f)
                                                      : (float) (std::sin (0.013 * sample) + (sample % 17 == 0 ? -0.5 : 0.0));
                runs.processBlock (in.data(), out.data(), n);
                for (int i = 0; i < n; ++i)
                {
                    const float expected = steps.processSample (in[(size_t) i]);
                    ASSERT_EQ (bitsOf (out[(size_t) i]), bitsOf (expected))
                        << fine << " " << rate << " round " << round << " sample " << i << ": " << out[(size_t) i] << " against "
                        << expected;
                }
            }
            EXPECT_GT (TestSupport::peak (out), 0.1);
        }
}
