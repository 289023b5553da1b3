// An effect that no bus runs (switched off, or in no slot) cannot ring on: its tail is not
// processed, so its gate would never close, and a tail that never ends would keep the buses and
// the master bus running for good. Only the tail of an effect the buses run keeps them running;
// once it has died away they stand still again, and a setting changed meanwhile sounds from the
// next note's first sample.

#include "engine/DrumMachineCore.h"

#include "core/BasePlugin.h"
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
namespace StandingStill
{
using TestSupport::EngineRender;
using TestSupport::EngineResult;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int bd = 0;
constexpr int routeRow = 166, routeBus1 = 1;
constexpr int bus1Order = 177, masterVolume = 144;
constexpr int delayActive = 226, delayFeedback = 227, delayTime = 232, delayRateSync = 233, delayMix = 235, reverbActive = 236;
constexpr int eq1Active = 196, eq1LowGain = 198;

std::unique_ptr<EngineRender> kickThroughBus1 (int effectActive)
{
    const auto productCore = [] (BasePlugin& plugin, ParameterManager& manager) -> std::unique_ptr<DrumMachineCore> {
        return std::make_unique<TamborelCore> (plugin, manager);
    };
    return std::make_unique<EngineRender> (rate, blockSize, productCore, [effectActive] (EngineRender& engine) {
        engine.setStripInt (bd, routeRow, routeBus1);
        engine.setInt (delayRateSync, 3); // free-running echoes
        engine.setBool (effectActive, true);
    });
}

double masterPeak (const EngineResult& r)
{
    double p = 0.0;
    for (int channel = 0; channel < 2; ++channel)
        for (const double x : r.source (OutputMixer::masterSource, channel))
            p = std::max (p, std::abs (x));
    return p;
}

TEST (DrumMachineCoreStandingStill, AnEffectTheBusesNoLongerRunLetsThemStandStillWhileItsTailWouldRing)
{
    struct Case
    {
        const char* name;
        int effectActive;
        /** Out of the path: false switches the effect off, true takes it out of Bus 1's slots. */
        bool outOfTheSlots;
        /** Bus 1's order without the effect (the Chorus, not Active, takes its slot). */
        int orderWithout;
    };
    const Case cases[] = {
        { "Delay switched off", delayActive, false, 0 },
        { "Delay taken out of its slot", delayActive, true, 1245 },
        { "Reverb switched off", reverbActive, false, 0 },
        { "Reverb taken out of its slot", reverbActive, true, 1235 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto engine = kickThroughBus1 (c.effectActive);
        engine->noteAt (0, bd, 1.0);
        engine->render ((int) (0.3 * rate));
        ASSERT_FALSE (engine->core().areBusesStandingStill()) << "the tail rings";

        if (c.outOfTheSlots)
            engine->setInt (bus1Order, c.orderWithout);
        else
            engine->setBool (c.effectActive, false);
        engine->render (3 * (int) rate);
        const bool stoodStill = engine->core().areBusesStandingStill();

        // The master's volume turned down to its minimum right before the next kick.
        engine->setNormalised (masterVolume, 0.0f);
        engine->noteAt (0, bd, 1.0);
        const double kick = masterPeak (engine->render (12000));
        std::cout << "[ switched off ] " << c.name << ": the buses stand still " << (stoodStill ? "yes" : "no")
                  << "; the kick after the volume went to its minimum peaks at " << kick << std::endl;
        EXPECT_TRUE (stoodStill) << "the buses run on for a tail nobody processes";
        EXPECT_EQ (kick, 0.0) << "the kick glides from the old volume";
    }
}

TEST (DrumMachineCoreStandingStill, ATailTheBusesRunKeepsThemRunningUntilItDiesAway)
{
    // The neighbour that holds: an Active effect in its slot rings on after the kick.
    for (const int effectActive : { delayActive, reverbActive })
    {
        SCOPED_TRACE (effectActive == delayActive ? "Delay" : "Reverb");
        const auto engine = kickThroughBus1 (effectActive);
        engine->noteAt (0, bd, 1.0);
        const auto first = engine->render ((int) (0.3 * rate));
        EXPECT_FALSE (engine->core().areBusesStandingStill()) << "the tail is cut";
        // The kick itself has died away long before: what the master still plays is the tail.
        const auto tail = engine->render (blockSize);
        EXPECT_GT (masterPeak (tail), 1.0e-4);
        EXPECT_GT (masterPeak (first), 0.1);
    }
}
TEST (DrumMachineCoreStandingStill, AnEffectWhoseGateStillHoldsStandsStillOnceItsOwnSoundIsGone)
{
    // The Delay's gate holds for ten seconds after its last sound, the others' for more than half a
    // second (the kick sounds for 0.65 s, its echo 300 ms later); once nothing above the threshold went in or came out for as long as anything in the
    // effect could still come out, nobody hears a setting glide: the next kick sounds as that of a
    // twin whose change came at the start of the silence. While the effect still holds sound (an
    // echo yet to come, echoes ringing on) the setting glides, as it does while sound runs.
    struct Case
    {
        const char* name;
        int effectActive;
        std::vector<std::pair<int, float>> scene;
        int index;
        float to;
        double gapSeconds;
        bool standsStill;
    };
    const std::vector<std::pair<int, float>> plainEcho { { delayFeedback, 0.0f }, { delayMix, 50.0f }, { delayTime, 300.0f } };
    const Case cases[] = {
        { "Delay Time 300 to 20 ms, 3 s after the kick", delayActive, plainEcho, delayTime, 20.0f, 3.0, true },
        { "Delay Time 300 to 100 ms, 1.5 s after the kick", delayActive, plainEcho, delayTime, 100.0f, 1.45, true },
        { "Delay Time 300 to 100 ms, 9 s after the kick", delayActive, plainEcho, delayTime, 100.0f, 9.0, true },
        { "Delay Time 20 to 900 ms, 3 s after the kick", delayActive,
          { { delayFeedback, 0.0f }, { delayMix, 50.0f }, { delayTime, 20.0f } }, delayTime, 900.0f, 3.0, true },
        { "Delay Time 300 to 20 ms, 0.1 s after the kick (its echo yet to come)", delayActive, plainEcho, delayTime, 20.0f, 0.1, false },
        { "Delay Time 300 to 20 ms, 3 s after the kick, feedback 90 % (the echoes ring on)", delayActive,
          { { delayFeedback, 90.0f }, { delayMix, 50.0f }, { delayTime, 300.0f } }, delayTime, 20.0f, 3.0, false },
        { "EQ 1 Low Gain to +12 dB, 1 s after the kick", eq1Active, {}, eq1LowGain, 12.0f, 0.95, true },
        { "EQ 1 Low Gain to +12 dB, 0.3 s after the kick (its tail still sounds)", eq1Active, {}, eq1LowGain, 12.0f, 0.25, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto late = kickThroughBus1 (c.effectActive);
        const auto early = kickThroughBus1 (c.effectActive);
        for (auto* engine : { late.get(), early.get() })
        {
            for (const auto& [index, value] : c.scene)
                engine->setValue (index, value);
            engine->noteAt (0, bd, 1.0);
            engine->render ((int) (0.05 * rate));
        }
        early->setValue (c.index, c.to);
        for (auto* engine : { late.get(), early.get() })
            engine->render ((int) (c.gapSeconds * rate));
        late->setValue (c.index, c.to);
        double largest = 0.0, peak = 0.0;
        {
            late->noteAt (0, bd, 1.0);
            early->noteAt (0, bd, 1.0);
            const auto heard = late->render ((int) rate);
            const auto had = early->render ((int) rate);
            for (int channel = 0; channel < 2; ++channel)
            {
                const auto& a = heard.source (OutputMixer::masterSource, channel);
                const auto& b = had.source (OutputMixer::masterSource, channel);
                for (size_t i = 0; i < a.size(); ++i)
                {
                    largest = std::max (largest, std::abs (a[i] - b[i]));
                    peak = std::max (peak, std::abs (b[i]));
                }
            }
        }
        std::cout << "[ gate holds ] " << c.name << ": largest difference " << largest << " of a " << peak << " peak" << std::endl;
        // Tolerance: what the effect still held below the silence threshold (a filter's last
        // residue) went through the twins' settings of the silence, a difference far under the
        // threshold; a glide heard in the kick differs by a tenth and more.
        if (c.standsStill)
            EXPECT_LT (largest, SilenceWatch::threshold) << "the kick glides from the old setting";
        else
            EXPECT_GT (largest, 1.0e-3) << "a setting jumps while the effect still holds sound";
    }
}
} // namespace StandingStill
