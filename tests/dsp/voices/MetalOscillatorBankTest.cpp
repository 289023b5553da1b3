#include "dsp/voices/MetalOscillatorBank.h"

#include "dsp/blocks/DspMath.h"

#include "support/RateConstants.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
/** The bank's formula sample by sample in long double: four sines per oscillator, the limit 1
    where |N sin p| < 1e-9. The yardstick for the bank's faster evaluation. */
class LongDoubleBank
{
public:
    explicit LongDoubleBank (const double rate)
    {
        for (int i = 0; i < MetalOscillatorBank::numOscillators; ++i)
        {
            auto& o = oscillators[i];
            o.period = (long double) rate * (long double) MetalOscillatorBank::periodSeconds[i];
            o.harmonics = 2.0L * std::floor (o.period / 2.0L) + 1.0L;
            o.width = std::trunc (o.period * (long double) MetalOscillatorBank::duty[i]);
        }
    }

    long double next()
    {
        constexpr long double pi = 3.141592653589793238462643383279502884L;
        long double sum = 0.0L;
        for (auto& o : oscillators)
        {
            const long double d = train (pi * (o.phase + 1.0L) / o.period, o.harmonics)
                                  - train (pi * (o.phase + o.width) / o.period, o.harmonics);
            o.integrator += d;
            sum += o.integrator;
            o.phase = o.phase > o.period ? o.phase + 1.0L - o.period : o.phase + 1.0L;
        }
        return 0.5L * sum;
    }

private:
    static long double train (const long double p, const long double n)
    {
        const long double denominator = n * std::sin (p);
        return std::fabs (denominator) < 1e-9L ? 1.0L : std::sin (n * p) / denominator;
    }

    struct Oscillator
    {
        long double period = 0, harmonics = 0, width = 0, phase = 0, integrator = 0.5L;
    };
    Oscillator oscillators[MetalOscillatorBank::numOscillators];
};

/** Largest difference between the bank and the long-double formula over the given seconds; the
    bank skips `skipSeconds` (in blocks) once a third of the way through when asked. */
double largestError (const double rate, const double seconds, const double skipSeconds = 0.0)
{
    const auto constants = TestSupport::constantsAt (rate);
    MetalOscillatorBank bank (constants);
    LongDoubleBank reference (rate);
    constexpr int block = 512;
    const long total = (long) (seconds * rate);
    const long skipStart = total / 3;
    const long skipEnd = skipStart + (long) (skipSeconds * rate);
    double worst = 0.0;
    for (long start = 0; start < total; start += block)
    {
        const int n = (int) std::min<long> (block, total - start);
        const bool skipping = start >= skipStart && start < skipEnd;
        if (skipping)
            bank.skip (n);
        else
            bank.render (n);
        for (int i = 0; i < n; ++i)
        {
            const long double expected = reference.next();
            if (! skipping)
                worst = std::max (worst, (double) std::fabs ((long double) bank.getOutput()[i] - expected));
        }
    }
    return worst;
}
} // namespace

TEST (MetalOscillatorBank, PreparedPeriodsHarmonicsAndWidths)
{
    const auto constants = TestSupport::constantsAt (44100.0);
    MetalOscillatorBank bank (constants);
    const auto& first = bank.getOscillator (0);
    EXPECT_NEAR (first.period, 81.14, 0.001);
    EXPECT_EQ (first.harmonics, 81.0);
    EXPECT_EQ (first.width, 35.0);
    EXPECT_EQ (first.phase, 0.0);
    EXPECT_EQ (first.integrator, 0.5);
    EXPECT_NEAR (bank.getOscillator (5).period, 209.90005, 1e-5);
}

TEST (MetalOscillatorBank, TwelveSecondsStayWithinOneHundredThousandthOfTheLongDoubleFormula)
{
    // At 44.1 kHz oscillator 6 comes within 1e-11 of a kernel zero every ten seconds; there the
    // quotient is rounding noise, and without the limit the integrator would keep an error pulse.
    for (const double rate : { 44100.0, 48000.0 })
        EXPECT_LT (largestError (rate, 12.0), 1e-5) << rate;
}

TEST (MetalOscillatorBank, ASkippedStretchResumesAsContinuousRunning)
{
    for (const double rate : { 44100.0, 96000.0 })
        EXPECT_LT (largestError (rate, 6.0, 2.7), 1e-5) << rate;
}

TEST (MetalOscillatorBank, SpectrumPeaksAtTheSixOscillatorFrequenciesAtEveryRate)
{
    const double expectedHz[] = { 543.5, 806.5, 510.2, 292.4, 361.7, 210.1 };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto constants = TestSupport::constantsAt (rate);
        MetalOscillatorBank bank (constants);
        const int length = (int) rate;
        std::vector<double> out;
        for (int done = 0; done < length; done += 512)
        {
            const int n = std::min (512, length - done);
            bank.render (n);
            out.insert (out.end(), bank.getOutput(), bank.getOutput() + n);
        }
        for (const double f : expectedHz)
        {
            // Within 2 Hz of the nominal frequency, the strongest component stands above its
            // neighbourhood (half-window 25 Hz).
            EXPECT_NEAR (TestSupport::fundamentalHz (out, rate, f - 25.0, f + 25.0), f, 1.0) << rate << " " << f;
            const double atPeak = TestSupport::magnitudeAt (out.data(), length, f, rate);
            EXPECT_GT (atPeak, 0.05) << rate << " " << f;
            EXPECT_GT (atPeak, 10.0 * TestSupport::magnitudeAt (out.data(), length, f + 12.0, rate)) << rate << " " << f;
        }
    }
}

TEST (MetalOscillatorBank, RenderNeverWritesPastItsBuffer)
{
    const auto constants = TestSupport::constantsAt (48000.0);
    MetalOscillatorBank bank (constants);
    bank.setBlockSize (64);
    bank.render (0);
#if ! JUCE_DEBUG
    bank.render (100000);
#endif
    EXPECT_EQ (bank.getCapacity(), 64);
    EXPECT_TRUE (TestSupport::allFinite (bank.getOutput(), 64));
}

TEST (MetalOscillatorBank, FiniteAndBoundedAtLowHostRates)
{
    for (const double rate : { 8000.0, 11025.0, 16000.0, 22050.0 })
    {
        const auto constants = TestSupport::constantsAt (rate);
        MetalOscillatorBank bank (constants);
        double worst = 0.0;
        for (int block = 0; block < (int) (2.0 * rate / 512); ++block)
        {
            bank.render (512);
            ASSERT_TRUE (TestSupport::allFinite (bank.getOutput(), 512)) << rate;
            worst = std::max (worst, TestSupport::peak (bank.getOutput(), 512));
        }
        EXPECT_LT (worst, 6.0) << rate;
    }
}

namespace
{
/** The bank's phasor steps one oscillator at a time, in plain scalar double arithmetic, from the
    bank's own oscillators as prepared: the yardstick for the bank's oscillators stepped side by
    side. Counts the quotients it takes from the phase near a kernel zero. */
class PlainPhasorBank
{
public:
    explicit PlainPhasorBank (const MetalOscillatorBank& bank)
    {
        for (int k = 0; k < MetalOscillatorBank::numOscillators; ++k)
            oscillators[k] = bank.getOscillator (k);
    }

    void generate (double* out, int n)
    {
        for (int i = 0; i < n; ++i)
            out[i] = 0.0;
        for (auto& o : oscillators)
            for (int i = 0; i < n; ++i)
            {
                const double d1 = quotient (o.sn1, o.harmonics * o.s1, o.phase + 1.0, o);
                const double d2 = quotient (o.sn2, o.harmonics * o.s2, o.phase + o.width, o);
                o.difference = d1 - d2;
                o.integrator += o.difference;
                out[i] += 0.5 * o.integrator;
                if (o.phase > o.period)
                {
                    o.phase = o.phase + 1.0 - o.period;
                    anchor (o);
                }
                else
                {
                    o.phase += 1.0;
                    rotate (o.c1, o.s1, o.stepC, o.stepS);
                    rotate (o.c2, o.s2, o.stepC, o.stepS);
                    rotate (o.cn1, o.sn1, o.stepNC, o.stepNS);
                    rotate (o.cn2, o.sn2, o.stepNC, o.stepNS);
                }
            }
    }

    int quotientsFromThePhase = 0;

private:
    using Oscillator = MetalOscillatorBank::Oscillator;

    double quotient (double numerator, double denominator, double position, const Oscillator& o)
    {
        if (std::abs (denominator) > MetalOscillatorBank::phasorGuard)
            return numerator / denominator;
        ++quotientsFromThePhase;
        return MetalOscillatorBank::impulseTrain (DspMath::pi * position / o.period, o.harmonics);
    }

    static void rotate (double& c, double& s, double stepC, double stepS)
    {
        const double newC = c * stepC - s * stepS;
        s = s * stepC + c * stepS;
        c = newC;
    }

    static void anchor (Oscillator& o)
    {
        const double p1 = DspMath::pi * (o.phase + 1.0) / o.period;
        const double p2 = DspMath::pi * (o.phase + o.width) / o.period;
        o.c1 = std::cos (p1);
        o.s1 = std::sin (p1);
        o.cn1 = std::cos (o.harmonics * p1);
        o.sn1 = std::sin (o.harmonics * p1);
        o.c2 = std::cos (p2);
        o.s2 = std::sin (p2);
        o.cn2 = std::cos (o.harmonics * p2);
        o.sn2 = std::sin (o.harmonics * p2);
    }

    Oscillator oscillators[MetalOscillatorBank::numOscillators];
};

using TestSupport::bitsOf;
} // namespace

// The bank steps its oscillators side by side; its samples are those of the phasor steps taken one
// oscillator at a time, to the bit, over blocks of every length, phase wraps and the quotients near
// a kernel zero taken from the phase.
TEST (MetalOscillatorBank, OscillatorsSideBySideGiveTheBitsOfOneAtATime)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto constants = TestSupport::constantsAt (rate);
        MetalOscillatorBank bank (constants);
        bank.setBlockSize (700);
        PlainPhasorBank plain (bank);
        std::vector<double> expected (700);
        const long total = (long) (30.0 * rate);
        long done = 0;
        for (int round = 0; done < total; ++round)
        {
            const int n = (int) std::min<long> (1 + (round * 97) % 700, total - done);
            bank.render (n);
            plain.generate (expected.data(), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (bitsOf (bank.getOutput()[i]), bitsOf (expected[(size_t) i]))
                    << rate << " sample " << done + i << ": " << bank.getOutput()[i] << " against " << expected[(size_t) i];
            done += n;
        }
        EXPECT_GT (plain.quotientsFromThePhase, 0) << rate;
        EXPECT_GT (TestSupport::peak (expected.data(), (int) expected.size()), 0.1);
    }
}
