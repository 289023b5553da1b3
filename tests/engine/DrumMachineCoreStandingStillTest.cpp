// An effect that no bus runs (switched off, or in no slot) cannot ring on: its tail is not
// processed, so its gate would never close, and a tail that never ends would keep the buses and
// the master bus running for good. Only the tail of an effect the buses run keeps them running;
// once it has died away they stand still again, and a setting changed meanwhile sounds from the
// next note's first sample.

#include "engine/DrumMachineCore.h"

#include "core/BasePlugin.h"
#include "engine/TamborelCore.h"
#include "support/EngineRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>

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
constexpr int delayActive = 226, delayRateSync = 233, reverbActive = 236;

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
} // namespace StandingStill
