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

namespace
{
/** One effect whose envelope a hit of the snare starts: its Active switch, and the settings that
    make the envelope decide what passes (a steady sine on the bass drum through Bus 2). */
struct EnvelopeCase
{
    const char* name;
    int activeIndex;
    /** Enum items by index, then plain values. */
    std::vector<std::pair<int, int>> items;
    std::vector<std::pair<int, float>> values;
};

/** The master's RMS once the effect is switched on, a snare hit sent (or not) while it was off. */
double rmsAfterSwitchingOn (const EnvelopeCase& c, bool hitWhileOff)
{
    EngineRender engine (48000.0, 256, EngineRender::testVoices ([] (const SampleRateConstants& constants, int t) -> std::unique_ptr<DrumMachineInstrument> {
        if (t == bd)
            return std::make_unique<TestSupport::SineVoice> (constants, 2000.0, 0.25);
        return std::make_unique<TestSupport::ImpulseVoice> (constants);
    }));
    // Only the bass drum feeds Bus 2, at its first slot; the snare goes to the master alone.
    engine.setStripInt (bd, 166, 0);
    engine.setStripInt (bd, 167, 1);
    engine.setStripNormalised (bd, 176, 0.0f);
    engine.setStripInt (sd, 166, 2);
    engine.setStripNormalised (sd, 176, 0.0f);
    engine.setAudible (sd, true);
    for (const auto& [index, item] : c.items)
        engine.setInt (index, item);
    for (const auto& [index, value] : c.values)
        engine.setValue (index, value);
    engine.setBool (c.activeIndex, false);

    engine.noteAt (0, bd, 1.0);
    if (hitWhileOff)
        engine.noteAt (100, sd, 1.0e-9); // too quiet to count in the master
    engine.render (1024);

    engine.setBool (c.activeIndex, true);
    const auto result = engine.render (4800);
    return TestSupport::rms (result.output (0, 0).data() + 480, 4800 - 480);
}
} // namespace

// A hit restarts the envelopes of the Dynamics' VCA and the Filter whether or not the effect is
// Active: switched on later, the effect follows that hit.
TEST (DrumMachineCore, EnvelopesRestartedWhileTheirEffectIsOff)
{
    constexpr int snareItem = sd + 1, vca = 0, lowPass = 1, envelope = 0;
    const EnvelopeCase cases[] {
        // VCA at +100 % modulation: the gain is the envelope's own value, 0 at rest.
        { "Dynamics 1", 270, { { 271, vca }, { 282, snareItem } }, { { 285, 1.0f }, { 286, 500.0f }, { 287, 500.0f }, { 288, 100.0f } } },
        { "Dynamics 2", 290, { { 291, vca }, { 302, snareItem } }, { { 305, 1.0f }, { 306, 500.0f }, { 307, 500.0f }, { 308, 100.0f } } },
        // A low-pass far below the sine, opened by 8 octaves while the envelope is up.
        { "Filter", 310, { { 311, lowPass }, { 314, envelope }, { 316, snareItem } },
          { { 312, 60.0f }, { 313, 0.0f }, { 315, 100.0f }, { 319, 1.0f }, { 320, 500.0f }, { 321, 500.0f } } },
    };
    for (const auto& c : cases)
    {
        const double withHit = rmsAfterSwitchingOn (c, true);
        const double withoutHit = rmsAfterSwitchingOn (c, false);
        EXPECT_GT (withHit, 0.02) << c.name;
        EXPECT_GT (withHit, 10.0 * withoutHit) << c.name;
    }
}
