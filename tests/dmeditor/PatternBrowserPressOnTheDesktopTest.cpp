// Presses on a result of the pattern browser made by the test display's own pointer (XTest): the
// X server stamps every event with its own clock, so a press held for a while, or a hand that
// moves a pixel before letting go, reaches the list as a user's does. A click on a result loads
// it into the selected pattern slot however long the press and whatever the hand did meanwhile,
// also when it was carried out of the window and back; only a press carried onto another slot of
// the pattern selector (directly or by way of the desktop) leaves the selected slot alone. A press
// let go outside the window, or called off with Escape, loads nothing, and the list and the item
// pane show again what the selected slot holds.

#include "ProductEditorFixture.h"
#include "XdndHelperProcess.h"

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
#include "support/XTestKeyboard.h"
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
    overPatternSlotB03, // carried onto another slot of the pattern selector
    onTheDesktop,       // carried out of the window to where no window takes files
    onAnApplication,    // carried out of the window onto another program's window that takes files
    outAndBackOverTheRow, // carried out of the window, then back onto the pressed result
    outAndBackOntoSlotB03 // carried out of the window, then back onto another slot of the selector
};

/** When Escape is pressed during the press, if at all. */
enum class EscapeDuringPress
{
    never,
    overTheList, // once the press is carried to where it ends on the list
    outside      // once the press is out of the window, before it ends or comes back
};

/** The desktop right of the editor (at the origin, 1290 wide), where no window is. */
const juce::Point<int> bareDesktop (1450, 900);
/** The window of another program that takes dropped files, right of the editor. */
const juce::Rectangle<int> otherApplication (1350, 100, 200, 200);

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
        carried to where the press ends, and let go there; Escape pressed on the way when asked.
        A press let go on another program's window waits there until that program takes the
        files, as a user waits for the drop cursor. */
    void press (int holdBeforeMove, juce::Point<int> move, int holdAfterMove, PressEnd end,
                EscapeDuringPress escape = EscapeDuringPress::never, XdndHelperProcess* application = nullptr)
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
        auto at = from + move;

        const auto leaves = end == PressEnd::onTheDesktop || end == PressEnd::onAnApplication || end == PressEnd::outAndBackOverTheRow
                            || end == PressEnd::outAndBackOntoSlotB03;
        if (leaves)
        {
            const auto back = end == PressEnd::outAndBackOverTheRow || end == PressEnd::outAndBackOntoSlotB03;
            const auto out = endPoint (back ? PressEnd::onTheDesktop : end);
            carry (at, out);
            at = out;
            // Out of the window the drag goes on as files, through the X server.
            EXPECT_TRUE (TestSupport::pumpMessagesUntil ([this] { return ! list().isDragAndDropActive(); }, 5000))
                << "the drag left the window";
            TestSupport::pumpMessages (100);
            if (escape == EscapeDuringPress::outside)
                pressEscape();
            if (back)
            {
                const auto to = end == PressEnd::outAndBackOverTheRow ? from : endPoint (PressEnd::overPatternSlotB03);
                carry (at, to);
                at = to;
            }
            if (application != nullptr)
                waitUntilTaken (*application, at);
        }
        else if (end != PressEnd::overTheRow)
        {
            const auto to = endPoint (end);
            carry (at, to);
            at = to;
            if (end == PressEnd::overPatternSlotB03)
            {
                const auto& selector = product.editor->getPatternSelectorDrag();
                EXPECT_TRUE (list().isDragAndDropActive()) << "the list's drag carries the result";
                EXPECT_EQ (selector.dragCount, 1) << "a mark over the selector for the carried result";
                EXPECT_EQ (selector.hoverColumn, 2);
                EXPECT_EQ (selector.hoverRow, 0);
            }
        }
        if (escape == EscapeDuringPress::overTheList)
        {
            EXPECT_TRUE (list().isDragAndDropActive()) << "the list's drag carries the result";
            pressEscape();
            EXPECT_TRUE (TestSupport::pumpMessagesUntil ([this] { return ! list().isDragAndDropActive(); }, 5000))
                << "Escape called the drag off";
        }

        pointer.releaseLeft();
        TestSupport::syncWithXServer();
        TestSupport::pumpMessages();
        EXPECT_TRUE (TestSupport::pumpMessagesUntil ([this] { return ! list().isDragAndDropActive(); }, 5000));
        // Past the double-click time: the next press is a click of its own.
        TestSupport::pumpMessages (600);
    }

    /** In steps, as a hand carries it: the drag follows the pointer from move to move. */
    void carry (juce::Point<int> from, juce::Point<int> to)
    {
        for (int step = 1; step <= 12; ++step)
            moveTo (from + (to - from) * step / 12);
    }

    void pressEscape()
    {
        ASSERT_TRUE (keyboard.isAvailable());
        ASSERT_TRUE (keyboard.press ("Escape"));
        TestSupport::syncWithXServer();
        TestSupport::pumpMessages (50);
    }

    /** The hand rests on the other program's window, trembling by a pixel, until it has taken
        the offer: the drag tells a window where it is only on a move. */
    void waitUntilTaken (XdndHelperProcess& application, juce::Point<int> at)
    {
        const auto limit = juce::Time::getMillisecondCounter() + 30000u;
        for (int i = 0; ! application.hasLine ("ACCEPTED") && juce::Time::getMillisecondCounter() < limit; ++i)
        {
            pointer.moveTo (at.x + i % 2, at.y);
            application.waitForLine ("ACCEPTED", 50);
        }
        EXPECT_TRUE (application.hasLine ("ACCEPTED")) << application.getLines().joinIntoString ("|");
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
            case PressEnd::onTheDesktop:
                return bareDesktop;
            case PressEnd::onAnApplication:
                return otherApplication.getCentre();
            case PressEnd::overTheRow:
            case PressEnd::outAndBackOverTheRow:
            case PressEnd::outAndBackOntoSlotB03:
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

    /** The result the list shows selected and the item pane names when the list tells the truth:
        the one the selected slot holds, or none when it holds a pattern no result holds. */
    juce::String resultHeldBySelectedSlot()
    {
        const auto name = selectedSlot().getName();
        return cellOf (name) != nullptr ? name : juce::String();
    }

    /** The names of the results the list shows selected, in its order, joined by commas. */
    juce::String selectedNames()
    {
        juce::StringArray names;
        for (const auto* item : list().getSelected())
            names.add (item->name);
        return names.joinIntoString (",");
    }

    ProductSkinTests::ProductEditor& product;
    XTestPointer pointer;
    XTestKeyboard keyboard;
    const juce::Point<int> pointerAtStart = juce::Desktop::getMousePosition();
    ContentSource* source = nullptr;
};
} // namespace

/** What a press did to the pattern slots. */
enum class PressOutcome
{
    loadsIntoTheSelectedSlot, // the click it was
    goesToSlotB03,            // a drop onto another slot, which it selects
    loadsNothing              // a drag that went nowhere of the plug-in's, or was called off
};

// Each press ends over the list, over a pane that takes nothing, on another pattern slot, outside
// the window, or is called off; then the selected slot gets a pattern of the user's own again and
// the result is clicked once more. Whatever the press did, the list shows selected and the item
// pane names what the selected slot holds.
TEST (PatternBrowserPressOnTheDesktop, AClickLoadsTheResultIntoTheSelectedSlotHoweverLongThePressAndHoweverTheHandMoves)
{
    struct Case
    {
        const char* gesture;
        int holdBeforeMove;
        juce::Point<int> move;
        int holdAfterMove;
        PressEnd end;
        EscapeDuringPress escape;
        /** The other result, loaded by a click before the press, or the user's own pattern. */
        bool otherResultApplied;
        PressOutcome outcome;
    };
    const auto loads = PressOutcome::loadsIntoTheSelectedSlot;
    const auto toB03 = PressOutcome::goesToSlotB03;
    const auto nothing = PressOutcome::loadsNothing;
    const auto never = EscapeDuringPress::never;
    const auto escapeOnList = EscapeDuringPress::overTheList;
    const auto escapeOutside = EscapeDuringPress::outside;
    const juce::Point<int> pixel (1, 0);
    const Case cases[] = {
        { "a quick click", 0, {}, 0, PressEnd::overTheRow, never, false, loads },
        { "held 200 ms, still", 200, {}, 0, PressEnd::overTheRow, never, false, loads },
        { "held 200 ms, a pixel's move", 200, pixel, 0, PressEnd::overTheRow, never, false, loads },
        { "held 150 ms, a six pixels' move", 150, { 6, 1 }, 0, PressEnd::overTheRow, never, false, loads },
        { "a pixel's move at once, then held 200 ms", 0, { 0, 1 }, 200, PressEnd::overTheRow, never, false, loads },
        { "held 200 ms, carried onto the other result", 200, pixel, 0, PressEnd::overAnotherRow, never, false, loads },
        { "held 200 ms, carried onto the sources pane", 200, pixel, 0, PressEnd::overTheSourcesPane, never, false, loads },
        { "held 200 ms, carried onto slot B03", 200, pixel, 0, PressEnd::overPatternSlotB03, never, false, toB03 },
        { "carried out of the window onto the bare desktop", 200, pixel, 0, PressEnd::onTheDesktop, never, true, nothing },
        { "carried out of the window onto a program that takes the files", 200, pixel, 0, PressEnd::onAnApplication, never, true,
          nothing },
        { "carried out of the window and back onto the result", 200, pixel, 0, PressEnd::outAndBackOverTheRow, never, true, loads },
        { "carried out of the window and back onto slot B03", 200, pixel, 0, PressEnd::outAndBackOntoSlotB03, never, true, toB03 },
        { "carried onto the other result, called off with Escape", 200, pixel, 0, PressEnd::overAnotherRow, escapeOnList, true,
          nothing },
        { "held 200 ms, called off with Escape over the result", 200, pixel, 0, PressEnd::overTheRow, escapeOnList, true, nothing },
        { "carried out of the window, called off with Escape there", 200, pixel, 0, PressEnd::onTheDesktop, escapeOutside, true,
          nothing },
        { "carried out of the window, called off with Escape there, and back onto the result", 200, pixel, 0,
          PressEnd::outAndBackOverTheRow, escapeOutside, true, nothing },
    };
    int asExpected = 0, loadedByTheClickAfter = 0, listTruthful = 0;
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
        if (c.otherResultApplied)
        {
            auto* other = hand.cellOf (otherName);
            ASSERT_NE (other, nullptr);
            TestSupport::leftClickOn (hand.pointer, *other, { 8, other->getHeight() / 2 });
            TestSupport::pumpMessages (600);
            ASSERT_EQ (pressedSlotName(), otherName);
            ASSERT_EQ (hand.selectedNames(), otherName);
        }
        const auto heldBefore = pressedSlotName();

        std::unique_ptr<XdndHelperProcess> application;
        if (c.end == PressEnd::onAnApplication)
        {
            application = std::make_unique<XdndHelperProcess> (juce::StringArray {
                "target", juce::String (otherApplication.getX()), juce::String (otherApplication.getY()),
                juce::String (otherApplication.getWidth()), juce::String (otherApplication.getHeight()) });
            ASSERT_TRUE (application->isStarted());
            ASSERT_TRUE (application->waitForLine ("READY", 30000));
        }

        hand.press (c.holdBeforeMove, c.move, c.holdAfterMove, c.end, c.escape, application.get());
        if (testing::Test::HasFatalFailure())
            return;

        const auto expectedInSelectedSlot = c.outcome == loads ? juce::String (pressedName) : heldBefore;
        const auto expectedInB03 = c.outcome == PressOutcome::goesToSlotB03 ? juce::String (pressedName) : juce::String ("Slot 14");
        EXPECT_EQ (pressedSlotName(), expectedInSelectedSlot) << "the slot selected at the press";
        EXPECT_EQ (bank.getPattern (14).getName(), expectedInB03) << "B03";
        asExpected += (pressedSlotName() == expectedInSelectedSlot && bank.getPattern (14).getName() == expectedInB03) ? 1 : 0;
        if (application != nullptr)
        {
            EXPECT_TRUE (application->waitForEnd (90000));
            EXPECT_TRUE (application->hasLine ("URI file://")) << application->getLines().joinIntoString ("|");
            EXPECT_TRUE (application->hasLine ("DONE")) << "the program took the files";
        }

        // What the list shows selected, and the item pane names, is what the selected slot holds.
        const auto truth = hand.resultHeldBySelectedSlot();
        EXPECT_EQ (hand.list().getCurrentKey().name, truth);
        EXPECT_EQ (hand.selectedNames(), truth);
        EXPECT_EQ (hand.browser().getItemInfo().selection.current.name, truth);
        listTruthful += (hand.list().getCurrentKey().name == truth && hand.browser().getItemInfo().selection.current.name == truth) ? 1 : 0;

        // The slot gets a pattern of the user's own again; one more click on the result loads it.
        hand.putHandMadePatternIntoTheSelectedSlot();
        ASSERT_EQ (hand.selectedSlot().getName(), handMadeName);
        hand.clickThePressedResult();
        if (testing::Test::HasFatalFailure())
            return;
        const auto loadedByClick = hand.selectedSlot().getName() == pressedName;
        loadedByTheClickAfter += loadedByClick ? 1 : 0;
        EXPECT_TRUE (loadedByClick) << "the click after it: the selected slot holds " << hand.selectedSlot().getName();
        EXPECT_EQ (hand.list().getCurrentKey().name, pressedName);
        EXPECT_EQ (hand.browser().getItemInfo().selection.current.name, pressedName);

        hand.browser().close (true);
        TestSupport::pumpMessages();
    }
    std::cout << "[ figures  ] presses that did what they should: " << asExpected << " of " << std::size (cases)
              << "; after them the list and item pane showed what the selected slot holds: " << listTruthful << " of "
              << std::size (cases) << "; clicks after them that loaded: " << loadedByTheClickAfter << " of "
              << std::size (cases) << std::endl;
}

// The user loads a third result into one slot, then selects another slot, which holds another
// result or a pattern of the user's own. A press on a result there that loads nothing (let go
// outside the window, or called off with Escape) leaves both slots as they were, and the list and
// the item pane show what the newly selected slot holds, not the result loaded last.
TEST (PatternBrowserPressOnTheDesktop, APressThatLoadsNothingAfterAnotherSlotWasSelectedShowsWhatThatSlotHolds)
{
    struct Case
    {
        const char* gesture;
        PressEnd end;
        EscapeDuringPress escape;
        /** The other slot holds the other result, loaded by a click; else a pattern of its own. */
        bool otherSlotHoldsAResult;
    };
    const Case cases[] = {
        { "let go on the bare desktop, the other slot holding a result", PressEnd::onTheDesktop, EscapeDuringPress::never, true },
        { "let go on the bare desktop, the other slot holding its own pattern", PressEnd::onTheDesktop, EscapeDuringPress::never,
          false },
        { "called off with Escape over the result", PressEnd::overTheRow, EscapeDuringPress::overTheList, true },
        { "called off with Escape outside, then back onto the result", PressEnd::outAndBackOverTheRow, EscapeDuringPress::outside,
          true },
        { "called off with Escape outside, then back onto the result, the other slot holding its own pattern",
          PressEnd::outAndBackOverTheRow, EscapeDuringPress::outside, false },
    };
    constexpr int firstSlot = 0, otherSlot = 1;
    int truthful = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gesture);
        ProductSkinTests::ProductEditor product;
        PressOnAResult hand (product);
        hand.open();
        if (testing::Test::HasFatalFailure())
            return;
        auto& bank = hand.bank();
        // A third result, besides the pressed one and the one the other slot may hold.
        constexpr const char* thirdName = "Press Three";
        Pattern third;
        third.setLength (7);
        third.tracks[4].setStep (5, 3);
        third.setName (thirdName);
        product.rig.plugin().loadPatternIntoSelectedSlot (third);
        ASSERT_TRUE (hand.source->createItem (thirdName));
        const struct RemoveThird
        {
            ContentSource& source;
            ~RemoveThird()
            {
                if (auto* item = source.findItem (thirdName))
                    source.deleteItem (*item);
            }
        } removeThird { *hand.source };
        hand.browser().refresh();
        TestSupport::pumpMessages();
        const auto clickOn = [&] (const char* name) {
            auto* cell = hand.cellOf (name);
            ASSERT_NE (cell, nullptr) << name;
            TestSupport::leftClickOn (hand.pointer, *cell, { 8, cell->getHeight() / 2 });
            TestSupport::pumpMessages (600);
        };
        if (c.otherSlotHoldsAResult)
        {
            product.set (343, otherSlot);
            clickOn (otherName);
            ASSERT_EQ (bank.getPattern (otherSlot).getName(), otherName);
        }
        product.set (343, firstSlot);
        clickOn (thirdName);
        ASSERT_EQ (bank.getPattern (firstSlot).getName(), thirdName);
        ASSERT_EQ (hand.selectedNames(), thirdName);

        product.set (343, otherSlot);
        TestSupport::pumpMessages();
        const auto heldByOtherSlot = bank.getPattern (otherSlot).getName();
        hand.press (200, { 1, 0 }, 0, c.end, c.escape);
        if (testing::Test::HasFatalFailure())
            return;

        EXPECT_EQ (bank.getPattern (otherSlot).getName(), heldByOtherSlot) << "the selected slot";
        EXPECT_EQ (bank.getPattern (firstSlot).getName(), thirdName) << "the slot loaded before";
        const auto truth = hand.resultHeldBySelectedSlot();
        EXPECT_EQ (truth, c.otherSlotHoldsAResult ? juce::String (otherName) : juce::String());
        EXPECT_EQ (hand.list().getCurrentKey().name, truth);
        EXPECT_EQ (hand.selectedNames(), truth);
        EXPECT_EQ (hand.browser().getItemInfo().selection.current.name, truth);
        truthful += (hand.list().getCurrentKey().name == truth && hand.selectedNames() == truth
                     && hand.browser().getItemInfo().selection.current.name == truth)
                        ? 1
                        : 0;

        hand.browser().close (true);
        TestSupport::pumpMessages();
    }
    std::cout << "[ figures  ] after another slot was selected, presses that loaded nothing and left the list and item pane on what"
              << " that slot holds: " << truthful << " of " << std::size (cases) << std::endl;
}
