/*
 * Tests the filter block inside a real plugin editor placed on the desktop, where the new-tag
 * prompt opens in the editor's window stack and takes keys. The fixture writes a user design
 * holding group "Mine" with tag "Fresh" into a temporary root. It builds the plugin, editor and
 * FiltersEditor in member order, then shows the editor and pumps messages. One test sends key
 * presses through the editor's peer. The other drives the display's pointer and keyboard as a user
 * would and waits on the message loop for each effect.
 */
#include "BrowserTestHelpers.h"

#include "browser/FiltersEditor.h"
#include "engine/Tamborel.h"
#include "gui/BasePluginEditor.h"
#include "gui/FrontWindow.h"
#include "support/PluginTestFixtures.h"
#include "support/XEventDelivery.h"
#include "support/XTestGestures.h"
#include "support/XTestKeyboard.h"
#include "support/XTestPointer.h"

#include <gtest/gtest.h>

// The filter block inside a real editor: its prompts open in the editor's window stack, take the
// keyboard focus, and keys typed through the peer reach them.
namespace
{
/** A user's group "Mine" with the tag "Fresh", in a filter block on an editor on the desktop. */
class FiltersEditorInEditorTest : public ::testing::Test
{
protected:
    FiltersEditorInEditorTest()
    {
        editor.setBounds (0, 0, 800, 600);
        filters.setTopLeftPosition (10, 40);
        filters.setWidth (260);
        editor.addAndMakeVisible (filters);
        // Adding the editor to the desktop gives it the peer that key presses are sent through.
        editor.addToDesktop (0);
        editor.setVisible (true);
        TestSupport::pumpMessages (20);
        // Every tag the component reports as added is recorded, so a test can check what arrived.
        filters.filterComp.onTagAdded = [this] (const FilterComp&, juce::StringRef text) { added.add (text); };
    }

    ~FiltersEditorInEditorTest() override { editor.removeFromDesktop(); }

    static juce::File writeDesign (const juce::File& folder)
    {
        const auto file = folder.getChildFile ("User.filter");
        file.replaceWithText ("<Filter><group name=\"Mine\" tags=\"Fresh\"/></Filter>");
        return file;
    }

    // Declaration order matters: root's folder must exist before writeDesign runs in the
    // initializer of filters, and editor is built from plugin.
    PluginTests::TemporaryRoot root;
    Tamborel plugin;
    BasePluginEditor editor { plugin };
    FiltersEditor filters { writeDesign (root.folder) };
    juce::StringArray added;
};
} // namespace

TEST_F (FiltersEditorInEditorTest, ANewTagTypedIntoThePromptLandsInTheGroup)
{
    // menuGroupName picks the group that the menu command acts on.
    filters.filterComp.menuGroupName = "Mine";
    filters.filterComp.groupMenuChosen (FilterComp::addTagId);
    auto* prompt = filters.filterComp.newTagPrompt.get();
    ASSERT_NE (prompt, nullptr);
    TestSupport::pumpMessages (20);
    EXPECT_TRUE (prompt->isShowing());
    EXPECT_NE (FrontWindow::findFor (prompt), nullptr);
    EXPECT_EQ (prompt->getText(), "My Tag");

    auto& field = prompt->getTextField();
    field.grabKeyboardFocus();
    TestSupport::pumpMessages (20);
    ASSERT_TRUE (field.hasKeyboardFocus (true));
    auto* peer = editor.getPeer();
    ASSERT_NE (peer, nullptr);
    // Selecting all makes the typed text replace the default "My Tag".
    field.selectAll();
    const auto type = [peer] (const juce::String& text)
    {
        for (const auto c : text)
            peer->handleKeyPress (juce::KeyPress ((int) c, {}, c));
        TestSupport::pumpMessages();
    };
    type ("Sub");
    // The refused character shows an error and is not inserted, so after "tle" the field reads
    // "Subtle".
    type ("|");
    EXPECT_TRUE (prompt->getErrorLine().isVisible());
    EXPECT_TRUE (prompt->getErrorLine().getText().startsWith ("Characters not allowed:"));
    type ("tle");
    EXPECT_EQ (field.getText(), "Subtle");
    // Return confirms the prompt: it closes, the tag joins the group after "Fresh", and the row
    // gains a second button.
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    TestSupport::pumpMessages (20);

    EXPECT_EQ (filters.filterComp.newTagPrompt, nullptr);
    EXPECT_EQ (added, juce::StringArray ("Subtle"));
    EXPECT_EQ (filters.filterComp.design.findGroup ("Mine")->tags, juce::StringArray ({ "Fresh", "Subtle" }));
    ASSERT_NE (filters.filterComp.findRow ("Mine"), nullptr);
    EXPECT_EQ (filters.filterComp.findRow ("Mine")->tagButtons.size(), 2);
}

TEST_F (FiltersEditorInEditorTest, TheNewTagPromptChosenFromTheGroupMenuTakesTheKeysWithoutAClick)
{
    // A user's hands on the test display: a click on the group's name, "Add tag" clicked in its
    // menu, then Ctrl+A, the tag and Return typed at once, without clicking into the field.
    XTestPointer pointer;
    XTestKeyboard keyboard;
    ASSERT_TRUE (pointer.isAvailable() && keyboard.isAvailable());
    auto* row = filters.filterComp.findRow ("Mine");
    ASSERT_NE (row, nullptr);
    TestSupport::leftClickOn (pointer, row->nameLabel, row->nameLabel.getLocalBounds().getCentre());
    ASSERT_TRUE (TestSupport::clickPopupMenuItem (pointer, "Add tag")) << "the group's menu offers Add tag";
    // Waits up to 10 seconds for the prompt to be created and showing.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil (
        [this] { return filters.filterComp.newTagPrompt != nullptr && filters.filterComp.newTagPrompt->isShowing(); }, 10000))
        << "Add tag opened the prompt";
    // No click goes into the field, so the prompt must take the focus by itself.
    EXPECT_TRUE (TestSupport::settleKeyboardFocus (editor));
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    EXPECT_EQ (focused, &filters.filterComp.newTagPrompt->getTextField())
        << "the keys go to " << (focused != nullptr ? typeid (*focused).name() : "nothing");

    // Ctrl+A selects the default text so the typed tag replaces it.
    ASSERT_TRUE (keyboard.press ("a", true));
    ASSERT_TRUE (keyboard.type ("Subtle"));
    ASSERT_TRUE (keyboard.press ("Return"));
    EXPECT_TRUE (TestSupport::pumpMessagesUntil ([this] { return ! added.isEmpty(); }, 5000)) << "the typed tag arrives";
    EXPECT_EQ (added.joinIntoString (", "), "Subtle");
    EXPECT_EQ (filters.filterComp.newTagPrompt, nullptr) << "Return closed the prompt";
    EXPECT_EQ (filters.filterComp.design.findGroup ("Mine")->tags.joinIntoString (", "), "Fresh, Subtle");
}
