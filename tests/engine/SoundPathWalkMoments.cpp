// The moments at which the walk moves a parameter, each compared, to the sample, with a twin:
// (a) restored from the state after the host's first prepare (through the plug-in, see
// SoundPathWalkPlugin.cpp), (b) set right before the note while other sound keeps the engine
// running, (c) set right after the host prepared again, (d) a fresh instance's first note against
// a later one, (e) set late in the silence after the stage's own sound, while its gate or sleep
// still holds; (f) set with the next note after a short sound whose echo is still on its way
// through the stage (in and out quiet, the line not); and (iii) changed while the note sounds,
// where it must glide.

#include "SoundPathWalk.h"

#include "core/BasePlugin.h"
#include "dsp/blocks/SilenceWatch.h"
#include "engine/BusEffects.h"
#include "dsp/voices/TamborelCowBell.h"
#include "dsp/voices/TamborelCymbal.h"
#include "dsp/voices/TamborelHandClap.h"
#include "dsp/voices/TamborelHiHat.h"

#include <algorithm>
#include <cmath>

namespace SoundPathWalk
{
namespace
{
/** (iii): the samples after the change whose departure from the unchanged note is compared. */
constexpr int glideWindow = 4;
/** (iii): a change whose departure is at most this share of the departure of a twin that took
    the value at once glides. One smoothing step per sample covers under 1 % of the way in the
    window (a delay line's read point moves about 4 samples a sample towards a time 0.8 s away, a
    small turn of the phase of a kick's tail); a change taken at once covers all of it. */
constexpr double glideShare = 0.5;

/** (iii): when the change comes: while the stage's own sound runs, past the Delay's first echo
    and the Reverb's pre-delay, so that what comes out of them is shaped by the setting. */
int changeAtFor (const Stage& stage)
{
    if (stage.kind == Stage::effect && stage.which == BusEffects::delayFx)
        return 150 * oneSecond / 1000;
    if (stage.kind == Stage::effect && stage.which == BusEffects::reverbFx)
        return 300 * oneSecond / 1000;
    // The master's upper bands hear the kick's click, in its first milliseconds.
    return stage.kind == Stage::master ? 16 : 96;
}

/** (iii): the stage takes every target at once, as if it had stood still. */
void settleStage (EngineRender& engine, const Stage& stage)
{
    const CoreLock::Scoped lock (engine.plugin().getCoreLock(), CoreLock::messageSide);
    auto& core = engine.core();
    switch (stage.kind)
    {
        case Stage::strip: core.getInstrumentSlot (stage.instrument)->strip.settleSmoothedValues(); break;
        case Stage::trigger: core.getTrigger (stage.which).strip.settleSmoothedValues(); break;
        case Stage::bus: core.getBus (stage.which).settleSmoothedValues(); break;
        case Stage::effect: core.getEffects().settleSmoothedValues(); break;
        case Stage::master: core.getMasterBus().settleSmoothedValues(); break;
        default: break;
    }
}
/** (f): a pause this long between the short sound and its echo makes a gap. */
constexpr int shortestGap = 960;
/** (f): the next note comes this long before the echo. */
constexpr int changeBeforeEcho = blockSize;

/** The samples where any compared source is above the silence threshold. */
std::vector<bool> loudSamples (const EngineResult& r, const Stage& stage)
{
    const std::vector<int> sources { (int) OutputMixer::masterSource, (int) OutputMixer::bus1Source, (int) OutputMixer::bus2Source,
                                     OutputMixer::firstInstrumentSource + stage.instrument };
    std::vector<bool> loud (r.source (0, 0).size(), false);
    for (const int source : sources)
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& x = r.source (source, channel);
            for (size_t i = 0; i < x.size(); ++i)
                if (! (std::abs (x[i]) <= SilenceWatch::threshold))
                    loud[i] = true;
        }
    return loud;
}
} // namespace

bool hasEchoGap (const Stage& stage)
{
    if (stage.throughPlugin)
        return false;
    return stage.kind == Stage::strip
           || (stage.kind == Stage::effect && (stage.which == BusEffects::delayFx || stage.which == BusEffects::reverbFx));
}

Stage echoStageOf (const Stage& stage)
{
    auto s = stage;
    if (stage.kind == Stage::effect)
        s.instrument = 14; // the claves: a few milliseconds of sound
    s.echoOnItsWay = true;
    return s;
}

namespace
{
/** Samples since the strip's last sample above the threshold, in or out, as its activity level
    falls by its decay every sample from there. */
int stripQuietSamples (EngineRender& engine, int instrument)
{
    const CoreLock::Scoped lock (engine.plugin().getCoreLock(), CoreLock::messageSide);
    const auto& strip = engine.core().getInstrumentSlot (instrument)->strip;
    if (! (strip.activityLevel > 0.0) || ! (strip.activityDecay < 1.0))
        return -1;
    return (int) std::lround (std::log (std::min (1.0, strip.activityLevel)) / std::log (strip.activityDecay));
}

/** A strip's moment: its note's tail went quiet in and out a little less than the strip's memory
    ago; the next note comes there. */
EchoGap measureStripGap (const Stage& s)
{
    EchoGap gap;
    constexpr int step = 64, longStep = 1024;
    const int target = stripEchoMemory - step;
    const auto engine = rig (s);
    strikeNote (*engine, s);
    // A cymbal's note sounds for seconds: long steps while it does.
    for (int at = 0, quiet = 0; at < 12 * oneSecond;)
    {
        const int n = quiet < target - longStep - step ? longStep : step;
        engine->render (n);
        at += n;
        quiet = stripQuietSamples (*engine, s.instrument);
        if (quiet >= target - step && quiet < target)
        {
            gap.soundEnd = at - quiet;
            gap.changeAt = at + target - quiet;
            return gap;
        }
    }
    return gap;
}

/** The moment of the claves through the Delay or the Reverb: the first pause after their sound
    that is long enough to be a gap, and the echo after it. */
EchoGap measureClavesGap (const Stage& s)
{
    EchoGap gap;
    const auto engine = rig (s);
    strikeNote (*engine, s);
    const auto loud = loudSamples (engine->render (2 * oneSecond), s);
    const int n = (int) loud.size();
    int i = 0;
    while (i < n && ! loud[(size_t) i])
        ++i;
    // The end of the sound: the first loud sample followed by a pause long enough to be a gap.
    for (; i < n; ++i)
    {
        if (! loud[(size_t) i])
            continue;
        int next = i + 1;
        while (next < n && ! loud[(size_t) next])
            ++next;
        if (next >= n || next - i > shortestGap)
            gap.soundEnd = i;
        if (next >= n)
            return gap; // no echo comes out
        if (next - i > shortestGap)
        {
            gap.echoStart = next;
            gap.changeAt = next - changeBeforeEcho;
            return gap;
        }
    }
    return gap;
}
} // namespace

EchoGap measureEchoGap (const Stage& stage)
{
    EchoGap gap;
    if (! hasEchoGap (stage))
        return gap;
    const auto s = echoStageOf (stage);
    if (stage.kind == Stage::strip)
        gap = measureStripGap (s);
    else
        gap = measureClavesGap (s);
    if (gap.changeAt >= 0)
    {
        const auto unchanged = rig (s);
        strikeNote (*unchanged, s);
        unchanged->render (gap.changeAt);
        gap.quietAtChange = stage.kind == Stage::strip ? stripQuietSamples (*unchanged, s.instrument) : gap.changeAt - gap.soundEnd - 1;
        gap.unchanged = playNote (*unchanged, s);
    }
    return gap;
}

MidNote changeWhileEchoOnItsWay (const Stage& stage, const EchoGap& gap, int index)
{
    MidNote m;
    if (gap.changeAt < 0)
        return m;
    const auto s = echoStageOf (stage);
    const auto changed = rig (s), jumped = rig (s);
    for (auto* engine : { changed.get(), jumped.get() })
    {
        strikeNote (*engine, s);
        engine->render (gap.changeAt);
    }
    // Away from where the echo's scene has it: a shorter echo or pre-delay, whose stage holds the
    // longer one it still reads.
    const float away = movedAway (changed->parameter (index));
    changed->setNormalised (index, away);
    jumped->setNormalised (index, away);
    settleStage (*jumped, s);
    const auto c = playNote (*changed, s), j = playNote (*jumped, s);

    // The stage still holds the echo: the change glides, as it does while sound runs through. One
    // that stood still would be the twin that took the value at once, to the sample.
    const auto heard = differenceOf (j, gap.unchanged, s);
    if (heard.first < 0)
    {
        m.outcome = MidNote::notHeard;
        return m;
    }
    const auto fromSettled = differenceOf (c, j, s);
    m.departure = heard.first;
    m.fromSettled = fromSettled.largest;
    m.outcome = fromSettled.largest > SilenceWatch::threshold ? MidNote::glides : MidNote::jumps;
    return m;
}

void holdFreeRunningEqual (EngineRender& late, EngineRender& early, const Stage& stage)
{
    if (stage.kind == Stage::voice)
    {
        const CoreLock::Scoped lateLock (late.plugin().getCoreLock(), CoreLock::messageSide);
        const CoreLock::Scoped earlyLock (early.plugin().getCoreLock(), CoreLock::messageSide);
        auto* to = late.core().getInstrumentSlot (stage.instrument);
        const auto* from = early.core().getInstrumentSlot (stage.instrument);
        // The cow bell's oscillators run on at the tune while it sounds.
        if (auto* cowBell = dynamic_cast<TamborelCowBell*> (to))
            cowBell->takeRunningStateFrom (dynamic_cast<const TamborelCowBell&> (*from));
        // The hand clap's band-passes and tail go on filtering the shared noise, which runs on,
        // at the tone in force: what they hold at the change is that noise's, the last note's
        // bursts long faded in them.
        if (auto* handClap = dynamic_cast<TamborelHandClap*> (to))
            handClap->takeRunningStateFrom (dynamic_cast<const TamborelHandClap&> (*from));
        // A metallic voice's band-pass, and all that follows it, goes on hearing the bank, which
        // runs on, at the setting in force.
        if (auto* hat = dynamic_cast<TamborelHiHat*> (to))
            hat->takeRunningStateFrom (dynamic_cast<const TamborelHiHat&> (*from));
        if (auto* cymbal = dynamic_cast<TamborelCymbal*> (to))
            cymbal->takeRunningStateFrom (dynamic_cast<const TamborelCymbal&> (*from));
        return;
    }
    if (stage.kind != Stage::effect)
        return;
    const CoreLock::Scoped lateLock (late.plugin().getCoreLock(), CoreLock::messageSide);
    const CoreLock::Scoped earlyLock (early.plugin().getCoreLock(), CoreLock::messageSide);
    auto& to = late.core().getEffects();
    auto& from = early.core().getEffects();
    // The Bit Crusher's reduced-rate instants and their jitter draws run on at its rate and jitter.
    if (stage.which == BusEffects::bitCrusherFx)
        to.bitCrusher.takeRunningStateFrom (from.bitCrusher);
    // The Chorus's and the Filter's oscillators run on at their rates while the gate holds; the
    // Filter's envelope the last note started advances only while it modulates: the early twin,
    // switched to it at the start of the silence, ran it on from there.
    if (stage.which == BusEffects::chorusFx)
        to.chorus.takeRunningStateFrom (from.chorus);
    if (stage.which == BusEffects::filterFx)
        to.filter.takeRunningStateFrom (from.filter);
}

int gateOrSleepHolds (EngineRender& engine, const Stage& stage)
{
    const CoreLock::Scoped lock (engine.plugin().getCoreLock(), CoreLock::messageSide);
    auto& core = engine.core();
    auto& fx = core.getEffects();
    switch (stage.kind)
    {
        case Stage::strip: return core.getInstrumentSlot (stage.instrument)->strip.active ? 1 : 0;
        case Stage::trigger: return core.getTrigger (stage.which).strip.active ? 1 : 0;
        case Stage::effect:
            switch (stage.which)
            {
                case BusEffects::eq1Fx: return fx.eq1.isGateOpen() ? 1 : 0;
                case BusEffects::eq2Fx: return fx.eq2.isGateOpen() ? 1 : 0;
                case BusEffects::delayFx: return fx.delay.isRinging() ? 1 : 0;
                case BusEffects::reverbFx: return fx.reverb.isRinging() ? 1 : 0;
                case BusEffects::chorusFx: return fx.chorus.isGateOpen() ? 1 : 0;
                case BusEffects::bitCrusherFx: return fx.bitCrusher.isGateOpen() ? 1 : 0;
                case BusEffects::filterFx: return fx.filter.isGateOpen() ? 1 : 0;
                default: return -1;
            }
        default: return -1;
    }
}

int reachFor (const Stage& stage)
{
    // The Delay reads up to a second back, the Reverb its pre-delay (up to a second) and its lines:
    // at another setting they would bring back what the note left there.
    if (stage.kind == Stage::effect && stage.which == BusEffects::delayFx)
        return 11 * oneSecond / 10;
    if (stage.kind == Stage::effect && stage.which == BusEffects::reverbFx)
        return 3 * oneSecond / 2;
    return 0;
}

int quietStretchFor (const Stage& stage, const Scene& scene)
{
    // Past everything the stage's memory can hold at the new setting (a filter's few
    // milliseconds, the strip's 5 ms spread and look-ahead, the Delay's second, the Reverb's
    // pre-delay and lines) and shorter than what holds a stage that heard nothing: the Delay's gate
    // (ten seconds after its last sound), the other gates and the strip's sleep (about 0.6 s after
    // it). The Reverb: see silentFromFor.
    if (stage.kind == Stage::effect && stage.which == BusEffects::delayFx)
        return 3 * oneSecond;
    if (stage.kind == Stage::effect && stage.which == BusEffects::reverbFx && scene.gateCloses >= 0)
        return 2 * blockSize;
    return 35 * oneSecond / 100;
}

int silentFromFor (const Stage& stage, const Scene& scene)
{
    // The Reverb's scene (no pre-delay, the smallest rooms) has a memory of under half a second,
    // and its gate closes at the level's fall, about 0.63 s after its last sound: the early twin
    // changes four blocks before the gate closes, where that memory has passed, and the late twin
    // two blocks later, its gate still holding. A setting that lengthens the memory (the pre-delay,
    // the rooms) is then taken at once by the next note in both, whatever it reads back.
    if (stage.kind == Stage::effect && stage.which == BusEffects::reverbFx && scene.gateCloses >= 0)
        return scene.gateCloses - 4 * blockSize;
    return scene.soundEnd + reachFor (stage);
}

double residueFor (const Stage& stage)
{
    // What a strip holds under the silence threshold at its input leaves it through its gains (its
    // level reaches +24 dB): about -70 dBFS.
    const bool strip = stage.kind == Stage::strip || stage.kind == Stage::trigger;
    return strip ? SilenceWatch::threshold * 20.0 : SilenceWatch::threshold;
}

MidNote changeMidNote (const Stage& stage, int index, float to)
{
    MidNote m;
    if (stage.kind == Stage::voice || stage.kind == Stage::routing || stage.throughPlugin)
        return m;

    const int at = changeAtFor (stage);
    // Long enough for what the change does to come back through the Delay's feedback.
    const int rest = noteLengthFor (stage);
    const auto unchanged = rig (stage), changed = rig (stage), jumped = rig (stage);
    for (auto* engine : { unchanged.get(), changed.get(), jumped.get() })
    {
        strikeNote (*engine, stage);
        engine->render (at);
    }
    changed->setNormalised (index, to);
    jumped->setNormalised (index, to);
    settleStage (*jumped, stage);
    const auto u = unchanged->render (rest), c = changed->render (rest), j = jumped->render (rest);

    // Where the twin that took the value at once first leaves the unchanged note by more than
    // -80 dB of its peak (a compressor's threshold, heard through its envelope, departs in a
    // trickle first).
    const std::vector<int> sources { (int) OutputMixer::masterSource, (int) OutputMixer::bus1Source, (int) OutputMixer::bus2Source,
                                     OutputMixer::firstInstrumentSource + stage.instrument };
    double peak = 0.0;
    for (const int source : sources)
        for (int channel = 0; channel < 2; ++channel)
            for (const double x : u.source (source, channel))
                peak = std::max (peak, std::abs (x));
    const double audible = 1.0e-4 * peak;
    int departure = -1;
    for (const int source : sources)
        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& a = u.source (source, channel);
            const auto& b = j.source (source, channel);
            for (int i = 0; i < rest && (departure < 0 || i < departure); ++i)
                if (! (std::abs (a[(size_t) i] - b[(size_t) i]) <= audible))
                    departure = i;
        }
    if (departure < 0)
    {
        m.outcome = MidNote::notHeard;
        return m;
    }
    // Over the first sample, the first two and the first four: a change taken at once goes all
    // the way in each; a glide, heard through a compressor's envelope or a noise that crosses its
    // threshold, may go further in one than in another.
    m.share = 1.0;
    for (int window = 1; window <= glideWindow; window *= 2)
    {
        double changedWent = 0.0, jumpedWent = 0.0;
        for (const int source : sources)
            for (int channel = 0; channel < 2; ++channel)
                for (int i = departure; i < std::min (rest, departure + window); ++i)
                {
                    const double plain = u.source (source, channel)[(size_t) i];
                    changedWent += std::abs (c.source (source, channel)[(size_t) i] - plain);
                    jumpedWent += std::abs (j.source (source, channel)[(size_t) i] - plain);
                }
        if (jumpedWent > 0.0)
            m.share = std::min (m.share, changedWent / jumpedWent);
    }
    m.departure = departure;
    m.outcome = std::isfinite (m.share) && m.share <= glideShare ? MidNote::glides : MidNote::jumps;
    return m;
}

WalkResult walkOne (const Stage& stage, const Scene& scene, PluginScene& pluginScene, int index, float to)
{
    WalkResult result;
    auto& results = result.cases;

    // Had from the start: a fresh instance's first note.
    const auto fresh = rig (stage, index, to);
    const auto expected = playNote (*fresh, stage);
    result.changesTheNote = differenceOf (scene.note, expected, stage).first >= 0;

    // (a) Restored from the project's state after the host's first prepare.
    for (auto& restored : restoredThroughPlugin (stage, pluginScene, index, to))
        results.push_back (restored);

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
    // where the note draws on a source that runs on whether or not anything sounds (named in
    // freeRunningSourceOf): a note a second later then hears another stretch of it, as it should.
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

    // (e) The note went through the stage and its sound is gone, as far back as the stage can
    // reach at any setting; in the silence that follows, the setting changes right before the
    // next note. Against the same history (the same notes, the same renders, the witness keeping
    // the buses and the master running) whose change came at the start of the silence.
    {
        const auto late = rig (stage);
        const auto early = rig (stage);
        const int silentFrom = silentFromFor (stage, scene);
        for (auto* engine : { late.get(), early.get() })
        {
            keepWitnessRunning (*engine, stage);
            strikeNote (*engine, stage);
            strikeWitness (*engine, stage, silentFrom);
            engine->render (silentFrom);
        }
        early->setNormalised (index, to);
        const int quiet = quietStretchFor (stage, scene);
        for (auto* engine : { late.get(), early.get() })
        {
            strikeWitness (*engine, stage, quiet);
            engine->render (quiet);
        }
        // What runs on by itself ran on with the early twin's setting through the silence: the late
        // twin takes it, so that the next note tells the settle alone.
        holdFreeRunningEqual (*late, *early, stage);
        result.holdAtLateChange = gateOrSleepHolds (*late, stage);
        late->setNormalised (index, to);
        const auto heard = playNote (*late, stage, true);
        // The first note's tail, under the silence threshold when the early twin's change comes,
        // rings on in the stage (a voice's resonance, a filter's state, the lines of the Delay and
        // the Reverb) with that twin's new setting: what the twins differ by there counts as
        // silence, as it does for the stage itself.
        const auto earlyNote = playNote (*early, stage, true);
        results.push_back ({ Moment::setLateInTheGap, differenceOf (heard, earlyNote, stage), residueFor (stage) });
    }

    // (f) Set with the next note while a short sound's echo is still on its way through the stage.
    result.echoOnItsWay = changeWhileEchoOnItsWay (stage, scene.echoGap, index);

    // (iii) Changed while the note sounds through the stage.
    result.midNote = changeMidNote (stage, index, to);
    return result;
}
} // namespace SoundPathWalk
