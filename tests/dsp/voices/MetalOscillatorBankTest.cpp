#include "dsp/voices/MetalOscillatorBank.h"

#include "support/RateConstants.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>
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
