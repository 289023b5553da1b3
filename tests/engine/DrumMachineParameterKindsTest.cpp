/*
 * Checks the float parameter kinds that the manager builds from a definition's subtype text. The
 * tests cover how each kind maps a 0 to 1 position to a value and back, which document indices get
 * which kind, which kind is inverted, what a clone carries over, and how bad values, positions and
 * text are held inside each kind's own range. Every test first builds a manager that has loaded
 * its own definition data. It then either creates a stand-alone parameter at index 7 from a row of
 * the kinds table, or reads a parameter the definitions made. The kinds are reached as nested
 * types of DrumMachineParameterManager.
 */
#include <gtest/gtest.h>

#include "engine/TamborelParameterManager.h"

#include <cmath>
#include <limits>

namespace
{
using Manager = DrumMachineParameterManager;

/** A manager that has read the product's definition document. */
std::unique_ptr<TamborelParameterManager> loadedManager()
{
    // The manager is built with nullptr and then fed the definition bytes it carries itself, so
    // every test sees the document's parameters.
    auto manager = std::make_unique<TamborelParameterManager> (nullptr);
    manager->loadDefinitions (manager->getDefinitionData(), manager->getDefinitionSize());
    return manager;
}

// The first three fields reach createFloatParameter as a definition's range and default; the last
// two give the range the built parameter must keep its values in. For the level, gain, frequency
// and width kinds, that range differs from the 0 to 1 passed in.
struct KindRow
{
    // Matched exactly, case included, by kind() below.
    const char* subtype;
    float minimum, maximum, defaultValue; // as a definition would give them
    float rangeMinimum, rangeMaximum;     // what the kind keeps
};

// The ten kinds with the document ranges of the parameters that use them.
const KindRow kinds[] = {
    { "StripLevel", 0.0f, 1.0f, 0.0f, -320.0f, 24.0f },
    { "EQGainParameter", 0.0f, 1.0f, 0.0f, -24.0f, 24.0f },
    { "DistortionGapParameter", 0.125f, 8.0f, 1.0f, 0.125f, 8.0f },
    { "EQFrqParameter", 0.0f, 1.0f, 1000.0f, 20.0f, 16000.0f },
    { "EQBandwidthParameter", 0.0f, 1.0f, 2.0f, 0.5f, 4.0f },
    { "LFOFrequencyParameter", 0.01f, 20.0f, 0.5f, 0.01f, 20.0f },
    { "DelayFilterFrequencyParameter", 10.0f, 16000.0f, 8000.0f, 10.0f, 16000.0f },
    { "EarlySizeParameter", 1.1f, 20.5f, 1.47f, 1.1f, 20.5f },
    { "LateSizeParameter", 5.1f, 51.1f, 12.12f, 5.1f, 51.1f },
    { "AttenuationParameter", 20.0f, 22000.0f, 22000.0f, 20.0f, 22000.0f },
};

// Builds a stand-alone parameter at index 7; release moves ownership out of the base-class pointer
// before the downcast.
std::unique_ptr<FloatParameter> make (Manager& manager, const KindRow& row)
{
    auto p = manager.createFloatParameter (7, "p", row.minimum, row.maximum, row.defaultValue, row.subtype);
    return std::unique_ptr<FloatParameter> (dynamic_cast<FloatParameter*> (p.release()));
}

const KindRow& kind (const char* subtype)
{
    // An unknown subtype falls back to the first row, StripLevel.
    for (const auto& row : kinds)
        if (juce::String (row.subtype) == subtype)
            return row;
    return kinds[0];
}
} // namespace

// Pins each curve at known points. For StripLevel, 0.5 gives 0, 0.25 gives -24.08, and a position
// as low as 0.00004 still gives the -320 floor.
TEST (DrumMachineParameterKinds, MapPositionsToValuesAtTheirKnownPoints)
{
    auto manager = loadedManager();
    struct Row
    {
        const char* subtype;
        float normalised, value, tolerance;
    };
    // The rows show EQGainParameter as linear over -24 to 24, so 0.75 gives 12.
    // EQBandwidthParameter runs backwards from 4 to 0.5, with 2 at the middle.
    // DistortionGapParameter gives 0.125 × 64^0.25 ≈ 0.35355 at 0.25 and 1 at the middle.
    const Row rows[] = {
        { "StripLevel", 0.5f, 0.0f, 1e-5f },
        { "StripLevel", 0.25f, -24.08f, 0.01f },
        { "StripLevel", 1.0f, 24.0f, 0.0f }, // 24.08 from the curve, limited to the range
        { "StripLevel", 0.0f, -320.0f, 0.0f },
        { "StripLevel", 0.00004f, -320.0f, 0.0f },
        { "EQGainParameter", 0.75f, 12.0f, 0.0f },
        { "EQGainParameter", 0.0f, -24.0f, 0.0f },
        { "EQBandwidthParameter", 0.0f, 4.0f, 0.0f },
        { "EQBandwidthParameter", 0.5f, 2.0f, 0.0f },
        { "EQBandwidthParameter", 1.0f, 0.5f, 0.0f },
        { "DistortionGapParameter", 0.25f, 0.35355f, 1e-4f },
        { "DistortionGapParameter", 0.5f, 1.0f, 0.0f },
        { "EQFrqParameter", 0.5f, 1000.0f, 0.0f },
        { "EQFrqParameter", 0.0f, 20.0f, 1e-3f },
        { "EQFrqParameter", 1.0f, 16000.0f, 0.0f },
        { "AttenuationParameter", 0.5f, 2000.0f, 1.0f },
        { "AttenuationParameter", 1.0f, 22000.0f, 0.0f },
        { "LateSizeParameter", 0.0f, 5.1f, 0.0f }, // 5.07 from the curve
        { "LateSizeParameter", 0.5f, 16.10f, 0.01f },
        { "EarlySizeParameter", 0.5f, 4.83f, 0.01f },
        { "EarlySizeParameter", 1.0f, 20.487293f, 1e-4f },
        { "LFOFrequencyParameter", 0.0f, 0.0125f, 1e-5f }, // above the range minimum 0.01
        { "LFOFrequencyParameter", 0.5f, 0.5f, 1e-3f },
        { "LFOFrequencyParameter", 1.0f, 20.0f, 1e-3f },
        { "DelayFilterFrequencyParameter", 0.0f, 10.0f, 1e-2f },
        { "DelayFilterFrequencyParameter", 0.5f, 1000.0f, 0.5f },
        { "DelayFilterFrequencyParameter", 1.0f, 16000.0f, 1.0f },
    };
    for (const auto& row : rows)
    {
        // A fresh parameter for each row, so no earlier setting can affect the next check.
        auto p = make (*manager, kind (row.subtype));
        p->setNormalisedValue (row.normalised, false);
        EXPECT_NEAR (p->getValue(), row.value, row.tolerance) << row.subtype << " n " << row.normalised;
    }
}

// The reverse direction. -320 maps back to 0.00005 rather than 0, the floor position used in the
// default checks too.
TEST (DrumMachineParameterKinds, MapValuesToPositionsAtTheirKnownPoints)
{
    auto manager = loadedManager();
    struct Row
    {
        const char* subtype;
        float value, normalised, tolerance;
    };
    // The frequency curve is not linear: 100 sits at 0.1418, 1000 at the middle and 10000 at
    // 0.9142.
    const Row rows[] = {
        { "StripLevel", -320.0f, 0.00005f, 1e-8f },
        { "StripLevel", 0.0f, 0.5f, 1e-6f },
        { "EQFrqParameter", 100.0f, 0.1418f, 1e-4f },
        { "EQFrqParameter", 10000.0f, 0.9142f, 1e-4f },
        { "EQFrqParameter", 1000.0f, 0.5f, 1e-6f },
        { "EQGainParameter", 12.0f, 0.75f, 1e-6f },
        { "EQBandwidthParameter", 4.0f, 0.0f, 1e-6f },
        { "DistortionGapParameter", 8.0f, 1.0f, 1e-6f },
        { "AttenuationParameter", 2000.0f, 0.5f, 1e-4f },
    };
    for (const auto& row : rows)
    {
        auto p = make (*manager, kind (row.subtype));
        p->setValue (row.value, false);
        EXPECT_NEAR (p->getNormalisedValue(), row.normalised, row.tolerance) << row.subtype << " v " << row.value;
    }
}

// Reads parameters the definitions built, by document index, and checks that each default lands on
// its curve position; for example, index 228's 8000 sits at 0.873.
TEST (DrumMachineParameterKinds, TheDocumentDefaultsStartAtTheirCurvePositions)
{
    auto manager = loadedManager();
    struct Row
    {
        int index;
        float value, normalised, tolerance;
    };
    const Row rows[] = {
        { 322, 0.5f, 0.5f, 1e-3f },     // Filter LFO Rate Freq
        { 228, 8000.0f, 0.873f, 1e-3f }, // Delay FB Filter Cutoff
        { 238, 1.47f, 0.088f, 1e-3f },   // Reverb Early Size
        { 152, 1000.0f, 0.5f, 1e-6f },   // Peak EQ 1 Freq
        { 153, 2.0f, 0.5f, 1e-6f },      // Peak EQ 1 Width
        { 170, 0.0f, 0.5f, 1e-6f },      // Level
        { 176, -320.0f, 0.00005f, 1e-8f }, // Send Amount
        { 154, 0.0f, 0.5f, 0.0f },       // Peak EQ 1 Gain
        { 189, 1.0f, 0.5f, 0.0f },       // Dist. Split Gap
    };
    for (const auto& row : rows)
    {
        const auto* p = manager->getParameter (row.index);
        ASSERT_NE (p, nullptr) << row.index;
        // The value uses a fixed tolerance of 1e-4, while the position uses each row's own
        // tolerance.
        EXPECT_NEAR (p->getValue(), row.value, 1e-4f) << row.index;
        EXPECT_NEAR (p->getNormalisedValue(), row.normalised, row.tolerance) << row.index;
    }
}

// Checks with dynamic_cast that each listed index was built as the expected kind. The three
// ten-entry EQ lists line up by position, as 154, 152 and 153 do for Peak EQ 1's gain, frequency
// and width.
TEST (DrumMachineParameterKinds, EachDocumentParameterGetsItsKind)
{
    auto manager = loadedManager();
    // kindTag is a typed null pointer that only carries the kind as a type; it is never
    // dereferenced.
    const auto isKind = [&manager] (int index, auto* kindTag)
    {
        using Kind = std::remove_pointer_t<decltype (kindTag)>;
        return dynamic_cast<Kind*> (manager->getParameter (index)) != nullptr;
    };
    for (const int index : { 170, 176 })
        EXPECT_TRUE (isKind (index, (Manager::StripLevelParameter*) nullptr)) << index;
    for (const int index : { 154, 158, 198, 201, 204, 208, 213, 216, 219, 223 })
        EXPECT_TRUE (isKind (index, (Manager::EQGainParameter*) nullptr)) << index;
    for (const int index : { 152, 156, 199, 202, 205, 209, 214, 217, 220, 224 })
        EXPECT_TRUE (isKind (index, (Manager::EQFrqParameter*) nullptr)) << index;
    for (const int index : { 153, 157, 200, 203, 206, 210, 215, 218, 221, 225 })
        EXPECT_TRUE (isKind (index, (Manager::EQBandwidthParameter*) nullptr)) << index;
    EXPECT_TRUE (isKind (189, (Manager::DistortionGapParameter*) nullptr));
    EXPECT_TRUE (isKind (322, (Manager::LFOFrequencyParameter*) nullptr));
    EXPECT_TRUE (isKind (228, (Manager::DelayFilterFrequencyParameter*) nullptr));
    EXPECT_TRUE (isKind (238, (Manager::EarlySizeParameter*) nullptr));
    EXPECT_TRUE (isKind (242, (Manager::LateSizeParameter*) nullptr));
    for (const int index : { 240, 245 })
        EXPECT_TRUE (isKind (index, (Manager::AttenuationParameter*) nullptr)) << index;
}

// A subtype that differs from a kind's name only in letter case, or is empty, gives a plain linear
// FloatParameter. At 0.5 over 20 to 16000 its value is 20 + 0.5 × 15980 = 8010, not the 1000 the
// frequency curve gives.
TEST (DrumMachineParameterKinds, ASubtypeDifferingOnlyInCaseIsLinear)
{
    auto manager = loadedManager();
    for (const char* subtype : { "eqfrqparameter", "EQFRQPARAMETER", "EqFrqParameter", "stripLevel", "" })
    {
        auto p = manager->createFloatParameter (7, "p", 20.0f, 16000.0f, 1000.0f, subtype);
        EXPECT_EQ (typeid (*p), typeid (FloatParameter)) << subtype;
        p->setNormalisedValue (0.5f, false);
        EXPECT_FLOAT_EQ (p->getValue(), 8010.0f) << subtype;
    }
}

// Across the ten kinds, isInverted is true only for EQBandwidthParameter, whose value falls as its
// position rises.
TEST (DrumMachineParameterKinds, OnlyTheWidthIsInverted)
{
    auto manager = loadedManager();
    for (const auto& row : kinds)
        EXPECT_EQ (make (*manager, row)->isInverted(), juce::String (row.subtype) == "EQBandwidthParameter") << row.subtype;
}

// Clones of the document's own parameters, taken after a move to 0.37, must keep the concrete
// type, take the new index and name, and copy every listed property.
TEST (DrumMachineParameterKinds, ClonesKeepKindWrapperFlagsAndValues)
{
    auto manager = loadedManager();
    for (const int index : { 170, 154, 152, 153, 189, 322, 228, 238, 242, 240 })
    {
        auto* prototype = dynamic_cast<FloatParameter*> (manager->getParameter (index));
        ASSERT_NE (prototype, nullptr);
        prototype->setNormalisedValue (0.37f, false);
        const auto clone = prototype->clone (99999, "Clone");
        EXPECT_EQ (typeid (*clone), typeid (*prototype)) << index;
        EXPECT_EQ (clone->getIndex(), 99999);
        EXPECT_EQ (clone->getName(), "Clone");
        EXPECT_EQ (clone->getValue(), prototype->getValue()) << index;
        EXPECT_EQ (clone->getNormalisedValue(), prototype->getNormalisedValue()) << index;
        EXPECT_EQ (clone->isAutomatable(), prototype->isAutomatable()) << index;
        EXPECT_EQ (clone->getUnit(), prototype->getUnit()) << index;
        EXPECT_EQ (clone->getDisplayFormat(), prototype->getDisplayFormat()) << index;
        EXPECT_EQ (clone->getFormatter(), prototype->getFormatter()) << index;
        // The curve goes along: the same position maps to the same value.
        clone->setNormalisedValue (0.81f, false);
        prototype->setNormalisedValue (0.81f, false);
        EXPECT_EQ (clone->getValue(), prototype->getValue()) << index;
    }
    // The LFO and delay filter kinds hold a wrapper; each clone must point at the same wrapper
    // object the manager holds, compared by address.
    const auto* lfo = dynamic_cast<Manager::LFOFrequencyParameter*> (manager->getParameter (322));
    const auto lfoClone = lfo->clone (99998, "LFO clone");
    EXPECT_EQ (&dynamic_cast<const Manager::LFOFrequencyParameter&> (*lfoClone).getWrapper(),
               &manager->getLfoFrequencyWrapper());
    const auto* delay = dynamic_cast<Manager::DelayFilterFrequencyParameter*> (manager->getParameter (228));
    const auto delayClone = delay->clone (99997, "Delay clone");
    EXPECT_EQ (&dynamic_cast<const Manager::DelayFilterFrequencyParameter&> (*delayClone).getWrapper(),
               &manager->getDelayFilterFrequencyWrapper());
}

// Each kind gets infinities, NaN, huge and out-of-range numbers and signed zeros as both value and
// position, plus unparsable or overflowing text. After each input its value must stay inside the
// kind's range and its position must stay finite and within 0 to 1.
TEST (DrumMachineParameterKinds, BadInputKeepsValuesInRangeAndPositionsFinite)
{
    auto manager = loadedManager();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inputs[] = { -inf, inf, nan, -1e30f, 1e30f, -5.0f, 5.0f, 0.0f, -0.0f, 1e-30f };
    const char* texts[] = { "", "abc", "nan", "inf", "-inf", "1e999", "--3" };

    for (const auto& row : kinds)
    {
        auto p = make (*manager, row);
        // Runs after every input, so a bad state left by one input is caught before the next input
        // hides it.
        const auto check = [&] (const juce::String& what)
        {
            EXPECT_GE (p->getValue(), row.rangeMinimum) << row.subtype << ' ' << what;
            EXPECT_LE (p->getValue(), row.rangeMaximum) << row.subtype << ' ' << what;
            const float n = p->getNormalisedValue();
            EXPECT_TRUE (std::isfinite (n) && n >= 0.0f && n <= 1.0f) << row.subtype << ' ' << what << " n " << n;
        };
        check ("initial");
        for (const float x : inputs)
        {
            p->setValue (x, false);
            check ("value " + juce::String (x));
            p->setNormalisedValue (x, false);
            check ("position " + juce::String (x));
        }
        for (const char* text : texts)
        {
            p->setFromText (text, false);
            check (juce::String ("text ") + text);
        }
    }
}
