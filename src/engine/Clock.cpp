#include "engine/Clock.h"

#include <cmath>

namespace
{
// A distance to the next event, in samples, never beyond what the counter holds. A tempo or rate
// that puts an event further away than this simply recomputes when the counter runs out.
constexpr double maxSamplesToEvent = 1 << 30;

// An event due on a whole sample fires on that sample, whatever rounding the accumulated position
// carries. The seven clocks of the sequencer recompute at different samples; without this margin
// one of them could place an event a sample later than another (a step's end after the next
// step's note), as the position's rounding error differs between their recomputations.
constexpr double wholeSampleMargin = 1.0e-6;

int toSampleCount (const double samples) noexcept
{
    const double rounded = std::ceil (samples - wholeSampleMargin);
    if (! (rounded < maxSamplesToEvent))
        return (int) maxSamplesToEvent;
    return rounded > 0.0 ? (int) rounded : 0;
}

// Pair numbers stay far inside int (a step number is twice one, plus two), whatever position a
// host writes.
int toPairNumber (const double pairs) noexcept
{
    constexpr double limit = 1 << 29;
    return (int) juce::jlimit (-limit, limit, pairs);
}
} // namespace

Clock::Clock()
{
    stepRate.set (10, 0);
}

Clock::~Clock()
{
    if (notifier != nullptr)
        notifier->remove (notifierNumber);
}

void Clock::attachTo (FlagSweeper& notifierToUse)
{
    jassert (notifier == nullptr);
    notifierNumber = notifierToUse.add (*this);
    notifier = &notifierToUse;
    if (restartedFlag.load() || eventFlag.load())
        notifier->raise (notifierNumber);
}

void Clock::raise (std::atomic<bool>& flag) noexcept
{
    flag.store (true, std::memory_order_release);
    if (notifier != nullptr)
        notifier->raise (notifierNumber);
}

void Clock::startAt (const double beats) noexcept
{
    running = false;
    rewind();
    running = true;
    raise (restartedFlag);
    setPosition (std::isfinite (beats) ? beats : 0.0);
}

void Clock::stop() noexcept
{
    if (! running)
        return;
    rewind();
    running = false;
    raise (restartedFlag);
}

void Clock::rewind() noexcept
{
    dirty = true;
    position.store (0.0, std::memory_order_relaxed);
    positionError = 0.0;
    state = -1;
    lastStep = -1;
    nextStep = -1;
}

void Clock::setTempo (const double beatsPerMinute) noexcept
{
    if (beatsPerMinute > 0.0 && std::isfinite (beatsPerMinute) && beatsPerMinute != tempo)
    {
        tempo = beatsPerMinute;
        dirty = true;
    }
}

void Clock::setSampleRate (const double newSampleRate) noexcept
{
    if (newSampleRate > 0.0 && std::isfinite (newSampleRate) && newSampleRate != sampleRate)
    {
        sampleRate = newSampleRate;
        dirty = true;
    }
}

void Clock::setPosition (const double beats) noexcept
{
    if (std::isfinite (beats) && beats != position.load (std::memory_order_relaxed))
    {
        position.store (beats, std::memory_order_relaxed);
        positionError = 0.0;
        dirty = true;
    }
}

void Clock::setPendingShuffle (const double fractionOfStep) noexcept
{
    if (std::isnan (fractionOfStep))
        return;
    const double limited = juce::jlimit (shuffleMinimum, shuffleMaximum, fractionOfStep);
    if (limited != pendingShuffle)
    {
        pendingShuffle = limited;
        dirty = true;
    }
}

void Clock::setMarkFraction (const double fraction) noexcept
{
    if (std::isfinite (fraction) && fraction != markFraction)
    {
        markFraction = fraction;
        dirty = true;
    }
}

void Clock::setStepRate (const int division, const int modifier) noexcept
{
    if (stepRate.set (division, modifier))
        dirty = true;
}

void Clock::report (const int step, const int kind) noexcept
{
    if (numEvents < maxEventsPerSample)
        events[(size_t) numEvents++] = { step, kind };
}

bool Clock::advanceToEvent() noexcept
{
    numEvents = 0;

    const double a = position.load (std::memory_order_relaxed);
    if (dirty || samplesToNextEvent < 0)
    {
        dirty = false;
        recompute (a);
    }

    if (samplesToNextEvent == 0)
    {
        state = nextKind;
        report (nextStep, (nextKind == 0 || nextKind == 2) ? StepStart : StepMark);
        lastStep = nextStep;
        raise (eventFlag);
    }

    movePosition (a);

    if (--samplesToNextEvent < 0)
        dirty = true;

    return numEvents > 0;
}

void Clock::recompute (const double a) noexcept
{
    increment = tempo / (sampleRate * 60.0);
    const double samplesPerBeat = sampleRate * 60.0 / tempo;
    const double stepsPerBeat = stepRate.getStepsPerBeat();

    // Without a grid (a division no table holds) the clock only moves; it recomputes every sample.
    if (! (stepsPerBeat > 0.0) || ! std::isfinite (a))
    {
        samplesToNextEvent = -1;
        return;
    }

    const double d = 1.0 / stepsPerBeat;
    const double e = 2.0 * d;
    const double f = std::ceil (a / e) * e;
    const double m = f - d + currentShuffle * d;
    const double o = (f - e) + (m - (f - e)) * markFraction;
    const double r = m + (f - m) * markFraction;
    int t = ((m < a && a < f) ? 1 : 0) - 2 * toPairNumber (std::trunc (-a / e));

    if (a < 0.0 && state == -1)
    {
        // Started before beat 0: wait, recomputing every sample, until the position reaches 0.
        nextKind = 0;
        samplesToNextEvent = -1;
        lastStep = -1;
        nextStep = -1;
        return;
    }

    if (a <= m && pendingShuffle != currentShuffle)
    {
        // A shuffle change is only taken over in the even step of a pair; the next sample
        // recomputes with it.
        currentShuffle = pendingShuffle;
        dirty = true;
    }

    if (a <= o)
    {
        if (state == 2 || (state == 0 && lastStep != t))
            report (lastStep, StepMark);
        if (state != 0 || lastStep != t)
        {
            report (t, StepStart);
            lastStep = t;
        }
        state = 0;
        nextKind = 1;
        samplesToNextEvent = toSampleCount ((o - a) * samplesPerBeat);
    }
    else if (a <= m)
    {
        if (state == 0 || state == 2)
            report (lastStep, StepMark);
        state = 1;
        nextKind = 2;
        samplesToNextEvent = toSampleCount ((m - a) * samplesPerBeat);
        ++t;
    }
    else if (a <= r)
    {
        if (state == 0 || (state == 2 && lastStep != t))
            report (lastStep, StepMark);
        if (a > 0.0)
        {
            if (state != 2 || lastStep != t)
            {
                report (t, StepStart);
                lastStep = t;
            }
            state = 2;
            nextKind = 3;
        }
        else
        {
            state = 3;
            nextKind = 0;
        }
        samplesToNextEvent = toSampleCount ((r - a) * samplesPerBeat);
    }
    else
    {
        if (state == 0 || state == 2)
            report (lastStep, StepMark);
        state = 3;
        nextKind = 0;
        samplesToNextEvent = toSampleCount ((f - a) * samplesPerBeat);
        if (a != f)
            ++t;
    }
    nextStep = t;
}

void Clock::addListener (Listener* listener)
{
    listeners.addIfNotAlreadyThere (listener);
}

void Clock::removeListener (Listener* listener)
{
    listeners.removeFirstMatchingValue (listener);
}

void Clock::deliverNotifications()
{
    if (restartedFlag.exchange (false, std::memory_order_acq_rel))
        for (int i = listeners.size(); --i >= 0;)
            if (i < listeners.size())
                listeners.getUnchecked (i)->clockRestarted (*this);

    if (eventFlag.exchange (false, std::memory_order_acq_rel))
        for (int i = listeners.size(); --i >= 0;)
            if (i < listeners.size())
                listeners.getUnchecked (i)->clockEvent (*this);
}
