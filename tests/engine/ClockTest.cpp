/*
 * Tests for Clock that drive it one sample per advance() call and record each step start and mark
 * with the sample it came at. The recorded samples are checked against positions worked out from
 * tempo, sample rate, steps per beat, mark fraction and shuffle. run() collects the events, and
 * isAtSample() allows for rounding when a due position lies on a whole sample. Later tests cover
 * start positions, rejected or extreme settings, and listeners that hear from the audio thread
 * only through a FlagSweeper and the message loop.
 */
#include <gtest/gtest.h>

#include "engine/Clock.h"

#include <cmath>
#include <thread>
#include <vector>

namespace
{
// One reported event; operator== compares all three fields so EXPECT_EQ can check whole events.
struct TimedEvent
{
    long long sample;
    int step;
    int kind;
    bool operator== (const TimedEvent& o) const { return sample == o.sample && step == o.step && kind == o.kind; }
};

// Used in gtest failure messages; any kind other than StepStart prints as a mark.
std::ostream& operator<< (std::ostream& os, const TimedEvent& e)
{
    return os << "{" << e.sample << ", step " << e.step << (e.kind == Clock::StepStart ? ", start}" : ", mark}");
}

/** Advances the clock for a number of samples and lists its events with their samples. */
std::vector<TimedEvent> run (Clock& clock, const long long samples, const long long firstSample = 0)
{
    // Each loop pass is one sample. When advance() returns true, every event of that sample is
    // recorded in order under the same sample number. firstSample only offsets the numbers so a
    // later run can report samples counted from the clock's start.
    std::vector<TimedEvent> events;
    for (long long n = 0; n < samples; ++n)
        if (clock.advance())
            for (int i = 0; i < clock.getNumEvents(); ++i)
                events.push_back ({ firstSample + n, clock.getEvent (i).step, clock.getEvent (i).kind });
    return events;
}

/** An event due at a fractional sample comes at the first sample at or after it; within 1e-6 of an
    integer, rounding in the position may give that sample or the next. */
::testing::AssertionResult isAtSample (const long long actual, const double exact)
{
    // Example: 5512.5 is not near an integer, so only 5513 passes; 11025.0 is, so 11025 or 11026
    // passes.
    const double nearest = std::round (exact);
    if (std::abs (exact - nearest) < 1e-6)
    {
        if (actual == (long long) nearest || actual == (long long) nearest + 1)
            return ::testing::AssertionSuccess();
    }
    else if (actual == (long long) std::ceil (exact))
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "at sample " << actual << ", expected the first at or after " << exact;
}
} // namespace

// --- Clock ----------------------------------------------------------------------------------------------

TEST (Clock, ConstructionDefaults)
{
    const Clock clock;
    EXPECT_FALSE (clock.isRunning());
    EXPECT_EQ (clock.getStepRate().getDivision(), 10);
    EXPECT_EQ (clock.getStepRate().getModifier(), 0);
    EXPECT_EQ (clock.getStepsPerBeat(), 4.0);
    EXPECT_EQ (clock.getPosition(), 0.0);
    EXPECT_EQ (clock.getSampleRate(), 44100.0);
    EXPECT_EQ (clock.getTempo(), 120.0);
    EXPECT_EQ (clock.getMarkFraction(), 0.5);
    EXPECT_EQ (clock.getCurrentShuffle(), 0.0);
}

TEST (Clock, ReportsNothingWhileStopped)
{
    Clock clock;
    EXPECT_TRUE (run (clock, 10000).empty());
    EXPECT_EQ (clock.getPosition(), 0.0);
}

TEST (Clock, SixteenthsAt120BpmStartAndMarkAtTheirSamples)
{
    Clock clock;
    clock.startAt (0.0);
    // At 120 bpm and 44100 Hz a beat is 22050 samples, and a step at 4 per beat is 5512.5 samples.
    const auto events = run (clock, 44100 * 2);

    // Step 0 starts in the first sample; then a mark and a start for every step.
    ASSERT_GE (events.size(), 30u);
    EXPECT_EQ (events[0], (TimedEvent { 0, 0, Clock::StepStart }));
    for (int k = 0; k < 15; ++k)
    {
        const auto& mark = events[(size_t) (1 + 2 * k)];
        const auto& start = events[(size_t) (2 + 2 * k)];
        EXPECT_EQ (mark.step, k);
        EXPECT_EQ (mark.kind, Clock::StepMark);
        // Marks fall at 2756.25 + 5512.5k, never on a whole sample, so a plain ceil is exact; k =
        // 1 gives ceil (8268.75) = 8269.
        EXPECT_EQ (mark.sample, (long long) std::ceil (2756.25 + 5512.5 * k));
        EXPECT_EQ (start.step, k + 1);
        EXPECT_EQ (start.kind, Clock::StepStart);
        // Starts at even multiples of 5512.5 land on whole samples, for example 11025, so rounding
        // tolerance is needed.
        EXPECT_TRUE (isAtSample (start.sample, 5512.5 * (k + 1)));
    }
}

TEST (Clock, MaximumShuffleMovesTheOddStep)
{
    // Shuffle 0.36: the odd step starts 1.36 steps into each pair and lasts 0.64 step.
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (rate);
        Clock clock;
        clock.setSampleRate (rate);
        // The test expects the pending shuffle to read back as 0.36.
        clock.setPendingShuffle (0.5); // clamped to the range
        EXPECT_EQ (clock.getPendingShuffle(), 0.36);
        clock.startAt (0.0);
        const auto events = run (clock, (long long) rate * 2);
        std::vector<TimedEvent> starts;
        for (const auto& e : events)
            if (e.kind == Clock::StepStart)
                starts.push_back (e);
        ASSERT_GE (starts.size(), 12u);
        // For example 5512.5 samples at 44100 Hz, 6000 at 48000 and 12000 at 96000.
        const double samplesPerStep = rate * 60.0 / 120.0 / 4.0;
        for (size_t k = 0; k < 12; ++k)
        {
            // Even k starts on its own step, and odd k starts at (k - 1) + 1.36 steps. For k = 3
            // at 48000 that is 3.36 x 6000 = 20160 samples.
            const double step = (double) (k / 2) * 2.0 + (k % 2 == 1 ? 1.36 : 0.0);
            EXPECT_EQ (starts[k].step, (int) k);
            EXPECT_TRUE (isAtSample (starts[k].sample, step * samplesPerStep)) << k;
        }
    }
}

TEST (Clock, StartedInsideAStepBeforeOrAfterItsMark)
{
    // At 1.1 the mark at 1.125 is still ahead, so step 4 is started at once in sample 0. At 1.2 it
    // has passed, so the clock waits for step 5.
    struct Case { double startBeat; TimedEvent first; };
    // Step 4 spans beats 1.0 to 1.25 with its mark at 1.125.
    const Case cases[] = { { 1.2, { 1103, 5, Clock::StepStart } }, // ceil ((1.25 - 1.2) x 22050)
                           { 1.1, { 0, 4, Clock::StepStart } } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.startBeat);
        Clock clock;
        clock.startAt (c.startBeat);
        const auto events = run (clock, 4000);
        ASSERT_FALSE (events.empty());
        EXPECT_EQ (events[0], c.first);
    }
}

TEST (Clock, StartedBeforeBeatZeroWaitsForZero)
{
    Clock clock;
    // The clock reports nothing until beat 0. The test allows one sample either side of 11025.
    clock.startAt (-0.5); // 11025 samples before beat 0
    const auto events = run (clock, 12000);
    ASSERT_FALSE (events.empty());
    EXPECT_EQ (events[0].step, 0);
    EXPECT_EQ (events[0].kind, Clock::StepStart);
    EXPECT_NEAR ((double) events[0].sample, 11025.0, 1.0);
}

TEST (Clock, MarkAtTheEndOfAStepIsFollowedByTheNextStartOneSampleLater)
{
    Clock clock;
    // With the mark at the very end of a step, step 0's mark is at ceil (5512.5) = 5513. The
    // expected start of step 1 follows it at 5514, not in the same sample.
    clock.setMarkFraction (1.0);
    clock.startAt (0.0);
    const auto events = run (clock, 12000);
    ASSERT_GE (events.size(), 4u);
    EXPECT_EQ (events[0], (TimedEvent { 0, 0, Clock::StepStart }));
    EXPECT_EQ (events[1], (TimedEvent { 5513, 0, Clock::StepMark }));
    EXPECT_EQ (events[2], (TimedEvent { 5514, 1, Clock::StepStart }));
    EXPECT_EQ (events[3], (TimedEvent { 11025, 1, Clock::StepMark }));
}

TEST (Clock, ChangingTheDivisionRederivesTheStepFromThePosition)
{
    Clock clock;
    clock.startAt (0.0);
    // 22150 samples is 22150 / 22050 = about 1.0045 beats. At 16 steps per beat that is step
    // 16.07, so step 16.
    run (clock, 22050 + 100); // a little past beat 1: step 4 of "1/16"
    clock.setStepRate (12, 0); // "1/64": beat 1.0045 lies in step 16
    const auto events = run (clock, 1);
    ASSERT_EQ (events.size(), 2u);
    // Both events come in one sample: the old step's mark first, then the rederived step's start.
    EXPECT_EQ (events[0], (TimedEvent { 0, 4, Clock::StepMark }));
    EXPECT_EQ (events[1], (TimedEvent { 0, 16, Clock::StepStart }));
}

TEST (Clock, ShuffleChangeWaitsForTheNextEvenStep)
{
    Clock clock;
    clock.startAt (0.0);
    // 7000 / 5512.5 = about 1.27 steps, so the clock is inside step 1.
    run (clock, 7000); // inside step 1, the odd step of the first pair
    clock.setPendingShuffle (0.36);
    run (clock, 100);
    EXPECT_EQ (clock.getCurrentShuffle(), 0.0) << "not inside an odd step";
    // The offset 7100 counts samples from the start, so step 3 is expected at 3.36 x 5512.5 =
    // 18522.
    const auto events = run (clock, 30000, 7100);
    EXPECT_EQ (clock.getCurrentShuffle(), 0.36);
    // Step 3 (odd step of the second pair) starts at 2 + 1.36 steps.
    bool found = false;
    for (const auto& e : events)
        if (e.step == 3 && e.kind == Clock::StepStart)
        {
            EXPECT_TRUE (isAtSample (e.sample, 3.36 * 5512.5));
            found = true;
        }
    EXPECT_TRUE (found);
}

TEST (Clock, StopReturnsToZeroAndOnlyActsWhenRunning)
{
    Clock clock;
    clock.startAt (2.0);
    run (clock, 100);
    // The position has moved on from the start beat while running.
    EXPECT_GT (clock.getPosition(), 2.0);
    clock.stop();
    EXPECT_FALSE (clock.isRunning());
    EXPECT_EQ (clock.getPosition(), 0.0);
    EXPECT_TRUE (run (clock, 100).empty());

    clock.startAt (0.0);
    // Only step 0's start comes in the first sample after a restart.
    EXPECT_EQ (run (clock, 1).size(), 1u) << "a restart starts step 0 again";
}

TEST (Clock, BadTempoRateAndPositionAreIgnored)
{
    Clock clock;
    // Each value must leave tempo and sample rate at their defaults, and the position must stay
    // finite.
    for (const double bad : { 0.0, -120.0, std::nan (""), HUGE_VAL, -HUGE_VAL })
    {
        clock.setTempo (bad);
        clock.setSampleRate (bad);
        clock.setPosition (bad == 0.0 ? 0.0 : bad);
        EXPECT_EQ (clock.getTempo(), 120.0);
        EXPECT_EQ (clock.getSampleRate(), 44100.0);
        EXPECT_TRUE (std::isfinite (clock.getPosition()));
    }
    // A start at NaN leaves the position at 0.
    clock.startAt (std::nan (""));
    EXPECT_EQ (clock.getPosition(), 0.0);
}

TEST (Clock, ExtremeTemposNeitherOverflowNorStall)
{
    // A very slow tempo puts the next event further away than the counter holds: the clock keeps
    // counting down and recomputes, never wraps into the past.
    Clock slow;
    slow.setTempo (1.0e-12);
    slow.startAt (0.0);
    auto events = run (slow, 1000);
    // Within 1000 samples the only event is step 0's start at sample 0.
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].sample, 0);

    // A huge tempo makes every sample a new step; step numbers stay in int.
    Clock fast;
    // At this tempo a single sample spans many steps.
    fast.setTempo (1.0e15);
    fast.startAt (0.0);
    events = run (fast, 1000);
    EXPECT_FALSE (events.empty());
    EXPECT_TRUE (std::isfinite (fast.getPosition()));

    // A division without a grid only moves the position.
    Clock none;
    none.setStepRate (13, 0);
    none.startAt (0.0);
    EXPECT_TRUE (run (none, 1000).empty());
    EXPECT_GT (none.getPosition(), 0.0);
}

TEST (Clock, HostPositionFarOutKeepsStepNumbersInRange)
{
    Clock clock;
    clock.startAt (0.0);
    run (clock, 10);
    // 1e12 beats at 4 steps per beat is 4e12 steps. Step numbers must still stay within 1.1e9 in
    // magnitude.
    clock.setPosition (1.0e12);
    const auto events = run (clock, 10);
    for (const auto& e : events)
        EXPECT_LE (std::abs ((double) e.step), 1.1e9);

    clock.setPosition (-7.3); // a host before beat 0 while running
    // The clock must still report events within 30000 samples after this jump.
    const auto before = run (clock, 30000);
    EXPECT_FALSE (before.empty());
}

namespace
{
// Appends its name and what it was told to one shared log, so the order across listeners shows.
struct RecordingListener : Clock::Listener
{
    explicit RecordingListener (std::vector<juce::String>& logToUse, juce::String nameToUse)
        : log (logToUse), name (std::move (nameToUse)) {}
    void clockRestarted (Clock&) override { log.push_back (name + " restarted"); }
    void clockEvent (Clock&) override { log.push_back (name + " event"); }
    std::vector<juce::String>& log;
    juce::String name;
};
} // namespace

TEST (Clock, ListenersAreToldOnTheMessageThreadCoalescedLastAddedFirst)
{
    FlagSweeper sweeper;
    Clock clock;
    clock.attachTo (sweeper);
    std::vector<juce::String> log;
    RecordingListener first (log, "first"), second (log, "second");
    clock.addListener (&first);
    clock.addListener (&second);

    // The audio work happens on another thread; it only raises flags.
    std::thread audio ([&clock] {
        clock.startAt (0.0);
        for (int i = 0; i < 44100; ++i)
            clock.advance();
        clock.stop();
        clock.startAt (0.0);
    });
    audio.join();
    // Nothing is delivered until the message loop runs.
    EXPECT_TRUE (log.empty());

    // Pumps the loop in 20 ms slices, at most 20 times, until four entries arrive.
    for (int i = 0; i < 20 && log.size() < 4; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    const std::vector<juce::String> expected { "second restarted", "first restarted", "second event", "first event" };
    EXPECT_EQ (log, expected);

    clock.removeListener (&second);
    log.clear();
    clock.stop();
    for (int i = 0; i < 20 && log.empty(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    // Once second is removed, only first hears of the stop, as a restart.
    EXPECT_EQ (log, std::vector<juce::String> { "first restarted" });
}
