#pragma once

#include "engine/Clock.h"

#include <array>

class Sequencer;

/** The six clocks that place a step's notes: the flam clock (grace note at the step start, main
    note at its mark) and the quarter, half, three-quarter, third and two-thirds clocks of the
    sub-steps. They share the main clock's tempo, rate and shuffle and differ only in where their
    mark falls inside a step. Audio thread. */
class SubStepClockSet
{
public:
    enum Role
    {
        flam,
        third,
        twoThirds,
        quarter,
        half,
        threeQuarter,
        numClocks
    };

    explicit SubStepClockSet (Sequencer& owner);

    SubStepClockSet (const SubStepClockSet&) = delete;
    SubStepClockSet& operator= (const SubStepClockSet&) = delete;

    /** The clocks in the order timing is pushed into them: flam, third, two-thirds, quarter, half,
        three-quarter. */
    Clock& getClock (int role) noexcept { return clocks[(size_t) role]; }
    const Clock& getClock (int role) const noexcept { return clocks[(size_t) role]; }

    void startAt (double beats) noexcept;
    /** Stops every running clock. */
    void stop() noexcept;
    void rewind() noexcept;

    /** Advances the six clocks one sample and adds the notes their events start. */
    void processSample() noexcept;

private:
    void playEvents (int role) noexcept;

    Sequencer& sequencer;
    std::array<Clock, numClocks> clocks;
};
