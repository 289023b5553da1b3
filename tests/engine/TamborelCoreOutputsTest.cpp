// The product's core through the whole engine and the plug-in's mixing: every voice struck at
// 44.1, 48 and 96 kHz, each instrument on an output of its own, the outputs finite and the same
// on a second run.

#include "engine/TamborelCore.h"

#include "support/EngineRender.h"
#include "support/SignalChecks.h"

#include <gtest/gtest.h>

#include <cmath>

using TestSupport::EngineRender;

namespace
{
constexpr int numVoices = DrumMachineCore::numInstruments;
constexpr int hiHatChokeIndex = 76;

EngineRender::CoreFactory tamborelCore()
{
    return [] (BasePlugin& plugin, ParameterManager& manager) -> std::unique_ptr<DrumMachineCore> {
        return std::make_unique<TamborelCore> (plugin, manager);
    };
}

/** Instruments `first` .. `last` each to output 1 + (t - first) (at most 16), nothing else routed;
    every instrument struck at the start. */
TestSupport::EngineResult strikeOnOwnOutputs (double rate, int first, int last, int numSamples)
{
    EngineRender engine (rate, 256, tamborelCore());
    // Struck together, the two hats would cut each other.
    engine.setBool (hiHatChokeIndex, false);
    for (int s = 0; s < OutputMixer::numSources; ++s)
        engine.setOutputRouting (s, 0);
    for (int t = first; t <= last; ++t)
        engine.setOutputRouting (OutputMixer::firstInstrumentSource + t, 1 + t - first);
    for (int t = 0; t < numVoices; ++t)
        engine.noteAt (0, t, 1.0);
    return engine.render (numSamples);
}
} // namespace

// Sixteen outputs for seventeen instruments: a first render puts the bass drum .. maracas on
// outputs 1 .. 16, a second the cow bell on output 1. Both renders play every voice, so each
// instrument's output in one is compared with its signal in the other: the same on a second run.
TEST (TamborelCoreOutputs, EveryVoiceOnItsOwnOutputFiniteAndTheSameOnEveryRun)
{
    constexpr int cowBell = numVoices - 1;
    for (const double rate : { 44100.0, 48000.0, 96000.0 })
    {
        const int numSamples = (int) (0.1 * rate);
        const auto most = strikeOnOwnOutputs (rate, 0, cowBell - 1, numSamples);
        const auto last = strikeOnOwnOutputs (rate, cowBell, cowBell, numSamples);

        const auto check = [rate] (const TestSupport::EngineResult& routed, int first, int count, const TestSupport::EngineResult& other) {
            for (int o = 0; o < OutputMixer::numOutputs; ++o)
            {
                const int t = first + o;
                for (int c = 0; c < 2; ++c)
                {
                    const auto& out = routed.output (o, c);
                    ASSERT_TRUE (TestSupport::allFinite (out)) << rate << " output " << o + 1;
                    if (o >= count)
                    {
                        EXPECT_EQ (TestSupport::peak (out), 0.0) << rate << " output " << o + 1 << " has no instrument";
                        continue;
                    }
                    EXPECT_GT (TestSupport::peak (out), 1.0e-3) << rate << " instrument " << t << " is silent";
                    // The instrument's own signal and nothing else, the same as in the other run.
                    const auto& own = routed.source (OutputMixer::firstInstrumentSource + t, c);
                    const auto& again = other.source (OutputMixer::firstInstrumentSource + t, c);
                    EXPECT_EQ (own, again) << rate << " instrument " << t << " differs between runs";
                    double worst = 0.0;
                    for (size_t i = 0; i < out.size(); ++i)
                        worst = std::max (worst, std::abs ((double) out[i] - own[i]));
                    EXPECT_LT (worst, 1.0e-6) << rate << " instrument " << t;
                }
            }
        };
        check (most, 0, cowBell, last);
        check (last, cowBell, 1, most);
    }
}
