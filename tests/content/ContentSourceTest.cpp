/*
 * Tests the ContentSource base through MemoryContent, whose items live in a vector, so search,
 * lookup, import, removal, tags, favourites, pins and saved state are checked without any storage
 * format. Each test builds a source through makeSource, which refreshes it so scanItems publishes
 * four items. User data goes to files in the plug-in's settings folder named after the source,
 * such as "User.favorites" and "User.tagging". pump runs pending messages before files are read.
 * Later tests check the exact text of these files, that an unwritable or broken file leaves both
 * the file and the in-memory set unchanged, and that a source with no changes writes nothing.
 */
#include "ContentFixture.h"

#include "content/FilterDesign.h"
#include "content/StringLists.h"
#include "support/ScopedReadOnlyFolder.h"

#include <functional>

using namespace ContentTests;

namespace
{
/** A source over a list held in memory: the base's behaviour without any storage format. */
class MemoryContent : public ContentSource
{
public:
    MemoryContent (BasePlugin& plugin, const juce::String& sourceName, bool isReadOnly, bool withTagging, bool withAttributes)
        : ContentSource (plugin, sourceName, 0, isReadOnly, withTagging, withAttributes)
    {
    }

    // Rebuilds the whole list from stored on every scan, whatever the flag, and hands it to
    // setItems. Items carry only their stored tags, so favourite flags and user tags must come
    // from the base's refresh.
    void scanItems (bool) override
    {
        juce::OwnedArray<ContentItem> list;
        for (const auto& [itemName, tags] : stored)
        {
            ContentItemInfo info;
            info.tags = tags;
            list.add (new ContentItem (this, itemName, info));
        }
        setItems (list);
    }

    bool deleteItem (const ContentItem& item) override
    {
        // Erases the first entry whose name matches exactly; returning false lets removeItem
        // report failure, as the second removal of Gamma expects.
        for (auto it = stored.begin(); it != stored.end(); ++it)
            if (it->first == item.name)
            {
                stored.erase (it);
                return true;
            }
        return false;
    }

    // Always succeeds and ignores the file's contents; the item is stored under the name the base
    // chose.
    bool importItemFile (const juce::File&, const juce::String& itemName) override
    {
        stored.push_back ({ itemName, {} });
        appendItem (ContentItem (this, itemName));
        return true;
    }

    juce::StringArray getBuiltInTags() override { return builtIn; }

    std::vector<std::pair<juce::String, juce::StringArray>> stored;
    juce::StringArray builtIn;
};

class ContentSourceTest : public ContentFixture
{
protected:
    // Defaults to a writable "User" source with user tagging and attributes on. The stored names
    // include "Alpha" and "alphabet", which share a prefix and differ in case, and items both with
    // and without tags.
    std::unique_ptr<MemoryContent> makeSource (bool readOnly = false, bool userTagging = true, bool userAttributes = true,
                                               const juce::String& name = "User")
    {
        auto source = std::make_unique<MemoryContent> (plugin, name, readOnly, userTagging, userAttributes);
        source->stored = { { "Alpha", { "A", "B", "D" } }, { "beta", { "A", "D" } }, { "Gamma", { "c" } }, { "alphabet", {} } };
        source->refresh (true);
        return source;
    }

    // Builds a FilterDesign whose groups are the given ones, in order.
    static FilterDesign filterOf (std::initializer_list<TagGroup> groups)
    {
        FilterDesign design;
        design.name = "State";
        for (const auto& g : groups)
            design.groups.add (g);
        return design;
    }

    // Settings files live in the fixture's "settings" folder under the test root.
    juce::File settingsFile (const juce::String& name) const { return plugin.settings.getChildFile (name); }
};
} // namespace

TEST_F (ContentSourceTest, SearchFiltersByTextTagsAndSwitches)
{
    auto source = makeSource();
    source->getFavourites().set ("Gamma", true);
    source->getPinned().set ("beta", true);
    pump();                      // the pinned set refreshes the pins itself
    source->refresh (false);     // favourite flags come with a refresh

    // allAB needs both A and B; anyCD needs at least one of C or D.
    const TagGroup allAB { "g1", { "A", "B" }, TagsOperator::All };
    const TagGroup anyCD { "g2", { "C", "D" }, TagsOperator::Any };
    // A group with no tags is expected to pass every item.
    const TagGroup emptyAll { "g3", {}, TagsOperator::All };
    // Gamma's tag is "c", so an empty result shows that tag matching is case-sensitive, while text
    // search ("ALPHA" finding Alpha and alphabet) is not.
    const TagGroup lowerC { "", { "C" }, TagsOperator::Any };

    struct Case
    {
        FilterDesign filter;
        const char* text;
        bool favouritesOnly, pinnedOnly;
        juce::StringArray expected;
    };
    // Results keep the stored order. With both groups, only Alpha (A, B, D) passes, because beta
    // lacks B. With both switches on, an item must be favourite and pinned, and none is.
    const Case cases[] = {
        { {}, "", false, false, { "Alpha", "beta", "Gamma", "alphabet" } },
        { {}, "ALPHA", false, false, { "Alpha", "alphabet" } },
        { {}, "ET", false, false, { "beta", "alphabet" } },
        { filterOf ({ allAB, anyCD }), "", false, false, { "Alpha" } },
        { filterOf ({ anyCD }), "", false, false, { "Alpha", "beta" } },
        { filterOf ({ emptyAll }), "", false, false, { "Alpha", "beta", "Gamma", "alphabet" } },
        { filterOf ({ lowerC }), "", false, false, {} },
        { {}, "", true, false, { "Gamma" } },
        { {}, "", false, true, { "beta" } },
        { {}, "", true, true, {} },
    };

    for (size_t i = 0; i < std::size (cases); ++i)
    {
        const auto& c = cases[i];
        EXPECT_EQ (namesOf (source->search (c.filter, c.text, c.favouritesOnly, c.pinnedOnly)).joinIntoString (","),
                   c.expected.joinIntoString (","))
            << "case " << i;
    }

    // An inactive source returns nothing, even for an empty filter and empty text.
    source->setActive (false);
    EXPECT_TRUE (source->search ({}, "", false, false).isEmpty());
}

TEST_F (ContentSourceTest, FindItemPrefersTheExactNameAndRefusesAnEmptyOne)
{
    auto source = makeSource();
    EXPECT_EQ (source->findItem (""), nullptr);
    EXPECT_EQ (source->findItem ("missing"), nullptr);
    // With no exact match, the name is matched ignoring case.
    EXPECT_EQ (source->findItem ("BETA")->name, "beta");

    source->stored.push_back ({ "alpha", {} });
    source->refresh (true);
    // Once an exact "alpha" exists, it wins over "Alpha". "ALPHA" has no exact match and is
    // expected to give "Alpha", which comes before "alpha" in the list.
    EXPECT_EQ (source->findItem ("alpha")->name, "alpha");
    EXPECT_EQ (source->findItem ("Alpha")->name, "Alpha");
    EXPECT_EQ (source->findItem ("ALPHA")->name, "Alpha");
}

TEST_F (ContentSourceTest, RefreshCollectsItemTagsInOrder)
{
    auto source = makeSource();
    // Tags are gathered in first-seen order, not sorted: Alpha gives A, B, D, beta adds nothing
    // new, and Gamma adds c after D.
    EXPECT_EQ (source->getItemTags(), juce::StringArray ({ "A", "B", "D", "c" }));
}

TEST_F (ContentSourceTest, RemovingAPinnedFavouriteForgetsItEverywhere)
{
    auto source = makeSource();
    source->getPinned().set ("Gamma", true);
    source->getFavourites().set ("Gamma", true);
    source->getFavourites().set ("beta", true);
    pump();
    int changes = 0;
    source->onItemsChanged = [&] { ++changes; };

    // The name is matched ignoring case, onItemsChanged fires at least once, and the item leaves
    // both the pinned and the favourite sets.
    EXPECT_TRUE (source->removeItem ("GAMMA"));
    EXPECT_GE (changes, 1);
    pump();

    EXPECT_EQ (source->getItemNames(), juce::StringArray ({ "Alpha", "beta", "alphabet" }));
    EXPECT_FALSE (source->getPinned().contains ("Gamma"));
    EXPECT_FALSE (source->getFavourites().contains ("Gamma"));
    const auto favourites = settingsFile ("User.favorites").loadFileAsString();
    EXPECT_TRUE (favourites.contains ("beta"));
    EXPECT_FALSE (favourites.contains ("Gamma"));

    // Gamma is already gone, so a second removal fails.
    EXPECT_FALSE (source->removeItem ("Gamma"));
}

TEST_F (ContentSourceTest, ReadOnlySourcesRefuseImportAndRemoval)
{
    // A read-only source returns an empty name from importFile, refuses removal and saving, and
    // keeps all four items.
    auto source = makeSource (true);
    const auto file = root.folder.getChildFile ("x.txi");
    file.replaceWithText ("x");
    EXPECT_EQ (source->importFile (file), "");
    EXPECT_FALSE (source->removeItem ("Alpha"));
    EXPECT_FALSE (source->saveItem ("Alpha"));
    EXPECT_EQ (source->getNumItems(), 4);
}

TEST_F (ContentSourceTest, ImportingTwiceNumbersTheSecondName)
{
    auto source = makeSource();
    const auto file = root.folder.getChildFile ("Alpha.txi");
    file.replaceWithText ("x");
    // The name comes from the file name without its extension. "Alpha" is taken, so the copies
    // count up to "Alpha (1)" and then "Alpha (2)".
    EXPECT_EQ (source->importFile (file), "Alpha (1)");
    EXPECT_EQ (source->importFile (file), "Alpha (2)");
    const auto dotted = root.folder.getChildFile (".rc");
    dotted.replaceWithText ("x");
    // A file name starting with a dot is expected to keep its whole name.
    EXPECT_EQ (source->importFile (dotted), ".rc");
}

TEST_F (ContentSourceTest, UserTagsOfReadOnlyItemsKeepOnlyTheirOwnTagsInTheExactFileForm)
{
    auto source = makeSource (true);
    // Built-in tags are not stored as the user's own: beta's {"Bass", "Mine"} is saved as "Mine"
    // only.
    source->builtIn = { "Bass", "Dark" };

    EXPECT_TRUE (source->setItemTags ("beta", { "Bass", "Mine" }));
    EXPECT_TRUE (source->setItemTags ("Alpha", { "x", "y" }));
    EXPECT_TRUE (source->setItemTags ("alphabet", { "z" }));
    pump();
    // Entries come out sorted by item name whatever the order of the edits, under an XML header
    // with CRLF line endings.
    EXPECT_EQ (settingsFile ("User.tagging").loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<UserTagging>\r\n"
               "  <item name=\"Alpha\" tags=\"x|y\"/>\r\n"
               "  <item name=\"alphabet\" tags=\"z\"/>\r\n"
               "  <item name=\"beta\" tags=\"Mine\"/>\r\n"
               "</UserTagging>\r\n");

    // Leaving beta only built-in tags removes its entry from the file.
    EXPECT_TRUE (source->setItemTags ("beta", { "Bass" }));
    pump();
    EXPECT_FALSE (settingsFile ("User.tagging").loadFileAsString().contains ("beta"));

    // The refresh adds the user tags to the items and lists them once.
    EXPECT_TRUE (source->findItem ("Alpha")->info.tags.contains ("x"));
    // The user tags list each tag once, in order: x, y, z.
    EXPECT_EQ (source->getUserTags(), juce::StringArray ({ "x", "y", "z" }));
}

TEST_F (ContentSourceTest, FavouritesFileHasItsExactForm)
{
    auto source = makeSource();
    source->getFavourites().set ("beta", true);
    source->getFavourites().set ("Alpha", true);
    // toggle returns the new state, so Gamma is added and then removed and never reaches the file.
    // Alpha is written before beta although it was set later.
    EXPECT_TRUE (source->getFavourites().toggle ("Gamma"));
    EXPECT_FALSE (source->getFavourites().toggle ("Gamma"));
    pump();
    EXPECT_EQ (settingsFile ("User.favorites").loadFileAsString(),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<UserAttributes name=\"favorites\">\r\n"
               "  <item name=\"Alpha\"/>\r\n"
               "  <item name=\"beta\"/>\r\n"
               "</UserAttributes>\r\n");
}

TEST_F (ContentSourceTest, AUserDataEditThatCannotBeWrittenIsRefusedAndLeavesTheFileAndTheSetAsTheyWere)
{
    // An own tag of a factory item goes to the tagging file, a favourite to the favourites file;
    // each edit is answered only once its file holds it. The settings folder is write-protected.
    using Edit = std::function<bool (MemoryContent&, const juce::String&)>;
    using State = std::function<juce::String (MemoryContent&, const juce::String&)>;
    struct Case
    {
        const char* what;
        const char* fileName;
        Edit edit;
        State state;
    };
    const Case cases[] = {
        { "own tag", "Factory.tagging",
          [] (MemoryContent& s, const juce::String& item) { return s.setItemTags (item, { "A", "Mine" }); },
          [] (MemoryContent& s, const juce::String& item) { return s.getUserTagging().getTags (item).joinIntoString ("|"); } },
        { "favourite", "Factory.favorites",
          [] (MemoryContent& s, const juce::String& item) { return s.setFavourite (item, true); },
          [] (MemoryContent& s, const juce::String& item) { return juce::String (s.getFavourites().contains (item) ? "favourite" : ""); } },
    };

    int refused = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Makes a fresh read-only "Factory" source that reads the files anew, standing for the
        // next start of the plug-in.
        const auto restart = [this] {
            auto source = makeSource (true, true, true, "Factory");
            source->builtIn = { "A", "D" };
            return source;
        };
        auto source = restart();
        // What the file held before: an earlier edit of another item.
        ASSERT_TRUE (c.edit (*source, "Alpha"));
        pump();
        const auto file = settingsFile (c.fileName);
        juce::MemoryBlock before;
        // The raw bytes are kept so any change to the file can be detected exactly.
        ASSERT_TRUE (file.loadFileAsData (before));
        const auto earlier = c.state (*source, "Alpha");
        ASSERT_FALSE (earlier.isEmpty());
        ASSERT_TRUE (c.state (*source, "beta").isEmpty());

        {
            const TestSupport::ScopedReadOnlyFolder readOnly (plugin.settings);
            // Checking that the protection took hold keeps the refusal below from passing by
            // accident.
            ASSERT_TRUE (readOnly.active);
            // The edit can't be written, so it must report false rather than succeed in memory
            // only.
            const auto accepted = c.edit (*source, "beta");
            EXPECT_FALSE (accepted) << "an edit no file holds was answered as done";
            refused += accepted ? 0 : 1;
            pump();
            EXPECT_EQ (c.state (*source, "beta"), juce::String()) << "the source keeps what the file does not hold";
            // The refused change must not linger as an unsaved change in either set.
            EXPECT_FALSE (source->getUserTagging().hasUnsavedChanges() || source->getFavourites().hasUnsavedChanges());
            juce::MemoryBlock after;
            ASSERT_TRUE (file.loadFileAsData (after));
            EXPECT_TRUE (after == before) << "the file changed";
            // Hidden files are listed too, so a leftover temporary beside the data file would fail
            // this check.
            EXPECT_EQ (fileNamesIn (plugin.settings, true), juce::StringArray (c.fileName)) << "a temporary was left";

            // The next start, still protected: what the source showed is what it finds.
            source = restart();
            EXPECT_EQ (c.state (*source, "beta"), juce::String());
            EXPECT_EQ (c.state (*source, "Alpha"), earlier);
        }

        // Writable again, the same edit is kept across a start.
        EXPECT_TRUE (c.edit (*source, "beta"));
        const auto edited = c.state (*source, "beta");
        EXPECT_FALSE (edited.isEmpty());
        source = restart();
        EXPECT_EQ (c.state (*source, "beta"), edited);
        EXPECT_EQ (c.state (*source, "Alpha"), earlier);
        // The source is dropped before the file is deleted, so the next case starts with no file
        // and no live source.
        source.reset();
        ASSERT_TRUE (file.deleteFile());
    }
    // Records how many edits were refused in the test report.
    RecordProperty ("refused", refused);
}

TEST_F (ContentSourceTest, WithoutUserTaggingEveryTagChangeIsRefused)
{
    // Without user tagging, tag changes are refused whether or not the source is read-only.
    auto source = makeSource (true, false, false);
    EXPECT_FALSE (source->setItemTags ("Alpha", { "x" }));
    auto writable = makeSource (false, false, false);
    EXPECT_FALSE (writable->setItemTags ("Alpha", { "x" }));
}

TEST_F (ContentSourceTest, ATaggingEntryOfAVanishedItemIsGoneAtTheNextSave)
{
    plugin.settings.createDirectory();
    // Ghost is not among the items, so the save after an edit must drop its entry but keep
    // Alpha's.
    settingsFile ("User.tagging").replaceWithText ("<UserTagging><item name=\"Ghost\" tags=\"g\"/>"
                                                   "<item name=\"Alpha\" tags=\"a\"/></UserTagging>");
    auto source = makeSource (true);
    EXPECT_TRUE (source->setItemTags ("beta", { "b" }));
    pump();
    const auto text = settingsFile ("User.tagging").loadFileAsString();
    EXPECT_FALSE (text.contains ("Ghost"));
    EXPECT_TRUE (text.contains ("Alpha"));
    EXPECT_TRUE (text.contains ("beta"));
}

TEST_F (ContentSourceTest, PinnedStateElementRoundTripsOnlyForItsOwnSource)
{
    auto source = makeSource();
    source->getPinned().set ("Alpha", true);
    source->getPinned().set ("beta", true);
    pump();
    // The state tree has type ContentSource, the source's name, and a first child named "pinned"
    // holding the pins.
    const auto state = source->createStateTree();
    EXPECT_EQ (state.getType().toString(), "ContentSource");
    EXPECT_EQ (state["name"].toString(), "User");
    EXPECT_EQ (state.getChild (0)["name"].toString(), "pinned");

    auto other = makeSource();
    // Restoring onto another source with the same name sets the same pinned flags.
    other->restoreStateTree (state);
    EXPECT_TRUE (other->findItem ("Alpha")->pinned);
    EXPECT_TRUE (other->findItem ("beta")->pinned);
    EXPECT_FALSE (other->findItem ("Gamma")->pinned);

    auto renamed = state.createCopy();
    renamed.setProperty ("name", "Factory", nullptr);
    auto third = makeSource();
    third->getPinned().set ("Gamma", true);
    pump();
    // A tree naming a different source is ignored, so Gamma stays pinned.
    third->restoreStateTree (renamed);
    EXPECT_TRUE (third->getPinned().contains ("Gamma"));

    juce::ValueTree bare ("ContentSource");
    bare.setProperty ("name", "User", nullptr);
    // A tree with the right name but no pinned child clears every pin.
    third->restoreStateTree (bare);
    EXPECT_TRUE (third->getPinned().getNames().isEmpty());
    EXPECT_FALSE (third->findItem ("Gamma")->pinned);
}

TEST_F (ContentSourceTest, ASourceWithoutUserAttributesKeepsNoPinsAndWritesNoFavourites)
{
    // Without user attributes, restored pins are ignored. A favourite set in memory is not
    // written, even after the source is destroyed.
    auto source = makeSource (true, false, false, "Old Bank v1.6");
    auto state = makeSource()->createStateTree();
    state.setProperty ("name", "Old Bank v1.6", nullptr);
    state.getChild (0).appendChild (juce::ValueTree ("item", { { "name", "Alpha" } }), nullptr);

    source->restoreStateTree (state);
    EXPECT_FALSE (source->findItem ("Alpha")->pinned);
    source->getFavourites().set ("Alpha", true);
    pump();
    source.reset();
    EXPECT_FALSE (settingsFile ("Old Bank v1.6.favorites").exists());
}

TEST_F (ContentSourceTest, BrokenUserFilesReadAsEmptyAndStayUntouchedUntilAChange)
{
    const juce::MemoryBlock binary ("\x01\x02\xff\xfe\x00<UserTagging>", 18);
    // Four contents: empty, truncated XML, the binary block, and XML with a different root. Each
    // must read as empty. With no change made, both files must keep their exact bytes after the
    // source is destroyed.
    const juce::MemoryBlock contents[] = {
        {},
        juce::MemoryBlock ("<UserAttributes name=\"favorites\"><item name=\"Alpha\"/", 48),
        binary,
        juce::MemoryBlock ("<Foreign><item name=\"Alpha\"/></Foreign>", 40),
    };

    for (const auto& bytes : contents)
    {
        plugin.settings.createDirectory();
        settingsFile ("User.favorites").replaceWithData (bytes.getData(), bytes.getSize());
        settingsFile ("User.tagging").replaceWithData (bytes.getData(), bytes.getSize());
        {
            auto source = makeSource (true);
            EXPECT_TRUE (source->getFavourites().getNames().isEmpty());
            EXPECT_TRUE (source->getUserTags().isEmpty());
            pump();
        }
        for (const auto* fileName : { "User.favorites", "User.tagging" })
        {
            juce::MemoryBlock after;
            settingsFile (fileName).loadFileAsData (after);
            EXPECT_TRUE (after == bytes) << fileName;
        }
    }
}

TEST_F (ContentSourceTest, ASourceThatDiesUnrefreshedLeavesBothFilesAsTheyWere)
{
    plugin.settings.createDirectory();
    const juce::String favourites = "<UserAttributes name=\"favorites\"><item name=\"Alpha\"/></UserAttributes>";
    const juce::String tagging = "<UserTagging><item name=\"Alpha\" tags=\"mine\"/></UserTagging>";
    settingsFile ("User.favorites").replaceWithText (favourites);
    settingsFile ("User.tagging").replaceWithText (tagging);

    {
        // A source that is never refreshed, and one refreshed without edits, must both leave the
        // files byte for byte.
        MemoryContent idle (plugin, "User", true, true, true);
        pump();
    }
    EXPECT_EQ (settingsFile ("User.favorites").loadFileAsString(), favourites);
    EXPECT_EQ (settingsFile ("User.tagging").loadFileAsString(), tagging);

    {
        auto refreshed = makeSource (true);
        pump();
    }
    EXPECT_EQ (settingsFile ("User.favorites").loadFileAsString(), favourites);
    EXPECT_EQ (settingsFile ("User.tagging").loadFileAsString(), tagging);
}

TEST_F (ContentSourceTest, AnIdleSecondInstanceKeepsTheFirstOnesFavourite)
{
    auto first = makeSource();
    auto second = makeSource();
    first->getFavourites().set ("Gamma", true);
    pump();
    // The second source made no change, so no destruction may leave the file without Gamma, which
    // the third source must find.
    second.reset();
    first.reset();

    auto third = makeSource();
    EXPECT_TRUE (third->findItem ("Gamma")->favourite);
}

TEST_F (ContentSourceTest, AChangeToAnUnreadSetKeepsWhatTheFileHeld)
{
    plugin.settings.createDirectory();
    settingsFile ("User.favorites").replaceWithText ("<UserAttributes name=\"favorites\"><item name=\"Alpha\"/></UserAttributes>");
    {
        MemoryContent unrefreshed (plugin, "User", false, true, true);
        // The set was never read, yet the saved file must hold both the file's Alpha and the new
        // beta.
        unrefreshed.getFavourites().set ("beta", true);
        pump();
    }
    auto source = makeSource();
    EXPECT_TRUE (source->findItem ("Alpha")->favourite);
    EXPECT_TRUE (source->findItem ("beta")->favourite);
}

TEST (StringLists, HelpersCompareExactly)
{
    juce::StringArray target { "a", "B" };
    // Only strings missing by exact case are appended, in order: "b" is added despite "B", and "c"
    // only once.
    addMissingStrings (target, { "b", "a", "c", "c" });
    EXPECT_EQ (target, juce::StringArray ({ "a", "B", "b", "c" }));

    juce::StringArray list { "x", "y", "x" };
    // Only the first exact "x" is replaced.
    EXPECT_TRUE (replaceStringInArray (list, "x", "z"));
    EXPECT_EQ (list, juce::StringArray ({ "z", "y", "x" }));
    // Fails and leaves the list unchanged when the new string is already present; "X" fails
    // because the match is case-sensitive.
    EXPECT_FALSE (replaceStringInArray (list, "x", "y"));
    EXPECT_FALSE (replaceStringInArray (list, "X", "w"));
    EXPECT_EQ (list, juce::StringArray ({ "z", "y", "x" }));

    EXPECT_TRUE (containsAnyOf ({ "a", "b" }, { "c", "b" }));
    EXPECT_FALSE (containsAnyOf ({ "a", "b" }, { "A" }));
    // An empty second list never matches.
    EXPECT_FALSE (containsAnyOf ({ "a" }, {}));
}

TEST (StringLists, MakeUniqueNameCountsUpExactly)
{
    const juce::StringArray names { "Kit", "Kit (1)", "Snare" };
    struct Case
    {
        const char* base;
        const char* expected;
    };
    // Case-sensitive: "Kit" and "Kit (1)" are taken, so "Kit" becomes "Kit (2)". "kit" is free,
    // and an empty base stays empty.
    const Case cases[] = { { "Kit", "Kit (2)" }, { "kit", "kit" }, { "Snare", "Snare (1)" }, { "Hat", "Hat" }, { "", "" } };
    for (const auto& c : cases)
        EXPECT_EQ (makeUniqueName (names, c.base), juce::String (c.expected)) << c.base;
}

TEST (StringLists, MakeUniqueNameIgnoringCaseCountsUpPastNamesInOtherLetters)
{
    const juce::StringArray names { "Kit", "KIT (1)", "Snare" };
    struct Case
    {
        const char* base;
        const char* expected;
    };
    // Ignoring case, "kit" collides with "Kit" and "KIT (1)" and becomes "kit (2)". "kit (1)"
    // collides with "KIT (1)" and gets a suffix of its own, "kit (1) (1)".
    const Case cases[] = { { "Kit", "Kit (2)" }, { "kit", "kit (2)" }, { "SNARE", "SNARE (1)" }, { "Hat", "Hat" }, { "kit (1)", "kit (1) (1)" } };
    for (const auto& c : cases)
        EXPECT_EQ (makeUniqueNameIgnoringCase (names, c.base), juce::String (c.expected)) << c.base;
}
