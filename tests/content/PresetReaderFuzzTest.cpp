// Damaged preset files: truncated, byte-flipped, odd-length UTF-16 and byte-order-mark-only
// inputs either give a preset whose values all name known parameters, or a reported failure.
// Seeded and bounded, so every run reads the same inputs.

#include <gtest/gtest.h>

#include "content/Preset.h"
#include "parameters/ParameterManager.h"

#include <random>

namespace
{
std::unique_ptr<ParameterManager> loadedManager()
{
    auto manager = std::make_unique<ParameterManager>();
    manager->loadDefinitions (manager->getDefinitionData(), manager->getDefinitionSize());
    return manager;
}

/** A real preset file of every definition parameter, with metadata and an older-layout twin. */
juce::MemoryBlock sampleFile (ParameterManager& manager)
{
    Preset preset;
    preset.setAuthor ("Fuzz");
    preset.setDescription ("Every parameter, \"quoted\" & <marked>");
    preset.setTags ({ "a", "b" });
    preset.setRating (4);
    for (int i = 0; i < manager.getNumParameters(); ++i)
        preset.addParameterValue (manager.getParameterAt (i));
    const auto text = preset.createFileText (&manager);
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

juce::MemoryBlock asUtf16 (const juce::MemoryBlock& utf8, bool bigEndian)
{
    const auto text = juce::String::fromUTF8 ((const char*) utf8.getData(), (int) utf8.getSize());
    juce::MemoryOutputStream out;
    out.writeByte (bigEndian ? (char) 0xfe : (char) 0xff);
    out.writeByte (bigEndian ? (char) 0xff : (char) 0xfe);
    for (auto c : text)
    {
        if (bigEndian)
            out.writeShortBigEndian ((short) c);
        else
            out.writeShort ((short) c);
    }
    return out.getMemoryBlock();
}

/** Reads the bytes as a stream would and checks the outcome; returns whether a preset was read. */
bool readAndCheck (const juce::MemoryBlock& bytes, ParameterManager& manager, bool headerOnly)
{
    juce::MemoryInputStream stream (bytes, false);
    Preset preset;
    const bool read = preset.readFromStream (stream, &manager, headerOnly);

    if (! read || headerOnly)
    {
        EXPECT_EQ (preset.getNumValues(), 0);
    }
    for (int i = 0; i < preset.getNumValues(); ++i)
        EXPECT_NE (manager.getParameter (preset.getValueAt (i).index), nullptr);
    EXPECT_TRUE (preset.getRating() >= 1 && preset.getRating() <= 5);

    // Whatever was read writes back as a document that reads again.
    if (read)
    {
        Preset again;
        EXPECT_TRUE (again.readFromText (preset.createFileText (&manager), &manager, false));
        EXPECT_EQ (again.getNumValues(), preset.getNumValues());
    }
    return read;
}
} // namespace

TEST (PresetReaderFuzz, TruncatedFlippedAndOddInputsGiveAPresetOrAFailure)
{
    const auto manager = loadedManager();
    const auto utf8 = sampleFile (*manager);
    const juce::MemoryBlock forms[] = { utf8, asUtf16 (utf8, false), asUtf16 (utf8, true) };

    std::mt19937 random (12345u);
    int inputs = 0, read = 0;

    for (const auto& form : forms)
    {
        // Truncated at many lengths, UTF-16 ones at odd lengths too.
        const auto size = (int) form.getSize();
        for (int cut = 0; cut < size; cut += 1 + size / 150)
        {
            juce::MemoryBlock truncated (form.getData(), (size_t) cut);
            read += readAndCheck (truncated, *manager, false) ? 1 : 0;
            read += readAndCheck (truncated, *manager, true) ? 1 : 0;
            inputs += 2;
        }

        // One to eight flipped bytes anywhere.
        for (int round = 0; round < 150; ++round)
        {
            auto flipped = form;
            const int flips = 1 + (int) (random() % 8);
            for (int f = 0; f < flips; ++f)
                flipped[(size_t) (random() % (unsigned) size)] ^= (char) (1 + random() % 255);
            read += readAndCheck (flipped, *manager, false) ? 1 : 0;
            ++inputs;
        }
    }

    // Byte-order marks alone, and a lone byte after each.
    const unsigned char marks[][4] = { { 0xef, 0xbb, 0xbf, 0 }, { 0xff, 0xfe, 0, 0 }, { 0xfe, 0xff, 0, 0 } };
    const size_t markSizes[] = { 3, 2, 2 };
    for (size_t m = 0; m < 3; ++m)
    {
        for (size_t extra = 0; extra < 2; ++extra)
        {
            juce::MemoryBlock bytes (marks[m], markSizes[m] + extra);
            EXPECT_FALSE (readAndCheck (bytes, *manager, false));
            ++inputs;
        }
    }

    // The untouched forms read whole: the fuzzing starts from documents that work.
    for (const auto& form : forms)
        EXPECT_TRUE (readAndCheck (form, *manager, false));

    EXPECT_GT (inputs, 1000);
    EXPECT_GT (read, 0);
    RecordProperty ("inputs", inputs);
    RecordProperty ("read", read);
}
