/*
 * Applies one random structural change to a browser state tree, for tests that feed damaged states
 * to a browser. It first walks down through random children, then removes a child, sets or removes
 * a property, appends a new or copied child, or renames the node by replacing it under its parent.
 * The tree is taken by value, but a juce::ValueTree is a handle to shared data, so every change
 * lands in the caller's tree. Each choice comes from the given TextCorruption, so a seeded
 * generator repeats the same mutations.
 */
#pragma once

#include "support/TextCorruption.h"

#include <juce_data_structures/juce_data_structures.h>

#include <iterator>

namespace BrowserTests
{
/** One structural change anywhere in a state tree. */
inline void mutateBrowserState (juce::ValueTree tree, TestSupport::TextCorruption& random)
{
    // Reassigning the local handle only picks the node to change; the walk stops early at a node
    // without children.
    for (int depth = random.below (4); depth > 0 && tree.getNumChildren() > 0; --depth)
        tree = tree.getChild (random.below (tree.getNumChildren()));

    static const juce::Identifier types[] = { "ContentBrowser", "SourcesManager", "FiltersEditor", "State", "group", "x" };
    static const juce::Identifier names[] = { "name",   "leftPane",        "rightPane",    "sourcesExpanded",
                                              "search", "pinned",          "favorite",     "descExpanded",
                                              "active", "activeSources",   "tags",         "all" };
    // The values mix numbers out of any sane range, text that is not a number, a void var and a
    // 10000-character string.
    const juce::var values[] = { "", "0", "1", "2", "-1", 90, 1000, "abc", "1e12", "nan", "true", "NO",
                                 juce::String::repeatedString ("k", 10000), 1.5e300, juce::var(), "Mine|Homemade", "Factory;User" };
    constexpr int numNames = (int) std::size (names), numValues = (int) std::size (values), numTypes = (int) std::size (types);

    // The default branch takes the sixth choice, the rename.
    switch (random.below (6))
    {
        case 0:
            if (tree.getNumChildren() > 0)
                tree.removeChild (random.below (tree.getNumChildren()), nullptr);
            break;
        case 1: tree.setProperty (names[random.below (numNames)], values[random.below (numValues)], nullptr); break;
        case 2: tree.removeProperty (names[random.below (numNames)], nullptr); break;
        case 3: tree.appendChild (juce::ValueTree (types[random.below (numTypes)]), nullptr); break;
        case 4:
            if (tree.getNumChildren() > 0)
                tree.appendChild (tree.getChild (random.below (tree.getNumChildren())).createCopy(), nullptr);
            break;
        default:
        {
            auto parent = tree.getParent();
            // The root has no parent, so a rename drawn there leaves the tree unchanged.
            if (parent.isValid())
            {
                juce::ValueTree renamed (types[random.below (numTypes)]);
                renamed.copyPropertiesAndChildrenFrom (tree, nullptr);
                // The renamed copy goes back in at the same index, so the order of its siblings is
                // kept.
                const auto index = parent.indexOf (tree);
                parent.removeChild (index, nullptr);
                parent.addChild (renamed, index, nullptr);
            }
            break;
        }
    }
}
} // namespace BrowserTests
