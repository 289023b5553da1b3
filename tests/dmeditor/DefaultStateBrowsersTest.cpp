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
#include "dmeditor/SequencerBrowser.h"
#include "engine/LegacyPresetBankVer1_6.h"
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
constexpr int patternKind = 3;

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

//==================================================================================================
// A legacy pattern bank the user imported: an extra source of the pattern browser that the
// factory state (made for every installation) does not name, nor any state stored before the
// import.

namespace
{
/** The product as installed on a data root that outlives it, made without a host: a later
    instance on the same root finds what an earlier one imported. */
struct ProductOnRoot
{
    explicit ProductOnRoot (const juce::File& root)
    {
        product.setUserDataRoot (root.getChildFile ("user"));
        product.setCommonDataRoot (root.getChildFile ("common"));
        product.setUp();
        product.createContentSources();
        product.postInitialise();
        editor = dynamic_cast<DrumMachineEditor*> (BasePluginEditor::of (product));
        TestSupport::pumpMessages();
    }

    ~ProductOnRoot()
    {
        product.deleteEditor();
        TestSupport::pumpMessages();
    }

    SequencerBrowser* patterns() { return dynamic_cast<SequencerBrowser*> (editor->getContentBrowser (patternKind)); }

    /** The one bank source the pattern browser holds, or null. */
    ContentSource* bank()
    {
        auto* browser = patterns();
        return browser != nullptr && browser->getLegacySources().size() == 1 ? browser->getLegacySources()[0] : nullptr;
    }

    /** The names the pattern browser's results list shows of the source. */
    juce::StringArray listed (const ContentSource* source)
    {
        juce::StringArray names;
        for (auto* item : patterns()->getResultsList().getItems())
            if (item->source == source)
                names.add (item->name);
        return names;
    }

    /** Switched as a click on its row switches it: the source, then the browser's search. */
    void switchBank (bool on)
    {
        bank()->setActive (on);
        patterns()->refresh();
        TestSupport::pumpMessages();
    }

    Tamborel product;
    DrumMachineEditor* editor = nullptr;
};

struct ImportedPatternBankTest : ::testing::Test
{
    void SetUp() override
    {
        if (! TestSupport::buildTreePackages().isDirectory())
            GTEST_SKIP() << "no build tree with factory packages";
        TestSupport::installProductContent (root.folder.getChildFile ("common").getChildFile ("Skins"));
    }

    /** Imports a bank of two patterns through the pattern browser of a first instance, as a drop
        on its results list does, and closes that instance again. */
    void importBank()
    {
        const auto file = root.folder.getChildFile ("Zulu.tbptrbH");
        file.replaceWithText ("<?xml version=\"1.0\"?>\n<Bank>\n"
                              "  <Pattern name=\"Zulu Beat\" length=\"4\"><BD>o...</BD></Pattern>\n"
                              "  <Pattern name=\"Zulu Fill\" length=\"4\"><BD>o.o.</BD></Pattern>\n"
                              "</Bank>\n");
        ProductOnRoot first (root.folder);
        ASSERT_NE (first.patterns(), nullptr);
        first.patterns()->importOtherFile (file);
        TestSupport::pumpMessages();
        ASSERT_NE (first.bank(), nullptr);
        first.patterns()->refresh();
        ASSERT_EQ (first.listed (first.bank()), bankPatterns) << "imported and on";
    }

    PluginTests::TemporaryRoot root;
    const juce::StringArray bankPatterns { "Zulu Beat", "Zulu Fill" };
};
} // namespace

TEST_F (ImportedPatternBankTest, ANewInstanceAndTheRestoredDefaultStateListTheBanksPatterns)
{
    importBank();
    ProductOnRoot product (root.folder);
    auto* bank = product.bank();
    ASSERT_NE (bank, nullptr) << "the new instance finds the imported bank";
    EXPECT_TRUE (bank->isActive());
    EXPECT_EQ (product.listed (bank), bankPatterns);

    // Switched off, then the default state restored as the settings menu's command does it.
    product.switchBank (false);
    ASSERT_TRUE (product.listed (bank).isEmpty());
    product.editor->BasePluginEditor::handleSettingsMenuResult (restoreDefaultStateCommand);
    auto* question = product.editor->getRestoreFactoryQuestion();
    ASSERT_NE (question, nullptr);
    product.editor->alertClosed (question, Orvo::AlertWindow::ok);
    TestSupport::pumpMessages();
    EXPECT_TRUE (bank->isActive());
    EXPECT_EQ (product.listed (bank), bankPatterns);
    for (auto* source : product.patterns()->getSourcesManager().sources)
        EXPECT_TRUE (source->isActive()) << source->getName();
}

TEST_F (ImportedPatternBankTest, AProjectStateKeepsTheBankAsItWasSwitched)
{
    importBank();
    for (const bool on : { false, true })
    {
        SCOPED_TRACE (on ? "switched on" : "switched off");
        std::unique_ptr<juce::XmlElement> project;
        {
            ProductOnRoot saving (root.folder);
            ASSERT_NE (saving.bank(), nullptr);
            saving.switchBank (on);
            project = saving.product.createStateXml (0);
            ASSERT_NE (project, nullptr);
        }

        // Another instance, the bank switched the other way first, loads the project as a host
        // loads it.
        ProductOnRoot loading (root.folder);
        auto* bank = loading.bank();
        ASSERT_NE (bank, nullptr);
        loading.switchBank (! on);
        loading.product.setStateFromXml (project.get());
        TestSupport::pumpMessages();
        EXPECT_EQ (bank->isActive(), on);
        EXPECT_EQ (loading.listed (bank), on ? bankPatterns : juce::StringArray());
        EXPECT_EQ (loading.patterns()->getSourcesManager().rows.size(), loading.patterns()->getSourcesManager().sources.size());
        for (auto* row : loading.patterns()->getSourcesManager().rows)
            EXPECT_EQ (row->getToggleState(), row->source->isActive()) << row->source->getName();
    }
}
