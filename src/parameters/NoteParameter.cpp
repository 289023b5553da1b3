/*
 * Gives an integer parameter, held to the range 0..127, note-name text. getText() writes the value
 * through noteNumberToName, and setFromText() parses it through noteNameToNumber.
 */
#include "parameters/NoteParameter.h"

#include "parameters/NoteNames.h"
#include "parameters/NumberText.h"

NoteParameter::NoteParameter (int indexToUse, const juce::String& nameToUse, int initialNote)
    : IntParameter (indexToUse, nameToUse, 0, 127, initialNote)
{
}

NoteParameter::NoteParameter (const NoteParameter& prototype, int indexToUse, const juce::String& nameToUse)
    : IntParameter (prototype, indexToUse, nameToUse)
{
}

std::unique_ptr<Parameter> NoteParameter::clone (int indexToUse, const juce::String& nameToUse) const
{
    return std::make_unique<NoteParameter> (*this, indexToUse, nameToUse);
}

juce::String NoteParameter::getText() const
{
    return noteNumberToName (getIntValue());
}

void NoteParameter::setFromText (const juce::String& text, bool notify)
{
    const int note = noteNameToNumber (text);
    // A text that is not a note name returns -1, so text such as "0.5" is read as a normalised
    // value instead; text with no leading number reads as 0.
    if (note >= 0)
        setIntValue (note, notify);
    else
        setNormalisedValue (NumberText::readFloat (text), notify);
}
