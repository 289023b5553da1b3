/*
 * Tests the curved float parameter kinds: an output volume in decibels with a pinned range, two
 * attack and decay curves, and a frequency curve. Each test sets a position or a value and reads
 * the other side back. The tests check known points, that each curve rises and inverts its
 * mapping, and that a position given directly is kept instead of recomputed. They also check that
 * clones keep their curve and that a range reaching below a curve's domain leaves no NaN.
 */
#include <gtest/gtest.h>

#include "parameters/CommonFloatParameters.h"

#include <cmath>

using namespace CommonFloatParameters;

TEST (CommonFloatParameters, OutputVolumeCurve)
{
    // The bounds -100..100 passed here are ignored. The default of 0 dB lands at position 0.5, so
    // the middle of the knob is unity gain.
    OutputVolume p (1, "Volume", -100.0f, 100.0f, 0.0f);
    EXPECT_EQ (p.getMinimum(), -320.0f) << "the range is fixed whatever bounds are passed";
    EXPECT_EQ (p.getMaximum(), 12.0f);
    EXPECT_NEAR (p.getNormalisedValue(), 0.5f, 1e-6f);

    // A tolerance of 0 demands an exact result; it is used where the value is clamped to a range
    // end.
    struct Case { float n, dB; float tolerance; };
    // These points agree with 40 log10 (2n). For example, n = 0.25 gives 40 log10 (0.5) = -12.04
    // and n = 1 gives 40 log10 (2) = 12.04, which is above the 12 dB maximum.
    const Case cases[] = {
        { 0.5f, 0.0f, 1e-5f },
        { 0.0f, -320.0f, 0.0f },
        { 0.25f, -12.0412f, 1e-3f },    // 20 log10 (0.25)
        { 1.0f, 12.0f, 0.0f },          // 12.04 from the curve, limited to the range
        { 0.999f, 12.0f, 0.0f },        // above about 0.9976 everything is the maximum
    };
    for (const auto& c : cases)
    {
        p.setNormalisedValue (c.n, false);
        EXPECT_NEAR (p.getValue(), c.dB, c.tolerance) << c.n;
    }

    p.setValue (-6.0f, false);
    // This is the inverse of the curve: 2n = 10^(-6/40) = 0.70795, so n = 0.35397.
    EXPECT_NEAR (p.getNormalisedValue(), 0.35397f, 1e-5f);
    p.setValue (-320.0f, false);
    // The range floor maps to 10^(-320/40) / 2 = 5e-9, very close to 0 but not 0 itself.
    EXPECT_NEAR (p.getNormalisedValue(), 5e-9f, 1e-12f);
}

TEST (CommonFloatParameters, PositionSetBeyondTheCurvesTopIsKeptNotRecomputed)
{
    // Above about 0.9976 the curve passes 12 dB and the value is limited; the knob keeps the
    // position it was given rather than one recomputed from the limited value.
    OutputVolume p (1, "Volume", 0.0f, 0.0f, 0.0f);
    p.setNormalisedValue (1.0f, false);
    EXPECT_EQ (p.getValue(), 12.0f);
    EXPECT_EQ (p.getNormalisedValue(), 1.0f);
    // 10^(12/40) / 2 is about 0.9976, which is the position that would be stored if it were
    // recomputed from the clamped value.
    EXPECT_NEAR (p.valueToNormalised (12.0f), 0.9976f, 1e-4f) << "the recomputed position would differ";

    // A further position that lands on the same limited value changes nothing, not even the position.
    p.setNormalisedValue (0.999f, false);
    // 0.999 also clamps to 12 dB. The value does not change, so the stored position is not touched
    // either.
    EXPECT_EQ (p.getNormalisedValue(), 1.0f);
}

TEST (CommonFloatParameters, OutputVolumeAtMinimumShowsMinusInfinity)
{
    // The default of -320 is the bottom of the fixed range, which is where the infinity text
    // applies.
    OutputVolume p (1, "Volume", 0, 0, -320.0f);
    p.setDisplayFormat (Parameter::formatDecimal1Inf);
    p.setUnit ("dB");
    // Only the range minimum shows as "-inf."; other values get one decimal, a sign and the unit
    // with no space.
    EXPECT_EQ (p.getDisplayText(), "-inf.");
    p.setValue (-6.0f, false);
    EXPECT_EQ (p.getDisplayText(), "-6.0dB");
}

TEST (CommonFloatParameters, CurvesMeetTheirEndsAndInvertEachOther)
{
    // Each kind is held through the base pointer, so one loop runs every curve through the virtual
    // mappings. The bounds passed match each curve's fixed ends.
    std::unique_ptr<FloatParameter> kinds[] = {
        std::make_unique<AttDec1To500> (1, "A", 1.0f, 500.0f, 1.0f),
        std::make_unique<AttDec1To1000> (2, "B", 1.0f, 1000.0f, 1.0f),
        std::make_unique<Freq2To22kHz> (3, "C", 2.0f, 22000.0f, 2.0f),
        std::make_unique<OutputVolume> (4, "D", 0.0f, 0.0f, -20.0f),
    };
    for (auto& p : kinds)
    {
        const bool volume = dynamic_cast<OutputVolume*> (p.get()) != nullptr;
        // The volume's ends are checked in OutputVolumeCurve instead, so only the other kinds are
        // checked here.
        if (! volume)
        {
            // The tolerance is scaled by the maximum, so each curve is allowed the same relative
            // error at its ends.
            EXPECT_NEAR (p->normalisedToValue (0.0f), p->getMinimum(), p->getMaximum() * 1e-6f) << p->getName();
            EXPECT_NEAR (p->normalisedToValue (1.0f), p->getMaximum(), p->getMaximum() * 1e-5f) << p->getName();
        }

        // Starting far below any value lets the first interior point pass the rising check.
        float previous = -1e9f;
        // Interior points only: the volume curve clamps above about 0.9976, where a round trip
        // could not return the same position.
        for (float n = 0.05f; n < 0.95f; n += 0.05f)
        {
            const float v = p->normalisedToValue (n);
            EXPECT_GT (v, previous) << p->getName() << " rises at " << n;
            previous = v;
            // Single-precision steps along the way: the round trip holds to about 1e-5.
            EXPECT_NEAR (p->valueToNormalised (v), n, 2e-5f) << p->getName() << " at " << n;
        }
    }
}

TEST (CommonFloatParameters, KnownPoints)
{
    struct Case { const char* kind; float n, v, tolerance; };
    // The expected values follow from each curve at n = 0.5. For AttDec1To1000, the square curve
    // gives 999 × 0.25 + 1 = 250.75.
    const Case cases[] = {
        { "AttDec1To500", 0.5f, 20.0f, 1e-3f },      // (1 - e^(k2/2)) k1 + 1
        { "AttDec1To1000", 0.5f, 250.75f, 1e-3f },   // 999 / 4 + 1
        { "Freq2To22kHz", 0.5f, 2000.0f, 0.05f },     // 21998 x 0.5^3.46074 + 2
        { "Freq2To22kHz", 0.0f, 2.0f, 0.0f },
        { "Freq2To22kHz", 1.0f, 22000.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        // A fresh parameter is built for each case, so no earlier position can carry over.
        std::unique_ptr<FloatParameter> p;
        const juce::String kind (c.kind);
        if (kind == "AttDec1To500")
            p = std::make_unique<AttDec1To500> (1, "P", 1.0f, 500.0f, 1.0f);
        else if (kind == "AttDec1To1000")
            p = std::make_unique<AttDec1To1000> (1, "P", 1.0f, 1000.0f, 1.0f);
        else
            p = std::make_unique<Freq2To22kHz> (1, "P", 2.0f, 22000.0f, 2.0f);

        p->setNormalisedValue (c.n, false);
        EXPECT_NEAR (p->getValue(), c.v, c.tolerance) << c.kind << " at " << c.n;
        // Exact equality shows that the given position is stored as it is, not recomputed from the
        // curved value.
        EXPECT_EQ (p->getNormalisedValue(), c.n) << "the position asked for is kept";
    }
}

TEST (CommonFloatParameters, DefaultPlacesTheKnobOnTheCurve)
{
    // The inverse curve places a 2000 Hz default near 0.5. Its fractional exponent makes the
    // inverse less exact than the square root, so it gets a looser tolerance.
    Freq2To22kHz p (1, "Cutoff", 2.0f, 22000.0f, 2000.0f);
    EXPECT_NEAR (p.getNormalisedValue(), 0.5f, 1e-4f);
    AttDec1To1000 q (2, "Decay", 1.0f, 1000.0f, 250.75f);
    EXPECT_NEAR (q.getNormalisedValue(), 0.5f, 1e-5f);
}

TEST (CommonFloatParameters, ClonesKeepTheCurveAndBothValues)
{
    AttDec1To500 p (1, "Attack", 1.0f, 500.0f, 1.0f);
    p.setNormalisedValue (0.3f, false);
    p.setUnit ("ms");
    // The clone takes a new index and name. The cast that follows checks that it is still the
    // curved kind and not the plain base.
    const auto copy = p.clone (2, "Attack 2");
    auto* curved = dynamic_cast<AttDec1To500*> (copy.get());
    ASSERT_NE (curved, nullptr);
    EXPECT_EQ (curved->getValue(), p.getValue());
    EXPECT_EQ (curved->getNormalisedValue(), 0.3f);
    EXPECT_EQ (curved->getUnit(), "ms");
    curved->setNormalisedValue (0.5f, false);
    // The clone's own curve still maps 0.5 to 20, as AttDec1To500 does in KnownPoints.
    EXPECT_NEAR (curved->getValue(), 20.0f, 1e-3f);
}

TEST (CommonFloatParameters, RangeBelowTheCurvesDomainGivesNoNaN)
{
    // The square-root curve is undefined below 1; a document range starting at 0 must not leave
    // a NaN position behind, neither at construction nor after setting the value.
    AttDec1To1000 p (1, "Decay", 0.0f, 1000.0f, 0.5f);
    EXPECT_EQ (p.getNormalisedValue(), 0.0f);
    // Moving to the top first makes the following setValue (0) a real change, so the mapping runs
    // again on a value below the domain.
    p.setValue (1000.0f, false);
    p.setValue (0.0f, false);
    EXPECT_EQ (p.getValue(), 0.0f);
    EXPECT_EQ (p.getNormalisedValue(), 0.0f);
}
