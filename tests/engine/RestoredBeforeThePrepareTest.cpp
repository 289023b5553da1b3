// A host builds the instrument at 44.1 kHz and restores a project before it prepares at the
// session's rate, or changes the rate during a session: the project must sound as it does when
// its settings come after the prepare, at any rate. Every owner of a length or a coefficient
// that follows the rate takes it anew for the new rate, also where the buffer it is held to
// grows only then.

#include "engine/DrumMachineCore.h"

#include "core/BasePlugin.h"
#include "engine/InstrumentType.h"
#include "engine/TamborelCore.h"
#include "engine/Tamborel.h"
#include "support/EngineRender.h"
#include "support/InstrumentRender.h"
#include "support/RateConstants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

// A namespace of its own: the folder's tests compile together in batches.
namespace RestoredBeforeThePrepare
{
using TestSupport::EngineRender;
using TestSupport::ratesText;

// One block size for every engine and rig here and for each later prepareFromHost, so the restored
// and set-after engines differ only in when their settings arrive.
constexpr int blockSize = 256;
// Rows passed to setStripInt, setStripValue and setStripBool address a row of the claves' strip.
// EngineRender::stripIndex turns such a row into the flat index that the rig's set takes. The
// constants on the following lines go straight to setBool, setValue and setInt.
constexpr int routeRow = 166, routeBus1 = 1, spreadRow = 169, sendSpreadRow = 174, compressorActiveRow = 159,
              compressorLookAheadRow = 160, compressorThresholdRow = 164;
constexpr int multibandActive = 114, multibandLookAhead = 115, limiterActive = 139, limiterThreshold = 140;
// syncOff is the delayRateSync value under which delayTime's milliseconds apply, as the delay
// scene's name reads it.
constexpr int delayActive = 226, delayStereoSpread = 231, delayTime = 232, delayRateSync = 233, delayFx = 235, syncOff = 3;
constexpr int reverbActive = 236, reverbPreDelay = 237, reverbEarlySize = 238, reverbEarlyModulation = 241,
              reverbLateSize = 242, reverbLateModulation = 246, reverbFx = 248;
// A choice index given with setInt on the look-ahead rows; the scene names read this first choice
// as 5 ms.
constexpr int lookAhead5Ms = 0;
// Route choices given through routeRow: 0 sends the strip to Bus 2 and 1 sends it to Bus 1.
constexpr int routeBus2 = 0, loCutActiveRow = 146, peak1ActiveRow = 151, hiCutActiveRow = 149;
constexpr int distortionActive = 184, distortionSplitActive = 187, distortionPreamp = 190, eq1Active = 196, eq1LowGain = 198,
              eq1Bell1Gain = 201, eq2Active = 211;
constexpr int chorusActive = 249, chorusFx = 259, bitCrusherActive = 260, bitCrusherAntiAliasActive = 263,
              bitCrusherInterpolationActive = 267, dynamics1Active = 270, dynamics1LookAhead = 272, filterActive = 310;

// One setting of the instrument to test. settings runs either as an engine's setup, before its
// first prepare, or on an engine that is already running, and the two answers must then match
// sample for sample.
struct Scene
{
    // Shown in the scoped trace and in the printed line, so a failing case names what was set.
    const char* name;
    std::function<void (EngineRender&)> settings;
    /** How long the answer to the claves is compared. */
    double seconds;
};

// The reverb sizes are lengths, so each rate turns them into new sample counts. At 0.7 s, a 384
// kHz render compares 268800 samples per channel.
const Scene reverbScene { "claves on Bus 1, Reverb FX 100 %, Early Size 20.5 m, Late Size 51.1 m, modulations 0",
                          [] (EngineRender& e) {
                              e.setStripInt (TAMBOREL::Claves, routeRow, routeBus1);
                              e.setBool (reverbActive, true);
                              e.setValue (reverbFx, 100.0f);
                              e.setValue (reverbPreDelay, 0.0f);
                              e.setValue (reverbEarlySize, 20.5f);
                              e.setValue (reverbLateSize, 51.1f);
                              e.setValue (reverbEarlyModulation, 0.0f);
                              e.setValue (reverbLateModulation, 0.0f);
                          },
                          0.7 };
// The units' wander takes its pace from their lengths, which the settings give.
const Scene modulatedReverbScene { "claves on Bus 1, Reverb FX 100 %, Early Size 20.5 m, Late Size 51.1 m, modulations 30 %",
                                   [] (EngineRender& e) {
                                       // The base scene's settings run first, so the two
                                       // modulation values set after them are the ones that hold.
                                       reverbScene.settings (e);
                                       e.setValue (reverbEarlyModulation, 30.0f);
                                       e.setValue (reverbLateModulation, 30.0f);
                                   },
                                   0.7 };
// Only Late Size is given; early size, pre-delay and the modulations keep the values the engine
// starts with.
const Scene factoryModulationReverbScene { "claves on Bus 1, Reverb FX 100 %, Late Size 20 m, the factory modulations",
                                           [] (EngineRender& e) {
                                               e.setStripInt (TAMBOREL::Claves, routeRow, routeBus1);
                                               e.setBool (reverbActive, true);
                                               e.setValue (reverbFx, 100.0f);
                                               e.setValue (reverbLateSize, 20.0f);
                                           },
                                           0.7 };
// Rendering 1.6 s keeps the 1000 ms echo inside the compared span: at 192 kHz the echo sits near
// sample 192000 of 307200.
const Scene delayScene { "claves on Bus 1, Delay 1000 ms unsynced, Stereo Spread 100 %, FX 100 %",
                         [] (EngineRender& e) {
                             e.setStripInt (TAMBOREL::Claves, routeRow, routeBus1);
                             e.setBool (delayActive, true);
                             e.setInt (delayRateSync, syncOff);
                             e.setValue (delayTime, 1000.0f);
                             e.setValue (delayStereoSpread, 100.0f);
                             e.setValue (delayFx, 100.0f);
                         },
                         1.6 };
// Every setting here is a row of the claves' strip, so no bus takes part. The spreads and the
// look-ahead are lengths that follow the rate.
const Scene stripScene { "claves with Stereo Spread 5 ms, Send Stereo Spread -5 ms, its compressor at 5 ms look-ahead",
                         [] (EngineRender& e) {
                             e.setStripValue (TAMBOREL::Claves, spreadRow, 5.0f);
                             e.setStripValue (TAMBOREL::Claves, sendSpreadRow, -5.0f);
                             e.setStripBool (TAMBOREL::Claves, compressorActiveRow, true);
                             e.setStripInt (TAMBOREL::Claves, compressorLookAheadRow, lookAhead5Ms);
                             e.setStripValue (TAMBOREL::Claves, compressorThresholdRow, -40.0f);
                         },
                         0.2 };
// The claves keep the route the engine starts with; only the master's multiband and limiter are
// set.
const Scene masterScene { "claves through the master's multiband at 5 ms look-ahead and its limiter",
                          [] (EngineRender& e) {
                              e.setBool (multibandActive, true);
                              e.setInt (multibandLookAhead, lookAhead5Ms);
                              e.setBool (limiterActive, true);
                              e.setValue (limiterThreshold, -24.0f);
                          },
                          0.2 };

const Scene bus1Scene { "claves through its strip's cuts and peak, then Bus 1's Distortion (split), EQ 1 and EQ 2",
                        [] (EngineRender& e) {
                            e.setStripBool (TAMBOREL::Claves, loCutActiveRow, true);
                            e.setStripBool (TAMBOREL::Claves, hiCutActiveRow, true);
                            e.setStripBool (TAMBOREL::Claves, peak1ActiveRow, true);
                            e.setStripInt (TAMBOREL::Claves, routeRow, routeBus1);
                            e.setBool (distortionActive, true);
                            e.setBool (distortionSplitActive, true);
                            e.setValue (distortionPreamp, 12.0f);
                            e.setBool (eq1Active, true);
                            e.setValue (eq1LowGain, 6.0f);
                            e.setValue (eq1Bell1Gain, -6.0f);
                            e.setBool (eq2Active, true);
                        },
                        0.2 };
// Uses routeBus2 (value 0) rather than routeBus1, so the claves reach Bus 2's chain.
const Scene bus2Scene { "claves on Bus 2: Chorus, Bit Crusher (both filters), Dyn 1 at 5 ms look-ahead, Filter",
                        [] (EngineRender& e) {
                            e.setStripInt (TAMBOREL::Claves, routeRow, routeBus2);
                            e.setBool (chorusActive, true);
                            e.setValue (chorusFx, 100.0f);
                            e.setBool (bitCrusherActive, true);
                            e.setBool (bitCrusherAntiAliasActive, true);
                            e.setBool (bitCrusherInterpolationActive, true);
                            e.setBool (dynamics1Active, true);
                            e.setInt (dynamics1LookAhead, lookAhead5Ms);
                            e.setBool (filterActive, true);
                        },
                        0.3 };

// Builds an engine at the given rate with the product's core. setup, when given, holds the
// settings applied before the first prepare, which is the state a host restores.
std::unique_ptr<EngineRender> makeEngine (double rate, const EngineRender::Setup& setup = {})
{
    // EngineRender calls this to make the core, so each engine gets its own TamborelCore on its
    // own plugin and manager.
    const auto productCore = [] (BasePlugin& plugin, ParameterManager& manager) -> std::unique_ptr<DrumMachineCore> {
        return std::make_unique<TamborelCore> (plugin, manager);
    };
    return std::make_unique<EngineRender> (rate, blockSize, productCore, setup);
}

/** Output 1, both channels one after the other, after the claves at sample 0 (at the rate the
    engine was last prepared at). */
std::vector<float> answerToTheClaves (EngineRender& engine, double rate, double seconds)
{
    // The note sits at sample 0, so both engines answer from the same start.
    engine.noteAt (0, TAMBOREL::Claves, 1.0);
    // The cast truncates: 0.7 s at 44100 Hz gives 30870 samples per channel.
    const auto result = engine.render ((int) (seconds * rate));
    // The left channel of output 0 comes first and the right is appended, so a single index walk
    // compares both channels.
    std::vector<float> both (result.output (0, 0));
    const auto& right = result.output (0, 1);
    both.insert (both.end(), right.begin(), right.end());
    return both;
}

TEST (RestoredBeforeThePrepare, AProjectSoundsAsSetAfterThePrepareAtAnyRate)
{
    struct Case
    {
        const Scene& scene;
        /** The rates the host prepares at in turn, from the 44.1 kHz the instrument is built at. */
        std::vector<double> rates;
    };
    // With one rate, the restored engine is built at that rate. With two rates, for example
    // {192000, 96000}, it is built at 192000 with the settings and then prepared again at 96000,
    // while the set-after engine is built at 96000 only.
    const Case cases[] = {
        { reverbScene, { 48000.0 } },
        { reverbScene, { 88200.0 } },
        { reverbScene, { 96000.0 } },
        { reverbScene, { 176400.0 } },
        { reverbScene, { 192000.0 } },
        { reverbScene, { 384000.0 } },
        { reverbScene, { 192000.0, 96000.0 } },
        { reverbScene, { 96000.0, 384000.0 } },
        { modulatedReverbScene, { 44100.0 } },
        { modulatedReverbScene, { 48000.0 } },
        { modulatedReverbScene, { 96000.0 } },
        { modulatedReverbScene, { 192000.0 } },
        { modulatedReverbScene, { 192000.0, 96000.0 } },
        { factoryModulationReverbScene, { 48000.0 } },
        { delayScene, { 192000.0 } },
        { delayScene, { 384000.0 } },
        { stripScene, { 192000.0 } },
        { stripScene, { 384000.0 } },
        { masterScene, { 192000.0 } },
        { masterScene, { 384000.0 } },
        { bus1Scene, { 192000.0 } },
        { bus1Scene, { 384000.0 } },
        { bus2Scene, { 192000.0 } },
        { bus2Scene, { 384000.0 } },
        { bus2Scene, { 384000.0, 48000.0 } },
    };
    for (const auto& c : cases)
    {
        // The last rate is the one both engines render at.
        const double rate = c.rates.back();
        SCOPED_TRACE (std::string (c.scene.name) + ", prepared at " + ratesText (c.rates) + " Hz");
        // As a host reopens the project: the state before the first prepare.
        auto restored = makeEngine (c.rates.front(), c.scene.settings);
        // Each further rate stands for a host prepare during the session, made after the settings
        // are already in place.
        for (size_t k = 1; k < c.rates.size(); ++k)
            restored->plugin().prepareFromHost (c.rates[k], blockSize);
        // As a user sets it in a running session.
        auto setAfter = makeEngine (rate);
        // The reference: settings given only once the engine runs at the final rate.
        c.scene.settings (*setAfter);

        // Same rate and seconds, so both vectors should be 2 × (int)(seconds × rate) long. The
        // ASSERT below ends the test before any indexing if they are not.
        const auto heard = answerToTheClaves (*restored, rate, c.scene.seconds);
        const auto expected = answerToTheClaves (*setAfter, rate, c.scene.seconds);
        ASSERT_EQ (heard.size(), expected.size());
        // largest is the biggest sample-wise gap and peak is the loudest reference sample, both
        // taken over the two channels together.
        float largest = 0.0f, peak = 0.0f;
        for (size_t i = 0; i < expected.size(); ++i)
        {
            largest = std::max (largest, std::abs (heard[i] - expected[i]));
            peak = std::max (peak, std::abs (expected[i]));
        }
        std::cout << "[ restored before the prepare ] " << c.scene.name << ", " << ratesText (c.rates)
                  << " Hz: largest difference from the settings given after it " << largest << " on a peak of " << peak << std::endl;
        // Two silent answers would also be equal, so the reference must first be heard.
        ASSERT_GT (peak, 0.001f) << "the claves are not heard";
        // Exact equality: any length or coefficient not taken anew for the rate shows up as a
        // nonzero difference.
        EXPECT_EQ (largest, 0.0f) << "the project restored before the prepare sounds otherwise";
    }
}

// Through the host adapter, as a host reopens a project: the state chunk handed over before the
// prepare at 192 kHz, or after it.
TEST (RestoredBeforeThePrepare, AStateChunkHandedOverBeforeThePrepareAt192kHzSoundsAsAfterIt)
{
    using TestSupport::InstrumentRig;
    // Turns a row of the claves' strip into the flat parameter index that InstrumentRig::set
    // takes.
    const auto strip = [] (int row) { return EngineRender::stripIndex (TAMBOREL::Claves, row); };
    // Filled inside the block below from a rig at 44.1 kHz; the block ends that rig once its state
    // has been taken.
    juce::MemoryBlock project;
    {
        InstrumentRig source (44100.0);
        // Choices and switches go through set as floats: routeBus1 becomes 1.0, and "active" is
        // 1.0.
        source.set (strip (routeRow), (float) routeBus1);
        source.set (reverbActive, 1.0f);
        source.set (reverbFx, 100.0f);
        source.set (reverbLateSize, 51.1f);
        source.set (reverbEarlyModulation, 0.0f);
        source.set (reverbLateModulation, 0.0f);
        project = source.getState();
    }
    const double rate = 192000.0;
    // The chunk is passed at construction, so this rig holds it before its prepare at 192 kHz.
    // setAfter gets the same chunk only once it runs.
    InstrumentRig restored (rate, blockSize, 32, nullptr, project);
    InstrumentRig setAfter (rate, blockSize);
    setAfter.setState (project);

    const auto answer = [rate] (InstrumentRig& rig) {
        // The claves are played through the drum map's first note for them.
        rig.noteAt (0, rig.plugin().getDrumMap().getFirstNote (TAMBOREL::Claves));
        // 0.7 s at 192 kHz is 134400 samples per channel.
        return rig.render ((int) (0.7 * rate));
    };
    const auto heard = answer (restored), expected = answer (setAfter);
    float largest = 0.0f, peak = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
    {
        // The peak is taken from the reference output only.
        peak = std::max (peak, TestSupport::InstrumentOutput::peak (expected.output (0, channel)));
        const auto& a = heard.output (0, channel);
        const auto& b = expected.output (0, channel);
        // The walk uses the reference's length for both outputs.
        for (size_t i = 0; i < b.size(); ++i)
            largest = std::max (largest, std::abs (a[i] - b[i]));
    }
    std::cout << "[ restored before the prepare ] state chunk at 192000 Hz, claves on Bus 1, Reverb FX 100 %, Late Size 51.1 m, "
                 "modulations 0: largest difference from the chunk handed over after the prepare "
              << largest << " on a peak of " << peak << std::endl;
    ASSERT_GT (peak, 0.001f) << "the claves are not heard";
    EXPECT_EQ (largest, 0.0f) << "the project restored before the prepare sounds otherwise";
}
} // namespace RestoredBeforeThePrepare
