#pragma once

#include <juce_core/juce_core.h>
#include <juce_data_structures/juce_data_structures.h>

class ContentSource;

/** How the tags of one group combine when the group is used as a filter. */
enum class TagsOperator : int
{
    Any = 0,    // one tag of the group suffices
    All = 1     // every tag of the group is required
};

/** One named group of a filter design. The empty name marks the unnamed group. */
struct TagGroup
{
    juce::String name;
    /** Tag names in display order. */
    juce::StringArray tags;
    TagsOperator tagsOperator = TagsOperator::Any;
};

/** The content browser's tag taxonomy: named tag groups in display order. The browser's
    selection is a design too, and a content source's search reads its groups as the tag filter.

    The adding operations (addGroup, merge and the readers) keep three rules: group names are
    unique ignoring case, a tag (compared exactly) belongs to at most one group, and the unnamed
    group, when there is one, comes last. The editing operations leave checking names to the
    prompts that ask for them. Tags are always compared exactly; group names are looked up
    ignoring case unless an operation says otherwise. */
struct FilterDesign
{
    juce::String name;
    juce::Array<TagGroup> groups;

    /** The first group whose name equals the name ignoring case; null when none does. */
    TagGroup* findGroup (const juce::String& groupName);
    const TagGroup* findGroup (const juce::String& groupName) const;
    /** The first group holding exactly this tag; null when none does. */
    TagGroup* findGroupWithTag (const juce::String& tag);
    const TagGroup* findGroupWithTag (const juce::String& tag) const;

    juce::StringArray getGroupNames() const;
    /** Every tag, group by group, each once. */
    juce::StringArray getAllTags() const;

    /** Adds a copy unless a group has its name (ignoring case) or holds one of its tags; a group
        without tags is accepted. Goes before a trailing unnamed group. */
    void addGroup (const TagGroup& group);
    void addGroup (const juce::String& groupName, const juce::StringArray& tags, TagsOperator op);

    /** Appends the missing tags to the group of exactly that name, or tries addGroup with them
        (Any) when there is none. False only when tags is empty. */
    bool addTagsToGroup (const juce::StringArray& tags, const juce::String& groupName);
    /** addTagsToGroup with the tags no group holds (each once); false when there are none. */
    bool addUncoveredTags (const juce::StringArray& tags, const juce::String& groupName);

    /** addGroup for every group of the other design, in order; the name stays. */
    void merge (const FilterDesign& other);
    /** Same group names in the same order (exactly), and per group the same operator and tags in
        the same order; the design names are not compared. */
    bool equals (const FilterDesign& other) const;

    void removeEmptyGroups();
    /** Every group with tags keeps only its tags in keep (each once); an empty keep empties them. */
    void keepOnlyTags (const juce::StringArray& keep, bool dropEmptyGroups);
    /** keepOnlyTags with the other design's tags, dropping empty groups. */
    void restrictTo (const FilterDesign& other);
    FilterDesign restrictedTo (const FilterDesign& other) const;

    /** Removes the groups whose names are listed (exact names). */
    void removeGroupsNamed (const juce::StringArray& names);
    /** Every group with tags loses the listed tags (repeats left once); emptied groups stay. */
    void removeTags (const juce::StringArray& tags);

    /** Moves exactly this tag out of the first group holding it and appends it to the target
        group unless that holds it already. Other tags that differ only in letter case are other
        tags and stay where they are. False when no group holds the tag. */
    bool moveTagToGroup (const juce::String& tag, const juce::String& targetGroupName);
    /** Moves the group (found ignoring case) by delta places, clamped to the ends; false when it
        does not move. */
    bool moveGroup (const juce::String& groupName, int delta);
};

/** Reads a "Filter" tree: anything else, or an invalid tree, gives an empty design. Every child
    is read as a group whatever its type; groups breaking the design's rules are dropped whole. */
FilterDesign readFilterDesign (const juce::ValueTree& tree);
/** Parses a whole "Filter" document; text that is no whole document gives an empty design. */
FilterDesign readFilterDesignText (const juce::String& text);
/** The "Filter" tree of a design: "name" only when set; per group "name", "tags" joined with "|"
    and "all" only for All groups. */
juce::ValueTree writeFilterDesign (const FilterDesign& design);

/** The design a factory package ships in its entry named exactly ".filter"; empty for any other
    source, a package without that entry or an entry that is no design. */
FilterDesign loadFactoryFilterDesign (ContentSource* source);
