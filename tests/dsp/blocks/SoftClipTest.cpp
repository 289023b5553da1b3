#include "dsp/blocks/SoftClip.h"
#include "support/ExtremeInputAssertions.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
/** The table's last entry: tanh(5.9999), what every argument of 6 or more reads. */
const double tanhTop = std::tanh (-6.0 + 12.0 * (TanhTable::tableSize - 1) / TanhTable::tableSize);
constexpr double knee = (double) 0.8f;

struct CurveCase
{
    double x, expected;
};
} // namespace

class SoftClipCurve : public ::testing::TestWithParam<CurveCase>
{
};

TEST_P (SoftClipCurve, Values)
{
    static const SoftClip<double> clip;
    // The table interpolates linearly at 10000 points per unit: error below 1e-8.
    EXPECT_NEAR (clip.clipSample (GetParam().x), GetParam().expected, 1.0e-8) << GetParam().x;
}

INSTANTIATE_TEST_SUITE_P (Table, SoftClipCurve,
                          ::testing::Values (CurveCase { 0.0, 0.0 }, CurveCase { 0.5, 0.5 }, CurveCase { -0.5, -0.5 },
                                             CurveCase { knee, knee }, CurveCase { -knee, -knee },
                                             CurveCase { 1.0, knee + 0.2 * std::tanh (5.0 * (1.0 - knee)) },
                                             CurveCase { -1.0, -knee - 0.2 * std::tanh (5.0 * (1.0 - knee)) },
                                             CurveCase { 10.0, knee + 0.2 * tanhTop }, CurveCase { 2.0, knee + 0.2 * tanhTop },
                                             CurveCase { -10.0, -knee - 0.2 * std::tanh (6.0) }));

TEST (SoftClip, WorkedValuesAndShape)
{
    const SoftClip<double> clip;
    EXPECT_NEAR (clip.clipSample (1.0), 0.9523, 1.0e-4);
    EXPECT_NEAR (clip.clipSample (-1.0), -0.9523, 1.0e-4);
    // Continuous with slope 1 at the knee, monotonic, bounded.
    const double h = 1.0e-6;
    EXPECT_NEAR ((clip.clipSample (knee + h) - clip.clipSample (knee - h)) / (2.0 * h), 1.0, 1.0e-3);
    double previous = clip.clipSample (-20.0);
    for (double x = -20.0; x <= 20.0; x += 0.001)
    {
        const double y = clip.clipSample (x);
        ASSERT_GE (y, previous - 1.0e-15) << x;
        ASSERT_LE (std::abs (y), knee + 0.2 + 1.0e-12) << x;
        previous = y;
    }
}

TEST (SoftClip, QualityPicksThePath)
{
    struct Case
    {
        int quality;
        bool changesPeaks, delays;
    };
    // Quality 0 clips in place, 1 to 3 go through the oversampled cascades (phase delay), any
    // other value leaves the frame alone.
    for (const auto& t : { Case { 0, true, false }, Case { 1, true, true }, Case { 2, true, true }, Case { 3, true, true },
                           Case { 4, false, false }, Case { -1, false, false } })
    {
        SoftClip<double> clip;
        clip.setQuality (t.quality);
        double maxOut = 0.0, firstOut = 0.0;
        const auto in = TestSupport::sine (100.0, 48000.0, 4800, 1.5f);
        for (size_t i = 0; i < in.size(); ++i)
        {
            double l = in[i], r = -in[i];
            clip.process (l, r);
            if (i == 10)
                firstOut = l;
            maxOut = std::max (maxOut, std::abs (l));
            ASSERT_NEAR (r, -l, 1.0e-15);
        }
        if (t.changesPeaks)
            EXPECT_LT (maxOut, knee + 0.2 + 1.0e-3) << t.quality;
        else
            EXPECT_NEAR (maxOut, 1.5, 1.0e-3) << t.quality;
        if (! t.delays)
        {
            const double expected = t.changesPeaks ? clip.clipSample (in[10]) : in[10];
            EXPECT_DOUBLE_EQ (firstOut, expected) << t.quality;
        }
        else
        {
            EXPECT_NE (firstOut, clip.clipSample (in[10])) << t.quality;
        }
    }
}

TEST (SoftClip, SilenceStaysExactlyZeroOnEveryMember)
{
    SoftClip<double> clip;
    for (int quality = 0; quality <= 3; ++quality)
    {
        clip.setQuality (quality);
        for (int i = 0; i < 1000; ++i)
        {
            double l = 0.0, r = 0.0;
            clip.process (l, r);
            ASSERT_EQ (l, 0.0);
            ASSERT_EQ (r, 0.0);
        }
    }
    double x = 0.0;
    clip.mono4x.processMono (x);
    clip.mono8x.processMono (x);
    clip.mono16x.processMono (x);
    EXPECT_EQ (x, 0.0);
}

TEST (SoftClip, OversamplingLowersAliasing)
{
    // A 7 kHz tone driven well into the shoulder makes odd harmonics at 21, 35, 49, 63 kHz; at
    // the host rate those above 24 kHz fold back to 13, 1 and 15 kHz. Oversampled clipping must
    // keep the folded components far lower than table clipping at the host rate.
    const double rate = 48000.0, frequency = 7000.0;
    const auto in = TestSupport::sine (frequency, rate, 48000, 1.6f);
    auto aliasDb = [&] (int quality) {
        SoftClip<double> clip;
        clip.setQuality (quality);
        std::vector<float> out;
        for (const float x : in)
        {
            double l = x, r = x;
            clip.process (l, r);
            out.push_back ((float) l);
        }
        const float* tail = out.data() + 24000;
        double worst = -300.0;
        for (const double alias : { 13000.0, 1000.0, 15000.0 })
            worst = std::max (worst, TestSupport::toDb (TestSupport::magnitudeAt (tail, 24000, alias, rate)));
        return worst;
    };
    const double host = aliasDb (0), x4 = aliasDb (1), x8 = aliasDb (2), x16 = aliasDb (3);
    EXPECT_GT (host, -40.0) << "the host-rate clip aliases audibly";
    EXPECT_LT (x4, host - 20.0);
    EXPECT_LT (x8, host - 20.0);
    EXPECT_LT (x16, host - 20.0);
    EXPECT_LT (x16, -60.0);
}

namespace
{
/** One frame straight through the oversampled member that quality 1, 2 or 3 names. */
void runMember (SoftClip<double>& clip, const int quality, double& left, double& right)
{
    switch (quality)
    {
        case 1: clip.stereo4x.processStereo (left, right); break;
        case 2: clip.stereo8x.processStereo (left, right); break;
        default: clip.stereo16x.processStereo (left, right); break;
    }
}
} // namespace

TEST (SoftClip, EachQualityRunsItsOwnCascadeAndDraftNeverTouchesThem)
{
    // Quality 2 is the 8x member, so it shapes 8 times per frame (the cascades' own call counts
    // are checked in the OversampleIIR tests).
    static_assert (SoftClip<double>::OverdriveStereo4x::factorInt == 4, "Normal is 4x");
    static_assert (SoftClip<double>::OverdriveStereo8x::factorInt == 8, "High is 8x");
    static_assert (SoftClip<double>::OverdriveStereo16x::factorInt == 16, "Ultra is 16x");

    const auto draftInput = TestSupport::whiteNoise (2000, 21, 2.0f);
    const auto input = TestSupport::whiteNoise (2000, 22, 1.5f);
    for (const int quality : { 1, 2, 3 })
    {
        // A loud passage at quality 0 first: had it run through any cascade, that cascade's
        // state would differ from a fresh one's and so would everything after the switch.
        auto viaQuality = std::make_unique<SoftClip<double>>();
        for (const float x : draftInput)
        {
            double l = x, r = -0.5 * x;
            viaQuality->process (l, r);
        }
        viaQuality->setQuality (quality);

        auto direct = std::make_unique<SoftClip<double>>();
        auto otherFactor = std::make_unique<SoftClip<double>>();
        const int other = quality == 3 ? 1 : quality + 1;
        bool differsFromOther = false;
        for (const float x : input)
        {
            double l1 = x, r1 = -0.5 * x, l2 = l1, r2 = r1, l3 = l1, r3 = r1;
            viaQuality->process (l1, r1);
            runMember (*direct, quality, l2, r2);
            runMember (*otherFactor, other, l3, r3);
            ASSERT_EQ (l1, l2) << quality;
            ASSERT_EQ (r1, r2) << quality;
            differsFromOther = differsFromOther || l1 != l3;
        }
        EXPECT_TRUE (differsFromOther) << "quality " << quality << " must not run the cascade of quality " << other;
    }
}

TEST (SoftClip, DeterministicAndExtremeInput)
{
    for (int quality = 0; quality <= 3; ++quality)
    {
        auto a = std::make_unique<SoftClip<double>>();
        auto b = std::make_unique<SoftClip<double>>();
        a->setQuality (quality);
        b->setQuality (quality);
        for (const float x : TestSupport::whiteNoise (3000, 8, 2.0f))
        {
            double l1 = x, r1 = 0.5 * x, l2 = x, r2 = 0.5 * x;
            a->process (l1, r1);
            b->process (l2, r2);
            ASSERT_EQ (l1, l2);
            ASSERT_EQ (r1, r2);
        }

        SoftClip<double> clip;
        clip.setQuality (quality);
        const auto report = TestSupport::runExtremeInputCheckPerSample ([&clip] (float x) {
            double l = x, r = x;
            clip.process (l, r);
            return l;
        });
        EXPECT_TRUE (TestSupport::staysFiniteAndSilent (report)) << quality;
    }
}
