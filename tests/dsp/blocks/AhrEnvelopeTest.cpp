#include "dsp/blocks/AhrEnvelope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
std::vector<double> render (AhrEnvelope& envelope, int n)
{
    std::vector<double> out ((size_t) n, 0.0);
    for (auto& v : out)
    {
        double sample = 0.0;
        envelope.getNextSample (sample);
        v = sample;
    }
    return out;
}

struct Rig
{
    explicit Rig (double rate)
    {
        constants.setSampleRate (rate);
    }
    SampleRateConstants constants;
};

TEST (AhrEnvelope, ZeroAttackReachesTheTopOnTheFirstStepAfterTheDelay)
{
    Rig rig (48000.0);
    AhrEnvelope envelope (rig.constants);
    envelope.level = 0.7;
    envelope.setAttackTime (0.0);
    envelope.setReleaseTime (10.0);
    envelope.delaySamples = 5.0;
    envelope.holdSamples = 100.0;
    envelope.start();

    const auto out = render (envelope, 10);
    // The delay counts the call that ends it, so a delay of 5 leaves 4 silent samples.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (out[(size_t) i], 0.0) << i;
    EXPECT_DOUBLE_EQ (out[4], 0.7);
    EXPECT_DOUBLE_EQ (out[5], 0.7);
}

TEST (AhrEnvelope, ZeroReleaseDropsToZeroInOneStepAndGoesIdle)
{
    Rig rig (48000.0);
    AhrEnvelope envelope (rig.constants);
    envelope.setAttackTime (0.0);
    envelope.setReleaseTime (0.0);
    envelope.holdSamples = 3.0;
    envelope.start();

    const auto out = render (envelope, 8);
    // Attack and hold entry on the first call, three held samples, then the release step.
    EXPECT_DOUBLE_EQ (out[0], 1.0);
    EXPECT_DOUBLE_EQ (out[3], 1.0);
    EXPECT_EQ (out[4], 0.0);
    EXPECT_TRUE (envelope.isIdle());
}

class AhrEnvelopeTiming : public ::testing::TestWithParam<double>
{
};

TEST_P (AhrEnvelopeTiming, StageTimesHoldAtEveryRate)
{
    const double rate = GetParam();
    Rig rig (rate);
    AhrEnvelope envelope (rig.constants);
    envelope.setAttackTime (10.0);
    envelope.setReleaseTime (40.0);
    envelope.holdSamples = 0.0;
    envelope.start();

    // After the attack time the value has covered all but 0.736 of the way to the attack target 2.
    const int attackSamples = (int) std::lround (10.0 * rate / 1000.0);
    double out = 0.0;
    envelope.getNextSample (out); // the call that ends the (zero) delay also takes the first step
    for (int i = 1; i < attackSamples; ++i)
        envelope.getNextSample (out);
    EXPECT_NEAR (out, 2.0 * (1.0 - 0.736) * 1.01010101, 1.0e-9);

    // Run to the top, then after the release time the value has fallen to 0.368 of where it was.
    while (envelope.state == AhrEnvelope::attackStage)
        envelope.getNextSample (out);
    ASSERT_EQ (envelope.state, AhrEnvelope::releaseStage);
    const double releaseStart = envelope.value;
    const int releaseSamples = (int) std::lround (40.0 * rate / 1000.0);
    for (int i = 0; i < releaseSamples; ++i)
        envelope.getNextSample (out);
    EXPECT_NEAR (out / releaseStart, 0.368, 1.0e-9);

    // And it goes idle once below 2^-24.
    int guard = 0;
    while (! envelope.isIdle() && guard++ < 10 * (int) rate)
        envelope.getNextSample (out);
    EXPECT_TRUE (envelope.isIdle());
}

INSTANTIATE_TEST_SUITE_P (Rates, AhrEnvelopeTiming, ::testing::Values (44100.0, 48000.0, 96000.0));

TEST (AhrEnvelope, RestartDuringReleaseContinuesFromTheCurrentValue)
{
    Rig rig (48000.0);
    AhrEnvelope envelope (rig.constants);
    envelope.setAttackTime (5.0);
    envelope.setReleaseTime (50.0);
    envelope.start();

    double out = 0.0;
    while (envelope.state != AhrEnvelope::releaseStage)
        envelope.getNextSample (out);
    for (int i = 0; i < 1000; ++i)
        envelope.getNextSample (out);
    const double beforeRestart = out;
    ASSERT_GT (beforeRestart, 0.3);
    ASSERT_LT (beforeRestart, 0.9);

    envelope.start();
    double next = 0.0;
    envelope.getNextSample (next);
    // One attack step from where the release was: no drop toward 0, no jump to the top.
    EXPECT_GE (next * 0.99, beforeRestart * 0.99 - 1.0e-12);
    EXPECT_LT (next, beforeRestart * 1.01010101 + 0.01);
}

TEST (AhrEnvelope, DecayFallsToSustainThenHoldsThere)
{
    Rig rig (48000.0);
    AhrEnvelope envelope (rig.constants);
    envelope.setAttackTime (0.0);
    envelope.setDecayTime (20.0);
    envelope.setReleaseTime (20.0);
    envelope.sustainLevel = 0.5;
    envelope.holdSamples = 480.0;
    envelope.start();

    const auto out = render (envelope, 48000);
    EXPECT_DOUBLE_EQ (out[0], 1.0);
    // Within a few decay times it hands over to hold at exactly the sustain level.
    int firstHeld = -1;
    for (int i = 0; i < (int) out.size(); ++i)
        if (out[(size_t) i] == 0.5)
        {
            firstHeld = i;
            break;
        }
    ASSERT_GT (firstHeld, 0);
    EXPECT_LT (firstHeld, 48 * 100);
    for (int i = firstHeld; i < firstHeld + 480; ++i)
        EXPECT_EQ (out[(size_t) i], 0.5) << i;
    EXPECT_LT (out[(size_t) firstHeld + 482], 0.5);
}

TEST (AhrEnvelope, HeldDecayNeverHandsOverToHoldUntilReleased)
{
    Rig rig (48000.0);
    AhrEnvelope envelope (rig.constants);
    envelope.setAttackTime (0.0);
    envelope.setDecayTime (5.0);
    envelope.setReleaseTime (5.0);
    envelope.sustainLevel = 0.5;
    envelope.holdSamples = 0.0;
    envelope.decayHeld = true;
    envelope.start();

    // Twenty decay times: the value has all but reached the sustain level, and still decays.
    const auto out = render (envelope, 4800);
    EXPECT_EQ (envelope.state, AhrEnvelope::decayStage);
    EXPECT_NEAR (out.back(), 0.5, 1.0e-6);
    EXPECT_GT (out.back(), 0.5);

    // Let go: within 0.01 of the sustain level the decay hands over to hold at once, and with no
    // hold length the release follows in the same step.
    envelope.decayHeld = false;
    double sample = 0.0;
    envelope.getNextSample (sample);
    EXPECT_EQ (envelope.state, AhrEnvelope::releaseStage);
    EXPECT_EQ (sample, 0.5);
    const auto tail = render (envelope, 4800);
    EXPECT_LT (tail.back(), 1.0e-6);
}

TEST (AhrEnvelope, FreeHoldTimesTheHoldFromTheStartInEveryStage)
{
    struct Case
    {
        bool freeHold;
        AhrEnvelope::Stage stageAfter101;
    };
    // A 50 ms attack (2400 samples) and a hold of 100 samples: with the free-hold flag the hold
    // timer runs from the start and cuts the attack short; without it the attack goes on.
    for (const auto& c : { Case { true, AhrEnvelope::releaseStage }, Case { false, AhrEnvelope::attackStage } })
    {
        Rig rig (48000.0);
        AhrEnvelope envelope (rig.constants);
        envelope.setAttackTime (50.0);
        envelope.setReleaseTime (1.0);
        envelope.holdSamples = 100.0;
        envelope.freeHold = c.freeHold;
        envelope.start();

        const auto out = render (envelope, 100);
        EXPECT_EQ (envelope.state, AhrEnvelope::attackStage) << c.freeHold;
        double sample = 0.0;
        envelope.getNextSample (sample);
        EXPECT_EQ (envelope.state, c.stageAfter101) << c.freeHold;
        // Cut short, the envelope never comes near the top.
        EXPECT_LT (*std::max_element (out.begin(), out.end()), 0.2) << c.freeHold;
    }
}

TEST (AhrEnvelope, IdleLeavesTheOutputUntouched)
{
    Rig rig (48000.0);
    AhrEnvelope envelope (rig.constants);
    double out = 0.123;
    envelope.getNextSample (out);
    EXPECT_EQ (out, 0.123);
}

TEST (AhrEnvelope, NegativeOrNonNumericTimesAreImmediateNotRunaway)
{
    const double badTimes[] = { -5.0, std::nan ("") };
    for (const double t : badTimes)
    {
        Rig rig (48000.0);
        AhrEnvelope envelope (rig.constants);
        envelope.setAttackTime (t);
        envelope.setReleaseTime (t);
        envelope.holdSamples = 10.0;
        envelope.start();
        const auto out = render (envelope, 100);
        for (const double v : out)
        {
            ASSERT_TRUE (std::isfinite (v)) << t;
            ASSERT_GE (v, 0.0) << t;
            ASSERT_LE (v, 1.0) << t;
        }
        EXPECT_TRUE (envelope.isIdle()) << t;
        EXPECT_EQ (envelope.attackTimeMs, 0.0) << "stored time kept";
    }
}
TEST (AhrEnvelope, TakenWhereAnotherStandsGoesOnAtItsOwnTimes)
{
    // The taker takes the other's stage, value and counters, and goes on at its own times: each
    // step covers the fraction of what is left that its own time gives, whatever the other's
    // time. An attack covers all but 0.736 of its way in its time, a decay or a release all but
    // 0.368: per sample what is left shrinks by base^(1 / (ms x samples per ms)), and so does the
    // step itself, whatever the aim and the attack's output scale.
    struct Row
    {
        const char* name;
        int32_t stage;
        double giverMs, takerMs, base;
    };
    const Row rows[] = {
        { "attack", AhrEnvelope::attackStage, 40.0, 4.0, 0.736 },
        { "decay", AhrEnvelope::decayStage, 100.0, 10.0, 0.368 },
        { "release", AhrEnvelope::releaseStage, 300.0, 30.0, 0.368 },
    };
    const double rate = 48000.0;
    Rig rig (rate);
    for (const auto& row : rows)
    {
        AhrEnvelope giver (rig.constants), taker (rig.constants);
        for (auto* envelope : { &giver, &taker })
        {
            const double ms = envelope == &giver ? row.giverMs : row.takerMs;
            envelope->setAttackTime (ms);
            envelope->setDecayTime (ms);
            envelope->setReleaseTime (ms);
            envelope->sustainLevel = 0.5;
            envelope->holdSamples = 10.0;
        }
        giver.start();
        double out = 0.0;
        int guard = 0;
        while (giver.state != row.stage && guard++ < 10 * (int) rate)
            giver.getNextSample (out);
        ASSERT_EQ (giver.state, row.stage) << row.name;
        for (int i = 0; i < 5; ++i)
            giver.getNextSample (out);

        taker.takeRunningStateFrom (giver);
        EXPECT_EQ (taker.state, row.stage) << row.name;
        EXPECT_EQ (taker.value, giver.value) << row.name;
        const auto steps = render (taker, 3);
        const double shrink = (steps[2] - steps[1]) / (steps[1] - steps[0]);
        const double expected = std::pow (row.base, 1.0 / (row.takerMs * rate / 1000.0));
        EXPECT_NEAR (shrink, expected, 1.0e-6 * (1.0 - expected)) << row.name << " (the giver's time gives "
                                                                   << std::pow (row.base, 1.0 / (row.giverMs * rate / 1000.0)) << ")";
    }
}
} // namespace
