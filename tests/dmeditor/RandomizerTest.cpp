// The pattern randomizer of the real editor: its numbers against juce::Random, a committed golden
// result, the seed history, densities, the track selection, the step-word options, and the draw
// buttons of the product skin.

#include "DmEditorTestSupport.h"
#include "ProductEditorFixture.h"

#include "dmeditor/PatternEditorComp.h"
#include "dmeditor/Randomizer.h"
#include "engine/Pattern.h"
#include "skin/ImgButton.h"

#include <cstdlib>
#include <set>

namespace
{
// Each test starts on pattern 0 with the randomizer attached to it, a seed source reseeded with 1
// so seeds repeat, and all 18 tracks (the range 0 to 18 excludes 18) cleared at a length of 64
// steps.
struct RandomizerTest : DmEditorTest
{
    void SetUp() override
    {
        DmEditorTest::SetUp();
        set (343, 0);
        ASSERT_EQ (randomizer().pattern, &pattern());
        randomizer().reseedSource (1);
        juce::SparseSet<int> all;
        all.addRange ({ 0, 18 });
        pattern().clearTracks (all);
        pattern().setLength (64);
    }

    Randomizer& randomizer() { return editor->getPatternEditor().randomizer; }
    Pattern& pattern() { return rig.plugin().getSequencer().getBank().getPattern (0); }

    /** A momentary command as its skin button gives it: true, then false. */
    void command (int index)
    {
        // Pumping after each edge lets the editor handle the press and the release separately, as
        // it would from a skin button.
        manager().setBoolValue (index, true);
        TestSupport::pumpMessages();
        manager().setBoolValue (index, false);
        TestSupport::pumpMessages();
    }

    void setPercent (int index, float percent)
    {
        // Pumping lets the editor react to the new density before the test reads the pattern.
        parameter (index).setValue (percent, true);
        TestSupport::pumpMessages();
    }

    void setOn (int index, bool on)
    {
        manager().setBoolValue (index, on);
        TestSupport::pumpMessages();
    }

    /** Every step word of the 18 tracks, 64 each. */
    std::vector<int> words()
    {
        // Steps are stored track by track, so track t's 64 words start at t * 64, which the
        // selection test slices on.
        std::vector<int> all;
        for (int t = 0; t < 18; ++t)
            for (int s = 0; s < 64; ++s)
                all.push_back (pattern().getTrack (t)->getStep (s));
        return all;
    }

    std::vector<int> track (int t)
    {
        std::vector<int> steps;
        for (int s = 0; s < 64; ++s)
            steps.push_back (pattern().getTrack (t)->getStep (s));
        return steps;
    }
};

juce::File goldenFile()
{
    return juce::File (TAMBOREL_SOURCE_DIR).getChildFile ("tests/dmeditor/data/RandomizerSeedSource1.txt");
}

juce::String asText (const std::vector<int>& words)
{
    // Writes one line of 64 words per track, so the golden file has 18 lines.
    juce::String text;
    for (size_t i = 0; i < words.size(); ++i)
        text << words[i] << ((i + 1) % 64 == 0 ? "\n" : " ");
    return text;
}
} // namespace

TEST (RandomizerIndex, FollowsJuceRandomAndGivesZeroForNoChoice)
{
    // For n above 0 the index must equal juce::Random::nextInt on the same seed, checked 50 times
    // per n.
    for (const int n : { 1, 2, 3, 5, 1000 })
    {
        juce::Random ours (77), theirs (77);
        for (int i = 0; i < 50; ++i)
            EXPECT_EQ (Randomizer::nextIndex (ours, n), theirs.nextInt (n)) << n;
    }
    juce::Random ours (5), theirs (5);
    // With n = 0 it returns 0 but still consumes one number, so the next draws of both streams
    // stay in step.
    EXPECT_EQ (Randomizer::nextIndex (ours, 0), 0);
    theirs.nextInt();
    EXPECT_EQ (ours.nextInt(), theirs.nextInt()) << "n = 0 still takes a number of the stream";
}

TEST_F (RandomizerTest, TheFirstStepsFollowJuceRandomInTheOrderThresholdVelocityArticulation)
{
    // 399 draws a new seed. With the source reseeded to 1, the first seed is the first nextInt64
    // of juce::Random (1).
    command (399);
    ASSERT_EQ (randomizer().seedHistory.size(), 1);
    const auto seed = juce::Random (1).nextInt64();
    EXPECT_EQ (randomizer().seedHistory[0], seed);

    // Each step consumes three numbers in order: the threshold, an index into the two velocities 1
    // and 3, and nextInt (1) for the single articulation. nextInt (1) is always 0 but still takes
    // a number. A step is written only when its threshold is below the default density 0.5.
    juce::Random expected (seed);
    const int velocities[] { 1, 3 };
    for (int s = 0; s < 2; ++s)
    {
        const float threshold = expected.nextFloat();
        const int velocity = velocities[expected.nextInt (2)];
        const int articulation = expected.nextInt (1) == 0 ? 0 : -1;
        EXPECT_EQ (randomizer().getThreshold (0, s), threshold) << s;
        EXPECT_EQ (randomizer().getCandidate (0, s), velocity | articulation) << s;
        EXPECT_EQ (pattern().tracks[0].getStep (s), threshold < 0.5f ? (velocity | articulation) : 0) << s;
    }
}

TEST_F (RandomizerTest, SeedSourceOneAtDefaultDensitiesGivesTheCommittedResult)
{
    command (399);
    // The accent track is left alone by a draw, so it is applied explicitly to put it into the
    // golden result.
    randomizer().applyToTrack (17, true); // the accent track takes its density only when it moves
    const auto result = asText (words());

    // Setting TAMBOREL_WRITE_GOLDEN rewrites the committed file from this run before comparing, so
    // the test then passes by construction.
    if (std::getenv ("TAMBOREL_WRITE_GOLDEN") != nullptr)
        goldenFile().replaceWithText (result, false, false, "\n");
    ASSERT_TRUE (goldenFile().existsAsFile());
    EXPECT_EQ (result, goldenFile().loadFileAsString());

    // A second instance draws the same.
    struct SecondInstance : RandomizerTest
    {
        // An empty body lets the fixture be created inside this test. Its SetUp reseeds with 1, so
        // its draw must match.
        void TestBody() override {}
    } other;
    other.SetUp();
    other.command (399);
    other.randomizer().applyToTrack (17, true);
    const auto otherWords = other.words();
    EXPECT_EQ (asText (otherWords), result);
}

TEST_F (RandomizerTest, DrawDrawPrevNextGivesTheSecondResultWithoutANewSeed)
{
    command (399);
    const auto first = words();
    command (399);
    const auto second = words();
    EXPECT_NE (first, second);
    // 400 steps back to the first seed and rebuilds its words. The next 399 replays the second
    // seed instead of drawing a third, so the history stays at 2.
    command (400);
    EXPECT_EQ (words(), first);
    EXPECT_EQ (randomizer().historyPosition, 0);
    command (399);
    EXPECT_EQ (words(), second);
    EXPECT_EQ (randomizer().seedHistory.size(), 2);
    EXPECT_EQ (randomizer().historyPosition, 1);
}

TEST_F (RandomizerTest, SixtyFiveDrawsKeepSixtyFourSeedsAndAllowSixtyThreeSteps)
{
    juce::Array<juce::int64> drawn;
    for (int i = 0; i < 65; ++i)
    {
        command (399);
        drawn.add (randomizer().seedHistory.getLast());
    }
    // The history holds at most 64 seeds. The 65th draw drops the oldest, so position 63 is the
    // newest and 63 steps back reach 0.
    ASSERT_EQ (randomizer().seedHistory.size(), 64);
    EXPECT_EQ (randomizer().seedHistory[0], drawn[1]) << "the first seed is gone";
    EXPECT_EQ (randomizer().historyPosition, 63);
    for (int i = 0; i < 63; ++i)
        command (400);
    EXPECT_EQ (randomizer().historyPosition, 0);
    const auto oldest = words();
    command (400);
    EXPECT_EQ (randomizer().historyPosition, 0) << "nothing before the oldest seed";
    EXPECT_EQ (words(), oldest);
}

TEST_F (RandomizerTest, ARaisedDensityKeepsItsStepsAndLoweringItRestoresThemExactly)
{
    // 79 is track 0's density. Each step keeps a fixed threshold, so raising 30 % to 60 % keeps
    // every earlier step and adds those with thresholds in between, and lowering it again restores
    // exactly the 30 % result.
    setPercent (79, 30.0f);
    command (399);
    const auto at30 = track (0);
    setPercent (79, 60.0f);
    const auto at60 = track (0);
    int kept = 0, added = 0;
    for (int s = 0; s < 64; ++s)
    {
        if (at30[(size_t) s] != 0)
        {
            EXPECT_EQ (at60[(size_t) s], at30[(size_t) s]) << s;
            ++kept;
        }
        else if (at60[(size_t) s] != 0)
        {
            ++added;
        }
    }
    EXPECT_GT (kept, 0);
    EXPECT_GT (added, 0);
    setPercent (79, 30.0f);
    EXPECT_EQ (track (0), at30);

    setPercent (79, 0.0f);
    EXPECT_EQ (track (0), std::vector<int> (64, 0)) << "density 0 clears the track";
    setPercent (79, 100.0f);
    for (int s = 0; s < 64; ++s)
        EXPECT_EQ (track (0)[(size_t) s], randomizer().getCandidate (0, s)) << "density 100 % writes every candidate";
}

TEST_F (RandomizerTest, ASelectionLimitsTheDrawToItsTracks)
{
    command (399);
    const auto before = words();
    // The range {2, 3} excludes 3, so only track 2 is selected.
    randomizer().trackSelection.addRange ({ 2, 3 }); // SD
    command (399);
    const auto after = words();
    for (int t = 0; t < 18; ++t)
    {
        const bool same = std::equal (before.begin() + t * 64, before.begin() + t * 64 + 64, after.begin() + t * 64);
        EXPECT_EQ (same, t != 2) << t;
    }
    // A density change outside the selection writes nothing either.
    setPercent (79, 90.0f);
    EXPECT_EQ (words(), after);
}

TEST_F (RandomizerTest, ADrawLeavesTheAccentTrackAndItsDensityWritesIt)
{
    // The accent step set by hand survives two draws. Setting the global accent amount (398) to 70
    // % then writes 1 wherever the accent threshold is below 0.7, and 0 elsewhere.
    pattern().globalAccentTrack.setStep (5, 1);
    command (399);
    command (399);
    EXPECT_EQ (track (17), [] { std::vector<int> v (64, 0); v[5] = 1; return v; }());
    setPercent (398, 70.0f);
    int set = 0;
    for (int s = 0; s < 64; ++s)
    {
        const int word = track (17)[(size_t) s];
        EXPECT_EQ (word, randomizer().getThreshold (17, s) < 0.7f ? 1 : 0) << s;
        set += word;
    }
    EXPECT_GT (set, 0);
}

TEST_F (RandomizerTest, TheEnabledOptionsChooseTheWords)
{
    struct Case
    {
        std::vector<std::pair<int, bool>> switches;
        std::set<int> allowed;
    };
    const Case cases[] {
        { {}, { 1, 3 } },
        { { { 404, true } }, { 1, 3, 5, 7 } },
        { { { 401, false }, { 403, false }, { 406, true } }, { 19 } },
        { { { 402, false }, { 407, true } }, { 1, 33 } },
        // Empty groups give words without their bits.
        { { { 401, false }, { 402, false } }, { 0 } },
        { { { 403, false } }, { 1, 3 } },
    };
    // Each case flips its option switches, raises tracks 0 and 9 (79 and 88) to 100 % so every
    // candidate is written, and checks that all candidates of the 17 instrument tracks use only
    // the allowed words. The switches are then flipped back so the next case starts from the
    // defaults.
    for (const auto& c : cases)
    {
        for (const auto& [index, on] : c.switches)
            setOn (index, on);
        setPercent (79, 100.0f);
        setPercent (88, 100.0f);
        command (399);
        std::set<int> seen;
        for (int t = 0; t < 17; ++t)
            for (int s = 0; s < 64; ++s)
                seen.insert (randomizer().getCandidate (t, s));
        EXPECT_EQ (seen, c.allowed);
        for (int s = 0; s < 64; ++s)
            EXPECT_TRUE (c.allowed.count (pattern().tracks[9].getStep (s)) == 1);
        for (const auto& [index, on] : c.switches)
            setOn (index, ! on);
    }
}

TEST_F (RandomizerTest, SwitchingNormalOffAndOnChangesTheWordsOfASeed)
{
    setPercent (79, 100.0f);
    command (399);
    const auto before = track (0);
    EXPECT_EQ (randomizer().getVelocityOptions(), juce::Array<int> ({ 1, 3 }));
    // Turning an option off and on again moves it to the end of the velocity list, giving {3, 1}.
    // The same seed's indices then pick the other velocity: with density 100 % every 1 becomes 3
    // and every 3 becomes 1.
    setOn (401, false);
    setOn (401, true);
    EXPECT_EQ (randomizer().getVelocityOptions(), juce::Array<int> ({ 3, 1 }));
    // A new draw and one step back replay the first seed with the new option order.
    command (399);
    command (400); // the first seed again
    const auto after = track (0);
    for (int s = 0; s < 64; ++s)
        EXPECT_EQ (after[(size_t) s], before[(size_t) s] == 1 ? 3 : 1) << s;
}

TEST_F (RandomizerTest, AShortPatternKeepsItsStepsBeyondTheLength)
{
    // Steps 10 to 63 hold 5 on every instrument track. With length 10, a draw must write only
    // steps 0 to 9 and leave the rest.
    for (int t = 0; t < 17; ++t)
        for (int s = 10; s < 64; ++s)
            pattern().getTrack (t)->setStep (s, 5);
    pattern().setLength (10);
    setPercent (79, 100.0f);
    command (399);
    for (int t = 0; t < 17; ++t)
        for (int s = 10; s < 64; ++s)
            ASSERT_EQ (pattern().getTrack (t)->getStep (s), 5) << t << " " << s;
    for (int s = 0; s < 10; ++s)
        EXPECT_EQ (pattern().tracks[0].getStep (s), randomizer().getCandidate (0, s));
}

TEST_F (RandomizerTest, WithoutADrawOrAPatternNothingIsWritten)
{
    // Before any draw, a density change writes nothing, stepping back keeps the position at -1,
    // and applying a track fails. After a draw, applying still fails once the pattern is null.
    setPercent (79, 100.0f);
    EXPECT_EQ (track (0), std::vector<int> (64, 0));
    command (400);
    EXPECT_EQ (randomizer().historyPosition, -1);
    EXPECT_FALSE (randomizer().applyToTrack (0, false));

    command (399);
    randomizer().pattern = nullptr;
    EXPECT_FALSE (randomizer().applyToTrack (0, false));
}

TEST_F (RandomizerTest, TheLastOptionOfAGroupStaysOn)
{
    auto& r = randomizer();
    // 401 may turn off because 402 remains. 402 is then the last velocity and 403 the last
    // articulation, so both refuse. Once 405 is on, 403 may turn off.
    r.toggleVelocityOption (401);
    TestSupport::pumpMessages();
    EXPECT_FALSE (manager().getBoolValue (401));
    r.toggleVelocityOption (402);
    TestSupport::pumpMessages();
    EXPECT_TRUE (manager().getBoolValue (402)) << "the only velocity left stays on";
    r.toggleArticulationOption (403);
    TestSupport::pumpMessages();
    EXPECT_TRUE (manager().getBoolValue (403)) << "the only articulation left stays on";
    r.toggleArticulationOption (405);
    r.toggleArticulationOption (403);
    TestSupport::pumpMessages();
    EXPECT_FALSE (manager().getBoolValue (403));
    EXPECT_TRUE (manager().getBoolValue (405));
    EXPECT_EQ (r.getArticulationOptions(), juce::Array<int> ({ 9 }));
    EXPECT_EQ (r.getVelocityOptions(), juce::Array<int> ({ 3 }));
}

TEST (RandomizerOnTheProductSkin, TheDrawButtonsDrawAndPreviousNeedsAnEarlierSeed)
{
    // Clicked as a hand clicks (press and release each handled on its own) and as an X server
    // hands over a quick click (both together): each click draws once.
    struct Clicking
    {
        const char* name;
        // Pointer to the fixture's click method, so both ways of clicking run the same checks on a
        // fresh editor.
        void (ProductSkinTests::ProductEditor::*click) (juce::Component&);
    };
    const Clicking clicks[] {
        { "press and release handled on their own", &ProductSkinTests::ProductEditor::click },
        { "press and release handled together", &ProductSkinTests::ProductEditor::quickClick },
    };
    for (const auto& [name, click] : clicks)
    {
        SCOPED_TRACE (name);
        ProductSkinTests::ProductEditor product;
        ASSERT_TRUE (product.installed);
        product.set (343, 0);
        product.set (344, 2); // the randomize edit mode shows the buttons
        auto& randomizer = product.editor->getPatternEditor().randomizer;
        auto* next = product.find<ImgButton> ("Randomize Next");
        auto* previous = product.find<ImgButton> ("Randomize Prev");
        ASSERT_NE (next, nullptr);
        ASSERT_NE (previous, nullptr);
        ASSERT_TRUE (next->isShowing());
        // Previous stays disabled until there are two seeds, because the first seed has nothing
        // before it.
        EXPECT_FALSE (previous->isEnabled());

        auto& pattern = product.rig.plugin().getSequencer().getBank().getPattern (0);
        (product.*click) (*next);
        EXPECT_EQ (randomizer.seedHistory.size(), 1);
        EXPECT_FALSE (pattern.isEmpty()) << "default densities of 50 % set steps";
        EXPECT_FALSE (previous->isEnabled());

        (product.*click) (*next);
        // Pumping lets the Previous button's enabled state follow the second seed before it is
        // checked.
        TestSupport::pumpMessages();
        EXPECT_EQ (randomizer.seedHistory.size(), 2);
        EXPECT_TRUE (previous->isEnabled());
        (product.*click) (*previous);
        EXPECT_EQ (randomizer.historyPosition, 0);
    }
}
