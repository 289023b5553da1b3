/*
 * Checks NoteParameter's text: note names come out, names or normalised numbers are read in, and
 * clone keeps the note type.
 */
#include <gtest/gtest.h>

#include "parameters/NoteParameter.h"

TEST (NoteParameter, TextIsTheNoteName)
{
    struct Case { int note; const char* text; };
    // Notes outside 0..127 are clamped at construction, so -5 reads C-0 and 200 reads G-H.
    const Case cases[] = { { 60, "C-5" }, { 61, "C#5" }, { 0, "C-0" }, { 127, "G-H" }, { -5, "C-0" }, { 200, "G-H" } };
    for (const auto& c : cases)
        EXPECT_EQ (NoteParameter (1, "N", c.note).getText(), c.text) << c.note;
}

TEST (NoteParameter, SetFromTextReadsNamesOrNormalisedNumbers)
{
    struct Case { const char* text; int expected; };
    const Case cases[] = {
        { "C#5", 61 },
        { "c#5", 0 },    // not a note name: read as the number 0
        { "60", 127 },   // a bare number is normalised and clamped
        { "0.5", 64 },   // 63.5 rounds half up
        { "G-H", 127 },
        { "B#0", 11 },
    };
    for (const auto& c : cases)
    {
        // Each case starts from 36, so a refused name shows up as a change to 0 rather than as the
        // old value kept.
        NoteParameter p (1, "N", 36);
        p.setFromText (c.text, true);
        EXPECT_EQ (p.getIntValue(), c.expected) << c.text;
    }
}

TEST (NoteParameter, CloneIsANoteParameter)
{
    NoteParameter p (1, "N", 38);
    // The clone takes the new index 5 and name M but keeps the value 38, which reads D-3.
    const auto copy = p.clone (5, "M");
    ASSERT_NE (dynamic_cast<NoteParameter*> (copy.get()), nullptr);
    EXPECT_EQ (copy->getText(), "D-3");
}
