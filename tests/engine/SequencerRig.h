#pragma once

#include "engine/Sequencer.h"
#include "support/DrumMapFixture.h"
#include "support/SequencerHost.h"

/** A sequencer on the product's default drum map, driven by the host stand-in. */
struct SequencerRig
{
    explicit SequencerRig (double sampleRate = 44100.0, int blockSize = 512)
        : host (sequencer, sampleRate, blockSize)
    {
    }

    Pattern& pattern (int index = 0) { return sequencer.getBank().getPattern (index); }

    /** Writes steps from a steps text into a track without touching any length. */
    static void fill (Pattern& p, int track, const char* text)
    {
        for (int i = 0; text[i] != 0 && i < Track::maxSteps; ++i)
            p.getTrack (track)->setStep (i, Track::stepWordForCharacter ((juce::juce_wchar) text[i]));
    }

    /** Samples per step of "1/16" at a tempo. */
    double sixteenth (double tempo = 120.0) const { return host.getSampleRate() * 60.0 / tempo / 4.0; }

    TestSupport::DrumMapFixture drum;
    Sequencer sequencer { drum.map };
    TestSupport::SequencerHost host;
};

constexpr int bassDrumNote = 35;
constexpr int snareNote = 38;
