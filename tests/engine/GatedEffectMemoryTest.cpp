// A gated effect keeps running, and keeps what its lines hold, for as long as anything of its own
// can still come out: a short hit behind a long Reverb pre-delay has left the input and not yet
// reached the output, so for a while nothing above the silence threshold goes in or comes out,
// yet the whole reverb is still on its way. With both modulations at 0 the Reverb is time
// invariant, so its answer to a hit is the same at every pre-delay, only later.

#include "engine/DrumMachineCore.h"

#include "core/BasePlugin.h"
#include "dsp/blocks/SilenceWatch.h"
#include "dsp/effects/Reverb.h"
#include "engine/InstrumentType.h"
#include "engine/TamborelCore.h"
#include "support/EngineRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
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
constexpr int delayActive = 226, delayFeedback = 227, delayStereoSpread = 231, delayTime = 232, delayRateSync = 233,
              delayRateDuration = 234, delayFx = 235;
constexpr int syncFull = 2, syncFree = 3, quarterNote = 0, thirtySecondNote = 3;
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

// Once a gated effect's gate has closed, nothing it held before comes out, at any setting it is
// given later: a closed Delay neither reads nor writes its lines, so they keep what they held, and
// a longer echo time or a raised FX would reach it at the next note.

/** Something done to the engine at a moment of the render, before the sample there. */
struct Action
{
    double seconds;
    std::function<void (EngineRender&)> act;
};

Action clavesAt (double seconds, double velocity)
{
    return { seconds, [velocity] (EngineRender& engine) { engine.noteAt (0, TAMBOREL::Claves, velocity); } };
}

Action valueAt (double seconds, int index, float value)
{
    return { seconds, [=] (EngineRender& engine) { engine.setValue (index, value); } };
}

Action choiceAt (double seconds, int index, int choice)
{
    return { seconds, [=] (EngineRender& engine) { engine.setInt (index, choice); } };
}

Action tempoAt (double seconds, double beatsPerMinute)
{
    return { seconds, [beatsPerMinute] (EngineRender& engine) {
                const CoreLock::Scoped lock (engine.plugin().getCoreLock(), CoreLock::audioSide);
                engine.core().setHostTempo (beatsPerMinute);
            } };
}

/** Bus 1's left and right output over the whole render, each action taken at its moment. The
    render goes in pieces of at most a second: only Bus 1 is kept. */
std::array<std::vector<double>, 2> playBus1 (EngineRender& engine, std::vector<Action> actions, double seconds)
{
    std::stable_sort (actions.begin(), actions.end(), [] (const Action& a, const Action& b) { return a.seconds < b.seconds; });
    const auto sampleOf = [] (double at) { return (int) std::lround (at * rate); };
    const int total = sampleOf (seconds);
    std::array<std::vector<double>, 2> out;
    for (auto& channel : out)
        channel.reserve ((size_t) total);
    size_t next = 0;
    for (int position = 0; position < total;)
    {
        while (next < actions.size() && sampleOf (actions[next].seconds) <= position)
            actions[next++].act (engine);
        int end = std::min (total, position + (int) rate);
        if (next < actions.size())
            end = std::min (end, sampleOf (actions[next].seconds));
        const auto result = engine.render (end - position);
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& x = result.source (bus1Source, channel);
            out[(size_t) channel].insert (out[(size_t) channel].end(), x.begin(), x.end());
        }
        position = end;
    }
    return out;
}

/** Claves on Bus 1 through its Delay alone (the Reverb off), with the given settings. */
std::unique_ptr<EngineRender> delayScene (const std::vector<Action>& settings)
{
    const auto productCore = [] (BasePlugin& plugin, ParameterManager& manager) -> std::unique_ptr<DrumMachineCore> {
        return std::make_unique<TamborelCore> (plugin, manager);
    };
    return std::make_unique<EngineRender> (rate, blockSize, productCore, [settings] (EngineRender& engine) {
        engine.setStripInt (TAMBOREL::Claves, routeRow, routeBus1);
        engine.setBool (reverbActive, false);
        engine.setBool (delayActive, true);
        for (const auto& setting : settings)
            setting.act (engine);
    });
}

/** The largest magnitude of both channels over [from, to) seconds. */
double peakBetween (const std::array<std::vector<double>, 2>& x, double from, double to)
{
    double p = 0.0;
    for (const auto& channel : x)
        for (auto i = (size_t) std::lround (from * rate); i < std::min (channel.size(), (size_t) std::lround (to * rate)); ++i)
            p = std::max (p, std::abs (channel[i]));
    return p;
}

TEST (GatedEffectMemory, AClosedDelayNeverPlaysWhatItHeldBefore)
{
    // Each case: a scene, what happens, and a moment while the gate is closed. Its twin empties
    // the Delay's lines at that moment (the memory a closed gate means to have let go); from
    // there on both must give the same samples. Then a last note whose own echo comes
    // echoSeconds later: what comes out before it, at a setting that reaches far back, is what
    // the Delay still held from before its gate closed.
    struct Case
    {
        const char* name;
        std::vector<Action> scene;
        std::vector<Action> actions;
        double closedSeconds, lastNoteSeconds, echoSeconds;
    };
    std::vector<Action> groove;
    for (int k = 0; k < 40; ++k)
        groove.push_back (clavesAt (0.5 * k, 1.0));
    const auto with = [] (std::vector<Action> a, std::initializer_list<Action> more) {
        a.insert (a.end(), more.begin(), more.end());
        return a;
    };
    const std::vector<Action> quarterEchoes { choiceAt (0.0, delayRateSync, syncFull), choiceAt (0.0, delayRateDuration, quarterNote),
                                              valueAt (0.0, delayFx, 100.0f), valueAt (0.0, delayFeedback, 0.0f) };
    const Case cases[] = {
        { "a groove at 120 BPM, the tempo lowered to 4 BPM while closed", quarterEchoes,
          with (groove, { tempoAt (0.0, 120.0), tempoAt (35.0, 4.0), clavesAt (40.0, 6.0 / 127.0) }), 34.0, 40.0, 15.0 },
        { "a groove at 4 BPM in 1/32 notes, lengthened to 1/4 while closed",
          with (quarterEchoes, { choiceAt (0.0, delayRateDuration, thirtySecondNote) }),
          with (groove, { tempoAt (0.0, 4.0), choiceAt (40.0, delayRateDuration, quarterNote), clavesAt (42.0, 6.0 / 127.0) }), 39.0, 42.0,
          15.0 },
        { "echoes circulating at FX 0 %, FX raised to 100 % while closed",
          { choiceAt (0.0, delayRateSync, syncFree), valueAt (0.0, delayTime, 500.0f), valueAt (0.0, delayFeedback, 90.0f),
            valueAt (0.0, delayFx, 0.0f) },
          { clavesAt (0.25, 1.0), valueAt (20.0, delayFx, 100.0f), clavesAt (30.0, 1.0) }, 25.0, 30.0, 0.5 },
        // The spread holds the right side's echoes back by half the echo time; at twice the time
        // it reads back a whole period of the old echoes, one of them at least.
        { "echoes circulating at FX 0 %, the right side held back by the spread, FX raised and the time doubled while closed",
          { choiceAt (0.0, delayRateSync, syncFree), valueAt (0.0, delayTime, 500.0f), valueAt (0.0, delayFeedback, 90.0f),
            valueAt (0.0, delayFx, 0.0f), valueAt (0.0, delayStereoSpread, 100.0f) },
          { clavesAt (0.25, 1.0), valueAt (20.0, delayFx, 100.0f), valueAt (20.0, delayTime, 1000.0f), clavesAt (30.0, 1.0) }, 25.0,
          30.0, 1.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto engine = delayScene (c.scene);
        const auto twin = delayScene (c.scene);
        bool wasClosed = true;
        auto twinActions = c.actions;
        twinActions.push_back ({ c.closedSeconds, [&wasClosed] (EngineRender& e) {
                                    auto& delay = e.core().getEffects().delay;
                                    wasClosed = ! delay.isRinging();
                                    const CoreLock::Scoped lock (e.plugin().getCoreLock(), CoreLock::audioSide);
                                    delay.clearLines();
                                } });
        const double end = c.lastNoteSeconds + c.echoSeconds + 0.5;
        const auto heard = playBus1 (*engine, c.actions, end);
        const auto emptied = playBus1 (*twin, twinActions, end);
        ASSERT_TRUE (wasClosed) << "the gate is still open at " << c.closedSeconds << " s: the case shows nothing";

        // Before the last note's own echo (less the interpolator's few samples of lead).
        const double before = peakBetween (heard, c.lastNoteSeconds, c.lastNoteSeconds + c.echoSeconds - 0.01);
        const double own = peakBetween (emptied, c.lastNoteSeconds + c.echoSeconds - 0.01, end);
        double largest = 0.0;
        for (int channel = 0; channel < 2; ++channel)
            for (auto i = (size_t) std::lround (c.closedSeconds * rate); i < heard[(size_t) channel].size(); ++i)
                largest = std::max (largest, std::abs (heard[(size_t) channel][i] - emptied[(size_t) channel][i]));
        std::cout << "[ closed delay ] " << c.name << ": before the last note's own echo " << before << " (emptied lines "
                  << peakBetween (emptied, c.lastNoteSeconds, c.lastNoteSeconds + c.echoSeconds - 0.01) << "), its own echo " << own
                  << "; largest difference from the emptied twin " << largest << std::endl;
        ASSERT_GT (own, 10.0 * SilenceWatch::threshold) << "the last note gives no echo of its own";
        EXPECT_EQ (largest, 0.0) << "what the Delay held before its gate closed comes out: " << before << " before the note's own echo of " << own;
    }
}

TEST (GatedEffectMemory, DelayActiveOffAndOnKeepsTheEchoes)
{
    // Switched off, the Delay is not run at all: its gate neither counts nor closes, and switched
    // on again it plays on what its lines held, the next echo a repeat's feedback below the last.
    const auto engine = delayScene ({ choiceAt (0.0, delayRateSync, syncFree), valueAt (0.0, delayTime, 500.0f),
                                      valueAt (0.0, delayFeedback, 90.0f), valueAt (0.0, delayFx, 100.0f) });
    const double off = 2.1, on = 32.1;
    const auto heard = playBus1 (*engine,
                                 { clavesAt (0.0, 1.0), { off, [] (EngineRender& e) { e.setBool (delayActive, false); } },
                                   { on, [] (EngineRender& e) { e.setBool (delayActive, true); } } },
                                 on + 1.0);
    const double last = peakBetween (heard, off - 0.5, off), next = peakBetween (heard, on, on + 0.5);
    std::cout << "[ closed delay ] Delay Active off and on: the last echo before " << last << ", the next after " << next << std::endl;
    ASSERT_GT (last, 0.01);
    // Feedback 90 % is 0.9 x 0.9 per repeat; a claves's peak sits a little differently against
    // the samples from one repeat to the next, a percent or so.
    EXPECT_NEAR (next / last, 0.9 * 0.9, 0.02 * 0.81) << "the echoes are lost while the Delay is off";
}
} // namespace GatedEffectMemory

namespace GatedEffectMemory
{
/** Claves on Bus 1 through its Reverb alone, FX 0 %: the late tail circulates unheard. */
std::unique_ptr<EngineRender> unheardReverbScene()
{
    const auto productCore = [] (BasePlugin& plugin, ParameterManager& manager) -> std::unique_ptr<DrumMachineCore> {
        return std::make_unique<TamborelCore> (plugin, manager);
    };
    return std::make_unique<EngineRender> (rate, blockSize, productCore, [] (EngineRender& engine) {
        engine.setStripInt (TAMBOREL::Claves, routeRow, routeBus1);
        engine.setBool (reverbActive, true);
        engine.setValue (reverbFx, 0.0f);
    });
}

TEST (GatedEffectMemory, AClosedReverbNeverPlaysWhatItHeldBefore)
{
    // A hit at FX 0 %, blocks until the Reverb's gate closes, then a setting that reaches further
    // back and a soft claves soon after the close, sooner than the lines' reach. Its twin empties
    // the Reverb's lines at the close (the memory a closed gate means to have let go): from there
    // on both must give the same samples.
    struct Case
    {
        const char* name;
        std::vector<std::pair<int, float>> later;
        double reopenSeconds;
    };
    const Case cases[] = {
        { "FX raised to 100 %, the note 20 ms after the close", { { reverbFx, 100.0f } }, 0.02 },
        { "FX 100 %, Pre Delay 0 to 1000 ms, the note 20 ms after the close", { { reverbFx, 100.0f }, { reverbPreDelay, 1000.0f } }, 0.02 },
        { "FX 100 %, Late Size raised to its largest, the note 5 ms after the close",
          { { reverbFx, 100.0f }, { reverbLateSize, 51.1f } }, 0.005 },
        { "FX 100 %, the note 200 ms after the close", { { reverbFx, 100.0f } }, 0.2 },
    };
    const auto bus1 = [] (const EngineResult& result, std::array<std::vector<double>, 2>& into) {
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& x = result.source (bus1Source, channel);
            into[(size_t) channel].insert (into[(size_t) channel].end(), x.begin(), x.end());
        }
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto engine = unheardReverbScene();
        const auto twin = unheardReverbScene();
        auto& reverb = engine->core().getEffects().reverb;
        auto& twinReverb = twin->core().getEffects().reverb;
        engine->noteAt (0, TAMBOREL::Claves, 1.0);
        twin->noteAt (0, TAMBOREL::Claves, 1.0);
        engine->render (blockSize);
        twin->render (blockSize);
        ASSERT_TRUE (reverb.isRinging());
        int blocks = 1;
        for (; reverb.isRinging() && blocks < (int) (60.0 * rate) / blockSize; ++blocks)
        {
            engine->render (blockSize);
            twin->render (blockSize);
        }
        ASSERT_FALSE (reverb.isRinging()) << "the gate never closes";
        ASSERT_FALSE (twinReverb.isRinging());
        EXPECT_TRUE (reverb.holdsForgotten()) << "the closed Reverb reads its lines as before";
        {
            const CoreLock::Scoped lock (twin->plugin().getCoreLock(), CoreLock::audioSide);
            twinReverb.clearLines();
        }
        for (const auto& [index, value] : c.later)
        {
            engine->setValue (index, value);
            twin->setValue (index, value);
        }

        // Past the pre-delay lines' reach (5 s) as well: once written over, the fast paths.
        const int reopen = (int) std::lround (c.reopenSeconds * rate);
        const int length = reopen + (int) (6.0 * rate);
        std::array<std::vector<double>, 2> heard, emptied;
        bus1 (engine->render (reopen), heard);
        bus1 (twin->render (reopen), emptied);
        engine->noteAt (0, TAMBOREL::Claves, 6.0 / 127.0);
        twin->noteAt (0, TAMBOREL::Claves, 6.0 / 127.0);
        for (int done = reopen; done < length; done += (int) rate)
        {
            const int n = std::min ((int) rate, length - done);
            bus1 (engine->render (n), heard);
            bus1 (twin->render (n), emptied);
        }

        double largest = 0.0;
        for (int channel = 0; channel < 2; ++channel)
            for (size_t i = 0; i < heard[(size_t) channel].size(); ++i)
                largest = std::max (largest, std::abs (heard[(size_t) channel][i] - emptied[(size_t) channel][i]));
        const double own = peakBetween (emptied, 0.0, (double) length / rate);
        std::cout << "[ closed reverb ] " << c.name << ": the gate closed " << blocks * blockSize / rate
                  << " s after the hit; the note's reverb " << own << " (heard " << peakBetween (heard, 0.0, (double) length / rate)
                  << "); largest difference from the twin emptied then " << largest << std::endl;
        ASSERT_GT (own, 10.0 * SilenceWatch::threshold) << "the soft claves gives no reverb of its own";
        EXPECT_EQ (largest, 0.0) << "what the Reverb held when its gate closed comes out";
    }
}
} // namespace GatedEffectMemory
