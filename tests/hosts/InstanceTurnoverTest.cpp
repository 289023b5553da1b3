// Instances made, played, handed a state and deleted one after another, as a host does when it
// opens projects or duplicates tracks, with the host's message loop dispatching between the
// steps. On Linux the plug-in's own message thread runs beside every call the host makes, so this
// is where a call from the plug-in into its format wrapper can meet a wrapper that is still being
// connected or already being taken apart: the run must finish, every instance must sound, and
// every change a hand-over makes must reach the host.
#include <gtest/gtest.h>

#include "HostedPlugin.h"
#include "../support/StateDocumentEdits.h"

#include <array>
#include <cmath>
#include <cstdlib>

using HostedPlugin::Format;
using HostedPlugin::documentOfChunk;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 256;
// Every instance costs the engine's allocations, so CI makes 24 per format in a row;
// TAMBOREL_TURNOVER_INSTANCES asks for more (a long run outside CI).
constexpr int defaultInstances = 24;
// Generous: a hand-over's changes reach the host within a few message-loop turns; the bound only
// keeps a run that never hears them from hanging.
constexpr double waitLimitMs = 10000.0;

/** Two host-automation maps the rounds alternate between: slots 1-4 hold other parameters. */
const std::array<std::array<const char*, 4>, 2> slotNames { { { "BD Tone", "SD Snappy", "CH Decay", "Master Output Volume" },
                                                              { "SD Tone", "BD Decay", "Master Output Volume", "BD Tone" } } };

/** A state document made into the round's variant: its slot map, and the master limiter (whose
    look-ahead is latency) on in odd variants. */
void makeVariant (juce::XmlElement& document, int variant)
{
    TestSupport::setSceneValue (document, "Master Limiter Active", variant == 1 ? "On" : "Off");

    auto* map = document.getChildByName ("HostAutomationMap");
    if (map == nullptr)
        return;
    map->deleteAllChildElements();
    for (int slot = 0; slot < 4; ++slot)
    {
        auto* child = map->createNewChildElement ("Slot");
        child->setAttribute ("index", slot + 1);
        child->setAttribute ("param", slotNames[(size_t) variant][(size_t) slot]);
    }
}

/** The slot names a state document's map gives, in slot order (empty text for an empty slot). */
juce::StringArray mappedNames (const juce::XmlElement& document)
{
    juce::StringArray names { "", "", "", "" };
    if (const auto* map = document.getChildByName ("HostAutomationMap"))
        for (const auto* slot : map->getChildIterator())
        {
            const int index = slot->getIntAttribute ("index") - 1;
            if (juce::isPositiveAndBelow (index, 4))
                names.set (index, slot->getStringAttribute ("param"));
        }
    return names;
}

/** Renders one block; a note, when given, starts at its first sample. Returns the block's peak. */
float renderBlock (juce::AudioPluginInstance& instance, int note = -1)
{
    juce::AudioBuffer<float> buffer (instance.getTotalNumOutputChannels(), blockSize);
    buffer.clear();
    juce::MidiBuffer midi;
    if (note >= 0)
        midi.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
    instance.processBlock (buffer, midi);
    float peak = 0.0f;
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < blockSize; ++i)
        {
            const float x = buffer.getSample (channel, i);
            peak = std::isfinite (x) ? std::max (peak, std::abs (x)) : std::numeric_limits<float>::infinity();
        }
    return peak;
}

/** Lets the host's message loop dispatch, rendering a block per turn (LV2 reports its latency
    after a block), until the condition holds or the wait limit passes; whether it held. */
template <typename Condition>
bool dispatchUntil (juce::AudioPluginInstance& instance, Condition&& condition)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() - start > waitLimitMs)
            return false;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
        renderBlock (instance);
    }
    return true;
}

/** What the instance's own state says of the master limiter, for a failure's message: its
    "Master Limiter Active" value, or why there is none. */
std::string limiterInStateOf (juce::AudioPluginInstance& instance, Format format)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    auto document = documentOfChunk (HostedPlugin::extractPluginChunk (format, state));
    if (document == nullptr)
        return "no state document";
    const auto* limiter = TestSupport::findSceneValue (*document, "Master Limiter Active");
    return limiter != nullptr ? limiter->getStringAttribute ("value").toStdString() : "no limiter value";
}

/** The names the host shows for the first four plug-in slots (VST3 lists them first). */
juce::StringArray hostSlotNames (juce::AudioPluginInstance& instance)
{
    juce::StringArray names;
    for (int slot = 0; slot < 4; ++slot)
        names.add (instance.getParameters()[slot]->getName (100));
    return names;
}

/** The rounds of a run: JUCE's LV2 host makes a second instance at every preparation (it
    cannot change an instance's rate), handing the first one's state over and deleting it. */
int roundsFor (Format format)
{
    const auto* asked = std::getenv ("TAMBOREL_TURNOVER_INSTANCES");
    const int instances = asked != nullptr && std::atoi (asked) > 0 ? std::atoi (asked) : defaultInstances;
    return format == Format::lv2 ? (instances + 1) / 2 : instances;
}

class InstanceTurnoverTest : public ::testing::TestWithParam<Format>
{
};

std::string formatLabel (const ::testing::TestParamInfo<Format>& info)
{
    return HostedPlugin::formatName (info.param).toStdString();
}
} // namespace

TEST_P (InstanceTurnoverTest, InstancesInARowPlayAndPassTheirStatesOn)
{
    HostedPlugin::Loader loader (GetParam());
    juce::MemoryBlock handedState;
    int factoryLatency = -1, limiterLatency = -1;

    for (int round = 0; round < roundsFor (GetParam()); ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        const int variant = round % 2;

        juce::String error;
        auto instance = loader.create (rate, blockSize, error);
        ASSERT_NE (instance, nullptr) << error.toStdString();
        instance->enableAllBuses();
        instance->prepareToPlay (rate, blockSize);
        renderBlock (*instance);

        // Every fresh instance reports the factory scene's latency once prepared (VST3 hosts read
        // it as they activate the plug-in, LV2 hosts after a block).
        if (factoryLatency < 0)
            factoryLatency = instance->getLatencySamples();
        EXPECT_EQ (instance->getLatencySamples(), factoryLatency) << "a fresh instance's latency";

        // The state comes from the instance before, made into this round's variant.
        if (handedState.isEmpty())
            instance->getStateInformation (handedState);
        const auto source = handedState;
        auto document = documentOfChunk (HostedPlugin::extractPluginChunk (GetParam(), source));
        ASSERT_NE (document, nullptr);
        makeVariant (*document, variant);
        juce::MemoryBlock chunk;
        juce::AudioProcessor::copyXmlToBinary (*document, chunk);
        const auto state = HostedPlugin::replacePluginChunk (GetParam(), source, chunk);
        ASSERT_FALSE (state.isEmpty());
        instance->setStateInformation (state.getData(), (int) state.getSize());

        // What the hand-over changed is the wrapper's to know when the host's call returns, as it
        // is where the host's thread is the message thread: VST3 hosts ask the plug-in for its
        // parameters' names, LV2 hosts read the latency after the next block.
        if (GetParam() == Format::vst3)
        {
            const juce::StringArray expected (slotNames[(size_t) variant].data(), 4);
            EXPECT_EQ (hostSlotNames (*instance).joinIntoString (", ").toStdString(), expected.joinIntoString (", ").toStdString())
                << "the host's slot names right after the hand-over";
        }
        else if (limiterLatency >= 0)
        {
            renderBlock (*instance);
            EXPECT_EQ (instance->getLatencySamples(), variant == 1 ? limiterLatency : factoryLatency)
                << "the latency with the block after the hand-over";
        }

        // The latency reaches the host (VST3 hosts hear of it on their message thread).
        if (variant == 1)
        {
            ASSERT_TRUE (dispatchUntil (*instance, [&] { return instance->getLatencySamples() != factoryLatency; }))
                << "the limiter's latency never reached the host: it reports " << instance->getLatencySamples()
                << " samples, the factory scene " << factoryLatency << "; the limiter in its state: "
                << limiterInStateOf (*instance, GetParam());
            if (limiterLatency < 0)
                limiterLatency = instance->getLatencySamples();
            EXPECT_GT (limiterLatency, factoryLatency);
            EXPECT_EQ (instance->getLatencySamples(), limiterLatency);
        }

        // It plays: a bass drum at once, finite everywhere.
        float peak = renderBlock (*instance, 36);
        for (int block = 0; block < 8; ++block)
            peak = std::max (peak, renderBlock (*instance));
        ASSERT_TRUE (std::isfinite (peak));
        EXPECT_GT (peak, juce::Decibels::decibelsToGain (-40.0f)) << "the note is silent";

        // And hands on what it was given.
        instance->getStateInformation (handedState);
        const auto handedDocument = documentOfChunk (HostedPlugin::extractPluginChunk (GetParam(), handedState));
        ASSERT_NE (handedDocument, nullptr);
        EXPECT_EQ (mappedNames (*handedDocument).joinIntoString (", ").toStdString(),
                   juce::StringArray (slotNames[(size_t) variant].data(), 4).joinIntoString (", ").toStdString());

        instance->releaseResources();
        instance.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats, InstanceTurnoverTest, ::testing::Values (Format::vst3, Format::lv2), formatLabel);
