/*
 * Checks the note-name helpers: number to a three-character name, name back to number, and each
 * number's letter and natural flag. The tables pin the scheme: names run from C-0 at 0 to G-H at
 * 127, with H as the octave after 9, and numbers outside 0..127 give an empty name or -1.
 */
#include <gtest/gtest.h>

#include "parameters/NoteNames.h"

TEST (NoteNames, NumbersToNames)
{
    struct Case { int note; const char* name; };
    const Case cases[] = {
        { 0, "C-0" }, { 1, "C#0" }, { 11, "B-0" }, { 60, "C-5" }, { 61, "C#5" }, { 64, "E-5" }, { 66, "F#5" },
        { 119, "B-9" }, { 120, "C-H" }, { 127, "G-H" }, { -1, "" }, { 128, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (noteNumberToName (c.note), c.name) << c.note;
}

TEST (NoteNames, NamesToNumbers)
{
    struct Case { const char* name; int note; };
    // A sharp on E or B reads as the letter itself (E#5 gives 64, like E-5). Names in octave H
    // past G clamp to 127. Lower case, flats, a missing separator and a two-digit octave are
    // refused with -1.
    const Case cases[] = {
        { "C-5", 60 }, { "C#5", 61 }, { "E#5", 64 }, { "B#0", 11 }, { "G-H", 127 }, { "G#H", 127 }, { "B-H", 127 },
        { "C-0", 0 }, { "A-4", 57 },
        // not note names
        { "c-5", -1 }, { "Db5", -1 }, { "Cb5", -1 }, { "C-10", -1 }, { "C5", -1 }, { "C#55", -1 }, { "", -1 },
        { "H-5", -1 }, { "C+5", -1 }, { "C-h", -1 }, { "C-X", -1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (noteNameToNumber (c.name), c.note) << c.name;
}

TEST (NoteNames, EveryNameReadsBackToItsNumber)
{
    // Round trip over all of 0..127, requiring each name to be exactly three characters long.
    for (int note = 0; note <= 127; ++note)
    {
        const auto name = noteNumberToName (note);
        EXPECT_EQ (name.length(), 3) << note;
        EXPECT_EQ (noteNameToNumber (name), note) << name;
    }
}

TEST (NoteNames, LettersAndNaturals)
{
    struct Case { int note; const char* letter; bool natural; };
    const Case cases[] = {
        { 60, "C", true }, { 61, "C", false }, { 63, "D", false }, { 65, "F", true }, { 70, "A", false }, { 71, "B", true },
        { 127, "G", true }, { -1, "", false },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (noteLetterOfNumber (c.note), c.letter) << c.note;
        EXPECT_EQ (isNaturalNote (c.note), c.natural) << c.note;
    }
}
