/*
 * Tests the editor's stack of front windows. The editor is itself a FrontWindow that shows
 * components as transient, plain, modal or modalAlert children. Every close is reported to the
 * opener's frontWindowClosed with a cause: the clicked component when an outside click closes a
 * transient, or null when replacement, hiding, deletion, removal or the close button closes it.
 * The tests also check the cover shown behind modal windows, placement centred on a target and
 * clamped into the editor, scaled windows that keep their own size, and how WindowComponent lays
 * itself out around its content. Each test gets an 800 by 600 editor at (50, 50) with the opener
 * at (100, 100) inside it; only tests that click put the editor on the desktop.
 */
#include <gtest/gtest.h>

#include "GuiTestHelpers.h"
#include "engine/Tamborel.h"
#include "gui/BasePluginEditor.h"
#include "gui/ScaledGUI.h"
#include "gui/WindowComponent.h"
#include "support/MessagePump.h"

#include <memory>
#include <vector>

namespace
{
/** A component inside the editor that opens windows and records how they closed. */
struct Opener : juce::Component, FrontWindow::Callback
{
    // One record per closed window, with the clicked component as its cause, or null when no click
    // closed it.
    struct Closed
    {
        juce::Component* window;
        juce::Component* cause;
    };
    void frontWindowClosed (juce::Component* window, juce::Component* cause) override
    {
        closed.push_back ({ window, cause });
        // Lets a test act inside the callback itself, for example by deleting the window it is
        // told about.
        if (onClosed)
            onClosed (window);
    }
    std::vector<Closed> closed;
    std::function<void (juce::Component*)> onClosed;
};

// The caller keeps ownership of the window; the stack only shows it, and the tests delete their
// windows themselves.
std::unique_ptr<juce::Component> makeWindow (int width, int height)
{
    auto window = std::make_unique<juce::Component>();
    window->setSize (width, height);
    return window;
}

struct FrontWindowTest : ::testing::Test
{
    FrontWindowTest()
    {
        editor = std::make_unique<BasePluginEditor> (plugin);
        editor->setBounds (50, 50, 800, 600);
        editor->setVisible (true);
        opener.setBounds (100, 100, 50, 30);
        editor->addAndMakeVisible (opener);
    }
    // ScaledGUI is one shared instance that the placement cases change, so its scale is reset here
    // for the tests that follow.
    ~FrontWindowTest() override
    {
        if (editor != nullptr && editor->isOnDesktop())
            editor->removeFromDesktop();
        ScaledGUI::getInstance().scale = 1.0f;
    }
    void putOnDesktop()
    {
        editor->addToDesktop (0);
        editor->setVisible (true);
        // Pumping lets queued asynchronous work run, such as arming the hider that watches for
        // outside clicks.
        TestSupport::pumpMessages (20);
    }
    void show (juce::Component& window, int mode, juce::Component* target = nullptr)
    {
        // With no target the window is centred in the editor: a 100 by 100 window goes to ((800 -
        // 100) / 2, (600 - 100) / 2) = (350, 250).
        editor->showWindow (opener, &window, target, juce::Justification::centred, juce::Justification::centred, {}, mode);
    }

    Tamborel plugin;
    Opener opener;
    std::unique_ptr<BasePluginEditor> editor;
};
} // namespace

TEST_F (FrontWindowTest, AnOutsideClickClosesATransientAndNamesItsCause)
{
    putOnDesktop();
    auto popup = makeWindow (100, 80);
    juce::Component child;
    child.setBounds (10, 10, 20, 20);
    popup->addAndMakeVisible (child);
    show (*popup, FrontWindow::transient, &opener);
    EXPECT_EQ (popup->getParentComponent(), editor.get());
    TestSupport::pumpMessages (20); // arms the hider

    // The click is converted into editor coordinates so that it lands on the popup's child rather
    // than on the popup itself.
    const auto inChild = editor->getLocalPoint (&child, juce::Point<int> (5, 5));
    GuiTest::click (*editor, inChild);
    EXPECT_TRUE (editor->contains (popup.get())) << "a click inside (on a child) keeps it";
    EXPECT_TRUE (opener.closed.empty());

    // The popup is centred on the opener's centre (125, 115), so it covers (75, 75) to (175, 155);
    // the point (700, 550) lies outside it.
    GuiTest::click (*editor, { 700, 550 });
    ASSERT_EQ (opener.closed.size(), 1u);
    EXPECT_EQ (opener.closed[0].window, popup.get());
    EXPECT_EQ (opener.closed[0].cause, editor.get()) << "the editor itself was clicked";
    EXPECT_FALSE (popup->isVisible());
    // Closing both hides the popup and takes it out of the editor.
    EXPECT_EQ (popup->getParentComponent(), nullptr);
}

TEST_F (FrontWindowTest, ANewTransientReplacesTheOldOneWithoutACause)
{
    auto first = makeWindow (50, 50), second = makeWindow (50, 50);
    show (*first, FrontWindow::transient);
    show (*second, FrontWindow::transient);
    ASSERT_EQ (opener.closed.size(), 1u);
    EXPECT_EQ (opener.closed[0].window, first.get());
    EXPECT_EQ (opener.closed[0].cause, nullptr);
    EXPECT_TRUE (editor->contains (second.get()));
    EXPECT_EQ (editor->getNumWindows(), 1);
    // Showing a window that is already shown only moves it and reports no close.
    show (*second, FrontWindow::transient); // again: only moved
    EXPECT_EQ (editor->getNumWindows(), 1);
    EXPECT_EQ (opener.closed.size(), 1u);
}

TEST_F (FrontWindowTest, AModalOverATransientBlocksOutsideClicksUntilItGoes)
{
    putOnDesktop();
    auto popup = makeWindow (100, 80), alert = makeWindow (200, 100);
    show (*popup, FrontWindow::transient, &opener);
    TestSupport::pumpMessages (20);
    show (*alert, FrontWindow::modalAlert);
    EXPECT_TRUE (editor->getCover().isVisible());
    EXPECT_EQ (editor->getCover().getParentComponent(), editor.get());
    // The alert must sit directly above the cover, at the highest index below any always-on-top
    // children.
    EXPECT_EQ (editor->getIndexOfChildComponent (alert.get()), GuiTest::topIndexBelowAlwaysOnTop (*editor)) << "above the cover";

    GuiTest::click (*editor, { 5, 5 });
    GuiTest::click (*editor, editor->getLocalPoint (alert.get(), juce::Point<int> (10, 10)));
    EXPECT_TRUE (opener.closed.empty()) << "nothing closes while a modal window is on top";

    // removeWindow also reports the alert as closed, so the popup's later close becomes the second
    // record.
    EXPECT_TRUE (editor->removeWindow (alert.get()));
    EXPECT_EQ (editor->getCover().getParentComponent(), nullptr);
    GuiTest::click (*editor, { 5, 5 });
    ASSERT_EQ (opener.closed.size(), 2u);
    EXPECT_EQ (opener.closed[1].window, popup.get());
    EXPECT_EQ (opener.closed[1].cause, editor.get());
}

TEST_F (FrontWindowTest, AWindowThatHidesOrIsDeletedLeavesTheStack)
{
    auto hiding = makeWindow (50, 50);
    show (*hiding, FrontWindow::plain);
    // Hiding a window is enough to take it off the stack and report its close.
    hiding->setVisible (false);
    ASSERT_EQ (opener.closed.size(), 1u);
    EXPECT_EQ (opener.closed[0].window, hiding.get());
    EXPECT_EQ (opener.closed[0].cause, nullptr);
    EXPECT_FALSE (editor->contains (hiding.get()));

    auto deleted = makeWindow (50, 50);
    // Kept only to compare with the reported pointer once the window has been deleted.
    auto* deletedAddress = deleted.get();
    show (*deleted, FrontWindow::modalAlert);
    deleted.reset();
    ASSERT_EQ (opener.closed.size(), 2u);
    EXPECT_EQ (opener.closed[1].window, deletedAddress);
    EXPECT_EQ (opener.closed[1].cause, nullptr);
    // Deleting the only modal window also takes the cover away.
    EXPECT_EQ (editor->getNumWindows(), 0);
    EXPECT_EQ (editor->getCover().getParentComponent(), nullptr);
}

TEST_F (FrontWindowTest, AnOwnerDeletingInItsCallbackIsNeverDeletedTwice)
{
    // The opener holds its window in a unique_ptr and deletes it when told; a reset from
    // outside reaches the callback while the pointer already holds nothing.
    std::unique_ptr<juce::Component> held = makeWindow (50, 50);
    int deletions = 0;
    opener.onClosed = [&] (juce::Component* window)
    {
        if (window == held.get())
        {
            held.reset();
            ++deletions;
        }
    };
    show (*held, FrontWindow::transient);
    // The callback resets the unique_ptr, so the window is deleted exactly once, by its owner.
    editor->closeTransientWindows (nullptr);
    EXPECT_EQ (deletions, 1);
    EXPECT_EQ (held, nullptr);

    held = makeWindow (50, 50);
    show (*held, FrontWindow::modalAlert);
    // The callback receives the old address while held.get() is already null, so the comparison
    // fails and no second reset happens.
    held.reset(); // deleted behind the stack's back: the callback sees a pointer it no longer holds
    EXPECT_EQ (deletions, 1);
    EXPECT_EQ (editor->getNumWindows(), 0);
}

TEST_F (FrontWindowTest, HidingTheEditorClosesTransientsOnlyAndDeletingItClosesAll)
{
    auto modalWindow = makeWindow (50, 50), popup = makeWindow (50, 50);
    show (*modalWindow, FrontWindow::modalAlert);
    show (*popup, FrontWindow::transient);
    // Hiding the editor closes only the transient popup; the modal alert stays a child of the
    // editor.
    editor->setVisible (false);
    ASSERT_EQ (opener.closed.size(), 1u);
    EXPECT_EQ (opener.closed[0].window, popup.get());
    EXPECT_TRUE (editor->contains (modalWindow.get()));

    editor->setVisible (true);
    editor->removeChildComponent (&opener); // the opener outlives the editor
    // Deleting the editor closes the remaining modal window and takes it out of its parent.
    editor.reset();
    ASSERT_EQ (opener.closed.size(), 2u);
    EXPECT_EQ (opener.closed[1].window, modalWindow.get());
    EXPECT_EQ (modalWindow->getParentComponent(), nullptr);
}

TEST_F (FrontWindowTest, PlacementCentresClampsAndUsesTheScaledSize)
{
    struct Case
    {
        juce::Rectangle<int> target;
        int width, height;
        float scale;
        juce::Point<int> expected;
    };
    // A window is centred on its target and then pushed inside the editor. For (750, 10, 40, 40)
    // the target's centre is (770, 30), so a 200 by 100 window would start at (670, -20) and is
    // clamped to (600, 0). In the last case the window shows as 300 by 150 at (250, 225), and its
    // position is given in its own unscaled units: 250 / 1.5 and 225 / 1.5.
    const Case cases[] = {
        { { 100, 100, 200, 100 }, 100, 50, 1.0f, { 150, 125 } }, // centred on the target
        { { 750, 10, 40, 40 }, 200, 100, 1.0f, { 600, 0 } },     // pushed back inside
        { { 0, 0, 800, 600 }, 900, 700, 1.0f, { 0, 0 } },        // larger than the editor
        { { 400, 300, 0, 0 }, 200, 100, 1.5f, { 250 * 2 / 3, 225 * 2 / 3 } }, // 300 x 150 on screen
    };
    for (const auto& c : cases)
    {
        // The scale is set before applyScale, so the window's transform uses this case's value.
        ScaledGUI::getInstance().scale = c.scale;
        juce::Component target;
        target.setBounds (c.target);
        editor->addAndMakeVisible (target);
        auto window = makeWindow (c.width, c.height);
        ScaledGUI::applyScale (*window);
        show (*window, FrontWindow::plain, &target);
        EXPECT_EQ (window->getPosition(), c.expected) << c.target.toString();
        EXPECT_EQ (window->getWidth(), c.width) << "keeps its own size";
        if (c.scale != 1.0f)
        {
            EXPECT_EQ (window->getBoundsInParent().getWidth(), 300);
        }
        // The window and the target are locals of the loop, so both must leave the editor before
        // the next case.
        editor->removeWindow (window.get());
        editor->removeChildComponent (&target);
    }
}

TEST_F (FrontWindowTest, ClosingTheUpperOfTwoModalsTakesTheCoverAway)
{
    auto lower = makeWindow (100, 100), upper = makeWindow (100, 100);
    show (*lower, FrontWindow::modalAlert);
    show (*upper, FrontWindow::modal);
    EXPECT_EQ (editor->getCover().getParentComponent(), editor.get());
    editor->removeWindow (upper.get());
    // The test requires the cover to go when the upper modal closes, even though the lower
    // modalAlert is still shown.
    EXPECT_EQ (editor->getCover().getParentComponent(), nullptr) << "gone although the lower one stays";
    EXPECT_TRUE (editor->contains (lower.get()));
}

TEST_F (FrontWindowTest, StaticShowsFindTheStackFromInside)
{
    juce::Component inner;
    opener.addAndMakeVisible (inner);
    // findFor walks up from a component to the stack that encloses it, and gives null for a
    // component outside any editor.
    EXPECT_EQ (FrontWindow::findFor (&inner), static_cast<FrontWindow*> (editor.get()));
    juce::Component outside;
    EXPECT_EQ (FrontWindow::findFor (&outside), nullptr);

    auto window = makeWindow (100, 100);
    FrontWindow::showInEnclosing (opener, window.get(), FrontWindow::modalAlert);
    EXPECT_EQ (window->getPosition(), juce::Point<int> (350, 250));
    FrontWindow::showInEnclosing (outside, nullptr, FrontWindow::modalAlert);
    FrontWindow::showInEnclosing (opener, nullptr, FrontWindow::modalAlert);
    // A null window, or an opener outside any editor, adds nothing to the stack.
    EXPECT_EQ (editor->getNumWindows(), 1);
    EXPECT_FALSE (editor->removeWindow (&outside));
}

//==============================================================================
namespace
{
struct SizedWindow : WindowComponent
{
    // Sets the content size that fitToContent lays the window out around.
    void getContentSize (int& width, int& height) override
    {
        width = contentWidth;
        height = contentHeight;
    }
    int contentWidth = 0, contentHeight = 0;
};
} // namespace

TEST (WindowComponent, SizesAroundItsContent)
{
    SizedWindow window;
    window.fitToContent();
    // With no content, the window still takes 150 by 80.
    EXPECT_EQ (window.getBounds().getWidth(), 150);
    EXPECT_EQ (window.getBounds().getHeight(), 80);

    window.contentWidth = 300;
    window.contentHeight = 60;
    window.setTopLeftPosition (20, 30);
    window.fitToContent();
    // Content of 300 by 60 gives 326 by 117: 13 pixels on each side, 44 above the content and 13
    // below it. The 34-pixel close button sits at the right edge, 326 - 34 = 292, and the title
    // fills the width left between its 10-pixel start and the button.
    EXPECT_EQ (window.getBounds(), juce::Rectangle<int> (20, 30, 326, 117));
    EXPECT_EQ (window.getContentArea(), juce::Rectangle<int> (13, 44, 300, 60));
    EXPECT_EQ (window.getCloseButton().getBounds(), juce::Rectangle<int> (292, 0, 34, 34));
    EXPECT_EQ (window.getTitleLabel().getBounds(), juce::Rectangle<int> (10, 7, 326 - 68, 20));
}

TEST_F (FrontWindowTest, TheCloseButtonHidesTheWindowWithoutACause)
{
    SizedWindow window;
    window.fitToContent();
    show (window, FrontWindow::transient);
    window.getCloseButton().triggerClick();
    // The Button's triggerClick works asynchronously, so the click only takes effect once messages
    // are pumped.
    TestSupport::pumpMessages();
    ASSERT_EQ (opener.closed.size(), 1u);
    EXPECT_EQ (opener.closed[0].window, &window);
    EXPECT_EQ (opener.closed[0].cause, nullptr);
}

TEST_F (FrontWindowTest, AWindowInTheEditorsMiddleStaysThereWhenTheEditorChangesSize)
{
    // The editor can change its size right after a box was put in its middle (the product's editor
    // fits its height to the sequencer's panel once a skin is installed): the box follows the
    // middle. A window placed against another component, or moved since, stays where it is.
    struct Case
    {
        const char* what;
        int width, height;
        float scale;
        bool againstTarget, movedSince;
        juce::Rectangle<int> newEditor;
        juce::Point<int> expected;
    };
    // The window is first centred in the 800 by 600 editor. After the resize a 300 by 140 window
    // moves to ((1290 - 300) / 2, (504 - 140) / 2) = (495, 182). The scaled 300 by 150 window
    // moves to (495, 177), which becomes 330, 118 in its own units. Against the 350 by 50 target,
    // the window is centred on (175, 25) and clamped to (25, 0), and it stays there.
    const Case cases[] = {
        { "smaller", 300, 140, 1.0f, false, false, { 50, 50, 1290, 504 }, { 495, 182 } },
        { "larger", 300, 140, 1.0f, false, false, { 50, 50, 1290, 860 }, { 495, 360 } },
        { "moved with the new size", 300, 140, 1.0f, false, false, { 10, 20, 800, 300 }, { 250, 80 } },
        { "larger than the new size", 300, 140, 1.0f, false, false, { 50, 50, 200, 100 }, { 0, 0 } },
        { "scaled", 200, 100, 1.5f, false, false, { 50, 50, 1290, 504 }, { 495 * 2 / 3, 177 * 2 / 3 } },
        { "placed against a target", 300, 140, 1.0f, true, false, { 50, 50, 1290, 504 }, { 25, 0 } },
        { "moved since", 300, 140, 1.0f, false, true, { 50, 50, 1290, 504 }, { 7, 9 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from the original editor bounds, because the case before resized the
        // editor.
        editor->setBounds (50, 50, 800, 600);
        ScaledGUI::getInstance().scale = c.scale;
        auto window = makeWindow (c.width, c.height);
        ScaledGUI::applyScale (*window);
        juce::Component target;
        target.setBounds (0, 0, 350, 50);
        editor->addAndMakeVisible (target);
        if (c.againstTarget)
            show (*window, FrontWindow::modalAlert, &target);
        else
            FrontWindow::showInEnclosing (opener, window.get(), FrontWindow::modalAlert);
        if (c.movedSince)
            window->setTopLeftPosition (7, 9);
        const auto before = window->getPosition();
        editor->setBounds (c.newEditor);
        EXPECT_EQ (window->getPosition().toString(), c.expected.toString()) << "shown at " << before.toString();
        EXPECT_EQ (window->getWidth(), c.width) << "keeps its own size";
        editor->removeWindow (window.get());
        editor->removeChildComponent (&target);
    }
}
