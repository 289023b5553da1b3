/*
 * Tests editing in the item pane. Each test adds sources to the PaneFixture, runs a search and
 * selects items in the list. It then drives the pane's section headers (edit, OK, cancel, arrow)
 * and its editors, pumping the message loop after each action so the pane has updated before
 * anything is checked. A confirmed edit is checked against the source's stored item info and, for
 * preset files and a factory tagging file, against what is on disk. For write failures, the
 * confirm runs inside a ScopedReadOnlyFolder, and the test expects an alert naming the file,
 * unchanged bytes, no extra files, and the pane back on the stored values.
 */
#include "BrowserTestHelpers.h"
#include "PaneFixture.h"

#include "browser/FilterGroupComp.h"
#include "browser/FilterTagComp.h"
#include "content/PresetsDirectoryContent.h"
#include "support/ScopedReadOnlyFolder.h"

#include <unistd.h>

using namespace BrowserTests;

namespace
{
// Only the tags are set; every other field of the info keeps its default value.
ContentItemInfo withTags (const juce::StringArray& tags)
{
    ContentItemInfo info;
    info.tags = tags;
    return info;
}

// Adds one group per name and tag-list pair, in list order, each with TagsOperator::Any so the
// group's tags combine as alternatives.
FilterDesign designOf (std::initializer_list<std::pair<const char*, juce::StringArray>> groups)
{
    FilterDesign design;
    for (const auto& [name, tags] : groups)
        design.groups.add ({ name, tags, TagsOperator::Any });
    return design;
}
} // namespace

// Adds a helper that toggles a tag button in the pane's tag editor the way a left mouse release
// would.
class ItemInfoEditing : public PaneFixture
{
protected:
    void clickTag (const juce::String& tag)
    {
        // Outside edit mode only the tags the selection carries have buttons, so asking for any
        // other tag fails here. The ASSERT returns only from this helper; the calling test keeps
        // running.
        auto* button = findTag (info.tagEditor, tag);
        ASSERT_NE (button, nullptr) << tag;
        // The release is sent at (2, 2) in the button's own coordinates, inside its bounds, with
        // the left button held as a modifier.
        button->mouseUp (mouseEvent (*button, { 2, 2 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
        pump();
    }
};

// One has {A, B} and Two has {B, C}, so B is on both items (On) while A and C are each on one
// (Mixed). A takes one click, Mixed to On. C takes two, Mixed to On to Off. After OK both items
// hold exactly A and B: Two gains A and loses C.
TEST_F (ItemInfoEditing, TurningAOnAndCOffForItemsTaggedABAndBCGivesABOnBoth)
{
    auto& user = addMemorySource ("User", false);
    user.add ("One", withTags ({ "A", "B" }));
    user.add ("Two", withTags ({ "B", "C" }));
    user.refresh (true);
    info.setTaxonomy (designOf ({ { "Letters", { "A", "B", "C", "D" } } }));
    search();
    list.selectItems ({ shown ("One"), shown ("Two") });

    // Outside the edit only the carried tags are shown.
    EXPECT_EQ (findTag (info.tagEditor, "D"), nullptr);
    // Edit mode 1 is the tags section; entering it lists the whole taxonomy, which is why D
    // appears.
    info.tagsHeader.editButton.triggerClick();
    pump();
    ASSERT_EQ (info.editMode, 1);
    ASSERT_NE (findTag (info.tagEditor, "D"), nullptr) << "the whole taxonomy while editing";
    EXPECT_EQ (findTag (info.tagEditor, "B")->state, TagState::On);
    EXPECT_EQ (findTag (info.tagEditor, "A")->state, TagState::Mixed);
    EXPECT_EQ (findTag (info.tagEditor, "C")->state, TagState::Mixed);

    clickTag ("A"); // Mixed -> On
    clickTag ("C"); // Mixed -> On
    clickTag ("C"); // On -> Off
    EXPECT_EQ (findTag (info.tagEditor, "A")->state, TagState::On);
    EXPECT_EQ (findTag (info.tagEditor, "C")->state, TagState::Off);
    info.tagsHeader.okButton.triggerClick();
    pump();

    // OK writes the tags to both items and returns the pane to mode 0.
    EXPECT_EQ (info.editMode, 0);
    EXPECT_EQ (user.findItem ("One")->info.tags, juce::StringArray ({ "A", "B" }));
    EXPECT_EQ (user.findItem ("Two")->info.tags, juce::StringArray ({ "A", "B" }));
}

// The tags, author and description edit buttons set modes 1, 2 and 3. In each mode the other
// headers are disabled, only the edited section's text editor becomes writable, and delete is
// hidden; cancel undoes all of it. Every section changes the mode twice (enter, then cancel), so
// three sections give 6 callbacks.
TEST_F (ItemInfoEditing, EditModesEnableOneSectionAtATime)
{
    addMemorySource ("User", false, { "A", "B" });
    search();
    list.toggleItemSelection (shown ("A"), true);
    int modeChanges = 0;
    info.onEditModeChanged = [&] { ++modeChanges; };

    // One row per section: the mode it sets, which headers stay enabled, and which text editor
    // becomes writable.
    struct Case
    {
        ItemInfo::Header* header;
        int mode;
        bool tagsOn, authorOn, descriptionOn, authorWritable, descriptionWritable;
    };
    const Case cases[] = {
        { &info.tagsHeader, 1, true, false, false, false, false },
        { &info.authorHeader, 2, false, true, false, true, false },
        { &info.descriptionHeader, 3, false, false, true, false, true },
    };
    EXPECT_TRUE (info.deleteButton.isVisible());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.mode);
        c.header->editButton.triggerClick();
        pump();
        EXPECT_EQ (info.editMode, c.mode);
        EXPECT_FALSE (c.header->editButton.isVisible());
        EXPECT_TRUE (c.header->okButton.isVisible() && c.header->cancelButton.isVisible());
        EXPECT_FALSE (c.header->arrow.isEnabled());
        EXPECT_TRUE (c.header->title.clickable);
        EXPECT_EQ (info.tagsHeader.isEnabled(), c.tagsOn);
        EXPECT_EQ (info.authorHeader.isEnabled(), c.authorOn);
        EXPECT_EQ (info.descriptionHeader.isEnabled(), c.descriptionOn);
        EXPECT_EQ (info.authorEditor.isReadOnly(), ! c.authorWritable);
        EXPECT_EQ (info.descriptionEditor.isReadOnly(), ! c.descriptionWritable);
        EXPECT_EQ (info.tagEditor.groupsEditable, c.mode == 1);
        EXPECT_FALSE (info.deleteButton.isVisible());

        c.header->cancelButton.triggerClick();
        pump();
        EXPECT_EQ (info.editMode, 0);
        EXPECT_TRUE (c.header->editButton.isVisible());
        EXPECT_FALSE (c.header->okButton.isVisible());
        EXPECT_TRUE (c.header->arrow.isEnabled());
        EXPECT_TRUE (info.deleteButton.isVisible());
    }
    EXPECT_EQ (modeChanges, 6);
}

TEST_F (ItemInfoEditing, AuthorReturnIsOKAndEscapeOrFocusLossCancel)
{
    auto& user = addMemorySource ("User", false, { "A" });
    search();
    list.toggleItemSelection (shown ("A"), true);

    info.authorHeader.editButton.triggerClick();
    pump();
    // The second argument false tells juce::TextEditor not to send a text-changed message; only
    // the key press decides the outcome.
    info.authorEditor.setText ("Ann", false);
    // Return confirms the edit, so "Ann" is stored and the mode goes back to 0.
    info.authorEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    EXPECT_EQ (info.editMode, 0);
    EXPECT_EQ (user.findItem ("A")->info.author, "Ann");

    info.authorHeader.editButton.triggerClick();
    pump();
    info.authorEditor.setText ("Bob", false);
    // Escape cancels: the stored author stays "Ann" and the editor's text is reset to it, dropping
    // "Bob".
    info.authorEditor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pump();
    EXPECT_EQ (info.editMode, 0);
    EXPECT_EQ (user.findItem ("A")->info.author, "Ann");
    EXPECT_EQ (info.authorEditor.getText(), "Ann");

    info.authorHeader.editButton.triggerClick();
    pump();
    info.authorEditor.setText ("Cid", false);
    // Calling focusLost directly stands in for a click elsewhere; like Escape, it cancels and
    // keeps "Ann".
    info.authorEditor.focusLost (juce::Component::focusChangedByMouseClick);
    pump();
    EXPECT_EQ (info.editMode, 0);
    EXPECT_EQ (user.findItem ("A")->info.author, "Ann");
}

TEST_F (ItemInfoEditing, ReadOnlyAndUntaggableSelectionsHideTheirEditButtons)
{
    addMemorySource ("Factory", true, { "F" });
    auto* plain = new MemorySource (plugin, "Plain", false, false, true);
    plain->add ("P");
    ownedSources.add (plain);
    addSource (*plain);
    addMemorySource ("User", false, { "U" });
    search();

    struct Case
    {
        juce::StringArray selection;
        bool tagsEdit, textEdit, deletable;
    };
    // A user item alone allows every edit. Adding a factory item keeps tag editing but hides
    // author, description and delete. Any selection that includes P hides only the tags edit
    // button.
    for (const auto& c : { Case { { "U" }, true, true, true }, Case { { "F", "U" }, true, false, false },
                           Case { { "P" }, false, true, true }, Case { { "U", "P" }, false, true, true } })
    {
        SCOPED_TRACE (c.selection.joinIntoString (","));
        juce::Array<ContentItem*> chosen;
        for (const auto& name : c.selection)
            chosen.add (shown (name));
        list.selectItems (chosen);
        EXPECT_EQ (info.tagsHeader.editButton.isVisible(), c.tagsEdit);
        EXPECT_EQ (info.authorHeader.editButton.isVisible(), c.textEdit);
        EXPECT_EQ (info.descriptionHeader.editButton.isVisible(), c.textEdit);
        EXPECT_EQ (info.deleteButton.isVisible(), c.deletable);
    }
}

// At 250 by 600 the name label is 228 wide, leaving 22 for the 22 by 22 delete button at x 228.
// The 11-high separator sits 5 below the name, and the viewport runs from 5 below the separator
// down to 600. Inside it, sections stack with 5-pixel gaps at 250 minus the scrollbar thickness: a
// 20-high author editor, a 100-high description editor, and content that ends at the description's
// bottom.
TEST_F (ItemInfoEditing, ThePaneLaysOutItsSectionsByTheNumbers)
{
    // The name is long enough at this width that the label must wrap to more than 20 pixels.
    addMemorySource ("User", false, { "A long item name that wraps over more than one line of the pane" });
    search();
    list.selectAll();
    info.setBounds (0, 0, 250, 600);

    EXPECT_EQ (info.nameLabel.getPosition(), juce::Point<int> (0, 1));
    EXPECT_EQ (info.nameLabel.getWidth(), 228);
    EXPECT_GT (info.nameLabel.getHeight(), 20) << "wrapped";
    EXPECT_EQ (info.deleteButton.getBounds(), juce::Rectangle<int> (228, 0, 22, 22));
    EXPECT_EQ (info.separator.getBounds(), juce::Rectangle<int> (0, info.nameLabel.getBottom() + 5, 250, 11));
    EXPECT_EQ (info.viewport.getBounds(), juce::Rectangle<int> (0, info.separator.getBottom() + 5, 250, 600 - info.separator.getBottom() - 5));

    const auto contentWidth = 250 - info.viewport.getScrollBarThickness();
    EXPECT_EQ (info.tagsHeader.getBounds(), juce::Rectangle<int> (0, 0, contentWidth, 20));
    // When the tag editor is hidden, the author header follows the tags header directly.
    const auto tagsBottom = info.tagEditor.isVisible() ? info.tagEditor.getBottom() : info.tagsHeader.getBottom();
    EXPECT_EQ (info.authorHeader.getY(), tagsBottom + 5);
    EXPECT_EQ (info.authorEditor.getBounds(), juce::Rectangle<int> (0, info.authorHeader.getBottom() + 5, contentWidth, 20));
    EXPECT_EQ (info.descriptionHeader.getY(), info.authorEditor.getBottom() + 5);
    EXPECT_EQ (info.descriptionEditor.getBounds(),
               juce::Rectangle<int> (0, info.descriptionHeader.getBottom() + 5, contentWidth, 100));
    EXPECT_EQ (info.content.getHeight(), info.descriptionEditor.getBottom());

    // A collapsed section leaves its header only.
    info.authorHeader.arrow.triggerClick();
    pump();
    EXPECT_FALSE (info.authorEditor.isVisible());
    EXPECT_EQ (info.descriptionHeader.getY(), info.authorHeader.getBottom() + 5);
}

TEST_F (ItemInfoEditing, TheExtraSectionShowsTheBrowsersComponentForTheCurrentItem)
{
    addMemorySource ("User", false, { "A", "B" });
    // The component's name becomes the extra header's title, for example "Patterns of B". Its
    // height of 40 gives the tags header a definite position 5 below it.
    host.makeExtra = [] (const ContentItem& item) {
        auto component = std::make_unique<juce::Component> ("Patterns of " + item.name);
        component->setSize (10, 40);
        return component;
    };
    search();
    list.toggleItemSelection (shown ("B"), true);
    ASSERT_NE (info.extraComponent, nullptr);
    EXPECT_TRUE (info.extraHeader.isVisible());
    EXPECT_EQ (info.extraHeader.title.getText(), "Patterns of B");
    EXPECT_FALSE (info.extraHeader.editButton.isVisible());
    // The extra section comes before tags: its component sits 5 below its header, and the tags
    // header 5 below the component.
    EXPECT_EQ (info.extraComponent->getY(), info.extraHeader.getBottom() + 5);
    EXPECT_EQ (info.tagsHeader.getY(), info.extraComponent->getBottom() + 5);
    // extraRequests records the name of the item each component was asked for; the last one must
    // be the selected B.
    EXPECT_EQ (host.extraRequests.back(), "B");

    // Delete in the pane goes through the list's confirmation prompt rather than removing the item
    // at once.
    info.deleteButton.triggerClick();
    pump();
    EXPECT_NE (list.getDeletePrompt(), nullptr) << "the list's confirmation";
}

TEST_F (ItemInfoEditing, AnEditThatCannotBeWrittenIsToldAndLeavesTheFileAndThePaneAsTheyWere)
{
    // The user's presets: one in the source's folder, one reached through a link into a folder of
    // its own (a synced one, say). The folder that holds the file is write-protected.
    const auto presets = root.folder.getChildFile ("Presets");
    const auto synced = root.folder.getChildFile ("Synced");
    ASSERT_TRUE (presets.createDirectory() && synced.createDirectory());
    // Each preset carries an extra "future" attribute; after a successful write it must still be
    // there.
    const auto document = [] (const juce::String& name) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Preset name=\"" + name
               + "\" author=\"Old author\" desc=\"Old words\" tags=\"Old\" future=\"kept\">\r\n  <Parameters/>\r\n</Preset>\r\n";
    };
    ASSERT_TRUE (presets.getChildFile ("Here.preset").replaceWithText (document ("Here")));
    ASSERT_TRUE (synced.getChildFile ("Linked.preset").replaceWithText (document ("Linked")));
    // The link target is relative to the Presets folder, so Linked.preset in Presets resolves to
    // the file in Synced.
    ASSERT_EQ (::symlink ("../Synced/Linked.preset", presets.getChildFile ("Linked.preset").getFullPathName().toRawUTF8()), 0);
    auto* user = new PresetsDirectoryContent<Preset> (plugin, "User", 0, presets, ".preset");
    ownedSources.add (user);
    addSource (*user);
    user->refresh (true);
    info.setTaxonomy (designOf ({ { "Moods", { "Old", "New" } } }));

    // Section indexes titles, headers, modes, attributes and values, so its order must match every
    // one of those arrays.
    enum Section { author, description, tags };
    struct Case
    {
        Section section;
        const char* item;
        juce::File protectedFolder;
    };
    const Case cases[] = {
        { author, "Here", presets },      { description, "Here", presets },      { tags, "Here", presets },
        { author, "Linked", synced }, { description, "Linked", synced }, { tags, "Linked", synced },
    };
    const char* const titles[] = { "Author", "Description", "Tags" };
    ItemInfo::Header* const headers[] = { &info.authorHeader, &info.descriptionHeader, &info.tagsHeader };
    // Author, description and tags enter modes 2, 3 and 1, matching the previous test.
    const int modes[] = { 2, 3, 1 };
    int told = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (titles[c.section]) + " of " + c.item);
        const auto listed = presets.getChildFile (juce::String (c.item) + ".preset");
        const auto stored = synced.getChildFile (juce::String (c.item) + ".preset");
        // The bytes compared are those of the real file: for Linked that is the target in Synced,
        // not the link.
        const auto file = juce::String (c.item) == "Linked" ? stored : listed;
        juce::MemoryBlock before;
        ASSERT_TRUE (file.loadFileAsData (before));
        search();
        list.toggleItemSelection (shown (c.item), true);
        ASSERT_EQ (info.selection.current.name, c.item);
        auto& header = *headers[c.section];

        // The edit, confirmed while the folder is write-protected.
        const auto edit = [&] {
            header.editButton.triggerClick();
            pump();
            ASSERT_EQ (info.editMode, modes[c.section]);
            if (c.section == author)
                info.authorEditor.setText ("New author", true);
            else if (c.section == description)
                info.descriptionEditor.setText ("New words", true);
            else
                clickTag ("New");
            header.okButton.triggerClick();
            pump();
        };
        {
            // Protection ends with this scope, before the alert is inspected, so the retry further
            // down can succeed.
            const TestSupport::ScopedReadOnlyFolder readOnly (c.protectedFolder);
            ASSERT_TRUE (readOnly.active);
            edit();
        }

        auto* alert = info.getWriteFailureAlert();
        EXPECT_NE (alert, nullptr) << "the failed write was not told";
        if (alert != nullptr)
        {
            ++told;
            EXPECT_EQ (alert->getTitle(), titles[c.section]);
            // The message names the path the source lists, which for Linked is the link in Presets
            // rather than its target.
            EXPECT_EQ (alert->getMessage().getText(), "\"" + listed.getFullPathName() + "\" could not be written.");
            ASSERT_EQ (alert->getNumButtons(), 1);
            EXPECT_EQ (alert->getButton (0)->getButtonText(), "OK");
        }

        juce::MemoryBlock after;
        ASSERT_TRUE (file.loadFileAsData (after));
        EXPECT_EQ (after, before) << "the file changed";
        EXPECT_EQ (synced.getChildFile ("Linked.preset").exists(), true);
        EXPECT_TRUE (presets.getChildFile ("Linked.preset").isSymbolicLink());
        // Presets holds Here.preset and the link, and Synced holds the target; any temporary left
        // by a failed write would raise these counts.
        EXPECT_EQ (presets.getNumberOfChildFiles (juce::File::findFiles), 2) << "a temporary was left";
        EXPECT_EQ (synced.getNumberOfChildFiles (juce::File::findFiles), 1) << "a temporary was left";

        // The pane and the source show what the file holds.
        EXPECT_EQ (info.editMode, 0);
        EXPECT_EQ (info.authorEditor.getText(), "Old author");
        EXPECT_EQ (info.descriptionEditor.getText(), "Old words");
        EXPECT_EQ (info.onTags, juce::StringArray ({ "Old" }));
        const auto* record = user->findItem (c.item);
        ASSERT_NE (record, nullptr);
        EXPECT_EQ (record->info.author, "Old author");
        EXPECT_EQ (record->info.desc, "Old words");
        EXPECT_EQ (record->info.tags, juce::StringArray ({ "Old" }));

        // OK closes the message; once the folder takes files again the same edit is written and
        // nothing is told.
        if (alert != nullptr)
        {
            // The default button is the alert's only button, OK, which closes it.
            alert->buttonClicked (alert->getDefaultButton());
            pump();
        }
        EXPECT_EQ (info.getWriteFailureAlert(), nullptr);
        edit();
        EXPECT_EQ (info.getWriteFailureAlert(), nullptr) << "a write that succeeded was told";
        const auto written = juce::parseXML (file);
        ASSERT_NE (written, nullptr);
        const juce::String attributes[] = { "author", "desc", "tags" };
        // Clicking New adds it to the existing Old, so the stored tags join to "Old|New".
        const juce::String values[] = { "New author", "New words", "Old|New" };
        EXPECT_EQ (written->getStringAttribute (attributes[c.section]), values[c.section]);
        EXPECT_EQ (written->getStringAttribute ("future"), "kept");
        EXPECT_TRUE (presets.getChildFile ("Linked.preset").isSymbolicLink());

        // The next case starts from the old values.
        ASSERT_TRUE (file.replaceWithText (juce::String::createStringFromData (before.getData(), (int) before.getSize())));
        user->refresh (true);
    }
    // Records how many failures raised an alert as a property in the test's output.
    RecordProperty ("told", told);

    // Both selected, only the link's folder protected: the other item is written, and the message
    // names the one file that was not.
    search();
    list.selectItems ({ shown ("Here"), shown ("Linked") });
    ASSERT_EQ (info.selection.items.size(), 2);
    {
        const TestSupport::ScopedReadOnlyFolder readOnly (synced);
        ASSERT_TRUE (readOnly.active);
        info.authorHeader.editButton.triggerClick();
        pump();
        info.authorEditor.setText ("Both", true);
        info.authorHeader.okButton.triggerClick();
        pump();
    }
    auto* alert = info.getWriteFailureAlert();
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (alert->getMessage().getText(), "\"" + presets.getChildFile ("Linked.preset").getFullPathName() + "\" could not be written.");
    EXPECT_EQ (juce::parseXML (presets.getChildFile ("Here.preset"))->getStringAttribute ("author"), "Both");
    EXPECT_EQ (juce::parseXML (synced.getChildFile ("Linked.preset"))->getStringAttribute ("author"), "Old author");
    EXPECT_EQ (user->findItem ("Here")->info.author, "Both");
    EXPECT_EQ (user->findItem ("Linked")->info.author, "Old author");
}

TEST_F (ItemInfoEditing, AnOwnTagOfAFactoryItemThatCannotBeWrittenIsToldAndNotShown)
{
    // Factory items keep the user's own tags in the source's tagging file, in the settings folder;
    // that folder is write-protected. The file already holds an earlier tag of another item.
    const juce::StringArray names { "Deep Kick", "Bright Snare", "Low Tom" };
    // Each call builds a fresh factory source seeded with Old on every name; tagsAfterRestart
    // reuses it to read the tagging file as a new start would.
    const auto makeFactory = [&] {
        auto* source = new MemorySource (plugin, "Factory", true);
        for (const auto& name : names)
            source->add (name, withTags ({ "Old" }));
        return source;
    };
    auto* factory = makeFactory();
    ownedSources.add (factory);
    addSource (*factory);
    factory->refresh (true);
    info.setTaxonomy (designOf ({ { "Moods", { "Old", "Mine", "Earlier" } } }));
    // Writing Low Tom's tags while the folder is still writable creates the tagging file with
    // earlier content that must survive the later failures.
    ASSERT_TRUE (factory->setItemTags ("Low Tom", { "Old", "Earlier" }));
    pump();
    const auto tagging = plugin.settings.getChildFile ("Factory.tagging");
    juce::MemoryBlock before;
    ASSERT_TRUE (tagging.loadFileAsData (before));

    const auto editTags = [&] {
        info.tagsHeader.editButton.triggerClick();
        pump();
        ASSERT_EQ (info.editMode, 1);
        clickTag ("Mine");
        info.tagsHeader.okButton.triggerClick();
        pump();
    };
    // The tags of an item as the next start finds them.
    const auto tagsAfterRestart = [&] (const juce::String& name) {
        std::unique_ptr<MemorySource> restarted (makeFactory());
        restarted->refresh (true);
        const auto* record = restarted->findItem (name);
        return record != nullptr ? record->info.tags.joinIntoString ("|") : juce::String ("<none>");
    };

    // One item, then two: the message names the tagging file once.
    const juce::StringArray selections[] = { { "Deep Kick" }, { "Deep Kick", "Bright Snare" } };
    int told = 0;
    // The second selection checks that two failed items still produce one message naming the
    // tagging file once.
    for (const auto& chosen : selections)
    {
        SCOPED_TRACE (chosen.joinIntoString (", "));
        search();
        juce::Array<ContentItem*> items;
        for (const auto& name : chosen)
            items.add (shown (name));
        list.selectItems (items);
        ASSERT_EQ (info.selection.items.size(), chosen.size());
        {
            const TestSupport::ScopedReadOnlyFolder readOnly (plugin.settings);
            ASSERT_TRUE (readOnly.active);
            editTags();

            auto* alert = info.getWriteFailureAlert();
            EXPECT_NE (alert, nullptr) << "the tag that cannot be kept was not told";
            if (alert != nullptr)
            {
                ++told;
                EXPECT_EQ (alert->getTitle(), "Tags");
                EXPECT_EQ (alert->getMessage().getText(), "\"" + tagging.getFullPathName() + "\" could not be written.");
                alert->buttonClicked (alert->getDefaultButton());
                pump();
            }

            // The pane and the source back on the old tags, the file whole, no temporary left.
            EXPECT_EQ (info.editMode, 0);
            EXPECT_EQ (info.onTags.joinIntoString ("|"), "Old");
            for (const auto& name : chosen)
            {
                EXPECT_EQ (factory->findItem (name)->info.tags.joinIntoString ("|"), "Old") << name;
                // The user's own tags for the item stay empty, so nothing from the failed edit is
                // held in memory.
                EXPECT_TRUE (factory->getUserTagging().getTags (name).isEmpty()) << name;
            }
            // A refresh rereads the stored data; the tags must still be Old.
            factory->refresh (false);
            pump();
            for (const auto& name : chosen)
                EXPECT_EQ (factory->findItem (name)->info.tags.joinIntoString ("|"), "Old") << name << " after a refresh";
            juce::MemoryBlock after;
            ASSERT_TRUE (tagging.loadFileAsData (after));
            EXPECT_TRUE (after == before) << "the file changed";
            // Counting with and without hidden files both give 1, so no hidden temporary was left
            // either.
            EXPECT_EQ (plugin.settings.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles, "*"), 1);
            EXPECT_EQ (plugin.settings.getNumberOfChildFiles (juce::File::findFiles, "*"), 1) << "a temporary was left";
            EXPECT_EQ (tagsAfterRestart ("Deep Kick"), "Old");
        }
        // Checked after protection ends: Low Tom's earlier tags are still read back intact.
        EXPECT_EQ (tagsAfterRestart ("Low Tom"), "Old|Earlier");
    }
    RecordProperty ("told", told);

    // Writable again: the same edit is kept, told nothing, and found at the next start.
    editTags();
    EXPECT_EQ (info.getWriteFailureAlert(), nullptr) << "a write that succeeded was told";
    EXPECT_EQ (info.onTags.joinIntoString ("|"), "Old|Mine");
    EXPECT_EQ (tagsAfterRestart ("Deep Kick"), "Old|Mine");
    EXPECT_EQ (tagsAfterRestart ("Bright Snare"), "Old|Mine");
    EXPECT_EQ (tagsAfterRestart ("Low Tom"), "Old|Earlier");
}
