// Every document the plug-in reads, through the entry that reads it, given documents nested far
// too deep, far too long, and cut short inside their last closing tag: none crashes, none applies
// anything, and a plug-in that was handed one keeps playing and writes a whole state after it.
// Each reader's undamaged document does apply, so a refusal is never an accident of the test.
//
// The deep case runs in a child process (a death test that expects a clean exit), so a reader
// that overflows its stack fails its row instead of ending the test program.

#include <gtest/gtest.h>

#include "content/ContentSource.h"
#include "content/FilterDesign.h"
#include "content/PackageFile.h"
#include "core/BasePlugin.h"
#include "core/MidiControlMap.h"
#include "engine/DrumMachine.h"
#include "engine/Pattern.h"
#include "host/PluginAudioProcessor.h"
#include "parameters/ParameterManager.h"
#include "skin/Include.h"
#include "skin/PackageSkin.h"
#include "support/PackageTestKeys.h"
#include "support/PluginTestFixtures.h"
#include "support/SkinFixtures.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace
{
/** Levels of the deep case: far beyond what any thread's stack holds for JUCE's recursion. */
constexpr int deepLevels = 200000;
/** A package manifest is read only up to 1 MiB, so its deep case nests as deep as fits. */
constexpr int deepManifestLevels = 70000;
/** More than the longest document any reader takes (16 MiB). */
constexpr int hugeBytes = 17 * 1024 * 1024;

/** Nested elements whose attribute holds "/>" and '>': a scan that takes those for markup sees
    each element close as it opens. */
juce::String deepNest (int levels)
{
    juce::MemoryOutputStream text;
    for (int i = 0; i < levels; ++i)
        text << "<d v=\"/>\">";
    for (int i = 0; i < levels; ++i)
        text << "</d>";
    return text.toString();
}

/** The document with the text inserted right after the opening tag of the first element of
    that name (which must have content of its own). */
juce::String insertAfterOpening (const juce::String& document, const juce::String& tag, const juce::String& insertion)
{
    const auto start = document.indexOf ("<" + tag);
    jassert (start >= 0);
    const auto end = document.indexOfChar (start, '>');
    return document.substring (0, end + 1) + insertion + document.substring (end + 1);
}

struct Damage
{
    const char* name;
    std::function<juce::String (const juce::String& whole, const juce::String& tag, int levels)> make;
};

const Damage deep { "deep", [] (const juce::String& whole, const juce::String& tag, int levels)
                    { return insertAfterOpening (whole, tag, deepNest (levels)); } };
const Damage huge { "huge", [] (const juce::String& whole, const juce::String& tag, int)
                    { return insertAfterOpening (whole, tag, "<!--" + juce::String::repeatedString ("x", hugeBytes) + "-->"); } };
// Cut inside the last closing tag: JUCE's own reader then closes every open element itself and
// returns all that was read.
const Damage truncated { "truncated", [] (const juce::String& whole, const juce::String&, int)
                         { return whole.trimEnd().dropLastCharacters (1); } };

//==================================================================================================
// The plug-in

std::unique_ptr<PluginAudioProcessor> makeProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_VST3);
    auto processor = std::make_unique<PluginAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

DrumMachine& drumMachineOf (PluginAudioProcessor& processor)
{
    return dynamic_cast<DrumMachine&> (processor.getPlugin());
}

/** Everything the plug-in would save: what any of its readers could have changed. */
juce::String stateOf (PluginAudioProcessor& processor)
{
    const auto state = processor.getPlugin().createStateXml (0);
    return state != nullptr ? state->toString() : juce::String ("(no state)");
}

/** The instrument plays a note, and its next saved state is a whole state document. */
bool playsAndSavesWhole (PluginAudioProcessor& processor)
{
    constexpr int blockSize = 256;
    processor.prepareToPlay (48000.0, blockSize);
    juce::AudioBuffer<float> buffer (processor.getTotalNumOutputChannels(), blockSize);
    double energy = 0.0;
    for (int block = 0; block < 8; ++block)
    {
        buffer.clear();
        juce::MidiBuffer midi;
        if (block == 0)
            midi.addEvent (juce::MidiMessage::noteOn (10, 36, (juce::uint8) 120), 0);
        processor.processBlock (buffer, midi);
        for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
            for (int sample = 0; sample < blockSize; ++sample)
            {
                const auto value = buffer.getSample (channel, sample);
                if (! std::isfinite (value))
                    return false;
                energy += (double) value * value;
            }
    }

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);
    const auto document = juce::AudioProcessor::getXmlFromBinary (chunk.getData(), (int) chunk.getSize());
    return energy > 0.0 && document != nullptr && processor.getPlugin().isStateXml (document.get());
}

/** What a reader showed before and after it was handed a document. */
struct Outcome
{
    juce::String before, after;
    bool healthy = true;
};

/** The state document of an instance whose scene, MIDI map, host slots and drum map all differ
    from a fresh one's. */
juce::String changedStateText()
{
    const auto source = makeProcessor();
    auto& plugin = source->getPlugin();
    auto& manager = plugin.getParameterManager();
    manager.setText (2, manager.getText (2) == "70" ? "30" : "70");
    return stateOf (*source);
}

Outcome readThroughInstance (const std::function<void (PluginAudioProcessor&)>& prepare,
                             const std::function<void (PluginAudioProcessor&)>& read)
{
    const auto processor = makeProcessor();
    if (prepare)
        prepare (*processor);
    Outcome outcome;
    outcome.before = stateOf (*processor);
    read (*processor);
    outcome.after = stateOf (*processor);
    outcome.healthy = playsAndSavesWhole (*processor);
    return outcome;
}

juce::MemoryBlock chunkOf (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.write ("VC2!", 4);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

/** A preset of the kind as the plug-in's user source writes it, after the change. */
juce::String presetText (int kind, const std::function<void (PluginAudioProcessor&)>& change)
{
    const auto source = makeProcessor();
    change (*source);
    auto* user = source->getPlugin().getUserContentSource (kind);
    return user != nullptr ? user->captureStateText() : juce::String();
}

Outcome loadPresetFile (int kind, const juce::String& text)
{
    return readThroughInstance ({}, [kind, &text] (PluginAudioProcessor& processor)
    {
        auto& plugin = processor.getPlugin();
        const auto file = plugin.getUserPresetsFolder (kind).getChildFile ("Handed" + plugin.getPresetFileExtension (kind));
        file.replaceWithText (text);
        plugin.getUserContentSource (kind)->scanItems (true);
        plugin.loadContentItem ("Handed", kind);
        file.deleteFile();
    });
}

juce::File scratchFile (const juce::String& name)
{
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile (name);
}

//==================================================================================================
// The table

struct Reader
{
    const char* name;
    /** The undamaged document, which this reader applies. */
    std::function<juce::String()> whole;
    /** The element inside which the deep and huge cases put their content. */
    juce::String insideTag;
    std::function<Outcome (const juce::String& document)> read;
    int deepLevels = ::deepLevels;
};

std::vector<Reader> readers()
{
    std::vector<Reader> table;

    table.push_back ({ "state chunk", changedStateText, "ParametersState", [] (const juce::String& text)
    {
        return readThroughInstance ({}, [&text] (PluginAudioProcessor& processor)
        {
            const auto chunk = chunkOf (text);
            processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        });
    } });

    table.push_back ({ "default-state file", changedStateText, "ParametersState", [] (const juce::String& text)
    {
        // Before: an instance started without the file; after: one started with it.
        Outcome outcome;
        juce::File file;
        {
            const auto without = makeProcessor();
            outcome.before = stateOf (*without);
            file = without->getPlugin().getDefaultStateFile();
        }
        file.replaceWithText (text);
        const auto with = makeProcessor();
        file.deleteFile();
        outcome.after = stateOf (*with);
        outcome.healthy = playsAndSavesWhole (*with);
        return outcome;
    } });

    table.push_back ({ "dump file", changedStateText, "ParametersState", [] (const juce::String& text)
    {
        return readThroughInstance ({}, [&text] (PluginAudioProcessor& processor)
        {
            const auto file = processor.getPlugin().getDumpFile();
            file.replaceWithText (text);
            processor.getPlugin().loadDumpFile();
            file.deleteFile();
        });
    } });

    table.push_back ({ "scene file",
                       [] { return presetText (0, [] (PluginAudioProcessor& p) { auto& m = p.getPlugin().getParameterManager(); m.setText (2, m.getText (2) == "70" ? "30" : "70"); }); },
                       "Preset", [] (const juce::String& text) { return loadPresetFile (0, text); } });

    table.push_back ({ "drum-kit preset file",
                       [] { return presetText (1, [] (PluginAudioProcessor& p) { auto& m = p.getPlugin().getParameterManager(); m.setText (2, m.getText (2) == "70" ? "30" : "70"); }); },
                       "Preset", [] (const juce::String& text) { return loadPresetFile (1, text); } });

    table.push_back ({ "pattern file",
                       []
                       {
                           Pattern pattern;
                           for (int step = 0; step < 16; step += 3)
                               pattern.tracks[1].setStep (step, 3);
                           return pattern.toXmlText (false);
                       },
                       "Pattern", [] (const juce::String& text) { return loadPresetFile (3, text); } });

    table.push_back ({ "drum map",
                       []
                       {
                           const auto source = makeProcessor();
                           auto map = drumMachineOf (*source).getDrumMap().createXml();
                           juce::ValueTree assign ("assign");
                           assign.setProperty ("midiNote", 100, nullptr);
                           assign.setProperty ("instrument", "CB", nullptr);
                           map.appendChild (assign, nullptr);
                           return map.createXml()->toString();
                       },
                       "DrumMap", [] (const juce::String& text)
    {
        return readThroughInstance ({}, [&text] (PluginAudioProcessor& processor)
        {
            const auto file = scratchFile ("Handed" + DrumMap::getSaveExtension());
            file.replaceWithText (text);
            drumMachineOf (processor).getDrumMap().loadFromFile (file);
            file.deleteFile();
        });
    } });

    table.push_back ({ "MIDI controller map",
                       []
                       {
                           const auto source = makeProcessor();
                           auto& plugin = source->getPlugin();
                           plugin.getMidiControlMap().assign (plugin.getParameterManager().getParameter (2), 20);
                           plugin.getMidiControlMap().assign (plugin.getParameterManager().getParameter (3), 21);
                           return plugin.getMidiControlMap().createXml()->toString();
                       },
                       "MidiControlMap", [] (const juce::String& text)
    {
        return readThroughInstance ({}, [&text] (PluginAudioProcessor& processor)
        {
            const auto file = scratchFile ("Handed.ccmap");
            file.replaceWithText (text);
            processor.getPlugin().getMidiControlMap().loadFromFile (file);
            file.deleteFile();
        });
    } });

    table.push_back ({ "host-automation template",
                       []
                       {
                           const auto source = makeProcessor();
                           auto& plugin = source->getPlugin();
                           plugin.assignHostSlot (0, plugin.getParameterManager().getParameter (2), false);
                           plugin.assignHostSlot (1, plugin.getParameterManager().getParameter (3), false);
                           return plugin.createHostAutomationMapTree().createXml()->toString();
                       },
                       "HostAutomationMap", [] (const juce::String& text)
    {
        return readThroughInstance ({}, [&text] (PluginAudioProcessor& processor)
        {
            const auto file = scratchFile ("Handed.automap");
            file.replaceWithText (text);
            processor.getPlugin().loadHostAutomationTemplate (file);
            file.deleteFile();
        });
    } });

    table.push_back ({ "skin description",
                       [] { return SkinFixtures::description ("<Panel name=\"Main\" w=\"80\" h=\"50\"><controls/></Panel>"); },
                       "PluginEditor", [] (const juce::String& text)
    {
        const auto file = scratchFile ("Handed.orvoskin");
        SkinFixtures::writeTestPackage (file, { SkinFixtures::text ("main.orvogui", text) });
        ParameterManager manager;
        PackageSkin skin (file, &manager, ContentTests::getTestKeys().publicKey);
        const auto description = skin.getDescription ({});
        Outcome outcome { "(none)", description.isValid() ? description.toXmlString() : juce::String ("(none)") };
        file.deleteFile();
        return outcome;
    } });

    // The included description is read twice: by the loader's pass that finds the images to
    // decode ahead, and by the include's builder.
    table.push_back ({ "skin include",
                       [] { return SkinFixtures::description ("<Panel name=\"Inner\" w=\"80\" h=\"50\" background=\"inner.png\"><controls/></Panel>"); },
                       "PluginEditor", [] (const juce::String& text)
    {
        const auto file = scratchFile ("Included.orvoskin");
        const auto includePart = "<Include name=\"inc\" source=\"part\"/>";
        SkinFixtures::writeTestPackage (file, { SkinFixtures::text ("main.orvogui", SkinFixtures::description (
                                                    juce::String ("<Panel name=\"Main\" w=\"80\" h=\"50\"><controls>") + includePart + "</controls></Panel>")),
                                                SkinFixtures::text ("part.orvogui", text), SkinFixtures::strip ("inner.png", 4, 4, 1) });
        ParameterManager manager;
        PackageSkin skin (file, &manager, ContentTests::getTestKeys().publicKey);
        auto shown = skin.findNamedEntries (skin.loadDescription ({}));
        const Include include (juce::ValueTree::fromXml (includePart), skin);
        if (include.getContent() != nullptr)
            shown.add (include.getContent()->getName());
        Outcome outcome { "(none)", shown.isEmpty() ? juce::String ("(none)") : shown.joinIntoString ("|") };
        file.deleteFile();
        return outcome;
    } });

    table.push_back ({ "filter design",
                       [] { return "<Filter name=\"Mine\"><group name=\"Style\" tags=\"Rock|Jazz\"/><group name=\"Mood\" tags=\"Dark\" all=\"1\"/></Filter>"; },
                       "Filter", [] (const juce::String& text)
    {
        const auto design = readFilterDesignText (text);
        return Outcome { writeFilterDesign ({}).toXmlString(), writeFilterDesign (design).toXmlString() };
    } });

    Reader manifest { "package manifest",
                      []
                      {
                          return juce::String ("<Package product=\"Tamborel 2\" module=\"Drums\" type=\"Presets\" name=\"Factory Kits\" "
                                               "revision=\"7\" author=\"Someone\" organization=\"Orvo Group\"><ExtraData colour=\"red\"/></Package>");
                      },
                      "Package", [] (const juce::String& text)
    {
        const auto file = scratchFile ("Handed.orvopkg");
        const auto& keys = ContentTests::getTestKeys();
        ContentTests::writeSignedPackage (file, ContentTests::makeZip ({ { "__desc__", text }, { "Kick.txi", "<Item/>" } }), keys.privateKey);
        const PackageFile package (file, keys.publicKey);
        const auto& read = package.getManifest();
        const auto fields = juce::StringArray { read.product, read.module, read.type, read.name, juce::String (read.revision),
                                                read.author, read.organization, read.extraData.toXmlString() }
                                .joinIntoString ("|");
        file.deleteFile();
        return Outcome { "||||0|||", fields };
    } };
    manifest.deepLevels = deepManifestLevels;
    table.push_back (manifest);

    return table;
}

/** True when the reader refused the document: it showed the same before and after, and a
    plug-in it was handed to plays and saves whole. */
bool refuses (const Reader& reader, const juce::String& document)
{
    const auto outcome = reader.read (document);
    return outcome.before == outcome.after && outcome.healthy;
}

/** One test per reader and case, each well under a minute. */
class DocumentReaders : public ::testing::TestWithParam<size_t>
{
protected:
    const Reader reader = readers()[GetParam()];
};

std::string testNameOf (const ::testing::TestParamInfo<size_t>& info)
{
    std::string name;
    for (const auto c : std::string (readers()[info.param].name))
        name += std::isalnum ((unsigned char) c) != 0 ? c : '_';
    return name;
}
} // namespace

TEST_P (DocumentReaders, ApplyTheirUndamagedDocument)
{
    const auto outcome = reader.read (reader.whole());
    EXPECT_NE (outcome.after, outcome.before) << reader.name << " did not apply its own document";
    EXPECT_TRUE (outcome.healthy) << reader.name;
}

TEST_P (DocumentReaders, ApplyNothingOfAHugeOrTruncatedDocument)
{
    const auto whole = reader.whole();
    for (const auto* damage : { &huge, &truncated })
        EXPECT_TRUE (refuses (reader, damage->make (whole, reader.insideTag, reader.deepLevels)))
            << reader.name << ", " << damage->name << ": something was applied, or the instrument stopped playing";
}

TEST_P (DocumentReaders, ApplyNothingOfADeepDocumentAndDoNotCrash)
{
    // The child process runs the whole case and exits 0 only when nothing was applied; a stack
    // overflow ends it by a signal instead.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (
        {
            const auto document = deep.make (reader.whole(), reader.insideTag, reader.deepLevels);
            std::_Exit (refuses (reader, document) ? 0 : 3);
        },
        ::testing::ExitedWithCode (0), "")
        << reader.name << " (exit code 3: the deep document was applied; a signal: reading it crashed)";
}

INSTANTIATE_TEST_SUITE_P (EveryReader, DocumentReaders, ::testing::Range<size_t> (0, readers().size()), testNameOf);
