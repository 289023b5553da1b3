/*
 * Tests for the alert windows shown inside a plugin editor: plain OK/Cancel alerts, the
 * counting-down alert, the progress window that runs a job on its own thread, and the name prompt.
 * Each fixture test builds a Tamborel plugin, a BasePluginEditor for it and a Caller child
 * component that opens alerts and records each result kind reported to alertClosed. Tests that
 * need real keyboard focus or painting first put the editor on the desktop and pump messages,
 * because alerts take focus on a later message. Countdowns and progress are driven by calling
 * tick() directly, so the tests do not depend on timer timing.
 */
#include <gtest/gtest.h>

#include "GuiTestHelpers.h"
#include "engine/Tamborel.h"
#include "gui/AlertWindow.h"
#include "gui/BasePluginEditor.h"
#include "gui/InputTextWindow.h"
#include "gui/ProgressAlert.h"
#include "gui/ScaledGUI.h"
#include "support/JuceAssertionLog.h"
#include "support/MessagePump.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace
{
/** A caller inside the editor: owns the alert it opens and records every result. */
struct Caller : juce::Component, Orvo::AlertWindow::Caller
{
    // Records the result before running onClosed, so a callback that deletes the alert runs only
    // after the entry is stored; the alert pointer is only stored here, never dereferenced.
    void alertClosed (Orvo::AlertWindow* alert, int result) override
    {
        results.push_back (result);
        lastAlert = alert;
        if (onClosed)
            onClosed();
    }
    // One entry per close, in order; tests compare the whole vector, so a second close shows up as
    // an extra entry.
    std::vector<int> results;
    Orvo::AlertWindow* lastAlert = nullptr;
    // Empty by default, and then the check in alertClosed skips it.
    std::function<void()> onClosed;
};

// Member order matters: plugin is declared before editor, which takes it in its initialiser, and
// caller is added to editor in the constructor.
struct AlertTest : ::testing::Test
{
    AlertTest()
    {
        // An 800 x 600 editor puts a centred alert's centre at (400, 300), which the scale test
        // checks.
        editor.setBounds (0, 0, 800, 600);
        caller.setBounds (10, 10, 20, 20);
        editor.addAndMakeVisible (caller);
    }
    ~AlertTest() override
    {
        // The scale is a process-wide setting; resetting it keeps a test that sets 2.0 from
        // changing the layout of later tests.
        ScaledGUI::getInstance().scale = 1.0f;
        if (editor.isOnDesktop())
            editor.removeFromDesktop();
    }
    void putOnDesktop()
    {
        // Only tests that need real keyboard focus or snapshots call this; the pump lets the peer
        // appear and pending focus updates run before any assertion.
        editor.addToDesktop (0);
        editor.setVisible (true);
        TestSupport::pumpMessages (20);
    }

    Tamborel plugin;
    // Built from plugin, so plugin must be constructed first, as its earlier declaration ensures.
    BasePluginEditor editor { plugin };
    Caller caller;
};

// Collects the button texts in index order, which is the order the tests expect, e.g. {"Cancel",
// "OK"} for showOkCancel.
std::vector<juce::String> captions (const Orvo::AlertWindow& alert)
{
    std::vector<juce::String> texts;
    for (int i = 0; i < alert.getNumButtons(); ++i)
        texts.push_back (alert.getButton (i)->getButtonText());
    return texts;
}
} // namespace

TEST (AlertWindowCaptions, KindsHaveTheirCaptions)
{
    // Kinds 14 and -1 are outside the captioned kinds and give an empty string; the streamed kind
    // labels any failing row.
    const std::pair<int, const char*> cases[] = { { 0, "Cancel" }, { 3, "OK" }, { 5, "SaveAs" }, { 9, "No To All" },
                                                  { 13, "Rename" }, { 14, "" }, { -1, "" } };
    for (const auto& [kind, caption] : cases)
        EXPECT_EQ (Orvo::AlertWindow::getButtonKindText (kind), juce::String (caption)) << kind;
}

// Checks layout and focus: Cancel left of OK with a 10 px gap, OK flush with the content area's
// bottom-right corner at height 25, then Escape answering kind 0 and taking the alert out of the
// editor.
TEST_F (AlertTest, OkCancelSitsAtTheBottomRightWithOkFocused)
{
    putOnDesktop();
    auto alert = Orvo::AlertWindow::showOkCancel (caller, "Delete", "Delete the preset?");
    EXPECT_EQ (captions (*alert), (std::vector<juce::String> { "Cancel", "OK" }));
    EXPECT_TRUE (editor.contains (alert.get()));
    auto* cancel = alert->getButton (0);
    auto* ok = alert->getButton (1);
    EXPECT_LT (cancel->getRight(), ok->getX()) << "Cancel left of OK";
    EXPECT_EQ (ok->getX() - cancel->getRight(), 10);
    EXPECT_EQ (ok->getRight(), alert->getContentArea().getRight());
    EXPECT_EQ (ok->getBottom(), alert->getContentArea().getBottom());
    EXPECT_EQ (ok->getHeight(), 25);
    EXPECT_EQ (ok->findColour (juce::TextButton::buttonColourId), juce::SharedResourcePointer<GlobalGuiTheme>()->colours[6]);
    // Focus is not checked before this pump because the alert takes it on a later message.
    TestSupport::pumpMessages (20);
    EXPECT_TRUE (ok->hasKeyboardFocus (false));

    // Escape, the close button and OK.
    EXPECT_TRUE (alert->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    // Escape reports 0, the kind of the Cancel button, not a button index.
    EXPECT_EQ (caller.results, (std::vector<int> { 0 }));
    EXPECT_FALSE (editor.contains (alert.get()));
}

TEST_F (AlertTest, EscapeAndCloseAnswerTheEscapeButtonsKind)
{
    // okOnly chooses showOk or showOkCancel, viaCloseButton chooses the close button or Escape,
    // expected is the kind reported: with OK and Cancel the close button reports 0; with OK alone
    // both routes report 3.
    struct Case
    {
        bool okOnly;
        bool viaCloseButton;
        int expected;
    };
    const Case cases[] = { { false, true, 0 }, { true, false, 3 }, { true, true, 3 } };
    for (const auto& c : cases)
    {
        // Cleared for each case, so each expectation sees only this case's close.
        caller.results.clear();
        auto alert = c.okOnly ? Orvo::AlertWindow::showOk (caller, "Note", "Saved.")
                              : Orvo::AlertWindow::showOkCancel (caller, "Note", "Saved?");
        if (c.viaCloseButton)
            alert->buttonClicked (&alert->getCloseButton());
        else
            alert->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
        EXPECT_EQ (caller.results, (std::vector<int> { c.expected })) << c.okOnly << c.viaCloseButton;
        // Closing detaches the alert from the editor even though the unique_ptr keeps the object
        // alive until the end of the iteration.
        EXPECT_EQ (editor.getNumWindows(), 0);
    }
    caller.results.clear();
    auto alert = Orvo::AlertWindow::showOkCancel (caller, "Note", "Saved?");
    // Button index 1 is OK, so the reported kind is 3.
    alert->buttonClicked (alert->getButton (1));
    EXPECT_EQ (caller.results, (std::vector<int> { 3 }));

    caller.results.clear();
    // With no buttons there is no escape button: Escape is not consumed and returns false, yet the
    // close button still reports 0.
    Orvo::AlertWindow bare (&caller, "Bare", "No buttons");
    bare.show (caller);
    EXPECT_FALSE (bare.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey))) << "Escape without escape button";
    bare.buttonClicked (&bare.getCloseButton());
    EXPECT_EQ (caller.results, (std::vector<int> { 0 }));
}

TEST_F (AlertTest, TheMessageWrapsAtThreeHundredAndTheWiderPartSetsTheWidth)
{
    auto longAlert = Orvo::AlertWindow::showOk (caller, "Long",
        "A message long enough to need several lines when it is wrapped at three hundred pixels, "
        "which is the width alerts lay their text out for.");
    EXPECT_LE (longAlert->getMessage().getWidth(), 300);
    // A long message is wrapped to at most 300 px and the alert ends up 26 px wider than that.
    EXPECT_EQ (longAlert->getWidth(), 300 + 26);
    EXPECT_GT (longAlert->getMessage().getHeight(), 40) << "several lines";

    Orvo::AlertWindow buttonsWide (&caller, "Wide", "Hm");
    for (int kind : { 9, 10, 11, 12 })
        buttonsWide.addButton (kind, false, false);
    buttonsWide.show (caller);
    // Starting at -10 counts one gap fewer than buttons: for four buttons of widths w1..w4 the sum
    // ends at w1 + w2 + w3 + w4 + 30.
    int buttonsWidth = -10;
    for (int i = 0; i < buttonsWide.getNumButtons(); ++i)
        buttonsWidth += buttonsWide.getButton (i)->getWidth() + 10;
    // The four-button row is wider than the short message "Hm", so the row sets the content width.
    EXPECT_EQ (buttonsWide.getContentArea().getWidth(), buttonsWidth) << "buttons wider than the message set it";
    // The row's leading empty column keeps its gap of 10, so the row starts 10 px in.
    EXPECT_EQ (buttonsWide.getButton (0)->getX(), buttonsWide.getContentArea().getX() + 10);
    // Span from the first button's left edge to the last one's right edge equals the widths plus
    // three 10 px gaps.
    EXPECT_EQ (buttonsWide.getButton (3)->getRight() - buttonsWide.getButton (0)->getX(), buttonsWidth);
}

TEST_F (AlertTest, TabCyclesThroughTheButtonsOnly)
{
    Orvo::AlertWindow alert (&caller, "Three", "Choose");
    auto* a = alert.addButton (0, true, false);
    auto* b = alert.addButton (1, false, false);
    auto* c = alert.addButton (2, false, true);
    // Traversal wraps in both directions over the buttons alone; from the message label it goes to
    // the first button, and there is no default component.
    const auto traverser = alert.createKeyboardFocusTraverser();
    ASSERT_NE (traverser, nullptr);
    EXPECT_EQ (traverser->getNextComponent (a), b);
    EXPECT_EQ (traverser->getNextComponent (c), a) << "from the last to the first";
    EXPECT_EQ (traverser->getNextComponent (&alert.getMessage()), a);
    EXPECT_EQ (traverser->getPreviousComponent (a), c) << "from the first to the last";
    EXPECT_EQ (traverser->getPreviousComponent (c), b);
    EXPECT_EQ (traverser->getDefaultComponent (&alert), nullptr);

    Orvo::AlertWindow none (&caller, "None", "No buttons");
    // With no buttons the traverser has nothing to move to and answers nullptr.
    EXPECT_EQ (none.createKeyboardFocusTraverser()->getNextComponent (&none), nullptr);
}

TEST_F (AlertTest, TabMovesTheRealFocus)
{
    putOnDesktop();
    auto alert = Orvo::AlertWindow::showOkCancel (caller, "Focus", "Tab");
    TestSupport::pumpMessages (20);
    auto* ok = alert->getButton (1);
    ASSERT_TRUE (ok->hasKeyboardFocus (false));
    // From OK, the last button, moving forward wraps to Cancel; moving back from Cancel returns to
    // OK.
    ok->moveKeyboardFocusToSibling (true);
    EXPECT_TRUE (alert->getButton (0)->hasKeyboardFocus (false));
    alert->getButton (0)->moveKeyboardFocusToSibling (false);
    EXPECT_TRUE (ok->hasKeyboardFocus (false));
}

TEST_F (AlertTest, TheFocusedDefaultButtonLooksAsWithoutTheKeys)
{
    // The accent colours tell the default button; the keys add no line of their own to a text
    // button, the same in every window of the product.
    putOnDesktop();
    auto alert = Orvo::AlertWindow::showOkCancel (caller, "Focus", "Drawn");
    TestSupport::pumpMessages (20);
    auto* ok = alert->getButton (1);
    ASSERT_TRUE (ok->hasKeyboardFocus (false));
    // Both snapshots use scale 1.0 so their sizes match, which the bounds assertion checks before
    // the pixel comparison.
    const auto focused = ok->createComponentSnapshot (ok->getLocalBounds(), true, 1.0f);
    ok->moveKeyboardFocusToSibling (true);
    ASSERT_FALSE (ok->hasKeyboardFocus (false));
    const auto unfocused = ok->createComponentSnapshot (ok->getLocalBounds(), true, 1.0f);

    ASSERT_EQ (focused.getBounds(), unfocused.getBounds());
    // Counts every pixel that differs between the focused and unfocused OK; any difference fails
    // the test.
    int differing = 0;
    for (int y = 0; y < focused.getHeight(); ++y)
        for (int x = 0; x < focused.getWidth(); ++x)
            if (focused.getPixelAt (x, y) != unfocused.getPixelAt (x, y))
                ++differing;
    EXPECT_EQ (differing, 0) << "pixels of OK that change with the keys";
}

TEST_F (AlertTest, TimeLimitedAlertCountsDownAndAnswersCancel)
{
    // Starts at 15 seconds; after 13 ticks 15 - 13 = 2 remain, the 14th tick gives the singular "1
    // second", and the 15th reports 0 and closes.
    auto alert = std::make_unique<Orvo::TimeLimitedAlert> (caller, "GUI", "The previous size will be restored in");
    EXPECT_EQ (alert->getMessage().getText(), "The previous size will be restored in 15 seconds.");
    for (int i = 0; i < 13; ++i)
        alert->tick();
    EXPECT_EQ (alert->getMessage().getText(), "The previous size will be restored in 2 seconds.");
    alert->tick();
    EXPECT_EQ (alert->getMessage().getText(), "The previous size will be restored in 1 second.");
    EXPECT_TRUE (caller.results.empty());
    alert->tick();
    EXPECT_EQ (caller.results, (std::vector<int> { 0 }));
    EXPECT_FALSE (editor.contains (alert.get()));
}

TEST_F (AlertTest, OkBeforeTheTimeOutEndsTheCountdown)
{
    auto alert = std::make_unique<Orvo::TimeLimitedAlert> (caller, "GUI", "Restored in");
    for (int i = 0; i < 5; ++i)
        alert->tick();
    // OK before the timeout reports 3; after 5 ticks the countdown stays at 15 - 5 = 10.
    alert->buttonClicked (alert->getButton (1));
    EXPECT_EQ (caller.results, (std::vector<int> { 3 }));
    // Pumping longer than one tick period shows that no later Cancel result arrives.
    TestSupport::pumpMessages (1200); // a real second: the timer has been stopped
    EXPECT_EQ (caller.results, (std::vector<int> { 3 }));
    EXPECT_EQ (alert->getSecondsLeft(), 10);
}

TEST_F (AlertTest, AtScaleTwoTheAlertStaysCentred)
{
    // At scale 2 the bounds in the parent are twice the unscaled width, and the centre stays
    // within 2 px of (400, 300) to allow for rounding.
    ScaledGUI::getInstance().scale = 2.0f;
    auto alert = Orvo::AlertWindow::showOk (caller, "Scaled", "Twice as large");
    const auto shown = alert->getBoundsInParent();
    EXPECT_EQ (shown.getWidth(), alert->getWidth() * 2);
    EXPECT_NEAR (shown.getCentreX(), 400, 2);
    EXPECT_NEAR (shown.getCentreY(), 300, 2);
}

TEST_F (AlertTest, DeletingTheAlertInTheCallbackIsSafe)
{
    std::unique_ptr<Orvo::AlertWindow> alert;
    // Resets the owning pointer inside alertClosed, so the alert is destroyed while its own Escape
    // handling is still on the stack.
    caller.onClosed = [&] { alert.reset(); };
    alert = Orvo::AlertWindow::showOkCancel (caller, "Gone", "Deleted when closed");
    alert->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (alert, nullptr);
    EXPECT_EQ (editor.getNumWindows(), 0);
}

//==============================================================================
TEST_F (AlertTest, ProgressShowsHalfThenFullAndCompletesBeforeTheResult)
{
    // Holds the job on its thread until the test releases it, so the half-way value can be seen
    // before completion.
    std::atomic<bool> release { false };
    std::vector<juce::String> events;
    caller.onClosed = [&] { events.push_back ("closed"); };
    // Arguments are the job, which writes its progress into the atomic, the completion callback,
    // the caller, the title and the message.
    Orvo::ProgressAlert progress (
        [&] (std::atomic<float>& value)
        {
            value = 0.5f;
            while (! release)
                juce::Thread::sleep (1);
        },
        [&] { events.push_back ("completion"); }, caller, "Import", "Importing");
    // A progress window has no close button and no buttons; its 200 px content area is filled by
    // the bar.
    EXPECT_FALSE (progress.getCloseButton().isVisible());
    EXPECT_EQ (progress.getNumButtons(), 0);
    EXPECT_EQ (progress.getContentArea().getWidth(), 200);
    EXPECT_EQ (progress.getProgressBar().getBounds(), progress.getContentArea());
    EXPECT_EQ (progress.getOperation().getThreadName(), "Progress Window Operation Thread");

    // Waits until the worker has stored 0.5, so the following tick is guaranteed to read it.
    while (progress.getOperation().progress.load() < 0.5f)
        juce::Thread::sleep (1);
    // tick copies the job's progress into the bar; while the job still runs nothing completes.
    progress.tick();
    EXPECT_FLOAT_EQ (progress.getProgressBar().value, 0.5f);
    EXPECT_TRUE (events.empty());

    release = true;
    progress.getOperation().waitForThreadToExit (2000);
    // Once the thread has ended, one tick fills the bar to 1, runs the completion before
    // alertClosed (events "completion" then "closed") and reports 3.
    progress.tick();
    EXPECT_FLOAT_EQ (progress.getProgressBar().value, 1.0f);
    EXPECT_EQ (events, (std::vector<juce::String> { "completion", "closed" }));
    EXPECT_EQ (caller.results, (std::vector<int> { 3 }));
    // 120 ms spans more than two 50 ms timer periods, so a second result would show here.
    TestSupport::pumpMessages (120); // the 50 ms timer has stopped
    EXPECT_EQ (caller.results.size(), 1u);
}

TEST (ProgressAlertValues, ProgressIsClampedToTheBar)
{
    // Above 1 and +infinity clamp to 1, below 0 and -infinity to 0, NaN to 0; 0.25 passes through
    // unchanged.
    const std::pair<float, float> cases[] = { { 1.7f, 1.0f }, { -0.2f, 0.0f }, { std::nanf (""), 0.0f },
                                              { std::numeric_limits<float>::infinity(), 1.0f },
                                              { -std::numeric_limits<float>::infinity(), 0.0f }, { 0.25f, 0.25f } };
    for (const auto& [progress, value] : cases)
        EXPECT_FLOAT_EQ (Orvo::ProgressAlert::clampProgress (progress), value) << progress;
}

TEST_F (AlertTest, AnEmptyJobCompletesOnTheFirstTick)
{
    // An empty job and an empty completion still end the thread, and the first tick afterwards
    // reports 3.
    Orvo::ProgressAlert progress ({}, {}, caller, "Nothing", "");
    progress.getOperation().waitForThreadToExit (2000);
    progress.tick();
    EXPECT_EQ (caller.results, (std::vector<int> { 3 }));
}

TEST_F (AlertTest, DeletingAProgressWindowWhoseJobWaitsForTheMessageLockEnds)
{
    std::atomic<int> loops { 0 };
    auto progress = std::make_unique<Orvo::ProgressAlert> (
        [&] (std::atomic<float>&)
        {
            for (;;)
            {
                // Passing the job's thread lets the lock attempt give up once that thread is asked
                // to exit; the lock is scoped to one turn, so the message loop can run between
                // turns.
                const juce::MessageManagerLock lock (juce::Thread::getCurrentThread());
                if (! lock.lockWasGained())
                    return;
                ++loops;
            }
        },
        nullptr, caller, "Job", "Waiting for the lock");
    // The job takes the lock while the loop turns.
    TestSupport::pumpMessagesUntil ([&] { return loops.load() > 0; });
    EXPECT_GT (loops.load(), 0);
    const auto started = juce::Time::getMillisecondCounter();
    progress.reset(); // on the message thread, while the job wants the lock
    // Destroying the window while the job waits for the lock has to stop the job within 2 s
    // instead of deadlocking the message thread.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 2000u);
}

//==============================================================================
namespace
{
// The prompt starts at "Kick", knows the names Kick and Snare, and is shown on the caller at once;
// the filter is optional.
std::unique_ptr<Orvo::InputTextWindow> makePrompt (Caller& caller, std::unique_ptr<CharactersInputFilter> filter = nullptr)
{
    auto prompt = std::make_unique<Orvo::InputTextWindow> (caller, "Save", "Name:", "Kick", juce::StringArray { "Kick", "Snare" },
                                                           "This name exists.", std::move (filter));
    prompt->show (caller);
    return prompt;
}

void retype (Orvo::InputTextWindow& prompt, const juce::String& text)
{
    auto& field = prompt.getTextField();
    // Selecting all before inserting replaces the whole text the way typing would, passing through
    // any input filter.
    field.selectAll();
    field.insertTextAtCaret (text);
    TestSupport::pumpMessages (20); // the field reports its change asynchronously
}
} // namespace

TEST_F (AlertTest, PromptAcceptsItsInitialNameAndNewOnesTrimmed)
{
    auto prompt = makePrompt (caller);
    auto* ok = prompt->getButton (1);
    struct Case
    {
        const char* typed;
        bool valid;
        const char* error;
    };
    // "kick" is accepted as the prompt's own initial name, while "snare" is refused against
    // "Snare", so the comparison ignores case; " Hat " is valid once trimmed.
    const Case cases[] = {
        { "Kick", true, nullptr }, { "kick", true, nullptr }, { "snare", false, "This name exists." },
        { " Hat ", true, nullptr }, { "Hat", true, nullptr },
    };
    for (const auto& c : cases)
    {
        retype (*prompt, c.typed);
        EXPECT_EQ (prompt->isValid(), c.valid) << c.typed;
        EXPECT_EQ (ok->isEnabled(), c.valid) << c.typed;
        EXPECT_EQ (prompt->getErrorLine().isVisible(), ! c.valid) << c.typed;
        if (c.error != nullptr)
        {
            EXPECT_EQ (prompt->getErrorLine().getText(), juce::String (c.error));
        }
    }
    retype (*prompt, " Hat ");
    // The leading blank is dropped from the field at once, the trailing one only from getText.
    EXPECT_EQ (prompt->getTextField().getText(), "Hat ") << "leading blanks go at once";
    EXPECT_EQ (prompt->getText(), "Hat");
}

TEST_F (AlertTest, ALoneBlankLeavesTheFieldEmpty)
{
    auto prompt = makePrompt (caller);
    // A lone blank is dropped, leaving an empty name that disables OK and shows an error line with
    // no text.
    retype (*prompt, " ");
    EXPECT_EQ (prompt->getTextField().getText(), "");
    EXPECT_FALSE (prompt->getButton (1)->isEnabled());
    EXPECT_TRUE (prompt->getErrorLine().isVisible());
    EXPECT_EQ (prompt->getErrorLine().getText(), "");
}

TEST_F (AlertTest, ForbiddenCharactersAreRemovedAndListed)
{
    auto prompt = makePrompt (caller, std::make_unique<FileNameInputFilter>());
    // The note lists every character the file-name filter refuses; "Tom/Low:1" loses its / and :
    // to give "TomLow1".
    EXPECT_EQ (prompt->getRejectedNote(), "Characters not allowed: \\ / : * ? \" < > |");
    retype (*prompt, "Tom/Low:1");
    EXPECT_EQ (prompt->getTextField().getText(), "TomLow1");
    EXPECT_TRUE (prompt->getErrorLine().isVisible());
    EXPECT_EQ (prompt->getErrorLine().getText(), prompt->getRejectedNote());

    // A refused character typed alone changes no text; the note shows all the same.
    prompt->getTextField().moveCaretToEnd();
    // Hidden first, so seeing it visible again proves the refused "?" shows the note even though
    // the text is unchanged.
    prompt->getErrorLine().setVisible (false);
    prompt->getTextField().insertTextAtCaret ("?");
    TestSupport::pumpMessages (30);
    EXPECT_EQ (prompt->getTextField().getText(), "TomLow1");
    EXPECT_TRUE (prompt->getErrorLine().isVisible());
    EXPECT_EQ (prompt->getErrorLine().getText(), prompt->getRejectedNote());
}

TEST_F (AlertTest, ReturnOnARefusedNameDoesNothingAndEscapeAnswersCancel)
{
    auto prompt = makePrompt (caller);
    retype (*prompt, "Snare");
    // Return on a refused name reports nothing and the prompt stays; Escape then reports 0.
    prompt->textEditorReturnKeyPressed (prompt->getTextField());
    EXPECT_TRUE (caller.results.empty());
    EXPECT_TRUE (editor.contains (prompt.get()));
    prompt->textEditorEscapeKeyPressed (prompt->getTextField());
    EXPECT_EQ (caller.results, (std::vector<int> { 0 }));

    caller.results.clear();
    auto second = makePrompt (caller);
    retype (*second, "Clap");
    // A valid new name on Return reports 3, and getText gives the name as typed.
    second->textEditorReturnKeyPressed (second->getTextField());
    EXPECT_EQ (caller.results, (std::vector<int> { 3 }));
    EXPECT_EQ (second->getText(), "Clap");
}

TEST_F (AlertTest, PromptLaysItsFieldUnderThePrompt)
{
    putOnDesktop();
    auto prompt = makePrompt (caller);
    const auto& field = prompt->getTextField();
    // The field sits 10 px under the message, 25 px high, with the error line right below it; the
    // content is the message height plus 86.
    EXPECT_EQ (field.getY(), prompt->getMessage().getBottom() + 10);
    EXPECT_EQ (field.getHeight(), 25);
    EXPECT_EQ (prompt->getErrorLine().getY(), field.getBottom());
    EXPECT_EQ (prompt->getContentArea().getHeight(), prompt->getMessage().getHeight() + 86);
    TestSupport::pumpMessages (20);
    EXPECT_TRUE (field.hasKeyboardFocus (false)) << "the field, not OK, takes the focus";
}

TEST_F (AlertTest, AWindowWhoseEditorClosedBeforeItsFocusUpdateTakesNoFocus)
{
    // Taking the focus off the screen is refused by JUCE without a trace in a release build; only
    // a build with assertions tells.
    if (! TestSupport::JuceAssertionLog::assertionsAreLogged())
        GTEST_SKIP() << "JUCE's assertions are compiled out of this build";

    // open creates and shows a window; focusTarget is the component expected to take focus: OK,
    // the alert itself when it has no buttons, or the prompt's text field.
    struct Window
    {
        const char* name;
        std::function<std::unique_ptr<Orvo::AlertWindow> (Caller&)> open;
        std::function<juce::Component& (Orvo::AlertWindow&)> focusTarget;
    };
    const Window windows[] = {
        { "OK/Cancel alert", [] (Caller& c) { return Orvo::AlertWindow::showOkCancel (c, "Delete", "Delete?"); },
          [] (Orvo::AlertWindow& a) -> juce::Component& { return *a.getButton (1); } },
        { "alert without buttons",
          [] (Caller& c)
          {
              auto alert = std::make_unique<Orvo::AlertWindow> (&c, "Note", "No buttons");
              alert->show (c);
              return alert;
          },
          [] (Orvo::AlertWindow& a) -> juce::Component& { return a; } },
        { "name prompt", [] (Caller& c) -> std::unique_ptr<Orvo::AlertWindow> { return makePrompt (c); },
          [] (Orvo::AlertWindow& a) -> juce::Component& { return static_cast<Orvo::InputTextWindow&> (a).getTextField(); } },
    };
    struct Closing
    {
        const char* name;
        std::function<void (juce::Component&)> close;
    };
    // A host's editor window closes either way: its peer goes, or the editor is hidden.
    const Closing closings[] = { { "taken off the desktop", [] (juce::Component& e) { e.removeFromDesktop(); } },
                                 { "hidden", [] (juce::Component& e) { e.setVisible (false); } } };

    for (const auto& window : windows)
    {
        for (const auto& closing : closings)
        {
            putOnDesktop();
            auto alert = window.open (caller);
            // Nothing is pumped between opening and closing, so the alert's pending focus update
            // runs with the editor off screen.
            closing.close (editor); // before the alert's focus update has run
            juce::StringArray failures;
            {
                // The log covers only this pump, so assertions from opening the window are not
                // counted.
                const TestSupport::JuceAssertionLog log;
                TestSupport::pumpMessages (20);
                failures = log.failures();
            }
            EXPECT_TRUE (failures.isEmpty()) << window.name << ", editor " << closing.name
                                             << ": assertions " << failures.joinIntoString (", ");
            EXPECT_FALSE (window.focusTarget (*alert).hasKeyboardFocus (false)) << window.name << ", " << closing.name;
            alert.reset();
            // Restores the editor to off-desktop and visible, so the next putOnDesktop starts from
            // the same state.
            if (editor.isOnDesktop())
                editor.removeFromDesktop();
            editor.setVisible (true);
        }
    }

    // Left on the screen, the same windows still take the focus.
    for (const auto& window : windows)
    {
        putOnDesktop();
        auto alert = window.open (caller);
        // Control case: with the editor left on screen, each window's focus target does take the
        // focus.
        TestSupport::pumpMessages (20);
        EXPECT_TRUE (window.focusTarget (*alert).hasKeyboardFocus (false)) << window.name;
        alert.reset();
        editor.removeFromDesktop();
    }
}
