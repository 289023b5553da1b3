// The parameter manager: common parameters, registration, lookups, changes by index, snapshots
// and preset values over index ranges.

#include <gtest/gtest.h>

#include "content/Preset.h"
#include "parameters/BoolParameter.h"
#include "parameters/EnumParameter.h"
#include "parameters/FloatParameter.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"
#include "parameters/StringParameter.h"

#include <map>
#include <set>

namespace
{
/** Counts the changes it is told about, per parameter index. */
class CountingListener : public Parameter::Listener
{
public:
    // Counts are kept per index, so one listener can be attached to several parameters. An index
    // that was never notified reads 0, because operator[] inserts it.
    void parameterChanged (Parameter* parameter) override { ++changes[parameter->getIndex()]; }
    std::map<int, int> changes;
};

/** A parameter that reports its own destruction. */
class WatchedParameter : public BoolParameter
{
public:
    // The parameter starts at "false". The flag is held by reference, so it must outlive the
    // parameter.
    WatchedParameter (int parameterIndex, const juce::String& parameterName, bool& destroyedFlag)
        : BoolParameter (parameterIndex, parameterName, "false"), destroyed (destroyedFlag)
    {
    }
    // Setting the caller's flag lets a test see that the manager destroyed a parameter it refused.
    ~WatchedParameter() override { destroyed = true; }

private:
    bool& destroyed;
};

/** Locks a chosen set of indices, as a product's padlocks do. */
class LockingManager : public ParameterManager
{
public:
    // Overrides the manager's lock check. applyPresetValues must leave these indices untouched,
    // whether they are listed in the preset or would be reset.
    bool isParameterLocked (int index) override { return locked.count (index) != 0; }
    std::set<int> locked;
};

// Loads the embedded definitions and then takes the definition snapshot, in the same order as the
// definitions fixture. ManagerType lets a test load a subclass such as LockingManager.
template <typename ManagerType = ParameterManager>
std::unique_ptr<ManagerType> loadedManager()
{
    auto manager = std::make_unique<ManagerType>();
    manager->loadDefinitions (manager->getDefinitionData(), manager->getDefinitionSize());
    manager->takeDefinitionSnapshot();
    return manager;
}

// Each range is half-open, so {0, 10} covers indices 0..9. The ranges are added in the order
// given.
ParameterManager::IndexRanges ranges (std::initializer_list<juce::Range<int>> list)
{
    ParameterManager::IndexRanges result;
    for (const auto& r : list)
        result.add (r);
    return result;
}
} // namespace

// A bare manager holds only the nine common parameters, at indices 100000..100008, in index order.
// None is automatable or meta, and every one uses display format 0 with no formatter.
TEST (ParameterManager, CommonParameters)
{
    struct Expected
    {
        int index;
        const char* name;
        const char* text;
    };

    const Expected expected[] = {
        { 100000, "Preset Name", "---" },   { 100001, "Settings", "false" },      { 100002, "About", "false" },
        { 100003, "Preset Previous", "false" }, { 100004, "Preset Next", "false" }, { 100005, "Preset Browse", "false" },
        { 100006, "Preset Init", "false" }, { 100007, "Preset Reload", "false" }, { 100008, "Preset Save", "false" },
    };

    ParameterManager manager;
    ASSERT_EQ (manager.getNumParameters(), 9);

    for (int position = 0; position < 9; ++position)
    {
        const auto& e = expected[position];
        const auto* parameter = manager.getParameterAt (position);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getIndex(), e.index);
        EXPECT_EQ (parameter->getName(), e.name);
        EXPECT_EQ (parameter->getText(), e.text) << e.name;
        EXPECT_FALSE (parameter->isAutomatable()) << e.name;
        EXPECT_FALSE (parameter->isMeta()) << e.name;
        EXPECT_EQ (parameter->getDisplayFormat(), 0) << e.name;
        EXPECT_EQ (parameter->getFormatter(), nullptr) << e.name;
    }

    EXPECT_NE (dynamic_cast<StringParameter*> (manager.getParameter (100000)), nullptr);
    EXPECT_NE (dynamic_cast<BoolParameter*> (manager.getParameter (100008)), nullptr);

    // The single common group's range [100000, 100009) ends one past the last common index, so
    // 100009 lies outside every group.
    ASSERT_EQ (manager.getNumGroups(), 1);
    EXPECT_EQ (manager.getGroup (0).name, "Common parameters");
    EXPECT_EQ (manager.getGroup (0).range, juce::Range<int> (100000, 100009));
    EXPECT_EQ (manager.findGroupIndex (100008), 0);
    EXPECT_EQ (manager.findGroupIndex (100009), -1);
}

// There are two cases: a new index carrying an existing name, and an existing index carrying a new
// name. Either clash makes addParameter return false and destroy the newcomer, leaving the first
// registration and both lookups unchanged.
TEST (ParameterManager, RefusesADuplicateIndexOrNameAndDeletesTheNewcomer)
{
    struct Case
    {
        int index;
        const char* name;
    };

    for (const auto& c : { Case { 200, "Preset Name" }, Case { 100000, "Something" } })
    {
        ParameterManager manager;
        auto* first = manager.getParameter (100000);

        bool destroyed = false;
        EXPECT_FALSE (manager.addParameter (std::make_unique<WatchedParameter> (c.index, c.name, destroyed)));
        EXPECT_TRUE (destroyed) << c.name;

        EXPECT_EQ (manager.getNumParameters(), 9);
        EXPECT_EQ (manager.getParameter (100000), first);
        EXPECT_EQ (manager.findParameterByName ("Preset Name"), first);
        EXPECT_EQ (manager.getParameter (200), nullptr);
        EXPECT_EQ (manager.findParameterByName ("Something"), nullptr);
    }
}

// A pointer that is already registered, handed in again, is refused. The manager still finds it
// under its index with its name, and the count stays at nine.
TEST (ParameterManager, AParameterHandedInTwiceStaysRegistered)
{
    ParameterManager manager;
    auto* registered = manager.getParameter (100002);

    EXPECT_FALSE (manager.addParameter (std::unique_ptr<Parameter> (registered)));
    EXPECT_EQ (manager.getParameter (100002), registered);
    EXPECT_EQ (registered->getName(), "About");
    EXPECT_EQ (manager.getNumParameters(), 9);
}

// Index 5, registered after the nine common parameters, lands at position 9. getBoolValue answers
// true for its int value 7, and getText gives the number as text.
TEST (ParameterManager, Lookups)
{
    ParameterManager manager;
    manager.addParameter (std::make_unique<IntParameter> (5, "Five", 0, 10, 7));

    EXPECT_EQ (manager.getParameterIndexByName ("Preset Save"), 100008);
    EXPECT_EQ (manager.getParameterIndexByName ("preset save"), -1); // names compare with case
    EXPECT_EQ (manager.getParameterIndexByName ("Nobody"), -1);
    EXPECT_EQ (manager.getParameterName (5), "Five");
    EXPECT_EQ (manager.getParameterName (6), "");
    EXPECT_EQ (manager.getIntValue (5), 7);
    EXPECT_TRUE (manager.getBoolValue (5));
    EXPECT_EQ (manager.getText (5), "7");
    EXPECT_EQ (manager.getParameterAt (9), manager.getParameter (5));

    // Absent indices and positions answer 0, false, empty and null.
    EXPECT_EQ (manager.getIntValue (6), 0);
    EXPECT_FALSE (manager.getBoolValue (6));
    EXPECT_EQ (manager.getText (6), "");
    EXPECT_EQ (manager.getParameterAt (10), nullptr);
    EXPECT_EQ (manager.getParameterAt (-1), nullptr);
}

// Over every loaded parameter, MIDI control is refused only for indices 100001 and 100008. Indices
// 100003, 100004 and 100008 are not value parameters. A value tooltip shows exactly for
// FloatParameter and its subclasses, and every parameter is its own assignable and stored
// parameter.
TEST (ParameterManager, QuestionsAboutParameters)
{
    const auto manager = loadedManager();

    for (int position = 0; position < manager->getNumParameters(); ++position)
    {
        auto* parameter = manager->getParameterAt (position);
        const auto index = parameter->getIndex();
        EXPECT_EQ (manager->canBeMidiControlled (parameter), index != 100001 && index != 100008) << index;
        EXPECT_EQ (manager->isValueParameter (parameter), index != 100003 && index != 100004 && index != 100008) << index;
        EXPECT_EQ (manager->showsValueTooltip (parameter), dynamic_cast<FloatParameter*> (parameter) != nullptr) << index;
        EXPECT_EQ (manager->getAssignableParameter (parameter), parameter);
        EXPECT_EQ (manager->getStoredParameter (parameter), parameter);
    }

    // Index 101 is a float subclass and still shows a tooltip; index 98 is an int and does not.
    EXPECT_TRUE (manager->showsValueTooltip (manager->getParameter (101))); // a curved float
    EXPECT_FALSE (manager->showsValueTooltip (manager->getParameter (98))); // an int
}

// Each change by index notifies only when the value actually moves.
TEST (ParameterManager, ChangesByIndexNotify)
{
    ParameterManager manager;
    manager.addParameter (std::make_unique<IntParameter> (1, "Int", 0, 10, 0));
    manager.addParameter (std::make_unique<IntParameter> (2, "Other", 0, 100, 42));
    manager.addParameter (std::make_unique<BoolParameter> (3, "Bool", "false"));

    CountingListener listener;
    for (int index : { 1, 2, 3 })
        manager.getParameter (index)->addSyncListener (&listener);

    manager.setIntValue (1, 4);
    EXPECT_EQ (manager.getIntValue (1), 4);
    // "12" is above the maximum, so it is clamped to 10.
    manager.setText (1, "12");
    EXPECT_EQ (manager.getIntValue (1), 10);
    manager.copyValue (1, 2);
    EXPECT_EQ (manager.getIntValue (1), 10); // 42 clamped to the target's range: unchanged, no notification
    // Setting true and then toggling back to false moves index 3 twice, so it gets two
    // notifications.
    manager.setBoolValue (3, true);
    manager.toggleBoolValue (3);
    EXPECT_FALSE (manager.getBoolValue (3));

    // Index 1 moved 0 to 4 and 4 to 10, which makes two notifications. Index 2 was only read by
    // the copy, so it gets none.
    EXPECT_EQ (listener.changes[1], 2);
    EXPECT_EQ (listener.changes[2], 0);
    EXPECT_EQ (listener.changes[3], 2);

    // Absent indices change nothing and do not crash.
    manager.setIntValue (99, 1);
    manager.setBoolValue (99, true);
    manager.setText (99, "x");
    manager.copyValue (99, 1);
    manager.copyValue (1, 99);
    manager.toggleBoolValue (99);
    // Index 1 keeps 10 after the copies that named the absent index 99 as either source or target.
    EXPECT_EQ (manager.getIntValue (1), 10);

    // The listener is declared after the manager, so it is destroyed first. It must be detached
    // from the parameters before that happens.
    for (int index : { 1, 2, 3 })
        manager.getParameter (index)->removeSyncListener (&listener);
}

// Index 341 is the selected instrument strip. renotifySelectedStrip sends its listeners exactly
// one notification and leaves the text as it was.
TEST (ParameterManager, RenotifySelectedStripAnnouncesWithoutChanging)
{
    const auto manager = loadedManager();
    auto* strip = manager->getParameter (341);
    ASSERT_NE (strip, nullptr);
    EXPECT_EQ (strip->getName(), "Selected Instrument Strip");

    CountingListener listener;
    strip->addSyncListener (&listener);
    const auto before = strip->getText();
    manager->renotifySelectedStrip();
    EXPECT_EQ (listener.changes[341], 1);
    EXPECT_EQ (strip->getText(), before);
    strip->removeSyncListener (&listener);
}

// The definition snapshot keeps the texts loaded from the document. The startup snapshot keeps the
// normalised values as they stand when it is taken. For example, "80" on index 3 is recorded as
// 0.8.
TEST (ParameterManager, Snapshots)
{
    const auto manager = loadedManager();

    EXPECT_EQ (manager->getDefinitionText (3), "25"); // "BD Decay"
    EXPECT_EQ (manager->getDefinitionText (100000), "---");
    // No startup snapshot has been taken yet, so index 3 has no startup value.
    EXPECT_FALSE (manager->hasStartupValue (3));

    manager->setText (3, "80");
    EXPECT_EQ (manager->getDefinitionText (3), "25"); // the definition snapshot is not the live value

    manager->takeStartupSnapshot();
    EXPECT_TRUE (manager->hasStartupValue (3));
    EXPECT_FLOAT_EQ (manager->getStartupValue (3), 0.8f);

    // A later snapshot replaces the older entry.
    manager->setText (3, "10");
    manager->takeStartupSnapshot();
    EXPECT_FLOAT_EQ (manager->getStartupValue (3), 0.1f);

    // A parameter registered after the definition snapshot has no definition text.
    manager->addParameter (std::make_unique<IntParameter> (100009, "Late", 0, 3, 1));
    // hasDefinitionText tells a missing entry apart from an empty one, because getDefinitionText
    // answers "" in both cases.
    EXPECT_FALSE (manager->hasDefinitionText (100009));
    EXPECT_EQ (manager->getDefinitionText (100009), "");
}

// storeValues drops the stale entry at 7 and writes one entry per existing index in the ranges,
// sorted by index whatever order the ranges come in. Range [440, 445) yields only 440 and 441,
// because indices 442..444 do not exist, so four entries result.
TEST (ParameterManager, StoreValuesSortsByIndex)
{
    const auto manager = loadedManager();
    Preset preset;
    preset.addValue (7, "stale");

    manager->storeValues (preset, ranges ({ { 100001, 100002 }, { 100000, 100001 }, { 440, 445 } }));

    ASSERT_EQ (preset.getNumValues(), 4);
    EXPECT_EQ (preset.getValueAt (0).index, 440);
    EXPECT_EQ (preset.getValueAt (0).value, "false");
    EXPECT_EQ (preset.getValueAt (1).index, 441);
    EXPECT_EQ (preset.getValueAt (2).index, 100000);
    EXPECT_EQ (preset.getValueAt (2).value, "---");
    EXPECT_EQ (preset.getValueAt (3).index, 100001);
    EXPECT_EQ (preset.getValueAt (3).value, "false");
    EXPECT_FALSE (preset.containsIndex (7));
}

namespace
{
/** Moves every parameter of 0-12 away from its definition text. */
void disturb (ParameterManager& manager)
{
    // Flips each normalised value across the middle: above 0.5 goes to 0.1, anything else to 0.9.
    // Listeners are notified.
    for (int index = 0; index <= 12; ++index)
        manager.getParameter (index)->setNormalisedValue (manager.getParameter (index)->getNormalisedValue() > 0.5f ? 0.1f : 0.9f, true);
}
} // namespace

// Across the four combinations of reset and locks, indices at 10 and above keep their disturbed
// text, and so does every locked index. Index 7 takes "33" from the preset. The other unlocked
// indices below 10 return to their definition text only when resetUnlisted is set.
TEST (ParameterManager, ApplyPresetValuesOverRanges)
{
    struct Case
    {
        bool resetUnlisted;
        std::set<int> locked;
    };

    // In the last case, the lock on 7 keeps even a value the preset lists from being applied.
    const Case cases[] = {
        { true, {} },
        { false, {} },
        { true, { 3, 7 } },
        { false, { 7 } },
    };

    for (const auto& c : cases)
    {
        const auto manager = loadedManager<LockingManager>();
        manager->locked = c.locked;
        disturb (*manager);

        std::map<int, juce::String> before;
        for (int index = 0; index <= 12; ++index)
            before[index] = manager->getText (index);

        Preset preset;
        preset.addValue (7, "33");    // "LG Depth"
        preset.addValue (12, "77");   // "SD Tone", outside the ranges
        manager->applyPresetValues (preset, ranges ({ { 0, 10 } }), c.resetUnlisted);

        for (int index = 0; index <= 12; ++index)
        {
            juce::String expected = before[index];
            if (c.locked.count (index) == 0 && index < 10)
            {
                if (index == 7)
                    expected = "33";
                else if (c.resetUnlisted)
                    expected = manager->getDefinitionText (index);
            }

            EXPECT_EQ (manager->getText (index), expected)
                << "index " << index << " reset " << c.resetUnlisted << " locks " << c.locked.size();
        }

        // Index 3's definition text is "25", so a reset restores it unless 3 is locked.
        if (c.resetUnlisted)
        {
            EXPECT_EQ (manager->getText (3), c.locked.count (3) ? before[3] : juce::String ("25"));
        }
    }
}

// A preset value applies only if some range holds its index. Index 10 falls outside [7, 10) and
// keeps its disturbed text, while 11 falls in [11, 12) and takes "Off".
TEST (ParameterManager, ApplyPresetValuesFindsTheRangeHoldingEachIndex)
{
    const auto manager = loadedManager();
    disturb (*manager);
    const auto before10 = manager->getText (10);

    Preset preset;
    preset.addValue (4, "11");
    preset.addValue (10, "Off"); // "SD Solo": the end of [7, 10) excludes it
    preset.addValue (11, "Off"); // "SD Mute": in the last range
    preset.addValue (7, "33");
    manager->applyPresetValues (preset, ranges ({ { 0, 2 }, { 4, 5 }, { 7, 10 }, { 11, 12 } }), false);

    EXPECT_EQ (manager->getText (4), "11");
    EXPECT_EQ (manager->getText (7), "33");
    EXPECT_EQ (manager->getText (10), before10);
    EXPECT_EQ (manager->getText (11), "Off");
}

// The snapshot is taken before the three parameters are added, so none has definition text. The
// reset then sets each from the empty text: the enum falls to its first item "a", the float to its
// minimum 5, and the string to "".
TEST (ParameterManager, ResetWithoutDefinitionTextTakesTheEmptyText)
{
    ParameterManager manager;
    manager.takeDefinitionSnapshot();
    manager.addParameter (std::make_unique<EnumParameter> (1, "Choice", "a;b;c", "b"));
    manager.addParameter (std::make_unique<FloatParameter> (2, "Level", 5.0f, 10.0f, 7.0f));
    manager.addParameter (std::make_unique<StringParameter> (3, "Text", "hello"));

    Preset preset;
    manager.applyPresetValues (preset, ranges ({ { 1, 4 } }), true);

    EXPECT_EQ (manager.getText (1), "a");
    EXPECT_FLOAT_EQ (manager.getParameter (2)->getValue(), 5.0f);
    EXPECT_EQ (manager.getText (3), "");
}

// The counts are cleared after setting index 2, so only the apply is counted. Index 2 returns to
// its definition text and notifies once. Index 4 already holds "50", and the other indices already
// hold their loaded texts, so none of them notifies.
TEST (ParameterManager, ApplyingNotifiesOnlyChangedValues)
{
    const auto manager = loadedManager();
    CountingListener listener;
    for (int index = 0; index < 10; ++index)
        manager->getParameter (index)->addSyncListener (&listener);

    manager->setText (2, "70");
    listener.changes.clear();

    Preset preset;
    preset.addValue (4, "50"); // already its value
    manager->applyPresetValues (preset, ranges ({ { 0, 10 } }), true);

    EXPECT_EQ (listener.changes, (std::map<int, int> { { 2, 1 } }));

    for (int index = 0; index < 10; ++index)
        manager->getParameter (index)->removeSyncListener (&listener);
}

// The keyboard state persists across calls, so a note turned on through one call is seen through
// the next.
TEST (ParameterManager, KeyboardStateIsShared)
{
    ParameterManager manager;
    manager.getKeyboardState().noteOn (1, 60, 1.0f);
    EXPECT_TRUE (manager.getKeyboardState().isNoteOn (1, 60));
}

// Every document parameter is moved without notifying. An empty preset applied with reset over [0,
// 442) must then restore every text to its definition and every normalised value to the startup
// snapshot.
TEST (ParameterManager, ResettingTheWholeDocumentRestoresEveryDefault)
{
    const auto manager = loadedManager();
    manager->takeStartupSnapshot();

    for (int index = 0; index < 442; ++index)
    {
        auto* parameter = manager->getParameter (index);
        parameter->setNormalisedValue (parameter->getNormalisedValue() > 0.5f ? 0.1f : 0.9f, false);
    }

    manager->applyPresetValues (Preset(), ranges ({ { 0, 442 } }), true);

    for (int index = 0; index < 442; ++index)
    {
        EXPECT_EQ (manager->getText (index), manager->getDefinitionText (index)) << index;
        // The text form has six significant digits; every default of the document is exact in it.
        EXPECT_FLOAT_EQ (manager->getParameter (index)->getNormalisedValue(), manager->getStartupValue (index)) << index;
    }
}

// Each index gets one of seven normalised steps: 0, 1/6, ... up to 1. Storing all 442 values and
// applying them with reset to a fresh manager must reproduce every text.
TEST (ParameterManager, StoredValuesApplyToAnotherInstance)
{
    const auto source = loadedManager();
    for (int index = 0; index < 442; ++index)
        source->getParameter (index)->setNormalisedValue ((float) (index % 7) / 6.0f, false);

    Preset preset;
    source->storeValues (preset, ranges ({ { 0, 442 } }));
    ASSERT_EQ (preset.getNumValues(), 442);

    const auto target = loadedManager();
    target->applyPresetValues (preset, ranges ({ { 0, 442 } }), true);

    for (int index = 0; index < 442; ++index)
        EXPECT_EQ (target->getText (index), source->getText (index)) << index;
}
