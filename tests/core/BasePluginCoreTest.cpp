// The full update that pushes every parameter into an audio core.

#include <gtest/gtest.h>

#include "core/BasePluginCore.h"
#include "parameters/IntParameter.h"
#include "parameters/ParameterManager.h"

namespace
{
/** Records the calls of a full update as text: "begin", indices, "end". */
class RecordingCore : public BasePluginCore
{
public:
    explicit RecordingCore (ParameterManager* manager) : BasePluginCore (manager) {}

    void parameterChanged (Parameter* parameter) override { calls.add (juce::String (parameter->getIndex())); }
    void beginFullUpdate() override { calls.add ("begin"); }
    void endFullUpdate() override { calls.add ("end"); }
    // The tests set ranges and ignores directly. With an empty ranges list, the default, the base
    // pushes every parameter the manager holds.
    IndexRanges getParameterRanges() override { return ranges; }
    bool ignoresFullUpdate() override { return ignores; }

    juce::StringArray calls;
    IndexRanges ranges;
    bool ignores = false;
};

// Adds one IntParameter per index, in the given order, after the parameters a new manager already
// holds. The expected texts below show nine of those, indices 100000 to 100008.
std::unique_ptr<ParameterManager> managerWith (std::initializer_list<int> indices)
{
    auto manager = std::make_unique<ParameterManager>();
    for (auto index : indices)
        manager->addParameter (std::make_unique<IntParameter> (index, "p" + juce::String (index), 0, 1, 0));
    return manager;
}
} // namespace

TEST (BasePluginCore, BaseBehaviourPushesEveryParameterOnceInRegistrationOrder)
{
    const auto manager = managerWith ({ 12, 3, 7 });
    RecordingCore core (manager.get());
    core.pushAllParameters();

    // The expectation is built from the manager's own positions, so the test checks registration
    // order rather than index order. The literal below spells this out with 12 before 3.
    juce::StringArray expected { "begin" };
    for (int position = 0; position < manager->getNumParameters(); ++position)
        expected.add (juce::String (manager->getParameterAt (position)->getIndex()));
    expected.add ("end");

    EXPECT_EQ (core.calls, expected);
    EXPECT_EQ (core.calls.joinIntoString (","),
               "begin,100000,100001,100002,100003,100004,100005,100006,100007,100008,12,3,7,end");
}

TEST (BasePluginCore, AParameterRegisteredDuringTheFullUpdateIsPushedToo)
{
    // The count is read again after every call, so a parameter the core's own handling
    // registers (as a product adding a late parameter would) still reaches it, once.
    const auto manager = managerWith ({ 1 });

    struct RegisteringCore : public RecordingCore
    {
        using RecordingCore::RecordingCore;

        void parameterChanged (Parameter* parameter) override
        {
            RecordingCore::parameterChanged (parameter);
            // Only the push of index 1 adds a parameter, so the late index 2 is registered once
            // and shows up between 1 and end.
            if (parameter->getIndex() == 1)
                getParameterManager()->addParameter (std::make_unique<IntParameter> (2, "late", 0, 1, 0));
        }
    } core (manager.get());

    core.pushAllParameters();
    EXPECT_EQ (core.calls.joinIntoString (","),
               "begin,100000,100001,100002,100003,100004,100005,100006,100007,100008,1,2,end");
}

TEST (BasePluginCore, RangesChooseTheParametersAndTheirOrder)
{
    struct Case
    {
        std::vector<juce::Range<int>> ranges;
        const char* calls;
    };

    // Ranges are half-open and their order decides the push order. {0, 3} gives 0, 1 and 2, while
    // {4, 10} gives only 5, the one registered index inside it. {100008, 100010} finds only
    // 100008, and a range that matches nothing still gives the begin and end bracket.
    const Case cases[] = {
        { { { 0, 3 }, { 10, 12 } }, "begin,0,1,2,10,11,end" },
        { { { 10, 12 }, { 0, 3 } }, "begin,10,11,0,1,2,end" },
        { { { 4, 10 } }, "begin,5,end" },
        { { { 100008, 100010 } }, "begin,100008,end" },
        { { { 20, 30 } }, "begin,end" },
    };

    // Only these six indices, plus the manager's own nine, are there to be picked by the ranges.
    const auto manager = managerWith ({ 0, 1, 2, 5, 10, 11 });

    for (const auto& c : cases)
    {
        // A fresh core per case, so calls and ranges never carry over from one case to the next.
        RecordingCore core (manager.get());
        for (const auto& r : c.ranges)
            core.ranges.add (r);
        core.pushAllParameters();
        EXPECT_EQ (core.calls.joinIntoString (","), c.calls);
    }
}

TEST (BasePluginCore, ACoreThatIgnoresTheFullUpdateStillSeesItsBracket)
{
    const auto manager = managerWith ({ 0, 1 });
    RecordingCore core (manager.get());
    // Even with a range that covers both parameters, a core that ignores the full update gets only
    // the bracket.
    core.ignores = true;
    core.ranges.add ({ 0, 2 });
    core.pushAllParameters();
    EXPECT_EQ (core.calls.joinIntoString (","), "begin,end");

    // A null manager leaves nothing to push, but the bracket is still sent.
    RecordingCore withoutManager (nullptr);
    withoutManager.pushAllParameters();
    EXPECT_EQ (withoutManager.calls.joinIntoString (","), "begin,end");
}

TEST (BasePluginCore, BaseOperationsDoNothing)
{
    const auto manager = managerWith ({});

    struct PlainCore : BasePluginCore
    {
        explicit PlainCore (ParameterManager* m) : BasePluginCore (m) {}
    } core (manager.get());

    // By default the core hands back the manager it was given, chooses no ranges and takes part in
    // full updates.
    EXPECT_EQ (core.getParameterManager(), manager.get());
    EXPECT_TRUE (core.getParameterRanges().isEmpty());
    EXPECT_FALSE (core.ignoresFullUpdate());

    // The text of parameter 100000 is compared before and after the base operations to show that
    // none of them changes a value.
    const auto before = manager->getText (100000);
    core.prepare (true, true);
    core.beginPresetLoad (0);
    core.endPresetLoad (0);
    core.pushAllParameters();
    EXPECT_EQ (manager->getText (100000), before);
}
