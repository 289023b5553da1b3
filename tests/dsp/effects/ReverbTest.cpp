#include <gtest/gtest.h>

#include "dsp/effects/Reverb.h"
#include "dsp/effects/FxTestHelpers.h"

#include <algorithm>
#include <functional>
#include <iostream>

using namespace FxTest;

namespace
{
void configure (Reverb& reverb, double wet, double earlyLateMix, double lateFeedback = 0.7)
{
    reverb.setPreDelay (0.0);
    reverb.setEarlySize (2.1);
    reverb.setEarlyDiffusion (0.5);
    reverb.setEarlyColourHz (12000.0);
    reverb.setEarlyModulation (0.3);
    reverb.setLateSize (5.1, 0.5);
    reverb.setLateDiffusion (0.5);
    reverb.setLateFeedback (lateFeedback);
    reverb.setLateColourHz (8000.0);
    reverb.setLateModulation (0.3);
    reverb.setEarlyLateMix (earlyLateMix);
    reverb.setWet (wet);
    reverb.reset (true);
}
} // namespace

TEST (Reverb, WetZeroReturnsTheDryInputThirteenSamplesLate)
{
    for (double rate : testRates)
    {
        auto constants = constantsAt (rate);
        Reverb reverb (constants);
        configure (reverb, 0.0, 0.5);
        EXPECT_EQ (reverb.getLatencySamples(), 13) << rate;
        const auto in = noiseStereo ((size_t) rate / 4);
        auto out = in;
        renderInPlace (reverb, out);
        for (size_t i = 13; i < in.size(); ++i)
        {
            ASSERT_EQ (out.left[i], (double) (float) in.left[i - 13]) << rate << " " << i;
            ASSERT_EQ (out.right[i], (double) (float) in.right[i - 13]) << rate << " " << i;
        }
    }
}

TEST (Reverb, WetSignalStartsAtTheReportedLatency)
{
    for (double rate : testRates)
    {
        auto constants = constantsAt (rate);
        Reverb reverb (constants);
        configure (reverb, 1.0, 0.0);
        auto buffer = impulseStereo ((size_t) rate / 10, 100);
        renderInPlace (reverb, buffer);
        // The pre-delay at 0 holds 8 samples, read about 3 samples into the 8-tap window: the
        // direct part of the early section arrives with the dry signal, 13 samples late.
        const size_t first = peakIndex (buffer.left, 0, 100 + 20);
        EXPECT_NEAR ((double) first, 113.0, 1.0) << rate;
        EXPECT_LT (peakOf (buffer.left, 0, 110), 0.01 * peakOf (buffer.left)) << rate;
    }
}

TEST (Reverb, EarlyUnitLengthsFollowTheRoomSize)
{
    auto constants = constantsAt (44100.0);
    Reverb reverb (constants);
    reverb.setEarlySize (1.47);
    // 387.0 samples of path for unit 0, each next unit 0.9448743 of the previous, less 5.
    EXPECT_NEAR (reverb.getEarlyUnitDelay (0), 387.0f - 5.0f, 0.05f);
    EXPECT_NEAR (reverb.getEarlyUnitDelay (11), 207.4f - 5.0f, 0.05f);
    for (int k = 1; k < Reverb::numEarlyUnits; ++k)
        EXPECT_NEAR ((reverb.getEarlyUnitDelay (k) + 5.0f) / (reverb.getEarlyUnitDelay (k - 1) + 5.0f), 0.9448743f, 1.0e-5f);
    reverb.setPreDelay (0.0);
    reverb.setPreDelay (0.5);
    EXPECT_EQ (reverb.getPreDelaySamples(), 0.5f * 44100.0f + 8.0f);
}

TEST (Reverb, EachUnitIsThePreviousTimesTheRatioRoundedToSinglePrecision)
{
    // The ratio 0.9448743126826654 is not a float: each length is the product with the full
    // ratio, rounded once to single precision, exact to the float at every rate and size.
    for (double rate : testRates)
    {
        for (double metres : { 1.47, 2.1, 5.1, 13.0 })
        {
            auto constants = constantsAt (rate);
            Reverb reverb (constants);
            reverb.setEarlySize (metres);
            reverb.setLateSize (metres, 0.5);
            for (int k = 1; k < Reverb::numLateUnits; ++k)
            {
                if (k < Reverb::numEarlyUnits)
                {
                    const float previous = reverb.getEarlyUnitDelay (k - 1) + 5.0f;
                    EXPECT_EQ (reverb.getEarlyUnitDelay (k) + 5.0f, (float) ((double) previous * 0.9448743126826654))
                        << rate << " " << metres << " early " << k;
                }
                const float previous = reverb.getLateUnitDelay (k - 1) + 5.0f;
                EXPECT_EQ (reverb.getLateUnitDelay (k) + 5.0f, (float) ((double) previous * 0.9448743126826654))
                    << rate << " " << metres << " late " << k;
            }
        }
    }
}

TEST (Reverb, CrossFeedbackLinesFollowTheLateSize)
{
    auto constants = constantsAt (44100.0);
    Reverb reverb (constants);
    reverb.setLateSize (1.0, 0.0);
    EXPECT_NEAR ((reverb.getCrossFeedbackDelay (0) + 5.0f) / 44100.0f, 0.0348f, 0.0005f);
    EXPECT_NEAR ((reverb.getCrossFeedbackDelay (1) + 5.0f) / 44100.0f, 0.0326f, 0.0005f);
    reverb.setLateSize (30.0, 1.0);
    EXPECT_NEAR ((reverb.getCrossFeedbackDelay (0) + 5.0f) / 44100.0f, 0.351f, 0.001f);
    EXPECT_NEAR ((reverb.getCrossFeedbackDelay (1) + 5.0f) / 44100.0f, 0.329f, 0.001f);

    // After a move to 96 kHz the lines keep their length in seconds.
    constants.setSampleRate (96000.0);
    reverb.reset (true);
    EXPECT_NEAR ((reverb.getCrossFeedbackDelay (0) + 5.0f) / 96000.0f, 0.351f, 0.001f);
}

TEST (Reverb, EarlyLateMixSelectsTheSection)
{
    auto constants = constantsAt (48000.0);
    const auto run = [&] (double mix, double lateSize) {
        Reverb reverb (constants);
        configure (reverb, 1.0, mix);
        reverb.setLateSize (lateSize, lateSize / 30.0);
        reverb.reset (true);
        auto buffer = impulseStereo (48000, 10);
        renderInPlace (reverb, buffer);
        return buffer;
    };
    // Early only: the late section's size makes no difference to what is heard. The gate waits
    // for the late lines' memory as well, so the larger size lets it close later: until then the
    // early section's residue under the silence threshold still comes out where the other gives
    // exact zeros.
    const auto small = run (0.0, 5.0).left, large = run (0.0, 20.0).left;
    ASSERT_EQ (small.size(), large.size());
    double largest = 0.0;
    for (size_t i = 0; i < small.size(); ++i)
        largest = std::max (largest, std::abs (small[i] - large[i]));
    EXPECT_LE (largest, ActivityGate::threshold);
    // Late only: it does.
    EXPECT_NE (run (1.0, 5.0).left, run (1.0, 20.0).left);
}

TEST (Reverb, DiffusionReachesTheUnits)
{
    auto constants = constantsAt (44100.0);
    const auto run = [&] (double diffusion) {
        Reverb reverb (constants);
        configure (reverb, 1.0, 0.0);
        reverb.setEarlyDiffusion (diffusion);
        reverb.reset (false);
        auto buffer = impulseStereo (8000, 10);
        renderInPlace (reverb, buffer);
        return buffer;
    };
    EXPECT_NE (run (0.0).left, run (1.0).left);
}

TEST (Reverb, FullLateFeedbackStillDecays)
{
    auto constants = constantsAt (44100.0);
    Reverb reverb (constants);
    configure (reverb, 1.0, 1.0, 1.0);
    auto buffer = impulseStereo (44100 * 12, 10, 0.9);
    renderInPlace (reverb, buffer);
    ASSERT_TRUE (allFinite (buffer));
    const auto rmsOfSecond = [&] (size_t t) {
        double energy = 0.0;
        for (size_t i = t * 44100; i < (t + 1) * 44100; ++i)
            energy += buffer.left[i] * buffer.left[i];
        return std::sqrt (energy / 44100.0);
    };
    // 0.99 per loop times the colour filters' loss: a long tail, but every second is quieter
    // than the one before (about 0.7 dB per second with these settings).
    for (size_t t = 1; t < 12; ++t)
        EXPECT_LT (rmsOfSecond (t), rmsOfSecond (t - 1)) << t;
    EXPECT_LT (rmsOfSecond (11), 0.5 * rmsOfSecond (1));
}

TEST (Reverb, SilenceAfterTheTailGivesZerosAndEndsTheRinging)
{
    for (double rate : testRates)
    {
        auto constants = constantsAt (rate);
        Reverb reverb (constants);
        configure (reverb, 0.5, 0.5, 0.5);
        const auto loud = (size_t) (0.3 * rate);
        auto buffer = noiseBurst ((size_t) (8.0 * rate), loud);

        Stereo head (loud);
        std::copy_n (buffer.left.begin(), loud, head.left.begin());
        std::copy_n (buffer.right.begin(), loud, head.right.begin());
        renderInPlace (reverb, head);
        EXPECT_TRUE (reverb.isRinging()) << rate;

        Stereo tail (buffer.size() - loud);
        renderInPlace (reverb, tail);
        EXPECT_FALSE (reverb.isRinging()) << rate;
        EXPECT_TRUE (allZeroFrom (tail, tail.size() - (size_t) rate)) << rate;
    }
}

TEST (Reverb, ExtremeSettingsStayFinite)
{
    for (double rate : testRates)
    {
        auto constants = constantsAt (rate);
        Reverb reverb (constants);
        configure (reverb, 1.0, 0.5, 1.0);
        reverb.setEarlyDiffusion (1.0);
        reverb.setLateDiffusion (1.0);
        reverb.setEarlyModulation (1.0);
        reverb.setLateModulation (1.0);
        reverb.setEarlySize (1000.0); // far beyond the 1-second units: held at their capacity
        reverb.setLateSize (1000.0, 1.0);
        reverb.setPreDelay (1.0);
        reverb.reset (false);
        const auto report = extremeCheck ([&] (double* l, double* r, int n) { reverb.process (l, r, n); });
        EXPECT_TRUE (TestSupport::staysFiniteAndSilent (report));
    }
}

namespace
{
/** An impulse through the early section alone, right after the pre-delay was asked to grow
    from 8 samples to a tenth of a second: how much arrives before 0.05 s, against the whole.
    Counted from the impulse on, past what the colour filter still held from earlier sound. */
double earlyShareWhileThePreDelayGrows (Reverb& reverb, double rate)
{
    const size_t at = 100;
    auto buffer = impulseStereo ((size_t) rate / 5, at);
    renderInPlace (reverb, buffer);
    return peakOf (buffer.left, at, (size_t) (0.05 * rate)) / peakOf (buffer.left, at);
}
} // namespace

TEST (Reverb, ResetAtTheSameRateClearsTheLinesButKeepsAGlideInProgress)
{
    auto constants = constantsAt (44100.0);
    Reverb reverb (constants);
    configure (reverb, 1.0, 0.0);
    auto loud = noiseStereo (4410);
    renderInPlace (reverb, loud);
    reverb.setPreDelay (0.1);
    reverb.reset (false);
    EXPECT_EQ (reverb.getPreDelaySamples(), 0.1f * 44100.0f + 8.0f);
    // The noise is gone from every line; only the colour filter's state dies away (by about
    // 0.18 per sample at 12 kHz, below 1e-6 of full scale within 60 samples).
    Stereo quiet (100);
    renderInPlace (reverb, quiet);
    EXPECT_LT (peakOf (quiet.left, 60), 1.0e-6);
    EXPECT_LT (peakOf (quiet.right, 60), 1.0e-6);
    // The pre-delay starts its glide from 8 samples (a time constant of about 10,000 samples),
    // so the impulse comes through within a few dozen samples instead of after 0.1 s.
    EXPECT_GT (earlyShareWhileThePreDelayGrows (reverb, 44100.0), 0.5);
}

TEST (Reverb, SilentBlocksHoldTheDelayGlides)
{
    auto constants = constantsAt (44100.0);
    Reverb reverb (constants);
    configure (reverb, 1.0, 0.0);
    reverb.setPreDelay (0.1);
    // A second of silence with the gate closed: had the glide run, it would be within 1.2 % of
    // its 4418 samples and nothing would arrive before 0.05 s.
    Stereo silence (44100);
    renderInPlace (reverb, silence);
    EXPECT_FALSE (reverb.isRinging());
    EXPECT_TRUE (allZeroFrom (silence, 0));
    EXPECT_GT (earlyShareWhileThePreDelayGrows (reverb, 44100.0), 0.5);
}

// The reverb works through a block unit by unit; a block of one sample takes each step in the
// order of the signal path. Blocks of any length (shorter and longer than the reverb's internal
// runs) give those samples to the bit, also while sizes glide and the units wander.
TEST (Reverb, BlocksOfAnyLengthGiveTheSamplesOfOneByOne)
{
    for (double rate : testRates)
    {
        auto constants = constantsAt (rate);
        Reverb reference (constants), blocks (constants);
        for (auto* reverb : { &reference, &blocks })
        {
            configure (*reverb, 0.8, 0.5, 0.9);
            reverb->setEarlyModulation (1.0);
            reverb->setLateModulation (1.0);
            reverb->setPreDelay (0.004);
        }
        const auto in = noiseStereo ((size_t) rate / 2, 7);
        Stereo one = in, many = in;
        const size_t half = in.size() / 2;
        const int lengths[] { 256, 1000, 37, 64, 1, 65, 513 };
        size_t at = 0;
        for (int round = 0; at < in.size(); ++round)
        {
            if (at >= half && at - half < 1000)
                for (auto* reverb : { &reference, &blocks })
                {
                    reverb->setEarlySize (0.4);
                    reverb->setLateSize (9.0, 0.9);
                    reverb->setEarlyColourHz (3000.0);
                }
            const auto n = std::min ((size_t) lengths[(size_t) round % std::size (lengths)], in.size() - at);
            for (size_t i = at; i < at + n; ++i)
                reference.process (&one.left[i], &one.right[i], 1);
            blocks.process (&many.left[at], &many.right[at], (int32_t) n);
            at += n;
        }
        ASSERT_TRUE (blocks.isRinging());
        for (size_t i = 0; i < in.size(); ++i)
        {
            ASSERT_EQ (many.left[i], one.left[i]) << rate << " " << i;
            ASSERT_EQ (many.right[i], one.right[i]) << rate << " " << i;
        }
        EXPECT_GT (peakOf (many.left, half), 0.01) << rate;
    }
}

// Once the gate has closed, nothing the lines, the cross feedback and the colour filters held
// comes out, at any setting given later, even when sound comes back sooner than a line's reach
// after the close. A twin whose lines are emptied at the same moment gives the same samples from
// then on, to the bit. Also where a length grows only after the new sound has run a while: the
// lines then read what they wrote since the close and must reach back into the forgotten again.
TEST (Reverb, NothingHeldWhenTheGateClosedComesOutAtALaterSetting)
{
    struct Case
    {
        const char* name;
        std::function<void (Reverb&)> later;
        double reopenSeconds;
        /** A setting given this long after the new sound, none when empty. */
        std::function<void (Reverb&)> afterSound = {};
        double afterSoundSeconds = 0.0;
    };
    const auto wetOnly = [] (Reverb& r) { r.setWet (1.0); };
    const Case cases[] = {
        { "FX 0 to 100 % over a tail circulating unheard, sound 20 ms after the close", wetOnly, 0.02 },
        { "FX 100 %, sound right after the close", wetOnly, 0.0 },
        { "FX 100 %, Pre Delay 0 to 1 s", [] (Reverb& r) { r.setWet (1.0); r.setPreDelay (1.0); }, 0.02 },
        { "FX 100 %, Early Size raised to its largest", [] (Reverb& r) { r.setWet (1.0); r.setEarlySize (20.5); }, 0.01 },
        { "FX 100 %, Late Size raised to its largest", [] (Reverb& r) { r.setWet (1.0); r.setLateSize (51.1, 1.0); }, 0.01 },
        { "FX 100 %, sound 20 ms after the close, Pre Delay 0 to 1 s 50 ms after it", wetOnly, 0.02,
          [] (Reverb& r) { r.setPreDelay (1.0); }, 0.05 },
        { "FX 100 %, sound 0.3 s after the close, Pre Delay 0 to 2 s 0.1 s after it", wetOnly, 0.3,
          [] (Reverb& r) { r.setPreDelay (2.0); }, 0.1 },
        { "FX 100 %, sound 10 ms after the close, Early Size raised to its largest 30 ms after it", wetOnly, 0.01,
          [] (Reverb& r) { r.setEarlySize (20.5); }, 0.03 },
        { "FX 100 %, sound 10 ms after the close, Late Size raised to its largest 30 ms after it", wetOnly, 0.01,
          [] (Reverb& r) { r.setLateSize (51.1, 1.0); }, 0.03 },
        // The depths glide up from the sound on (a time constant of about 10,000 samples): when the
        // fresh writes first cover the longest late unit's delay (about 30 ms), its wander already
        // reaches back past them. Raised once they cover it (32 ms after the sound), it never does.
        { "FX 100 %, sound right after the close, Early and Late Modulation raised with it", wetOnly, 0.0,
          [] (Reverb& r) { r.setEarlyModulation (1.0); r.setLateModulation (1.0); }, 0.0 },
        // Every unit's wander reaches back up to a tenth of its delay further than its delay.
        { "FX 100 %, Early and Late Modulation at their deepest at once, sound right after the close",
          [] (Reverb& r) {
              r.setWet (1.0);
              r.setEarlyModulation (1.0);
              r.setLateModulation (1.0);
              r.settleSmoothedValues();
          },
          0.0 },
    };
    const double rate = 44100.0;
    auto constants = constantsAt (rate);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Reverb heard (constants), twin (constants);
        for (auto* reverb : { &heard, &twin })
        {
            configure (*reverb, 0.0, 0.5, 0.95);
            auto burst = noiseBurst ((size_t) (0.1 * rate), (size_t) (0.1 * rate));
            renderInPlace (*reverb, burst);
        }
        const int closedAfter = renderTwinsUntilClosed (heard, twin, rate, [] (const auto& effect) { return effect.isRinging(); });
        ASSERT_FALSE (heard.isRinging());
        ASSERT_FALSE (twin.isRinging());
        EXPECT_TRUE (heard.holdsForgotten());
        twin.clearLines();
        c.later (heard);
        c.later (twin);

        // Past the pre-delay lines' reach (5 s) as well: once written over, the fast paths.
        const auto reopen = (size_t) (c.reopenSeconds * rate);
        const auto length = reopen + (size_t) (6.0 * rate);
        auto fromHeard = impulseStereo (length, reopen, 0.05);
        auto fromTwin = fromHeard;
        const auto change = c.afterSound ? reopen + (size_t) (c.afterSoundSeconds * rate) : length;
        const auto renderRange = [] (Reverb& reverb, Stereo& signal, size_t from, size_t to) {
            for (size_t at = from; at < to; at += 256)
                reverb.process (&signal.left[at], &signal.right[at], (int32_t) std::min ((size_t) 256, to - at));
        };
        renderRange (heard, fromHeard, 0, change);
        renderRange (twin, fromTwin, 0, change);
        if (c.afterSound)
        {
            c.afterSound (heard);
            c.afterSound (twin);
        }
        renderRange (heard, fromHeard, change, length);
        renderRange (twin, fromTwin, change, length);

        const double largest = maxAbsDifference (fromHeard, fromTwin);
        const double own = std::max (peakOf (fromTwin.left), peakOf (fromTwin.right));
        std::cout << "[ closed reverb ] " << c.name << ": the gate closed " << (double) closedAfter / rate
                  << " s after the burst; the new sound's reverb " << own << "; before it, heard "
                  << std::max (peakOf (fromHeard.left, 0, reopen), peakOf (fromHeard.right, 0, reopen))
                  << "; largest difference from the twin emptied then " << largest << std::endl;
        EXPECT_GT (own, 0.001) << "the new sound gives no reverb of its own";
        EXPECT_EQ (largest, 0.0) << "what the Reverb held when its gate closed comes out";
        EXPECT_FALSE (heard.holdsForgotten()) << "the lines, written over, still read the slow way";
    }
}

// The gate takes in a block's input before the block runs. In a block longer than its fall and
// the memory, it can close inside the block while a later sample of the same block is loud: that
// sound rings on after the block as after the same input in short blocks, and what the lines
// held before the close is let go all the same.
TEST (Reverb, ALongBlockKeepsASoundThatFollowsACloseInIt)
{
    struct Case
    {
        const char* name;
        double wet, earlyLateMix, lateFeedback, preDelay;
        /** After the block, before the tail. */
        std::function<void (Reverb&)> later;
    };
    const auto nothing = [] (Reverb&) {};
    const Case cases[] = {
        { "FX 50 %, the early section", 0.5, 0.0, 0.0, 0.0, nothing },
        { "FX 100 %, the early section behind Pre Delay 0.3 s: nothing of the last burst comes out within the block", 1.0, 0.0,
          0.0, 0.3, nothing },
        { "FX 0 % over a tail circulating unheard, raised to 100 % after the block", 0.0, 0.5, 0.95, 0.0,
          [] (Reverb& r) { r.setWet (1.0); } },
    };
    const double rate = 48000.0;
    constexpr int block = 98304, burst = 4800;
    auto constants = constantsAt (rate);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Reverb whole (constants), inShortBlocks (constants);
        for (auto* reverb : { &whole, &inShortBlocks })
        {
            configure (*reverb, c.wet, c.earlyLateMix, c.lateFeedback);
            reverb->setEarlyModulation (0.0);
            reverb->setLateModulation (0.0);
            reverb->setPreDelay (c.preDelay);
            reverb->reset (true);
        }
        const int closedAt = renderBurstsWholeAndInShortBlocks (whole, inShortBlocks, block, burst, [] (const auto& e) { return e.isRinging(); });
        ASSERT_GT (closedAt, 0) << "the gate stays open from one burst to the other: the case shows nothing";
        c.later (whole);
        c.later (inShortBlocks);

        Stereo tail ((size_t) (3.0 * rate)), shortTail (tail.size());
        renderInPlace (whole, tail);
        renderInPlace (inShortBlocks, shortTail);
        const double heard = std::max (peakOf (tail.left), peakOf (tail.right));
        const double expected = std::max (peakOf (shortTail.left), peakOf (shortTail.right));
        const double largest = maxAbsDifference (tail, shortTail);
        std::cout << "[ long block ] " << c.name << ": the gate closed " << (double) closedAt / rate << " s into the block; the tail after one block of " << block << " samples " << heard
                  << ", after blocks of 256 " << expected << ", largest difference " << largest << std::endl;
        ASSERT_GT (expected, 0.01) << "the last burst gives no reverb";
        EXPECT_LE (largest, 0.01 * expected) << "the last burst's reverb is not that of short blocks";
    }
}
