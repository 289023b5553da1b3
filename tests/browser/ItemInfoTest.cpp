/*
 * Drives the item pane through the fixture's sources and results list, and checks what it shows
 * and writes. It covers shared, mixed and locked tags across a multi-item selection, author and
 * description edits confirmed against their edit-start snapshot, failed writes, text length caps,
 * the name and count header, and an edit confirmed after a rescan replaced the records. Each test
 * fills a source, refreshes it and calls search so the list holds its items. It then selects
 * through the list, calls the pane's apply methods directly, and reads back both the source's
 * records and the pane's copy of the selection.
 */
#include "PaneFixture.h"

using namespace BrowserTests;

namespace
{
// Builds item information carrying only tags and author; every other field keeps its default, so
// an item made from it has no description of its own.
ContentItemInfo tagged (const juce::StringArray& tags, const juce::String& author = {})
{
    ContentItemInfo info;
    info.tags = tags;
    info.author = author;
    return info;
}
} // namespace

TEST_F (PaneFixture, TwoItemsTaggedABAndBCShowBOnAndTheOthersMixedAndOKWritesTheChoice)
{
    auto& user = addMemorySource ("User", false);
    user.add ("One", tagged ({ "A", "B" }));
    user.add ("Two", tagged ({ "B", "C" }));
    user.refresh (true);
    search();
    // With both selected, B is the only tag on every item, while A and C are each carried by one
    // item only, so they show as mixed.
    list.selectItems ({ shown ("One"), shown ("Two") });

    EXPECT_EQ (info.onTags, juce::StringArray ({ "B" }));
    EXPECT_EQ (info.mixedTags, juce::StringArray ({ "A", "C" }));
    EXPECT_TRUE (info.lockedTags.isEmpty());
    EXPECT_TRUE (info.allTaggable);
    EXPECT_FALSE (info.anyReadOnly);

    // A turned on, C turned off, B left on.
    info.applyTags ({ "A", "B" }, {});
    // After the apply, both items hold exactly A and B: Two loses C and gains A, One is unchanged,
    // and the pane's mixed set empties because every item now agrees.
    EXPECT_EQ (user.findItem ("One")->info.tags, juce::StringArray ({ "A", "B" }));
    EXPECT_EQ (user.findItem ("Two")->info.tags, juce::StringArray ({ "A", "B" }));
    EXPECT_EQ (info.onTags, juce::StringArray ({ "A", "B" }));
    EXPECT_TRUE (info.mixedTags.isEmpty());
}

TEST_F (PaneFixture, AReadOnlyItemLocksEveryFactoryTagWhichKeepsItsPresenceOnEachItem)
{
    auto& factory = addMemorySource ("Factory", true);
    factory.add ("F", tagged ({ "Kick", "Dry" }));
    factory.refresh (true);
    auto& user = addMemorySource ("User", false);
    user.add ("U", tagged ({ "Mine" }));
    user.refresh (true);
    FilterDesign design;
    design.groups.add ({ "Instrument", { "Kick", "Snare" }, TagsOperator::Any });
    design.groups.add ({ "Character", { "Dry", "Wet" }, TagsOperator::Any });
    // The factory design's groups define the locked set, which lists every tag of every group in
    // group order, including Snare and Wet that no item carries.
    info.setFactoryDesign (design);
    search();
    list.selectItems ({ shown ("F"), shown ("U") });

    EXPECT_TRUE (info.anyReadOnly);
    EXPECT_EQ (info.lockedTags, juce::StringArray ({ "Kick", "Snare", "Dry", "Wet" }));

    // Everything shown on: locked tags stay as they were, the rest reach every item.
    info.applyTags ({ "Kick", "Snare", "Dry", "Wet", "Mine", "New" }, {});
    // Locked tags keep their presence on each item: F keeps Kick and Dry but gains neither Snare
    // nor Wet, U gains no locked tag at all, and both receive the unlocked Mine and New.
    EXPECT_EQ (factory.findItem ("F")->info.tags, juce::StringArray ({ "Kick", "Dry", "Mine", "New" }));
    EXPECT_EQ (user.findItem ("U")->info.tags, juce::StringArray ({ "Mine", "New" }));
}

TEST_F (PaneFixture, AnAuthorEqualOnceTrimmedWritesNothing)
{
    auto& folder = addFolderSource ({ "Kick" });
    const auto file = root.folder.getChildFile ("User/Kick.txi");
    // The author is written into Kick's file before the rescan, so the pane reads Ann once Kick is
    // selected.
    folder.writeItemAuthor ("Kick", "Ann");
    folder.refresh (true);
    search();
    list.toggleItemSelection (shown ("Kick"), true);
    // Bytes and timestamp are captured so the checks below can show that no write touched the file
    // at all.
    const auto bytes = file.loadFileAsString();
    const auto modified = file.getLastModificationTime();
    ASSERT_EQ (info.authorEditor.getText(), "Ann");

    // The padded text trims to the author already held, so applyAuthor must leave the file
    // untouched and put the trimmed value back into the editor.
    info.authorAtEditStart = info.authorEditor.getText();
    info.authorEditor.setText ("  Ann   ", true);
    info.applyAuthor();
    EXPECT_EQ (file.loadFileAsString(), bytes);
    EXPECT_EQ (file.getLastModificationTime(), modified);
    EXPECT_EQ (info.authorEditor.getText(), "Ann");

    info.authorAtEditStart = info.authorEditor.getText();
    // A real change is trimmed too: the file, the source's record and the pane's copy of the
    // current item all end up reading Bob.
    info.authorEditor.setText (" Bob ", true);
    info.applyAuthor();
    EXPECT_EQ (ContentTests::TextItemFormat::read (file).getProperty ("author").toString(), "Bob");
    EXPECT_EQ (folder.findItem ("Kick")->info.author, "Bob");
    EXPECT_EQ (info.selection.current.info.author, "Bob");
}

TEST_F (PaneFixture, ARefusedWriteShowsWhatTheItemStillHoldsAndAMixedSelectionEachOutcome)
{
    auto& folder = addFolderSource ({ "Kick", "Snare" });
    folder.writeItemAuthor ("Kick", "Old");
    folder.writeItemAuthor ("Snare", "Old");
    folder.refresh (true);
    search();

    // The current item's file vanishes before OK: its author stays what it was.
    list.toggleItemSelection (shown ("Kick"), true);
    // With the file gone the folder source's write fails, so the editor must fall back to the
    // author the item still holds rather than keep New.
    ASSERT_TRUE (root.folder.getChildFile ("User/Kick.txi").deleteFile());
    info.authorAtEditStart = info.authorEditor.getText();
    info.authorEditor.setText ("New", true);
    info.applyAuthor();
    EXPECT_EQ (info.authorEditor.getText(), "Old");
    EXPECT_EQ (info.selection.current.info.author, "Old");

    // Both selected, the current one's file gone: the other is written and says so.
    BasePlugin::writeXmlFile (*ContentTests::TextItemFormat::makeDocument ("k", tagged ({}, "Old")),
                              root.folder.getChildFile ("User/Kick.txi"));
    // Kick is selected last and becomes current, as the assertion checks, while the pane's items
    // keep list order with Snare first.
    list.selectItems ({ shown ("Snare"), shown ("Kick") });
    ASSERT_EQ (info.selection.current.name, "Kick");
    ASSERT_TRUE (root.folder.getChildFile ("User/Kick.txi").deleteFile());
    info.authorAtEditStart = info.authorEditor.getText();
    info.authorEditor.setText ("New", true);
    info.applyAuthor();
    // The editor follows the current item, whose write failed, while Snare's successful write
    // shows New in both the pane copy and the source.
    EXPECT_EQ (info.authorEditor.getText(), "Old");
    EXPECT_EQ (info.selection.items[0].name, "Snare");
    EXPECT_EQ (info.selection.items[0].info.author, "New");
    EXPECT_EQ (info.selection.items[1].info.author, "Old");
    EXPECT_EQ (folder.findItem ("Snare")->info.author, "New");

    // The same for the description, with the source refusing the write.
    auto& memory = addMemorySource ("Memory", false);
    memory.add ("M");
    // Listing M as refused makes MemorySource's write return false for any field, here the
    // description.
    memory.refused.add ("M");
    memory.refresh (true);
    search();
    list.toggleItemSelection (shown ("M"), true);
    info.descriptionAtEditStart = info.descriptionEditor.getText();
    info.descriptionEditor.setText ("Written?", true);
    info.applyDescription();
    // After the refused write the editor reverts to what M still shows, not to the text typed.
    EXPECT_EQ (info.descriptionEditor.getText(), "");
}

TEST_F (PaneFixture, AnItemWithoutDescriptionShowsItsSourcesTextAndAuthorAndDescriptionAreCut)
{
    auto& bank = addMemorySource ("Bank", false);
    // Items without a description of their own show this source-wide text, while Q's own
    // description takes precedence over it.
    bank.descriptionText = "Patterns imported from an old bank.";
    bank.add ("P");
    ContentItemInfo described;
    described.desc = "Own words";
    bank.add ("Q", described);
    bank.refresh (true);
    search();

    list.toggleItemSelection (shown ("P"), true);
    EXPECT_EQ (info.descriptionEditor.getText(), "Patterns imported from an old bank.");
    list.toggleItemSelection (shown ("Q"), true);
    EXPECT_EQ (info.descriptionEditor.getText(), "Own words");

    struct Case
    {
        TextEditorEx* editor;
        int limit;
    };
    // Each editor caps its length, 64 characters for the author and 1024 for the description,
    // through both the insert path and the setText path.
    for (const auto& c : { Case { &info.authorEditor, 64 }, Case { &info.descriptionEditor, 1024 } })
    {
        // Made editable so insertTextAtCaret acts as typed or pasted input.
        c.editor->setReadOnly (false);
        // Pasted over the whole text.
        c.editor->selectAll();
        // Fifteen hundred characters replace the whole text; after pumping only the first limit
        // characters remain, for example the first 64 of abcabc… for the author.
        c.editor->insertTextAtCaret (juce::String::repeatedString ("abc", 500));
        pump();
        EXPECT_EQ (c.editor->getText().length(), c.limit);
        EXPECT_EQ (c.editor->getText(), juce::String::repeatedString ("abc", 500).substring (0, c.limit));
        // A text one character over the limit set directly is cut back too, for example 1025 x's
        // down to 1024.
        c.editor->setText (juce::String::repeatedString ("x", c.limit + 1), true);
        pump();
        EXPECT_EQ (c.editor->getText().length(), c.limit);
    }
}

TEST_F (PaneFixture, ThePaneShowsTheCurrentNameAndHowManyMore)
{
    addMemorySource ("User", false, { "A", "B", "C" });
    search();
    // With nothing selected, both the header name and the scrolling body are hidden.
    EXPECT_FALSE (info.nameLabel.isVisible());
    EXPECT_FALSE (info.viewport.isVisible());

    list.selectAll();
    EXPECT_TRUE (info.nameLabel.isVisible());
    EXPECT_EQ (info.nameLabel.getText(), "A");
    EXPECT_TRUE (info.moreLabel.isVisible());
    // Selecting all three shows the first as current and counts the other two.
    EXPECT_EQ (info.moreLabel.getText(), "+ 2 more");
    // The count line spans the pane's full 250 px width at a height of 15 px, directly under the
    // name; the separator and the viewport each sit 5 px below the element above them.
    EXPECT_EQ (info.moreLabel.getBounds(), juce::Rectangle<int> (0, info.nameLabel.getBottom(), 250, 15));
    EXPECT_EQ (info.separator.getY(), info.moreLabel.getBottom() + 5);
    EXPECT_EQ (info.viewport.getY(), info.separator.getBottom() + 5);

    list.toggleItemSelection (shown ("C"), true);
    EXPECT_FALSE (info.moreLabel.isVisible());
    // Toggling C alone leaves a single item, so the count hides and the separator moves up to 5 px
    // below the name.
    EXPECT_EQ (info.separator.getY(), info.nameLabel.getBottom() + 5);
}

TEST_F (PaneFixture, AnEditConfirmedAfterItsSourceWasRescannedWritesByName)
{
    auto& folder = addFolderSource ({ "Kick", "Snare" });
    search();
    list.selectItems ({ shown ("Kick"), shown ("Snare") });
    info.authorAtEditStart = info.authorEditor.getText();
    info.authorEditor.setText ("Ann", true);

    // A reload frees every record while the author is being edited.
    folder.refresh (true);
    // The rescan built fresh records, so the list's pointers are stale; the apply must still reach
    // both items by their names.
    ASSERT_TRUE (list.isStale());
    info.applyAuthor();
    for (const auto* name : { "Kick", "Snare" })
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (ContentTests::TextItemFormat::read (root.folder.getChildFile ("User").getChildFile (juce::String (name) + ".txi"))
                       .getProperty ("author")
                       .toString(),
                   "Ann");
        EXPECT_EQ (folder.findItem (name)->info.author, "Ann");
    }
    // A tag edit after the same rescan also reaches the current records by name.
    info.applyTags ({ "Loud" }, {});
    EXPECT_EQ (folder.findItem ("Snare")->info.tags, juce::StringArray ({ "Loud" }));
}
