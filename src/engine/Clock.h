#pragma once

#include "engine/StepRate.h"
#include "parameters/FlagSweeper.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

/** The sample-accurate step clock. Turns tempo, sample rate, step rate and shuffle into a stream
    of step events: a StepStart where each step begins and a StepMark at a fixed fraction of the
    step (the mark fraction). Steps come in pairs; with shuffle the second step of a pair starts
    later and is shorter by the same amount.

    advance(), startAt(), stop(), rewind() and the setters run on the audio thread. The position
    and the steps per beat are atomic because the editor reads them on the message thread. Off the
    message thread the clock only raises its two notification flags; once attached to a
    FlagSweeper, the sweeper tells the listeners on the message thread. */
class Clock : private FlagSweeper::Client
{
public:
    enum EventKind
    {
        StepStart = 0,
        StepMark = 1
    };

    struct Event
    {
        int step = 0;
        int kind = StepStart;
    };

    static constexpr int maxEventsPerSample = 8;
    static constexpr double shuffleMinimum = 0.0;
    static constexpr double shuffleMaximum = 0.36;

    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void clockRestarted (Clock&) = 0;
        virtual void clockEvent (Clock&) = 0;
    };

    Clock();
    ~Clock() override;

    Clock (const Clock&) = delete;
    Clock& operator= (const Clock&) = delete;

    /** Message thread: the restarted and event flags are delivered to the listeners through this
        notifier from now on. Before, they are only raised. */
    void attachTo (FlagSweeper& notifier);

    /** Audio thread: restarts at a beat position (a non-finite position counts as 0). */
    void startAt (double beats) noexcept;
    /** Audio thread: back to position 0, no step started, not running. Only when running. */
    void stop() noexcept;
    /** Audio thread: back to position 0 with no step started, still running or still stopped;
        recomputes at the next sample. */
    void rewind() noexcept;
    /** Audio thread: one sample. True when it produced events, readable until the next call. */
    bool advance() noexcept
    {
        if (! running)
            return false;
        // Between events a sample only moves the position (the common case, kept inline).
        if (! dirty && samplesToNextEvent > 0)
        {
            numEvents = 0;
            movePosition (position.load (std::memory_order_relaxed));
            if (--samplesToNextEvent < 0)
                dirty = true;
            return false;
        }
        return advanceToEvent();
    }

    int getNumEvents() const noexcept { return numEvents; }
    const Event& getEvent (int index) const noexcept { return events[(size_t) index]; }

    // Written by the owner on the audio thread; a change marks the clock for recomputation.
    /** Ignored unless above 0 and finite. */
    void setTempo (double beatsPerMinute) noexcept;
    /** Ignored unless above 0 and finite. */
    void setSampleRate (double newSampleRate) noexcept;
    /** Ignored unless finite. */
    void setPosition (double beats) noexcept;
    /** Clamped to the shuffle range; taken over at the clock's next even step. */
    void setPendingShuffle (double fractionOfStep) noexcept;
    void setMarkFraction (double fraction) noexcept;
    /** A division and a rate modifier (see StepRate). */
    void setStepRate (int division, int modifier) noexcept;

    double getPosition() const noexcept { return position.load (std::memory_order_relaxed); }
    double getStepsPerBeat() const noexcept { return stepRate.getStepsPerBeat(); }
    const StepRate& getStepRate() const noexcept { return stepRate; }
    double getTempo() const noexcept { return tempo; }
    double getSampleRate() const noexcept { return sampleRate; }
    double getMarkFraction() const noexcept { return markFraction; }
    double getPendingShuffle() const noexcept { return pendingShuffle; }
    double getCurrentShuffle() const noexcept { return currentShuffle; }
    bool isRunning() const noexcept { return running; }

    /** Message thread. */
    void addListener (Listener* listener);
    void removeListener (Listener* listener);

    /** Message thread: tells the listeners what was raised since the last delivery (restarted
        first, then event; listeners from the last added to the first). The sweeper calls it. */
    void deliverNotifications();

private:
    void sweep() override { deliverNotifications(); }
    bool advanceToEvent() noexcept;
    void movePosition (double a) noexcept
    {
        // Compensated summation: over hours of samples the position stays within a rounding of
        // the true beat, so events due on whole samples stay there.
        const double addend = increment - positionError;
        const double next = a + addend;
        positionError = (next - a) - addend;
        position.store (next, std::memory_order_relaxed);
    }
    void recompute (double a) noexcept;
    void report (int step, int kind) noexcept;
    void raise (std::atomic<bool>& flag) noexcept;

    StepRate stepRate;
    std::atomic<double> position { 0.0 };
    // The rounding left over from adding the increment to the position.
    double positionError = 0.0;
    double sampleRate = 44100.0;
    double tempo = 120.0;
    double markFraction = 0.5;
    double increment = 0.0;
    int samplesToNextEvent = 0;
    int state = 0;
    int nextKind = 0;
    bool running = false;
    bool dirty = true;
    std::atomic<bool> restartedFlag { false };
    std::atomic<bool> eventFlag { false };
    double pendingShuffle = 0.0;
    double currentShuffle = 0.0;
    int lastStep = -1;
    int nextStep = -1;
    std::array<Event, maxEventsPerSample> events {};
    int numEvents = 0;
    juce::Array<Listener*> listeners;

    FlagSweeper* notifier = nullptr;
    int notifierNumber = -1;
};
