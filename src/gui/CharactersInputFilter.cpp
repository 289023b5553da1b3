/*
 * Strips refused characters from new text and calls the optional callback once for each input that
 * held any.
 */
#include "gui/CharactersInputFilter.h"

juce::String CharactersInputFilter::filterNewText (juce::TextEditor&, const juce::String& newInput)
{
    if (! newInput.containsAnyOf (refused))
        return newInput;
    if (callback)
        callback();
    return newInput.removeCharacters (refused);
}
