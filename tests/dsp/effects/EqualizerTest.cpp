#include <gtest/gtest.h>

#include "dsp/effects/Equalizer.h"
#include "dsp/effects/FxTestHelpers.h"
#include "dsp/blocks/SampleRateConstants.h"

#include <algorithm>
#include <iterator>
#include <memory>

using namespace FxTest;

namespace
{
// An EQ as the engine leaves it: every band at 0 dB, shelves at 100 Hz and 10 kHz, bells at 1 and
// 3 kHz, one octave wide.
struct EqUnderTest
{
    explicit EqUnderTest (double rate, double constructionRate = 0.0)
    {
        constants.setSampleRate (constructionRate > 0.0 ? constructionRate : rate);
        eq = std::make_unique<Equalizer> (constants);
        eq->setLowMode (0);
        eq->setHighMode (0);
        const double freqs[] = { 100.0, 1000.0, 3000.0, 10000.0 };
        for (int b = 0; b < 4; ++b)
        {
            eq->setBandGain (b, 0.0);
            eq->setBandFrequency (b, freqs[b]);
            eq->setBandWidth (b, 1.0);
        }
        if (constructionRate > 0.0)
            constants.setSampleRate (rate);
        eq->prepare();
        eq->reset();
    }

    Stereo run (Stereo s) { return render ([this] (double* l, double* r, int n) { eq->process (l, r, n); }, std::move (s)); }

    /** Gain in dB at one frequency: a quiet tone (far from the integrators' saturation), measured
        after half a second of settling. */
    double gainDbAt (double hz)
    {
        const int n = (int) constants.sampleRate;
        const double amplitude = 0.001;
        const auto out = run (sineStereo (hz, constants.sampleRate, n, amplitude));
        return TestSupport::toDb (magnitudeAt (out.left, hz, constants.sampleRate, (size_t) n / 2) / amplitude);
    }

    SampleRateConstants constants;
    std::unique_ptr<Equalizer> eq;
};
} // namespace

TEST (Equalizer, BellFrequenciesLandWhereAskedAtEveryRate)
{
    // Built at 44.1 kHz like the plug-in's first instance, then moved to the rate under test.
    const double centres[] = { 100.0, 1000.0, 5000.0, 10000.0, 16000.0 };
    for (const auto rate : testRates)
        for (const auto centre : centres)
        {
            auto measure = [&] (double hz)
            {
                EqUnderTest e (rate, 44100.0);
                e.eq->setBandGain (Equalizer::bell1Band, 12.0);
                e.eq->setBandFrequency (Equalizer::bell1Band, centre);
                e.eq->setBandWidth (Equalizer::bell1Band, 1.0);
                e.eq->setBandFrequency (Equalizer::bell2Band, 20.0); // other bands out of the way
                e.eq->setBandFrequency (Equalizer::lowBand, 20.0);
                e.eq->setBandFrequency (Equalizer::highBand, 16000.0);
                e.eq->prepare();
                e.eq->reset();
                return e.gainDbAt (hz);
            };
            const auto atCentre = measure (centre);
            // The gain table's nearest entry to +12 dB is 11.99 dB; the other bands sit at
            // -0.0117 dB (the table has no exact 0 dB): 0.4 dB covers both and the probe.
            EXPECT_NEAR (atCentre, 12.0, 0.4) << "rate " << rate << " centre " << centre;
            // A semitone to either side is lower: the peak is at the asked frequency.
            const auto semitone = std::pow (2.0, 1.0 / 12.0);
            EXPECT_LT (measure (centre * semitone), atCentre - 0.3) << "rate " << rate << " centre " << centre;
            EXPECT_LT (measure (centre / semitone), atCentre - 0.3) << "rate " << rate << " centre " << centre;
        }
}

TEST (Equalizer, BellFollowsASecondRateChange)
{
    // Built at 44.1 kHz, prepared at 96 kHz, then moved to 48 kHz: the bell still peaks where asked.
    auto measure = [] (double hz)
    {
        EqUnderTest e (96000.0, 44100.0);
        e.eq->setBandGain (Equalizer::bell1Band, 12.0);
        e.eq->setBandFrequency (Equalizer::bell1Band, 10000.0);
        e.constants.setSampleRate (48000.0);
        e.eq->prepare();
        e.eq->reset();
        return e.gainDbAt (hz);
    };
    const auto atCentre = measure (10000.0);
    // 0.4 dB as in the test above: the table's +11.99 dB and the other bands' -0.0117 dB.
    EXPECT_NEAR (atCentre, 12.0, 0.4);
    const auto semitone = std::pow (2.0, 1.0 / 12.0);
    EXPECT_LT (measure (10000.0 * semitone), atCentre - 0.3);
    EXPECT_LT (measure (10000.0 / semitone), atCentre - 0.3);
}

TEST (Equalizer, ShelvesSitAtTheirCornersAtEveryRate)
{
    for (const auto rate : testRates)
    {
        auto shelfGain = [&] (int band, double corner, double probe)
        {
            EqUnderTest e (rate, 44100.0);
            e.eq->setBandGain (band, 12.0);
            e.eq->setBandFrequency (band, corner);
            e.eq->prepare();
            e.eq->reset();
            return e.gainDbAt (probe);
        };
        // A shelf of +12 dB is half way (+6 dB) at its corner, full far inside, 0 dB far outside;
        // 1 dB covers the probes' distance from the asymptotes and the other bands' -0.0117 dB.
        EXPECT_NEAR (shelfGain (Equalizer::lowBand, 200.0, 200.0), 6.0, 1.0) << rate;
        EXPECT_NEAR (shelfGain (Equalizer::lowBand, 200.0, 25.0), 12.0, 1.0) << rate;
        EXPECT_NEAR (shelfGain (Equalizer::highBand, 8000.0, 8000.0), 6.0, 1.0) << rate;
        EXPECT_NEAR (shelfGain (Equalizer::highBand, 8000.0, 500.0), 0.0, 1.0) << rate;
    }
}

TEST (Equalizer, GainIsClampedToTwentyFourDb)
{
    auto render30And24 = [] (double dB)
    {
        EqUnderTest e (48000.0);
        e.eq->setBandGain (Equalizer::bell1Band, dB);
        e.eq->prepare();
        e.eq->reset();
        return e.run (sineStereo (1000.0, 48000.0, 9600, 0.001));
    };
    EXPECT_EQ (maxAbsDifference (render30And24 (30.0), render30And24 (24.0)), 0.0);
}

TEST (Equalizer, ZeroDbReadsTheNearestTableEntry)
{
    // The table has no exact 0 dB entry: 0 dB reads -0.0117 dB per band. Four bands in series at
    // 1 kHz: the bells' -0.0117 dB peaks and the shelves' skirts; well within a tenth of a dB.
    EqUnderTest e (48000.0);
    const auto g = e.gainDbAt (1000.0);
    EXPECT_LT (g, 0.0);
    EXPECT_GT (g, -0.1);
}

TEST (Equalizer, GateOutputsExactSilenceAndSkipsQuietInput)
{
    for (const auto rate : testRates)
    {
        EqUnderTest e (rate);
        e.eq->setBandGain (Equalizer::bell1Band, 12.0);
        e.eq->prepare();
        e.eq->reset();

        // Fresh: digital silence stays exact zeros.
        EXPECT_TRUE (allZero (e.run (Stereo (4096))));
        EXPECT_FALSE (e.eq->isGateOpen());

        // A tone opens the gate; after it, a long silence lets the output decay below -96 dB.
        e.run (sineStereo (1000.0, rate, 4096, 0.5));
        EXPECT_TRUE (e.eq->isGateOpen());
        e.run (Stereo ((size_t) rate));
        EXPECT_FALSE (e.eq->isGateOpen()) << rate;
        EXPECT_TRUE (allZero (e.run (Stereo (4096)))) << rate;

        // Input below -96 dB while the gate is closed is replaced by silence.
        Stereo whisper (4096);
        std::fill (whisper.left.begin(), whisper.left.end(), 1.0e-5);
        std::fill (whisper.right.begin(), whisper.right.end(), -1.0e-5);
        EXPECT_TRUE (allZero (e.run (whisper))) << rate;
    }
}

TEST (Equalizer, ExtremeInputAndSettingsStayFinite)
{
    for (const auto rate : testRates)
        for (const int cut : { 0, 1 })
        {
            EqUnderTest e (rate);
            e.eq->setLowMode (cut);
            e.eq->setHighMode (cut);
            const double freqs[] = { -50.0, 0.0, 1.0e9, 30000.0 };
            const double widths[] = { 4.0, 0.5, -100.0, 100.0 };
            for (int b = 0; b < 4; ++b)
            {
                e.eq->setBandGain (b, b % 2 == 0 ? 1.0e9 : -1.0e9);
                e.eq->setBandFrequency (b, freqs[b]);
                e.eq->setBandWidth (b, widths[b]);
            }
            e.eq->setBandFrequency (0, std::numeric_limits<double>::quiet_NaN());
            e.eq->prepare();
            e.eq->reset();
            const auto report = extremeCheck ([&] (double* l, double* r, int n) { e.eq->process (l, r, n); });
            EXPECT_TRUE (TestSupport::staysFiniteAndSilent (report)) << (cut ? "eq cut" : "eq shelf");
        }
}

TEST (Equalizer, CutModesResonateByTheirWidth)
{
    // "Cut" turns band 1 into a high-pass and band 4 into a low-pass whose resonance is the stored
    // width 9 - 2 v itself; the state-variable filter's Q is then resonance + 0.53, its gain at the
    // corner. Shelf mode at 0 dB leaves the same probe flat.
    struct Case
    {
        int band;
        double corner, widthParameter;
    };
    const Case cases[] = { { Equalizer::lowBand, 1000.0, 4.0 }, { Equalizer::lowBand, 1000.0, 2.0 },
                           { Equalizer::highBand, 2000.0, 0.5 }, { Equalizer::highBand, 2000.0, 3.0 } };
    for (const auto rate : testRates)
        for (const auto& c : cases)
        {
            auto gainAtCorner = [&] (int modeIndex, double probe)
            {
                EqUnderTest e (rate);
                e.eq->setLowMode (modeIndex);
                e.eq->setHighMode (modeIndex);
                e.eq->setBandFrequency (c.band, c.corner);
                e.eq->setBandWidth (c.band, c.widthParameter);
                e.eq->prepare();
                e.eq->reset();
                return e.gainDbAt (probe);
            };
            const auto q = (9.0 - 2.0 * c.widthParameter) + (double) 0.53f;
            // 0.2 dB: the bells' -0.0117 dB and the other band's skirt at the probe.
            EXPECT_NEAR (gainAtCorner (1, c.corner), TestSupport::toDb (q), 0.2)
                << "rate " << rate << " band " << c.band << " width " << c.widthParameter;
            EXPECT_NEAR (gainAtCorner (0, c.corner), 0.0, 0.2) << "rate " << rate << " band " << c.band;
            // Two octaves into the stop band a second-order cut is far down.
            const auto stop = c.band == Equalizer::lowBand ? c.corner / 4.0 : c.corner * 4.0;
            EXPECT_LT (gainAtCorner (1, stop), -18.0) << "rate " << rate << " band " << c.band;
        }
}

// The bands work through a block side by side, one sample apart. Blocks of any length give the
// samples of the plain order, each sample through each band in turn: loud enough for both of the
// saturation's forms, while the settings glide, and across a switch to the cut modes. The plain
// order is a block of one sample, or, where the gate closes within a block (the rest of the block
// still runs through the filters), a block of the same length whose settings were just set again.
TEST (Equalizer, BlocksOfAnyLengthGiveTheSamplesOfThePlainOrder)
{
    for (const bool withSilence : { false, true })
        for (const auto rate : testRates)
        {
            EqUnderTest reference (rate), blocks (rate);
            for (auto* e : { &reference, &blocks })
            {
                e->eq->setBandGain (Equalizer::lowBand, 9.0);
                e->eq->setBandGain (Equalizer::bell1Band, -12.0);
                e->eq->setBandGain (Equalizer::bell2Band, 18.0);
                e->eq->setBandGain (Equalizer::highBand, -6.0);
                e->eq->prepare();
                e->eq->reset();
            }
            auto in = noiseStereo (2 * (size_t) rate, 11, 2.5);
            // A second of silence closes the gate; the noise after it opens it again.
            const size_t quietFrom = in.size() / 4, quietTo = quietFrom + (size_t) rate;
            if (withSilence)
            {
                std::fill (in.left.begin() + (long) quietFrom, in.left.begin() + (long) quietTo, 0.0);
                std::fill (in.right.begin() + (long) quietFrom, in.right.begin() + (long) quietTo, 0.0);
            }
            Stereo plain = in, many = in;
            const int lengths[] { 256, 1, 2, 3, 4, 5, 64, 1000, 37, 513 };
            size_t at = 0;
            bool closed = false;
            for (int round = 0; at < in.size(); ++round)
            {
                if (round == 6)
                    for (auto* e : { &reference, &blocks })
                    {
                        e->eq->setBandFrequency (Equalizer::bell2Band, 6000.0);
                        e->eq->setBandWidth (Equalizer::bell1Band, 3.0);
                    }
                if (round == 12)
                    for (auto* e : { &reference, &blocks })
                    {
                        e->eq->setLowMode (1);
                        e->eq->setHighMode (1);
                    }
                const auto n = std::min ((size_t) lengths[(size_t) round % std::size (lengths)], in.size() - at);
                if (withSilence)
                {
                    // The same value again: the glide's steps move nothing, yet they are taken.
                    reference.eq->setBandGain (Equalizer::highBand, -6.0);
                    reference.eq->process (&plain.left[at], &plain.right[at], (int) n);
                }
                else
                    for (size_t i = at; i < at + n; ++i)
                        reference.eq->process (&plain.left[i], &plain.right[i], 1);
                blocks.eq->process (&many.left[at], &many.right[at], (int) n);
                closed = closed || ! blocks.eq->isGateOpen();
                ASSERT_EQ (blocks.eq->isGateOpen(), reference.eq->isGateOpen()) << rate << " " << at;
                at += n;
            }
            EXPECT_EQ (closed, withSilence) << rate;
            for (size_t i = 0; i < in.size(); ++i)
            {
                ASSERT_EQ (many.left[i], plain.left[i]) << withSilence << " " << rate << " " << i;
                ASSERT_EQ (many.right[i], plain.right[i]) << withSilence << " " << rate << " " << i;
            }
            EXPECT_GT (peakOf (many.left, quietTo), 1.0) << rate;
        }
}
