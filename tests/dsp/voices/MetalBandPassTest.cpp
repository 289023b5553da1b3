/*
 * Tests MetalBandPass, a filter with two band-pass sections read through getBand1 and getBand2:
 * where the centres fall for settings 0 and 1 and that each peaks near unity there, that
 * setFrequency keeps the filter's state while reset clears it, that it decays to silence at low
 * rates, and that two filters with different histories agree once memorySamples of the same input
 * have passed. The helper gainsAt resets the filter, feeds a one-second sine in blocks of 512 and
 * reads each section's peak over the second half.
 */
#include "dsp/voices/MetalBandPass.h"
#include "dsp/voices/MetalOscillatorBank.h"

#include "support/RateConstants.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
/** Steady-state gain of both sections for a sine, measured over the last half of a second. */
std::pair<double, double> gainsAt (MetalBandPass& filter, const double frequencyHz, const double rate)
{
    // Each measurement must start from cleared state, or the ring of the previous sine would add
    // to this peak.
    filter.reset();
    // One second of samples, e.g. 48000 at 48 kHz, so half below is 24000.
    const int length = (int) rate;
    const auto input = TestSupport::sineDouble (frequencyHz, rate, length);
    std::vector<double> band1, band2;
    for (int done = 0; done < length; done += 512)
    {
        // The last block is shorter when the length isn't a multiple of 512: 44100 = 86 × 512 + 68
        // leaves 68.
        const int n = std::min (512, length - done);
        filter.process (n, input.data() + done);
        band1.insert (band1.end(), filter.getBand1(), filter.getBand1() + n);
        band2.insert (band2.end(), filter.getBand2(), filter.getBand2() + n);
    }
    // The first half-second is skipped so the start-up transient of the resonators does not count
    // towards the peak.
    const int half = length / 2;
    return { TestSupport::peak (band1.data() + half, half), TestSupport::peak (band2.data() + half, half) };
}
} // namespace

TEST (MetalBandPass, SectionsPeakAtTheirCentresAtZeroDecibels)
{
    struct Case
    {
        double x, centre1, centre2;
    };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const Case c : { Case { 0.0, 3558.5, 1776.5 }, Case { 1.0, 10675.5, 5329.5 } })
        {
            const auto constants = TestSupport::constantsAt (rate);
            MetalBandPass filter (constants);
            filter.setFrequency (c.x);
            // Exact equality: the centres must not depend on the rate.
            EXPECT_DOUBLE_EQ (filter.getCentre1Hz(), c.centre1);
            EXPECT_DOUBLE_EQ (filter.getCentre2Hz(), c.centre2);
            // 0 dB at the centre (0.1 dB), lower 5 % either side.
            const auto atCentre1 = gainsAt (filter, c.centre1, rate).first;
            const auto atCentre2 = gainsAt (filter, c.centre2, rate).second;
            // 0.012 is about 0.1 dB, since 10^(0.1/20) ≈ 1.0116.
            EXPECT_NEAR (atCentre1, 1.0, 0.012) << rate << " x " << c.x;
            EXPECT_NEAR (atCentre2, 1.0, 0.012) << rate << " x " << c.x;
            EXPECT_LT (gainsAt (filter, c.centre1 * 1.05, rate).first, atCentre1 * 0.95);
            EXPECT_LT (gainsAt (filter, c.centre1 * 0.95, rate).first, atCentre1 * 0.95);
            // The second section is held only to a 2 % drop 5 % off its centre, against 5 % for
            // the first.
            EXPECT_LT (gainsAt (filter, c.centre2 * 1.05, rate).second, atCentre2 * 0.98);
            EXPECT_LT (gainsAt (filter, c.centre2 * 0.95, rate).second, atCentre2 * 0.98);
        }
}

TEST (MetalBandPass, SetFrequencyKeepsTheHistoryAndResetClearsIt)
{
    const auto constants = TestSupport::constantsAt (48000.0);
    MetalBandPass filter (constants);
    // A unit impulse followed by a zero.
    const std::vector<double> ping { 1.0, 0.0 };
    const std::vector<double> silence (8, 0.0);
    filter.process (2, ping.data());
    // Changing the setting between blocks must not clear the impulse's ring, so the silent block
    // after it still carries output.
    filter.setFrequency (0.2);
    filter.process (8, silence.data());
    EXPECT_NE (filter.getBand1()[0], 0.0);
    filter.reset();
    filter.process (8, silence.data());
    EXPECT_EQ (TestSupport::peak (filter.getBand1(), 8), 0.0);
    // Reset clears the history but leaves the setting.
    EXPECT_EQ (filter.getFrequency(), 0.2);
}

TEST (MetalBandPass, StableBelowTheRateWhereItsCentresPassNyquist)
{
    for (const double rate : { 8000.0, 11025.0, 16000.0, 22050.0 })
    {
        const auto constants = TestSupport::constantsAt (rate);
        MetalBandPass filter (constants);
        filter.setFrequency (1.0);
        // A sine at 0.37 of the rate, below Nyquist, drives the filter for 51200 samples before as
        // many samples of silence.
        const auto input = TestSupport::sineDouble (0.37 * rate, rate, 512);
        for (int block = 0; block < 100; ++block)
            filter.process (512, input.data());
        const std::vector<double> silence (512, 0.0);
        for (int block = 0; block < 100; ++block)
            filter.process (512, silence.data());
        EXPECT_TRUE (TestSupport::allFinite (filter.getBand1(), 512) && TestSupport::allFinite (filter.getBand2(), 512)) << rate;
        // After the silence the first section must have decayed below 1e-6, not merely stayed
        // finite.
        EXPECT_LT (TestSupport::peak (filter.getBand1(), 512), 1e-6) << rate;
    }
}

TEST (MetalBandPass, ForgetsItsHistoryWithinItsMemoryAtEveryRateAndSetting)
{
    // Two band-passes with different histories (one of the bank, one of a loud sine at the centre
    // of the slower section) hear the same bank for memorySamples; from then on they must agree to
    // double precision.
    for (const double rate : { 8000.0, 22050.0, 44100.0, 96000.0, 192000.0 })
        for (const double x : { 0.0, 0.5, 1.0 })
        {
            const auto constants = TestSupport::constantsAt (rate);
            MetalOscillatorBank bank (constants);
            bank.setBlockSize (512);
            MetalBandPass heard (constants), other (constants);
            heard.setBlockSize (512);
            other.setBlockSize (512);
            heard.setFrequency (x);
            other.setFrequency (x);
            // The other filter gets a sine at the second centre, sample by sample, so its history
            // differs from that of heard, which gets 4096 bank samples.
            const auto loud = TestSupport::sineDouble (heard.getCentre2Hz(), rate, 4096);
            for (int i = 0; i < 4096; ++i)
                other.advance (1, &loud[(size_t) i]);
            const int memory = MetalBandPass::memorySamples (rate);
            ASSERT_GT (memory, 0);
            for (int done = 0; done < 4096; done += 512)
            {
                bank.render (512);
                heard.advance (512, bank.getOutput());
            }
            // From here both hear the same bank output for memory samples, with a shorter last
            // block when memory isn't a multiple of 512.
            for (int done = 0; done < memory; done += 512)
            {
                const int n = std::min (512, memory - done);
                bank.render (n);
                heard.advance (n, bank.getOutput());
                other.advance (n, bank.getOutput());
            }
            // Only this final block uses process, whose band outputs are then compared.
            bank.render (512);
            heard.process (512, bank.getOutput());
            other.process (512, bank.getOutput());
            double worst = 0.0, largest = 0.0;
            for (int i = 0; i < 512; ++i)
            {
                worst = std::max ({ worst, std::abs (heard.getBand1()[i] - other.getBand1()[i]), std::abs (heard.getBand2()[i] - other.getBand2()[i]) });
                largest = std::max ({ largest, std::abs (heard.getBand1()[i]), std::abs (heard.getBand2()[i]) });
            }
            // Guards against a comparison that passes only because both outputs are near silent.
            EXPECT_GT (largest, 0.01) << rate << " x " << x;
            // The rounding of two resonators never quite meets: a few 1e-15 stay (half the memory
            // leaves some 1e-10).
            EXPECT_LT (worst, 1e-14) << rate << " x " << x;
        }
}
