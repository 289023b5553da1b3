#pragma once

#include "engine/Tamborel.h"
#include "host/PluginAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The whole instrument, headless: the host adapter (PluginAudioProcessor) with its Tamborel, a
// play head the test drives, fed through the processing entry in host blocks of a chosen size.
namespace TestSupport
{
/** A transport the test sets; while it plays, its position moves on with every block. */
class TestPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override;

    bool present = true;
    bool playing = false;
    std::optional<double> bpm { 120.0 };
    std::optional<double> ppq { 0.0 };

    /** Moves the position on by numSamples at the tempo, while playing. */
    void advance (int numSamples, double sampleRate);
};

/** One MIDI event at an absolute sample of a render. */
struct TimedMidi
{
    std::int64_t sample;
    juce::MidiMessage message;
};

struct InstrumentOutput
{
    /** channels[c]: channel c of the host buffer (output c / 2). */
    std::vector<std::vector<float>> channels;
    std::vector<TimedMidi> midiOut;

    const std::vector<float>& output (int output, int channel = 0) const { return channels[(size_t) (2 * output + channel)]; }
    /** The first sample of the channel whose magnitude exceeds the threshold; -1 when none does. */
    static int firstAbove (const std::vector<float>& channel, float threshold = 0.0f);
    static float peak (const std::vector<float>& channel, int from = 0, int to = -1);
    bool allFinite() const;
    /** Note-ons (velocity above 0) and note-offs (or note-ons of velocity 0) of the MIDI output. */
    int countNoteOns() const;
    int countNoteOffs() const;
};

class InstrumentRig
{
public:
    /** Starts the processor (and so a Tamborel with its factory state: Int Seq off, "Master Out"
        on Output 1), prepared at the rate and block size; the first block after start-up (with
        the factory scene's all-notes-off) is rendered and dropped. numOutputChannels is the
        host buffer's channel count. beforeSetUp runs on the plug-in before it sets up (to give it
        data folders of the test's own). A project state, when given, is handed over before the
        first prepare, as a host reopens a project. */
    InstrumentRig (double sampleRate = 48000.0, int blockSize = 256, int numOutputChannels = 32,
                   const std::function<void (BasePlugin&)>& beforeSetUp = nullptr, const juce::MemoryBlock& project = {});
    ~InstrumentRig();

    Tamborel& plugin() noexcept { return static_cast<Tamborel&> (host->getPlugin()); }
    PluginAudioProcessor& processor() noexcept { return *host; }
    TestPlayHead& playHead() noexcept { return transport; }
    double getSampleRate() const noexcept { return rate; }

    int getBlockSize() const noexcept { return preparedBlockSize; }
    /** Re-prepares (the host's prepareToPlay). */
    void prepare (double sampleRate, int blockSize);

    /** A host MIDI event at a sample of the next render (counted from its start). */
    void midiAt (std::int64_t sample, const juce::MidiMessage& message);
    void noteAt (std::int64_t sample, int note, int velocity = 127);

    /** Renders numSamples in host blocks of hostBlockSize (the prepared size when 0). */
    InstrumentOutput render (int numSamples, int hostBlockSize = 0, bool bypassed = false);

    /** Sets a parameter by index through the manager, with notification (as a widget does). */
    void set (int index, float value);
    void setText (int index, const juce::String& text);

    /** The state chunk as the host adapter hands it over, and back. */
    juce::MemoryBlock getState();
    void setState (const juce::MemoryBlock& state);

private:
    double rate;
    int preparedBlockSize;
    int numChannels;
    TestPlayHead transport;
    std::unique_ptr<PluginAudioProcessor> host;
    std::vector<TimedMidi> pendingMidi;
};
} // namespace TestSupport
