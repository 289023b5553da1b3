#include <gtest/gtest.h>

#include "HostEditorWindow.h"
#include "HostedPlugin.h"
#include "../support/StateDocumentEdits.h"

#include <cmath>

using HostedPlugin::Format;
using HostedPlugin::documentOfChunk;

namespace
{
class HostedPluginTest : public ::testing::TestWithParam<Format>
{
protected:
    std::unique_ptr<juce::AudioPluginInstance> loadAt (double sampleRate, int blockSize)
    {
        juce::String error;
        auto instance = HostedPlugin::load (GetParam(), sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }
};

} // namespace

namespace HostedPlugin
{
void PrintTo (Format format, std::ostream* stream)
{
    *stream << formatName (format);
}
} // namespace HostedPlugin

namespace
{
std::string formatLabel (const ::testing::TestParamInfo<Format>& info)
{
    return HostedPlugin::formatName (info.param).toStdString();
}
} // namespace

TEST_P (HostedPluginTest, LoadsUnderTheProductName)
{
    const auto plugin = loadAt (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Tamborel 2");
    EXPECT_TRUE (plugin->getPluginDescription().isInstrument);
    if (GetParam() == Format::vst3)
    {
        // JUCE's LV2 host does not read the bundle's version.
        EXPECT_EQ (plugin->getPluginDescription().version, "2.0.3");
    }
    EXPECT_EQ (plugin->getPluginDescription().manufacturerName, "Orvo Group");
}

TEST_P (HostedPluginTest, TakesAndSendsMidi)
{
    const auto plugin = loadAt (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_TRUE (plugin->producesMidi());
}

TEST_P (HostedPluginTest, OffersSixteenStereoOutputsAndNoInput)
{
    const auto plugin = loadAt (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 0);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 32);
    ASSERT_EQ (plugin->getBusCount (false), 16);
    for (int bus = 0; bus < 16; ++bus)
    {
        const auto* output = plugin->getBus (false, bus);
        EXPECT_EQ (output->getCurrentLayout(), juce::AudioChannelSet::stereo()) << bus;
        EXPECT_TRUE (output->isEnabled()) << bus;
        EXPECT_EQ (output->getName(), "Output " + juce::String (bus + 1));
    }
}

TEST_P (HostedPluginTest, ReportsTheLatencyOfTheFactoryScenesRoom)
{
    const auto plugin = loadAt (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);
    // An LV2 plug-in reports its latency through an output port, read after a block.
    juce::AudioBuffer<float> buffer (plugin->getTotalNumOutputChannels(), 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 2; ++block)
    {
        buffer.clear();
        plugin->processBlock (buffer, midi);
    }
    // The room on Bus 1: the reverb's fixed 13 samples; nothing else delays the start-up scene.
    EXPECT_EQ (plugin->getLatencySamples(), 13);
    plugin->releaseResources();
}

TEST_P (HostedPluginTest, ProcessesBlocksOfOddSizesAtCommonRates)
{
    // Hosts hand over blocks of any size up to the prepared maximum, including single samples.
    constexpr int maximumBlock = 512;
    const int blockSizes[] = { 1, 7, 64, 127, 333, 511, 512, 13, 2, 480 };

    for (const double sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (sampleRate);
        const auto plugin = loadAt (sampleRate, maximumBlock);
        ASSERT_NE (plugin, nullptr);
        plugin->prepareToPlay (sampleRate, maximumBlock);

        const int channels = plugin->getTotalNumOutputChannels();
        ASSERT_EQ (channels, 32);
        juce::AudioBuffer<float> buffer (channels, maximumBlock);
        juce::MidiBuffer midi;
        int note = 36;

        for (int round = 0; round < 3; ++round)
        {
            for (const int size : blockSizes)
            {
                // The host's buffer holds rubbish on entry: an instrument must write every sample.
                buffer.setSize (channels, size, false, false, true);
                for (int channel = 0; channel < channels; ++channel)
                    juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 1234.0f, size);

                midi.clear();
                midi.addEvent (juce::MidiMessage::noteOn (10, note, (juce::uint8) 100), size / 2);
                midi.addEvent (juce::MidiMessage::noteOff (10, note), size - 1);
                note = note >= 51 ? 36 : note + 1;

                plugin->processBlock (buffer, midi);

                float peak = 0.0f;
                bool finite = true;
                for (int channel = 0; channel < channels; ++channel)
                    for (int i = 0; i < size; ++i)
                    {
                        const float sample = buffer.getSample (channel, i);
                        finite = finite && std::isfinite (sample);
                        peak = std::max (peak, std::abs (sample));
                    }
                ASSERT_TRUE (finite) << "block of " << size;
                // Well under the rubbish value: a drum machine's peaks stay within a few units of
                // full scale even with every instrument hit at once.
                ASSERT_LT (peak, 8.0f) << "block of " << size;
            }
        }
        plugin->releaseResources();
    }
}

TEST_P (HostedPluginTest, ShowsFiveHundredTwelveEmptyAutomationSlots)
{
    const auto plugin = loadAt (44100.0, 512);
    ASSERT_NE (plugin, nullptr);

    // The wrappers add parameters of their own (a bypass switch; in VST3 also the MIDI controller
    // emulation); the plug-in's 512 slots are the ones named "Parameter k", in slot order.
    juce::Array<juce::AudioProcessorParameter*> slots;
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (100).startsWith ("Parameter "))
            slots.add (parameter);

    ASSERT_EQ (slots.size(), 512);
    for (int slot = 0; slot < 512; ++slot)
    {
        EXPECT_EQ (slots[slot]->getName (100), "Parameter " + juce::String (slot + 1)) << slot;
        EXPECT_FLOAT_EQ (slots[slot]->getDefaultValue(), 0.0f) << slot;
    }
    if (GetParam() == Format::vst3)
    {
        // The plug-in's own parameters come first in VST3.
        EXPECT_EQ (plugin->getParameters().indexOf (slots[0]), 0);
    }

    // An empty slot keeps the value the host sets and shows it with eight decimals.
    slots[41]->setValueNotifyingHost (0.25f);
    EXPECT_FLOAT_EQ (slots[41]->getValue(), 0.25f);
    if (GetParam() == Format::vst3)
    {
        EXPECT_EQ (slots[41]->getCurrentValueAsText(), "0.25000000");
    }
}

TEST_P (HostedPluginTest, HandsOverAStateChunkInBinaryXmlFormThatRoundTrips)
{
    const auto first = loadAt (44100.0, 512);
    ASSERT_NE (first, nullptr);
    juce::MemoryBlock hostState;
    first->getStateInformation (hostState);

    const auto chunk = HostedPlugin::extractPluginChunk (GetParam(), hostState);
    ASSERT_GT (chunk.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (chunk.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    const auto length = (size_t) juce::ByteOrder::littleEndianInt (bytes + 4);
    // The VST3 wrapper appends its own private data after the plug-in's chunk.
    ASSERT_LE (length + 9, chunk.getSize());
    EXPECT_EQ (bytes[8 + length], 0);
    const auto text = juce::String::fromUTF8 (bytes + 8, (int) length);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PluginState application=\"Tamborel 2\""));
    EXPECT_FALSE (text.containsChar ('\n'));
    const auto document = juce::parseXML (text);
    ASSERT_NE (document, nullptr);
    EXPECT_NE (document->getChildByName ("HostAutomationMap"), nullptr);
    EXPECT_NE (document->getChildByName ("MidiControlMap"), nullptr);
    // The editor was never opened: its part names the skin it opens with, however soon the
    // host asks.
    const auto* editorPart = document->getChildByName ("Editor");
    ASSERT_NE (editorPart, nullptr);
    const auto* skin = editorPart->getChildByName ("Skin");
    ASSERT_NE (skin, nullptr);
    EXPECT_EQ (skin->getStringAttribute ("theme"), "Default");
    EXPECT_EQ (skin->getStringAttribute ("name"), "1290");

    // A second instance given the state hands back the same plug-in chunk.
    const auto second = loadAt (48000.0, 256);
    ASSERT_NE (second, nullptr);
    second->setStateInformation (hostState.getData(), (int) hostState.getSize());
    juce::MemoryBlock secondState;
    second->getStateInformation (secondState);
    const auto secondChunk = HostedPlugin::extractPluginChunk (GetParam(), secondState);
    ASSERT_GT (secondChunk.getSize(), 9u);
    EXPECT_EQ (juce::String::fromUTF8 (static_cast<const char*> (secondChunk.getData()) + 8, (int) length), text);
}

namespace
{
/** A plug-in chunk of the document, in the exact form the plug-in writes. */
juce::MemoryBlock chunkOfDocument (const juce::XmlElement& document)
{
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (document, chunk);
    return chunk;
}

/** The values of a `Preset` element under the named child of a state document, by name. */
juce::StringPairArray presetValues (const juce::XmlElement& document, const juce::String& child)
{
    juce::StringPairArray values;
    if (const auto* holder = document.getChildByName (child))
        if (const auto* preset = holder->getChildByName ("Preset"))
            if (const auto* parameters = preset->getChildByName ("Parameters"))
                for (const auto* param : parameters->getChildIterator())
                    values.set (param->getStringAttribute ("name"), param->getStringAttribute ("value"));
    return values;
}

/** Hands the host state to the instance; LV2 delivers it asynchronously, on the next block. */
void giveState (juce::AudioPluginInstance& instance, const juce::MemoryBlock& hostState)
{
    instance.setStateInformation (hostState.getData(), (int) hostState.getSize());
    juce::AudioBuffer<float> buffer (instance.getTotalNumOutputChannels(), 64);
    buffer.clear();
    juce::MidiBuffer midi;
    instance.processBlock (buffer, midi);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int sample = 0; sample < buffer.getNumSamples(); ++sample)
            ASSERT_TRUE (std::isfinite (buffer.getSample (channel, sample)));
}

std::unique_ptr<juce::XmlElement> documentOfInstance (Format format, juce::AudioPluginInstance& instance)
{
    juce::MemoryBlock state;
    instance.getStateInformation (state);
    return documentOfChunk (HostedPlugin::extractPluginChunk (format, state));
}
} // namespace

TEST_P (HostedPluginTest, AnEditedChunkCarriesItsQualitiesIntoASecondInstance)
{
    const auto first = loadAt (44100.0, 64);
    ASSERT_NE (first, nullptr);
    first->prepareToPlay (44100.0, 64);
    juce::MemoryBlock hostState;
    first->getStateInformation (hostState);
    const auto original = documentOfChunk (HostedPlugin::extractPluginChunk (GetParam(), hostState));
    ASSERT_NE (original, nullptr);

    // Real-time quality "High" and offline "Ultra", edited into the chunk the host keeps.
    auto edited = std::make_unique<juce::XmlElement> (*original);
    auto* parameters = edited->getChildByName ("ProcessingQuality")->getChildByName ("Preset")->getChildByName ("Parameters");
    ASSERT_NE (parameters, nullptr);
    for (auto* param : parameters->getChildIterator())
        param->setAttribute ("value", param->getStringAttribute ("name").startsWith ("Real-time") ? "High" : "Ultra");
    const auto editedState = HostedPlugin::replacePluginChunk (GetParam(), hostState, chunkOfDocument (*edited));
    ASSERT_FALSE (editedState.isEmpty());

    const auto second = loadAt (48000.0, 64);
    ASSERT_NE (second, nullptr);
    second->prepareToPlay (48000.0, 64);
    giveState (*second, editedState);
    const auto back = documentOfInstance (GetParam(), *second);
    ASSERT_NE (back, nullptr);
    const auto qualities = presetValues (*back, "ProcessingQuality");
    EXPECT_EQ (qualities["Real-time Processing Quality"], "High");
    EXPECT_EQ (qualities["Offline Processing Quality"], "Ultra");
    EXPECT_EQ (presetValues (*back, "ParametersState"), presetValues (*original, "ParametersState"));
    EXPECT_EQ (presetValues (*back, "NotPresetableParams"), presetValues (*original, "NotPresetableParams"));
    second->releaseResources();

    // Damaged chunks leave an instance processing with a fresh instance's values.
    const auto editedText = edited->toString (juce::XmlElement::TextFormat().singleLine());
    auto chunkOf = [] (const juce::String& text, int lengthField, const char* magic)
    {
        juce::MemoryOutputStream out;
        out.write (magic, 4);
        out.writeInt (lengthField);
        out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
        out.writeByte (0);
        return out.getMemoryBlock();
    };
    const auto bytes = (int) editedText.getNumBytesAsUTF8();
    const auto half = editedText.substring (0, editedText.length() / 2);
    const auto foreign = editedText.replace ("application=\"Tamborel 2\"", "application=\"Mirovan 2\"");
    const juce::MemoryBlock damaged[] = {
        chunkOf (half, (int) half.getNumBytesAsUTF8(), "VC2!"),         // truncated
        chunkOf (editedText, bytes, "XC2!"),                            // wrong magic
        chunkOf (half, bytes * 3, "VC2!"),                              // length beyond the data
        chunkOf (foreign, (int) foreign.getNumBytesAsUTF8(), "VC2!"),   // another product
        chunkOf ("<<not XML>>", 11, "VC2!"),
    };

    for (size_t i = 0; i < std::size (damaged); ++i)
    {
        const auto& chunk = damaged[i];
        const auto instance = loadAt (44100.0, 64);
        ASSERT_NE (instance, nullptr);
        instance->prepareToPlay (44100.0, 64);
        giveState (*instance, HostedPlugin::replacePluginChunk (GetParam(), hostState, chunk));
        const auto after = documentOfInstance (GetParam(), *instance);
        ASSERT_NE (after, nullptr) << i;
        EXPECT_EQ (presetValues (*after, "ProcessingQuality"), presetValues (*original, "ProcessingQuality")) << i;
        EXPECT_EQ (presetValues (*after, "ParametersState"), presetValues (*original, "ParametersState")) << i;
        instance->releaseResources();
    }
}

namespace
{
/** Runs the host's message loop until the window has the size, or for at most 200 rounds: the
    plug-in may still be taking a state it was handed (on its own message thread) and loading the
    skin that state names, and the window follows the editor's size when it changes. Not a time
    limit on the plug-in: a loaded machine gets all the rounds it needs before the check. */
void waitForSize (juce::AudioProcessorEditor& window, int width, int height)
{
    for (int round = 0; round < 200 && (window.getWidth() != width || window.getHeight() != height); ++round)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
}

/** Opens the editor twice in a window and checks its size each time: the default skin's size at a
    system scale of 1. */
void openEditorTwice (juce::AudioPluginInstance& plugin, int width, int height)
{
    ASSERT_TRUE (plugin.hasEditor());
    for (int opening = 0; opening < 2; ++opening)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "opening " << opening;
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        waitForSize (*editor, width, height);

        EXPECT_EQ (editor->getWidth(), width) << "opening " << opening;
        EXPECT_EQ (editor->getHeight(), height) << "opening " << opening;
        HostEditorWindow::close (plugin, editor);
    }
}

juce::XmlElement* findElement (juce::XmlElement& parent, const juce::String& tag)
{
    if (parent.hasTagName (tag))
        return &parent;
    for (auto* child : parent.getChildIterator())
        if (auto* found = findElement (*child, tag))
            return found;
    return nullptr;
}
} // namespace

TEST_P (HostedPluginTest, OpensItsEditorInAWindow)
{
    // Needs a display: registered a second time to run under Xvfb, skipped where there is none.
    if (juce::SystemStats::getEnvironmentVariable ("TAMBOREL_TEST_HOST_HEADLESS", {}).isNotEmpty())
        GTEST_SKIP() << "no display";

    const auto plugin = loadAt (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    // The factory state asks for the product skin at 100 %. The editor is as high as the bottom
    // panel "Int Seq" chooses: off in the factory scene, so the external one's bottom, 504.
    openEditorTwice (*plugin, 1290, 504);
}

TEST_P (HostedPluginTest, ClosesItsEditorInAWindowRightAfterThePlugInsWindowMoved)
{
    if (juce::SystemStats::getEnvironmentVariable ("TAMBOREL_TEST_HOST_HEADLESS", {}).isNotEmpty())
        GTEST_SKIP() << "no display";

    // A window closed just after the plug-in's window was configured (resized by the plug-in, or
    // moved) while the host had read the event but not yet delivered the call the embedding queued
    // for it: one pass of the host's loop reads the event, the window is then closed.
    const auto plugin = loadAt (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    for (int opening = 0; opening < 2; ++opening)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr) << "opening " << opening;
        editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        waitForSize (*editor, 1290, 504);
        EXPECT_EQ (editor->getHeight(), 504) << "opening " << opening;

        EXPECT_GT (HostEditorWindow::movePlugInWindows (*editor), 0) << "opening " << opening;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
        HostEditorWindow::close (*plugin, editor);
        EXPECT_EQ (plugin->getActiveEditor(), nullptr) << "opening " << opening;
    }
}

TEST_P (HostedPluginTest, OpensItsEditorInAWindowAtTwiceTheSize)
{
    if (juce::SystemStats::getEnvironmentVariable ("TAMBOREL_TEST_HOST_HEADLESS", {}).isNotEmpty())
        GTEST_SKIP() << "no display";

    // The same state with the 200 % package chosen, as a host restores a project saved that way.
    const auto first = loadAt (44100.0, 512);
    ASSERT_NE (first, nullptr);
    juce::MemoryBlock hostState;
    first->getStateInformation (hostState);
    auto document = documentOfChunk (HostedPlugin::extractPluginChunk (GetParam(), hostState));
    ASSERT_NE (document, nullptr);
    auto* skin = findElement (*document, "Skin");
    ASSERT_NE (skin, nullptr);
    // Before the editor has been opened the element names no skin yet; the product's default is
    // then "Default"/"1290".
    skin->setAttribute ("theme", "Default");
    skin->setAttribute ("name", "2580");
    const auto edited = HostedPlugin::replacePluginChunk (GetParam(), hostState, chunkOfDocument (*document));
    ASSERT_FALSE (edited.isEmpty());

    const auto second = loadAt (44100.0, 512);
    ASSERT_NE (second, nullptr);
    giveState (*second, edited);
    openEditorTwice (*second, 2580, 1008);
}

TEST_P (HostedPluginTest, ItsOpenEditorFollowsIntSeqInHeight)
{
    if (juce::SystemStats::getEnvironmentVariable ("TAMBOREL_TEST_HOST_HEADLESS", {}).isNotEmpty())
        GTEST_SKIP() << "no display";

    const auto plugin = loadAt (44100.0, 512);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (44100.0, 512);
    juce::MemoryBlock hostState;
    plugin->getStateInformation (hostState);
    const auto document = documentOfChunk (HostedPlugin::extractPluginChunk (GetParam(), hostState));
    ASSERT_NE (document, nullptr);
    auto stateWithIntSeq = [&] (const juce::String& value)
    {
        juce::XmlElement edited (*document);
        TestSupport::setSceneValue (edited, "Int Seq", value);
        return HostedPlugin::replacePluginChunk (GetParam(), hostState, chunkOfDocument (edited));
    };

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    editor->addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    editor->setVisible (true);
    // The product skin's bottom panels start at 440: the internal one is 420 high, the external 64.
    // The editor resizes itself asynchronously and the host's window follows.
    waitForSize (*editor, 1290, 504);
    EXPECT_EQ (editor->getHeight(), 504);
    for (const auto& [intSeq, height] : { std::pair { "on", 860 }, std::pair { "off", 504 }, std::pair { "on", 860 } })
    {
        giveState (*plugin, stateWithIntSeq (intSeq));
        waitForSize (*editor, 1290, height);
        EXPECT_EQ (editor->getHeight(), height) << intSeq;
        EXPECT_EQ (editor->getWidth(), 1290) << intSeq;
    }
    HostEditorWindow::close (*plugin, editor);
    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPluginTest, ::testing::Values (Format::vst3, Format::lv2), formatLabel);
