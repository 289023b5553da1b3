/*
 * Tests for the sources pane, each built on a PaneFixture that supplies the pane (`sources`), a
 * plugin, an `ownedSources` list that keeps sources alive, and `pump()` to deliver queued work.
 * They cover how rows follow the added sources, how row clicks and item menus drive a source or
 * the pane's callbacks, how reports coalesce, how tags are gathered, and how `getState`/`setState`
 * write and read which sources are on and which items are pinned. `setState` is fed both
 * well-formed and malformed trees.
 */
#include "PaneFixture.h"

#include "browser/BrowserIcons.h"

using namespace BrowserTests;

namespace
{
// Turns XML text into a ValueTree. Malformed text gives a default-constructed, invalid tree
// instead of failing, so a test can hand `setState` whatever the text yields.
juce::ValueTree parse (const juce::String& xml)
{
    auto element = juce::parseXML (xml);
    return element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree();
}

// Flattens a menu into (item ID, text) pairs in menu order, so a whole menu compares in one
// EXPECT_EQ. The iterator is not recursive, so only top-level items are listed.
std::vector<std::pair<int, juce::String>> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<std::pair<int, juce::String>> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        entries.emplace_back (it.getItem().itemID, it.getItem().text);
    return entries;
}

/** A removable source, as an imported bank is. */
class RemovableSource : public MemorySource
{
public:
    using MemorySource::MemorySource;
    // This override is the only difference from MemorySource, and it is what makes the pane offer
    // "Remove" for this row.
    bool isRemovable() override { return true; }
};
} // namespace

// The second argument marks a source read-only: Factory is read-only, User and Second are
// writable.
TEST_F (PaneFixture, TheFirstWritableSourceBecomesTheDefaultAndRowsFollowTheSources)
{
    auto& factory = addMemorySource ("Factory", true, { "F" });
    auto& user = addMemorySource ("User", false, { "U" });
    auto& second = addMemorySource ("Second", false, { "S" });

    // User and Second are both writable, and User was added first, so it is the default.
    EXPECT_EQ (sources.defaultWritableSource, &user);
    ASSERT_EQ (sources.rows.size(), 3);
    EXPECT_EQ (sources.rows[0]->getButtonText(), "Factory");
    EXPECT_EQ (sources.rows[2]->source, &second);
    // With a width of 180 the three rows stack at x = 5, each 20 high, so row i sits at y = 20 * i
    // and the pane is 3 * 20 = 60 high.
    sources.width = 180;
    sources.layoutRows();
    EXPECT_EQ (sources.getBounds().getHeight(), 60);
    EXPECT_EQ (sources.getWidth(), 180);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (sources.rows[i]->getPosition(), juce::Point<int> (5, 20 * i));
        EXPECT_EQ (sources.rows[i]->getHeight(), 20);
    }
    // Factory's single item is counted without any explicit refresh by the test.
    EXPECT_EQ (factory.getNumItems(), 1) << "adding refreshes the source";
}

TEST_F (PaneFixture, RowClicksSwitchTheirSourceAndTheMenuOffersRemoveAndRewriteOnlyWhereTheyApply)
{
    auto& factory = addMemorySource ("Factory", true, { "F" });
    auto& user = addMemorySource ("User", false, { "U" });
    // A read-only but removable source, kept in `ownedSources` so it outlives its use by the pane.
    auto* bank = new RemovableSource (plugin, "Bank", true);
    ownedSources.add (bank);
    addSource (*bank);
    int on = 0, off = 0;
    sources.onSourceActivated = [&] { ++on; };
    sources.onSourceDeactivated = [&] { ++off; };

    auto* row = sources.rows[1];
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    // Sources start on, so the first left click on the User row switches it off and the second
    // switches it back on, firing each callback exactly once.
    row->mouseUp (mouseEvent (*row, { 3, 3 }, left));
    EXPECT_FALSE (user.isActive());
    EXPECT_FALSE (row->getToggleState());
    row->mouseUp (mouseEvent (*row, { 3, 3 }, left));
    EXPECT_TRUE (user.isActive());
    EXPECT_TRUE (row->getToggleState());
    EXPECT_EQ (on, 1);
    EXPECT_EQ (off, 1);
    // After this middle-button click and the click on the disabled pane, User is still on, so
    // neither toggled it.
    row->mouseUp (mouseEvent (*row, { 3, 3 }, juce::ModifierKeys (juce::ModifierKeys::middleButtonModifier)));
    sources.setEnabled (false);
    row->mouseUp (mouseEvent (*row, { 3, 3 }, left));
    EXPECT_TRUE (user.isActive()) << "a disabled pane ignores clicks";
    sources.setEnabled (true);

    using Entries = std::vector<std::pair<int, juce::String>>;
    // Item 1 "Reload" is on every row, item 2 "Remove" only on the removable bank, and item 3
    // "Rewrite" is absent until developer mode is on.
    EXPECT_EQ (entriesOf (sources.createItemMenu (*sources.rows[0])), (Entries { { 1, "Reload" } }));
    EXPECT_EQ (entriesOf (sources.createItemMenu (*sources.rows[2])), (Entries { { 1, "Reload" }, { 2, "Remove" } }));
    EXPECT_EQ (entriesOf (sources.createItemMenu (*sources.rows[1])), (Entries { { 1, "Reload" } }))
        << "no developer mode";

    // The hidden developer mode: the "superpowers" file holds the build's digest, on a branch that is not "master".
    const juce::String digest ("0123456789abcdef");
    // Both the file contents and the plugin's digest are set to the same string. The ASSERT stops
    // the test if the mode did not switch on, since the menu checks below depend on it.
    plugin.getNamedFolder ("UserData").getChildFile ("superpowers").replaceWithText (digest);
    plugin.setDeveloperDigest (digest);
    ASSERT_TRUE (plugin.hasSuperpowers());
    EXPECT_EQ (entriesOf (sources.createItemMenu (*sources.rows[1])), (Entries { { 1, "Reload" }, { 3, "Rewrite" } }));
    // Even in developer mode the read-only Factory row gets no "Rewrite".
    EXPECT_EQ (entriesOf (sources.createItemMenu (*sources.rows[0])), (Entries { { 1, "Reload" } }));

    ContentSource* removed = nullptr;
    ContentSource* rewritten = nullptr;
    sources.onRemoveRequested = [&] (ContentSource* s) { removed = s; };
    sources.onRewriteRequested = [&] (ContentSource* s) { rewritten = s; };
    // IDs 2 and 3 go to the remove and rewrite callbacks with the chosen source. ID 0, a dismissed
    // menu, must trigger neither, or `removed` would no longer be the bank.
    sources.itemMenuChosen (bank, 2);
    sources.itemMenuChosen (&user, 3);
    sources.itemMenuChosen (&factory, 0);
    EXPECT_EQ (removed, bank);
    EXPECT_EQ (rewritten, &user);
}

TEST_F (PaneFixture, ReloadListsAFileAddedOnDiskAndReportsOnce)
{
    // A source backed by a folder on disk, starting with one item.
    auto& folder = addFolderSource ({ "Kick" });
    int reports = 0;
    sources.onSourcesChanged = [&] { ++reports; };
    // Reports from setting up are flushed and then forgotten, so only the changes below are
    // counted.
    pump();
    reports = 0;

    // The new file appears on disk only; the source still lists one item until it rescans.
    BasePlugin::writeXmlFile (*ContentTests::TextItemFormat::makeDocument ("x"), root.folder.getChildFile ("User/Snare.txi"));
    auto& user = addMemorySource ("Other", false, { "A" });
    // Several refreshes across two sources before a pump must give a single report.
    folder.refresh (false);
    user.refresh (true);
    folder.refresh (false);
    EXPECT_EQ (folder.getNumItems(), 1) << "a plain refresh does not rescan";
    pump();
    EXPECT_EQ (reports, 1) << "reports in a row coalesce";

    // Menu item 1, Reload, rescans the folder, so the new file shows up as a second item and one
    // further report follows.
    sources.itemMenuChosen (&folder, 1);
    EXPECT_EQ (folder.getNumItems(), 2);
    pump();
    EXPECT_EQ (reports, 2);
}

TEST_F (PaneFixture, AllTagsListEachSourcesOwnThenUserTagsOnce)
{
    auto& factory = addMemorySource ("Factory", true);
    ContentItemInfo kick, snare;
    kick.tags = { "Kick", "Dry" };
    snare.tags = { "Snare", "Dry" };
    factory.add ("K", kick);
    factory.add ("S", snare);
    factory.refresh (true);
    // Changing K's tags adds "Mine", which must appear after the plain refresh.
    factory.setItemTags ("K", { "Kick", "Dry", "Mine" });
    factory.refresh (false);
    auto& user = addMemorySource ("User", false);
    ContentItemInfo wet;
    wet.tags = { "Wet", "Kick" };
    user.add ("W", wet);
    user.refresh (true);
    user.setActive (false);

    // Across both sources the distinct tags are Kick, Dry, Mine, Snare and Wet, five in all,
    // although Kick and Dry each occur more than once.
    const auto tags = sources.getAllTags();
    EXPECT_TRUE (tags.contains ("Mine"));
    EXPECT_TRUE (tags.contains ("Wet")) << "sources that are off count too";
    auto unique = tags;
    // With case-sensitive duplicate removal leaving the list unchanged, no tag is repeated.
    unique.removeDuplicates (false);
    EXPECT_EQ (unique, tags);
    EXPECT_EQ (tags.size(), 5);
}

TEST_F (PaneFixture, TheStateListsActiveSourcesAndPinnedItemsAndReadsBackExactly)
{
    auto& factory = addMemorySource ("Factory", true, { "F1" });
    auto& user = addMemorySource ("User", false, { "Pinned one", "Other" });
    user.setActive (false);
    user.setPinned ("Pinned one", true);

    const auto state = sources.getState();
    const auto xml = state.toXmlString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
    // Only active sources go into `activeSources`. Each source gets an element with its "pinned"
    // attributes, and that element is written even when it holds no items.
    EXPECT_EQ (xml, "<SourcesManager activeSources=\"Factory\"><Sources><ContentSource name=\"Factory\">"
                    "<UserAttributes name=\"pinned\"/></ContentSource><ContentSource name=\"User\">"
                    "<UserAttributes name=\"pinned\"><item name=\"Pinned one\"/></UserAttributes></ContentSource>"
                    "</Sources></SourcesManager>");

    factory.setActive (false);
    user.setActive (true);
    user.setPinned ("Pinned one", false);
    int calls = 0;
    // One counter serves all three callbacks, so `calls` stays 0 only if `setState` fires none of
    // them.
    sources.onSourceActivated = sources.onSourceDeactivated = sources.onSourcesChanged = [&] { ++calls; };
    sources.setState (state);
    EXPECT_TRUE (factory.isActive());
    EXPECT_FALSE (user.isActive());
    EXPECT_TRUE (sources.rows[0]->getToggleState());
    EXPECT_FALSE (sources.rows[1]->getToggleState());
    EXPECT_TRUE (user.getPinned().contains ("Pinned one"));
    EXPECT_EQ (calls, 0);

    // Every source off: an empty attribute, read back as every source off.
    factory.setActive (false);
    // With every source off the attribute is written empty rather than left out; the next test
    // shows that a missing attribute reads differently.
    EXPECT_EQ (sources.getState().getProperty ("activeSources").toString(), "");
    EXPECT_TRUE (sources.getState().hasProperty ("activeSources"));
    factory.setActive (true);
    // ValueTree::setProperty returns the tree itself, so the state with an empty attribute is what
    // `setState` receives.
    sources.setState (sources.getState().setProperty ("activeSources", "", nullptr));
    EXPECT_FALSE (factory.isActive() || user.isActive());
}

TEST_F (PaneFixture, BadStatesFollowTheReadingRules)
{
    auto& factory = addMemorySource ("Factory", true, { "F1" });
    auto& user = addMemorySource ("User", false, { "A", "B" });
    // The name contains ';', the separator used in `activeSources`.
    auto* odd = new MemorySource (plugin, "Odd;Name", false);
    ownedSources.add (odd);
    addSource (*odd);

    struct Case
    {
        const char* name;
        juce::String xml;
        bool factoryOn, userOn, oddOn;
        juce::StringArray userPinned;
    };
    // A source the state names (as on, or in its list) takes what the state says; one it names
    // nowhere, such as a source added since the state was written, is on, as a new source is.
    const juce::String allListed ("<Sources><ContentSource name=\"Factory\"/><ContentSource name=\"User\"/>"
                                  "<ContentSource name=\"Odd;Name\"/></Sources>");
    // Trace of the "unknown source" case: "Gone" matches no source, so its pin of "A" goes
    // nowhere. User is in the active list and comes on, while Factory and Odd are listed but not
    // active, so both go off. In "foreign type" the root is not SourcesManager, so the starting
    // states stay as they were.
    const Case cases[] = {
        { "foreign type: nothing", "<Sources activeSources=\"\"/>", true, false, true, {} },
        { "a state naming no source: every source on", "<SourcesManager/>", true, true, true, {} },
        { "missing attribute: every listed source off", "<SourcesManager>" + allListed + "</SourcesManager>", false, false, false, {} },
        { "case matters", "<SourcesManager activeSources=\"factory;USER\">" + allListed + "</SourcesManager>", false, false, false, {} },
        { "a source named nowhere is on", "<SourcesManager activeSources=\"Factory\"><Sources><ContentSource name=\"Factory\"/>"
                                          "<ContentSource name=\"Odd;Name\"/></Sources></SourcesManager>",
          true, true, false, {} },
        { "names in other letters or foreign children name nothing",
          "<SourcesManager activeSources=\"\"><Sources><Pinned name=\"User\"/><ContentSource name=\"user\"/>"
          "<ContentSource name=\"Factory\"/></Sources></SourcesManager>",
          false, true, true, {} },
        { "an unknown source is skipped", "<SourcesManager activeSources=\"Gone;User\"><Sources>"
                                          "<ContentSource name=\"Gone\"><UserAttributes name=\"pinned\"><item name=\"A\"/>"
                                          "</UserAttributes></ContentSource><ContentSource name=\"Factory\"/>"
                                          "<ContentSource name=\"Odd;Name\"/></Sources></SourcesManager>",
          false, true, false, {} },
        { "a name with ; never comes back on", "<SourcesManager activeSources=\"Odd;Name;Factory\">" + allListed + "</SourcesManager>",
          true, false, false, {} },
        { "foreign children and missing names are skipped",
          "<SourcesManager activeSources=\"User\"><Sources><Pinned name=\"User\"/><ContentSource>"
          "<UserAttributes name=\"pinned\"><item name=\"A\"/></UserAttributes></ContentSource>"
          "<ContentSource name=\"User\"><UserAttributes name=\"pinned\"><item name=\"B\"/><item/><item name=\"Z\"/>"
          "<thing name=\"A\"/></UserAttributes></ContentSource></Sources></SourcesManager>",
          true, true, true, { "B" } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The user source starts off, so that switching on shows.
        for (auto* source : sources.sources)
        {
            // Before each case, every source but User is on and A and B are unpinned. This way a
            // case that switches User on or pins an item shows the change.
            source->setActive (source != &user);
            source->setPinned ("A", false);
            source->setPinned ("B", false);
        }
        // Rows are synced without notification, so resetting fires no callbacks.
        for (auto* row : sources.rows)
            row->setToggleState (row->source->isActive(), juce::dontSendNotification);
        sources.setState (parse (c.xml));
        EXPECT_EQ (factory.isActive(), c.factoryOn);
        EXPECT_EQ (user.isActive(), c.userOn);
        EXPECT_EQ (odd->isActive(), c.oddOn);
        EXPECT_EQ (user.getPinned().getNames(), c.userPinned);
        // After `setState` every row's toggle must match its source.
        for (auto* row : sources.rows)
            EXPECT_EQ (row->getToggleState(), row->source->isActive());
    }
}

TEST_F (PaneFixture, AHundredThousandPinnedNamesKeepOnlyTheSourcesItems)
{
    // Of the 100000 pinned names only "Item 7" and "Item 99999" are items of User, so only they
    // stay pinned. "Kept" is never named, so it stays unpinned.
    auto& user = addMemorySource ("User", false, { "Item 7", "Item 99999", "Kept" });
    juce::ValueTree state ("SourcesManager");
    state.setProperty ("activeSources", "User", nullptr);
    juce::ValueTree sourcesList ("Sources"), source ("ContentSource"), pinned ("UserAttributes");
    source.setProperty ("name", "User", nullptr);
    pinned.setProperty ("name", "pinned", nullptr);
    for (int i = 0; i < 100000; ++i)
    {
        juce::ValueTree item ("item");
        item.setProperty ("name", "Item " + juce::String (i), nullptr);
        pinned.appendChild (item, nullptr);
    }
    source.appendChild (pinned, nullptr);
    sourcesList.appendChild (source, nullptr);
    state.appendChild (sourcesList, nullptr);

    sources.setState (state);
    EXPECT_EQ (user.getPinned().getNames(), juce::StringArray ({ "Item 7", "Item 99999" }));
    EXPECT_TRUE (user.findItem ("Item 7")->pinned);
    EXPECT_FALSE (user.findItem ("Kept")->pinned);
}

TEST_F (PaneFixture, ASourceOutlivingItsPaneNoLongerReportsToIt)
{
    auto* source = new MemorySource (plugin, "Lone", false);
    ownedSources.add (source);
    {
        // The pane lives only in this scope, while the source lives on in `ownedSources`.
        SourcesManager pane (&host);
        pane.sources.add (source);
        pane.addSource (source);
        pane.rebuildItems();
    }
    // Changes after the pane is destroyed must not reach it. The source's `onItemsChanged` is
    // expected to be empty by now.
    source->add ("X");
    source->refresh (true);
    pump();
    EXPECT_EQ (source->getNumItems(), 1);
    EXPECT_FALSE ((bool) source->onItemsChanged);
}

TEST_F (PaneFixture, RowsShowAPersonForWritableAndAFactoryForReadOnlySources)
{
    addMemorySource ("Factory", true, { "F" });
    addMemorySource ("User", false, { "U" });
    for (auto* row : sources.rows)
    {
        SCOPED_TRACE (row->getButtonText());
        auto* icon = row->getCurrentIcon();
        ASSERT_NE (icon, nullptr);
        const auto expected = row->source->isReadOnly() ? BrowserIcons::factory() : BrowserIcons::person();
        const auto other = row->source->isReadOnly() ? BrowserIcons::person() : BrowserIcons::factory();
        // Drawable bounds serve to tell the icons apart. The EXPECT_NE also checks that the two
        // icons really differ by their bounds.
        EXPECT_EQ (icon->getDrawableBounds(), expected->getDrawableBounds());
        EXPECT_NE (icon->getDrawableBounds(), other->getDrawableBounds());
        EXPECT_FLOAT_EQ (row->iconScale, 0.55f);
    }
}
