/*
 * Exercises the results list on its own, through the pane fixture's sources. It covers the order
 * of results, cell layout and cell reuse while scrolling, selection by mouse and keys, the item
 * menu, pin and favourite marks, drags in and out, renames, and deletes, some of them run on a
 * worker thread. It also covers how the list behaves after a source rescan frees the records it
 * holds. Most tests add in-memory or folder sources, call search to fill the list, act on the list
 * directly, and then compare names, cells, the info pane and the files on disk.
 */
#include "PaneFixture.h"
#include "BrowserTestHelpers.h"

#include "core/BasePlugin.h"
#include "gui/DefaultLookAndFeel.h"

#include <algorithm>
#include <numeric>

using namespace BrowserTests;

namespace
{
// Gives "Item 1" up to "Item count". In the list's natural order "Item 10" follows "Item 9", not
// "Item 1".
juce::StringArray numbered (int count)
{
    juce::StringArray names;
    for (int i = 1; i <= count; ++i)
        names.add ("Item " + juce::String (i));
    return names;
}
} // namespace

//==================================================================================================
TEST_F (PaneFixture, NamesSortNaturallyIgnoringCaseAndEqualNamesPutTheReadOnlySourceFirst)
{
    auto& user = addMemorySource ("User", false, { "kick 10", "Kick 2", "snare", "Hat" });
    auto& factory = addMemorySource ("Factory", true, { "Snare", "Kick 1" });
    search();

    // Digits compare as numbers, so "Kick 2" comes before "kick 10". Letter case is ignored, so
    // the two snares tie and their order comes from the sources.
    EXPECT_EQ (shownNames(), juce::StringArray ({ "Hat", "Kick 1", "Kick 2", "kick 10", "Snare", "snare" }));
    // Indices 4 and 5 are the two snares. The factory is read-only, so its record takes the
    // earlier place of the tie.
    EXPECT_EQ (list.getItems()[4]->source, &factory);
    EXPECT_EQ (list.getItems()[5]->source, &user);
    // Six cells, one per record: a name shared across sources is not merged.
    EXPECT_EQ (list.getNumCells(), 6);
}

TEST_F (PaneFixture, EveryResultSetIsInTheOrderOfAFreshSortWhateverChangedSinceTheLast)
{
    // The list keeps each record's place from an earlier sort; what changes a place must not be
    // missed: a name changed in place, records replaced by a rescan, a source of another kind.
    auto& user = addMemorySource ("User", false, { "kick 10", "Kick 2", "snare", "Hat", "Tom 3" });
    auto& factory = addMemorySource ("Factory", true, { "Snare", "Kick 1", "Tom 3" });
    addMemorySource ("More", true, { "Snare", "hat" });
    // Hands the list a set and compares the result with a fresh sort of the same set. Any place
    // the list kept from an earlier sort shows up as a difference.
    const auto matchesAFreshSort = [this] (const juce::Array<ContentItem*>& found) {
        auto expected = found;
        ResultsList::sortItems (expected);
        list.setItems (found);
        // The list sorts its own copy, so found is passed in still in the order it was given.
        return list.getItems() == expected;
    };
    // Collects a text search over each source, in the sources pane's order, unsorted.
    const auto withText = [this] (const juce::String& text) {
        juce::Array<ContentItem*> found;
        for (auto* source : sources.sources)
            found.addArray (source->search ({}, text, false, false));
        return found;
    };

    EXPECT_TRUE (matchesAFreshSort (searchAll()));
    // "hat" comes from the read-only More and goes before User's "Hat". The snares of Factory and
    // More precede User's "snare", and Factory's "Tom 3" precedes User's.
    EXPECT_EQ (shownNames(), juce::StringArray ({ "hat", "Hat", "Kick 1", "Kick 2", "kick 10", "Snare", "Snare", "snare", "Tom 3", "Tom 3" }));
    EXPECT_TRUE (matchesAFreshSort (withText ("k")));

    // The record is renamed where it stands, so the list cannot rely on the place it remembered
    // for it and must bring "Aaa" to the front.
    user.editItem ("Tom 3", [] (ContentItem& record) { record.name = "Aaa"; });
    EXPECT_TRUE (matchesAFreshSort (searchAll()));
    EXPECT_EQ (shownNames()[0], "Aaa");
    factory.editItem ("Kick 1", [] (ContentItem& record) { record.name = "Kick 99"; });
    EXPECT_TRUE (matchesAFreshSort (withText ("kick")));
    EXPECT_EQ (shownNames(), juce::StringArray ({ "Kick 2", "kick 10", "Kick 99" }));

    // A forced refresh replaces the records, so the places remembered for the old ones no longer
    // apply. The new "Clap" must still land in order.
    user.add ("Clap");
    user.refresh (true);
    factory.refresh (true);
    TestSupport::pumpMessages();
    EXPECT_TRUE (matchesAFreshSort (searchAll()));
    EXPECT_TRUE (matchesAFreshSort (withText ("a")));
    EXPECT_TRUE (matchesAFreshSort (searchAll()));
    // Given in another order, equal items keep the order they were given in.
    auto reversed = searchAll();
    std::reverse (reversed.begin(), reversed.end());
    EXPECT_TRUE (matchesAFreshSort (reversed));
}

TEST_F (PaneFixture, LargeResultSetsOfEverySizeAreInTheOrderOfAFreshSort)
{
    // Thousands of names, many equal across sources or in letter case, searched as keystrokes
    // narrow and widen a set: from a handful of items to all of them, and in a shuffled order
    // (equal items then keep the order given).
    const char* const words[] = { "Kick", "snare", "Snare", "Hat", "tom", "Clap" };
    juce::StringArray userNames, factoryNames;
    for (int i = 0; i < 1500; ++i)
    {
        // For i = 1 this gives words[7 % 6 = 1] and 7919 % 700 = 219, that is "snare 219". Numbers
        // stay below 700, so names repeat and the duplicates are removed below.
        userNames.add (juce::String (words[(i * 7) % 6]) + " " + juce::String ((i * 7919) % 700));
        if (i % 3 == 0)
            factoryNames.add (juce::String (words[(i * 5) % 6]) + " " + juce::String ((i * 104729) % 400));
    }
    userNames.removeDuplicates (true);
    factoryNames.removeDuplicates (true);
    addMemorySource ("User", false, userNames);
    addMemorySource ("Factory", true, factoryNames);
    const auto all = searchAll();
    ASSERT_GT (all.size(), 1500);

    // A fixed seed makes each picked subset and each shuffle the same from run to run.
    juce::Random random (811);
    // Sizes jump up and down as keystrokes would, including 0, 1 and the whole set, so each call
    // follows a list left by a set of a different size.
    for (const int size : { all.size(), 3, 40, all.size() / 2, 1, all.size() / 5, 700, all.size() - 1, 0, all.size() })
    {
        for (const bool shuffled : { false, true })
        {
            SCOPED_TRACE (juce::String (size) + (shuffled ? " shuffled" : " in source order"));
            // A set of that size, as a search gives it (in the sources' order), or shuffled.
            juce::Array<ContentItem*> found;
            std::vector<int> picked ((size_t) all.size());
            std::iota (picked.begin(), picked.end(), 0);
            // A partial Fisher–Yates pass: the first size slots end up holding distinct random
            // indices into all.
            for (int i = 0; i < size; ++i)
                std::swap (picked[(size_t) i], picked[(size_t) (i + random.nextInt (all.size() - i))]);
            // Sorting the picked indices restores the sources' order, which is the order a search
            // returns.
            std::sort (picked.begin(), picked.begin() + size);
            for (int i = 0; i < size; ++i)
                found.add (all[picked[(size_t) i]]);
            if (shuffled)
                for (int i = found.size(); --i > 0;)
                    found.swap (i, random.nextInt (i + 1));

            auto expected = found;
            ResultsList::sortItems (expected);
            list.setItems (found);
            // Compared row by row, so a failure reports the first row that is out of place.
            ASSERT_EQ (list.getItems().size(), expected.size());
            for (int i = 0; i < expected.size(); ++i)
                ASSERT_EQ (list.getItems()[i], expected[i]) << "row " << i;
        }
    }
}

TEST_F (PaneFixture, EveryCellScrolledIntoViewAfterNewResultSetsShowsTheMarksOfANewCell)
{
    // Cells are reused for the records of each new result set, most of them out of view; whichever
    // comes into view shows the pin and heart (shown, on or off) a cell made for its record shows.
    auto& user = addMemorySource ("User", false, numbered (300));
    addMemorySource ("Factory", true, numbered (40));
    // Multiples of 7 are pinned and multiples of 5 or 11 are favourites. That puts a mark on 113
    // of the 300 user items, while the 40 factory items get none.
    for (int i = 1; i <= 300; ++i)
    {
        if (i % 7 == 0)
            user.setPinned ("Item " + juce::String (i), true);
        if (i % 5 == 0 || i % 11 == 0)
            user.setFavourite ("Item " + juce::String (i), true);
    }
    const auto all = searchAll();
    // Sets as keystrokes give them: all, a narrower one, wider again, a few, all.
    std::vector<juce::Array<ContentItem*>> sets { all, {}, {}, {}, all };
    // sets[1] drops every third record, sets[2] keeps the even indices plus all indices past 200,
    // and sets[3] keeps indices 4, 41, 78 and so on.
    for (int i = 0; i < all.size(); ++i)
    {
        if (i % 3 != 1)
            sets[1].add (all[i]);
        if (i % 2 == 0 || i > 200)
            sets[2].add (all[i]);
        if (i % 37 == 4)
            sets[3].add (all[i]);
    }

    int compared = 0, marked = 0;
    for (size_t s = 0; s < sets.size(); ++s)
    {
        list.setItems (sets[s]);
        // One cell per record of the set, whether or not it is in view.
        ASSERT_EQ (list.getNumCells(), sets[s].size());
        auto& viewport = list.getViewport();
        // Marks which cells were in view at any scroll position, so a cell that never shows cannot
        // pass unchecked.
        std::vector<bool> seen ((size_t) list.getNumCells(), false);
        // A column at a time, as the wheel scrolls.
        for (int x = 0;; x += ResultsList::columnWidth)
        {
            viewport.setViewPosition (x, 0);
            for (int c = 0; c < list.getNumCells(); ++c)
            {
                auto* cell = list.getCell (c);
                // Only cells attached to the container and overlapping the view are compared. A
                // detached cell is one the list is not showing.
                if (cell->getParentComponent() != &list.getContainer() || ! viewport.getViewArea().intersects (cell->getBounds()))
                    continue;
                seen[(size_t) c] = true;
                SCOPED_TRACE ("set " + juce::String ((int) s) + ", " + cell->text);
                ASSERT_EQ (cell->item, list.getItems()[c]);
                // A cell built from scratch for the same record gives the expected marks, free of
                // anything a reused cell carried over.
                const ResultsList::Item fresh (list, cell->item);
                ASSERT_EQ (cell->keepsFavourites, fresh.keepsFavourites);
                EXPECT_EQ (cell->pinButton.isVisible(), fresh.pinButton.isVisible());
                EXPECT_EQ (cell->pinButton.getToggleState(), fresh.pinButton.getToggleState());
                EXPECT_EQ (cell->favouriteButton.isVisible(), fresh.favouriteButton.isVisible());
                EXPECT_EQ (cell->favouriteButton.getToggleState(), fresh.favouriteButton.getToggleState());
                ++compared;
                marked += fresh.pinButton.isVisible() || fresh.favouriteButton.isVisible() ? 1 : 0;
            }
            // Stops once the view's right edge reaches the container's, that is, after the last
            // column has been in view.
            if (x + viewport.getViewWidth() >= list.getContainer().getWidth())
                break;
        }
        EXPECT_EQ (std::count (seen.begin(), seen.end(), true), (long) seen.size()) << "set " << s << ": cells never in view";
    }
    // Lower bounds that show many cells were compared and that marked cells were among them, so
    // the loop cannot pass by comparing next to nothing.
    EXPECT_GT (compared, 600);
    EXPECT_GT (marked, 100);
}

TEST_F (PaneFixture, TheCellsInViewAreShownAfterTheScrollPositionJumps)
{
    // The scroll bar's thumb dragged or clicked, and the list sent back to its start by a new
    // result set without a current item: the view lands many columns from where it was.
    addMemorySource ("User", false, numbered (600));
    search();
    auto& viewport = list.getViewport();
    const auto expectCellsInViewShown = [&] (const juce::String& when) {
        const auto view = viewport.getViewArea();
        int shown = 0;
        for (int c = 0; c < list.getNumCells(); ++c)
        {
            auto* cell = list.getCell (c);
            if (! view.intersects (cell->getBounds()))
                continue;
            EXPECT_EQ (cell->getParentComponent(), &list.getContainer()) << when << ": " << cell->text << " is not shown";
            ++shown;
        }
        EXPECT_GT (shown, 0) << when;
    };

    // The rightmost view position. With 600 items it must lie more than ten columns from the
    // start, so each jump below crosses many columns.
    const auto lastStart = list.getContainer().getWidth() - viewport.getViewWidth();
    ASSERT_GT (lastStart, 10 * ResultsList::columnWidth);
    // Jumps to the end, back to the start, to an offset partway along, to three columns in, and to
    // the end again, each far from the one before.
    for (const int x : { lastStart, 0, lastStart / 2 + 37, 3 * ResultsList::columnWidth, lastStart })
    {
        viewport.setViewPosition (x, 0);
        // Checked so the view really moved there and was not clamped short.
        ASSERT_EQ (viewport.getViewPositionX(), x);
        expectCellsInViewShown ("view at " + juce::String (x));
    }
    list.setItems (searchAll());
    ASSERT_EQ (viewport.getViewPositionX(), 0);
    expectCellsInViewShown ("a new result set from the end of the list");
}

TEST_F (PaneFixture, CellsFillColumnsOfTheContainerHeightAndALowListHoldsOneRowPerColumn)
{
    addMemorySource ("User", false, numbered (12));
    search();

    struct Case
    {
        int containerHeight, rows, columns;
    };
    // The container is the list height less 4 and the horizontal scroll bar.
    const auto margin = 4 + list.getViewport().getScrollBarThickness();
    // For Case {100, 5, 3}: a container 100 high holds 100 / 20 = 5 rows, so the 12 cells need 3
    // columns of 200. Heights below 20, down to 1, still get one row per column.
    for (const auto& c : { Case { 100, 5, 3 }, Case { 40, 2, 6 }, Case { 20, 1, 12 }, Case { 19, 1, 12 }, Case { 1, 1, 12 } })
    {
        SCOPED_TRACE (c.containerHeight);
        list.setSize (608, c.containerHeight + margin);
        ASSERT_EQ (list.getContainer().getHeight(), c.containerHeight);
        EXPECT_EQ (list.getRowsPerColumn(), c.rows);
        EXPECT_EQ (list.getContainer().getWidth(), c.columns * 200);
        auto* last = list.getCell (11);
        // With 5 rows, cell 11 sits in column 11 / 5 = 2 and row 11 % 5 = 1, at (400, 20).
        EXPECT_EQ (last->getBounds(), juce::Rectangle<int> ((11 / c.rows) * 200, (11 % c.rows) * 20, 200, 20));
    }

    // Nothing is laid out at no height: the cells keep their last places.
    list.setSize (608, 100 + margin);
    const auto before = list.getCell (7)->getBounds();
    // A height equal to the margin leaves a container of zero height, and the list then skips
    // layout.
    list.setSize (608, margin);
    EXPECT_EQ (list.getContainer().getHeight(), 0);
    EXPECT_EQ (list.getCell (7)->getBounds(), before);
    list.setSize (608, 0);
    EXPECT_EQ (list.getCell (7)->getBounds(), before);
}

TEST_F (PaneFixture, CtrlClickingTheOnlySelectedItemKeepsItAndOneOfSeveralIsRemoved)
{
    addMemorySource ("User", false, { "A", "B", "C" });
    search();
    int changes = 0;
    list.onSelectionChanged = [&] { ++changes; };

    EXPECT_TRUE (list.toggleItemSelection (shown ("B"), true));
    // B is toggled again while it is the only selected item, and it stays selected instead of
    // leaving the selection empty.
    EXPECT_TRUE (list.toggleItemSelection (shown ("B"), false));
    EXPECT_EQ (selectedNames(), juce::StringArray ({ "B" }));
    EXPECT_EQ (currentName(), "B");

    list.toggleItemSelection (shown ("A"), false);
    list.toggleItemSelection (shown ("C"), false);
    // C is added and then removed again, which leaves B and A, in the order they were added, with
    // A current.
    list.toggleItemSelection (shown ("C"), false);
    EXPECT_EQ (selectedNames(), juce::StringArray ({ "B", "A" }));
    EXPECT_EQ (currentName(), "A");
    EXPECT_EQ (paneNames(), juce::StringArray ({ "B", "A" }));
    EXPECT_EQ (info.selection.current.name, "A");
    // Equal to the five toggle calls above.
    EXPECT_EQ (changes, 5);
}

TEST_F (PaneFixture, ASearchHidingSelectedItemsKeepsThemInThePaneAndALaterSearchSelectsThemAgain)
{
    addMemorySource ("User", false, { "Bass", "Kick", "Snare" });
    search();
    list.selectItems ({ shown ("Kick"), shown ("Snare") });
    ASSERT_EQ (currentName(), "Snare");

    auto* source = ownedSources[0];
    // Searches one source directly instead of calling search(), so the list gets a set without
    // Snare.
    list.setItems (source->search ({}, "k", false, false));
    EXPECT_EQ (shownNames(), juce::StringArray ({ "Kick" }));
    EXPECT_EQ (selectedNames(), juce::StringArray ({ "Kick" }));
    EXPECT_EQ (paneNames(), juce::StringArray ({ "Kick", "Snare" }));
    EXPECT_EQ (currentName(), "Snare") << "the current item is kept by name while the pane holds it";

    search();
    EXPECT_EQ (selectedNames(), juce::StringArray ({ "Kick", "Snare" }));
    // The cells follow the sorted order Bass, Kick, Snare, so cells 1 and 2 are the two reselected
    // items.
    EXPECT_TRUE (list.getCell (1)->selected && list.getCell (2)->selected && ! list.getCell (0)->selected);
}

TEST_F (PaneFixture, KeysMoveAndExtendTheSelectionAcrossColumns)
{
    addMemorySource ("User", false, numbered (12)); // 4 rows: columns of 4, 4 and 4
    // A list 94 high leaves room for columns of 4 rows of 20, as the assertion below confirms.
    list.setSize (608, 94);
    search();
    ASSERT_EQ (list.getRowsPerColumn(), 4);

    struct Case
    {
        const char* name;
        int startIndex;
        juce::KeyPress key;
        int currentIndex;
        int selectedCount;
        bool consumed;
    };
    const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
    // Right adds one column of 4. From index 1 it reaches 5. From 9 it would pass the end at 13,
    // so it lands on the last item, 11, while Shift+Right stays at 9.
    const Case cases[] = {
        { "Down moves one", 0, juce::KeyPress (juce::KeyPress::downKey), 1, 1, true },
        { "Up at the top stays", 0, juce::KeyPress (juce::KeyPress::upKey), 0, 1, true },
        { "Down at the end stays", 11, juce::KeyPress (juce::KeyPress::downKey), 11, 1, true },
        { "Right moves a column", 1, juce::KeyPress (juce::KeyPress::rightKey), 5, 1, true },
        { "Right in the last column lands on the last", 9, juce::KeyPress (juce::KeyPress::rightKey), 11, 1, true },
        { "Shift+Right in the last column does nothing", 9, juce::KeyPress (juce::KeyPress::rightKey, shift, 0), 9, 1, true },
        { "Left in the first column does nothing", 2, juce::KeyPress (juce::KeyPress::leftKey), 2, 1, true },
        { "Left moves a column back", 6, juce::KeyPress (juce::KeyPress::leftKey), 2, 1, true },
        { "Shift+Down extends", 3, juce::KeyPress (juce::KeyPress::downKey, shift, 0), 4, 2, true },
        { "Shift+Right extends a column", 1, juce::KeyPress (juce::KeyPress::rightKey, shift, 0), 5, 5, true },
        { "Ctrl+A selects all", 3, juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0), 3, 12, true },
        { "Return alone is passed on", 3, juce::KeyPress (juce::KeyPress::returnKey), 3, 1, false },
        { "Other keys are passed on", 3, juce::KeyPress ('x'), 3, 1, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from a single item selected at startIndex, so no case depends on the
        // one before.
        list.toggleItemSelection (list.getItems()[c.startIndex], true);
        EXPECT_EQ (list.keyPressed (c.key), c.consumed);
        EXPECT_EQ (currentName(), list.getItems()[c.currentIndex]->name);
        // Shift+Right from 1 extends to 5 and selects indices 1 to 5, five items. Ctrl+A selects
        // all 12 and leaves the current item where it was.
        EXPECT_EQ (list.getSelected().size(), c.selectedCount);
    }
}

TEST_F (PaneFixture, CtrlReturnOnAReadOnlyItemIsConsumedWithoutPromptAndDeleteNeedsWritableItems)
{
    addMemorySource ("Factory", true, { "A" });
    addMemorySource ("User", false, { "B" });
    search();

    list.toggleItemSelection (shown ("A"), true);
    // Ctrl+Return and Delete are consumed on a read-only item even though no prompt opens, so they
    // are not passed on to other handlers.
    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier, 0)));
    EXPECT_EQ (list.getRenamePrompt(), nullptr);
    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    EXPECT_EQ (list.getDeletePrompt(), nullptr);

    list.toggleItemSelection (shown ("B"), true);
    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::returnKey, juce::ModifierKeys::commandModifier, 0)));
    ASSERT_NE (list.getRenamePrompt(), nullptr);
    EXPECT_EQ (list.getRenamePrompt()->getText(), "B");
    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey)));
    ASSERT_NE (list.getDeletePrompt(), nullptr);
    EXPECT_EQ (list.getDeletePrompt()->getMessage().getText(), "Do you want to delete selected files?");
}

TEST_F (PaneFixture, TheItemMenuOffersItsEntriesByTheSelection)
{
    addMemorySource ("Factory", true, { "F" });
    auto& user = addMemorySource ("User", false, { "U1", "U2" });
    // Plain is the source without favourites. In the last case, its item in the selection disables
    // the pin and favourite entries.
    auto* plain = new MemorySource (plugin, "Plain", false, true, false);
    plain->add ("P");
    ownedSources.add (plain);
    addSource (*plain);
    search();
    ASSERT_EQ (&user, shown ("U1")->source);

    struct Entry
    {
        int id;
        juce::String text;
        bool enabled;
    };
    // Flattens the menu to its entries other than separators, keeping id, text and enabled state,
    // so each case compares in order.
    const auto entriesOf = [] (const juce::PopupMenu& menu) {
        std::vector<Entry> entries;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                entries.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isEnabled });
        return entries;
    };
    struct Case
    {
        const char* name;
        juce::StringArray selection;
        const char* cell;
        std::vector<Entry> expected;
    };
    // Rename needs exactly one writable item. Delete needs a writable item in the selection and
    // reads "Delete items" when more than one item is selected.
    const Case cases[] = {
        { "one user item", { "U1" }, "U1",
          { { 10, "Select All", true }, { 11, "Rename", true }, { 12, "Delete", true }, { 1, "Pin", true },
            { 2, "Unpin", true }, { 5, "Set favorite", true }, { 6, "Clear favorite", true } } },
        { "two user items", { "U1", "U2" }, "U1",
          { { 10, "Select All", true }, { 11, "Rename", false }, { 12, "Delete items", true }, { 1, "Pin", true },
            { 2, "Unpin", true }, { 5, "Set favorite", true }, { 6, "Clear favorite", true } } },
        { "a factory item", { "F" }, "F",
          { { 10, "Select All", true }, { 11, "Rename", false }, { 12, "Delete", false }, { 1, "Pin", true },
            { 2, "Unpin", true }, { 5, "Set favorite", true }, { 6, "Clear favorite", true } } },
        { "an item of a source without favourites", { "P", "U1" }, "U1",
          { { 10, "Select All", true }, { 11, "Rename", false }, { 12, "Delete items", true }, { 1, "Pin", false },
            { 2, "Unpin", false }, { 5, "Set favorite", false }, { 6, "Clear favorite", false } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Array<ContentItem*> chosen;
        for (const auto& name : c.selection)
            chosen.add (shown (name));
        list.selectItems (chosen);
        auto* cell = list.findCell ({ shown (c.cell)->source, c.cell });
        ASSERT_NE (cell, nullptr);
        // The menu is built for the clicked cell, but its entries depend on the whole selection.
        const auto entries = entriesOf (list.createItemMenu (*cell));
        ASSERT_EQ (entries.size(), c.expected.size());
        for (size_t i = 0; i < entries.size(); ++i)
        {
            EXPECT_EQ (entries[i].id, c.expected[i].id);
            EXPECT_EQ (entries[i].text, c.expected[i].text);
            EXPECT_EQ (entries[i].enabled, c.expected[i].enabled) << entries[i].text;
        }
    }
}

TEST_F (PaneFixture, PinAndFavouriteFromTheMenuMarkEverySelectedItemThatKeepsThem)
{
    auto& user = addMemorySource ("User", false, { "U1", "U2", "U3" });
    search();
    list.selectItems ({ shown ("U1"), shown ("U3") });
    const ResultsList::ItemKey key { &user, "U1" };

    // Ids 1 and 5 are "Pin" and "Set favorite", as listed in the menu test. Both act on U1 and U3,
    // the whole selection, although the key names U1 alone.
    list.itemMenuChosen (key, 1);
    list.itemMenuChosen (key, 5);
    // U2 was not selected, so it stays unpinned.
    EXPECT_TRUE (user.findItem ("U1")->pinned && user.findItem ("U3")->pinned && ! user.findItem ("U2")->pinned);
    EXPECT_TRUE (user.findItem ("U1")->favourite && user.findItem ("U3")->favourite);
    EXPECT_EQ (user.getPinned().getNames(), juce::StringArray ({ "U1", "U3" }));
    EXPECT_TRUE (list.findCell (key)->pinButton.getToggleState());
    EXPECT_TRUE (list.findCell (key)->pinButton.isVisible());

    list.itemMenuChosen (key, 2);
    EXPECT_FALSE (user.findItem ("U1")->pinned);
    // Once unpinned, the pin button is hidden rather than shown in its off state.
    EXPECT_FALSE (list.findCell (key)->pinButton.isVisible());
}

TEST_F (PaneFixture, ACellFirstShowingItsIconsDrawsThemInTheSchemeOfThatMoment)
{
    // Cells copy the theme's pin and heart only when they first show one, so a cell made before
    // a scheme change must still show the icons of the scheme in use.
    BrowserTests::SchemeGuard scheme;
    auto& user = addMemorySource ("User", false, { "U1", "U2" });
    search();
    list.selectItems ({ shown ("U1") });
    const ResultsList::ItemKey key { &user, "U1" };
    ASSERT_NE (list.findCell (key), nullptr);
    // The cell exists before any scheme change and shows no pin yet, so its icon is copied only
    // later, under the scheme the loop sets.
    EXPECT_FALSE (list.findCell (key)->pinButton.isVisible());

    struct Case
    {
        bool dark;
        bool pinned;
    };
    // Dark and light alternate, and a pin is set in two of the cases. It is first shown under
    // dark, hidden under light, then shown again under light.
    for (const auto& c : { Case { true, true }, Case { false, false }, Case { false, true }, Case { true, false } })
    {
        SCOPED_TRACE (juce::String (c.dark ? "Dark" : "Light") + (c.pinned ? " pinned" : " unpinned"));
        if (c.dark)
            scheme.theme->setDarkScheme();
        else
            scheme.theme->setLightScheme();
        list.sendLookAndFeelChange();
        list.itemMenuChosen (key, c.pinned ? 1 : 2);

        auto& pin = list.findCell (key)->pinButton;
        ASSERT_EQ (pin.isVisible(), c.pinned);
        if (! c.pinned)
            continue;
        ASSERT_GT (pin.getWidth(), 0);
        // The pinned cell shows the plain pin, drawn in role 0 of the scheme in use.
        const auto picture = pin.createComponentSnapshot (pin.getLocalBounds(), true, 4.0f);
        const auto mainColour = scheme.theme->colours[0];
        const auto otherColour = (c.dark ? juce::Colour (0xff000000) : juce::Colour (0xffbbbbbb));
        EXPECT_GT (BrowserTests::countPixels (picture, mainColour), 0);
        EXPECT_EQ (BrowserTests::countPixels (picture, otherColour), 0);
    }
}

TEST_F (PaneFixture, AnIconClickTogglesTheItemsPinWithoutScrollingTheNextSearch)
{
    auto& user = addMemorySource ("User", false, numbered (30));
    search();
    auto* cell = list.findCell ({ &user, "Item 3" });
    ASSERT_NE (cell, nullptr);
    // Clicking the pin icon pins the item through its source. The pump lets the refresh posted by
    // the click run.
    cell->pinButton.triggerClick();
    pump();
    EXPECT_TRUE (user.findItem ("Item 3")->pinned);
    EXPECT_TRUE (user.getPinned().contains ("Item 3"));
    search();

    // The refresh the click posted rescans; the search it causes must not move the view.
    list.toggleItemSelection (shown ("Item 30"), true);
    // One column width, 200 pixels, in from the start. The view has to stay there through the
    // refresh and the search it causes.
    list.getViewport().setViewPosition (200, 0);
    list.findCell ({ &user, "Item 5" })->favouriteButton.triggerClick();
    pump();
    search();
    EXPECT_EQ (list.getViewport().getViewPositionX(), 200);
    EXPECT_TRUE (user.findItem ("Item 5")->favourite);
}

TEST_F (PaneFixture, DeletingTheFourthToSixthOfTenOnAThreadMakesTheFormerSeventhCurrentAfterTheSearch)
{
    auto& user = addMemorySource ("User", false, numbered (10));
    search();
    list.toggleItemSelection (list.getItems()[3], true);
    // Extends from the current Item 4 to Item 6, three records in the middle of ten.
    list.selectRange (list.getItems()[5]);
    ASSERT_EQ (selectedNames(), juce::StringArray ({ "Item 4", "Item 5", "Item 6" }));
    // As the browser does: no search while the job's window is open, one when it has ended.
    bool jobRunning = true;
    int reports = 0;
    sources.onSourcesChanged = [&] {
        ++reports;
        if (! jobRunning)
            search();
    };

    // Runs deleteSelectedItems on its own thread, as the job of a progress window would.
    struct Job : juce::Thread
    {
        explicit Job (ResultsList& l) : juce::Thread ("Progress Window Operation Thread"), list (l) {}
        void run() override { list.deleteSelectedItems(); }
        ResultsList& list;
    } job (list);
    job.startThread();
    // The job locks the message thread between items, as the next test relies on, so it can only
    // proceed while messages are pumped here.
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! job.isThreadRunning(); }, 20000));
    EXPECT_EQ (user.deletions, 3);
    EXPECT_EQ (user.getNumItems(), 7) << "each removal applied at once";
    // The list drops its cells instead of keeping cells for deleted records, and waits for the
    // next search to rebuild them.
    EXPECT_EQ (list.getNumCells(), 0) << "the cells are left to the search";
    EXPECT_TRUE (paneNames().isEmpty());
    EXPECT_FALSE (info.selection.hasCurrent());

    EXPECT_GT (reports, 0);
    jobRunning = false;
    search();
    // Items 4 to 6 are gone, so Item 7 now stands at index 3, the first deleted item's place, and
    // becomes current with nothing selected.
    EXPECT_EQ (currentName(), "Item 7");
    EXPECT_TRUE (list.getSelected().isEmpty());
    EXPECT_EQ (list.getPendingIndex(), -1);
    EXPECT_EQ (list.getNumCells(), 7);
}

TEST_F (PaneFixture, TheDeleteJobEndsBetweenItemsWhenItsThreadIsAskedToExit)
{
    auto& user = addMemorySource ("User", false, numbered (5));
    search();
    list.selectAll();

    struct Job : juce::Thread
    {
        explicit Job (ResultsList& l) : juce::Thread ("Progress Window Operation Thread"), list (l) {}
        void run() override { list.deleteSelectedItems(); }
        ResultsList& list;
    } job (list);
    // The message thread is held: the job gets its first lock only once the test lets go, and by
    // then it has been asked to stop.
    {
        const juce::MessageManagerLock lock;
        job.startThread();
        job.signalThreadShouldExit();
    }
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! job.isThreadRunning(); }, 20000));
    // No deletions and all five items left: the exit request was seen before the first item was
    // deleted.
    EXPECT_EQ (user.deletions, 0);
    EXPECT_EQ (user.getNumItems(), 5);
}

TEST_F (PaneFixture, SevenSelectedItemsDragFiveNamesAndARowForTheRest)
{
    addMemorySource ("User", false, numbered (9));
    search();
    struct Case
    {
        int selectedCount, rows;
    };
    // Seven selected gives six rows: five names and one row for the remaining two. Five or fewer
    // give one row per name.
    for (const auto& c : { Case { 7, 6 }, Case { 5, 5 }, Case { 1, 1 } })
    {
        SCOPED_TRACE (c.selectedCount);
        juce::Array<ContentItem*> chosen;
        for (int i = 0; i < c.selectedCount; ++i)
            chosen.add (list.getItems()[i]);
        list.selectItems (chosen);
        const auto image = list.createDragImage();
        // Rows are 20 high, the height of a cell, so the image height counts the rows.
        EXPECT_EQ (image.getHeight(), c.rows * 20);
        EXPECT_GE (image.getWidth(), 200);
        const auto corner = image.getPixelAt (1, 1);
        EXPECT_EQ (corner.getAlpha(), 191);
        // Text drawn in the last row: some dark pixels there.
        int dark = 0;
        for (int y = (c.rows - 1) * 20; y < c.rows * 20; ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                dark += image.getPixelAt (x, y).getBrightness() < 0.3f ? 1 : 0;
        EXPECT_GT (dark, 10);
    }
}

TEST_F (PaneFixture, ACellStartsADragOnlyAfter125MillisecondsOrTwentyPixels)
{
    addMemorySource ("User", false, { "A", "B" });
    search();
    auto* cell = list.getCell (0);
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    // The press at (10, 10) selects A and is the point each drag below is measured from.
    cell->mouseDown (mouseEvent (*cell, { 10, 10 }, left));
    ASSERT_EQ (selectedNames(), juce::StringArray ({ "A" }));

    struct Case
    {
        const char* name;
        int milliseconds;
        juce::Point<int> at;
        juce::ModifierKeys mods;
        bool drags;
    };
    // "short and near" moves 10 pixels in 100 ms, under both limits. "held long" passes 125 ms
    // with 1 pixel. "moved far" covers 21 pixels in 10 ms. With Shift or Ctrl held, no drag starts
    // at all.
    const Case cases[] = {
        { "short and near", 100, { 20, 10 }, left, false },
        { "held long", 126, { 11, 10 }, left, true },
        { "moved far", 10, { 31, 10 }, left, true },
        { "with Shift", 200, { 40, 10 }, left.withFlags (juce::ModifierKeys::shiftModifier), false },
        { "with Ctrl", 200, { 40, 10 }, left.withFlags (juce::ModifierKeys::commandModifier), false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Reset before each case, so a drag started by the previous case does not carry over.
        cell->dragging = false;
        cell->mouseDrag (mouseEvent (*cell, c.at, c.mods, c.milliseconds, { 10, 10 }));
        EXPECT_EQ (cell->dragging, c.drags);
    }
    cell->mouseUp (mouseEvent (*cell, { 31, 10 }, {}, 300, { 10, 10 }));
    EXPECT_FALSE (cell->dragging);
    EXPECT_EQ (selectedNames(), juce::StringArray ({ "A" })) << "the release that ends a drag changes nothing";
}

TEST_F (PaneFixture, DroppedFilesGoToTheBrowserAndDraggedOutFilesStayInsideTheTemporaryFolder)
{
    auto& user = addMemorySource ("User", false, { "Good", "Evil" });
    user.add ("../../escaped");
    user.refresh (true);
    search();

    const juce::StringArray dropped { "/tmp/a.txi", "/tmp/b.txi" };
    // The list asks the host whether to take the drop and does not decide on its own.
    host.acceptDrops = false;
    EXPECT_FALSE (list.isInterestedInFileDrag (dropped));
    host.acceptDrops = true;
    EXPECT_TRUE (list.isInterestedInFileDrag (dropped));
    list.filesDropped (dropped, 5, 5);
    ASSERT_EQ (host.imported.size(), 1u);
    EXPECT_EQ (host.imported[0], dropped);

    list.selectAll();
    juce::StringArray files;
    bool canMove = true;
    juce::DragAndDropTarget::SourceDetails details (juce::var (123), &list, {});
    EXPECT_TRUE (list.shouldDropFilesWhenDraggedExternally (details, files, canMove));
    // canMove comes back false, so the drop target is told not to move the dragged files.
    EXPECT_FALSE (canMove);
    const auto folder = plugin.getTemporaryFolder();
    EXPECT_EQ (files.size(), 2) << files.joinIntoString (", ");
    for (const auto& path : files)
        EXPECT_TRUE (juce::File (path).isAChildOf (folder)) << path;

    host.dropAsFiles = false;
    files.clear();
    EXPECT_FALSE (list.shouldDropFilesWhenDraggedExternally (details, files, canMove));
    EXPECT_TRUE (files.isEmpty());
}

//==================================================================================================
TEST_F (PaneFixture, ALetterCaseRenameMovesTheFileThePinAndTheFavourite)
{
    auto& folder = addFolderSource ({ "Kick", "Snare" });
    search();
    folder.setPinned ("Kick", true);
    folder.setFavourite ("Kick", true);
    list.toggleItemSelection (shown ("Kick"), true);
    juce::String renamedFrom;
    list.onItemRenamed = [&] (ContentItem* item, const juce::String& oldName) {
        ASSERT_NE (item, nullptr);
        EXPECT_EQ (item->name, "KICK");
        renamedFrom = oldName;
    };

    // Opened for the current item directly, without a key, and answered through alertClosed as OK.
    list.showRenamePrompt (list.getCurrentKey());
    ASSERT_NE (list.getRenamePrompt(), nullptr);
    list.getRenamePrompt()->getTextField().setText ("KICK", true);
    EXPECT_TRUE (list.getRenamePrompt()->isValid());
    list.alertClosed (list.getRenamePrompt(), Orvo::AlertWindow::ok);

    EXPECT_EQ (renamedFrom, "Kick");
    const auto dir = root.folder.getChildFile ("User");
    // Only the letter case changed, yet the old file is gone and the new one is present, so a name
    // equal to the old one apart from case still renames the file.
    EXPECT_TRUE (dir.getChildFile ("KICK.txi").existsAsFile());
    EXPECT_FALSE (dir.getChildFile ("Kick.txi").existsAsFile());
    EXPECT_TRUE (folder.getPinned().contains ("KICK"));
    EXPECT_FALSE (folder.getPinned().contains ("Kick"));
    EXPECT_TRUE (folder.getFavourites().contains ("KICK"));
    EXPECT_EQ (info.selection.current.name, "KICK");
    EXPECT_EQ (info.nameLabel.getText(), "KICK");
    EXPECT_EQ (list.getCell (0)->text, "KICK");
}

TEST_F (PaneFixture, RenamesToIllegalNamesAreRefusedAndNothingMoves)
{
    auto& folder = addFolderSource ({ "Kick" });
    search();
    list.toggleItemSelection (shown ("Kick"), true);
    int renames = 0;
    list.onItemRenamed = [&] (ContentItem*, const juce::String&) { ++renames; };
    const auto dir = root.folder.getChildFile ("User");

    // Dot names and a 300-character name, which common file systems refuse as a file name.
    for (const auto& name : { juce::String ("."), juce::String (".."), juce::String::repeatedString ("x", 300) })
    {
        SCOPED_TRACE (name.substring (0, 10));
        list.showRenamePrompt (list.getCurrentKey());
        ASSERT_NE (list.getRenamePrompt(), nullptr);
        list.getRenamePrompt()->getTextField().setText (name, true);
        list.alertClosed (list.getRenamePrompt(), Orvo::AlertWindow::ok);
        EXPECT_EQ (renames, 0);
        pump();
        EXPECT_TRUE (dir.getChildFile ("Kick.txi").existsAsFile());
        EXPECT_EQ (folder.getItemNames(), juce::StringArray ({ "Kick" }));
        // Exactly one file remains, so a refused rename left no copy or temporary beside Kick.txi.
        EXPECT_EQ (dir.findChildFiles (juce::File::findFiles, false, "*").size(), 1);
    }
}

//==================================================================================================
// A source's report frees the records the list holds; until its next results the list uses none
// of them. Run under AddressSanitizer these fail loudly on any use of a freed record.
TEST_F (PaneFixture, AReloadLeavesTheListOnNamesUntilTheNextResults)
{
    auto& folder = addFolderSource ({ "Bass", "Kick", "Snare", "Tom" });
    search();
    list.toggleItemSelection (shown ("Kick"), true);
    auto* hovered = list.findCell ({ &folder, "Snare" });
    hovered->mouseEnter (mouseEvent (*hovered, { 5, 5 }, {}));
    int changes = 0;
    list.onSelectionChanged = [&] { ++changes; };

    // "Reload" from the sources pane: a forced rescan replaces every record.
    ASSERT_NE (sources.rows[0], nullptr);
    sources.itemMenuChosen (&folder, 1);
    ASSERT_TRUE (list.isStale());
    // After the rescan the list holds no current record, only the key, which still names Kick.
    EXPECT_EQ (list.getCurrentItem(), nullptr);
    EXPECT_EQ (list.getCurrentKey().name, "Kick");

    // Each kind of input below reaches the stale list: keys, hover, click, drag, double click, pin
    // click, menu, drag out and painting. None of it may touch a freed record.
    const juce::ModifierKeys left (juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0)));
    list.keyPressed (juce::KeyPress ('a', juce::ModifierKeys::commandModifier, 0));
    list.keyPressed (juce::KeyPress (juce::KeyPress::deleteKey));
    hovered->mouseExit (mouseEvent (*hovered, { 5, 5 }, {}));
    auto* other = list.findCell ({ &folder, "Tom" });
    other->mouseEnter (mouseEvent (*other, { 5, 5 }, {}));
    other->mouseDown (mouseEvent (*other, { 5, 5 }, left));
    other->mouseDrag (mouseEvent (*other, { 60, 5 }, left, 300, { 5, 5 }));
    other->mouseUp (mouseEvent (*other, { 60, 5 }, {}, 300, { 5, 5 }));
    other->mouseDoubleClick (mouseEvent (*other, { 5, 5 }, left));
    other->pinButton.triggerClick();
    list.itemMenuChosen ({ &folder, "Tom" }, 1);
    list.itemMenuChosen ({ &folder, "Tom" }, 10);
    juce::StringArray files;
    bool canMove = false;
    // A stale list offers no files to an external drag.
    EXPECT_FALSE (list.shouldDropFilesWhenDraggedExternally ({ juce::var (123), &list, {} }, files, canMove));
    render (list);
    pump();

    EXPECT_EQ (changes, 0) << "no input reached a freed record";
    EXPECT_EQ (other->text, "Tom") << "cells keep their text";
    EXPECT_EQ (list.getDeletePrompt(), nullptr);
    EXPECT_EQ (list.getCurrentKey().name, "Kick");
    // Showing the pane's items looks their records up afresh.
    list.setShowSelectedOnly (true);
    EXPECT_EQ (list.getNumCells(), 1);
    list.setShowSelectedOnly (false);
    render (list);

    search();
    EXPECT_FALSE (list.isStale());
    EXPECT_EQ (currentName(), "Kick");
    EXPECT_EQ (list.getCurrentItem(), folder.findItem ("Kick"));
    EXPECT_EQ (selectedNames(), juce::StringArray ({ "Kick" }));
    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (currentName(), "Snare");
}

TEST_F (PaneFixture, TheDeleteJobOnTheCurrentItemLeavesNoRecordBehind)
{
    auto& folder = addFolderSource ({ "Bass", "Kick", "Snare" });
    search();
    list.toggleItemSelection (shown ("Kick"), true);
    // The view shows only Kick, so the delete also empties the view, and the list must then leave
    // it.
    list.setShowSelectedOnly (true);

    struct Job : juce::Thread
    {
        explicit Job (ResultsList& l) : juce::Thread ("Progress Window Operation Thread"), list (l) {}
        void run() override { list.deleteSelectedItems(); }
        ResultsList& list;
    } job (list);
    job.startThread();
    ASSERT_TRUE (TestSupport::pumpMessagesUntil ([&] { return ! job.isThreadRunning(); }, 20000));
    EXPECT_FALSE (list.isShowingSelectedOnly());
    auto names = folder.getItemNames();
    names.sort (false);
    EXPECT_EQ (names, juce::StringArray ({ "Bass", "Snare" }));
    EXPECT_FALSE (root.folder.getChildFile ("User/Kick.txi").exists());
    EXPECT_EQ (list.getCurrentItem(), nullptr);
    render (list);
    // Up is consumed even with no current item and must not reach the deleted record.
    EXPECT_TRUE (list.keyPressed (juce::KeyPress (juce::KeyPress::upKey)));

    search();
    EXPECT_EQ (currentName(), "Snare") << "the item now at the deleted one's place";
    EXPECT_TRUE (list.getSelected().isEmpty());
}

TEST_F (PaneFixture, ARenameAnsweredAfterItsSourceWasRescannedRenamesByName)
{
    auto& folder = addFolderSource ({ "Kick", "Snare" });
    search();
    list.toggleItemSelection (shown ("Kick"), true);
    list.showRenamePrompt (list.getCurrentKey());
    ASSERT_NE (list.getRenamePrompt(), nullptr);
    ContentItem* renamed = nullptr;
    list.onItemRenamed = [&] (ContentItem* item, const juce::String&) { renamed = item; };

    // A forced rescan while the prompt is open frees the record the prompt was opened for.
    folder.refresh (true);
    ASSERT_TRUE (list.isStale());
    list.getRenamePrompt()->getTextField().setText ("Kick 2", true);
    list.alertClosed (list.getRenamePrompt(), Orvo::AlertWindow::ok);

    EXPECT_TRUE (root.folder.getChildFile ("User/Kick 2.txi").existsAsFile());
    ASSERT_NE (renamed, nullptr);
    // The item passed to onItemRenamed is the record found in the rescanned source, not the freed
    // one.
    EXPECT_EQ (renamed, folder.findItem ("Kick 2"));
    EXPECT_EQ (list.findCell ({ &folder, "Kick 2" })->text, "Kick 2");
    EXPECT_EQ (info.selection.current.name, "Kick 2");
    EXPECT_EQ (list.getCurrentKey().name, "Kick 2");

    search();
    EXPECT_EQ (currentName(), "Kick 2");
    EXPECT_EQ (shownNames(), juce::StringArray ({ "Kick 2", "Snare" }));
}

// The pin and the heart of a cell are bare icons in the framework's look: a pinned or favourite
// item (button on) and a hovered cell (buttons shown, off) show no square behind them.
TEST_F (PaneFixture, PinAndHeartPaintOnlyTheirIconsOnOrOff)
{
    // Set on the list so the cells' buttons draw with it.
    DefaultLookAndFeel lookAndFeel;
    list.setLookAndFeel (&lookAndFeel);
    auto& user = addMemorySource ("User", false, { "Marked", "Plain" });
    search();
    const ResultsList::ItemKey key { &user, "Marked" };
    list.selectItems ({ shown ("Marked") });

    // Pinned and favourite first (both icons on); then both cleared, which leaves the icons in
    // the cell as a hovered cell shows them (off).
    for (const bool on : { true, false })
    {
        // Ids 1 and 2 pin and unpin the item; ids 5 and 6 set and clear the favourite.
        list.itemMenuChosen (key, on ? 1 : 2);
        list.itemMenuChosen (key, on ? 5 : 6);
        auto* cell = list.findCell (key);
        ASSERT_NE (cell, nullptr);
        for (auto* button : { &cell->pinButton, &cell->favouriteButton })
        {
            SCOPED_TRACE (juce::String (on ? "on " : "off ") + button->getName());
            ASSERT_EQ (button->getToggleState(), on);
            ASSERT_GT (button->getWidth(), 8);
            // Where the icon is drawn (DrawableButton keeps it a quarter of the size from every
            // edge when it draws a background), and a pixel more for its soft edge.
            const auto icon = button->getImageBounds().getSmallestIntegerContainer().expanded (1);
            for (const auto state : { juce::Button::buttonNormal, juce::Button::buttonOver, juce::Button::buttonDown })
            {
                // Each button state is drawn in turn, because a look can paint a background only
                // while the button is hovered or pressed.
                button->setState (state);
                const auto picture = button->createComponentSnapshot (button->getLocalBounds(), true, 1.0f);
                int around = 0, inside = 0;
                for (int y = 0; y < picture.getHeight(); ++y)
                    for (int x = 0; x < picture.getWidth(); ++x)
                        (icon.contains (x, y) ? inside : around) += picture.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;
                EXPECT_EQ (around, 0) << "state " << (int) state << ": a background behind the icon";
                EXPECT_GT (inside, 0) << "state " << (int) state << ": the icon itself is drawn";
            }
            button->setState (juce::Button::buttonNormal);
        }
    }
    // Detached before the local look and feel is destroyed at the end of the test.
    list.setLookAndFeel (nullptr);
}
