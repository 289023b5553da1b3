// The snapshot a content browser's host takes on opening and restores on Cancel: values the host
// set with more digits than a preset's text keeps come back bit for bit.

#include <gtest/gtest.h>

#include "browser/BrowserSnapshot.h"
#include "content/Preset.h"
#include "core/PresetTestPlugin.h"
#include "parameters/FloatParameter.h"
#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"

#include <cstring>
#include <vector>

using namespace PluginTests;

namespace
{
struct Recorded
{
    int index;
    float normalised;
    float value;
    juce::String text;
};

bool sameBits (float a, float b)
{
    return std::memcmp (&a, &b, sizeof (float)) == 0;
}

class BrowserSnapshotTest : public ::testing::Test
{
protected:
    void SetUp() override { plugin.setUp(); }

    ParameterManager& manager() { return plugin.getParameterManager(); }

    /** Every float parameter of the main kind. */
    std::vector<Parameter*> floats()
    {
        std::vector<Parameter*> found;
        for (const auto& range : plugin.getPresetKind (0)->ranges)
            for (int index = range.getStart(); index < range.getEnd(); ++index)
                if (auto* parameter = dynamic_cast<FloatParameter*> (manager().getParameter (index)))
                    found.push_back (parameter);
        return found;
    }

    /** What a host sends: positions with nine significant digits, through the host slot when the
        parameter has one. */
    void hostSets (Parameter& parameter, double position)
    {
        const int slot = plugin.findHostSlot (&parameter);
        if (slot >= 0)
            plugin.setValueFromHost (slot, (float) position);
        else
            parameter.setNormalisedValue ((float) position, true);
    }

    std::vector<Recorded> record()
    {
        std::vector<Recorded> values;
        for (const auto& range : plugin.getPresetKind (0)->ranges)
            for (int index = range.getStart(); index < range.getEnd(); ++index)
                if (const auto* parameter = manager().getParameter (index))
                    values.push_back ({ index, parameter->getNormalisedValue(), parameter->getValue(), parameter->getText() });
        return values;
    }

    TemporaryRoot root;
    MainKindPlugin plugin { root.folder };
};

// Nine significant digits, spread over 0..1 (a drag or an automation curve leaves such values).
double positionFor (size_t i)
{
    return 0.0123456789 + std::fmod (0.617283945 * (double) (i + 1), 0.97);
}
} // namespace

TEST_F (BrowserSnapshotTest, HostSetValuesWithNineSignificantDigitsComeBackBitIdentical)
{
    const auto parameters = floats();
    ASSERT_GT (parameters.size(), 5u);
    // The host automates some of them through its slots.
    for (int slot = 0; slot < 4; ++slot)
        plugin.assignHostSlot (slot, parameters[(size_t) slot * 3], false);
    int hostSlots = 0;
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        hostSlots += plugin.findHostSlot (parameters[i]) >= 0 ? 1 : 0;
        hostSets (*parameters[i], positionFor (i));
    }
    EXPECT_GT (hostSlots, 0) << "some values should arrive through the host's own path";

    const auto before = record();
    BrowserSnapshot snapshot;
    snapshot.take (plugin, 0);
    ASSERT_TRUE (snapshot.isTaken());
    int texts = 0;
    for (const auto& entry : before)
        texts += dynamic_cast<StringParameter*> (manager().getParameter (entry.index)) != nullptr ? 1 : 0;
    EXPECT_EQ (snapshot.getNumRecordedValues(), (int) before.size() - texts);

    // The fault the snapshot mends: the preset's text alone does not give these values back.
    int changedByText = 0;
    for (auto* parameter : parameters)
    {
        const auto* stored = snapshot.getPreset().findValue (parameter->getIndex());
        ASSERT_NE (stored, nullptr);
        auto copy = parameter->clone (parameter->getIndex(), parameter->getName());
        copy->setFromText (stored->value, false);
        changedByText += sameBits (copy->getNormalisedValue(), parameter->getNormalisedValue()) ? 0 : 1;
    }
    EXPECT_GT (changedByText, 0);

    // Browsing: other items change every value.
    for (size_t i = 0; i < parameters.size(); ++i)
        parameters[i]->setNormalisedValue ((float) positionFor (i + 7), true);
    manager().setText (ParameterManager::presetNameIndex, "Browsed Item");

    snapshot.restore (plugin, 0);

    const auto after = record();
    ASSERT_EQ (after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i)
    {
        SCOPED_TRACE (manager().getParameter (before[i].index)->getName());
        EXPECT_TRUE (sameBits (after[i].normalised, before[i].normalised)) << after[i].normalised << " vs " << before[i].normalised;
        EXPECT_TRUE (sameBits (after[i].value, before[i].value)) << after[i].value << " vs " << before[i].value;
        EXPECT_EQ (after[i].text, before[i].text);
    }
    EXPECT_FALSE (snapshot.isTaken());
    EXPECT_EQ (snapshot.getPreset().getNumValues(), 0);
}

TEST_F (BrowserSnapshotTest, RestoreRunsOneLoadBracketKeepsLockedValuesAndUpdatesTheCurrentPreset)
{
    const auto parameters = floats();
    ASSERT_GT (parameters.size(), 3u);
    auto* locked = parameters[1];
    auto* free = parameters[2];
    hostSets (*locked, 0.123456789);
    hostSets (*free, 0.234567891);

    BrowserSnapshot snapshot;
    snapshot.take (plugin, 0);
    const float freeBefore = free->getNormalisedValue();

    plugin.getLockingManager().lock (locked->getIndex());
    locked->setNormalisedValue (0.876543219f, true);
    free->setNormalisedValue (0.765432198f, true);
    const float lockedNow = locked->getNormalisedValue();

    const int begun = plugin.core.presetLoadsBegun, ended = plugin.core.presetLoadsEnded;
    snapshot.restore (plugin, 0);
    EXPECT_EQ (plugin.core.presetLoadsBegun, begun + 1);
    EXPECT_EQ (plugin.core.presetLoadsEnded, ended + 1);

    EXPECT_TRUE (sameBits (locked->getNormalisedValue(), lockedNow));
    EXPECT_TRUE (sameBits (free->getNormalisedValue(), freeBefore));

    // The current preset was updated from the restored state, as after any load.
    const auto* current = plugin.getCurrentPreset (0)->findValue (free->getIndex());
    ASSERT_NE (current, nullptr);
    EXPECT_EQ (current->value, free->getText());
}

TEST_F (BrowserSnapshotTest, NothingTakenRestoresNothing)
{
    // An empty preset applied would return every value of the kind to its default.
    const auto parameters = floats();
    hostSets (*parameters[0], 0.314159265);
    const float value = parameters[0]->getNormalisedValue();
    const int begun = plugin.core.presetLoadsBegun;

    BrowserSnapshot snapshot;
    snapshot.restore (plugin, 0);
    EXPECT_TRUE (sameBits (parameters[0]->getNormalisedValue(), value));
    EXPECT_EQ (plugin.core.presetLoadsBegun, begun);

    snapshot.take (plugin, 0);
    snapshot.clear();
    snapshot.restore (plugin, 0);
    EXPECT_EQ (plugin.core.presetLoadsBegun, begun);

    // A kind the plug-in does not have takes nothing.
    snapshot.take (plugin, 40);
    EXPECT_FALSE (snapshot.isTaken());
}

TEST_F (BrowserSnapshotTest, TextParametersComeBackFromTheirTextAlone)
{
    // A text's number is not its position: putting a position back would write a number as text.
    StringParameter* text = nullptr;
    for (const auto& range : plugin.getPresetKind (0)->ranges)
        for (int index = range.getStart(); index < range.getEnd() && text == nullptr; ++index)
            text = dynamic_cast<StringParameter*> (manager().getParameter (index));
    ASSERT_NE (text, nullptr);

    text->setFromText ("0.5 Kit", true);
    BrowserSnapshot snapshot;
    snapshot.take (plugin, 0);
    text->setFromText ("0.25 Other", true);
    snapshot.restore (plugin, 0);
    EXPECT_EQ (text->getText(), "0.5 Kit");
}
