/*
 * Checks how the drum machine editor binds itself to a skin: control names and tooltips,
 * placements at scale 1 and at double scale, the copy/paste and randomizer option buttons, and
 * skins that leave out or retype elements. The DmEditorTest cases work on the fixture's editor.
 * The scale and bad-skin cases build their own rig and apply skins through DrumMachineSkin::apply
 * with Options. The helpers search the component tree depth first and list every level meter under
 * a name for failure messages. After a rebind, they check that no meter still holds the address of
 * an LED outside the main panel's tree.
 */
#include "DmEditorTestSupport.h"

#include "dmeditor/PatternDragLayers.h"
#include "dmeditor/VUMeterComp.h"
#include "skin/ImgAnim.h"
#include "skin/ImgButton.h"
#include "skin/ImgKnob.h"
#include "skin/ImgSwitch.h"

#include <functional>
#include <set>

namespace
{
// Depth-first, pre-order search that matches either the component ID or the name. The root is
// tested before its children, the first match in child order wins, and nullptr comes back when
// nothing matches.
juce::Component* findNamed (juce::Component& root, const juce::String& name)
{
    if (root.getComponentID() == name || root.getName() == name)
        return &root;
    for (auto* child : root.getChildren())
        if (auto* found = findNamed (*child, name))
            return found;
    return nullptr;
}

/** Every level meter the editor drives, named for the messages. */
std::vector<std::pair<juce::String, VUMeterComp*>> metersOf (DrumMachineEditor& editor)
{
    // Eleven meters in all: strip and strip bus, two master channels, three band reduction meters
    // numbered from 1 in their names, and two channels for each of two buses. Master and bus
    // channels are numbered from 0.
    std::vector<std::pair<juce::String, VUMeterComp*>> meters { { "strip", &editor.getStripMeter() },
                                                                { "strip bus", &editor.getStripBusMeter() } };
    for (int c = 0; c < 2; ++c)
        meters.emplace_back ("master " + juce::String (c), &editor.getMasterMeters()[(size_t) c]);
    for (int j = 0; j < 3; ++j)
        meters.emplace_back ("band " + juce::String (j + 1), &editor.getBandMeters()[(size_t) j].reductionMeter);
    for (int b = 0; b < 2; ++b)
        for (int c = 0; c < 2; ++c)
            meters.emplace_back ("bus " + juce::String (b + 1) + " " + juce::String (c),
                                 &editor.getBuses()[(size_t) b].levelMeters[(size_t) c]);
    return meters;
}

/** A bass drum from the host, rendered, then the editor's refresh: the meters move on whatever
    LEDs they hold (in tap mode the host's notes play while "Int Seq" is on). Another velocity
    each time gives other levels, so that every meter sets its LEDs again. */
void playANoteAndRefresh (TestSupport::InstrumentRig& rig, DrumMachineEditor& editor, int velocity)
{
    // Note 36 goes at sample 0 of the next block, and 2048 samples are rendered before the refresh
    // reads the levels.
    rig.noteAt (0, 36, velocity);
    rig.render (2048);
    editor.refreshGui (true);
}

/** A meter drives the LEDs of the skin shown, or none: never one of an earlier skin. Compares
    addresses only, as an LED of an earlier skin is deleted. */
::testing::AssertionResult metersDriveOnlyTheShownSkin (DrumMachineEditor& editor)
{
    // Holds the addresses of the main panel and every component below it. With no main panel the
    // set stays empty, so any LED a meter still holds fails the check.
    std::set<const juce::Component*> shown;
    std::function<void (const juce::Component&)> collect = [&] (const juce::Component& c) {
        shown.insert (&c);
        for (auto* child : c.getChildren())
            collect (*child);
    };
    if (auto* main = editor.getMainPanel())
        collect (*main);
    // Each LED pointer is only looked up in the set by address, so a pointer left over from a
    // deleted skin is never dereferenced here.
    for (const auto& [what, meter] : metersOf (editor))
        for (auto* led : meter->getLeds())
            if (shown.count (led) == 0)
                return ::testing::AssertionFailure() << "the " << what << " meter holds an LED outside the shown skin";
    return ::testing::AssertionSuccess();
}
} // namespace

TEST_F (DmEditorTest, KeysAreNamedWithoutTheDashOfTheirNoteNames)
{
    // The 49 keys span four octaves plus the top C. Their names count from the keyboard's first
    // key: key 0 is Note_C0, key 12 is Note_C1 and key 48 is Note_C4.
    auto& keys = editor->getDrumMapKeyboard().noteButtons;
    ASSERT_EQ (keys.size(), 49);
    struct Row
    {
        int key;
        const char* name;
    };
    // The expected IDs carry the sharp sign but no dash, for example Note_C#0 on key 1.
    for (const auto& row : { Row { 0, "Note_C0" }, Row { 1, "Note_C#0" }, Row { 12, "Note_C1" }, Row { 48, "Note_C4" } })
    {
        ASSERT_NE (keys[row.key], nullptr) << row.name;
        EXPECT_EQ (keys[row.key]->getComponentID(), row.name);
    }
    // Labels over the keys: the sharp key's colour on key 1, the natural one's on key 12.
    auto& labels = editor->getDrumMapKeyboard().noteLabels;
    EXPECT_EQ (labels[1]->findColour (juce::Label::textColourId), editor->getSharpNoteLabelColour());
    EXPECT_EQ (labels[12]->findColour (juce::Label::textColourId), editor->getNaturalNoteLabelColour());
    EXPECT_EQ (labels[0]->getParentComponent(), editor->getDrumMapKeyboard().notesPanel);
    // 15 high, its top 30 above the key's bottom (key 0 is 60 high).
    EXPECT_EQ (labels[0]->getBounds(), juce::Rectangle<int> (0, 30, 20, 15));
}

TEST_F (DmEditorTest, KnobsAndPadsFillTheirPlaceholdersFourToARow)
{
    auto& pattern = editor->getPatternEditor();
    // Global accent first, then bass drum, laser gun ...
    struct Row
    {
        int track;
        juce::Rectangle<int> knob, pad;
    };
    // Knobs are 70 wide with 10-pixel gaps, so the columns start at 0, 80, 160 and 240. Knob rows
    // are 80 apart and pad rows 108 apart (98 high plus 10). Track 15 is 17th in this order, so it
    // sits at row 4, column 0: knob y is 4 × 80 = 320 and pad y is 4 × 108 = 432.
    const Row rows[] {
        { 17, { 0, 0, 70, 70 }, { 0, 0, 70, 98 } },
        { 0, { 80, 0, 70, 70 }, { 80, 0, 70, 98 } },
        { 1, { 160, 0, 70, 70 }, { 160, 0, 70, 98 } },
        { 2, { 240, 0, 70, 70 }, { 240, 0, 70, 98 } },
        { 3, { 0, 80, 70, 70 }, { 0, 108, 70, 98 } },
        { 15, { 0, 320, 70, 70 }, { 0, 432, 70, 98 } },
        { 16, { 80, 320, 70, 70 }, { 80, 432, 70, 98 } },
    };
    for (const auto& row : rows)
    {
        EXPECT_EQ (pattern.randomizerKnobs[(size_t) row.track].getBounds(), row.knob) << row.track;
        EXPECT_EQ (pattern.tapButtons[(size_t) row.track].getBounds(), row.pad) << row.track;
    }
    auto* placeholder = dynamic_cast<Panel*> (pattern.randomizerKnobs[0].getParentComponent());
    ASSERT_NE (placeholder, nullptr);
    EXPECT_EQ (placeholder->getComponentID(), "Randomize Amounts Placeholder");
    EXPECT_TRUE (placeholder->border.isEmpty()) << "the frame's border is taken away";
    EXPECT_TRUE (placeholder->insets.isEmpty());
    // The knob index follows the track, so knob 5 must drive the random amount parameter for track
    // 5.
    EXPECT_EQ (pattern.randomizerKnobs[5].knob.getFirstParameter(), manager().getParameter (manager().getRandomAmountParameterIndex (5)));
}

TEST_F (DmEditorTest, TooltipsAndTheTrailingBlankOfNextPattern)
{
    auto* main = editor->getMainPanel();
    ASSERT_NE (main, nullptr);
    struct Row
    {
        const char* name;
        const char* tooltip;
    };
    // Next Pattern's expected tooltip ends in a blank. The comparison is exact, so that trailing
    // space has to be present.
    for (const auto& row : { Row { "Next Pattern", "Select Next Pattern " }, Row { "Prev Pattern", "Select Previous Pattern" },
                             Row { "Strip Compressor Paste", "Paste Compressor Parameters" }, Row { "Drum Map Restore", "Restore Factory Drum Map" },
                             Row { "Randomize Step Flam", "Flam Allowed" } })
    {
        auto* button = dynamic_cast<juce::Button*> (findNamed (*main, row.name));
        ASSERT_NE (button, nullptr) << row.name;
        EXPECT_EQ (button->getTooltip(), juce::String (row.tooltip)) << row.name;
    }
    EXPECT_EQ (editor->getBuses()[0].fxSwapButton.getTooltip(), "Swaps selected FXes between buses");
    EXPECT_EQ (editor->getDrumMapKeyboard().octaveUpButton.getTooltip(), "Go One Octave Up");
}

TEST_F (DmEditorTest, ACompressorPasteBeforeAnyCopyResetsTheCompressorRowsToTheirDefaults)
{
    auto* main = editor->getMainPanel();
    // Rows 159 to 165 get 0.73, away from their defaults, and 158, just before the range, gets
    // 0.61. This shows whether the paste touches only the range.
    for (int index = 159; index < 166; ++index)
        parameter (index).setNormalisedValue (0.73f, true);
    parameter (158).setNormalisedValue (0.61f, true);
    TestSupport::pumpMessages();
    auto* paste = dynamic_cast<juce::Button*> (findNamed (*main, "Strip Compressor Paste"));
    ASSERT_NE (paste, nullptr);
    // No copy has been made yet, so this paste must put each row of the range back to its
    // definition's default text.
    paste->triggerClick();
    TestSupport::pumpMessages();
    for (int index = 159; index < 166; ++index)
        EXPECT_EQ (manager().getText (index), manager().getDefinitionText (index)) << index;
    EXPECT_FLOAT_EQ (parameter (158).getNormalisedValue(), 0.61f) << "outside the range";

    // Copy, change, paste: the copied values come back.
    auto* copy = dynamic_cast<juce::Button*> (findNamed (*main, "Strip FilterEQ Copy"));
    auto* pasteEq = dynamic_cast<juce::Button*> (findNamed (*main, "Strip FilterEQ Paste"));
    ASSERT_NE (copy, nullptr);
    ASSERT_NE (pasteEq, nullptr);
    // The copy records 0.25. The change to 0.9 afterwards has to be undone by the paste.
    parameter (150).setNormalisedValue (0.25f, true);
    copy->triggerClick();
    TestSupport::pumpMessages();
    parameter (150).setNormalisedValue (0.9f, true);
    pasteEq->triggerClick();
    TestSupport::pumpMessages();
    EXPECT_NEAR (parameter (150).getNormalisedValue(), 0.25f, 1e-3f);
}

TEST_F (DmEditorTest, TheRandomizerOptionsNeverLeaveTheirGroupEmpty)
{
    // Among options 403 to 407, only 404 starts on, so Flam is the only member of the group that
    // is on.
    for (int index = 403; index <= 407; ++index)
        set (index, index == 404 ? 1 : 0);
    auto* main = editor->getMainPanel();
    auto* flam = dynamic_cast<juce::Button*> (findNamed (*main, "Randomize Step Flam"));
    ASSERT_NE (flam, nullptr);
    EXPECT_TRUE (flam->getToggleState());
    // Turning off the only option that is on would leave the group empty, so the click must leave
    // 404 at 1.
    flam->triggerClick();
    TestSupport::pumpMessages();
    EXPECT_EQ (value (404), 1) << "Flam alone stays on";

    // With 403 also on, the group keeps a member after Flam goes off, so this click takes effect
    // and the button's state follows it.
    set (403, 1);
    flam->triggerClick();
    TestSupport::pumpMessages();
    EXPECT_EQ (value (404), 0) << "with No Articulation on, Flam goes off";
    EXPECT_FALSE (flam->getToggleState());
}

TEST_F (DmEditorTest, TheSkinsGeometryAsTheBindingAssumesIt)
{
    auto* main = editor->getMainPanel();
    EXPECT_EQ (editor->getInternalBottomPanel()->getParentComponent(), main);
    EXPECT_EQ (editor->getExternalBottomPanel()->getParentComponent(), main);

    // The 24 pattern buttons moved into the selector's layer, keeping their places on screen.
    auto& layer = editor->getPatternSelectorDrag();
    EXPECT_EQ (layer.getParentComponent(), editor->getInternalBottomPanel());
    EXPECT_EQ (layer.getBounds(), juce::Rectangle<int> (10, 10, 320, 150));
    auto* first = findNamed (*main, "Select Pattern 01");
    auto* sixth = findNamed (*main, "Select Pattern 06");
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getParentComponent(), &layer);
    EXPECT_EQ (first->getPosition(), juce::Point<int> (30, 15));
    EXPECT_EQ (sixth->getPosition(), juce::Point<int> (110, 65));

    // The editing panel inside the editor's drag layer, "Seq Drag Panel" hidden in it.
    auto& editLayer = editor->getPatternEditorDrag();
    auto* editPanel = findNamed (*main, "Pattern Edit Panel");
    ASSERT_NE (editPanel, nullptr);
    EXPECT_EQ (editPanel->getParentComponent(), &editLayer);
    // The drop zone and the edit panel's bounds are both in the layer's coordinates, since the
    // panel is the layer's child.
    EXPECT_EQ (editLayer.dropZone, editPanel->getBounds());
    ASSERT_NE (editLayer.dragPanel, nullptr);
    EXPECT_FALSE (editLayer.dragPanel->isVisible());
    EXPECT_EQ (editLayer.dragPanel->getParentComponent(), &editLayer);
    auto& close = editor->getExportOverlay().closeButton;
    EXPECT_EQ (close.getParentComponent(), editLayer.dragPanel);
    // The close button is 25 × 25, and its right edge sits at x 200 inside the hidden drag panel.
    EXPECT_EQ (close.getBounds(), juce::Rectangle<int> (200 - 25, 0, 25, 25));

    // The pattern editor in its placeholder's place.
    auto& patternEditor = editor->getPatternEditor();
    EXPECT_EQ (patternEditor.getBounds(), juce::Rectangle<int> (0, 0, 500, 300));
    EXPECT_FLOAT_EQ (patternEditor.tracksAreaHeight, 250.0f);
    // The result is dereferenced without a null check, so the placeholder has to exist in the full
    // skin.
    EXPECT_FALSE (findNamed (*main, "Pattern Editor Placeholder")->isVisible());

    // Octave controls beside "Notes" (at 100, 330, 980 x 60): the product's offsets and gap.
    auto& keyboard = editor->getDrumMapKeyboard();
    EXPECT_EQ (keyboard.lowOctaveLabel.getBounds(), juce::Rectangle<int> (80, 330, 40, 15));
    EXPECT_EQ (keyboard.highOctaveLabel.getBounds(), juce::Rectangle<int> (100 + 980 + 5, 330, 40, 15));
    // The down button sits 5 left of the Notes panel's left edge at 100 and 20 below its top. The
    // up button mirrors it, 5 past the right edge at 1080.
    EXPECT_EQ (keyboard.octaveDownButton.getBounds(), juce::Rectangle<int> (100 - 20 - 5, 330 + 20, 20, 20));
    EXPECT_EQ (keyboard.octaveUpButton.getBounds(), juce::Rectangle<int> (100 + 980 + 5, 330 + 20, 20, 20));
}

TEST (DrumMachineEditorScale, TheDoublePackagePlacesAtTwiceTheSize)
{
    TestSupport::InstrumentRig rig;
    auto* editor = dynamic_cast<TamborelEditor*> (rig.plugin().getEditor());
    ASSERT_NE (editor, nullptr);
    TestSupport::pumpMessages();
    DrumMachineSkin::Options options;
    // At scale 1 a knob row is 4 × 70 + 3 × 10 = 310 wide. Doubled, that is 620, and with the gaps
    // kept at 10 each knob is 147.5 rather than 140.
    options.scale = 2;
    DrumMachineSkin::apply (*editor, options);
    TestSupport::pumpMessages();
    EXPECT_FLOAT_EQ (ScaledGUI::getInstance().scale, 2.0f);
    auto& pattern = editor->getPatternEditor();
    // The gaps stay 10 pixels: knobs of (620 - 30) / 4 = 147.5, rounded to even.
    EXPECT_EQ (pattern.randomizerKnobs[17].getBounds(), juce::Rectangle<int> (0, 0, 148, 148));
    EXPECT_EQ (pattern.randomizerKnobs[0].getBounds(), juce::Rectangle<int> (158, 0, 148, 148));
    // The last column is placed at 620 − 148 = 472, so the row still ends at the placeholder's
    // edge. A plain step of 158 would have put it at 474.
    EXPECT_EQ (pattern.randomizerKnobs[2].getBounds(), juce::Rectangle<int> (472, 0, 148, 148));
    // Track 3 opens the second row. Pads are 206 high, so that row starts 206 + 10 = 216 down.
    EXPECT_EQ (pattern.tapButtons[3].getBounds(), juce::Rectangle<int> (0, 216, 148, 206));
    // The 25-wide close button doubles to 50.
    EXPECT_EQ (editor->getExportOverlay().closeButton.getWidth(), 50);
    // Owned buttons keep reference units under the scale's transform: 20 units, 40 pixels.
    for (auto* owned : { static_cast<juce::Component*> (&editor->getDrumMapKeyboard().octaveUpButton),
                         static_cast<juce::Component*> (&editor->getBuses()[0].fxSwapButton) })
    {
        EXPECT_NEAR (owned->getWidth(), 20, 1);
        EXPECT_TRUE (owned->getTransform() == juce::AffineTransform::scale (2.0f));
    }

    // The scale lives in the ScaledGUI singleton, so applying empty options is checked to bring it
    // back to 1.
    DrumMachineSkin::apply (*editor, {});
    TestSupport::pumpMessages();
    EXPECT_FLOAT_EQ (ScaledGUI::getInstance().scale, 1.0f);
}

TEST (DrumMachineEditorBadSkins, SkinsLackingOrRetypingElementsBindWithoutFault)
{
    TestSupport::InstrumentRig rig;
    auto* editor = dynamic_cast<TamborelEditor*> (rig.plugin().getEditor());
    ASSERT_NE (editor, nullptr);
    auto& manager = rig.plugin().getParameterManager();
    // These values are set before any skin is applied, so every rebind below starts from them.
    manager.setIntValue (330, 1);
    manager.setIntValue (344, 1);
    manager.setIntValue (341, 0);
    TestSupport::pumpMessages();

    // Each of the 17 elements is left out alone, then retyped alone, which makes 34 rebinds.
    const char* const names[] { "Notes", "Internal Bottom Panel", "Pattern Edit Panel", "Bus 1 Selector", "Randomize Amounts Placeholder",
                                "Seq Drag Panel", "Pattern Drag Placeholder", "Insert Type Light", "Bus 2 More", "Start Stop",
                                "Strip VU Led 2", "Strip Bus VU Led 6", "Master VU Led 4L", "Master VU Led 1R",
                                "Band 2 Reduction Led 5", "Bus 1 VU Led 3R", "Bus 2 VU Led 1L" };
    // The note velocity is 127 − 3 × rebinds. It runs from 127 down to 127 − 3 × 33 = 28 at the
    // last pass, so it stays nonzero while giving each refresh a different level.
    int rebinds = 0;
    for (const bool retype : { false, true })
    {
        for (const char* name : names)
        {
            // Fresh options on each pass, so exactly one name goes into either the retyped list or
            // the omitted list.
            DrumMachineSkin::Options options;
            (retype ? options.retyped : options.omitted).add (name);
            DrumMachineSkin::apply (*editor, options);
            TestSupport::pumpMessages();
            // The previous skin is gone: a note after the rebind moves the meters.
            playANoteAndRefresh (rig, *editor, 127 - 3 * rebinds++);
            EXPECT_GT (editor->getMasterMeters()[0].level, 0.0f) << name << ": the note sounded";
            EXPECT_TRUE (metersDriveOnlyTheShownSkin (*editor)) << name;
            // The editor stays usable: reactions, the refresh and the owned controls work.
            for (const int index : { 177, 339, 341, 343, 344, 348, 350, 330, 337 })
                manager.getParameter (index)->notifyValueChanged();
            // The octave-down click further below must bring 36 to 24. 339 is set to 3 before the
            // swap button is pressed.
            manager.setIntValue (350, 36);
            manager.setIntValue (339, 3);
            TestSupport::pumpMessages();
            editor->refreshGui (true);
            editor->getBuses()[0].fxSwapButton.triggerClick();
            // Octave down lowers 350 from 36 to 24, which shows the editor's own keyboard buttons
            // still work with the partial skin.
            editor->getDrumMapKeyboard().octaveDownButton.triggerClick();
            TestSupport::pumpMessages();
            EXPECT_EQ (manager.getIntValue (350), 24) << name;
            // These two orders are set again after the swap click, ready for the next pass.
            manager.setIntValue (182, 56789);
            manager.setIntValue (177, 1234);
            TestSupport::pumpMessages();
        }
    }
    // The whole skin again afterwards.
    DrumMachineSkin::apply (*editor, {});
    TestSupport::pumpMessages();
    EXPECT_EQ (editor->getDrumMapKeyboard().noteButtons.size(), 49);
    EXPECT_NE (editor->getBuses()[0].selector, nullptr);
}

TEST (DrumMachineEditorBadSkins, ASkinOfNoneOfTheElementsBinds)
{
    TestSupport::InstrumentRig rig;
    auto* editor = dynamic_cast<TamborelEditor*> (rig.plugin().getEditor());
    ASSERT_NE (editor, nullptr);
    rig.plugin().getParameterManager().setIntValue (330, 1);
    rig.plugin().getParameterManager().setIntValue (344, 1);
    TestSupport::pumpMessages();
    // A whole skin first, so that every meter has LEDs to lose.
    DrumMachineSkin::apply (*editor, {});
    TestSupport::pumpMessages();
    // The whole skin gives master meter 0 its LEDs, so the empty lists checked below can only come
    // from the rebind.
    ASSERT_FALSE (editor->getMasterMeters()[0].getLeds().isEmpty());
    DrumMachineSkin::Options options;
    const auto types = DrumMachineSkin::elementTypes();
    // Every key of elementTypes() goes into the omitted list, giving a skin with none of the known
    // elements.
    options.omitted = types.getAllKeys();
    DrumMachineSkin::apply (*editor, options);
    TestSupport::pumpMessages();
    playANoteAndRefresh (rig, *editor, 127);
    EXPECT_GT (editor->getMasterMeters()[0].level, 0.0f) << "the note sounded";
    for (const auto& [what, meter] : metersOf (*editor))
        EXPECT_TRUE (meter->getLeds().isEmpty()) << what << ": the skin has no LEDs";
    // Every parameter from 330 to 441 that exists is notified. Indices with no parameter return
    // null and are skipped.
    for (int index = 330; index <= 441; ++index)
        if (auto* parameter = rig.plugin().getParameterManager().getParameter (index))
            parameter->notifyValueChanged();
    TestSupport::pumpMessages();
    // Without the elements, the bus 2 selector and the notes panel stay null, and the pattern
    // editor has no parent.
    EXPECT_EQ (editor->getBuses()[1].selector, nullptr);
    EXPECT_EQ (editor->getDrumMapKeyboard().notesPanel, nullptr);
    EXPECT_EQ (editor->getPatternEditor().getParentComponent(), nullptr);
}
