/*
 * Moves an item's metadata to and from the properties of a tree: writing sets only the fields that
 * are not empty, and reading replaces only the fields whose property is present. Tags are stored
 * as one "|"-joined text and read back through parseTagsText, which also takes grouped texts.
 */
#include "content/ContentItemInfo.h"

#include "content/TagsText.h"

namespace
{
const juce::Identifier authorProperty ("author");
const juce::Identifier descProperty ("desc");
const juce::Identifier tagsProperty ("tags");
}

void ContentItemInfo::writeToValueTree (juce::ValueTree& tree) const
{
    if (author.isNotEmpty())
        tree.setProperty (authorProperty, author, nullptr);

    if (desc.isNotEmpty())
        tree.setProperty (descProperty, desc, nullptr);

    if (! tags.isEmpty())
        tree.setProperty (tagsProperty, tags.joinIntoString ("|"), nullptr);
}

void ContentItemInfo::readFromValueTree (const juce::ValueTree& tree)
{
    if (tree.hasProperty (authorProperty))
        author = tree.getProperty (authorProperty).toString();

    if (tree.hasProperty (descProperty))
        desc = tree.getProperty (descProperty).toString();

    if (tree.hasProperty (tagsProperty))
        tags = parseTagsText (tree.getProperty (tagsProperty).toString());
}

// Equality also compares path, which neither tree method writes or reads, so two infos read from
// the same tree can still differ by path.
bool ContentItemInfo::operator== (const ContentItemInfo& other) const
{
    return tags == other.tags && author == other.author && desc == other.desc && path == other.path;
}
