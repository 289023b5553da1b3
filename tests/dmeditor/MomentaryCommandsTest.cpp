#include "PatternEditorRig.h"

#include "dmeditor/Randomizer.h"

#include <thread>

// The momentary buttons of the product skin set their parameter on while held and off when
// released; the editor acts on "on". An X server hands a quick click's press and release over
// together, and a busy message thread lets both pass before the editor is told: such a click must
// still act, once, and a press told on its own must not act again when its release is told.

namespace
{
constexpr int snareTrack = 2;

/** How a command's on and off reach the parameter before the editor is told. */
enum class SwitchRoute
{
    messageThread, // the skin's button
    hostThread     // the host's automation, delivered by the plug-in's sweeper
};

void setFrom (PatternEditorRig& r, SwitchRoute setter, int index, bool on)
{
    if (setter == SwitchRoute::messageThread)
    {
        r.manager().setBoolValue (index, on);
        return;
    }
    std::thread host ([&r, index, on] { r.manager().setBoolValue (index, on); });
    host.join();
}

/** Delivers what waits, as the message loop and the sweeper's timer would. */
void deliver (PatternEditorRig& r)
{
    r.rig.plugin().getSweeper().sweep();
    r.settle();
}

struct Command
{
    const char* name;
    int index;
    /** Brings the editor to a state the command changes. */
    std::function<void (PatternEditorRig&)> prepare;
    /** A number that the command changes each time it acts (a selection, a count, a step). */
    std::function<int (PatternEditorRig&)> effect;
    /** The number after the command acted once. */
    std::function<int (PatternEditorRig&, int before)> actedOnce;
};

void selectSnareTrackWithSteps (PatternEditorRig& r)
{
    r.pattern().tracks[snareTrack].setStep (0, 1);
    r.pattern().tracks[snareTrack].setStep (5, 1);
    auto& labels = r.grid().tracksLabels;
    if (! r.grid().trackSelection.contains (snareTrack))
        r.click (r.rowCentre (labels, labels.rowTracks[snareTrack]));
}

/** The first step of the bass drum's row that is on; -1 when none is. */
int firstBassDrumStep (PatternEditorRig& r)
{
    for (int s = 0; s < Track::maxSteps; ++s)
        if (r.pattern().tracks[0].getStep (s) != 0)
            return s;
    return -1;
}

const std::vector<Command>& commands()
{
    static const std::vector<Command> table {
        { "Select Pattern 3", 358, [] (PatternEditorRig& r) { r.set (368, 1); r.set (368, 0); r.set (343, 0); },
          [] (PatternEditorRig& r) { return r.manager().getIntValue (343); }, [] (PatternEditorRig&, int) { return 2; } },
        { "Select Bank B", 369, [] (PatternEditorRig& r) { r.set (368, 1); r.set (368, 0); },
          [] (PatternEditorRig& r) { return r.editor->getCurrentBank(); }, [] (PatternEditorRig&, int) { return 1; } },
        { "Select SnareDrum Strip", 408 + snareTrack, [] (PatternEditorRig& r) { r.set (341, 0); },
          [] (PatternEditorRig& r) { return r.manager().getIntValue (341); }, [] (PatternEditorRig&, int) { return snareTrack; } },
        { "Select SnareDrum Drum Map", 425 + snareTrack, [] (PatternEditorRig& r) { r.set (342, 0); },
          [] (PatternEditorRig& r) { return r.manager().getIntValue (342); }, [] (PatternEditorRig&, int) { return snareTrack; } },
        { "Clear Track", 386, selectSnareTrackWithSteps,
          [] (PatternEditorRig& r) { return r.pattern().tracks[snareTrack].isEmpty() ? 1 : 0; }, [] (PatternEditorRig&, int) { return 1; } },
        { "Shift Pattern Right", 390, [] (PatternEditorRig& r) { r.pattern().tracks[0].setStep (0, 1); },
          firstBassDrumStep, [] (PatternEditorRig&, int before) { return before + 1; } },
        { "Pattern Randomize Draw Next", 399, [] (PatternEditorRig&) {},
          [] (PatternEditorRig& r) { return r.grid().randomizer.seedHistory.size(); },
          [] (PatternEditorRig&, int before) { return before + 1; } },
    };
    return table;
}
} // namespace

TEST (MomentaryCommands, OnAndOffBeforeTheEditorIsToldActOnceHoweverTheyArrive)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);

    // How on and off follow each other and the deliveries: a quick click (both before one
    // delivery), a held one (on told, then off told), and two quick clicks before one delivery,
    // which the parameter coalesces into one notification as it does every change.
    struct Timing
    {
        const char* name;
        std::vector<bool> switches; // in order; true: on, false: off
        bool deliveredBetween;      // after each switch, else only after the last
    };
    const Timing timings[] {
        { "on and off together", { true, false }, false },
        { "on told, then off told", { true, false }, true },
        { "two clicks together", { true, false, true, false }, false },
    };

    for (const auto setter : { SwitchRoute::messageThread, SwitchRoute::hostThread })
    {
        for (const auto& timing : timings)
        {
            for (const auto& c : commands())
            {
                SCOPED_TRACE (std::string (c.name) + ", " + timing.name + (setter == SwitchRoute::hostThread ? ", from the host's thread" : ""));
                r.reset();
                c.prepare (r);
                deliver (r);
                const int before = c.effect (r);
                const int expected = c.actedOnce (r, before);
                ASSERT_NE (before, expected) << "the command must change what is checked";

                for (const bool on : timing.switches)
                {
                    setFrom (r, setter, c.index, on);
                    if (timing.deliveredBetween)
                        deliver (r);
                }
                deliver (r);
                EXPECT_EQ (c.effect (r), expected) << "acted on " << (c.effect (r) == before ? "none" : "other than one") << " of the switches on";
                EXPECT_FALSE (r.manager().getBoolValue (c.index));
            }
        }
    }
}
