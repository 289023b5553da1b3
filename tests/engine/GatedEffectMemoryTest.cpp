// A gated effect keeps running, and keeps what its lines hold, for as long as anything of its own
// can still come out: a short hit behind a long Reverb pre-delay has left the input and not yet
// reached the output, so for a while nothing above the silence threshold goes in or comes out,
// yet the whole reverb is still on its way. With both modulations at 0 the Reverb is time
// invariant, so its answer to a hit is the same at every pre-delay, only later.

#include "engine/DrumMachineCore.h"

#include "dsp/blocks/SilenceWatch.h"
#include "dsp/effects/Reverb.h"
#include "engine/InstrumentType.h"
#include "engine/TamborelCore.h"
#include "support/EngineRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <string>
#include <memory>
#include <vector>

// A namespace of its own: the folder's tests compile together in batches.
namespace GatedEffectMemory
{
using TestSupport::EngineRender;
using TestSupport::EngineResult;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int routeRow = 166, routeBus1 = 1;
constexpr int reverbActive = 236, reverbPreDelay = 237, reverbEarlySize = 238, reverbEarlyModulation = 241,
              reverbLateSize = 242, reverbLateModulation = 246, reverbFx = 248;
/** Bus 1 in the mixer's sources: the reverb's output, before the master bus. */
constexpr int bus1Source = 1;

struct Size
{
    const char* name;
    float earlyMetres, lateMetres;
    /** How long the answer to a hit is compared: past the tail's fall below the threshold. */
    double heardSeconds;
};

/** The hit through Bus 1's Reverb alone, wet only, its modulations off, at a pre-delay. */
std::unique_ptr<EngineRender> reverbScene (int instrument, const Size& size, float preDelayMs)
{
    const auto productCore = [] (BasePlugin& plugin, ParameterManager& manager) -> std::unique_ptr<DrumMachineCore> {
        return std::make_unique<TamborelCore> (plugin, manager);
    };
    return std::make_unique<EngineRender> (rate, blockSize, productCore, [=] (EngineRender& engine) {
        engine.setStripInt (instrument, routeRow, routeBus1);
        engine.setBool (reverbActive, true);
        engine.setValue (reverbFx, 100.0f);
        engine.setValue (reverbEarlyModulation, 0.0f);
        engine.setValue (reverbLateModulation, 0.0f);
        engine.setValue (reverbEarlySize, size.earlyMetres);
        engine.setValue (reverbLateSize, size.lateMetres);
        engine.setValue (reverbPreDelay, preDelayMs);
    });
}

/** Bus 1's left and right output after one hit at sample 0. */
std::vector<double> answerToAHit (EngineRender& engine, int instrument, int numSamples)
{
    engine.noteAt (0, instrument, 1.0);
    const auto result = engine.render (numSamples);
    std::vector<double> both (result.source (bus1Source, 0));
    const auto& right = result.source (bus1Source, 1);
    both.insert (both.end(), right.begin(), right.end());
    return both;
}

/** The pre-delay line's length for a "Pre Delay" in ms, reckoned as the Reverb reckons it: the
    setting's position in its range (0 to 1000 ms) in single precision, as seconds times the rate,
    less the units' offset and plus the effect's latency, held in single precision. */
float preDelayLengthFor (float ms)
{
    const float position = ms / 1000.0f;
    return (float) ((double) position * rate - Reverb::unitOffset + Reverb::latency);
}

double peakOf (const std::vector<double>& x)
{
    double p = 0.0;
    for (const double v : x)
        p = std::max (p, std::abs (v));
    return p;
}

/** Every short sound at every pre-delay through the Reverb at one size, against 300 ms. */
void expectTheSameReverbOnlyLater (const Size& size)
{
    struct Sound
    {
        const char* name;
        int instrument;
    };
    const Sound sounds[] = { { "claves", TAMBOREL::Claves }, { "rim shot", TAMBOREL::RimShot }, { "closed hat", TAMBOREL::ClosedHiHat } };
    const float preDelays[] = { 0.0f, 100.0f, 500.0f, 600.0f, 700.0f, 800.0f, 900.0f, 1000.0f };
    constexpr float referenceMs = 300.0f;
    constexpr double longestPreDelaySeconds = 1.0;

    int failed = 0;
    {
        // Each answer is compared over the same stretch of the reference's time; the render is
        // longer by the latest shift, so that the answer's tail is there to compare.
        const int compared = (int) ((size.heardSeconds + longestPreDelaySeconds) * rate);
        const int n = compared + (int) std::lround ((longestPreDelaySeconds - referenceMs * 0.001) * rate);
        for (const auto& sound : sounds)
        {
            const auto referenceEngine = reverbScene (sound.instrument, size, referenceMs);
            const float referenceLength = preDelayLengthFor (referenceMs);
            ASSERT_EQ (referenceEngine->core().getEffects().reverb.getPreDelaySamples(), referenceLength)
                << sound.name << ", " << size.name << ": the pre-delay line at " << referenceMs << " ms is not as long as the setting";
            const auto reference = answerToAHit (*referenceEngine, sound.instrument, n);
            const int half = n; // each answer holds the left channel, then the right
            double steepestStep = 0.0;
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 1; i < half; ++i)
                    steepestStep = std::max (steepestStep, std::abs (reference[(size_t) (channel * half + i)] - reference[(size_t) (channel * half + i - 1)]));
            ASSERT_GT (peakOf (reference), 0.01) << sound.name << ", " << size.name << ": the reference gives no reverb";

            for (const float preDelay : preDelays)
            {
                SCOPED_TRACE (std::string (sound.name) + ", " + size.name + " size, Pre Delay " + std::to_string ((int) preDelay) + " ms");
                const auto engine = reverbScene (sound.instrument, size, preDelay);
                const auto answer = answerToAHit (*engine, sound.instrument, n);
                // Whole milliseconds are whole samples at 48 kHz, but the pre-delay lines hold
                // their length in single precision and read it at 1/512 of a sample: two
                // lengths can sit that far, and their rounding, beside a whole shift. So much
                // time moves a sample by at most the signal's steepest step times it. The lengths
                // are this test's own: a line of another length fails here, and its answer is
                // not let off by the allowance.
                const int shift = (int) std::lround ((preDelay - referenceMs) * 0.001 * rate);
                const float length = preDelayLengthFor (preDelay);
                const float reportedLength = engine->core().getEffects().reverb.getPreDelaySamples();
                EXPECT_EQ (reportedLength, length) << "the pre-delay line is not as long as the setting";
                const double offsetSamples = std::abs ((double) length - (double) referenceLength - (double) shift) + 1.0 / 512.0;
                const double tolerance = SilenceWatch::threshold + steepestStep * offsetSamples;

                double largest = 0.0;
                int where = -1;
                for (int channel = 0; channel < 2; ++channel)
                {
                    for (int i = 0; i < compared; ++i)
                    {
                        // The reference's sample i is heard at i + shift; before the answer's
                        // first sample, the reference must be silent.
                        const int j = i + shift;
                        const double expected = reference[(size_t) (channel * half + i)];
                        const double got = j >= 0 && j < half ? answer[(size_t) (channel * half + j)] : 0.0;
                        if (std::abs (got - expected) > largest)
                        {
                            largest = std::abs (got - expected);
                            where = i;
                        }
                    }
                }
                std::cout << "[ shifted reverb ] " << sound.name << ", " << size.name << " size, Pre Delay " << preDelay
                          << " ms: peak " << peakOf (answer) << " (at 300 ms " << peakOf (reference)
                          << "), largest difference from the shifted answer " << largest << " (allowed " << tolerance
                          << "), pre-delay line " << reportedLength << " samples (reckoned " << length << ")" << std::endl;
                EXPECT_LE (largest, tolerance)
                    << "the answer differs from the one at 300 ms, shifted, by " << largest << " at its sample " << where
                    << " (peak " << peakOf (answer) << " where " << peakOf (reference) << ")";
                failed += largest > tolerance || reportedLength != length ? 1 : 0;

                // Once the tail has died away for the effect's memory, the gate closes as before
                // and the buses stand still: the hold ends, at the longest memory too.
                if (preDelay == preDelays[std::size (preDelays) - 1])
                {
                    // The largest size rings for many seconds at the default feedback; a held gate
                    // that never let go would run on for good.
                    double seconds = (double) n / rate;
                    for (; seconds < 60.0 && ! engine->core().areBusesStandingStill(); seconds += 0.5)
                        engine->render ((int) (0.5 * rate));
                    std::cout << "[ shifted reverb ] the buses stand still " << seconds << " s after the hit" << std::endl;
                    EXPECT_TRUE (engine->core().areBusesStandingStill()) << "the reverb never lets the buses stand still";
                }
            }
        }
    }
    std::cout << "[ shifted reverb ] " << size.name << " size, rows that differ: " << failed << std::endl;
}

TEST (GatedEffectMemory, AShortHitBehindAnyPreDelayGivesTheSameReverbOnlyLaterAtTheSmallestSize)
{
    expectTheSameReverbOnlyLater ({ "smallest", 1.1f, 5.1f, 3.0 });
}

TEST (GatedEffectMemory, AShortHitBehindAnyPreDelayGivesTheSameReverbOnlyLaterAtTheLargestSize)
{
    expectTheSameReverbOnlyLater ({ "largest", 20.5f, 51.1f, 9.0 });
}
} // namespace GatedEffectMemory
