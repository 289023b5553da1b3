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
constexpr int bd = 0, sd = 2, cb = 16;
constexpr int instrumentSource (int t) { return OutputMixer::firstInstrumentSource + t; }

int firstNonZero (const std::vector<float>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0f)
            return (int) i;
    return -1;
}

int firstNonZero (const std::vector<double>& x)
{
    for (size_t i = 0; i < x.size(); ++i)
        if (x[i] != 0.0)
            return (int) i;
    return -1;
}

EngineRender::CoreFactory recorders()
{
    return EngineRender::testVoices ([] (const SampleRateConstants& c, int) { return std::make_unique<TestSupport::VelocityRecorder> (c); });
}
} // namespace

TEST (DrumMachineCore, VelocityReachesTheVoiceScaledBy1377)
{
    EngineRender engine (48000.0, 256, recorders());
    auto& voice = static_cast<TestSupport::VelocityRecorder&> (*engine.core().getInstrumentSlot (sd));
    engine.noteAt (0, sd, 1.0);
    engine.noteAt (10, sd, 0.5);
    engine.render (64);
    ASSERT_EQ (voice.count, 2);
    EXPECT_NEAR (voice.velocities[0], 1.377, 1e-6);
    EXPECT_NEAR (voice.velocities[1], 0.6885, 1e-6);
}

// The strips' spread lines read through their kernel even at no delay: every path lags by the
// same few samples, so positions are compared with the instrument's own output.
TEST (DrumMachineCore, AnImpulseReachesTheMasterAndItsOwnOutputTogether)
{
    EngineRender engine (48000.0, 256);
    engine.setOutputRouting (instrumentSource (bd), 3);
    engine.noteAt (100, bd, 0.5);
    const auto result = engine.render (512);
    const int own = firstNonZero (result.output (2, 0));
    EXPECT_GE (own, 100);
    EXPECT_LE (own, 110);
    EXPECT_EQ (firstNonZero (result.output (0, 0)), own);
    EXPECT_EQ (firstNonZero (result.output (0, 1)), own);
    EXPECT_EQ (firstNonZero (result.source (instrumentSource (bd))), own);
    for (int o : { 1, 3, 4, 15 })
        EXPECT_EQ (firstNonZero (result.output (o)), -1) << o;

    // Level follows velocity: twice the velocity, twice the output.
    engine.noteAt (100, bd, 1.0);
    const auto louder = engine.render (512);
    EXPECT_NEAR (TestSupport::peak (louder.output (0, 0).data(), 512), 2.0 * TestSupport::peak (result.output (0, 0).data(), 512), 1e-5);
}

TEST (DrumMachineCore, NotesOutsideTheInstrumentsAndBadChunksDoNothing)
{
    EngineRender engine (48000.0, 256);
    engine.noteAt (10, -1, 1.0);
    engine.noteAt (10, 17, 1.0);
    const auto result = engine.render (256);
    EXPECT_EQ (firstNonZero (result.output (0)), -1);

    engine.noteAt (0, bd, 1.0);
    const int lag = firstNonZero (engine.render (256).output (0));
    ASSERT_GE (lag, 0);

    engine.core().noteOn (bd, 1.0);
    engine.core().renderBlock (0, false);
    engine.core().renderBlock (257, false);
    const auto after = engine.render (256);
    // The refused chunks rendered nothing: the note sounds from the first real one.
    EXPECT_EQ (firstNonZero (after.output (0)), lag);
}
