#include <gtest/gtest.h>

#include "dsp/blocks/LevelMeter.h"
#include "dsp/blocks/MeterScale.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
struct MeterUnderTest
{
    explicit MeterUnderTest (double rate, double topDb = 6.0) : scale (topDb)
    {
        constants.setSampleRate (rate);
    }

    SampleRateConstants constants;
    MeterScale scale;
    LevelMeter meter { constants, scale };
};
} // namespace

TEST (LevelMeter, ReadersSeeOnlyWhatWasPublished)
{
    MeterUnderTest m (48000.0);
    EXPECT_EQ (m.meter.getPublished(), 0.0);
    EXPECT_EQ (m.meter.getLast(), 0.0);
    EXPECT_EQ (m.meter.getHeld(), 0.0);

    m.meter.update (1.0);
    EXPECT_EQ (m.meter.getPublished(), 0.0); // not yet published
    EXPECT_GT (m.meter.getHeld(), 0.0);
    m.meter.publish();
    EXPECT_EQ (m.meter.getPublished(), m.meter.getHeld());
}

TEST (LevelMeter, HoldsThePeakAndLetsItFallSlowly)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        MeterUnderTest m (rate);
        m.meter.update (-1.0); // a negative peak shows as well
        const auto peak = m.meter.getHeld();
        EXPECT_EQ (m.meter.getLast(), m.scale.getPosition (-1.0));
        EXPECT_GT (m.meter.getLast(), 0.75);
        EXPECT_LT (peak, m.meter.getLast());      // decayed once already
        EXPECT_GT (peak, 0.999 * m.meter.getLast()); // but only by one step

        // A quieter value shows as the last position; the held peak only decays.
        m.meter.update (0.1);
        EXPECT_EQ (m.meter.getLast(), m.scale.getPosition (0.1));
        EXPECT_LT (m.meter.getHeld(), peak);
        EXPECT_GT (m.meter.getHeld(), m.meter.getLast());

        // A louder one lifts it again at once.
        m.meter.update (2.0);
        EXPECT_GT (m.meter.getHeld(), peak);
    }
}

TEST (LevelMeter, SilenceLetsTheHeldPeakReachExactZero)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        MeterUnderTest m (rate, 0.0);
        m.meter.update (1.0);
        double previous = m.meter.getHeld();
        int samples = 0;
        while (m.meter.getHeld() > 0.0 && samples < (int) rate * 10)
        {
            m.meter.update (0.0);
            ASSERT_LT (m.meter.getHeld(), previous); // falls on every sample until it snaps
            previous = m.meter.getHeld();
            ++samples;
        }
        EXPECT_EQ (m.meter.getHeld(), 0.0) << rate;
        // Each sample keeps 1 - 0.0001 k44 of the held value: from the top to the scale's floor
        // takes about half a second or more at every rate (27,600 samples at 44.1 kHz), not a
        // handful of samples; a quarter of a second is the bound checked.
        EXPECT_GT (samples, (int) rate / 4) << rate;
        m.meter.update (0.0);
        m.meter.publish();
        EXPECT_EQ (m.meter.getPublished(), 0.0) << rate;
    }
}

// A run of values fed at once gives what feeding them one by one gives, to the bit.
TEST (LevelMeter, ARunEqualsItsValuesOneByOne)
{
    MeterUnderTest one (48000.0), run (48000.0);
    std::vector<double> values;
    for (int i = 0; i < 5000; ++i)
        values.push_back (i % 1000 < 300 ? std::sin (0.05 * i) * std::exp (-0.002 * (i % 1000)) : 0.0);
    values[100] = std::numeric_limits<double>::quiet_NaN();
    values[200] = 1.0e9;
    for (size_t start = 0; start < values.size(); start += 333)
    {
        const int n = (int) std::min<size_t> (333, values.size() - start);
        for (int i = 0; i < n; ++i)
            one.meter.update (values[start + (size_t) i]);
        run.meter.update (values.data() + start, n);
        ASSERT_EQ (run.meter.getHeld(), one.meter.getHeld()) << start;
        ASSERT_EQ (run.meter.getLast(), one.meter.getLast()) << start;
    }
    run.meter.update (values.data(), 0);
    EXPECT_EQ (run.meter.getHeld(), one.meter.getHeld());
}

// A stereo pair fed together (either side possibly a null pointer, read as zeros) and a run of one
// repeated value give what one-by-one updates give, to the bit, held and last alike.
TEST (LevelMeter, PairsAndRepeatedValuesEqualTheirValuesOneByOne)
{
    std::vector<double> left, right;
    for (int i = 0; i < 6000; ++i)
    {
        left.push_back (i % 1500 < 400 ? std::sin (0.05 * i) * std::exp (-0.002 * (i % 1500)) : 0.0);
        right.push_back (i % 900 < 200 ? 0.8 * std::cos (0.031 * i) : 0.0);
    }
    // Then peaks left to fall through the floor to zero part-way through a run, with now and then a
    // value that lifts the held peak again before or after it got there.
    for (int i = 0; i < 80000; ++i)
    {
        left.push_back (i < 50 ? 0.9 : (i > 60000 && i % 997 == 0 ? 0.3 : 0.0));
        right.push_back (i < 30 ? -0.7 : (i % 5000 == 4999 ? 0.2 : 0.0));
    }
    left[300] = std::numeric_limits<double>::quiet_NaN();
    right[40] = -1.0e9;
    enum Feed { both, leftOnly, rightOnly, neither };
    // Runs shorter and longer than the pieces a pair works in, and not multiples of them.
    for (const size_t runLength : { (size_t) 256, (size_t) 1, (size_t) 100, (size_t) 1000 })
    for (const Feed feed : { both, leftOnly, rightOnly, neither })
    {
        MeterUnderTest oneL (48000.0), oneR (44100.0, 0.0), pairL (48000.0), pairR (44100.0, 0.0);
        bool leftReachedZero = feed == rightOnly || feed == neither;
        const double* l = feed == both || feed == leftOnly ? left.data() : nullptr;
        const double* r = feed == both || feed == rightOnly ? right.data() : nullptr;
        for (size_t start = 0; start < left.size(); start += runLength)
        {
            const int n = (int) std::min<size_t> (runLength, left.size() - start);
            for (int i = 0; i < n; ++i)
            {
                oneL.meter.update (l != nullptr ? l[start + (size_t) i] : 0.0);
                oneR.meter.update (r != nullptr ? r[start + (size_t) i] : 0.0);
            }
            LevelMeter::updatePair (pairL.meter, l != nullptr ? l + start : nullptr, pairR.meter, r != nullptr ? r + start : nullptr, n);
            ASSERT_EQ (pairL.meter.getHeld(), oneL.meter.getHeld()) << runLength << " " << feed << " " << start;
            ASSERT_EQ (pairL.meter.getLast(), oneL.meter.getLast()) << runLength << " " << feed << " " << start;
            ASSERT_EQ (pairR.meter.getHeld(), oneR.meter.getHeld()) << runLength << " " << feed << " " << start;
            ASSERT_EQ (pairR.meter.getLast(), oneR.meter.getLast()) << runLength << " " << feed << " " << start;
            leftReachedZero = leftReachedZero || (oneL.meter.getHeld() == 0.0 && start > 6000);
        }
        EXPECT_TRUE (leftReachedZero) << runLength << " " << feed;
    }

    // Repeated values from a loud held peak: a run shorter than the fall, one that reaches the
    // exact zero, and louder values that take over the peak.
    MeterUnderTest one (48000.0), repeated (48000.0);
    const std::pair<double, int> runs[] { { 1.0, 1 }, { 0.0, 100 }, { 0.0, 100000 }, { 0.5, 3 }, { 0.01, 7000 }, { 0.9, 50 }, { 0.0, 2000 } };
    for (const auto& [value, n] : runs)
    {
        for (int i = 0; i < n; ++i)
            one.meter.update (value);
        repeated.meter.updateRepeated (value, n);
        ASSERT_EQ (repeated.meter.getHeld(), one.meter.getHeld()) << value << " x " << n;
        ASSERT_EQ (repeated.meter.getLast(), one.meter.getLast()) << value << " x " << n;
        if (n == 100000)
        {
            EXPECT_EQ (one.meter.getHeld(), 0.0) << "two seconds of silence reach the floor";
        }
    }
}
