/*
 * Converts between MIDI note numbers and their three-character names. Two tables indexed by note %
 * 12 give each semitone's letter and whether it is sharp. Writing a name reads those tables
 * directly. Reading a name maps the letter and sign back through semitoneOf and adds twelve for
 * each octave.
 */
#include "parameters/NoteNames.h"

namespace
{
    constexpr char letters[12] = { 'C', 'C', 'D', 'D', 'E', 'F', 'F', 'G', 'G', 'A', 'A', 'B' };
    constexpr bool sharps[12] = { false, true, false, true, false, false, true, false, true, false, true, false };

    // Semitone of a letter in the natural and the sharp row. A sharp E and a sharp B keep their
    // own semitone rather than climbing into the next letter or octave.
    int semitoneOf (juce::juce_wchar letter, bool sharp)
    {
        switch (letter)
        {
            case 'C': return sharp ? 1 : 0;
            case 'D': return sharp ? 3 : 2;
            case 'E': return 4;
            case 'F': return sharp ? 6 : 5;
            case 'G': return sharp ? 8 : 7;
            case 'A': return sharp ? 10 : 9;
            case 'B': return 11;
            default: return -1;
        }
    }
} // namespace

juce::String noteNumberToName (int note)
{
    if (note < 0 || note > 127)
        return {};

    const int semitone = note % 12;
    const int octave = note / 12;
    // Only notes 120 to 127 reach octave 10, which is written H: 127 gives G-H, and 61 (semitone
    // 1, octave 5) gives C#5.
    const char octaveChar = octave == 10 ? 'H' : char ('0' + octave);
    const char name[] = { letters[semitone], sharps[semitone] ? '#' : '-', octaveChar, 0 };
    return juce::String (name);
}

int noteNameToNumber (const juce::String& name)
{
    if (name.length() != 3)
        return -1;

    const auto sign = name[1];
    if (sign != '-' && sign != '#')
        return -1;

    const int semitone = semitoneOf (name[0], sign == '#');
    if (semitone < 0)
        return -1;

    const auto octaveChar = name[2];
    int octave = -1;
    if (octaveChar >= '0' && octaveChar <= '9')
        octave = int (octaveChar - '0');
    else if (octaveChar == 'H')
        octave = 10;
    else
        return -1;

    // Names past the MIDI range are clamped: A-H is 9 + 120 = 129 and reads as 127.
    return std::min (127, semitone + 12 * octave);
}

juce::String noteLetterOfNumber (int note)
{
    if (note < 0)
        return {};
    // Only negative numbers are rejected; a number above 127 still yields the letter of note % 12.
    return juce::String::charToString (letters[note % 12]);
}

bool isNaturalNote (int note)
{
    return note >= 0 && ! sharps[note % 12];
}
