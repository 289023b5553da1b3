// A setting of the master bus or of a bus effect changed while nothing sounds (a project restored
// after the host's prepare, automation between hits) holds from the next note's first sample: the
// note is, to the sample, the note of an instance that had the setting all along, wherever the
// change falls in the silence. Nobody hears a glide through silence; a first hit that glides from
// the old setting is unlike every hit after it. A change made while sound runs still glides, and
// a prepare counts as a silence.

#include "engine/DrumMachineCore.h"

#include "core/BasePlugin.h"
#include "support/EngineRender.h"
#include "support/SignalChecks.h"
#include "support/TestVoices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

// A namespace of its own: the folder's tests compile together in batches.
namespace SettingsInSilence
{
using TestSupport::EngineRender;
using TestSupport::EngineResult;

constexpr double rate = 48000.0;
/** The rate a rig passes through so that a prepare is like a host's first one, which takes every
    setting as it stands. */
constexpr double passingRate = 44100.0;
constexpr int blockSize = 256;
/** The instrument whose notes the settings shape, and one heard on its own output only: its
    notes run the buses and the master bus while nothing reaches them. */
constexpr int bd = 0, witness = 1;
constexpr int routeRow = 166, busSlotRow = 167, sendRouteRow = 171;
constexpr int routeBus2 = 0, routeBus1 = 1, routeMaster = 2;

/** A value handed to the core as the parameter's own type takes it. */
struct Setting
{
    enum Kind
    {
        plain,
        state,
        integer
    };
    int parameter;
    float value;
    Kind kind = plain;
};

void apply (EngineRender& engine, const Setting& s)
{
    switch (s.kind)
    {
        case Setting::plain: engine.setValue (s.parameter, s.value); break;
        case Setting::state: engine.setBool (s.parameter, s.value != 0.0f); break;
        case Setting::integer: engine.setInt (s.parameter, (int) s.value); break;
    }
}

struct SettingCase
{
    const char* name;
    /** The bass drum's Route; it enters its bus at slot 1, so every effect of the bus is in its path. */
    int route;
    /** What puts the setting in the path (switches, and settings it is heard with). */
    std::vector<Setting> context;
    /** The setting, as every rig starts, and as the changed one takes it. */
    Setting from;
    float to;
    /** Samples after the note that the setting shapes (the echoes of a delay, a tail). */
    int heardFor;
    /** Whether a change while the note sounds ends in the sound of the new setting: a Bit
        Crusher's sample instants and a delay's read position keep what the glide did to them. */
    bool glideEndsOnTheNewSound;
};

constexpr float on = 1.0f;
constexpr int multibandActive = 114, band1Enable = 116, band1Threshold = 119, band1MakeUp = 122, crossover1 = 123;
constexpr int limiterActive = 139, limiterThreshold = 140;
constexpr int distortionActive = 184, distortionDynamicsAmount = 186, distortionPreamp = 190;
constexpr int eq1Active = 196, eq1LowGain = 198;
constexpr int delayActive = 226, delayTime = 232, delayRateSync = 233, delayMix = 235;
constexpr float delayFree = 3.0f;
constexpr int reverbActive = 236, reverbPreDelay = 237, reverbLateColour = 245, reverbMix = 248;
constexpr int chorusActive = 249, chorusStereo = 255, chorusGain = 258;
constexpr int bitCrusherActive = 260, bitCrusherFrequency = 265, bitCrusherMix = 269;
constexpr int dynamics1Active = 270, dynamics1Threshold = 273, dynamics1MakeUp = 280, dynamics1Mix = 281;
constexpr int filterActive = 310, filterCutoff = 312, filterModulationAmount = 315, filterLfoRate = 322, filterStereoSpread = 326;

const std::vector<SettingCase>& settingCases()
{
    static const std::vector<SettingCase> cases {
        { "Master band 1 make-up", routeMaster, { { multibandActive, on, Setting::state }, { band1Enable, on, Setting::state } },
          { band1MakeUp, 0.0f }, -24.0f, 2048, true },
        { "Master crossover 1", routeMaster,
          { { multibandActive, on, Setting::state }, { band1Enable, on, Setting::state }, { band1MakeUp, -24.0f } },
          { crossover1, 1000.0f }, 60.0f, 2048, true },
        { "Master band 1 threshold", routeMaster, { { multibandActive, on, Setting::state }, { band1Enable, on, Setting::state } },
          { band1Threshold, -12.0f }, -40.0f, 2048, true },
        { "Master limiter threshold", routeMaster, { { limiterActive, on, Setting::state } }, { limiterThreshold, -12.0f }, -30.0f, 2048, true },
        { "EQ 1 low gain", routeBus1, { { eq1Active, on, Setting::state } }, { eq1LowGain, 0.0f }, 12.0f, 2048, true },
        { "Distortion preamp", routeBus1, { { distortionActive, on, Setting::state } }, { distortionPreamp, 0.0f }, 24.0f, 2048, true },
        { "Distortion dynamics", routeBus1, { { distortionActive, on, Setting::state } }, { distortionDynamicsAmount, 0.0f }, 100.0f, 2048, true },
        { "Delay mix", routeBus1, { { delayActive, on, Setting::state }, { delayRateSync, delayFree, Setting::integer } }, { delayMix, 50.0f },
          100.0f, 8000, true },
        { "Delay time", routeBus1,
          { { delayActive, on, Setting::state }, { delayRateSync, delayFree, Setting::integer }, { delayMix, 100.0f } },
          { delayTime, 100.0f, Setting::integer }, 40.0f, 8000, false },
        { "Reverb mix", routeBus1, { { reverbActive, on, Setting::state }, { reverbPreDelay, 0.0f } }, { reverbMix, 50.0f }, 100.0f, 4096, true },
        { "Reverb late colour", routeBus1, { { reverbActive, on, Setting::state }, { reverbPreDelay, 0.0f }, { reverbMix, 100.0f } },
          { reverbLateColour, 22000.0f }, 500.0f, 4096, true },
        { "Chorus gain", routeBus2, { { chorusActive, on, Setting::state } }, { chorusGain, 0.0f }, -320.0f, 2048, true },
        { "Chorus stereo spatial", routeBus2, { { chorusActive, on, Setting::state } }, { chorusStereo, 50.0f }, 100.0f, 2048, true },
        { "Bit Crusher frequency", routeBus2, { { bitCrusherActive, on, Setting::state } }, { bitCrusherFrequency, 1.0f }, 0.6f, 2048, false },
        { "Bit Crusher mix", routeBus2, { { bitCrusherActive, on, Setting::state }, { bitCrusherFrequency, 0.6f } }, { bitCrusherMix, 100.0f },
          0.0f, 2048, true },
        { "Dynamics 1 threshold", routeBus2, { { dynamics1Active, on, Setting::state } }, { dynamics1Threshold, -12.0f }, -40.0f, 2048, true },
        { "Dynamics 1 make-up", routeBus2, { { dynamics1Active, on, Setting::state } }, { dynamics1MakeUp, 0.0f }, -12.0f, 2048, true },
        { "Dynamics 1 mix", routeBus2, { { dynamics1Active, on, Setting::state }, { dynamics1Threshold, -40.0f } }, { dynamics1Mix, 100.0f },
          0.0f, 2048, true },
        { "Filter cut-off", routeBus2, { { filterActive, on, Setting::state } }, { filterCutoff, 2000.0f }, 200.0f, 2048, true },
        { "Filter LFO stereo spread", routeBus2,
          { { filterActive, on, Setting::state }, { filterModulationAmount, 100.0f }, { filterLfoRate, 0.01f } },
          { filterStereoSpread, 0.0f }, 180.0f, 2048, true },
    };
    return cases;
}

/** A struck chord of numSamples: 90 Hz, 700 Hz and 5 kHz decaying over them, then two blocks of
    silence the voice still plays: the engine passes on nothing of the block in which a voice
    stops sounding, so here that block is silent. */
std::vector<double> hit (int numSamples, double decay = 4.0)
{
    std::vector<double> x ((size_t) (numSamples + 2 * blockSize), 0.0);
    for (int i = 0; i < numSamples; ++i)
    {
        const double t = i / rate;
        const double chord = 0.4 * std::sin (2.0 * TestSupport::pi * 90.0 * t) + 0.3 * std::sin (2.0 * TestSupport::pi * 700.0 * t)
                             + 0.1 * std::sin (2.0 * TestSupport::pi * 5000.0 * t);
        x[(size_t) i] = std::exp (-decay * i / numSamples) * chord;
    }
    return x;
}

/** The setting at `value`, then the host prepares as it does first, taking every setting as it
    stands. */
void startOver (EngineRender& engine, const SettingCase& c, float value)
{
    apply (engine, { c.from.parameter, value, c.from.kind });
    engine.plugin().prepareFromHost (passingRate, blockSize);
    engine.plugin().prepareFromHost (rate, blockSize);
}

/** The bass drum on the case's route (its send into the same bus, where the -320 dB send lets
    nothing audible through), the witness on its own output only, the case's context, and the
    setting at `value`, all before the host's first prepare. */
std::unique_ptr<EngineRender> rig (const SettingCase& c, float value, int hitLength, double decay = 4.0)
{
    const auto voices = EngineRender::testVoices ([hitLength, decay] (const SampleRateConstants& constants, int) {
        return std::make_unique<TestSupport::BufferVoice> (constants, hit (hitLength, decay));
    });
    return std::make_unique<EngineRender> (rate, blockSize, voices, [&c, value] (EngineRender& engine) {
        engine.setStripInt (bd, routeRow, c.route);
        engine.setStripInt (bd, busSlotRow, 1);
        engine.setStripInt (bd, sendRouteRow, c.route == routeBus2 ? routeBus2 : routeBus1);
        engine.setRoutingEnabled (OutputMixer::firstInstrumentSource + witness, false);
        for (const auto& s : c.context)
            apply (engine, s);
        apply (engine, { c.from.parameter, value, c.from.kind });
    });
}

void setTo (EngineRender& engine, const SettingCase& c)
{
    apply (engine, { c.from.parameter, c.to, c.from.kind });
}

/** The largest difference between two renders over the master's and both buses' outputs, and
    where it first exceeds tolerance (-1 if nowhere). */
struct Difference
{
    double largest = 0.0;
    int first = -1;
};

Difference differenceOf (const EngineResult& heard, const EngineResult& expected, int from, int to, double tolerance = 0.0)
{
    Difference d;
    for (const int source : { OutputMixer::masterSource, OutputMixer::bus1Source, OutputMixer::bus2Source })
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& a = heard.source (source, channel);
            const auto& b = expected.source (source, channel);
            for (int i = from; i < to; ++i)
            {
                const double e = std::abs (a[(size_t) i] - b[(size_t) i]);
                d.largest = std::max (d.largest, e);
                if (e > tolerance && (d.first < 0 || i < d.first))
                    d.first = i;
            }
        }
    return d;
}

double masterPeak (const EngineResult& r, int from, int to)
{
    double p = 0.0;
    for (int channel = 0; channel < 2; ++channel)
        p = std::max (p, TestSupport::peak (r.source (OutputMixer::masterSource, channel).data() + from, to - from));
    return p;
}

/** Where a change falls, and where the next note follows it. */
struct Moment
{
    const char* name;
    /** The change follows a note that ran the buses and died away; else it follows the prepare. */
    bool afterANote;
    int noteAt;
};

/** Each row runs on a fresh pair of rigs, the gap first: a note before it would leave what the
    lines and filters hold of it (they stop with the buses), and the witness, running the buses
    on the two rigs' different settings, would make the pair differ by that much. A restore
    follows any note: nothing runs between the prepare and the next note, which then meets the
    same settings in both rigs. */
const Moment moments[][2] = {
    { { "set in a gap, note in the next chunk", true, 0 }, { "restored after prepare, note in the next chunk", false, 0 } },
    { { "set in a gap, note inside the next block", true, 100 }, { "restored after prepare, note inside the next block", false, 100 } },
    { { "set in a gap, note after silent blocks", true, 5 * blockSize + 3 },
      { "restored after prepare, note after silent blocks", false, 3 * blockSize + 17 } },
};

TEST (DrumMachineCoreSettingsInSilence, ASettingChangedWhileNothingSoundsHoldsFromTheNextNotesFirstSample)
{
    constexpr int hitLength = 2400;
    constexpr int fiveMs = 240;
    // Every setting is taken in the chunk right after the change; where the change falls further
    // from the note is the engine's matter, the same for every setting: a setting of the master,
    // one of Bus 1 and one of Bus 2 show it.
    const std::vector<std::string> everyMoment { "Master band 1 make-up", "EQ 1 low gain", "Chorus gain" };
    for (const auto& c : settingCases())
        for (const auto& pair : moments)
        {
            if (&pair != &moments[0] && std::find (everyMoment.begin(), everyMoment.end(), c.name) == everyMoment.end())
                continue;
            // One rig takes the setting at the moment, the other has had it from the host's first
            // prepare; both play the same notes.
            const auto changed = rig (c, c.from.value, hitLength);
            const auto allAlong = rig (c, c.to, hitLength);
            for (const auto& m : pair)
            {
                SCOPED_TRACE (std::string (c.name) + ", " + m.name);
                if (&m != &pair[0])
                {
                    startOver (*changed, c, c.from.value);
                    startOver (*allAlong, c, c.to);
                }
                if (m.afterANote)
                {
                    for (auto* engine : { changed.get(), allAlong.get() })
                    {
                        engine->noteAt (0, witness, 1.0);
                        const auto heard = engine->render (hitLength + 4 * blockSize);
                        ASSERT_FALSE (engine->core().getInstrumentSlot (witness)->sounding);
                        ASSERT_GT (TestSupport::peak (heard.source (OutputMixer::firstInstrumentSource + witness, 0)), 0.1) << "the witness sounds";
                        ASSERT_FALSE (engine->core().getInstrumentSlot (witness)->strip.routeEnabled.load()) << "the witness reaches the buses";
                    }
                }
                setTo (*changed, c);

                const int length = m.noteAt + hitLength + c.heardFor;
                changed->noteAt (m.noteAt, bd, 1.0);
                allAlong->noteAt (m.noteAt, bd, 1.0);
                const auto heard = changed->render (length);
                const auto expected = allAlong->render (length);
                ASSERT_GT (masterPeak (expected, 0, length), 1.0e-3) << "the note reaches the master";

                const auto d = differenceOf (heard, expected, 0, length);
                const double firstFive = masterPeak (heard, m.noteAt, m.noteAt + fiveMs);
                const double expectedFive = masterPeak (expected, m.noteAt, m.noteAt + fiveMs);
                EXPECT_EQ (d.first, -1) << "largest difference " << d.largest << "; the note's first 5 ms peak at " << firstFive << " instead of "
                                        << expectedFive;
                if (m.noteAt == 0)
                    std::cout << "[ first note ] " << c.name << ", " << m.name << ": first 5 ms peak " << firstFive << ", had all along "
                              << expectedFive << ", largest difference " << d.largest << std::endl;
            }
        }
}

TEST (DrumMachineCoreSettingsInSilence, AChangeMadeWhileANoteSoundsStillGlides)
{
    // A long, slowly fading note; the change comes four blocks in. The note leaves the old sound,
    // but where the old and the new setting first sound different it has not jumped to the new
    // sound (the glide has only begun); for settings whose glide leaves nothing behind, the note
    // ends as the new setting makes it.
    constexpr int hitLength = 24000;
    constexpr int before = 4 * blockSize;
    constexpr int window = 256;
    // A setting of each kind of glide: the master's own smoothed values, the limiter's, a smoothed
    // value that coefficients follow, a delay line's length and an oscillator's stereo offset.
    const std::vector<std::string> shown { "Master band 1 make-up", "Master limiter threshold", "EQ 1 low gain", "Delay time",
                                           "Filter LFO stereo spread" };
    for (const auto& c : settingCases())
    {
        if (std::find (shown.begin(), shown.end(), c.name) == shown.end())
            continue;
        SCOPED_TRACE (c.name);
        const auto changed = rig (c, c.from.value, hitLength, 1.0);
        const auto allAlong = rig (c, c.to, hitLength, 1.0);
        const auto unchanged = rig (c, c.from.value, hitLength, 1.0);
        for (auto* engine : { changed.get(), allAlong.get(), unchanged.get() })
        {
            engine->noteAt (0, bd, 1.0);
            engine->render (before);
        }
        setTo (*changed, c);
        const int length = hitLength - before;
        const auto heard = changed->render (length);
        const auto expected = allAlong->render (length);
        const auto old = unchanged->render (length);

        const int apart = differenceOf (old, expected, 0, length, 1.0e-6 * masterPeak (expected, 0, length)).first;
        ASSERT_GE (apart, 0) << "the old and the new setting sound alike";
        ASSERT_LE (apart, length - window);
        const double oldToNew = differenceOf (old, expected, apart, apart + window).largest;
        const double early = differenceOf (heard, expected, apart, apart + window).largest;
        const double fromOld = differenceOf (heard, old, 0, length).largest;
        const double late = differenceOf (heard, expected, length - window, length).largest;
        const double lateScale = differenceOf (old, expected, length - window, length).largest;
        std::cout << "[ glide ] " << c.name << ": from sample " << apart << " after the change " << early / oldToNew
                  << " of the way from the new sound, at the end " << late / lateScale << std::endl;
        EXPECT_GT (fromOld, 0.0) << "the change is not heard";
        EXPECT_GT (early, 0.5 * oldToNew) << "the note jumps to the new setting";
        if (c.glideEndsOnTheNewSound)
        {
            EXPECT_LT (late, 1.0e-3 * lateScale) << "the glide ends elsewhere";
        }
    }
}

TEST (DrumMachineCoreSettingsInSilence, APrepareWhileANoteRingsCountsAsASilence)
{
    // The host prepares again while a note still rings, sets a level before the next block, and
    // the next note follows at once: that note plays at the new level, as after any prepare.
    struct LevelCase
    {
        const char* name;
        int route;
        int parameter;
    };
    constexpr int masterVolume = 144, bus1Level = 181;
    const LevelCase cases[] = { { "Master Output Volume", routeMaster, masterVolume }, { "Bus 1 Level", routeBus1, bus1Level } };
    constexpr int hitLength = 12000;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const SettingCase routing { c.name, c.route, {}, { c.parameter, 0.0f }, 0.0f, 0, true };
        const auto engine = rig (routing, 0.0f, hitLength, 1.0);
        engine->noteAt (0, bd, 1.0);
        const auto first = engine->render (4 * blockSize);
        ASSERT_GT (masterPeak (first, 0, 4 * blockSize), 0.1);
        ASSERT_TRUE (engine->core().getInstrumentSlot (bd)->sounding) << "the note still rings";

        // A block-size change, which the product passes on to its core (a prepare with the same
        // values never reaches it).
        engine->plugin().prepareFromHost (rate, 2 * blockSize);
        engine->setNormalised (c.parameter, 0.0f);
        engine->noteAt (0, bd, 1.0);
        const auto next = engine->render (hitLength);
        const double heard = masterPeak (next, 0, hitLength);
        std::cout << "[ re-prepare ] " << c.name << " to its minimum: the next note's peak " << heard << std::endl;
        EXPECT_EQ (heard, 0.0) << "the level at its minimum lets the note through";
    }
}
} // namespace SettingsInSilence
