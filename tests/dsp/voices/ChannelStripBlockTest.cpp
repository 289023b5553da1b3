#include <gtest/gtest.h>

#include "support/SignalChecks.h"
#include "support/StripRender.h"

#include <cmath>
#include <limits>

using namespace TestSupport;

// The strip runs a block a step at a time (the whole filter chain over the block, then the
// compensation ring, the activity and the level stage) while it cannot fall asleep within it, and
// a sample at a time otherwise, as it always does for a block of one sample. Rendered in blocks
// and one sample per block, it must give the very same samples, meters and activity, whatever the
// settings.
namespace
{
/** A hit, its decay into silence long enough for the strip to fall asleep, a second hit with a
    non-finite sample in it, input just under the waking threshold, and a last short hit. */
std::vector<double> stripHitsWithSilences (double rate)
{
    std::vector<double> x;
    const auto noise = whiteNoise (4000, 11, 0.6f);
    for (size_t i = 0; i < noise.size(); ++i)
        x.push_back ((double) noise[i] * std::exp (-(double) i / 900.0));
    x.resize (x.size() + (size_t) (0.8 * rate), 0.0);
    const auto second = whiteNoise (3000, 5, 0.9f);
    for (size_t i = 0; i < second.size(); ++i)
        x.push_back (i == 700 ? std::numeric_limits<double>::quiet_NaN() : (double) second[i]);
    for (int i = 0; i < 5000; ++i)
        x.push_back ((i % 2 == 0 ? 1.0 : -1.0) * 1.5e-5);
    for (int i = 0; i < 300; ++i)
        x.push_back (0.25 * std::sin (0.05 * i));
    return x;
}

struct StripSettings
{
    const char* name;
    std::vector<std::pair<int, float>> rows;
    bool snap = true;
    int compensation = 0;
    bool enabled = true;
};

double stripPeakOf (const std::vector<double>& x)
{
    double peak = 0.0;
    for (const double v : x)
        peak = std::max (peak, std::abs (v));
    return peak;
}

void applyStripSettings (StripRender& render, const StripSettings& settings)
{
    for (const auto& [row, value] : settings.rows)
        render.setRow (row, value);
    if (settings.snap)
        render.strip().settleSmoothedValues();
    render.strip().setCompensationDelay (settings.compensation);
    render.strip().compensationDelayOn = settings.compensation > 0;
    render.strip().enabled = settings.enabled;
}
} // namespace

TEST (ChannelStrip, ABlockGivesWhatItsSamplesGiveOneByOne)
{
    using S = ChannelStrip;
    const std::vector<std::pair<int, float>> everything {
        { S::loCutActiveRow, 1.0f },   { S::loCutFreqRow, 80.0f },     { S::cutResonanceRow, 0.4f },
        { S::hiCutActiveRow, 1.0f },   { S::hiCutFreqRow, 9000.0f },   { S::peak1ActiveRow, 1.0f },
        { S::peak1FreqRow, 400.0f },   { S::peak1WidthRow, 1.5f },     { S::peak1GainRow, 9.0f },
        { S::peak2ActiveRow, 1.0f },   { S::peak2FreqRow, 3000.0f },   { S::peak2WidthRow, 3.0f },
        { S::peak2GainRow, -12.0f },   { S::compressorActiveRow, 1.0f }, { S::compressorLookAheadRow, 0.0f },
        { S::compressorThresholdRow, -30.0f }, { S::compressorRatioRow, 8.0f }, { S::compressorAttackRow, 2.0f },
        { S::panningRow, 0.3f },       { S::stereoSpreadRow, 1.5f },   { S::levelRow, 0.45f },
        { S::sendPanningRow, 0.8f },   { S::sendStereoSpreadRow, -2.0f }, { S::sendAmountRow, 0.6f } };
    auto preEq = everything;
    preEq.push_back ({ S::compressorPreEqRow, 1.0f });
    preEq.push_back ({ S::sendPreLevelRow, 1.0f });
    preEq.push_back ({ S::compressorLookAheadRow, 1.0f });
    auto gliding = everything;
    gliding.push_back ({ S::peak1FreqRow, 2500.0f });
    gliding.push_back ({ S::levelRow, 0.6f });
    gliding.push_back ({ S::panningRow, 0.9f });
    gliding.push_back ({ S::sendAmountRow, 0.3f });

    const StripSettings cases[] {
        { "as built", {} },
        { "filter/EQ off", { { S::filterEqActiveRow, 0.0f }, { S::sendAmountRow, 0.5f } } },
        { "filter/EQ on with no filter and no compressor",
          { { S::filterEqActiveRow, 1.0f }, { S::loCutActiveRow, 0.0f }, { S::hiCutActiveRow, 0.0f }, { S::peak1ActiveRow, 0.0f },
            { S::peak2ActiveRow, 0.0f }, { S::compressorActiveRow, 0.0f }, { S::panningRow, 0.7f } } },
        { "every stage", everything, true, 200 },
        { "compressor before the EQ, send before the level", preEq, true, 37 },
        { "settings gliding", gliding, false, 5 },
        { "disabled", everything, true, 10, false },
    };
    // Up to blocks longer than the whole input, the strip falling asleep and waking inside one.
    for (const double rate : { 44100.0, 48000.0 })
        for (const auto& c : cases)
        {
            StripRender oneByOne (rate);
            applyStripSettings (oneByOne, c);
            const auto input = stripHitsWithSilences (rate);
            const auto expected = oneByOne.render (input, 1);
            for (const int block : { 64, 128, 256, 4096, 65536, 98304 })
            {
                StripRender whole (rate, block);
                applyStripSettings (whole, c);
                const auto out = whole.render (input, block);
                const auto label = std::string (c.name) + " at " + std::to_string ((int) rate) + ", blocks of " + std::to_string (block);
                ASSERT_EQ (out.mainL, expected.mainL) << label;
                ASSERT_EQ (out.mainR, expected.mainR) << label;
                ASSERT_EQ (out.sendL, expected.sendL) << label;
                ASSERT_EQ (out.sendR, expected.sendR) << label;
                ASSERT_EQ (out.masterL, expected.masterL) << label;
                ASSERT_EQ (out.masterR, expected.masterR) << label;
                ASSERT_EQ (out.directL, expected.directL) << label;
                ASSERT_EQ (out.directR, expected.directR) << label;
                EXPECT_EQ (whole.strip().getMainMeter(), oneByOne.strip().getMainMeter()) << label;
                EXPECT_EQ (whole.strip().getSendMeter(), oneByOne.strip().getSendMeter()) << label;
                EXPECT_EQ (whole.strip().activityLevel, oneByOne.strip().activityLevel) << label;
                EXPECT_EQ (whole.strip().active, oneByOne.strip().active) << label;
                EXPECT_EQ (whole.strip().getCompressor().getEnvelope(), oneByOne.strip().getCompressor().getEnvelope()) << label;
                if (c.enabled)
                {
                    EXPECT_GT (stripPeakOf (out.mainL), 1e-3) << label << ": the case must sound";
                }
            }
        }
}
