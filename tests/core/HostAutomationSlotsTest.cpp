/*
 * Tests how a plug-in places its automatable parameters in a fixed set of host parameter slots.
 * SlotProcessor stands in for the host with 512 parameters that hold nothing, and its one listener
 * records each value and gesture the plug-in sends. SlotRig joins that processor to a TestPlugin,
 * so each test can assign slots, read a map tree or template file, and then check both the
 * plug-in's slot queries and what reached the host. parameterInfoReports counts how often the host
 * was told the parameter layout changed, and the tests use it to check which changes notify and
 * how many times.
 */
#include <gtest/gtest.h>

#include "support/MessagePump.h"
#include "support/PluginTestFixtures.h"

#include <thread>

using PluginTests::RecordingProcessor;
using PluginTests::TemporaryRoot;
using PluginTests::TestPlugin;

namespace
{
/** A processor with 512 host parameters that record what the plug-in sends them. */
class SlotProcessor : public RecordingProcessor
{
public:
    // Holds no state: its value is always 0 and setValue discards what it is given, so only the
    // listener sees what the plug-in sends.
    class HostParameter : public juce::AudioProcessorParameter
    {
    public:
        float getValue() const override { return 0.0f; }
        void setValue (float) override {}
        float getDefaultValue() const override { return 0.0f; }
        juce::String getName (int) const override { return {}; }
        juce::String getLabel() const override { return {}; }
        float getValueForText (const juce::String&) const override { return 0.0f; }
    };

    // Appends each notification in arrival order, as index and value or as index and start flag,
    // so tests can check both the count and the content.
    class ValueRecorder : public juce::AudioProcessorParameter::Listener
    {
    public:
        void parameterValueChanged (int index, float value) override { values.add ({ index, value }); }
        void parameterGestureChanged (int index, bool starting) override { gestures.add ({ index, starting }); }

        juce::Array<std::pair<int, float>> values;
        juce::Array<std::pair<int, bool>> gestures;
    };

    // One recorder listens to all 512 parameters; the destructor body removes it from each one
    // before the recorder member itself is destroyed.
    SlotProcessor()
    {
        for (int i = 0; i < 512; ++i)
        {
            addParameter (new HostParameter());
            getParameters()[i]->addListener (&recorder);
        }
    }

    ~SlotProcessor() override
    {
        for (auto* parameter : getParameters())
            parameter->removeListener (&recorder);
    }

    ValueRecorder recorder;
};

// root is declared before plugin, so its folder exists when the plug-in is built with it; the
// processor is attached before setUp runs.
struct SlotRig
{
    SlotRig() : plugin (root.folder)
    {
        plugin.setProcessor (&processor);
        plugin.setUp();
    }

    // Looks a parameter up by index, so a parameter from another rig can be matched with this
    // rig's counterpart.
    Parameter* parameter (int index) { return plugin.getParameterManager().getParameter (index); }

    TemporaryRoot root;
    SlotProcessor processor;
    TestPlugin plugin;
};

/** An automatable parameter of the definitions, and one that is not. */
Parameter* findParameter (ParameterManager& manager, bool automatable, int skip = 0)
{
    // Keeps the parameters with the wanted automatable flag and an index below 100000, in manager
    // order, and returns the match after skip others. Calls with skip 0, 1 and 2 therefore return
    // three different parameters, and nullptr comes back when there are too few matches.
    for (int i = 0; i < manager.getNumParameters(); ++i)
        if (auto* parameter = manager.getParameterAt (i); parameter->isAutomatable() == automatable && parameter->getIndex() < 100000)
            if (skip-- == 0)
                return parameter;
    return nullptr;
}
} // namespace

TEST (HostAutomationSlots, WithTheMapAllSlotsStartEmptyAndAssignmentsNotifyOnce)
{
    SlotRig rig;
    // 512 slots here, the same number as SlotProcessor's host parameters.
    EXPECT_EQ (rig.plugin.getHostSlotCount(), 512);

    auto* parameter = findParameter (rig.plugin.getParameterManager(), true);
    ASSERT_NE (parameter, nullptr);
    // Passing true makes the assignment report to the host once; the tests that pass false expect
    // no report from assigning.
    rig.plugin.assignHostSlot (3, parameter, true);
    EXPECT_EQ (rig.plugin.getHostSlotParameter (3), parameter);
    EXPECT_EQ (rig.plugin.findHostSlot (parameter), 3);
    EXPECT_EQ (rig.processor.parameterInfoReports, 1);
}

TEST (HostAutomationSlots, AParameterNeverMovesByAssignment)
{
    SlotRig rig;
    auto* parameter = findParameter (rig.plugin.getParameterManager(), true);
    // Slot 10 already holds the parameter, so the assignment to slot 20 is refused rather than
    // moving it.
    rig.plugin.assignHostSlot (10, parameter, false);
    rig.plugin.assignHostSlot (20, parameter, false);
    EXPECT_EQ (rig.plugin.getHostSlotParameter (20), nullptr);
    EXPECT_EQ (rig.plugin.findHostSlot (parameter), 10);

    rig.plugin.removeFromHostSlot (parameter);
    EXPECT_EQ (rig.processor.parameterInfoReports, 1) << "removal always notifies";
    EXPECT_EQ (rig.plugin.getHostSlotParameter (10), nullptr);
    // Once removed, the parameter may take a new slot.
    rig.plugin.assignHostSlot (20, parameter, false);
    EXPECT_EQ (rig.plugin.getHostSlotParameter (20), parameter);

    // Removing a parameter in no slot changes nothing and tells no one.
    rig.plugin.removeFromHostSlot (findParameter (rig.plugin.getParameterManager(), true, 1));
    rig.plugin.removeFromHostSlot (nullptr);
    EXPECT_EQ (rig.processor.parameterInfoReports, 1);
}

TEST (HostAutomationSlots, RefusesOccupiedSlotsSlotsOutsideAndParametersNotAutomatable)
{
    SlotRig rig;
    auto& manager = rig.plugin.getParameterManager();
    auto* first = findParameter (manager, true, 0);
    auto* second = findParameter (manager, true, 1);
    auto* fixed = findParameter (manager, false);
    ASSERT_NE (fixed, nullptr);

    // Only the first assignment takes effect. Slot 5 is then occupied, 512 and -1 lie outside 0 to
    // 511, the fixed parameter is not automatable, and nullptr is no parameter at all. So the
    // single report comes from the first call.
    rig.plugin.assignHostSlot (5, first, true);
    rig.plugin.assignHostSlot (5, second, true);
    rig.plugin.assignHostSlot (512, second, true);
    rig.plugin.assignHostSlot (-1, second, true);
    rig.plugin.assignHostSlot (6, fixed, true);
    rig.plugin.assignHostSlot (7, nullptr, true);

    EXPECT_EQ (rig.plugin.getHostSlotParameter (5), first);
    EXPECT_EQ (rig.plugin.findHostSlot (second), -1);
    EXPECT_EQ (rig.plugin.getHostSlotParameter (6), nullptr);
    EXPECT_EQ (rig.processor.parameterInfoReports, 1);
}

TEST (HostAutomationSlots, TheTreeListsOccupiedSlotsInOrder)
{
    SlotRig rig;
    auto& manager = rig.plugin.getParameterManager();
    auto* a = findParameter (manager, true, 0);
    auto* b = findParameter (manager, true, 1);
    // The assignments are made out of slot order, yet the tree lists slot 0 before slot 7 and
    // writes each index one higher, as "1" and "8".
    rig.plugin.assignHostSlot (7, b, false);
    rig.plugin.assignHostSlot (0, a, false);

    const auto tree = rig.plugin.createHostAutomationMapTree();
    EXPECT_TRUE (tree.hasType ("HostAutomationMap"));
    EXPECT_EQ (tree.getProperty ("name").toString(), "Test Plug");
    EXPECT_EQ (tree.getProperty ("ver").toString(), "1.2.3");
    // name is expected to be the tree's first property.
    EXPECT_EQ (tree.getPropertyName (0).toString(), "name");
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0).getProperty ("index").toString(), "1");
    EXPECT_EQ (tree.getChild (0).getProperty ("param").toString(), a->getName());
    EXPECT_EQ (tree.getChild (1).getProperty ("index").toString(), "8");
    EXPECT_EQ (tree.getChild (1).getProperty ("param").toString(), b->getName());
}

TEST (HostAutomationSlots, ReadingATreeReplacesTheWholeMap)
{
    SlotRig rig;
    auto& manager = rig.plugin.getParameterManager();
    auto* a = findParameter (manager, true, 0);
    auto* b = findParameter (manager, true, 1);
    auto* c = findParameter (manager, true, 2);
    rig.plugin.assignHostSlot (100, c, false);

    juce::ValueTree tree ("HostAutomationMap");
    // "TEST PLUG" in capitals is taken as this plug-in's name ("Test Plug"), while "Another Plug"
    // below is rejected, so the name must match apart from case.
    tree.setProperty ("name", "TEST PLUG", nullptr);
    auto addSlot = [&tree] (const juce::String& index, const juce::String& param, const char* type = "Slot")
    {
        juce::ValueTree child (type);
        child.setProperty ("index", index, nullptr);
        child.setProperty ("param", param, nullptr);
        tree.appendChild (child, nullptr);
    };
    // Indexes in the tree count from 1, so "3" lands in slot 2 and "20" in slot 19.
    addSlot ("3", a->getName());
    addSlot ("3", b->getName());          // the slot is taken: the first child keeps it
    addSlot ("0", b->getName());          // outside 1 .. 512
    addSlot ("x", b->getName());          // not a number
    addSlot ("513", b->getName());
    addSlot ("9", "No Such Parameter");
    addSlot ("11", a->getName());         // already in a slot
    addSlot ("12", b->getName(), "Other"); // another type
    addSlot ("20", b->getName());

    // The whole tree gives one report, however many children it holds.
    rig.plugin.setHostAutomationMapFromTree (tree);
    EXPECT_EQ (rig.processor.parameterInfoReports, 1);
    EXPECT_EQ (rig.plugin.getHostSlotParameter (2), a);
    EXPECT_EQ (rig.plugin.getHostSlotParameter (19), b);
    EXPECT_EQ (rig.plugin.getHostSlotParameter (100), nullptr) << "the old map is gone";
    EXPECT_EQ (rig.plugin.findHostSlot (c), -1);
    int occupied = 0;
    // Only a and b remain in any of the 512 slots: every rejected child is ignored and c's old
    // slot is cleared.
    for (int slot = 0; slot < 512; ++slot)
        occupied += rig.plugin.getHostSlotParameter (slot) != nullptr ? 1 : 0;
    EXPECT_EQ (occupied, 2);

    // Another plug-in's map changes nothing and tells the host nothing.
    juce::ValueTree foreign ("HostAutomationMap");
    foreign.setProperty ("name", "Another Plug", nullptr);
    rig.plugin.setHostAutomationMapFromTree (foreign);
    EXPECT_EQ (rig.plugin.getHostSlotParameter (2), a);
    EXPECT_EQ (rig.processor.parameterInfoReports, 1);
}

TEST (HostAutomationSlots, HostValuesAreNotEchoedWhileOtherChangesReachTheHost)
{
    SlotRig rig;
    auto* parameter = findParameter (rig.plugin.getParameterManager(), true);
    rig.plugin.assignHostSlot (9, parameter, false);
    auto& values = rig.processor.recorder.values;

    const float start = parameter->getNormalisedValue();
    // The ends of the range are exact for every kind of parameter.
    const float fromHost = start > 0.5f ? 0.0f : 1.0f;
    // A value from the host for slot 9 moves the parameter and is cached there.
    rig.plugin.setValueFromHost (9, fromHost);
    EXPECT_FLOAT_EQ (parameter->getNormalisedValue(), fromHost);
    EXPECT_FLOAT_EQ (rig.plugin.getCachedHostValue (9), fromHost);
    EXPECT_TRUE (values.isEmpty()) << "the host's own value is never sent back";

    // A change made inside the plug-in is reported once, at slot 9, with the parameter's new
    // value.
    parameter->setNormalisedValue (start, true);
    ASSERT_EQ (values.size(), 1);
    EXPECT_EQ (values[0].first, 9);
    EXPECT_FLOAT_EQ (values[0].second, parameter->getNormalisedValue());

    // Empty slots keep the host's value; slots outside the count take nothing.
    rig.plugin.setValueFromHost (41, 0.25f);
    EXPECT_FLOAT_EQ (rig.plugin.getCachedHostValue (41), 0.25f);
    // 600 is past the 512 slots, so nothing is cached and reading it gives 0 rather than failing.
    rig.plugin.setValueFromHost (600, 0.5f);
    EXPECT_FLOAT_EQ (rig.plugin.getCachedHostValue (600), 0.0f);
}

TEST (HostAutomationSlots, GesturesReachOnlyTheSlotOfTheParameter)
{
    SlotRig rig;
    auto& manager = rig.plugin.getParameterManager();
    auto* slotted = findParameter (manager, true, 0);
    auto* loose = findParameter (manager, true, 1);
    rig.plugin.assignHostSlot (12, slotted, false);
    auto& gestures = rig.processor.recorder.gestures;

    // A parameter with no slot sends no gestures.
    loose->beginChangeGesture();
    loose->endChangeGesture();
    EXPECT_TRUE (gestures.isEmpty());

    slotted->beginChangeGesture();
    slotted->endChangeGesture();
    ASSERT_EQ (gestures.size(), 2);
    EXPECT_EQ (gestures[0], std::make_pair (12, true));
    EXPECT_EQ (gestures[1], std::make_pair (12, false));
}

TEST (HostAutomationSlots, WithoutTheMapSlotsFillFromTheRangesInIndexOrder)
{
    TemporaryRoot root;
    // Gives the ranges out of index order, with ends excluded: 330 up to 340 first, then 0 up to
    // 3.
    class RangePlugin : public TestPlugin
    {
    public:
        using TestPlugin::TestPlugin;
        IndexRanges getHostParameterRanges() override
        {
            IndexRanges ranges;
            ranges.add ({ 330, 340 });
            ranges.add ({ 0, 3 });
            return ranges;
        }
    };
    RangePlugin plugin (root.folder);
    // With useMap false, the slots come from getHostParameterRanges instead of the 512-slot map.
    plugin.useMap = false;
    plugin.setUp();

    auto& manager = plugin.getParameterManager();
    juce::Array<Parameter*> expected;
    // The expected list walks the ranges in the order returned, each one by rising index, and
    // keeps only parameters that exist and are automatable.
    for (const auto& range : plugin.getHostParameterRanges())
        for (int index = range.getStart(); index < range.getEnd(); ++index)
            if (auto* parameter = manager.getParameter (index); parameter != nullptr && parameter->isAutomatable())
                expected.add (parameter);

    ASSERT_FALSE (expected.isEmpty());
    // The slot count shrinks to the number of matches, and the first slot past them is empty.
    EXPECT_EQ (plugin.getHostSlotCount(), expected.size());
    for (int slot = 0; slot < expected.size(); ++slot)
        EXPECT_EQ (plugin.getHostSlotParameter (slot), expected[slot]) << slot;
    EXPECT_EQ (plugin.getHostSlotParameter (expected.size()), nullptr);
}

TEST (HostAutomationSlots, TemplateFilesRoundTripTheTree)
{
    SlotRig rig;
    auto* parameter = findParameter (rig.plugin.getParameterManager(), true);
    rig.plugin.assignHostSlot (30, parameter, false);
    const auto file = rig.root.folder.getChildFile ("mine.automap");
    ASSERT_TRUE (rig.plugin.saveHostAutomationTemplate (file));

    const auto text = file.loadFileAsString();
    // An XML declaration, a blank line and then the root element, all with CR LF line ends.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<HostAutomationMap"));
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n')) << "CR LF line ends only";

    // A second rig has its own plug-in and parameters, so the loaded slot is compared with that
    // rig's parameter of the same index.
    SlotRig other;
    EXPECT_TRUE (other.plugin.loadHostAutomationTemplate (file));
    EXPECT_EQ (other.plugin.getHostSlotParameter (30), other.parameter (parameter->getIndex()));
    // A missing template file makes the load report failure.
    EXPECT_FALSE (other.plugin.loadHostAutomationTemplate (rig.root.folder.getChildFile ("missing.automap")));
}

TEST (HostAutomationSlots, SlotNumbersTooLargeForAnIntNeverWrapOntoARealSlot)
{
    SlotRig rig;
    auto& manager = rig.plugin.getParameterManager();
    auto* a = findParameter (manager, true, 0);
    auto* b = findParameter (manager, true, 1);
    auto* c = findParameter (manager, true, 2);

    // 2^32 + 3 and -(2^32 - 1) read as 3 and 1 by a reader that wraps; both are no slot.
    const std::pair<const char*, Parameter*> cases[] = { { "4294967299", a }, { "-4294967295", b }, { "+5", c } };
    // Only "+5" is a real index, which puts c in slot 4. The two large numbers would wrap onto
    // slots 2 and 0, and both are rejected instead.
    juce::ValueTree tree ("HostAutomationMap");
    tree.setProperty ("name", "TEST PLUG", nullptr);
    for (const auto& [index, parameter] : cases)
    {
        juce::ValueTree child ("Slot");
        child.setProperty ("index", index, nullptr);
        child.setProperty ("param", parameter->getName(), nullptr);
        tree.appendChild (child, nullptr);
    }

    rig.plugin.setHostAutomationMapFromTree (tree);
    EXPECT_EQ (rig.plugin.findHostSlot (a), -1);
    EXPECT_EQ (rig.plugin.findHostSlot (b), -1);
    EXPECT_EQ (rig.plugin.findHostSlot (c), 4) << "a sign before the digits is still a number";
}

TEST (HostAutomationSlots, AMapRestoredOnTheHostsThreadIsReportedOnceByTheMessageThread)
{
    SlotRig rig;
    rig.plugin.postInitialise();
    // The baseline absorbs any reports made while setting up.
    const int reportsBefore = rig.processor.parameterInfoReports;
    auto* parameter = findParameter (rig.plugin.getParameterManager(), true);
    ASSERT_NE (parameter, nullptr);

    juce::ValueTree tree ("HostAutomationMap");
    tree.setProperty ("name", "TEST PLUG", nullptr);
    juce::ValueTree slot ("Slot");
    slot.setProperty ("index", "5", nullptr);
    slot.setProperty ("param", parameter->getName(), nullptr);
    tree.appendChild (slot, nullptr);

    // A host restoring a state on its own thread, twice.
    std::thread ([&rig, &tree] {
        rig.plugin.setHostAutomationMapFromTree (tree);
        rig.plugin.setHostAutomationMapFromTree (tree);
    }).join();
    EXPECT_EQ (rig.plugin.getHostSlotParameter (4), parameter) << "the map is in place at once";
    EXPECT_EQ (rig.processor.parameterInfoReports, reportsBefore) << "nothing is reported on the host's thread";

    // sweep delivers the waiting report on this thread; the two restores give one report, and
    // pumping messages afterwards adds none.
    rig.plugin.getSweeper().sweep();
    EXPECT_EQ (rig.processor.parameterInfoReports, reportsBefore + 1) << "the sweeper reports once";
    TestSupport::pumpMessages();
    EXPECT_EQ (rig.processor.parameterInfoReports, reportsBefore + 1);
}
