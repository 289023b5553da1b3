/*
 * Checks that EffectParameterDispatch::apply reads a parameter at a given index, writes its value
 * into the two buses, the bus effects or the master bus, and returns flags naming what must be
 * recomputed. The fixture builds all of these at 48 kHz and wires them into the dispatch. It then
 * loads the parameter definitions and prepares the effects. Each test changes a parameter through
 * a helper, calls apply, and reads the effects' targets or the returned flags.
 */
#include "engine/EffectParameterDispatch.h"

#include "dsp/blocks/MeterScale.h"
#include "dsp/effects/Lfo.h"
#include "dsp/effects/MasterBusProcessor.h"
#include "engine/Bus.h"
#include "engine/BusEffects.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"
#include "support/RateConstants.h"

#include <gtest/gtest.h>

namespace
{
/** The effects, buses and master bus behind the dispatch, with the embedded parameters. */
struct DispatchFixture : public ::testing::Test
{
    SampleRateConstants constants = TestSupport::constantsAt (48000.0);
    MeterScale scale { 6.0 };
    std::array<Bus, 2> buses { { Bus (constants, 0, 1234), Bus (constants, 1, 56789) } };
    BusEffects effects { constants, scale };
    MasterBusProcessor masterBus { constants };
    EffectParameterDispatch dispatch { buses, effects, masterBus };
    ParameterManager manager;

    // Loading the definitions here is what lets getParameter find every index the tests use.
    void SetUp() override
    {
        manager.loadDefinitions (manager.getDefinitionData(), manager.getDefinitionSize());
        effects.prepare (true);
        masterBus.prepare (256);
    }

    Parameter& parameter (int index)
    {
        auto* p = manager.getParameter (index);
        EXPECT_NE (p, nullptr) << index;
        return *p;
    }

    // Each helper sets the value on the manager's parameter first and then passes that same
    // parameter to apply, returning the flags apply gives.
    int setNormalised (int index, float n)
    {
        auto& p = parameter (index);
        p.setNormalisedValue (n, false);
        return dispatch.apply (index, p);
    }

    int setValue (int index, float v)
    {
        auto& p = parameter (index);
        p.setValue (v, false);
        return dispatch.apply (index, p);
    }

    int setInt (int index, int v)
    {
        auto& p = parameter (index);
        p.setIntValue (v, false);
        return dispatch.apply (index, p);
    }
};
} // namespace

// Each value is converted once, by the effect's setter: had the dispatch converted as well, these
// targets would come out squared or scaled twice.
TEST_F (DispatchFixture, ValuesReachTheEffectsConvertedOnce)
{
    setNormalised (144, 1.0f);
    // Index 144 maps normalised n to 4 n^2: n = 1 gives 4, n = 0.5 gives 1.
    EXPECT_DOUBLE_EQ (masterBus.getSmoothedTarget (0), 4.0);
    setNormalised (144, 0.5f);
    EXPECT_DOUBLE_EQ (masterBus.getSmoothedTarget (0), 1.0);

    setValue (227, 100.0f);
    // Plain values scale linearly by 0.009: 100 gives 0.9, 50 gives 0.45.
    EXPECT_NEAR (effects.delay.getSmoothedTarget (0), 0.9, 1e-7);
    setValue (227, 50.0f);
    EXPECT_NEAR (effects.delay.getSmoothedTarget (0), 0.45, 1e-7);

    setNormalised (252, 0.0f);
    // Index 252 sets target 1 from 0.01 at n = 0 up to about 20 at n = 1, while target 0 keeps the
    // rate Chorus::rateForValue gives for 0.9.
    EXPECT_NEAR (effects.chorus.getSmoothedTarget (1), 0.01, 1e-9);
    setNormalised (252, 1.0f);
    EXPECT_NEAR (effects.chorus.getSmoothedTarget (1), 20.0, 0.05);
    EXPECT_NEAR (effects.chorus.getSmoothedTarget (0), Chorus::rateForValue ((double) (0.9f * 1.0f)), 1e-12);

    setNormalised (265, 0.8f);
    // At n = 0.8 the rate ratio is about 0.5, which is about 22050 Hz when scaled by 44100.
    EXPECT_NEAR (effects.bitCrusher.getTargetRateRatio() * 44100.0, 22050.0, 1.0);

    // Bus gains: 4 n^2.
    setNormalised (181, 1.0f);
    // 181 drives bus 0's level, 179 its send amount and 183 bus 1's level; 0.25 gives 4 * 0.0625 =
    // 0.25.
    EXPECT_DOUBLE_EQ (buses[0].getSmoother().getTarget (Bus::levelValue), 4.0);
    setNormalised (179, 0.5f);
    EXPECT_DOUBLE_EQ (buses[0].getSmoother().getTarget (Bus::sendAmountValue), 1.0);
    setNormalised (183, 0.25f);
    EXPECT_DOUBLE_EQ (buses[1].getSmoother().getTarget (Bus::levelValue), 0.25);
}

TEST_F (DispatchFixture, WaveformItemsSelectTheirOscillatorShapes)
{
    // List item i selects shape codes[i] on both filter LFOs; item 0 is Sine.
    const int codes[] { 2, 0, 9, 5, 3, 8 };
    ASSERT_EQ (Lfo::Sine, 2);
    for (int item = 0; item < 6; ++item)
    {
        setInt (325, item);
        EXPECT_EQ (effects.filter.getLfoShape (0), codes[item]) << item;
        EXPECT_EQ (effects.filter.getLfoShape (1), codes[item]) << item;
    }
}

TEST_F (DispatchFixture, FxOrdersSplitIntoTheirSlotsAndAskForTheChainLatencies)
{
    // The order's decimal digits fill the five slots from the highest digit down. 1234 reads as
    // 01234, so slot k holds k, and 98765 puts 9 in slot 0 and 5 in slot 4.
    EXPECT_EQ (setInt (177, 1234), EffectParameterDispatch::busChains);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ (buses[0].getFxAtSlot (k), k);
    EXPECT_EQ (setInt (182, 98765), EffectParameterDispatch::busChains);
    EXPECT_EQ (buses[1].getFxAtSlot (0), 9);
    EXPECT_EQ (buses[1].getFxAtSlot (4), 5);
    // The send slot changes the send path rather than the chains, so this returns a different
    // flag.
    EXPECT_EQ (setInt (180, 3), EffectParameterDispatch::busSendPath);
    EXPECT_EQ (buses[0].getSendSlot(), 3);
}

TEST_F (DispatchFixture, EachRowAsksForTheRecomputationsItsEventLists)
{
    using D = EffectParameterDispatch;
    // Flags combine with |. The 270 and 290 rows ask for both bus chains and side-chain sources,
    // and indices without a row return nothing.
    const std::pair<int, int> rows[] {
        { 114, D::masterLatency }, { 115, D::masterLatency }, { 139, D::masterLatency },
        { 236, D::busChains }, { 260, D::busChains },
        { 270, D::busChains | D::sideChainSources }, { 290, D::busChains | D::sideChainSources },
        { 271, D::busChains }, { 291, D::busChains }, { 272, D::busChains }, { 292, D::busChains },
        { 275, D::sideChainSources }, { 295, D::sideChainSources }, { 276, D::sideChainSources }, { 296, D::sideChainSources },
        // Rows that change no latency.
        { 116, D::nothing }, { 140, D::nothing }, { 144, D::nothing }, { 184, D::nothing }, { 226, D::nothing },
        { 249, D::nothing }, { 273, D::nothing }, { 310, D::nothing }, { 332, D::nothing },
        // Indices without a row.
        { 145, D::nothing }, { 176, D::nothing }, { 327, D::nothing }, { 331, D::nothing },
    };
    // Each parameter stays at its loaded value, so the expected flags here come from the index
    // alone.
    for (const auto& [index, expected] : rows)
        EXPECT_EQ (dispatch.apply (index, parameter (index)), expected) << index;
}

TEST_F (DispatchFixture, ADynamicsModeChangeEitherWayMovesItsLatency)
{
    setInt (270, 1); // Dyn 1 Active
    setInt (272, 0); // 5 ms
    setInt (271, 1); // Compressor
    // A 5 ms look-ahead at 48 kHz is 240 samples.
    EXPECT_EQ (effects.getLatencySamples (BusEffects::dynamics1Fx), 240);
    // Leaving compressor mode drops the latency to 0, yet the chains are still asked for.
    EXPECT_EQ (setInt (271, 0), EffectParameterDispatch::busChains);
    EXPECT_EQ (effects.getLatencySamples (BusEffects::dynamics1Fx), 0);
    setInt (271, 1);
    // Deactivating the dynamics also leaves it without latency.
    setInt (270, 0);
    EXPECT_EQ (effects.getLatencySamples (BusEffects::dynamics1Fx), 0);
}

TEST_F (DispatchFixture, SettingAFilterTypeAgainLeavesTheModeAlone)
{
    setInt (230, 2);
    EXPECT_EQ (effects.delay.getFilterType(), 2);
    setInt (230, 2);
    EXPECT_EQ (effects.delay.getFilterType(), 2);
    setInt (311, 3);
    EXPECT_EQ (effects.filter.getFilterType(), 3);
}

// Items beyond the lists can arrive from documents of other versions; an integer parameter with a
// wider range stands in for such a value at each index.
TEST_F (DispatchFixture, ItemsBeyondTheListsChangeNothing)
{
    // Known states are set first, so any change caused by an out-of-range item would show.
    setInt (230, 1);
    setInt (311, 2);
    setInt (325, 1);
    setInt (234, 1);
    setInt (233, 2); // synced, Full

    for (int index : { 230, 234, 311, 324, 325 })
    {
        // A 0 to 1000 integer parameter lets item 17 reach indices whose own lists are shorter.
        IntParameter wide (index, "wide", 0, 1000, 0);
        wide.setIntValue (17, false);
        EXPECT_EQ (dispatch.apply (index, wide), EffectParameterDispatch::nothing) << index;
    }
    EXPECT_EQ (effects.delay.getFilterType(), 1);
    EXPECT_EQ (effects.filter.getFilterType(), 2);
    // Item 1 of index 325, set above, is still the shape in force.
    EXPECT_EQ (effects.filter.getLfoShape (0), Lfo::Triangle);

    // 233 beyond its items keeps the modifier (Full) but is synced: the time stays that of "1/8".
    const auto synced = effects.delay.getTargetDelaySamples (0);
    IntParameter wide (233, "wide", 0, 1000, 0);
    wide.setIntValue (9, false);
    dispatch.apply (233, wide);
    EXPECT_EQ (effects.delay.getTargetDelaySamples (0), synced);
}
