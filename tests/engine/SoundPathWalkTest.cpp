// Every parameter of the sound path, taken from the parameter manager, moved well away from where
// it stands while its stage hears nothing: the next note through that stage is, to the sample, the
// note of an instance that had the setting from the start. Nobody hears a glide through silence, so
// a stage that stood still (a sleeping strip, a gated effect, an effect switched off, the buses,
// a voice between notes) takes its targets when sound reaches it again; a first hit unlike every
// later one is the fault this walk looks for.
//
// The walk reads the parameters from the manager, so a setting added later is walked without
// editing this file; what it leaves out is named below with the reason.

#include "engine/DrumMachineCore.h"

#include "core/BasePlugin.h"
#include "engine/Bus.h"
#include "engine/DrumMachineParameterManager.h"
#include "engine/OutputMixer.h"
#include "engine/TamborelCore.h"
#include "parameters/BoolParameter.h"
#include "parameters/Parameter.h"
#include "parameters/StateParameter.h"
#include "support/EngineRender.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// A namespace of its own: the folder's tests compile together in batches.
namespace SoundPathWalk
{
using TestSupport::EngineRender;
using TestSupport::EngineResult;

constexpr double rate = 48000.0;
/** The rate a rig passes through to be prepared again the way a host does it (a rate change the
    product passes on to its core). */
constexpr double passingRate = 44100.0;
constexpr int blockSize = 256;
constexpr int noteLength = 4096;
constexpr int oneSecond = 48000;
/** The other sound that keeps the rest of the engine running while the stage hears nothing. */
constexpr int witnessEvery = 1024;
constexpr int preRoll = 2048;

constexpr int numInstruments = DrumMachineCore::numInstruments;
constexpr int firstStripRow = 145, lastStripRow = 176;
constexpr int stripRouteRow = 166, stripBusSlotRow = 167;
constexpr int routeBus2 = 0, routeBus1 = 1;
constexpr int sceneKind = 0;

/** What a parameter shapes: the stage whose silence the walk makes use of. */
struct Stage
{
    enum Kind
    {
        voice,
        strip,
        trigger,
        bus,
        effect,
        master,
        routing
    };
    Kind kind = voice;
    /** The instrument whose notes go through the stage. */
    int instrument = 0;
    /** The bus (0, 1), the effect's FX id, or the trigger (0..2) the stage is. */
    int which = -1;
};

const char* kindName (Stage::Kind kind)
{
    switch (kind)
    {
        case Stage::voice: return "voices";
        case Stage::strip: return "strips";
        case Stage::trigger: return "triggers";
        case Stage::bus: return "buses";
        case Stage::effect: return "effects";
        case Stage::master: return "master bus";
        case Stage::routing: return "output routing";
    }
    return "?";
}

/** A parameter the walk leaves out, and why. */
struct LeftOut
{
    std::function<bool (const juce::String& group, int index)> matches;
    const char* reason;
};

const std::vector<LeftOut>& leftOut()
{
    static const std::vector<LeftOut> list {
        { [] (const juce::String& group, int) { return group == "Randomizer"; },
          "a randomizer amount: how far the pattern randomizer moves steps, not a sound" },
        { [] (const juce::String& group, int) { return group == "Global" || group == "Editor" || group == "Pattern Control"
                                                       || group == "Strip View" || group == "Drum Map View"; },
          "preset names, the sequencer, the editor's views and commands: they shape no sound" },
        { [] (const juce::String& group, int index) { return group == "General Settings" && index != 332; },
          "MIDI out and the sequencer's track order: they shape no sound" },
        { [] (const juce::String& group, int) { return group == "FX Chain"; },
          "a channel-strip template row: the editor's view of the selected instrument, whose own copy (walked) "
          "carries the sound" },
        { [] (const juce::String&, int index) { return index >= 600 && index < 1000; },
          "an instrument's preset name: it shapes no sound" },
        { [] (const juce::String&, int index) { return index >= 100000; },
          "the framework's own settings (preset names, host slots): they shape no sound" },
    };
    return list;
}

/** A moment at which a parameter's next note may differ from its twin's, and why: what differs is
    a memory the design keeps, not a glide that stood still. */
struct KeptDifference
{
    const char* nameEnd;
    const char* moment;
    const char* reason;
};

const KeptDifference keptDifferences[] = {
    { "BP Frequency", "set while other sound runs",
      "a metallic voice's band-pass filters the free-running bank: the stretch before the change it hears with the "
      "setting of that time, as the bank catching up gives it (a filter's memory, not a glide)" },
};

const KeptDifference* keptDifference (const juce::String& name, const char* moment)
{
    for (const auto& k : keptDifferences)
        if (name.endsWith (k.nameEnd) && juce::String (moment) == k.moment)
            return &k;
    return nullptr;
}

/** The Bus' FX ids by their group names. */
int fxIdOfGroup (const juce::String& group)
{
    for (int fx = 0; fx < BusEffects::numFx; ++fx)
        if (Bus::fxName (fx) == group)
            return fx;
    return -1;
}

/** Where the parameter belongs; false when the walk leaves it out (with the reason). */
bool stageOf (const ParameterManager& manager, int index, Stage& stage, std::string& reason)
{
    const int groupPosition = manager.findGroupIndex (index);
    const juce::String group = groupPosition >= 0 ? manager.getGroup (groupPosition).name : juce::String();
    for (const auto& l : leftOut())
        if (l.matches (group, index))
        {
            reason = l.reason;
            return false;
        }

    if (index >= 1000 && index < 1000 * (numInstruments + 1))
    {
        stage = { Stage::strip, index / 1000 - 1, -1 };
        return true;
    }
    if (index >= 500 && index < 600)
    {
        stage = { Stage::routing, 0, -1 };
        return true;
    }
    // The instruments' own groups come first, in instrument order; "Misc" holds the chokes, heard
    // on the hats.
    if (groupPosition >= 0 && groupPosition < numInstruments)
    {
        stage = { Stage::voice, groupPosition, -1 };
        return true;
    }
    if (group == "Misc")
    {
        stage = { Stage::voice, 11, -1 };
        return true;
    }
    if (group.startsWith ("Trigger "))
    {
        stage = { Stage::trigger, 0, group.getTrailingIntValue() - 1 };
        return true;
    }
    if (group == "Master Bus" || group == "General Settings")
    {
        stage = { Stage::master, 0, -1 };
        return true;
    }
    if (group == "Bus 1" || group == "Bus 2")
    {
        stage = { Stage::bus, 0, group.getTrailingIntValue() - 1 };
        return true;
    }
    if (const int fx = fxIdOfGroup (group); fx >= 0)
    {
        stage = { Stage::effect, 0, fx };
        return true;
    }
    reason = "belongs to no stage the walk knows (group '" + group.toStdString() + "'): give it one";
    return false;
}

/** The stage in the path of its instrument's notes: its switches on, the instrument routed
    through it, and settings under which its parameters are heard. */
void putInPath (EngineRender& engine, const Stage& stage)
{
    const int t = stage.instrument;
    // The snare's and the toms' snares read the free-running noise: off, their notes are the same
    // whenever they fall, so that a first note can be compared with a later one.
    for (const auto& [instrument, snappy] : { std::pair<int, int> { 2, 14 }, { 8, 39 }, { 9, 44 }, { 10, 49 } })
        if (t == instrument && (stage.kind == Stage::voice || stage.kind == Stage::strip))
            engine.setNormalised (snappy, 0.0f);
    switch (stage.kind)
    {
        case Stage::voice:
        case Stage::routing:
            break;
        case Stage::strip:
            for (const int row : { 145, 146, 149, 151, 155, 159 })
                engine.setStripBool (t, row, true);
            engine.setStripValue (t, 154, 9.0f);
            engine.setStripValue (t, 158, -9.0f);
            engine.setStripValue (t, 176, -12.0f);
            break;
        case Stage::trigger:
            engine.setBool (96 + 6 * stage.which, true);
            break;
        case Stage::master:
            for (const int on : { 114, 116, 124, 132, 139 })
                engine.setBool (on, true);
            break;
        case Stage::bus:
            engine.setStripInt (t, stripRouteRow, stage.which == 0 ? routeBus1 : routeBus2);
            engine.setStripInt (t, stripBusSlotRow, 1);
            break;
        case Stage::effect:
        {
            // Each effect sits in its bus by the factory order: Bus 1 holds FX 0-4, Bus 2 FX 5-9.
            const int fx = stage.which;
            engine.setStripInt (t, stripRouteRow, fx <= BusEffects::reverbFx ? routeBus1 : routeBus2);
            engine.setStripInt (t, stripBusSlotRow, 1);
            const int groupStart = [&engine, fx] {
                auto& manager = engine.manager();
                for (int g = 0; g < manager.getNumGroups(); ++g)
                    if (manager.getGroup (g).name == Bus::fxName (fx))
                        return manager.getGroup (g).range.getStart();
                return -1;
            }();
            ASSERT_GE (groupStart, 0);
            engine.setBool (groupStart, true); // "... Active" opens each effect's group
            if (fx == BusEffects::delayFx)
                engine.setInt (233, 3); // free-running, so that the time is heard
            if (fx == BusEffects::filterFx)
                engine.setValue (315, 60.0f); // the modulation heard
            if (fx == BusEffects::reverbFx)
            {
                // Each line's random walk takes its speed from the length the last prepare found, as
                // the reverb is made; with the wander at rest, a size set later is heard as set.
                engine.setValue (241, 0.0f);
                engine.setValue (246, 0.0f);
            }
            break;
        }
    }
}

/** The parameter well away from where it stands, as a normalised value. */
float movedAway (const Parameter& p)
{
    const float n = p.getNormalisedValue();
    if (dynamic_cast<const BoolParameter*> (&p) != nullptr || dynamic_cast<const StateParameter*> (&p) != nullptr)
        return n < 0.5f ? 1.0f : 0.0f;
    return n <= 0.5f ? 0.9f : 0.1f;
}

std::unique_ptr<EngineRender> rig (const Stage& stage, int index = -1, float normalised = 0.0f)
{
    const auto productCore = [] (BasePlugin& plugin, ParameterManager& manager) -> std::unique_ptr<DrumMachineCore> {
        return std::make_unique<TamborelCore> (plugin, manager);
    };
    return std::make_unique<EngineRender> (rate, blockSize, productCore, [&stage, index, normalised] (EngineRender& engine) {
        putInPath (engine, stage);
        if (index >= 0)
            engine.setNormalised (index, normalised);
    });
}

/** The witness: an instrument heard on its own output only, struck over and over, so the buses and
    the master run while nothing reaches them. */
int witnessFor (const Stage& stage) { return stage.instrument == 16 ? 13 : 16; }

void keepWitnessRunning (EngineRender& engine, const Stage& stage)
{
    engine.setRoutingEnabled (OutputMixer::firstInstrumentSource + witnessFor (stage), false);
}

void strikeWitness (EngineRender& engine, const Stage& stage, int numSamples)
{
    for (int at = 0; at < numSamples; at += witnessEvery)
        engine.noteAt (at, witnessFor (stage), 1.0);
}

/** How much of the next note is compared: past every glide's audible part, and for the Delay and
    the Reverb past their longest echo or pre-delay at the settings walked. */
int noteLengthFor (const Stage& stage)
{
    const bool echoes = stage.kind == Stage::effect && (stage.which == BusEffects::delayFx || stage.which == BusEffects::reverbFx);
    return echoes ? oneSecond : noteLength;
}

EngineResult playNote (EngineRender& engine, const Stage& stage, bool withWitness = false)
{
    engine.noteAt (0, stage.instrument, 1.0);
    if (withWitness)
        strikeWitness (engine, stage, noteLengthFor (stage));
    return engine.render (noteLengthFor (stage));
}

/** The renders compared: the master, both buses and the played instrument's own output. */
struct Difference
{
    double largest = 0.0;
    int first = -1;
};

Difference differenceOf (const EngineResult& heard, const EngineResult& expected, const Stage& stage)
{
    Difference d;
    for (const int source : { (int) OutputMixer::masterSource, (int) OutputMixer::bus1Source, (int) OutputMixer::bus2Source,
                              OutputMixer::firstInstrumentSource + stage.instrument })
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& a = heard.source (source, channel);
            const auto& b = expected.source (source, channel);
            for (size_t i = 0; i < a.size(); ++i)
            {
                const double e = std::abs (a[i] - b[i]);
                if (! (e <= 0.0))
                {
                    d.largest = std::max (d.largest, std::isfinite (e) ? e : 1.0e9);
                    if (d.first < 0 || (int) i < d.first)
                        d.first = (int) i;
                }
            }
        }
    return d;
}

double peakOf (const EngineResult& r, const Stage& stage)
{
    double p = 0.0;
    for (const int source : { (int) OutputMixer::masterSource, OutputMixer::firstInstrumentSource + stage.instrument })
        for (int channel = 0; channel < 2; ++channel)
            for (const double x : r.source (source, channel))
                p = std::max (p, std::abs (x));
    return p;
}

/** The host prepares again (a rate change and back, which the product passes on to its core). */
void prepareAgain (EngineRender& engine)
{
    engine.plugin().prepareFromHost (passingRate, blockSize);
    engine.plugin().prepareFromHost (rate, blockSize);
}

struct CaseResult
{
    const char* name;
    Difference difference;
};

/** What the walk keeps of a stage's scene: where it leaves each parameter, and its note. */
struct Scene
{
    std::unique_ptr<EngineRender> engine;
    EngineResult note;
};

/** The four moments for one parameter; each compares the next note with the note of an instance
    that had the setting from the start. (d) is left out (timeInvariant false) where the note
    draws on a source that runs on whether or not anything sounds (the noise, the metallic bank,
    an LFO): a note a second later then hears another stretch of it, as it should. */
std::vector<CaseResult> walkOne (const Stage& stage, const Scene& scene, int index, float to, bool& changesTheNote, bool& timeInvariant)
{
    std::vector<CaseResult> results;

    // Had from the start: a fresh instance's first note.
    const auto fresh = rig (stage, index, to);
    const auto expected = playNote (*fresh, stage);
    changesTheNote = differenceOf (scene.note, expected, stage).first >= 0;

    // (a) Restored with the project after the host's first prepare, as a scene load restores it.
    {
        const auto restored = rig (stage);
        {
            const CoreLock::Scoped lock (restored->plugin().getCoreLock(), CoreLock::messageSide);
            restored->core().beginPresetLoad (sceneKind);
        }
        restored->setNormalised (index, to);
        {
            const CoreLock::Scoped lock (restored->plugin().getCoreLock(), CoreLock::messageSide);
            restored->core().endPresetLoad (sceneKind);
        }
        results.push_back ({ "restored after prepare", differenceOf (playNote (*restored, stage), expected, stage) });
    }

    // (b) Set right before the note while the stage hears nothing and other sound keeps the rest
    // of the engine running.
    {
        const auto changed = rig (stage);
        const auto allAlong = rig (stage, index, to);
        for (auto* engine : { changed.get(), allAlong.get() })
        {
            keepWitnessRunning (*engine, stage);
            strikeWitness (*engine, stage, preRoll);
            engine->render (preRoll);
        }
        changed->setNormalised (index, to);
        const auto heard = playNote (*changed, stage, true);
        const auto had = playNote (*allAlong, stage, true);
        results.push_back ({ "set while other sound runs", differenceOf (heard, had, stage) });
    }

    // (c) Set right after the host prepared again.
    {
        const auto changed = rig (stage);
        const auto allAlong = rig (stage, index, to);
        prepareAgain (*changed);
        prepareAgain (*allAlong);
        changed->setNormalised (index, to);
        results.push_back ({ "set right after a prepare", differenceOf (playNote (*changed, stage), playNote (*allAlong, stage), stage) });
    }

    // (d) A fresh instance's first note against the same note after a second of silence.
    {
        const auto later = rig (stage, index, to);
        later->render (oneSecond);
        const auto afterASecond = playNote (*later, stage);
        const auto evenLater = rig (stage, index, to);
        evenLater->render (2 * oneSecond);
        timeInvariant = differenceOf (afterASecond, playNote (*evenLater, stage), stage).first < 0;
        if (timeInvariant)
            results.push_back ({ "first note against one after a second", differenceOf (expected, afterASecond, stage) });
    }
    return results;
}

/** One part of the walk: the stages of one kind (strips: one instrument's). */
struct Shard
{
    std::string name;
    std::function<bool (const Stage&)> holds;
};

std::vector<Shard> shards()
{
    std::vector<Shard> list;
    for (const auto kind : { Stage::voice, Stage::trigger, Stage::bus, Stage::master, Stage::routing })
        list.push_back ({ juce::String (kindName (kind)).removeCharacters (" ").toStdString(), [kind] (const Stage& s) { return s.kind == kind; } });
    for (int fx = 0; fx < BusEffects::numFx; ++fx)
        list.push_back ({ Bus::fxName (fx).removeCharacters (" ").toStdString(),
                          [fx] (const Stage& s) { return s.kind == Stage::effect && s.which == fx; } });
    for (int t = 0; t < numInstruments; ++t)
        list.push_back ({ "strip" + std::to_string (t), [t] (const Stage& s) { return s.kind == Stage::strip && s.instrument == t; } });
    return list;
}

/** Every parameter index the manager holds, in index order. */
std::vector<int> everyParameter (const ParameterManager& manager)
{
    std::vector<int> indices;
    for (int i = 0; i < manager.getNumParameters(); ++i)
        if (const auto* p = manager.getParameterAt (i))
            indices.push_back (p->getIndex());
    std::sort (indices.begin(), indices.end());
    return indices;
}

class SoundPathWalkTest : public testing::TestWithParam<int>
{
public:
    static void SetUpTestSuite()
    {
        // Every instance's long delay lines would otherwise come fresh from the system and go back
        // to it (page faults each time): kept in the heap, an instance costs a seventh.
        mallopt (M_MMAP_THRESHOLD, 1 << 30);
        mallopt (M_TRIM_THRESHOLD, 1 << 30);
    }
};

/** A key that tells stages apart. */
int stageKey (const Stage& s) { return ((int) s.kind * 100 + s.instrument) * 100 + s.which + 1; }

TEST_P (SoundPathWalkTest, EverySettingMovedWhileItsStageHearsNothingSoundsFromTheNextNotesFirstSample)
{
    const auto shard = shards()[(size_t) GetParam()];
    const auto probe = rig ({});
    auto& manager = probe->manager();

    int walked = 0, heard = 0, failing = 0, notTimeInvariant = 0;
    std::map<int, Scene> scenes;
    std::map<std::string, int> leftOutCount;
    std::ostringstream failures;
    for (const int index : everyParameter (manager))
    {
        Stage stage;
        std::string reason;
        if (! stageOf (manager, index, stage, reason))
        {
            ++leftOutCount[reason];
            continue;
        }
        if (! shard.holds (stage))
            continue;

        // Moved well away from where the stage's scene leaves it.
        auto& scene = scenes[stageKey (stage)];
        if (scene.engine == nullptr)
        {
            scene.engine = rig (stage);
            const auto played = rig (stage);
            scene.note = playNote (*played, stage);
        }
        const float to = movedAway (scene.engine->parameter (index));
        const juce::String name = scene.engine->parameter (index).getName();
        SCOPED_TRACE (name.toStdString() + " (" + std::to_string (index) + ")");

        bool changesTheNote = false, timeInvariant = false;
        const auto results = walkOne (stage, scene, index, to, changesTheNote, timeInvariant);
        ++walked;
        heard += changesTheNote ? 1 : 0;
        notTimeInvariant += timeInvariant ? 0 : 1;
        bool failed = false;
        for (const auto& r : results)
        {
            if (const auto* kept = keptDifference (name, r.name))
            {
                ++leftOutCount[std::string ("(") + r.name + ") " + kept->reason];
                continue;
            }
            EXPECT_EQ (r.difference.first, -1) << r.name << ": largest difference " << r.difference.largest << " from sample "
                                               << r.difference.first;
            if (r.difference.first >= 0)
            {
                failed = true;
                failures << "  " << name << " (" << index << "), " << r.name << ": " << r.difference.largest << " from sample "
                         << r.difference.first << "\n";
            }
        }
        failing += failed ? 1 : 0;
    }

    std::cout << "[ walk ] " << shard.name << ": walked " << walked << " (the move changes the note: " << heard << "; (d) left out, "
              << "the note draws on a source that runs on: " << notTimeInvariant << "), failing " << failing << "\n"
              << failures.str();
    if (GetParam() == 0)
        for (const auto& [reason, count] : leftOutCount)
            std::cout << "[ left out ] " << count << ": " << reason << "\n";
    std::cout << std::flush;
    EXPECT_GT (walked, 0) << "the shard holds no parameter";
    // Nothing the walk cannot place: a new group needs its stage named here.
    for (const auto& [reason, count] : leftOutCount)
        EXPECT_EQ (reason.find ("belongs to no stage"), std::string::npos) << count << " parameters: " << reason;
}

std::string shardName (const testing::TestParamInfo<int>& info) { return shards()[(size_t) info.param].name; }

INSTANTIATE_TEST_SUITE_P (Stages, SoundPathWalkTest, testing::Range (0, (int) shards().size()), shardName);
} // namespace SoundPathWalk
