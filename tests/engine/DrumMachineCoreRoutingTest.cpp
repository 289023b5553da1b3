// Routing and latency compensation through the whole engine: every path of every source leaves
// together, the reported latency is the one heard, and the recomputations follow their events.

#include "engine/DrumMachineCore.h"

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
constexpr int routeRow = 166, busSlotRow = 167, sendRouteRow = 171, sendSlotRow = 172, sendAmountRow = 176;
constexpr int instrumentSource (int t) { return OutputMixer::firstInstrumentSource + t; }

// Arrivals are taken above -100 dB: effects that hold their state keep the master a hair away
// from exact zero (and a send at -320 dB still sends), far below any arrival of the impulse.
constexpr float audible = 1.0e-5f;

int firstNonZero (const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (std::abs (x[i]) > audible)
            return (int) i;
    return -1;
}


/** The lag (0 .. maxLag) at which y best matches x. */
int bestLag (const std::vector<float>& x, const std::vector<float>& y, int maxLag)
{
    int best = 0;
    double bestSum = -1.0e300;
    for (int lag = 0; lag <= maxLag; ++lag)
    {
        double sum = 0.0;
        for (size_t i = 0; i + (size_t) lag < y.size() && i < x.size(); ++i)
            sum += (double) x[i] * (double) y[i + (size_t) lag];
        if (sum > bestSum)
            bestSum = sum, best = lag;
    }
    return best;
}

/** Pure delays in both buses and the master: Bus 1 = Reverb (dry only), Dynamics 1 (5 ms, dry
    only), then three inactive effects; Bus 2 = Delay, Chorus, Dynamics 2 (1 ms, dry only), Bit
    Crusher, Filter; the limiter with its threshold at full scale. */
void setUpPureDelays (EngineRender& engine, bool limiter = true)
{
    engine.setInt (177, 47012);
    engine.setInt (182, 35869);
    engine.setBool (236, true);
    engine.setNormalised (248, 0.0f);
    engine.setBool (270, true);
    engine.setInt (271, 1);
    engine.setInt (272, 0);
    engine.setNormalised (281, 0.0f);
    engine.setBool (290, true);
    engine.setInt (291, 1);
    engine.setInt (292, 1);
    engine.setNormalised (301, 0.0f);
    engine.setValue (140, 0.0f);
    engine.setBool (139, limiter);
}

/** Master on Output 1, the instrument's own output on Output 2: where each starts, where each
    peaks, and the lag (-64 .. 64) at which the master best matches the own output. Paths that
    leave apart would show as two peaks and a lag, or a master that starts early. */
struct Arrival
{
    int masterFirst, masterPeak, ownFirst, ownPeak, lag;
};

int matchLag (const std::vector<float>& own, const std::vector<float>& master)
{
    int best = 0;
    double bestSum = -1.0e300;
    for (int lag = -64; lag <= 64; ++lag)
    {
        double sum = 0.0;
        for (int i = 0; i < (int) own.size(); ++i)
        {
            const int j = i + lag;
            if (j >= 0 && j < (int) master.size())
                sum += (double) own[(size_t) i] * (double) master[(size_t) j];
        }
        if (sum > bestSum)
            bestSum = sum, best = lag;
    }
    return best;
}

Arrival renderNote (EngineRender& engine, int source, int instrument, int length = 2048)
{
    engine.setOutputRouting (source, 2);
    engine.noteAt (0, instrument, 0.5);
    const auto r = engine.render (length);
    engine.render (length); // let every line run empty before the next case
    engine.setOutputRouting (source, 0);
    return { firstNonZero (r.output (0)), TestSupport::peakIndex (r.output (0)), firstNonZero (r.output (1)),
             TestSupport::peakIndex (r.output (1)), matchLag (r.output (1), r.output (0)) };
}
} // namespace

TEST (EngineRouting, EveryRouteOfAnInstrumentMeetsItsOwnOutputAtTheMaster)
{
    EngineRender engine (48000.0, 256);
    setUpPureDelays (engine);
    ASSERT_EQ (engine.core().getBusChainLatency(), 13 + 240 + 48);
    ASSERT_GT (engine.core().getMasterLatency(), 0);

    // Bus path: each route and slot, the send off (-320 dB still sends 1e-16, aligned too).
    for (int route = 0; route <= 2; ++route)
    {
        for (int slot = 1; slot <= 5; ++slot)
        {
            engine.setStripInt (bd, routeRow, route);
            engine.setStripInt (bd, busSlotRow, slot);
            const auto a = renderNote (engine, instrumentSource (bd), bd);
            ASSERT_GE (a.ownFirst, 0);
            EXPECT_EQ (a.masterPeak, a.ownPeak) << "route " << route << " slot " << slot;
            EXPECT_EQ (a.lag, 0) << "route " << route << " slot " << slot;
            EXPECT_NEAR (a.masterFirst, a.ownFirst, 2) << "route " << route << " slot " << slot;
        }
    }

    // Send path at 0 dB, from an instrument routed to the master.
    engine.setStripInt (bd, routeRow, 2);
    engine.setStripNormalised (bd, sendAmountRow, 0.5f);
    for (int sendRoute = 0; sendRoute <= 1; ++sendRoute)
    {
        for (int slot = 1; slot <= 5; ++slot)
        {
            engine.setStripInt (bd, sendRouteRow, sendRoute);
            engine.setStripInt (bd, sendSlotRow, slot);
            const auto a = renderNote (engine, instrumentSource (bd), bd);
            EXPECT_EQ (a.masterPeak, a.ownPeak) << "send route " << sendRoute << " slot " << slot;
            EXPECT_EQ (a.lag, 0) << "send route " << sendRoute << " slot " << slot;
            EXPECT_NEAR (a.masterFirst, a.ownFirst, 2) << "send route " << sendRoute << " slot " << slot;
        }
    }
}

TEST (EngineRouting, BusOnesSendMeetsEverythingElseFromEachSendSlot)
{
    EngineRender engine (48000.0, 256);
    setUpPureDelays (engine);
    engine.setStripInt (sd, routeRow, 1);
    engine.setStripInt (sd, busSlotRow, 1);
    engine.setNormalised (179, 0.5f); // Bus 1 Send Amount 0 dB
    for (int slot = 1; slot <= 5; ++slot)
    {
        engine.setInt (180, slot);
        const auto a = renderNote (engine, instrumentSource (sd), sd);
        ASSERT_GE (a.ownFirst, 0);
        EXPECT_EQ (a.masterPeak, a.ownPeak) << "send slot " << slot;
        EXPECT_EQ (a.lag, 0) << "send slot " << slot;
        EXPECT_NEAR (a.masterFirst, a.ownFirst, 2) << "send slot " << slot;
    }
    // The reported latency does not depend on the send slot.
    EXPECT_EQ (engine.getLatencySamples(), 13 + 240 + 48 + engine.core().getMasterLatency());
}

TEST (EngineRouting, EveryRouteOfATriggerMeetsItsOwnOutputAtTheMaster)
{
    EngineRender engine (48000.0, 256);
    setUpPureDelays (engine);
    engine.setBool (96, true); // Trigger 1 Active
    engine.setInt (99, sd);    // fired by SD
    engine.setBool (560 + sd, false); // SD itself out of the mix: the master hears the trigger only
    for (int route = 0; route <= 2; ++route)
    {
        for (int slot = 1; slot <= 5; ++slot)
        {
            engine.setInt (97, route);
            engine.setInt (98, slot);
            const auto a = renderNote (engine, OutputMixer::firstTriggerSource, sd, 4096);
            // The pulse is a long, flat-topped edge: its match, not its peak, tells the alignment.
            ASSERT_GE (a.ownFirst, 0);
            EXPECT_EQ (a.lag, 0) << "route " << route << " slot " << slot;
        }
    }
}

TEST (EngineRouting, RoutingDisabledLeavesOnlyTheOwnOutput)
{
    EngineRender engine (48000.0, 256);
    engine.setBool (560 + bd, false);
    for (int route = 0; route <= 2; ++route)
    {
        engine.setStripInt (bd, routeRow, route);
        const auto a = renderNote (engine, instrumentSource (bd), bd);
        EXPECT_EQ (a.masterFirst, -1) << route;
        EXPECT_GE (a.ownFirst, 0) << route;
    }
    // A bus with routing disabled still reaches its own output.
    engine.setBool (560 + bd, true);
    engine.setStripInt (bd, routeRow, 1);
    engine.setBool (550, false);
    const auto a = renderNote (engine, OutputMixer::bus1Source, bd);
    EXPECT_EQ (a.masterFirst, -1);
    EXPECT_GE (a.ownFirst, 0);
}

// Latency cases at each rate: the reported latency equals the shift of the master output against
// the render without latency (the strips' own lag is common to both).
TEST (EngineLatency, ReportedIsHeard)
{
    // Exact delays are measured where the impulse starts. The Bit Crusher's rate converters and
    // the multiband's crossovers and 2x stages also shift the phase: there the best match is taken,
    // which adds their few samples of group delay (no line can compensate that) to the latency.
    struct Case
    {
        const char* name;
        std::function<void (EngineRender&)> setUp;
        bool exact;
        int groupDelayAllowance = 0;
    };
    const Case cases[] {
        { "none", [] (EngineRender&) {}, true },
        { "reverb in bus 1 slot 5", [] (EngineRender& e) {
             e.setBool (236, true);
             e.setNormalised (248, 0.0f);
             e.setStripInt (bd, routeRow, 1);
         }, true },
        { "dyn 2 in bus 2 slot 2, source at slot 3", [] (EngineRender& e) {
             e.setInt (182, 58679);
             e.setBool (290, true);
             e.setInt (291, 1);
             e.setInt (292, 0);
             e.setNormalised (301, 0.0f);
             e.setStripInt (bd, routeRow, 0);
             e.setStripInt (bd, busSlotRow, 3);
         }, true },
        { "bit crusher", [] (EngineRender& e) {
             e.setBool (260, true);
             e.setStripInt (bd, routeRow, 0);
         }, false, 2 },
        { "strip compressor 5 ms", [] (EngineRender& e) {
             e.setStripBool (bd, 159, true);
             e.setStripInt (bd, 160, 0);
             e.setStripValue (bd, 164, 0.0f);
         }, true },
        { "master limiter", [] (EngineRender& e) {
             e.setValue (140, 0.0f);
             e.setBool (139, true);
         }, false },
        { "multiband 5 ms", [] (EngineRender& e) {
             e.setBool (114, true);
             e.setInt (115, 0);
         }, false, 5 },
        { "all at once", [] (EngineRender& e) {
             setUpPureDelays (e);
             e.setBool (260, true);
             e.setBool (114, true);
             e.setInt (115, 0);
             e.setStripBool (bd, 159, true);
             e.setStripInt (bd, 160, 0);
             e.setStripValue (bd, 164, 0.0f);
             e.setStripInt (bd, routeRow, 1);
         }, false, 6 },
    };

    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        EngineRender reference (rate, 512);
        reference.noteAt (0, bd, 0.5);
        const auto dry = reference.render (8192).output (0);
        const int dryFirst = firstNonZero (dry);
        ASSERT_GE (dryFirst, 0);

        for (const auto& c : cases)
        {
            EngineRender engine (rate, 512);
            c.setUp (engine);
            const int reported = engine.getLatencySamples();
            engine.noteAt (0, bd, 0.5);
            const auto heard = engine.render (8192).output (0);
            const int measured = c.exact ? firstNonZero (heard) - dryFirst : bestLag (dry, heard, 4000);
            EXPECT_LE (std::abs (measured - reported), c.groupDelayAllowance) << c.name << " at " << rate;
            std::cout << "[ latency ] " << rate << " Hz, " << c.name << ": reported " << reported << ", measured " << measured << "\n";
        }
    }
}

// Above 192 kHz the 4608-sample lines no longer hold the longest path: they are sized for the rate.
TEST (EngineLatency, LongPathsAtTheHighestRatesAreStillCompensated)
{
    for (double rate : { 384000.0 })
    {
        EngineRender engine (rate, 512);
        setUpPureDelays (engine);
        engine.setBool (114, true);
        engine.setInt (115, 0);
        engine.setStripInt (bd, routeRow, 1);
        ASSERT_GE (engine.core().getBusChainLatency() + engine.core().getMasterLatency(), 4608);
        EngineRender reference (rate, 512);
        const auto dry = renderNote (reference, instrumentSource (bd), bd, 16384);
        const auto a = renderNote (engine, instrumentSource (bd), bd, 16384);
        const int expected = engine.core().getBusChainLatency() + engine.core().getMasterLatency();
        EXPECT_EQ (engine.core().getInstrumentSlot (bd)->directDelay.getDelay(), expected);
        EXPECT_EQ (a.ownFirst - dry.ownFirst, expected);
        // The master adds the multiband's few samples of group delay on top of the same latency.
        EXPECT_GE (a.masterPeak - a.ownPeak, 0);
        EXPECT_LE (a.masterPeak - a.ownPeak, 6);
    }
}
