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

    /** Told with the bank, the index 0..47 and the pattern after a pattern is marked modified. */
    std::function<void (PatternBank&, int, Pattern&)> onChange;

private:
    std::array<Pattern, numPatterns> patterns;
    const juce::String name;
};
