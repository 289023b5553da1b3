#include "BrowserTestHelpers.h"

#include "browser/FiltersEditor.h"
#include "engine/Tamborel.h"
#include "gui/BasePluginEditor.h"
#include "gui/FrontWindow.h"
#include "support/PluginTestFixtures.h"

#include <gtest/gtest.h>

// The filter block inside a real editor: its prompts open in the editor's window stack, take the
// keyboard focus, and keys typed through the peer reach them.
TEST (FiltersEditorInEditorTest, ANewTagTypedIntoThePromptLandsInTheGroup)
{
    PluginTests::TemporaryRoot root;
    Tamborel plugin;
    BasePluginEditor editor { plugin };
    editor.setBounds (0, 0, 800, 600);

    const auto file = root.folder.getChildFile ("User.filter");
    file.replaceWithText ("<Filter><group name=\"Mine\" tags=\"Fresh\"/></Filter>");
    FiltersEditor filters (file);
    filters.setTopLeftPosition (10, 40);
    filters.setWidth (260);
    editor.addAndMakeVisible (filters);
    editor.addToDesktop (0);
    editor.setVisible (true);
    TestSupport::pumpMessages (20);

    juce::StringArray added;
    filters.filterComp.onTagAdded = [&added] (const FilterComp&, juce::StringRef text) { added.add (text); };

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
    field.selectAll();
    const auto type = [peer] (const juce::String& text)
    {
        for (const auto c : text)
            peer->handleKeyPress (juce::KeyPress ((int) c, {}, c));
        TestSupport::pumpMessages();
    };
    type ("Sub");
    type ("|");
    EXPECT_TRUE (prompt->getErrorLine().isVisible());
    EXPECT_TRUE (prompt->getErrorLine().getText().startsWith ("Characters not allowed:"));
    type ("tle");
    EXPECT_EQ (field.getText(), "Subtle");
    peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
    TestSupport::pumpMessages (20);

    EXPECT_EQ (filters.filterComp.newTagPrompt, nullptr);
    EXPECT_EQ (added, juce::StringArray ("Subtle"));
    EXPECT_EQ (filters.filterComp.design.findGroup ("Mine")->tags, juce::StringArray ({ "Fresh", "Subtle" }));
    ASSERT_NE (filters.filterComp.findRow ("Mine"), nullptr);
    EXPECT_EQ (filters.filterComp.findRow ("Mine")->tagButtons.size(), 2);

    editor.removeFromDesktop();
}
