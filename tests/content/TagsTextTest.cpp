/*
 * Checks parseTagsText against a table of inputs in both forms it reads. In plain text the tags
 * are split on "|", and empty or space-padded entries are kept as they are. In "group:tags" text
 * the groups are split on ";", and only the part after a group's first ":" is split on "|". Each
 * failure prints the input that caused it.
 */
#include <gtest/gtest.h>

#include "content/TagsText.h"

TEST (TagsText, BothFormsAreRead)
{
    struct Case { const char* text; juce::StringArray tags; };
    const Case cases[] = {
        { "Drums|Loud", { "Drums", "Loud" } },
        { "Single", { "Single" } },
        { "", {} },
        { "a||b", { "a", "", "b" } },
        { "a|b|", { "a", "b", "" } },
        { " Spaced | Out ", { " Spaced ", " Out " } },
        { "genre:house|techno;mood:dark", { "house", "techno", "dark" } },
        { "genre:house;loud", { "house" } },            // a group without ":" adds nothing
        { "mood:dark|warm;style:techno", { "dark", "warm", "techno" } },
        { "a:b:c;d:e", { "b", "e" } },                  // only the text up to a second ":"
        { "genre:;mood:Dark", { "Dark" } },             // an empty group body adds nothing
        { "genre:a||b", { "a", "", "b" } },
        { ":x", { "x" } },
        { "genre:house;", { "house" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parseTagsText (c.text), c.tags) << "'" << c.text << "'";
}
