#include <gtest/gtest.h>

#include "dsp/effects/Chorus.h"
#include "dsp/effects/FxTestHelpers.h"
#include "dsp/effects/RunningStateChecks.h"

#include <algorithm>
#include <iostream>
#include <string>

using namespace FxTest;

namespace
{
// A plain, fixed chorus: given depth and offset, no feedback, filters wide open, unity wet gain.
void configure (Chorus& chorus, double depth, double offset, double mix)
{
    chorus.setDepth (depth);
    chorus.setOffset (offset);
    chorus.setRate (0.5);
    chorus.setFatness (0.0);
    chorus.setFeedback (0.0);
    chorus.setStereoSpatial (0.0);
    chorus.setLowCutHz (0.001);
    chorus.setHighCutHz (1.0e6);
    chorus.setGainDb (0.0);
    chorus.setMix (mix);
    chorus.prepare();
}
} // namespace

TEST (Chorus, BaseDelayAndMinimumDelayCorrectionFollowTheRate)
{
    const auto at44 = constantsAt (44100.0);
    const Chorus chorus44 (at44);
    EXPECT_EQ (chorus44.getBaseDelaySamples(), 1291);
    EXPECT_EQ (chorus44.getMinimumDelayCorrection(), 0.0);

    const auto at48 = constantsAt (48000.0);
    const Chorus chorus48 (at48);
    EXPECT_EQ (chorus48.getBaseDelaySamples(), 1405);
    EXPECT_NEAR (chorus48.getMinimumDelayCorrection(), 1.4149659863945594, 1.0e-12);
}

TEST (Chorus, RateCurveSpansOneHundredthToTwentyHertz)
{
    EXPECT_NEAR (Chorus::rateForValue (0.0), 0.01, 1.0e-9);
    EXPECT_NEAR (Chorus::rateForValue (0.5), 0.5, 1.0e-3);
    EXPECT_NEAR (Chorus::rateForValue (1.0), 20.0, 1.0e-3);
    EXPECT_NEAR (Chorus::rateForValue ((double) (0.9f * 1.0f)), 9.57, 0.01);
}

TEST (Chorus, MixZeroReturnsTheInputExactly)
{
    for (double rate : testRates)
    {
        auto constants = constantsAt (rate);
        Chorus chorus (constants);
        configure (chorus, 1.0, 0.5, 0.0);
        const auto in = noiseStereo ((size_t) rate / 2);
        auto out = in;
        renderInPlace (chorus, out);
        EXPECT_EQ (out.left, in.left) << rate;
        EXPECT_EQ (out.right, in.right) << rate;
    }
}

TEST (Chorus, DryPathHasNoLatencyAndShortestWetDelayIsSixteenSamplesAt44k)
{
    // Depth 0 and offset 0 give a constant delay of 16 x rate / 44100 samples.
    for (double rate : testRates)
    {
        auto constants = constantsAt (rate);
        Chorus chorus (constants);
        configure (chorus, 0.0, 0.0, 1.0);
        const auto n = (size_t) rate;
        const auto in = sineStereo (300.0, rate, n);
        auto out = in;
        renderInPlace (chorus, out);
        // Phase delay of a 300 Hz tone through the 32-tap sinc read: exact to a few hundredths.
        EXPECT_NEAR (phaseDelaySamples (in.left, out.left, n / 2, n, 300.0, rate), 16.0 * rate / 44100.0, 0.05) << rate;
        EXPECT_NEAR (gainDb (in.left, out.left, n / 2, n, 300.0, rate), 0.0, 0.05) << rate;
    }
}

TEST (Chorus, OffsetMovesTheDelayByHalfTheBaseDelay)
{
    auto constants = constantsAt (44100.0);
    Chorus chorus (constants);
    configure (chorus, 0.0, 1.0, 1.0);
    const size_t n = 44100;
    const auto in = sineStereo (20.0, 44100.0, n);
    auto out = in;
    renderInPlace (chorus, out);
    // Voice A's offset is 0.6666 of the setting: 0.5 x 1291 x 0.6666 + 16 samples.
    const double expected = 0.5 * 1291.0 * 0.6665999889373779 + 16.0;
    EXPECT_NEAR (phaseDelaySamples (in.left, out.left, n / 2, n, 20.0, 44100.0), expected, 0.05);
}

TEST (Chorus, BelowFortyFourKilohertzReadsStayOnFreshSamples)
{
    // At 22.05 kHz the shortest read would reach 8 samples past the newest one: into samples
    // written a whole line (6000 samples) earlier and, at the last write index, past the end
    // of the buffer. Held at the newest sample, an impulse gives no ghost a line later.
    auto constants = constantsAt (22050.0);
    Chorus chorus (constants);
    configure (chorus, 0.0, 0.0, 1.0);
    auto buffer = impulseStereo (30000, 100);
    // Keep the gate open with a tone far below the impulse.
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer.left[i] += 1.0e-3 * std::sin (2.0 * pi * 50.0 * (double) i / 22050.0);
    auto tone = buffer;
    tone.left[100] = tone.right[100] = 0.0;
    renderInPlace (chorus, buffer);
    Chorus reference (constants);
    configure (reference, 0.0, 0.0, 1.0);
    renderInPlace (reference, tone);

    std::vector<double> difference (buffer.size());
    for (size_t i = 0; i < buffer.size(); ++i)
        difference[i] = buffer.left[i] - tone.left[i];
    ASSERT_TRUE (allFinite (buffer));
    const size_t echo = peakIndex (difference, 0, 3000);
    EXPECT_NEAR ((double) echo, 100.0 + 16.0, 1.0); // the kernel's own reach, never less
    EXPECT_LT (peakOf (difference, 200, difference.size()), 1.0e-3 * peakOf (difference)) << "ghost of the impulse";
}

TEST (Chorus, AboveTwoHundredKilohertzTheLongestReadStaysInTheLine)
{
    // At 384 kHz the base delay is 11,241 samples: voice A at full offset still fits the
    // 6,000-sample line, voice B at full depth and offset would reach 11,241 samples back, past
    // its start. That read is held at the oldest sample the line keeps.
    auto constants = constantsAt (384000.0);
    Chorus chorus (constants);
    configure (chorus, 0.0, 1.0, 1.0);
    const size_t n = 96000;
    const auto in = sineStereo (40.0, 384000.0, n);
    auto out = in;
    renderInPlace (chorus, out);
    const double expected = 0.5 * chorus.getBaseDelaySamples() * 0.6665999889373779 + 16.0 * 384000.0 / 44100.0;
    EXPECT_NEAR (phaseDelaySamples (in.left, out.left, n / 2, n, 40.0, 384000.0), expected, 0.1);

    chorus.setDepth (1.0);
    chorus.setFatness (1.0);
    chorus.prepare();
    auto modulated = sineStereo (40.0, 384000.0, n);
    renderInPlace (chorus, modulated);
    EXPECT_TRUE (allFinite (modulated));
    EXPECT_LT (peakOf (modulated.left), 2.0 * 0.5 + 1.0e-6); // two voices of the input's level at most
}

TEST (Chorus, StereoSpatialZeroModulatesBothSidesAlike)
{
    auto constants = constantsAt (48000.0);
    for (double spatial : { 0.0, 1.0 })
    {
        Chorus chorus (constants);
        configure (chorus, 1.0, 0.2, 1.0);
        chorus.setStereoSpatial (spatial);
        chorus.prepare();
        const auto in = sineStereo (440.0, 48000.0, 48000);
        auto out = in;
        renderInPlace (chorus, out);
        double maxDifference = 0.0;
        for (size_t i = 0; i < out.size(); ++i)
            maxDifference = std::max (maxDifference, std::abs (out.left[i] - out.right[i]));
        if (spatial == 0.0)
            EXPECT_EQ (maxDifference, 0.0);
        else
            EXPECT_GT (maxDifference, 0.05); // half a cycle apart: clearly different
    }
}

TEST (Chorus, ASettledStereoSpatialIsInPlaceAtOnceWhileTheOscillatorsRunOn)
{
    // Both choruses hear the same sound; one had the stereo spread from its start, the other takes
    // it half a second in, and both settle there, as a chorus that stood still does at its next
    // sound. From there on they sound the same: the right oscillators' offsets and the smoothed
    // outputs of all four are in place, the phases ran on alike.
    auto constants = constantsAt (48000.0);
    for (const double spatial : { 0.5, 1.0 })
    {
        Chorus allAlong (constants), settled (constants);
        for (auto* chorus : { &allAlong, &settled })
            configure (*chorus, 1.0, 0.2, 1.0);
        allAlong.setStereoSpatial (spatial);
        allAlong.prepare();

        const int half = 24000;
        const auto in = sineStereo (440.0, 48000.0, 2 * half);
        Stereo first (half), second (half);
        for (size_t i = 0; i < (size_t) half; ++i)
        {
            first.left[i] = in.left[i];
            first.right[i] = in.right[i];
            second.left[i] = in.left[i + (size_t) half];
            second.right[i] = in.right[i + (size_t) half];
        }
        auto a = first, s = first;
        renderInPlace (allAlong, a);
        renderInPlace (settled, s);
        settled.setStereoSpatial (spatial);
        allAlong.settleSmoothedValues();
        settled.settleSmoothedValues();

        a = second;
        s = second;
        renderInPlace (allAlong, a);
        renderInPlace (settled, s);
        double largest = 0.0;
        for (size_t i = 0; i < a.size(); ++i)
            largest = std::max ({ largest, std::abs (a.left[i] - s.left[i]), std::abs (a.right[i] - s.right[i]) });
        EXPECT_EQ (largest, 0.0) << spatial;
    }
}

namespace
{
/** Settings a Chorus is moved to, the rate among them so that its oscillators part. */
struct ChorusMove
{
    const char* name;
    double rate, depth, offset, stereo, feedback, mix;
};

const ChorusMove chorusMoves[] = {
    { "faster and deeper", 0.8, 1.0, 0.1, 0.5, 0.0, 1.0 },
    { "slower, wider, fed back", 0.2, 0.4, 0.6, 1.0, 0.5, 0.7 },
};

void moveChorus (Chorus& chorus, const ChorusMove& to)
{
    chorus.setRate (to.rate);
    chorus.setDepth (to.depth);
    chorus.setOffset (to.offset);
    chorus.setStereoSpatial (to.stereo);
    chorus.setFeedback (to.feedback);
    chorus.setMix (to.mix);
}
} // namespace

TEST (Chorus, AnotherChorusOscillatorsAreAllASettingLeavesBehindAfterASilence)
{
    // Four choruses hear the same sound and the silence after it, which closes their gates. One
    // had the new settings from its start; the others take them at the end of the silence. The
    // one that also takes the first one's oscillator phases and settles then sounds as the first,
    // to the bit: the lines, filters and voices are cleared while the gate is closed. Without the
    // settle it glides from the old settings, and without the phases it sweeps elsewhere.
    const auto constants = constantsAt (48000.0);
    const auto first = soundThenSilence (440.0, 48000.0, 0.3, 2.0);
    const auto next = sineStereo (440.0, 48000.0, 9600);
    for (const auto& to : chorusMoves)
    {
        const auto result = takeAfterASilence<Chorus> (
            constants, [] (Chorus& chorus) { configure (chorus, 0.7, 0.3, 0.8); },
            [&to] (Chorus& chorus) { moveChorus (chorus, to); }, first, next);
        EXPECT_EQ (result.taking, 0.0) << to.name;
        EXPECT_GT (result.notSettling, ActivityGate::threshold) << to.name;
        EXPECT_GT (result.notTaking, ActivityGate::threshold) << to.name;
    }
}

TEST (Chorus, TakingAnotherChorusRunningStateLeavesItsOwnSettingsAndSmoothedValues)
{
    // Two choruses with one history, one of them then moved and settled: their oscillators stand
    // at the same phases, their smoothed values, offsets and smoothed outputs differ. Two others,
    // at settings of their own, each take one of them: they go on alike to the bit, and unlike a
    // third that took nothing. A hook that took a smoothed or settled value too would part them.
    const auto constants = constantsAt (48000.0);
    const auto giversSound = sineStereo (330.0, 48000.0, 14400);
    const auto receiversSound = sineStereo (550.0, 48000.0, 9600);
    const auto next = sineStereo (440.0, 48000.0, 9600);
    for (const auto& to : chorusMoves)
    {
        const auto result = takeFromTwins<Chorus> (
            constants, [] (Chorus& chorus) { configure (chorus, 0.5, 0.4, 1.0); chorus.setRate (0.6); },
            [&to] (Chorus& chorus) { moveChorus (chorus, to); chorus.setFatness (0.6); chorus.setGainDb (-6.0); },
            [] (Chorus& chorus) { configure (chorus, 0.9, 0.2, 1.0); chorus.setRate (0.4); chorus.setStereoSpatial (0.3); },
            giversSound, receiversSound, next, 0);
        EXPECT_EQ (result.betweenReceivers, 0.0) << to.name;
        EXPECT_GT (result.fromUntaken, ActivityGate::threshold) << to.name;
    }
}

TEST (Chorus, SilenceAfterTheTailGivesZeros)
{
    for (double rate : testRates)
    {
        auto constants = constantsAt (rate);
        Chorus chorus (constants);
        configure (chorus, 0.7, 0.3, 0.5);
        chorus.setFeedback (1.0);
        // A low cut near 0 Hz would hold a trace of the noise's DC for minutes.
        chorus.setLowCutHz (20.0);
        chorus.prepare();
        auto buffer = noiseBurst ((size_t) (6.0 * rate), (size_t) (0.5 * rate));
        renderInPlace (chorus, buffer);
        // Feedback 0.9 every 20 ms or so rings for about 2 s before it falls below the gate's
        // threshold; the gate closes 0.63 s after that.
        EXPECT_FALSE (allZeroFrom (buffer, (size_t) (1.0 * rate))) << rate;
        EXPECT_TRUE (allZeroFrom (buffer, (size_t) (5.0 * rate))) << rate;
    }
}

TEST (Chorus, ExtremeSettingsStayFinite)
{
    for (double rate : testRates)
    {
        auto constants = constantsAt (rate);
        Chorus chorus (constants);
        configure (chorus, 1.0, 1.0, 1.0);
        chorus.setFeedback (1.0);
        chorus.setRate (1.0);
        chorus.setFatness (1.0);
        chorus.setGainDb (24.0);
        chorus.setHighCutHz (0.0);
        chorus.setLowCutHz (1.0e9);
        chorus.prepare();
        const auto report = extremeCheck ([&] (double* l, double* r, int n) { chorus.process (l, r, n); });
        EXPECT_TRUE (TestSupport::staysFiniteAndSilent (report));
    }
}

// Once the gate has closed, nothing the lines held comes out, even when sound comes back sooner
// than a read's reach (about 30 ms) after the close, at Mix raised over feedback that went on
// circulating unheard at Mix 0. A twin whose lines are emptied at the same moment gives the same
// samples from then on, to the bit.
TEST (Chorus, NothingHeldWhenTheGateClosedComesOutAtALaterSetting)
{
    const double reopenSeconds[] { 0.0, 0.005, 0.02 };
    for (double rate : { 44100.0, 384000.0 })
        for (const double reopenAfter : reopenSeconds)
        {
            SCOPED_TRACE (std::to_string (rate) + " Hz, sound " + std::to_string (reopenAfter) + " s after the close");
            auto constants = constantsAt (rate);
            Chorus heard (constants), twin (constants);
            for (auto* chorus : { &heard, &twin })
            {
                configure (*chorus, 0.7, 0.3, 0.0);
                chorus->setFeedback (1.0);
                chorus->prepare();
                auto burst = noiseBurst ((size_t) (0.1 * rate), (size_t) (0.1 * rate));
                renderInPlace (*chorus, burst);
            }
            const int closedAfter = renderTwinsUntilClosed (heard, twin, rate, [] (const auto& effect) { return effect.isGateOpen(); });
            ASSERT_FALSE (heard.isGateOpen());
            ASSERT_FALSE (twin.isGateOpen());
            twin.clearLines();
            heard.setMix (1.0);
            twin.setMix (1.0);

            const auto reopen = (size_t) (reopenAfter * rate);
            const auto length = reopen + (size_t) (0.2 * rate);
            auto fromHeard = impulseStereo (length, reopen, 0.05);
            auto fromTwin = fromHeard;
            renderInPlace (heard, fromHeard);
            renderInPlace (twin, fromTwin);

            const double largest = maxAbsDifference (fromHeard, fromTwin);
            const double own = std::max (peakOf (fromTwin.left, reopen + 1), peakOf (fromTwin.right, reopen + 1));
            std::cout << "[ closed chorus ] " << rate << " Hz, sound " << reopenAfter << " s after the close, " << (double) closedAfter / rate
                      << " s after the burst: its echoes " << own << "; largest difference from the twin emptied then " << largest << std::endl;
            EXPECT_GT (own, 0.001) << "the new sound gives no chorus of its own";
            EXPECT_EQ (largest, 0.0) << "what the Chorus held when its gate closed comes out";
        }
}

// The gate takes in a block's input before the block runs. In a block longer than its fall, it
// can close inside the block while a later sample of the same block is loud: that sound's echoes
// come out after the block as after the same input in short blocks, and what the lines held
// before the close is let go all the same. The depth at 0: the voices read at a fixed delay,
// whatever their oscillators did meanwhile.
TEST (Chorus, ALongBlockKeepsASoundThatFollowsACloseInIt)
{
    struct Case
    {
        const char* name;
        double mix, feedback, laterMix;
    };
    const Case cases[] = {
        { "Mix 50 %", 0.5, 0.0, 0.5 },
        { "Mix 100 %, fed back", 1.0, 0.6, 1.0 },
        { "Mix 0 % over feedback circulating unheard, raised to 100 % after the block", 0.0, 1.0, 1.0 },
    };
    const double rate = 48000.0;
    constexpr int block = 65536, burst = 4800;
    auto constants = constantsAt (rate);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Chorus whole (constants), inShortBlocks (constants);
        for (auto* chorus : { &whole, &inShortBlocks })
        {
            configure (*chorus, 0.0, 0.3, c.mix);
            chorus->setFeedback (c.feedback);
            chorus->prepare();
        }
        const int closedAt = renderBurstsWholeAndInShortBlocks (whole, inShortBlocks, block, burst, [] (const auto& e) { return e.isGateOpen(); });
        ASSERT_GT (closedAt, 0) << "the gate stays open from one burst to the other: the case shows nothing";
        whole.setMix (c.laterMix);
        inShortBlocks.setMix (c.laterMix);

        Stereo tail ((size_t) (0.5 * rate)), shortTail (tail.size());
        renderInPlace (whole, tail);
        renderInPlace (inShortBlocks, shortTail);
        const double heard = std::max (peakOf (tail.left), peakOf (tail.right));
        const double expected = std::max (peakOf (shortTail.left), peakOf (shortTail.right));
        const double largest = maxAbsDifference (tail, shortTail);
        std::cout << "[ long block ] " << c.name << ": the gate closed " << (double) closedAt / rate << " s into the block; the echoes after one block of " << block << " samples " << heard
                  << ", after blocks of 256 " << expected << ", largest difference " << largest << std::endl;
        ASSERT_GT (expected, 0.01) << "the last burst gives no echoes";
        EXPECT_LE (largest, 0.01 * expected) << "the last burst's echoes are not those of short blocks";
    }
}
