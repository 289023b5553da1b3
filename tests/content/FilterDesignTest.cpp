/*
 * Covers FilterDesign's in-memory operations: lookup, adding groups and tags, merging, comparing,
 * restricting, pruning, and moving groups and tags. Each test builds a small design with addGroup
 * and compares the result through describe. That compact string shows group order, tags and the
 * All marker. The expected strings spell out the rules the class keeps: group names unique
 * ignoring case, tags unique by exact text, and the unnamed group held last.
 */
#include "content/FilterDesign.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
TagGroup group (const juce::String& name, const juce::StringArray& tags, TagsOperator op = TagsOperator::Any)
{
    return TagGroup { name, tags, op };
}

/** "name:tag|tag,..." per group, "!" before the name marks All: a short picture of a design. */
juce::String describe (const FilterDesign& design)
{
    juce::StringArray parts;
    for (const auto& g : design.groups)
        parts.add ((g.tagsOperator == TagsOperator::All ? "!" : "") + g.name + ":" + g.tags.joinIntoString ("|"));
    return parts.joinIntoString (",");
}

// The design has three groups with the unnamed one last. Tests call this afresh for each case, so
// changes never carry from one case to the next.
FilterDesign sample()
{
    FilterDesign design;
    design.name = "Factory";
    design.addGroup ("Genre", { "House", "Techno" }, TagsOperator::Any);
    design.addGroup ("Mood", { "Dark", "Warm" }, TagsOperator::All);
    design.addGroup ("", { "Loose" }, TagsOperator::Any);
    return design;
}
} // namespace

// Group names match ignoring case, while tags match exactly. getAllTags lists tags in group order,
// then in tag order within each group.
TEST (FilterDesignTest, LooksUpGroupsIgnoringCaseAndTagsExactly)
{
    auto design = sample();
    ASSERT_NE (design.findGroup ("genre"), nullptr);
    EXPECT_EQ (design.findGroup ("genre")->name, "Genre");
    EXPECT_EQ (design.findGroup ("Style"), nullptr);
    ASSERT_NE (design.findGroupWithTag ("Dark"), nullptr);
    EXPECT_EQ (design.findGroupWithTag ("Dark")->name, "Mood");
    EXPECT_EQ (design.findGroupWithTag ("dark"), nullptr);
    EXPECT_EQ (design.getGroupNames(), juce::StringArray ({ "Genre", "Mood", "" }));
    EXPECT_EQ (design.getAllTags(), juce::StringArray ({ "House", "Techno", "Dark", "Warm", "Loose" }));
}

TEST (FilterDesignTest, AddGroupKeepsTheDesignsRules)
{
    struct Case
    {
        TagGroup added;
        const char* expected;
    };
    // A new group goes in ahead of the unnamed one. It is refused whole if its name repeats
    // another ignoring case, if any of its tags is already used (such as "Dark"), or if it is a
    // second unnamed group. "dark" differs from "Dark", so that group is accepted.
    const Case cases[] = {
        { group ("Style", { "Lo-Fi" }), "Genre:House|Techno,!Mood:Dark|Warm,Style:Lo-Fi,:Loose" },
        { group ("Empty", {}), "Genre:House|Techno,!Mood:Dark|Warm,Empty:,:Loose" },
        { group ("mood", { "Other" }), "Genre:House|Techno,!Mood:Dark|Warm,:Loose" },
        { group ("Style", { "New", "Dark" }), "Genre:House|Techno,!Mood:Dark|Warm,:Loose" },
        { group ("Style", { "dark" }), "Genre:House|Techno,!Mood:Dark|Warm,Style:dark,:Loose" },
        { group ("", { "Other" }), "Genre:House|Techno,!Mood:Dark|Warm,:Loose" },
    };
    for (const auto& c : cases)
    {
        auto design = sample();
        design.addGroup (c.added);
        EXPECT_EQ (describe (design), c.expected) << c.added.name;
    }

    // Adding "B" after the unnamed group still places it ahead of that group, giving
    // "A:a,!B:b,:u".
    FilterDesign withoutUnnamed;
    withoutUnnamed.addGroup ("A", { "a" }, TagsOperator::Any);
    withoutUnnamed.addGroup ("", { "u" }, TagsOperator::Any);
    withoutUnnamed.addGroup ("B", { "b" }, TagsOperator::All);
    EXPECT_EQ (describe (withoutUnnamed), "A:a,!B:b,:u");
}

TEST (FilterDesignTest, AddTagsToGroupAndUncoveredTags)
{
    auto design = sample();
    // An empty tag list reports no change. In the next call, "Techno" is already present and is
    // skipped, while "Electro" is appended only once.
    EXPECT_FALSE (design.addTagsToGroup ({}, "Genre"));
    EXPECT_TRUE (design.addTagsToGroup ({ "Techno", "Electro", "Electro" }, "Genre"));
    EXPECT_EQ (describe (design), "Genre:House|Techno|Electro,!Mood:Dark|Warm,:Loose");

    // Another letter case is no exact name: the group is tried as a new one and refused.
    EXPECT_TRUE (design.addTagsToGroup ({ "Disco" }, "genre"));
    // The call above still returns true even though "Disco" ends up in no group.
    EXPECT_EQ (design.findGroupWithTag ("Disco"), nullptr);

    // A group name that is not found creates a new group, placed ahead of the unnamed one.
    EXPECT_TRUE (design.addTagsToGroup ({ "Fast" }, "Tempo"));
    EXPECT_EQ (describe (design), "Genre:House|Techno|Electro,!Mood:Dark|Warm,Tempo:Fast,:Loose");

    // addUncoveredTags adds only tags that no group holds yet, and returns false when every tag is
    // covered. In the second call, "House" is covered, while "Slow" and the case-distinct "house"
    // are each added once.
    EXPECT_FALSE (design.addUncoveredTags ({ "House", "Dark" }, ""));
    EXPECT_TRUE (design.addUncoveredTags ({ "House", "Slow", "house", "Slow" }, ""));
    EXPECT_EQ (describe (design), "Genre:House|Techno|Electro,!Mood:Dark|Warm,Tempo:Fast,:Loose|Slow|house");

    FilterDesign noUnnamed;
    noUnnamed.addGroup ("A", { "a" }, TagsOperator::Any);
    // When there is no unnamed group, passing "" creates one at the end to hold the new tag "b".
    EXPECT_TRUE (noUnnamed.addUncoveredTags ({ "a", "b" }, ""));
    EXPECT_EQ (describe (noUnnamed), "A:a,:b");
}

TEST (FilterDesignTest, MergeEqualsAndRestrict)
{
    auto factory = sample();
    FilterDesign user;
    user.name = "User";
    user.addGroup ("Style", { "Lo-Fi" }, TagsOperator::Any);
    user.addGroup ("GENRE", { "Disco" }, TagsOperator::Any);
    user.addGroup ("Other", { "House", "Odd" }, TagsOperator::Any);

    // merge keeps the receiver's name and adds the other design's groups under addGroup's rules.
    // "GENRE" clashes with "Genre" and "Other" shares "House", so only Style joins.
    auto merged = factory;
    merged.merge (user);
    EXPECT_EQ (merged.name, "Factory");
    EXPECT_EQ (describe (merged), "Genre:House|Techno,!Mood:Dark|Warm,Style:Lo-Fi,:Loose");

    // Merging a design with itself changes nothing.
    auto self = sample();
    self.merge (self);
    EXPECT_TRUE (self.equals (sample()));

    // equals ignores the design name, but it does compare tag order, operator and the letter case
    // of group names.
    auto renamed = sample();
    renamed.name = "Another";
    EXPECT_TRUE (renamed.equals (sample()));
    auto reordered = sample();
    reordered.groups.getReference (0).tags = { "Techno", "House" };
    EXPECT_FALSE (reordered.equals (sample()));
    auto otherOperator = sample();
    otherOperator.groups.getReference (0).tagsOperator = TagsOperator::All;
    EXPECT_FALSE (otherOperator.equals (sample()));
    auto otherCase = sample();
    otherCase.groups.getReference (0).name = "genre";
    EXPECT_FALSE (otherCase.equals (sample()));

    // restrictedTo keeps only the selected tags in each group, in the receiver's order, and drops
    // groups left empty, here the unnamed "Loose". The receiver's name is kept, and "Gone" adds
    // nothing because no group holds it.
    FilterDesign selection;
    selection.addGroup ("", { "Warm", "Techno", "Gone" }, TagsOperator::Any);
    const auto restricted = sample().restrictedTo (selection);
    EXPECT_EQ (restricted.name, "Factory");
    EXPECT_EQ (describe (restricted), "Genre:Techno,!Mood:Warm");
}

TEST (FilterDesignTest, KeepRemoveAndEmptyGroups)
{
    auto design = sample();
    // A duplicate House is set directly, outside addGroup, to show how the pruning calls treat
    // repeats.
    design.groups.getReference (0).tags = { "House", "Techno", "House" };
    design.addGroup ("Empty", {}, TagsOperator::All);

    auto kept = design;
    // With false, groups emptied by the filter stay in place, and the repeated House is reduced to
    // one. removeEmptyGroups then drops Mood and Empty.
    kept.keepOnlyTags ({ "House", "Loose" }, false);
    EXPECT_EQ (describe (kept), "Genre:House,!Mood:,!Empty:,:Loose");
    kept.removeEmptyGroups();
    EXPECT_EQ (describe (kept), "Genre:House,:Loose");

    auto emptied = design;
    // With true and an empty list, every group is removed.
    emptied.keepOnlyTags ({}, true);
    EXPECT_TRUE (emptied.groups.isEmpty());

    auto removed = design;
    // Tags match exactly, so "house" removes nothing, yet this non-empty removal leaves one House
    // where the group held two. An empty list leaves the design as it was, duplicates included.
    removed.removeTags ({ "Dark", "Warm", "house" });
    EXPECT_EQ (describe (removed), "Genre:House|Techno,!Mood:,!Empty:,:Loose");
    auto untouched = design;
    untouched.removeTags ({});
    EXPECT_TRUE (untouched.equals (design));

    auto named = design;
    // Names match exactly here, so "mood" keeps Mood, while "Genre" and the unnamed group are
    // removed.
    named.removeGroupsNamed ({ "mood", "Genre", "" });
    EXPECT_EQ (describe (named), "!Mood:Dark|Warm,!Empty:");
}

TEST (FilterDesignTest, MoveGroupClampsAndReportsOnlyRealMoves)
{
    struct Case
    {
        const char* name;
        int delta;
        bool moved;
        const char* order;
    };
    // moveGroup needs an exact name, so "genre" fails. It clamps the target to the ends, so even
    // the int limits land the group first or last. It returns true only when the position actually
    // changes, so a delta of 0, a move past the end of an already-last group, or an unknown name
    // gives false.
    const Case cases[] = {
        { "Genre", 1, true, "Mood,Genre,Tempo" },   { "genre", -1, false, "Genre,Mood,Tempo" },
        { "Tempo", 5, false, "Genre,Mood,Tempo" },  { "Tempo", -100, true, "Tempo,Genre,Mood" },
        { "Mood", 100, true, "Genre,Tempo,Mood" },  { "None", 1, false, "Genre,Mood,Tempo" },
        { "Mood", 0, false, "Genre,Mood,Tempo" },   { "Genre", std::numeric_limits<int>::max(), true, "Mood,Tempo,Genre" },
        { "Tempo", std::numeric_limits<int>::min(), true, "Tempo,Genre,Mood" },
    };
    for (const auto& c : cases)
    {
        FilterDesign design;
        design.addGroup ("Genre", { "a" }, TagsOperator::Any);
        design.addGroup ("Mood", { "b" }, TagsOperator::Any);
        design.addGroup ("Tempo", {}, TagsOperator::Any);
        EXPECT_EQ (design.moveGroup (c.name, c.delta), c.moved) << c.name << " " << c.delta;
        EXPECT_EQ (design.getGroupNames().joinIntoString (","), c.order) << c.name << " " << c.delta;
    }
}

// Tags that differ only in letter case are two tags: moving one leaves the other where it is.
TEST (FilterDesignTest, MovingATagMovesExactlyThatTag)
{
    // Tags differing only in case sit in separate groups.
    FilterDesign design;
    design.addGroup ("Drums", { "Kick", "Snare" }, TagsOperator::Any);
    design.addGroup ("Mine", { "kick" }, TagsOperator::Any);
    design.addGroup ("Other", {}, TagsOperator::Any);

    // Only the lowercase "kick" leaves Mine, which stays as an empty group, while "Kick" stays in
    // Drums.
    EXPECT_TRUE (design.moveTagToGroup ("kick", "Other"));
    EXPECT_EQ (describe (design), "Drums:Kick|Snare,Mine:,Other:kick");

    EXPECT_TRUE (design.moveTagToGroup ("Kick", "Other"));
    EXPECT_EQ (describe (design), "Drums:Snare,Mine:,Other:kick|Kick");

    // "KICK" matches no tag, so nothing moves and the call returns false.
    EXPECT_FALSE (design.moveTagToGroup ("KICK", "Mine"));
    // Moving a tag into its own group takes it out and appends it again.
    EXPECT_TRUE (design.moveTagToGroup ("kick", "other"));
    // The target "other" was found ignoring case, unlike the group name in addTagsToGroup, and
    // "kick" now follows "Kick".
    EXPECT_EQ (describe (design), "Drums:Snare,Mine:,Other:Kick|kick");
}
