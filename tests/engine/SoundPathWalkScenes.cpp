// Where each parameter of the sound path acts, the scene that puts that stage in the path of a
// note, and what the walk leaves out or does not hear, with the reasons.

#include "SoundPathWalk.h"

#include "core/BasePlugin.h"
#include "dsp/blocks/SilenceWatch.h"
#include "engine/Bus.h"
#include "engine/DrumMachineParameterManager.h"
#include "engine/TamborelCore.h"
#include "parameters/BoolParameter.h"
#include "parameters/EnumParameter.h"
#include "parameters/Parameter.h"
#include "parameters/StateParameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

namespace SoundPathWalk
{
namespace
{
constexpr int stripRouteRow = 166, stripBusSlotRow = 167, stripLevelRow = 170, stripSendAmountRow = 176;
constexpr int stripCompressorRow = 159, stripLookAheadRow = 160, stripSpreadRow = 169, stripSendSpreadRow = 174;
constexpr int routeBus2 = 0, routeBus1 = 1;
constexpr int eq1Active = 196, eq1LowGain = 198, chorusActive = 249, dynamics2Active = 290;

const char* const bankThroughFilter =
    "a metallic voice's band-pass filters the free-running bank from the instance's start: restored after it, it "
    "heard the bank before the restore with the setting of that time (a filter's memory, not a glide)";
const char* const wanderSpeed =
    "the Reverb's lines wander at a speed taken from their lengths at the last prepare, as the Reverb is made: "
    "restored after it, they wander at the speed of the lengths the instance had before";
const char* const topBandClick =
    "the master's top band carries the kick's click, its first milliseconds only: a change after them is not heard "
    "in that note";
const char* const triggerFires =
    "a trigger fires when its source's note starts: switched, or given another source, during the note, it is "
    "heard from the next";
const char* const vcaEnvelope = "the VCA envelope's hold, release and depth: set at once, as the envelope is made";
const char* const envelopeStart = "an envelope's trigger instrument: it decides which note starts the envelope, heard from the next";
const char* const offlineQualityTaken =
    "the offline quality reaches Processing Quality at a prepare and at a change to offline rendering, as the "
    "framework's quality switch is made (its listener follows the real-time quality only): an offline render "
    "under way keeps the quality it started with";

const KeptDifference keptDifferences[] = {
    { "BP Frequency", Moment::setWhileOtherSoundRuns,
      "a metallic voice's band-pass filters the free-running bank: the stretch before the change it hears with the "
      "setting of that time, as the bank catching up gives it (a filter's memory, not a glide)" },
    { "BP Frequency", Moment::restoredOnBlockThread, bankThroughFilter },
    { "BP Frequency", Moment::restoredOnMessageThread, bankThroughFilter },
    { "Release", Moment::setLateInTheGap,
      "a release: the gain a compressor or a limiter still gives back after the last note recovers at the release "
      "in force, so one changed at the start of the silence is heard in the next note's first milliseconds (the "
      "stage's memory of the last note, not a glide)" },
    { "Snappy", Moment::setLateInTheGap,
      "the snares' noise envelope of the last note runs on under the threshold while the snares are off; turned on "
      "at the start of the silence, they sound it there (the last note's tail, not a glide)" },
    { "Reverb Early Modulation", Moment::restoredOnBlockThread, wanderSpeed },
    { "Reverb Early Modulation", Moment::restoredOnMessageThread, wanderSpeed },
    { "Reverb Late Modulation", Moment::restoredOnBlockThread, wanderSpeed },
    { "Reverb Late Modulation", Moment::restoredOnMessageThread, wanderSpeed },
    { "Offline Processing Quality", Moment::restoredOnBlockThread, offlineQualityTaken },
    { "Offline Processing Quality", Moment::restoredOnMessageThread, offlineQualityTaken },
    { "Offline Processing Quality", Moment::setWhileOtherSoundRuns, offlineQualityTaken },
    { "Offline Processing Quality", Moment::setAfterPrepare, offlineQualityTaken },
};

/** Moves of walked parameters that the scene's note does not hear, and why. */
const std::pair<const char*, const char*> notHeard[] = {
    { "Comp Hold", "stored in the compressor, which has no hold phase: it shapes no sound" },
};

const char* const gainMotion =
    "how a compressor's or a limiter's gain moves (its ratio, attack and release): set at once, as the compressor "
    "is made; the gain itself still moves at the attack and the release";

/** Continuous settings that take their value at once while sound runs (by the ends of their
    names), and why. */
const std::pair<const char*, const char*> jumpsByDesign[] = {
    { "Slot", "where a source enters its bus: taken at once, as a route is" },
    { "FX Chain Order", "which effect stands in which slot: taken at once, as a route is" },
    { "Chorus Lo Cut Freq", "the Chorus' low and high cuts: one-pole filters tuned at once by their setters, as the Chorus is made" },
    { "Chorus Hi Cut Freq", "the Chorus' low and high cuts: one-pole filters tuned at once by their setters, as the Chorus is made" },
    { "Delay FB Filter Reso", "the Delay's feedback filter resonance: set at once, as the Delay is made (its cut-off glides)" },
    { "Diffusion", "the Reverb's diffusion: its all-pass coefficients set at once, as the Reverb is made" },
    { "Reverb Late Feedback", "the Reverb's late feedback: set at once with the late lines, as the Reverb is made" },
    { "B.Crusher Dithering", "the Bit Crusher's dither amount: set at once, as the Bit Crusher is made" },
    { "B.Crusher Jitter", "the Bit Crusher's jitter amount: set at once, as the Bit Crusher is made" },
    { "Filter Env Hold", "the Filter envelope's hold and release: set at once, as the envelope is made" },
    { "Filter Env Release", "the Filter envelope's hold and release: set at once, as the envelope is made" },
    { "VCA Hold", vcaEnvelope },
    { "VCA Release", vcaEnvelope },
    { "VCA Modulation", vcaEnvelope },
    { "Filter LFO Rate Freq", "the Filter's LFO rate: each oscillator's increment set at once, its phase running on" },
    { "MA Compressor Threshold",
      "not a jump: the maracas' noise sits at the compressor's threshold where the change comes, so the glide's first "
      "step takes the gain reduction away as a jump does (the measure cannot tell them apart there; the other "
      "strips' thresholds glide)" },
};

/** Changes made while the note sounds that the rest of the note does not hear, and why. */
const std::pair<const char*, const char*> notHeardMidNote[] = {
    { "Comp Hold", "stored in the compressor, which has no hold phase: it shapes no sound" },
    { "VCA Attack", "the VCA envelope's attack: it acts when a note starts the envelope" },
    { "VCA Trigger 1", envelopeStart },
    { "VCA Trigger 2", envelopeStart },
    { "VCA Trigger 3", envelopeStart },
    { "Filter Env Trigger 1", envelopeStart },
    { "Filter Env Trigger 2", envelopeStart },
    { "Filter Env Trigger 3", envelopeStart },
    { "Filter Env Attack", "the Filter envelope's attack: it acts when a note starts the envelope" },
    { "Master MB Comp B3 Attack", topBandClick },
    { "Master MB Comp B3 Rel", topBandClick },
    { "Master MB Comp B3 Thresh", topBandClick },
    { "Trigger 1 Active", triggerFires },
    { "Trigger 2 Active", triggerFires },
    { "Trigger 3 Active", triggerFires },
    { "Trigger 1 Source", triggerFires },
    { "Trigger 2 Source", triggerFires },
    { "Trigger 3 Source", triggerFires },
};

/** The Bus' FX ids by their group names. */
int fxIdOfGroup (const juce::String& group)
{
    for (int fx = 0; fx < BusEffects::numFx; ++fx)
        if (Bus::fxName (fx) == group)
            return fx;
    return -1;
}

/** The first index of the group that holds the effect's parameters ("... Active" opens it). */
int groupStartOf (ParameterManager& manager, int fx)
{
    for (int g = 0; g < manager.getNumGroups(); ++g)
        if (manager.getGroup (g).name == Bus::fxName (fx))
            return manager.getGroup (g).range.getStart();
    return -1;
}

/** Trigger slot 1..3 named at the end of a parameter's name ("... Trigger 2"), else 1. */
int triggerSlotOf (const juce::String& name)
{
    const int slot = name.contains ("Trigger ") ? name.getTrailingIntValue() : 1;
    return slot >= 1 && slot <= 3 ? slot : 1;
}

/** The played instrument and the variant for an output routing parameter. */
Stage routingStageOf (int index)
{
    const int instrumentOut = firstOutputRouting + OutputMixer::firstInstrumentSource;
    if (index >= instrumentOut && index < instrumentOut + numInstruments)
        return { Stage::routing, index - instrumentOut, -1 };
    if (index >= firstInstrumentRoutingEnabled && index < firstInstrumentRoutingEnabled + numInstruments)
        return { Stage::routing, index - firstInstrumentRoutingEnabled, -1 };
    if (index == firstOutputRouting + OutputMixer::bus1Source || index == firstOutputRouting + OutputMixer::bus2Source)
        return { Stage::routing, 0, index - firstOutputRouting - OutputMixer::bus1Source, Stage::throughBus };
    if (index == firstRoutingEnabled || index == firstRoutingEnabled + 1)
        return { Stage::routing, 0, index - firstRoutingEnabled, Stage::throughBus };
    const int triggerOut = firstOutputRouting + OutputMixer::firstTriggerSource;
    if (index >= triggerOut && index < triggerOut + 3)
        return { Stage::routing, 0, index - triggerOut, Stage::throughTrigger };
    if (index >= firstRoutingEnabled + 2 && index < firstRoutingEnabled + 5)
        return { Stage::routing, 0, index - firstRoutingEnabled - 2, Stage::throughTrigger };
    return { Stage::routing, 0, -1 }; // "Master Out"
}
} // namespace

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
        { [] (const juce::String& group, int index) { return group == "General Settings" && index != processingQuality; },
          "MIDI out and the sequencer's track order: they shape no sound" },
        { [] (const juce::String&, int index) { return index == processingQuality; },
          "Processing Quality: the plug-in writes the real-time or the offline quality into it at every prepare and "
          "change of processing mode; walked as those two, through the plug-in" },
        { [] (const juce::String& group, int) { return group == "FX Chain"; },
          "a channel-strip template row: the editor's view of the selected instrument, whose own copy (walked) "
          "carries the sound" },
        { [] (const juce::String&, int index) { return index >= 600 && index < 1000; },
          "an instrument's preset name: it shapes no sound" },
        { [] (const juce::String&, int index) { return index >= 100000 && index != realtimeQuality && index != offlineQuality; },
          "the framework's own settings (preset names, host slots): they shape no sound" },
    };
    return list;
}

const KeptDifference* keptDifference (const juce::String& name, const char* moment)
{
    for (const auto& k : keptDifferences)
        if (name.endsWith (k.nameEnd) && juce::String (moment) == k.moment)
            return &k;
    return nullptr;
}

const char* notHeardReason (const juce::String& name)
{
    for (const auto& [nameEnd, reason] : notHeard)
        if (name.endsWith (nameEnd))
            return reason;
    return nullptr;
}

const char* jumpReason (const Parameter& parameter)
{
    if (dynamic_cast<const BoolParameter*> (&parameter) != nullptr || dynamic_cast<const StateParameter*> (&parameter) != nullptr
        || dynamic_cast<const EnumParameter*> (&parameter) != nullptr)
        return "a switch or a choice: it takes its value at once";
    const auto name = parameter.getName();
    const bool compressor = name.contains ("Comp") || name.contains ("Limiter");
    if (compressor && (name.endsWith ("Attack") || name.endsWith ("Release") || name.endsWith ("Rel") || name.endsWith ("Ratio")))
        return gainMotion;
    for (const auto& [nameEnd, reason] : jumpsByDesign)
        if (name.endsWith (nameEnd))
            return reason;
    return nullptr;
}

const char* closedAtLateChangeReason (const Stage&)
{
    // Every stage with a gate or a sleep is found holding it by (e), the Reverb's included (its
    // scene's memory passes before its gate closes).
    return nullptr;
}

const char* glideUnheardBeforeTheEcho (const juce::String& name)
{
    if (name == "Delay Stereo Spread")
        return "the Delay's spread holds one side back by up to half the echo's time: its glide (a few milliseconds) "
               "is over while that side still reads the silence before the echo";
    return nullptr;
}

const char* notHeardMidNoteReason (const Stage&, const juce::String& name)
{
    for (const auto& [nameEnd, reason] : notHeardMidNote)
        if (name.endsWith (nameEnd))
            return reason;
    return nullptr;
}

namespace
{
const char* const sharedNoise = "the note reads the shared noise, which runs on between notes";
const char* const metallicBank =
    "the note filters the metallic oscillator bank, which runs on between notes (a choke is heard on the hat it cuts)";
const char* const snaresOn =
    "the snares read the shared noise, which runs on between notes: the scenes leave them off so that the tone is "
    "compared, and this setting turns them on";

/** The voices' own parameters whose note draws on a source that runs on between notes, each by
    name. */
const std::pair<const char*, const char*> freeRunningVoiceParameters[] = {
    { "CP Tone", sharedNoise },         { "CP Reverb", sharedNoise },        { "MA Tone", sharedNoise },
    { "CH Tone", metallicBank },        { "CH Decay", metallicBank },        { "CH BP Frequency", metallicBank },
    { "OH Tone", metallicBank },        { "OH Decay", metallicBank },        { "OH BP Frequency", metallicBank },
    { "CY Tone", metallicBank },        { "CY Decay", metallicBank },        { "CY BP Frequency", metallicBank },
    { "Hi Hat Choke", metallicBank },   { "SD Snappy", snaresOn },           { "SD Decay", snaresOn },
    { "LT Snappy", snaresOn },          { "MT Snappy", snaresOn },           { "HT Snappy", snaresOn },
};
} // namespace

const char* freeRunningSourceOf (const Stage& stage, const juce::String& name, bool sceneTimeInvariant)
{
    if (stage.kind == Stage::voice)
    {
        for (const auto& [parameterName, reason] : freeRunningVoiceParameters)
            if (name == parameterName)
                return reason;
        return nullptr;
    }
    // A strip's or a route's setting shapes the note the voice gives it: left out where that note
    // itself, unmoved, is not the same a second later, and its voice reads a source named above.
    if (sceneTimeInvariant)
        return nullptr;
    switch (stage.instrument)
    {
        case 4:
        case 15: return "the strip or route shapes a note that reads the shared noise, which runs on between notes";
        case 11:
        case 12:
        case 13: return "the strip or route shapes a note that filters the metallic oscillator bank, which runs on between notes";
        default: return nullptr;
    }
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
    const auto* parameter = manager.getParameter (index);
    const juce::String name = parameter != nullptr ? parameter->getName() : juce::String();

    if (index == realtimeQuality || index == offlineQuality)
    {
        // Heard in the master's soft clip, which runs at the quality the plug-in copies.
        stage = { Stage::master, 0, -1, Stage::plain, true };
        return true;
    }
    if (index >= 1000 && index < 1000 * (numInstruments + 1))
    {
        stage = { Stage::strip, index / 1000 - 1, -1 };
        return true;
    }
    if (index >= firstOutputRouting && index < 600)
    {
        stage = routingStageOf (index);
        return true;
    }
    // The instruments' own groups come first, in instrument order.
    if (groupPosition >= 0 && groupPosition < numInstruments)
    {
        const int t = groupPosition;
        if (name.endsWith (" Mute"))
            stage = { Stage::voice, t, -1, Stage::plain, true };
        else if (name.endsWith (" Solo"))
            // A Solo silences the others: heard on another instrument's note.
            stage = { Stage::voice, t == 0 ? 3 : 0, -1, Stage::plain, true };
        else
            stage = { Stage::voice, t, -1, name == "SD Decay" ? Stage::snaresOn : Stage::plain };
        return true;
    }
    if (group == "Misc")
    {
        // A choke is heard on the instrument it cuts: the open hat, the low conga, the low tom.
        const int choked = name.startsWith ("Hi Hat") ? 12 : (name.startsWith ("Conga") ? 5 : 8);
        stage = { Stage::voice, choked, -1, Stage::choked };
        return true;
    }
    if (group.startsWith ("Trigger "))
    {
        stage = { Stage::trigger, 0, group.getTrailingIntValue() - 1 };
        return true;
    }
    if (group == "Master Bus")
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
        if (fx == BusEffects::delayFx && name == "Delay Rate Duration")
            stage.variant = Stage::delaySynced;
        if ((fx == BusEffects::dynamics1Fx || fx == BusEffects::dynamics2Fx) && name.contains ("VCA"))
            stage.variant = (Stage::Variant) (Stage::vcaSlot1 + triggerSlotOf (name) - 1);
        if ((fx == BusEffects::dynamics1Fx || fx == BusEffects::dynamics2Fx) && name.contains ("S.Chain Input"))
            stage.variant = Stage::sideChain;
        if (fx == BusEffects::filterFx && name.startsWith ("Filter Env"))
            stage.variant = (Stage::Variant) (Stage::envelopeSlot1 + triggerSlotOf (name) - 1);
        if (fx == BusEffects::filterFx && name == "Filter LFO Rate Duration")
            stage.variant = Stage::lfoSynced;
        return true;
    }
    reason = "belongs to no stage the walk knows (group '" + group.toStdString() + "'): give it one";
    return false;
}

int chokerOf (const Stage& stage)
{
    switch (stage.instrument)
    {
        case 12: return 11; // the closed hat cuts the open one
        case 5: return 6; // a conga another
        default: return 9; // a tom another
    }
}

void putInPath (EngineRender& engine, const Stage& stage)
{
    const int t = stage.instrument;
    // The snare's and the toms' snares read the free-running noise: off, their notes are the same
    // whenever they fall, so that a first note can be compared with a later one.
    if (stage.variant != Stage::snaresOn)
        for (const auto& [instrument, snappy] : { std::pair<int, int> { 2, 14 }, { 8, 39 }, { 9, 44 }, { 10, 49 } })
            if (t == instrument || (stage.variant == Stage::choked && chokerOf (stage) == instrument))
                engine.setNormalised (snappy, 0.0f);

    // An EQ with a raised low band at the head of Bus 1: where a source enters the bus is heard.
    const auto raisedEqInBus1 = [&engine] {
        engine.setBool (eq1Active, true);
        engine.setValue (eq1LowGain, 9.0f);
    };
    switch (stage.kind)
    {
        case Stage::voice:
            break;
        case Stage::routing:
            if (stage.variant == Stage::throughBus)
            {
                engine.setStripInt (t, stripRouteRow, stage.which == 0 ? routeBus1 : routeBus2);
                engine.setStripInt (t, stripBusSlotRow, 1);
            }
            if (stage.variant == Stage::throughTrigger)
                engine.setBool (96 + 6 * stage.which, true);
            break;
        case Stage::strip:
            for (const int row : { 145, 146, 149, 151, 155, 159 })
                engine.setStripBool (t, row, true);
            engine.setStripValue (t, 154, 9.0f);
            engine.setStripValue (t, 158, -9.0f);
            engine.setStripValue (t, stripLevelRow, -6.0f); // the send taps before or after it
            engine.setStripValue (t, stripSendAmountRow, -12.0f);
            engine.setStripInt (t, stripRouteRow, routeBus1);
            engine.setStripInt (t, stripBusSlotRow, 1);
            raisedEqInBus1();
            if (stage.echoOnItsWay)
            {
                // (f): both spread lines at their widest, and the compensation ring holding the
                // sound back for the witness's strip, which looks 5 ms ahead.
                engine.setStripValue (t, stripSpreadRow, 5.0f);
                engine.setStripValue (t, stripSendSpreadRow, 5.0f);
                engine.setStripBool (witnessFor (stage), stripCompressorRow, true);
                engine.setStripInt (witnessFor (stage), stripLookAheadRow, 0);
            }
            break;
        case Stage::trigger:
            engine.setBool (96 + 6 * stage.which, true);
            engine.setInt (97 + 6 * stage.which, routeBus1);
            raisedEqInBus1();
            break;
        case Stage::master:
            for (const int on : { 114, 116, 124, 132, 139, 143 })
                engine.setBool (on, true);
            // The upper bands of the kick are quiet: their compressors work from a low threshold.
            engine.setValue (127, -40.0f);
            engine.setValue (135, -40.0f);
            break;
        case Stage::bus:
            engine.setStripInt (t, stripRouteRow, stage.which == 0 ? routeBus1 : routeBus2);
            engine.setStripInt (t, stripBusSlotRow, 1);
            // The chains' effects and Bus 1's send heard: the raised EQ in Bus 1, the Chorus at the
            // head of Bus 2 where the send enters, and a level the send taps before or after.
            raisedEqInBus1();
            engine.setBool (chorusActive, true);
            // Dynamics 2, at the tail of Bus 2, joins Bus 1 when an order moves it there.
            engine.setBool (dynamics2Active, true);
            if (stage.which == 0)
            {
                engine.setValue (179, -6.0f);
                engine.setValue (181, -6.0f);
            }
            break;
        case Stage::effect:
        {
            // Each effect sits in its bus by the factory order: Bus 1 holds FX 0-4, Bus 2 FX 5-9.
            const int fx = stage.which;
            engine.setStripInt (t, stripRouteRow, fx <= BusEffects::reverbFx ? routeBus1 : routeBus2);
            engine.setStripInt (t, stripBusSlotRow, 1);
            const int groupStart = groupStartOf (engine.manager(), fx);
            ASSERT_GE (groupStart, 0);
            engine.setBool (groupStart, true); // "... Active" opens each effect's group
            switch (fx)
            {
                case BusEffects::distortionFx:
                    // Split, with its dynamics, the upper band driven over the threshold: every
                    // part heard.
                    engine.setBool (187, true);
                    engine.setValue (186, 50.0f);
                    engine.setValue (190, 24.0f);
                    engine.setValue (191, -24.0f);
                    break;
                case BusEffects::delayFx:
                    // Free-running, so that the time is heard, or locked for the note lengths; the
                    // feedback through its low-pass.
                    engine.setInt (233, stage.variant == Stage::delaySynced ? 2 : 3);
                    engine.setInt (230, 1);
                    // (f): an echo far enough behind the claves for a long pause between them.
                    if (stage.echoOnItsWay)
                        engine.setValue (232, 700.0f);
                    break;
                case BusEffects::eq1Fx:
                case BusEffects::eq2Fx:
                    // Every band raised: its frequency and width heard.
                    for (const int gain : { 2, 5, 8, 12 })
                        engine.setValue (groupStart + gain, 9.0f);
                    break;
                case BusEffects::reverbFx:
                    // Each line's random walk takes its speed from the length the last prepare found,
                    // as the reverb is made; with the wander at rest, a size set later is heard as set.
                    engine.setValue (241, 0.0f);
                    engine.setValue (246, 0.0f);
                    // No pre-delay and the smallest rooms: a memory shorter than the level's fall,
                    // so that (e) finds the Reverb quiet for its memory while its gate holds.
                    engine.setValue (237, 0.0f);
                    engine.setValue (238, 1.1f);
                    engine.setValue (242, 5.1f);
                    // (f): the claves' reverb a second behind them, past the gate's old close.
                    if (stage.echoOnItsWay)
                        engine.setValue (237, 1000.0f);
                    break;
                case BusEffects::bitCrusherFx:
                    // Eight bits at a lower rate, through both of its filters.
                    engine.setInt (261, 7);
                    engine.setNormalised (265, 0.5f);
                    engine.setBool (263, true);
                    engine.setBool (267, true);
                    break;
                case BusEffects::dynamics1Fx:
                case BusEffects::dynamics2Fx:
                {
                    const int base = fx == BusEffects::dynamics1Fx ? 270 : 290;
                    if (stage.variant >= Stage::vcaSlot1 && stage.variant <= Stage::vcaSlot3)
                    {
                        engine.setInt (base + 1, 0); // VCA
                        for (int slot = 0; slot < 3; ++slot)
                            engine.setInt (base + 12 + slot, slot == stage.variant - Stage::vcaSlot1 ? t + 1 : 0);
                        engine.setValue (base + 18, 60.0f); // its modulation heard
                    }
                    if (stage.variant == Stage::sideChain)
                    {
                        engine.setBool (base + 5, true);
                        engine.setInt (base + 6, t);
                    }
                    break;
                }
                case BusEffects::filterFx:
                    engine.setValue (315, 60.0f); // the modulation heard
                    if (stage.variant >= Stage::envelopeSlot1 && stage.variant <= Stage::envelopeSlot3)
                    {
                        engine.setInt (314, 0); // ENV
                        for (int slot = 0; slot < 3; ++slot)
                            engine.setInt (316 + slot, slot == stage.variant - Stage::envelopeSlot1 ? t + 1 : 0);
                        // Held and released within the compared note.
                        engine.setValue (320, 10.0f);
                        engine.setValue (321, 50.0f);
                    }
                    if (stage.variant == Stage::lfoSynced)
                        engine.setInt (323, 2);
                    break;
                default: break;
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

void strikeNote (EngineRender& engine, const Stage& stage, int at)
{
    engine.noteAt (at, stage.instrument, 1.0);
    if (stage.variant == Stage::choked)
        engine.noteAt (at + chokeAfter, chokerOf (stage), 1.0);
}

int noteLengthFor (const Stage& stage)
{
    const bool echoes = stage.kind == Stage::effect && (stage.which == BusEffects::delayFx || stage.which == BusEffects::reverbFx);
    return echoes ? oneSecond : noteLength;
}

EngineResult playNote (EngineRender& engine, const Stage& stage, bool withWitness)
{
    strikeNote (engine, stage);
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

/** Where the stage's own sound is heard: a trigger's output (the note it fires on sounds on
    through the instrument's own strip for long after), else the compared sources. */
std::vector<int> ownSources (const Stage& stage)
{
    if (stage.kind == Stage::trigger)
        return { OutputMixer::firstTriggerSource + stage.which };
    return comparedSources (stage);
}

/** Where the note's sound ends on the stage's own sources while the witness runs: the last block
    with a sample above the silence threshold, once a second has passed without one (or after
    twelve seconds, past the Delay's ten-second hold). */
int measureSoundEnd (const Stage& stage)
{
    const auto engine = rig (stage);
    keepWitnessRunning (*engine, stage);
    strikeNote (*engine, stage);
    int end = 0;
    for (int at = 0; at < 12 * oneSecond && at < end + oneSecond + witnessEvery; at += witnessEvery)
    {
        strikeWitness (*engine, stage, witnessEvery);
        const auto r = engine->render (witnessEvery);
        for (int from = 0; from < witnessEvery; from += blockSize)
            for (const int source : ownSources (stage))
                if (SilenceWatch::anySound (r.source (source, 0).data() + from, r.source (source, 1).data() + from, blockSize))
                    end = std::max (end, at + from + blockSize);
    }
    return end;
}

/** Where the Reverb's gate closes after the note while the witness runs, to the block. */
int measureGateClose (const Stage& stage)
{
    if (stage.kind != Stage::effect || stage.which != BusEffects::reverbFx)
        return -1;
    const auto engine = rig (stage);
    keepWitnessRunning (*engine, stage);
    strikeNote (*engine, stage);
    for (int at = 0; at < 12 * oneSecond; at += blockSize)
    {
        if (at % witnessEvery == 0)
            strikeWitness (*engine, stage, 1);
        engine->render (blockSize);
        if (gateOrSleepHolds (*engine, stage) == 0)
            return at + blockSize;
    }
    return -1;
}

void addDifference (Difference& d, size_t i, double e)
{
    if (! (e <= 0.0))
    {
        d.largest = std::max (d.largest, std::isfinite (e) ? e : 1.0e9);
        if (d.first < 0 || (int) i < d.first)
            d.first = (int) i;
    }
}
} // namespace

Scene makeScene (const Stage& stage)
{
    Scene scene;
    scene.engine = rig (stage);
    const auto played = rig (stage);
    scene.note = playNote (*played, stage);
    scene.soundEnd = measureSoundEnd (stage);
    {
        const auto later = rig (stage), evenLater = rig (stage);
        later->render (oneSecond);
        evenLater->render (2 * oneSecond);
        scene.timeInvariant = differenceOf (playNote (*later, stage), playNote (*evenLater, stage), stage).first < 0;
    }
    scene.echoGap = measureEchoGap (stage);
    scene.gateCloses = measureGateClose (stage);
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
                addDifference (d, i, std::abs (a[i] - b[i]));
        }
    if (stage.kind == Stage::routing)
        for (size_t channel = 0; channel < heard.outputs.size(); ++channel)
        {
            const auto& a = heard.outputs[channel];
            const auto& b = expected.outputs[channel];
            for (size_t i = 0; i < a.size(); ++i)
                addDifference (d, i, std::abs ((double) a[i] - (double) b[i]));
        }
    return d;
}

void prepareAgain (EngineRender& engine)
{
    engine.plugin().prepareFromHost (passingRate, blockSize);
    engine.plugin().prepareFromHost (rate, blockSize);
}
} // namespace SoundPathWalk
