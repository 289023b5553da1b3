// Step-rate tables and the MIDI buffer cursor.

#include <gtest/gtest.h>

#include "engine/MidiBufferCursor.h"
#include "engine/StepRate.h"
#include "support/AllocationCounter.h"

#include <cmath>
#include <cstring>
#include <vector>

// --- Divisions and StepRate ---------------------------------------------------------------------------

TEST (StepRate, DivisionTable)
{
    // The names run from 64/1 down to 1/64. Index 8 is 1/4, so the rate is 2 to the power (i - 8)
    // steps per quarter: index 8 gives 1, index 10 (1/16) gives 4, and index 0 gives 1/256.
    const char* names[] = { "64/1", "32/1", "16/1", "8/1", "4/1", "2/1", "1/1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64" };
    for (int i = 0; i < 13; ++i)
    {
        EXPECT_EQ (divisionName (i), names[i]);
        EXPECT_EQ (stepsPerQuarterForDivision (i), std::pow (2.0, i - 8));
    }
    // Any index outside 0 to 12 has no name and a rate of zero, not a clamped one.
    for (const int other : { -1, 13, 100 })
    {
        EXPECT_EQ (divisionName (other), "");
        EXPECT_EQ (stepsPerQuarterForDivision (other), 0.0);
    }
    EXPECT_EQ (stepsPerQuarterForDivision (0), 1.0 / 256.0);
}

TEST (StepRate, SetCombinesDivisionAndModifier)
{
    struct Case { int division, modifier; double stepsPerBeat; };
    // Each case is the division's steps times the modifier's factor. Division 12 is 16 steps, and
    // modifier 2 (1.5) makes it 24. Division 9 is 2 steps, times 1.5 makes 3. Division 13 and
    // modifier 3 each yield 0.
    const Case cases[] = { { 10, 0, 4.0 }, { 10, 1, 4.0 * 2.0 / 3.0 }, { 12, 2, 24.0 }, { 13, 0, 0.0 },
                           { 8, 3, 0.0 }, { 9, 2, 3.0 }, { 0, 0, 1.0 / 256.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.division * 10 + c.modifier);
        // A fresh rate starts at division 14 and modifier 4, both outside the tables. So the first
        // set of every case reports a change, even where the resulting rate is zero.
        StepRate rate;
        EXPECT_EQ (rate.getDivision(), 14);
        EXPECT_EQ (rate.getModifier(), 4);
        EXPECT_TRUE (rate.set (c.division, c.modifier));
        EXPECT_DOUBLE_EQ (rate.getStepsPerBeat(), c.stepsPerBeat);
        // set returns true only when the division or the modifier actually changes.
        EXPECT_FALSE (rate.set (c.division, c.modifier)) << "nothing changed";
    }

    StepRate rate;
    // From 1/16 at 4 steps, modifier 2 alone gives 4 × 1.5 = 6. Then division 11 alone (8 steps)
    // gives 8 × 1.5 = 12.
    rate.set (10, 0);
    EXPECT_TRUE (rate.set (10, 2)) << "the modifier alone";
    EXPECT_DOUBLE_EQ (rate.getStepsPerBeat(), 6.0);
    EXPECT_TRUE (rate.set (11, 2)) << "the division alone";
    EXPECT_DOUBLE_EQ (rate.getStepsPerBeat(), 12.0);
}

TEST (StepRate, ModifierFactors)
{
    EXPECT_EQ (rateModifierFactor (0), 1.0);
    EXPECT_EQ (rateModifierFactor (1), 2.0 / 3.0);
    EXPECT_EQ (rateModifierFactor (2), 1.5);
    EXPECT_EQ (rateModifierFactor (3), 0.0);
    EXPECT_EQ (rateModifierFactor (-1), 0.0);
}

// --- MidiBufferCursor -------------------------------------------------------------------------

TEST (MidiBufferCursor, GivesEachEventAtItsSampleOnly)
{
    juce::MidiBuffer buffer;
    buffer.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 0);
    buffer.addEvent (juce::MidiMessage::noteOn (1, 38, (juce::uint8) 90), 0);
    buffer.addEvent (juce::MidiMessage::noteOff (1, 36), 5);

    MidiBufferCursor cursor;
    cursor.reset (buffer);
    juce::MidiMessageMetadata event;
    std::vector<std::pair<int, int>> taken; // sample, note
    // nextEventAt is called until it returns false at each sample, so the two notes at sample 0
    // both come out, in the order they were added.
    for (int sample = 0; sample < 10; ++sample)
        while (cursor.nextEventAt (event, sample))
        {
            EXPECT_EQ (event.samplePosition, sample);
            taken.emplace_back (sample, event.getMessage().getNoteNumber());
        }
    const std::vector<std::pair<int, int>> expected { { 0, 36 }, { 0, 38 }, { 5, 36 } };
    EXPECT_EQ (taken, expected);
}

TEST (MidiBufferCursor, SkipsNegativePositionsAndAnEmptyBufferHasNothing)
{
    juce::MidiBuffer buffer;
    // The event at sample -3 is never handed out: samples 0 and 1 return nothing. A second call at
    // sample 2 returns false because its event was already taken.
    buffer.addEvent (juce::MidiMessage::noteOn (1, 40, (juce::uint8) 100), -3);
    buffer.addEvent (juce::MidiMessage::noteOn (1, 41, (juce::uint8) 100), 2);
    MidiBufferCursor cursor;
    cursor.reset (buffer);
    juce::MidiMessageMetadata event;
    EXPECT_FALSE (cursor.nextEventAt (event, 0));
    EXPECT_FALSE (cursor.nextEventAt (event, 1));
    EXPECT_TRUE (cursor.nextEventAt (event, 2));
    EXPECT_EQ (event.getMessage().getNoteNumber(), 41);
    EXPECT_FALSE (cursor.nextEventAt (event, 2));
    EXPECT_FALSE (cursor.nextEventAt (event, 3));

    const juce::MidiBuffer empty;
    cursor.reset (empty);
    EXPECT_FALSE (cursor.nextEventAt (event, 0));

    // A cursor that was never reset holds no buffer and yields nothing.
    MidiBufferCursor neverReset;
    EXPECT_FALSE (neverReset.nextEventAt (event, 0));
}

TEST (MidiBufferCursor, HandsOutSystemExclusiveEventsWhereTheyLieWithoutAllocating)
{
    std::vector<juce::uint8> dump (300);
    // The byte values stay below 128, as sysex data bytes must.
    for (size_t i = 0; i < dump.size(); ++i)
        dump[i] = (juce::uint8) ((i * 5) % 128);
    const auto sysex = juce::MidiMessage::createSysExMessage (dump.data(), (int) dump.size());
    juce::MidiBuffer buffer;
    buffer.addEvent (sysex, 3);
    buffer.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 3);
    buffer.addEvent (sysex, 7);

    MidiBufferCursor cursor;
    juce::MidiMessageMetadata event;
    std::vector<juce::MidiMessageMetadata> taken;
    // Reserved before the counting scope, so push_back does not count as an allocation inside it.
    taken.reserve (8);
    {
        const TestSupport::AllocationCounter::Scope counting;
        cursor.reset (buffer);
        for (int sample = 0; sample < 10; ++sample)
            while (cursor.nextEventAt (event, sample))
                taken.push_back (event);
        // Both C++ and C allocations are counted. Resetting and walking the cursor over large
        // sysex events must allocate nothing.
        EXPECT_EQ (counting.getCount() + counting.getCAllocationCount(), 0u);
    }
    ASSERT_EQ (taken.size(), 3u);
    // An event passes only if its bytes lie within the buffer's own storage, which shows the
    // cursor points into the buffer rather than copying out.
    const auto inBuffer = [&buffer] (const juce::MidiMessageMetadata& e) {
        return buffer.data.begin() <= e.data && e.data + e.numBytes <= buffer.data.end();
    };
    for (const auto& e : taken)
        EXPECT_TRUE (inBuffer (e)) << "an event was copied out of the buffer";
    // The sysex comes first at sample 3, ahead of the note-on added after it at the same sample.
    EXPECT_EQ (taken[0].samplePosition, 3);
    EXPECT_EQ (taken[0].numBytes, sysex.getRawDataSize());
    EXPECT_EQ (std::memcmp (taken[0].data, sysex.getRawData(), (size_t) sysex.getRawDataSize()), 0);
    EXPECT_TRUE (taken[1].getMessage().isNoteOn());
    EXPECT_EQ (taken[2].samplePosition, 7);
    EXPECT_EQ (taken[2].numBytes, sysex.getRawDataSize());
}
