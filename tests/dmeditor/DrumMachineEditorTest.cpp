/*
 * Tests the drum machine editor as a whole. It covers which editor the plug-in makes and how that
 * editor follows content changes, the theme colours and layout values of the plain editor against
 * the product's subclass, and how size requests are merged into one resize. It also covers the
 * height following parameter 330 ("Int Seq"), restoring state and selecting patterns, host and
 * scene notification when an unselected pattern changes, and the settings menu's MIDI item. Tests
 * that build a second DrumMachineEditor on the same plug-in call detachEditor afterwards. findItem
 * searches nested menus by id.
 */
#include "DmEditorTestSupport.h"

#include "core/PresetChangeDetector.h"
#include "dmeditor/PatternDragLayers.h"
#include "engine/Pattern.h"
#include "parameters/StringParameter.h"
#include "support/ProductEditorRig.h"

#include <functional>

using TestSupport::InstrumentRig;

namespace
{
/** Whether the menu (with its sub-menus) holds the item, and the item. */
const juce::PopupMenu::Item* findItem (const juce::PopupMenu& menu, int id)
{
    // The iterator is told to search sub-menus too; the first item with the id wins. The returned
    // pointer points into the menu, so it is valid only while that menu lives.
    for (juce::PopupMenu::MenuItemIterator i (menu, true); i.next();)
        if (i.getItem().itemID == id)
            return &i.getItem();
    return nullptr;
}

/** Takes the editor's callbacks out of the plug-in, as they were before a second editor. */
void detachEditor (DrumMachine& plugin)
{
    // Run after a directly built editor is done with, so the plug-in's content, drum-map and
    // sequencer callbacks hold nothing instead of that editor.
    plugin.onContentChanged = nullptr;
    plugin.onPatternBankChanged = nullptr;
    plugin.getDrumMap().onChange = nullptr;
    auto& sequencer = plugin.getSequencer();
    sequencer.onStarted = sequencer.onStopped = sequencer.onPatternChanged = sequencer.onStep = nullptr;
}
} // namespace

TEST (DrumMachineEditor, TheProductsEditorIsMadeOnceAndFollowsScenesAndPatternsOnly)
{
    InstrumentRig rig;
    auto& plugin = rig.plugin();
    // The plug-in's own editor must be the product's subclass and refer back to this plug-in.
    auto* editor = dynamic_cast<TamborelEditor*> (plugin.getEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (&editor->getDrumMachine(), &plugin);
    TestSupport::pumpMessages();
    plugin.getParameterManager().setIntValue (330, 1);
    TestSupport::pumpMessages();

    // The pattern parameters are the selected pattern's after a content change of its kinds only.
    auto& bank = plugin.getSequencer().getBank();
    bank.getPattern (0).setName ("Zero");
    plugin.getParameterManager().setText (372, "Other");
    // None of these content-change kinds may overwrite pattern parameter 372 with the selected
    // pattern's name.
    for (const int kind : { 1, 2, 4, 20, 21, 29, 30, 31 })
        plugin.notifyContentChanged (kind);
    TestSupport::pumpMessages();
    EXPECT_EQ (plugin.getParameterManager().getText (372), "Other") << "kits, master bus and instruments are not the pattern's";

    // Kind 3 reloads the selected pattern 0, so its name replaces the text written above.
    plugin.notifyContentChanged (3);
    TestSupport::pumpMessages();
    EXPECT_EQ (plugin.getParameterManager().getText (372), "Zero");

    // What the pattern sources do when an item loads.
    Pattern pattern;
    pattern.setName ("Loaded");
    // One load must reach the bank, the backup bank and the pattern parameters alike.
    plugin.loadPatternIntoSelectedSlot (pattern);
    TestSupport::pumpMessages();
    EXPECT_EQ (plugin.getParameterManager().getText (372), "Loaded");
    EXPECT_EQ (bank.getPattern (0).getName(), "Loaded");
    EXPECT_EQ (plugin.getBackupBank().getPattern (0).getName(), "Loaded");
}

TEST (DrumMachineEditor, ThemeColoursOfTheDrumMachineAndOfTheProductInIdOrder)
{
    InstrumentRig rig;
    auto* product = BasePluginEditor::of (rig.plugin());
    ASSERT_NE (product, nullptr);
    // Nineteen slots cover the ids 0 to 0x12; the colour ids are 0xff00a000 plus the slot.
    juce::uint32 tamborel[19] {}, drumMachine[19] {};
    for (juce::uint32 id = 0; id <= 0x12; ++id)
        tamborel[id] = product->getLookAndFeel().findColour ((int) (0xff00a000 + id)).getARGB();
    {
        // The plain editor lives only in this block, so it is destroyed before detachEditor clears
        // its callbacks.
        DrumMachineEditor plain (rig.plugin());
        for (juce::uint32 id = 0; id <= 0x12; ++id)
            drumMachine[id] = plain.getLookAndFeel().findColour ((int) (0xff00a000 + id)).getARGB();
    }
    detachEditor (rig.plugin());

    struct Row
    {
        juce::uint32 id, drumMachine, tamborel;
    };
    // Ids 0x10 and 0x11 are read but not checked.
    const Row rows[] {
        { 0x0, 0xffa4a19a, 0x00000000 }, { 0x1, 0xff242626, 0xff242626 }, { 0x2, 0xff242626, 0xff242626 },
        { 0x3, 0xffa4a19a, 0xff8a8574 }, { 0x4, 0xffe77f39, 0xffdcce9e }, { 0x5, 0x3355aa55, 0x30dcce9e },
        { 0x6, 0xff8e8b83, 0xff8a8574 }, { 0x7, 0xff242626, 0xff242626 }, { 0x8, 0xff846f61, 0xff846f61 },
        { 0x9, 0xff402e2b, 0xff464646 }, { 0xa, 0xff242626, 0xff242626 }, { 0xb, 0xffe77f39, 0xffdcce9e },
        { 0xc, 0xff884130, 0xff884130 }, { 0xd, 0xff884130, 0xff884130 }, { 0xe, 0xff4e0f00, 0xff4e0f00 },
        { 0xf, 0xfff9a042, 0xfff9a042 }, { 0x12, 0x80ff0000, 0x80ff0000 },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (drumMachine[row.id], row.drumMachine) << std::hex << row.id;
        EXPECT_EQ (tamborel[row.id], row.tamborel) << std::hex << row.id;
    }
}

TEST (DrumMachineEditor, TheProductsWidthThemeValuesAndLogo)
{
    InstrumentRig rig;
    auto* editor = dynamic_cast<TamborelEditor*> (rig.plugin().getEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getReferenceWidth(), 1290);
    EXPECT_EQ (editor->getFxSwapIconColour(), juce::Colour (0xffafb3b3));
    EXPECT_EQ (editor->getFxChainMarkerOffsetAlt(), juce::Point<float> (25.0f, 21.0f));
    EXPECT_EQ (editor->getLowOctaveLabelOffset(), juce::Point<float> (-20.0f, 0.0f));
    EXPECT_FLOAT_EQ (editor->getPatternEditorFontHeight(), 12.0f);
    EXPECT_EQ (editor->getPlaceholderColumnCount(), 4);
    EXPECT_TRUE (editor->hasPatternImportMenu());
    auto logo = editor->createLogo();
    ASSERT_NE (logo, nullptr);
    EXPECT_FALSE (logo->getDrawableBounds().isEmpty());

    // The plain editor's defaults, against the product's values above.
    DrumMachineEditor plain (rig.plugin());
    EXPECT_EQ (plain.getFxSwapIconColour(), juce::Colour (0xffffffff));
    EXPECT_FLOAT_EQ (plain.getPatternEditorFontHeight(), 15.0f);
    EXPECT_EQ (plain.getLowOctaveLabelOffset(), juce::Point<float>());
    detachEditor (rig.plugin());
}

TEST (DrumMachineEditor, ThreeSizeRequestsGiveOneResizeToTheLast)
{
    InstrumentRig rig;
    auto* editor = dynamic_cast<DrumMachineEditor*> (rig.plugin().getEditor());
    ASSERT_NE (editor, nullptr);
    editor->setBounds (7, 9, 1290, 600);
    TestSupport::pumpMessages();

    struct Counter : juce::ComponentListener
    {
        void componentMovedOrResized (juce::Component&, bool, bool resized) override { resizes += resized ? 1 : 0; }
        int resizes = 0;
    } counter;
    editor->addComponentListener (&counter);

    auto& resizer = editor->getResizer();
    // Three requests before the message loop runs must merge into one resize, to the last size.
    // The position 7, 9 stays as it was.
    resizer.requestSize (1290, 700);
    resizer.requestSize (1000, 800);
    resizer.requestSize (1290, 900);
    EXPECT_EQ (counter.resizes, 0) << "nothing before the message loop runs";
    TestSupport::pumpMessages();
    EXPECT_EQ (counter.resizes, 1);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (7, 9, 1290, 900));

    // Asking again for the current size must resize nothing.
    resizer.requestSize (1290, 900);
    TestSupport::pumpMessages();
    EXPECT_EQ (counter.resizes, 1) << "the same size resizes nothing";
    editor->removeComponentListener (&counter);
}

TEST_F (DmEditorTest, TheEditorsHeightFollowsIntSeq)
{
    TestSupport::pumpMessages();
    // With the skin installed, the height is the internal panel bottom (960) when 330 is on and
    // the external one (500) when it is off.
    EXPECT_EQ (editor->getInternalPanelBottom(), 960);
    EXPECT_EQ (editor->getExternalPanelBottom(), 500);
    EXPECT_EQ (editor->getHeight(), 960);
    set (330, 0);
    EXPECT_EQ (editor->getHeight(), 500);
    EXPECT_FALSE (editor->getInternalBottomPanel()->isVisible());
    EXPECT_TRUE (editor->getExternalBottomPanel()->isVisible());
    set (330, 1);
    EXPECT_EQ (editor->getHeight(), 960);
    // Area 3 takes the top 400 rows and area 1 the remaining 560 of the 960-pixel height.
    EXPECT_EQ (editor->getBrowserArea (3), juce::Rectangle<int> (0, 0, 1290, 400));
    EXPECT_EQ (editor->getBrowserArea (1), juce::Rectangle<int> (0, 400, 1290, 560));
}

TEST_F (DmEditorTest, ARestoredStateKeepsTheSelectedPatternAndALaterSceneLoadSelectsTheFirst)
{
    set (343, 5);
    // The saved state holds selection 5, and the 2 written next must not survive the restore.
    const auto state = rig.getState();
    set (343, 2);
    rig.setState (state);
    TestSupport::pumpMessages();
    EXPECT_EQ (value (343), 5) << "the scene of a restored state keeps the stored selection";

    // A content change of kind 0 that comes from no restore resets the selection to 0, which the
    // message counts as pattern 1.
    rig.plugin().notifyContentChanged (0);
    TestSupport::pumpMessages();
    EXPECT_EQ (value (343), 0) << "any other scene load selects pattern 1";
}

TEST_F (DmEditorTest, AChangeOfAnotherPatternNotifiesTheHostAndTheSceneButReloadsNothing)
{
    int hostUpdates = 0;
    editor->onHostDisplayChange = [&hostUpdates] (const juce::AudioProcessorListener::ChangeDetails&) { ++hostUpdates; };
    auto& bank = rig.plugin().getSequencer().getBank();
    set (343, 7);
    manager().setText (372, "Shown");
    TestSupport::pumpMessages();
    hostUpdates = 0;

    bank.getPattern (5).setShuffle (40);
    // The first wait stops at the first host update; the extra pump then catches any later ones,
    // so a count of exactly 1 means something.
    TestSupport::pumpMessagesUntil ([&] { return hostUpdates > 0; });
    TestSupport::pumpMessages();
    EXPECT_EQ (manager().getText (372), "Shown") << "pattern 7's parameters are not reloaded";
    EXPECT_EQ (hostUpdates, 1);
    auto* detector = rig.plugin().getPresetChangeDetector (0);
    ASSERT_NE (detector, nullptr);
    ASSERT_NE (detector->getNameParameter(), nullptr);
    // The "*" prefix on the scene's name parameter marks the scene as changed.
    EXPECT_TRUE (detector->getNameParameter()->getText().startsWith ("*")) << "the scene is marked changed";

    // The selected pattern's own change reloads its values; Live hears nothing.
    editor->setHostType (juce::PluginHostType::AbletonLive11);
    hostUpdates = 0;
    bank.getPattern (7).setShuffle (55);
    TestSupport::pumpMessagesUntil ([&] { return value (375) == 55; });
    EXPECT_EQ (value (375), 55);
    EXPECT_EQ (hostUpdates, 0);
}

TEST_F (DmEditorTest, TheMidiMenuOffersEnableMidiOutTickedAndToggles)
{
    set (333, 1);
    auto menu = editor->createSettingsMenu();
    const auto* item = findItem (menu, 1003);
    ASSERT_NE (item, nullptr);
    EXPECT_EQ (item->text, "Enable Midi Out");
    EXPECT_TRUE (item->isTicked);
    EXPECT_TRUE (item->isEnabled);
    // Through the base editor's handler, as the menu's completion runs it (the drum machine's own
    // handler takes only its sections' ids).
    auto& base = static_cast<BasePluginEditor&> (*editor);
    // The call goes through the base class, as the menu's completion does; each call flips 333 and
    // the tick follows it.
    base.handleSettingsMenuResult (1003);
    EXPECT_EQ (value (333), 0);
    menu = editor->createSettingsMenu();
    EXPECT_FALSE (findItem (menu, 1003)->isTicked);
    base.handleSettingsMenuResult (1003);
    EXPECT_EQ (value (333), 1);
}

TEST (DrumMachineEditor, WithoutASkinIntSeqLeavesTheSizeAlone)
{
    InstrumentRig rig;
    auto* editor = BasePluginEditor::of (rig.plugin());
    ASSERT_NE (editor, nullptr);
    editor->setSize (800, 600);
    // Without a skin, no value of 330 moves the 800x600 size.
    for (const int on : { 1, 0, 1 })
    {
        rig.plugin().getParameterManager().setIntValue (330, on);
        TestSupport::pumpMessages();
        EXPECT_EQ (editor->getHeight(), 600) << on;
    }
}

TEST (DrumMachineEditor, AHostsWindowOnTheProductSkinIsMadeAtTheSequencersHeight)
{
    // The editor a host puts in its window has, from the first, the height its "Int Seq" asks for:
    // a window made at another height and resized a moment later jumps before the user's eyes (on
    // a loaded machine the Standalone showed the open sequencer's height for seconds).
    if (! TestSupport::buildTreePackages().isDirectory())
        GTEST_SKIP() << "no build tree with the product's skins and packages";
    // A fresh rig for each value of 330, so the window is made once per case with the skin
    // requested and 330 set before it opens.
    for (const int on : { 0, 1 })
    {
        TestSupport::ProductEditorRig rig (TestSupport::installProductContent);
        auto* editor = dynamic_cast<DrumMachineEditor*> (&rig.editor());
        ASSERT_NE (editor, nullptr);
        editor->requestSkin ({ "Default", "1290" }, false, false);
        rig.plugin().getParameterManager().setIntValue (330, on);
        TestSupport::pumpMessages();

        auto* window = rig.open (false);
        ASSERT_NE (window, nullptr);
        // The bounds are taken right after opening, before any message runs, and must already have
        // the wanted height and keep it after the pump.
        const auto made = window->getBounds();
        TestSupport::pumpMessages();
        ASSERT_NE (editor->getMainPanel(), nullptr) << "the product skin is installed";
        const int wanted = on != 0 ? editor->getInternalPanelBottom() : editor->getExternalPanelBottom();
        EXPECT_GT (editor->getInternalPanelBottom(), editor->getExternalPanelBottom());
        EXPECT_EQ (made.getWidth(), editor->getWidth()) << "Int Seq " << on;
        EXPECT_EQ (made.getHeight(), wanted) << "Int Seq " << on << ": the window as made";
        EXPECT_EQ (window->getBounds(), made) << "Int Seq " << on << ": the window once the messages ran";
    }
}
