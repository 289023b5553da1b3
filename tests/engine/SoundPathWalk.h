#pragma once

// The walk of every parameter of the sound path (SoundPathWalkTest): where each parameter acts,
// the scene that puts that stage in the path of a note, the rigs and the comparisons the moments
// share. The scenes and the named lists are in SoundPathWalkScenes.cpp, the moments on the core in
// SoundPathWalkMoments.cpp, the moments through the whole plug-in in SoundPathWalkPlugin.cpp.

#include "engine/DrumMachineCore.h"
#include "engine/OutputMixer.h"
#include "support/EngineRender.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class Parameter;
class ParameterManager;

namespace TestSupport
{
class InstrumentRig;
struct InstrumentOutput;
}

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
constexpr int sceneKind = 0;
constexpr int processingQuality = 332, realtimeQuality = 100009, offlineQuality = 100010;
constexpr int firstOutputRouting = 500, firstRoutingEnabled = 550, firstInstrumentRoutingEnabled = 560;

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

    /** What the scene puts in the path besides the stage's own switches, for the parameters that
        act only in another mode of the stage. */
    enum Variant
    {
        plain,
        /** The Delay locked to the tempo (its note lengths heard). */
        delaySynced,
        /** A Dynamics in VCA mode, its envelope started by the played instrument from trigger slot 1, 2 or 3. */
        vcaSlot1,
        vcaSlot2,
        vcaSlot3,
        /** A Dynamics compressor keyed by the played instrument's side chain. */
        sideChain,
        /** The Filter modulated by its envelope, started from trigger slot 1, 2 or 3. */
        envelopeSlot1,
        envelopeSlot2,
        envelopeSlot3,
        /** The Filter's LFO locked to the tempo. */
        lfoSynced,
        /** The snare with its snares on (their decay heard). */
        snaresOn,
        /** The played instrument, then the one that chokes it. */
        choked,
        /** Routing: the played instrument through a bus (which: 0, 1) or a trigger (which: 0..2). */
        throughBus,
        throughTrigger
    };

    Kind kind = voice;
    /** The instrument whose notes go through the stage. */
    int instrument = 0;
    /** The bus (0, 1), the effect's FX id, or the trigger (0..2) the stage is. */
    int which = -1;
    Variant variant = plain;
    /** The parameter acts in the plug-in around the core (the Mute/Solo verdict, the processing
        quality it copies at every prepare): walked through the whole plug-in. */
    bool throughPlugin = false;
    /** The scene of moment (f): for the Delay and the Reverb the claves through the stage, its
        time or pre-delay long enough for a gap before the echo; for a strip its spread lines at
        their widest and its compensation ring holding the sound back for another strip's
        look-ahead. */
    bool echoOnItsWay = false;
};

const char* kindName (Stage::Kind kind);

/** A parameter the walk leaves out, and why. */
struct LeftOut
{
    std::function<bool (const juce::String& group, int index)> matches;
    const char* reason;
};

const std::vector<LeftOut>& leftOut();

/** A moment at which a parameter's next note may differ from its twin's, and why: what differs is
    a memory the design keeps, not a glide that stood still. */
struct KeptDifference
{
    const char* nameEnd;
    const char* moment;
    const char* reason;
};

const KeptDifference* keptDifference (const juce::String& name, const char* moment);

/** Why the move of a walked parameter does not change the note of its scene; null when it must. */
const char* notHeardReason (const juce::String& name);

/** Why a continuous setting takes its value at once while sound runs through its stage; null
    when it must glide. Switches and choices are named by their type. */
const char* jumpReason (const Parameter& parameter);

/** (f): why a setting that glides reaches its target before anything of the echo passes through
    what it sets, so that it sounds as if taken at once; null when the glide must be heard. */
const char* glideUnheardBeforeTheEcho (const juce::String& name);

/** Why a change made while the note sounds is not heard within it; null when it must be. */
const char* notHeardMidNoteReason (const Stage& stage, const juce::String& name);

/** Why a note of the stage's scene, with the parameter moved, is not the same a second later:
    it draws on a source that runs on whether or not anything sounds, named per parameter (a
    voice's own setting by its name; a strip's or a route's where the unmoved note is not the same
    a second later either). (d) is left out there, and only there; null when the walk knows no
    such source (then (d) must hold). */
const char* freeRunningSourceOf (const Stage& stage, const juce::String& name, bool sceneTimeInvariant);

/** Where the parameter belongs; false when the walk leaves it out (with the reason). */
bool stageOf (const ParameterManager& manager, int index, Stage& stage, std::string& reason);

/** The stage in the path of its instrument's notes: its switches on, the instrument routed
    through it, and settings under which its parameters are heard. */
void putInPath (EngineRender& engine, const Stage& stage);

/** The parameter well away from where it stands, as a normalised value. */
float movedAway (const Parameter& p);

/** The product's core with the stage in the path; the parameter set before the host's first
    prepare, when an index is given. */
std::unique_ptr<EngineRender> rig (const Stage& stage, int index = -1, float normalised = 0.0f);

/** The witness: an instrument heard on its own output only, struck over and over, so the buses and
    the master run while nothing reaches them. */
int witnessFor (const Stage& stage);
void keepWitnessRunning (EngineRender& engine, const Stage& stage);
void strikeWitness (EngineRender& engine, const Stage& stage, int numSamples);

/** The instrument that chokes the played one (the choked variant), and when, after the note. */
int chokerOf (const Stage& stage);
constexpr int chokeAfter = 1024;

/** The note of the stage's scene at sample `at` of the next render (and its choker, when any). */
void strikeNote (EngineRender& engine, const Stage& stage, int at = 0);

/** How much of the next note is compared: past every glide's audible part, and for the Delay and
    the Reverb past their longest echo or pre-delay at the settings walked. */
int noteLengthFor (const Stage& stage);

EngineResult playNote (EngineRender& engine, const Stage& stage, bool withWitness = false);

/** (e): how far back the stage can read at any of its settings, after its sound: the silence
    starts there. */
int reachFor (const Stage& stage);
/** (e): what the twins may differ by for what the first note left under the silence threshold. */
double residueFor (const Stage& stage);
/** (e): what runs on by itself in the stage (an LFO's phase and draws, the Filter envelope the
    last note started, which advances only while it modulates): the late twin takes it from the
    early one right before the change, so what (e) compares is the settle alone. */
void holdFreeRunningEqual (EngineRender& late, EngineRender& early, const Stage& stage);

/** How far a render is from another on the sources compared. */
struct Difference
{
    double largest = 0.0;
    /** The first sample that differs; -1 when none does. */
    int first = -1;
};

/** The renders compared: the master, both buses and the played instrument's own output; for the
    routing, the sixteen outputs too. */
Difference differenceOf (const EngineResult& heard, const EngineResult& expected, const Stage& stage);

/** The host prepares again (a rate change and back, which the product passes on to its core). */
void prepareAgain (EngineRender& engine);

/** (f): the moment of a short sound through the stage whose echo is still on its way. */
struct EchoGap
{
    /** The last sample of the sound above the silence threshold, in or out; -1 when the stage
        gives no gap (no echo, or one that follows the sound without a pause). */
    int soundEnd = -1;
    /** The first sample of its echo above the threshold (the Delay, the Reverb). */
    int echoStart = -1;
    /** Where the next note comes, with the change: right before the echo, or for a strip inside
        what its lines and filters hold. */
    int changeAt = -1;
    /** Samples quiet in and out at the change, on the unchanged twin. */
    int quietAtChange = -1;
    /** The unchanged twin's next note at that moment. */
    EngineResult unchanged;
};

/** (f): how long a strip of the echo scene holds what went in: its compensation ring (another
    strip looks 5 ms ahead), its widest spread (5 ms) and its filters' 10 ms, in samples. */
constexpr int stripEchoMemory = 240 + 240 + 480;

/** Whether the stage holds a line whose echo of a short sound comes after a gap. */
bool hasEchoGap (const Stage& stage);
/** The scene of the echo moment for the stage. */
Stage echoStageOf (const Stage& stage);
EchoGap measureEchoGap (const Stage& stage);

/** What the walk keeps of a stage's scene: where it leaves each parameter, and its note. */
struct Scene
{
    std::unique_ptr<EngineRender> engine;
    EngineResult note;
    /** Samples from the note to the end of its sound (and of the stage's echoes) on the sources
        compared, rounded up to a block, while the witness runs; for a trigger, on its own output. */
    int soundEnd = 0;
    /** The note without the move is the same a second later: where it is not, what runs on is the
        instrument's own and no parameter's. */
    bool timeInvariant = false;
    EchoGap echoGap;
    /** Samples from the note to where the Reverb's gate closes, while the witness runs; -1 for
        the other stages, or when it does not close within the walk's twelve seconds. */
    int gateCloses = -1;
};

/** (e): where the early twin changes, after the scene's note: the silence starts there. */
int silentFromFor (const Stage& stage, const Scene& scene);
/** (e): how long the stage hears nothing from there before the next note. */
int quietStretchFor (const Stage& stage, const Scene& scene);

Scene makeScene (const Stage& stage);

/** What one moment found for one parameter. */
struct CaseResult
{
    const char* name;
    Difference difference;
    /** The largest difference that counts as no difference: 0 (to the sample), or, where the
        twins' history left something below the silence threshold in the stage, that threshold. */
    double tolerance = 0.0;
};

/** How a change made while the note sounds goes: it must glide (right after it the note is still
    that of the unchanged twin and departs from it step by step), unlike a twin whose stage took
    the new value at once. */
struct MidNote
{
    enum Outcome
    {
        glides,
        jumps,
        /** The twin that took the value at once is the unchanged note within the note. */
        notHeard,
        /** Not walked mid-note: the stage has no glides (voices, routing) or acts in the plug-in. */
        notWalked
    };
    Outcome outcome = notWalked;
    /** How far the change went from the unchanged note in the samples after it, against how far
        the twin that took it at once went (0: the change waits, 1: it jumps). */
    double share = 0.0;
    /** Samples from the change to where the twin that took it at once left the unchanged note. */
    int departure = -1;
    /** (f): the largest difference from the twin that took the value at once. */
    double fromSettled = 0.0;
};

/** The moments for one parameter, each against its twin (see SoundPathWalkMoments.cpp). */
struct WalkResult
{
    std::vector<CaseResult> cases;
    /** The move changes the scene's note. */
    bool changesTheNote = false;
    /** The note is the same a second later, so (d) can compare a first note with a later one. */
    bool timeInvariant = false;
    MidNote midNote;
    /** (f): set with the next note while the short sound's echo is on its way. */
    MidNote echoOnItsWay;
    /** (e): at the late change, the stage's gate or sleep still held (1), had closed (0), or the
        stage has neither (-1). */
    int holdAtLateChange = -1;
};

/** (e): whether the stage's gate or sleep still holds: 1, 0, or -1 for a stage without either
    (the Distortion, the Dynamics, the buses, the master, the voices, the routing). */
int gateOrSleepHolds (EngineRender& engine, const Stage& stage);

/** (e): why the stage's gate or sleep cannot still hold at the late change; null when it must. */
const char* closedAtLateChangeReason (const Stage& stage);

/** What the plug-in walk keeps of a stage's scene: an instance that holds the scene, whose state
    bytes a host would save (see SoundPathWalkPlugin.cpp). */
struct PluginScene
{
    /** Holds the scene; walked values are set on it only to take its state, and put back. */
    std::unique_ptr<TestSupport::InstrumentRig> holder;
    /** The state of the scene as it stands. */
    juce::MemoryBlock sceneState;

    PluginScene();
    ~PluginScene();
    /** The state of the scene with the parameter at the normalised value. */
    juce::MemoryBlock stateWith (int index, float normalised);
    /** The note of an instance that opened the scene (rendered offline to walk the offline quality). */
    const TestSupport::InstrumentOutput& noteOf (const Stage& stage, int index);

private:
    std::unique_ptr<TestSupport::InstrumentOutput> note, offlineNote;
};

/** The stage's scene in the whole plug-in: every parameter of the sound path as the core walk's
    scene has it (the rest as the factory state leaves it), Bus 1, Bus 2 and the played
    instrument on Outputs 2 to 4 besides the master on Output 1, the witness on its own output. */
std::unique_ptr<PluginScene> makePluginScene (const Stage& stage, EngineRender& coreScene);

/** (a): the value restored from the state bytes of an instance that has it, handed to a prepared
    instance on the thread that runs its blocks (a single-threaded host, an offline render) or on
    the message thread while blocks run on another; against an instance that was handed the same
    bytes before its first prepare. */
std::vector<CaseResult> restoredThroughPlugin (const Stage& stage, PluginScene& scene, int index, float to);

WalkResult walkOne (const Stage& stage, const Scene& scene, PluginScene& pluginScene, int index, float to);

/** The moments for a parameter that acts in the plug-in, all through the plug-in. */
WalkResult walkThroughPlugin (const Stage& stage, const Scene& scene, PluginScene& pluginScene, int index, float to);

/** (iii): the change made while the note sounds through the stage, against the unchanged note and
    against a twin whose stage took the value at once. */
MidNote changeMidNote (const Stage& stage, int index, float to);

/** (f): the change made with the next note after a short sound whose echo is still on its way
    through the stage: the stage still holds it, so the change must not be taken at once. */
MidNote changeWhileEchoOnItsWay (const Stage& stage, const EchoGap& gap, int index);

/** The moments' names, as the results and the named lists use them. */
namespace Moment
{
constexpr const char* restoredOnBlockThread = "restored from the state on the thread that runs the blocks";
constexpr const char* restoredOnMessageThread = "restored from the state on the message thread";
constexpr const char* setWhileOtherSoundRuns = "set while other sound runs";
constexpr const char* setAfterPrepare = "set right after a prepare";
constexpr const char* firstAgainstLater = "first note against one after a second";
constexpr const char* setLateInTheGap = "set late in the gap after the stage's sound";
constexpr const char* changedMidNote = "changed while the note sounds";
constexpr const char* setWhileEchoOnItsWay = "set with the next note while the stage's echo is on its way";
constexpr const char* heard = "the move changes the note";
} // namespace Moment
} // namespace SoundPathWalk
