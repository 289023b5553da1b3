// Every parameter of the sound path, taken from the parameter manager, moved well away from where
// it stands while its stage hears nothing: the next note through that stage is, to the sample, the
// note of an instance that had the setting from the start. Nobody hears a glide through silence, so
// a stage that stood still (a sleeping strip, a gated effect, an effect switched off, the buses,
// a voice between notes) takes its targets when sound reaches it again; a first hit unlike every
// later one is the fault this walk looks for. A stage stands still as soon as its own sound is
// gone, whether or not its gate or its sleep still holds.
//
// The walk reads the parameters from the manager, so a setting added later is walked without
// editing this file; what it leaves out is named (SoundPathWalkScenes.cpp) with the reason.

#include "SoundPathWalk.h"

#include "engine/Bus.h"
#include "engine/DrumMachineParameterManager.h"
#include "parameters/Parameter.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace SoundPathWalk
{
namespace
{
/** One part of the walk: the stages of one kind (voices and strips: one instrument's). */
struct Shard
{
    std::string name;
    std::function<bool (const Stage&)> holds;
};

std::vector<Shard> shards()
{
    std::vector<Shard> list;
    for (const auto kind : { Stage::trigger, Stage::bus, Stage::master, Stage::routing })
        list.push_back ({ juce::String (kindName (kind)).removeCharacters (" ").toStdString(), [kind] (const Stage& s) { return s.kind == kind; } });
    for (int fx = 0; fx < BusEffects::numFx; ++fx)
        list.push_back ({ Bus::fxName (fx).removeCharacters (" ").toStdString(),
                          [fx] (const Stage& s) { return s.kind == Stage::effect && s.which == fx; } });
    for (int t = 0; t < numInstruments; ++t)
        list.push_back ({ "voice" + std::to_string (t), [t] (const Stage& s) { return s.kind == Stage::voice && s.instrument == t; } });
    for (int t = 0; t < numInstruments; ++t)
        list.push_back ({ "strip" + std::to_string (t), [t] (const Stage& s) { return s.kind == Stage::strip && s.instrument == t; } });
    return list;
}

/** Every parameter index the manager holds, in index order. */
std::vector<int> everyParameter (const ParameterManager& manager)
{
    std::vector<int> indices;
    for (int i = 0; i < manager.getNumParameters(); ++i)
        if (const auto* p = manager.getParameterAt (i))
            indices.push_back (p->getIndex());
    std::sort (indices.begin(), indices.end());
    return indices;
}

/** A key that tells stages apart. */
int stageKey (const Stage& s) { return ((int) s.kind * 100 + s.instrument) * 100 + s.which + 1; }
} // namespace

class SoundPathWalkTest : public testing::TestWithParam<int>
{
public:
    static void SetUpTestSuite()
    {
        // Every instance's long delay lines would otherwise come fresh from the system and go back
        // to it (page faults each time): kept in the heap, an instance costs a seventh.
        mallopt (M_MMAP_THRESHOLD, 1 << 30);
        mallopt (M_TRIM_THRESHOLD, 1 << 30);
    }
};

TEST_P (SoundPathWalkTest, EverySettingMovedWhileItsStageHearsNothingSoundsFromTheNextNotesFirstSample)
{
    const auto shard = shards()[(size_t) GetParam()];
    const auto probe = rig ({});
    auto& manager = probe->manager();

    int walked = 0, heard = 0, failing = 0, notTimeInvariant = 0;
    std::map<std::string, int> failingByMoment;
    /** Per moment: the cases that differed within the tolerance, and by how much at most. */
    std::map<std::string, std::pair<int, double>> withinTolerance;
    std::map<int, Scene> scenes;
    std::map<std::string, int> leftOutCount;
    std::ostringstream failures;
    for (const int index : everyParameter (manager))
    {
        Stage stage;
        std::string reason;
        if (! stageOf (manager, index, stage, reason))
        {
            ++leftOutCount[reason];
            continue;
        }
        if (! shard.holds (stage))
            continue;

        // Moved well away from where the stage's scene leaves it.
        auto& scene = scenes[stageKey (stage)];
        if (scene.engine == nullptr)
            scene = makeScene (stage);
        const float to = movedAway (scene.engine->parameter (index));
        const juce::String name = scene.engine->parameter (index).getName();
        SCOPED_TRACE (name.toStdString() + " (" + std::to_string (index) + ")");

        const auto result = walkOne (stage, scene, index, to);
        ++walked;
        heard += result.changesTheNote ? 1 : 0;
        notTimeInvariant += result.timeInvariant ? 0 : 1;
        bool failed = false;
        for (const auto& r : result.cases)
        {
            if (const auto* kept = keptDifference (name, r.name))
            {
                ++leftOutCount[std::string ("(") + r.name + ") " + kept->reason];
                continue;
            }
            const bool differs = r.difference.first >= 0 && ! (r.difference.largest <= r.tolerance);
            if (r.difference.first >= 0 && ! differs)
            {
                auto& within = withinTolerance[r.name];
                ++within.first;
                within.second = std::max (within.second, r.difference.largest);
            }
            EXPECT_FALSE (differs) << r.name << ": largest difference " << r.difference.largest << " from sample " << r.difference.first;
            if (differs)
            {
                failed = true;
                ++failingByMoment[r.name];
                failures << "  " << name << " (" << index << "), " << r.name << ": " << r.difference.largest << " from sample "
                         << r.difference.first << "\n";
            }
        }
        failing += failed ? 1 : 0;
    }

    std::cout << "[ walk ] " << shard.name << ": walked " << walked << " (the move changes the note: " << heard << "; (d) left out, "
              << "the note draws on a source that runs on: " << notTimeInvariant << "), failing " << failing << "\n";
    for (const auto& [moment, count] : failingByMoment)
        std::cout << "[ walk ] " << shard.name << ", " << moment << ": failing " << count << "\n";
    for (const auto& [moment, within] : withinTolerance)
        std::cout << "[ walk ] " << shard.name << ", " << moment << ": " << within.first
                  << " differ under the silence threshold, by at most " << within.second << "\n";
    std::cout << failures.str();
    if (GetParam() == 0)
        for (const auto& [reason, count] : leftOutCount)
            std::cout << "[ left out ] " << count << ": " << reason << "\n";
    std::cout << std::flush;
    EXPECT_GT (walked, 0) << "the shard holds no parameter";
    // Nothing the walk cannot place: a new group needs its stage named here.
    for (const auto& [reason, count] : leftOutCount)
        EXPECT_EQ (reason.find ("belongs to no stage"), std::string::npos) << count << " parameters: " << reason;
}

std::string shardName (const testing::TestParamInfo<int>& info) { return shards()[(size_t) info.param].name; }

INSTANTIATE_TEST_SUITE_P (Stages, SoundPathWalkTest, testing::Range (0, (int) shards().size()), shardName);
} // namespace SoundPathWalk
