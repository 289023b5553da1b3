// Keys of the browser window through the editor's peer, so focus routing is the real one.

#include "BrowserFixture.h"
#include "support/JuceAssertionLog.h"

using namespace BrowserTests;

namespace
{
// Each test starts with three saved items, the browser open with "Kick" selected and the results
// list holding the keyboard focus; closes records the accepted flag of every onClosed call, in
// order.
class ContentBrowserKeysTest : public BrowserFixture
{
protected:
    void SetUp() override
    {
        // The value saved with each item is what manager().getText (2) reports once that item is
        // applied, so "61", "5" and "17" tell Kick, Snare and Tom apart below.
        saveItem ("Kick", "61");
        saveItem ("Snare", "5");
        saveItem ("Tom", "17");
        makeBrowser (true);
        browser->onClosed = [this] (ContentBrowser*, bool accepted) { closes.add (accepted); };
        // Kick is selected before the browser opens, so Kick's "61" is the value a cancel is
        // expected to bring back in the Escape case.
        browser->getResultsList().toggleItemSelection (listed ("Kick"), true);
        open();
        // A fatal failure here stops SetUp, and the test body then does not run.
        ASSERT_TRUE (browser->getResultsList().hasKeyboardFocus (false));
    }

    juce::Component* focused() const { return juce::Component::getCurrentlyFocusedComponent(); }

    // Each character is sent as its own KeyPress with key code 0 and no modifiers, so typed text
    // goes through the same press path as every other key.
    void type (const juce::String& text)
    {
        for (auto c : text)
            press (juce::KeyPress (0, {}, c));
    }

    const juce::KeyPress escape { juce::KeyPress::escapeKey };
    const juce::KeyPress enter { juce::KeyPress::returnKey };
    const juce::KeyPress tab { juce::KeyPress::tabKey };
    // Shift+Tab, with no character, walks the traverser's order backwards.
    const juce::KeyPress shiftTab { juce::KeyPress::tabKey, juce::ModifierKeys::shiftModifier, 0 };
    juce::Array<bool> closes;
};
} // namespace

TEST_F (ContentBrowserKeysTest, EscapeCancelsAndReturnAcceptsOnlyWhileModal)
{
    struct Case
    {
        bool modal;
        bool escape;
        juce::Array<bool> expectedCloses;
    };
    // Only a modal browser closes: Escape reports accepted false and Return reports accepted true,
    // while in place neither key closes, so closes stays empty.
    const Case cases[] = { { true, true, { false } }, { true, false, { true } }, { false, true, {} }, { false, false, {} } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.modal ? "modal " : "in place ") + (c.escape ? "Escape" : "Return"));
        // The browser is shared by all four cases, and a closing case hides it, so the next case
        // reopens it before setting the mode.
        closes.clearQuick();
        if (! browser->isVisible())
            open();
        browser->setModal (c.modal);
        browser->getResultsList().grabKeyboardFocus();
        // Selecting Snare applies "5", so a cancel must put back Kick's "61" and an accept must
        // keep "5".
        browser->getResultsList().toggleItemSelection (listed ("Snare"), true);
        press (c.escape ? escape : enter);
        EXPECT_EQ (closes, c.expectedCloses);
        // The browser should stay visible exactly when no close was reported.
        EXPECT_EQ (browser->isVisible(), c.expectedCloses.isEmpty());
        if (! c.expectedCloses.isEmpty())
        {
            EXPECT_EQ (manager().getText (2), c.escape ? "61" : "5");
        }
    }
}

TEST_F (ContentBrowserKeysTest, EscapeInTheSearchBoxClearsItAndMovesOnThenASecondEscapeCancels)
{
    auto& search = browser->getSearchInput();
    search.grabKeyboardFocus();
    type ("sn");
    EXPECT_EQ (listedNames(), juce::StringArray ({ "Snare" }));

    // In the search box the first Escape only clears the text, searches again with nothing typed
    // and hands the focus to the list; it closes nothing.
    press (escape);
    EXPECT_TRUE (search.getText().isEmpty());
    EXPECT_EQ (listedNames().size(), 3) << "cleared, searched again";
    EXPECT_TRUE (browser->getResultsList().hasKeyboardFocus (false));
    EXPECT_TRUE (closes.isEmpty());

    // This Escape comes from the list, so it cancels.
    press (escape);
    EXPECT_EQ (closes, juce::Array<bool> ({ false }));
}

TEST_F (ContentBrowserKeysTest, ReturnInTheSearchBoxMovesTheFocusAndInTheListAccepts)
{
    auto& search = browser->getSearchInput();
    search.grabKeyboardFocus();
    type ("tom");
    // Return in the search box keeps the text and only moves the focus to the list; the next
    // Return comes from the list and accepts.
    press (enter);
    EXPECT_TRUE (closes.isEmpty());
    EXPECT_TRUE (browser->getResultsList().hasKeyboardFocus (false));
    EXPECT_EQ (search.getText(), "tom");

    press (enter);
    EXPECT_EQ (closes, juce::Array<bool> ({ true }));
}

TEST_F (ContentBrowserKeysTest, ArrowsMoveTheCurrentItemAndApplyIt)
{
    // Starting from Kick, Down makes Snare current and applies it at once ("5"), a second Down
    // reaches Tom ("17"), and Up goes back to Snare.
    press (juce::KeyPress (juce::KeyPress::downKey));
    ASSERT_NE (browser->getResultsList().getCurrentItem(), nullptr);
    EXPECT_EQ (browser->getResultsList().getCurrentItem()->name, "Snare");
    EXPECT_EQ (manager().getText (2), "5");
    press (juce::KeyPress (juce::KeyPress::downKey));
    EXPECT_EQ (manager().getText (2), "17");
    press (juce::KeyPress (juce::KeyPress::upKey));
    EXPECT_EQ (manager().getText (2), "5");
}

TEST_F (ContentBrowserKeysTest, TabOrderFollowsTheBrowsersTraverserAlsoWhileATextIsEdited)
{
    auto& list = browser->getResultsList();
    auto& search = browser->getSearchInput();
    // Only the list and the search box take part: the list is the default and follows the browser,
    // nothing comes after the list going forward, and going backwards each leads to the other.
    auto traverser = browser->createKeyboardFocusTraverser();
    EXPECT_EQ (traverser->getDefaultComponent (browser.get()), &list);
    EXPECT_EQ (traverser->getNextComponent (browser.get()), &list);
    EXPECT_EQ (traverser->getNextComponent (&list), nullptr);
    EXPECT_EQ (traverser->getPreviousComponent (&list), &search);
    EXPECT_EQ (traverser->getPreviousComponent (&search), &list);

    press (shiftTab);
    EXPECT_TRUE (search.hasKeyboardFocus (false));
    press (shiftTab);
    EXPECT_TRUE (list.hasKeyboardFocus (false));

    // The author editor keeps the focus while it is edited, whichever way Tab goes.
    auto& info = browser->getItemInfo();
    // The click is handled during the pump; editMode 2 is the state the author edit button leads
    // to.
    info.authorHeader.editButton.triggerClick();
    TestSupport::pumpMessages();
    ASSERT_EQ (info.editMode, 2);
    EXPECT_TRUE (info.authorEditor.hasKeyboardFocus (false));
    EXPECT_EQ (traverser->getDefaultComponent (browser.get()), &info.authorEditor);
    // During the edit the traverser names the author editor as its default, and neither Tab nor
    // Shift+Tab takes the focus away from it.
    for (const auto& key : { tab, shiftTab, tab })
    {
        press (key);
        EXPECT_TRUE (info.authorEditor.hasKeyboardFocus (false));
    }
    EXPECT_FALSE (list.isEnabled()) << "the rest of the window waits for the edit";
    // Cancel ends the edit (editMode 0), enables the list again and gives it back the focus.
    info.authorHeader.cancelButton.triggerClick();
    TestSupport::pumpMessages();
    EXPECT_EQ (info.editMode, 0);
    EXPECT_TRUE (list.isEnabled());
    EXPECT_TRUE (list.hasKeyboardFocus (false));
}

TEST_F (ContentBrowserKeysTest, AnEditBegunOrEndedAfterTheEditorClosedTakesNoFocus)
{
    // Taking the focus off the screen is refused by JUCE without a trace in a release build; only
    // a build with assertions (the sanitizer pass) tells.
    if (! TestSupport::JuceAssertionLog::assertionsAreLogged())
        GTEST_SKIP() << "JUCE's assertions are compiled out of this build";

    auto& info = browser->getItemInfo();
    auto& list = browser->getResultsList();
    // Every closing is run with every click, four runs over one browser, so each run has to
    // restore the editor and the list's focus at its end.
    struct Closing
    {
        const char* name;
        std::function<void (juce::Component&)> close;
    };
    // A host's editor window closes either way: its peer goes, or the editor is hidden. The
    // browser stays visible inside it.
    const Closing closings[] = { { "taken off the desktop", [] (juce::Component& e) { e.removeFromDesktop(); } },
                                 { "hidden", [] (juce::Component& e) { e.setVisible (false); } } };
    // editingBefore starts an author edit first so that Cancel has one to end; editModeAfter is
    // the state the late click must still produce, and focusTarget is the component that must not
    // take the focus.
    struct Click
    {
        const char* name;
        bool editingBefore;
        juce::Button& button;
        int editModeAfter;
        juce::Component& focusTarget;
    };
    // The click is posted before the editor closes and handled after.
    const Click clicks[] = { { "edit begun", false, info.authorHeader.editButton, 2, info.authorEditor },
                             { "edit called off", true, info.authorHeader.cancelButton, 0, list } };

    for (const auto& closing : closings)
        for (const auto& click : clicks)
        {
            SCOPED_TRACE (juce::String (click.name) + ", editor " + closing.name);
            if (click.editingBefore)
            {
                info.authorHeader.editButton.triggerClick();
                TestSupport::pumpMessages();
                ASSERT_EQ (info.editMode, 2);
            }
            click.button.triggerClick();
            closing.close (editor);
            ASSERT_TRUE (browser->isVisible());
            juce::StringArray failures;
            {
                // The log exists only for this pump, so the failures it reports are those raised
                // while the late click is handled.
                const TestSupport::JuceAssertionLog log;
                TestSupport::pumpMessages();
                failures = log.failures();
            }
            EXPECT_EQ (info.editMode, click.editModeAfter);
            EXPECT_TRUE (failures.isEmpty()) << "assertions " << failures.joinIntoString (", ");
            // The edit state changes, but the focus does not go to a component whose window is
            // gone or hidden.
            EXPECT_FALSE (click.focusTarget.hasKeyboardFocus (false));

            // Back on screen as opened, the list with the keys.
            if (info.editMode != 0)
                info.authorHeader.cancelButton.onClick();
            // Only the desktop case removed the peer, so only then is it added back before the
            // editor is shown.
            if (! editor.isOnDesktop())
                editor.addToDesktop (0);
            editor.setVisible (true);
            TestSupport::pumpMessages();
            // The focus is taken only after the pump, once the editor is showing again; the ASSERT
            // stops the loop if the next run could not start from the list.
            list.grabKeyboardFocus();
            TestSupport::pumpMessages();
            ASSERT_TRUE (list.hasKeyboardFocus (false));
        }
}
