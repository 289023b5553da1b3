// A setting that lengthens a bus effect's memory (a longer pre-delay, larger rooms, a longer echo),
// changed once nothing above the silence threshold went in or came out of the effect for as long
// as its memory was at the old setting: nothing is left in its lines, so nobody hears the setting
// glide, and the next sound is that of an instance that had the setting from the start. A change
// made while the lines still hold the last sound glides, as a change while sound runs does.

#include "engine/DrumMachineCore.h"

#include "dsp/blocks/SilenceWatch.h"
#include "core/BasePlugin.h"
#include "engine/BusEffects.h"
#include "engine/InstrumentType.h"
#include "engine/TamborelCore.h"
#include "support/EngineRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

// A namespace of its own: the folder's tests compile together in batches.
namespace LengthenedMemory
{
using TestSupport::EngineRender;
using TestSupport::EngineResult;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int routeRow = 166, routeBus1 = 1;
constexpr int delayActive = 226, delayFeedback = 227, delayTime = 232, delayRateSync = 233, delayRateDuration = 234, delayFx = 235;
constexpr int reverbActive = 236, reverbPreDelay = 237, reverbEarlySize = 238, reverbEarlyModulation = 241,
              reverbLateSize = 242, reverbLateModulation = 246, reverbFx = 248;
constexpr int syncOff = 3, syncFull = 2, oneEighth = 1, oneThirtySecond = 3;
constexpr int bus1Source = 1;
constexpr int claves = TAMBOREL::Claves;
/** The first claves, after a short pre-roll. */
constexpr int firstSound = (int) (0.25 * rate);
/** What every line reads around its delay (its interpolation window), and what a filter still
    holds of a sound past its last loud sample (10 ms). */
constexpr int lineWindow = 16;
constexpr int filterMemory = (int) (0.01 * rate);
constexpr int reverbLatency = 13;

int samplesOf (double seconds) { return (int) std::lround (seconds * rate); }

/** Not a parameter: the host's tempo, which the Delay's locked times follow. */
constexpr int hostTempo = -1;

/** A value as the setting's kind takes it: the Rate Duration is a choice, the tempo the host's. */
void setSetting (EngineRender& engine, int index, float value)
{
    if (index == hostTempo)
    {
        const CoreLock::Scoped lock (engine.plugin().getCoreLock(), CoreLock::audioSide);
        engine.core().setHostTempo ((double) value);
    }
    else if (index == delayRateDuration)
        engine.setInt (index, (int) value);
    else
        engine.setValue (index, value);
}

/** How long, in samples, what enters the effect can still come out, from its lines' lengths: the
    longest way through them. The Reverb's left input runs through its pre-delay, the early and
    late units of its side (even units left, odd right), its cross-feedback line into the other
    side's late units; the right input likewise. The Delay's through its longer line. */
int memoryOf (EngineRender& engine, int fx)
{
    auto& effects = engine.core().getEffects();
    if (fx == BusEffects::delayFx)
    {
        const double longest = std::max (effects.delay.getTargetDelaySamples (0), effects.delay.getTargetDelaySamples (1));
        return (int) std::ceil (longest) + lineWindow + 1 + filterMemory;
    }
    const auto& reverb = effects.reverb;
    double longest = 0.0;
    for (int side = 0; side < 2; ++side)
    {
        double way = (double) reverb.getPreDelaySamples() + lineWindow;
        int lines = 1;
        for (int unit = side; unit < Reverb::numEarlyUnits; unit += 2, ++lines)
            way += (double) reverb.getEarlyUnitDelay (unit);
        for (int unit = 0; unit < Reverb::numLateUnits; ++unit, ++lines)
            way += (double) reverb.getLateUnitDelay (unit);
        way += (double) reverb.getCrossFeedbackDelay (side);
        ++lines;
        longest = std::max (longest, way + lines * lineWindow);
    }
    return (int) std::ceil (longest) + reverbLatency + filterMemory;
}

/** The claves through Bus 1's effect alone, wet only, at the row's first setting. */
struct Row
{
    const char* name;
    int fx;
    /** The setting that lengthens the memory: its index, where it stands, where it goes. */
    int index;
    float from, to;
    /** How long after the first sound's last loud sample the setting changes; with fromMemory,
        how long after the memory at the old setting has passed since it (before it, negative). */
    std::vector<double> changesAfter;
    bool fromMemory;
    /** Where the next claves come: this long after the change, or, when negative, this long
        after the last loud sample whatever the change's moment. */
    double nextSound;
};

std::unique_ptr<EngineRender> sceneOf (const Row& row, float setting)
{
    const auto productCore = [] (BasePlugin& plugin, ParameterManager& manager) -> std::unique_ptr<DrumMachineCore> {
        return std::make_unique<TamborelCore> (plugin, manager);
    };
    return std::make_unique<EngineRender> (rate, blockSize, productCore, [row, setting] (EngineRender& engine) {
        engine.setStripInt (claves, routeRow, routeBus1);
        if (row.fx == BusEffects::reverbFx)
        {
            engine.setBool (reverbActive, true);
            engine.setValue (reverbFx, 100.0f);
            // The modulations at 0: the reverb is time invariant, its answer the same at any time.
            engine.setValue (reverbEarlyModulation, 0.0f);
            engine.setValue (reverbLateModulation, 0.0f);
            engine.setValue (reverbEarlySize, 1.1f);
            engine.setValue (reverbLateSize, 5.1f);
            engine.setValue (reverbPreDelay, 0.0f);
        }
        else
        {
            engine.setBool (delayActive, true);
            engine.setValue (delayFx, 100.0f);
            engine.setValue (delayFeedback, 0.0f);
            const bool synced = row.index == delayRateDuration || row.index == hostTempo;
            engine.setInt (delayRateSync, synced ? syncFull : syncOff);
            if (row.index == hostTempo)
                engine.setInt (delayRateDuration, oneEighth);
            if (! synced)
                engine.setValue (delayTime, 100.0f);
        }
        setSetting (engine, row.index, setting);
    });
}

std::vector<double> bus1Of (const EngineResult& r)
{
    std::vector<double> both (r.source (bus1Source, 0));
    const auto& right = r.source (bus1Source, 1);
    both.insert (both.end(), right.begin(), right.end());
    return both;
}

double largestDifference (const std::vector<double>& a, const std::vector<double>& b)
{
    double d = 0.0;
    for (size_t i = 0; i < std::min (a.size(), b.size()); ++i)
        d = std::max (d, std::abs (a[i] - b[i]));
    return d;
}

void walkRow (const Row& row)
{
    SCOPED_TRACE (row.name);
    // The first claves' last sample above the threshold, in or out of the effect.
    int lastLoud = -1;
    int memoryBefore = 0, memoryAfter = 0;
    {
        const auto probe = sceneOf (row, row.from);
        memoryBefore = memoryOf (*probe, row.fx);
        probe->noteAt (firstSound, claves, 1.0);
        const auto r = probe->render (samplesOf (3.0));
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& x = r.source (bus1Source, channel);
            for (size_t i = 0; i < x.size(); ++i)
                if (! (std::abs (x[i]) <= SilenceWatch::threshold))
                    lastLoud = std::max (lastLoud, (int) i);
        }
        const auto changed = sceneOf (row, row.to);
        memoryAfter = memoryOf (*changed, row.fx);
    }
    ASSERT_GT (lastLoud, firstSound) << "the claves are not heard through the effect";
    std::cout << "[ lengthened memory ] " << row.name << ": the first claves' last loud sample at " << lastLoud / rate
              << " s, the memory " << memoryBefore / rate << " s at the old setting, " << memoryAfter / rate << " s at the new\n";

    constexpr int compared = 96000;
    for (const double q : row.changesAfter)
    {
        const int changeAt = lastLoud + 1 + (row.fromMemory ? memoryBefore : 0) + samplesOf (q);
        const int nextAt = row.nextSound >= 0.0 ? changeAt + samplesOf (row.nextSound) : lastLoud + 1 + samplesOf (-row.nextSound);
        ASSERT_GT (nextAt, changeAt);

        const auto changed = sceneOf (row, row.from);
        changed->noteAt (firstSound, claves, 1.0);
        changed->render (changeAt);
        setSetting (*changed, row.index, row.to);
        changed->render (nextAt - changeAt);
        changed->noteAt (0, claves, 1.0);
        const auto heard = bus1Of (changed->render (compared));

        const auto allAlong = sceneOf (row, row.to);
        allAlong->render (nextAt);
        allAlong->noteAt (0, claves, 1.0);
        const auto had = bus1Of (allAlong->render (compared));

        const double d = largestDifference (heard, had);
        double peak = 0.0;
        for (const double x : had)
            peak = std::max (peak, std::abs (x));
        // The watch counts whole chunks: the quiet it has counted at the change is at least the
        // stretch since the last loud sample less the chunk that held it.
        const int quietCounted = changeAt - (lastLoud + 1) - blockSize;
        const bool passed = quietCounted >= memoryBefore + 64;
        const int quietAtNext = nextAt - (lastLoud + 1);
        // A glide is due where the lines still held the claves at the change and the next claves
        // come before the effect let them go at the new setting: its gate holds for its own
        // memory (without the filters' 10 ms) at least, and closed it stands still.
        const bool before = changeAt - (lastLoud + 1) + 64 < memoryBefore && quietAtNext + 2 * blockSize < memoryAfter - filterMemory;
        const double changedAfter = (double) (changeAt - (lastLoud + 1)) / rate;
        std::cout << "[ lengthened memory ] " << row.name << ", changed " << changedAfter << " s after the last loud sample"
                  << (passed ? " (the memory passed)" : (before ? " (within the memory)" : " (where a memory passes)"))
                  << ", the next claves " << quietAtNext / rate << " s after it"
                  << (quietAtNext < memoryAfter ? " (before the new memory passes)" : "") << ": difference " << d << " (peak " << peak
                  << ")\n";
        ASSERT_GT (peak, 0.001) << "the second claves are not heard";
        if (row.fromMemory)
        {
            EXPECT_TRUE (passed || before) << changedAfter << " s: a column placed by the memory checks nothing";
        }
        if (passed)
        {
            EXPECT_LE (d, SilenceWatch::threshold) << changedAfter << " s: the memory had passed at the change, yet the setting glides";
        }
        if (before)
        {
            EXPECT_GT (d, SilenceWatch::threshold) << changedAfter << " s: the lines still held the claves at the change, yet the setting is taken at once";
        }
    }
}

TEST (LengthenedMemory, ASettingThatLengthensTheReverbsMemoryAfterItsQuietIsTakenAtTheNextSound)
{
    // Around the memory at the old setting: well within it, a little within it (by more than
    // what the lines' reads and the watch's whole chunks leave uncounted), the first moment at
    // which it has passed for certain, and on from there. A memory the effect reckons longer or
    // shorter than its lines give, by more than a few hundred samples, fails a column.
    const double firstPassed = (double) (blockSize + 64 + 1) / rate;
    const std::vector<double> changes { -0.11, -0.05, -0.03, firstPassed, 0.03, 0.06, 0.14, 0.24, 0.39 };
    const Row rows[] = {
        { "Reverb Pre Delay 0 to 300 ms", BusEffects::reverbFx, reverbPreDelay, 0.0f, 300.0f, changes, true, 0.3 },
        { "Reverb Pre Delay 0 to 1000 ms", BusEffects::reverbFx, reverbPreDelay, 0.0f, 1000.0f, changes, true, 0.3 },
        { "Reverb Early Size 1.1 to 20.5 m", BusEffects::reverbFx, reverbEarlySize, 1.1f, 20.5f, changes, true, 0.3 },
        { "Reverb Late Size 5.1 to 51.1 m", BusEffects::reverbFx, reverbLateSize, 5.1f, 51.1f, changes, true, 0.3 },
    };
    for (const auto& row : rows)
        walkRow (row);
}

TEST (LengthenedMemory, ASettingThatLengthensTheDelaysMemoryAfterItsQuietIsTakenAtTheNextSound)
{
    // The next claves come where the longer echo reads past the first claves, whose sound the
    // line still holds (what a line keeps beyond its memory is not this test's), and before the
    // new memory passes.
    const Row rows[] = {
        { "Delay Time 100 to 600 ms", BusEffects::delayFx, delayTime, 100.0f, 600.0f, { 0.05, 0.08, 0.12, 0.16, 0.25, 0.40 }, false, -0.55 },
        { "Delay Rate Duration 1/32 to 1/8", BusEffects::delayFx, delayRateDuration, (float) oneThirtySecond, (float) oneEighth,
          { 0.03, 0.05, 0.09, 0.12, 0.16 }, false, -0.22 },
        { "Delay locked to 1/8 at a host tempo of 240 to 120 BPM", BusEffects::delayFx, hostTempo, 240.0f, 120.0f,
          { 0.05, 0.10, 0.15, 0.18 }, false, -0.22 },
    };
    for (const auto& row : rows)
        walkRow (row);
}
} // namespace LengthenedMemory
