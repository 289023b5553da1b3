// The browser's state element against what a damaged or foreign state may hold, directly and
// through the editor's "Browsers" element.

#include "BrowserFixture.h"

#include "BrowserStateMutation.h"

using namespace BrowserTests;

namespace
{
// Fixture whose browser is built after a user item "Mine" tagged "Homemade" is saved, so the
// filter taxonomy holds at least that tag and the result list starts with five items once the
// search is empty (see BoolTextsAndALongSearch).
class ContentBrowserStateTest : public FactoryBrowserFixture
{
protected:
    void SetUp() override
    {
        // ASSERT_TRUE in SetUp ends the setup and the test at once when the factory did not open,
        // so no test body runs against a half-built browser.
        ASSERT_TRUE (factoryOpened());
        saveItem ("Mine", "3", { "Homemade" });
        // The item is saved first so the browser lists it from the moment it is built.
        makeBrowser();
    }

    // Builds a tree of type "ContentBrowser" carrying this browser's own name, the only kind
    // setState acts on. The given properties are set after the name, so one named "name" would
    // replace it. Example: element ({ { "leftPane", 260 } }) gives a ContentBrowser tree with name
    // and leftPane 260 and nothing else.
    juce::ValueTree element (std::initializer_list<std::pair<const char*, juce::var>> properties)
    {
        juce::ValueTree tree ("ContentBrowser");
        tree.setProperty ("name", browser->getBrowserName(), nullptr);
        for (const auto& [name, value] : properties)
            tree.setProperty (name, value, nullptr);
        return tree;
    }

    // The order is sources, filter, tags, author, description, the same as the state's five
    // "...Expanded" properties, so index 0 is the one "sourcesExpanded" sets.
    juce::Array<bool> expandedFlags()
    {
        auto& panel = browser->getContentPanel();
        auto& info = browser->getItemInfo();
        return { panel.sourcesHeader.arrow.getToggleState(), panel.filterHeader.arrow.getToggleState(),
                 info.tagsHeader.arrow.getToggleState(), info.authorHeader.arrow.getToggleState(),
                 info.descriptionHeader.arrow.getToggleState() };
    }

    /** What must hold whatever the state said. */
    void expectSane()
    {
        auto& b = *browser;
        // The pane widths must lie between minPaneWidth and maxPaneWidth whatever the tree held;
        // the width tests show those limits as 150 and 300.
        EXPECT_GE (b.getLeftPaneWidth(), ContentBrowser::minPaneWidth);
        EXPECT_LE (b.getLeftPaneWidth(), ContentBrowser::maxPaneWidth);
        EXPECT_GE (b.getRightPaneWidth(), ContentBrowser::minPaneWidth);
        EXPECT_LE (b.getRightPaneWidth(), ContentBrowser::maxPaneWidth);
        // A damaged name must not rename the browser, since foreign names are ignored.
        EXPECT_EQ (b.getBrowserName(), plugin.getPresetKindName (0));
        EXPECT_EQ (b.getSourcesManager().sources.size(), 2);
        // Every listed item is a record of a listed source that passes the search box's text.
        const auto text = b.getSearchInput().getText();
        for (auto* item : b.getResultsList().getItems())
        {
            ASSERT_NE (item, nullptr);
            EXPECT_TRUE (b.getSourcesManager().sources.contains (item->source));
            // findItem must return the very record the list holds, so no listed item is a record
            // its source no longer owns.
            EXPECT_EQ (item->source->findItem (item->name), item);
            EXPECT_TRUE (text.isEmpty() || item->name.containsIgnoreCase (text));
        }
        // The filter's selection stays inside its taxonomy.
        const auto& filters = b.getFiltersEditor();
        // getAllTags is read on both sides, so a tag the damaged tree named outside the taxonomy
        // fails here with the tag printed.
        for (const auto& tag : filters.selection.getAllTags())
            EXPECT_TRUE (filters.taxonomy.getAllTags().contains (tag)) << tag;
        // What it writes it reads back unchanged.
        const auto written = b.getState();
        // Reading its own output and writing again must give an equivalent tree, so whatever a
        // damaged tree left behind is stable.
        b.setState (written);
        EXPECT_TRUE (b.getState().isEquivalentTo (written));
    }
};

} // namespace

// Each tree carries leftPane 260, yet the width stays at 200, the width the browser starts with.
// So a tree whose type or name differs in any way, even only in letter case, or an invalid tree,
// is passed over as a whole.
TEST_F (ContentBrowserStateTest, ForeignElementsAreIgnoredWhole)
{
    struct Case
    {
        const char* what;
        juce::ValueTree tree;
    };
    auto renamed = element ({ { "leftPane", 260 } });
    renamed.setProperty ("name", browser->getBrowserName().toUpperCase(), nullptr);
    auto otherType = juce::ValueTree ("Browser");
    // copyPropertiesFrom keeps the matching name and the width; only the type differs from a tree
    // that would be read.
    otherType.copyPropertiesFrom (element ({ { "leftPane", 260 } }), nullptr);
    auto lowerType = juce::ValueTree ("contentbrowser");
    lowerType.copyPropertiesFrom (element ({ { "leftPane", 260 } }), nullptr);
    auto noName = element ({ { "leftPane", 260 } });
    // Without "name" even a correct type is not enough.
    noName.removeProperty ("name", nullptr);
    const Case cases[] = { { "name in other letters", renamed }, { "other type", otherType },
                           { "type in other letters", lowerType }, { "no name", noName }, { "invalid", {} } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        browser->setState (c.tree);
        EXPECT_EQ (browser->getLeftPaneWidth(), 200);
    }
}

TEST_F (ContentBrowserStateTest, WidthsClampAndMissingFlagsExpandEverything)
{
    struct Case
    {
        juce::var value;
        int expected;
    };
    // Readings from these cases: numbers clamp to 150..300 (90 → 150, 1000 → 300), texts are read
    // as numbers with spaces around them allowed ("  260  " → 260), and texts that are no number,
    // are empty, negative or "nan" give 150.
    const Case cases[] = { { 90, 150 }, { 1000, 300 }, { 222, 222 }, { "abc", 150 }, { "1e12", 300 }, { 1.0e12, 300 },
                           { "-5", 150 }, { "nan", 150 }, { "  260  ", 260 }, { "", 150 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.value.toString());
        // Both panes get the same value, so both sides share one reading rule.
        browser->setState (element ({ { "leftPane", c.value }, { "rightPane", c.value } }));
        EXPECT_EQ (browser->getLeftPaneWidth(), c.expected);
        EXPECT_EQ (browser->getRightPaneWidth(), c.expected);
    }

    // Without the properties the widths stay; collapsed blocks expand again.
    browser->setState (element ({ { "leftPane", 222 } }));
    browser->setState (element ({ { "sourcesExpanded", "0" }, { "filtersExpanded", "0" }, { "tagsExpanded", "0" },
                                  { "authorExpanded", "0" }, { "descExpanded", "0" } }));
    EXPECT_EQ (browser->getLeftPaneWidth(), 222);
    EXPECT_EQ (expandedFlags(), juce::Array<bool> ({ false, false, false, false, false }));
    // Collapsing a block also hides its component, not only the header arrow.
    EXPECT_FALSE (browser->getSourcesManager().isVisible());
    EXPECT_FALSE (browser->getFiltersEditor().isVisible());
    // A tree with only its name turns every missing flag back to expanded, unlike a missing width.
    browser->setState (element ({}));
    EXPECT_EQ (expandedFlags(), juce::Array<bool> ({ true, true, true, true, true }));
    EXPECT_TRUE (browser->getSourcesManager().isVisible());
}

TEST_F (ContentBrowserStateTest, BoolTextsAndALongSearch)
{
    struct Case
    {
        juce::var text;
        bool expected;
    };
    // Readings from these cases: "1", "2", "true" in any case and "Yes" are true; "0", "0.0",
    // "no", "false", "" and unknown text such as "banana" are false.
    const Case cases[] = { { "1", true }, { "0", false }, { "true", true }, { "TRUE", true }, { "Yes", true }, { "2", true },
                           { "no", false }, { "false", false }, { "", false }, { "0.0", false }, { "banana", false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.toString());
        // The property is spelled "favorite" here, while the toggle's getter is
        // getFavouriteToggle.
        browser->setState (element ({ { "pinned", c.text }, { "favorite", c.text }, { "sourcesExpanded", c.text } }));
        EXPECT_EQ (browser->getPinnedToggle().getToggleState(), c.expected);
        EXPECT_EQ (browser->getFavouriteToggle().getToggleState(), c.expected);
        EXPECT_EQ (expandedFlags()[0], c.expected);
    }

    // Ten thousand 'k' characters match no item name, so the list goes empty, and the text must
    // come back whole.
    const auto longText = juce::String::repeatedString ("k", 10000);
    browser->setState (element ({ { "search", longText } }));
    EXPECT_EQ (browser->getSearchInput().getText(), longText);
    EXPECT_TRUE (browser->getResultsList().getItems().isEmpty());
    browser->setState (element ({}));
    EXPECT_TRUE (browser->getSearchInput().getText().isEmpty()) << "a missing search empties the box";
    // With the search emptied the full set of five items is listed again.
    EXPECT_EQ (listedNames().size(), 5);
}

// Seeded and bounded: the same damaged trees on every run.
TEST_F (ContentBrowserStateTest, MutatedRealElementsReadAsTheRulesSay)
{
    // A real state with a width, a search and a pin, taken back through getState, gives the
    // mutations something to damage.
    browser->setState (element ({ { "leftPane", 240 }, { "search", "e" }, { "pinned", "1" } }));
    const auto real = browser->getState();
    // The fixed seed 25 makes every run build the same 300 trees, so a failure can be repeated.
    TestSupport::TextCorruption random (25);
    for (int i = 0; i < 300; ++i)
    {
        SCOPED_TRACE (i);
        auto tree = real.createCopy();
        // Each tree gets at least one mutation, and some get more, stacked on each other.
        for (int n = 1 + random.below (4); n > 0; --n)
            mutateBrowserState (tree, random);
        browser->setState (tree);
        // Work that setState posts is run before the checks, so they see the settled browser.
        TestSupport::pumpMessages();
        expectSane();
        // The loop stops at the first failing tree so one fault does not give up to 300 reports.
        if (HasFailure())
            break;
    }
}
