#pragma once

#include "engine/Clock.h"
#include "engine/PatternBank.h"
#include "engine/SubStepClockSet.h"
#include "parameters/FlagSweeper.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>

class DrumMap;

/** The drum machine's step sequencer. Owns the bank of 48 patterns the editor edits, plays the
    current pattern one sample at a time on the audio thread and turns its steps into MIDI notes
    for the 17 instruments, with accents, the global-accent boost, flams, sub-steps and shuffle.
    Starts and stops with the host transport or the Start/Stop command (Live mode) or from MIDI
    notes 24..71 (Host mode), can follow the host's song position (Host Link), switches to a
    queued pattern at the end of the playing one, and records taps.

    Timing comes from seven clocks: the main clock (mark at the end of each step) tracks the
    pattern position and the six sub-step clocks place the notes inside each step.

    Thread rules: everything marked "audio thread" takes no lock and allocates nothing. The editor
    reaches the sequencer only through atomics (steps and settings of the bank, the queued pattern,
    tap mode, the start/stop request). The four notifications are raised as flags and delivered
    on the message thread, in the order started, stopped, pattern changed, step, once attached to
    a FlagSweeper. */
class Sequencer : private FlagSweeper::Client
{
public:
    static constexpr int numTracks = 17;
    static constexpr int globalAccentTrack = 17;
    /** More than one sample can produce: 17 note-offs, then at most three events of each of six
        clocks with a note-off and a note-on for each of 17 tracks. */
    static constexpr int midiOutCapacity = 1024;

    enum Mode
    {
        liveMode = 0,
        hostMode = 1
    };

    /** One three-byte MIDI message on channel 1. */
    struct MidiBytes
    {
        std::uint8_t status = 0, data1 = 0, data2 = 0;
    };

    explicit Sequencer (DrumMap& drumMap);
    ~Sequencer() override;

    Sequencer (const Sequencer&) = delete;
    Sequencer& operator= (const Sequencer&) = delete;

    /** Message thread: the notifications (and the clocks' own) are delivered by this sweeper. */
    void attachTo (FlagSweeper& notifier);

    // Installed by the editor; run on the message thread only.
    std::function<void()> onStarted, onStopped, onPatternChanged, onStep;

    // --- Audio thread, called by the block processing --------------------------------------------

    /** One sample. True when midiOut holds messages afterwards. */
    bool processSample() noexcept;
    /** An incoming MIDI event (any channel), while the sequencer is enabled. */
    void handleMidiInput (const juce::MidiMessage& message) noexcept;
    /** Records a tap into the current pattern: track 0..16, or 17 for the global-accent track. */
    void recordStep (int track, bool accented) noexcept;
    void startAt (double beats) noexcept;
    /** Stops when running; every sounding note gets its note-off in midiOut. */
    void stop() noexcept;

    // The block start. A change of enabled stops; a change to Host mode stops.
    void setEnabled (bool shouldBeEnabled) noexcept;
    void setMode (int newMode) noexcept;
    void setHostLink (bool shouldFollowHost) noexcept;
    /** Into all seven clocks (prepare). */
    void setSampleRate (double sampleRate) noexcept;
    /** The host's transport for this block. A tempo (beats per minute) goes into the seven clocks;
        a play-state change starts or stops, acted on only when ppq (the position in quarter notes)
        comes with it; in Live mode with Host Link, while playing and enabled, ppq becomes the
        clocks' position. A tempo not above 0 or not finite and a non-finite ppq count as absent. */
    void syncToHost (std::optional<double> tempo, std::optional<double> ppq, bool hostIsPlaying,
                     bool playStateChanged) noexcept;

    /** The messages of the last call. processSample empties them first; the block processing sends
        them after each call, and after every call that can stop outside processSample (the block
        start, handleMidiInput), then empties them with clearMidiOut. */
    int getNumMidiOut() const noexcept { return numMidiOut; }
    const MidiBytes& getMidiOut (int index) const noexcept { return midiOut[(size_t) index]; }
    void clearMidiOut() noexcept { numMidiOut = 0; }

    // --- Any thread ------------------------------------------------------------------------------

    /** Ignored outside 0..47. */
    void setQueuedPattern (int index) noexcept;
    int getQueuedPattern() const noexcept { return queuedPattern.load (std::memory_order_relaxed); }
    int getCurrentPattern() const noexcept { return currentPattern.load (std::memory_order_relaxed); }
    /** The playing step of the current pattern, -1 while stopped. */
    int getPosition() const noexcept { return position.load (std::memory_order_relaxed); }
    void setTapMode (bool on) noexcept { tapMode.store (on, std::memory_order_relaxed); }
    bool isTapMode() const noexcept { return tapMode.load (std::memory_order_relaxed); }
    /** Set by the "Sequencer Start/Stop" command; taken by the next sample in Live mode. */
    void requestStartStop() noexcept { startStopRequest.store (true, std::memory_order_release); }

    bool isEnabled() const noexcept { return enabled; }
    int getMode() const noexcept { return mode; }
    bool isHostLinked() const noexcept { return hostLink; }
    bool isHostPlaying() const noexcept { return hostPlaying; }
    bool isRunning() const noexcept { return mainClock.isRunning(); }
    bool isNoteActive (int track) const noexcept { return noteActive[(size_t) track]; }

    PatternBank& getBank() noexcept { return bank; }
    const Clock& getMainClock() const noexcept { return mainClock; }
    Clock& getMainClock() noexcept { return mainClock; }
    SubStepClockSet& getSubStepClocks() noexcept { return subStepClocks; }

private:
    friend class SubStepClockSet;

    enum Notification : int
    {
        startedFlag = 1,
        stoppedFlag = 2,
        patternChangedFlag = 4,
        stepFlag = 8
    };

    void sweep() override;
    void post (Notification notification) noexcept;

    void switchToPattern (int index) noexcept;
    void applyPatternTiming() noexcept;
    void addNoteOn (int track, int velocity) noexcept;
    void addNoteOff (int track) noexcept;
    void appendMidi (std::uint8_t status, std::uint8_t data1, std::uint8_t data2) noexcept;
    void restartClocksAt (double beats) noexcept;
    /** The sub-step clocks were restarted or stopped: a held sample needs no making up. */
    void subStepClocksRestarted() noexcept;
    void clearSkipFlags() noexcept;
    Pattern& playingPattern() noexcept { return bank.getPattern (currentPattern.load (std::memory_order_relaxed)); }

    template <typename Function>
    void forEachClock (Function&& function)
    {
        function (mainClock);
        for (int role = 0; role < SubStepClockSet::numClocks; ++role)
            function (subStepClocks.getClock (role));
    }

    DrumMap& drumMap;
    PatternBank bank { {} };
    Clock mainClock;
    SubStepClockSet subStepClocks { *this };
    bool enabled = true;
    std::atomic<int> currentPattern { 0 };
    std::atomic<int> queuedPattern { 0 };
    std::atomic<int> position { -1 };
    bool lastStepReached = false;
    bool hostLink = false;
    bool hostPlaying = false;
    std::atomic<bool> tapMode { false };
    std::array<bool, numTracks> skipNextTrigger {};
    std::array<bool, numTracks> noteActive {};
    /** The note each sounding track was sent on, so its note-off matches even if the map changed. */
    std::array<std::uint8_t, numTracks> activeNote {};
    std::array<MidiBytes, midiOutCapacity> midiOut {};
    int numMidiOut = 0;
    int mode = liveMode;
    std::atomic<bool> startStopRequest { false };

    // A hold at the end of the pattern's last step skips one advance of the sub-step clocks; the
    // next sample makes it up (unless they restarted), and that step end's skip flags are cleared
    // only after the made-up events.
    bool subStepAdvanceOwed = false;
    bool skipClearDeferred = false;

    // What the clocks were last given, so an unchanged pattern costs one comparison per sample.
    struct AppliedTiming
    {
        int pattern = -1, shuffle = -1, rate = -1, modifier = -1, graceDelay = -1;
        bool operator== (const AppliedTiming& o) const noexcept
        {
            return pattern == o.pattern && shuffle == o.shuffle && rate == o.rate && modifier == o.modifier
                   && graceDelay == o.graceDelay;
        }
    };
    AppliedTiming appliedTiming;

    std::atomic<int> pendingNotifications { 0 };
    FlagSweeper* notifier = nullptr;
    int notifierNumber = -1;
};
