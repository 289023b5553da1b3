#include <gtest/gtest.h>

#include "dsp/effects/BitCrusher.h"
#include "dsp/effects/FxTestHelpers.h"

#include <algorithm>
#include <array>
#include <cmath>

using namespace FxTest;

namespace
{
constexpr int32_t noQuantisation = 16; // "--"

void configure (BitCrusher& crusher, double frequency, int32_t bits, double mix)
{
    crusher.setBits (bits);
    crusher.setDithering (0.0);
    crusher.setAntiAliasActive (false);
    crusher.setAntiAliasDeviation (0.5);
    crusher.setFrequency (frequency);
    crusher.setJitter (0.0);
    crusher.setInterpolationActive (false);
    crusher.setInterpolationShift (0.0);
    crusher.setMix (mix);
    crusher.prepare (true);
}

/** The settings a channel test renders a crusher with. */
struct Character
{
    double frequency;
    int32_t bits;
    double mix;
    bool antiAlias, interpolation;
    double jitter, dither;
};

/** left and right through a fresh crusher of that character, in blocks of 100. */
Stereo renderThrough (const SampleRateConstants& constants, const Character& c, const std::vector<double>& left,
                      const std::vector<double>& right)
{
    BitCrusher crusher (constants);
    configure (crusher, c.frequency, c.bits, c.mix);
    crusher.setAntiAliasActive (c.antiAlias);
    crusher.setInterpolationActive (c.interpolation);
    crusher.setInterpolationShift (0.3);
    crusher.setJitter (c.jitter);
    crusher.setDithering (c.dither);
    Stereo s;
    s.left = left;
    s.right = right;
    renderInPlace (crusher, s, 100);
    return s;
}
} // namespace

TEST (BitCrusher, LatencyFollowsTheHostRate)
{
    const std::pair<double, int32_t> cases[] { { 44100.0, 22 }, { 48000.0, 91 }, { 88200.0, 140 },
                                               { 96000.0, 150 }, { 192000.0, 267 }, { 22050.0, 59 } };
    for (const auto& [rate, latency] : cases)
    {
        auto constants = constantsAt (rate);
        BitCrusher crusher (constants);
        crusher.prepare (true);
        EXPECT_EQ (crusher.getLatency(), latency) << rate;
    }
}

TEST (BitCrusher, MeasuredLatencyOfTheDryPathMatchesTheReportedOne)
{
    for (double rate : { 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        auto constants = constantsAt (rate);
        BitCrusher crusher (constants);
        configure (crusher, 1.0, noQuantisation, 0.0);
        const auto n = (size_t) (rate / 2);
        const auto in = sineStereo (200.0, rate, n);
        auto out = in;
        renderInPlace (crusher, out);
        // The converters' kernels are symmetric, so the phase delay of a low tone is the group
        // delay; the reported latency is that delay rounded to a whole sample.
        EXPECT_NEAR (phaseDelaySamples (in.left, out.left, n / 2, n, 200.0, rate), (double) crusher.getLatency(), 0.5) << rate;
        EXPECT_NEAR (gainDb (in.left, out.left, n / 2, n, 200.0, rate), 0.0, 0.05) << rate;
    }
}

TEST (BitCrusher, ConvertedDryPathHasNoGlitches)
{
    // The output queue is written by the up-converters and read once per host sample; were it
    // ever read ahead of its writes, a stale sample would show as a spike against the tone.
    for (double rate : { 22050.0, 32000.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0 })
    {
        auto constants = constantsAt (rate);
        BitCrusher crusher (constants);
        configure (crusher, 1.0, noQuantisation, 0.0);
        const auto n = (size_t) rate;
        const auto in = sineStereo (1000.0, rate, n);
        auto out = in;
        renderInPlace (crusher, out);
        const double delay = phaseDelaySamples (in.left, out.left, n / 2, n, 1000.0, rate);
        const double gain = std::abs (phasor (out.left, n / 2, n, 1000.0, rate)) / 0.5;
        double worst = 0.0;
        for (size_t i = n / 4; i < n; ++i)
        {
            const double ideal = 0.5 * gain * std::sin (2.0 * pi * 1000.0 * ((double) i - delay) / rate);
            worst = std::max (worst, std::abs (out.left[i] - ideal));
        }
        // The converters' 65-tap kernels leave errors near -80 dB; a stale sample would be
        // of the order of the signal.
        EXPECT_LT (worst, 1.0e-3) << rate;
    }
}

TEST (BitCrusher, MixZeroAt44kIsTheInputTwentyTwoSamplesLate)
{
    auto constants = constantsAt (44100.0);
    BitCrusher crusher (constants);
    configure (crusher, 0.3, 3, 0.0);
    const auto in = noiseStereo (20000);
    auto out = in;
    renderInPlace (crusher, out);
    for (size_t i = 22; i < in.size(); ++i)
        ASSERT_EQ (out.left[i], in.left[i - 22]) << i;
}

TEST (BitCrusher, FrequencyMapsToTheReducedRate)
{
    const std::pair<double, double> cases[] { { 1.0, 44100.0 }, { 0.8, 22050.0 }, { 0.6, 11025.0 },
                                              { 0.4, 5512.5 },  { 0.2, 2756.25 }, { 0.0, 44.1 } };
    for (const auto& [v, hz] : cases)
        EXPECT_NEAR (BitCrusher::frequencyToRateRatio (v) * 44100.0, hz, 1.0e-9) << v;
    EXPECT_NEAR (BitCrusher::frequencyToRateRatio (0.1) * 44100.0, 1643.0, 1.0);
}

TEST (BitCrusher, DefaultFrequencyRebuildsThroughTheBandLimitedStep)
{
    // At 1.0 every internal sample is a reduced-rate sample with a fraction of exactly 1; the
    // sinc read's last tap then falls on the table's guard entry (it would lie past the end).
    // Each step enters the rebuild at T (128) = -1 and moves one sample along the table per
    // sample, so with s = T + 1 at the whole samples the wet path is the filter whose impulse
    // response is s (a + 1) - s (a): flat at the bottom, the step's own roll-off near the top.
    const auto& table = StepResidualTable::values();
    const auto s = [&] (int m) { return m <= 0 ? 0.0 : table[(size_t) std::min (128 * m, 4228)] + 1.0; };
    const auto expectedGainDb = [&] (double hz) {
        const double w = 2.0 * pi * hz / 44100.0;
        std::complex<double> sum;
        for (int a = 0; a <= 33; ++a)
            sum += (s (a + 1) - s (a)) * std::polar (1.0, -w * a);
        return TestSupport::toDb (std::abs (sum));
    };
    for (double rate : testRates)
    {
        auto constants = constantsAt (rate);
        const auto n = (size_t) (rate / 2);
        for (double hz : { 200.0, 2000.0, 10000.0 })
        {
            BitCrusher crusher (constants);
            configure (crusher, 1.0, noQuantisation, 1.0);
            const auto in = sineStereo (hz, rate, n);
            auto out = in;
            renderInPlace (crusher, out);
            ASSERT_TRUE (allFinite (out));
            // 0.02 dB: the 32-tap read, the 2-Hz DC filter and the rate converters.
            EXPECT_NEAR (gainDb (in.left, out.left, n / 2, n, hz, rate), expectedGainDb (hz), 0.02) << rate << " " << hz;
        }
    }
    EXPECT_NEAR (expectedGainDb (200.0), 0.0, 0.01);
    EXPECT_LT (expectedGainDb (10000.0), -0.5);
}

TEST (BitCrusher, HalfRateFoldsNothingBackWithTheAntiAliasFilter)
{
    auto constants = constantsAt (44100.0);
    const auto aliasLevel = [&] (bool antiAlias) {
        BitCrusher crusher (constants);
        configure (crusher, 0.6, noQuantisation, 1.0); // 11025 Hz
        crusher.setAntiAliasActive (antiAlias);
        crusher.prepare (false);
        const size_t n = 44100;
        auto buffer = sineStereo (8000.0, 44100.0, n);
        renderInPlace (crusher, buffer);
        // 8 kHz sampled at 11.025 kHz folds to 3025 Hz.
        return std::abs (phasor (buffer.left, n / 2, n, 3025.0, 44100.0));
    };
    EXPECT_GT (aliasLevel (false), 0.05);
    EXPECT_LT (aliasLevel (true), 0.01 * aliasLevel (false)); // 40 dB less
}

TEST (BitCrusher, QuantiserLevelsFollowTheBits)
{
    // "1" bit has the levels -1 and 0, "2" bits -1, -0.5, 0 and 0.5, "3" steps of 0.25. A slow square between -x
    // and +x thus jumps by the distance of the levels it quantises to, seen at the output as a
    // band-limited step (the 2-Hz DC filter droops it by under 3 % over the 90 samples looked at).
    struct Case
    {
        int32_t bits;
        double amplitude, expectedJump;
    };
    for (const auto& c : { Case { 0, 0.6, 1.0 }, Case { 0, 0.3, 0.0 }, Case { 1, 0.3, 1.0 }, Case { 2, 0.2, 0.5 } })
    {
        auto constants = constantsAt (44100.0);
        BitCrusher crusher (constants);
        configure (crusher, 1.0, c.bits, 1.0);
        Stereo buffer (44100);
        for (size_t i = 0; i < buffer.size(); ++i)
            buffer.left[i] = buffer.right[i] = ((i / 4000) % 2) != 0 ? c.amplitude : -c.amplitude;
        renderInPlace (crusher, buffer);
        for (size_t edge = 8000; edge < 40000; edge += 8000)
        {
            const double jump = std::abs (buffer.left[edge + 80] - buffer.left[edge - 10]);
            EXPECT_NEAR (jump, c.expectedJump, 0.03 + 0.03 * c.expectedJump) << c.bits << " " << c.amplitude;
        }
    }
}

TEST (BitCrusher, QuietInputIsSilence)
{
    auto constants = constantsAt (48000.0);
    BitCrusher crusher (constants);
    configure (crusher, 0.5, 4, 1.0);
    Stereo buffer (4800);
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer.left[i] = buffer.right[i] = 5.0e-8;
    renderInPlace (crusher, buffer);
    EXPECT_TRUE (allZeroFrom (buffer, 0));
}

TEST (BitCrusher, SilenceAfterTheTailGivesZeros)
{
    for (double rate : testRates)
    {
        auto constants = constantsAt (rate);
        BitCrusher crusher (constants);
        configure (crusher, 0.4, 5, 0.7);
        crusher.setDithering (1.0);
        crusher.setJitter (1.0);
        crusher.setInterpolationActive (true);
        crusher.prepare (false);
        auto buffer = noiseBurst ((size_t) (2.0 * rate), (size_t) (0.2 * rate));
        renderInPlace (crusher, buffer);
        EXPECT_TRUE (allZeroFrom (buffer, (size_t) (1.5 * rate))) << rate;
    }
}

TEST (BitCrusher, InterpolationFilterStepFollowsRateAndShift)
{
    auto constants = constantsAt (44100.0);
    BitCrusher crusher (constants);
    configure (crusher, 0.6, noQuantisation, 1.0);
    EXPECT_EQ (crusher.getInterpolationStep(), 128.0); // off
    crusher.setInterpolationActive (true);
    EXPECT_EQ (crusher.getInterpolationStep(), 0.25 * 1.0 * 128.0);
    crusher.setInterpolationShift (1.0); // x 128: held at 128
    EXPECT_EQ (crusher.getInterpolationStep(), 128.0);
    crusher.setFrequency (0.0);
    crusher.setInterpolationShift (0.0);
    EXPECT_EQ (crusher.getInterpolationStep(), 1.0); // 0.128 raised to the minimum
}

TEST (BitCrusher, ExtremeSettingsStayFinite)
{
    for (double rate : { 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (double frequency : { 0.0, 1.0 })
        {
            auto constants = constantsAt (rate);
            BitCrusher crusher (constants);
            configure (crusher, frequency, 0, 1.0);
            crusher.setDithering (1.0);
            crusher.setJitter (1.0);
            crusher.setAntiAliasActive (true);
            crusher.setAntiAliasDeviation (1.0);
            crusher.setInterpolationActive (true);
            crusher.prepare (false);
            const auto report = extremeCheck ([&] (double* l, double* r, int n) { crusher.process (l, r, n); });
            EXPECT_TRUE (TestSupport::staysFiniteAndSilent (report));
        }
    }
}

// The two channels take their reduced-rate steps at the same instants and share the step
// positions and the sinc taps, but each adds up only its own samples: a channel's output is the
// same beside any other loud channel. (The gate stays open throughout: both inputs are loud.)
TEST (BitCrusher, EachChannelSoundsAsBesideAnEqualTwin)
{
    const Character cases[] { { 1.0, noQuantisation, 1.0, false, false, 0.0, 0.0 }, { 0.7, 8, 1.0, true, false, 0.0, 1.0 },
                              { 0.45, 12, 1.0, false, true, 0.5, 0.0 }, { 0.3, 6, 1.0, true, true, 1.0, 1.0 } };
    for (const double rate : { 44100.0, 48000.0 })
        for (const auto& c : cases)
        {
            const auto constants = constantsAt (rate);
            const auto render = [&] (const std::vector<double>& l, const std::vector<double>& r) { return renderThrough (constants, c, l, r); };
            const auto noise = noiseStereo (20000, 3, 0.6);
            const auto& left = noise.left;
            const auto& right = noise.right;
            const auto both = render (left, right);
            const auto leftTwice = render (left, left);
            const auto rightTwice = render (right, right);
            const auto label = std::to_string (rate) + " Hz, frequency " + std::to_string (c.frequency);
            EXPECT_EQ (both.left, leftTwice.left) << label;
            EXPECT_EQ (both.right, rightTwice.right) << label;
            EXPECT_NE (both.left, both.right) << label;
            EXPECT_GT (peakOf (both.right, 10000), 0.3) << label;
        }
}

// The two channels run side by side through the converters, the reduced-rate sampling and the
// staircase rebuild; a channel must sound the same, to the last bit, on either side. Rates that
// convert with one kernel per phase and with the kernel grid (44 101 Hz), and none (44.1 kHz).
TEST (BitCrusher, EachChannelGivesTheSameBitsOnEitherSide)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0, 44101.0 })
    {
        const auto constants = constantsAt (rate);
        const auto render = [&] (const std::vector<double>& l, const std::vector<double>& r) {
            return renderThrough (constants, { 0.55, 9, 0.9, true, true, 0.4, 0.7 }, l, r);
        };
        const auto noise = noiseStereo (12000, 7, 0.6);
        const auto straight = render (noise.left, noise.right);
        const auto swapped = render (noise.right, noise.left);
        ASSERT_EQ (straight.left.size(), swapped.right.size());
        for (size_t i = 0; i < straight.left.size(); ++i)
        {
            ASSERT_EQ (TestSupport::bitsOf (straight.left[i]), TestSupport::bitsOf (swapped.right[i])) << rate << " Hz, sample " << i;
            ASSERT_EQ (TestSupport::bitsOf (straight.right[i]), TestSupport::bitsOf (swapped.left[i])) << rate << " Hz, sample " << i;
        }
        EXPECT_NE (straight.left, straight.right) << rate;
        EXPECT_GT (peakOf (straight.left, 6000), 0.1) << rate;
    }
}

// Where the crusher converts rates, a block runs each stage (conversion in, reduced-rate crushing,
// conversion out) through the block before the next. Blocks of any length give the samples of
// one by one: host rates below and above the inner rate, across a silence that closes the gate
// within a block and the noise that opens it again, while the settings glide.
TEST (BitCrusher, BlocksOfAnyLengthGiveTheSamplesOfOneByOne)
{
    for (const double rate : { 32000.0, 48000.0, 96000.0, 44101.0, 44100.0 })
    {
        const auto constants = constantsAt (rate);
        BitCrusher reference (constants), blocks (constants);
        for (auto* crusher : { &reference, &blocks })
        {
            configure (*crusher, 0.55, 9, 0.9);
            crusher->setJitter (0.4);
            crusher->setDithering (0.7);
            crusher->setInterpolationActive (true);
        }
        auto in = noiseStereo (4 * (size_t) rate, 5, 0.6);
        // Silence long enough for the gate to close (the tail of the 2 Hz DC blocker keeps it open
        // a while), then noise again.
        const size_t quietFrom = in.size() / 4, quietTo = quietFrom + (size_t) rate * 5 / 2;
        std::fill (in.left.begin() + (long) quietFrom, in.left.begin() + (long) quietTo, 0.0);
        std::fill (in.right.begin() + (long) quietFrom, in.right.begin() + (long) quietTo, 0.0);
        Stereo one = in, many = in;
        const int lengths[] { 256, 1, 2, 3, 64, 65, 1000, 37, 513, 4096 };
        size_t at = 0;
        for (int round = 0; at < in.size(); ++round)
        {
            if (round == 5)
                for (auto* crusher : { &reference, &blocks })
                {
                    crusher->setFrequency (0.8);
                    crusher->setInterpolationShift (0.6);
                }
            const auto n = std::min ((size_t) lengths[(size_t) round % std::size (lengths)], in.size() - at);
            for (size_t i = at; i < at + n; ++i)
                reference.process (&one.left[i], &one.right[i], 1);
            blocks.process (&many.left[at], &many.right[at], (int32_t) n);
            at += n;
        }
        for (size_t i = 0; i < in.size(); ++i)
        {
            ASSERT_EQ (TestSupport::bitsOf (many.left[i]), TestSupport::bitsOf (one.left[i])) << rate << " Hz, sample " << i;
            ASSERT_EQ (TestSupport::bitsOf (many.right[i]), TestSupport::bitsOf (one.right[i])) << rate << " Hz, sample " << i;
        }
        bool closed = true;
        for (size_t i = quietTo - 100; i < quietTo; ++i)
            closed = closed && many.left[i] == 0.0 && many.right[i] == 0.0;
        EXPECT_TRUE (closed) << rate << " Hz: the gate never closed";
        EXPECT_GT (peakOf (many.left, quietTo), 0.1) << rate;
    }
}

TEST (BitCrusher, AnotherCrushersClockAndJitterDrawsAreAllASettingLeavesBehindAfterASilence)
{
    // Three crushers hear the same sound and the same silence after it. One had the new setting
    // from its start; the others take it at the end of the silence, one of them also taking the
    // first one's clock of reduced-rate instants and its jitter draws. That one then crushes the
    // next sound as the first does (within what the silence leaves of the sound in the DC
    // blocker: under 1e-9 here); the other crushes it at other instants.
    const auto constants = constantsAt (44100.0);
    struct Move
    {
        double frequency, jitter;
    };
    for (const Move to : { Move { 0.45, 0.3 }, Move { 0.6, 0.9 } })
    {
        BitCrusher allAlong (constants), taking (constants), notTaking (constants);
        for (auto* crusher : { &allAlong, &taking, &notTaking })
        {
            configure (*crusher, 0.6, noQuantisation, 1.0);
            crusher->setJitter (0.3);
        }
        allAlong.setFrequency (to.frequency);
        allAlong.setJitter (to.jitter);
        allAlong.settleSmoothedValues();

        Stereo first (8820 + 44100);
        const auto sound = sineStereo (440.0, 44100.0, 8820);
        std::copy (sound.left.begin(), sound.left.end(), first.left.begin());
        std::copy (sound.right.begin(), sound.right.end(), first.right.begin());
        std::array<Stereo, 3> heard { first, first, first };
        renderInPlace (allAlong, heard[0]);
        renderInPlace (taking, heard[1]);
        renderInPlace (notTaking, heard[2]);

        taking.takeRunningStateFrom (allAlong);
        for (auto* crusher : { &taking, &notTaking })
        {
            crusher->setFrequency (to.frequency);
            crusher->setJitter (to.jitter);
            crusher->settleSmoothedValues();
        }
        heard.fill (sineStereo (440.0, 44100.0, 4410));
        renderInPlace (allAlong, heard[0]);
        renderInPlace (taking, heard[1]);
        renderInPlace (notTaking, heard[2]);
        double fromTaking = 0.0, fromNotTaking = 0.0;
        for (size_t i = 0; i < heard[0].size(); ++i)
        {
            fromTaking = std::max ({ fromTaking, std::abs (heard[1].left[i] - heard[0].left[i]), std::abs (heard[1].right[i] - heard[0].right[i]) });
            fromNotTaking = std::max ({ fromNotTaking, std::abs (heard[2].left[i] - heard[0].left[i]), std::abs (heard[2].right[i] - heard[0].right[i]) });
        }
        EXPECT_LE (fromTaking, 1.0e-8) << to.frequency << ", " << to.jitter;
        EXPECT_GT (fromNotTaking, 1.0e-3) << to.frequency << ", " << to.jitter;
    }
}
