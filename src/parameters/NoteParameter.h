#pragma once

#include "parameters/IntParameter.h"

/** A MIDI note number 0..127 whose text is the note name (C-5 for 60). */
class NoteParameter : public IntParameter
{
public:
    NoteParameter (int index, const juce::String& name, int initialNote);

    NoteParameter (const NoteParameter& prototype, int index, const juce::String& name);

    std::unique_ptr<Parameter> clone (int index, const juce::String& name) const override;

    juce::String getText() const override;
    /** A note name selects its note; any other text is read as a normalised value. */
    void setFromText (const juce::String& text, bool notify) override;

};
