/*
 * Tests ParameterSmoother, a bank of values in which each value moves toward its target by a fixed
 * fraction of the remaining distance per step. The tests cover the zero start, a rising approach
 * with no overshoot, and how the per-step coefficient depends on the rate. They also cover
 * snapping with takeTarget and takeAllTargets, and calling prepare once the constants have a rate.
 * Finally, skipped steps on a settled bank must leave every value bit-equal to the plain
 * step-by-step glide.
 */
#include "dsp/blocks/ParameterSmoother.h"
#include "support/ExtremeInputAssertions.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

namespace
{
TEST (ParameterSmoother, StartsAtZeroAndGlidesMonotonicallyWithoutOvershoot)
{
    SampleRateConstants constants;
    constants.setSampleRate (44100.0);
    // The bank holds 3 values indexed 0 to 2, and each reads 0 before any target is set.
    ParameterSmoother smoother (constants, 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (smoother.getCurrent (i), 0.0);

    smoother.setTarget (1, 1.0);
    double previous = 0.0;
    int samplesTo90 = -1;
    for (int n = 1; n <= 5000; ++n)
    {
        // advance moves only value 1 and returns its new value. ASSERT_GT requires every step to
        // rise strictly, even close to the target.
        const double v = smoother.advance (1);
        ASSERT_GT (v, previous);
        ASSERT_LE (v, 1.0);
        if (samplesTo90 < 0 && v >= 0.9)
            samplesTo90 = n;
        previous = v;
    }
    // 0.002 per sample at 44.1 kHz: 90 % after ln(0.1) / ln(0.998) = 1150 samples (26 ms).
    EXPECT_NEAR (samplesTo90, 1151, 2);
    EXPECT_EQ (smoother.getCurrent (0), 0.0);
    EXPECT_EQ (smoother.getCurrent (2), 0.0);
}

TEST (ParameterSmoother, AdvanceAllMovesEveryValueAlike)
{
    SampleRateConstants constants;
    constants.setSampleRate (48000.0);
    ParameterSmoother all (constants, 4), single (constants, 4);
    for (int i = 0; i < 4; ++i)
    {
        // The targets are -3, -1, 1 and 3, so some values fall and others rise in the same run.
        all.setTarget (i, i * 2.0 - 3.0);
        single.setTarget (i, i * 2.0 - 3.0);
    }
    for (int n = 0; n < 777; ++n)
    {
        all.advanceAll();
        for (int i = 0; i < 4; ++i)
            single.advance (i);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (all.getCurrent (i), single.getCurrent (i));
}

TEST (ParameterSmoother, TakingTheTargetJumps)
{
    SampleRateConstants constants;
    constants.setSampleRate (48000.0);
    ParameterSmoother smoother (constants, 2);
    smoother.setTarget (0, 0.25);
    smoother.setTarget (1, -4.0);
    // takeTarget snaps only value 0. Value 1 keeps 0 until takeAllTargets snaps the rest.
    smoother.takeTarget (0);
    EXPECT_EQ (smoother.getCurrent (0), 0.25);
    EXPECT_EQ (smoother.getCurrent (1), 0.0);
    smoother.takeAllTargets();
    EXPECT_EQ (smoother.getCurrent (1), -4.0);
}

TEST (ParameterSmoother, SmoothingSlowsWithRateAsBothFactorsShrink)
{
    // The per-sample coefficient is the one-pole scale times the 0.002 smoothing step, both of
    // which shrink with the rate, so the glide per second slows at higher rates.
    struct Case
    {
        double rate;
        double coefficient;
    };
    const Case cases[] = { { 44100.0, 0.002 }, { 48000.0, 0.9187538287 * 0.9420657262 * 0.002 },
                           { 88200.0, 0.5000128226 * 0.5857864376 * 0.002 } };
    for (const auto& testCase : cases)
    {
        SampleRateConstants constants;
        constants.setSampleRate (testCase.rate);
        ParameterSmoother smoother (constants, 1);
        smoother.setTarget (0, 1.0);
        // Starting from 0 toward 1, one step moves by exactly the coefficient: 0 + (1 - 0) x k =
        // k. The current value therefore reads the coefficient directly.
        smoother.advance (0);
        // Single-precision factors: 1e-7 relative.
        EXPECT_NEAR (smoother.getCurrent (0), testCase.coefficient, testCase.coefficient * 1.0e-6) << testCase.rate;
    }
}

TEST (ParameterSmoother, BuiltBeforeTheRateItMovesOncePrepared)
{
    SampleRateConstants constants;
    // The constants have no rate yet, so a step leaves the value at 0. After the rate is set,
    // prepare must be called before steps move the value.
    ParameterSmoother smoother (constants, 1);
    smoother.setTarget (0, 1.0);
    smoother.advance (0);
    EXPECT_EQ (smoother.getCurrent (0), 0.0);

    constants.setSampleRate (48000.0);
    smoother.prepare();
    smoother.advance (0);
    EXPECT_GT (smoother.getCurrent (0), 0.0);
}
TEST (ParameterSmoother, ReprepareAtTheSameRateKeepsTheGlide)
{
    SampleRateConstants constants;
    constants.setSampleRate (48000.0);
    ParameterSmoother once (constants, 1), twice (constants, 1);
    once.setTarget (0, 1.0);
    twice.setTarget (0, 1.0);
    for (int n = 0; n < 300; ++n)
    {
        once.advance (0);
        twice.advance (0);
    }
    EXPECT_FALSE (constants.setSampleRate (48000.0));
    // prepare at an unchanged rate must keep the 300 steps already taken, so both smoothers go on
    // returning identical values.
    twice.prepare();
    for (int n = 0; n < 300; ++n)
        EXPECT_EQ (once.advance (0), twice.advance (0));
}

TEST (ParameterSmoother, ExtremeTargetsNeverPoisonTheValue)
{
    SampleRateConstants constants;
    constants.setSampleRate (48000.0);
    ParameterSmoother smoother (constants, 1);
    const auto report = TestSupport::runExtremeInputCheckPerSample ([&smoother] (float x) {
        // A new extreme target is set before every single step, and the current value must stay
        // finite through the whole report.
        smoother.setTarget (0, x);
        return smoother.advance (0);
    });
    EXPECT_TRUE (TestSupport::staysFinite (report));
}
} // namespace

// Once settled, steps are skipped; every value still equals the plain glide step by step, also
// across new targets, a snap and steps taken several at a time.
TEST (ParameterSmoother, SkippedStepsOfASettledBankChangeNoValue)
{
    SampleRateConstants constants;
    constants.setSampleRate (48000.0);
    ParameterSmoother smoother (constants, 3);
    std::array<double, 3> current {}, targets {};
    // The model applies the same update with the smoother's own coefficient. Since ASSERT_EQ
    // demands bit-equal values, any step the smoother skips must be one that would have changed
    // nothing.
    const double k = smoother.getSmoothingCoefficient();
    const auto plainStep = [&] {
        for (size_t i = 0; i < 3; ++i)
            current[i] -= (current[i] - targets[i]) * k;
    };
    const auto setTarget = [&] (int i, double v) {
        smoother.setTarget (i, v);
        targets[(size_t) i] = v;
    };

    bool settledOnce = false;
    for (int turn = 0; turn < 150000; ++turn)
    {
        // Targets change at turns 200, 40000 and 80000, which leaves long runs between changes in
        // which the bank can settle.
        if (turn == 200)
            setTarget (0, 0.75);
        if (turn == 40000)
            setTarget (2, -3.0e-7);
        if (turn == 80000)
        {
            // takeTarget sets value 1 to 12000 at once, so the model copies the target directly
            // instead of gliding toward it.
            setTarget (1, 12000.0);
            smoother.takeTarget (1);
            current[1] = targets[1];
        }
        // On every seventh turn five steps are taken in one advanceAll call and compared against
        // five plain steps. For example, turns 3, 10 and 17 each take 5 steps.
        const int steps = turn % 7 == 3 ? 5 : 1;
        if (steps == 1)
            smoother.advanceAll();
        else
            smoother.advanceAll (steps);
        for (int s = 0; s < steps; ++s)
            plainStep();
        // This records whether the bank was ever settled, so the run shows that the skipping path
        // was reached at least once.
        settledOnce = settledOnce || smoother.isSettled();
        for (int i = 0; i < 3; ++i)
            ASSERT_EQ (smoother.getCurrent (i), current[(size_t) i]) << "value " << i << " at turn " << turn;
    }
    EXPECT_TRUE (settledOnce);
    EXPECT_TRUE (smoother.isSettled());
    // A new target must end the settled state immediately, before any further step is taken.
    smoother.setTarget (0, 0.5);
    EXPECT_FALSE (smoother.isSettled());
}
