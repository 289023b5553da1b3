#include "BrowserTestHelpers.h"
#include "PaneFixture.h"

#include "browser/FilterGroupComp.h"
#include "browser/FilterTagComp.h"

using namespace BrowserTests;

namespace
{
ContentItemInfo withTags (const juce::StringArray& tags)
{
    ContentItemInfo info;
    info.tags = tags;
    return info;
}

FilterDesign designOf (std::initializer_list<std::pair<const char*, juce::StringArray>> groups)
{
    FilterDesign design;
    for (const auto& [name, tags] : groups)
        design.groups.add ({ name, tags, TagsOperator::Any });
    return design;
}
} // namespace

class ItemInfoEditing : public PaneFixture
{
protected:
    void clickTag (const juce::String& tag)
    {
        auto* button = findTag (info.tagEditor, tag);
        ASSERT_NE (button, nullptr) << tag;
        button->mouseUp (mouseEvent (*button, { 2, 2 }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier)));
        pump();
    }
};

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

    EXPECT_EQ (info.editMode, 0);
    EXPECT_EQ (user.findItem ("One")->info.tags, juce::StringArray ({ "A", "B" }));
    EXPECT_EQ (user.findItem ("Two")->info.tags, juce::StringArray ({ "A", "B" }));
}

TEST_F (ItemInfoEditing, EditModesEnableOneSectionAtATime)
{
    addMemorySource ("User", false, { "A", "B" });
    search();
    list.toggleItemSelection (shown ("A"), true);
    int modeChanges = 0;
    info.onEditModeChanged = [&] { ++modeChanges; };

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
    info.authorEditor.setText ("Ann", false);
    info.authorEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
    pump();
    EXPECT_EQ (info.editMode, 0);
    EXPECT_EQ (user.findItem ("A")->info.author, "Ann");

    info.authorHeader.editButton.triggerClick();
    pump();
    info.authorEditor.setText ("Bob", false);
    info.authorEditor.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    pump();
    EXPECT_EQ (info.editMode, 0);
    EXPECT_EQ (user.findItem ("A")->info.author, "Ann");
    EXPECT_EQ (info.authorEditor.getText(), "Ann");

    info.authorHeader.editButton.triggerClick();
    pump();
    info.authorEditor.setText ("Cid", false);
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

TEST_F (ItemInfoEditing, ThePaneLaysOutItsSectionsByTheNumbers)
{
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
    EXPECT_EQ (info.extraComponent->getY(), info.extraHeader.getBottom() + 5);
    EXPECT_EQ (info.tagsHeader.getY(), info.extraComponent->getBottom() + 5);
    EXPECT_EQ (host.extraRequests.back(), "B");

    info.deleteButton.triggerClick();
    pump();
    EXPECT_NE (list.getDeletePrompt(), nullptr) << "the list's confirmation";
}
