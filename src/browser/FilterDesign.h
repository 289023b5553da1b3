#pragma once

#include <juce_core/juce_core.h>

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
    selection is a design too, and a content source's search reads its groups as the tag filter. */
struct FilterDesign
{
    juce::String name;
    juce::Array<TagGroup> groups;
};
