#include <gtest/gtest.h>

#include "dsp/effects/Lfo.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double twoPi = 2.0 * pi;

struct LfoFixture
{
    explicit LfoFixture (double rate)
    {
        constants.setSampleRate (rate);
        lfo.reset();
    }

    double next()
    {
        double v = 0.0;
        lfo.getNextSample (v);
        return v;
    }

    SampleRateConstants constants;
    Lfo lfo { constants };
};

// Phases compare on the circle: 2 pi and 0 are the same place.
double circularDistance (double a, double b)
{
    const auto d = std::fmod (std::abs (a - b), twoPi);
    return std::min (d, twoPi - d);
}
} // namespace

TEST (Lfo, HostPositionLocksThePhaseToTheBeatGrid)
{
    struct Case
    {
        double positionQuarters;
        int division, modifier;
        double expectedPhase;
    };
    // division 10 is "1/16" (4 cycles per quarter note); modifier 1 dotted (x 2/3), 2 triplet (x 1.5).
    const Case cases[] = {
        { 0.0, 10, 0, 0.0 },
        { 0.25, 10, 0, 0.0 },
        { 0.125, 10, 0, pi },
        { 0.0625, 10, 0, 0.5 * pi },
        { -0.125, 10, 0, pi },          // floor, not truncation: still inside 0 .. 2 pi
        { -0.0625, 10, 0, 1.5 * pi },
        { 3.0 + 0.5, 8, 0, pi },        // "1/4": one cycle per quarter note
        { 0.375, 10, 1, 0.0 },          // 8/3 cycles per quarter: a whole cycle at 3/8
        { 0.25, 10, 2, pi },            // 6 cycles per quarter: one and a half cycles
        { 1.0e6 + 0.125, 10, 0, pi },   // far into a song
    };
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto& c : cases)
        {
            LfoFixture f (rate);
            f.lfo.setSyncDuration (c.division);
            f.lfo.setSyncModifier (c.modifier, true);
            f.lfo.syncToHostPosition (c.positionQuarters);
            const auto phase = f.lfo.getPhase();
            EXPECT_GE (phase, 0.0);
            EXPECT_LT (phase, twoPi);
            // 1e-6 rad: the position times the sync rate loses a few bits far into a song.
            EXPECT_NEAR (circularDistance (phase, c.expectedPhase), 0.0, 1e-6)
                << "rate " << rate << " position " << c.positionQuarters;
        }
}

TEST (Lfo, FreeRunningIgnoresTheHostPosition)
{
    LfoFixture f (48000.0);
    f.lfo.setFreeRate (3.0);
    for (int i = 0; i < 100; ++i)
        f.next();
    const auto before = f.lfo.getPhase();
    f.lfo.syncToHostPosition (0.125);
    EXPECT_EQ (f.lfo.getPhase(), before);
}

TEST (Lfo, SyncedRateFollowsTheHostTempoWithinABlock)
{
    // Between two locks the oscillator runs on its own; at the host's tempo the second lock must
    // find it exactly where it already is, at any rate and tempo.
    struct Case
    {
        double rate, bpm;
        int division;
    };
    const Case cases[] = { { 44100.0, 90.0, 10 }, { 48000.0, 174.0, 9 }, { 96000.0, 60.0, 11 },
                           { 48000.0, 120.0, 10 } };
    for (const auto& c : cases)
    {
        LfoFixture f (c.rate);
        f.lfo.setSyncDuration (c.division);
        f.lfo.setSyncModifier (0, true);
        f.lfo.setTempo (c.bpm);
        EXPECT_DOUBLE_EQ (f.lfo.getEffectiveRate(), Lfo::stepsPerQuarterForDivision (c.division) * c.bpm / 60.0);

        const double start = 17.03;
        const int block = 480;
        f.lfo.syncToHostPosition (start);
        for (int i = 0; i < block; ++i)
            f.next();
        const auto freeRunPhase = f.lfo.getPhase();

        const double nextPosition = start + block / c.rate * c.bpm / 60.0;
        f.lfo.syncToHostPosition (nextPosition);
        // 1e-9 rad: 480 additions of the increment against one multiplication.
        EXPECT_NEAR (circularDistance (freeRunPhase, f.lfo.getPhase()), 0.0, 1e-9)
            << "rate " << c.rate << " bpm " << c.bpm;
    }
}

TEST (Lfo, TempoSetterRejectsNonsense)
{
    LfoFixture f (48000.0);
    f.lfo.setSyncModifier (0, true);
    f.lfo.setTempo (140.0);
    for (const double bad : { 0.0, -10.0, std::numeric_limits<double>::quiet_NaN(),
                              std::numeric_limits<double>::infinity() })
    {
        f.lfo.setTempo (bad);
        EXPECT_EQ (f.lfo.getTempo(), 140.0);
    }
    EXPECT_DOUBLE_EQ (f.lfo.getEffectiveRate(), 4.0 * 140.0 / 60.0);
}

TEST (Lfo, ShapesAtTheFourQuarterPhases)
{
    // At 44.1 kHz the smoothing coefficient of amount 1 is exactly 1, so the output is the bare
    // waveform; a free rate of a quarter of the sample rate reads phases 0, pi/2, pi, 3 pi/2.
    struct Case
    {
        Lfo::Shape shape;
        double values[4];
    };
    const double r = std::sqrt (0.5);
    const Case cases[] = {
        { Lfo::Triangle, { -1.0, 0.0, 1.0, 0.0 } },
        { Lfo::Sine, { -r, r, r, -r } },
        { Lfo::Square, { 1.0, 1.0, -1.0, -1.0 } },
        { Lfo::RampDown, { 1.0, 0.5, 0.0, -0.5 } },
        { Lfo::HyperTriangle, { -1.0, 0.5, 1.0, 0.5 } },
    };
    for (const auto& c : cases)
    {
        LfoFixture f (44100.0);
        f.lfo.setShape (c.shape);
        f.lfo.setFreeRate (44100.0 / 4.0);
        f.lfo.reset();
        for (int cycle = 0; cycle < 3; ++cycle)
            for (int q = 0; q < 4; ++q)
                EXPECT_NEAR (f.next(), c.values[q], 1e-6) << "shape " << c.shape << " quarter " << q; // float rounding
    }
}

TEST (Lfo, SampleAndHoldChangesOncePerCycle)
{
    LfoFixture f (44100.0);
    f.lfo.setShape (Lfo::SampleAndHold);
    f.lfo.setFreeRate (441.0); // 100 samples per cycle
    f.lfo.reset();
    std::vector<double> out (1000);
    for (auto& v : out)
        v = f.next();
    int changes = 0;
    for (size_t i = 1; i < out.size(); ++i)
        if (out[i] != out[i - 1])
        {
            ++changes;
            // The hundredth increment lands within rounding of 2 pi, on either side of it.
            EXPECT_LE (i % 100, 1u) << "changed mid-cycle at " << i;
        }
    EXPECT_EQ (changes, 9);
    for (const auto v : out)
    {
        EXPECT_GE (v, -1.0);
        EXPECT_LE (v, 1.0);
    }
}

TEST (Lfo, ZeroRateHoldsThePhaseAndTheOutputSettles)
{
    LfoFixture f (48000.0);
    f.lfo.setShape (Lfo::Sine);
    f.lfo.setOutputSmoothing (0.01);
    f.lfo.setFreeRate (0.0);
    f.lfo.reset();
    double v = 0.0;
    for (int i = 0; i < 48000; ++i)
        v = f.next();
    EXPECT_EQ (f.lfo.getPhase(), 0.0);
    EXPECT_NEAR (v, -std::sqrt (0.5), 1e-6); // sin(-pi/4), reached after 48000 smoothing steps
}

TEST (Lfo, PhaseOffsetOfPiRunsInAntiPhaseAndGlidesIn)
{
    LfoFixture a (48000.0), b (48000.0);
    for (auto* f : { &a, &b })
    {
        f->lfo.setFreeRate (5.0);
        f->lfo.setOutputSmoothing (1.0 / f->constants.onePoleScale); // bare waveform
    }
    b.lfo.setTargetPhaseOffset (pi);
    a.lfo.reset();
    b.lfo.reset();
    for (int i = 0; i < 20000; ++i)
        EXPECT_NEAR (a.next(), -b.next(), 1e-6) << i; // triangle is odd about a half cycle

    // An offset set while running does not jump: the first sample covers smoothingStep of it.
    LfoFixture c (48000.0);
    c.lfo.setOutputSmoothing (1.0 / c.constants.onePoleScale);
    c.lfo.reset();
    EXPECT_NEAR (c.next(), -1.0, 1e-6);
    c.lfo.setTargetPhaseOffset (pi);
    EXPECT_NEAR (c.next(), -1.0, 1e-6); // the offset moves after the read
    const auto second = c.next();
    EXPECT_NEAR (second, -1.0 + 2.0 * c.constants.smoothingStep, 1e-6);
    double v = 0.0;
    for (int i = 0; i < 20000; ++i)
        v = c.next();
    EXPECT_NEAR (v, 1.0, 1e-6);
}

TEST (Lfo, ASettledPhaseOffsetIsInPlaceAtOnceWhileThePhaseRunsOn)
{
    // One oscillator had the offset from its reset; the other takes it after a second of running,
    // all at once, as its owner does when it comes back from a silence: from there on they are
    // the same oscillator.
    LfoFixture allAlong (48000.0), settled (48000.0);
    for (auto* f : { &allAlong, &settled })
    {
        f->lfo.setFreeRate (5.0);
        f->lfo.setOutputSmoothing (1.0 / f->constants.onePoleScale); // bare waveform
    }
    allAlong.lfo.setTargetPhaseOffset (0.5 * pi);
    allAlong.lfo.reset();
    settled.lfo.reset();
    for (int i = 0; i < 48000; ++i)
    {
        allAlong.next();
        settled.next();
    }
    settled.lfo.setTargetPhaseOffset (0.5 * pi);
    settled.lfo.settleSmoothedValues();
    EXPECT_EQ (settled.lfo.getPhase(), allAlong.lfo.getPhase());
    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ (settled.next(), allAlong.next()) << i;
}

TEST (Lfo, ASettleTakesTheSmoothedOutputOntoTheWaveformWhereThePhaseRunsOn)
{
    // Smoothed as the Chorus smooths it, each shape: one oscillator had the offset from its reset,
    // another takes it after a second of running; both settle, as their owners do when they stood
    // still. From there on they are the same oscillator, and the first sample is the waveform at
    // that phase (an oscillator without smoothing beside them), not a glide onto it.
    for (const int shape : { Lfo::Triangle, Lfo::Sine, Lfo::Square, Lfo::RampDown, Lfo::SampleAndHold, Lfo::HyperTriangle })
    {
        LfoFixture allAlong (48000.0), settled (48000.0), bare (48000.0);
        for (auto* f : { &allAlong, &settled, &bare })
        {
            f->lfo.setShape (shape);
            f->lfo.setFreeRate (5.0);
            f->lfo.setOutputSmoothing (f == &bare ? 1.0 / f->constants.onePoleScale : 0.01);
        }
        allAlong.lfo.setTargetPhaseOffset (0.5 * pi);
        bare.lfo.setTargetPhaseOffset (0.5 * pi);
        for (auto* f : { &allAlong, &settled, &bare })
            f->lfo.reset();
        // Past the sample-and-hold's first draws, mid-cycle.
        for (int i = 0; i < 48000 + 1234; ++i)
            for (auto* f : { &allAlong, &settled, &bare })
                f->next();
        settled.lfo.setTargetPhaseOffset (0.5 * pi);
        allAlong.lfo.settleSmoothedValues();
        settled.lfo.settleSmoothedValues();
        EXPECT_EQ (settled.lfo.getPhase(), allAlong.lfo.getPhase()) << shape;

        double fromWaveform = 0.0, fromAllAlong = 0.0;
        for (int i = 0; i < 4800; ++i)
        {
            const double a = allAlong.next(), s = settled.next(), b = bare.next();
            if (i == 0)
                fromWaveform = std::abs (a - b);
            fromAllAlong = std::max (fromAllAlong, std::abs (s - a));
        }
        EXPECT_LE (fromWaveform, 1.0e-6) << shape;
        EXPECT_EQ (fromAllAlong, 0.0) << shape;
    }
}

TEST (Lfo, SameDivisionStillRecomputesTheIncrement)
{
    LfoFixture f (44100.0);
    f.lfo.setSyncModifier (0, true);
    f.constants.setSampleRate (96000.0);
    f.lfo.setSyncDuration (10);
    EXPECT_DOUBLE_EQ (f.lfo.getPhaseIncrement(), 8.0 / 96000.0 * twoPi);
}

TEST (Lfo, ExtremeSettingsStayFiniteAndBounded)
{
    for (const int shape : { 0, 2, 3, 5, 8, 9, 42 })
    {
        LfoFixture f (48000.0);
        f.lfo.setShape (shape);
        f.lfo.setOutputSmoothing (0.02);
        f.lfo.setFreeRate (1.0e9);
        f.lfo.setTargetPhaseOffset (1.0e12);
        f.lfo.setTargetPhaseOffset (std::numeric_limits<double>::quiet_NaN());
        f.lfo.setFreeRate (std::numeric_limits<double>::infinity());
        f.lfo.reset();
        for (int i = 0; i < 10000; ++i)
        {
            const auto v = f.next();
            ASSERT_TRUE (std::isfinite (v));
            ASSERT_LE (std::abs (v), 1.0);
            ASSERT_GE (f.lfo.getPhase(), 0.0);
            ASSERT_LT (f.lfo.getPhase(), twoPi + 1.0e9 * twoPi / 48000.0);
        }
        f.lfo.setSyncModifier (0, true);
        f.lfo.syncToHostPosition (std::numeric_limits<double>::quiet_NaN());
        f.lfo.syncToHostPosition (1.0e300);
        f.lfo.syncToHostPosition (-std::numeric_limits<double>::infinity());
        EXPECT_TRUE (std::isfinite (f.lfo.getPhase()));
        EXPECT_TRUE (std::isfinite (f.next()));
    }
}
