// The drum machine's browsers as a user meets them: the plug-in with the build's factory packages
// and product skin installed in its data folders, its editor opened as a host opens it, buttons
// clicked through the window's peer, drops imported by the real import job on its own thread, and
// what the user hears rendered by fresh instances given the state.

#include "OpenProductEditorTest.h"

#include "browser/ContentBrowser.h"
#include "content/Preset.h"
#include "dmeditor/DrumMachineEditor.h"
#include "dmeditor/PatternImportSetup.h"
#include "dmeditor/SequencerBrowser.h"
#include "engine/LegacyPresetBankVer1_6.h"
#include "engine/Pattern.h"
#include "engine/PatternBank.h"
#include "engine/ScenePreset.h"
#include "engine/Track.h"
#include "skin/PresetNameDisplay.h"
#include "support/ComponentSearch.h"
#include "support/InstrumentRender.h"
#include "support/MessagePump.h"
#include "support/MouseClicks.h"
#include "support/PluginTestFixtures.h"
#include "support/ProductEditorRig.h"

#include <gtest/gtest.h>


namespace
{
constexpr int drumKitKind = 1;
constexpr int patternKind = 3;

/** Bass drum, snare and closed hi-hat one after the other, rendered by a fresh instance given the
    chunk: every kit value that sounds is heard, and no noise generator has run before. */
std::vector<float> heard (const juce::MemoryBlock& chunk)
{
    TestSupport::InstrumentRig fresh;
    fresh.setState (chunk);
    const int gap = (int) fresh.getSampleRate() / 8;
    fresh.noteAt (0, 36);
    fresh.noteAt (gap, 38);
    fresh.noteAt (2 * gap, 42);
    const auto out = fresh.render (4 * gap);
    auto both = out.output (0, 0);
    both.insert (both.end(), out.output (0, 1).begin(), out.output (0, 1).end());
    return both;
}

juce::String kindText (Tamborel& product, int kind)
{
    ScenePreset preset;
    product.storePreset (&preset, kind);
    return preset.createFileText (&product.getParameterManager());
}

struct ProductBrowsersTest : OpenProductEditorTest
{
};
} // namespace

TEST_F (ProductBrowsersTest, CancellingTheKitBrowserAfterSteppingThroughKitsSoundsAsBeforeOpening)
{
    const auto before = chunk();
    const auto kitBefore = kindText (product(), drumKitKind);
    const auto nameBefore = product().getPresetName (drumKitKind);
    const auto reference = heard (before);

    // Opened by a click on the kit's name, as the user opens it.
    auto* kitName = TestSupport::findById (*editor->getMainPanel(), "Drum Kit Preset");
    ASSERT_NE (kitName, nullptr);
    TestSupport::clickOn (*kitName);
    TestSupport::pumpMessages();
    auto& kits = browser (drumKitKind);
    ASSERT_TRUE (kits.isShowing());
    EXPECT_EQ (editor->openBrowserKind, drumKitKind);
    ASSERT_GT (kits.getResultsList().getItems().size(), 2) << "the factory kits are listed";

    // Next, next, previous: a kit other than the first is loaded and it sounds different.
    editor->handlePresetCommand (drumKitKind, 2);
    editor->handlePresetCommand (drumKitKind, 2);
    editor->handlePresetCommand (drumKitKind, 1);
    TestSupport::pumpMessages();
    EXPECT_NE (kindText (product(), drumKitKind), kitBefore);
    EXPECT_NE (heard (chunk()), reference) << "the stepped-to kit must be heard, or the test proves nothing";

    TestSupport::clickOn (kits.getCancelButton());
    TestSupport::pumpMessages();
    EXPECT_FALSE (kits.isVisible());
    EXPECT_EQ (editor->openBrowserKind, -1);
    EXPECT_EQ (kindText (product(), drumKitKind), kitBefore) << "every kit value as at opening";
    EXPECT_EQ (product().getPresetName (drumKitKind), nameBefore);

    const auto restored = heard (chunk());
    ASSERT_EQ (restored.size(), reference.size());
    size_t firstDifference = restored.size();
    for (size_t i = 0; i < restored.size() && firstDifference == restored.size(); ++i)
        if (restored[i] != reference[i])
            firstDifference = i;
    EXPECT_EQ (firstDifference, restored.size()) << "the cancelled kit renders differently from sample " << firstDifference;
}

TEST_F (ProductBrowsersTest, ADropOnThePatternBrowserImportsAMirovanPatternThroughTheEditedMapAndABankAsASource)
{
    // Bass drum from the snare, set in the Mirovan import window.
    editor->handleSettingsMenuResult (1005);
    TestSupport::pumpMessages();
    auto* setup = editor->getPatternImportSetup();
    ASSERT_NE (setup, nullptr);
    setup->getRow (0).combo.setSelectedId (2, juce::sendNotificationAsync);
    TestSupport::pumpMessages();
    TestSupport::clickOn (setup->getOkButton());
    TestSupport::pumpMessages();
    ASSERT_EQ (product().getPatternImportMap (1).getSourceFor ("BD"), "SD");

    PluginTests::TemporaryRoot drops;
    const auto mirovan = drops.folder.getChildFile ("groove.mv2seq");
    mirovan.replaceWithText ("<Pattern rate=\"1/16\"><Tracks><GA steps=\"o.......o.......\"/>"
                             "<BD steps=\"o...o...o...o...\"/><SD steps=\"....o.......o...\"/></Tracks></Pattern>");
    const auto bank = drops.folder.getChildFile ("Oldies.tbptrbH");
    bank.replaceWithText ("<Bank><Pattern name=\"Beat\" length=\"4\"><BD>o...</BD></Pattern></Bank>");

    editor->handlePresetCommand (patternKind, 4);
    auto& patterns = dynamic_cast<SequencerBrowser&> (browser (patternKind));
    ASSERT_TRUE (patterns.isShowing());
    const auto legacy = patterns.getLegacyFolder();

    // One drop of both, imported by the job on its thread.
    const juce::StringArray paths { mirovan.getFullPathName(), bank.getFullPathName() };
    ASSERT_TRUE (patterns.acceptsDroppedFiles (paths));
    ASSERT_TRUE (patterns.importFiles (paths));
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return patterns.getRunningJob() == nullptr; }, 60000));
    TestSupport::pumpMessages();

    // The Mirovan pattern, saved as the user's: its bass drum plays the source's snare.
    const auto saved = product().getUserPresetsFolder (patternKind).getChildFile ("groove" + product().getPresetFileExtension (patternKind));
    ASSERT_TRUE (saved.existsAsFile());
    Pattern imported;
    imported.loadFromFile (saved);
    EXPECT_EQ (imported.getTrack (0)->getStepsText (16), "....o.......o...");
    EXPECT_EQ (imported.getTrack (17)->getStepsText (16), "o.......o.......") << "the accent comes along";

    // The bank, copied into "Legacy" and offered as a source with its pattern.
    EXPECT_TRUE (bank.existsAsFile());
    EXPECT_TRUE (legacy.getChildFile ("Oldies.tbptrbH").existsAsFile());
    ASSERT_EQ (patterns.getLegacySources().size(), 1);
    auto* source = patterns.getLegacySources()[0];
    EXPECT_TRUE (patterns.getSourcesManager().sources.contains (source));
    EXPECT_EQ (source->getItemNames(), juce::StringArray ({ "Beat" }));
    ASSERT_NE (patterns.getMessageWindow(), nullptr);
    EXPECT_EQ (patterns.getMessageText(), "Bank has been imported as new content source.");

    // Its item is listed and loads as the selected pattern.
    ContentItem* beat = nullptr;
    for (auto* item : patterns.getResultsList().getItems())
        if (item->source == source)
            beat = item;
    ASSERT_NE (beat, nullptr);
    patterns.getResultsList().toggleItemSelection (beat, true);
    TestSupport::pumpMessages();
    EXPECT_EQ (product().getSelectedPattern().getTrack (0)->getStepsText (4), "o...");

    patterns.alertClosed (patterns.getMessageWindow(), 1);
    patterns.close (true);
    legacy.deleteRecursively();
}

TEST_F (ProductBrowsersTest, InitAndReloadActOnTheKindOfTheDisplay)
{
    // A factory kit loaded through the browser, then one of its values turned.
    editor->handlePresetCommand (drumKitKind, 4);
    auto& kits = browser (drumKitKind);
    editor->handlePresetCommand (drumKitKind, 2);
    TestSupport::pumpMessages();
    if (product().getPresetName (drumKitKind) == product().getInitPresetName (drumKitKind))
    {
        // The init item sorts first: the next one is an authored kit.
        editor->handlePresetCommand (drumKitKind, 2);
        TestSupport::pumpMessages();
    }
    ASSERT_NE (product().getPresetName (drumKitKind), product().getInitPresetName (drumKitKind));
    const auto loaded = kindText (product(), drumKitKind);
    const auto name = product().getPresetName (drumKitKind);
    ASSERT_NE (kits.getResultsList().getCurrentItem(), nullptr);
    const auto currentName = kits.getResultsList().getCurrentItem()->name;
    const int index = product().getKitWideParameterRange().getStart();
    auto& parameter = *product().getParameterManager().getParameter (index);
    parameter.setNormalisedValue (parameter.getNormalisedValue() > 0.5f ? 0.05f : 0.95f, true);
    TestSupport::pumpMessages();
    ASSERT_NE (kindText (product(), drumKitKind), loaded);

    // Reload: the kit as it was loaded.
    editor->handlePresetCommand (drumKitKind, 32);
    TestSupport::pumpMessages();
    EXPECT_EQ (kindText (product(), drumKitKind), loaded);
    EXPECT_EQ (product().getPresetName (drumKitKind), name);

    // Init: the factory kits' "- Init -", every kit value at its default, and the selection goes.
    editor->handlePresetCommand (drumKitKind, 16);
    TestSupport::pumpMessages();
    EXPECT_EQ (product().getPresetName (drumKitKind), product().getInitPresetName (drumKitKind));
    const auto init = kindText (product(), drumKitKind);
    EXPECT_NE (init, loaded);
    EXPECT_TRUE (kits.getResultsList().getSelected().isEmpty()) << "the selection goes";
    Preset nothing;
    nothing.setName (product().getInitPresetName (drumKitKind));
    product().beginPresetLoad (drumKitKind);
    product().applyPreset (&nothing, drumKitKind);
    product().endPresetLoad (&nothing, drumKitKind, true);
    EXPECT_EQ (kindText (product(), drumKitKind), init) << "a kit that lists no value gives the same";
    kits.close (true);
}

TEST_F (ProductBrowsersTest, InitOnEveryKindsNameLoadsItsFactoryInitItem)
{
    // From the last kind down, so that each kind still holds the start-up scene's values: an
    // instrument's init item touches its instrument only, a kit's every instrument, a scene's all.
    for (int kind = 20; kind >= 0; --kind)
    {
        const auto kindName = product().getPresetKindName (kind);
        if (kind == 3)
        {
            auto& pattern = product().getSequencer().getBank().getPattern (product().getParameterManager().getIntValue (343));
            pattern.getTrack (0)->setStep (2, 1);
            editor->handlePresetCommand (kind, 16);
            TestSupport::pumpMessages();
            EXPECT_TRUE (product().getSelectedPattern().isEmpty()) << kindName;
            EXPECT_EQ (product().getSelectedPattern().getName(), product().getInitPresetName (kind));
            continue;
        }
        const auto before = kindText (product(), kind);
        editor->handlePresetCommand (kind, 16);
        TestSupport::pumpMessages();
        EXPECT_EQ (product().getPresetName (kind), product().getInitPresetName (kind)) << kindName;
        EXPECT_NE (kindText (product(), kind), before) << kindName;
    }
    // The init scene left every pattern empty and named the init kit and master bus.
    auto& bank = product().getSequencer().getBank();
    for (int slot = 0; slot < PatternBank::numPatterns; ++slot)
        EXPECT_TRUE (bank.getPattern (slot).isEmpty()) << slot;
    EXPECT_EQ (product().getPresetName (drumKitKind), product().getInitPresetName (drumKitKind));
    EXPECT_EQ (product().getPresetName (2), product().getInitPresetName (2));
}

TEST_F (ProductBrowsersTest, TheMasterBusNameOpensItsBrowserItsArrowsStepAndASecondClickKeepsTheChoice)
{
    constexpr int masterBusKind = 2;
    auto* display = dynamic_cast<PresetNameDisplay*> (TestSupport::findById (*editor->getMainPanel(), "Master Bus Preset Name"));
    ASSERT_NE (display, nullptr);
    ASSERT_NE (display->getNextButton(), nullptr);
    auto* masterView = TestSupport::findById (*editor->getMainPanel(), "Select Master Bus View");
    ASSERT_NE (masterView, nullptr);
    TestSupport::clickOn (*masterView);
    TestSupport::pumpMessages();
    ASSERT_TRUE (display->isShowing()) << "the master-bus view shows its preset name";
    TestSupport::clickOn (*display);
    TestSupport::pumpMessages();
    auto& buses = browser (masterBusKind);
    ASSERT_TRUE (buses.isShowing());

    const auto items = buses.getResultsList().getItems();
    ASSERT_GE (items.size(), 3);
    const auto nameAt = [&items] (int i) { return items[i]->name; };
    const auto start = items.indexOf (buses.getResultsList().getCurrentItem());
    const int first = start < 0 ? 0 : juce::jmin (start + 1, items.size() - 1);

    // The arrows show while the pointer is over the display.
    TestSupport::clickOn (*display->getNextButton());
    TestSupport::pumpMessages();
    EXPECT_EQ (product().getPresetName (masterBusKind), nameAt (first));
    TestSupport::clickOn (*display->getNextButton());
    TestSupport::pumpMessages();
    const int second = juce::jmin (first + 1, items.size() - 1);
    EXPECT_EQ (product().getPresetName (masterBusKind), nameAt (second));
    TestSupport::clickOn (*display->getPreviousButton());
    TestSupport::pumpMessages();
    EXPECT_EQ (product().getPresetName (masterBusKind), nameAt (juce::jmax (0, second - 1)));

    const auto chosen = kindText (product(), masterBusKind);
    TestSupport::clickOn (*display);
    TestSupport::pumpMessages();
    EXPECT_FALSE (buses.isVisible()) << "browsing the open kind closes it";
    EXPECT_EQ (editor->openBrowserKind, -1);
    EXPECT_EQ (kindText (product(), masterBusKind), chosen) << "closed with OK";
}
