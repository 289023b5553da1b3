#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The audio buffers that voices, sources and strips render into: double precision, one
// allocation sized for the initial block capacity, resized in place when the host's block size
// changes so that rendering never allocates.

/** Samples every block buffer holds before the host has told its block size. */
constexpr int initialBlockCapacity = 2048;

/** Gives the buffer its channel count and the initial capacity. Not for the audio thread. */
inline void initBlockBuffer (juce::AudioBuffer<double>& buffer, const int numChannels)
{
    buffer = juce::AudioBuffer<double> (numChannels, initialBlockCapacity);
    buffer.clear();
}

/** Follows a change of the host's block size: content is not kept, extra space is cleared, and
    the existing allocation is reused when it is large enough. Not for the audio thread. */
inline void resizeBlockBuffer (juce::AudioBuffer<double>& buffer, const int blockSize)
{
    buffer.setSize (buffer.getNumChannels(), blockSize, false, true, true);
}
