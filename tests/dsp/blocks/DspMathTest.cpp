#include <gtest/gtest.h>

#include "dsp/blocks/DspMath.h"
#include "support/SignalChecks.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <vector>

namespace
{
/** The distance of two finite doubles of the same sign in units in the last place. */
int64_t ulpsApart (double a, double b)
{
    const auto ia = (int64_t) TestSupport::bitsOf (a), ib = (int64_t) TestSupport::bitsOf (b);
    return ia > ib ? ia - ib : ib - ia;
}

/** The largest distance from the library's value met over a run of inputs, and where. */
struct WorstDistance
{
    void take (double got, double expected, double x)
    {
        const auto apart = ulpsApart (got, expected);
        if (apart > ulps)
        {
            ulps = apart;
            at = x;
        }
    }

    void report (const char* function, size_t inputCount) const
    {
        std::printf ("%s: %zu inputs, at most %lld ulps from the library's (at %.17g)\n", function, inputCount, (long long) ulps, at);
    }

    int64_t ulps = 0;
    double at = 0.0;
};
} // namespace

// The saturating filters' tanh stands in for the C library's: within 4 units in the last place of
// it everywhere (a relative difference below 1e-15, some 300 dB under the signal, which the
// filters' stable loops carry no further), from the denormals to beyond the range where both are
// +-1, on both sides of the point where it changes formula, with zeros, infinities and
// not-a-number as the library gives them.
TEST (DspMath, TanhStaysWithinFourUlpsOfTheLibrarys)
{
    std::vector<double> inputs { 0.625, std::nextafter (0.625, 0.0), std::nextafter (0.625, 1.0), 1.0e-310, 4.9e-324,
                                 1.0e-200, 1.0e-20, 1.0e-8, 19.0, 22.0, 353.9, 354.0, 354.5, 1.0e300 };
    // Dense over the range audio meets, then growing steps out to where tanh is 1.
    for (double x = 1.0e-6; x < 30.0; x *= 1.0000037)
        inputs.push_back (x);
    for (double x = 0.0; x < 2.0; x += 1.0 / 65536.0)
        inputs.push_back (x + 1.0e-9);
    WorstDistance worst;
    for (const double magnitude : inputs)
        for (const double x : { magnitude, -magnitude })
        {
            const double expected = std::tanh (x), got = DspMath::tanh (x);
            ASSERT_EQ (std::signbit (got), std::signbit (expected)) << x;
            worst.take (got, expected, x);
        }
    worst.report ("tanh", 2 * inputs.size());
    EXPECT_LE (worst.ulps, 4) << worst.at;

    for (const double x : { 0.0, -0.0, std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity() })
    {
        EXPECT_EQ (DspMath::tanh (x), std::tanh (x)) << x;
        EXPECT_EQ (std::signbit (DspMath::tanh (x)), std::signbit (x)) << x;
    }
    EXPECT_TRUE (std::isnan (DspMath::tanh (std::numeric_limits<double>::quiet_NaN())));
}

// The metallic voices' expm1 stands in for the C library's: within 2 units in the last place of it
// from the denormals to where e^x overflows, on both sides of every change of k (x near n ln 2 / 2)
// and of the ends of its own range, with -1 below it, the library's own above it, and zeros,
// infinities and not-a-number as the library gives them (a negative zero comes out +0).
TEST (DspMath, Expm1StaysWithinTwoUlpsOfTheLibrarys)
{
    std::vector<double> inputs { 1.0e-310, 4.9e-324, 1.0e-200, 1.0e-20, 1.0e-8, 36.0, 37.5, 39.9, 40.0, 40.1, 708.9, 709.0, 709.1, 709.7, 710.0, 1.0e300 };
    for (double x = 1.0e-9; x < 720.0; x *= 1.0000041)
        inputs.push_back (x);
    for (int k = 1; k < 2050; ++k)
        for (const double x : { 0.5 * k * 0.69314718055994530942, 0.5 * k * 0.69314718055994530942 + 1.0e-13 })
            if (x <= 720.0)
                for (const double y : { x, std::nextafter (x, 0.0), std::nextafter (x, 1000.0) })
                    inputs.push_back (y);
    WorstDistance worst;
    for (const double magnitude : inputs)
        for (const double x : { magnitude, -magnitude })
        {
            const double expected = std::expm1 (x), got = DspMath::expm1 (x);
            if (std::isinf (expected))
            {
                EXPECT_EQ (got, expected) << x;
                continue;
            }
            ASSERT_EQ (std::signbit (got), std::signbit (expected)) << x;
            worst.take (got, expected, x);
        }
    worst.report ("expm1", 2 * inputs.size());
    EXPECT_LE (worst.ulps, 2) << worst.at;

    const double infinity = std::numeric_limits<double>::infinity();
    EXPECT_EQ (DspMath::expm1 (0.0), 0.0);
    EXPECT_EQ (DspMath::expm1 (-0.0), 0.0);
    EXPECT_EQ (DspMath::expm1 (infinity), infinity);
    EXPECT_EQ (DspMath::expm1 (-infinity), -1.0);
    EXPECT_EQ (DspMath::expm1 (-1.0e300), -1.0);
    EXPECT_TRUE (std::isnan (DspMath::expm1 (std::numeric_limits<double>::quiet_NaN())));
}

// The LFOs' sine: the inline sine is within 2 units in the last place of the C library's (far
// inside the 2^-44 its rounding to float allows for), and rounded to float it gives the library's
// bits everywhere: densely over the LFO's whole cycle, around every multiple of pi / 4 in its
// range, over random arguments, and past its range, at zeros, infinities and not-a-number.
TEST (DspMath, SinToFloatGivesTheBitsOfTheLibrarysSineRoundedToFloat)
{
    constexpr double pi = DspMath::pi;
    std::vector<double> inputs { 0.0, 1.0e-310, 1.0e-200, 1.0e-20, 1.0e-8, 63.9, 64.0 };
    for (double x = -0.25 * pi; x < 1.75 * pi; x += 1.0 / 1048576.0)
        inputs.push_back (x);
    for (int k = -82; k <= 82; ++k)
    {
        double x = k * (0.25 * pi);
        for (int step = 0; step < 64; ++step)
            x = std::nextafter (x, 100.0);
        for (int step = 0; step < 128; ++step, x = std::nextafter (x, -100.0))
            inputs.push_back (x);
    }
    uint64_t state = 12345;
    for (int i = 0; i < 2000000; ++i)
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        inputs.push_back (((double) (state >> 11) / 9007199254740992.0 - 0.5) * 128.0);
    }
    WorstDistance worst;
    for (const double magnitude : inputs)
        for (const double x : { magnitude, -magnitude })
        {
            const double expected = std::sin (x);
            if (std::abs (x) <= DspMath::sinReducedRange && expected != 0.0)
            {
                const double got = DspMath::sinReduced (x);
                ASSERT_EQ (std::signbit (got), std::signbit (expected)) << x;
                worst.take (got, expected, x);
            }
            ASSERT_EQ (TestSupport::bitsOf (DspMath::sinToFloat (x)), TestSupport::bitsOf ((float) expected)) << x;
        }
    worst.report ("sin", 2 * inputs.size());
    EXPECT_LE (worst.ulps, 2) << worst.at;

    for (const double x : { 0.0, -0.0, 100.0, -1.0e300, std::numeric_limits<double>::infinity() })
        EXPECT_EQ (TestSupport::bitsOf (DspMath::sinToFloat (x)), TestSupport::bitsOf ((float) std::sin (x))) << x;
    EXPECT_TRUE (std::isnan (DspMath::sinToFloat (std::numeric_limits<double>::quiet_NaN())));
}
