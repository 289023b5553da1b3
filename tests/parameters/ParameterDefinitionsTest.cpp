// The embedded parameter-definition document as the manager reads it.

#include <gtest/gtest.h>

#include "parameters/BoolParameter.h"
#include "parameters/CommonFloatParameters.h"
#include "parameters/EnumParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"
#include "parameters/StateParameter.h"
#include "parameters/StringParameter.h"

#include <set>

namespace
{
// Each test gets a fresh manager loaded from its own embedded definition data. The definition
// snapshot is taken right after loading, so getDefinitionText answers with the texts the document
// parameters start with.
class EmbeddedDefinitions : public ::testing::Test
{
protected:
    // Loading must come before the snapshot. If the snapshot were taken first, it would hold only
    // the nine common parameters, and every document index would report no definition text.
    void SetUp() override
    {
        manager.loadDefinitions (manager.getDefinitionData(), manager.getDefinitionSize());
        manager.takeDefinitionSnapshot();
    }

    /** The named parameter; a missing one fails the test at the caller's ASSERT. */
    Parameter* named (const juce::String& name) const { return manager.findParameterByName (name); }

    // The manager registers the nine common parameters when it is constructed, so every document
    // parameter sits after them in position order.
    ParameterManager manager;
};
} // namespace

// The document defines indices 0..441, so the manager holds 442 parameters plus the nine common
// ones. getParameter looks up by index, not by position, and answers null both for 442, one past
// the last index, and for -1.
TEST_F (EmbeddedDefinitions, Holds442ParametersWithIndices0To441BesideTheCommonOnes)
{
    EXPECT_EQ (manager.getApplication(), "Tamborel");
    EXPECT_EQ (manager.getNumParameters(), 442 + 9);

    for (int index = 0; index < 442; ++index)
        EXPECT_NE (manager.getParameter (index), nullptr) << index;

    EXPECT_EQ (manager.getParameter (442), nullptr);
    EXPECT_EQ (manager.getParameter (-1), nullptr);
}

// Positions 0..8 hold the common parameters, so position p holds document index p - 9. For
// example, position 9 holds index 0 and position 450 holds index 441.
TEST_F (EmbeddedDefinitions, DocumentOrderIsIndexOrder)
{
    // The common parameters are registered first, then the document from top to bottom.
    for (int position = 9; position < manager.getNumParameters(); ++position)
        EXPECT_EQ (manager.getParameterAt (position)->getIndex(), position - 9);
}

// Each group's range is half-open. Bass Drum covers indices 0..4, so its range is [0, 5), which is
// why the end is compared with last + 1.
TEST_F (EmbeddedDefinitions, GroupsCoverTheirIndexRanges)
{
    struct Expected
    {
        const char* name;
        int first, last;
    };

    // The ranges follow one another without gaps from 0 to 441. Two groups share the name
    // "Randomizer" (79..95 and 398..407), so groups are matched by position rather than looked up
    // by name.
    const Expected expected[] = {
        { "Bass Drum", 0, 4 },          { "Laser Gun", 5, 9 },         { "Snare Drum", 10, 14 },
        { "Rim Shot", 15, 18 },         { "Hand Clap", 19, 22 },       { "Low Conga", 23, 26 },
        { "Mid Conga", 27, 30 },        { "Hi Conga", 31, 34 },        { "Low Tom", 35, 39 },
        { "Mid Tom", 40, 44 },          { "Hi Tom", 45, 49 },          { "Closed Hi Hat", 50, 54 },
        { "Open Hi Hat", 55, 59 },      { "Cymbal", 60, 64 },          { "Claves", 65, 68 },
        { "Maracas", 69, 71 },          { "Cow Bell", 72, 75 },        { "Misc", 76, 78 },
        { "Randomizer", 79, 95 },       { "Trigger 1", 96, 101 },      { "Trigger 2", 102, 107 },
        { "Trigger 3", 108, 113 },      { "Master Bus", 114, 144 },    { "FX Chain", 145, 176 },
        { "Bus 1", 177, 181 },          { "Bus 2", 182, 183 },         { "Distortion", 184, 195 },
        { "EQ 1", 196, 210 },           { "EQ 2", 211, 225 },          { "Delay", 226, 235 },
        { "Reverb", 236, 248 },         { "Chorus", 249, 259 },        { "Bit Crusher", 260, 269 },
        { "Dynamics 1", 270, 289 },     { "Dynamics 2", 290, 309 },    { "Filter", 310, 326 },
        { "Global", 327, 331 },         { "General Settings", 332, 334 }, { "Editor", 335, 354 },
        { "Pattern Control", 355, 397 }, { "Randomizer", 398, 407 },   { "Strip View", 408, 424 },
        { "Drum Map View", 425, 441 },
    };

    // 43 document groups sorted by first index, then the common parameters' group.
    ASSERT_EQ (manager.getNumGroups(), 44);

    // Only the 43 document groups are walked here. Position 43 is the common group, which is
    // checked separately after the loop.
    for (int g = 0; g < 43; ++g)
    {
        const auto& group = manager.getGroup (g);
        EXPECT_EQ (group.name, expected[g].name) << g;
        EXPECT_EQ (group.range.getStart(), expected[g].first) << expected[g].name;
        EXPECT_EQ (group.range.getEnd(), expected[g].last + 1) << expected[g].name;

        // Every index in a range, including both ends, must map back to the group's position.
        for (int index = expected[g].first; index <= expected[g].last; ++index)
            EXPECT_EQ (manager.findGroupIndex (index), g) << index;
    }

    // The common group covers 100000..100008, so 100004 falls inside it, while 442 lies in no
    // group and gives -1.
    EXPECT_EQ (manager.getGroup (43).name, "Common parameters");
    EXPECT_EQ (manager.findGroupIndex (100004), 43);
    EXPECT_EQ (manager.findGroupIndex (442), -1);
}

// Each case checks the live text, the value, and the definition snapshot. The snapshot must hold
// the text the parameter produced, not the raw document entry: a document value of "100,"
// snapshots as "100". The notes on the cases name the document quirk each one covers.
TEST_F (EmbeddedDefinitions, EdgeCaseDefaults)
{
    struct Case
    {
        const char* name;
        const char* text;
        float value;
    };

    // Text and value differ where a parameter shows a label instead of its number. For example,
    // "1/1" stands with value 4 and "--" with value 16.
    const Case cases[] = {
        { "Master Limiter Release", "100", 100.0f },       // value text "100,"
        { "Pattern Attributes Edit Mode", "Volume", 0.0f }, // "Dynamics" names no item
        { "Trigger 1 Bus Slot", "1", 1.0f },                // no value, clamped into 1..5
        { "Pattern Length", "1", 1.0f },
        { "Selected Pattern", "0", 0.0f },
        { "Bus 1 FX Chain Order", "1234", 1234.0f },       // "01234" read as decimal
        { "Bus 2 FX Chain Order", "56789", 56789.0f },
        { "Enable Midi Out", "true", 1.0f },                // bool with value "on"
        { "Int Seq Padlock", "false", 0.0f },
        { "Bus 1 Setup Active", "Off", 0.0f },              // state without value
        { "B.Crusher Bits", "--", 16.0f },
        { "Hi Hat Choke", "On", 1.0f },
        { "Scene Preset", "---", 0.0f },
        { "Pattern Name", "", 0.0f },
        { "Master MB Comp B1 Attack", "3", 3.0f },
        { "Reverb Early Size", "1.47", 1.47f },
        { "Filter LFO Rate Duration", "1/1", 4.0f },
        { "Bus 1 Send Amount", "-320", -320.0f },
    };

    // ASSERT_NE ends the test at the first name that is not found, so the cases after a missing
    // name go unchecked.
    for (const auto& c : cases)
    {
        const auto* parameter = named (c.name);
        ASSERT_NE (parameter, nullptr) << c.name;
        EXPECT_EQ (parameter->getText(), c.text) << c.name;
        EXPECT_FLOAT_EQ (parameter->getValue(), c.value) << c.name;
        EXPECT_EQ (manager.getDefinitionText (parameter->getIndex()), c.text) << c.name;
    }

    // These three parameters are each expected to stay out of host automation.
    for (const auto* name : { "Int Seq Padlock", "Enable Midi Out", "Selected Pattern" })
    {
        const auto* parameter = named (name);
        ASSERT_NE (parameter, nullptr) << name;
        EXPECT_FALSE (parameter->isAutomatable()) << name;
    }
}

TEST_F (EmbeddedDefinitions, OnlyFilterLfoStereoSpreadIsMetaAndItKeepsItsUnitsLeadingSpace)
{
    // Every position is walked, common parameters included, so the check also proves that no
    // common parameter is meta.
    std::vector<int> meta;
    for (int position = 0; position < manager.getNumParameters(); ++position)
        if (manager.getParameterAt (position)->isMeta())
            meta.push_back (manager.getParameterAt (position)->getIndex());

    EXPECT_EQ (meta, std::vector<int> { 326 });

    // The unit's leading space is kept as written, and getDisplayText puts the unit straight after
    // the number, which gives "0 Deg.".
    const auto* spread = named ("Filter LFO Stereo Spread");
    ASSERT_NE (spread, nullptr);
    EXPECT_EQ (spread->getUnit(), " Deg.");
    EXPECT_EQ (spread->getDisplayText(), "0 Deg.");
}

// The flags are compared as a set of 26 indices. Registration order plays no part, and any extra
// or missing flag fails the comparison.
TEST_F (EmbeddedDefinitions, AffectLatencySet)
{
    const std::set<int> expected { 97,  98,  103, 104, 109, 110, 114, 115, 139, 159, 160, 166, 167,
                                   171, 172, 177, 180, 182, 236, 260, 270, 271, 272, 290, 291, 292 };

    std::set<int> flagged;
    for (int position = 0; position < manager.getNumParameters(); ++position)
        if (manager.getParameterAt (position)->affectsLatency())
            flagged.insert (manager.getParameterAt (position)->getIndex());

    EXPECT_EQ (flagged, expected);
}

// The dynamic_cast checks accept subclasses. The typeid check further down demands the exact
// FloatParameter class, so a specialised float subclass would fail it.
TEST_F (EmbeddedDefinitions, KindsFollowTypeAndSubtype)
{
    using namespace CommonFloatParameters;

    EXPECT_NE (dynamic_cast<OutputVolume*> (manager.getParameter (101)), nullptr);
    EXPECT_NE (dynamic_cast<OutputVolume*> (manager.getParameter (144)), nullptr);
    EXPECT_NE (dynamic_cast<AttDec1To500*> (manager.getParameter (117)), nullptr);
    EXPECT_NE (dynamic_cast<AttDec1To1000*> (manager.getParameter (320)), nullptr);
    EXPECT_NE (dynamic_cast<Freq2To22kHz*> (manager.getParameter (123)), nullptr);
    EXPECT_NE (dynamic_cast<StateParameter*> (manager.getParameter (0)), nullptr);
    EXPECT_NE (dynamic_cast<StringParameter*> (manager.getParameter (372)), nullptr);
    EXPECT_NE (dynamic_cast<EnumParameter*> (manager.getParameter (99)), nullptr);
    EXPECT_NE (dynamic_cast<IntParameter*> (manager.getParameter (232)), nullptr);

    // Subtypes only the drum machine understands become plain floats over the document's range,
    // which is 0..1 where the document gives none.
    for (int index : { 152, 153, 154, 170, 189, 228, 238, 240, 242, 322 })
    {
        const auto* parameter = manager.getParameter (index);
        EXPECT_EQ (typeid (*parameter), typeid (FloatParameter)) << index;
    }

    // Index 152's definition gives no range, so its minimum and maximum fall back to 0 and 1.
    const auto* eqFrequency = dynamic_cast<FloatParameter*> (manager.getParameter (152));
    ASSERT_NE (eqFrequency, nullptr);
    EXPECT_EQ (eqFrequency->getMinimum(), 0.0f);
    EXPECT_EQ (eqFrequency->getMaximum(), 1.0f);
    EXPECT_EQ (eqFrequency->getValue(), 1.0f); // 1000 clamped to the base range
}

// Units, display formats and the automation and latency flags set by the document must all reach
// the individual parameters. A parameter with no formatter object answers null from getFormatter.
TEST_F (EmbeddedDefinitions, UnitsFormatsAndFlagsReachTheParameters)
{
    const auto* level = named ("Trigger 1 Level");
    const auto* panning = named ("Trigger 1 Panning");
    const auto* lookAhead = named ("Master MB Comp L.Ahead");
    const auto* crossover = named ("Master MB Comp B1/B2 Frq");
    const auto* solo = named ("BD Solo");
    const auto* random = named ("BD Random Amount");
    for (const auto* parameter : { level, panning, lookAhead, crossover, solo, random })
        ASSERT_NE (parameter, nullptr);

    EXPECT_EQ (level->getUnit(), "dB");
    EXPECT_EQ (level->getDisplayFormat(), Parameter::formatDecimal1Inf);
    EXPECT_TRUE (level->isAutomatable());
    EXPECT_EQ (level->getFormatter(), nullptr);

    EXPECT_EQ (panning->getDisplayFormat(), Parameter::formatPanning);
    EXPECT_EQ (panning->getDisplayText(), "L 100% / 100% R");

    EXPECT_FALSE (lookAhead->isAutomatable());
    EXPECT_TRUE (lookAhead->affectsLatency());

    EXPECT_EQ (crossover->getDisplayText(), "1.00kHz");
    EXPECT_EQ (solo->getDisplayFormat(), Parameter::formatDefault);
    EXPECT_TRUE (solo->isAutomatable());
    EXPECT_FALSE (random->isAutomatable());
}
