/*
 * Checks the host-facing side of the plug-in's processor: its buses and single program, the 512
 * host parameter slots and how they mirror the parameters assigned to them, the binary state chunk
 * and how malformed chunks are handled, the editor window that wraps one long-lived editor, and
 * audio and MIDI through processBlock. Each test builds its own processor through makeProcessor,
 * which sets the wrapper type JUCE reads at construction. chunkOf hand-builds state chunks in the
 * layout the chunk test reads back, and firstAutomatable picks the parameters that slots are
 * given.
 */
#include <gtest/gtest.h>

#include "core/BasePlugin.h"
#include "gui/BasePluginEditor.h"
#include "host/AudioProcessorEditorWrapper.h"
#include "host/PluginAudioProcessor.h"
#include "parameters/ParameterManager.h"

namespace
{
/** Builds the processor as the given plug-in wrapper would. */
std::unique_ptr<PluginAudioProcessor> makeProcessor (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST3)
{
    // JUCE reads the type while the processor is constructed, so it must be set before
    // make_unique. Resetting it afterwards keeps processors built later from inheriting the type.
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<PluginAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

// Lays out a chunk as the 4-byte magic, a little-endian 4-byte length, the UTF-8 text and a
// closing zero byte. lengthField is written as given, not computed, so tests can make it disagree
// with the text. For empty text the chunk is 4 + 4 + 0 + 1 = 9 bytes.
juce::MemoryBlock chunkOf (const juce::String& text, int lengthField)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt (lengthField);
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

// Answers the automatable parameter that comes after skip others in registration order, so skip 1
// gives the second one; nullptr when there are too few. The && keeps skip from counting down on
// parameters that are not automatable.
Parameter* firstAutomatable (BasePlugin& plugin, int skip = 0)
{
    auto& manager = plugin.getParameterManager();
    for (int i = 0; i < manager.getNumParameters(); ++i)
        if (auto* parameter = manager.getParameterAt (i); parameter->isAutomatable() && skip-- == 0)
            return parameter;
    return nullptr;
}
} // namespace

TEST (PluginAudioProcessor, OffersSixteenStereoOutputsAndNoInput)
{
    const auto processor = makeProcessor();
    EXPECT_EQ (processor->getName(), "Tamborel 2");
    EXPECT_EQ (processor->getBusCount (true), 0);
    // An assertion rather than an expectation, because the loop below indexes all sixteen buses.
    ASSERT_EQ (processor->getBusCount (false), 16);
    for (int i = 0; i < 16; ++i)
    {
        const auto* bus = processor->getBus (false, i);
        EXPECT_EQ (bus->getName(), "Output " + juce::String (i + 1));
        EXPECT_EQ (bus->getDefaultLayout(), juce::AudioChannelSet::stereo());
    }
    EXPECT_TRUE (processor->acceptsMidi());
    EXPECT_TRUE (processor->producesMidi());
    EXPECT_TRUE (processor->hasEditor());
    EXPECT_EQ (processor->getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor->getNumPrograms(), 1);
}

TEST (PluginAudioProcessor, TheOneProgramHasANameHostsCanShow)
{
    // Hosts list the program by its name: VST3's program list, and the preset the LV2 build
    // writes into the bundle's manifest, where the name stands between quotes as it is.
    const auto processor = makeProcessor();
    ASSERT_EQ (processor->getNumPrograms(), 1);
    ASSERT_EQ (processor->getCurrentProgram(), 0);
    const auto name = processor->getProgramName (0);
    EXPECT_FALSE (name.trim().isEmpty()) << "an empty name leaves the host nothing to show";
    EXPECT_EQ (name, name.trim());
    // Quotes, backslashes, line breaks and tabs would all need escaping inside the manifest's
    // quoted name.
    EXPECT_FALSE (name.containsAnyOf ("\"\\\r\n\t")) << name;

    // The manifest is written once, at build time: a scene loaded later leaves the name the
    // host read from it.
    processor->getPlugin().setPresetName ("Another Scene", 0);
    ASSERT_EQ (processor->getPlugin().getPresetName (0), "Another Scene");
    EXPECT_EQ (processor->getProgramName (0), name);
}

TEST (PluginAudioProcessor, HostsChangeTheNumberOfOutputsWithinTheAcceptedLayouts)
{
    const auto processor = makeProcessor();
    while (processor->canRemoveBus (false))
        ASSERT_TRUE (processor->removeBus (false));
    // The accepted layouts run from one output bus up to 23, and an input bus can never be added.
    EXPECT_EQ (processor->getBusCount (false), 1);
    while (processor->canAddBus (false))
        ASSERT_TRUE (processor->addBus (false));
    EXPECT_EQ (processor->getBusCount (false), 23);
    EXPECT_FALSE (processor->canAddBus (true));
}

TEST (PluginAudioProcessor, PublishesFiveHundredTwelveUngroupedSlots)
{
    const auto processor = makeProcessor();
    const auto& parameters = processor->getParameters();
    ASSERT_EQ (parameters.size(), 512);
    EXPECT_TRUE (processor->getParameterTree().getSubgroups (false).isEmpty());
    for (int k = 0; k < 512; ++k)
    {
        // A slot's parameter index equals its position, while names count from one: slot 0 is
        // "Parameter 1".
        ASSERT_EQ (parameters[k]->getParameterIndex(), k);
        ASSERT_EQ (parameters[k]->getName (100), "Parameter " + juce::String (k + 1));
    }
    EXPECT_FALSE (parameters[0]->isDiscrete());
    EXPECT_FALSE (parameters[0]->isBoolean());
    EXPECT_TRUE (parameters[0]->isAutomatable());
    EXPECT_FALSE (parameters[0]->isOrientationInverted());
    EXPECT_EQ (parameters[0]->getCategory(), juce::AudioProcessorParameter::genericParameter);
}

TEST (PluginAudioProcessor, AnEmptySlotKeepsTheHostsValue)
{
    const auto processor = makeProcessor();
    auto* slot = processor->getParameters()[41];
    EXPECT_EQ (slot->getName (100), "Parameter 42");
    EXPECT_EQ (slot->getLabel(), "");
    EXPECT_FLOAT_EQ (slot->getDefaultValue(), 0.0f);
    EXPECT_FLOAT_EQ (slot->getValue(), 0.0f);
    EXPECT_FALSE (slot->isMetaParameter());
    // With no parameter behind it, the slot keeps whatever the host sets. getText formats that
    // kept value, not the value asked for, with eight decimals, and getValueForText gives 0 for
    // any text.
    slot->setValue (0.25f);
    EXPECT_FLOAT_EQ (slot->getValue(), 0.25f);
    EXPECT_EQ (slot->getText (0.9f, 100), "0.25000000");
    EXPECT_FLOAT_EQ (slot->getValueForText ("0.5"), 0.0f);
}

TEST (PluginAudioProcessor, AnOccupiedSlotShowsItsParameter)
{
    const auto processor = makeProcessor();
    auto& plugin = processor->getPlugin();
    auto* parameter = firstAutomatable (plugin);
    ASSERT_NE (parameter, nullptr);
    plugin.assignHostSlot (3, parameter, true);

    auto* slot = processor->getParameters()[3];
    EXPECT_EQ (slot->getName (100), parameter->getName().substring (0, 100));
    EXPECT_EQ (slot->getName (4), parameter->getName().substring (0, 4));
    // A maximum length of zero or below gives an empty name rather than the whole name.
    EXPECT_EQ (slot->getName (0), "");
    EXPECT_EQ (slot->getName (-1), "");
    // The text is the parameter's own display text of its current value, whatever is asked.
    EXPECT_EQ (slot->getText (0.0f, 100), parameter->getDisplayText().substring (0, 100));
    EXPECT_EQ (slot->getText (1.0f, 100), parameter->getDisplayText().substring (0, 100));
    // Even when 0 characters are asked for, the text must stay within 256 characters.
    EXPECT_LE (slot->getText (0.5f, 0).length(), 256);
    EXPECT_FLOAT_EQ (slot->getValue(), parameter->getNormalisedValue());
    // The slot's default is the manager's startup value for this parameter, not the parameter's
    // current value.
    EXPECT_FLOAT_EQ (slot->getDefaultValue(), plugin.getParameterManager().getStartupValue (parameter->getIndex()));

    // Picks the end farther from the current value so the change always shows: from 0.7 it sets
    // 0.0, from 0.3 it sets 1.0.
    const float target = parameter->getNormalisedValue() > 0.5f ? 0.0f : 1.0f;
    slot->setValue (target);
    EXPECT_FLOAT_EQ (parameter->getNormalisedValue(), target);

    // Emptied, the host parameter falls back to its cached value and its plain name.
    plugin.removeFromHostSlot (parameter);
    EXPECT_EQ (slot->getName (100), "Parameter 4");
    // The value the slot falls back to is the last one set through it.
    EXPECT_FLOAT_EQ (slot->getValue(), target);
}

TEST (PluginAudioProcessor, LogicHostsGetTwoDecimals)
{
    const auto processor = makeProcessor();
    // With the third argument true, the text of 0.256 is rounded to two decimals and is not
    // shortened to the two characters asked for.
    PluginAudioProcessor::PluginAudioProcessorParameter logicSlot (processor->getPlugin(), 0, true);
    EXPECT_EQ (logicSlot.getText (0.256f, 2), "0.26") << "returned whole, not cut";
    // The same slot index with the third argument false gives no text, no name and a value of 0.
    PluginAudioProcessor::PluginAudioProcessorParameter otherSlot (processor->getPlugin(), 0, false);
    EXPECT_EQ (otherSlot.getText (0.256f, 2), "") << "a parameter outside the slots has no text";
    EXPECT_EQ (otherSlot.getName (100), "");
    EXPECT_FLOAT_EQ (otherSlot.getValue(), 0.0f);
}

TEST (PluginAudioProcessor, TheStateChunkIsBinaryXml)
{
    const auto processor = makeProcessor();
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);

    // The framing is the magic, the length and the closing zero, 9 bytes in all, so any document
    // makes the chunk larger.
    ASSERT_GT (chunk.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (chunk.getData());
    EXPECT_EQ (juce::String (bytes, 4), "VC2!");
    // The magic's four bytes, read as one little-endian int.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ ((size_t) juce::ByteOrder::littleEndianInt (bytes + 4), chunk.getSize() - 9);
    EXPECT_EQ (bytes[chunk.getSize() - 1], 0);
    // The text starts after the magic and the length field at byte 8, and its length leaves out
    // the closing zero.
    const auto text = juce::String::fromUTF8 (bytes + 8, (int) chunk.getSize() - 9);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PluginState application=\"Tamborel 2\">"));
    EXPECT_FALSE (text.containsChar ('\n'));
}

TEST (PluginAudioProcessor, UnderAaxTheFirstAnswerIsOneZeroByteUntilAHandOver)
{
    const auto processor = makeProcessor (juce::AudioProcessor::wrapperType_AAX);
    juce::MemoryBlock chunk;
    processor->getStateInformation (chunk);
    // Under AAX the first request for state answers one zero byte instead of the document.
    ASSERT_EQ (chunk.getSize(), 1u);
    EXPECT_EQ (static_cast<const char*> (chunk.getData())[0], 0);

    // Handing back that one byte ends the zero-byte answers.
    processor->setStateInformation (chunk.getData(), (int) chunk.getSize());
    // After that byte has been handed back, the full document is answered.
    processor->getStateInformation (chunk);
    EXPECT_GT (chunk.getSize(), 9u);

    // Other wrappers get the document at once.
    const auto vst3 = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    vst3->getStateInformation (chunk);
    EXPECT_GT (chunk.getSize(), 9u);
}

TEST (PluginAudioProcessor, StateRoundTripsAndBrokenChunksAreIgnored)
{
    const auto source = makeProcessor();
    auto& sourcePlugin = source->getPlugin();
    auto* parameter = firstAutomatable (sourcePlugin);
    sourcePlugin.assignHostSlot (7, parameter, true);
    juce::MemoryBlock chunk;
    source->getStateInformation (chunk);

    const auto target = makeProcessor();
    auto& plugin = target->getPlugin();
    target->setStateInformation (chunk.getData(), (int) chunk.getSize());
    // One hand-over so far: this setStateInformation call.
    EXPECT_EQ (plugin.getStateHandOverCount(), 1);
    ASSERT_NE (plugin.getHostSlotParameter (7), nullptr);
    EXPECT_EQ (plugin.getHostSlotParameter (7)->getIndex(), parameter->getIndex());
    juce::MemoryBlock again;
    target->getStateInformation (again);
    // Saving the restored state reproduces the source chunk byte for byte.
    EXPECT_EQ (again, chunk);

    // None of these reaches the plug-in; each still counts as a hand-over.
    const auto emptyMap = juce::String ("<PluginState application=\"Tamborel 2\"><HostAutomationMap name=\"Tamborel 2\"/></PluginState>");
    // Each entry breaks a different check: an empty text, a negative length, XML that does not
    // parse, a wrong magic, and a chunk too short to hold a length.
    const juce::MemoryBlock broken[] = {
        chunkOf ("", 0),                                  // 9 bytes, length 0
        chunkOf (emptyMap, -5),                           // negative length
        chunkOf ("<PluginState", 12),                     // text that does not parse
        juce::MemoryBlock ("XYZ!\x10\0\0\0<a/>", 12),     // another magic
        juce::MemoryBlock ("VC2!", 4),                    // short
    };
    for (const auto& block : broken)
        target->setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_NE (plugin.getHostSlotParameter (7), nullptr);
    // The valid chunk plus the five broken ones makes six hand-overs, while slot 7 stays assigned.
    EXPECT_EQ (plugin.getStateHandOverCount(), 6);

    // A length beyond the data reads the text there is.
    const auto shortened = chunkOf (emptyMap, 100 + emptyMap.length());
    // The length field claims 100 bytes more than the text, and the closing zero is dropped as
    // well. The empty map still parses and is applied, which clears slot 7.
    target->setStateInformation (shortened.getData(), (int) shortened.getSize() - 1);
    EXPECT_EQ (plugin.getHostSlotParameter (7), nullptr);
}

TEST (PluginAudioProcessor, TheEditorWindowShowsTheSameLongLivedEditor)
{
    const auto processor = makeProcessor();
    auto* editor = BasePluginEditor::of (processor->getPlugin());
    ASSERT_NE (editor, nullptr);
    // The editor exists as soon as the plug-in does; only createEditor marks it as opened.
    EXPECT_FALSE (editor->openedOnce);

    std::unique_ptr<juce::AudioProcessorEditor> first (processor->createEditor());
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (editor->openedOnce);
    // The window does not build a new editor; it takes the plug-in's editor as its child.
    EXPECT_EQ (editor->getParentComponent(), first.get());
    EXPECT_TRUE (editor->isVisible());
    EXPECT_EQ (first->getWidth(), editor->getWidth());
    first.reset();
    EXPECT_EQ (BasePluginEditor::of (processor->getPlugin()), editor) << "closing the window keeps the editor";
    // Closing the window hides the editor instead of destroying it.
    EXPECT_FALSE (editor->isVisible());

    std::unique_ptr<juce::AudioProcessorEditor> second (processor->createEditor());
    // A second window takes the same editor again.
    EXPECT_EQ (editor->getParentComponent(), second.get());
}

TEST (PluginAudioProcessor, TheWrapperTakesTheEditorSizeScaledOutsideAax)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_AAX })
    {
        const auto processor = makeProcessor (type);
        auto* editor = BasePluginEditor::of (processor->getPlugin());
        editor->onSystemScaleChanged (2.0f, true, true);
        editor->setSize (1290, 860);
        std::unique_ptr<juce::AudioProcessorEditor> window (processor->createEditor());
        // Outside AAX, the window is the editor's size divided by the 2.0 scale, so 1290 by 860
        // becomes 645 by 430. Under AAX the window keeps the unscaled size.
        const auto expected = type == juce::AudioProcessor::wrapperType_AAX ? juce::Rectangle<int> (1290, 860)
                                                                            : juce::Rectangle<int> (645, 430);
        EXPECT_EQ (window->getBounds().withZeroOrigin(), expected);
        // The editor drawn at its scale fills the window exactly.
        EXPECT_EQ (window->getLocalArea (editor, editor->getLocalBounds()), expected);

        // A size change of the editor follows; one made by the host does not reach the editor.
        editor->setSize (1001, 601);
        if (type != juce::AudioProcessor::wrapperType_AAX)
        {
            // At the 2.0 scale, 1001 by 601 gives 500.5 by 300.5, which ends up as 500 by 300.
            EXPECT_EQ (window->getBounds().withZeroOrigin(), juce::Rectangle<int> (500, 300));
        }
        window->setSize (300, 200);
        // Resizing the window from the host side leaves the editor's size as it was.
        EXPECT_EQ (editor->getWidth(), 1001);
    }
}

TEST (PluginAudioProcessor, ANoteSoundsFromItsSampleOnOutputOneAndTheInputComesBackOut)
{
    const auto processor = makeProcessor();
    processor->prepareToPlay (48000.0, 256);
    // 32 channels cover the 16 stereo buses. Every sample is filled with 0.5 so the checks below
    // can see which channels processing overwrites.
    juce::AudioBuffer<float> buffer (32, 256);
    for (int channel = 0; channel < 32; ++channel)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (channel), 0.5f, 256);
    juce::MidiBuffer midi;
    // The first block after start-up carries the all-notes-off of the factory scene's load.
    processor->processBlock (buffer, midi);
    midi.clear();
    midi.addEvent (juce::MidiMessage::noteOn (1, 36, (juce::uint8) 100), 10);

    // The factory scene leaves Int Seq off: the host's notes play the kit and come back out.
    processor->processBlock (buffer, midi);
    // Before the note at sample 10, output one is silent: the 0.5 input is not passed through.
    EXPECT_EQ (buffer.getMagnitude (0, 0, 10), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (1, 0, 10), 0.0f);
    EXPECT_GT (buffer.getMagnitude (0, 10, 246), 1.0e-3f);
    // Every other bus comes out silent, the 0.5 fill included.
    for (int channel = 2; channel < 32; ++channel)
        EXPECT_EQ (buffer.getMagnitude (channel, 0, 256), 0.0f) << "channel " << channel;
    ASSERT_EQ (midi.getNumEvents(), 1);
    const auto echoed = *midi.begin();
    // The host's note is passed back out at the sample where it came in.
    EXPECT_EQ (echoed.samplePosition, 10);
    EXPECT_TRUE (echoed.getMessage().isNoteOn());
    EXPECT_EQ (echoed.getMessage().getNoteNumber(), 36);

    juce::FloatVectorOperations::fill (buffer.getWritePointer (3), 0.5f, 256);
    midi.clear();
    processor->processBlockBypassed (buffer, midi);
    // This overload measures every channel together, so bypass silences the refilled channel 3
    // along with the rest.
    EXPECT_EQ (buffer.getMagnitude (0, 256), 0.0f);
    EXPECT_EQ (processor->getLatencySamples(), 13) << "the factory scene's room: the reverb's fixed latency";
    processor->releaseResources();
}
