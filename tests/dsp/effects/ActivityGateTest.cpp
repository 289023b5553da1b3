#include <gtest/gtest.h>

#include "dsp/effects/ActivityGate.h"
#include "dsp/blocks/SampleRateConstants.h"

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
