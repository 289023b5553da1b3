#include <gtest/gtest.h>

#include "parameters/InterpolatedFloatParameterWrapper.h"

#include <cmath>

namespace
{
// An exponential rate curve, 0.0125 .. 20 with 0.5 at the middle.
struct RateWrapper : public InterpolatedFloatParameterWrapper
{
    float computeValue (float n) const override { return 0.012493766844272614f * std::pow (1600.79833984375f, n); }
    float computeNormalised (float v) const override { return std::log10 (v * 80.03990936279297f) * 0.3120770752429962f; }
};

// A straight line over a given plain range.
struct LineWrapper : public InterpolatedFloatParameterWrapper
{
    LineWrapper (float lowToUse, float highToUse) : low (lowToUse), high (highToUse) {}
    float computeValue (float n) const override { return low + (high - low) * n; }
    float computeNormalised (float v) const override { return (v - low) / (high - low); }
    float low, high;
};

// A curve that falls: the interval search finds nothing, the tables stay at 0.
struct FallingWrapper : public InterpolatedFloatParameterWrapper
{
    float computeValue (float n) const override { return 10.0f - 9.0f * n; }
    float computeNormalised (float v) const override { return (10.0f - v) / 9.0f; }
};
} // namespace

TEST (InterpolatedFloatParameterWrapper, NotReadyUntilBuilt)
{
    RateWrapper w;
    EXPECT_FALSE (w.isReady());
    w.buildTables();
    EXPECT_TRUE (w.isReady());
}

TEST (InterpolatedFloatParameterWrapper, TableSizesFollowTheRange)
{
    struct Case { float low, high; int valueSize, normalisedSize; float normalisedStep, stepTolerance; };
    const Case cases[] = {
        // about 20 units wide: capped at 2048 entries, step 2048 / 19.9875
        { 0.0125f, 20.0f, 1000, 2048, 102.464f, 0.01f },
        // one unit: the step stays just below 1000 and the size is its ceiling
        { 0.0f, 1.0f, 1000, 1000, 999.99994f, 0.0f },
        // two units still fit: ceil (2 x 999.99994)
        { 3.0f, 5.0f, 1000, 2000, 999.99994f, 0.0f },
    };
    for (const auto& c : cases)
    {
        LineWrapper w (c.low, c.high);
        w.buildTables();
        EXPECT_EQ (w.getValueTable().getSize(), c.valueSize);
        EXPECT_EQ (w.getValueTable().getStep(), 999.99994f);
        EXPECT_EQ (w.getNormalisedTable().getSize(), c.normalisedSize) << c.low << ".." << c.high;
        EXPECT_NEAR (w.getNormalisedTable().getStep(), c.normalisedStep, c.stepTolerance) << c.low << ".." << c.high;
        EXPECT_FLOAT_EQ (w.getNormalisedTable().getMinimumX(), c.low);
        EXPECT_FLOAT_EQ (w.getNormalisedTable().getMaximumX(), c.high);
    }
}

TEST (InterpolatedFloatParameterWrapper, ValueTableHoldsItsEndsBeyondTheRange)
{
    RateWrapper w;
    w.buildTables();
    const float atZero = w.computeValue (0.0f);
    const float atOne = w.computeValue (1.0f);
    for (float n : { -5.0f, -0.001f, 0.0f })
        EXPECT_EQ (w.lookupValue (n), atZero) << n;
    for (float n : { 1.0f, 1.001f, 7.0f })
        EXPECT_EQ (w.lookupValue (n), atOne) << n;
    EXPECT_EQ (w.lookupValue (std::nanf ("")), atZero) << "a NaN lands on the low end";
}

TEST (InterpolatedFloatParameterWrapper, ValueTableFollowsTheExactCurve)
{
    RateWrapper w;
    w.buildTables();
    // Between samples: linear reading of a table of 1000 entries of a curve with
    // f'' = ln (1600.8)^2 f gives a relative error below h^2 / 8 x 54.4 = 7e-6.
    for (float n = 0.0003f; n < 1.0f; n += 0.0137f)
    {
        const float exact = w.computeValue (n);
        EXPECT_NEAR (w.lookupValue (n), exact, exact * 2e-5f) << n;
    }
}

TEST (InterpolatedFloatParameterWrapper, NormalisedTableInvertsTheCurve)
{
    RateWrapper w;
    w.buildTables();
    EXPECT_EQ (w.lookupNormalised (0.001f), w.computeNormalised (w.computeValue (0.0f)));
    EXPECT_EQ (w.lookupNormalised (100.0f), w.computeNormalised (w.computeValue (1.0f)));
    EXPECT_NEAR (w.lookupNormalised (0.5f), 0.5f, 1e-4f);
    // Above 1 Hz the logarithm bends gently (|f''| <= 0.14): linear reading over 2048 entries
    // stays within 2e-6; 1e-4 leaves room for the single-precision sampling.
    for (float v = 1.0f; v < 20.0f; v += 0.37f)
        EXPECT_NEAR (w.lookupNormalised (v), w.computeNormalised (v), 1e-4f) << v;
    // Round trip where the inverse table is fine enough (above about 1 Hz); near 0.0125 Hz a
    // table step of 0.01 Hz is coarse against the logarithm's bend.
    for (float n = 0.6f; n < 0.95f; n += 0.05f)
        EXPECT_NEAR (w.lookupNormalised (w.lookupValue (n)), n, 2e-4f) << n;
}

TEST (InterpolatedFloatParameterWrapper, ReadingJustBelowTheTopStaysInsideTheTable)
{
    // Walk down from the top of a capped table: where rounding lands the index one past the
    // last entry, the lookup must read the last entry and give the curve's top value.
    int onePastFound = 0;
    // Ranges found to round onto the entry one past the table, and the 20 Hz rate range.
    for (float high : { 6.8361001f, 7.04160023f, 7.20599985f, 20.0f })
    {
        LineWrapper w (0.0125f, high);
        w.buildTables();
        const auto& table = w.getNormalisedTable();
        float x = std::nextafter (table.getMaximumX(), 0.0f);
        for (int step = 0; step < 2000; ++step, x = std::nextafter (x, 0.0f))
        {
            const float u = (x - table.getMinimumX()) * table.getStep();
            if (int (std::floor (u)) >= table.getSize())
                ++onePastFound;
            // The last entry sits one table step below the top: the line's position there.
            EXPECT_NEAR (table.lookup (x), 1.0f, 1.5f / float (table.getSize())) << high << " " << x;
        }
    }
    EXPECT_GT (onePastFound, 0) << "the rounding case must actually occur for this test to mean anything";
}

TEST (InterpolatedFloatParameterWrapper, FallingCurveGivesFiniteReadings)
{
    FallingWrapper w;
    w.buildTables();
    for (float n : { -1.0f, 0.0f, 0.3f, 0.7f, 1.0f, 2.0f })
        EXPECT_TRUE (std::isfinite (w.lookupValue (n))) << n;
    EXPECT_EQ (w.lookupValue (-1.0f), 10.0f);
}

TEST (InterpolatedFloatParameterWrapper, TheTopIntervalFollowsTheCurveToo)
{
    // Between the last two sample points the Hermite step leans on the end slope, taken from
    // those two points. Over about 20 Hz the table entries lie 0.01 Hz apart on a curve that
    // bends by 3.4e-4 per Hz squared: linear reading errs by under 1e-8 and float steps near 1
    // are 6e-8, so 1e-6 is tight; a flat end slope would be off by up to 1.7e-5 here.
    // The first half of the interval is read: its second half reaches past the last table entry
    // (one table step below the top), where the lookup holds that entry.
    RateWrapper w;
    w.buildTables();
    // The inverse table samples the plain range evenly: its last two points.
    const float bottom = w.computeValue (0.0f);
    const float top = w.computeValue (1.0f);
    const float below = 998.0f * 0.001001001f * (top - bottom) + bottom;
    for (int k = 1; k < 5; ++k)
    {
        const float v = below + (top - below) * float (k) * 0.1f;
        EXPECT_NEAR (w.lookupNormalised (v), w.computeNormalised (v), 1e-6f) << v;
    }
}
