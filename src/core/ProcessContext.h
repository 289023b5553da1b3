#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_audio_processors/juce_audio_processors.h>

/** What the plug-in base hands to the product's block processing: the host's buffers and the
    facts of this one block. Rewritten before every block; valid only during that call. */
struct ProcessContext
{
    juce::AudioBuffer<float>* audio = nullptr;
    /** Holds the MIDI input on entry; the product may replace it with its MIDI output. */
    juce::MidiBuffer* midi = nullptr;
    int numInputChannels = 0;
    int numOutputChannels = 0;
    /** As the wrapper set it for this block; may be null. */
    juce::AudioPlayHead* playHead = nullptr;
    bool bypassed = false;
};
