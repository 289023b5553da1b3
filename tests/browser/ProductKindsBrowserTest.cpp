// Each of the product's 21 content kinds in a browser over its built factory package and its
// user folder: the package's items are listed, a selection applies (the kind's values change and,
// for the sounding kinds, a note changes), Cancel through the snapshot brings back a state that
// renders exactly as a fresh instance given the chunk taken before opening, and saving and
// importing land in the kind's folder with its extension.

#include "browser/BrowserSnapshot.h"
#include "browser/ContentBrowser.h"
#include "content/Preset.h"
#include "content/PresetsPackageContent.h"
#include "engine/FactoryPatterns.h"
#include "engine/SceneContent.h"
#include "engine/ScenePreset.h"
#include "gui/BasePluginEditor.h"
#include "gui/FrontWindow.h"
#include "parameters/ParameterManager.h"
#include "support/InstrumentRender.h"
#include "support/MessagePump.h"
#include "support/PluginTestFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
using TestSupport::InstrumentOutput;
using TestSupport::InstrumentRig;

constexpr double rate = 48000.0;
constexpr int blockSize = 256;
constexpr int patternKind = 3;
const int instrumentNotes[] = { 36, 58, 38, 37, 39, 61, 63, 60, 41, 47, 43, 42, 46, 49, 75, 70, 56 };

juce::File buildPackage (const juce::String& kindName)
{
    const auto* buildDir = std::getenv ("TAMBOREL_BUILD_DIR");
    return juce::File (buildDir != nullptr ? buildDir : "").getChildFile ("packages").getChildFile (kindName + ".orvopkg");
}

/** The note a kind's selection is heard on: its instrument's, the bass drum for the others. */
int noteOf (int kind)
{
    return kind >= 4 ? instrumentNotes[kind - 4] : 36;
}

/** One hit from a fresh prepare: output 1, both channels one after the other. */
std::vector<float> hitAfterPrepare (InstrumentRig& rig, int note)
{
    rig.prepare (rate, blockSize);
    rig.noteAt (0, note, 127);
    const auto out = rig.render ((int) rate / 4);
    auto both = out.output (0, 0);
    both.insert (both.end(), out.output (0, 1).begin(), out.output (0, 1).end());
    return both;
}

std::unique_ptr<ContentSource> factorySource (Tamborel& product, int kind)
{
    const auto file = buildPackage (product.getPresetKindName (kind));
    const auto extension = product.getPresetFileExtension (kind);
    std::unique_ptr<ContentSource> source;
    if (kind == 0)
        source = std::make_unique<ScenePackageContent> (product, 0, file, extension);
    else if (kind == patternKind)
        source = std::make_unique<FactoryPatterns> (product, file);
    else
        source = std::make_unique<PresetsPackageContent<Preset>> (product, kind, file, extension);
    source->scanItems (false);
    return source;
}

/** The kind's values as texts, the pattern bank for the pattern kind. */
juce::String kindState (Tamborel& product, int kind)
{
    if (kind == patternKind)
        return product.getSequencer().getBank().createValueTree().toXmlString();
    ScenePreset preset;
    product.storePreset (&preset, kind);
    return preset.createFileText (&product.getParameterManager());
}

class ProductKindsBrowserTest : public ::testing::TestWithParam<int>
{
};
} // namespace

TEST_P (ProductKindsBrowserTest, ListsAppliesCancelsExactlySavesAndImports)
{
    const int kind = GetParam();
    InstrumentRig rig (rate, blockSize);
    auto& product = rig.plugin();
    const auto kindName = product.getPresetKindName (kind);
    const auto extension = product.getPresetFileExtension (kind);
    const auto userFolder = product.getUserPresetsFolder (kind);
    for (const auto& file : userFolder.findChildFiles (juce::File::findFiles, false, "*"))
        file.deleteFile();

    auto factory = factorySource (product, kind);
    ASSERT_GT (factory->getNumItems(), 0) << kindName;
    {
        BasePluginEditor editor { product };
        editor.setBounds (0, 0, 1290, 800);
        auto browser = std::make_unique<ContentBrowser> (editor, kind, ContentBrowser::Texts { "kind", "preset", "presets" });
        auto& b = *browser;
        editor.addChildComponent (browser.get());
        b.setSize (1160, 720);
        // The factory package the build made, beside the kind's user folder.
        auto& sources = b.getSourcesManager();
        sources.sources.insert (0, factory.get());
        sources.addSource (factory.get());
        sources.rebuildItems();
        b.refresh();
        editor.addToDesktop (0);
        editor.setVisible (true);
        TestSupport::pumpMessages();

        // Every item of the package is listed.
        juce::StringArray listed;
        for (auto* item : b.getResultsList().getItems())
            if (item->source == factory.get())
                listed.add (item->name);
        auto packaged = factory->getItemNames();
        listed.sort (true);
        packaged.sort (true);
        EXPECT_EQ (listed, packaged) << kindName;

        // Opening, as the drum-machine editor does: the chunk and the snapshot come first.
        const auto chunkBefore = rig.getState();
        const auto stateBefore = kindState (product, kind);
        BrowserSnapshot snapshot (kind == 0 ? std::unique_ptr<Preset> (std::make_unique<ScenePreset>()) : nullptr);
        b.onShown = [&] (ContentBrowser*) { if (kind != patternKind) snapshot.take (product, kind); };
        b.onClosed = [&] (ContentBrowser*, bool accepted) { if (! accepted && kind != patternKind) snapshot.restore (product, kind); };
        b.rememberItemAtOpening();
        FrontWindow::showInEnclosing (editor, &b, FrontWindow::modalAlert);
        b.focusResultsAtCurrentItem();
        b.onShown (&b);
        TestSupport::pumpMessages();

        // Heard through fresh instances given the chunks: the instrument's noise and random
        // generators run on from note to note, so one instance's later notes are not its first.
        const auto heard = [kind] (const juce::MemoryBlock& chunk)
        {
            InstrumentRig fresh (rate, blockSize);
            fresh.setState (chunk);
            return hitAfterPrepare (fresh, noteOf (kind));
        };
        const auto reference = kind != patternKind ? heard (chunkBefore) : std::vector<float>();

        // A selection applies the item: the kind's values change, and a note of it sounds
        // different (a neutral item, such as a clean master bus, may not: the next one is taken).
        ContentItem* chosen = nullptr;
        for (auto* item : b.getResultsList().getItems())
        {
            if (item->source != factory.get())
                continue;
            const auto name = item->name;
            b.getResultsList().toggleItemSelection (item, true);
            TestSupport::pumpMessages();
            if (kindState (product, kind) != stateBefore
                && (kind == patternKind || heard (rig.getState()) != reference))
            {
                chosen = b.getResultsList().getCurrentItem();
                break;
            }
        }
        ASSERT_NE (chosen, nullptr) << kindName << ": no item changed the kind and its sound";
        if (kind != patternKind)
        {
            EXPECT_EQ (product.getPresetName (kind), chosen->name) << kindName;
        }

        // Cancel: the browser reselects the item at opening, the host restores its snapshot.
        b.close (false);
        TestSupport::pumpMessages();
        EXPECT_FALSE (b.isVisible());
        if (kind != patternKind)
        {
            EXPECT_EQ (kindState (product, kind), stateBefore) << kindName;
            // This instance's first note since it was made, as the fresh one's.
            const auto restored = hitAfterPrepare (rig, noteOf (kind));
            ASSERT_EQ (restored.size(), reference.size());
            size_t firstDifference = restored.size();
            for (size_t i = 0; i < restored.size() && firstDifference == restored.size(); ++i)
                if (restored[i] != reference[i])
                    firstDifference = i;
            EXPECT_EQ (firstDifference, restored.size()) << kindName << ": the restored state renders differently";
        }

        // Saving lands in the kind's folder with its extension.
        b.showSaveDialog ("Saved");
        ASSERT_NE (b.getSavePrompt(), nullptr);
        b.getSavePrompt()->getTextField().setText ("Saved " + juce::String (kind), true);
        TestSupport::pumpMessages();
        b.getSavePrompt()->buttonClicked (b.getSavePrompt()->getDefaultButton());
        TestSupport::pumpMessages();
        EXPECT_EQ (b.getSaveErrorAlert(), nullptr) << kindName;
        EXPECT_TRUE (userFolder.getChildFile ("Saved " + juce::String (kind) + extension).existsAsFile()) << kindName;

        // So does an import of a file the package's item was exported to.
        // (An authored item: the package's init item sorts first.)
        const auto exportedName = packaged[packaged[0] == product.getInitPresetName (kind) ? 1 : 0];
        PluginTests::TemporaryRoot drops;
        const auto exported = juce::File (factory->exportItemTo (exportedName, drops.folder));
        ASSERT_TRUE (exported.existsAsFile()) << kindName;
        ASSERT_TRUE (b.acceptsDroppedFiles ({ exported.getFullPathName() })) << kindName;
        ASSERT_TRUE (b.importFiles ({ exported.getFullPathName() }));
        ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&b] { return b.getRunningJob() == nullptr; }, 60000));
        TestSupport::pumpMessages();
        EXPECT_TRUE (userFolder.getChildFile (exportedName + extension).existsAsFile()) << kindName;

        browser.reset();
        editor.removeFromDesktop();
    }
    for (const auto& file : userFolder.findChildFiles (juce::File::findFiles, false, "*"))
        file.deleteFile();
}

INSTANTIATE_TEST_SUITE_P (Kinds, ProductKindsBrowserTest, ::testing::Range (0, 21));
