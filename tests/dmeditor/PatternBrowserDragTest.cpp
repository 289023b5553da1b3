// Results of the pattern browser dragged onto the pattern selector with the mouse, through the
// editor window's peer: JUCE's own drag of the result list carries them to the selector.

#include "ProductEditorFixture.h"

#include "browser/ContentBrowser.h"
#include "browser/ResultsList.h"
#include "content/ContentItem.h"
#include "content/ContentSource.h"
#include "dmeditor/PatternDragLayers.h"
#include "dmeditor/SequencerBrowser.h"
#include "engine/Pattern.h"
#include "engine/PatternContent.h"
#include "skin/PresetNameDisplay.h"
#include "support/MouseClicks.h"

namespace
{
/** The user's two saved patterns listed in the open pattern browser, with the user's own pattern
    in the selected slot (A01); a press on a result carried with the button held onto slot 2 (B03)
    of the pattern selector. */
struct DragOntoTheSelector
{
    explicit DragOntoTheSelector (ProductSkinTests::ProductEditor& productToUse) : product (productToUse) {}

    ~DragOntoTheSelector()
    {
        for (const auto* name : { "Drag One", "Drag Two" })
            if (auto* item = source != nullptr ? source->findItem (name) : nullptr)
                source->deleteItem (*item);
    }

    /** Selected Two then One, and "Drag One" carried onto B03. */
    void carry()
    {
        open();
        if (testing::Test::HasFatalFailure())
            return;
        selectTwoThenOne();
        if (testing::Test::HasFatalFailure())
            return;
        carryFrom (*cellOf ("Drag One"), 2);
    }

    void open()
    {
        ASSERT_TRUE (product.installed);
        auto& plugin = product.rig.plugin();
        auto& bank = plugin.getSequencer().getBank();
        source = plugin.getUserContentSource (PatternContent::patternKind);
        ASSERT_NE (source, nullptr);
        product.set (343, 0);
        for (int i = 0; i < 48; ++i)
            bank.getPattern (i).setName ("Slot " + juce::String (i));

        // Two of the user's patterns, saved as the browser saves the selected pattern.
        const auto save = [&] (const juce::String& name, int track, int step, int length) {
            Pattern pattern;
            pattern.setLength (length);
            pattern.tracks[(size_t) track].setStep (step, 3);
            pattern.setName (name);
            plugin.loadPatternIntoSelectedSlot (pattern);
            return source->createItem (name);
        };
        ASSERT_TRUE (save ("Drag One", 0, 3, 5));
        ASSERT_TRUE (save ("Drag Two", 2, 7, 9));
        // The selected slot holds the user's own pattern again, saved nowhere else.
        Pattern mine;
        mine.setLength (13);
        mine.tracks[5].setStep (11, 2);
        mine.setName (ownPatternName);
        plugin.loadPatternIntoSelectedSlot (mine);

        product.set (369, 1); // bank B
        product.set (369, 0);
        ASSERT_EQ (product.editor->getCurrentBank(), 1);

        // The pattern browser opened as its name display's click opens it, listing the two.
        product.editor->handlePresetCommand (PatternContent::patternKind, PresetNameDisplay::browse);
        TestSupport::pumpMessages();
        auto& browser = product.editor->getSequencerBrowser();
        ASSERT_TRUE (browser.isShowing());
        browser.refresh();
        TestSupport::pumpMessages();
        auto* one = cellOf ("Drag One");
        auto* two = cellOf ("Drag Two");
        ASSERT_NE (one, nullptr);
        ASSERT_NE (two, nullptr);
        ASSERT_TRUE (one->isShowing() && two->isShowing());

        auto& selector = product.editor->getPatternSelectorDrag();
        ASSERT_TRUE (selector.isShowing()) << "the selector stays in view below the pattern browser";
        ASSERT_FALSE (selector.getScreenBounds().intersects (browser.getScreenBounds()));
    }

    /** "Drag Two" clicked, then "Drag One" added with Ctrl: the selection's order is Two, One. */
    void selectTwoThenOne()
    {
        auto& list = product.editor->getSequencerBrowser().getResultsList();
        mouse.click (onCell (*cellOf ("Drag Two")));
        mouse.click (onCell (*cellOf ("Drag One")), juce::ModifierKeys (juce::ModifierKeys::ctrlModifier));
        TestSupport::pumpMessages();
        ASSERT_EQ (list.getSelected().size(), 2);
        ASSERT_EQ (list.getSelected()[0]->name, "Drag Two");
        ASSERT_EQ (list.getSelected()[1]->name, "Drag One");
    }

    ResultsList::Item* cellOf (const juce::String& name) const
    {
        return product.editor->getSequencerBrowser().getResultsList().findCell ({ source, name });
    }

    juce::Point<int> onCell (ResultsList::Item& cell) const
    {
        return product.editor->getLocalPoint (&cell, juce::Point<int> (8, cell.getHeight() / 2));
    }

    /** Pressed on the cell and dragged, with the button held, onto the cell of slot 2 (B03, or A03
        on bank A); the list's selection is what the drag carries, a mark over the selector for each
        result. */
    void carryFrom (ResultsList::Item& cell, int marks)
    {
        auto& list = product.editor->getSequencerBrowser().getResultsList();
        auto& selector = product.editor->getPatternSelectorDrag();
        const float w = (float) selector.getWidth() / 4.0f, h = (float) selector.getHeight() / 3.0f;
        const auto from = onCell (cell);
        target = product.editor->getLocalPoint (&selector, juce::Point<int> (juce::roundToInt (2.5f * w), juce::roundToInt (0.5f * h)));
        const auto held = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier);
        mouse.move (from);
        mouse.send (from, held);
        for (int step = 1; step <= 12; ++step)
        {
            mouse.send (from + (target - from) * step / 12, held);
            TestSupport::pumpMessages();
        }
        EXPECT_TRUE (list.isDragAndDropActive()) << "the list's own drag carries the selection";
        EXPECT_EQ (selector.dragCount, marks) << "a mark per carried result while over the selector";
        EXPECT_EQ (selector.hoverColumn, 2);
        EXPECT_EQ (selector.hoverRow, 0);
    }

    /** The button let go over the selector. */
    void drop() { mouse.send (target, {}); }

    static constexpr const char* ownPatternName = "My Own Groove";

    ProductSkinTests::ProductEditor& product;
    ContentSource* source = nullptr;
    TestSupport::PeerMouse mouse { *product.editor };
    juce::Point<int> target;
};
} // namespace

TEST (PatternBrowserDrag, SelectedResultsDraggedOntoTheSelectorLoadIntoConsecutiveSlotsInSelectionOrder)
{
    ProductSkinTests::ProductEditor product;
    DragOntoTheSelector drag (product);
    drag.carry();
    if (testing::Test::HasFatalFailure())
        return;
    drag.drop();
    TestSupport::pumpMessages();

    auto& selector = product.editor->getPatternSelectorDrag();
    auto& bank = product.rig.plugin().getSequencer().getBank();
    EXPECT_EQ (selector.dragCount, 0);
    // Slots 14 and 15 of the bank, in the selection's order, read as saved; 16 untouched.
    auto& first = bank.getPattern (14);
    auto& second = bank.getPattern (15);
    EXPECT_EQ (first.getName(), "Drag Two");
    EXPECT_EQ (first.length.load(), 9);
    EXPECT_EQ (first.tracks[2].getStep (7), 3);
    EXPECT_EQ (second.getName(), "Drag One");
    EXPECT_EQ (second.length.load(), 5);
    EXPECT_EQ (second.tracks[0].getStep (3), 3);
    EXPECT_TRUE (second.tracks[2].isEmpty());
    EXPECT_EQ (bank.getPattern (16).getName(), "Slot 16");
    EXPECT_EQ (bank.getPattern (13).getName(), "Slot 13");
    EXPECT_EQ (product.manager().getIntValue (343), 14) << "the first loaded pattern is selected";
    // The list and the item pane show what the selected slot now holds.
    auto& browser = product.editor->getSequencerBrowser();
    EXPECT_EQ (browser.getResultsList().getCurrentKey().name, "Drag Two");
    EXPECT_EQ (browser.getResultsList().getSelected().size(), 1);
    EXPECT_EQ (browser.getItemInfo().selection.current.name, "Drag Two");

    product.editor->getSequencerBrowser().close (true);
    TestSupport::pumpMessages();
}

// A press on a result selects it, and a click on a result loads it into the selected slot. A press
// that turns into a drag onto another slot only carries the result there: the selected slot keeps
// the user's pattern, which nothing else holds (Cancel restores no pattern).
TEST (PatternBrowserDrag, APressThatBecomesADragLeavesTheSelectedSlotAsItWasAndAClickStillLoadsIntoIt)
{
    struct Case
    {
        const char* gesture;
        bool drag;
        bool followHostPattern;
        const char* selectedSlotAfter;
        int thirdSlotShown;
        const char* thirdSlotAfter;
        int selectedIndexAfter;
        bool listShowsTheResult;
    };
    // While the sequencer follows the host's pattern, the selector shows the selected slot's bank
    // (A) and a drop selects no other slot: the list then shows what it last applied, nothing here.
    const Case cases[] = {
        { "pressed and carried onto B03", true, false, DragOntoTheSelector::ownPatternName, 14, "Drag One", 14, true },
        { "pressed and carried onto A03 while the host's pattern is followed", true, true, DragOntoTheSelector::ownPatternName,
          2, "Drag One", 0, false },
        { "clicked", false, false, "Drag One", 14, "Slot 14", 0, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gesture);
        ProductSkinTests::ProductEditor product;
        DragOntoTheSelector drag (product);
        drag.open();
        if (testing::Test::HasFatalFailure())
            return;
        if (c.followHostPattern)
        {
            product.set (337, 1); // host mode
            product.set (338, 1); // pattern follow
            ASSERT_EQ (product.editor->getCurrentBank(), 0);
        }
        auto& list = product.editor->getSequencerBrowser().getResultsList();
        auto* one = drag.cellOf ("Drag One");
        ASSERT_NE (one, nullptr);
        ASSERT_FALSE (list.getSelected().contains (one->item)) << "the press is what selects the result";
        auto& plugin = product.rig.plugin();
        auto& bank = plugin.getSequencer().getBank();
        ASSERT_EQ (bank.getPattern (0).getName(), DragOntoTheSelector::ownPatternName);

        if (c.drag)
        {
            drag.carryFrom (*one, 1);
            if (testing::Test::HasFatalFailure())
                return;
            drag.drop();
        }
        else
        {
            drag.mouse.click (drag.onCell (*one));
        }
        TestSupport::pumpMessages();

        EXPECT_EQ (product.manager().getIntValue (343), c.selectedIndexAfter);
        // The list and the item pane show what the selected slot holds.
        const auto shown = c.listShowsTheResult ? juce::Array<ContentItem*> ({ one->item }) : juce::Array<ContentItem*>();
        EXPECT_EQ (list.getSelected(), shown);
        EXPECT_EQ (product.editor->getSequencerBrowser().getItemInfo().selection.current.name,
                   c.listShowsTheResult ? juce::String ("Drag One") : juce::String());
        const auto& selectedSlot = bank.getPattern (0);
        const juce::String expectedName (c.selectedSlotAfter);
        EXPECT_EQ (selectedSlot.getName(), expectedName) << "the slot selected when the press began";
        const auto own = expectedName == DragOntoTheSelector::ownPatternName;
        EXPECT_EQ (selectedSlot.length.load(), own ? 13 : 5);
        EXPECT_EQ (selectedSlot.tracks[5].getStep (11), own ? 2 : 0);
        EXPECT_EQ (selectedSlot.tracks[0].getStep (3), own ? 0 : 3);
        EXPECT_EQ (bank.getPattern (c.thirdSlotShown).getName(), juce::String (c.thirdSlotAfter));

        product.editor->getSequencerBrowser().close (true);
        TestSupport::pumpMessages();
    }
}

// The drop fades the drag image out in a desktop window of its own. A plug-in that goes before the
// fade ends (its GUI shut down with it) must not leave that window behind: JUCE would destroy it
// only after closing the display connection, which crashed the process on its way out.
TEST (PatternBrowserDrag, ThePlugInGoingRightAfterADropTakesTheFadingDragImageWithIt)
{
    auto product = std::make_unique<ProductSkinTests::ProductEditor>();
    {
        DragOntoTheSelector drag (*product);
        drag.carry();
        if (testing::Test::HasFatalFailure())
            return;
        drag.drop();
        // No message is delivered before the plug-in goes: the fade cannot have ended.
        ASSERT_TRUE (juce::Desktop::getInstance().getAnimator().isAnimating()) << "the drop fades the drag image";
        EXPECT_EQ (product->rig.plugin().getSequencer().getBank().getPattern (14).getName(), "Drag Two");
    }
    product.reset();
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating()) << "no window of the drag is left on the desktop";
}
