#include <gtest/gtest.h>

#include "dsp/effects/Delay.h"
#include "dsp/effects/FxTestHelpers.h"

using namespace FxTest;

namespace
{
void configureFree (Delay& delay, double ms, double feedback, double mix, double spread = 0.5)
{
    delay.setFilterType (0);
    delay.setFeedback (feedback);
    delay.setStereoSpread (spread);
    delay.setRateSync (3);
    delay.setTimeMs (ms);
    delay.setMix (mix);
    delay.reset();
}

void configureSynced (Delay& delay, int32_t sync, int32_t duration, double bpm)
{
    delay.setFilterType (0);
    delay.setFeedback (0.0);
    delay.setStereoSpread (0.5);
    delay.setRateSync (sync);
    delay.setRateDuration (duration);
    delay.setTempo (bpm);
    delay.setMix (1.0);
    delay.reset();
}
// A Hann-windowed 1 kHz burst: band-limited, so the line's interpolator passes it whole.
Stereo burstAt (size_t n, size_t at, double rate)
{
    Stereo s (n);
    const auto length = (size_t) (rate * 0.005);
    for (size_t i = 0; i < length; ++i)
    {
        const double window = 0.5 - 0.5 * std::cos (2.0 * pi * (double) i / (double) length);
        s.left[at + i] = s.right[at + i] = 0.5 * window * std::sin (2.0 * pi * 1000.0 * (double) i / rate);
    }
    return s;
}

/** A 1 kHz tone at half scale for the given time. */
Stereo toneFor (double seconds, double rate)
{
    Stereo s ((size_t) (seconds * rate));
    for (size_t i = 0; i < s.size(); ++i)
        s.left[i] = s.right[i] = 0.5 * std::sin (2.0 * pi * 1000.0 * (double) i / rate);
    return s;
}

double burstLevel (const std::vector<double>& x, size_t at, double rate)
{
    return std::abs (phasor (x, at, at + (size_t) (rate * 0.005), 1000.0, rate));
}
} // namespace

TEST (Delay, QuarterNoteAt120BpmHolds22041SamplesAt44k)
{
    auto constants = constantsAt (44100.0);
    Delay delay (constants);
    configureSynced (delay, 2, 0, 120.0);
    // 22050 samples asked for; the line holds them less its interpolator's half length of 9.
    EXPECT_EQ (delay.getTargetDelaySamples (0), 22041.0f);
    EXPECT_EQ (delay.getTargetDelaySamples (1), 22041.0f);

    auto buffer = impulseStereo (30000, 10);
    renderInPlace (delay, buffer);
    // From input to output the echo takes the 22050 samples asked for (less up to a quarter
    // sample of interpolation).
    EXPECT_NEAR ((double) peakIndex (buffer.left), 10.0 + 22050.0, 1.0);
}

TEST (Delay, EchoTimeMatchesTheNoteAtEveryRate)
{
    for (double rate : testRates)
    {
        auto constants = constantsAt (rate);
        Delay delay (constants);
        configureSynced (delay, 2, 1, 120.0); // 1/8 at 120 BPM: 0.25 s
        auto buffer = impulseStereo ((size_t) (0.4 * rate), 0);
        renderInPlace (delay, buffer);
        EXPECT_NEAR ((double) peakIndex (buffer.left), 0.25 * rate, 1.0) << rate;
    }
}

TEST (Delay, TripletAndDottedScaleThePlainNote)
{
    auto constants = constantsAt (48000.0);
    const auto delayFor = [&] (int32_t sync) {
        Delay delay (constants);
        configureSynced (delay, sync, 0, 100.0);
        return (double) delay.getTargetDelaySamples (0) + 9.0;
    };
    const double plain = delayFor (2);
    EXPECT_NEAR (plain, 0.6 * 48000.0, 0.01);
    EXPECT_NEAR (delayFor (0), plain * 2.0 / 3.0, 0.01);
    EXPECT_NEAR (delayFor (1), plain * 1.5, 0.01);
}

TEST (Delay, FullFeedbackRepeatsAtNineTenths)
{
    auto constants = constantsAt (44100.0);
    Delay delay (constants);
    configureFree (delay, 100.0, 1.0, 1.0);
    auto buffer = burstAt (44100, 0, 44100.0);
    renderInPlace (delay, buffer);
    for (size_t k = 1; k < 5; ++k)
    {
        const double ratio = burstLevel (buffer.left, (k + 1) * 4410, 44100.0) / burstLevel (buffer.left, k * 4410, 44100.0);
        // 0.9 in single precision per repeat, times the interpolator's gain at 1 kHz (-0.013 dB).
        EXPECT_NEAR (ratio, 0.9, 2.0e-3) << k;
    }
}

TEST (Delay, MixSetsDryAndWetLevels)
{
    auto constants = constantsAt (44100.0);
    for (double mix : { 0.0, 0.5, 1.0 })
    {
        Delay delay (constants);
        configureFree (delay, 10.0, 0.0, mix);
        const auto in = burstAt (2000, 100, 44100.0);
        auto out = in;
        renderInPlace (delay, out);
        const double level = burstLevel (in.left, 100, 44100.0);
        // Dry at full level up to mix 0.5, wet at full level from mix 0.5 on (the wet one
        // through the interpolator, -0.013 dB at 1 kHz).
        EXPECT_NEAR (burstLevel (out.left, 100, 44100.0) / level, mix < 1.0 ? 1.0 : 0.0, 2.0e-3) << mix;
        EXPECT_NEAR (burstLevel (out.left, 100 + 441, 44100.0) / level, mix > 0.0 ? 1.0 : 0.0, 2.0e-3) << mix;
        if (mix == 0.0)
        {
            // Dry only and without latency, from the first sample that opens the gate on.
            size_t open = 0;
            while (std::abs (in.left[open]) <= ActivityGate::threshold)
                ++open;
            for (size_t i = open; i < in.size(); ++i)
                ASSERT_EQ (out.left[i], in.left[i]) << i;
        }
    }
}

TEST (Delay, SpreadHoldsOneSideBackByHalfTheEchoTime)
{
    auto constants = constantsAt (44100.0);
    for (double spread : { 1.0, 0.0 })
    {
        Delay delay (constants);
        configureFree (delay, 100.0, 0.0, 1.0, spread);
        auto buffer = impulseStereo (20000, 0);
        renderInPlace (delay, buffer);
        // The spread holds the late side back by half the line's target delay (4401 samples).
        const double echo = 4410.0;
        const double lateSide = echo + std::floor (0.5 * 4401.0);
        EXPECT_EQ ((double) peakIndex (buffer.left), spread > 0.5 ? echo : lateSide) << spread;
        EXPECT_EQ ((double) peakIndex (buffer.right), spread > 0.5 ? lateSide : echo) << spread;
    }
}

TEST (Delay, SpreadBufferFollowsAHigherRate)
{
    // Built at 44.1 kHz (where 12 s of spread are 529,200 samples), then moved to 96 kHz with a
    // 12-second echo fully spread: the right side is held back by 575,995 samples, more than a
    // buffer sized at construction holds.
    auto constants = constantsAt (44100.0);
    Delay delay (constants);
    constants.setSampleRate (96000.0);
    configureFree (delay, 12000.0, 0.0, 1.0, 1.0);
    EXPECT_GT (delay.getSpreadBufferLength(), (int32_t) (0.5 * delay.getTargetDelaySamples (0)));

    const size_t echo = 12 * 96000;
    const auto spreadSamples = (size_t) (0.5 * (double) delay.getTargetDelaySamples (0));
    ASSERT_GT (spreadSamples, (size_t) (12.0 * 44100.0));
    auto buffer = impulseStereo (echo + spreadSamples + 1000, 0);
    // A faint constant keeps the gate open past its 10-second hold, up to the echo.
    for (size_t i = 0; i < buffer.size(); ++i)
    {
        buffer.left[i] += 1.0e-4;
        buffer.right[i] += 1.0e-4;
    }
    renderInPlace (delay, buffer);
    ASSERT_TRUE (allFinite (buffer));
    EXPECT_EQ (peakIndex (buffer.left), echo);
    EXPECT_EQ (peakIndex (buffer.right), echo + spreadSamples);
}

TEST (Delay, TooLongARequestIsHeldAtTheLineCapacity)
{
    auto constants = constantsAt (44100.0);
    Delay delay (constants);
    // The line's longest delay keeps its 16-tap read window inside the buffer.
    const auto longest = (float) (24.0f * 44100.0f) - 16.0f;
    for (double bpm : { 1.0, 0.0, -5.0 })
    {
        configureSynced (delay, 2, 0, bpm);
        const float target = delay.getTargetDelaySamples (0);
        EXPECT_LE (target, longest) << bpm;
        EXPECT_GE (target, 16.0f) << bpm;
        auto buffer = noiseStereo (4096);
        renderInPlace (delay, buffer);
        EXPECT_TRUE (allFinite (buffer)) << bpm;
    }
    configureSynced (delay, 2, 0, 1.0); // a minute asked for
    EXPECT_EQ (delay.getTargetDelaySamples (0), longest);
}

TEST (Delay, AfterADropInRateAnEchoIsHeldAtTheLongestOfTheNewRate)
{
    // The lines keep the length a higher rate gave them. A minute asked for at 1 BPM is still 24 s
    // at the new rate, as from a Delay built there: its memory stays within what the gate counts,
    // and the echo comes out 24 s after the burst.
    struct Case
    {
        double from, to;
    };
    for (const auto& c : { Case { 96000.0, 48000.0 }, Case { 192000.0, 44100.0 } })
    {
        SCOPED_TRACE (std::to_string (c.from) + " Hz, then " + std::to_string (c.to) + " Hz");
        auto constants = constantsAt (c.from);
        Delay delay (constants);
        configureSynced (delay, 2, 0, 1.0);
        constants.setSampleRate (c.to);
        configureSynced (delay, 2, 0, 1.0);

        auto freshConstants = constantsAt (c.to);
        Delay fresh (freshConstants);
        configureSynced (fresh, 2, 0, 1.0);
        EXPECT_EQ (delay.getTargetDelaySamples (0), fresh.getTargetDelaySamples (0));
        EXPECT_EQ (delay.getTargetDelaySamples (1), fresh.getTargetDelaySamples (1));
        EXPECT_LE (delay.getMemorySamples(), ActivityGate::longestMemorySeconds * c.to);

        // The echo, through the line's 16-tap read, where the fresh Delay's comes.
        auto buffer = burstAt ((size_t) (25.0 * c.to), 10, c.to);
        auto expected = buffer;
        renderInPlace (delay, buffer);
        renderInPlace (fresh, expected);
        const double sent = peakOf (burstAt (buffer.size(), 10, c.to).left);
        const auto after = (size_t) (0.1 * c.to);
        const double echo = peakOf (buffer.left, after), freshEcho = peakOf (expected.left, after);
        std::cout << "[ rate drop ] " << c.from << " Hz, then " << c.to << " Hz: the echo " << echo << " at "
                  << (double) peakIndex (buffer.left, after) / c.to << " s (built at the new rate " << freshEcho << " at "
                  << (double) peakIndex (expected.left, after) / c.to << " s) of " << sent << std::endl;
        EXPECT_NEAR (freshEcho, sent, 0.01 * sent);
        EXPECT_EQ (maxAbsDifference (buffer, expected), 0.0) << "the echo is not that of a Delay built at the new rate";
    }
}

TEST (Delay, KeepsRingingTenSecondsAfterTheEchoesDecayThenGivesZeros)
{
    auto constants = constantsAt (44100.0);
    Delay delay (constants);
    configureFree (delay, 50.0, 0.5, 0.5);
    auto buffer = noiseBurst (44100 * 13, 4410);

    // Echoes fall below the gate's threshold within about 0.8 s, the gate's level within 0.63 s
    // more; then it holds 10 s before it lets the bus stop.
    Stereo first (44100 * 11);
    std::copy_n (buffer.left.begin(), first.size(), first.left.begin());
    std::copy_n (buffer.right.begin(), first.size(), first.right.begin());
    renderInPlace (delay, first);
    EXPECT_TRUE (delay.isRinging());

    Stereo rest (buffer.size() - first.size());
    for (size_t i = 0; i < rest.size(); ++i)
        rest.left[i] = rest.right[i] = 1.0e-6; // below the threshold: no reason to stay awake
    renderInPlace (delay, rest);
    EXPECT_FALSE (delay.isRinging());
    EXPECT_TRUE (allZeroFrom (rest, 44100));
}

TEST (Delay, AnEchoFartherAwayThanTheHoldStillComesOut)
{
    // At a slow host tempo a quarter note lasts longer than the gate's ten-second hold: the burst
    // has left the input, the echo is not out yet, and nothing above the threshold passes in
    // between. The line must keep it until it comes out, and only then may the gate close.
    struct Case
    {
        double bpm;
        double spread; // 0.5: none; 1.0: the right side held back by half the echo time more
    };
    for (const auto& c : { Case { 5.0, 0.5 }, Case { 2.6, 1.0 }, Case { 6.0, 1.0 }, Case { 8.0, 0.5 } })
    {
        SCOPED_TRACE ("tempo " + std::to_string (c.bpm) + " BPM, spread " + std::to_string (c.spread));
        const double rate = 44100.0;
        auto constants = constantsAt (rate);
        Delay delay (constants);
        configureSynced (delay, 2, 0, c.bpm);
        delay.setStereoSpread (c.spread);
        delay.reset();
        const double echoSeconds = 60.0 / c.bpm;
        const double rightSeconds = echoSeconds * (1.0 + (2.0 * c.spread - 1.0) * 0.5);
        const auto length = (size_t) ((rightSeconds + 1.0) * rate);
        auto buffer = burstAt (length, 10, rate);
        const double sent = burstLevel (buffer.left, 10, rate);
        renderInPlace (delay, buffer);

        const auto leftAt = 10 + (size_t) std::lround (echoSeconds * rate);
        const auto rightAt = 10 + (size_t) std::lround (rightSeconds * rate);
        const double left = burstLevel (buffer.left, leftAt, rate), right = burstLevel (buffer.right, rightAt, rate);
        std::cout << "[ far echo ] " << c.bpm << " BPM: left echo " << left << " at " << echoSeconds << " s, right "
                  << right << " at " << rightSeconds << " s, of " << sent << std::endl;
        EXPECT_NEAR (left, sent, 0.01 * sent) << "the left echo, " << echoSeconds << " s after the burst, is lost";
        EXPECT_NEAR (right, sent, 0.01 * sent) << "the right echo, " << rightSeconds << " s after the burst, is lost";

        // Past its echo and its memory the gate closes as ever.
        Stereo rest ((size_t) (rightSeconds * rate) + 44100 * 12);
        renderInPlace (delay, rest);
        EXPECT_FALSE (delay.isRinging());
    }
}

TEST (Delay, ExtremeSettingsStayFinite)
{
    for (double rate : testRates)
    {
        auto constants = constantsAt (rate);
        Delay delay (constants);
        configureFree (delay, 1.0, 1.0, 1.0, 1.0);
        delay.setFilterType (2);
        delay.setFilterResonance (1.0);
        delay.setFilterCutoffHz (1.0e6);
        delay.reset();
        const auto report = extremeCheck ([&] (double* l, double* r, int n) { delay.process (l, r, n); });
        EXPECT_TRUE (TestSupport::staysFiniteAndSilent (report));
    }
}

TEST (Delay, NothingHeldWhenTheGateClosedComesOutAtALaterSetting)
{
    // Once the gate has closed, what the lines, the spread and the feedback held is let go: a
    // later setting that reaches far back (a raised FX over echoes that went on circulating
    // unheard, a slower tempo) finds silence there. A twin reset at the same moment (everything
    // emptied) gives the same samples from then on, to the bit.
    struct Case
    {
        const char* name;
        std::function<void (Delay&)> scene, later;
        double echoSeconds;
    };
    const auto ringingUnheard = [] (double spread, int32_t filterType) {
        return [=] (Delay& d) {
            configureFree (d, 500.0, 1.0, 0.0, spread);
            d.setFilterType (filterType);
            d.setFilterCutoffHz (3000.0);
            d.setFilterResonance (0.5);
            d.reset();
        };
    };
    const auto raiseFx = [] (Delay& d) { d.setMix (1.0); };
    const Case cases[] = {
        { "FX 0 to 100 % over echoes circulating at feedback 90 %", ringingUnheard (0.5, 0), raiseFx, 0.5 },
        { "the same, the right side held back by the spread", ringingUnheard (1.0, 0), raiseFx, 0.5 },
        { "the same, the left side held back, through the resonant low-pass", ringingUnheard (0.0, 1), raiseFx, 0.5 },
        { "1/4 at 120 BPM, the tempo lowered to 4 BPM", [] (Delay& d) { configureSynced (d, 2, 0, 120.0); },
          [] (Delay& d) { d.setTempo (4.0); }, 15.0 },
    };
    const double rate = 44100.0;
    auto constants = constantsAt (rate);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        Delay heard (constants), twin (constants);
        c.scene (heard);
        c.scene (twin);

        // A tone longer than the echo (the feedback and its filter still carry it when the gate
        // closes), then silence in short blocks until the gate closes.
        auto opening = toneFor (0.6, rate);
        renderInPlace (heard, opening);
        opening = toneFor (0.6, rate);
        renderInPlace (twin, opening);
        const int closedAfter = renderTwinsUntilClosed (heard, twin, rate, [] (const auto& effect) { return effect.isRinging(); });
        ASSERT_FALSE (heard.isRinging());
        ASSERT_FALSE (twin.isRinging());
        EXPECT_TRUE (heard.holdsForgotten());
        twin.reset();

        c.later (heard);
        c.later (twin);
        // Past the lines' and the spread's length as well: once written over, the plain reads.
        const auto length = (size_t) (std::max (c.echoSeconds + 1.5, (double) Delay::maximumSeconds + 2.0) * rate);
        auto fromHeard = burstAt (length, (size_t) (0.5 * rate), rate);
        auto fromTwin = fromHeard;
        renderInPlace (heard, fromHeard);
        renderInPlace (twin, fromTwin);

        // A long glide stops a few hundred samples short in single precision: the echo is looked
        // for from 50 ms before its time on.
        const auto ownEcho = (size_t) ((0.45 + c.echoSeconds) * rate);
        const double before = std::max (peakOf (fromHeard.left, 0, ownEcho), peakOf (fromHeard.right, 0, ownEcho));
        const double echo = std::max (peakOf (fromTwin.left, ownEcho), peakOf (fromTwin.right, ownEcho));
        const double largest = maxAbsDifference (fromHeard, fromTwin);
        std::cout << "[ closed delay ] " << c.name << ": the gate closed " << (double) closedAfter / rate
                  << " s after the burst; before the new burst's own echo " << before << ", its echo "
                  << echo << "; largest difference from the twin emptied then " << largest
                  << std::endl;
        EXPECT_GT (echo, 0.1) << "the new burst gives no echo of its own";
        EXPECT_EQ (largest, 0.0) << "what the Delay held when its gate closed comes out";
        EXPECT_FALSE (heard.holdsForgotten()) << "the lines, written over, still read the slow way";
    }
}

TEST (Delay, AGateThatClosesAndOpensAgainWithinABlockLetsGoAsWell)
{
    // Noise far below the threshold goes on after an echo, so the lines hold it when the gate
    // closes; a burst opens the gate again a few samples later, in the same block. What the
    // lines held must not come out even there: the samples are those of a twin emptied at the
    // close, rendered block by block around it.
    const double rate = 44100.0;
    auto constants = constantsAt (rate);
    const auto scene = [] (Delay& d) { configureFree (d, 20.0, 0.0, 1.0, 1.0); };
    const auto input = [rate] (size_t n) {
        auto x = burstAt (n, 10, rate);
        for (size_t i = 4410; i < n; ++i)
            x.left[i] = x.right[i] = 1.0e-6 * std::sin (0.01 * (double) i);
        return x;
    };

    // The sample at which the gate closes, one sample at a time.
    Delay probe (constants);
    scene (probe);
    const size_t longest = (size_t) (13.0 * rate);
    auto probed = input (longest);
    size_t closesAt = 0;
    for (; closesAt < longest && (closesAt < 4410 || probe.isRinging()); ++closesAt)
        probe.process (&probed.left[closesAt], &probed.right[closesAt], 1);
    ASSERT_LT (closesAt, longest) << "the gate never closes";

    const size_t reopensAt = closesAt + 40, n = reopensAt + 4410;
    auto fromHeard = input (n);
    const auto burst = burstAt (n, reopensAt, rate);
    for (size_t i = reopensAt; i < n; ++i)
        fromHeard.left[i] = fromHeard.right[i] = burst.left[i];
    auto fromTwin = fromHeard;

    Delay heard (constants), twin (constants);
    scene (heard);
    scene (twin);
    // The heard one in a single block; the twin up to the close, emptied, then the rest.
    heard.process (fromHeard.left.data(), fromHeard.right.data(), (int32_t) n);
    twin.process (fromTwin.left.data(), fromTwin.right.data(), (int32_t) closesAt);
    twin.reset();
    twin.process (fromTwin.left.data() + closesAt, fromTwin.right.data() + closesAt, (int32_t) (n - closesAt));

    const double largest = maxAbsDifference (fromHeard, fromTwin, closesAt);
    const double echo = peakOf (fromTwin.left, closesAt);
    std::cout << "[ closed delay ] closed at sample " << closesAt << ", open again " << reopensAt - closesAt
              << " samples later: largest difference from the twin emptied then " << largest << ", the burst's echo " << echo << std::endl;
    EXPECT_GT (echo, 0.1);
    EXPECT_EQ (largest, 0.0) << "what the lines held when the gate closed comes out";
}
