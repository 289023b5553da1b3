/*
 * Maps instrument and track numbers to their full names and two-letter abbreviations, and
 * abbreviations back to numbers, using one table indexed by number 0..16. Numbers outside the
 * table fall through to the None and GlobalAccent cases or to an empty text.
 */
#include "InstrumentType.h"

namespace TAMBOREL
{
namespace
{
struct InstrumentTexts
{
    const char* abbreviation;
    const char* name;
};

// The row order must match the enum's numbering: every lookup indexes this table by number, and
// instrumentTypeFromAbbreviation returns a row index cast to InstrumentType.
constexpr InstrumentTexts instrumentTexts[numInstruments] = {
    { "BD", "Bass Drum" },   { "LG", "Laser Gun" },     { "SD", "Snare Drum" },   { "RS", "Rim Shot" },
    { "CP", "Hand Clap" },   { "LC", "Low Conga" },     { "MC", "Mid Conga" },    { "HC", "Hi Conga" },
    { "LT", "Low Tom" },     { "MT", "Mid Tom" },       { "HT", "Hi Tom" },       { "CH", "Closed Hi Hat" },
    { "OH", "Open Hi Hat" }, { "CY", "Cymbal" },        { "CL", "Claves" },       { "MA", "Maracas" },
    { "CB", "Cow Bell" },
};

bool isInstrument (int type) noexcept { return type >= 0 && type < numInstruments; }
} // namespace

juce::String instrumentTypeName (int type)
{
    if (isInstrument (type))
        return instrumentTexts[type].name;
    return type == None ? "None" : juce::String();
}

juce::String trackName (int track)
{
    if (isInstrument (track))
        return instrumentTexts[track].name;
    return track == GlobalAccent ? "Global Acc" : juce::String();
}

juce::String instrumentTypeAbbreviation (int type)
{
    if (isInstrument (type))
        return instrumentTexts[type].abbreviation;
    return type == None ? "--" : juce::String();
}

juce::String trackAbbreviation (int track)
{
    // The accent track is handled here because instrumentTypeAbbreviation gives 17 an empty text.
    return track == GlobalAccent ? juce::String ("GA") : instrumentTypeAbbreviation (track);
}

InstrumentType instrumentTypeFromAbbreviation (const juce::String& text)
{
    if (text == "--")
        return None;
    // A linear search over 17 rows. The first row whose abbreviation matches wins.
    for (int type = 0; type < numInstruments; ++type)
        if (text == instrumentTexts[type].abbreviation)
            return static_cast<InstrumentType> (type);
    // These are checked only after the table and are not in it. Any other text, including an empty
    // one, gives None.
    if (text == "GA" || text == "AC")
        return GlobalAccent;
    return None;
}
} // namespace TAMBOREL
