/*
 * Drives a drum pattern sample by sample: processSample advances a main clock and a set of
 * sub-step clocks, turns their step starts and step ends into note-on and note-off bytes in a
 * small output buffer, and switches to a queued pattern either at once when stopped or where the
 * last step ends. The block-start setters, syncToHost and handleMidiInput change the transport,
 * mode and pattern between samples. State changes are recorded as bits in one atomic mask. After
 * attachTo, each post raises the sequencer on its FlagSweeper, and sweep later turns the gathered
 * bits into the callbacks.
 */
#include "engine/Sequencer.h"

#include "engine/DrumMap.h"

#include <cmath>

namespace
{
// The % operator keeps the sign of the step, so -1 with length 16 gives -1 and is moved to 15. The
// length must be positive, which lengthOf guarantees.
int wrapIndex (const int step, const int length) noexcept
{
    const int i = step % length;
    return i < 0 ? i + length : i;
}

// A stored length of 0 becomes 1 and one above Track::maxSteps becomes the maximum, so wrapIndex
// never divides by zero and no position lies past a track.
int lengthOf (const Pattern& pattern) noexcept
{
    return juce::jlimit (1, Track::maxSteps, pattern.length.load (std::memory_order_relaxed));
}

bool isValidPatternIndex (const int index) noexcept
{
    return index >= 0 && index < PatternBank::numPatterns;
}
} // namespace

Sequencer::Sequencer (DrumMap& map)
    : drumMap (map)
{
    mainClock.setMarkFraction (1.0);
}

Sequencer::~Sequencer()
{
    if (notifier != nullptr)
        notifier->remove (notifierNumber);
}

// Only one attachment is expected. Notifications posted before it stay in the mask and are raised
// here, so none of them is lost.
void Sequencer::attachTo (FlagSweeper& notifierToUse)
{
    jassert (notifier == nullptr);
    notifierNumber = notifierToUse.add (*this);
    notifier = &notifierToUse;
    forEachClock ([&notifierToUse] (Clock& clock) { clock.attachTo (notifierToUse); });
    if (pendingNotifications.load() != 0)
        notifier->raise (notifierNumber);
}

void Sequencer::post (const Notification notification) noexcept
{
    // OR-ing the bits merges several posts of one kind made before the next sweep into a single
    // callback. Before attachTo the bits only accumulate.
    pendingNotifications.fetch_or (notification, std::memory_order_release);
    if (notifier != nullptr)
        notifier->raise (notifierNumber);
}

void Sequencer::sweep()
{
    // Taking and clearing the mask in one step keeps a post that arrives during the callbacks for
    // the next sweep. The callbacks run in a fixed order: started, stopped, pattern changed, step.
    const int pending = pendingNotifications.exchange (0, std::memory_order_acq_rel);
    if ((pending & startedFlag) != 0 && onStarted)
        onStarted();
    if ((pending & stoppedFlag) != 0 && onStopped)
        onStopped();
    if ((pending & patternChangedFlag) != 0 && onPatternChanged)
        onPatternChanged();
    if ((pending & stepFlag) != 0 && onStep)
        onStep();
}

// --- Per sample ------------------------------------------------------------------------------------

bool Sequencer::processSample() noexcept
{
    // The output count restarts every sample, and the return value tells the caller whether
    // midiOut holds anything for this sample.
    numMidiOut = 0;

    // A plain load first: the exchange (a locked instruction) only when a request is there.
    if (enabled && mode == liveMode && startStopRequest.load (std::memory_order_relaxed)
        && startStopRequest.exchange (false, std::memory_order_acq_rel))
    {
        // A start/stop request toggles the transport only while the host is not playing, because
        // otherwise syncToHost decides it.
        if (! hostPlaying)
        {
            if (mainClock.isRunning())
                stop();
            else
                startAt (0.0);
        }
    }

    // While the clock is stopped, a queued pattern takes over at once. While it runs, the switch
    // waits for the step start that follows the last step.
    const int queued = queuedPattern.load (std::memory_order_relaxed);
    if (! mainClock.isRunning() && queued != currentPattern.load (std::memory_order_relaxed) && isValidPatternIndex (queued))
        switchToPattern (queued);

    // Run every sample so that edits to shuffle, rate, modifier or grace delay take effect; it
    // returns early when nothing changed.
    applyPatternTiming();

    // When hold is set, the sub-step clocks do not advance in this sample.
    bool stepEnded = false;
    bool hold = false;
    if (mainClock.advance())
    {
        for (int n = 0; n < mainClock.getNumEvents(); ++n)
        {
            const auto& event = mainClock.getEvent (n);
            if (event.kind == Clock::StepStart)
            {
                // The clock's step count is wrapped into the pattern's length, so step 17 of a
                // 16-step pattern plays as step 1.
                position.store (wrapIndex (event.step, lengthOf (playingPattern())), std::memory_order_relaxed);
                // Set at the end of the last step. At the following step start a queued pattern
                // takes over, and without host link it starts from step 0 with the sub-step clocks
                // held for this sample.
                if (lastStepReached)
                {
                    lastStepReached = false;
                    const int next = queuedPattern.load (std::memory_order_relaxed);
                    if (next != currentPattern.load (std::memory_order_relaxed) && isValidPatternIndex (next))
                    {
                        switchToPattern (next);
                        if (! hostLink)
                        {
                            position.store (0, std::memory_order_relaxed);
                            hold = true;
                        }
                    }
                }
            }
            else
            {
                // This branch handles a step end. Every step end releases the sounding notes, and
                // the end of the last step also arms the pattern switch, holds the sub-step clocks
                // and owes them an advance.
                if (position.load (std::memory_order_relaxed) == lengthOf (playingPattern()) - 1)
                {
                    lastStepReached = true;
                    hold = true;
                    subStepAdvanceOwed = true;
                }
                for (int track = 0; track < numTracks; ++track)
                    addNoteOff (track);
                stepEnded = true;
            }
        }
        // One step notification per sample that had clock events, however many events there were.
        post (stepFlag);
    }

    if (! hold)
    {
        // The owed advance is made up here, so in this sample the sub-step clocks advance twice.
        if (subStepAdvanceOwed)
        {
            // The sample held at the end of the last step, made up now that this sample's step
            // start (and a pattern that takes over there) is known.
            subStepAdvanceOwed = false;
            subStepClocks.processSample();
            if (skipClearDeferred)
            {
                skipClearDeferred = false;
                clearSkipFlags();
            }
        }
        subStepClocks.processSample();
        if (skipClearDeferred)
        {
            skipClearDeferred = false;
            clearSkipFlags();
        }
    }

    // Skip flags are cleared only after the sub-step clocks have run in this sample. When their
    // advance is still owed, the clear waits until the owed advance is done.
    if (stepEnded)
    {
        if (subStepAdvanceOwed)
            skipClearDeferred = true;
        else
            clearSkipFlags();
    }

    return numMidiOut > 0;
}

void Sequencer::switchToPattern (const int index) noexcept
{
    // In host mode the queued index follows, so the stopped-clock check in processSample does not
    // switch back to an older queued pattern.
    currentPattern.store (index, std::memory_order_relaxed);
    if (mode == hostMode)
        queuedPattern.store (index, std::memory_order_relaxed);

    // With host link the clocks keep the host's position; otherwise the new pattern starts from
    // its beginning.
    if (! hostLink)
    {
        mainClock.rewind();
        subStepClocks.rewind();
        subStepClocksRestarted();
    }

    applyPatternTiming();
    post (patternChangedFlag);
}

void Sequencer::applyPatternTiming() noexcept
{
    const int index = currentPattern.load (std::memory_order_relaxed);
    const Pattern& p = bank.getPattern (index);
    const AppliedTiming timing { index, p.shuffle.load (std::memory_order_relaxed), p.rate.load (std::memory_order_relaxed),
                                 p.modifier.load (std::memory_order_relaxed), p.graceDelay.load (std::memory_order_relaxed) };
    // The pattern index and the four timing values are compared together, so any change, or a
    // switch to another pattern, re-applies the timing to every clock.
    if (timing == appliedTiming)
        return; // the clocks hold these already; nothing else changes them
    appliedTiming = timing;

    // A shuffle percentage becomes at most 0.36 of a step: 50 gives 0.18. The export to a MIDI
    // file uses the same scale.
    const double shuffle = (double) ((float) timing.shuffle * 0.01f) * 0.36;
    // Rates 0..4 give divisions 12..8; any other rate gives 0.
    const int division = timing.rate >= 0 && timing.rate <= 4 ? 12 - timing.rate : 0;
    forEachClock ([shuffle, division, &timing] (Clock& clock) {
        clock.setPendingShuffle (shuffle);
        clock.setStepRate (division, timing.modifier);
    });

    // The flam mark grows linearly from 0.05 at grace delay 0 to 0.5 at 100.
    subStepClocks.getClock (SubStepClockSet::flam)
        .setMarkFraction ((double) (0.05f + 0.0045f * (float) timing.graceDelay));
}

// --- MIDI output -----------------------------------------------------------------------------------

void Sequencer::appendMidi (const std::uint8_t status, const std::uint8_t data1, const std::uint8_t data2) noexcept
{
    // Messages beyond midiOutCapacity in one sample are dropped.
    if (numMidiOut < midiOutCapacity)
        midiOut[(size_t) numMidiOut++] = { status, data1, data2 };
}

void Sequencer::addNoteOn (const int track, const int velocity) noexcept
{
    // Set by a tap that was recorded into the coming step, which has therefore already sounded.
    if (skipNextTrigger[(size_t) track])
        return;
    // Releasing the previous note first keeps at most one sounding note per track.
    addNoteOff (track);

    // An instrument without a note in the map has nothing to be sent on.
    const int note = drumMap.getFirstNote (track);
    if (note < 0)
        return;

    // Only the low byte of the velocity is used, and values from 128 to 255 are capped at 127.
    const int lowByte = velocity & 0xff;
    // The note is remembered, so the note-off uses the same note even if the drum map changes in
    // between.
    activeNote[(size_t) track] = (std::uint8_t) (note & 0x7f);
    appendMidi (0x90, activeNote[(size_t) track], (std::uint8_t) (lowByte > 127 ? 127 : lowByte));
    noteActive[(size_t) track] = true;
}

void Sequencer::addNoteOff (const int track) noexcept
{
    if (! noteActive[(size_t) track])
        return;
    noteActive[(size_t) track] = false;
    appendMidi (0x80, activeNote[(size_t) track], 0);
}

// --- Start, stop, restart ----------------------------------------------------------------------------

void Sequencer::startAt (const double beats) noexcept
{
    // The position is -1 until the first step start; recordStep writes into step 0 in that case.
    position.store (-1, std::memory_order_relaxed);
    mainClock.startAt (beats);
    subStepClocks.startAt (beats);
    subStepClocksRestarted();
    post (startedFlag);
}

void Sequencer::stop() noexcept
{
    // Sounding notes are released whether or not the clock runs, so no stop path leaves one
    // hanging until the track's next note.
    for (int track = 0; track < numTracks; ++track)
        addNoteOff (track);

    // When the clock is already stopped, stop only releases notes and posts no stop notification.
    if (! mainClock.isRunning())
        return;
    mainClock.stop();
    subStepClocks.stop();
    subStepClocksRestarted();
    position.store (-1, std::memory_order_relaxed);
    post (stoppedFlag);
}

void Sequencer::subStepClocksRestarted() noexcept
{
    // After a restart the sub-step clocks stand with the main clock, so an owed advance is dropped
    // and a deferred skip clear is done now.
    subStepAdvanceOwed = false;
    if (skipClearDeferred)
    {
        skipClearDeferred = false;
        clearSkipFlags();
    }
}

void Sequencer::clearSkipFlags() noexcept
{
    skipNextTrigger.fill (false);
}

void Sequencer::restartClocksAt (const double beats) noexcept
{
    mainClock.startAt (beats);
    subStepClocks.startAt (beats);
    subStepClocksRestarted();
}

// --- MIDI input and taps -----------------------------------------------------------------------------

void Sequencer::handleMidiInput (const juce::MidiMessage& message) noexcept
{
    // Controller 123 is the MIDI All Notes Off message.
    if (message.isControllerOfType (123))
        stop();

    const bool noteOn = message.isNoteOn (false);
    if (tapMode.load (std::memory_order_relaxed) && mode == liveMode && noteOn)
    {
        // Taps work only in live mode, and only for instruments up to the global accent track. A
        // velocity above 64 records an accented step.
        const int instrument = drumMap.getInstrumentForNote (juce::jmin (message.getNoteNumber(), 127));
        if (instrument >= 0 && instrument <= globalAccentTrack)
            recordStep (instrument, message.getVelocity() > 64);
    }

    if (enabled && mode == hostMode && (noteOn || message.isNoteOff (true)))
    {
        const int note = message.getNoteNumber();
        // Notes 24..71 select patterns 0..47; for example, note 36 selects pattern 12.
        if (note < 24 || note > 71)
            return;
        const int index = note - 24;
        if (noteOn)
        {
            // switchToPattern posts pattern changed, and restartClocksAt posts nothing, so a start
            // is posted here only when the clock was stopped.
            const bool wasRunning = mainClock.isRunning();
            restartClocksAt (0.0);
            switchToPattern (index);
            if (! wasRunning)
                post (startedFlag);
        }
        else if (index == currentPattern.load (std::memory_order_relaxed))
        {
            // Only the note-off of the current pattern stops, so releasing an older key after
            // pressing a newer one keeps playing.
            stop();
        }
    }
}

void Sequencer::recordStep (const int track, const bool accented) noexcept
{
    if (track < 0 || track > globalAccentTrack || ! mainClock.isRunning())
        return;

    Pattern& p = playingPattern();
    const int playing = position.load (std::memory_order_relaxed);
    int step = playing;

    // The tap is placed at the nearer step boundary. Here d is one step in beats, e a shuffled
    // pair of steps, f the end of the pair, and m its shuffled middle. For example, at 4 steps per
    // beat with no shuffle, a tap at 0.6 gives f 1.0 and m 0.75; since 0.15 exceeds 0.1, the tap
    // goes to the playing step. A tap at 0.7 goes to the next step.
    const double a = mainClock.getPosition();
    const double d = 1.0 / mainClock.getStepsPerBeat();
    const double e = 2.0 * d;
    const double f = std::ceil (a / e) * e;
    const double m = f - d + d * mainClock.getCurrentShuffle();
    const bool nearerToPlayingStep = a > m ? (f - a > a - m) : (m - a > a - (f - e));
    if (! nearerToPlayingStep)
    {
        // The next step's own trigger is skipped because the tap has already sounded. The global
        // accent track has no skip flag.
        step = playing + 1;
        if (track < numTracks)
            skipNextTrigger[(size_t) track] = true;
    }

    // Also before the first step start (position -1): a step outside the pattern records into
    // step 0, never outside the track.
    const int index = step >= 0 && step < lengthOf (p) ? step : 0;
    p.getTrack (track)->setStep (index, accented ? (StepOn | StepAccent) : StepOn);
}

// --- Block start -------------------------------------------------------------------------------------

void Sequencer::setEnabled (const bool shouldBeEnabled) noexcept
{
    if (shouldBeEnabled == enabled)
        return;
    // Changing enabled stops first, so no note is left sounding.
    stop();
    enabled = shouldBeEnabled;
}

void Sequencer::setMode (const int newMode) noexcept
{
    // Any value other than hostMode means live mode.
    const int limited = newMode == hostMode ? hostMode : liveMode;
    if (limited == mode)
        return;
    mode = limited;
    // Host mode stops the transport; after that, patterns start from incoming notes.
    if (mode == hostMode)
        stop();
}

void Sequencer::setHostLink (const bool shouldFollowHost) noexcept
{
    hostLink = shouldFollowHost;
}

void Sequencer::setSampleRate (const double sampleRate) noexcept
{
    forEachClock ([sampleRate] (Clock& clock) { clock.setSampleRate (sampleRate); });
}

void Sequencer::syncToHost (std::optional<double> tempo, std::optional<double> ppq, const bool hostIsPlaying,
                            const bool playStateChanged) noexcept
{
    // A tempo is used only when it is positive and finite.
    if (tempo.has_value() && *tempo > 0.0 && std::isfinite (*tempo))
    {
        const double bpm = *tempo;
        forEachClock ([bpm] (Clock& clock) { clock.setTempo (bpm); });
    }

    // Without a finite host position nothing else is done, including play-state changes.
    if (! ppq.has_value() || ! std::isfinite (*ppq))
        return;
    const double beats = *ppq;

    if (playStateChanged)
    {
        // When the host starts, the sequencer starts at the host's position only if it is enabled
        // and in live mode; any other change stops it.
        hostPlaying = hostIsPlaying;
        if (hostPlaying && enabled && mode == liveMode)
            startAt (beats);
        else
            stop();
    }

    // With host link, all clocks are placed at the host's position on every call.
    if (hostPlaying && enabled && hostLink && mode == liveMode)
    {
        forEachClock ([beats] (Clock& clock) { clock.setPosition (beats); });
        // The sub-step clocks now stand where the main clock stands: nothing is owed.
        subStepAdvanceOwed = false;
    }
}

void Sequencer::setQueuedPattern (const int index) noexcept
{
    // Invalid indices are ignored and the queued pattern stays as it was.
    if (isValidPatternIndex (index))
        queuedPattern.store (index, std::memory_order_relaxed);
}
