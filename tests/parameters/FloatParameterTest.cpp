/*
 * Tests the linear float parameter. Construction orders the bounds and clamps the default, and
 * every setter clamps and stores a normalised position beside the value. A value that does not
 * change neither rewrites the position nor notifies anyone. Text round-trips to six significant
 * digits, and degenerate ranges or overshooting curves from derived kinds never leave a NaN or
 * out-of-range position. SetterCase drives each setter from one table, and RecordingListener
 * counts the notifications.
 */
#include <gtest/gtest.h>

#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "RecordingListener.h"
#include "SetterCase.h"

#include <cmath>
#include <limits>

namespace
{
// This is passed to the constructor and setters. The expectations show that NaN becomes the range
// minimum with position 0.
const float notANumber = std::numeric_limits<float>::quiet_NaN();
}

TEST (FloatParameter, ConstructionOrdersTheBoundsAndClampsTheDefault)
{
    // a and b are given in either order; the minimum and maximum come out sorted.
    struct Case { float a, b, initial, value, normalised; };
    const Case cases[] = {
        { -48, 0, -24, -24, 0.5f },
        { 0, -48, -12, -12, 0.75f },
        { 0, 10, 20, 10, 1.0f },
        { 0, 10, -1, 0, 0.0f },
        { 0, 10, notANumber, 0, 0.0f },
        { 5, 5, 5, 5, 0.0f }, // a one-value range has position 0, not NaN
    };
    for (const auto& c : cases)
    {
        FloatParameter p (1, "F", c.a, c.b, c.initial);
        EXPECT_EQ (p.getMinimum(), std::min (c.a, c.b));
        EXPECT_EQ (p.getMaximum(), std::max (c.a, c.b));
        EXPECT_FLOAT_EQ (p.getValue(), c.value) << c.a << ".." << c.b << " @ " << c.initial;
        EXPECT_FLOAT_EQ (p.getNormalisedValue(), c.normalised) << c.a << ".." << c.b << " @ " << c.initial;
    }
}

TEST (FloatParameter, SettersClampAndKeepTheNormalisedValueBeside)
{
    using namespace SetterCase;
    struct Case { Setter setter; float number; const char* text; float value, position; };
    // The range is -48..0. For example, normalised 0.25 gives -48 + 0.25 × 48 = -36, and integer
    // -6 gives (-6 + 48) / 48 = 0.875. Text "-12.5" gives 35.5 / 48 = 0.7395833. Text "x" ends at
    // 0, the maximum, and boolean values pick the ends.
    const Case cases[] = {
        { plain, 5, "", 0, 1 },
        { plain, -100, "", -48, 0 },
        { plain, -12, "", -12, 0.75f },
        { plain, notANumber, "", -48, 0 },
        { normalised, 0.25f, "", -36, 0.25f },
        { normalised, 2, "", 0, 1 },
        { normalised, notANumber, "", -48, 0 },
        { integer, -6, "", -6, 0.875f },
        { integer, 1000, "", 0, 1 },
        { text, 0, "-12.5", -12.5f, 0.7395833f },
        { text, 0, "x", 0, 1 },
        { text, 0, "-1e9", -48, 0 },
        { boolean, 1, "", 0, 1 },
        { boolean, 0, "", -48, 0 },
    };
    for (const auto& c : cases)
    {
        // Each case starts from the midpoint -24, so a move in either direction is a real change.
        FloatParameter p (1, "F", -48.0f, 0.0f, -24.0f);
        SetterCase::apply (p, c.setter, c.number, c.text);
        EXPECT_FLOAT_EQ (p.getValue(), c.value) << "setter " << c.setter << " " << c.number << " '" << c.text << "'";
        EXPECT_FLOAT_EQ (p.getNormalisedValue(), c.position) << "setter " << c.setter << " " << c.number << " '" << c.text << "'";
    }
}

TEST (FloatParameter, BoolSetterFromTheMiddle)
{
    FloatParameter p (1, "F", -48.0f, 0.0f, -24.0f);
    // A position of exactly 0.5 already reads as true.
    EXPECT_TRUE (p.getBoolValue()) << "normalised 0.5 counts as true";
    p.setBoolValue (true, false);
    EXPECT_EQ (p.getValue(), 0.0f);
    EXPECT_EQ (p.getNormalisedValue(), 1.0f);
    EXPECT_TRUE (p.getBoolValue());
    p.setBoolValue (false, false);
    EXPECT_EQ (p.getValue(), -48.0f);
    EXPECT_EQ (p.getNormalisedValue(), 0.0f);
    EXPECT_FALSE (p.getBoolValue());
}

TEST (FloatParameter, UnchangedValueWritesNoNormalisedAndNotifiesNobody)
{
    FloatParameter p (1, "F", 0.0f, 10.0f, 10.0f);
    RecordingListener l;
    p.addSyncListener (&l);
    // 0.9 of 0..10 is 9, a change from 10, so one notification is sent.
    p.setNormalisedValue (0.9f, true);
    EXPECT_EQ (l.changes, 1);
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), 0.9f);

    // Still 9 after the mapping: the stored position stays what it was.
    p.setValue (9.0f, true);
    // setValue (9) maps to the same 9, so the count stays at 1 and the position stays the one set
    // earlier.
    EXPECT_EQ (l.changes, 1);
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), 0.9f);
}

TEST (FloatParameter, TextIsShortAndReadsBackCloseToTheValue)
{
    struct Case { float value; const char* text; };
    // The text keeps at most six significant digits and drops trailing zeros: 3.14159274 gives
    // "3.14159" and 123456.7 rounds to "123457".
    const Case cases[] = { { 0.0f, "0" }, { 2.5f, "2.5" }, { -12.75f, "-12.75" }, { 1000.0f, "1000" }, { 3.14159274f, "3.14159" }, { 123456.7f, "123457" } };
    for (const auto& c : cases)
    {
        // The wide range keeps every case unclamped, so the text reflects the value exactly as
        // given.
        FloatParameter p (1, "F", -1e6f, 1e6f, c.value);
        EXPECT_EQ (p.getText(), c.text);
        FloatParameter q (2, "G", -1e6f, 1e6f, 0.0f);
        q.setFromText (p.getText(), false);
        // Six significant digits: the value read back may differ in the last float digits.
        EXPECT_NEAR (q.getValue(), c.value, std::abs (c.value) * 1e-5f) << c.text;
    }
}

TEST (FloatParameter, GettersAndCopy)
{
    FloatParameter p (1, "F", -10.0f, 10.0f, -3.7f);
    // The integer getter truncates toward zero, so -3.7 gives -3, not -4.
    EXPECT_EQ (p.getIntValue(), -3);
    EXPECT_TRUE (p.getValueAsVar().isDouble());
    EXPECT_FALSE (p.isInverted());

    IntParameter source (2, "I", 0, 100, 42);
    // 42 from the integer parameter is above this range's maximum of 10, so it clamps to 10 and
    // takes position 1.
    p.copyValueFrom (source, false);
    EXPECT_EQ (p.getValue(), 10.0f) << "the plain value is copied and clamped to this range";
    EXPECT_EQ (p.getNormalisedValue(), 1.0f);

    const auto copy = p.clone (3, "G");
    EXPECT_EQ (copy->getValue(), 10.0f);
    EXPECT_EQ (copy->getNormalisedValue(), 1.0f);
    EXPECT_NE (dynamic_cast<FloatParameter*> (copy.get()), nullptr);
}

TEST (FloatParameter, LinearMappingBothWays)
{
    FloatParameter p (1, "F", 20.0f, 120.0f, 20.0f);
    struct Case { float n, v; };
    // Linear mapping: 20 + 0.5 × 100 = 70, and 20 + 0.01 × 100 = 21.
    const Case cases[] = { { 0, 20 }, { 0.5f, 70 }, { 1, 120 }, { 0.01f, 21 } };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (p.normalisedToValue (c.n), c.v);
        EXPECT_FLOAT_EQ (p.valueToNormalised (c.v), c.n);
    }
}

TEST (FloatParameter, SingleValueRangeNeverStoresNaN)
{
    // (v - min) / (max - min) is 0 / 0 here; the position is 0 instead.
    FloatParameter p (1, "F", 5.0f, 5.0f, 5.0f);
    for (float n : { 0.0f, 0.5f, 1.0f })
    {
        p.setNormalisedValue (n, false);
        EXPECT_EQ (p.getValue(), 5.0f);
        EXPECT_FALSE (std::isnan (p.getNormalisedValue()));
    }
    // 7 clamps back to 5, and the position beside it stays at 0.
    p.setValue (7.0f, false);
    EXPECT_EQ (p.getNormalisedValue(), 0.0f);
}

TEST (FloatParameter, PositionsFromADerivedCurveAreKeptWithin0To1)
{
    // A derived kind whose curve overshoots: the position stored beside a plain value is clamped.
    struct Steep : public FloatParameter
    {
        Steep() : FloatParameter (1, "Steep", 0.0f, 10.0f, 0.0f) {}
        // The curve overshoots: 10 gives 1.5, clamped to 1, and 1 gives -0.3, clamped to 0. Only 5
        // gives 0.5 unchanged.
        float valueToNormalised (float v) const override { return v * 0.2f - 0.5f; }
    } p;

    struct Case { float value, position; };
    const Case cases[] = { { 10.0f, 1.0f }, { 5.0f, 0.5f }, { 1.0f, 0.0f } };
    for (const auto& c : cases)
    {
        p.setValue (c.value, false);
        EXPECT_EQ (p.getValue(), c.value);
        EXPECT_FLOAT_EQ (p.getNormalisedValue(), c.position) << c.value;
    }
}

TEST (FloatParameter, BoolSetterOnAnUnchangedValueLeavesThePosition)
{
    // The position beside the maximum of a curve need not be 1: a value already at the maximum
    // keeps the position it has, and nobody is told.
    struct Curve : public FloatParameter
    {
        Curve() : FloatParameter (1, "Curve", 0.0f, 10.0f, 0.0f) {}
        // The maximum 10 maps to 0.9 here, so a position of 1 is not the stored position for the
        // top of this curve.
        float valueToNormalised (float v) const override { return v * 0.09f; }
    } p;
    RecordingListener l;
    p.addSyncListener (&l);

    p.setValue (10.0f, true);
    ASSERT_FLOAT_EQ (p.getNormalisedValue(), 0.9f);
    // true asks for the maximum, which is already the value, so position 0.9 is not overwritten
    // and nobody is notified.
    p.setBoolValue (true, true);
    EXPECT_EQ (p.getValue(), 10.0f);
    EXPECT_FLOAT_EQ (p.getNormalisedValue(), 0.9f);
    EXPECT_EQ (l.changes, 1);

    // false moves the value to the minimum, a real change, so the position is recomputed as 0 and
    // a second notification is sent.
    p.setBoolValue (false, true);
    EXPECT_EQ (p.getValue(), 0.0f);
    EXPECT_EQ (p.getNormalisedValue(), 0.0f);
    EXPECT_EQ (l.changes, 2);
}
