#pragma once

#include "engine/DrumMachineCore.h"
#include "engine/OutputMixer.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class BasePlugin;
class DrumMachineParameterManager;
class ParameterManager;

// The one headless player of the engine: a core (test voices, or the product's core) in a
// plug-in at a rate and block size, parameters set through the manager so the core's dispatch
// runs, notes at given samples (the chunks split there, as the block processing splits them), and
// the routing the plug-in owns. Each render returns the 16 mixed outputs and the 23 sources.
namespace TestSupport
{
/** A core whose 17 slots hold test voices it owns (by default an ImpulseVoice each). */
class TestVoiceCore : public DrumMachineCore
{
public:
    using VoiceFactory = std::function<std::unique_ptr<DrumMachineInstrument> (const SampleRateConstants&, int instrument)>;

    TestVoiceCore (BasePlugin& plugin, ParameterManager& manager, const VoiceFactory& makeVoice = {});

    DrumMachineInstrument* getInstrument (int instrument) override { return getInstrumentSlot (instrument); }

    std::array<std::unique_ptr<DrumMachineInstrument>, numInstruments> voices;
};

struct EngineResult
{
    /** outputs[2 o + c]: output o (0..15), channel c. */
    std::array<std::vector<float>, 2 * OutputMixer::numOutputs> outputs;
    /** sources[2 s + c]: source s in the mixer's order (0 master, 1 Bus 1, 2 Bus 2, 3..5 triggers,
        6..22 instruments), channel c. */
    std::array<std::vector<double>, 2 * OutputMixer::numSources> sources;

    const std::vector<float>& output (int output, int channel = 0) const { return outputs[(size_t) (2 * output + channel)]; }
    const std::vector<double>& source (int source, int channel = 0) const { return sources[(size_t) (2 * source + channel)]; }
};

class EngineRender
{
public:
    using CoreFactory = std::function<std::unique_ptr<DrumMachineCore> (BasePlugin&, ParameterManager&)>;
    /** Settings made before the host's first prepare, as a project the host restores before it. */
    using Setup = std::function<void (EngineRender&)>;

    /** A TestVoiceCore with the given voices (ImpulseVoice when none are given). */
    static CoreFactory testVoices (const TestVoiceCore::VoiceFactory& makeVoice = {});

    /** Builds the plug-in and the core, pushes every parameter's default (then runs setup, when
        given), prepares it at the rate and block size and makes every instrument audible.
        "Master Out" goes to Output 1. */
    EngineRender (double sampleRate, int blockSize, const CoreFactory& makeCore = testVoices(), const Setup& setup = {});
    ~EngineRender();

    DrumMachineCore& core() noexcept { return *engineCore; }
    DrumMachineParameterManager& manager() noexcept;
    BasePlugin& plugin() noexcept;
    double getSampleRate() const noexcept { return rate; }
    int getBlockSize() const noexcept { return blockSize; }

    /** The parameter, failing the calling test when it does not exist. */
    Parameter& parameter (int index);
    /** Set through the manager, then handed to the core (or, for the routing parameters, stored
        where the plug-in stores them), under the core lock. */
    void setNormalised (int index, float normalised);
    void setValue (int index, float value);
    void setInt (int index, int value);
    void setBool (int index, bool value);
    /** A strip row of instrument 0..16, by template index 145..176. */
    void setStripValue (int instrument, int row, float value) { setValue (stripIndex (instrument, row), value); }
    void setStripInt (int instrument, int row, int value) { setInt (stripIndex (instrument, row), value); }
    void setStripBool (int instrument, int row, bool value) { setBool (stripIndex (instrument, row), value); }
    void setStripNormalised (int instrument, int row, float n) { setNormalised (stripIndex (instrument, row), n); }
    static int stripIndex (int instrument, int row) noexcept { return 1000 * (instrument + 1) + row; }

    /** The plug-in's part of the routing: source (mixer order) to output 1..16 or 0 "Disabled". */
    void setOutputRouting (int source, int output);
    /** source 1, 2: buses; 3..5 triggers; 6..22 instruments. */
    void setRoutingEnabled (int source, bool enabled);
    /** The Mute/Solo verdict for instrument 0..16. */
    void setAudible (int instrument, bool audible);

    /** A note at sample position of the next render. */
    void noteAt (int sample, int instrument, double velocity);

    /** Renders numSamples in host blocks, split at the notes; then forgets the notes. */
    EngineResult render (int numSamples);

    /** The latency the plug-in reports: the sum of the core's three parts. */
    int getLatencySamples() const { return engineCore->getLatencySamples(); }

private:
    void handOver (Parameter& parameter);

    struct Note
    {
        int sample;
        int instrument;
        double velocity;
    };

    double rate;
    int blockSize;
    std::unique_ptr<BasePlugin> hostPlugin;
    std::unique_ptr<DrumMachineCore> engineCore;
    OutputMixer::Routing routing;
    std::vector<Note> notes;
};
} // namespace TestSupport
