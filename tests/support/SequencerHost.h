#pragma once

#include "engine/Sequencer.h"

#include <gtest/gtest.h>

#include <juce_audio_basics/juce_audio_basics.h>

#include <functional>
#include <map>
#include <ostream>
#include <vector>

namespace TestSupport
{
/** A MIDI message the sequencer sent, at its absolute sample. */
struct SentMidi
{
    long long sample = 0;
    int status = 0, note = 0, velocity = 0;

    bool isNoteOn() const { return (status & 0xf0) == 0x90 && velocity > 0; }
    bool isNoteOff() const { return (status & 0xf0) == 0x80; }
    bool operator== (const SentMidi& o) const
    {
        return sample == o.sample && status == o.status && note == o.note && velocity == o.velocity;
    }
};

std::ostream& operator<< (std::ostream& os, const SentMidi& m);

/** Stands in for the host and the drum machine's block processing around a sequencer: blocks of
    a chosen size; at each block start the requested Int Seq, mode and Host Link, then the host's
    tempo, position and play state (syncToHost); then per sample the incoming MIDI of that sample,
    processSample and the pending tap, in the block processing's order. Everything the sequencer
    sends is collected with its absolute sample. Transport changes and requests take effect at the
    next block start. */
class SequencerHost
{
public:
    SequencerHost (Sequencer& sequencerToDrive, double sampleRate, int blockSize = 512);

    // Transport, applied at the next block start.
    void play (double fromBeat);
    void stopTransport();
    /** The host jumps to a beat (and keeps playing or stopped). */
    void locate (double beat);
    void setTempo (double beatsPerMinute);
    /** Whether the host's position carries the ppq value. */
    bool sendsPosition = true;
    bool sendsTempo = true;

    // Requested sequencer settings, applied at the next block start.
    void setIntSeq (bool on) { intSeqRequested = on; }
    void setMode (int mode) { modeRequested = mode; }
    void setHostLink (bool on) { hostLinkRequested = on; }

    /** Incoming MIDI at an absolute sample (handled before that sample's processSample). */
    void addMidiInput (long long sample, const juce::MidiMessage& message);
    /** A tap-pad press at an absolute sample (taken after that sample's processSample). */
    void addTap (long long sample, int track, bool accented);

    /** Runs the given number of samples, in blocks of the block size (the last may be shorter). */
    void run (long long numSamples);

    long long now() const noexcept { return sampleCount; }
    double getSampleRate() const noexcept { return sampleRate; }
    double hostBeatAt (long long sample) const noexcept;

    /** Everything sent, unless recording is off (then only counted, allocating nothing). */
    std::vector<SentMidi> sent;
    bool recordsSent = true;
    long long numSent = 0;
    std::vector<SentMidi> noteOns() const;
    std::vector<SentMidi> noteOffs() const;

    int blockSize;

private:
    void startBlock();
    void collect (long long sample);

    Sequencer& sequencer;
    const double sampleRate;
    long long sampleCount = 0;

    double tempo = 120.0;
    bool playing = false;
    bool lastReportedPlaying = false;
    double anchorBeat = 0.0;
    long long anchorSample = 0;

    bool intSeqRequested = true;
    int modeRequested = 0;
    bool hostLinkRequested = false;

    std::multimap<long long, juce::MidiMessage> midiInput;
    std::multimap<long long, std::pair<int, bool>> taps;
};

/** The sample an event is due at: beat x rate x 60 / tempo, fractional. */
inline double exactSample (double beat, double sampleRate, double tempo)
{
    return beat * sampleRate * 60.0 / tempo;
}

/** An event due at a fractional sample comes at the first sample at or after it; within 1e-6 of
    an integer the position's rounding may give that sample or the next. */
::testing::AssertionResult isAtSample (long long actual, double exact);
} // namespace TestSupport
