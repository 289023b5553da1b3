#include <gtest/gtest.h>

#include "dsp/effects/FxTestHelpers.h"
#include "dsp/effects/MasterBusProcessor.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <memory>

using namespace FxTest;

namespace
{
// A master bus as the engine leaves it after pushing every parameter and preparing: crossovers at
// 200 Hz and 2 kHz, band compressors at ratio 1 (transparent), 0 dB make-up, unity output volume.
struct MasterBus
{
    explicit MasterBus (double rate)
    {
        constants.setSampleRate (rate);
        bus = std::make_unique<MasterBusProcessor> (constants);
        for (int band = 0; band < 3; ++band)
        {
            bus->setBandAttack (band, 1.0);
            bus->setBandRelease (band, 50.0);
            bus->setBandThreshold (band, -40.0);
            bus->setBandRatio (band, 1.0);
            bus->setBandMakeUp (band, 0.0);
        }
        bus->setCrossoverFrequency (0, 200.0);
        bus->setCrossoverFrequency (1, 2000.0);
        bus->setLimiterThreshold (0.0);
        bus->setLimiterAttack (0.08);
        bus->setLimiterRelease (100.0);
        bus->setOutputVolume (0.5);
        bus->prepare (512);
    }

    Stereo run (Stereo s, int blockSize = 512)
    {
        return render ([this] (double* l, double* r, int n) { bus->process (l, r, n); }, std::move (s), blockSize);
    }

    void changeRate (double rate)
    {
        constants.setSampleRate (rate);
        bus->prepare (512);
    }

    SampleRateConstants constants;
    std::unique_ptr<MasterBusProcessor> bus;
};

Stereo smallImpulse (int n)
{
    Stereo s ((size_t) n);
    s.left[0] = s.right[0] = 0.01; // far below every threshold: no gain reduction
    return s;
}

int expectedLimiterLatency (double rate)
{
    return rate == 44100.0 ? 146 : (rate == 48000.0 ? 159 : 318);
}
} // namespace

TEST (MasterBusProcessor, ReportedLatencyEqualsImpulseDelay)
{
    struct Case
    {
        bool multiband;
        int lookAheadMode;
        bool limiter;
        bool bandsEnabled[3];
    };
    const Case cases[] = {
        { false, 0, false, { false, false, false } },
        { true, 0, false, { false, false, false } },
        { true, 1, false, { false, false, false } },
        { true, 2, false, { false, false, false } },
        { true, 0, false, { true, true, true } },
        { true, 0, false, { true, false, true } },
        { false, 0, true, { false, false, false } },
        { true, 0, true, { false, true, false } },
        { true, 1, true, { true, true, true } },
    };
    for (const auto rate : testRates)
        for (const auto& c : cases)
        {
            MasterBus m (rate);
            m.bus->setMultibandActive (c.multiband);
            m.bus->setLookAheadMode (c.lookAheadMode);
            m.bus->setLimiterActive (c.limiter);
            for (int b = 0; b < 3; ++b)
                m.bus->setBandEnabled (b, c.bandsEnabled[b]);

            const int expected = (c.multiband ? expectedLookAhead (rate, c.lookAheadMode) : 0)
                                 + (c.limiter ? expectedLimiterLatency (rate) : 0);
            EXPECT_EQ (m.bus->getLatencySamples(), expected) << "rate " << rate;
            const auto out = m.run (smallImpulse (4096));
            EXPECT_EQ (firstNonZero (out), expected)
                << "rate " << rate << " multiband " << c.multiband << " mode " << c.lookAheadMode
                << " limiter " << c.limiter;
        }
}

TEST (MasterBusProcessor, MultibandAndLimiterAt48kHzAddUpTo399)
{
    MasterBus m (48000.0);
    m.bus->setMultibandActive (true);
    m.bus->setLookAheadMode (0);
    EXPECT_EQ (m.bus->getLatencySamples(), 240);
    m.bus->setLimiterActive (true);
    EXPECT_EQ (m.bus->getLatencySamples(), 399);
}

TEST (MasterBusProcessor, BandDelaysFollowARateChange)
{
    // Look-ahead set at one rate, then the host changes rate: enabled and disabled bands must stay
    // aligned, and the reported latency must stay the measured one.
    const double pairs[][2] = { { 44100.0, 96000.0 }, { 96000.0, 48000.0 }, { 48000.0, 44100.0 } };
    for (const auto& p : pairs)
    {
        MasterBus mixed (p[0]), disabled (p[0]);
        for (auto* m : { &mixed, &disabled })
        {
            m->bus->setMultibandActive (true);
            m->bus->setLookAheadMode (0);
        }
        mixed.bus->setBandEnabled (0, true);
        mixed.bus->setBandEnabled (2, true);
        mixed.changeRate (p[1]);
        disabled.changeRate (p[1]);

        const int expected = expectedLookAhead (p[1], 0);
        for (int band = 0; band < 3; ++band)
            EXPECT_EQ (mixed.bus->getBandDelaySamples (band), expected);
        EXPECT_EQ (mixed.bus->getLatencySamples(), expected);

        const auto signal = fromMono (TestSupport::whiteNoise (8192, 3, 0.1f));
        const auto a = mixed.run (signal);
        const auto b = disabled.run (signal);
        EXPECT_EQ (firstNonZero (a), expected) << p[0] << " -> " << p[1];
        EXPECT_EQ (firstNonZero (b), expected) << p[0] << " -> " << p[1];
        // Ratio 1 and 0 dB make-up: a compressed band equals a delayed one; 1e-12 for rounding.
        EXPECT_LT (maxAbsDifference (a, b), 1e-12) << p[0] << " -> " << p[1];
    }
}

TEST (MasterBusProcessor, LongLookAheadAtHighRatesStaysAligned)
{
    // 5 ms at 384 kHz is 1920 samples, beyond the 1000-sample band lines the bus starts with.
    for (const bool setBeforeRateChange : { false, true })
    {
        MasterBus mixed (setBeforeRateChange ? 48000.0 : 384000.0), disabled (setBeforeRateChange ? 48000.0 : 384000.0);
        for (auto* m : { &mixed, &disabled })
        {
            m->bus->setMultibandActive (true);
            m->bus->setLookAheadMode (0);
            m->bus->setLimiterActive (true);
        }
        mixed.bus->setBandEnabled (1, true);
        if (setBeforeRateChange)
        {
            mixed.changeRate (384000.0);
            disabled.changeRate (384000.0);
        }
        const int expected = 1920 + (int) (384000.0 * 0.003319);
        EXPECT_EQ (mixed.bus->getLatencySamples(), expected);
        const auto signal = fromMono (TestSupport::whiteNoise (8192, 13, 0.1f));
        const auto a = mixed.run (signal);
        const auto b = disabled.run (signal);
        EXPECT_EQ (firstNonZero (a), expected);
        EXPECT_EQ (firstNonZero (b), expected);
        EXPECT_LT (maxAbsDifference (a, b), 1e-12);
    }
}

TEST (MasterBusProcessor, UnityPathPassesTheInputExactly)
{
    // Multiband off, limiter off, soft clip on (it needs the limiter), volume at its 0 dB value.
    for (const auto rate : testRates)
    {
        MasterBus m (rate);
        m.bus->setSoftClip (true);
        m.bus->setProcessingQuality (0);
        auto in = fromMono (TestSupport::whiteNoise (4096, 7, 1.0f));
        in.left[100] = 1.7; // above the 0.8 knee of the soft clip: still untouched
        const auto out = m.run (in);
        EXPECT_EQ (m.bus->getLatencySamples(), 0);
        EXPECT_EQ (maxAbsDifference (in, out), 0.0) << rate;
    }
}

TEST (MasterBusProcessor, SoloSelectsBands)
{
    const double rate = 48000.0;
    const auto signal = fromMono (TestSupport::whiteNoise (8192, 11, 0.2f));
    auto runWithSolo = [&] (bool s1, bool s2, bool s3)
    {
        MasterBus m (rate);
        m.bus->setMultibandActive (true);
        m.bus->setLookAheadMode (2);
        m.bus->setBandSolo (0, s1);
        m.bus->setBandSolo (1, s2);
        m.bus->setBandSolo (2, s3);
        return m.run (signal);
    };
    const auto all = runWithSolo (false, false, false);
    const auto only2 = runWithSolo (false, true, false);
    const auto only1and3 = runWithSolo (true, false, true);
    const auto everySolo = runWithSolo (true, true, true);

    Stereo sum (signal.size());
    for (size_t i = 0; i < signal.size(); ++i)
    {
        sum.left[i] = only2.left[i] + only1and3.left[i];
        sum.right[i] = only2.right[i] + only1and3.right[i];
    }
    EXPECT_LT (maxAbsDifference (sum, all), 1e-12);   // the bands partition the sum
    EXPECT_LT (maxAbsDifference (everySolo, all), 1e-12);
    EXPECT_GT (maxAbsDifference (only2, all), 1e-3);  // band 2 alone is not the whole

    // Band 2 lies between the crossovers: a 50 Hz tone reaches it far weaker than the whole.
    const auto low = sineStereo (50.0, rate, 48000, 0.5);
    MasterBus a (rate), b (rate);
    for (auto* m : { &a, &b })
    {
        m->bus->setMultibandActive (true);
        m->bus->setLookAheadMode (2);
    }
    b.bus->setBandSolo (1, true);
    const auto whole = a.run (low);
    const auto mid = b.run (low);
    EXPECT_LT (magnitudeAt (mid.left, 50.0, rate, 24000), 0.5 * magnitudeAt (whole.left, 50.0, rate, 24000));
}

TEST (MasterBusProcessor, LimiterBringsMinus6dBToFullScaleAtMinus12Threshold)
{
    for (const auto rate : testRates)
    {
        MasterBus m (rate);
        m.bus->setLimiterActive (true);
        m.bus->setLimiterThreshold (-12.0);
        m.bus->prepare (512); // snaps the limiter's smoothed threshold and make-up
        Stereo in ((size_t) rate);
        std::fill (in.left.begin(), in.left.end(), 0.5);
        std::fill (in.right.begin(), in.right.end(), 0.5);
        const auto out = m.run (in);
        // 1e-6: the gain-reduction state approaches its target exponentially over a second.
        EXPECT_NEAR (out.left.back(), 1.0, 1e-6) << rate;
        EXPECT_NEAR (out.right.back(), 1.0, 1e-6) << rate;
    }
}

TEST (MasterBusProcessor, SoftClipFollowsQuality)
{
    // Limiter at 0 dB leaves a -12 dB tone alone; the output volume (x4) then drives the clip.
    struct Case
    {
        bool softClip;
        int quality;
        double minPeak, maxPeak;
    };
    // The clip curve maps 1.0 to 0.8 + 0.2 tanh(1) = 0.9523; the oversampled paths add only
    // allpass phase, so their peaks stay within a few hundredths of the curve.
    const Case cases[] = {
        { false, 0, 0.999, 1.001 },
        { true, 0, 0.950, 0.955 },
        { true, 1, 0.93, 0.97 },
        { true, 2, 0.93, 0.97 },
        { true, 3, 0.93, 0.97 },
        { true, 7, 0.999, 1.001 },
    };
    for (const auto rate : testRates)
        for (const auto& c : cases)
        {
            MasterBus m (rate);
            m.bus->setLimiterActive (true);
            m.bus->setSoftClip (c.softClip);
            m.bus->setProcessingQuality (c.quality);
            m.bus->setOutputVolume (1.0);
            m.bus->prepare (512);
            const auto out = m.run (sineStereo (100.0, rate, (int) rate, 0.25));
            const auto p = peakOf (out.left, (size_t) rate / 2);
            EXPECT_GE (p, c.minPeak) << "rate " << rate << " quality " << c.quality;
            EXPECT_LE (p, c.maxPeak) << "rate " << rate << " quality " << c.quality;
        }
}

TEST (MasterBusProcessor, SilenceGivesExactZerosWithEverythingOn)
{
    for (const auto rate : testRates)
        for (int quality = 0; quality < 4; ++quality)
        {
            MasterBus m (rate);
            m.bus->setMultibandActive (true);
            m.bus->setLookAheadMode (0);
            for (int b = 0; b < 3; ++b)
            {
                m.bus->setBandEnabled (b, b != 1);
                m.bus->setBandRatio (b, 4.0);
            }
            m.bus->setLimiterActive (true);
            m.bus->setSoftClip (true);
            m.bus->setProcessingQuality (quality);
            EXPECT_TRUE (allZero (m.run (Stereo (20000)))) << rate << " quality " << quality;
        }
}

TEST (MasterBusProcessor, OutputMetersShowPeakPositions)
{
    for (const auto rate : testRates)
    {
        MasterBus m (rate);
        // Peaks on the last sample of the block, so that the held value has decayed once only.
        Stereo burst (4800);
        burst.left.back() = 1.0;
        burst.right.back() = -0.5;
        m.run (burst, 4800);
        // On the 6 dB scale full scale sits at (0 + 24) / 30 = 0.8 and -6 dB at 18 / 30 = 0.6;
        // 0.01 covers one step of the 256-entry table (0.009 of position near -6 dB).
        EXPECT_NEAR (m.bus->getMeterValue (MasterBusProcessor::outputLeftMeter), 0.8, 0.01) << rate;
        EXPECT_NEAR (m.bus->getMeterValue (MasterBusProcessor::outputRightMeter), 0.6, 0.01) << rate;

        // Silence: the held peak decays and snaps to 0 below the scale's floor.
        m.run (Stereo ((size_t) rate * 2));
        EXPECT_EQ (m.bus->getMeterValue (MasterBusProcessor::outputLeftMeter), 0.0) << rate;
        EXPECT_EQ (m.bus->getMeterValue (MasterBusProcessor::outputRightMeter), 0.0) << rate;
    }
}

TEST (MasterBusProcessor, BandMetersShowGainReductionAndDecay)
{
    MasterBus m (48000.0);
    m.bus->setMultibandActive (true);
    m.bus->setLookAheadMode (2);
    m.bus->setBandEnabled (0, true);
    m.bus->setBandRatio (0, 10.0);
    m.bus->setBandThreshold (0, -40.0);

    // A loud low tone makes band 1 reduce its gain; bands 2 and 3 (disabled) show nothing.
    m.run (sineStereo (60.0, 48000.0, 24000, 0.9));
    EXPECT_GT (m.bus->getMeterValue (MasterBusProcessor::band1ReductionMeter), 0.5);
    EXPECT_EQ (m.bus->getMeterValue (MasterBusProcessor::band2ReductionMeter), 0.0);
    EXPECT_EQ (m.bus->getMeterValue (MasterBusProcessor::band3ReductionMeter), 0.0);

    // An empty block publishes without changing anything.
    const auto before = m.bus->getMeterValue (MasterBusProcessor::band1ReductionMeter);
    m.bus->process (nullptr, nullptr, 0);
    EXPECT_EQ (m.bus->getMeterValue (MasterBusProcessor::band1ReductionMeter), before);

    // Silence: the compressor releases and every meter falls to 0.
    m.run (Stereo (48000 * 3));
    for (int i = 0; i < MasterBusProcessor::numMeters; ++i)
        EXPECT_EQ (m.bus->getMeterValue (i), 0.0) << i;

    // Multiband off: the band meters are fed zeros and fall as well.
    MasterBus off (48000.0);
    off.bus->setMultibandActive (true);
    off.bus->setBandEnabled (0, true);
    off.bus->setBandRatio (0, 10.0);
    off.run (sineStereo (60.0, 48000.0, 24000, 0.9));
    EXPECT_GT (off.bus->getMeterValue (MasterBusProcessor::band1ReductionMeter), 0.5);
    off.bus->setMultibandActive (false);
    off.run (sineStereo (60.0, 48000.0, 48000 * 2, 0.9));
    EXPECT_EQ (off.bus->getMeterValue (MasterBusProcessor::band1ReductionMeter), 0.0);
}

TEST (MasterBusProcessor, MissingChannelCountsAsSilence)
{
    MasterBus m (48000.0);
    m.bus->setMultibandActive (true);
    m.bus->setLimiterActive (true);
    std::vector<double> left (1024, 0.25);
    m.bus->process (left.data(), nullptr, (int) left.size());
    for (const auto v : left)
        ASSERT_TRUE (std::isfinite (v));
    EXPECT_EQ (m.bus->getMeterValue (MasterBusProcessor::outputRightMeter), 0.0);
}

TEST (MasterBusProcessor, ExtremeInputAndSettingsStayFinite)
{
    for (const auto rate : testRates)
        for (int quality = 0; quality < 4; ++quality)
        {
            MasterBus m (rate);
            m.bus->setMultibandActive (true);
            m.bus->setLookAheadMode (0);
            for (int b = 0; b < 3; ++b)
            {
                m.bus->setBandEnabled (b, true);
                m.bus->setBandAttack (b, 0.0);
                m.bus->setBandRelease (b, -5.0);
                m.bus->setBandRatio (b, 0.0);
                m.bus->setBandThreshold (b, -1.0e9);
                m.bus->setBandMakeUp (b, 1000.0);
            }
            m.bus->setCrossoverFrequency (0, 0.0);
            m.bus->setCrossoverFrequency (1, 1.0e9);
            m.bus->setLimiterActive (true);
            m.bus->setLimiterAttack (0.0);
            m.bus->setLimiterRelease (std::numeric_limits<double>::quiet_NaN());
            m.bus->setLimiterThreshold (-200.0);
            m.bus->setSoftClip (true);
            m.bus->setProcessingQuality (quality);
            m.bus->setOutputVolume (1.0);
            m.bus->prepare (256);
            const auto report = extremeCheck ([&] (double* l, double* r, int n) { m.bus->process (l, r, n); });
            EXPECT_TRUE (TestSupport::staysFiniteAndSilent (report)) << "master bus";
            for (int i = 0; i < MasterBusProcessor::numMeters; ++i)
                EXPECT_TRUE (std::isfinite (m.bus->getMeterValue (i)));
        }
}

TEST (MasterBusProcessor, CrossoverBandsHaveTheirCorners)
{
    // Each band runs six one-pole sections at twice the rate with coefficients computed for the
    // host rate: band 1 low-passes at corner 2 f1, band 2 high-passes at f1 / 2 and low-passes at
    // 2 f2, band 3 high-passes at f2 / 2. One section with g = tan(pi corner / fs), heard at
    // frequency f through the doubled rate, has |H| = 1 / sqrt(1 + (t / g)^2) (low-pass) or
    // (t / g) / sqrt(1 + (t / g)^2) (high-pass), t = tan(pi f / (2 fs)).
    const double f1 = 200.0, f2 = 2000.0;
    struct Probe
    {
        int band;
        double hz;
    };
    const Probe probes[] = { { 0, 100.0 }, { 0, 800.0 }, { 0, 3000.0 }, { 1, 200.0 },
                             { 1, 1000.0 }, { 1, 8000.0 }, { 2, 1000.0 }, { 2, 2000.0 } };
    for (const auto rate : testRates)
        for (const auto& p : probes)
        {
            const auto t = std::tan (TestSupport::pi * p.hz / (2.0 * rate));
            const auto lowPass = [&] (double corner)
            {
                const auto r = t / std::tan (TestSupport::pi * corner / rate);
                return std::pow (1.0 + r * r, -3.0);
            };
            const auto highPass = [&] (double corner)
            {
                const auto r = t / std::tan (TestSupport::pi * corner / rate);
                return std::pow (r * r / (1.0 + r * r), 3.0);
            };
            const double expected = p.band == 0   ? lowPass (2.0 * f1)
                                    : p.band == 1 ? highPass (0.5 * f1) * lowPass (2.0 * f2)
                                                  : highPass (0.5 * f2);

            MasterBus m (rate);
            m.bus->setMultibandActive (true);
            m.bus->setLookAheadMode (2);
            m.bus->setBandSolo (p.band, true);
            const int n = (int) rate;
            const double amplitude = 0.1;
            const auto out = m.run (sineStereo (p.hz, rate, n, amplitude));
            const auto measuredDb = TestSupport::toDb (magnitudeAt (out.left, p.hz, rate, (size_t) n / 2) / amplitude);
            // 0.3 dB: the half-band stages' passband ripple and the probe's leakage; a corner off
            // by a factor of two moves the probes at and beyond the corners by 3 dB or more.
            EXPECT_NEAR (measuredDb, TestSupport::toDb (expected), 0.3) << "rate " << rate << " band " << p.band + 1 << " at " << p.hz;
        }
}

TEST (MasterBusProcessor, BandsStayAlignedThroughALookAheadChange)
{
    // A running compressor reads its input D samples back from the next sample after the
    // look-ahead changes; a disabled band's delay line must do the same, or it plays stale samples
    // against the compressed bands for D samples after every change.
    for (const auto rate : testRates)
    {
        MasterBus mixed (rate), compressed (rate);
        for (auto* m : { &mixed, &compressed })
        {
            m->bus->setMultibandActive (true);
            m->bus->setLookAheadMode (0);
            m->bus->prepare (512);
            for (int b = 0; b < 3; ++b)
                m->bus->setBandEnabled (b, m == &compressed || b == 1);
        }
        const auto signal = fromMono (TestSupport::whiteNoise (4096, 23, 0.1f));
        for (const int mode : { 0, 1, 0, 1 })
        {
            mixed.bus->setLookAheadMode (mode);
            compressed.bus->setLookAheadMode (mode);
            // Ratio 1 and 0 dB make-up: a compressed band equals a delayed one; 1e-12 for rounding.
            EXPECT_LT (maxAbsDifference (mixed.run (signal), compressed.run (signal)), 1e-12)
                << "rate " << rate << " after switching to look-ahead mode " << mode;
        }
    }
}

TEST (MasterBusProcessor, ALookAheadSetOnceTheMasterWasQuietForItsMemoryIsTakenAtTheNextSound)
{
    // The master remembers 10 ms of what went in (480 samples at 48 kHz) and, with its bands on,
    // their 5 ms look-ahead (240) besides. Quiet for its memory without the bands, it holds
    // nothing that can still come out: turning the bands on with their look-ahead leaves it
    // standing still, so the next sound takes the output volume set with them at once, as a twin
    // that took it at the change. Changed while it still held the last sound, the volume glides.
    constexpr double rate = 48000.0;
    constexpr int block = 64, memoryBefore = 480, memoryAfter = 480 + 240;
    const auto burst = noiseStereo (2048);
    struct Gap
    {
        int changeAt, nextAt;
        bool settles;
    };
    const Gap gaps[] = { { memoryBefore + block, memoryAfter - block, true },
                         { memoryBefore, memoryAfter - block, true },
                         { memoryBefore - block, memoryAfter - block, false } };
    for (const auto& gap : gaps)
    {
        SCOPED_TRACE ("changed after " + std::to_string (gap.changeAt) + " quiet samples, the next sound after " + std::to_string (gap.nextAt));
        MasterBus changed (rate), atOnce (rate);
        for (auto* m : { &changed, &atOnce })
        {
            m->bus->setLimiterActive (false);
            m->bus->setMultibandActive (false);
            m->bus->setLookAheadMode (2);
            m->run (burst, block);
            m->run (Stereo ((size_t) gap.changeAt), block);
            m->bus->setLookAheadMode (0);
            m->bus->setMultibandActive (true);
            m->bus->setOutputVolume (0.25);
        }
        atOnce.bus->settleSmoothedValues();
        for (auto* m : { &changed, &atOnce })
            m->run (Stereo ((size_t) (gap.nextAt - gap.changeAt)), block);
        const auto heard = changed.run (burst, block);
        const auto had = atOnce.run (burst, block);
        double d = 0.0;
        for (size_t i = 0; i < heard.size(); ++i)
            d = std::max ({ d, std::abs (heard.left[i] - had.left[i]), std::abs (heard.right[i] - had.right[i]) });
        std::printf ("master: changed after %d quiet samples (memory %d, then %d), the next sound after %d: %g from the twin that took it at once\n",
                     gap.changeAt, memoryBefore, memoryAfter, gap.nextAt, d);
        if (gap.settles)
        {
            EXPECT_LT (d, 1.0e-9) << "quiet for its memory at the change: the next sound takes the settings at once";
        }
        else
        {
            EXPECT_GT (d, 1.0e-4) << "the last sound still in its memory: the volume glides";
        }
    }
}
