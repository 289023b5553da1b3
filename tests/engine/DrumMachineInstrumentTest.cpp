/*
 * Tests for a drum machine instrument slot: its state on construction, what a trigger marks, the
 * mute gate's linear 100 ms fades and how they turn back midway, the trigger source's band-limited
 * edge (its timing, how two firings add, silence, finiteness) and the refusal of blocks larger
 * than its buffers. Slot builds a voice at 48 kHz, sizes its buffers, prepares it and makes it
 * audible, in that order; its render and GateProbe's run cut a length into chunks of at most 64
 * samples and gather each chunk's output before the next render overwrites it.
 */
#include <gtest/gtest.h>

#include "engine/DrumMachineTrigger.h"
#include "support/ExtremeInputAssertions.h"
#include "support/RateConstants.h"
#include "support/TestVoices.h"

#include <cmath>

using namespace TestSupport;

namespace
{
constexpr double rate = 48000.0;

/** A prepared source of the given kind at 48 kHz, rendering blocks of 64 samples. */
template <typename Voice>
struct Slot
{
    // The member initialiser hands constants to the voice, so constants must stay declared before
    // voice: members are built in declaration order.
    template <typename... Args>
    explicit Slot (Args&&... args) : constants (constantsAt (rate)), voice (constants, std::forward<Args> (args)...)
    {
        // Buffers are sized before prepare, and the slot is made audible last.
        voice.setBlockSize (blockSize);
        voice.prepare();
        voice.setAudible (true);
    }

    /** Renders n samples and returns the main output's left channel. */
    std::vector<double> render (int n)
    {
        std::vector<double> out;
        out.reserve ((size_t) n);
        while (n > 0)
        {
            // The last chunk is shorter when n is not a multiple of 64; n of zero or less yields
            // an empty vector.
            const int chunk = std::min (n, blockSize);
            voice.render (chunk);
            // Only the left channel of the strip's main output is kept, read right after the
            // chunk's render.
            const double* left = voice.strip.mainOut.getReadPointer (0);
            out.insert (out.end(), left, left + chunk);
            n -= chunk;
        }
        return out;
    }

    static constexpr int blockSize = 64;
    SampleRateConstants constants;
    Voice voice;
};
} // namespace

TEST (DrumMachineInstrument, StartsWithItsDocumentedState)
{
    const auto constants = constantsAt (44100.0);
    DrumMachineInstrument instrument (constants);
    EXPECT_FALSE (instrument.audible);
    EXPECT_FALSE (instrument.sounding);
    EXPECT_EQ (instrument.outputLevel, 0.5);
    EXPECT_EQ (instrument.gateState, DrumMachineInstrument::idle);
    EXPECT_EQ (instrument.gateGain, 1.0);
    // The expected sizes and gate decay are those at 44.1 kHz, the rate these constants are built
    // for.
    EXPECT_EQ (instrument.voiceBuffer.getNumSamples(), 2048);
    EXPECT_EQ (instrument.voiceBuffer.getNumChannels(), 1);
    EXPECT_EQ (instrument.busDelay.getCapacity(), 4608);
    EXPECT_EQ (instrument.activityFlag.load(), 0);
    EXPECT_FLOAT_EQ ((float) instrument.gateDecay, 1.0f - 0.0004f * constants.onePoleScaleF);
}

TEST (DrumMachineInstrument, TriggerMarksTheNoteAndOpensTheActivityGate)
{
    Slot<ImpulseVoice> slot;
    slot.voice.trigger (0.8);
    // exchange both reads and resets the flag, so a trigger leaves it at 1 until someone collects
    // it.
    EXPECT_EQ (slot.voice.activityFlag.exchange (0), 1);
    EXPECT_TRUE (slot.voice.sounding);
    EXPECT_TRUE (slot.voice.gateOpen);
    EXPECT_EQ (slot.voice.gateLevel, 1.0);
    // prepare clears the sounding mark a trigger left.
    slot.voice.prepare();
    EXPECT_FALSE (slot.voice.sounding);
}

namespace
{
/** A side-chain source holding a constant 1.0, whose gate gain is read straight off its voice
    buffer (the gate works in place, before the strip). */
struct GateProbe : Slot<BufferVoice>
{
    // Four seconds of 1.0 (192000 samples) outlast every run below, so each gated sample equals
    // the gate's gain.
    GateProbe() : Slot<BufferVoice> (std::vector<double> ((size_t) rate * 4, 1.0))
    {
        voice.sideChainSource = true;
        voice.trigger (1.0);
    }

    /** The gate gain and the side-chain copy of each of n samples. */
    void run (int n, std::vector<double>& gains, std::vector<double>& sideChain)
    {
        while (n > 0)
        {
            const int chunk = std::min (n, blockSize);
            voice.render (chunk);
            // The voice buffer is read, not the strip, because the gate works on it in place.
            const double* gated = voice.voiceBuffer.getReadPointer (0);
            const double* copy = voice.sideChainBuffer.getReadPointer (0);
            gains.insert (gains.end(), gated, gated + chunk);
            sideChain.insert (sideChain.end(), copy, copy + chunk);
            n -= chunk;
        }
    }
};

// The steepest jump between neighbouring samples; fewer than two samples give 0.
double largestStep (const std::vector<double>& x)
{
    double largest = 0.0;
    for (size_t i = 1; i < x.size(); ++i)
        largest = std::max (largest, std::abs (x[i] - x[i - 1]));
    return largest;
}
} // namespace

TEST (DrumMachineInstrument, MutedSideChainSourceFadesOutWhileItsSideChainStaysAtFullLevel)
{
    GateProbe probe;
    // 4800 samples at 48 kHz, so each fade step is 1/4800.
    const int fade = (int) (0.1 * rate); // 100 ms
    std::vector<double> gains, sideChain;
    probe.voice.setAudible (false);
    probe.run (fade + 64, gains, sideChain);

    for (int i = 0; i < fade; ++i)
        ASSERT_NEAR (gains[(size_t) i], 1.0 - (i + 1) / (double) fade, 1e-9) << i;
    for (size_t i = (size_t) fade; i < gains.size(); ++i)
        ASSERT_EQ (gains[i], 0.0) << i;
    // Muting silences the strip's input only; the side-chain copy keeps the full level throughout.
    for (const double s : sideChain)
        ASSERT_EQ (s, 1.0);
    EXPECT_EQ (probe.voice.gateState, DrumMachineInstrument::silent);

    // Unmuted: one sample of hold, then 100 ms back up to full level.
    gains.clear();
    probe.voice.setAudible (true);
    probe.run (fade + 64, gains, sideChain);
    // The first unmuted sample stays at 0, so the rise reaches 1.0 at i = 4800, one sample later
    // than the fall reached 0.
    EXPECT_EQ (gains[0], 0.0);
    for (int i = 1; i <= fade; ++i)
        ASSERT_NEAR (gains[(size_t) i], std::min (1.0, i / (double) fade), 1e-9) << i;
    for (size_t i = (size_t) fade + 1; i < gains.size(); ++i)
        ASSERT_EQ (gains[i], 1.0) << i;
    EXPECT_FALSE (probe.voice.gateActive);
}

TEST (DrumMachineInstrument, MutedSourceWithoutSideChainRingsOn)
{
    GateProbe probe;
    // Without a side chain, muting leaves the gate at 1.0: the sound is not faded here even though
    // audible is false.
    probe.voice.sideChainSource = false;
    std::vector<double> gains, sideChain;
    probe.voice.setAudible (false);
    probe.run (10000, gains, sideChain);
    for (const double g : gains)
        ASSERT_EQ (g, 1.0);
    EXPECT_FALSE (probe.voice.audible);
}

TEST (DrumMachineInstrument, UnmutingDuringTheFadeOutTurnsBackToFullLevel)
{
    GateProbe probe;
    const int fade = (int) (0.1 * rate);
    std::vector<double> gains, sideChain;
    probe.voice.setAudible (false);
    // 2400 samples of fade-out bring the gain to 1 - 2400/4800 = 0.5, above the 0.4 the test
    // requires below.
    probe.run (fade / 2, gains, sideChain);
    probe.voice.setAudible (true);
    probe.run (fade, gains, sideChain);
    probe.run (1000, gains, sideChain);

    EXPECT_EQ (gains.back(), 1.0);
    // Index 7199 is the last sample of the unmuted 4800-sample run.
    EXPECT_EQ (gains[(size_t) fade + (size_t) fade / 2 - 1], 1.0) << "full level within 100 ms";
    // No step above one fade step, so the turn from falling to rising leaves no jump.
    EXPECT_LE (largestStep (gains), 1.0 / fade + 1e-12);
    EXPECT_GT (*std::min_element (gains.begin(), gains.end()), 0.4) << "turned back, not faded to silence";
}

TEST (DrumMachineInstrument, MutingDuringTheFadeInFadesOutFromTheCurrentGain)
{
    GateProbe probe;
    const int fade = (int) (0.1 * rate);
    std::vector<double> gains, sideChain;
    probe.voice.setAudible (false);
    // The extra 10 samples make sure the fade-out has reached 0 before unmuting.
    probe.run (fade + 10, gains, sideChain);
    probe.voice.setAudible (true);
    // A quarter fade raises the gain to about 0.25; the next mute falls from there, reaching 0
    // within about 1200 of its 4800 samples.
    probe.run (fade / 4, gains, sideChain);
    probe.voice.setAudible (false);
    probe.run (fade, gains, sideChain);

    EXPECT_LE (largestStep (gains), 1.0 / fade + 1e-12) << "no step";
    EXPECT_EQ (gains.back(), 0.0);
}

TEST (DrumMachineTrigger, DerivesItsEdgeFromTheRate)
{
    struct Row
    {
        double rate;
        double period;
        double harmonics;
        double edgeOffset;
    };
    const Row rows[] = { { 44100.0, 40090.909090909096, 40091.0, 39369.0 }, { 48000.0, 43636.36363636364, 43637.0, 42850.0 } };
    for (const auto& row : rows)
    {
        const auto constants = constantsAt (row.rate);
        DrumMachineTrigger trigger (constants);
        trigger.prepare();
        // The period is fractional, so it is compared within a tolerance; harmonics and edge
        // offset are compared exactly.
        EXPECT_NEAR (trigger.period, row.period, 1e-6) << row.rate;
        EXPECT_EQ (trigger.harmonics, row.harmonics) << row.rate;
        EXPECT_EQ (trigger.edgeOffset, row.edgeOffset) << row.rate;
        // A counter equal to the period after prepare means no pulse is under way.
        EXPECT_EQ (trigger.counter, trigger.period) << "no pulse running";
    }
}

namespace
{
// Renders one sample at a time, firing with velocity 0 before each listed index; an index listed
// twice fires twice.
std::vector<double> renderTrigger (DrumMachineTrigger& trigger, int n, const std::vector<int>& firings)
{
    std::vector<double> out;
    for (int i = 0; i < n; ++i)
    {
        for (const int f : firings)
            if (f == i)
                trigger.trigger (0.0);
        trigger.render (1);
        // The pre-strip voice buffer is read, so the raw edge is measured rather than the strip's
        // output.
        out.push_back (trigger.voiceBuffer.getSample (0, 0));
    }
    return out;
}
} // namespace

TEST (DrumMachineTrigger, RisesAboutFiftyNineSamplesAfterTheFiringAndSettlesToZero)
{
    const auto constants = constantsAt (44100.0);
    DrumMachineTrigger trigger (constants);
    trigger.setBlockSize (64);
    trigger.prepare();
    trigger.setAudible (true);
    // One whole period is rendered so that the last sample shows the edge has settled.
    const int n = (int) trigger.period;
    const auto out = renderTrigger (trigger, n, { 0 });

    int steepest = 0;
    for (int i = 1; i < 400; ++i)
        if (out[(size_t) i] - out[(size_t) i - 1] > out[(size_t) steepest] - out[(size_t) std::max (steepest - 1, 0)])
            steepest = i;
    EXPECT_NEAR (steepest, 59, 1);
    const double top = *std::max_element (out.begin(), out.end());
    EXPECT_GT (top, 0.05);
    // A band-limited edge rings a little before it rises.
    EXPECT_LT (std::abs (out[20]), top * 1e-2) << "quiet before the edge";
    EXPECT_LT (std::abs (out.back()), top * 1e-6) << "settled";
}

TEST (DrumMachineTrigger, TwoFiringsAThousandSamplesApartAdd)
{
    const auto constants = constantsAt (44100.0);
    DrumMachineTrigger single (constants), twice (constants);
    for (auto* t : { &single, &twice })
    {
        t->setBlockSize (64);
        t->prepare();
    }
    const auto one = renderTrigger (single, 3000, { 0 });
    const auto two = renderTrigger (twice, 3000, { 0, 1000 });
    const double top = *std::max_element (one.begin(), one.end());
    for (int i = 1000; i < 3000; ++i)
        ASSERT_NEAR (two[(size_t) i], one[(size_t) i] + one[(size_t) i - 1000], top * 0.01) << i;
    // two[1100] - one[100] is about one[1100], so the first edge still sounds at sample 1100: the
    // second firing did not reset it.
    EXPECT_GT (std::abs (two[1100] - one[100]), top * 0.05) << "the first edge's remainder is kept";
}

TEST (DrumMachineTrigger, StaysSilentUntilFired)
{
    const auto constants = constantsAt (48000.0);
    DrumMachineTrigger trigger (constants);
    trigger.setBlockSize (64);
    // A firing before prepare has no period to start, so it leaves no pulse behind it.
    trigger.trigger (0.0); // before prepare: no period yet
    trigger.render (64);
    trigger.prepare();
    trigger.render (64);
    for (int i = 0; i < 64; ++i)
        ASSERT_EQ (trigger.strip.mainOut.getSample (0, i), 0.0);
}

TEST (DrumMachineTrigger, StaysFiniteWhateverFiresIt)
{
    const auto constants = constantsAt (44100.0);
    DrumMachineTrigger trigger (constants);
    trigger.setBlockSize (64);
    trigger.prepare();
    trigger.setAudible (true);
    // Every loud or non-finite input sample fires the trigger with it as the velocity.
    EXPECT_TRUE (staysFinite (runExtremeInputCheckPerSample (
        [&trigger] (float x)
        {
            // The negated comparison also fires on NaN, for which any comparison is false.
            if (! (std::abs (x) < 0.5f))
                trigger.trigger ((double) x);
            trigger.render (1);
            return trigger.strip.mainOut.getSample (0, 0);
        })));
}

TEST (DrumMachineInstrument, RefusesBlocksLargerThanItsBuffers)
{
    Slot<ImpulseVoice> slot;
    slot.voice.strip.mainOut.clear();
    slot.voice.voiceBuffer.setSample (0, 0, 1.0);
    // The qualified call runs the base class's render directly, bypassing virtual dispatch; 65
    // samples exceed the 64-sample buffers.
    slot.voice.DrumMachineInstrument::render (Slot<ImpulseVoice>::blockSize + 1);
    // The 1.0 placed in the voice buffer would reach the output if the block were processed; the
    // cleared output shows it was refused.
    EXPECT_TRUE (slot.voice.strip.mainOut.hasBeenCleared());
    slot.voice.setBlockSize (256);
    // setBlockSize resizes the voice, side-chain and stereo direct-out buffers alike.
    EXPECT_EQ (slot.voice.voiceBuffer.getNumSamples(), 256);
    EXPECT_EQ (slot.voice.sideChainBuffer.getNumSamples(), 256);
    EXPECT_EQ (slot.voice.strip.directOut.getNumSamples(), 256);
    EXPECT_EQ (slot.voice.strip.directOut.getNumChannels(), 2);
}
