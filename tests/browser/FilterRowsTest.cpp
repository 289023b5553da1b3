/*
 * Tests the rows of a FilterComp, where each group becomes a row stacked under the previous one
 * and its tag buttons flow in lines. Clicks on those buttons cycle each tag's state and update the
 * component's onTags and mixedTags lists. A shared fixture builds a read-only factory group, two
 * user groups and an unnamed group. It calls rebuildRows before setTagStates, so every test starts
 * from laid-out buttons. Tests find buttons by their tag text through the fixture's lookup and
 * drive them with synthetic mouse-up events.
 */
#include "BrowserTestHelpers.h"

#include "browser/FilterComp.h"

#include <gtest/gtest.h>

using namespace BrowserTests;

namespace
{
/** A FilterComp with a factory group, a user group and the unnamed group, tags enabled. */
struct RowsFixture : ::testing::Test
{
    // The design is copied from readOnlyDesign so "Genre" counts as a factory group, and the user
    // groups are appended after the copy. Width and flags are set before rebuildRows so the rows
    // are built with them. setTagStates comes last because it applies to buttons that already
    // exist.
    RowsFixture()
    {
        comp.readOnlyDesign.addGroup ("Genre", { "House", "Techno", "Kick" }, TagsOperator::Any);
        comp.design = comp.readOnlyDesign;
        comp.design.addGroup ("Mine", { "kick", "Warm" }, TagsOperator::Any);
        // "Other" has no tags, so it gives the tag-less row whose height is checked.
        comp.design.addGroup ("Other", {}, TagsOperator::Any);
        // The empty name makes the unnamed group, whose row is labelled "Unassigned".
        comp.design.addGroup ("", { "Loose" }, TagsOperator::Any);
        comp.width = 300;
        comp.groupsEditable = true;
        comp.showOperators = true;
        comp.rebuildRows();
        // Tags are enabled and marks are off, with no tag on, mixed or locked, so every button
        // starts Off.
        comp.setTagStates (true, false, {}, {}, {});
    }

    // Searches every row for an exact, case-sensitive match, so "kick" and "Kick" resolve to
    // different buttons. It throws rather than returning a null, so a misspelt tag fails the test
    // at once.
    FilterTagComp& tag (const juce::String& name)
    {
        for (auto* row : comp.rows)
            for (auto* button : row->tagButtons)
                if (button->getTag() == name)
                    return *button;
        throw std::runtime_error ("no such tag");
    }

    FilterComp comp;
};

// Gives a readable name for SCOPED_TRACE; the final return covers any value outside the four
// cases.
const char* stateName (TagState state)
{
    switch (state)
    {
        case TagState::Unset: return "Unset";
        case TagState::Mixed: return "Mixed";
        case TagState::On: return "On";
        case TagState::Off: return "Off";
    }
    return "?";
}
} // namespace

TEST_F (RowsFixture, RowsStackAndTagsFlowInLines)
{
    ASSERT_EQ (comp.rows.size(), 4);
    // Rows start at y 0 with a 10-pixel gap after each one, including the last. The component's
    // height is therefore the sum of the row heights plus 10 per row.
    int y = 0;
    for (auto* row : comp.rows)
    {
        EXPECT_EQ (row->getY(), y);
        EXPECT_EQ (row->getWidth(), 300);
        y += row->getHeight() + 10;
    }
    EXPECT_EQ (comp.getHeight(), y);
    EXPECT_EQ (comp.rows[2]->getHeight(), 26);    // no tags

    // Enough tags for three lines: the first line at y 26, lines 21 apart, x from 5 with gaps of 5.
    comp.design.groups.getReference (1).tags = { "aaaaaaaaaaaa", "bbbbbbbbbbbb", "cccccccccccc", "dddddddddddd",
                                                 "eeeeeeeeeeee", "ffffffffffff", "gggggggggggg", "hhhhhhhhhhhh" };
    // At 200 wide, buttons must end by 195, which leaves a 5-pixel margin on each side.
    comp.width = 200;
    comp.rebuildRows();
    auto& row = *comp.rows[1];
    juce::Array<int> lines;
    int x = 5;
    for (auto* button : row.tagButtons)
    {
        EXPECT_EQ (button->getHeight(), 16);
        EXPECT_LE (button->getRight(), 195);
        // A new y starts a new line, where x returns to the 5-pixel margin.
        if (! lines.contains (button->getY()))
        {
            lines.add (button->getY());
            x = 5;
        }
        EXPECT_EQ (button->getX(), x);
        x += button->getWidth() + 5;
    }
    ASSERT_GE (lines.size(), 3);
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ (lines[i], 26 + 21 * i);
    // The row ends one line pitch of 21 below the top of its last line.
    EXPECT_EQ (row.getHeight(), lines.getLast() + 21);

    // A tag wider than the row is cut to W - 10 and sits alone on its line.
    comp.design.groups.getReference (1).tags = { "short", juce::String::repeatedString ("w", 80), "tail" };
    comp.rebuildRows();
    auto& wide = *comp.rows[1]->tagButtons[1];
    // 190 is the row width of 200 less 10, that is, both 5-pixel margins.
    EXPECT_EQ (wide.getWidth(), 190);
    EXPECT_EQ (wide.getX(), 5);
    EXPECT_NE (wide.getY(), comp.rows[1]->tagButtons[0]->getY());
    EXPECT_NE (wide.getY(), comp.rows[1]->tagButtons[2]->getY());
}

TEST_F (RowsFixture, RowPartsFollowTheGroupKind)
{
    auto& factory = *comp.rows[0];
    auto& user = *comp.rows[1];
    auto& unnamed = *comp.rows[3];

    EXPECT_TRUE (factory.icon.isVisible());
    EXPECT_EQ (factory.icon.getBounds(), juce::Rectangle<int> (3, 4, 17, 17));
    EXPECT_EQ (factory.nameLabel.getX(), 16);
    EXPECT_FALSE (factory.isEditable());
    EXPECT_TRUE (user.isEditable());
    EXPECT_TRUE (user.nameLabel.clickable);

    EXPECT_EQ (unnamed.nameLabel.getText(), "Unassigned");
    // Without an icon, the unnamed row's label starts at the left edge.
    EXPECT_EQ (unnamed.nameLabel.getX(), 0);
    EXPECT_FALSE (unnamed.icon.isVisible());
    EXPECT_FALSE (unnamed.nameLabel.isEnabled());
    EXPECT_FALSE (unnamed.nameLabel.clickable);

    // The operator button from two tags on.
    EXPECT_TRUE (factory.operatorButton.isVisible());
    EXPECT_EQ (factory.operatorButton.getButtonText(), "Any");
    // The button is right-aligned, 4 pixels in from the 300-pixel width.
    EXPECT_EQ (factory.operatorButton.getRight(), 300 - 4);
    EXPECT_FALSE (unnamed.operatorButton.isVisible());
}

TEST_F (RowsFixture, ClicksCycleTheStatesAndTheOwnersLists)
{
    comp.setTagStates (true, true, { "Warm" }, { "House" }, {});
    int notified = 0;
    comp.onTagStatesChanged = [&notified] { ++notified; };

    struct Step
    {
        const char* tag;
        TagState after;
        bool inOn, inMixed, changedMark;
    };
    // The changed mark shows whenever the state differs from the one given to setTagStates. Techno
    // starts Off, so On marks it and Off clears it. House starts Mixed and cycles On, Off, Mixed,
    // so only its return to Mixed clears the mark. Warm starts On, so Off marks it.
    const Step steps[] = {
        { "Techno", TagState::On, true, false, true },     { "Techno", TagState::Off, false, false, false },
        { "Techno", TagState::On, true, false, true },     { "House", TagState::On, true, false, true },
        { "House", TagState::Off, false, false, true },    { "House", TagState::Mixed, false, true, false },
        { "House", TagState::On, true, false, true },      { "Warm", TagState::Off, false, false, true },
        { "Warm", TagState::On, true, false, false },
    };
    EXPECT_EQ (tag ("House").state, TagState::Mixed);
    EXPECT_EQ (tag ("Warm").state, TagState::On);
    EXPECT_EQ (tag ("Techno").state, TagState::Off);
    int count = 0;
    for (const auto& step : steps)
    {
        auto& button = tag (step.tag);
        button.mouseUp (eventFor (button, left));
        // The trace is set after the click and labels the expectations that follow it.
        SCOPED_TRACE (juce::String (step.tag) + " " + stateName (step.after));
        EXPECT_EQ (button.state, step.after);
        EXPECT_EQ (comp.onTags.contains (step.tag), step.inOn);
        EXPECT_EQ (comp.mixedTags.contains (step.tag), step.inMixed);
        EXPECT_EQ (button.isChangedMarkVisible(), step.changedMark);
        // Each click notifies exactly once, including a click that returns a tag to its starting
        // state.
        EXPECT_EQ (notified, ++count);
    }
}

TEST_F (RowsFixture, MarksAreMadeWhenFirstShownAndSitInTheirCorner)
{
    // Without marks a tag button holds nothing to build or paint: a view of hundreds of tags
    // rebuilt on each new taxonomy costs its buttons only.
    for (auto* row : comp.rows)
        for (auto* button : row->tagButtons)
            EXPECT_EQ (button->getNumChildComponents(), 0) << button->getTag();

    // Only visible children are counted, because a mark that has been made stays a child after it
    // is hidden.
    const auto visibleMarks = [] (FilterTagComp& button)
    {
        juce::Array<juce::Component*> marks;
        for (auto* child : button.getChildren())
            if (child->isVisible())
                marks.add (child);
        return marks;
    };
    const auto expectInCorner = [&visibleMarks] (FilterTagComp& button)
    {
        const auto marks = visibleMarks (button);
        ASSERT_EQ (marks.size(), 1) << button.getTag();
        const auto bounds = marks[0]->getBoundsInParent();
        EXPECT_FALSE (bounds.isEmpty()) << button.getTag();
        // The mark must fit inside markArea rounded to whole pixels and grown by one pixel.
        EXPECT_TRUE (button.markArea.toNearestInt().expanded (1).contains (bounds)) << bounds.toString();
    };

    // Shown on laid-out buttons: the lock of a locked tag, the asterisk once a click changes one.
    comp.setTagStates (true, true, { "Warm" }, {}, { "House" });
    expectInCorner (tag ("House"));
    EXPECT_TRUE (tag ("House").isLockedMarkVisible());
    EXPECT_TRUE (visibleMarks (tag ("Warm")).isEmpty());

    auto& warm = tag ("Warm");
    warm.mouseUp (eventFor (warm, left));
    expectInCorner (warm);
    EXPECT_TRUE (warm.isChangedMarkVisible());
    // A second click returns Warm to On, its starting state, so the asterisk hides again.
    warm.mouseUp (eventFor (warm, left));
    EXPECT_FALSE (warm.isChangedMarkVisible());
    EXPECT_TRUE (visibleMarks (warm).isEmpty());
    warm.mouseUp (eventFor (warm, left));
    expectInCorner (warm);
    EXPECT_LE (warm.getNumChildComponents(), 1) << "a mark shown again is the one made before";

    // Marks switched off hide them all.
    comp.setTagStates (true, false, { "Warm" }, {}, { "House" });
    for (auto* row : comp.rows)
        for (auto* button : row->tagButtons)
            EXPECT_TRUE (visibleMarks (*button).isEmpty()) << button->getTag();
}

TEST_F (RowsFixture, LockedUnsetAndDisabledTagsIgnoreLeftClicks)
{
    comp.menusEnabled = true;
    // Warm is both on and locked.
    comp.setTagStates (true, true, { "Warm" }, {}, { "Warm" });
    auto& locked = tag ("Warm");
    EXPECT_TRUE (locked.isLockedMarkVisible());
    EXPECT_FALSE (locked.isChangedMarkVisible());
    // A left click on a locked tag leaves its state and the onTags list as they were.
    locked.mouseUp (eventFor (locked, left));
    EXPECT_EQ (locked.state, TagState::On);
    EXPECT_EQ (comp.onTags, juce::StringArray ("Warm"));

    // The tag menu still opens on a right click.
    locked.mouseUp (eventFor (locked, right));
    EXPECT_EQ (comp.menuTag, "Warm");
    // Closes the menu opened by the right click and lets its pending messages run before the test
    // moves on.
    juce::PopupMenu::dismissAllActiveMenus();
    TestSupport::pumpMessages();

    // With tags disabled, a click leaves Techno Off.
    comp.setTagStates (false, false, {}, {}, {});
    auto& disabled = tag ("Techno");
    disabled.mouseUp (eventFor (disabled, left));
    EXPECT_EQ (disabled.state, TagState::Off);

    // A separate component is used, with tagsEnabled set directly and its one button's state field
    // forced to Unset.
    FilterComp fresh;
    fresh.design.addGroup ("G", { "t" }, TagsOperator::Any);
    fresh.width = 200;
    fresh.tagsEnabled = true;
    fresh.rebuildRows();
    auto& unset = *fresh.rows[0]->tagButtons[0];
    unset.state = TagState::Unset;
    unset.mouseUp (eventFor (unset, left));
    EXPECT_EQ (unset.state, TagState::Unset);
    EXPECT_TRUE (fresh.onTags.isEmpty());
}

// "Kick" (a factory tag) and "kick" (a user tag) are two tags: a click on one leaves the other.
TEST_F (RowsFixture, ClickingOneOfTwoTagsDifferingInCaseLeavesTheOther)
{
    // Each click turns its tag On; onTags keeps click order, so "kick" comes before "Kick".
    tag ("kick").mouseUp (eventFor (tag ("kick"), left));
    tag ("Kick").mouseUp (eventFor (tag ("Kick"), left));
    EXPECT_EQ (comp.onTags, juce::StringArray ({ "kick", "Kick" }));
    tag ("kick").mouseUp (eventFor (tag ("kick"), left));
    EXPECT_EQ (comp.onTags, juce::StringArray ("Kick"));
    EXPECT_EQ (tag ("Kick").state, TagState::On);
    // collectTagsWithState reads the buttons' states and reports the factory "Kick" apart from the
    // user "kick".
    EXPECT_EQ (comp.collectTagsWithState (TagState::On), juce::StringArray ("Kick"));
    EXPECT_EQ (comp.collectTagsWithState (TagState::Off).contains ("kick"), true);
}

TEST_F (RowsFixture, LightSchemeFills)
{
    BrowserTests::SchemeGuard scheme;
    scheme.theme->setLightScheme();
    auto& button = tag ("Techno");
    // The arguments are (on, over): the first picks the on or off fill, the second the hovered or
    // normal shade.
    EXPECT_EQ (button.getFillColour (true, false), juce::Colour (0xfff25e0d));
    EXPECT_EQ (button.getFillColour (false, false), juce::Colour (0xff727272));
    EXPECT_EQ (button.getFillColour (true, true), juce::Colour (0xffd2510b));
    EXPECT_EQ (button.getFillColour (false, true), juce::Colour (0xff636363));

    // Painted: an On tag in the on fill with white text, an Off tag in the off fill.
    const auto paint = [] (FilterTagComp& b, bool over)
    {
        // The image starts transparent and matches the button's size, so every counted pixel comes
        // from paintButton.
        juce::Image image (juce::Image::ARGB, b.getWidth(), b.getHeight(), true);
        juce::Graphics g (image);
        b.paintButton (g, over, false);
        return image;
    };
    button.state = TagState::On;
    auto on = paint (button, false);
    // More than four full rows of the fill colour are required, so a thin outline alone would not
    // pass.
    EXPECT_GT (countPixels (on, juce::Colour (0xfff25e0d)), button.getWidth() * 4);
    EXPECT_GT (countPixels (on, juce::Colours::white), 0);
    EXPECT_GT (countPixels (paint (button, true), juce::Colour (0xffd2510b)), button.getWidth() * 4);
    button.state = TagState::Off;
    EXPECT_GT (countPixels (paint (button, false), juce::Colour (0xff727272)), button.getWidth() * 4);
    EXPECT_GT (countPixels (paint (button, true), juce::Colour (0xff636363)), button.getWidth() * 4);

    // Mixed: off colour above, on colour below half the height.
    button.state = TagState::Mixed;
    auto mixed = paint (button, false);
    // Buttons are 16 high, so y 5 lies above half the height and y 10 below it.
    EXPECT_EQ (mixed.getPixelAt (2, 5), juce::Colour (0xff727272));
    EXPECT_EQ (mixed.getPixelAt (2, 10), juce::Colour (0xfff25e0d));

    // With the component disabled, the off and on fills come from two light-palette entries.
    comp.setEnabled (false);
    EXPECT_EQ (button.getFillColour (false, false), juce::Colour (GlobalGuiTheme::lightPalette()[20]));
    EXPECT_EQ (button.getFillColour (true, false), juce::Colour (GlobalGuiTheme::lightPalette()[21]));
}

TEST_F (RowsFixture, OperatorButtonSwitchesTheGroupsOperator)
{
    int changes = 0;
    comp.onOperatorChanged = [&changes] { ++changes; };
    auto& button = comp.rows[1]->operatorButton;
    // triggerClick delivers the click through the message loop, so messages are pumped before
    // checking.
    button.triggerClick();
    TestSupport::pumpMessages();
    // Group 1 is "Mine"; the click switches Any to All, and the button's text follows.
    EXPECT_EQ (comp.design.groups[1].tagsOperator, TagsOperator::All);
    EXPECT_EQ (button.getButtonText(), "All");
    EXPECT_EQ (changes, 1);
    // A second click switches the operator back to Any.
    button.triggerClick();
    TestSupport::pumpMessages();
    EXPECT_EQ (comp.design.groups[1].tagsOperator, TagsOperator::Any);
    EXPECT_EQ (button.getButtonText(), "Any");
}
