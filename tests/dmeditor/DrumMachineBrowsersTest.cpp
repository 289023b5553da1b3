/*
 * Tests of the drum machine editor's 21 content browsers, run with the editor shown on the test
 * display. The fixture reaches a browser by kind and counts the visible ones. Tests drive the
 * editor through handlePresetCommand, presetNameCommand and parameter changes made through the
 * manager, pumping messages so that asynchronous reactions arrive. They then check visibility,
 * openBrowserKind, Cancel snapshots, save prompts, the editor's height and the browser state saved
 * with the plug-in. Most tests close whatever they opened with OK; the lifetime test instead
 * builds and destroys a rig of its own for each case.
 */
#include "DmEditorTestSupport.h"

#include "browser/BrowserSnapshot.h"
#include "browser/ContentBrowser.h"
#include "dmeditor/SceneBrowser.h"
#include "dmeditor/SequencerBrowser.h"
#include "engine/InstrumentType.h"
#include "engine/Pattern.h"
#include "gui/InputTextWindow.h"
#include "support/InstrumentRender.h"
#include "skin/ImgAnim.h"
#include "skin/ImgButton.h"
#include "skin/PresetNameDisplay.h"
#include "support/ComponentSearch.h"

#include <atomic>
#include <functional>
#include <vector>

namespace
{
// Adds browser access by kind, skin displays found by component id, and a count of open browsers
// to the shown-editor fixture.
struct DmBrowsersTest : DmEditorShownTest
{
    // Dereferences without a check; the first test expects out-of-range kinds such as -1 and 21 to
    // give kind 0's browser rather than null.
    ContentBrowser& browser (int kind) { return *editor->getContentBrowser (kind); }
    PresetNameDisplay* display (const juce::String& name)
    {
        // Null when no component under the main panel has that id, or when it is not a
        // PresetNameDisplay.
        return dynamic_cast<PresetNameDisplay*> (TestSupport::findById (*editor->getMainPanel(), name));
    }
    int openKinds()
    {
        int open = 0;
        // Counts isVisible, not isShowing, so a browser left open while the editor is off the
        // desktop still counts as open.
        for (int kind = 0; kind < 21; ++kind)
            open += browser (kind).isVisible() ? 1 : 0;
        return open;
    }
};
} // namespace

TEST_F (DmBrowsersTest, EveryKindHasItsBrowserAsAHiddenChildWithTitleBarAndCloseButton)
{
    EXPECT_NE (dynamic_cast<SceneBrowser*> (&browser (0)), nullptr);
    EXPECT_NE (dynamic_cast<SequencerBrowser*> (&browser (3)), nullptr);
    EXPECT_EQ (editor->getContentBrowser (-1), &browser (0));
    EXPECT_EQ (editor->getContentBrowser (21), &browser (0));
    const juce::String categories[] { "scene", "drum kit", "master bus", "sequencer" };
    for (int kind = 0; kind < 21; ++kind)
    {
        auto& b = browser (kind);
        EXPECT_EQ (b.getKind(), kind);
        EXPECT_EQ (b.getParentComponent(), editor) << kind;
        EXPECT_FALSE (b.isVisible()) << kind;
        EXPECT_TRUE (b.isTitleBarShown() && b.isCloseButtonShown()) << kind;
        EXPECT_EQ (&b.getLookAndFeel(), &browser (0).getLookAndFeel()) << "one look for every browser";
        // Kinds 0 to 3 have fixed categories; from kind 4 on, the category is the instrument type
        // name at kind minus 4, e.g. kind 20 uses type 16.
        const auto expected = kind < 4 ? categories[kind] : TAMBOREL::instrumentTypeName (kind - 4);
        EXPECT_EQ (b.getTexts().category, expected) << kind;
        EXPECT_EQ (b.getTexts().item, kind == 3 ? "pattern" : "preset");
        // Only the pattern kind lacks a snapshot, which is why Cancel leaves pattern changes in
        // place in the next test but one.
        EXPECT_EQ ((editor->getBrowserSnapshot (kind) == nullptr), kind == 3) << kind;
        EXPECT_EQ (b.getBounds(), editor->getBrowserArea (kind)) << "placed at its area";
    }
    // The pattern browser spans y 0 to 400, ending at the external bottom panel's 500 bottom minus
    // its height; this is the 400 the skin test expects.
    EXPECT_EQ (browser (3).getBounds(), juce::Rectangle<int> (0, 0, 1290, 400)) << "above the external bottom panel";
    // Kit browser from y 400 with height 560, so its bottom at 960 matches the internal panel
    // bottom used by the height tests.
    EXPECT_EQ (browser (1).getBounds(), juce::Rectangle<int> (0, 400, 1290, 560)) << "over the internal bottom panel";
}

TEST_F (DmBrowsersTest, BrowsingOpensOneAtATimeAndBrowsingTheOpenKindClosesIt)
{
    // Command 4 on a closed kind opens its browser non-modally and takes the kind's snapshot for a
    // later Cancel.
    editor->handlePresetCommand (5, 4);
    EXPECT_TRUE (browser (5).isVisible());
    EXPECT_EQ (editor->openBrowserKind, 5);
    EXPECT_TRUE (editor->getBrowserSnapshot (5)->isTaken());
    EXPECT_FALSE (browser (5).isModal()) << "Return and Escape are not OK and Cancel here";

    // The same command on the kind already open closes it, and openBrowserKind falls back to -1,
    // meaning none.
    editor->handlePresetCommand (5, 4);
    EXPECT_EQ (openKinds(), 0);
    EXPECT_EQ (editor->openBrowserKind, -1);

    // Kind 7 open, a value changed, then kind 5 browsed: 7 closes with OK and keeps the value.
    editor->handlePresetCommand (7, 4);
    editor->handlePresetCommand (5, 4);
    EXPECT_FALSE (browser (7).isVisible());
    EXPECT_TRUE (browser (5).isVisible());
    EXPECT_EQ (openKinds(), 1);
    EXPECT_EQ (editor->openBrowserKind, 5);
    // Closed with OK so that no open browser or snapshot outlives the test.
    browser (5).close (true);
}

TEST_F (DmBrowsersTest, CancelPutsTheKindsValuesBackButNotForPatterns)
{
    auto& manager = rig.plugin().getParameterManager();
    // Any kit-wide parameter will do; the range must not be empty, or there is nothing for the kit
    // snapshot to restore.
    const auto kit = rig.plugin().getKitWideParameterRange();
    ASSERT_FALSE (kit.isEmpty());
    const int index = kit.getStart();
    auto& parameter = *manager.getParameter (index);
    const float before = parameter.getNormalisedValue();

    editor->handlePresetCommand (1, 4);
    // Moves the value to the far side of 0.5, e.g. 0.3 becomes 0.9, so the change can never equal
    // the starting value.
    parameter.setNormalisedValue (before > 0.5f ? 0.1f : 0.9f, true);
    EXPECT_NE (parameter.getNormalisedValue(), before);
    // Cancel writes the snapshot taken at opening back into the kit's parameters and then releases
    // it.
    browser (1).close (false);
    EXPECT_FLOAT_EQ (parameter.getNormalisedValue(), before) << "the drum kit as it was at opening";
    EXPECT_FALSE (editor->getBrowserSnapshot (1)->isTaken());

    // The pattern browser keeps whatever changed.
    editor->handlePresetCommand (3, 4);
    parameter.setNormalisedValue (before > 0.5f ? 0.1f : 0.9f, true);
    const float changed = parameter.getNormalisedValue();
    // The pattern kind has no snapshot, so Cancel closes without restoring and the changed value
    // stays.
    browser (3).close (false);
    EXPECT_FLOAT_EQ (parameter.getNormalisedValue(), changed);
    EXPECT_EQ (editor->openBrowserKind, -1);
}

TEST_F (DmBrowsersTest, TheInstrumentDisplayActsOnTheSelectedStripsBrowserWhichFollowsTheSelection)
{
    auto* instrument = display ("Instrument Preset Name");
    ASSERT_NE (instrument, nullptr);
    // Parameter 341 selects the strip; value 16 maps to kind 20 (16 plus 4) and value 2 to kind 6.
    set (341, 16);
    editor->presetNameCommand (instrument, 4);
    EXPECT_TRUE (browser (20).isVisible()) << "cow bell";
    // Changing the selection while a strip browser is open closes that browser and opens the new
    // strip's kind in its place.
    set (341, 2);
    EXPECT_FALSE (browser (20).isVisible());
    EXPECT_TRUE (browser (6).isVisible()) << "the open browser follows the strip";

    struct Row
    {
        const char* name;
        int kind;
    };
    for (const auto& row : { Row { "Drum Kit Preset", 1 }, Row { "Master Bus Preset Name", 2 }, Row { "Pattern Name", 3 } })
    {
        auto* d = display (row.name);
        ASSERT_NE (d, nullptr) << row.name;
        editor->presetNameCommand (d, 4);
        EXPECT_TRUE (browser (row.kind).isVisible()) << row.name;
        EXPECT_EQ (editor->openBrowserKind, row.kind);
    }
    // A null display falls through to the scene kind, 0.
    editor->presetNameCommand (nullptr, 4);
    EXPECT_EQ (editor->openBrowserKind, 0) << "any other display is the scene's";
    browser (0).close (true);
}

TEST_F (DmBrowsersTest, WhileTheHostsWindowIsClosedTheOpenBrowserStaysTheOnlyOne)
{
    set (341, 1);
    editor->handlePresetCommand (5, 4);
    ASSERT_TRUE (browser (5).isShowing());
    // The host closes its window: the editor and its open browser are no longer shown.
    editor->removeFromDesktop();
    TestSupport::pumpMessages();
    ASSERT_FALSE (browser (5).isShowing());

    // Selection value 3 would move the open browser to kind 7; the check is that this still leaves
    // exactly one visible browser.
    set (341, 3); // automated while nobody sees the editor
    EXPECT_EQ (openKinds(), 1);
    EXPECT_TRUE (browser (5).isVisible());
    EXPECT_EQ (editor->openBrowserKind, 5);

    // Shown again, the browser follows the next selection and is closed with OK.
    editor->addToDesktop (0);
    TestSupport::pumpMessages();
    // Value 4 maps to kind 8, so the one open browser follows the selection after the editor is
    // shown again.
    set (341, 4);
    EXPECT_EQ (openKinds(), 1);
    EXPECT_TRUE (browser (8).isVisible());
    EXPECT_EQ (editor->openBrowserKind, 8);
    browser (8).close (true);
}

TEST_F (DmBrowsersTest, SavingAPatternSuggestsTheSelectedPatternsNameAndTheKitButtonTheKitsName)
{
    // Parameter 343 selects pattern 4 of the sequencer bank, whose name the save prompt must
    // offer.
    set (343, 4);
    rig.plugin().getSequencer().getBank().getPattern (4).setName ("Shuffle Five");
    // Command 8 from the pattern display opens the pattern browser's save prompt instead of
    // browsing.
    editor->presetNameCommand (display ("Pattern Name"), 8);
    auto* prompt = browser (3).getSavePrompt();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (prompt->getText(), "Shuffle Five");
    // Closing each prompt before the next step means a later getSavePrompt can only see a prompt
    // the following action opened.
    browser (3).savingAlertClosed (prompt, 0);

    // Setting 392 to 1 and then back to 0 acts like a press and release of the Save Pattern
    // button.
    set (392, 1);
    set (392, 0);
    ASSERT_NE (browser (3).getSavePrompt(), nullptr) << "Save Pattern opens the same prompt";
    browser (3).savingAlertClosed (browser (3).getSavePrompt(), 0);

    auto* kitSave = dynamic_cast<ImgButton*> (TestSupport::findById (*editor->getMainPanel(), "Drum Kit Save"));
    ASSERT_NE (kitSave, nullptr);
    editor->buttonClicked (kitSave);
    ASSERT_NE (browser (1).getSavePrompt(), nullptr);
    EXPECT_EQ (browser (1).getSavePrompt()->getText(), rig.plugin().getPresetName (1));
    browser (1).savingAlertClosed (browser (1).getSavePrompt(), 0);

    // Pattern index 50 lies beyond the bank, so command 8 must find nothing to save and open no
    // prompt.
    set (343, 50);
    editor->handlePresetCommand (3, 8);
    EXPECT_EQ (browser (3).getSavePrompt(), nullptr) << "no pattern beyond the bank to save";
}

TEST_F (DmBrowsersTest, TheEditorGrowsToAnOpenBrowserAndShrinksBack)
{
    // With "Int Seq" off, the height is the external panel's bottom, 500, until the kit browser's
    // 960 bottom enlarges it.
    set (330, 0);
    TestSupport::pumpMessages();
    EXPECT_EQ (editor->getHeight(), 500);
    editor->handlePresetCommand (1, 4);
    TestSupport::pumpMessages();
    EXPECT_EQ (editor->getHeight(), 960) << "the browser's bottom below the external panel";
    browser (1).close (true);
    TestSupport::pumpMessages();
    EXPECT_EQ (editor->getHeight(), 500);
}

TEST_F (DmBrowsersTest, ASkinWithoutTheBottomPanelsLeavesNoBottomOfTheEarlierSkinToSizeTheEditor)
{
    // Bottoms the full skin from SetUp reports; the skin applied afterwards must reset both to 0
    // rather than keep them.
    ASSERT_EQ (editor->getInternalPanelBottom(), 960);
    ASSERT_EQ (editor->getExternalPanelBottom(), 500);
    DrumMachineSkin::Options options;
    options.omitted.add ("Internal Bottom Panel");
    options.omitted.add ("External Bottom Panel");
    skin (options);
    EXPECT_EQ (editor->getInternalPanelBottom(), 0);
    EXPECT_EQ (editor->getExternalPanelBottom(), 0);

    // With "Int Seq" on and only the external panel, the pattern browser (above that panel) gives
    // the height: 400, not the bottom of a panel the skin no longer has.
    options.omitted.removeString ("External Bottom Panel");
    skin (options);
    ASSERT_TRUE (editor->isInternalSequencerOn());
    editor->handlePresetCommand (3, 4);
    TestSupport::pumpMessages();
    ASSERT_TRUE (browser (3).isShowing());
    // The height comes from the pattern browser's bottom, 400, not from any stale panel bottom
    // left by the previous skin.
    EXPECT_EQ (editor->getHeight(), 400);
    browser (3).close (true);
    TestSupport::pumpMessages();
}

TEST_F (DmBrowsersTest, DuringARewriteParameterChangesLeaveTheEditorAlone)
{
    auto* name = dynamic_cast<ImgAnim*> (TestSupport::findById (*editor->getMainPanel(), "Strip Instrument Name"));
    ASSERT_NE (name, nullptr);
    set (341, 0);
    EXPECT_EQ (name->getFrame(), 0);
    auto& b = browser (2);
    // Calls the editor's own callback directly, standing in for a rewrite job that starts.
    ASSERT_TRUE (b.onRewriteStarted != nullptr);
    b.onRewriteStarted (&b);
    EXPECT_TRUE (editor->contentRewriteRunning.load());
    set (341, 1);
    // While contentRewriteRunning is set, the strip name keeps frame 0 although the selection
    // moved to 1.
    EXPECT_EQ (name->getFrame(), 0) << "ignored while the job runs";
    b.onRewriteFinished (&b);
    EXPECT_FALSE (editor->contentRewriteRunning.load());
    set (341, 2);
    EXPECT_EQ (name->getFrame(), 2);
}

TEST (DmBrowsersLifetime, ThePlugInGoesWithAnyBrowserOpenAndWhatItShows)
{
    // A fresh folder per run, named with a UUID, so that earlier runs leave no bank file behind.
    const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("lifetime-" + juce::Uuid().toDashedString());
    scratch.createDirectory();
    const auto bankFile = scratch.getChildFile ("Bank.tbptrbH");
    bankFile.replaceWithText ("<Bank><Pattern name=\"Beat\" length=\"4\"><BD>o...</BD></Pattern></Bank>");

    struct Case
    {
        juce::String what;
        int kind;
        std::function<void (DrumMachineEditor&, ContentBrowser&)> then;
    };
    // One plain open case for each kind, then the pattern and kit browsers with prompts, import
    // messages and a running bank import job.
    std::vector<Case> cases;
    for (int kind = 0; kind < 21; ++kind)
        cases.push_back ({ "open", kind, nullptr });
    cases.push_back ({ "save prompt", 1, [] (DrumMachineEditor& e, ContentBrowser&) { e.handlePresetCommand (1, 8); } });
    cases.push_back ({ "pattern save prompt", 3, [] (DrumMachineEditor& e, ContentBrowser&) { e.handlePresetCommand (3, 8); } });
    // Without a pump the import's message is still queued when the rig goes.
    cases.push_back ({ "import message pending", 3, [bankFile] (DrumMachineEditor&, ContentBrowser& b) { b.importOtherFile (bankFile); } });
    cases.push_back ({ "import message shown", 3, [bankFile] (DrumMachineEditor&, ContentBrowser& b) {
                          b.importOtherFile (bankFile);
                          TestSupport::pumpMessages();
                      } });
    cases.push_back ({ "bank import job running", 3, [bankFile] (DrumMachineEditor&, ContentBrowser& b) {
                          // importFiles starts the bank import job, which is still running when
                          // the rig is destroyed.
                          b.importFiles ({ bankFile.getFullPathName() });
                      } });

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what + " " + juce::String (c.kind));
        // A rig per case, because each case ends by destroying its plug-in with the browser still
        // open.
        auto rig = std::make_unique<TestSupport::InstrumentRig>();
        auto* editor = dynamic_cast<TamborelEditor*> (BasePluginEditor::of (rig->plugin()));
        ASSERT_NE (editor, nullptr);
        DrumMachineSkin::apply (*editor);
        editor->setVisible (true);
        editor->addToDesktop (0);
        TestSupport::pumpMessages();

        editor->handlePresetCommand (c.kind, 4);
        auto* browser = editor->getContentBrowser (c.kind);
        ASSERT_TRUE (browser->isShowing());
        if (c.then)
            c.then (*editor, *browser);
        // Looked up before the reset, since the plug-in that names the folder is gone after it.
        const auto legacy = rig->plugin().getNamedFolder ("Sequencer Patterns").getChildFile ("Legacy");
        // The case passes if destroying the plug-in with this browser state and pumping the
        // remaining messages both complete.
        rig.reset();
        TestSupport::pumpMessages();
        // The copies stay, as the user's imports do; the next case starts without them.
        legacy.deleteRecursively();
    }
    scratch.deleteRecursively();
}

TEST_F (DmBrowsersTest, EachBrowsersStateGoesWithThePlugInsStateIntoAFreshInstance)
{
    // Widths and searches of three kinds, each its own.
    const std::pair<int, const char*> edits[] { { 0, "Live" }, { 3, "Funk" }, { 20, "Bell" } };
    for (const auto& [kind, text] : edits)
    {
        auto state = browser (kind).getState();
        // Width 160 plus kind gives each edited kind its own value, e.g. kind 20 gets 180, so a
        // mix-up between kinds would show.
        state.setProperty ("leftPane", 160 + kind, nullptr);
        browser (kind).setState (state);
        browser (kind).getSearchInput().setText (text, true);
    }
    // The plug-in's whole state, which must carry every browser's state along with it.
    const auto chunk = rig.getState();

    TestSupport::InstrumentRig fresh;
    // The fresh instance's editor is rebuilt from the chunk, and its browsers take their widths
    // and searches from it.
    fresh.setState (chunk);
    TestSupport::pumpMessages();
    auto* restored = dynamic_cast<DrumMachineEditor*> (BasePluginEditor::of (fresh.plugin()));
    ASSERT_NE (restored, nullptr);
    for (const auto& [kind, text] : edits)
    {
        auto& b = *restored->getContentBrowser (kind);
        EXPECT_EQ (b.getLeftPaneWidth(), 160 + kind) << kind;
        EXPECT_EQ (b.getSearchInput().getText(), text) << kind;
    }
    EXPECT_EQ (restored->getContentBrowser (7)->getSearchInput().getText(), "") << "a kind nobody touched";
}

TEST_F (DmBrowsersTest, ARewriteThatMeetsAnUnreadableItemStillHandsTheEditorBackItsReactions)
{
    constexpr int masterBusKind = 2;
    auto& b = browser (masterBusKind);
    auto* user = rig.plugin().getUserContentSource (masterBusKind);
    ASSERT_NE (user, nullptr);
    const auto folder = rig.plugin().getUserPresetsFolder (masterBusKind);
    const auto extension = rig.plugin().getPresetFileExtension (masterBusKind);
    // A readable master bus preset, so the rewrite job meets both a good item and the broken one.
    b.saveOverExisting ("Good");
    TestSupport::pumpMessages();
    ASSERT_TRUE (folder.getChildFile ("Good" + extension).existsAsFile());
    const auto broken = folder.getChildFile ("Broken" + extension);
    broken.replaceWithText ("not a preset");
    // Refreshes the user source so that it lists the broken file as an item too.
    user->refresh (true);
    set (341, 0);

    // The editor's own callback runs on the job's thread; what it set is read there.
    std::atomic<bool> setWhileRunning { false };
    const auto editorsCallback = b.onRewriteStarted;
    // Wraps the editor's callback so the flag is read on the job's thread right after the callback
    // sets it; atomic because the test thread reads it later.
    b.onRewriteStarted = [&] (ContentBrowser* started)
    {
        editorsCallback (started);
        setWhileRunning = editor->contentRewriteRunning.load();
    };
    b.startRewriteJob (user);
    // Pumps until the job is gone, giving up after the 60000 limit, so the job's end callbacks
    // reach the editor.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&b] { return b.getRunningJob() == nullptr; }, 60000));
    TestSupport::pumpMessages();
    // Puts the editor's callback back, since the wrapper captures locals of this test by
    // reference.
    b.onRewriteStarted = editorsCallback;

    EXPECT_TRUE (setWhileRunning.load());
    EXPECT_FALSE (editor->contentRewriteRunning.load()) << "the job's end clears it although an item did not load";
    EXPECT_EQ (broken.loadFileAsString(), "not a preset") << "the unreadable item keeps its bytes";
    set (341, 1);
    auto* name = dynamic_cast<ImgAnim*> (TestSupport::findById (*editor->getMainPanel(), "Strip Instrument Name"));
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (name->getFrame(), 1) << "parameter changes reach the editor again";

    broken.deleteFile();
    folder.getChildFile ("Good" + extension).deleteFile();
}

TEST_F (DmBrowsersTest, PrevAndNextPatternStepThroughThePatternBrowsersResults)
{
    auto& b = browser (3);
    const auto folder = rig.plugin().getUserPresetsFolder (3);
    const auto extension = rig.plugin().getPresetFileExtension (3);
    set (343, 0);
    auto& pattern = rig.plugin().getSequencer().getBank().getPattern (0);
    // Starts from an empty pattern; A holds step 0 only, and B adds step 4, each saved right after
    // its step.
    pattern.copyFrom (Pattern());
    pattern.getTrack (0)->setStep (0, 1);
    b.saveOverExisting ("A Beat");
    pattern.getTrack (0)->setStep (4, 1);
    b.saveOverExisting ("B Beat");
    TestSupport::pumpMessages();
    ASSERT_TRUE (folder.getChildFile ("A Beat" + extension).existsAsFile());
    ASSERT_TRUE (folder.getChildFile ("B Beat" + extension).existsAsFile());
    // Step 8 stays unsaved, so stepping back to B shows B's saved steps and not the edited
    // pattern.
    pattern.getTrack (0)->setStep (8, 1);

    // Presses a button parameter by setting 1 then 0, then returns the first 12 steps of the
    // selected pattern's first track.
    const auto press = [this] (int index)
    {
        set (index, 1);
        set (index, 0);
        return rig.plugin().getSelectedPattern().getTrack (0)->getStepsText (12);
    };
    struct Row
    {
        int index;
        const char* steps;
    };
    // From the last save's item: back to A, forward to B, and B again at the end of the list.
    for (const auto& row : { Row { 393, "o..........." }, Row { 394, "o...o......." }, Row { 394, "o...o......." } })
        EXPECT_EQ (press (row.index), row.steps) << row.index;

    folder.getChildFile ("A Beat" + extension).deleteFile();
    folder.getChildFile ("B Beat" + extension).deleteFile();
}
