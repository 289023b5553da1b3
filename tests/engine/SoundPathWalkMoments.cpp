// The moments at which the walk moves a parameter, each compared, to the sample, with a twin:
// (a) restored after the host's first prepare, (b) set right before the note while other sound
// keeps the engine running, (c) set right after the host prepared again, (d) a fresh instance's
// first note against a later one, and (e) set late in the silence after the stage's own sound,
// while its gate or sleep may still hold.

#include "SoundPathWalk.h"

#include "core/BasePlugin.h"
#include "dsp/blocks/SilenceWatch.h"
#include "engine/BusEffects.h"

namespace SoundPathWalk
{
namespace
{
/** (e): how long the stage hears nothing before the next note. Past everything the stage's
    memory can hold (a filter's few milliseconds, the strip's 5 ms spread and look-ahead) and
    shorter than what holds a stage that heard nothing: the Delay's gate (ten seconds after its
    last sound), and the other gates and the strip's sleep (about 0.6 s after it). */
int quietStretchFor (const Stage& stage)
{
    const bool delay = stage.kind == Stage::effect && stage.which == BusEffects::delayFx;
    return delay ? 3 * oneSecond : 35 * oneSecond / 100;
}
} // namespace

WalkResult walkOne (const Stage& stage, const Scene& scene, int index, float to)
{
    WalkResult result;
    auto& results = result.cases;

    // Had from the start: a fresh instance's first note.
    const auto fresh = rig (stage, index, to);
    const auto expected = playNote (*fresh, stage);
    result.changesTheNote = differenceOf (scene.note, expected, stage).first >= 0;

    // (a) Restored with the project after the host's first prepare, as a scene load restores it.
    {
        const auto restored = rig (stage);
        {
            const CoreLock::Scoped lock (restored->plugin().getCoreLock(), CoreLock::messageSide);
            restored->core().beginPresetLoad (sceneKind);
        }
        restored->setNormalised (index, to);
        {
            const CoreLock::Scoped lock (restored->plugin().getCoreLock(), CoreLock::messageSide);
            restored->core().endPresetLoad (sceneKind);
        }
        results.push_back ({ Moment::restored, differenceOf (playNote (*restored, stage), expected, stage) });
    }

    // (b) Set right before the note while the stage hears nothing and other sound keeps the rest
    // of the engine running.
    {
        const auto changed = rig (stage);
        const auto allAlong = rig (stage, index, to);
        for (auto* engine : { changed.get(), allAlong.get() })
        {
            keepWitnessRunning (*engine, stage);
            strikeWitness (*engine, stage, preRoll);
            engine->render (preRoll);
        }
        changed->setNormalised (index, to);
        const auto heard = playNote (*changed, stage, true);
        const auto had = playNote (*allAlong, stage, true);
        results.push_back ({ Moment::setWhileOtherSoundRuns, differenceOf (heard, had, stage) });
    }

    // (c) Set right after the host prepared again.
    {
        const auto changed = rig (stage);
        const auto allAlong = rig (stage, index, to);
        prepareAgain (*changed);
        prepareAgain (*allAlong);
        changed->setNormalised (index, to);
        results.push_back ({ Moment::setAfterPrepare, differenceOf (playNote (*changed, stage), playNote (*allAlong, stage), stage) });
    }

    // (d) A fresh instance's first note against the same note after a second of silence; left out
    // where the note draws on a source that runs on whether or not anything sounds (the noise,
    // the metallic bank): a note a second later then hears another stretch of it, as it should.
    {
        const auto later = rig (stage, index, to);
        later->render (oneSecond);
        const auto afterASecond = playNote (*later, stage);
        const auto evenLater = rig (stage, index, to);
        evenLater->render (2 * oneSecond);
        result.timeInvariant = differenceOf (afterASecond, playNote (*evenLater, stage), stage).first < 0;
        if (result.timeInvariant)
            results.push_back ({ Moment::firstAgainstLater, differenceOf (expected, afterASecond, stage) });
    }

    // (e) The note went through the stage and its sound is gone; in the silence that follows,
    // the setting changes right before the next note. Against the same history (the same notes,
    // the same renders, the witness keeping the buses and the master running) whose change came
    // at the start of the silence.
    {
        const auto late = rig (stage);
        const auto early = rig (stage);
        for (auto* engine : { late.get(), early.get() })
        {
            keepWitnessRunning (*engine, stage);
            engine->noteAt (0, stage.instrument, 1.0);
            strikeWitness (*engine, stage, scene.soundEnd);
            engine->render (scene.soundEnd);
        }
        early->setNormalised (index, to);
        const int quiet = quietStretchFor (stage);
        for (auto* engine : { late.get(), early.get() })
        {
            strikeWitness (*engine, stage, quiet);
            engine->render (quiet);
        }
        late->setNormalised (index, to);
        const auto heard = playNote (*late, stage, true);
        // The first note's tail, under the silence threshold when the early twin's change comes,
        // rings on in the stage (a voice's resonance, a filter's state, the lines of the Delay and
        // the Reverb) with that twin's new setting: what the twins differ by there counts as
        // silence, as it does for the stage itself.
        results.push_back ({ Moment::setLateInTheGap, differenceOf (heard, playNote (*early, stage, true), stage), SilenceWatch::threshold });
    }
    return result;
}
} // namespace SoundPathWalk
