#pragma once

// The walk of every parameter of the sound path (SoundPathWalkTest): where each parameter acts,
// the scene that puts its stage in the path of a note, the rigs and the comparisons the moments
// share. The scenes and the named lists are in SoundPathWalkScenes.cpp, the moments in
// SoundPathWalkMoments.cpp.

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

/** How much of the next note is compared: past every glide's audible part, and for the Delay and
    the Reverb past their longest echo or pre-delay at the settings walked. */
int noteLengthFor (const Stage& stage);

EngineResult playNote (EngineRender& engine, const Stage& stage, bool withWitness = false);

/** How far a render is from another on the sources compared. */
struct Difference
{
    double largest = 0.0;
    /** The first sample that differs; -1 when none does. */
    int first = -1;
};

/** The renders compared: the master, both buses and the played instrument's own output. */
Difference differenceOf (const EngineResult& heard, const EngineResult& expected, const Stage& stage);

/** The host prepares again (a rate change and back, which the product passes on to its core). */
void prepareAgain (EngineRender& engine);

/** What the walk keeps of a stage's scene: where it leaves each parameter, and its note. */
struct Scene
{
    std::unique_ptr<EngineRender> engine;
    EngineResult note;
    /** Samples from the note to the end of its sound (and of the stage's echoes) on the sources
        compared, rounded up to a block, while the witness runs. */
    int soundEnd = 0;
};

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

/** The moments for one parameter, each against its twin (see SoundPathWalkMoments.cpp). */
struct WalkResult
{
    std::vector<CaseResult> cases;
    /** The move changes the scene's note. */
    bool changesTheNote = false;
    /** The note is the same a second later, so (d) can compare a first note with a later one. */
    bool timeInvariant = false;
};

WalkResult walkOne (const Stage& stage, const Scene& scene, int index, float to);

/** The moments' names, as the results and the named lists use them. */
namespace Moment
{
constexpr const char* restored = "restored after prepare";
constexpr const char* setWhileOtherSoundRuns = "set while other sound runs";
constexpr const char* setAfterPrepare = "set right after a prepare";
constexpr const char* firstAgainstLater = "first note against one after a second";
constexpr const char* setLateInTheGap = "set late in the gap after the stage's sound";
} // namespace Moment
} // namespace SoundPathWalk
