#include "engine/LatencyCompensation.h"

#include "dsp/blocks/MeterScale.h"
#include "dsp/blocks/StereoDelayLine.h"
#include "engine/Bus.h"
#include "engine/BusEffects.h"
#include "support/RateConstants.h"

#include <gtest/gtest.h>

#include <limits>

using namespace LatencyCompensation;

namespace
{
ChainLatencies chainsOf (std::array<int, 5> bus1, std::array<int, 5> bus2)
{
    ChainLatencies c;
    for (size_t b = 0; b < 2; ++b)
    {
        const auto& slots = b == 0 ? bus1 : bus2;
        for (int s = 5; s >= 1; --s)
            c.fromSlot[b][(size_t) s] = c.fromSlot[b][(size_t) s + 1] + slots[(size_t) s - 1];
    }
    c.t1 = c.fromSlot[0][1];
    c.t2 = c.fromSlot[1][1] + c.t1;
    return c;
}
} // namespace

TEST (LatencyCompensation, ChainLatenciesSumTheActiveEffectsFromEachSlot)
{
    const auto constants = TestSupport::constantsAt (48000.0);
    MeterScale scale { 6.0 };
    BusEffects effects { constants, scale };
    effects.prepare (true);
    Bus bus1 { constants, 0, 1234 };
    Bus bus2 { constants, 1, 56789 };

    auto chains = computeChainLatencies (bus1, bus2, effects);
    EXPECT_EQ (chains.t1, 0);
    EXPECT_EQ (chains.t2, 0);

    // Reverb alone in Bus 1 slot 5: T1 = T2 = 13.
    effects.setActive (BusEffects::reverbFx, true);
    chains = computeChainLatencies (bus1, bus2, effects);
    EXPECT_EQ (chains.t1, 13);
    EXPECT_EQ (chains.t2, 13);
    EXPECT_EQ (chains.from (0, 5), 13);
    EXPECT_EQ (chains.from (1, 1), 0);

    // Dynamics 2 (Bus 2 slot 4) counts only in compressor mode; the Bit Crusher (slot 2) always.
    effects.dynamics2.setLookAhead (0);
    effects.setActive (BusEffects::dynamics2Fx, true);
    EXPECT_EQ (computeChainLatencies (bus1, bus2, effects).t2, 13);
    effects.dynamics2.setMode (Dynamics::compressorMode);
    effects.setActive (BusEffects::bitCrusherFx, true);
    chains = computeChainLatencies (bus1, bus2, effects);
    EXPECT_EQ (chains.from (1, 5), 0);
    EXPECT_EQ (chains.from (1, 4), 240);
    EXPECT_EQ (chains.from (1, 3), 240);
    EXPECT_EQ (chains.from (1, 2), 240 + effects.bitCrusher.getLatency());
    EXPECT_EQ (chains.t2, 13 + 240 + effects.bitCrusher.getLatency());

    // An effect that is not Active adds nothing even in a latency slot.
    effects.setActive (BusEffects::reverbFx, false);
    EXPECT_EQ (computeChainLatencies (bus1, bus2, effects).t1, 0);
}

TEST (LatencyCompensation, EachPathOfASourceMeetsTheOthersAtTheEnd)
{
    // Bus 1: 10 in slot 2, 3 in slot 5; Bus 2: 100 in slot 2, 7 in slot 4; master 50.
    const auto chains = chainsOf ({ 0, 10, 0, 0, 3 }, { 0, 100, 0, 7, 0 });
    ASSERT_EQ (chains.t1, 13);
    ASSERT_EQ (chains.t2, 120);
    const struct
    {
        int route, busSlot, sendRoute, sendSlot;
        SourceDelays expected;
    } cases[] {
        // route 1 (Bus 1): bus path T1 - L(B1, slot)
        { 1, 1, 1, 1, { 0, 0, 120, 170 } },
        { 1, 3, 1, 5, { 10, 10, 120, 170 } },
        // route 0 (Bus 2): T2 - L(B2, slot); a send into Bus 2 likewise
        { 0, 1, 0, 1, { 13, 13, 120, 170 } },
        { 0, 3, 0, 2, { 113, 13, 120, 170 } },
        { 0, 5, 0, 5, { 120, 120, 120, 170 } },
        // route 2 (Master): the unused bus path is that of Bus 2
        { 2, 2, 1, 2, { 13, 0, 120, 170 } },
    };
    for (const auto& c : cases)
    {
        const auto d = computeSourceDelays (chains, 50, c.route, c.busSlot, c.sendRoute, c.sendSlot);
        EXPECT_EQ (d.busPath, c.expected.busPath) << c.route << "/" << c.busSlot;
        EXPECT_EQ (d.send, c.expected.send) << c.sendRoute << "/" << c.sendSlot;
        EXPECT_EQ (d.masterPath, c.expected.masterPath);
        EXPECT_EQ (d.individualOutput, c.expected.individualOutput);
    }
}

// Bus 1 leaves at T1, everything else at T2: Bus 1's output waits L(B2, 1) and its send waits for
// the part of Bus 2 it skips. With send slot 1 that is nothing and the output delay is L(B2, 1).
TEST (LatencyCompensation, BusOneOutputAndSendAreAlignedAtTheEndOfBusTwo)
{
    const auto chains = chainsOf ({ 0, 0, 0, 0, 13 }, { 0, 100, 0, 7, 0 });
    const std::pair<int, int> cases[] { { 1, 0 }, { 2, 0 }, { 3, 100 }, { 4, 100 }, { 5, 107 } };
    for (const auto& [slot, alignment] : cases)
    {
        const auto d = computeBusDelays (chains, 50, slot);
        EXPECT_EQ (d.bus1SendPath, 107) << slot;
        EXPECT_EQ (d.bus1SendAlignment, alignment) << slot;
        EXPECT_EQ (d.individualOutput, 50);
        // The send's whole trip: T1 + alignment + L(B2, slot) = T2.
        EXPECT_EQ (chains.t1 + alignment + chains.from (1, slot), chains.t2) << slot;
    }
}

TEST (LatencyCompensation, StripsWaitForTheLongestActiveLookAhead)
{
    std::array<StripLookAhead, numInstruments> strips {};
    auto a = computeStripAlignment (strips);
    EXPECT_EQ (a.latency, 0);
    EXPECT_FALSE (a.triggerDelayOn);
    for (size_t t = 0; t < strips.size(); ++t)
        EXPECT_FALSE (a.instrumentDelayOn[t]);

    strips[3] = { true, 0, 240 };  // 5 ms, active
    strips[5] = { true, 1, 48 };   // 1 ms, active
    strips[7] = { false, 0, 240 }; // 5 ms, not active: counts as 0
    a = computeStripAlignment (strips);
    EXPECT_EQ (a.latency, 240);
    EXPECT_EQ (a.instrumentDelay[3], 0);
    EXPECT_FALSE (a.instrumentDelayOn[3]);
    EXPECT_EQ (a.instrumentDelay[5], 192);
    EXPECT_TRUE (a.instrumentDelayOn[5]);
    EXPECT_EQ (a.instrumentDelay[7], 240);
    EXPECT_EQ (a.instrumentDelay[0], 240);
    EXPECT_TRUE (a.instrumentDelayOn[0]);
    EXPECT_EQ (a.triggerDelay, 240);
    EXPECT_TRUE (a.triggerDelayOn);

    // A look-ahead chosen on a strip whose compressor is off: nothing to align to.
    strips = {};
    strips[2] = { false, 0, 240 };
    a = computeStripAlignment (strips);
    EXPECT_EQ (a.latency, 0);
    EXPECT_FALSE (a.instrumentDelayOn[2]);
    EXPECT_FALSE (a.triggerDelayOn);
}

TEST (LatencyCompensation, ADelayIsTakenOnlyWhenItFitsAndDiffers)
{
    StereoDelayLine line (4608);
    EXPECT_TRUE (applyDelay (line, 100));
    EXPECT_EQ (line.getDelay(), 100);
    EXPECT_FALSE (applyDelay (line, 100));
    EXPECT_FALSE (applyDelay (line, 4608));
    EXPECT_EQ (line.getDelay(), 100);
    EXPECT_FALSE (applyDelay (line, -1));
    EXPECT_TRUE (applyDelay (line, 4607));
    EXPECT_TRUE (applyDelay (line, 0));
}

TEST (LatencyCompensation, LinesGrowWithTheRateBeyondTheCoveredRange)
{
    const std::pair<double, int> cases[] { { 44100.0, 4608 }, { 192000.0, 4608 }, { 384000.0, 9216 }, { 352800.0, 8468 } };
    for (const auto& [rate, capacity] : cases)
        EXPECT_EQ (capacityForRate (4608, rate), capacity) << rate;
    EXPECT_EQ (capacityForRate (979, 384000.0), 1958);
    EXPECT_GT (capacityForRate (4608, std::numeric_limits<double>::infinity()), 0);
}

TEST (LatencyCompensation, ALineKeepsDelayingWhatItHoldsAfterAResize)
{
    StereoDelayLine line (4);
    line.setDelay (3);
    line.setCapacity (10);
    EXPECT_EQ (line.getCapacity(), 10);
    EXPECT_EQ (line.getDelay(), 3);
    line.setCapacity (2);
    EXPECT_EQ (line.getDelay(), 1);
}
