#pragma once

#include <juce_core/juce_core.h>

/** MIDI note names of three characters: letter, "-" (natural) or "#" (sharp), and the octave
    "0" to "9" or "H" for octave 10. So 60 is C-5 and 127 is G-H. There is no flat and no octave
    below 0. */

/** The name of a note 0..127; empty outside that range. */
juce::String noteNumberToName (int note);

/** The note 0..127 a name stands for, or -1 when the text is not a note name. */
int noteNameToNumber (const juce::String& name);

/** The letter of the note alone; empty for a negative number. */
juce::String noteLetterOfNumber (int note);

/** True for the white keys; false for a negative number. */
bool isNaturalNote (int note);
