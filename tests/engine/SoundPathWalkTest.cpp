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
#include "support/InstrumentRender.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace SoundPathWalk
{
namespace
{
/** One part of the walk: the stages of one kind, the larger ones in parts (a strip's filters and
    compressor, then its routes and levels). */
struct Shard
{
    std::string name;
    std::function<bool (const Stage&, int index, const juce::String& name)> holds;
};

std::vector<Shard> shards()
{
    std::vector<Shard> list;
    for (const auto kind : { Stage::trigger, Stage::bus })
        list.push_back ({ juce::String (kindName (kind)).removeCharacters (" ").toStdString(),
                          [kind] (const Stage& s, int, const juce::String&) { return s.kind == kind; } });
    list.push_back ({ "masterBands", [] (const Stage& s, int index, const juce::String&) { return s.kind == Stage::master && ! s.throughPlugin && index < 129; } });
    list.push_back ({ "masterLimiter", [] (const Stage& s, int index, const juce::String&) { return s.kind == Stage::master && ! s.throughPlugin && index >= 129; } });
    // A scene of its own for nearly every routing parameter, and the plug-in's instances for Mute
    // and Solo: walked in parts of a few each.
    const auto inPart = [] (int index, int from, int to) { return index >= from && index < to; };
    for (const auto& [from, to] : { std::pair<int, int> { 500, 508 }, { 508, 516 }, { 516, firstRoutingEnabled } })
        list.push_back ({ "outputs" + std::to_string (from), [inPart, from = from, to = to] (const Stage& s, int index, const juce::String&) {
                             return s.kind == Stage::routing && inPart (index, from, to);
                         } });
    for (const auto& [from, to] : { std::pair<int, int> { firstRoutingEnabled, 562 }, { 562, 570 }, { 570, 600 } })
        list.push_back ({ "routingSwitches" + std::to_string (from), [inPart, from = from, to = to] (const Stage& s, int index, const juce::String&) {
                             return s.kind == Stage::routing && inPart (index, from, to);
                         } });
    for (const auto* which : { " Mute", " Solo" })
        for (const auto& [from, to] : { std::pair<int, int> { 0, 26 }, { 26, 52 }, { 52, 79 } })
            list.push_back ({ juce::String (which).trim().toLowerCase().toStdString() + std::to_string (from),
                              [inPart, which, from = from, to = to] (const Stage& s, int index, const juce::String& name) {
                                  return s.throughPlugin && name.endsWith (which) && inPart (index, from, to);
                              } });
    list.push_back ({ "processingQuality", [] (const Stage& s, int, const juce::String&) { return s.kind == Stage::master && s.throughPlugin; } });
    for (int fx = 0; fx < BusEffects::numFx; ++fx)
        list.push_back ({ Bus::fxName (fx).removeCharacters (" ").toStdString(),
                          [fx] (const Stage& s, int, const juce::String&) { return s.kind == Stage::effect && s.which == fx; } });
    for (int t = 0; t < numInstruments; ++t)
        list.push_back ({ "voice" + std::to_string (t), [t] (const Stage& s, int, const juce::String&) {
                             return s.kind == Stage::voice && ! s.throughPlugin && s.variant != Stage::choked && s.instrument == t;
                         } });
    list.push_back ({ "chokes", [] (const Stage& s, int, const juce::String&) { return s.variant == Stage::choked; } });
    for (int t = 0; t < numInstruments; ++t)
        for (const bool mixer : { false, true })
            list.push_back ({ "strip" + std::to_string (t) + (mixer ? "Mixer" : "Filters"), [t, mixer] (const Stage& s, int index, const juce::String&) {
                                 return s.kind == Stage::strip && s.instrument == t && (index % 1000 >= 161) == mixer;
                             } });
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

/** A key that tells scenes apart. */
int stageKey (const Stage& s)
{
    return ((((int) s.kind * 100 + s.instrument) * 100 + s.which + 1) * 100 + (int) s.variant) * 2 + (s.throughPlugin ? 1 : 0);
}

/** What a shard found, for its report. */
struct Tally
{
    int walked = 0, heard = 0, failing = 0;
    std::map<std::string, int> failingByMoment;
    /** Per moment: the cases that differed within the tolerance, and by how much at most. */
    std::map<std::string, std::pair<int, double>> withinTolerance;
    /** Named reasons (not heard, (d) left out, kept differences, jumps), by how often each served. */
    std::map<std::string, int> named;
    std::map<MidNote::Outcome, int> midNote;
    double largestGlideShare = 0.0;
    /** (f): the outcomes, and how close a change that glided came to the twin that took it at once. */
    std::map<MidNote::Outcome, int> echoOnItsWay;
    double closestGlide = -1.0;
    /** (e): the late changes that found the stage's gate or sleep still holding, and those that
        found it closed. */
    int heldAtLateChange = 0, closedAtLateChange = 0;
    /** (f), each parameter's outcome. */
    std::ostringstream echoRows;
    /** (d) left out, each parameter with its reason. */
    std::ostringstream leftOutOfD;
    std::ostringstream failures;

    void fail (const juce::String& name, int index, const std::string& moment, const std::string& what)
    {
        ++failingByMoment[moment];
        failures << "  " << name << " (" << index << "), " << moment << ": " << what << "\n";
    }
};

/** Checks what the walk found for one parameter against the named lists; true when it fails. */
bool judge (const Stage& stage, const Scene& scene, const Parameter& parameter, int index, const WalkResult& result, Tally& tally)
{
    const auto name = parameter.getName();
    bool failed = false;
    const auto nameOrFail = [&] (const char* reason, const std::string& moment, const std::string& what) {
        EXPECT_NE (reason, nullptr) << moment << ": " << what << ", and no reason is named for it";
        if (reason != nullptr)
        {
            ++tally.named["(" + moment + ") " + reason];
            return;
        }
        failed = true;
        tally.fail (name, index, moment, what + " without a named reason");
    };

    ++tally.walked;
    tally.heard += result.changesTheNote ? 1 : 0;
    // (i) A walked parameter whose move the scene does not hear is walked blind: named, or heard.
    if (! result.changesTheNote)
        nameOrFail (notHeardReason (name), Moment::heard, "the move does not change the note");
    // (iv) (d) is left out only where a named source makes a note differ a second later.
    if (! result.timeInvariant)
    {
        const auto* source = freeRunningSourceOf (stage, name, scene.timeInvariant);
        nameOrFail (source, Moment::firstAgainstLater, "left out: the note is not the same a second later");
        if (source != nullptr)
            tally.leftOutOfD << "[ (d) left out ] " << name << " (" << index << "): " << source << "\n";
    }

    for (const auto& r : result.cases)
    {
        if (const auto* kept = keptDifference (name, r.name))
        {
            ++tally.named[std::string ("(") + r.name + ") " + kept->reason];
            continue;
        }
        const bool differs = r.difference.first >= 0 && ! (r.difference.largest <= r.tolerance);
        if (r.difference.first >= 0 && ! differs)
        {
            auto& within = tally.withinTolerance[r.name];
            ++within.first;
            within.second = std::max (within.second, r.difference.largest);
        }
        EXPECT_FALSE (differs) << r.name << ": largest difference " << r.difference.largest << " from sample " << r.difference.first;
        if (differs)
        {
            failed = true;
            std::ostringstream what;
            what << r.difference.largest << " from sample " << r.difference.first;
            tally.fail (name, index, r.name, what.str());
        }
    }

    // (iii) A change while sound runs through the stage glides, unless it is named to jump.
    const auto& m = result.midNote;
    ++tally.midNote[m.outcome];
    if (m.outcome == MidNote::glides)
        tally.largestGlideShare = std::max (tally.largestGlideShare, m.share);

    std::ostringstream share;
    share << "went " << m.share << " of the way of a twin that took it at once";
    if (m.outcome == MidNote::jumps)
        nameOrFail (jumpReason (parameter), Moment::changedMidNote, "taken at once (" + share.str() + ")");
    if (m.outcome == MidNote::notHeard)
        nameOrFail (notHeardMidNoteReason (stage, name), Moment::changedMidNote, "not heard within the note");

    // (e) tests the settle of a stage quiet for its memory, not the older one of a stage that slept
    // or whose gate closed: the gate or the sleep still holds at the late change, or a reason says
    // why it cannot.
    if (result.holdAtLateChange == 1)
        ++tally.heldAtLateChange;
    if (result.holdAtLateChange == 0)
    {
        ++tally.closedAtLateChange;
        nameOrFail (closedAtLateChangeReason (stage), Moment::setLateInTheGap, "the stage's gate or sleep had closed at the change");
    }

    // (f) A change with the next note while the stage still holds a short sound's echo is not
    // taken at once, unless it is named to jump.
    const auto& f = result.echoOnItsWay;
    ++tally.echoOnItsWay[f.outcome];
    if (f.outcome != MidNote::notWalked)
        tally.echoRows << "[ (f) ] " << name << " (" << index << "): "
                       << (f.outcome == MidNote::glides ? "glides" : (f.outcome == MidNote::jumps ? "taken at once" : "not heard"))
                       << ", " << f.fromSettled << " from the twin that took it at once\n";
    if (f.outcome == MidNote::glides)
        tally.closestGlide = tally.closestGlide < 0.0 ? f.fromSettled : std::min (tally.closestGlide, f.fromSettled);
    std::ostringstream fromSettled;
    fromSettled << "the same as a twin that took it at once, within " << f.fromSettled << ", from sample " << f.departure;
    // A setting that glides while sound runs through the stage glides here too: only one that (iii)
    // found taken at once, or not heard, may be so here, for the same reason.
    if (f.outcome == MidNote::jumps)
    {
        const auto* reason = m.outcome == MidNote::jumps ? jumpReason (parameter) : nullptr;
        nameOrFail (reason != nullptr ? reason : glideUnheardBeforeTheEcho (name), Moment::setWhileEchoOnItsWay,
                    "taken at once (" + fromSettled.str() + ")");
    }
    if (f.outcome == MidNote::notHeard)
        nameOrFail (m.outcome == MidNote::notHeard ? notHeardMidNoteReason (stage, name) : nullptr, Moment::setWhileEchoOnItsWay,
                    "not heard in the next note or the echo");
    tally.failing += failed ? 1 : 0;
    return failed;
}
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

    // Every placed parameter is walked by exactly one shard.
    if (GetParam() == 0)
    {
        const auto all = shards();
        for (const int index : everyParameter (manager))
        {
            Stage stage;
            std::string reason;
            if (! stageOf (manager, index, stage, reason))
                continue;
            const auto name = manager.getParameter (index)->getName();
            const auto holders = std::count_if (all.begin(), all.end(), [&] (const Shard& s) { return s.holds (stage, index, name); });
            EXPECT_EQ (holders, 1) << name << " (" << index << ") is walked by " << holders << " shards";
        }
    }

    Tally tally;
    std::map<int, Scene> scenes;
    std::map<int, std::unique_ptr<PluginScene>> pluginScenes;
    std::map<std::string, int> leftOutCount;
    bool echoGapTold = false;
    for (const int index : everyParameter (manager))
    {
        Stage stage;
        std::string reason;
        if (! stageOf (manager, index, stage, reason))
        {
            ++leftOutCount[reason];
            continue;
        }
        if (! shard.holds (stage, index, manager.getParameter (index)->getName()))
            continue;

        // Moved well away from where the stage's scene leaves it.
        auto& scene = scenes[stageKey (stage)];
        if (scene.engine == nullptr)
            scene = makeScene (stage);
        auto& pluginScene = pluginScenes[stageKey (stage)];
        if (pluginScene == nullptr)
            pluginScene = makePluginScene (stage, *scene.engine);
        const auto& parameter = scene.engine->parameter (index);
        const float to = movedAway (parameter);
        SCOPED_TRACE (parameter.getName().toStdString() + " (" + std::to_string (index) + ")");

        const auto result = stage.throughPlugin ? walkThroughPlugin (stage, scene, *pluginScene, index, to)
                                                : walkOne (stage, scene, *pluginScene, index, to);
        judge (stage, scene, parameter, index, result, tally);
        if (hasEchoGap (stage) && ! echoGapTold)
        {
            echoGapTold = true;
            const auto& gap = scene.echoGap;
            if (stage.kind == Stage::strip)
            {
                std::cout << "[ walk ] " << shard.name << ", the note's tail quiet in and out from sample " << gap.soundEnd
                          << ", the next note and the change at " << gap.changeAt << ": quiet for " << gap.quietAtChange << " of the "
                          << stripEchoMemory << " samples the strip holds\n";
                EXPECT_GE (gap.changeAt, 0) << "the strip's note is never quiet in and out";
                EXPECT_TRUE (gap.quietAtChange > stripEchoMemory - 192 && gap.quietAtChange < stripEchoMemory) << gap.quietAtChange;
            }
            else
            {
                std::cout << "[ walk ] " << shard.name << ", the claves' echo on its way: sound until sample " << gap.soundEnd << ", echo from "
                          << gap.echoStart << ", the next note and the change at " << gap.changeAt << " (quiet in and out for "
                          << gap.quietAtChange * 1000 / oneSecond << " ms)\n";
                EXPECT_GE (gap.soundEnd, 0) << "the claves are not heard through the stage";
                EXPECT_GE (gap.echoStart, 0) << "the claves' echo never comes out, within two seconds";
            }
            if (scene.gateCloses >= 0)
                std::cout << "[ walk ] " << shard.name << ", the scene's note: its sound ends at sample " << scene.soundEnd
                          << ", the gate closes at " << scene.gateCloses << " ("
                          << (scene.gateCloses - scene.soundEnd) * 1000 / oneSecond << " ms after)\n";
        }
    }

    std::cout << "[ walk ] " << shard.name << ": walked " << tally.walked << ", the move changes the note: " << tally.heard
              << ", failing " << tally.failing << "\n";
    std::cout << "[ walk ] " << shard.name << ", changed while the note sounds: glides " << tally.midNote[MidNote::glides]
              << " (at most " << tally.largestGlideShare << " of the way of a twin that took it at once), taken at once "
              << tally.midNote[MidNote::jumps] << ", not heard within the note " << tally.midNote[MidNote::notHeard]
              << ", not walked " << tally.midNote[MidNote::notWalked] << "\n";
    std::cout << "[ walk ] " << shard.name << ", set with the next note while the echo is on its way: glides "
              << tally.echoOnItsWay[MidNote::glides] << " (at least " << tally.closestGlide << " from a twin that took it at once), taken at once "
              << tally.echoOnItsWay[MidNote::jumps] << ", not heard " << tally.echoOnItsWay[MidNote::notHeard] << ", not walked "
              << tally.echoOnItsWay[MidNote::notWalked] << "\n";
    std::cout << "[ walk ] " << shard.name << ", set late in the gap: the stage's gate or sleep still held at " << tally.heldAtLateChange
              << ", had closed at " << tally.closedAtLateChange << "\n";
    for (const auto& [moment, count] : tally.failingByMoment)
        std::cout << "[ walk ] " << shard.name << ", " << moment << ": failing " << count << "\n";
    for (const auto& [moment, within] : tally.withinTolerance)
        std::cout << "[ walk ] " << shard.name << ", " << moment << ": " << within.first
                  << " differ under the silence threshold, by at most " << within.second << "\n";
    for (const auto& [reason, count] : tally.named)
        std::cout << "[ named ] " << shard.name << ", " << count << ": " << reason << "\n";
    std::cout << tally.echoRows.str();
    std::cout << tally.leftOutOfD.str();
    std::cout << tally.failures.str();
    if (GetParam() == 0)
        for (const auto& [reason, count] : leftOutCount)
            std::cout << "[ left out ] " << count << ": " << reason << "\n";
    std::cout << std::flush;
    EXPECT_GT (tally.walked, 0) << "the shard holds no parameter";
    // Nothing the walk cannot place: a new group needs its stage named here.
    for (const auto& [reason, count] : leftOutCount)
        EXPECT_EQ (reason.find ("belongs to no stage"), std::string::npos) << count << " parameters: " << reason;
}

std::string shardName (const testing::TestParamInfo<int>& info) { return shards()[(size_t) info.param].name; }

INSTANTIATE_TEST_SUITE_P (Stages, SoundPathWalkTest, testing::Range (0, (int) shards().size()), shardName);
} // namespace SoundPathWalk
