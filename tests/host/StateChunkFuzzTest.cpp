// Damaged host chunks: a real chunk truncated at every length and with flipped bytes, and the
// named kinds of damage. A chunk that gives no document changes no value; after any chunk every
// value is finite and inside its range, and the instance keeps processing and writes a valid
// chunk. Seeded and bounded.

#include <gtest/gtest.h>

#include "core/BasePlugin.h"
#include "host/PluginAudioProcessor.h"
#include "parameters/ParameterManager.h"

#include <cmath>
#include <random>

namespace
{
// Constructs under the VST3 wrapper type, then sets the type back to Undefined straight away,
// because setTypeOfNextNewPlugin is a global setting that later constructions would otherwise also
// pick up.
std::unique_ptr<PluginAudioProcessor> makeProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<PluginAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

/** Every parameter as "name=text", one line each, so a difference names its parameter. */
std::string textsOf (const ParameterManager& manager)
{
    juce::String texts;
    for (int i = 0; i < manager.getNumParameters(); ++i)
        texts << manager.getParameterAt (i)->getName() << "=" << manager.getParameterAt (i)->getText() << "\n";
    return texts.toStdString();
}

// An ASSERT inside a void helper stops only this helper at the first bad parameter, so the caller
// goes on. The name in the failure message shows which parameter failed.
void expectFiniteAndInRange (const ParameterManager& manager, const char* what)
{
    for (int i = 0; i < manager.getNumParameters(); ++i)
    {
        const auto* parameter = manager.getParameterAt (i);
        const auto normalised = parameter->getNormalisedValue();
        ASSERT_TRUE (std::isfinite (parameter->getValue())) << what << " " << parameter->getName();
        ASSERT_TRUE (std::isfinite (normalised) && normalised >= 0.0f && normalised <= 1.0f) << what << " " << parameter->getName();
    }
}

// Runs one silent block of 32 channels by 64 samples and requires every output sample to be
// finite. The chunk written afterwards must decode to XML that the plug-in itself recognises as
// its state.
void expectProcessesAndWritesAValidChunk (PluginAudioProcessor& processor)
{
    juce::AudioBuffer<float> buffer (32, 64);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int sample = 0; sample < buffer.getNumSamples(); ++sample)
            ASSERT_TRUE (std::isfinite (buffer.getSample (channel, sample)));

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    // getXmlFromBinary gives null when the block holds no document, which ASSERT_NE turns into a
    // failure.
    const auto document = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    ASSERT_NE (document, nullptr);
    EXPECT_TRUE (processor.getPlugin().isStateXml (document.get()));
}

// Block layout: four magic bytes, a 32-bit length field, the text, then one zero byte. The length
// field is passed separately so callers can make it disagree with the data. A 100-byte text gives
// a 109-byte block.
juce::MemoryBlock chunkOf (const void* text, size_t size, int lengthField)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt (lengthField);
    out.write (text, size);
    out.writeByte (0);
    return out.getMemoryBlock();
}

juce::MemoryBlock chunkOf (const juce::String& text)
{
    // The length field equals the real byte count, so only the text itself can be damaged.
    return chunkOf (text.toRawUTF8(), text.getNumBytesAsUTF8(), (int) text.getNumBytesAsUTF8());
}

/** A chunk of a source instance whose qualities differ from a fresh instance's. */
juce::MemoryBlock realChunk()
{
    // High and Ultra are set so that an applied chunk shows on a fresh target; the second test
    // reads them back.
    const auto source = makeProcessor();
    auto& manager = source->getPlugin().getParameterManager();
    manager.setText (BasePlugin::realtimeQualityIndex, "High");
    manager.setText (BasePlugin::offlineQualityIndex, "Ultra");
    juce::MemoryBlock chunk;
    source->getStateInformation (chunk);
    return chunk;
}
} // namespace

TEST (StateChunkFuzz, TruncatedAndFlippedChunksKeepValuesOrApplyOnlyFiniteOnes)
{
    const auto chunk = realChunk();
    const auto target = makeProcessor();
    target->prepareToPlay (48000.0, 64);
    const auto& manager = target->getPlugin().getParameterManager();
    // The fixed seed makes every run flip the same bytes.
    std::mt19937 random (2024u);
    int inputs = 0, documents = 0;

    // The same decoder the host path uses judges whether a block parses. If it does not, no
    // parameter text may change. If it does, values may change but must stay finite and in range.
    auto apply = [&] (const juce::MemoryBlock& block)
    {
        const auto before = textsOf (manager);
        const bool parses = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize()) != nullptr;
        target->setStateInformation (block.getData(), (int) block.getSize());
        if (! parses)
        {
            EXPECT_EQ (textsOf (manager), before);
        }
        expectFiniteAndInRange (manager, "after a damaged chunk");
        documents += parses ? 1 : 0;
        ++inputs;
    };

    // The step is 1 + size/400, so there are at most about 400 lengths. For a 12000-byte chunk the
    // step is 31, giving 388 lengths. The full length is never reached, so every block here is cut
    // short, starting with the empty block.
    for (size_t length = 0; length < chunk.getSize(); length += 1 + chunk.getSize() / 400)
        apply (juce::MemoryBlock (chunk.getData(), length));

    for (int round = 0; round < 400; ++round)
    {
        auto flipped = chunk;
        // Each flip XORs a nonzero value, so it alters its byte. Two flips landing on one byte can
        // still cancel each other out.
        const int flips = 1 + (int) (random() % 4);
        for (int f = 0; f < flips; ++f)
            flipped[(size_t) (random() % chunk.getSize())] ^= (char) (1 + random() % 255);
        apply (flipped);
    }

    expectProcessesAndWritesAValidChunk (*target);
    // 400 flip rounds plus the truncations, so this passes only if the truncation loop gave more
    // than 200 lengths.
    EXPECT_GT (inputs, 600);
    // At least one damaged block still parsed, so the branch where a document reaches the instance
    // was exercised.
    EXPECT_GT (documents, 0);
    RecordProperty ("inputs", inputs);
    RecordProperty ("documents", documents);
}

TEST (StateChunkFuzz, NamedDamageAppliesNothingAndTheInstanceCarriesOn)
{
    const auto good = realChunk();
    // The XML between the 8-byte header and the trailing zero byte, matching chunkOf's layout.
    const auto text = juce::String::fromUTF8 ((const char*) good.getData() + 8, (int) good.getSize() - 9);
    // Bytes that are not valid UTF-8, placed inside otherwise plausible markup.
    const unsigned char notUtf8[] = { '<', 'P', 'l', 'u', 'g', 'i', 'n', 0xff, 0xfe, 0xc3, '>' };

    // Each entry damages a valid chunk in one way. The final empty block checks size zero.
    const juce::MemoryBlock damaged[] = {
        juce::MemoryBlock ("XYZ!\x10\0\0\0<a/>", 12),                                       // wrong magic
        chunkOf (text.toRawUTF8(), text.getNumBytesAsUTF8(), 0),                           // length 0
        chunkOf (text.toRawUTF8(), text.getNumBytesAsUTF8(), -1),                          // negative length
        chunkOf (text.toRawUTF8(), text.getNumBytesAsUTF8() / 2, (int) text.getNumBytesAsUTF8() * 4), // beyond the data, cut
        chunkOf (text.substring (0, text.length() - 20)),                                  // truncated XML
        chunkOf (notUtf8, sizeof (notUtf8), (int) sizeof (notUtf8)),                      // not UTF-8
        chunkOf (text.replace ("PluginState", "OtherState")),                              // another root
        chunkOf (text.replace ("application=\"Tamborel 2\"", "application=\"Mirovan 2\"")), // another product
        chunkOf ("not XML at all"),
        juce::MemoryBlock(),
    };

    const auto target = makeProcessor();
    target->prepareToPlay (48000.0, 64);
    const auto& manager = target->getPlugin().getParameterManager();
    // Every damaged block must leave the instance exactly at these fresh texts.
    const auto fresh = textsOf (manager);

    for (const auto& block : damaged)
    {
        target->setStateInformation (block.getData(), (int) block.getSize());
        // The pointer difference prints the index of the failing case.
        EXPECT_EQ (textsOf (manager), fresh) << &block - damaged;
        expectProcessesAndWritesAValidChunk (*target);
    }

    // The undamaged chunk does apply, so the cases above were refused, not ignored by accident.
    target->setStateInformation (good.getData(), (int) good.getSize());
    // Reading back the source's qualities proves the good chunk really applies.
    EXPECT_EQ (manager.getText (BasePlugin::realtimeQualityIndex), "High");
    EXPECT_EQ (manager.getText (BasePlugin::offlineQualityIndex), "Ultra");
}
