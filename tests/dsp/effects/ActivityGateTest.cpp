#include <gtest/gtest.h>

#include "dsp/effects/ActivityGate.h"
#include "dsp/blocks/SampleRateConstants.h"
#include "dsp/effects/Delay.h"
#include "dsp/effects/Reverb.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace
{
int samplesUntilInactive (ActivityGate& gate, int limit)
{
    for (int n = 1; n <= limit; ++n)
    {
        gate.check (0.0, 0.0);
        gate.decay();
        if (! gate.isActive())
            return n;
    }
    return -1;
}
} // namespace

TEST (ActivityGate, LoudSampleMarksOnlyItsChannel)
{
    SampleRateConstants constants;
    constants.setSampleRate (44100.0);
    ActivityGate gate;
    gate.prepare (constants);
    EXPECT_FALSE (gate.isActive());

    gate.check (ActivityGate::threshold, -ActivityGate::threshold); // at the threshold: not above it
    EXPECT_FALSE (gate.isActive());
    gate.check (0.0, -2.0 * ActivityGate::threshold);
    EXPECT_FALSE (gate.isChannelActive (0));
    EXPECT_TRUE (gate.isChannelActive (1));
}

TEST (ActivityGate, FallsSilentAbout27720SamplesAfterTheLastLoudSample)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        SampleRateConstants constants;
        constants.setSampleRate (rate);
        ActivityGate gate;
        gate.prepare (constants);
        gate.check (0.5, 0.0);
        // The level decays by 1 - 0.0004 x the one-pole scale per sample down to the threshold:
        // 27,720 samples at 44.1 kHz. The scale keeps the time exact for coefficients near
        // 0.0001 and to within 0.1 % for this one at other rates.
        const int n = samplesUntilInactive (gate, 200000);
        if (rate == 44100.0)
        {
            EXPECT_NEAR (n, 27720, 5);
        }
        EXPECT_NEAR (n / rate, 27720.0 / 44100.0, 0.001 * 27720.0 / 44100.0) << rate;
    }
}

TEST (ActivityGate, HoldTimeKeepsTheChannelsActiveLonger)
{
    SampleRateConstants constants;
    constants.setSampleRate (44100.0);
    ActivityGate gate;
    gate.prepare (constants);
    gate.setHoldTime (10.0);
    gate.check (0.5, 0.5);
    const int n = samplesUntilInactive (gate, 1000000);
    // 0.63 s of decay, then 10 s of silence counted in sample periods.
    EXPECT_NEAR (n, 27720 + 441000, 3);
}

TEST (ActivityGate, NewLoudSampleRestartsTheSilenceTimer)
{
    SampleRateConstants constants;
    constants.setSampleRate (44100.0);
    ActivityGate gate;
    gate.prepare (constants);
    gate.setHoldTime (1.0);
    gate.check (0.5, 0.0);
    for (int i = 0; i < 60000; ++i)
        gate.decay();
    EXPECT_TRUE (gate.isActive());
    gate.check (0.0, 0.5);
    const int n = samplesUntilInactive (gate, 1000000);
    EXPECT_NEAR (n, 27720 + 44100, 3);
}

TEST (ActivityGate, StaysOpenForTheEffectsMemoryAfterItsLastSound)
{
    // What went in can still come out for as long as the effect's memory: its gate may close only
    // once that much has passed with nothing above the threshold in or out, and otherwise as ever.
    struct Case
    {
        int memorySamples;
        double holdSeconds;
        int expected; // samples from the last loud sample until the gate closes, at 44.1 kHz
    };
    const Case cases[] = {
        { 0, 0.0, 27720 },               // no memory: the level's fall alone
        { 10000, 0.0, 27720 },           // a memory within the fall changes nothing
        { 60000, 0.0, 60000 },           // a longer one holds the gate to its end
        { 600000, 10.0, 600000 },        // beyond a hold as well
        { 100000, 10.0, 27720 + 441000 } // a hold beyond the memory still counts
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE ("memory " + std::to_string (c.memorySamples) + ", hold " + std::to_string (c.holdSeconds) + " s");
        SampleRateConstants constants;
        constants.setSampleRate (44100.0);
        ActivityGate gate;
        gate.prepare (constants);
        gate.setHoldTime (c.holdSeconds);
        gate.setMemorySamples (c.memorySamples);
        gate.check (0.0, 0.5);
        EXPECT_NEAR (samplesUntilInactive (gate, 2000000), c.expected, 3);

        // A sound in the middle starts the memory again.
        gate.check (0.5, 0.0);
        for (int i = 0; i < c.expected / 2; ++i)
        {
            gate.check (0.0, 0.0);
            gate.decay();
        }
        gate.check (0.0, 0.5);
        EXPECT_NEAR (samplesUntilInactive (gate, 2000000), c.expected, 3);
    }
}

TEST (ActivityGate, CountsTheLongestMemoryOfAnyEffectAtEverySampleRate)
{
    // The gate tells how long ago the last sound was by a level's fall from 1, against the level
    // the memory leaves: past the smallest normal double that level underflows, and the gate
    // closes early or never. The longest memory the gate takes stays a normal level at every
    // rate, every effect's memory at its longest (the Delay's longest tempo-synced note, fully
    // spread; the Reverb's every line at its longest) stays within it, and the gate closes
    // after exactly that memory. One Delay and one Reverb go through the rates up and down again:
    // lines that keep the length a higher rate gave them hold no longer a memory at a lower one.
    const double rates[] = { 22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };
    std::vector<double> visited (std::begin (rates), std::end (rates));
    visited.insert (visited.end(), std::rbegin (rates) + 1, std::rend (rates));
    SampleRateConstants constants;
    constants.setSampleRate (rates[0]);
    Delay delay (constants);
    delay.setRateSync (2);
    delay.setRateDuration (0);
    delay.setTempo (0.01);
    delay.setStereoSpread (1.0);
    Reverb reverb (constants);
    reverb.setPreDelay (1.0e3);
    reverb.setEarlySize (1.0e6);
    reverb.setLateSize (1.0e6, 1.0);
    reverb.setEarlyModulation (1.0);
    reverb.setLateModulation (1.0);
    double highest = 0.0;
    for (const double rate : visited)
    {
        highest = std::max (highest, rate);
        SCOPED_TRACE (std::to_string (rate) + " Hz, after " + std::to_string (highest) + " Hz");
        constants.setSampleRate (rate);
        delay.reset();
        reverb.reset (true);
        ActivityGate gate;
        gate.prepare (constants);
        const double decay = gate.getDecayCoefficient();
        const double longestSamples = ActivityGate::longestMemorySeconds * rate;
        EXPECT_GT (std::pow (decay, longestSamples), DBL_MIN);

        const int delayMemory = delay.getMemorySamples(), reverbMemory = reverb.getMemorySamples();
        std::cout << "[ longest memory ] " << rate << " Hz after " << highest << " Hz: the Delay's " << delayMemory / rate
                  << " s, the Reverb's " << reverbMemory / rate << " s, the gate counts " << ActivityGate::longestMemorySeconds
                  << " s, where the level is " << std::pow (decay, longestSamples) << std::endl;
        EXPECT_LE (delayMemory, longestSamples);
        EXPECT_LE (reverbMemory, longestSamples);

        const int longest = std::max (delayMemory, reverbMemory);
        gate.setMemorySamples (longest);
        gate.check (0.5, 0.5);
        EXPECT_NEAR (samplesUntilInactive (gate, 2 * longest), longest, 2);
    }
}

// A stage runs its open path in stretches the gate surely stays open through: the count may not
// reach past the close, with a memory or without, and may not fall short of it by more than a few
// samples (the samples before a close would otherwise run one by one).
TEST (ActivityGate, TheDecaysSurelyOpenEndJustBeforeTheClose)
{
    // With the Delay's hold the timer keeps the gate open after the levels have fallen, and the
    // memory may reach past the hold.
    for (const double rate : { 44100.0, 48000.0, 192000.0 })
        for (const double hold : { 0.0, 10.0 })
            for (const int memory : { 0, 100000, (int) (12.0 * rate) })
            {
                SCOPED_TRACE (std::to_string ((int) rate) + " Hz, hold " + std::to_string (hold) + " s, memory " + std::to_string (memory));
                SampleRateConstants constants;
                constants.setSampleRate (rate);
                ActivityGate gate;
                gate.prepare (constants);
                gate.setHoldTime (hold);
                gate.setMemorySamples (memory);
                gate.check (0.5, -0.5);
                const int surely = gate.getDecaysSurelyOpen();
                ActivityGate twin = gate;
                const int closesAt = samplesUntilInactive (twin, 4000000);
                ASSERT_GT (closesAt, 0);
                EXPECT_LT (surely, closesAt);
                EXPECT_GE (surely, closesAt - 4);
                gate.decay();
                EXPECT_EQ (gate.getDecaysSurelyOpen(), surely - 1);
            }
    ActivityGate closed;
    EXPECT_EQ (closed.getDecaysSurelyOpen(), 0);
}

// A closed stage scans its input for the first sample that would open the gate.
TEST (ActivityGate, CountQuietStopsAtTheFirstSampleAboveTheThreshold)
{
    const double t = ActivityGate::threshold;
    for (const int loudAt : { 0, 3, 7, 8, 13, 39 })
        for (const int channel : { 0, 1 })
        {
            std::vector<double> left (40, t), right (40, -t);
            left[5] = std::nan ("");
            (channel == 0 ? left : right)[(size_t) loudAt] = (channel == 0 ? 1.5 : -1.5) * t;
            EXPECT_EQ (ActivityGate::countQuiet (left.data(), right.data(), 40), loudAt) << loudAt << " " << channel;
            EXPECT_EQ (ActivityGate::countQuiet (left.data(), right.data(), loudAt), loudAt);
        }
    const std::vector<double> quiet (21, 0.0);
    EXPECT_EQ (ActivityGate::countQuiet (quiet.data(), quiet.data(), 21), 21);
}
