/*
 * Drives a Sequencer sample by sample as a host would. The simulated transport is kept as an
 * anchor beat, an anchor sample and a tempo, so the host's beat at any sample is derived rather
 * than stepped. run splits time into blocks; startBlock applies the requested settings and reports
 * the transport through syncToHost, and within a block each sample gets its scheduled MIDI input,
 * processSample and taps. collect drains the sequencer's MIDI output after each step and stamps it
 * with the absolute sample.
 */
#include <gtest/gtest.h>

#include "support/SequencerHost.h"

#include <cmath>

namespace TestSupport
{
std::ostream& operator<< (std::ostream& os, const SentMidi& m)
{
    return os << "{" << m.sample << ": " << juce::String::toHexString (m.status) << " " << m.note << " " << m.velocity << "}";
}

::testing::AssertionResult isAtSample (const long long actual, const double exact)
{
    // Worked cases: an exact due sample of 22050.0000000001 accepts 22050 or 22051; one of 100.3
    // accepts only 101.
    const double nearest = std::round (exact);
    if (std::abs (exact - nearest) < 1e-6)
    {
        if (actual == (long long) nearest || actual == (long long) nearest + 1)
            return ::testing::AssertionSuccess();
    }
    else if (actual == (long long) std::ceil (exact))
    {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "at sample " << actual << ", expected the first at or after " << exact;
}

SequencerHost::SequencerHost (Sequencer& sequencerToDrive, const double rate, const int size)
    : blockSize (size), sequencer (sequencerToDrive), sampleRate (rate)
{
    sequencer.setSampleRate (rate);
}

double SequencerHost::hostBeatAt (const long long sample) const noexcept
{
    if (! playing)
        return anchorBeat;
    // The beat advances linearly from the anchor: at 120 bpm and 48000 Hz, 24000 samples after the
    // anchor add one beat.
    return anchorBeat + (double) (sample - anchorSample) * tempo / (60.0 * sampleRate);
}

void SequencerHost::play (const double fromBeat)
{
    anchorBeat = fromBeat;
    anchorSample = sampleCount;
    playing = true;
}

void SequencerHost::stopTransport()
{
    // Freezes the beat reached, so a stopped host keeps reporting the position where it stopped.
    anchorBeat = hostBeatAt (sampleCount);
    anchorSample = sampleCount;
    playing = false;
}

void SequencerHost::locate (const double beat)
{
    anchorBeat = beat;
    anchorSample = sampleCount;
}

void SequencerHost::setTempo (const double beatsPerMinute)
{
    // Re-anchoring before the tempo changes keeps the beat continuous; otherwise the new tempo
    // would apply back to the old anchor and the position would jump.
    anchorBeat = hostBeatAt (sampleCount);
    anchorSample = sampleCount;
    tempo = beatsPerMinute;
}

void SequencerHost::addMidiInput (const long long sample, const juce::MidiMessage& message)
{
    midiInput.emplace (sample, message);
}

void SequencerHost::addTap (const long long sample, const int track, const bool accented)
{
    taps.emplace (sample, std::make_pair (track, accented));
}

void SequencerHost::collect (const long long sample)
{
    // Counted even when recording is off, so long runs can check how much was sent without storing
    // the messages.
    numSent += sequencer.getNumMidiOut();
    for (int i = 0; recordsSent && i < sequencer.getNumMidiOut(); ++i)
    {
        const auto& m = sequencer.getMidiOut (i);
        sent.push_back ({ sample, m.status, m.data1, m.data2 });
    }
    // Clearing after each read keeps a message from being collected again at a later sample.
    sequencer.clearMidiOut();
}

void SequencerHost::startBlock()
{
    if (intSeqRequested != sequencer.isEnabled())
        sequencer.setEnabled (intSeqRequested);
    sequencer.setMode (modeRequested);
    sequencer.setHostLink (hostLinkRequested);

    // Compared with the last reported state rather than the previous block, so a play followed by
    // a stop before the next block reports no change.
    const bool changed = playing != lastReportedPlaying;
    sequencer.syncToHost (sendsTempo ? std::optional<double> (tempo) : std::nullopt,
                          sendsPosition ? std::optional<double> (hostBeatAt (sampleCount)) : std::nullopt,
                          playing, changed);
    // The plug-in remembers every play state the host reports, with or without a position.
    lastReportedPlaying = playing;
    // Output produced by the block-start calls is stamped with the block's first sample.
    collect (sampleCount);
}

void SequencerHost::run (long long numSamples)
{
    while (numSamples > 0)
    {
        // The last block may be shorter: 1000 samples at block size 512 run as 512 and then 488,
        // each with its own startBlock.
        const long long block = std::min<long long> (numSamples, blockSize);
        startBlock();
        for (long long i = 0; i < block; ++i, ++sampleCount)
        {
            // Every input scheduled for this sample is handled, each followed by collect; while
            // the sequencer is disabled the inputs are dropped.
            for (auto [it, end] = midiInput.equal_range (sampleCount); it != end; ++it)
            {
                if (sequencer.isEnabled())
                    sequencer.handleMidiInput (it->second);
                collect (sampleCount);
            }

            if (sequencer.isEnabled())
            {
                sequencer.processSample();
                collect (sampleCount);

                // Taps count only in tap mode while enabled; a tap scheduled at any other time is
                // dropped.
                if (sequencer.isTapMode())
                    for (auto [it, end] = taps.equal_range (sampleCount); it != end; ++it)
                        sequencer.recordStep (it->second.first, it->second.second);
            }
        }
        numSamples -= block;
    }
}

std::vector<SentMidi> SequencerHost::noteOns() const
{
    std::vector<SentMidi> result;
    for (const auto& m : sent)
        if (m.isNoteOn())
            result.push_back (m);
    return result;
}

std::vector<SentMidi> SequencerHost::noteOffs() const
{
    std::vector<SentMidi> result;
    for (const auto& m : sent)
        if (m.isNoteOff())
            result.push_back (m);
    return result;
}
} // namespace TestSupport
