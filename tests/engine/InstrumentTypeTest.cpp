/*
 * Tests the instrument type lookups against fixed tables. They cover the names and abbreviations
 * of types 0 to 16, the answers at -1, 17 and out-of-range values, exact parsing of abbreviations,
 * and the round trip from track abbreviation back to track.
 */
#include <gtest/gtest.h>

#include "engine/InstrumentType.h"

using namespace TAMBOREL;

TEST (InstrumentType, NamesEveryInstrumentInItsOrder)
{
    struct Row
    {
        int type;
        const char* abbreviation;
        const char* name;
    };
    // For types 0 to 16 the instrument and track functions must give the same abbreviation and
    // name.
    const Row rows[] = {
        { 0, "BD", "Bass Drum" },   { 1, "LG", "Laser Gun" },       { 2, "SD", "Snare Drum" },
        { 3, "RS", "Rim Shot" },    { 4, "CP", "Hand Clap" },       { 5, "LC", "Low Conga" },
        { 6, "MC", "Mid Conga" },   { 7, "HC", "Hi Conga" },        { 8, "LT", "Low Tom" },
        { 9, "MT", "Mid Tom" },     { 10, "HT", "Hi Tom" },         { 11, "CH", "Closed Hi Hat" },
        { 12, "OH", "Open Hi Hat" }, { 13, "CY", "Cymbal" },        { 14, "CL", "Claves" },
        { 15, "MA", "Maracas" },    { 16, "CB", "Cow Bell" },
    };
    for (const auto& row : rows)
    {
        // Tags any failure with the type being checked.
        SCOPED_TRACE (row.type);
        EXPECT_EQ (instrumentTypeAbbreviation (row.type), row.abbreviation);
        EXPECT_EQ (trackAbbreviation (row.type), row.abbreviation);
        EXPECT_EQ (instrumentTypeName (row.type), row.name);
        EXPECT_EQ (trackName (row.type), row.name);
        EXPECT_EQ (instrumentTypeFromAbbreviation (row.abbreviation), row.type);
    }
}

TEST (InstrumentType, AnswersTheEdgesOfTheTable)
{
    struct Row
    {
        int value;
        const char* name;
        const char* abbreviation;
        const char* track;
        const char* trackAbbrev;
    };
    // At -1 the instrument functions answer "None" and "--" while the track name is empty. 17 has
    // only a track, "Global Acc"/"GA". 18, -2 and 1000 give empty strings everywhere.
    const Row rows[] = {
        { -1, "None", "--", "", "--" },
        { 17, "", "", "Global Acc", "GA" },
        { 18, "", "", "", "" },
        { -2, "", "", "", "" },
        { 1000, "", "", "", "" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.value);
        EXPECT_EQ (instrumentTypeName (row.value), row.name);
        EXPECT_EQ (instrumentTypeAbbreviation (row.value), row.abbreviation);
        EXPECT_EQ (trackName (row.value), row.track);
        EXPECT_EQ (trackAbbreviation (row.value), row.trackAbbrev);
    }
}

TEST (InstrumentType, ParsesAbbreviationsExactly)
{
    struct Row
    {
        const char* text;
        int type;
    };
    // Both "GA" and "AC" parse to 17. Lower case, surrounding spaces, full names and unknown text
    // all give -1.
    const Row rows[] = {
        { "--", -1 }, { "BD", 0 }, { "CB", 16 }, { "GA", 17 }, { "AC", 17 }, { "bd", -1 }, { "", -1 },
        { " BD", -1 }, { "BD ", -1 }, { "Bass Drum", -1 }, { "ga", -1 }, { "XX", -1 },
    };
    for (const auto& row : rows)
        EXPECT_EQ (instrumentTypeFromAbbreviation (row.text), row.type) << '"' << row.text << '"';
}

TEST (InstrumentType, TrackAbbreviationsParseBack)
{
    // The range -1 to 17 includes both edges, so "--" must parse to -1 and "GA" to 17.
    for (int track = -1; track <= 17; ++track)
        EXPECT_EQ (instrumentTypeFromAbbreviation (trackAbbreviation (track)), track) << track;
}
