// The engine shared between threads as the plug-in shares it: the audio thread renders; a second
// thread changes parameters (under the core lock, as automation off the audio thread does) and
// the routing switches and values the plug-in stores without it; a third reads every meter and
// activity flag, as the editor does. Run it under ThreadSanitizer to see the sharing; here it
// checks that the output stays finite and the readings in range.

#include "engine/DrumMachineCore.h"

#include "core/BasePlugin.h"
#include "engine/DrumMachineParameterManager.h"
#include "parameters/Parameter.h"
#include "support/EngineRender.h"
#include "support/SignalChecks.h"
#include "support/TestVoices.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using TestSupport::EngineRender;

TEST (EngineThreads, ParameterChangesAndMeterReadsWhileRendering)
{
    EngineRender engine (48000.0, 256, EngineRender::testVoices ([] (const SampleRateConstants& c, int t) {
        return std::make_unique<TestSupport::SineVoice> (c, 200.0 + 40.0 * t, 0.2);
    }));
    for (int index : { 184, 196, 211, 226, 236, 249, 260, 270, 290, 310, 114, 139, 96, 102, 108 })
        engine.setBool (index, true);
    for (int k = 0; k < OutputMixer::numSources; ++k)
        engine.setOutputRouting (k, 1 + k % 16);
    auto& core = engine.core();

    std::atomic<bool> done { false };
    std::atomic<int> changes { 0 }, badReadings { 0 };

    std::thread automation ([&] {
        // Representative rows of every kind: strip rows with and without a recompute, the FX
        // orders, effect rows with a latency, trigger rows, quality, and the plug-in's own routing.
        const int rows[] { 1170, 3166, 5160, 9176, 177, 182, 179, 272, 240, 230, 311, 312, 99, 101, 332, 120, 139 };
        for (int i = 0; ! done.load (std::memory_order_acquire); ++i)
        {
            const int index = rows[(size_t) i % std::size (rows)];
            engine.setNormalised (index, (float) ((i * 7) % 11) / 10.0f);
            engine.setRoutingEnabled (OutputMixer::firstInstrumentSource + i % DrumMachineCore::numInstruments, i % 5 != 0);
            engine.setRoutingEnabled (OutputMixer::bus1Source + i % 2, i % 3 != 0);
            engine.setOutputRouting (i % OutputMixer::numSources, i % 17);
            if (i % 13 == 0)
                engine.setAudible (i % DrumMachineCore::numInstruments, i % 2 == 0);
            changes.fetch_add (1);
            if (i % 32 == 31)
                std::this_thread::yield();
        }
    });

    std::thread editor ([&] {
        const auto inRange = [] (double v) { return v >= 0.0 && v <= 1.0; };
        while (! done.load (std::memory_order_acquire))
        {
            for (int t = 0; t < DrumMachineCore::numInstruments; ++t)
            {
                auto* source = core.getInstrumentSlot (t);
                if (! inRange (source->strip.getMainMeter()) || ! inRange (source->strip.getSendMeter()))
                    badReadings.fetch_add (1);
                source->activityFlag.exchange (0);
            }
            for (int k = 0; k < DrumMachineCore::numTriggers; ++k)
                if (! inRange (core.getTrigger (k).strip.getMainMeter()))
                    badReadings.fetch_add (1);
            for (int m = 0; m < 2 * BusEffects::numFx; ++m)
                if (! std::isfinite (core.getFxMeterValue (m)))
                    badReadings.fetch_add (1);
            for (int b = 0; b < 2; ++b)
                for (int c = 0; c < 2; ++c)
                    if (! std::isfinite (core.getBus (b).getMeterValue (c)))
                        badReadings.fetch_add (1);
            for (int m = 0; m < 4; ++m)
                if (! std::isfinite (core.getMasterBus().getMeterValue (m)))
                    badReadings.fetch_add (1);
            std::this_thread::yield();
        }
    });

    while (changes.load() == 0)
        std::this_thread::yield();
    bool finite = true;
    for (int pass = 0; pass < 40; ++pass)
    {
        for (int t = 0; t < DrumMachineCore::numInstruments; ++t)
            engine.noteAt ((t * 29) % 256, t, 0.7);
        const auto result = engine.render (1024);
        for (int o = 0; o < OutputMixer::numOutputs && finite; ++o)
            finite = TestSupport::allFinite (result.output (o, 0)) && TestSupport::allFinite (result.output (o, 1));
    }
    done.store (true, std::memory_order_release);
    automation.join();
    editor.join();

    EXPECT_TRUE (finite);
    EXPECT_EQ (badReadings.load(), 0);
    EXPECT_GT (changes.load(), 0);
}
