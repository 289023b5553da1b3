/*
 * Holds 48 patterns under a fixed name and relays each pattern's change callback as the bank's
 * own, adding the pattern's index. The constructor wires these relays, and each relay captures
 * this bank, so a bank stays where it was built. copyFrom moves contents between banks pattern by
 * pattern. The bank's document is a tree typed by getDocumentName holding a "Patterns" child, and
 * reading accepts only a tree of that same type.
 */
#include "engine/PatternBank.h"

PatternBank::PatternBank (const juce::String& bankName)
    : name (bankName)
{
    for (int i = 0; i < numPatterns; ++i)
    {
        // Each relay captures this bank and finds the index by a linear search over the 48
        // addresses. When the bank's own onChange is empty, the relay does nothing.
        patterns[(size_t) i].onChange = [this] (Pattern& changed) {
            // The pattern's own index, found by identity as the callback is told the pattern.
            for (int index = 0; index < numPatterns; ++index)
            {
                if (&patterns[(size_t) index] == &changed)
                {
                    if (onChange)
                        onChange (*this, index, changed);
                    return;
                }
            }
        };
    }
}

void PatternBank::copyFrom (const PatternBank& other)
{
    // Copying a bank onto itself is skipped, so no pattern is ever copied onto itself.
    if (&other == this)
        return;
    for (int i = 0; i < numPatterns; ++i)
        patterns[(size_t) i].copyFrom (other.patterns[(size_t) i]);
}

juce::ValueTree PatternBank::createValueTree() const
{
    juce::ValueTree tree (getDocumentName());
    juce::ValueTree children ("Patterns");
    for (const auto& pattern : patterns)
        children.appendChild (pattern.createValueTree (true), nullptr);
    tree.appendChild (children, nullptr);
    return tree;
}

void PatternBank::readFromValueTree (const juce::ValueTree& tree)
{
    if (! tree.isValid() || tree.getType().toString() != getDocumentName())
        return;
    const auto children = tree.getChildWithName ("Patterns");
    // A tree without "Patterns" gives an invalid child with no children, so nothing is read. With
    // 30 children, patterns 30..47 keep their contents.
    for (int i = 0; i < numPatterns && i < children.getNumChildren(); ++i)
        patterns[(size_t) i].readFromValueTree (children.getChild (i));
}

juce::String PatternBank::getDocumentName() const
{
    // A tree needs a type: the sequencer's own bank, which has no name, is written as "PatternBank".
    return name.isNotEmpty() ? name : juce::String ("PatternBank");
}
