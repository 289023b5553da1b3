/*
 * Covers how a filter design is read from and written to its XML form. readFilterDesignText parses
 * text, readFilterDesign takes a juce::ValueTree, and writeFilterDesign builds a tree whose XML is
 * the document form. Two local helpers wrap a body in a document with a chosen root tag and reduce
 * a design to a short string for comparison. The cases fix how the all attribute is read, how tags
 * texts are split, which groups are dropped or reordered, and that anything but a complete Filter
 * document gives an empty design. A seeded run then damages a valid document and its tree and
 * checks that every result still keeps the design's rules.
 */
#include "content/FilterDesign.h"

#include "support/TextCorruption.h"

#include <gtest/gtest.h>

namespace
{
// Produces "name:tag|tag" for each group, joined by commas, with "!" before a group whose operator
// is All; for example, Mood holding Dark under All gives "!Mood:Dark".
juce::String describe (const FilterDesign& design)
{
    juce::StringArray parts;
    for (const auto& g : design.groups)
        parts.add ((g.tagsOperator == TagsOperator::All ? "!" : "") + g.name + ":" + g.tags.joinIntoString ("|"));
    return parts.joinIntoString (",");
}

// Every document gets the root name "N". Passing another root tag lets tests show that only
// "Filter", in exactly that case, is accepted.
juce::String document (const juce::String& body, const juce::String& root = "Filter")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + " name=\"N\">" + body + "</" + root + ">";
}
} // namespace

TEST (FilterDesignReading, AllIsReadAsABoolean)
{
    struct Case
    {
        const char* attribute;
        TagsOperator expected;
    };
    // The values "1", "2", "true", "TRUE" and "Yes" all read as All, while "0", "false", "no", an
    // empty value or a missing attribute give Any.
    const Case cases[] = {
        { " all=\"1\"", TagsOperator::All },    { " all=\"true\"", TagsOperator::All },
        { " all=\"Yes\"", TagsOperator::All },  { " all=\"2\"", TagsOperator::All },
        { " all=\"TRUE\"", TagsOperator::All }, { " all=\"0\"", TagsOperator::Any },
        { " all=\"false\"", TagsOperator::Any }, { "", TagsOperator::Any },
        { " all=\"\"", TagsOperator::Any },     { " all=\"no\"", TagsOperator::Any },
    };
    for (const auto& c : cases)
    {
        const auto design = readFilterDesignText (document ("<group name=\"G\" tags=\"a\"" + juce::String (c.attribute) + "/>"));
        ASSERT_EQ (design.groups.size(), 1) << c.attribute;
        EXPECT_EQ (design.groups[0].tagsOperator, c.expected) << c.attribute;
    }
}

TEST (FilterDesignReading, TagsTextsAndGroupRules)
{
    struct Case
    {
        const char* body;
        const char* expected;
    };
    // Pieces are split on "|" and ";", and text up to a colon is dropped, so
    // "mood:dark|warm;style:techno" gives dark, warm, techno and "x:" gives no tag. A group that
    // shares a tag or a case-blind name with an earlier one is dropped, and the unnamed group is
    // moved last.
    const Case cases[] = {
        { "<group name=\"G\" tags=\"a|b\"/>", "G:a|b" },
        { "<group name=\"G\" tags=\"mood:dark|warm;style:techno\"/>", "G:dark|warm|techno" },
        { "<group name=\"G\" tags=\"\"/>", "G:" },
        { "<group name=\"G\"/>", "G:" },
        { "<group tags=\"a\"/>", ":a" },
        // Any child is a group, whatever its tag name.
        { "<anything name=\"G\" tags=\"a\"/><group name=\"H\" tags=\"b\"/>", "G:a,H:b" },
        // Names repeated ignoring case, and shared tags, drop the later group whole.
        { "<group name=\"Mood\" tags=\"a\"/><group name=\"mood\" tags=\"b\"/>", "Mood:a" },
        { "<group name=\"A\" tags=\"a|b\"/><group name=\"B\" tags=\"c|b\"/>", "A:a|b" },
        { "<group name=\"A\" tags=\"a\"/><group name=\"B\" tags=\"A\"/>", "A:a,B:A" },
        // A group after the unnamed group goes before it.
        { "<group name=\"\" tags=\"u\"/><group name=\"B\" tags=\"b\"/>", "B:b,:u" },
        // Empty pieces are no tags, and a repeated tag is one.
        { "<group name=\"G\" tags=\"a||b|a|\"/>", "G:a|b" },
        { "<group name=\"G\" tags=\"x:\"/>", "G:" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (describe (readFilterDesignText (document (c.body))), c.expected) << c.body;

    // Even with no groups, the root's name attribute is still read.
    EXPECT_EQ (readFilterDesignText (document ("")).name, "N");
}

TEST (FilterDesignReading, AnythingButAWholeFilterDocumentIsAnEmptyDesign)
{
    // A lowercase or uppercase root, another root tag, a document cut by ten characters through
    // its closing tag, and an unclosed root each give neither groups nor a name.
    const juce::String texts[] = {
        "",
        "not xml at all",
        document ("<group name=\"G\" tags=\"a\"/>", "filter"),
        document ("<group name=\"G\" tags=\"a\"/>", "FILTER"),
        document ("<group name=\"G\" tags=\"a\"/>", "Preset"),
        document ("<group name=\"G\" tags=\"a\"/>").dropLastCharacters (10),
        "<Filter><group name=\"G\" tags=\"a\"/>",
    };
    for (const auto& text : texts)
    {
        const auto design = readFilterDesignText (text);
        EXPECT_TRUE (design.groups.isEmpty()) << text;
        EXPECT_TRUE (design.name.isEmpty()) << text;
    }
    // A default-constructed, invalid tree is also read as an empty design.
    EXPECT_TRUE (readFilterDesign (juce::ValueTree()).groups.isEmpty());
}

TEST (FilterDesignReading, WritingGivesTheDocumentFormAndReadsBack)
{
    FilterDesign design;
    design.name = "Factory";
    design.addGroup ("Genre", { "House", "Techno" }, TagsOperator::Any);
    design.addGroup ("Mood", { "Dark" }, TagsOperator::All);
    design.addGroup ("Empty", {}, TagsOperator::Any);
    design.addGroup ("", { "u" }, TagsOperator::Any);

    // Groups are written in order with tags joined by "|". The attribute all="1" appears only for
    // All, an empty tag list still writes tags="", and the unnamed group keeps name="".
    const auto xml = writeFilterDesign (design).createXml();
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()),
               "<Filter name=\"Factory\"><group name=\"Genre\" tags=\"House|Techno\"/>"
               "<group name=\"Mood\" tags=\"Dark\" all=\"1\"/><group name=\"Empty\" tags=\"\"/>"
               "<group name=\"\" tags=\"u\"/></Filter>");

    // Reading the written text back gives an equal design. The name is checked on its own line.
    const auto back = readFilterDesignText (xml->toString());
    EXPECT_TRUE (back.equals (design));
    EXPECT_EQ (back.name, "Factory");

    FilterDesign unnamed;
    // A design with an empty name writes no name attribute at all.
    EXPECT_FALSE (writeFilterDesign (unnamed).hasProperty ("name"));
}

// Seeded damage of a valid document and of its tree: the reader returns a design that keeps the
// design's rules, whatever it was given.
TEST (FilterDesignReading, DamagedTextsAndTreesGiveDesignsThatKeepTheRules)
{
    FilterDesign design;
    design.name = "Fuzz";
    design.addGroup ("Genre", { "House", "Techno", "Disco" }, TagsOperator::Any);
    design.addGroup ("Mood", { "Dark", "Warm" }, TagsOperator::All);
    design.addGroup ("Case", { "Kick", "kick" }, TagsOperator::Any);
    design.addGroup ("", { "Loose", "Other" }, TagsOperator::Any);
    const auto text = writeFilterDesign (design).toXmlString();

    // Checks the rules every read design must keep. Group names are unique ignoring case, and an
    // unnamed group may only come last. Every tag is non-empty and appears once across all groups,
    // compared exactly, so "Kick" and "kick" may both stay.
    const auto checkRules = [] (const FilterDesign& read)
    {
        juce::StringArray names, tags;
        for (int i = 0; i < read.groups.size(); ++i)
        {
            const auto& g = read.groups.getReference (i);
            for (const auto& n : names)
                ASSERT_FALSE (n.equalsIgnoreCase (g.name));
            names.add (g.name);
            if (g.name.isEmpty())
            {
                ASSERT_EQ (i, read.groups.size() - 1);
            }
            for (const auto& t : g.tags)
            {
                ASSERT_FALSE (t.isEmpty());
                ASSERT_FALSE (tags.contains (t));
                tags.add (t);
            }
        }
    };

    // The fixed seed makes the sequence of damaged texts repeat on every run.
    TestSupport::TextCorruption corruption (24);
    for (int i = 0; i < 400; ++i)
    {
        const auto damaged = corruption.corrupt (text);
        checkRules (readFilterDesignText (damaged));
        // A design read from damage survives writing and reading unchanged.
        const auto read = readFilterDesignText (damaged);
        // Writing a design read from damage and reading it again must return an equal design, so
        // the reader's output is already in a stable form.
        EXPECT_TRUE (readFilterDesignText (writeFilterDesign (read).toXmlString()).equals (read));
    }

    // Mutated trees: children moved, renamed, given other properties and nested.
    const auto tree = writeFilterDesign (design);
    for (int i = 0; i < 300; ++i)
    {
        auto mutated = tree.createCopy();
        // Each tree copy gets a few random edits. An edit may copy one child's name onto another,
        // fill tags with repeats of "|;:x", set all to 1.5 or "yes", nest a copy of the first
        // child, move the first child to the end, or clear a child's properties.
        for (int step = 0; step < 1 + corruption.below (4); ++step)
        {
            const auto count = mutated.getNumChildren();
            auto child = mutated.getChild (corruption.below (juce::jmax (1, count)));
            switch (corruption.below (6))
            {
                case 0: if (child.isValid()) child.setProperty ("name", mutated.getChild (corruption.below (count)).getProperty ("name"), nullptr); break;
                case 1: if (child.isValid()) child.setProperty ("tags", juce::String::repeatedString ("|;:x", corruption.below (5)), nullptr); break;
                case 2: if (child.isValid()) child.setProperty ("all", corruption.below (3) == 0 ? juce::var (1.5) : juce::var ("yes"), nullptr); break;
                case 3: if (child.isValid()) child.appendChild (mutated.getChild (0).createCopy(), nullptr); break;
                case 4: if (count > 1) mutated.moveChild (0, count - 1, nullptr); break;
                default: if (child.isValid()) child.removeAllProperties (nullptr); break;
            }
        }
        checkRules (readFilterDesign (mutated));
        // Nested children add no groups, so the read design never has more groups than the tree
        // has direct children.
        EXPECT_EQ (readFilterDesign (mutated).groups.size() <= mutated.getNumChildren(), true);
    }
}
