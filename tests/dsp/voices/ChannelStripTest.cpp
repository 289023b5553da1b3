#include <gtest/gtest.h>

#include "support/ExtremeInputAssertions.h"
#include "support/SignalChecks.h"
#include "support/StripRender.h"

#include <cmath>

using namespace TestSupport;

namespace
{
std::vector<double> noise (int n, double amplitude = 0.5)
{
    const auto x = whiteNoise (n, 7, (float) amplitude);
    return std::vector<double> (x.begin(), x.end());
}

double maxDifference (const std::vector<double>& a, const std::vector<double>& b)
{
    double d = 0.0;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        d = std::max (d, std::abs (a[i] - b[i]));
    return d;
}

std::vector<double> shifted (const std::vector<double>& x, int lag)
{
    std::vector<double> y (x.size(), 0.0);
    for (size_t i = (size_t) lag; i < x.size(); ++i)
        y[i] = x[i - (size_t) lag];
    return y;
}

/** Where the last sound above the threshold leaves the strip, on any of its outputs. */
int quietFromOf (const StripOutputs& ring)
{
    int quietFrom = 0;
    for (const auto* channel : { &ring.mainL, &ring.mainR, &ring.sendL, &ring.sendR })
        for (size_t i = 0; i < channel->size(); ++i)
            if (std::abs ((*channel)[i]) > ChannelStrip::activityThreshold)
                quietFrom = std::max (quietFrom, (int) i + 1);
    return quietFrom;
}
} // namespace

// The spread lines read through their interpolation kernel even at zero delay: every output is
// the input through that kernel, lagging by the same fixed number of samples.
TEST (ChannelStrip, UnityLevelPassesTheInputThroughTheSpreadLine)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        StripRender render (rate);
        const auto input = noise (4096);
        const auto out = render.render (input);
        EXPECT_LT (maxDifference (out.mainL, throughSpreadLine (render.constants, input)), 1e-12) << rate;
        EXPECT_EQ (out.mainL, out.mainR);
        EXPECT_EQ (out.mainL, out.masterL);
        EXPECT_EQ (out.mainR, out.masterR);
        EXPECT_EQ (out.mainL, out.directL);
        EXPECT_EQ (out.mainR, out.directR);

        std::vector<double> click (256, 0.0);
        click[10] = 1.0;
        const auto response = throughSpreadLine (render.constants, click);
        const int lag = (int) (std::max_element (response.begin(), response.end()) - response.begin()) - 10;
        EXPECT_EQ (bestLag (input, out.mainL, 32), lag);
        std::printf ("spread line at %.0f Hz: lag %d samples, gain at 0 Hz %.6f\n", rate, lag, spreadLineDcGain (render.constants));
    }
}

TEST (ChannelStrip, PanningIsABalance)
{
    struct Row
    {
        float panning; // normalised
        double left, right;
    };
    const Row rows[] = { { 0.0f, 1.0, 0.0 }, { 0.25f, 1.0, 0.5 }, { 0.5f, 1.0, 1.0 }, { 0.75f, 0.5, 1.0 }, { 1.0f, 0.0, 1.0 } };
    for (const auto& row : rows)
    {
        StripRender render (48000.0);
        render.setRowsAndSnap ({ { ChannelStrip::panningRow, row.panning } });
        const std::vector<double> input (2048, 0.25);
        const auto out = render.render (input);
        const double unity = 0.25 * spreadLineDcGain (render.constants);
        EXPECT_NEAR (out.mainL.back(), unity * row.left, 1e-7) << row.panning;
        EXPECT_NEAR (out.mainR.back(), unity * row.right, 1e-7) << row.panning;
    }
}

TEST (ChannelStrip, SendFollowsTheLevelUnlessPreLevel)
{
    struct Row
    {
        float level, amount;
        bool preLevel;
        double expectedMain, expectedSend;
    };
    // 16 n^4: 0.5 is unity, 0.25 is 1/16.
    const Row rows[] = { { 0.5f, 0.5f, false, 1.0, 1.0 },
                         { 0.25f, 0.5f, false, 0.0625, 0.0625 },
                         { 0.25f, 0.5f, true, 0.0625, 1.0 },
                         { 0.5f, 0.25f, false, 1.0, 0.0625 },
                         { 0.0f, 0.5f, true, 0.0, 1.0 } };
    for (const auto& row : rows)
    {
        StripRender render (48000.0);
        render.setRowsAndSnap ({ { ChannelStrip::levelRow, row.level },
                                 { ChannelStrip::sendAmountRow, row.amount },
                                 { ChannelStrip::sendPreLevelRow, row.preLevel ? 1.0f : 0.0f } });
        const std::vector<double> input (2048, 0.5);
        const auto out = render.render (input);
        const double unity = 0.5 * spreadLineDcGain (render.constants);
        EXPECT_NEAR (out.mainL.back(), unity * row.expectedMain, 1e-7) << row.level << ' ' << row.preLevel;
        EXPECT_NEAR (out.sendL.back(), unity * row.expectedSend, 1e-7) << row.amount << ' ' << row.preLevel;
        EXPECT_EQ (out.sendL, out.sendR);
    }
}

TEST (ChannelStrip, SendAmountAtTheBottomIsInaudible)
{
    StripRender render (48000.0);
    const std::vector<double> input (2048, 1.0);
    const auto out = render.render (input);
    EXPECT_NEAR (out.sendL.back() / spreadLineDcGain (render.constants), 1e-16, 1e-20);
}

TEST (ChannelStrip, StereoSpreadDelaysOneChannel)
{
    struct Row
    {
        float spreadMs;
        int leftMinusRight;
    };
    const Row rows[] = { { 2.0f, 96 }, { -2.0f, -96 }, { 0.0f, 0 } };
    for (const auto& row : rows)
    {
        StripRender render (48000.0);
        render.setRowsAndSnap ({ { ChannelStrip::stereoSpreadRow, row.spreadMs }, { ChannelStrip::sendStereoSpreadRow, row.spreadMs } });
        std::vector<double> input (1024, 0.0);
        input[100] = 1.0;
        const auto out = render.render (input);
        const auto peakAt = [] (const std::vector<double>& x)
        {
            return (int) (std::max_element (x.begin(), x.end(), [] (double a, double b) { return std::abs (a) < std::abs (b); }) - x.begin());
        };
        EXPECT_EQ (peakAt (out.mainL) - peakAt (out.mainR), row.leftMinusRight) << row.spreadMs;
        EXPECT_EQ (peakAt (out.sendL) - peakAt (out.sendR), row.leftMinusRight) << row.spreadMs;
        EXPECT_FLOAT_EQ (render.strip().getSpreadDelayTarget (row.spreadMs >= 0 ? 0 : 1), std::abs (row.spreadMs) * 48.0f);
    }
}

TEST (ChannelStrip, InputBelowTheThresholdGivesExactZerosAndOneSampleAboveWakesIt)
{
    StripRender render (48000.0);
    std::vector<double> input (4096, ChannelStrip::activityThreshold);
    for (size_t i = 0; i < input.size(); i += 2)
        input[i] = -ChannelStrip::activityThreshold;
    auto out = render.render (input);
    for (const auto* channel : { &out.mainL, &out.mainR, &out.sendL, &out.sendR, &out.masterL, &out.directR })
        for (const double s : *channel)
            ASSERT_EQ (s, 0.0);
    EXPECT_FALSE (render.strip().active);

    // One sample just above the threshold, at the last sample of a block: the strip wakes on it.
    input.assign (StripRender::blockSize, 0.0);
    input.back() = std::nextafter (ChannelStrip::activityThreshold, 1.0);
    render.render (input);
    EXPECT_TRUE (render.strip().active);
}

TEST (ChannelStrip, DisabledStripOutputsZeros)
{
    StripRender render (48000.0);
    render.strip().enabled = false;
    const auto out = render.render (noise (2048));
    for (const auto* channel : { &out.mainL, &out.mainR, &out.sendL, &out.sendR, &out.masterL, &out.directR })
        for (const double s : *channel)
            ASSERT_EQ (s, 0.0);
}

TEST (ChannelStrip, CompensationShiftsByExactlyItsDelay)
{
    for (const int d : { 0, 1, 221, 978 })
    {
        StripRender plain (48000.0), compensated (48000.0);
        compensated.strip().compensationDelayOn = true;
        compensated.strip().setCompensationDelay (d);
        const auto input = noise (4096);
        const auto reference = plain.render (input);
        const auto out = compensated.render (input);
        EXPECT_EQ (out.mainL, shifted (reference.mainL, d)) << d;
    }
}

TEST (ChannelStrip, ResetEmptiesTheCompensationRing)
{
    StripRender used (48000.0), fresh (48000.0);
    for (auto* render : { &used, &fresh })
    {
        render->strip().compensationDelayOn = true;
        render->strip().setCompensationDelay (240); // 5 ms
    }
    used.render (std::vector<double> (1000, 0.9));
    used.strip().reset();
    EXPECT_EQ (used.strip().getCompensationDelay(), 240);

    // Silence after one barely audible sample that wakes the strip: what comes out is exactly
    // what a strip that never played gives, with no trace of the loud block.
    std::vector<double> input (2048, 0.0);
    input[0] = 2.0 * ChannelStrip::activityThreshold;
    const auto out = used.render (input);
    const auto reference = fresh.render (input);
    EXPECT_EQ (out.mainL, reference.mainL);
    EXPECT_EQ (out.sendR, reference.sendR);
    EXPECT_LT (peak (out.mainL.data(), (int) out.mainL.size()), 1e-4);
}

TEST (ChannelStrip, FilterSettingsAreInertWhileFilterEqIsOff)
{
    StripRender plain (48000.0), switched (48000.0);
    switched.setRowsAndSnap ({ { ChannelStrip::filterEqActiveRow, 0.0f },
                               { ChannelStrip::loCutActiveRow, 1.0f },
                               { ChannelStrip::loCutFreqRow, 5000.0f },
                               { ChannelStrip::hiCutActiveRow, 1.0f },
                               { ChannelStrip::hiCutFreqRow, 100.0f },
                               { ChannelStrip::peak1ActiveRow, 1.0f },
                               { ChannelStrip::peak1GainRow, 24.0f } });
    plain.setRowsAndSnap ({ { ChannelStrip::filterEqActiveRow, 0.0f } });
    const auto input = noise (4096);
    EXPECT_EQ (plain.render (input).mainL, switched.render (input).mainL);
}

TEST (ChannelStrip, FilterEqWithEverySwitchOffKeepsTheLowFrequencyLevel)
{
    StripRender render (48000.0);
    render.setRowsAndSnap ({ { ChannelStrip::filterEqActiveRow, 1.0f } });
    const auto input = sineDouble (200.0, 48000.0, 48000, 0.5);
    const auto out = render.render (input);
    const std::vector<float> tail (out.mainL.end() - 24000, out.mainL.end());
    EXPECT_NEAR (magnitudeAt (tail, 200.0, 48000.0), 0.5, 0.005);
}

TEST (ChannelStrip, TwelveDecibelBellMeasuresTwelveDecibelsAtItsCentre)
{
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        StripRender render (rate);
        render.setRowsAndSnap ({ { ChannelStrip::filterEqActiveRow, 1.0f },
                                 { ChannelStrip::peak1ActiveRow, 1.0f },
                                 { ChannelStrip::peak1FreqRow, 1000.0f },
                                 { ChannelStrip::peak1WidthRow, 2.0f },
                                 { ChannelStrip::peak1GainRow, 12.0f } });
        const int n = (int) rate;
        const auto input = sineDouble (1000.0, rate, n, 0.1);
        const auto out = render.render (input);
        const std::vector<float> tail (out.mainL.end() - n / 2, out.mainL.end());
        const double gainDb = toDb (magnitudeAt (tail, 1000.0, rate) / 0.1);
        EXPECT_NEAR (gainDb, 12.0, 0.2) << rate; // the bell's centre gain is A^2 by construction
    }
}

TEST (ChannelStrip, CompressorNeverRaisesTheLevelAndDelaysByItsLookAhead)
{
    struct Row
    {
        float threshold;
        int lookAheadChoice;
        int lookAheadSamples; // at 48 kHz
    };
    const Row rows[] = { { 0.0f, 0, 240 }, { 0.0f, 1, 48 }, { 0.0f, 2, 0 }, { -24.0f, 0, 240 }, { -48.0f, 2, 0 } };
    for (const auto& row : rows)
    {
        StripRender plain (48000.0), compressed (48000.0);
        compressed.setRowsAndSnap ({ { ChannelStrip::compressorActiveRow, 1.0f },
                                     { ChannelStrip::compressorLookAheadRow, (float) row.lookAheadChoice },
                                     { ChannelStrip::compressorThresholdRow, row.threshold },
                                     { ChannelStrip::compressorRatioRow, 20.0f } });
        // The compressor glides to a new threshold on its own (the strip's snap does not reach
        // it); a prepare starts it there, as after a host's start-up.
        compressed.voice.prepare();
        EXPECT_EQ (compressed.strip().getLookAheadSamples(), row.lookAheadSamples);
        // Below full scale, so that a threshold of 0 dB is never crossed. The first half lets the
        // envelope settle.
        const int n = 16384, half = n / 2;
        const auto input = noise (n, 0.9);
        const auto reference = plain.render (input);
        const auto out = compressed.render (input);
        const auto delayed = shifted (reference.mainL, row.lookAheadSamples);
        const std::vector<double> settled (out.mainL.begin() + half, out.mainL.end());
        const std::vector<double> settledReference (delayed.begin() + half, delayed.end());

        // Levels over 256-sample windows: the spread line's kernel smears single samples.
        for (int start = 0; start + 256 <= half; start += 256)
        {
            double level = 0.0, referenceLevel = 0.0;
            for (int i = start; i < start + 256; ++i)
            {
                level += settled[(size_t) i] * settled[(size_t) i];
                referenceLevel += settledReference[(size_t) i] * settledReference[(size_t) i];
            }
            ASSERT_LE (level, referenceLevel * (1.0 + 1e-9)) << start;
        }
        if (row.threshold == 0.0f)
            EXPECT_LT (maxDifference (settled, settledReference), 1e-9) << "untouched below the threshold";
        else
            EXPECT_GT (maxDifference (settled, settledReference), 0.05) << "reduces above the threshold";
    }
}

TEST (ChannelStrip, SnappedSettingsDoNotGlide)
{
    StripRender render (48000.0);
    render.setRowsAndSnap ({ { ChannelStrip::levelRow, 0.25f }, { ChannelStrip::stereoSpreadRow, 1.0f } });
    const auto& smoother = render.strip().getSmoother();
    EXPECT_EQ (smoother.getCurrent (ChannelStrip::levelGain), 0.0625);
    const std::vector<double> input (1024, 0.5);
    const auto out = render.render (input);
    const double expected = 0.5 * 0.0625 * spreadLineDcGain (render.constants);
    EXPECT_NEAR (out.mainR[200], expected, 1e-8);
    EXPECT_NEAR (out.mainL[200], expected, 1e-8) << "the left line is already at 48 samples";
}

TEST (ChannelStrip, UnsnappedLevelGlides)
{
    // A level changed while the strip sounds glides; a strip that wakes starts on its settings
    // (nobody heard them glide while it slept).
    StripRender render (48000.0);
    const std::vector<double> input (1024, 0.5);
    render.render (input);
    ASSERT_TRUE (render.strip().active);
    render.setRow (ChannelStrip::levelRow, 0.25f);
    const auto out = render.render (input);
    EXPECT_GT (out.mainR[100], 0.5 * 0.0625 + 0.01);

    StripRender asleep (48000.0), allAlong (48000.0);
    asleep.setRow (ChannelStrip::levelRow, 0.25f);
    allAlong.setRowsAndSnap ({ { ChannelStrip::levelRow, 0.25f } });
    EXPECT_EQ (asleep.render (input).mainR, allAlong.render (input).mainR);
}

TEST (ChannelStrip, AnAwakeStripQuietForItsMemoryTakesItsSettingsAtTheNextSound)
{
    // After a note the strip stays awake for a while (its activity decays), but once nothing above
    // the threshold went in or came out for as long as anything in it can still come out, nobody
    // hears a setting glide: the next note sounds as if the setting had come at the start of the
    // silence. A shorter silence leaves the strip's memory holding the note: the setting glides.
    // What the strip must remember is written out per case, from what it holds: 10 ms of its
    // filters (480 samples at 48 kHz), the 16-sample window of its spread lines, and the spread
    // itself, the compressor's look-ahead and the compensation ring where they are on.
    struct Case
    {
        const char* name;
        int row;
        float to;
        std::vector<std::pair<int, float>> scene;
        int memorySamples;
        int compensationSamples = 0;
    };
    constexpr int filters = 480, window = 16;
    const Case cases[] = {
        { "level", ChannelStrip::levelRow, 0.25f, {}, filters + window },
        { "panning", ChannelStrip::panningRow, 0.9f, {}, filters + window },
        { "send amount", ChannelStrip::sendAmountRow, 0.2f, { { ChannelStrip::sendAmountRow, 0.8f } }, filters + window },
        { "bell gain", ChannelStrip::peak1GainRow, -12.0f,
          { { ChannelStrip::filterEqActiveRow, 1.0f }, { ChannelStrip::peak1ActiveRow, 1.0f }, { ChannelStrip::peak1GainRow, 9.0f } },
          filters + window },
        { "compressor threshold", ChannelStrip::compressorThresholdRow, -40.0f,
          { { ChannelStrip::compressorActiveRow, 1.0f }, { ChannelStrip::compressorRatioRow, 10.0f } }, filters + window },
        { "compressor threshold, 5 ms look-ahead", ChannelStrip::compressorThresholdRow, -40.0f,
          { { ChannelStrip::compressorActiveRow, 1.0f }, { ChannelStrip::compressorRatioRow, 10.0f }, { ChannelStrip::compressorLookAheadRow, 0.0f } },
          filters + window + 240 },
        // The memory counts the longer spread, the one the line glides to.
        { "stereo spread", ChannelStrip::stereoSpreadRow, 8.0f, {}, filters + window + 384 },
        { "level behind a 10 ms compensation ring", ChannelStrip::levelRow, 0.25f, {}, filters + window + 480, 480 },
    };
    constexpr double rate = 48000.0;
    const auto burst = noise (2048);
    // Tolerance: the twin changed early glides to its target through the silence and may rest an
    // ulp beside it; a glide heard in the note differs by orders of magnitude more.
    constexpr double sameNote = 1.0e-9;
    constexpr int margin = 48; // 1 ms either side of where the memory ends
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto prepareTwin = [&c, &burst] (StripRender& r) {
            for (const auto& [row, value] : c.scene)
                r.setRow (row, value);
            if (c.compensationSamples > 0)
            {
                r.strip().compensationDelayOn = true;
                r.strip().setCompensationDelay (c.compensationSamples);
            }
            r.strip().settleSmoothedValues();
            return r.render (burst);
        };

        // The silence starts where the note's last sound above the threshold leaves the strip.
        StripRender probe (rate);
        prepareTwin (probe);
        const int quietFrom = quietFromOf (probe.render (std::vector<double> (4800, 0.0)));

        struct Gap
        {
            int samples;
            bool settles;
        };
        const Gap gaps[] = { { 4800, true },
                             { 19200, true },
                             { 240, false },
                             { quietFrom + c.memorySamples - margin, false },
                             { quietFrom + c.memorySamples + margin, true } };
        for (const auto& gap : gaps)
        {
            SCOPED_TRACE ("silence of " + std::to_string (gap.samples) + " samples, the last sound leaving at "
                          + std::to_string (quietFrom));
            StripRender late (rate), early (rate);
            for (auto* r : { &late, &early })
                prepareTwin (*r);
            early.setRow (c.row, c.to);
            const std::vector<double> silence ((size_t) gap.samples, 0.0);
            early.render (silence);
            late.render (silence);
            ASSERT_TRUE (late.strip().active) << "still awake: its activity outlasts the silence";
            late.setRow (c.row, c.to);
            const auto heard = late.render (burst);
            const auto had = early.render (burst);
            const double d = std::max ({ maxDifference (heard.mainL, had.mainL), maxDifference (heard.mainR, had.mainR),
                                         maxDifference (heard.sendL, had.sendL), maxDifference (heard.sendR, had.sendR) });
            if (gap.settles)
                EXPECT_LT (d, sameNote) << "the next note as if the setting had come at the start of the silence";
            else
                EXPECT_GT (d, 1.0e-4) << "the note still in the strip's memory: the setting glides";
        }
    }
}

TEST (ChannelStrip, NonFiniteVoiceSamplesEnterAsSilence)
{
    StripRender render (48000.0);
    EXPECT_TRUE (staysFinite (runExtremeInputCheckPerSample (
        [&render] (float x)
        {
            render.voice.signal.assign (1, (double) x);
            render.voice.trigger (1.0);
            render.voice.render (1);
            return render.strip().mainOut.getSample (0, 0);
        })));
}

TEST (ChannelStrip, RefusesMoreSamplesThanItsBuffersHold)
{
    StripRender render (48000.0);
    render.voice.voiceBuffer.clear();
    render.voice.voiceBuffer.setSample (0, 0, 1.0);
    render.strip().mainOut.clear();
    render.strip().process (StripRender::blockSize + 1);
    EXPECT_TRUE (render.strip().mainOut.hasBeenCleared());
    EXPECT_FALSE (render.strip().active);
}

TEST (ChannelStrip, BellWidthSetsTheBellQuality)
{
    struct Row
    {
        float octaves, gainDb;
        double widthFactor; // k / w: a cut is made wider than a boost
    };
    const Row rows[] = { { 4.0f, 12.0f, 0.5 }, { 2.0f, 12.0f, 0.5 }, { 0.5f, 6.0f, 0.5 }, { 4.0f, -12.0f, 0.3 }, { 1.0f, -6.0f, 0.3 } };
    for (const auto& row : rows)
    {
        StripRender render (48000.0);
        render.setRowsAndSnap ({ { ChannelStrip::filterEqActiveRow, 1.0f },
                                 { ChannelStrip::peak1ActiveRow, 1.0f },
                                 { ChannelStrip::peak1WidthRow, row.octaves },
                                 { ChannelStrip::peak1GainRow, row.gainDb } });
        render.render (std::vector<double> (16, 0.5));
        const double a = std::pow (10.0, row.gainDb * 0.025);
        const double k = (9.0 - 2.0 * row.octaves) * row.widthFactor;
        const double bellQ = (std::pow (2.0, k) - std::pow (2.0, -k)) * 0.5 / std::sqrt (a + 1.0);
        const auto& bell = render.strip().getFilter (2);
        EXPECT_NEAR (bell.getGain(), a, 1e-12);
        // The filter scales a bell's resonance by its gain and adds its minimum Q.
        EXPECT_NEAR (bell.getStageQ(), bellQ * a + (double) 0.53f, 1e-9) << row.octaves << ' ' << row.gainDb;
        EXPECT_NEAR (bell.getFrequencyHz(), 1000.0, 1e-3);
    }
}

TEST (ChannelStrip, MetersHoldThePeakAndFallToZero)
{
    StripRender render (44100.0);
    render.setRowsAndSnap ({ { ChannelStrip::sendAmountRow, 0.5f } });
    render.render (std::vector<double> (512, 0.9));
    const double main = render.strip().getMainMeter();
    EXPECT_GT (main, 0.5);
    EXPECT_NEAR (render.strip().getSendMeter(), main, 1e-9);
    // Silent input keeps the strip awake for its activity hold, while the held peak falls.
    render.render (std::vector<double> (44100, 0.0));
    EXPECT_EQ (render.strip().getMainMeter(), 0.0);
}

TEST (ChannelStrip, ASettingThatLengthensAQuietStripsMemoryIsTakenAtTheNextSound)
{
    // Once nothing above the threshold went in or came out for as long as the strip's memory at
    // its settings in force, it holds nothing that can still come out: a setting that lengthens
    // its memory then (a wider spread, a look-ahead, a longer compensation ring) leaves it
    // standing still, and the next note takes every setting at once, as a twin that took them at
    // the change. Changed while the strip still held the note, the settings glide. The memory is
    // written out from what the strip holds, as above.
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, float>> scene, change;
        int compensationFrom, compensationTo;
        int memoryBefore, memoryAfter;
    };
    constexpr int filters = 480, window = 16;
    const Case cases[] = {
        { "stereo spread 0 to 5 ms", {}, { { ChannelStrip::stereoSpreadRow, 5.0f } }, -1, -1, filters + window, filters + window + 240 },
        { "send stereo spread 0 to -5 ms, with the send amount",
          { { ChannelStrip::sendAmountRow, 0.8f } },
          { { ChannelStrip::sendStereoSpreadRow, -5.0f }, { ChannelStrip::sendAmountRow, 0.3f } }, -1, -1, filters + window,
          filters + window + 240 },
        { "look-ahead off to 5 ms, with the level",
          { { ChannelStrip::compressorActiveRow, 1.0f }, { ChannelStrip::compressorRatioRow, 10.0f }, { ChannelStrip::compressorLookAheadRow, 2.0f } },
          { { ChannelStrip::compressorLookAheadRow, 0.0f }, { ChannelStrip::levelRow, 0.25f } }, -1, -1, filters + window,
          filters + window + 240 },
        { "compensation 0 to 720 samples, with the level", {}, { { ChannelStrip::levelRow, 0.25f } }, 0, 720, filters + window,
          filters + window + 720 },
    };
    constexpr double rate = 48000.0;
    const auto burst = noise (2048);
    constexpr double sameNote = 1.0e-9;
    constexpr int margin = 48;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto prepareTwin = [&c, &burst] (StripRender& r) {
            for (const auto& [row, value] : c.scene)
                r.setRow (row, value);
            if (c.compensationFrom >= 0)
            {
                r.strip().compensationDelayOn = true;
                r.strip().setCompensationDelay (c.compensationFrom);
            }
            r.strip().settleSmoothedValues();
            return r.render (burst);
        };
        const auto change = [&c] (StripRender& r) {
            for (const auto& [row, value] : c.change)
                r.setRow (row, value);
            if (c.compensationTo >= 0)
                r.strip().setCompensationDelay (c.compensationTo);
        };

        StripRender probe (rate);
        prepareTwin (probe);
        const int quietFrom = quietFromOf (probe.render (std::vector<double> (4800, 0.0)));

        // The next note comes before the longer memory passes, so that only a quiet kept from
        // before the change lets the strip stand still.
        const int nextAt = quietFrom + c.memoryAfter - 2 * margin;
        struct Gap
        {
            int changeAt;
            bool settles;
        };
        const Gap gaps[] = { { quietFrom + c.memoryBefore + margin, true },
                             { quietFrom + c.memoryBefore + (c.memoryAfter - c.memoryBefore) / 2, true },
                             { quietFrom + c.memoryBefore - margin, false },
                             { quietFrom / 2, false } };
        for (const auto& gap : gaps)
        {
            SCOPED_TRACE ("changed after " + std::to_string (gap.changeAt) + " samples of silence, the next note after "
                          + std::to_string (nextAt) + ", the last sound leaving at " + std::to_string (quietFrom));
            ASSERT_LT (gap.changeAt, nextAt);
            StripRender changed (rate), atOnce (rate);
            for (auto* r : { &changed, &atOnce })
            {
                prepareTwin (*r);
                r->render (std::vector<double> ((size_t) gap.changeAt, 0.0));
                change (*r);
            }
            atOnce.strip().settleSmoothedValues();
            for (auto* r : { &changed, &atOnce })
                r->render (std::vector<double> ((size_t) (nextAt - gap.changeAt), 0.0));
            ASSERT_TRUE (changed.strip().active) << "still awake: its activity outlasts the silence";
            const auto heard = changed.render (burst);
            const auto had = atOnce.render (burst);
            const double d = std::max ({ maxDifference (heard.mainL, had.mainL), maxDifference (heard.mainR, had.mainR),
                                         maxDifference (heard.sendL, had.sendL), maxDifference (heard.sendR, had.sendR) });
            std::printf ("%s, changed after %d samples of silence (memory %d, then %d): %g from the twin that took it at once\n", c.name,
                         gap.changeAt - quietFrom, c.memoryBefore, c.memoryAfter, d);
            if (gap.settles)
            {
                EXPECT_LT (d, sameNote) << "quiet for its memory at the change: the next note takes the settings at once";
            }
            else
            {
                EXPECT_GT (d, 1.0e-4) << "the note still in the strip's memory: the settings glide";
            }
        }
    }
}

TEST (ChannelStrip, AStripKeptStandingStillIsLetGoByItsNextSound)
{
    // Kept standing still when its spread widened, the strip takes a click, and within the same
    // long block falls quiet again for longer than its old memory but not its new one: it holds
    // the click, so a level set then glides into the next note, unlike a twin that took it at once.
    // (A block longer than the old memory: the click's fall is all inside it.)
    constexpr double rate = 48000.0;
    constexpr int oldMemory = 480 + 16, newMemory = oldMemory + 240, margin = 48;
    const auto burst = noise (2048);
    std::vector<double> clickThenQuiet ((size_t) (32 + oldMemory + 2 * margin), 0.0);
    for (size_t i = 0; i < 32; ++i)
        clickThenQuiet[i] = burst[i];
    ASSERT_LT ((int) clickThenQuiet.size() - 32 + margin, newMemory);

    StripRender changed (rate), atOnce (rate);
    for (auto* r : { &changed, &atOnce })
    {
        r->voice.setBlockSize ((int) clickThenQuiet.size());
        r->render (burst);
        r->render (std::vector<double> ((size_t) (oldMemory + 4 * margin), 0.0));
        r->setRow (ChannelStrip::stereoSpreadRow, 5.0f); // kept standing still: past the old memory
        r->render (clickThenQuiet, (int) clickThenQuiet.size());
        r->setRow (ChannelStrip::levelRow, 0.25f);
    }
    atOnce.strip().settleSmoothedValues();
    ASSERT_TRUE (changed.strip().active);
    ASSERT_GT (changed.strip().activityLevel, std::pow (changed.strip().activityDecay, (double) newMemory)) << "the click went through";
    const auto heard = changed.render (burst);
    const auto had = atOnce.render (burst);
    const double d = std::max (maxDifference (heard.mainL, had.mainL), maxDifference (heard.mainR, had.mainR));
    std::printf ("a level set after a click inside the longer memory: %g from the twin that took it at once\n", d);
    EXPECT_GT (d, 1.0e-4) << "the click is still in the strip's memory: the level glides";
}
