#include "dsp/blocks/Compressor.h"
#include "support/ExtremeInputAssertions.h"
#include "support/RateConstants.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using TestSupport::constantsAt;

/** Runs a constant stereo level through the compressor (key = signal) and returns the last
    output sample. */
double settleOnConstant (Compressor& comp, const double level, const int numSamples)
{
    double l = level, r = level;
    for (int i = 0; i < numSamples; ++i)
    {
        l = level;
        r = level;
        comp.processSample (&l, &r, &l, &r);
    }
    return l;
}

std::vector<double> runStereo (Compressor& comp, const std::vector<float>& input)
{
    std::vector<double> out;
    out.reserve (input.size());
    for (const float x : input)
    {
        double l = x, r = x;
        comp.processSample (&l, &r, &l, &r);
        out.push_back (l);
    }
    return out;
}
} // namespace

struct ReductionCase
{
    double thresholdDb, ratio, inputLevel, expectedReductionDb;
};

class CompressorReduction : public ::testing::TestWithParam<ReductionCase>
{
};

TEST_P (CompressorReduction, SettlesAtTheStaticCurve)
{
    const auto c = constantsAt (48000.0);
    const auto& p = GetParam();
    Compressor comp (c);
    comp.setThreshold (p.thresholdDb);
    comp.setRatio (p.ratio);
    comp.setLookAheadTime (0.0);
    comp.reset();

    const double out = settleOnConstant (comp, p.inputLevel, 96000);
    const double reductionDb = -20.0 * std::log10 (out / p.inputLevel);
    // The gain table steps by 40/32767 dB and the level table truncates the key to 1/32767 of
    // full scale: both stay well below 0.01 dB.
    EXPECT_NEAR (reductionDb, p.expectedReductionDb, 0.01);

    double m = p.inputLevel;
    Compressor mono (c);
    mono.setThreshold (p.thresholdDb);
    mono.setRatio (p.ratio);
    mono.setLookAheadTime (0.0);
    mono.reset();
    for (int i = 0; i < 96000; ++i)
    {
        m = p.inputLevel;
        const double key = -m; // the mono key is rectified
        mono.processSampleMono (&m, &key);
    }
    EXPECT_NEAR (m, out, 1.0e-12) << "mono and stereo forms reduce alike";
}

INSTANTIATE_TEST_SUITE_P (Table, CompressorReduction,
                          ::testing::Values (
                              // The worked example: 40 dB over at ratio 10 is 36 dB of reduction.
                              ReductionCase { -40.0, 10.0, 1.0, 36.0 },
                              ReductionCase { -20.0, 4.0, 0.5, (20.0 + 20.0 * std::log10 (0.5)) * 0.75 },
                              ReductionCase { -30.0, 2.0, 0.25, (30.0 + 20.0 * std::log10 (0.25)) * 0.5 },
                              // Ratio 1 never reduces.
                              ReductionCase { -40.0, 1.0, 1.0, 0.0 },
                              // Below the threshold nothing happens.
                              ReductionCase { -10.0, 10.0, 0.1, 0.0 },
                              // Reductions beyond 40 dB saturate at the table's end.
                              ReductionCase { -60.0, 20.0, 1.0, 40.0 },
                              // Levels above full scale read the 0 dB entry.
                              ReductionCase { -40.0, 10.0, 4.0, 36.0 }));

TEST (Compressor, ThirtySixDbExampleReadsTheExpectedTableEntry)
{
    const auto c = constantsAt (48000.0);
    Compressor comp (c);
    comp.setLookAheadTime (0.0);
    comp.reset();
    settleOnConstant (comp, 1.0, 96000);
    // Index int(0.9 * 40 * 819.2) = 29491 of a table running from 0 dB to -40 dB.
    EXPECT_NEAR (comp.getGain(), std::pow (10.0, -2.0 * 29491 / 32767.0), 1.0e-12);
    EXPECT_NEAR (comp.getEnvelope(), 40.0, 1.0e-9);
}

struct LookAheadCase
{
    double rate, seconds;
    int expectedSamples;
};

class CompressorLookAhead : public ::testing::TestWithParam<LookAheadCase>
{
};

TEST_P (CompressorLookAhead, ImpulseComesOutAfterTheReportedLatency)
{
    const auto& p = GetParam();
    const auto c = constantsAt (p.rate);
    Compressor comp (c);
    comp.setRatio (1.0);
    EXPECT_EQ (comp.setLookAheadTime (p.seconds), p.expectedSamples);
    comp.reset();
    ASSERT_EQ (comp.getLookAheadSamples(), p.expectedSamples);

    const auto out = runStereo (comp, TestSupport::impulse (p.expectedSamples + 100, 10, 0.5f));
    int peakAt = -1;
    for (size_t i = 0; i < out.size(); ++i)
        if (std::abs (out[i]) > 0.25)
            peakAt = (int) i;
    EXPECT_EQ (peakAt, 10 + p.expectedSamples);
}

INSTANTIATE_TEST_SUITE_P (Table, CompressorLookAhead,
                          ::testing::Values (LookAheadCase { 48000.0, 0.0, 0 },
                                             LookAheadCase { 48000.0, 0.005, 240 },
                                             LookAheadCase { 44100.0, 0.005, 220 },
                                             LookAheadCase { 48000.0, 0.001, 48 },
                                             // The lines start 1000 long: exactly 1000 and more
                                             // must grow them and keep the whole delay.
                                             LookAheadCase { 100000.0, 0.01, 1000 },
                                             LookAheadCase { 48000.0, 0.03, 1440 },
                                             LookAheadCase { 384000.0, 0.005, 1920 }));

TEST (Compressor, LookAheadSurvivesGrowthAndReset)
{
    const auto c = constantsAt (48000.0);
    Compressor comp (c);
    comp.setRatio (1.0);
    comp.setLookAheadTime (0.03);
    EXPECT_GT (comp.getLineLength(), comp.getLookAheadSamples());
    // Growth without a reset must also delay by the reported amount.
    auto out = runStereo (comp, TestSupport::impulse (1600, 0));
    EXPECT_EQ (TestSupport::peakIndex (std::vector<float> (out.begin(), out.end())), 1440);
    comp.reset();
    out = runStereo (comp, TestSupport::impulse (1600, 0));
    EXPECT_EQ (TestSupport::peakIndex (std::vector<float> (out.begin(), out.end())), 1440);
}

TEST (Compressor, ReservedLookAheadLetsLaterChangesKeepTheLines)
{
    // At 384 kHz a 5 ms look-ahead (1920 samples) outgrows the 1000-frame lines of construction;
    // owners reserve it at prepare time so that switching to it while audio runs allocates nothing.
    const auto c = constantsAt (384000.0);
    Compressor comp (c);
    comp.setRatio (1.0);
    comp.setLookAheadTime (0.001);
    comp.reserveLookAheadTime (0.005);
    comp.reset();
    EXPECT_EQ (comp.getLookAheadSamples(), 384);
    const int reservedLength = comp.getLineLength();
    EXPECT_GT (reservedLength, 1920);

    EXPECT_EQ (comp.setLookAheadTime (0.005), 1920);
    EXPECT_EQ (comp.getLineLength(), reservedLength);
    const auto out = runStereo (comp, TestSupport::impulse (2100, 0));
    EXPECT_EQ (TestSupport::peakIndex (std::vector<float> (out.begin(), out.end())), 1920);
}

TEST (Compressor, AutomaticMakeUpFollowsThresholdAndRatio)
{
    const auto c = constantsAt (48000.0);
    Compressor comp (c);
    // About 16 dB from the fitted curve plus 40 / 10 = 4 dB.
    EXPECT_NEAR (20.0 * std::log10 (comp.getAutomaticMakeUpTarget()), 20.0, 0.1);
    comp.setRatio (4.0);
    EXPECT_NEAR (20.0 * std::log10 (comp.getAutomaticMakeUpTarget()), 16.0 + 10.0, 0.1);
    comp.setThreshold (0.0);
    EXPECT_NEAR (comp.getAutomaticMakeUpTarget(), 1.0, 1.0e-9);
    // Above full scale the curve would overflow; the make-up stays that of 0 dB.
    comp.setThreshold (0.5);
    EXPECT_TRUE (std::isfinite (comp.getAutomaticMakeUpTarget()));
    EXPECT_NEAR (comp.getAutomaticMakeUpTarget(), 1.0, 1.0e-9);

    // Enabled, it multiplies the output: 1.0 in, 36 dB down, about 20 dB back up.
    Compressor withMakeUp (c);
    withMakeUp.setAutomaticMakeUpEnabled (true);
    withMakeUp.setLookAheadTime (0.0);
    withMakeUp.reset();
    const double out = settleOnConstant (withMakeUp, 1.0, 96000);
    EXPECT_NEAR (20.0 * std::log10 (out), -36.0 + 20.0 * std::log10 (withMakeUp.getAutomaticMakeUpTarget()), 0.01);
}

TEST (Compressor, MakeUpGainGlidesToItsTarget)
{
    const auto c = constantsAt (48000.0);
    Compressor comp (c);
    comp.setRatio (1.0);
    comp.setLookAheadTime (0.0);
    comp.reset();
    comp.setMakeUpDb (6.0);
    const double out = settleOnConstant (comp, 0.1, 96000);
    EXPECT_NEAR (out, 0.1 * std::pow (10.0, 0.3), 1.0e-9);
}

TEST (Compressor, ThresholdChangeGlidesWithTheSmoothingStep)
{
    const auto c = constantsAt (48000.0);
    Compressor comp (c);
    comp.setThreshold (-20.0);
    comp.setLookAheadTime (0.0);
    comp.setAttackTime (0.0); // the detector follows a rising level at once
    comp.reset();
    settleOnConstant (comp, 1.0, 4800);

    // A full-scale input at ratio 10 is reduced by 0.9 x (0 dB - threshold); the threshold moves
    // from -20 to -40 dB by 0.001 x the one-pole scale of the remaining way per sample.
    comp.setThreshold (-40.0);
    const double step = 0.001 * c.onePoleScale;
    int processed = 0;
    for (const int until : { 1, 100, 1000, 3000, 20000 })
    {
        const double out = settleOnConstant (comp, 1.0, until - processed);
        processed = until;
        const double threshold = -40.0 + 20.0 * std::pow (1.0 - step, until);
        // The gain table steps by 40 / 32767 dB; the index truncates, so at most one step more.
        EXPECT_NEAR (-20.0 * std::log10 (out), -0.9 * threshold, 2.0e-3) << until;
    }
}

TEST (Compressor, SilentKeyLeavesTheSignalAlone)
{
    const auto c = constantsAt (48000.0);
    Compressor comp (c);
    comp.setLookAheadTime (0.0);
    comp.reset();
    const double zero = 0.0;
    double l = 0.0, r = 0.0;
    for (int i = 0; i < 1000; ++i)
    {
        l = 1.0;
        r = -1.0;
        comp.processSample (&l, &r, &zero, &zero);
    }
    EXPECT_DOUBLE_EQ (l, 1.0);
    EXPECT_DOUBLE_EQ (r, -1.0);
}

TEST (Compressor, AttackIsFasterThanRelease)
{
    const auto c = constantsAt (48000.0);
    Compressor comp (c);
    comp.setLookAheadTime (0.0);
    comp.setAttackTime (1.0);
    comp.setReleaseTime (100.0);
    comp.reset();
    // 1 ms attack at 48 kHz: after 48 samples the envelope has covered 1 - 1/e of 40 dB.
    settleOnConstant (comp, 1.0, 48);
    EXPECT_NEAR (comp.getEnvelope(), 40.0 * (1.0 - std::exp (-1.0)), 0.01);
    settleOnConstant (comp, 1.0, 48000);
    // 100 ms release: 4800 samples of silence leave 1/e of it.
    settleOnConstant (comp, 0.0, 4800);
    EXPECT_NEAR (comp.getEnvelope(), 40.0 * std::exp (-1.0), 0.01);
}

TEST (Compressor, DeterministicAndUnchangedByResetAtTheSameRate)
{
    auto c = constantsAt (48000.0);
    const auto noise = TestSupport::whiteNoise (20000, 7, 0.9f);

    Compressor a (c), b (c);
    for (auto* comp : { &a, &b })
    {
        comp->setThreshold (-24.0);
        comp->setRatio (6.0);
        comp->setLookAheadTime (0.005);
        comp->setAutomaticMakeUpEnabled (true);
        comp->reset();
    }
    const auto first = runStereo (a, noise);
    EXPECT_EQ (first, runStereo (b, noise));

    EXPECT_FALSE (c.setSampleRate (48000.0));
    a.reset();
    EXPECT_EQ (first, runStereo (a, noise)) << "a reset at the same rate starts over exactly";
}

TEST (Compressor, ExtremeInput)
{
    const auto c = constantsAt (48000.0);
    Compressor stereo (c), mono (c);
    stereo.setLookAheadTime (0.005);
    mono.setLookAheadTime (0.001);
    stereo.reset();
    mono.reset();

    const auto stereoReport = TestSupport::runExtremeInputCheck ([&] (float* data, int n) {
        for (int i = 0; i < n; ++i)
        {
            double l = data[i], r = -data[i];
            stereo.processSample (&l, &r, &l, &r);
            data[i] = (float) l;
        }
    });
    const auto monoReport = TestSupport::runExtremeInputCheck ([&] (float* data, int n) {
        for (int i = 0; i < n; ++i)
        {
            double x = data[i];
            const double key = x;
            mono.processSampleMono (&x, &key);
            data[i] = (float) x;
        }
    });
    for (const auto& report : { stereoReport, monoReport })
    {
        EXPECT_TRUE (TestSupport::staysFiniteAndSilent (report));
    }
}

TEST (Compressor, WithoutLookAheadMatchesZeroLookAhead)
{
    const auto c = constantsAt (48000.0);
    Compressor lined (c), direct (c);
    lined.setLookAheadTime (0.0);
    lined.reset();
    const auto noise = TestSupport::whiteNoise (4000, 3, 1.0f);
    for (const float x : noise)
    {
        double l1 = x, r1 = 0.5 * x, l2 = x, r2 = 0.5 * x;
        lined.processSample (&l1, &r1, &l1, &r1);
        direct.processSampleWithoutLookAhead (l2, r2);
        ASSERT_DOUBLE_EQ (l1, l2);
        ASSERT_DOUBLE_EQ (r1, r2);
    }
}
