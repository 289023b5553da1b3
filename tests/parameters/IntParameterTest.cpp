/*
 * Exercises IntParameter's clamping and rounding through each setter, its getters reading one
 * stored integer, a single-value range, copying with change notification, and normalisation over
 * the whole int range. Table-driven tests build a fresh parameter per case, so no state carries
 * from one case to the next, and failure messages stream the case inputs.
 */
#include <gtest/gtest.h>

#include "parameters/IntParameter.h"
#include "RecordingListener.h"
#include "SetterCase.h"

#include <limits>

TEST (IntParameter, ConstructionClampsTheInitialValue)
{
    struct Case { int minimum, maximum, initial, expected; };
    // Each row is minimum, maximum, initial and expected. An initial value outside the range lands
    // on the nearer end: -3 in 0..10 gives 0, and 0 in -5..-1 gives -1 because the whole range is
    // negative.
    const Case cases[] = { { 0, 10, 5, 5 }, { 0, 10, -3, 0 }, { 0, 10, 11, 10 }, { -5, -1, 0, -1 } };
    for (const auto& c : cases)
        EXPECT_EQ (IntParameter (1, "P", c.minimum, c.maximum, c.initial).getIntValue(), c.expected) << c.initial;
}

TEST (IntParameter, SettersClampAndRound)
{
    using namespace SetterCase;
    struct Case { Setter setter; float number; const char* text; int expected; };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Over 0..10 a normalised n maps to n x 10 steps, so 0.249 gives 2.49 and rounds to 2.
    // Out-of-range input settles on an end and NaN settles on the minimum. Text is read by its
    // leading integer, so '7.9' gives 7, '  4abc' gives 4, and an overlong number clamps to 10.
    const Case cases[] = {
        { normalised, 0.25f, "", 3 },   // 2.5 steps round half up
        { normalised, 0.249f, "", 2 },
        { normalised, -1.0f, "", 0 },
        { normalised, 7.0f, "", 10 },
        { normalised, nan, "", 0 },
        { normalised, 1.0f, "", 10 },
        { plain, -0.9f, "", 0 },        // truncated toward zero
        { plain, 7.9f, "", 7 },
        { plain, 1e30f, "", 10 },
        { plain, -1e30f, "", 0 },
        { plain, nan, "", 0 },
        { integer, 11, "", 10 },
        { integer, -1, "", 0 },
        { text, 0, "7.9", 7 },
        { text, 0, "x", 0 },
        { text, 0, "  4abc", 4 },
        { text, 0, "+6", 6 },
        { text, 0, "-6", 0 },
        { text, 0, "99999999999999", 10 },
        { boolean, 1, "", 10 },
        { boolean, 0, "", 0 },
    };
    for (const auto& c : cases)
    {
        // Every case starts from 5, and no row expects 5, so a setter that did nothing would fail
        // every row.
        IntParameter p (1, "P", 0, 10, 5);
        SetterCase::apply (p, c.setter, c.number, c.text);
        EXPECT_EQ (p.getIntValue(), c.expected) << "setter " << c.setter << " number " << c.number << " text '" << c.text << "'";
    }
}

TEST (IntParameter, GettersReadTheSameValue)
{
    // The range -4..12 spans 16, and 0 sits 4 steps above the minimum, so its normalised value is
    // 4 / 16 = 0.25.
    IntParameter p (1, "P", -4, 12, 0);
    EXPECT_EQ (p.getValue(), 0.0f);
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), 0.25f);
    EXPECT_TRUE (p.getBoolValue()) << "any value but the minimum reads as true";
    EXPECT_EQ (p.getText(), "0");
    // The var carries an int, not a float.
    EXPECT_TRUE (p.getValueAsVar().isInt());
    EXPECT_EQ (int (p.getValueAsVar()), 0);

    p.setIntValue (-4, false);
    EXPECT_FALSE (p.getBoolValue());
    EXPECT_EQ (p.getNormalisedValue(), 0.0f);
    EXPECT_EQ (p.getText(), "-4");
}

TEST (IntParameter, SingleValueRangeHasNormalisedZero)
{
    // A range of one value would divide by zero; it is read as position 0.
    IntParameter p (1, "P", 3, 3, 3);
    EXPECT_EQ (p.getNormalisedValue(), 0.0f);
    // With only one value in the range, any normalised input collapses onto 3.
    p.setNormalisedValue (1.0f, true);
    EXPECT_EQ (p.getIntValue(), 3);
}

TEST (IntParameter, CopyValueTakesTheSourceIntegerClamped)
{
    IntParameter source (1, "S", 0, 100, 42);
    IntParameter target (2, "T", 0, 10, 0);
    RecordingListener l;
    target.addSyncListener (&l);
    // The source's 42 is beyond the target's 0..10, so the copy clamps to 10 and notifies once.
    // The second copy produces the same 10.
    target.copyValueFrom (source, true);
    EXPECT_EQ (target.getIntValue(), 10);
    EXPECT_EQ (l.changes, 1);
    target.copyValueFrom (source, true);
    EXPECT_EQ (l.changes, 1) << "an unchanged value notifies nobody";
}

TEST (IntParameter, ExtremeRangeNormalisesWithoutOverflow)
{
    // The span max - min is 2^32 - 1, which does not fit in an int, so 0.5 and the exact end
    // values come out only if the span is formed without int overflow. Here 0 sits 2^31 steps
    // above the minimum.
    IntParameter p (1, "P", std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0);
    EXPECT_NEAR (p.getNormalisedValue(), 0.5f, 1e-6f);
    p.setNormalisedValue (1.0f, false);
    EXPECT_EQ (p.getIntValue(), std::numeric_limits<int>::max());
    p.setNormalisedValue (0.0f, false);
    EXPECT_EQ (p.getIntValue(), std::numeric_limits<int>::min());
}
