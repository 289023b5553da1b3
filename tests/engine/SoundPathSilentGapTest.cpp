// A setting changed in the silence after a kick, before the effect's gate has closed: the Delay's
// gate holds for ten seconds after its last sound, the EQ's for about half a second. Once the
// kick and its echoes are gone, nothing in the effect can still come out, so nobody could hear a
// glide: the next kick must sound as it does on an instance that had the setting from the start.
// While the echoes still run through the effect, the change glides, as a change made while sound
// runs should (the Delay Time rows whose kick comes 0.8 s after the last).

#include "engine/DrumMachineCore.h"

#include "dsp/blocks/SilenceWatch.h"
#include "engine/TamborelCore.h"
#include "support/EngineRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

// A namespace of its own: the folder's tests compile together in batches.
namespace SoundPathSilentGap
{
using TestSupport::EngineRender;
using TestSupport::EngineResult;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int bd = 0;
/** The change comes this long before the next kick. */
constexpr int tenMs = 480;
constexpr int fiftyMs = 2400;
/** How much of the next kick is compared: its echo and the kick's own decay. */
constexpr int heard = 48000;
/** What the Delay's smoothing of its time can still be moving after its line's length. */
constexpr int smoothingMargin = 2400;

constexpr int delayActive = 226, delayFeedback = 227, delayTime = 232, delayRateSync = 233, delayMix = 235;
constexpr int eq1Active = 196, eq1LowGain = 198;
constexpr int rateSyncOff = 3;
constexpr int routeRow = 166, busSlotRow = 167, routeBus1 = 1;

struct GapCase
{
    const char* name;
    int parameter;
    float from, to;
    /** The effect's longest memory at the old setting: how long it must have heard nothing. */
    int memorySamples;
    /** Where what passes through the effect is heard: Bus 1's output for the Delay, the kick's
        own output for the EQ (what enters it; its output follows within its memory). */
    int watchedSource;
    /** The Delay's mix: without its echoes (0 %) it keeps the bus running through its hold and
        adds nothing, so that nothing the EQ shaped before the change comes back. */
    float delayMixPercent;
    /** The largest difference that is no glide: 0, or, where the instance that had the setting
        from the start also played the first kick differently, what the effect keeps of that
        kick below the silence threshold (an EQ's filters hold it while gated; the principle
        counts it as silence). */
    double residue;
    std::vector<double> gapsSeconds;
};

/** The kick through Bus 1: EQ 1 on (flat unless the case moves it), then the Delay, free-running,
    without feedback. */
std::unique_ptr<EngineRender> scene (const GapCase& c, float value)
{
    const int parameter = c.parameter;
    const float mix = c.delayMixPercent;
    const auto productCore = [] (BasePlugin& plugin, ParameterManager& manager) -> std::unique_ptr<DrumMachineCore> {
        return std::make_unique<TamborelCore> (plugin, manager);
    };
    return std::make_unique<EngineRender> (rate, blockSize, productCore, [parameter, value, mix] (EngineRender& engine) {
        engine.setStripInt (bd, routeRow, routeBus1);
        engine.setStripInt (bd, busSlotRow, 1);
        engine.setBool (eq1Active, true);
        engine.setBool (delayActive, true);
        engine.setInt (delayRateSync, rateSyncOff);
        engine.setValue (delayFeedback, 0.0f);
        engine.setValue (delayMix, mix);
        engine.setValue (delayTime, 300.0f);
        engine.setValue (parameter, value);
    });
}

/** The master's samples from the second kick on. */
struct SecondKick
{
    std::vector<double> left, right;
    /** Whether the Delay's output (Bus 1) stayed at or under the silence threshold for the
        memory before the change. */
    bool stoodStill = false;
};

SecondKick playTwoKicks (EngineRender& engine, int gap, const GapCase& c, bool changeBeforeTheKick)
{
    engine.noteAt (0, bd, 1.0);
    const auto before = engine.render (gap - tenMs);
    SecondKick kick;
    const auto& busLeft = before.source (c.watchedSource, 0);
    const auto& busRight = before.source (c.watchedSource, 1);
    const int quietFrom = std::max (0, gap - tenMs - c.memorySamples - smoothingMargin);
    kick.stoodStill = ! SilenceWatch::anySound (busLeft.data() + quietFrom, busRight.data() + quietFrom, gap - tenMs - quietFrom);
    if (changeBeforeTheKick)
        engine.setValue (c.parameter, c.to);
    engine.render (tenMs);
    engine.noteAt (0, bd, 1.0);
    const auto after = engine.render (heard);
    kick.left = after.source (OutputMixer::masterSource, 0);
    kick.right = after.source (OutputMixer::masterSource, 1);
    return kick;
}

double peakOf (const SecondKick& k, int from, int to)
{
    double p = 0.0;
    for (const auto* channel : { &k.left, &k.right })
        for (int i = from; i < to; ++i)
            p = std::max (p, std::abs ((*channel)[(size_t) i]));
    return p;
}

struct NamedCase
{
    const char* testName;
    GapCase gapCase;
};

const NamedCase& caseAt (int i)
{
    static const NamedCase cases[] = {
        { "DelayTime300To20ms",
          { "Delay Time 300 to 20 ms", delayTime, 300.0f, 20.0f, 14400, OutputMixer::bus1Source, 50.0f, 0.0, { 0.8, 1.5, 3.0, 6.0, 9.5, 12.0, 15.0 } } },
        { "DelayTime300To100ms",
          { "Delay Time 300 to 100 ms", delayTime, 300.0f, 100.0f, 14400, OutputMixer::bus1Source, 50.0f, 0.0, { 0.8, 1.5, 3.0, 6.0, 9.5, 12.0, 15.0 } } },
        // The EQ's memory is a few milliseconds; its gate closes about 0.6 s after the kick's end.
        { "Eq1LowGain0To12dB",
          { "EQ 1 Low Gain 0 to +12 dB", eq1LowGain, 0.0f, 12.0f, 480, OutputMixer::firstInstrumentSource + bd, 0.0f, SilenceWatch::threshold,
            { 0.8, 1.0, 3.0 } } },
    };
    return cases[i];
}

constexpr int numCases = 3;

class SoundPathSilentGap : public testing::TestWithParam<int>
{
};

TEST_P (SoundPathSilentGap, ASettingChangedAfterTheEchoesWhileTheGateStillHoldsSoundsFromTheNextKick)
{
    const auto& c = caseAt (GetParam()).gapCase;
    int compared = 0;
    for (const double gapSeconds : c.gapsSeconds)
    {
        const int gap = (int) std::lround (gapSeconds * rate);
        SCOPED_TRACE (std::string (c.name) + ", kick " + std::to_string (gapSeconds) + " s after the last");
        const auto changed = scene (c, c.from);
        const auto allAlong = scene (c, c.to);
        const auto heardKick = playTwoKicks (*changed, gap, c, true);
        const auto expected = playTwoKicks (*allAlong, gap, c, false);

        double largest = 0.0;
        int first = -1;
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& a = channel == 0 ? heardKick.left : heardKick.right;
            const auto& b = channel == 0 ? expected.left : expected.right;
            for (size_t i = 0; i < a.size(); ++i)
            {
                const double e = std::abs (a[i] - b[i]);
                largest = std::max (largest, std::isfinite (e) ? e : 1.0e9);
                if (! (e <= c.residue))
                    first = first < 0 ? (int) i : std::min (first, (int) i);
            }
        }
        const double peak = peakOf (expected, 0, heard);
        const double firstPeak = peakOf (heardKick, 0, fiftyMs), expectedFirstPeak = peakOf (expected, 0, fiftyMs);
        std::cout << "[ gap ] " << c.name << ", kick " << gapSeconds << " s after the last"
                  << (heardKick.stoodStill ? "" : " (the echoes still ran: the change glides)") << ": first 50 ms peak "
                  << firstPeak << " where " << expectedFirstPeak << " ("
                  << 20.0 * std::log10 (std::max (firstPeak, 1.0e-30) / std::max (expectedFirstPeak, 1.0e-30)) << " dB), largest difference "
                  << largest << " of a " << peak << " peak, from sample " << first << std::endl;

        ASSERT_GT (peak, 0.05) << "the kick is not heard";
        if (! heardKick.stoodStill)
        {
            // The first kick's echoes still ran through the Delay when the setting changed.
            EXPECT_GT (largest, 0.01 * peak) << "the change did not glide while the echoes ran";
            continue;
        }
        ++compared;
        EXPECT_EQ (first, -1) << "largest difference " << largest << " of a " << peak << " peak, from sample " << first;
    }
    EXPECT_GT (compared, 0) << "no case had a silent gap";
}

std::string caseName (const testing::TestParamInfo<int>& info) { return caseAt (info.param).testName; }

INSTANTIATE_TEST_SUITE_P (Cases, SoundPathSilentGap, testing::Range (0, numCases), caseName);
} // namespace SoundPathSilentGap
