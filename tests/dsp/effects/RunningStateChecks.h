#pragma once

// Checks shared by the effects whose running parts (oscillator phases and draws, an envelope's
// stage and level) another instance hands over with takeRunningStateFrom: what the hook takes is
// those parts and no more, so two instances whose settings differed for a while are compared on
// what the settings do alone, and a missing settle still shows.

#include "dsp/effects/FxTestHelpers.h"

#include <array>
#include <functional>

namespace FxTest
{
/** The next sound of three instances against one that had the settings all along, after a
    sound and a silence that closed their gates: the largest differences. */
struct AfterASilence
{
    /** Moved after the silence, took that one's running state and settled. */
    double taking = 0.0;
    /** The same without the settle: the hook must not have settled it. */
    double notSettling = 0.0;
    /** Moved and settled, took nothing: the running state is heard. */
    double notTaking = 0.0;
};

template <typename Effect>
AfterASilence takeAfterASilence (const SampleRateConstants& constants, const std::function<void (Effect&)>& configure,
                                 const std::function<void (Effect&)>& move, const Stereo& soundAndSilence, const Stereo& next)
{
    Effect allAlong (constants), taking (constants), notSettling (constants), notTaking (constants);
    const std::array<Effect*, 4> all { &allAlong, &taking, &notSettling, &notTaking };
    for (auto* effect : all)
        configure (*effect);
    move (allAlong);
    allAlong.settleSmoothedValues();

    std::array<Stereo, 4> heard { soundAndSilence, soundAndSilence, soundAndSilence, soundAndSilence };
    for (size_t k = 0; k < all.size(); ++k)
        renderInPlace (*all[k], heard[k]);

    for (auto* effect : { &taking, &notSettling, &notTaking })
        move (*effect);
    taking.takeRunningStateFrom (allAlong);
    notSettling.takeRunningStateFrom (allAlong);
    // Each that stood still settles at its next sound, as the engine has it.
    for (auto* effect : { &allAlong, &taking, &notTaking })
        effect->settleSmoothedValues();

    heard.fill (next);
    for (size_t k = 0; k < all.size(); ++k)
        renderInPlace (*all[k], heard[k]);
    return { maxAbsDifference (heard[1], heard[0]), maxAbsDifference (heard[2], heard[0]), maxAbsDifference (heard[3], heard[0]) };
}

/** Two receivers with one history each take the running state of one of two givers with one
    history, one giver since moved to other settings and settled (its running parts untouched,
    its smoothed and settled values and what its settings give no longer the other's): how far
    the receivers then part, and how far the first is from a third that took nothing. */
struct TakenFromTwins
{
    /** 0 when the hook takes the running parts alone. */
    double betweenReceivers = 0.0;
    /** Above the silence threshold: the running state is heard. */
    double fromUntaken = 0.0;
    /** The same from sample `lateFrom` on. */
    double lateFromUntaken = 0.0;
};

template <typename Effect>
TakenFromTwins takeFromTwins (const SampleRateConstants& constants, const std::function<void (Effect&)>& configureGivers,
                              const std::function<void (Effect&)>& moveOneGiver, const std::function<void (Effect&)>& configureReceivers,
                              const Stereo& giversSound, const Stereo& receiversSound, const Stereo& next, size_t lateFrom)
{
    Effect giver (constants), movedGiver (constants);
    for (auto* effect : { &giver, &movedGiver })
    {
        configureGivers (*effect);
        auto sound = giversSound;
        renderInPlace (*effect, sound);
    }
    moveOneGiver (movedGiver);
    movedGiver.settleSmoothedValues();

    Effect receiver (constants), twin (constants), untaken (constants);
    const std::array<Effect*, 3> receivers { &receiver, &twin, &untaken };
    std::array<Stereo, 3> heard { receiversSound, receiversSound, receiversSound };
    for (size_t k = 0; k < receivers.size(); ++k)
    {
        configureReceivers (*receivers[k]);
        renderInPlace (*receivers[k], heard[k]);
    }
    receiver.takeRunningStateFrom (giver);
    twin.takeRunningStateFrom (movedGiver);

    heard.fill (next);
    for (size_t k = 0; k < receivers.size(); ++k)
        renderInPlace (*receivers[k], heard[k]);
    return { maxAbsDifference (heard[0], heard[1]), maxAbsDifference (heard[0], heard[2]), maxAbsDifference (heard[0], heard[2], lateFrom) };
}

/** A sound of `seconds`, then silence up to `totalSeconds`. */
inline Stereo soundThenSilence (double hz, double rate, double seconds, double totalSeconds)
{
    Stereo s ((size_t) (totalSeconds * rate));
    const auto sound = sineStereo (hz, rate, (int) (seconds * rate));
    std::copy (sound.left.begin(), sound.left.end(), s.left.begin());
    std::copy (sound.right.begin(), sound.right.end(), s.right.begin());
    return s;
}
} // namespace FxTest
