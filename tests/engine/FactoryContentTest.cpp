#include <gtest/gtest.h>

#include "content/ContentItem.h"
#include "content/PresetsPackageContent.h"
#include "engine/FactoryContentBuilder.h"
#include "engine/FactoryPatterns.h"
#include "engine/PatternBank.h"
#include "engine/ScenePreset.h"
#include "engine/Sequencer.h"
#include "engine/SceneContent.h"
#include "engine/Tamborel.h"
#include "parameters/ParameterManager.h"
#include "support/InstrumentRender.h"
#include "support/PluginTestFixtures.h"
#include "support/SignalChecks.h"

#include <algorithm>
#include <cstdlib>

// The factory packages as the build makes them (signed with the build's key, which the library
// embeds): every item loads into a running instrument, plays finite and unclipped, and the items
// of a kind sound different from each other.
namespace
{
using TestSupport::InstrumentOutput;
using TestSupport::InstrumentRig;

constexpr double rate = 48000.0;
const int instrumentNotes[] = { 36, 58, 38, 37, 39, 61, 63, 60, 41, 47, 43, 42, 46, 49, 75, 70, 56 };

juce::File buildPackage (const juce::String& kindName)
{
    const auto* buildDir = std::getenv ("TAMBOREL_BUILD_DIR");
    return juce::File (buildDir != nullptr ? buildDir : "").getChildFile ("packages").getChildFile (kindName + ".orvopkg");
}

float peakOfOutputs (const InstrumentOutput& out)
{
    float result = 0.0f;
    for (const auto& channel : out.channels)
        result = std::max (result, InstrumentOutput::peak (channel));
    return result;
}

/** Output 1, both channels one after the other. */
std::vector<float> outputOne (const InstrumentOutput& out)
{
    auto both = out.output (0, 0);
    both.insert (both.end(), out.output (0, 1).begin(), out.output (0, 1).end());
    return both;
}

/** How much of the louder rendering their difference carries, in dB: 0 for unrelated sounds,
    -inf for identical ones. */
double differenceDb (const std::vector<float>& a, const std::vector<float>& b)
{
    std::vector<float> difference (a.size());
    for (size_t i = 0; i < a.size(); ++i)
        difference[i] = a[i] - b[i];
    const auto louder = std::max (TestSupport::rms (a), TestSupport::rms (b));
    return juce::Decibels::gainToDecibels (TestSupport::rms (difference) / std::max (louder, 1.0e-12), -400.0);
}

/** Two renderings of one kind are told apart when their difference carries at least a tenth of
    the louder one (-20 dB): far above what a level or pan nudge alone gives. */
constexpr double audibleDifferenceDb = -20.0;

/** One hit of the instrument at full velocity, rendered for half a second from silence. */
InstrumentOutput hit (InstrumentRig& rig, int instrument)
{
    rig.render ((int) rate); // earlier tails (the room's too) and the load's all-notes-off pass
    rig.noteAt (0, instrumentNotes[instrument], 127);
    return rig.render ((int) rate / 2);
}

/** The sequencer playing the current pattern for the time given, from the start. */
InstrumentOutput play (InstrumentRig& rig, double seconds)
{
    rig.setText (330, "On");
    rig.render (4096);
    rig.playHead().ppq = 0.0;
    rig.playHead().playing = true;
    auto out = rig.render ((int) (seconds * rate));
    rig.playHead().playing = false;
    rig.render ((int) rate / 4);
    return out;
}

void expectSafe (const InstrumentOutput& out, const juce::String& what)
{
    EXPECT_TRUE (out.allFinite()) << what;
    EXPECT_LT (peakOfOutputs (out), 1.0f) << what << " clips";
}

/** The item each package holds beside its authored ones, which the preset-name display's Init loads. */
bool isInitItem (const juce::String& name)
{
    return name == "- Init -" || name == "- Empty -";
}

/** Loads every authored item of the package (its init item left out) and checks it. */
template <typename Source>
void loadEach (Source& source, const std::function<void (const juce::String&)>& check)
{
    source.scanItems (false);
    ASSERT_GT (source.getNumItems(), 0) << "no items in the package of kind " << source.getKind();
    for (const auto& name : source.getItemNames())
    {
        if (isInitItem (name))
            continue;
        const auto* item = source.findItem (name);
        ASSERT_NE (item, nullptr) << name;
        ASSERT_TRUE (source.loadItem (*item)) << name;
        check (name);
    }
}
} // namespace

TEST (FactoryContent, TheBuildsPackagesGiveEveryKindItsSourceWithTaggedItems)
{
    PluginTests::TemporaryRoot root;
    const auto presets = root.folder.getChildFile ("common").getChildFile ("Presets");
    ASSERT_TRUE (presets.createDirectory());
    for (const auto& name : FactoryContentBuilder::getPackageFolderNames())
        ASSERT_TRUE (buildPackage (name).copyFileTo (presets.getChildFile (name + ".orvopkg"))) << name;

    Tamborel product;
    product.setUserDataRoot (root.folder.getChildFile ("user"));
    product.setCommonDataRoot (root.folder.getChildFile ("common"));
    product.setUp();
    product.createContentSources();

    const juce::StringArray genres { "Classic", "Electro", "Hip-Hop", "House", "Techno", "Funk & Disco", "Latin & Afro" };
    int total = 0;
    for (int kind = 0; kind < 21; ++kind)
    {
        auto* source = product.getFactoryContentSource (kind);
        ASSERT_NE (source, nullptr) << kind;
        EXPECT_EQ (source->getName(), "Factory");
        const int minimum = kind == 0 ? 7 : kind == 1 ? 10 : kind == 2 ? 5 : kind == 3 ? 49 : 4;
        EXPECT_GE (source->getNumItems(), minimum) << product.getPresetKindName (kind);
        total += source->getNumItems();

        EXPECT_NE (source->findItem (product.getInitPresetName (kind)), nullptr) << product.getPresetKindName (kind) << ": no init item";
        for (const auto& name : source->getItemNames())
        {
            const auto item = source->getItemCopy (name, true);
            ASSERT_TRUE (item.has_value()) << name;
            if (name == product.getInitPresetName (kind))
                continue;
            EXPECT_TRUE (std::any_of (genres.begin(), genres.end(), [&] (const juce::String& g) { return item->info.tags.contains (g); }))
                << name << ": no genre tag";
            EXPECT_GE (item->info.tags.size(), 2) << name << ": no character tag";
            EXPECT_EQ (item->info.path, "Factory/" + name);
        }
    }
    EXPECT_EQ (total, 146 + 21);
}

/** The kind's values (for scenes with the pattern bank) as a preset document. */
juce::String kindText (Tamborel& plugin, int kind)
{
    ScenePreset preset;
    plugin.storePreset (&preset, kind);
    return preset.createFileText (&plugin.getParameterManager());
}

/** Loads a preset that lists no value, named as the kind's init item: every value of the kind at
    its default. */
void applyNothing (Tamborel& plugin, int kind)
{
    std::unique_ptr<Preset> nothing (kind == 0 ? new ScenePreset() : new Preset());
    nothing->setName (plugin.getInitPresetName (kind));
    plugin.beginPresetLoad (kind);
    plugin.applyPreset (nothing.get(), kind);
    plugin.endPresetLoad (nothing.get(), kind, true);
}

TEST (FactoryContent, EachPackagesInitItemPutsItsKindAtItsDefaults)
{
    InstrumentRig rig (rate, 256);
    InstrumentRig reference (rate, 256);
    auto& plugin = rig.plugin();
    auto& manager = plugin.getParameterManager();
    // From the last kind down: an instrument's item touches only its instrument, a kit's all of
    // them, a scene's everything, so each kind still holds the factory scene's values before.
    for (int kind = 20; kind >= 0; --kind)
    {
        const auto kindName = plugin.getPresetKindName (kind);
        const auto initName = plugin.getInitPresetName (kind);
        const auto file = buildPackage (kindName);
        std::unique_ptr<ContentSource> source;
        if (kind == 0)
            source = std::make_unique<ScenePackageContent> (plugin, 0, file, plugin.getPresetFileExtension (0));
        else if (kind == 3)
            source = std::make_unique<FactoryPatterns> (plugin, file);
        else
            source = std::make_unique<PresetsPackageContent<Preset>> (plugin, kind, file, plugin.getPresetFileExtension (kind));
        source->scanItems (false);

        if (kind == 3)
        {
            manager.setIntValue (343, 5);
            plugin.getSequencer().getBank().getPattern (5).getTrack (0)->setStep (2, 1);
            ASSERT_FALSE (plugin.getSelectedPattern().isEmpty());
            ASSERT_TRUE (source->loadItemByName (initName));
            EXPECT_TRUE (plugin.getSelectedPattern().isEmpty());
            EXPECT_EQ (plugin.getSelectedPattern().getName(), initName);
            EXPECT_EQ (plugin.getSequencer().getBank().getPattern (5).length.load(), Pattern().length.load());
            continue;
        }

        // The factory scene's values first, so that the init item has something to put back.
        const auto before = kindText (plugin, kind);
        ASSERT_TRUE (source->loadItemByName (initName)) << kindName;
        EXPECT_EQ (plugin.getPresetName (kind), initName) << kindName;
        EXPECT_NE (kindText (plugin, kind), before) << kindName << ": the factory scene was at the defaults";

        // The reference instance at the kind's defaults; a scene names the init kit and master bus.
        applyNothing (reference.plugin(), kind);
        if (kind == 0)
        {
            applyNothing (reference.plugin(), 1);
            applyNothing (reference.plugin(), 2);
            for (int slot = 0; slot < PatternBank::numPatterns; ++slot)
                EXPECT_TRUE (plugin.getSequencer().getBank().getPattern (slot).isEmpty()) << "slot " << slot;
            EXPECT_EQ (plugin.getPresetName (1), plugin.getInitPresetName (1));
            EXPECT_EQ (plugin.getPresetName (2), plugin.getInitPresetName (2));
        }
        EXPECT_EQ (kindText (plugin, kind), kindText (reference.plugin(), kind)) << kindName;
    }

    // The init scene is heard as silence with the sequencer on: no pattern holds a step.
    ScenePackageContent scenes (plugin, 0, buildPackage ("Scene Presets"), ".tb2scn");
    scenes.scanItems (false);
    ASSERT_TRUE (scenes.loadItemByName (plugin.getInitPresetName (0)));
    const auto out = play (rig, 1.0);
    EXPECT_TRUE (out.allFinite());
    EXPECT_EQ (out.countNoteOns(), 0);
    EXPECT_LT (peakOfOutputs (out), 1.0e-4f);
}

TEST (FactoryContent, EveryInstrumentPresetPlaysFiniteUnclippedAndDifferentFromItsSiblings)
{
    InstrumentRig rig (rate, 256);
    for (int t = 0; t < 17; ++t)
    {
        const int kind = 4 + t;
        const auto kindName = rig.plugin().getPresetKindName (kind);

        // The instrument as the factory scene has it, for telling whether its voice sounds at all.
        const auto reference = hit (rig, t);
        const bool voiced = InstrumentOutput::peak (reference.output (0)) > 0.01f;

        PresetsPackageContent<Preset> source (rig.plugin(), kind, buildPackage (kindName), rig.plugin().getPresetFileExtension (kind));
        std::vector<std::pair<juce::String, std::vector<float>>> renderings;
        loadEach (source, [&] (const juce::String& name)
        {
            EXPECT_EQ (rig.plugin().getPresetName (kind), name);
            const auto out = hit (rig, t);
            expectSafe (out, kindName + "/" + name);
            if (voiced)
            {
                EXPECT_GT (InstrumentOutput::peak (out.output (0)), 0.01f) << kindName << "/" << name << " is silent";
                renderings.emplace_back (name, outputOne (out));
            }
        });

        for (size_t a = 0; a < renderings.size(); ++a)
            for (size_t b = a + 1; b < renderings.size(); ++b)
                EXPECT_GT (differenceDb (renderings[a].second, renderings[b].second), audibleDifferenceDb)
                    << kindName << ": " << renderings[a].first << " and " << renderings[b].first << " sound alike";
    }
}

TEST (FactoryContent, EveryKitAndMasterBusPresetPlaysTheGrooveFiniteUnclippedAndKitsDiffer)
{
    InstrumentRig rig (rate, 512);
    std::vector<std::pair<juce::String, std::vector<float>>> kits;

    PresetsPackageContent<Preset> kitSource (rig.plugin(), 1, buildPackage ("Drum Kit Presets"), ".tb2dmk");
    loadEach (kitSource, [&] (const juce::String& name)
    {
        EXPECT_EQ (rig.plugin().getPresetName (1), name);
        const auto out = play (rig, 2.0);
        expectSafe (out, "kit " + name);
        EXPECT_GT (InstrumentOutput::peak (out.output (0)), 0.05f) << "kit " << name;
        kits.emplace_back (name, outputOne (out));
    });
    for (size_t a = 0; a < kits.size(); ++a)
        for (size_t b = a + 1; b < kits.size(); ++b)
            EXPECT_GT (differenceDb (kits[a].second, kits[b].second), audibleDifferenceDb)
                << kits[a].first << " and " << kits[b].first << " sound alike";

    PresetsPackageContent<Preset> masterSource (rig.plugin(), 2, buildPackage ("Master Bus Presets"), ".tb2msb");
    loadEach (masterSource, [&] (const juce::String& name)
    {
        EXPECT_EQ (rig.plugin().getPresetName (2), name);
        expectSafe (play (rig, 2.0), "master bus " + name);
    });
}

TEST (FactoryContent, EveryScenePlaysItsEightPatternsFiniteAndUnclipped)
{
    InstrumentRig rig (rate, 512);
    ScenePackageContent source (rig.plugin(), 0, buildPackage ("Scene Presets"), ".tb2scn");
    loadEach (source, [&] (const juce::String& name)
    {
        EXPECT_EQ (rig.plugin().getPresetName (0), name);
        auto& bank = rig.plugin().getSequencer().getBank();
        for (int slot = 0; slot < 8; ++slot)
        {
            if (bank.getPattern (slot).isEmpty())
            {
                EXPECT_EQ (name, FactoryContentBuilder::startUpSceneName) << "slot " << slot + 1 << " of " << name;
                break;
            }
            rig.plugin().getSequencer().setQueuedPattern (slot);
            const auto out = play (rig, 2.0);
            expectSafe (out, name + " pattern " + juce::String (slot + 1));
            EXPECT_GT (out.countNoteOns(), 0) << name << " pattern " << slot + 1;
        }
    });
}

TEST (FactoryContent, EveryPatternLoadsAndPlaysInTheFactoryScene)
{
    InstrumentRig rig (rate, 512);
    rig.plugin().getParameterManager().setIntValue (343, 0);
    FactoryPatterns source (rig.plugin(), buildPackage ("Sequencer Patterns"));
    loadEach (source, [&] (const juce::String& name)
    {
        EXPECT_EQ (rig.plugin().getSelectedPattern().getName(), name);
        rig.plugin().getSequencer().setQueuedPattern (0);
        const auto out = play (rig, 1.0);
        expectSafe (out, "pattern " + name);
        EXPECT_GT (out.countNoteOns(), 0) << name;
    });
}

TEST (FactoryContent, TheFactorySceneGroovesOnOutputOneWithARoomOnBusOne)
{
    InstrumentRig rig (rate, 512);
    auto& manager = rig.plugin().getParameterManager();
    EXPECT_EQ (manager.getText (330), "Off") << "host MIDI plays the kit at once";

    // The groove of pattern 1 peaks between -6 and -1 dBFS on Output 1 and nowhere else.
    const auto groove = play (rig, 4.0);
    const auto peakDb = juce::Decibels::gainToDecibels (InstrumentOutput::peak (outputOne (groove)));
    EXPECT_GE (peakDb, -6.0f);
    EXPECT_LE (peakDb, -1.0f);
    for (int output = 1; output < 16; ++output)
        EXPECT_EQ (InstrumentOutput::peak (groove.output (output)), 0.0f) << "Output " << output + 1;
    rig.setText (330, "Off");

    // The room: the snare's tail after 150 ms falls when Bus 1 is silenced.
    const auto tailRms = [&] {
        const auto out = hit (rig, 2);
        const auto& left = out.output (0);
        return TestSupport::rms (left.data() + (int) (0.15 * rate), (int) (0.3 * rate));
    };
    const auto withRoom = tailRms();
    manager.setText (181, "-inf");
    const auto dry = tailRms();
    EXPECT_GT (juce::Decibels::gainToDecibels (withRoom / std::max (dry, 1.0e-9)), 3.0)
        << "the room on Bus 1 lengthens the snare";
}
