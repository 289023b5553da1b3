// One cycle of a pattern as a Standard MIDI File, for dragging a pattern onto a host track.

#include "engine/Pattern.h"

#include "engine/StepRate.h"

namespace
{
// Event times below are in ticks, and the file's resolution is set from this same value, so the
// two agree.
constexpr double ticksPerQuarterNote = 960.0;

/** A velocity computed in single precision, cut towards zero, then its low byte (127 above). */
juce::uint8 velocityByte (const float velocity)
{
    // The cast cuts towards zero, so 95.9 becomes 95; results from 128 to 255 are capped at 127.
    const int lowByte = (int) velocity & 0xff;
    return (juce::uint8) (lowByte > 127 ? 127 : lowByte);
}
} // namespace

// Builds one track: a name meta event at tick 0, then for each step and each instrument with a
// mapped note, note-on/note-off pairs inside that step. notes[t] is instrument t's MIDI note,
// negative when it has none.
juce::MidiFile Pattern::createMidiFile (const std::array<int, 17>& notes) const
{
    juce::MidiMessageSequence sequence;
    sequence.addEvent (juce::MidiMessage::textMetaEvent (3, getName()), 0.0);

    const int r = rate.load();
    StepRate stepRate;
    // Rates 0..4 give divisions 12..8 and any other rate gives 0. When the resulting steps per
    // quarter note is not positive, the file holds only the name event.
    stepRate.set (r >= 0 && r <= 4 ? 12 - r : 0, modifier.load());
    const double stepsPerQuarter = stepRate.getStepsPerBeat();

    if (stepsPerQuarter > 0.0)
    {
        // At 4 steps per quarter note a step is 240 ticks.
        const double ticksPerStep = ticksPerQuarterNote / stepsPerQuarter;
        // Shuffle 50 on 240-tick steps gives 0.5 × 0.36 × 240 = 43.2 ticks. Even steps gain it and
        // odd steps lose it, so a pair of steps still spans 480 ticks.
        const double shuffleTicks = (double) ((float) shuffle.load() * 0.01f) * 0.36 * ticksPerStep;
        const float s = (float) startVolume.load() * 0.01f;
        const float e = (float) endVolume.load() * 0.01f;
        const float grace = (float) graceVolume.load() * 0.01f;
        const int normal = normalVelocity.load(), accented = accentedVelocity.load(), boost = globalAccentBoost.load();
        const int steps = juce::jlimit (1, Track::maxSteps, length.load());

        double start = 0.0;
        for (int i = 0; i < steps; ++i)
        {
            const double stepLength = i % 2 == 0 ? ticksPerStep + shuffleTicks : ticksPerStep - shuffleTicks;
            // The delay is a percentage of this step's own shuffled length.
            const double graceOffset = graceDelay.load() * 0.01 * stepLength;

            for (int t = 0; t < numInstrumentTracks; ++t)
            {
                // An instrument without a note in the map plays nothing.
                if (notes[(size_t) t] < 0)
                    continue;
                const int note = notes[(size_t) t] & 0x7f;
                const std::int32_t w = tracks[(size_t) t].getStep (i);

                // For example, normal velocity 100 plus a boost of 40 gives 140, which is clamped
                // to 127.
                int v = (w & StepAccent) != 0 ? accented : normal;
                if ((globalAccentTrack.getStep (i) & StepOn) != 0)
                    v += boost;
                v = juce::jlimit (0, 127, v);
                const float fv = (float) v;

                auto play = [&] (const double from, const double to, const float velocity) {
                    sequence.addEvent (juce::MidiMessage::noteOn (1, note, velocityByte (velocity)), start + from);
                    sequence.addEvent (juce::MidiMessage::noteOff (1, note, (juce::uint8) 0), start + to);
                };

                const double l = stepLength;
                // The flags are tested in order: flam, then 2, 3 and 4 sub-steps, then a plain
                // note. The first flag set decides, so flam wins over any sub-step.
                if ((w & StepFlam) != 0)
                {
                    play (0.0, graceOffset, grace * fv);
                    play (graceOffset, l, fv);
                }
                else if ((w & StepSubStep2) != 0)
                {
                    // Sub-step velocities ramp linearly from the start to the end volume. With s
                    // 0.5 and e 1.0, three sub-steps play at 0.5, 0.75 and 1.0.
                    play (0.0, l / 2.0, fv * s);
                    play (l / 2.0, l, fv * e);
                }
                else if ((w & StepSubStep3) != 0)
                {
                    play (0.0, l / 3.0, fv * s);
                    play (l / 3.0, 2.0 * l / 3.0, fv * ((e - s) * 0.5f + s));
                    play (2.0 * l / 3.0, l, fv * e);
                }
                else if ((w & StepSubStep4) != 0)
                {
                    play (0.0, l / 4.0, fv * s);
                    play (l / 4.0, l / 2.0, fv * ((e - s) * (1.0f / 3.0f) + s));
                    play (l / 2.0, 3.0 * l / 4.0, fv * ((e - s) * (2.0f / 3.0f) + s));
                    play (3.0 * l / 4.0, l, fv * e);
                }
                else if ((w & StepOn) != 0)
                {
                    play (0.0, l, fv);
                }
            }
            // Step i starts at the sum of the shuffled lengths before it.
            start += stepLength;
        }
    }

    // Pairs each note-on with its note-off in the sequence before it is written.
    sequence.updateMatchedPairs();
    juce::MidiFile file;
    file.setTicksPerQuarterNote ((int) ticksPerQuarterNote);
    file.addTrack (sequence);
    return file;
}
