// The core's answers to the cases where following the algorithm word for word would misbehave:
// stale bus output, the Dynamics latency on every mode change, and compensation lines that keep
// the previous kit's audio.

#include "engine/DrumMachineCore.h"

#include "core/BasePlugin.h"
#include "engine/DrumMachineParameterManager.h"
#include "parameters/Parameter.h"
#include "support/EngineRender.h"
#include "support/SignalChecks.h"
#include "support/TestVoices.h"

#include <gtest/gtest.h>

#include <cmath>

using TestSupport::EngineRender;

namespace
{
constexpr int bd = 0, sd = 2;
constexpr int routeRow = 166;

EngineRender::CoreFactory bufferVoices (std::vector<double> signal)
{
    return EngineRender::testVoices ([signal] (const SampleRateConstants& c, int) { return std::make_unique<TestSupport::BufferVoice> (c, signal); });
}

int firstAbove (const std::vector<float>& x, float threshold)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > threshold)
            return (int) i;
    return -1;
}
} // namespace

// A note through Bus 1 with no tail: once it stops sounding the buses no longer run, and the bus
// output must not keep its last chunk (the mixer would replay it on "Bus 1 Out" for ever).
TEST (EngineMends, ASkippedBusOutputsSilence)
{
    EngineRender engine (48000.0, 256, bufferVoices (std::vector<double> (300, 0.25)));
    engine.setStripInt (bd, routeRow, 1);
    engine.setOutputRouting (OutputMixer::bus1Source, 2);
    engine.noteAt (0, bd, 1.0);
    const auto note = engine.render (512);
    ASSERT_GT (TestSupport::peak (note.output (1).data(), 512), 0.1);
    ASSERT_FALSE (engine.core().getInstrumentSlot (bd)->sounding);

    const auto after = engine.render (100 * 256);
    for (int channel = 0; channel < 2; ++channel)
        for (float x : after.output (1, channel))
            ASSERT_EQ (x, 0.0f);
}

// Part of the table asks for a recomputation only when the new mode is Compressor: the VCA mode's
// missing look-ahead would stay in the report and in every compensation line.
TEST (EngineMends, EveryDynamicsModeChangeMovesTheLatencyAndTheAlignmentFollows)
{
    EngineRender engine (48000.0, 256);
    engine.setInt (182, 87569); // Dynamics 1 in Bus 2 slot 2
    engine.setBool (270, true);
    engine.setInt (272, 0);
    engine.setNormalised (281, 0.0f);
    engine.setStripInt (bd, routeRow, 0);
    engine.setStripInt (bd, 167, 3); // after Dynamics 1
    engine.setOutputRouting (OutputMixer::firstInstrumentSource + bd, 2);

    const auto check = [&] (int expectedLatency, const char* what) {
        EXPECT_EQ (engine.getLatencySamples(), expectedLatency) << what;
        engine.noteAt (0, bd, 0.5);
        const auto r = engine.render (1024);
        engine.render (1024);
        EXPECT_EQ (TestSupport::peakIndex (r.output (0)), TestSupport::peakIndex (r.output (1))) << what;
    };

    engine.setInt (271, 1);
    check (240, "compressor");
    engine.setInt (271, 0);
    check (0, "VCA");
    engine.setInt (271, 1);
    check (240, "compressor again");
    engine.setBool (270, false);
    check (0, "not Active");
}

// A drum-kit load in the middle of a note: the compensation lines still hold up to T2 + M samples
// of it; without emptying them the next note would start with the old kit's sound.
TEST (EngineMends, AKitLoadEmptiesTheCompensationLines)
{
    EngineRender engine (48000.0, 256, bufferVoices (std::vector<double> (20000, 0.5)));
    engine.setBool (236, true); // Reverb in Bus 1 slot 5 (dry only): T2 = 13
    engine.setNormalised (248, 0.0f);
    engine.setInt (182, 87569);
    engine.setBool (270, true); // Dynamics 1 at 5 ms in Bus 2 slot 2: T2 = 253
    engine.setInt (271, 1);
    engine.setInt (272, 0);
    engine.setNormalised (281, 0.0f);
    ASSERT_EQ (engine.core().getBusChainLatency(), 253);
    engine.setOutputRouting (OutputMixer::firstInstrumentSource + bd, 2);

    engine.noteAt (0, bd, 1.0);
    engine.render (1000);
    {
        const CoreLock::Scoped lock (engine.plugin().getCoreLock(), CoreLock::messageSide);
        engine.core().beginPresetLoad (1);
        engine.core().endPresetLoad (1);
    }
    // The next note of this kit is silent: whatever comes out is left from the old one.
    static_cast<TestSupport::BufferVoice&> (*engine.core().getInstrumentSlot (bd)).signal.assign (20000, 0.0);
    engine.noteAt (0, bd, 1.0);
    const auto next = engine.render (1024);
    EXPECT_EQ (firstAbove (next.output (0), 0.0f), -1);
    EXPECT_EQ (firstAbove (next.output (1), 0.0f), -1);
}

TEST (EngineRecompute, NothingDuringAPresetLoadAndOnceAtItsEnd)
{
    EngineRender engine (48000.0, 256);
    {
        const CoreLock::Scoped lock (engine.plugin().getCoreLock(), CoreLock::messageSide);
        engine.core().beginPresetLoad (1);
    }
    engine.setBool (236, true);   // Reverb: 13
    engine.setBool (139, true);   // limiter: 159
    engine.setStripBool (bd, 159, true);
    engine.setStripInt (bd, 160, 0); // strip look-ahead: 240
    engine.setStripInt (bd, routeRow, 1);
    EXPECT_EQ (engine.getLatencySamples(), 0);
    EXPECT_EQ (engine.core().getInstrumentSlot (bd)->busDelay.getDelay(), 0);
    {
        const CoreLock::Scoped lock (engine.plugin().getCoreLock(), CoreLock::messageSide);
        engine.core().endPresetLoad (1);
    }
    EXPECT_EQ (engine.core().getBusChainLatency(), 13);
    EXPECT_EQ (engine.core().getMasterLatency(), 159);
    EXPECT_EQ (engine.core().getStripLookAheadLatency(), 240);
    EXPECT_EQ (engine.getLatencySamples(), 13 + 159 + 240);
    EXPECT_EQ (engine.core().getInstrumentSlot (sd)->directDelay.getDelay(), 13 + 159);
}

// Each event of the table changes what it lists.
TEST (EngineRecompute, EachEventUpdatesItsValues)
{
    EngineRender engine (48000.0, 256);
    auto& core = engine.core();
    auto& bdSlot = *core.getInstrumentSlot (bd);
    engine.setBool (236, true); // Reverb, Bus 1 slot 5: T1 = T2 = 13

    // Strip route and slot: that instrument's delays.
    engine.setStripInt (bd, routeRow, 1);
    EXPECT_EQ (bdSlot.busDelay.getDelay(), 0);
    engine.setStripInt (bd, routeRow, 0);
    EXPECT_EQ (bdSlot.busDelay.getDelay(), 13);
    engine.setStripInt (bd, 171, 0); // send into Bus 2
    EXPECT_EQ (bdSlot.sendDelay.getDelay(), 13);

    // Trigger route: that trigger's delays.
    engine.setInt (97, 1);
    EXPECT_EQ (core.getTrigger (0).busDelay.getDelay(), 0);
    engine.setInt (97, 0);
    EXPECT_EQ (core.getTrigger (0).busDelay.getDelay(), 13);

    // FX order: the chains, the send path and every source.
    engine.setInt (177, 43210); // Reverb first in Bus 1
    engine.setInt (182, 56789);
    EXPECT_EQ (core.getBusChainLatency(), 13);
    engine.setInt (177, 12340); // Reverb in Bus 1 slot 4
    EXPECT_EQ (core.getBus (0).chainLatency, 13);

    // Bus 1 send slot: the send path (Dynamics 2 at 5 ms in Bus 2 slot 4).
    engine.setBool (290, true);
    engine.setInt (291, 1);
    engine.setInt (292, 0);
    EXPECT_EQ (core.getBusChainLatency(), 13 + 240);
    EXPECT_EQ (core.getBus (0).sendPathDelay.getDelay(), 240);
    engine.setInt (180, 5);
    EXPECT_EQ (core.getBus (0).sendAlignmentDelay.getDelay(), 240);
    engine.setInt (180, 1);
    EXPECT_EQ (core.getBus (0).sendAlignmentDelay.getDelay(), 0);

    // Master: M and every source's own-output delay.
    engine.setBool (139, true);
    EXPECT_EQ (core.getMasterLatency(), 159);
    EXPECT_EQ (bdSlot.directDelay.getDelay(), 13 + 240 + 159);
    EXPECT_EQ (core.getBus (1).individualOutputDelay.getDelay(), 159);

    // Strip compressor: the look-ahead alignment of every strip.
    engine.setStripBool (sd, 159, true);
    engine.setStripInt (sd, 160, 1);
    EXPECT_EQ (core.getStripLookAheadLatency(), 48);
    EXPECT_TRUE (bdSlot.strip.compensationDelayOn);
    EXPECT_EQ (bdSlot.strip.getCompensationDelay(), 48);
    EXPECT_FALSE (core.getInstrumentSlot (sd)->strip.compensationDelayOn);
    EXPECT_EQ (core.getTrigger (2).strip.getCompensationDelay(), 48);
    engine.setStripInt (sd, 160, 2);
    EXPECT_EQ (core.getStripLookAheadLatency(), 0);
    EXPECT_FALSE (bdSlot.strip.compensationDelayOn);
}

TEST (EngineDispatch, StripTriggerAndIgnoredRows)
{
    EngineRender engine (48000.0, 256);
    auto& core = engine.core();
    engine.setStripNormalised (bd, 170, 1.0f);
    EXPECT_DOUBLE_EQ (core.getInstrumentSlot (bd)->strip.getSmoother().getTarget (ChannelStrip::levelGain), 16.0);
    // The SD copy changes SD only.
    engine.setStripNormalised (sd, 170, 0.0f);
    EXPECT_DOUBLE_EQ (core.getInstrumentSlot (bd)->strip.getSmoother().getTarget (ChannelStrip::levelGain), 16.0);

    // Trigger Level keeps the strip law 16 n^4 on an output-volume scale: n = 1 (shown +12 dB) is
    // 16 (+24 dB heard); n = 0.5 (shown 0 dB) is unity.
    engine.setNormalised (101, 1.0f);
    EXPECT_DOUBLE_EQ (core.getTrigger (0).strip.getSmoother().getTarget (ChannelStrip::levelGain), 16.0);
    engine.setNormalised (107, 0.5f);
    EXPECT_DOUBLE_EQ (core.getTrigger (1).strip.getSmoother().getTarget (ChannelStrip::levelGain), 1.0);
    engine.setNormalised (100, 0.0f);
    EXPECT_DOUBLE_EQ (core.getTrigger (0).strip.getSmoother().getTarget (ChannelStrip::pan), 0.0);
    engine.setInt (111, 5);
    EXPECT_EQ (core.getTrigger (2).source, 5);
    engine.setBool (108, true);
    EXPECT_TRUE (core.getTrigger (2).audible);

    // Indices without a row.
    const int latency = engine.getLatencySamples();
    for (int index : { 0, 95, 145, 176, 327, 331, 333, 1144, 1177, 18145 })
        if (auto* p = engine.manager().getParameter (index))
            core.parameterChanged (p);
    core.parameterChanged (nullptr);
    EXPECT_EQ (engine.getLatencySamples(), latency);
}

TEST (EngineNotes, MutedInstrumentsSideChainsAndTriggers)
{
    EngineRender engine (48000.0, 256, EngineRender::testVoices ([] (const SampleRateConstants& c, int) { return std::make_unique<TestSupport::VelocityRecorder> (c); }));
    auto& core = engine.core();
    auto& snare = static_cast<TestSupport::VelocityRecorder&> (*core.getInstrumentSlot (sd));

    engine.setAudible (sd, false);
    engine.noteAt (0, sd, 1.0);
    engine.render (64);
    EXPECT_EQ (snare.count, 0);

    // A muted side-chain source still plays (its gate fades it; its side chain keeps working).
    engine.setBool (270, true);
    engine.setInt (276, sd);
    engine.setBool (275, true);
    EXPECT_TRUE (core.isSideChainSource (sd));
    engine.noteAt (0, sd, 1.0);
    engine.render (64);
    EXPECT_EQ (snare.count, 1);

    // Triggers: fired by an audible source only, and only while Active; velocity never reaches them.
    engine.setBool (96, true);
    engine.setInt (99, sd);
    auto& trigger = core.getTrigger (0);
    trigger.sounding = false;
    engine.noteAt (0, sd, 1.0);
    engine.render (64);
    EXPECT_FALSE (trigger.sounding);
    engine.setAudible (sd, true);
    engine.noteAt (0, sd, 1.0);
    engine.render (64);
    EXPECT_TRUE (trigger.sounding);
    trigger.sounding = false;
    engine.setBool (96, false);
    engine.noteAt (0, sd, 1.0);
    engine.render (64);
    EXPECT_FALSE (trigger.sounding);
}

// A test voice feeds every source with extreme signals while every effect runs.
TEST (EngineExtremes, EveryOutputStaysFinite)
{
    std::vector<double> nasty;
    for (int i = 0; i < 4096; ++i)
    {
        const double values[] { 1.0e30, -1.0e30, 1.0e-310, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity(), 4.0, -4.0, 0.0 };
        nasty.push_back (values[(i / 7) % 8]);
    }
    EngineRender engine (48000.0, 256, bufferVoices (nasty));
    for (int index : { 184, 196, 211, 226, 236, 249, 260, 270, 290, 310, 114, 139, 96, 102, 108 })
        engine.setBool (index, true);
    engine.setNormalised (179, 0.5f);
    for (int t = 0; t < 17; ++t)
    {
        engine.setStripInt (t, routeRow, t % 3);
        engine.setStripNormalised (t, 176, 0.5f);
        engine.noteAt (t * 10, t, 1.0);
    }
    for (int k = 0; k < OutputMixer::numSources; ++k)
        engine.setOutputRouting (k, 1 + k % 16);
    const auto r = engine.render (8192);
    for (int o = 0; o < 16; ++o)
        for (int c = 0; c < 2; ++c)
            ASSERT_TRUE (TestSupport::allFinite (r.output (o, c))) << o << "/" << c;
}

// The individual-output line of every source reads the master-path line's ring (both carry the
// strip's same samples), so it keeps its delay and a capacity that follows the rate but no ring
// of its own, which would only hold a second copy of the same samples.
TEST (EngineRecompute, IndividualOutputLinesKeepNoRingOfTheirOwn)
{
    for (const double rate : { 48000.0, 96000.0 })
    {
        EngineRender engine (rate, 256);
        auto& core = engine.core();
        engine.setBool (139, true); // limiter: every individual output is delayed
        std::vector<const DrumMachineInstrument*> sources;
        for (int i = 0; i < DrumMachineCore::numInstruments; ++i)
            if (const auto* slot = core.getInstrumentSlot (i))
                sources.push_back (slot);
        for (int t = 0; t < DrumMachineCore::numTriggers; ++t)
            sources.push_back (&core.getTrigger (t));
        ASSERT_EQ (sources.size(), (size_t) (DrumMachineCore::numInstruments + DrumMachineCore::numTriggers));
        for (size_t s = 0; s < sources.size(); ++s)
        {
            const auto& source = *sources[s];
            EXPECT_FALSE (source.directDelay.hasRing()) << "source " << s << " at " << rate;
            EXPECT_TRUE (source.masterDelay.hasRing()) << "source " << s << " at " << rate;
            EXPECT_EQ (source.directDelay.getCapacity(), source.masterDelay.getCapacity()) << "source " << s << " at " << rate;
            EXPECT_GT (source.directDelay.getDelay(), 0) << "source " << s << " at " << rate;
        }
    }
}
