/*
 * Tests how ContentItemInfo converts to and from a juce::ValueTree. Writing adds only the
 * non-empty author, desc and tags (tags joined with "|"), never the path, and never removes
 * properties already there. Reading changes only the fields whose property exists, even when its
 * value is empty. The tags property is read as a tags text, so "cat:" prefixes and ";" separators
 * are dropped.
 */
#include <gtest/gtest.h>

#include "content/ContentItemInfo.h"

namespace
{
// Every field is filled so the tests can see which ones writing skips.
ContentItemInfo makeInfo()
{
    ContentItemInfo info;
    info.tags = { "Kick", "Dark" };
    info.author = "Someone";
    info.desc = "A description";
    info.path = "Factory/Item";
    return info;
}
}

TEST (ContentItemInfo, WritesTheNonEmptyFieldsInOrderAndNoPath)
{
    juce::ValueTree tree ("Item");
    makeInfo().writeToValueTree (tree);

    // Three properties, in the order author, desc, tags, show that path is never written.
    ASSERT_EQ (tree.getNumProperties(), 3);
    EXPECT_EQ (tree.getPropertyName (0).toString(), "author");
    EXPECT_EQ (tree.getPropertyName (1).toString(), "desc");
    EXPECT_EQ (tree.getPropertyName (2).toString(), "tags");
    EXPECT_EQ (tree["author"].toString(), "Someone");
    EXPECT_EQ (tree["desc"].toString(), "A description");
    EXPECT_EQ (tree["tags"].toString(), "Kick|Dark");
}

TEST (ContentItemInfo, EmptyFieldsWriteNothingAndRemoveNothing)
{
    juce::ValueTree tree ("Item");
    tree.setProperty ("author", "Kept", nullptr);
    tree.setProperty ("tags", "x|y", nullptr);

    // All fields are empty here, so the existing author and tags must survive untouched.
    ContentItemInfo {}.writeToValueTree (tree);

    EXPECT_EQ (tree.getNumProperties(), 2);
    EXPECT_EQ (tree["author"].toString(), "Kept");
    EXPECT_EQ (tree["tags"].toString(), "x|y");

    juce::ValueTree empty ("Item");
    ContentItemInfo {}.writeToValueTree (empty);
    EXPECT_EQ (empty.getNumProperties(), 0);
}

TEST (ContentItemInfo, MissingPropertiesLeaveTheFieldsAsTheyWere)
{
    auto info = makeInfo();
    info.readFromValueTree (juce::ValueTree ("Item"));
    EXPECT_EQ (info, makeInfo());

    juce::ValueTree onlyDesc ("Item");
    // A property that exists but is empty does overwrite its field, unlike a missing one.
    onlyDesc.setProperty ("desc", "", nullptr);
    info.readFromValueTree (onlyDesc);
    EXPECT_EQ (info.desc, "");
    EXPECT_EQ (info.author, "Someone");
    EXPECT_EQ (info.tags, juce::StringArray ({ "Kick", "Dark" }));
}

TEST (ContentItemInfo, TagsAreReadAsATagsText)
{
    struct Case { const char* text; juce::StringArray tags; };
    // For example, "cat:a|b;cat2:c" yields a, b and c, and an empty text gives no tags at all.
    const Case cases[] = {
        { "a|b", { "a", "b" } },
        { "cat:a|b;cat2:c", { "a", "b", "c" } },
        { "", {} },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree tree ("Item");
        tree.setProperty ("tags", c.text, nullptr);
        auto info = makeInfo();
        info.readFromValueTree (tree);
        EXPECT_EQ (info.tags, c.tags) << c.text;
    }
}

TEST (ContentItemInfo, RoundTripsThroughATree)
{
    const auto original = makeInfo();
    juce::ValueTree tree ("Item");
    original.writeToValueTree (tree);

    ContentItemInfo copy;
    copy.readFromValueTree (tree);
    copy.path = original.path;    // the path is not a property of the tree
    EXPECT_EQ (copy, original);
}
