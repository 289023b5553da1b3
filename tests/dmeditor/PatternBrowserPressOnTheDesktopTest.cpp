// Presses on a result of the pattern browser made by the test display's own pointer (XTest): the
// X server stamps every event with its own clock, so a press held for a while, or a hand that
// moves a pixel before letting go, reaches the list as a user's does. A click on a result loads
// it into the selected pattern slot however long the press and whatever the hand did meanwhile;
// only a press carried onto another slot of the pattern selector leaves the selected slot alone.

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
#include "support/XTestGestures.h"
#include "support/XTestPointer.h"

#include <iostream>
#include <iterator>

namespace
{
constexpr const char* pressedName = "Press One";
constexpr const char* otherName = "Press Two";
constexpr const char* handMadeName = "Hand Made Groove";

/** Where a press ends, after its hold and its move. */
enum class PressEnd
{
    overTheRow,        // where it began, give or take the move
    overAnotherRow,    // carried along the list onto the other result
    overTheSourcesPane, // carried out of the list onto a pane that takes no drag
    overPatternSlotB03 // carried onto another slot of the pattern selector
};

/** The open pattern browser listing two of the user's patterns, with a pattern of the user's own,
    saved nowhere, in the selected slot (A01) and bank B shown on the selector. */
struct PressOnAResult
{
    explicit PressOnAResult (ProductSkinTests::ProductEditor& productToUse) : product (productToUse) {}

    ~PressOnAResult()
    {
        for (const auto* name : { pressedName, otherName })
            if (auto* item = source != nullptr ? source->findItem (name) : nullptr)
                source->deleteItem (*item);
        // The display's pointer goes back where it was: the tests after this one that send their
        // events through the peer alone would otherwise get the server's reports of it between.
        TestSupport::settlePointerAt (pointer, pointerAtStart.x, pointerAtStart.y);
    }

    void open()
    {
        ASSERT_TRUE (product.installed);
        ASSERT_TRUE (pointer.isAvailable());
        auto& plugin = product.rig.plugin();
        source = plugin.getUserContentSource (PatternContent::patternKind);
        ASSERT_NE (source, nullptr);
        product.set (343, 0);
        for (int i = 0; i < 48; ++i)
            bank().getPattern (i).setName ("Slot " + juce::String (i));

        // Saved as the browser saves the selected pattern.
        const auto save = [&] (const juce::String& name, int track, int step, int length) {
            Pattern pattern;
            pattern.setLength (length);
            pattern.tracks[(size_t) track].setStep (step, 3);
            pattern.setName (name);
            plugin.loadPatternIntoSelectedSlot (pattern);
            return source->createItem (name);
        };
        ASSERT_TRUE (save (pressedName, 0, 3, 5));
        ASSERT_TRUE (save (otherName, 2, 7, 9));
        putHandMadePatternIntoTheSelectedSlot();

        product.set (369, 1); // bank B
        product.set (369, 0);
        ASSERT_EQ (product.editor->getCurrentBank(), 1);

        product.editor->handlePresetCommand (PatternContent::patternKind, PresetNameDisplay::browse);
        TestSupport::pumpMessages();
        ASSERT_TRUE (browser().isShowing());
        browser().refresh();
        TestSupport::pumpMessages();
        for (const auto* name : { pressedName, otherName })
        {
            auto* cell = cellOf (name);
            ASSERT_NE (cell, nullptr) << name;
            ASSERT_TRUE (cell->isShowing()) << name;
        }
        ASSERT_TRUE (list().getSelected().isEmpty()) << "the press is what selects the result";
        ASSERT_TRUE (product.editor->getPatternSelectorDrag().isShowing());
    }

    /** The selected slot holds a pattern of the user's own, which no result holds. */
    void putHandMadePatternIntoTheSelectedSlot()
    {
        Pattern mine;
        mine.setLength (13);
        mine.tracks[5].setStep (11, 2);
        mine.setName (handMadeName);
        product.rig.plugin().loadPatternIntoSelectedSlot (mine);
    }

    /** A left press on the pressed result's name, held, moved by the offset, held again, then
        carried to where the press ends, and let go there. */
    void press (int holdBeforeMove, juce::Point<int> move, int holdAfterMove, PressEnd end)
    {
        auto* cell = cellOf (pressedName);
        ASSERT_NE (cell, nullptr);
        const auto from = cell->localPointToGlobal (juce::Point<int> (8, cell->getHeight() / 2));
        TestSupport::settlePointerAt (pointer, from.x, from.y);
        pointer.pressLeft();
        TestSupport::syncWithXServer();
        TestSupport::pumpMessages (holdBeforeMove);
        if (move != juce::Point<int>())
            moveTo (from + move);
        TestSupport::pumpMessages (holdAfterMove);

        if (end != PressEnd::overTheRow)
        {
            const auto to = endPoint (end);
            // In steps, as a hand carries it: the drag follows the pointer from move to move.
            for (int step = 1; step <= 12; ++step)
                moveTo (from + move + (to - from - move) * step / 12);
            if (end == PressEnd::overPatternSlotB03)
            {
                const auto& selector = product.editor->getPatternSelectorDrag();
                EXPECT_TRUE (list().isDragAndDropActive()) << "the list's drag carries the result";
                EXPECT_EQ (selector.dragCount, 1) << "a mark over the selector for the carried result";
                EXPECT_EQ (selector.hoverColumn, 2);
                EXPECT_EQ (selector.hoverRow, 0);
            }
        }

        pointer.releaseLeft();
        TestSupport::syncWithXServer();
        TestSupport::pumpMessages();
        EXPECT_TRUE (TestSupport::pumpMessagesUntil ([this] { return ! list().isDragAndDropActive(); }, 5000));
        // Past the double-click time: the next press is a click of its own.
        TestSupport::pumpMessages (600);
    }

    /** A quick click on the pressed result's name. */
    void clickThePressedResult()
    {
        auto* cell = cellOf (pressedName);
        ASSERT_NE (cell, nullptr);
        TestSupport::leftClickOn (pointer, *cell, { 8, cell->getHeight() / 2 });
        TestSupport::pumpMessages();
        TestSupport::pumpMessages (600);
    }

    juce::Point<int> endPoint (PressEnd end)
    {
        switch (end)
        {
            case PressEnd::overAnotherRow:
            {
                auto* other = cellOf (otherName);
                return other != nullptr ? other->localPointToGlobal (juce::Point<int> (8, other->getHeight() / 2)) : juce::Point<int>();
            }
            case PressEnd::overTheSourcesPane:
                EXPECT_TRUE (browser().getSourcesManager().isShowing());
                return browser().getSourcesManager().getScreenBounds().getCentre();
            case PressEnd::overPatternSlotB03:
            {
                auto& selector = product.editor->getPatternSelectorDrag();
                return selector.localPointToGlobal (juce::Point<int> (juce::roundToInt (2.5f * (float) selector.getWidth() / 4.0f),
                                                                      juce::roundToInt (0.5f * (float) selector.getHeight() / 3.0f)));
            }
            case PressEnd::overTheRow:
                break;
        }
        return {};
    }

    void moveTo (juce::Point<int> at)
    {
        pointer.moveTo (at.x, at.y);
        TestSupport::syncWithXServer();
        TestSupport::pumpMessages (20);
    }

    PatternBank& bank() { return product.rig.plugin().getSequencer().getBank(); }
    const Pattern& selectedSlot() { return bank().getPattern (product.manager().getIntValue (343)); }
    SequencerBrowser& browser() { return product.editor->getSequencerBrowser(); }
    ResultsList& list() { return browser().getResultsList(); }
    ResultsList::Item* cellOf (const juce::String& name) { return list().findCell ({ source, name }); }

    ProductSkinTests::ProductEditor& product;
    XTestPointer pointer;
    const juce::Point<int> pointerAtStart = juce::Desktop::getMousePosition();
    ContentSource* source = nullptr;
};
} // namespace

// Each press ends over the list, over a pane that takes nothing, or on another pattern slot; then
// the selected slot gets a pattern of the user's own again and the result is clicked once more.
TEST (PatternBrowserPressOnTheDesktop, AClickLoadsTheResultIntoTheSelectedSlotHoweverLongThePressAndHoweverTheHandMoves)
{
    struct Case
    {
        const char* gesture;
        int holdBeforeMove;
        juce::Point<int> move;
        int holdAfterMove;
        PressEnd end;
        bool loadsIntoTheSlotSelectedAtThePress;
    };
    const Case cases[] = {
        { "a quick click", 0, {}, 0, PressEnd::overTheRow, true },
        { "held 200 ms, still", 200, {}, 0, PressEnd::overTheRow, true },
        { "held 200 ms, a pixel's move", 200, { 1, 0 }, 0, PressEnd::overTheRow, true },
        { "held 150 ms, a six pixels' move", 150, { 6, 1 }, 0, PressEnd::overTheRow, true },
        { "a pixel's move at once, then held 200 ms", 0, { 0, 1 }, 200, PressEnd::overTheRow, true },
        { "held 200 ms, carried onto the other result", 200, { 1, 0 }, 0, PressEnd::overAnotherRow, true },
        { "held 200 ms, carried onto the sources pane", 200, { 1, 0 }, 0, PressEnd::overTheSourcesPane, true },
        { "held 200 ms, carried onto slot B03", 200, { 1, 0 }, 0, PressEnd::overPatternSlotB03, false },
    };
    int loadedByThePress = 0, loadedByTheClickAfter = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gesture);
        ProductSkinTests::ProductEditor product;
        PressOnAResult hand (product);
        hand.open();
        if (testing::Test::HasFatalFailure())
            return;
        auto& bank = hand.bank();
        const auto pressedSlotName = [&] { return bank.getPattern (0).getName(); };

        hand.press (c.holdBeforeMove, c.move, c.holdAfterMove, c.end);
        if (testing::Test::HasFatalFailure())
            return;

        const auto loaded = pressedSlotName() == pressedName;
        loadedByThePress += loaded ? 1 : 0;
        EXPECT_EQ (loaded, c.loadsIntoTheSlotSelectedAtThePress) << "A01 holds " << pressedSlotName();
        if (! c.loadsIntoTheSlotSelectedAtThePress)
        {
            EXPECT_EQ (pressedSlotName(), handMadeName) << "the slot selected at the press keeps the user's own pattern";
            EXPECT_EQ (bank.getPattern (14).getName(), pressedName) << "the carried result went into B03";
        }
        // What the list shows selected, and the item pane names, is what the selected slot holds.
        EXPECT_EQ (hand.list().getCurrentKey().name, hand.selectedSlot().getName());
        EXPECT_EQ (hand.browser().getItemInfo().selection.current.name, hand.selectedSlot().getName());

        // The slot gets a pattern of the user's own again; one more click on the result loads it.
        hand.putHandMadePatternIntoTheSelectedSlot();
        ASSERT_EQ (hand.selectedSlot().getName(), handMadeName);
        hand.clickThePressedResult();
        if (testing::Test::HasFatalFailure())
            return;
        const auto loadedByClick = hand.selectedSlot().getName() == pressedName;
        loadedByTheClickAfter += loadedByClick ? 1 : 0;
        EXPECT_TRUE (loadedByClick) << "the click after it: the selected slot holds " << hand.selectedSlot().getName();

        hand.browser().close (true);
        TestSupport::pumpMessages();
    }
    std::cout << "[ figures  ] presses that loaded into the slot selected at the press: " << loadedByThePress << " of "
              << std::size (cases) << "; clicks after them that loaded: " << loadedByTheClickAfter << " of " << std::size (cases)
              << std::endl;
}
