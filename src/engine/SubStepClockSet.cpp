/*
 * Turns the six sub-step clocks into notes. Each sample, processSample advances them in a fixed
 * order, and every clock whose advance reports events has playEvents read the owning Sequencer's
 * playing pattern for each track and event. A track's base velocity comes from its accent bit plus
 * the global-accent boost, clamped to 0..127. noteVelocity then decides, by the clock's role,
 * whether that event sounds and how loud, and each note goes back through Sequencer::addNoteOn.
 * The constructor fixes where inside a step each clock's mark falls.
 */
#include "engine/SubStepClockSet.h"

#include "engine/Sequencer.h"

namespace
{
// The flam clock plays a step that has any of these bits only when the flam bit is among them;
// otherwise that step's notes come from the sub-step clocks.
constexpr int articulationBits = StepFlam | StepSubStep2 | StepSubStep3 | StepSubStep4;

// The order in which the clocks are advanced each sample.
constexpr int advanceOrder[] = { SubStepClockSet::flam,  SubStepClockSet::quarter, SubStepClockSet::half,
                                 SubStepClockSet::threeQuarter, SubStepClockSet::third, SubStepClockSet::twoThirds };

// Negative steps wrap too: step -1 with length 16 gives -1 % 16 = -1, then 15.
int wrapIndex (const int step, const int length) noexcept
{
    const int i = step % length;
    return i < 0 ? i + length : i;
}

/** The velocity the clock's rule gives for one event, or -1 when the clock plays nothing there.
    Single-precision arithmetic in the written order; the result is cut towards zero. */
int noteVelocity (const int role, const int kind, const std::int32_t w, const int v, const Pattern& p) noexcept
{
    if ((w & StepOn) == 0)
        return -1;

    const bool start = kind == Clock::StepStart;
    const float s = (float) p.startVolume.load (std::memory_order_relaxed) * 0.01f;
    const float e = (float) p.endVolume.load (std::memory_order_relaxed) * 0.01f;
    const bool sub2 = (w & StepSubStep2) != 0, sub3 = (w & StepSubStep3) != 0, sub4 = (w & StepSubStep4) != 0;

    switch (role)
    {
        // The flam clock also plays every plain step, at full velocity on the step start. On a
        // flam step the start carries the grace note, v times graceVolume percent (v 100, grace 50
        // gives 50), and the mark at half the step carries the main note at v.
        case SubStepClockSet::flam:
        {
            const bool isFlam = (w & StepFlam) != 0;
            if ((w & articulationBits) != 0 && ! isFlam)
                return -1;
            if (start)
                return isFlam ? (int) ((float) (v * p.graceVolume.load (std::memory_order_relaxed)) * 0.01f) : v;
            return isFlam ? v : -1;
        }
        // With StepSubStep2 a step sounds at its start and half mark; with StepSubStep4 it sounds
        // at its start and each quarter mark. This clock gives the start at startVolume and, for
        // StepSubStep4 only, a quarter-mark note a third of the way from start to end volume: s
        // 0.5, e 1.0, v 100 gives 66.66, cut to 66.
        case SubStepClockSet::quarter:
            if (! (sub2 || sub4))
                return -1;
            if (start)
                return (int) (s * (float) v);
            return sub4 ? (int) ((float) v * ((e - s) * (1.0f / 3.0f) + s)) : -1;
        // The half mark ends a StepSubStep2 step at endVolume, or plays the third of four notes
        // two thirds of the way to it.
        case SubStepClockSet::half:
            if (start || ! (sub2 || sub4))
                return -1;
            return sub2 ? (int) (e * (float) v) : (int) ((float) v * ((e - s) * (2.0f / 3.0f) + s));
        case SubStepClockSet::threeQuarter:
            if (start || ! sub4)
                return -1;
            return (int) ((float) (v * p.endVolume.load (std::memory_order_relaxed)) * 0.01f);
        // StepSubStep3 sounds at the start at startVolume, at the third mark halfway between the
        // two volumes, and at the two-thirds mark at endVolume.
        case SubStepClockSet::third:
            if (! sub3)
                return -1;
            if (start)
                return (int) ((float) (v * p.startVolume.load (std::memory_order_relaxed)) * 0.01f);
            return (int) ((float) v * ((e - s) * 0.5f + s));
        case SubStepClockSet::twoThirds:
            if (start || ! sub3)
                return -1;
            return (int) ((float) (v * p.endVolume.load (std::memory_order_relaxed)) * 0.01f);
        default:
            return -1;
    }
}
} // namespace

SubStepClockSet::SubStepClockSet (Sequencer& owner)
    : sequencer (owner)
{
    clocks[flam].setMarkFraction (0.5);
    clocks[quarter].setMarkFraction (0.25);
    clocks[half].setMarkFraction (0.5);
    clocks[threeQuarter].setMarkFraction (0.75);
    clocks[third].setMarkFraction (1.0 / 3.0);
    clocks[twoThirds].setMarkFraction (2.0 / 3.0);
}

void SubStepClockSet::startAt (const double beats) noexcept
{
    for (auto& clock : clocks)
        clock.startAt (beats);
}

void SubStepClockSet::stop() noexcept
{
    for (auto& clock : clocks)
        clock.stop();
}

void SubStepClockSet::rewind() noexcept
{
    for (auto& clock : clocks)
        clock.rewind();
}

void SubStepClockSet::processSample() noexcept
{
    for (const int role : advanceOrder)
        if (clocks[(size_t) role].advance())
            playEvents (role);
}

void SubStepClockSet::playEvents (const int role) noexcept
{
    const Clock& clock = clocks[(size_t) role];
    const Pattern& p = sequencer.playingPattern();
    // Clamping the length to at least 1 keeps wrapIndex from dividing by zero when a pattern's
    // length is 0.
    const int length = juce::jlimit (1, Track::maxSteps, p.length.load (std::memory_order_relaxed));
    const int normal = p.normalVelocity.load (std::memory_order_relaxed);
    const int accented = p.accentedVelocity.load (std::memory_order_relaxed);
    const int boost = p.globalAccentBoost.load (std::memory_order_relaxed);

    for (int track = 0; track < Sequencer::numTracks; ++track)
    {
        for (int n = 0; n < clock.getNumEvents(); ++n)
        {
            const auto& event = clock.getEvent (n);
            const int i = wrapIndex (event.step, length);
            const std::int32_t w = p.tracks[(size_t) track].getStep (i);
            if ((w & StepOn) == 0)
                continue;

            int v = (w & StepAccent) != 0 ? accented : normal;
            if ((p.globalAccentTrack.getStep (i) & StepOn) != 0)
                v += boost;
            // The boost is added before the clamp: accented 120 plus a boost of 20 gives 140,
            // which is sent as 127.
            v = juce::jlimit (0, 127, v);

            const int velocity = noteVelocity (role, event.kind, w, v, p);
            if (velocity >= 0)
                sequencer.addNoteOn (track, velocity);
        }
    }
}
