/*
 * Runs the results list and the info pane inside a real editor placed on the desktop. Prompts
 * therefore open as windows of the editor, and keys arrive the way the window system sends them.
 * The fixture lays out and shows the editor before each test. press and type pass keys through the
 * editor's peer and pump messages afterwards, so each key's effects have settled before the next
 * check. The last test drives the system pointer and keyboard instead, and checks that a prompt
 * opened from the item menu receives typed keys without a click.
 */
#include "PaneFixture.h"

#include "gui/BasePluginEditor.h"
#include "gui/InputTextWindow.h"
#include "support/XTestGestures.h"
#include "support/XTestKeyboard.h"
#include "support/XTestPointer.h"

using namespace BrowserTests;

namespace
{
/** The panes inside a real editor on the desktop: prompts go onto the editor's window stack and
    keys travel through its peer to the focused component. */
class PanesInEditor : public PaneFixture
{
protected:
    PanesInEditor()
    {
        editor.setBounds (0, 0, 900, 600);
        editor.addAndMakeVisible (list);
        editor.addAndMakeVisible (info);
        info.setBounds (620, 0, 250, 500);
        // press silently drops keys when the editor has no peer, so the editor must be on the
        // desktop before any test sends keys.
        editor.addToDesktop (0);
        editor.setVisible (true);
        pump();
    }

    ~PanesInEditor() override
    {
        editor.removeChildComponent (&list);
        editor.removeChildComponent (&info);
        editor.removeFromDesktop();
    }

    /** A key through the peer, as the window system delivers it. */
    void press (const juce::KeyPress& key)
    {
        if (auto* peer = editor.getPeer())
            peer->handleKeyPress (key);
        pump();
    }

    void type (const juce::String& text)
    {
        // Each character becomes a key press with no key code and no modifiers, carrying only the
        // character, so text reaches the focused field one key at a time.
        for (auto c : text)
            press (juce::KeyPress (0, {}, c));
    }

    BasePluginEditor editor { plugin };
};
} // namespace

TEST_F (PanesInEditor, CtrlReturnOpensTheRenamePromptOnTheEditorAndItsOKRenames)
{
    auto& folder = addFolderSource ({ "Kick", "Snare" });
    search();
    list.toggleItemSelection (shown ("Kick"), true);
    list.grabKeyboardFocus();
    pump();
    ASSERT_TRUE (list.hasKeyboardFocus (false));
    // Counted before the key, so the test can tell that the prompt added exactly one window to the
    // editor and that closing it removed that window.
    const auto windowsBefore = editor.getNumWindows();

    press (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier, 0));
    auto* prompt = list.getRenamePrompt();
    ASSERT_NE (prompt, nullptr);
    EXPECT_EQ (editor.getNumWindows(), windowsBefore + 1);
    EXPECT_TRUE (prompt->isShowing());
    EXPECT_EQ (prompt->getTitle(), "Rename item");
    ASSERT_TRUE (prompt->getTextField().hasKeyboardFocus (false));

    // The name of another item is refused; the old name in other letters is not.
    prompt->getTextField().selectAll();
    // With the whole field selected, the typed text replaces it. "snare" differs from the existing
    // "Snare" only in letter case and is still refused.
    type ("snare");
    EXPECT_FALSE (prompt->isValid());
    EXPECT_EQ (prompt->getErrorLine().getText(), "Item already exists.");
    prompt->getTextField().selectAll();
    type ("Kick/2");
    EXPECT_EQ (prompt->getText(), "Kick2") << "the file-name filter drops the slash";
    // Return accepts the prompt, and press pumps afterwards, so the file move and the list update
    // are done by the checks that follow.
    press (juce::KeyPress (juce::KeyPress::returnKey));

    EXPECT_EQ (list.getRenamePrompt(), nullptr);
    EXPECT_TRUE (root.folder.getChildFile ("User/Kick2.txi").existsAsFile());
    EXPECT_EQ (folder.findItem ("Kick2")->name, "Kick2");
    EXPECT_EQ (editor.getNumWindows(), windowsBefore);
    EXPECT_TRUE (list.hasKeyboardFocus (false)) << "the list takes the focus back";
}

TEST_F (PanesInEditor, ACancelledDeleteConfirmationLeavesTheSelectedOnlyViewAndDeletesNothing)
{
    auto& user = addMemorySource ("User", false, { "A", "B", "C" });
    search();
    list.selectItems ({ shown ("A"), shown ("B") });
    int confirmed = 0;
    list.onDeleteConfirmed = [&] { ++confirmed; };
    list.grabKeyboardFocus();
    pump();

    // The selected-only view is entered after the selection is made, so cancelling the prompt must
    // also leave that view, as the three cells checked below show.
    list.setShowSelectedOnly (true);
    ASSERT_TRUE (list.isShowingSelectedOnly());
    press (juce::KeyPress (juce::KeyPress::deleteKey));
    ASSERT_NE (list.getDeletePrompt(), nullptr);
    EXPECT_TRUE (list.getDeletePrompt()->isShowing());
    press (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_EQ (list.getDeletePrompt(), nullptr);
    EXPECT_FALSE (list.isShowingSelectedOnly());
    EXPECT_EQ (list.getNumCells(), 3);
    EXPECT_EQ (confirmed, 0);
    EXPECT_EQ (user.getNumItems(), 3);

    // After the escape, the same keys work again: a second Delete opens a new prompt and Return
    // confirms it, so the cancel left nothing blocking.
    press (juce::KeyPress (juce::KeyPress::deleteKey));
    press (juce::KeyPress (juce::KeyPress::returnKey));
    EXPECT_EQ (confirmed, 1);
}

TEST_F (PanesInEditor, TheRenamePromptChosenFromTheItemMenuTakesTheKeysWithoutAClick)
{
    // A user's hands on the test display: a right-click on the item, "Rename" clicked in its
    // menu, then Ctrl+A, the new name and Return typed at once, without clicking into the field.
    XTestPointer pointer;
    XTestKeyboard keyboard;
    ASSERT_TRUE (pointer.isAvailable() && keyboard.isAvailable());
    auto& folder = addFolderSource ({ "Clap", "Hat", "Kick", "Ride", "Snare", "Tom" });
    search();
    list.toggleItemSelection (shown ("Kick"), true);
    list.grabKeyboardFocus();
    pump();
    auto* cell = list.getCell (list.getItems().indexOf (shown ("Kick")));
    ASSERT_NE (cell, nullptr);

    TestSupport::rightClickOn (pointer, *cell, { 30, cell->getHeight() / 2 });
    ASSERT_TRUE (TestSupport::clickPopupMenuItem (pointer, "Rename")) << "the item's menu offers Rename";
    ASSERT_TRUE (TestSupport::pumpMessagesUntil (
        [this] { return list.getRenamePrompt() != nullptr && list.getRenamePrompt()->isShowing(); }, 10000))
        << "Rename opened the prompt";
    auto* prompt = list.getRenamePrompt();
    // Waits until focus has settled on the new prompt. If the keys would go elsewhere, the next
    // check names the type of the focused component.
    EXPECT_TRUE (TestSupport::settleKeyboardFocus (editor));
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    EXPECT_EQ (focused, &prompt->getTextField()) << "the keys go to "
                                                 << (focused != nullptr ? typeid (*focused).name() : "nothing");

    ASSERT_TRUE (keyboard.press ("a", true));
    ASSERT_TRUE (keyboard.type ("Kick Two"));
    ASSERT_TRUE (keyboard.press ("Return"));
    // The injected keys pass through the X server. Syncing first makes sure it has received them
    // before messages are pumped until the rename appears.
    TestSupport::syncWithXServer();
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([&] { return folder.findItem ("Kick Two") != nullptr; }, 5000))
        << "the typed name arrives";
    EXPECT_EQ (list.getRenamePrompt(), nullptr) << "Return closed the prompt";
    search(); // as the browser does when a source changed
    // Had any typed key reached the list, it would have moved the selection or changed it away
    // from the renamed item.
    EXPECT_EQ (selectedNames().joinIntoString (", "), "Kick Two") << "the list behind took none of the keys";
    EXPECT_EQ (shownNames().joinIntoString (", "), "Clap, Hat, Kick Two, Ride, Snare, Tom");
}
