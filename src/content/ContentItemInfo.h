#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The descriptive metadata of a content item, a preset or a pattern: tags, author, description
    and where the item comes from. A plain value; it moves to and from the properties of a tree. */
class ContentItemInfo
{
public:
    /** The item's tags in their stored order. */
    juce::StringArray tags;
    juce::String author;
    /** The description. */
    juce::String desc;
    /** The source name, "/" and the item name where a source fills it; else empty. */
    juce::String path;

    /** Sets "author", "desc" and "tags" (joined with "|") for the fields that are not empty.
        An empty field writes nothing and removes nothing. */
    void writeToValueTree (juce::ValueTree& tree) const;

    /** Replaces each field whose property the tree has; "tags" is read as a tags text, plain or
        grouped. A missing property leaves its field as it was. */
    void readFromValueTree (const juce::ValueTree& tree);

    bool operator== (const ContentItemInfo& other) const;
    bool operator!= (const ContentItemInfo& other) const { return ! operator== (other); }
};
