#include "engine/Bus.h"

#include "dsp/blocks/MeterScale.h"
#include "engine/BusEffects.h"
#include "engine/LatencyCompensation.h"
#include "support/ScriptedBusSources.h"
#include "support/RateConstants.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr int blockSize = 256;

/** Two buses over the shared effects at 48 kHz, both levels at unity, nothing active. */
struct BusFixture : public ::testing::Test
{
    SampleRateConstants constants = TestSupport::constantsAt (48000.0);
    MeterScale scale { 6.0 };
    BusEffects effects { constants, scale };
    Bus bus1 { constants, 0, 1234 };
    Bus bus2 { constants, 1, 56789 };
    TestSupport::ScriptedBusSources sources;
    juce::AudioBuffer<double> input { 2, blockSize };

    void SetUp() override
    {
        effects.prepare (true);
        for (auto* bus : { &bus1, &bus2 })
        {
            bus->prepare (blockSize, Bus::compensationCapacity);
            bus->setLevel (1.0);
            bus->getSmoother().takeAllTargets();
        }
    }

    /** Dynamics as a pure delay: compressor mode, look-ahead, the compressed share at 0. */
    void makeDelayingDynamics (Dynamics& dynamics, int lookAheadIndex)
    {
        dynamics.setMode (Dynamics::compressorMode);
        dynamics.setLookAhead (lookAheadIndex);
        dynamics.setMix (0.0);
    }

    /** Renders Bus 1 then Bus 2 for blocks; an impulse in input at sample 0 of the first block.
        Returns channel 0 of the chosen bus's output. */
    std::vector<double> renderImpulse (int busToRead, int blocks, double impulseLevel = 1.0)
    {
        std::vector<double> out;
        for (int b = 0; b < blocks; ++b)
        {
            input.clear();
            if (b == 0)
            {
                input.setSample (0, 0, impulseLevel);
                input.setSample (1, 0, impulseLevel);
            }
            bus1.render (blockSize, effects, sources, nullptr);
            bus2.render (blockSize, effects, sources, &bus1);
            const auto& bus = busToRead == 0 ? bus1 : bus2;
            out.insert (out.end(), bus.buffer.getReadPointer (0), bus.buffer.getReadPointer (0) + blockSize);
        }
        return out;
    }

    static int firstNonZero (const std::vector<double>& x)
    {
        for (size_t i = 0; i < x.size(); ++i)
            if (x[i] != 0.0)
                return (int) i;
        return -1;
    }
};
} // namespace

TEST (BusNames, EachFxIdHasItsSlotLabel)
{
    const std::pair<int, const char*> cases[] {
        { 0, "Distortion" }, { 1, "EQ 1" }, { 2, "EQ 2" }, { 3, "Delay" }, { 4, "Reverb" }, { 5, "Chorus" },
        { 6, "Bit Crusher" }, { 7, "Dynamics 1" }, { 8, "Dynamics 2" }, { 9, "Filter" }, { -1, "InsertNone" },
        { 10, "" }, { -2, "" }, { 99999, "" },
    };
    for (const auto& [id, text] : cases)
        EXPECT_EQ (Bus::fxName (id), juce::String (text)) << id;
}

TEST (BusOrder, DigitsFillTheSlotsFromTheTenThousands)
{
    const auto constants = TestSupport::constantsAt (44100.0);
    Bus bus { constants, 0, 1234 };
    const struct
    {
        int order;
        std::array<int, 5> slots;
    } cases[] {
        { 1234, { 0, 1, 2, 3, 4 } },
        { 56789, { 5, 6, 7, 8, 9 } },
        { 98765, { 9, 8, 7, 6, 5 } },
        { 44444, { 4, 4, 4, 4, 4 } },
        { 12304, { 1, 2, 3, 0, 4 } },
    };
    for (const auto& c : cases)
    {
        bus.setFxOrder (c.order);
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ (bus.getFxAtSlot (k), c.slots[(size_t) k]) << c.order << " slot " << k;
    }
    EXPECT_EQ (bus.getFxAtSlot (5), -1);
}

TEST (BusAdd, CopiesIntoAClearBufferAndAddsOtherwise)
{
    juce::AudioBuffer<double> destination (2, 4), source (2, 4);
    destination.clear();
    // Garbage behind the clear mark must not survive the copy.
    destination.getWritePointer (0)[0] = 100.0;
    destination.clear();
    for (int i = 0; i < 4; ++i)
    {
        source.setSample (0, i, i + 1.0);
        source.setSample (1, i, -(i + 1.0));
    }
    Bus::addInto (destination, source, 4);
    EXPECT_FALSE (destination.hasBeenCleared());
    EXPECT_EQ (destination.getSample (0, 0), 1.0);
    Bus::addInto (destination, source, 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (destination.getSample (0, i), 2.0 * (i + 1.0));
        EXPECT_EQ (destination.getSample (1, i), -2.0 * (i + 1.0));
    }
}

// Bus 1 ordered Reverb, Dynamics 1 (1 ms), Dynamics 2 (5 ms), Chorus, Bit Crusher with only the
// first three active (Bus 2 holds the other five): a source entering at slot s hears only the
// slots from s on, so it arrives L(bus, s) samples late, the sum of the latencies from its slot on.
TEST_F (BusFixture, ASourcePassesOnlyTheSlotsFromItsEntryOn)
{
    bus1.setFxOrder (47856);
    bus2.setFxOrder (1239);
    makeDelayingDynamics (effects.dynamics1, 1);
    makeDelayingDynamics (effects.dynamics2, 0);
    effects.setActive (BusEffects::reverbFx, true);
    effects.setActive (BusEffects::dynamics1Fx, true);
    effects.setActive (BusEffects::dynamics2Fx, true);
    const int reverb = 13, dyn1 = 48, dyn2 = 240;
    const int expected[] { reverb + dyn1 + dyn2, dyn1 + dyn2, dyn2, 0, 0 };

    const auto chains = LatencyCompensation::computeChainLatencies (bus1, bus2, effects);
    for (int slot = 1; slot <= 5; ++slot)
    {
        SetUp();
        effects.reverb.reset (false);
        effects.dynamics1.reset();
        effects.dynamics2.reset();
        sources.entries = { { 0, slot, &input } };
        const auto out = renderImpulse (0, 3);
        EXPECT_EQ (firstNonZero (out), expected[slot - 1]) << "slot " << slot;
        EXPECT_NEAR (out[(size_t) expected[slot - 1]], 1.0, 1e-6) << "slot " << slot;
        EXPECT_EQ (chains.from (0, slot), expected[slot - 1]) << "slot " << slot;
    }
}

TEST_F (BusFixture, BusOneAtStartUpRunsItsDefaultOrder)
{
    // 01234: the Reverb in slot 5 is the only latency; an entry at slot 5 meets it, any entry
    // meets it too because the Reverb is last.
    effects.setActive (BusEffects::reverbFx, true);
    sources.entries = { { 0, 3, &input } };
    const auto out = renderImpulse (0, 2);
    EXPECT_EQ (firstNonZero (out), 13);
}

TEST_F (BusFixture, BusOnesSendEntersBusTwoAtItsSendSlot)
{
    // Bus 2 (56789) with Dynamics 1 (slot 3) delaying 5 ms: a send at slot 1 or 3 meets it, at 4
    // or 5 it does not.
    makeDelayingDynamics (effects.dynamics1, 0);
    effects.setActive (BusEffects::dynamics1Fx, true);
    bus1.setSendAmount (0.5);
    bus1.getSmoother().takeAllTargets();
    sources.entries = { { 0, 1, &input } };
    const std::pair<int, int> cases[] { { 1, 240 }, { 3, 240 }, { 4, 0 }, { 5, 0 } };
    for (const auto& [slot, delay] : cases)
    {
        SetUp();
        effects.dynamics1.reset();
        bus1.setSendSlot (slot);
        const auto out = renderImpulse (1, 2);
        EXPECT_EQ (firstNonZero (out), delay) << "send slot " << slot;
        EXPECT_NEAR (out[(size_t) delay], 0.5, 1e-9) << "send slot " << slot;
    }
}

TEST_F (BusFixture, SendPreLevelIgnoresTheBusLevel)
{
    sources.entries = { { 0, 1, &input } };
    bus1.setSendAmount (0.5);
    bus1.setLevel (0.0);
    bus1.getSmoother().takeAllTargets();

    bus1.setSendPreLevel (false);
    renderImpulse (1, 1);
    EXPECT_EQ (bus1.sendBuffer.getSample (0, 0), 0.0);
    EXPECT_EQ (bus1.buffer.getSample (0, 0), 0.0);

    bus1.setSendPreLevel (true);
    renderImpulse (1, 1);
    EXPECT_EQ (bus1.sendBuffer.getSample (0, 0), 0.5);
    EXPECT_EQ (bus1.sendBuffer.getSample (1, 0), 0.5);
    EXPECT_EQ (bus2.buffer.getSample (0, 0), 0.5);
}

TEST_F (BusFixture, LevelAndSendGlideOneSmoothingStepPerSample)
{
    // While sound runs through the level stage; a stage that heard nothing starts on the level.
    sources.entries = { { 0, 1, &input } };
    bus1.setLevel (0.0);
    bus1.getSmoother().takeAllTargets();
    input.clear();
    for (int i = 0; i < blockSize; ++i)
        input.setSample (0, i, 1.0), input.setSample (1, i, 1.0);
    bus1.render (blockSize, effects, sources, nullptr);
    bus1.setLevel (1.0);
    bus1.render (blockSize, effects, sources, nullptr);
    const double c = bus1.getSmoother().getSmoothingCoefficient();
    // After k samples the level is 1 - (1 - c)^k.
    for (int k : { 1, 2, 100 })
        EXPECT_NEAR (bus1.buffer.getSample (0, k - 1), 1.0 - std::pow (1.0 - c, k), 1e-12) << k;
}

TEST_F (BusFixture, AnInactiveEffectShowsZeroOnItsMetersWhileSignalPasses)
{
    sources.entries = { { 0, 1, &input } };
    for (int b = 0; b < 4; ++b)
    {
        for (int i = 0; i < blockSize; ++i)
            input.setSample (0, i, 0.5), input.setSample (1, i, 0.5);
        bus1.render (blockSize, effects, sources, nullptr);
    }
    effects.publishMeters();
    EXPECT_EQ (effects.getMeterValue (2 * BusEffects::eq1Fx), 0.0);
    EXPECT_GT (bus1.getMeterValue (0), 0.0);

    effects.setActive (BusEffects::eq1Fx, true);
    bus1.render (blockSize, effects, sources, nullptr);
    effects.publishMeters();
    EXPECT_GT (effects.getMeterValue (2 * BusEffects::eq1Fx), 0.0);
    EXPECT_GT (effects.getMeterValue (2 * BusEffects::eq1Fx + 1), 0.0);
    EXPECT_EQ (effects.getMeterValue (2 * BusEffects::eq2Fx), 0.0);
}

TEST_F (BusFixture, AnEffectNamedInSeveralSlotsRunsInEach)
{
    bus1.setFxOrder (44444);
    effects.setActive (BusEffects::reverbFx, true);
    sources.entries = { { 0, 1, &input } };
    const auto out = renderImpulse (0, 2);
    EXPECT_EQ (firstNonZero (out), 5 * 13);
    EXPECT_EQ (LatencyCompensation::computeChainLatencies (bus1, bus2, effects).t1, 5 * 13);
    for (double x : out)
        EXPECT_TRUE (std::isfinite (x));
}

TEST_F (BusFixture, AChunkLongerThanTheBuffersOrEmptyDoesNothing)
{
    sources.entries = { { 0, 1, &input } };
    input.setSample (0, 0, 1.0);
    bus1.render (blockSize, effects, sources, nullptr);
    const double before = bus1.buffer.getSample (0, 0);
    bus1.render (blockSize + 1, effects, sources, nullptr);
    bus1.render (0, effects, sources, nullptr);
    EXPECT_EQ (bus1.buffer.getSample (0, 0), before);
}

TEST_F (BusFixture, TheSideChainKeysTheCompressorOfItsDynamics)
{
    // A steady quiet tone through Dynamics 1 keyed by instrument 4's loud side chain is turned
    // down; with the side chain off the tone is left alone (it stays below the threshold).
    auto& dynamics = effects.dynamics1;
    dynamics.setMode (Dynamics::compressorMode);
    dynamics.setLookAhead (2);
    dynamics.setThreshold (-30.0);
    dynamics.setRatio (20.0);
    dynamics.setMix (1.0);
    dynamics.setSideChainInput (4);
    effects.setActive (BusEffects::dynamics1Fx, true);
    bus2.setFxOrder (78888);
    std::vector<double> key ((size_t) blockSize, 0.9);
    sources.sideChains[4] = key.data();
    sources.entries = { { 1, 1, &input } };

    const auto render = [&] (bool sideChainOn) {
        SetUp();
        dynamics.reset();
        dynamics.setSideChainActive (sideChainOn);
        double last = 0.0;
        for (int b = 0; b < 40; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
                input.setSample (0, i, 0.01), input.setSample (1, i, 0.01);
            bus1.render (blockSize, effects, sources, nullptr);
            bus2.render (blockSize, effects, sources, &bus1);
            last = bus2.buffer.getSample (0, blockSize - 1);
        }
        return last;
    };
    const double unkeyed = render (false);
    const double keyed = render (true);
    EXPECT_GT (unkeyed, 0.005);
    EXPECT_LT (keyed, 0.5 * unkeyed);
}
