/*
 * Tests the sample-rate converter. Resampler::create chooses an Upsampler or Downsampler and
 * reduces the rates to a phase count and input step. The tests check per-input output counts,
 * timing kept by skipSample, the delay and the tone kept at the new rate. They also check capped
 * kernel stores that interpolate against exact ones, determinism and reset. Further tests cover
 * twin pairs and runs, which must match one-by-one processing to the bit. The convert helper feeds
 * one sample at a time and gathers the zero or more outputs each call gives.
 */
#include "dsp/blocks/Resampler.h"
#include "support/ExtremeInputAssertions.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <iterator>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
// A 16-slot buffer covers every ratio fed through here; 44100 to 192000 gives at most ceil(4.35) =
// 5 outputs per input.
std::vector<float> convert (Resampler::ResamplerCore& core, const std::vector<float>& input)
{
    std::vector<float> out;
    double buffer[16];
    for (const float x : input)
    {
        const int n = core.processSample (x, buffer);
        for (int i = 0; i < n; ++i)
            out.push_back ((float) buffer[i]);
    }
    return out;
}
} // namespace

// phases and inputStep are the output and input rates divided by their common divisor. For 44100
// and 48000 the divisor is 300, giving 160 and 147.
struct PhaseCase
{
    int inputRate, outputRate, phases, inputStep;
    bool upsampler;
};

class ResamplerPhases : public ::testing::TestWithParam<PhaseCase>
{
};

TEST_P (ResamplerPhases, ReducedRatioAndOutputCounts)
{
    const auto& p = GetParam();
    std::unique_ptr<Resampler::ResamplerCore> core;
    ASSERT_TRUE (Resampler::create (core, p.inputRate, p.outputRate));
    // Equal rates are expected to build a Downsampler, as the 44100-to-44100 row has upsampler
    // false.
    EXPECT_EQ (p.upsampler, dynamic_cast<Resampler::Upsampler*> (core.get()) != nullptr);
    EXPECT_EQ (core->getNumPhases(), p.phases);
    EXPECT_EQ (core->getInputStep(), p.inputStep);
    // The step is input samples per output: 147 / 160 = 0.91875 for 44.1 to 48 kHz.
    EXPECT_DOUBLE_EQ (core->getStep(), (double) p.inputStep / p.phases);

    // One full cycle of the reduced ratio: inputStep inputs give exactly `phases` outputs, each
    // input at most ceil(out / in).
    double buffer[16];
    // Integer ceiling of out / in: 2 for 44100 to 48000, 5 for 44100 to 192000, and 1 for any
    // downsampling.
    const int maxPerInput = (p.outputRate + p.inputRate - 1) / p.inputRate;
    int total = 0, twice = 0;
    for (int cycle = 0; cycle < 3; ++cycle)
    {
        int count = 0;
        for (int i = 0; i < p.inputStep; ++i)
        {
            const int n = core->processSample (0.0, buffer);
            EXPECT_LE (n, maxPerInput);
            if (p.upsampler)
            {
                // When upsampling, every input must give at least one output; a downsampler may
                // give none.
                EXPECT_GE (n, 1);
            }
            // Counts two-output inputs, which the 44.1-to-48 case checks below.
            twice += n == 2 ? 1 : 0;
            count += n;
        }
        // Three cycles in a row must each give exactly `phases` outputs, so the phase returns to
        // its start after every inputStep inputs.
        EXPECT_EQ (count, p.phases) << "cycle " << cycle;
        total += count;
    }
    EXPECT_EQ (total, 3 * p.phases);
    if (p.inputRate == 44100 && p.outputRate == 48000)
    {
        // 147 inputs of one or two outputs summing to 160 leave 13 doubles per cycle, 39 over
        // three.
        EXPECT_EQ (twice, 3 * 13) << "13 of every 147 inputs give two outputs";
    }

    // skipSample keeps the same timing.
    std::unique_ptr<Resampler::ResamplerCore> a, b;
    Resampler::create (a, p.inputRate, p.outputRate);
    Resampler::create (b, p.inputRate, p.outputRate);
    // Two full cycles plus 7 inputs: skipSample must return the same count as processSample at
    // every step, so it can advance the timing without computing outputs.
    for (int i = 0; i < 2 * p.inputStep + 7; ++i)
        ASSERT_EQ (a->processSample (0.1, buffer), b->skipSample()) << i;
}

INSTANTIATE_TEST_SUITE_P (Table, ResamplerPhases,
                          ::testing::Values (PhaseCase { 44100, 48000, 160, 147, true }, PhaseCase { 48000, 44100, 147, 160, false },
                                             PhaseCase { 44100, 88200, 2, 1, true }, PhaseCase { 88200, 44100, 1, 2, false },
                                             PhaseCase { 96000, 44100, 147, 320, false }, PhaseCase { 44100, 96000, 320, 147, true },
                                             PhaseCase { 44100, 192000, 640, 147, true }, PhaseCase { 44100, 44100, 1, 1, false }));

TEST (Resampler, StepTableStartsWithOneWhenUpsampling)
{
    Resampler::Upsampler up (44100, 48000);
    // The entries summed over all 160 phases give the cycle's 147 inputs, and the first is 1.
    EXPECT_EQ (up.getStepTableEntry (0), 1);
    int sum = 0;
    for (int j = 0; j < up.getNumPhases(); ++j)
        sum += up.getStepTableEntry (j);
    EXPECT_EQ (sum, 147);
    // Upsampling keeps the full input band. Downsampling cuts at output / input, 0.91875 for 48 to
    // 44.1 kHz.
    EXPECT_DOUBLE_EQ (up.getCutoff(), 1.0);
    Resampler::Downsampler down (48000, 44100);
    EXPECT_DOUBLE_EQ (down.getCutoff(), 44100.0 / 48000.0);
}

TEST (Resampler, FirstDownsamplerInputGivesAnOutputAtOnce)
{
    Resampler::Downsampler down (48000, 44100);
    double out = 0.0;
    // The very first input already yields one output; there is no wait for the history to fill.
    EXPECT_EQ (down.processSample (1.0, &out), 1);
}

TEST (Resampler, EqualRatesAreAPureDelayOf32Samples)
{
    std::unique_ptr<Resampler::ResamplerCore> core;
    Resampler::create (core, 44100, 44100);
    // An impulse at 0 must come out only at index 32, with every other output within 1e-7 of zero.
    // Equal rates give one output per input.
    const auto out = convert (*core, TestSupport::impulse (100, 0));
    ASSERT_EQ (out.size(), 100u);
    for (size_t i = 0; i < out.size(); ++i)
        EXPECT_NEAR (out[i], i == 32 ? 1.0 : 0.0, 1.0e-7) << i;
}

struct SineCase
{
    int inputRate, outputRate;
    double frequency;
};

class ResamplerSine : public ::testing::TestWithParam<SineCase>
{
};

TEST_P (ResamplerSine, KeepsFrequencyAndLevel)
{
    const auto& p = GetParam();
    std::unique_ptr<Resampler::ResamplerCore> core;
    Resampler::create (core, p.inputRate, p.outputRate);
    // One second of input, inputRate samples, must give about outputRate outputs, within 2.
    const auto out = convert (*core, TestSupport::sine (p.frequency, p.inputRate, p.inputRate));
    const int n = (int) out.size();
    EXPECT_NEAR (n, p.outputRate, 2);

    // Second half: the tone sits at the same frequency in hertz at the new rate, at full level
    // (the Blackman-windowed 65-tap kernel is flat to well under 0.05 dB there), and nothing
    // else stands out.
    const int start = n / 2, length = n - start;
    const double level = TestSupport::magnitudeAt (out.data() + start, length, p.frequency, p.outputRate);
    EXPECT_NEAR (TestSupport::toDb (level), 0.0, 0.05);
    // Probes 300 Hz below, and 250 Hz and 1 kHz above, the tone; each must stay 60 dB under full
    // scale.
    for (const double offset : { -300.0, 250.0, 1000.0 })
        EXPECT_LT (TestSupport::toDb (TestSupport::magnitudeAt (out.data() + start, length, p.frequency + offset, p.outputRate)), -60.0);
    // A full-scale sine has an RMS of sqrt(0.5), about 0.707.
    EXPECT_NEAR (TestSupport::rms (out.data() + start, length), std::sqrt (0.5), 0.01);
}

INSTANTIATE_TEST_SUITE_P (Table, ResamplerSine,
                          ::testing::Values (SineCase { 44100, 48000, 1000.0 }, SineCase { 48000, 44100, 1000.0 },
                                             SineCase { 44100, 96000, 3000.0 }, SineCase { 96000, 44100, 5000.0 },
                                             SineCase { 44100, 88200, 440.0 }, SineCase { 192000, 44100, 2000.0 },
                                             SineCase { 44101, 44100, 1000.0 }, SineCase { 44100, 44101, 3000.0 }));

TEST (Resampler, RatesWithoutACommonDivisorKeepFewKernelsAndStayWithinAHundredThousandthOfTheExactResult)
{
    // A 44 101 Hz device has 44 100 or 44 101 phases: one kernel each would be 23 MB per converter.
    const auto noise = TestSupport::whiteNoise (20000, 5);
    // None of these pairs shares a divisor, so each has tens of thousands of phases; 48000 and
    // 44101 give 48000 or 44101.
    for (const auto& rates : { std::pair { 44101, 44100 }, std::pair { 44100, 44101 }, std::pair { 48000, 44101 }, std::pair { 44101, 48000 } })
    {
        std::unique_ptr<Resampler::ResamplerCore> capped, exact;
        Resampler::create (capped, rates.first, rates.second);
        if (rates.first < rates.second)
            exact = std::make_unique<Resampler::Upsampler> (rates.first, rates.second, std::numeric_limits<int>::max());
        else
            exact = std::make_unique<Resampler::Downsampler> (rates.first, rates.second, std::numeric_limits<int>::max());

        EXPECT_GT (capped->getNumPhases(), 40000);
        EXPECT_TRUE (capped->interpolatesKernels());
        EXPECT_LE (capped->getNumKernels(), Resampler::ResamplerCore::defaultMaxKernels);
        EXPECT_EQ (exact->getNumKernels(), exact->getNumPhases());

        const auto a = convert (*capped, noise);
        const auto b = convert (*exact, noise);
        // Equal output counts show that the kernel store changes only sample values, never how
        // many outputs each input gives.
        ASSERT_EQ (a.size(), b.size()) << "the timing does not depend on the kernels";
        double worst = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            worst = std::max (worst, (double) std::abs (a[i] - b[i]));
        // Linear interpolation over 1/1023 of a sample: the error is of the order of the kernel's
        // curvature times (1/1023)^2 / 8, about -100 dB of full scale.
        EXPECT_LT (worst, 1.0e-5) << rates.first << " -> " << rates.second;
    }
}

TEST (Resampler, BothDirectionsDelayByAboutThirtyTwoInputSamples)
{
    Resampler::Upsampler up (44100, 48000);
    const auto upOut = convert (up, TestSupport::impulse (200, 0));
    // 32 input samples at 44.1 kHz are 34.8 output samples at 48 kHz.
    EXPECT_NEAR (TestSupport::peakIndex (upOut), 32.0 * 48000.0 / 44100.0, 1.0);

    Resampler::Downsampler down (48000, 44100);
    const auto downOut = convert (down, TestSupport::impulse (200, 0));
    // 32 input samples at 48 kHz are 32 x 0.91875 = 29.4 output samples at 44.1 kHz.
    EXPECT_NEAR (TestSupport::peakIndex (downOut), 32.0 * 44100.0 / 48000.0, 1.0);
}

TEST (Resampler, DeterministicAndResetForgetsThePast)
{
    const auto noise = TestSupport::whiteNoise (5000, 12);
    const auto other = TestSupport::whiteNoise (5000, 13);
    for (const auto& rates : { std::pair { 44100, 48000 }, std::pair { 48000, 44100 } })
    {
        std::unique_ptr<Resampler::ResamplerCore> a, b;
        Resampler::create (a, rates.first, rates.second);
        Resampler::create (b, rates.first, rates.second);
        // Two converters made the same way must give equal output for equal input.
        EXPECT_EQ (convert (*a, noise), convert (*b, noise));

        // Fed different material, then reset: the same input gives the same output again.
        convert (*a, other);
        // Without the reset, a's history would still hold the other noise and its output would
        // differ from b's.
        a->reset();
        b->reset();
        EXPECT_EQ (convert (*a, noise), convert (*b, noise));
    }
}

TEST (Resampler, CreateReplacesAndRejectsNonPositiveRates)
{
    std::unique_ptr<Resampler::ResamplerCore> core;
    ASSERT_TRUE (Resampler::create (core, 48000, 44100));
    EXPECT_NE (dynamic_cast<Resampler::Downsampler*> (core.get()), nullptr);
    ASSERT_TRUE (Resampler::create (core, 44100, 48000));
    EXPECT_NE (dynamic_cast<Resampler::Upsampler*> (core.get()), nullptr);
    // A rejected rate returns false and leaves the pointer null rather than keeping the previous
    // converter.
    EXPECT_FALSE (Resampler::create (core, 0, 48000));
    EXPECT_EQ (core, nullptr);
}

TEST (Resampler, ExtremeInputThroughARoundTrip)
{
    // Host rate to 44.1 kHz and back, as the Bit Crusher runs it; a short queue evens out the
    // one-or-two outputs per input.
    Resampler::Downsampler down (48000, 44100);
    Resampler::Upsampler up (44100, 48000);
    std::deque<double> queue;
    const auto report = TestSupport::runExtremeInputCheck ([&] (float* data, int n) {
        double middle[2], outs[4];
        for (int i = 0; i < n; ++i)
        {
            // The 48-to-44.1 stage gives zero or one value, and each value gives one or two at 48
            // kHz.
            const int m = down.processSample (data[i], middle);
            for (int j = 0; j < m; ++j)
            {
                const int k = up.processSample (middle[j], outs);
                for (int q = 0; q < k; ++q)
                    queue.push_back (outs[q]);
            }
            // One sample leaves the queue per input, and zero is written while it is empty.
            data[i] = queue.empty() ? 0.0f : (float) queue.front();
            if (! queue.empty())
                queue.pop_front();
        }
    });
    EXPECT_TRUE (TestSupport::staysFiniteAndSilent (report));
    // Fewer than 4 values left over shows the round trip keeps one output per input on average.
    EXPECT_LT (queue.size(), 4u);
}

// The Bit Crusher converts its two channels with a pair of converters made, reset and fed
// together; run side by side, each must give what it gives alone, to the last bit, in both
// directions and with either kind of kernel store, across many phases and a reset.
TEST (Resampler, TwinsRunSideBySideGiveTheBitsOfEachRunAlone)
{
    // interpolates records whether the kernel store is expected to interpolate. A cap of 64 is
    // below 160 and 147 phases, so it forces interpolation even for 44100 and 48000.
    struct Case
    {
        int inputRate, outputRate, maxKernels;
        bool interpolates;
    };
    const Case cases[] { { 44100, 48000, Resampler::ResamplerCore::defaultMaxKernels, false },
                         { 48000, 44100, Resampler::ResamplerCore::defaultMaxKernels, false },
                         { 44101, 48000, Resampler::ResamplerCore::defaultMaxKernels, true },
                         { 48000, 44101, Resampler::ResamplerCore::defaultMaxKernels, true },
                         { 44100, 48000, 64, true },
                         { 48000, 44100, 64, true } };
    const auto left = TestSupport::whiteNoise (12000, 21);
    const auto right = TestSupport::whiteNoise (12000, 22);
    const auto make = [] (const Case& c) -> std::unique_ptr<Resampler::ResamplerCore> {
        if (c.inputRate < c.outputRate)
            return std::make_unique<Resampler::Upsampler> (c.inputRate, c.outputRate, c.maxKernels);
        return std::make_unique<Resampler::Downsampler> (c.inputRate, c.outputRate, c.maxKernels);
    };

    for (const auto& c : cases)
    {
        const auto label = std::to_string (c.inputRate) + " -> " + std::to_string (c.outputRate) + ", "
                           + std::to_string (c.maxKernels) + " kernels at most";
        auto aloneLeft = make (c), aloneRight = make (c), pairLeft = make (c), pairRight = make (c);
        ASSERT_EQ (pairLeft->interpolatesKernels(), c.interpolates) << label;
        ASSERT_TRUE (pairLeft->isTwinOf (*pairRight)) << label;

        double a[8], b[8], p[8], q[8];
        int outputs = 0;
        for (size_t i = 0; i < left.size(); ++i)
        {
            // The reset at the midpoint checks that twins stay bit-equal after all four converters
            // are reset together.
            if (i == left.size() / 2)
            {
                for (auto* core : { aloneLeft.get(), aloneRight.get(), pairLeft.get(), pairRight.get() })
                    core->reset();
            }
            // Louder and quieter stretches than plain noise, so the sums cover a wider range.
            const double gain = i % 3000 < 1000 ? 1.0 : (i % 3000 < 2000 ? 1.0e-3 : 37.0);
            // Thousand-sample stretches alternate gains of 1, 1e-3 and 37.
            const double l = left[i] * gain, r = right[i] * gain;
            const int na = aloneLeft->processSample (l, a);
            const int nb = aloneRight->processSample (r, b);
            // processSamplePair gives one count for both channels, which must equal each lone
            // converter's count.
            const int n = pairLeft->processSamplePair (*pairRight, l, r, p, q);
            ASSERT_EQ (n, na) << label << ", input " << i;
            ASSERT_EQ (n, nb) << label << ", input " << i;
            for (int k = 0; k < n; ++k)
            {
                ASSERT_EQ (TestSupport::bitsOf (p[k]), TestSupport::bitsOf (a[k])) << label << ", input " << i;
                ASSERT_EQ (TestSupport::bitsOf (q[k]), TestSupport::bitsOf (b[k])) << label << ", input " << i;
            }
            outputs += n;
            // After every input the pair must still be twins, with the same phase and history
            // position.
            ASSERT_TRUE (pairLeft->isTwinOf (*pairRight)) << label << ", input " << i;
        }
        // 12000 inputs at near 1:1 ratios give well over 10000 outputs.
        EXPECT_GT (outputs, 10000) << label;

        // Each of the pair goes on alone exactly as its counterpart that never ran in a pair.
        for (int i = 0; i < 300; ++i)
        {
            // Each channel now gets the other channel's noise, so the check compares whole states
            // rather than a repeat of earlier input.
            const int na = aloneLeft->processSample (right[(size_t) i], a);
            const int nb = aloneRight->processSample (left[(size_t) i], b);
            ASSERT_EQ (pairLeft->processSample (right[(size_t) i], p), na) << label;
            ASSERT_EQ (pairRight->processSample (left[(size_t) i], q), nb) << label;
            for (int k = 0; k < na; ++k)
                ASSERT_EQ (TestSupport::bitsOf (p[k]), TestSupport::bitsOf (a[k])) << label;
            for (int k = 0; k < nb; ++k)
                ASSERT_EQ (TestSupport::bitsOf (q[k]), TestSupport::bitsOf (b[k])) << label;
        }
    }
}

TEST (Resampler, TwinsAreTheSameKindAtTheSameTiming)
{
    // upOther has the same input rate but another ratio, so it is not a twin.
    Resampler::Upsampler up (44100, 48000), upTwin (44100, 48000), upOther (44100, 96000);
    Resampler::Downsampler down (48000, 44100), downCapped (48000, 44100, 64);
    EXPECT_TRUE (up.isTwinOf (upTwin));
    EXPECT_FALSE (up.isTwinOf (upOther));
    // The same rates with a 64-kernel cap count as another kind.
    EXPECT_FALSE (down.isTwinOf (downCapped));
    Resampler::Upsampler same (48000, 44100);
    // Upsampler built with downsampling rates: same numbers, but not a twin of the Downsampler.
    EXPECT_FALSE (down.isTwinOf (same)) << "same rates, other direction of work";

    double out[4];
    up.processSample (0.5, out);
    EXPECT_FALSE (up.isTwinOf (upTwin)) << "one input ahead";
    upTwin.skipSample();
    // skipSample moves the phase but stores no input, so the history still differs from up's.
    EXPECT_FALSE (up.isTwinOf (upTwin)) << "the same phase, but the history has not moved";
    up.reset();
    upTwin.reset();
    // After both resets the two are twins again.
    EXPECT_TRUE (up.isTwinOf (upTwin));
}

// A run of inputs stores them all and sums their outputs at its end, two at a time: outputs,
// counts and state must be those of the inputs one by one, in both directions, with either kind
// of kernel store, at output rates that owe several outputs an input, for runs shorter and longer
// than the history keeps.
TEST (Resampler, RunsGiveTheBitsAndStateOfInputsOneByOne)
{
    const std::pair<int, int> rates[] { { 44100, 48000 }, { 48000, 44100 }, { 44101, 48000 }, { 48000, 44101 },
                                        { 44100, 192000 }, { 192000, 44100 }, { 8000, 44100 }, { 44100, 44100 } };
    const auto leftNoise = TestSupport::whiteNoise (6000, 31), rightNoise = TestSupport::whiteNoise (6000, 32);
    const std::vector<double> left (leftNoise.begin(), leftNoise.end()), right (rightNoise.begin(), rightNoise.end());
    for (const auto& [inputRate, outputRate] : rates)
    {
        const auto label = std::to_string (inputRate) + " -> " + std::to_string (outputRate);
        std::unique_ptr<Resampler::ResamplerCore> oneLeft, oneRight, runLeft, runRight;
        for (auto* core : { &oneLeft, &oneRight, &runLeft, &runRight })
            ASSERT_TRUE (Resampler::create (*core, inputRate, outputRate));
        std::vector<double> oneOut, oneTwinOut, runOut, runTwinOut;
        std::vector<int> oneCounts, runCounts;
        // Run lengths cycle through this list, mixing single inputs, lengths around 64 and 128,
        // and long runs.
        const int lengths[] { 1, 5, 64, 65, 200, 3, 129, 1000 };
        size_t at = 0;
        for (int round = 0; at < left.size(); ++round)
        {
            // The final run is clipped to the inputs left.
            const auto n = std::min ((size_t) lengths[(size_t) round % std::size (lengths)], left.size() - at);
            double p[16], q[16];
            for (size_t i = at; i < at + n; ++i)
            {
                const int count = oneLeft->processSamplePair (*oneRight, left[i], right[i], p, q);
                oneCounts.push_back (count);
                oneOut.insert (oneOut.end(), p, p + count);
                oneTwinOut.insert (oneTwinOut.end(), q, q + count);
            }
            // Eight slots per input cover the most any of these ratios gives, 6 for 8000 to 44100.
            std::vector<double> out (n * 8), twinOut (n * 8);
            std::vector<int> counts (n);
            // processRunPair returns the total output count and writes each input's count into
            // counts, in order.
            const int total = runLeft->processRunPair (*runRight, &left[at], &right[at], (int) n, out.data(), twinOut.data(), counts.data());
            runCounts.insert (runCounts.end(), counts.begin(), counts.end());
            runOut.insert (runOut.end(), out.begin(), out.begin() + total);
            runTwinOut.insert (runTwinOut.end(), twinOut.begin(), twinOut.begin() + total);
            // After each run, the run converters must be twins of the one-by-one converters, so
            // state as well as output matches.
            ASSERT_TRUE (runLeft->isTwinOf (*oneLeft)) << label << ", input " << at;
            ASSERT_TRUE (runRight->isTwinOf (*oneRight)) << label << ", input " << at;
            at += n;
        }
        ASSERT_EQ (runCounts, oneCounts) << label;
        ASSERT_EQ (runOut.size(), oneOut.size()) << label;
        for (size_t k = 0; k < oneOut.size(); ++k)
        {
            ASSERT_EQ (TestSupport::bitsOf (runOut[k]), TestSupport::bitsOf (oneOut[k])) << label << ", output " << k;
            ASSERT_EQ (TestSupport::bitsOf (runTwinOut[k]), TestSupport::bitsOf (oneTwinOut[k])) << label << ", output " << k;
        }
        // 6000 inputs at 44100 to 48000 give about 6530 outputs; the margin of 100 leaves room for
        // the start.
        EXPECT_GT (oneOut.size(), left.size() * (size_t) outputRate / (size_t) inputRate - 100) << label;
    }
}
