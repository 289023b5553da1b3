/*
 * Unit tests of the step text, Track, Pattern and PatternBank. They check how each step character
 * maps to a step word and back, and how a track's length bounds parsing, rotation, copying and
 * emptiness. They also check how pattern setters clamp, report through onChange and put a star
 * before the name unless loading is set, and how a bank passes a pattern's change on with its slot
 * index. Each test builds its own objects, so no state passes between tests.
 */
#include <gtest/gtest.h>

#include "engine/Pattern.h"
#include "engine/PatternBank.h"

#include <thread>

namespace
{
// Each number n becomes the half-open range [n, n + 1), which selects that one track.
juce::SparseSet<int> selectionOf (std::initializer_list<int> numbers)
{
    juce::SparseSet<int> selection;
    for (const int n : numbers)
        selection.addRange ({ n, n + 1 });
    return selection;
}

// The range [0, 18) selects every track, including the global accent track at index 17.
juce::SparseSet<int> allTracks()
{
    juce::SparseSet<int> selection;
    selection.addRange ({ 0, 18 });
    return selection;
}
} // namespace

// --- Steps text ---------------------------------------------------------------------------------

TEST (StepsText, EveryCharacterReadsAsItsWordAndWritesBack)
{
    struct Case { juce::juce_wchar character; std::int32_t word; };
    // Every word except '.' is odd: each character that plays sets the low bit. Reading a
    // character and writing its word back must give the same character.
    const Case cases[] = { { '.', 0 },  { 'o', 1 },  { 'O', 3 },  { 'x', 5 },  { 'X', 7 },  { '2', 9 },
                           { '@', 11 }, { '3', 17 }, { '#', 19 }, { '4', 33 }, { '$', 35 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String::charToString (c.character).toStdString());
        EXPECT_EQ (Track::stepWordForCharacter (c.character), c.word);
        EXPECT_EQ (Track::stepCharacter (c.word), c.character);
    }
}

TEST (StepsText, UnknownCharactersReadAsEmptySteps)
{
    Track track;
    // Unknown characters read as 0, and a multi-byte character counts as one step, which gives
    // length 7 from these 7 characters.
    track.parseStepsText (juce::String (juce::CharPointer_UTF8 ("o-*z\xc3\xa9.O")));
    EXPECT_EQ (track.getLength(), 7);
    const std::int32_t expected[] = { 1, 0, 0, 0, 0, 0, 3 };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (track.getStep (i), expected[i]) << i;
}

TEST (StepsText, WordsAreWrittenByTheFirstMatchingRow)
{
    // Flam wins over sub-steps, 2 over 3 over 4, and a word without StepOn is written the same way.
    EXPECT_EQ (Track::stepCharacter (StepOn | StepFlam | StepSubStep2), 'x');
    // Sub-step 3 outranks 4: the word is written as '#', whose word is 19.
    EXPECT_EQ (Track::stepCharacter (StepOn | StepAccent | StepSubStep3 | StepSubStep4), '#');
    // A word without StepOn is still written by the same row.
    EXPECT_EQ (Track::stepCharacter (StepFlam), 'x');
    EXPECT_EQ (Track::stepCharacter (StepAccent), 'O');
    EXPECT_EQ (Track::stepCharacter (StepSubStep4 | StepAccent), '$');
}

TEST (StepsText, FourCharactersRoundTrip)
{
    Track track;
    track.parseStepsText ("o.X@");
    EXPECT_EQ (track.getLength(), 4);
    EXPECT_EQ (track.getStep (0), 1);
    EXPECT_EQ (track.getStep (1), 0);
    EXPECT_EQ (track.getStep (2), 7);
    EXPECT_EQ (track.getStep (3), 11);
    EXPECT_EQ (track.getStepsText (4), "o.X@");
    EXPECT_EQ (track.getStepsText(), "o.X@");
}

// Text longer than 64 characters keeps only the first 64. Empty text gives length 1 with all steps
// cleared, never length 0.
TEST (StepsText, LongTextKeepsSixtyFourStepsAndEmptyTextGivesOneStep)
{
    Track track;
    const auto seventy = juce::String::repeatedString ("o", 64) + "OOOOOO";
    track.parseStepsText (seventy);
    EXPECT_EQ (track.getLength(), 64);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (track.getStep (i), 1) << i;

    track.parseStepsText ({});
    EXPECT_EQ (track.getLength(), 1);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ (track.getStep (i), 0) << i;
}

// A shorter text clears every step past its end, not just up to the old length.
TEST (StepsText, StepsAfterTheTextAreCleared)
{
    Track track;
    track.parseStepsText (juce::String::repeatedString ("X", 64));
    track.parseStepsText ("oo");
    EXPECT_EQ (track.getStep (1), 1);
    for (int i = 2; i < 64; ++i)
        EXPECT_EQ (track.getStep (i), 0) << i;
}

TEST (StepsText, WordsWithOneArticulationSurviveARoundTrip)
{
    Track track;
    // The last word, flam with sub-step 3, has no character of its own.
    const std::int32_t words[] = { 1, 3, 5, 7, 9, 11, 17, 19, 33, 35, 0, StepOn | StepFlam | StepSubStep3 };
    track.setLength (12);
    for (int i = 0; i < 12; ++i)
        track.setStep (i, words[i]);

    Track copy;
    copy.parseStepsText (track.getStepsText());
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (copy.getStep (i), words[i]) << i;
    EXPECT_EQ (copy.getStep (11), StepOn | StepFlam) << "flam and sub-steps come back as a flam";
}

// --- Track ------------------------------------------------------------------------------------

TEST (Track, RotatesInsideItsLengthOnly)
{
    struct Case { int n; const char* expected; };
    // The shift is n modulo the length of 4. So 5 acts as 1, −5 as −1 and 4 as 0, and INT_MIN, a
    // multiple of 4, leaves the steps in place. A positive n moves steps later: "o..X" by 1 gives
    // "Xo..".
    const Case cases[] = { { 1, "Xo.." }, { -1, "..Xo" }, { 5, "Xo.." }, { -5, "..Xo" }, { 4, "o..X" },
                           { 0, "o..X" }, { 2, ".Xo." }, { std::numeric_limits<int>::min(), "o..X" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.n);
        Track track;
        track.parseStepsText ("o..X");
        // Steps 4 and 63 lie past the length of 4.
        track.setStep (4, 9);
        track.setStep (63, 17);
        track.rotate (c.n);
        EXPECT_EQ (track.getStepsText(), c.expected);
        EXPECT_EQ (track.getStep (4), 9) << "steps beyond the length do not move";
        EXPECT_EQ (track.getStep (63), 17);
    }
}

TEST (Track, CopyTakesLengthAndStepsButNotTheInstrument)
{
    Track source;
    source.instrument = 3;
    source.parseStepsText ("oX.");
    // Copying takes only steps within the source length; the target's steps 3 to 63 end up
    // cleared.
    source.setStep (10, 5); // beyond the length: not copied

    Track target;
    target.instrument = 7;
    target.parseStepsText (juce::String::repeatedString ("O", 64));
    target.copyFrom (source);

    EXPECT_EQ (target.instrument, 7);
    EXPECT_EQ (target.getLength(), 3);
    EXPECT_EQ (target.getStepsText(), "oX.");
    for (int i = 3; i < 64; ++i)
        EXPECT_EQ (target.getStep (i), 0) << i;
}

// --- Pattern ----------------------------------------------------------------------------------

TEST (Pattern, NewPatternHasTheDefaults)
{
    const Pattern pattern;
    EXPECT_EQ (pattern.getName(), "- Empty -");
    EXPECT_EQ (pattern.length.load(), 16);
    EXPECT_EQ (pattern.rate.load(), 2);
    EXPECT_EQ (pattern.modifier.load(), 0);
    EXPECT_EQ (pattern.shuffle.load(), 0);
    EXPECT_EQ (pattern.normalVelocity.load(), 64);
    EXPECT_EQ (pattern.accentedVelocity.load(), 96);
    EXPECT_EQ (pattern.globalAccentBoost.load(), 32);
    EXPECT_EQ (pattern.graceDelay.load(), 25);
    EXPECT_EQ (pattern.graceVolume.load(), 50);
    EXPECT_EQ (pattern.startVolume.load(), 100);
    EXPECT_EQ (pattern.endVolume.load(), 100);
    EXPECT_FALSE (pattern.loading.load());
    EXPECT_TRUE (pattern.isEmpty());
    // Tracks 0 to 16 are plain tracks with instrument equal to their index. Index 17 is
    // globalAccentTrack, reached through getTrack (17).
    for (int t = 0; t < 17; ++t)
    {
        EXPECT_EQ (pattern.tracks[(size_t) t].instrument, t);
        EXPECT_EQ (pattern.tracks[(size_t) t].getLength(), 16);
    }
    EXPECT_EQ (pattern.globalAccentTrack.instrument, 17);
    EXPECT_EQ (pattern.getTrack (17), &pattern.globalAccentTrack);
    EXPECT_EQ (pattern.getTrack (18), nullptr);
    EXPECT_EQ (pattern.getTrack (-1), nullptr);
}

TEST (Pattern, LengthIsClampedAndAnUnchangedLengthReportsNothing)
{
    Pattern pattern;
    int changes = 0;
    pattern.onChange = [&changes] (Pattern&) { ++changes; };

    // A length of 0 clamps to 1 and 100 clamps to 64. Each is a change, and each sets the length
    // of all 18 tracks.
    EXPECT_TRUE (pattern.setLength (0));
    EXPECT_EQ (pattern.length.load(), 1);
    EXPECT_TRUE (pattern.setLength (100));
    EXPECT_EQ (pattern.length.load(), 64);
    for (const auto& track : pattern.tracks)
        EXPECT_EQ (track.getLength(), 64);
    EXPECT_EQ (pattern.globalAccentTrack.getLength(), 64);
    EXPECT_EQ (changes, 2);

    pattern.setName ("Groove");
    // An unchanged length returns false, calls no onChange and adds no star: only a real change
    // counts as an edit.
    EXPECT_FALSE (pattern.setLength (64));
    EXPECT_EQ (pattern.getName(), "Groove");
    EXPECT_EQ (changes, 2);
}

TEST (Pattern, SettersClampToTheirRangesAndReportChanges)
{
    // Each row pairs a setter with the atomic field it sets and that field's inclusive range.
    struct Case { bool (Pattern::*set) (int); std::atomic<int> Pattern::*field; int low, high; };
    const Case cases[] = {
        { &Pattern::setShuffle, &Pattern::shuffle, 0, 100 },
        { &Pattern::setRate, &Pattern::rate, 0, 4 },
        { &Pattern::setModifier, &Pattern::modifier, 0, 2 },
        { &Pattern::setNormalVelocity, &Pattern::normalVelocity, 0, 127 },
        { &Pattern::setAccentedVelocity, &Pattern::accentedVelocity, 0, 127 },
        { &Pattern::setGlobalAccentBoost, &Pattern::globalAccentBoost, 0, 127 },
        { &Pattern::setFlamGraceDelay, &Pattern::graceDelay, 0, 100 },
        { &Pattern::setGraceVolume, &Pattern::graceVolume, 0, 100 },
        { &Pattern::setStartVolume, &Pattern::startVolume, 0, 100 },
        { &Pattern::setEndVolume, &Pattern::endVolume, 0, 100 },
    };
    for (size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (i);
        const auto& c = cases[i];
        Pattern pattern;
        int changes = 0;
        pattern.onChange = [&changes] (Pattern&) { ++changes; };
        // A default can already sit at the top of its range, as startVolume and endVolume at 100
        // do. For those, setting 150 returns false, −7 returns true, and changes ends at 1 instead
        // of 2.
        const bool startsAtTop = (pattern.*c.field).load() == c.high;

        EXPECT_EQ ((pattern.*c.set) (c.high + 50), ! startsAtTop);
        EXPECT_EQ ((pattern.*c.field).load(), c.high);
        EXPECT_FALSE ((pattern.*c.set) (c.high)) << "same value after clamping";
        EXPECT_TRUE ((pattern.*c.set) (-7));
        EXPECT_EQ ((pattern.*c.field).load(), c.low);
        EXPECT_EQ (changes, startsAtTop ? 1 : 2);
        // The default name gains the star on the first reported change.
        EXPECT_EQ (pattern.getName(), "*- Empty -");
    }
}

TEST (Pattern, FirstEditPutsOneStarInFrontAndCopyingNeverDoes)
{
    Pattern pattern;
    pattern.setName ("Funk");
    // The star is added once: later edits and rotations leave a single star.
    pattern.setShuffle (10);
    EXPECT_EQ (pattern.getName(), "*Funk");
    pattern.setShuffle (20);
    pattern.rotateTracks (1, allTracks());
    EXPECT_EQ (pattern.getName(), "*Funk");

    Pattern source;
    source.setName ("Clean");
    Pattern copy;
    copy.copyFrom (source);
    EXPECT_EQ (copy.getName(), "Clean");

    // While loading is set, neither setName nor a setter marks the name.
    pattern.loading = true;
    pattern.setName ("Loaded");
    pattern.setShuffle (30);
    EXPECT_EQ (pattern.getName(), "Loaded") << "nothing is marked while loading";
}

TEST (Pattern, NameIsSharedSafelyBetweenThreads)
{
    // One writer and one reader thread: every read sees one whole name (ThreadSanitizer checks
    // the rest).
    Pattern pattern;
    std::atomic<bool> done { false };
    std::thread writer ([&] {
        for (int i = 0; i < 2000; ++i)
            pattern.setName (i % 2 == 0 ? "Alpha" : "Beta name");
        done = true;
    });
    int reads = 0;
    // The reader keeps going until the writer ends, and reads at least once even if the writer
    // finishes first.
    while (! done.load() || reads == 0)
    {
        const auto name = pattern.getName();
        // "- Empty -" is allowed because a read can come before the writer's first setName.
        ASSERT_TRUE (name == "Alpha" || name == "Beta name" || name == "- Empty -") << name;
        ++reads;
    }
    writer.join();
}

TEST (Pattern, RotateAndClearActOnTheSelectedTracksOnly)
{
    Pattern pattern;
    pattern.setLength (4);
    pattern.tracks[0].parseStepsText ("o..X");
    pattern.tracks[5].parseStepsText ("o..X");
    pattern.globalAccentTrack.parseStepsText ("oo..");
    int changes = 0;
    pattern.onChange = [&changes] (Pattern&) { ++changes; };

    // The selection holds tracks 0 and 17, so track 0 and the global accent track rotate while
    // track 5 stays put.
    pattern.rotateTracks (1, selectionOf ({ 0, 17 }));
    EXPECT_EQ (pattern.tracks[0].getStepsText(), "Xo..");
    EXPECT_EQ (pattern.tracks[5].getStepsText(), "o..X");
    EXPECT_EQ (pattern.globalAccentTrack.getStepsText(), ".oo.");

    // An empty selection moves nothing, yet still calls onChange.
    pattern.rotateTracks (-1, {});
    EXPECT_EQ (changes, 2) << "an empty selection still marks the pattern";

    // Step 40 lies past length 4 and must be cleared too; the length itself is kept.
    pattern.tracks[0].setStep (40, 3);
    pattern.clearTracks (selectionOf ({ 0 }));
    EXPECT_EQ (pattern.tracks[0].getStep (40), 0) << "all 64 steps are cleared";
    EXPECT_EQ (pattern.tracks[0].getLength(), 4);
    EXPECT_EQ (pattern.tracks[5].getStepsText(), "o..X");
    EXPECT_EQ (changes, 3);

    pattern.clearTracks (allTracks());
    EXPECT_TRUE (pattern.isEmpty());
}

TEST (Pattern, IsEmptyLooksOnlyBelowEachTracksLength)
{
    Pattern pattern;
    // Step 20 is past track 3's length of 16, and step 16 is past the accent track's, so both are
    // ignored.
    pattern.tracks[3].setStep (20, 1);
    pattern.globalAccentTrack.setStep (16, 1);
    EXPECT_TRUE (pattern.isEmpty());
    pattern.globalAccentTrack.setStep (15, 1);
    EXPECT_FALSE (pattern.isEmpty());
    pattern.globalAccentTrack.setStep (15, 0);
    // Word 2, without StepOn, still makes the pattern non-empty.
    pattern.tracks[16].setStep (0, 2);
    EXPECT_FALSE (pattern.isEmpty()) << "any non-zero word counts";
}

TEST (Pattern, CopyTakesEverythingButTheCallbackAndLoading)
{
    Pattern source;
    source.setName ("Source");
    ContentItemInfo info;
    info.author = "Ana";
    info.desc = "Busy";
    info.tags = juce::StringArray ({ "a", "b" });
    source.setItemInfo (info);
    source.setLength (7);
    source.setShuffle (40);
    source.setRate (4);
    source.setModifier (2);
    source.setNormalVelocity (10);
    source.setAccentedVelocity (11);
    source.setGlobalAccentBoost (12);
    source.setFlamGraceDelay (13);
    source.setGraceVolume (14);
    source.setStartVolume (15);
    source.setEndVolume (16);
    source.tracks[2].parseStepsText ("o.X@3#4");
    source.globalAccentTrack.parseStepsText ("o......");
    source.loading = true;

    Pattern target;
    bool told = false;
    target.onChange = [&told] (Pattern&) { told = true; };
    target.tracks[2].setStep (50, 1);
    // copyFrom calls no onChange, leaves loading unset and keeps the target's own callback.
    target.copyFrom (source);

    EXPECT_FALSE (told);
    EXPECT_FALSE (target.loading.load());
    EXPECT_TRUE (target.onChange != nullptr);
    // The star comes from the source, whose setters marked it after setName. Copying adds none, as
    // the "Clean" copy above shows.
    EXPECT_EQ (target.getName(), "*Source");
    EXPECT_EQ (target.getItemInfo(), source.getItemInfo());
    EXPECT_EQ (target.length.load(), 7);
    EXPECT_EQ (target.shuffle.load(), 40);
    EXPECT_EQ (target.rate.load(), 4);
    EXPECT_EQ (target.modifier.load(), 2);
    EXPECT_EQ (target.normalVelocity.load(), 10);
    EXPECT_EQ (target.accentedVelocity.load(), 11);
    EXPECT_EQ (target.globalAccentBoost.load(), 12);
    EXPECT_EQ (target.graceDelay.load(), 13);
    EXPECT_EQ (target.graceVolume.load(), 14);
    EXPECT_EQ (target.startVolume.load(), 15);
    EXPECT_EQ (target.endVolume.load(), 16);
    EXPECT_EQ (target.tracks[2].getStepsText(), "o.X@3#4");
    EXPECT_EQ (target.tracks[2].getStep (50), 0);
    EXPECT_EQ (target.globalAccentTrack.getStepsText(), "o......");
    EXPECT_EQ (target.tracks[2].instrument, 2);

    // Copying a pattern onto itself must not clear its steps.
    target.copyFrom (target);
    EXPECT_EQ (target.tracks[2].getStepsText(), "o.X@3#4") << "copying onto itself changes nothing";
}

// --- Pattern bank -------------------------------------------------------------------------------

TEST (PatternBank, NewBankHasFortyEightDefaultPatterns)
{
    const PatternBank bank ("Sequencer");
    EXPECT_EQ (bank.getName(), "Sequencer");
    for (int i = 0; i < PatternBank::numPatterns; ++i)
    {
        EXPECT_EQ (bank.getPattern (i).getName(), "- Empty -");
        EXPECT_TRUE (bank.getPattern (i).isEmpty());
    }
}

TEST (PatternBank, ForwardsAPatternsChangeWithItsIndex)
{
    PatternBank bank ({});
    PatternBank* toldBank = nullptr;
    int toldIndex = -1;
    Pattern* toldPattern = nullptr;
    // The bank's callback receives the bank, the slot index and the pattern that changed.
    bank.onChange = [&] (PatternBank& b, int index, Pattern& p) {
        toldBank = &b;
        toldIndex = index;
        toldPattern = &p;
    };

    bank.getPattern (13).setShuffle (50);
    EXPECT_EQ (toldBank, &bank);
    EXPECT_EQ (toldIndex, 13);
    EXPECT_EQ (toldPattern, &bank.getPattern (13));

    bank.getPattern (47).setLength (3);
    EXPECT_EQ (toldIndex, 47);
}

TEST (PatternBank, CopyTakesAllPatternsButNoNameOrCallback)
{
    PatternBank source ("Sequencer");
    for (int i = 0; i < PatternBank::numPatterns; ++i)
    {
        // Pattern i gets length i + 1, from 1 to 48, and one step on track i % 17, so every slot
        // differs.
        source.getPattern (i).setLength (i + 1);
        source.getPattern (i).setName ("P" + juce::String (i));
        source.getPattern (i).tracks[(size_t) (i % 17)].setStep (0, 1);
    }

    PatternBank target ({});
    int calls = 0;
    target.onChange = [&calls] (PatternBank&, int, Pattern&) { ++calls; };
    // Copying calls no callback and keeps the target's own name, "".
    target.copyFrom (source);

    EXPECT_EQ (calls, 0);
    EXPECT_EQ (target.getName(), "");
    for (int i = 0; i < PatternBank::numPatterns; ++i)
    {
        EXPECT_EQ (target.getPattern (i).getName(), "P" + juce::String (i));
        EXPECT_EQ (target.getPattern (i).length.load(), i + 1);
        EXPECT_EQ (target.getPattern (i).tracks[(size_t) (i % 17)].getStep (0), 1);
    }

    // After the copy, the target's patterns still report to the target's callback.
    target.getPattern (5).setShuffle (1);
    EXPECT_EQ (calls, 1) << "the target's patterns still report to the target";
}
