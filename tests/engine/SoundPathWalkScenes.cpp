// Where each parameter of the sound path acts, the scene that puts that stage in the path of a
// note, and what the walk leaves out, with the reasons.

#include "SoundPathWalk.h"

#include "core/BasePlugin.h"
#include "dsp/blocks/SilenceWatch.h"
#include "engine/Bus.h"
#include "engine/DrumMachineParameterManager.h"
#include "engine/TamborelCore.h"
#include "parameters/BoolParameter.h"
#include "parameters/Parameter.h"
#include "parameters/StateParameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace SoundPathWalk
{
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

namespace
{
const KeptDifference keptDifferences[] = {
    { "BP Frequency", Moment::setWhileOtherSoundRuns,
      "a metallic voice's band-pass filters the free-running bank: the stretch before the change it hears with the "
      "setting of that time, as the bank catching up gives it (a filter's memory, not a glide)" },
    { "BP Frequency", Moment::setLateInTheGap,
      "a metallic voice's band-pass filters the free-running bank through the silence too: the twin whose change "
      "came first heard the bank there with the new setting (a filter's memory, not a glide)" },
    { "Release", Moment::setLateInTheGap,
      "a release: the gain a compressor or a limiter still gives back after the last note recovers at the release "
      "in force, so one changed at the start of the silence is heard in the next note's first milliseconds (the "
      "stage's memory of the last note, not a glide)" },
    { "Snappy", Moment::setLateInTheGap,
      "the snares' noise envelope of the last note runs on under the threshold while the snares are off; turned on "
      "at the start of the silence, they sound it there (the last note's tail, not a glide)" },
};

/** The Bus' FX ids by their group names. */
int fxIdOfGroup (const juce::String& group)
{
    for (int fx = 0; fx < BusEffects::numFx; ++fx)
        if (Bus::fxName (fx) == group)
            return fx;
    return -1;
}
} // namespace

const KeptDifference* keptDifference (const juce::String& name, const char* moment)
{
    for (const auto& k : keptDifferences)
        if (name.endsWith (k.nameEnd) && juce::String (moment) == k.moment)
            return &k;
    return nullptr;
}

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

float movedAway (const Parameter& p)
{
    const float n = p.getNormalisedValue();
    if (dynamic_cast<const BoolParameter*> (&p) != nullptr || dynamic_cast<const StateParameter*> (&p) != nullptr)
        return n < 0.5f ? 1.0f : 0.0f;
    return n <= 0.5f ? 0.9f : 0.1f;
}

std::unique_ptr<EngineRender> rig (const Stage& stage, int index, float normalised)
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

int noteLengthFor (const Stage& stage)
{
    const bool echoes = stage.kind == Stage::effect && (stage.which == BusEffects::delayFx || stage.which == BusEffects::reverbFx);
    return echoes ? oneSecond : noteLength;
}

EngineResult playNote (EngineRender& engine, const Stage& stage, bool withWitness)
{
    engine.noteAt (0, stage.instrument, 1.0);
    if (withWitness)
        strikeWitness (engine, stage, noteLengthFor (stage));
    return engine.render (noteLengthFor (stage));
}

namespace
{
/** The sources differenceOf compares. */
std::vector<int> comparedSources (const Stage& stage)
{
    return { (int) OutputMixer::masterSource, (int) OutputMixer::bus1Source, (int) OutputMixer::bus2Source,
             OutputMixer::firstInstrumentSource + stage.instrument };
}

/** Where the note's sound ends on the compared sources while the witness runs: the last block
    with a sample above the silence threshold, once a second has passed without one (or after
    twelve seconds, past the Delay's ten-second hold). */
int measureSoundEnd (const Stage& stage)
{
    const auto engine = rig (stage);
    keepWitnessRunning (*engine, stage);
    engine->noteAt (0, stage.instrument, 1.0);
    int end = 0;
    for (int at = 0; at < 12 * oneSecond && at < end + oneSecond + witnessEvery; at += witnessEvery)
    {
        strikeWitness (*engine, stage, witnessEvery);
        const auto r = engine->render (witnessEvery);
        for (int from = 0; from < witnessEvery; from += blockSize)
            for (const int source : comparedSources (stage))
                if (SilenceWatch::anySound (r.source (source, 0).data() + from, r.source (source, 1).data() + from, blockSize))
                    end = std::max (end, at + from + blockSize);
    }
    return end;
}
} // namespace

Scene makeScene (const Stage& stage)
{
    Scene scene;
    scene.engine = rig (stage);
    const auto played = rig (stage);
    scene.note = playNote (*played, stage);
    scene.soundEnd = measureSoundEnd (stage);
    return scene;
}

Difference differenceOf (const EngineResult& heard, const EngineResult& expected, const Stage& stage)
{
    Difference d;
    for (const int source : comparedSources (stage))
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

void prepareAgain (EngineRender& engine)
{
    engine.plugin().prepareFromHost (passingRate, blockSize);
    engine.plugin().prepareFromHost (rate, blockSize);
}
} // namespace SoundPathWalk
