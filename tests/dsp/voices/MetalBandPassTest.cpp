#include "dsp/voices/MetalBandPass.h"

#include "support/RateConstants.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
/** Steady-state gain of both sections for a sine, measured over the last half of a second. */
std::pair<double, double> gainsAt (MetalBandPass& filter, const double frequencyHz, const double rate)
{
    filter.reset();
    const int length = (int) rate;
    const auto input = TestSupport::sineDouble (frequencyHz, rate, length);
    std::vector<double> band1, band2;
    for (int done = 0; done < length; done += 512)
    {
        const int n = std::min (512, length - done);
        filter.process (n, input.data() + done);
        band1.insert (band1.end(), filter.getBand1(), filter.getBand1() + n);
        band2.insert (band2.end(), filter.getBand2(), filter.getBand2() + n);
    }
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
            EXPECT_DOUBLE_EQ (filter.getCentre1Hz(), c.centre1);
            EXPECT_DOUBLE_EQ (filter.getCentre2Hz(), c.centre2);
            // 0 dB at the centre (0.1 dB), lower 5 % either side.
            const auto atCentre1 = gainsAt (filter, c.centre1, rate).first;
            const auto atCentre2 = gainsAt (filter, c.centre2, rate).second;
            EXPECT_NEAR (atCentre1, 1.0, 0.012) << rate << " x " << c.x;
            EXPECT_NEAR (atCentre2, 1.0, 0.012) << rate << " x " << c.x;
            EXPECT_LT (gainsAt (filter, c.centre1 * 1.05, rate).first, atCentre1 * 0.95);
            EXPECT_LT (gainsAt (filter, c.centre1 * 0.95, rate).first, atCentre1 * 0.95);
            EXPECT_LT (gainsAt (filter, c.centre2 * 1.05, rate).second, atCentre2 * 0.98);
            EXPECT_LT (gainsAt (filter, c.centre2 * 0.95, rate).second, atCentre2 * 0.98);
        }
}

TEST (MetalBandPass, SetFrequencyKeepsTheHistoryAndResetClearsIt)
{
    const auto constants = TestSupport::constantsAt (48000.0);
    MetalBandPass filter (constants);
    const std::vector<double> ping { 1.0, 0.0 };
    const std::vector<double> silence (8, 0.0);
    filter.process (2, ping.data());
    filter.setFrequency (0.2);
    filter.process (8, silence.data());
    EXPECT_NE (filter.getBand1()[0], 0.0);
    filter.reset();
    filter.process (8, silence.data());
    EXPECT_EQ (TestSupport::peak (filter.getBand1(), 8), 0.0);
    EXPECT_EQ (filter.getFrequency(), 0.2);
}

TEST (MetalBandPass, StableBelowTheRateWhereItsCentresPassNyquist)
{
    for (const double rate : { 8000.0, 11025.0, 16000.0, 22050.0 })
    {
        const auto constants = TestSupport::constantsAt (rate);
        MetalBandPass filter (constants);
        filter.setFrequency (1.0);
        const auto input = TestSupport::sineDouble (0.37 * rate, rate, 512);
        for (int block = 0; block < 100; ++block)
            filter.process (512, input.data());
        const std::vector<double> silence (512, 0.0);
        for (int block = 0; block < 100; ++block)
            filter.process (512, silence.data());
        EXPECT_TRUE (TestSupport::allFinite (filter.getBand1(), 512) && TestSupport::allFinite (filter.getBand2(), 512)) << rate;
        EXPECT_LT (TestSupport::peak (filter.getBand1(), 512), 1e-6) << rate;
    }
}
