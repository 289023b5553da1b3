#include "PatternEditorRig.h"

#include "skin/ParameterController.h"

#include <thread>

// The editor's pattern-bank reaction copies the selected pattern's fields into the pattern
// parameters after every change of that pattern. A field value set after the pattern last changed,
// whose notification has not reached the pattern editor yet, must survive that copy: the
// interleavings of sets, notifications and the sweep are driven here by hand, in the order a
// loaded message thread or an automating host can produce them.

namespace
{
struct Field
{
    int index;
    std::atomic<int> Pattern::*field;
    int first, second;
};

// Values apart from a fresh pattern's and from each other.
const Field fields[] {
    { 373, &Pattern::rate, 0, 4 },
    { 374, &Pattern::modifier, 1, 2 },
    { 375, &Pattern::shuffle, 30, 70 },
    { 376, &Pattern::length, 24, 40 },
    { 377, &Pattern::normalVelocity, 50, 80 },
    { 378, &Pattern::accentedVelocity, 110, 120 },
    { 379, &Pattern::globalAccentBoost, 10, 60 },
    { 380, &Pattern::graceDelay, 40, 75 },
    { 381, &Pattern::graceVolume, 20, 90 },
    { 382, &Pattern::startVolume, 60, 30 },
    { 383, &Pattern::endVolume, 45, 15 },
};

enum class Setter
{
    messageThread, // a knob or display the user drags
    hostThread     // the host's automation
};

/** Sets the parameter as the setter would: on the message thread, or from another thread that has
    finished when this returns. */
void setFrom (PatternEditorRig& r, Setter setter, int index, int value)
{
    auto* parameter = r.manager().getParameter (index);
    ASSERT_NE (parameter, nullptr);
    if (setter == Setter::messageThread)
    {
        parameter->setIntValue (value, true);
        return;
    }
    std::thread host ([parameter, value] { parameter->setIntValue (value, true); });
    host.join();
}

/** Delivers the parameter's notification of a value just set, without sweeping the pattern-bank
    reaction: a posted message for a set on the message thread; for a set on another thread the
    sweep that carries it (which leaves the pattern change it causes to the next sweep). */
void deliverTheSet (PatternEditorRig& r, Setter setter)
{
    if (setter == Setter::messageThread)
        TestSupport::pumpMessages();
    else
        r.rig.plugin().getSweeper().sweep();
}

/** Records the selected pattern's field each time the editor's pattern-bank reaction begins. */
struct ReactionWatch
{
    explicit ReactionWatch (PatternEditorRig& r) : rig (r)
    {
        auto& plugin = rig.rig.plugin();
        plugin.onPatternBankChanged = [this, previous = plugin.onPatternBankChanged] (PatternBank& bank, int index) {
            if (field != nullptr && index == rig.manager().getIntValue (343))
                seen.push_back ((bank.getPattern (index).*field).load());
            if (previous)
                previous (bank, index);
        };
    }

    PatternEditorRig& rig;
    std::atomic<int> Pattern::*field = nullptr;
    std::vector<int> seen;
};
} // namespace

TEST (PatternBankReaction, AFieldSetBeforeItsNotificationArrivesSurvivesTheReactionToTheEarlierChange)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    // The sweep runs only where the test calls it.
    r.rig.plugin().getSweeper().stop();
    ReactionWatch watch (r);

    for (const auto setter : { Setter::messageThread, Setter::hostThread })
    {
        for (const auto& f : fields)
        {
            SCOPED_TRACE (juce::String (setter == Setter::messageThread ? "message thread, " : "host thread, ") + juce::String (f.index));
            r.reset();
            auto& pattern = r.pattern();
            watch.field = f.field;
            watch.seen.clear();

            // The first value reaches the pattern, which is marked: the reaction is due.
            setFrom (r, setter, f.index, f.first);
            deliverTheSet (r, setter);
            ASSERT_EQ ((pattern.*f.field).load(), f.first);
            ASSERT_NE (r.followedChanges, r.patternChanges) << "the pattern's change waits for the sweep";

            // The second value is set; the sweep comes before its notification.
            setFrom (r, setter, f.index, f.second);
            r.rig.plugin().getSweeper().sweep();
            ASSERT_FALSE (watch.seen.empty()) << "the reaction ran";
            EXPECT_EQ (watch.seen.front(), f.first) << "it began before the second value reached the pattern";

            r.settle();
            EXPECT_EQ (r.manager().getIntValue (f.index), f.second) << "the parameter keeps the newer value";
            EXPECT_EQ ((pattern.*f.field).load(), f.second) << "and the pattern follows it";
        }
    }
    watch.field = nullptr;
}

TEST (PatternBankReaction, ADragOnTheShuffleDisplayKeepsItsLastValueWhenTheSweepComesBetweenItsMoves)
{
    PatternEditorRig r;
    ASSERT_TRUE (r.ready);
    r.rig.plugin().getSweeper().stop();

    juce::Component* display = nullptr;
    std::function<void (juce::Component&)> find = [&] (juce::Component& parent) {
        for (auto* child : parent.getChildren())
        {
            if (auto* controller = dynamic_cast<ParameterController*> (child);
                controller != nullptr && controller->getFirstParameter() != nullptr && controller->getFirstParameter()->getIndex() == 375
                && child->isShowing())
                display = child;
            find (*child);
        }
    };
    find (*r.editor);
    ASSERT_NE (display, nullptr) << "the product skin shows Pattern Shuffle";

    auto& pattern = r.pattern();
    const auto start = r.editor->getLocalPoint (display, display->getLocalBounds().getCentre());
    r.press (start);

    // Up by 50 px: a first value, delivered to the pattern, whose change then waits for the sweep.
    r.dragTo (start - juce::Point<int> (0, 50));
    TestSupport::pumpMessages();
    const int first = r.manager().getIntValue (375);
    ASSERT_GT (first, 0) << "the drag moved the value";
    ASSERT_EQ (pattern.shuffle.load(), first);

    // Further up: the last value of the drag, its notification still queued when the sweep runs.
    r.dragTo (start - juce::Point<int> (0, 100));
    const int last = r.manager().getIntValue (375);
    ASSERT_GT (last, first);
    r.rig.plugin().getSweeper().sweep();
    r.release (start - juce::Point<int> (0, 100));
    r.settle();

    EXPECT_EQ (r.manager().getIntValue (375), last) << "the drag's last value stays";
    EXPECT_EQ (pattern.shuffle.load(), last) << "and is the pattern's";
}
