/*
 * Feeds the sources pane damaged saved states and checks that whatever it reads leaves its rows,
 * sources and pins consistent. SetUp builds three memory sources, one of them with a semicolon in
 * its name. It pins one item in two of them, turns one off, and saves the result as the valid
 * base. One test corrupts that state's XML text, loads it, and checks that writing back and
 * reading again settles to a fixed point. The other applies one to five random structural edits to
 * a copy of the tree.
 */
#include "PaneFixture.h"

#include "support/TextCorruption.h"

using namespace BrowserTests;

namespace
{
/** What any reading must leave: rows showing their source's flag, a source on only when its
    exact name is one of the attribute's pieces or no "ContentSource" of the state's list has
    that name, pins only on names the source holds. */
void expectConsistent (const SourcesManager& pane, const juce::ValueTree& state)
{
    // The active set is one string split on semicolons, so the name Odd;Name splits into Odd and
    // Name and never matches a piece; that source stays on only when no listed child carries its
    // name.
    const auto pieces = juce::StringArray::fromTokens (state.getProperty ("activeSources").toString(), ";", "");
    juce::StringArray listed;
    for (const auto& child : state.getChildWithName ("Sources"))
        if (child.hasType ("ContentSource"))
            listed.add (child.getProperty ("name").toString());
    for (auto* row : pane.rows)
        EXPECT_EQ (row->getToggleState(), row->source->isActive());
    for (auto* source : pane.sources)
    {
        // The activity rule is checked only when the root has the expected type; other roots skip
        // it.
        if (state.hasType ("SourcesManager"))
        {
            EXPECT_EQ (source->isActive(), pieces.contains (source->getName()) || ! listed.contains (source->getName()))
                << source->getName();
        }
        const auto names = source->getItemNames();
        // Every pin must name an item the source holds, and each item's pinned flag must agree
        // with the pin list.
        for (const auto& pinned : source->getPinned().getNames())
            EXPECT_TRUE (names.contains (pinned)) << pinned;
        for (auto* item : source->getItems())
            EXPECT_EQ (item->pinned, source->getPinned().contains (item->name));
    }
}

/** One structural change of a tree, anywhere in it. */
void mutate (juce::ValueTree tree, TestSupport::TextCorruption& random)
{
    // Walk down a random path.
    for (int depth = random.below (4); depth > 0 && tree.getNumChildren() > 0; --depth)
        tree = tree.getChild (random.below (tree.getNumChildren()));

    static const juce::Identifier types[] = { "SourcesManager", "Sources", "ContentSource", "UserAttributes", "item", "x" };
    static const juce::Identifier names[] = { "activeSources", "name", "other" };
    // The values mix real names, separator-only and empty strings, numbers, a void var, a name
    // containing the separator, and a 4000-character string.
    const juce::var values[] = { "Factory", "User", "Factory;User", ";;", "", 42, 1.5e300, juce::var(), "Odd;Name",
                                 juce::String::repeatedString ("x", 4000), "Item 1" };

    // Seven branches, with 6 taking the default: remove a child, set or remove a property, append
    // an empty child, duplicate a child, retype the node, or append a named item.
    switch (random.below (7))
    {
        case 0:
            if (tree.getNumChildren() > 0)
                tree.removeChild (random.below (tree.getNumChildren()), nullptr);
            break;
        case 1:
            tree.setProperty (names[random.below (3)], values[random.below (11)], nullptr);
            break;
        case 2:
            tree.removeProperty (names[random.below (3)], nullptr);
            break;
        case 3:
            tree.appendChild (juce::ValueTree (types[random.below (6)]), nullptr);
            break;
        case 4:
            if (tree.getNumChildren() > 0)
                tree.appendChild (tree.getChild (random.below (tree.getNumChildren())).createCopy(), nullptr);
            break;
        case 5:
        {
            // The same children under another type.
            auto parent = tree.getParent();
            // The root has no parent, so retyping applies only to nodes below it.
            if (parent.isValid())
            {
                juce::ValueTree renamed (types[random.below (6)]);
                renamed.copyPropertiesAndChildrenFrom (tree, nullptr);
                // The retyped copy goes back at the same index, so sibling order is preserved.
                const auto index = parent.indexOf (tree);
                parent.removeChild (index, nullptr);
                parent.addChild (renamed, index, nullptr);
            }
            break;
        }
        default:
        {
            juce::ValueTree item ("item");
            item.setProperty ("name", values[random.below (11)], nullptr);
            tree.appendChild (item, nullptr);
            break;
        }
    }
}
} // namespace

class PaneStateFuzz : public PaneFixture
{
protected:
    void SetUp() override
    {
        factory = &addMemorySource ("Factory", true, { "F1", "F2" });
        user = &addMemorySource ("User", false, { "Item 1", "Item 2", "Item 3" });
        odd = &addMemorySource ("Odd;Name", false, { "O" });
        // The pins and the inactive User source give the saved state pin lists and an
        // activeSources value worth damaging.
        user->setPinned ("Item 2", true);
        factory->setPinned ("F1", true);
        user->setActive (false);
        sources.rebuildItems();
        valid = sources.getState();
    }

    MemorySource* factory = nullptr;
    MemorySource* user = nullptr;
    MemorySource* odd = nullptr;
    juce::ValueTree valid;
};

TEST_F (PaneStateFuzz, DamagedStateTextsReadAsTheRulesSay)
{
    const auto text = valid.toXmlString();
    // A fixed seed keeps all 400 runs repeatable.
    TestSupport::TextCorruption random (20240612);
    int parsed = 0;
    for (int i = 0; i < 400; ++i)
    {
        SCOPED_TRACE (i);
        const auto damaged = random.corrupt (text);
        auto element = juce::parseXML (damaged);
        // Unparseable text yields an invalid tree, which setState must also accept.
        const auto state = element != nullptr ? juce::ValueTree::fromXml (*element) : juce::ValueTree();
        parsed += state.isValid() ? 1 : 0;
        sources.setState (state);
        expectConsistent (sources, state);
        // What was read is written back and reads the same (once a name with ";" has gone off).
        const auto written = sources.getState();
        sources.setState (written);
        expectConsistent (sources, written);
        // Only the second round trip is compared, since the first may still drop a piece such as
        // the split name.
        const auto again = sources.getState();
        sources.setState (again);
        EXPECT_TRUE (again.isEquivalentTo (sources.getState()));
    }
    // Guards against damage so heavy that nothing parses, which would leave the rules unchecked.
    EXPECT_GT (parsed, 20) << "some damage leaves a readable document";
}

TEST_F (PaneStateFuzz, MutatedStateTreesReadAsTheRulesSay)
{
    TestSupport::TextCorruption random (777);
    for (int i = 0; i < 400; ++i)
    {
        SCOPED_TRACE (i);
        auto state = valid.createCopy();
        // Each run makes one to five changes to a fresh copy of the valid state.
        for (int changes = 1 + random.below (5); changes > 0; --changes)
            mutate (state, random);
        sources.setState (state);
        expectConsistent (sources, state);
    }
}
