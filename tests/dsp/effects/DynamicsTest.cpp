#include <gtest/gtest.h>

#include "dsp/effects/Dynamics.h"
#include "dsp/effects/FxTestHelpers.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <memory>

using namespace FxTest;

namespace
{
// A Dynamics as the engine leaves it after pushing its parameters and resetting: transparent
// compressor (ratio 1, 0 dB make-up), full wet, unity VCA gain, modulation 0 %.
struct DynamicsUnderTest
{
    explicit DynamicsUnderTest (double rate, int mode)
    {
        constants.setSampleRate (rate);
        dyn = std::make_unique<Dynamics> (constants);
        dyn->setMode (mode);
        dyn->setThreshold (-20.0);
        dyn->setRatio (1.0);
        dyn->setAttack (1.0);
        dyn->setRelease (50.0);
        dyn->setMakeUp (0.0);
        dyn->setMix (1.0);
        dyn->setVcaGain (0.5);
        dyn->setModulation (0.5);
        dyn->setVcaAttack (1.0);
        dyn->setVcaHold (0.0);
        dyn->setVcaRelease (50.0);
        dyn->reset();
    }

    Stereo run (Stereo s, double sideChain = 0.0)
    {
        for (size_t i = 0; i < s.size(); ++i)
            dyn->process (s.left[i], s.right[i], sideChain);
        return s;
    }

    void changeRate (double rate)
    {
        constants.setSampleRate (rate);
        dyn->reset();
    }

    SampleRateConstants constants;
    std::unique_ptr<Dynamics> dyn;
};

Stereo delayed (const Stereo& s, int d)
{
    Stereo out (s.size());
    for (size_t i = (size_t) d; i < s.size(); ++i)
    {
        out.left[i] = s.left[i - (size_t) d];
        out.right[i] = s.right[i - (size_t) d];
    }
    return out;
}
} // namespace

TEST (Dynamics, LatencyReportedEqualsImpulseDelayAndMixZeroIsTheDelayedDry)
{
    const auto noise = fromMono (TestSupport::whiteNoise (4096, 5, 0.9f));
    for (const auto rate : testRates)
        for (const int lookAhead : { 0, 1, 2 })
            for (const double mix : { 0.0, 1.0 })
            {
                DynamicsUnderTest d (rate, Dynamics::compressorMode);
                d.dyn->setMix (mix);
                d.dyn->setRatio (mix == 0.0 ? 8.0 : 1.0); // mix 0 must hide even a working compressor
                d.dyn->reset();
                const auto reported = d.dyn->setLookAhead (lookAhead);
                EXPECT_EQ (reported, expectedLookAhead (rate, lookAhead));
                EXPECT_EQ (d.dyn->getLatencySamples(), reported);

                Stereo impulse (2048);
                impulse.left[0] = impulse.right[0] = 0.01;
                EXPECT_EQ (firstNonZero (d.run (impulse)), reported) << rate << " mix " << mix;

                DynamicsUnderTest fresh (rate, Dynamics::compressorMode);
                fresh.dyn->setMix (mix);
                fresh.dyn->setRatio (mix == 0.0 ? 8.0 : 1.0);
                fresh.dyn->setLookAhead (lookAhead);
                fresh.dyn->reset();
                const auto out = fresh.run (noise);
                if (mix == 0.0)
                    EXPECT_EQ (maxAbsDifference (out, delayed (noise, reported)), 0.0) << rate; // exactly the dry
                else
                    EXPECT_LT (maxAbsDifference (out, delayed (noise, reported)), 1e-12) << rate; // ratio 1
            }
}

TEST (Dynamics, VcaModeReportsNoLatency)
{
    DynamicsUnderTest d (48000.0, Dynamics::vcaMode);
    d.dyn->setLookAhead (0);
    EXPECT_EQ (d.dyn->getLatencySamples(), 0);
}

TEST (Dynamics, DryAndWetStayAlignedAfterARateChange)
{
    // Look-ahead chosen at one rate, then the host changes rate: a half-wet mix of a transparent
    // compressor must still be the input, delayed by what the effect reports.
    const double pairs[][2] = { { 44100.0, 96000.0 }, { 96000.0, 44100.0 }, { 48000.0, 96000.0 } };
    for (const auto& p : pairs)
    {
        DynamicsUnderTest d (p[0], Dynamics::compressorMode);
        d.dyn->setMix (0.5);
        d.dyn->setLookAhead (0);
        d.changeRate (p[1]);
        const int expected = expectedLookAhead (p[1], 0);
        EXPECT_EQ (d.dyn->getLatencySamples(), expected);
        EXPECT_EQ (d.dyn->getDryDelaySamples(), expected);

        const auto noise = fromMono (TestSupport::whiteNoise (8192, 9, 0.5f));
        const auto out = d.run (noise);
        // Transparent compressor, aligned paths: half dry plus half wet is the delayed input.
        EXPECT_LT (maxAbsDifference (out, delayed (noise, expected)), 1e-12) << p[0] << " -> " << p[1];
    }
}

TEST (Dynamics, LongLookAheadAtHighRatesStaysAligned)
{
    // 5 ms at 384 kHz is 1920 samples, beyond the 1024-sample dry line the effect starts with.
    for (const bool setBeforeRateChange : { false, true })
    {
        DynamicsUnderTest d (setBeforeRateChange ? 48000.0 : 384000.0, Dynamics::compressorMode);
        d.dyn->setMix (0.5);
        d.dyn->setLookAhead (0);
        if (setBeforeRateChange)
            d.changeRate (384000.0);
        EXPECT_EQ (d.dyn->getLatencySamples(), 1920);
        EXPECT_EQ (d.dyn->getDryDelaySamples(), 1920);
        const auto noise = fromMono (TestSupport::whiteNoise (8192, 9, 0.5f));
        EXPECT_LT (maxAbsDifference (d.run (noise), delayed (noise, 1920)), 1e-12);
    }
}

TEST (Dynamics, SilentSideChainLeavesOnlyMakeUpAndDelay)
{
    for (const auto rate : testRates)
    {
        DynamicsUnderTest keyed (rate, Dynamics::compressorMode), selfKeyed (rate, Dynamics::compressorMode);
        for (auto* d : { &keyed, &selfKeyed })
        {
            d->dyn->setRatio (10.0);
            d->dyn->setThreshold (-30.0);
            d->dyn->setMakeUp (6.0);
            d->dyn->setLookAhead (0);
            d->dyn->reset();
        }
        keyed.dyn->setSideChainActive (true);
        keyed.dyn->setSideChainInput (3);

        const auto loud = sineStereo (440.0, rate, 16384, 0.9);
        const auto out = keyed.run (loud, 0.0);
        const auto expected = delayed (loud, expectedLookAhead (rate, 0));
        const double makeUp = std::pow (10.0, 6.0 / 20.0);
        double worst = 0.0;
        for (size_t i = 0; i < out.size(); ++i)
            worst = std::max (worst, std::abs (out.left[i] - makeUp * expected.left[i]));
        EXPECT_LT (worst, 1e-9) << rate; // no gain reduction at all: only rounding

        // The same signal as its own key is compressed hard.
        const auto self = selfKeyed.run (loud);
        EXPECT_LT (peakOf (self.left, out.size() / 2), 0.5 * peakOf (out.left, out.size() / 2));
    }
}

TEST (Dynamics, VcaGateOpensOnTrigger)
{
    for (const auto rate : testRates)
    {
        DynamicsUnderTest d (rate, Dynamics::vcaMode);
        d.dyn->setModulation (1.0); // +100 %: gain rests at 1 - 1 = 0
        d.dyn->reset();
        const auto tone = sineStereo (200.0, rate, 4800, 0.5);
        EXPECT_TRUE (allZero (d.run (tone))) << rate;

        d.dyn->trigger();
        const auto opened = d.run (tone);
        EXPECT_GT (peakOf (opened.left), 0.4) << rate;
    }
}

TEST (Dynamics, VcaDuckingDipsAndRecovers)
{
    for (const auto rate : testRates)
    {
        DynamicsUnderTest d (rate, Dynamics::vcaMode);
        d.dyn->setModulation (0.0); // -100 %: gain rests at 1 and dips toward 0
        d.dyn->setVcaRelease (20.0);
        d.dyn->reset();
        Stereo ones ((size_t) rate / 2);
        std::fill (ones.left.begin(), ones.left.end(), 0.5);
        std::fill (ones.right.begin(), ones.right.end(), 0.5);

        const auto resting = d.run (ones);
        EXPECT_EQ (maxAbsDifference (resting, ones), 0.0) << rate; // idle envelope: gain exactly 1

        d.dyn->trigger();
        const auto ducked = d.run (ones);
        double lowest = 1.0;
        for (const auto v : ducked.left)
            lowest = std::min (lowest, v);
        EXPECT_LT (lowest, 0.05) << rate;                               // nearly silent at the dip
        EXPECT_NEAR (ducked.left.back(), 0.5, 1e-6) << rate;            // back after the 20 ms release
    }
}

TEST (Dynamics, TriggerSlotsMapEnumIndicesToInstruments)
{
    SampleRateConstants c;
    c.setSampleRate (48000.0);
    Dynamics d (c);
    struct Case
    {
        int slot, enumIndex, instrument;
    };
    const Case cases[] = { { 0, 0, -1 }, { 1, 1, 0 }, { 2, 17, 16 } };
    for (const auto& k : cases)
    {
        d.setTrigger (k.slot, k.enumIndex);
        EXPECT_EQ (d.getTriggerInstrument (k.slot), k.instrument);
    }
    EXPECT_FALSE (d.isTriggeredBy (-1)); // "none" matches no instrument
    EXPECT_TRUE (d.isTriggeredBy (0));
    EXPECT_TRUE (d.isTriggeredBy (16));
    EXPECT_FALSE (d.isTriggeredBy (5));
}

TEST (Dynamics, SilenceGivesExactZeros)
{
    for (const auto rate : testRates)
        for (const int mode : { 0, 1 })
        {
            DynamicsUnderTest d (rate, mode);
            d.dyn->setMakeUp (24.0);
            d.dyn->setLookAhead (0);
            d.dyn->reset();
            d.dyn->trigger();
            EXPECT_TRUE (allZero (d.run (Stereo (20000)))) << rate << " mode " << mode;
        }
}

TEST (Dynamics, ExtremeInputAndSettingsStayFinite)
{
    for (const auto rate : testRates)
        for (const int mode : { 0, 1 })
        {
            DynamicsUnderTest d (rate, mode);
            d.dyn->setRatio (0.0);
            d.dyn->setThreshold (-1.0e6);
            d.dyn->setAttack (0.0);
            d.dyn->setRelease (-1.0);
            d.dyn->setMakeUp (1.0e6);
            d.dyn->setVcaAttack (-3.0);
            d.dyn->setVcaRelease (0.0);
            d.dyn->setVcaHold (std::numeric_limits<double>::infinity());
            d.dyn->setModulation (std::numeric_limits<double>::quiet_NaN());
            d.dyn->setVcaGain (1.0);
            d.dyn->setLookAhead (0);
            d.dyn->reset();
            double sideChain = 0.0;
            const auto report = extremeCheck (
                [&] (double* l, double* r, int n)
                {
                    for (int i = 0; i < n; ++i)
                    {
                        if (i % 300 == 0)
                            d.dyn->trigger();
                        sideChain = l[i];
                        d.dyn->process (l[i], r[i], sideChain);
                    }
                });
            EXPECT_TRUE (TestSupport::staysFiniteAndSilent (report)) << (mode == 0 ? "dynamics VCA" : "dynamics compressor");
        }
}

TEST (Dynamics, DryAndWetStayAlignedThroughALookAheadChange)
{
    // The compressor's look-ahead line keeps running when the look-ahead changes: from the next
    // sample on it reads the input D samples back. The dry line must do the same, or the mix
    // plays stale dry samples against the wet ones for D samples after every change.
    for (const auto rate : testRates)
    {
        DynamicsUnderTest d (rate, Dynamics::compressorMode);
        d.dyn->setMix (0.5);
        d.dyn->setLookAhead (0);
        d.dyn->reset();
        const size_t partLength = 3000; // not a multiple of the line's length
        const auto noise = fromMono (TestSupport::whiteNoise (3 * (int) partLength, 21, 0.5f));
        const int modes[] = { 0, 1, 0 };
        for (int part = 0; part < 3; ++part)
        {
            const int delay = d.dyn->setLookAhead (modes[part]);
            for (size_t i = (size_t) part * partLength; i < (size_t) (part + 1) * partLength; ++i)
            {
                double l = noise.left[i], r = noise.right[i];
                d.dyn->process (l, r, 0.0);
                // Transparent compressor: half dry plus half wet is the input D samples back.
                ASSERT_NEAR (l, i >= (size_t) delay ? noise.left[i - (size_t) delay] : 0.0, 1e-12)
                    << rate << " look-ahead mode " << modes[part] << " sample " << i;
                ASSERT_EQ (l, r);
            }
        }
    }
}

TEST (Dynamics, VcaRestingGainFollowsModulationAndGain)
{
    // With no trigger the envelope is idle: the gain rests at 1 - m for m >= 0 and at 1 for m < 0,
    // times the VCA gain 4 n^2 (n = 0.5 is unity).
    struct Case
    {
        double modulationParameter, gainParameter, expectedGain;
    };
    const Case cases[] = { { 0.5, 0.5, 1.0 }, { 0.5, 1.0, 4.0 }, { 0.5, 0.25, 0.25 }, { 0.5, 0.0, 0.0 },
                           { 0.75, 0.5, 0.5 }, { 0.25, 0.5, 1.0 }, { 0.0, 1.0, 4.0 }, { 0.875, 0.5, 0.25 } };
    for (const auto& c : cases)
    {
        DynamicsUnderTest d (48000.0, Dynamics::vcaMode);
        d.dyn->setModulation (c.modulationParameter);
        d.dyn->setVcaGain (c.gainParameter);
        d.dyn->reset();
        const auto in = fromMono (TestSupport::whiteNoise (1024, 31, 0.2f));
        const auto out = d.run (in);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR (out.left[i], in.left[i] * c.expectedGain, 1e-15) // rounding of 1 - m only
                << "modulation " << c.modulationParameter << " gain " << c.gainParameter;
    }
}
