// The browser window of one kind: what it builds, lists and applies, its layout and its state.

#include "BrowserFixture.h"
#include "BrowserTestHelpers.h"
#include "support/MouseClicks.h"

#include <cstring>

using namespace BrowserTests;

namespace
{
// Fixture for a browser over the user source only: each test saves its items before makeBrowser,
// and the text at index 2 of manager() shows what was applied, since each saved value lands there
// on apply.
class ContentBrowserTest : public BrowserFixture
{
protected:
    // Two saved items in an open browser with its item pane, each apply counted in `loads`.
    ContentBrowser& openOnKickAndSnare()
    {
        saveItem ("Kick", "61");
        saveItem ("Snare", "5");
        auto& b = makeBrowser (true);
        open();
        // The counter is hooked after open(), so only loads from later gestures are counted.
        plugin.onBeginPresetLoad = [this] (int) { ++loads; };
        return b;
    }

    // Number of onBeginPresetLoad calls; tests set it back to 0 before each gesture they count.
    int loads = 0;
};
} // namespace

TEST_F (ContentBrowserTest, ListsTheKindsSourcesAndAppliesTheSelectedItem)
{
    saveItem ("Kick", "61");
    saveItem ("Snare", "5");
    auto& b = makeBrowser();

    EXPECT_EQ (b.getBrowserName(), plugin.getPresetKindName (0));
    EXPECT_EQ (b.getTitle(), plugin.getPresetKindName (0));
    // This fixture has the user source alone, unlike the factory fixture, which lists two sources.
    ASSERT_EQ (b.getSourcesManager().sources.size(), 1);
    EXPECT_EQ (b.getSourcesManager().defaultWritableSource, user);
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Kick", "Snare" }));
    EXPECT_TRUE (b.getContentSettingsFolder().isDirectory());

    // "30" is neither item's value, so the next check proves that selecting applied Kick's "61".
    manager().setText (2, "30");
    ASSERT_TRUE (b.getResultsList().toggleItemSelection (listed ("Kick"), true));
    EXPECT_EQ (manager().getText (2), "61");
    EXPECT_TRUE (b.isRightPaneShown());
    // Moving to the next result applies it at once: Snare's "5" replaces "61".
    EXPECT_TRUE (b.selectNextResult());
    EXPECT_EQ (manager().getText (2), "5");
    EXPECT_FALSE (b.selectNextResult()) << "the last result stays current";
    EXPECT_TRUE (b.selectPreviousResult());
    EXPECT_EQ (manager().getText (2), "61");
    // At the first result the step back returns false and nothing changes.
    EXPECT_FALSE (b.selectPreviousResult());

    b.clearSelection();
    EXPECT_EQ (b.getResultsList().getCurrentItem(), nullptr);
    EXPECT_FALSE (b.isRightPaneShown());
    EXPECT_EQ (manager().getText (2), "61") << "clearing loads nothing";
}

TEST_F (ContentBrowserTest, PanesAndBottomRowFollowTheGridWithAndWithoutTheItemPane)
{
    saveItem ("Kick", "61");
    auto& b = makeBrowser();
    b.setBounds (0, 0, 900, 630);
    const auto content = b.getContentArea();
    // The bottom row takes 35 pixels below the panes: 10 of gap above the list's bottom plus a
    // 25-high row.
    const auto paneHeight = content.getHeight() - 35;

    auto& panel = b.getContentPanel();
    auto& list = b.getResultsList();
    // Without a selection the left pane is 200 wide, the 12-wide left bar follows, and the list
    // takes the rest: 900-wide content leaves the list its width minus 212.
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (content.getX(), content.getY(), 200, paneHeight));
    EXPECT_EQ (b.getLeftResizer().getBounds(), juce::Rectangle<int> (content.getX() + 200, content.getY(), 12, paneHeight));
    EXPECT_EQ (list.getBounds(), juce::Rectangle<int> (content.getX() + 212, content.getY(), content.getWidth() - 212, paneHeight));
    EXPECT_FALSE (b.getItemInfo().isVisible());
    EXPECT_FALSE (b.getRightResizer().isVisible());

    auto& ok = b.getOkButton();
    auto& cancel = b.getCancelButton();
    const auto rowY = list.getBottom() + 10;
    EXPECT_EQ (b.getSearchInput().getBounds(), juce::Rectangle<int> (list.getX(), rowY, 300, 25));
    // The row steps by a 10-pixel gap: the search is 300 wide, the pin starts at 310, and the
    // favourite at 310 + 25 + 10 = 345.
    EXPECT_EQ (b.getPinnedToggle().getBounds(), juce::Rectangle<int> (list.getX() + 310, rowY, 25, 25));
    EXPECT_EQ (b.getFavouriteToggle().getBounds(), juce::Rectangle<int> (list.getX() + 345, rowY, 25, 25));
    EXPECT_EQ (ok.getRight(), list.getRight());
    EXPECT_EQ (ok.getY(), rowY);
    EXPECT_EQ (ok.getHeight(), 25);
    EXPECT_EQ (cancel.getRight(), ok.getX() - 10);
    // OK's width is what the look-and-feel gives for its text at height 25.
    EXPECT_EQ (ok.getWidth(), ok.getLookAndFeel().getTextButtonWidthToFitText (ok, 25));

    // Selecting an item shows the item pane and narrows the list from the right.
    list.toggleItemSelection (listed ("Kick"), true);
    ASSERT_TRUE (b.isRightPaneShown());
    auto& info = b.getItemInfo();
    EXPECT_TRUE (info.isVisible());
    // The item pane is 200 wide on the right edge, with the 12-wide right bar before it, so the
    // list ends 212 short of the content's right.
    EXPECT_EQ (info.getBounds(), juce::Rectangle<int> (content.getRight() - 200, content.getY(), 200, paneHeight));
    EXPECT_EQ (b.getRightResizer().getBounds(), juce::Rectangle<int> (content.getRight() - 212, content.getY(), 12, paneHeight));
    EXPECT_EQ (list.getRight(), content.getRight() - 212);
    EXPECT_EQ (ok.getRight(), info.getRight()) << "the bottom row reaches the item pane's right edge";
}

TEST_F (ContentBrowserTest, TheStateElementListsItsPropertiesInOrderWithBoolsAsDigits)
{
    saveItem ("Kick", "61");
    auto& b = makeBrowser();
    // Only pinned is switched on, and it is the one toggle written; favorite and search do not
    // appear while they are off and empty.
    b.getPinnedToggle().setToggleState (true, juce::dontSendNotification);

    const auto state = b.getState();
    EXPECT_EQ (state.getType().toString(), "ContentBrowser");
    juce::StringArray names;
    for (int i = 0; i < state.getNumProperties(); ++i)
        names.add (state.getPropertyName (i).toString());
    // The order is fixed: name first, then widths, the five block flags and pinned.
    EXPECT_EQ (names, juce::StringArray ({ "name", "leftPane", "rightPane", "sourcesExpanded", "filtersExpanded",
                                           "tagsExpanded", "authorExpanded", "descExpanded", "pinned" }));
    // The sources manager writes the first child and the filters editor the second.
    EXPECT_EQ (state.getChild (0).getType().toString(), "SourcesManager");
    EXPECT_EQ (state.getChild (1).getType().toString(), "FiltersEditor");

    const auto xml = state.createXml();
    ASSERT_NE (xml, nullptr);
    // Bools go out as "1", not "true", as the XML attributes show.
    EXPECT_EQ (xml->getStringAttribute ("sourcesExpanded"), "1");
    EXPECT_EQ (xml->getStringAttribute ("pinned"), "1");
    EXPECT_EQ (xml->getStringAttribute ("name"), plugin.getPresetKindName (0));
}

namespace
{
/** Counts the browser's callbacks. */
struct Calls
{
    // Replaces the three callbacks on b; the lambdas keep a pointer to this object, so it must
    // outlive every callback the browser fires.
    explicit Calls (ContentBrowser& b)
    {
        b.onShown = [this] (ContentBrowser*) { ++shown; };
        b.onClosed = [this] (ContentBrowser*, bool accepted) { closes.add (accepted); };
        b.onContentChanged = [this] (ContentBrowser*) { ++contentChanges; };
    }
    int shown = 0, contentChanges = 0;
    // One entry per onClosed call, holding its accepted flag, so the order of OK and Cancel closes
    // can be compared.
    juce::Array<bool> closes;
};
} // namespace

TEST_F (ContentBrowserTest, CloseOnAHiddenBrowserDoesNothing)
{
    saveItem ("Kick", "61");
    // The browser is built but never opened, so it is hidden throughout.
    auto& b = makeBrowser (true);
    Calls calls (b);
    b.getResultsList().toggleItemSelection (listed ("Kick"), true);
    b.rememberItemAtOpening();
    // "30" is set after remembering Kick, so a reapply on Cancel would show "61".
    manager().setText (2, "30");
    for (const bool accepted : { true, false })
        b.close (accepted);
    EXPECT_TRUE (calls.closes.isEmpty());
    EXPECT_EQ (manager().getText (2), "30") << "nothing reselected";
}

TEST_F (ContentBrowserTest, CancelReselectsTheItemAtOpeningAndOkKeepsTheLastApplied)
{
    saveItem ("Kick", "61");
    saveItem ("Snare", "5");
    saveItem ("Tom", "17");
    auto& b = makeBrowser (true);
    Calls calls (b);
    auto& list = b.getResultsList();
    list.toggleItemSelection (listed ("Kick"), true);

    open();
    EXPECT_TRUE (b.isShowing());
    EXPECT_EQ (b.getItemAtOpening().name, "Kick");
    // Opening hands the keyboard focus to the results list.
    EXPECT_TRUE (list.hasKeyboardFocus (false));
    list.toggleItemSelection (listed ("Snare"), true);
    list.toggleItemSelection (listed ("Tom"), true);
    EXPECT_EQ (manager().getText (2), "17");

    // Cancel reports false, reselects Kick and applies it again, though Tom was the last applied.
    b.close (false);
    EXPECT_FALSE (b.isVisible());
    EXPECT_EQ (calls.closes, juce::Array<bool> ({ false }));
    ASSERT_NE (list.getCurrentItem(), nullptr);
    EXPECT_EQ (list.getCurrentItem()->name, "Kick");
    EXPECT_EQ (manager().getText (2), "61") << "the item at opening is applied again";

    open();
    list.toggleItemSelection (listed ("Snare"), true);
    // triggerClick runs the click through the message loop, so messages are pumped before
    // checking.
    b.getOkButton().triggerClick();
    TestSupport::pumpMessages();
    EXPECT_EQ (calls.closes, juce::Array<bool> ({ false, true }));
    EXPECT_EQ (manager().getText (2), "5");
    EXPECT_EQ (list.getCurrentItem()->name, "Snare");

    // The window's close button keeps the result, as OK does.
    open();
    list.toggleItemSelection (listed ("Tom"), true);
    // The window's close button reports true, the same as OK.
    b.getCloseButton().triggerClick();
    TestSupport::pumpMessages();
    EXPECT_EQ (calls.closes, juce::Array<bool> ({ false, true, true }));
    EXPECT_FALSE (b.isVisible());
    EXPECT_EQ (manager().getText (2), "17");
}

// A press on a result selects it at once; the item is applied when the press ends, once. A press
// held a while, or moved a pixel or more, may turn into a drag, but one that ends over the list
// (where nothing takes a drag) is the click it was. A plain click after it applies the item again.
TEST_F (ContentBrowserTest, APressOnAResultAppliesTheItemOnceWhenItEndsOverTheListAndSoDoesTheClickAfterIt)
{
    auto& b = openOnKickAndSnare();
    auto& list = b.getResultsList();
    TestSupport::PeerMouse mouse { editor };

    // keys are the modifiers held, holdMilliseconds the time before moving, moveBy the horizontal
    // travel in pixels, and drags whether a drag must start.
    struct Case
    {
        const char* gesture;
        int keys;
        int holdMilliseconds;
        int moveBy;
        bool drags;
    };
    const Case cases[] = {
        { "clicked", 0, 0, 0, false },
        { "Ctrl-clicked", juce::ModifierKeys::ctrlModifier, 0, 0, false },
        { "Shift-clicked", juce::ModifierKeys::shiftModifier, 0, 0, false },
        { "moved by less than a drag needs while pressed", 0, 0, 6, false },
        { "held 200 ms and moved by a pixel", 0, 200, 1, true },
        { "pressed and dragged along the list", 0, 0, 90, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.gesture);
        b.clearSelection();
        manager().setText (2, "30");
        loads = 0;
        auto* cell = list.findCell ({ user, "Kick" });
        ASSERT_NE (cell, nullptr);
        // The point is 8 pixels into Kick's cell at half its height, in editor coordinates, since
        // PeerMouse sends through the editor.
        const auto from = editor.getLocalPoint (cell, juce::Point<int> (8, cell->getHeight() / 2));
        const juce::ModifierKeys keys (c.keys);
        // held adds the left button to the case's keys; the last send with keys alone is the
        // release.
        const auto held = keys.withFlags (juce::ModifierKeys::leftButtonModifier);

        mouse.time += 2000; // no double click with the case before
        mouse.move (from);
        mouse.send (from, held);
        ASSERT_TRUE (b.isShowing());
        EXPECT_EQ (list.getCurrentKey().name, "Kick") << "the press selects";
        mouse.time += c.holdMilliseconds;
        bool dragged = false;
        // The move comes in thirds by integer division: moveBy 90 gives 30, 60, 90; moveBy 1 gives
        // 0, 0, 1.
        for (int step = 1; step <= 3; ++step)
        {
            mouse.send (from + juce::Point<int> (c.moveBy * step / 3, 0), held);
            // A drag is noted at any step, because the release can end it before it could be read.
            dragged = dragged || list.isDragAndDropActive();
        }
        EXPECT_EQ (loads, 0) << "nothing applied while the press may still become a drag";
        mouse.send (from + juce::Point<int> (c.moveBy, 0), keys);
        TestSupport::pumpMessages();

        EXPECT_EQ (dragged, c.drags);
        EXPECT_EQ (list.getCurrentKey().name, "Kick");
        EXPECT_EQ (loads, 1);
        EXPECT_EQ (manager().getText (2), "61");
        EXPECT_TRUE (b.isRightPaneShown()) << "the item pane shows the selection";
        // The drag may end through later messages, so the loop waits for it before the next case.
        EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! list.isDragAndDropActive(); }));

        // The item changed since; a plain click on its selected result applies it again, once.
        manager().setText (2, "30");
        loads = 0;
        // Time moves on 2000 ms again so this click is not paired with the release as a double
        // click.
        mouse.time += 2000;
        mouse.click (from);
        TestSupport::pumpMessages();
        EXPECT_EQ (loads, 1) << "the click after it";
        EXPECT_EQ (manager().getText (2), "61");
    }

    // The keyboard applies what it selects at once, as before.
    loads = 0;
    list.grabKeyboardFocus();
    // The down key moves from Kick to Snare and applies it with one load.
    press (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (list.getCurrentKey().name, "Snare");
    EXPECT_EQ (loads, 1);
    EXPECT_EQ (manager().getText (2), "5");
}

// A drag called off with Escape is no click: the item it carried is not applied, and the list and
// the item pane go back to the item that is. The click after it applies.
TEST_F (ContentBrowserTest, ADragCalledOffWithEscapeAppliesNothingAndTheListShowsTheAppliedItemAgain)
{
    auto& b = openOnKickAndSnare();
    auto& list = b.getResultsList();
    TestSupport::PeerMouse mouse { editor };
    const auto pointOf = [&] (const juce::String& name) {
        auto* cell = list.findCell ({ user, name });
        // A missing cell gives the origin point, so the later checks fail instead of the lambda
        // crashing.
        return cell != nullptr ? editor.getLocalPoint (cell, juce::Point<int> (8, cell->getHeight() / 2)) : juce::Point<int>();
    };
    const juce::ModifierKeys held (juce::ModifierKeys::leftButtonModifier);

    // Snare is applied first, so the applied item differs from the Kick that is dragged.
    mouse.click (pointOf ("Snare"));
    TestSupport::pumpMessages();
    ASSERT_EQ (loads, 1);
    ASSERT_EQ (manager().getText (2), "5");

    for (const auto* letGo : { "over the list", "over the item pane" })
    {
        SCOPED_TRACE (letGo);
        loads = 0;
        const auto from = pointOf ("Kick");
        mouse.time += 2000;
        mouse.move (from);
        mouse.send (from, held);
        EXPECT_EQ (list.getCurrentKey().name, "Kick") << "the press selects";
        // A 200 ms hold, then three 10-pixel steps down, starts the drag, as the press test found.
        mouse.time += 200;
        for (int step = 1; step <= 3; ++step)
            mouse.send (from + juce::Point<int> (0, 10 * step), held);
        ASSERT_TRUE (list.isDragAndDropActive());
        auto* image = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_NE (image, nullptr);
        // During the drag the keyboard belongs to the drag's image in a window of its own, so
        // Escape must go to that window's peer and not to the editor.
        ASSERT_NE (image->getTopLevelComponent(), &editor) << "the drag's image has the keyboard";
        ASSERT_NE (image->getPeer(), nullptr);
        image->getPeer()->handleKeyPress (juce::KeyPress (juce::KeyPress::escapeKey));
        TestSupport::pumpMessages();
        EXPECT_FALSE (list.isDragAndDropActive()) << "Escape called the drag off";
        // The press ends either 30 pixels below the start, inside the list, or at the centre of
        // the item pane.
        const auto to = std::strcmp (letGo, "over the list") == 0
                            ? from + juce::Point<int> (0, 30)
                            : editor.getLocalPoint (&b.getItemInfo(), b.getItemInfo().getLocalBounds().getCentre());
        // One move with the button held, then a send with no flags, makes the release.
        mouse.send (to, held);
        mouse.send (to, {});
        TestSupport::pumpMessages();

        EXPECT_EQ (loads, 0) << "nothing applied";
        EXPECT_EQ (manager().getText (2), "5");
        // After Escape the current item is Snare again, and the selection holds Snare alone.
        EXPECT_EQ (list.getCurrentKey().name, "Snare");
        ASSERT_EQ (list.getSelected().size(), 1);
        EXPECT_EQ (list.getSelected().getFirst()->name, "Snare");
        EXPECT_EQ (b.getItemInfo().selection.current.name, "Snare");
        EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! list.isDragAndDropActive(); }));
        // The drag's image flies back to the list in a window of its own, over the cells.
        TestSupport::pumpMessages (300);

        mouse.time += 2000;
        mouse.click (pointOf ("Kick"));
        TestSupport::pumpMessages();
        EXPECT_EQ (loads, 1) << "the click after it";
        EXPECT_EQ (manager().getText (2), "61");
        EXPECT_EQ (b.getItemInfo().selection.current.name, "Kick");

        mouse.time += 2000;
        mouse.click (pointOf ("Snare"));
        TestSupport::pumpMessages();
        // Snare is applied again so the next round starts from the same applied item.
        ASSERT_EQ (manager().getText (2), "5");
    }
}

// The item at opening is kept by source and name: deleting or reloading it frees its record, and
// a rename gives it a new name. Cancel must neither touch the freed record nor lose the item.
TEST_F (ContentBrowserTest, TheItemAtOpeningSurvivesDeletionReloadAndRenameUntilCancel)
{
    struct Case
    {
        const char* what;
        const char* expectedCurrent; // null: no selection after Cancel
    };
    // expectedCurrent after Cancel: none after a deletion, Kick after a reload or an unseen
    // rescan, and the new name after a rename.
    const Case cases[] = { { "delete", nullptr }, { "reload", "Kick" }, { "rename", "Kick Two" }, { "rescan unseen", "Kick" } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        saveItem ("Kick", "61");
        saveItem ("Snare", "5");
        auto& b = makeBrowser (true);
        auto& list = b.getResultsList();
        list.toggleItemSelection (listed ("Kick"), true);
        open();
        list.toggleItemSelection (listed ("Snare"), true);

        const juce::String what (c.what);
        if (what == "delete")
        {
            // Kick's file is removed from the user folder before the source rescans.
            ASSERT_TRUE (plugin.getUserPresetsFolder (0).getChildFile ("Kick" + plugin.getPresetFileExtension (0)).deleteFile());
            user->refresh (true);
        }
        else if (what == "reload" || what == "rescan unseen")
        {
            user->refresh (true);
        }
        else
        {
            // The rename is confirmed by calling alertClosed with ok directly, so no modal loop
            // runs; Snare is selected again afterwards so Kick is not current at Cancel.
            list.toggleItemSelection (listed ("Kick"), true);
            list.showRenamePrompt (list.getCurrentKey());
            ASSERT_NE (list.getRenamePrompt(), nullptr);
            list.getRenamePrompt()->getTextField().setText ("Kick Two", true);
            list.alertClosed (list.getRenamePrompt(), Orvo::AlertWindow::ok);
            list.toggleItemSelection (listed ("Snare"), true);
        }
        // "rescan unseen": Cancel arrives before the source's report was delivered.
        if (what != "rescan unseen")
            TestSupport::pumpMessages();

        // "99" matches no item, so it stays only if Cancel applies nothing.
        manager().setText (2, "99");
        b.close (false);
        auto* current = list.getCurrentItem();
        if (c.expectedCurrent == nullptr)
        {
            EXPECT_EQ (current, nullptr);
            EXPECT_TRUE (list.getSelected().isEmpty());
            EXPECT_EQ (manager().getText (2), "99") << "nothing applied";
        }
        else
        {
            ASSERT_NE (current, nullptr);
            EXPECT_EQ (current->name, c.expectedCurrent);
            EXPECT_EQ (manager().getText (2), "61");
        }
        TestSupport::pumpMessages();
        // The browser is destroyed before its folder is wiped and rescanned, so each case starts
        // with a fresh browser and an empty user folder.
        browser.reset();
        plugin.getUserPresetsFolder (0).deleteRecursively();
        plugin.getUserPresetsFolder (0).createDirectory();
        user->refresh (true);
        TestSupport::pumpMessages();
    }
}

TEST_F (ContentBrowserTest, SetNameChangesTheStateNameOnly)
{
    auto& b = makeBrowser();
    const auto title = b.getTitle();
    const auto componentName = b.getName();
    // setName changes only the browser name that the state writes; the title and the component
    // name stay.
    b.setName ("Other");
    EXPECT_EQ (b.getBrowserName(), "Other");
    EXPECT_EQ (b.getTitle(), title);
    EXPECT_EQ (b.getName(), componentName);
    EXPECT_EQ (b.getState().getProperty ("name").toString(), "Other");
}

TEST_F (ContentBrowserTest, DragBarsSetThePaneWidthsWithinTheirLimits)
{
    saveItem ("Kick", "61");
    auto& b = makeBrowser();
    b.setBounds (0, 0, 900, 630);
    b.getResultsList().toggleItemSelection (listed ("Kick"), true);
    ASSERT_TRUE (b.isRightPaneShown());

    auto& leftBar = b.getLeftResizer();
    auto& rightBar = b.getRightResizer();
    // The grip is one and a half times the bar's width, so a 12-wide bar has an 18-wide grip,
    // centred on the bar.
    EXPECT_EQ (leftBar.grip.getWidth(), juce::roundToInt (leftBar.getWidth() * 1.5));
    EXPECT_EQ (leftBar.grip.getBounds().getCentre(), leftBar.getLocalBounds().getCentre());
    EXPECT_EQ (leftBar.getGripColour(), juce::Colour (GlobalGuiTheme::lightPalette()[1]));

    struct Case
    {
        bool onLeft;
        bool onGrip;
        float dx;
        int expected;
    };
    // The left bar adds the distance, the right one takes it; both stay within 150..300. The distance is taken to
    // the nearest pixel as JUCE takes a drag's distance (a half pixel, as at 200 %, goes to the even side: 25.5 is 26).
    const Case cases[] = { { true, false, 40.4f, 240 }, { true, true, -30.6f, 169 }, { true, false, 400.0f, 300 },
                           { true, true, -400.0f, 150 }, { false, false, -40.0f, 240 }, { false, true, 25.5f, 174 },
                           { false, true, 24.5f, 176 },
                           { false, false, -999.0f, 300 }, { false, false, 999.0f, 150 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.onLeft ? "left " : "right ") + (c.onGrip ? "grip " : "bar ") + juce::String (c.dx));
        auto& bar = c.onLeft ? leftBar : rightBar;
        juce::Component& target = c.onGrip ? static_cast<juce::Component&> (bar.grip) : bar;
        // Every drag starts from 200.
        b.setState ([&] {
            auto s = b.getState();
            s.setProperty ("leftPane", 200, nullptr);
            s.setProperty ("rightPane", 200, nullptr);
            return s;
        }());
        const auto start = target.getLocalBounds().getCentre().toFloat();
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        // The events are built by hand with target as both event and original component, and the
        // press point is also the drag's start point.
        const juce::MouseEvent down (source, start, BrowserTests::left, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &target, &target, now, start, now, 1, false);
        // The drag also moves 3 pixels down, which must not change the width.
        const juce::MouseEvent drag (source, start.translated (c.dx, 3.0f), BrowserTests::left, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                     &target, &target, now, start, now, 1, false);
        // On the grip the bar hears the grip's events as its mouse listener.
        bar.mouseDown (down);
        bar.mouseDrag (drag);
        EXPECT_EQ (c.onLeft ? b.getLeftPaneWidth() : b.getRightPaneWidth(), c.expected);
        // A changed width lays the pane out again at once, with no message pumping.
        EXPECT_EQ (c.onLeft ? b.getContentPanel().getWidth() : b.getItemInfo().getWidth(), c.expected) << "laid out again";
    }
}

TEST_F (ContentBrowserTest, TheLeftPaneStacksItsBlocksAndLeavesOutCollapsedOnes)
{
    saveItem ("Kick", "61", { "Homemade" });
    auto& b = makeBrowser();
    b.setBounds (0, 0, 900, 630);
    TestSupport::pumpMessages();
    auto& panel = b.getContentPanel();
    auto& sources = b.getSourcesManager();
    auto& filters = b.getFiltersEditor();
    // inner is the pane's width minus the viewport's scroll bar, the width every block gets.
    const auto inner = panel.getWidth() - panel.viewport.getScrollBarThickness();

    // The blocks stack with 5-pixel gaps: a 22-high header, the sources at 27, an 11-high line,
    // the filter header, then the filters, and the container ends at the filters' bottom.
    EXPECT_EQ (panel.sourcesHeader.getBounds(), juce::Rectangle<int> (0, 0, inner, 22));
    EXPECT_EQ (sources.getBounds(), juce::Rectangle<int> (0, 27, inner, sources.getHeight()));
    EXPECT_EQ (panel.line.getBounds(), juce::Rectangle<int> (0, sources.getBottom() + 5, inner, 11));
    EXPECT_EQ (panel.filterHeader.getBounds(), juce::Rectangle<int> (0, panel.line.getBottom() + 5, inner, 22));
    EXPECT_EQ (filters.getY(), panel.filterHeader.getBottom() + 5);
    EXPECT_EQ (filters.getWidth(), inner);
    EXPECT_EQ (panel.container.getHeight(), filters.getBottom());
    EXPECT_EQ (sources.width, inner);

    panel.sourcesHeader.arrow.triggerClick();
    TestSupport::pumpMessages();
    EXPECT_FALSE (sources.isVisible());
    // With the sources collapsed the line sits right below their header: 22 + 5 = 27.
    EXPECT_EQ (panel.line.getY(), 22 + 5) << "the collapsed block takes no row";
    panel.filterHeader.arrow.triggerClick();
    TestSupport::pumpMessages();
    EXPECT_FALSE (filters.isVisible());
    // With both blocks collapsed the container ends at the filter header.
    EXPECT_EQ (panel.container.getHeight(), panel.filterHeader.getBottom());
}

TEST_F (ContentBrowserTest, AnItemPaneEditDisablesTheRestOfTheWindowUntilItEnds)
{
    saveItem ("Kick", "61");
    auto& b = makeBrowser (true);
    b.getResultsList().toggleItemSelection (listed ("Kick"), true);
    open();
    auto& info = b.getItemInfo();
    info.descriptionHeader.editButton.triggerClick();
    TestSupport::pumpMessages();
    // editMode 3 is the description edit, as the cases in
    // AnEditShowsOnlyTheItemsItWritesToUntilItEnds number the sections.
    ASSERT_EQ (info.editMode, 3);
    for (juce::Component* c : { (juce::Component*) &b.getSourcesManager(), (juce::Component*) &b.getFiltersEditor(),
                                (juce::Component*) &b.getResultsList(), (juce::Component*) &b.getSearchInput(),
                                (juce::Component*) &b.getPinnedToggle(), (juce::Component*) &b.getFavouriteToggle(),
                                (juce::Component*) &b.getOkButton(), (juce::Component*) &b.getCancelButton() })
        EXPECT_FALSE (c->isEnabled());
    EXPECT_TRUE (info.descriptionEditor.hasKeyboardFocus (false));

    // Closing abandons the edit.
    info.descriptionEditor.setText ("never written", true);
    // Closing with accepted true still drops the edit: the mode returns to 0, OK is enabled again,
    // and the rescan finds no description written.
    b.close (true);
    EXPECT_EQ (info.editMode, 0);
    EXPECT_TRUE (b.getOkButton().isEnabled());
    user->refresh (true);
    EXPECT_TRUE (user->findItem ("Kick")->info.desc.isEmpty());
}

// The tags have no text box: while they are edited the keyboard focus belongs to the tag editor,
// not to the results list, which is disabled meanwhile and cannot take it.
TEST_F (ContentBrowserTest, ATagsEditInAnOpenBrowserFocusesTheTagEditorAndEndsOnTheList)
{
    saveItem ("Kick", "61", { "Homemade" });
    auto& b = makeBrowser (true);
    auto& list = b.getResultsList();
    list.toggleItemSelection (listed ("Kick"), true);
    open();
    ASSERT_TRUE (list.hasKeyboardFocus (false));

    auto& info = b.getItemInfo();
    info.tagsHeader.editButton.triggerClick();
    TestSupport::pumpMessages();
    // editMode 1 is the tags edit, and the disabled list cannot hold the focus.
    ASSERT_EQ (info.editMode, 1);
    EXPECT_FALSE (list.isEnabled());
    // hasKeyboardFocus (true) counts the tag editor's children too, since the tags have no text
    // box of their own.
    EXPECT_TRUE (info.tagEditor.hasKeyboardFocus (true));

    info.tagsHeader.cancelButton.triggerClick();
    TestSupport::pumpMessages();
    EXPECT_EQ (info.editMode, 0);
    // Cancelling the edit returns the focus to the list.
    EXPECT_TRUE (list.hasKeyboardFocus (false));
}

namespace
{
/** The names on the results list's cells, in their order. */
juce::String rowsOf (ResultsList& list)
{
    // The texts are joined with ", " so they compare against a joined expected list.
    juce::StringArray rows;
    for (int i = 0; i < list.getNumCells(); ++i)
        rows.add (list.getCell (i)->text);
    return rows.joinIntoString (", ");
}

// Returns true for a list with no cells.
bool everyRowHighlighted (ResultsList& list)
{
    for (int i = 0; i < list.getNumCells(); ++i)
        if (! list.getCell (i)->selected)
            return false;
    return true;
}
} // namespace

// While a section of the item pane is edited, the list shows exactly the items OK will write to,
// all highlighted, and the whole result set again when the edit ends.
TEST_F (ContentBrowserTest, AnEditShowsOnlyTheItemsItWritesToUntilItEnds)
{
    struct Case
    {
        const char* what;
        juce::StringArray selection; // selected in this order, the last current
        juce::String searchText;     // typed after selecting
        int section;                 // 1 tags, 2 author, 3 description
        bool confirm;                // OK, else Cancel
        bool rescanDuringEdit;       // the user folder changes under the edit
        juce::StringArray rowsDuring;
        bool selectedOnly;
    };
    const juce::StringArray all { "Hat", "Kick", "Snare", "Tom" };
    const Case cases[] {
        { "two of four, tags, OK", { "Kick", "Tom" }, {}, 1, true, false, { "Kick", "Tom" }, true },
        { "two of four, author, OK", { "Tom", "Kick" }, {}, 2, true, false, { "Kick", "Tom" }, true },
        { "three of four, description, Cancel", { "Hat", "Snare", "Tom" }, {}, 3, false, false, { "Hat", "Snare", "Tom" }, true },
        { "one hidden by the search, author, Cancel", { "Kick" }, "Sn", 2, false, false, { "Kick" }, true },
        { "two of four, the folder rescanned meanwhile", { "Kick", "Tom" }, {}, 3, false, true, { "Kick", "Tom" }, true },
        // One listed and selected item shows as it is: every result stays.
        { "one listed, tags, Cancel", { "Snare" }, {}, 1, false, false, all, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        for (int i = 0; i < all.size(); ++i)
            saveItem (all[i], juce::String (10 + i));
        auto& b = makeBrowser (true);
        auto& list = b.getResultsList();
        open();
        for (int i = 0; i < c.selection.size(); ++i)
            list.toggleItemSelection (listed (c.selection[i]), i == 0);
        // In the "Sn" case the search comes after Kick is selected and hides it, yet the edit
        // still shows Kick, the item it writes to.
        b.getSearchInput().setText (c.searchText, true);
        TestSupport::pumpMessages();
        const auto rowsBefore = rowsOf (list);

        auto& info = b.getItemInfo();
        auto& header = c.section == 1 ? info.tagsHeader : c.section == 2 ? info.authorHeader : info.descriptionHeader;
        header.editButton.triggerClick();
        TestSupport::pumpMessages();
        ASSERT_EQ (info.editMode, c.section);
        if (c.rescanDuringEdit)
        {
            // A rescan in the middle of the edit must not bring back the full result set.
            user->refresh (true);
            TestSupport::pumpMessages();
        }
        EXPECT_EQ (rowsOf (list), c.rowsDuring.joinIntoString (", "));
        EXPECT_EQ (list.isShowingSelectedOnly(), c.selectedOnly);
        if (c.selectedOnly)
        {
            EXPECT_TRUE (everyRowHighlighted (list));
        }

        // The author case types a name so that its OK has text to write.
        if (c.section == 2)
            info.authorEditor.setText ("Someone", true);
        (c.confirm ? static_cast<juce::Button&> (header.okButton) : header.cancelButton).triggerClick();
        TestSupport::pumpMessages();
        ASSERT_EQ (info.editMode, 0);
        EXPECT_FALSE (list.isShowingSelectedOnly());
        EXPECT_EQ (rowsOf (list), rowsBefore) << "the results again";
        // The cell count equals the item count, so no row from the edit's view is left over.
        EXPECT_EQ (list.getNumCells(), list.getItems().size());

        b.close (true);
        TestSupport::pumpMessages();
        browser.reset();
        plugin.getUserPresetsFolder (0).deleteRecursively();
        plugin.getUserPresetsFolder (0).createDirectory();
        user->refresh (true);
        TestSupport::pumpMessages();
    }
}

// Cancel reselects the item current at opening even when the search, a toggle or the tag filter
// hides it by then: it is applied again and held as the list's current item, and a later search
// that shows it shows it selected.
TEST_F (ContentBrowserTest, CancelReselectsTheItemAtOpeningThatTheSearchHides)
{
    struct Case
    {
        const char* what;
        std::function<void (ContentBrowser&)> hide;
        std::function<void (ContentBrowser&)> show;
    };
    // Snare alone is saved pinned, favourite and tagged "Homemade", so each hide leaves Snare as
    // the only listed item.
    const Case cases[] {
        { "search text", [] (ContentBrowser& b) { b.getSearchInput().setText ("Sn", true); },
          [] (ContentBrowser& b) { b.getSearchInput().setText ({}, true); } },
        { "pinned only", [] (ContentBrowser& b) { b.getPinnedToggle().triggerClick(); },
          [] (ContentBrowser& b) { b.getPinnedToggle().triggerClick(); } },
        { "favourites only", [] (ContentBrowser& b) { b.getFavouriteToggle().triggerClick(); },
          [] (ContentBrowser& b) { b.getFavouriteToggle().triggerClick(); } },
        { "tag filter",
          [] (ContentBrowser& b) {
              auto& filters = b.getFiltersEditor();
              // The selection copies the taxonomy and keeps only "Homemade" in groups that hold
              // it, emptying all other groups.
              auto selection = filters.taxonomy;
              for (auto& group : selection.groups)
                  group.tags = group.tags.contains ("Homemade") ? juce::StringArray ("Homemade") : juce::StringArray();
              filters.setSelection (selection);
          },
          [] (ContentBrowser& b) { b.getFiltersEditor().setActive (false); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        saveItem ("Kick", "61");
        saveItem ("Snare", "5", { "Homemade" });
        saveItem ("Tom", "17");
        ASSERT_TRUE (user->setPinned ("Snare", true));
        ASSERT_TRUE (user->setFavourite ("Snare", true));
        auto& b = makeBrowser (true);
        Calls calls (b);
        auto& list = b.getResultsList();
        // Kick is current before open(), so it becomes the item at opening.
        list.toggleItemSelection (listed ("Kick"), true);
        open();
        list.toggleItemSelection (listed ("Tom"), true);
        // Snare is applied last, so "5" is applied when the hide runs.
        list.toggleItemSelection (listed ("Snare"), true);
        c.hide (b);
        TestSupport::pumpMessages();
        ASSERT_EQ (listedNames(), juce::StringArray ("Snare"));
        ASSERT_EQ (manager().getText (2), "5");

        // Kick is applied again and held as current, though no listed row shows it.
        b.close (false);
        EXPECT_EQ (calls.closes, juce::Array<bool> ({ false }));
        EXPECT_EQ (manager().getText (2), "61") << "the item at opening is applied again";
        ASSERT_NE (list.getCurrentItem(), nullptr);
        EXPECT_EQ (list.getCurrentItem()->name, "Kick");
        EXPECT_TRUE (b.getItemInfo().selection.hasCurrent());
        EXPECT_EQ (b.getItemInfo().selection.current.name, "Kick");

        // Opened again, Kick is the item at opening; once shown it is the selection.
        open();
        EXPECT_EQ (b.getItemAtOpening().name, "Kick");
        c.show (b);
        TestSupport::pumpMessages();
        ASSERT_NE (list.getCurrentItem(), nullptr);
        EXPECT_EQ (list.getCurrentItem()->name, "Kick");
        ASSERT_EQ (list.getSelected().size(), 1);
        EXPECT_EQ (list.getSelected().getFirst()->name, "Kick");
        b.close (true);

        TestSupport::pumpMessages();
        browser.reset();
        plugin.getUserPresetsFolder (0).deleteRecursively();
        plugin.getUserPresetsFolder (0).createDirectory();
        user->refresh (true);
        TestSupport::pumpMessages();
    }
}
