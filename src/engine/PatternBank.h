#pragma once

#include "engine/Pattern.h"

#include <array>
#include <functional>

/** The 48 patterns of the sequencer, of a scene or of the backup bank, shown by the editor as four
    banks "A" to "D" of twelve (index = 12 x bank + slot). Forwards its patterns' change
    notifications with the pattern's index. */
class PatternBank
{
public:
    static constexpr int numPatterns = 48;

    /** The name is the element name of the bank's document ("" for the sequencer's bank). */
    explicit PatternBank (const juce::String& bankName);

    PatternBank (const PatternBank&) = delete;
    PatternBank& operator= (const PatternBank&) = delete;

    /** Copies all 48 patterns index by index; neither the name nor the callbacks, and calls none. */
    void copyFrom (const PatternBank& other);

    Pattern& getPattern (int index) noexcept { return patterns[(size_t) index]; }
    const Pattern& getPattern (int index) const noexcept { return patterns[(size_t) index]; }

    const juce::String& getName() const noexcept { return name; }

    /** The bank's document: a tree named after the bank holding "Patterns" with the 48 "Pattern"
        trees, each with its name. */
    juce::ValueTree createValueTree() const;
    /** Reads a bank document of this bank's name: pattern i from the i-th child of "Patterns"
        (whatever its name); patterns beyond the last child keep their contents. Anything else is
        ignored. */
    void readFromValueTree (const juce::ValueTree& tree);
    /** The document's element name: the bank's name, "PatternBank" for the unnamed bank. */
    juce::String getDocumentName() const;

    /** Told with the bank, the index 0..47 and the pattern after a pattern is marked modified. */
    std::function<void (PatternBank&, int, Pattern&)> onChange;

private:
    std::array<Pattern, numPatterns> patterns;
    const juce::String name;
};
