/*
 * Implements the tag-group design's lookups and edits, and its reading and writing as "Filter"
 * value trees and XML text. Every adding path (merge, addTagsToGroup's fallback, readFilterDesign)
 * goes through addGroup, which rejects a group whose name matches one ignoring case or that shares
 * an exact tag, and inserts new groups before a trailing unnamed group. The editing methods change
 * groups in place without rechecking names. A factory package's design comes from its ".filter"
 * entry through the same text reader.
 */
#include "content/FilterDesign.h"

#include "content/PackageContent.h"
#include "content/TagsText.h"
#include "core/XmlDocumentReader.h"

namespace
{
/** The tags of the list left once each, in order, leaving out those the other list holds. */
juce::StringArray uniqueTagsNotIn (const juce::StringArray& tags, const juce::StringArray& excluded)
{
    // StringArray::contains compares exactly here, so {"a","b","a","c"} excluding {"c"} gives
    // {"a","b"}, while "A" and "a" both survive.
    juce::StringArray result;
    for (const auto& tag : tags)
        if (! excluded.contains (tag) && ! result.contains (tag))
            result.add (tag);
    return result;
}

// A missing property is false. Strings are trimmed and are true when they parse to a nonzero
// integer or read "true" or "yes" in any case, so " YES " and "1" are true and "no" or "" false.
// Other values use var's bool conversion.
bool readBooleanText (const juce::var& value)
{
    if (value.isVoid())
        return false;
    if (value.isString())
    {
        const auto text = value.toString().trim();
        return text.getIntValue() != 0 || text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes");
    }
    return static_cast<bool> (value);
}
} // namespace

TagGroup* FilterDesign::findGroup (const juce::String& groupName)
{
    for (auto& group : groups)
        if (group.name.equalsIgnoreCase (groupName))
            return &group;
    return nullptr;
}

const TagGroup* FilterDesign::findGroup (const juce::String& groupName) const
{
    // The const overload reuses the non-const loop; findGroup itself changes nothing.
    return const_cast<FilterDesign*> (this)->findGroup (groupName);
}

TagGroup* FilterDesign::findGroupWithTag (const juce::String& tag)
{
    for (auto& group : groups)
        if (group.tags.contains (tag))
            return &group;
    return nullptr;
}

const TagGroup* FilterDesign::findGroupWithTag (const juce::String& tag) const
{
    return const_cast<FilterDesign*> (this)->findGroupWithTag (tag);
}

juce::StringArray FilterDesign::getGroupNames() const
{
    juce::StringArray names;
    for (const auto& group : groups)
        names.add (group.name);
    return names;
}

juce::StringArray FilterDesign::getAllTags() const
{
    juce::StringArray tags;
    for (const auto& group : groups)
        for (const auto& tag : group.tags)
            if (! tags.contains (tag))
                tags.add (tag);
    return tags;
}

void FilterDesign::addGroup (const TagGroup& group)
{
    // An empty name matches an existing unnamed group, so a design never gets a second unnamed
    // group this way.
    if (findGroup (group.name) != nullptr)
        return;
    for (const auto& tag : group.tags)
        if (findGroupWithTag (tag) != nullptr)
            return;

    // Keeps the unnamed group last: with {Genre, ""} adding "Mood" gives {Genre, Mood, ""}.
    if (! groups.isEmpty() && groups.getReference (groups.size() - 1).name.isEmpty())
        groups.insert (groups.size() - 1, group);
    else
        groups.add (group);
}

void FilterDesign::addGroup (const juce::String& groupName, const juce::StringArray& tags, TagsOperator op)
{
    addGroup (TagGroup { groupName, tags, op });
}

bool FilterDesign::addTagsToGroup (const juce::StringArray& tags, const juce::String& groupName)
{
    // Empty tags change nothing, so no tagless group is created from a name alone.
    if (tags.isEmpty())
        return false;

    // The name is matched exactly here, unlike findGroup; only tags this group lacks are appended,
    // and other groups are not consulted.
    for (auto& group : groups)
        if (group.name == groupName)
        {
            for (const auto& tag : tags)
                if (! group.tags.contains (tag))
                    group.tags.add (tag);
            return true;
        }

    // addGroup may refuse (a name clash ignoring case, or a tag another group holds); the group is
    // then not added.
    addGroup (groupName, tags, TagsOperator::Any);
    return true;
}

bool FilterDesign::addUncoveredTags (const juce::StringArray& tags, const juce::String& groupName)
{
    // Filtering against every held tag first keeps the one-group-per-tag rule: {"x","y","x"}
    // against a design holding "y" appends only "x".
    const auto uncovered = uniqueTagsNotIn (tags, getAllTags());
    if (uncovered.isEmpty())
        return false;
    addTagsToGroup (uncovered, groupName);
    return true;
}

void FilterDesign::merge (const FilterDesign& other)
{
    // A copy first: merging a design into itself must not walk a list that grows.
    const auto others = other.groups;
    // On a clash the group already in this design wins, and the incoming one is skipped whole.
    for (const auto& group : others)
        addGroup (group);
}

bool FilterDesign::equals (const FilterDesign& other) const
{
    if (groups.size() != other.groups.size())
        return false;
    for (int i = 0; i < groups.size(); ++i)
    {
        const auto& a = groups.getReference (i);
        const auto& b = other.groups.getReference (i);
        // Names, operators and tags are all compared exactly and in order, so a reordered tag list
        // counts as different.
        if (a.name != b.name || a.tagsOperator != b.tagsOperator || a.tags != b.tags)
            return false;
    }
    return true;
}

void FilterDesign::removeEmptyGroups()
{
    groups.removeIf ([] (const TagGroup& group) { return group.tags.isEmpty(); });
}

void FilterDesign::keepOnlyTags (const juce::StringArray& keep, bool dropEmptyGroups)
{
    for (auto& group : groups)
    {
        // Skipping groups that are already empty leaves them for the optional removal below.
        if (group.tags.isEmpty())
            continue;
        juce::StringArray kept;
        // With keep empty, kept stays empty and every group is emptied; otherwise {a,b,a} with
        // keep {a} becomes {a}.
        if (! keep.isEmpty())
            for (const auto& tag : group.tags)
                if (keep.contains (tag) && ! kept.contains (tag))
                    kept.add (tag);
        group.tags = kept;
    }
    if (dropEmptyGroups)
        removeEmptyGroups();
}

void FilterDesign::restrictTo (const FilterDesign& other)
{
    keepOnlyTags (other.getAllTags(), true);
}

FilterDesign FilterDesign::restrictedTo (const FilterDesign& other) const
{
    // Works on a copy, so this design is left unchanged.
    auto copy = *this;
    copy.restrictTo (other);
    return copy;
}

void FilterDesign::removeGroupsNamed (const juce::StringArray& names)
{
    groups.removeIf ([&names] (const TagGroup& group) { return names.contains (group.name); });
}

void FilterDesign::removeTags (const juce::StringArray& tags)
{
    if (tags.isEmpty())
        return;
    for (auto& group : groups)
        if (! group.tags.isEmpty())
            group.tags = uniqueTagsNotIn (group.tags, tags);
}

bool FilterDesign::moveTagToGroup (const juce::String& tag, const juce::String& targetGroupName)
{
    auto* holder = findGroupWithTag (tag);
    if (holder == nullptr)
        return false;

    // Tags are case-sensitive: "Kick" and "kick" are two tags, possibly in two groups, and
    // moving one must leave the other where it is.
    holder->tags.removeString (tag, false);
    // The target is looked up ignoring case. When none matches, the tag is only removed and true
    // is still returned; when the target is the holder, the tag ends up last in it.
    if (auto* target = findGroup (targetGroupName); target != nullptr && ! target->tags.contains (tag))
        target->tags.add (tag);
    return true;
}

bool FilterDesign::moveGroup (const juce::String& groupName, int delta)
{
    int index = -1;
    for (int i = 0; i < groups.size() && index < 0; ++i)
        if (groups.getReference (i).name.equalsIgnoreCase (groupName))
            index = i;
    if (index < 0)
        return false;

    // The sum is formed in 64 bits so an extreme delta cannot overflow before clamping: with 4
    // groups, index 1 and delta -5 the target is 0.
    const auto target = (int) juce::jlimit<juce::int64> (0, groups.size() - 1, (juce::int64) index + delta);
    // A group already at the end it is pushed toward does not move, and false is reported.
    if (target == index)
        return false;
    groups.move (index, target);
    return true;
}

//==================================================================================================
FilterDesign readFilterDesign (const juce::ValueTree& tree)
{
    FilterDesign design;
    // The root type must be exactly "Filter"; otherwise the empty design is returned.
    if (! tree.isValid() || tree.getType().toString() != "Filter")
        return design;

    design.name = tree.getProperty ("name").toString();
    for (const auto& child : tree)
    {
        TagGroup group;
        group.name = child.getProperty ("name").toString();
        // An empty piece of a damaged text is no tag, and a tag repeated within its group is one.
        group.tags = uniqueTagsNotIn (parseTagsText (child.getProperty ("tags").toString()), { juce::String() });
        group.tagsOperator = readBooleanText (child.getProperty ("all")) ? TagsOperator::All : TagsOperator::Any;
        // addGroup drops children that clash and moves an unnamed group behind later named ones.
        design.addGroup (group);
    }
    return design;
}

FilterDesign readFilterDesignText (const juce::String& text)
{
    const auto element = XmlDocumentReader::parse (text);
    // Text that does not parse gives the empty design.
    if (element == nullptr)
        return {};
    return readFilterDesign (juce::ValueTree::fromXml (*element));
}

juce::ValueTree writeFilterDesign (const FilterDesign& design)
{
    juce::ValueTree tree ("Filter");
    if (design.name.isNotEmpty())
        tree.setProperty ("name", design.name, nullptr);
    for (const auto& group : design.groups)
    {
        juce::ValueTree child ("group");
        child.setProperty ("name", group.name, nullptr);
        child.setProperty ("tags", group.tags.joinIntoString ("|"), nullptr);
        // An Any group writes no "all", which reads back as false and so as Any.
        if (group.tagsOperator == TagsOperator::All)
            child.setProperty ("all", true, nullptr);
        tree.appendChild (child, nullptr);
    }
    return tree;
}

FilterDesign loadFactoryFilterDesign (ContentSource* source)
{
    const auto* package = dynamic_cast<PackageContent*> (source);
    // Only package sources ship a design; any other source, including null, gives an empty one.
    if (package == nullptr)
        return {};
    auto stream = package->getPackage().openContentEntry (".filter");
    if (stream == nullptr)
        return {};
    return readFilterDesignText (XmlDocumentReader::readText (*stream));
}
