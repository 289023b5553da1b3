// "Restore default state" and the drum machine's 21 content browsers: the product with the
// build's factory packages and skin installed, its editor opened as a host opens it, browsers
// changed as a user changes them, and the settings menu's command answered with OK.

#include "OpenProductEditorTest.h"

#include "browser/ContentBrowser.h"
#include "browser/FiltersEditor.h"
#include "browser/SearchInput.h"
#include "browser/SourcesManager.h"
#include "content/ContentSource.h"
#include "core/XmlDocumentReader.h"
#include "dmeditor/DrumMachineEditor.h"
#include "gui/AlertWindow.h"
#include "engine/Tamborel.h"
#include "support/MessagePump.h"
#include "support/PluginTestFixtures.h"
#include "support/ProductEditorRig.h"

#include <gtest/gtest.h>


namespace
{
constexpr int numBrowsers = 21;
constexpr int restoreDefaultStateCommand = 500;

juce::String xmlOf (const juce::ValueTree& tree)
{
    const auto xml = tree.createXml();
    return xml != nullptr ? xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()) : juce::String();
}

struct DefaultStateBrowsersTest : OpenProductEditorTest
{
    /** Every browser's state element, in kind order, as XML text. */
    juce::StringArray browserStates()
    {
        juce::StringArray states;
        for (int kind = 0; kind < numBrowsers; ++kind)
            states.add (xmlOf (browser (kind).getState()));
        return states;
    }

    /** A search text, the pinned-only toggle, a pinned item, a tag of the filter switched on and
        the factory source switched off: what a user leaves behind in a browser. */
    void changeAsAUser (ContentBrowser& changed)
    {
        auto& sources = changed.getSourcesManager().sources;
        ASSERT_FALSE (sources.isEmpty());
        auto* factory = sources.getFirst();
        ASSERT_GT (factory->getNumItems(), 0) << changed.getBrowserName();
        factory->setPinned (factory->getItemNames()[0], true);

        auto& filters = changed.getFiltersEditor();
        ASSERT_FALSE (filters.taxonomy.groups.isEmpty()) << changed.getBrowserName();
        auto selection = filters.taxonomy;
        selection.groups.removeRange (1, selection.groups.size());
        selection.groups.getReference (0).tags.removeRange (1, selection.groups.getReference (0).tags.size());
        filters.setSelection (selection);
        changed.getContentPanel().filterHeader.activityButton.setToggleState (false, juce::sendNotificationSync);

        changed.getSearchInput().setText ("zz", true);
        changed.getPinnedToggle().setToggleState (true, juce::sendNotificationSync);
        factory->setActive (false);
        changed.refresh();
        TestSupport::pumpMessages();
    }
};
} // namespace

TEST (DefaultStateBrowsers, TheFactoryStateHoldsEveryBrowserAsAnEditorMakesIt)
{
    if (! TestSupport::buildTreePackages().isDirectory())
        GTEST_SKIP() << "no build tree with factory packages";

    // The product as installed, whose editor is made without any state given to it: its browsers
    // as they start.
    struct WithoutFactoryState : Tamborel
    {
        const char* getFactoryStateData() override { return nullptr; }
        int getFactoryStateSize() override { return 0; }
    };
    PluginTests::TemporaryRoot root;
    WithoutFactoryState product;
    product.setUserDataRoot (root.folder.getChildFile ("user"));
    product.setCommonDataRoot (root.folder.getChildFile ("common"));
    TestSupport::installProductContent (root.folder.getChildFile ("common").getChildFile ("Skins"));
    product.setUp();
    product.createContentSources();
    product.postInitialise();
    auto* editor = dynamic_cast<DrumMachineEditor*> (BasePluginEditor::of (product));
    ASSERT_NE (editor, nullptr);
    TestSupport::pumpMessages();

    Tamborel withFactoryState;
    const auto factory = XmlDocumentReader::parse (juce::String::fromUTF8 (withFactoryState.getFactoryStateData(),
                                                                          withFactoryState.getFactoryStateSize()));
    ASSERT_NE (factory, nullptr);
    const auto* editorElement = factory->getChildByName ("Editor");
    ASSERT_NE (editorElement, nullptr);
    const auto* browsers = editorElement->getChildByName ("Browsers");
    ASSERT_NE (browsers, nullptr) << "the factory state's editor names no browser state";
    ASSERT_EQ (browsers->getNumChildElements(), numBrowsers);

    for (int kind = 0; kind < numBrowsers; ++kind)
    {
        auto* browser = editor->getContentBrowser (kind);
        ASSERT_NE (browser, nullptr);
        ASSERT_EQ (browser->getSourcesManager().sources.size(), 2) << "the kind's factory and user sources";
        const auto* child = browsers->getChildElement (kind);
        EXPECT_EQ (xmlOf (juce::ValueTree::fromXml (*child)), xmlOf (browser->getState())) << product.getPresetKindName (kind);
    }
    product.deleteEditor();
}

TEST_F (DefaultStateBrowsersTest, RestoringTheDefaultStateTakesEveryChangedBrowserBackToItsStart)
{
    const auto atStart = browserStates();
    for (int kind = 0; kind < numBrowsers; ++kind)
        changeAsAUser (browser (kind));
    const auto changed = browserStates();
    for (int kind = 0; kind < numBrowsers; ++kind)
        ASSERT_NE (changed[kind], atStart[kind]) << "the change must show in the state, or the test proves nothing";

    // The settings menu hands its result to the framework editor's handler.
    editor->BasePluginEditor::handleSettingsMenuResult (restoreDefaultStateCommand);
    auto* question = editor->getRestoreFactoryQuestion();
    ASSERT_NE (question, nullptr);
    editor->alertClosed (question, Orvo::AlertWindow::ok);
    TestSupport::pumpMessages();

    const auto restored = browserStates();
    for (int kind = 0; kind < numBrowsers; ++kind)
    {
        EXPECT_EQ (restored[kind], atStart[kind]) << rig->plugin().getPresetKindName (kind);
        auto& back = browser (kind);
        EXPECT_TRUE (back.getSearchInput().getText().isEmpty());
        EXPECT_FALSE (back.getPinnedToggle().getToggleState());
        for (auto* source : back.getSourcesManager().sources)
        {
            EXPECT_TRUE (source->isActive()) << source->getName();
            EXPECT_TRUE (source->getPinned().toValueTree().getNumChildren() == 0) << source->getName();
        }
        EXPECT_GT (back.getResultsList().getItems().size(), 0) << "the factory items are listed again";
    }
}
