// The instrument in real hosts (VST3 and LV2 through JUCE's hosting code): notes sound at once on
// Output 1 with the expected spectra, the sequencer switched on through the state chunk plays at
// the host's tempo and releases its notes on stop, a changed scene survives into a new instance,
// pipes and device links in the user folders neither hold the load nor change, a level restored
// or automated while nothing sounds holds from the next note's first sample, and a project
// restored after prepare plays its first note as every later one.
#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "../support/StateDocumentEdits.h"
#include "../support/UnreadableFiles.h"

#include <cmath>
#include <iostream>
#include <map>
#include <utility>
#include <vector>

using HostedPlugin::Format;
using TestSupport::setSceneValue;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

/** A transport: tempo, position in quarter notes moving on while playing. */
class HostTransport : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (playing);
        info.setBpm (bpm);
        info.setPpqPosition (ppq);
        info.setTimeInSamples ((juce::int64) std::llround (ppq * 60.0 / bpm * rate));
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
        return info;
    }

    void advance (int n)
    {
        if (playing)
            ppq += n * bpm / (60.0 * rate);
    }

    bool playing = false;
    double bpm = 120.0;
    double ppq = 0.0;
};

struct Rendered
{
    std::vector<std::vector<float>> channels;
    std::vector<std::pair<juce::int64, juce::MidiMessage>> midi;
};

/** Renders numSamples in blocks (of blockSize unless given), with notes at absolute samples
    (note, sample). */
Rendered render (juce::AudioPluginInstance& instance, int numSamples, const std::vector<std::pair<int, int>>& notes = {},
                 HostTransport* transport = nullptr, int block = blockSize)
{
    const int channels = instance.getTotalNumOutputChannels();
    Rendered result;
    result.channels.assign ((size_t) channels, std::vector<float> ((size_t) numSamples, 0.0f));
    juce::AudioBuffer<float> buffer (channels, block);
    juce::MidiBuffer midi;
    for (int start = 0; start < numSamples; start += block)
    {
        const int n = std::min (block, numSamples - start);
        buffer.setSize (channels, n, false, false, true);
        buffer.clear();
        midi.clear();
        for (const auto& [note, sample] : notes)
            if (sample >= start && sample < start + n)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), sample - start);
        instance.processBlock (buffer, midi);
        for (int c = 0; c < channels; ++c)
            std::copy (buffer.getReadPointer (c), buffer.getReadPointer (c) + n, result.channels[(size_t) c].begin() + start);
        for (const auto metadata : midi)
            result.midi.push_back ({ start + metadata.samplePosition, metadata.getMessage() });
        if (transport != nullptr)
            transport->advance (n);
    }
    return result;
}

float peakOf (const std::vector<float>& channel, int from = 0, int to = -1)
{
    const int end = to < 0 ? (int) channel.size() : to;
    float peak = 0.0f;
    for (int i = from; i < end; ++i)
        peak = std::max (peak, std::abs (channel[(size_t) i]));
    return peak;
}

/** The share of the signal's energy in [low, high) Hz, from a plain DFT of n samples. */
double energyShare (const std::vector<float>& channel, int from, int n, double low, double high)
{
    double inBand = 0.0, total = 0.0;
    for (int k = 1; k < n / 2; ++k)
    {
        const double w = 2.0 * juce::MathConstants<double>::pi * k / n;
        double re = 0.0, im = 0.0;
        for (int i = 0; i < n; ++i)
        {
            const double x = channel[(size_t) (from + i)];
            re += x * std::cos (w * i);
            im -= x * std::sin (w * i);
        }
        const double e = re * re + im * im;
        const double hz = k * rate / n;
        total += e;
        if (hz >= low && hz < high)
            inBand += e;
    }
    return total > 0.0 ? inBand / total : 0.0;
}

juce::MemoryBlock withPluginDocument (Format format, const juce::MemoryBlock& hostState, const juce::XmlElement& document)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (document, chunk);
    return HostedPlugin::replacePluginChunk (format, hostState, chunk);
}

std::unique_ptr<juce::XmlElement> pluginDocument (Format format, juce::AudioPluginInstance& instance, juce::MemoryBlock& hostState)
{
    instance.getStateInformation (hostState);
    return HostedPlugin::documentOfChunk (HostedPlugin::extractPluginChunk (format, hostState));
}

/** The steps of a track of the scene's first pattern. */
bool setFirstPatternTrack (juce::XmlElement& document, const juce::String& track, const juce::String& steps)
{
    auto* preset = document.getChildByName ("ParametersState")->getChildByName ("Preset");
    auto* extra = preset->getChildByName ("ExtraData");
    auto* bank = extra != nullptr ? extra->getChildByName ("Sequencer") : nullptr;
    auto* patterns = bank != nullptr ? bank->getChildByName ("Patterns") : nullptr;
    auto* pattern = patterns != nullptr ? patterns->getFirstChildElement() : nullptr;
    auto* tracks = pattern != nullptr ? pattern->getChildByName ("Tracks") : nullptr;
    auto* row = tracks != nullptr ? tracks->getChildByName (track) : nullptr;
    if (row == nullptr)
        return false;
    row->setAttribute ("steps", steps);
    return true;
}

/** The factory scene's first pattern is a groove: empties it (16 steps, no shuffle) in the document. */
bool emptyFirstPattern (juce::XmlElement& document)
{
    auto* preset = document.getChildByName ("ParametersState")->getChildByName ("Preset");
    auto* extra = preset->getChildByName ("ExtraData");
    auto* bank = extra != nullptr ? extra->getChildByName ("Sequencer") : nullptr;
    auto* patterns = bank != nullptr ? bank->getChildByName ("Patterns") : nullptr;
    auto* pattern = patterns != nullptr ? patterns->getFirstChildElement() : nullptr;
    auto* tracks = pattern != nullptr ? pattern->getChildByName ("Tracks") : nullptr;
    if (tracks == nullptr)
        return false;
    pattern->setAttribute ("shuffle", 0);
    for (auto* row : tracks->getChildIterator())
        row->setAttribute ("steps", juce::String::repeatedString (".", 16));
    return true;
}

/** The host parameter of the plug-in's first automation slot: the one named "Parameter 1" while
    the slot is empty (the wrappers add parameters of their own). */
juce::AudioProcessorParameter* firstSlot (juce::AudioPluginInstance& instance)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == "Parameter 1")
            return parameter;
    return nullptr;
}

/** Puts the named parameter, alone, into the first automation slot of the document. */
bool mapFirstSlot (juce::XmlElement& document, const juce::String& parameter)
{
    auto* map = document.getChildByName ("HostAutomationMap");
    if (map == nullptr)
        return false;
    map->deleteAllChildElements();
    auto* slot = map->createNewChildElement ("Slot");
    slot->setAttribute ("index", 1);
    slot->setAttribute ("param", parameter);
    return true;
}

/** Hands the state over; LV2 takes it with the next block. */
void giveState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& hostState)
{
    instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
    render (instance, blockSize);
}

class InstrumentHostTest : public ::testing::TestWithParam<Format>
{
protected:
    /** An instance prepared for blocks of up to maximumBlock samples. */
    std::unique_ptr<juce::AudioPluginInstance> load (int maximumBlock = blockSize)
    {
        juce::String error;
        auto instance = HostedPlugin::load (GetParam(), rate, maximumBlock, error);
        EXPECT_NE (instance, nullptr) << error;
        if (instance != nullptr)
        {
            instance->enableAllBuses();
            instance->prepareToPlay (rate, maximumBlock);
            // The first block carries the factory scene's all-notes-off.
            render (*instance, blockSize);
        }
        return instance;
    }
};

std::string formatLabel (const ::testing::TestParamInfo<Format>& info)
{
    return HostedPlugin::formatName (info.param).toStdString();
}
} // namespace

TEST_P (InstrumentHostTest, NotesPlayAtOnceOnFreshInstancesWithTheirSpectra)
{
    struct Case
    {
        int note;
        const char* name;
    };
    for (const auto& c : { Case { 36, "bass drum" }, Case { 38, "snare" }, Case { 42, "closed hat" } })
    {
        SCOPED_TRACE (c.name);
        const auto instance = load();
        ASSERT_NE (instance, nullptr);
        constexpr int onset = 1000;
        const auto out = render (*instance, 24000, { { c.note, onset } });
        const auto& left = out.channels[0];

        EXPECT_EQ (peakOf (left, 0, onset), 0.0f) << "exact silence before the note";
        for (const auto& channel : out.channels)
            for (const float x : channel)
                ASSERT_TRUE (std::isfinite (x));
        const float peak = peakOf (left);
        std::cout << "[ peak     ] " << HostedPlugin::formatName (GetParam()) << " note " << c.note << ": "
                  << juce::Decibels::gainToDecibels (peak) << " dBFS" << std::endl;
        EXPECT_GT (peak, juce::Decibels::decibelsToGain (-40.0f));
        for (size_t channel = 2; channel < out.channels.size(); ++channel)
            EXPECT_EQ (peakOf (out.channels[channel]), 0.0f) << "only Output 1 sounds, channel " << channel;

        const double low = energyShare (left, onset, 4096, 0.0, 250.0);
        const double high = energyShare (left, onset, 2048, 5000.0, rate);
        std::cout << "[ spectrum ] " << HostedPlugin::formatName (GetParam()) << " note " << c.note << ": " << 100.0 * low
                  << " % below 250 Hz, " << 100.0 * high << " % above 5 kHz" << std::endl;
        if (c.note == 36)
        {
            EXPECT_GT (low, 0.5) << "bass drum energy mostly below 250 Hz";
        }
        if (c.note == 42)
        {
            EXPECT_GT (high, 0.5) << "closed hat energy mostly above 5 kHz";
        }
        instance->releaseResources();
    }
}

TEST_P (InstrumentHostTest, IntSeqSwitchedOnThroughTheChunkPlaysOnTheHostsBeatsAndReleasesItsNotes)
{
    for (const double bpm : { 100.0, 140.0 })
    {
        SCOPED_TRACE (bpm);
        const auto instance = load();
        ASSERT_NE (instance, nullptr);
        juce::MemoryBlock hostState;
        auto document = pluginDocument (GetParam(), *instance, hostState);
        ASSERT_NE (document, nullptr);
        setSceneValue (*document, "Int Seq", "on");
        ASSERT_TRUE (emptyFirstPattern (*document));
        ASSERT_TRUE (setFirstPatternTrack (*document, "BD", "o...o...o...o..."));
        ASSERT_TRUE (setFirstPatternTrack (*document, "CH", "..o...o...o...o."));
        giveState (*instance, withPluginDocument (GetParam(), hostState, *document));

        HostTransport transport;
        transport.bpm = bpm;
        transport.playing = true;
        instance->setPlayHead (&transport);
        const double step = rate * 60.0 / bpm / 4.0;
        const int twoBars = (int) std::ceil (32 * step);
        const auto out = render (*instance, twoBars, {}, &transport);

        std::map<int, int> noteOns;
        std::map<int, bool> sounding;
        juce::int64 firstBassDrum = -1;
        for (const auto& [sample, message] : out.midi)
        {
            if (! message.isNoteOn())
                continue;
            ++noteOns[message.getNoteNumber()];
            const double steps = (double) sample / step;
            EXPECT_NEAR ((double) sample, std::ceil (std::round (steps) * step - 1.0e-6), 1.0) << "note at " << sample;
            if (message.getNoteNumber() == 35 && firstBassDrum < 0)
                firstBassDrum = sample;
        }
        EXPECT_EQ (noteOns[35], 8) << "the bass drum on every beat";
        EXPECT_EQ (noteOns[42], 8) << "the closed hat between the beats";
        ASSERT_GE (firstBassDrum, 0);
        EXPECT_EQ (peakOf (out.channels[0], 0, (int) firstBassDrum), 0.0f) << "no sound before the first note";
        EXPECT_GT (peakOf (out.channels[0], (int) firstBassDrum, (int) firstBassDrum + 2000), 0.01f) << "the audio follows";

        transport.playing = false;
        const auto stopped = render (*instance, blockSize, {}, &transport);
        for (const auto& [sample, message] : out.midi)
            if (message.isNoteOn())
                sounding[message.getNoteNumber()] = true;
            else if (message.isNoteOff (true))
                sounding[message.getNoteNumber()] = false;
        for (const auto& [sample, message] : stopped.midi)
            if (message.isNoteOff (true))
                sounding[message.getNoteNumber()] = false;
        for (const auto& [note, on] : sounding)
            EXPECT_FALSE (on) << "note " << note << " left sounding after the stop";
        instance->setPlayHead (nullptr);
        instance->releaseResources();
    }
}

TEST_P (InstrumentHostTest, AChangedScenesChunkRendersTheSameAudioInANewInstance)
{
    const std::vector<std::pair<int, int>> notes { { 36, 100 }, { 38, 3000 }, { 42, 6000 }, { 49, 9000 }, { 56, 12000 } };

    const auto first = load();
    ASSERT_NE (first, nullptr);
    juce::MemoryBlock hostState;
    auto document = pluginDocument (GetParam(), *first, hostState);
    ASSERT_NE (document, nullptr);
    setSceneValue (*document, "BD Tone", "85");
    setSceneValue (*document, "SD Snappy", "90");
    setSceneValue (*document, "CH Decay", "70");
    // The same scene on the factory's master volume (-1.5 dB), which a restore leaves where it is.
    const auto onFactoryVolume = load();
    ASSERT_NE (onFactoryVolume, nullptr);
    giveState (*onFactoryVolume, withPluginDocument (GetParam(), hostState, *document));
    const auto factoryVolumeOut = render (*onFactoryVolume, 20000, notes);

    setSceneValue (*document, "Master Output Volume", "-3");
    giveState (*first, withPluginDocument (GetParam(), hostState, *document));
    const auto firstOut = render (*first, 20000, notes);

    juce::MemoryBlock changedState;
    first->getStateInformation (changedState);
    const auto second = load();
    ASSERT_NE (second, nullptr);
    giveState (*second, changedState);
    const auto secondOut = render (*second, 20000, notes);

    const auto fresh = load();
    ASSERT_NE (fresh, nullptr);
    const auto freshOut = render (*fresh, 20000, notes);

    EXPECT_GT (peakOf (firstOut.channels[0]), 0.01f);
    for (size_t c = 0; c < firstOut.channels.size(); ++c)
        for (size_t i = 0; i < firstOut.channels[c].size(); ++i)
            ASSERT_NEAR (firstOut.channels[c][i], secondOut.channels[c][i], 1.0e-6f) << "channel " << c << " at " << i;
    double difference = 0.0;
    for (size_t i = 0; i < freshOut.channels[0].size(); ++i)
        difference = std::max (difference, (double) std::abs (freshOut.channels[0][i] - firstOut.channels[0][i]));
    EXPECT_GT (difference, 0.01) << "the changed scene sounds different from the factory one";

    // Both instances play the restored volume from the first note's first sample: 1.5 dB below
    // the same scene on the factory's volume, sample for sample.
    const double ratio = std::pow (10.0, -1.5 / 20.0);
    for (const auto* out : { &firstOut, &secondOut })
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < out->channels[c].size(); ++i)
                ASSERT_NEAR (out->channels[c][i], factoryVolumeOut.channels[c][i] * ratio, 2.0e-6)
                    << (out == &firstOut ? "first" : "second") << " instance, channel " << c << " at " << i << " (first note at 100)";
}

TEST_P (InstrumentHostTest, LoadsAndPlaysWithPipesAndDeviceLinksInItsUserFolders)
{
    // Files a user may leave in the folders the plug-in lists while it loads: a pipe would hold
    // the host until someone writes into it, a link to a device would read without end. The
    // plug-in loads and plays as if they were not there, and leaves them as they are. The home
    // folder is the test run's own.
    const auto store = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                           .getChildFile ("Orvo Group/Tamborel 2/UserStore");
    const juce::File pipes[] = { store.getChildFile ("Scene Presets/Pipe.tb2scn"), store.getChildFile ("Sequencer Patterns/Pipe.tb2seq"),
                                 store.getChildFile ("Sequencer Patterns/Legacy/Pipe.tbptrbH"),
                                 store.getChildFile ("Drum Kit Presets/Pipe.tb2dmk") };
    const juce::File links[] = { store.getChildFile ("Scene Presets/Zeros.tb2scn"), store.getChildFile ("Master Bus Presets/Zeros.tb2msb") };
    std::map<juce::String, juce::String> identities;
    for (const auto& pipe : pipes)
    {
        ASSERT_TRUE (pipe.getParentDirectory().createDirectory());
        ASSERT_TRUE (TestSupport::makeFifo (pipe)) << pipe.getFullPathName();
        identities[pipe.getFullPathName()] = TestSupport::identityOf (pipe);
    }
    for (const auto& link : links)
    {
        ASSERT_TRUE (link.getParentDirectory().createDirectory());
        ASSERT_TRUE (TestSupport::makeLinkToEndlessZeros (link)) << link.getFullPathName();
        identities[link.getFullPathName()] = TestSupport::identityOf (link);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    const auto started = juce::Time::getMillisecondCounterHiRes();
    const auto finished = TestSupport::finishesWithin (60.0, [&] { instance = load(); }, [&] {
        for (const auto& pipe : pipes)
            TestSupport::openWriteEndOf (pipe);
    });
    EXPECT_TRUE (finished);
    std::cout << "[ load     ] " << HostedPlugin::formatName (GetParam()) << " with special files in the user folders: "
              << juce::Time::getMillisecondCounterHiRes() - started << " ms" << std::endl;
    ASSERT_NE (instance, nullptr);

    const auto out = render (*instance, 12000, { { 36, 1000 } });
    EXPECT_EQ (peakOf (out.channels[0], 0, 1000), 0.0f);
    EXPECT_GT (peakOf (out.channels[0]), juce::Decibels::decibelsToGain (-40.0f)) << "the bass drum sounds";
    instance->releaseResources();
    instance.reset();

    for (const auto& [path, identity] : identities)
    {
        EXPECT_EQ (TestSupport::identityOf (juce::File (path)), identity) << path;
        juce::File (path).deleteFile();
    }
}

namespace
{
/** A level in a project, and where the bass drum goes so that the level is what it passes. */
struct LevelInProject
{
    const char* parameter;
    const char* bassDrumRoute;
};

const LevelInProject levelsInProject[] = { { "Master Output Volume", "Master" }, { "Bus 1 Level", "Bus 1" } };

/** The gain of a level of normalised value n: 4 n^2 (0.5 is 0 dB). */
double gainOfNormalised (double n) { return 4.0 * n * n; }

/** The gain of a level in dB as the level's own curve stores it: -320 dB, its minimum, is 1e-16. */
double gainOfDb (float dB) { return gainOfNormalised ((double) (float) std::sqrt (std::pow (10.0, (double) (dB * 0.05f)) * 0.25)); }

/** The first sample of Output 1 where out is not reference scaled by scale, -1 if none. */
int firstSampleOffTheLevel (const Rendered& out, const Rendered& reference, double scale)
{
    for (size_t i = 0; i < out.channels[0].size(); ++i)
        for (size_t c = 0; c < 2; ++c)
            if (std::abs (out.channels[c][i] - reference.channels[c][i] * scale) > 2.0e-6)
                return (int) i;
    return -1;
}
} // namespace

TEST_P (InstrumentHostTest, ALevelInAProjectRestoredAfterPrepareHoldsFromTheFirstNotesFirstSample)
{
    // As a host reopens a project: it prepares the instance, then restores the project's state,
    // whose level is at its minimum or at -12 dB; the first note comes in the next block or a few
    // blocks later. Heard against the same project with the level where the factory scene has it.
    for (const auto& level : levelsInProject)
        for (const float restoredDb : { -320.0f, -12.0f })
            for (const int onset : { 0, 1000 })
            {
                SCOPED_TRACE (std::string (level.parameter) + " at " + std::to_string (restoredDb) + " dB, note at " + std::to_string (onset));
                const auto instance = load();
                ASSERT_NE (instance, nullptr);
                juce::MemoryBlock hostState;
                auto document = pluginDocument (GetParam(), *instance, hostState);
                ASSERT_NE (document, nullptr);
                setSceneValue (*document, "BD Route", level.bassDrumRoute);
                const auto* value = TestSupport::findSceneValue (*document, level.parameter);
                ASSERT_NE (value, nullptr);
                const auto factoryDb = (float) value->getDoubleAttribute ("value");
                const auto unchangedProject = withPluginDocument (GetParam(), hostState, *document);
                setSceneValue (*document, level.parameter, juce::String (restoredDb));
                const auto project = withPluginDocument (GetParam(), hostState, *document);

                instance->setStateInformation (project.getData(), (int) project.getSize());
                const auto out = render (*instance, onset + 12000, { { 36, onset } });

                const auto reference = load();
                ASSERT_NE (reference, nullptr);
                reference->setStateInformation (unchangedProject.getData(), (int) unchangedProject.getSize());
                const auto referenceOut = render (*reference, onset + 12000, { { 36, onset } });
                ASSERT_GT (peakOf (referenceOut.channels[0]), 0.05f);

                const double scale = gainOfDb (restoredDb) / gainOfDb (factoryDb);
                std::cout << "[ restored ] " << HostedPlugin::formatName (GetParam()) << " " << level.parameter << " at " << restoredDb
                          << " dB, note at " << onset << ": first note's peak " << peakOf (out.channels[0]) << ", expected "
                          << scale * peakOf (referenceOut.channels[0]) << std::endl;
                if (restoredDb == -320.0f)
                {
                    EXPECT_LT (std::max (peakOf (out.channels[0]), peakOf (out.channels[1])), 1.0e-12f) << "the minimum lets the first note through";
                }
                EXPECT_EQ (firstSampleOffTheLevel (out, referenceOut, scale), -1) << "the first sample off the restored level";
            }
}

TEST_P (InstrumentHostTest, ALevelAnAutomationSlotSetsInSilencePlaysFromTheNextNotesFirstSample)
{
    // The level sits in the first host slot; the host's automation sets it while nothing sounds,
    // to the minimum (normalised 0, silence) or to -12 dB (normalised 0.25), and the note follows
    // in the next block or after a silent stretch. Heard against an instance whose slot keeps the
    // project's value: the note must be that one, scaled by the new level over the project's.
    for (const auto& level : levelsInProject)
        for (const float newValue : { 0.0f, 0.25f })
            for (const int onset : { 0, 4 * blockSize + 50 })
            {
                SCOPED_TRACE (std::string (level.parameter) + " set to " + std::to_string (newValue) + ", note at " + std::to_string (onset));
                std::unique_ptr<juce::AudioPluginInstance> instances[2];
                float projectDb = 0.0f;
                // Found while it is still empty: the slot takes the name of what it holds.
                juce::AudioProcessorParameter* slot = nullptr;
                for (auto& instance : instances)
                {
                    instance = load();
                    ASSERT_NE (instance, nullptr);
                    slot = firstSlot (*instance);
                    ASSERT_NE (slot, nullptr);
                    juce::MemoryBlock hostState;
                    auto document = pluginDocument (GetParam(), *instance, hostState);
                    ASSERT_NE (document, nullptr);
                    setSceneValue (*document, "BD Route", level.bassDrumRoute);
                    ASSERT_TRUE (mapFirstSlot (*document, level.parameter));
                    const auto* value = TestSupport::findSceneValue (*document, level.parameter);
                    ASSERT_NE (value, nullptr);
                    projectDb = (float) value->getDoubleAttribute ("value");
                    giveState (*instance, withPluginDocument (GetParam(), hostState, *document));
                }
                auto& unchanged = *instances[0];
                auto& changed = *instances[1]; // the one whose slot was found last

                slot->setValue (newValue);
                const auto out = render (changed, onset + 12000, { { 36, onset } });
                const auto reference = render (unchanged, onset + 12000, { { 36, onset } });
                ASSERT_GT (peakOf (reference.channels[0]), 0.05f);

                const double scale = gainOfNormalised (newValue) / gainOfDb (projectDb);
                std::cout << "[ slot     ] " << HostedPlugin::formatName (GetParam()) << " " << level.parameter << " set to "
                          << newValue << ", note at " << onset << ": first note's peak " << peakOf (out.channels[0]) << ", expected "
                          << scale * peakOf (reference.channels[0]) << std::endl;
                if (newValue == 0.0f)
                {
                    EXPECT_EQ (std::max (peakOf (out.channels[0]), peakOf (out.channels[1])), 0.0f) << "the next note is heard";
                }
                EXPECT_EQ (firstSampleOffTheLevel (out, reference, scale), -1) << "the first sample off the new level";
            }
}

TEST_P (InstrumentHostTest, AProjectRestoredAfterPrepareMakesItsFirstNoteAsItsSecond)
{
    // As a host reopens a project: it prepares the instance, then restores the project, in which
    // the bass drum plays through Bus 1's EQ with its low band raised and the master's multiband
    // compressor lowers its first band. The first note, in the next block or a few blocks later,
    // must sound as the same note three seconds on, once every glide would long have ended.
    struct Project
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> values;
        int note = 36;
    };
    const std::vector<std::pair<const char*, const char*>> path { { "BD Route", "Bus 1" }, { "Reverb Active", "Off" },
                                                                  { "EQ 1 Active", "On" }, { "Master MB Comp Active", "On" },
                                                                  { "Master MB Comp B1 Enable", "On" } };
    const Project projects[] = {
        { "band 1 make-up -24 dB", { { "Master MB Comp B1 MakeUp", "-24" } } },
        { "EQ 1 low gain +12 dB", { { "EQ 1 Low Gain", "12" } } },
        { "both", { { "Master MB Comp B1 MakeUp", "-24" }, { "EQ 1 Low Gain", "12" } } },
        { "bass drum strip compressor, ratio 10, threshold -40 dB",
          { { "BD Compressor Active", "On" }, { "BD Compressor Ratio", "10" }, { "BD Compressor Threshold", "-40" } } },
        // Its snares off: they read the free-running noise, which a note three seconds on hears
        // another stretch of.
        { "snare, its snares off", { { "SD Snappy", "0" } }, 38 },
    };
    constexpr int later = 3 * (int) rate;
    constexpr int heard = 12000;
    constexpr int fiveMs = 240;
    for (const auto& project : projects)
        for (const int onset : { 0, 1000 })
        {
            SCOPED_TRACE (std::string (project.name) + ", note at " + std::to_string (onset));
            const auto instance = load();
            ASSERT_NE (instance, nullptr);
            juce::MemoryBlock hostState;
            auto document = pluginDocument (GetParam(), *instance, hostState);
            ASSERT_NE (document, nullptr);
            for (const auto& [name, value] : path)
                setSceneValue (*document, name, value);
            for (const auto& [name, value] : project.values)
                setSceneValue (*document, name, value);
            const auto restored = withPluginDocument (GetParam(), hostState, *document);

            instance->setStateInformation (restored.getData(), (int) restored.getSize());
            const auto out = render (*instance, onset + later + heard, { { project.note, onset }, { project.note, onset + later } });
            const float secondPeak = peakOf (out.channels[0], onset + later, onset + later + heard);
            ASSERT_GT (secondPeak, 0.01f);

            float largest = 0.0f;
            for (size_t c = 0; c < 2; ++c)
                for (int i = 0; i < heard; ++i)
                    largest = std::max (largest, std::abs (out.channels[c][(size_t) (onset + i)] - out.channels[c][(size_t) (onset + later + i)]));
            const float firstFive = peakOf (out.channels[0], onset, onset + fiveMs);
            const float secondFive = peakOf (out.channels[0], onset + later, onset + later + fiveMs);
            std::cout << "[ restored ] " << HostedPlugin::formatName (GetParam()) << " " << project.name << ", note at " << onset
                      << ": first 5 ms " << juce::Decibels::gainToDecibels (firstFive / secondFive) << " dB against the second note, "
                      << "largest difference " << largest << " (second note's peak " << secondPeak << ")" << std::endl;
            // What differs between two strikes once nothing glides (what the EQ's filters keep
            // below its -96 dB gate, raised by the band) stays below -60 dB of the note; a glide
            // from the old settings differs by a few dB.
            EXPECT_LT (largest, 1.0e-3f * secondPeak) << "the first note is not the second";
        }
}

TEST_P (InstrumentHostTest, AProjectRestoredBeforeThePrepareAt192kHzSoundsAsRestoredAfterIt)
{
    // As a host reopens a project in a 192 kHz session: the instance, built at 44.1 kHz, takes the
    // project before the host prepares it at the session's rate. Heard against the same project
    // restored after the prepare: the claves through Bus 1's Reverb alone, wet only, at its
    // largest late size, modulations off, and on (the units' wander takes its pace from the
    // lengths the project gives). (LV2 takes a state with the next block, so there the project
    // always comes after the prepare.)
    constexpr double sessionRate = 192000.0;
    constexpr int claves = 75;
    for (const char* modulation : { "0", "30" })
    {
        SCOPED_TRACE (std::string ("modulations ") + modulation + " %");
        const auto source = load();
        ASSERT_NE (source, nullptr);
        juce::MemoryBlock hostState;
        auto document = pluginDocument (GetParam(), *source, hostState);
        ASSERT_NE (document, nullptr);
        for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>> {
                 { "CL Route", "Bus 1" }, { "Reverb Active", "On" }, { "Reverb FX", "100" }, { "Reverb Late Size", "51.1" },
                 { "Reverb Early Modulation", modulation }, { "Reverb Late Modulation", modulation } })
            setSceneValue (*document, name, value);
        const auto project = withPluginDocument (GetParam(), hostState, *document);

        const auto loadAtTheSessionRate = [this] {
            juce::String error;
            auto instance = HostedPlugin::load (GetParam(), sessionRate, blockSize, error);
            EXPECT_NE (instance, nullptr) << error;
            if (instance != nullptr)
                instance->enableAllBuses();
            return instance;
        };
        const auto restoredBefore = loadAtTheSessionRate(), restoredAfter = loadAtTheSessionRate();
        ASSERT_NE (restoredBefore, nullptr);
        ASSERT_NE (restoredAfter, nullptr);
        restoredBefore->setStateInformation (project.getData(), (int) project.getSize());
        restoredBefore->prepareToPlay (sessionRate, blockSize);
        restoredAfter->prepareToPlay (sessionRate, blockSize);
        restoredAfter->setStateInformation (project.getData(), (int) project.getSize());
        // The first blocks carry the factory scene's all-notes-off (and LV2's state).
        for (auto* instance : { restoredBefore.get(), restoredAfter.get() })
            render (*instance, 2 * blockSize);

        const int length = (int) (0.7 * sessionRate);
        const auto heard = render (*restoredBefore, length, { { claves, 0 } });
        const auto expected = render (*restoredAfter, length, { { claves, 0 } });
        float largest = 0.0f;
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < (size_t) length; ++i)
                largest = std::max (largest, std::abs (heard.channels[c][i] - expected.channels[c][i]));
        const float peak = std::max (peakOf (expected.channels[0]), peakOf (expected.channels[1]));
        std::cout << "[ restored before the prepare ] " << HostedPlugin::formatName (GetParam()) << " at 192 kHz, modulations "
                  << modulation << " %: largest difference from the project restored after it " << largest << " on a peak of "
                  << peak << std::endl;
        ASSERT_GT (peak, 0.001f) << "the claves are not heard";
        EXPECT_EQ (largest, 0.0f) << "the project restored before the prepare sounds otherwise";
    }
}

TEST_P (InstrumentHostTest, ABusEffectSettingTheHostChangesWhileTheHatsPlayHoldsFromTheNextKick)
{
    // The factory routing: the hats on the master keep the buses running while nothing enters
    // Bus 2, where the kick meets the Chorus. The host's automation turns the Chorus' gain down
    // between two hats, right before the kick: the kick must be the kick of an instance that had
    // the gain down all along (its Chorus heard nothing, so nobody heard a glide).
    constexpr int closedHat = 42;
    constexpr int lead = 2 * (int) rate;
    constexpr int heard = 12000;
    std::vector<std::pair<int, int>> hats;
    for (int at = 0; at < lead + heard; at += 6000)
        hats.push_back ({ closedHat, at });
    const auto from = [&hats] (int start, int end) {
        std::vector<std::pair<int, int>> notes;
        for (const auto& [note, at] : hats)
            if (at >= start && at < end)
                notes.push_back ({ note, at - start });
        return notes;
    };

    std::unique_ptr<juce::AudioPluginInstance> instances[2];
    juce::AudioProcessorParameter* slot = nullptr;
    for (size_t k = 0; k < 2; ++k)
    {
        auto& instance = instances[k];
        instance = load();
        ASSERT_NE (instance, nullptr);
        slot = firstSlot (*instance);
        ASSERT_NE (slot, nullptr);
        juce::MemoryBlock hostState;
        auto document = pluginDocument (GetParam(), *instance, hostState);
        ASSERT_NE (document, nullptr);
        setSceneValue (*document, "BD Route", "Bus 2");
        setSceneValue (*document, "Chorus Active", "On");
        // The first instance has had the gain down from the start; the second's slot is the one
        // found last, which the host turns down.
        setSceneValue (*document, "Chorus Gain", k == 0 ? "-320" : "0");
        ASSERT_TRUE (mapFirstSlot (*document, "Chorus Gain"));
        giveState (*instance, withPluginDocument (GetParam(), hostState, *document));
    }
    auto& allAlong = *instances[0];
    auto& changed = *instances[1];

    for (auto* instance : { &changed, &allAlong })
        render (*instance, lead, from (0, lead));
    slot->setValue (0.0f);
    auto notes = from (lead, lead + heard);
    notes.push_back ({ 36, 0 });
    const auto out = render (changed, heard, notes);
    const auto expected = render (allAlong, heard, notes);
    const float peak = std::max (peakOf (expected.channels[0]), peakOf (expected.channels[1]));
    ASSERT_GT (peak, 0.01f);

    float largest = 0.0f;
    for (size_t c = 0; c < 2; ++c)
        for (int i = 0; i < heard; ++i)
            largest = std::max (largest, std::abs (out.channels[c][(size_t) i] - expected.channels[c][(size_t) i]));
    std::cout << "[ gap      ] " << HostedPlugin::formatName (GetParam()) << " Chorus Gain down between hats: the kick's first 5 ms "
              << juce::Decibels::gainToDecibels (peakOf (out.channels[0], 0, 240) / peakOf (expected.channels[0], 0, 240))
              << " dB against the gain down all along, largest difference " << largest << " (peak " << peak << ")" << std::endl;
    EXPECT_LT (largest, 1.0e-3f * peak) << "the kick glides from the old gain";
}

TEST_P (InstrumentHostTest, ABounceInLongBlocksSoundsAsPlaybackInShortOnes)
{
    // A host bouncing a project hands over blocks as long as it likes: claves at 0 s and again
    // once the effect fell silent behind them, inside one long block, rendered in long blocks and
    // in blocks of 256 by two instances of the same project. A host's automation lands between
    // blocks, at a sample where both block sizes start one.
    struct Bounce
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> values;
        double secondHitSeconds;
        int longBlock;
        /** The parameter the host automates (its first slot), or none, the sample where it moves
            and the normalised value it moves to. */
        const char* automated = nullptr;
        int automatedAt = 0;
        float automatedTo = 0.0f;
    };
    static constexpr int clavesNote = 75, shortBlock = 256;
    const Bounce bounces[] = {
        { "the Chorus as it comes on Bus 1, claves at 0 s and 1.315 s",
          { { "CL Route", "Bus 1" }, { "Bus 1 FX Chain Order", "51234" }, { "Bus 2 FX Chain Order", "6789" }, { "Chorus Active", "On" } },
          1.315,
          65536 },
        // The late units' lengths glide while the tail rings, and the Reverb's memory with them,
        // still falling where its gate closes.
        { "the Reverb as it comes on Bus 1, Late Size 30 m automated to its least at 2.048 s, claves at 0 s and 4.5 s",
          { { "CL Route", "Bus 1" }, { "Reverb Active", "On" }, { "Reverb Late Size", "30" } },
          4.5,
          98304,
          "Reverb Late Size",
          98304,
          0.0f },
    };
    for (const auto& b : bounces)
    {
        SCOPED_TRACE (b.name);
        const int secondHit = (int) (b.secondHitSeconds * rate), length = secondHit + (int) (0.7 * rate);
        const auto bounce = [this, &b, secondHit, length] (int block) {
            const auto instance = load (block);
            if (instance == nullptr)
                return Rendered {};
            juce::MemoryBlock hostState;
            auto document = pluginDocument (GetParam(), *instance, hostState);
            if (document == nullptr)
                return Rendered {};
            for (const auto& [name, value] : b.values)
                setSceneValue (*document, name, value);
            // The slot is found by its name while it is empty.
            auto* const slot = b.automated != nullptr ? firstSlot (*instance) : nullptr;
            if (b.automated != nullptr && (slot == nullptr || ! mapFirstSlot (*document, b.automated)))
                return Rendered {};
            giveState (*instance, withPluginDocument (GetParam(), hostState, *document));

            const int automatedAt = b.automated != nullptr ? b.automatedAt : length;
            const std::vector<std::pair<int, int>> notes { { clavesNote, 0 }, { clavesNote, secondHit } };
            auto out = render (*instance, automatedAt, notes, nullptr, block);
            if (automatedAt < length)
            {
                slot->setValue (b.automatedTo);
                std::vector<std::pair<int, int>> later;
                for (const auto& [note, at] : notes)
                    if (at >= automatedAt)
                        later.push_back ({ note, at - automatedAt });
                const auto rest = render (*instance, length - automatedAt, later, nullptr, block);
                for (size_t c = 0; c < out.channels.size(); ++c)
                    out.channels[c].insert (out.channels[c].end(), rest.channels[c].begin(), rest.channels[c].end());
            }
            return out;
        };
        const auto inLongBlocks = bounce (b.longBlock);
        const auto inShortBlocks = bounce (shortBlock);
        ASSERT_GE (inLongBlocks.channels.size(), 2u);
        ASSERT_GE (inShortBlocks.channels.size(), 2u);
        float largest = 0.0f;
        for (size_t c = 0; c < 2; ++c)
            for (size_t i = 0; i < (size_t) length; ++i)
                largest = std::max (largest, std::abs (inLongBlocks.channels[c][i] - inShortBlocks.channels[c][i]));
        const float late = std::max (peakOf (inShortBlocks.channels[0], secondHit), peakOf (inShortBlocks.channels[1], secondHit));
        std::cout << "[ bounce ] " << HostedPlugin::formatName (GetParam()) << ", " << b.name << ": the late claves' peak in blocks of "
                  << b.longBlock << " "
                  << std::max (peakOf (inLongBlocks.channels[0], secondHit), peakOf (inLongBlocks.channels[1], secondHit)) << ", of "
                  << shortBlock << " " << late << "; largest difference " << largest << std::endl;
        ASSERT_GT (peakOf (inShortBlocks.channels[0], 0, secondHit), 0.01f) << "the first claves are not heard";
        ASSERT_GT (late, 0.01f) << "the late claves are not heard";
        EXPECT_LE (largest, 1.0e-6f);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, InstrumentHostTest, ::testing::Values (Format::vst3, Format::lv2), formatLabel);
