// A level changed while nothing sounds (the master's output volume, a bus's level, Bus 1's send
// into Bus 2) holds from the first sample of the next note, wherever the change falls in the
// silence and however short the silence is: nobody hears a glide through silence, and a note
// that starts on the old level lets through what the user has just turned down. A change made
// while sound runs still glides.

#include "engine/DrumMachineCore.h"

#include "core/BasePlugin.h"
#include "dsp/blocks/ParameterSmoother.h"
#include "support/EngineRender.h"
#include "support/SignalChecks.h"
#include "support/TestVoices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <memory>

// A namespace of its own: the folder's tests compile together in batches.
namespace LevelInSilence
{
using TestSupport::EngineRender;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int bd = 0;
constexpr int routeRow = 166, sendRouteRow = 171;
constexpr int routeBus2 = 0, routeBus1 = 1, routeMaster = 2;
constexpr int masterVolume = 144, bus1SendPreLevel = 178, bus1SendAmount = 179, bus1Level = 181, bus2Level = 183;
/** Normalised value of an output volume at 0 dB (gain 4 n^2 = 1). */
constexpr float unity = 0.5f;

struct LevelCase
{
    const char* name;
    int parameter;
    /** The bass drum's Route. */
    int route;
    /** Bus 1 is heard through its send (taken before its level, which is at its minimum) alone. */
    bool throughSend;
};

const LevelCase levelCases[] = {
    { "Master Output Volume", masterVolume, routeMaster, false },
    { "Bus 1 Level", bus1Level, routeBus1, false },
    { "Bus 2 Level", bus2Level, routeBus2, false },
    { "Bus 1 Send Amount", bus1SendAmount, routeBus1, true },
};

/** The new values: the minimum (silence) and -12 dB (gain 0.25, exact in every precision the
    engine computes it in, so the level can be compared to the sample). */
constexpr float newValues[] = { 0.0f, 0.25f };

double gainOf (float normalised) { return 4.0 * (double) normalised * (double) normalised; }

/** A struck tone of numSamples: a 700 Hz sine decaying over them. */
std::vector<double> hit (int numSamples)
{
    std::vector<double> x ((size_t) numSamples);
    for (int i = 0; i < numSamples; ++i)
        x[(size_t) i] = 0.5 * std::exp (-4.0 * i / numSamples) * std::sin (2.0 * TestSupport::pi * 700.0 * i / rate);
    return x;
}

/** The bass drum plays the hit on the case's route (and nowhere else); every level is at 0 dB
    and taken at once, as the host's prepare takes it. */
std::unique_ptr<EngineRender> rig (const LevelCase& c, int hitLength)
{
    auto engine = std::make_unique<EngineRender> (rate, blockSize, EngineRender::testVoices ([hitLength] (const SampleRateConstants& constants, int) {
        return std::make_unique<TestSupport::BufferVoice> (constants, hit (hitLength));
    }));
    engine->setStripInt (bd, routeRow, c.route);
    // Its send, at -320 dB, still lets some 1e-16 through: into the bus it plays on.
    engine->setStripInt (bd, sendRouteRow, c.route == routeBus2 ? routeBus2 : routeBus1);
    for (const int level : { masterVolume, bus1Level, bus2Level })
        engine->setNormalised (level, unity);
    if (c.throughSend)
    {
        engine->setBool (bus1SendPreLevel, true);
        engine->setNormalised (bus1SendAmount, unity);
        engine->setNormalised (bus1Level, 0.0f);
    }
    engine->core().prepare (false, false);
    return engine;
}

/** The first sample of the master's output where heard differs from expected by more than
    tolerance, -1 if none. */
int firstDifference (const TestSupport::EngineResult& heard, const std::vector<double>& expectedLeft, const std::vector<double>& expectedRight,
                     double tolerance = 0.0)
{
    const auto& left = heard.source (OutputMixer::masterSource, 0);
    const auto& right = heard.source (OutputMixer::masterSource, 1);
    for (size_t i = 0; i < left.size(); ++i)
        if (std::abs (left[i] - expectedLeft[i]) > tolerance || std::abs (right[i] - expectedRight[i]) > tolerance)
            return (int) i;
    return -1;
}

std::vector<double> scaled (const std::vector<double>& x, double gain)
{
    std::vector<double> y (x);
    for (auto& v : y)
        v *= gain;
    return y;
}

TEST (DrumMachineCoreLevelInSilence, AChangeMadeWhileNothingSoundsHoldsFromTheNextNotesFirstSample)
{
    // Where the change falls: right after the host's prepare (as a restored project sets it) or
    // after a note has died away; the next note in the chunk right after the change, inside the
    // next block, or after several silent blocks.
    struct Moment
    {
        const char* name;
        bool afterANote;
        int noteAt;
    };
    const Moment moments[] = {
        { "after prepare, note in the next chunk", false, 0 },
        { "after prepare, note inside the next block", false, 100 },
        { "after prepare, note after silent blocks", false, 3 * blockSize + 17 },
        { "after a note died away, note in the next chunk", true, 0 },
        { "after a note died away, note after silent blocks", true, 5 * blockSize + 3 },
    };
    constexpr int hitLength = 600;
    constexpr int dieAway = 8 * blockSize;

    for (const auto& c : levelCases)
    {
        // One rig keeps the level; each of the others takes one of the new values. All of them
        // play the same notes, so their voices and strips stay alike from moment to moment.
        const auto unchanged = rig (c, hitLength);
        std::unique_ptr<EngineRender> changed[std::size (newValues)];
        for (auto& engine : changed)
            engine = rig (c, hitLength);
        std::vector<EngineRender*> everyRig { unchanged.get() };
        for (auto& engine : changed)
            everyRig.push_back (engine.get());

        for (const auto& m : moments)
        {
            for (auto* engine : everyRig)
            {
                engine->setNormalised (c.parameter, unity);
                engine->core().prepare (false, false);
                if (m.afterANote)
                {
                    engine->noteAt (0, bd, 1.0);
                    engine->render (dieAway);
                    ASSERT_FALSE (engine->core().getInstrumentSlot (bd)->sounding);
                }
            }
            for (size_t k = 0; k < std::size (newValues); ++k)
                changed[k]->setNormalised (c.parameter, newValues[k]);

            const int length = m.noteAt + hitLength + blockSize;
            for (auto* engine : everyRig)
                engine->noteAt (m.noteAt, bd, 1.0);
            const auto reference = unchanged->render (length);
            const auto& referenceLeft = reference.source (OutputMixer::masterSource, 0);
            ASSERT_GT (TestSupport::peak (referenceLeft), 0.1) << "the note reaches the master";

            for (size_t k = 0; k < std::size (newValues); ++k)
            {
                SCOPED_TRACE (std::string (c.name) + ", " + m.name + ", to " + std::to_string (newValues[k]));
                const auto heard = changed[k]->render (length);
                const double gain = gainOf (newValues[k]);
                const int wrong = firstDifference (heard, scaled (referenceLeft, gain), scaled (reference.source (OutputMixer::masterSource, 1), gain));
                const double heardPeak = TestSupport::peak (heard.source (OutputMixer::masterSource, 0));
                EXPECT_EQ (wrong, -1) << "the note's peak is " << heardPeak << " instead of " << gain * TestSupport::peak (referenceLeft)
                                      << "; first wrong sample " << wrong;
                if (m.noteAt == 0)
                    std::cout << "[ first note ] " << c.name << " set to " << newValues[k] << " " << m.name << ": peak " << heardPeak
                              << ", expected " << gain * TestSupport::peak (referenceLeft) << std::endl;
            }
        }
    }
}

TEST (DrumMachineCoreLevelInSilence, AChangeMadeWhileANoteSoundsGlidesOneSmoothingStepPerSample)
{
    constexpr int hitLength = 4000;
    constexpr int before = 4 * blockSize;
    constexpr int length = hitLength - before;
    for (const auto& c : levelCases)
    {
        const auto unchanged = rig (c, hitLength);
        unchanged->noteAt (0, bd, 1.0);
        unchanged->render (before);
        const auto reference = unchanged->render (length);
        ASSERT_GT (TestSupport::peak (reference.source (OutputMixer::masterSource, 0)), 0.05);

        for (const float to : newValues)
        {
            SCOPED_TRACE (std::string (c.name) + ", to " + std::to_string (to));
            const auto changed = rig (c, hitLength);
            changed->noteAt (0, bd, 1.0);
            changed->render (before);
            changed->setNormalised (c.parameter, to);
            const auto heard = changed->render (length);

            // The level the glide has reached at each sample, from unity towards the new value.
            ParameterSmoother glide (changed->plugin().getSampleRateConstants(), 1);
            glide.setTarget (0, 1.0);
            glide.takeAllTargets();
            glide.setTarget (0, gainOf (to));
            std::vector<double> expectedLeft ((size_t) length), expectedRight ((size_t) length);
            for (size_t i = 0; i < (size_t) length; ++i)
            {
                const double level = glide.advance (0);
                expectedLeft[i] = reference.source (OutputMixer::masterSource, 0)[i] * level;
                expectedRight[i] = reference.source (OutputMixer::masterSource, 1)[i] * level;
            }
            // Where the level stage sits before the master's unity volume, the products round in
            // another order: the last bits may differ (by far less than 1e-12, -240 dB).
            EXPECT_EQ (firstDifference (heard, expectedLeft, expectedRight, 1.0e-12), -1);
        }
    }
}
} // namespace LevelInSilence
