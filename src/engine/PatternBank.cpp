#include "engine/PatternBank.h"

PatternBank::PatternBank (const juce::String& bankName)
    : name (bankName)
{
    for (int i = 0; i < numPatterns; ++i)
    {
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
    if (&other == this)
        return;
    for (int i = 0; i < numPatterns; ++i)
        patterns[(size_t) i].copyFrom (other.patterns[(size_t) i]);
}
