#pragma once

#include "dsp/blocks/SampleRateConstants.h"
#include "dsp/voices/MetalOscillatorBank.h"
#include "dsp/voices/NoiseSource.h"

#include "engine/TamborelCore.h"
#include "support/EngineRender.h"

#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class DrumMachineInstrument;

// The one headless render helper for voice tests: a voice alone with the real shared sources,
// rendered in the core's order (the sources' block first, then the voice), split sample-exactly
// at its notes.
namespace TestSupport
{
/** The factor the engine puts on a note's velocity before it reaches a voice. */
constexpr double voiceVelocityScale = 1.377;

/** A note for a voice alone: the sample it starts on and the velocity the voice receives (a
    core note of velocity v arrives as v x voiceVelocityScale). */
struct VoiceNote
{
    long sample = 0;
    double velocity = voiceVelocityScale;
};

class VoiceRig
{
public:
    explicit VoiceRig (double rate, int blockSize = 512);

    /** The voice's block size and prepare, as the core does after building it. */
    void prepare (DrumMachineInstrument& voice);

    /** A new host rate: constants, the sources (restarted) and the voice prepared again. */
    void changeRate (DrumMachineInstrument& voice, double rate);

    /** Renders numSamples of the voice, triggering each note on its sample; returns what the
        voice wrote into its buffer. beforeChunk, when given, runs before each chunk with the
        chunk's first sample (to move parameters while notes play). */
    std::vector<double> render (DrumMachineInstrument& voice, long numSamples, const std::vector<VoiceNote>& notes,
                                const std::function<void (long chunkStart)>& beforeChunk = {});

    /** A single note at sample `at`. */
    std::vector<double> renderNote (DrumMachineInstrument& voice, long numSamples, double velocity = voiceVelocityScale, long at = 0)
    {
        return render (voice, numSamples, { VoiceNote { at, velocity } });
    }

    double rate() const noexcept { return constants.sampleRate; }

    /** When cleared, render lets the metallic bank stand still as the core does while no voice
        reads it: its buffer keeps what it held, and the metallic voices' band-passes stand
        still with it (their buffers read as silence). */
    bool bankRunning = true;

    /** When set, render counts the allocations made by the notes, beforeChunk, the sources and
        the voice (not the helper's own) into allocationsWhileRendering. */
    bool countAllocations = false;
    std::size_t allocationsWhileRendering = 0;

    /** When set, render also appends the shared sources' samples of every chunk below. */
    bool recordSources = false;
    std::vector<double> brightRecord, bodyRecord, bankRecord;

    SampleRateConstants constants;
    NoiseSource noise;
    MetalOscillatorBank bank;
    const int blockSize;
};

/** The product's core, recording what every instrument wrote into its voice buffer (after its
    render, before the strips and buses use it). */
class RecordingTamborelCore : public TamborelCore
{
public:
    using TamborelCore::TamborelCore;

    void renderBlock (int numSamples, bool bypassed) override;

    std::array<std::vector<double>, numInstruments> voiceOutputs;
};

/** The whole product core in the engine's headless player: notes through noteAt, parameters
    through the player; render returns each instrument's voice output (empty for an empty slot). */
class CoreVoiceRender
{
public:
    explicit CoreVoiceRender (double rate, int blockSize = 512);

    EngineRender& engine() noexcept { return player; }
    RecordingTamborelCore& core() noexcept { return static_cast<RecordingTamborelCore&> (player.core()); }
    void noteAt (int sample, int instrument, double velocity = 1.0) { player.noteAt (sample, instrument, velocity); }

    std::array<std::vector<double>, DrumMachineCore::numInstruments> render (int numSamples);

private:
    EngineRender player;
};
} // namespace TestSupport
