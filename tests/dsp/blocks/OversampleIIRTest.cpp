#include "dsp/blocks/OversampleIIR.h"
#include "support/ExtremeInputAssertions.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
/** A member whose shaping is the identity (or a probe): the cascade alone. */
template <typename Member>
class Probe final : public Member
{
public:
    void shapeStereo (double& l, double& r) override
    {
        ++calls;
        if (recorded != nullptr)
            recorded->push_back (l);
        l += injected();
        r += injected();
    }
    void shapeMono (double& x) override
    {
        ++calls;
        if (recorded != nullptr)
            recorded->push_back (x);
        x += injected();
    }
    void processStereo (double& l, double& r) override { this->cascadeStereo (l, r); }
    void processMono (double& x) override { this->cascadeMono (x); }

    /** Renders through the mono or stereo path (stereo: the right channel carries -x). */
    double run (double x)
    {
        if constexpr (Member::numChannels == 2)
        {
            double r = -x;
            processStereo (x, r);
            if (injectAmplitude == 0.0)
            {
                EXPECT_EQ (r, -x) << "both channels run the same cascade";
            }
        }
        else
        {
            processMono (x);
        }
        return x;
    }

    long calls = 0;
    std::vector<double>* recorded = nullptr;
    double injectFrequency = 0.0, injectAmplitude = 0.0, oversampledRate = 0.0;
    long injectedIndex = 0;

private:
    double injected()
    {
        if (injectAmplitude == 0.0)
            return 0.0;
        return injectAmplitude * std::sin (2.0 * TestSupport::pi * injectFrequency * (double) (injectedIndex++ / 2) / oversampledRate);
    }
};

/** The DC group delay of a first-order allpass (a + z^-1) / (1 + a z^-1). */
double allpassDcDelay (const double a) { return (1.0 - a) / (1.0 + a); }

template <typename Member>
void checkMember()
{
    constexpr int factor = Member::factorInt;
    constexpr int stages = Member::numStages;
    constexpr double rate = 48000.0;
    SCOPED_TRACE (testing::Message() << "x" << factor << (Member::numChannels == 2 ? " stereo" : " mono"));
    EXPECT_DOUBLE_EQ (Member::factor, (double) factor);
    EXPECT_DOUBLE_EQ (Member::reciprocalFactor, 1.0 / factor);

    // Shaping is called once per oversampled frame.
    {
        Probe<Member> probe;
        for (int i = 0; i < 10; ++i)
            probe.run (0.1);
        EXPECT_EQ (probe.calls, 10L * factor);
    }

    // Latency: no integer delay, only the allpass phase delay of every stage, each at its own
    // rate: (sum of both paths' DC delays) x (1 + 1/2 + ...). Measured as the first moment of
    // the impulse response.
    {
        Probe<Member> probe;
        double sum = 0.0, moment = 0.0;
        for (int n = 0; n < 4000; ++n)
        {
            const double y = probe.run (n == 0 ? 1.0 : 0.0);
            sum += y;
            moment += n * y;
        }
        double expected = 0.0;
        for (int s = 0; s < stages; ++s)
            expected += (allpassDcDelay (HalfBandStage::coefficientA) + allpassDcDelay (HalfBandStage::coefficientB)) / (1 << s);
        EXPECT_NEAR (sum, 1.0, 1.0e-9) << "unit gain at DC";
        EXPECT_NEAR (moment / sum, expected, 1.0e-6);
        EXPECT_LT (moment / sum, 2.0);
    }

    // Passband of the identity cascade.
    for (const double frequency : { 100.0, 1000.0, 5000.0, 10000.0 })
    {
        Probe<Member> probe;
        std::vector<float> out;
        for (const float x : TestSupport::sine (frequency, rate, 24000))
            out.push_back ((float) probe.run (x));
        EXPECT_NEAR (TestSupport::toDb (TestSupport::magnitudeAt (out.data() + 12000, 12000, frequency, rate)), 0.0, 0.01) << frequency;
    }

    // Stopband on the way up: the shaping sees the tone and no images of it.
    {
        Probe<Member> probe;
        std::vector<double> seen;
        probe.recorded = &seen;
        for (const float x : TestSupport::sine (5000.0, rate, 12000))
            probe.run (x);
        std::vector<float> tail (seen.begin() + (long) seen.size() / 2, seen.end());
        const double fast = rate * factor;
        EXPECT_NEAR (TestSupport::toDb (TestSupport::magnitudeAt (tail, 5000.0, fast)), 0.0, 0.01);
        for (const double image : { 43000.0, 53000.0, 91000.0, 101000.0, 187000.0 })
        {
            if (image < fast / 2)
            {
                EXPECT_LT (TestSupport::toDb (TestSupport::magnitudeAt (tail, image, fast)), -55.0) << image;
            }
        }
    }

    // Stopband on the way down: a tone made by the shaping near the oversampled Nyquist frequency
    // (here 40 kHz) would fold to 8 kHz.
    {
        Probe<Member> probe;
        probe.injectFrequency = 40000.0;
        probe.injectAmplitude = 1.0;
        probe.oversampledRate = rate * factor;
        std::vector<float> out;
        for (int i = 0; i < 24000; ++i)
            out.push_back ((float) probe.run (0.0));
        EXPECT_LT (TestSupport::toDb (TestSupport::magnitudeAt (out.data() + 12000, 12000, 8000.0, rate)), -55.0);
    }

    // Silence stays exactly 0; DC comes back as the same DC.
    {
        Probe<Member> probe;
        double y = 1.0;
        for (int i = 0; i < 100; ++i)
            y = probe.run (0.0);
        EXPECT_EQ (y, 0.0);
        for (int i = 0; i < 2000; ++i)
            y = probe.run (0.3);
        EXPECT_NEAR (y, 0.3, 1.0e-12);
    }

    // Determinism, and the extreme-input check on the bare cascade.
    {
        Probe<Member> a, b;
        const auto noise = TestSupport::whiteNoise (5000, 2);
        for (const float x : noise)
            ASSERT_EQ (a.run (x), b.run (x));

        Probe<Member> fresh;
        const auto report = TestSupport::runExtremeInputCheck ([&] (float* data, int n) {
            for (int i = 0; i < n; ++i)
                data[i] = (float) fresh.run (data[i]);
        });
        EXPECT_TRUE (TestSupport::staysFiniteAndSilent (report));
    }
}
} // namespace

TEST (OversampleIIR, FourTimes) { checkMember<OversampleIIR::x4Mono<double>>(); checkMember<OversampleIIR::x4Stereo<double>>(); }
TEST (OversampleIIR, EightTimes) { checkMember<OversampleIIR::x8Mono<double>>(); checkMember<OversampleIIR::x8Stereo<double>>(); }
TEST (OversampleIIR, SixteenTimes) { checkMember<OversampleIIR::x16Mono<double>>(); checkMember<OversampleIIR::x16Stereo<double>>(); }

TEST (OversampleIIR, BaseDoesNothing)
{
    OversampleIIR::Base<double, 2, 2> base;
    double l = 0.7, r = -0.2;
    base.processStereo (l, r);
    base.processMono (l);
    EXPECT_EQ (l, 0.7);
    EXPECT_EQ (r, -0.2);
}
